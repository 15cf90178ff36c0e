#include "kernel/loop/offset_trim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "kernel/loop/cross_marks.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_offset.h"
#include "kernel/loop/loop_pieces.h"
#include "kernel/loop/offset_options.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"

namespace kernel {
namespace {

using test::PolygonLoop;

// A closed loop of lines and shallow arcs in turn round (0, 0).
KernelLoop* LineArcLoop(int n, double r, double amp, int waves) {
  KernelList* edges = ListCreate();
  std::vector<Point2> p;
  for (int i = 0; i < n; ++i) {
    const double a = kTwoPi * i / n, rr = r + amp * std::sin(waves * a);
    p.push_back({rr * std::cos(a), rr * std::sin(a)});
  }
  for (int i = 0; i < n; ++i) {
    const Point2& a = p[static_cast<size_t>(i)];
    const Point2& b = p[static_cast<size_t>((i + 1) % n)];
    KernelCurve* c = i % 2 == 0 ? NewLineCurve(&a, &b) : NewArcCurveByBulge(&a, &b, i % 4 == 1 ? 0.05 : -0.03);
    ListAppend(edges, NewEdge(nullptr, c, 1));
  }
  return NewLoop(nullptr, edges);
}

std::vector<KernelEdge*> EdgesOf(const KernelLoop* loop) {
  std::vector<KernelEdge*> out;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) out.push_back(static_cast<KernelEdge*>(n->data));
  return out;
}

// Marks put on a loop in a shuffled order (at edge starts, ends, middles and
// elsewhere, so that joints are met from both sides) come out in the same
// order whether the positions of the edges come from the edge table of a
// trimming or from the loop itself.
TEST(OffsetTrim, MarkOrderDoesNotDependOnTheEdgeTable) {
  const ScopedBaseTolerance tolerance(1e-9);
  KernelLoop* plain = LineArcLoop(120, 40, 5, 7);
  KernelLoop* tabled = LineArcLoop(120, 40, 5, 7);
  const std::vector<KernelEdge*> pe = EdgesOf(plain), te = EdgesOf(tabled);
  std::vector<std::pair<size_t, double>> places;
  std::mt19937 rng(5);
  for (size_t i = 0; i < pe.size(); ++i) {
    const KernelCurve* c = pe[i]->curve;
    const double s = c->start.t, e = c->end.t;
    for (double t : {s, e, (s + e) / 2, s + (e - s) * std::uniform_real_distribution<double>(0, 1)(rng)})
      places.push_back({i, t});
  }
  std::shuffle(places.begin(), places.end(), rng);
  for (const auto& [i, t] : places) {
    const CurveParam q{t, 0};
    ASSERT_NE(AddCrossMark(pe[i], &q, nullptr, nullptr, 1, nullptr), nullptr);
  }
  {
    KernelList* loops = ListCreate();
    ListAppend(loops, tabled);
    const ScopedEdgeIndex table(loops);
    for (const auto& [i, t] : places) {
      const CurveParam q{t, 0};
      ASSERT_NE(AddCrossMark(te[i], &q, nullptr, nullptr, 1, nullptr), nullptr);
    }
    ListDestroy(loops);
  }
  ASSERT_EQ(ListCount(plain->marks), static_cast<int32_t>(places.size()));
  ASSERT_EQ(ListCount(tabled->marks), ListCount(plain->marks));
  size_t moved = 0;
  for (ListNode *a = ListFirst(plain->marks), *b = ListFirst(tabled->marks); a && b; a = a->next, b = b->next) {
    const auto* ma = static_cast<const CrossMark*>(a->data);
    const auto* mb = static_cast<const CrossMark*>(b->data);
    const auto ia = std::find(pe.begin(), pe.end(), ma->edge) - pe.begin();
    const auto ib = std::find(te.begin(), te.end(), mb->edge) - te.begin();
    EXPECT_EQ(ia, ib);
    EXPECT_EQ(ma->param.t, mb->param.t);
    if (a->prev && static_cast<const CrossMark*>(a->prev->data)->edge != ma->edge) ++moved;
  }
  // The order is a real one: the marks run edge after edge round the loop.
  EXPECT_GE(moved, pe.size() - 1);
  FreeLoop(plain);
  FreeLoop(tabled);
}

// Points at the offset distance round every joint of a loop of lines and arcs
// are near ties between the ends of two edges: the grid of a trimming must
// settle them as the walk over the loop does.
TEST(OffsetTrim, IndexedNearestPointSettlesNearTiesAsTheWalk) {
  const ScopedBaseTolerance tolerance(1e-9);
  KernelLoop* loop = LineArcLoop(400, 60, 6, 11);
  LoopNearestIndex* index = NewLoopNearestIndex(loop);
  int points = 0;
  for (const KernelEdge* e : EdgesOf(loop)) {
    Point2 v, t;
    ASSERT_TRUE(EdgeEndPointTangent(e, &v, &t));
    ASSERT_TRUE(VectorNormalize(&t, &t));
    for (double d : {0.5, 2.0, 7.0})
      for (double turn : {-0.3, -1e-9, 0.0, 1e-9, 0.3}) {
        const double a = std::atan2(-t.x, t.y) + turn;  // right of the way, turned a little
        const Point2 p{v.x + d * std::cos(a), v.y + d * std::sin(a)};
        KernelEdge *e1 = nullptr, *e2 = nullptr;
        CurveParam q1{0, 0}, q2{0, 0};
        Point2 f1, f2;
        ASSERT_TRUE(NearestPointOnLoop(loop, &p, 1, &e1, &q1, &f1));
        ASSERT_TRUE(NearestPointOnLoopIndexed(index, &p, &e2, &q2, &f2));
        EXPECT_EQ(e1, e2) << p.x << ", " << p.y;
        EXPECT_EQ(q1.t, q2.t);
        EXPECT_EQ(f1.x, f2.x);
        EXPECT_EQ(f1.y, f2.y);
        ++points;
      }
  }
  EXPECT_EQ(points, 400 * 15);
  FreeLoopNearestIndex(index);
  FreeLoop(loop);
}

// The memory of a freed index serves the next one: an index built after it
// over another loop answers for that loop only, and two indexes alive at
// once each answer for their own.
TEST(OffsetTrim, IndexesBuiltOneAfterAnotherAnswerForTheirOwnLoop) {
  const ScopedBaseTolerance tolerance(1e-9);
  KernelLoop* large = LineArcLoop(400, 60, 6, 11);
  KernelLoop* small = LineArcLoop(24, 10, 1, 3);
  FreeLoopNearestIndex(NewLoopNearestIndex(large));
  LoopNearestIndex* a = NewLoopNearestIndex(small);
  LoopNearestIndex* b = NewLoopNearestIndex(large);
  ASSERT_EQ(LoopNearestIndexLoop(a), small);
  ASSERT_EQ(LoopNearestIndexLoop(b), large);
  for (const Point2 p : {Point2{0, 0}, Point2{12, 3}, Point2{-70, 5}, Point2{40, -45}}) {
    for (const auto& [loop, index] : {std::pair{small, a}, std::pair{large, b}}) {
      KernelEdge *e1 = nullptr, *e2 = nullptr;
      CurveParam q1{0, 0}, q2{0, 0};
      Point2 f1, f2;
      ASSERT_TRUE(NearestPointOnLoop(loop, &p, 1, &e1, &q1, &f1));
      ASSERT_TRUE(NearestPointOnLoopIndexed(index, &p, &e2, &q2, &f2));
      EXPECT_EQ(e1, e2);
      EXPECT_EQ(e2->loop, loop);
      EXPECT_EQ(f1.x, f2.x);
      EXPECT_EQ(f1.y, f2.y);
    }
  }
  FreeLoopNearestIndex(b);
  FreeLoopNearestIndex(a);
  FreeLoop(small);
  FreeLoop(large);
}

// Edge tables nest: inside an inner table and after it ends, every edge of
// the outer and the inner loops is found at its own node, and its
// neighbours are those of its loop.
TEST(OffsetTrim, NestedEdgeTablesFindEveryEdge) {
  KernelLoop* outer = LineArcLoop(40, 30, 3, 5);
  KernelLoop* inner = LineArcLoop(24, 10, 1, 3);
  auto check = [](const KernelLoop* loop) {
    const std::vector<KernelEdge*> edges = EdgesOf(loop);
    size_t i = 0;
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next, ++i) {
      const KernelEdge* e = edges[i];
      EXPECT_EQ(FindEdgeNode(e), n);
      EXPECT_EQ(NextEdge(e), edges[(i + 1) % edges.size()]);
      EXPECT_EQ(PrevEdge(e), edges[(i + edges.size() - 1) % edges.size()]);
    }
  };
  KernelList* a = ListCreate();
  KernelList* b = ListCreate();
  ListAppend(a, outer);
  ListAppend(b, inner);
  ListAppend(b, outer);  // the inner table holds the outer loop too
  {
    const ScopedEdgeIndex first(a);
    {
      const ScopedEdgeIndex second(b);
      check(outer);
      check(inner);
    }
    check(outer);
    check(inner);
    {
      KernelList* c = ListCreate();
      ListAppend(c, inner);
      const ScopedEdgeIndex third(c);
      check(outer);
      check(inner);
      ListDestroy(c);
    }
  }
  check(outer);
  ListDestroy(a);
  ListDestroy(b);
  FreeLoop(outer);
  FreeLoop(inner);
}

