#include "cam/cut/cut_contour.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include "cam/cam_job.h"
#include "cam/cam_state.h"
#include "cam/cut/cut_path_writer.h"
#include "cam/cut/cut_post.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/open_chain_offset.h"
#include "cam/nc_program_file.h"
#include "cam/tool_path.h"
#include "commands/contour/machining_side.h"
#include "document/element_records.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "files/cad_import.h"
#include "files/drawing_file_v8.h"
#include "platform/binary_stream.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/recording_canvas.h"
#include "platform/text_cp932.h"
#include "render/page_repaint.h"
#include "render/render_state.h"

namespace qz {

namespace {

constexpr int kPen = 12;
constexpr int kUpperPen = 13;  // the upper shape of a taper stage
constexpr double kStartHoleMark = 0.5;  // radius of the start-hole mark

double Sweep(const tgCont& e) {
  double s = e.G[4] - e.G[3];
  if (s <= 0) s += kTwoPi;
  return s;
}

}  // namespace

CutCamState& CutCam() { return CamRunValue<CutCamState, struct CutCamTag>(); }

std::string ReplaceCutValues(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (platform::IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) {
      // A double-byte character whole: its second byte may be '@' (ァ).
      out += line.substr(i, 2);
      ++i;
    } else if (line[i] == '@' && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '4') {
      out += CutCam().Values[static_cast<std::size_t>(line[i + 1] - '0')];
      ++i;
    } else {
      out += line[i];
    }
  }
  return out;
}

int CutOffsetNumber() {
  if (CutCam().OffsetNumber >= 0) return CutCam().OffsetNumber;
  return CutPostImage().OffsetNumber(std::clamp(CutCam().Material, 0, CutPost::kMaterials - 1));
}

double CutWireOffset() { return CutPostImage().WireOffset(std::clamp(CutCam().Material, 0, CutPost::kMaterials - 1)); }

double ContourEntryLength(const tgCont& e) {
  if (e.Kind == 1) return PointDistance(e.G[0], e.G[1], e.G[2], e.G[3]);
  if (e.Kind == 2 || e.Kind == 3) return e.G[2] * Sweep(e);
  return 0;
}

std::size_t SplitContourBeforeEnd(std::vector<tgCont>& path, double lengthFromEnd) {
  double total = 0;
  for (const tgCont& e : path) total += ContourEntryLength(e);
  if (!(lengthFromEnd > 0) || total <= 2 * lengthFromEnd) return path.size();
  double at = total - lengthFromEnd;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const double l = ContourEntryLength(path[i]);
    if (at > l - 1e-9) {
      at -= l;
      if (std::fabs(at) < 1e-9) return i + 1;  // the split falls on a joint
      continue;
    }
    if (at < 1e-9) return i;
    tgCont first = path[i], second = path[i];
    if (first.Kind == 1) {
      const double t = at / l;
      const double x = first.G[0] + t * (first.G[2] - first.G[0]), y = first.G[1] + t * (first.G[3] - first.G[1]);
      first.G[2] = x;
      first.G[3] = y;
      second.G[0] = x;
      second.G[1] = y;
    } else if (first.Kind == 3) {
      const double t = first.G[3] + at / first.G[2];
      first.G[4] = t;
      second.G[3] = t;
    } else {
      const double t = first.G[4] - at / first.G[2];
      first.G[3] = t;
      second.G[4] = t;
    }
    path[i] = first;
    path.insert(path.begin() + static_cast<std::ptrdiff_t>(i) + 1, second);
    return i + 1;
  }
  return path.size();
}

std::vector<tgCont> CircleChain(double cx, double cy, double r, double ax, double ay, bool toLeft) {
  const double d = PointDistance(ax, ay, cx, cy);
  const double t = d < 0.00005 ? kPi / 2 : std::atan2(ay - cy, ax - cx);
  // Counter-clockwise travel has its inside on the left.
  const bool ccw = (d < r) == toLeft;
  tgCont e;
  e.Kind = ccw ? 3 : 2;
  e.G[0] = cx;
  e.G[1] = cy;
  e.G[2] = r;
  e.G[3] = ccw ? t : t - kTwoPi;
  e.G[4] = ccw ? t + kTwoPi : t;
  return {e};
}

double ContourDistance(const std::vector<tgCont>& path, double x, double y) {
  double best = 1e300;
  for (const tgCont& e : path) {
    if (e.Kind == 1) {
      best = std::min(best, PointSegmentDistance(e.G[0], e.G[1], e.G[2], e.G[3], x, y));
    } else if (e.Kind == 2 || e.Kind == 3) {
      if (Sweep(e) > kTwoPi - 1e-9)
        best = std::min(best, std::fabs(PointDistance(x, y, e.G[0], e.G[1]) - e.G[2]));
      else
        best = std::min(best, ArcDistance(e.G[0], e.G[1], e.G[2], e.G[3], e.G[4], x, y));
    }
  }
  return best;
}

