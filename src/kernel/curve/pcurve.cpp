#include "kernel/curve/pcurve.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/curve_box.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

double* V(const PcurvePiece* p, int32_t i) { return p->vertices + 3 * i; }
Point2 Vertex(const PcurvePiece* p, int32_t i) { return {V(p, i)[0], V(p, i)[1]}; }

size_t ArrayBytes(int32_t capacity) { return sizeof(double) * static_cast<size_t>(3 * capacity - 1); }

// Segment index of a local parameter, kept within the piece's segments.
int32_t ClampSegment(const PcurvePiece* p, double x) {
  int32_t i = static_cast<int32_t>(std::trunc(x));
  if (i > p->count - 2) i = p->count - 2;
  if (i < 0) i = 0;
  return i;
}

}  // namespace

PcurvePiece* NewPcurvePiece(PcurvePiece* piece, int32_t capacity) {
  if (!piece) {
    piece = static_cast<PcurvePiece*>(KernelAlloc(sizeof(PcurvePiece)));
    if (!piece) return nullptr;
  } else {
    PcurveFreeVertices(piece);
  }
  piece->vertices = nullptr;
  if (!PcurveInit(piece, capacity, 0)) return nullptr;
  return piece;
}

PcurvePiece* PcurveInit(PcurvePiece* piece, int32_t capacity, int32_t count) {
  piece->capacity = capacity;
  piece->count = count;
  piece->vertices = nullptr;
  if (capacity > 0) {
    piece->vertices = static_cast<double*>(KernelAlloc(ArrayBytes(capacity)));
    if (!piece->vertices) {
      piece->capacity = piece->count = 0;
      return nullptr;
    }
  }
  return piece;
}

PcurvePiece* PcurveReserve(PcurvePiece* piece, int32_t n) {
  if (piece->count + n <= piece->capacity) return piece;
  // Grow by at least half the capacity so that appending stays linear.
  const int32_t cap = std::max(piece->count + n + 10, piece->capacity + piece->capacity / 2);
  auto* v = static_cast<double*>(KernelRealloc(piece->vertices, ArrayBytes(cap)));
  if (!v) return nullptr;
  piece->vertices = v;
  piece->capacity = cap;
  return piece;
}

void PcurveCopyVertices(const PcurvePiece* source, PcurvePiece* destination) {
  destination->count = source->count;
  if (source->count > 0) CopyDoubles(source->vertices, 3 * source->count - 1, destination->vertices);
}

PcurvePiece* CopyPcurvePiece(const PcurvePiece* piece) {
  PcurvePiece* c = NewPcurvePiece(nullptr, std::max(piece->capacity, piece->count));
  if (!c) return nullptr;
  PcurveCopyVertices(piece, c);
  return c;
}

void PcurveFreeVertices(PcurvePiece* piece) {
  if (!piece || !piece->vertices) return;
  KernelFree(piece->vertices);
  piece->vertices = nullptr;
}

void FreePcurvePiece(PcurvePiece* piece) {
  if (!piece) return;
  PcurveFreeVertices(piece);
  KernelFree(piece);
}

void PcurveSetVertices(const Point2* points, int32_t n, PcurvePiece* piece) {
  for (int32_t i = 0; i < n; ++i) {
    double* v = V(piece, i);
    v[0] = points[i].x;
    v[1] = points[i].y;
    if (i + 1 < n) v[2] = 0.0;
  }
}

const Point2* PcurveSetStartPoint(PcurvePiece* piece, const Point2* p) {
  piece->vertices[0] = p->x;
  piece->vertices[1] = p->y;
  return p;
}

void PcurveSetCapacity(PcurvePiece* piece, int32_t value) { piece->capacity = value; }
void PcurveSetVertexCount(PcurvePiece* piece, int32_t value) { piece->count = value; }
int32_t PcurveVertexCount(const PcurvePiece* piece) { return piece ? piece->count : 0; }
int32_t PcurveCapacity(const PcurvePiece* piece) { return piece ? piece->capacity : 0; }

