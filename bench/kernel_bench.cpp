// Geometry kernel: offsetting a closed bulge polyline of 10,000 vertices and
// intersecting two such polylines.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/curve/kernel_curve.h"
#include "kernel/base/kernel_list.h"
#include "kernel/loop/loop_offset.h"
#include "kernel/loop/loop_records.h"
#include "kernel/loop/offset_trim.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/curve/pcurve_chain.h"
#include "kernel/base/tolerances.h"

namespace {

using namespace kernel;

// A wavy closed loop about the origin: lines and shallow arcs in turn.
Pcurve* WavyLoop(int n, double radius, double amplitude, int waves, double phase) {
  Pcurve* p = NewPcurve(n + 1, n + 1);
  for (int i = 0; i <= n; ++i) {
    const int k = i % n;
    const double a = kTwoPi * k / n;
    const double r = radius + amplitude * std::sin(waves * a + phase);
    p->piece.vertices[3 * i] = r * std::cos(a);
    p->piece.vertices[3 * i + 1] = r * std::sin(a);
    if (i < n) p->piece.vertices[3 * i + 2] = (i % 2 == 0) ? 0.0 : ((i % 4 == 1) ? 0.05 : -0.03);
  }
  return p;
}

void FreeAll(KernelList* l) {
  for (ListNode* n = ListFirst(l); n; n = n->next) FreePcurve(static_cast<Pcurve*>(n->data));
  ListDestroy(l);
}

void BM_OffsetClosedPolyline10k(benchmark::State& state) {
  const double d = static_cast<double>(state.range(0)) / 10.0;
  Pcurve* p = WavyLoop(10000, 1000, 40, 37, 0);
  int pieces = 0, vertices = 0;
  for (auto _ : state) {
    KernelList* out = OffsetPcurveChain(p, d);
    pieces = ListCount(out);
    vertices = pieces ? static_cast<Pcurve*>(ListFirstData(out))->piece.count : 0;
    benchmark::DoNotOptimize(out);
    FreeAll(out);
  }
  state.counters["pieces"] = pieces;
  state.counters["vertices"] = vertices;
  FreePcurve(p);
}
BENCHMARK(BM_OffsetClosedPolyline10k)->Arg(20)->Arg(-20)->Unit(benchmark::kMillisecond);

void BM_IntersectPolylines10k(benchmark::State& state) {
  Pcurve* a = WavyLoop(10000, 1000, 40, 37, 0);
  Pcurve* b = WavyLoop(10000, 1000, 40, 41, 0.3);
  int found = 0;
  for (auto _ : state) {
    KernelList* l = ListCreate();
    found = PcurveChainIntersect(a, b, l);
    benchmark::DoNotOptimize(l);
    ListDestroyWith(l, KernelFree);
  }
  state.counters["intersections"] = found;
  FreePcurve(a);
  FreePcurve(b);
}
BENCHMARK(BM_IntersectPolylines10k)->Unit(benchmark::kMillisecond);

// Worst case for the record bookkeeping: two zigzags that cross in every segment.
void BM_IntersectZigzags10k(benchmark::State& state) {
  const int n = 10000;
  Pcurve* a = NewPcurve(n, n);
  Pcurve* b = NewPcurve(n, n);
  for (int i = 0; i < n; ++i) {
    a->piece.vertices[3 * i] = i;
    a->piece.vertices[3 * i + 1] = (i % 2) ? 1 : -1;
    b->piece.vertices[3 * i] = i;
    b->piece.vertices[3 * i + 1] = (i % 2) ? -1.5 : 1.5;
    if (i + 1 < n) a->piece.vertices[3 * i + 2] = b->piece.vertices[3 * i + 2] = 0;
  }
  int found = 0;
  for (auto _ : state) {
    KernelList* l = ListCreate();
    found = PcurveChainIntersect(a, b, l);
    benchmark::DoNotOptimize(l);
    ListDestroyWith(l, KernelFree);
  }
  state.counters["intersections"] = found;
  FreePcurve(a);
  FreePcurve(b);
}
BENCHMARK(BM_IntersectZigzags10k)->Unit(benchmark::kMillisecond);

void BM_SelfIntersectPolyline10k(benchmark::State& state) {
  Pcurve* a = WavyLoop(10000, 1000, 40, 37, 0);
  int found = 0;
  for (auto _ : state) {
    KernelList* l = ListCreate();
    found = PcurveChainSelfIntersect(a, l);
    benchmark::DoNotOptimize(l);
    ListDestroyWith(l, KernelFree);
  }
  state.counters["intersections"] = found;
  FreePcurve(a);
}
BENCHMARK(BM_SelfIntersectPolyline10k)->Unit(benchmark::kMillisecond);

}  // namespace


// The wavy loop as 10,000 edges, lines and arcs in turn, counter-clockwise.
KernelLoop* WavyEdgeLoop(int n, double radius, double amplitude, int waves) {
  KernelList* edges = ListCreate();
  Pcurve* p = WavyLoop(n, radius, amplitude, waves, 0);
  for (int i = 0; i < n; ++i) {
    const double* v = p->piece.vertices + 3 * i;
    const Point2 a{v[0], v[1]}, b{v[3], v[4]};
    KernelCurve* c = v[2] == 0 ? NewLineCurve(&a, &b) : NewArcCurveByBulge(&a, &b, v[2]);
    ListAppend(edges, NewEdge(nullptr, c, 1));
  }
  FreePcurve(p);
  return NewLoop(0, edges);
}

// Loop offset construction (edge copies, corners, new loops, curve offsets)
// and the trimming of the raw offset loops (crossing marks and their classes).
void BM_OffsetAndTrimLoop10k(benchmark::State& state) {
  const double d = static_cast<double>(state.range(0)) / 10.0;
  KernelLoop* source = WavyEdgeLoop(10000, 1000, 40, 37);
  int loops = 0, marks = 0;
  for (auto _ : state) {
    KernelList* copies = OffsetLoopEdges(source, d, nullptr, nullptr);
    KernelList* raw = LinkOffsetEdges(source, copies, d, nullptr, nullptr);
    KernelList* offs = OffsetLoopCurves(raw, d, nullptr, nullptr);
    ListDestroy(raw);
    TrimOffsetLoops(source, d, nullptr, offs);
    loops = ListCount(offs);
    marks = 0;
    for (ListNode* n = ListFirst(offs); n; n = n->next) marks += ListCount(static_cast<KernelLoop*>(n->data)->marks);
    ListDestroyWith(offs, FreeLoopData);
  }
  state.counters["loops"] = loops;
  state.counters["marks"] = marks;
  FreeLoop(source);
}
BENCHMARK(BM_OffsetAndTrimLoop10k)->Arg(20)->Arg(300)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