namespace {

ToolMove& AddMove(ToolPath& path, ToolMoveKind kind, double fx, double fy, double x, double y, bool show) {
  ToolMove m;
  m.Kind = kind;
  m.FromX = fx, m.FromY = fy, m.X = x, m.Y = y;
  m.Show = show;
  m.Feed = ToolFeedWord::kNone;
  path.Moves.push_back(m);
  return path.Moves.back();
}

// The display's alone: the wire-centre path, the contour moved by the wire
// offset to the side of G41 (left) or G42 (right).
void AddWireCentrePath(ToolPath& out, const std::vector<tgCont>& path, double offset, bool left) {
  std::vector<tgCont> shown = path;
  if (path.size() == 1 && Sweep(path[0]) > kTwoPi - 1e-9) {
    const tgCont& c = path[0];
    const bool ccw = c.Kind == 3;
    const double r = c.G[2] + ((ccw == left) ? -offset : offset);
    if (r > 0) {
      ToolMove& m = AddMove(out, ToolMoveKind::kMark, c.G[0], c.G[1], c.G[0], c.G[1], true);
      m.Written = false;
      m.MarkType = 20;
      m.R = r;
      m.A1 = kTwoPi;
    }
    return;
  }
  if (offset > 0 && !OffsetClosedContour(shown, offset, left)) shown = path;
  for (const tgCont& e : shown) {
    if (e.Kind == 1) {
      AddMove(out, ToolMoveKind::kFeed, e.G[0], e.G[1], e.G[2], e.G[3], true).Written = false;
    } else if (e.Kind == 2 || e.Kind == 3) {
      ToolMove& m = AddMove(out, ToolMoveKind::kArc, 0, 0, 0, 0, true);
      m.Written = false;
      m.Cx = e.G[0], m.Cy = e.G[1], m.R = e.G[2];
      m.Ccw = e.Kind == 3;
      m.HasAngles = true;
      m.A0 = e.G[3], m.A1 = e.G[4];
    }
  }
}

// The wire to the start hole at rapid (its mark shown), then threaded
// there when `thread`.
void AddStartHole(ToolPath& out, double toolX, double toolY, double ax, double ay, bool thread) {
  AddMove(out, ToolMoveKind::kRapid, toolX, toolY, ax, ay, true).Code = ToolCodeWord::kAlways;
  ToolMove& hole = AddMove(out, ToolMoveKind::kMark, ax, ay, ax, ay, true);
  hole.Written = false;
  hole.MarkType = 20;
  hole.R = kStartHoleMark;
  hole.A1 = kTwoPi;
  if (thread) AddMove(out, ToolMoveKind::kThread, ax, ay, ax, ay, false);
}

// A chain entry cut from the wire's place (cx, cy), which moves to its end;
// shown as the entry itself when `show`.
ToolMove& AddEntry(ToolPath& out, const tgCont& e, double& cx, double& cy, bool show) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ContourElementEnds(e, x1, y1, x2, y2);
  const double fx = cx, fy = cy;
  cx = x2;
  cy = y2;
  if (e.Kind != 2 && e.Kind != 3) return AddMove(out, ToolMoveKind::kFeed, show ? e.G[0] : fx, show ? e.G[1] : fy, x2, y2, show);
  ToolMove& m = AddMove(out, ToolMoveKind::kArc, fx, fy, x2, y2, show);
  m.Cx = e.G[0], m.Cy = e.G[1], m.R = e.G[2];
  m.Ccw = e.Kind == 3;
  m.HasAngles = true;
  m.A0 = e.G[3], m.A1 = e.G[4];
  return m;
}

// The wire's own words of the path's last move.
WireWords& LastWire(CutPathResult& r) {
  r.Wire.resize(r.Path.Moves.size());
  return r.Wire.back();
}

// Writes a wire path into the job's last stage through the job's post and
// adds its display segments there.
void AppendToLastStage(const CutPathResult& r) {
  if (CamJob().Stages.empty()) return;
  tgCamStge& stage = CamJob().Stages.back();
  const std::vector<std::string> lines = CutPathLines(r.Path, r.Wire, CutPostImage(), CutWordsOfJob(), NcSettingsOfJob());
  stage.Lines.insert(stage.Lines.end(), lines.begin(), lines.end());
  const std::vector<tgClData> segments = ToolPathSegments(r.Path);
  stage.Segments.insert(stage.Segments.end(), segments.begin(), segments.end());
}

}  // namespace

CutPathResult ComputeCutContourPath(const CutContourInput& in) {
  CutPathResult result;
  ToolPath& out = result.Path;
  out.Pen = kPen;
  const double ax = in.Ax, ay = in.Ay;
  std::vector<tgCont> path = in.Contour;
  const std::size_t lastCut = SplitContourBeforeEnd(path, in.StopLength);
  double sx = ax, sy = ay, unused = 0;
  if (!path.empty()) ContourElementEnds(path.front(), sx, sy, unused, unused);

  // To the start hole (its mark shown), thread the wire, switch the offset on.
  AddMove(out, ToolMoveKind::kRapid, in.ToolX, in.ToolY, ax, ay, true).Code = ToolCodeWord::kAlways;
  ToolMove& hole = AddMove(out, ToolMoveKind::kMark, ax, ay, ax, ay, true);
  hole.Written = false;
  hole.MarkType = 20;
  hole.R = kStartHoleMark;
  hole.A1 = kTwoPi;
  AddMove(out, ToolMoveKind::kThread, ax, ay, ax, ay, false);
  ToolMove& on = AddMove(out, ToolMoveKind::kFeed, ax, ay, sx, sy, true);
  on.Comp = ToolComp::kOn;
  on.CompLeft = in.G41;
  double length = PointDistance(ax, ay, sx, sy);

  double cx = sx, cy = sy;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // The stop before the last cut holds the core (or the part) in place.
    if (i == lastCut) AddMove(out, ToolMoveKind::kStop, cx, cy, cx, cy, false);
    const tgCont& e = path[i];
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ContourElementEnds(e, x1, y1, x2, y2);
    if (e.Kind == 1) {
      AddMove(out, ToolMoveKind::kFeed, cx, cy, x2, y2, false);
    } else if (e.Kind == 2 || e.Kind == 3) {
      ToolMove& m = AddMove(out, ToolMoveKind::kArc, cx, cy, x2, y2, false);
      m.Cx = e.G[0], m.Cy = e.G[1], m.R = e.G[2];
      m.Ccw = e.Kind == 3;
      m.HasAngles = true;
      m.A0 = e.G[3], m.A1 = e.G[4];
    }
    cx = x2;
    cy = y2;
    length += ContourEntryLength(e);
  }
  AddWireCentrePath(out, in.Contour, in.WireOffset, in.G41);

  // Back to the start hole with the offset off, cut the wire.
  AddMove(out, ToolMoveKind::kFeed, cx, cy, ax, ay, false).Comp = ToolComp::kOff;
  AddMove(out, ToolMoveKind::kWireCut, ax, ay, ax, ay, false);
  length += PointDistance(cx, cy, ax, ay);
  result.Length = length;
  result.EndX = ax;
  result.EndY = ay;
  return result;
}

