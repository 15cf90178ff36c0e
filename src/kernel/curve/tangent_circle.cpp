#include "kernel/curve/tangent_circle.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace kernel {
namespace {

using Evaluator = void (*)(const TangentCurve&, double, double[3]);

void LinePoint(const TangentCurve& c, double t, double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = c.line.base[i] + t * c.line.direction[i];
}
void LineDerivative(const TangentCurve& c, double, double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = c.line.direction[i];
}
void LineSecondDerivative(const TangentCurve&, double, double out[3]) {
  out[0] = out[1] = out[2] = 0;
}

double ArcAngle(const TangentCurve& c, double t) { return c.arc.start + (c.arc.end - c.arc.start) * t; }

void ArcPoint(const TangentCurve& c, double t, double out[3]) {
  const double a = ArcAngle(c, t), cs = std::cos(a), sn = std::sin(a);
  for (int i = 0; i < 3; ++i) out[i] = c.arc.centre[i] + c.arc.radius * (cs * c.arc.u[i] + sn * c.arc.v[i]);
}
void ArcDerivative(const TangentCurve& c, double t, double out[3]) {
  const double a = ArcAngle(c, t), cs = std::cos(a), sn = std::sin(a);
  const double k = c.arc.radius * (c.arc.end - c.arc.start);
  for (int i = 0; i < 3; ++i) out[i] = k * (-sn * c.arc.u[i] + cs * c.arc.v[i]);
}
void ArcSecondDerivative(const TangentCurve& c, double t, double out[3]) {
  const double a = ArcAngle(c, t), cs = std::cos(a), sn = std::sin(a);
  const double sweep = c.arc.end - c.arc.start;
  const double k = -c.arc.radius * sweep * sweep;
  for (int i = 0; i < 3; ++i) out[i] = k * (cs * c.arc.u[i] + sn * c.arc.v[i]);
}

// Evaluators by curve type: 0 and 2 straight, 1 an arc.
constexpr Evaluator kPoint[3] = {&LinePoint, &ArcPoint, &LinePoint};
constexpr Evaluator kDerivative[3] = {&LineDerivative, &ArcDerivative, &LineDerivative};
constexpr Evaluator kSecond[3] = {&LineSecondDerivative, &ArcSecondDerivative, &LineSecondDerivative};

int TypeIndex(const TangentCurve& c) { return c.type >= 0 && c.type <= 2 ? c.type : 0; }

constexpr int kMaxNewtonSteps = 20;
constexpr double kNormalTolerance = 0.001;
constexpr double kPivotTolerance = 1e-14;

}  // namespace

void TangentCurvePoint(const TangentCurve& curve, double t, double out[3]) {
  kPoint[TypeIndex(curve)](curve, t, out);
}
void TangentCurveDerivative(const TangentCurve& curve, double t, double out[3]) {
  kDerivative[TypeIndex(curve)](curve, t, out);
}
void TangentCurveSecondDerivative(const TangentCurve& curve, double t, double out[3]) {
  kSecond[TypeIndex(curve)](curve, t, out);
}

int SolveLinearSystem(double* a, int n, int m, double& determinant, double pivotTolerance) {
  determinant = 1.0;
  for (int i = 0; i < n; ++i) {
    int best = i;
    for (int k = i + 1; k < n; ++k)
      if (std::fabs(a[k * m + i]) > std::fabs(a[best * m + i])) best = k;
    const double pivot = a[best * m + i];
    if (!(std::fabs(pivot) >= pivotTolerance)) return -1;
    if (best != i) {
      for (int j = 0; j < m; ++j) std::swap(a[best * m + j], a[i * m + j]);
      determinant = -determinant;
    }
    determinant *= pivot;
    if (!(std::fabs(determinant) <= DBL_MAX)) {
      determinant = 0;
      return 1;
    }
    for (int j = 0; j < m; ++j) a[i * m + j] /= pivot;
    for (int k = 0; k < n; ++k) {
      if (k == i) continue;
      const double f = a[k * m + i];
      if (f == 0) continue;
      for (int j = 0; j < m; ++j) a[k * m + j] -= f * a[i * m + j];
    }
  }
  return 0;
}

