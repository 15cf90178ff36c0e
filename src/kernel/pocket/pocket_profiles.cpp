#include "kernel/pocket/pocket_profiles.h"

#include <cmath>

#include "kernel/loop/island_runs.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/loose_curves.h"
#include "kernel/loop/profile_booleans.h"
#include "kernel/loop/profile_nesting.h"
#include "kernel/loop/profile_offset.h"

namespace kernel {
namespace {

KernelProfile* ProfileOf(const ListNode* n) { return static_cast<KernelProfile*>(n->data); }

void FreeProfiles(KernelList* profiles) { ListDestroyWith(profiles, FreeProfileData); }

// Copies of every curve; null when a copy fails (nothing is left behind).
KernelList* CopyCurves(const KernelList* curves) {
  KernelList* copies = ListCreate();
  if (!copies) return nullptr;
  for (ListNode* n = ListFirst(curves); n; n = n->next) {
    KernelCurve* c = CopyCurve(static_cast<const KernelCurve*>(n->data));
    if (!c || !ListAppend(copies, c)) {
      if (c) FreeCurve(c);
      ListDestroyWith(copies, FreeCurveData);
      return nullptr;
    }
  }
  return copies;
}

// Sets the boundary mark (1 or 2) of every edge, the other mark cleared.
void SetBoundaryMarks(KernelList* profiles, uint32_t mark) {
  for (ListNode* p = ListFirst(profiles); p; p = p->next)
    for (ListNode* l = ListFirst(ProfileOf(p)->loops); l; l = l->next)
      for (ListNode* e = ListFirst(static_cast<KernelLoop*>(l->data)->edges); e; e = e->next) {
        auto* edge = static_cast<KernelEdge*>(e->data);
        edge->flags = (edge->flags & ~(kEdgeOuter | kEdgeIsland)) | mark;
      }
}

int BuildMarked(const KernelList* curves, const KernelList* cutouts, double distance, double join_tolerance,
                uint32_t mark, KernelList* out) {
  KernelList* copies = CopyCurves(curves);
  if (!copies) return kProfilesFailed;
  KernelList* profiles = ProfilesFromCurves(copies, nullptr, join_tolerance, nullptr);
  if (!profiles || ListCount(profiles) == 0) {
    FreeProfiles(profiles);
    ListDestroyWith(copies, FreeCurveData);
    return kProfilesNoLoop;
  }
  if (mark) SetBoundaryMarks(profiles, mark);
  const bool leftovers = ListCount(copies) > 0;
  ListDestroyWith(copies, FreeCurveData);
  const int r = SubtractGrownProfiles(profiles, cutouts, distance, join_tolerance, out);
  FreeProfiles(profiles);
  if (r <= 0) return r;
  return leftovers ? kProfilesBuiltWithLeftovers : kProfilesBuilt;
}

}  // namespace

int BuildProfiles(const KernelList* curves, const KernelList* cutouts, double distance, double join_tolerance,
                  KernelList* out) {
  return BuildMarked(curves, cutouts, distance, join_tolerance, 0, out);
}

int BuildProfilesAsOuter(const KernelList* curves, const KernelList* cutouts, double distance, double join_tolerance,
                         KernelList* out) {
  return BuildMarked(curves, cutouts, distance, join_tolerance, kEdgeOuter, out);
}

int BuildProfilesAsIsland(const KernelList* curves, const KernelList* cutouts, double distance, double join_tolerance,
                          KernelList* out) {
  return BuildMarked(curves, cutouts, distance, join_tolerance, kEdgeIsland, out);
}

int BuildProfilesWithIslands(const KernelList* outer_curves, const KernelList* island_curves, double island_distance,
                             uint8_t half_circles, const KernelList* cutouts, double distance, double join_tolerance,
                             KernelList* out) {
  KernelList* a = CopyCurves(outer_curves);
  KernelList* b = CopyCurves(island_curves);
  if (!a || !b) {
    ListDestroyWith(a, FreeCurveData);
    ListDestroyWith(b, FreeCurveData);
    return kProfilesFailed;
  }
  KernelList* profiles = ProfilesFromTwoCurveSets(a, kEdgeOuter, b, kEdgeIsland, join_tolerance, nullptr);
  const bool leftovers = ListCount(a) > 0 || ListCount(b) > 0;
  ListDestroyWith(a, FreeCurveData);
  ListDestroyWith(b, FreeCurveData);
  if (!profiles || ListCount(profiles) == 0) {
    FreeProfiles(profiles);
    return kProfilesNoLoop;
  }
  KernelList* offset = ListCreate();
  bool ok = offset != nullptr;
  for (ListNode* n = ListFirst(profiles); ok && n; n = n->next)
    ok = OffsetSecondSetRuns(ProfileOf(n), island_distance, half_circles, offset) != nullptr;
  FreeProfiles(profiles);
  if (!ok) {
    FreeProfiles(offset);
    return kProfilesFailed;
  }
  const int r = SubtractGrownProfiles(offset, cutouts, distance, join_tolerance, out);
  FreeProfiles(offset);
  if (r <= 0) return r;
  return leftovers ? kProfilesBuiltWithLeftovers : kProfilesBuilt;
}

int SubtractGrownProfiles(KernelList* profiles, const KernelList* cutouts, double distance, double join_tolerance,
                          KernelList* out) {
  if (!profiles || !out) return kProfilesFailed;
  if (ListCount(cutouts) == 0) {
    while (ListCount(profiles) > 0) {
      if (!ListAppend(out, ListFirstData(profiles))) return kProfilesFailed;
      ListRemoveFirst(profiles);
    }
    return kProfilesBuilt;
  }
  KernelList* copies = CopyCurves(cutouts);
  if (!copies) return kProfilesFailed;
  KernelList* sources = ProfilesFromCurves(copies, nullptr, join_tolerance, nullptr);
  ListDestroyWith(copies, FreeCurveData);
  KernelList* grown = ListCreate();
  if (!grown) {
    FreeProfiles(sources);
    return kProfilesFailed;
  }
  for (ListNode* n = ListFirst(sources); n; n = n->next) {
    if (!OffsetProfile(ProfileOf(n), std::fabs(distance), nullptr, grown)) {
      FreeProfiles(sources);
      FreeProfiles(grown);
      return kProfilesFailed;
    }
  }
  FreeProfiles(sources);
  for (ListNode* p = ListFirst(grown); p; p = p->next)
    for (ListNode* l = ListFirst(ProfileOf(p)->loops); l; l = l->next)
      for (ListNode* e = ListFirst(static_cast<KernelLoop*>(l->data)->edges); e; e = e->next)
        static_cast<KernelEdge*>(e->data)->flags |= kEdgeOuter;
  // Subtracting the grown profiles one after the other leaves the profile
  // minus their union.
  int r = kProfilesBuilt;
  for (ListNode* n = ListFirst(profiles); n; n = n->next)
    if (!SubtractProfiles(ProfileOf(n), grown, out)) r = kProfilesFailed;
  FreeProfiles(grown);
  return r;
}

namespace {

// Moves every loop of the list to loops_out, each minus the grown cut-out
// profiles when there are cut-out curves. False when that fails.
bool LoopsMinusCutouts(KernelList* loops, const KernelList* cutouts, double distance, double join_tolerance,
                       KernelList* loops_out) {
  if (ListCount(cutouts) == 0) {
    ListConcat(loops_out, loops);
    return true;
  }
  bool ok = true;
  while (ListCount(loops) > 0) {
    auto* loop = static_cast<KernelLoop*>(ListFirstData(loops));
    ListRemoveFirst(loops);
    KernelProfile* shell = ProfileOfLoop(loop);
    KernelList* one = shell ? ListCreate() : nullptr;
    KernelList* rest = one ? ListCreate() : nullptr;
    if (!rest || !ListAppend(one, shell)) {
      ListDestroy(rest);
      ListDestroy(one);
      if (shell) FreeProfileShell(shell);
      FreeLoop(loop);
      ok = false;
      continue;
    }
    ok = SubtractGrownProfiles(one, cutouts, distance, join_tolerance, rest) > 0 && ok;
    for (ListNode* n = ListFirst(rest); n; n = n->next) {
      KernelProfile* p = ProfileOf(n);
      auto* outer = static_cast<KernelLoop*>(ListFirstData(p->loops));
      if (!outer) continue;
      ListRemoveFirst(p->loops);
      outer->owner = nullptr;
      if (!ListAppend(loops_out, outer)) FreeLoop(outer);
    }
    FreeProfiles(rest);
    ListDestroy(one);
    FreeProfileShell(shell);
    FreeLoop(loop);
  }
  return ok;
}

}  // namespace

int BuildLoopsAndProfiles(const KernelList* curves, const KernelList* cutouts, double distance, const Point2* point,
                          double join_tolerance, KernelList* profiles_out, KernelList* loops_out) {
  KernelList* copies = CopyCurves(curves);
  if (!copies) return kProfilesFailed;
  KernelList* loops = LoopsFromCurves(nullptr, copies, nullptr, 0, join_tolerance);
  const bool leftovers = ListCount(copies) > 0;
  ListDestroyWith(copies, FreeCurveData);
  if (!loops) return kProfilesFailed;
  if (ListCount(loops) == 0) {
    ListDestroy(loops);
    return kProfilesNoLoop;
  }
  int r = kProfilesBuilt;
  if (profiles_out) {
    KernelList* closed = ListCreate();
    for (ListNode* n = ListFirst(loops); n && closed; n = n->next) {
      const auto* l = static_cast<const KernelLoop*>(n->data);
      if (!l->closed) continue;
      KernelLoop* c = CopyLoop(l);
      if (c && !ListAppend(closed, c)) FreeLoop(c);
    }
    KernelList* nested = closed ? NestLoops(closed, nullptr) : nullptr;
    ListDestroyWith(closed, FreeLoopData);
    r = nested ? SubtractGrownProfiles(nested, cutouts, distance, join_tolerance, profiles_out) : kProfilesFailed;
    FreeProfiles(nested);
    if (r > 0 && leftovers) r = kProfilesBuiltWithLeftovers;
  }
  if (loops_out) {
    if (point)
      for (ListNode* n = ListFirst(loops); n; n = n->next) {
        auto* l = static_cast<KernelLoop*>(n->data);
        if (!l->closed) OrientOpenLoopToward(l, point);
      }
    if (!LoopsMinusCutouts(loops, cutouts, distance, join_tolerance, loops_out) && r > 0) r = kProfilesFailed;
  }
  ListDestroyWith(loops, FreeLoopData);
  return r;
}

}  // namespace kernel
