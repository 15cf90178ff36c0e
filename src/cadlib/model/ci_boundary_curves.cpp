#include "cadlib/model/ci_boundary_curves.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "cadlib/base/ci_curve_points.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

namespace {

const TClassInfo k2DCurve{"Tci2DCurve", TciListObject::StaticClass()};
const TClassInfo k2DLine{"Tci2DLine", &k2DCurve};
const TClassInfo k2DPoints{"Tci2DPoints", &k2DCurve};
const TClassInfo k2DArc{"Tci2DArc", &k2DPoints};
const TClassInfo k2DEllipse{"Tci2DEllipse", &k2DArc};
const TClassInfo k2DPolyline{"Tci2DPolyline", &k2DPoints};
const TClassInfo k2DSpline{"Tci2DSpline", &k2DPoints};
const TClassInfo k2DBoundaryList{"Tci2DBoundaryList", TciListObject::StaticClass()};

bool SamePoint(const TF2DPoint& a, const TF2DPoint& b) {
  return std::fabs(a.X - b.X) <= 1e-9 && std::fabs(a.Y - b.Y) <= 1e-9;
}

bool SamePoints(const TF2DPointList& a, const TF2DPointList& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (!SamePoint(a.GetItem(i), b.GetItem(i))) return false;
  return true;
}

void CopyPoints(TF2DPointList& dest, const TF2DPointList& source) {
  dest.SetCount(0);
  if (source.Count() > 0) dest.AppendArray(source.List(), source.Count());
}

// Degrees into [0, 360).
double Reduce360(double a) {
  double r = std::fmod(a, 360.0);
  if (r < 0) r += 360;
  return r >= 360 ? 0 : r;
}

// The single-precision copy the curve generator reads.
void ToSingles(const std::vector<double>& values, TciSingleList& out) {
  out.SetCapacity(int(values.size()));
  for (double v : values) out.Add(float(v));
}

}  // namespace

TClass Tci2DCurve::StaticClass() { return &k2DCurve; }
TClass Tci2DLine::StaticClass() { return &k2DLine; }
TClass Tci2DPoints::StaticClass() { return &k2DPoints; }
TClass Tci2DArc::StaticClass() { return &k2DArc; }
TClass Tci2DEllipse::StaticClass() { return &k2DEllipse; }
TClass Tci2DPolyline::StaticClass() { return &k2DPolyline; }
TClass Tci2DSpline::StaticClass() { return &k2DSpline; }
TClass Tci2DBoundaryList::StaticClass() { return &k2DBoundaryList; }

std::unique_ptr<Tci2DCurve> Tci2DCurve::Clone() const {
  std::unique_ptr<Tci2DCurve> copy = NewInstance();
  copy->Assign(*this);
  return copy;
}

// ---- lines ----

void Tci2DLine::Assign(const Tci2DCurve& source) {
  if (auto* s = dynamic_cast<const Tci2DLine*>(&source)) {
    StartPoint = s->StartPoint;
    EndPoint = s->EndPoint;
  }
}

void Tci2DLine::Reverse(bool reload) {
  std::swap(StartPoint, EndPoint);
  if (reload) Loaded();
}

bool Tci2DLine::IsEdgeEqual(const Tci2DCurve& other) const {
  if (!Tci2DCurve::IsEdgeEqual(other)) return false;
  auto* o = dynamic_cast<const Tci2DLine*>(&other);
  return o && SamePoint(StartPoint, o->StartPoint) && SamePoint(EndPoint, o->EndPoint);
}

// ---- generated points ----

void Tci2DPoints::Assign(const Tci2DCurve& /*source*/) { ClearPoints(); }

TF2DPoint Tci2DPoints::GetEndPoint() const {
  return points_ && points_->Count() > 0 ? points_->GetLast() : TF2DPoint{0, 0};
}

TF2DPoint Tci2DPoints::GetStartPoint() const {
  return points_ && points_->Count() > 0 ? points_->GetFirst() : TF2DPoint{0, 0};
}

