#include "cam/mill/mill_contour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "appstate/text_utils.h"
#include "cam/cam_job.h"
#include "cam/cam_state.h"
#include "cam/mill/mill_path_writer.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/open_chain_offset.h"
#include "cam/nc_words.h"
#include "cam/tool_path.h"
#include "commands/draw_steps.h"
#include "document/element_records.h"
#include "document/geometry.h"
#include "kernel/geometry.h"
#include "platform/text_cp932.h"

namespace qz {

double DirectionAngle(double fx, double fy, double tx, double ty) {
  double a = std::atan2(ty - fy, tx - fx);
  if (a < 0) a += kTwoPi;
  return a;
}

MillCamState& MillCam() { return CamRunValue<MillCamState, struct MillCamTag>(); }

double SignedArcRadius(double r, double start, double end) { return std::fabs(end - start) > kPi ? -r : r; }

MillToolWords MillToolWordsOfJob() {
  const MillCamState& cam = MillCam();
  MillToolWords t;
  t.ToolIndex = cam.ToolIndex;
  t.Material = cam.Material;
  t.T = cam.Info.T;
  t.RapidZ = cam.Info.RapidZ;
  t.ZFeed = cam.Info.ZFeed;
  t.Peck = cam.Info.ZStep;
  const MillPost& post = MillPostImage();
  if (cam.ToolIndex >= 0 && cam.ToolIndex < MillPost::kToolCount && HoleCycleCode(post, cam.ToolIndex) == 84)
    t.TapFeed = post.Speed(cam.ToolIndex, cam.Material) * TapPitch(post, cam.ToolIndex);
  return t;
}

MillToolWords PocketToolWordsOfJob() {
  MillToolWords t = MillToolWordsOfJob();
  const MillPost& post = MillPostImage();
  if (t.ToolIndex >= 0 && t.ToolIndex < MillPost::kToolCount) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.3d", post.TCode(t.ToolIndex));
    t.T = buf;
  }
  return t;
}

void AddMillPathToStage(const ToolPath& path) { AddMillPathToStage(path, MillToolWordsOfJob()); }

void AddMillPathToStage(const ToolPath& path, const MillToolWords& tool) {
  if (CamJob().Stages.empty()) return;
  tgCamStge& stage = CamJob().Stages.back();
  const std::vector<std::string> lines = MillPathLines(path, MillPostImage(), tool, NcSettingsOfJob());
  stage.Lines.insert(stage.Lines.end(), lines.begin(), lines.end());
  const std::vector<tgClData> segments = ToolPathSegments(path);
  stage.Segments.insert(stage.Segments.end(), segments.begin(), segments.end());
}

ToolMove& AddMillMove(ToolPath& path, ToolMoveKind kind, double fx, double fy, double x, double y, bool show) {
  ToolMove m;
  m.Kind = kind;
  m.FromX = fx, m.FromY = fy, m.X = x, m.Y = y;
  m.Show = show;
  m.Feed = ToolFeedWord::kNone;
  path.Moves.push_back(m);
  return path.Moves.back();
}

void AddToolCircle(ToolPath& path, double x, double y) {
  ToolMove& m = AddMillMove(path, ToolMoveKind::kMark, x, y, x, y, true);
  m.Written = false;
  m.R = path.ToolRadius;
  m.A1 = kTwoPi;
}

void AddMillOpening(ToolPath& path, double fromX, double fromY, double ax, double ay, bool rapidZ) {
  AddMillMove(path, ToolMoveKind::kOpening, fromX, fromY, ax, ay, true).Axes = rapidZ ? kAxesXY | kAxisZ : kAxesXY;
}

void AddMillLevel(ToolPath& path, double x, double y, double z) {
  AddMillMove(path, ToolMoveKind::kLevel, x, y, x, y, false).Z = z;
  ToolMove& down = AddMillMove(path, ToolMoveKind::kPlunge, x, y, x, y, false);
  down.Axes = kAxisZ;
  down.Z = z;
  down.Code = ToolCodeWord::kAlways;
}

