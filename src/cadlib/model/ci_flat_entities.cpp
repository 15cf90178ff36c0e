#include "cadlib/model/ci_flat_entities.h"

#include <cmath>

#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_polylines.h"

namespace cadlib {

using namespace modeltext;

namespace {
const TClassInfo kFlatEntity{"TciFlatEntity", TciDXFObjectEntity::StaticClass()};
const TClassInfo kFlatEntity2D{"TciFlatEntity2D", &kFlatEntity};
const TClassInfo kFlatPoly{"TciFlatPoly", &kFlatEntity2D};
const TClassInfo kFlatHatch{"TciFlatHatch", &kFlatEntity2D};
const TClassInfo kFlatPoly3D{"TciFlatPoly3D", &kFlatPoly};
}  // namespace

TClass TciFlatEntity::StaticClass() { return &kFlatEntity; }
TClass TciFlatEntity2D::StaticClass() { return &kFlatEntity2D; }
TClass TciFlatPoly::StaticClass() { return &kFlatPoly; }
TClass TciFlatHatch::StaticClass() { return &kFlatHatch; }
TClass TciFlatPoly3D::StaticClass() { return &kFlatPoly3D; }

TciFlatEntity::~TciFlatEntity() = default;

bool TciFlatEntity::Accepts(const TciDXFEntity* e) const { return e && e->GetColor() == GetColor(); }

int TciFlatEntity::AddSegmentPoint(const TFPoint& p, bool newSegment) {
  if (newSegment || counts_.empty()) counts_.push_back(0);
  ++counts_.back();
  AddFPoint(p);
  box_ = Union(box_, PointBox(p));
  return counts_.back();
}

void TciFlatEntity::AddPoints(const std::vector<TFPoint>& points, bool closed, const TFRect* box) {
  if (points.empty()) return;
  bool ownBox = box && !IsBadRect(*box);
  if (ownBox) box_ = Union(box_, *box);
  for (const TFPoint& p : points) {
    AddFPoint(p);
    if (!ownBox) box_ = Union(box_, PointBox(p));
  }
  if (closed) AddFPoint(points.front());
  counts_.push_back(int(points.size()) + (closed ? 1 : 0));
}

bool TciFlatEntity::AddSegment(const std::vector<TFPoint>& points, bool join) {
  if (join && !points.empty() && PCount() > 0 && !counts_.empty()) {
    TFPoint last = GetXYLast();
    const TFPoint& first = points.front();
    if (std::fabs(last.X - first.X) <= 1e-9 && std::fabs(last.Y - first.Y) <= 1e-9 &&
        std::fabs(last.Z - first.Z) <= 1e-9) {
      for (std::size_t i = 1; i < points.size(); ++i) AddSegmentPoint(points[i], false);
      return true;
    }
  }
  AddPoints(points, false, nullptr);
  return false;
}

void TciFlatEntity::CopyProperty(const TciDXFEntity* e) {
  SetColorCAD(e->GetColorCAD());
  SetLineWeight(e->GetLineWeight());
  SetLayer(e->GetLayer());
}

void TciFlatEntity::AddLine(const TciDXFLine* line) {
  if (PCount() == 0) CopyProperty(line);
  box_ = Union(box_, line->GetBox());
  counts_.push_back(2);
  AddFPoint(line->Point);
  AddFPoint(line->Point1);
}

void TciFlatEntity::AddPolyline(const TciCADBasePolyline* poly) {
  if (PCount() == 0) CopyProperty(poly);
  CopyProperty(poly);
  TFRect b = poly->GetBox();
  AddPoints(poly->PolyPoints, poly->GetClosed(), &b);
}

void TciFlatEntity::AddPolygon(const TciCADPolyPolygon* polygon) {
  if (counts_.empty()) SetColorCAD(polygon->GetColorCAD());
  int boundaries = 0;
  for (int i = 0; i < polygon->PolygonCount(); ++i)
    if (polygon->Polygon(i)->Count() > 0) ++boundaries;
  counts_.push_back(boundaries);
  int total = 0;
  for (int i = 0; i < polygon->PolygonCount(); ++i) {
    TF2DPointList* loop = polygon->Polygon(i);
    if (loop->Count() == 0) continue;
    counts_.push_back(loop->Count());
    for (int j = 0; j < loop->Count(); ++j) AddPoint(loop->GetItem(j).X, loop->GetItem(j).Y, 0);
    total += loop->Count();
  }
  counts_.push_back(total);
  box_ = Union(box_, polygon->GetBox());
}

bool TciFlatEntity::Add(const TciDXFEntity* e) {
  if (auto* p = dynamic_cast<const TciCADBasePolyline*>(e)) AddPolyline(p);
  else if (auto* g = dynamic_cast<const TciCADPolyPolygon*>(e)) AddPolygon(g);
  else if (auto* l = dynamic_cast<const TciDXFLine*>(e)) AddLine(l);
  else return false;
  return true;
}

TFPoint TciFlatEntity::GetXYLast() const {
  return PCount() > 0 ? GetXY(PCount() - 1) : TFPoint{1.7e308, 1.7e308, 1.7e308};
}

void TciFlatEntity::LoadedInternal(TciDXFConverter* conv) {
  TciDXFObjectEntity::LoadedInternal(conv);
  if (!layer_.Get() && conv) SetLayer(conv->LayerByName("0"));
}

void TciFlatEntity2D::AddPoint(double x, double y, double) {
  xy_.push_back(float(x));
  xy_.push_back(float(y));
}

TFPoint TciFlatEntity2D::GetXY(int i) const {
  return {xy_[std::size_t(2 * i)], xy_[std::size_t(2 * i + 1)], 0};
}

void TciFlatEntity2D::SetXY(int i, const TFPoint& p) {
  if (i < 0 || i >= PCount()) return;
  xy_[std::size_t(2 * i)] = float(p.X);
  xy_[std::size_t(2 * i + 1)] = float(p.Y);
}

void TciFlatEntity2D::AssignPoints(const TciFlatEntity& source) {
  // Only the two-dimensional kinds keep floats; a three-dimensional
  // source keeps its own points.
  if (dynamic_cast<const TciFlatPoly3D*>(&source)) return;
  if (auto* s = dynamic_cast<const TciFlatEntity2D*>(&source)) xy_ = s->xy_;
}

void TciFlatPoly3D::AssignPoints(const TciFlatEntity& source) {
  if (auto* s = dynamic_cast<const TciFlatPoly3D*>(&source)) points_ = s->points_;
}

void TciFlatEntity::AssignEntity(const TciDXFEntity& source) {
  if (&source == this) return;
  const double weight = GetLineWeight();
  AssignCommonProperties(source);
  if (!dynamic_cast<TciFlatPoly*>(this)) SetLineWeight(weight);
  auto* f = dynamic_cast<const TciFlatEntity*>(&source);
  if (!f) return;
  box_ = f->box_;
  counts_ = f->counts_;
  // Points only between lists of one kind.
  if (dynamic_cast<const TciFlatPoly3D*>(f) == nullptr) {
    if (!dynamic_cast<TciFlatPoly3D*>(this)) AssignPoints(*f);
  } else if (dynamic_cast<TciFlatPoly3D*>(this)) {
    AssignPoints(*f);
  }
}

bool TciFlatPoly::Accepts(const TciDXFEntity* e) const {
  auto* p = dynamic_cast<const TciCADBasePolyline*>(e);
  if (!p || !TciFlatEntity::Accepts(e)) return false;
  if (PCount() + int(p->PolyPoints.size()) >= 0x4000) return false;
  return PCount() == 0 || e->GetLineWeight() == GetLineWeight();
}

bool TciFlatPoly::FillPolylines(TciDXFConverter* conv) {
  int pos = 0;
  auto take = [&](TciDXFObjectEntity* e) {
    e->SetLayer(layer_.Get());
    e->SetLineType(ltype_.Get());
    e->SetColorCAD(color_);
    e->SetLineWeight(weight_);
    e->SetLineTypeScale(ltscale_);
    e->Loaded(conv);
    Own(e);
  };
  for (int c : counts_) {
    if (c > 2) {
      bool flat = true;
      for (int k = 0; k < c; ++k) flat = flat && GetXY(pos + k).Z == 0;
      TciDXFPolyline* p = flat ? new TciDXFLWPolyline : new TciDXFPolyline;
      if (!flat) p->SetPolyline3D(true);
      for (int k = 0; k < c; ++k) p->AddVertex(GetXY(pos + k));
      take(p);
    } else if (c == 2) {
      auto* l = new TciDXFLine;
      l->Point = GetXY(pos);
      l->Point1 = GetXY(pos + 1);
      take(l);
    }
    pos += std::max(c, 0);
  }
  return !group_.empty();
}

bool TciFlatPoly::GroupFill(TciDXFConverter* conv) {
  group_.clear();
  return FillPolylines(conv);
}

bool TciFlatHatch::Accepts(const TciDXFEntity* e) const {
  auto* g = dynamic_cast<const TciCADPolyPolygon*>(e);
  return g && TciFlatEntity::Accepts(e) && int(counts_.size()) + g->PolygonCount() < 4097;
}

bool TciFlatHatch::GroupFill(TciDXFConverter* conv) {
  group_.clear();
  std::size_t i = 0;
  int pos = 0;
  while (i < counts_.size() && counts_[i] > 0) {
    int b = counts_[i++];
    auto* m = new TciCADMPolygon;
    for (int k = 0; k < b && i < counts_.size(); ++k) {
      int n = counts_[i++];
      Tci2DBoundaryList* path = m->AddBoundaryList(1);
      for (int j = 0; j < n; ++j) {
        auto* e = path->Add(std::make_unique<Tci2DLine>());
        TFPoint p = GetXY(pos + j), q = GetXY(pos + (j + 1) % n);
        e->StartPoint = {p.X, p.Y};
        e->EndPoint = {q.X, q.Y};
      }
      pos += n;
    }
    ++i;  // the polygon's total
    m->SetLayer(layer_.Get());
    m->SetColorCAD(color_);
    m->FillColor = color_;
    m->SetHatchName("SOLID");
    m->SetSolidFill(true);
    m->SetFillStyle(fsSolid);
    m->Loaded(conv);
    Own(m);
  }
  return !group_.empty();
}

}  // namespace cadlib
