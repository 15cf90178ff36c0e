#include "kernel/curve/pcurve_chain.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/curve_box.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/curve/segment_intersect.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

PcurvePiece* PieceOf(ListNode* n) { return static_cast<PcurvePiece*>(n->data); }

// Calls fn(piece, running offset) over all pieces; stops when fn returns true.
template <typename Fn>
bool WalkPieces(const Pcurve* p, Fn fn) {
  int32_t offset = 0;
  if (fn(&p->piece, offset)) return true;
  offset += std::max(p->piece.count - 1, 0);
  for (ListNode* n = ListFirst(p->further); n; n = n->next) {
    if (fn(PieceOf(n), offset)) return true;
    offset += std::max(PieceOf(n)->count - 1, 0);
  }
  return false;
}

// Clips the chain range t0..t1 to a piece's own range; false when they miss.
bool ClipToPiece(const PcurvePiece* piece, int32_t offset, double* t0, double* t1) {
  if (piece->count < 1) return false;
  const double lo = std::max(*t0, static_cast<double>(offset));
  const double hi = std::min(*t1, static_cast<double>(offset + piece->count - 1));
  if (lo > hi + BaseTolerance()) return false;
  *t0 = lo;
  *t1 = std::max(lo, hi);
  return true;
}

}  // namespace

Pcurve* NewPcurve(int32_t capacity, int32_t count) {
  auto* p = static_cast<Pcurve*>(KernelAlloc(sizeof(Pcurve)));
  if (!p) return nullptr;
  p->further = nullptr;
  if (!PcurveInit(&p->piece, capacity, count)) {
    KernelFree(p);
    return nullptr;
  }
  return p;
}

Pcurve* NewPcurveFromPoints(const Point2* points, int32_t n) {
  Pcurve* p = NewPcurve(n, n);
  if (p) PcurveSetVertices(points, n, &p->piece);
  return p;
}

Pcurve* CopyPcurve(const Pcurve* p) {
  Pcurve* c = NewPcurve(std::max(p->piece.capacity, p->piece.count), p->piece.count);
  if (!c) return nullptr;
  PcurveCopyVertices(&p->piece, &c->piece);
  if (p->further) {
    c->further = ListCreate();
    if (!c->further) {
      FreePcurve(c);
      return nullptr;
    }
    for (ListNode* n = ListFirst(p->further); n; n = n->next) {
      PcurvePiece* piece = CopyPcurvePiece(PieceOf(n));
      if (!piece || !ListAppend(c->further, piece)) {
        FreePcurvePiece(piece);
        FreePcurve(c);
        return nullptr;
      }
    }
  }
  return c;
}

void FreePcurve(Pcurve* p) {
  if (!p) return;
  PcurveFreeVertices(&p->piece);
  ListDestroyWith(p->further, [](void* x) { FreePcurvePiece(static_cast<PcurvePiece*>(x)); });
  KernelFree(p);
}

int32_t PcurveTotalVertices(const Pcurve* p) {
  if (!p) return 0;
  int32_t total = std::max(p->piece.count - 1, 0);
  for (ListNode* n = ListFirst(p->further); n; n = n->next) total += std::max(PieceOf(n)->count - 1, 0);
  return total + 1;
}

PcurvePiece* PcurveFirstPiece(Pcurve* p) {
  if (!p) return nullptr;
  if (p->piece.count >= 1) return &p->piece;
  ListNode* n = ListFirst(p->further);
  return n ? PieceOf(n) : nullptr;
}

PcurvePiece* PcurveLastPiece(Pcurve* p) {
  if (!p) return nullptr;
  ListNode* n = ListLast(p->further);
  if (n && PieceOf(n)->count >= 1) return PieceOf(n);
  return p->piece.count >= 1 ? &p->piece : nullptr;
}

double* PcurveFirstVertices(const Pcurve* p) {
  if (!p) return nullptr;
  if (p->piece.count >= 1) return p->piece.vertices;
  ListNode* n = ListFirst(p->further);
  return n ? PieceOf(n)->vertices : nullptr;
}