CutWords CutWordsOfJob() {
  CutWords w;
  w.OffsetNumber = CutOffsetNumber();
  w.AngleOn = CutCam().AngleOn;
  w.Angle = CutCam().Angle;
  return w;
}

double GenerateCutContourPath(TMDIChild&, const std::vector<tgCont>& contour, double ax, double ay) {
  const CutPost& post = CutPostImage();
  CutContourInput in;
  in.Contour = contour;
  in.Ax = ax, in.Ay = ay;
  in.G41 = CutCam().G41;
  in.StopLength = post.TabLength(std::clamp(CutCam().Material, 0, CutPost::kMaterials - 1));
  in.WireOffset = CutWireOffset();
  in.ToolX = CamJob().ToolX, in.ToolY = CamJob().ToolY;
  const CutPathResult r = ComputeCutContourPath(in);
  AppendToLastStage(r);
  CamJob().ToolX = ax;
  CamJob().ToolY = ay;
  return r.Length;
}

CutPathResult ComputeCutOpenPath(const CutOpenInput& in) {
  CutPathResult result;
  ToolPath& out = result.Path;
  out.Pen = kPen;
  const double ax = in.Ax, ay = in.Ay;
  double sx = ax, sy = ay, unused = 0;
  if (!in.Chain.empty()) ContourElementEnds(in.Chain.front(), sx, sy, unused, unused);
  AddStartHole(out, in.ToolX, in.ToolY, ax, ay, true);
  ToolMove& on = AddMove(out, ToolMoveKind::kFeed, ax, ay, sx, sy, true);
  on.Comp = ToolComp::kOn;
  on.CompLeft = in.G41;
  double length = PointDistance(ax, ay, sx, sy);
  double cx = sx, cy = sy;
  for (const tgCont& e : in.Chain) {
    AddEntry(out, e, cx, cy, true);
    length += ContourEntryLength(e);
  }
  double ex = in.Ex, ey = in.Ey;
  if (in.Reciprocate) {
    // Back along the chain: the wire keeps its side, so the code turns.
    std::vector<tgCont> back = in.Chain;
    ReverseContour(back);
    for (std::size_t i = 0; i < back.size(); ++i) {
      AddEntry(out, back[i], cx, cy, false);
      if (i == 0) {
        WireWords& turn = LastWire(result);
        turn.TurnSide = true;
        turn.TurnLeft = !in.G41;
      }
      length += ContourEntryLength(back[i]);
    }
    ex = ax;
    ey = ay;
  }
  // Off to the end with the offset switched off, the wire cut there.
  AddMove(out, ToolMoveKind::kFeed, cx, cy, ex, ey, true).Comp = ToolComp::kOff;
  AddMove(out, ToolMoveKind::kWireCut, ex, ey, ex, ey, false);
  length += PointDistance(cx, cy, ex, ey);
  result.Length = length;
  result.EndX = ex;
  result.EndY = ey;
  return result;
}

double GenerateCutOpenPath(TMDIChild&, const std::vector<tgCont>& path, double ax, double ay, double ex, double ey,
                           bool reciprocate) {
  CutOpenInput in;
  in.Chain = path;
  in.Ax = ax, in.Ay = ay, in.Ex = ex, in.Ey = ey;
  in.Reciprocate = reciprocate;
  in.G41 = CutCam().G41;
  in.ToolX = CamJob().ToolX, in.ToolY = CamJob().ToolY;
  const CutPathResult r = ComputeCutOpenPath(in);
  AppendToLastStage(r);
  CamJob().ToolX = r.EndX;
  CamJob().ToolY = r.EndY;
  return r.Length;
}

namespace {

// The chain as a polygon: lines by their ends, arcs every 2 degrees.
std::vector<std::pair<double, double>> ChainPolygon(const std::vector<tgCont>& path) {
  std::vector<std::pair<double, double>> pts;
  for (const tgCont& e : path) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ContourElementEnds(e, x1, y1, x2, y2);
    pts.push_back({x1, y1});
    if (e.Kind == 2 || e.Kind == 3) {
      const double sweep = Sweep(e);
      const int n = std::max(2, static_cast<int>(sweep / (kPi / 90)));
      for (int k = 1; k < n; ++k) {
        const double a = e.Kind == 3 ? e.G[3] + sweep * k / n : e.G[4] - sweep * k / n;
        pts.push_back({e.G[0] + e.G[2] * std::cos(a), e.G[1] + e.G[2] * std::sin(a)});
      }
    }
  }
  return pts;
}

double PolygonArea(const std::vector<std::pair<double, double>>& pts) {
  double a = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const auto& p = pts[i];
    const auto& q = pts[(i + 1) % pts.size()];
    a += p.first * q.second - q.first * p.second;
  }
  return a / 2;
}

}  // namespace

