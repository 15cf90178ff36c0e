#include "kernel/loop/loop_transform.h"

#include <cmath>

#include "kernel/curve/curve_query.h"

namespace kernel {

namespace {

template <class Fn>
KernelLoop* EachEdge(KernelLoop* loop, Fn&& fn) {
  if (!loop) return nullptr;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) fn(static_cast<KernelEdge*>(n->data));
  UpdateLoopBox(loop);
  return loop;
}

template <class Fn>
KernelProfile* EachLoop(KernelProfile* profile, Fn&& fn) {
  if (!profile || !profile->loops) return nullptr;
  for (ListNode* n = ListFirst(profile->loops); n; n = n->next) fn(static_cast<KernelLoop*>(n->data));
  return profile;
}

}  // namespace

KernelEdge* TranslateEdge(KernelEdge* e, const Point2* v) {
  if (e && e->curve) TranslateCurve(e->curve, v);
  return e;
}

KernelLoop* TranslateLoop(KernelLoop* loop, const Point2* v) {
  return EachEdge(loop, [v](KernelEdge* e) { TranslateEdge(e, v); });
}

KernelProfile* TranslateProfile(KernelProfile* profile, const Point2* v) {
  return EachLoop(profile, [v](KernelLoop* l) { TranslateLoop(l, v); });
}

KernelEdge* MirrorEdge(KernelEdge* e, const Point2* point, const Point2* normal) {
  if (e && e->curve) MirrorCurve(e->curve, point, normal);
  return e;
}

KernelLoop* MirrorLoop(KernelLoop* loop, const Point2* point, const Point2* normal) {
  return EachEdge(loop, [=](KernelEdge* e) { MirrorEdge(e, point, normal); });
}

KernelCurve* RotateEdgeCS(KernelEdge* e, const Point2* centre, double cs, double sn) {
  if (!e || !e->curve) return nullptr;
  return RotateCurveCosSin(e->curve, centre, cs, sn);
}

KernelLoop* RotateLoopCS(KernelLoop* loop, const Point2* centre, double cs, double sn) {
  return EachEdge(loop, [=](KernelEdge* e) { RotateEdgeCS(e, centre, cs, sn); });
}

KernelLoop* RotateLoop(KernelLoop* loop, const Point2* centre, double angle) {
  return RotateLoopCS(loop, centre, std::cos(angle), std::sin(angle));
}

void RotateLoopList(KernelList* loops, const Point2* centre, double angle) {
  const double cs = std::cos(angle), sn = std::sin(angle);
  for (ListNode* n = ListFirst(loops); n; n = n->next) RotateLoopCS(static_cast<KernelLoop*>(n->data), centre, cs, sn);
}

KernelProfile* RotateProfileCS(KernelProfile* profile, const Point2* centre, double cs, double sn) {
  return EachLoop(profile, [=](KernelLoop* l) { RotateLoopCS(l, centre, cs, sn); });
}

KernelProfile* RotateProfile(KernelProfile* profile, const Point2* centre, double angle) {
  return RotateProfileCS(profile, centre, std::cos(angle), std::sin(angle));
}

KernelEdge* TransformEdge(KernelEdge* e, const AffineTransform* m) {
  if (e && e->curve) TransformCurve(e->curve, m);
  return e;
}

KernelLoop* TransformLoop(KernelLoop* loop, const AffineTransform* m) {
  return EachEdge(loop, [m](KernelEdge* e) { TransformEdge(e, m); });
}

KernelProfile* TransformProfile(KernelProfile* profile, const AffineTransform* m) {
  return EachLoop(profile, [m](KernelLoop* l) { TransformLoop(l, m); });
}

}  // namespace kernel