double* PcurveVertices(const PcurvePiece* piece) {
  return piece && piece->count > 0 ? piece->vertices : nullptr;
}

BulgeSegment* PcurveLastSegment(const PcurvePiece* piece) {
  return piece && piece->count > 1 ? PcurveSegment(piece, piece->count - 2) : nullptr;
}

BulgeSegment* PcurveSegmentByIndex(const PcurvePiece* piece, int32_t* k) {
  if (!piece || piece->count <= 0 || *k < 0) return nullptr;
  if (*k < piece->count - 1) return PcurveSegment(piece, *k);
  *k -= piece->count - 1;
  return nullptr;
}

bool PcurveStartPoint(const PcurvePiece* piece, Point2* out) {
  if (!piece || piece->count < 1) return false;
  *out = Vertex(piece, 0);
  return true;
}

bool PcurveEndPoint(const PcurvePiece* piece, Point2* out) {
  if (!piece || piece->count <= 0) return false;
  *out = Vertex(piece, piece->count - 1);
  return true;
}

bool PcurveIsClosed(const PcurvePiece* piece) {
  if (!piece || piece->count < 1) return false;
  const Point2 a = Vertex(piece, 0), b = Vertex(piece, piece->count - 1);
  return Point2Equal(&a, &b);
}

bool PcurveLocateParam(const PcurvePiece* piece, double* t, int32_t* segment) {
  if (piece->count < 2) return false;
  int32_t i = static_cast<int32_t>(std::trunc(*t - BaseTolerance()));
  if (i < 0) {
    *segment = 0;
    *t = 0;
    return true;
  }
  if (i < piece->count - 1) {
    *segment = i;
    return true;
  }
  // Past the last vertex: the last segment, accepted up to its end plus the tolerance.
  i = piece->count - 2;
  *segment = i;
  return *t - i <= 1 + BaseTolerance();
}

bool PcurveEvaluate(const PcurvePiece* piece, double t, int n, Point2* out) {
  if (piece->count < 1) return false;
  if (piece->count == 1) {
    if (n < 0) return true;
    out[0] = Vertex(piece, 0);
    for (int k = 1; k <= n; ++k) out[k] = {0, 0};
    return true;
  }
  int32_t i;
  if (!PcurveLocateParam(piece, &t, &i)) return false;
  return SegmentEvaluate(PcurveSegment(piece, i), t - i, n, out) != 0;
}

bool PcurvePointAt(const PcurvePiece* piece, double t, Point2* point, Point2* tangent) {
  int32_t i;
  if (!PcurveLocateParam(piece, &t, &i)) return false;
  SegmentPointAt(PcurveSegment(piece, i), t - i, point, tangent);
  return true;
}

bool PcurveCurvatureAt(const PcurvePiece* piece, double t, double* curvature) {
  int32_t i;
  if (!PcurveLocateParam(piece, &t, &i)) return false;
  *curvature = SegmentCurvature(PcurveSegment(piece, i));
  return true;
}

double PcurveLength(const PcurvePiece* piece, double t0, double t1, int32_t base) {
  if (piece->count < 2) return 0;
  const double a = t0 - base, b = t1 - base;
  const int32_t i0 = ClampSegment(piece, a), i1 = ClampSegment(piece, b);
  BulgeSegment sub;
  if (i0 == i1) return SegmentLength(SegmentSubRange(PcurveSegment(piece, i0), a - i0, b - i1, &sub));
  double len = SegmentLength(SegmentSubRange(PcurveSegment(piece, i0), a - i0, 1, &sub));
  for (int32_t i = i0 + 1; i < i1; ++i) len += SegmentLength(PcurveSegment(piece, i));
  if (b - i1 > BaseTolerance()) len += SegmentLength(SegmentSubRange(PcurveSegment(piece, i1), 0, b - i1, &sub));
  return len;
}

