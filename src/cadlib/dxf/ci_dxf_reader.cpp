#include "cadlib/dxf/ci_dxf_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <type_traits>

#include "cadlib/acis/ci_acis.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/base/ci_model_routines.h"
#include "cadlib/base/ci_names.h"
#include "cadlib/base/ci_unicode.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_acad_tables.h"
#include "cadlib/model/ci_block_records.h"
#include "cadlib/model/ci_book_colors.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/model/ci_ext_data.h"
#include "cadlib/model/ci_dimensions.h"
#include "cadlib/model/ci_fields.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/model/ci_leaders.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_multilines.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_proxy_graphics.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_table_generator.h"
#include "cadlib/model/ci_table_styles.h"
#include "cadlib/model/ci_text_fields.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_viewports.h"
#include "cadlib/model/ci_wipeouts.h"
#include "platform/paths.h"
#include "platform/safe_save.h"

namespace cadlib {

namespace {

const TClassInfo kStoredEntity{"TciDXFStoredEntity", TciDXFGroup::StaticClass()};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

TFRect PointRect(const TFPoint& p) { return {p.X, p.Y, p.Z, p.X, p.Y, p.Z}; }

// The value kind of a text group by code: 1 integer, 2 real, 4 text,
// 8 hexadecimal handle, 0 other.
constexpr int kMinCode = -5, kMaxCode = 1071;
struct TKinds {
  std::array<uint8_t, kMaxCode - kMinCode + 1> Kind{};
  constexpr TKinds() {
    auto set = [this](int a, int b, uint8_t k) {
      for (int c = a; c <= b; ++c) Kind[std::size_t(c - kMinCode)] = k;
    };
    set(60, 79, 1); set(90, 99, 1); set(160, 169, 1); set(170, 179, 1); set(270, 290, 1); set(370, 389, 1);
    set(400, 409, 1); set(420, 429, 1); set(440, 459, 1); set(1060, 1071, 1);
    set(10, 59, 2); set(110, 149, 2); set(210, 239, 2); set(460, 469, 2); set(1010, 1059, 2);
    set(0, 4, 4); set(6, 9, 4); set(100, 100, 4); set(102, 102, 4); set(300, 309, 4);
    set(410, 419, 4); set(430, 439, 4); set(470, 479, 4); set(999, 1004, 4); set(1006, 1009, 4);
    set(5, 5, 8); set(105, 105, 8); set(320, 369, 8); set(390, 399, 8); set(1005, 1005, 8);
  }
  uint8_t operator()(int code) const {
    return code < kMinCode || code > kMaxCode ? 0 : Kind[std::size_t(code - kMinCode)];
  }
};
constexpr TKinds kValueKind;

// Binary value kinds: 1 text, 2 double, 3 int16, 4 int32, 5 byte, 6 chunk,
// 7 int64.
uint8_t BinaryKind(int c) {
  // Texts and handles; among them the colour-book names (430) the DWG
  // reader hands on with entities of a colour-book colour.
  if ((c >= 0 && c <= 9) || (c >= 100 && c <= 109) || (c >= 300 && c <= 309) ||
      (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || (c >= 410 && c <= 419) ||
      (c >= 430 && c <= 439) || (c >= 470 && c <= 481) || c == 999 || (c >= 1000 && c <= 1003) ||
      (c >= 1005 && c <= 1009))
    return 1;
  if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 249) ||
      (c >= 460 && c <= 469) || (c >= 1010 && c <= 1059))
    return 2;
  if ((c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289) ||
      (c >= 370 && c <= 389) || (c >= 400 && c <= 409) || (c >= 1060 && c <= 1070))
    return 3;
  if (c >= 160 && c <= 169) return 7;
  if ((c >= 90 && c <= 99) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || c == 1071)
    return 4;
  if ((c >= 255 && c <= 257) || (c >= 290 && c <= 299) || c == 512) return 5;
  if ((c >= 310 && c <= 319) || c == 1004) return 6;
  return 0;
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Nesting of reader objects deeper than this reads the deeper objects as
// siblings: a file could otherwise nest children without end.
constexpr int kMaxDepth = 64;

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

// ---------------------------------------------------------------------------
// The object tree.

enum TTerminator : uint8_t { tmNone, tmSeqend, tmEndSec, tmEndTab, tmEndBlk };

class TdxfObject {
 public:
  virtual ~TdxfObject() {
    if (!attached) delete entity;
  }
  bool attached = false;
  bool hasChildren = false;
  TciDXFEntity* entity = nullptr;
  uint64_t handle = 0;
  bool paperSpace = false;
  bool inBraces = false;
  /// The extension dictionary (360 in "{ACAD_XDICTIONARY" braces).
  bool inXDict = false;
  uint64_t xdict = 0;
  std::vector<uint64_t> ownerHandles;
  std::array<std::string, 10> strings;
  TdxfObject* owner = nullptr;
  TTerminator terminator = tmNone;
  int depth = 0;

  TdxfReader& R() const { return *reader_; }
  void SetReader(TdxfReader* r) { reader_ = r; }

  virtual void Read() {
    ReadProperties();
    Commit();
    if (hasChildren && depth < kMaxDepth) ReadChildren();
  }
  virtual void ReadProperties() {
    do {
      R().ReadGroup();
      switch (R().Code()) {
        case 66: hasChildren = R().GetInt() != 0; break;
        case 67: paperSpace = R().GetInt() != 0; break;
        default: ReadProperty();
      }
    } while (R().Code() != 0);
  }
  virtual void ReadProperty() {
    int c = R().Code();
    if ((c >= 1 && c <= 4) || (c >= 6 && c <= 9)) {
      strings[std::size_t(c)] = R().GetString();
    } else if (c == 5) {
      handle = uint64_t(R().GetHandle());
    } else if (c == 102) {
      inBraces = !inBraces;
      inXDict = inBraces && R().GetString() == "{ACAD_XDICTIONARY";
    } else if (c == 360 && inXDict) {
      xdict = uint64_t(R().GetHandle());
    } else if (c == 330 && !inBraces) {
      ownerHandles.push_back(uint64_t(R().GetHandle()));
    }
  }
  void CommitHandle() {
    TciDXFConverter* conv = R().Converter();
    if (handle > conv->HandleSeed()) conv->SetHandleSeed(handle);
    if (entity) entity->SetHandle(handle);
  }
  virtual void Commit() { CommitHandle(); }
  virtual void ReadChildren() {
    while (!R().AtEnd())
      if (ReadChild(R().GetString())) break;
  }
  bool ReadChild(const std::string& name);
  virtual std::unique_ptr<TdxfObject> CreateChild(const std::string& name);
  /// A child read as a kind the model has no class for (nothing made of
  /// it): the containers of the model's entities note it.
  virtual void LeftOut(const TdxfObject& /*child*/, const std::string& /*name*/) {}
  virtual bool IsTerminator(const TdxfObject& child) const {
    return child.terminator == tmSeqend;
  }
  virtual bool AddChild(TdxfObject& child) {
    if (!entity) return false;
    if (child.attached) return true;
    return entity->AddEntity(child.entity) >= 0;
  }
  /// Takes the entity out of the reader object.
  TciDXFEntity* ExtractEntity() {
    TciDXFEntity* e = entity;
    entity = nullptr;
    return e;
  }

 private:
  TdxfReader* reader_ = nullptr;
};

class TdxfEntity : public TdxfObject {
 public:
  TdxfEntity() {
    reals[8] = 1;     // 48 line-type scale
    ints[2] = 256;    // 62 colour
  }
  double elevation = 0;
  TFPoint extrusion{0, 0, 1};
  std::array<double, 20> reals{};
  std::array<int32_t, 20> ints{};
  uint32_t trueColor = 0x1FFFFFFF;
  std::string colorName;  // 430: a colour-book colour, "BOOK$COLOUR"
  double lineWeight = fLineWeightByLayer;
  std::array<TFPoint, 10> points{};
  double thickness = 0;
  bool pointGiven = false;  // a group 10 was read

  double Real(int code) const { return reals[std::size_t(code - 40)]; }
  int32_t Int(int code) const { return ints[std::size_t(code - 60)]; }

  void ReadProperty() override {
    int c = R().Code();
    if (c >= 10 && c <= 37) {
      if (c == 10) pointGiven = true;
      TFPoint& p = points[std::size_t(c % 10)];
      double v = R().GetFloat();
      if (c < 20) p.X = v;
      else if (c < 30) p.Y = v;
      else p.Z = v;
    } else if (c == 38) {
      elevation = R().GetFloat();
    } else if (c == 39) {
      thickness = R().GetFloat();
    } else if (c >= 40 && c <= 59) {
      reals[std::size_t(c - 40)] = R().GetFloat();
    } else if (c >= 60 && c <= 79) {
      ints[std::size_t(c - 60)] = R().GetInt();
    } else if (c == 210) {
      extrusion.X = R().GetFloat();
    } else if (c == 220) {
      extrusion.Y = R().GetFloat();
    } else if (c == 230) {
      extrusion.Z = R().GetFloat();
    } else if (c == 370) {
      lineWeight = R().GetInt();
    } else if (c == 420) {
      trueColor = BGRToRGB(uint32_t(R().GetInt()));
    } else if (c == 430) {
      colorName = Trim(R().GetString());
    } else if (c == 999) {
      R().Comments().push_back(Upper(R().GetString()));
    } else {
      TdxfObject::ReadProperty();
    }
  }
  virtual void SetLayerByName(const std::string& name) {
    if (TciDXFLayer* l = R().LayerByName(name, entity)) entity->SetLayer(l);
  }
  void Commit() override {
    CommitHandle();
    hasChildren = hasChildren && entity;
    if (!entity) return;
    SetLayerByName(strings[8]);
    if (TciDXFLineType* lt = R().LineTypeByName(strings[6], entity)) entity->SetLineType(lt);
    if (auto* oe = dynamic_cast<TciDXFObjectEntity*>(entity)) {
      oe->SetLineTypeScale(Real(48));
      oe->SetVisibility(Int(60) == 0);
    }
    TciColorCAD color = MakeColorCAD(acIndexColor, uint32_t(Int(62)));
    if (trueColor != 0x1FFFFFFF) color = MakeColorCAD(acRGBColor, trueColor);
    // The colour-book colour of the name is linked after the objects.
    color.AlbumString = colorName;
    entity->SetColorCAD(color);
    hasChildren = hasChildren || dynamic_cast<TciDXFNamedGroup*>(entity) != nullptr;
    entity->SetLineWeight(lineWeight > 0 ? lineWeight / 100 : lineWeight);
    // Texts find their fields through their extension dictionaries.
    if (auto* t = dynamic_cast<TciDXFText*>(entity)) t->ExtDictHandle = xdict;
    else if (auto* m = dynamic_cast<TciDXFMText*>(entity)) m->ExtDictHandle = xdict;
  }
};

// Objects that end others.
class TdxfTerminator : public TdxfEntity {
 public:
  explicit TdxfTerminator(TTerminator t) { terminator = t; }
};

// ---- header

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
    // A name is read once; entries without one (shape files) are each kept.
    if (R().Code() == 2 && owner && owner->entity && !existing && !Trim(strings[2]).empty()) {
      existing = owner->entity->FindEntByName(Trim(strings[2]));
      if (existing) attached = true;
    }
  }
  void SetLayerByName(const std::string&) override {}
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
        break;
      case 371: d->SetLWD(weight()); break;
      case 372: d->SetLWE(weight()); break;
      default: break;
    }
  }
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

