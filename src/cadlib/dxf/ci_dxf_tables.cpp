// The DXF reader's TABLES section: its tables and their entries (layers,
// line types, text and dimension styles, viewports, block records) and the
// blocks of the BLOCKS section.
#include "cadlib/dxf/ci_dxf_reader_internal.h"

namespace cadlib {
namespace dxf {

class TdxfTable : public TdxfObject {
 public:
  TdxfTable() { hasChildren = true; }
  bool IsTerminator(const TdxfObject& child) const override {
    return child.terminator == tmEndTab;
  }
  void Commit() override {
    // The converter's table of that name receives the entries.
    std::string name = Trim(strings[2]);
    if (!name.empty()) {
      if (TciDXFTable* t = R().Converter()->Table(Upper(name), true)) {
        delete entity;
        entity = t;
        attached = true;
      }
    }
    CommitHandle();
    hasChildren = true;
  }
  void ReadChildren() override {
    TdxfObject::ReadChildren();
  }
};

class TdxfPenTableItem : public TdxfEntity {
 public:
  TciDXFEntity* existing = nullptr;
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    // Dimension styles carry their handle under 105.
    if (R().Code() == 105) handle = uint64_t(R().GetHandle());
    // A name is read once; entries without one (shape files) are each kept,
    // and so are those a table keeps several of under one name.
    if (R().Code() == 2 && owner && owner->entity && !existing && !Trim(strings[2]).empty() &&
        !KeepsEveryEntryOf(Trim(strings[2]))) {
      existing = owner->entity->FindEntByName(Trim(strings[2]));
      if (existing) attached = true;
    }
  }
  void SetLayerByName(const std::string&) override {}
  virtual bool KeepsEveryEntryOf(const std::string& /*name*/) const { return false; }
  void Commit() override {
    if (existing) {
      // A second entry of a name is read and dropped.
      CommitHandleOnly();
      hasChildren = false;
      return;
    }
    TdxfEntity::Commit();
    if (!entity) return;
    entity->SetName(Trim(strings[2]));
    entity->SetFlags(Int(70));
    hasChildren = false;
  }
  ~TdxfPenTableItem() override {
    if (existing) {
      delete entity;
      entity = nullptr;
    }
  }

 private:
  void CommitHandleOnly() {
    TciDXFConverter* conv = R().Converter();
    if (handle > conv->HandleSeed()) conv->SetHandleSeed(handle);
  }
};

class TdxfLayer : public TdxfPenTableItem {
 public:
  TdxfLayer() { lineWeight = fLineWeightDefault; }
  void Commit() override {
    TdxfPenTableItem::Commit();
    if (auto* l = dynamic_cast<TciDXFLayer*>(entity); l && !existing) {
      l->SetVisible(Int(62) >= 0);
      l->SetIsPlotting(plotting);
    }
  }
  void ReadProperty() override {
    TdxfPenTableItem::ReadProperty();
    if (R().Code() == 290) plotting = R().GetInt() != 0;
  }
  bool plotting = true;
};

class TdxfLType : public TdxfPenTableItem {
 public:
  void ReadProperty() override {
    TdxfPenTableItem::ReadProperty();
    auto* lt = dynamic_cast<TciDXFLineType*>(entity);
    if (!lt) return;
    TciLines& lines = lt->Lines();
    const int c = R().Code();
    if (c == 49) {
      lines.Elements.push_back(R().GetFloat());
      return;
    }
    // The text or shape of the last dash element (a complex line type).
    if (lines.Elements.empty() || (c != 74 && lines.Marks.empty())) return;
    switch (c) {
      case 74: {
        const int flags = R().GetInt() & 7;
        if (flags & 6) lines.LastMark().Flags = uint8_t(flags);
        break;
      }
      case 75:
        if (Mark(lines)) Mark(lines)->ShapeNumber = uint16_t(R().GetInt());
        break;
      case 340:
        if (Mark(lines)) Mark(lines)->StyleHandle = uint64_t(R().GetHandle());
        break;
      case 46:
        if (Mark(lines)) Mark(lines)->Scale = R().GetFloat();
        break;
      case 50:
        if (Mark(lines)) Mark(lines)->Rotation = R().GetFloat();
        break;
      case 44:
        if (Mark(lines)) Mark(lines)->XOffset = R().GetFloat();
        break;
      case 45:
        if (Mark(lines)) Mark(lines)->YOffset = R().GetFloat();
        break;
      case 9:
        if (Mark(lines)) Mark(lines)->Text = R().GetString();
        break;
      default: break;
    }
  }

