#pragma once
// The rest of the list family: a pointer list with a sorted pointer index
// (TciHashList), a sorted list of 64-bit pairs, shared wrappers around a
// TciList, a name-to-value map, an adapter that shows a TList as points, a
// TList that reports insertions and removals, a plain TList holder for
// caches, and routines that bridge TList and the library's lists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/base/ci_point_lists.h"
#include "cadlib/base/ci_typed_lists.h"

namespace cadlib {

/// A pointer list that finds its items through an index sorted by address.
/// Positions stay in step with the item list when items are deleted.
class TciHashList : public TciInterfacedObject {
 public:
  TciHashList() = default;
  /// The position in the item list, or -1 when `p` is already held.
  int Add(void* p);
  /// The position of `p`, or -1.
  int IndexOf(void* p) const;
  /// Deletes `p` when held; its former position or -1.
  int Remove(void* p);
  void Delete(int i);
  void Clear(bool freeBlock = true);
  int GetCount() const { return items_.Count(); }
  void* GetItem(int i) const { return items_.GetItem(i); }
  TDuplicates GetDuplicates() const { return dupIgnore; }
  bool GetSorted() const { return false; }
  void SetDuplicates(TDuplicates) {}
  void SetSorted(bool) {}
  void SetProcCompare(TciCompareProc) {}
  void SetItem(int, void*) {}
  TciFPointProc GetFPointProc() const { return items_.GetFPointProc(); }
  void SetFPointProc(TciFPointProc proc) { items_.SetFPointProc(proc); }
  /// From a TList or a TciList (cmCopy clears first); false for other objects.
  bool CopyFrom(const TObject* source, TciCopyMode mode);
  /// To a TList or a TciList; false for other objects.
  bool CopyTo(TObject* dest, TciCopyMode mode) const;

 private:
  struct Entry {
    void* Item;
    int Position;
  };
  std::vector<Entry>::const_iterator Find(void* p) const;
  std::vector<Entry> index_;  // ordered by the item address as an unsigned number
  TciPointerList items_;
};

struct TciUInt64Pair {
  uint64_t First = 0, Second = 0;
};
enum TciActivePairValue : uint8_t { apFirst, apSecond };

/// Pairs of 64-bit values kept sorted by the active member, one pair per
/// value of it.
class TciUInt64Pairs : public TObject {
 public:
  /// The pair's index; a pair whose active value is already held is not
  /// kept and the held pair's index is returned.
  int AddPair(uint64_t first, uint64_t second);
  int IndexOf(uint64_t value) const;
  TciUInt64Pair GetPair(int i) const { return pairs_.at(std::size_t(i)); }
  uint64_t GetFirst(int i) const { return GetPair(i).First; }
  uint64_t GetSecond(int i) const { return GetPair(i).Second; }
  int GetCount() const { return int(pairs_.size()); }
  void Clear() { pairs_.clear(); }
  TciActivePairValue GetActivePairValue() const { return active_; }
  /// Re-sorts by the new member.
  void SetActivePairValue(TciActivePairValue v);

 private:
  uint64_t Key(const TciUInt64Pair& p) const { return active_ == apFirst ? p.First : p.Second; }
  TciActivePairValue active_ = apFirst;
  std::vector<TciUInt64Pair> pairs_;
};

/// A shared view of a TciList that it owns; every operation is the list's.
/// Share it through std::shared_ptr.
class TciReferenceBase {
 public:
  explicit TciReferenceBase(TciList* list) : list_(list) {}
  virtual ~TciReferenceBase() = default;
  TciReferenceBase(const TciReferenceBase&) = delete;
  TciReferenceBase& operator=(const TciReferenceBase&) = delete;
  TciList* GetList() const { return list_.get(); }
  int GetCount() const { return list_->Count(); }
  void Delete(int i) { list_->Delete(i); }
  TDuplicates GetDuplicates() const { return list_->GetDuplicates(); }
  bool GetSorted() const { return list_->GetSorted(); }
  void SetDuplicates(TDuplicates d) { list_->SetDuplicates(d); }
  void SetSorted(bool v) { list_->SetSorted(v); }
  void SetProcCompare(TciCompareProc p) { list_->SetProcCompare(p); }

