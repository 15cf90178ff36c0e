#include "kernel/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_pair_intersect.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/edge_marks.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/pocket/pocket.h"
#include "kernel/pocket_rest.h"
#include "kernel/loop/profile_booleans.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"
#include "kernel/pocket/zigzag_pocket.h"

namespace kernel {

namespace {

// Owning wrappers so that every early return frees what was built.
struct ProfileDeleter {
  void operator()(KernelProfile* p) const { FreeProfile(p); }
};
using ProfilePtr = std::unique_ptr<KernelProfile, ProfileDeleter>;
struct ProfileListDeleter {
  void operator()(KernelList* l) const { ListDestroyWith(l, FreeProfileData); }
};
using ProfileListPtr = std::unique_ptr<KernelList, ProfileListDeleter>;

// The signed area of a bulge piece beyond its chord.
double BulgeSegmentArea(const ContourVertex& a, const ContourVertex& b) {
  if (a.bulge == 0) return 0;
  const double c = std::hypot(b.x - a.x, b.y - a.y);
  const double theta = 4 * std::atan(a.bulge);
  const double r = c / (2 * std::sin(std::fabs(theta) / 2));
  const double segment = 0.5 * r * r * (std::fabs(theta) - std::sin(std::fabs(theta)));
  return a.bulge > 0 ? segment : -segment;
}

KernelLoop* LoopOfContour(const Contour& contour) {
  KernelList* edges = ListCreate();
  if (!edges) return nullptr;
  const size_t n = contour.size();
  for (size_t i = 0; i < n; ++i) {
    const ContourVertex& v = contour[i];
    const ContourVertex& w = contour[(i + 1) % n];
    const Point2 s{v.x, v.y}, e{w.x, w.y};
    if (Point2Equal(&s, &e)) continue;  // repeated vertices carry no piece
    KernelCurve* c = v.bulge == 0 ? NewLineCurve(&s, &e) : NewArcCurveByBulge(&s, &e, v.bulge);
    KernelEdge* edge = c ? NewEdge(nullptr, c, 1) : nullptr;
    if (!edge || !ListAppend(edges, edge)) {
      if (edge) FreeEdge(edge);
      else FreeCurve(c);
      ListDestroyWith(edges, FreeEdgeData);
      return nullptr;
    }
  }
  KernelLoop* loop = NewLoop(nullptr, edges);
  if (!loop) ListDestroyWith(edges, FreeEdgeData);
  return loop;
}

// Piece index of every edge of a loop built from a contour.
std::vector<int32_t> PieceIndices(const Contour& contour) {
  std::vector<int32_t> index;
  const size_t n = contour.size();
  for (size_t i = 0; i < n; ++i) {
    const Point2 s{contour[i].x, contour[i].y}, e{contour[(i + 1) % n].x, contour[(i + 1) % n].y};
    if (!Point2Equal(&s, &e)) index.push_back(static_cast<int32_t>(i));
  }
  return index;
}

// A profile over the region, outer loop counter-clockwise, islands clockwise.
KernelProfile* ProfileOfRegion(const Region& region) {
  KernelList* loops = ListCreate();
  if (!loops) return nullptr;
  bool ok = true;
  auto add = [&](const Contour& c, bool outer) {
    KernelLoop* l = ok ? LoopOfContour(c) : nullptr;
    if (!l || !ListAppend(loops, l)) {
      FreeLoop(l);
      ok = false;
      return;
    }
    SetLoopOrientation(l, outer);
  };
  add(region.outer, true);
  for (const Contour& c : region.islands) add(c, false);
  KernelProfile* p = ok ? NewProfile(loops) : nullptr;
  if (!p) ListDestroyWith(loops, FreeLoopData);
  return p;
}

// Appends the pieces of one edge's curve stretch in running order: a piece
// sweeping more than a half circle is given as two halves.
bool AppendEdgeVertices(const KernelEdge* e, Contour* out) {
  const CurveParam s = EdgeStartParam(e), t = EdgeEndParam(e);
  Point2 ps, pt;
  if (!EdgePointAt(e, &s, &ps) || !EdgePointAt(e, &t, &pt)) return false;
  if (e->curve->kind == kCurveLine) {
    out->push_back({ps.x, ps.y, 0});
    return true;
  }
  if (e->curve->kind != kCurveArc) return false;
  // The sweep from the centre and the running sense: an arc's parameter
  // need not run with the angle, so a point at the middle parameter is not
  // the middle of the arc, and a bulge taken from it bends the arc off its
  // circle.
  Point2 c, tangent;
  double r = 0;
  if (!ArcCurveCentre(e->curve, &c) || !ArcCurveRadius(e->curve, &r) || !EdgeStartTangent(e, &tangent)) return false;
  const bool ccw = (ps.x - c.x) * tangent.y - (ps.y - c.y) * tangent.x > 0;
  const double a0 = std::atan2(ps.y - c.y, ps.x - c.x), a1 = std::atan2(pt.y - c.y, pt.x - c.x);
  double sweep = std::fmod(ccw ? a1 - a0 : a0 - a1, 2 * kPi);
  if (sweep < 0) sweep += 2 * kPi;
  if (sweep < 1e-12) sweep = 2 * kPi;  // a whole circle
  const double sign = ccw ? 1 : -1;
  if (sweep <= kPi) {
    out->push_back({ps.x, ps.y, sign * std::tan(sweep / 4)});
    return true;
  }
  const double am = a0 + sign * sweep / 2;
  out->push_back({ps.x, ps.y, sign * std::tan(sweep / 8)});
  out->push_back({c.x + r * std::cos(am), c.y + r * std::sin(am), sign * std::tan(sweep / 8)});
  return true;
}

bool ContourOfLoop(const KernelLoop* loop, Contour* out) {
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next)
    if (!AppendEdgeVertices(static_cast<const KernelEdge*>(n->data), out)) return false;
  return !out->empty();
}

RegionsResult RegionsOf(KernelList* profiles) {
  RegionsResult result;
  for (ListNode* n = ListFirst(profiles); n; n = n->next) {
    const auto* p = static_cast<const KernelProfile*>(n->data);
    Region r;
    bool outer = true;
    for (ListNode* m = ListFirst(p->loops); m; m = m->next, outer = false) {
      const auto* l = static_cast<const KernelLoop*>(m->data);
      if (!l->closed) continue;
      Contour c;
      if (!ContourOfLoop(l, &c)) return {GeometryStatus::kFailed, {}};
      if (outer) r.outer = std::move(c);
      else r.islands.push_back(std::move(c));
    }
    if (!r.outer.empty()) result.regions.push_back(std::move(r));
  }
  return result;
}

GeometryStatus CheckContour(const Contour& contour) {
  if (contour.size() < 2) return GeometryStatus::kEmptyInput;
  for (const ContourVertex& v : contour) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.bulge)) return GeometryStatus::kBadNumber;
    if (std::fabs(v.x) > kMaxCoordinate || std::fabs(v.y) > kMaxCoordinate) return GeometryStatus::kOutOfRange;
  }
  return GeometryStatus::kOk;
}