int SolveTangentCircle(const TangentCurve& c1, const TangentCurve& c2, const TangentCurve& c3,
                       double& r, double& cx, double& cy, double& t1, double& t2, double& t3,
                       double tolerance, int& status) {
  const TangentCurve* curves[3] = {&c1, &c2, &c3};
  double v[6] = {r, cx, cy, t1, t2, t3};
  status = kTangentNoConvergence;
  for (int step = 0; step < kMaxNewtonSteps; ++step) {
    double f[3], g[3], j[6][7] = {};
    for (int k = 0; k < 3; ++k) {
      double p[3], d[3], s[3];
      TangentCurvePoint(*curves[k], v[3 + k], p);
      TangentCurveDerivative(*curves[k], v[3 + k], d);
      TangentCurveSecondDerivative(*curves[k], v[3 + k], s);
      const double ex = p[0] - v[1], ey = p[1] - v[2];
      const double dot = ex * d[0] + ey * d[1];
      f[k] = v[0] * v[0] - (ex * ex + ey * ey);
      g[k] = dot;
      j[k][0] = 2 * v[0];
      j[k][1] = 2 * ex;
      j[k][2] = 2 * ey;
      j[k][3 + k] = -2 * dot;
      j[k][6] = -f[k];
      j[3 + k][1] = -d[0];
      j[3 + k][2] = -d[1];
      j[3 + k][3 + k] = ex * s[0] + ey * s[1] + d[0] * d[0] + d[1] * d[1];
      j[3 + k][6] = -g[k];
    }
    bool converged = true;
    for (int k = 0; k < 3; ++k)
      converged = converged && std::fabs(f[k]) < tolerance && std::fabs(g[k]) < kNormalTolerance;
    if (converged) {
      status = kTangentOnExtension;
      if (v[3] >= 0 && v[3] <= 1 && v[4] >= 0 && v[4] <= 1 && v[5] >= 0 && v[5] <= 1)
        status = kTangentOnCurves;
      if (v[0] <= 0) status = kTangentNonPositive;
      break;
    }
    double det = 0;
    if (SolveLinearSystem(&j[0][0], 6, 7, det, kPivotTolerance) != 0) {
      status = kTangentSingular;
      break;
    }
    for (int i = 0; i < 6; ++i) v[i] += j[i][6];
  }
  r = v[0];
  cx = v[1];
  cy = v[2];
  t1 = v[3];
  t2 = v[4];
  t3 = v[5];
  return status;
}

int Solve2x2(double a, double b, double c, double d, double e, double f, double& x, double& y,
             double threshold) {
  const double det = a * e - b * d;
  if (!(std::fabs(det) >= threshold)) return 0;
  x = -(e * c - b * f) / det;
  y = -(a * f - d * c) / det;
  return 1;
}

int CircleThroughPoints(double x1, double y1, double x2, double y2, double x3, double y3,
                        double& cx, double& cy, double& r, double g) {
  const double n1 = x1 * x1 + y1 * y1;
  double x = 0, y = 0;
  if (!Solve2x2(2 * (x2 - x1), 2 * (y2 - y1), n1 - (x2 * x2 + y2 * y2), 2 * (x3 - x1),
                2 * (y3 - y1), n1 - (x3 * x3 + y3 * y3), x, y, 1e-15)) {
    const auto sq = [](double ax, double ay, double bx, double by) {
      return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
    };
    const double d12 = sq(x1, y1, x2, y2), d13 = sq(x1, y1, x3, y3), d23 = sq(x2, y2, x3, y3);
    const double g2 = g * g;
    if (d12 <= g2 && d13 <= g2 && d23 <= g2) {
      x = (x1 + x2 + x3) / 3;
      y = (y1 + y2 + y3) / 3;
    } else if (d12 <= g2) {
      x = (x1 + x3) / 2;
      y = (y1 + y3) / 2;
    } else if (d13 <= g2) {
      x = (x1 + x2) / 2;
      y = (y1 + y2) / 2;
    } else if (d23 <= g2) {
      x = (x1 + x3) / 2;
      y = (y1 + y3) / 2;
    } else {
      return 0;
    }
  }
  cx = x;
  cy = y;
  r = std::hypot(x1 - x, y1 - y);
  return 1;
}

}  // namespace kernel