class TdxfPenLine : public TdxfEntity {
 public:
  void Commit() override {
    TdxfEntity::Commit();
    if (auto* p = dynamic_cast<TciDXFPenLine*>(entity)) {
      p->SetPoint(points[0]);
      p->SetExtrusion(extrusion);
      p->ZThick = thickness;
    }
  }
};

class TdxfLine : public TdxfPenLine {
 public:
  void Commit() override {
    TdxfPenLine::Commit();
    if (auto* l = dynamic_cast<TciDXFLine*>(entity)) l->Point1 = points[1];
    if (auto* s = dynamic_cast<TciDXFSolid*>(entity)) {
      s->Point2 = points[2];
      s->Point3 = points[3];
    }
    if (dynamic_cast<TciDXF3dFace*>(entity)) entity->SetFlags(Int(70));
  }
};

class TdxfPoint : public TdxfEntity {
 public:
  void Commit() override {
    TdxfEntity::Commit();
    if (auto* p = dynamic_cast<TciDXFPoint*>(entity)) {
      p->SetPoint(points[0]);
      p->Extrusion = extrusion;
      p->Thickness = float(thickness);
    }
  }
};

class TdxfCircle : public TdxfEntity {
 public:
  TdxfCircle() { reals[11] = 360; }  // 51 end angle
  void Commit() override {
    TdxfEntity::Commit();
    auto* c = dynamic_cast<TciDXFCircle*>(entity);
    if (!c) return;
    c->SetExtrusion(extrusion);
    c->ZThick = thickness;
    c->SetFlags(Int(70));
    c->SetPoint(points[0]);
    c->SetRadius(Real(40) > 1e-9 ? Real(40) : 1);
    if (auto* a = dynamic_cast<TciDXFArc*>(entity)) {
      a->StartAngle = Real(50);
      a->EndAngle = Real(51);
    }
  }
};

class TdxfEllipse : public TdxfCircle {
 public:
  TdxfEllipse() { reals[2] = 6.283185307179586; }  // 42 end parameter
  void Commit() override {
    reals[10] = Degree(Real(41));
    reals[11] = Degree(Real(42));
    TdxfCircle::Commit();
    if (auto* e = dynamic_cast<TciDXFEllipse*>(entity)) {
      e->RadPt = points[1];
      e->Ratio = Real(40);
    }
  }
};

class TdxfVertex : public TdxfEntity {
 public:
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    int c = R().Code();
    if (c >= 71 && c <= 74)
      if (auto* v = dynamic_cast<TciDXFVertex*>(entity)) v->SetPolyFaceIndex(c - 70, R().GetInt());
  }
  void Commit() override {
    TdxfEntity::Commit();
    hasChildren = false;
    if (auto* v = dynamic_cast<TciDXFVertex*>(entity)) {
      v->SetFlags(Int(70));
      v->Point = points[0];
      v->SetStartWidth(Real(40));
      v->SetEndWidth(Real(41));
      v->SetBulge(Real(42));
    }
  }
};

// Entities of kinds the model holds in the least form.
// IMAGE and WIPEOUT: the parallelogram of the picture (a wipeout's is
// placed like an image's), its clip outline in pixel coordinates and, for
// an image, its definition by handle (linked once OBJECTS are read).
template <class TFrame>
class TdxfRasterFrame : public TdxfEntity {
 public:
  void ReadProperty() override {
    const int c = R().Code();
    // 340 names an image's definition; the other handles (a wipeout's
    // 340 and 360, an image's reactor 360) and the 310 bytes mean nothing
    // to the frame.
    if (c == 340) {
      defHandle_ = uint64_t(R().GetHandle());
      return;
    }
    TdxfEntity::ReadProperty();
    if (c == 24) clip_.push_back({points[4].X, points[4].Y});
    else if (c == 280) clipping_ = R().GetInt() != 0;
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* f = dynamic_cast<TFrame*>(entity);
    if (!f) return;
    f->SetFlags(Int(70));
    f->ClipType = uint8_t(Int(71));
    f->ClippingOn = clipping_;
    f->ClipVertices = clip_;
    f->Point = points[0];
    f->UVector = points[1];
    f->VVector = points[2];
    f->Size = points[3];
    if constexpr (std::is_same_v<TFrame, TciDXFImageEnt>) f->ImageDefHandle = defHandle_;
  }

 private:
  uint64_t defHandle_ = 0;
  bool clipping_ = false;
  std::vector<TF2DPoint> clip_;
};
using TdxfImageEnt = TdxfRasterFrame<TciDXFImageEnt>;
using TdxfWipeout = TdxfRasterFrame<TciCADWipeout>;

// IMAGEDEF: the picture's file, kept among the drawing's image definitions
// under the file's name.
class TdxfImageDef : public TdxfEntity {
 public:
  void Commit() override {
    CommitHandle();
    auto* d = dynamic_cast<TciDXFImageDef*>(entity);
    TciDXFEntity* defs = R().Converter()->Objects()->FindEntByName("IMAGEDEFS");
    if (!d || !defs) return;
    d->FileName = strings[1];
    d->SetName(d->GetImageName());
    attached = defs->AddEntity(d) >= 0;
  }
};

// Hexadecimal text to bytes; a character that is no digit counts as 0 and
// an odd last digit is dropped.
std::string HexToBinary(const std::string& hex) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
  };
  std::string out(hex.size() / 2, '\0');
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = char(digit(hex[2 * i]) << 4 | digit(hex[2 * i + 1]));
  return out;
}

// OLEFRAME, OLE2FRAME: the frame's corners and the embedded object's bytes
// (a compound document, after a head of the writer's own).
class TdxfOLE : public TdxfEntity {
 public:
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    if (R().Code() != 310) return;
    const std::string chunk = R().GetString();
    if (!started_ && chunk.compare(0, 4, "D0CF") == 0) started_ = true;
    (started_ ? data_ : header_) += chunk;
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* f = dynamic_cast<TciDXFOle2Frame*>(entity);
    if (!f) return;
    const std::string header = HexToBinary(header_);
    auto headerPoint = [&](std::size_t at) {
      double v[3];
      std::memcpy(v, header.data() + at, sizeof v);
      return TFPoint{v[0], v[1], v[2]};
    };
    if (Int(70) > 1 || (header.empty() && pointGiven)) {
      // Version 2 gives the corners as groups; so does a frame without a
      // head (the DWG reader hands them over that way).
      f->Point = points[0];
      f->Point1 = points[1];
      f->ObjectType = uint8_t(Int(71));
      f->Mode = Int(72);
    } else if (header.size() >= 106) {
      f->Point = headerPoint(2);
      f->Point1 = headerPoint(50);
      int32_t tile;
      std::memcpy(&tile, header.data() + 102, sizeof tile);
      f->Mode = tile ^ 1;
    }
    if (header.size() > 120) f->Aspect = uint8_t(header[120]);
    f->Data = HexToBinary(data_);
  }

 private:
  std::string header_, data_;
  bool started_ = false;
};

// VIEWPORT: the window on paper and the model view it shows; old files
// give the view in "ACAD" extended data.
class TdxfViewport : public TdxfEntity {
 public:
  TdxfViewport() {
    ints[8] = ints[9] = 1;  // 68 status, 69 identifier
    points[6].Z = 1;        // view direction
  }
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    auto* v = dynamic_cast<TciDXFViewport*>(entity);
    if (!v) return;
    switch (R().Code()) {
      case 45: viewGiven_ = true; break;
      case 90: v->SetFlags(R().GetInt()); break;
      case 331:
      case 341: v->FrozenLayers.push_back(uint64_t(R().GetHandle())); break;
      case 340: v->BoundaryHandle = uint64_t(R().GetHandle()); break;
      case 1001:
        v->AppName = R().GetString();
        acad_ = v->AppName == "ACAD";
        break;
      case 1003:
        if (acad_)
          if (TciDXFLayer* l = R().Converter()->LayerByName(R().GetString())) {
            R().Converter()->SetHandle(l);
            v->FrozenLayers.push_back(l->GetHandle());
          }
        break;
      case 1010:
      case 1020:
      case 1030:
        if (acad_ && xPoints_ < 6) {
          TFPoint& p = points[xPoints_ < 3 ? 7 : 6];
          (xPoints_ % 3 == 0 ? p.X : xPoints_ % 3 == 1 ? p.Y : p.Z) = R().GetFloat();
          ++xPoints_;
        }
        break;
      case 1040:
        if (acad_ && xReals_ < 4) {
          double* slots[] = {&reals[11], &reals[5], &points[2].X, &points[2].Y};
          viewGiven_ = viewGiven_ || xReals_ == 1;
          *slots[xReals_++] = R().GetFloat();
        }
        break;
      default: break;
    }
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* v = dynamic_cast<TciDXFViewport*>(entity);
    if (!v) return;
    v->PSpaceCenter = points[0];
    v->Point = points[0];
    v->MSpaceCenter = points[2];
    v->ViewDirection = points[6];
    v->ViewTarget = points[7];
    v->PSpaceWidth = Real(40);
    v->PSpaceHeight = Real(41);
    v->FrontClipPlane = float(Real(43));
    v->BackClipPlane = float(Real(44));
    v->MSpaceHeight = Real(45);
    v->ViewTwistAngle = float(Real(51));
    v->StatusField = Int(68);
    v->ThisID = Int(69);
    // A window whose view the file does not give (no view height, neither
    // as a group nor in "ACAD" data) cannot show the model where it
    // belongs: it is kept turned off.
    if (!viewGiven_) v->SetTurnsOff(true);
  }

 private:
  bool viewGiven_ = false;
  bool acad_ = false;
  int xPoints_ = 0, xReals_ = 0;
};

