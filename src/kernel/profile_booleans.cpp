#include "kernel/profile_booleans.h"

#include <algorithm>
#include <vector>

#include "kernel/cross_marks.h"
#include "kernel/curve_box.h"
#include "kernel/loop_orientation.h"
#include "kernel/loop_pieces.h"
#include "kernel/mark_sides.h"
#include "kernel/profile_offset.h"

namespace kernel {

namespace {

KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }

// A stretch of b inside a that does not also run along a's boundary: the
// shared stretches come from a alone.
bool InsideNotShared(const CrossMark* a, const CrossMark* b) {
  return PieceRuleLeft(a, b) && !(a->flags & (kMarkAfterSame | kMarkAfterOpposite)) &&
         !(b->flags & (kMarkBeforeSame | kMarkBeforeOpposite));
}

KernelList* ChosenStretches(KernelList* a, KernelList* b) {
  KernelList* pieces = ListCreate();
  if (!pieces) return nullptr;
  CollectPiecesOfList(a, PieceRuleLeftOrSame, pieces);
  CollectPiecesOfList(b, InsideNotShared, pieces);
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
    if (complement_a) ReverseLoops(ca->loops);
    if (complement_b) ReverseLoops(cb->loops);
    CombineProfileMarks(ca, cb);
    KernelList* loops = ChosenStretches(ca->loops, cb->loops);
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
