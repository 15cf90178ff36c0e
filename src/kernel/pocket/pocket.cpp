#include "kernel/pocket/pocket.h"

#include <cmath>
#include <vector>

#include <algorithm>

#include "kernel/loop/boundary_hits.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/loop/loop_measures.h"
#include "kernel/loop/loose_curves.h"
#include "kernel/loop/offset_options.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"

namespace kernel {

PocketParams* NewPocketParams() {
  auto* p = static_cast<PocketParams*>(KernelAlloc(sizeof(PocketParams)));
  if (!p) return nullptr;
  *p = PocketParams{};
  p->second_flag = 1;
  p->option_bits = 1;
  p->option_g = 1;
  p->option_i = 1;
  p->point_j_mode = 1;
  p->tolerance = GetJoinFactor() * CoarseTolerance();
  return p;
}

void FreePocketParams(PocketParams* params) {
  if (!params) return;
  ListDestroyWith(params->curves, FreeCurveData);
  ListDestroyWith(params->overrides, FreeDistanceEntry);
  KernelFree(params);
}

namespace {

PocketParams* Ensure(PocketParams* p) { return p ? p : NewPocketParams(); }

// The walk over one ring tree: step-over d1, the distance d2 the corners
// are judged by (the tool radius with the residual option, else d1) and the
// position queries of the path.
struct RingWalk {
  ToolPath* path;
  double d1;
  double d2;
  const KernelProfile* profile;  // the tool-centre region the rings fill
};

// Whether a feed link from q to p stays in the tool-centre region: q inside
// it or on its boundary, and the straight line crossing none of its loops
// away from its two ends. The point one step-over beside a ring start is
// where the ring before it runs only where the rings are true offsets of
// each other; where a ring bends round an island's clearance, or the ring
// before it was the island's, that point can lie within the island.
bool LinkStaysInside(const KernelProfile* profile, const Point2& q, const Point2& p) {
  if (!profile) return true;
  const int side = PointInProfile(profile, &q);
  if (side != 0 && side != 2) return false;
  const Point2 mid{(q.x + p.x) / 2, (q.y + p.y) / 2};
  const int mid_side = PointInProfile(profile, &mid);
  if (mid_side != 0 && mid_side != 2) return false;
  KernelCurve* line = NewLineCurve(&q, &p);
  KernelList* hits = line ? ListCreate() : nullptr;
  if (!hits) {
    if (line) FreeCurve(line);
    return false;
  }
  LoopListCurveHits(profile->loops, line, 0, hits);
  const double tc = CoarseTolerance();
  bool inside = true;
  for (ListNode* n = ListFirst(hits); n && inside; n = ListNext(n)) {
    const CurveIntersection* h = static_cast<const HitPair*>(ListNodeData(n))->hit;
    if (!h || !IsCrossingCode(h->code)) continue;
    const Point2 at{h->x, h->y};
    if (Point2Distance(&at, &q) > tc && Point2Distance(&at, &p) > tc) inside = false;
  }
  ListDestroyWith(hits, FreeHitPair);
  FreeCurve(line);
  return inside;
}

void LinkToRing(const RingWalk& w, const Point2* p, const Point2* tangent, int side, bool direct) {
  Point2 last;
  if (!ToolPathLastPoint(w.path, &last)) {
    AddPointCommand(w.path, 0, kPathPlunge, p, nullptr);
    return;
  }
  const double dist = Point2Distance(&last, p);
  const double tc = CoarseTolerance();
  if (direct && dist > tc) {
    AddPointCommand(w.path, 0, kPathRetract, &last, nullptr);
    AddPointCommand(w.path, 0, kPathRapid, &last, p);
    AddPointCommand(w.path, 0, kPathReplunge, p, nullptr);
    return;
  }
  Point2 t;
  if (!direct && dist > w.d1 + tc && tangent && VectorNormalize(tangent, &t)) {
    const double k = side == 1 ? w.d1 : -w.d1;
    const Point2 q{p->x + k * t.y, p->y - k * t.x};
    if (!LinkStaysInside(w.profile, q, *p)) {
      // No room beside the start: enter the ring at its start.
      AddPointCommand(w.path, 0, kPathRetract, &last, nullptr);
      AddPointCommand(w.path, 0, kPathRapid, &last, p);
      AddPointCommand(w.path, 0, kPathReplunge, p, nullptr);
      return;
    }
    AddPointCommand(w.path, 0, kPathRetract, &last, nullptr);
    AddPointCommand(w.path, 0, kPathRapid, &last, &q);
    AddPointCommand(w.path, 0, kPathReplunge, &q, nullptr);
    AddPointCommand(w.path, 0, kPathLink, &q, p);
    return;
  }
  if (dist > tc) AddPointCommand(w.path, 0, kPathLink, &last, p);
}

// A copy of the ring as cuts: when the step-over is larger than d2 and the
// ring has a source ring, the copy is cut after every clean-up corner (code
// 4), each piece ending with a line out to the corner's point and a link
// back to the corner.
void AppendRing(const RingWalk& w, const KernelLoop* ring) {
  KernelLoop* copy = CopyLoop(ring);
  if (!copy) return;
  if (!(w.d1 - CoarseTolerance() > w.d2) || !ring->parent) {
    AddCutCommand(w.path, 0, copy);
    return;
  }
  while (ListFirst(copy->edges)) {
    ListNode* stop = ListFirst(copy->edges);
    while (stop && static_cast<KernelEdge*>(ListNodeData(stop))->corner != 4) stop = ListNext(stop);
    if (!stop) {
      KernelLoop* rest = NewLoop(nullptr, ListMoveRange(copy->edges, nullptr, nullptr, nullptr));
      if (rest) rest->closed = 0;
      AddCutCommand(w.path, 0, rest);
      break;
    }
    auto* e = static_cast<KernelEdge*>(ListNodeData(stop));
    KernelList* piece = ListMoveRange(copy->edges, ListFirst(copy->edges), ListNext(stop), nullptr);
    Point2 a;
    EdgeEndPoint(e, &a);
    const Point2 b{e->extra[0], e->extra[1]};
    if (KernelCurve* out = NewLineCurve(&a, &b)) ListAppend(piece, NewEdge(nullptr, out, 1));
    KernelLoop* cut = NewLoop(nullptr, piece);
    if (cut) cut->closed = 0;
    AddCutCommand(w.path, 0, cut);
    AddPointCommand(w.path, 0, kPathLink, &b, &a);
  }
  FreeLoop(copy);
}

void CutRing(const RingWalk& w, KernelLoop* ring, int side) {
  Point2 p, t;
  if (EdgeStartPointTangent(LoopFirstEdge(ring), &p, &t)) LinkToRing(w, &p, &t, side, false);
  AppendRing(w, ring);
  ring->flags |= kRingCut;
}

void CutFromStartRing(const RingWalk& w, RingRegion* root) {
  if (!root->start_ring) return;
  for (auto* r = static_cast<RingRegion*>(root->start_ring->owner); r; r = r->parent) {
    for (ListNode* n = ListLast(r->rings); n; n = ListPrev(n)) {
      auto* ring = static_cast<KernelLoop*>(ListNodeData(n));
      if (ring->flags & kRingCut) continue;
      ReversePathChain(ring);
      CutRing(w, ring, 1);
    }
  }
}

// An island clean-up loop: retract, rapid to the rings' point nearest its
// start (or, farther than the step-over, to the point one step-over back
// along its start direction), re-entry plunge, a link into the start, and
// the loop as a cut.
void CutExtraLoop(const RingWalk& w, const KernelList* rings, const KernelLoop* loop) {
  Point2 last, s, t, d;
  const bool has_last = ToolPathLastPoint(w.path, &last) != 0;
  if (!EdgeStartPointTangent(LoopFirstEdge(loop), &s, &t)) return;
  if (has_last) AddPointCommand(w.path, 0, kPathRetract, &last, nullptr);
  Point2 u;
  if (!NearestLoop(rings, &s, 1, nullptr, nullptr, &d) || Point2Distance(&d, &s) > w.d1) {
    d = VectorNormalize(&t, &u) ? Point2{s.x - w.d1 * u.x, s.y - w.d1 * u.y} : s;
  }
  if (!LinkStaysInside(w.profile, d, s)) d = s;
  AddPointCommand(w.path, 0, kPathRapid, has_last ? &last : nullptr, &d);
  AddPointCommand(w.path, 0, kPathReplunge, &d, nullptr);
  if (!Point2Equal(&d, &s)) AddPointCommand(w.path, 0, kPathLink, &d, &s);
  if (KernelLoop* copy = CopyLoop(loop)) AddCutCommand(w.path, 0, copy);
}

int CutRegion(const RingWalk& w, RingRegion* region);

// The children, each time the one whose entry is nearest the tool, then the
// extra loops, each time the one whose start is nearest the tool.
int CutChildrenAndExtras(const RingWalk& w, RingRegion* region) {
  std::vector<RingRegion*> kids;
  for (ListNode* n = ListFirst(region->children); n; n = ListNext(n))
    kids.push_back(static_cast<RingRegion*>(ListNodeData(n)));
  while (!kids.empty()) {
    Point2 last{0, 0};
    ToolPathLastPoint(w.path, &last);
    size_t best = 0;
    for (size_t i = 1; i < kids.size(); ++i)
      if (Point2Distance(&kids[i]->entry, &last) < Point2Distance(&kids[best]->entry, &last)) best = i;
    RingRegion* next = kids[best];
    kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(best));
    const int r = CutRegion(w, next);
    if (r <= 0) return r;
  }
  std::vector<const KernelLoop*> loops;
  for (ListNode* n = ListFirst(region->extra); n; n = ListNext(n))
    loops.push_back(static_cast<const KernelLoop*>(ListNodeData(n)));
  while (!loops.empty()) {
    Point2 last{0, 0};
    ToolPathLastPoint(w.path, &last);
    size_t best = 0;
    double best_d = 0;
    for (size_t i = 0; i < loops.size(); ++i) {
      Point2 start;
      if (!LoopStartPoint(loops[i], &start)) continue;
      const double d = Point2Distance(&start, &last);
      if (i == 0 || d < best_d) best = i, best_d = d;
    }
    const KernelLoop* loop = loops[best];
    loops.erase(loops.begin() + static_cast<std::ptrdiff_t>(best));
    CutExtraLoop(w, region->rings, loop);
  }
  return 1;
}

int CutRegion(const RingWalk& w, RingRegion* region) {
  auto* first = static_cast<KernelLoop*>(ListFirstData(region->rings));
  if (region->parent && first && !(first->flags & kRingCut)) LinkToRing(w, &region->entry, nullptr, 0, true);
  for (ListNode* n = ListFirst(region->rings); n; n = ListNext(n)) {
    auto* ring = static_cast<KernelLoop*>(ListNodeData(n));
    if (ring->flags & kRingCut) break;
    CutRing(w, ring, 0);
  }
  if (ListFirst(region->extra)) return CutChildrenAndExtras(w, region);
  for (ListNode* n = ListFirst(region->children); n; n = ListNext(n)) {
    const int r = CutRegion(w, static_cast<RingRegion*>(ListNodeData(n)));
    if (r <= 0) return r;
  }
  return 1;
}

bool UsableOuter(const KernelProfile* profile) {
  auto* outer = profile && profile->loops ? static_cast<KernelLoop*>(ListFirstData(profile->loops)) : nullptr;
  return outer && outer->closed && LoopOrientation(outer) != 2;
}

// Ring levels a profile can hold: half its larger box side over the step, and some.
double LevelBound(const KernelProfile* profile, double s) {
  auto* outer = static_cast<KernelLoop*>(ListFirstData(profile->loops));
  const double w = outer->box.xmax - outer->box.xmin, h = outer->box.ymax - outer->box.ymin;
  return std::max(w, h) / (2 * s) + 4;
}

}  // namespace

