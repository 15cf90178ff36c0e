#include "cadlib/dxf/ci_dxf_reader_internal.h"

namespace cadlib {

namespace {

const TClassInfo kStoredEntity{"TciDXFStoredEntity", TciDXFGroup::StaticClass()};

TFRect PointRect(const TFPoint& p) { return {p.X, p.Y, p.Z, p.X, p.Y, p.Z}; }

const std::string kLayerZero = "0";

}  // namespace

TClass TciDXFStoredEntity::StaticClass() { return &kStoredEntity; }

TFRect TciDXFStoredEntity::GetBox() const {
  TFRect box = TciDXFGroup::GetBox();
  if (IsBadRect(box) && HasPoint) box = PointRect(Point);
  return box;
}

bool IsBinaryDXF(const std::string& data, std::size_t& pos, int& codeWidth) {
  static const char kSentinel[22] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ', 'B', 'i', 'n',
                                     'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r', '\n', 0x1A, 0};
  if (pos > data.size() || data.size() - pos < 22 ||
      std::memcmp(data.data() + pos, kSentinel, 22) != 0)
    return false;
  uint32_t next = 0;
  std::size_t n = std::min<std::size_t>(2, data.size() - pos - 22);
  for (std::size_t i = 0; i < n; ++i)
    next |= uint32_t(static_cast<unsigned char>(data[pos + 22 + i])) << (8 * i);
  codeWidth = next == 0 ? 2 : 1;
  pos += 22;
  return true;
}

namespace dxf {

class TdxfHeader : public TdxfEntity {
 public:
  TdxfHeader() { hasChildren = true; }
  int index = -1;
  TciHeadVarStruct vars;
  uint64_t seed = 0;
  bool hasSeed = false;

  bool IsTerminator(const TdxfObject& child) const override {
    return child.terminator == tmEndSec;
  }
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    if (R().Code() == 9) {
      index = VariableIndex(strings[9]);
      return;
    }
    Apply();
  }
  static int VariableIndex(const std::string& name) {
    static const char* const kNames[] = {
        "$HANDSEED", "$DIMALT", "$DIMALTF", "$DIMAPOST", "$DIMCLRD", "$DIMCLRE", "$DIMCLRT",
        "$DIMEXE", "$DIMEXO", "$DIMGAP", "$DIMLFAC", "$DIMPOST", "$MEASUREMENT", "$UCSORG",
        "$UCSXDIR", "$UCSYDIR", "$DWGCODEPAGE", "$PDMODE", "$TILEMODE", "$LTSCALE", "$DIMASZ",
        "$DIMSCALE", "$DIMSTYLE", "$PDSIZE", "$ACADVER", "$CECOLOR", "$CLAYER", "$CELTYPE",
        "$CELTSCALE", "$CELWEIGHT", "$DIMDEC", "$DIMTAD", "$DIMTIH", "$DIMTIX", "$DIMTOH",
        "$DIMBLK", "$DIMBLK1", "$DIMBLK2", "$DIMLDRBLK", "$DIMTXT", "$TEXTSIZE", "$FILLETRAD",
        "$INSUNITS", "$DIMTXSTY", "$TEXTSTYLE", "$EXTMIN", "$EXTMAX", "$INSBASE", "$ATTMODE",
        "$DIMSE1", "$DIMSE2", "$DIMSD1", "$DIMSD2", "$DIMLWD", "$DIMLWE", "$DIMSAH", "$DIMCEN"};
    static const std::unordered_map<std::string, int> kIndex = [] {
      std::unordered_map<std::string, int> m;
      for (int i = 0; i < int(std::size(kNames)); ++i) m.emplace(kNames[i], i);
      return m;
    }();
    auto it = kIndex.find(Upper(name));
    return it == kIndex.end() ? -1 : it->second;
  }
  void Apply() {
    TciDimStyle& d = vars.DimProps;
    const int i70 = Int(70);
    auto arrow = [&](int8_t& slot) {
      slot = int8_t(GetArrowTypeByName(strings[1], TciDimArrowType(0)));
    };
    auto hundredths = [](double v) { return v > 0 ? v / 100 : v; };
    switch (index) {
      case 0: seed = handle; hasSeed = true; break;
      case 1: d.Alt = i70 != 0; break;
      case 2: d.AltF = Real(40); break;
      case 3: d.APost = strings[1]; break;
      case 4: d.ClrD = MakeColorCAD(acIndexColor, uint32_t(i70)); break;
      case 5: d.ClrE = MakeColorCAD(acIndexColor, uint32_t(i70)); break;
      case 6: d.ClrT = MakeColorCAD(acIndexColor, uint32_t(i70)); break;
      case 7: d.Exe = Real(40); break;
      case 8: d.Exo = Real(40); break;
      case 9: d.Gap = Real(40); break;
      case 10: d.LFac = Real(40); break;
      case 11: d.Post = strings[1]; break;
      case 12: vars.Measurement = i70 != 0; break;
      case 13: vars.UCSOrigin = points[0]; break;
      case 14: vars.UCSXDir = points[0]; break;
      case 15: vars.UCSYDir = points[0]; break;
      case 16:
        if (!strings[3].empty()) vars.CodePage = GetDWGCodePageByName(strings[3]);
        break;
      case 17: vars.PointDisplayMode = i70; break;
      case 18: vars.TileMode = i70; break;
      case 19: vars.LTScale = Real(40) == 0 ? 1 : Real(40); break;
      case 20: d.Asz = Real(40); break;
      case 21: d.Scale = Real(40); break;
      case 22: vars.DimStyle = Trim(strings[2]); break;
      case 23: vars.PointDisplaySize = Real(40); break;
      case 24:
        // A release newer than the model knows (2018: AC1032) writes as the
        // newest it knows does: texts in UTF-8.
        if (GetDWGVersion(strings[1], vars.Version) == 3 && strings[1].size() == 6 &&
            strings[1].compare(0, 4, "AC10") == 0 && strings[1] > "AC1027")
          vars.Version = acR2013;
        break;
      case 25: vars.CEColor = MakeColorCAD(acIndexColor, uint32_t(Int(62))); break;
      case 26: vars.CLayer = strings[8]; break;
      case 27: vars.CELType = strings[6]; break;
      case 28: vars.CELTScale = Real(40); break;
      case 29: vars.CELWeight = hundredths(lineWeight); break;
      case 30: d.Dec = i70; break;
      case 31: d.Tad = i70; break;
      case 32: d.Tih = i70 == 1; break;
      case 33: d.Tix = i70; break;
      case 34: d.Toh = i70 == 1; break;
      case 35: arrow(d.Blk); break;
      case 36: arrow(d.Blk1); break;
      case 37: arrow(d.Blk2); break;
      case 38: arrow(d.LrBlk); break;
      case 39: d.Txt = Real(40); break;
      case 40: vars.TextSize = Real(40); break;
      case 41: vars.FilletRadius = Real(40); break;
      case 42: vars.InsUnits = i70; break;
      case 43: vars.DimTextStyle = strings[7]; break;
      case 44: vars.TextStyle = strings[7]; break;
      case 45: vars.ExtMin = points[0]; break;
      case 46: vars.ExtMax = points[0]; break;
      case 47: vars.InsBase = points[0]; break;
      case 48: vars.AttMode = GetAttributeMode(i70); break;
      case 49: d.SE1 = i70 == 1; break;
      case 50: d.SE2 = i70 == 1; break;
      case 51: d.SD1 = i70 == 1; break;
      case 52: d.SD2 = i70 == 1; break;
      case 53: d.LwD = hundredths(i70); break;
      case 54: d.LwE = hundredths(i70); break;
      case 55: d.Sah = i70 == 1; break;
      case 56: d.Cen = Real(40); break;
      default: break;
    }
  }
  void Commit() override {
    CommitHandle();
    hasChildren = true;
    TciDXFConverter* conv = R().Converter();
    conv->HeadVars = vars;
    if (hasSeed) conv->SetHandleSeed(seed);
  }
};