// The place of an edge among raw loops: loop number, edge number.
std::pair<int, int> PlaceOf(const KernelList* loops, const KernelEdge* e) {
  int i = 0;
  for (ListNode* l = ListFirst(loops); l; l = l->next, ++i) {
    int k = 0;
    for (ListNode* n = ListFirst(static_cast<KernelLoop*>(l->data)->edges); n; n = n->next, ++k)
      if (n->data == e) return {i, k};
  }
  return {-1, -1};
}

KernelList* RawOffsetLoops(KernelLoop* source, double d, const OffsetTable* table) {
  KernelList* copies = OffsetLoopEdges(source, d, nullptr, nullptr);
  KernelList* raw = LinkOffsetEdges(source, copies, d, nullptr, nullptr);
  KernelList* offs = OffsetLoopCurves(raw, d, table, nullptr);
  ListDestroy(raw);
  return offs;
}

// The trimming that makes the end marks' on-offset tests only where a kept
// stretch turns on them gives the pieces of the trimming that makes them all
// (closed and open loops, caps included, several distances and corner
// modes), and so does the offset's trimming that holds the end marks
// instead of making them; that one also keeps whole the loops with fewer
// than two marks that start on the offset, and lets a piece take the curve
// of its first (last) edge only when no other piece starts or ends there.
TEST(OffsetTrim, WaitingEndTestsGiveThePiecesOfTheFullTrimming) {
  const ScopedBaseTolerance tolerance(1e-9);
  std::vector<KernelLoop*> sources{LineArcLoop(300, 40, 5, 7), PolygonLoop(test::Wavy(400), false),
                                   PolygonLoop(test::Dumbbell(), false), PolygonLoop(test::UShape()),
                                   PolygonLoop(test::Rect(0, 0, 40, 30, true)),
                                   PolygonLoop(test::Rect(0, 0, 40, 30, false))};
  auto keep = [](const CrossMark* a, const CrossMark* b) {
    return (a->flags & kMarkAfterRight) && (b->flags & kMarkBeforeRight) &&
           !(a->edge == b->edge && std::fabs(a->param.t - b->param.t) <= BaseTolerance());
  };
  int pieces_seen = 0, whole_seen = 0;
  for (KernelLoop* source : sources) {
    for (double d : {0.5, 2.0, 6.0}) {
      for (uint8_t mode : {0, 1}) {
        OffsetTable* table = mode ? SetOffsetCornerMode(nullptr, mode) : nullptr;
        KernelList* full = RawOffsetLoops(source, d, table);
        KernelList* waiting = RawOffsetLoops(source, d, table);
        KernelList* held = RawOffsetLoops(source, d, table);
        ASSERT_TRUE(full && waiting && held);
        KernelList* a = ListCreate();
        KernelList* b = ListCreate();
        KernelArray<TakenPiece> c;
        KernelList* whole = ListCreate();
        // The loops the full trimming leaves with fewer than two marks and
        // that start on the offset, by their places.
        std::vector<int> uncut;
        TrimOffsetLoops(source, d, table, full);
        {
          const ScopedEdgeIndex edges(full);
          CollectPiecesOfList(full, keep, a);
        }
        int k = 0;
        for (ListNode* l = ListFirst(full); l; l = l->next, ++k) {
          const auto* loop = static_cast<const KernelLoop*>(l->data);
          Point2 s;
          if (ListCount(loop->marks) < 2 && LoopStartPoint(loop, &s) && PointOnOffset(source, d, table, &s) == 1)
            uncut.push_back(k);
        }
        {
          const ScopedEdgeIndex edges(waiting);
          TrimOffsetLoopsToPieces(source, d, table, waiting, b);
        }
        const std::vector<const void*> held_order = [held] {
          std::vector<const void*> order;
          for (ListNode* l = ListFirst(held); l; l = l->next) order.push_back(l->data);
          return order;
        }();
        {
          const ScopedEdgeIndex edges(held);
          TrimOffsetLoopsForAssembly(source, d, table, held, &c, whole, nullptr);
        }
        // Places among the held loops as they were before some were kept whole.
        auto held_place = [&held_order](const KernelEdge* e) {
          const auto loop = std::find(held_order.begin(), held_order.end(), e->loop);
          int k = 0;
          for (ListNode* n = ListFirst(e->loop->edges); n && n->data != e; n = n->next) ++k;
          return std::make_pair(static_cast<int>(loop - held_order.begin()), k);
        };
        auto same = [](const LoopPiece* p, const LoopPiece* q) {
          return p->start.t == q->start.t && p->end.t == q->end.t && p->start_point.x == q->start_point.x &&
                 p->start_point.y == q->start_point.y && p->end_point.x == q->end_point.x &&
                 p->end_point.y == q->end_point.y;
        };
        ASSERT_EQ(ListCount(a), ListCount(b));
        ASSERT_EQ(static_cast<size_t>(ListCount(a)), c.size());
        size_t i = 0;
        for (ListNode *x = ListFirst(a), *y = ListFirst(b); x; x = x->next, y = y->next, ++i) {
          const auto* pa = static_cast<const LoopPiece*>(x->data);
          const auto* pb = static_cast<const LoopPiece*>(y->data);
          const LoopPiece* pc = &c[i].piece;
          EXPECT_EQ(PlaceOf(full, pa->start_edge), PlaceOf(waiting, pb->start_edge));
          EXPECT_EQ(PlaceOf(full, pa->end_edge), PlaceOf(waiting, pb->end_edge));
          EXPECT_EQ(PlaceOf(full, pa->start_edge), held_place(pc->start_edge));
          EXPECT_EQ(PlaceOf(full, pa->end_edge), held_place(pc->end_edge));
          EXPECT_TRUE(same(pa, pb));
          EXPECT_TRUE(same(pa, pc));
          bool first_shared = false, last_shared = false;
          for (size_t j = 0; j < c.size(); ++j) {
            if (j == i) continue;
            const LoopPiece& o = c[j].piece;
            first_shared |= o.start_edge == c[i].piece.start_edge || o.end_edge == c[i].piece.start_edge;
            last_shared |= o.start_edge == c[i].piece.end_edge || o.end_edge == c[i].piece.end_edge;
          }
          EXPECT_EQ(c[i].take_first, !first_shared);
          EXPECT_EQ(c[i].take_last, !last_shared);
          ++pieces_seen;
        }
        std::vector<int> kept;
        for (ListNode* l = ListFirst(whole); l; l = l->next) {
          EXPECT_EQ(static_cast<const KernelLoop*>(l->data)->marks, nullptr);
          kept.push_back(static_cast<int>(std::find(held_order.begin(), held_order.end(), l->data) - held_order.begin()));
        }
        EXPECT_EQ(kept, uncut);
        EXPECT_EQ(ListCount(held) + ListCount(whole), ListCount(full));
        whole_seen += static_cast<int>(kept.size());
        ListDestroyWith(a, FreeLoopPiece);
        ListDestroyWith(b, FreeLoopPiece);
        ListDestroyWith(full, FreeLoopData);
        ListDestroyWith(waiting, FreeLoopData);
        ListDestroyWith(held, FreeLoopData);
        ListDestroyWith(whole, FreeLoopData);
        FreeOffsetOptions(table);
      }
    }
  }
  EXPECT_GT(pieces_seen, 1000);
  EXPECT_GT(whole_seen, 0);
  for (KernelLoop* l : sources) FreeLoop(l);
}

