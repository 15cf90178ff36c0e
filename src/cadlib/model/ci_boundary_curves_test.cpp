// Boundary edges and paths: flattening, turning, copying and comparing;
// and how a filled area chains a path's edges into its loops.
#include "cadlib/model/ci_boundary_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cadlib/model/ci_boundary_data.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_splines.h"

namespace cadlib {
namespace {

double AngleOf(const TF2DPoint& p, const TF2DPoint& c) {
  double a = std::atan2(p.Y - c.Y, p.X - c.X) * 180 / M_PI;
  return a < 0 ? a + 360 : a;
}

std::vector<TF2DPoint> PointsOf(const Tci2DCurve& e) {
  std::vector<TF2DPoint> out;
  for (int i = 0; i < e.GetCount(); ++i) out.push_back(e.GetPoints(i));
  return out;
}

std::unique_ptr<Tci2DArc> MakeArc(double start, double end, bool ccw) {
  auto a = std::make_unique<Tci2DArc>();
  a->CenterPoint = {1, 2};
  a->Radius = 3;
  a->StartParam = start;
  a->EndParam = end;
  a->SetCounterClockWise(ccw);
  return a;
}

TEST(BoundaryCurves, ArcsRunFromTheirStartToTheirEnd) {
  const int n = GetNumberOfCircleParts() + 1;
  // Equal angles: a full turn whose ends meet.
  auto full = MakeArc(40, 40, true);
  full->Loaded();
  ASSERT_EQ(full->GetCount(), n);
  EXPECT_NEAR(full->GetStartPoint().X, full->GetEndPoint().X, 1e-9);
  EXPECT_NEAR(full->GetStartPoint().Y, full->GetEndPoint().Y, 1e-9);
  EXPECT_NEAR(AngleOf(full->GetPoints(n / 4), full->CenterPoint), 130, 1e-6);

  // Clockwise from 30 to 60, as a file stores it: from 330 down to 300.
  auto cw = MakeArc(30, 60, false);
  cw->Loaded();
  ASSERT_EQ(cw->GetCount(), n);
  EXPECT_NEAR(AngleOf(cw->GetStartPoint(), cw->CenterPoint), 330, 1e-9);
  EXPECT_NEAR(AngleOf(cw->GetPoints(n / 2), cw->CenterPoint), 315, 1e-9);
  EXPECT_NEAR(AngleOf(cw->GetEndPoint(), cw->CenterPoint), 300, 1e-9);
  for (const TF2DPoint& p : PointsOf(*cw))
    EXPECT_NEAR(std::hypot(p.X - 1, p.Y - 2), 3, 1e-12);

  // Turned: the same points the other way, and a clockwise arc from 270
  // to 360.
  auto ccw = MakeArc(0, 90, true);
  ccw->Loaded();
  const std::vector<TF2DPoint> before = PointsOf(*ccw);
  ccw->Reverse(true);
  EXPECT_FALSE(ccw->GetCounterClockWise());
  EXPECT_EQ(ccw->StartParam, 270);
  EXPECT_EQ(ccw->EndParam, 360);
  const std::vector<TF2DPoint> after = PointsOf(*ccw);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_NEAR(after[i].X, before[before.size() - 1 - i].X, 1e-9) << i;
    EXPECT_NEAR(after[i].Y, before[before.size() - 1 - i].Y, 1e-9) << i;
  }
}

TEST(BoundaryCurves, EllipticArcsTurnTrueAnglesIntoParameters) {
  Tci2DEllipse e;
  e.Radius = 0.5;
  EXPECT_TRUE(e.GetIsAngleInParam());
  // tan(t) = tan(angle) / ratio.
  EXPECT_EQ(e.GetParamByAngle(90), 90);
  EXPECT_NEAR(e.GetParamByAngle(45), std::atan(2.0) * 180 / M_PI, 1e-9);  // 63.43
  EXPECT_NEAR(e.GetParamByAngle(135), 180 - std::atan(2.0) * 180 / M_PI, 1e-9);  // 116.57
  e.SetIsAngleInParam(false);
  EXPECT_EQ(e.GetParamByAngle(45), 45);

  // An upright half ellipse (major axis along Y): its points lie on it.
  Tci2DEllipse up;
  up.SetCounterClockWise(true);
  up.CenterPoint = {10, 0};
  up.MajorPoint = {0, 4};
  up.Radius = 0.25;
  up.StartParam = 0;
  up.EndParam = 180;
  up.Loaded();
  EXPECT_NEAR(up.GetStartPoint().Y, 4, 1e-9);
  EXPECT_NEAR(up.GetEndPoint().Y, -4, 1e-9);
  for (const TF2DPoint& p : PointsOf(up)) {
    EXPECT_LE(p.X, 10 + 1e-9);  // the left half
    EXPECT_NEAR((p.X - 10) * (p.X - 10) + p.Y * p.Y / 16, 1, 1e-9);
  }
}

TEST(BoundaryCurves, PolylinePathsBendByTheirBulges) {
  Tci2DPolyline p;
  for (TF2DPoint v : {TF2DPoint{0, 0}, TF2DPoint{10, 0}, TF2DPoint{10, 10}}) p.AddVertex(v);
  p.AddBulge(1);  // after the third vertex: vertex 2's
  ASSERT_EQ(p.GetBulgesCount(), 3);
  EXPECT_EQ(p.GetBulge(0), 0);
  EXPECT_EQ(p.GetBulge(1), 0);
  EXPECT_EQ(p.GetBulge(2), 1);
  // Out of range answers nothing.
  EXPECT_EQ(p.GetBulge(3), 0);
  EXPECT_EQ(p.GetVertex(3).X, 0);
  EXPECT_EQ(p.GetVertex(-1).Y, 0);
  p.SetVertex(5, {7, 7});
  EXPECT_EQ(p.GetVertexesCount(), 3);

  // The last bulge closes with a half circle back to vertex 0, round the
  // middle of the diagonal.
  p.Loaded();
  EXPECT_EQ(p.GetStartPoint().X, 0);
  EXPECT_GT(p.GetCount(), 10);
  EXPECT_NEAR(p.GetPoints(p.GetCount() - 1).X, 0, 1e-9);
  EXPECT_NEAR(p.GetPoints(p.GetCount() - 1).Y, 0, 1e-9);
  for (int i = 3; i < p.GetCount(); ++i)
    EXPECT_NEAR(std::hypot(p.GetPoints(i).X - 5, p.GetPoints(i).Y - 5), std::sqrt(50.0), 1e-9) << i;
  // Without it the points end at the last vertex.
  p.SetBulge(2, 0);
  p.Loaded();
  ASSERT_EQ(p.GetCount(), 3);
  EXPECT_EQ(p.GetPoints(2).Y, 10);
  EXPECT_EQ(p.GetEndPoint().Y, 10);
}

TEST(BoundaryCurves, SplineEdgesFollowTheirControlPoints) {
  // The quadratic from (0, 0) over (5, 10) to (10, 0): y = 2x(1 - x/10).
  Tci2DSpline q;
  q.SetDegree(2);
  for (double k : {0, 0, 0, 1, 1, 1}) q.AddKnot(k);
  for (TF2DPoint c : {TF2DPoint{0, 0}, TF2DPoint{5, 10}, TF2DPoint{10, 0}}) q.AddControl(c);
  q.Loaded();
  ASSERT_GT(q.GetCount(), 10);
  EXPECT_NEAR(q.GetStartPoint().X, 0, 1e-9);
  EXPECT_NEAR(q.GetEndPoint().X, 10, 1e-6);
  for (const TF2DPoint& p : PointsOf(q)) EXPECT_NEAR(p.Y, 2 * p.X * (1 - p.X / 10), 1e-5) << p.X;

  // A cubic goes by the knot vector from its first to its last control
  // point; the edge's own knots stay as given.
  Tci2DSpline c;
  for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) c.AddKnot(k);
  for (TF2DPoint p : {TF2DPoint{0, 0}, TF2DPoint{0, 3}, TF2DPoint{3, 3}, TF2DPoint{3, 0}}) c.AddControl(p);
  c.Loaded();
  EXPECT_EQ(c.GetKnotsCount(), 8);
  ASSERT_GT(c.GetCount(), 4);
  EXPECT_EQ(c.GetStartPoint().Y, 0);
  EXPECT_EQ(c.GetEndPoint().X, 3);
  EXPECT_NEAR(c.GetPoints(c.GetCount() / 2).Y, 2.25, 0.2);  // the Bezier's top

