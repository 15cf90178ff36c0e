#include "cadlib/base/ci_types.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace cadlib {

// ---- TciRecUInt64 ----
TciRecUInt64 operator+(TciRecUInt64 a, TciRecUInt64 b) { return TciRecUInt64::FromUInt64(a.GetAll() + b.GetAll()); }
TciRecUInt64 operator-(TciRecUInt64 a, TciRecUInt64 b) { return TciRecUInt64::FromUInt64(a.GetAll() - b.GetAll()); }
TciRecUInt64 operator|(TciRecUInt64 a, TciRecUInt64 b) { return TciRecUInt64::FromUInt64(a.GetAll() | b.GetAll()); }
TciRecUInt64 operator-(TciRecUInt64 a) { return TciRecUInt64::FromUInt64(~a.GetAll() + 1); }
TciRecUInt64 operator<<(TciRecUInt64 a, int n) {
  return TciRecUInt64::FromUInt64(n >= 64 || n < 0 ? 0 : a.GetAll() << n);
}
TciRecUInt64 operator>>(TciRecUInt64 a, int n) {
  return TciRecUInt64::FromUInt64(n >= 64 || n < 0 ? 0 : a.GetAll() >> n);
}
bool operator==(TciRecUInt64 a, TciRecUInt64 b) { return a.Hi == b.Hi && a.Lo == b.Lo; }
bool operator!=(TciRecUInt64 a, TciRecUInt64 b) { return !(a == b); }
bool operator<(TciRecUInt64 a, TciRecUInt64 b) { return a.Hi != b.Hi ? a.Hi < b.Hi : a.Lo < b.Lo; }
bool operator>(TciRecUInt64 a, TciRecUInt64 b) { return a.Hi != b.Hi ? a.Hi > b.Hi : a.Lo > b.Lo; }
bool operator<=(TciRecUInt64 a, TciRecUInt64 b) { return !(a > b); }
bool operator>=(TciRecUInt64 a, TciRecUInt64 b) { return !(a < b); }

// ---- constants ----
const TFRect cnstBadRect{1e20, -1e20, 1e20, -1e20, 1e20, -1e20};
const TF2DRect cnstBadRectF2D{1e20, -1e20, -1e20, 1e20};
const TRect cnstBad2DRect{32767, 32767, -32767, -32767};
const TRect cnstBad2DRectExport{0x07FFFFFF, 0x07FFFFFF, -0x07FFFFFF, -0x07FFFFFF};
const TFPoint cnstBadPoint{1.7e308, 1.7e308, 1.7e308};
const TFPoint cnstFPointIllegal{-93823560581120.0, -93823560581120.0, 0};
const TFPoint cnstFPointZero{0, 0, 0};
const TF2DPoint cnstF2DPointZero{0, 0};
const TFRect cnstFRectZero{};
const TF2DRect cnstF2DRectZero{};
const TPoint cnstPointZero{};
const TRect cnstRectZero{};
const TFPoint cnstFPointSingle{1, 1, 1};
const TFPoint cnstExtrusion{0, 0, 1};
const TFPoint cnstXOrtAxis{1, 0, 0};
const TFPoint cnstYOrtAxis{0, 1, 0};
const TFPoint cnstZOrtAxis{0, 0, 1};
const TFMatrix cnstIdentityMat{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
const TFMatrix cnstCrossYMat{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, 0}}};
const int32_t cnstIndexesNoInit[4] = {-2, -2, -2, -2};
const int32_t cnstIndexesEmpty[4] = {-1, -1, -1, -1};
const TciColorCAD cnstColorCADByBlock{acIndexColor, 0, ""};
const TciColorCAD cnstColorCADByLayer{acIndexColor, 256, ""};
const TciColorCAD cnstColorCADByBlackWhite{acIndexColor, 7, ""};
const TciColorCAD cnstDefaultEntityColor{acIndexColor, 256, ""};
const TciColorCAD cnstColorCADByWhite{acRGBColor, 0x00FFFFFF, ""};
const TciColorCAD cnstColorCADByPathEvacuation{acIndexColor, 116, ""};
const double cnstDefaultMargins[4] = {3.2, 3.2, 3.2, 3.2};
const TciViewBox cnstViewBoxZero{};
const TciLittleHeadVarStruct cnstIniHeadVar{};

// ---- settings ----
int iCurrentNumberOfCircleParts = 48;
int iCurrentNumberOfSplineParts = 24;
int iMaxNumDottedLines = 8000;
bool KeepOriginal = false;
bool CADPreview = false;
bool bSearchSHXPaths = true;
bool bUseSHXFonts = true;
int bCachingRasterMode = crmCache;
std::string sDefaultSHXFont = "simplex.shx";
std::string sSHXSearchPaths;
std::string sLayerPathEvacuation;
TRect ciClientRect;