BulgeSegment* PcurveSegmentAt(const Pcurve* p, int32_t i) {
  if (!p || i < 0) return nullptr;
  BulgeSegment* found = nullptr;
  WalkPieces(p, [&](const PcurvePiece* piece, int32_t) {
    found = PcurveSegmentByIndex(piece, &i);
    return found != nullptr;
  });
  return found;
}

bool PcurveSegmentData(const Pcurve* p, int32_t i, Point2* start, Point2* end, double* bulge) {
  const BulgeSegment* s = PcurveSegmentAt(p, i);
  if (!s) return false;
  SegmentGetData(s, start, end, bulge);
  return true;
}

bool PcurveChainArcData(const Pcurve* p, int32_t i, Point2* centre, Point2* end, double* radius, double* start_angle,
                        double* included, int* direction) {
  const BulgeSegment* s = PcurveSegmentAt(p, i);
  if (!s) return false;
  return SegmentArcData(s, centre, end, radius, start_angle, included, direction);
}

BulgeSegment* PcurveFinalSegment(const Pcurve* p) {
  if (!p) return nullptr;
  ListNode* n = ListLast(p->further);
  if (n && PieceOf(n)->count > 1) return PcurveLastSegment(PieceOf(n));
  return PcurveLastSegment(&p->piece);
}

bool PcurveChainStartPoint(const Pcurve* p, Point2* out) {
  if (!p) return false;
  return WalkPieces(p, [out](const PcurvePiece* piece, int32_t) { return PcurveStartPoint(piece, out); });
}

bool PcurveChainEndPoint(const Pcurve* p, Point2* out) {
  if (!p) return false;
  for (ListNode* n = ListLast(p->further); n; n = n->prev)
    if (PcurveEndPoint(PieceOf(n), out)) return true;
  return PcurveEndPoint(&p->piece, out);
}

int PcurveChainSetStart(Pcurve* p, const Point2* point) {
  PcurvePiece* first = PcurveFirstPiece(p);
  if (!first || first->count < 1) return 0;
  PcurveSetStartPoint(first, point);
  return 1;
}

int PcurveChainIsClosed(const Pcurve* p) {
  Point2 a, b;
  if (!PcurveChainStartPoint(p, &a) || !PcurveChainEndPoint(p, &b)) return 0;
  return Point2Equal(&a, &b) ? 1 : 0;
}

bool PcurveDerivatives(const Pcurve* p, double t, int n, Point2* out) {
  const bool below = t < 0;
  if (below) t = 0;
  if (PcurveEvaluate(&p->piece, t, n, out)) return !below;
  for (ListNode* x = ListFirst(p->further); x; x = x->next)
    if (PcurveEvaluate(PieceOf(x), t, n, out)) return true;
  return false;
}

bool PcurveChainPointAt(const Pcurve* p, double t, Point2* point, Point2* tangent) {
  const bool below = t < 0;
  if (below) t = 0;
  if (PcurvePointAt(&p->piece, t, point, tangent)) return !below;
  for (ListNode* x = ListFirst(p->further); x; x = x->next)
    if (PcurvePointAt(PieceOf(x), t, point, tangent)) return true;
  return false;
}

double PcurveChainCurvatureAt(const Pcurve* p, double t) {
  if (t < 0) t = 0;
  double k = 0;
  if (PcurveCurvatureAt(&p->piece, t, &k)) return k;
  for (ListNode* x = ListFirst(p->further); x; x = x->next)
    if (PcurveCurvatureAt(PieceOf(x), t, &k)) return k;
  return 0;
}

double PcurveChainLength(const Pcurve* p, double t0, double t1) {
  double len = 0;
  WalkPieces(p, [&](const PcurvePiece* piece, int32_t offset) {
    double a = t0, b = t1;
    if (ClipToPiece(piece, offset, &a, &b)) len += PcurveLength(piece, a, b, offset);
    return false;
  });
  return len;
}

