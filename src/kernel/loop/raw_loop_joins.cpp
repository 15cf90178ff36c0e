#include "kernel/loop/raw_loop_joins.h"

#include <cmath>
#include <limits>
#include <utility>

#include "kernel/base/curve_box.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_pair_intersect.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelEdge* EdgeOf(const ListNode* n) { return n ? static_cast<KernelEdge*>(n->data) : nullptr; }
KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }

// A line or an arc of less than a half turn in the sense of travel: its ends
// and bulge (0 for a line; positive turning left), with the arc's centre,
// radius and signed sweep.
struct Piece {
  Point2 a, b;
  double bulge = 0;
  Point2 centre{0, 0};
  double radius = 0, sweep = 0;
};

bool MakePiece(const Point2& a, const Point2& b, double bulge, Piece* p) {
  if (!std::isfinite(bulge) || std::fabs(bulge) >= 1) return false;
  const double cx = b.x - a.x, cy = b.y - a.y, chord = std::hypot(cx, cy);
  if (!(chord > 0) || !std::isfinite(chord)) return false;
  p->a = a;
  p->b = b;
  p->bulge = bulge;
  if (bulge == 0) return true;
  // The centre lies off the chord's middle on its left for a left turn.
  const double k = (1 - bulge * bulge) / (4 * bulge);
  p->centre = {0.5 * (a.x + b.x) - k * cy, 0.5 * (a.y + b.y) + k * cx};
  p->radius = chord * (1 + bulge * bulge) / (4 * std::fabs(bulge));
  p->sweep = 4 * std::atan(bulge);
  return std::isfinite(p->radius) && p->radius > 0;
}

bool PieceOfEdge(const KernelEdge* e, Piece* p) {
  if (!e || !e->curve || (e->curve->kind != kCurveLine && e->curve->kind != kCurveArc)) return false;
  Point2 s, t;
  double bulge = 0;
  if (!CurveSubRangeEnds(e->curve, &s, &t, &bulge)) return false;
  return e->direction == -1 ? MakePiece(t, s, -bulge, p) : MakePiece(s, t, bulge, p);
}

// The start (in the edge's sense) of PieceOfEdge's piece, worked out as it
// does (the curve's range ends as CurveSubRangeEnds gives them), without the
// piece; false where that takes the rest of an arc's circle or the arc
// stands for a point (no piece is made there either way).
bool PieceStartOf(const KernelEdge* e, Point2* out) {
  const KernelCurve* c = e->curve;
  const double t = e->direction == -1 ? c->end.t : c->start.t;
  if (c->kind == kCurveLine) {
    LinePointAt(static_cast<const LineRecord*>(c->geometry), t, out, nullptr);
    return true;
  }
  if (c->kind != kCurveArc) return false;
  const auto* a = static_cast<const ArcRecord*>(c->geometry);
  if (a->zero_radius || !(c->end.t <= 1 + BaseTolerance())) return false;
  SegmentPointAt(&a->segment, t, out, nullptr);
  return true;
}

// The source piece an offset piece (to the right by d) was made from: a line
// moved back along its normal, an arc about the same centre with the
// radius less d (turning left) or more d (turning right). A corner's arc
// (radius d about its vertex) has none.
bool SourcePieceOf(const Piece& p, double d, double least, Piece* out) {
  if (p.bulge == 0) {
    const double len = Point2Distance(&p.a, &p.b);
    const Point2 n{(p.b.y - p.a.y) / len, -(p.b.x - p.a.x) / len};
    return MakePiece({p.a.x - d * n.x, p.a.y - d * n.y}, {p.b.x - d * n.x, p.b.y - d * n.y}, 0, out);
  }
  const double r = p.sweep > 0 ? p.radius - d : p.radius + d;
  if (!(r > least)) return false;
  const double k = r / p.radius;
  const Point2 a{p.centre.x + k * (p.a.x - p.centre.x), p.centre.y + k * (p.a.y - p.centre.y)};
  const Point2 b{p.centre.x + k * (p.b.x - p.centre.x), p.centre.y + k * (p.b.y - p.centre.y)};
  return MakePiece(a, b, p.bulge, out);
}

// The part of an arc or line piece from x (a point of it) to its end, or
// from its start to x, given in the sense from x onwards.
bool PartFrom(const Piece& p, const Point2& x, bool to_end, Piece* out) {
  const Point2& far = to_end ? p.b : p.a;
  if (p.bulge == 0) return MakePiece(x, far, 0, out);
  const Point2 u{x.x - p.centre.x, x.y - p.centre.y}, v{far.x - p.centre.x, far.y - p.centre.y};
  // The turn from x to the far end in the piece's sense (backwards to its start).
  const double turn = std::atan2(VectorCross(&u, &v), VectorDot(&u, &v));
  if ((turn > 0) != (to_end ? p.sweep > 0 : p.sweep < 0)) return false;
  return MakePiece(x, far, std::tan(turn / 4), out);
}