 private:
  // The mark of the last dash element when its flags made one.
  static TciLines::TMark* Mark(TciLines& lines) {
    if (lines.Marks.empty() || lines.Marks.back().Index + 1 != lines.Elements.size()) return nullptr;
    return &lines.Marks.back();
  }
};

// Entries of tables the model has no class for: kept with their name.
class TdxfStoredItem : public TdxfPenTableItem {};

class TdxfStyle : public TdxfPenTableItem {
 public:
  TdxfStyle() {
    strings[2] = "STANDARD";
    strings[3] = "txt";
    reals[1] = 1;
    reals[2] = 2.5;
  }
  std::string face;
  int fontStyle = -1;
  bool acad = false;  // inside the "ACAD" application's extended data
  void ReadProperty() override {
    TdxfPenTableItem::ReadProperty();
    const int c = R().Code();
    // Only the "ACAD" data gives the face and its style; other
    // applications keep their own texts there.
    if (c == 1001) {
      acad = Upper(Trim(R().GetString())) == "ACAD";
    } else if (c == 1000 && acad) {
      face = Trim(R().GetString());
    } else if (c == 1071 && acad) {
      const uint32_t f = uint32_t(R().GetInt());
      int st = 0;
      if (f & 0x1000000) st = 2;
      if (f & 0x2000000) st |= 1;
      fontStyle = st;
    }
  }
  void Commit() override {
    TdxfPenTableItem::Commit();
    auto* st = dynamic_cast<TciDXFStyle*>(entity);
    if (!st || existing) return;
    st->FixedHeight = ConvertDoubleToSingle(Real(40));
    st->WidthFactor = ConvertDoubleToSingle(Real(41));
    st->LastHeightUsed = ConvertDoubleToSingle(Real(42));
    st->ObliqueAngle = ConvertDoubleToSingle(Real(50));
    st->TextGenFlags = uint8_t(Int(71));
    st->SetPrimaryFont(Trim(strings[3]));
    st->BigFont = Trim(strings[4]);
    if (st->GetPrimaryFont().empty()) st->SetPrimaryFont(sDefaultSHXFont);
    if (!face.empty()) st->FontName = face;
    if (fontStyle >= 0) st->FontStyle = TmvFontStyles(fontStyle);
  }
};

class TdxfDimStyle : public TdxfPenTableItem {
 public:
  ~TdxfDimStyle() override {
    // A dropped second entry leaves no arrow to link.
    if (!existing) return;
    auto& a = R().PendingArrows();
    a.erase(std::remove_if(a.begin(), a.end(), [&](const auto& p) { return p.Style == entity; }),
            a.end());
  }
  void ReadProperty() override {
    TdxfPenTableItem::ReadProperty();
    auto* d = dynamic_cast<TciDXFDimensionStyle*>(entity);
    if (!d || existing) return;
    const int c = R().Code();
    auto yes = [&] { return R().GetInt() == 1; };
    auto weight = [&] {
      const int v = R().GetInt();
      return v > 0 ? v / 100.0 : double(v);
    };
    switch (c) {
      case 2: {
        const TciHeadVarStruct& h = R().Converter()->HeadVars;
        // An entry leaves out the values equal to the format's defaults;
        // two of those differ from the model's own.
        d->Props.Gap = 0.09;
        d->Props.LwD = d->Props.LwE = -2;
        if (SameName(Trim(strings[2]), h.DimStyle)) {
          d->Props = h.DimProps;
          if (TciDXFTable* t = R().Converter()->Table("STYLE", false))
            d->SetTXSTY(dynamic_cast<TciDXFStyle*>(t->FindEntByName(h.DimTextStyle)));
        }
        break;
      }
      case 40: d->SetScale(R().GetFloat()); break;
      case 41: d->SetASZ(R().GetFloat()); break;
      case 42: d->SetEXO(R().GetFloat()); break;
      case 44: d->SetEXE(R().GetFloat()); break;
      case 73: d->SetDIMTIH(yes()); break;
      case 74: d->SetDIMTOH(yes()); break;
      case 75: d->SetDIMSE1(yes()); break;
      case 76: d->SetDIMSE2(yes()); break;
      case 77: d->SetTAD(uint8_t(R().GetInt())); break;
      case 140: d->SetTXT(R().GetFloat()); break;
      case 141: d->SetCEN(R().GetFloat()); break;
      case 144: d->SetLFAC(R().GetFloat()); break;
      case 147: d->SetGAP(R().GetFloat()); break;
      case 170: d->Props.Alt = R().GetInt() != 0; break;
      case 173: d->SetDIMSAH(yes()); break;
      case 174: d->SetTIX(R().GetInt()); break;
      case 176: d->SetCLRD(MakeColorCAD(acIndexColor, uint32_t(R().GetInt()))); break;
      case 177: d->SetCLRE(MakeColorCAD(acIndexColor, uint32_t(R().GetInt()))); break;
      case 178: d->SetCLRT(MakeColorCAD(acIndexColor, uint32_t(R().GetInt()))); break;
      case 271: d->SetDEC(R().GetInt()); break;
      case 281: d->SetDIMSD1(yes()); break;
      case 282: d->SetDIMSD2(yes()); break;
      case 340:
        if (TciDXFTable* t = R().Converter()->Table("STYLE", false))
          d->SetTXSTY(dynamic_cast<TciDXFStyle*>(
              t->FindEntByHandle(uint64_t(R().GetHandle()), false)));
        break;
      case 341:
      case 342:
      case 343:
      case 344:
        // The block records come after the dimension styles: the arrows
        // are linked once the file is read.
        R().PendingArrows().push_back({d, c, uint64_t(R().GetHandle())});
        arrowBlocks |= 1u << (c - 341);
        break;
      case 371: d->SetLWD(weight()); break;
      case 372: d->SetLWE(weight()); break;
      default: break;
    }
  }
  void Commit() override {
    // An arrow slot the entry gives no block is the closed filled arrow
    // (kind 0), also where the values started as the header's.
    if (auto* d = dynamic_cast<TciDXFDimensionStyle*>(entity); d && !existing) {
      if (!(arrowBlocks & 1u)) d->Props.LrBlk = 0;
      if (!(arrowBlocks & 2u)) d->Props.Blk = 0;
      if (!(arrowBlocks & 4u)) d->Props.Blk1 = 0;
      if (!(arrowBlocks & 8u)) d->Props.Blk2 = 0;
    }
    TdxfPenTableItem::Commit();
  }

