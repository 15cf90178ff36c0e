// The element store of a drawing window: record slots, the string table,
// default pens and the live-element count.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <unordered_map>
#include <string>

#include "document/element_count.h"
#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "appstate/settings_state.h"
#include "appstate/main_window_state.h"

namespace qz {

void PopulatePages(void* p, std::size_t bytes) {
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;
#endif
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  if (!p || page == 0) return;
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(p) + page - 1) / page * page;
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + bytes) / page * page;
  // Whole pages inside the block only; a system without the call leaves them to the first write.
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

namespace {

constexpr const char* kOutOfMemory = "Failed to acquire memory for the DB.";

// The main window's colour when it is not AUTO (-1), else the setting.
std::int32_t PenOrSetting(std::int32_t SettingsState::*setting) {
  if (MainState().ChosenColor != -1) return MainState().ChosenColor;
  return Settings().*setting;
}


// The element count in status panel 9 ("L" and seven places): the elements
// not deleted, so that it follows deleting, undo and redo. While the
// window system runs, the text is made once per pass of its message loop
// (opening a drawing adds elements by the hundred thousand): the addition
// notes the count, and a queued call shows the last one noted. The call
// keeps the hook and the count, not the window, which may be closed
// before it runs. A call that has not run after a second (dropped with the
// queue) is queued again. Without a window system (tests, tools) the text
// is made at once.
struct PendingCount {
  std::int32_t count = 0;
  std::function<void(int, const std::string&)> show;
  std::chrono::steady_clock::time_point queued;
  bool shown = false;  // its call ran
};

// What a window keeps of its element count: the deleted elements as last
// counted (an addition deletes nothing, so that the count shown after one
// is ElementCount less these), and the count its queued call will show.
struct ElementCountState {
  std::int32_t deleted = 0;
  std::shared_ptr<PendingCount> pending;
  unsigned additions = 0;
};

void ShowCountText(const std::function<void(int, const std::string&)>& show, std::int32_t count) {
  char text[32];
  std::snprintf(text, sizeof text, "L%7d", count);
  show(9, text);
}

void ShowElementCountSoon(const TMDIChild& window) {
  if (!platform::Application::Widgetset()) {
    ShowCountText(window.Hooks.SetStatusPanelText, ShownElementCount(window));
    return;
  }
  ElementCountState& state = window.Own<ElementCountState>();
  // A new call when none waits, and every 4,096 additions when the one
  // that waits was queued over a second ago.
  if (!state.pending || state.pending->shown || (++state.additions & 4095u) == 0) {
    const auto now = std::chrono::steady_clock::now();
    if (!state.pending || state.pending->shown || now - state.pending->queued > std::chrono::seconds(1)) {
      auto pending = std::make_shared<PendingCount>();
      pending->show = window.Hooks.SetStatusPanelText;
      pending->queued = now;
      state.pending = pending;
      platform::Application::QueueCall([pending] {
        if (pending->shown) return;
        pending->shown = true;
        ShowCountText(pending->show, pending->count);
      });
    }
  }
  state.pending->count = ShownElementCount(window);
}

}  // namespace

std::int32_t ShownElementCount(const TMDIChild& window) {
  return std::max(0, window.ElementCount - window.Own<ElementCountState>().deleted);
}

void ShowElementCount(const TMDIChild& window) {
  // Only chunks that may hold a deleted element are looked at.
  std::int32_t deleted = 0;
  constexpr auto kChunk = static_cast<std::int32_t>(kElementGrowth);
  for (std::int32_t first = 0; first < window.ElementCount; first += kChunk) {
    const auto chunk = static_cast<std::size_t>(first / kChunk);
    if (chunk < window.DeletedChunkMarks.size() && window.DeletedChunkMarks[chunk] == 0) continue;
    const std::uint8_t* flags = &window.DeletedFlags[static_cast<std::size_t>(first)];
    const std::int32_t n = std::min(kChunk, window.ElementCount - first);
    deleted += static_cast<std::int32_t>(std::count(flags, flags + n, std::uint8_t{1}));
  }
  window.Own<ElementCountState>().deleted = deleted;
  if (window.Hooks.SetStatusPanelText) ShowElementCountSoon(window);
}

void ShowElementCountNow(const TMDIChild& window) {
  if (!window.Hooks.SetStatusPanelText) return;
  ShowCountText(window.Hooks.SetStatusPanelText, ShownElementCount(window));
}

void ForgetElementCount(const TMDIChild& window) { window.Own<ElementCountState>().deleted = 0; }

std::int32_t TMDIChild::AppendElement() {
  const auto n = static_cast<std::size_t>(ElementCount);
  if ((n >= Elements.Length() && !Elements.Grow()) || (n >= DeletedFlags.Length() && !DeletedFlags.Grow())) {
    ShowMessage(kOutOfMemory, platform::MB_OK);
    return -1;
  }
  DeletedChunkMarks.resize(DeletedFlags.Length() / kElementGrowth);
  Elements[n] = tgDrawBase{};
  DeletedFlags[n] = 0;
  ++ElementCount;
  if (Hooks.SetStatusPanelText) ShowElementCountSoon(*this);
  return ElementCount - 1;
}

std::int32_t TMDIChild::AppendString(std::string_view text) {
  if (text.empty()) return -1;
  if (static_cast<std::size_t>(StringCount) >= Strings.Length() && !Strings.Grow()) {
    ShowMessage(kOutOfMemory, platform::MB_OK);
    return -1;
  }
  Strings[static_cast<std::size_t>(StringCount)] = std::string(text);
  return StringCount++;
}

std::string TMDIChild::ElementString(std::int32_t index) const {
  if (index < 0 || index >= StringCount) return {};
  return Strings[static_cast<std::size_t>(index)];
}

std::int32_t TMDIChild::DefaultLinePen() const { return PenOrSetting(&SettingsState::AutoPenLine); }
std::int32_t TMDIChild::DefaultDimPen() const { return PenOrSetting(&SettingsState::AutoPenDim); }
std::int32_t TMDIChild::DefaultTextPen() const { return PenOrSetting(&SettingsState::AutoPenText); }
std::int32_t TMDIChild::DefaultMarkPen() const { return PenOrSetting(&SettingsState::AutoPenMark); }

std::int32_t TMDIChild::LiveElementCount() const {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < ElementCount; ++i) {
    const tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
    if (e.Page == CurrentPage && e.Layer == CurrentLayer && !IsDeleted(i)) ++n;
  }
  return n;
}

}  // namespace qz