bool InsideContour(const std::vector<tgCont>& path, double x, double y) {
  const auto pts = ChainPolygon(path);
  bool inside = false;
  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const auto& [xi, yi] = pts[i];
    const auto& [xj, yj] = pts[j];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

bool ContourRunsCounterClockwise(const std::vector<tgCont>& path) { return PolygonArea(ChainPolygon(path)) > 0; }

double ArcTooSmallForWire(const std::vector<tgCont>& path, double offset, bool left) {
  double smallest = 0;
  for (const tgCont& e : path) {
    if (e.Kind != 2 && e.Kind != 3) continue;
    // A counter-clockwise arc has its centre on the left of the travel.
    const bool hollowSide = (e.Kind == 3) == left;
    if (hollowSide && e.G[2] - std::fabs(offset) <= 1e-9 && (smallest == 0 || e.G[2] < smallest)) smallest = e.G[2];
  }
  return smallest;
}

bool WireMissesANarrowPlace(const std::vector<tgCont>& path, double offset, bool left) {
  // One entry (a hole's circle) has no place narrower than its radius,
  // which ArcTooSmallForWire looks at.
  if (path.size() < 2 || std::fabs(offset) < 1e-9) return false;
  double sx = 0, sy = 0, ex = 0, ey = 0, unused = 0;
  ContourElementEnds(path.front(), sx, sy, unused, unused);
  ContourElementEnds(path.back(), unused, unused, ex, ey);
  if (PointDistance(sx, sy, ex, ey) > 1e-6) {
    // An open chain: the wire's side of it offset as the control offsets
    // it. Where the offset comes nearer the chain than the wire offset or
    // crosses itself, or passes over a slot narrower than the wire, the
    // wire cuts into the part there.
    std::vector<tgCont> moved = path;
    const double d = left ? std::fabs(offset) : -std::fabs(offset);
    const OpenOffsetResult r = OffsetOpenChainQuiet(moved, d);
    return r == OpenOffsetResult::kToolCannotPass ||
           (r == OpenOffsetResult::kDone && ToolBridgesAGap(path, moved, d));
  }
  return !ToolFollowsEveryEntry(path, std::fabs(offset), left);
}

StartHolePlace PlaceOfStartHole(const std::vector<tgCont>& path, double ax, double ay, bool g41) {
  if (path.empty()) return StartHolePlace::kFits;
  const auto pts = ChainPolygon(path);
  if (pts.size() < 2) return StartHolePlace::kFits;
  // The approach runs straight from the hole to the chain's first point;
  // it may meet the contour there only.
  double sx = 0, sy = 0, u = 0;
  ContourElementEnds(path.front(), sx, sy, u, u);
  const double dx = sx - ax, dy = sy - ay, length = std::hypot(dx, dy);
  if (length > 0) {
    const double end = 1 - 1e-6 / length;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const auto& [px, py] = pts[i];
      const auto& [qx, qy] = pts[(i + 1) % pts.size()];
      const double ex = qx - px, ey = qy - py;
      const double den = dx * ey - dy * ex;
      if (std::fabs(den) < 1e-12) continue;
      const double t = ((px - ax) * ey - (py - ay) * ex) / den;
      const double s = ((px - ax) * dy - (py - ay) * dx) / den;
      if (t >= 0 && t < end && s >= -1e-12 && s <= 1 + 1e-12) return StartHolePlace::kApproachCrosses;
    }
  }
  // Counter-clockwise travel has the inside on its left.
  const bool wireInside = (PolygonArea(pts) > 0) == g41;
  const bool holeInside = InsideContour(path, ax, ay);
  if (wireInside && !holeInside) return StartHolePlace::kOutsideForInsideCut;
  if (!wireInside && holeInside) return StartHolePlace::kInsideForOutsideCut;
  return StartHolePlace::kFits;
}

namespace {
// How far beyond the wire's own path a coreless loop made of it is put, so
// that its arcs about the path's corners are wider than the wire offset.
constexpr double kCorelessEase = 0.001;
}  // namespace

CutPathResult ComputeCutCorelessPath(const CutCorelessInput& in) {
  CutPathResult result;
  ToolPath& out = result.Path;
  out.Pen = kPen;
  const std::vector<tgCont>& contour = in.Contour;
  const double ax = in.Ax, ay = in.Ay, pitch = in.Pitch;
  if (contour.empty() || !(pitch > 0) || !InsideContour(contour, ax, ay)) {
    result.Refused = true;
    result.Length = -1;
    return result;
  }
  const bool ccw = ContourRunsCounterClockwise(contour);
  // The loops, innermost first, then the contour.
  std::vector<std::vector<tgCont>> loops;
  // A loop is cut only where the wire fits inside it. The control offsets
  // every loop by the wire offset itself: a loop with a place the wire
  // cannot follow (an arc shrunk to no more than the offset about a
  // corner, a neck or step narrower than the wire) would stop the control
  // or send the wire round a wrong arc into the part. Such a loop is made
  // of the wire's own path instead: the contour moved in by the loop's
  // distance and the offset, and out again by the offset and a hair, which
  // the wire follows everywhere.
  const double wire = std::fabs(in.WireOffset);
  for (int k = 1; k <= 100000; ++k) {
    std::vector<tgCont> loop = contour, fits = contour;
    if (!OffsetClosedContour(fits, k * pitch + wire, ccw) || !OffsetClosedContour(loop, k * pitch, ccw)) break;
    if (wire > 0 && (ArcTooSmallForWire(loop, wire, ccw) > 0 || WireMissesANarrowPlace(loop, wire, ccw))) {
      loop = fits;
      if (!OffsetClosedContour(loop, wire + kCorelessEase, !ccw) || ArcTooSmallForWire(loop, wire, ccw) > 0 ||
          WireMissesANarrowPlace(loop, wire, ccw))
        continue;
    }
    loops.push_back(std::move(loop));
  }
  std::reverse(loops.begin(), loops.end());
  loops.push_back(contour);

  double sx = 0, sy = 0, unused = 0;
  ContourElementEnds(loops.front().front(), sx, sy, unused, unused);
  AddStartHole(out, in.ToolX, in.ToolY, ax, ay, true);
  // The wire on the inner side of every loop.
  ToolMove& on = AddMove(out, ToolMoveKind::kFeed, ax, ay, sx, sy, true);
  on.Comp = ToolComp::kOn;
  on.CompLeft = ccw;
  double length = PointDistance(ax, ay, sx, sy);
  double cx = sx, cy = sy;
  for (const std::vector<tgCont>& loop : loops) {
    double lx = 0, ly = 0;
    ContourElementEnds(loop.front(), lx, ly, unused, unused);
    if (PointDistance(cx, cy, lx, ly) > 1e-9) {
      AddMove(out, ToolMoveKind::kFeed, cx, cy, lx, ly, true);
      length += PointDistance(cx, cy, lx, ly);
      cx = lx;
      cy = ly;
    }
    for (const tgCont& e : loop) {
      AddEntry(out, e, cx, cy, true);
      length += ContourEntryLength(e);
    }
  }
  // Back to the start hole with the offset off, cut the wire.
  AddMove(out, ToolMoveKind::kFeed, cx, cy, ax, ay, false).Comp = ToolComp::kOff;
  AddMove(out, ToolMoveKind::kWireCut, ax, ay, ax, ay, false);
  length += PointDistance(cx, cy, ax, ay);
  result.Length = length;
  result.EndX = ax;
  result.EndY = ay;
  return result;
}