 private:
  unsigned arrowBlocks = 0;  // bit k: group 341 + k was given
};

class TdxfBlockRecord : public TdxfObject {
 public:
  void ReadProperty() override {
    TdxfObject::ReadProperty();
    if (R().Code() == 70) flags = R().GetInt();
  }
  int flags = 0;
  void Commit() override {
    CommitHandle();
    std::string name = Trim(strings[2]);
    TciDXFConverter* conv = R().Converter();
    if (name.empty()) {
      char buf[24];
      std::snprintf(buf, sizeof buf, "*U$%X", unsigned(handle & 0xFFFFFFFFu));
      name = buf;
    } else if (name.size() == 2 && name[0] == '*') {
      name += std::to_string(conv->Blocks()->GetCount());
    }
    if (entity) {
      entity->SetName(name);
      entity->SetFlags(flags);
    }
    // Every record brings its block.
    TciDXFBlock* b = conv->BlockByName(name);
    if (!b) {
      b = new TciDXFBlock;
      b->SetName(name);
      b->SetConverter(conv);
      conv->Blocks()->AddEntity(b);
    }
    // The block's record is the file's record: it takes its handle (the
    // space blocks' too, made before the reading).
    if (handle) b->GetBlockRecord()->SetHandle(handle);
    R().AddBlockRecord(handle, b);
    R().RegisterSpaceBlock(b);
  }
};

// R12 files name the space blocks "$MODEL_SPACE" and "$PAPER_SPACE": they
// are the drawing's spaces, "*MODEL_SPACE" and "*PAPER_SPACE".
std::string SpaceName(std::string name) {
  if (name.size() > 1 && name[0] == '$' && GetPaperIndex(name) >= 0) name[0] = '*';
  return name;
}

class TdxfBlock : public TdxfEntity {
 public:
  TdxfBlock() { hasChildren = true; }
  bool IsTerminator(const TdxfObject& child) const override {
    return child.terminator == tmEndBlk;
  }
  void LeftOut(const TdxfObject& /*child*/, const std::string& name) override {
    const std::string kind = Upper(Trim(name));
    auto* b = dynamic_cast<TciDXFBlock*>(entity);
    if (!b || kind.empty() || kind == "ENDREP") return;
    // The model's own block holds the drawing's entities; a paper space's
    // are not drawn by the imports.
    const std::string space = Upper(b->GetName().empty() ? Trim(strings[2]) : b->GetName());
    if (space.rfind("*MODEL_SPACE", 0) == 0) R().Converter()->NoteLeftOut(kind);
    else if (space.rfind("*PAPER_SPACE", 0) != 0) R().Converter()->NoteLeftOutInBlock(b, kind);
  }
  void Attach(TciDXFBlock* b) {
    delete entity;
    entity = b;
    attached = true;
  }
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    if (attached) return;
    if (R().Code() == 2) {
      strings[2] = SpaceName(Trim(strings[2]));
      if (TciDXFBlock* b = R().BlockRecordByName(strings[2])) Attach(b);
    } else if (R().Code() == 330 && !inBraces && !ownerHandles.empty() && ownerHandles.back()) {
      if (TciDXFBlock* b = R().BlockRecordByHandle(ownerHandles.back())) {
        strings[2] = b->GetName();
        Attach(b);
      }
    }
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* b = dynamic_cast<TciDXFBlock*>(entity);
    if (!b) return;
    std::string name = SpaceName(Trim(strings[2]));
    if (!attached || b->GetName().empty()) b->SetName(name);
    b->BasePoint = points[0];
    b->SetFlags(Int(70));
    if (b->IsBlockByXRef()) b->XrefPath = Trim(strings[1]);
    hasChildren = true;
    // A block of the model takes its place among the space blocks; one of
    // the BLOCKS section is filed there once the section holds it.
    if (attached) R().RegisterSpaceBlock(b);
  }
};