namespace {
bool BoxRange(const PcurvePiece* piece, double t0, double t1, int32_t base, CurveBox* box, bool start) {
  if (piece->count <= 0) return false;
  if (piece->count == 1) {
    const Point2 v = Vertex(piece, 0);
    if (start) BoxFromPoint(box, &v);
    else BoxAddPoint(box, &v);
    return true;
  }
  const double a = t0 - base, b = t1 - base;
  const int32_t i = ClampSegment(piece, a);
  const BulgeSegment* s = PcurveSegment(piece, i);
  if (ClampSegment(piece, b) == i) {
    if (start) SegmentBox(s, a - i, b - i, box);
    else SegmentExtendBox(s, a - i, b - i, box);
    return true;
  }
  if (start) SegmentBox(s, a - i, 1, box);
  else SegmentExtendBox(s, a - i, 1, box);
  PcurveBoxMiddle(piece, a, b, box);
  return true;
}
}  // namespace

bool PcurveBox(const PcurvePiece* piece, double t0, double t1, int32_t base, CurveBox* box) {
  return BoxRange(piece, t0, t1, base, box, true);
}

bool PcurveExtendBox(const PcurvePiece* piece, double t0, double t1, int32_t base, CurveBox* box) {
  return BoxRange(piece, t0, t1, base, box, false);
}

void PcurveBoxMiddle(const PcurvePiece* piece, double a, double b, CurveBox* box) {
  const int32_t first = std::max<int32_t>(1, static_cast<int32_t>(std::floor(a)));
  for (int32_t k = first; k <= piece->count - 2; ++k) {
    if (a - k > 1) continue;
    const double hi = std::min(b - k, 1.0);
    if (hi < 0) break;  // every later segment lies beyond the range too
    const double lo = std::max(a - k, 0.0);
    SegmentExtendBox(PcurveSegment(piece, k), lo, hi, box);
  }
}

int PcurveAxisExtremes(const PcurvePiece* piece, double t0, double t1, int32_t base, int axis, KernelList* list) {
  int added = 0;
  const double btol = BaseTolerance();
  for (int32_t i = 0; i + 1 < piece->count; ++i) {
    const BulgeSegment* s = PcurveSegment(piece, i);
    double ps[2];
    const int n = SegmentAxisExtremes(s, axis, ps);
    for (int k = 0; k < n; ++k) {
      const double u = base + i + ps[k];
      if (u < t0 - btol || u > t1 + btol) continue;
      auto* last = static_cast<AxisExtreme*>(ListLastData(list));
      if (last && std::fabs(last->param.t - u) <= CoarseTolerance()) continue;
      Point2 p, c;
      SegmentPointAt(s, ps[k], &p, nullptr);
      SegmentCentre(s, &c);
      auto* x = static_cast<AxisExtreme*>(KernelAlloc(sizeof(AxisExtreme)));
      if (!x) return -1;
      x->param = {u, base + i};
      x->value = axis == 0 ? p.x : p.y;
      x->side = x->value > (axis == 0 ? c.x : c.y) ? 1 : -1;
      if (!ListAppend(list, x)) {
        KernelFree(x);
        return -1;
      }
      ++added;
    }
  }
  return added;
}

bool PcurveFindPoint(const PcurvePiece* piece, double t0, double t1, int32_t base, const Point2* p, double tolerance,
                     CurveParam* param, double* distance) {
  const double btol = BaseTolerance();
  bool found = false;
  double best_t = 0, best_d = 0;
  for (int32_t i = 0; i + 1 < piece->count; ++i) {
    double t, d;
    if (!SegmentFindPoint(PcurveSegment(piece, i), p, tolerance, &t, &d)) continue;
    const double u = base + i + t;
    if (u < t0 - btol || u > t1 + btol) continue;
    if (!distance) {
      if (param) param->t = u;
      return true;
    }
    if (!found || d < best_d) {
      found = true;
      best_t = u;
      best_d = d;
    }
  }
  if (found) {
    if (param) param->t = best_t;
    *distance = best_d;
  }
  return found;
}