void AddMillClosing(ToolPath& path, double x, double y) { AddMillMove(path, ToolMoveKind::kClosing, x, y, x, y, false); }

bool LastDepthPass(double z, double endZ) { return z <= endZ || std::fabs(z - endZ) < 0.00005; }

bool RunsBackwards(const std::vector<tgCont>& chain, double sx, double sy, double ex, double ey) {
  double c0x = 0, c0y = 0, u = 0;
  ContourElementEnds(chain.front(), c0x, c0y, u, u);
  return PointDistance(sx, sy, c0x, c0y) > PointDistance(ex, ey, c0x, c0y);
}

void ContourElementEnds(const tgCont& e, double& x1, double& y1, double& x2, double& y2) {
  if (e.Kind == 1) {
    x1 = e.G[0];
    y1 = e.G[1];
    x2 = e.G[2];
    y2 = e.G[3];
    return;
  }
  if (e.Kind != 2 && e.Kind != 3) return;
  const double sx = e.G[0] + e.G[2] * std::cos(e.G[3]), sy = e.G[1] + e.G[2] * std::sin(e.G[3]);
  const double ex = e.G[0] + e.G[2] * std::cos(e.G[4]), ey = e.G[1] + e.G[2] * std::sin(e.G[4]);
  if (e.Kind == 2) {
    x1 = ex;
    y1 = ey;
    x2 = sx;
    y2 = sy;
  } else {
    x1 = sx;
    y1 = sy;
    x2 = ex;
    y2 = ey;
  }
}


void ReverseContour(std::vector<tgCont>& path) {
  std::reverse(path.begin(), path.end());
  for (tgCont& e : path) {
    if (e.Kind == 1) {
      std::swap(e.G[0], e.G[2]);
      std::swap(e.G[1], e.G[3]);
    } else if (e.Kind == 2 || e.Kind == 3) {
      e.Kind = 5 - e.Kind;
    }
  }
}

void SplitContourAtPoint(std::vector<tgCont>& path, double px, double py) {
  if (path.empty()) return;
  tgCont copy = path[0];
  tgCont& first = path[0];
  if (first.Kind == 1) {
    double fx = 0, fy = 0;
    PerpendicularFoot(first.G[0], first.G[1], first.G[2], first.G[3], px, py, fx, fy);
    first.G[0] = fx;
    first.G[1] = fy;
    copy.G[2] = fx;
    copy.G[3] = fy;
  } else if (first.Kind == 2 || first.Kind == 3) {
    double t = 0;
    if (PointDistance(px, py, first.G[0], first.G[1]) < 0.00005) {
      t = first.G[3] + std::fabs(first.G[4] - first.G[3]) / 2;
    } else {
      t = DirectionAngle(first.G[0], first.G[1], px, py);
      if (t > first.G[4]) t -= kTwoPi;
    }
    if (first.Kind == 2) {
      first.G[4] = t;
      copy.G[3] = t;
    } else {
      first.G[3] = t;
      copy.G[4] = t;
    }
  }
  path.push_back(copy);
}

bool ApproachPointFits(const tgDrawBase& e, double x, double y) {
  if (e.Kind == EK_LINE) {
    const LineBody& l = e.Line;
    const double dx = l.X2 - l.X1, dy = l.Y2 - l.Y1;
    const double len2 = dx * dx + dy * dy;
    if (len2 < 0.00005) return true;
    const double t = ((x - l.X1) * dx + (y - l.Y1) * dy) / len2;
    return t > 0 && t < 1;
  }
  if (e.Kind == EK_CIRCLE)
    return std::fabs(PointDistance(x, y, e.Arc.Cx, e.Arc.Cy) - e.Arc.R) > 0.00005;
  if (e.Kind == EK_ARC) {
    if (PointDistance(x, y, e.Arc.Cx, e.Arc.Cy) < 0.00005) return true;
    return AngleInArcInterior(e.Arc.Cx, e.Arc.Cy, e.Arc.StartAngle, e.Arc.EndAngle, x, y);
  }
  return false;
}

