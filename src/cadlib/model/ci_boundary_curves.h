#pragma once
// The edges of a filled area's boundary paths, in the area's 2D object
// coordinates: lines, circular and elliptic arcs, polyline paths with
// bulges and B-spline edges; and the boundary path that owns them in
// order. An edge keeps its defining data; `Loaded` flattens the curved
// ones into points that the area joins into closed loops.
#include <cstdint>
#include <memory>
#include <vector>

#include "cadlib/model/ci_properties.h"
#include "cadlib/base/ci_typed_lists.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

/// The abstract edge.
class Tci2DCurve : public TciListObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  /// A new, empty edge of this one's own class.
  virtual std::unique_ptr<Tci2DCurve> NewInstance() const = 0;
  /// Copies the defining data when the source is of this class (never
  /// the generated points).
  virtual void Assign(const Tci2DCurve& /*source*/) {}
  virtual void ClearPoints() {}
  virtual int GetCount() const { return 0; }
  virtual TF2DPoint GetEndPoint() const { return {0, 0}; }
  /// The edge type numbers of a drawing file's boundary path (0 for a
  /// polyline path); 255 here.
  virtual uint8_t GetEdgeType() const { return 255; }
  virtual TF2DPoint GetPoints(int /*index*/) const { return {0, 0}; }
  virtual TF2DPoint GetStartPoint() const { return {0, 0}; }
  /// Makes the generated points of a flattened edge.
  virtual void Loaded() {}
  virtual void Reverse(bool /*reload*/) {}
  virtual bool IsEdgeEqual(const Tci2DCurve& other) const { return GetEdgeType() == other.GetEdgeType(); }
  /// A copy: a new instance of the own class with the defining data.
  std::unique_ptr<Tci2DCurve> Clone() const;
};

class Tci2DLine : public Tci2DCurve {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  std::unique_ptr<Tci2DCurve> NewInstance() const override { return std::make_unique<Tci2DLine>(); }
  TF2DPoint EndPoint{0, 0};
  TF2DPoint StartPoint{0, 0};
  void SetStartPoint(const TF2DPoint& p) { StartPoint = p; }
  void SetEndPoint(const TF2DPoint& p) { EndPoint = p; }
  void Assign(const Tci2DCurve& source) override;
  int GetCount() const override { return 2; }
  TF2DPoint GetEndPoint() const override { return EndPoint; }
  uint8_t GetEdgeType() const override { return 1; }
  /// The start for index 0, the end for any other.
  TF2DPoint GetPoints(int index) const override { return index == 0 ? StartPoint : EndPoint; }
  TF2DPoint GetStartPoint() const override { return StartPoint; }
  void Reverse(bool reload) override;
  bool IsEdgeEqual(const Tci2DCurve& other) const override;
  /// "StartPoint" and "EndPoint".
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) override;
};

/// An edge flattened into generated points.
class Tci2DPoints : public Tci2DCurve {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  /// Frees the generated points first.
  void Assign(const Tci2DCurve& source) override;
  void ClearPoints() override { points_.reset(); }
  int GetCount() const override { return points_ ? points_->Count() : 0; }
  TF2DPoint GetEndPoint() const override;
  /// Point `index` (below GetCount) when points exist, else (0, 0).
  TF2DPoint GetPoints(int index) const override;
  TF2DPoint GetStartPoint() const override;
  /// Recreates the generated points, empty.
  void Loaded() override;
  /// The generated points; null until the first `Loaded`.
  const TF2DPointList* Points() const { return points_.get(); }
  /// The parts of a circle and of a spline span the next `Loaded` uses:
  /// the drawing's counts, so that a boundary's arcs and splines are
  /// flattened as finely as the drawing's circles and splines; 0 (as
  /// made) takes the library's setting.
  void SetPartCounts(int circleParts, int splineParts) {
    circleParts_ = circleParts;
    splineParts_ = splineParts;
  }
  int CircleParts() const { return circleParts_ > 0 ? circleParts_ : GetNumberOfCircleParts(); }
  int SplineParts() const { return splineParts_ > 0 ? splineParts_ : GetNumberOfSplineParts(); }

 protected:
  std::unique_ptr<TF2DPointList> points_;
  int circleParts_ = 0, splineParts_ = 0;
};

