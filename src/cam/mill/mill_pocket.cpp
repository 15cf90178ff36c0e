#include "cam/mill/mill_pocket.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/window_seams.h"
#include "cam/cam_input.h"
#include "cam/cam_job.h"
#include "cam/cam_state.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_path_writer.h"
#include "cam/mill/mill_post.h"
#include "cam/tool_path.h"
#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "commands/contour/machining_side.h"
#include "commands/draw_steps.h"
#include "commands/snapping.h"
#include "document/element_records.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "kernel/geometry.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "render/page_repaint.h"
#include "render/rubber_band.h"
#include "render/screen_primitives.h"
#include "platform/busy_cursor.h"

namespace qz {

using platform::Jp;

namespace {

constexpr int kPen = 12;
constexpr std::size_t kMaxEntries = 4999;
constexpr int kPickedCircleColour = 20;

std::string ShortNumber(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

double MinimumMove() {
  switch (MillPostImage().Digits()) {
    case 2: return 0.01;
    case 4: return 0.0001;
    default: return 0.001;
  }
}

// One closed chain of WorkContour2 as a contour: every entry's start point
// with the bulge of the piece from it; a circle two half circles.
kernel::Contour ContourOfChain(const std::vector<tgCont>& entries, std::size_t from, std::size_t to) {
  kernel::Contour c;
  for (std::size_t i = from; i < to; ++i) {
    const tgCont& t = entries[i];
    if (t.Kind == 0) {
      c.push_back({t.G[0] + t.G[2], t.G[1], 1});
      c.push_back({t.G[0] - t.G[2], t.G[1], 1});
    } else if (t.Kind == 1) {
      c.push_back({t.G[0], t.G[1], 0});
    } else if (t.Kind == 2 || t.Kind == 3) {
      double sweep = std::fmod(t.G[4] - t.G[3], kTwoPi);
      if (sweep <= 0) sweep += kTwoPi;
      // Counter-clockwise from the start angle, or clockwise from the end angle.
      const double a = t.Kind == 3 ? t.G[3] : t.G[4];
      const double bulge = std::tan(sweep / 4) * (t.Kind == 3 ? 1 : -1);
      const double x = t.G[0] + t.G[2] * std::cos(a), y = t.G[1] + t.G[2] * std::sin(a);
      if (sweep > kPi) {
        const double m = a + (t.Kind == 3 ? sweep / 2 : -sweep / 2);
        const double half = std::tan(sweep / 8) * (t.Kind == 3 ? 1 : -1);
        c.push_back({x, y, half});
        c.push_back({t.G[0] + t.G[2] * std::cos(m), t.G[1] + t.G[2] * std::sin(m), half});
      } else {
        c.push_back({x, y, bulge});
      }
    }
  }
  return c;
}

// The pocket as drawn: the first chain the wall, the others islands.
kernel::Region RegionOfPocket(const PocketContour& pc) {
  kernel::Region r;
  for (std::size_t k = 0; k < pc.ChainStarts.size(); ++k) {
    const std::size_t from = pc.ChainStarts[k];
    const std::size_t to = k + 1 < pc.ChainStarts.size() ? pc.ChainStarts[k + 1] : pc.Entries.size();
    if (k == 0) r.outer = ContourOfChain(pc.Entries, from, to);
    else r.islands.push_back(ContourOfChain(pc.Entries, from, to));
  }
  return r;
}

double Angle(double cx, double cy, double x, double y) {
  double a = std::atan2(y - cy, x - cx);
  if (a < 0) a += kTwoPi;
  return a;
}

// The generator's own record of where the tool stands on a level, to leave
// out moves the program's digits cannot tell from standing still.
struct PathState {
  double X = 0, Y = 0;
  bool Helix = true;
  bool Lowered = false;  // a contour-parallel rapid has fed down to the level here
};

// The moves of one path, with what decides their words.
struct PathBuilder {
  const PocketPathInput& in;
  ToolPath& path;
  // The radius of the helical entries: the factor's, but no more than the
  // tool centre may move from the plunge point without leaving the pocket.
  double HelixRadius = 0;
  // Whether a move from the current position to (x, y) is no longer than
  // the program's last digit. A longer one that still prints as no move
  // (rounded to the words of the current position) is the writer's to
  // leave out.
  bool TooShort(const PathState& s, double x, double y) const {
    return PointDistance(s.X, s.Y, x, y) <= in.MinimumMove;
  }
  ToolMove& Add(ToolMoveKind kind, double fx, double fy, double x, double y, bool show) {
    ToolMove m;
    m.Kind = kind;
    m.FromX = fx, m.FromY = fy, m.X = x, m.Y = y;
    m.Show = show;
    path.Moves.push_back(m);
    return path.Moves.back();
  }
  // One arc edge (or a piece of one) from the current position to (ex, ey).
  void Arc(PathState& s, double cx, double cy, double r, double ex, double ey, bool ccw, bool draw) {
    ToolMove& m = Add(ToolMoveKind::kArc, s.X, s.Y, ex, ey, draw);
    m.Cx = cx, m.Cy = cy, m.R = r, m.Ccw = ccw, m.Sweep = true;
    s.X = ex;
    s.Y = ey;
  }
  // A cut along an open chain of pieces (the last vertex the end point).
  void Cut(PathState& s, const kernel::Contour& chain, bool draw) {
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      const kernel::ContourVertex& a = chain[i];
      const kernel::ContourVertex& b = chain[i + 1];
      if (a.bulge == 0) {
        if (TooShort(s, b.x, b.y)) continue;
        ToolMove& m = Add(ToolMoveKind::kFeed, a.x, a.y, b.x, b.y, draw);
        m.Sweep = true;
        s.X = b.x;
        s.Y = b.y;
        continue;
      }
      const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
      if (chord <= 0) continue;
      const double sweep = 4 * std::atan(std::fabs(a.bulge));
      const double k = 0.5 / std::tan(4 * std::atan(a.bulge) / 2);
      const double cx = (a.x + b.x) / 2 - dy * k, cy = (a.y + b.y) / 2 + dx * k;
      const double r = std::hypot(a.x - cx, a.y - cy);
      const bool ccw = a.bulge > 0;
      if (TooShort(s, b.x, b.y) && sweep < kPi) continue;
      // A half circle or more goes out in two blocks: no whole circle with
      // an unmoved end point and no R word that could mean either arc.
      if (sweep > kPi - 1e-9) {
        const double am = Angle(cx, cy, a.x, a.y) + (ccw ? sweep / 2 : -sweep / 2);
        Arc(s, cx, cy, r, cx + r * std::cos(am), cy + r * std::sin(am), ccw, draw);
      }
      Arc(s, cx, cy, r, b.x, b.y, ccw, draw);
    }
  }
  // One depth level of the kernel's moves from A and back to A.
  void Level(const std::vector<kernel::PocketMove>& moves, double ax, double ay, double previous, double level,
             bool draw) {
    using kernel::PocketMoveKind;
    ToolMove& start = Add(ToolMoveKind::kLevel, ax, ay, ax, ay, false);
    start.Z = level;
    PathState s;
    s.X = ax;
    s.Y = ay;
    for (const kernel::PocketMove& m : moves) {
      switch (m.kind) {
        case PocketMoveKind::kCut:
          Cut(s, m.path, draw);
          s.Lowered = false;
          break;
        case PocketMoveKind::kRetract: {
          if (!m.has_from) break;
          ToolMove& up = Add(ToolMoveKind::kRapid, s.X, s.Y, m.x0, m.y0, false);
          up.Axes = kAxisZ;
          up.Z = in.RapidZ;
          up.Code = ToolCodeWord::kAlways;
          s.X = m.x0;
          s.Y = m.y0;
          s.Lowered = false;
          break;
        }
        case PocketMoveKind::kRapid:
          if (!m.has_from || !m.has_to) break;
          Add(ToolMoveKind::kRapid, m.x0, m.y0, m.x1, m.y1, draw).Code = ToolCodeWord::kNever;
          s.X = m.x1;
          s.Y = m.y1;
          if (in.ContourParallel) {
            ToolMove& down = Add(ToolMoveKind::kPlunge, s.X, s.Y, s.X, s.Y, false);
            down.Axes = kAxisZ;
            down.Z = level;
            s.Lowered = true;
          }
          break;
        case PocketMoveKind::kFeed:
          if (!m.has_to || TooShort(s, m.x1, m.y1)) break;
          Add(ToolMoveKind::kFeed, m.x0, m.y0, m.x1, m.y1, draw);
          s.X = m.x1;
          s.Y = m.y1;
          s.Lowered = false;
          break;
        case PocketMoveKind::kPlunge: {
          if (!m.has_from) break;
          const double px = m.x0, py = m.y0;
          // Only the level's first plunge may go down along a helix; where
          // the pocket leaves it no room it goes straight down.
          const bool helixHere = s.Helix && in.Helical && HelixRadius > in.MinimumMove;
          s.Helix = false;
          if (helixHere) {
            const double h = HelixRadius;
            const double step = previous - level;
            ToolMove& top = Add(ToolMoveKind::kPlunge, s.X, s.Y, s.X, s.Y, false);
            top.Axes = kAxisZ;
            top.Z = previous;
            top.Code = ToolCodeWord::kAlways;
            auto helix = [&](double fx, double fy, double x, double y, double z, std::uint8_t axes, bool show) {
              ToolMove& m = Add(ToolMoveKind::kHelix, fx, fy, x, y, show);
              m.Axes = axes;
              m.Z = z;
              m.Code = ToolCodeWord::kNever;
              m.Sweep = true;
            };
            helix(px, py, px + h, py, level + 0.875 * step, kAxisX | kAxisZ, draw);
            double lx = px + h, ly = py;
            for (int i = 1; i <= 6; ++i) {
              const double a = kPi / 3 * i;
              const double vx = px + h * std::cos(a), vy = py + h * std::sin(a);
              helix(lx, ly, vx, vy, level + (0.875 - 0.125 * i) * step, kAxesXY | kAxisZ, draw);
              lx = vx;
              ly = vy;
            }
            helix(lx, ly, px, py, level, kAxisX | kAxisZ, false);
          } else if (!s.Lowered) {
            // After a contour-parallel rapid the tool is down already: the
            // rapid's own Z block was the plunge.
            ToolMove& down = Add(ToolMoveKind::kPlunge, s.X, s.Y, s.X, s.Y, false);
            down.Axes = kAxisZ;
            down.Z = level;
          }
          s.X = px;
          s.Y = py;
          s.Lowered = false;
          break;
        }
        default: break;
      }
    }
    // Back to A for the next level (the writer leaves it out where the
    // level ended there).
    Add(ToolMoveKind::kRapid, s.X, s.Y, ax, ay, true).Code = ToolCodeWord::kAlways;
  }
};

// The chain run the other way: the points in reverse, each piece's bulge
// negated.
kernel::Contour ReversedChain(const kernel::Contour& chain) {
  kernel::Contour r(chain.rbegin(), chain.rend());
  for (std::size_t i = 0; i + 1 < r.size(); ++i) r[i].bulge = -chain[chain.size() - 2 - i].bulge;
  if (!r.empty()) r.back().bulge = 0;
  return r;
}

// How much narrower than the tool the pocket is computed where the tool is
// exactly as wide as a gap: the tool-centre region there is a line of no
// width, which the offsets drop; a micrometre narrower it is a strip they
// keep, and the program's last digit cannot tell the two apart.
constexpr double kExactFitEase = 0.0005;

// The tolerance a pocket is made again at when the usual one leaves no
// tool-centre region: its coarse tolerance (1e-7 mm²) keeps a circle of
// radius 0.0005, the region of a tool 0.001 narrower than its hole.
constexpr kernel::GeometryTolerance kSmallFitTolerance{1e-8};

// Distance from (x, y) to a piece from a to b with the bulge of a.
double PieceDistance(const kernel::ContourVertex& a, const kernel::ContourVertex& b, double x, double y) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  if (a.bulge != 0 && l2 > 0) {
    const double theta = 4 * std::atan(a.bulge), k = 0.5 / std::tan(theta / 2);
    const double cx = (a.x + b.x) / 2 - dy * k, cy = (a.y + b.y) / 2 + dx * k;
    const double r = std::hypot(a.x - cx, a.y - cy);
    const double a0 = std::atan2(a.y - cy, a.x - cx), t = std::atan2(y - cy, x - cx);
    double d = theta > 0 ? t - a0 : a0 - t;
    d = std::fmod(d, kTwoPi);
    if (d < 0) d += kTwoPi;
    if (d <= std::fabs(theta)) return std::fabs(std::hypot(x - cx, y - cy) - r);
    return std::min(std::hypot(x - a.x, y - a.y), std::hypot(x - b.x, y - b.y));
  }
  const double t = l2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / l2, 0.0, 1.0) : 0;
  return std::hypot(x - a.x - t * dx, y - a.y - t * dy);
}