// Contacts of two loops' edges whose boxes meet, found by a sweep over x;
// with the same loop twice, neighbouring edges may share their joint and
// nothing else.
template <class Fn>
bool ForEachContact(const KernelLoop* a, const KernelLoop* b, Fn&& fn) {
  struct Item {
    const KernelEdge* e;
    int32_t index;
    bool second;
  };
  std::vector<Item> items;
  int32_t i = 0;
  for (ListNode* n = ListFirst(a->edges); n; n = n->next) items.push_back({static_cast<KernelEdge*>(n->data), i++, false});
  const int32_t count_a = i;
  if (a != b) {
    i = 0;
    for (ListNode* n = ListFirst(b->edges); n; n = n->next) items.push_back({static_cast<KernelEdge*>(n->data), i++, true});
  }
  std::sort(items.begin(), items.end(),
            [](const Item& x, const Item& y) { return x.e->curve->box.xmin < y.e->curve->box.xmin; });
  const double pad = CoarseTolerance();
  KernelList* list = ListCreate();
  if (!list) return false;
  bool ok = true;
  for (size_t p = 0; p < items.size() && ok; ++p) {
    const CurveBox& bp = items[p].e->curve->box;
    for (size_t q = p + 1; q < items.size() && ok; ++q) {
      const CurveBox& bq = items[q].e->curve->box;
      if (bq.xmin > bp.xmax + pad) break;
      if (a != b && items[p].second == items[q].second) continue;
      if (bq.ymin > bp.ymax + pad || bq.ymax < bp.ymin - pad) continue;
      const Item& x = items[p].second ? items[q] : items[p];
      const Item& y = items[p].second ? items[p] : items[q];
      const int k = IntersectCurves(x.e->curve, y.e->curve, 0, 0, list);
      for (ListNode* r = ListFirst(list); r; r = r->next)
        ok = ok && fn(x.index, y.index, static_cast<const CurveIntersection*>(r->data), k, count_a);
      ListDestroyWith(list, FreeIntersectionRecord);
      list = ListCreate();
      if (!list) return false;
    }
  }
  ListDestroy(list);
  return ok;
}

