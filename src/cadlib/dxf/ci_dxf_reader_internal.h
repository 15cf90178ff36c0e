#pragma once
// The DXF reader's object tree, shared by its sources: the base objects
// every reader object derives from, the helpers they share, and the
// makers of the reader objects each source defines for the table of object
// names (ci_dxf_reader.cpp). Private to this folder.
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
#include "cadlib/base/ci_fast_cast.h"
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
namespace dxf {

inline std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

inline bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

inline std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

// Nesting of reader objects deeper than this reads the deeper objects as
// siblings: a file could otherwise nest children without end.
constexpr int kMaxDepth = 64;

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
    if (auto* oe = FastCast<TciDXFObjectEntity>(entity)) {
      oe->SetLineTypeScale(Real(48));
      oe->SetVisibility(Int(60) == 0);
    }
    TciColorCAD color = MakeColorCAD(acIndexColor, uint32_t(Int(62)));
    if (trueColor != 0x1FFFFFFF) color = MakeColorCAD(acRGBColor, trueColor);
    // The colour-book colour of the name is linked after the objects.
    color.AlbumString = colorName;
    entity->SetColorCAD(color);
    hasChildren = hasChildren || FastCast<TciDXFNamedGroup>(entity) != nullptr;
    entity->SetLineWeight(lineWeight > 0 ? lineWeight / 100 : lineWeight);
    // Texts find their fields through their extension dictionaries.
    if (auto* t = FastCast<TciDXFText>(entity)) t->ExtDictHandle = xdict;
    else if (auto* m = FastCast<TciDXFMText>(entity)) m->ExtDictHandle = xdict;
  }
};

// Objects that end others.
class TdxfTerminator : public TdxfEntity {
 public:
  explicit TdxfTerminator(TTerminator t) { terminator = t; }
};

// ---- header

