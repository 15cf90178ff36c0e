#include "cadlib/model/ci_boundary_data.h"

#include <cmath>
#include <cstdint>

#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_splines.h"

namespace cadlib {

using namespace modeltext;

namespace {
const TClassInfo kBoundaryData{"TciCADBoundaryData", TciDXFEntity::StaticClass()};
}  // namespace

TClass TciCADBoundaryData::StaticClass() { return &kBoundaryData; }

void TciCADBoundaryData::AssignEntity(const TciDXFEntity& source) {
  // The entity root keeps no values of its own to copy.
  auto* s = dynamic_cast<const TciCADBoundaryData*>(&source);
  if (!s || s == this) return;
  ClearBoundaries(true);
  CopyBoundaries(*s);
}

Tci2DBoundaryList* TciCADBoundaryData::AddBoundaryList(uint32_t flags) {
  Boundaries.push_back(std::make_unique<Tci2DBoundaryList>());
  Boundaries.back()->Flags = flags;
  return Boundaries.back().get();
}

void TciCADBoundaryData::ClearBoundaries(bool clearCapacity) {
  Boundaries.clear();
  if (clearCapacity) Boundaries.shrink_to_fit();
}

void TciCADBoundaryData::CopyBoundaries(const TciCADBoundaryData& source) {
  // By index over the count at the start: the source may be this object.
  const std::size_t n = source.Boundaries.size();
  Boundaries.reserve(Boundaries.size() + n);
  for (std::size_t i = 0; i < n; ++i) {
    const Tci2DBoundaryList* path = source.Boundaries[i].get();
    if (!path || path->GetCount() == 0) continue;
    auto copy = std::make_unique<Tci2DBoundaryList>();
    copy->AssignBoundary(*path);
    Boundaries.push_back(std::move(copy));
  }
}

namespace {
bool SameF2D(const TF2DPoint& a, const TF2DPoint& b) {
  return std::fabs(a.X - b.X) <= 1e-9 && std::fabs(a.Y - b.Y) <= 1e-9;
}

// An arc edge, counter-clockwise, of a circle, arc or ellipse entity.
template <class T>
std::unique_ptr<T> ArcEdge(const TciDXFCircle& c, double start, double end) {
  auto a = std::make_unique<T>();
  a->CenterPoint = {c.Point.X, c.Point.Y};
  a->Radius = c.GetRadius();
  a->StartParam = start;
  a->EndParam = end;
  a->SetCounterClockWise(true);
  return a;
}
}  // namespace

TFRect TciCADBoundaryData::GenerateListOfBoundaries(const std::vector<TciDXFEntity*>& entities,
                                                    bool keepOpenPolylines) {
  ClearBoundaries(false);
  Boundaries.reserve(entities.size());
  TFRect box = BadRect();
  Tci2DBoundaryList* open = nullptr;
  auto openPath = [&]() {
    if (!open) open = AddBoundaryList(1);
    return open;
  };
  bool polylinesOnly = true;
  for (const TciDXFEntity* e : entities)
    if (e && e->GetEntType() != ekPolyline && e->GetEntType() != ekLWPolyline) polylinesOnly = false;
  auto addLine = [](Tci2DBoundaryList* path, const TF2DPoint& a, const TF2DPoint& b) {
    auto* l = path->Add(std::make_unique<Tci2DLine>());
    l->StartPoint = a;
    l->EndPoint = b;
  };
  for (TciDXFEntity* e : entities) {
    if (!e) {
      open = nullptr;
      continue;
    }
    bool used = true;
    if (auto* line = dynamic_cast<TciDXFLine*>(e); line && e->GetEntType() == ekLine) {
      addLine(openPath(), {line->Point.X, line->Point.Y}, {line->Point1.X, line->Point1.Y});
    } else if (auto* el = dynamic_cast<TciDXFEllipse*>(e); el && e->GetEntType() == ekEllipse) {
      Tci2DBoundaryList* path = el->GetClosed() ? AddBoundaryList(1) : openPath();
      auto edge = ArcEdge<Tci2DEllipse>(*el, el->StartAngle, el->EndAngle);
      edge->Radius = el->Ratio;
      edge->MajorPoint = {el->RadPt.X, el->RadPt.Y};
      edge->SetIsAngleInParam(false);
      path->Add(std::move(edge));
    } else if (auto* arc = dynamic_cast<TciDXFArc*>(e); arc && e->GetEntType() == ekArc) {
      Tci2DBoundaryList* path = arc->GetClosed() ? AddBoundaryList(1) : openPath();
      path->Add(ArcEdge<Tci2DArc>(*arc, arc->StartAngle, arc->EndAngle));
    } else if (auto* circle = dynamic_cast<TciDXFCircle*>(e); circle && e->GetEntType() == ekCircle) {
      AddBoundaryList(1)->Add(ArcEdge<Tci2DArc>(*circle, 0, 360));
    } else if (auto* pl = dynamic_cast<TciDXFPolyline*>(e);
               pl && (e->GetEntType() == ekPolyline || e->GetEntType() == ekLWPolyline)) {
      if ((polylinesOnly && !keepOpenPolylines) || pl->GetClosed()) {
        auto* edge = AddBoundaryList(7)->Add(std::make_unique<Tci2DPolyline>());
        for (int i = 0; i < pl->GetCount(); ++i) {
          const TciDXFVertex* v = pl->GetVertex(i);
          if (!v) continue;
          const TF2DPoint q{v->Point.X, v->Point.Y};
          if (edge->GetVertexesCount() > 0 && SameF2D(q, edge->GetVertex(edge->GetVertexesCount() - 1)))
            continue;
          edge->AddVertex(q);
          if (std::fabs(v->GetBulge()) > 1e-6) edge->AddBulge(v->GetBulge());
        }
        edge->SetClosed(!SameF2D(edge->GetVertex(edge->GetVertexesCount() - 1), edge->GetVertex(0)));
      } else {
        const std::vector<TFPoint>& pts = pl->PolyPoints;
        used = pts.size() >= 2;
        for (std::size_t i = 1; i < pts.size(); ++i)
          if (std::fabs(pts[i].X - pts[i - 1].X) >= 1e-9 || std::fabs(pts[i].Y - pts[i - 1].Y) >= 1e-9)
            addLine(openPath(), {pts[i - 1].X, pts[i - 1].Y}, {pts[i].X, pts[i].Y});
      }
    } else if (auto* sp = dynamic_cast<TciDXFSpline*>(e); sp && e->GetEntType() == ekSpline) {
      Tci2DBoundaryList* path = sp->GetClosed() ? AddBoundaryList(1) : openPath();
      const std::vector<TFPoint>& pts = sp->PolyPoints;
      if (sp->GetIsByAngles() && pts.size() >= 3) {
        for (std::size_t i = 1; i < pts.size(); ++i)
          addLine(path, {pts[i - 1].X, pts[i - 1].Y}, {pts[i].X, pts[i].Y});
        if (sp->GetClosed()) addLine(path, {pts.front().X, pts.front().Y}, {pts.back().X, pts.back().Y});
      } else {
        auto* edge = path->Add(std::make_unique<Tci2DSpline>());
        edge->SetDegree(sp->Degree);
        for (const TFPoint& c : sp->Controls) edge->AddControl({c.X, c.Y});
        for (float k : sp->Knots) edge->AddKnot(k);
      }
    } else {
      used = false;
    }
    if (used) box = Union(box, e->GetBox());
  }
  return box;
}

bool TciCADBoundaryData::CanUseBoundaryList(const Tci2DBoundaryList& path, bool solidFill) {
  if (path.GetCount() == 0 || (path.Flags & 128)) return false;
  return !(solidFill && path.Flags >= 32 && !(path.Flags & 4));
}

namespace {
double Distance2(const TF2DPoint& a, const TF2DPoint& b) {
  const double dx = a.X - b.X, dy = a.Y - b.Y;
  return dx * dx + dy * dy;
}
}  // namespace

int TciCADBoundaryData::GetIndexOfNeighbour(const Tci2DBoundaryList& path, const TF2DPoint& point, int from,
                                            double tolerance, bool& forward, double* visited) {
  int found = -1;
  double best = tolerance * tolerance;
  for (int i = from + 1; i < path.GetCount(); ++i) {
    if (visited) ++*visited;
    const Tci2DCurve* e = path.GetItem(i);
    if (!e) continue;
    const double ds = Distance2(e->GetStartPoint(), point), de = Distance2(e->GetEndPoint(), point);
    const bool start = !(de < ds);
    const double d = start ? ds : de;
    if (d < best) {
      best = d;
      found = i;
      forward = start;
      // An end shared within 1e-9 is taken at once (nothing nearer
      // matters): a path given in order is chained in one pass.
      if (d <= 1e-18) break;
    }
  }
  return found;
}

void TciCADBoundaryData::MakeBorderPolylines(TciDXFConverter* conv, TList* polygons, bool solidFill) {
  if (polygons) {
    for (int i = 0; i < polygons->Count(); ++i) delete static_cast<TF2DPointList*>(polygons->Get(i));
    polygons->Clear();
  }
  // Curved edges take the drawing's part counts, as its circles and
  // splines do (0 leaves the library's setting).
  const int circleParts = conv ? conv->CircleParts : 0, splineParts = conv ? conv->SplineParts : 0;
  for (auto& path : Boundaries) {
    if (!path) continue;
    path->Pack();
    for (int i = 0; i < path->GetCount(); ++i) {
      Tci2DCurve* edge = path->GetItem(i);
      if (!edge) continue;
      if (auto* points = dynamic_cast<Tci2DPoints*>(edge)) points->SetPartCounts(circleParts, splineParts);
      edge->Loaded();
    }
  }
  // Ends of the edges closer than this are joined.
  constexpr double kJoin = 0.005;
  // Edge visits of the ordering: beyond them the remaining edges keep the
  // order they were given in (edges that do not meet end to end would
  // otherwise be searched for hours).
  double visits = 0;
  constexpr double kVisitLimit = 3e7;
  TF2DPoint last{0, 0};
  for (std::size_t p = 0; p < Boundaries.size(); ++p) {
    Tci2DBoundaryList* path = Boundaries[p].get();
    if (!path) break;
    if (!CanUseBoundaryList(*path, solidFill)) continue;
    // Without a list to take it the loop is made and dropped: the path
    // is still ordered and split.
    auto made = std::make_unique<TF2DPointList>();
    TF2DPointList* poly = made.get();
    if (polygons) polygons->Add(made.release());
    // Chain the edges from edge 0 on.
    const int count = path->GetCount();
    int j = 0;
    bool forward = true, ordered = true;
    TF2DPoint free = path->GetItem(0)->GetEndPoint();
    while (j < count - 1) {
      if (visits > kVisitLimit) {
        ordered = false;
        break;
      }
      const int k = GetIndexOfNeighbour(*path, free, j, kJoin, forward, &visits);
      if (k < 0) break;
      path->Exchange(j + 1, k);
      const Tci2DCurve* e = path->GetItem(j + 1);
      free = forward ? e->GetEndPoint() : e->GetStartPoint();
      ++j;
    }
    if (ordered && j < count - 1) {
      // Then backwards from the start of edge 0; what stays apart makes a
      // path of its own, next in turn.
      free = path->GetItem(0)->GetStartPoint();
      for (;;) {
        if (visits > kVisitLimit) break;
        const int k = GetIndexOfNeighbour(*path, free, j, kJoin, forward, &visits);
        if (k < 0) break;
        std::unique_ptr<Tci2DCurve> e = path->Delete(k);
        free = forward ? e->GetEndPoint() : e->GetStartPoint();
        path->Insert(0, std::move(e));
        ++j;
      }
      if (visits <= kVisitLimit && j < count - 1) {
        auto rest = std::make_unique<Tci2DBoundaryList>();
        rest->Flags = path->Flags;
        rest->MoveFrom(*path, j + 1, count - (j + 1));
        Boundaries.insert(Boundaries.begin() + std::ptrdiff_t(p) + 1, std::move(rest));
      }
    }
    // Emit the chain, each edge from the end nearer the last point.
    auto emit = [&](const TF2DPoint& q) {
      last = q;
      const int c = poly->Count();
      if (c > 0) {
        const TF2DPoint l = poly->GetItem(c - 1);
        if (std::fabs(l.X - q.X) <= 1e-9 && std::fabs(l.Y - q.Y) <= 1e-9) return;
      }
      poly->Add(q);
    };
    int64_t total = 1;
    for (int i = 0; i < path->GetCount(); ++i) total += path->GetItem(i)->GetCount();
    if (total < INT32_MAX) poly->SetCapacity(int(total));
    bool first = true;
    for (int i = 0; i < path->GetCount(); ++i) {
      Tci2DCurve* e = path->GetItem(i);
      const int n = e->GetCount();
      if (n < 1) continue;
      const bool ahead = first || Distance2(e->GetEndPoint(), last) > Distance2(e->GetStartPoint(), last);
      first = false;
      if (ahead) {
        for (int k = 0; k < n; ++k) emit(e->GetPoints(k));
      } else {
        for (int k = n - 1; k >= 0; --k) emit(e->GetPoints(k));
        e->Reverse(false);
      }
      e->ClearPoints();
    }
  }
}

}  // namespace cadlib