// The raw loops that lie wholly nearer the source than the distance are set
// aside uncrossed: every loop set aside is off the offset at its edges'
// ends and middles, and the pieces are those of the trimming that crosses
// them all, less some that start off the offset (the full trimming keeps a
// stretch from a crossing whose sense alone says it turns onto the offset,
// on the loop set aside and on the loop it crosses; the offset's assembly
// and result test drop such pieces). Closed loops of lines and arcs,
// spikes, corner modes.
TEST(OffsetTrim, LoopsNearerThanTheDistanceGiveNoPieceAndCutNone) {
  const ScopedBaseTolerance tolerance(1e-9);
  test::Points star;
  for (int i = 0; i < 200; ++i) {
    const double a = kTwoPi * i / 200, r = (i % 2) ? 30 : 22 + 3 * std::sin(7 * a);
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  std::vector<KernelLoop*> sources{LineArcLoop(600, 60, 8, 9), PolygonLoop(test::Wavy(600, 50, 12, 40)),
                                   PolygonLoop(star)};
  using Order = std::vector<const KernelLoop*>;
  auto order_of = [](const KernelList* loops) {
    Order order;
    for (ListNode* l = ListFirst(loops); l; l = l->next) order.push_back(static_cast<const KernelLoop*>(l->data));
    return order;
  };
  // A piece by the places of its ends among the raw loops as they were
  // made, and its parameters there.
  using Key = std::tuple<int, int, double, int, int, double>;
  auto key_of = [](const Order& order, const LoopPiece* p) {
    auto place = [&order](const KernelEdge* e) {
      int k = 0;
      for (ListNode* n = e->loop ? ListFirst(e->loop->edges) : nullptr; n && n->data != e; n = n->next) ++k;
      return std::make_pair(static_cast<int>(std::find(order.begin(), order.end(), e->loop) - order.begin()), k);
    };
    const auto s = place(p->start_edge), e = place(p->end_edge);
    return Key{s.first, s.second, p->start.t, e.first, e.second, p->end.t};
  };
  int pieces_seen = 0, set_aside = 0, dropped = 0;
  for (KernelLoop* source : sources) {
    for (double d : {2.0, 6.0, 12.0}) {
      for (uint8_t mode : {0, 2}) {
        OffsetTable* table = mode ? SetOffsetCornerMode(nullptr, mode) : nullptr;
        KernelList* all = RawOffsetLoops(source, d, table);
        KernelList* some = RawOffsetLoops(source, d, table);
        ASSERT_TRUE(all && some);
        const Order order_all = order_of(all), order_some = order_of(some);
        KernelList* a = ListCreate();
        KernelList* b = ListCreate();
        KernelList* nearer = ListCreate();
        {
          const ScopedEdgeIndex edges(all);
          TrimOffsetLoopsToPieces(source, d, table, all, a);
        }
        {
          const ScopedEdgeIndex edges(some);
          TrimOffsetLoopsToPieces(source, d, table, some, b, nearer);
        }
        EXPECT_EQ(ListCount(some) + ListCount(nearer), ListCount(all));
        for (ListNode* l = ListFirst(nearer); l; l = l->next) {
          const auto* loop = static_cast<const KernelLoop*>(l->data);
          EXPECT_EQ(loop->marks ? ListCount(loop->marks) : 0, 0);
          for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
            const auto* e = static_cast<const KernelEdge*>(n->data);
            const CurveParam s = EdgeStartParam(e), t = EdgeEndParam(e);
            CurveParam m{0.5 * (s.t + t.t), 0};
            NormaliseEdgeParam(e, &m);
            for (const CurveParam& q : {s, m, t}) {
              Point2 x;
              ASSERT_TRUE(EdgePointAt(e, &q, &x));
              EXPECT_EQ(PointOnOffset(source, d, table, &x), 0);
            }
          }
          ++set_aside;
        }
        // In order, the pieces of the full trimming less some that start off
        // the offset.
        ListNode* y = ListFirst(b);
        for (ListNode* x = ListFirst(a); x; x = x->next) {
          const auto* pa = static_cast<const LoopPiece*>(x->data);
          const Key ka = key_of(order_all, pa);
          if (y && key_of(order_some, static_cast<const LoopPiece*>(y->data)) == ka) {
            y = y->next;
            ++pieces_seen;
            continue;
          }
          Point2 start = pa->start_point;
          EXPECT_EQ(PointOnOffset(source, d, table, &start), 0);
          ++dropped;
        }
        EXPECT_EQ(y, nullptr);
        ListDestroyWith(a, FreeLoopPiece);
        ListDestroyWith(b, FreeLoopPiece);
        ListDestroyWith(all, FreeLoopData);
        ListDestroyWith(some, FreeLoopData);
        ListDestroyWith(nearer, FreeLoopData);
        FreeOffsetOptions(table);
      }
    }
  }
  EXPECT_GT(pieces_seen, 1000);
  EXPECT_GT(set_aside, 100);
  EXPECT_GT(dropped, 0);
  for (KernelLoop* l : sources) FreeLoop(l);
}

