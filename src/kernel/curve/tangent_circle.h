#pragma once
// A circle tangent to three curves (lines and circular arcs): a Newton
// iteration on the radius, the centre and the three touching parameters,
// with a small dense Gauss-Jordan solver. Independent of the kernel's lists.
#include <cstdint>

namespace kernel {

/// One curve handed to the solver. Types 0 and 2: `line` (base point, then
/// the direction from the segment's start to its end; t in 0-1 runs along
/// it). Type 1: `arc` (centre, first and second axis, radius, start and end
/// angle); the angle at t is start + t (end - start). Only x and y are used.
struct TangentCurve {
  std::int32_t type = 0;
  union {
    struct {
      double base[3];
      double direction[3];
    } line;
    struct {
      double centre[3];
      double u[3];
      double v[3];
      double radius;
      double start;
      double end;
    } arc;
    double values[12];
  };
  TangentCurve() : values{} {}
};

/// Point, first and second derivative of a curve at parameter t (x, y, z).
void TangentCurvePoint(const TangentCurve& curve, double t, double out[3]);
void TangentCurveDerivative(const TangentCurve& curve, double t, double out[3]);
void TangentCurveSecondDerivative(const TangentCurve& curve, double t, double out[3]);

/// Status of SolveTangentCircle.
enum TangentCircleStatus : int {
  kTangentOnCurves = 0,        ///< converged, every touching point on its curve
  kTangentOnExtension = 1,     ///< converged, some touching point beyond a curve's ends
  kTangentNoConvergence = -1,  ///< 20 Newton steps without convergence
  kTangentSingular = -2,       ///< a Newton step's system was singular
  kTangentNonPositive = -3,    ///< converged with a radius not above 0
};

/// Newton iteration from the guess in r, (cx, cy), t1, t2, t3; the last
/// values are written back whatever the status, which is returned and also
/// stored in `status`. Converged when every |R^2 - |P_k - C|^2| is below
/// `tolerance` and every |(P_k - C) . D_k| below 0.001.
int SolveTangentCircle(const TangentCurve& c1, const TangentCurve& c2, const TangentCurve& c3,
                       double& r, double& cx, double& cy, double& t1, double& t2, double& t3,
                       double tolerance, int& status);

/// Gauss-Jordan elimination with partial pivoting on n rows of m doubles
/// (row-major, the right-hand side in the last column): 0 solved (the last
/// column holds the solution), -1 a pivot below `pivotTolerance`, 1 the
/// determinant overflowed (reported as 0).
int SolveLinearSystem(double* matrix, int n, int m, double& determinant, double pivotTolerance);

/// Solves a x + b y + c = 0, d x + e y + f = 0: 0 when |a e - b d| is below
/// `threshold`, else 1.
int Solve2x2(double a, double b, double c, double d, double e, double f, double& x, double& y,
             double threshold);

/// The circle through three points: 1 with the centre and radius; for
/// collinear points a mean or midpoint when points lie within g of each
/// other, else 0 with nothing written.
int CircleThroughPoints(double x1, double y1, double x2, double y2, double x3, double y3,
                        double& cx, double& cy, double& r, double g);

}  // namespace kernel