// ---- tables

class TdxfCustomSection : public TdxfEntity {
 public:
  TdxfCustomSection() { hasChildren = true; }
  bool IsTerminator(const TdxfObject& child) const override {
    return child.terminator == tmEndSec;
  }
  void Commit() override {
    CommitHandle();
    hasChildren = true;
  }
};

class TdxfTables : public TdxfCustomSection {
 public:
  void ReadChildren() override {
    bool done = false;
    while (!done && !R().AtEnd()) {
      std::string v = Trim(R().GetString());
      if (v == "TABLE") {
        R().ReadGroup();
        if (R().Code() == 2 && !R().AtEnd()) done = ReadChild("TABLE");
      } else if (v == "ENDSEC") {
        done = ReadChild("ENDSEC");
      } else {
        TdxfObject::ReadChildren();
        break;
      }
    }
  }
  std::unique_ptr<TdxfObject> CreateChild(const std::string& name) override {
    std::unique_ptr<TdxfObject> child = TdxfObject::CreateChild(name);
    child->strings[2] = R().GetString();
    return child;
  }
  bool AddChild(TdxfObject& child) override { return child.attached; }
};

class TdxfBlocks : public TdxfCustomSection {
 public:
  bool AddChild(TdxfObject& child) override {
    if (child.attached) return true;
    if (!child.entity || R().Converter()->Blocks()->AddEntity(child.entity) < 0) return false;
    if (auto* b = dynamic_cast<TciDXFBlock*>(child.entity)) R().RegisterSpaceBlock(b);
    return true;
  }
};

// ACDSDATA (2013 and later): the binary ACIS data of solids, regions and
// surfaces kept apart from their entities. A record names its entity by
// handle (320 behind "AcDbDs::ID") and holds the data in groups 310
// behind "ASM_Data"; an ACIS entity without data of its own takes it.
class TdxfAcDsRecord : public TdxfObject {
 public:
  uint64_t target = 0;
  std::string data;
  void ReadProperty() override {
    const int c = R().Code();
    if (c == 2) field_ = Trim(R().GetString());
    else if (c == 320 && field_ == "AcDbDs::ID") target = uint64_t(R().GetHandle());
    else if (c == 310 && field_ == "ASM_Data") data += HexToBinary(R().GetString());
  }
  void Commit() override {
    if (!target || !IsSatBinaryFile(data)) return;
    auto* acis = dynamic_cast<TciDXFACISEntity*>(R().Converter()->FindObjByHandle(target));
    if (acis && acis->ProprietaryData.empty()) acis->LoadFromStream(data, false);
  }

 private:
  std::string field_;
};

class TdxfEntities : public TdxfCustomSection {
 public:
  void LeftOut(const TdxfObject& child, const std::string& name) override {
    // ENDREP closes a REPEAT, which is told.
    const std::string kind = Upper(Trim(name));
    if (!child.paperSpace && !kind.empty() && kind != "ENDREP") R().Converter()->NoteLeftOut(kind);
  }
  bool AddChild(TdxfObject& child) override {
    if (child.attached) return true;
    auto& blocks = R().SpaceBlocks();
    std::size_t i = child.paperSpace ? 1 : 0;
    if (i >= blocks.size() || !child.entity) return false;
    return blocks[i]->AddEntity(child.entity) >= 0;
  }
};

// Objects that no container claimed while reading (dictionaries, page
// set-ups) stay in OBJECTS in file order until `ArrangeObjects`.
class TdxfObjects : public TdxfCustomSection {
 public:
  bool AddChild(TdxfObject& child) override {
    if (child.attached || !child.entity) return child.attached;
    return R().Converter()->Objects()->AddEntity(child.entity) >= 0;
  }
};

class TdxfMain : public TdxfEntity {
 public:
  void ReadChildren() override {
    while (!R().AtEnd()) {
      std::string v = Trim(R().GetString());
      R().ForgetBlockEntities();  // only association objects ask, and within one section
      if (v == "SECTION") {
        R().ReadGroup();
        if (R().Code() == 2 && !R().AtEnd()) ReadChild(R().GetString());
      } else if (v == "TABLE") {
        std::unique_ptr<TdxfObject> t = CreateChild("TABLES");
        t->ReadChildren();
      } else {
        // Entities outside any section (files made only of entities) go
        // to the model space.
        std::unique_ptr<TdxfObject> e = CreateChild("ENTITIES");
        e->ReadChildren();
      }
    }
  }
  std::unique_ptr<TdxfObject> CreateChild(const std::string& name) override;
  bool AddChild(TdxfObject&) override { return false; }
};

// ---- the object-name table

