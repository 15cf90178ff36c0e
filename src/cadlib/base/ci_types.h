#pragma once
// The records, constants, makers and tolerant comparisons at the bottom of the
// CAD import library. Plain values copied by assignment; lengths in drawing
// units, angles in degrees unless a name says otherwise, Y growing upward.
#include <cstdint>
#include <string>

namespace cadlib {

/// Extended precision of the library's arithmetic (80-bit on x86-64).
using Extended = long double;

struct TFPoint { double X = 0, Y = 0, Z = 0; };
struct TF2DPoint { double X = 0, Y = 0; };
/// First corner (Left, Top, Z1), second corner (Right, Bottom, Z2); a normal
/// box has Left <= Right, Top >= Bottom, Z1 <= Z2.
struct TFRect { double Left = 0, Top = 0, Z1 = 0, Right = 0, Bottom = 0, Z2 = 0; };
struct TF2DRect { double Left = 0, Top = 0, Right = 0, Bottom = 0; };
/// Four rows of three: X axis, Y axis, Z axis, translation. A point maps to
/// x*row0 + y*row1 + z*row2 + row3. M[i][j] is component j of row i.
struct TFMatrix { double M[4][3] = {}; };
struct TciLine { TFPoint Point1, Point2; };
struct TF2DLine { TF2DPoint Point1, Point2; };
/// Arc running counter-clockwise from AngleS to AngleE (degrees).
struct TciArcR { TFPoint Center; double Radius = 0, AngleS = 0, AngleE = 0; };
/// Two arcs on one centre: a ring sector.
struct TciArcsParams {
  TFPoint Center;
  double Radius1 = 0, AngleS1 = 0, AngleE1 = 0;
  double Radius2 = 0, AngleS2 = 0, AngleE2 = 0;
};
struct TdxfPoint { float X = 0, Y = 0, Z = 0; };
struct TciViewBox { uint8_t Flag = 0; double V[4] = {}; };
struct TciVersion { int32_t Major = 0, Minor = 0; };
/// The platform's integer point and rectangle (Y growing downward).
struct TPoint { int32_t X = 0, Y = 0; };
struct TRect { int32_t Left = 0, Top = 0, Right = 0, Bottom = 0; };

enum TciActiveColor : uint8_t { acIndexColor = 0, acRGBColor = 1 };
/// A CAD colour: an index 0..256 (0 ByBlock, 256 ByLayer) or an RGB value
/// with red in the low byte, plus a colour-book name.
struct TciColorCAD {
  TciActiveColor Active = acIndexColor;
  uint32_t Color = 0;
  std::string AlbumString;
};

enum TciPointClassify : uint8_t {
  pcLEFT = 0, pcRIGHT, pcBEYOND, pcBEHIND, pcBETWEEN, pcORIGIN, pcDESTINATION, psUNDEFINED
};
enum TciBoxType : uint8_t { bxEmpty, bxX, bxY, bxZ, bxXY, bxXZ, bxYZ, bxXYZ };
enum TciAxes : uint8_t { axisX, axisY, axisZ };
enum TIntersectionMode : uint8_t { imNone = 0, imPoint = 1, imLine = 2, imPlane = 3 };
enum TciAxisType : uint8_t { atCenter = 0, atLeft = 1, atRight = 2 };
enum TciCopyMode : uint8_t { cmCopy, cmAppend };
enum TciBorderType : uint8_t { btGlobal, btRatio };
enum TciAttributeMode : uint8_t { attDisable, attNormal, attEnable };
enum TciPlotRotation : uint8_t { prNoRotation, pr90DegreesCounterCW, prUpsideDown, pr90DegreesCW };
enum TciParamType : uint8_t {
  ptUndefined, ptObject, ptList, ptPoint, ptDistance, ptAngle, ptKey, ptRect, ptAreaCalc
};
/// Reduced copies of raster images for drawing them small: none, for a
/// quarter of their size, or for a quarter or an eighth.
enum TciCachingRasterMode : uint8_t { crmNone = 0, crmCache = 1, crmDoubleCache = 2 };
/// Arrow kinds 0..20; 255 means no arrow kind.
using TciDimArrowType = uint8_t;
/// Set of measure-polyline options: bit i is the option of ordinal i (0..7).
using TMeasurePolylineOptions = uint8_t;

/// An unsigned 64-bit value kept as two halves, high half first. The handle
/// and bit-set type of the DWG side.
struct TciRecUInt64 {
  uint32_t Hi = 0, Lo = 0;
  uint64_t GetAll() const { return (uint64_t(Hi) << 32) | Lo; }
  void SetAll(uint64_t v) { Hi = uint32_t(v >> 32); Lo = uint32_t(v); }
  uint32_t GetHi() const { return Hi; }
  uint32_t GetLo() const { return Lo; }
  void SetHi(uint32_t v) { Hi = v; }
  void SetLo(uint32_t v) { Lo = v; }
  static TciRecUInt64 FromUInt64(uint64_t v) { TciRecUInt64 r; r.SetAll(v); return r; }
  /// The bit pattern of a 32-bit integer as the low half; no sign extension.
  static TciRecUInt64 FromInt32(int32_t v) { TciRecUInt64 r; r.Lo = uint32_t(v); return r; }
  explicit operator uint64_t() const { return GetAll(); }
};
TciRecUInt64 operator+(TciRecUInt64 a, TciRecUInt64 b);
TciRecUInt64 operator-(TciRecUInt64 a, TciRecUInt64 b);
TciRecUInt64 operator|(TciRecUInt64 a, TciRecUInt64 b);
TciRecUInt64 operator-(TciRecUInt64 a);
TciRecUInt64 operator<<(TciRecUInt64 a, int n);
TciRecUInt64 operator>>(TciRecUInt64 a, int n);
bool operator==(TciRecUInt64 a, TciRecUInt64 b);
bool operator!=(TciRecUInt64 a, TciRecUInt64 b);
bool operator<(TciRecUInt64 a, TciRecUInt64 b);
bool operator>(TciRecUInt64 a, TciRecUInt64 b);
bool operator<=(TciRecUInt64 a, TciRecUInt64 b);
bool operator>=(TciRecUInt64 a, TciRecUInt64 b);

/// Parameter record: a type byte then 48 bytes of payload; for ptList the
/// first payload bytes hold an owned list object.
struct TciParamData {
  TciParamType Type = ptUndefined;
  uint8_t Payload[48] = {};
};

// ---- shared constants ----
extern const TFRect cnstBadRect;
extern const TF2DRect cnstBadRectF2D;
extern const TRect cnstBad2DRect;
extern const TRect cnstBad2DRectExport;
extern const TFPoint cnstBadPoint;
extern const TFPoint cnstFPointIllegal;
extern const TFPoint cnstFPointZero;
extern const TF2DPoint cnstF2DPointZero;
extern const TFRect cnstFRectZero;
extern const TF2DRect cnstF2DRectZero;
extern const TPoint cnstPointZero;
extern const TRect cnstRectZero;
extern const TFPoint cnstFPointSingle;
extern const TFPoint cnstExtrusion;
extern const TFPoint cnstXOrtAxis;
extern const TFPoint cnstYOrtAxis;
extern const TFPoint cnstZOrtAxis;
extern const TFMatrix cnstIdentityMat;
extern const TFMatrix cnstCrossYMat;
constexpr Extended f180DividedByPi = 57.29577951308232L;
constexpr Extended fPiDividedBy180 = 0.017453292519943295L;
constexpr double cnstFract16 = 1.52587890625e-05;
extern const int32_t cnstIndexesNoInit[4];
extern const int32_t cnstIndexesEmpty[4];
extern const TciColorCAD cnstColorCADByBlock;
extern const TciColorCAD cnstColorCADByLayer;
extern const TciColorCAD cnstColorCADByBlackWhite;
extern const TciColorCAD cnstDefaultEntityColor;
extern const TciColorCAD cnstColorCADByWhite;
extern const TciColorCAD cnstColorCADByPathEvacuation;
constexpr uint32_t cnstPrintBackground = 0x00000000;
constexpr uint32_t cnstPrintDefaultColor = 0x00FFFFFF;
constexpr uint32_t cnstDefColor = 0x00FFFFFF;
constexpr char cnstPointSeparator = ';';
constexpr double cnstBorderSize = 0.125;
constexpr TciBorderType cnstBorderType = btRatio;
constexpr int cnstSnapMemoryCash = 10000;
constexpr bool cnstCreateViewportInNewLayouts = true;
extern const double cnstDefaultMargins[4];
extern const TciViewBox cnstViewBoxZero;
constexpr double fLineWeightByLayer = -1;
constexpr double fLineWeightByBlock = -2;
constexpr double fLineWeightDefault = -3;
constexpr double fLineWeightFactor = 1.0;
constexpr Extended fWinTextHeightFactor = 1.6L;
/// Special colour values above the RGB range.
constexpr uint32_t clCADForeground = 0x1FFFFFFF;
constexpr uint32_t clCADByLayer = 0x2FFFFFFF;
constexpr uint32_t clCADByBlock = 0x3FFFFFFF;

/// Override record for header variables; with the empty selection set of
/// this system nothing is overridden.
struct TciLittleHeadVarStruct {
  uint32_t Selection = 0;
  int32_t IntValue = 2;
  double Double1 = 0.001, Double2 = 150.0;
  uint8_t ByteValue = 0;
  TciColorCAD Color;
  double Double3 = 100.0;
};
extern const TciLittleHeadVarStruct cnstIniHeadVar;

// ---- global settings (start values as the library ships them) ----
extern int iCurrentNumberOfCircleParts;   // 48
extern int iCurrentNumberOfSplineParts;   // 24
extern int iMaxNumDottedLines;            // 8000
extern bool KeepOriginal;
extern bool CADPreview;
extern bool bSearchSHXPaths;
extern bool bUseSHXFonts;
extern int bCachingRasterMode;            // crmCache
extern std::string sDefaultSHXFont;       // "simplex.shx"
extern std::string sSHXSearchPaths;       // folders separated by ";"
extern std::string sLayerPathEvacuation;
extern TRect ciClientRect;

// ---- makers ----
TFPoint MakeFPoint(double x, double y, double z = 0);
TF2DPoint MakeF2DPoint(double x, double y);
TF2DPoint MakeF2DPointFrom3D(const TFPoint& p);
TF2DPoint MakeF2DPointFromPoint(const TPoint& p);
TFPoint MakeFPointFrom2D(const TF2DPoint& p);
TFPoint MakeFPointFromPoint(const TPoint& p);
TFPoint MakeFPointFromDXF(const TdxfPoint& p);
TdxfPoint MakeDXFFromFPoint(const TFPoint& p);
TdxfPoint MakeDXFPoint(float x, float y, float z);
TFRect MakeFRect(double left, double top, double z1, double right, double bottom, double z2);
TFRect MakeFRect2D(Extended left, Extended top, Extended right, Extended bottom);
TFRect MakeFRectByPoints(const TFPoint& p1, const TFPoint& p2);
TFRect MakeFRectByF2DPoints(const TF2DPoint& p1, const TF2DPoint& p2);
TF2DRect MakeF2DRect(double left, double top, double right, double bottom);
TF2DRect MakeF2DRectByPoints(const TF2DPoint& p1, const TF2DPoint& p2);
TF2DRect MakeF2dRectFromFRect(const TFRect& r);
TFRect MakeFRectFromF2dRect(const TF2DRect& r);
TciLine MakeLine(const TFPoint& p1, const TFPoint& p2);
TF2DLine MakeF2DLine(const TF2DPoint& p1, const TF2DPoint& p2);
TF2DLine MakeF2DLineFrom3D(const TciLine& l);
void MakePoints3(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, TFPoint* dest);
void MakePoints4(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, const TFPoint& p4,
                 TFPoint* dest);
/// The two arcs of a ring sector: (centre, first radius and angles), (centre, second).
void MakeArcs(const TciArcsParams& params, TciArcR& arc1, TciArcR& arc2);
TciViewBox MakeViewBox(double a, double b, double c, double d);
TciVersion MakeVersion(int32_t major, int32_t minor);
/// X and Y rounded to 64-bit integers (ties to even), low 32 bits kept; with
/// `limit` each is then limited to -2147483647..2147483647.
TPoint MakePointFrom3D(const TFPoint& p, bool limit);
TFRect BadRect();
TFPoint BadPoint();
double MaxTciFloat();
TciColorCAD MakeColorCAD(TciActiveColor kind, uint32_t value);

// ---- allocating makers (release with FreeMem) ----
void* GetMem(std::size_t size);   // zero-filled block
void FreeMem(void* p);
TFPoint* NewFPoint(double x, double y, double z);
TFPoint* NewFPoint(const TFPoint& p);
TFPoint* CreatePFPointProc(double x, double y, double z);
/// A new point (x, y, 0); z is ignored.
TFPoint* CreatePFPoint2DProc(double x, double y, double z);
TciParamData* CreateParamData();

// ---- tolerant comparisons ----
/// abs(value) <= eps; an eps of exactly 0 means 1e-9.
bool IsZero(double value, double eps = 0);
/// abs(a - b) <= max(eps, eps * min(abs a, abs b)).
bool IsEqual(double a, double b, double eps);
bool IsEqual(Extended a, Extended b, Extended eps);
/// IsZero on the X, Y and Z differences.
bool IsEqualFPoints(const TFPoint& p1, const TFPoint& p2, double eps = 0);
/// sqrt(d2) when the squared distance d2 > eps, else exactly 0.
double DistanceFPoint(const TFPoint& p1, const TFPoint& p2, double eps = 1e-9);

// ---- approximation settings ----
int GetNumberOfCircleParts();
int GetNumberOfSplineParts();
void SetNumberOfCircleParts(int n);
void SetNumberOfSplineParts(int n);

// ---- small code converters ----
TciAttributeMode GetAttributeMode(int value);
TciDimArrowType GetArrowType(uint8_t value);
uint8_t GetArrowByte(TciDimArrowType t);
TciPlotRotation GetPlotRotation(int value);
TMeasurePolylineOptions ConvertToMeasurePolylineOptions(int value);
int ConvertFromMeasurePolylineOptions(TMeasurePolylineOptions options);
void SetMinMaxUInt64(uint64_t value, uint64_t& min, uint64_t& max);
void SwapInts(int32_t& a, int32_t& b);
void SwapInts(uint32_t& a, uint32_t& b);

// ---- text helpers ----
/// A blank before every A..Z whose preceding character is not A..Z
/// (from the last character down to the second).
std::string InsertSpace(const std::string& text);
/// Appends "\" unless the path is empty or already ends with one.
std::string MakeRightPath(const std::string& path);
/// The process-wide decimal separator of number conversions ("." at start).
char GetDecimalSeparator();
/// Sets it and returns the separator in effect before the call.
char SetDecimalSeparator(char c);
std::string GetAppID();

}  // namespace cadlib
