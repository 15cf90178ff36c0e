// The loop-layer functions on bad loops: self-crossing, open, of no area and
// with coordinates of 1e9 all end and leak nothing.
#include <gtest/gtest.h>

#include "kernel/loop/boundary_edits.h"
#include "kernel/loop/boundary_hits.h"
#include "kernel/loop/junction_rerouting.h"
#include "kernel/loop/loop_restart.h"
#include "kernel/loop/offset_options.h"
#include "kernel/loop/profile_boolean_chains.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"

namespace kernel {
namespace {

struct BadRow {
  const char* name;
  test::Points pts;
  bool closed;
};

const BadRow kBad[] = {
    {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true},
    {"open", {{0, 0}, {10, 0}, {10, 10}}, false},
    {"zero area", {{0, 0}, {10, 0}, {20, 0}}, true},
    {"huge", {{-1e9, -1e9}, {1e9, -1e9}, {1e9, 1e9}, {-1e9, 1e9}}, true},
    {"huge sliver", {{0, 0}, {1e9, 1}, {0, 2}}, true},
};

TEST(BadLoops, NewOperationsEndAndLeakNothing) {
  const int32_t edges = EdgeLiveCount(), loops = LoopLiveCount();
  for (const BadRow& r : kBad) {
    SCOPED_TRACE(r.name);
    // Offsets with an override on the second edge, both ways.
    for (double d : {1.0, -1.0}) {
      KernelLoop* loop = test::PolygonLoop(r.pts, r.closed);
      OffsetTable* t = NewOffsetOptions();
      AddOffsetOverride(ListFirst(loop->edges)->next->data, nullptr, 2, t->entries);
      KernelList* out = OffsetLoop(loop, d, t, nullptr);
      for (ListNode* n = ListFirst(out); n; n = n->next) {
        const auto* l = static_cast<const KernelLoop*>(n->data);
        if (r.closed) {
          EXPECT_EQ(l->closed, 1);
        }
      }
      ListDestroyWith(out, FreeLoopData);
      KernelLoop* rings[4];
      OffsetLoopRepeatedly(loop, d, 3, t, rings);
      for (KernelLoop* ring : rings) FreeLoop(ring);
      FreeOffsetOptions(t);
      FreeLoop(loop);
    }
    // Healing against a square and against itself.
    KernelList* a = ListCreate();
    KernelList* b = ListCreate();
    ListAppend(a, test::PolygonLoop(r.pts, r.closed));
    ListAppend(b, test::PolygonLoop(test::Rect(0, 0, 10, 10)));
    ListAppend(b, test::PolygonLoop(r.pts, r.closed));
    HealProfiles(&a, &b);
    HealProfiles(&b, &a);
    // Shortcuts, interior points, hits and booleans of chains.
    KernelLoop* la = static_cast<KernelLoop*>(ListFirstData(a));
    Point2 p;
    InteriorPointOfLoop(la, &p);
    KernelList* hits = ListCreate();
    LoopSelfHits(la, hits);
    ListDestroyWith(hits, FreeHitPair);
    ShortcutLoop(la, LoopFirstEdge(la), nullptr, LoopLastEdge(la), nullptr);
    KernelProfile* pa = test::ProfileOf({test::PolygonLoop(r.pts, r.closed)});
    KernelList* others = ListCreate();
    ListAppend(others, test::ProfileOf({test::PolygonLoop(test::Rect(0, 0, 10, 10))}));
    ListAppend(others, CopyProfile(pa));
    KernelList* out = SubtractUnitedProfiles(pa, others, nullptr);
    IntersectAllProfiles(others, out);
    UniteProfileWith(pa, others, out);
    ListDestroyWith(out, FreeProfileData);
    ListDestroyWith(others, FreeProfileData);
    FreeProfile(pa);
    ListDestroyWith(a, FreeLoopData);
    ListDestroyWith(b, FreeLoopData);
  }
  EXPECT_EQ(EdgeLiveCount(), edges);
  EXPECT_EQ(LoopLiveCount(), loops);
}

}  // namespace
}  // namespace kernel
