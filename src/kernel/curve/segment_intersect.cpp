#include "kernel/curve/segment_intersect.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "kernel/base/curve_box.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/curve/pcurve.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

struct Half {
  double s, g;  // sine and cosine of half the included angle
};

Half HalfOf(const BulgeSegment* x) {
  const double b = x->bulge;
  const double s = 2 * b / (1 + b * b);
  return {s, 1 - b * s};
}

double Taxi(const BulgeSegment* x) { return std::fabs(x->ex - x->sx) + std::fabs(x->ey - x->sy); }

bool SameOrTwoApart(double a, double b) {
  const double d = std::fabs(a - b);
  return d <= BaseTolerance() || std::fabs(d - 2) <= BaseTolerance();
}

void Put(int i, double ta, double tb, const Point2& p, int32_t code, double* oa, double* ob, Point2* pts,
         int32_t* codes) {
  oa[i] = ta;
  ob[i] = tb;
  pts[i] = p;
  codes[i] = code;
}

// Box of a segment widened by the distance its parameter tolerance can reach.
CurveBox PaddedBox(const BulgeSegment* s) {
  CurveBox b;
  SegmentBox(s, 0, 1, &b);
  const double pad = CoarseTolerance() + 8 * BaseTolerance() * (1 + BoxWidth(&b) + BoxHeight(&b));
  return *InflateBox(&b, pad);
}