// ---- geometric entities

// VPORT table entries: saved views with their UCS. The tiles of the
// model's view all bear the name "*ACTIVE": each is kept (the model
// layout names the one shown, 331).
class TdxfVport : public TdxfPenTableItem {
 public:
  TdxfVport() { points[6].Z = 1; }
  bool KeepsEveryEntryOf(const std::string& name) const override { return Upper(name) == "*ACTIVE"; }
  void ReadProperty() override {
    TdxfPenTableItem::ReadProperty();
    const int c = R().Code();
    if (c >= 110 && c <= 132 && c % 10 <= 2) {
      TFPoint& p = ucs_[std::size_t(c % 10)];
      (c < 120 ? p.X : c < 130 ? p.Y : p.Z) = R().GetFloat();
    } else if (c == 65) {
      ucsvp_ = R().GetInt();
    }
  }
  void Commit() override {
    TdxfPenTableItem::Commit();
    auto* v = dynamic_cast<TciDXFVport*>(entity);
    if (!v || existing) return;
    v->CircleZoomPercent = Int(72);
    v->UCSOrigin = ucs_[0];
    v->UCSXDir = ucs_[1];
    v->UCSYDir = ucs_[2];
    v->UCSVP = ucsvp_ == 1;
    v->ViewAspectRatio = Real(41);
    v->ViewCenterPoint = points[2];
    v->SetViewDirection(points[6]);
    v->ViewTarget = points[7];
    v->ViewHeight = Real(40);
    v->ViewTwistAngle = Real(51);
  }

 private:
  std::array<TFPoint, 3> ucs_{};
  int32_t ucsvp_ = 0;
};

// The makers the table of object names takes.
template std::unique_ptr<TdxfObject> Make<TdxfTable>();
template std::unique_ptr<TdxfObject> Make<TdxfPenTableItem>();
template std::unique_ptr<TdxfObject> Make<TdxfLayer>();
template std::unique_ptr<TdxfObject> Make<TdxfLType>();
template std::unique_ptr<TdxfObject> Make<TdxfStyle>();
template std::unique_ptr<TdxfObject> Make<TdxfDimStyle>();
template std::unique_ptr<TdxfObject> Make<TdxfBlockRecord>();
template std::unique_ptr<TdxfObject> Make<TdxfBlock>();
template std::unique_ptr<TdxfObject> Make<TdxfVport>();

}  // namespace dxf
}  // namespace cadlib
