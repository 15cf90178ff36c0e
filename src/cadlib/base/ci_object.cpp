#include "cadlib/base/ci_object.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace cadlib {

static const TClassInfo kTObject{"TObject", nullptr};
static const TClassInfo kTList{"TList", &kTObject};
static const TClassInfo kTciStringList{"TciStringList", &kTObject};
TClass TObject::StaticClass() { return &kTObject; }
TClass TList::StaticClass() { return &kTList; }
TClass TciStringList::StaticClass() { return &kTciStringList; }

int TList::IndexOf(const void* p) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == p) return int(i);
  return -1;
}
void TList::SetCount(int n) {
  std::size_t want = n < 0 ? 0 : std::size_t(n);
  while (items_.size() > want) Delete(int(items_.size()) - 1);  // last first, each reported
  items_.resize(want, nullptr);
}
void TList::Put(int i, void* p) {
  void*& slot = items_.at(std::size_t(i));
  void* old = slot;
  if (old == p) return;
  slot = p;
  if (old) Notify(old, lnDeleted);
  if (p) Notify(p, lnAdded);
}
int TList::Remove(const void* p) {
  int i = IndexOf(p);
  if (i >= 0) Delete(i);
  return i;
}

int TciStringList::Add(const std::string& s, void* object) {
  strings_.push_back(s);
  objects_.push_back(object);
  return Count() - 1;
}
void TciStringList::Insert(int i, const std::string& s, void* object) {
  const std::size_t at = std::min(std::size_t(std::max(i, 0)), strings_.size());
  strings_.insert(strings_.begin() + std::ptrdiff_t(at), s);
  objects_.insert(objects_.begin() + std::ptrdiff_t(at), object);
}
void TciStringList::Delete(int i) {
  strings_.erase(strings_.begin() + i);
  objects_.erase(objects_.begin() + i);
}

bool IsClass(TClass cls, TClass ancestor) {
  for (TClass c = cls; c; c = c->Parent)
    if (c == ancestor) return true;
  return false;
}

void DestroyObject(void* obj) { delete static_cast<TObject*>(obj); }

static void Empty(TList* list, bool clear) {
  if (clear) list->Clear();
  else list->SetCount(0);
}

void ClearList(TList* list, bool clear) {
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) DestroyObject(list->Get(i));
  Empty(list, clear);
}
void ClearListWithNilCheck(TList* list, bool clear) {
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i)
    if (list->Get(i)) DestroyObject(list->Get(i));
  Empty(list, clear);
}
void ClearListOfList(TList* list, bool clear) {
  if (!list) return;
  for (int i = list->Count() - 1; i >= 0; --i) {
    auto* inner = static_cast<TList*>(list->Get(i));
    if (!inner) continue;
    for (int j = inner->Count() - 1; j >= 0; --j)
      if (inner->Get(j)) DestroyObject(inner->Get(j));
    delete inner;
  }
  Empty(list, clear);
}
void ClearRecordList(TList* list, bool clear) {
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) FreeMem(list->Get(i));
  Empty(list, clear);
}
void ClearRecordListOfList(TList* list, bool clear) {
  if (!list) return;
  for (int i = list->Count() - 1; i >= 0; --i) {
    auto* inner = static_cast<TList*>(list->Get(i));
    if (!inner) continue;
    for (int j = inner->Count() - 1; j >= 0; --j) FreeMem(inner->Get(j));
    delete inner;
  }
  Empty(list, clear);
}
void ClearObjects(TciStringList* list, bool clear) {
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    void* o = list->Object(i);
    list->SetObject(i, nullptr);
    DestroyObject(o);
  }
  if (clear) list->Clear();
}
void ClearRecordObjects(TciStringList* list, bool clear) {
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    FreeMem(list->Object(i));
    list->SetObject(i, nullptr);
  }
  if (clear) list->Clear();
}
void FreeList(TList*& list) { ClearList(list, true); FreeAndNil(list); }
void FreeListOfList(TList*& list) { ClearListOfList(list, true); FreeAndNil(list); }
void FreeRecordList(TList*& list) { ClearRecordList(list, true); FreeAndNil(list); }
void FreeRecordListOfList(TList*& list) { ClearRecordListOfList(list, true); FreeAndNil(list); }
void FreeRecordStringList(TciStringList*& list) { ClearRecordObjects(list, true); FreeAndNil(list); }

void DisposeDeleteFromList(TList* list, int index) {
  FreeMem(list->Get(index));
  list->Delete(index);
}

void ClearParamData(TciParamData* data) {
  if (!data) return;
  if (data->Type == ptList) {
    void* obj = nullptr;
    std::memcpy(&obj, data->Payload, sizeof obj);
    if (obj) DestroyObject(obj);
  }
  std::memset(static_cast<void*>(data), 0, sizeof *data);
}
void DisposeParamData(TciParamData*& data) {
  ClearParamData(data);
  FreeMemAndNil(data);
}

void CopyLists(TList* dest, const TList* source, TciCopyMode mode) {
  if (!dest || !source) return;
  if (mode == cmCopy) dest->SetCount(0);
  for (int i = 0; i < source->Count(); ++i) dest->Add(source->Get(i));
}

}  // namespace cadlib
