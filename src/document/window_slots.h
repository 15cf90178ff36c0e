#pragma once
// State that belongs to one drawing window and dies with it: each module
// that keeps something per window (what it showed last, counts, fits)
// asks for its own type and gets it made on first use. No table keyed by a
// window's address, which a later window could be given again.
#include <memory>
#include <utility>
#include <vector>

namespace qz {

class WindowSlots {
 public:
  WindowSlots() = default;
  WindowSlots(const WindowSlots&) = delete;
  WindowSlots& operator=(const WindowSlots&) = delete;

  template <class State>
  State& Get() const {
    static const char tag = 0;
    for (auto& [key, slot] : slots_)
      if (key == &tag) return static_cast<Slot<State>&>(*slot).value;
    slots_.emplace_back(&tag, std::make_unique<Slot<State>>());
    return static_cast<Slot<State>&>(*slots_.back().second).value;
  }

 private:
  struct SlotBase {
    virtual ~SlotBase() = default;
  };
  template <class State>
  struct Slot : SlotBase {
    State value{};
  };
  mutable std::vector<std::pair<const void*, std::unique_ptr<SlotBase>>> slots_;
};

}  // namespace qz