TF2DPoint Tci2DPoints::GetPoints(int index) const {
  return points_ && index >= 0 && index < points_->Count() ? points_->GetItem(index) : TF2DPoint{0, 0};
}

void Tci2DPoints::Loaded() {
  points_ = std::make_unique<TF2DPointList>();
  points_->SetCapacity(std::max(GetCount(), 4));
}

// ---- arcs and elliptic arcs ----

void Tci2DArc::Assign(const Tci2DCurve& source) {
  Tci2DPoints::Assign(source);
  if (auto* s = dynamic_cast<const Tci2DArc*>(&source)) {
    CenterPoint = s->CenterPoint;
    flags_ = s->flags_;
    EndParam = s->EndParam;
    Radius = s->Radius;
    StartParam = s->StartParam;
  }
}

int Tci2DArc::GetCount() const { return CircleParts() + 1; }

void Tci2DArc::Params(double& rx, double& ry, double& sinR, double& cosR) const {
  rx = ry = Radius;
  sinR = 0;
  cosR = 1;
}

void Tci2DArc::Loaded() {
  Tci2DPoints::Loaded();
  double s = StartParam, e = EndParam;
  const bool ccw = GetCounterClockWise();
  if (!ccw) {
    s = -EndParam;
    e = -StartParam;
  }
  s = Reduce360(s);
  e = Reduce360(e);
  double rx, ry, sinR, cosR;
  Params(rx, ry, sinR, cosR);
  s = GetParamByAngle(s);
  e = GetParamByAngle(e);
  if (e < s || IsEqual(e, s, 1e-9)) e += 360;
  if (!std::isfinite(s) || !std::isfinite(e)) return;  // nothing to flatten
  const int n = GetCount();
  s *= M_PI / 180;
  e *= M_PI / 180;
  const double step = (e - s) / (n - 1);
  double t = ccw ? s : e;
  const double d = ccw ? step : -step;
  for (int k = 0; k < n; ++k, t += d) {
    const double x = rx * std::cos(t), y = ry * std::sin(t);
    points_->Add(TF2DPoint{CenterPoint.X + x * cosR - y * sinR, CenterPoint.Y + x * sinR + y * cosR});
  }
}

void Tci2DArc::Reverse(bool reload) {
  SetCounterClockWise(!GetCounterClockWise());
  std::swap(StartParam, EndParam);
  StartParam = 360 - StartParam;
  EndParam = 360 - EndParam;
  if (reload) Loaded();
}

bool Tci2DArc::IsEdgeEqual(const Tci2DCurve& other) const {
  if (!Tci2DCurve::IsEdgeEqual(other)) return false;
  auto* o = dynamic_cast<const Tci2DArc*>(&other);
  return o && flags_ == o->flags_ && SamePoint(CenterPoint, o->CenterPoint) && IsEqual(Radius, o->Radius, 1e-9) &&
         IsEqual(StartParam, o->StartParam, 1e-9) && IsEqual(EndParam, o->EndParam, 1e-9);
}

void Tci2DEllipse::Assign(const Tci2DCurve& source) {
  Tci2DArc::Assign(source);
  if (auto* s = dynamic_cast<const Tci2DEllipse*>(&source)) MajorPoint = s->MajorPoint;
}

bool Tci2DEllipse::IsEdgeEqual(const Tci2DCurve& other) const {
  if (!Tci2DArc::IsEdgeEqual(other)) return false;
  auto* o = dynamic_cast<const Tci2DEllipse*>(&other);
  return o && SamePoint(MajorPoint, o->MajorPoint);
}

double Tci2DEllipse::GetParamByAngle(double angle) const {
  if (!GetIsAngleInParam()) return angle;
  const double a = angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
  if (std::fabs(c) <= 1e-6) return angle;
  double t = std::atan((s / c) / Radius) * 180 / M_PI;
  if (c < 0) t = Reduce360(t + 180);
  return t;
}

