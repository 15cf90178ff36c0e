// The DXF reader's OBJECTS section: multiline styles, layouts, image and
// wipeout variables, colour-book colours, page set-ups, dictionaries,
// spatial filters, draw-order tables, associations, fields and table
// styles.
#include "cadlib/dxf/ci_dxf_reader_internal.h"

namespace cadlib {
namespace dxf {

// MLINESTYLE objects: the fill and the elements (offset, colour, line
// type), filed in the drawing's multiline styles.
class TdxfMLineStyle : public TdxfEntity {
 public:
  struct TElement {
    double Offset = 0;
    int Color = 256;
    uint32_t TrueColor = 0x1FFFFFFF;  // none
    std::string LineType;
    TciColorCAD ColorCAD() const {
      return TrueColor != 0x1FFFFFFF ? MakeColorCAD(acRGBColor, TrueColor)
                                     : MakeColorCAD(acIndexColor, uint32_t(Color));
    }
  };
  std::vector<TElement> elements;
  TElement fill;  // the fill's colour (62 and 420 before the 71)
  bool inElements = false;
  void ReadProperty() override {
    const int c = R().Code();
    if (c == 71) inElements = true;
    if (c == 49) {
      elements.emplace_back();
      elements.back().Offset = R().GetFloat();
    } else if (c == 62 || c == 420) {
      // An index colour (62), a true colour (420) over it.
      TElement* e = !inElements ? &fill : elements.empty() ? nullptr : &elements.back();
      if (e && c == 62) e->Color = R().GetInt();
      else if (e) e->TrueColor = BGRToRGB(uint32_t(R().GetInt()));
      if (c == 420) return;
    } else if (c == 6 && inElements) {
      if (!elements.empty()) elements.back().LineType = Trim(R().GetString());
      return;
    }
    TdxfEntity::ReadProperty();
  }
  void SetLayerByName(const std::string&) override {}
  void Commit() override {
    CommitHandle();
    TciDXFConverter* conv = R().Converter();
    TciDXFEntity* section = conv->Objects()->FindEntByName("MLINESTYLES");
    const std::string name = Trim(strings[2]);
    if (!section || name.empty() || section->FindEntByName(name)) return;
    auto* st = new TciMLineStyle;
    st->SetName(name);
    st->SetHandle(handle);
    st->SetConverter(conv);
    st->SetFill(Int(70) & 1);
    st->FillColor = fill.ColorCAD();
    for (const TElement& e : elements)
      st->NewEntry(e.Offset, e.ColorCAD(),
                   conv->LTypeByName(e.LineType.empty() ? "BYLAYER" : CheckStandartNames(e.LineType)));
    if (section->AddEntity(st) < 0) delete st;
  }
};

// One group of a page set-up into the record.
void ReadPlotGroup(TdxfReader& r, TciPlotSettingsData& d) {
  const int c = r.Code();
  switch (PlotSettingsGroupKind(c)) {
    case 1: SetPlotSettingsGroup(d, c, r.GetString(), 0, 0); break;
    case 2: SetPlotSettingsGroup(d, c, std::string(), r.GetFloat(), 0); break;
    case 3: SetPlotSettingsGroup(d, c, std::string(), 0, r.GetInt()); break;
    default: break;
  }
}

// LAYOUT: the name, tab order and block record; the groups of its
// "AcDbPlotSettings" part are its page set-up.
class TdxfLayoutObj : public TdxfEntity {
 public:
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    const int c = R().Code();
    if (c == 100) {
      inPlot = R().GetString() == "AcDbPlotSettings";
      if (inPlot && !plot) plot = std::make_shared<TciPlotSettingsData>(cnstDefaultPlotSettingsData());
    } else if (inPlot && plot) {
      ReadPlotGroup(R(), *plot);
    } else if (c == 1) {
      name = R().GetString();
    } else if (c == 71) {
      tab = R().GetInt();
    } else if (c == 331 && !inBraces) {
      active = uint64_t(R().GetHandle());
    } else if (c == 332 && !inBraces && R().DwgSource) {
      // The DWG reader hands on the layout's list of its viewports.
      viewports.push_back(uint64_t(R().GetHandle()));
    }
  }
  std::string name;
  int tab = 0;
  uint64_t active = 0;
  std::vector<uint64_t> viewports;
  bool inPlot = false;
  std::shared_ptr<TciPlotSettingsData> plot;
  void Commit() override {
    CommitHandle();
    TdxfReader::TLayoutInfo info;
    info.Name = name;
    info.TabOrder = tab;
    info.RecordHandle = ownerHandles.empty() ? 0 : ownerHandles.back();
    info.Handle = handle;
    info.Plot = plot;
    // The UCS: origin (13), X direction (16), Y direction (17).
    info.UCS = {points[3], points[6], points[7]};
    info.ActiveViewport = active;
    info.Viewports = std::move(viewports);
    R().LayoutInfos().push_back(info);
  }
};

// WIPEOUTVARIABLES and RASTERVARIABLES: frames shown (70 = 1), high
// quality (71 = 1) and units (72) of images.
class TdxfImageVariables : public TdxfEntity {
 public:
  void SetLayerByName(const std::string&) override {}
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    const int c = R().Code();
    auto* raster = dynamic_cast<TciCADRasterVariables*>(entity);
    if (c == 70) {
      if (auto* v = dynamic_cast<TciCADWipeoutVariables*>(entity)) v->DisplayFrame = Int(70) == 1 ? 1 : 0;
    } else if (c == 71 && raster) {
      raster->HighQuality = Int(71) == 1 ? 1 : 0;
    } else if (c == 72 && raster) {
      raster->Units = Int(72);
    }
  }
  void Commit() override {
    TdxfEntity::Commit();
    hasChildren = false;
  }
};