PocketParams* SetPocketToolRadius(PocketParams* p, double radius) {
  if ((p = Ensure(p))) p->tool_radius = radius;
  return p;
}
PocketParams* SetPocketStep(PocketParams* p, double step) {
  if ((p = Ensure(p))) p->step = step;
  return p;
}
PocketParams* SetPocketAngle(PocketParams* p, double angle) {
  if ((p = Ensure(p))) p->angle = angle;
  return p;
}
PocketParams* SetPocketStartPoint(PocketParams* p, const Point2* point) {
  if ((p = Ensure(p))) p->start = *point, p->start_given = 1;
  return p;
}
PocketParams* ClearPocketStartPoint(PocketParams* p) {
  if ((p = Ensure(p))) p->start_given = 0;
  return p;
}
PocketParams* SetPocketEntryMode(PocketParams* p, uint8_t mode) {
  if ((p = Ensure(p))) p->entry_mode = mode;
  return p;
}
PocketParams* SetPocketUseRadius(PocketParams* p, uint8_t flag) {
  if ((p = Ensure(p))) p->option_bits = flag ? 1 : 0;
  return p;
}
int GetPocketStartPoint(const PocketParams* p, Point2* out) {
  if (!p) return 0;
  if (out) *out = p->start;
  return p->start_given;
}
PocketParams* SetPocketSecondFlag(PocketParams* p, uint8_t flag) {
  if ((p = Ensure(p))) p->second_flag = flag;
  return p;
}
PocketParams* AddPocketOptionBits(PocketParams* p, uint32_t bits) {
  if ((p = Ensure(p))) p->option_bits |= bits;
  return p;
}
PocketParams* SetPocketLeadOption(PocketParams* p, uint8_t value) {
  if ((p = Ensure(p))) p->lead_option = value;
  return p;
}
uint8_t GetPocketLeadOption(const PocketParams* p) { return p ? *reinterpret_cast<const uint8_t*>(p) : 0; }