void Tci2DEllipse::Params(double& rx, double& ry, double& sinR, double& cosR) const {
  rx = std::hypot(MajorPoint.X, MajorPoint.Y);
  ry = rx * Radius;
  const double rot = std::atan2(MajorPoint.Y, MajorPoint.X);
  sinR = std::sin(rot);
  cosR = std::cos(rot);
}

// ---- polyline paths ----

void Tci2DPolyline::AddBulge(double value) {
  if (bulges_.empty()) bulges_.reserve(std::size_t(vertices_.Count()));
  while (int(bulges_.size()) < vertices_.Count() - 1) bulges_.push_back(0);
  bulges_.push_back(value);
}

double Tci2DPolyline::GetBulge(int index) const {
  return index >= 0 && index < int(bulges_.size()) ? bulges_[std::size_t(index)] : 0;
}

void Tci2DPolyline::SetBulge(int index, double value) {
  if (index >= 0 && index < int(bulges_.size())) bulges_[std::size_t(index)] = value;
}

TF2DPoint Tci2DPolyline::GetVertex(int index) const {
  return index >= 0 && index < vertices_.Count() ? vertices_.GetItem(index) : TF2DPoint{0, 0};
}

void Tci2DPolyline::SetVertex(int index, const TF2DPoint& p) {
  if (index >= 0 && index < vertices_.Count()) vertices_.SetItem(index, p);
}

TF2DPoint* Tci2DPolyline::GetLastVertex() {
  return vertices_.Count() > 0 ? &vertices_.List()[vertices_.Count() - 1] : nullptr;
}

void Tci2DPolyline::Clear() {
  vertices_.SetCount(0);
  std::vector<double>().swap(bulges_);
}

void Tci2DPolyline::ApplyBulge(const TF2DPoint& a, const TF2DPoint& b, double bulge) {
  if (!points_) Tci2DPoints::Loaded();
  TciGeneratorShapeEdge gen;
  gen.SetBaseList(points_.get());
  gen.SetNumberCirclePart(uint32_t(CircleParts()));
  gen.CreateBulgesArc({a.X, a.Y, 0}, {b.X, b.Y, 0}, bulge);
}

void Tci2DPolyline::Assign(const Tci2DCurve& source) {
  Tci2DPoints::Assign(source);
  if (auto* s = dynamic_cast<const Tci2DPolyline*>(&source)) {
    flags_ = s->flags_;
    Clear();
    CopyPoints(vertices_, s->vertices_);
    bulges_ = s->bulges_;
  }
}

TF2DPoint Tci2DPolyline::GetEndPoint() const {
  return vertices_.Count() > 0 ? vertices_.GetLast() : Tci2DPoints::GetEndPoint();
}

void Tci2DPolyline::Loaded() {
  Tci2DPoints::Loaded();
  const int n = vertices_.Count();
  if (n > points_->GetCapacity()) points_->SetCapacity(n);
  for (int i = 0; i < n; ++i) {
    const TF2DPoint p = vertices_.GetItem(i);
    const double b = GetBulge(i);
    if (b != 0) ApplyBulge(p, vertices_.GetItem(i + 1 < n ? i + 1 : 0), b);
    else points_->Add(p);
  }
}

bool Tci2DPolyline::IsEdgeEqual(const Tci2DCurve& other) const {
  if (!Tci2DCurve::IsEdgeEqual(other)) return false;
  auto* o = dynamic_cast<const Tci2DPolyline*>(&other);
  if (!o || flags_ != o->flags_ || !SamePoints(vertices_, o->vertices_)) return false;
  // Bulges by vertex: a missing one is 0.
  for (int i = 0; i < std::max(GetBulgesCount(), o->GetBulgesCount()); ++i)
    if (float(GetBulge(i)) != float(o->GetBulge(i))) return false;
  // Generated points: both made (and the same) or neither.
  if (!points_ || !o->points_) return !points_ && !o->points_;
  return SamePoints(*points_, *o->points_);
}

