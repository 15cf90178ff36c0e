#include "kernel/loop/loop_crossing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "kernel/loop/cross_marks.h"
#include "kernel/base/curve_box.h"
#include "kernel/loop/test_shapes.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::Rect;

struct MarkSeen {
  double x, y;
  uint32_t flags;
  bool has_partner;
};

std::vector<std::vector<MarkSeen>> MarksOf(const std::vector<KernelLoop*>& loops) {
  std::vector<std::vector<MarkSeen>> out;
  for (const KernelLoop* l : loops) {
    std::vector<MarkSeen> marks;
    for (ListNode* n = ListFirst(l->marks); n; n = n->next) {
      const auto* m = static_cast<const CrossMark*>(n->data);
      marks.push_back({m->x, m->y, m->flags, m->partner != nullptr});
    }
    out.push_back(marks);
  }
  return out;
}

// A row of overlapping squares, a few far-off ones that meet nothing, one
// long thin loop that spans the whole row (it covers many cells of the pair
// search) and one that only touches a square at a corner.
std::vector<KernelLoop*> Scene(int squares = 90, double side = 2) {
  std::vector<KernelLoop*> loops;
  for (int i = 0; i < squares; ++i) {
    const double x = 1.5 * i, y = (i % 3) * 0.7;
    loops.push_back(PolygonLoop(Rect(x, y, x + side, y + side)));
  }
  for (int i = 0; i < 5; ++i) loops.push_back(PolygonLoop(Rect(1000 + 10 * i, 500, 1003 + 10 * i, 503)));
  loops.push_back(PolygonLoop(Rect(-1, 1.2, 1.5 * squares + 765, 1.4)));
  loops.push_back(PolygonLoop(Rect(3.5, 2.7, 5, 4)));  // corner on corner of the third square
  return loops;
}

// With more than 64 loops the crossing of a loop list finds the loop pairs
// through a grid; the marks must be exactly those of crossing every pair in
// the plain double-loop order. With 700 wider squares (each meets the next
// three, so the grid finds pairs the continuation pairs do not give) the
// grid's cells are many (their keys go through the radix sort); loops set
// aside (every seventh) are crossed with none.
TEST(CrossLoopList, PairSearchGivesTheMarksOfThePlainDoubleLoop) {
  const ScopedBaseTolerance tolerance(1e-9);
  for (const int squares : {90, 700}) {
    const double side = squares > 90 ? 5.5 : 2;
    for (const bool skipping : {false, true}) {
      SCOPED_TRACE(testing::Message() << squares << " squares, skipping " << skipping);
      std::vector<KernelLoop*> fast = Scene(squares, side), plain = Scene(squares, side);
      std::vector<uint8_t> skip(fast.size(), 0);
      if (skipping)
        for (size_t i = 3; i < skip.size(); i += 7) skip[i] = 1;
      KernelList* list = ListCreate();
      for (KernelLoop* l : fast) ListAppend(list, l);
      if (skipping) CrossLoopListSkipping(list, 1, 0, skip.data());
      else CrossLoopList(list, 1, 0);

      KernelList* scratch = ListCreate();
      for (size_t i = 0; i < plain.size(); ++i)
        for (size_t k = i; k < plain.size(); ++k)
          if (!skip[i] && !skip[k]) CrossLoops(plain[i], plain[k], k == i + 1 ? kLoopsContinue : 0, 0, scratch);
      ListDestroy(scratch);

      const auto a = MarksOf(fast), b = MarksOf(plain);
      size_t total = 0;
      ASSERT_EQ(a.size(), b.size());
      for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size()) << "loop " << i;
        for (size_t j = 0; j < a[i].size(); ++j) {
          EXPECT_EQ(a[i][j].x, b[i][j].x);
          EXPECT_EQ(a[i][j].y, b[i][j].y);
          EXPECT_EQ(a[i][j].flags, b[i][j].flags);
          EXPECT_EQ(a[i][j].has_partner, b[i][j].has_partner);
        }
        if (skip[i]) {
          EXPECT_TRUE(a[i].empty()) << "loop " << i;
        }
        total += a[i].size();
      }
      // The scene does cross: neighbouring squares, and the long loop every square.
      EXPECT_GT(total, 4u * static_cast<size_t>(squares));
      EXPECT_TRUE(a[static_cast<size_t>(squares)].empty());  // a far-off square meets nothing
      // The square touching a corner of the third (with the narrow squares).
      if (side == 2) {
        EXPECT_FALSE(a.back().empty());
      }

      for (KernelLoop* l : plain) FreeLoop(l);
      ListDestroyWith(list, FreeLoopData);
    }
  }
}