// Far from the origin the round-off of the offset's crossings lies above a
// fine tolerance: a square 1e7 wide offset 1e3 inwards (either sense, a
// right offset of the clockwise square too) still gives its one ring, as a
// square 1e5 wide does at 10.
TEST(OffsetTrim, LargeDrawingsKeepTheirInwardOffset) {
  struct Case {
    double width, step, tolerance;
  };
  for (const Case& c : {Case{1e7, 1e3, 1e-11}, Case{1e7, 1e3, 1e-12}, Case{1e5, 10, 1e-11}, Case{1e7, 1e3, 1e-9}}) {
    const ScopedBaseTolerance tolerance(c.tolerance);
    for (const bool ccw : {true, false}) {
      KernelLoop* square = PolygonLoop(test::Rect(0, 0, c.width, c.width, ccw));
      for (int k = 1; k <= 3; ++k) {
        KernelList* out = OffsetLoop(square, (ccw ? -k : k) * c.step, nullptr, nullptr);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(ListCount(out), 1) << c.width << " " << c.tolerance << " ring " << k << (ccw ? " ccw" : " cw");
        const CurveBox& b = static_cast<const KernelLoop*>(ListFirstData(out))->box;
        const double in = k * c.step, slack = 1e-9 * c.width;
        EXPECT_NEAR(b.xmin, in, slack);
        EXPECT_NEAR(b.ymin, in, slack);
        EXPECT_NEAR(b.xmax, c.width - in, slack);
        EXPECT_NEAR(b.ymax, c.width - in, slack);
        ListDestroyWith(out, FreeLoopData);
      }
      FreeLoop(square);
    }
  }
}

}  // namespace
}  // namespace kernel