bool PcurveNearestPoint(const PcurvePiece* piece, double t0, double t1, int32_t base, const Point2* p, double* t,
                        Point2* foot) {
  const double btol = BaseTolerance();
  bool found = false;
  double best_t = 0, best_d = 0;
  Point2 best_f{0, 0};
  for (int32_t i = 0; i + 1 < piece->count; ++i) {
    double lt;
    Point2 f;
    if (!SegmentProjectPoint(PcurveSegment(piece, i), p, &lt, &f)) continue;
    if (i + lt < t0 - base - btol || i + lt > t1 - base + btol) continue;
    const double d = Point2Distance(&f, p);
    if (!found || d < best_d) {
      found = true;
      best_d = d;
      best_t = base + i + lt;
      best_f = f;
    }
  }
  if (found) {
    *t = best_t;
    if (foot) *foot = best_f;
  }
  return found;
}

PcurvePiece* PcurveAppendVertex(PcurvePiece* piece, const Point2* p, double bulge) {
  if (piece->count < 1) return nullptr;
  if (!PcurveReserve(piece, 1)) return nullptr;
  V(piece, piece->count - 1)[2] = bulge;
  double* v = V(piece, piece->count);
  v[0] = p->x;
  v[1] = p->y;
  ++piece->count;
  return piece;
}

PcurvePiece* PcurveAppendLine(PcurvePiece* piece, const Point2* p) { return PcurveAppendVertex(piece, p, 0.0); }

PcurvePiece* PcurveAppendSegment(PcurvePiece* piece, const BulgeSegment* s) {
  if (!s) return piece;
  const BulgeSegment copy = *s;  // s may point into the vertex array that grows
  const Point2 e{copy.ex, copy.ey};
  return PcurveAppendVertex(piece, &e, copy.bulge);
}

PcurvePiece* PcurveAppendSegmentIf(PcurvePiece* piece, const BulgeSegment* s, uint8_t flag) {
  return flag == 1 ? PcurveAppendSegment(piece, s) : piece;
}

PcurvePiece* PcurveAppendThrough(PcurvePiece* piece, const Point2* through, const Point2* end) {
  if (piece->count < 1) return nullptr;
  const Point2 s = Vertex(piece, piece->count - 1);
  BulgeSegment seg;
  SegmentThroughPoint(&s, through, end, &seg);
  return PcurveAppendSegment(piece, &seg);
}

PcurvePiece* PcurveAppendArcWithTangent(PcurvePiece* piece, const Point2* end, const Point2* dir) {
  if (piece->count < 1) return nullptr;
  const Point2 s = Vertex(piece, piece->count - 1);
  BulgeSegment seg;
  if (!SegmentFromTangent(&s, dir, end, &seg)) return nullptr;
  return PcurveAppendSegment(piece, &seg);
}

PcurvePiece* PcurveAppendTangentArc(PcurvePiece* piece, const Point2* end) {
  const BulgeSegment* last = PcurveLastSegment(piece);
  if (!last) return nullptr;
  Point2 t;
  SegmentEndTangent(last, &t);
  return PcurveAppendArcWithTangent(piece, end, &t);
}

PcurvePiece* PcurveAppendArcAround(PcurvePiece* piece, const Point2* centre, const Point2* end) {
  if (piece->count < 1) return nullptr;
  const Point2 s = Vertex(piece, piece->count - 1);
  BulgeSegment ccw, cw;
  const bool has_ccw = SegmentAroundCentre(&s, end, centre, 1, &ccw) != nullptr;
  const bool has_cw = SegmentAroundCentre(&s, end, centre, -1, &cw) != nullptr;
  if (!has_ccw && !has_cw) return nullptr;
  if (!has_ccw) return PcurveAppendSegment(piece, &cw);
  if (!has_cw) return PcurveAppendSegment(piece, &ccw);
  Point2 t{0, 0};
  if (const BulgeSegment* last = PcurveLastSegment(piece)) SegmentEndTangent(last, &t);
  Point2 a, b;
  SegmentStartTangent(&ccw, &a);
  SegmentStartTangent(&cw, &b);
  VectorNormalize(&a, &a);
  VectorNormalize(&b, &b);
  return PcurveAppendSegment(piece, VectorDot(&a, &t) > VectorDot(&b, &t) ? &ccw : &cw);
}

