#include "cadlib/model/ci_styles.h"

#include <cmath>
#include <mutex>

#include "cadlib/model/ci_block_records.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/fonts/ci_ttf_table.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

using namespace modeltext;

namespace {

const TClassInfo kStyle{"TciDXFStyle", TciDXFPenTableItem::StaticClass()};
const TClassInfo kDimStyle{"TciDXFDimensionStyle", TciDXFPenTableItem::StaticClass()};
const TClassInfo kDimProps{"TciDXFDimensionProperties", &kDimStyle};

int SlotOf(TciDimNameVal name) { return name >= vnDIMBLK && name <= vnDIMLRBLK ? name - 1 : -1; }

const char* const kArrowAttr[4] = {"DimBlk", "DimBlk1", "DimBlk2", "DimRBlk"};

std::string BoolText(bool b) { return b ? "1" : "0"; }
bool TextBool(const std::string& s, bool& b) {
  if (s != "0" && s != "1") return false;
  b = s == "1";
  return true;
}
bool TextInt(const std::string& s, int32_t& v) {
  if (s.empty() || s.size() > 11) return false;
  char* end = nullptr;
  long long n = std::strtoll(s.c_str(), &end, 10);
  if (*end || n < INT32_MIN || n > INT32_MAX) return false;
  v = int32_t(n);
  return true;
}

// The record's variables in record order: XML name, override bit (-1 for
// none), and the reader and writer of the field.
struct DimVar {
  const char* Name;
  int Bit;
  std::string (*Write)(const TciDimStyle&);
  bool (*Read)(TciDimStyle&, const std::string&);
};

#define CI_D(field) \
  [](const TciDimStyle& d) { return DoubleText(d.field); }, \
  [](TciDimStyle& d, const std::string& s) { return TextDouble(s, d.field); }
#define CI_B(field) \
  [](const TciDimStyle& d) { return BoolText(d.field); }, \
  [](TciDimStyle& d, const std::string& s) { return TextBool(s, d.field); }
#define CI_I(field) \
  [](const TciDimStyle& d) { return std::to_string(d.field); }, \
  [](TciDimStyle& d, const std::string& s) { return TextInt(s, d.field); }
#define CI_C(field) \
  [](const TciDimStyle& d) { return ColorToText(d.field); }, \
  [](TciDimStyle& d, const std::string& s) { return TextToColor(s, d.field); }
#define CI_S(field) \
  [](const TciDimStyle& d) { return d.field; }, \
  [](TciDimStyle& d, const std::string& s) { d.field = s; return true; }

const DimVar kDimVars[] = {
    {"DimAlt", -1, CI_B(Alt)},
    {"DimAltF", -1, CI_D(AltF)},
    {"DimAPost", -1, CI_S(APost)},
    {"DimAsz", vnDIMASZ, CI_D(Asz)},
    {"DimSah", vnDIMSAH, CI_B(Sah)},
    {"DimCen", vnDIMCEN, CI_D(Cen)},
    {"DimClrD", vnDIMCLRD, CI_C(ClrD)},
    {"DimClrE", vnDIMCLRE, CI_C(ClrE)},
    {"DimClrT", vnDIMCLRT, CI_C(ClrT)},
    {"DimSD1", vnDIMSD1, CI_B(SD1)},
    {"DimSD2", vnDIMSD2, CI_B(SD2)},
    {"DimSE1", vnDIMSE1, CI_B(SE1)},
    {"DimSE2", vnDIMSE2, CI_B(SE2)},
    {"DimDec", vnDIMDEC, CI_I(Dec)},
    {"DimExe", vnDIMEXE, CI_D(Exe)},
    {"DimExo", vnDIMEXO, CI_D(Exo)},
    {"DimGap", vnDIMGAP, CI_D(Gap)},
    {"DimLFac", vnDIMLFAC, CI_D(LFac)},
    {"DimLwD", vnDIMLWD, CI_D(LwD)},
    {"DimLwE", vnDIMLWE, CI_D(LwE)},
    {"DimPost", -1, CI_S(Post)},
    {"DimScale", vnDIMSCALE, CI_D(Scale)},
    {"DimTad", vnDIMTAD, CI_I(Tad)},
    {"DimTih", vnDIMTIH, CI_B(Tih)},
    {"DimTix", vnDIMTIX, CI_I(Tix)},
    {"DimToh", vnDIMTOH, CI_B(Toh)},
    {"DimTxt", vnDIMTXT, CI_D(Txt)},
};
#undef CI_D
#undef CI_B
#undef CI_I
#undef CI_C
#undef CI_S

template <class T>
T* CustomEntByName(TciDXFConverter* conv, const std::string& table, const std::string& name) {
  TciDXFTable* t = conv->Table(table, true);
  TciDXFEntity* held = t->FindEntByName(name);
  if (auto* e = dynamic_cast<T*>(held)) return e;
  // An item of another kind holding the name leaves it without one.
  if (name.empty() || held) return nullptr;
  auto* e = new T;
  e->SetName(name);
  e->SetConverter(conv);
  if (!t->InsertEntity(t->GetCount(), e)) {
    delete e;
    return nullptr;
  }
  conv->SetHandle(e);
  return e;
}

}  // namespace

TClass TciDXFStyle::StaticClass() { return &kStyle; }
TClass TciDXFDimensionStyle::StaticClass() { return &kDimStyle; }
TClass TciDXFDimensionProperties::StaticClass() { return &kDimProps; }