double GenerateCutCorelessPath(TMDIChild&, const std::vector<tgCont>& contour, double ax, double ay, double pitch) {
  CutCorelessInput in;
  in.Contour = contour;
  in.Ax = ax, in.Ay = ay;
  in.Pitch = pitch;
  in.WireOffset = CutWireOffset();
  in.ToolX = CamJob().ToolX, in.ToolY = CamJob().ToolY;
  const CutPathResult r = ComputeCutCorelessPath(in);
  if (r.Refused) return -1;
  AppendToLastStage(r);
  CamJob().ToolX = r.EndX;
  CamJob().ToolY = r.EndY;
  return r.Length;
}

bool InCutSearchRange(const tgDrawBase& e) {
  const auto& r = CamJob().SearchRange;
  auto in = [&](double x, double y) { return x >= r[0] && x <= r[1] && y >= r[2] && y <= r[3]; };
  if (e.Kind == EK_LINE) return in(e.Line.X1, e.Line.Y1) && in(e.Line.X2, e.Line.Y2);
  if (e.Kind == EK_CIRCLE || e.Kind == EK_ARC)
    return in(e.Arc.Cx - e.Arc.R, e.Arc.Cy - e.Arc.R) && in(e.Arc.Cx + e.Arc.R, e.Arc.Cy + e.Arc.R);
  return false;
}

namespace {

template <class Place>
std::vector<std::size_t> NearestNextOrder(std::size_t n, double x, double y, Place place) {
  std::vector<std::size_t> order;
  std::vector<bool> used(n, false);
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t best = n;
    double bestDistance = 1e300;
    for (std::size_t i = 0; i < n; ++i) {
      if (used[i]) continue;
      const auto [px, py] = place(i);
      const double d = PointDistance(x, y, px, py);
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    used[best] = true;
    order.push_back(best);
    std::tie(x, y) = place(best);
  }
  return order;
}

bool Near(double a, double b) { return std::fabs(a - b) < 0.0005; }

// Whether drawing element `e` is the chain entry `c` moved by (dx, dy).
bool SameElementShifted(const tgDrawBase& e, const tgCont& c, double dx, double dy) {
  if (c.Kind == 1 && e.Kind == EK_LINE) {
    const LineBody& l = e.Line;
    const double x1 = c.G[0] + dx, y1 = c.G[1] + dy, x2 = c.G[2] + dx, y2 = c.G[3] + dy;
    return (Near(l.X1, x1) && Near(l.Y1, y1) && Near(l.X2, x2) && Near(l.Y2, y2)) ||
           (Near(l.X1, x2) && Near(l.Y1, y2) && Near(l.X2, x1) && Near(l.Y2, y1));
  }
  if ((c.Kind == 2 || c.Kind == 3) && (e.Kind == EK_ARC || e.Kind == EK_CIRCLE)) {
    if (!Near(e.Arc.Cx, c.G[0] + dx) || !Near(e.Arc.Cy, c.G[1] + dy) || !Near(e.Arc.R, c.G[2])) return false;
    if ((e.Kind == EK_CIRCLE) != (Sweep(c) > kTwoPi - 1e-9)) return false;
    auto turn = [](double a) { return std::remainder(a, kTwoPi); };
    return e.Kind == EK_CIRCLE || (Near(turn(e.Arc.StartAngle - c.G[3]), 0) && Near(turn(e.Arc.EndAngle - c.G[4]), 0));
  }
  return false;
}

}  // namespace

std::vector<int> CirclesOfRadius(const TMDIChild& w, double r, double x, double y) {
  std::vector<int> found;
  for (int i = 0; i < w.ElementCount; ++i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (!w.IsDeleted(i) && e.Kind == EK_CIRCLE && Near(e.Arc.R, r) && InCutSearchRange(e)) found.push_back(i);
  }
  std::vector<int> out;
  for (const std::size_t k : NearestNextOrder(found.size(), x, y, [&](std::size_t i) {
         const tgDrawBase& e = w.Elements[static_cast<std::size_t>(found[i])];
         return std::pair<double, double>{e.Arc.Cx, e.Arc.Cy};
       }))
    out.push_back(found[k]);
  return out;
}

std::vector<tgCont> ShiftedChain(std::vector<tgCont> path, double dx, double dy) {
  for (tgCont& e : path) {
    e.G[0] += dx;
    e.G[1] += dy;
    if (e.Kind == 1) {
      e.G[2] += dx;
      e.G[3] += dy;
    }
  }
  return path;
}