// VPORT table entries: saved views with their UCS.
class TdxfVport : public TdxfPenTableItem {
 public:
  TdxfVport() { points[6].Z = 1; }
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

class TdxfStored : public TdxfEntity {
 public:
  void Commit() override {
    TdxfEntity::Commit();
    auto* s = dynamic_cast<TciDXFStoredEntity*>(entity);
    if (!s) return;
    s->SetFlags(Int(70));
    s->Extrusion = extrusion;
    s->Point = points[0];
    s->Point1 = points[1];
    // A hatch's 10 is its elevation point, not a place in the drawing.
    s->HasPoint = pointGiven && s->DxfName != "HATCH" && s->DxfName != "MPOLYGON";
    s->Height = Real(40);
    s->Rotation = Real(50);
    s->Text = strings[1];
    s->SetName(Trim(strings[2]));
  }
};

// ACAD_PROXY_ENTITY, MESH: the proxy graphics of groups 310, collected as
// bytes and decoded once into the entities the proxy holds.
class TdxfProxy : public TdxfEntity {
 public:
  void ReadProperty() override {
    if (R().Code() == 310) {
      graphics_ += HexToBinary(R().GetString());
      return;
    }
    TdxfEntity::ReadProperty();
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* p = dynamic_cast<TciDXFProxy*>(entity);
    if (!p || graphics_.empty()) return;
    LoadProxyGraphics(p, R().Converter(), graphics_);
  }

 private:
  std::string graphics_;
};

TciDXFEntity* MakeProxy() { return new TciDXFProxy; }
TciDXFEntity* MakeMeshProxy() {
  auto* p = new TciDXFProxy;
  p->DxfName = "MESH";
  return p;
}

// REGION, BODY, 3DSOLID, SURFACE and PLANESURFACE: the ACIS data,
// scrambled, a group 1 per line and groups 3 going on with a long one (a
// line ending in "|" is complete: a 3 after it starts a new one); binary
// ACIS data (SAB) comes in groups 310, as the DWG reader hands it on.
class TdxfAcis : public TdxfEntity {
 public:
  std::vector<std::string> lines;
  std::string binary;
  void ReadProperty() override {
    const int c = R().Code();
    if (c == 1) {
      lines.push_back(R().GetString());
    } else if (c == 3) {
      if (!lines.empty() && !lines.back().empty() && lines.back().back() != '|')
        lines.back() += R().GetString();
      else
        lines.push_back(R().GetString());
    } else if (c == 310) {
      binary += HexToBinary(R().GetString());
    } else {
      TdxfEntity::ReadProperty();
    }
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* a = dynamic_cast<TciDXFACISEntity*>(entity);
    if (!a) return;
    if (lines.empty() && IsSatBinaryFile(binary)) a->LoadFromStream(binary, false);
    else a->SetProprietaryData(lines);
  }
};

class TdxfPolyLine : public TdxfEntity {
 public:
  void Commit() override {
    TdxfEntity::Commit();
    auto* p = dynamic_cast<TciDXFPolyline*>(entity);
    if (!p) return;
    p->SetExtrusion(extrusion);
    p->ZThick = thickness;
    p->SetFlags(Int(70));
    p->DefStartWidth = ConvertDoubleToSingle(Real(40));
    p->DefEndWidth = ConvertDoubleToSingle(Real(41));
    p->GlobalWidth = ConvertDoubleToSingle(Real(43));
    // Smoothed surfaces count their density instead of their vertices.
    if (Int(73) != 0) ints[11] = Int(73);
    if (Int(74) != 0) ints[12] = Int(74);
    p->MeshM = Int(71);
    p->MeshN = Int(72);
    FinishCommit(*p);
  }
  virtual void FinishCommit(TciDXFPolyline& p) { p.SetElevation(points[0].Z); }
};

class TdxfLWPline : public TdxfPolyLine {
 public:
  bool pending = false;
  void Flush() {
    if (!pending) return;
    pending = false;
    auto* v = new TciDXFVertex;
    v->Point = points[0];
    v->Point.Z = elevation;
    v->SetStartWidth(Real(40));
    v->SetEndWidth(Real(41));
    v->SetBulge(Real(42));
    if (!entity || entity->AddEntity(v) < 0) delete v;
    reals[0] = reals[1] = reals[2] = 0;
  }
  void ReadProperty() override {
    if (R().Code() == 10) {
      Flush();
      pending = true;
    }
    TdxfEntity::ReadProperty();
  }
  void Commit() override {
    Flush();
    TdxfPolyLine::Commit();
    hasChildren = false;
  }
  void FinishCommit(TciDXFPolyline& p) override { p.SetElevation(elevation); }
};

class TdxfSpline : public TdxfEntity {
 public:
  bool controlPending = false, fitPending = false;
  void ReadProperty() override {
    auto* s = dynamic_cast<TciDXFSpline*>(entity);
    const int c = R().Code();
    if (s) {
      if (c == 10) {
        FlushControl(*s);
        controlPending = true;
      } else if (c == 11) {
        FlushFit(*s);
        fitPending = true;
      } else if (c == 40) {
        s->AddKnot(R().GetFloat());
      } else if (c == 41) {
        s->AddWeight(R().GetFloat());
      }
    }
    TdxfEntity::ReadProperty();
  }
  void FlushControl(TciDXFSpline& s) {
    if (controlPending) s.Controls.push_back(points[0]);
    controlPending = false;
  }
  void FlushFit(TciDXFSpline& s) {
    if (fitPending) s.Fit.push_back(points[1]);
    fitPending = false;
  }
  void Commit() override {
    if (auto* s = dynamic_cast<TciDXFSpline*>(entity)) {
      FlushControl(*s);
      FlushFit(*s);
    }
    TdxfEntity::Commit();
    auto* s = dynamic_cast<TciDXFSpline*>(entity);
    if (!s) return;
    s->SetExtrusion(extrusion);
    s->ZThick = thickness;
    s->SetFlags(Int(70));
    s->BeginningTangent = points[2];
    s->EndingTangent = points[3];
    FinishCommit(*s);
  }
  virtual void FinishCommit(TciDXFSpline& s) { s.Degree = uint8_t(Int(71)); }
};

// HELIX: a spline part (read as a spline's), then from "AcDbHelix" on the
// helix's own groups: 10 the axis base point, 11 the start point, 40 the
// radius, 41 the turns, 42 the turn height, 290 the handedness (0: left,
// turning clockwise); 12, the axis vector, is passed over (the helix turns
// about the Z axis). Points of the helix part are no spline points.
class TdxfHelix : public TdxfSpline {
 public:
  bool helixPart = false;
  void ReadProperty() override {
    const int c = R().Code();
    auto* h = dynamic_cast<TciCADHelix*>(entity);
    if (!helixPart && c == 100 && R().GetString() == "AcDbHelix") {
      if (h) {
        FlushControl(*h);
        FlushFit(*h);
      }
      helixPart = true;
      return;
    }
    if (!helixPart || !h) {
      TdxfSpline::ReadProperty();
      return;
    }
    controlPending = fitPending = false;
    if (c == 40) h->Radius = R().GetFloat();
    else if (c == 290) h->Clockwise = R().GetInt() == 0;
    // The axis vector (12): not the spline's start tangent, which the
    // outline would otherwise leave along the axis.
    else if (c != 12 && c != 22 && c != 32) TdxfEntity::ReadProperty();
  }
  void Commit() override {
    TdxfSpline::Commit();
    auto* h = dynamic_cast<TciCADHelix*>(entity);
    if (!h) return;
    h->SetPoint(points[0]);
    h->Start = points[1];
    h->Turns = Real(41);
    h->TurnHeight = Real(42);
  }
};

// The DSTYLE overrides in an entity's "ACAD" extended data: after 1000
// "DSTYLE", the groups within the braces that follow come in pairs, a 1070
// naming a dimension variable and the group of its value (a brace starts
// the pairing anew). Nothing after the closing brace is an override (more
// "ACAD" data may follow, and other applications' data), nor is anything
// of another application. Dimensions, leaders and tolerances read their
// overrides through it, from DXF files and from the DWG reader alike.
class TDStyleScan {
 public:
  /// Takes one group of the entity: the variable whose value the group
  /// holds, or 0 when it holds none.
  int Take(TdxfReader& r) {
    const int c = r.Code();
    if (c < 1000) return 0;
    if (c == 1001) {
      acad_ = SameName(Trim(r.GetString()), "ACAD");
      if (state_ != stNone) state_ = stDone;
      return 0;
    }
    if (!acad_ || state_ == stDone) return 0;
    if (state_ == stNone) {
      if (c == 1000 && Trim(r.GetString()) == "DSTYLE") state_ = stNamed;
      return 0;
    }
    if (c == 1002) {
      const std::string brace = Trim(r.GetString());
      if (brace == "}") state_ = stDone;
      else if (brace == "{") state_ = stInside;
      named_ = false;
      return 0;
    }
    if (state_ != stInside) return 0;
    if (named_) {
      named_ = false;
      return variable_;
    }
    if (c == 1070) {
      variable_ = r.GetInt();
      named_ = true;
    }
    return 0;
  }

