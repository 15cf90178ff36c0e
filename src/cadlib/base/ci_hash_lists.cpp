#include "cadlib/base/ci_hash_lists.h"

#include <algorithm>
#include <cstdint>

namespace cadlib {

namespace {
uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

std::string Lower(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}
}  // namespace

// ---- TciHashList ----

std::vector<TciHashList::Entry>::const_iterator TciHashList::Find(void* p) const {
  return std::lower_bound(index_.begin(), index_.end(), Addr(p),
                          [](const Entry& e, uintptr_t a) { return Addr(e.Item) < a; });
}

int TciHashList::Add(void* p) {
  auto it = Find(p);
  if (it != index_.end() && it->Item == p) return -1;
  int pos = items_.Add(p);
  index_.insert(index_.begin() + (it - index_.begin()), Entry{p, pos});
  return pos;
}

int TciHashList::IndexOf(void* p) const {
  auto it = Find(p);
  return it != index_.end() && it->Item == p ? it->Position : -1;
}

int TciHashList::Remove(void* p) {
  int i = IndexOf(p);
  if (i >= 0) Delete(i);
  return i;
}

void TciHashList::Delete(int i) {
  if (i < 0 || i >= items_.Count()) return;
  void* p = items_.GetItem(i);
  auto it = Find(p);
  if (it != index_.end() && it->Item == p) index_.erase(index_.begin() + (it - index_.begin()));
  items_.Delete(i);
  for (Entry& e : index_)
    if (e.Position > i) --e.Position;
}

void TciHashList::Clear(bool freeBlock) {
  index_.clear();
  items_.Clear(freeBlock);
}

bool TciHashList::CopyFrom(const TObject* source, TciCopyMode mode) {
  if (!source) return false;
  if (IsClass(source->ClassType(), TList::StaticClass())) {
    auto* list = static_cast<const TList*>(source);
    if (mode == cmCopy) Clear();
    for (int i = 0; i < list->Count(); ++i) Add(list->Get(i));
    return true;
  }
  if (IsClass(source->ClassType(), TciList::StaticClass())) {
    auto* list = static_cast<const TciList*>(source);
    if (mode == cmCopy) Clear();
    for (int i = 0; i < list->Count(); ++i) Add(list->GetItem(i));
    return true;
  }
  return false;
}

bool TciHashList::CopyTo(TObject* dest, TciCopyMode mode) const {
  if (!dest) return false;
  if (IsClass(dest->ClassType(), TList::StaticClass())) {
    auto* list = static_cast<TList*>(dest);
    if (mode == cmCopy) list->Clear();
    for (int i = 0; i < items_.Count(); ++i) list->Add(items_.GetItem(i));
    return true;
  }
  if (IsClass(dest->ClassType(), TciList::StaticClass())) {
    auto* list = static_cast<TciList*>(dest);
    if (mode == cmCopy) list->Clear();
    list->AppendDynArray(&items_);
    return true;
  }
  return false;
}

// ---- TciUInt64Pairs ----

int TciUInt64Pairs::AddPair(uint64_t first, uint64_t second) {
  TciUInt64Pair pair{first, second};
  uint64_t key = Key(pair);
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key,
                             [this](const TciUInt64Pair& p, uint64_t k) { return Key(p) < k; });
  if (it != pairs_.end() && Key(*it) == key) return int(it - pairs_.begin());
  return int(pairs_.insert(it, pair) - pairs_.begin());
}

int TciUInt64Pairs::IndexOf(uint64_t value) const {
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), value,
                             [this](const TciUInt64Pair& p, uint64_t k) { return Key(p) < k; });
  return it != pairs_.end() && Key(*it) == value ? int(it - pairs_.begin()) : -1;
}

void TciUInt64Pairs::SetActivePairValue(TciActivePairValue v) {
  if (v == active_) return;
  active_ = v;
  std::stable_sort(pairs_.begin(), pairs_.end(),
                   [this](const TciUInt64Pair& a, const TciUInt64Pair& b) { return Key(a) < Key(b); });
}

// ---- TciVariablesMap ----

int TciVariablesMap::Find(const std::string& name, bool& found) const {
  std::string key = Lower(name);
  auto it = std::lower_bound(names_.begin(), names_.end(), key,
                             [](const std::pair<std::string, int>& e, const std::string& k) {
                               return e.first < k;
                             });
  found = it != names_.end() && it->first == key;
  return int(it - names_.begin());
}