double DistanceToRegions(const std::vector<kernel::Region>& regions, double x, double y) {
  double best = 1e300;
  auto contour = [&](const kernel::Contour& c) {
    for (std::size_t i = 0; i < c.size(); ++i) best = std::min(best, PieceDistance(c[i], c[(i + 1) % c.size()], x, y));
  };
  for (const kernel::Region& r : regions) {
    contour(r.outer);
    for (const kernel::Contour& c : r.islands) contour(c);
  }
  return best;
}

// Whether a tool a micrometre narrower reaches where this one is taken to
// fit nowhere: its tool-centre region has a part farther than 0.05 from
// this tool's (a gap exactly as wide as the tool: a slot, a neck), or
// this tool's region cannot be computed while the narrower one's can.
bool NarrowerToolReachesMore(const kernel::Region& region, double keep, const kernel::GeometryTolerance& tol) {
  const kernel::RegionsResult exact = kernel::OffsetRegion(region, -keep, true, tol);
  const kernel::RegionsResult eased = kernel::OffsetRegion(region, -(keep - kExactFitEase), true, tol);
  if (eased.status != kernel::GeometryStatus::kOk || eased.regions.empty()) return false;
  if (exact.status != kernel::GeometryStatus::kOk || exact.regions.empty()) return true;
  auto far = [&](const kernel::Contour& c) {
    for (std::size_t i = 0; i < c.size(); ++i) {
      const kernel::ContourVertex &a = c[i], &b = c[(i + 1) % c.size()];
      if (DistanceToRegions(exact.regions, a.x, a.y) > 0.05) return true;
      if (DistanceToRegions(exact.regions, (a.x + b.x) / 2, (a.y + b.y) / 2) > 0.05 + std::fabs(a.bulge) * std::hypot(b.x - a.x, b.y - a.y))
        return true;
    }
    return false;
  };
  for (const kernel::Region& r : eased.regions) {
    if (far(r.outer)) return true;
    for (const kernel::Contour& c : r.islands)
      if (far(c)) return true;
  }
  return false;
}

