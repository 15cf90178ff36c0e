#include "cadlib/model/ci_polylines.h"

#include <cmath>
#include <mutex>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_boxes.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_curve_points.h"
#include "cadlib/base/ci_location.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/base/ci_typed_lists.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_wide_outline.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

using namespace modeltext;

namespace {

const TClassInfo kPolyline{"TciDXFPolyline", TciCADBasePolyline::StaticClass()};
const TClassInfo kLWPolyline{"TciDXFLWPolyline", &kPolyline};
const TClassInfo kDWGPolyline{"TciDWGPolyline", &kPolyline};

class PointArray : public IciArrayFPoint {
 public:
  explicit PointArray(const std::vector<TFPoint>& p) : p_(p) {}
  TFPoint GetFPoint(int i) const override { return p_[std::size_t(i)]; }
  int GetFPointCount() const override { return int(p_.size()); }

 private:
  const std::vector<TFPoint>& p_;
};

}  // namespace

TClass TciDXFPolyline::StaticClass() { return &kPolyline; }
TClass TciDXFLWPolyline::StaticClass() { return &kLWPolyline; }
TClass TciDWGPolyline::StaticClass() { return &kDWGPolyline; }

TciDXFPolyline::~TciDXFPolyline() {
  Clear(true);
  FreeParts();
}

int TciDXFPolyline::GetPolySign() const {
  if (flags_ & plPositiveSign) return 1;
  if (flags_ & plNegativeSign) return -1;
  return 0;
}

void TciDXFPolyline::SetPolySign(int s) {
  flags_ &= 127;
  if (s > 0) flags_ |= plPositiveSign;
  else if (s < 0) flags_ |= plNegativeSign;
}

TciDXFEntity* TciDXFPolyline::GetEntity(int i) const { return GetVertex(i); }

TciDXFVertex* TciDXFPolyline::GetVertex(int i) const {
  return i >= 0 && i < int(vertices_.size()) ? vertices_[std::size_t(i)] : nullptr;
}

bool TciDXFPolyline::InsertEntity(int index, TciDXFEntity* e) {
  if (!e || e->ClassType() != TciDXFVertex::StaticClass() || index < 0 ||
      index > int(vertices_.size()))
    return false;
  auto* v = static_cast<TciDXFVertex*>(e);
  if (Is3dPolyline()) v->SetIs3DVertex(true);
  vertices_.insert(vertices_.begin() + index, v);
  return true;
}

TciDXFEntity* TciDXFPolyline::DeleteEntity(int i) {
  TciDXFVertex* v = GetVertex(i);
  if (v) vertices_.erase(vertices_.begin() + i);
  return v;
}

void TciDXFPolyline::Clear(bool free) {
  if (free)
    for (TciDXFVertex* v : vertices_) delete v;
  vertices_.clear();
}

TciDXFVertex* TciDXFPolyline::AddVertex(const TFPoint& p, double bulge) {
  auto* v = new TciDXFVertex;
  v->Point = p;
  if (!InsertEntity(GetCount(), v)) {
    delete v;
    return nullptr;
  }
  if (bulge != 0) v->SetBulge(bulge);
  return v;
}

bool TciDXFPolyline::GetIsPolygonMesh() const {
  return MeshM > 1 && MeshN > 1 && int64_t(MeshM) * MeshN == int64_t(PolyPoints.size());
}

bool TciDXFPolyline::GetIsPolyFaceMesh() const {
  return !faces_.empty() && flags_ == plPolyFaceMesh &&
         ((MeshM > 1 && MeshN > 0) || faces_.size() > 1);
}

bool TciDXFPolyline::HasWidth() const {
  if (GlobalWidth != 0 || DefStartWidth != 0 || DefEndWidth != 0) return true;
  for (const TciDXFVertex* v : vertices_)
    if (v->GetStartWidth() != 0 || v->GetEndWidth() != 0) return true;
  return false;
}

