#pragma once
// The root object, the plain pointer list and the string list of the CAD
// import library, with the release helpers that empty them. A TList holds
// untyped pointers: either records allocated with GetMem (released with
// FreeMem) or objects derived from TObject (destroyed as objects); the owner
// of the list knows which.
#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/base/ci_types.h"

namespace cadlib {

/// Class identity for the ancestry test: a name and the parent's identity.
struct TClassInfo {
  const char* Name;
  const TClassInfo* Parent;
};
using TClass = const TClassInfo*;

/// Root of every library object destroyed through a base pointer.
class TObject {
 public:
  virtual ~TObject() = default;
  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  const char* ClassName() const { return ClassType()->Name; }
};

enum TListNotification : uint8_t { lnAdded, lnExtracted, lnDeleted };

/// The platform's pointer list: items by index, no ownership. `Notify` is
/// told of every non-null item that enters (Add, Insert, Put) or leaves
/// (Delete, Remove, Put, Clear, a smaller SetCount); writes through
/// operator[] are not reported.
class TList : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  int Count() const { return int(items_.size()); }
  void SetCount(int n);
  void* Get(int i) const { return items_.at(std::size_t(i)); }
  void Put(int i, void* p);
  void*& operator[](int i) { return items_.at(std::size_t(i)); }
  int Add(void* p) {
    items_.push_back(p);
    if (p) Notify(p, lnAdded);
    return Count() - 1;
  }
  void Insert(int i, void* p) {
    items_.insert(items_.begin() + i, p);
    if (p) Notify(p, lnAdded);
  }
  void Delete(int i) {
    void* p = items_.at(std::size_t(i));
    items_.erase(items_.begin() + i);
    if (p) Notify(p, lnDeleted);
  }
  int IndexOf(const void* p) const;
  int Remove(const void* p);
  void Exchange(int i, int j) { std::swap(items_.at(i), items_.at(j)); }
  void* First() const { return items_.front(); }
  void* Last() const { return items_.back(); }
  void Clear() { SetCount(0); items_.shrink_to_fit(); }
  void** List() { return items_.data(); }
 protected:
  virtual void Notify(void* /*ptr*/, TListNotification /*action*/) {}
 private:
  std::vector<void*> items_;
};

/// Strings with one attached pointer each (the platform's string list).
class TciStringList : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  int Count() const { return int(strings_.size()); }
  int Add(const std::string& s, void* object = nullptr);
  /// Puts the string at index i (0 to Count), the later ones moved up.
  void Insert(int i, const std::string& s, void* object = nullptr);
  const std::string& Get(int i) const { return strings_.at(std::size_t(i)); }
  void* Object(int i) const { return objects_.at(std::size_t(i)); }
  void SetObject(int i, void* p) { objects_.at(std::size_t(i)) = p; }
  void Delete(int i);
  void Clear() { strings_.clear(); objects_.clear(); }
 private:
  std::vector<std::string> strings_;
  std::vector<void*> objects_;
};

/// True when `cls` or one of its ancestors is `ancestor`.
bool IsClass(TClass cls, TClass ancestor);

/// Destroys `obj` as a TObject (null is allowed).
void DestroyObject(void* obj);

// List and memory release helpers. Each accepts a null list. `clear` chooses
// between emptying the list and setting its count to 0 (storage kept).
void ClearList(TList* list, bool clear = true);
void ClearListWithNilCheck(TList* list, bool clear = true);
/// Last to first: each inner list's objects last to first, then the inner list.
void ClearListOfList(TList* list, bool clear = true);
void ClearRecordList(TList* list, bool clear = true);
void ClearRecordListOfList(TList* list, bool clear = true);
void ClearObjects(TciStringList* list, bool clear = true);
void ClearRecordObjects(TciStringList* list, bool clear = true);
void FreeList(TList*& list);
void FreeListOfList(TList*& list);
void FreeRecordList(TList*& list);
void FreeRecordListOfList(TList*& list);
void FreeRecordStringList(TciStringList*& list);
/// Sets the variable to null first, then destroys the object.
template <class T>
void FreeAndNil(T*& var) {
  T* obj = var;
  var = nullptr;
  delete obj;
}
/// Releases the memory block when set, then sets the variable to null.
template <class T>
void FreeMemAndNil(T*& var) {
  void* p = var;
  var = nullptr;
  if (p) std::free(p);
}
template <class T>
void DisposeAndNil(T*& var) { FreeMemAndNil(var); }
void DisposeDeleteFromList(TList* list, int index);
void ClearParamData(TciParamData* data);
void DisposeParamData(TciParamData*& data);
void CopyLists(TList* dest, const TList* source, TciCopyMode mode);

}  // namespace cadlib
