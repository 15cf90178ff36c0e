#include "cadlib/base/ci_curve_split.h"

#include <cmath>
#include <algorithm>
#include <functional>
#include <numbers>
#include <new>
#include <vector>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_location.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_sort.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

namespace {
template <class T>
T* NewRecord(const T& value) {
  return new (GetMem(sizeof(T))) T(value);
}

double AngleOf(const TciArcR& arc, const TFPoint& p) { return GetAngleByPoints(arc.Center, p); }

TciArcR WithAngles(const TciArcR& arc, double s, double e) {
  TciArcR r = arc;
  r.AngleS = s;
  r.AngleE = e;
  return r;
}

double Dist2(const TFPoint& a, const TFPoint& b) {
  double dx = a.X - b.X, dy = a.Y - b.Y, dz = a.Z - b.Z;
  return dx * dx + dy * dy + dz * dz;
}

/// The crossings that pass the guard, in order.
int Filter(int n, TFPoint* pts, const std::function<bool(const TFPoint&)>& keep) {
  int k = 0;
  for (int i = 0; i < n && i < 2; ++i)
    if (keep(pts[i])) pts[k++] = pts[i];
  return k;
}

template <class Piece, class SafeSplit>
bool SplitPtsToList(const Piece& piece, const TFPoint* points, int n, TList* list, SafeSplit split) {
  if (!list) return false;
  list->Add(NewRecord(piece));
  bool any = false;
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < list->Count(); ++i) {
      Piece* r1 = nullptr;
      Piece* r2 = nullptr;
      if (split(*static_cast<Piece*>(list->Get(i)), points[k], r1, r2)) {
        FreeMem(list->Get(i));
        list->Put(i, r1);
        list->Insert(i + 1, r2);
        any = true;
        break;
      }
    }
  }
  if (!any) ClearRecordList(list, true);
  return any;
}
}  // namespace

TciCurveLink* CreatePciCurveLink(uint8_t flags) {
  auto* link = new (GetMem(sizeof(TciCurveLink))) TciCurveLink;
  link->Flags = flags;
  return link;
}

static const TClassInfo kItemLnk{"TciItemLnk", TObject::StaticClass()};
TClass TciItemLnk::StaticClass() { return &kItemLnk; }

bool CheckLinePnt(const TciLine& line, const TFPoint& p) {
  auto d2 = [&](const TFPoint& q) { return (q.X - p.X) * (q.X - p.X) + (q.Y - p.Y) * (q.Y - p.Y); };
  return d2(line.Point1) > 1e-6 && d2(line.Point2) > 1e-6;
}

bool CheckArcPnt(const TciArcR& arc, const TFPoint& p) {
  double a = AngleOf(arc, p);
  return std::fabs(a - arc.AngleS) > 0.001 && std::fabs(a - arc.AngleE) > 0.001;
}

void SplitLinePt(const TciLine& line, const TFPoint& p, TciLine& r1, TciLine& r2) {
  r1 = MakeLine(line.Point1, p);
  r2 = MakeLine(p, line.Point2);
}

void SplitLinePt2(const TciLine& line, const TFPoint& x1, const TFPoint& x2, TciLine& r1, TciLine& r2,
                  TciLine& r3) {
  bool firstNearer = Dist2(line.Point1, x1) < Dist2(line.Point1, x2);
  const TFPoint& nearP = firstNearer ? x1 : x2;
  const TFPoint& farP = firstNearer ? x2 : x1;
  r1 = MakeLine(line.Point1, nearP);
  r2 = MakeLine(nearP, farP);
  r3 = MakeLine(farP, line.Point2);
}

void SplitArcPt(const TciArcR& arc, const TFPoint& p, TciArcR& r1, TciArcR& r2) {
  double t = AngleOf(arc, p);
  r1 = WithAngles(arc, arc.AngleS, t);
  r2 = WithAngles(arc, t, arc.AngleE);
}

