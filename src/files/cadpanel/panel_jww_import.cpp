// JWW drawings into the panel: the top-level lines, arcs, points and texts
// the JWW reader read, class by class in file order, then the members of
// the blocks the block references place, each where its reference puts
// it (blocks inside blocks too). Solids and dimensions are not brought in:
// they are counted for the import to tell.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "appstate/own_texts.h"
#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/jww_reader.h"
#include "platform/binary_stream.h"

namespace qz {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A block reference's placement, p' = M p + t, composed through nested
// references.
struct Place {
  double A = 1, B = 0, C = 0, D = 1, X = 0, Y = 0;
  static Place Of(const JwwBlockRef& r) {
    // V: base point, x and y scale, turn in radians.
    const double c = std::cos(r.V[4]), s = std::sin(r.V[4]);
    return {c * r.V[2], -s * r.V[3], s * r.V[2], c * r.V[3], r.V[0], r.V[1]};
  }
  Place In(const Place& o) const {
    return {o.A * A + o.B * C, o.A * B + o.B * D, o.C * A + o.D * C, o.C * B + o.D * D,
            o.A * X + o.B * Y + o.X, o.C * X + o.D * Y + o.Y};
  }
  double PX(double x, double y) const { return A * x + B * y + X; }
  double PY(double x, double y) const { return C * x + D * y + Y; }
  // The turn and the x and y scales (y negative: mirrored) of the placement.
  double Turn() const { return std::atan2(C, A); }
  double ScaleX() const { return std::hypot(A, C); }
  double ScaleY() const {
    const double det = A * D - B * C;
    return det < 0 ? -std::hypot(B, D) : std::hypot(B, D);
  }
};

// Nesting deeper than this, or more placed members than this, is not
// expanded further (a file whose blocks place each other over and over).
constexpr std::size_t kMaxNesting = 32;
constexpr long long kMaxPlacedMembers = 20'000'000;

std::string LayerOf(const JwwAttr& a) { return std::to_string(a.Layer); }

void AddLine(TCADPanel& panel, const JwwLine& l, const Place& p) {
  panel.AddLine(MapJwwLineType(l.A.LineType), 1, p.PX(l.X1, l.Y1), p.PY(l.X1, l.Y1), p.PX(l.X2, l.Y2),
                p.PY(l.X2, l.Y2), MapJwwColour(l.A.Colour), LayerOf(l.A));
}

void AddArc(TCADPanel& panel, const JwwArc& a, const Place& p) {
  const int lt = MapJwwLineType(a.A.LineType);
  const int colour = MapJwwColour(a.A.Colour);
  // The arc's own range, counter-clockwise from its axis.
  double s = a.Span > 0 ? a.Start : a.Start + a.Span;
  const double span = std::fabs(a.Span);
  double axis = a.Axis;
  double sx = p.ScaleX(), sy = p.ScaleY();
  if (sy < 0) {
    // Mirrored: the arc runs the other way about its mirrored axis.
    axis = -axis;
    s = -(s + span);
    sy = -sy;
  }
  const double turn = p.Turn();
  const double cx = p.PX(a.Cx, a.Cy), cy = p.PY(a.Cx, a.Cy);
  const bool uniform = std::fabs(sx - sy) <= 1e-9 * std::max(sx, sy);
  if (a.Flatness != 1.0 || !uniform) {
    // An ellipse (or a circle stretched into one): its axes take the
    // scales along them.
    const double c = std::cos(axis), sn = std::sin(axis);
    const double ka = std::hypot(sx * c, sy * sn), kb = std::hypot(sx * sn, sy * c);
    if (a.Flatness == 1.0 && a.FullCircle != 0)
      panel.AddEllipse(lt, 1, cx, cy, axis + turn, a.Radius * ka, a.Radius * kb, 0, 2 * kPi, colour, LayerOf(a.A));
    else
      panel.AddEllipse(lt, 1, cx, cy, axis + turn, a.Radius * ka, a.Radius * a.Flatness * kb, s, s + span, colour,
                       LayerOf(a.A));
  } else if (a.FullCircle != 0) {
    panel.AddCircle(lt, 1, cx, cy, a.Radius * sx, colour, LayerOf(a.A));
  } else {
    s += axis + turn;
    panel.AddArc(lt, 1, cx, cy, a.Radius * sx, s, s + span, colour, LayerOf(a.A));
  }
}

void AddPoint(TCADPanel& panel, const JwwPoint& pt, const Place& p) {
  panel.AddPoint(MapJwwColour(pt.A.Colour), LayerOf(pt.A), p.PX(pt.X, pt.Y), p.PY(pt.X, pt.Y));
}

void AddText(TCADPanel& panel, const JwwText& t, const Place& p) {
  const double sy = p.ScaleY();
  const double angle = (sy < 0 ? -t.Angle : t.Angle) * kPi / 180.0 + p.Turn();
  panel.AddText(MapJwwColour(t.A.Colour), t.Text, p.PX(t.X1, t.Y1), p.PY(t.X1, t.Y1), angle, t.Size * std::fabs(sy),
                LayerOf(t.A));
}

// What a user is told was left out: JWW solids and dimensions.
const char* const kSolids = "\x83\x5c\x83\x8a\x83\x62\x83\x68";  // ソリッド
const char* const kDimensions = "\x90\xa1\x96\x40";              // 寸法

class BlockExpander {
 public:
  BlockExpander(TCADPanel& panel, const TJWWBlockList& list) : panel_(panel), list_(list) {
    for (std::size_t k = 0; k < list.Lists.size(); ++k) byNumber_.emplace(list.Lists[k].Number, k);
  }