  EXPECT_EQ(c.GetControl(4).X, 0);
  EXPECT_EQ(c.GetKnot(8), 0);
  EXPECT_EQ(c.GetWeight(0), 0);  // no weights
}

// A rational cubic boundary edge is drawn with its weights, as a spline
// entity is: the half circle (1, 0) over (1, 2), (-1, 2) to (-1, 0) with
// weights 1, 1/3, 1/3, 1 stays on the unit circle.
TEST(BoundaryCurves, RationalCubicEdgeKeepsItsWeights) {
  Tci2DSpline s;
  s.SetDegree(3);
  s.SetRational(true);
  for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) s.AddKnot(k);
  for (TF2DPoint c : {TF2DPoint{1, 0}, TF2DPoint{1, 2}, TF2DPoint{-1, 2}, TF2DPoint{-1, 0}}) s.AddControl(c);
  for (double w : {1.0, 1.0 / 3, 1.0 / 3, 1.0}) s.AddWeight(w);
  s.Loaded();
  ASSERT_GT(s.GetCount(), 10);
  double top = 0;
  for (const TF2DPoint& p : PointsOf(s)) {
    EXPECT_NEAR(std::hypot(p.X, p.Y), 1, 1e-6) << p.X << " " << p.Y;
    top = std::max(top, p.Y);
  }
  EXPECT_NEAR(top, 1, 1e-6);
  EXPECT_NEAR(s.GetEndPoint().X, -1, 1e-6);
}