namespace {

kernel::Contour ToContour(const std::vector<tgCont>& path) {
  kernel::Contour c;
  for (const tgCont& e : path) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (e.Kind != 1 && e.Kind != 2 && e.Kind != 3) continue;
    ContourElementEnds(e, x1, y1, x2, y2);
    double bulge = 0;
    if (e.Kind != 1) {
      // The sweep within (0, one turn].
      double sweep = std::fmod(e.G[4] - e.G[3], kTwoPi);
      if (sweep <= 0) sweep += kTwoPi;
      bulge = std::tan(sweep / 4) * (e.Kind == 2 ? -1 : 1);
    }
    c.push_back({x1, y1, bulge});
  }
  return c;
}

std::vector<tgCont> FromContour(const kernel::Contour& c) {
  std::vector<tgCont> out;
  const std::size_t n = c.size();
  for (std::size_t i = 0; i < n; ++i) {
    const kernel::ContourVertex& a = c[i];
    const kernel::ContourVertex& b = c[(i + 1) % n];
    tgCont e;
    if (std::fabs(a.bulge) < 1e-12) {
      e.Kind = 1;
      e.G[0] = a.x;
      e.G[1] = a.y;
      e.G[2] = b.x;
      e.G[3] = b.y;
      if (PointDistance(a.x, a.y, b.x, b.y) < 1e-9) continue;
    } else {
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double k = (1 - a.bulge * a.bulge) / (4 * a.bulge);
      const double ccx = (a.x + b.x) / 2 - dy * k, ccy = (a.y + b.y) / 2 + dx * k;
      const double radius = PointDistance(ccx, ccy, a.x, a.y);
      const double sweep = std::fabs(4 * std::atan(a.bulge));
      const bool ccw = a.bulge > 0;
      // Stored counter-clockwise from start to end angle.
      double s = DirectionAngle(ccx, ccy, ccw ? a.x : b.x, ccw ? a.y : b.y);
      double en = s + sweep;
      NormalizeArcAngles(s, en);
      e.Kind = ccw ? 3 : 2;
      e.G[0] = ccx;
      e.G[1] = ccy;
      e.G[2] = radius;
      e.G[3] = s;
      e.G[4] = en;
    }
    out.push_back(e);
  }
  return out;
}

kernel::Contour Reversed(const kernel::Contour& c) {
  kernel::Contour r;
  const std::size_t n = c.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t from = (n - k) % n;
    const std::size_t seg = (2 * n - k - 1) % n;  // the segment that ends at vertex `from`
    r.push_back({c[from].x, c[from].y, -c[seg].bulge});
  }
  return r;
}

// Nearest point of an entry to (px, py), and its distance.
double EntryDistance(const tgCont& e, double px, double py) {
  if (e.Kind == 1) return PointSegmentDistance(e.G[0], e.G[1], e.G[2], e.G[3], px, py);
  return ArcDistance(e.G[0], e.G[1], e.G[2], e.G[3], e.G[4], px, py);
}

void NearestOnEntry(const tgCont& e, double x, double y, double& px, double& py) {
  if (e.Kind == 1) {
    const double dx = e.G[2] - e.G[0], dy = e.G[3] - e.G[1];
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - e.G[0]) * dx + (y - e.G[1]) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    px = e.G[0] + t * dx;
    py = e.G[1] + t * dy;
    return;
  }
  if (AngleInArc(e.G[0], e.G[1], e.G[3], e.G[4], x, y)) {
    double ux = 0, uy = 0;
    UnitVector(e.G[0], e.G[1], x, y, ux, uy);
    px = e.G[0] + e.G[2] * ux;
    py = e.G[1] + e.G[2] * uy;
    return;
  }
  const double ax = e.G[0] + e.G[2] * std::cos(e.G[3]), ay = e.G[1] + e.G[2] * std::sin(e.G[3]);
  const double bx = e.G[0] + e.G[2] * std::cos(e.G[4]), by = e.G[1] + e.G[2] * std::sin(e.G[4]);
  const bool a = PointDistance(x, y, ax, ay) <= PointDistance(x, y, bx, by);
  px = a ? ax : bx;
  py = a ? ay : by;
}

}  // namespace

