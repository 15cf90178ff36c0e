#include "kernel/loop/profile_booleans.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "kernel/loop/boundary_healing.h"
#include "kernel/loop/cross_marks.h"
#include "kernel/base/curve_box.h"
#include "kernel/loop/loop_crossing.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/loop_pieces.h"
#include "kernel/loop/mark_sides.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"

namespace kernel {

namespace {

KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }

// Where a stretch of a loop lies against the other profile.
enum class StretchSide { kInside, kOutside, kSame, kOpposite, kUndecided };

// A place on a loop: edge number plus the fraction of the edge's parameter
// range run through, so that places sort in running order.
struct LoopPlace {
  double key;
  KernelEdge* edge;
  CurveParam param;
};

double EdgeFraction(const KernelEdge* e, double t) {
  const double s = EdgeStartParam(e).t, u = EdgeEndParam(e).t;
  return u == s ? 0 : std::clamp((t - s) / (u - s), 0.0, 1.0);
}

CurveParam EdgeParamAt(const KernelEdge* e, double fraction) {
  const double s = EdgeStartParam(e).t, u = EdgeEndParam(e).t;
  CurveParam q{s + (u - s) * fraction, 0};
  NormaliseEdgeParam(e, &q);
  return q;
}

StretchSide SideOfPoint(const KernelEdge* e, const CurveParam* q, const KernelProfile* other) {
  Point2 x;
  if (!EdgePointAt(e, q, &x)) return StretchSide::kUndecided;
  const int r = ClassifyPointAgainstProfile(other, &x);
  if (r == 0) return StretchSide::kInside;
  if (r == 1) return StretchSide::kOutside;
  if (r != 2) return StretchSide::kUndecided;
  CurveParam qo;
  Point2 foot, to, ts;
  const KernelEdge* eo = NearestPointOnProfile(other, &x, 1, &qo, &foot);
  if (!eo || !EdgeTangentAt(eo, &qo, &to) || !EdgeTangentAt(e, q, &ts)) return StretchSide::kUndecided;
  return VectorDot(&ts, &to) > 0 ? StretchSide::kSame : StretchSide::kOpposite;
}

// Cuts the loop at its marks (and at its start and end) into stretches and
// keeps those inside the other profile, and those running along its
// boundary in the same sense when `keep_same`. The mark list is not relied
// on for order: marks sitting at one joint may be listed on either edge.
void CollectLoopStretches(KernelLoop* loop, const KernelProfile* other, bool keep_same, KernelList* pieces) {
  std::vector<KernelEdge*> edges;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) edges.push_back(static_cast<KernelEdge*>(n->data));
  if (edges.empty()) return;
  const auto count = static_cast<int32_t>(edges.size());
  std::unordered_map<const KernelEdge*, int32_t> number;
  for (int32_t i = 0; i < count; ++i) number.emplace(edges[static_cast<size_t>(i)], i);
  std::vector<double> keys{0.0, static_cast<double>(count)};
  for (ListNode* n = loop->marks ? ListFirst(loop->marks) : nullptr; n; n = n->next) {
    const auto* m = static_cast<const CrossMark*>(n->data);
    const auto it = number.find(m->edge);
    if (it != number.end()) keys.push_back(it->second + EdgeFraction(m->edge, m->param.t));
  }
  std::sort(keys.begin(), keys.end());
  // Places closer than this in edge fractions are one place.
  constexpr double kSamePlace = 1e-9;
  auto place = [&](double key) {
    auto i = static_cast<int32_t>(std::floor(key));
    double f = key - i;
    if (i >= count) {
      i = count - 1;
      f = 1;
    }
    KernelEdge* e = edges[static_cast<size_t>(i)];
    return LoopPlace{key, e, EdgeParamAt(e, f)};
  };
  for (size_t k = 0; k + 1 < keys.size(); ++k) {
    const double k0 = keys[k];
    size_t next = k + 1;
    while (next < keys.size() && keys[next] - k0 <= kSamePlace) ++next;
    if (next >= keys.size()) break;
    const double k1 = keys[next];
    k = next - 1;
    // Probe the middle of the stretch's longest part on one edge, away from
    // the joints where other boundaries may meet it.
    double best_len = -1, probe = 0;
    for (auto i = static_cast<int32_t>(std::floor(k0)); i < count && i < k1; ++i) {
      const double lo = std::max(k0, static_cast<double>(i)), hi = std::min(k1, static_cast<double>(i + 1));
      if (hi - lo > best_len) {
        best_len = hi - lo;
        probe = (lo + hi) / 2;
      }
    }
    if (best_len <= 0) continue;
    const LoopPlace p = place(probe);
    const StretchSide side = SideOfPoint(p.edge, &p.param, other);
    if (side != StretchSide::kInside && !(keep_same && side == StretchSide::kSame)) continue;
    const LoopPlace from = place(k0), to = place(k1);
    CrossMark ma{}, mb{};
    ma.edge = from.edge;
    ma.param = from.param;
    mb.edge = to.edge;
    mb.param = to.param;
    LoopPiece* piece = NewLoopPiece(&ma, &mb);
    if (piece && !ListAppend(pieces, piece)) FreeLoopPiece(piece);
  }
}

