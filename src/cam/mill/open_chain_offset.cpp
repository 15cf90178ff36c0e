#include "cam/mill/open_chain_offset.h"

#include <algorithm>
#include <cmath>

#include "appstate/text_utils.h"
#include "document/geometry.h"
#include "platform/text_cp932.h"

namespace qz {

namespace {

constexpr double kTiny = 0.00005;       // parallel, coincident, degenerate
constexpr double kGap = 0.0005;         // a gap that asks for a joining arc
constexpr double kFirstPass = 0.01;
constexpr double kPass = 2.0;
constexpr std::size_t kMaxEntries = 5000;
// How much nearer than the distance a result may come to the chain (the
// passes and trims work to 0.00005; their sum stays far below this).
constexpr double kReachSlack = 0.001;
constexpr double kPi = kTwoPi / 2;

struct Pt {
  double x = 0, y = 0;
};

Pt ArcPoint(double cx, double cy, double r, double a) { return {cx + r * std::cos(a), cy + r * std::sin(a)}; }

double Dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }

double AngleFrom(double cx, double cy, Pt p) {
  double a = std::atan2(p.y - cy, p.x - cx);
  if (a < 0) a += kTwoPi;
  return a;
}

bool IsArc(const tgCont& e) { return e.Kind == 2 || e.Kind == 3; }

Pt TravelStart(const tgCont& e) {
  if (e.Kind == 1) return {e.G[0], e.G[1]};
  return ArcPoint(e.G[0], e.G[1], e.G[2], e.Kind == 2 ? e.G[4] : e.G[3]);
}

Pt TravelEnd(const tgCont& e) {
  if (e.Kind == 1) return {e.G[2], e.G[3]};
  return ArcPoint(e.G[0], e.G[1], e.G[2], e.Kind == 2 ? e.G[3] : e.G[4]);
}

// A kind-2 arc of radius d about v from a to b, when the turn from a to b
// runs clockwise about v (the offset side lies outside the turn).
void AddJoiningArc(int prevKind, int nextKind, double d, Pt v, Pt from, Pt to, std::vector<tgCont>& out) {
  double a = AngleFrom(v.x, v.y, from), b = AngleFrom(v.x, v.y, to);
  if (std::fabs(a - b) > kPi) {
    if (std::fabs(a) < kTiny)
      a = kTwoPi;
    else if (std::fabs(b) < kTiny)
      b = kTwoPi;
    else if (a > b)
      a -= kTwoPi;
    else
      b -= kTwoPi;
  }
  const double span = std::fabs(a - b);
  if (span > kPi - kTiny && span < kPi + kTiny) {
    const int deciding = (prevKind == 2 || prevKind == 3) ? prevKind : nextKind;
    if (deciding == 2) return;
    // The clockwise half circle from `from` to `to`, round the far side.
    if (deciding == 3 && a < b) b -= kTwoPi;
  }
  if (!(a > b) || (a - b) * d < kGap) return;
  tgCont arc;
  arc.Kind = 2;
  arc.G[0] = v.x;
  arc.G[1] = v.y;
  arc.G[2] = d;
  arc.G[3] = b;
  arc.G[4] = a;
  NormalizeArcAngles(arc.G[3], arc.G[4]);
  out.push_back(arc);
}

// One pass: every entry moved d to its left, convex joints joined.
bool OffsetPass(const std::vector<tgCont>& in, std::vector<tgCont>& out, double d) {
  out.clear();
  Pt prevEnd;
  int prevKind = 0;
  bool hasPrev = false;
  for (tgCont e : in) {
    if (e.Kind == 1) {
      double ux = 0, uy = 0;
      UnitVector(e.G[0], e.G[1], e.G[2], e.G[3], ux, uy);
      const Pt v{e.G[0], e.G[1]};
      e.G[0] -= uy * d;
      e.G[1] += ux * d;
      e.G[2] -= uy * d;
      e.G[3] += ux * d;
      if (hasPrev && Dist(prevEnd, TravelStart(e)) > kGap) AddJoiningArc(prevKind, 1, d, v, prevEnd, TravelStart(e), out);
      out.push_back(e);
      prevEnd = TravelEnd(e);
    } else if (e.Kind == 2) {
      const Pt v = TravelStart(e);
      e.G[2] += d;
      if (hasPrev && Dist(prevEnd, TravelStart(e)) > kGap) AddJoiningArc(prevKind, 2, d, v, prevEnd, TravelStart(e), out);
      out.push_back(e);
      prevEnd = TravelEnd(e);
    } else if (e.Kind == 3) {
      const double r = e.G[2] - d;
      if (std::fabs(r) < kTiny) continue;  // vanishes; the joints stay as they were
      const Pt v = TravelStart(e);
      if (r >= kGap) {
        e.G[2] = r;
        if (hasPrev && Dist(prevEnd, TravelStart(e)) > kTiny) AddJoiningArc(prevKind, 3, d, v, prevEnd, TravelStart(e), out);
        out.push_back(e);
        prevEnd = TravelEnd(e);
      } else {
        // The arc would turn inside out: the path runs through its centre.
        const Pt centre{e.G[0], e.G[1]};
        if (hasPrev) AddJoiningArc(1, 3, d, v, prevEnd, centre, out);
        prevEnd = centre;
        prevKind = 3;
        if (out.size() >= kMaxEntries) return false;
        continue;
      }
    } else {
      continue;
    }
    hasPrev = true;
    prevKind = e.Kind;
    if (out.size() >= kMaxEntries) return false;
  }
  return true;
}

bool StrictlyInsideSegment(const tgCont& l, Pt p) { return FootWithinSegment(l.G[0], l.G[1], l.G[2], l.G[3], p.x, p.y); }
bool StrictlyInsideArc(const tgCont& a, Pt p) { return AngleInArc(a.G[0], a.G[1], a.G[3], a.G[4], p.x, p.y); }

// Two segments cross (touching ends count); the directions must not be
// parallel.
bool SegmentsCross(const tgCont& a, const tgCont& b) {
  const double ax = a.G[2] - a.G[0], ay = a.G[3] - a.G[1];
  const double bx = b.G[2] - b.G[0], by = b.G[3] - b.G[1];
  const double cross = ax * by - ay * bx;
  if (std::fabs(cross) < kTiny) return false;
  const double wx = b.G[0] - a.G[0], wy = b.G[1] - a.G[1];
  const double t = (wx * by - wy * bx) / cross;
  const double u = (wx * ay - wy * ax) / cross;
  return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// Whether entry i crosses entry j at the point the loop removal looks at.
bool EntriesCross(const tgCont& ei, const tgCont& ej) {
  Pt p1, p2;
  if (ei.Kind == 1 && ej.Kind == 1) return SegmentsCross(ei, ej);
  if (ei.Kind == 1) {
    if (IntersectLineCircle(ei.G[0], ei.G[1], ei.G[2], ei.G[3], ej.G[0], ej.G[1], ej.G[2], p1.x, p1.y, p2.x, p2.y) != 2)
      return false;
    const Pt p = ej.Kind == 2 ? p1 : p2;
    return StrictlyInsideSegment(ei, p) && StrictlyInsideArc(ej, p);
  }
  if (ej.Kind == 1) {
    if (IntersectLineCircle(ej.G[0], ej.G[1], ej.G[2], ej.G[3], ei.G[0], ei.G[1], ei.G[2], p1.x, p1.y, p2.x, p2.y) != 2)
      return false;
    const Pt p = ei.Kind == 2 ? p2 : p1;
    return StrictlyInsideSegment(ej, p) && StrictlyInsideArc(ei, p);
  }
  if (IntersectCircles(ei.G[0], ei.G[1], ei.G[2], ej.G[0], ej.G[1], ej.G[2], p1.x, p1.y, p2.x, p2.y) != 2) return false;
  const Pt p = (ei.Kind == 2 && ej.Kind == 3) ? p2 : p1;
  return StrictlyInsideArc(ei, p) && StrictlyInsideArc(ej, p);
}

// From each entry, the latest entry it crosses: everything between them
// is a loop and goes.
bool RemoveLoops(std::vector<tgCont>& c, std::size_t least) {
  for (std::size_t i = 0; i < c.size(); ++i) {
    for (;;) {
      std::size_t found = 0;
      for (std::size_t j = c.size(); j-- > i + 2;) {
        if (EntriesCross(c[i], c[j])) {
          found = j;
          break;
        }
      }
      if (found == 0) break;
      c.erase(c.begin() + static_cast<long>(i) + 1, c.begin() + static_cast<long>(found));
    }
  }
  return c.size() >= least;
}

void SetEnd(tgCont& e, Pt p, bool raiseEnd) {
  if (e.Kind == 1) {
    e.G[2] = p.x;
    e.G[3] = p.y;
    return;
  }
  (e.Kind == 2 ? e.G[3] : e.G[4]) = AngleFrom(e.G[0], e.G[1], p);
  if (e.G[3] > e.G[4]) {
    if (raiseEnd)
      e.G[4] += kTwoPi;
    else
      e.G[3] -= kTwoPi;
  }
  NormalizeArcAngles(e.G[3], e.G[4]);
}

void SetStart(tgCont& e, Pt p) {
  if (e.Kind == 1) {
    e.G[0] = p.x;
    e.G[1] = p.y;
    return;
  }
  (e.Kind == 2 ? e.G[4] : e.G[3]) = AngleFrom(e.G[0], e.G[1], p);
  if (e.G[3] > e.G[4]) e.G[3] -= kTwoPi;
  NormalizeArcAngles(e.G[3], e.G[4]);
}

// The joint point of two neighbours; false when there is none.
bool JointPoint(const tgCont& prev, const tgCont& cur, Pt& p) {
  Pt p1, p2;
  if (prev.Kind == 1 && cur.Kind == 1) {
    if (Dist(TravelEnd(prev), TravelStart(cur)) < kTiny) return false;
    return IntersectLines(prev.G[0], prev.G[1], prev.G[2], prev.G[3], cur.G[0], cur.G[1], cur.G[2], cur.G[3], p.x, p.y) != 0;
  }
  if (prev.Kind == 1) {
    const int n = IntersectLineCircle(prev.G[0], prev.G[1], prev.G[2], prev.G[3], cur.G[0], cur.G[1], cur.G[2], p1.x,
                                      p1.y, p2.x, p2.y);
    if (n == 0) return false;
    p = (n == 1 || cur.Kind == 2) ? p1 : p2;
    return true;
  }
  if (cur.Kind == 1) {
    const int n = IntersectLineCircle(cur.G[0], cur.G[1], cur.G[2], cur.G[3], prev.G[0], prev.G[1], prev.G[2], p1.x,
                                      p1.y, p2.x, p2.y);
    if (n == 0) return false;
    p = (n == 1 || prev.Kind == 3) ? p1 : p2;
    return true;
  }
  const bool sameKind = prev.Kind == cur.Kind;
  if (sameKind && Dist({prev.G[0], prev.G[1]}, {cur.G[0], cur.G[1]}) < kTiny) return false;
  const int n = IntersectCircles(prev.G[0], prev.G[1], prev.G[2], cur.G[0], cur.G[1], cur.G[2], p1.x, p1.y, p2.x, p2.y);
  if (n == 0) return false;
  p = (n == 1 || sameKind) ? p1 : p2;
  return true;
}

bool Degenerate(const tgCont& e) {
  if (e.Kind == 1) return Dist(TravelStart(e), TravelEnd(e)) < kTiny;
  return std::fabs(e.G[4] - e.G[3]) < kTiny;
}

bool TrimJoints(std::vector<tgCont>& c, std::size_t least) {
  for (std::size_t i = 1; i < c.size(); ++i) {
    Pt p;
    if (JointPoint(c[i - 1], c[i], p)) {
      SetEnd(c[i - 1], p, c[i - 1].Kind == 3 && c[i].Kind == 1);
      SetStart(c[i], p);
    }
    if (Degenerate(c[i - 1])) {
      c.erase(c.begin() + static_cast<long>(i) - 1);
      --i;
      if (i == 0) continue;
    }
    if (i < c.size() && Degenerate(c[i])) {
      c.erase(c.begin() + static_cast<long>(i));
      --i;
    }
  }
  return c.size() >= least;
}

// Nearest distance between two entries: their ends against each other,
// their crossings, and the points where one faces the other straight on.
struct Box {
  double x0, y0, x1, y1;
};

Box BoxOf(const tgCont& e) {
  if (e.Kind == 1)
    return {std::min(e.G[0], e.G[2]), std::min(e.G[1], e.G[3]), std::max(e.G[0], e.G[2]), std::max(e.G[1], e.G[3])};
  return {e.G[0] - e.G[2], e.G[1] - e.G[2], e.G[0] + e.G[2], e.G[1] + e.G[2]};
}

double BoxGap(const Box& a, const Box& b) {
  const double dx = std::max({0.0, a.x0 - b.x1, b.x0 - a.x1});
  const double dy = std::max({0.0, a.y0 - b.y1, b.y0 - a.y1});
  return std::hypot(dx, dy);
}

bool OnArc(const tgCont& a, Pt p) { return AngleInArcTolerant(a.G[0], a.G[1], a.G[3], a.G[4], p.x, p.y); }

bool OnSegment(const tgCont& l, Pt p) { return FootOnSegment(l.G[0], l.G[1], l.G[2], l.G[3], p.x, p.y); }

double PointToEntry(Pt p, const tgCont& e) {
  if (e.Kind == 1) return PointSegmentDistance(e.G[0], e.G[1], e.G[2], e.G[3], p.x, p.y);
  return ArcDistance(e.G[0], e.G[1], e.G[2], e.G[3], e.G[4], p.x, p.y);
}

double EntryDistance(const tgCont& a, const tgCont& b) {
  double best = std::min({PointToEntry(TravelStart(a), b), PointToEntry(TravelEnd(a), b), PointToEntry(TravelStart(b), a),
                          PointToEntry(TravelEnd(b), a)});
  Pt p1, p2;
  if (a.Kind == 1 && b.Kind == 1) {
    if (SegmentsCross(a, b)) return 0;
    return best;
  }
  if (a.Kind == 1 || b.Kind == 1) {
    const tgCont& l = a.Kind == 1 ? a : b;
    const tgCont& c = a.Kind == 1 ? b : a;
    const int n = IntersectLineCircle(l.G[0], l.G[1], l.G[2], l.G[3], c.G[0], c.G[1], c.G[2], p1.x, p1.y, p2.x, p2.y);
    if ((n >= 1 && OnSegment(l, p1) && OnArc(c, p1)) || (n == 2 && OnSegment(l, p2) && OnArc(c, p2))) return 0;
    // The arc point facing the line.
    double fx = 0, fy = 0;
    PerpendicularFoot(l.G[0], l.G[1], l.G[2], l.G[3], c.G[0], c.G[1], fx, fy);
    const double h = std::hypot(fx - c.G[0], fy - c.G[1]);
    if (h > kTiny) {
      const Pt q{c.G[0] + c.G[2] * (fx - c.G[0]) / h, c.G[1] + c.G[2] * (fy - c.G[1]) / h};
      if (OnArc(c, q)) best = std::min(best, PointToEntry(q, l));
    }
    return best;
  }
  const int n = IntersectCircles(a.G[0], a.G[1], a.G[2], b.G[0], b.G[1], b.G[2], p1.x, p1.y, p2.x, p2.y);
  if ((n >= 1 && OnArc(a, p1) && OnArc(b, p1)) || (n == 2 && OnArc(a, p2) && OnArc(b, p2))) return 0;
  const double l = std::hypot(b.G[0] - a.G[0], b.G[1] - a.G[1]);
  if (l > kTiny) {
    const double ux = (b.G[0] - a.G[0]) / l, uy = (b.G[1] - a.G[1]) / l;
    for (double s : {1.0, -1.0}) {
      const Pt qa{a.G[0] + s * a.G[2] * ux, a.G[1] + s * a.G[2] * uy};
      if (OnArc(a, qa)) best = std::min(best, PointToEntry(qa, b));
      const Pt qb{b.G[0] + s * b.G[2] * ux, b.G[1] + s * b.G[2] * uy};
      if (OnArc(b, qb)) best = std::min(best, PointToEntry(qb, a));
    }
  } else {
    // Same centre: the radii apart where the two ranges overlap.
    const double mid = (b.G[3] + b.G[4]) / 2;
    if (OnArc(a, ArcPoint(b.G[0], b.G[1], b.G[2], b.G[3])) || OnArc(a, ArcPoint(b.G[0], b.G[1], b.G[2], b.G[4])) ||
        OnArc(b, ArcPoint(a.G[0], a.G[1], a.G[2], a.G[3])) || OnArc(a, ArcPoint(b.G[0], b.G[1], b.G[2], mid)))
      best = std::min(best, std::fabs(a.G[2] - b.G[2]));
  }
  return best;
}

// Whether the offset `path` keeps `reach` from every entry of `chain` and
// does not cross itself.
bool ToolPasses(const std::vector<tgCont>& path, const std::vector<tgCont>& chain, double reach) {
  std::vector<Box> pathBoxes, chainBoxes;
  for (const tgCont& e : path) pathBoxes.push_back(BoxOf(e));
  for (const tgCont& e : chain) chainBoxes.push_back(BoxOf(e));
  const double need = reach - kReachSlack;
  for (std::size_t i = 0; i < path.size(); ++i)
    for (std::size_t j = 0; j < chain.size(); ++j)
      if (BoxGap(pathBoxes[i], chainBoxes[j]) < need && EntryDistance(path[i], chain[j]) < need) return false;
  for (std::size_t i = 0; i < path.size(); ++i)
    for (std::size_t j = i + 2; j < path.size(); ++j)
      if (BoxGap(pathBoxes[i], pathBoxes[j]) == 0 && EntryDistance(path[i], path[j]) < 1e-9) return false;
  return true;
}

void Reverse(std::vector<tgCont>& chain) {
  std::reverse(chain.begin(), chain.end());
  for (tgCont& e : chain) {
    if (e.Kind == 1) {
      std::swap(e.G[0], e.G[2]);
      std::swap(e.G[1], e.G[3]);
    } else if (e.Kind == 2 || e.Kind == 3) {
      e.Kind = 5 - e.Kind;
    }
  }
}

// The last point along `path` at distance r from c: the entry's index and
// the point; false when the path never comes to that circle.
bool LastOnCircle(const std::vector<tgCont>& path, Pt c, double r, std::size_t& index, Pt& at) {
  for (std::size_t i = path.size(); i-- > 0;) {
    const tgCont& e = path[i];
    double best = -1;
    if (e.Kind == 1) {
      const double dx = e.G[2] - e.G[0], dy = e.G[3] - e.G[1], fx = e.G[0] - c.x, fy = e.G[1] - c.y;
      const double a = dx * dx + dy * dy, b = 2 * (fx * dx + fy * dy), k = fx * fx + fy * fy - r * r;
      const double disc = b * b - 4 * a * k;
      if (a > 0 && disc >= 0)
        for (double t : {(-b - std::sqrt(disc)) / (2 * a), (-b + std::sqrt(disc)) / (2 * a)})
          if (t >= 0 && t <= 1 && t > best) {
            best = t;
            at = {e.G[0] + t * dx, e.G[1] + t * dy};
          }
    } else if (IsArc(e)) {
      const double l = Dist({e.G[0], e.G[1]}, c), big = e.G[2];
      const double sweep = e.G[4] - e.G[3], start = e.Kind == 3 ? e.G[3] : e.G[4];
      if (l > kTiny && sweep > kTiny && l <= big + r && l >= std::fabs(big - r)) {
        const double towards = std::atan2(c.y - e.G[1], c.x - e.G[0]);
        const double h = std::acos(std::clamp((big * big + l * l - r * r) / (2 * big * l), -1.0, 1.0));
        for (double a : {towards - h, towards + h}) {
          double u = std::fmod(e.Kind == 3 ? a - start : start - a, kTwoPi);
          if (u < 0) u += kTwoPi;
          if (u > sweep && kTwoPi - u < 1e-9) u = 0;
          if (u <= sweep && u / sweep > best) {
            best = u / sweep;
            at = ArcPoint(e.G[0], e.G[1], big, a);
          }
        }
      }
    }
    if (best >= 0) {
      index = i;
      return true;
    }
  }
  return false;
}

// The path from its last point at distance d from c on: where the chain
// turns away from the tool at a convex corner soon after its start, the
// offset of its first entries comes nearer than d to the chain's start
// (three 5 mm steps with a radius of 8: the tool cannot stand beside the
// first step at all), and the path round the corners begins where it
// leaves the circle of radius d about the start.
bool ClipHead(std::vector<tgCont>& path, Pt c, double d, std::size_t least) {
  std::size_t i = 0;
  Pt at;
  if (!LastOnCircle(path, c, d, i, at)) return false;
  path.erase(path.begin(), path.begin() + static_cast<long>(i));
  SetStart(path.front(), at);
  if (Degenerate(path.front())) path.erase(path.begin());
  return path.size() >= least;
}

OpenOffsetResult OffsetLeftBy(std::vector<tgCont>& chain, double d, bool& clipped) {
  clipped = false;
  std::vector<tgCont> work = chain, scratch;
  // A chain of one entry stays one; a longer one keeps at least two.
  const std::size_t least = std::min<std::size_t>(2, chain.size());
  double done = kFirstPass, pass = kFirstPass;
  for (;;) {
    if (!OffsetPass(work, scratch, pass)) return OpenOffsetResult::kTooManyEntries;
    if (!RemoveLoops(scratch, least) || !TrimJoints(scratch, least)) return OpenOffsetResult::kFailed;
    for (tgCont& e : scratch)
      if (IsArc(e)) NormalizeArcAngles(e.G[3], e.G[4]);
    work.swap(scratch);
    if (done == d) break;
    pass = kPass;
    done += kPass;
    if (done > d) {
      pass = d - (done - kPass);
      done = d;
    }
  }
  if (!ToolPasses(work, chain, d)) {
    // Cut at the circles of radius d about the chain's two ends: a path
    // that keeps the distance from there on is the way round the corners.
    clipped = true;
    if (!ClipHead(work, TravelStart(chain.front()), d, least)) return OpenOffsetResult::kToolCannotPass;
    Reverse(work);
    const bool tail = ClipHead(work, TravelEnd(chain.back()), d, least);
    Reverse(work);
    if (!tail || !ToolPasses(work, chain, d)) return OpenOffsetResult::kToolCannotPass;
  }
  chain.swap(work);
  return OpenOffsetResult::kDone;
}

// A tool exactly as wide as a gap of the chain (a comb's 3 mm gaps, D3)
// stands in it touching both walls: the walls' offsets meet head on, and
// the offset either fails or is cut back to the middle of the chain. An
// offset a hundredth of a micrometre short of the distance (the kernel's
// tolerance) takes the gap as the fit it is; it is used where the offset by
// the distance itself fails or had to be cut at the chain's ends and the
// shorter one goes through whole.
constexpr double kExactFit = 1e-5;

OpenOffsetResult OffsetLeft(std::vector<tgCont>& chain, double d) {
  std::vector<tgCont> work = chain;
  bool clipped = false;
  const OpenOffsetResult r = OffsetLeftBy(work, d, clipped);
  if ((r == OpenOffsetResult::kDone && !clipped) || r == OpenOffsetResult::kTooManyEntries || d <= 2 * kExactFit) {
    if (r == OpenOffsetResult::kDone) chain.swap(work);
    return r;
  }
  std::vector<tgCont> fit = chain;
  bool fitClipped = false;
  if (OffsetLeftBy(fit, d - kExactFit, fitClipped) == OpenOffsetResult::kDone && !fitClipped) {
    chain.swap(fit);
    return OpenOffsetResult::kDone;
  }
  if (r == OpenOffsetResult::kDone) chain.swap(work);
  return r;
}

// The unit tangents of an entry's travel at its start and at its end.
void Tangents(const tgCont& e, Pt& start, Pt& end) {
  if (e.Kind == 1) {
    const double l = Dist(TravelStart(e), TravelEnd(e));
    start = end = l > 0 ? Pt{(e.G[2] - e.G[0]) / l, (e.G[3] - e.G[1]) / l} : Pt{};
  } else if (e.Kind == 3) {
    start = {-std::sin(e.G[3]), std::cos(e.G[3])};
    end = {-std::sin(e.G[4]), std::cos(e.G[4])};
  } else {
    start = {std::sin(e.G[4]), -std::cos(e.G[4])};
    end = {std::sin(e.G[3]), -std::cos(e.G[3])};
  }
}

// The foot of p on the entry when it lies inside it (not at or beyond an
// end): where a tool centre at p stands square to the piece.
bool FootInside(const tgCont& e, Pt p, Pt& foot) {
  constexpr double kMargin = 1e-6;
  if (e.Kind == 1) {
    const double dx = e.G[2] - e.G[0], dy = e.G[3] - e.G[1], l = std::hypot(dx, dy);
    if (l < 2 * kMargin) return false;
    const double t = ((p.x - e.G[0]) * dx + (p.y - e.G[1]) * dy) / l;
    if (t <= kMargin || t >= l - kMargin) return false;
    foot = {e.G[0] + t * dx / l, e.G[1] + t * dy / l};
    return true;
  }
  if (!IsArc(e)) return false;
  const double l = Dist({e.G[0], e.G[1]}, p);
  if (l < kTiny || e.G[2] < kTiny) return false;
  double a = AngleFrom(e.G[0], e.G[1], p) - e.G[3];
  a -= kTwoPi * std::floor(a / kTwoPi);
  const double margin = kMargin / e.G[2];
  if (a <= margin || a >= e.G[4] - e.G[3] - margin) return false;
  foot = {e.G[0] + e.G[2] * (p.x - e.G[0]) / l, e.G[1] + e.G[2] * (p.y - e.G[1]) / l};
  return true;
}

Box PointBox(Pt p) { return {p.x, p.y, p.x, p.y}; }

}  // namespace

bool ChainCrossesItself(const std::vector<tgCont>& chain) {
  for (std::size_t i = 0; i < chain.size(); ++i)
    for (std::size_t j = chain.size(); j-- > i + 2;)
      if (EntriesCross(chain[i], chain[j])) return true;
  return false;
}

bool ClosedChainCrossesItself(const std::vector<tgCont>& chain) {
  if (chain.size() < 4) return false;
  return ChainCrossesItself(std::vector<tgCont>(chain.begin() + 1, chain.end())) ||
         ChainCrossesItself(std::vector<tgCont>(chain.begin(), chain.end() - 1));
}

OpenOffsetResult OffsetOpenChainQuiet(std::vector<tgCont>& chain, double d) {
  if (chain.empty()) return OpenOffsetResult::kFailed;
  if (!(std::fabs(d) >= kTiny)) return OpenOffsetResult::kTooSmall;
  if (d > 0) return OffsetLeft(chain, d);
  // To the right: the chain turned round is offset to its left.
  std::vector<tgCont> turned = chain;
  Reverse(turned);
  const OpenOffsetResult r = OffsetLeft(turned, -d);
  if (r != OpenOffsetResult::kDone) return r;
  Reverse(turned);
  chain.swap(turned);
  return r;
}

bool ToolBridgesAGap(const std::vector<tgCont>& chain, const std::vector<tgCont>& path, double d) {
  if (chain.size() < 3 || path.size() < 2 || !(std::fabs(d) >= kTiny)) return false;
  // Looked at with the tool on the left of the travel.
  std::vector<tgCont> c = chain, p = path;
  if (d < 0) {
    Reverse(c);
    Reverse(p);
    d = -d;
  }
  const double reach = d + kReachSlack;
  const std::size_t n = c.size();
  std::vector<Box> boxes;
  for (const tgCont& e : c) boxes.push_back(BoxOf(e));
  // The pieces the tool runs along somewhere: a point of the path stands
  // square to a point inside the piece, the distance away.
  std::vector<bool> followed(n, false);
  for (const tgCont& e : p) {
    if (e.Kind != 1 && !IsArc(e)) continue;
    const Box eb = BoxOf(e);
    constexpr int kSamples = 32;
    for (std::size_t i = 0; i < n; ++i) {
      if (followed[i] || BoxGap(eb, boxes[i]) > reach) continue;
      for (int k = 0; k <= kSamples && !followed[i]; ++k) {
        const double t = static_cast<double>(k) / kSamples;
        Pt q;
        if (e.Kind == 1) {
          q = {e.G[0] + t * (e.G[2] - e.G[0]), e.G[1] + t * (e.G[3] - e.G[1])};
        } else {
          q = ArcPoint(e.G[0], e.G[1], e.G[2], e.G[3] + t * (e.G[4] - e.G[3]));
        }
        Pt foot;
        if (FootInside(c[i], q, foot) && Dist(q, foot) <= reach) followed[i] = true;
      }
    }
  }
  // The convex corners: the chain turns away from the tool there.
  std::vector<bool> convex(n, false);  // convex[v]: between pieces v - 1 and v
  for (std::size_t v = 1; v < n; ++v) {
    Pt s0, e0, s1, e1;
    Tangents(c[v - 1], s0, e0);
    Tangents(c[v], s1, e1);
    convex[v] = e0.x * s1.y - e0.y * s1.x < -1e-9;
  }
  // At every joint of the path, the convex corners and arcs the tool stands
  // on, in the chain's order: first piece after each, last piece before.
  for (std::size_t k = 1; k < p.size(); ++k) {
    const Pt at = TravelStart(p[k]);
    std::vector<std::pair<std::size_t, std::size_t>> contacts;  // the pieces after and before it
    for (std::size_t i = 0; i < n; ++i) {
      if (BoxGap(PointBox(at), boxes[i]) > reach) continue;
      if (i > 0 && convex[i] && Dist(at, TravelStart(c[i])) <= reach) contacts.push_back({i, i - 1});
      Pt foot;
      if (c[i].Kind == 2 && FootInside(c[i], at, foot) && Dist(at, foot) <= reach) contacts.push_back({i + 1, i - 1});
    }
    for (std::size_t a = 0; a < contacts.size(); ++a)
      for (std::size_t b = 0; b < contacts.size(); ++b) {
        const std::size_t first = contacts[a].first, last = contacts[b].second;
        if (contacts[b].second + 1 == 0 || first > last || last - first + 1 < 3 || last >= n) continue;
        bool bridged = true;
        for (std::size_t i = first; i <= last && bridged; ++i) bridged = !followed[i];
        if (bridged) return true;
      }
  }
  return false;
}

const char* OpenOffsetMessage(OpenOffsetResult result) {
  switch (result) {
    case OpenOffsetResult::kTooManyEntries: return "輪郭構成要素超過";
    case OpenOffsetResult::kFailed:
    case OpenOffsetResult::kToolCannotPass: return "輪郭オフセットに失敗しました。";
    default: return "";
  }
}

bool OffsetOpenChain(std::vector<tgCont>& chain, double d) {
  const OpenOffsetResult r = OffsetOpenChainQuiet(chain, d);
  const std::string message = OpenOffsetMessage(r);
  if (!message.empty()) ShowErrorText(platform::Jp(message.c_str()));
  return r == OpenOffsetResult::kDone;
}

}  // namespace qz