void AddLineTo(Tci2DBoundaryList& path, TF2DPoint a, TF2DPoint b) {
  auto* l = path.Add(std::make_unique<Tci2DLine>());
  l->StartPoint = a;
  l->EndPoint = b;
}

TEST(BoundaryCurves, CopiesComparisonsAndPaths) {
  Tci2DBoundaryList a;
  a.Flags = 2;
  auto* line = a.Add(std::make_unique<Tci2DLine>());
  line->StartPoint = {1, 2};
  line->EndPoint = {3, 4};
  a.Add(MakeArc(10, 20, false));
  auto* s = a.Add(std::make_unique<Tci2DSpline>());
  s->AddControl({1, 1});
  s->AddKnot(0.5);
  s->SetTangents({1, 0}, {0, -1});
  s->Loaded();

  Tci2DBoundaryList b;
  b.AssignBoundary(a);
  EXPECT_EQ(b.Flags, 2u);
  ASSERT_EQ(b.GetCount(), 3);
  EXPECT_NE(b.GetItem(0), a.GetItem(0));
  EXPECT_EQ(std::string(b.GetItem(1)->ClassName()), "Tci2DArc");
  auto* copy = dynamic_cast<Tci2DSpline*>(b.GetItem(2));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetCount(), 0);  // generated points are not copied
  EXPECT_TRUE(copy->GetHasTangents());
  EXPECT_EQ(copy->GetEndTangent().Y, -1);
  EXPECT_TRUE(b.IsBoundaryEqual(a));

  // Matching edges in any order; not with other flags or another edge.
  b.Exchange(0, 2);
  EXPECT_TRUE(b.IsBoundaryEqual(a));
  b.Flags = 3;
  EXPECT_FALSE(b.IsBoundaryEqual(a));
  b.Flags = 2;
  dynamic_cast<Tci2DArc*>(b.GetItem(1))->SetCounterClockWise(true);
  EXPECT_FALSE(b.IsBoundaryEqual(a));

  // Delete hands the edge over; the path no longer has it.
  Tci2DCurve* first = a.GetItem(0);
  std::unique_ptr<Tci2DCurve> taken = a.Delete(0);
  EXPECT_EQ(taken.get(), first);
  EXPECT_EQ(a.GetCount(), 2);
  a.Clear();
  EXPECT_EQ(a.GetCount(), 0);
}

TEST(BoundaryCurves, PathsFromPlainEdgeListsAndTheirLength) {
  Tci2DLine line;
  line.StartPoint = {1, 2};
  line.EndPoint = {3, 4};
  std::unique_ptr<Tci2DArc> arc = MakeArc(0, 90, true);
  Tci2DBoundaryList p;
  p.Flags = 7;
  AddLineTo(p, {9, 9}, {8, 8});
  // A plain list: copies of its edges (empty entries skipped), flags 0.
  p.AssignBoundary(std::vector<const Tci2DCurve*>{&line, nullptr, arc.get()});
  EXPECT_EQ(p.Flags, 0u);
  ASSERT_EQ(p.GetCount(), 2);
  EXPECT_NE(p.GetItem(0), &line);
  EXPECT_TRUE(p.GetItem(0)->IsEdgeEqual(line));
  EXPECT_TRUE(p.GetItem(1)->IsEdgeEqual(*arc));
  // A list naming the path's own edges is copied before they go.
  p.AssignBoundary(std::vector<const Tci2DCurve*>{p.GetItem(1)});
  ASSERT_EQ(p.GetCount(), 1);
  EXPECT_TRUE(p.GetItem(0)->IsEdgeEqual(*arc));

  // Growing adds empty entries that packing drops; shrinking frees.
  p.SetCount(3);
  EXPECT_EQ(p.GetCount(), 3);
  EXPECT_EQ(p.GetItem(2), nullptr);
  p.Pack();
  EXPECT_EQ(p.GetCount(), 1);
  p.SetCount(0);
  EXPECT_EQ(p.GetCount(), 0);
  p.SetCount(-1);
  EXPECT_EQ(p.GetCount(), 0);
}