void SplitArcPt2(const TciArcR& arc, const TFPoint& x1, const TFPoint& x2, TciArcR& r1, TciArcR& r2,
                 TciArcR& r3) {
  double t1 = AngleOf(arc, x1), t2 = AngleOf(arc, x2);
  bool secondNearer = IsAngleInAngles(t2, arc.AngleS, t1);
  double nearA = secondNearer ? t2 : t1, farA = secondNearer ? t1 : t2;
  r1 = WithAngles(arc, arc.AngleS, nearA);
  r2 = WithAngles(arc, nearA, farA);
  r3 = WithAngles(arc, farA, arc.AngleE);
}

bool SafeSplitLinePt(const TciLine& line, const TFPoint& p, TciLine*& r1, TciLine*& r2) {
  if (!CheckLinePnt(line, p) || !IsPointOnSegment(line, p, 1e-9)) return false;
  r1 = NewRecord(TciLine{});
  r2 = NewRecord(TciLine{});
  SplitLinePt(line, p, *r1, *r2);
  return true;
}

bool SafeSplitArcPt(const TciArcR& arc, const TFPoint& p, TciArcR*& r1, TciArcR*& r2) {
  if (!CheckArcPnt(arc, p) || !IsPointOnArcAP(arc, p)) return false;
  r1 = NewRecord(TciArcR{});
  r2 = NewRecord(TciArcR{});
  SplitArcPt(arc, p, *r1, *r2);
  return true;
}

bool SafeSplitLinePtsToList(const TciLine& line, const TFPoint* points, int n, TList* list) {
  return SplitPtsToList(line, points, n, list, SafeSplitLinePt);
}

bool SafeSplitArcPtsToList(const TciArcR& arc, const TFPoint* points, int n, TList* list) {
  return SplitPtsToList(arc, points, n, list, SafeSplitArcPt);
}

int SplitLineWithLine(const TciLine& l1, const TciLine& l2, TciLine& r1, TciLine& r2) {
  TFPoint x;
  if (!IsCrossSegments(l1, l2, &x) || !CheckLinePnt(l1, x)) return 0;
  SplitLinePt(l1, x, r1, r2);
  return 1;
}

int SplitLineWithArc(const TciLine& line, const TciArcR& arc, TciLine& r1, TciLine& r2, TciLine& r3) {
  TFPoint pts[2];
  int n = IsCrossArcAndSegmentAP(arc, line, &pts[0], &pts[1]);
  n = Filter(n, pts, [&](const TFPoint& p) { return CheckLinePnt(line, p); });
  if (n == 1) SplitLinePt(line, pts[0], r1, r2);
  if (n == 2) SplitLinePt2(line, pts[0], pts[1], r1, r2, r3);
  return n;
}

namespace {
int SplitArcAt(const TciArcR& arc, int n, TFPoint* pts, TciArcR& r1, TciArcR& r2, TciArcR& r3,
               TFPoint* p1, TFPoint* p2) {
  n = Filter(n, pts, [&](const TFPoint& p) { return CheckArcPnt(arc, p); });
  if (n == 1) SplitArcPt(arc, pts[0], r1, r2);
  if (n == 2) SplitArcPt2(arc, pts[0], pts[1], r1, r2, r3);
  if (n >= 1 && p1) *p1 = pts[0];
  if (n == 2 && p2) *p2 = pts[1];
  return n;
}
}  // namespace

int SplitArcWithLine(const TciArcR& arc, const TciLine& line, TciArcR& r1, TciArcR& r2, TciArcR& r3,
                     TFPoint* p1, TFPoint* p2) {
  TFPoint pts[2];
  int n = IsCrossArcAndSegmentAP(arc, line, &pts[0], &pts[1]);
  return SplitArcAt(arc, n, pts, r1, r2, r3, p1, p2);
}

