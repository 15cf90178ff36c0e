#include "cadlib/dwg/ci_dwg_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "cadlib/model/ci_book_colors.h"
#include "cadlib/dwg/ci_data_seg_file.h"
#include "cadlib/dwg/ci_dwg_dictionaries.h"
#include "cadlib/dwg/ci_dwg_fit_spline.h"
#include "cadlib/dwg/ci_dwg_groups.h"
#include "cadlib/dwg/ci_dwg_r1.h"
#include "cadlib/dwg/ci_dwg_r12.h"
#include "cadlib/dwg/ci_dwg_r2007.h"
#include "cadlib/dwg/ci_dwg_table_cells.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/fonts/ci_shx_paths.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/base/ci_tables.h"
#include "platform/bmp_codec.h"

namespace cadlib {

namespace {

using TGroups = TDxfGroups;

bool SameName(const std::string& a, const std::string& b) { return modeltext::Upper(a) == modeltext::Upper(b); }

constexpr double kDeg = 180.0 / 3.14159265358979323846;

// Line weights by their index in the file: 0.01 mm, then ByLayer, ByBlock
// and Default.
int LineWeightByIndex(int i) {
  static const int kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  if (i >= 0 && i < 24) return kWeights[i];
  if (i == 30) return -2;
  if (i == 31) return -3;
  return -1;
}

// ---------------------------------------------------------------------------
// Decoded objects.

// An item of extended data kept for a reader that uses it: its
// application's handle, its DXF code (1000 and up) and its value: a real
// ('R'), a point ('P'), an integer ('I': 1070 and 1071, a brace of 1002
// as 0 open, 1 close), a handle ('H') or a text ('S').
struct TEedItem {
  uint64_t App = 0;
  char Kind = 0;
  double Real = 0;
  TFPoint Point;
  int Code = 0;
  int64_t Int = 0;
  std::string Text;
};

struct TEntity {
  uint64_t Handle = 0, Owner = 0, Layer = 0, LType = 0;
  uint64_t XDict = 0;  // the extension dictionary (0: none)
  int EntMode = 2;
  int Color = 256;
  int32_t Rgb = -1;
  uint64_t BookColor = 0;  // the colour-book colour (DBCOLOR) it takes its colour from
  double LtScale = 1;
  int Weight = -1;
  bool Invisible = false;
  std::string Name;  // the DXF object name
  TGroups Body;
  uint64_t Style = 0;      // texts: their style record
  uint64_t Block = 0;      // inserts and dimensions: their block record
  uint64_t DimStyle = 0;   // dimensions, leaders and tolerances: their style
  uint64_t MLineStyle = 0; // multilines: their style object
  bool HasChildren = false;  // polylines and inserts with attributes: SEQEND after the children
  std::vector<uint64_t> Children;  // handles of owned entities, when the file lists them
  std::vector<TEedItem> Eed;  // R13/R14 viewports, dimensions, leaders and tolerances: their extended data
  // R13/R14 leaders: the arrow size (41) and gap (147) of their record,
  // DSTYLE values where the "ACAD" data does not give them.
  std::vector<std::pair<int, double>> RecordDStyle;
  std::string Graphics;       // proxy entities: their graphics
  int ShapeNumber = -1;       // shapes: the number in their style's shape file
  uint64_t ShapeFile = 0;     // shapes: that style
};

struct TLayer {
  std::string Name;
  int Flags = 0, Color = 7, Weight = -3;
  int32_t Rgb = -1;
  std::string ColorName;  // a colour-book colour: "BOOK$COLOUR"
  bool Off = false, Plot = true;
  uint64_t LType = 0;
};

// A colour-book colour (DBCOLOR): index, true colour and "BOOK$COLOUR".
struct TDbColor {
  int Color = 256;
  int32_t Rgb = -1;
  std::string Name;
  uint64_t Owner = 0;
};

// A dash of a line type, with the text or shape that a complex line type
// puts at its end (flags 2: a text, 4: a shape).
struct TLTypeDash {
  double Length = 0, XOffset = 0, YOffset = 0, Scale = 1, Rotation = 0;  // the rotation in radians
  int Flags = 0, Shape = 0;
  std::string Text;
  uint64_t Style = 0;
};

struct TLType {
  std::string Name, Description;
  int Flags = 0;
  double Length = 0;
  std::vector<TLTypeDash> Dashes;
};

struct TStyle {
  std::string Name, Font, BigFont;
  int Flags = 0, Generation = 0;
  double Height = 0, Width = 1, Oblique = 0, LastHeight = 0;
  std::vector<TEedItem> Eed;  // its "ACAD" data: the TrueType face (1000), bold and italic (1071)
};

// A multiline style: the fill and the elements (offset, colour index,
// line type by its index in the line-type table).
struct TMLineStyle {
  std::string Name, Description;
  int Flags = 0, Fill = 256;
  double StartAngle = 0, EndAngle = 0;
  struct TElement {
    double Offset = 0;
    int Color = 256;
    int LType = 32767;
  };
  std::vector<TElement> Elements;
};

// A dimension style: its name and the DIMSTYLE groups of the values the
// model keeps.
struct TDimStyle {
  std::string Name;
  int Flags = 0;
  TGroups Body;
  // R13 and R14: the arrow blocks (DIMBLK, DIMBLK1, DIMBLK2) by name; the
  // records of those names are linked when the table is written.
  std::array<std::string, 3> ArrowNames;
};

struct TBlockRecord {
  uint64_t Handle = 0;
  std::string Name;
  int Flags = 0;
  TFPoint Base;
  std::string XrefPath;  // the file of an external reference
};

struct TLayout {
  std::string Name;
  int TabOrder = 0;
  uint64_t Record = 0;
  uint64_t Handle = 0;
  TciPlotSettingsData Plot = cnstDefaultPlotSettingsData();
};

// Codes of the objects read for the dictionaries beside the file's own
// object codes.
constexpr int kDictionaryVarCode = 1001;
constexpr int kPlotSettingsCode = 1002;
constexpr int kSortEntsCode = 1003;
constexpr int kFieldCode = 1004;
constexpr int kFieldListCode = 1005;
constexpr int kTableStyleCode = 1006;
constexpr int kRasterVariablesCode = 1007;
constexpr int kWipeoutVariablesCode = 1008;
constexpr int kDbColorCode = 1009;
// A plane surface: the modeller data of a region, under its own name.
constexpr int kPlaneSurfaceCode = 1010;
// The clip of a block reference, in its extension dictionary.
constexpr int kSpatialFilterCode = 1011;

// A SPATIAL_FILTER: the clip boundary's points and the two matrices (the
// inverse of the block reference's placement, then the boundary's), row by
// row as DXF writes them.
struct TDwgSpatialFilter {
  uint64_t Owner = 0;
  std::vector<TFPoint> Points;
  std::array<double, 24> Reals{};
};

// The header variables the model keeps; `Reached` counts the parts of the
// section that were read in full (a damaged section keeps what came before).
struct THeadVars {
  int Reached = 0;
  int TileMode = 1, AttMode = 1, PdMode = 0, CeColor = 256, InsUnits = 0, CelWeight = -1;
  double LtScale = 1, TextSize = 0, FilletRad = 0, PdSize = 0, CeltScale = 1;
  uint64_t HandSeed = 0, CLayer = 0, TextStyle = 0, CelType = 0, DimStyle = 0, DimTxSty = 0;
  // The arrow blocks' records (R2000 and later): DIMBLK, DIMBLK1, DIMBLK2,
  // DIMLDRBLK; 0 for the default arrow.
  uint64_t DimBlk[4] = {0, 0, 0, 0};
  // R13 and R14: the arrows by name (DIMBLK, DIMBLK1, DIMBLK2).
  std::string DimBlkName[3];
  TFPoint InsBase, ExtMin, ExtMax, UcsOrg, UcsX{1, 0, 0}, UcsY{0, 1, 0};
  std::string DimPost, DimAPost;
  bool DimTih = true, DimToh = true, DimSe1 = false, DimSe2 = false, DimAlt = false, DimSah = false;
  bool DimSd1 = false, DimSd2 = false;
  int DimTix = 0, DimTad = 0, DimDec = 4, DimClrD = 0, DimClrE = 0, DimClrT = 0, DimLwd = -2, DimLwe = -2;
  double DimScale = 1, DimAsz = 0.18, DimExo = 0.0625, DimExe = 0.18, DimTxt = 0.18, DimAltF = 25.4,
         DimLFac = 1, DimGap = 0.09, DimCen = 0.09;
};

struct TSpan {
  const uint8_t* Data = nullptr;
  std::size_t Size = 0;
};

// ---------------------------------------------------------------------------

class TDwgDecoder {
 public:
  TDwgDecoder(const std::string& file, TciDWGVersion v) : file_(file), ver_(v) {}
  std::string Run();
  /// 2013 files: the data-storage section as the container holds it.
  std::string DataStorage() {
    if (!R2013()) return {};
    Read2004Sections();
    return rebuilt_[6];
  }
  /// Told every 64th object with the objects read and their number.
  std::function<void(int64_t done, int64_t total)> OnObject;
  /// Asked before every object: true ends the decoding there, and the
  /// objects decoded so far make the drawing.
  std::function<bool()> StopAsked;

 private:
  bool R2000() const { return ver_ >= acR2000; }
  bool R2004() const { return ver_ >= acR2004; }
  bool R2007() const { return ver_ >= acR2007; }
  bool R2010() const { return ver_ >= acR2010; }
  bool R2013() const { return ver_ >= acR2013; }

  void ReadLocators();
  void Read2004Sections();
  void ReadClasses(TSpan s);
  void ReadHeader(TSpan s);
  void ReadObjectMap(TSpan s);
  void ReadObject(uint64_t handle, uint64_t offset);
  std::string Emit();

  // Object parts.
  struct TObj {
    TdwgBits b;       // main data
    TdwgBits h;       // handle references
    TdwgBits s;       // texts (R2007 and later)
    uint64_t handle = 0;
    uint64_t start = 0, end = 0;  // the object's data, in bits
    uint64_t handlesAt = 0;       // R13-R2004: where the handle references begin (0: not known)
    int type = 0;
    int reactors = 0;
    bool xdicMissing = false;
    uint64_t owner = 0;
    std::string Text() { return ver_ >= acR2007 ? s.TU() : b.TV(); }
    std::vector<TEedItem> eed;
    TciDWGVersion ver_ = acR2000;
  };
  // `keep` receives the items (else they are passed over).
  void ReadEED(TdwgBits& b, std::vector<TEedItem>* keep = nullptr);
  void EmitAcadData(const TEntity& e, TGroups& g) const;
  // `rgb` receives a true colour (RGB), else stays as it was; `bookName`
  // the name a full colour record gives ("BOOK$COLOUR").
  int ReadColor(TObj& o, int32_t* rgb = nullptr, std::string* bookName = nullptr);
  // The handle references start this many bits behind the object's start.
  void HandlesAt(TObj& o, uint64_t bits) {
    o.h = TdwgBits(o.b.Data(), o.b.Size());
    o.h.R2000Forms = o.b.R2000Forms;
    o.h.SetEnd(o.end);
    o.h.SetPosition(std::min(o.end, o.start + bits));
    o.handlesAt = o.h.Position();
  }
  void ObjectCommon(TObj& o);
  // 2010 and later, in the header and in dimension styles: the text
  // direction, and the sub-unit factors and suffixes of the alternate and
  // the primary units.
  void SkipSubUnits(TObj& o) {
    if (!R2010()) return;
    o.b.B();
    o.b.BD();
    o.Text();
    o.b.BD();
    o.Text();
  }
  void ObjectHandles(TObj& o);
  // Common entity data; the handles follow at once.
  void EntityCommon(TObj& o, TEntity& e);
  void TableCommon(TObj& o, std::string& name, int& flags);
  // One entity: the common data, then the kind's own through its reader.
  void ReadEntity(TObj& o, int type);
  // The readers of the entity kinds; `type` is the object code.
  using TEntityReader = void (TDwgDecoder::*)(TObj& o, TEntity& e, int type);
  static TEntityReader EntityReader(int type);
  // What an insert and a table keep after the insertion point: the scale
  // (from R2000 on packed by its kind), rotation, extrusion and whether
  // attributes follow (with their count from R2004 on).
  struct TInsertHead {
    TFPoint scale{1, 1, 1};
    double rotation = 0;
    TFPoint extrusion{0, 0, 1};
    bool attribs = false;
    int32_t owned = 0;
  };
  TInsertHead ReadInsertHead(TdwgBits& b);
  void ReadInsert(TObj& o, TEntity& e, int type);
  void ReadVertex2D(TObj& o, TEntity& e, int type);
  void ReadVertex3D(TObj& o, TEntity& e, int type);
  void ReadFaceRecord(TObj& o, TEntity& e, int type);
  void ReadPolyline2D(TObj& o, TEntity& e, int type);
  void ReadPolyline3D(TObj& o, TEntity& e, int type);
  void ReadArcCircle(TObj& o, TEntity& e, int type);
  void ReadLine(TObj& o, TEntity& e, int type);
  void ReadDimension(TObj& o, TEntity& e, int type);
  void ReadPoint(TObj& o, TEntity& e, int type);
  void ReadRay(TObj& o, TEntity& e, int type);
  void Read3DFace(TObj& o, TEntity& e, int type);
  void ReadPolyfaceMesh(TObj& o, TEntity& e, int type);
  void ReadPolygonMesh(TObj& o, TEntity& e, int type);
  void ReadSolidTrace(TObj& o, TEntity& e, int type);
  void ReadShape(TObj& o, TEntity& e, int type);
  void ReadEllipse(TObj& o, TEntity& e, int type);
  void ReadSpline(TObj& o, TEntity& e, int type);
  void ReadMText(TObj& o, TEntity& e, int type);
  void ReadLeader(TObj& o, TEntity& e, int type);
  void ReadTolerance(TObj& o, TEntity& e, int type);
  void ReadOle(TObj& o, TEntity& e, int type);
  void ReadLWPolyline(TObj& o, TEntity& e, int type);
  void ReadProxy(TObj& o, TEntity& e, int type);
  void ReadHatch(TObj& o, TEntity& e, int type);
  void ReadMLine(TObj& o, TEntity& e, int type);
  void ReadDimStyle(TObj& o, uint64_t handle);
  void ReadImage(TObj& o, TEntity& e, int type);
  void ReadImageDef(TObj& o, uint64_t handle);
  void ReadViewport(TObj& o, TEntity& e, int type);
  void ReadAcis(TObj& o, TEntity& e, int type);
  void ReadTable(TObj& o, TEntity& e, int type);
  void ApplyViewportData(const TEntity& e, TGroups& g) const;
  void ReadMLineStyle(TObj& o, uint64_t handle);
  void ReadText(TObj& o, TEntity& e, int type);
  void ReadOwned(TObj& o, TEntity& e, bool has, int32_t count);
  // The readers of the other objects kept (table records, layouts,
  // dictionaries and their objects), by object code; `handle` is the
  // object's.
  using TObjectReader = void (TDwgDecoder::*)(TObj& o, uint64_t handle);
  static TObjectReader ObjectReader(int code);
  int CodeOfType(int type) const;
  void ReadBlockRecord(TObj& o, uint64_t handle);
  void ReadLayer(TObj& o, uint64_t handle);
  void ReadVPort(TObj& o, uint64_t handle);
  void ReadAppId(TObj& o, uint64_t handle);
  void ReadTextStyle(TObj& o, uint64_t handle);
  void ReadLType(TObj& o, uint64_t handle);
  void ReadLayout(TObj& o, uint64_t handle);
  void ReadDictionary(TObj& o, uint64_t handle);
  void ReadDictionaryVar(TObj& o, uint64_t handle);
  void ReadSortTable(TObj& o, uint64_t handle);
  void ReadField(TObj& o, uint64_t handle);
  void ReadTableStyle(TObj& o, uint64_t handle);
  void ReadFieldList(TObj& o, uint64_t handle);
  void ReadRasterVariables(TObj& o, uint64_t handle);
  void ReadDbColor(TObj& o, uint64_t handle);
  void ReadWipeoutVariables(TObj& o, uint64_t handle);
  void ReadSpatialFilter(TObj& o, uint64_t handle);
  std::map<uint64_t, TDwgSpatialFilter> spatialFilters_;
  void ReadPlotSettings(TObj& o, uint64_t handle);

  const std::string& file_;
  TciDWGVersion ver_;
  int codePage_ = 0;
  int maint_ = 0;
  TSpan sections_[8];
  std::string rebuilt_[8];
  // The data-storage section of 2013 files, read (none when absent or
  // damaged).
  std::unique_ptr<TciSegmentedFile> prototype_;
  std::unordered_map<int, std::string> classes_;
  std::set<int> entityClasses_;  // class numbers of entity classes
  std::vector<std::pair<uint64_t, uint64_t>> map_;  // handle, offset
  // Results.
  std::vector<TEntity> entities_;
  std::map<uint64_t, TLayer> layers_;
  std::map<uint64_t, TDbColor> dbColors_;
  std::map<uint64_t, TLType> ltypes_;
  std::map<uint64_t, TStyle> styles_;
  std::map<uint64_t, TBlockRecord> records_;
  std::map<uint64_t, TDimStyle> dimStyles_;
  std::map<uint64_t, TMLineStyle> mlineStyles_;
  struct TImageDef {
    std::string File;
    TFPoint Size;
  };
  std::map<uint64_t, TImageDef> imageDefs_;
  std::map<uint64_t, std::string> appIds_;
  std::map<uint64_t, int> appIdFlags_;  // the records' flags (16, 64)
  std::map<uint64_t, TDwgVPort> vports_;
  std::vector<TLayout> layouts_;
  TDwgDictionaries dictionaries_;
  std::map<uint64_t, TDwgField> fields_;
  std::map<uint64_t, TDwgTableStyle> tableStyles_;
  // Field lists: owner and fields.
  std::map<uint64_t, std::pair<uint64_t, std::vector<uint64_t>>> fieldLists_;
  std::unordered_map<std::string, int> classNumbers_;  // class name -> number
  int Code2007ByClassName(const TdwgBits& b, uint64_t start, int type) const;
  THeadVars head_;
  int measurement_ = -1;  // MEASUREMENT: -1 when the file does not say
  // The first object that failed: its handle; and the message.
  bool failed_ = false;
  uint64_t failedHandle_ = 0;
  int objectsRead_ = 0;
  int badCrcs_ = 0;  // objects whose CRC does not match
  std::vector<std::string> damagedSections_;  // sections left out for a damaged page
  bool damagedStore_ = false;                 // the data-storage section does not read
  // Shape files, opened for the first shape that names one.
  std::unique_ptr<TciSHXFontList> shapeFonts_;
  std::map<uint64_t, TciSHXFont*> shapeFontOf_;  // by style; null: not found
  std::string ShapeName(const TEntity& e);
  // The writing of the binary DXF: the groups, and the entities by owner
  // and by handle with those written.
  struct TEmitted {
    TGroups g;
    std::unordered_map<uint64_t, std::vector<const TEntity*>> byOwner;
    std::unordered_map<uint64_t, const TEntity*> byHandle;
    std::unordered_map<uint64_t, bool> written;
    uint64_t model = 0, paper = 0;
  };
  // Numbers the anonymous block records and names the paper layouts'.
  void NameBlockRecords();
  void NameShapeStyles();
  // The sections.
  void EmitHeader(TEmitted& out);
  void EmitTables(TEmitted& out);
  void EmitBlocks(TEmitted& out);
  void EmitEntities(TEmitted& out);
  void EmitObjects(TEmitted& out);
  void EmitEntity(TEmitted& out, const TEntity& e, bool inPaper);
  void EmitOwnedBy(TEmitted& out, uint64_t owner, bool inPaper);
  // The records of each table, and the objects of each kind.
  void EmitLTypes(TGroups& g);
  void EmitVPorts(TGroups& g);
  void EmitLayers(TGroups& g);
  void EmitStyles(TGroups& g);
  void EmitDimStyles(TGroups& g);
  void EmitBlockRecords(TGroups& g);
  void EmitAppIds(TGroups& g);
  void EmitDictionaries(TGroups& g);
  void EmitDbColors(TGroups& g);
  void EmitFieldLists(TGroups& g);
  void EmitFields(TGroups& g);
  void EmitTableStyles(TGroups& g);
  void EmitImageDefs(TGroups& g);
  void EmitMLineStyles(TGroups& g);
  void EmitLayouts(TGroups& g);

