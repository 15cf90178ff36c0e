#include "cadlib/model/ci_table_styles.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

namespace {
const TClassInfo kTableStyle{"TciDXFAcadTableStyle", TciDXFDictionaryItem::StaticClass()};

std::string TrimText(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}
}  // namespace

TClass TciDXFAcadTableStyle::StaticClass() { return &kTableStyle; }

TciAcadTableCellStyle& TciDXFAcadTableStyle::GetCellStyle(int type) {
  return cells_[type >= 0 && type < 3 ? std::size_t(type) : 0];
}

const TciAcadTableCellStyle& TciDXFAcadTableStyle::GetCellStyle(int type) const {
  return cells_[type >= 0 && type < 3 ? std::size_t(type) : 0];
}

TciDXFAcadTableStyle::~TciDXFAcadTableStyle() {
  for (TciDXFStyle* st : watched_) st->RemoveReference(this);
}

void TciDXFAcadTableStyle::SetCellTextStyle(int type, TciDXFStyle* style) {
  GetCellStyle(type).TextStyle = style;
  if (style && std::find(watched_.begin(), watched_.end(), style) == watched_.end()) {
    style->AddReference(this);
    watched_.push_back(style);
  }
}

void TciDXFAcadTableStyle::RemoveReferenceNotification(TciDXFEntity* gone) {
  TciDXFDictionaryItem::RemoveReferenceNotification(gone);
  for (TciAcadTableCellStyle& c : cells_)
    if (c.TextStyle.Get() == gone) c.TextStyle.Forget();
  watched_.erase(std::remove(watched_.begin(), watched_.end(), gone), watched_.end());
}

void TciDXFAcadTableStyle::LoadedInternal(TciDXFConverter* conv) {
  TciDXFDictionaryItem::LoadedInternal(conv);
  if (!conv) return;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (!cells_[i].TextStyle)
      SetCellTextStyle(int(i), conv->StyleByName(textStyleNames_[i].empty() ? "STANDARD" : textStyleNames_[i]));
    textStyleNames_[i].clear();
  }
}

namespace {

std::string IntText(long v) { return std::to_string(v); }

bool TextInt(const std::string& s, long lo, long hi, long& v) {
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && !*end && v >= lo && v <= hi;
}

bool TextBool(const std::string& s, bool& v) {
  if (modeltext::SameText(s, "true") || s == "1") v = true;
  else if (modeltext::SameText(s, "false") || s == "0") v = false;
  else return false;
  return true;
}

std::string BoolText(bool v) { return v ? "True" : "False"; }

constexpr long kIntMax = 0x7FFFFFFF;

// One attribute of a cell style's node; false for a value that does not
// read (an unknown name is passed over).
bool ReadCellAttribute(TciAcadTableCellStyle& c, std::string& textStyle, const std::string& name,
                       const std::string& v) {
  using namespace modeltext;
  long i = 0;
  if (SameText(name, "TextStyle")) {
    textStyle = v;
  } else if (SameText(name, "Height")) {
    return TextDouble(v, c.TextHeight);
  } else if (SameText(name, "CellAlignment")) {
    if (!TextInt(v, 0, 9, i)) return false;
    c.CellAlignment = int(i);
  } else if (SameText(name, "TextColor")) {
    return TextToColor(v, c.TextColor);
  } else if (SameText(name, "FillColor")) {
    return TextToColor(v, c.FillColor);
  } else if (SameText(name, "BkColorOn")) {
    return TextBool(v, c.BkColorOn);
  } else if (SameText(name, "DataType")) {
    if (!TextInt(v, -kIntMax, kIntMax, i)) return false;
    c.DataType = int(i);
  } else if (SameText(name, "UnitType")) {
    if (!TextInt(v, -kIntMax, kIntMax, i)) return false;
    c.UnitType = int(i);
  }
  return true;
}

bool ReadBorderAttribute(TciCellBorderParam& b, const std::string& name, const std::string& v) {
  using namespace modeltext;
  if (SameText(name, "Color")) return TextToColor(v, b.Color);
  if (SameText(name, "LineWeight")) return TextDouble(v, b.LineWeight);
  if (SameText(name, "Visible")) return TextBool(v, b.Visible);
  return true;
}

}  // namespace

