// Checks of a pocket tool path against the drawn pocket, shared by the
// pocket pass tests: (a) no tool position nearer than the tool radius to
// the boundary or an island, (b) no uncut rib, (c) feed links inside the
// pocket and no longer than the step-over. Header only, for tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "kernel/loop/loop_records.h"
#include "kernel/pocket/tool_path.h"

namespace kernel::test {

inline std::vector<PathCommand*> Commands(const ToolPath* path) {
  std::vector<PathCommand*> out;
  for (ListNode* n = ListFirst(path->commands); n; n = ListNext(n))
    out.push_back(static_cast<PathCommand*>(ListNodeData(n)));
  return out;
}

inline const PathPoints* Pts(const PathCommand* c) { return static_cast<const PathPoints*>(c->data); }

// Points along every edge of a chain, at most `step` apart.
inline void SampleChain(const KernelLoop* loop, double step, std::vector<Point2>* out) {
  for (ListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    const auto* e = static_cast<const KernelEdge*>(ListNodeData(n));
    Point2 a, b;
    EdgeStartPoint(e, &a);
    EdgeEndPoint(e, &b);
    const double len = e->curve->kind == kCurveLine ? Point2Distance(&a, &b) : 100;
    const int k = std::max(2, static_cast<int>(std::ceil(len / step)) * (e->curve->kind == kCurveLine ? 1 : 8));
    const CurveParam s = EdgeStartParam(e), t = EdgeEndParam(e);
    for (int i = 0; i <= k; ++i) {
      CurveParam q{s.t + (t.t - s.t) * i / k, 0};
      NormaliseEdgeParam(e, &q);
      Point2 p;
      if (EdgePointAt(e, &q, &p)) out->push_back(p);
    }
  }
}

inline double DistanceToProfile(const KernelProfile* p, const Point2& q) {
  double best = 1e300;
  for (ListNode* n = ListFirst(p->loops); n; n = ListNext(n))
    best = std::min(best, DistanceToLoop(static_cast<KernelLoop*>(ListNodeData(n)), &q));
  return best;
}

struct PathCheck {
  std::vector<Point2> tool;   // every tool position at cutting depth
  std::vector<Point2> links;  // samples of feed links
  std::vector<Point2> starts; // the first position of every plunge and cut
  double longest_link = 0;
};

inline PathCheck Walk(const ToolPath* path, double step) {
  PathCheck c;
  for (PathCommand* cmd : Commands(path)) {
    if (cmd->kind == kPathCut) {
      const size_t before = c.tool.size();
      SampleChain(static_cast<KernelLoop*>(cmd->data), step, &c.tool);
      if (c.tool.size() > before) c.starts.push_back(c.tool[before]);
    } else if (cmd->kind == kPathPlunge || cmd->kind == kPathReplunge) {
      c.tool.push_back(Pts(cmd)->first);
      c.starts.push_back(Pts(cmd)->first);
    } else if (cmd->kind == kPathLink) {
      const Point2 a = Pts(cmd)->first, b = Pts(cmd)->second;
      c.longest_link = std::max(c.longest_link, Point2Distance(&a, &b));
      for (int i = 0; i <= 16; ++i)
        c.links.push_back({a.x + (b.x - a.x) * i / 16, a.y + (b.y - a.y) * i / 16});
    }
  }
  c.tool.insert(c.tool.end(), c.links.begin(), c.links.end());
  return c;
}

/// The path starts with a plunge (after a rapid without a first point),
/// ends with a rapid without destination, and passes checks (a)-(c) for the
/// drawn pocket, tool radius r and step-over s.
inline void ExpectPocketCleared(const KernelProfile* drawn, const ToolPath* path, double r, double s) {
  std::vector<PathCommand*> cmds = Commands(path);
  ASSERT_GE(cmds.size(), 3u);
  // A rapid without a first point may come before the first plunge.
  const size_t first = cmds.front()->kind == kPathRapid && !Pts(cmds.front())->first_given ? 1 : 0;
  EXPECT_EQ(cmds[first]->kind, kPathPlunge);
  EXPECT_EQ(cmds.back()->kind, kPathRapid);
  EXPECT_EQ(Pts(cmds.back())->second_given, 0);
  const PathCheck c = Walk(path, s / 4);
  EXPECT_LE(c.longest_link, s + 1e-6) << "feed links are at most one step-over";
  // (a) no tool position nearer than r to the drawn boundary, and (c) the
  // links stay inside the pocket.
  // Nearest points through a grid per loop: the same answers as the plain
  // walk, fast enough for the 1,200-edge shape.
  std::vector<LoopNearestIndex*> index;
  for (ListNode* n = ListFirst(drawn->loops); n; n = ListNext(n))
    index.push_back(NewLoopNearestIndex(static_cast<KernelLoop*>(ListNodeData(n))));
  auto distance = [&](const Point2& q) {
    double best = 1e300;
    for (LoopNearestIndex* x : index) {
      KernelEdge* e = nullptr;
      CurveParam t;
      Point2 f;
      if (NearestPointOnLoopIndexed(x, &q, &e, &t, &f)) best = std::min(best, Point2Distance(&q, &f));
    }
    return best;
  };
  double nearest = 1e300;
  for (const Point2& q : c.tool) nearest = std::min(nearest, distance(q));
  EXPECT_GE(nearest, r - 1e-6);
  for (const Point2& q : c.links) EXPECT_EQ(PointInProfile(drawn, &q), 0) << q.x << ", " << q.y;
  // Nor does any other move at cutting depth: every sample keeps r from
  // the boundary and the next sample lies nearer than that, so a cut that
  // starts inside stays inside.
  int outside = 0;
  for (const Point2& q : c.starts) outside += PointInProfile(drawn, &q) != 0;
  EXPECT_EQ(outside, 0) << "tool positions outside the pocket";
  // (b) every point the tool may reach lies within s/2 + r of a pass.
  const CurveBox& box = static_cast<KernelLoop*>(ListFirstData(drawn->loops))->box;
  // Tool samples bucketed by cells of the allowed distance: a point with
  // no sample in its own or the eight neighbouring cells is too far anyway.
  const double reach = s / 2 + r;
  std::map<std::pair<long, long>, std::vector<Point2>> cells;
  auto key = [&](const Point2& q) {
    return std::make_pair(static_cast<long>(std::floor(q.x / reach)), static_cast<long>(std::floor(q.y / reach)));
  };
  for (const Point2& t : c.tool) cells[key(t)].push_back(t);
  double worst = 0;
  for (int i = 0; i <= 50; ++i)
    for (int j = 0; j <= 50; ++j) {
      const Point2 q{box.xmin + (box.xmax - box.xmin) * (i + 0.37) / 51,
                     box.ymin + (box.ymax - box.ymin) * (j + 0.61) / 51};
      if (PointInProfile(drawn, &q) != 0 || distance(q) <= r) continue;
      double d = 1e300;
      const auto [kx, ky] = key(q);
      for (long dx = -1; dx <= 1; ++dx)
        for (long dy = -1; dy <= 1; ++dy) {
          auto it = cells.find({kx + dx, ky + dy});
          if (it == cells.end()) continue;
          for (const Point2& t : it->second) d = std::min(d, Point2Distance(&q, &t));
        }
      worst = std::max(worst, d);
    }
  EXPECT_LE(worst, s / 2 + r) << "an uncut rib";
  for (LoopNearestIndex* x : index) FreeLoopNearestIndex(x);
}

}  // namespace kernel::test
