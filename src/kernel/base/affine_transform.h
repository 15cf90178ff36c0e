// AffineTransform: x' = m00 x + m01 y + tx, y' = m10 x + m11 y + ty.
#pragma once

#include <cstdint>

#include "kernel/base/point2.h"

namespace kernel {

struct AffineTransform {
  double m00, m01, tx;
  double m10, m11, ty;
};

/// Identity; null when memory runs out.
AffineTransform* NewTransform();
AffineTransform* SetIdentityTransform(AffineTransform* m);
void FreeTransform(AffineTransform* m);
AffineTransform* CopyTransform(const AffineTransform* source, AffineTransform* destination);
Point2* TransformPoint(const Point2* p, const AffineTransform* m, Point2* out);
Point2* TransformVector(const Point2* v, const AffineTransform* m, Point2* out);
Point2* TransformTranslation(const AffineTransform* m, Point2* out);
double TransformDeterminant(const AffineTransform* m);
bool TransformKeepsOrientation(const AffineTransform* m);
/// Linear part is a rotation or reflection times a uniform scale.
bool TransformIsConformal(const AffineTransform* m);
/// out rows = N rows x M (N's third row (0, 0, 1)).
void TransformRows(const AffineTransform* m, const double n[6], double out[6]);
/// M becomes N M (M first, then N); returns M.
AffineTransform* ComposeTransformInto(AffineTransform* m, const AffineTransform* n);
/// N becomes N M; returns M.
AffineTransform* ComposeTransformOnto(AffineTransform* m, AffineTransform* n);
AffineTransform* TranslationTransform(const Point2* v, AffineTransform* out);
AffineTransform* RotationTransform(const Point2* centre, double angle, AffineTransform* out);
AffineTransform* RotationTransformCosSin(const Point2* centre, double c, double s, AffineTransform* out);
AffineTransform* ScalingTransform(const Point2* centre, double sx, double sy, AffineTransform* out);
/// Least-squares map of a[i] onto b[(k + i) mod n]; false when singular.
bool FitAffineTransform(const Point2* a, const Point2* b, int32_t n, int32_t k, AffineTransform* out);

}  // namespace kernel
