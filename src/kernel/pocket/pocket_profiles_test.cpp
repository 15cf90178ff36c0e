#include "kernel/loop/live_records_fixture.h"
#include "kernel/pocket/pocket_profiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelCurve* Line(double x0, double y0, double x1, double y1) {
  const Point2 a{x0, y0}, b{x1, y1};
  return NewLineCurve(&a, &b);
}

// Rectangle 0..w x 0..h as four loose lines, the second drawn backwards.
KernelList* RectangleCurves(double w, double h, double gap = 0) {
  KernelList* l = ListCreate();
  ListAppend(l, Line(0, 0, w, 0));
  ListAppend(l, Line(w, h, w, gap));
  ListAppend(l, Line(w, h, 0, h));
  ListAppend(l, Line(0, h, 0, 0));
  return l;
}

double AreaOf(const KernelList* profiles) {
  double a = 0;
  for (ListNode* n = ListFirst(profiles); n; n = n->next)
    a += LoopListArea(static_cast<const KernelProfile*>(n->data)->loops);
  return a;
}

using PocketProfiles = test::LiveLoopRecords;

TEST_F(PocketProfiles, ClosedRectangleGivesOneProfileAndLeavesTheCurvesAlone) {
  KernelList* curves = RectangleCurves(20, 10);
  std::vector<CurveBox> before;
  for (ListNode* n = ListFirst(curves); n; n = n->next) before.push_back(static_cast<KernelCurve*>(n->data)->box);
  KernelList* out = ListCreate();
  EXPECT_EQ(BuildProfiles(curves, nullptr, 1, 0.0001, out), kProfilesBuilt);
  ASSERT_EQ(ListCount(out), 1);
  const auto* p = static_cast<const KernelProfile*>(ListFirstData(out));
  EXPECT_EQ(ListCount(p->loops), 1);
  EXPECT_NEAR(AreaOf(out), 200, 1e-9);
  ASSERT_EQ(ListCount(curves), 4);
  size_t i = 0;
  for (ListNode* n = ListFirst(curves); n; n = n->next, ++i) {
    const CurveBox& b = static_cast<KernelCurve*>(n->data)->box;
    EXPECT_EQ(b.xmin, before[i].xmin);
    EXPECT_EQ(b.ymax, before[i].ymax);
  }
  ListDestroyWith(out, FreeProfileData);
  ListDestroyWith(curves, FreeCurveData);
}

