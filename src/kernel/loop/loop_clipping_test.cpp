#include "kernel/loop/loop_clipping.h"

#include <gtest/gtest.h>

#include <sstream>

#include "kernel/loop/loop_measures.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

double LengthOf(const KernelLoop* l) {
  double s = 0;
  for (ListNode* n = ListFirst(l->edges); n; n = n->next) s += EdgeLength(static_cast<KernelEdge*>(n->data), nullptr, nullptr);
  return s;
}

class LoopClipping : public ::testing::Test {
 protected:
  void SetUp() override {
    profiles_ = ListCreate();
    KernelList* loops = ListCreate();
    ListAppend(loops, test::PolygonLoop(test::Rect(0, 0, 10, 10)));
    ListAppend(profiles_, NewProfile(loops));
    marks_ = CrossMarkLiveCount();
  }
  void TearDown() override {
    ListDestroyWith(profiles_, [](void* p) { FreeProfile(static_cast<KernelProfile*>(p)); });
    EXPECT_EQ(CrossMarkLiveCount(), marks_);
  }
  KernelLoop* Square() const {
    return static_cast<KernelLoop*>(ListFirstData(static_cast<KernelProfile*>(ListFirstData(profiles_))->loops));
  }
  KernelList* profiles_ = nullptr;
  int32_t marks_ = 0;
};

