#include "cadlib/dwg/ci_dwg_fit_spline.h"

#include <cmath>

namespace cadlib {

namespace {

// The non-zero cubic basis functions at u in knot span s (U[s] <= u <
// U[s+1], the last span for the end) and their second derivatives:
// values[j] and second[j] belong to control point s - 3 + j.
void CubicBasis(const std::vector<double>& U, int s, double u, double values[4], double second[4]) {
  constexpr int p = 3;
  double ndu[p + 1][p + 1];
  double left[p + 1], right[p + 1];
  ndu[0][0] = 1;
  for (int j = 1; j <= p; ++j) {
    left[j] = u - U[std::size_t(s + 1 - j)];
    right[j] = U[std::size_t(s + j)] - u;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      ndu[j][r] = right[r + 1] + left[j - r];
      const double temp = ndu[r][j - 1] / ndu[j][r];
      ndu[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j][j] = saved;
  }
  for (int j = 0; j <= p; ++j) values[j] = ndu[j][p];
  // Second derivatives (two rounds of the derivative recurrence).
  for (int r = 0; r <= p; ++r) {
    double a[2][p + 1] = {};
    int s1 = 0, s2 = 1;
    a[0][0] = 1;
    double d = 0;
    for (int k = 1; k <= 2; ++k) {
      d = 0;
      const int rk = r - k, pk = p - k;
      if (r >= k) {
        a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
        d = a[s2][0] * ndu[rk][pk];
      }
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = r - 1 <= pk ? k - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
        d += a[s2][j] * ndu[rk + j][pk];
      }
      if (r <= pk) {
        a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
        d += a[s2][k] * ndu[r][pk];
      }
      std::swap(s1, s2);
    }
    second[r] = d * p * (p - 1);
  }
}

}  // namespace

bool FitPointsToControlPoints(const std::vector<TFPoint>& fit, std::vector<double>& knots,
                              std::vector<TFPoint>& control) {
  const std::size_t n = fit.size();
  if (n < 2) return false;
  std::vector<double> t(n, 0.0);
  for (std::size_t k = 1; k < n; ++k) {
    const double dx = fit[k].X - fit[k - 1].X, dy = fit[k].Y - fit[k - 1].Y, dz = fit[k].Z - fit[k - 1].Z;
    const double chord = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(chord > 0) || !std::isfinite(chord)) return false;
    t[k] = t[k - 1] + chord;
  }
  const std::size_t m = n + 2;  // control points
  knots.assign(4, t[0]);
  for (std::size_t k = 1; k + 1 < n; ++k) knots.push_back(t[k]);
  knots.insert(knots.end(), 4, t[n - 1]);
  // Rows: C(t0) = Q0, C''(t0) = 0, C(tk) = Qk, C''(tn) = 0, C(tn) = Qn.
  // Each row touches the columns r-1..r+1: a tridiagonal system.
  std::vector<double> a(m, 0.0), b(m, 0.0), c(m, 0.0);
  std::vector<TFPoint> rhs(m, TFPoint{0, 0, 0});
  double v[4], d2[4];
  const int last = int(m) - 1;
  // Start: span 3.
  CubicBasis(knots, 3, t[0], v, d2);
  b[0] = v[0];
  c[0] = v[1];
  rhs[0] = fit[0];
  a[1] = d2[0];
  b[1] = d2[1];
  c[1] = d2[2];
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const int s = int(k) + 3;
    CubicBasis(knots, s, t[k], v, d2);
    const std::size_t r = k + 1;
    a[r] = v[0];
    b[r] = v[1];
    c[r] = v[2];
    rhs[r] = fit[k];
  }
  // End: the last span.
  CubicBasis(knots, last, t[n - 1], v, d2);
  a[std::size_t(last - 1)] = d2[1];
  b[std::size_t(last - 1)] = d2[2];
  c[std::size_t(last - 1)] = d2[3];
  a[std::size_t(last)] = v[2];
  b[std::size_t(last)] = v[3];
  rhs[std::size_t(last)] = fit[n - 1];
  // Forward sweep and back substitution.
  for (std::size_t r = 1; r < m; ++r) {
    if (b[r - 1] == 0) return false;
    const double f = a[r] / b[r - 1];
    b[r] -= f * c[r - 1];
    rhs[r].X -= f * rhs[r - 1].X;
    rhs[r].Y -= f * rhs[r - 1].Y;
    rhs[r].Z -= f * rhs[r - 1].Z;
  }
  control.assign(m, TFPoint{0, 0, 0});
  for (std::size_t i = m; i-- > 0;) {
    if (b[i] == 0) return false;
    TFPoint q = rhs[i];
    if (i + 1 < m) {
      q.X -= c[i] * control[i + 1].X;
      q.Y -= c[i] * control[i + 1].Y;
      q.Z -= c[i] * control[i + 1].Z;
    }
    control[i] = {q.X / b[i], q.Y / b[i], q.Z / b[i]};
    if (!std::isfinite(control[i].X) || !std::isfinite(control[i].Y) || !std::isfinite(control[i].Z)) return false;
  }
  return true;
}

}  // namespace cadlib
