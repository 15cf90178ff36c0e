// Shapes the loop-layer tests share: polygon and arc loops, and the shape
// table (square, rectangle with a square island, dumbbell, U-shape, circle,
// a 1,200-vertex wavy loop), and the edge and start point of a loop. Header
// only, for tests and benchmarks.
#pragma once

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/loop_records.h"
#include "kernel/base/tolerances.h"

namespace kernel::test {

using Points = std::vector<Point2>;

inline const Point2 kOrigin{0, 0};

// Closed (or open) loop of line edges through the points.
inline KernelLoop* PolygonLoop(const Points& pts, bool close = true) {
  KernelList* edges = ListCreate();
  const size_t n = pts.size();
  for (size_t i = 0; i + (close ? 0 : 1) < n; ++i) {
    KernelCurve* c = NewLineCurve(&pts[i], &pts[(i + 1) % n]);
    ListAppend(edges, NewEdge(nullptr, c, 1));
  }
  return NewLoop(nullptr, edges);
}

// The loop's i-th edge (from 0).
inline KernelEdge* Edge(const KernelLoop* loop, int i) {
  ListNode* n = ListFirst(loop->edges);
  while (i-- > 0) n = n->next;
  return static_cast<KernelEdge*>(n->data);
}

// The loop's start point.
inline Point2 Start(const KernelLoop* ring) {
  Point2 p{0, 0};
  LoopStartPoint(ring, &p);
  return p;
}

inline Points Rect(double x0, double y0, double x1, double y1, bool ccw = true) {
  if (ccw) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

// Counter-clockwise circle of two half-circle arc edges.
inline KernelLoop* CircleLoop(Point2 c, double r) {
  KernelList* edges = ListCreate();
  ListAppend(edges, NewEdge(nullptr, NewArcCurve(&c, r, 0, kPi, 1), 1));
  ListAppend(edges, NewEdge(nullptr, NewArcCurve(&c, r, kPi, kPi, 1), 1));
  return NewLoop(nullptr, edges);
}

// A closed wavy ring of n vertices round (0, 0), counter-clockwise.
inline Points Wavy(int n, double r = 50, double amp = 4, int waves = 24) {
  Points p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    const double rr = r + amp * std::sin(waves * a);
    p.push_back({rr * std::cos(a), rr * std::sin(a)});
  }
  return p;
}

// Two 20 x 20 squares joined by a 10 x 4 bar.
inline Points Dumbbell() {
  return {{0, 0}, {20, 0}, {20, 8}, {30, 8}, {30, 0}, {50, 0}, {50, 20}, {30, 20}, {30, 12}, {20, 12}, {20, 20}, {0, 20}};
}

inline Points UShape() { return {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}; }

struct Shape {
  std::string name;
  std::vector<KernelLoop*> loops;  // outer counter-clockwise first, islands clockwise
  double area;                     // exact enclosed area
};

// The shape table; the caller frees the loops.
inline std::vector<Shape> ShapeTable() {
  std::vector<Shape> s;
  s.push_back({"square", {PolygonLoop(Rect(0, 0, 10, 10))}, 100});
  s.push_back({"rect_island", {PolygonLoop(Rect(0, 0, 60, 40)), PolygonLoop(Rect(20, 10, 40, 30, false))}, 2400 - 400});
  s.push_back({"dumbbell", {PolygonLoop(Dumbbell())}, 800 + 40});
  s.push_back({"u_shape", {PolygonLoop(UShape())}, 900 - 200});
  s.push_back({"circle", {CircleLoop({5, 5}, 10)}, kPi * 100});
  double wavy = 0;
  {
    const Points p = Wavy(1200);
    for (size_t i = 0; i < p.size(); ++i) {
      const Point2& a = p[i];
      const Point2& b = p[(i + 1) % p.size()];
      wavy += 0.5 * (a.x * b.y - a.y * b.x);
    }
  }
  s.push_back({"wavy1200", {PolygonLoop(Wavy(1200))}, wavy});
  return s;
}

// Names of the shape table's rows, for parameterised test names.
inline const char* const kShapeNames[] = {"Square", "RectIsland", "Dumbbell", "UShape", "Circle", "Wavy1200"};

// Polygonised copy of a loop for the Clipper oracle: lines as they are, arcs
// in chords of at most 0.1 degree, coordinates times scale.
inline ClipperLib::Path Polygonised(const KernelLoop* loop, double scale) {
  ClipperLib::Path path;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    const auto* e = static_cast<const KernelEdge*>(n->data);
    const int steps = e->curve->kind == kCurveLine ? 1 : 1800;
    const CurveParam s = EdgeStartParam(e), t = EdgeEndParam(e);
    for (int k = 0; k < steps; ++k) {
      CurveParam q{s.t + (t.t - s.t) * k / steps, 0};
      NormaliseEdgeParam(e, &q);
      Point2 p;
      EdgePointAt(e, &q, &p);
      path.push_back({static_cast<ClipperLib::cInt>(std::llround(p.x * scale)),
                      static_cast<ClipperLib::cInt>(std::llround(p.y * scale))});
    }
  }
  return path;
}

/// Summed signed area of Clipper paths given times scale.
inline double ClipperArea(const ClipperLib::Paths& paths, double scale) {
  double a = 0;
  for (const auto& p : paths) a += ClipperLib::Area(p);
  return a / (scale * scale);
}

/// Summed signed area of the loops of every profile in `profiles`.
inline double ProfilesArea(const KernelList* profiles) {
  double a = 0;
  for (ListNode* n = ListFirst(profiles); n; n = n->next)
    a += LoopListArea(static_cast<const KernelProfile*>(n->data)->loops);
  return a;
}

/// A profile owning the given loops, in order.
inline KernelProfile* ProfileOf(std::vector<KernelLoop*> loops) {
  KernelList* list = ListCreate();
  for (KernelLoop* l : loops) ListAppend(list, l);
  return NewProfile(list);
}

}  // namespace kernel::test