// ---- text styles ----

std::string TciDXFStyle::GetPrimaryFontName() const {
  std::size_t p = primaryFont_.find_last_of("\\/");
  return p == std::string::npos ? primaryFont_ : primaryFont_.substr(p + 1);
}

void TciDXFStyle::AssignEntity(const TciDXFStyle& s) {
  TciDXFPenTableItem::AssignEntity(s);
  BigFont = s.BigFont;
  FixedHeight = s.FixedHeight;
  FontName = s.FontName;
  FontStyle = s.FontStyle;
  LastHeightUsed = s.LastHeightUsed;
  ObliqueAngle = s.ObliqueAngle;
  primaryFont_ = s.primaryFont_;
  TextGenFlags = s.TextGenFlags;
  WidthFactor = s.WidthFactor;
}

bool TciDXFStyle::GetExtData(TciCADExtendedData& data) const {
  if (FontName.empty() && Upper(primaryFont_).find(".TTF") == std::string::npos) return false;
  data.AddString(1001, "ACAD", 1001);
  std::string face = FontName;
  if (face.empty()) face = GetFontNameWithoutStyle(GetFontNameByFileName(GetPrimaryFontName()));
  data.AddString(1000, face, 1000);
  data.AddInt(1071, 0, 1071);
  int32_t f = 0;
  if (FontStyle & mvBit(fmItalic)) f |= 16777216;
  if (FontStyle & mvBit(fmBold)) f |= 33554432;
  data.AddInt(1071, f, 1071);
  return data.GetDataCount() > 0;
}

void TciDXFStyle::LoadedInternal(TciDXFConverter* conv) {
  TciDXFPenTableItem::LoadedInternal(conv);
  if (WidthFactor < 1e-6) WidthFactor = 1;
  if (FontName.empty()) {
    std::string p = GetPrimaryFontName();
    std::string up = Upper(p);
    std::size_t ttf = up.find(".TTF");
    if (ttf != std::string::npos) {
      std::string face = GetFontNameByFileName(p);
      if (!face.empty()) {
        FontStyle = GetFontStyleByFontName(face);
        FontName = GetFontNameWithoutStyle(face);
        if (FontName.empty()) FontName = p.substr(0, ttf);
      }
    } else if (p.empty()) {
      primaryFont_ = sDefaultSHXFont;
    }
  }
}

int TciDXFStyle::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFPenTableItem::ToXMLNode(node, modes);
  bool help = modes & xmCallHelp;
  node->AddAttribNV("WidthFactor", DoubleText(WidthFactor));
  node->AddAttribNV("ObliqueAngle", DoubleText(ObliqueAngle));
  node->AddAttribNV("TextGenFlags", std::to_string(TextGenFlags));
  node->AddAttribNV("LastHeightUsed", DoubleText(LastHeightUsed));
  n += 4;
  const std::pair<const char*, const std::string*> texts[] = {
      {"PrimaryFont", &primaryFont_}, {"BigFont", &BigFont}, {"FontName", &FontName}};
  for (const auto& [name, value] : texts)
    if (!value->empty() || help) {
      node->AddAttribNV(name, *value);
      ++n;
    }
  node->AddAttribNV("FixedHeight", DoubleText(FixedHeight));
  node->AddAttribNV("FontStyle", std::to_string(FontStylesToInteger(FontStyle)));
  return n + 2;
}

int TciDXFStyle::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                             TciNode* report) {
  int r = TciDXFPenTableItem::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  std::string name = GetXMLIdName(type.Id);
  std::string v = AttrText(node);
  int32_t i;
  if (name == "WidthFactor") return TextDouble(v, WidthFactor) ? 0 : 1;
  if (name == "ObliqueAngle") return TextDouble(v, ObliqueAngle) ? 0 : 1;
  if (name == "LastHeightUsed") return TextDouble(v, LastHeightUsed) ? 0 : 1;
  if (name == "FixedHeight") return TextDouble(v, FixedHeight) ? 0 : 1;
  if (name == "TextGenFlags") {
    if (!TextInt(v, i) || i < 0 || i > 255) return 1;
    TextGenFlags = uint8_t(i);
    return 0;
  }
  if (name == "FontStyle") {
    if (!TextInt(v, i)) return 1;
    FontStyle = IntegerToFontStyles(i);
    return 0;
  }
  if (name == "PrimaryFont") primaryFont_ = v;
  else if (name == "BigFont") BigFont = v;
  else if (name == "FontName") FontName = v;
  else return -1;
  return 0;
}

// ---- dimension styles ----

TciDXFDimensionStyle::TciDXFDimensionStyle() {
  item_.Name = "STANDARD";
  InitProps(nullptr);
}

TciDXFDimensionStyle::~TciDXFDimensionStyle() {
  NotifyReferences(this);
  ClearLinks();
}

void TciDXFDimensionStyle::ClearLinks() {
  for (int k = 0; k < 4; ++k) SetBlocksInternal(TciDimNameVal(k + 1), nullptr);
  SetTextStyleInternal(nullptr);
}

TciDXFDimensionStyle* TciDXFDimensionStyle::GetActualStyle(TciDimNameVal, bool) { return this; }