int PcurveChainAxisExtremes(const Pcurve* p, double t0, double t1, int axis, KernelList* list) {
  int total = 0;
  bool failed = false;
  WalkPieces(p, [&](const PcurvePiece* piece, int32_t offset) {
    const int n = PcurveAxisExtremes(piece, t0, t1, offset, axis, list);
    if (n < 0) failed = true;
    else total += n;
    return failed;
  });
  return failed ? -1 : total;
}

bool PcurveChainBox(const Pcurve* p, double t0, double t1, CurveBox* box) {
  bool started = false;
  WalkPieces(p, [&](const PcurvePiece* piece, int32_t offset) {
    double a = t0, b = t1;
    if (!ClipToPiece(piece, offset, &a, &b)) return false;
    if (started) PcurveExtendBox(piece, a, b, offset, box);
    else started = PcurveBox(piece, a, b, offset, box);
    return false;
  });
  return started;
}

void PcurveExtendBoxLast(const Pcurve* p, CurveBox* box) {
  const BulgeSegment* s = PcurveFinalSegment(p);
  if (s) SegmentExtendBox(s, 0, 1, box);
}

bool PcurveChainFindPoint(const Pcurve* p, double t0, double t1, const Point2* point, double tolerance,
                          CurveParam* param, double* distance) {
  return WalkPieces(p, [&](const PcurvePiece* piece, int32_t offset) {
    return PcurveFindPoint(piece, t0, t1, offset, point, tolerance, param, distance);
  });
}

bool PcurveChainNearestPoint(const Pcurve* p, double t0, double t1, const Point2* point, double* t, Point2* foot) {
  return WalkPieces(p, [&](const PcurvePiece* piece, int32_t offset) {
    return PcurveNearestPoint(piece, t0, t1, offset, point, t, foot);
  });
}

Pcurve* PcurveChainAppendSegment(Pcurve* p, const Point2* start, const Point2* end, double bulge, double tolerance) {
  PcurvePiece* last = PcurveLastPiece(p);
  return last && PcurveChainSegment(last, start, end, bulge, tolerance) ? p : nullptr;
}

Pcurve* PcurveChainAppendThrough(Pcurve* p, const Point2* middle, const Point2* end) {
  PcurvePiece* last = PcurveLastPiece(p);
  return last && PcurveAppendThrough(last, middle, end) ? p : nullptr;
}

Pcurve* PcurveChainAppendArcAround(Pcurve* p, const Point2* centre, const Point2* end) {
  PcurvePiece* last = PcurveLastPiece(p);
  return last && PcurveAppendArcAround(last, centre, end) ? p : nullptr;
}

Pcurve* PcurveChainAppendTangentArc(Pcurve* p, const Point2* end) {
  PcurvePiece* last = PcurveLastPiece(p);
  return last && PcurveAppendTangentArc(last, end) ? p : nullptr;
}

Pcurve* PcurveChainAppendArcWithTangent(Pcurve* p, const Point2* dir, const Point2* end) {
  PcurvePiece* last = PcurveLastPiece(p);
  return last && PcurveAppendArcWithTangent(last, end, dir) ? p : nullptr;
}

Pcurve* PcurveChainAppendLine(Pcurve* p, const Point2* end) {
  PcurvePiece* last = PcurveLastPiece(p);
  return last && PcurveAppendLine(last, end) ? p : nullptr;
}

Pcurve* PcurveChainAppendTangentFoot(Pcurve* p, const Point2* point) {
  PcurvePiece* last = PcurveLastPiece(p);
  return last && PcurveAppendTangentFoot(last, point) ? p : nullptr;
}

Pcurve* PcurveChainRemoveLast(Pcurve* p) {
  PcurvePiece* last = PcurveLastPiece(p);
  return last && PcurveRemoveLastVertex(last) ? p : nullptr;
}

Pcurve* PcurveChainClose(Pcurve* p) {
  Point2 s;
  if (!PcurveChainStartPoint(p, &s)) return nullptr;
  return PcurveChainAppendLine(p, &s);
}

