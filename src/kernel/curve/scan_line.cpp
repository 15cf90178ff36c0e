#include "kernel/curve/scan_line.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/kernel_memory.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

int32_t g_live_hits = 0;

// The scan lines that can cross the arc's range, from its box: a crossing is
// kept only where the projection's parameter lies within the range (give or
// take the base tolerance), so within the box widened by how far a tolerance
// of the parameter moves a point on either of the circle's two segments (at
// most twice the chord times one plus the bulge squared, or one plus its
// inverse squared for the rest of the circle), the candidates' own distance
// from the circle, the coarse tolerance and one line's spacing for the
// rounding of the indices. The whole range is left when the box is no
// number.
void ArcBoxScanLines(const ArcRecord* arc, const CurveBox& box, const Point2* o, double h, double cs, double sn,
                     int32_t* from, int32_t* to) {
  const BulgeSegment* s = &arc->segment;
  if (!(h > 0) || arc->zero_radius || s->bulge == 0) return;
  // The chord and the radius taken no smaller than they are: the chord's
  // two components added, the radius as chord (1 + b^2) / (4 |b|).
  const double chord = std::fabs(s->ex - s->sx) + std::fabs(s->ey - s->sy), b2 = s->bulge * s->bulge;
  const double radius = chord * (1 + b2) / (4 * std::fabs(s->bulge));
  const double pad = (8 * chord * (1 + b2 + 1 / b2) + 4 * radius) * BaseTolerance() + 4 * CoarseTolerance() + h;
  double lo = 0, hi = 0;
  const double xs[2] = {box.xmin - pad, box.xmax + pad}, ys[2] = {box.ymin - pad, box.ymax + pad};
  for (int i = 0; i < 4; ++i) {
    // Scan line k holds the points with (O - P) . (sin, -cos) = k h.
    const double g = ((o->x - xs[i % 2]) * sn - (o->y - ys[i / 2]) * cs) / h;
    lo = i == 0 ? g : std::min(lo, g);
    hi = i == 0 ? g : std::max(hi, g);
  }
  if (!std::isfinite(lo) || !std::isfinite(hi) || hi - lo > 1e9) return;
  const double first = std::floor(lo) - 1, last = std::ceil(hi) + 1;
  if (last < 0 || first > 2e9) {
    *from = 1, *to = 0;
    return;
  }
  *from = first < 0 ? 0 : static_cast<int32_t>(first);
  *to = last > 2e9 ? INT32_MAX : static_cast<int32_t>(last);
}

}  // namespace

ScanHit* NewScanHit() {
  auto* h = static_cast<ScanHit*>(KernelAlloc(sizeof(ScanHit)));
  if (h) ++g_live_hits;
  return h;
}

ScanHit* MakeScanHit(const Point2* p, double param, int32_t index, void* owner, uint8_t interior) {
  ScanHit* h = NewScanHit();
  if (!h) return nullptr;
  h->x = p->x;
  h->y = p->y;
  h->param = param;
  h->index = index;
  h->owner = owner;
  h->interior = interior;
  return h;
}

ListNode* AddScanHit(KernelList* list, const Point2* p, double param, int32_t index, void* owner, uint8_t interior) {
  if (!list) return nullptr;
  ScanHit* h = MakeScanHit(p, param, index, owner, interior);
  if (!h) return nullptr;
  ListNode* n = ListAppend(list, h);
  if (!n) FreeScanHit(h);
  return n;
}

void FreeScanHit(void* hit) {
  if (!hit) return;
  KernelFree(hit);
  --g_live_hits;
}

int32_t ScanHitLiveCount() { return g_live_hits; }

