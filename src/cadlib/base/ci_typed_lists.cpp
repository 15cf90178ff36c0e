#include "cadlib/base/ci_typed_lists.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "cadlib/base/ci_predicates.h"

namespace cadlib {

static const TClassInfo kFPointList{"TFPointList", TciBaseList::StaticClass()};
static const TClassInfo kF2DPointList{"TF2DPointList", TciBaseList::StaticClass()};
static const TClassInfo kPointerList{"TciPointerList", TciBaseList::StaticClass()};
static const TClassInfo kList{"TciList", &kPointerList};
TClass TFPointList::StaticClass() { return &kFPointList; }
TClass TF2DPointList::StaticClass() { return &kF2DPointList; }
TClass TciPointerList::StaticClass() { return &kPointerList; }
TClass TciList::StaticClass() { return &kList; }

void TciInt64List::FixOldVersion() {
  SetCapacity(1);
  std::memset(List(), 0, std::size_t(GetItemSize()));
}
void TciIntegerList::SetAll(int32_t v) {
  if (GetSorted()) return;
  for (int i = 0; i < Count(); ++i) List()[i] = v;
}

void TFPointList::AppendArray(const IciArrayFPoint& source) {
  for (int i = 0; i < source.GetFPointCount(); ++i) Add(source.GetFPoint(i));
}
void TFPointList::SortOnAngle(const TFPoint& center, double startAngle) {
  int n = Count();
  if (n == 0) return;
  std::vector<double> ang(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    TFPoint p = GetItem(i);
    double dx = p.X - center.X, dy = p.Y - center.Y, a;
    if (std::fabs(dx) <= 1e-9) {
      a = dy >= 0 ? 90 : 270;
    } else {
      double g = std::atan(std::fabs(dy) / std::fabs(dx)) * 180 / 3.14159265358979323846;
      if (dx >= 0 && dy >= 0) a = g;
      else if (dx >= 0) {
        a = 360 - g;
        if (a > 360 || cadlib::IsEqual(a, 360.0, 1e-9)) a = 0;
      } else if (dy >= 0) a = 180 - g;
      else a = 180 + g;
    }
    ang[std::size_t(i)] = a;
  }
  TFPoint* pts = List();
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j)
      if (ang[std::size_t(i)] > ang[std::size_t(j)]) {
        std::swap(ang[std::size_t(i)], ang[std::size_t(j)]);
        std::swap(pts[i], pts[j]);
      }
  if (startAngle != 0) {
    int k = 0;
    while (k < n && ang[std::size_t(k)] < startAngle && !cadlib::IsEqual(ang[std::size_t(k)], startAngle, 1e-9)) ++k;
    for (int i = 0; i < k; ++i) {
      TFPoint p = GetItem(0);
      Delete(0);
      Add(p);
    }
  }
}
void TFPointList::SortOnVector(const TFPoint& v) {
  int sx = ciSignZ(v.X), sy = ciSignZ(v.Y);
  TciCompareProc saved = GetProcCompare(), proc;
  if (sx == 1 && sy == 1) proc.Code = TciPointerTypeComparer::CmpFPoint;
  else if (sx == 1) proc.Code = TciPointerTypeComparer::CmpFPoint2DXYneg;
  else if (sy == 1) proc.Code = TciPointerTypeComparer::CmpFPoint2DXnegY;
  else proc.Code = TciPointerTypeComparer::CmpFPoint2DXnegYneg;
  SetProcCompare(proc);
  try {
    Sort(13);
  } catch (...) {
    SetProcCompare(saved);
    throw;
  }
  SetProcCompare(saved);
}

void TciPointerList::SetDefaultCompareProc(TciCompareProc& proc) {
  proc.Code = TciPointerTypeComparer::CmpPointer;
  proc.Self = nullptr;
}
void TciPointerList::Sort(int l, int r, int threshold) {
  // Any sort marks a pointer list as sorted.
  TciBaseList::SetSorted(false);
  TciBaseList::Sort(l, r, threshold);
  MarkSorted();
}
void TciPointerList::SetItem(int i, void* p) {
  UnmarkSorted();
  List()[i] = p;
}
void TciPointerList::ClearTypeList(TciPointerTypeValue kind, bool freeBlock) {
  for (int i = 0; i < Count(); ++i) {
    void* p = GetItem(i);
    if (kind == ptvRecord) FreeMem(p);
    else if (kind == ptvObject) DestroyObject(p);
  }
  Clear(freeBlock);
}
TFPoint TciPointerList::GetFPoint(int i) const {
  return point_proc_.Code ? point_proc_.Code(point_proc_.Self, GetItem(i)) : TFPoint{};
}
int TciPointerList::GetFPointCount() const { return point_proc_.Code ? Count() : 0; }

TciList::TciList() : TciPointerList(NoInit{}) {
  Init();
  SetCapacity(4);
}
int TciList::ComparePointers(const void* a, const void* b) {
  void* pa;
  void* pb;
  std::memcpy(&pa, a, sizeof pa);
  std::memcpy(&pb, b, sizeof pb);
  TciCompareProc c = GetProcCompare();
  return c.Code(c.Self, pa, pb);
}
void TciList::SetDefaultCompareProc(TciCompareProc& proc) {
  proc.Code = CmpItemAddresses;  // receives the stored pointers themselves
  proc.Self = nullptr;
}

TciCollection::TciCollection() {
  Init();
  TciBaseList::SetSorted(true);
}
void TciCollection::SetDefaultCompareProc(TciCompareProc& proc) {
  proc.Code = TciPointerTypeComparer::CmpHashItem;
  proc.Self = nullptr;
}
int TciCollection::IndexOf(uint64_t key) {
  TciHashItem item{key, nullptr};
  int i = 0;
  return FindBase(&item, i) ? i : -1;
}
uint64_t TciCollection::CalcHash(const std::string& text) { return uint64_t(int64_t(int32_t(GetHashCodeStr(text)))); }
void TciCollection::ClearTypeList(TciPointerTypeValue kind, bool freeBlock) {
  for (int i = 0; i < Count(); ++i) {
    void* p = GetItem(i).Data;
    if (kind == ptvRecord) FreeMem(p);
    else if (kind == ptvObject) DestroyObject(p);
  }
  Clear(freeBlock);
}

TciList* CreateTciList() {
  auto* l = new TciList();
  l->SetDuplicates(dupIgnore);
  return l;
}

}  // namespace cadlib
