#pragma once
// Turns curves into point sequences: circular and elliptic arcs, bulge
// arcs, B-splines of degree 1..9 with optional weights, cubic splines over
// a knot vector, cubic Bezier and quadratic (TrueType) segments. Points go
// to one target: a typed point or number list, or a TList through
// procedures.
#include <cstdint>
#include <mutex>
#include <vector>

#include "cadlib/base/ci_base_list.h"
#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_typed_lists.h"
#include "cadlib/base/ci_types.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

using TciAddPointProc = void (*)(TList* list, const TFPoint& point);
using TciMakePointProc = void* (*)(double x, double y, double z);

class TciGeneratorShapeEdge : public TObject {
 public:
  TciGeneratorShapeEdge();

  /// 3..255 (values outside are clamped).
  void SetNumberCirclePart(uint32_t n) { circleParts_ = GetNumberPart(n); }
  void SetNumberSplinePart(uint32_t n) { splineParts_ = GetNumberPart(n); }
  uint32_t NumberCirclePart() const { return circleParts_; }
  uint32_t NumberSplinePart() const { return splineParts_; }
  /// 0..6 (above 6 gives 6); 1 is the coarsest, 6 the finest, 0 equals 4.
  void SetQualityApproximation(uint32_t level);
  uint32_t QualityApproximation() const { return quality_; }
  void SetBaseList(TciBaseList* list);
  void SetListAndProc(TList* list, TciAddPointProc add, TciMakePointProc make);
  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }
  static bool IsBSpline(int degree) { return degree == 1 || degree == 2 || (degree >= 4 && degree <= 9); }
  static uint32_t GetNumberPart(uint32_t n) { return n > 255 ? 255 : n < 3 ? 3 : n; }

  void AddPoint(const TFPoint& p);
  bool CheckParams() const;

  void CreateCircularArc(const TFPoint& center, double radius, double startAngle, double endAngle);
  void CreateEllipticArc(const TFPoint& center, const TFPoint& majorAxis, double ratio,
                         double startAngle, double endAngle);
  void CreateEllipticArcByPoints(const TFPoint& center, const TFPoint& p1, const TFPoint& p2,
                                 const TFPoint* startPoint, const TFPoint* endPoint);
  /// The arc of a bulge segment (bulge not 0); its points when a target is set.
  /// A bulge whose arc cannot be told from its chord (`BulgeIsChord`) is a
  /// line: the two end points, and a zero record (radius 0).
  TciArcR CreateBulgesArc(const TFPoint& p1, const TFPoint& p2, double bulge);
  /// Degrees 1, 2 and 4..9, and a rational cubic (with `weights`); a
  /// cubic without weights goes through CreateSplineByKnots.
  void CreateBSpline(const IciArrayFPoint& controls, const TciSingleList& knots,
                     const TciSingleList* weights, int degree);
  /// The cubic spline over the knots (padded to controls + 4); step factor
  /// is the sampling step per knot interval (> 0).
  void CreateSplineByKnots(const IciArrayFPoint& controls, TciSingleList& knots, double stepFactor);
  void CreateCubicSpline(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, const TFPoint& p4);
  /// Only the inner points; the caller adds the ends.
  void CreateQuadraticSpline(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3);

 private:
  /// Maximum depth, flatness tolerance and straightness limit of the
  /// quadratic subdivision for the quality level.
  void SetQualityParams();
  /// The sampled B-spline (the degree checked by `CreateBSpline`).
  void GenerateBSpline(const IciArrayFPoint& controls, const TciSingleList& knots, const TciSingleList* weights,
                       int degree);
  void GenerateEllipticCurve(Extended cx, Extended cy, Extended cz, Extended rx, Extended ry,
                             Extended startAngle, Extended endAngle, Extended sinRot,
                             Extended cosRot);
  void GenerateQuadraticSpline(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, int depth);

  TciAddPointProc add_ = nullptr;
  TciMakePointProc make_ = nullptr;
  double straightness_ = 4;
  double flatness_ = 0.5;
  void* target_ = nullptr;
  uint8_t kind_ = 0;
  std::recursive_mutex lock_;
  /// `AddPoint` for a caller holding the lock already.
  void AddPointLocked(const TFPoint& p);
  uint32_t circleParts_ = 48;
  uint32_t splineParts_ = 24;
  uint32_t quality_ = 0;
  uint8_t maxDepth_ = 16;
};

/// The points of the bulge arc from P1 to P2 appended to `out` (P1, parts -
/// 1 inner points, P2; parts kept within 3..255) as `CreateBulgesArc` makes
/// them, and the arc; a bulge its chord cannot be told from gives the two
/// ends and a zero record.
TciArcR BulgeArcPoints(const TFPoint& p1, const TFPoint& p2, double bulge, uint32_t parts,
                       std::vector<TFPoint>& out);

}  // namespace cadlib