using TMaker = std::unique_ptr<TdxfObject> (*)();
using TEntityMaker = TciDXFEntity* (*)();
struct TRow {
  TMaker Reader;
  TEntityMaker Entity;  // nullptr: builds nothing
};

template <class T>
TciDXFEntity* MakeEntity() {
  return new T;
}
// Surfaces are regions that keep the kind the file gave them.
TciDXFEntity* MakeSurface() {
  auto* r = new TciDXFRegion;
  r->DxfName = "SURFACE";
  return r;
}
TciDXFEntity* MakePlaneSurface() {
  auto* r = new TciDXFRegion;
  r->DxfName = "PLANESURFACE";
  return r;
}
template <TTerminator T>
std::unique_ptr<TdxfObject> MakeTerminator() {
  return std::make_unique<TdxfTerminator>(T);
}

const std::unordered_map<std::string, TRow>& NameTable() {
  static const std::unordered_map<std::string, TRow> table = {
      {"SEQEND", {&MakeTerminator<tmSeqend>, nullptr}},
      {"EOF", {&MakeTerminator<tmSeqend>, nullptr}},
      {"ENDSEC", {&MakeTerminator<tmEndSec>, nullptr}},
      {"ENDTAB", {&MakeTerminator<tmEndTab>, nullptr}},
      {"ENDBLK", {&MakeTerminator<tmEndBlk>, nullptr}},
      {"HEADER", {&Make<TdxfHeader>, nullptr}},
      {"CLASSES", {&Make<TdxfCustomSection>, nullptr}},
      {"TABLES", {&Make<TdxfTables>, nullptr}},
      {"BLOCKS", {&Make<TdxfBlocks>, nullptr}},
      {"ENTITIES", {&Make<TdxfEntities>, nullptr}},
      {"OBJECTS", {&Make<TdxfObjects>, nullptr}},
      {"THUMBNAILIMAGE", {&Make<TdxfCustomSection>, nullptr}},
      {"ACDSDATA", {&Make<TdxfCustomSection>, nullptr}},
      {"ACDSRECORD", {&Make<TdxfAcDsRecord>, nullptr}},
      {"TABLE", {&Make<TdxfTable>, nullptr}},
      {"LTYPE", {&Make<TdxfLType>, &MakeEntity<TciDXFLineType>}},
      {"LAYER", {&Make<TdxfLayer>, &MakeEntity<TciDXFLayer>}},
      {"STYLE", {&Make<TdxfStyle>, &MakeEntity<TciDXFStyle>}},
      {"DIMSTYLE", {&Make<TdxfDimStyle>, &MakeEntity<TciDXFDimensionStyle>}},
      {"VPORT", {&Make<TdxfVport>, &MakeEntity<TciDXFVport>}},
      {"BLOCK_RECORD", {&Make<TdxfBlockRecord>, &MakeEntity<TciDXFStoredEntity>}},
      // Registered application names: plain table records (name, flags,
      // handle).
      {"APPID", {&Make<TdxfPenTableItem>, &MakeEntity<TciDXFPenTableItem>}},
      {"BLOCK", {&Make<TdxfBlock>, &MakeEntity<TciDXFBlock>}},
      {"LINE", {&Make<TdxfLine>, &MakeEntity<TciDXFLine>}},
      {"3DLINE", {&Make<TdxfLine>, &MakeEntity<TciDXFLine>}},
      {"SOLID", {&Make<TdxfLine>, &MakeEntity<TciDXFSolid>}},
      {"TRACE", {&Make<TdxfLine>, &MakeEntity<TciDXFTrace>}},
      {"3DFACE", {&Make<TdxfLine>, &MakeEntity<TciDXF3dFace>}},
      {"POINT", {&Make<TdxfPoint>, &MakeEntity<TciDXFPoint>}},
      {"CIRCLE", {&Make<TdxfCircle>, &MakeEntity<TciDXFCircle>}},
      {"ARC", {&Make<TdxfCircle>, &MakeEntity<TciDXFArc>}},
      {"ELLIPSE", {&Make<TdxfEllipse>, &MakeEntity<TciDXFEllipse>}},
      {"POLYLINE", {&Make<TdxfPolyLine>, &MakeEntity<TciDXFPolyline>}},
      {"VERTEX", {&Make<TdxfVertex>, &MakeEntity<TciDXFVertex>}},
      {"LWPOLYLINE", {&Make<TdxfLWPline>, &MakeEntity<TciDXFLWPolyline>}},
      {"SPLINE", {&Make<TdxfSpline>, &MakeEntity<TciDXFSpline>}},
      {"HELIX", {&Make<TdxfHelix>, &MakeEntity<TciCADHelix>}},
      {"LEADER", {&Make<TdxfLeader>, &MakeEntity<TciDXFLeader>}},
      {"MLINE", {&Make<TdxfMLine>, &MakeEntity<TciCADMLine>}},
      {"HATCH", {&Make<TdxfHatch>, &MakeEntity<TciCADHatch>}},
      {"MPOLYGON", {&Make<TdxfHatch>, &MakeEntity<TciCADMPolygon>}},
      {"INSERT", {&Make<TdxfInsert>, &MakeEntity<TciDXFInsert>}},
      {"ATTDEF", {&Make<TdxfText>, &MakeEntity<TciDXFAttdef>}},
      {"ATTRIB", {&Make<TdxfText>, &MakeEntity<TciDXFAttrib>}},
      {"TEXT", {&Make<TdxfText>, &MakeEntity<TciDXFText>}},
      {"MTEXT", {&Make<TdxfMText>, &MakeEntity<TciDXFMText>}},
      {"SHAPE", {&Make<TdxfShape>, &MakeEntity<TciDXFShape>}},
      {"TOLERANCE", {&Make<TdxfTolerance>, &MakeEntity<TciDXFTolerance>}},
      {"DIMENSION", {&Make<TdxfDimension>, &MakeEntity<TciDXFDimension>}},
      {"ACAD_TABLE", {&Make<TdxfAcadTable>, &MakeEntity<TciDXFAcadTable>}},
      {"VIEWPORT", {&Make<TdxfViewport>, &MakeEntity<TciDXFViewport>}},
      {"IMAGE", {&Make<TdxfImageEnt>, &MakeEntity<TciDXFImageEnt>}},
      {"WIPEOUT", {&Make<TdxfWipeout>, &MakeEntity<TciCADWipeout>}},
      {"OLEFRAME", {&Make<TdxfOLE>, &MakeEntity<TciDXFOle2Frame>}},
      {"OLE2FRAME", {&Make<TdxfOLE>, &MakeEntity<TciDXFOle2Frame>}},
      {"REGION", {&Make<TdxfAcis>, &MakeEntity<TciDXFRegion>}},
      {"3DSOLID", {&Make<TdxfAcis>, &MakeEntity<TciDXF3dSolid>}},
      {"BODY", {&Make<TdxfAcis>, &MakeEntity<TciDXFBody>}},
      {"SURFACE", {&Make<TdxfAcis>, &MakeSurface}},
      {"PLANESURFACE", {&Make<TdxfAcis>, &MakePlaneSurface}},
      {"ACAD_PROXY_ENTITY", {&Make<TdxfProxy>, &MakeProxy}},
      {"MESH", {&Make<TdxfProxy>, &MakeMeshProxy}},
      {"LAYOUT", {&Make<TdxfLayoutObj>, nullptr}},
      {"MLINESTYLE", {&Make<TdxfMLineStyle>, nullptr}},
      {"IMAGEDEF", {&Make<TdxfImageDef>, &MakeEntity<TciDXFImageDef>}},
      {"DICTIONARY", {&Make<TdxfDictionary>, &MakeEntity<TciDXFDictionary>}},
      {"DICTIONARYVAR", {&Make<TdxfDictionaryVar>, &MakeEntity<TciDXFDictionaryVar>}},
      {"PLOTSETTINGS", {&Make<TdxfPlotSettings>, &MakeEntity<TciDXFPlotSettings>}},
      {"SORTENTSTABLE", {&Make<TdxfSortEntsTable>, &MakeEntity<TciDXFSortEntsTable>}},
      {"FIELD", {&Make<TdxfField>, &MakeEntity<TciDXFField>}},
      {"WIPEOUTVARIABLES", {&Make<TdxfImageVariables>, &MakeEntity<TciCADWipeoutVariables>}},
      {"RASTERVARIABLES", {&Make<TdxfImageVariables>, &MakeEntity<TciCADRasterVariables>}},
      {"FIELDLIST", {&Make<TdxfFieldList>, &MakeEntity<TciDXFFieldList>}},
      {"TABLESTYLE", {&Make<TdxfAcadTableStyle>, &MakeEntity<TciDXFAcadTableStyle>}},
      {"DBCOLOR", {&Make<TdxfDbColor>, &MakeEntity<TciDXFPenTableItem>}},
      {"DIMASSOC", {&Make<TdxfDimAssoc>, nullptr}},
      {"SPATIAL_FILTER", {&Make<TdxfSpatialFilter>, nullptr}},
  };
  return table;
}