namespace {

// The contour without the vertices that only split a piece: a line that
// goes straight on into the next one, an arc that goes on into the next
// one about the same centre (where a chain was split at a start point).
// The offset of a contour does not depend on where it is split; the
// kernel's, beside a gap exactly the offset's width, does.
kernel::Contour WithoutSplits(kernel::Contour c) {
  auto centre = [](const kernel::ContourVertex& a, const kernel::ContourVertex& b, double& cx, double& cy) {
    const double dx = b.x - a.x, dy = b.y - a.y, k = (1 - a.bulge * a.bulge) / (4 * a.bulge);
    cx = (a.x + b.x) / 2 - dy * k, cy = (a.y + b.y) / 2 + dx * k;
  };
  for (bool merged = true; merged && c.size() > 2;) {
    merged = false;
    for (std::size_t i = 0; i < c.size() && c.size() > 2; ++i) {
      const std::size_t p = (i + c.size() - 1) % c.size(), n = (i + 1) % c.size();
      const kernel::ContourVertex &a = c[p], &v = c[i], &b = c[n];
      if (a.bulge == 0 && v.bulge == 0) {
        const double ux = v.x - a.x, uy = v.y - a.y, wx = b.x - v.x, wy = b.y - v.y;
        const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
        if (lu == 0 || lw == 0 || std::fabs(ux * wy - uy * wx) > 1e-12 * lu * lw || ux * wx + uy * wy <= 0) continue;
      } else if (a.bulge != 0 && v.bulge != 0 && (a.bulge > 0) == (v.bulge > 0)) {
        const double total = 4 * std::atan(std::fabs(a.bulge)) + 4 * std::atan(std::fabs(v.bulge));
        if (total >= kPi) continue;  // a half circle or more stays in pieces
        double ax = 0, ay = 0, bx = 0, by = 0;
        centre(a, v, ax, ay);
        centre(v, b, bx, by);
        const double r = PointDistance(ax, ay, a.x, a.y);
        if (PointDistance(ax, ay, bx, by) > 1e-9 * std::max(1.0, r)) continue;
        c[p].bulge = std::tan(total / 4) * (a.bulge > 0 ? 1 : -1);
      } else {
        continue;
      }
      c.erase(c.begin() + static_cast<std::ptrdiff_t>(i));
      merged = true;
      break;
    }
  }
  return c;
}

// How much shorter than the radius an exact fit's offset is made, and how
// much longer its loops must be to count as reaching more.
constexpr double kExactFitEase = 1e-6;
constexpr double kReachesMore = 0.05;

double RegionsLength(const std::vector<kernel::Region>& regions) {
  double length = 0;
  auto add = [&](const kernel::Contour& loop) {
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const kernel::ContourVertex &a = loop[i], &b = loop[(i + 1) % loop.size()];
      const double chord = PointDistance(a.x, a.y, b.x, b.y);
      if (a.bulge == 0) {
        length += chord;
        continue;
      }
      const double sweep = 4 * std::atan(std::fabs(a.bulge));
      length += chord * sweep / (2 * std::sin(sweep / 2));
    }
  };
  for (const kernel::Region& r : regions) {
    add(r.outer);
    for (const kernel::Contour& island : r.islands) add(island);
  }
  return length;
}

}  // namespace

