#include "cadlib/base/ci_named_strings.h"

#include <algorithm>
#include <string_view>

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

namespace {

// The name part of "name=value" (all of a string without "=").
std::string_view NameOf(const std::string& s) {
  const std::size_t eq = s.find('=');
  return eq == std::string::npos ? std::string_view(s) : std::string_view(s).substr(0, eq);
}

}  // namespace

int TciStringListNamed::AddNameValue(const std::string& name, const std::string& value, void* obj) {
  std::string s = name + "=" + value;
  // In the order of the names (the halving search goes by them), strings
  // of one name in their own order: "A=2" before "A1=1", which a plain
  // string order would put the other way round ('1' sorts before '=').
  const std::string_view key = NameOf(s);
  auto at = std::lower_bound(items_.begin(), items_.end(), s, [key](const auto& item, const std::string& v) {
    const int c = NameOf(item.first).compare(key);
    return c != 0 ? c < 0 : item.first < v;
  });
  if (at != items_.end() && at->first == s) return int(at - items_.begin());
  at = items_.insert(at, {s, obj});
  return int(at - items_.begin());
}

bool TciStringListNamed::FindName(const std::string& name, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = NameOf(Get(mid)).compare(name);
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