bool TciDXFPolyline::IsExtrudedPolyline() const {
  return !Is3dPolyline() && !Is3dPolygonMesh() && IsExtruded();
}

double TciDXFPolyline::GetBulgeHeight(int i) const {
  int n = GetCount();
  if (i < 0 || i >= n) return 0;
  const TciDXFVertex* next = i + 1 < n ? vertices_[std::size_t(i) + 1]
                                       : (GetClosed() && n > 1 ? vertices_[0] : nullptr);
  if (!next) return 0;
  return vertices_[std::size_t(i)]->GetBulge() * 0.5 *
         DistanceFPoint(vertices_[std::size_t(i)]->Point, next->Point);
}

void TciDXFPolyline::SetBulgeHeight(int i, double h) {
  int n = GetCount();
  if (i < 0 || i >= n) return;
  const TciDXFVertex* next = i + 1 < n ? vertices_[std::size_t(i) + 1]
                                       : (GetClosed() && n > 1 ? vertices_[0] : nullptr);
  if (!next) return;
  double chord = DistanceFPoint(vertices_[std::size_t(i)]->Point, next->Point);
  if (chord <= 1e-9) return;
  vertices_[std::size_t(i)]->SetBulge(2 * h / chord);
}

double TciDXFPolyline::GetArea() const { return GetAreaOfList(PointArray(PolyPoints)); }

double TciDXFPolyline::GetLength() const {
  return GetPerimeterOfList(PointArray(PolyPoints), GetClosed());
}

void TciDXFPolyline::FreeParts() {
  for (TciDXFEntity* e : parts_) delete e;
  parts_.clear();
}

TFPoint TciDXFPolyline::Adjust(const TFPoint& p, bool extruded) const {
  TFPoint q = p;
  double elevation = GetElevation();
  if (GetEntType() != ekLWPolyline && elevation != 0) {
    if (Is3dPolyline()) q.Z -= elevation;
    else q.Z = 0;
  }
  if (extruded) DoExtrusion(q, GetExtrusion());
  return q;
}