// Whether the direction dir (from the centre) points into the arc's sweep,
// widened at both ends by a small angle so that an extreme at an end counts.
bool DirectionOnArc(const Piece& p, const Point2& dir) {
  const Point2 u{p.a.x - p.centre.x, p.a.y - p.centre.y};
  double angle = std::atan2(VectorCross(&u, &dir), VectorDot(&u, &dir));
  if (p.sweep < 0) angle = -angle;
  if (angle < 0) angle += kTwoPi;
  constexpr double kWiden = 1e-6;
  return angle <= std::fabs(p.sweep) + kWiden || angle >= kTwoPi - kWiden;
}

// The values of a function over a piece: at its start (the joint), at its
// end, and its least and largest values inside (none for a monotone one).
struct Values {
  double start, end;
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
};

// w . Q over the piece; an arc adds its extreme points along w.
Values Linear(const Piece& p, const Point2& w) {
  Values v{VectorDot(&w, &p.a), VectorDot(&w, &p.b)};
  if (p.bulge == 0) return v;
  const double len = std::hypot(w.x, w.y);
  if (!(len > 0)) return v;
  const Point2 dir{w.x / len, w.y / len}, back{-dir.x, -dir.y};
  const double c = VectorDot(&w, &p.centre);
  if (DirectionOnArc(p, dir)) v.high = c + p.radius * len;
  if (DirectionOnArc(p, back)) v.low = c - p.radius * len;
  return v;
}

// |Q - c|^2 over the piece; a line adds its foot of c, an arc its points
// nearest and farthest from c.
Values SquaredDistance(const Piece& p, const Point2& c) {
  Values v{Point2DistanceSquared(&p.a, &c), Point2DistanceSquared(&p.b, &c)};
  if (p.bulge == 0) {
    const Point2 ab{p.b.x - p.a.x, p.b.y - p.a.y}, ac{c.x - p.a.x, c.y - p.a.y};
    const double s = VectorDot(&ac, &ab) / VectorLengthSquared(&ab);
    if (s >= 0 && s <= 1) {
      const Point2 foot{p.a.x + s * ab.x, p.a.y + s * ab.y};
      v.low = Point2DistanceSquared(&foot, &c);
    }
    return v;
  }
  const Point2 w{p.centre.x - c.x, p.centre.y - c.y};
  const double len = std::hypot(w.x, w.y);
  if (!(len > 0)) return v;  // concentric: the same distance throughout
  const Point2 dir{w.x / len, w.y / len}, back{-dir.x, -dir.y};
  if (DirectionOnArc(p, dir)) v.high = (len + p.radius) * (len + p.radius);
  if (DirectionOnArc(p, back)) v.low = (len - p.radius) * (len - p.radius);
  return v;
}

// Strictly inside [lo, hi] by the margins in (inner) away from the joint,
// the joint itself within the outer bounds.
bool Within(const Values& v, double inner_lo, double inner_hi, double outer_lo, double outer_hi) {
  return v.start >= outer_lo && v.start <= outer_hi && v.end >= inner_lo && v.end <= inner_hi &&
         v.low >= inner_lo && v.high <= inner_hi;
}

// Whether the point lies in the band of f (see InBand) by the margin: a
// quick test of the far end of a cut-off part before its crossing is
// worked out.
bool PointInBand(const Point2& q, const Piece& f, double d, double margin) {
  if (f.bulge == 0) {
    const double len = Point2Distance(&f.a, &f.b);
    const Point2 along{(f.b.x - f.a.x) / len, (f.b.y - f.a.y) / len};
    const Point2 v{q.x - f.a.x, q.y - f.a.y};
    const double foot = VectorDot(&v, &along), side = along.y * v.x - along.x * v.y;
    return foot >= 0 && foot <= len && std::fabs(side) <= d - margin;
  }
  const Point2 v{q.x - f.centre.x, q.y - f.centre.y};
  const Point2 s{f.a.x - f.centre.x, f.a.y - f.centre.y}, e{f.b.x - f.centre.x, f.b.y - f.centre.y};
  const double sense = f.sweep > 0 ? 1 : -1;
  if (sense * VectorCross(&s, &v) < 0 || sense * VectorCross(&v, &e) < 0) return false;
  return std::fabs(std::hypot(v.x, v.y) - f.radius) <= d - margin;
}