Pcurve* PcurveChainSubRange(const Pcurve* p, double t0, double t1) {
  Pcurve* out = NewPcurve(0, 0);
  if (!out) return nullptr;
  PcurveSubRange(&p->piece, t0, t1, 0, &out->piece);
  int32_t offset = std::max(p->piece.count - 1, 0);
  for (ListNode* n = ListFirst(p->further); n; n = n->next) {
    PcurvePiece* sub = PcurveSubRange(PieceOf(n), t0, t1, offset, nullptr);
    offset += std::max(PieceOf(n)->count - 1, 0);
    if (!sub) continue;
    if (out->piece.count == 0) {  // the first kept piece becomes the pcurve's own
      PcurveFreeVertices(&out->piece);
      out->piece = *sub;
      KernelFree(sub);
      continue;
    }
    if (!out->further) out->further = ListCreate();
    if (!out->further || !ListAppend(out->further, sub)) {
      FreePcurvePiece(sub);
      FreePcurve(out);
      return nullptr;
    }
  }
  if (out->piece.count == 0) {  // the range held nothing
    FreePcurve(out);
    return nullptr;
  }
  return out;
}

int PcurvePieceIntersectChain(const PcurvePiece* q_piece, const Pcurve* p, int32_t* q_base, KernelList* list) {
  int total = 0;
  WalkPieces(p, [&](const PcurvePiece* piece, int32_t offset) {
    int32_t pb = offset, qb = *q_base;
    total += PcurveIntersectPcurve(piece, &pb, q_piece, &qb, list);
    return false;
  });
  *q_base += std::max(q_piece->count - 1, 0);
  return total;
}

int PcurveChainIntersect(const Pcurve* p, const Pcurve* q, KernelList* list) {
  int total = 0;
  int32_t qb = 0;
  total += PcurvePieceIntersectChain(&q->piece, p, &qb, list);
  for (ListNode* n = ListFirst(q->further); n; n = n->next) total += PcurvePieceIntersectChain(PieceOf(n), p, &qb, list);
  return total;
}

int PcurveChainSelfIntersect(const Pcurve* p, KernelList* list) { return PcurveChainIntersect(p, p, list); }

int PcurveChainIntersectLine(const Pcurve* p, const LineRecord* l, KernelList* list) {
  int total = 0;
  int32_t base = 0;
  WalkPieces(p, [&](const PcurvePiece* piece, int32_t) {
    total += PcurveIntersectLine(piece, &base, l, list);
    return false;
  });
  return total;
}

int PcurveChainIntersectArc(const Pcurve* p, const BulgeSegment* arc, uint8_t rest_of_circle, KernelList* list) {
  int total = 0;
  int32_t base = 0;
  WalkPieces(p, [&](const PcurvePiece* piece, int32_t) {
    total += PcurveIntersectArc(piece, &base, arc, rest_of_circle, list);
    return false;
  });
  return total;
}

int OffsetPcurvePiece(const PcurvePiece* piece, double distance, KernelList* list) {
  const int32_t n = piece->count;
  int count = 0;
  int32_t a = 0;
  if (n < 2) return 0;  // no segment, nothing to offset
  while (a < n - 1) {
    Pcurve* out = NewPcurve((3 * (n - a)) / 2, 1);
    if (!out) return 0;
    int32_t used = OffsetPcurveFrom(piece, a, distance, &out->piece);
    if (used < 1) used = 1;  // always move on, so the walk ends
    a += used;
    if (out->piece.count < 2) {  // nothing was offset in this run
      FreePcurve(out);
      continue;
    }
    if (!ListAppend(list, out)) {
      FreePcurve(out);
      return count;
    }
    ++count;
  }
  return count;
}

KernelList* OffsetPcurveChain(const Pcurve* p, double distance) {
  KernelList* list = ListCreate();
  if (!list) return nullptr;
  WalkPieces(p, [&](const PcurvePiece* piece, int32_t) {
    OffsetPcurvePiece(piece, distance, list);
    return false;
  });
  return list;
}

}  // namespace kernel