  void Expand(const JwwBlockRef& ref, const Place& outer) {
    const auto found = byNumber_.find(ref.Number);
    if (found == byNumber_.end()) return;
    const std::size_t k = found->second;
    if (open_.size() >= kMaxNesting || std::find(open_.begin(), open_.end(), k) != open_.end()) return;
    const Place p = Place::Of(ref).In(outer);
    const std::size_t begin = list_.Lists[k].FirstMember;
    const std::size_t end = k + 1 < list_.Lists.size() ? list_.Lists[k + 1].FirstMember : list_.Members.size();
    open_.push_back(k);
    for (std::size_t m = begin; m < end && m < list_.Members.size(); ++m) {
      if (placed_++ >= kMaxPlacedMembers) break;
      const TJWWBlockList::Member& member = list_.Members[m];
      switch (member.Class) {
        case TJWWBlockList::kLine: AddLine(panel_, list_.Lines[member.Index], p); break;
        case TJWWBlockList::kArc: AddArc(panel_, list_.Arcs[member.Index], p); break;
        case TJWWBlockList::kPoint: AddPoint(panel_, list_.Points[member.Index], p); break;
        case TJWWBlockList::kText: AddText(panel_, list_.Texts[member.Index], p); break;
        case TJWWBlockList::kSolid: panel_.CountNotRead(kSolids); break;
        case TJWWBlockList::kDimension: panel_.CountNotRead(kDimensions); break;
        case TJWWBlockList::kBlock: Expand(list_.Blocks[member.Index], p); break;
      }
    }
    open_.pop_back();
  }