// Whether every point the moves reach lies in a box no wider and no
// taller than `digit`; (cx, cy) its middle. An arc counts with its whole
// circle.
bool WithinOneDigit(const std::vector<kernel::PocketMove>& moves, double digit, double& cx, double& cy) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  auto add = [&](double x, double y, double r) {
    x0 = std::min(x0, x - r), y0 = std::min(y0, y - r);
    x1 = std::max(x1, x + r), y1 = std::max(y1, y + r);
  };
  for (const kernel::PocketMove& m : moves) {
    if (m.has_from) add(m.x0, m.y0, 0);
    if (m.has_to) add(m.x1, m.y1, 0);
    for (std::size_t i = 0; i < m.path.size(); ++i) {
      const kernel::ContourVertex& a = m.path[i];
      add(a.x, a.y, 0);
      if (a.bulge == 0 || i + 1 >= m.path.size()) continue;
      const kernel::ContourVertex& b = m.path[i + 1];
      const double dx = b.x - a.x, dy = b.y - a.y, k = 0.5 / std::tan(2 * std::atan(a.bulge));
      const double acx = (a.x + b.x) / 2 - dy * k, acy = (a.y + b.y) / 2 + dx * k;
      add(acx, acy, std::hypot(a.x - acx, a.y - acy));
    }
  }
  if (!(x0 <= x1) || x1 - x0 > digit + 1e-9 || y1 - y0 > digit + 1e-9) return false;
  cx = (x0 + x1) / 2;
  cy = (y0 + y1) / 2;
  return true;
}

}  // namespace

