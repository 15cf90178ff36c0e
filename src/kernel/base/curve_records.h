// The small records nearly every kernel operation takes or gives: the box of
// a curve, a position on a curve, the kernel curve, an axis extreme and a
// meeting of two curves.
#pragma once

#include <cstdint>

namespace kernel {

/// Axis-parallel box; built boxes keep xmin <= xmax, ymin <= ymax.
struct CurveBox {
  double xmin, ymin, xmax, ymax;
};

/// Position on a curve: parameter t and segment index j.
struct CurveParam {
  double t;
  int32_t j;
};

/// Curve kinds: line, arc or circle, bulge polyline, corner point.
enum CurveKind : uint8_t {
  kCurveLine = 0,
  kCurveArc = 1,
  kCurvePcurve = 2,
  kCurveCorner = 6,
};

/// One line, arc/circle, bulge polyline or corner point with the range in use
/// (start.t <= end.t) and the box of that range. Owns its geometry.
struct KernelCurve {
  uint8_t kind;
  void* geometry;
  CurveBox box;
  CurveParam start;
  CurveParam end;
};

/// Extreme of a curve along an axis: side +1 largest, -1 smallest.
struct AxisExtreme {
  CurveParam param;
  double value;
  int32_t side;
};

/// Contact codes of a CurveIntersection: 1 crossing, 2 touching, n > 2 a
/// contact of multiplicity n (odd crosses), -1 end-to-end meeting of
/// coincident pieces, -2 an end of a shared stretch.
struct CurveIntersection {
  double x, y;
  double distance;
  CurveParam first;
  CurveParam second;
  int32_t code;
  uint8_t marker;
};

/// j = integer part of t, truncated towards zero; returns j.
int32_t SetParamSegmentIndex(CurveParam* param);

/// Contact-code parity helpers.
inline bool IsCrossingCode(int32_t code) { return code > 0 && (code % 2) == 1; }
inline bool IsTouchingCode(int32_t code) { return code > 0 && (code % 2) == 0; }
inline bool IsCoincidenceCode(int32_t code) { return code < 0; }

}  // namespace kernel