 private:
  std::unique_ptr<TciList> list_;
};
/// The same, offered where sorting is asked for.
class TciReferenceSort : public TciReferenceBase {
 public:
  using TciReferenceBase::TciReferenceBase;
  void Sort(int threshold = 13) { GetList()->Sort(threshold); }
};
/// Creates its list; adds the pointer and point operations.
class TciReferenceList : public TciReferenceSort, public IciArrayFPoint {
 public:
  TciReferenceList() : TciReferenceSort(new TciList) {}
  int Add(void* p) { return GetList()->Add(p); }
  int IndexOf(void* p) { return GetList()->IndexOf(p); }
  void* GetItem(int i) const { return GetList()->GetItem(i); }
  int Remove(void* p) { return GetList()->Remove(p); }
  /// Clears the sorted flag and writes.
  void SetItem(int i, void* p) { GetList()->SetItem(i, p); }
  TFPoint GetFPoint(int i) const override { return GetList()->GetFPoint(i); }
  int GetFPointCount() const override { return GetList()->GetFPointCount(); }
  TciFPointProc GetFPointProc() const { return GetList()->GetFPointProc(); }
  void SetFPointProc(TciFPointProc p) { GetList()->SetFPointProc(p); }
};

/// Names (ignoring ASCII case) to values, each value with a caller object
/// that the map destroys on Clear.
class TciVariablesMap : public TObject {
 public:
  TciVariablesMap() = default;
  ~TciVariablesMap() override { Clear(); }
  TciVariablesMap(const TciVariablesMap&) = delete;
  TciVariablesMap& operator=(const TciVariablesMap&) = delete;
  /// Appends the value; a name already held keeps its old value.
  int AddObject(const std::string& name, const std::string& value, TObject* object);
  int Add(const std::string& name, const std::string& value) { return AddObject(name, value, nullptr); }
  /// "" when the name is not held.
  std::string GetValue(const std::string& name) const;
  void SetValue(const std::string& name, const std::string& value);
  void Clear();
  bool GetCaseSensitive() const { return false; }
  void SetCaseSensitive(bool) {}

 private:
  int Find(const std::string& name, bool& found) const;
  std::vector<std::pair<std::string, int>> names_;  // sorted by lower-cased name
  TciStringList values_;
};

/// Shows the items of a TList (not owned) as points.
class TciListInterface : public IciArrayFPoint {
 public:
  TciListInterface(const TList* list, TciFPointProc method) : list_(list), proc_(method) {}
  TciListInterface(const TList* list, TciObjProcGetFPoint function);
  TciListInterface(const TciListInterface&) = delete;
  TciListInterface& operator=(const TciListInterface&) = delete;
  int GetFPointCount() const override { return list_ ? list_->Count() : 0; }
  TFPoint GetFPoint(int i) const override { return proc_.Code(proc_.Self, list_->Get(i)); }
  /// The item is a TFPoint.
  static TFPoint DereferenceToPFPoint(void* self, const void* item);
  /// The item is a TF2DPoint; Z = 0.
  static TFPoint DereferenceToPF2DPoint(void* self, const void* item);
  /// The item is a TFPoint; Z set to 0.
  static TFPoint DereferenceToPFPoint2D(void* self, const void* item);

 private:
  static TFPoint GetFPointProc(void* self, const void* item);
  const TList* list_;
  TciFPointProc proc_;
  TciObjProcGetFPoint function_ = nullptr;
};

/// A notify method: called with the item and what happened to it.
struct TciListNotifyEvent {
  void (*Code)(void* self, void* ptr, TListNotification action) = nullptr;
  void* Data = nullptr;
};

/// The TList whose notification a descendant overrides.
class TciNotificationList : public TList {};

/// A TList that reports every item added or removed to its method.
class TListNotify : public TciNotificationList {
 public:
  static TListNotify* CreateList(TciListNotifyEvent method);
  TciListNotifyEvent OnNotify;

 protected:
  void Notify(void* ptr, TListNotification action) override;
};

/// Holds a TList for a cache. It takes no lock: one thread at a time.
class TciThreadContainerList : public TObject {
 public:
  ~TciThreadContainerList() override { list_.Clear(); }
  TList* LockList() { return &list_; }
  void UnlockList() {}

 private:
  TList list_;
};

/// The count of a TList or any TciBaseList, else 0.
int GetObjListCount(const TObject* obj);
/// 1 with `aList` for a TList, 2 with `ciList` for a TciList or a class
/// derived from it, else 0; the other output null.
int SetObjLists(TObject* obj, TList*& aList, TciList*& ciList);
/// Copies a TList's or a TciList's pointers into `dest`; nothing for others.
void CopyObjList(TList* dest, const TObject* source);
/// For ltFPoint and ltF2DPoint and at least one source point: dest emptied,
/// then one new point record per point; false otherwise, dest untouched.
bool ConverBaseListToList(const IciArrayFPoint* source, TList* dest, TciListType listType);

}  // namespace cadlib