// ---------------------------------------------------------------------------
// Loops of a filled area from its paths.

std::vector<TF2DPoint> LoopOf(const TciCADPolyPolygon& p, int i) {
  std::vector<TF2DPoint> out;
  for (int j = 0; j < p.Polygon(i)->Count(); ++j) out.push_back(p.Polygon(i)->GetItem(j));
  return out;
}

void AddLine(Tci2DBoundaryList* path, TF2DPoint a, TF2DPoint b) {
  auto* l = path->Add(std::make_unique<Tci2DLine>());
  l->StartPoint = a;
  l->EndPoint = b;
}

TEST(BoundaryLoops, EdgesAreChainedEndToEnd) {
  TciDXFConverter conv;
  // Bottom, top, right, left, each from its first to its second point.
  TciCADHatch square;
  Tci2DBoundaryList* p = square.AddBoundaryList(1);
  AddLine(p, {0, 0}, {1, 0});
  AddLine(p, {0, 1}, {1, 1});
  AddLine(p, {1, 0}, {1, 1});
  AddLine(p, {0, 0}, {0, 1});
  square.Loaded(&conv);
  ASSERT_EQ(square.PolygonCount(), 1);
  const std::vector<TF2DPoint> want = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  const std::vector<TF2DPoint> got = LoopOf(square, 0);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].X, want[i].X) << i;
    EXPECT_EQ(got[i].Y, want[i].Y) << i;
  }

  // Two triangles in one path: two loops, the second from a path of its
  // own with the same flags.
  TciCADHatch two;
  p = two.AddBoundaryList(5);
  AddLine(p, {0, 0}, {1, 0});
  AddLine(p, {10, 0}, {11, 0});
  AddLine(p, {1, 0}, {0, 1});
  AddLine(p, {11, 0}, {10, 1});
  AddLine(p, {0, 1}, {0, 0});
  AddLine(p, {10, 1}, {10, 0});
  two.Loaded(&conv);
  ASSERT_EQ(two.PolygonCount(), 2);
  ASSERT_EQ(two.GetBoundaryDataCount(), 2);
  EXPECT_EQ(two.GetBoundaryData(1)->Flags, 5u);
  EXPECT_EQ(two.GetBoundaryData(0)->GetCount(), 3);
  EXPECT_EQ(two.GetBoundaryData(1)->GetCount(), 3);
  for (int i = 0; i < 2; ++i) {
    const std::vector<TF2DPoint> loop = LoopOf(two, i);
    EXPECT_EQ(loop.size(), 4u) << i;
    for (const TF2DPoint& q : loop) EXPECT_EQ(q.X < 5, i == 0) << i;
  }

  // Ends 0.004 apart join; 0.006 apart do not, and edge 0 is left alone.
  for (double gap : {0.004, 0.006}) {
    TciCADHatch h;
    p = h.AddBoundaryList(1);
    AddLine(p, {0, 0}, {1, 0});
    AddLine(p, {1 + gap, 0}, {0, 1});
    AddLine(p, {0, 1}, {0, -gap});
    h.Loaded(&conv);
    const int loops = gap < 0.005 ? 1 : 2;
    EXPECT_EQ(h.PolygonCount(), loops) << gap;
    EXPECT_EQ(h.GetBoundaryDataCount(), loops) << gap;
  }
}

