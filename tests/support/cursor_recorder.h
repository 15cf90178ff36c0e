#pragma once
// Test helper: the cursors the screen showed while a piece of work ran. A
// widgetset stand-in that records each cursor change is installed for the
// length of the work only; it shows nothing and takes no input.
#include <functional>
#include <vector>

#include "platform/application.h"

namespace qz::testing {

class CursorRecorder : public platform::WidgetsetHooks {
 public:
  void ShowForm(platform::Form&) override {}
  void HideForm(platform::Form&) override {}
  void ControlAdded(platform::Control&) override {}
  void TimerChanged(platform::Timer&) override {}
  void ProcessEvents() override {}
  void CursorChanged(int cursor) override { cursors.push_back(cursor); }
  void ShowPopup(platform::PopupMenu&, int, int) override {}
  void ShowFindDialog(platform::FindDialog&, bool) override {}
  std::vector<int> cursors;
};

/// The cursor changes while `work` ran (none installed otherwise).
inline std::vector<int> CursorsDuring(const std::function<void()>& work) {
  CursorRecorder recorder;
  platform::WidgetsetHooks* before = platform::Application::Widgetset();
  platform::Application::SetWidgetset(&recorder);
  work();
  platform::Application::SetWidgetset(before);
  return recorder.cursors;
}

}  // namespace qz::testing
