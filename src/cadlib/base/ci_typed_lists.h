#pragma once
// The typed lists over TciBaseList: numbers, points, pointers and sorted
// key/pointer collections. Each fixes its item type and default comparer.
#include <cstdint>
#include <vector>

#include "cadlib/base/ci_base_list.h"
#include "cadlib/base/ci_comparer.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

/// Shared shape of the number and point lists. `SetItem`, `SetFirst`,
/// `SetLast` do nothing while sorted; the append family adds nothing to a
/// sorted list. Indexes are not checked.
template <class T, TciListType LT, int (*DefaultCmp)(void*, const void*, const void*)>
class TciTypedList : public TciBaseList {
 public:
  TciTypedList() { Init(); }
  TciTypedList(int count, int capacity) { Init(count, capacity); }
  TciListType GetListType() const override { return LT; }
  void SetDefaultCompareProc(TciCompareProc& proc) override {
    proc.Code = DefaultCmp;
    proc.Self = nullptr;
  }
  int Add(const T& v) { return AddBase(&v); }
  void Insert(int i, const T& v) { InsertBase(i, &v); }
  T GetItem(int i) const { return static_cast<const T*>(static_cast<void*>(Block()))[i]; }
  T operator[](int i) const { return GetItem(i); }
  void SetItem(int i, const T& v) {
    if (!GetSorted()) List()[i] = v;
  }
  T GetFirst() const { return GetItem(0); }
  T GetLast() const { return GetItem(Count() - 1); }
  void SetFirst(const T& v) { SetItem(0, v); }
  void SetLast(const T& v) { SetItem(Count() - 1, v); }
  T* List() const { return reinterpret_cast<T*>(Block()); }
  T* GetList() const { return List(); }
  void AppendArray(const std::vector<T>& values) { AppendArrayBase(values.data(), int(values.size())); }
  void AppendArray(const T* values, int n) { AppendArrayBase(values, n); }
  void AssignArray(const std::vector<T>& values) { SetCount(0); AppendArray(values); }
  void AssignArray(const T* values, int n) { SetCount(0); AppendArray(values, n); }
  int IndexOf(const T& v) {
    int i = 0;
    return FindBase(&v, i) ? i : -1;
  }
  int Remove(const T& v) {
    int i = IndexOf(v);
    if (i >= 0) Delete(i);
    return i;
  }
};

class TciSingleList : public TciTypedList<float, ltSingle, TciPointerTypeComparer::CmpSingle> {
 public:
  using TciTypedList::TciTypedList;
  double GetItemWide(int i) const { return GetItem(i); }
};
class TciDoubleList : public TciTypedList<double, ltDouble, TciPointerTypeComparer::CmpDouble> {
 public:
  using TciTypedList::TciTypedList;
};
class TciFloatList : public TciTypedList<double, ltFloat, TciPointerTypeComparer::CmpFloat> {
 public:
  using TciTypedList::TciTypedList;
};
class TciInt64List : public TciTypedList<int64_t, ltInt64, TciPointerTypeComparer::CmpInt64> {
 public:
  TciInt64List() = default;
  /// Runs FixOldVersion: such a list starts with capacity 1.
  TciInt64List(int count, int capacity) : TciTypedList(count, capacity) { FixOldVersion(); }
  void FixOldVersion() override;
};
class TciIntegerList : public TciTypedList<int32_t, ltInteger, TciPointerTypeComparer::CmpInteger> {
 public:
  using TciTypedList::TciTypedList;
  void SetAll(int32_t v);
};

class TFPointList : public TciTypedList<TFPoint, ltFPoint, TciPointerTypeComparer::CmpFPoint>,
                    public IciArrayFPoint {
 public:
  using TciTypedList::TciTypedList;
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  using TciTypedList::AppendArray;
  /// Adds every point of the source with the Add rules.
  void AppendArray(const IciArrayFPoint& source);
  TFPoint GetFPoint(int i) const override { return GetItem(i); }
  int GetFPointCount() const override { return Count(); }
  /// Orders by polar angle around the centre; with a start angle the list
  /// then begins at the first point whose angle reaches it.
  void SortOnAngle(const TFPoint& center, double startAngle);
  /// Sorts along the direction quadrant of v.
  void SortOnVector(const TFPoint& v);
};

