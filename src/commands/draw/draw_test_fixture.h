#pragma once
// The command fixture with the drawing commands installed, their language
// texts loaded, and a renderer on a recording canvas, so a test can drive a
// command by events in model coordinates and look at what it drew.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_test_fixture.h"
#include "commands/draw/circle_commands.h"
#include "commands/draw/install_draw_commands.h"
#include "platform/recording_canvas.h"
#include "platform/text_cp932.h"
#include "render/render_state.h"

namespace qz::testing {

class DrawTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    InstallDrawCommands();
    LoadLanguageTexts();
    renderer_ = std::make_unique<ScreenRenderer>(doc(), canvas);
    // Record redraws as well as drawing them.
    auto drawn = doc().Hooks.RedrawElement;
    doc().Hooks.RedrawElement = [this, drawn](TMDIChild& w, int index, int colour, int hl) {
      redraws.push_back({index, colour});
      if (drawn) drawn(w, index, colour, hl);
    };
    MainForm->ChosenLineType = 2;
    MainForm->ChosenWidth = 2;
    MainForm->ChosenColor = 5;
    LastRadius = 5.0;
    canvas.Clear();
  }

  void TearDown() override {
    renderer_.reset();
    CommandTest::TearDown();
  }

  /// Starts command `number` as its tool button would.
  void Start(int number) {
    MainForm->CurrentCommand = number;
    CommandStep(doc(), CE_START);
  }
  /// An event with the entered point (x, y).
  void At(int event, double x, double y) {
    doc().InputPoint = {x, y};
    CommandStep(doc(), event);
  }
  void Click(double x, double y) { At(CE_FREE_POINT, x, y); }
  /// A typed number.
  void Number(double n) {
    doc().InputNumber = n;
    CommandStep(doc(), CE_VALUE);
  }
  /// Element `index` picked with the cursor at (x, y).
  void Pick(int index, double x, double y) {
    doc().PickState = index;
    At(CE_PICK, x, y);
  }

  int Step() const { return MainForm->CurrentStep; }
  int Beeps() { return responder().beeps; }
  /// The prompt shown, in UTF-8.
  std::string Prompt() { return platform::Cp932ToUtf8(Panel(1)); }
  /// Texts of the message boxes shown, in UTF-8.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& m : responder().shown) out.push_back(platform::Cp932ToUtf8(m.text));
    return out;
  }
  int Count() const { return child_->ElementCount; }

  /// True when every segment drawn in XOR mode since the last Clear() was
  /// drawn an even number of times (each preview shape drawn was erased).
  bool PreviewsBalanced() const {
    std::map<std::string, int> segments;
    bool xorPen = false;
    std::string at;
    for (const std::string& c : canvas.Calls()) {
      if (c.rfind("pen ", 0) == 0) {
        if (c.find("XOR") != std::string::npos) xorPen = true;
        if (c.find("copy") != std::string::npos) xorPen = false;
      } else if (c.rfind("MoveTo ", 0) == 0) {
        at = c.substr(7);
      } else if (c.rfind("LineTo ", 0) == 0) {
        const std::string to = c.substr(7);
        if (xorPen) ++segments[at + "-" + to];
        at = to;
      } else if (xorPen) {
        ++segments[c];
      }
    }
    for (const auto& [s, n] : segments)
      if (n % 2 != 0) return false;
    return true;
  }
  /// Number of XOR drawing calls since the last Clear().
  int XorCalls() const {
    int n = 0;
    bool xorPen = false;
    for (const std::string& c : canvas.Calls()) {
      if (c.rfind("pen ", 0) == 0) {
        if (c.find("XOR") != std::string::npos) xorPen = true;
        if (c.find("copy") != std::string::npos) xorPen = false;
      } else if (xorPen && c.rfind("LineTo", 0) == 0) {
        ++n;
      }
    }
    return n;
  }

  platform::RecordingCanvas canvas{800, 600};

 private:
  void LoadLanguageTexts() {
    std::ifstream in(std::string(QZ_SOURCE_DIR) + "/data/lang/draw.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() < 8 || line.find("//") != std::string::npos) continue;
      MainForm->MessageTable.push_back(
          {static_cast<int32_t>(std::stoi(line.substr(0, 6), nullptr, 16)),
           platform::Jp(line.substr(7))});
    }
  }
  std::unique_ptr<ScreenRenderer> renderer_;
};

}  // namespace qz::testing