int SplitArcWithArc(const TciArcR& a, const TciArcR& b, TciArcR& r1, TciArcR& r2, TciArcR& r3) {
  TFPoint pts[2];
  int n = IsCrossArcsAP(a, b, &pts[0], &pts[1]);
  return SplitArcAt(a, n, pts, r1, r2, r3, nullptr, nullptr);
}

int SplitCircleWithLine(const TFPoint& center, double radius, const TciLine& seg, TciArcR& a1,
                        TciArcR& a2) {
  TFPoint p1, p2;
  int n = IsCrossCircleAndSegmentCR(center, radius, seg, &p1, &p2);
  TciArcR base;
  base.Center = center;
  base.Radius = radius;
  if (n == 2) {
    double s = GetAngleByPoints(center, p1), e = GetAngleByPoints(center, p2);
    a1 = WithAngles(base, s, e);
    a2 = WithAngles(base, e, s);
    return 2;
  }
  if (n == 1 && IsCrossCircleAndLineCR(center, radius, seg, nullptr, nullptr) == 1) {
    double s = GetAngleByPoints(center, p1);
    a1 = WithAngles(base, s, s + 360);
    return 1;
  }
  return 0;
}

bool DSplitLineAndLine(const TciLine& l1, const TciLine& l2, TList* list1, TList* list2) {
  TFPoint x;
  if (!list1 || !list2 || !IsCrossSegments(l1, l2, &x)) return false;
  SafeSplitLinePtsToList(l1, &x, 1, list1);
  SafeSplitLinePtsToList(l2, &x, 1, list2);
  return true;
}

int DSplitLineAndArc(const TciLine& line, const TciArcR& arc, TList* list1, TList* list2) {
  if (!list1 || !list2) return 0;
  TFPoint pts[2];
  int n = IsCrossArcAndSegmentAP(arc, line, &pts[0], &pts[1]);
  if (n <= 0) return 0;
  if (n > 2) n = 2;
  SafeSplitLinePtsToList(line, pts, n, list1);
  SafeSplitArcPtsToList(arc, pts, n, list2);
  return n;
}

int DSplitArcAndArc(const TciArcR& arc1, const TciArcR& arc2, TList* list1, TList* list2) {
  if (!list1 || !list2) return 0;
  TFPoint pts[2];
  int n = IsCrossArcsAP(arc1, arc2, &pts[0], &pts[1]);
  if (n <= 0) return 0;
  if (n > 2) n = 2;
  SafeSplitArcPtsToList(arc1, pts, n, list1);
  SafeSplitArcPtsToList(arc2, pts, n, list2);
  return n;
}

TciLine GetUnionLine(const TciLine& l1, const TciLine& l2) {
  TFPoint pts[4] = {l1.Point1, l1.Point2, l2.Point1, l2.Point2};
  TList list;
  for (TFPoint& p : pts) list.Add(&p);
  QSortList(&list, ProcCompareFPointByX);
  auto at = [&](int i) { return *static_cast<TFPoint*>(list.Get(i)); };
  if (IsEqual(at(0).X, at(3).X, 1e-9)) {
    QSortList(&list, ProcCompareFPointByY);
    if (IsEqual(at(0).Y, at(3).Y, 1e-9)) return MakeLine(at(0), at(0));
  }
  return MakeLine(at(0), at(3));
}