/// A circular arc. Its angles are in degrees; a clockwise arc runs
/// clockwise from the angle -StartParam to -EndParam, as a drawing file
/// stores it.
class Tci2DArc : public Tci2DPoints {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  std::unique_ptr<Tci2DCurve> NewInstance() const override { return std::make_unique<Tci2DArc>(); }
  TF2DPoint CenterPoint{0, 0};
  double EndParam = 0;
  /// The radius; an elliptic arc's ratio of its minor to its major axis.
  double Radius = 0;
  double StartParam = 0;
  bool GetCounterClockWise() const { return flags_ & 1; }
  void SetCounterClockWise(bool v) { flags_ = uint8_t(v ? flags_ | 1 : flags_ & ~1); }
  void Assign(const Tci2DCurve& source) override;
  /// The circle parts plus one (`CircleParts`), loaded or not.
  int GetCount() const override;
  uint8_t GetEdgeType() const override { return 2; }
  void Loaded() override;
  /// Toggles the direction and mirrors the angles: the same points in the
  /// other order.
  void Reverse(bool reload) override;
  bool IsEdgeEqual(const Tci2DCurve& other) const override;
  /// The parameter of an angle (degrees); the arc's are the same.
  virtual double GetParamByAngle(double angle) const { return angle; }
  /// The radii and the turn of the major axis.
  virtual void Params(double& rx, double& ry, double& sinR, double& cosR) const;
  /// "CenterPoint", "EndParam", "Radius", "StartParam"; "Clockwise" on a
  /// clockwise arc (so that the drawing comes back the same).
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) override;

 protected:
  /// Bit 0 counter-clockwise; bit 1 the angles are true angles turned
  /// into parameters (elliptic arcs).
  uint8_t flags_ = 0;
};

/// An elliptic arc: the arc's centre and angles, the ratio in `Radius`.
class Tci2DEllipse : public Tci2DArc {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  std::unique_ptr<Tci2DCurve> NewInstance() const override { return std::make_unique<Tci2DEllipse>(); }
  Tci2DEllipse() { SetIsAngleInParam(true); }
  /// End of the major axis, relative to the centre.
  TF2DPoint MajorPoint{0, 0};
  bool GetIsAngleInParam() const { return flags_ & 2; }
  void SetIsAngleInParam(bool v) { flags_ = uint8_t(v ? flags_ | 2 : flags_ & ~2); }
  void Assign(const Tci2DCurve& source) override;
  uint8_t GetEdgeType() const override { return 3; }
  /// Does nothing: an elliptic arc keeps its direction.
  void Reverse(bool /*reload*/) override {}
  bool IsEdgeEqual(const Tci2DCurve& other) const override;
  /// With the angle bit: a true angle turned into the ellipse's parameter.
  double GetParamByAngle(double angle) const override;
  void Params(double& rx, double& ry, double& sinR, double& cosR) const override;
  /// The arc's and "MajorPoint".
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) override;
};

/// A polyline path: vertices with bulges (the bulge of vertex i bends the
/// segment to the next vertex; the last one's back to vertex 0).
class Tci2DPolyline : public Tci2DPoints {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  std::unique_ptr<Tci2DCurve> NewInstance() const override { return std::make_unique<Tci2DPolyline>(); }
  void AddVertex(const TF2DPoint& p) { vertices_.Add(p); }
  /// Pads the bulges with zeros up to the vertex before the last, then
  /// appends: a bulge added after vertex i is vertex i's.
  void AddBulge(double value);
  double GetBulge(int index) const;
  void SetBulge(int index, double value);
  int GetBulgesCount() const { return int(bulges_.size()); }
  bool GetHasBulge() const { return !bulges_.empty(); }
  TF2DPoint GetVertex(int index) const;
  void SetVertex(int index, const TF2DPoint& p);
  int GetVertexesCount() const { return vertices_.Count(); }
  /// The last vertex, null when there is none.
  TF2DPoint* GetLastVertex();
  bool GetClosed() const { return flags_ & 1; }
  void SetClosed(bool v) { flags_ = uint8_t(v ? flags_ | 1 : flags_ & ~1); }
  /// No vertices, no bulges.
  void Clear();
  /// Appends the points of the arc of a bulge segment to the generated
  /// points.
  void ApplyBulge(const TF2DPoint& a, const TF2DPoint& b, double bulge);
  void Assign(const Tci2DCurve& source) override;
  /// The last vertex (the inherited answer without vertices).
  TF2DPoint GetEndPoint() const override;
  uint8_t GetEdgeType() const override { return 0; }
  void Loaded() override;
  bool IsEdgeEqual(const Tci2DCurve& other) const override;
  /// "Closed" and "Vertexes" ("Vertex" with "Point" and a "Bulge" not 0).
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) override;

 private:
  std::vector<double> bulges_;
  uint8_t flags_ = 0;
  TF2DPointList vertices_;
};

