#pragma once
// Laying a line type's dash pattern along lines, polylines and curves: the
// output is point pairs, one pair a stroke, a pair of equal points a dot.
#include <cstdint>
#include <string>
#include <vector>

#include "cadlib/base/ci_types.h"

namespace cadlib {

class TciDXFConverter;

/// One element of a pattern as a file gives it.
struct TciLTypeElement {
  /// 1 the rotation is absolute, 2 a text element, 4 a shape element.
  uint8_t Flags = 0;
  /// Positive a dash, negative a gap, 0 a dot (pattern units).
  double Dash = 0;
  double Scale = 0, Rotation = 0, XOffset = 0, YOffset = 0;
  std::string Text;
  uint16_t ShapeNumber = 0;
  uint64_t Style = 0;
};

/// The floor of x, a value within 1e-15 below an integer counting as it.
double CIFloor(double x);

/// A line type's pattern: built from its elements, compiled by `Loaded`,
/// then laid any number of times.
class TciLinePattern {
 public:
  std::vector<TciLTypeElement> Elements;
  /// True: the pattern runs from the first point and is cut at the end;
  /// false: whole repeats between two equal end dashes.
  bool Uniform = false;
  /// Curves: centred whole repeats also when uniform; closed curves
  /// stretch to whole repeats.
  bool CenteredEnds = false;

  void AddTick(double dash);
  /// One element per value.
  void Initialize(const std::vector<double>& values);
  void Clear() { Elements.clear(); }
  /// Flags, length and scale, and the elements; the copy is not compiled.
  void Assign(const TciLinePattern& source);
  double GetScale() const { return scale_; }
  /// |value|; 1 below 1e-6.
  void SetScale(double value);
  void SetUniform(bool value) { Uniform = value; }
  /// Compiles the pattern. Text and shape elements keep only their dash:
  /// their outlines are not made here.
  void Loaded(TciDXFConverter* conv);

  /// Fewer than two elements.
  bool IsSolid() const { return Elements.size() < 2; }
  /// The compiled pattern starts with a dot and a gap.
  bool IsDotted() const;
  double MaxSizeOfPatterns() const { return maxSize_; }
  double PatternLength() const { return patternLength_; }
  const std::vector<double>& Compiled() const { return simple_; }

  void Line(const TFPoint& p1, const TFPoint& p2, std::vector<TFPoint>& out) const;
  /// Each segment starts the pattern afresh.
  void Poly(const std::vector<TFPoint>& points, std::vector<TFPoint>& out, bool closed) const;
  /// The pattern runs on across the vertices.
  void Curve(const std::vector<TFPoint>& points, std::vector<TFPoint>& out, bool closed) const;
  /// Points in runs: 1 a straight segment, more a curve piece.
  void Vertexes(const std::vector<TFPoint>& points, const std::vector<int>& counts, bool closed,
                std::vector<TFPoint>& out) const;

 private:
  double GetAdditionalPart(double count, double length) const;
  bool CheckPatterns(double count, double length) const;
  void CalcParamByCurve(bool closed, double& length, double& add, double& count,
                        double& ratio) const;

  std::vector<double> simple_;
  double patternLength_ = 0, maxSize_ = 0, scale_ = 1;
};

}  // namespace cadlib