std::unique_ptr<TdxfObject> TdxfObject::CreateChild(const std::string& name) {
  const auto& table = NameTable();
  auto it = table.find(Upper(Trim(name)));
  std::unique_ptr<TdxfObject> child;
  if (it == table.end()) {
    child = std::make_unique<TdxfEntity>();
  } else {
    child = it->second.Reader();
    if (it->second.Entity) {
      // Polylines of a DWG file are made as the DWG reader's own class.
      const bool dwgPolyline = reader_ && reader_->DwgSource && it->second.Entity == &MakeEntity<TciDXFPolyline>;
      child->entity = dwgPolyline ? new TciDWGPolyline : it->second.Entity();
      if (auto* s = FastCast<TciDXFStoredEntity>(child->entity)) s->DxfName = it->first;
    }
  }
  child->SetReader(reader_);
  child->owner = this;
  child->depth = depth + 1;
  return child;
}

bool TdxfObject::ReadChild(const std::string& name) {
  std::unique_ptr<TdxfObject> child = CreateChild(name);
  // The name may be the reader's own buffer, which reading the child reuses.
  const bool made = child->entity != nullptr;
  std::string kind = made ? std::string() : name;
  child->Read();
  bool result = IsTerminator(*child);
  if (!made && !child->entity && child->terminator == tmNone && !child->attached) LeftOut(*child, kind);
  if (child->entity && !child->attached && !AddChild(*child)) delete child->ExtractEntity();
  else if (child->entity && !child->attached) child->ExtractEntity();  // now owned by the model
  return result;
}

std::unique_ptr<TdxfObject> TdxfMain::CreateChild(const std::string& name) {
  std::unique_ptr<TdxfObject> child = TdxfObject::CreateChild(name);
  TciDXFConverter* conv = R().Converter();
  if (dynamic_cast<TdxfHeader*>(child.get())) {
    static_cast<TdxfHeader*>(child.get())->vars = conv->HeadVars;
  } else if (dynamic_cast<TdxfEntities*>(child.get())) {
    auto& blocks = R().SpaceBlocks();
    // The model space comes first even when the file's block records name
    // only a paper space.
    if (blocks.empty() || GetPaperIndex(blocks[0]->GetName()) != 0)
      R().RegisterSpaceBlock(conv->AddBlock("*MODEL_SPACE"));
    if (blocks.size() <= 1) R().RegisterSpaceBlock(conv->AddBlock("*PAPER_SPACE"));
  }
  return child;
}

// ---------------------------------------------------------------------------
// The group readers.

namespace {

// Stand-ins something still holds (an entity outside the tree) are freed by
// their last holder.
template <class T>
void ReleaseStandIns(std::unordered_map<std::string, std::unique_ptr<T>>& standIns) {
  for (auto& entry : standIns) ReleaseEntry(entry.second.release());
  standIns.clear();
}

// Every entity of the drawing that refers to a stand-in takes the entry of
// that name `find` gives (nil when there is none); then the stand-ins go.
template <class T>
void ReplaceStandIns(TciDXFConverter* conv, std::unordered_map<std::string, std::unique_ptr<T>>& standIns,
                     T* (TciDXFConverter::*find)(const std::string&), T* (TciDXFEntity::*get)() const,
                     void (TciDXFEntity::*set)(T*)) {
  std::unordered_map<const T*, T*> real;
  for (auto& [key, p] : standIns) real[p.get()] = (conv->*find)(p->GetName());
  std::vector<TciDXFEntity*> stack{conv};
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    auto it = real.find((e->*get)());
    if (it != real.end()) (e->*set)(it->second);
    for (int i = e->GetCount() - 1; i >= 0; --i)
      if (TciDXFEntity* k = e->GetEntity(i)) stack.push_back(k);
  }
  ReleaseStandIns(standIns);
}

}  // namespace

