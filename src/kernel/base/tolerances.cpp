#include "kernel/base/tolerances.h"

#include <cmath>

namespace kernel {
namespace tolerance_state {
double g_base = kInitialBaseTolerance;
double g_coarse = kInitialCoarseTolerance;
double g_fine = kInitialFineTolerance;
}  // namespace tolerance_state
using tolerance_state::g_base;
using tolerance_state::g_coarse;
using tolerance_state::g_fine;

void SetBaseTolerance(double value) {
  g_coarse = (value / g_base) * g_coarse;
  g_base = value;
  g_fine = 0.01 * value;
}

void SetCoarseToleranceRatio(double ratio) { g_coarse = ratio * g_base; }
double GetBaseTolerance() { return g_base; }
double GetCoarseToleranceRatio() { return g_coarse / g_base; }

ScopedBaseTolerance::ScopedBaseTolerance(double base) : base_(g_base), coarse_(g_coarse), fine_(g_fine) {
  SetBaseTolerance(base);
}

ScopedBaseTolerance::~ScopedBaseTolerance() {
  g_base = base_;
  g_coarse = coarse_;
  g_fine = fine_;
}

bool IsZeroCoarse(double x) { return std::fabs(x) <= g_coarse; }
bool IsZeroBase(double x) { return std::fabs(x) <= g_base; }

bool IntervalsOverlap(double lo1, double hi1, double lo2, double hi2) {
  return !(lo2 - g_coarse > hi1 || lo1 - g_coarse > hi2);
}

double AngleFromComponents(double y, double x) {
  if (std::fabs(x) > g_coarse) {
    if (std::fabs(y) > g_coarse) {
      double a = std::atan2(y, x);
      if (-g_base > a) a += kTwoPi;
      return a;
    }
    return x > 0 ? 0.0 : kPi;
  }
  if (std::fabs(y) > g_coarse) return y > 0 ? kHalfPi : kThreeHalvesPi;
  return 0.0;
}

double BulgeToAngle(double b) { return 4.0 * std::atan(b); }

double HalfArcBulge(double b) { return b / (std::sqrt(b * b + 1.0) + 1.0); }

double SubArcBulge(double b, double t1, double t2) {
  const double f = b * b;
  const double d1 = 2.0 * t1 - 1.0;
  const double d2 = 2.0 * t2 - 1.0;
  return b * (d2 - d1) / (std::sqrt((f * d1 * d1 + 1.0) * (f * d2 * d2 + 1.0)) + f * d1 * d2 + 1.0);
}

double SubArcParam(double b, double u, double t1, double t2) {
  const double f = b * b;
  const double d1 = 2.0 * t1 - 1.0;
  const double d2 = 2.0 * t2 - 1.0;
  const double w1 = (1.0 - u) / std::sqrt(f * d1 * d1 + 1.0);
  const double w2 = u / std::sqrt(f * d2 * d2 + 1.0);
  return (t1 * w1 + t2 * w2) / (w1 + w2);
}

double BulgeParamToAngle(double t, double b) {
  const double f = b * b;
  const double d = 1.0 - 2.0 * t;
  const double g = (f * d * d + 1.0) * (f + 1.0);
  const double y = (f * d + 1.0) * 4.0 * b * t / g;
  const double x = 1.0 - 8.0 * f * t * t / g;
  return AngleFromComponents(y, x);
}

double BulgeAngleToParam(double angle, double b) {
  const double c = std::cos(angle / 2.0);
  const double s = std::sin(angle / 2.0);
  return (b * b + 1.0) * 0.5 * s / (b * (b * s + c));
}

int SolveLinear(double a, double b, double* root, int32_t* flag) {
  if (flag) *flag = 0;
  if (std::fabs(a) > g_coarse) {
    if (flag) *flag = 1;
    *root = -b / a;
    return 1;
  }
  return std::fabs(b) > g_coarse ? 0 : -1;
}

int SolveQuadratic(double a, double b, double c, double roots[2], int32_t flags[2]) {
  flags[0] = flags[1] = 0;
  const double s = std::fabs(a) + std::fabs(b) + std::fabs(c);
  if (s <= g_coarse) return -1;
  a /= s;
  b /= s;
  c /= s;
  if (std::fabs(a) <= g_base) return SolveLinear(b, c, &roots[0], &flags[0]);
  if (std::fabs(b) <= g_base) {
    if (std::fabs(c) <= g_base) {
      flags[0] = 2;
      roots[0] = 0;
      return 1;
    }
    if ((c > 0) == (a > 0)) return 0;
    const double r = std::sqrt(-c / a);
    flags[0] = flags[1] = 1;
    roots[0] = -r;
    roots[1] = r;
    return 2;
  }
  const double h = b / 2.0;
  const double d = h * h - a * c;
  if (std::fabs(d) < std::fabs(a) * 0.5 * g_base) {
    flags[0] = 2;
    roots[0] = -h / a;
    return 1;
  }
  if (d < 0) return 0;
  const double r = std::sqrt(d);
  flags[0] = flags[1] = 1;
  if (a > 0) {
    roots[0] = (-h - r) / a;
    roots[1] = (-h + r) / a;
  } else {
    roots[0] = (-h + r) / a;
    roots[1] = (-h - r) / a;
  }
  return 2;
}

int SolveBernsteinQuadratic(double b0, double b1, double b2, double roots[2], int32_t flags[2]) {
  flags[0] = flags[1] = 0;
  const double tol = 10.0 * g_base;
  const double s = std::fabs(b0) + std::fabs(b1) + std::fabs(b2);
  if (s <= g_coarse) return -1;
  b0 /= s;
  b1 /= s;
  b2 /= s;
  if (std::fabs(b0) <= tol) {
    if (std::fabs(b1) <= tol) {
      flags[0] = 2;
      roots[0] = 0;
      return 1;
    }
    const double d = 2.0 * b1 - b2;
    if (std::fabs(d) <= tol) {
      flags[0] = 1;
      roots[0] = 0;
      return 1;
    }
    const double r = 2.0 * b1 / d;
    flags[0] = flags[1] = 1;
    if (r > 0) {
      roots[0] = 0;
      roots[1] = r;
    } else {
      roots[0] = r;
      roots[1] = 0;
    }
    return 2;
  }
  if (std::fabs(b2) <= tol) {
    if (std::fabs(b1) <= tol) {
      flags[0] = 2;
      roots[0] = 1;
      return 1;
    }
    const double d = b0 - 2.0 * b1;
    if (std::fabs(d) <= tol) {
      flags[0] = 1;
      roots[0] = 1;
      return 1;
    }
    const double r = b0 / d;
    flags[0] = flags[1] = 1;
    if (r > 1) {
      roots[0] = 1;
      roots[1] = r;
    } else {
      roots[0] = r;
      roots[1] = 1;
    }
    return 2;
  }
  return SolveQuadratic(b0 - 2.0 * b1 + b2, 2.0 * (b1 - b0), b0, roots, flags);
}

bool Solve3x3(const double m[9], const double r[3], double x[3]) {
  const double det = m[0] * (m[4] * m[8] - m[7] * m[5]) + m[3] * (m[7] * m[2] - m[1] * m[8]) +
                     m[6] * (m[1] * m[5] - m[4] * m[2]);
  if (std::fabs(det) <= g_coarse) return false;
  const double x0 = (r[0] * (m[4] * m[8] - m[7] * m[5]) + r[1] * (m[7] * m[2] - m[1] * m[8]) +
                     r[2] * (m[1] * m[5] - m[4] * m[2])) / det;
  const double x1 = (m[0] * (r[1] * m[8] - r[2] * m[5]) + m[3] * (r[2] * m[2] - r[0] * m[8]) +
                     m[6] * (r[0] * m[5] - r[1] * m[2])) / det;
  const double x2 = (m[0] * (m[4] * r[2] - m[7] * r[1]) + m[3] * (m[7] * r[0] - m[1] * r[2]) +
                     m[6] * (m[1] * r[1] - m[4] * r[0])) / det;
  x[0] = x0;
  x[1] = x1;
  x[2] = x2;
  return true;
}

int SolveQuadraticLoose(double a, double b, double c, double roots[2]) {
  const double s = std::fabs(a) + std::fabs(b) + std::fabs(c);
  if (s <= g_coarse) return -1;
  if (std::fabs(a) <= g_coarse) return SolveLinear(b, c, &roots[0], nullptr);
  const double h = b / 2.0;
  const double d = h * h - a * c;
  const double r = d > 0 ? std::sqrt(d) : 0.0;
  if (a > 0) {
    roots[0] = (-h - r) / a;
    roots[1] = (-h + r) / a;
  } else {
    roots[0] = (-h + r) / a;
    roots[1] = (-h - r) / a;
  }
  return 2;
}

void SortTwo(double a, double b, double* smaller, double* larger) {
  if (a >= b) {
    *smaller = b;
    *larger = a;
  } else {
    *smaller = a;
    *larger = b;
  }
}

double* CopyDoubles(const double* source, int32_t count, double* destination) {
  for (int32_t i = 0; i < count; ++i) destination[i] = source[i];
  return destination;
}

void BinomialTable(int32_t n, double* table) {
  for (int32_t i = 0; i < n; ++i) {
    double* row = table + i * n;
    row[0] = 1.0;
    row[i] = 1.0;
    if (i == 0) continue;
    const double* prev = table + (i - 1) * n;
    for (int32_t j = 1; 2 * j <= i; ++j) {
      row[j] = prev[j - 1] + prev[j];
      row[i - j] = row[j];
    }
  }
}

}  // namespace kernel
