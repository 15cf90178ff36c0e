#pragma once
// The DWG reader's map from object handles to where each object lies in the
// file and, once read, to the object made from it.
#include <cstdint>
#include <memory>
#include <vector>

#include "cadlib/base/ci_object.h"

namespace cadlib {

struct TciObjectsMapElement {
  uint64_t Handle = 0;
  int32_t Location = 0;
  TObject* Object = nullptr;  // not owned
};

/// Fill with AddDwgElement, Sort once, then look objects up by handle and
/// store them. The load counters run parallel to the elements because all
/// elements are added before sorting.
class TciObjectsMap : public TObject {
 public:
  TciObjectsMap();
  void Clear();
  /// Adds an element (at its sorted place once the map is sorted) and a
  /// "not loaded" counter at the end; the counter's index.
  int AddDwgElement(uint64_t handle, int32_t location, TObject* object);
  /// Ascending by handle (unsigned); equal handles keep their order.
  void Sort();
  bool Sorted() const { return sorted_; }
  /// The first element with the handle, -1 when none.
  int IndexOfHandle(uint64_t handle) const;
  TciObjectsMapElement GetMapElement(int index) const { return *elements_.at(std::size_t(index)); }
  void SetObject(int index, TObject* object);
  void SetObjectLoaded(int index, bool loaded);
  bool GetObjectLoaded(int index) const;
  int GetObjectLoadedCount(int index) const;
  bool CheckObjectIndex(int index) const { return index >= 0 && index < int(counters_.size()); }
  /// The index of the last element: the element count - 1, -1 when empty.
  int GetCount() const { return int(elements_.size()) - 1; }
  int GetObjectsLoaded() const { return loaded_; }

 private:
  std::vector<std::unique_ptr<TciObjectsMapElement>> elements_;
  std::vector<int32_t> counters_;
  int loaded_ = 0;
  bool sorted_ = false;
};

}  // namespace cadlib