int8_t& TciDXFDimensionStyle::KindByte(TciDimNameVal name) {
  switch (name) {
    case vnDIMBLK1: return Props.Blk1;
    case vnDIMBLK2: return Props.Blk2;
    case vnDIMLRBLK: return Props.LrBlk;
    default: return Props.Blk;
  }
}

int8_t TciDXFDimensionStyle::KindByte(TciDimNameVal name) const {
  return const_cast<TciDXFDimensionStyle*>(this)->KindByte(name);
}

TciDXFBlock* TciDXFDimensionStyle::GetBlocks(TciDimNameVal name) {
  int slot = SlotOf(name);
  return slot < 0 ? nullptr : GetActualStyle(name, false)->blocks_[std::size_t(slot)];
}

TciDXFBlock* TciDXFDimensionStyle::GetDIMBLK1() {
  TciDXFBlock* b = GetBlocks(vnDIMBLK1);
  return b ? b : GetDIMBLK();
}
TciDXFBlock* TciDXFDimensionStyle::GetDIMBLK2() {
  TciDXFBlock* b = GetBlocks(vnDIMBLK2);
  return b ? b : GetDIMBLK();
}
TciDXFBlock* TciDXFDimensionStyle::GetDIMLDRBLK() {
  TciDXFBlock* b = GetBlocks(vnDIMLRBLK);
  return b ? b : GetDIMBLK();
}

uint8_t TciDXFDimensionStyle::GetDIMBLKT() const {
  uint8_t k = uint8_t(Props.Blk);
  return k == cnstArrowNotSet ? 0 : k;
}
uint8_t TciDXFDimensionStyle::GetDIMBLK1T() const {
  uint8_t k = uint8_t(Props.Blk1);
  return k == cnstArrowNotSet ? GetDIMBLKT() : k;
}
uint8_t TciDXFDimensionStyle::GetDIMBLK2T() const {
  uint8_t k = uint8_t(Props.Blk2);
  return k == cnstArrowNotSet ? GetDIMBLKT() : k;
}
uint8_t TciDXFDimensionStyle::GetDIMLDRBLKT() const {
  uint8_t k = uint8_t(Props.LrBlk);
  return k == cnstArrowNotSet ? GetDIMBLKT() : k;
}

void TciDXFDimensionStyle::SetBlocks(TciDimNameVal name, TciDXFBlock* b) {
  if (SlotOf(name) < 0) return;
  if (TciDXFDimensionStyle* s = GetActualStyle(name, true)) s->SetBlocksInternal(name, b);
}

void TciDXFDimensionStyle::SetBlocksInternal(TciDimNameVal name, TciDXFBlock* b) {
  int slot = SlotOf(name);
  if (slot < 0) return;
  TciDXFBlock*& cur = blocks_[std::size_t(slot)];
  if (cur != b) {
    TciDXFBlock* old = cur;
    cur = b;
    if (old && std::find(blocks_.begin(), blocks_.end(), old) == blocks_.end())
      old->RemoveReference(this);
    if (b) b->AddReference(this);
  }
  KindByte(name) = int8_t(GetArrowTypeByBlock(cur));
}

void TciDXFDimensionStyle::SetTextStyleInternal(TciDXFStyle* s) {
  SetSharedRef(txsty_, s, this);
}

void TciDXFDimensionStyle::SetArrowTypeEx(uint8_t kind, TciDimNameVal name) {
  if (SlotOf(name) < 0) return;
  if (kind == cnstArrowNotSet || kind == 19) {
    if (TciDXFDimensionStyle* s = GetActualStyle(name, true)) s->KindByte(name) = int8_t(kind);
    return;
  }
  SetArrowTypeEx(GetNameByArrowType(GetArrowType(kind)), name, kind);
}

namespace {

/// The drawing's block of this name, made with the built-in arrow of the
/// kind (of the name's kind for 255) when missing; null without one.
TciDXFBlock* ArrowBlockByName(TciDXFConverter* conv, const std::string& n, uint8_t kind) {
  if (!conv || n.empty()) return nullptr;
  TciDXFBlock* b = conv->BlockByName(n);
  if (b) return b;
  b = conv->AddBlock(n);
  if (!b) return nullptr;
  if (kind == cnstArrowNotSet) kind = GetArrowTypeByName(n, 0);
  FillArrowBlock(conv, b, kind);
  conv->Loads(b);
  return b;
}

}  // namespace

void TciDXFDimensionStyle::SetArrowTypeEx(const std::string& blockName, TciDimNameVal name,
                                          uint8_t kind) {
  std::string n = blockName;
  if (n.empty() && kind != cnstArrowNotSet) n = GetNameByArrowType(GetArrowType(kind));
  if (TciDXFBlock* b = ArrowBlockByName(GetConverter(), n, kind)) SetBlocks(name, b);
}

void TciDXFDimensionStyle::SetDimArrowType1(uint8_t kind) {
  if (Props.Sah) {
    Props.Blk1 = int8_t(kind);
    if (Props.Blk1 == Props.Blk2) {
      Props.Sah = false;
      Props.Blk = int8_t(kind);
    }
  } else {
    Props.Blk = Props.Blk1 = Props.Blk2 = int8_t(kind);
  }
  SetArrows(uint8_t(Props.Blk) | uint32_t(uint8_t(Props.Blk1)) << 8 |
            uint32_t(uint8_t(Props.Blk2)) << 16 | uint32_t(uint8_t(Props.LrBlk)) << 24);
}

