#pragma once
// TciBaseList: the library's dynamic array of fixed-size items in one block,
// copied in and out by value, with an optional sorted mode (binary search),
// a duplicates policy and a text form. The typed lists derive from it.
#include <cstdint>
#include <string>

#include "cadlib/base/ci_object.h"

namespace cadlib {

class TciNode;
class TciNodeSample;

enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };
enum TciListType : uint8_t {
  ltNil, ltList, ltFPoint, ltF2DPoint, ltDouble, ltSingle, ltFloat, ltInt64, ltInteger,
  ltPointer, ltHashItem
};

/// A compare procedure: code plus the object it is bound to. Receives the
/// addresses of two items; answers < 0, 0 or > 0.
struct TciCompareProc {
  int (*Code)(void* self, const void* a, const void* b) = nullptr;
  void* Self = nullptr;
};

/// Root of the list classes: no reference counting; owners free explicitly.
class TciInterfacedObject : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
};

class TciBaseList : public TciInterfacedObject {
 public:
  TciBaseList() = default;
  ~TciBaseList() override;
  TciBaseList(const TciBaseList&) = delete;
  TciBaseList& operator=(const TciBaseList&) = delete;
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }

  /// Two-step construction so that the list type's virtual choices apply.
  void Init();
  void Init(int count, int capacity);

  // virtual operations
  virtual int ComparePointers(const void* a, const void* b);
  virtual void FixOldVersion() {}
  virtual TciListType GetListType() const { return ltNil; }
  virtual void SetCount(int n) { SetCountNoInitFini(n); }
  virtual void SetDefaultCompareProc(TciCompareProc& proc);
  virtual void SetSorted(bool value);
  virtual void Assign(const TciBaseList* source);
  virtual void Clear(bool freeBlock = true);
  virtual bool CopyFrom(const TList* list, TciCopyMode mode);
  virtual bool CopyTo(TList* list, TciCopyMode mode) const;
  virtual void Sort(int l, int r, int threshold);

  int GetCount() const { return count_; }
  int Count() const { return count_; }
  int High() const { return count_ - 1; }
  int GetCapacity() const { return capacity_; }
  bool GetSorted() const { return sorted_; }
  TDuplicates GetDuplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates d) { duplicates_ = d; }
  int GetItemSize() const { return item_size_; }
  void* GetItemBase(int i) const { return block_ + std::size_t(i) * std::size_t(item_size_); }
  TciCompareProc GetProcCompare() const { return compare_; }
  /// A null code restores the list type's default.
  void SetProcCompare(TciCompareProc proc);
  void SetProcCompare(int (*code)(void*, const void*, const void*), void* self) {
    SetProcCompare(TciCompareProc{code, self});
  }
  void SetCapacity(int n);
  void SetCountNoInitFini(int n);
  void IncCount() { ChangeCount(1); }
  void ChangeCount(int d) { SetCount(count_ + d); }

  int AddBase(const void* p);
  void InsertBase(int i, const void* p);
  bool FindBase(const void* p, int& index);
  int IndexOfBase(const void* p);
  int RemoveBase(const void* p);
  void Delete(int i) { Delete(i, 1); }
  void Delete(int i, int n);
  void AppendArrayBase(const void* p, int n);
  void AppendDynArray(const TciBaseList* other);
  void AppendDynArray(const TciBaseList* other, int start, int n);
  /// True when `cmp` (this list's ComparePointers when null) answers 0 for every pair.
  bool IsEqual(TciBaseList* other, TciCompareProc* cmp = nullptr);
  bool IsItemsUnique() const;
  void SwapItems(int i, int j, void* buffer = nullptr);
  void Flip();
  void FillChar(uint8_t b);
  void CyclicShiftLeft(int n);
  void CyclicShiftRight(int n);
  void Sort(int threshold) { Sort(0, High(), threshold); }

  /// Items as texts joined by "|".
  std::string ToStr() const;
  /// Splits at "|" and parses each piece into one item.
  void FromStr(const std::string& text);
  /// The list type's XML name ("" when it has none).
  static const char* XMLTypeName(TciListType t);
  /// The attributes "Type" (the type's XML name), "Count" and "Values"
  /// (`ToStr`) on the element; false, nothing written, for a list type
  /// without an XML name or without an element. `itemName` names no
  /// child: the items go into "Values".
  bool ToXML(TciNode* node, const std::string& itemName = "") const;
  /// The items of an element: a "Type" that is not this list's type name
  /// (letter case ignored) answers false and leaves the list as it was;
  /// otherwise "Values" (`FromStr`), then one more item from the first
  /// attribute of each child. False for a list type without an XML name
  /// or without a node.
  bool FromXML(TciNodeSample* node);
  static int ItemSizeOf(TciListType t);

 protected:
  uint8_t* Block() const { return block_; }
  void MarkSorted() { sorted_ = true; }
  void UnmarkSorted() { sorted_ = false; }

 private:
  void SortRange(int l, int r, int threshold, uint8_t* tmp, uint8_t* pivot);
  TciCompareProc compare_;
  bool sorted_ = false;
  TDuplicates duplicates_ = dupAccept;
  int count_ = 0;
  int capacity_ = 0;
  int item_size_ = 4;
  uint8_t* block_ = nullptr;
};

}  // namespace cadlib
