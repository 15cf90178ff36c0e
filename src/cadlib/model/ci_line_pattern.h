#pragma once
// Laying a line type's dash pattern along lines, polylines and curves: the
// output is point pairs, one pair a stroke, a pair of equal points a dot.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cadlib/base/ci_types.h"

namespace cadlib {

class TciDXFConverter;
class TciDXFText;
class TciLines;
class TciSHXFontList;

/// Outline polylines of a text or shape.
using TciOutlines = std::vector<std::vector<TFPoint>>;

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

/// One record of a compiled pattern.
struct SimpleElement {
  /// 0 a dash, gap or dot; 1 a text or shape whose outlines came from an
  /// SHX font, 2 from TrueType glyphs; 4 added when its rotation is
  /// absolute (5, 6).
  uint8_t Kind = 0;
  /// Kinds 1, 2, 5, 6: the outlines in pattern units about the element's
  /// place on the line.
  TciOutlines Outlines;
  /// Kind 0: the dash length; otherwise the element's rotation (degrees).
  double Length = 0;
  /// The index of the element the record was compiled from.
  std::size_t Element = 0;
};

/// The floor of x, a value within 1e-15 below an integer counting as it.
double CIFloor(double x);
/// The direction of v in radians in [0, 2*pi) (pi/2 or 3*pi/2 when |v.X|
/// is below 1e-6).
double GetVectorAngle(const TFPoint& v);
/// Appends base + delta * t and answers it.
TFPoint AddPt(std::vector<TFPoint>& out, const TFPoint& base, const TFPoint& delta, double t);
/// Appends base + delta * t + scale * (P turned by the angle of sin, cos).
TFPoint AddPtEx(std::vector<TFPoint>& out, const TFPoint& base, const TFPoint& delta, const TFPoint& p, double t,
                double scale, double sin, double cos);
/// The outlines of a text or shape appended to `out`: 1 when they came
/// from its SHX font (a converter given, SHX fonts in use and the text's
/// style no TrueType face; `fonts`, else the converter's), 2 from the
/// TrueType glyphs of its style's face when those are loaded, 0 when none
/// came. `matrix` (may be null) places the outlines.
int GetTextPolylines(TciDXFConverter* conv, TciSHXFontList* fonts, const TciDXFText& text, TciOutlines& out,
                    const TFMatrix* matrix);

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

  /// Appends the element (a copy).
  void Add(const TciLTypeElement& element) { Elements.push_back(element); }
  void AddTick(double dash);
  /// One element per value.
  void Initialize(const std::vector<double>& values);
  void Clear() { Elements.clear(); }
  /// Empties the compiled pattern with its outlines.
  void ClearSimpleElements() { SimpleElements.clear(); }
  /// Appends a copy of each element of the list.
  void CopyElements(const std::vector<TciLTypeElement>& list);
  /// The element, or null outside the list.
  const TciLTypeElement* GetElement(int index) const;
  int GetElementsCount() const { return int(Elements.size()); }
  /// Flags, length and scale, and the elements; the copy is not compiled.
  void Assign(const TciLinePattern& source);
  double GetScale() const { return scale_; }
  /// |value|; 1 below 1e-6.
  void SetScale(double value);
  void SetUniform(bool value) { Uniform = value; }
  /// Compiles the pattern: a record per dash, gap or dot, and one with
  /// the outlines of each text or shape element (after its dash), made
  /// through `GetTextPolylines` with `fonts` (the converter's SHX fonts
  /// when null). A text or shape without outlines is left out; a pattern
  /// of only dots and texts compiles empty (drawn solid).
  void Loaded(TciDXFConverter* conv, TciSHXFontList* fonts = nullptr);
  /// The compiled pattern.
  std::vector<SimpleElement> SimpleElements;

  /// Fewer than two elements.
  bool IsSolid() const { return Elements.size() < 2; }
  /// The compiled pattern starts with a dot and a gap.
  bool IsDotted() const;
  double MaxSizeOfPatterns() const { return maxSize_; }
  double PatternLength() const { return patternLength_; }

  void Line(const TFPoint& p1, const TFPoint& p2, std::vector<TFPoint>& out) const;
  /// Each segment starts the pattern afresh.
  void Poly(const std::vector<TFPoint>& points, std::vector<TFPoint>& out, bool closed) const;
  /// The pattern runs on across the vertices.
  void Curve(const std::vector<TFPoint>& points, std::vector<TFPoint>& out, bool closed) const;
  /// Points in runs: 1 a straight segment, more a curve piece.
  void Vertexes(const std::vector<TFPoint>& points, const std::vector<int>& counts, bool closed,
                std::vector<TFPoint>& out) const;
  /// Appends the outlines as strokes (point pairs) placed at base +
  /// delta * t, scaled by the pattern's scale and turned along delta
  /// (not turned when absolute). Stops once `out` holds more than eight
  /// times `iMaxNumDottedLines` points.
  void DoTextPoints(std::vector<TFPoint>& out, const TciOutlines& outlines, bool absolute, double t,
                    const TFPoint& delta, const TFPoint& base) const;

 private:
  double GetAdditionalPart(double count, double length) const;
  bool CheckPatterns(double count, double length) const;
  void CalcParamByCurve(bool closed, double& length, double& add, double& count,
                        double& ratio) const;

  double patternLength_ = 0, maxSize_ = 0, scale_ = 1;
};

/// The pattern of a line type as the model keeps it: an element per dash,
/// its text or shape mark (with the style's handle) on it, and the uniform
/// flag. Not compiled.
TciLinePattern LinePatternOf(const TciLines& lines);

}  // namespace cadlib