 public:
  // What a damaged file says ("DWG FILE DAMAGED: ..."); empty when every
  // object's CRC and every page's checksum matched.
  std::string DamageNote() const {
    std::string note;
    for (const std::string& s : damagedSections_) note += (note.empty() ? "" : "; ") + s + " FAILS ITS CHECKSUM";
    if (damagedStore_) note += (note.empty() ? "" : "; ") + std::string("AcDb:AcDsPrototype_1b IS DAMAGED");
    if (badCrcs_ > 0)
      note += (note.empty() ? "" : "; ") + std::to_string(badCrcs_) +
              (badCrcs_ == 1 ? " OBJECT FAILS ITS CRC" : " OBJECTS FAIL THEIR CRC");
    return note.empty() ? note : "DWG FILE DAMAGED: " + note;
  }
};

// R13-R2000: the locator records behind the 25-byte file header.
void TDwgDecoder::ReadLocators() {
  if (file_.size() < 25) throw EdwgError("DWG file header is corrupted");
  const auto* d = reinterpret_cast<const uint8_t*>(file_.data());
  codePage_ = d[0x13] | (d[0x14] << 8);
  const uint32_t count = uint32_t(d[0x15]) | (uint32_t(d[0x16]) << 8) | (uint32_t(d[0x17]) << 16) |
                         (uint32_t(d[0x18]) << 24);
  if (count > 64 || 25 + std::size_t(count) * 9 > file_.size())
    throw EdwgError("DWG file header is corrupted");
  // The header's CRC covers the header and the records.
  const std::size_t end = 25 + std::size_t(count) * 9;
  if (end + 2 <= file_.size()) {
    const uint16_t stored = uint16_t(d[end] | (d[end + 1] << 8));
    uint16_t crc = CRC8(d, 0, end);
    // The sum is turned by a value that depends on the record count.
    static const uint16_t kXor[] = {0xA598, 0x8101, 0x3CC4, 0x8461};
    if (count >= 3 && count <= 6 && uint16_t(crc ^ kXor[count - 3]) != stored)
      throw EdwgError("DWG file header CRC does not match");
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = d + 25 + i * 9;
    const uint32_t number = r[0];
    const uint32_t seeker = uint32_t(r[1]) | (uint32_t(r[2]) << 8) | (uint32_t(r[3]) << 16) | (uint32_t(r[4]) << 24);
    const uint32_t size = uint32_t(r[5]) | (uint32_t(r[6]) << 8) | (uint32_t(r[7]) << 16) | (uint32_t(r[8]) << 24);
    if (number >= 8) continue;
    if (seeker > file_.size() || size > file_.size() - seeker) continue;  // a record outside the file
    sections_[number] = {d + seeker, size};
  }
  // Objects lie anywhere in the file: their offsets are absolute.
  sections_[3] = {d, file_.size()};
}

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t Le64(const uint8_t* p) { return uint64_t(Le32(p)) | (uint64_t(Le32(p + 4)) << 32); }

// The checksum of the pages of R2004 and later files: two running sums
// modulo 0xFFF1, reduced every 0x15B0 bytes, started from a seed.
uint32_t PageChecksum(uint32_t seed, const uint8_t* p, std::size_t n) {
  uint32_t sum1 = seed & 0xFFFF, sum2 = seed >> 16;
  while (n > 0) {
    const std::size_t chunk = std::min<std::size_t>(n, 0x15B0);
    for (std::size_t i = 0; i < chunk; ++i) {
      sum1 += p[i];
      sum2 += sum1;
    }
    sum1 %= 0xFFF1;
    sum2 %= 0xFFF1;
    p += chunk;
    n -= chunk;
  }
  return (sum2 << 16) | (sum1 & 0xFFFF);
}

// R2004: pages found through the page map and the section map. The header
// block's CRC and every page's checksums are checked: a damaged map ends
// the load; a damaged page of the header variables or the classes leaves
// that section out (the drawing says so), one of the object map or the
// objects ends the load.
void TDwgDecoder::Read2004Sections() {
  const auto* d = reinterpret_cast<const uint8_t*>(file_.data());
  const std::size_t fileSize = file_.size();
  if (fileSize < 0x100) throw EdwgError("DWG file header is corrupted");
  maint_ = d[11];
  codePage_ = d[19] | (d[20] << 8);
  uint8_t head[0x6C];
  uint32_t r = 1;
  for (int i = 0; i < 0x6C; ++i) {
    r = r * 214013u + 2531011u;
    head[i] = uint8_t(d[0x80 + i] ^ (r >> 16));
  }
  if (std::memcmp(head, "AcFssFcAJMB", 11) != 0) throw EdwgError("DWG file header is corrupted");
  {
    uint8_t zeroed[0x6C];
    std::memcpy(zeroed, head, sizeof zeroed);
    std::memset(zeroed + 0x68, 0, 4);
    if (CRC32(zeroed, 0, sizeof zeroed) != Le32(head + 0x68)) throw EdwgError("DWG file header CRC does not match");
  }
  const uint64_t pageMapAt = Le64(head + 0x54) + 0x100;
  const uint32_t sectionMapId = Le32(head + 0x5C);

  auto systemPage = [&](uint64_t at, std::string& out, const char* what) {
    // The system pages stand at the file's end: one past it is a cut.
    if (at > fileSize || fileSize - at < 20) throw EdwgError("DWG file is cut short");
    const uint8_t* p = d + at;
    const uint32_t decomp = Le32(p + 4), comp = Le32(p + 8);
    if (decomp > 0x4000000) throw EdwgError("DWG file header is corrupted");
    if (comp > fileSize - at - 20) throw EdwgError("DWG file is cut short");
    uint8_t head20[20];
    std::memcpy(head20, p, 20);
    std::memset(head20 + 16, 0, 4);
    if (PageChecksum(PageChecksum(0, head20, 20), p + 20, comp) != Le32(p + 16))
      throw EdwgError(std::string("DWG file ") + what + " is damaged: its checksum does not match");
    out.clear();
    out.reserve(decomp);
    DecompressDwg2004(p + 20, comp, out, decomp);
    out.resize(decomp);
  };
  std::string pageMap;
  systemPage(pageMapAt, pageMap, "page map");
  std::unordered_map<int32_t, uint64_t> pages;
  uint64_t address = 0x100;
  for (std::size_t i = 0; i + 8 <= pageMap.size();) {
    const auto* p = reinterpret_cast<const uint8_t*>(pageMap.data()) + i;
    const int32_t number = int32_t(Le32(p));
    const uint32_t size = Le32(p + 4);
    i += 8;
    if (number >= 0) pages[number] = address;
    else i += 16;  // a gap: parent, left, right and a zero follow
    address += size;
  }
  auto found = pages.find(int32_t(sectionMapId));
  if (found == pages.end()) throw EdwgError("DWG file header is corrupted");
  std::string sectionMap;
  systemPage(found->second, sectionMap, "section map");
  const auto* m = reinterpret_cast<const uint8_t*>(sectionMap.data());
  const std::size_t mSize = sectionMap.size();
  if (mSize < 20) throw EdwgError("DWG file header is corrupted");
  const uint32_t count = Le32(m);
  std::size_t at = 20;
  for (uint32_t k = 0; k < count && at + 96 <= mSize; ++k) {
    const uint64_t sectionSize = Le64(m + at);
    const uint32_t pageCount = Le32(m + at + 8);
    const uint32_t maxSize = Le32(m + at + 12);
    const uint32_t compressed = Le32(m + at + 20);
    const uint32_t encrypted = Le32(m + at + 28);
    std::string name(reinterpret_cast<const char*>(m + at + 32), 64);
    name.resize(std::strlen(name.c_str()));
    at += 96;
    if (pageCount > (mSize - at) / 16) throw EdwgError("DWG file section map is corrupted");
    int index = -1;
    if (name == "AcDb:Header") index = 0;
    else if (name == "AcDb:Classes") index = 1;
    else if (name == "AcDb:Handles") index = 2;
    else if (name == "AcDb:AcDbObjects") index = 3;
    else if (name == "AcDb:Template" && ver_ >= acR2007) index = 5;
    // 2013 files keep the binary data of their solids in the data-storage
    // section.
    else if (name == "AcDb:AcDsPrototype_1b" && R2013()) index = 6;
    if (index >= 0 && encrypted == 1) throw EdwgError("Encrypted DWG files cannot be read");
    if (index >= 0 && maxSize <= 0x100000 && sectionSize <= uint64_t(fileSize) * 64) {
      std::string& out = rebuilt_[index];
      out.assign(std::size_t(sectionSize), '\0');
      for (uint32_t pg = 0; pg < pageCount; ++pg) {
        const uint8_t* e = m + at + pg * 16;
        const int32_t number = int32_t(Le32(e));
        const uint32_t dataSize = Le32(e + 4);
        const uint64_t start = Le64(e + 8);
        auto where = pages.find(number);
        if (where == pages.end() || start >= sectionSize) continue;
        const uint64_t pageAt = where->second + 32;
        if (pageAt > fileSize || dataSize > fileSize - pageAt) continue;
        // The page's header (masked by its address) holds the checksums of
        // the data and of itself.
        uint32_t ph[8];
        const uint32_t mask = 0x4164536Bu ^ uint32_t(where->second);
        for (int w = 0; w < 8; ++w) ph[w] = Le32(d + where->second + 4 * w) ^ mask;
        const uint32_t dataSum = PageChecksum(0, d + pageAt, dataSize);
        uint8_t plain[32];
        for (int w = 0; w < 8; ++w)
          for (int j = 0; j < 4; ++j) plain[4 * w + j] = uint8_t(ph[w] >> (8 * j));
        std::memset(plain + 24, 0, 4);
        if (ph[0] != 0x4163043Bu || ph[7] != dataSum || ph[6] != PageChecksum(dataSum, plain, 32)) {
          if (index == 2 || index == 3)
            throw EdwgError("DWG file section " + name + " is damaged: a page fails its checksum");
          damagedSections_.push_back(name);
          out.clear();
          break;
        }
        const std::size_t room = std::size_t(std::min<uint64_t>(maxSize, sectionSize - start));
        std::string page;
        if (compressed == 2) {
          DecompressDwg2004(d + pageAt, dataSize, page, room);
        } else {
          page.assign(reinterpret_cast<const char*>(d + pageAt), std::min<std::size_t>(dataSize, room));
        }
        std::memcpy(out.data() + start, page.data(), std::min(page.size(), room));
      }
      if (!out.empty()) sections_[index] = {reinterpret_cast<const uint8_t*>(out.data()), out.size()};
    }
    at += std::size_t(pageCount) * 16;
  }
}

const uint8_t kClassesSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                      0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

// R2007 and later: the texts of an object (or of the classes) lie just
// before the end of its data, behind a presence bit and their length.
void LocateStrings(TdwgBits& str, uint64_t start, uint64_t dataEnd) {
  TdwgBits t = str;
  t.SetEnd(dataEnd);
  t.SetPosition(dataEnd - 1);
  if (t.B()) {
    if (dataEnd < start + 17) throw EdwgError("Object size out of range");
    t.SetPosition(dataEnd - 17);
    uint64_t length = uint16_t(t.RS());
    uint64_t at = dataEnd - 17;
    if (length & 0x8000) {
      if (at < start + 16) throw EdwgError("Object size out of range");
      t.SetPosition(at - 16);
      const uint64_t hi = uint16_t(t.RS());
      at -= 16;
      length = (length & 0x7FFF) | (hi << 15);
    }
    if (length > at - start) throw EdwgError("Object size out of range");
    str.SetPosition(at - length);
    str.SetEnd(at);
  } else {
    str.SetPosition(start);
    str.SetEnd(start);
  }
}

void TDwgDecoder::ReadClasses(TSpan s) {
  if (s.Size < 20 || std::memcmp(s.Data, kClassesSentinel, 16) != 0) return;
  TdwgBits b(s.Data, s.Size);
  b.R2000Forms = R2000();
  b.SetPosition(16 * 8);
  const uint32_t size = uint32_t(b.RL());
  if (size < 1 || size > s.Size - 20) return;
  if (R2010() && maint_ > 3) b.RL();
  const uint64_t start = b.Position();
  uint64_t end = start + uint64_t(size) * 8;
  TdwgBits str(s.Data, s.Size);
  try {
    if (R2007()) {
      // The names lie in a string stream at the end of the class data.
      const uint64_t at = b.Position();
      const uint64_t bits = uint32_t(b.RL());
      if (at + bits > end) return;
      LocateStrings(str, b.Position(), at + bits);
      end = str.Position();
    }
  } catch (const EdwgError&) {
    return;
  }
  if (R2004()) {
    b.BS();
    b.RC();
    b.RC();
    b.B();
  }
  b.SetEnd(end);
  auto name = [&] { return R2007() ? str.TU() : b.TV(); };
  try {
    while (b.Remaining() > 20) {
      const int number = uint16_t(b.BS());
      b.BS();  // proxy flags
      name();  // application name
      const std::string className = name();
      std::string dxfName = name();
      b.B();   // was a zombie
      const int item = uint16_t(b.BS());
      if (R2004()) {
        b.BL();
        b.BL();
        b.BL();
        b.BL();
        b.BL();
      }
      if (number >= 500) classes_[number] = modeltext::Upper(dxfName);
      if (number >= 500 && !className.empty()) classNumbers_.emplace(className, number);
      // Entities of classes read by no reader here show as proxies.
      if (number >= 500 && item == 0x1F2) entityClasses_.insert(number);
    }
  } catch (const EdwgError&) {
    // The classes read so far stay; objects of the others read as unknown.
  }
}

const uint8_t kHeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                     0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};

// A colour: R2004 and later an index, flags with a true colour, or a full
// colour record (value, flags and names).
int TDwgDecoder::ReadColor(TObj& o, int32_t* rgb, std::string* bookName) {
  const int i = o.b.BS();
  if (!R2004() || (i >= 1 && i <= 4095)) return i;
  if (i != 0) {
    const int flags = uint16_t(i);
    if ((flags & 0x8000) && !(flags & 0x4000)) {
      const uint32_t v = uint32_t(o.b.BL());
      if (rgb) *rgb = int32_t(v & 0xFFFFFF);
    }
    if (flags & 0x2000) o.b.BL();
    return flags & 0xFFF;
  }
  const uint32_t v = uint32_t(o.b.BL());
  const int named = o.b.RC();
  const std::string colorName = (named & 1) ? o.Text() : std::string();
  const std::string book = (named & 2) ? o.Text() : std::string();
  if (bookName && !colorName.empty()) *bookName = BookColorName(book, colorName);
  switch (v >> 24) {
    case 0xC1: return 0;
    case 0xC2:
      if (rgb) *rgb = int32_t(v & 0xFFFFFF);
      return 7;
    case 0xC3: return int(v & 0xFFFFFF);
    default: return 256;
  }
}

void TDwgDecoder::ReadHeader(TSpan sec) {
  if (sec.Size < 20 || std::memcmp(sec.Data, kHeaderSentinel, 16) != 0) return;
  TObj o;
  o.ver_ = ver_;
  o.b = TdwgBits(sec.Data, sec.Size);
  o.b.R2000Forms = R2000();
  TdwgBits& b = o.b;
  b.SetPosition(R2010() && maint_ > 3 ? 16 * 8 + 64 : 160);
  if (R2007()) {
    // The texts end at the size in bits (counted from the size field) and
    // the handles follow them.
    const uint64_t base = b.Position();
    const uint64_t bits = uint32_t(b.RL());
    o.start = base;
    o.end = uint64_t(sec.Size) * 8;
    HandlesAt(o, bits);
    o.s = TdwgBits(sec.Data, sec.Size);
    const uint64_t dataEnd = base + bits;
    if (dataEnd > o.end || dataEnd < base + 1) return;
    TdwgBits t(sec.Data, sec.Size);
    t.SetPosition(dataEnd - 1);
    if (t.B() && dataEnd >= base + 17) {
      t.SetPosition(dataEnd - 17);
      uint64_t length = uint16_t(t.RS());
      uint64_t at = dataEnd - 17;
      if ((length & 0x8000) && at >= base + 16) {
        t.SetPosition(at - 16);
        length = (length & 0x7FFF) | (uint64_t(uint16_t(t.RS())) << 15);
        at -= 16;
      }
      if (length > at - base) return;
      o.s.SetPosition(at - length);
      o.s.SetEnd(at);
    }
  }
  // Handles "with the object" come from the handle stream from 2007 on.
  TdwgBits& hs = R2007() ? o.h : o.b;
  auto skip = [&](std::initializer_list<int> codes) {
    for (int c : codes) {
      switch (c) {
        case 0: b.B(); break;
        case 1: b.BB(); break;
        case 2: b.BS(); break;
        case 3: b.BL(); break;
        case 4: b.BD(); break;
        case 5: b.Skip(128); break;
        case 6: b.Skip(192); break;
        case 7: b.BD(); b.BD(); break;
        case 8: b.P3BD(); break;
        case 9: b.Skip(16); break;
        case 10: b.Skip(8); break;
        case 11: b.Skip(32); break;
        case 12: b.BS(); b.BL(); b.Skip(8); break;
        case 13: b.BLL(); break;
        default: break;
      }
    }
  };
  auto times = [&](int code, int n) {
    for (int i = 0; i < n; ++i) skip({code});
  };
  const bool r14 = ver_ <= acR14;
  THeadVars& v = head_;
  try {
    if (R2013()) b.BLL();
    skip({8, 4});
    for (int i = 0; i < 4; ++i) o.Text();
    skip({3, 3});
    if (r14) skip({2});
    if (!R2004()) hs.H();
    b.Skip(15);
    if (r14) b.Skip(5);
    if (R2004()) b.Skip(1);
    v.TileMode = b.B() ? 1 : 0;
    b.Skip(4);
    if (r14) b.Skip(1);
    skip({2});
    if (r14) skip({2});
    times(2, 5);
    if (r14) skip({2});
    v.AttMode = b.BS();
    if (r14) skip({2});
    v.PdMode = b.BS();
    if (r14) skip({2});
    if (R2004()) times(3, 3);
    times(2, 16);
    b.BS();  // ISOLINES
    skip({2, 2});
    v.LtScale = b.BD();
    v.TextSize = b.BD();
    skip({7});
    v.FilletRad = b.BD();
    skip({7});
    v.PdSize = b.BD();
    times(4, 12);
    v.CeltScale = b.BD();
    o.Text();  // MENUNAME
    times(3, R2004() ? 11 : 8);
    v.CeColor = ReadColor(o);
    v.HandSeed = b.H().Value;
    v.CLayer = hs.H().Value;
    v.TextStyle = hs.H().Value;
    v.CelType = hs.H().Value;
    if (R2007()) hs.H();
    v.DimStyle = hs.H().Value;
    hs.H();  // CMLSTYLE
    if (R2000()) skip({4});
    for (int space = 0; space < 2; ++space) {
      v.InsBase = b.P3BD();
      v.ExtMin = b.P3BD();
      v.ExtMax = b.P3BD();
      skip({5, 5, 4});
      v.UcsOrg = b.P3BD();
      v.UcsX = b.P3BD();
      v.UcsY = b.P3BD();
      hs.H();
      if (R2000()) {
        hs.H();
        skip({2});
        hs.H();
        times(8, 6);
      }
    }
    v.Reached = 1;
    if (R2000()) {
      v.DimPost = o.Text();
      v.DimAPost = o.Text();
    }
    if (r14) {
      skip({0, 0});
      v.DimTih = b.B();
      v.DimToh = b.B();
      v.DimSe1 = b.B();
      v.DimSe2 = b.B();
      v.DimAlt = b.B();
      b.Skip(1);
      v.DimSah = b.B();
      v.DimTix = b.B();
      b.Skip(17);
      v.DimSd1 = b.B();
      v.DimSd2 = b.B();
      b.Skip(49);
      v.DimTad = b.RC();
      skip({2, 2});
      v.DimDec = b.BS();
      skip({2, 2, 2});
      hs.H();
    }
    v.DimScale = b.BD();
    v.DimAsz = b.BD();
    v.DimExo = b.BD();
    skip({4});
    v.DimExe = b.BD();
    skip({8, 4});
    if (R2007()) {
      skip({4, 4, 2});
      ReadColor(o);
    }
    if (R2000()) {
      skip({0, 0});
      v.DimTih = b.B();
      v.DimToh = b.B();
      v.DimSe1 = b.B();
      v.DimSe2 = b.B();
      v.DimTad = b.BS();
      skip({2, 2});
      if (R2007()) skip({2});
    }
    v.DimTxt = b.BD();
    v.DimCen = b.BD();
    skip({4});
    v.DimAltF = b.BD();
    v.DimLFac = b.BD();
    skip({4, 4});
    v.DimGap = b.BD();
    if (r14) {
      v.DimPost = o.Text();
      v.DimAPost = o.Text();
      for (std::string& name : v.DimBlkName) name = o.Text();
      // No DIMBLK and DIMBLK1 and DIMBLK2 naming the same arrow: that
      // arrow is DIMBLK's as well.
      std::string (&n)[3] = v.DimBlkName;
      if (n[0].empty() && !n[1].empty() &&
          SameName(n[1], n[2]))
        n[0] = n[1];
    }
    if (R2000()) {
      skip({4});
      v.DimAlt = b.B();
      skip({2});
      b.Skip(1);
      v.DimSah = b.B();
      v.DimTix = b.B();
      b.Skip(1);
    }
    v.DimClrD = ReadColor(o);
    v.DimClrE = ReadColor(o);
    v.DimClrT = ReadColor(o);
    if (R2000()) {
      skip({2});
      v.DimDec = b.BS();
      times(2, 9);
      v.DimSd1 = b.B();
      v.DimSd2 = b.B();
      times(2, 4);
      b.Skip(1);
      skip({2});
      if (R2007()) b.Skip(1);
      v.DimTxSty = hs.H().Value;
      // The file keeps the leader's arrow first.
      v.DimBlk[3] = hs.H().Value;
      for (int i = 0; i < 3; ++i) v.DimBlk[i] = hs.H().Value;
      if (R2007()) {
        hs.H();
        hs.H();
        hs.H();
      }
      v.DimLwd = b.BS();
      v.DimLwe = b.BS();
    }
    v.Reached = 2;
    // The control objects and dictionaries.
    for (int i = 0, n = R2004() ? 12 : 13; i < n; ++i) hs.H();
    SkipSubUnits(o);
    if (R2000()) {
      skip({2, 2});
      o.Text();
      o.Text();
      for (int i = 0; i < 3; ++i) hs.H();
      if (R2004()) {
        hs.H();
        hs.H();
      }
      if (R2007()) hs.H();
      if (R2013()) hs.H();
      const int32_t flags = b.BL();
      v.CelWeight = LineWeightByIndex(flags & 31);
      v.InsUnits = b.BS();
      v.Reached = 3;
    }
  } catch (const EdwgError&) {
    // A damaged header keeps what was read before the damage.
  }
}

void TDwgDecoder::ReadObjectMap(TSpan s) {
  TdwgBits b(s.Data, s.Size);
  std::size_t at = 0;
  while (at + 2 <= s.Size) {
    const std::size_t size = (std::size_t(s.Data[at]) << 8) | s.Data[at + 1];
    if (size <= 2) break;
    if (size > s.Size - at) throw EdwgError("DWG object map is corrupted");
    // The two size bytes count; the page's CRC follows.
    b.SetPosition(uint64_t(at + 2) * 8);
    b.SetEnd(uint64_t(at + size) * 8);
    uint64_t handle = 0;
    int64_t offset = 0;
    while (b.Remaining() > 0) {
      handle += b.UMC();
      offset += b.MC();
      if (offset >= 0) map_.emplace_back(handle, uint64_t(offset));
    }
    at += size + 2;
    b.SetEnd(uint64_t(s.Size) * 8);
  }
  std::sort(map_.begin(), map_.end());
}

void TDwgDecoder::ReadEED(TdwgBits& b, std::vector<TEedItem>* keep) {
  for (;;) {
    const int size = uint16_t(b.BS());
    if (size == 0) break;
    const uint64_t app = b.H().Absolute(0);
    const uint64_t end = b.Position() + uint64_t(size) * 8;
    if (!keep) {
      b.Skip(uint64_t(size) * 8);
      continue;
    }
    if (uint64_t(size) * 8 > b.Remaining()) throw EdwgError("Bad extended data size");
    // Items: a code byte, then the value; an unknown code ends the block.
    while (b.Position() + 8 <= end) {
      const int code = b.RC();
      TEedItem item{app, 0, 0, {}, 1000 + code, 0, {}};
      auto fits = [&](uint64_t bits) { return b.Position() + bits <= end; };
      if (code == 0) {
        if (!fits(R2007() ? 16 : 24)) break;
        std::size_t n = 0;
        if (R2007()) {
          n = uint16_t(b.RS());
          if (!fits(uint64_t(n) * 16)) break;
          for (std::size_t i = 0; i < n; ++i) AppendUtf8(item.Text, uint16_t(b.RS()));
        } else {
          n = b.RC();
          b.RS();  // code page
          if (!fits(uint64_t(n) * 8)) break;
          item.Text = b.Bytes(n);
        }
        item.Kind = 'S';
      } else if (code == 2) {
        if (!fits(8)) break;
        item.Kind = 'I';
        item.Int = b.RC();
      } else if (code == 3 || code == 5) {
        // A handle: eight bytes, the most significant first.
        if (!fits(64)) break;
        for (int i = 0; i < 8; ++i) item.Int = int64_t((uint64_t(item.Int) << 8) | b.RC());
        item.Kind = 'H';
      } else if (code == 4) {
        if (!fits(8)) break;
        const std::size_t n = b.RC();
        if (!fits(uint64_t(n) * 8)) break;
        b.Skip(uint64_t(n) * 8);
        continue;
      } else if (code >= 10 && code <= 13) {
        if (!fits(192)) break;
        item.Kind = 'P';
        item.Point.X = b.RD();
        item.Point.Y = b.RD();
        item.Point.Z = b.RD();
      } else if (code >= 40 && code <= 42) {
        if (!fits(64)) break;
        item.Kind = 'R';
        item.Real = b.RD();
      } else if (code == 70) {
        if (!fits(16)) break;
        item.Kind = 'I';
        item.Int = b.RS();
      } else if (code == 71) {
        if (!fits(32)) break;
        item.Kind = 'I';
        item.Int = b.RL();
      } else {
        break;
      }
      keep->push_back(std::move(item));
    }
    b.SetPosition(end);
  }
}

// The "ACAD" extended data of a dimension, leader or tolerance (the
// DSTYLE overrides among it) as the DXF groups of the entity.
void TDwgDecoder::EmitAcadData(const TEntity& e, TGroups& g) const {
  bool started = false;
  // The DSTYLE data: where it stands, the variables it names (every other
  // group inside its braces), and whether the record's values were added.
  enum { dsNone, dsNamed, dsInside, dsDone } dstyle = dsNone;
  bool named = false;
  std::vector<int> given;
  auto addRecordValues = [&] {
    for (const auto& [code, value] : e.RecordDStyle)
      if (std::find(given.begin(), given.end(), code) == given.end()) {
        g.I16(1070, code);
        g.Real(1040, value);
      }
  };
  for (const TEedItem& item : e.Eed) {
    auto app = appIds_.find(item.App);
    if (app == appIds_.end() || !SameName(app->second, "ACAD")) continue;
    if (!started) g.Str(1001, "ACAD");
    started = true;
    if (dstyle == dsNone && item.Kind == 'S' && item.Code == 1000 && item.Text == "DSTYLE") dstyle = dsNamed;
    if (item.Kind == 'I' && item.Code == 1002 && dstyle != dsNone && dstyle != dsDone) {
      if (item.Int && dstyle == dsInside) {
        addRecordValues();
        dstyle = dsDone;
      } else if (!item.Int) {
        dstyle = dsInside;
      }
      named = false;
    } else if (dstyle == dsInside) {
      if (named) {
        named = false;
      } else if (item.Kind == 'I' && item.Code == 1070) {
        given.push_back(int(item.Int));
        named = true;
      }
    }
    switch (item.Kind) {
      case 'S': g.Str(item.Code, item.Text); break;
      case 'H': g.Handle(item.Code, uint64_t(item.Int)); break;
      case 'R': g.Real(item.Code, item.Real); break;
      case 'P': g.Point(item.Code, item.Point); break;
      case 'I':
        if (item.Code == 1002) g.Str(1002, item.Int ? "}" : "{");
        else if (item.Code == 1071) g.I32(1071, int32_t(item.Int));
        else g.I16(item.Code, int(item.Int));
        break;
      default: break;
    }
  }
  if (e.RecordDStyle.empty() || dstyle == dsDone) return;
  // No DSTYLE data (or none closed): the record's values make their own.
  if (!started) g.Str(1001, "ACAD");
  if (dstyle != dsInside) {
    g.Str(1000, "DSTYLE");
    g.Str(1002, "{");
  }
  addRecordValues();
  g.Str(1002, "}");
}

void TDwgDecoder::ObjectCommon(TObj& o) {
  o.reactors = o.b.BL();
  if (R2004()) o.xdicMissing = o.b.B();
  if (R2013()) o.b.B();
}

void TDwgDecoder::ObjectHandles(TObj& o) {
  o.owner = o.h.H().Absolute(o.handle);
  if (o.reactors < 0 || uint64_t(o.reactors) * 8 > o.h.Remaining()) throw EdwgError("Bad reactor count");
  for (int i = 0; i < o.reactors; ++i) o.h.H();
  if (!o.xdicMissing) o.h.H();
}

void TDwgDecoder::TableCommon(TObj& o, std::string& name, int& flags) {
  ObjectCommon(o);
  name = o.Text();
  if (R2007()) {
    flags = o.b.BS();
  } else {
    flags = o.b.B() << 6;
    o.b.BS();  // the external-reference index
    flags |= o.b.B() << 4;
  }
  ObjectHandles(o);
  o.h.H();  // the external-reference block
}

}  // namespace