class TF2DPointList : public TciTypedList<TF2DPoint, ltF2DPoint, TciPointerTypeComparer::CmpF2DPoint>,
                      public IciArrayFPoint {
 public:
  using TciTypedList::TciTypedList;
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TFPoint GetFPoint(int i) const override { return MakeFPointFrom2D(GetItem(i)); }
  int GetFPointCount() const override { return Count(); }
};

/// A point procedure turning an item pointer into a point.
struct TciFPointProc {
  TFPoint (*Code)(void* self, const void* item) = nullptr;
  void* Self = nullptr;
};

enum TciPointerTypeValue : uint8_t { ptvValue, ptvRecord, ptvObject };

class TciPointerList : public TciBaseList, public IciArrayFPoint {
 public:
  TciPointerList() { Init(); }
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciListType GetListType() const override { return ltPointer; }
  void SetDefaultCompareProc(TciCompareProc& proc) override;
  void Sort(int l, int r, int threshold) override;
  using TciBaseList::Sort;
  int Add(void* p) { return AddBase(&p); }
  int IndexOf(void* p) { int i = 0; return FindBase(&p, i) ? i : -1; }
  int Remove(void* p) { return RemoveBase(&p); }
  void Insert(int i, void* p) { InsertBase(i, &p); }
  void* GetItem(int i) const { return List()[i]; }
  void SetItem(int i, void* p);
  void* GetFirst() const { return GetItem(0); }
  void* GetLast() const { return GetItem(Count() - 1); }
  void SetFirst(void* p) { SetItem(0, p); }
  void SetLast(void* p) { SetItem(Count() - 1, p); }
  void** List() const { return reinterpret_cast<void**>(Block()); }
  /// Replaces the items with the TList's pointers (CopyFrom with cmCopy).
  void AppendArray(const TList* list) { CopyFrom(list, cmCopy); }
  /// Releases every item as the kind says, then Clear.
  void ClearTypeList(TciPointerTypeValue kind, bool freeBlock = true);
  TciFPointProc GetFPointProc() const { return point_proc_; }
  void SetFPointProc(TciFPointProc proc) { point_proc_ = proc; }
  TFPoint GetFPoint(int i) const override;
  /// Count when a point procedure is set, else 0.
  int GetFPointCount() const override;

 protected:
  struct NoInit {};
  explicit TciPointerList(NoInit) {}

 private:
  TciFPointProc point_proc_;
};

/// Pointer list whose compare procedure receives the stored pointers
/// themselves; unsorted, dupAccept, capacity 4.
class TciList : public TciPointerList {
 public:
  TciList();
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  int ComparePointers(const void* a, const void* b) override;
  void SetDefaultCompareProc(TciCompareProc& proc) override;
  void Assign(const TciBaseList* source) override { TciBaseList::Assign(source); }
};

/// Sorted list of key/pointer pairs ordered by the unsigned key.
class TciCollection : public TciBaseList {
 public:
  TciCollection();
  TciListType GetListType() const override { return ltHashItem; }
  void SetDefaultCompareProc(TciCompareProc& proc) override;
  void SetSorted(bool) override {}
  int Add(const TciHashItem& item) { return AddBase(&item); }
  int Add(uint64_t key, void* data) { return Add(TciHashItem{key, data}); }
  int IndexOf(uint64_t key);
  TciHashItem GetItem(int i) const { return reinterpret_cast<const TciHashItem*>(Block())[i]; }
  TciHashItem GetFirst() const { return GetItem(0); }
  TciHashItem GetLast() const { return GetItem(Count() - 1); }
  /// GetHashCodeStr sign-extended to 64 bits.
  static uint64_t CalcHash(const std::string& text);
  void ClearTypeList(TciPointerTypeValue kind, bool freeBlock = true);
};

/// A new TciList, unsorted, dupIgnore.
TciList* CreateTciList();
/// Releases the items as the kind says, frees the list, sets the variable to null.
template <class L>
void FreePointerList(L*& list, TciPointerTypeValue kind) {
  if (!list) return;
  list->ClearTypeList(kind, true);
  FreeAndNil(list);
}

}  // namespace cadlib