// ---- spline edges ----

TF2DPoint Tci2DSpline::GetControl(int index) const {
  return index >= 0 && index < controls_.Count() ? controls_.GetItem(index) : TF2DPoint{0, 0};
}

void Tci2DSpline::SetControl(int index, const TF2DPoint& p) {
  if (index >= 0 && index < controls_.Count()) controls_.SetItem(index, p);
}

TF2DPoint* Tci2DSpline::GetLastVertex() {
  return controls_.Count() > 0 ? &controls_.List()[controls_.Count() - 1] : nullptr;
}

double Tci2DSpline::GetKnot(int index) const {
  return index >= 0 && index < int(knots_.size()) ? knots_[std::size_t(index)] : 0;
}

void Tci2DSpline::SetKnot(int index, double v) {
  if (index >= 0 && index < int(knots_.size())) knots_[std::size_t(index)] = v;
}

double Tci2DSpline::GetWeight(int index) const {
  return index >= 0 && index < int(weights_.size()) ? weights_[std::size_t(index)] : 0;
}

void Tci2DSpline::SetWeight(int index, double v) {
  if (index >= 0 && index < int(weights_.size())) weights_[std::size_t(index)] = v;
}

TF2DPoint Tci2DSpline::GetFitPoint(int index) const {
  return index >= 0 && index < fit_.Count() ? fit_.GetItem(index) : TF2DPoint{0, 0};
}

void Tci2DSpline::SetTangents(const TF2DPoint& start, const TF2DPoint& end) {
  hasTangents_ = true;
  startTangent_ = start;
  endTangent_ = end;
}

void Tci2DSpline::Assign(const Tci2DCurve& source) {
  Tci2DPoints::Assign(source);
  if (auto* s = dynamic_cast<const Tci2DSpline*>(&source)) {
    flags_ = s->flags_;
    CopyPoints(controls_, s->controls_);
    knots_ = s->knots_;
    weights_ = s->weights_;
    CopyPoints(fit_, s->fit_);
    hasTangents_ = s->hasTangents_;
    startTangent_ = s->startTangent_;
    endTangent_ = s->endTangent_;
  }
}

void Tci2DSpline::Loaded() {
  Tci2DPoints::Loaded();
  const int parts = SplineParts();
  TciGeneratorShapeEdge gen;
  gen.SetNumberSplinePart(uint32_t(parts));
  gen.SetBaseList(points_.get());
  // The generator reads single-precision knots; the edge keeps its own
  // (the cubic pads its copy, not the edge's data).
  TciSingleList knots;
  ToSingles(knots_, knots);
  const int degree = GetDegree();
  // The rule of the spline entity: a rational cubic (a weight for each
  // control point) is drawn with its weights by the general generator.
  const bool rationalCubic =
      degree == 3 && GetRational() && int(weights_.size()) == controls_.Count();
  if (TciGeneratorShapeEdge::IsBSpline(degree) || rationalCubic) {
    TciSingleList weights;
    if (GetRational()) ToSingles(weights_, weights);
    gen.CreateBSpline(controls_, knots, GetRational() ? &weights : nullptr, degree);
  } else {
    gen.CreateSplineByKnots(controls_, knots, 1.0 / parts);
  }
}

bool Tci2DSpline::IsEdgeEqual(const Tci2DCurve& other) const {
  if (!Tci2DCurve::IsEdgeEqual(other)) return false;
  auto* o = dynamic_cast<const Tci2DSpline*>(&other);
  if (!o || knots_.size() != o->knots_.size()) return false;
  for (std::size_t i = 0; i < knots_.size(); ++i)
    if (float(knots_[i]) != float(o->knots_[i])) return false;
  return SamePoints(controls_, o->controls_);
}

// ---- boundary paths ----

