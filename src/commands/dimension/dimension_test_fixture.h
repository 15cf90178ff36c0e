#pragma once
// The command fixture with the dimension commands installed and their texts
// loaded: a test drives a command by events in model coordinates and looks
// at the elements, undo steps, prompts, messages and redraws.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "commands/command_test_fixture.h"
#include "render/render_state.h"
#include "commands/command_protocol.h"
#include "commands/dimension/dim_values.h"
#include "commands/dimension/install_dimension_commands.h"
#include "platform/events.h"
#include "platform/text_cp932.h"
#include "support/language_texts.h"

namespace qz::testing {

class DimensionTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    InstallDimensionCommands();
    LoadLanguageTexts(MainForm->MessageTable, "dimension");
    MainToolSwitches() = ToolSwitches{};
    MainForm->DimValueScale = 1.0;
    MainForm->ChosenColor = 5;
    MainForm->ChosenWidth = 2;
  }
  void TearDown() override {
    MainToolSwitches() = ToolSwitches{};
    CommandTest::TearDown();
  }

  /// The value text (slot 1) of element i, in UTF-8.
  std::string Text(int i) { return platform::Cp932ToUtf8(doc().ElementString(el(i).Str1)); }
};

}  // namespace qz::testing