TDwgEntityColor ReadDwgEntityColor(TdwgBits& b) {
  TDwgEntityColor c;
  const int v = uint16_t(b.BS());
  c.Index = v & 0x1FF;
  if (v & 0x8000) {
    const uint32_t rgb = uint32_t(b.BL());
    if ((rgb >> 24) == 0xC2) c.Rgb = int32_t(rgb & 0xFFFFFF);
  }
  if (v & 0x2000) b.BL();  // transparency
  c.BookHandle = (v & 0x4000) != 0;
  return c;
}

namespace {

void TDwgDecoder::EntityCommon(TObj& o, TEntity& e) {
  TdwgBits& b = o.b;
  if (b.B()) {
    // The entity's graphics: only a proxy's are kept (they show it).
    const uint64_t n = R2010() ? b.BLL() : uint64_t(uint32_t(b.RL()));
    if (n > b.Remaining() / 8) throw EdwgError("Bad graphics size");
    if (o.type == 83) {
      e.Graphics.reserve(std::size_t(n));
      for (uint64_t i = 0; i < n; ++i) e.Graphics += char(b.RC());
    } else {
      b.Skip(n * 8);
    }
  }
  if (ver_ <= acR14) HandlesAt(o, uint32_t(b.RL()));
  e.EntMode = b.BB();
  o.reactors = b.BL();
  if (R2004()) o.xdicMissing = b.B();
  if (R2013()) b.B();
  bool byLayerLt = false, noLinks = true;
  if (ver_ <= acR14) byLayerLt = b.B();
  if (!R2004()) noLinks = b.B();
  bool bookHandle = false;
  if (R2004()) {
    const TDwgEntityColor c = ReadDwgEntityColor(b);
    e.Color = c.Index;
    e.Rgb = c.Rgb;
    bookHandle = c.BookHandle;
  } else {
    e.Color = b.BS();
  }
  e.LtScale = b.BD();
  int ltFlags = 0, psFlags = 0, matFlags = 0;
  if (R2000()) {
    ltFlags = b.BB();
    psFlags = b.BB();
  }
  if (R2007()) {
    matFlags = b.BB();
    b.RC();
  }
  bool visualStyles[3] = {false, false, false};
  if (R2010()) {
    for (bool& v : visualStyles) v = b.B();
  }
  e.Invisible = (b.BS() & 1) != 0;
  if (R2000()) e.Weight = LineWeightByIndex(b.RC());

  // The handle references.
  TdwgBits& h = o.h;
  if (e.EntMode == 0) e.Owner = h.H().Absolute(o.handle);
  if (o.reactors < 0 || uint64_t(o.reactors) * 8 > h.Remaining()) throw EdwgError("Bad reactor count");
  for (int i = 0; i < o.reactors; ++i) h.H();
  if (!o.xdicMissing) e.XDict = h.H().Absolute(o.handle);
  if (ver_ <= acR14) {
    e.Layer = h.H().Absolute(o.handle);
    if (!byLayerLt) e.LType = h.H().Absolute(o.handle);
  }
  if (!R2004() && !noLinks) {
    h.H();
    h.H();
  }
  if (bookHandle) e.BookColor = h.H().Absolute(o.handle);
  if (R2000()) {
    e.Layer = h.H().Absolute(o.handle);
    if (ltFlags == 3) e.LType = h.H().Absolute(o.handle);
    else if (ltFlags == 1) e.LType = 1;  // ByBlock
    else if (ltFlags == 2) e.LType = 2;  // Continuous
  }
  if (R2007() && matFlags == 3) h.H();
  if (R2000() && psFlags == 3) h.H();
  if (R2010()) {
    for (bool v : visualStyles)
      if (v) h.H();
  }
  e.Handle = o.handle;
}

void TDwgDecoder::ReadText(TObj& o, TEntity& e, int kind) {
  e.Name = kind == 1 ? "TEXT" : kind == 2 ? "ATTRIB" : "ATTDEF";
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  double elevation = 0, oblique = 0, rotation = 0, height = 0, width = 1, thickness = 0;
  TFPoint ins, align, extrusion{0, 0, 1};
  int generation = 0, halign = 0, valign = 0;
  std::string text;
  if (!R2000()) {
    elevation = b.BD();
    ins = b.P2RD();
    align = b.P2RD();
    extrusion = b.P3BD();
    thickness = b.BD();
    oblique = b.BD();
    rotation = b.BD();
    height = b.BD();
    width = b.BD();
    text = o.Text();
    generation = b.BS();
    halign = b.BS();
    valign = b.BS();
  } else {
    const int flags = b.RC();
    if (!(flags & 1)) elevation = b.RD();
    ins = b.P2RD();
    // An alignment point left out of the file is the origin (the DXF
    // twins show 0,0 for it, and a centred text's insertion point is
    // worked out from there), not the insertion point, which is only the
    // default its stored form is coded against.
    if (!(flags & 2)) {
      align.X = b.DD(ins.X);
      align.Y = b.DD(ins.Y);
    }
    extrusion = b.BE();
    thickness = b.BT();
    if (!(flags & 4)) oblique = b.RD();
    if (!(flags & 8)) rotation = b.RD();
    height = b.RD();
    if (!(flags & 16)) width = b.RD();
    text = o.Text();
    if (!(flags & 32)) generation = b.BS();
    if (!(flags & 64)) halign = b.BS();
    if (!(flags & 128)) valign = b.BS();
  }
  ins.Z = elevation;
  align.Z = elevation;
  g.Point(10, ins);
  g.Real(40, height);
  g.Str(1, text);
  if (rotation != 0) g.Real(50, rotation * kDeg);
  if (width != 1) g.Real(41, width);
  if (oblique != 0) g.Real(51, oblique * kDeg);
  if (thickness != 0) g.Real(39, thickness);
  if (generation != 0) g.I16(71, generation);
  if (halign != 0) g.I16(72, halign);
  if (halign != 0 || valign != 0) g.Point(11, align);
  g.Extrusion(extrusion);
  if (kind == 1) {
    if (valign != 0) g.I16(73, valign);
  } else {
    if (R2010()) b.RC();  // the attribute's version
    const std::string tag = o.Text();
    const int fieldLength = b.BS();
    const int flags = b.RC();
    if (kind == 3) g.Str(3, o.Text());
    g.Str(2, tag);
    g.I16(70, flags);
    if (fieldLength != 0) g.I16(73, fieldLength);
    if (valign != 0) g.I16(74, valign);
  }
  e.Style = o.h.H().Absolute(o.handle);
}

// The owned entities of polylines and inserts: R13-R2000 first and last,
// later a list; then the closing SEQEND.
void TDwgDecoder::ReadOwned(TObj& o, TEntity& e, bool has, int32_t count) {
  if (!has) return;
  e.HasChildren = true;
  if (R2004()) {
    if (count < 0 || uint64_t(count) * 8 > o.h.Remaining()) throw EdwgError("Bad owned object count");
    for (int32_t i = 0; i < count; ++i) e.Children.push_back(o.h.H().Absolute(o.handle));
  } else {
    o.h.H();
    o.h.H();
  }
  o.h.H();  // SEQEND
}

// Hatches and MPolygons: the gradient (2004 and later), the boundary paths
// (hatches: edges or bulged polylines; MPolygons: bulged polylines, their
// closed flag first), the pattern and its definition lines, the seed points;
// an MPolygon also has its fill colour and pattern offset.
void TDwgDecoder::ReadHatch(TObj& o, TEntity& e, int type) {
  const bool mpolygon = type == 87;
  e.Name = mpolygon ? "MPOLYGON" : "HATCH";
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  TGroups gradient;
  auto checkCount = [&](int32_t n, int bitsEach) {
    if (n < 0 || uint64_t(n) * uint64_t(bitsEach) > b.Remaining()) throw EdwgError("Bad hatch count");
  };
  const int32_t version = mpolygon ? b.BL() : 0;
  if (R2004()) {
    const int32_t isGradient = b.BL();
    const int32_t reserved = b.BL();
    const double angle = b.BD(), shift = b.BD();
    const int32_t single = b.BL();
    const double tint = b.BD();
    const int32_t colours = b.BL();
    checkCount(colours, 4);
    gradient.I32(450, isGradient);
    gradient.I32(451, reserved);
    gradient.Real(460, angle);
    gradient.Real(461, shift);
    gradient.I32(452, single);
    gradient.Real(462, tint);
    gradient.I32(453, colours);
    for (int32_t i = 0; i < colours; ++i) {
      const double value = b.BD();
      b.BS();
      const uint32_t rgb = uint32_t(b.BL());
      b.RC();
      gradient.Real(463, value);
      gradient.I32(421, int32_t(rgb & 0xFFFFFF));
    }
    gradient.Str(470, o.Text());
  }
  const double z = b.BD();
  const TFPoint extrusion = b.P3BD();
  const std::string name = o.Text();
  const bool solid = b.B();
  const bool associative = mpolygon ? false : b.B();
  const int32_t paths = b.BL();
  checkCount(paths, 3);
  if (mpolygon) g.I16(70, version);
  g.Point(10, {0, 0, z});
  g.Extrusion(extrusion);
  g.Str(2, name);
  g.I16(mpolygon ? 71 : 70, solid ? 1 : 0);
  if (!mpolygon) g.I16(71, associative ? 1 : 0);
  g.I32(91, paths);
  // A path of bulged vertices; hatches keep the bulge flag first.
  auto polylinePath = [&](bool closedFirst) {
    bool bulges, closed;
    if (closedFirst) {
      closed = b.B();
      bulges = b.B();
    } else {
      bulges = b.B();
      closed = b.B();
    }
    const int32_t n = b.BL();
    checkCount(n, 128);
    g.I16(72, bulges ? 1 : 0);
    g.I16(73, closed ? 1 : 0);
    g.I32(93, n);
    for (int32_t k = 0; k < n; ++k) {
      g.Point2(10, b.P2RD());
      if (bulges) g.Real(42, b.BD());
    }
  };
  bool pixel = false;
  for (int32_t i = 0; i < paths; ++i) {
    if (mpolygon) {
      g.I32(92, 7);
      polylinePath(true);
      continue;
    }
    const int32_t flags = b.BL();
    if (flags & 4) pixel = true;
    g.I32(92, flags);
    if (!(flags & 2)) {
      const int32_t edges = b.BL();
      checkCount(edges, 8);
      g.I32(93, edges);
      for (int32_t k = 0; k < edges; ++k) {
        const int kind = b.RC();
        g.I16(72, kind);
        switch (kind) {
          case 1:
            g.Point2(10, b.P2RD());
            g.Point2(11, b.P2RD());
            break;
          case 2:
          case 3: {
            // Arcs: centre and radius; elliptic arcs: centre, the end of the
            // major axis and the axis ratio.
            g.Point2(10, b.P2RD());
            if (kind == 3) g.Point2(11, b.P2RD());
            g.Real(40, b.BD());
            const double a0 = b.BD(), a1 = b.BD();
            g.Real(50, a0 * kDeg);
            g.Real(51, a1 * kDeg);
            g.I16(73, b.B() ? 1 : 0);
            break;
          }
          case 4: {
            g.I32(94, b.BL());
            const bool rational = b.B(), periodic = b.B();
            g.I16(73, rational ? 1 : 0);
            g.I16(74, periodic ? 1 : 0);
            const int32_t nk = b.BL(), nc = b.BL();
            checkCount(nk, 2);
            checkCount(nc, 128);
            g.I32(95, nk);
            g.I32(96, nc);
            for (int32_t j = 0; j < nk; ++j) g.Real(40, b.BD());
            for (int32_t j = 0; j < nc; ++j) {
              g.Point2(10, b.P2RD());
              if (rational) g.Real(42, b.BD());
            }
            if (R2010()) {
              const int32_t nf = b.BL();
              checkCount(nf, 128);
              g.I32(97, nf);
              if (nf > 0) {
                for (int32_t j = 0; j < nf; ++j) g.Point2(11, b.P2RD());
                g.Point2(12, b.P2RD());
                g.Point2(13, b.P2RD());
              }
            }
            break;
          }
          default:
            throw EdwgError("Bad hatch edge");
        }
      }
    } else {
      polylinePath(false);
    }
    const int32_t handles = b.BL();
    if (handles < 0) throw EdwgError("Bad hatch count");
    g.I32(97, 0);  // the boundary objects are not linked
  }
  g.I16(75, b.BS());
  if (!mpolygon) g.I16(76, b.BS());
  if (!solid) {
    g.Real(52, b.BD() * kDeg);
    g.Real(41, b.BD());
    g.I16(77, b.B() ? 1 : 0);
    const int lines = b.BS();
    checkCount(lines, 10);
    g.I16(78, lines);
    for (int k = 0; k < lines; ++k) {
      g.Real(53, b.BD() * kDeg);
      const double bx = b.BD(), by = b.BD(), ox = b.BD(), oy = b.BD();
      g.Real(43, bx);
      g.Real(44, by);
      g.Real(45, ox);
      g.Real(46, oy);
      const int dashes = b.BS();
      checkCount(dashes, 2);
      g.I16(79, dashes);
      for (int d = 0; d < dashes; ++d) g.Real(49, b.BD());
    }
  }
  if (pixel) g.Real(47, b.BD());
  if (mpolygon) {
    int32_t rgb = -1;
    const int fill = ReadColor(o, &rgb);
    const TFPoint offset = b.P2RD();
    g.I16(63, fill);
    if (rgb >= 0) g.I32(421, rgb);
    g.Point2(11, offset);
  }
  const int32_t seeds = b.BL();
  checkCount(seeds, 128);
  g.I32(98, seeds);
  for (int32_t k = 0; k < seeds; ++k) g.Point2(10, b.P2RD());
  g.buf += gradient.buf;
}

// Multilines: scale, justification, base point, extrusion, open/closed
// flags, then per vertex its point, direction and miter with each style
// element's segment and fill parameters; the style by handle.
void TDwgDecoder::ReadMLine(TObj& o, TEntity& e, int) {
  e.Name = "MLINE";
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  const double scale = b.BD();
  const int justify = b.RC();
  const TFPoint base = b.P3BD(), extrusion = b.P3BD();
  const int flags = b.BS();
  const int lines = b.RC();
  const int vertices = b.BS();
  if (vertices < 0 || uint64_t(vertices) * (9 * 2 + uint64_t(lines) * 4) > b.Remaining())
    throw EdwgError("Bad multiline vertex count");
  g.Real(40, scale);
  g.I16(70, justify);
  g.I16(71, flags);
  g.I16(72, vertices);
  g.I16(73, lines);
  g.Point(10, base);
  g.Point(210, extrusion);
  for (int v = 0; v < vertices; ++v) {
    g.Point(11, b.P3BD());
    g.Point(12, b.P3BD());
    g.Point(13, b.P3BD());
    for (int l = 0; l < lines; ++l) {
      for (int code : {74, 75}) {
        const int n = b.BS();
        if (n < 0 || uint64_t(n) * 2 > b.Remaining()) throw EdwgError("Bad multiline parameter count");
        g.I16(code, n);
        for (int k = 0; k < n; ++k) g.Real(code == 74 ? 41 : 42, b.BD());
      }
    }
  }
  e.MLineStyle = o.h.H().Absolute(o.handle);
}

// Dimension styles: the values in the order of the release (R13/R14 and
// 2000 and later differ throughout), the text style and the arrow blocks.
void TDwgDecoder::ReadDimStyle(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TDimStyle d;
  int flags = 0;
  TableCommon(o, d.Name, flags);
  TGroups& g = d.Body;
  auto bools = [&](std::initializer_list<int> codes) {
    for (int c : codes) {
      const bool v = b.B();
      if (c) g.I16(c, v ? 1 : 0);
    }
  };
  auto reals = [&](std::initializer_list<int> codes) {
    for (int c : codes) {
      const double v = b.BD();
      if (c) g.Real(c, v);
    }
  };
  auto shorts = [&](std::initializer_list<int> codes) {
    for (int c : codes) {
      const int v = b.BS();
      if (c) g.I16(c, v);
    }
  };
  auto colours = [&] {
    for (int c : {176, 177, 178}) g.I16(c, ReadColor(o));
  };
  // Line weights in hundredths of a millimetre; the negative ones are
  // ByLayer, ByBlock and Default.
  auto weight = [&](int c) { g.I16(c, int16_t(b.BS())); };
  std::string arrowNames[3];  // R13 and R14: the arrow blocks by name
  if (!R2000()) {
    bools({0, 0, 73, 74, 75, 76});
    bools({170});  // DIMALT
    bools({0, 173, 174, 0});
    b.RC();
    b.RC();
    bools({281, 282});
    for (int i = 0; i < 3; ++i) b.RC();
    b.B();
    for (int i = 0; i < 3; ++i) b.RC();
    g.I16(77, b.RC());
    shorts({0, 0, 271, 0, 0, 0});
    reals({40, 41, 42, 0, 44, 0, 0, 0, 0});
    reals({140, 141, 0, 0, 144, 0, 0, 147});
    o.Text();
    o.Text();
    for (std::string& name : arrowNames) name = o.Text();
    colours();
  } else {
    g.Str(3, o.Text());
    g.Str(4, o.Text());
    reals({40, 41, 42, 0, 44, 0, 0, 0, 0});
    if (R2007()) {
      b.BD();
      b.BD();
      b.BS();
      ReadColor(o);
    }
    bools({0, 0, 73, 74, 75, 76});
    g.I16(77, b.BS());
    shorts({0, 0});
    if (R2007()) b.BS();
    reals({140, 141, 0, 0, 144, 0, 0, 147});
    b.BD();
    bools({170});  // DIMALT
    b.BS();
    bools({0, 173, 174, 0});
    colours();
    shorts({0, 271, 0, 0, 0});
    shorts({0, 0, 0, 0, 0, 0});
    bools({281, 282});
    shorts({0, 0, 0, 0});
    b.B();
    b.BS();
    if (R2007()) b.B();
    SkipSubUnits(o);
    weight(371);
    weight(372);
  }
  d.Flags = (flags & 0x50) | (b.B() ? 1 : 0);
  g.Handle(340, o.h.H().Absolute(o.handle));
  if (R2000()) {
    for (int c : {341, 342, 343, 344}) {
      const uint64_t h = o.h.H().Absolute(o.handle);
      if (h) g.Handle(c, h);
    }
  }
  for (int i = 0; i < 3; ++i) d.ArrowNames[std::size_t(i)] = arrowNames[i];
  dimStyles_[handle] = std::move(d);
}

// Multiline styles: name, description, flags (the file keeps the pairs
// 1/2, 32/64 and 512/1024 the other way round from DXF), fill colour,
// angles and the elements.
void TDwgDecoder::ReadMLineStyle(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TMLineStyle st;
  ObjectCommon(o);
  st.Name = o.Text();
  st.Description = o.Text();
  const int f = b.BS();
  int flags = f & ~0x663;
  for (int bit : {0, 5, 9}) {
    if (f & (1 << bit)) flags |= 2 << bit;
    if (f & (2 << bit)) flags |= 1 << bit;
  }
  st.Flags = flags;
  st.Fill = ReadColor(o);
  st.StartAngle = b.BD();
  st.EndAngle = b.BD();
  const int n = b.RC();
  for (int i = 0; i < n; ++i) {
    TMLineStyle::TElement el;
    el.Offset = b.BD();
    el.Color = ReadColor(o);
    el.LType = uint16_t(b.BS());
    st.Elements.push_back(el);
  }
  ObjectHandles(o);
  mlineStyles_[handle] = st;
}

// Raster images and wipeouts: the class version, the insertion point, the
// pixel vectors and size, the display flags and the clip boundary. Files of
// 2007 and later may keep the data in their group-code form.
void TDwgDecoder::ReadImage(TObj& o, TEntity& e, int type) {
  const bool wipeout = type == 85;
  e.Name = wipeout ? "WIPEOUT" : "IMAGE";
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  const int32_t version = b.BL();
  TFPoint ins, u, v, size;
  int flags = 0, boundaryType = 1;
  bool clipping = false;
  std::vector<TFPoint> boundary;
  auto checkCount = [&](int32_t n) {
    if (n < 0 || uint64_t(n) * 128 > b.Remaining()) throw EdwgError("Bad image boundary count");
  };
  auto it = classes_.find(version);
  if (R2007() && version > 499 && it != classes_.end() && it->second == "IMAGE") {
    b.Skip(103);
    int32_t count = 1;
    int code = -1;
    while (b.Remaining() > 0 && count != 0 && code != 0) {
      code = b.BS();
      switch (code) {
        case 10: ins = b.P3BD(); break;
        case 11: u = b.P3BD(); break;
        case 12: v = b.P3BD(); break;
        case 13: size = b.P3BD(); break;
        case 14: {
          const TFPoint p = b.P3BD();
          boundary.push_back({p.X, p.Y, 0});
          --count;
          break;
        }
        case 70: flags = b.BS(); break;
        case 71: boundaryType = b.BS(); break;
        case 91: count = b.BL(); checkCount(count); break;
        case 100: o.Text(); o.Text(); break;
        case 280: clipping = b.BS() == 1; break;
        case 281: case 282: case 283: b.BS(); break;
        case 290: if (R2010()) b.B(); break;
        default: break;
      }
    }
  } else {
    ins = b.P3BD();
    u = b.P3BD();
    v = b.P3BD();
    size = b.P2RD();
    flags = b.BS();
    clipping = b.B();
    b.RC();
    b.RC();
    b.RC();
    if (R2010()) b.B();
    boundaryType = b.BS();
    if (boundaryType == 1) {
      boundary.push_back(b.P2RD());
      boundary.push_back(b.P2RD());
    } else if (boundaryType == 2) {
      const int32_t n = b.BL();
      checkCount(n);
      for (int32_t i = 0; i < n; ++i) boundary.push_back(b.P2RD());
    }
  }
  g.Point(10, ins);
  g.Point(11, u);
  g.Point(12, v);
  g.Point2(13, size);
  g.I16(70, flags);
  g.I16(280, clipping ? 1 : 0);
  g.I16(71, boundaryType);
  g.I32(91, int32_t(boundary.size()));
  for (const TFPoint& p : boundary) g.Point2(14, p);
  if (!wipeout) {
    g.Handle(340, o.h.H().Absolute(o.handle));
  }
}

// Paper-space viewports: the centre and size on the sheet; from 2000 on
// the view (target, direction, twist, height, centre, clipping), the
// status flags and the frozen layers (R13 and R14 keep the view in the
// extended data, which `ApplyViewportData` reads).
void TDwgDecoder::ReadViewport(TObj& o, TEntity& e, int) {
  e.Name = "VIEWPORT";
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  g.Point(10, b.P3BD());
  g.Real(40, b.BD());
  g.Real(41, b.BD());
  if (!R2000()) {
    e.Eed = std::move(o.eed);
    return;
  }
  const TFPoint target = b.P3BD(), direction = b.P3BD();
  const double twist = b.BD(), height = b.BD();
  b.BD();  // lens length
  const double front = b.BD(), back = b.BD();
  b.BD();  // snap angle
  const TFPoint centre = b.P2RD();
  b.P2RD();
  b.P2RD();
  b.P2RD();
  b.BS();
  if (R2007()) b.BS();
  const int32_t frozen = b.BL();
  const int32_t flags = b.BL();
  o.Text();  // the style sheet
  if (frozen < 0 || uint64_t(frozen) * 8 > o.h.Remaining()) throw EdwgError("Bad frozen layer count");
  g.Point2(12, centre);
  g.Point(16, direction);
  g.Point(17, target);
  g.Real(43, front);
  g.Real(44, back);
  g.Real(45, height);
  g.Real(51, twist * kDeg);
  g.I32(90, flags);
  for (int32_t i = 0; i < frozen; ++i) g.Handle(331, o.h.H().Absolute(o.handle));
  // The clip boundary: the entity of the paper whose outline cuts the
  // window (none: its rectangle).
  if (o.h.Remaining() >= 8)
    if (const uint64_t boundary = o.h.H().Absolute(o.handle)) g.Handle(340, boundary);
}

// R13 and R14 viewports: the view in the "ACAD" extended data
// (`TDwgViewData`), and the layers frozen in the window (its layer
// references).
void TDwgDecoder::ApplyViewportData(const TEntity& e, TGroups& g) const {
  TDwgViewData view;
  std::vector<uint64_t> frozen;
  for (const TEedItem& item : e.Eed) {
    auto app = appIds_.find(item.App);
    if (app == appIds_.end() || !SameName(app->second, "ACAD")) continue;
    if (item.Kind == 'P') view.AddPoint(item.Point);
    else if (item.Kind == 'R') view.AddReal(item.Real);
    else if (item.Kind == 'H' && item.Code == 1003 && item.Int != 0) frozen.push_back(uint64_t(item.Int));
  }
  view.Emit(g);
  for (uint64_t h : frozen) g.Handle(331, h);
}

// ACIS text as DXF carries it: a group 1 a line, a longer line going on in
// groups 3 of 255 bytes.
void EmitAcisLines(TGroups& g, const std::string& sat) {
  std::size_t at = 0;
  while (at < sat.size()) {
    std::size_t nl = sat.find('\n', at);
    if (nl == std::string::npos) nl = sat.size();
    std::string line = sat.substr(at, nl - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = nl + 1;
    if (line.empty() && at >= sat.size()) break;
    g.Str(1, line.substr(0, 255));
    for (std::size_t k = 255; k < line.size(); k += 255) g.Str(3, line.substr(k, 255));
  }
}

// Binary ACIS data as groups 310, at most 255 bytes each.
void EmitAcisBinary(TGroups& g, const std::string& sab) {
  for (std::size_t at = 0; at < sab.size(); at += 255) g.Binary(310, sab.substr(at, 255));
}

// The end mark of binary ACIS data (its three words as SAB writes them),
// and the same mark as text.
const std::string kSabEndMark("End\x0E\x02of\x0E\x04"
                              "ACIS\x0D\x04"
                              "data",
                              19);

// Binary ACIS data in chunks of 1024 bytes up to its end mark, which is
// cut off with what follows it; a mark split between two chunks is found
// too. The reading stops at the end of the object's data, keeping what was
// read, when no mark comes.
std::string ReadSabChunks(TdwgBits& b) {
  std::string sab;
  std::size_t from = 0;
  for (;;) {
    const uint64_t left = b.Remaining() / 8;
    if (left == 0) break;
    const std::size_t n = std::size_t(std::min<uint64_t>(1024, left));
    for (std::size_t i = 0; i < n; ++i) sab += char(b.RC());
    std::size_t p = sab.find(kSabEndMark, from);
    if (p == std::string::npos) p = sab.find("End-of-ACIS-data", from);
    if (p != std::string::npos) {
      sab.resize(p);
      break;
    }
    if (sab.size() > 19) from = sab.size() - 20;
  }
  return sab;
}

// Regions, 3D solids and bodies: their ACIS data as the DXF form of the
// drawing carries it: text as lines (still in the file's character form),
// binary data (SAB) as groups 310. 2013 files keep the data in the
// data-storage section, found by the object's handle.
// Regions, solids, bodies and plane surfaces (the isolines' counts that
// follow a surface's data are not drawn).
void TDwgDecoder::ReadAcis(TObj& o, TEntity& e, int type) {
  e.Name = type == 37 ? "REGION" : type == 38 ? "3DSOLID" : type == 39 ? "BODY" : "PLANESURFACE";
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  const bool blockForm = b.BB() != 0;
  g.I16(70, 1);
  if (R2013()) {
    if (!prototype_) return;
    const int index = prototype_->IndexOf(o.handle);
    TciDataSegmentEntry entry;
    prototype_->GetDataEntry(index, entry);
    if (entry.DataType == etACISBin && entry.Data && entry.DataSize > 0)
      EmitAcisBinary(g, std::string(reinterpret_cast<const char*>(entry.Data), std::size_t(entry.DataSize)));
    return;
  }
  std::string sat;
  const int version = b.BS();
  if (version != 1 && version != 2) return;  // no ACIS data
  if (!blockForm) {
    // Before 2007 the handle references follow the data in the same
    // stream: the data end where they begin.
    if (!R2007() && o.handlesAt > b.Position() && o.handlesAt < b.Position() + b.Remaining())
      b.SetEnd(o.handlesAt);
    EmitAcisBinary(g, ReadSabChunks(b));
    return;
  }
  {
    for (;;) {
      const int32_t size = b.BL();
      if (size == 0) break;
      if (size < 0 || uint64_t(size) * 8 > b.Remaining()) throw EdwgError("Bad ACIS block size");
      for (int32_t i = 0; i < size; ++i) {
        const char c = char(b.RC());
        if (c == '\t') sat += ' ';
        else if (c == '^') sat += "^ ";
        else sat += c;
      }
    }
  }
  EmitAcisLines(g, sat);
}

// ACAD tables: the insert of their block, then the grid and its cells
// (handed on as DXF groups). A table whose cells do not read, and tables
// of 2010 and later files (their cells lie in a table content of another
// layout), are shown through their block.
void TDwgDecoder::ReadTable(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "ACAD_TABLE";
  g.Point(10, b.P3BD());
  e.Block = o.h.H().Absolute(o.handle);
  if (R2010()) return;
  TDwgTable t;
  TGroups insert;
  try {
    // The scale is read and left: a table is not scaled (its DXF groups 41
    // are margins).
    const TInsertHead head = ReadInsertHead(b);
    if (head.rotation != 0) insert.Real(50, head.rotation * kDeg);
    insert.Extrusion(head.extrusion);
    ReadDwgTableData(b, [&o] { return o.Text(); }, ver_, t);
    if (head.attribs) {
      if (R2004()) {
        if (head.owned < 0 || uint64_t(head.owned) * 8 > o.h.Remaining())
          throw EdwgError("Bad owned object count");
        for (int32_t i = 0; i < head.owned; ++i) o.h.H();
      } else {
        o.h.H();
        o.h.H();
      }
      o.h.H();  // end of sequence
    }
    ReadDwgTableHandles(o.h, o.handle, ver_, t);
  } catch (const EdwgError&) {
    return;
  }
  g.buf += insert.buf;
  g.Handle(343, e.Block);
  EmitDwgTable(g, t, [this](uint64_t h) {
    auto it = styles_.find(h);
    return it == styles_.end() ? std::string() : it->second.Name;
  });
}

// Image definitions: the file name and the size in pixels.
void TDwgDecoder::ReadImageDef(TObj& o, uint64_t handle) {
  ObjectCommon(o);
  TdwgBits& b = o.b;
  const int32_t version = b.BL();
  TImageDef d;
  auto it = classes_.find(version);
  if (version >= 500 && it != classes_.end() && it->second == "IMAGEDEF") {
    // Stored as code/value pairs, as the class's own number says, up to
    // a code 0.
    b.Skip(103);
    int code = -1;
    while (b.Remaining() > 0 && code != 0) {
      code = b.BS();
      switch (code) {
        case 1: d.File = o.Text(); break;
        case 10: {
          const TFPoint p = b.P3BD();
          d.Size = {p.X, p.Y, 0};
          break;
        }
        case 11: b.P3BD(); break;
        case 90: b.BL(); break;
        case 100: o.Text(); o.Text(); break;
        case 280: case 281: b.BS(); break;
        default: break;
      }
    }
  } else {
    d.Size = b.P2RD();
    d.File = o.Text();
  }
  imageDefs_[handle] = d;
}

// Inserts and minserts (7, 8).
TDwgDecoder::TInsertHead TDwgDecoder::ReadInsertHead(TdwgBits& b) {
  TInsertHead h;
  if (!R2000()) {
    h.scale = b.P3BD();
  } else {
    switch (b.BB()) {
      case 3: break;
      case 1:
        h.scale.Y = b.DD(1.0);
        h.scale.Z = b.DD(1.0);
        break;
      case 2:
        h.scale.X = h.scale.Y = h.scale.Z = b.RD();
        break;
      default:
        h.scale.X = b.RD();
        h.scale.Y = b.DD(h.scale.X);
        h.scale.Z = b.DD(h.scale.X);
        break;
    }
  }
  h.rotation = b.BD();
  h.extrusion = b.P3BD();
  h.attribs = b.B();
  if (R2004() && h.attribs) h.owned = b.BL();
  return h;
}

void TDwgDecoder::ReadInsert(TObj& o, TEntity& e, int type) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "INSERT";
  const TFPoint ins = b.P3BD();
  const TInsertHead head = ReadInsertHead(b);
  g.Point(10, ins);
  if (head.scale.X != 1) g.Real(41, head.scale.X);
  if (head.scale.Y != 1) g.Real(42, head.scale.Y);
  if (head.scale.Z != 1) g.Real(43, head.scale.Z);
  if (head.rotation != 0) g.Real(50, head.rotation * kDeg);
  g.Extrusion(head.extrusion);
  if (type == 8) {
    const int cols = b.BS(), rows = b.BS();
    const double dc = b.BD(), dr = b.BD();
    g.I16(70, cols);
    g.I16(71, rows);
    g.Real(44, dc);
    g.Real(45, dr);
  }
  e.Block = o.h.H().Absolute(o.handle);
  ReadOwned(o, e, head.attribs, head.owned);
  if (head.attribs) g.I16(66, 1);
}

void TDwgDecoder::ReadVertex2D(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "VERTEX";
  const int flags = b.RC();
  const TFPoint p = b.P3BD();
  double sw = b.BD(), ew;
  if (sw < 0) ew = sw = -sw;
  else ew = b.BD();
  const double bulge = b.BD();
  if (R2010()) b.BL();
  const double tangent = b.BD();
  g.Point(10, p);
  if (sw != 0) g.Real(40, sw);
  if (ew != 0) g.Real(41, ew);
  if (bulge != 0) g.Real(42, bulge);
  g.I16(70, flags);
  if (flags & 2) g.Real(50, tangent * kDeg);
}

// 3D polyline, mesh and polyface vertices (11, 12, 13).
void TDwgDecoder::ReadVertex3D(TObj& o, TEntity& e, int type) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "VERTEX";
  const int flags = b.RC();
  g.Point(10, b.P3BD());
  g.I16(70, flags | (type == 11 ? 32 : type == 12 ? 64 : 192));
}