bool UnionArcWithArc(const TciArcR& a1, const TciArcR& a2, TciArcR& r) {
  if (!IsEqualFPoints(a1.Center, a2.Center, 1e-6) || !IsEqual(a1.Radius, a2.Radius, 1e-6)) return false;
  r = a1;
  if (IsAngleInAnglesAP(a1, a2.AngleS)) {
    r.AngleE = a2.AngleE;
    return true;
  }
  if (IsAngleInAnglesAP(a1, a2.AngleE)) {
    r.AngleS = a2.AngleS;
    return true;
  }
  auto norm = [&](double a) { return GetAngleByPoints(a1.Center, GetPointOnCircle(a1.Center, a1.Radius, a)); };
  double s1 = norm(a1.AngleS), e1 = norm(a1.AngleE), s2 = norm(a2.AngleS), e2 = norm(a2.AngleE);
  double g[4] = {std::fabs(s1 - s2), std::fabs(s1 - e2), std::fabs(e1 - s2), std::fabs(e1 - e2)};
  int best = 0;
  for (int i = 1; i < 4; ++i)
    if (g[i] < g[best]) best = i;
  switch (best) {
    case 0: r.AngleS = a2.AngleE; break;
    case 1: r.AngleS = a2.AngleS; break;
    case 2: r.AngleE = a2.AngleE; break;
    default: r.AngleE = a2.AngleS; break;
  }
  r.AngleS = double(ciMod(r.AngleS, 360));
  r.AngleE = double(ciMod(r.AngleE, 360));
  if (r.AngleE < r.AngleS) r.AngleE += 360;
  return true;
}

// ---- copiers and getters ----

namespace {
void AddPoint(TFPointList* list, const TFPoint& p, bool append) {
  if (append)
    AddLastFPointUnique(list, p);
  else
    AddFirstFPointUnique(list, p);
}

bool IsArc(const TF2DCurveEx& c) { return (c.Flags & cnstCurveExArc) != 0; }

void ArcRange(const TF2DCurveEx& c, double& s, double& e) {
  s = c.AngleS;
  e = c.AngleE;
  if (s > e) s -= 360 * std::nearbyint(s / 360);
  if (e < s) e += 360;
}

TFPoint ArcPoint(const TF2DCurveEx& c, double angle) {
  double a = angle * std::numbers::pi / 180;
  return MakeFPoint(c.X1 + c.Y2 * std::cos(a), c.Y1 + c.Y2 * std::sin(a), 0);
}

void CopyArc(const TF2DCurveEx& c, TFPointList* list, bool append, bool backward) {
  double s, e;
  ArcRange(c, s, e);
  const int n = GetNumberOfCircleParts();
  for (int i = 0; i <= n; ++i) {
    double t = double(i) / n;
    double a = backward ? e + (s - e) * t : s + (e - s) * t;
    AddPoint(list, ArcPoint(c, a), append);
  }
}
}  // namespace

void CopyForwardPciLine(const void* line, TFPointList* list, bool append) {
  auto* l = static_cast<const TciLine*>(line);
  AddPoint(list, l->Point1, append);
  AddPoint(list, l->Point2, append);
}

void CopyBackwardPciLine(const void* line, TFPointList* list, bool append) {
  auto* l = static_cast<const TciLine*>(line);
  AddPoint(list, l->Point2, append);
  AddPoint(list, l->Point1, append);
}

void CopyForwardPF2DCurveEx(const void* curve, TFPointList* list, bool append) {
  auto* c = static_cast<const TF2DCurveEx*>(curve);
  if (IsArc(*c)) {
    CopyArc(*c, list, append, false);
    return;
  }
  AddPoint(list, MakeFPoint(c->X1, c->Y1, 0), append);
  AddPoint(list, MakeFPoint(c->X2, c->Y2, 0), append);
}

void CopyBackwardPF2DCurveEx(const void* curve, TFPointList* list, bool append) {
  auto* c = static_cast<const TF2DCurveEx*>(curve);
  if (IsArc(*c)) {
    CopyArc(*c, list, append, true);
    return;
  }
  AddPoint(list, MakeFPoint(c->X2, c->Y2, 0), append);
  AddPoint(list, MakeFPoint(c->X1, c->Y1, 0), append);
}

TFPoint GetPoint1OfPciLine(const void* line) { return static_cast<const TciLine*>(line)->Point1; }
TFPoint GetPoint2OfPciLine(const void* line) { return static_cast<const TciLine*>(line)->Point2; }

TFPoint GetPoint1OfPF2DCurveEx(const void* curve) {
  auto* c = static_cast<const TF2DCurveEx*>(curve);
  return IsArc(*c) ? ArcPoint(*c, c->AngleS) : MakeFPoint(c->X1, c->Y1, 0);
}