// DBCOLOR: a colour-book colour, named by its 430 group ("BOOK$COLOUR")
// as the entities that take it name it.
class TdxfDbColor : public TdxfEntity {
 public:
  void SetLayerByName(const std::string&) override {}
  void Commit() override {
    TdxfEntity::Commit();
    hasChildren = false;
    if (entity) entity->SetName(colorName);
  }
};

// PLOTSETTINGS: a page set-up of its own.
class TdxfPlotSettings : public TdxfObject {
 public:
  void ReadProperty() override {
    TdxfObject::ReadProperty();
    if (auto* p = dynamic_cast<TciDXFPlotSettings*>(entity)) ReadPlotGroup(R(), p->GetPlotData());
  }
  void Commit() override {
    CommitHandle();
    if (auto* p = dynamic_cast<TciDXFPlotSettings*>(entity)) p->SetName(p->GetPlotData().PageSetupName);
  }
};

// DICTIONARY: entries of a name (group 3) and a handle, soft-owned (350)
// before hard-owned (360); a 360 in braces is the dictionary's own
// extension dictionary.
class TdxfDictionary : public TdxfObject {
 public:
  std::vector<std::pair<std::string, uint64_t>> soft, hard;
  void ReadProperty() override {
    TdxfObject::ReadProperty();
    const int c = R().Code();
    if (c == 350) soft.emplace_back(strings[3], uint64_t(R().GetHandle()));
    else if (c == 360 && !inBraces) hard.emplace_back(strings[3], uint64_t(R().GetHandle()));
  }
  void Commit() override {
    CommitHandle();
    for (const auto* list : {&soft, &hard})
      for (const auto& [entry, h] : *list)
        if (const std::string name = Upper(Trim(entry)); handle && (name == "ACAD_FILTER" || name == "SPATIAL"))
          R().NoteFilterEntry(handle, name, h);
    auto* d = dynamic_cast<TciDXFDictionary*>(entity);
    if (!d) return;
    for (const auto* list : {&soft, &hard})
      for (const auto& [entry, h] : *list) {
        auto* item = new TciDXFDictionaryItem;
        item->SetName(entry);
        item->SetHandle(h);
        item->SetConverter(R().Converter());
        // A dictionary keeps one entry of a name: a second is dropped.
        if ((!entry.empty() && d->FindEntByName(entry)) || d->AddEntity(item) < 0) delete item;
      }
  }
};