 private:
  TCADPanel& panel_;
  const TJWWBlockList& list_;
  std::unordered_map<std::uint32_t, std::size_t> byNumber_;
  std::vector<std::size_t> open_;
  long long placed_ = 0;
};

void AddJwwDrawing(TCADPanel& panel, const JwwDrawing& d) {
  const Place none;
  for (const JwwLine& l : d.Lines) AddLine(panel, l, none);
  for (const JwwArc& a : d.Arcs) AddArc(panel, a, none);
  for (const JwwPoint& p : d.Points) AddPoint(panel, p, none);
  for (const JwwText& t : d.Texts) AddText(panel, t, none);
  // Then what the block references place, reference by reference.
  BlockExpander blocks(panel, d.BlockList);
  for (const JwwBlockRef& r : d.Blocks) blocks.Expand(r, none);
  panel.CountNotRead(kSolids, static_cast<long>(d.Solids.size()));
  panel.CountNotRead(kDimensions, static_cast<long>(d.Dimensions.size()));
}

// Sheet width and height in millimetres of the papers A0 to A4, landscape.
constexpr double kSheetSize[5][2] = {{1189, 841}, {841, 594}, {594, 420}, {420, 297}, {297, 210}};

// A drawing's size: the box of its lines, arc centres, points and text starts.
struct Box {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  bool Empty() const { return x0 > x1; }
};

// The sheet of a JWW drawing: its paper (the drawing sits on it with its
// centre at the origin; every sheet is landscape), and the scale of the
// layer group that holds most of the drawing. The coordinates of a JWW
// drawing are sheet millimetres, each layer group's drawing at its own
// scale; multiplied by that scale they become real units. A file whose
// drawing reaches far beyond its sheet holds real units already.
TCADPanel::Sheet JwwSheet(const JwwDrawing& d) {
  TCADPanel::Sheet sheet;
  if (d.Head.Magic != "JwwData.") return sheet;  // a parts file has no sheet
  std::size_t uses[16] = {};
  Box box;
  auto use = [&](const JwwAttr& a) {
    if (a.LayerGroup < 16) ++uses[a.LayerGroup];
  };
  for (const JwwLine& l : d.Lines) use(l.A), box.Add(l.X1, l.Y1), box.Add(l.X2, l.Y2);
  for (const JwwArc& a : d.Arcs) use(a.A), box.Add(a.Cx, a.Cy);
  for (const JwwPoint& p : d.Points) use(p.A), box.Add(p.X, p.Y);
  for (const JwwText& t : d.Texts) use(t.A), box.Add(t.X1, t.Y1);
  for (const JwwSolid& s : d.Solids) use(s.A);
  for (const JwwBlockRef& b : d.Blocks) use(b.A), box.Add(b.V[0], b.V[1]);
  for (const JwwDimension& m : d.Dimensions) use(m.A);
  std::size_t most = 0;
  for (std::size_t g = 1; g < 16; ++g)
    if (uses[g] > uses[most]) most = g;
  const double scale = d.Head.GroupScale[most];
  if (std::isfinite(scale) && scale >= 1e-6 && scale <= 1e6) sheet.Scale = scale;
  if (d.Head.Paper > 4) return sheet;  // a sheet of a size this program has not
  sheet.Paper = static_cast<int>(d.Head.Paper);
  sheet.Orientation = 0;
  const double w = kSheetSize[d.Head.Paper][0], h = kSheetSize[d.Head.Paper][1];
  const bool realUnits = !box.Empty() && (box.x1 - box.x0 > 4 * w || box.y1 - box.y0 > 4 * h);
  sheet.Units = realUnits ? 1.0 : sheet.Scale;
  sheet.X = -w / 2 * (realUnits ? sheet.Scale : 1.0);
  sheet.Y = -h / 2 * (realUnits ? sheet.Scale : 1.0);
  return sheet;
}

}  // namespace

int MapJwwLineType(int t) {
  switch (t) {
    case 2: case 9: return 2;
    case 3: case 4: return 1;
    case 5: case 6: return 3;
    case 7: case 8: return 4;
    default: return 0;
  }
}

int MapJwwColour(int c) {
  switch (c) {
    case 1: return 7;
    case 3: return 2;
    case 4: return 5;
    case 5: return 4;
    case 6: return 3;
    case 7: return 12;
    case 8: return 11;
    default: return 0;
  }
}

void TCADPanel::LoadJwwBytes(std::string_view bytes, std::string& errorText) {
  errorText.clear();
  JwwDrawing d;
  try {
    ReadJwwEntitiesBytes(bytes, d);
  } catch (const JwwReadError& e) {
    // Why, in the window's language; the file is named by LoadJww.
    errorText = e.Cut ? OwnLangText(0x4F0A0, "ファイルが途中で終わっているため読み込めませんでした。")
                      : OwnLangText(0x4F000, "ファイルが壊れているため読み込めませんでした。");
    return;  // nothing is converted
  }
  AddJwwDrawing(*this, d);
  FileSheet = JwwSheet(d);
}

void TCADPanel::LoadJww(const std::string& fileName, std::string& errorText) {
  errorText.clear();
  std::string bytes;
  if (!platform::LoadFileBytes(fileName, bytes)) return;
  LoadJwwBytes(bytes, errorText);
  if (!errorText.empty()) errorText = fileName + "\n" + errorText;
}

}  // namespace qz