std::vector<std::pair<double, double>> CopiesOfChain(const TMDIChild& w, const std::vector<tgCont>& path) {
  std::vector<std::pair<double, double>> shifts;
  if (path.empty()) return shifts;
  const tgCont& first = path.front();
  for (int i = 0; i < w.ElementCount; ++i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (w.IsDeleted(i)) continue;
    // Candidate shifts: the first entry laid on this element.
    std::vector<std::pair<double, double>> candidates;
    if (first.Kind == 1 && e.Kind == EK_LINE) {
      candidates.push_back({e.Line.X1 - first.G[0], e.Line.Y1 - first.G[1]});
      candidates.push_back({e.Line.X2 - first.G[0], e.Line.Y2 - first.G[1]});
    } else if (first.Kind != 1 && (e.Kind == EK_ARC || e.Kind == EK_CIRCLE) && Near(e.Arc.R, first.G[2])) {
      candidates.push_back({e.Arc.Cx - first.G[0], e.Arc.Cy - first.G[1]});
    }
    for (const auto& [dx, dy] : candidates) {
      if (std::hypot(dx, dy) < 0.001) continue;
      bool all = true;
      for (const tgCont& c : path) {
        bool found = false;
        for (int j = 0; j < w.ElementCount && !found; ++j) {
          const tgDrawBase& o = w.Elements[static_cast<std::size_t>(j)];
          found = !w.IsDeleted(j) && InCutSearchRange(o) && SameElementShifted(o, c, dx, dy);
        }
        if (!found) {
          all = false;
          break;
        }
      }
      bool known = false;
      for (const auto& s2 : shifts) known = known || (Near(s2.first, dx) && Near(s2.second, dy));
      if (all && !known) shifts.push_back({dx, dy});
    }
  }
  std::vector<std::pair<double, double>> out;
  for (const std::size_t k : NearestNextOrder(shifts.size(), 0, 0, [&](std::size_t i) { return shifts[i]; }))
    out.push_back(shifts[k]);
  return out;
}

CutPathResult ComputeCutOptionPath(int n) {
  CutPathResult result;
  result.Path.Pen = kPen;
  AddMove(result.Path, ToolMoveKind::kStop, 0, 0, 0, 0, false);
  LastWire(result).Option = n;
  return result;
}

CutPathResult ComputeCutInitialPointPath(double toolX, double toolY, double x, double y) {
  CutPathResult result;
  result.Path.Pen = kPen;
  AddStartHole(result.Path, toolX, toolY, x, y, false);
  result.EndX = x;
  result.EndY = y;
  return result;
}

void GenerateCutInitialPoint(TMDIChild&, double x, double y) {
  const CutPathResult r = ComputeCutInitialPointPath(CamJob().ToolX, CamJob().ToolY, x, y);
  AppendToLastStage(r);
  CamJob().ToolX = r.EndX;
  CamJob().ToolY = r.EndY;
}

bool ShapesCorrespond(const std::vector<tgCont>& lower, const std::vector<tgCont>& upper) {
  if (lower.empty() || lower.size() != upper.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i)
    if (lower[i].Kind != upper[i].Kind || (lower[i].Kind != 1 && lower[i].Kind != 2 && lower[i].Kind != 3)) return false;
  return true;
}

double TaperAngleOfShapes(const std::vector<tgCont>& lower, const std::vector<tgCont>& upper) {
  if (lower.empty() || upper.empty()) return 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, ux = 0, uy = 0, u2x = 0, u2y = 0;
  ContourElementEnds(lower.front(), x1, y1, x2, y2);
  ContourElementEnds(upper.front(), ux, uy, u2x, u2y);
  double across = 0;
  if (lower.front().Kind == 1) {
    double tx = 0, ty = 0;
    UnitVector(x1, y1, x2, y2, tx, ty);
    across = std::fabs((ux - x1) * -ty + (uy - y1) * tx);
  } else {
    across = std::fabs(upper.front().G[2] - lower.front().G[2]);
  }
  const double h = CutPostImage().TaperHeight();
  return h > 0 ? std::atan2(across, h) * 180 / kPi : 0;
}

namespace {

// The point of an arc entry at the fraction t of its way in the direction of
// travel.
void ArcPointAlong(const tgCont& e, double t, double& x, double& y) {
  const double a = e.Kind == 3 ? e.G[3] + t * Sweep(e) : e.G[4] - t * Sweep(e);
  x = e.G[0] + e.G[2] * std::cos(a);
  y = e.G[1] + e.G[2] * std::sin(a);
}

// The k-th of n equal pieces of an arc entry, in the direction of travel.
tgCont ArcPiece(const tgCont& e, int k, int n) {
  tgCont p = e;
  const double s = Sweep(e);
  if (e.Kind == 3) {
    p.G[3] = e.G[3] + s * k / n;
    p.G[4] = e.G[3] + s * (k + 1) / n;
  } else {
    p.G[4] = e.G[4] - s * k / n;
    p.G[3] = e.G[4] - s * (k + 1) / n;
  }
  return p;
}

// A control moves U and V straight from one block's values to the next while
// the lower end of the wire runs the block's arc, so the upper guide leaves
// an upper arc of another radius or centre between the block ends. The
// number of equal pieces a pair of corresponding arcs is cut in, so that the
// guide stays within this distance of the upper arc.
constexpr double kTaperArcDeviation = 0.0005;
constexpr int kTaperArcMaxPieces = 4096;

int TaperArcPieces(const tgCont& lower, const tgCont& upper) {
  if (lower.Kind != 2 && lower.Kind != 3) return 1;
  for (int n = 1;; n *= 2) {
    double worst = 0;
    for (int k = 0; k < n; ++k) {
      double lx0 = 0, ly0 = 0, ux0 = 0, uy0 = 0, lx1 = 0, ly1 = 0, ux1 = 0, uy1 = 0;
      ArcPointAlong(lower, static_cast<double>(k) / n, lx0, ly0);
      ArcPointAlong(upper, static_cast<double>(k) / n, ux0, uy0);
      ArcPointAlong(lower, static_cast<double>(k + 1) / n, lx1, ly1);
      ArcPointAlong(upper, static_cast<double>(k + 1) / n, ux1, uy1);
      for (const double f : {0.25, 0.5, 0.75}) {
        const double t = (k + f) / n;
        double lx = 0, ly = 0, ux = 0, uy = 0;
        ArcPointAlong(lower, t, lx, ly);
        ArcPointAlong(upper, t, ux, uy);
        const double gx = lx + (ux0 - lx0) + f * ((ux1 - lx1) - (ux0 - lx0));
        const double gy = ly + (uy0 - ly0) + f * ((uy1 - ly1) - (uy0 - ly0));
        worst = std::max(worst, PointDistance(gx, gy, ux, uy));
      }
    }
    if (worst <= kTaperArcDeviation || n >= kTaperArcMaxPieces) return n;
  }
}

}  // namespace