namespace {

template <class Sink>
int LineScan(const LineRecord* l, double a, double b, const Point2* o, double h, double cs, double sn, Sink& add,
             int32_t count) {
  const double base = BaseTolerance();
  const Point2 d{l->ex - l->sx, l->ey - l->sy};
  const double m = d.y * cs - d.x * sn;
  if (std::fabs(m) <= CoarseTolerance() || h <= 0 || count <= 0) return 0;
  const double k0 = cs * (l->sy - o->y) - sn * (l->sx - o->x);
  const double v = (k0 + m * a) / h, w = (k0 + m * b) / h;
  double lo = m > 0 ? std::floor(v + 1 - base) : std::floor(w + 1 - base);
  double hi = m > 0 ? std::floor(w + base) : std::floor(v + base);
  if (lo < 0) lo = 0;
  if (hi >= count) hi = count - 1;
  if (hi < lo) return 0;
  const int32_t first = static_cast<int32_t>(lo), last = static_cast<int32_t>(hi);
  for (int32_t i = first; i <= last; ++i) {
    // Each line from its own index, so no error accumulates along the way.
    const double t = (h * i - k0) / m;
    const Point2 p{l->sx + t * d.x, l->sy + t * d.y};
    const uint8_t interior = std::fabs(t - a) > base && std::fabs(t - b) > base ? 1 : 0;
    if (!add(i, p, t, 1, interior)) return -1;
  }
  return last - first + 1;
}

template <class Sink>
int ArcScan(const ArcRecord* arc, double t0, double t1, int32_t index, const Point2* o, double h, double cs, double sn,
            Sink& add, int32_t count, int32_t from, int32_t to) {
  const BulgeSegment* s = &arc->segment;
  const double base = BaseTolerance();
  if (std::fabs(4 * s->bulge) <= base) {
    const LineRecord l{s->sx, s->sy, s->ex, s->ey};
    return LineScan(&l, t0, t1, o, h, cs, sn, add, count);
  }
  if (h <= 0 || count <= 0) return 0;
  Point2 c;
  SegmentCentre(s, &c);
  const double r = SegmentRadius(s);
  const double A = (o->x - c.x) * sn - (o->y - c.y) * cs;
  double kf = std::floor((A - r) / h), kl = std::ceil((A + r) / h);
  if (kf < std::max<int32_t>(from, 0)) kf = std::max<int32_t>(from, 0);
  if (kl >= count) kl = count - 1;
  if (kl > to) kl = to;
  int added = 0;
  for (int32_t k = static_cast<int32_t>(kf); k <= static_cast<int32_t>(kl); ++k) {
    const double sd = A - k * h, q = r * r - sd * sd;
    if (q < -r * r * base) continue;
    const bool secant = q > r * r * base;
    const double w = secant ? std::sqrt(q) : 0.0;
    const Point2 f{c.x + sd * sn, c.y - sd * cs};
    const Point2 cands[2] = {{f.x + w * cs, f.y + w * sn}, {f.x - w * cs, f.y - w * sn}};
    for (int i = 0; i < (secant ? 2 : 1); ++i) {
      double t = 0;
      Point2 foot;
      if (!SegmentProjectPoint(s, &cands[i], &t, &foot)) continue;
      uint8_t interior = 0;
      if (secant) {
        if (t < t0 - base || t > t1 + base) continue;
        interior = t0 + base < t && t < t1 - base ? 1 : 0;
      } else if (std::fabs(t - t0) > base && std::fabs(t - t1) > base) {
        continue;
      }
      if (!add(k, cands[i], index + t, index, interior)) return -1;
      ++added;
    }
  }
  return added;
}

template <class Sink>
int ArcRecordScan(const ArcRecord* arc, double a, double b, const Point2* o, double h, double cs, double sn, Sink& add,
                  int32_t count, int32_t from, int32_t to) {
  const double base = BaseTolerance();
  if (arc->zero_radius) {
    Point2 m;
    ArcCentre(arc, &m);
    if (h <= 0) return 0;
    const double f = (o->x - m.x) * sn - (o->y - m.y) * cs;
    const double fi = std::floor(f / h);
    if (std::fabs(f - fi * h) <= base && fi >= 0 && fi < count) {
      return add(static_cast<int32_t>(fi), m, 0, 0, 0) ? 1 : -1;
    }
    return 0;
  }
  if (b <= 1 + base) return ArcScan(arc, a, b, 0, o, h, cs, sn, add, count, from, to);
  BulgeSegment rest_segment;
  if (!SegmentComplement(&arc->segment, &rest_segment)) return 0;
  const ArcRecord rest{rest_segment, 0};
  if (a >= 1 - base) return ArcScan(&rest, a - 1, b - 1, 1, o, h, cs, sn, add, count, from, to);
  const int first = ArcScan(arc, a, 1, 0, o, h, cs, sn, add, count, from, to);
  if (first < 0) return -1;
  const int second = ArcScan(&rest, 0, b - 1, 1, o, h, cs, sn, add, count, from, to);
  return second < 0 ? -1 : first + second;
}

template <class Sink>
int CurveScan(const KernelCurve* c, const Point2* o, double h, double cs, double sn, Sink& add, int32_t count) {
  if (!c || !c->geometry) return -1;
  if (c->kind == kCurveLine)
    return LineScan(static_cast<const LineRecord*>(c->geometry), c->start.t, c->end.t, o, h, cs, sn, add, count);
  if (c->kind == kCurveArc) {
    const auto* arc = static_cast<const ArcRecord*>(c->geometry);
    int32_t from = 0, to = INT32_MAX;
    ArcBoxScanLines(arc, c->box, o, h, cs, sn, &from, &to);
    return ArcRecordScan(arc, c->start.t, c->end.t, o, h, cs, sn, add, count, from, to);
  }
  return -1;
}

// Hits appended to the scan lines' lists.
struct ListSink {
  KernelList** lists;
  void* owner;
  bool operator()(int32_t line, const Point2& p, double param, int32_t index, uint8_t interior) const {
    return AddScanHit(lists[line], &p, param, index, owner, interior) != nullptr;
  }
};

}  // namespace

int LineScanLineCrossings(const LineRecord* l, double a, double b, const Point2* o, double h, double cs, double sn,
                          void* owner, KernelList** lists, int32_t count) {
  ListSink add{lists, owner};
  return LineScan(l, a, b, o, h, cs, sn, add, count);
}

int ArcScanLineCrossings(const ArcRecord* arc, double t0, double t1, int32_t index, const Point2* o, double h,
                         double cs, double sn, void* owner, KernelList** lists, int32_t count, int32_t from,
                         int32_t to) {
  ListSink add{lists, owner};
  return ArcScan(arc, t0, t1, index, o, h, cs, sn, add, count, from, to);
}

int ArcRecordScanCrossings(const ArcRecord* arc, double a, double b, const Point2* o, double h, double cs, double sn,
                           void* owner, KernelList** lists, int32_t count, int32_t from, int32_t to) {
  ListSink add{lists, owner};
  return ArcRecordScan(arc, a, b, o, h, cs, sn, add, count, from, to);
}

int CurveScanLineCrossings(const KernelCurve* c, const Point2* o, double h, double cs, double sn, void* owner,
                           KernelList** lists, int32_t count) {
  if (!lists) return -1;
  ListSink add{lists, owner};
  return CurveScan(c, o, h, cs, sn, add, count);
}

int CurveScanLineHits(const KernelCurve* c, const Point2* o, double h, double cs, double sn, void* owner,
                      int32_t count, std::vector<ScanLineHit>* out) {
  if (!out) return -1;
  auto add = [out, owner](int32_t line, const Point2& p, double param, int32_t index, uint8_t interior) {
    out->push_back({line, {p.x, p.y, param, index, owner, interior}});
    return true;
  };
  return CurveScan(c, o, h, cs, sn, add, count);
}

}  // namespace kernel