// SPATIAL_FILTER: the clip of a block reference (its insert's extension
// dictionary names it under "ACAD_FILTER", "SPATIAL"): the boundary's
// points (70 of them, 10/20), then among the reals (40) a front clip
// distance when 72 is set, and the two matrices of twelve reals each.
// It makes no entity: the reader keeps it for its insert.
class TdxfSpatialFilter : public TdxfObject {
 public:
  void ReadProperty() override {
    const int c = R().Code();
    if (inBraces || c == 5 || c == 102 || c == 330) {
      TdxfObject::ReadProperty();
      return;
    }
    if (c == 10) {
      if (filter_.Points.size() < kMaxPoints) filter_.Points.push_back({R().GetFloat(), 0, 0});
    } else if (c == 20) {
      if (!filter_.Points.empty()) filter_.Points.back().Y = R().GetFloat();
    } else if (c == 40) {
      if (reals_.size() < 64) reals_.push_back(R().GetFloat());
    }
  }
  void Commit() override {
    CommitHandle();
    // The matrices are the last 24 reals (a front clip distance may come
    // before them); without them both are the identity.
    if (reals_.size() >= 24) {
      const std::size_t at = reals_.size() - 24;
      std::copy(reals_.begin() + std::ptrdiff_t(at), reals_.begin() + std::ptrdiff_t(at + 12),
                filter_.InverseBlock.begin());
      std::copy(reals_.begin() + std::ptrdiff_t(at + 12), reals_.end(), filter_.Boundary.begin());
    }
    if (handle && filter_.Points.size() >= 2) R().NoteSpatialFilter(handle, std::move(filter_));
  }

 private:
  static constexpr std::size_t kMaxPoints = 100000;
  TdxfReader::TSpatialFilter filter_;
  std::vector<double> reals_;
};

// SORTENTSTABLE: in its own part, pairs of an entity handle (331) and a
// sort handle (5); the last owner handle names the block record.
class TdxfSortEntsTable : public TdxfObject {
 public:
  bool inTable = false;
  void ReadProperty() override {
    auto* t = dynamic_cast<TciDXFSortEntsTable*>(entity);
    const int c = R().Code();
    if (c == 100) {
      inTable = R().GetString() == "AcDbSortentsTable";
    } else if (c == 5 && inTable && t) {
      t->SortHandles.push_back(uint64_t(R().GetHandle()));
    } else if (c == 331 && !inBraces && t) {
      t->EntityHandles.push_back(uint64_t(R().GetHandle()));
    } else {
      TdxfObject::ReadProperty();
    }
  }
  void Commit() override {
    CommitHandle();
    auto* t = dynamic_cast<TciDXFSortEntsTable*>(entity);
    if (!t) return;
    t->Block = R().BlockRecordByHandle(ownerHandles.empty() ? 0 : ownerHandles.back());
    t->SetName("ACAD_SORTENTS");
  }
};

// DIMASSOC: links a dimension (its last owner handle; the first is its
// dictionary) to the entity it measures (the last 331 handle). It comes
// after the entities, so both are read; it makes no entity of its own.
class TdxfDimAssoc : public TdxfObject {
 public:
  std::vector<uint64_t> objectHandles;
  void ReadProperty() override {
    if (R().Code() == 331 && !inBraces) objectHandles.push_back(uint64_t(R().GetHandle()));
    else TdxfObject::ReadProperty();
  }
  void Commit() override {
    TdxfObject::Commit();
    if (ownerHandles.empty() || objectHandles.empty()) return;
    if (ownerHandles.back() == 0 || objectHandles.back() == 0) return;
    auto* d = dynamic_cast<TciDXFDimension*>(Find(ownerHandles.back()));
    if (d) d->SetAssociatedObject(Find(objectHandles.back()));
  }

 private:
  // In the blocks in their order, then among the objects.
  TciDXFEntity* Find(uint64_t h) const {
    if (TciDXFEntity* e = R().BlockEntityByHandle(h)) return e;
    TciDXFSection* objects = R().Converter()->Objects();
    return objects ? objects->FindEntByHandle(h, false) : nullptr;
  }
};