CutPathResult ComputeCutTaperPath(const CutTaperInput& in) {
  CutPathResult result;
  ToolPath& out = result.Path;
  out.Pen = kPen;
  const std::vector<tgCont>& lowerIn = in.Lower;
  const std::vector<tgCont>& upperIn = in.Upper;
  if (!ShapesCorrespond(lowerIn, upperIn)) {
    result.Refused = true;
    return result;
  }
  const double ax = in.Ax, ay = in.Ay;
  std::vector<tgCont> lower = lowerIn, upper = upperIn;
  // The stop before the last cut: both shapes split at the same place of
  // the same entry.
  std::vector<tgCont> probe = lower;
  std::size_t lastCut = SplitContourBeforeEnd(probe, in.StopLength);
  if (probe.size() == lower.size() + 1) {
    const std::size_t i = lastCut - 1;
    const double whole = ContourEntryLength(lower[i]);
    const double t = whole > 0 ? ContourEntryLength(probe[i]) / whole : 0;
    tgCont first = upper[i], second = upper[i];
    if (first.Kind == 1) {
      const double x = first.G[0] + t * (first.G[2] - first.G[0]), y = first.G[1] + t * (first.G[3] - first.G[1]);
      first.G[2] = second.G[0] = x;
      first.G[3] = second.G[1] = y;
    } else if (first.Kind == 3) {
      first.G[4] = second.G[3] = first.G[3] + t * Sweep(first);
    } else {
      first.G[3] = second.G[4] = first.G[4] - t * Sweep(first);
    }
    upper[i] = first;
    upper.insert(upper.begin() + static_cast<std::ptrdiff_t>(i) + 1, second);
    lower = probe;
  }
  // The upper guide's offset from the lower end of the wire.
  const auto uv = [&result](double lx, double ly, double ux, double uy) {
    WireWords& w = LastWire(result);
    w.HasUV = true;
    w.U = ux - lx;
    w.V = uy - ly;
  };
  double sx = 0, sy = 0, usx = 0, usy = 0, unused = 0;
  ContourElementEnds(lower.front(), sx, sy, unused, unused);
  ContourElementEnds(upper.front(), usx, usy, unused, unused);

  AddStartHole(out, in.ToolX, in.ToolY, ax, ay, true);
  ToolMove& on = AddMove(out, ToolMoveKind::kFeed, ax, ay, sx, sy, true);
  on.Comp = ToolComp::kOn;
  on.CompLeft = in.G41;
  uv(sx, sy, usx, usy);
  double length = PointDistance(ax, ay, sx, sy);
  double cx = sx, cy = sy;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (i == lastCut) AddMove(out, ToolMoveKind::kStop, cx, cy, cx, cy, false);
    double lx1 = 0, ly1 = 0, lx2 = 0, ly2 = 0, ux1 = 0, uy1 = 0, ux2 = 0, uy2 = 0;
    // Arcs in pieces where the upper guide would leave the upper arc.
    const int pieces = TaperArcPieces(lower[i], upper[i]);
    for (int k = 0; k < pieces; ++k) {
      const tgCont lo = pieces == 1 ? lower[i] : ArcPiece(lower[i], k, pieces);
      const tgCont up = pieces == 1 ? upper[i] : ArcPiece(upper[i], k, pieces);
      ContourElementEnds(lo, lx1, ly1, lx2, ly2);
      ContourElementEnds(up, ux1, uy1, ux2, uy2);
      AddEntry(out, lo, cx, cy, false);
      uv(lx2, ly2, ux2, uy2);
    }
    length += ContourEntryLength(lower[i]);
  }
  // The display: both shapes as given, the upper one in a pen of its own.
  for (const std::vector<tgCont>* shape : {&lowerIn, &upperIn})
    for (const tgCont& e : *shape) {
      double ex = 0, ey = 0;
      ToolMove& m = AddEntry(out, e, ex, ey, true);
      m.Written = false;
      m.Pen = static_cast<std::int16_t>(shape == &lowerIn ? kPen : kUpperPen);
    }
  AddMove(out, ToolMoveKind::kFeed, cx, cy, ax, ay, false).Comp = ToolComp::kOff;
  uv(ax, ay, ax, ay);
  AddMove(out, ToolMoveKind::kWireCut, ax, ay, ax, ay, false);
  length += PointDistance(cx, cy, ax, ay);
  result.Length = length;
  result.EndX = ax;
  result.EndY = ay;
  return result;
}

double GenerateCutTaperPath(TMDIChild&, const std::vector<tgCont>& lower, const std::vector<tgCont>& upper, double ax,
                            double ay, bool& matched) {
  CutTaperInput in;
  in.Lower = lower;
  in.Upper = upper;
  in.Ax = ax, in.Ay = ay;
  in.G41 = CutCam().G41;
  in.StopLength = CutPostImage().TabLength(std::clamp(CutCam().Material, 0, CutPost::kMaterials - 1));
  in.ToolX = CamJob().ToolX, in.ToolY = CamJob().ToolY;
  const CutPathResult r = ComputeCutTaperPath(in);
  matched = !r.Refused;
  if (r.Refused) return 0;
  AppendToLastStage(r);
  CamJob().ToolX = r.EndX;
  CamJob().ToolY = r.EndY;
  return r.Length;
}

void SetCutStage(const std::string& name, double ax, double ay, double length) {
  SetCamStage(name, ax, ay, ax, ay);
  CamJobState& j = CamJob();
  if (!j.Stages.empty()) j.Stages.back().Length = length;
  // The grid shows the length: list the row again.
  if (CamTab().StagesChanged) CamTab().StagesChanged();
}

namespace {

void OptionStage(int n) {
  if (CamJob().CamMode != 1) {
    platform::Beep();
    return;
  }
  std::string text = CutPostImage().OptionText(n);
  if (!text.empty()) text.pop_back();
  AddCamStage();
  AppendToLastStage(ComputeCutOptionPath(n));
  const CamJobState& job = CamJob();
  SetCutStage(text, job.ToolX, job.ToolY, 0);
}

}  // namespace

