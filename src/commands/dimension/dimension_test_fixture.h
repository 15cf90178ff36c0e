#pragma once
// The command fixture with the dimension commands installed and their texts
// loaded: a test drives a command by events in model coordinates and looks
// at the elements, undo steps, prompts, messages and redraws.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_test_fixture.h"
#include "commands/command_protocol.h"
#include "commands/dimension/dim_values.h"
#include "commands/dimension/install_dimension_commands.h"
#include "platform/events.h"
#include "platform/text_cp932.h"

namespace qz::testing {

class DimensionTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    InstallDimensionCommands();
    LoadLanguageTexts();
    DimToolBar() = DimToolBarState{};
    MainForm->DimValueScale = 1.0;
    MainForm->ChosenColor = 5;
    MainForm->ChosenWidth = 2;
  }
  void TearDown() override {
    DimToolBar() = DimToolBarState{};
    CommandTest::TearDown();
  }

  void Start(int number) {
    MainForm->CurrentCommand = number;
    CommandStep(doc(), CE_START);
  }
  void At(int event, double x, double y) {
    doc().InputPoint = {x, y};
    CommandStep(doc(), event);
  }
  void Click(double x, double y) { At(CE_FREE_POINT, x, y); }
  void Snap(double x, double y) { At(CE_SNAP_POINT, x, y); }
  /// Element `index` picked with the cursor at (x, y), Shift held or not.
  void Pick(int index, double x, double y, bool shift = false) {
    const EventKeyScope keys(shift ? static_cast<std::uint32_t>(platform::ssShift) : 0u);
    doc().PickState = index;
    At(CE_PICK, x, y);
  }

  int Step() const { return MainForm->CurrentStep; }
  int Beeps() { return responder().beeps; }
  std::string Prompt() { return platform::Cp932ToUtf8(Panel(1)); }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& m : responder().shown) out.push_back(platform::Cp932ToUtf8(m.text));
    return out;
  }
  int Count() { return doc().ElementCount; }
  /// The value text (slot 1) of element i, in UTF-8.
  std::string Text(int i) { return platform::Cp932ToUtf8(doc().ElementString(el(i).Str1)); }

 private:
  void LoadLanguageTexts() {
    std::ifstream in(std::string(QZ_SOURCE_DIR) + "/data/lang/dimension.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() < 8 || line.find("//") != std::string::npos) continue;
      MainForm->MessageTable.push_back(
          {static_cast<int32_t>(std::stoi(line.substr(0, 6), nullptr, 16)),
           platform::Jp(line.substr(7))});
    }
  }
};

}  // namespace qz::testing