// FIELD: the groups go to the field's own reader; the object ids are the
// 331 handles.
class TdxfField : public TdxfObject {
 public:
  void ReadProperty() override {
    TdxfObject::ReadProperty();
    auto* f = dynamic_cast<TciDXFField*>(entity);
    if (!f) return;
    TciFieldGroup g;
    g.Code = R().Code();
    if (g.Code == 310) g.Bytes = HexToBinary(R().GetString());
    else if (g.Code >= 90 && g.Code <= 98) g.Int = R().GetInt();
    else if (g.Code == 140) g.Real = R().GetFloat();
    else if (g.Code == 330 || g.Code == 331 || g.Code == 360) g.Handle = uint64_t(R().GetHandle());
    else g.Text = R().GetString();
    groups.Read(*f, g, inBraces, ownerHandles);
  }
  void Commit() override {
    CommitHandle();
    auto* f = dynamic_cast<TciDXFField*>(entity);
    if (!f) return;
    f->SetName("FIELD");
    f->SetConverter(R().Converter());
    f->ObjectIds = groups.ObjectIds();
  }
  TciFieldGroupReader groups;
};

// FIELDLIST: the handles of the fields follow "AcDbIdSet" (the owner
// handles before it are dropped); each becomes an entry named "FIELD".
class TdxfFieldList : public TdxfObject {
 public:
  void ReadProperty() override {
    TdxfObject::ReadProperty();
    if (R().Code() == 100 && R().GetString() == "AcDbIdSet") ownerHandles.clear();
  }
  void Commit() override {
    CommitHandle();
    auto* l = dynamic_cast<TciDXFFieldList*>(entity);
    if (!l) return;
    l->SetName("FIELDLIST");
    for (uint64_t h : ownerHandles) {
      auto* item = new TciDXFDictionaryItem;
      item->SetName("FIELD");
      item->SetHandle(h);
      item->SetConverter(R().Converter());
      if (l->AddEntity(item) < 0) delete item;
      else item->SetOwner(l);
    }
  }
};

// TABLESTYLE: margins, flow and the three cell styles.
class TdxfAcadTableStyle : public TdxfEntity {
 public:
  void SetLayerByName(const std::string&) override {}
  // Groups 66 and 67 are border colours here, not the children flag and
  // the paper-space flag.
  void ReadProperties() override {
    do {
      R().ReadGroup();
      ReadProperty();
    } while (R().Code() != 0);
  }
  void ReadProperty() override {
    const int c = R().Code();
    auto* s = dynamic_cast<TciDXFAcadTableStyle*>(entity);
    if (c == 7) TdxfObject::ReadProperty();
    const bool number = c != 7 && c != 3 && c != 2;
    if (s && groups.Read(*s, R().Converter(), c, c == 7 ? strings[7] : std::string(), number && c != 40 && c != 41 && c != 140 ? R().GetInt() : 0,
                         c == 40 || c == 41 || c == 140 ? R().GetFloat() : 0))
      return;
    if (c != 7) TdxfEntity::ReadProperty();
  }
  void Commit() override {
    CommitHandle();
    auto* s = dynamic_cast<TciDXFAcadTableStyle*>(entity);
    if (!s) return;
    s->SetName(Trim(strings[2]));
    s->Description = strings[3];
  }
  TciTableStyleGroupReader groups;
};

// DICTIONARYVAR: the value (group 1).
class TdxfDictionaryVar : public TdxfObject {
 public:
  void Commit() override {
    CommitHandle();
    if (auto* v = dynamic_cast<TciDXFDictionaryVar*>(entity)) v->SetValue(strings[1]);
  }
};

// ---- sections

// The makers the table of object names takes.
template std::unique_ptr<TdxfObject> Make<TdxfMLineStyle>();
template std::unique_ptr<TdxfObject> Make<TdxfLayoutObj>();
template std::unique_ptr<TdxfObject> Make<TdxfImageVariables>();
template std::unique_ptr<TdxfObject> Make<TdxfDbColor>();
template std::unique_ptr<TdxfObject> Make<TdxfPlotSettings>();
template std::unique_ptr<TdxfObject> Make<TdxfDictionary>();
template std::unique_ptr<TdxfObject> Make<TdxfSpatialFilter>();
template std::unique_ptr<TdxfObject> Make<TdxfSortEntsTable>();
template std::unique_ptr<TdxfObject> Make<TdxfDimAssoc>();
template std::unique_ptr<TdxfObject> Make<TdxfField>();
template std::unique_ptr<TdxfObject> Make<TdxfFieldList>();
template std::unique_ptr<TdxfObject> Make<TdxfAcadTableStyle>();
template std::unique_ptr<TdxfObject> Make<TdxfDictionaryVar>();

}  // namespace dxf
}  // namespace cadlib