// Polyface face records.
void TDwgDecoder::ReadFaceRecord(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "VERTEX";
  g.Point(10, TFPoint{});
  g.I16(70, 128);
  for (int i = 0; i < 4; ++i) g.I16(71 + i, b.BS());
}

void TDwgDecoder::ReadPolyline2D(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "POLYLINE";
  const int flags = b.BS();
  const int curve = b.BS();
  const double sw = b.BD(), ew = b.BD(), thickness = b.BT(), elevation = b.BD();
  const TFPoint extrusion = b.BE();
  int32_t owned = R2004() ? b.BL() : 0;
  g.I16(66, 1);
  g.Point(10, TFPoint{0, 0, elevation});
  g.I16(70, flags);
  if (sw != 0) g.Real(40, sw);
  if (ew != 0) g.Real(41, ew);
  if (curve != 0) g.I16(75, curve);
  if (thickness != 0) g.Real(39, thickness);
  g.Extrusion(extrusion);
  ReadOwned(o, e, true, owned);
}

void TDwgDecoder::ReadPolyline3D(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "POLYLINE";
  const int spline = b.RC();
  const int closed = b.RC();
  int32_t owned = R2004() ? b.BL() : 0;
  int flags = 8 | (closed & 1);
  if (spline == 1) flags |= 2;
  if (spline & 2) flags |= 4;
  g.I16(66, 1);
  g.Point(10, TFPoint{});
  g.I16(70, flags);
  if (spline == 5 || spline == 6) g.I16(75, spline);
  ReadOwned(o, e, true, owned);
}