PocketContour& WorkContour2() { return CamRunValue<PocketContour, struct WorkContour2Tag>(); }

bool PocketFirstPoint(const std::vector<kernel::PocketMove>& moves, double& x, double& y) {
  for (const kernel::PocketMove& m : moves) {
    if (m.kind != kernel::PocketMoveKind::kPlunge || !m.has_from) continue;
    x = m.x0;
    y = m.y0;
    return true;
  }
  return false;
}

PocketPathResult ComputePocketPath(const PocketPathInput& in) {
  PocketPathResult result;
  result.Path.ToolRadius = in.ToolRadius;
  result.Path.Pen = kPen;
  kernel::PocketSettings settings;
  settings.style = in.ContourParallel ? kernel::PocketStyle::kContourParallel : kernel::PocketStyle::kZigzag;
  settings.tool_radius = in.ToolRadius;
  settings.allowance = in.Allowance;
  settings.step = in.XYStep;
  settings.angle = 0;  // rows level (along X)
  settings.has_start = true;
  settings.start_x = in.StartX;
  settings.start_y = in.StartY;
  kernel::PocketResult pocket;
  kernel::Region region;
  kernel::GeometryTolerance tol{1e-5};
  const double ownRadius = settings.tool_radius;
  auto pocketAt = [&](const kernel::GeometryTolerance& t) {
    settings.tool_radius = ownRadius;
    // A tool exactly as wide as a gap fits there: the pocket is the one of
    // a tool a micrometre narrower.
    if (in.ToolRadius > kExactFitEase && NarrowerToolReachesMore(region, in.ToolRadius + in.Allowance, t))
      settings.tool_radius = in.ToolRadius - kExactFitEase;
    pocket = kernel::PocketRegion(region, settings, t);
  };
  try {
    region = RegionOfPocket(in.Contour);
    pocketAt(tol);
    // The kernel keeps no area below its coarse tolerance (1e-4 mm² at
    // 1e-5): a hole or pocket a few micrometres wider than the tool, whose
    // tool-centre region is a circle of radius 0.0005, lost it and was
    // refused though the tool fits. Such a region is made again at a
    // tolerance that keeps it.
    if (pocket.status == kernel::GeometryStatus::kOk && pocket.moves.empty()) {
      tol = kSmallFitTolerance;
      pocketAt(tol);
      if (pocket.status != kernel::GeometryStatus::kOk) pocket = {};
    }
  } catch (const std::exception&) {
    result.Status = PocketPathStatus::kThrew;
    return result;
  }
  if (pocket.status == kernel::GeometryStatus::kFailed || pocket.status == kernel::GeometryStatus::kBadNumber) {
    result.Status = PocketPathStatus::kFailed;
    return result;
  }
  if (pocket.status != kernel::GeometryStatus::kOk || pocket.moves.empty()) {
    result.Status = PocketPathStatus::kNoFit;
    return result;
  }
  result.FellBack = pocket.fell_back;
  std::vector<kernel::PocketMove>& moves = pocket.moves;
  // A tool-centre region no wider than the program's last digit (a hole a
  // micrometre wider than the tool) is a point to the program: the tool
  // goes down at its middle and up again. Its ring, begun on the ring,
  // would come down beside the middle by the rounding of the words and
  // jitter round it. So is the region of a tool eased for an exact fit (a
  // hole exactly as wide) when it is no wider than twice the ease: the
  // tool's own region is its middle.
  const bool eased = settings.tool_radius < ownRadius;
  double cx = 0, cy = 0;
  if (WithinOneDigit(moves, std::max(in.MinimumMove, eased ? 2 * kExactFitEase : 0.0), cx, cy)) {
    kernel::PocketMove down, up;
    down.kind = kernel::PocketMoveKind::kPlunge;
    up.kind = kernel::PocketMoveKind::kRetract;
    down.x0 = up.x0 = cx;
    down.y0 = up.y0 = cy;
    down.has_from = up.has_from = true;
    moves = {down, up};
  }
  if (in.ContourParallel) {
    // Rings are cut the other way round; a chain that does not close keeps
    // its way, so it still begins where the tool was brought.
    for (kernel::PocketMove& m : moves) {
      if (m.kind != kernel::PocketMoveKind::kCut || m.path.size() < 2) continue;
      const kernel::ContourVertex &f = m.path.front(), &l = m.path.back();
      if (PointDistance(f.x, f.y, l.x, l.y) <= 1e-7) m.path = ReversedChain(m.path);
    }
  }
  double px = in.StartX, py = in.StartY;
  PocketFirstPoint(moves, px, py);
  result.FirstX = px;
  result.FirstY = py;
  ToolPath& path = result.Path;
  ToolMove open;
  open.Kind = ToolMoveKind::kOpening;
  open.Axes = kAxesXY | kAxisZ;
  open.FromX = in.ToolX, open.FromY = in.ToolY, open.X = px, open.Y = py;
  path.Moves.push_back(open);
  PathBuilder build{in, path};
  if (in.Helical) {
    // The helix circles the plunge point: its radius is kept within the
    // region the tool centre may reach, or the entry would cut into the
    // wall (a slot just wider than the tool leaves almost none).
    build.HelixRadius = in.ToolRadius * in.HelicalFactor;
    try {
      const kernel::RegionsResult centre = kernel::OffsetRegion(region, -(settings.tool_radius + in.Allowance), true, tol);
      const double room = centre.status == kernel::GeometryStatus::kOk && !centre.regions.empty()
                              ? DistanceToRegions(centre.regions, px, py)
                              : 0;
      build.HelixRadius = std::min(build.HelixRadius, room);
    } catch (const std::exception&) {
      build.HelixRadius = 0;
    }
  }
  double previous = in.StartZ, level = in.StartZ;
  int count = 0;
  bool first = true;
  for (;;) {
    level -= in.ZStep;
    if (level < in.EndZ) level = in.EndZ;
    build.Level(moves, px, py, previous, level, first);
    first = false;
    if (!(level > in.EndZ) || std::fabs(level - in.EndZ) < 0.00005) break;
    previous = level;
    if (++count > 1000) {
      result.TooManyLevels = true;
      break;
    }
  }
  ToolMove close;
  close.Kind = ToolMoveKind::kClosing;
  close.FromX = close.X = px, close.FromY = close.Y = py;
  close.Show = false;
  path.Moves.push_back(close);
  return result;
}

