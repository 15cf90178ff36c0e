#include "kernel/base/derivatives.h"

#include <cmath>

#include "kernel/base/kernel_memory.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {
// Work arrays come from the kernel allocator; a failed allocation is reported.
struct Work {
  explicit Work(size_t doubles) : p(static_cast<double*>(KernelAlloc(doubles * sizeof(double)))) {}
  ~Work() { KernelFree(p); }
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;
  double* p;
};
}  // namespace

void QuadraticDerivatives(const Homogeneous c[3], double t, int n, Homogeneous* out) {
  out[0] = {c[0].x + t * (c[1].x + t * c[2].x), c[0].y + t * (c[1].y + t * c[2].y),
            c[0].w + t * (c[1].w + t * c[2].w)};
  out[1] = {c[1].x + 2 * t * c[2].x, c[1].y + 2 * t * c[2].y, c[1].w + 2 * t * c[2].w};
  out[2] = {2 * c[2].x, 2 * c[2].y, 2 * c[2].w};
  for (int k = 3; k <= n; ++k) out[k] = {0, 0, 0};
}

bool RationalDerivatives(const Homogeneous* h, int n, Point2* out) {
  const double w0 = h[0].w;
  if (std::fabs(w0) <= BaseTolerance()) return false;
  if (n < 0) return true;
  out[0] = {h[0].x / w0, h[0].y / w0};
  if (n == 0) return true;
  Work bin(static_cast<size_t>(n + 1) * (n + 1));
  if (!bin.p) return false;
  BinomialTable(n + 1, bin.p);
  for (int i = 1; i <= n; ++i) {
    double x = h[i].x, y = h[i].y;
    for (int j = 0; j < i; ++j) {
      const double c = bin.p[i * (n + 1) + j] * h[i - j].w;
      x -= c * out[j].x;
      y -= c * out[j].y;
    }
    out[i] = {x / w0, y / w0};
  }
  return true;
}

bool SpeedDerivatives(const Point2* t, const double* binomial, int n, double* s) {
  s[0] = std::hypot(t[0].x, t[0].y);
  if (s[0] <= BaseTolerance()) return false;
  const int stride = n + 1;
  for (int k = 1; k <= n; ++k) {
    double sum = VectorDot(&t[0], &t[k]);
    const int half = (k + 1) / 2;  // ceil(k / 2)
    for (int j = 1; j <= half - 1; ++j)
      sum += binomial[k * stride + j] * (VectorDot(&t[j], &t[k - j]) - s[j] * s[k - j]);
    if (k % 2 == 0) {
      const int m = k / 2;
      sum += 0.5 * binomial[k * stride + m] * (VectorDot(&t[m], &t[m]) - s[m] * s[m]);
    }
    s[k] = sum / s[0];
  }
  return true;
}

bool UnitNormalDerivatives(const Point2* d, int n, Point2* out) {
  if (n < 0) return true;
  Work bin(static_cast<size_t>(n + 1) * (n + 1));
  Work s(static_cast<size_t>(n + 1));
  if (!bin.p || !s.p) return false;
  BinomialTable(n + 1, bin.p);
  const Point2* t = d + 1;
  if (!SpeedDerivatives(t, bin.p, n, s.p)) return false;
  for (int i = 0; i <= n; ++i) {
    double x = t[i].y, y = -t[i].x;
    for (int j = 0; j < i; ++j) {
      const double c = bin.p[i * (n + 1) + j] * s.p[i - j];
      x -= c * out[j].x;
      y -= c * out[j].y;
    }
    out[i] = {x / s.p[0], y / s.p[0]};
  }
  return true;
}

bool OffsetPointDerivatives(const Point2* d, double e, int n, Point2* out) {
  if (n < 0) return true;
  Work work(static_cast<size_t>(2 * (n + 1)));
  if (!work.p) return false;
  auto* normal = reinterpret_cast<Point2*>(work.p);
  if (!UnitNormalDerivatives(d, n, normal)) return false;
  for (int i = 0; i <= n; ++i) out[i] = {d[i].x + e * normal[i].x, d[i].y + e * normal[i].y};
  return true;
}

}  // namespace kernel