void TDwgDecoder::ReadArcCircle(TObj& o, TEntity& e, int type) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = type == 17 ? "ARC" : "CIRCLE";
  const TFPoint c = b.P3BD();
  const double radius = b.BD(), thickness = b.BT();
  const TFPoint extrusion = b.BE();
  g.Point(10, c);
  g.Real(40, radius);
  if (thickness != 0) g.Real(39, thickness);
  g.Extrusion(extrusion);
  if (type == 17) {
    const double a0 = b.BD(), a1 = b.BD();
    g.Real(50, a0 * kDeg);
    g.Real(51, a1 * kDeg);
  }
}

void TDwgDecoder::ReadLine(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "LINE";
  TFPoint p0, p1;
  if (!R2000()) {
    p0 = b.P3BD();
    p1 = b.P3BD();
  } else {
    const bool zZero = b.B();
    p0.X = b.RD();
    p1.X = b.DD(p0.X);
    p0.Y = b.RD();
    p1.Y = b.DD(p0.Y);
    if (!zZero) {
      p0.Z = b.RD();
      p1.Z = b.DD(p0.Z);
    }
  }
  const double thickness = b.BT();
  const TFPoint extrusion = b.BE();
  g.Point(10, p0);
  g.Point(11, p1);
  if (thickness != 0) g.Real(39, thickness);
  g.Extrusion(extrusion);
  e.Eed = std::move(o.eed);
}

void TDwgDecoder::ReadPoint(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "POINT";
  TFPoint p;
  p.X = b.BD();
  p.Y = b.BD();
  p.Z = b.BD();
  const double thickness = b.BT();
  const TFPoint extrusion = b.BE();
  const double angle = b.BD();
  g.Point(10, p);
  if (thickness != 0) g.Real(39, thickness);
  g.Extrusion(extrusion);
  if (angle != 0) g.Real(50, angle * kDeg);
}

// Rays (40) and construction lines (41): a point and a direction. The
// model has no class for them; passed on by name, the DXF reading tells
// them as left out.
void TDwgDecoder::ReadRay(TObj& o, TEntity& e, int type) {
  TdwgBits& b = o.b;
  e.Name = type == 40 ? "RAY" : "XLINE";
  const TFPoint p = b.P3BD(), v = b.P3BD();
  e.Body.Point(10, p);
  e.Body.Point(11, v);
}

void TDwgDecoder::Read3DFace(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "3DFACE";
  TFPoint p[4];
  int invisible = 0;
  if (!R2000()) {
    for (TFPoint& q : p) q = b.P3BD();
    invisible = b.BS();
  } else {
    const bool noFlags = b.B();
    const bool zZero = b.B();
    p[0].X = b.RD();
    p[0].Y = b.RD();
    if (!zZero) p[0].Z = b.RD();
    for (int i = 1; i < 4; ++i) p[i] = b.P3DD(p[i - 1]);
    if (!noFlags) invisible = b.BS();
  }
  for (int i = 0; i < 4; ++i) g.Point(10 + i, p[i]);
  if (invisible != 0) g.I16(70, invisible);
}

void TDwgDecoder::ReadPolyfaceMesh(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "POLYLINE";
  const int verts = b.BS(), faces = b.BS();
  int32_t owned = R2004() ? b.BL() : 0;
  g.I16(66, 1);
  g.Point(10, TFPoint{});
  g.I16(70, 64);
  g.I16(71, verts);
  g.I16(72, faces);
  ReadOwned(o, e, true, owned);
}

void TDwgDecoder::ReadPolygonMesh(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "POLYLINE";
  const int flags = b.BS(), curve = b.BS(), m = b.BS(), n = b.BS(), md = b.BS(), nd = b.BS();
  int32_t owned = R2004() ? b.BL() : 0;
  g.I16(66, 1);
  g.Point(10, TFPoint{});
  g.I16(70, flags | 16);
  g.I16(71, m);
  g.I16(72, n);
  g.I16(73, md);
  g.I16(74, nd);
  if (curve != 0) g.I16(75, curve);
  ReadOwned(o, e, true, owned);
}

void TDwgDecoder::ReadSolidTrace(TObj& o, TEntity& e, int type) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = type == 31 ? "SOLID" : "TRACE";
  const double thickness = b.BT(), elevation = b.BD();
  TFPoint p[4];
  for (TFPoint& q : p) {
    q = b.P2RD();
    q.Z = elevation;
  }
  const TFPoint extrusion = b.BE();
  for (int i = 0; i < 4; ++i) g.Point(10 + i, p[i]);
  if (thickness != 0) g.Real(39, thickness);
  g.Extrusion(extrusion);
}

void TDwgDecoder::ReadEllipse(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "ELLIPSE";
  const TFPoint c = b.P3BD(), axis = b.P3BD(), extrusion = b.P3BD();
  const double ratio = b.BD(), a0 = b.BD(), a1 = b.BD();
  g.Point(10, c);
  g.Point(11, axis);
  g.Extrusion(extrusion);
  g.Real(40, ratio);
  g.Real(41, a0);
  g.Real(42, a1);
}

void TDwgDecoder::ReadSpline(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "SPLINE";
  int scenario = b.BL();
  if (R2013()) {
    const int flags1 = b.BL();
    b.BL();  // knot parameterization
    scenario = (flags1 & 1) ? 2 : 1;
  }
  const int degree = b.BL();
  int flags = 8;
  std::vector<double> knots, weights;
  std::vector<TFPoint> control, fit;
  TFPoint t0, t1;
  double fitTol = 0, knotTol = 0, ctrlTol = 0;
  bool hasTangents = false;
  auto checkCount = [&](int32_t n, int bitsEach) {
    if (n < 0 || uint64_t(n) * uint64_t(bitsEach) > b.Remaining()) throw EdwgError("Bad spline count");
  };
  if (scenario == 2) {
    fitTol = b.BD();
    t0 = b.P3BD();
    t1 = b.P3BD();
    hasTangents = true;
    const int32_t n = b.BL();
    checkCount(n, 6);
    for (int32_t i = 0; i < n; ++i) fit.push_back(b.P3BD());
    // Without end tangents the curve is the cubic that does not bend at
    // its ends; its control points are what the DXF form of the same
    // drawing carries beside the fit points.
    const TFPoint zero{0, 0, 0};
    auto same = [](const TFPoint& p, const TFPoint& q) { return p.X == q.X && p.Y == q.Y && p.Z == q.Z; };
    if (degree == 3 && same(t0, zero) && same(t1, zero) && !FitPointsToControlPoints(fit, knots, control)) {
      knots.clear();
      control.clear();
    }
  } else {
    if (b.B()) flags |= 4;
    if (b.B()) flags |= 1;
    if (b.B()) flags |= 2;
    knotTol = b.BD();
    ctrlTol = b.BD();
    const int32_t nk = b.BL(), nc = b.BL();
    const bool weighted = b.B();
    checkCount(nk, 2);
    checkCount(nc, 6);
    for (int32_t i = 0; i < nk; ++i) knots.push_back(b.BD());
    for (int32_t i = 0; i < nc; ++i) {
      control.push_back(b.P3BD());
      if (weighted) weights.push_back(b.BD());
    }
  }
  g.I16(70, flags);
  g.I16(71, degree);
  g.I16(72, int(knots.size()));
  g.I16(73, int(control.size()));
  g.I16(74, int(fit.size()));
  if (knotTol != 0) g.Real(42, knotTol);
  if (ctrlTol != 0) g.Real(43, ctrlTol);
  if (fitTol != 0) g.Real(44, fitTol);
  if (hasTangents) {
    g.Point(12, t0);
    g.Point(13, t1);
  }
  for (double k : knots) g.Real(40, k);
  for (std::size_t i = 0; i < control.size(); ++i) {
    g.Point(10, control[i]);
    if (i < weights.size()) g.Real(41, weights[i]);
  }
  for (const TFPoint& p : fit) g.Point(11, p);
}

void TDwgDecoder::ReadMText(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "MTEXT";
  const TFPoint ins = b.P3BD(), extrusion = b.P3BD(), xdir = b.P3BD();
  const double width = b.BD();
  if (R2007()) b.BD();
  const double height = b.BD();
  const int attach = b.BS(), direction = b.BS();
  b.BD();
  b.BD();
  const std::string text = o.Text();
  int spacingStyle = 0;
  double spacing = 1;
  if (R2000()) {
    spacingStyle = b.BS();
    spacing = b.BD();
    b.B();
  }
  g.Point(10, ins);
  g.Extrusion(extrusion);
  g.Point(11, xdir);
  g.Real(40, height);
  g.Real(41, width);
  g.I16(71, attach);
  g.I16(72, direction);
  // Long texts go in pieces of 250 bytes: 3 groups, then the last in 1.
  std::size_t at = 0;
  while (text.size() - at > 250) {
    g.Str(3, text.substr(at, 250));
    at += 250;
  }
  g.Str(1, text.substr(at));
  if (R2000()) {
    g.I16(73, spacingStyle);
    g.Real(44, spacing);
  }
  e.Style = o.h.H().Absolute(o.handle);
}

void TDwgDecoder::ReadLWPolyline(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "LWPOLYLINE";
  const int flags = b.BS();
  double width = 0, elevation = 0, thickness = 0;
  TFPoint normal{0, 0, 1};
  if (flags & 4) width = b.BD();
  if (flags & 8) elevation = b.BD();
  if (flags & 2) thickness = b.BD();
  if (flags & 1) normal = b.P3BD();
  const int32_t n = b.BL();
  const int32_t nb = (flags & 16) ? b.BL() : 0;
  const int32_t ni = (R2010() && (flags & 1024)) ? b.BL() : 0;
  const int32_t nw = (flags & 32) ? b.BL() : 0;
  if (n < 0 || nb < 0 || ni < 0 || nw < 0 ||
      uint64_t(n) * 4 + uint64_t(nb) * 2 + uint64_t(ni) * 2 + uint64_t(nw) * 4 > b.Remaining())
    throw EdwgError("Bad polyline vertex count");
  std::vector<TFPoint> pts(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    if (!R2000() || i == 0) pts[std::size_t(i)] = b.P2RD();
    else pts[std::size_t(i)] = b.P2DD(pts[std::size_t(i - 1)]);
  }
  std::vector<double> bulges(static_cast<std::size_t>(nb));
  for (double& v : bulges) v = b.BD();
  for (int32_t i = 0; i < ni; ++i) b.BL();
  std::vector<std::pair<double, double>> widths(static_cast<std::size_t>(nw));
  for (auto& w : widths) {
    w.first = b.BD();
    w.second = b.BD();
  }
  g.I32(90, n);
  g.I16(70, ((flags & 512) ? 1 : 0) | ((flags & 256) ? 128 : 0));
  if (flags & 4) g.Real(43, width);
  if (elevation != 0) g.Real(38, elevation);
  if (thickness != 0) g.Real(39, thickness);
  for (int32_t i = 0; i < n; ++i) {
    g.Point2(10, pts[std::size_t(i)]);
    if (i < nw && (widths[std::size_t(i)].first != 0 || widths[std::size_t(i)].second != 0)) {
      g.Real(40, widths[std::size_t(i)].first);
      g.Real(41, widths[std::size_t(i)].second);
    }
    if (i < nb && bulges[std::size_t(i)] != 0) g.Real(42, bulges[std::size_t(i)]);
  }
  g.Extrusion(normal);
}

// Dimensions of the seven kinds (20 to 26).
void TDwgDecoder::ReadDimension(TObj& o, TEntity& e, int type) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "DIMENSION";
  if (R2010()) b.RC();  // version
  const TFPoint extrusion = b.P3BD();
  TFPoint middle = b.P2RD();
  const double elevation = b.BD();
  middle.Z = elevation;
  const int flags1 = b.RC();
  const std::string text = o.Text();
  const double textRotation = b.BD(), horizontal = b.BD();
  b.P3BD();  // insertion scale
  b.BD();    // insertion rotation
  int attachment = 0, spacingStyle = 0;
  double spacing = 1, measurement = 0;
  if (R2000()) {
    attachment = b.BS();
    spacingStyle = b.BS();
    spacing = b.BD();
    measurement = b.BD();
  }
  if (R2007()) b.Skip(3);
  TFPoint clone = b.P2RD();
  clone.Z = elevation;
  static const int kKinds[] = {6, 0, 1, 5, 2, 4, 3};
  int kind = kKinds[type - 20];
  TGroups pts;
  switch (type) {
    case 20: {
      pts.Point(10, b.P3BD());
      pts.Point(13, b.P3BD());
      pts.Point(14, b.P3BD());
      if (b.RC() & 1) kind |= 64;
      break;
    }
    case 21:
    case 22: {
      const TFPoint p13 = b.P3BD(), p14 = b.P3BD(), p10 = b.P3BD();
      pts.Point(10, p10);
      pts.Point(13, p13);
      pts.Point(14, p14);
      const double oblique = b.BD();
      if (oblique != 0) pts.Real(52, oblique * kDeg);
      if (type == 21) {
        const double rotation = b.BD();
        if (rotation != 0) pts.Real(50, rotation * kDeg);
      }
      break;
    }
    case 23: {
      const TFPoint p10 = b.P3BD(), p13 = b.P3BD(), p14 = b.P3BD(), p15 = b.P3BD();
      pts.Point(10, p10);
      pts.Point(13, p13);
      pts.Point(14, p14);
      pts.Point(15, p15);
      break;
    }
    case 24: {
      TFPoint p16 = b.P2RD();
      p16.Z = elevation;
      const TFPoint p13 = b.P3BD(), p14 = b.P3BD(), p15 = b.P3BD(), p10 = b.P3BD();
      pts.Point(10, p10);
      pts.Point(13, p13);
      pts.Point(14, p14);
      pts.Point(15, p15);
      pts.Point(16, p16);
      break;
    }
    default: {
      // Radius: the centre, then the point on the arc; diameter: the
      // two ends the other way round.
      TFPoint p10 = b.P3BD(), p15 = b.P3BD();
      if (type == 26) std::swap(p10, p15);
      const double leader = b.BD();
      pts.Point(10, p10);
      pts.Point(15, p15);
      pts.Real(40, leader);
      break;
    }
  }
  if (!(flags1 & 1)) kind |= 128;
  if (flags1 & 2) kind |= 32;
  const uint64_t style = o.h.H().Absolute(o.handle);
  e.Block = o.h.H().Absolute(o.handle);
  e.DimStyle = style;
  g.buf += pts.buf;
  g.Point(11, middle);
  g.Point(12, clone);
  g.I16(70, kind);
  if (R2000()) {
    g.I16(71, attachment);
    g.I16(72, spacingStyle);
    g.Real(41, spacing);
    g.Real(42, measurement);
  }
  if (!text.empty()) g.Str(1, text);
  if (textRotation != 0) g.Real(53, textRotation * kDeg);
  if (horizontal != 0) g.Real(51, horizontal * kDeg);
  g.Extrusion(extrusion);
  e.Eed = std::move(o.eed);
}