// The region common to a and b: a's stretches inside b or along b's
// boundary in the same sense, and b's stretches inside a. Stretches along
// the boundary in opposite senses bound no common area and are dropped
// from both. Every stretch is classed by an inner point, so boundaries
// lying on top of each other, wholly or in part, need no crossing classes
// to agree with one another.
KernelList* ChosenStretches(KernelProfile* a, KernelProfile* b) {
  KernelList* pieces = ListCreate();
  if (!pieces) return nullptr;
  CrossProfiles(a, b);
  for (ListNode* n = ListFirst(a->loops); n; n = n->next) CollectLoopStretches(LoopOf(n), b, true, pieces);
  for (ListNode* n = ListFirst(b->loops); n; n = n->next) CollectLoopStretches(LoopOf(n), a, false, pieces);
  KernelList* out = AssembleLoops(pieces, nullptr);
  ListDestroyWith(pieces, FreeLoopPiece);
  return out;
}

// The stretches of a inside b (or shared with b in the same sense) and of b
// inside a, chained into loops and grouped into profiles. Each operand may
// be turned round first, which makes it stand for everything outside it:
// a ∩ b plain, a − b = a ∩ ~b, and a ∪ b = ~(~a ∩ ~b), whose loops are
// turned back.
KernelList* Common(const KernelProfile* a, const KernelProfile* b, bool complement_a, bool complement_b,
                   KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  if (!a || !b) return out;
  KernelProfile* ca = CopyProfile(a);
  KernelProfile* cb = CopyProfile(b);
  if (ca && cb) {
    // Operands a hair apart are mended first, so that the cutting finds
    // clean crossings.
    HealBooleanOperands(ca, cb);
    if (complement_a) ReverseLoops(ca->loops);
    if (complement_b) ReverseLoops(cb->loops);
    KernelList* loops = ChosenStretches(ca, cb);
    if (loops) {
      if (complement_a && complement_b) ReverseLoops(loops);
      BuildProfilesFromLoops(loops, out);
      ListDestroy(loops);
    }
  }
  FreeProfile(ca);
  FreeProfile(cb);
  return out;
}

}  // namespace

KernelList* UniteProfiles(const KernelProfile* a, const KernelProfile* b, KernelList* out) {
  return Common(a, b, true, true, out);
}

KernelList* SubtractProfile(const KernelProfile* a, const KernelProfile* b, KernelList* out) {
  return Common(a, b, false, true, out);
}

KernelList* IntersectProfiles(const KernelProfile* a, const KernelProfile* b, KernelList* out) {
  return Common(a, b, false, false, out);
}

KernelList* SubtractProfiles(const KernelProfile* profile, const KernelList* subtrahends, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  KernelList* work = ListCreate();
  KernelProfile* first = CopyProfile(profile);
  if (!work || !first || !ListAppend(work, first)) {
    FreeProfile(first);
    ListDestroy(work);
    return out;
  }
  for (ListNode* s = ListFirst(subtrahends); s && ListCount(work) > 0; s = s->next) {
    KernelList* next = ListCreate();
    if (!next) break;
    for (ListNode* w = ListFirst(work); w; w = w->next)
      SubtractProfile(static_cast<KernelProfile*>(w->data), static_cast<const KernelProfile*>(s->data), next);
    ListDestroyWith(work, FreeProfileData);
    work = next;
  }
  ListConcat(out, work);
  ListDestroy(work);
  return out;
}

KernelList* IntersectProfileWithEach(const KernelProfile* profile, const KernelList* others, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  for (ListNode* n = ListFirst(others); n; n = n->next)
    IntersectProfiles(profile, static_cast<const KernelProfile*>(n->data), out);
  return out;
}

int32_t ProfileEdgeCount(const KernelList* loops) {
  int32_t count = 0;
  for (ListNode* n = ListFirst(loops); n; n = n->next) count += ListCount(LoopOf(n)->edges);
  return count;
}

KernelList* UniteOverlappingProfiles(KernelList* profiles, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  std::vector<KernelProfile*> work;
  for (ListNode* n = ListFirst(profiles); n; n = n->next) work.push_back(static_cast<KernelProfile*>(n->data));
  ListClear(profiles);
  auto first_box = [](const KernelProfile* p) -> const CurveBox* {
    const auto* l = static_cast<const KernelLoop*>(ListFirstData(p->loops));
    return l ? &l->box : nullptr;
  };
  // Every round either merges two profiles into one or moves one to out.
  while (work.size() > 1) {
    std::stable_sort(work.begin(), work.end(), [](const KernelProfile* x, const KernelProfile* y) {
      return ProfileEdgeCount(x->loops) < ProfileEdgeCount(y->loops);
    });
    KernelProfile* r = work.front();
    bool merged = false;
    for (size_t i = 1; i < work.size() && !merged; ++i) {
      KernelProfile* s = work[i];
      const CurveBox* br = first_box(r);
      const CurveBox* bs = first_box(s);
      if (!br || !bs || !BoxesOverlap(br, bs)) continue;
      KernelList* u = UniteProfiles(r, s, nullptr);
      if (u && ListCount(u) == 1) {
        auto* united = static_cast<KernelProfile*>(ListFirstData(u));
        ListRemoveFirst(u);
        work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
        work.erase(work.begin());
        FreeProfile(r);
        FreeProfile(s);
        work.insert(work.begin(), united);
        merged = true;
      }
      ListDestroyWith(u, FreeProfileData);
    }
    if (!merged) {
      if (!ListAppend(out, r)) FreeProfile(r);
      work.erase(work.begin());
    }
  }
  for (KernelProfile* p : work)
    if (!ListAppend(out, p)) FreeProfile(p);
  return out;
}

}  // namespace kernel
