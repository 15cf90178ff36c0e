// The panel's own DXF reader: $EXTMIN, the LAYER table, BLOCKS and the
// common 2D entities of a text DXF file, flattened into the panel's store.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "appstate/own_texts.h"
#include "cadlib/cad_library.h"
#include "document/geometry.h"
#include "files/cad_import.h"
#include "files/cadpanel/cad_panel.h"
#include "platform/binary_stream.h"
#include "platform/code_page.h"
#include "platform/mapped_file.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDeg = kPi / 180.0;
/// Block records kept per load: a damaged file cannot make the reader hold
/// more than this many (the panel store has its own cap).
constexpr std::size_t kMaxBlockRecords = 20'000'000;
/// Vertices of one polyline, hatch or spline.
constexpr std::size_t kMaxVertices = 5'000'000;
/// Blocks within blocks are followed this deep.
constexpr int kMaxBlockDepth = 32;
/// Cells of one MINSERT grid placed.
constexpr long kMaxCells = 1'000'000;
/// Block records placed per load, however the blocks nest.
constexpr std::size_t kMaxPlacedRecords = 20'000'000;
/// What the drawing loses of a polyline drawn with widths.
constexpr const char* kWidthKind = "POLYLINE width";

// The groups and number values come from the CAD library's text layer,
// which throws on the line where the file stops reading as DXF.
using SyntaxError = cadlib::TdxfSyntaxError;
using Pair = cadlib::TdxfPair;
using PairReader = cadlib::TdxfPairReader;

double Num(const Pair& p) { return cadlib::DxfNumber(p); }
int Int(const Pair& p) { return cadlib::DxfInt(p); }

struct TDxfLayer {
  int lineType = 0;
  int aci = 7;  // the layer's colour number (1-255), also when the layer is off
  std::string name;
};

// Colour numbers with a meaning of their own.
constexpr int kByBlock = 0;
constexpr int kByLayer = 256;
constexpr int kForeground = 7;  // what shows where no colour applies
// In a referenced drawing, the colours its insert in the referring drawing
// decides (by layer on layer "0", by block), as resolved colour numbers and
// as the panel colour numbers the referenced drawing's own panel keeps.
constexpr int kOfInsertLayer = -2;
constexpr int kOfInsert = -3;
constexpr int kPanelOfInsertLayer = 254;
constexpr int kPanelOfInsert = 255;
// A true colour (group 420) as a colour number: this plus its pen.
constexpr int kTrueColorPen = 1000;

struct TBlocks {
  // 0 point, 1 line, 2 circle, 3 arc, 4 ellipse, 5 solid, 6 hatch pt, 7 spline pt, 14 text,
  // 20 a block placed within the block (v[0]: its index in the loader's
  // list of placements), 30 an entity the drawing will not receive (text:
  // its kind)
  std::uint8_t kind = 0;
  int lineType = 0;
  // The colour number as far as the block alone decides it: by layer on
  // layer "0" (kByLayer) and by block (kByBlock) are left to the insert
  // that places the block; -1 for a layer missing from the table.
  int aci = kByLayer;
  std::string text;
  double v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  std::uint8_t flag1 = 0;  // 6: last point; 7: closed
  std::uint8_t flag2 = 0;  // 7: last point
  // The record's own layer where it is turned off or frozen: it comes in
  // there, hidden, instead of on the insert's layer. Empty otherwise.
  std::string hiddenLayer;
};

std::string ToUpper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

int DxfLineTypeCode(const std::string& name) {
  const std::string n = ToUpper(name);
  auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
  if (has("SOLID") || has("CONTINUOUS")) return 0;
  if (has("HIDDEN")) return 1;
  if (has("DASHED")) return 1;
  if (has("DASHDOTDOT")) return 4;
  if (has("DASHDOT")) return 3;
  if (has("DASHE")) return 1;
  if (has("CENTER")) return 3;
  if (has("DOT")) return 2;
  if (has("DIVIDE") || has("PHANTOM")) return 4;
  return 0;
}

int DxfColorToPanelColor(int c) {
  switch (c) {
    case 1: return 2;
    case 2: return 5;
    case 3: return 3;
    case 4: return 7;
    case 5: return 4;
    case 6: return 6;
    case 7: return 8;
    case 9: return 9;
    case 10: return 10;
    case 11: return 11;
    case 12: return 12;
    case 13: return 13;
    case 14: return 14;
    case 15: return 15;
    case 16: return 16;
    case 30: return 11;
    case 40: return 11;
    case 112: return 12;
    case 132: return 13;
    case 134: return 4;
    default: return 1;
  }
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
}

std::string ReplaceDxfTextCodes(std::string s) {
  static const std::string phi = platform::Jp("φ");
  static const std::string deg = platform::Jp("°");
  static const std::string pm = platform::Jp("±");
  ReplaceAll(s, "%%c", phi);
  ReplaceAll(s, "%%d", deg);
  ReplaceAll(s, "%%p", pm);
  ReplaceAll(s, "%%%", "%");
  return s;
}

/// Reduces an angle pair (radians) as the bulge arcs and the panel need it.
void NormaliseAnglePair(double& s, double& e) {
  if (s > e) {
    s -= kTwoPi;
    if (s < -kTwoPi) {
      s += kTwoPi;
      e += kTwoPi;
    }
  }
  if (e - s > kTwoPi) s += kTwoPi;
}

struct Vertex {
  double x = 0, y = 0, bulge = 0;
};

/// A line or an arc of a polyline segment.
struct Segment {
  bool arc = false;
  double v[5] = {0, 0, 0, 0, 0};  // line x1 y1 x2 y2; arc cx cy r start end
};

Segment BulgeSegment(const Vertex& a, const Vertex& b) {
  Segment s;
  if (a.bulge == 0.0) {
    s.v[0] = a.x;
    s.v[1] = a.y;
    s.v[2] = b.x;
    s.v[3] = b.y;
    return s;
  }
  s.arc = true;
  const double theta = 4.0 * std::atan(a.bulge);
  double len = std::hypot(b.x - a.x, b.y - a.y);
  const double h = len / 2.0;
  const double r = std::fabs(h / std::sin(theta / 2.0));
  if (len == 0.0) len = 0.00001;
  const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
  const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
  const double d = r * std::cos(theta / 2.0) * (a.bulge > 0 ? 1.0 : -1.0);
  const double cx = mx - uy * d, cy = my + ux * d;
  const Vertex& from = a.bulge > 0 ? a : b;
  const Vertex& to = a.bulge > 0 ? b : a;
  double st = std::atan2(from.y - cy, from.x - cx);
  double en = std::atan2(to.y - cy, to.x - cx);
  if (st < 0) st += kTwoPi;
  if (en < 0) en += kTwoPi;
  NormaliseAnglePair(st, en);
  s.v[0] = cx;
  s.v[1] = cy;
  s.v[2] = r;
  s.v[3] = st;
  s.v[4] = en;
  return s;
}

std::vector<Segment> PolylineSegments(const std::vector<Vertex>& vs, bool closed) {
  std::vector<Segment> out;
  out.reserve(vs.size());
  for (std::size_t i = 1; i < vs.size(); ++i) out.push_back(BulgeSegment(vs[i - 1], vs[i]));
  if (closed && vs.size() > 1) out.push_back(BulgeSegment(vs.back(), vs.front()));
  return out;
}