bool OffsetClosedContour(std::vector<tgCont>& path, double d, bool toLeft, int* status) {
  const kernel::Contour c = WithoutSplits(ToContour(path));
  if (c.size() < 1 || d <= 0) return false;
  const double area = kernel::ContourArea(c);
  if (area == 0) return false;
  const bool ccw = area > 0;
  const bool inside = ccw == toLeft;
  kernel::Region region;
  region.outer = c;
  // The contour's pieces meet within the contour search's joining
  // distance, not the kernel's: where the tool fits a part of the region
  // only just (the corners of a keyhole's neck on its head's circle), a
  // gap of a nanometre between a piece's end and the next one's start
  // loses that part. Where nothing comes out, the offset is made again
  // with the kernel's pocket tolerance (1e-5), which takes such gaps.
  auto offsetBy = [&](double distance) {
    kernel::RegionsResult r = kernel::OffsetRegion(region, inside ? -distance : distance, true);
    for (const double tolerance : {1e-7, 1e-5}) {
      if (r.status == kernel::GeometryStatus::kOk && !r.regions.empty()) break;
      if (r.status != kernel::GeometryStatus::kOk && r.status != kernel::GeometryStatus::kFailed) break;
      r = kernel::OffsetRegion(region, inside ? -distance : distance, true, kernel::GeometryTolerance{tolerance});
    }
    return r;
  };
  kernel::RegionsResult result = offsetBy(d);
  // A gap exactly as wide as the tool (a comb's slots, a neck): the
  // kernel's offset by the radius itself either keeps the line the tool
  // centre runs down there, loses it, or fails, by the rounding of where
  // the contour lies and where it starts. The offset by a radius short of
  // it by the exact-fit tolerance is taken where the offset by the radius
  // fails or reaches less: an exact fit is milled, wherever it lies.
  if (d > 2 * kExactFitEase) {
    const bool failed = result.status != kernel::GeometryStatus::kOk || result.regions.empty();
    kernel::RegionsResult eased = offsetBy(d - kExactFitEase);
    if (eased.status == kernel::GeometryStatus::kOk && !eased.regions.empty() &&
        (failed || RegionsLength(eased.regions) > RegionsLength(result.regions) + kReachesMore))
      result = std::move(eased);
  }
  if (status) *status = static_cast<int>(result.status);
  if (result.status != kernel::GeometryStatus::kOk || result.regions.empty()) return false;
  // The offset of the chain's first point.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, tx = 0, ty = 0;
  const tgCont& e0 = path[0];
  ContourElementEnds(e0, x1, y1, x2, y2);
  if (e0.Kind == 1) {
    UnitVector(x1, y1, x2, y2, tx, ty);
  } else {
    const double a = e0.Kind == 3 ? e0.G[3] : e0.G[4];
    tx = e0.Kind == 3 ? -std::sin(a) : std::sin(a);
    ty = e0.Kind == 3 ? std::cos(a) : -std::cos(a);
  }
  const double sx = x1 + (toLeft ? -ty : ty) * d, sy = y1 + (toLeft ? tx : -tx) * d;
  // The loop of the result that passes nearest that point.
  std::vector<tgCont> best;
  double bestDistance = 1e300;
  std::size_t bestEntry = 0;
  for (const kernel::Region& r : result.regions) {
    std::vector<const kernel::Contour*> loops{&r.outer};
    for (const kernel::Contour& island : r.islands) loops.push_back(&island);
    for (const kernel::Contour* loop : loops) {
      // Outer loops come counter-clockwise, islands clockwise; run the
      // loop the way the chain runs.
      const bool loopCcw = kernel::ContourArea(*loop) > 0;
      const std::vector<tgCont> entries = FromContour(loopCcw == ccw ? *loop : Reversed(*loop));
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const double dist = EntryDistance(entries[i], sx, sy);
        if (dist < bestDistance) {
          bestDistance = dist;
          best = entries;
          bestEntry = i;
        }
      }
    }
  }
  if (best.empty()) return false;
  std::vector<tgCont> rotated(best.begin() + static_cast<std::ptrdiff_t>(bestEntry), best.end());
  rotated.insert(rotated.end(), best.begin(), best.begin() + static_cast<std::ptrdiff_t>(bestEntry));
  // Split at the point of that entry nearest the offset start (where a
  // corner was trimmed away, the start moves along to the path).
  double px = sx, py = sy;
  NearestOnEntry(rotated.front(), sx, sy, px, py);
  SplitContourAtPoint(rotated, px, py);
  // A split at an end of the entry leaves a piece of no length: drop it.
  std::erase_if(rotated, [](const tgCont& e) {
    if (e.Kind == 1) return PointDistance(e.G[0], e.G[1], e.G[2], e.G[3]) < 1e-9;
    return std::fabs(e.G[4] - e.G[3]) * e.G[2] < 1e-9;
  });
  if (rotated.empty()) return false;
  path = std::move(rotated);
  return true;
}