PocketPathInput PocketPathInputOfJob(bool contourParallel, double startX, double startY) {
  MillCamState& cam = MillCam();
  PocketPathInput in;
  in.Contour = WorkContour2();
  in.ContourParallel = contourParallel;
  in.ToolRadius = cam.ToolDiameter / 2;
  in.Allowance = cam.Info.Thick;
  in.XYStep = cam.Info.XYStep;
  in.StartX = startX;
  in.StartY = startY;
  in.StartZ = cam.Info.StartZ;
  in.ZStep = cam.Info.ZStep;
  in.EndZ = cam.Info.EndZ;
  in.RapidZ = cam.Info.RapidZ;
  in.Helical = CamTab().HelicalDown && CamTab().HelicalDown();
  if (in.Helical) {
    // The post's factor, kept within 0.5-5 (the value stays corrected).
    if (cam.HelicalFactor < 0.5) cam.HelicalFactor = 1.0;
    if (cam.HelicalFactor > 5) cam.HelicalFactor = 5.0;
  }
  in.HelicalFactor = cam.HelicalFactor;
  in.ToolX = CamJob().ToolX;
  in.ToolY = CamJob().ToolY;
  in.MinimumMove = MinimumMove();
  return in;
}

bool GeneratePocketPath(double& px, double& py, bool contourParallel) {
  const PocketPathResult r = ComputePocketPath(PocketPathInputOfJob(contourParallel, px, py));
  switch (r.Status) {
    case PocketPathStatus::kThrew: ShowDrawError(0x321403, "パス計算中にエラーが発生しました。"); return false;
    case PocketPathStatus::kFailed: ShowDrawError(0x321402, "パス計算に失敗しました。"); return false;
    // A contour the kernel does not take, or one the tool does not fit in.
    case PocketPathStatus::kNoFit: ShowDrawError(0x321401, "輪郭の精度が低すぎます。"); return false;
    case PocketPathStatus::kOk: break;
  }
  px = r.FirstX;
  py = r.FirstY;
  AddMillPathToStage(r.Path, PocketToolWordsOfJob());
  if (r.TooManyLevels) ShowDrawError(0x321404, "ステップ回数が多すぎます。");
  if (r.FellBack)
    ShowDrawError(0x321406, "選んだ加工方法では一度に削れないため、残りを一つずつ削ります（切り込みと引き上げが増えます）。");
  CamJob().ToolX = px;
  CamJob().ToolY = py;
  return true;
}