// True when a closed loop crosses or touches itself anywhere but at the
// joints of neighbouring edges.
bool SelfIntersects(const KernelLoop* loop) {
  std::vector<Point2> starts;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    Point2 p;
    EdgeStartPoint(static_cast<const KernelEdge*>(n->data), &p);
    starts.push_back(p);
  }
  const int32_t count = static_cast<int32_t>(starts.size());
  const double near = 10 * CoarseTolerance();
  bool found = false;
  ForEachContact(loop, loop, [&](int32_t i, int32_t j, const CurveIntersection* r, int, int32_t) {
    const Point2 p{r->x, r->y};
    const int32_t lo = std::min(i, j), hi = std::max(i, j);
    // The joint of lo and hi: the start of hi, or of lo when hi wraps round.
    const bool at_start_of_hi = hi - lo == 1 && Point2Distance(&p, &starts[static_cast<size_t>(hi)]) <= near;
    const bool at_start_of_lo =
        lo == 0 && hi == count - 1 && Point2Distance(&p, &starts[static_cast<size_t>(lo)]) <= near;
    if (at_start_of_hi || at_start_of_lo) return true;
    found = true;
    return false;
  });
  return found;
}

}  // namespace

double ContourArea(const Contour& contour) {
  double area = 0;
  const size_t n = contour.size();
  for (size_t i = 0; i < n; ++i) {
    const ContourVertex& a = contour[i];
    const ContourVertex& b = contour[(i + 1) % n];
    area += 0.5 * (a.x * b.y - a.y * b.x) + BulgeSegmentArea(a, b);
  }
  return area;
}

GeometryStatus CheckRegion(const Region& region, const GeometryTolerance& tolerance) {
  if (!std::isfinite(tolerance.distance) || tolerance.distance <= 0) return GeometryStatus::kBadNumber;
  std::vector<const Contour*> all{&region.outer};
  for (const Contour& c : region.islands) all.push_back(&c);
  for (const Contour* c : all) {
    const GeometryStatus s = CheckContour(*c);
    if (s != GeometryStatus::kOk) return s;
  }
  const ScopedBaseTolerance scope(tolerance.distance);
  for (const Contour* c : all) {
    KernelLoop* loop = LoopOfContour(*c);
    if (!loop) return GeometryStatus::kFailed;
    GeometryStatus s = GeometryStatus::kOk;
    if (ListCount(loop->edges) == 0) s = GeometryStatus::kEmptyInput;
    else if (!loop->closed) s = GeometryStatus::kFailed;
    else if (std::fabs(ContourArea(*c)) <= tolerance.distance * tolerance.distance || LoopOrientation(loop) == 2)
      s = GeometryStatus::kZeroArea;
    else if (SelfIntersects(loop)) s = GeometryStatus::kSelfIntersecting;
    FreeLoop(loop);
    if (s != GeometryStatus::kOk) return s;
  }
  return GeometryStatus::kOk;
}