bool LeadCutsOpenChain(const std::vector<tgCont>& chain, double x0, double y0, double x1, double y1, double r) {
  if (chain.empty()) return false;
  auto cross = [](double px, double py, double qx, double qy, double rx, double ry) {
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
  };
  // Whether the lead crosses the straight piece a-b.
  auto crosses = [&](double ax, double ay, double bx, double by) {
    const double d1 = cross(x0, y0, x1, y1, ax, ay), d2 = cross(x0, y0, x1, y1, bx, by);
    const double d3 = cross(ax, ay, bx, by, x0, y0), d4 = cross(ax, ay, bx, by, x1, y1);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
  };
  double fx = 0, fy = 0, lx = 0, ly = 0, u = 0;
  ContourElementEnds(chain.front(), fx, fy, u, u);
  ContourElementEnds(chain.back(), u, u, lx, ly);
  const double free = 1e-9;
  // The distance from (px, py) to the entry, or infinity where the nearest
  // point is a free end of the chain: what lies beyond it is not drawn.
  auto distance = [&](const tgCont& e, double px, double py) {
    double qx = 0, qy = 0;
    if (e.Kind == 1) {
      const double dx = e.G[2] - e.G[0], dy = e.G[3] - e.G[1], l2 = dx * dx + dy * dy;
      const double t = l2 > 0 ? std::clamp(((px - e.G[0]) * dx + (py - e.G[1]) * dy) / l2, 0.0, 1.0) : 0;
      qx = e.G[0] + t * dx, qy = e.G[1] + t * dy;
    } else if (AngleInArc(e.G[0], e.G[1], e.G[3], e.G[4], px, py)) {
      double ux = 0, uy = 0;
      UnitVector(e.G[0], e.G[1], px, py, ux, uy);
      qx = e.G[0] + e.G[2] * ux, qy = e.G[1] + e.G[2] * uy;
    } else {
      const double ax = e.G[0] + e.G[2] * std::cos(e.G[3]), ay = e.G[1] + e.G[2] * std::sin(e.G[3]);
      const double bx = e.G[0] + e.G[2] * std::cos(e.G[4]), by = e.G[1] + e.G[2] * std::sin(e.G[4]);
      const bool a = PointDistance(px, py, ax, ay) <= PointDistance(px, py, bx, by);
      qx = a ? ax : bx, qy = a ? ay : by;
    }
    if (PointDistance(qx, qy, fx, fy) <= free || PointDistance(qx, qy, lx, ly) <= free) return 1e300;
    return PointDistance(px, py, qx, qy);
  };
  const double len = PointDistance(x0, y0, x1, y1);
  const int n = std::max(1, static_cast<int>(std::ceil(len / 0.002)));
  for (const tgCont& e : chain) {
    if (e.Kind == 1) {
      if (crosses(e.G[0], e.G[1], e.G[2], e.G[3])) return true;
    } else if (e.Kind == 2 || e.Kind == 3) {
      // The arc by chords within 1e-6 of it.
      double sweep = std::fmod(e.G[4] - e.G[3], kTwoPi);
      if (sweep <= 0) sweep += kTwoPi;
      const double step = e.G[2] > 1e-6 ? 2 * std::acos(1 - 1e-6 / e.G[2]) : 0.5;
      const int m = std::max(1, static_cast<int>(std::ceil(sweep / std::max(step, 1e-5))));
      double px = e.G[0] + e.G[2] * std::cos(e.G[3]), py = e.G[1] + e.G[2] * std::sin(e.G[3]);
      for (int k = 1; k <= m; ++k) {
        const double a = e.G[3] + sweep * k / m;
        const double qx = e.G[0] + e.G[2] * std::cos(a), qy = e.G[1] + e.G[2] * std::sin(a);
        if (crosses(px, py, qx, qy)) return true;
        px = qx, py = qy;
      }
    } else {
      continue;
    }
    for (int k = 0; k <= n; ++k) {
      const double px = x0 + (x1 - x0) * k / n, py = y0 + (y1 - y0) * k / n;
      if (distance(e, px, py) < r - 1e-6) return true;
    }
  }
  return false;
}