void TciDXFDimensionStyle::SetDimArrowType2(uint8_t kind) {
  if (!Props.Sah) {
    Props.Sah = true;
    Props.Blk1 = Props.Blk;
  }
  Props.Blk2 = int8_t(kind);
  if (Props.Blk1 == Props.Blk2) {
    Props.Sah = false;
    Props.Blk = Props.Blk1;
  }
  SetArrows(uint8_t(Props.Blk) | uint32_t(uint8_t(Props.Blk1)) << 8 |
            uint32_t(uint8_t(Props.Blk2)) << 16 | uint32_t(uint8_t(Props.LrBlk)) << 24);
}

void TciDXFDimensionStyle::SetArrows(uint32_t packed) {
  SetArrowTypeEx(uint8_t(packed & 0xFF), vnDIMBLK);
  SetArrowTypeEx(uint8_t((packed >> 8) & 0xFF), vnDIMBLK1);
  SetArrowTypeEx(uint8_t((packed >> 16) & 0xFF), vnDIMBLK2);
}

uint8_t TciDXFDimensionStyle::GetArrowTypeByBlock(const TciDXFBlock* b) {
  return b ? GetArrowTypeByName(b->GetName(), 19) : 0;
}

bool TciDXFDimensionStyle::ReplaceBlock(TciDXFBlock* from, TciDXFBlock* to) {
  bool any = false;
  for (int k = 0; k < 4; ++k)
    if (blocks_[std::size_t(k)] == from) {
      SetBlocks(TciDimNameVal(k + 1), to);
      any = true;
    }
  return any;
}

int TciDXFDimensionStyle::GetTextAlign() {
  if (GetDIMTIH()) return 0;
  return GetDIMTOH() ? 2 : 1;
}

void TciDXFDimensionStyle::SetTextAlign(int t) {
  if (t == 1 || t == 2) {
    SetDIMTIH(false);
    SetDIMTOH(t == 2);
  } else {
    SetDIMTIH(true);
    SetDIMTOH(true);
  }
}

void TciDXFDimensionStyle::InitProps(const TciHeadVarStruct* header) {
  Props = header ? header->DimProps : cnstDefHeadVarStruct().DimProps;
  SetTextStyleInternal(nullptr);
}

void TciDXFDimensionStyle::AssignEntity(const TciDXFDimensionStyle& s) {
  if (&s == this) return;
  for (int k = 0; k < 4; ++k) SetBlocksInternal(TciDimNameVal(k + 1), s.blocks_[std::size_t(k)]);
  Props = s.Props;
  SetTextStyleInternal(s.txsty_);
  // Names read from XML and not linked yet go with the values.
  blockNames_ = s.blockNames_;
  txstyName_ = s.txstyName_;
}

void TciDXFDimensionStyle::SetBlockName(TciDimNameVal name, const std::string& blockName) {
  const int slot = SlotOf(name);
  if (slot < 0) return;
  TciDXFDimensionStyle* actual = GetActualStyle(name, true);
  // Linked once the whole drawing is read; the kind byte now.
  actual->blockNames_[std::size_t(slot)] = Upper(blockName);
  actual->KindByte(name) = int8_t(GetArrowTypeByName(blockName, cnstArrowNotSet));
}

void TciDXFDimensionStyle::CopyVariable(const TciDXFDimensionStyle& s, TciDimNameVal name) {
  TciDimStyle& d = Props;
  const TciDimStyle& f = s.Props;
  switch (name) {
    case vnDIMASZ: d.Asz = f.Asz; break;
    case vnDIMBLK:
    case vnDIMBLK1:
    case vnDIMBLK2:
    case vnDIMLRBLK:
      SetBlocksInternal(name, s.blocks_[std::size_t(SlotOf(name))]);
      KindByte(name) = s.KindByte(name);
      blockNames_[std::size_t(SlotOf(name))] = s.blockNames_[std::size_t(SlotOf(name))];
      break;
    case vnDIMSD1: d.SD1 = f.SD1; break;
    case vnDIMSD2: d.SD2 = f.SD2; break;
    case vnDIMSE1: d.SE1 = f.SE1; break;
    case vnDIMSE2: d.SE2 = f.SE2; break;
    case vnDIMCLRD: d.ClrD = f.ClrD; break;
    case vnDIMCLRE: d.ClrE = f.ClrE; break;
    case vnDIMCLRT: d.ClrT = f.ClrT; break;
    case vnDIMLWD: d.LwD = f.LwD; break;
    case vnDIMLWE: d.LwE = f.LwE; break;
    case vnDIMTIX: d.Tix = f.Tix; break;
    case vnDIMLFAC: d.LFac = f.LFac; break;
    case vnDIMDEC: d.Dec = f.Dec; break;
    case vnDIMTXT: d.Txt = f.Txt; break;
    case vnDIMTAD: d.Tad = f.Tad; break;
    case vnDIMCEN: d.Cen = f.Cen; break;
    case vnDIMTXSTY:
      SetTextStyleInternal(s.txsty_);
      txstyName_ = s.txstyName_;
      break;
    case vnDIMGAP: d.Gap = f.Gap; break;
    case vnDIMEXE: d.Exe = f.Exe; break;
    case vnDIMEXO: d.Exo = f.Exo; break;
    case vnDIMTIH: d.Tih = f.Tih; break;
    case vnDIMTOH: d.Toh = f.Toh; break;
    case vnDIMSCALE: d.Scale = f.Scale; break;
    case vnDIMSAH: d.Sah = f.Sah; break;
    default: break;  // DIMENBL and DIMTXTALIGN hold no value
  }
}