void TDwgDecoder::ReadLeader(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "LEADER";
  b.B();
  const int annotation = b.BS(), path = b.BS();
  const int32_t n = b.BL();
  if (n < 0 || uint64_t(n) * 6 > b.Remaining()) throw EdwgError("Bad leader vertex count");
  std::vector<TFPoint> pts(static_cast<std::size_t>(n));
  for (TFPoint& p : pts) p = b.P3BD();
  b.P3BD();  // origin
  const TFPoint extrusion = b.P3BD(), xdir = b.P3BD(), offset = b.P3BD();
  TFPoint projection;
  if (ver_ >= acR14) projection = b.P3BD();
  const double gap = ver_ <= acR14 ? b.BD() : 0;
  double height = 0, width = 0;
  if (!R2010()) {
    height = b.BD();
    width = b.BD();
  }
  const bool hook = b.B(), arrow = b.B();
  if (ver_ <= acR14) {
    b.BS();  // the arrow kind (the "ACAD" data names the arrow)
    e.RecordDStyle = {{41, b.BD()}, {147, gap}};
  }
  g.I16(71, arrow ? 1 : 0);
  g.I16(72, path);
  g.I16(73, annotation);
  g.I16(74, hook ? 1 : 0);
  // The file keeps no hook line flag: a leader with an annotation whose
  // last segment does not run along the text's direction ends in a hook
  // line (its vertex is added when the model is built, as the DXF twins
  // of such leaders show it).
  bool hookline = false;
  if (annotation != 3 && n >= 2) {
    const TFPoint &p = pts[std::size_t(n - 2)], &q = pts[std::size_t(n - 1)];
    const double dx = q.X - p.X, dy = q.Y - p.Y, dz = q.Z - p.Z;
    const double cx = dy * xdir.Z - dz * xdir.Y, cy = dz * xdir.X - dx * xdir.Z, cz = dx * xdir.Y - dy * xdir.X;
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    hookline = std::sqrt(cx * cx + cy * cy + cz * cz) > 1e-9 * std::max(1.0, len);
  }
  g.I16(75, hookline ? 1 : 0);
  if (height != 0) g.Real(40, height);
  if (width != 0) g.Real(41, width);
  g.I16(76, n);
  for (const TFPoint& p : pts) g.Point(10, p);
  g.Extrusion(extrusion);
  g.Point(211, xdir);
  g.Point(212, offset);
  g.Point(213, projection);
  o.h.H();  // the associated annotation
  e.DimStyle = o.h.H().Absolute(o.handle);
  e.Eed = std::move(o.eed);
}

void TDwgDecoder::ReadTolerance(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  e.Name = "TOLERANCE";
  double height = 0;
  if (ver_ <= acR14) {
    b.BS();
    height = b.BD();
    b.BD();  // DIMGAP (its "ACAD" data holds the gap)
  }
  const TFPoint ins = b.P3BD(), xdir = b.P3BD(), extrusion = b.P3BD();
  const std::string text = o.Text();
  g.Point(10, ins);
  // R13 and R14 keep the text height in the record as well; a DXF
  // TOLERANCE has no group for it, the model takes it from 40.
  if (height != 0) g.Real(40, height);
  g.Str(1, text);
  g.Extrusion(extrusion);
  g.Point(11, xdir);
  e.DimStyle = o.h.H().Absolute(o.handle);
  e.Eed = std::move(o.eed);
}

void TDwgDecoder::ReadShape(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  // Shapes: the number names the shape in the font of the style.
  e.Name = "SHAPE";
  const TFPoint ins = b.P3BD();
  const double scale = b.BD(), rotation = b.BD(), width = b.BD(), oblique = b.BD(), thickness = b.BD();
  const int number = b.BS();
  const TFPoint extrusion = b.P3BD();
  g.Point(10, ins);
  g.Real(40, scale);
  if (rotation != 0) g.Real(50, rotation * kDeg);
  if (width != 1) g.Real(41, width);
  if (oblique != 0) g.Real(51, oblique * kDeg);
  if (thickness != 0) g.Real(39, thickness);
  g.Extrusion(extrusion);
  // The name DXF carries lies in the shape file: looked up when the
  // drawing is written out.
  e.ShapeNumber = number;
  e.ShapeFile = o.h.H().Absolute(o.handle);
}

void TDwgDecoder::ReadOle(TObj& o, TEntity& e, int) {
  TdwgBits& b = o.b;
  TGroups& g = e.Body;
  // OLE frames: the 128-byte head of their data gives the corners, the
  // tile mode and the aspect byte; the embedded object's bytes behind it
  // are handed on as stored (the frame keeps them, though nothing here
  // draws OLE contents).
  e.Name = "OLE2FRAME";
  const int oleType = b.BS() & 0xFF;
  if (R2000()) b.BS();
  const int32_t length = b.BL();
  if (length < 128 || uint64_t(length) * 8 > b.Remaining()) throw EdwgError("Bad OLE data length");
  std::string head(128, '\0');
  for (char& c : head) c = char(b.RC());
  auto point = [&](std::size_t at) {
    double v[3];
    std::memcpy(v, head.data() + at, sizeof v);
    return TFPoint{v[0], v[1], v[2]};
  };
  int32_t tile;
  std::memcpy(&tile, head.data() + 102, sizeof tile);
  g.I16(70, 2);
  g.I16(71, oleType);
  g.I16(72, tile ^ 1);
  g.Point(10, point(2));
  g.Point(11, point(50));
  g.I32(90, length - 128);
  g.Binary(310, head.substr(0, 127));
  g.Binary(310, head.substr(127));
  std::string data(std::size_t(length - 128), '\0');
  for (char& c : data) c = char(b.RC());
  for (std::size_t at = 0; at < data.size(); at += 127) g.Binary(310, data.substr(at, 127));
  g.Str(1, "OLE");  // the end of the data
}

// Proxy entities: shown through their graphics (their own data is not
// read).
void TDwgDecoder::ReadProxy(TObj&, TEntity& e, int) {
  TGroups& g = e.Body;
  e.Name = "ACAD_PROXY_ENTITY";
  g.I32(90, 498);
  if (!e.Graphics.empty()) {
    g.I32(92, int32_t(e.Graphics.size()));
    for (std::size_t at = 0; at < e.Graphics.size(); at += 127)
      g.Binary(310, e.Graphics.substr(at, 127));
  }
}

// The entity kinds this reader brings into the drawing: object code ->
// its reader. Each reader names the entity and reads the kind's own data
// behind the common entity data.
TDwgDecoder::TEntityReader TDwgDecoder::EntityReader(int type) {
  using D = TDwgDecoder;
  struct TKind {
    int Code;
    TEntityReader Read;
  };
  static const TKind kKinds[] = {
      {1, &D::ReadText},          {2, &D::ReadText},           {3, &D::ReadText},
      {7, &D::ReadInsert},        {8, &D::ReadInsert},         {10, &D::ReadVertex2D},
      {11, &D::ReadVertex3D},     {12, &D::ReadVertex3D},      {13, &D::ReadVertex3D},
      {14, &D::ReadFaceRecord},   {15, &D::ReadPolyline2D},    {16, &D::ReadPolyline3D},
      {17, &D::ReadArcCircle},    {18, &D::ReadArcCircle},     {19, &D::ReadLine},
      {20, &D::ReadDimension},    {21, &D::ReadDimension},     {22, &D::ReadDimension},
      {23, &D::ReadDimension},    {24, &D::ReadDimension},     {25, &D::ReadDimension},
      {26, &D::ReadDimension},    {27, &D::ReadPoint},         {40, &D::ReadRay},
      {41, &D::ReadRay},         {28, &D::Read3DFace},
      {29, &D::ReadPolyfaceMesh}, {30, &D::ReadPolygonMesh},   {31, &D::ReadSolidTrace},
      {32, &D::ReadSolidTrace},   {33, &D::ReadShape},         {34, &D::ReadViewport},
      {35, &D::ReadEllipse},      {36, &D::ReadSpline},        {37, &D::ReadAcis},
      {38, &D::ReadAcis},         {39, &D::ReadAcis},          {kPlaneSurfaceCode, &D::ReadAcis},
      {44, &D::ReadMText},        {45, &D::ReadLeader},        {46, &D::ReadTolerance},
      {47, &D::ReadMLine},        {54, &D::ReadImage},         {85, &D::ReadImage},
      {74, &D::ReadOle},          {77, &D::ReadLWPolyline},    {78, &D::ReadHatch},
      {87, &D::ReadHatch},        {83, &D::ReadProxy},         {84, &D::ReadTable},
  };
  for (const TKind& k : kKinds)
    if (k.Code == type) return k.Read;
  return nullptr;
}

void TDwgDecoder::ReadEntity(TObj& o, int type) {
  TEntity e;
  EntityCommon(o, e);
  const TEntityReader read = EntityReader(type);
  if (!read) return;  // a kind this reader does not bring into the drawing
  (this->*read)(o, e, type);
  entities_.push_back(std::move(e));
}

// Block records: name, flags, base point and, for an external reference,
// the referenced file.
void TDwgDecoder::ReadBlockRecord(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TBlockRecord r;
  r.Handle = handle;
  int flags = 0;
  TableCommon(o, r.Name, flags);
  const bool anonymous = b.B(), hasAttribs = b.B(), isXref = b.B(), overlaid = b.B();
  if (R2000()) b.B();  // loaded
  r.Flags = (anonymous ? 1 : 0) | (hasAttribs ? 2 : 0) | (isXref ? 4 : 0) | (overlaid ? 8 : 0) | (flags & 16);
  if (R2004()) b.BL();
  r.Base = b.P3BD();
  if (isXref) {
    // The referenced file's path follows the base point; a record cut
    // short keeps the block without it.
    try {
      r.XrefPath = o.Text();
    } catch (const std::exception&) {
      r.XrefPath.clear();
    }
  }
  records_[handle] = r;
}

// Layers: flags (R13 and R14 as single bits), line weight, colour and
// line type.
void TDwgDecoder::ReadLayer(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TLayer l;
  int flags = 0;
  TableCommon(o, l.Name, flags);
  int bits;
  if (!R2000()) {
    bits = b.B() ? 1 : 0;
    bits |= b.B() ? 2 : 0;  // off
    bits |= b.B() ? 4 : 0;
    bits |= b.B() ? 8 : 0;
    bits |= 16;
  } else {
    bits = b.BS();
    l.Weight = LineWeightByIndex((bits >> 5) & 31);
  }
  l.Flags = (bits & 1) | ((bits & 4) ? 2 : 0) | ((bits & 8) ? 4 : 0) | (flags & 0x50);
  l.Off = (bits & 2) != 0;
  l.Plot = (bits & 16) != 0;
  l.Color = ReadColor(o, &l.Rgb, &l.ColorName);
  if (l.Color < 0) {
    l.Off = true;
    l.Color = -l.Color;
  }
  if (R2000()) o.h.H();  // plot style
  if (R2007()) o.h.H();  // material
  l.LType = o.h.H().Absolute(handle);
  layers_[handle] = l;
}

// Viewport configurations: the view of the model tiles.
void TDwgDecoder::ReadVPort(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TDwgVPort v;
  TableCommon(o, v.Name, v.Flags);
  v.Flags &= 0x50;
  v.Height = b.BD();
  const double width = b.BD();
  v.Aspect = v.Height != 0 ? width / v.Height : 0;
  v.Centre = b.P2RD();
  v.Target = b.P3BD();
  v.Direction = b.P3BD();
  v.Twist = b.BD();
  b.BD();  // lens length
  b.BD();  // front and back clipping
  b.BD();
  b.Skip(4);
  if (R2000()) b.Skip(8);
  if (R2007()) {
    b.B();
    b.RC();
    b.BD();
    b.BD();
    ReadColor(o);
  }
  b.P2RD();  // lower-left and upper-right corners
  b.P2RD();
  b.B();
  v.CircleZoom = b.BS();
  vports_[handle] = v;
}

// Application names: kept only when they read whole.
void TDwgDecoder::ReadAppId(TObj& o, uint64_t handle) {
  int flags = 0;
  std::string name;
  TableCommon(o, name, flags);
  appIds_[handle] = name;
  appIdFlags_[handle] = flags & 0x50;
}

// Text styles: sizes, generation and the font files.
void TDwgDecoder::ReadTextStyle(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TStyle s;
  int flags = 0;
  TableCommon(o, s.Name, flags);
  const bool vertical = b.B(), shape = b.B();
  s.Flags = (flags & 0x50) | (shape ? 1 : 0) | (vertical ? 4 : 0);
  s.Height = b.BD();
  s.Width = b.BD();
  s.Oblique = b.BD();
  s.Generation = b.RC();
  s.LastHeight = b.BD();
  s.Font = o.Text();
  s.BigFont = o.Text();
  s.Eed = std::move(o.eed);
  styles_[handle] = std::move(s);
}

// Line types: description, length and the dashes with their texts and
// shapes.
void TDwgDecoder::ReadLType(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TLType t;
  int flags = 0;
  TableCommon(o, t.Name, flags);
  t.Flags = flags & 0x50;
  t.Description = o.Text();
  t.Length = b.BD();
  b.RC();  // alignment
  const int n = b.RC();
  bool texts = false;
  for (int i = 0; i < n; ++i) {
    TLTypeDash d;
    d.Length = b.BD();
    d.Shape = uint16_t(b.BS());
    d.XOffset = b.RD();
    d.YOffset = b.RD();
    d.Scale = b.BD();
    d.Rotation = b.BD();
    d.Flags = b.BS() & 7;
    texts = texts || (d.Flags & 2);
    t.Dashes.push_back(d);
  }
  // The texts lie in one area behind the dashes, each where the number of
  // its dash says (the first at its start): 256 bytes before 2007, 512
  // bytes of UTF-16 from 2007 on (places counted in characters), there
  // only when a dash is a text.
  std::string area;
  try {
    if (!R2007() || texts)
      for (int i = 0, size = R2007() ? 512 : 256; i < size; ++i) area += char(b.RC());
  } catch (const EdwgError&) {
    // A cut area: its texts as far as they were read.
  }
  for (TLTypeDash& d : t.Dashes) {
    if (!(d.Flags & 2)) continue;
    const std::size_t at = std::size_t(d.Shape) * (R2007() ? 2 : 1);
    d.Shape = 0;
    for (std::size_t k = at; k < area.size(); k += R2007() ? 2 : 1) {
      const unsigned c = R2007() && k + 1 < area.size()
                             ? unsigned(uint8_t(area[k])) | (unsigned(uint8_t(area[k + 1])) << 8)
                             : unsigned(uint8_t(area[k]));
      if (c == 0) break;
      if (R2007()) AppendUtf8(d.Text, c);
      else d.Text += char(c);
    }
  }
  // Each dash's style (the font of its text or shape) follows the common
  // handles.
  try {
    for (TLTypeDash& d : t.Dashes) d.Style = o.h.H().Absolute(handle);
  } catch (const EdwgError&) {
    // Dashes without their styles draw no text or shape.
  }
  ltypes_[handle] = t;
}

// Layouts: the plot settings, then the layout's own data.
void TDwgDecoder::ReadLayout(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  try {
    TLayout l;
    l.Handle = handle;
    ObjectCommon(o);
    l.Plot = ReadDwgPlotSettings(b, [&o] { return o.Text(); }, ver_);
    l.Name = o.Text();
    b.BS();  // flags
    l.TabOrder = b.BS();
    ObjectHandles(o);
    if (R2004()) o.h.H();  // plot view
    if (R2007()) o.h.H();  // visual style
    l.Record = o.h.H().Absolute(handle);
    layouts_.push_back(l);
  } catch (const EdwgError&) {
    // A layout that does not read keeps the name the model gives it.
  }
}

void TDwgDecoder::ReadDictionary(TObj& o, uint64_t handle) {
  TDwgDictionary d;
  ObjectCommon(o);
  ReadDwgDictionaryNames(o.b, [&o] { return o.Text(); }, ver_, o.h.Remaining(), d);
  ObjectHandles(o);
  d.Owner = o.owner;
  ReadDwgDictionaryHandles(o.h, handle, d);
  dictionaries_.Dictionaries[handle] = std::move(d);
}

void TDwgDecoder::ReadDictionaryVar(TObj& o, uint64_t handle) {
  ObjectCommon(o);
  o.b.RC();  // schema
  dictionaries_.Variables[handle] = o.Text();
}

// Draw-order tables.
void TDwgDecoder::ReadSortTable(TObj& o, uint64_t handle) {
  TDwgSortTable t;
  ObjectCommon(o);
  const int32_t n = ReadDwgSortTableHead(o.b, handle, ver_, o.h.Remaining(), t);
  ObjectHandles(o);
  t.Owner = o.owner;
  ReadDwgSortTableHandles(o.b, o.h, handle, ver_, n, t);
  dictionaries_.SortTables[handle] = std::move(t);
}

// Fields: one that does not read is left out.
void TDwgDecoder::ReadField(TObj& o, uint64_t handle) {
  try {
    TDwgField f;
    ObjectCommon(o);
    ReadDwgField(o.b, [&o] { return o.Text(); }, ver_, o.h.Remaining(), f);
    ObjectHandles(o);
    f.Owner = o.owner;
    ReadDwgFieldHandles(o.h, handle, f);
    fields_[handle] = std::move(f);
  } catch (const EdwgError&) {
  }
}

// Table styles: one that does not read is left out. 2010 and later files
// keep the cell styles in another layout, which is not read: the style
// keeps the defaults.
void TDwgDecoder::ReadTableStyle(TObj& o, uint64_t handle) {
  try {
    TDwgTableStyle st;
    ObjectCommon(o);
    if (!R2010()) ReadDwgTableStyle(o.b, [&o] { return o.Text(); }, ver_, st);
    ObjectHandles(o);
    st.Owner = o.owner;
    if (!R2010()) ReadDwgTableStyleHandles(o.h, handle, st);
    tableStyles_[handle] = std::move(st);
  } catch (const EdwgError&) {
  }
}

void TDwgDecoder::ReadFieldList(TObj& o, uint64_t handle) {
  ObjectCommon(o);
  const int32_t n = ReadDwgFieldListCount(o.b, o.h.Remaining());
  ObjectHandles(o);
  auto& list = fieldLists_[handle];
  list.first = o.owner;
  for (int32_t i = 0; i < n; ++i) list.second.push_back(o.h.H().Absolute(handle));
}

// Image frame, quality and units.
void TDwgDecoder::ReadRasterVariables(TObj& o, uint64_t handle) {
  TdwgBits& b = o.b;
  TDwgImageVariables v;
  v.Raster = true;
  ObjectCommon(o);
  b.BL();  // class version
  v.Frame = b.BS() == 1 ? 1 : 0;
  v.Quality = b.BS() == 1 ? 1 : 0;
  v.Units = b.BS();
  ObjectHandles(o);
  v.Owner = o.owner;
  dictionaries_.ImageVariables[handle] = v;
}

// A colour-book colour.
void TDwgDecoder::ReadDbColor(TObj& o, uint64_t handle) {
  TDbColor c;
  ObjectCommon(o);
  c.Color = ReadColor(o, &c.Rgb, &c.Name);
  ObjectHandles(o);
  c.Owner = o.owner;
  dbColors_[handle] = c;
}

// Whether wipeout frames show.
void TDwgDecoder::ReadWipeoutVariables(TObj& o, uint64_t handle) {
  TDwgImageVariables v;
  ObjectCommon(o);
  v.Frame = o.b.BL() != 0 ? 1 : 0;
  ObjectHandles(o);
  v.Owner = o.owner;
  dictionaries_.ImageVariables[handle] = v;
}

// The clip of a block reference: its boundary, the distances of its front
// and back clips (not kept), the two matrices.
void TDwgDecoder::ReadSpatialFilter(TObj& o, uint64_t handle) {
  TDwgSpatialFilter f;
  ObjectCommon(o);
  TdwgBits& b = o.b;
  const int n = uint16_t(b.BS());
  if (uint64_t(n) * 128 > b.Remaining()) throw EdwgError("Bad clip boundary count");
  f.Points.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) f.Points.push_back(b.P2RD());
  b.P3BD();  // the boundary's normal
  b.P3BD();  // its origin
  b.BS();    // whether the boundary shows
  if (b.BS()) b.BD();  // front clip
  if (b.BS()) b.BD();  // back clip
  for (double& v : f.Reals) v = b.BD();
  ObjectHandles(o);
  f.Owner = o.owner;
  spatialFilters_[handle] = std::move(f);
}

void TDwgDecoder::ReadPlotSettings(TObj& o, uint64_t handle) {
  ObjectCommon(o);
  dictionaries_.PlotSettings[handle] = ReadDwgPlotSettings(o.b, [&o] { return o.Text(); }, ver_);
}