// A quick necessary test for PointInBand(q, f, d, margin) where f is the
// source of a line edge (PieceOfEdge, then SourcePieceOf): q's foot lies
// within the offset line's length by the slack. f is the offset moved along
// its normal, so the foot of q along either is the same and so is the
// length, up to the round-off of working f and the edge's ends out (a few
// units in the last place of the coordinates and the distance), which the
// slack (a millionth of those sizes, besides the band's margin) covers. A
// corner whose end point fails it is refused before its pieces are made.
bool FootMayBeOnLineSource(const Point2& q, const KernelEdge* edge, double d, double margin) {
  const auto* l = static_cast<const LineRecord*>(edge->curve->geometry);
  if (!l) return true;
  double t0 = edge->curve->start.t, t1 = edge->curve->end.t;
  if (edge->direction == -1) std::swap(t0, t1);
  const Point2 a{l->sx + t0 * (l->ex - l->sx), l->sy + t0 * (l->ey - l->sy)};
  const Point2 ab{(t1 - t0) * (l->ex - l->sx), (t1 - t0) * (l->ey - l->sy)}, v{q.x - a.x, q.y - a.y};
  const double len = std::sqrt(VectorDot(&ab, &ab));
  if (!(len > 0) || !std::isfinite(len)) return true;
  const double size = std::fabs(q.x) + std::fabs(q.y) + std::fabs(a.x) + std::fabs(a.y) + len + d;
  const double slack = margin + 1e-6 * size, foot = VectorDot(&v, &ab) / len;
  return foot >= -slack && foot <= len + slack;
}

// Whether every point of t (a piece starting at the joint) but the joint lies
// in the band of the source piece f: the points whose foot on f's line lies
// within f and that lie nearer its line than d (a line), or the points of
// f's sector nearer its circle than d (an arc).
bool InBand(const Piece& t, const Piece& f, double d, double margin) {
  const double inf = std::numeric_limits<double>::infinity();
  if (f.bulge == 0) {
    const double len = Point2Distance(&f.a, &f.b);
    const Point2 along{(f.b.x - f.a.x) / len, (f.b.y - f.a.y) / len}, right{along.y, -along.x};
    const double a0 = VectorDot(&along, &f.a), n0 = VectorDot(&right, &f.a);
    Values foot = Linear(t, along);
    Values side = Linear(t, right);
    for (Values* v : {&foot, &side}) {
      const double shift = v == &foot ? a0 : n0;
      v->start -= shift;
      v->end -= shift;
      v->low -= shift;
      v->high -= shift;
    }
    return Within(foot, 0, len, -margin, len + margin) &&
           Within(side, -d + margin, d - margin, -d - margin, d + margin);
  }
  // The sector of a sweep under a half turn is the meet of two half planes
  // through the centre: after the start ray and before the end ray.
  const double sense = f.sweep > 0 ? 1 : -1;
  const Point2 s{f.a.x - f.centre.x, f.a.y - f.centre.y}, e{f.b.x - f.centre.x, f.b.y - f.centre.y};
  const Point2 after{-sense * s.y, sense * s.x}, before{sense * e.y, -sense * e.x};
  Values v1 = Linear(t, after), v2 = Linear(t, before);
  const double c1 = VectorDot(&after, &f.centre), c2 = VectorDot(&before, &f.centre);
  for (auto [v, c] : {std::pair{&v1, c1}, std::pair{&v2, c2}}) {
    v->start -= c;
    v->end -= c;
    v->low -= c;
    v->high -= c;
  }
  // The half planes' values are lengths scaled by the radius.
  const double slack = margin * f.radius;
  if (!Within(v1, 0, inf, -slack, inf) || !Within(v2, 0, inf, -slack, inf)) return false;
  const Values r = SquaredDistance(t, f.centre);
  const double outer = f.radius + d, inner = f.radius - d;
  auto sq = [](double x) { return x * x; };
  const double lo_inner = inner + margin > 0 ? sq(inner + margin) : -1;
  const double lo_outer = inner - margin > 0 ? sq(inner - margin) : -1;
  return Within(r, lo_inner, sq(outer - margin), lo_outer, sq(outer + margin));
}

