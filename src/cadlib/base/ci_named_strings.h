#pragma once
// A sorted list of name-value strings ("name=value") searched by name, and
// the stack of clipping regions of the selection matrix.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cadlib/base/ci_object.h"

namespace cadlib {

/// Sorted by name (then by the whole string), case-sensitive, duplicates
/// ignored, "=" between name and value.
class TciStringListNamed : public TObject {
 public:
  /// Adds name + "=" + value with the object; the index of the string (an
  /// equal string already there is not added again: its index).
  int AddNameValue(const std::string& name, const std::string& value, void* obj = nullptr);
  /// Halving search over the names; `index` is the match or the place the
  /// name would go.
  bool FindName(const std::string& name, int& index) const;
  /// The index of the name, -1 when missing.
  int IndexOfName(const std::string& name) const;
  int Count() const { return int(items_.size()); }
  const std::string& Get(int i) const { return items_.at(std::size_t(i)).first; }
  void* Object(int i) const { return items_.at(std::size_t(i)).second; }
  std::string Name(int i) const;
  std::string Value(int i) const;
  char NameValueSeparator() const { return '='; }

 private:
  std::vector<std::pair<std::string, void*>> items_;
};

/// Region handles owned by the stack until popped; `Clear` hands every
/// non-zero handle still on it to the deleter.
class TciStackRegions : public TObject {
 public:
  using Handle = uintptr_t;
  explicit TciStackRegions(std::function<void(Handle)> deleter = {}) : deleter_(std::move(deleter)) {}
  ~TciStackRegions() override { Clear(); }
  int Push(Handle region);
  /// The last handle (the caller then owns it), 0 when empty.
  Handle Pop();
  void Clear();
  int Count() const { return int(items_.size()); }

 private:
  std::vector<Handle> items_;
  std::function<void(Handle)> deleter_;
};

}  // namespace cadlib
