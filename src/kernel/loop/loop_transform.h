// Motions and affine maps of edges, loops and profiles; a loop's box is
// recomputed after its edges moved. Mirrors reverse the sense of every loop
// and nothing re-orients them afterwards.
#pragma once

#include "kernel/base/affine_transform.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

KernelEdge* TranslateEdge(KernelEdge* e, const Point2* v);
KernelLoop* TranslateLoop(KernelLoop* loop, const Point2* v);
KernelProfile* TranslateProfile(KernelProfile* profile, const Point2* v);
/// A point on the mirror line and the line's unit normal.
KernelEdge* MirrorEdge(KernelEdge* e, const Point2* point, const Point2* normal);
KernelLoop* MirrorLoop(KernelLoop* loop, const Point2* point, const Point2* normal);
/// Returns the edge's curve.
KernelCurve* RotateEdgeCS(KernelEdge* e, const Point2* centre, double cs, double sn);
KernelLoop* RotateLoopCS(KernelLoop* loop, const Point2* centre, double cs, double sn);
KernelLoop* RotateLoop(KernelLoop* loop, const Point2* centre, double angle);
void RotateLoopList(KernelList* loops, const Point2* centre, double angle);
/// Null for a profile without a loop list.
KernelProfile* RotateProfileCS(KernelProfile* profile, const Point2* centre, double cs, double sn);
KernelProfile* RotateProfile(KernelProfile* profile, const Point2* centre, double angle);
/// An edge whose arc cannot follow the map keeps its curve; the loop's box
/// is recomputed all the same.
KernelEdge* TransformEdge(KernelEdge* e, const AffineTransform* m);
KernelLoop* TransformLoop(KernelLoop* loop, const AffineTransform* m);
KernelProfile* TransformProfile(KernelProfile* profile, const AffineTransform* m);

}  // namespace kernel