// Joins the last edge of a to the first of b when the rule holds: both are
// trimmed at their crossing.
bool JoinAtCorner(KernelLoop* a, KernelLoop* b, double d, double margin, KernelList* scratch) {
  KernelEdge* oe = LoopLastEdge(a);
  KernelEdge* of = LoopFirstEdge(b);
  // The last offset before a right corner of its source (a whole edge's
  // offset: the corner edges' offsets have no right code).
  if (!oe || !of || oe == of || oe->corner != kCornerRight || !oe->curve || !of->curve) return false;
  // The offsets' boxes meet before their crossing is looked for.
  const double pad = CoarseTolerance();
  const CurveBox& be = oe->curve->box;
  const CurveBox& bf = of->curve->box;
  if (be.xmax + pad < bf.xmin || bf.xmax + pad < be.xmin || be.ymax + pad < bf.ymin || bf.ymax + pad < be.ymin)
    return false;
  // The source edges are worked out from their offsets (the raw edges'
  // source records may name edges of an earlier loop, since freed), and
  // must meet.
  // The far ends of the parts to be cut off lie in the other edge's band
  // (the end of the first tried before its source is worked out, and along
  // a line edge its foot on the line before any piece is made).
  // The start of the edge after the corner is tried along a line edge
  // before it too, as it comes out of PieceOfEdge (the tests are pure, so
  // their order changes no answer).
  Piece pe, pf, e, f;
  Point2 end_e, start_f;
  const bool start_tried = oe->curve->kind == kCurveLine && PieceStartOf(of, &start_f);
  if (!EdgeEndPoint(oe, &end_e) || (of->curve->kind == kCurveLine && !FootMayBeOnLineSource(end_e, of, d, margin)) ||
      (start_tried && !FootMayBeOnLineSource(start_f, oe, d, margin)) || !PieceOfEdge(of, &pf) ||
      !SourcePieceOf(pf, d, margin, &f) || !PointInBand(end_e, f, d, margin))
    return false;
  if ((oe->curve->kind == kCurveLine && !start_tried && !FootMayBeOnLineSource(pf.a, oe, d, margin)) ||
      !PieceOfEdge(oe, &pe) ||
      !SourcePieceOf(pe, d, margin, &e) || Point2Distance(&e.b, &f.a) > CoarseTolerance() ||
      !PointInBand(pf.a, e, d, margin))
    return false;
  // Line and arc curves give their contacts in an array; others in the list.
  CurveIntersection found[4];
  int n = IntersectCurvesToRecords(oe->curve, of->curve, 1, 1, found);
  if (n < 0) {
    IntersectCurves(oe->curve, of->curve, 1, 1, scratch);
    n = ListCount(scratch);
    if (n == 1) found[0] = *static_cast<const CurveIntersection*>(ListFirstData(scratch));
    ListForEach(scratch, FreeIntersectionRecord);
    ListClear(scratch);
  }
  const CurveIntersection* x = n == 1 ? &found[0] : nullptr;
  if (!x || x->code != 1) return false;
  const CurveParam qe = x->first, qf = x->second;
  const Point2 p{x->x, x->y};
  KernelCurve* ce = oe->curve;
  KernelCurve* cf = of->curve;
  if (!(qe.t > ce->start.t && qe.t < ce->end.t && qf.t > cf->start.t && qf.t < cf->end.t)) return false;
  // The crossing lies inside both pieces, off their ends.
  const double apart = 10 * CoarseTolerance();
  if (Point2Distance(&p, &pe.a) <= apart || Point2Distance(&p, &pe.b) <= apart || Point2Distance(&p, &pf.a) <= apart ||
      Point2Distance(&p, &pf.b) <= apart)
    return false;
  Piece tail, head;
  if (!PartFrom(pe, p, true, &tail) || !PartFrom(pf, p, false, &head)) return false;
  if (!InBand(tail, f, d, margin) || !InBand(head, e, d, margin)) return false;
  // The curves run against the edges' sense when the direction is -1.
  if (oe->direction == -1) SetCurveStartParam(ce, &qe);
  else SetCurveEndParam(ce, &qe);
  if (of->direction == -1) SetCurveEndParam(cf, &qf);
  else SetCurveStartParam(cf, &qf);
  return true;
}

}  // namespace

int JoinRawLoopsAtRightCorners(KernelList* loops, double d) {
  if (!loops || !(d > 0) || ListCount(loops) < 2) return 0;
  KernelList* scratch = ListCreate();
  if (!scratch) return 0;
  const double margin = 100 * CoarseTolerance();
  int joins = 0;
  ListNode* n = ListFirst(loops);
  while (n && n->next) {
    KernelLoop* a = LoopOf(n);
    KernelLoop* b = LoopOf(n->next);
    // A run cut off b names b as its parent: b is kept.
    if (a->parent == b || a->closed || b->closed || ListCount(a->edges) == 0 || ListCount(b->edges) == 0 ||
        !JoinAtCorner(a, b, d, margin, scratch)) {
      n = n->next;
      continue;
    }
    for (ListNode* e = ListFirst(b->edges); e; e = e->next) EdgeOf(e)->loop = a;
    ListConcat(a->edges, b->edges);
    ListRemoveNode(loops, n->next);
    FreeLoop(b);
    ++joins;
  }
  ListDestroy(scratch);
  if (joins > 0) {
    // The boxes and closures of the joined loops, once they are complete.
    for (ListNode* m = ListFirst(loops); m; m = m->next) {
      if (ListCount(LoopOf(m)->edges) == 0) continue;
      UpdateLoopBox(LoopOf(m));
      LoopIsClosed(LoopOf(m));
    }
  }
  return joins;
}

}  // namespace kernel
