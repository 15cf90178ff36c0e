#include "platform/keys.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ShortCutText, NamedShortcutsRoundTrip) {
  struct Case {
    const char* text;
    ShortCut shortcut;
  } cases[] = {
      {"F12", VK_F12},
      {"Ctrl+Alt+A", static_cast<ShortCut>('A' | scCtrl | scAlt)},
      {"Shift+Ctrl+X", static_cast<ShortCut>('X' | scShift | scCtrl)},
      {"Ctrl+;", static_cast<ShortCut>(VK_OEM_PLUS | scCtrl)},
      {"Ctrl+:", static_cast<ShortCut>(VK_OEM_1 | scCtrl)},
      {"Ctrl+@", static_cast<ShortCut>(VK_OEM_3 | scCtrl)},
      {"Ctrl+[", static_cast<ShortCut>(VK_OEM_4 | scCtrl)},
      {"Ctrl+-", static_cast<ShortCut>(VK_OEM_MINUS | scCtrl)},
      {"Esc", VK_ESCAPE},
      {"Del", VK_DELETE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToShortCut(c.text), c.shortcut) << c.text;
    EXPECT_EQ(ShortCutToText(c.shortcut), c.text) << c.text;
  }
}

TEST(ShortCutText, UnknownTextsGiveNoShortcut) {
  for (const char* t : {"", "Ctrl+", "Hyper+A", "F13", "Ctrl+Nothing"}) EXPECT_EQ(TextToShortCut(t), 0) << t;
  EXPECT_EQ(TextToShortCut("ctrl+a"), static_cast<ShortCut>('A' | scCtrl));
  EXPECT_EQ(MakeShortCut('Z', ssCtrl | ssLeft), static_cast<ShortCut>('Z' | scCtrl));
}

}  // namespace
}  // namespace platform
