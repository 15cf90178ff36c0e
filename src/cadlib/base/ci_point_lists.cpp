#include "cadlib/base/ci_point_lists.h"

#include <cstring>

#include "cadlib/base/ci_vector.h"

namespace cadlib {

TFPoint GetPointOfPFPoint(const void* item) { return *static_cast<const TFPoint*>(item); }

TFPoint GetPointOfItem(const void* item) {
  TFPoint p;
  std::memcpy(&p, static_cast<const uint8_t*>(item) + 8, sizeof(TFPoint));
  return p;
}

TFPoint GetFPointFromFPointList(void* list, int index) {
  return static_cast<TFPointList*>(list)->GetItem(index);
}

double GetItemFromSingleList(void* list, int index) {
  return static_cast<TciSingleList*>(list)->GetItemWide(index);
}

TFPoint GetLastFPoint(const TList* list) {
  if (!list || list->Count() == 0) return cnstFPointZero;
  return *static_cast<const TFPoint*>(list->Last());
}

TFPoint* AddFPointInList(TList* list, const TFPoint& point) {
  auto* rec = static_cast<TFPoint*>(GetMem(sizeof(TFPoint)));
  list->Add(rec);
  *rec = point;
  return rec;
}

TFPoint* AddFPointList(TList* list, const TFPoint& point) { return AddFPointInList(list, point); }

TF2DPoint* AddF2DPointInList(TList* list, const TF2DPoint& point) {
  auto* rec = static_cast<TF2DPoint*>(GetMem(sizeof(TF2DPoint)));
  *rec = point;
  list->Add(rec);
  return rec;
}

TF2DPoint* AddF2DPointInList(TList* list, const TFPoint& point) {
  return AddF2DPointInList(list, MakeF2DPoint(point.X, point.Y));
}

int AddFPointInFPointList(void* list, const TFPoint& point) {
  return static_cast<TFPointList*>(list)->Add(point);
}

int AddItemInSingleList(void* list, float value) {
  return static_cast<TciSingleList*>(list)->Add(value);
}

void AddFirstFPointUnique(TFPointList* list, const TFPoint& point) {
  if (list->Count() == 0)
    list->Add(point);
  else if (!IsEqualFPoints(list->GetFirst(), point, 1e-9))
    list->Insert(0, point);
}

void AddLastFPointUnique(TFPointList* list, const TFPoint& point) {
  if (list->Count() == 0 || !IsEqualFPoints(list->GetLast(), point, 1e-9)) list->Add(point);
}

void AddFirstF2DPointUnique(TFPointList* list, const TF2DPoint& point) {
  AddFirstFPointUnique(list, MakeFPointFrom2D(point));
}

void AddLastF2DPointUnique(TFPointList* list, const TF2DPoint& point) {
  AddLastFPointUnique(list, MakeFPointFrom2D(point));
}

bool AddElementsToList(TList* list, int count, void* const* values, int n, bool freeRest) {
  if (!list) return false;
  bool added = false;
  for (int i = 0; i < n; ++i) {
    if (count > 0) {
      list->Add(values[i]);
      --count;
      added = true;
    } else if (freeRest) {
      FreeMem(values[i]);
    } else {
      break;
    }
  }
  return added;
}

int GetListCount(const TList* list, int depth) {
  if (!list) return 0;
  if (depth <= 0) return list->Count();
  int sum = 0;
  for (int i = 0; i < list->Count(); ++i)
    if (auto* inner = static_cast<const TList*>(list->Get(i))) sum += GetListCount(inner, depth - 1);
  return sum;
}

void ScaleList(TFPointList* list, const TFPoint& scale) {
  TFPoint* p = list->List();
  for (int i = 0; i < list->Count(); ++i) p[i] = MultiplyFPoint(p[i], scale);
}

namespace {
void CheckRecordList(TList* dest, const TList* source, std::size_t size) {
  const int want = source->Count();
  while (dest->Count() < want) dest->Add(GetMem(size));
  while (dest->Count() > want) {
    FreeMem(dest->Last());
    dest->Delete(dest->Count() - 1);
  }
}
}  // namespace

void CheckListOfPFPoint(TList* dest, const TList* source) {
  CheckRecordList(dest, source, sizeof(TFPoint));
}

void MakePoints4L(const TList* list, TFPoint* dest) {
  if (!list || !dest) return;
  for (int i = 0; i < 4 && i < list->Count(); ++i)
    if (const auto* p = static_cast<const TFPoint*>(list->Get(i))) dest[i] = *p;
}

void SetPFPointsListCount(TList*& list, int count) {
  if (count <= 0) {
    if (list) FreeRecordList(list);
    list = nullptr;
    return;
  }
  if (!list) list = new TList;
  while (list->Count() > count) DisposeDeleteFromList(list, list->Count() - 1);
  while (list->Count() < count) AddFPointInList(list, {0, 0, 0});
}

void CheckListOfPF2DPoint(TList* dest, const TList* source) {
  CheckRecordList(dest, source, sizeof(TF2DPoint));
}

void CheckListOfObject(TList* dest, const TList* source, TciListObjectFactory create, bool clearItems) {
  const int want = source->Count();
  while (dest->Count() < want) dest->Add(create());
  for (int i = want; i < dest->Count(); ++i) {
    auto* obj = static_cast<TObject*>(dest->Get(i));
    dest->Put(i, nullptr);
    if (!obj) continue;
    // Only lists can be emptied of their own objects.
    if (clearItems && IsClass(obj->ClassType(), TList::StaticClass()))
      ClearList(static_cast<TList*>(obj), true);
    delete obj;
  }
  dest->SetCount(want);
}

int AddNotifyEventToList(TList* list, const TciNotifyEvent& event) {
  auto* rec = static_cast<TciNotifyEvent*>(GetMem(sizeof(TciNotifyEvent)));
  *rec = event;
  return list->Add(rec);
}

TciNotifyEvent GetNotifyEventFromList(const TList* list, int index) {
  return *static_cast<const TciNotifyEvent*>(list->Get(index));
}

bool RemoveNotifyEventFromList(TList* list, const TciNotifyEvent& event) {
  for (int i = 0; i < list->Count(); ++i) {
    auto* rec = static_cast<TciNotifyEvent*>(list->Get(i));
    if (rec->Code == event.Code && rec->Data == event.Data) {
      FreeMem(rec);
      list->Delete(i);
      return true;
    }
  }
  return false;
}

void ClearNotifyEventList(TList* list) { ClearRecordList(list, true); }

}  // namespace cadlib