namespace {

// A region far from the origin (a site plan in survey coordinates lies some
// 1e8 mm out) is offset and pocketed near it: the offsets and intersections
// lose the digits its coordinates spend on the distance from the origin, and
// a 1,000 mm rectangle 1.3e8 mm out was neither offset nor pocketed while
// the same shape near the origin was. Such a region moves by its box centre
// when that lies farther out than the box is wide; the results come back by
// as much. False (and no move) for a region near the origin.
bool FarFromOrigin(const Region& region, double* cx, double* cy) {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (const ContourVertex& v : region.outer) {
    x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
    x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
  }
  *cx = (x0 + x1) / 2, *cy = (y0 + y1) / 2;
  return std::isfinite(*cx) && std::isfinite(*cy) && std::max(std::fabs(*cx), std::fabs(*cy)) > std::max(x1 - x0, y1 - y0);
}

Contour MovedContour(Contour c, double dx, double dy) {
  for (ContourVertex& v : c) v.x += dx, v.y += dy;
  return c;
}

Region MovedRegion(const Region& r, double dx, double dy) {
  Region m;
  m.outer = MovedContour(r.outer, dx, dy);
  for (const Contour& c : r.islands) m.islands.push_back(MovedContour(c, dx, dy));
  return m;
}

RegionsResult OffsetRegionInPlace(const Region& region, double distance, bool round_corners,
                                  const GeometryTolerance& tolerance) {
  if (!std::isfinite(distance)) return {GeometryStatus::kBadNumber, {}};
  const GeometryStatus s = CheckRegion(region, tolerance);
  if (s != GeometryStatus::kOk) return {s, {}};
  const ScopedBaseTolerance scope(tolerance.distance);
  ProfilePtr profile(ProfileOfRegion(region));
  if (!profile) return {GeometryStatus::kFailed, {}};
  OffsetTable options{nullptr, static_cast<uint8_t>(round_corners ? 0 : 1)};
  // Kernel offsets run to the right: for an outer loop counter-clockwise
  // that is outwards.
  ProfileListPtr out(OffsetProfile(profile.get(), distance, &options, nullptr));
  if (!out) return {GeometryStatus::kFailed, {}};
  return RegionsOf(out.get());
}

}  // namespace

RegionsResult OffsetRegion(const Region& region, double distance, bool round_corners,
                           const GeometryTolerance& tolerance) {
  double cx = 0, cy = 0;
  if (!FarFromOrigin(region, &cx, &cy)) return OffsetRegionInPlace(region, distance, round_corners, tolerance);
  RegionsResult result = OffsetRegionInPlace(MovedRegion(region, -cx, -cy), distance, round_corners, tolerance);
  for (Region& r : result.regions) r = MovedRegion(r, cx, cy);
  return result;
}

RegionsResult CombineRegions(const Region& a, const Region& b, BooleanOperation operation,
                             const GeometryTolerance& tolerance) {
  for (const Region* r : {&a, &b}) {
    const GeometryStatus s = CheckRegion(*r, tolerance);
    if (s != GeometryStatus::kOk) return {s, {}};
  }
  const ScopedBaseTolerance scope(tolerance.distance);
  ProfilePtr pa(ProfileOfRegion(a)), pb(ProfileOfRegion(b));
  if (!pa || !pb) return {GeometryStatus::kFailed, {}};
  KernelList* raw = nullptr;
  switch (operation) {
    case BooleanOperation::kUnion: raw = UniteProfiles(pa.get(), pb.get(), nullptr); break;
    case BooleanOperation::kDifference: raw = SubtractProfile(pa.get(), pb.get(), nullptr); break;
    case BooleanOperation::kIntersection: raw = IntersectProfiles(pa.get(), pb.get(), nullptr); break;
  }
  ProfileListPtr out(raw);
  if (!out) return {GeometryStatus::kFailed, {}};
  return RegionsOf(out.get());
}

ContactsResult IntersectContours(const Contour& a, const Contour& b, const GeometryTolerance& tolerance) {
  for (const Contour* c : {&a, &b}) {
    Region r{*c, {}};
    const GeometryStatus s = CheckRegion(r, tolerance);
    if (s != GeometryStatus::kOk) return {s, {}};
  }
  const ScopedBaseTolerance scope(tolerance.distance);
  KernelLoop* la = LoopOfContour(a);
  KernelLoop* lb = LoopOfContour(b);
  ContactsResult result;
  if (!la || !lb) {
    FreeLoop(la);
    FreeLoop(lb);
    return {GeometryStatus::kFailed, {}};
  }
  const std::vector<int32_t> ia = PieceIndices(a), ib = PieceIndices(b);
  struct Found {
    ContourContact contact;
    double along;  // edge index plus the fraction along the edge, on a
  };
  std::vector<Found> found;
  const bool ok = ForEachContact(la, lb, [&](int32_t i, int32_t j, const CurveIntersection* r, int, int32_t) {
    const KernelCurve* c = nullptr;
    int32_t k = 0;
    for (ListNode* n = ListFirst(la->edges); n; n = n->next, ++k)
      if (k == i) c = static_cast<const KernelEdge*>(n->data)->curve;
    const double span = c ? c->end.t - c->start.t : 1;
    const double f = span > 0 ? (r->first.t - c->start.t) / span : 0;
    found.push_back({{r->x, r->y, ia[static_cast<size_t>(i)], ib[static_cast<size_t>(j)], r->code}, i + f});
    return true;
  });
  FreeLoop(la);
  FreeLoop(lb);
  if (!ok) return {GeometryStatus::kFailed, {}};
  std::stable_sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.along < y.along; });
  // A contact at a vertex is found on both pieces that meet there.
  const double near = 10 * tolerance.distance;
  for (const Found& f : found) {
    bool seen = false;
    for (const ContourContact& c : result.contacts)
      if (std::fabs(c.x - f.contact.x) <= near && std::fabs(c.y - f.contact.y) <= near) seen = true;
    if (!seen) result.contacts.push_back(f.contact);
  }
  return result;
}

