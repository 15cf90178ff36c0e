// The element store of a drawing window: record slots, the string table,
// default pens and the live-element count.
#include <cstdio>
#include <string>

#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "appstate/settings_state.h"
#include "appstate/main_window_state.h"

namespace qz {
namespace {

constexpr const char* kOutOfMemory = "Failed to acquire memory for the DB.";

// The main window's colour when it is not AUTO (-1), else the setting.
std::int32_t PenOrSetting(std::int32_t SettingsState::*setting) {
  if (MainState().ChosenColor != -1) return MainState().ChosenColor;
  return Settings().*setting;
}

}  // namespace

std::int32_t TMDIChild::AppendElement() {
  if (static_cast<std::size_t>(ElementCount) >= Elements.Length() && !Elements.Grow()) {
    ShowMessage(kOutOfMemory, platform::MB_OK);
    return -1;
  }
  Elements[static_cast<std::size_t>(ElementCount)] = tgDrawBase{};
  ++ElementCount;
  if (Hooks.SetStatusPanelText) {
    char text[32];
    std::snprintf(text, sizeof text, "L%7d", ElementCount);
    Hooks.SetStatusPanelText(9, text);
  }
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
    if (e.Page == CurrentPage && e.Layer == CurrentLayer && e.Deleted == 0) ++n;
  }
  return n;
}

}  // namespace qz