void TciDXFDimensionStyle::RemoveReferenceNotification(TciDXFEntity* e) {
  if (e == txsty_) txsty_ = nullptr;
  for (int k = 0; k < 4; ++k)
    if (blocks_[std::size_t(k)] == e) {
      blocks_[std::size_t(k)] = nullptr;
      KindByte(TciDimNameVal(k + 1)) = 0;
    }
}

void TciDXFDimensionStyle::LoadedInternal(TciDXFConverter* conv) {
  TciDXFPenTableItem::LoadedInternal(conv);
  if (!conv) return;
  // A slot whose block was read by name waits for the link: the block
  // may not be read yet.
  for (int k = 0; k < 4; ++k)
    if (!blocks_[std::size_t(k)] && blockNames_[std::size_t(k)].empty())
      SetArrowTypeEx(uint8_t(KindByte(TciDimNameVal(k + 1))), TciDimNameVal(k + 1));
}

void TciDXFDimensionStyle::Link(TciDXFConverter* conv) {
  if (!conv) return;
  if (!txstyName_.empty()) {
    SetTextStyleInternal(conv->StyleByName(txstyName_));
    txstyName_.clear();
  }
  static const TciDimNameVal order[4] = {vnDIMBLK, vnDIMLRBLK, vnDIMBLK1, vnDIMBLK2};
  for (TciDimNameVal n : order) {
    std::string& bn = blockNames_[std::size_t(SlotOf(n))];
    if (bn.empty()) continue;
    // Into this object's own slot: linking overrides nothing.
    std::string name;
    name.swap(bn);
    if (TciDXFBlock* b = ArrowBlockByName(conv, name, cnstArrowNotSet)) SetBlocksInternal(n, b);
  }
}

int TciDXFDimensionStyle::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFPenTableItem::ToXMLNode(node, modes);
  for (int k = 0; k < 4; ++k) {
    const TciDXFBlock* b = blocks_[std::size_t(k)];
    node->AddAttribNV(kArrowAttr[k], b ? b->GetName() : blockNames_[std::size_t(k)]);
  }
  n += 4;
  n += ToXMLNodeDimProps(node, Props);
  if (txsty_ || !txstyName_.empty() || (modes & xmCallHelp)) {
    node->AddAttribNV("DIMTXSTY", txsty_ ? txsty_->GetName() : txstyName_);
    ++n;
  }
  return n;
}

int TciDXFDimensionStyle::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                      TciNode* report) {
  int r = TciDXFPenTableItem::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  std::string name = GetXMLIdName(type.Id);
  std::string v = AttrText(node);
  for (int k = 0; k < 4; ++k)
    if (name == kArrowAttr[k]) {
      TciDimNameVal n = TciDimNameVal(k + 1);
      if (v.empty()) {
        SetBlocks(n, nullptr);
        KindByte(n) = int8_t(cnstArrowNotSet);
      } else {
        SetBlockName(n, v);
      }
      return 0;
    }
  if (name == "DIMTXSTY") {
    txstyName_ = v;
    GetActualStyle(vnDIMTXSTY, true);
    return 0;
  }
  return FromXMLNodeDimProps(name, v, Props);
}

int ToXMLNodeDimProps(TciNode* node, const TciDimStyle& props) {
  for (const DimVar& v : kDimVars) node->AddAttribNV(v.Name, v.Write(props));
  return int(std::size(kDimVars));
}

int FromXMLNodeDimProps(const std::string& name, const std::string& value, TciDimStyle& props) {
  for (const DimVar& dv : kDimVars)
    if (name == dv.Name) return dv.Read(props, value) ? 0 : 1;
  return -1;
}

// ---- overrides ----

TciDXFDimensionProperties::~TciDXFDimensionProperties() {
  SetSharedRef<TciDXFDimensionStyle>(owner_, nullptr, this);
}

TciDXFDimensionStyle* TciDXFDimensionProperties::GetActualStyle(TciDimNameVal name,
                                                                bool forWriting) {
  if (forWriting && name < 32) init_ |= 1u << name;
  if (owner_ && !(init_ & (1u << name))) return owner_->GetActualStyle(name, false);
  return this;
}

void TciDXFDimensionProperties::SetOwnerStyle(TciDXFDimensionStyle* style) {
  init_ = 0;
  if (!style || style == this) {
    SetSharedRef<TciDXFDimensionStyle>(owner_, nullptr, this);
    return;
  }
  TciDXFDimensionStyle::AssignEntity(*style);
  init_ = 0;
  SetSharedRef(owner_, style, this);
}

void TciDXFDimensionProperties::SetOwnerReference(TciDXFDimensionStyle* style) {
  if (style == this) style = nullptr;
  if (style == owner_) return;
  if (style) {
    const uint32_t init = init_;
    TciDXFDimensionProperties kept;
    kept.TciDXFDimensionStyle::AssignEntity(*this);
    TciDXFDimensionStyle::AssignEntity(*style);
    for (int n = 0; n < 32; ++n)
      if (init & (1u << n)) CopyVariable(kept, TciDimNameVal(n));
    init_ = init;
  }
  SetSharedRef<TciDXFDimensionStyle>(owner_, style, this);
}