TFPoint GetPoint2OfPF2DCurveEx(const void* curve) {
  auto* c = static_cast<const TF2DCurveEx*>(curve);
  return IsArc(*c) ? ArcPoint(*c, c->AngleE) : MakeFPoint(c->X2, c->Y2, 0);
}

void SortBoundariesLists(TList* source, TList* dest, TciObjProcGetFPoint first,
                         TciObjProcGetFPoint second, TciCopyPieceProc forward,
                         TciCopyPieceProc backward, bool release) {
  if (!source || !dest) return;
  auto takeOut = [&](int i) {
    if (release) FreeMem(source->Get(i));
    source->Delete(i);
  };
  auto eq = [](const TFPoint& a, const TFPoint& b) { return IsEqualFPoints2D(a, b, 1e-9); };
  while (source->Count() > 0) {
    auto* chain = new TFPointList;
    chain->SetCapacity(source->Count());
    dest->Add(chain);
    forward(source->Get(0), chain, true);
    takeOut(0);
    for (bool found = true; found;) {
      found = false;
      for (int i = 0; i < source->Count(); ++i) {
        void* piece = source->Get(i);
        if (eq(first(piece), chain->GetLast())) {
          forward(piece, chain, true);
        } else if (eq(second(piece), chain->GetLast())) {
          backward(piece, chain, true);
        } else {
          continue;
        }
        takeOut(i);
        found = true;
        break;
      }
    }
    for (bool found = true; found;) {
      found = false;
      for (int i = 0; i < source->Count(); ++i) {
        void* piece = source->Get(i);
        if (eq(first(piece), chain->GetFirst())) {
          forward(piece, chain, false);
        } else if (eq(second(piece), chain->GetFirst())) {
          backward(piece, chain, false);
        } else {
          continue;
        }
        takeOut(i);
        found = true;
        break;
      }
    }
  }
}

// ---- loop search ----