ConcentricPocketResult ComputeConcentricPocketPath(const ConcentricPocketInput& in) {
  ConcentricPocketResult result;
  const double cx = in.Cx, cy = in.Cy, ri = in.InnerR, ro = in.OuterR, sx = in.Sx, sy = in.Sy;
  const double d = 2 * in.ToolRadius, a = in.Allowance, step = in.XYStep;
  if (!(std::fabs(ro - ri) > 2 * a + d)) {
    result.TooNarrow = true;
    return result;
  }
  ToolPath& path = result.Path;
  path.ToolRadius = in.ToolRadius;
  path.Pen = kPen;
  auto add = [&](ToolMoveKind kind, double fx, double fy, double x, double y, bool show) -> ToolMove& {
    return AddMillMove(path, kind, fx, fy, x, y, show);
  };
  // A whole circle about the centre from (x, y), and its display.
  auto ring = [&](double x, double y, double r, bool ccw, double theta) {
    ToolMove& m = add(ToolMoveKind::kArc, x, y, x, y, false);
    m.Axes = 0;
    m.Code = ToolCodeWord::kAlways;
    m.Cx = cx, m.Cy = cy, m.R = r;
    m.Ccw = ccw;
    m.WholeCircle = true;
    ToolMove& shown = add(ToolMoveKind::kMark, cx, cy, cx, cy, true);
    shown.Written = false;
    shown.MarkType = ccw ? 103 : 102;
    shown.R = r;
    shown.A0 = theta, shown.A1 = theta + kTwoPi;
  };
  double ux = 1, uy = 0;
  const double dist = PointDistance(cx, cy, sx, sy);
  if (dist >= 0.00005) {
    ux = (sx - cx) / dist;
    uy = (sy - cy) / dist;
  }
  const double theta = std::atan2(uy, ux);
  const double r0 = ri + d / 2 + a, rn = ro - d / 2 - a;
  AddMillOpening(path, in.ToolX, in.ToolY, sx, sy, true);
  double level = in.StartZ;
  int count = 0;
  for (;;) {
    level -= in.ZStep;
    if (level < in.EndZ) level = in.EndZ;
    AddMillLevel(path, sx, sy, level);
    double r = r0;
    double x = cx + r * ux, y = cy + r * uy;
    ToolMove& to = add(ToolMoveKind::kFeed, sx, sy, x, y, true);
    to.Code = ToolCodeWord::kAlways;
    to.Feed = ToolFeedWord::kAlways;
    ring(x, y, r, false, theta);
    while (r < rn) {
      const double lx = x, ly = y;
      r = std::min(r + step, rn);
      x = cx + r * ux;
      y = cy + r * uy;
      add(ToolMoveKind::kFeed, lx, ly, x, y, true).Code = ToolCodeWord::kAlways;
      ring(x, y, r, true, theta);
    }
    add(ToolMoveKind::kFeed, x, y, sx, sy, false).Code = ToolCodeWord::kAlways;
    if (!(level > in.EndZ) || std::fabs(level - in.EndZ) < 0.00005) break;
    if (++count > 1000) {
      result.TooManyLevels = true;
      break;
    }
  }
  AddMillClosing(path, sx, sy);
  return result;
}