// Hexadecimal text to bytes; a character that is no digit counts as 0 and
// an odd last digit is dropped.
inline std::string HexToBinary(const std::string& hex) {
  // A digit's value by its byte (a byte that is no digit counts as 0).
  static constexpr auto kDigit = [] {
    std::array<uint8_t, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = uint8_t(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) t[c] = uint8_t(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) t[c] = uint8_t(c - 'a' + 10);
    return t;
  }();
  std::string out(hex.size() / 2, '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(hex.data());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = char(kDigit[in[2 * i]] << 4 | kDigit[in[2 * i + 1]]);
  return out;
}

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

inline TciDXFStyle* StyleByHandle(TdxfReader& r, uint64_t handle) {
  TciDXFTable* st = r.Converter()->Table("STYLE", false);
  return st ? dynamic_cast<TciDXFStyle*>(st->FindEntByHandle(handle, false)) : nullptr;
}

// The reader objects of the other sources, made through `Make`.
class TdxfTable;
class TdxfPenTableItem;
class TdxfLayer;
class TdxfLType;
class TdxfStyle;
class TdxfDimStyle;
class TdxfBlockRecord;
class TdxfBlock;
class TdxfVport;
class TdxfLine;
class TdxfPoint;
class TdxfCircle;
class TdxfEllipse;
class TdxfVertex;
class TdxfPolyLine;
class TdxfLWPline;
class TdxfSpline;
class TdxfHelix;
class TdxfLeader;
class TdxfMLine;
class TdxfText;
class TdxfShape;
class TdxfTolerance;
class TdxfMText;
class TdxfDimension;
class TdxfHatch;
class TdxfInsert;
class TdxfAcadTable;
class TdxfViewport;
class TdxfImageDef;
class TdxfOLE;
class TdxfProxy;
class TdxfAcis;
class TdxfMLineStyle;
class TdxfLayoutObj;
class TdxfImageVariables;
class TdxfDbColor;
class TdxfPlotSettings;
class TdxfDictionary;
class TdxfSpatialFilter;
class TdxfSortEntsTable;
class TdxfDimAssoc;
class TdxfField;
class TdxfFieldList;
class TdxfAcadTableStyle;
class TdxfDictionaryVar;
template <class TFrame>
class TdxfRasterFrame;
using TdxfImageEnt = TdxfRasterFrame<TciDXFImageEnt>;
using TdxfWipeout = TdxfRasterFrame<TciCADWipeout>;

// A reader object of kind `T`; each source instantiates it for the kinds it
// defines, so that the table of object names needs only their names.
template <class T>
std::unique_ptr<TdxfObject> Make() {
  return std::make_unique<T>();
}
extern template std::unique_ptr<TdxfObject> Make<TdxfTable>();
extern template std::unique_ptr<TdxfObject> Make<TdxfPenTableItem>();
extern template std::unique_ptr<TdxfObject> Make<TdxfLayer>();
extern template std::unique_ptr<TdxfObject> Make<TdxfLType>();
extern template std::unique_ptr<TdxfObject> Make<TdxfStyle>();
extern template std::unique_ptr<TdxfObject> Make<TdxfDimStyle>();
extern template std::unique_ptr<TdxfObject> Make<TdxfBlockRecord>();
extern template std::unique_ptr<TdxfObject> Make<TdxfBlock>();
extern template std::unique_ptr<TdxfObject> Make<TdxfVport>();
extern template std::unique_ptr<TdxfObject> Make<TdxfLine>();
extern template std::unique_ptr<TdxfObject> Make<TdxfPoint>();
extern template std::unique_ptr<TdxfObject> Make<TdxfCircle>();
extern template std::unique_ptr<TdxfObject> Make<TdxfEllipse>();
extern template std::unique_ptr<TdxfObject> Make<TdxfVertex>();
extern template std::unique_ptr<TdxfObject> Make<TdxfPolyLine>();
extern template std::unique_ptr<TdxfObject> Make<TdxfLWPline>();
extern template std::unique_ptr<TdxfObject> Make<TdxfSpline>();
extern template std::unique_ptr<TdxfObject> Make<TdxfHelix>();
extern template std::unique_ptr<TdxfObject> Make<TdxfLeader>();
extern template std::unique_ptr<TdxfObject> Make<TdxfMLine>();
extern template std::unique_ptr<TdxfObject> Make<TdxfText>();
extern template std::unique_ptr<TdxfObject> Make<TdxfShape>();
extern template std::unique_ptr<TdxfObject> Make<TdxfTolerance>();
extern template std::unique_ptr<TdxfObject> Make<TdxfMText>();
extern template std::unique_ptr<TdxfObject> Make<TdxfDimension>();
extern template std::unique_ptr<TdxfObject> Make<TdxfHatch>();
extern template std::unique_ptr<TdxfObject> Make<TdxfInsert>();
extern template std::unique_ptr<TdxfObject> Make<TdxfAcadTable>();
extern template std::unique_ptr<TdxfObject> Make<TdxfViewport>();
extern template std::unique_ptr<TdxfObject> Make<TdxfImageEnt>();
extern template std::unique_ptr<TdxfObject> Make<TdxfWipeout>();
extern template std::unique_ptr<TdxfObject> Make<TdxfImageDef>();
extern template std::unique_ptr<TdxfObject> Make<TdxfOLE>();
extern template std::unique_ptr<TdxfObject> Make<TdxfProxy>();
extern template std::unique_ptr<TdxfObject> Make<TdxfAcis>();
extern template std::unique_ptr<TdxfObject> Make<TdxfMLineStyle>();
extern template std::unique_ptr<TdxfObject> Make<TdxfLayoutObj>();
extern template std::unique_ptr<TdxfObject> Make<TdxfImageVariables>();
extern template std::unique_ptr<TdxfObject> Make<TdxfDbColor>();
extern template std::unique_ptr<TdxfObject> Make<TdxfPlotSettings>();
extern template std::unique_ptr<TdxfObject> Make<TdxfDictionary>();
extern template std::unique_ptr<TdxfObject> Make<TdxfSpatialFilter>();
extern template std::unique_ptr<TdxfObject> Make<TdxfSortEntsTable>();
extern template std::unique_ptr<TdxfObject> Make<TdxfDimAssoc>();
extern template std::unique_ptr<TdxfObject> Make<TdxfField>();
extern template std::unique_ptr<TdxfObject> Make<TdxfFieldList>();
extern template std::unique_ptr<TdxfObject> Make<TdxfAcadTableStyle>();
extern template std::unique_ptr<TdxfObject> Make<TdxfDictionaryVar>();

TciDXFEntity* MakeProxy();
TciDXFEntity* MakeMeshProxy();

}  // namespace dxf
}  // namespace cadlib