// The objects other than entities this reader keeps (table records,
// layouts, dictionaries and their objects): object code -> its reader.
// Each reader reads the object's own data behind the extended data.
TDwgDecoder::TObjectReader TDwgDecoder::ObjectReader(int code) {
  using D = TDwgDecoder;
  struct TKind {
    int Code;
    TObjectReader Read;
  };
  static const TKind kKinds[] = {
      {42, &D::ReadDictionary},
      {49, &D::ReadBlockRecord},
      {51, &D::ReadLayer},
      {53, &D::ReadTextStyle},
      {55, &D::ReadImageDef},
      {57, &D::ReadLType},
      {65, &D::ReadVPort},
      {67, &D::ReadAppId},
      {69, &D::ReadDimStyle},
      {73, &D::ReadMLineStyle},
      {82, &D::ReadLayout},
      {kDictionaryVarCode, &D::ReadDictionaryVar},
      {kPlotSettingsCode, &D::ReadPlotSettings},
      {kSortEntsCode, &D::ReadSortTable},
      {kFieldCode, &D::ReadField},
      {kFieldListCode, &D::ReadFieldList},
      {kTableStyleCode, &D::ReadTableStyle},
      {kRasterVariablesCode, &D::ReadRasterVariables},
      {kWipeoutVariablesCode, &D::ReadWipeoutVariables},
      {kDbColorCode, &D::ReadDbColor},
      {kSpatialFilterCode, &D::ReadSpatialFilter},
  };
  for (const TKind& k : kKinds)
    if (k.Code == code) return k.Read;
  return nullptr;
}

// The code of an object's reader: fixed types are their own code, classes
// map by their name (entities of other classes show as proxies); 0 for the
// classes this reader passes over.
int TDwgDecoder::CodeOfType(int type) const {
  if (type == 498) return 83;
  if (type < 500) return type;
  auto c = classes_.find(type);
  if (c == classes_.end()) return 0;
  static const std::pair<const char*, int> kClassCodes[] = {
      {"LWPOLYLINE", 77}, {"HATCH", 78},      {"MPOLYGON", 87},   {"LAYOUT", 82},
      {"IMAGE", 54},      {"IMAGEDEF", 55},   {"ACAD_TABLE", 84}, {"WIPEOUT", 85},
      {"DICTIONARYVAR", kDictionaryVarCode},  {"PLOTSETTINGS", kPlotSettingsCode},
      {"SORTENTSTABLE", kSortEntsCode},       {"FIELD", kFieldCode},
      {"FIELDLIST", kFieldListCode},          {"TABLESTYLE", kTableStyleCode},
      {"RASTERVARIABLES", kRasterVariablesCode},
      {"WIPEOUTVARIABLES", kWipeoutVariablesCode}, {"DBCOLOR", kDbColorCode},
      {"PLANESURFACE", kPlaneSurfaceCode},    {"SPATIAL_FILTER", kSpatialFilterCode},
      {"OLE2FRAME", 74},                      {"ACIDBLOCKREFERENCE", 7}};
  int code = 0;
  for (const auto& [name, value] : kClassCodes)
    if (c->second == name) code = value;
  if (code == 0 && entityClasses_.count(type)) code = 83;
  return code;
}

// One object: its sizes, CRC and type, the streams of its data, handles
// and texts, its extended data; then the reader of its kind, or none for
// the kinds this reader passes over.
void TDwgDecoder::ReadObject(uint64_t handle, uint64_t offset) {
  const TSpan& objs = sections_[3];
  if (offset >= objs.Size) throw EdwgError("Object offset out of range");
  TObj o;
  o.ver_ = ver_;
  o.handle = handle;
  TdwgBits& b = o.b;
  b = TdwgBits(objs.Data, objs.Size);
  b.R2000Forms = R2000();
  b.SetPosition(offset * 8);
  const int32_t size = b.MS();
  uint64_t start = b.Position();
  if (size <= 0 || uint64_t(size) > objs.Size - start / 8) throw EdwgError("Object size out of range");
  uint64_t end = start + uint64_t(size) * 8;
  b.SetEnd(end);
  uint64_t handleBits = 0;
  if (R2010()) {
    // The size of the handle references; the object's size counts from
    // behind it.
    handleBits = b.UMC();
    const uint64_t from = b.Position();
    if (uint64_t(size) > objs.Size - from / 8) throw EdwgError("Object size out of range");
    start = from;
    end = start + uint64_t(size) * 8;
    b.SetEnd(end);
  }
  const uint64_t base = start;
  // The object's CRC follows its data and covers its sizes and data; a
  // mismatch is counted and the reading goes on.
  {
    const std::size_t from = std::size_t(offset), to = std::size_t(end / 8);
    if (to + 2 <= objs.Size &&
        CRC8(objs.Data + from, 0xC0C1, to - from) != uint16_t(objs.Data[to] | (objs.Data[to + 1] << 8)))
      ++badCrcs_;
  }
  o.start = start;
  o.end = end;
  int type;
  if (R2010()) {
    switch (b.BB()) {
      case 0: type = b.RC(); break;
      case 1: type = b.RC() + 0x1F0; break;
      default: type = uint16_t(b.RS()); break;
    }
  } else {
    type = uint16_t(b.BS());
    if (ver_ == acR2007) type = Code2007ByClassName(b, start, type);
  }
  // Which reader: fixed types, or the class of the number.
  const int code = CodeOfType(type);
  const TEntityReader entityReader = EntityReader(code);
  const TObjectReader objectReader = entityReader ? nullptr : ObjectReader(code);
  if (!entityReader && !objectReader) return;

  // Handles: R13-R2007 from the size in bits; R2010 and later from the end.
  if (R2000() && !R2010()) {
    HandlesAt(o, uint32_t(b.RL()));
  } else if (R2010()) {
    if (handleBits > uint64_t(size) * 8) throw EdwgError("Object size out of range");
    o.h = TdwgBits(objs.Data, objs.Size);
    o.h.SetEnd(end);
    o.h.SetPosition(std::min(end, base + uint64_t(size) * 8 - handleBits));
  }
  o.s = TdwgBits(objs.Data, objs.Size);
  o.s.SetPosition(start);
  if (R2007()) {
    // Texts lie before the end of the main data, behind a presence bit.
    uint64_t dataEnd = R2010() ? base + uint64_t(size) * 8 - handleBits : o.h.Position();
    if (dataEnd == 0 || dataEnd <= start) throw EdwgError("Object size out of range");
    LocateStrings(o.s, start, dataEnd);
    b.SetEnd(dataEnd);
  }
  b.H();  // the object's own handle
  // Kept: the view of R13 and R14 viewports, the style overrides of
  // dimensions, leaders and tolerances.
  // Kept too: the extended data of lines, whose "ACAD" data may give their
  // true colour.
  // Kept as well: the "ACAD" data of text styles (their TrueType face).
  const bool keepEed = (code == 34 && !R2000()) || (code >= 20 && code <= 26) || code == 45 || code == 46 ||
                       code == 19 || code == 53;
  ReadEED(b, keepEed ? &o.eed : nullptr);
  // R13 and R14 objects: the size in bits follows the extended data
  // (entities: behind the preview, EntityCommon reads it).
  if (ver_ <= acR14 && !entityReader) HandlesAt(o, uint32_t(b.RL()));
  o.s.R2000Forms = b.R2000Forms;
  o.type = code;
  ++objectsRead_;
  if (objectReader) (this->*objectReader)(o, handle);
  else ReadEntity(o, code);
}

// 2007 files may give an object of a class the type 498 or 499: the
// object's second text names the class. Other types, and texts that name
// no class, stay as they are.
int TDwgDecoder::Code2007ByClassName(const TdwgBits& b, uint64_t start, int type) const {
  if (type != 498 && type != 499) return type;
  try {
    TdwgBits c = b;
    const uint64_t bits = uint32_t(c.RL());
    TdwgBits str = b;
    str.SetEnd(b.Size() * 8);
    LocateStrings(str, start, start + bits);
    str.TU();
    auto it = classNumbers_.find(str.TU());
    return it == classNumbers_.end() ? type : it->second;
  } catch (const EdwgError&) {
    return type;
  }
}

std::string TDwgDecoder::Run() {
  if (ver_ < acR13) return DwgR12ToBinaryDxf(file_, ver_);
  if (ver_ <= acR2000) {
    ReadLocators();
  } else if (ver_ == acR2007) {
    if (file_.size() < 0x100) throw EdwgError("DWG file header is corrupted");
    maint_ = uint8_t(file_[11]);
    codePage_ = uint8_t(file_[19]) | (uint8_t(file_[20]) << 8);
    std::vector<std::string> sections = Read2007Sections(file_);
    for (std::size_t i = 0; i < sections.size() && i < 6; ++i) {
      rebuilt_[i] = std::move(sections[i]);
      if (!rebuilt_[i].empty())
        sections_[i] = {reinterpret_cast<const uint8_t*>(rebuilt_[i].data()), rebuilt_[i].size()};
    }
  } else {
    Read2004Sections();
  }
  if (!sections_[2].Data || !sections_[3].Data) throw EdwgError("DWG file has no objects");
  if (sections_[1].Data) ReadClasses(sections_[1]);
  if (sections_[0].Data) ReadHeader(sections_[0]);
  if (R2013() && sections_[6].Data) {
    prototype_ = std::make_unique<TciSegmentedFile>(nullptr, sections_[6].Size, sections_[6].Data);
    try {
      prototype_->ReadFile();
    } catch (const TciDataSegFileError&) {
      // The solids of a damaged data store show nothing; the drawing says so.
      prototype_.reset();
      damagedStore_ = true;
    }
  }
  // R13-R2000: the measurement system is the 32-bit value of record 4.
  if (ver_ <= acR2000 && sections_[4].Data && sections_[4].Size >= 4)
    measurement_ = Le32(sections_[4].Data) != 0 ? 1 : 0;
  // 2007 and later: the template section holds the description (an RS
  // count of UTF-16 characters) and then the measurement system as an RS;
  // a count that does not fit the section leaves it unsaid.
  if (ver_ >= acR2007 && sections_[5].Data && sections_[5].Size >= 2) {
    const uint8_t* t = sections_[5].Data;
    const uint64_t n = uint64_t(t[0] | (t[1] << 8));
    if (n != 0 && sections_[5].Size >= 2 * n + 4) {
      const uint8_t* m = t + 2 + 2 * n;
      measurement_ = (m[0] | m[1]) != 0 ? 1 : 0;
    }
  }
  ReadObjectMap(sections_[2]);
  // At most one entity per object (and an object takes more than 16
  // bytes): the list is not moved while it grows.
  entities_.reserve(std::min(map_.size(), sections_[3].Size / 16));
  int64_t done = 0;
  const int64_t total = int64_t(map_.size());
  for (const auto& [handle, offset] : map_) {
    if (OnObject && (++done & 0x3F) == 0) OnObject(done, total);
    if (StopAsked && StopAsked()) break;
    try {
      ReadObject(handle, offset);
    } catch (const EdwgError&) {
      if (!failed_) {
        failed_ = true;
        failedHandle_ = handle;
      }
    }
  }
  if (failed_) {
    char t[64];
    std::snprintf(t, sizeof t, "EdwgError: Entity handle = $%X.", unsigned(failedHandle_ & 0xFFFFFFFFu));
    throw EdwgError(t);
  }
  return Emit();
}

// A shape's name: the name of its number in the shape file of its style,
// found along the SHX search path and in the program's "Fonts" folder (the
// same folders the picture draws shapes from); empty when the file or the
// shape is not there.
std::string TDwgDecoder::ShapeName(const TEntity& e) {
  auto st = styles_.find(e.ShapeFile);
  if (st == styles_.end() || st->second.Font.empty()) return {};
  if (!shapeFonts_) {
    TciStringList program;
    FindProgramSHXPaths(&program);
    std::string path = sSHXSearchPaths;
    for (int i = 0; i < program.Count(); ++i) path += ";" + program.Get(i);
    shapeFonts_ = std::make_unique<TciSHXFontList>(path, "");
  }
  auto [at, added] = shapeFontOf_.emplace(e.ShapeFile, nullptr);
  if (added) {
    TciTextStyle* style = shapeFonts_->AddStyle("", st->second.Font, "", false, false, false, 0, 1);
    if (style && style->Found) at->second = shapeFonts_->GetFonts().Font(style->FontIndex);
  }
  TciSHXFont* font = at->second;
  uint16_t code = uint16_t(e.ShapeNumber);
  std::string name;
  return font && font->FindShape(code, name) ? name : std::string();
}

// The name of the record `h` of a table; empty when the table has none.
template <typename Table>
std::string NameOf(const Table& table, uint64_t h) {
  auto it = table.find(h);
  return it == table.end() ? std::string() : it->second.Name;
}

void TDwgDecoder::EmitHeader(TEmitted& out) {
  TGroups& g = out.g;
  g.Str(9, "$ACADVER");
  g.Str(1, ciDWGVerToString(ver_ == acR2010 || ver_ == acR2013 ? int(ver_) : int(ver_)));
  g.Str(9, "$DWGCODEPAGE");
  g.Str(3, ciDXFCodePageName(ciCodePageFromDWG(codePage_)));
  const THeadVars& v = head_;
  auto var = [&](const char* name) { g.Str(9, name); };
  if (v.Reached >= 1) {
    var("$TILEMODE"), g.I16(70, v.TileMode);
    var("$ATTMODE"), g.I16(70, v.AttMode);
    var("$PDMODE"), g.I16(70, v.PdMode);
    var("$LTSCALE"), g.Real(40, v.LtScale);
    var("$TEXTSIZE"), g.Real(40, v.TextSize);
    var("$FILLETRAD"), g.Real(40, v.FilletRad);
    var("$PDSIZE"), g.Real(40, v.PdSize);
    var("$CELTSCALE"), g.Real(40, v.CeltScale);
    var("$CECOLOR"), g.I16(62, v.CeColor);
    var("$HANDSEED"), g.Handle(5, v.HandSeed);
    if (auto n = NameOf(layers_, v.CLayer); !n.empty()) var("$CLAYER"), g.Str(8, n);
    if (auto n = NameOf(styles_, v.TextStyle); !n.empty()) var("$TEXTSTYLE"), g.Str(7, n);
    if (auto n = NameOf(ltypes_, v.CelType); !n.empty()) var("$CELTYPE"), g.Str(6, n);
    if (auto n = NameOf(dimStyles_, v.DimStyle); !n.empty()) var("$DIMSTYLE"), g.Str(2, n);
    var("$INSBASE"), g.Point(10, v.InsBase);
    var("$EXTMIN"), g.Point(10, v.ExtMin);
    var("$EXTMAX"), g.Point(10, v.ExtMax);
    var("$UCSORG"), g.Point(10, v.UcsOrg);
    var("$UCSXDIR"), g.Point(10, v.UcsX);
    var("$UCSYDIR"), g.Point(10, v.UcsY);
  }
  if (v.Reached >= 2) {
    var("$DIMPOST"), g.Str(1, v.DimPost);
    var("$DIMAPOST"), g.Str(1, v.DimAPost);
    var("$DIMTIH"), g.I16(70, v.DimTih);
    var("$DIMTOH"), g.I16(70, v.DimToh);
    var("$DIMSE1"), g.I16(70, v.DimSe1);
    var("$DIMSE2"), g.I16(70, v.DimSe2);
    var("$DIMALT"), g.I16(70, v.DimAlt);
    var("$DIMSAH"), g.I16(70, v.DimSah);
    var("$DIMTIX"), g.I16(70, v.DimTix);
    var("$DIMSD1"), g.I16(70, v.DimSd1);
    var("$DIMSD2"), g.I16(70, v.DimSd2);
    var("$DIMTAD"), g.I16(70, v.DimTad);
    var("$DIMDEC"), g.I16(70, v.DimDec);
    var("$DIMSCALE"), g.Real(40, v.DimScale);
    var("$DIMASZ"), g.Real(40, v.DimAsz);
    var("$DIMEXO"), g.Real(40, v.DimExo);
    var("$DIMEXE"), g.Real(40, v.DimExe);
    var("$DIMTXT"), g.Real(40, v.DimTxt);
    var("$DIMALTF"), g.Real(40, v.DimAltF);
    var("$DIMLFAC"), g.Real(40, v.DimLFac);
    var("$DIMGAP"), g.Real(40, v.DimGap);
    var("$DIMCEN"), g.Real(40, v.DimCen);
    var("$DIMCLRD"), g.I16(70, v.DimClrD);
    var("$DIMCLRE"), g.I16(70, v.DimClrE);
    var("$DIMCLRT"), g.I16(70, v.DimClrT);
    if (R2000()) {
      var("$DIMLWD"), g.I16(70, v.DimLwd);
      var("$DIMLWE"), g.I16(70, v.DimLwe);
      if (auto n = NameOf(styles_, v.DimTxSty); !n.empty()) var("$DIMTXSTY"), g.Str(7, n);
      // The arrows by the name of their block; none names the default one.
      static const char* const kArrowVars[4] = {"$DIMBLK", "$DIMBLK1", "$DIMBLK2", "$DIMLDRBLK"};
      for (int i = 0; i < 4; ++i) var(kArrowVars[i]), g.Str(1, v.DimBlk[i] ? NameOf(records_, v.DimBlk[i]) : "");
    } else {
      static const char* const kArrowVars[3] = {"$DIMBLK", "$DIMBLK1", "$DIMBLK2"};
      for (int i = 0; i < 3; ++i) var(kArrowVars[i]), g.Str(1, v.DimBlkName[i]);
    }
  }
  if (measurement_ >= 0) var("$MEASUREMENT"), g.I16(70, measurement_);
  if (v.Reached >= 3) {
    var("$CELWEIGHT"), g.I16(370, v.CelWeight);
    var("$INSUNITS"), g.I16(70, v.InsUnits);
  }
}

// Styles of shape files keep no name in the file: they are named "SHAPE0",
// "SHAPE1", ... in table order, each with the first number no other style
// of the table uses.
void TDwgDecoder::NameShapeStyles() {
  std::set<std::string> used;
  for (const auto& [h, st] : styles_) used.insert(modeltext::Upper(st.Name));
  int next = 0;
  for (auto& [h, st] : styles_) {
    if (!st.Name.empty()) continue;
    while (used.count("SHAPE" + std::to_string(next))) ++next;
    st.Name = "SHAPE" + std::to_string(next);
    used.insert(st.Name);
  }
}

void TDwgDecoder::NameBlockRecords() {
  // Anonymous block records named only by their kind ("*X", "*D" of R13
  // and R14) take a number, so that inserts find them by name.
  int anonymous = 0;
  for (auto& [h, r] : records_)
    if (r.Name.size() == 2 && r.Name[0] == '*') r.Name += std::to_string(++anonymous);
  // Paper layouts: a file may name the block records of every paper layout
  // "*Paper_Space". The active one keeps the name (its entities say only
  // that they lie in paper space); the others become "*Paper_Space0",
  // "*Paper_Space1" ... in the order of their layouts' tabs, so that each
  // layout keeps a block of its own.
  std::set<uint64_t> owners;
  for (const TEntity& e : entities_)
    if (e.EntMode == 0) owners.insert(e.Owner);
  std::vector<uint64_t> papers;
  for (const auto& [h, r] : records_)
    if (modeltext::Upper(r.Name).rfind("*PAPER_SPACE", 0) == 0) papers.push_back(h);
  uint64_t active = 0;
  for (uint64_t h : papers)
    if (!owners.count(h)) {
      active = h;
      break;
    }
  if (!active && !papers.empty()) active = papers.front();
  auto tab = [&](uint64_t h) {
    for (const TLayout& l : layouts_)
      if (l.Record == h) return l.TabOrder;
    return 1 << 30;
  };
  std::stable_sort(papers.begin(), papers.end(), [&](uint64_t a, uint64_t b) { return tab(a) < tab(b); });
  int next = 0;
  for (uint64_t h : papers) records_[h].Name = h == active ? "*Paper_Space" : "*Paper_Space" + std::to_string(next++);
}

// A table record's start: its kind, handle (`handleCode` 5, dimension
// styles 105), name and flags.
void RecordHead(TGroups& g, const char* kind, uint64_t h, const std::string& name, int flags, int handleCode = 5) {
  g.Str(0, kind);
  g.Handle(handleCode, h);
  g.Str(2, name);
  g.I16(70, flags);
}