TEST(BoundaryLoops, EdgesThatNeverMeetAreNotSearchedForEndlessly) {
  // Twenty thousand separate dashes: each would start a path of its
  // own after a search through all the others. Past the work limit the
  // rest stay together in their given order; every edge is still drawn.
  TciDXFConverter conv;
  TciCADHatch h;
  Tci2DBoundaryList* p = h.AddBoundaryList(1);
  const int n = 20000;
  for (int i = 0; i < n; ++i) AddLine(p, {double(i), 0}, {i + 0.5, 1});
  h.Loaded(&conv);
  EXPECT_GT(h.PolygonCount(), 1);
  EXPECT_LT(h.PolygonCount(), n / 2);
  int points = 0, edges = 0;
  for (int i = 0; i < h.PolygonCount(); ++i) points += h.Polygon(i)->Count();
  for (const auto& path : h.BoundaryData()->Boundaries) edges += path->GetCount();
  EXPECT_EQ(edges, n);
  // Two points per dash, and each loop closed once.
  EXPECT_EQ(points, 2 * n + h.PolygonCount());
}

TEST(BoundaryLoops, PathFlagsChooseThePathsThatMakeLoops) {
  TciDXFConverter conv;
  struct Case {
    uint32_t flags;
    bool hatch, solid;
  } cases[] = {{128, false, false}, {32, true, false}, {36, true, true}, {1, true, true}};
  for (const Case& c : cases) {
    TciCADHatch h;
    TciCADCurvePolygon s;
    for (TciCADCurvePolygon* area : {static_cast<TciCADCurvePolygon*>(&h), &s}) {
      Tci2DBoundaryList* p = area->AddBoundaryList(c.flags);
      AddLine(p, {0, 0}, {1, 0});
      AddLine(p, {1, 0}, {0, 1});
      AddLine(p, {0, 1}, {0, 0});
      area->Loaded(&conv);
    }
    EXPECT_EQ(h.PolygonCount(), c.hatch ? 1 : 0) << c.flags;
    EXPECT_EQ(s.PolygonCount(), c.solid ? 1 : 0) << c.flags;
  }
}

// ---------------------------------------------------------------------------
// Paths made from drawing entities.

// Entities owned by a drawing's paper space, loaded.
struct Drawing {
  TciDXFConverter conv;
  template <class T>
  T* Add(T* e) {
    conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(e);
    return e;
  }
  TciDXFPolyline* Polyline(std::vector<TFPoint> pts, bool closed, std::vector<double> bulges = {}) {
    auto* p = Add(new TciDXFPolyline);
    for (std::size_t i = 0; i < pts.size(); ++i) p->AddVertex(pts[i], i < bulges.size() ? bulges[i] : 0);
    p->SetClosed(closed);
    p->Loaded(&conv);
    return p;
  }
  TciDXFArc* Arc(TFPoint c, double r, double start, double end) {
    auto* a = Add(new TciDXFArc);
    a->Point = c;
    a->SetRadius(r);
    a->StartAngle = start;
    a->EndAngle = end;
    a->Loaded(&conv);
    return a;
  }
};

TEST(BoundaryFromEntities, PolylinesMakePolylinePathsOrOpenSegments) {
  Drawing d;
  TciDXFPolyline* a = d.Polyline({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}}, false);
  TciDXFPolyline* b = d.Polyline({{5, 5, 0}, {6, 5, 0}, {6, 7, 0}}, false);
  const std::vector<TciDXFEntity*> list{a, b};

  // A list of polylines only: each its own path, closed or not.
  TciCADHatch h;
  TFRect box = h.GenerateListOfBoundaries(list, false);
  ASSERT_EQ(h.GetBoundaryDataCount(), 2);
  for (const auto& path : h.BoundaryData()->Boundaries) {
    EXPECT_EQ(path->Flags, 7u);
    ASSERT_EQ(path->GetCount(), 1);
    auto* edge = dynamic_cast<Tci2DPolyline*>(path->GetItem(0));
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->GetVertexesCount(), 3);
    EXPECT_TRUE(edge->GetClosed());
  }
  EXPECT_EQ(box.Left, 0);
  EXPECT_EQ(box.Bottom, 0);
  EXPECT_EQ(box.Right, 6);
  EXPECT_EQ(box.Top, 7);

  // Kept open: their segments go into one open path, and the old paths go.
  box = h.GenerateListOfBoundaries(list, true);
  ASSERT_EQ(h.GetBoundaryDataCount(), 1);
  EXPECT_EQ(h.GetBoundaryData(0)->Flags, 1u);
  ASSERT_EQ(h.GetBoundaryData(0)->GetCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(h.GetBoundaryData(0)->GetItem(i)->GetEdgeType(), 1) << i;
  EXPECT_EQ(h.GetBoundaryData(0)->GetItem(3)->GetEndPoint().Y, 7);
  EXPECT_EQ(box.Right, 6);

  // With a line in the list it is no longer a list of polylines: the open
  // polyline's segments join the line's open path.
  auto* line = d.Add(new TciDXFLine);
  line->Point = {2, 1, 0};
  line->Point1 = {0, 0, 0};
  line->Loaded(&d.conv);
  h.GenerateListOfBoundaries({a, line}, false);
  ASSERT_EQ(h.GetBoundaryDataCount(), 1);
  EXPECT_EQ(h.GetBoundaryData(0)->GetCount(), 3);
  // ... which then make the one triangle loop.
  TciDXFConverter conv;
  h.Loaded(&conv);
  ASSERT_EQ(h.PolygonCount(), 1);
  EXPECT_EQ(h.Polygon(0)->Count(), 4);
}

