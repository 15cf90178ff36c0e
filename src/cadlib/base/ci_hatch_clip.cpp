#include "cadlib/base/ci_hatch_clip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cadlib/base/ci_boxes.h"
#include "cadlib/base/ci_comparer.h"
#include "cadlib/base/ci_location.h"
#include "cadlib/base/ci_point_lists.h"
#include "cadlib/base/ci_typed_lists.h"

namespace cadlib {

namespace {

bool Same2D(const TF2DPoint& a, const TF2DPoint& b, double eps) {
  return std::fabs(a.X - b.X) <= eps && std::fabs(a.Y - b.Y) <= eps;
}

TFPoint To3D(const TF2DPoint& p) { return TFPoint{p.X, p.Y, 0}; }

}  // namespace

void ParseLinesHatch(const TList* polygons, const TLineWithBaseP& line, TList* points) {
  if (!polygons || polygons->Count() == 0 || !points) return;
  const int first = points->Count();
  const TFPoint ls = To3D(line.Point1), le = To3D(line.Point2);
  std::vector<std::pair<TFPoint, TFPoint>> coincident;

  // Crossings with every edge, the closing edge included.
  for (int k = 0; k < polygons->Count(); ++k) {
    auto* poly = static_cast<const TF2DPointList*>(polygons->Get(k));
    if (!poly || poly->Count() == 0) continue;
    TF2DPoint prev = poly->GetItem(0);
    for (int j = 1; j <= poly->Count(); ++j) {
      TF2DPoint cur = poly->GetItem(j == poly->Count() ? 0 : j);
      if (Same2D(cur, prev, 1e-6)) continue;
      TFPoint cross;
      if (IsCrossSegmentsPts(To3D(prev), To3D(cur), ls, le, &cross)) {
        AddF2DPointInList(points, TF2DPoint{cross.X, cross.Y});
      } else if (IsParalleniarLinesPts(To3D(prev), To3D(cur), ls, le, 1e-6)) {
        coincident.emplace_back(To3D(prev), To3D(cur));
      }
      prev = cur;
    }
  }
  if (points->Count() == first) return;

  // Along the line, by the distance from its start (sorting by Y first
  // would let rounding noise in Y reorder the crossings of a level line).
  std::vector<void*> fresh;
  for (int i = first; i < points->Count(); ++i) fresh.push_back(points->Get(i));
  // The order runs up the line (left to right along a level one).
  double dx = le.X - ls.X, dy = le.Y - ls.Y;
  if (dy < 0 || (dy == 0 && dx < 0)) {
    dx = -dx;
    dy = -dy;
  }
  auto along = [&](void* p) {
    auto* q = static_cast<TF2DPoint*>(p);
    return (q->X - ls.X) * dx + (q->Y - ls.Y) * dy;
  };
  std::stable_sort(fresh.begin(), fresh.end(), [&](void* a, void* b) { return along(a) < along(b); });
  for (std::size_t i = 0; i < fresh.size(); ++i) (*points)[first + int(i)] = fresh[i];

  // One copy of points met twice (a vertex on the line).
  for (int i = first; i + 1 < points->Count();) {
    auto* a = static_cast<TF2DPoint*>(points->Get(i));
    auto* b = static_cast<TF2DPoint*>(points->Get(i + 1));
    if (Same2D(*a, *b, 1e-6)) {
      FreeMem(a);
      points->Delete(i);
    } else {
      ++i;
    }
  }

  TList boxes;
  std::vector<TFRect> boxStore(std::size_t(polygons->Count()));
  for (int k = 0; k < polygons->Count(); ++k) {
    auto* poly = static_cast<const TF2DPointList*>(polygons->Get(k));
    if (poly && poly->Count() > 0) {
      boxStore[std::size_t(k)] = GetBoxOfFPoints(poly);
      boxStore[std::size_t(k)].Z1 = boxStore[std::size_t(k)].Z2 = 0;
      boxes.Add(&boxStore[std::size_t(k)]);
    } else {
      boxes.Add(nullptr);
    }
  }

  // Keep only the points where the state changes.
  bool inside = false;
  for (int i = first; i < points->Count() - 1;) {
    auto* a = static_cast<TF2DPoint*>(points->Get(i));
    auto* b = static_cast<TF2DPoint*>(points->Get(i + 1));
    TFPoint mid{(a->X + b->X) / 2, (a->Y + b->Y) / 2, 0};
    bool onEdge = std::any_of(coincident.begin(), coincident.end(), [&](const auto& e) {
      return IsPointOnSegmentPts(e.first, e.second, mid, 1e-9);
    });
    bool piece = !onEdge && IsPointInPolyPolyline(polygons, mid, &boxes, 1e-15);
    if (piece == inside) {
      FreeMem(a);
      points->Delete(i);
    } else {
      ++i;
    }
    inside = piece;
  }
}

}  // namespace cadlib