/// Values of the entity being read.
struct EntityValues {
  std::string name;
  // What the name makes of groups 10-23, 42 and 21, found once per entity.
  bool pointList = false;  // HATCH, SPLINE
  bool lwPolyline = false;
  bool mtext = false;
  bool hatch = false;
  bool polyline = false;  // LWPOLYLINE, POLYLINE, VERTEX: widths are noted
  bool insert = false;
  void SetName(std::string_view n) {
    name = n;
    hatch = n == "HATCH";
    pointList = hatch || n == "SPLINE";
    lwPolyline = n == "LWPOLYLINE";
    mtext = n == "MTEXT";
    polyline = lwPolyline || n == "POLYLINE" || n == "VERTEX";
    insert = n == "INSERT";
  }
  int lineType = 5;
  int width = 1;
  int aci = kByLayer;  // group 62; by layer when absent
  int color = -1;      // the panel's colour number once resolved
  std::string layer;
  std::string text;
  std::string_view rawText;  // group 1 as the file holds it (a reference's path)
  std::string blockName;
  double x[4] = {0, 0, 0, 0};
  double y[4] = {0, 0, 0, 0};
  double r = 0, a1 = 0, a2 = 0, ratio = 1, p1 = 0, p2 = 0;
  double sx = 1, sy = 1, rot = 0;
  double height = 0;
  int flags = 0;
  bool paperSpace = false;
  bool haveY21 = false;
  bool have11 = false;      // group 11 given (a text's second alignment point)
  bool trueColor = false;   // group 420 given
  int g72 = 0, g73 = 0, g74 = 0;  // a text's alignment: horizontal, vertical (73 TEXT, 74 ATTRIB)
  bool wide = false;        // a polyline with widths
  std::string mtextRaw;     // MTEXT contents, groups 3 and 1 as the file holds them
  double z = 0;             // group 30, or 38 (elevation)
  double z1 = 0;            // group 31 (an ellipse's major axis)
  double nx = 0, ny = 0, nz = 1;  // extrusion (210, 220, 230)
  int rows = 1;             // INSERT: rows (71); its columns are group 70
  double colSpacing = 0, rowSpacing = 0;  // INSERT: 44, 45
  std::vector<Vertex> vertices;
  TArrayDPoint points;     // hatch and spline control points
  TArrayDPoint fitPoints;  // spline fit points (blocks)
};

// ---- external references

/// What the reads of one drawing and of the drawings its references name
/// share: the files on the way to the drawing being read (outermost
/// first), each referenced file's drawing once read (null: not readable),
/// and the panel whose lists are told what was not brought.
struct XRefReads {
  TCADPanel* told = nullptr;
  std::vector<std::string> chain;
  std::map<std::string, std::shared_ptr<TCADPanel>> read;
};

void AddOnce(std::vector<std::string>& list, const std::string& v) {
  if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
}

/// x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  /// An insert's placement of its block: the base point to the origin,
  /// scale, turn (radians), then the insertion point.
  static Affine Insert(double bx, double by, double ix, double iy, double sx, double sy, double alpha) {
    const double co = std::cos(alpha), si = std::sin(alpha);
    Affine m{sx * co, -sy * si, sx * si, sy * co, 0, 0};
    m.tx = ix - (m.a * bx + m.b * by);
    m.ty = iy - (m.c * bx + m.d * by);
    return m;
  }
  TDPoint Apply(const TDPoint& p) const { return {a * p.X + b * p.Y + tx, c * p.X + d * p.Y + ty}; }
  TDPoint Linear(double x, double y) const { return {a * x + b * y, c * x + d * y}; }
  bool Mirrors() const { return a * d - b * c < 0; }
  bool Identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  /// This map after `inner`.
  Affine After(const Affine& in) const {
    return {a * in.a + b * in.c, a * in.b + b * in.d, c * in.a + d * in.c,
            c * in.b + d * in.d, a * in.tx + b * in.ty + tx, c * in.tx + d * in.ty + ty};
  }
  /// The plane of an entity with extrusion direction (nx, ny, nz) at height
  /// z, seen from above: its axes by the arbitrary axis rule of DXF.
  static Affine Ocs(double nx, double ny, double nz, double z) {
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(len > 1e-12) || !std::isfinite(len)) return {};
    nx /= len;
    ny /= len;
    nz /= len;
    double ax, ay, az;
    if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) {  // world y cross n
      ax = nz;
      ay = 0;
      az = -nx;
    } else {  // world z cross n
      ax = -ny;
      ay = nx;
      az = 0;
    }
    const double al = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= al;
    ay /= al;
    az /= al;
    const double bx = ny * az - nz * ay, by = nz * ax - nx * az;
    return {ax, bx, ay, by, z * nx, z * ny};
  }
};

double Dot(const TDPoint& p, const TDPoint& q) { return p.X * q.X + p.Y * q.Y; }

/// Moves `s` into [0, 2pi) and `e` by the same whole turns.
void FirstTurn(double& s, double& e) {
  const double k = std::floor(s / kTwoPi);
  s -= k * kTwoPi;
  e -= k * kTwoPi;
}

/// The conic P cos t + Q sin t, t from t0 to t1 (P and Q conjugate
/// half-diameters, Q either way round from P), along its own axes: the
/// major axis A and the half axes, walked counter-clockwise from t0 to t1.
struct ConicAxes {
  TDPoint A;
  double la = 0, lb = 0, t0 = 0, t1 = 0;
  bool full = false;
  bool Round() const { return std::fabs(la - lb) <= 1e-12 * std::max(la, lb); }
};

ConicAxes AxesOf(TDPoint P, TDPoint Q, double t0, double t1) {
  ConicAxes k;
  k.full = t1 - t0 >= kTwoPi - 1e-12;
  if (P.X * Q.Y - P.Y * Q.X < 0) {  // clockwise: t -> -t keeps the conic counter-clockwise
    Q = {-Q.X, -Q.Y};
    const double s = t0;
    t0 = -t1;
    t1 = -s;
  }
  // The axes: the parameter where the half-diameters are perpendicular.
  const double th = 0.5 * std::atan2(2 * Dot(P, Q), Dot(P, P) - Dot(Q, Q));
  const double co = std::cos(th), si = std::sin(th);
  TDPoint A{P.X * co + Q.X * si, P.Y * co + Q.Y * si};
  TDPoint B{-P.X * si + Q.X * co, -P.Y * si + Q.Y * co};
  t0 -= th;
  t1 -= th;
  double la = std::hypot(A.X, A.Y), lb = std::hypot(B.X, B.Y);
  if (lb > la && !(std::fabs(la - lb) <= 1e-12 * std::max(la, lb))) {
    // B is the major axis; -A follows it counter-clockwise
    const TDPoint major = B;
    B = {-A.X, -A.Y};
    A = major;
    std::swap(la, lb);
    t0 -= kPi / 2;
    t1 -= kPi / 2;
  }
  if (k.full) {
    t0 = 0;
    t1 = kTwoPi;
  } else {
    FirstTurn(t0, t1);
  }
  k.A = A;
  k.la = la;
  k.lb = lb;
  k.t0 = t0;
  k.t1 = t1;
  return k;
}

/// Adds the image under `m` of the conic c + P cos t + Q sin t, t from t0
/// to t1 (P and Q conjugate half-diameters): a circle or arc when it stays
/// round, else an ellipse along its own axes.
void AddConicImage(TCADPanel& to, const TDrawBase& e, const std::string& layer, const Affine& m,
                   const TDPoint& centre, const TDPoint& p, const TDPoint& q, double t0, double t1) {
  const TDPoint c = m.Apply(centre);
  const ConicAxes k = AxesOf(m.Linear(p.X, p.Y), m.Linear(q.X, q.Y), t0, t1);
  const int lt = e.LineType, w = e.Width, colour = e.Color;
  const double base = std::atan2(k.A.Y, k.A.X);
  if (k.Round()) {
    if (k.full) {
      to.AddCircle(lt, w, c.X, c.Y, k.la, colour, layer);
      return;
    }
    double s = base + k.t0, en = base + k.t1;
    FirstTurn(s, en);
    to.AddArc(lt, w, c.X, c.Y, k.la, s, en, colour, layer);
    return;
  }
  to.AddEllipse(lt, w, c.X, c.Y, base, k.la, k.lb, k.t0, k.t1, colour, layer);
}

/// The insert of a referenced drawing as its entities need it: the panel
/// colours of its layer and of its own colour, and its layer.
struct PlacingInsert {
  int layerColour = 0;
  int colour = 0;
  const std::string& layer;
};