// ---- makers ----
TFPoint MakeFPoint(double x, double y, double z) { return {x, y, z}; }
TF2DPoint MakeF2DPoint(double x, double y) { return {x, y}; }
TF2DPoint MakeF2DPointFrom3D(const TFPoint& p) { return {p.X, p.Y}; }
TF2DPoint MakeF2DPointFromPoint(const TPoint& p) { return {double(p.X), double(p.Y)}; }
TFPoint MakeFPointFrom2D(const TF2DPoint& p) { return {p.X, p.Y, 0}; }
TFPoint MakeFPointFromPoint(const TPoint& p) { return {double(p.X), double(p.Y), 0}; }
TFPoint MakeFPointFromDXF(const TdxfPoint& p) { return {p.X, p.Y, p.Z}; }
TdxfPoint MakeDXFFromFPoint(const TFPoint& p) { return {float(p.X), float(p.Y), float(p.Z)}; }
TdxfPoint MakeDXFPoint(float x, float y, float z) { return {x, y, z}; }
TFRect MakeFRect(double left, double top, double z1, double right, double bottom, double z2) {
  return {left, top, z1, right, bottom, z2};
}
TFRect MakeFRect2D(Extended left, Extended top, Extended right, Extended bottom) {
  return {double(left), double(top), 0, double(right), double(bottom), 0};
}
TFRect MakeFRectByPoints(const TFPoint& a, const TFPoint& b) { return {a.X, a.Y, a.Z, b.X, b.Y, b.Z}; }
TFRect MakeFRectByF2DPoints(const TF2DPoint& a, const TF2DPoint& b) { return {a.X, a.Y, 0, b.X, b.Y, 0}; }
TF2DRect MakeF2DRect(double l, double t, double r, double b) { return {l, t, r, b}; }
TF2DRect MakeF2DRectByPoints(const TF2DPoint& a, const TF2DPoint& b) { return {a.X, a.Y, b.X, b.Y}; }
TF2DRect MakeF2dRectFromFRect(const TFRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
TFRect MakeFRectFromF2dRect(const TF2DRect& r) { return {r.Left, r.Top, 0, r.Right, r.Bottom, 0}; }
TciLine MakeLine(const TFPoint& a, const TFPoint& b) { return {a, b}; }
TF2DLine MakeF2DLine(const TF2DPoint& a, const TF2DPoint& b) { return {a, b}; }
TF2DLine MakeF2DLineFrom3D(const TciLine& l) {
  return {MakeF2DPointFrom3D(l.Point1), MakeF2DPointFrom3D(l.Point2)};
}
void MakePoints3(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, TFPoint* d) {
  d[0] = p1; d[1] = p2; d[2] = p3;
}
void MakePoints4(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, const TFPoint& p4, TFPoint* d) {
  d[0] = p1; d[1] = p2; d[2] = p3; d[3] = p4;
}
void MakeArcs(const TciArcsParams& p, TciArcR& a1, TciArcR& a2) {
  a1 = {p.Center, p.Radius1, p.AngleS1, p.AngleE1};
  a2 = {p.Center, p.Radius2, p.AngleS2, p.AngleE2};
}
TciViewBox MakeViewBox(double a, double b, double c, double d) {
  TciViewBox v;
  v.Flag = 0;
  v.V[0] = a; v.V[1] = b; v.V[2] = c; v.V[3] = d;
  return v;
}
TciVersion MakeVersion(int32_t major, int32_t minor) { return {major, minor}; }

namespace {
int32_t RoundLow32(double v, bool limit) {
  // Beyond the 64-bit range the rounded value has no low bits worth keeping;
  // such coordinates saturate instead of wrapping.
  double r = std::nearbyint(v);
  int32_t low;
  if (std::isnan(r)) {
    low = 0;
  } else if (r >= 9.2e18 || r <= -9.2e18) {
    low = r > 0 ? 2147483647 : -2147483647;
  } else {
    low = int32_t(uint32_t(uint64_t(int64_t(r))));
    if (r > 2147483647.0) low = 2147483647;
    if (r < -2147483647.0) low = -2147483647;
  }
  if (limit && low < -2147483647) low = -2147483647;
  return low;
}
}  // namespace

TPoint MakePointFrom3D(const TFPoint& p, bool limit) {
  return {RoundLow32(p.X, limit), RoundLow32(p.Y, limit)};
}
TFRect BadRect() { return cnstBadRect; }
TFPoint BadPoint() { return cnstBadPoint; }
double MaxTciFloat() { return 1.7e308; }
TciColorCAD MakeColorCAD(TciActiveColor kind, uint32_t value) { return {kind, value, ""}; }

void* GetMem(std::size_t size) { return std::calloc(1, size ? size : 1); }
void FreeMem(void* p) { std::free(p); }
TFPoint* NewFPoint(double x, double y, double z) {
  auto* p = static_cast<TFPoint*>(GetMem(sizeof(TFPoint)));
  *p = {x, y, z};
  return p;
}
TFPoint* NewFPoint(const TFPoint& p) { return NewFPoint(p.X, p.Y, p.Z); }
TFPoint* CreatePFPointProc(double x, double y, double z) { return NewFPoint(x, y, z); }
TFPoint* CreatePFPoint2DProc(double x, double y, double) { return NewFPoint(x, y, 0); }
TciParamData* CreateParamData() { return static_cast<TciParamData*>(GetMem(sizeof(TciParamData))); }

// ---- comparisons ----
bool IsZero(double value, double eps) {
  if (eps == 0) eps = 1e-9;
  return std::fabs(value) <= eps;
}
bool IsEqual(double a, double b, double eps) {
  double tol = std::max(eps, eps * std::min(std::fabs(a), std::fabs(b)));
  return std::fabs(a - b) <= tol;
}
bool IsEqual(Extended a, Extended b, Extended eps) {
  Extended tol = std::max(eps, eps * std::min(std::fabs(a), std::fabs(b)));
  return std::fabs(a - b) <= tol;
}
bool IsEqualFPoints(const TFPoint& a, const TFPoint& b, double eps) {
  return IsZero(a.X - b.X, eps) && IsZero(a.Y - b.Y, eps) && IsZero(a.Z - b.Z, eps);
}
double DistanceFPoint(const TFPoint& a, const TFPoint& b, double eps) {
  Extended dx = Extended(a.X) - b.X, dy = Extended(a.Y) - b.Y, dz = Extended(a.Z) - b.Z;
  Extended d2 = dx * dx + dy * dy + dz * dz;
  return d2 > eps ? double(std::sqrt(d2)) : 0.0;
}

// ---- approximation settings ----
int GetNumberOfCircleParts() { return iCurrentNumberOfCircleParts >= 5 ? iCurrentNumberOfCircleParts : 48; }
int GetNumberOfSplineParts() { return iCurrentNumberOfSplineParts >= 5 ? iCurrentNumberOfSplineParts : 24; }
static int PartsSetting(int n, int def) {
  if (n < 5) return def;
  return n >= 256 ? 255 : n;
}
void SetNumberOfCircleParts(int n) { iCurrentNumberOfCircleParts = PartsSetting(n, 48); }
void SetNumberOfSplineParts(int n) { iCurrentNumberOfSplineParts = PartsSetting(n, 24); }

// ---- converters ----
TciAttributeMode GetAttributeMode(int v) { return v == 0 ? attDisable : v == 1 ? attNormal : attEnable; }
TciDimArrowType GetArrowType(uint8_t v) { return v == 255 ? 255 : v <= 20 ? v : 0; }
uint8_t GetArrowByte(TciDimArrowType t) { return t; }
TciPlotRotation GetPlotRotation(int v) { return v >= 0 && v <= 3 ? TciPlotRotation(v) : prNoRotation; }
TMeasurePolylineOptions ConvertToMeasurePolylineOptions(int v) { return v <= 0 ? 0 : uint8_t(v & 0xFF); }
int ConvertFromMeasurePolylineOptions(TMeasurePolylineOptions o) { return o; }
void SetMinMaxUInt64(uint64_t v, uint64_t& mn, uint64_t& mx) {
  if (v < mn) mn = v;
  if (v > mx) mx = v;
}
void SwapInts(int32_t& a, int32_t& b) { std::swap(a, b); }
void SwapInts(uint32_t& a, uint32_t& b) { std::swap(a, b); }

// ---- text ----
static bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
std::string InsertSpace(const std::string& text) {
  std::string s = text;
  for (std::size_t i = s.size(); i >= 2; --i) {  // 1-based positions i = len .. 2
    if (IsUpper(s[i - 1]) && !IsUpper(s[i - 2])) s.insert(i - 1, 1, ' ');
  }
  return s;
}
std::string MakeRightPath(const std::string& path) {
  if (path.empty() || path.back() == '\\') return path;
  return path + '\\';
}
static char g_decimal_separator = '.';
char GetDecimalSeparator() { return g_decimal_separator; }
char SetDecimalSeparator(char c) {
  char old = g_decimal_separator;
  g_decimal_separator = c;
  return old;
}
std::string GetAppID() { return std::string(); }

}  // namespace cadlib