int TciVariablesMap::AddObject(const std::string& name, const std::string& value, TObject* object) {
  int pos = values_.Add(value, object);
  bool found = false;
  int at = Find(name, found);
  if (!found) names_.insert(names_.begin() + at, {Lower(name), pos});
  return pos;
}

std::string TciVariablesMap::GetValue(const std::string& name) const {
  bool found = false;
  int at = Find(name, found);
  return found ? values_.Get(names_[std::size_t(at)].second) : std::string();
}

void TciVariablesMap::SetValue(const std::string& name, const std::string& value) {
  bool found = false;
  int at = Find(name, found);
  if (!found) {
    Add(name, value);
    return;
  }
  int pos = names_[std::size_t(at)].second;
  void* object = values_.Object(pos);
  // The string list has no in-place write: rebuild the one entry.
  TciStringList rebuilt;
  for (int i = 0; i < values_.Count(); ++i)
    rebuilt.Add(i == pos ? value : values_.Get(i), i == pos ? object : values_.Object(i));
  values_.Clear();
  for (int i = 0; i < rebuilt.Count(); ++i) values_.Add(rebuilt.Get(i), rebuilt.Object(i));
}

void TciVariablesMap::Clear() {
  names_.clear();
  ClearObjects(&values_, true);
}

// ---- TciListInterface ----

TciListInterface::TciListInterface(const TList* list, TciObjProcGetFPoint function)
    : list_(list), proc_{&TciListInterface::GetFPointProc, this}, function_(function) {}

TFPoint TciListInterface::GetFPointProc(void* self, const void* item) {
  return static_cast<TciListInterface*>(self)->function_(item);
}

TFPoint TciListInterface::DereferenceToPFPoint(void*, const void* item) {
  return *static_cast<const TFPoint*>(item);
}

TFPoint TciListInterface::DereferenceToPF2DPoint(void*, const void* item) {
  return MakeFPointFrom2D(*static_cast<const TF2DPoint*>(item));
}

TFPoint TciListInterface::DereferenceToPFPoint2D(void*, const void* item) {
  TFPoint p = *static_cast<const TFPoint*>(item);
  p.Z = 0;
  return p;
}

// ---- TListNotify ----

TListNotify* TListNotify::CreateList(TciListNotifyEvent method) {
  auto* list = new TListNotify;
  list->OnNotify = method;
  return list;
}

void TListNotify::Notify(void* ptr, TListNotification action) {
  if (OnNotify.Code) OnNotify.Code(OnNotify.Data, ptr, action);
}

// ---- free routines ----

int GetObjListCount(const TObject* obj) {
  if (!obj) return 0;
  if (IsClass(obj->ClassType(), TList::StaticClass())) return static_cast<const TList*>(obj)->Count();
  if (IsClass(obj->ClassType(), TciBaseList::StaticClass()))
    return static_cast<const TciBaseList*>(obj)->Count();
  return 0;
}

int SetObjLists(TObject* obj, TList*& aList, TciList*& ciList) {
  aList = nullptr;
  ciList = nullptr;
  if (!obj) return 0;
  if (IsClass(obj->ClassType(), TList::StaticClass())) {
    aList = static_cast<TList*>(obj);
    return 1;
  }
  if (IsClass(obj->ClassType(), TciList::StaticClass())) {
    ciList = static_cast<TciList*>(obj);
    return 2;
  }
  return 0;
}

void CopyObjList(TList* dest, const TObject* source) {
  if (!dest || !source) return;
  if (IsClass(source->ClassType(), TList::StaticClass()))
    CopyLists(dest, static_cast<const TList*>(source), cmCopy);
  else if (IsClass(source->ClassType(), TciList::StaticClass()))
    static_cast<const TciList*>(source)->CopyTo(dest, cmCopy);
}

bool ConverBaseListToList(const IciArrayFPoint* source, TList* dest, TciListType listType) {
  if (!source || !dest || (listType != ltFPoint && listType != ltF2DPoint)) return false;
  const int n = source->GetFPointCount();
  if (n < 1) return false;
  dest->SetCount(0);
  for (int i = 0; i < n; ++i) {
    TFPoint p = source->GetFPoint(i);
    if (listType == ltFPoint)
      AddFPointInList(dest, p);
    else
      AddF2DPointInList(dest, p);
  }
  return true;
}

}  // namespace cadlib