int TciDXFAcadTableStyle::ToXMLNode(TciNode* node, uint32_t modes) {
  using namespace modeltext;
  const int n = TciDXFDictionaryItem::ToXMLNode(node, modes);
  node->AddAttribNV("Description", Description);
  node->AddAttribNV("FlowDirection", IntText(FlowDirection));
  node->AddAttribNV("HorzCellMargin", DoubleText(HorzCellMargin));
  node->AddAttribNV("VertCellMargin", DoubleText(VertCellMargin));
  node->AddAttribNV("TitleSuppressed", BoolText(TitleSuppressed));
  node->AddAttribNV("HeaderSuppressed", BoolText(HeaderSuppressed));
  const bool help = modes & xmCallHelp;
  for (const TciAcadTableCellStyle& c : cells_) {
    TciNode* cell = node->AddChildNV("CellStyle", std::string());
    cell->AddAttribNV("TextStyle", help || !c.TextStyle ? std::string() : c.TextStyle->GetName());
    cell->AddAttribNV("Height", DoubleText(c.TextHeight));
    cell->AddAttribNV("CellAlignment", IntText(c.CellAlignment));
    cell->AddAttribNV("TextColor", ColorToText(c.TextColor));
    cell->AddAttribNV("FillColor", ColorToText(c.FillColor));
    cell->AddAttribNV("BkColorOn", BoolText(c.BkColorOn));
    cell->AddAttribNV("DataType", IntText(c.DataType));
    cell->AddAttribNV("UnitType", IntText(c.UnitType));
    for (const TciCellBorderParam& b : c.Borders) {
      TciNode* border = cell->AddChildNV("Border", std::string());
      border->AddAttribNV("Color", ColorToText(b.Color));
      border->AddAttribNV("LineWeight", DoubleText(b.LineWeight));
      border->AddAttribNV("Visible", BoolText(b.Visible));
    }
  }
  return n + 6 + int(cells_.size());
}

int TciDXFAcadTableStyle::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                      TciNode* report) {
  using namespace modeltext;
  const int r = TciDXFDictionaryItem::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const std::string name = GetXMLIdName(type.Id);
  if (isChild) {
    if (name != "CellStyle") return -1;
    // The cell styles in their order: data, title, header; more are wrong.
    if (cellStylesRead_ >= int(cells_.size())) return 1;
    const std::size_t at = std::size_t(cellStylesRead_++);
    TciAcadTableCellStyle& c = cells_[at];
    for (int i = 0; i < node->GetAttributeNodesCount(); ++i) {
      TciNodeSample* a = node->GetAttribNode(i);
      if (!ReadCellAttribute(c, textStyleNames_[at], a->GetName(), AttrText(a))) return 1;
    }
    std::size_t borders = 0;
    for (int k = 0; k < node->GetChildNodeCount(); ++k) {
      TciNodeSample* b = node->GetChildNode(k);
      if (b->GetName() != "Border") continue;
      if (borders >= c.Borders.size()) return 1;
      TciCellBorderParam& border = c.Borders[borders++];
      for (int i = 0; i < b->GetAttributeNodesCount(); ++i) {
        TciNodeSample* a = b->GetAttribNode(i);
        if (!ReadBorderAttribute(border, a->GetName(), AttrText(a))) return 1;
      }
    }
    return 0;
  }
  const std::string v = AttrText(node);
  long i = 0;
  if (name == "Description") {
    Description = v;
  } else if (name == "FlowDirection") {
    if (!TextInt(v, -kIntMax, kIntMax, i)) return 1;
    FlowDirection = int(i);
  } else if (name == "HorzCellMargin") {
    if (!TextDouble(v, HorzCellMargin)) return 1;
  } else if (name == "VertCellMargin") {
    if (!TextDouble(v, VertCellMargin)) return 1;
  } else if (name == "TitleSuppressed") {
    if (!TextBool(v, TitleSuppressed)) return 1;
  } else if (name == "HeaderSuppressed") {
    if (!TextBool(v, HeaderSuppressed)) return 1;
  } else {
    return -1;
  }
  return 0;
}

void RegisterTableStyleClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFAcadTableStyle::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFAcadTableStyle); });
  });
}

TciDXFAcadTableStyle* FindTableStyle(const TciDXFConverter* conv, uint64_t handle) {
  TciDXFSection* objects = conv ? conv->Objects() : nullptr;
  TciDXFEntity* styles = objects && handle != 0 ? objects->FindEntByName("TABLESTYLES") : nullptr;
  for (int i = 0; styles && i < styles->GetCount(); ++i)
    if (auto* s = dynamic_cast<TciDXFAcadTableStyle*>(styles->GetEntity(i)); s && s->GetHandle() == handle)
      return s;
  return nullptr;
}

TciDXFAcadTableStyle* TableStyleByName(TciDXFConverter* conv, const std::string& name) {
  TciDXFSection* objects = conv ? conv->Objects() : nullptr;
  if (!objects) return nullptr;
  TciDXFGroup* styles = conv->GetSection(csTableStyles);
  if (!styles) {
    auto* d = new TciDXFDictionary;
    d->SetName("TABLESTYLES");
    d->SetConverter(conv);
    if (objects->AddEntity(d) < 0) {
      delete d;
      return nullptr;
    }
    conv->Loads(d);
    styles = d;  // the drawing points its TABLESTYLES at it as it enters
  }
  if (auto* s = dynamic_cast<TciDXFAcadTableStyle*>(styles->FindEntByName(name))) return s;
  auto* s = new TciDXFAcadTableStyle;
  s->SetName(name);
  s->SetConverter(conv);
  if (styles->AddEntity(s) < 0) {
    delete s;
    return nullptr;
  }
  conv->Loads(s);
  return s;
}

bool TciTableStyleGroupReader::Read(TciDXFAcadTableStyle& s, TciDXFConverter* conv, int code,
                                    const std::string& text, int32_t integer, double real) {
  // A cell group before the first 7 group starts the data cell style, and
  // that 7 then goes on to the title; the style's own groups (margins,
  // flow, suppression) leave the order as it is.
  const bool cellGroup = code == 62 || code == 63 || (code >= 64 && code <= 69) || code == 90 || code == 91 ||
                         code == 140 || code == 170 || (code >= 274 && code <= 279) || code == 283 ||
                         (code >= 284 && code <= 289);
  if (current_ == 255 && cellGroup) current_ = 0;
  // Cell groups after a fourth 7 group belong to no cell style.
  TciAcadTableCellStyle& c = current_ == 255 ? s.GetCellStyle(0) : current_ < 3 ? s.GetCellStyle(current_) : extra_;
  const auto index = [](int32_t v) { return MakeColorCAD(acIndexColor, uint32_t(v)); };
  switch (code) {
    case 7:
      if (current_ < 3 || current_ == 255) current_ = uint8_t(current_ + 1);
      if (conv && current_ < 3) s.SetCellTextStyle(current_, conv->StyleByName(TrimText(text)));
      return true;
    case 40: s.HorzCellMargin = real; return true;
    case 41: s.VertCellMargin = real; return true;
    case 62: c.TextColor = index(integer); return true;
    case 63: c.FillColor = index(integer); return true;
    case 70: s.FlowDirection = integer; return true;
    case 71: s.Flags = integer; return true;
    case 90: c.DataType = integer; return true;
    case 91: c.UnitType = integer; return true;
    case 140: c.TextHeight = real; return true;
    case 170: c.CellAlignment = integer; return true;
    case 280: s.TitleSuppressed = integer == 1; return true;
    case 281: s.HeaderSuppressed = integer == 1; return true;
    case 283: c.BkColorOn = integer == 1; return true;
    default: break;
  }
  if (code >= 64 && code <= 69) c.Borders[std::size_t(code - 64)].Color = index(integer);
  else if (code >= 274 && code <= 279)
    c.Borders[std::size_t(code - 274)].LineWeight = integer > 0 ? integer / 100.0 : integer;
  else if (code >= 284 && code <= 289) c.Borders[std::size_t(code - 284)].Visible = integer == 1;
  else return false;
  return true;
}

}  // namespace cadlib