bool GenerateConcentricPocketPath(double sx, double sy) {
  const PocketContour& pc = WorkContour2();
  const MillCamState& cam = MillCam();
  ConcentricPocketInput in;
  in.Cx = pc.Entries[0].G[0], in.Cy = pc.Entries[0].G[1];
  in.InnerR = std::min(pc.Entries[0].G[2], pc.Entries[1].G[2]);
  in.OuterR = std::max(pc.Entries[0].G[2], pc.Entries[1].G[2]);
  in.Sx = sx, in.Sy = sy;
  in.ToolRadius = cam.ToolDiameter / 2;
  in.Allowance = cam.Info.Thick, in.XYStep = cam.Info.XYStep;
  in.StartZ = cam.Info.StartZ, in.ZStep = cam.Info.ZStep, in.EndZ = cam.Info.EndZ;
  in.ToolX = CamJob().ToolX, in.ToolY = CamJob().ToolY;
  const ConcentricPocketResult r = ComputeConcentricPocketPath(in);
  if (r.TooNarrow) {
    ShowDrawError(0x321405, "同心円の半径差が少な過ぎます。");
    return false;
  }
  AddMillPathToStage(r.Path, PocketToolWordsOfJob());
  if (r.TooManyLevels) ShowDrawError(0x321404, "ステップ回数が多すぎます。");
  CamJob().ToolX = sx;
  CamJob().ToolY = sy;
  return true;
}

namespace {

struct Island {
  bool On = false;
};
bool& IslandMode() { return CamRunValue<Island, struct IslandTag>().On; }

void PickPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x321460, Jp("ポケット加工要素を選択して下さい"));
  SetInputMode(w, PM_LINE | PM_CIRCLE | PM_ARC, 0);
  SetRepeatValue(false, 0);
}

void StartPointPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x321490, Jp("開始点を入力して下さい。"));
  SetInputMode(w, kPointPickMask, kPointInputFlags);
  RubberToolCircle(w, w.InputPoint.x, w.InputPoint.y, MillCam().ToolDiameter / 2, RB_START | RB_DRAW);
}

void IslandQuestion(TMDIChild& w) {
  ShowPrompt(w, 0x321510, Jp("島残しをしますか ｙ/ｎ"));
  SetInputMode(w, 0, IF_YES_NO);
}

// The island picks; End, the pop-up's 完了 or Enter in the input box ends
// them as "n" to the island question does (the text input lets Enter
// through to the command).
void IslandPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x321520, Jp("島要素を選択して下さい"));
  SetInputMode(w, PM_LINE | PM_CIRCLE | PM_ARC, IF_TEXT);
}

bool AtIslandPrompt() { return IslandMode() && !WorkContour2().Entries.empty(); }

// A pick whose contour turned out open: the same pick is asked again, the
// boundary and the islands collected so far kept.
void RepeatPick(TMDIChild& w) {
  if (IslandMode() && !WorkContour2().Entries.empty())
    IslandPrompt(w);
  else
    PickPrompt(w);
  MainState().CurrentStep = 3;
}

void Restart(TMDIChild& w) {
  WorkContour2().Entries.clear();
  WorkContour2().ChainStarts.clear();
  w.ContourMode = 0;
  PickPrompt(w);
  MainState().CurrentStep = 3;
}

// After the boundary or an island has been collected.
void Collected(TMDIChild& w) {
  if (IslandMode()) {
    IslandQuestion(w);
    MainState().CurrentStep = 5;
  } else {
    StartPointPrompt(w);
    MainState().CurrentStep = 5;
  }
}

bool SameEntry(const tgCont& a, const tgCont& b) {
  if (a.Kind == 1 && b.Kind == 1)
    return a.G[0] == b.G[0] && a.G[1] == b.G[1] && a.G[2] == b.G[2] && a.G[3] == b.G[3];
  const bool arcA = a.Kind == 2 || a.Kind == 3, arcB = b.Kind == 2 || b.Kind == 3;
  if (!arcA || !arcB) return false;
  for (int i = 0; i < 5; ++i)
    if (a.G[i] != b.G[i]) return false;
  return true;
}

bool HasDuplicate(const std::vector<tgCont>& e) {
  for (std::size_t i = 0; i < e.size(); ++i)
    for (std::size_t j = i + 1; j < e.size(); ++j)
      if (SameEntry(e[i], e[j])) return true;
  return false;
}

void PickStep(TMDIChild& w, int event) {
  const tgDrawBase* picked = event == CE_PICK ? PickedElement(w) : nullptr;
  if (!picked) {
    platform::Beep();
    return;
  }
  PocketContour& pc = WorkContour2();
  if (!IslandMode() || pc.Entries.empty()) {
    pc.Entries.clear();
    pc.ChainStarts.clear();
  }
  if (picked->Kind == EK_CIRCLE) {
    if (pc.Entries.size() >= kMaxEntries) {
      // Left out, the circle would be milled through as if it were not
      // there: the pocket is given up.
      ShowDrawError(0x321480, "輪郭要素数超過");
      CommandStep(w, CE_START);
      return;
    }
    tgCont c;
    c.Element = w.PickState;
    c.Kind = 0;
    c.G[0] = picked->Arc.Cx;
    c.G[1] = picked->Arc.Cy;
    c.G[2] = picked->Arc.R;
    pc.ChainStarts.push_back(pc.Entries.size());
    pc.Entries.push_back(c);
    // A circle runs no search to colour it: it is shown picked here, until
    // the pocket's repaint.
    RedrawElementOf(w, w.PickState, kPickedCircleColour);
    Collected(w);
    return;
  }
  if (StartContourSearch(w, w.PickState, w.InputPoint.x, w.InputPoint.y, MachiningSearchSide(false), false) == 0) return;
  AwaitContourSearch(w, 4);
}