TEST_F(PocketProfiles, ResultCodesForGapsAndLeftoverCurves) {
  struct Case {
    const char* name;
    double gap;
    bool stray;
    int code;
    int profiles;
  };
  const Case cases[] = {
      {"closed", 0, false, kProfilesBuilt, 1},
      {"gap wider than the join tolerance", 0.01, false, kProfilesNoLoop, 0},
      {"a stray line goes into no loop", 0, true, kProfilesBuiltWithLeftovers, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelList* curves = RectangleCurves(20, 10, c.gap);
    if (c.stray) ListAppend(curves, Line(40, 0, 45, 5));
    KernelList* out = ListCreate();
    EXPECT_EQ(BuildProfiles(curves, nullptr, 0, 0.0001, out), c.code);
    EXPECT_EQ(ListCount(out), c.profiles);
    ListDestroyWith(out, FreeProfileData);
    ListDestroyWith(curves, FreeCurveData);
  }
}

TEST_F(PocketProfiles, MarkedVariantsSetOneBoundaryMarkOnEveryEdge) {
  for (const uint32_t mark : {kEdgeOuter, kEdgeIsland}) {
    KernelList* curves = RectangleCurves(20, 10);
    KernelList* out = ListCreate();
    const int r = mark == kEdgeOuter ? BuildProfilesAsOuter(curves, nullptr, 0, 0.0001, out)
                                     : BuildProfilesAsIsland(curves, nullptr, 0, 0.0001, out);
    EXPECT_EQ(r, kProfilesBuilt);
    const auto* p = static_cast<const KernelProfile*>(ListFirstData(out));
    const auto* l = static_cast<const KernelLoop*>(ListFirstData(p->loops));
    for (ListNode* n = ListFirst(l->edges); n; n = n->next)
      EXPECT_EQ(static_cast<KernelEdge*>(n->data)->flags & (kEdgeOuter | kEdgeIsland), mark);
    ListDestroyWith(out, FreeProfileData);
    ListDestroyWith(curves, FreeCurveData);
  }
}

TEST_F(PocketProfiles, CutOutCircleAcrossTheBoundaryIsGrownAndTakenAway) {
  const ScopedBaseTolerance tolerance(1e-9);
  KernelList* curves = RectangleCurves(20, 10);
  KernelList* cutouts = ListCreate();
  const Point2 c{20, 5}, d{5, 5};
  ListAppend(cutouts, NewCircleCurve(&c, 3));  // half inside, grown to radius 4
  ListAppend(cutouts, NewCircleCurve(&d, 1));  // wholly inside: grown to radius 2, an island
  KernelList* out = ListCreate();
  EXPECT_EQ(BuildProfiles(curves, cutouts, -1, 0.0001, out), kProfilesBuilt);  // |distance| is used
  ASSERT_EQ(ListCount(out), 1);
  EXPECT_NEAR(AreaOf(out), 200 - 8 * kPi - 4 * kPi, 1e-6);
  const auto* p = static_cast<const KernelProfile*>(ListFirstData(out));
  EXPECT_EQ(ListCount(p->loops), 2);
  EXPECT_EQ(ListCount(cutouts), 2);
  ListDestroyWith(out, FreeProfileData);
  ListDestroyWith(curves, FreeCurveData);
  ListDestroyWith(cutouts, FreeCurveData);
}

TEST_F(PocketProfiles, BadContoursGiveTheirCodesAndEnd) {
  struct Case {
    const char* name;
    std::vector<Point2> pts;
    bool close;
    int code;
    double area;
  };
  const Case cases[] = {
      {"open chain", {{0, 0}, {10, 0}, {10, 10}}, false, kProfilesNoLoop, 0},
      {"huge coordinates", {{1e9, 1e9}, {1e9 + 4e3, 1e9}, {1e9 + 4e3, 1e9 + 2e3}, {1e9, 1e9 + 2e3}}, true,
       kProfilesBuilt, 8e6},
      {"no curves", {}, true, kProfilesNoLoop, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelList* curves = ListCreate();
    const size_t n = c.pts.size();
    for (size_t i = 0; i + (c.close ? 0 : 1) < n; ++i) ListAppend(curves, NewLineCurve(&c.pts[i], &c.pts[(i + 1) % n]));
    KernelList* out = ListCreate();
    EXPECT_EQ(BuildProfiles(curves, nullptr, 0, 0.0001, out), c.code);
    EXPECT_NEAR(AreaOf(out), c.area, 1e-3);
    if (c.code == kProfilesNoLoop) {
      EXPECT_EQ(ListCount(out), 0);
    }
    EXPECT_EQ(ListCount(curves), static_cast<int32_t>(c.close ? n : n - 1));
    ListDestroyWith(out, FreeProfileData);
    ListDestroyWith(curves, FreeCurveData);
  }
}

TEST_F(PocketProfiles, LoopsAndProfilesFromOneCurveSet) {
  const ScopedBaseTolerance tolerance(1e-9);
  // A closed rectangle and, apart from it, an open two-line chain drawn
  // from (40,0) to (40,10) to (30,10).
  KernelList* curves = RectangleCurves(20, 10);
  ListAppend(curves, Line(40, 0, 40, 10));
  ListAppend(curves, Line(40, 10, 30, 10));
  KernelList* cutouts = ListCreate();
  const Point2 c{20, 5};
  ListAppend(cutouts, NewCircleCurve(&c, 3));
  const Point2 near_far_end{29, 11};
  struct Row {
    const char* name;
    KernelList* cut;
    bool profiles, loops;
    double profile_area;
    int loop_count;
  };
  const Row rows[] = {
      {"both outputs, no cut-outs", nullptr, true, true, 200, 2},
      {"profiles only, a cut-out grown to radius 4", cutouts, true, false, 200 - 8 * kPi, 0},
      {"loops only", nullptr, false, true, 0, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KernelList* profiles = r.profiles ? ListCreate() : nullptr;
    KernelList* loops = r.loops ? ListCreate() : nullptr;
    EXPECT_EQ(BuildLoopsAndProfiles(curves, r.cut, 1, &near_far_end, 0.0001, profiles, loops), kProfilesBuilt);
    if (profiles) {
      EXPECT_EQ(ListCount(profiles), 1);
      EXPECT_NEAR(AreaOf(profiles), r.profile_area, 1e-6);
    }
    if (loops) {
      ASSERT_EQ(ListCount(loops), r.loop_count);
      for (ListNode* n = ListFirst(loops); n; n = n->next) {
        const auto* l = static_cast<const KernelLoop*>(n->data);
        if (l->closed) continue;
        // The open chain now starts at its end nearer the point.
        Point2 s;
        LoopStartPoint(l, &s);
        EXPECT_NEAR(s.x, 30, 1e-12);
        EXPECT_NEAR(s.y, 10, 1e-12);
      }
    }
    ListDestroyWith(profiles, FreeProfileData);
    ListDestroyWith(loops, FreeLoopData);
  }
  // The loop output minus the cut-out: the rectangle loses the grown
  // circle's half, one loop per resulting profile.
  KernelList* rect = RectangleCurves(20, 10);
  KernelList* loops = ListCreate();
  EXPECT_EQ(BuildLoopsAndProfiles(rect, cutouts, 1, nullptr, 0.0001, nullptr, loops), kProfilesBuilt);
  ASSERT_EQ(ListCount(loops), 1);
  EXPECT_NEAR(LoopListArea(loops), 200 - 8 * kPi, 1e-6);
  EXPECT_EQ(static_cast<const KernelLoop*>(ListFirstData(loops))->owner, nullptr);
  ListDestroyWith(loops, FreeLoopData);
  // Nothing closes or chains: no loop at all.
  KernelList* empty = ListCreate();
  KernelList* out = ListCreate();
  EXPECT_EQ(BuildLoopsAndProfiles(empty, nullptr, 1, nullptr, 0.0001, out, nullptr), kProfilesNoLoop);
  EXPECT_EQ(ListCount(out), 0);
  ListDestroy(out);
  ListDestroy(empty);
  ListDestroyWith(rect, FreeCurveData);
  ListDestroyWith(curves, FreeCurveData);
  ListDestroyWith(cutouts, FreeCurveData);
}

}  // namespace
}  // namespace kernel
