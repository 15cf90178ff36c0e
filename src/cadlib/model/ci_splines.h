#pragma once
// Splines (by control points and knots, or through fit points with end
// tangents) and helices, flattened into outlines.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "cadlib/model/ci_model.h"

namespace cadlib {

class TciDXFSpline : public TciCADBasePolyline {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekSpline; }
  TFPoint BeginningTangent, EndingTangent;
  std::vector<TFPoint> Controls, Fit;
  /// Kept in single precision.
  std::vector<float> Knots, Weights;
  uint8_t Degree = 3;
  void AddKnot(double v) { Knots.push_back(float(v)); }
  void AddWeight(double v) { Weights.push_back(float(v)); }
  double GetKnot(int i) const { return i >= 0 && i < int(Knots.size()) ? Knots[std::size_t(i)] : 0; }
  double GetWeight(int i) const { return i >= 0 && i < int(Weights.size()) ? Weights[std::size_t(i)] : 0; }
  bool GetClosed() const override { return flags_ & 1; }
  bool IsRational() const { return flags_ & 4; }
  /// Defined by its fit points (more of them than control points).
  bool GetIsByAngles() const { return Controls.size() < Fit.size(); }
  /// The outline from the control points and knots (the control polygon
  /// without knots).
  void GetSpline(int parts);
  /// The cubic through the fit points (coincident ones are deleted).
  void BuildSplineByAngles(int parts);
  /// Outline from the lists (points used as they are: no extrusion).
  void LoadedInternal(TciDXFConverter* conv) override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  /// Fit point `index` (below the fit count). A closed spline answers fit
  /// point 0 at the fit count; after the last (at the fit count, or one
  /// further when closed) the midpoint of control points fit count - 1 and
  /// fit count, when there are that many. Nothing for any other index.
  std::optional<TFPoint> GetFitPoint(int index) const;
  /// Each control point in order, when the spline has at most one fit
  /// point; nothing otherwise.
  void GetPoints(const std::function<void(const TFPoint&)>& proc) const;
  /// The common properties and the pen line's point and extrusion; from
  /// another spline also its degree, both tangents, the control and fit
  /// points, knots and weights (the outline is made by the next load).
  void AssignEntity(const TciDXFEntity& source);
};

/// A helix about the axis through Point: fit points along the spiral.
class TciCADHelix : public TciDXFSpline {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekHelix; }
  TFPoint Start;
  double Radius = 0, Turns = 0, TurnHeight = 0;
  bool Clockwise = false;
  /// 16 fit points per turn (none for no turns), then the spline's load.
  void LoadedInternal(TciDXFConverter* conv) override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
};

void RegisterSplineClasses();

}  // namespace cadlib
