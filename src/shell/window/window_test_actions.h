#pragma once
// Test helpers: what a user does in the main window (File > Open, a menu
// item), and what a drawing then holds.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>

#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "shell/window/main_form.h"

namespace qz::testing_support {

/// File > Open with the path typed into the open dialog.
inline void FileOpen(TMainForm& form, const std::string& path) {
  platform::HeadlessResponder().QueueDialogText(path);
  auto* a = dynamic_cast<platform::Action*>(form.FindComponent("AcFileOpen"));
  ASSERT_NE(a, nullptr);
  a->Execute();
  platform::Application::ProcessMessages();
}

/// Clicks a menu item of the main window, which must be enabled.
inline void ClickItem(TMainForm& form, const char* name) {
  auto* m = dynamic_cast<platform::MenuItem*>(form.FindComponent(name));
  ASSERT_NE(m, nullptr) << name;
  ASSERT_TRUE(m->Enabled()) << name;
  m->Click();
}

/// How many elements of each kind a drawing holds (deleted ones left out).
inline std::map<int, int> ElementKinds(const TMDIChild& doc) {
  std::map<int, int> k;
  for (int i = 0; i < doc.ElementCount; ++i) {
    const auto& e = doc.Elements[static_cast<std::size_t>(i)];
    if (!doc.IsDeleted(i)) ++k[e.Kind];
  }
  return k;
}

}  // namespace qz::testing_support