namespace {
bool IsLinkArc(const TciCurveLink* l) { return (l->Flags & cnstLinkArc) != 0; }

TFPoint LinkEnd(const TciCurveLink* l, bool second) {
  if (IsLinkArc(l)) return GetPointOnCircle(l->Arc.Center, l->Arc.Radius, second ? l->Arc.AngleE : l->Arc.AngleS);
  return second ? l->Line.Point2 : l->Line.Point1;
}

/// Cuts link i at its crossings with link j; true when it was cut.
bool CutLink(TList* source, int i, int j) {
  auto* a = static_cast<TciCurveLink*>(source->Get(i));
  auto* b = static_cast<TciCurveLink*>(source->Get(j));
  int n = 0;
  if (!IsLinkArc(a)) {
    TciLine r[3];
    n = IsLinkArc(b) ? SplitLineWithArc(a->Line, b->Arc, r[0], r[1], r[2])
                     : SplitLineWithLine(a->Line, b->Line, r[0], r[1]);
    if (n == 0) return false;
    a->Line = r[0];
    for (int k = 1; k <= n; ++k) {
      TciCurveLink* piece = CreatePciCurveLink(a->Flags);
      piece->Value = a->Value;
      piece->Line = r[k];
      source->Add(piece);
    }
  } else {
    TciArcR r[3];
    n = IsLinkArc(b) ? SplitArcWithArc(a->Arc, b->Arc, r[0], r[1], r[2])
                     : SplitArcWithLine(a->Arc, b->Line, r[0], r[1], r[2]);
    if (n == 0) return false;
    a->Arc = r[0];
    for (int k = 1; k <= n; ++k) {
      TciCurveLink* piece = CreatePciCurveLink(a->Flags);
      piece->Value = a->Value;
      piece->Arc = r[k];
      source->Add(piece);
    }
  }
  return true;
}

bool ByAddress(const TciItemLnk* a, const TciItemLnk* b) {
  return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
}

void InsertByAddress(std::vector<TciItemLnk*>& v, TciItemLnk* item) {
  v.insert(std::upper_bound(v.begin(), v.end(), item, ByAddress), item);
}

TciItemLnk* Vertex(std::vector<TciItemLnk*>& vertices, const TFPoint& p) {
  for (TciItemLnk* v : vertices)
    if (IsEqualFPoints(v->Point, p, 1e-6)) return v;
  auto* v = new TciItemLnk;
  v->Point = p;
  InsertByAddress(vertices, v);
  return v;
}

TciCurveLink* LinkAt(const TciItemLnk* v, int i) { return static_cast<TciCurveLink*>(v->Links.Get(i)); }

void WriteLoop(const std::vector<TciItemLnk*>& path, TList* dest) {
  auto* loop = new TFPointList;
  dest->Add(loop);
  for (std::size_t k = 0; k < path.size(); ++k) {
    TciItemLnk* cur = path[k];
    TciItemLnk* next = path[(k + 1) % path.size()];
    for (int i = 0; i < cur->Links.Count(); ++i) {
      TciCurveLink* l = LinkAt(cur, i);
      if (!(l->Flags & cnstLinkOnPath) || (l->Flags & cnstLinkWritten)) continue;
      if (!((l->Vertex1 == cur && l->Vertex2 == next) || (l->Vertex1 == next && l->Vertex2 == cur))) continue;
      l->Flags |= cnstLinkWritten;
      TF2DCurveEx c;
      if (IsLinkArc(l)) {
        c.Flags = cnstCurveExArc;
        c.X1 = l->Arc.Center.X;
        c.Y1 = l->Arc.Center.Y;
        c.X2 = l->Arc.Center.Z;
        c.Y2 = l->Arc.Radius;
        c.AngleS = l->Arc.AngleS;
        c.AngleE = l->Arc.AngleE;
      } else {
        c.X1 = l->Line.Point1.X;
        c.Y1 = l->Line.Point1.Y;
        c.X2 = l->Line.Point2.X;
        c.Y2 = l->Line.Point2.Y;
      }
      if (l->Vertex1 == cur)
        CopyForwardPF2DCurveEx(&c, loop, true);
      else
        CopyBackwardPF2DCurveEx(&c, loop, true);
      break;
    }
  }
  for (TciItemLnk* v : path)
    for (int i = 0; i < v->Links.Count(); ++i) LinkAt(v, i)->Flags &= uint8_t(~cnstLinkWritten);
}

/// Depth-first search for loops through path.front(), run with an explicit
/// stack so that long chains of pieces cannot exhaust the call stack. Each
/// frame tries the links of its vertex in list order; a link stays marked
/// as on the path while the search continues beyond it.
bool SearchLoops(TciItemLnk* start, std::vector<TciItemLnk*>& path, TList* dest) {
  struct Frame {
    TciItemLnk* Vertex;
    int Next;
    TciCurveLink* Active;
    bool Found;
  };
  std::vector<Frame> stack;
  path.push_back(start);
  stack.push_back({start, 0, nullptr, false});
  bool result = false;
  while (!stack.empty()) {
    const std::size_t top = stack.size() - 1;
    if (stack[top].Active) {  // back from the search beyond this link
      stack[top].Active->Flags &= uint8_t(~cnstLinkOnPath);
      stack[top].Active = nullptr;
      ++stack[top].Next;
    }
    TciItemLnk* v = stack[top].Vertex;
    if (stack[top].Next >= v->Links.Count()) {
      const bool found = stack[top].Found;
      path.pop_back();
      stack.pop_back();
      if (stack.empty())
        result = found;
      else if (found)
        stack.back().Found = true;
      continue;
    }
    TciCurveLink* l = LinkAt(v, stack[top].Next);
    if (l->Flags & cnstLinkOnPath) {
      ++stack[top].Next;
      continue;
    }
    l->Flags |= cnstLinkOnPath;
    if (path.size() >= 2 && (l->Vertex1 == path.front() || l->Vertex2 == path.front())) {
      WriteLoop(path, dest);
      stack[top].Found = true;
      l->Flags &= uint8_t(~cnstLinkOnPath);
      ++stack[top].Next;
      continue;
    }
    TciItemLnk* other = l->Vertex1 == v ? l->Vertex2 : l->Vertex1;
    if (!other) {
      l->Flags &= uint8_t(~cnstLinkOnPath);
      ++stack[top].Next;
      continue;
    }
    stack[top].Active = l;
    path.push_back(other);
    stack.push_back({other, 0, nullptr, false});
  }
  return result;
}
}  // namespace