TdxfReader::TdxfReader(TciDXFConverter* conv) : conv_(conv), main_(std::make_unique<TdxfMain>()) {
  main_->SetReader(this);
  main_->entity = conv;
  main_->attached = true;
  value_.reserve(63);
}

TdxfReader::~TdxfReader() {
  DropPlaceholders();
  ReleaseStandIns(ltypePlaceholders_);
}

bool TdxfReader::AtEnd() const {
  if (pos_ >= end_) return true;
  // Every object starts with a 0-group: a stop asked meanwhile ends the
  // reading there, after the object before it was read whole.
  if (code_ == 0 && HonourStop && conv_->StopRequested()) {
    stopped_ = true;
    return true;
  }
  if (valueLength_ == 3) return std::memcmp(valueStart_, "EOF", 3) == 0;
  return valueLength_ < 0 && value_ == "EOF";
}

std::string TdxfReader::GetComment() const { return comments_.empty() ? "" : comments_.back(); }

TciDXFLayer* TdxfReader::LayerByName(const std::string& name, TciDXFEntity*) {
  const std::string& key = name.empty() ? kLayerZero : name;
  auto it = layerCache_.find(key);
  if (it != layerCache_.end()) return it->second;
  TciDXFTable* t = conv_->Table("LAYER", false);
  auto* l = t ? dynamic_cast<TciDXFLayer*>(t->FindEntByName(key)) : nullptr;
  if (l) {
    layerCache_.emplace(key, l);
    return l;
  }
  // A layer not read yet (or never): a stand-in of the reader's, replaced
  // once the whole file is read.
  std::unique_ptr<TciDXFLayer>& p = placeholders_[Upper(key)];
  if (!p) {
    p = std::make_unique<TciDXFLayer>();
    p->SetName(key);
    // The reader's own hold: entities let go of the stand-in as they move
    // to the real layer, and it must outlive them until then.
    HoldEntry(p.get());
  }
  return p.get();
}

TciDXFLineType* TdxfReader::LineTypeByName(const std::string& name, TciDXFEntity*) {
  auto it = ltypeCache_.find(name);
  if (it != ltypeCache_.end()) return it->second;
  const std::string key = name.empty() ? "BYLAYER" : CheckStandartNames(Trim(name));
  TciDXFLineType* lt = conv_->LTypeByName(key);
  if (!lt && !key.empty()) {
    // A line type not read yet (or never, as the standard ones of a file
    // without an LTYPE table): a stand-in, replaced after the reading.
    std::unique_ptr<TciDXFLineType>& p = ltypePlaceholders_[Upper(key)];
    if (!p) {
      p = std::make_unique<TciDXFLineType>();
      p->SetName(key);
      HoldEntry(p.get());
    }
    lt = p.get();
  }
  if (lt) ltypeCache_.emplace(name, lt);
  return lt;
}

TciDXFBlock* TdxfReader::BlockRecordByName(const std::string& name) const {
  return conv_->BlockByName(name);
}

TciDXFEntity* TdxfReader::BlockEntityByHandle(uint64_t handle) {
  if (!blockEntitiesIndexed_) {
    // One pass instead of a walk over every block per look-up: a drawing
    // with many associative dimensions would otherwise load in quadratic time.
    blockEntitiesIndexed_ = true;
    if (TciDXFSection* blocks = conv_->Blocks())
      for (int i = 0; i < blocks->GetCount(); ++i)
        if (TciDXFEntity* b = blocks->GetEntity(i))
          for (int k = b->GetCount() - 1; k >= 0; --k)
            if (TciDXFEntity* e = b->GetEntity(k)) blockEntities_.emplace(e->GetHandle(), e);
  }
  const auto it = blockEntities_.find(handle);
  return it == blockEntities_.end() ? nullptr : it->second;
}

TciDXFBlock* TdxfReader::BlockRecordByHandle(uint64_t handle) const {
  auto it = records_.find(handle);
  return it == records_.end() ? nullptr : it->second;
}

void TdxfReader::RegisterSpaceBlock(TciDXFBlock* block) {
  if (!block) return;
  int index = GetPaperIndex(block->GetName());
  if (index < 0) return;
  if (std::find(spaceBlocks_.begin(), spaceBlocks_.end(), block) != spaceBlocks_.end()) return;
  if (index == 0) spaceBlocks_.insert(spaceBlocks_.begin(), block);
  else if (index == 1 && !spaceBlocks_.empty()) spaceBlocks_.insert(spaceBlocks_.begin() + 1, block);
  else spaceBlocks_.push_back(block);
}