namespace {

double* DistanceField(PocketParams* p, char which) {
  switch (which) {
    case 'A': return &p->distance_a;
    case 'B': return &p->distance_b;
    case 'C': return &p->distance_c;
    case 'D': return &p->distance_d;
    case 'E': return &p->distance_e;
    case 'M': return &p->distance_m;
    case 'N': return &p->distance_n;
    case 'P': return &p->distance_p;
    default: return nullptr;
  }
}

uint8_t* OptionByteField(PocketParams* p, char which) {
  switch (which) {
    case 'F': return &p->option_f;
    case 'G': return &p->option_g;
    case 'H': return &p->option_h;
    case 'L': return &p->option_l;
    case 'O': return &p->option_o;
    default: return nullptr;
  }
}

}  // namespace

PocketParams* SetPocketDistance(PocketParams* p, char which, double value) {
  if ((p = Ensure(p)))
    if (double* f = DistanceField(p, which)) *f = value;
  return p;
}
double GetPocketDistance(const PocketParams* p, char which) {
  const double* f = p ? DistanceField(const_cast<PocketParams*>(p), which) : nullptr;
  return f ? *f : 0;
}
PocketParams* SetPocketOptionByte(PocketParams* p, char which, uint8_t value) {
  if ((p = Ensure(p)))
    if (uint8_t* f = OptionByteField(p, which)) *f = value;
  return p;
}
uint8_t GetPocketOptionByte(const PocketParams* p, char which) {
  const uint8_t* f = p ? OptionByteField(const_cast<PocketParams*>(p), which) : nullptr;
  return f ? *f : 0;
}
PocketParams* SetPocketOptionO(PocketParams* p, uint8_t value) { return SetPocketOptionByte(p, 'O', value); }
PocketParams* SetPocketOptionI(PocketParams* p, int32_t value) {
  if ((p = Ensure(p))) p->option_i = value;
  return p;
}
int32_t GetPocketOptionI(const PocketParams* p) { return p ? p->option_i : 0; }
PocketParams* SetPocketOptionQ(PocketParams* p, int32_t value) {
  if ((p = Ensure(p))) p->option_q = value;
  return p;
}
PocketParams* SetPocketPointJ(PocketParams* p, const Point2* point) {
  if ((p = Ensure(p)) && point) p->point_j = *point, p->point_j_mode = 3;
  return p;
}
PocketParams* SetPocketPointJMode(PocketParams* p, uint8_t mode) {
  if ((p = Ensure(p))) p->point_j_mode = mode;
  return p;
}
int GetPocketPointJ(const PocketParams* p, Point2* out) {
  if (!p) return 0;
  if (out) *out = p->point_j;
  return p->point_j_mode == 3;
}
PocketParams* SetPocketPointK(PocketParams* p, const Point2* point) {
  if ((p = Ensure(p)) && point) p->point_k = *point, p->point_k_given = 1;
  return p;
}
int GetPocketPointK(const PocketParams* p, Point2* out) {
  if (!p) return 0;
  if (out) *out = p->point_k;
  return p->point_k_given;
}
ListNode* AddPocketOverride(PocketParams* p, void* key, const Point2* point, double distance) {
  return p ? AddOffsetOverrideTo(key, point, distance, &p->overrides) : nullptr;
}
PocketParams* MovePocketOverrides(PocketParams* p, KernelList* list) {
  if (!p) return nullptr;
  if (!list || !ListFirst(list)) return p;
  if (!p->overrides && !(p->overrides = ListCreate())) return nullptr;
  ListConcat(p->overrides, list);
  return p;
}
KernelList* GetPocketOverrides(const PocketParams* p) { return p ? p->overrides : nullptr; }
PocketParams* AddPocketCurve(PocketParams* p, const KernelCurve* curve) {
  if (!(p = Ensure(p)) || !curve) return p;
  if (!p->curves && !(p->curves = ListCreate())) return nullptr;
  KernelCurve* copy = CopyCurve(curve);
  if (!copy || !ListAppend(p->curves, copy)) {
    if (copy) FreeCurve(copy);
    return nullptr;
  }
  return p;
}
PocketParams* AddPocketCurves(PocketParams* p, const KernelList* curves) {
  if (!(p = Ensure(p))) return nullptr;
  for (ListNode* n = ListFirst(curves); n; n = ListNext(n))
    if (!AddPocketCurve(p, static_cast<const KernelCurve*>(ListNodeData(n)))) return nullptr;
  return p;
}
KernelList* GetPocketCurves(const PocketParams* p) { return p ? p->curves : nullptr; }
PocketParams* SetPocketTolerance(PocketParams* p, double tolerance) {
  if ((p = Ensure(p))) p->tolerance = tolerance;
  return p;
}
double GetPocketTolerance(const PocketParams* p) { return p ? p->tolerance : 0; }
double GetPocketToolRadius(const PocketParams* p) { return p ? p->tool_radius : 0; }
double GetPocketStep(const PocketParams* p) { return p ? p->step : 0; }
double GetPocketAngle(const PocketParams* p) { return p ? p->angle : 0; }
uint8_t GetPocketEntryMode(const PocketParams* p) { return p ? p->entry_mode : 0; }
uint8_t GetPocketSecondFlag(const PocketParams* p) { return p ? p->second_flag : 0; }
uint32_t GetPocketOptionBits(const PocketParams* p) { return p ? p->option_bits : 0; }
uint8_t GetPocketUseRadius(const PocketParams* p) { return p ? static_cast<uint8_t>(p->option_bits & 1) : 0; }