PlaceResult ClassifyPoint(const Region& region, double x, double y, const GeometryTolerance& tolerance) {
  if (!std::isfinite(x) || !std::isfinite(y)) return {GeometryStatus::kBadNumber, PointPlace::kUndecided};
  const GeometryStatus s = CheckRegion(region, tolerance);
  if (s != GeometryStatus::kOk) return {s, PointPlace::kUndecided};
  const ScopedBaseTolerance scope(tolerance.distance);
  ProfilePtr profile(ProfileOfRegion(region));
  if (!profile) return {GeometryStatus::kFailed, PointPlace::kUndecided};
  const Point2 p{x, y};
  return {GeometryStatus::kOk, static_cast<PointPlace>(PointInProfile(profile.get(), &p))};
}

// The base tolerance a pocket pass runs at: the caller's, but never finer
// than the coordinates can hold. The ring code compares points within the
// coarse tolerance (ten times the base); at a coarse tolerance below the
// round-off of the region's coordinates those comparisons fail at random
// (a 1e7 wide square at 1e-11 lost its ring links and corner clean-ups on
// a third of its rings), so it is kept at 16 machine epsilons times the
// largest coordinate or more.
// The offset joins the ends of offset pieces that lie within a hundred
// coarse tolerances of each other; a region drawn with pieces about that
// short (a circle written as lines of 0.01 mm, at the milling's 1e-5) had
// its raw offset loops joined across whole pieces and lost every loop, and
// the pocket was refused. Such a region is worked at a tolerance whose join
// distance is a third of its shortest piece, or of that piece's offset by
// `reach` where the offset shortens it, or less (down to a hundredth of the
// caller's tolerance); a region with no piece under three join distances
// keeps the caller's tolerance.
double PocketTolerance(const Region& region, double tolerance, double reach) {
  double size = 0, shortest = HUGE_VAL;
  auto grow = [&size, &shortest](const Contour& c) {
    for (std::size_t i = 0; i < c.size(); ++i) {
      const ContourVertex &v = c[i], &w = c[(i + 1) % c.size()];
      size = std::max({size, std::fabs(v.x), std::fabs(v.y)});
      if (c.size() > 1) shortest = std::min(shortest, std::hypot(w.x - v.x, w.y - v.y));
    }
  };
  grow(region.outer);
  for (const Contour& c : region.islands) grow(c);
  const double join = 100 * GetCoarseToleranceRatio();  // the join distance over the base tolerance
  if (std::isfinite(shortest) && shortest > 0 && shortest < 3 * join * tolerance) {
    // The pieces as the offset leaves them: shortened at each corner that
    // turns towards the region by the reach times the tangent of half the
    // turn (chords for arcs); those it does away with count not.
    double offset = shortest;
    auto shrink = [&offset, reach](const Contour& c, bool outer) {
      const std::size_t n = c.size();
      if (n < 3 || !(reach > 0)) return;
      const double side = (ContourArea(c) > 0) == outer ? 1 : -1;  // +1: the region on the left
      auto cut = [&c, n, side, reach](std::size_t k) {  // the shortening at vertex k
        const ContourVertex &a = c[(k + n - 1) % n], &b = c[k], &e = c[(k + 1) % n];
        const double ux = b.x - a.x, uy = b.y - a.y, vx = e.x - b.x, vy = e.y - b.y;
        const double turn = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy) * side;
        return turn > 0 && turn < kPi / 2 ? reach * std::tan(turn / 2) : 0.0;
      };
      for (std::size_t i = 0; i < n; ++i) {
        const ContourVertex &v = c[i], &w = c[(i + 1) % n];
        const double l = std::hypot(w.x - v.x, w.y - v.y) - cut(i) - cut((i + 1) % n);
        if (l > 0) offset = std::min(offset, l);
      }
    };
    shrink(region.outer, true);
    for (const Contour& c : region.islands) shrink(c, false);
    tolerance = std::max(tolerance / 100, std::min(shortest, offset) / (3 * join));
  }
  return std::max(tolerance, 1.6 * std::numeric_limits<double>::epsilon() * size);
}

