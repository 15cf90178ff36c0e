#include "kernel/loop/profile_boolean_chains.h"

#include <initializer_list>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/profile_booleans.h"
#include "kernel/loop/profile_nesting.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"

namespace kernel {

namespace {

KernelProfile* ProfileOf(const ListNode* n) { return static_cast<KernelProfile*>(n->data); }

// Copies of every profile of the list; null when one fails.
KernelList* CopyProfiles(const KernelList* profiles) {
  KernelList* out = ListCreate();
  for (ListNode* n = ListFirst(profiles); n && out; n = n->next) {
    KernelProfile* c = CopyProfile(ProfileOf(n));
    if (!c || !ListAppend(out, c)) {
      FreeProfile(c);
      ListDestroyWith(out, FreeProfileData);
      out = nullptr;
    }
  }
  return out;
}

}  // namespace

KernelList* SubtractUnitedProfiles(const KernelProfile* profile, const KernelList* profiles, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  KernelList* copies = CopyProfiles(profiles);
  KernelList* united = copies ? UniteOverlappingProfiles(copies, nullptr) : nullptr;
  if (united) SubtractProfiles(profile, united, out);
  ListDestroyWith(united, FreeProfileData);
  ListDestroyWith(copies, FreeProfileData);
  return out;
}

KernelList* SubtractProfilesFromLoop(KernelLoop* loop, const KernelList* profiles, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  if (!loop) return out;
  // The shell must not claim the loop: its owner stays as it was.
  void* owner = loop->owner;
  KernelProfile* shell = ProfileOfLoop(loop);
  loop->owner = owner;
  if (!shell) return out;
  SubtractProfiles(shell, profiles, out);
  FreeProfileShell(shell);
  return out;
}

KernelList* SubtractLoopsFromLoop(KernelLoop* loop, const KernelList* loops, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  KernelList* shells = ListCreate();
  if (!shells) return out;
  for (ListNode* n = ListFirst(loops); n; n = n->next) {
    auto* l = static_cast<KernelLoop*>(n->data);
    void* owner = l->owner;
    KernelProfile* s = ProfileOfLoop(l);
    l->owner = owner;
    if (s && !ListAppend(shells, s)) FreeProfileShell(s);
  }
  SubtractProfilesFromLoop(loop, shells, out);
  for (ListNode* n = ListFirst(shells); n; n = n->next) FreeProfileShell(ProfileOf(n));
  ListDestroy(shells);
  return out;
}

KernelList* UniteProfileWith(const KernelProfile* profile, const KernelList* profiles, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  KernelList* work = ListCreate();
  KernelProfile* first = CopyProfile(profile);
  if (!work || !first || !ListAppend(work, first)) {
    FreeProfile(first);
    ListDestroy(work);
    return out;
  }
  for (ListNode* s = ListFirst(profiles); s && ListCount(work) > 0; s = s->next) {
    KernelList* next = UniteProfiles(ProfileOf(ListFirst(work)), ProfileOf(s), nullptr);
    if (!next) break;
    for (ListNode* w = ListFirst(work)->next; w; w = w->next) {
      KernelProfile* c = CopyProfile(ProfileOf(w));
      if (c && !ListAppend(next, c)) FreeProfile(c);
    }
    ListDestroyWith(work, FreeProfileData);
    work = next;
  }
  ListConcat(out, work);
  ListDestroy(work);
  return out;
}

KernelList* IntersectProfileWithEachInPlace(const KernelProfile* profile, KernelList* profiles) {
  if (!profiles) return nullptr;
  KernelList* results = IntersectProfileWithEach(profile, profiles, nullptr);
  if (!results) return profiles;
  while (ListCount(profiles) > 0) {
    FreeProfile(ProfileOf(ListFirst(profiles)));
    ListRemoveFirst(profiles);
  }
  ListConcat(profiles, results);
  ListDestroy(results);
  return profiles;
}

KernelList* IntersectAllProfiles(const KernelList* profiles, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  ListNode* n = ListFirst(profiles);
  if (!n) return out;
  KernelList* work = ListCreate();
  KernelProfile* first = CopyProfile(ProfileOf(n));
  if (!work || !first || !ListAppend(work, first)) {
    FreeProfile(first);
    ListDestroy(work);
    return out;
  }
  for (n = n->next; n && ListCount(work) > 0; n = n->next) {
    KernelList* next = ListCreate();
    if (!next) break;
    for (ListNode* w = ListFirst(work); w; w = w->next) IntersectProfiles(ProfileOf(w), ProfileOf(n), next);
    ListDestroyWith(work, FreeProfileData);
    work = next;
  }
  ListConcat(out, work);
  ListDestroy(work);
  return out;
}

KernelProfile* BandAroundEdge(const KernelEdge* edge, double distance) {
  if (!edge || !edge->curve) return nullptr;
  KernelList* curves = ListCreate();
  if (!curves) return nullptr;
  KernelCurve* c = CopyCurve(edge->curve);
  KernelCurve* o = NewOffsetCurve(edge->curve, distance);
  Point2 cs, ce, os, oe;
  KernelCurve* l0 = nullptr;
  KernelCurve* l1 = nullptr;
  if (c && o && CurveStartPoint(c, &cs) && CurveEndPoint(c, &ce) && CurveStartPoint(o, &os) &&
      CurveEndPoint(o, &oe)) {
    l0 = NewLineCurve(&cs, &os);
    l1 = NewLineCurve(&ce, &oe);
  }
  KernelProfile* p = nullptr;
  if (c && o && l0 && l1) {
    ListAppend(curves, c);
    ListAppend(curves, o);
    ListAppend(curves, l0);
    ListAppend(curves, l1);
    p = ProfileFromCurves(curves, nullptr, 10 * BaseTolerance());
  } else {
    for (KernelCurve* k : {c, o, l0, l1})
      if (k) FreeCurve(k);
  }
  ListDestroyWith(curves, FreeCurveData);
  return p;
}

KernelList* BandsAroundLoop(const KernelLoop* loop, double distance) {
  KernelList* out = ListCreate();
  for (ListNode* n = loop && out ? ListFirst(loop->edges) : nullptr; n; n = n->next) {
    KernelProfile* b = BandAroundEdge(static_cast<const KernelEdge*>(n->data), distance);
    if (b && !ListAppend(out, b)) FreeProfile(b);
  }
  return out;
}

KernelList* UniteLoopBands(const KernelLoop* loop, double distance, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  KernelList* bands = BandsAroundLoop(loop, distance);
  KernelList* united = bands ? UniteOverlappingProfiles(bands, nullptr) : nullptr;
  ListDestroyWith(united, FreeProfileData);
  ListDestroyWith(bands, FreeProfileData);
  return out;
}

}  // namespace kernel
