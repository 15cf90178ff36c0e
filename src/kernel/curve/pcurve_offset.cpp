// Offset of a run of bulge segments: each segment offset on its own, then the
// neighbours joined by an arc about the corner (gap) or trimmed to their
// meeting point (overlap).
#include <cmath>

#include "kernel/curve/pcurve.h"
#include "kernel/curve/segment_intersect.h"
#include "kernel/base/tolerances.h"

namespace kernel {

int TrimSegmentPair(BulgeSegment* f, BulgeSegment* g) {
  double tf[2], tg[2];
  Point2 pts[2];
  int32_t codes[2];
  const int n = IntersectSegments(f, g, tf, tg, pts, codes);
  if (n <= 0) return -3;
  int k = 0;
  if (n == 2) {
    if (tf[0] < tf[1] && tg[0] > tg[1]) k = 1;
    else if (tf[0] > tf[1] && tg[0] < tg[1]) k = 0;
    else return 0;
  }
  const double btol = BaseTolerance();
  if (tf[k] <= btol) return -1;
  if (tg[k] >= 1 - btol) return -2;
  BulgeSegment nf, ng;
  SegmentSubRange(f, 0, tf[k], &nf);
  SegmentSubRange(g, tg[k], 1, &ng);
  *f = nf;  // f and g may share a vertex in one array; both computed first
  *g = ng;
  return 1;
}

namespace {
const BulgeSegment* InputSegment(const double* v0, int32_t i) {
  return reinterpret_cast<const BulgeSegment*>(v0 + 3 * i);
}

Point2 LastVertex(const PcurvePiece* p) { return {p->vertices[3 * (p->count - 1)], p->vertices[3 * (p->count - 1) + 1]}; }
}  // namespace

int32_t OffsetVertexRun(const double* v0, int32_t n, double r, PcurvePiece* out) {
  if (n < 2 || out->count < 1) return n;
  const double btol = BaseTolerance();
  const double r2 = r * r;
  if (r2 == 0) {  // no offset: the run itself
    out->count = 1;
    out->vertices[0] = v0[0];
    out->vertices[1] = v0[1];
    for (int32_t i = 0; i + 1 < n; ++i)
      if (!PcurveAppendSegment(out, InputSegment(v0, i))) return i;
    return n;
  }
  Point2 start;
  SegmentOffsetStart(InputSegment(v0, 0), r, &start);
  out->vertices[0] = start.x;
  out->vertices[1] = start.y;
  out->count = 1;
  for (int32_t i = 0; i + 1 < n; ++i) {
    BulgeSegment o;
    if (!OffsetSegment(InputSegment(v0, i), r, &o)) continue;
    const Point2 e = LastVertex(out);
    const Point2 a{v0[3 * i], v0[3 * i + 1]};
    const Point2 s{o.sx, o.sy};
    const Point2 ea{e.x - a.x, e.y - a.y}, sa{s.x - a.x, s.y - a.y};
    const double x = VectorCross(&ea, &sa) / r2;
    const double d = VectorDot(&ea, &sa);
    if (i == 0 || (std::fabs(x) <= btol && d > 0)) {
      if (!PcurveAppendSegment(out, &o)) return i;
      continue;
    }
    if (std::fabs(x) > btol && (x > 0) == (r > 0)) {
      if (!PcurveAppendTangentArc(out, &s) || !PcurveAppendSegment(out, &o)) return i + 1;
      continue;
    }
    BulgeSegment* last = PcurveLastSegment(out);
    const int trim = last ? TrimSegmentPair(last, &o) : -3;
    if (std::fabs(x) > btol) {
      if (trim == 1) {
        if (!PcurveAppendSegment(out, &o)) return i + 1;
        continue;
      }
      if (trim == 0 || trim == -2) return i + 1;
      return i;
    }
    // The run turns back on itself.
    if (trim == 1) {
      if (!PcurveAppendSegment(out, &o)) return i + 1;
      continue;
    }
    if (!PcurveAppendTangentArc(out, &s) || !PcurveAppendSegment(out, &o)) return i + 1;
  }
  const Point2 first{v0[0], v0[1]};
  const Point2 final_vertex{v0[3 * (n - 1)], v0[3 * (n - 1) + 1]};
  if (Point2Equal(&first, &final_vertex) && out->count >= 2) {
    const Point2 e = LastVertex(out);
    const Point2 s{out->vertices[0], out->vertices[1]};
    const Point2 ea{e.x - first.x, e.y - first.y}, sa{s.x - first.x, s.y - first.y};
    const double x = VectorCross(&ea, &sa) / r2;
    if (std::fabs(x) > btol) {
      if ((x > 0) == (r > 0)) {
        PcurveAppendArcAround(out, &first, &s);
      } else if (out->count >= 3) {
        TrimSegmentPair(PcurveLastSegment(out), PcurveSegment(out, 0));
      }
    }
  }
  return n;
}

int32_t OffsetPcurveFrom(const PcurvePiece* piece, int32_t a, double r, PcurvePiece* out) {
  if (a < 0 || a >= piece->count) return 0;
  return OffsetVertexRun(piece->vertices + 3 * a, piece->count - a, r, out);
}

}  // namespace kernel