/// Adds the entities of `from` (a referenced drawing) to `to`, placed by
/// `m`, with their line types. Entities on layer "0" go to the insert's
/// layer and take its colours where they are by layer or by block; the
/// others keep their own layer and colour.
void AddPlaced(const TCADPanel& from, const Affine& m, const PlacingInsert& insert, TCADPanel& to) {
  const std::vector<std::string>& layers = from.GetLayerList();
  static const std::string noLayer;
  const std::int32_t count = from.GetEntityCount();
  for (std::int32_t i = 0; i < count; ++i) {
    TDrawBase e = from.Entity(i);
    const std::string& own =
        e.Layer >= 0 && static_cast<std::size_t>(e.Layer) < layers.size() ? layers[static_cast<std::size_t>(e.Layer)] : noLayer;
    const std::string& layer = own == "0" ? insert.layer : own;
    if (e.Color == kPanelOfInsertLayer) e.Color = static_cast<std::uint8_t>(insert.layerColour);
    else if (e.Color == kPanelOfInsert) e.Color = static_cast<std::uint8_t>(insert.colour);
    auto at = [&](int k) { return m.Apply(from.PointAt(e.P[k])); };
    auto list = [&] {
      TArrayDPoint pts = from.PointList(e.P[0]);
      for (TDPoint& p : pts) p = m.Apply(p);
      return pts;
    };
    switch (e.Kind) {
      case PK_POINT: {
        const TDPoint p = at(0);
        to.AddPoint(e.Color, layer, p.X, p.Y);
        break;
      }
      case PK_LINE: {
        const TDPoint p = at(0), q = at(1);
        to.AddLine(e.LineType, e.Width, p.X, p.Y, q.X, q.Y, e.Color, layer);
        break;
      }
      case PK_CIRCLE:
        AddConicImage(to, e, layer, m, from.PointAt(e.P[0]), {e.D[0], 0}, {0, e.D[0]}, 0, kTwoPi);
        break;
      case PK_ARC:
        AddConicImage(to, e, layer, m, from.PointAt(e.P[0]), {e.D[0], 0}, {0, e.D[0]}, e.D[1], e.D[2]);
        break;
      case PK_ELLIPSE: {
        const double co = std::cos(e.D[0]), si = std::sin(e.D[0]);
        AddConicImage(to, e, layer, m, from.PointAt(e.P[0]), {e.D[1] * co, e.D[1] * si},
                      {-e.D[2] * si, e.D[2] * co}, e.D[3], e.D[4]);
        break;
      }
      case PK_SOLID: {
        const TDPoint p1 = at(0), p2 = at(1), p3 = at(2), p4 = at(3);
        to.AddSolid(e.Color, layer, p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
        break;
      }
      case PK_POLYLINE:
        to.AddPolyline(list(), e.Color, layer);
        break;
      case PK_CURVE:
        to.AddCurve(list(), e.T[0] != 0, e.LineType, e.Width, e.Color, layer);
        break;
      case PK_TEXT: {
        const TDPoint p = at(0);
        const TDPoint run = m.Linear(std::cos(e.D[0]), std::sin(e.D[0]));
        const TDPoint up = m.Linear(-std::sin(e.D[0]), std::cos(e.D[0]));
        to.AddText(e.Color, from.TextOf(e), p.X, p.Y, std::atan2(run.Y, run.X), e.D[1] * std::hypot(up.X, up.Y), layer);
        break;
      }
      default: break;  // the DXF reader makes no other kind
    }
  }
}

/// A block that stands for another drawing file.
struct XRefBlock {
  std::string path;  // as the file names it
  double bx = 0, by = 0;
  bool overlay = false;
};

class DxfLoader {
 public:
  /// `xrefs` null: references are passed over. `file` is the drawing's own
  /// file ("" for bytes without one), `nested` true for a referenced drawing.
  DxfLoader(TCADPanel& panel, std::string_view bytes, XRefReads* xrefs = nullptr, std::string file = {},
            bool nested = false)
      : panel_(panel), in_(bytes), xrefs_(xrefs), file_(std::move(file)), nested_(nested) {}

  /// Reads up to the EOF group; false when the bytes ended before it.
  bool Run() {
    panel_.ExtMinX = 0.0;
    panel_.ExtMinY = 0.0;
    Pair p;
    while (in_.Next(p)) {
      if (p.code == 0 && p.value == "EOF") return true;
      if (p.code != 2) continue;
      if (p.value == "HEADER") Header();
      else if (p.value == "TABLES") Tables();
      else if (p.value == "BLOCKS") Blocks();
      else if (p.value == "ENTITIES") Entities();
    }
    return false;
  }
  long Lines() const { return in_.Lines(); }

 private:
  bool IsEndSec(const Pair& p) const { return p.code == 0 && p.value == "ENDSEC"; }
  /// The page of the file's texts: UTF-8 from 2007 on, else the page its
  /// header names (0: none named, page 932).
  int TextPage() const { return utf8_ ? cadlib::cnstUtf8CodePage : codePage_; }
  /// A name or text value in page 932, its escapes decoded.
  std::string Text(const Pair& p) const { return cadlib::DxfTextToPage(p.value, TextPage()); }

  void Header() {
    Pair p;
    bool inExtMin = false, inVersion = false, inCodePage = false, inAttMode = false;
    while (in_.Next(p)) {
      if (IsEndSec(p)) return;
      if (p.code == 9) {
        inAttMode = p.value == "$ATTMODE";
        inExtMin = p.value == "$EXTMIN";
        inVersion = p.value == "$ACADVER";
        inCodePage = p.value == "$DWGCODEPAGE";
        continue;
      }
      // Before 2007 the texts are in the page the header names.
      if (inCodePage && p.code == 3) codePage_ = cadlib::GetDWGCodePageByName(std::string(p.value));
      if (inAttMode && p.code == 70) attMode_ = Int(p);
      // From 2007 (AC1021) on, the texts of a DXF file are UTF-8.
      if (inVersion && p.code == 1) utf8_ = p.value.size() == 6 && p.value.substr(0, 2) == "AC" && p.value >= "AC1021";
      if (p.code == 0) inExtMin = false;
      if (!inExtMin) continue;
      if (p.code == 10) panel_.ExtMinX = Num(p);
      if (p.code == 20) panel_.ExtMinY = Num(p);
    }
  }

  void Tables() {
    Pair p;
    while (in_.Next(p)) {
      if (IsEndSec(p)) return;
      if (p.code != 0 || p.value != "LAYER") continue;
      TDxfLayer layer;
      Pair* q = nullptr;
      bool hidden = false;  // turned off (a negative colour) or frozen (flag 1)
      int trueColor = -1;   // the pen of a true colour (group 420), which wins
      while (in_.Peek(q) && q->code != 0) {
        in_.Next(p);
        if (p.code == 2) layer.name = Text(p);
        else if (p.code == 6) layer.lineType = DxfLineTypeCode(std::string(p.value));
        else if (p.code == 420) {
          const auto rgb = std::uint32_t(Int(p)) & 0xFFFFFF;
          trueColor = TrueColorPen((rgb >> 16) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
        } else if (p.code == 62) {
          const int c = Int(p);
          layer.aci = LayerAci(c);
          hidden = hidden || c < 0;
        } else if (p.code == 70) {
          hidden = hidden || (Int(p) & 1) != 0;
        }
      }
      if (trueColor >= 0) layer.aci = kTrueColorPen + trueColor;
      panel_.FindOrAddLayer(layer.name);
      if (hidden && !panel_.LayerHidden(layer.name)) panel_.HiddenLayers.push_back(layer.name);
      layers_.push_back(std::move(layer));
    }
  }

  /// A layer's colour: a negative number is a layer turned off, which
  /// keeps its colour; numbers outside 1-255 give the foreground.
  static int LayerAci(int c) {
    if (c < 0 && c > -256) c = -c;
    return c >= 1 && c <= 255 ? c : kForeground;
  }

  const TDxfLayer* FindLayer(const std::string& name) const {
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }

  /// The block reference (INSERT or DIMENSION) whose block is being
  /// placed: its own colour resolved and its layer.
  struct Owner {
    int aci = kForeground;       // -1: its layer is not in the table
    int layerAci = kForeground;  // its layer's colour, -1 when not in the table
  };

  int LayerAciOf(const std::string& layer) const {
    const TDxfLayer* l = FindLayer(layer);
    return l ? l->aci : -1;
  }

  /// The colour number an entity shows: by layer takes its layer's, layer
  /// "0" inside a block standing for the owner's layer; by block takes the
  /// owner's (the foreground outside a block). -1 when the layer it takes
  /// its colour from is not in the table.
  /// Outside a block of a referenced drawing, what its insert decides is
  /// left to it (kOfInsertLayer, kOfInsert).
  int ResolveAci(int aci, const std::string& layer, const Owner* owner) const {
    if (aci == kByLayer) {
      if (owner && layer == "0") return owner->layerAci;
      return nested_ && layer == "0" ? kOfInsertLayer : LayerAciOf(layer);
    }
    if (aci == kByBlock) return owner ? owner->aci : nested_ ? kOfInsert : kForeground;
    if (aci >= kTrueColorPen && aci < kTrueColorPen + 16) return aci;
    return aci >= 1 && aci <= 255 ? aci : kForeground;
  }

  /// What a block record keeps of its colour (TBlocks::aci).
  int RecordAci(const EntityValues& e) const {
    if ((e.aci == kByLayer && e.layer == "0") || e.aci == kByBlock) return e.aci;
    return ResolveAci(e.aci, e.layer, nullptr);
  }

  /// A record's colour under the insert or dimension that places it.
  static int PlacedAci(int recordAci, const Owner& owner) {
    if (recordAci == kByLayer) return owner.layerAci;
    if (recordAci == kByBlock) return owner.aci;
    return recordAci;
  }

  /// The panel's colour number of a resolved colour number (0 for none).
  static int PanelColor(int aci) {
    if (aci == kOfInsertLayer) return kPanelOfInsertLayer;
    if (aci == kOfInsert) return kPanelOfInsert;
    if (aci >= kTrueColorPen && aci < kTrueColorPen + 16) return aci - kTrueColorPen + 1;
    return aci < 0 ? 0 : DxfColorToPanelColor(aci);
  }

  void ResolveByLayer(EntityValues& e) const {
    if (e.lineType == 5) {
      const TDxfLayer* l = FindLayer(e.layer);
      e.lineType = l ? l->lineType : 0;
    }
    e.color = PanelColor(ResolveAci(e.aci, e.layer, nullptr));
  }

  /// Reads the groups of one entity (up to the next group 0).
  void ReadEntity(EntityValues& e) {
    Pair* q = nullptr;
    Pair p;
    while (in_.Peek(q) && q->code != 0) {
      in_.Next(p);
      switch (p.code) {
        case 1:
          e.text = Text(p);
          e.rawText = p.value;
          if (e.mtext) e.mtextRaw += p.value;
          break;
        case 3:
          if (e.mtext) e.mtextRaw += p.value;
          break;
        case 30: e.z = Num(p); break;
        case 31: e.z1 = Num(p); break;
        case 38: e.z = Num(p); break;
        case 210: e.nx = Num(p); break;
        case 220: e.ny = Num(p); break;
        case 230: e.nz = Num(p); break;
        case 43:
          if (e.polyline && Num(p) != 0) e.wide = true;
          break;
        case 44: e.colSpacing = Num(p); break;
        case 45: e.rowSpacing = Num(p); break;
        case 71: e.rows = Int(p); break;
        case 2: e.blockName = Text(p); break;
        case 6: e.lineType = DxfLineTypeCode(std::string(p.value)); break;
        case 8: e.layer = Text(p); break;
        case 10: case 11: case 12: case 13: {
          const double v = Num(p);
          if (e.pointList) {
            if (p.code == 10) {
              if (e.points.size() < kMaxVertices) e.points.push_back({v, 0});
            } else if (p.code == 11 && e.fitPoints.size() < kMaxVertices) {
              e.fitPoints.push_back({v, 0});
            }
          } else if (e.lwPolyline && p.code == 10) {
            if (e.vertices.size() < kMaxVertices) e.vertices.push_back({v, 0, 0});
          } else {
            e.x[p.code - 10] = v;
            if (p.code == 11) e.have11 = true;
          }
          break;
        }
        case 20: case 21: case 22: case 23: {
          const double v = Num(p);
          if (e.pointList) {
            if (p.code == 20 && !e.points.empty()) e.points.back().Y = v;
            else if (p.code == 21 && !e.fitPoints.empty()) e.fitPoints.back().Y = v;
          } else if (e.lwPolyline && p.code == 20) {
            if (!e.vertices.empty()) e.vertices.back().y = v;
          } else {
            e.y[p.code - 20] = v;
            if (p.code == 21) {
              e.haveY21 = true;
              if (e.mtext) e.rot = std::atan2(v, e.x[1]);
            }
          }
          break;
        }
        case 40:
          e.r = Num(p);
          e.height = e.r;
          e.ratio = e.r;
          if (e.polyline && e.r != 0) e.wide = true;
          break;
        case 41:
          e.sx = Num(p);
          e.p1 = e.sx;
          if (e.polyline && e.sx != 0) e.wide = true;
          break;
        case 42:
          if (e.lwPolyline) {
            if (!e.vertices.empty()) e.vertices.back().bulge = Num(p);
          } else {
            e.sy = Num(p);
            e.p2 = e.sy;
          }
          break;
        case 50: e.a1 = Num(p); break;
        case 51: e.a2 = Num(p); break;
        case 62:
          if (!e.trueColor) e.aci = Int(p);
          break;
        case 420:
          // A true colour (0xRRGGBB) stands before the index colour.
          if (!e.hatch || !hatchDone_) {
            const auto rgb = std::uint32_t(Int(p)) & 0xFFFFFF;
            e.aci = kTrueColorPen + TrueColorPen((rgb >> 16) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
            e.trueColor = true;
          }
          break;
        case 67: if (Int(p) == 1) e.paperSpace = true; break;
        case 70: e.flags = Int(p); break;
        case 72: e.g72 = Int(p); break;
        case 73: e.g73 = Int(p); break;
        case 74: e.g74 = Int(p); break;
        default: break;
      }
      if (e.hatch && p.code == 97 && !hatchDone_) {
        hatchDone_ = true;
        hatchCount_ = e.points.size();
      }
    }
  }

  /// Reads an entity; POLYLINE takes its VERTEX entities and SEQEND with it.
  EntityValues ReadWhole(std::string_view name) {
    EntityValues e;
    e.SetName(name);
    hatchDone_ = false;
    hatchCount_ = 0;
    ReadEntity(e);
    if (e.name == "HATCH") {
      // The boundary points are those after the first pair, before group 97.
      std::size_t n = hatchDone_ ? hatchCount_ : e.points.size();
      TArrayDPoint pts;
      for (std::size_t i = 1; i < n; ++i) pts.push_back(e.points[i]);
      e.points = std::move(pts);
    }
    if (e.name == "POLYLINE") {
      Pair* q = nullptr;
      Pair p;
      while (in_.Peek(q) && q->code == 0 && q->value == "VERTEX") {
        in_.Next(p);
        EntityValues v;
        v.SetName("VERTEX");
        ReadEntity(v);
        e.wide = e.wide || v.wide;
        if (e.vertices.size() < kMaxVertices) e.vertices.push_back({v.x[0], v.y[0], v.p2});
      }
      if (in_.Peek(q) && q->code == 0 && q->value == "SEQEND") {
        in_.Next(p);
        EntityValues s;
        ReadEntity(s);
      }
    }
    // Without a direction (11, 21) a multi-line text turns by group 50.
    if (e.mtext && !e.haveY21) e.rot = e.a1 * kDeg;
    ResolveByLayer(e);
    return e;
  }

  // ---- ENTITIES

  void Entities() {
    Pair p;
    // The attributes that follow an insert belong to it.
    Owner insert;
    bool afterInsert = false;
    while (in_.Next(p)) {
      if (IsEndSec(p)) return;
      if (p.code != 0) continue;
      EntityValues e = ReadWhole(p.value);
      if (e.name == "ATTRIB" && afterInsert) e.color = PanelColor(ResolveAci(e.aci, e.layer, &insert));
      if (e.name == "INSERT") insert = OwnerOf(e);
      if (e.name != "ATTRIB") afterInsert = e.name == "INSERT";
      if (e.paperSpace) continue;
      AddEntity(e);
    }
  }

  Owner OwnerOf(const EntityValues& e) const {
    return {ResolveAci(e.aci, e.layer, nullptr), nested_ && e.layer == "0" ? kOfInsertLayer : LayerAciOf(e.layer)};
  }

  /// Whether an entity of this kind lies in the plane its extrusion names
  /// (its points in the plane's own axes).
  static bool PlaneEntity(const EntityValues& e) {
    const std::string& n = e.name;
    if (n == "POLYLINE") return (e.flags & (8 | 16 | 64)) == 0;  // not 3D
    return n == "CIRCLE" || n == "ARC" || n == "TEXT" || n == "ATTRIB" || n == "LWPOLYLINE" ||
           n == "SOLID";
  }
  static bool Extruded(const EntityValues& e) { return !(e.nx == 0 && e.ny == 0 && e.nz == 1); }

  void AddEntity(EntityValues& e) {
    TCADPanel& pn = panel_;
    const std::string& n = e.name;
    if (e.wide) pn.CountNotRead(kWidthKind);
    if (Extruded(e) && PlaneEntity(e)) {
      // The entity's records in its plane, placed by the plane's axes.
      std::vector<TBlocks> recs;
      EntityRecords(e, 0, 0, recs);
      const Affine m = Affine::Ocs(e.nx, e.ny, e.nz, e.z);
      for (std::size_t k = 0; k < recs.size(); ++k) Emit(recs, k, e.color, e.layer, m, Owner{}, 0);
      return;
    }
    if (n == "POINT") {
      pn.AddPoint(e.color, e.layer, e.x[0], e.y[0]);
    } else if (n == "LINE") {
      pn.AddLine(e.lineType, e.width, e.x[0], e.y[0], e.x[1], e.y[1], e.color, e.layer);
    } else if (n == "SOLID") {
      pn.AddSolid(e.color, e.layer, e.x[0], e.y[0], e.x[1], e.y[1], e.x[3], e.y[3], e.x[2],
                  e.y[2]);
    } else if (n == "CIRCLE") {
      pn.AddCircle(e.lineType, e.width, e.x[0], e.y[0], e.r, e.color, e.layer);
    } else if (n == "ARC") {
      double s = e.a1, en = e.a2;
      ReduceTurns(s, en, 360.0);
      pn.AddArc(e.lineType, e.width, e.x[0], e.y[0], e.r, s * kDeg, en * kDeg, e.color, e.layer);
    } else if (n == "ELLIPSE") {
      const PanelEllipse k = EllipseOf(e);
      pn.AddEllipse(e.lineType, e.width, k.cx, k.cy, k.rot, k.a, k.b, k.s, k.e, e.color, e.layer);
    } else if (n == "LWPOLYLINE" || n == "POLYLINE") {
      for (const auto& s : PolylineSegments(e.vertices, (e.flags & 1) != 0)) {
        if (s.arc)
          pn.AddArc(e.lineType, e.width, s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], e.color, e.layer);
        else
          pn.AddLine(e.lineType, e.width, s.v[0], s.v[1], s.v[2], s.v[3], e.color, e.layer);
      }
    } else if (n == "HATCH") {
      pn.AddPolyline(e.points, e.color, e.layer);
      pn.CountNotRead(n);  // the drawing takes no hatch outline
    } else if (n == "SPLINE") {
      TArrayDPoint pts;
      for (const auto& q : e.points)
        if (pts.empty() || pts.back().X != q.X || pts.back().Y != q.Y) pts.push_back(q);
      if (pts.size() >= 3 && pts.back().X == pts.front().X && pts.back().Y == pts.front().Y)
        pts.pop_back();
      pn.AddCurve(pts, (e.flags & 1) != 0, e.lineType, e.width, e.color, e.layer);
      pn.CountNotRead(n);  // nor a curve
    } else if (n == "TEXT" || n == "ATTRIB") {
      if (!Shown(e)) return;
      const std::string text = ReplaceDxfTextCodes(e.text);
      const PlacedTextStart t = TextStart(e, text);
      pn.AddText(e.color, text, t.X, t.Y, t.Angle, t.Height, e.layer, Slanted(e));
    } else if (n == "MTEXT") {
      AddMTextLines(pn, MTextLines(e), e.color, e.layer, e.x[0], e.y[0], e.rot, e.height, e.rows);
    } else if (n == "DIMENSION") {
      PlaceDimension(e);
    } else if (n == "INSERT") {
      PlaceInsert(e);
    } else if (CountsAsNotRead(n)) {
      pn.CountNotRead(n);
    }
  }

  /// Where a TEXT or ATTRIB starts by its alignment (groups 72, and 73 or
  /// 74 for an attribute, with its second point 11, 21).
  static PlacedTextStart TextStart(const EntityValues& e, const std::string& text) {
    return PlaceTextStart(e.x[0], e.y[0], e.have11, e.x[1], e.y[1], e.a1 * kDeg, e.height, e.g72,
                          e.name == "ATTRIB" ? e.g74 : e.g73, text.size());
  }
  /// Whether an attribute shows under the drawing's $ATTMODE: 0 none, 2
  /// all, otherwise those not flagged invisible (group 70 bit 1). Other
  /// entities always do.
  bool Shown(const EntityValues& e) const {
    if (e.name != "ATTRIB") return true;
    if (attMode_ == 0) return false;
    return attMode_ == 2 || (e.flags & 1) == 0;
  }
  /// A text with an oblique angle (group 51) is drawn slanted.
  static bool Slanted(const EntityValues& e) {
    const double a = std::fmod(e.a2, 180.0);
    return std::isfinite(a) && a != 0;
  }

  /// The names of entities the reader passes over that draw something.
  static bool CountsAsNotRead(const std::string& n) {
    return !(n.empty() || n == "VIEWPORT" || n == "SEQEND" || n == "VERTEX" || n == "ENDBLK" ||
             n == "BLOCK" || n == "EOF");
  }

  /// The lines of a multi-line text in page 932: its format codes gone,
  /// broken at its paragraph and line breaks, as the CAD library's reader
  /// makes them.
  std::vector<std::string> MTextLines(const EntityValues& e) const {
    std::vector<std::string> lines = MTextPlainLines(cadlib::DxfTextToUtf8(e.mtextRaw, TextPage()));
    for (std::string& line : lines)
      line = ReplaceDxfTextCodes(cadlib::DxfTextToPage(line, cadlib::cnstUtf8CodePage));
    while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) lines.pop_back();
    return lines;
  }

  /// Where each line of a multi-line text starts on its base line: the
  /// lines a line pitch (5/3 of the height) apart across the text's
  /// direction, the block of lines placed by its attachment point (group
  /// 71: 1-3 top, 4-6 middle, 7-9 bottom; left, centre, right in each),
  /// every line aligned on its own in the block, on the text element's own
  /// measure (half the height per byte).
  static std::vector<std::pair<double, double>> MTextLineStarts(const std::vector<std::string>& lines,
                                                                double x, double y, double angle, double h,
                                                                int attach) {
    if (attach < 1 || attach > 9) attach = 1;
    const double pitch = h * 5.0 / 3.0;
    const int column = (attach - 1) % 3, row = (attach - 1) / 3;
    const double depth = h + pitch * static_cast<double>(lines.empty() ? 0 : lines.size() - 1);
    // The first base line below the attachment point.
    const double first = row == 0 ? -h : row == 1 ? 0.5 * depth - h : depth - h;
    const double c = std::cos(angle), s = std::sin(angle);
    std::vector<std::pair<double, double>> starts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const double dx = -0.5 * column * 0.5 * h * static_cast<double>(lines[i].size());
      const double dy = first - pitch * static_cast<double>(i);
      starts.emplace_back(x + dx * c - dy * s, y + dx * s + dy * c);
    }
    return starts;
  }

  /// One text per line, placed as MTextLineStarts says.
  static void AddMTextLines(TCADPanel& pn, const std::vector<std::string>& lines, int color,
                            const std::string& layer, double x, double y, double angle, double h, int attach) {
    const auto starts = MTextLineStarts(lines, x, y, angle, h, attach);
    for (std::size_t i = 0; i < lines.size(); ++i)
      pn.AddText(color, lines[i], starts[i].first, starts[i].second, angle, h, layer);
  }

  /// An ELLIPSE as the panel keeps it: centre, the turn of its major axis,
  /// its half axes, and its parameters counter-clockwise from start to end.
  /// Its centre and major axis are world points, its minor axis is the
  /// extrusion across the major one: under an extrusion pointing down the
  /// parameters run clockwise seen from above. Stored with the start past
  /// the end, the arc runs through 0.
  struct PanelEllipse {
    double cx = 0, cy = 0, rot = 0, a = 0, b = 0, s = 0, e = 0;
  };
  static PanelEllipse EllipseOf(const EntityValues& e) {
    PanelEllipse k;
    k.cx = e.x[0];
    k.cy = e.y[0];
    double s = e.p1, en = e.p2;
    if (en < s) en += kTwoPi * std::ceil((s - en) / kTwoPi);
    // Parameters more than a turn apart are read modulo a turn, as other
    // readers do; whole turns are the whole ellipse.
    if (en - s > kTwoPi) {
      const double span = std::fmod(en - s, kTwoPi);
      en = s + (span > 1e-12 * (en - s) ? span : kTwoPi);
    }
    if (!Extruded(e)) {
      k.a = std::hypot(e.x[1], e.y[1]);
      k.b = k.a * e.ratio;
      k.rot = std::atan2(e.y[1], e.x[1]);
      ReduceTurns(s, en, kTwoPi);
      k.s = s;
      k.e = en;
      return k;
    }
    double nx = e.nx, ny = e.ny, nz = e.nz;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len > 0 && std::isfinite(len)) nx /= len, ny /= len, nz /= len;
    const double px = e.x[1], py = e.y[1], pz = e.z1;
    // The minor axis, seen from above.
    const TDPoint q{e.ratio * (ny * pz - nz * py), e.ratio * (nz * px - nx * pz)};
    const ConicAxes c = AxesOf({px, py}, q, s, en);
    k.rot = std::atan2(c.A.Y, c.A.X);
    k.a = c.la;
    k.b = c.lb;
    k.s = c.t0;
    k.e = c.t1;
    return k;
  }

  /// Takes whole turns of `turn` off both angles until the end is at most one turn.
  static void ReduceTurns(double& s, double& e, double turn) {
    if (e > turn) {
      const double k = std::ceil(e / turn) - 1.0;
      s -= k * turn;
      e -= k * turn;
    }
  }

  const std::vector<TBlocks>* FindBlock(const std::string& name) const {
    const auto it = blocks_.find(name);
    return it == blocks_.end() ? nullptr : &it->second;
  }

  /// A dimension's block is placed as it stands; its entities take their
  /// colours as those of a block reference do.
  void PlaceDimension(const EntityValues& e) {
    if (!FindBlock(e.blockName)) {
      panel_.CountNotRead(e.name);  // nothing to draw it by
      return;
    }
    PlaceBlock(e.blockName, Affine{}, OwnerOf(e), e.layer, 0);
  }

  /// A block placed within a block or the drawing: where its first cell
  /// goes (OCS, insertion point, turn and scale; the containing block's
  /// base point taken off), the steps to the other cells of a grid, and the
  /// colours it hands on.
  struct Placing {
    std::string block;
    Affine m;
    TDPoint colStep, rowStep;
    int cols = 1, rows = 1;
    int aci = kByBlock;       // its own colour as TBlocks::aci keeps it
    int layerAci = kByLayer;  // its layer's colour; kByLayer for layer "0"
  };

  Placing PlacingOf(const EntityValues& e, double bx, double by) const {
    Placing p;
    p.block = e.blockName;
    const double alpha = e.a1 * kDeg;
    const Affine ocs = Extruded(e) ? Affine::Ocs(e.nx, e.ny, e.nz, e.z) : Affine{};
    p.m = ocs.After(Affine::Insert(0, 0, e.x[0], e.y[0], e.sx, e.sy, alpha));
    p.m.tx -= bx;
    p.m.ty -= by;
    const double co = std::cos(alpha), si = std::sin(alpha);
    p.colStep = ocs.Linear(e.colSpacing * co, e.colSpacing * si);
    p.rowStep = ocs.Linear(-e.rowSpacing * si, e.rowSpacing * co);
    p.cols = std::clamp(e.flags, 1, 32767);
    p.rows = std::clamp(e.rows, 1, 32767);
    // A grid beyond this many cells is placed in its first cells only.
    if (static_cast<long>(p.cols) * p.rows > kMaxCells) p.rows = std::max(1, static_cast<int>(kMaxCells / p.cols));
    p.aci = RecordAci(e);
    p.layerAci = e.layer == "0" ? kByLayer : LayerAciOf(e.layer);
    return p;
  }

  void PlaceInsert(const EntityValues& e) {
    if (const auto x = xrefBlocks_.find(e.blockName); x != xrefBlocks_.end()) {
      PlaceXRef(e, x->second);
      return;
    }
    Place(PlacingOf(e, 0, 0), Affine{}, OwnerOf(e), e.layer, 0);
  }

  /// Every cell of a placing, under `outer`.
  void Place(const Placing& p, const Affine& outer, const Owner& owner, const std::string& layer,
             int depth) {
    if (!FindBlock(p.block)) return;  // an undefined block adds nothing
    for (int i = 0; i < p.rows && placed_ < kMaxPlacedRecords; ++i)
      for (int j = 0; j < p.cols && placed_ < kMaxPlacedRecords; ++j) {
        Affine cell = p.m;
        cell.tx += i * p.rowStep.X + j * p.colStep.X;
        cell.ty += i * p.rowStep.Y + j * p.colStep.Y;
        PlaceBlock(p.block, outer.After(cell), owner, layer, depth);
      }
  }

  /// The records of block `name` through `m`, on `layer`. A block within
  /// itself, or nested deeper than the reader follows, is told as an
  /// insert not read.
  void PlaceBlock(const std::string& name, const Affine& m, const Owner& owner, const std::string& layer,
                  int depth) {
    const auto* recs = FindBlock(name);
    if (!recs) return;
    if (depth > kMaxBlockDepth || std::find(placing_.begin(), placing_.end(), name) != placing_.end()) {
      panel_.CountNotRead("INSERT");
      return;
    }
    placing_.push_back(name);
    for (std::size_t k = 0; k < recs->size() && placed_ < kMaxPlacedRecords; ++k) {
      const TBlocks& r = (*recs)[k];
      Emit(*recs, k, PanelColor(PlacedAci(r.aci, owner)), layer, m, owner, depth);
    }
    placing_.pop_back();
  }

  /// Adds record recs[k] through `m`. Arcs, ellipses and texts turn and
  /// scale with it; a circle or arc under unequal scales becomes an
  /// ellipse or elliptic arc, and a mirroring map reverses arcs.
  void Emit(const std::vector<TBlocks>& recs, std::size_t k, int color, const std::string& insertLayer,
            const Affine& m, const Owner& owner, int depth) {
    ++placed_;
    TCADPanel& pn = panel_;
    const TBlocks& r = recs[k];
    const std::string& layer = r.hiddenLayer.empty() ? insertLayer : r.hiddenLayer;
    const bool same = m.Identity();
    auto at = [&](int i) { return m.Apply({r.v[i], r.v[i + 1]}); };
    TDrawBase look = TDrawBase::Blank();
    look.LineType = static_cast<std::uint8_t>(r.lineType);
    look.Width = 1;
    look.Color = static_cast<std::uint8_t>(color);
    switch (r.kind) {
      case 0: {
        const TDPoint p = at(0);
        pn.AddPoint(color, layer, p.X, p.Y);
        break;
      }
      case 1: {
        const TDPoint p = at(0), q = at(2);
        pn.AddLine(r.lineType, 1, p.X, p.Y, q.X, q.Y, color, layer);
        break;
      }
      case 2:
        if (same) pn.AddCircle(r.lineType, 1, r.v[0], r.v[1], r.v[2], color, layer);
        else AddConicImage(pn, look, layer, m, {r.v[0], r.v[1]}, {r.v[2], 0}, {0, r.v[2]}, 0, kTwoPi);
        break;
      case 3:
        if (same) pn.AddArc(r.lineType, 1, r.v[0], r.v[1], r.v[2], r.v[3], r.v[4], color, layer);
        else AddConicImage(pn, look, layer, m, {r.v[0], r.v[1]}, {r.v[2], 0}, {0, r.v[2]}, r.v[3], r.v[4]);
        break;
      case 4: {
        if (same) {
          pn.AddEllipse(r.lineType, 1, r.v[0], r.v[1], r.v[2], r.v[3], r.v[4], r.v[5], r.v[6], color, layer);
          break;
        }
        const double co = std::cos(r.v[2]), si = std::sin(r.v[2]);
        AddConicImage(pn, look, layer, m, {r.v[0], r.v[1]}, {r.v[3] * co, r.v[3] * si},
                      {-r.v[4] * si, r.v[4] * co}, r.v[5], r.v[6]);
        break;
      }
      case 5: {
        const TDPoint p1 = at(0), p2 = at(2), p3 = at(4), p4 = at(6);
        pn.AddSolid(color, layer, p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
        break;
      }
      case 6:
      case 7: {
        // A run is added once, at its marked last record.
        auto isLast = [&](const TBlocks& b) { return b.kind == 6 ? b.flag1 != 0 : b.flag2 != 0; };
        if (!isLast(r)) break;
        std::size_t first = k;
        while (first > 0) {
          const TBlocks& prev = recs[first - 1];
          if (prev.kind != r.kind || isLast(prev)) break;
          --first;
        }
        TArrayDPoint pts;
        for (std::size_t j = first; j <= k; ++j) pts.push_back(m.Apply({recs[j].v[0], recs[j].v[1]}));
        if (r.kind == 6) pn.AddPolyline(pts, color, layer);
        else pn.AddCurve(pts, r.flag1 != 0, r.lineType, 1, color, layer);
        break;
      }
      case 14: {
        TDPoint p = at(0);
        double ang = r.v[2], h = r.v[3];
        if (!same) {
          const TDPoint run = m.Linear(std::cos(ang), std::sin(ang));
          const TDPoint up = m.Linear(-std::sin(ang), std::cos(ang));
          ang = std::atan2(run.Y, run.X);
          if (run.X * up.Y - run.Y * up.X < 0) {
            // Mirrored: a text reads one way only, so it fills the
            // mirrored text's box from its far end, on the same side of
            // its base line (half the height per byte).
            const double w = 0.5 * h * static_cast<double>(r.text.size());
            p = {p.X + run.X * w, p.Y + run.Y * w};
            ang = std::atan2(-run.Y, -run.X);
          }
          h *= std::hypot(up.X, up.Y);
        }
        pn.AddText(color, r.text, p.X, p.Y, ang, h, layer, r.flag1 != 0);
        break;
      }
      case 20: {
        const auto index = static_cast<std::size_t>(r.v[0]);
        if (index >= placings_.size()) break;
        const Placing& p = placings_[index];
        // Its entities take the colours this placing hands on: by block its
        // own colour under the owner, by layer "0" its layer's.
        Owner inner;
        inner.aci = PlacedAci(p.aci, owner);
        inner.layerAci = p.layerAci == kByLayer ? owner.layerAci : p.layerAci;
        Place(p, m, inner, layer, depth + 1);
        break;
      }
      case 30: pn.CountNotRead(r.text); break;
      default: break;
    }
  }

  // ---- external references

  /// The referenced drawing comes in as the insert places its block.
  void PlaceXRef(const EntityValues& e, const XRefBlock& x) {
    if (!xrefs_) return;
    // An overlay is not read inside a drawing that is itself a reference.
    if (x.overlay && nested_) return;
    const TCADPanel* drawing = ReferencedDrawing(x.path);
    if (!drawing) return;
    const Owner owner = OwnerOf(e);
    AddPlaced(*drawing, Affine::Insert(x.bx, x.by, e.x[0], e.y[0], e.sx, e.sy, e.a1 * kDeg),
              {PanelColor(owner.layerAci), PanelColor(owner.aci), e.layer}, panel_);
  }

  /// The drawing of the file `named` as this drawing finds it, read once
  /// for all its inserts; null (and told) when there is none to bring.
  const TCADPanel* ReferencedDrawing(const std::string& named) {
    XRefReads& r = *xrefs_;
    const std::string file = cadlib::FindXRefFile(file_, named, {});
    if (file.empty()) {
      AddOnce(r.told->XRefNotFound, named);
      return nullptr;
    }
    // A drawing never holds itself, however far down.
    if (std::find(r.chain.begin(), r.chain.end(), file) != r.chain.end()) {
      AddOnce(r.told->XRefCycles, named);
      return nullptr;
    }
    if (r.chain.size() > static_cast<std::size_t>(cadlib::cnstMaxXRefNesting)) return nullptr;
    auto known = r.read.find(file);
    if (known == r.read.end()) known = r.read.emplace(file, ReadReferenced(file)).first;
    if (!known->second) AddOnce(r.told->XRefNotFound, named);
    return known->second.get();
  }

  /// A referenced DXF file read with its own references; null when it is
  /// no DXF, too large, unreadable or fails its syntax (nothing of it comes
  /// in).
  std::shared_ptr<TCADPanel> ReadReferenced(const std::string& file) {
    namespace fs = std::filesystem;
    std::string ext = fs::path(file).extension().string();
    if (ToUpper(ext) != ".DXF") return nullptr;  // the panel reads DXF drawings only
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec || size > cadlib::cnstMaxXRefFileBytes) return nullptr;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::ifstream in(file, std::ios::binary);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return nullptr;
    auto drawing = std::make_shared<TCADPanel>();
    xrefs_->chain.push_back(file);
    bool read = false;
    try {
      // A file cut short brings what it holds, as a drawing opened alone.
      DxfLoader loader(*drawing, bytes, xrefs_, file, true);
      loader.Run();
      read = true;
    } catch (const SyntaxError&) {
    }
    xrefs_->chain.pop_back();
    return read ? drawing : nullptr;
  }

  // ---- BLOCKS

  void AddRecords(const std::string& block, std::vector<TBlocks>& recs) {
    std::vector<TBlocks>& to = blocks_[block];
    for (TBlocks& r : recs) {
      if (recordCount_ >= kMaxBlockRecords) return;
      ++recordCount_;
      to.push_back(std::move(r));
    }
  }

  void Blocks() {
    Pair p;
    std::string block;
    double bx = 0, by = 0;
    while (in_.Next(p)) {
      if (IsEndSec(p)) return;
      if (p.code != 0) continue;
      if (p.value == "BLOCK") {
        EntityValues b;
        b.SetName("BLOCK");
        ReadEntity(b);
        block = b.blockName;
        bx = b.x[0];
        by = b.y[0];
        // Flag 4: the block stands for the drawing file group 1 names.
        if ((b.flags & 4) != 0 && !b.rawText.empty())
          xrefBlocks_[block] = {std::string(b.rawText), bx, by, (b.flags & 8) != 0};
        continue;
      }
      if (p.value == "ENDBLK") {
        EntityValues b;
        ReadEntity(b);
        continue;
      }
      EntityValues e = ReadWhole(p.value);
      BlockRecords(e, block, bx, by);
    }
  }

  void BlockRecords(const EntityValues& e, const std::string& block, double bx, double by) {
    std::vector<TBlocks> recs;
    if (Extruded(e) && PlaneEntity(e)) {
      // The entity in its plane becomes a block of its own, placed by the
      // plane's axes with the colours of the block that holds it.
      EntityRecords(e, 0, 0, recs);
      const std::string own = "\x01plane" + std::to_string(placings_.size());
      AddRecords(own, recs);
      Placing p;
      p.block = own;
      p.m = Affine::Ocs(e.nx, e.ny, e.nz, e.z);
      p.m.tx -= bx;
      p.m.ty -= by;
      recs.assign(1, TBlocks{});
      recs[0].kind = 20;
      recs[0].aci = kByBlock;
      recs[0].v[0] = static_cast<double>(placings_.size());
      placings_.push_back(std::move(p));
      if (e.wide) recs.push_back(NotReadRecord(kWidthKind));
    } else {
      EntityRecords(e, bx, by, recs);
    }
    AddRecords(block, recs);
  }

  static TBlocks NotReadRecord(std::string kind) {
    TBlocks q;
    q.kind = 30;
    q.text = std::move(kind);
    return q;
  }

  /// The records of one entity, with coordinates less (bx, by).
  void EntityRecords(const EntityValues& e, double bx, double by, std::vector<TBlocks>& out) {
    TBlocks r;
    r.lineType = e.lineType;
    r.aci = RecordAci(e);
    // Layer "0" in a block stands for the insert's layer.
    if (e.layer != "0" && panel_.LayerHidden(e.layer)) r.hiddenLayer = e.layer;
    const std::string& n = e.name;
    auto rec = [&](std::uint8_t kind, std::initializer_list<double> vals) {
      TBlocks q = r;
      q.kind = kind;
      int k = 0;
      for (double v : vals) q.v[k++] = v;
      out.push_back(std::move(q));
    };
    if (e.wide) out.push_back(NotReadRecord(kWidthKind));
    if (n == "POINT") {
      rec(0, {e.x[0] - bx, e.y[0] - by});
    } else if (n == "LINE") {
      rec(1, {e.x[0] - bx, e.y[0] - by, e.x[1] - bx, e.y[1] - by});
    } else if (n == "SOLID") {
      rec(5, {e.x[0] - bx, e.y[0] - by, e.x[1] - bx, e.y[1] - by, e.x[3] - bx, e.y[3] - by, e.x[2] - bx,
              e.y[2] - by});
    } else if (n == "CIRCLE") {
      rec(2, {e.x[0] - bx, e.y[0] - by, e.r});
    } else if (n == "ARC") {
      double s = e.a1 * kDeg, en = e.a2 * kDeg;
      ReduceTurns(s, en, kTwoPi);
      rec(3, {e.x[0] - bx, e.y[0] - by, e.r, s, en});
    } else if (n == "ELLIPSE") {
      const PanelEllipse k = EllipseOf(e);
      rec(4, {k.cx - bx, k.cy - by, k.rot, k.a, k.b, k.s, k.e});
    } else if (n == "LWPOLYLINE" || n == "POLYLINE") {
      for (const auto& s : PolylineSegments(e.vertices, (e.flags & 1) != 0)) {
        if (s.arc) rec(3, {s.v[0] - bx, s.v[1] - by, s.v[2], s.v[3], s.v[4]});
        else rec(1, {s.v[0] - bx, s.v[1] - by, s.v[2] - bx, s.v[3] - by});
      }
    } else if (n == "HATCH" || n == "SPLINE") {
      const bool hatch = n == "HATCH";
      const TArrayDPoint& pts = hatch ? e.points : e.fitPoints;
      for (std::size_t i = 0; i < pts.size(); ++i) {
        TBlocks q = r;
        q.kind = hatch ? 6 : 7;
        q.v[0] = pts[i].X - bx;
        q.v[1] = pts[i].Y - by;
        const bool last = i + 1 == pts.size();
        if (hatch) q.flag1 = last ? 1 : 0;
        else {
          q.flag1 = (e.flags & 1) ? 1 : 0;
          q.flag2 = last ? 1 : 0;
        }
        out.push_back(std::move(q));
      }
      out.push_back(NotReadRecord(n));  // the drawing takes neither
    } else if (n == "TEXT" || n == "ATTRIB") {
      if (!Shown(e)) return;
      const std::string text = ReplaceDxfTextCodes(e.text);
      const PlacedTextStart t = TextStart(e, text);
      rec(14, {t.X - bx, t.Y - by, t.Angle, t.Height});
      out.back().text = text;
      out.back().flag1 = Slanted(e) ? 1 : 0;
    } else if (n == "MTEXT") {
      const std::vector<std::string> lines = MTextLines(e);
      const auto starts = MTextLineStarts(lines, e.x[0], e.y[0], e.rot, e.height, e.rows);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        rec(14, {starts[i].first - bx, starts[i].second - by, e.rot, e.height});
        out.back().text = lines[i];
      }
    } else if (n == "INSERT") {
      if (xrefBlocks_.count(e.blockName)) {
        out.push_back(NotReadRecord(n));  // a reference within a block is not followed
        return;
      }
      TBlocks q = r;
      q.kind = 20;
      q.v[0] = static_cast<double>(placings_.size());
      placings_.push_back(PlacingOf(e, bx, by));
      out.push_back(std::move(q));
    } else if (n == "DIMENSION") {
      // Its block as it stands, in the block's own coordinates.
      TBlocks q = r;
      q.kind = 20;
      q.v[0] = static_cast<double>(placings_.size());
      Placing p;
      p.block = e.blockName;
      p.m.tx = -bx;
      p.m.ty = -by;
      p.aci = RecordAci(e);
      p.layerAci = e.layer == "0" ? kByLayer : LayerAciOf(e.layer);
      placings_.push_back(std::move(p));
      out.push_back(std::move(q));
    } else if (n != "ATTDEF" && CountsAsNotRead(n)) {
      out.push_back(NotReadRecord(n));
    }
  }

  TCADPanel& panel_;
  PairReader in_;
  int attMode_ = 1;  // $ATTMODE
  bool utf8_ = false;  // the file is of 2007 or later
  int codePage_ = 0;   // $DWGCODEPAGE of an older file; 0 when not named
  std::vector<TDxfLayer> layers_;
  std::unordered_map<std::string, std::vector<TBlocks>> blocks_;
  std::size_t recordCount_ = 0;
  /// The blocks placed within blocks (record kind 20), and the names of
  /// the blocks being placed, outermost first.
  std::vector<Placing> placings_;
  std::vector<std::string> placing_;
  std::size_t placed_ = 0;  // records placed so far
  std::unordered_map<std::string, XRefBlock> xrefBlocks_;
  XRefReads* xrefs_;
  std::string file_;
  bool nested_;
  bool hatchDone_ = false;
  std::size_t hatchCount_ = 0;
};

}  // namespace