void Tci2DBoundaryList::Insert(int index, std::unique_ptr<Tci2DCurve> edge) {
  index = std::clamp(index, 0, GetCount());
  edges_.insert(edges_.begin() + index, std::move(edge));
}

std::unique_ptr<Tci2DCurve> Tci2DBoundaryList::Delete(int index) {
  std::unique_ptr<Tci2DCurve> out = std::move(edges_.at(std::size_t(index)));
  edges_.erase(edges_.begin() + index);
  return out;
}

std::unique_ptr<Tci2DCurve> Tci2DBoundaryList::SetItem(int index, std::unique_ptr<Tci2DCurve> edge) {
  std::swap(edges_.at(std::size_t(index)), edge);
  return edge;
}

void Tci2DBoundaryList::MoveFrom(Tci2DBoundaryList& source, int index, int count) {
  edges_.clear();
  if (&source == this || index < 0 || count <= 0 || index >= source.GetCount()) return;
  count = std::min(count, source.GetCount() - index);
  auto first = source.edges_.begin() + index;
  edges_.assign(std::make_move_iterator(first), std::make_move_iterator(first + count));
  source.edges_.erase(first, first + count);
}

void Tci2DBoundaryList::AssignBoundary(const Tci2DBoundaryList& source) {
  if (&source == this) return;
  edges_.clear();
  Flags = source.Flags;
  edges_.reserve(source.edges_.size());
  for (const auto& e : source.edges_)
    if (e) edges_.push_back(e->Clone());
}

void Tci2DBoundaryList::AssignBoundary(const std::vector<const Tci2DCurve*>& edges) {
  // Copied before the own edges go: the list may name some of them.
  std::vector<std::unique_ptr<Tci2DCurve>> copies;
  copies.reserve(edges.size());
  for (const Tci2DCurve* e : edges)
    if (e) copies.push_back(e->Clone());
  edges_.swap(copies);
  Flags = 0;
}

void Tci2DBoundaryList::SetCount(int n) { edges_.resize(std::size_t(std::max(n, 0))); }

bool Tci2DBoundaryList::IsBoundaryEqual(const Tci2DBoundaryList& other) const {
  if (Flags != other.Flags || edges_.size() != other.edges_.size()) return false;
  std::vector<bool> used(other.edges_.size(), false);
  for (const auto& e : edges_) {
    bool found = false;
    for (std::size_t j = 0; j < other.edges_.size() && !found; ++j)
      if (!used[j] && e && other.edges_[j] && e->IsEdgeEqual(*other.edges_[j])) used[j] = found = true;
    if (!found) return false;
  }
  return true;
}

void Tci2DBoundaryList::Pack() {
  edges_.erase(std::remove(edges_.begin(), edges_.end(), nullptr), edges_.end());
}

void RegisterBoundaryCurveClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(Tci2DLine::StaticClass(), [] { return static_cast<TciObject*>(new Tci2DLine); });
    AddClass(Tci2DArc::StaticClass(), [] { return static_cast<TciObject*>(new Tci2DArc); });
    AddClass(Tci2DEllipse::StaticClass(), [] { return static_cast<TciObject*>(new Tci2DEllipse); });
    AddClass(Tci2DPolyline::StaticClass(), [] { return static_cast<TciObject*>(new Tci2DPolyline); });
    AddClass(Tci2DSpline::StaticClass(), [] { return static_cast<TciObject*>(new Tci2DSpline); });
    // The two bases of the edges are known by name; no edge is made of
    // either (an XML node of one reads as an unsupported item).
    AddClass(Tci2DCurve::StaticClass(), [] { return static_cast<TciObject*>(nullptr); });
    AddClass(Tci2DPoints::StaticClass(), [] { return static_cast<TciObject*>(nullptr); });
    AddClass(Tci2DBoundaryList::StaticClass(), [] { return static_cast<TciObject*>(new Tci2DBoundaryList); });
  });
}

}  // namespace cadlib