PcurvePiece* PcurveAppendTangentFoot(PcurvePiece* piece, const Point2* x) {
  const BulgeSegment* last = PcurveLastSegment(piece);
  if (!last) return nullptr;
  Point2 t;
  SegmentEndTangent(last, &t);
  const double tt = VectorDot(&t, &t);
  if (tt <= 0) return nullptr;
  const Point2 e = Vertex(piece, piece->count - 1);
  const Point2 w{x->x - e.x, x->y - e.y};
  const double k = VectorDot(&w, &t) / tt;
  const Point2 f{e.x + k * t.x, e.y + k * t.y};
  return PcurveAppendLine(piece, &f);
}

PcurvePiece* PcurveChainSegment(PcurvePiece* piece, const Point2* a, const Point2* b, double bulge,
                                double tolerance) {
  if (piece->count < 1) return nullptr;
  if (piece->count == 2) {
    const Point2 f = Vertex(piece, 0);
    if (Point2Distance(&f, a) <= tolerance || Point2Distance(&f, b) <= tolerance) {
      BulgeSegment* s = PcurveSegment(piece, 0);
      SegmentReverse(s, s);
    }
  }
  const Point2 e = Vertex(piece, piece->count - 1);
  if (Point2Distance(&e, a) <= tolerance) return PcurveAppendVertex(piece, b, bulge);
  if (Point2Distance(&e, b) <= tolerance) return PcurveAppendVertex(piece, a, -bulge);
  return nullptr;
}

PcurvePiece* PcurveClose(PcurvePiece* piece) {
  if (piece->count < 1) return nullptr;
  const Point2 s = Vertex(piece, 0);
  return PcurveAppendLine(piece, &s);
}

PcurvePiece* PcurveRemoveLastVertex(PcurvePiece* piece) {
  if (piece->count <= 0) return nullptr;
  --piece->count;
  return piece->count > 0 ? piece : nullptr;
}

PcurvePiece* PcurveSubRange(const PcurvePiece* piece, double t0, double t1, int32_t base, PcurvePiece* out) {
  if (!piece || piece->count < 2) return nullptr;
  const double btol = BaseTolerance();
  const double a = std::max(t0 - base, 0.0);
  const double e = std::min(t1 - base, static_cast<double>(piece->count - 1));
  if (!(a < piece->count - 1) || !(e > 0) || e < a) return nullptr;
  int32_t h = static_cast<int32_t>(std::trunc(a + btol));
  int32_t l = static_cast<int32_t>(std::trunc(e - btol));
  h = std::min(h, piece->count - 2);
  l = std::min(l, piece->count - 2);
  if (l < h) l = h;
  const int32_t n = l - h + 2;
  PcurvePiece* p = NewPcurvePiece(out, n);
  if (!p) return nullptr;
  p->count = n;
  BulgeSegment s;
  if (h == l) {
    SegmentSubRange(PcurveSegment(piece, h), a - h, e - h, &s);
    *PcurveSegment(p, 0) = s;
    return p;
  }
  SegmentSubRange(PcurveSegment(piece, h), a - h, 1, &s);
  *PcurveSegment(p, 0) = s;
  for (int32_t k = 1; k <= l - h - 1; ++k) {
    const double* src = V(piece, h + k);
    double* dst = V(p, k);
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
  }
  SegmentSubRange(PcurveSegment(piece, l), 0, e - l, &s);
  *PcurveSegment(p, l - h) = s;
  return p;
}