 private:
  enum { stNone, stNamed, stInside, stDone } state_ = stNone;
  bool acad_ = false, named_ = false;
  int variable_ = 0;
};

TciDXFStyle* StyleByHandle(TdxfReader& r, uint64_t handle) {
  TciDXFTable* st = r.Converter()->Table("STYLE", false);
  return st ? dynamic_cast<TciDXFStyle*>(st->FindEntByHandle(handle, false)) : nullptr;
}

class TdxfLeader : public TdxfSpline {
 public:
  TdxfLeader() { ints[11] = 1; }  // 71 arrow head
  double arrowScale = 0, arrowSize = 0;
  uint64_t blockHandle = 1;
  uint64_t textStyle = 0;
  // The dimension arrows (DIMBLK, DIMBLK1, DIMBLK2) by block-record
  // handle or by name; leaders of earlier releases take their arrow from
  // them.
  struct TArrow {
    uint64_t handle = 0;
    std::string name;
  };
  std::array<TArrow, 3> arrows;
  TDStyleScan overrides;
  double textHeight = 0, textWidth = 0;
  int hookline = 1, hooklineDirection = 1, creation = 3, tad = -1;
  bool hooklineGiven = false;
  TFPoint horizontal{1, 0, 0};
  double gap = 0;
  void ReadOverride() {
    const int variable = overrides.Take(R());
    switch (R().Code()) {
      case 1070:
      case 1071:
        if (variable == 77) tad = R().GetInt();
        break;
      case 1040:
        if (variable == 40) arrowScale = std::fabs(R().GetFloat());
        else if (variable == 41) arrowSize = std::fabs(R().GetFloat());
        else if (variable == 147) gap = R().GetFloat();
        break;
      case 1005:
        if (variable == 340) textStyle = uint64_t(R().GetHandle());
        else if (variable == 341) blockHandle = uint64_t(R().GetHandle());
        else if (variable >= 342 && variable <= 344) arrows[std::size_t(variable - 342)].handle = uint64_t(R().GetHandle());
        break;
      case 1000:
        if (variable >= 5 && variable <= 7) arrows[std::size_t(variable - 5)].name = Trim(R().GetString());
        break;
      default: break;
    }
  }
  // The block of a dimension arrow given to the overrides: by handle, or
  // by name (the block of an arrow kind, made with its built-in geometry
  // when the drawing has none; any other name, the drawing's block of that
  // name). Null when none is given or found.
  TciDXFBlock* ArrowBlock(TciDXFDimensionProperties& p, TciDimNameVal slot, const TArrow& a) {
    TciDXFBlock* b = nullptr;
    if (a.handle) {
      b = R().BlockRecordByHandle(a.handle);
      if (b) p.SetBlocks(slot, b);
      return b;
    }
    const TciDimArrowType kind = GetArrowTypeByName(a.name, cnstArrowNotSet);
    if (kind == cnstArrowNotSet) return nullptr;
    if (kind == 19) {
      b = R().BlockRecordByName(a.name);
      if (b) p.SetBlocks(slot, b);
      return b;
    }
    p.SetArrowTypeEx(kind, slot);
    return p.GetBlocks(slot);
  }
  void ReadProperty() override {
    const int c = R().Code();
    if (c >= 1000) {
      ReadOverride();
      return;
    }
    switch (c) {
      case 40: textHeight = R().GetFloat(); return;
      case 41: textWidth = R().GetFloat(); return;
      case 73: creation = R().GetInt(); return;
      case 74: hooklineDirection = R().GetInt(); return;
      case 75:
        hookline = R().GetInt();
        hooklineGiven = true;
        return;
      case 211: horizontal.X = R().GetFloat(); return;
      case 221: horizontal.Y = R().GetFloat(); return;
      case 231: horizontal.Z = R().GetFloat(); return;
      case 340: return;  // the annotation
      default:
        TdxfSpline::ReadProperty();
    }
  }
  void Commit() override {
    TdxfSpline::Commit();
    auto* l = dynamic_cast<TciDXFLeader*>(entity);
    if (!l) return;
    l->SplinePath = Int(72) == 1;
    TciDXFConverter* conv = R().Converter();
    TciDXFDimensionStyle* style = nullptr;
    if (TciDXFTable* t = conv->Table("DIMSTYLE", false))
      style = dynamic_cast<TciDXFDimensionStyle*>(t->FindEntByName(Trim(strings[3])));
    // Without a style of its own the leader's overrides apply to STANDARD
    // (taking it only when loaded would drop them).
    l->SetDimStyle(style ? style : conv->DimensionStyleByName("STANDARD"));
    TciDXFDimensionProperties& p = *l->GetActualDimStyle();
    p.SetConverter(conv);
    if (textStyle)
      if (TciDXFStyle* st = StyleByHandle(R(), textStyle)) l->SetTextStyle(st);
    TciDXFBlock* blk = ArrowBlock(p, vnDIMBLK, arrows[0]);
    TciDXFBlock* blk1 = ArrowBlock(p, vnDIMBLK1, arrows[1]);
    TciDXFBlock* blk2 = ArrowBlock(p, vnDIMBLK2, arrows[2]);
    // The leader's arrow: its own (341), else the dimension arrows of
    // files written before leaders had one, both ends alike or the first.
    const uint32_t low = uint32_t(blockHandle);
    if (low == 0) l->SetDIMLDRBLK(R().BlockRecordByName(ciDimensionArrowTypeNames[1]));
    else if (low != 1) l->SetDIMLDRBLK(R().BlockRecordByHandle(blockHandle));
    else if (blk1 && blk1 == blk2) l->SetDIMLDRBLK(blk1);
    else if (blk) l->SetDIMLDRBLK(blk);
    if (arrowSize != 0) l->SetArrowSize(arrowSize);
    if (arrowScale != 0) l->SetArrowScale(arrowScale);
    if (tad < 0 && l->GetDimStyle()) tad = l->GetDimStyle()->GetTAD();
    // A hook line stated but not among the vertices (the last segment does
    // not run along the text's direction): its vertex, one arrow size back
    // from the end. Writers that list the hook's vertex leave this alone.
    if (hooklineGiven && hookline == 1 && creation != 3 && l->Controls.size() >= 2) {
      const TFPoint &p = l->Controls[l->Controls.size() - 2], &q = l->Controls.back();
      const double dx = q.X - p.X, dy = q.Y - p.Y, dz = q.Z - p.Z;
      const TFPoint& h = horizontal;
      const double cx = dy * h.Z - dz * h.Y, cy = dz * h.X - dx * h.Z, cz = dx * h.Y - dy * h.X;
      const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (std::sqrt(cx * cx + cy * cy + cz * cz) > 1e-9 * std::max(1.0, len))
        l->DoAdditionalLine(0, hooklineDirection, horizontal, 0, 0, 0);
    }
    if (creation != 3) l->DoAdditionalLine(1, hooklineDirection, horizontal, tad, gap, textWidth);
  }
  void FinishCommit(TciDXFSpline& s) override {
    if (auto* l = dynamic_cast<TciDXFLeader*>(&s)) l->Arrowhead = Int(71) != 0;
  }
};

// What a text and a shape are placed by: the point, the extrusion, the
// height (40), the width factor (41, 1 when not given), the rotation (50)
// and the oblique angle (51).
class TdxfPlacedLikeText : public TdxfEntity {
 public:
  TdxfPlacedLikeText() { reals[1] = 1; }  // 41 width factor

 protected:
  void CommitPlacement(TciDXFText* t) {
    t->SetPoint(points[0]);
    t->SetExtrusion(extrusion);
    t->Height = Real(40);
    t->XScale = Real(41);
    t->Rotation = Real(50);
    t->SetOblique(Real(51));
  }
};

// Texts: TEXT, ATTDEF and ATTRIB.
class TdxfText : public TdxfPlacedLikeText {
 public:
  bool point1Given = false;
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    const int c = R().Code();
    if (c == 1) {
      std::string& s = strings[1];
      for (std::size_t at = s.find("^ "); at != std::string::npos; at = s.find("^ ", at + 1))
        s.erase(at + 1, 1);
    } else if (c == 11) {
      point1Given = true;
    }
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* t = dynamic_cast<TciDXFText*>(entity);
    if (!t) return;
    CommitPlacement(t);
    t->Generation = uint8_t(Int(71));
    t->HAlign = uint8_t(Int(72));
    t->SetTextValue(strings[1]);
    t->StyleName = Trim(strings[7]);
    if (auto* a = dynamic_cast<TciDXFAttdef*>(entity)) {
      // Attributes keep their vertical alignment under 74.
      t->VAlign = uint8_t(Int(74));
      a->SetFlags(Int(70));
      a->Tag = strings[2];
      a->Prompt = strings[3];
    } else {
      t->VAlign = uint8_t(Int(73));
    }
    // Left on the base line the alignment point is unused: writers still
    // put one in the file (often 0,0), and it must not widen the text's box.
    if (point1Given && (t->HAlign != 0 || t->VAlign != 0)) t->Point1 = points[1];
  }
};

// SHAPE: a shape of a shape file by name, placed like a text.
class TdxfShape : public TdxfPlacedLikeText {
 public:
  void Commit() override {
    TdxfEntity::Commit();
    auto* t = dynamic_cast<TciDXFShape*>(entity);
    if (!t) return;
    CommitPlacement(t);
    t->ShapeName = Trim(strings[2]);
  }
};