// Pairs (i, j) of segments whose padded boxes overlap, in (i, j) order, so
// that the results come out exactly as from the plain double loop.
KernelArray<std::pair<int32_t, int32_t>> CandidatePairs(const PcurvePiece* a, const PcurvePiece* b, bool self) {
  KernelArray<std::pair<int32_t, int32_t>> pairs;
  const int32_t na = a->count - 1, nb = b->count - 1;
  if (na <= 0 || nb <= 0) return pairs;
  KernelArray<CurveBox> ba(static_cast<size_t>(na)), bb;
  for (int32_t i = 0; i < na; ++i) ba[static_cast<size_t>(i)] = PaddedBox(PcurveSegment(a, i));
  if (!self) {
    bb.resize(static_cast<size_t>(nb));
    for (int32_t j = 0; j < nb; ++j) bb[static_cast<size_t>(j)] = PaddedBox(PcurveSegment(b, j));
  }
  const KernelArray<CurveBox>& rb = self ? ba : bb;
  // Sweep over x: events sorted by xmin.
  struct Ev {
    double xmin;
    int32_t index;
    bool from_a;
  };
  KernelArray<Ev> ev;
  ev.reserve(static_cast<size_t>(na + (self ? 0 : nb)));
  for (int32_t i = 0; i < na; ++i) ev.push_back({ba[static_cast<size_t>(i)].xmin, i, true});
  if (!self)
    for (int32_t j = 0; j < nb; ++j) ev.push_back({bb[static_cast<size_t>(j)].xmin, j, false});
  std::sort(ev.begin(), ev.end(), [](const Ev& x, const Ev& y) { return x.xmin < y.xmin; });
  std::vector<int32_t> active_a, active_b;
  auto prune = [](std::vector<int32_t>& act, const KernelArray<CurveBox>& boxes, double x) {
    size_t k = 0;
    for (int32_t idx : act)
      if (boxes[static_cast<size_t>(idx)].xmax >= x) act[k++] = idx;
    act.resize(k);
  };
  for (const Ev& e : ev) {
    prune(active_a, ba, e.xmin);
    if (!self) prune(active_b, rb, e.xmin);
    const CurveBox& me = e.from_a ? ba[static_cast<size_t>(e.index)] : rb[static_cast<size_t>(e.index)];
    if (self) {
      for (int32_t other : active_a) {
        const CurveBox& ob = ba[static_cast<size_t>(other)];
        if (ob.ymax < me.ymin || me.ymax < ob.ymin) continue;
        pairs.emplace_back(std::min(other, e.index), std::max(other, e.index));
      }
      active_a.push_back(e.index);
    } else if (e.from_a) {
      for (int32_t other : active_b) {
        const CurveBox& ob = rb[static_cast<size_t>(other)];
        if (ob.ymax < me.ymin || me.ymax < ob.ymin) continue;
        pairs.emplace_back(e.index, other);
      }
      active_a.push_back(e.index);
    } else {
      for (int32_t other : active_a) {
        const CurveBox& ob = ba[static_cast<size_t>(other)];
        if (ob.ymax < me.ymin || me.ymax < ob.ymin) continue;
        pairs.emplace_back(other, e.index);
      }
      active_b.push_back(e.index);
    }
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// The records one piece operation has added, indexed by both parameters, so
// that the repeat test of AddIntersection costs a lookup instead of a walk
// back over every record of the call. Same answers as that walk: the most
// recent record within the coarse tolerance in t1 or in t2 is the repeat.
class CallRecords {
 public:
  explicit CallRecords(KernelList* list) : list_(list) {}

  bool Add(double t1, int32_t j1, double t2, int32_t j2, const Point2* p, int32_t code) {
    try {
      const double tc = CoarseTolerance();
      int latest = std::max(Latest(by_t1_, t1, tc), Latest(by_t2_, t2, tc));
      if (latest >= 0) {
        if (code < 0) records_[static_cast<size_t>(latest)]->code = code;
        return false;
      }
      const int index = static_cast<int>(records_.size());
      records_.push_back(nullptr);  // room first, so nothing below can fail half-way
      auto t1_it = by_t1_.emplace(t1, index);
      auto t2_it = by_t2_.emplace(t2, index);
      auto* r = static_cast<CurveIntersection*>(KernelAlloc(sizeof(CurveIntersection)));
      if (r) *r = {p->x, p->y, 0.0, {t1, j1}, {t2, j2}, code, 0};
      if (!r || !ListAppend(list_, r)) {
        KernelFree(r);
        by_t1_.erase(t1_it);
        by_t2_.erase(t2_it);
        records_.pop_back();
        return false;
      }
      records_.back() = r;
      return true;
    } catch (const std::bad_alloc&) {
      return false;  // out of memory: the record is not added
    }
  }

 private:
  static int Latest(const std::multimap<double, int>& m, double t, double tc) {
    int latest = -1;
    for (auto it = m.lower_bound(t - tc); it != m.end() && it->first <= t + tc; ++it)
      latest = std::max(latest, it->second);
    return latest;
  }

  KernelList* list_;
  std::vector<CurveIntersection*> records_;
  std::multimap<double, int> by_t1_, by_t2_;
};

}  // namespace

int IntersectSegmentsOrdered(const BulgeSegment* f, const BulgeSegment* g, const Point2* g_chord, double* tf,
                             double* tg, Point2* points, int32_t* codes) {
  const double k = std::hypot(Taxi(f), Taxi(g));
  if (k <= CoarseTolerance()) return 0;
  const Half hf = HalfOf(f), hg = HalfOf(g);
  const Point2 u{(f->sx - g->sx) / k, (f->sy - g->sy) / k};
  const Point2 w{(f->ex - g->sx) / k, (f->ey - g->sy) / k};
  const Point2 c{g_chord->x / k, g_chord->y / k};
  auto fn = [&](const Point2& x) { return hg.s * (VectorDot(&x, &x) - VectorDot(&x, &c)) + hg.g * VectorCross(&x, &c); };
  const double uc = VectorDot(&u, &c), wc = VectorDot(&w, &c);
  const double xuc = VectorCross(&u, &c), xwc = VectorCross(&w, &c);
  const double mid = hg.s * (2 * (hf.g * VectorDot(&u, &w) + hf.s * VectorCross(&u, &w)) - hf.g * (uc + wc) +
                             hf.s * (xwc - xuc)) +
                     hg.g * (hf.g * (xuc + xwc) + hf.s * (wc - uc));
  double roots[2];
  int32_t flags[2];
  const int n = SolveBernsteinQuadratic(fn(u), mid / 2, fn(w), roots, flags);
  if (n >= 0) {
    int count = 0;
    for (int i = 0; i < n; ++i) {
      const double r = roots[i];
      if (r < 0 || r > 1) continue;
      Point2 p;
      SegmentPointAt(f, r, &p, nullptr);
      double t;
      if (!SegmentProjectPoint(g, &p, &t, nullptr)) continue;
      Put(count++, r, t, p, flags[i], tf, tg, points, codes);
    }
    return count;
  }
  // Every coefficient vanished: the two share their circle or line.
  const double tc = CoarseTolerance();
  const bool f_straight = std::fabs(4 * f->bulge) <= BaseTolerance();
  const bool g_straight = std::fabs(4 * g->bulge) <= BaseTolerance();
  if (!f_straight && !g_straight) {
    Point2 cf, cg;
    SegmentCentre(f, &cf);
    SegmentCentre(g, &cg);
    if (std::fabs(cf.x - cg.x) > tc || std::fabs(cf.y - cg.y) > tc) return 0;
    return std::fabs(SegmentRadius(f) - SegmentRadius(g)) <= tc ? -1 : 0;
  }
  const Point2 df{f->ex - f->sx, f->ey - f->sy};
  const Point2 dg = *g_chord;
  const Point2 x{f->sx - g->sx, f->sy - g->sy};
  double e = tc * VectorLength(&df);
  if (std::fabs(VectorCross(&df, &dg)) <= e) return std::fabs(VectorCross(&x, &df)) <= e ? -1 : 0;
  e = tc * VectorLength(&dg);
  if (std::fabs(VectorCross(&df, &dg)) > e) return 0;
  return std::fabs(VectorCross(&x, &dg)) <= e ? -1 : 0;
}

int IntersectSegments(const BulgeSegment* a, const BulgeSegment* b, double* ta, double* tb, Point2* points,
                      int32_t* codes) {
  if (Taxi(a) > Taxi(b)) {
    const Point2 gc{b->ex - b->sx, b->ey - b->sy};
    return IntersectSegmentsOrdered(a, b, &gc, ta, tb, points, codes);
  }
  const Point2 gc{a->ex - a->sx, a->ey - a->sy};
  return IntersectSegmentsOrdered(b, a, &gc, tb, ta, points, codes);
}

int IntersectSegmentWithLine(const BulgeSegment* s, const LineRecord* l, double* ts, double* tl, Point2* points,
                             int32_t* codes) {
  const Half h = HalfOf(s);
  const Point2 l0{l->sx, l->sy};
  const Point2 a{s->sx - l0.x, s->sy - l0.y}, b{s->ex - l0.x, s->ey - l0.y};
  const Point2 ds{s->ex - s->sx, s->ey - s->sy};
  const Point2 ld{l->ex - l->sx, l->ey - l->sy};
  Point2 d;
  if (!VectorNormalizeTaxicab(&ld, &d)) return 0;  // a line of no extent has no direction
  const double ca = VectorCross(&a, &d), cb = VectorCross(&b, &d);
  const double mid = h.g * (ca + cb) + h.s * VectorDot(&ds, &d);
  double roots[2];
  int32_t flags[2];
  const int n = SolveBernsteinQuadratic(ca, mid / 2, cb, roots, flags);
  if (n < 0) {
    const LineRecord sl{s->sx, s->sy, s->ex, s->ey};
    return OverlapLines(&sl, 0, 1, l, 0, 1, ts, tl, points, codes);
  }
  int count = 0;
  const double base = BaseTolerance();
  for (int i = 0; i < n; ++i) {
    if (roots[i] < -base || roots[i] > 1 + base) continue;
    Point2 p;
    SegmentPointAt(s, roots[i], &p, nullptr);
    Put(count++, roots[i], LineParamOfPoint(l, &p, nullptr), p, flags[i], ts, tl, points, codes);
  }
  return count;
}

bool IsNewOverlapContact(const double* ta, const double* tb, int32_t code, int count) {
  if (code != -1) return true;
  for (int i = 0; i < count; ++i)
    if (SameOrTwoApart(ta[i], ta[count]) && SameOrTwoApart(tb[i], tb[count])) return false;
  return true;
}

int OverlapSegments(const BulgeSegment* a, const BulgeSegment* b, double* ta, double* tb, Point2* points,
                    int32_t* codes) {
  const double base = BaseTolerance();
  auto code_of = [base](double t) { return (std::fabs(t) > base && std::fabs(t - 1) > base) ? -2 : -1; };
  int n = 0;
  const Point2 ends_a[2] = {SegmentStart(a), SegmentEnd(a)};
  for (int e = 0; e < 2 && n < 2; ++e) {
    double t;
    if (!SegmentProjectPoint(b, &ends_a[e], &t, nullptr)) continue;
    Put(n, e, t, ends_a[e], code_of(t), ta, tb, points, codes);
    if (IsNewOverlapContact(ta, tb, codes[n], n)) ++n;
  }
  const int after_a = n;
  if (n < 2) {
    const Point2 ends_b[2] = {SegmentStart(b), SegmentEnd(b)};
    for (int e = 0; e < 2 && n < 2; ++e) {
      double t;
      if (!SegmentProjectPoint(a, &ends_b[e], &t, nullptr)) continue;
      Put(n, t, e, ends_b[e], code_of(t), ta, tb, points, codes);
      if (IsNewOverlapContact(ta, tb, codes[n], n)) ++n;
    }
  }
  if (n == 2 && codes[0] == -1 && codes[1] == -1) {
    auto at = [base](double v, double want) { return std::fabs(v - want) <= base; };
    if (after_a == 2 && at(ta[0], 0) && at(ta[1], 1) && at(tb[0], 0) && at(tb[1], 0)) {
      codes[0] = codes[1] = -2;
      tb[1] = 1;
    } else if (((at(ta[0], 0) && at(tb[0], 0) && at(ta[1], 1) && at(tb[1], 1)) ||
                (at(ta[1], 0) && at(tb[1], 0) && at(ta[0], 1) && at(tb[0], 1)))) {
      codes[0] = codes[1] = -2;
    }
  }
  return SortIntersectionsByFirst(ta, tb, points, codes, n);
}

bool AddIntersection(double t1, int32_t j1, double t2, int32_t j2, const Point2* p, int32_t code, int count,
                     KernelList* list) {
  const double tc = CoarseTolerance();
  ListNode* n = ListLast(list);
  for (int k = 0; k < count && n; ++k, n = n->prev) {
    auto* r = static_cast<CurveIntersection*>(n->data);
    if (std::fabs(r->first.t - t1) <= tc || std::fabs(r->second.t - t2) <= tc) {
      if (code < 0) r->code = code;
      return false;
    }
  }
  auto* r = static_cast<CurveIntersection*>(KernelAlloc(sizeof(CurveIntersection)));
  if (!r) return false;
  *r = {p->x, p->y, 0.0, {t1, j1}, {t2, j2}, code, 0};
  if (!ListAppend(list, r)) {
    KernelFree(r);
    return false;
  }
  return true;
}

int PcurveSelfIntersect(const PcurvePiece* p, int32_t* base, KernelList* list) {
  int added = 0;
  const double a = *base;
  CallRecords records(list);
  if (p->count >= 2) {
    for (const auto& [i, j] : CandidatePairs(p, p, true)) {
      double ti[2], tj[2];
      Point2 pts[2];
      int32_t codes[2];
      const int n = IntersectSegments(PcurveSegment(p, i), PcurveSegment(p, j), ti, tj, pts, codes);
      for (int k = 0; k < n; ++k) {
        const double t1 = a + i + ti[k], t2 = a + j + tj[k];
        if (std::fabs(t2 - t1) <= CoarseTolerance()) continue;
        if (records.Add(t1, i, t2, j, &pts[k], codes[k])) ++added;
      }
    }
  }
  if (p->count > 0) *base += p->count - 1;
  return added;
}

int PcurveIntersectPcurve(const PcurvePiece* a, int32_t* base_a, const PcurvePiece* b, int32_t* base_b,
                          KernelList* list) {
  if (a == b) {
    const int n = PcurveSelfIntersect(a, base_a, list);
    if (base_b != base_a && b->count > 0) *base_b += b->count - 1;
    return n;
  }
  int added = 0;
  const double oa = *base_a, ob = *base_b;
  CallRecords records(list);
  if (a->count >= 2 && b->count >= 2) {
    for (const auto& [i, j] : CandidatePairs(a, b, false)) {
      double ti[4], tj[4];
      Point2 pts[4];
      int32_t codes[4];
      const BulgeSegment* sa = PcurveSegment(a, i);
      const BulgeSegment* sb = PcurveSegment(b, j);
      int n = IntersectSegments(sa, sb, ti, tj, pts, codes);
      if (n == -1) n = OverlapSegments(sa, sb, ti, tj, pts, codes);
      for (int k = 0; k < n; ++k)
        if (records.Add(oa + i + ti[k], i, ob + j + tj[k], j, &pts[k], codes[k])) ++added;
    }
  }
  if (a->count > 0) *base_a += a->count - 1;
  if (b->count > 0) *base_b += b->count - 1;
  return added;
}

int PcurveIntersectLine(const PcurvePiece* p, int32_t* base, const LineRecord* l, KernelList* list) {
  int added = 0;
  const double a = *base;
  CallRecords records(list);
  for (int32_t i = 0; i + 1 < p->count; ++i) {
    double ts[2], tl[2];
    Point2 pts[2];
    int32_t codes[2];
    const int n = IntersectSegmentWithLine(PcurveSegment(p, i), l, ts, tl, pts, codes);
    for (int k = 0; k < n; ++k)
      if (records.Add(a + i + ts[k], i, tl[k], 1, &pts[k], codes[k])) ++added;
  }
  if (p->count > 0) *base += p->count - 1;
  return added;
}

int PcurveIntersectArc(const PcurvePiece* p, int32_t* base, const BulgeSegment* arc, uint8_t rest_of_circle,
                       KernelList* list) {
  int added = 0;
  const double a = *base;
  CallRecords records(list);
  BulgeSegment rest;
  const bool has_rest = rest_of_circle && SegmentComplement(arc, &rest) != nullptr;
  for (int32_t i = 0; i + 1 < p->count; ++i) {
    double ts[2], tr[2];
    Point2 pts[2];
    int32_t codes[2];
    int n = IntersectSegments(PcurveSegment(p, i), arc, ts, tr, pts, codes);
    for (int k = 0; k < n; ++k)
      if (records.Add(a + i + ts[k], i, tr[k], 0, &pts[k], codes[k])) ++added;
    if (!has_rest) continue;
    n = IntersectSegments(PcurveSegment(p, i), &rest, ts, tr, pts, codes);
    for (int k = 0; k < n; ++k)
      if (records.Add(a + i + ts[k], i, 1 + tr[k], 1, &pts[k], codes[k])) ++added;
  }
  if (p->count > 0) *base += p->count - 1;
  return added;
}

int OverlapLines(const LineRecord* l1, double t0, double t1, const LineRecord* l2, double u0, double u1, double* ta,
                 double* tb, Point2* points, int32_t* codes) {
  Point2 a0, a1, b0, b1;
  LinePointAt(l1, t0, &a0, nullptr);
  LinePointAt(l1, t1, &a1, nullptr);
  LinePointAt(l2, u0, &b0, nullptr);
  LinePointAt(l2, u1, &b1, nullptr);
  const bool use_x = std::fabs(a1.y - a0.y) < std::fabs(a1.x - a0.x);
  const double da = use_x ? a1.x - a0.x : a1.y - a0.y;
  const double db = use_x ? b1.x - b0.x : b1.y - b0.y;
  const bool same = (da > 0) == (db > 0);
  const bool a_point = Point2Equal(&a0, &a1);
  const bool b_point = Point2Equal(&b0, &b1);
  int n = 0;
  if (a_point && b_point) {
    if (Point2Equal(&a0, &b0)) Put(n++, t0, u0, a0, -2, ta, tb, points, codes);
    return n;
  }
  if (b_point) {
    const double s = LineParamOfPoint(l1, &b0, nullptr);
    if (s >= t0 && s <= t1) Put(n++, s, u0, b0, -2, ta, tb, points, codes);
    return n;
  }
  if (a_point) {
    const double s = LineParamOfPoint(l2, &a0, nullptr);
    if (s >= u0 && s <= u1) Put(n++, t0, s, a0, -2, ta, tb, points, codes);
    return n;
  }
  double s = LineParamOfPoint(l2, &a0, nullptr);
  if (s >= u0 && s <= u1) Put(n++, t0, s, a0, -2, ta, tb, points, codes);
  s = LineParamOfPoint(l2, &a1, nullptr);
  if (s >= u0 && s <= u1) Put(n++, t1, s, a1, -2, ta, tb, points, codes);
  int b_end_second = -1;  // which end of B made the second contact
  if (n < 2) {
    s = LineParamOfPoint(l1, &b0, nullptr);
    if (s >= t0 && s <= t1) {
      if (n == 1) b_end_second = 0;
      Put(n++, s, u0, b0, -2, ta, tb, points, codes);
    }
  }
  if (n < 2) {
    s = LineParamOfPoint(l1, &b1, nullptr);
    if (s >= t0 && s <= t1) {
      if (n == 1) b_end_second = 1;
      Put(n++, s, u1, b1, -2, ta, tb, points, codes);
    }
  }
  if (n == 2 && b_end_second >= 0 && std::fabs(ta[1] - ta[0]) <= BaseTolerance()) {
    double joint;
    if (same) joint = b_end_second == 0 ? t1 : t0;
    else joint = b_end_second == 0 ? t0 : t1;
    if (std::fabs(ta[1] - joint) <= BaseTolerance()) codes[0] = -1;
    n = 1;
  }
  if (n == 1 && same) codes[0] = -1;
  return SortIntersectionsByFirst(ta, tb, points, codes, n);
}

int SortIntersectionsByFirst(double* ta, double* tb, Point2* points, int32_t* codes, int count) {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int i = 0; i + 1 < count; ++i) {
      if (ta[i] > ta[i + 1]) {
        std::swap(ta[i], ta[i + 1]);
        std::swap(tb[i], tb[i + 1]);
        std::swap(points[i], points[i + 1]);
        std::swap(codes[i], codes[i + 1]);
        exchanged = true;
      }
    }
  }
  return count;
}

}  // namespace kernel