void TciDXFPolyline::ReloadPolyPoints(TciDXFConverter* conv) {
  PolyPoints.clear();
  faces_.clear();
  counts_.clear();
  FreeParts();
  if (vertices_.empty()) return;
  bool extruded = IsExtrudedPolyline();
  bool import = conv && conv->ImportMode == imImport;
  auto announce = [&](TciDXFObjectEntity* part) {
    part->SetLayer(layer_.Get());
    part->SetLineType(ltype_.Get());
    part->SetColorCAD(color_);
    part->SetLineWeight(weight_);
    part->SetLineTypeScale(ltscale_);
    part->SetConverter(conv);
    part->Loaded(conv);
    parts_.push_back(part);
  };
  auto addFace = [&](const TciDXFVertex* v) {
    for (int k = 1; k <= 4; ++k) faces_.push_back(v->GetPolyFaceIndex(k));
    counts_.push_back(4);
  };
  bool mesh = int64_t(MeshM) * MeshN == int64_t(vertices_.size());
  if (mesh) {
    for (const TciDXFVertex* v : vertices_) {
      if (v->IsSplineFrameControlPoint()) counts_.push_back(-1);
      else if (v->IsPolyfaceMeshVertex()) addFace(v);
      else {
        PolyPoints.push_back(v->Point);
        counts_.push_back(1);
      }
    }
  } else {
    int n = conv && conv->CircleParts > 0 ? conv->CircleParts : GetNumberOfCircleParts();
    counts_.reserve(vertices_.size());
    bool closed = GetClosed() || GetIsMeshNClosed();
    // The outline's size, counted first: a bulge gives n + 1 points, a
    // straight segment one. A long polyline of arcs would otherwise grow
    // its outline many times over (each step new memory to fault in).
    std::size_t total = 0;
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
      const TciDXFVertex* v = vertices_[i];
      if (v->IsSplineFrameControlPoint() || v->IsPolyfaceMeshVertex()) continue;
      const bool last = i + 1 == vertices_.size();
      total += v->GetBulge() != 0 && (!last || closed) ? std::size_t(n > 0 ? n : 0) + 1 : 1;
    }
    PolyPoints.reserve(total);
    // Points `Adjust` leaves as they are: no extrusion, and no elevation to
    // take off (a light polyline keeps its points whatever its elevation).
    const bool asIs = !extruded && (GetElevation() == 0 || GetEntType() == ekLWPolyline);
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
      const TciDXFVertex* v = vertices_[i];
      if (v->IsSplineFrameControlPoint()) {
        counts_.push_back(-1);
        continue;
      }
      if (v->IsPolyfaceMeshVertex()) {
        addFace(v);
        continue;
      }
      TFPoint p = v->Point;
      double b = v->GetBulge();
      if (i + 1 == vertices_.size() && !closed) {
        PolyPoints.push_back(Adjust(p, extruded));
        counts_.push_back(1);
        continue;
      }
      TFPoint q = vertices_[i + 1 < vertices_.size() ? i + 1 : 0]->Point;
      if (IsEqualFPoints(p, q, 1e-6)) {
        PolyPoints.push_back(Adjust(p, extruded));
        counts_.push_back(1);
      } else if (b != 0 && !BulgeIsChord(p, q, b)) {
        // A bulge whose arc cannot be told from its chord is a line (below).
        const std::size_t from = PolyPoints.size();
        TciArcR a = ApplyBulge(p, q, PolyPoints, n, b);
        if (!asIs)
          for (std::size_t k = from; k < PolyPoints.size(); ++k) PolyPoints[k] = Adjust(PolyPoints[k], extruded);
        counts_.push_back(int(PolyPoints.size() - from));
        if (import) {
          auto* part = new TciDXFArc;
          part->Point = a.Center;
          part->SetRadius(a.Radius);
          part->StartAngle = a.AngleS;
          part->EndAngle = a.AngleE;
          if (extruded) part->SetExtrusion(GetExtrusion());
          announce(part);
        }
      } else {
        if (import) {
          auto* part = new TciDXFLine;
          part->Point = extruded ? ExtrutionFPoint(p, GetExtrusion()) : p;
          part->Point1 = extruded ? ExtrutionFPoint(q, GetExtrusion()) : q;
          announce(part);
        }
        PolyPoints.push_back(Adjust(p, extruded));
        counts_.push_back(1);
      }
    }
  }
  // The elevation lifts every point (along the extrusion when extruded).
  double elevation = GetElevation();
  if (elevation != 0 && !GetIsPolygonMesh()) {
    TFPoint lift{0, 0, elevation};
    if (extruded) DoExtrusion(lift, GetExtrusion());
    for (TFPoint& p : PolyPoints) p = AddFPoint(p, lift);
  }
}

void TciDXFPolyline::DoArrows(const TciLinePattern* lines, const TFMatrix* matrix) {
  WidthOutline.clear();
  if (!HasWidth()) return;
  TciCreatorSegments(this, matrix, lines).CreateSegments(false);
}

void TciDXFPolyline::LoadedInternal(TciDXFConverter* conv) {
  // Not the pen line's step: Point holds the elevation, not a place.
  TciDXFObjectEntity::LoadedInternal(conv);
  if (!layer_.Get() && conv) SetLayer(conv->LayerByName("0"));
  flags_ &= ~plDashedOutline;
  ReloadPolyPoints(conv);
  // The band of a polyline with widths reaches past its centre line.
  bandBox_ = BadRect();
  if (HasWidth() && GetCount() >= 2) {
    DoArrows(nullptr, nullptr);
    for (const TFPoint& p : WidthOutline) bandBox_ = Union(bandBox_, PointBox(p));
  }
}

TFRect TciDXFPolyline::GetBox() const {
  const TFRect r = TciCADBasePolyline::GetBox();
  return IsBadRect(bandBox_) ? r : Union(r, bandBox_);
}