// TOLERANCE: the frame texts, the point, the direction and the dimension
// style by name; from its DSTYLE data the frame colour (176), the overall
// scale (40), the height (140), the gap (147) and the text style (340).
// A height of its own (40: the DWG reader hands on that of R13 and R14
// files; a DXF TOLERANCE has none) outranks the DSTYLE one.
class TdxfTolerance : public TdxfEntity {
 public:
  TDStyleScan overrides;
  void ReadProperty() override {
    if (R().Code() < 1000) {
      TdxfEntity::ReadProperty();
      return;
    }
    const int variable = overrides.Take(R());
    auto* t = dynamic_cast<TciDXFTolerance*>(entity);
    if (!t || variable == 0) return;
    switch (R().Code()) {
      case 1070:
      case 1071:
        if (variable == 176) t->SetDimlineColor(MakeColorCAD(acIndexColor, uint32_t(R().GetInt())));
        break;
      case 1040:
        if (variable == 40) t->SetDimScaleOverall(float(std::fabs(R().GetFloat())));
        else if (variable == 140) t->Height = std::fabs(R().GetFloat());
        else if (variable == 147) t->SetGap(R().GetFloat());
        break;
      case 1005:
        if (variable == 340)
          if (TciDXFStyle* style = StyleByHandle(R(), uint64_t(R().GetHandle()))) t->StyleName = style->GetName();
        break;
      default: break;
    }
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* m = dynamic_cast<TciDXFTolerance*>(entity);
    if (!m) return;
    m->SetPoint(points[0]);
    m->Direction = points[1];
    m->SetExtrusion(extrusion);
    m->Text = strings[1];
    m->DimStyleName = Trim(strings[3]);
    if (Real(40) != 0) m->Height = std::fabs(Real(40));
  }
};

class TdxfMText : public TdxfEntity {
 public:
  TdxfMText() { reals[4] = 1; ints[11] = 1; }  // 44 line spacing, 71 attachment
  std::string pieces;
  void ReadProperty() override {
    if (R().Code() == 3) {
      pieces += R().GetString();
      return;
    }
    TdxfEntity::ReadProperty();
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* m = dynamic_cast<TciDXFMText*>(entity);
    if (!m) return;
    m->SetPoint(points[0]);
    m->Direction = points[1];
    m->SetExtrusion(extrusion);
    m->Height = Real(40);
    m->Width = Real(41);
    m->LineSpacing = Real(44) > 0 ? Real(44) : 1;
    m->LineSpacingStyle = uint8_t(Int(73) == 2 ? 2 : 1);
    // The cells of a table wrap by characters too.
    if (auto* block = owner ? dynamic_cast<TciDXFBlock*>(owner->entity) : nullptr)
      m->Hyphenation = block->IsAcadTableBlock();
    m->Rotation = Real(50);
    m->Attach = uint8_t(Int(71) >= 1 && Int(71) <= 9 ? Int(71) : 1);
    m->Text = pieces + strings[1];
    m->StyleName = Trim(strings[7]);
  }
};

class TdxfDimension : public TdxfEntity {
 public:
  // DSTYLE data: the variables and their values, in the file's order.
  TDStyleScan overrides;
  std::vector<std::pair<int, double>> dstyle;
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    const int variable = overrides.Take(R());
    if (variable == 0) return;
    switch (R().Code()) {
      case 1070:
      case 1071: dstyle.emplace_back(variable, double(R().GetInt())); break;
      // The text height and the length factor are taken without sign.
      case 1040:
        dstyle.emplace_back(variable, variable == 140 || variable == 144 ? std::fabs(R().GetFloat())
                                                                         : R().GetFloat());
        break;
      case 1005: dstyle.emplace_back(variable, double(uint64_t(R().GetHandle()))); break;
      default: break;
    }
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* d = dynamic_cast<TciDXFDimension*>(entity);
    if (!d) return;
    // The block holds the dimension as drawn, in the dimension's plane.
    d->SetBlockName(Trim(strings[2]));
    d->SetExtrusion(extrusion);
    d->SetFlags(Int(70));
    d->DefPoint = points[0];
    d->TextPoint = points[1];
    d->DefPoint3 = points[3];
    d->DefPoint4 = points[4];
    d->DefPoint5 = points[5];
    d->DefPoint6 = points[6];
    d->Measurement = Real(42);
    d->TextRotation = Real(53);
    d->RotationAngle = Real(50);
    d->Text = strings[1];
    // Without a style of its own: the drawing's current one.
    d->DimStyleName = Trim(strings[3]).empty() ? R().Converter()->HeadVars.DimStyle : Trim(strings[3]);
    // The overrides answer from that style; their text style and arrow
    // blocks are the drawing's.
    d->SetConverter(R().Converter());
    d->ApplyDStyle(dstyle);
  }
};

// HATCH and MPOLYGON: boundary paths of edges or bulged polylines, the
// pattern families, gradient colours; a solid HATCH becomes a curve
// polygon.
class TdxfHatch : public TdxfEntity {
 public:
  enum TEdge { edNone = -1, edPoly, edLine, edArc, edEllipse, edSpline };
  int pathCount = 0;
  int splineFit = -2;
  int pathFlags = 0;
  int path = -1;  // the current boundary path, -1 between paths
  int pathClosed = -1;  // an MPolygon path's closed flag, read before its edge
  TEdge edge = edNone;
  bool gradientOff = false;
  uint8_t rgbColors = 0, indexColors = 0;
  TFPoint elevationPoint;
  // A spline edge's data, made into its edge when it is complete.
  std::vector<TFPoint> sControls, sFit;
  std::vector<double> sKnots, sWeights;
  int sDegree = 3;
  bool sRational = false, sPeriodic = false;
  bool sTangents = false;  // the fit data's end tangents (12 and 13) were read