namespace {

// The least distance between the segments p0-p1 and q0-q1.
double SegmentsDistance(double p0x, double p0y, double p1x, double p1y, double q0x, double q0y, double q1x,
                        double q1y) {
  auto cross = [](double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  };
  const double d1 = cross(p0x, p0y, p1x, p1y, q0x, q0y), d2 = cross(p0x, p0y, p1x, p1y, q1x, q1y);
  const double d3 = cross(q0x, q0y, q1x, q1y, p0x, p0y), d4 = cross(q0x, q0y, q1x, q1y, p1x, p1y);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0;
  auto point = [](double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
  };
  return std::min({point(p0x, p0y, q0x, q0y, q1x, q1y), point(p1x, p1y, q0x, q0y, q1x, q1y),
                   point(q0x, q0y, p0x, p0y, p1x, p1y), point(q1x, q1y, p0x, p0y, p1x, p1y)});
}

// The least distance from the segment to the drawn region's boundary (arcs
// by chords within 1e-5 of them).
double SegmentRegionDistance(const Region& region, double x0, double y0, double x1, double y1) {
  double best = std::numeric_limits<double>::infinity();
  auto contour = [&](const Contour& c) {
    for (size_t i = 0; i < c.size(); ++i) {
      const ContourVertex& a = c[i];
      const ContourVertex& b = c[(i + 1) % c.size()];
      const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
      if (a.bulge == 0 || chord == 0) {
        best = std::min(best, SegmentsDistance(x0, y0, x1, y1, a.x, a.y, b.x, b.y));
        continue;
      }
      const double theta = 4 * std::atan(a.bulge), k = 0.5 / std::tan(theta / 2);
      const double cx = (a.x + b.x) / 2 - dy * k, cy = (a.y + b.y) / 2 + dx * k, r = std::hypot(a.x - cx, a.y - cy);
      const double step = r > 1e-5 ? 2 * std::acos(1 - 1e-5 / r) : 0.5;
      const int m = std::max(1, static_cast<int>(std::ceil(std::fabs(theta) / std::max(step, 1e-4))));
      const double a0 = std::atan2(a.y - cy, a.x - cx);
      double px = a.x, py = a.y;
      for (int j = 1; j <= m; ++j) {
        const double t = a0 + theta * j / m;
        const double qx = j == m ? b.x : cx + r * std::cos(t), qy = j == m ? b.y : cy + r * std::sin(t);
        best = std::min(best, SegmentsDistance(x0, y0, x1, y1, px, py, qx, qy));
        px = qx, py = qy;
      }
    }
  };
  contour(region.outer);
  for (const Contour& c : region.islands) contour(c);
  return best;
}

// A link shorter than the tool's radius is made at depth: a retract, a
// rapid and a plunge that bring the tool down again less than a radius
// from where it left become a straight feed where the tool keeps its
// distance from the drawn walls and islands all along it.
void StayDownOnShortLinks(const Region& region, double radius, double keep, std::vector<PocketMove>* moves) {
  std::vector<PocketMove> out;
  out.reserve(moves->size());
  for (size_t i = 0; i < moves->size(); ++i) {
    const PocketMove& m = (*moves)[i];
    if (i + 2 < moves->size() && m.kind == PocketMoveKind::kRetract && m.has_from) {
      const PocketMove& rapid = (*moves)[i + 1];
      const PocketMove& down = (*moves)[i + 2];
      if (rapid.kind == PocketMoveKind::kRapid && rapid.has_to && down.kind == PocketMoveKind::kPlunge &&
          down.has_from && std::hypot(down.x0 - m.x0, down.y0 - m.y0) < radius &&
          SegmentRegionDistance(region, m.x0, m.y0, down.x0, down.y0) >= keep - 1e-4) {
        PocketMove feed;
        feed.kind = PocketMoveKind::kFeed;
        feed.x0 = m.x0, feed.y0 = m.y0, feed.x1 = down.x0, feed.y1 = down.y0;
        feed.has_from = feed.has_to = true;
        out.push_back(feed);
        i += 2;
        continue;
      }
    }
    out.push_back(m);
  }
  *moves = std::move(out);
}

// The passes after the rings or rows that leave nothing the tool reaches
// (pocket_rest.h), put before the path's closing retract and rapid.
bool AddRestPasses(const Region& region, const PocketSettings& settings, const GeometryTolerance& given,
                   std::vector<PocketMove>* moves, bool* dropped) {
  const GeometryTolerance tolerance{PocketTolerance(region, given.distance, settings.tool_radius + settings.allowance)};
  std::vector<Region> centres;
  if (!ShrinkRegions({region}, settings.tool_radius + settings.allowance, &centres, tolerance)) return false;
  // A path of the passes that crosses a boundary is not cut at all: the
  // rings and rows below clear the pocket alone.
  if (!moves->empty() && !KeepPathInside(centres, moves)) {
    moves->clear();
    *dropped = true;
  }
  std::vector<Contour> rings;
  // Rings between the rings; should a boolean fail here, the rows at the
  // end still find what is left.
  if (settings.style == PocketStyle::kContourParallel &&
      !RestRings(centres, settings.step, settings.tool_radius, &rings, tolerance))
    rings.clear();
  // Last, the boundary of the tool-centre region all round: the wall and
  // every island get their ring whatever the passes before left out.
  for (const Region& r : centres) {
    rings.push_back(r.outer);
    for (const Contour& c : r.islands) rings.push_back(c);
  }
  if (rings.empty()) return true;
  double lx = 0, ly = 0;
  while (!moves->empty() && (moves->back().kind == PocketMoveKind::kRetract ||
                             (moves->back().kind == PocketMoveKind::kRapid && !moves->back().has_to))) {
    lx = moves->back().x0, ly = moves->back().y0;
    moves->pop_back();
  }
  for (const Contour& ring : rings) AppendRingMoves(ring, moves);
  const ContourVertex& end = rings.back().front();
  lx = end.x, ly = end.y;
  PocketMove up;
  up.kind = PocketMoveKind::kRetract;
  up.x0 = lx, up.y0 = ly, up.has_from = true;
  moves->push_back(up);
  up.kind = PocketMoveKind::kRapid;
  moves->push_back(up);
  AppendRowRestCuts(centres, settings.step, settings.tool_radius, settings.angle, moves);
  StayDownOnShortLinks(region, settings.tool_radius, settings.tool_radius + settings.allowance, moves);
  return true;
}

}  // namespace