void SortBoundariesAsCurve(TList* source, TList* dest) {
  if (!source || !dest) return;
  // 1. cut every piece where it crosses another, until nothing changes; the
  // pass count is bounded so that numerically unstable input still ends
  for (int pass = 0; pass < 1000; ++pass) {
    bool any = false;
    const int n = source->Count();
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (i != j && CutLink(source, i, j)) any = true;
    if (!any) break;
  }
  // 2. graph
  std::vector<TciItemLnk*> vertices;
  for (int i = 0; i < source->Count(); ++i) {
    auto* l = static_cast<TciCurveLink*>(source->Get(i));
    TFPoint p1 = LinkEnd(l, false), p2 = LinkEnd(l, true);
    TciItemLnk* v1 = Vertex(vertices, p1);
    if (IsEqualFPoints2D(p1, p2, 1e-9)) {
      l->Vertex1 = l->Vertex2 = v1;
      v1->Links.Add(l);
      continue;
    }
    TciItemLnk* v2 = Vertex(vertices, p2);
    l->Vertex1 = v1;
    l->Vertex2 = v2;
    v1->Links.Add(l);
    v2->Links.Add(l);
  }
  // 3. loops per connected part
  std::vector<TciItemLnk*> remaining = vertices;
  std::vector<TciItemLnk*> path;
  while (!remaining.empty()) {
    std::vector<TciItemLnk*> part, stack{remaining.front()};
    auto take = [&](TciItemLnk* v) {
      auto it = std::lower_bound(remaining.begin(), remaining.end(), v, ByAddress);
      if (it == remaining.end() || *it != v) return false;
      remaining.erase(it);
      InsertByAddress(part, v);
      return true;
    };
    take(remaining.front());
    while (!stack.empty()) {
      TciItemLnk* v = stack.back();
      stack.pop_back();
      for (int i = 0; i < v->Links.Count(); ++i) {
        TciCurveLink* l = LinkAt(v, i);
        for (TciItemLnk* w : {l->Vertex1, l->Vertex2})
          if (w && take(w)) stack.push_back(w);
      }
    }
    for (TciItemLnk* v : part)
      if (SearchLoops(v, path, dest)) break;
  }
  // 4. the vertices go; the links forget them
  for (int i = 0; i < source->Count(); ++i) {
    auto* l = static_cast<TciCurveLink*>(source->Get(i));
    l->Vertex1 = l->Vertex2 = nullptr;
  }
  for (TciItemLnk* v : vertices) delete v;
}

void ClearBoundariesLists(TList* list) {
  if (!list) return;
  for (int i = 0; i < list->Count();) {
    auto* inner = static_cast<TList*>(list->Get(i));
    bool keep = false;
    if (inner && inner->Count() > 0 &&
        IsEqualFPoints(*static_cast<TFPoint*>(inner->First()), *static_cast<TFPoint*>(inner->Last()), 1e-9)) {
      FreeMem(inner->Last());
      inner->Delete(inner->Count() - 1);
      keep = inner->Count() > 2;
    }
    if (keep) {
      ++i;
      continue;
    }
    if (inner) {
      ClearRecordList(inner, true);
      delete inner;
    }
    list->Delete(i);
  }
}

}  // namespace cadlib
