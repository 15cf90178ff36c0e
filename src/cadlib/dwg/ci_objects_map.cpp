#include "cadlib/dwg/ci_objects_map.h"

#include <algorithm>

namespace cadlib {

TciObjectsMap::TciObjectsMap() {
  elements_.reserve(1024);
  counters_.reserve(1024);
}

void TciObjectsMap::Clear() {
  elements_.clear();
  counters_.clear();
  loaded_ = 0;
}

int TciObjectsMap::AddDwgElement(uint64_t handle, int32_t location, TObject* object) {
  auto e = std::make_unique<TciObjectsMapElement>(TciObjectsMapElement{handle, location, object});
  if (sorted_) {
    auto at = std::upper_bound(elements_.begin(), elements_.end(), handle,
                               [](uint64_t h, const auto& el) { return h < el->Handle; });
    elements_.insert(at, std::move(e));
  } else {
    elements_.push_back(std::move(e));
  }
  counters_.push_back(-1);
  return int(counters_.size()) - 1;
}

void TciObjectsMap::Sort() {
  if (sorted_) return;
  std::stable_sort(elements_.begin(), elements_.end(),
                   [](const auto& a, const auto& b) { return a->Handle < b->Handle; });
  sorted_ = true;
}

int TciObjectsMap::IndexOfHandle(uint64_t handle) const {
  if (!sorted_) {
    for (std::size_t i = 0; i < elements_.size(); ++i)
      if (elements_[i]->Handle == handle) return int(i);
    return -1;
  }
  auto at = std::lower_bound(elements_.begin(), elements_.end(), handle,
                             [](const auto& el, uint64_t h) { return el->Handle < h; });
  if (at == elements_.end() || (*at)->Handle != handle) return -1;
  return int(at - elements_.begin());
}

void TciObjectsMap::SetObject(int index, TObject* object) {
  int32_t& c = counters_.at(std::size_t(index));
  if (c != -1) {
    ++c;
  } else {
    c = 0;
    ++loaded_;
  }
  elements_.at(std::size_t(index))->Object = object;
}

void TciObjectsMap::SetObjectLoaded(int index, bool loaded) {
  if (!CheckObjectIndex(index)) return;
  int32_t& c = counters_[std::size_t(index)];
  c = loaded ? c + 1 : -1;
}

bool TciObjectsMap::GetObjectLoaded(int index) const {
  return CheckObjectIndex(index) && counters_[std::size_t(index)] != -1;
}

int TciObjectsMap::GetObjectLoadedCount(int index) const {
  return GetObjectLoaded(index) ? counters_[std::size_t(index)] : 0;
}

}  // namespace cadlib
