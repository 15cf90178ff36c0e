// Ordering curves into a chain by nearest ends.
#pragma once

#include "kernel/base/kernel_list.h"
#include "kernel/base/point2.h"

namespace kernel {

using EndPointFn = bool (*)(const void* record, Point2* out);

/// Records in chain order in target (new list for null; may be the source,
/// reordered in place; otherwise the source is left empty).
KernelList* ChainCurves(KernelList* source, EndPointFn start_fn, EndPointFn end_fn, uint8_t keep_direction,
                        KernelList* target);
KernelList* ChainCurvesGap(KernelList* source, EndPointFn start_fn, EndPointFn end_fn, uint8_t keep_direction,
                           KernelList* target, double* gap, void** before, void** after);
double ChainLargestGap(const KernelList* source, EndPointFn start_fn, EndPointFn end_fn, void** before, void** after);
/// CurveStartPoint / CurveEndPoint shaped for the chain functions.
bool CurveStartPointFn(const void* curve, Point2* out);
bool CurveEndPointFn(const void* curve, Point2* out);

}  // namespace kernel