void TciDXFDimensionProperties::DropOverride(TciDimNameVal name) {
  if (name >= 32) return;
  init_ &= ~(1u << name);
  if (owner_) CopyVariable(*owner_->GetActualStyle(name, false), name);
}

void TciDXFDimensionProperties::AssignEntity(const TciDXFDimensionStyle& source) {
  TciDXFDimensionStyle::AssignEntity(source);
  init_ = 0;
  auto* p = dynamic_cast<const TciDXFDimensionProperties*>(&source);
  SetSharedRef(owner_, p ? p->owner_ : nullptr, this);
  if (p) init_ = p->init_;
}

void TciDXFDimensionProperties::RemoveReferenceNotification(TciDXFEntity* e) {
  if (e == owner_) {
    owner_ = nullptr;
    return;
  }
  TciDXFDimensionStyle::RemoveReferenceNotification(e);
}

bool TciDXFDimensionProperties::GetExtData(TciCADExtendedData& data) {
  // The caller (a dimension or leader) frames the pairs as DSTYLE data.
  if (!init_) return false;
  auto on = [&](TciDimNameVal n) { return (init_ & (1u << n)) != 0; };
  auto dbl = [&](TciDimNameVal n, int code, double v) {
    if (!on(n)) return;
    data.AddInt16(1070, int16_t(code), 1070);
    data.AddDouble(1040, v, 1040);
  };
  auto num = [&](TciDimNameVal n, int code, int v) {
    if (!on(n)) return;
    data.AddInt16(1070, int16_t(code), 1070);
    data.AddInt16(1070, int16_t(v), 1070);
  };
  auto handle = [&](TciDimNameVal n, int code, const TciDXFEntity* e) {
    if (!on(n)) return;
    data.AddInt16(1070, int16_t(code), 1070);
    data.AddInt64(1005, e ? int64_t(e->GetHandle()) : 0, 1005);
  };
  auto record = [](TciDXFBlock* b) -> const TciDXFEntity* {
    return b ? b->GetBlockRecord() : nullptr;
  };
  dbl(vnDIMSCALE, 40, Props.Scale);
  dbl(vnDIMASZ, 41, Props.Asz);
  dbl(vnDIMEXO, 42, Props.Exo);
  dbl(vnDIMEXE, 44, Props.Exe);
  num(vnDIMTIH, 73, Props.Tih);
  num(vnDIMTOH, 74, Props.Toh);
  num(vnDIMSE1, 75, Props.SE1);
  num(vnDIMSE2, 76, Props.SE2);
  num(vnDIMTAD, 77, Props.Tad);
  dbl(vnDIMTXT, 140, Props.Txt);
  dbl(vnDIMCEN, 141, Props.Cen);
  dbl(vnDIMLFAC, 144, Props.LFac);
  dbl(vnDIMGAP, 147, Props.Gap);
  num(vnDIMSAH, 173, Props.Sah);
  num(vnDIMTIX, 174, Props.Tix);
  num(vnDIMCLRD, 176, ConvertColorCADToIndexColor(Props.ClrD, false));
  num(vnDIMCLRE, 177, ConvertColorCADToIndexColor(Props.ClrE, false));
  num(vnDIMCLRT, 178, ConvertColorCADToIndexColor(Props.ClrT, false));
  num(vnDIMDEC, 271, Props.Dec);
  num(vnDIMSD1, 281, Props.SD1);
  num(vnDIMSD2, 282, Props.SD2);
  handle(vnDIMTXSTY, 340, txsty_);
  handle(vnDIMLRBLK, 341, record(blocks_[3]));
  handle(vnDIMBLK, 342, record(blocks_[0]));
  handle(vnDIMBLK1, 343, record(blocks_[1]));
  handle(vnDIMBLK2, 344, record(blocks_[2]));
  num(vnDIMLWD, 371, ConvertLineWeightToDXF(Props.LwD));
  num(vnDIMLWE, 372, ConvertLineWeightToDXF(Props.LwE));
  return true;
}

int TciDXFDimensionProperties::FromXMLNode(const TciXMLType& type, TciNodeSample* node,
                                           bool isChild, TciNode* report) {
  std::string name = GetXMLIdName(type.Id);
  if (name == "Name") return 0;
  int r = TciDXFDimensionStyle::FromXMLNode(type, node, isChild, report);
  if (r == 0)
    for (const DimVar& dv : kDimVars)
      if (name == dv.Name && dv.Bit >= 0) init_ |= 1u << dv.Bit;
  return r;
}

int TciDXFDimensionProperties::OverrideBit(const std::string& attribute) {
  for (const DimVar& dv : kDimVars)
    if (attribute == dv.Name) return dv.Bit;
  for (int k = 0; k < 4; ++k)
    if (attribute == kArrowAttr[k]) return k + 1;
  return attribute == "DIMTXSTY" ? int(vnDIMTXSTY) : -1;
}