TEST_F(LoopClipping, StretchesOutsideAndInside) {
  const ScopedBaseTolerance tolerance(1e-9);
  struct Case {
    const char* name;
    test::Points pts;
    bool closed;
    std::vector<double> outside;  // lengths of the loops outside the square
    std::vector<double> inside;   // inside it
  };
  const Case cases[] = {
      {"line across", {{-5, 5}, {15, 5}}, false, {5, 5}, {10}},
      {"closed loop wholly outside", test::Rect(20, 0, 30, 10), true, {40}, {}},
      // Inside: no merging, so the two stretches either side of the start stay apart.
      {"square overlapping the right side", test::Rect(5, 2, 15, 8), true, {16}, {5, 11}},
      {"triangle touching at one point", {{15, 0}, {15, 10}, {10, 5}}, true, {10 + 2 * std::sqrt(50.0)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelLoop* l = test::PolygonLoop(c.pts, c.closed);
    KernelList* out = ClipLoopOutsideProfiles(l, profiles_, nullptr);
    ASSERT_EQ(ListCount(out), static_cast<int32_t>(c.outside.size()));
    size_t i = 0;
    for (ListNode* n = ListFirst(out); n; n = n->next) EXPECT_NEAR(LengthOf(static_cast<KernelLoop*>(n->data)), c.outside[i++], 1e-9);
    ListDestroyWith(out, FreeLoopData);
    out = ClipLoopInsideLoop(l, Square(), nullptr);
    ASSERT_EQ(ListCount(out), static_cast<int32_t>(c.inside.size()));
    i = 0;
    for (ListNode* n = ListFirst(out); n; n = n->next) EXPECT_NEAR(LengthOf(static_cast<KernelLoop*>(n->data)), c.inside[i++], 1e-9);
    ListDestroyWith(out, FreeLoopData);
    EXPECT_EQ(l->marks, nullptr);
    EXPECT_EQ(Square()->marks, nullptr);
    FreeLoop(l);
  }
}

TEST_F(LoopClipping, LinksKeepTheirOrderAlongTheLoop) {
  KernelLoop* l = test::PolygonLoop(test::Rect(0, 0, 10, 10));
  KernelEdge* second = static_cast<KernelEdge*>(ListFirst(l->edges)->next->data);
  KernelEdge* first = LoopFirstEdge(l);
  const CurveParam half{0.5, 0}, quarter{0.25, 0};
  CrossMark marks[4] = {};
  marks[0] = {0, 0, nullptr, second, half, 1, 0};
  marks[1] = {0, 0, nullptr, second, half, 2, 0};    // same place: after the first
  marks[2] = {0, 0, nullptr, first, half, 3, 0};     // an earlier edge: in front
  marks[3] = {0, 0, nullptr, second, quarter, 4, 0};  // earlier on the same edge
  for (CrossMark& m : marks) InsertLinkSorted(l, &m);
  std::vector<uint32_t> order;
  for (ListNode* n = ListFirst(l->marks); n; n = n->next) order.push_back(static_cast<CrossMark*>(n->data)->flags);
  EXPECT_EQ(order, (std::vector<uint32_t>{3, 4, 1, 2}));
  EXPECT_EQ(CompareLinksAlongLoop(&marks[0], &marks[1]), 0);
  EXPECT_EQ(CompareLinksAlongLoop(&marks[2], &marks[0]), 1);
  EXPECT_EQ(CompareLinksAlongLoop(&marks[0], &marks[3]), -1);
  // The end of one edge and the start of the next are the same place.
  CrossMark end_of_first{0, 0, nullptr, first, {1, 1}, 0, 0}, start_of_second{0, 0, nullptr, second, {0, 0}, 0, 0};
  EXPECT_EQ(CompareLinksAlongLoop(&end_of_first, &start_of_second), 0);
  std::ostringstream dump;
  KernelList* loops = ListCreate();
  ListAppend(loops, l);
  DumpLinks(loops, dump);
  EXPECT_NE(dump.str().find("status 3 pt 0.000000000000000 0.000000000000000 t: 0.500000000000000"), std::string::npos);
  ListDestroy(loops);
  ListDestroy(l->marks);  // the marks live on the stack
  l->marks = nullptr;
  FreeLoop(l);
}

TEST_F(LoopClipping, MidpointsBetweenLinks) {
  KernelLoop* l = test::PolygonLoop(test::Rect(0, 0, 10, 10));
  KernelEdge* e0 = LoopFirstEdge(l);
  KernelEdge* e1 = static_cast<KernelEdge*>(ListFirst(l->edges)->next->data);
  KernelEdge* e2 = static_cast<KernelEdge*>(ListFirst(l->edges)->next->next->data);
  Point2 p;
  const EdgePosition a{e0, {0.2, 0}}, b{e0, {0.6, 0}}, c{e0, {1, 1}}, d{e2, {0, 0}}, e{e1, {0, 0}};
  ASSERT_TRUE(MidpointBetweenLinks(&a, &b, &p, nullptr));
  EXPECT_NEAR(p.x, 4, 1e-12);
  EXPECT_FALSE(MidpointBetweenLinks(&a, &a, &p, nullptr));
  ASSERT_TRUE(MidpointBetweenLinks(&c, &d, &p, nullptr));  // the middle of the edge between
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(p.y, 5, 1e-12);
  EXPECT_FALSE(MidpointBetweenLinks(&c, &e, &p, nullptr));  // end of one edge, start of the next
  FreeLoop(l);
}

// The class bits of the link at (x, y) of the profile's first loop; 0 when
// there is none.
uint32_t LinkBitsAt(const KernelProfile* p, double x, double y) {
  const auto* l = static_cast<const KernelLoop*>(ListFirstData(p->loops));
  for (ListNode* n = ListFirst(l->marks); n; n = n->next) {
    const auto* m = static_cast<const CrossMark*>(n->data);
    if (std::fabs(m->x - x) < 1e-9 && std::fabs(m->y - y) < 1e-9) return m->flags & ~kMarkUnclassified;
  }
  return 0;
}

TEST_F(LoopClipping, ProfileCrossingsAreLinkedOnceAndClassed) {
  KernelProfile* a = test::ProfileOf({test::PolygonLoop(test::Rect(0, 0, 10, 10))});
  KernelProfile* b = test::ProfileOf({test::PolygonLoop(test::Rect(5, 5, 15, 15))});
  MarkProfileCrossings(a, b);
  const auto* la = static_cast<const KernelLoop*>(ListFirstData(a->loops));
  const auto* lb = static_cast<const KernelLoop*>(ListFirstData(b->loops));
  EXPECT_EQ(ListCount(la->marks), 2);
  EXPECT_EQ(ListCount(lb->marks), 2);
  // a runs from (10,5) through (10,10) inside b, from (5,10) on outside.
  EXPECT_EQ(LinkBitsAt(a, 10, 5) & (kMarkAfterLeft | kMarkAfterRight | kMarkBeforeLeft | kMarkBeforeRight),
            kMarkAfterLeft | kMarkBeforeRight);
  EXPECT_EQ(LinkBitsAt(a, 5, 10) & (kMarkAfterLeft | kMarkAfterRight | kMarkBeforeLeft | kMarkBeforeRight),
            kMarkAfterRight | kMarkBeforeLeft);
  // b leaves a at (10,5) and enters it at (5,10).
  EXPECT_EQ(LinkBitsAt(b, 10, 5) & (kMarkAfterLeft | kMarkAfterRight | kMarkBeforeLeft | kMarkBeforeRight),
            kMarkAfterRight | kMarkBeforeLeft);
  EXPECT_EQ(LinkBitsAt(b, 5, 10) & (kMarkAfterLeft | kMarkAfterRight | kMarkBeforeLeft | kMarkBeforeRight),
            kMarkAfterLeft | kMarkBeforeRight);
  ClearProfileLinks(a);
  ClearProfileLinks(b);
  FreeProfile(a);
  FreeProfile(b);
  // Disjoint profiles get no links; missing ones are refused.
  KernelProfile* c = test::ProfileOf({test::PolygonLoop(test::Rect(0, 0, 1, 1))});
  KernelProfile* d = test::ProfileOf({test::PolygonLoop(test::Rect(5, 5, 6, 6))});
  MarkProfileCrossings(c, d);
  MarkProfileCrossings(c, nullptr);
  EXPECT_EQ(ListCount(static_cast<const KernelLoop*>(ListFirstData(c->loops))->marks), 0);
  FreeProfile(c);
  FreeProfile(d);
}

}  // namespace
}  // namespace kernel