namespace {

// A point through rows of three factors and a translation.
TFPoint ApplyRows(const std::array<double, 12>& m, const TFPoint& p) {
  return {m[0] * p.X + m[1] * p.Y + m[2] * p.Z + m[3], m[4] * p.X + m[5] * p.Y + m[6] * p.Z + m[7],
          m[8] * p.X + m[9] * p.Y + m[10] * p.Z + m[11]};
}

// The inverse of such a transform; false when it has none.
bool InvertRows(const std::array<double, 12>& m, std::array<double, 12>& out) {
  const double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
  const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  const double r[9] = {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
                       (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
                       (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det};
  for (int row = 0; row < 3; ++row) {
    out[std::size_t(row * 4)] = r[row * 3];
    out[std::size_t(row * 4 + 1)] = r[row * 3 + 1];
    out[std::size_t(row * 4 + 2)] = r[row * 3 + 2];
    out[std::size_t(row * 4 + 3)] = -(r[row * 3] * m[3] + r[row * 3 + 1] * m[7] + r[row * 3 + 2] * m[11]);
  }
  return true;
}

}  // namespace

void TdxfReader::ApplySpatialFilters() {
  if (clippables_.empty() || filters_.empty()) return;
  auto entry = [this](uint64_t dict, const char* name) -> uint64_t {
    auto it = filterEntries_.find({dict, name});
    return it == filterEntries_.end() ? 0 : it->second;
  };
  // The clipped inserts made, by the container of the insert each stands
  // for: every container is then passed once.
  std::unordered_map<TciDXFEntity*, std::unordered_map<const TciDXFEntity*, TciCADClipInsert*>> byOwner;
  for (const TClippable& c : clippables_) {
    const auto f = filters_.find(entry(entry(c.XDict, "ACAD_FILTER"), "SPATIAL"));
    if (f == filters_.end()) continue;
    auto* ins = dynamic_cast<TciDXFInsert*>(BlockEntityByHandle(c.Insert));
    if (!ins || ins->ClassType() != TciDXFInsert::StaticClass() || !ins->GetOwner()) continue;
    auto& swaps = byOwner[ins->GetOwner()];
    if (swaps.count(ins)) continue;
    // The boundary (two corners: their rectangle) into world coordinates
    // as they were when the clip was made, into the block's, and through
    // the insert as it stands now.
    const TSpatialFilter& filter = f->second;
    std::array<double, 12> toWorld;
    if (!InvertRows(filter.Boundary, toWorld)) continue;
    std::vector<TFPoint> outline = filter.Points;
    if (outline.size() == 2) {
      const TFPoint a = outline[0], b = outline[1];
      outline = {a, {b.X, a.Y, 0}, b, {a.X, b.Y, 0}};
    }
    const TciDXFBlock* block = conv_->BlockByName(c.Block);
    const TFPoint base = block ? block->BasePoint : TFPoint{};
    TFMatrix m = cnstIdentityMat;
    BuildMatrix(ins->Point, ins->Scale, ins->GetExtrusion(), {-base.X, -base.Y, -base.Z}, ins->Angle, m);
    double l = 1e300, r = -1e300, bottom = 1e300, top = -1e300, z1 = 1e300, z2 = -1e300;
    bool finite = true;
    for (const TFPoint& p : outline) {
      const TFPoint q = FPointXMat(ApplyRows(filter.InverseBlock, ApplyRows(toWorld, p)), m);
      finite = finite && std::isfinite(q.X) && std::isfinite(q.Y) && std::isfinite(q.Z);
      l = std::min(l, q.X), r = std::max(r, q.X), bottom = std::min(bottom, q.Y), top = std::max(top, q.Y);
      z1 = std::min(z1, q.Z), z2 = std::max(z2, q.Z);
    }
    if (!finite) continue;
    TFRect box = BadRect();
    box.Left = l, box.Right = r, box.Top = top, box.Bottom = bottom, box.Z1 = z1, box.Z2 = z2;
    auto* clip = new TciCADClipInsert;
    clip->SetConverter(conv_);
    clip->AssignCommonProperties(*ins);
    clip->SetHandle(ins->GetHandle());
    clip->SetBlockName(c.Block);
    clip->Point = ins->Point;
    clip->Scale = ins->Scale;
    clip->Angle = ins->Angle;
    clip->SetExtrusion(ins->GetExtrusion());
    clip->SetClipBox(box);
    swaps[ins] = clip;
  }
  for (auto& [owner, swaps] : byOwner) {
    auto* group = dynamic_cast<TciDXFGroup*>(owner);
    for (int i = 0; i < owner->GetCount() && !swaps.empty(); ++i) {
      const auto it = swaps.find(owner->GetEntity(i));
      if (it == swaps.end()) continue;
      auto* ins = static_cast<TciDXFInsert*>(owner->GetEntity(i));  // a key is an insert
      TciCADClipInsert* clip = it->second;
      swaps.erase(it);
      // In the same place of its container.
      if (group) {
        group->Items()[std::size_t(i)] = clip;
        clip->SetOwner(owner);
        ins->SetOwner(nullptr);
      } else {
        owner->DeleteEntity(i);
        if (!owner->InsertEntity(i, clip)) {
          owner->InsertEntity(i, ins);
          delete clip;
          continue;
        }
      }
      // The attributes go with it, in their order.
      std::vector<TciDXFEntity*> attribs;
      for (int k = ins->GetCount() - 1; k >= 0; --k)
        if (TciDXFEntity* a = ins->DeleteEntity(k)) attribs.push_back(a);
      for (auto a = attribs.rbegin(); a != attribs.rend(); ++a)
        if (clip->AddEntity(*a) < 0) delete *a;
      if (blockEntitiesIndexed_) blockEntities_[clip->GetHandle()] = clip;
      delete ins;
    }
    // A clipped insert whose insert was not found in its container.
    for (auto& left : swaps) delete left.second;
  }
}

void TdxfReader::ResolvePending() {
  if (placeholders_.empty()) return;
  // Layers named by entities but missing from the LAYER table are made,
  // so that the entities keep the name they were drawn on.
  ReplaceStandIns(conv_, placeholders_, &TciDXFConverter::LayerByName, &TciDXFEntity::GetLayer,
                  &TciDXFEntity::SetLayer);
  layerCache_.clear();
}

void TdxfReader::ResolvePendingLineTypes() {
  ltypeCache_.clear();
  if (ltypePlaceholders_.empty()) return;
  ReplaceStandIns(conv_, ltypePlaceholders_, &TciDXFConverter::LTypeByName, &TciDXFEntity::GetLineType,
                  &TciDXFEntity::SetLineType);
}

void TdxfReader::DropPlaceholders() { ReleaseStandIns(placeholders_); }

namespace {
void MoveToFront(TciDXFGroup* g, const std::vector<std::string>& names) {
  auto& items = g->Items();
  std::vector<TciDXFEntity*> front;
  for (const std::string& n : names)
    for (auto it = items.begin(); it != items.end(); ++it)
      if (*it && SameName((*it)->GetName(), n)) {
        front.push_back(*it);
        items.erase(it);
        break;
      }
  items.insert(items.begin(), front.begin(), front.end());
}
}  // namespace

void TdxfReader::CompleteTables() {
  // Files without a BLOCK_RECORD table (R12 and older) still get the view
  // of the blocks' records: their handles are found and saved with them.
  conv_->BlockRecords(true);
  for (const TPendingArrow& a : arrows_) {
    // A style a later entry of the same name replaced is gone by now.
    TciDXFTable* t = conv_->Table("DIMSTYLE", false);
    if (!t || t->IndexOfEntity(a.Style) < 0) continue;
    TciDXFBlock* b = BlockRecordByHandle(a.Handle);
    if (!b) continue;
    if (a.Code == 341) a.Style->SetDIMLDRBLK(b);
    else if (a.Code == 342) a.Style->SetDIMBLK(b);
    else if (a.Code == 343) a.Style->SetDIMBLK1(b);
    else a.Style->SetDIMBLK2(b);
  }
  arrows_.clear();
  TciDXFTable* styles = conv_->Table("STYLE", true);
  if (!styles->FindEntByName("STANDARD")) {
    auto* s = new TciDXFStyle;
    s->SetName("STANDARD");
    s->SetConverter(conv_);
    styles->AddEntity(s);
  }
  TciDXFTable* lt = conv_->Table("LTYPE", true);
  for (const char* name : {"BYBLOCK", "BYLAYER", "CONTINUOUS"})
    if (!lt->FindEntByName(name)) {
      auto* t = new TciDXFLineType;
      t->SetName(name);
      t->SetConverter(conv_);
      lt->AddEntity(t);
    }
  SortEntByHandle(lt);
  MoveToFront(lt, {"BYBLOCK", "BYLAYER", "CONTINUOUS"});
  conv_->LayerByName("0");
  TciDXFTable* layers = conv_->Table("LAYER", true);
  SortEntByHandle(layers);
  MoveToFront(layers, {"0"});
}

void TdxfReader::CompleteLayouts() {
  TciDXFTable* section = conv_->Layouts();
  if (!section) return;
  auto layoutOf = [&](TciDXFBlock* b) -> TciDXFLayout* {
    for (int i = 0; i < section->GetCount(); ++i)
      if (auto* l = dynamic_cast<TciDXFLayout*>(section->GetEntity(i)))
        if (l->SpaceBlock() == b) return l;
    return nullptr;
  };
  for (std::size_t i = 0; i < spaceBlocks_.size(); ++i) {
    if (layoutOf(spaceBlocks_[i])) continue;
    // A name of its own until the file's layouts name it: the layouts keep
    // each name once.
    std::string name = i == 0 ? "Model" : "Layout" + std::to_string(i);
    for (std::size_t n = i + 1; section->FindEntByName(name); ++n) name = "Layout" + std::to_string(n);
    auto* l = new TciDXFLayout;
    l->SetName(name);
    l->SetConverter(conv_);
    l->SetPaperSpaceBlock(spaceBlocks_[i]);
    if (!AddACADLayout(conv_, l)) {
      delete l;
      continue;
    }
    conv_->SetHandle(l);
  }
  // The file's layouts give their names; paper layouts follow their tab order.
  std::vector<std::pair<int, TciDXFLayout*>> order;
  for (const TLayoutInfo& info : layouts_) {
    TciDXFBlock* b = BlockRecordByHandle(info.RecordHandle);
    TciDXFLayout* l = b ? layoutOf(b) : nullptr;
    if (!l) continue;
    if (!info.Name.empty()) l->SetName(info.Name);
    // The file's handle, so that the layout made before reading does not
    // keep one the file gives another object.
    if (info.Handle != 0) l->SetHandle(info.Handle);
    if (info.Plot) l->GetPlotSettings()->ResetForDefaultValue(info.Plot.get());
    l->UCSOrigin = info.UCS[0];
    l->UCSXDir = info.UCS[1];
    l->UCSYDir = info.UCS[2];
    l->ActiveViewportHandle = info.ActiveViewport;
    // Viewports are numbered in the order the layout lists them (a DWG
    // file's); the others later by their handles.
    if (!info.Viewports.empty()) NumberViewportsByList(b, info.Viewports);
    // Two layout objects may name the same block record: the layout is
    // ordered once, or the reordering below would put it in two slots and
    // drop another layout.
    const bool ordered = std::any_of(order.begin(), order.end(),
                                     [l](const auto& o) { return o.second == l; });
    if (!ordered && section->IndexOfEntity(l) > 0) order.emplace_back(info.TabOrder, l);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  auto& items = section->Items();
  std::vector<std::size_t> slots;
  for (auto& [tab, l] : order)
    slots.push_back(std::size_t(std::find(items.begin(), items.end(), l) - items.begin()));
  std::sort(slots.begin(), slots.end());
  for (std::size_t k = 0; k < slots.size(); ++k) items[slots[k]] = order[k].second;
  // The first paper layout's space is not known from the file.
  if (spaceBlocks_.size() > 1)
    if (TciDXFLayout* paper = layoutOf(spaceBlocks_[1])) paper->CADSpace = csUndefined;
  // The drawing opens in the view the model layout names, else in the
  // first "*ACTIVE" one.
  if (TciDXFVport* v = ModelViewVPort(conv_)) conv_->SetActiveVPort(v);
}

void TdxfReader::Read() {
  // A drawing read before goes: the file is read into an empty one.
  conv_->ClearDrawing();
  conv_->SetLoading(true);
  char keep = SetDecimalSeparator('.');
  struct Restore {
    TciDXFConverter* conv;
    char sep;
    ~Restore() {
      SetDecimalSeparator(sep);
      conv->SetLoading(false);
    }
  } restore{conv_, keep};
  try {
    if (pos_ < end_) {
      // The main object starts at the file's first 0-group.
      do {
        ReadGroup();
        if (code_ == 999) comments_.push_back(Upper(GetString()));
      } while (code_ != 0 && !AtEnd());
      if (!AtEnd()) main_->ReadChildren();
    }
  } catch (const std::exception& e) {
    // What was read stays, with its layers resolved.
    ResolvePending();
    ResolvePendingLineTypes();
    char head[64];
    std::snprintf(head, sizeof head, "DXF read error on line %d: ", lines_);
    throw EdxfReadError(head + value_ + "\r\n" + e.what());
  }
  ResolvePending();
  CompleteTables();
  ResolvePendingLineTypes();
  ApplySpatialFilters();
  CompleteLayouts();
  LinkTextFields(conv_);
  ArrangeObjects(conv_);
  LinkBookColors(conv_);
  ApplyTextFields(conv_);
  conv_->LinkDataBase();
  conv_->LoadDataBase();
  GenerateMissingDimensionBlocks(conv_);
  GenerateMissingTableBlocks(conv_);
}

// ---------------------------------------------------------------------------
// Binary groups.

}  // namespace dxf

// ---------------------------------------------------------------------------

bool LoadDXF(TciDXFConverter& conv, const std::string& data, std::string* comment, bool dwgSource,
             int64_t progressBase, int64_t progressSpan) {
  std::size_t pos = 0;
  int width = 1;
  std::unique_ptr<dxf::TdxfReader> reader;
  if (IsBinaryDXF(data, pos, width)) reader = std::make_unique<dxf::TdxfBinReader>(&conv, width);
  else reader = std::make_unique<dxf::TdxfReader>(&conv);
  reader->DwgSource = dwgSource;
  reader->SetData(data.data() + pos, data.data() + data.size());
  // A reading of its own is told from start to end; one that is a part
  // of a larger reading (a DWG file's) moves that reading's position.
  const bool own = progressSpan <= 0;
  reader->ProgressBase = progressBase;
  reader->ProgressSpan = own ? 0 : progressSpan;
  if (own) conv.BeginRead(int64_t(data.size() - pos));
  else reader->HonourStop = !conv.StopRequested();
  struct End {
    TciDXFConverter& c;
    bool own;
    ~End() {
      if (own) c.EndRead();
    }
  } end{conv, own};
  struct Comment {
    dxf::TdxfReader& r;
    std::string* out;
    ~Comment() {
      if (out) *out = r.GetComment();
    }
  } keep{*reader, comment};
  reader->Read();
  return reader->SawEndMark() || reader->Stopped();
}

TciCADImage::TciCADImage() : conv_(std::make_unique<TciDXFConverter>()) {}
TciCADImage::~TciCADImage() = default;

TciDXFConverter& TciCADImage::NewConverter() {
  conv_ = std::make_unique<TciDXFConverter>();
  // The drawing knows its file (its references are looked for beside it)
  // and, when it is a reference's, the drawing holding it.
  conv_->SourceName = loadingName_;
  conv_->ParentConverter = XRefParent;
  conv_->OwnerXref = XRefOwner;
  conv_->OnBeginRead = [this] { BeginRead(); };
  conv_->OnRead = [this] { DoRead(); };
  conv_->OnEndRead = [this] { EndRead(); };
  // The folders of the files loaded come first in the font search.
  if (!shxFolders_.empty()) {
    TciStringList& path = conv_->GetSHXFonts()->GetSearchPath();
    for (auto it = shxFolders_.rbegin(); it != shxFolders_.rend(); ++it) path.Insert(0, *it);
  }
  return *conv_;
}

void TciCADImage::EndRead() {
  if (!OnProgress) return;
  DoProgress(psEnding);
  ProgressMessage = sLoadEntities;
}

namespace {
int Percent(int64_t done, int64_t total) {
  if (total <= 0) return 0;
  return int(std::clamp<int64_t>(int64_t(double(done) * 100.0 / double(total)), 0, 100));
}
}  // namespace

void TciCADImage::DoProgress(TciProgressStage stage) {
  if (OnProgress) Progress(stage, Percent(conv_->ReadPosition, conv_->ReadCount), ProgressMessage);
}

void TciCADImage::DoOnProgress(TciProgressStage stage, int64_t done, int64_t total) {
  Progress(stage, Percent(done, total), std::string());
}

void TciCADImage::Progress(TciProgressStage stage, int percent, const std::string& message) {
  if (!ProgressEnabled) return;
  uint32_t t;
  if (TickCount) {
    t = TickCount();
  } else {
    using namespace std::chrono;
    t = uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  t &= ~uint32_t(0xFF);
  if (stage == psRunning && progressTicked_ && t == lastProgressTick_) return;
  lastProgressTick_ = t;
  progressTicked_ = true;
  if (OnProgress) OnProgress(*this, stage, percent, message);
}

TciDXFLayout* TciCADImage::CurrentLayout() const {
  if (conv_->LayoutsCount() < 2) return conv_->GetLayout(0);
  auto count = [](TciDXFLayout* l) {
    TciDXFBlock* b = l ? l->GetPaperSpaceBlock() : nullptr;
    return b ? b->GetCount() : 0;
  };
  // A drawing kept in paper space shows its first paper layout, unless
  // that sheet is empty while the model holds something: then the model,
  // rather than a blank sheet.
  if (conv_->HeadVars.TileMode == 0)
    return count(conv_->GetLayout(1)) == 0 && count(conv_->GetLayout(0)) > 0 ? conv_->GetLayout(0)
                                                                               : conv_->GetLayout(1);
  // A drawing laid out on paper alone (an R12 DWG does not give its
  // TILEMODE) shows its first paper layout rather than an empty model.
  if (count(conv_->GetLayout(0)) == 0 && count(conv_->GetLayout(1)) > 0) return conv_->GetLayout(1);
  return conv_->GetLayout(0);
}

void TciCADImage::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EInvalidGraphic("Cannot open file " + path);
  // Read in one piece at the size the file has (growing a string byte by
  // byte copies it a dozen times); whatever follows, to the end, as well.
  std::string data;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0 && in) {
    data.resize(static_cast<std::size_t>(size));
    in.read(data.data(), size);
    data.resize(static_cast<std::size_t>(in.gcount()));
  }
  in.clear();
  data.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  KeepSource(data);
  loadingName_ = path;
  struct Clear {
    std::string& name;
    ~Clear() { name.clear(); }
  } clear{loadingName_};
  // Fonts shipped beside the drawing are found first (every load puts
  // its folder in front again).
  shxFolders_.insert(shxFolders_.begin(), platform::ExtractFilePath(path));
  try {
    LoadFromStream(data);
  } catch (...) {
    SetOwnSource(false);
    throw;
  }
  FileName = path;
}

void TciCADImage::LoadFromStream(TStream& stream) {
  const int64_t at = stream.Position();
  std::string data;
  char buf[65536];
  for (;;) {
    const int32_t n = stream.Read(buf, int32_t(sizeof buf));
    if (n <= 0) break;
    data.append(buf, std::size_t(n));
  }
  stream.Seek(at, soBeginning);
  KeepSource(data);
  LoadFromStream(data);
}

void TciCADImage::SaveToStream(TStream& stream) const {
  std::size_t done = 0;
  while (done < sourceCopy_.size()) {
    const int32_t n = stream.Write(sourceCopy_.data() + done,
                                   int32_t(std::min<std::size_t>(sourceCopy_.size() - done, 1u << 30)));
    if (n <= 0) break;
    done += std::size_t(n);
  }
}

bool TciCADImage::SaveToFile(const std::string& path) const {
  return platform::WriteFileAtomically(path, sourceCopy_);
}

void TciCADdxfImage::LoadFromStream(const std::string& data) {
  CutShort = !LoadDXF(NewConverter(), data, &Comment);
}

}  // namespace cadlib