void TranslatePcurvePiece(PcurvePiece* piece, const Point2* v) {
  for (int32_t i = 0; i < piece->count; ++i) {
    V(piece, i)[0] += v->x;
    V(piece, i)[1] += v->y;
  }
}

void ScalePcurvePiece(PcurvePiece* piece, const Point2* c, double k) {
  for (int32_t i = 0; i < piece->count; ++i) {
    double* v = V(piece, i);
    v[0] = k * v[0] + (1 - k) * c->x;
    v[1] = k * v[1] + (1 - k) * c->y;
  }
}

void MirrorPcurvePiece(PcurvePiece* piece, const Point2* point, const Point2* n) {
  for (int32_t i = 0; i < piece->count; ++i) {
    double* v = V(piece, i);
    Point2 p{v[0], v[1]};
    Point2Mirror(&p, point, n, &p);
    v[0] = p.x;
    v[1] = p.y;
    if (i + 1 < piece->count) v[2] = -v[2];
  }
}

void RotatePcurvePiece(const PcurvePiece* source, const Point2* c, double cs, double sn, PcurvePiece* destination) {
  const int32_t n = std::min(source->count, destination->count);
  for (int32_t i = 0; i < n; ++i) {
    const double* v = V(source, i);
    Point2 p{v[0], v[1]};
    Point2RotateCosSin(&p, c, cs, sn, &p);
    double* d = V(destination, i);
    const double b = i + 1 < n ? v[2] : 0.0;
    d[0] = p.x;
    d[1] = p.y;
    if (i + 1 < n) d[2] = b;
  }
}

void TransformPcurvePiece(const PcurvePiece* source, const AffineTransform* m, PcurvePiece* destination) {
  const int32_t n = std::min(source->count, destination->count);
  const bool keep = TransformKeepsOrientation(m);
  for (int32_t i = 0; i < n; ++i) {
    const double* v = V(source, i);
    Point2 p{v[0], v[1]};
    TransformPoint(&p, m, &p);
    double* d = V(destination, i);
    const double b = i + 1 < n ? v[2] : 0.0;
    d[0] = p.x;
    d[1] = p.y;
    if (i + 1 < n) d[2] = keep ? b : -b;
  }
}

namespace {
template <typename Fn>
void ForEachPiece(Pcurve* p, Fn fn) {
  fn(&p->piece);
  for (ListNode* n = ListFirst(p->further); n; n = n->next) fn(static_cast<PcurvePiece*>(n->data));
}

template <typename Fn>
void ForEachPiecePair(const Pcurve* p, Pcurve* d, Fn fn) {
  fn(&p->piece, &d->piece);
  ListNode* a = ListFirst(p->further);
  ListNode* b = ListFirst(d->further);
  for (; a && b; a = a->next, b = b->next)
    fn(static_cast<const PcurvePiece*>(a->data), static_cast<PcurvePiece*>(b->data));
}
}  // namespace

void TranslatePcurve(Pcurve* p, const Point2* v) {
  ForEachPiece(p, [v](PcurvePiece* x) { TranslatePcurvePiece(x, v); });
}

void ScalePcurve(Pcurve* p, const Point2* c, double k) {
  ForEachPiece(p, [c, k](PcurvePiece* x) { ScalePcurvePiece(x, c, k); });
}

void MirrorPcurve(Pcurve* p, const Point2* point, const Point2* n) {
  ForEachPiece(p, [point, n](PcurvePiece* x) { MirrorPcurvePiece(x, point, n); });
}

void RotatePcurve(const Pcurve* p, const Point2* c, double cs, double sn, Pcurve* d) {
  ForEachPiecePair(p, d, [&](const PcurvePiece* a, PcurvePiece* b) { RotatePcurvePiece(a, c, cs, sn, b); });
}

void TransformPcurve(const Pcurve* p, const AffineTransform* m, Pcurve* d) {
  ForEachPiecePair(p, d, [m](const PcurvePiece* a, PcurvePiece* b) { TransformPcurvePiece(a, m, b); });
}

}  // namespace kernel