namespace {

PocketResult PocketRegionInPlace(const Region& region, const PocketSettings& settings,
                                 const GeometryTolerance& tolerance) {
  // A negative allowance cuts that much beyond the walls, as long as the
  // tool centre keeps off them.
  if (!std::isfinite(settings.tool_radius) || settings.tool_radius < 0 || !std::isfinite(settings.allowance) ||
      (settings.allowance < 0 && !(settings.tool_radius + settings.allowance > 0)) || !std::isfinite(settings.step) ||
      settings.step <= 0 || !std::isfinite(settings.angle) ||
      (settings.has_start && (!std::isfinite(settings.start_x) || !std::isfinite(settings.start_y))))
    return {GeometryStatus::kBadNumber, {}};
  const GeometryStatus s = CheckRegion(region, tolerance);
  if (s != GeometryStatus::kOk) return {s, {}};
  const ScopedBaseTolerance scope(PocketTolerance(region, tolerance.distance, settings.tool_radius + settings.allowance));
  ProfilePtr profile(ProfileOfRegion(region));
  if (!profile) return {GeometryStatus::kFailed, {}};
  // Every edge is marked as the drawn boundary's: islands come as further
  // loops of the one profile. (Arcs meeting tangentially are not relinked
  // first: design-notes.md, "Pocket profiles".)
  MarkOuterBoundary(profile.get());
  // The tool-centre region: a kernel offset to the right of a
  // counter-clockwise outer loop grows it, so the radius goes in negated.
  ProfileListPtr centres;
  const double keep = settings.tool_radius + settings.allowance;
  if (keep > 0) {
    centres.reset(OffsetProfile(profile.get(), -keep, nullptr, nullptr));
  } else {
    KernelList* l = ListCreate();
    KernelProfile* c = CopyProfile(profile.get());
    if (!l || !c || !ListAppend(l, c)) {
      if (c) FreeProfile(c);
      ListDestroy(l);
      return {GeometryStatus::kFailed, {}};
    }
    centres.reset(l);
  }
  if (!centres) return {GeometryStatus::kFailed, {}};
  if (ListCount(centres.get()) == 0) return {};
  // The record as the milling command fills it: entry option and second
  // option 1, the use-radius option off (the clean-up of corners is left
  // to the rest passes below, which judge by the tool's reach).
  PocketParams* params = SetPocketUseRadius(
      SetPocketSecondFlag(
          SetPocketEntryMode(
              SetPocketAngle(SetPocketStep(SetPocketToolRadius(nullptr, settings.tool_radius), settings.step),
                             settings.angle),
              1),
          1),
      0);
  ToolPath* path = NewToolPath();
  if (!params || !path) {
    FreePocketParams(params);
    FreeToolPath(path);
    return {GeometryStatus::kFailed, {}};
  }
  if (settings.has_start) {
    const Point2 start{settings.start_x, settings.start_y};
    // Zigzag rows would be led in from a start point outside the
    // tool-centre region, through the wall or an island: such a point is
    // not given to them.
    bool inside = settings.style != PocketStyle::kZigzag;
    for (ListNode* n = ListFirst(centres.get()); n && !inside; n = n->next)
      inside = PointInProfile(static_cast<const KernelProfile*>(n->data), &start) == 0;
    if (inside) SetPocketStartPoint(params, &start);
  }
  const int r = settings.style == PocketStyle::kZigzag ? ZigzagPocket(centres.get(), params, path)
                                                       : ContourParallelPocket(centres.get(), params, path);
  PocketResult result;
  // A pass that fails leaves the pocket to the rings and rows that follow,
  // and the caller is told (as when the guard below drops the pass).
  const bool passed = r > 0;
  result.fell_back = !passed;
  for (ListNode* n = passed ? ListFirst(path->commands) : nullptr; n; n = n->next) {
    const auto* c = static_cast<const PathCommand*>(n->data);
    PocketMove m;
    if (c->kind == kPathCut) {
      m.kind = PocketMoveKind::kCut;
      const auto* chain = static_cast<const KernelLoop*>(c->data);
      Point2 end;
      if (!ContourOfLoop(chain, &m.path) || !LoopEndPoint(chain, &end)) {
        result = {GeometryStatus::kFailed, {}};
        break;
      }
      m.path.push_back({end.x, end.y, 0});
    } else {
      const auto* p = static_cast<const PathPoints*>(c->data);
      m.x0 = p->first.x, m.y0 = p->first.y, m.x1 = p->second.x, m.y1 = p->second.y;
      m.has_from = p->first_given != 0;
      m.has_to = p->second_given != 0;
      switch (c->kind) {
        case kPathPlunge:
        case kPathReplunge: m.kind = PocketMoveKind::kPlunge; break;
        case kPathRetract: m.kind = PocketMoveKind::kRetract; break;
        case kPathLink: m.kind = PocketMoveKind::kFeed; break;
        default: m.kind = PocketMoveKind::kRapid; break;
      }
    }
    result.moves.push_back(std::move(m));
  }
  FreeToolPath(path);
  FreePocketParams(params);
  if (result.status == GeometryStatus::kOk &&
      !AddRestPasses(region, settings, tolerance, &result.moves, &result.fell_back))
    result = {GeometryStatus::kFailed, {}};
  return result;
}

}  // namespace

PocketResult PocketRegion(const Region& region, const PocketSettings& settings, const GeometryTolerance& tolerance) {
  double cx = 0, cy = 0;
  if (!FarFromOrigin(region, &cx, &cy)) return PocketRegionInPlace(region, settings, tolerance);
  PocketSettings near = settings;
  near.start_x -= cx;
  near.start_y -= cy;
  PocketResult result = PocketRegionInPlace(MovedRegion(region, -cx, -cy), near, tolerance);
  for (PocketMove& m : result.moves) {
    m.x0 += cx, m.y0 += cy, m.x1 += cx, m.y1 += cy;
    m.path = MovedContour(std::move(m.path), cx, cy);
  }
  return result;
}

}  // namespace kernel
