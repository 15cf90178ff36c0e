// Bulge polylines: PcurvePiece (a vertex array x, y, bulge ...) and Pcurve (a
// first piece plus further pieces). Piece operations work on the first three
// words, so they serve the first piece of a Pcurve and further pieces alike.
#pragma once

#include <cstdint>

#include "kernel/base/affine_transform.h"
#include "kernel/curve/bulge_segment.h"
#include "kernel/base/curve_records.h"
#include "kernel/base/kernel_list.h"

namespace kernel {

struct PcurvePiece {
  double* vertices;  // 3 doubles per vertex (x, y, bulge of the next segment)
  int32_t count;
  int32_t capacity;
};

struct Pcurve {
  PcurvePiece piece;
  KernelList* further;  // further PcurvePiece records, or null
};

// Storage and growth.
PcurvePiece* NewPcurvePiece(PcurvePiece* piece, int32_t capacity);
PcurvePiece* PcurveInit(PcurvePiece* piece, int32_t capacity, int32_t count);
PcurvePiece* PcurveReserve(PcurvePiece* piece, int32_t n);
void PcurveCopyVertices(const PcurvePiece* source, PcurvePiece* destination);
PcurvePiece* CopyPcurvePiece(const PcurvePiece* piece);
void PcurveFreeVertices(PcurvePiece* piece);
void FreePcurvePiece(PcurvePiece* piece);
void PcurveSetVertices(const Point2* points, int32_t n, PcurvePiece* piece);
const Point2* PcurveSetStartPoint(PcurvePiece* piece, const Point2* p);
void PcurveSetCapacity(PcurvePiece* piece, int32_t value);
void PcurveSetVertexCount(PcurvePiece* piece, int32_t value);

// Queries.
int32_t PcurveVertexCount(const PcurvePiece* piece);
int32_t PcurveCapacity(const PcurvePiece* piece);
double* PcurveVertices(const PcurvePiece* piece);
/// Segment i of the piece in place (i in 0..count-2).
inline BulgeSegment* PcurveSegment(const PcurvePiece* piece, int32_t i) {
  return reinterpret_cast<BulgeSegment*>(piece->vertices + 3 * i);
}
BulgeSegment* PcurveLastSegment(const PcurvePiece* piece);
BulgeSegment* PcurveSegmentByIndex(const PcurvePiece* piece, int32_t* k);
bool PcurveStartPoint(const PcurvePiece* piece, Point2* out);
bool PcurveEndPoint(const PcurvePiece* piece, Point2* out);
bool PcurveIsClosed(const PcurvePiece* piece);

// Evaluation and measures.
bool PcurveLocateParam(const PcurvePiece* piece, double* t, int32_t* segment);
bool PcurveEvaluate(const PcurvePiece* piece, double t, int n, Point2* out);
bool PcurvePointAt(const PcurvePiece* piece, double t, Point2* point, Point2* tangent);
bool PcurveCurvatureAt(const PcurvePiece* piece, double t, double* curvature);
double PcurveLength(const PcurvePiece* piece, double t0, double t1, int32_t base);
bool PcurveBox(const PcurvePiece* piece, double t0, double t1, int32_t base, CurveBox* box);
bool PcurveExtendBox(const PcurvePiece* piece, double t0, double t1, int32_t base, CurveBox* box);
void PcurveBoxMiddle(const PcurvePiece* piece, double a, double b, CurveBox* box);
int PcurveAxisExtremes(const PcurvePiece* piece, double t0, double t1, int32_t base, int axis, KernelList* list);
bool PcurveFindPoint(const PcurvePiece* piece, double t0, double t1, int32_t base, const Point2* p, double tolerance,
                     CurveParam* param, double* distance);
bool PcurveNearestPoint(const PcurvePiece* piece, double t0, double t1, int32_t base, const Point2* p, double* t,
                        Point2* foot);

// Building (the piece must hold a vertex; null when it cannot grow).
PcurvePiece* PcurveAppendVertex(PcurvePiece* piece, const Point2* p, double bulge);
PcurvePiece* PcurveAppendLine(PcurvePiece* piece, const Point2* p);
PcurvePiece* PcurveAppendSegment(PcurvePiece* piece, const BulgeSegment* s);
PcurvePiece* PcurveAppendSegmentIf(PcurvePiece* piece, const BulgeSegment* s, uint8_t flag);
PcurvePiece* PcurveAppendThrough(PcurvePiece* piece, const Point2* through, const Point2* end);
PcurvePiece* PcurveAppendArcWithTangent(PcurvePiece* piece, const Point2* end, const Point2* dir);
PcurvePiece* PcurveAppendTangentArc(PcurvePiece* piece, const Point2* end);
PcurvePiece* PcurveAppendArcAround(PcurvePiece* piece, const Point2* centre, const Point2* end);
PcurvePiece* PcurveAppendTangentFoot(PcurvePiece* piece, const Point2* x);
PcurvePiece* PcurveChainSegment(PcurvePiece* piece, const Point2* a, const Point2* b, double bulge, double tolerance);
PcurvePiece* PcurveClose(PcurvePiece* piece);
PcurvePiece* PcurveRemoveLastVertex(PcurvePiece* piece);

// Sub-ranges and motions.
/// Null for a null or empty source, an empty range or out of memory.
PcurvePiece* PcurveSubRange(const PcurvePiece* piece, double t0, double t1, int32_t base, PcurvePiece* out);
void TranslatePcurvePiece(PcurvePiece* piece, const Point2* v);
void ScalePcurvePiece(PcurvePiece* piece, const Point2* centre, double k);
void MirrorPcurvePiece(PcurvePiece* piece, const Point2* point, const Point2* normal);
void RotatePcurvePiece(const PcurvePiece* source, const Point2* centre, double c, double s, PcurvePiece* destination);
void TransformPcurvePiece(const PcurvePiece* source, const AffineTransform* m, PcurvePiece* destination);
void TranslatePcurve(Pcurve* p, const Point2* v);
void ScalePcurve(Pcurve* p, const Point2* centre, double k);
void MirrorPcurve(Pcurve* p, const Point2* point, const Point2* normal);
void RotatePcurve(const Pcurve* p, const Point2* centre, double c, double s, Pcurve* destination);
void TransformPcurve(const Pcurve* p, const AffineTransform* m, Pcurve* destination);

// Offsets of a run of vertices (pcurve_offset.cpp).
/// Offsets vertices a..count-1 into out (count 1); the number of vertices used.
int32_t OffsetPcurveFrom(const PcurvePiece* piece, int32_t a, double r, PcurvePiece* out);
int32_t OffsetVertexRun(const double* v0, int32_t n, double r, PcurvePiece* out);
/// 1 trimmed; 0 wrong order, -1 F would vanish, -2 G would vanish, -3 no meeting.
int TrimSegmentPair(BulgeSegment* f, BulgeSegment* g);

}  // namespace kernel
