#pragma once
// The selection fixture with chamfer and fillet installed and their texts
// loaded; both sizes start at 10 in every test.
#include <gtest/gtest.h>

#include <string>

#include "commands/edit/chamfer_commands.h"
#include "commands/edit/install_fillet_commands.h"
#include "commands/edit/select_test_fixture.h"
#include "support/language_texts.h"

namespace qz::testing {

inline constexpr int kChamfer = 6050;
inline constexpr int kFillet = 6060;

class FilletTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    InstallFilletCommands();
    ChamferSize = 10.0;
    FilletRadius = 10.0;
    LoadLanguageTexts(MainForm->MessageTable, "edit-fillet");
  }

  /// Starts `command` and types `size`.
  void StartWith(int command, double size) {
    Start(command);
    Number(size);
  }
  /// Picks both elements at the given points.
  void PickBoth(int e1, double x1, double y1, int e2, double x2, double y2) {
    Pick(e1, x1, y1);
    Pick(e2, x2, y2);
  }
  int Previews() const { return child_->TempPreviewCount; }
};

}  // namespace qz::testing