TEST(BoundaryFromEntities, PolylinePathsCloseUnlessTheirEndsMeet) {
  Drawing d;
  // The last vertex repeats the first: not marked closed. A vertex that
  // repeats the one before is dropped with its bulge.
  TciDXFPolyline* back = d.Polyline({{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 0, 0}}, true,
                                    {0, 0.5, 0.25, 0, 0});
  TciDXFPolyline* open = d.Polyline({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, true, {0, 0.5});
  struct Case {
    TciDXFPolyline* p;
    int vertices;
    bool closed;
    double bulge1;
  } cases[] = {{back, 4, false, 0.5}, {open, 3, true, 0.5}};
  for (const Case& c : cases) {
    TciCADCurvePolygon area;
    area.GenerateListOfBoundaries({c.p}, true);
    ASSERT_EQ(area.GetBoundaryDataCount(), 1);
    EXPECT_EQ(area.GetBoundaryData(0)->Flags, 7u);
    auto* edge = dynamic_cast<Tci2DPolyline*>(area.GetBoundaryData(0)->GetItem(0));
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->GetVertexesCount(), c.vertices);
    EXPECT_EQ(edge->GetClosed(), c.closed);
    EXPECT_EQ(edge->GetBulge(0), 0);
    EXPECT_EQ(edge->GetBulge(1), c.bulge1);
    EXPECT_EQ(edge->GetBulge(2), 0);
  }
}

TEST(BoundaryFromEntities, OpenPiecesShareAPathUntilAnEmptyEntry) {
  Drawing d;
  TciDXFArc* a1 = d.Arc({0, 0, 0}, 1, 0, 90);
  TciDXFArc* a2 = d.Arc({0, 0, 0}, 2, 90, 180);
  TciDXFArc* full = d.Arc({5, 0, 0}, 1, 45, 45);
  auto* circle = d.Add(new TciDXFCircle);
  circle->Point = {10, 10, 0};
  circle->SetRadius(3);
  circle->Loaded(&d.conv);
  auto* point = d.Add(new TciDXFPoint);
  point->Point = {100, 100, 0};

  TciCADHatch h;
  h.GenerateListOfBoundaries({a1, a2}, false);
  ASSERT_EQ(h.GetBoundaryDataCount(), 1);
  EXPECT_EQ(h.GetBoundaryData(0)->GetCount(), 2);

  // The empty entry ends the open path; a closed arc and a circle get
  // paths of their own in between; the point is passed over.
  const TFRect box = h.GenerateListOfBoundaries({a1, circle, full, nullptr, point, a2}, false);
  ASSERT_EQ(h.GetBoundaryDataCount(), 4);
  for (const auto& path : h.BoundaryData()->Boundaries) {
    EXPECT_EQ(path->Flags, 1u);
    ASSERT_EQ(path->GetCount(), 1);
  }
  auto arcOf = [&](int i) { return dynamic_cast<Tci2DArc*>(h.GetBoundaryData(i)->GetItem(0)); };
  for (int i = 0; i < 4; ++i) ASSERT_NE(arcOf(i), nullptr) << i;
  EXPECT_EQ(arcOf(0)->Radius, 1);
  EXPECT_EQ(arcOf(0)->EndParam, 90);
  // The circle: a full counter-clockwise arc from 0 to 360.
  EXPECT_EQ(arcOf(1)->Radius, 3);
  EXPECT_EQ(arcOf(1)->CenterPoint.X, 10);
  EXPECT_EQ(arcOf(1)->StartParam, 0);
  EXPECT_EQ(arcOf(1)->EndParam, 360);
  EXPECT_TRUE(arcOf(1)->GetCounterClockWise());
  EXPECT_EQ(arcOf(2)->CenterPoint.X, 5);
  EXPECT_EQ(arcOf(3)->Radius, 2);
  EXPECT_TRUE(arcOf(3)->GetCounterClockWise());
  // The point's box is not in the answer.
  EXPECT_NEAR(box.Left, -2, 1e-9);
  EXPECT_NEAR(box.Right, 13, 1e-9);
  EXPECT_NEAR(box.Top, 13, 1e-9);

  // Nothing usable: no paths, a bad box.
  EXPECT_TRUE(IsBadRect(h.GenerateListOfBoundaries({point, nullptr}, false)));
  EXPECT_EQ(h.GetBoundaryDataCount(), 0);
}