namespace {

// With `wholeFile` the bytes are a file, which ends with its EOF group: a
// file cut short fails on the line it lacks. Otherwise they may be a piece
// of a drawing, and their end is its end.
// `file` is the drawing's own file, where its references are looked for
// from ("" for bytes that have none).
void LoadDxfInto(TCADPanel& panel, std::string_view bytes, std::string& errorText, bool wholeFile,
                 const std::string& file) {
  errorText.clear();
  panel.XRefNotFound.clear();
  panel.XRefCycles.clear();
  panel.ReadFailedLine = 0;
  panel.ReadCutShort = false;
  XRefReads xrefs;
  xrefs.told = &panel;
  std::string own;
  if (!file.empty()) {
    std::error_code ec;
    const std::filesystem::path c = std::filesystem::weakly_canonical(platform::ResolvePath(file), ec);
    own = ec ? platform::ResolvePath(file) : c.string();
    xrefs.chain.push_back(own);
  }
  DxfLoader loader(panel, bytes, panel.FollowXRefs ? &xrefs : nullptr, own);
  try {
    if (!loader.Run() && wholeFile) throw SyntaxError{loader.Lines() + 1};
  } catch (const SyntaxError& e) {
    // A file that ends before the line reading needed, or in the middle of
    // the line where it failed (no line end after it), was cut short: said
    // so, with the line, rather than as a syntax error.
    const bool unended = !bytes.empty() && bytes.back() != '\n';
    const long lines = static_cast<long>(std::count(bytes.begin(), bytes.end(), '\n')) + (unended ? 1 : 0);
    panel.ReadFailedLine = e.line;
    panel.ReadCutShort = wholeFile && (e.line > lines || (e.line == lines && unended));
    if (panel.ReadCutShort)
      errorText = OwnLangText(0xF11500, "DXFファイルが途中で終わっています。行 :") + " " +
                  std::to_string(e.line);
    else
      errorText = "DXF Syntax Error Line is : " + std::to_string(e.line);
  }
}

}  // namespace

void TCADPanel::LoadDxfBytes(std::string_view bytes, std::string& errorText) {
  LoadDxfInto(*this, bytes, errorText, false, {});
}

void TCADPanel::LoadDxf(const std::string& fileName, std::string& errorText) {
  errorText.clear();
  // Large drawings are parsed straight from the file cache.
  platform::MappedFile file;
  if (!file.Open(fileName)) {
    errorText = fileName + "Is Not Found...";
    return;
  }
  LoadDxfInto(*this, file.Bytes(), errorText, true, fileName);
}

}  // namespace qz