int TciDXFPolyline::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFPenLine::ToXMLNode(node, modes);
  if ((!Is3dPolyline() && GlobalWidth != 0) || (modes & xmCallHelp)) {
    node->AddAttribNV("GlobalWidth", DoubleText(GlobalWidth));
    ++n;
  }
  return n;
}

int TciDXFPolyline::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                TciNode* report) {
  int r = TciDXFPenLine::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  if (type.Id != GetXMLId("GlobalWidth")) return -1;
  double w;
  if (!TextDouble(AttrText(node), w)) return 1;
  if (w < 0) {
    if (report)
      report->AddChildNV("Error", "")->AddAttribNV("GlobalWidth",
                                                   "The globalwidth value is out of range.");
    return 1;
  }
  if (!Is3dPolyline()) GlobalWidth = w;
  return 0;
}

// ---- bulge, arc and vertex routines ----

TciArcR ApplyBulge(const TFPoint& p1, const TFPoint& p2, std::vector<TFPoint>& out, int n,
                   double bulge) {
  return BulgeArcPoints(p1, p2, bulge, uint32_t(n < 0 ? 0 : n), out);
}

double BulgeByArc(const TciArcR& arc, const TFPoint& p, double eps) {
  TFPoint s = GetPointOnCircle(arc.Center, arc.Radius, arc.AngleS);
  TFPoint e = GetPointOnCircle(arc.Center, arc.Radius, arc.AngleE);
  if (IsEqualFPoints(s, e, 1e-9)) return 0;
  TFPoint m{(s.X + e.X) / 2, (s.Y + e.Y) / 2, (s.Z + e.Z) / 2};
  TFPoint q = GetPointOnCircle(arc.Center, arc.Radius, GetMiddleAngleAP(arc));
  double h = DistanceFPoint(m, q), c = DistanceFPoint(s, m);
  if (h <= 1e-15 || c <= 1e-15) return 0;
  double b = h / c;
  TFPoint far = IsEqualFPoints(p, s, eps) ? e : s;
  if (PointClassify(p, far, q, 0) != pcLEFT) b = -b;
  return b;
}

bool GetArcROfVertexes(const TciDXFVertex* v1, const TciDXFVertex* v2, TciArcR& arc) {
  if (!v1 || !v2 || v1->GetBulge() == 0 || BulgeIsChord(v1->Point, v2->Point, v1->GetBulge())) return false;
  arc = GetArcROfBulge(v1->Point, v2->Point, v1->GetBulge(), true);
  return arc.Radius > 0;
}