TEST(BoundaryData, CopiesTakeThePathsThatHaveEdges) {
  TciCADHatch src;
  Tci2DBoundaryList* p = src.AddBoundaryList(5);
  AddLine(p, {0, 0}, {1, 0});
  src.AddBoundaryList(2);  // empty: not copied
  AddLine(src.AddBoundaryList(16), {3, 3}, {4, 4});
  const TciCADBoundaryData& from = *src.BoundaryData();

  TciCADBoundaryData dst;
  AddLine(dst.AddBoundaryList(1), {9, 9}, {8, 8});
  dst.CopyBoundaries(from);  // the own path stays
  ASSERT_EQ(dst.BoundariesCount(), 3);
  EXPECT_EQ(dst.Boundaries[1]->Flags, 5u);
  EXPECT_EQ(dst.Boundaries[2]->Flags, 16u);
  EXPECT_TRUE(dst.Boundaries[2]->IsBoundaryEqual(*src.GetBoundaryData(2)));
  EXPECT_NE(dst.Boundaries[2]->GetItem(0), src.GetBoundaryData(2)->GetItem(0));
  // From itself: each path once more.
  dst.CopyBoundaries(dst);
  EXPECT_EQ(dst.BoundariesCount(), 6);
  EXPECT_TRUE(dst.Boundaries[5]->IsBoundaryEqual(*dst.Boundaries[2]));

  // Assigned, the paths are replaced by copies of the source's; assigned
  // from itself or from another kind of entity, they stay.
  dst.AssignEntity(from);
  ASSERT_EQ(dst.BoundariesCount(), 2);
  EXPECT_TRUE(dst.Boundaries[0]->IsBoundaryEqual(*src.GetBoundaryData(0)));
  EXPECT_TRUE(dst.Boundaries[1]->IsBoundaryEqual(*src.GetBoundaryData(2)));
  dst.AssignEntity(dst);
  EXPECT_EQ(dst.BoundariesCount(), 2);
  TciDXFLine line;
  dst.AssignEntity(line);
  EXPECT_EQ(dst.BoundariesCount(), 2);
  dst.ClearReferences();
  EXPECT_TRUE(dst.Boundaries.empty());

  // A polygon's copy frees its own paths first; from itself it keeps them.
  TciCADCurvePolygon area;
  AddLine(area.AddBoundaryList(1), {9, 9}, {8, 8});
  area.CopyBoundaryData(src);
  ASSERT_EQ(area.GetBoundaryDataCount(), 2);
  EXPECT_TRUE(area.GetBoundaryData(1)->IsBoundaryEqual(*src.GetBoundaryData(2)));
  EXPECT_EQ(area.GetBoundaryDataLast(), area.GetBoundaryData(1));
  EXPECT_EQ(area.GetBoundaryData(2), nullptr);
  EXPECT_EQ(area.GetBoundaryData(-1), nullptr);
  area.CopyBoundaryData(area);
  EXPECT_EQ(area.GetBoundaryDataCount(), 2);
  area.ClearBoundaryData();
  EXPECT_EQ(area.GetBoundaryDataCount(), 0);
  EXPECT_EQ(area.GetBoundaryDataLast(), nullptr);
  EXPECT_EQ(src.GetBoundaryDataCount(), 3);
}

