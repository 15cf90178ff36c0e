#include "kernel/base/affine_transform.h"

#include <cmath>

#include "kernel/base/kernel_memory.h"
#include "kernel/base/tolerances.h"

namespace kernel {

AffineTransform* NewTransform() {
  auto* m = static_cast<AffineTransform*>(KernelAlloc(sizeof(AffineTransform)));
  return m ? SetIdentityTransform(m) : nullptr;
}

AffineTransform* SetIdentityTransform(AffineTransform* m) {
  *m = {1, 0, 0, 0, 1, 0};
  return m;
}

void FreeTransform(AffineTransform* m) { KernelFree(m); }

AffineTransform* CopyTransform(const AffineTransform* s, AffineTransform* d) {
  *d = *s;
  return d;
}

Point2* TransformPoint(const Point2* p, const AffineTransform* m, Point2* out) {
  const double x = p->x, y = p->y;
  return MakePoint2(m->m00 * x + m->m01 * y + m->tx, m->m10 * x + m->m11 * y + m->ty, out);
}

Point2* TransformVector(const Point2* v, const AffineTransform* m, Point2* out) {
  const double x = v->x, y = v->y;
  return MakePoint2(m->m00 * x + m->m01 * y, m->m10 * x + m->m11 * y, out);
}

Point2* TransformTranslation(const AffineTransform* m, Point2* out) { return MakePoint2(m->tx, m->ty, out); }

double TransformDeterminant(const AffineTransform* m) { return m->m00 * m->m11 - m->m01 * m->m10; }

bool TransformKeepsOrientation(const AffineTransform* m) { return TransformDeterminant(m) > 0; }

bool TransformIsConformal(const AffineTransform* m) {
  const double c1 = m->m00 * m->m00 + m->m10 * m->m10;
  const double c2 = m->m01 * m->m01 + m->m11 * m->m11;
  const double tol = (c1 + c2) * BaseTolerance();
  if (std::fabs(c1 - c2) > tol) return false;
  return std::fabs(m->m00 * m->m01 + m->m10 * m->m11) <= tol;
}

void TransformRows(const AffineTransform* m, const double n[6], double out[6]) {
  double r[6];
  for (int row = 0; row < 2; ++row) {
    const double a = n[3 * row], b = n[3 * row + 1], c = n[3 * row + 2];
    r[3 * row] = a * m->m00 + b * m->m10;
    r[3 * row + 1] = a * m->m01 + b * m->m11;
    r[3 * row + 2] = a * m->tx + b * m->ty + c;
  }
  for (int i = 0; i < 6; ++i) out[i] = r[i];
}

AffineTransform* ComposeTransformInto(AffineTransform* m, const AffineTransform* n) {
  const double rows[6] = {n->m00, n->m01, n->tx, n->m10, n->m11, n->ty};
  double out[6];
  TransformRows(m, rows, out);
  *m = {out[0], out[1], out[2], out[3], out[4], out[5]};
  return m;
}

AffineTransform* ComposeTransformOnto(AffineTransform* m, AffineTransform* n) {
  const double rows[6] = {n->m00, n->m01, n->tx, n->m10, n->m11, n->ty};
  double out[6];
  TransformRows(m, rows, out);
  *n = {out[0], out[1], out[2], out[3], out[4], out[5]};
  return m;
}

AffineTransform* TranslationTransform(const Point2* v, AffineTransform* out) {
  *out = {1, 0, v->x, 0, 1, v->y};
  return out;
}

AffineTransform* RotationTransform(const Point2* c, double angle, AffineTransform* out) {
  return RotationTransformCosSin(c, std::cos(angle), std::sin(angle), out);
}

AffineTransform* RotationTransformCosSin(const Point2* c, double cs, double sn, AffineTransform* out) {
  *out = {cs, -sn, c->x - (cs * c->x - sn * c->y), sn, cs, c->y - (sn * c->x + cs * c->y)};
  return out;
}

AffineTransform* ScalingTransform(const Point2* c, double sx, double sy, AffineTransform* out) {
  *out = {sx, 0, (1 - sx) * c->x, 0, sy, (1 - sy) * c->y};
  return out;
}

bool FitAffineTransform(const Point2* a, const Point2* b, int32_t n, int32_t k, AffineTransform* out) {
  if (n <= 0) return false;
  double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, bx = 0, by = 0, axbx = 0, aybx = 0, axby = 0, ayby = 0;
  int32_t j = ((k % n) + n) % n;
  for (int32_t i = 0; i < n; ++i) {
    const Point2& p = a[i];
    const Point2& q = b[j];
    sxx += p.x * p.x;
    sxy += p.x * p.y;
    syy += p.y * p.y;
    sx += p.x;
    sy += p.y;
    bx += q.x;
    by += q.y;
    axbx += p.x * q.x;
    aybx += p.y * q.x;
    axby += p.x * q.y;
    ayby += p.y * q.y;
    if (++j == n) j = 0;
  }
  const double m[9] = {sxx, sxy, sx, sxy, syy, sy, sx, sy, static_cast<double>(n)};
  const double r1[3] = {axbx, aybx, bx};
  double x[3];
  if (!Solve3x3(m, r1, x)) return false;
  out->m00 = x[0];
  out->m01 = x[1];
  out->tx = x[2];
  const double r2[3] = {axby, ayby, by};
  if (!Solve3x3(m, r2, x)) return false;
  out->m10 = x[0];
  out->m11 = x[1];
  out->ty = x[2];
  return true;
}

}  // namespace kernel