  bool IsMPolygon() const { return dynamic_cast<TciCADMPolygon*>(entity) != nullptr; }
  TciCADCurvePolygon* Poly() const { return dynamic_cast<TciCADCurvePolygon*>(entity); }
  TciCADHatch* Hatch() const { return dynamic_cast<TciCADHatch*>(entity); }
  Tci2DBoundaryList* Path() const {
    TciCADCurvePolygon* p = Poly();
    return p ? p->GetBoundaryData(path) : nullptr;
  }
  // The edge being read, of its kind.
  template <class T>
  T* Edge() const {
    Tci2DBoundaryList* p = Path();
    return p && edge != edNone && edge != edSpline ? dynamic_cast<T*>(p->Last()) : nullptr;
  }
  TciHatchPatternData* LastPattern() const {
    TciCADHatch* h = Hatch();
    return h && !h->PatternData.Patterns.empty() ? &h->PatternData.Patterns.back() : nullptr;
  }
  void FinishSpline() {
    if (edge != edSpline) return;
    if (Tci2DBoundaryList* p = Path()) {
      auto* e = p->Add(std::make_unique<Tci2DSpline>());
      e->SetDegree(uint8_t(std::clamp(sDegree, 1, 25)));
      e->SetRational(sRational);
      e->SetPeriodic(sPeriodic);
      for (const TFPoint& c : sControls) e->AddControl({c.X, c.Y});
      for (const TFPoint& f : sFit) e->AddFitPoint({f.X, f.Y});
      for (double k : sKnots) e->AddKnot(k);
      for (double w : sWeights) e->AddWeight(w);
      if (sTangents) e->SetTangents({points[2].X, points[2].Y}, {points[3].X, points[3].Y});
    }
    sTangents = false;
    sControls.clear();
    sFit.clear();
    sKnots.clear();
    sWeights.clear();
    sDegree = 3;
    sRational = sPeriodic = false;
    edge = edNone;
  }
  // The polygon keeps two colours; later slots are read and dropped.
  void GradientColor(const TciColorCAD& c, int slot) {
    if (slot > 1) return;
    if (auto* g = dynamic_cast<TciCADGradientPolygon*>(entity)) g->SetGradientColorCAD(uint8_t(slot), c);
  }
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    TciCADCurvePolygon* poly = Poly();
    if (!poly) return;
    const int c = R().Code();
    Tci2DBoundaryList* p = Path();
    auto* line = Edge<Tci2DLine>();
    auto* arc = Edge<Tci2DArc>();  // an elliptic arc too
    auto* ellipse = Edge<Tci2DEllipse>();
    auto* polyline = Edge<Tci2DPolyline>();
    switch (c) {
      case 10:
      case 20:
      case 30:
        if (pathCount == 0) {
          elevationPoint = points[0];
        } else if (p) {
          const bool x = c == 10;
          if (polyline && c != 30) {
            if (x) polyline->AddVertex({points[0].X, 0});
            else if (TF2DPoint* v = polyline->GetLastVertex()) v->Y = points[0].Y;
          } else if (line) {
            line->StartPoint = {points[0].X, points[0].Y};
          } else if (arc) {
            arc->CenterPoint = {points[0].X, points[0].Y};
          } else if (edge == edSpline && c != 30) {
            if (x) sControls.push_back({points[0].X, 0, 0});
            else if (!sControls.empty()) sControls.back().Y = points[0].Y;
          }
        }
        break;
      case 11:
      case 21:
        if (IsMPolygon()) break;
        if (line) line->EndPoint = {points[1].X, points[1].Y};
        else if (ellipse) ellipse->MajorPoint = {points[1].X, points[1].Y};
        else if (edge == edSpline && p) {
          if (c == 11) sFit.push_back({points[1].X, 0, 0});
          else if (!sFit.empty()) sFit.back().Y = points[1].Y;
        }
        break;
      case 12:
      case 22:
      case 13:
      case 23:
        if (edge == edSpline) sTangents = true;
        break;
      case 40:
        if (arc) arc->Radius = Real(40);  // an elliptic arc's axis ratio
        else if (edge == edSpline && p) sKnots.push_back(Real(40));
        break;
      case 41:
        if (TciCADHatch* h = Hatch()) h->PatternData.PatternScale = Real(41);
        break;
      case 42:
        if (polyline && polyline->GetVertexesCount() > 0) {
          // The bulge of the last vertex read.
          const int last = polyline->GetVertexesCount() - 1;
          if (polyline->GetBulgesCount() > last) polyline->SetBulge(last, Real(42));
          else polyline->AddBulge(Real(42));
        } else if (edge == edSpline && p) sWeights.push_back(Real(42));
        break;
      case 43:
      case 44:
        if (TciHatchPatternData* d = LastPattern()) (c == 43 ? d->BasePoint.X : d->BasePoint.Y) = Real(c);
        break;
      case 45:
      case 46:
        if (TciHatchPatternData* d = LastPattern()) (c == 45 ? d->Offset.X : d->Offset.Y) = Real(c);
        break;
      case 49:
        if (TciHatchPatternData* d = LastPattern(); d && d->Dashed) d->Lines.push_back(Real(49));
        break;
      case 50:
      case 51:
        if (arc) (c == 50 ? arc->StartParam : arc->EndParam) = Real(c);
        break;
      case 52:
        if (TciCADHatch* h = Hatch()) h->PatternData.PatternAngle = Real(52);
        break;
      case 53:
        if (TciCADHatch* h = Hatch()) {
          TciHatchPatternData d;
          d.LineAngle = Real(53);
          h->PatternData.Patterns.push_back(d);
        }
        break;
      case 63:
        if (auto* m = dynamic_cast<TciCADMPolygon*>(entity)) {
          m->FillColor = MakeColorCAD(acIndexColor, uint32_t(Int(63)));
        } else {
          GradientColor(MakeColorCAD(acIndexColor, uint32_t(Int(63))), uint8_t(rgbColors + indexColors));
          if (indexColors < 255) ++indexColors;
        }
        break;
      case 72: {
        FinishSpline();
        if (!p) {
          poly->AddBoundaryList(uint32_t(pathFlags));
          path = poly->GetBoundaryDataCount() - 1;
          p = Path();
        }
        if (IsMPolygon() || (pathFlags & 2)) {
          // A polyline path is one edge; its 72 is its bulge flag.
          if (edge != edPoly) {
            auto* added = p->Add(std::make_unique<Tci2DPolyline>());
            if (pathClosed >= 0) added->SetClosed(pathClosed != 0);
          }
          edge = edPoly;
          break;
        }
        splineFit = -2;
        edge = edNone;
        const int kind = R().GetInt();
        if (kind >= 1 && kind <= 3) {
          if (kind == 1) p->Add(std::make_unique<Tci2DLine>());
          else if (kind == 2) p->Add(std::make_unique<Tci2DArc>());
          else p->Add(std::make_unique<Tci2DEllipse>());
          edge = TEdge(kind);
        } else if (kind == 4) {
          edge = edSpline;
          points[2] = points[3] = TFPoint{};  // its end tangents, when it has them
          if (R().Converter()->HeadVars.Version >= acR2010) splineFit = -1;
        }
        break;
      }
      case 73:
        if (polyline) polyline->SetClosed(Int(73) != 0);
        else if (IsMPolygon()) pathClosed = Int(73);
        else if (arc) arc->SetCounterClockWise(Int(73) == 1);
        else if (edge == edSpline) sRational = Int(73) == 1;
        break;
      case 74:
        if (edge == edSpline) sPeriodic = Int(74) == 1;
        break;
      case 79:
        if (TciHatchPatternData* d = LastPattern()) {
          d->DashCount = Int(79);
          d->Dashed = d->DashCount > 0;
        }
        break;
      case 91:
        pathCount = R().GetInt();
        break;
      case 92:
        FinishSpline();
        pathFlags = R().GetInt();
        path = -1;
        pathClosed = -1;
        edge = edNone;
        break;
      case 94:
        if (edge == edSpline) sDegree = R().GetInt();
        break;
      case 97:
        if (splineFit == -1) {
          splineFit = R().GetInt();
        } else {
          FinishSpline();
          path = -1;
          edge = edNone;
        }
        break;
      case 421:
        GradientColor(MakeColorCAD(acRGBColor, BGRToRGB(uint32_t(R().GetInt()))), rgbColors);
        if (rgbColors < 255) ++rgbColors;
        break;
      case 450:
        gradientOff = R().GetInt() == 0;
        break;
      case 460:
        if (auto* g = dynamic_cast<TciCADGradientPolygon*>(entity))
          g->SetGradientAngle(R().GetFloat() * 57.29577951308232);
        break;
      case 461:
        // A gradient moved off its centre; a shift of a millionth or less is
        // none (writers leave such dust where they mean 0).
        if (auto* g = dynamic_cast<TciCADGradientPolygon*>(entity))
          g->Unshifted = std::fabs(R().GetFloat()) < 0.000001;
        break;
      case 470:
        if (auto* g = dynamic_cast<TciCADGradientPolygon*>(entity))
          g->SetGradientName(gradientOff ? std::string() : R().GetString());
        break;
      default:
        break;
    }
  }
  void Commit() override {
    FinishSpline();
    TdxfEntity::Commit();
    TciCADCurvePolygon* poly = Poly();
    if (!poly) return;
    poly->SetElevation(elevationPoint);
    poly->SetExtrusion(extrusion);
    if (auto* m = dynamic_cast<TciCADMPolygon*>(entity)) {
      m->Offset = {points[1].X, points[1].Y};
      m->SetHatchName(Trim(strings[2]));
      m->SetSolidFill(Int(71) & 1);
      return;
    }
    TciCADHatch* h = Hatch();
    if (!h) return;
    h->SetHatchName(Trim(strings[2]));
    if ((Int(70) & 1) == 0) return;
    // A solid fill: a curve polygon takes the hatch's place.
    auto* solid = new TciCADCurvePolygon;
    solid->SetHandle(h->GetHandle());
    solid->AssignCommonProperties(*h);
    solid->SetElevation(elevationPoint);
    solid->SetExtrusion(extrusion);
    // The paths move over rather than being copied.
    std::swap(solid->BoundaryData()->Boundaries, h->BoundaryData()->Boundaries);
    solid->Unshifted = h->Unshifted;
    solid->SetGradientAngle(h->GetGradientAngle());
    solid->SetGradientColorCAD(0, h->GetGradientColorCAD(0));
    solid->SetGradientColorCAD(1, h->GetGradientColorCAD(1));
    if (!gradientOff && h->GetGradientType() != gtNone) solid->SetGradientName(h->GetGradientName());
    delete entity;
    entity = solid;
  }
};

class TdxfInsert : public TdxfEntity {
 public:
  TdxfInsert() { reals[1] = reals[2] = reals[3] = 1; }
  // Extended data of an insert made by another application: after its
  // name (1001), a 1070 announces a DXF code and the next item gives its
  // value; the class name (1000 while nothing is announced) and the type
  // (announced as 70) choose a registered class to read it as.
  void ReadProperty() override {
    const int c = R().Code();
    if (c < 1000) {
      TdxfEntity::ReadProperty();
      return;
    }
    auto data = [this]() -> TciCADExtendedData& {
      if (!ext_) ext_ = std::make_unique<TciCADExtendedData>();
      return *ext_;
    };
    auto in = [this](int a, int b) { return pending_ >= a && pending_ <= b; };
    switch (c) {
      case 1001: app_ = Upper(R().GetString()); break;
      case 1000:
        if (pending_ == 0) className_ = Upper(R().GetString());
        else if (in(470, 474)) data().AddString(int16_t(pending_), R().GetString(), 1000);
        break;
      case 1070: {
        const int v = R().GetInt();
        if (in(60, 69) || in(71, 74)) {
          data().AddByte(int16_t(pending_), uint8_t(v), 1070);
          pending_ = 0;
        } else if (pending_ == 70) {
          type_ = v;
          pending_ = 0;
        } else {
          pending_ = v;
        }
        break;
      }
      case 1071:
        if (in(440, 448)) data().AddInt(int16_t(pending_), int32_t(R().GetInt()), 1071);
        break;
      case 1040:
        if (in(120, 127)) data().AddSingle(int16_t(pending_), float(R().GetFloat()), 1040);
        else if (in(130, 131)) data().AddDouble(int16_t(pending_), R().GetFloat(), 1040);
        break;
      case 1010:
      case 1020:
      case 1030: {
        const bool two = in(16, 19);
        if (!in(10, 15) && !two) break;
        TciCADExtendedData& d = data();
        if (c == 1010 || d.GetDataCount() == 0) {
          if (two) d.AddPoint2D(int16_t(pending_), {0, 0}, 1010);
          else d.AddPoint(int16_t(pending_), {0, 0, 0}, 1010);
        }
        const int last = d.GetDataCount() - 1;
        const double v = R().GetFloat();
        if (d.GetDataType(last) == edtF2DPoint) {
          if (c == 1030) {
            d.ChangeType(last, edtF3DPoint);
          } else {
            TF2DPoint p;
            d.GetDataPoint2D(last, p);
            (c == 1010 ? p.X : p.Y) = v;
            d.SetDataPoint2D(last, p);
            break;
          }
        }
        TFPoint p;
        d.GetDataPoint(last, p);
        (c == 1010 ? p.X : c == 1020 ? p.Y : p.Z) = v;
        d.SetDataPoint(last, p);
        break;
      }
      case 1005:
      case 1041:
      case 1042:
        break;
      default:
        TdxfEntity::ReadProperty();
    }
  }
  void Commit() override {
    // An insert of an application named in the file's last comment whose
    // data names a class of the registry becomes an entity of that class
    // (its values are the insert's, set below).
    if (ext_ && !app_.empty() && className_ == cnstGroupTypeName[2] && entity &&
        entity->ClassType() == TciDXFInsert::StaticClass() &&
        R().GetComment().find(app_) != std::string::npos) {
      if (TciDXFEntity* e = CreateRegEntity(className_, type_, R().Converter(), ext_.get())) {
        if (auto* ins = dynamic_cast<TciDXFInsert*>(e)) ins->SetBlock(nullptr);  // the file's block is its
        delete entity;
        entity = e;
      }
    }
    // Columns (70) or rows (71) beyond one: a multiple insert.
    const int cols = Int(70), rows = Int(71);
    if ((cols > 1 || rows > 1) && entity && entity->ClassType() == TciDXFInsert::StaticClass()) {
      auto* m = new TciCADMInsert;
      m->SetConverter(R().Converter());
      m->SetNumCols(cols);
      m->SetNumRows(rows);
      m->ColSpacing = Real(44);
      m->RowSpacing = Real(45);
      delete entity;
      entity = m;
    }
    TdxfEntity::Commit();
    auto* ins = dynamic_cast<TciDXFInsert*>(entity);
    if (!ins) return;
    ins->SetBlockName(Trim(strings[2]));
    ins->Point = points[0];
    ins->Scale = {Real(41), Real(42), Real(43)};
    ins->SetAngle(Real(50));
    ins->SetExtrusion(extrusion);
    // Its extension dictionary may hold a clip (read with the objects).
    if (xdict && handle && ins->ClassType() == TciDXFInsert::StaticClass())
      R().NoteClippable(handle, xdict, Trim(strings[2]));
  }