int TciDXFDimensionProperties::ToXMLAsProperties(TciNode* node, uint32_t modes) {
  // The style's form of every variable would make each one an override
  // when read back: only the overridden ones are written.
  TciNode all;
  ToXMLNode(&all, modes);
  int n = 0;
  for (int i = 0; i < all.GetAttributeNodesCount(); ++i) {
    TciNodeSample* a = all.GetAttribNode(i);
    const int bit = OverrideBit(a->GetName());
    if (bit < 0 || !((init_ >> bit) & 1)) continue;
    node->AddAttribNV(a->GetName(), AttrText(a));
    ++n;
  }
  return n;
}

// ---- arrow blocks ----

void FillArrowBlock(TciDXFConverter* conv, TciDXFBlock* block, uint8_t kind) {
  if (!conv || !block) return;
  const double h = 1.0 / 6;
  auto add = [&](TciDXFObjectEntity* e) {
    e->SetConverter(conv);
    if (block->AddEntity(e) < 0) {
      delete e;
      return;
    }
    e->SetColorCAD(cnstColorCADByBlock);
    e->SetLineWeight(fLineWeightByBlock);
    e->Loaded(conv);
  };
  auto line = [&](double x1, double y1, double x2, double y2) {
    auto* l = new TciDXFLine;
    l->Point = {x1, y1, 0};
    l->Point1 = {x2, y2, 0};
    add(l);
  };
  auto solid = [&](TFPoint a, TFPoint b, TFPoint c, TFPoint d) {
    auto* s = new TciDXFSolid;
    s->Point = a;
    s->Point1 = b;
    s->Point2 = c;
    s->Point3 = d;
    add(s);
  };
  auto circle = [&](double r) {
    auto* c = new TciDXFCircle;
    c->SetRadius(r);
    add(c);
  };
  auto arc = [&](double cx, double cy, double r, double a1, double a2) {
    auto* a = new TciDXFArc;
    a->Point = {cx, cy, 0};
    a->SetRadius(r);
    a->StartAngle = a1;
    a->EndAngle = a2;
    add(a);
  };
  auto poly = [&](double width, TFPoint a, double ba, TFPoint b, double bb) {
    auto* p = new TciDXFLWPolyline;
    p->SetClosed(true);
    p->GlobalWidth = width;
    p->AddVertex(a, ba);
    p->AddVertex(b, bb);
    add(p);
  };
  auto closedBlank = [&] {
    line(-1, h, 0, 0);
    line(0, 0, -1, -h);
    line(-1, h, -1, -h);
  };
  const double t30 = 0.26794919, d60 = 0.57735027;
  switch (kind) {
    case 1: closedBlank(); break;
    case 2: closedBlank(); line(0, 0, -1, 0); break;
    case 3: poly(0.5, {-0.25, 0, 0}, 1, {0.25, 0, 0}, 1); line(-0.5, 0, -1, 0); break;
    case 4: poly(0.15, {-0.5, -0.5, 0}, 0, {0.5, 0.5, 0}, 0); break;
    case 5: line(-0.5, -0.5, 0.5, 0.5); break;
    case 6: line(-1, h, 0, 0); line(0, 0, -1, -h); line(0, 0, -1, 0); break;
    case 7: circle(0.5); line(0, 0, -1, 0); break;
    case 8: circle(0.5); circle(0.25); line(-0.5, 0, -1, 0); break;
    case 9: line(-0.5, 0.5, 0, 0); line(0, 0, -0.5, -0.5); line(0, 0, -1, 0); break;
    case 10: line(-1, t30, 0, 0); line(0, 0, -1, -t30); line(0, 0, -1, 0); break;
    case 11: poly(0.5, {-0.0625, 0, 0}, 1, {0.0625, 0, 0}, 1); break;
    case 12: circle(0.5); line(-0.5, 0, -1, 0); break;
    case 13: circle(0.25); break;
    case 14:
      line(-0.5, -0.5, 0.5, -0.5);
      line(0.5, -0.5, 0.5, 0.5);
      line(0.5, 0.5, -0.5, 0.5);
      line(-0.5, 0.5, -0.5, -0.5);
      line(-0.5, 0, -1, 0);
      break;
    case 15:
      solid({-0.5, 0.5, 0}, {0.5, 0.5, 0}, {-0.5, -0.5, 0}, {0.5, -0.5, 0});
      line(-0.5, 0, -1, 0);
      break;
    case 16: line(0, d60, -1, 0); line(-1, 0, 0, -d60); line(0, -d60, 0, d60); break;
    case 17: solid({0, d60, 0}, {-1, 0, 0}, {0, -d60, 0}, {0, -d60, 0}); break;
    case 18:
      arc(0.44488802, -0.09133463, 0.45416667, 102, 168);
      arc(-0.44488802, 0.09133463, 0.45416667, 282, 348);
      break;
    case 20: break;
    default:  // 0, the user arrow and anything unknown
      solid({-1, h, 0}, {0, 0, 0}, {-1, h, 0}, {-1, -h, 0});
      line(-1, 0, -2, 0);
      break;
  }
}