TEST(BoundaryData, APolygonTakesBoundaryDataOfferedAsAChild) {
  TciDXFConverter conv;
  TciCADHatch h;
  AddLine(h.AddBoundaryList(1), {5, 5}, {6, 6});
  // Boundary data made apart, with a triangle, takes the place of the
  // polygon's own (which goes) and makes its loop.
  auto* data = new TciCADBoundaryData;
  Tci2DBoundaryList* p = data->AddBoundaryList(1);
  AddLine(p, {0, 0}, {1, 0});
  AddLine(p, {1, 0}, {0, 1});
  AddLine(p, {0, 1}, {0, 0});
  EXPECT_TRUE(h.InsertEntity(0, data));
  EXPECT_EQ(h.BoundaryData(), data);
  ASSERT_EQ(h.GetBoundaryDataCount(), 1);
  EXPECT_EQ(h.GetBoundaryData(0)->GetCount(), 3);
  h.Loaded(&conv);
  ASSERT_EQ(h.PolygonCount(), 1);
  EXPECT_EQ(h.Polygon(0)->Count(), 4);
  // The one it holds, offered again, stays; anything else is refused and
  // stays the caller's.
  EXPECT_TRUE(h.InsertEntity(0, data));
  EXPECT_EQ(h.BoundaryData(), data);
  EXPECT_EQ(h.GetBoundaryDataCount(), 1);
  TciDXFLine line;
  EXPECT_FALSE(h.InsertEntity(0, &line));
  EXPECT_FALSE(h.InsertEntity(0, nullptr));
  EXPECT_EQ(h.BoundaryData(), data);
  // It is no child of the walk.
  EXPECT_EQ(h.GetCount(), 0);
}

TEST(BoundaryFromEntities, EllipsesAndSplines) {
  Drawing d;
  auto* el = d.Add(new TciDXFEllipse);
  el->Point = {1, 2, 0};
  el->RadPt = {0, 4, 0};
  el->Ratio = 0.5;
  el->StartAngle = 30;
  el->EndAngle = 200;
  el->Loaded(&d.conv);
  // Through control points: a spline edge of the same degree, control
  // points and knots.
  auto* byControls = d.Add(new TciDXFSpline);
  byControls->Degree = 2;
  byControls->Controls = {{0, 0, 0}, {1, 2, 0}, {3, 0, 0}};
  byControls->Knots = {0, 0, 0, 1, 1, 1};
  byControls->Loaded(&d.conv);
  // Through fit points: its outline's segments, one more when closed.
  auto* byFit = d.Add(new TciDXFSpline);
  byFit->Fit = {{0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {4, 2, 0}};
  byFit->Loaded(&d.conv);
  const int outline = int(byFit->PolyPoints.size());
  ASSERT_GE(outline, 3);

  TciCADHatch h;
  h.GenerateListOfBoundaries({el, byControls, nullptr, byFit}, false);
  ASSERT_EQ(h.GetBoundaryDataCount(), 2);
  ASSERT_EQ(h.GetBoundaryData(0)->GetCount(), 2);
  auto* e = dynamic_cast<Tci2DEllipse*>(h.GetBoundaryData(0)->GetItem(0));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->CenterPoint.Y, 2);
  EXPECT_EQ(e->MajorPoint.Y, 4);
  EXPECT_EQ(e->Radius, 0.5);
  EXPECT_EQ(e->StartParam, 30);
  EXPECT_EQ(e->EndParam, 200);
  EXPECT_TRUE(e->GetCounterClockWise());
  EXPECT_FALSE(e->GetIsAngleInParam());  // already parameters
  auto* s = dynamic_cast<Tci2DSpline*>(h.GetBoundaryData(0)->GetItem(1));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetDegree(), 2);
  EXPECT_EQ(s->GetControlsCount(), 3);
  EXPECT_EQ(s->GetControl(1).Y, 2);
  EXPECT_EQ(s->GetKnotsCount(), 6);
  EXPECT_EQ(s->GetKnot(3), 1);
  EXPECT_EQ(h.GetBoundaryData(1)->GetCount(), outline - 1);
  EXPECT_EQ(h.GetBoundaryData(1)->GetItem(0)->GetEdgeType(), 1);

  byFit->SetFlags(1);  // closed: a path of its own, with the closing line
  h.GenerateListOfBoundaries({byFit}, false);
  ASSERT_EQ(h.GetBoundaryDataCount(), 1);
  ASSERT_EQ(h.GetBoundaryData(0)->GetCount(), outline);
  EXPECT_EQ(h.GetBoundaryData(0)->Last()->GetEndPoint().X, byFit->PolyPoints.back().X);
}

}  // namespace
}  // namespace cadlib