 private:
  std::string app_, className_;
  int type_ = 0, pending_ = 0;
  std::unique_ptr<TciCADExtendedData> ext_;
};

// ---- objects

// ACAD_TABLE: the insert of the table's block and the grid of cells, read
// in the file's order: sizes, override flags, row heights, column widths,
// then the cells row by row, each opened by 171.
class TdxfAcadTable : public TdxfInsert {
 public:
  void ReadProperty() override {
    auto* t = dynamic_cast<TciDXFAcadTable*>(entity);
    if (!t) {
      TdxfInsert::ReadProperty();
      return;
    }
    const int c = R().Code();
    auto cell = [&]() { return t->GetCell(col_, row_); };
    auto index = [&]() { return MakeColorCAD(acIndexColor, uint32_t(R().GetInt())); };
    TciAcadTableCell* k = nullptr;
    // A cell's value (2007 and later: from "CELL_VALUE" to "ACVALUE_END")
    // has groups of its own that name other things outside it (90 the
    // table's flags, 140 the text height ...). A text cell without a text
    // of its own takes the value's text, or the text the value shows. A
    // value of a kind (90 not 0) gives the cell its data type and unit (94);
    // an empty one leaves both to the table style.
    if (c == 301 && R().GetString() == "CELL_VALUE") {
      inValue_ = true;
      valueType_ = valueUnit_ = 0;
      valueText_.clear();
      shownText_.clear();
      return;
    }
    if (inValue_) {
      if (c == 90) valueType_ = R().GetInt();
      else if (c == 94) valueUnit_ = R().GetInt();
      else if (c == 1 || c == 2 || c == 3) valueText_ += R().GetString();
      else if (c == 302) shownText_ += R().GetString();
      else if (c == 304) {
        inValue_ = false;
        if (!(k = cell())) return;
        if (k->IsText && k->Text.empty()) k->Text = valueType_ == 4 ? valueText_ : shownText_;
        if (valueType_ != 0) {
          k->DataType = valueType_;
          k->UnitType = valueUnit_;
          k->PropInit |= cpDataType | cpUnitType;
        }
      }
      return;
    }
    switch (c) {
      case 1: case 3: if ((k = cell())) k->Text += R().GetString(); return;
      case 7: if ((k = cell())) k->TextStyle = Trim(R().GetString()), k->PropInit |= cpTextStyle; return;
      case 40: t->HorzCellMargin = R().GetFloat(), t->OwnMargins |= 1; return;
      case 41: t->VertCellMargin = R().GetFloat(), t->OwnMargins |= 2; return;
      case 63:
        if ((k = cell())) {
          // A fill colour turns the background on unless it is 7.
          k->FillColor = index();
          k->PropInit |= cpFillColor;
          if (!(k->PropInit & cpBkColorOn)) k->BkColorOn = k->FillColor.Color != 7, k->PropInit |= cpBkColorOn;
        }
        return;
      case 64: if ((k = cell())) k->TextColor = index(), k->PropInit |= cpTextColor; return;
      case 65: case 66: case 67: case 68: case 69:
        if ((k = cell())) k->Borders[std::size_t(c - 64)].Color = index(), k->OwnValues |= CellBorderBit(0, c - 64);
        return;
      case 70: t->FlowDirection = R().GetInt(); return;
      case 90: t->TableFlags = R().GetInt(); return;
      case 91: if (!widthsDone_) t->SetNumRows(R().GetInt()); return;
      case 92: if (subclass_ && !widthsDone_) t->SetNumCols(R().GetInt()); return;
      case 93: case 94: case 95: case 96:
        if (!widthsDone_) t->OverrideFlags = uint8_t(t->OverrideFlags | ((R().GetInt() & 0xFF) << (c - 93)));
        return;
      case 100: subclass_ = R().GetString() == "AcDbTable"; return;
      case 140: if ((k = cell())) k->TextHeight = R().GetFloat(), k->OwnValues |= 0x20; return;
      case 141:
        t->SetRowHeight(row_, R().GetFloat());
        if (++row_ >= t->GetNumRows()) row_ = 0;
        return;
      case 142:
        t->SetColWidth(col_, R().GetFloat());
        if (++col_ >= t->GetNumCols()) col_ = -1, widthsDone_ = true;
        return;
      case 144: if ((k = cell())) k->BlockScale = float(R().GetFloat()); return;
      case 145: if ((k = cell())) k->Rotation = float(R().GetFloat()); return;
      case 170: if ((k = cell())) k->Alignment = R().GetInt(), k->PropInit |= cpAlignment; return;
      case 171:
        if (++col_ >= t->GetNumCols()) col_ = 0, ++row_;
        if ((k = cell())) k->IsText = R().GetInt() == 1;
        return;
      case 172: if ((k = cell())) k->Flags = R().GetInt(); return;
      case 173: if ((k = cell())) k->MergedValue = R().GetInt(); return;
      case 174: if ((k = cell())) k->AutoFit = R().GetInt() == 1; return;
      case 175: if ((k = cell())) k->MergedWidth = R().GetInt(); return;
      case 176: if ((k = cell())) k->MergedHeight = R().GetInt(); return;
      case 177: if ((k = cell())) k->OverrideFlag = R().GetInt(); return;
      case 178: if ((k = cell())) k->VirtualEdge = R().GetInt() == 1; return;
      case 179: if ((k = cell())) k->NumAttdefs = R().GetInt(); return;
      case 280: t->TitleSuppressed = R().GetInt() == 1; return;
      case 281: t->HeaderSuppressed = R().GetInt() == 1; return;
      case 283: if ((k = cell())) k->BkColorOn = R().GetInt() == 1, k->PropInit |= cpBkColorOn; return;
      case 300: if ((k = cell())) k->AttdefValue = R().GetString(); return;
      case 331: if ((k = cell())) k->AttdefHandle = uint64_t(R().GetHandle()); return;
      case 340: if ((k = cell())) k->BlockRecordHandle = uint64_t(R().GetHandle()); return;
      case 342: t->TableStyleHandle = uint64_t(R().GetHandle()); return;
      case 343: t->BlockRecordHandle = uint64_t(R().GetHandle()); return;
      case 344: if ((k = cell())) k->FieldHandle = uint64_t(R().GetHandle()); return;
      default: break;
    }
    if (c >= 274 && c <= 279) {
      if ((k = cell())) {
        const int v = R().GetInt();
        k->Borders[std::size_t(c - 274)].LineWeight = v > 0 ? v / 100.0 : v;
        k->OwnValues |= CellBorderBit(1, c - 274);
      }
      return;
    }
    if (c >= 284 && c <= 289) {
      if ((k = cell())) k->Borders[std::size_t(c - 284)].Visible = R().GetInt() == 1, k->OwnValues |= CellBorderBit(2, c - 284);
      return;
    }
    TdxfInsert::ReadProperty();
  }
  void Commit() override {
    TdxfInsert::Commit();
    hasChildren = false;
    if (auto* t = dynamic_cast<TciDXFAcadTable*>(entity)) t->Direction = points[1];
  }

 private:
  int col_ = 0, row_ = 0;
  bool widthsDone_ = false, subclass_ = false, inValue_ = false;
  int valueType_ = 0, valueUnit_ = 0;
  std::string valueText_, shownText_;
};

// MLINE: vertices with their element parameters; the style by name.
class TdxfMLine : public TdxfEntity {
 public:
  ~TdxfMLine() override { delete vertex; }
  TciMVertex* vertex = nullptr;
  void Flush() {
    auto* m = dynamic_cast<TciCADMLine*>(entity);
    if (vertex && m) {
      vertex->Complete();
      vertex->Point = points[1];
      vertex->Direction = points[2];
      vertex->Miter = points[3];
      if (m->AddEntity(vertex) >= 0) vertex = nullptr;
    }
    delete vertex;
    vertex = new TciMVertex;
  }
  void ReadProperty() override {
    const int c = R().Code();
    if (c == 11) Flush();
    TdxfEntity::ReadProperty();
    if (!vertex) return;
    if (c == 41) vertex->Add(float(R().GetFloat()));
    else if (c == 74) vertex->NewList();
  }
  void Commit() override {
    if (vertex) Flush();
    delete vertex;
    vertex = nullptr;
    TdxfEntity::Commit();
    auto* m = dynamic_cast<TciCADMLine*>(entity);
    if (!m) return;
    m->StartPoint = points[0];
    m->SetExtrusion(extrusion);
    m->ScaleFactor = Real(40);
    m->Justify = uint8_t(Int(70));
    m->SetMLineFlags(Int(71));
    m->SetStyleName(Trim(strings[2]));
  }
};