void AddOption1Stage() { OptionStage(1); }
void AddOption2Stage() { OptionStage(2); }

std::vector<std::string> ExpandCutProgram() {
  const CamJobState& job = CamJob();
  const CutPost& post = CutPostImage();
  std::vector<std::string> out{"%", "O0001"};
  for (int i = 0; i < CutPost::kLines; ++i)
    if (!post.HeaderLine(i).empty()) out.push_back(post.HeaderLine(i));
  for (const int stage : job.GridRows) {
    if (stage < 0 || stage >= static_cast<int>(job.Stages.size())) continue;
    for (const std::string& line : job.Stages[static_cast<std::size_t>(stage)].Lines) out.push_back(line);
  }
  for (int i = 0; i < CutPost::kLines; ++i)
    if (!post.FooterLine(i).empty()) out.push_back(post.FooterLine(i));
  out.push_back("%");
  for (std::string& line : out) line = ReplaceCutValues(line);
  return out;
}

bool WriteCutProgram(TMDIChild& w, const std::string& path) { return WriteNcProgram(w, path, ExpandCutProgram()); }

void WriteCutProgramAsked(TMDIChild& w) { WriteNcProgramAsked(w, 1, &WriteCutProgram); }

StartHoleRefusal StartHoleBesideElement(const tgDrawBase& e, double ax, double ay) {
  if (!ApproachPointFits(e, ax, ay)) return {0x220130, "開始穴位置を変更して下さい。"};
  double d = 1e300;
  if (e.Kind == EK_LINE) d = PointSegmentDistance(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, ax, ay);
  else if (e.Kind == EK_CIRCLE) d = std::fabs(PointDistance(ax, ay, e.Arc.Cx, e.Arc.Cy) - e.Arc.R);
  else if (e.Kind == EK_ARC) d = ArcDistance(e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.StartAngle, e.Arc.EndAngle, ax, ay);
  if (d < 0.001) return {0x220140, "開始穴が輪郭上にあります。"};
  return {};
}

StartHoleRefusal StartHoleBesideChain(const std::vector<tgCont>& chain, double ax, double ay, double wireOffset) {
  const double d = ContourDistance(chain, ax, ay);
  if (d < 0.001) return {0x220140, "開始穴が輪郭上にあります。"};
  if (d <= std::fabs(wireOffset)) return {0x3207A0, "アプローチ位置が近すぎます。"};
  return {};
}

int RunWireCutOnDrawing(const std::string& drawing, const std::string& out, double offset, double approach,
                        const std::string& postPath) {
  TMDIChild w;
  platform::RecordingCanvas canvas(1000, 800);
  ScreenRenderer renderer(w, canvas);
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  if (postPath.empty())
    CutPostImage() = MakeDefaultCutPost();
  else if (!CutPostImage().Load(postPath, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (offset >= 0) {
    if (offset > 5) {
      std::fprintf(stderr, "bad wire offset\n");
      return 2;
    }
    CutPostImage().SetDouble(CutPost::MaterialBase(0) + 8, offset);
  }
  CutCam() = CutCamState{};
  const std::string ext = std::filesystem::path(drawing).extension().string();
  if (ext == ".dxf" || ext == ".DXF")
    ImportCadImage(w, drawing, true, PanelImportSettings{});
  else if (ReadDrawingV8(w, drawing) != 1) {
    std::fprintf(stderr, "%s: cannot read\n", drawing.c_str());
    return 1;
  }
  ClearCamStages();
  CamJob().Format = CutPostImage().Format();
  CamJob().ToolX = CamJob().OriginX = 0;
  CamJob().ToolY = CamJob().OriginY = 0;
  SetCamMode(1);
  for (int i = 0; i < w.ElementCount; ++i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (w.IsDeleted(i) || (e.Kind != EK_LINE && e.Kind != EK_ARC)) continue;
    double mx = 0, my = 0, tx = 1, ty = 0;
    if (e.Kind == EK_LINE) {
      mx = (e.Line.X1 + e.Line.X2) / 2;
      my = (e.Line.Y1 + e.Line.Y2) / 2;
      UnitVector(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, tx, ty);
    } else {
      const double a = (e.Arc.StartAngle + e.Arc.EndAngle) / 2;
      mx = e.Arc.Cx + e.Arc.R * std::cos(a);
      my = e.Arc.Cy + e.Arc.R * std::sin(a);
      tx = -std::sin(a);
      ty = std::cos(a);
    }
    const double ax = mx - ty * approach, ay = my + tx * approach;
    // The start hole is taken as the contour command takes it: one it
    // refuses (on the element, on the chain, nearer it than the wire
    // offset) is refused here with the command's message.
    const auto refused = [&](const StartHoleRefusal& r) {
      if (r.Id == 0) return false;
      std::fprintf(stderr, "%s: start hole %g, %g: %s\n", drawing.c_str(), ax, ay, r.Text);
      return true;
    };
    if (refused(StartHoleBesideElement(e, ax, ay))) return 3;
    if (StartContourSearch(w, i, ax, ay, SearchSideOfTool(CutCam().ToLeft), false) != 1 || FollowContour(w) != 20)
      continue;
    std::vector<tgCont> path = WorkContour(w);
    SplitContourAtPoint(path, ax, ay);
    if (refused(StartHoleBesideChain(path, ax, ay, CutWireOffset()))) return 3;
    AddCamStage();
    const double length = GenerateCutContourPath(w, path, ax, ay);
    SetCutStage("contour", ax, ay, length);
    if (!WriteCutProgram(w, out)) {
      std::fprintf(stderr, "%s: cannot write\n", out.c_str());
      return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %zu lines, length %.1f mm, %.1f ms\n", out.c_str(), ExpandCutProgram().size(), length, ms);
    return 0;
  }
  std::fprintf(stderr, "%s: no closed contour\n", drawing.c_str());
  return 1;
}

}  // namespace qz
