#include "cadlib/base/ci_named_strings.h"

#include <algorithm>

namespace cadlib {

std::string TciStringListNamed::Name(int i) const {
  const std::string& s = Get(i);
  std::size_t eq = s.find('=');
  return eq == std::string::npos ? s : s.substr(0, eq);
}

std::string TciStringListNamed::Value(int i) const {
  const std::string& s = Get(i);
  std::size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

int TciStringListNamed::AddNameValue(const std::string& name, const std::string& value, void* obj) {
  std::string s = name + "=" + value;
  auto at = std::lower_bound(items_.begin(), items_.end(), s,
                             [](const auto& item, const std::string& v) { return item.first < v; });
  if (at != items_.end() && at->first == s) return int(at - items_.begin());
  at = items_.insert(at, {s, obj});
  return int(at - items_.begin());
}

bool TciStringListNamed::FindName(const std::string& name, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = Name(mid).compare(name);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        lo = mid;  // duplicates are ignored: stop at the match
        break;
      }
    }
  }
  index = lo;
  return found;
}

int TciStringListNamed::IndexOfName(const std::string& name) const {
  int index = -1;
  return FindName(name, index) ? index : -1;
}

int TciStackRegions::Push(Handle region) {
  items_.push_back(region);
  return int(items_.size()) - 1;
}

TciStackRegions::Handle TciStackRegions::Pop() {
  if (items_.empty()) return 0;
  Handle h = items_.back();
  items_.pop_back();
  return h;
}

void TciStackRegions::Clear() {
  for (Handle h : items_)
    if (h && deleter_) deleter_(h);
  items_.clear();
}

}  // namespace cadlib
