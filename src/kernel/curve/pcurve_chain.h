// Operations over a whole Pcurve (first piece, then the further pieces, with
// one running segment numbering).
#pragma once

#include <cstdint>

#include "kernel/curve/line_record.h"
#include "kernel/curve/pcurve.h"

namespace kernel {

Pcurve* NewPcurve(int32_t capacity, int32_t count);
Pcurve* NewPcurveFromPoints(const Point2* points, int32_t n);
Pcurve* CopyPcurve(const Pcurve* p);
void FreePcurve(Pcurve* p);

int32_t PcurveTotalVertices(const Pcurve* p);
PcurvePiece* PcurveFirstPiece(Pcurve* p);
PcurvePiece* PcurveLastPiece(Pcurve* p);
double* PcurveFirstVertices(const Pcurve* p);
BulgeSegment* PcurveSegmentAt(const Pcurve* p, int32_t i);
bool PcurveSegmentData(const Pcurve* p, int32_t i, Point2* start, Point2* end, double* bulge);
bool PcurveChainArcData(const Pcurve* p, int32_t i, Point2* centre, Point2* end, double* radius, double* start_angle,
                        double* included, int* direction);
BulgeSegment* PcurveFinalSegment(const Pcurve* p);
bool PcurveChainStartPoint(const Pcurve* p, Point2* out);
bool PcurveChainEndPoint(const Pcurve* p, Point2* out);
int PcurveChainSetStart(Pcurve* p, const Point2* point);
int PcurveChainIsClosed(const Pcurve* p);

bool PcurveDerivatives(const Pcurve* p, double t, int n, Point2* out);
bool PcurveChainPointAt(const Pcurve* p, double t, Point2* point, Point2* tangent);
double PcurveChainCurvatureAt(const Pcurve* p, double t);
double PcurveChainLength(const Pcurve* p, double t0, double t1);
int PcurveChainAxisExtremes(const Pcurve* p, double t0, double t1, int axis, KernelList* list);
bool PcurveChainBox(const Pcurve* p, double t0, double t1, CurveBox* box);
void PcurveExtendBoxLast(const Pcurve* p, CurveBox* box);
bool PcurveChainFindPoint(const Pcurve* p, double t0, double t1, const Point2* point, double tolerance,
                          CurveParam* param, double* distance);
bool PcurveChainNearestPoint(const Pcurve* p, double t0, double t1, const Point2* point, double* t, Point2* foot);

Pcurve* PcurveChainAppendSegment(Pcurve* p, const Point2* start, const Point2* end, double bulge, double tolerance);
Pcurve* PcurveChainAppendThrough(Pcurve* p, const Point2* middle, const Point2* end);
Pcurve* PcurveChainAppendArcAround(Pcurve* p, const Point2* centre, const Point2* end);
Pcurve* PcurveChainAppendTangentArc(Pcurve* p, const Point2* end);
Pcurve* PcurveChainAppendArcWithTangent(Pcurve* p, const Point2* dir, const Point2* end);
Pcurve* PcurveChainAppendLine(Pcurve* p, const Point2* end);
Pcurve* PcurveChainAppendTangentFoot(Pcurve* p, const Point2* point);
Pcurve* PcurveChainRemoveLast(Pcurve* p);
Pcurve* PcurveChainClose(Pcurve* p);

Pcurve* PcurveChainSubRange(const Pcurve* p, double t0, double t1);
int PcurveChainIntersect(const Pcurve* p, const Pcurve* q, KernelList* list);
int PcurvePieceIntersectChain(const PcurvePiece* q_piece, const Pcurve* p, int32_t* q_base, KernelList* list);
int PcurveChainSelfIntersect(const Pcurve* p, KernelList* list);
int PcurveChainIntersectLine(const Pcurve* p, const LineRecord* l, KernelList* list);
int PcurveChainIntersectArc(const Pcurve* p, const BulgeSegment* arc, uint8_t rest_of_circle, KernelList* list);
/// A new list of new Pcurves (the offset pieces in order); null when out of memory.
KernelList* OffsetPcurveChain(const Pcurve* p, double distance);
int OffsetPcurvePiece(const PcurvePiece* piece, double distance, KernelList* list);

}  // namespace kernel