bool CircleFromThreePoints(TciDXFPolyline* poly, const TFPoint& p1, const TFPoint& p2,
                           const TFPoint& p3, int n, bool full) {
  if (!poly || n < 1) return false;
  TFPoint e1 = Ort(SubFPoint(p2, p1));
  TFPoint d13 = SubFPoint(p3, p1);
  TFPoint nrm = Ort(Vector(e1, d13));
  TFPoint q = Ort(Vector(e1, nrm));
  TFPoint r = Ort(Vector(d13, nrm));
  TFPoint m12{(p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2, (p1.Z + p2.Z) / 2};
  TFPoint m13{(p1.X + p3.X) / 2, (p1.Y + p3.Y) / 2, (p1.Z + p3.Z) / 2};
  double t;
  double c = q.Y * r.X - q.X * r.Y;
  double d2 = r.X * q.Z - q.X * r.Z;
  double d3 = r.Y * q.Z - q.Y * r.Z;
  if (std::fabs(c) > 1e-15) t = ((m13.Y - m12.Y) * r.X - (m13.X - m12.X) * r.Y) / c;
  else if (std::fabs(d2) > 1e-15) t = ((m13.Z - m12.Z) * r.X - (m13.X - m12.X) * r.Z) / d2;
  else if (std::fabs(d3) > 1e-15) t = ((m13.Z - m12.Z) * r.Y - (m13.Y - m12.Y) * r.Z) / d3;
  else return false;
  TFPoint h{m12.X + t * q.X, m12.Y + t * q.Y, m12.Z + t * q.Z};
  double radius = DistanceFPoint(p1, h);
  TFPoint u, v;
  double sweep;
  if (full) {
    sweep = 2 * M_PI;
    u = q;
    v = e1;
  } else {
    u = Ort(SubFPoint(p1, h));
    v = Ort(Vector(nrm, u));
    double dot = PointDotProduct(u, Ort(SubFPoint(p3, h)));
    sweep = std::acos(std::clamp(dot, -1.0, 1.0));
  }
  if (!std::isfinite(radius) || !std::isfinite(sweep)) return false;
  for (int k = 0; k <= n; ++k) {
    double a = k * sweep / n;
    double ca = std::cos(a), sa = std::sin(a);
    poly->AddVertex({h.X + radius * (ca * u.X + sa * v.X), h.Y + radius * (ca * u.Y + sa * v.Y),
                     h.Z + radius * (ca * u.Z + sa * v.Z)});
  }
  return true;
}

bool ArcFromTwoVectors(TciDXFPolyline* poly, double radius, double sweep, const TFPoint& centre,
                       const TFPoint& normal, const TFPoint& start, int n) {
  if (!poly || n < 1 || !std::isfinite(radius) || !std::isfinite(sweep)) return false;
  TFPoint w = Ort(Vector(normal, start));
  for (int k = 0; k <= n; ++k) {
    double a = k * sweep / n;
    double ca = std::cos(a), sa = std::sin(a);
    poly->AddVertex({centre.X + radius * (ca * start.X + sa * w.X),
                     centre.Y + radius * (ca * start.Y + sa * w.Y),
                     centre.Z + radius * (ca * start.Z + sa * w.Z)});
  }
  return true;
}

void SetArcParams(TciDXFArc& arc, const TFPoint& p1, const TFPoint& p2, double bulge) {
  const TciArcR a = GetArcROfBulge(p1, p2, bulge, true);
  arc.Point = a.Center;
  arc.SetRadius(a.Radius);
  arc.StartAngle = a.AngleS;
  arc.EndAngle = a.AngleE;
}

std::unique_ptr<TciDXFEllipse> CreateCADEllipticArc(const TFPoint& centre, const TFPoint& p1, const TFPoint& p2,
                                                    const TFPoint* start, const TFPoint* end) {
  double ratio = 0;
  TFPoint major;
  if (!SetRatioAndMajorPointByPoints(centre, p1, p2, ratio, major)) return nullptr;
  auto e = std::make_unique<TciDXFEllipse>();
  e->Point = centre;
  e->Ratio = ratio;
  e->RadPt = major;
  e->StartAngle = 0;
  e->EndAngle = 360;
  if (start) e->StartAngle = GetAngleParam(centre, major, ratio, *start, true);
  if (end) e->EndAngle = GetAngleParam(centre, major, ratio, *end, true);
  return e;
}

void AddVertesesInPolyline(TciDXFPolyline* poly, const std::vector<TFPoint>& points) {
  if (!poly) return;
  for (const TFPoint& p : points) poly->AddVertex(p);
}

TFPoint* GetVertex(std::vector<TFPoint>& list, int index, double scale) {
  if (index < 0 || index >= int(list.size())) return nullptr;
  TFPoint& p = list[std::size_t(index)];
  p.X *= scale;
  p.Y *= scale;
  return &p;
}

void RegisterPolylineClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddClass(TciDXFPolyline::StaticClass(), [] { return static_cast<TciObject*>(new TciDXFPolyline); });
    AddClass(TciDXFLWPolyline::StaticClass(),
             [] { return static_cast<TciObject*>(new TciDXFLWPolyline); });
    AddClass(TciDWGPolyline::StaticClass(), [] { return static_cast<TciObject*>(new TciDWGPolyline); });
  });
}

}  // namespace cadlib