int ContourParallelPocket(const KernelList* profiles, PocketParams* params, ToolPath* path) {
  if (!profiles || !ListFirst(profiles) || !params || !path) return kPocketNoProfiles;
  const double s = params->step;
  if (!std::isfinite(s) || s <= CoarseTolerance()) return kPocketNoPasses;
  for (ListNode* n = ListFirst(profiles); n; n = ListNext(n)) {
    auto* profile = static_cast<const KernelProfile*>(ListNodeData(n));
    if (!UsableOuter(profile) || !(LevelBound(profile, s) < 1e6)) return kPocketNoPasses;
  }
  uint8_t given = params->start_given;
  uint8_t entry = params->entry_mode;
  // With the residual option the corners are judged by the tool radius,
  // and rings may step by as little as half of it.
  const bool residual = (params->option_bits & 1) && params->tool_radius > CoarseTolerance();
  RingWalk walk{path, s, residual ? params->tool_radius : s, nullptr};
  const double least_step = std::min(s, 0.5 * params->tool_radius);
  int result = 1;
  for (ListNode* n = ListFirst(profiles); n; n = ListNext(n)) {
    auto* profile = static_cast<const KernelProfile*>(ListNodeData(n));
    walk.profile = profile;
    if (given) {
      const int side = PointInProfile(profile, &params->start);
      if (side != 0 && side != 2) given = 0, entry = 1;
    }
    // The residual handling is left out where its smaller steps would make
    // a million ring levels or more.
    const bool clean = residual && LevelBound(profile, least_step) < 1e6;
    RingRegion* root = BuildRingTree(profile, s, given ? &params->start : nullptr, entry,
                                     static_cast<int>(LevelBound(profile, clean ? least_step : s)),
                                     params->tool_radius, clean ? params->option_bits : 0);
    if (!root) {
      result = kPocketNoPasses;
      break;
    }
    if (!root->start_ring && (entry || given)) root->start_ring = InnermostRing(FirstLeafRegion(root));
    SetRingFlags(root, 0);
    if (given) {
      Point2 last;
      if (ToolPathLastPoint(path, &last)) {
        AddPointCommand(path, 0, kPathRetract, &last, nullptr);
        AddPointCommand(path, 0, kPathRapid, &last, &params->start);
      }
      AddPointCommand(path, 0, kPathPlunge, &params->start, nullptr);
    } else {
      Point2 p{0, 0};
      KernelLoop* entry_ring = root->start_ring ? root->start_ring
                                                : static_cast<KernelLoop*>(ListFirstData(root->rings));
      LoopStartPoint(entry_ring, &p);
      Point2 last;
      if (ToolPathLastPoint(path, &last)) {
        AddPointCommand(path, 0, kPathRetract, &last, nullptr);
        AddPointCommand(path, 0, kPathRapid, &last, &p);
      }
      AddPointCommand(path, 0, kPathPlunge, &p, nullptr);
    }
    CutFromStartRing(walk, root);
    result = CutRegion(walk, root);
    FreeRingRegion(root);
    if (result <= 0) break;
  }
  if (result > 0) FinishToolPath(path);
  params->start_given = given;
  params->entry_mode = entry;
  return result;
}

double CornerAllowance(const KernelList* loops, double distance, KernelEdge** edge) {
  KernelEdge* at = nullptr;
  const double theta = MinTurnAngleOfLoops(loops, &at);
  if (edge) *edge = at;
  return (1 + std::sin(theta / 2)) * distance;
}

}  // namespace kernel