void DimStylePropsToHeadVarStruct(TciDXFDimensionStyle* s, TciDXFConverter* conv) {
  if (!s || !conv) return;
  TciHeadVarStruct h = conv->HeadVars;
  TciDimStyle& d = h.DimProps;
  d.Asz = s->GetASZ();
  d.Sah = s->GetDIMSAH();
  d.Blk = int8_t(s->GetActualStyle(vnDIMBLK, false)->Props.Blk);
  d.Blk1 = int8_t(s->GetActualStyle(vnDIMBLK1, false)->Props.Blk1);
  d.Blk2 = int8_t(s->GetActualStyle(vnDIMBLK2, false)->Props.Blk2);
  d.LrBlk = int8_t(s->GetActualStyle(vnDIMLRBLK, false)->Props.LrBlk);
  d.Cen = s->GetCEN();
  d.ClrD = s->GetCLRD();
  d.ClrE = s->GetCLRE();
  d.ClrT = s->GetCLRT();
  d.SD1 = s->GetDIMSD1();
  d.SD2 = s->GetDIMSD2();
  d.SE1 = s->GetDIMSE1();
  d.SE2 = s->GetDIMSE2();
  d.Dec = s->GetDEC();
  d.Exe = s->GetEXE();
  d.Exo = s->GetEXO();
  d.Gap = s->GetGAP();
  d.LFac = s->GetLFAC();
  d.LwD = s->GetLWD();
  d.LwE = s->GetLWE();
  d.Scale = s->GetScale();
  d.Tad = s->GetTAD();
  d.Tih = s->GetDIMTIH();
  d.Tix = s->GetTIX();
  d.Toh = s->GetDIMTOH();
  d.Txt = s->GetTXT();
  conv->HeadVars = h;
}

// ---- the converter's styles ----

TciDXFStyle* TciDXFConverter::StyleByName(const std::string& name) {
  return CustomEntByName<TciDXFStyle>(this, "STYLE", name.empty() ? "STANDARD" : Upper(name));
}

TciDXFDimensionStyle* TciDXFConverter::DimensionStyleByName(const std::string& name) {
  return CustomEntByName<TciDXFDimensionStyle>(this, "DIMSTYLE", name);
}

TciDXFStyle* TciDXFConverter::StyleByPrimaryFont(const std::string& fontName) const {
  if (fontName.empty()) return nullptr;
  TciDXFTable* t = const_cast<TciDXFConverter*>(this)->Table("STYLE", false);
  if (!t) return nullptr;
  for (int i = 0; i < t->GetCount(); ++i)
    if (auto* s = dynamic_cast<TciDXFStyle*>(t->GetEntity(i)))
      if (s->GetPrimaryFontName() == fontName) return s;
  return nullptr;
}

namespace {

struct PredefinedStyle {
  int Language;  // -1: every language
  const char* Name;
  const char* Face;
  const char* Font;
};
const PredefinedStyle kPredefinedStyles[] = {
    {-1, "STANDARD", "Arial", "Arial.ttf"},
    {lgAny, "GENISO", "", "Geniso.shx"},
    {lgRussian, "GOST", "", "Gost.shx"},
};

std::string DefaultStyleName(TciLangugeID language) {
  switch (language) {
    case lgAny: return "GENISO";
    case lgRussian: return "GOST";
    default: return "STANDARD";
  }
}

bool StyleApplies(const PredefinedStyle& p, TciLangugeID language) {
  return p.Language < 0 || p.Language == int(language);
}

}  // namespace

TciDXFStyle* TciDXFConverter::CreateTextStyles(TciLangugeID language, bool apply) {
  if (!apply) return StyleByName(HeadVars.TextStyle);
  std::string def = DefaultStyleName(language);
  HeadVars.TextStyle = def;
  HeadVars.DimTextStyle = def;
  for (const PredefinedStyle& p : kPredefinedStyles) {
    if (!StyleApplies(p, language)) continue;
    TciDXFStyle* s = StyleByName(p.Name);
    if (!s) continue;
    s->FontName = p.Face;
    s->SetPrimaryFont(p.Font);
    if (SameText(p.Name, "GOST")) s->ObliqueAngle = 15;
    s->Loaded(this);
  }
  return StyleByName(def);
}

TciDXFDimensionStyle* TciDXFConverter::CreateDimStyles(TciLangugeID language, bool apply) {
  if (!apply) return DimensionStyleByName(HeadVars.DimStyle);
  std::string def = DefaultStyleName(language);
  HeadVars.DimTextStyle = def;
  for (const PredefinedStyle& p : kPredefinedStyles) {
    if (!StyleApplies(p, language)) continue;
    TciDXFDimensionStyle* s = DimensionStyleByName(p.Name);
    if (!s) continue;
    if (SameText(p.Name, HeadVars.DimStyle)) {
      s->InitProps(&HeadVars);
      s->SetTXSTY(StyleByName(p.Name));
    }
    if (SameText(p.Name, "GOST")) {
      s->SetDIMTIH(false);
      s->SetDIMTOH(false);
      s->SetTAD(1);
    }
    s->Loaded(this);
  }
  TciDXFDimensionStyle* result = DimensionStyleByName(def);
  if (result && !result->GetTXSTY()) result->SetTXSTY(StyleByName(HeadVars.DimTextStyle));
  return result;
}

void RegisterStyleClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFStyle::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFStyle); });
    AddClass(TciDXFDimensionStyle::StaticClass(),
             [] { return static_cast<TciObject*>(new TciDXFDimensionStyle); });
    AddClass(TciDXFDimensionProperties::StaticClass(),
             [] { return static_cast<TciObject*>(new TciDXFDimensionProperties); });
    AddClass(TciDXFBlockRecords::StaticClass(),
             [] { return static_cast<TciObject*>(new TciDXFBlockRecords); });
  });
}

}  // namespace cadlib
