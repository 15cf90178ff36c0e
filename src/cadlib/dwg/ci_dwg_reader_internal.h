#pragma once
// The DWG reader of R13 and later, shared by its sources: the objects
// decoded (entities, table records, layouts), the header variables and
// `TDwgDecoder`, whose readers and writers are spread over the files
// ci_dwg_reader.cpp (container, classes, object map, objects),
// ci_dwg_header.cpp, ci_dwg_entities.cpp, ci_dwg_area_entities.cpp,
// ci_dwg_tables.cpp, ci_dwg_objects.cpp and ci_dwg_sections.cpp (the
// binary DXF they write). Private to this folder.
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
namespace dwg {

using TGroups = TDxfGroups;

inline bool SameName(const std::string& a, const std::string& b) { return modeltext::Upper(a) == modeltext::Upper(b); }

constexpr double kDeg = 180.0 / 3.14159265358979323846;

// Line weights by their index in the file: 0.01 mm, then ByLayer, ByBlock
// and Default.
inline int LineWeightByIndex(int i) {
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
  uint64_t Next = 0;   // before 2004: the next entity of its block's chain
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
  int32_t FillRgb = -1;  // a true colour (0xRRGGBB), -1 for none
  double StartAngle = 0, EndAngle = 0;
  struct TElement {
    double Offset = 0;
    int Color = 256;
    int32_t Rgb = -1;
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
  // The order of the block's entities: before 2004 the first and last of
  // their chain, from 2004 the list of the entities it owns.
  uint64_t First = 0, Last = 0;
  std::vector<uint64_t> Owned;
};

struct TLayout {
  std::string Name;
  int TabOrder = 0;
  uint64_t Record = 0;
  uint64_t Handle = 0;
  TciPlotSettingsData Plot = cnstDefaultPlotSettingsData();
  // The last active viewport (of the model layout: a VPORT entry) and the
  // layout's viewports in the order the file lists them (2004 on).
  uint64_t ActiveViewport = 0;
  std::vector<uint64_t> Viewports;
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
  // Puts a block's entities in the order of its record.
  void OrderAsRecorded(const TBlockRecord& r, std::vector<const TEntity*>& list) const;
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

// The name of the record `h` of a table; empty when the table has none.
template <typename Table>
std::string NameOf(const Table& table, uint64_t h) {
  auto it = table.find(h);
  return it == table.end() ? std::string() : it->second.Name;
}

}  // namespace dwg
}  // namespace cadlib
