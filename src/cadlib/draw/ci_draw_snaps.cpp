// The snap points: the drawer records, on the pixel each is drawn at, the
// ends, centres, quadrants and insertion points of what it draws (or, in
// the picture's snap pass, of what the view shows, drawing nothing); the
// picture's snap matrix holds them for a caller to read pixel by pixel.
#include "cadlib/draw/ci_drawer.h"

#include <algorithm>
#include <cmath>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/draw/ci_selection.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_viewports.h"

namespace cadlib {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Records a model point of the entity under the modes of the mask, on
// the pixel it is drawn at; points outside the clip box (the device, or
// the window being drawn through) are not recorded.
void Drawer::Snap(const TFPoint& p, uint32_t modes) {
  const uint32_t m = modes & pic_.GetObjectSnapMask();
  if (!m) return;
  pic_.LastSnapPoint = p;
  const TciDevPoint q = xf_(p);
  if (!std::isfinite(q.X) || !std::isfinite(q.Y)) return;
  const double x = std::floor(q.X + 0.5), y = std::floor(q.Y + 0.5);
  if (x < dev_.ClipLeft() || x > dev_.ClipRight() || y < dev_.ClipTop() || y > dev_.ClipBottom()) return;
  TciSnapMatrix& matrix = pic_.SnapMatrix();
  if (!matrix.IsCellValid(int(x), int(y))) return;
  TSnapData* r = matrix.CreateNewData();
  r->Entity = pic_.SnapEntity;
  r->PrevEntity = nullptr;
  r->Modes = m;
  r->Insert = rec_.Insert;
  r->Point = r->Point2 = FPointXMat(p, rec_.Matrix);
  matrix.SetCell(int(x), int(y), r);
}

// The quadrant points of a circle, arc or ellipse within its angles.
void Drawer::SnapQuadrants(const TciDXFCircle* c, const TFPoint& centre) {
  if (!(pic_.GetObjectSnapMask() & osQuadrant) || c->IsExtruded()) return;
  double a, b, start, end, sn, cs;
  c->Params(a, b, start, end, sn, cs);
  CheckAngles(start, end);
  for (int k = 0; k < 4; ++k) {
    if (!IsAngleInAngles(90.0 * k, start, end)) continue;
    if (c->GetEntType() == ekEllipse)
      Snap(GetPointOnEllipse(centre, a, b, sn, cs, k * kPi / 2), osQuadrant);
    else
      Snap(GetPointOnCircle(centre, c->GetRadius(), 90.0 * k), osQuadrant);
  }
}

// An object point of an entity with an extrusion, in world coordinates.
TFPoint Drawer::Placed(const TciDXFPenLine* e, const TFPoint& p) {
  return e->IsExtruded() ? ExtrutionFPoint(p, e->GetExtrusion()) : p;
}

void Drawer::SnapPolyline(const TciDXFPolyline* p) {
  if (p->PolyPoints.empty()) return;
  const bool arcs = p->GetEntType() == ekLWPolyline && (pic_.GetObjectSnapMask() & (osCenter | osQuadrant)) &&
                    !p->IsExtruded();
  const int n = p->GetCount();
  for (int i = 0; i < n; ++i) {
    const TciDXFVertex* v = p->GetVertex(i);
    if (!v) continue;
    Snap(Placed(p, v->Point), osEndPt);
    if (!arcs || v->GetBulge() == 0) continue;
    const TciDXFVertex* next = p->GetVertex(i + 1 < n ? i + 1 : 0);
    if (!next || IsEqualFPoints(v->Point, next->Point, 1e-9)) continue;
    const TciArcR arc = GetArcROfBulge(v->Point, next->Point, v->GetBulge(), true);
    if (!(arc.Radius > 0) || !std::isfinite(arc.Radius)) continue;
    Snap(arc.Center, osCenter);
    if (!(pic_.GetObjectSnapMask() & osQuadrant)) continue;
    for (int k = 0; k < 4; ++k)
      if (IsAngleInAngles(90.0 * k, arc.AngleS, arc.AngleE))
        Snap(GetPointOnCircle(arc.Center, arc.Radius, 90.0 * k), osQuadrant);
  }
}

void Drawer::SnapPoints(TciDXFEntity* e) {
  pic_.SnapEntity = e;
  const uint32_t mask = pic_.GetObjectSnapMask();
  switch (e->GetEntType()) {
    case ekPoint: Snap(static_cast<TciDXFPoint*>(e)->Point, osEndPt); return;
    case ekLine: {
      auto* l = static_cast<TciDXFLine*>(e);
      Snap(l->Point, osEndPt);
      Snap(l->Point1, osEndPt);
      return;
    }
    case ekSolid:
    case ekTrace:
    case ek3dFace: {
      TFPoint c[4];
      static_cast<TciDXFSolid*>(e)->GetPoints(c);
      for (const TFPoint& p : c) Snap(p, osEndPt);
      return;
    }
    case ekCircle:
    case ekArc: {
      auto* c = static_cast<TciDXFCircle*>(e);
      Snap(Placed(c, c->Point), osCenter);
      SnapQuadrants(c, c->Point);
      if (e->GetEntType() == ekArc) {
        auto* a = static_cast<TciDXFArc*>(e);
        Snap(Placed(a, a->GetStartingPoint()), osEndPt);
        Snap(Placed(a, a->GetEndingPoint()), osEndPt);
      }
      return;
    }
    case ekEllipse: {
      auto* el = static_cast<TciDXFEllipse*>(e);
      Snap(el->InWorldCoords ? el->Point : Placed(el, el->Point), osCenter);
      double a, b, start, end, sn, cs;
      el->Params(a, b, start, end, sn, cs);
      if (std::fabs(start - end + 360) >= 1e-6 && !el->PolyPoints.empty()) {
        Snap(el->PolyPoints.front(), osEndPt);
        Snap(el->PolyPoints.back(), osEndPt);
      }
      SnapQuadrants(el, el->Point);
      return;
    }
    case ekPolyline:
    case ekLWPolyline: SnapPolyline(static_cast<TciDXFPolyline*>(e)); return;
    case ekSpline:
    case ekHelix: {
      // A curve without computed points offers no ends.
      const auto& pts = static_cast<TciCADBasePolyline*>(e)->PolyPoints;
      if (pts.empty()) return;
      Snap(pts.front(), osEndPt);
      Snap(pts.back(), osEndPt);
      return;
    }
    case ekInsert:
    case ekMLine:
      if ((mask & osInsert) && !rec_.Insert) Snap(static_cast<TciDXFInsert*>(e)->Point, osInsert);
      return;
    case ekTolerance:
    case ekMText:
      if ((mask & osInsert) && !rec_.Insert) Snap(static_cast<TciDXFMText*>(e)->GetPoint(), osInsert);
      return;
    case ekDimension:
      if ((mask & osInsert) && !rec_.Insert) Snap(static_cast<TciDXFDimension*>(e)->DefPoint, osInsert);
      return;
    case ekImage:
    case ekWipeout: {
      auto* o = static_cast<TciCADBasePolyline*>(e);
      if (!o->PolyPoints.empty()) {
        for (const TFPoint& p : o->PolyPoints) Snap(p, osEndPt);
        return;
      }
      if (e->GetEntType() == ekImage) {
        auto* im = static_cast<TciDXFImageEnt*>(e);
        Snap(im->Point, osEndPt);
        Snap(im->Point1(), osEndPt);
        Snap(im->Point2(), osEndPt);
        Snap(im->Point3(), osEndPt);
        return;
      }
      auto* w = static_cast<TciCADWipeout*>(e);
      const TFPoint du{w->UVector.X * w->Size.X, w->UVector.Y * w->Size.X, w->UVector.Z * w->Size.X};
      const TFPoint dv{w->VVector.X * w->Size.Y, w->VVector.Y * w->Size.Y, w->VVector.Z * w->Size.Y};
      Snap(w->Point, osEndPt);
      Snap(AddFPoint(w->Point, du), osEndPt);
      Snap(AddFPoint(AddFPoint(w->Point, du), dv), osEndPt);
      Snap(AddFPoint(w->Point, dv), osEndPt);
      return;
    }
    case ekLeader:
      for (const TFPoint& p : static_cast<TciCADBasePolyline*>(e)->PolyPoints) Snap(p, osEndPt);
      return;
    case ekViewport: {
      auto* vp = static_cast<TciDXFViewport*>(e);
      if (vp->GetClipBoundary(conv_)) return;
      const TFRect r = vp->GetPaperRect();
      if (IsBadRect(r)) return;
      for (const TFPoint& p : {TFPoint{r.Left, r.Bottom, 0}, TFPoint{r.Right, r.Top, 0}, TFPoint{r.Right, r.Bottom, 0},
                               TFPoint{r.Left, r.Top, 0}})
        Snap(p, osEndPt);
      return;
    }
    case ekOle2Frame: {
      auto* o = static_cast<TciDXFOle2Frame*>(e);
      Snap(o->Point, osEndPt);
      Snap(o->Point1, osEndPt);
      return;
    }
    case ekFlatPoly: {
      // The points the pen stops at: the first, then each one more than
      // 1.5 pixels across or down from the last such point.
      auto* f = static_cast<TciFlatEntity*>(e);
      TciDevPoint last{};
      for (int i = 0; i < f->PCount(); ++i) {
        const TFPoint p = f->GetXY(i);
        const TciDevPoint q = xf_(p);
        if (i > 0 && !(std::fabs(q.X - last.X) > 1.5 || std::fabs(q.Y - last.Y) > 1.5)) continue;
        Snap(p, osEndPt);
        last = q;
      }
      return;
    }
    case ekFlatHatch:
    case ekFlatPoly3D: {
      auto* f = static_cast<TciFlatEntity*>(e);
      for (int i = 0; i < f->PCount(); ++i) Snap(f->GetXY(i), osEndPt);
      return;
    }
    default: return;
  }
}

void TciCADPicture::SetVisibleArea(int width, int height) {
  width = std::max(1, width), height = std::max(1, height);
  if (width != visibleW_ && height != visibleH_) SetupSnapMatrix();
  visibleW_ = width, visibleH_ = height;
  visibleSet_ = true;
}

void TciCADPicture::SetupSnapMatrix() { snap_->Resize(visibleW_, visibleH_); }

TSnapData* TciCADPicture::GetSnapData(int x, int y) const {
  return snap_->IsCellValid(x, y) ? snap_->GetCell(x, y) : nullptr;
}

void TciCADPicture::SetObjectSnapMask(uint32_t mask) {
  snapMask_ = mask;
  SetupSnapMatrix();
  if (IsDisableSnapMatrix() || !conv_ || !layout_) return;
  // A pass that records the snap points of what the view shows and draws
  // nothing.
  LastSnapPoint = {1.7e308, 1.7e308, 0};
  TciRasterDevice device(visibleW_, visibleH_);
  Drawer d(*this, device, conv_, true);
  d.Run(layout_);
}

}  // namespace cadlib
