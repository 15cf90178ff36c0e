#include "platform/hint_text.h"

#include <utility>

#include "platform/text_cp932.h"

namespace platform {
namespace {

// Where a hint's "|" stands, or npos.
std::size_t HintBar(std::string_view hint) {
  for (std::size_t i = 0; i < hint.size(); ++i) {
    const auto c = static_cast<unsigned char>(hint[i]);
    if (c == '|') return i;
    if (IsLeadByte(c)) ++i;
  }
  return std::string_view::npos;
}

struct HintState {
  std::string hint;
  std::function<void()> on_change;
};

HintState& State() {
  static HintState s;
  return s;
}

}  // namespace

std::string GetShortHint(std::string_view hint) { return std::string(hint.substr(0, HintBar(hint))); }

std::string GetLongHint(std::string_view hint) {
  const std::size_t bar = HintBar(hint);
  return std::string(bar == std::string_view::npos ? hint : hint.substr(bar + 1));
}

const std::string& ApplicationHint() { return State().hint; }

void SetApplicationHint(const std::string& hint) {
  HintState& s = State();
  if (s.hint == hint) return;
  s.hint = hint;
  if (s.on_change) s.on_change();
}

void SetOnApplicationHint(std::function<void()> handler) { State().on_change = std::move(handler); }

void ResetApplicationHint() {
  State().hint.clear();
  State().on_change = nullptr;
}

}  // namespace platform