bool ToolFollowsEveryEntry(const std::vector<tgCont>& path, double d, bool toLeft) {
  std::vector<tgCont> offset = path;
  if (!OffsetClosedContour(offset, d, toLeft)) return false;
  const double tol = 1e-6;
  for (const tgCont& e : path) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ContourElementEnds(e, x1, y1, x2, y2);
    if (e.Kind == 1) {
      const double len = PointDistance(x1, y1, x2, y2);
      if (len < tol) continue;
      const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
      bool followed = false;
      for (const tgCont& o : offset) {
        if (o.Kind != 1) continue;
        double a = 0, b = 0, c = 0, f = 0;
        ContourElementEnds(o, a, b, c, f);
        // A line of the offset parallel to the entry, d from it, beside it.
        const double da = std::fabs((a - x1) * uy - (b - y1) * ux), db = std::fabs((c - x1) * uy - (f - y1) * ux);
        const double ta = (a - x1) * ux + (b - y1) * uy, tb = (c - x1) * ux + (f - y1) * uy;
        if (std::fabs(da - d) < 1e-5 && std::fabs(db - d) < 1e-5 && std::max(ta, tb) > -tol &&
            std::min(ta, tb) < len + tol && PointDistance(a, b, c, f) > tol) {
          followed = true;
          break;
        }
      }
      // An exact fit (a neck or notch exactly the tool's width): the line's
      // offset shrinks to a point, where the tool touches the line as the
      // uncompensated road's offset (eased by the exact-fit tolerance)
      // finds it. A point of the offset d from the line on the tool's
      // side, beside the line, is the tool following it.
      const double nx = toLeft ? -uy : uy, ny = toLeft ? ux : -ux;
      for (std::size_t k = 0; !followed && k < offset.size(); ++k) {
        double a = 0, b = 0, c = 0, f = 0;
        ContourElementEnds(offset[k], a, b, c, f);
        for (const auto& [px, py] : {std::pair{a, b}, std::pair{c, f}}) {
          const double side = (px - x1) * nx + (py - y1) * ny, along = (px - x1) * ux + (py - y1) * uy;
          if (std::fabs(side - d) < 1e-5 && along > -1e-5 && along < len + 1e-5) followed = true;
        }
      }
      if (!followed) return false;
    } else if (e.Kind == 2 || e.Kind == 3) {
      bool followed = false;
      for (const tgCont& o : offset)
        if ((o.Kind == 2 || o.Kind == 3) && PointDistance(o.G[0], o.G[1], e.G[0], e.G[1]) < 1e-5 &&
            std::fabs(std::fabs(o.G[2] - e.G[2]) - d) < 1e-5) {
          followed = true;
          break;
        }
      // A hollow arc exactly the tool's radius: the tool stands at its centre.
      if (!followed && std::fabs(e.G[2] - d) < 1e-5) followed = true;
      if (!followed) return false;
    }
  }
  return true;
}

}  // namespace qz