// MLINESTYLE objects: the fill and the elements (offset, colour, line
// type), filed in the drawing's multiline styles.
class TdxfMLineStyle : public TdxfEntity {
 public:
  struct TElement {
    double Offset = 0;
    int Color = 256;
    std::string LineType;
  };
  std::vector<TElement> elements;
  int fillColor = 256;
  bool inElements = false;
  void ReadProperty() override {
    const int c = R().Code();
    if (c == 71) inElements = true;
    if (c == 49) {
      elements.emplace_back();
      elements.back().Offset = R().GetFloat();
    } else if (c == 62) {
      if (!inElements) fillColor = R().GetInt();
      else if (!elements.empty()) elements.back().Color = R().GetInt();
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
    st->FillColor = MakeColorCAD(acIndexColor, uint32_t(fillColor));
    for (const TElement& e : elements)
      st->NewEntry(e.Offset, MakeColorCAD(acIndexColor, uint32_t(e.Color)),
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
    }
  }
  std::string name;
  int tab = 0;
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
std::unique_ptr<TdxfObject> Make() {
  return std::make_unique<T>();
}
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
      if (auto* s = dynamic_cast<TciDXFStoredEntity*>(child->entity)) s->DxfName = it->first;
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

void TdxfReader::SetData(const char* begin, const char* end) {
  begin_ = pos_ = begin;
  end_ = end;
  valueStart_ = begin;
  valueLength_ = -1;
}

void TdxfReader::SkipSpaces() {
  while (pos_ < end_ && *pos_ == ' ') ++pos_;
}

void TdxfReader::SkipLine() {
  while (pos_ < end_ && *pos_ != '\r' && *pos_ != '\n') ++pos_;
}

bool TdxfReader::EndNumber() {
  if (pos_ >= end_ || *pos_ == '\r' || *pos_ == '\n') return true;
  if (*pos_ == ' ') {
    SkipSpaces();
    return true;
  }
  SkipLine();
  return false;
}

int32_t TdxfReader::ParseInt() {
  uint32_t v = 0;
  bool neg = false;
  if (pos_ < end_ && (*pos_ == '-' || *pos_ == '+')) neg = *pos_++ == '-';
  while (pos_ < end_ && *pos_ >= '0' && *pos_ <= '9') v = v * 10 + uint32_t(*pos_++ - '0');
  if (!EndNumber()) v = 0;
  if (neg) v = 0u - v;
  return int32_t(v);
}

double TdxfReader::ParseFloat() {
  // The digits are gathered into a plain number text and read exactly.
  char buf[512];
  std::size_t n = 0;
  auto put = [&](char c) {
    if (n < sizeof buf - 1) buf[n++] = c;
  };
  bool neg = false;
  if (pos_ < end_ && (*pos_ == '-' || *pos_ == '+')) neg = *pos_++ == '-';
  std::size_t intDigits = 0;
  while (pos_ < end_ && *pos_ >= '0' && *pos_ <= '9') {
    put(*pos_++);
    ++intDigits;
  }
  if (intDigits == 0) put('0');
  std::size_t mantissaEnd = n;
  if (pos_ < end_ && (*pos_ == '.' || *pos_ == ',')) {
    while (pos_ < end_ && !(*pos_ >= '0' && *pos_ <= '9') && *pos_ != '\r' && *pos_ != '\n' &&
           *pos_ != 'E' && *pos_ != 'e')
      ++pos_;
    put('.');
    while (pos_ < end_ && *pos_ >= '0' && *pos_ <= '9') put(*pos_++);
    mantissaEnd = n;
  }
  if (pos_ < end_ && (*pos_ == 'E' || *pos_ == 'e')) {
    ++pos_;
    put('e');
    if (pos_ < end_ && (*pos_ == '-' || *pos_ == '+')) put(*pos_++);
    std::size_t digits = 0;
    while (pos_ < end_ && *pos_ >= '0' && *pos_ <= '9') {
      put(*pos_++);
      ++digits;
    }
    if (digits == 0) put('0');
  }
  const bool complete = EndNumber();
  double v = 0;
  if (complete) {
    std::from_chars(buf, buf + n, v);
    if (neg) v = -v;
  } else {
    // The digits read so far, without sign or scale.
    std::size_t k = 0;
    char digits[512];
    for (std::size_t i = 0; i < mantissaEnd; ++i)
      if (buf[i] != '.') digits[k++] = buf[i];
    std::from_chars(digits, digits + k, v);
  }
  return v;
}

uint64_t TdxfReader::ParseHex() {
  uint64_t v = 0;
  while (pos_ < end_ && IsHexDigit(*pos_)) v = (v << 4) | uint64_t(HexValue(*pos_++));
  if (!EndNumber()) v = 0;
  return v;
}

void TdxfReader::TellPosition() {
  const int64_t size = end_ - begin_, done = pos_ - begin_;
  if (ProgressSpan <= 0) conv_->ReadAt(ProgressBase + done);
  else if (size > 0) conv_->ReadAt(ProgressBase + int64_t(double(done) / double(size) * double(ProgressSpan)));
}

void TdxfReader::ReadGroup() {
  CountGroup();
  SkipSpaces();
  code_ = ParseInt();
  if (pos_ < end_ && *pos_ == '\r') ++pos_;
  if (pos_ < end_ && *pos_ == '\n') ++pos_;
  ++lines_;
  valueStart_ = pos_;
  valueLength_ = -1;
  if (pos_ >= end_) {
    // The data ended on a code line: the group is the last one.
    code_ = 0;
    value_ = "SEQEND";
    return;
  }
  SkipSpaces();
  switch (kValueKind(code_)) {
    case 1: int_ = ParseInt(); break;
    case 2: real_ = ParseFloat(); break;
    case 8: handle_ = ParseHex(); break;
    default: SkipLine(); break;
  }
  // The value keeps its leading spaces, never its trailing line end.
  const char* e = pos_;
  while (e > valueStart_ && (e[-1] == '\r' || e[-1] == '\n')) --e;
  valueLength_ = int32_t(e - valueStart_);
  if (code_ == 0) {
    const char* t = e;
    while (t > valueStart_ && (t[-1] == ' ' || t[-1] == '\t')) --t;
    if (t - valueStart_ == 3 && std::memcmp(valueStart_, "EOF", 3) == 0) sawEndMark_ = true;
  }
  while (pos_ < end_ && (*pos_ == '\r' || *pos_ == '\n')) {
    if (*pos_ == '\r') ++pos_;
    if (pos_ < end_ && *pos_ == '\n') ++pos_;
  }
  ++lines_;
  if (pos_ >= end_) {
    valueLength_ = -1;
    code_ = 0;
    value_ = "SEQEND";
  }
}

const std::string& TdxfReader::GetString() {
  if (valueLength_ >= 0) {
    value_.assign(valueStart_, std::size_t(valueLength_));
    valueLength_ = -1;
    // Text files write a control character as "^" and the character 64
    // places further ("^J" a line feed); binary files keep it as it is.
    if (value_.find('^') != std::string::npos) {
      std::string out;
      out.reserve(value_.size());
      for (std::size_t i = 0; i < value_.size(); ++i) {
        const char c = i + 1 < value_.size() ? value_[i + 1] : 0;
        if (value_[i] == '^' && c >= '@' && c <= '_') {
          out += char(c - '@');
          ++i;
        } else {
          out += value_[i];
        }
      }
      value_ = std::move(out);
    }
  }
  return value_;
}

int32_t TdxfReader::GetInt() {
  if (kValueKind(code_) == 1) return int_;
  std::string t = Trim(GetString());
  int32_t v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) v = 0;
  int_ = v;
  return v;
}

double TdxfReader::GetFloat() {
  if (kValueKind(code_) == 2) return real_;
  real_ = double(ConvToFloatDef(Trim(GetString()), 0));
  return real_;
}

int64_t TdxfReader::GetHandle() {
  if (kValueKind(code_) == 8) return int64_t(handle_);
  handle_ = uint64_t(StringHexToIntDef(Trim(GetString()), 0));
  return int64_t(handle_);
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

TdxfBinReader::TdxfBinReader(TciDXFConverter* conv, int codeWidth)
    : TdxfReader(conv), width_(codeWidth == 2 ? 2 : 1) {}

void TdxfBinReader::ReadGroup() {
  CountGroup();
  code_ = 0;
  int_ = 0;
  real_ = 0;
  if (pos_ >= end_) {
    value_ = "SEQEND";
    valueLength_ = -1;
    return;
  }
  uint32_t code = 0;
  for (int i = 0; i < width_ && pos_ < end_; ++i)
    code |= uint32_t(static_cast<unsigned char>(*pos_++)) << (8 * i);
  code_ = int32_t(code);
  valueLength_ = -1;
  valueStart_ = pos_;
  auto need = [&](std::size_t n) {
    if (std::size_t(end_ - pos_) < n) {
      // A value cut short by the end of the data.
      pos_ = end_;
      return false;
    }
    return true;
  };
  auto le = [&](int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(static_cast<unsigned char>(pos_[i])) << (8 * i);
    pos_ += n;
    return v;
  };
  switch (BinaryKind(code_)) {
    case 1: {
      const char* z = static_cast<const char*>(std::memchr(pos_, 0, std::size_t(end_ - pos_)));
      const char* stop = z ? z : end_;
      valueLength_ = int32_t(stop - valueStart_);
      pos_ = z ? z + 1 : end_;
      break;
    }
    case 2:
      if (need(8)) {
        uint64_t bits = le(8);
        std::memcpy(&real_, &bits, 8);
      }
      break;
    case 3:
      if (need(2)) int_ = int16_t(uint16_t(le(2)));
      break;
    case 4:
      if (need(4)) int_ = int32_t(uint32_t(le(4)));
      break;
    case 5:
      if (need(1)) int_ = int32_t(le(1));
      break;
    case 7:
      // A 64-bit number: its text, and as an integer within 32 bits.
      if (need(8)) {
        const int64_t v = int64_t(le(8));
        value_ = std::to_string(v);
        int_ = int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
      }
      break;
    case 6: {
      if (!need(1)) break;
      std::size_t n = std::size_t(le(1));
      n = std::min(n, std::size_t(end_ - pos_));
      static const char kHex[] = "0123456789ABCDEF";
      value_.clear();
      for (std::size_t i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(pos_[i]);
        value_ += kHex[b >> 4];
        value_ += kHex[b & 15];
      }
      pos_ += n;
      break;
    }
    default: {
      char buf[80];
      std::snprintf(buf, sizeof buf, "Illegal group code %d at %.8x", code_,
                    unsigned((pos_ - begin_) + 20));
      throw std::runtime_error(buf);
    }
  }
  if (valueLength_ < 0 && BinaryKind(code_) != 6 && BinaryKind(code_) != 7) value_.clear();
  if (code_ == 0 && valueLength_ == 3 && std::memcmp(valueStart_, "EOF", 3) == 0) sawEndMark_ = true;
}

int64_t TdxfBinReader::GetHandle() {
  handle_ = uint64_t(StringHexToIntDef(Trim(GetString()), 0));
  return int64_t(handle_);
}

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
  if (conv_->HeadVars.TileMode == 0) return conv_->GetLayout(1);
  // A drawing laid out on paper alone (an R12 DWG does not give its
  // TILEMODE) shows its first paper layout rather than an empty model.
  auto count = [](TciDXFLayout* l) {
    TciDXFBlock* b = l ? l->GetPaperSpaceBlock() : nullptr;
    return b ? b->GetCount() : 0;
  };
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