/// A B-spline edge: degree, rational and periodic flags, control points,
/// knots and weights; a spline through points also keeps its fit points
/// and the tangents at its ends.
class Tci2DSpline : public Tci2DPoints {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  std::unique_ptr<Tci2DCurve> NewInstance() const override { return std::make_unique<Tci2DSpline>(); }
  Tci2DSpline() { SetDegree(3); }
  void AddControl(const TF2DPoint& p) { controls_.Add(p); }
  TF2DPoint GetControl(int index) const;
  void SetControl(int index, const TF2DPoint& p);
  int GetControlsCount() const { return controls_.Count(); }
  /// The last control point, null when there is none.
  TF2DPoint* GetLastVertex();
  void AddKnot(double v) { knots_.push_back(v); }
  double GetKnot(int index) const;
  void SetKnot(int index, double v);
  int GetKnotsCount() const { return int(knots_.size()); }
  const std::vector<double>& Knots() const { return knots_; }
  void AddWeight(double v) { weights_.push_back(v); }
  double GetWeight(int index) const;
  void SetWeight(int index, double v);
  int GetWeightsCount() const { return int(weights_.size()); }
  const std::vector<double>& Weights() const { return weights_; }
  void AddFitPoint(const TF2DPoint& p) { fit_.Add(p); }
  TF2DPoint GetFitPoint(int index) const;
  int GetFitPointsCount() const { return fit_.Count(); }
  /// The tangents at the start and the end of a spline through points,
  /// as the fit data gives them.
  bool GetHasTangents() const { return hasTangents_; }
  TF2DPoint GetStartTangent() const { return startTangent_; }
  TF2DPoint GetEndTangent() const { return endTangent_; }
  void SetTangents(const TF2DPoint& start, const TF2DPoint& end);
  uint8_t GetDegree() const { return uint8_t(flags_ & 0xFF); }
  void SetDegree(uint8_t d) { flags_ = (flags_ & ~0xFFu) | d; }
  bool GetRational() const { return flags_ & 0x100; }
  void SetRational(bool v) { flags_ = v ? flags_ | 0x100 : flags_ & ~0x100u; }
  bool GetPeriodic() const { return flags_ & 0x200; }
  void SetPeriodic(bool v) { flags_ = v ? flags_ | 0x200 : flags_ & ~0x200u; }
  void Assign(const Tci2DCurve& source) override;
  uint8_t GetEdgeType() const override { return 4; }
  /// By control points and knots: a B-spline for degrees 1, 2 and 4 to 9
  /// (weighted when rational) and for a rational cubic with a weight for
  /// each control point, the knot-vector cubic for any other.
  void Loaded() override;
  /// Knots and control points (within 1e-9) equal.
  bool IsEdgeEqual(const Tci2DCurve& other) const override;
  /// "Degree", "Periodic", "Rational"; "ControlPoints", "KnotsPoints",
  /// "Weights" and "FitPoints" when not empty; "StartTangentVector" and
  /// "EndTangentVector" with the fit data's tangents.
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) override;

 private:
  TF2DPointList controls_;
  std::vector<double> knots_;
  uint32_t flags_ = 0;
  std::vector<double> weights_;
  TF2DPointList fit_;
  bool hasTangents_ = false;
  TF2DPoint startTangent_{0, 0}, endTangent_{0, 0};
};

/// One boundary path: its type flags (1 external, 2 polyline, 4 derived,
/// 8 text box, 16 outermost; other bits kept) and its edges in order,
/// owned.
class Tci2DBoundaryList : public TciListObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  uint32_t Flags = 1;
  /// Appends; answers the edge.
  template <class T>
  T* Add(std::unique_ptr<T> edge) {
    T* raw = edge.get();
    edges_.push_back(std::move(edge));
    return raw;
  }
  void Insert(int index, std::unique_ptr<Tci2DCurve> edge);
  /// Takes the edge out of the path and hands it over.
  std::unique_ptr<Tci2DCurve> Delete(int index);
  int GetCount() const { return int(edges_.size()); }
  Tci2DCurve* GetItem(int index) const { return edges_.at(std::size_t(index)).get(); }
  Tci2DCurve* Last() const { return edges_.empty() ? nullptr : edges_.back().get(); }
  /// Puts the edge at the index; the one there is handed back.
  std::unique_ptr<Tci2DCurve> SetItem(int index, std::unique_ptr<Tci2DCurve> edge);
  void Exchange(int i, int j) { std::swap(edges_.at(std::size_t(i)), edges_.at(std::size_t(j))); }
  /// Frees every edge.
  void Clear() { edges_.clear(); }
  /// Makes this path exactly the edges source[index .. index + count - 1],
  /// taken out of the source (which keeps its other edges in order).
  void MoveFrom(Tci2DBoundaryList& source, int index, int count);
  /// Makes the path n entries long: new entries are empty (`Pack` drops
  /// them); edges beyond n are freed, as the path owns them.
  void SetCount(int n);
  /// Copies of the source's edges (each of its own class) and its flags.
  void AssignBoundary(const Tci2DBoundaryList& source);
  /// Copies of the listed edges (empty entries skipped); flags 0.
  void AssignBoundary(const std::vector<const Tci2DCurve*>& edges);
  /// The same flags and matching edges, in any order.
  bool IsBoundaryEqual(const Tci2DBoundaryList& other) const;
  bool IsTextBox() const { return Flags & 8; }
  /// Drops empty entries.
  void Pack();

 private:
  std::vector<std::unique_ptr<Tci2DCurve>> edges_;
};

/// The edge classes, known to the XML reading by their element names.
void RegisterBoundaryCurveClasses();

}  // namespace cadlib
