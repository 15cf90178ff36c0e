// Kernel numbers: the three global tolerances, angle constants, closed-form
// solvers and the parameter/angle/bulge formulas of circular-arc segments.
#pragma once

#include <cstdint>

namespace kernel {

// Exact angle constants used throughout the kernel (bit patterns matter).
inline constexpr double kHalfPi = 1.570796326794897;           // two ulps above the nearest double
inline constexpr double kThreeHalvesPi = 4.7123889803846915;   // 3 * kHalfPi in double arithmetic
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;

// Start-up tolerances (one line of purpose each).
inline constexpr double kInitialBaseTolerance = 1e-12;    // parameters, scaled polynomial coefficients
inline constexpr double kInitialCoarseTolerance = 1e-11;  // distances, coordinates, determinants
inline constexpr double kInitialFineTolerance = 1e-14;    // convergence of parameter steps
// The model size factor the loop layer reads (never changed by the system).
inline constexpr double kModelSizeFactor = 100.0;

namespace tolerance_state {
// The current tolerances; set only through the functions below.
extern double g_base;
extern double g_coarse;
extern double g_fine;
}  // namespace tolerance_state

/// Current tolerances (process-wide; read by every kernel operation, inline
/// since the curve and loop code asks for them millions of times a run).
inline double BaseTolerance() { return tolerance_state::g_base; }
inline double CoarseTolerance() { return tolerance_state::g_coarse; }
inline double FineTolerance() { return tolerance_state::g_fine; }

/// coarse = new / old base x coarse; base = new; fine = new x 0.01.
void SetBaseTolerance(double value);
/// coarse = ratio x base.
void SetCoarseToleranceRatio(double ratio);
double GetBaseTolerance();
double GetCoarseToleranceRatio();

/// Sets the base tolerance for the lifetime of the object and restores all
/// three tolerances exactly afterwards, so results never depend on what an
/// earlier caller left behind. Use this instead of a bare SetBaseTolerance.
class ScopedBaseTolerance {
 public:
  explicit ScopedBaseTolerance(double base);
  ~ScopedBaseTolerance();
  ScopedBaseTolerance(const ScopedBaseTolerance&) = delete;
  ScopedBaseTolerance& operator=(const ScopedBaseTolerance&) = delete;

 private:
  double base_, coarse_, fine_;
};

/// Tolerance tests; a value equal to the tolerance counts as zero.
bool IsZeroCoarse(double x);
bool IsZeroBase(double x);
/// False when lo2 - coarse > hi1 or lo1 - coarse > hi2.
bool IntervalsOverlap(double lo1, double hi1, double lo2, double hi2);

/// Direction angle of (x, y) in -base .. 2 pi; axis directions come back as
/// the exact constants; a vector within the coarse tolerance has angle 0.
double AngleFromComponents(double y, double x);
double BulgeToAngle(double b);
double HalfArcBulge(double b);
double SubArcBulge(double b, double t1, double t2);
double SubArcParam(double b, double u, double t1, double t2);
double BulgeParamToAngle(double t, double b);
/// Inverse of BulgeParamToAngle for angles of the segment's own sense; b != 0.
double BulgeAngleToParam(double angle, double b);

/// Solvers. Flags: 1 simple root, 2 double root, 0 nothing stored.
/// Results: -1 degenerate (every t), 0 none, else the root count.
int SolveLinear(double a, double b, double* root, int32_t* flag);
int SolveQuadratic(double a, double b, double c, double roots[2], int32_t flags[2]);
int SolveBernsteinQuadratic(double b0, double b1, double b2, double roots[2], int32_t flags[2]);
/// Cramer's rule; false (x untouched) when |det| <= coarse.
bool Solve3x3(const double m[9], const double r[3], double x[3]);
int SolveQuadraticLoose(double a, double b, double c, double roots[2]);

/// Small array helpers.
void SortTwo(double a, double b, double* smaller, double* larger);
double* CopyDoubles(const double* source, int32_t count, double* destination);
/// Row i (0 <= i < n) of the n x n table gets C(i, 0..i).
void BinomialTable(int32_t n, double* table);

}  // namespace kernel