// Long loops (a self-crossing star round the origin, so starts of both
// signs; a comb whose teeth share their x, so many equal starts; and two
// fine combs far from the origin, whose starts differ by less than the
// sweep's rounding of them) find their edge pairs by a sweep over x; the
// marks must be exactly those of crossing every pair of edges whose boxes
// meet in the plain double-loop order, for two loops and for a loop with
// itself.
TEST(CrossLoops, EdgePairSweepGivesTheMarksOfThePlainDoubleLoop) {
  const ScopedBaseTolerance tolerance(1e-9);
  auto star = []() {
    test::Points pts;
    // A {7/3} star, each side cut into 20 edges.
    for (int i = 0; i < 7; ++i) {
      const double a0 = 2 * kPi * 3 * i / 7, a1 = 2 * kPi * 3 * (i + 1) / 7;
      for (int k = 0; k < 20; ++k) {
        const double f = k / 20.0;
        pts.push_back({(1 - f) * 10 * std::cos(a0) + f * 10 * std::cos(a1),
                       (1 - f) * 10 * std::sin(a0) + f * 10 * std::sin(a1)});
      }
    }
    return PolygonLoop(pts);
  };
  // Forty teeth from x0, pitch apart and half a pitch wide, raised by dy.
  auto comb = [](double x0, double pitch, double dy) {
    test::Points pts;
    for (int i = 0; i < 40; ++i) {
      const double x = x0 + pitch * i;
      pts.push_back({x, -12 + dy});
      pts.push_back({x, 12 + dy});
      pts.push_back({x + pitch / 2, 12 + dy});
      pts.push_back({x + pitch / 2, -12 + dy});
    }
    pts.push_back({x0 + pitch * 40, -13 + dy});
    pts.push_back({x0, -13 + dy});
    return PolygonLoop(pts);
  };
  struct Case {
    std::function<KernelLoop*()> first, second;  // second null: the first with itself
    size_t min_marks;
  };
  const Case cases[] = {
      // The comb's teeth cross the star.
      {star, [&comb]() { return comb(-12, 0.6, 0); }, 100},
      // The star crosses itself.
      {star, nullptr, 14},
      // Each fine tooth's top crosses a tooth of the other comb.
      {[&comb]() { return comb(1000, 2e-4, 0); }, [&comb]() { return comb(1000 + 0.5e-4, 2e-4, 1); }, 80},
  };
  for (const Case& c : cases) {
    const bool self = !c.second;
    KernelLoop* a = c.first();
    KernelLoop* b = self ? a : c.second();
    KernelLoop* pa = c.first();
    KernelLoop* pb = self ? pa : c.second();
    ASSERT_GE(int64_t{ListCount(a->edges)} * ListCount(b->edges), 4096);
    KernelList* scratch = ListCreate();
    CrossLoops(a, b, 0, 0, scratch);
    for (ListNode* n = ListFirst(pa->edges); n; n = n->next)
      for (ListNode* m = self ? n : ListFirst(pb->edges); m; m = m->next) {
        auto* e = static_cast<KernelEdge*>(n->data);
        auto* f = static_cast<KernelEdge*>(m->data);
        if (BoxesOverlap(&e->curve->box, &f->curve->box)) CrossEdges(e, f, 0, 0, scratch);
      }
    ListDestroy(scratch);
    const auto fast = MarksOf({a, b}), plain = MarksOf({pa, pb});
    size_t total = 0;
    for (size_t i = 0; i < 2; ++i) {
      ASSERT_EQ(fast[i].size(), plain[i].size()) << c.min_marks << " loop " << i;
      for (size_t j = 0; j < fast[i].size(); ++j) {
        EXPECT_EQ(fast[i][j].x, plain[i][j].x);
        EXPECT_EQ(fast[i][j].y, plain[i][j].y);
        EXPECT_EQ(fast[i][j].flags, plain[i][j].flags);
        EXPECT_EQ(fast[i][j].has_partner, plain[i][j].has_partner);
      }
      total += fast[i].size();
    }
    EXPECT_GT(total, c.min_marks);
    FreeLoop(a);
    FreeLoop(pa);
    if (!self) {
      FreeLoop(b);
      FreeLoop(pb);
    }
  }
}