void SearchStep(TMDIChild& w, int event) {
  PocketContour& pc = WorkContour2();
  if (event == CE_CONTOUR_CLOSED) {
    w.ContourMode = 0;
    const std::vector<tgCont>& found = WorkContour(w);
    if (pc.Entries.size() + found.size() > kMaxEntries) {
      // A chain cut short would be closed by a straight line and milled as
      // a shape the drawing does not have: the pocket is given up.
      ShowDrawError(0x321480, "輪郭要素数超過");
      CommandStep(w, CE_START);
      return;
    }
    pc.ChainStarts.push_back(pc.Entries.size());
    pc.Entries.insert(pc.Entries.end(), found.begin(), found.end());
    Collected(w);
  } else if (event == CE_CONTOUR_OPEN) {
    w.ContourMode = 0;
    ShowDrawError(0x321470, "輪郭が異常です。");
    RepeatPick(w);
  } else if (event == CE_CONTOUR_STOPPED) {
    CommandStep(w, CE_START);
  }
}

void StartPointStep(TMDIChild& w, int event) {
  double x = 0, y = 0;
  if (!TakeCamPoint(w, event, x, y)) return;
  EraseRubberBand(w);
  AddCamStage();
  const PocketContour& pc = WorkContour2();
  const int command = MainState().CurrentCommand;
  const double gx = x, gy = y;
  bool ok = false;
  std::string name;
  bool toolLine = true;
  const platform::BusyCursor busy;  // the offsets of a pocket take their time
  if (IslandMode() && pc.Entries.size() >= 2 && pc.Entries[0].Kind == 0 && pc.Entries[1].Kind == 0 &&
      PointDistance(pc.Entries[0].G[0], pc.Entries[0].G[1], pc.Entries[1].G[0], pc.Entries[1].G[1]) < 0.00005) {
    ok = GenerateConcentricPocketPath(x, y);
    toolLine = false;
  } else {
    ok = GeneratePocketPath(x, y, command != 9110);
  }
  if (IslandMode()) name = GetLangText(0x321540, Jp("島残しポケット 深さ "));
  else if (command == 9110) name = GetLangText(0x3214B0, Jp("ジグザグポケット 深さ "));
  else name = GetLangText(0x3214A0, Jp("ポケット 深さ "));
  if (ok) {
    SetCamStage(name + ShortNumber(MillCam().Info.EndZ), CamJob().ToolX, CamJob().ToolY, gx, gy);
    if (toolLine) AddCamStageInfo(ToolInfoText(MillCam().ToolIndex));
  } else {
    DropCamStage();
  }
  w.Cursor = CUR_DEFAULT;
  RepaintPage(w, false);
  Restart(w);
}

void PocketSteps(TMDIChild& w, int event, bool island) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  IslandMode() = island;
  if (!InMillJob(w)) return;
  if (step == 0) {
    WorkContour2().Entries.clear();
    WorkContour2().ChainStarts.clear();
  }
  if (ToolDepthDialogSteps(w, event, 3, PickPrompt, kPocketToolDepthTexts)) return;
  if (step == 3 && island && AtIslandPrompt() && (event == CE_END || event == CE_VALUE)) {
    // Enter alone or "n" ends the islands; "y" (more islands) keeps
    // asking for them; any other text is refused, the prompt kept.
    const std::string typed = event == CE_VALUE ? w.InputText : std::string();
    w.InputText.clear();
    if (typed == "y" || typed == "Y") return;
    if (!typed.empty() && typed != "n" && typed != "N") {
      ShowDrawError(0x321550, "島要素を選択して下さい。島の指示を終えるには n または Enter を入力して下さい。");
      IslandPrompt(w);
      return;
    }
    event = CE_NO;
    step = 5;
  }
  switch (step) {
    case 3: PickStep(w, event); return;
    case 4: SearchStep(w, event); return;
    case 5:
      if (!island) {
        StartPointStep(w, event);
        return;
      }
      if (event == CE_YES) {
        IslandPrompt(w);
        step = 3;
      } else if (event == CE_NO) {
        if (HasDuplicate(WorkContour2().Entries)) {
          ShowDrawError(0x321530, "重複要素があります");
          Restart(w);
          return;
        }
        StartPointPrompt(w);
        step = 6;
      } else {
        platform::Beep();
      }
      return;
    case 6: StartPointStep(w, event); return;
    default: CommandStep(w, CE_START); return;
  }
}

}  // namespace

void MillPocketCommand(TMDIChild& w, int event) { PocketSteps(w, event, false); }
void MillIslandPocketCommand(TMDIChild& w, int event) { PocketSteps(w, event, true); }

}  // namespace qz