void TDwgDecoder::EmitLTypes(TGroups& g) {
  for (const auto& [h, t] : ltypes_) {
    RecordHead(g, "LTYPE", h, t.Name, t.Flags);
    g.Str(3, t.Description);
    g.I16(72, 65);
    g.I16(73, int(t.Dashes.size()));
    g.Real(40, t.Length);
    for (const TLTypeDash& d : t.Dashes) {
      g.Real(49, d.Length);
      if (!(d.Flags & 6)) continue;
      g.I16(74, d.Flags);
      g.I16(75, d.Shape);
      if (d.Style) g.Handle(340, d.Style);
      g.Real(46, d.Scale);
      g.Real(50, d.Rotation * kDeg);
      g.Real(44, d.XOffset);
      g.Real(45, d.YOffset);
      if (d.Flags & 2) g.Str(9, d.Text);
    }
  }
}

void TDwgDecoder::EmitVPorts(TGroups& g) {
  for (const auto& [h, v] : vports_) v.Emit(g, h);
}

void TDwgDecoder::EmitLayers(TGroups& g) {
  for (const auto& [h, l] : layers_) {
    RecordHead(g, "LAYER", h, l.Name, l.Flags);
    g.I16(62, l.Off ? -l.Color : l.Color);
    if (l.Rgb >= 0) g.I32(420, l.Rgb);
    if (!l.ColorName.empty()) g.Str(430, l.ColorName);
    const std::string lt = NameOf(ltypes_, l.LType);
    g.Str(6, lt.empty() ? "CONTINUOUS" : lt);
    if (!l.Plot) g.Byte(290, 0);
    g.I16(370, l.Weight);
  }
}

void TDwgDecoder::EmitStyles(TGroups& g) {
  for (const auto& [h, st] : styles_) {
    RecordHead(g, "STYLE", h, st.Name, st.Flags);
    g.Real(40, st.Height);
    g.Real(41, st.Width);
    g.Real(50, st.Oblique * kDeg);
    g.I16(71, st.Generation);
    g.Real(42, st.LastHeight);
    g.Str(3, st.Font);
    g.Str(4, st.BigFont);
    // The "ACAD" data: the TrueType face and its bold and italic bits
    // (bit 25 bold, bit 24 italic), as a DXF file gives them.
    bool started = false;
    for (const TEedItem& item : st.Eed) {
      auto app = appIds_.find(item.App);
      if (app == appIds_.end() || !SameName(app->second, "ACAD")) continue;
      if (!(item.Kind == 'S' && item.Code == 1000) && !(item.Kind == 'I' && item.Code == 1071)) continue;
      if (!started) g.Str(1001, "ACAD");
      started = true;
      if (item.Kind == 'S') g.Str(1000, item.Text);
      else g.I32(1071, int32_t(item.Int));
    }
  }
}

void TDwgDecoder::EmitDimStyles(TGroups& g) {
  for (const auto& [h, d] : dimStyles_) {
    RecordHead(g, "DIMSTYLE", h, d.Name, d.Flags, 105);
    g.buf += d.Body.buf;
    for (int i = 0; i < 3; ++i) {
      const std::string& name = d.ArrowNames[std::size_t(i)];
      if (name.empty()) continue;
      for (const auto& [rh, r] : records_)
        if (SameName(r.Name, name)) {
          g.Handle(342 + i, rh);
          break;
        }
    }
  }
}

void TDwgDecoder::EmitBlockRecords(TGroups& g) {
  for (const auto& [h, r] : records_) RecordHead(g, "BLOCK_RECORD", h, r.Name, 0);
}

void TDwgDecoder::EmitAppIds(TGroups& g) {
  for (const auto& [h, name] : appIds_)
    if (!name.empty()) RecordHead(g, "APPID", h, name, appIdFlags_[h]);
}

// The tables in the order they are written: kind -> the writer of its
// records.
void TDwgDecoder::EmitTables(TEmitted& out) {
  using D = TDwgDecoder;
  struct TKind {
    const char* Kind;
    void (TDwgDecoder::*Write)(TGroups& g);
  };
  static const TKind kTables[] = {
      {"LTYPE", &D::EmitLTypes},          {"VPORT", &D::EmitVPorts},   {"LAYER", &D::EmitLayers},
      {"STYLE", &D::EmitStyles},          {"DIMSTYLE", &D::EmitDimStyles},
      {"BLOCK_RECORD", &D::EmitBlockRecords}, {"APPID", &D::EmitAppIds},
  };
  for (const TKind& t : kTables) {
    out.g.Str(0, "TABLE");
    out.g.Str(2, t.Kind);
    (this->*t.Write)(out.g);
    out.g.Str(0, "ENDTAB");
  }
}

// One entity: the common groups, the kind's own, the extended data and,
// for an owner, its vertices or attributes and the SEQEND.
void TDwgDecoder::EmitEntity(TEmitted& out, const TEntity& e, bool inPaper) {
  if (out.written[e.Handle]) return;
  out.written[e.Handle] = true;
  TGroups& g = out.g;
  g.Str(0, e.Name);
  g.Handle(5, e.Handle);
  // A block reference's extension dictionary may hold its clip.
  if (e.XDict && e.Name == "INSERT") {
    g.Str(102, "{ACAD_XDICTIONARY");
    g.Handle(360, e.XDict);
    g.Str(102, "}");
  }
  if (inPaper) g.I16(67, 1);
  std::string layer = NameOf(layers_, e.Layer);
  g.Str(8, layer.empty() ? "0" : layer);
  if (e.LType == 1) g.Str(6, "BYBLOCK");
  else if (e.LType == 2) g.Str(6, "CONTINUOUS");
  else if (e.LType != 0) {
    const std::string lt = NameOf(ltypes_, e.LType);
    if (!lt.empty() && !SameName(lt, "BYLAYER")) g.Str(6, lt);
  }
  // An entity of a colour-book colour takes that colour.
  const auto book = e.BookColor ? dbColors_.find(e.BookColor) : dbColors_.end();
  const int color = book != dbColors_.end() ? book->second.Color : e.Color;
  int32_t own = e.Rgb;
  // A line's "ACAD" extended data may hold a true colour (1071, its bytes
  // blue, green, red from the lowest): it stands above the colour word.
  if (e.Name == "LINE")
    for (const TEedItem& item : e.Eed) {
      auto app = appIds_.find(item.App);
      if (item.Code != 1071 || app == appIds_.end() || !SameName(app->second, "ACAD")) continue;
      const uint32_t bgr = uint32_t(item.Int);
      own = int32_t(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
      break;
    }
  const int32_t rgb = book != dbColors_.end() ? book->second.Rgb : own;
  if (color != 256) g.I16(62, color);
  if (rgb >= 0) g.I32(420, rgb);
  if (book != dbColors_.end() && !book->second.Name.empty()) g.Str(430, book->second.Name);
  if (e.Weight != -1) g.I16(370, e.Weight);
  if (e.LtScale != 1) g.Real(48, e.LtScale);
  if (e.Invisible) g.I16(60, 1);
  if (e.Style) {
    const std::string s = NameOf(styles_, e.Style);
    if (!s.empty()) g.Str(7, s);
  }
  if (e.Block) g.Str(2, NameOf(records_, e.Block));
  if (e.DimStyle) {
    const std::string ds = NameOf(dimStyles_, e.DimStyle);
    if (!ds.empty()) g.Str(3, ds);
  }
  if (e.MLineStyle) {
    const std::string ms = NameOf(mlineStyles_, e.MLineStyle);
    if (!ms.empty()) g.Str(2, ms);
  }
  g.buf += e.Body.buf;
  if (e.ShapeNumber >= 0)
    if (const std::string n = ShapeName(e); !n.empty()) g.Str(2, n);
  if (!e.Eed.empty() || !e.RecordDStyle.empty()) {
    if (e.Name == "VIEWPORT") ApplyViewportData(e, g);
    else if (e.Name != "LINE") EmitAcadData(e, g);  // a line's serves its colour only
  }
  if (e.HasChildren) {
    std::vector<const TEntity*> kids;
    if (!e.Children.empty()) {
      for (uint64_t c : e.Children) {
        auto it = out.byHandle.find(c);
        if (it != out.byHandle.end()) kids.push_back(it->second);
      }
    } else if (auto it = out.byOwner.find(e.Handle); it != out.byOwner.end()) {
      kids = it->second;
    }
    for (const TEntity* k : kids)
      if (k->Name == "VERTEX" || k->Name == "ATTRIB") EmitEntity(out, *k, inPaper);
    g.Str(0, "SEQEND");
    g.Str(8, layer.empty() ? "0" : layer);
  }
}

// The entities of one owner; owned entities (vertices, attributes) follow
// their owner.
void TDwgDecoder::EmitOwnedBy(TEmitted& out, uint64_t owner, bool inPaper) {
  auto it = out.byOwner.find(owner);
  if (it == out.byOwner.end()) return;
  for (const TEntity* e : it->second)
    if (e->Name != "VERTEX" && e->Name != "ATTRIB") EmitEntity(out, *e, inPaper);
}

void TDwgDecoder::EmitBlocks(TEmitted& out) {
  TGroups& g = out.g;
  for (const auto& [h, r] : records_) {
    g.Str(0, "BLOCK");
    g.Handle(5, h);
    g.Handle(330, h);
    g.Str(2, r.Name);
    g.I16(70, r.Flags);
    g.Point(10, r.Base);
    g.Str(3, r.Name);
    if (!r.XrefPath.empty()) g.Str(1, r.XrefPath);
    if (h != out.model && h != out.paper) EmitOwnedBy(out, h, false);
    g.Str(0, "ENDBLK");
  }
}

void TDwgDecoder::EmitEntities(TEmitted& out) {
  EmitOwnedBy(out, out.model, false);
  EmitOwnedBy(out, out.paper, true);
}

void TDwgDecoder::EmitDictionaries(TGroups& g) {
  EmitDwgDictionaries(g, dictionaries_);
  for (const auto& [h, f] : spatialFilters_) {
    g.Str(0, "SPATIAL_FILTER");
    g.Handle(5, h);
    g.Handle(330, f.Owner);
    g.Str(100, "AcDbFilter");
    g.Str(100, "AcDbSpatialFilter");
    g.I16(70, int(f.Points.size()));
    for (const TFPoint& p : f.Points) g.Point2(10, p);
    for (double v : f.Reals) g.Real(40, v);
  }
}

void TDwgDecoder::EmitDbColors(TGroups& g) {
  for (const auto& [h, c] : dbColors_) {
    g.Str(0, "DBCOLOR");
    g.Handle(5, h);
    g.Handle(330, c.Owner);
    g.Str(100, "AcDbColor");
    g.I16(62, c.Color);
    if (c.Rgb >= 0) g.I32(420, c.Rgb);
    if (!c.Name.empty()) g.Str(430, c.Name);
  }
}

void TDwgDecoder::EmitFieldLists(TGroups& g) {
  for (const auto& [h, l] : fieldLists_) EmitDwgFieldList(g, h, l.first, l.second);
}

void TDwgDecoder::EmitFields(TGroups& g) {
  for (const auto& [h, f] : fields_) EmitDwgField(g, h, f);
}

void TDwgDecoder::EmitTableStyles(TGroups& g) {
  for (const auto& [h, st] : tableStyles_)
    EmitDwgTableStyle(g, h, st, [this](uint64_t sh) { return NameOf(styles_, sh); });
}

void TDwgDecoder::EmitImageDefs(TGroups& g) {
  for (const auto& [h, d] : imageDefs_) {
    g.Str(0, "IMAGEDEF");
    g.Handle(5, h);
    g.I32(90, 0);
    g.Str(1, d.File);
    g.Point2(10, d.Size);
  }
}

void TDwgDecoder::EmitMLineStyles(TGroups& g) {
  // Multiline styles name their elements' line types by their place in the
  // line-type table: CONTINUOUS first, then the others by handle (BYBLOCK
  // and BYLAYER have codes of their own).
  std::vector<std::string> ltypeOrder = {"CONTINUOUS"};
  for (const auto& [h, t] : ltypes_)
    if (!SameName(t.Name, "CONTINUOUS") && !SameName(t.Name, "BYLAYER") && !SameName(t.Name, "BYBLOCK"))
      ltypeOrder.push_back(t.Name);
  for (const auto& [h, st] : mlineStyles_) {
    g.Str(0, "MLINESTYLE");
    g.Handle(5, h);
    g.Str(2, st.Name);
    g.I16(70, st.Flags);
    g.Str(3, st.Description);
    g.I16(62, st.Fill);
    g.Real(51, st.StartAngle * kDeg);
    g.Real(52, st.EndAngle * kDeg);
    g.I16(71, int(st.Elements.size()));
    for (const auto& el : st.Elements) {
      g.Real(49, el.Offset);
      g.I16(62, el.Color);
      if (el.LType == 32767) g.Str(6, "BYLAYER");
      else if (el.LType == 32766) g.Str(6, "BYBLOCK");
      else if (std::size_t(el.LType) < ltypeOrder.size()) g.Str(6, ltypeOrder[std::size_t(el.LType)]);
      else g.Str(6, "BYLAYER");
    }
  }
}

void TDwgDecoder::EmitLayouts(TGroups& g) {
  for (const TLayout& l : layouts_) {
    g.Str(0, "LAYOUT");
    g.Handle(5, l.Handle);
    EmitPlotSettingsGroups(g, l.Plot);
    g.Str(100, "AcDbLayout");
    g.Str(1, l.Name);
    g.I16(71, l.TabOrder);
    g.Handle(330, l.Record);
  }
}

// The objects in the order they are written, each kind by its writer.
void TDwgDecoder::EmitObjects(TEmitted& out) {
  using D = TDwgDecoder;
  static void (TDwgDecoder::*const kKinds[])(TGroups& g) = {
      &D::EmitDictionaries, &D::EmitDbColors,    &D::EmitFieldLists,   &D::EmitFields,
      &D::EmitTableStyles,  &D::EmitImageDefs,   &D::EmitMLineStyles,  &D::EmitLayouts,
  };
  for (const auto write : kKinds) (this->*write)(out.g);
}

// The binary DXF of the drawing: the sections in their order, each by its
// writer.
std::string TDwgDecoder::Emit() {
  TEmitted out;
  out.g.buf.assign("AutoCAD Binary DXF\r\n\x1A\0", 22);
  NameBlockRecords();
  NameShapeStyles();
  for (const auto& [h, r] : records_) {
    if (SameName(r.Name, "*Model_Space") && !out.model) out.model = h;
    else if (SameName(r.Name, "*Paper_Space") && !out.paper) out.paper = h;
  }
  for (const TEntity& e : entities_) {
    out.byHandle[e.Handle] = &e;
    // Mode 3 names no owner: such an entity lies in model space.
    const uint64_t owner = e.EntMode >= 2 ? out.model : e.EntMode == 1 ? out.paper : e.Owner;
    out.byOwner[owner].push_back(&e);
  }
  using D = TDwgDecoder;
  struct TSection {
    const char* Name;
    void (TDwgDecoder::*Write)(TEmitted& out);
  };
  static const TSection kSections[] = {
      {"HEADER", &D::EmitHeader}, {"TABLES", &D::EmitTables},     {"BLOCKS", &D::EmitBlocks},
      {"ENTITIES", &D::EmitEntities}, {"OBJECTS", &D::EmitObjects},
  };
  for (const TSection& s : kSections) {
    out.g.Str(0, "SECTION");
    out.g.Str(2, s.Name);
    (this->*s.Write)(out);
    out.g.Str(0, "ENDSEC");
  }
  out.g.Str(0, "EOF");
  return std::move(out.g.buf);
}

}  // namespace

namespace {

// The binary DXF of a DWG file; `note` receives what a damaged file says.
std::string DecodeDwg(const std::string& data, std::string* note,
                      std::function<void(int64_t, int64_t)> onObject = nullptr,
                      std::function<bool()> stopAsked = nullptr) {
  if (IsDwgR1(data)) return DwgR1ToBinaryDxf(data);
  TciDWGVersion v = acR2000;
  const int status = GetDWGVersion(data.substr(0, 6), v);
  if (status != 0) {
    const char* head = status == 3 ? "Unsupported new DWG version ID:" : "Unsupported old DWG version ID:";
    std::string id = data.substr(0, 6);
    throw EdwgError(std::string(head) + " \"" + id + "\"");
  }
  TDwgDecoder decoder(data, v);
  decoder.OnObject = std::move(onObject);
  decoder.StopAsked = std::move(stopAsked);
  std::string dxf = decoder.Run();
  if (note) *note = decoder.DamageNote();
  return dxf;
}

}  // namespace

std::string DwgToBinaryDxf(const std::string& data) { return DecodeDwg(data, nullptr); }

std::string DwgDataStorageSection(const std::string& data) {
  TciDWGVersion v = acR2000;
  if (IsDwgR1(data) || GetDWGVersion(data.substr(0, 6), v) != 0) return {};
  return TDwgDecoder(data, v).DataStorage();
}

bool ReadDwgPreview(const std::string& data, platform::Bitmap& out) {
  TciDWGVersion v = acR2000;
  if (IsDwgR1(data) || GetDWGVersion(data.substr(0, 6), v) != 0 || v < acR13 || data.size() < 0x11) return false;
  static const uint8_t kSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                        0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
  const auto* d = reinterpret_cast<const uint8_t*>(data.data());
  const std::size_t size = data.size();
  // The directory: the sentinel, the overall size, a count and entries of
  // a code, a start and a size.
  const std::size_t at = Le32(d + 0x0D);
  if (at > size || size - at < 21 || std::memcmp(d + at, kSentinel, 16) != 0) return false;
  const std::size_t count = d[at + 20];
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = at + 21 + 9 * i;
    if (e + 9 > size) return false;
    if (d[e] != 2) continue;
    const std::size_t start = Le32(d + e + 1), length = Le32(d + e + 5);
    if (start > size || length > size - start || length < 40) return false;
    // A bitmap file: its header in front of the stored info header,
    // palette and pixels; the pixels lie behind the image size the info
    // header gives, or, when that says nothing usable, behind the palette.
    const uint8_t* bmp = d + start;
    const uint32_t infoSize = Le32(bmp), imageSize = Le32(bmp + 20);
    uint64_t offset = uint64_t(length) + 14 - imageSize;
    if (imageSize == 0 || imageSize > length) {
      const unsigned bits = unsigned(bmp[14] | (bmp[15] << 8));
      uint64_t colours = Le32(bmp + 32);
      if (colours == 0 && bits <= 8) colours = uint64_t(1) << bits;
      offset = 14 + uint64_t(infoSize) + 4 * colours;
    }
    if (offset > uint64_t(length) + 14) return false;
    std::vector<uint8_t> file;
    file.reserve(length + 14);
    auto put32 = [&file](uint64_t v) {
      for (int k = 0; k < 4; ++k) file.push_back(uint8_t((v >> (8 * k)) & 0xFF));
    };
    file.push_back('B');
    file.push_back('M');
    put32(uint64_t(length) + 14);
    put32(0);
    put32(offset);
    file.insert(file.end(), bmp, bmp + length);
    return platform::ReadBmp(file, out, nullptr);
  }
  return false;
}

void LoadDWG(TciDXFConverter& conv, const std::string& data, std::string* comment) {
  if (comment) comment->clear();
  if (data.empty()) return;
  // The read position: decoding the objects is the first half of the
  // reading, the groups they give the second.
  constexpr int64_t kHalf = 1 << 20;
  conv.BeginRead(2 * kHalf);
  struct End {
    TciDXFConverter& c;
    ~End() { c.EndRead(); }
  } end{conv};
  std::string note;
  // A stop asked while the objects are decoded ends the decoding (the
  // groups of the objects decoded are then read whole); one asked later
  // ends the reading of the groups.
  const std::string dxf = DecodeDwg(
      data, &note,
      [&conv](int64_t done, int64_t total) {
        conv.ReadAt(total > 0 ? int64_t(double(done) / double(total) * double(kHalf)) : 0);
      },
      [&conv] { return conv.StopRequested(); });
  LoadDXF(conv, dxf, comment, true, kHalf, kHalf);
  if (comment && !note.empty()) *comment = note;
}

void TciCADdwgImage::LoadFromStream(const std::string& data) { LoadDWG(NewConverter(), data, &Comment); }

}  // namespace cadlib