// Two chains along one line in opposite directions: the shared stretch's
// first end (in the first chain's direction) gets 128 and its partner 256,
// the second end the reverse.
TEST(CrossLoops, StretchSharedTheOtherWayIsMarkedAtBothEnds) {
  KernelLoop* a = PolygonLoop({{0, 0}, {10, 0}}, false);
  KernelLoop* b = PolygonLoop({{8, 0}, {2, 0}}, false);
  KernelList* scratch = ListCreate();
  CrossLoops(a, b, 0, 0, scratch);
  EXPECT_EQ(ListCount(scratch), 0);
  ListDestroy(scratch);
  const auto marks = MarksOf({a});
  ASSERT_EQ(marks[0].size(), 2u);
  EXPECT_NEAR(marks[0][0].x, 2, 1e-12);
  EXPECT_EQ(marks[0][0].flags, 128u);
  EXPECT_NEAR(marks[0][1].x, 8, 1e-12);
  EXPECT_EQ(marks[0][1].flags, 256u);
  for (ListNode* n = ListFirst(a->marks); n; n = n->next) {
    const auto* m = static_cast<const CrossMark*>(n->data);
    ASSERT_NE(m->partner, nullptr);
    EXPECT_EQ(m->partner->flags, m->flags == 128u ? 256u : 128u);
  }
  FreeLoop(a);
  FreeLoop(b);
}

// The kind a single intersection record gets: dropped before the second
// curve's range unless the crossing is generic; at the end of one chain and
// the start of the next with the chains continuing each other, the kinds of
// a continuation (4 and 8: before right, after left), else a crossing by the
// sense of the tangents or the end of a shared stretch.
TEST(CrossLoops, KindOfOneIntersectionRecord) {
  const struct {
    const char* name;
    Point2 at;
    CurveParam p1, p2;
    int32_t code;
    int end_flags;
    uint8_t generic;
    int marks;  // made (0 or 1)
    uint32_t flags, partner_flags;
  } rows[] = {
      {"before the second range", {10, -5}, {1, 1}, {-0.5, 1}, 1, 0, 0, 0, 0, 0},
      {"before it, generic", {10, -5}, {1, 1}, {-0.5, 1}, 1, 0, 1, 1, 2 | 16, 4 | 8},
      {"crossing", {10, 0}, {1, 1}, {0, 1}, 1, 0, 0, 1, 2 | 16, 4 | 8},
      {"crossing, chains continue", {10, 0}, {1, 1}, {0, 1}, 1, kLoopsContinue, 0, 1, 4 | 8, 2 | 16},
      {"contact, chains continue", {10, 0}, {1, 1}, {0, 1}, 0, kLoopsContinue, 0, 1, 4 | 8, 2 | 16},
      // The first end of a stretch: an after class, opposite as the
      // tangents do not point the same way.
      {"end of a shared stretch", {10, 0}, {1, 1}, {0, 1}, 0, 0, 0, 1, 128, 256},
      {"end to end", {10, 0}, {1, 1}, {0, 1}, -1, 0, 0, 1, 1, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    KernelLoop* a = PolygonLoop({{0, 0}, {10, 0}}, false);
    KernelLoop* b = PolygonLoop({{10, 0}, {10, 10}}, false);
    const CurveIntersection rec{r.at.x, r.at.y, 0, r.p1, r.p2, r.code, 0};
    int count = 1;
    MarkIntersection(test::Edge(a, 0), test::Edge(b, 0), &rec, r.end_flags, r.generic, &count, 0);
    EXPECT_EQ(count, r.marks);
    ASSERT_EQ(ListCount(a->marks), r.marks);
    if (r.marks) {
      const auto* m = static_cast<const CrossMark*>(ListFirstData(a->marks));
      EXPECT_EQ(m->flags, r.flags);
      ASSERT_NE(m->partner, nullptr);
      EXPECT_EQ(m->partner->flags, r.partner_flags);
    }
    FreeLoop(a);
    FreeLoop(b);
  }
}

}  // namespace
}  // namespace kernel
