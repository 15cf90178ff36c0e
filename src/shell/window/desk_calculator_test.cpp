// The desk calculator: its arithmetic key by key, and the calculator on the
// information tab of the running main window.
#include "shell/window/desk_calculator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/page_control.h"
#include "platform/std_controls.h"
#include "shell/window/program_window_fixture.h"

namespace qz {
namespace {

// Presses keys given as text: digits, "+-*/%", "=", "C", "s" (+/-), "."; and
// "<" for Backspace, "R" and "P" as typed letters.
struct CalcRun {
  DeskCalculator calc;
  int beeps = 0;
  std::vector<std::string> lines, errors;
  CalcRun() {
    calc.beep = [this] { ++beeps; };
    calc.line_done = [this](const std::string& l) { lines.push_back(l); };
    calc.error = [this](const std::string& e) { errors.push_back(e); };
  }
  void Keys(const std::string& keys) {
    for (char k : keys) {
      switch (k) {
        case '+': calc.Press(DeskCalculator::kAdd); break;
        case '-': calc.Press(DeskCalculator::kSub); break;
        case '*': calc.Press(DeskCalculator::kMul); break;
        case '/': calc.Press(DeskCalculator::kDiv); break;
        case '%': calc.Press(DeskCalculator::kPercent); break;
        case '=': calc.Press(DeskCalculator::kEquals); break;
        case 'C': calc.Press(DeskCalculator::kClear); break;
        case 's': calc.Press(DeskCalculator::kSign); break;
        case '.': calc.Press(DeskCalculator::kDot); break;
        case '<': calc.KeyDown(platform::VK_BACK); break;
        case 'R': calc.KeyDown('R'); break;
        case 'P': calc.KeyDown('P'); break;
        default: calc.Press(k - '0'); break;
      }
    }
  }
};

TEST(DeskCalculator, KeySequences) {
  struct Case {
    const char* keys;
    const char* display;
    std::vector<std::string> lines;
    int beeps;
  } cases[] = {
      {"12+3=", "15", {"12+3=15"}, 0},
      {"12+3=+", "15", {"12+3=15"}, 0},            // starts from 15 with an empty tape
      {"12+3=+4=", "19", {"12+3=15", "15+4=19"}, 0},
      {"9-+", "9", {}, 1},                          // an operation right after another beeps
      {"2/0=", "E", {"2/0=E"}, 1},                  // division by zero
      {"2/0=5", "5", {"2/0=E"}, 1},                 // the next digit starts a new number
      {"2/0==", "E", {"2/0=E"}, 2},                 // "=" after "=" only beeps
      {"200+10%", "220", {"200+10%220"}, 0},
      {"200-10%", "180", {"200-10%180"}, 0},
      {"200*10%", "20", {"200*10%20"}, 0},
      {"50/0%", "50", {"50/0%50"}, 1},              // percent of zero divides by zero
      {"1.5.", "1.5", {}, 1},                       // a second point beeps
      {"3+.5=", "3.5", {"3+0.5=3.5"}, 0},           // after an operation "." starts "0."
      {"2+3*4=", "20", {"2+3*4=20"}, 0},            // chained, left to right
      {"10/4=", "2.5", {"10/4=2.5"}, 0},
      {"1/3=", "0.333333333333333", {"1/3=0.333333333333333"}, 0},
      {"5s", "-5", {}, 0},
      {"5ss", "5", {}, 0},
      {"5s*3=", "-15", {"-5*3=-15"}, 0},
      {"7+<", "0", {}, 0},                          // Backspace after an operation shows "0"
      {"7+<2=", "9", {"7+2=9"}, 0},                 // and the next digit replaces it
      {"123<", "12", {}, 0},
      {"12+34C", "0", {}, 0},
      {"12+34C5=", "5", {"5=5"}, 0},                // clear drops the pending operation
      {"16R", "4", {}, 0},
      {"0R", "0", {}, 1},
      {"P", "3.14159265358979", {}, 0},
      {"0.1+0.2=", "0.3", {"0.1+0.2=0.3"}, 0},
      {"100000*100000*100000*100000*100000=", "1E25",
       {"100000*100000*100000*100000*100000=1E25"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    CalcRun r;
    r.Keys(c.keys);
    EXPECT_EQ(r.calc.Display(), c.display);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.beeps, c.beeps);
    EXPECT_TRUE(r.errors.empty());
  }
}

TEST(DeskCalculator, DisplayThatIsNoNumberReportsAndKeepsTheState) {
  for (const char* keys : {"2/0=+", "s<+", "<<+", "s<=", "<.+", "2/0=%", "2/0=R"}) {
    SCOPED_TRACE(keys);
    CalcRun r;
    r.Keys(keys);
    const std::string display = r.calc.Display();
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("is not a valid floating point value"), std::string::npos);
    EXPECT_EQ(r.calc.Display(), display);
  }
  // The tape survives the failed key.
  CalcRun r;
  r.Keys("12+3s<");  // display "-"
  r.Keys("=");
  EXPECT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.calc.Tape(), "12+");
  EXPECT_EQ(r.calc.Display(), "-");
  r.Keys("<");
  r.Keys("3=");
  EXPECT_EQ(r.lines, std::vector<std::string>{"12+3=15"});
}

TEST(DeskCalculator, SignTogglesOnlyTheLeadingMinus) {
  CalcRun r;
  r.Keys("1/100000=");  // 1E-5
  ASSERT_EQ(r.calc.Display(), "1E-5");
  r.Keys("s");
  EXPECT_EQ(r.calc.Display(), "-1E-5");
  r.Keys("*2=");
  EXPECT_EQ(r.calc.Display(), "-2E-5");
}

TEST(DeskCalculator, KeyboardActsAsTheButtons) {
  CalcRun r;
  for (std::uint16_t k : {std::uint16_t('1'), std::uint16_t(platform::VK_NUMPAD0 + 2), std::uint16_t(107),
                          std::uint16_t('3'), std::uint16_t(106), std::uint16_t('2'), std::uint16_t(platform::VK_RETURN)})
    EXPECT_TRUE(r.calc.KeyDown(k));
  EXPECT_EQ(r.calc.Display(), "30");
  EXPECT_EQ(r.lines, std::vector<std::string>{"12+3*2=30"});
  EXPECT_FALSE(r.calc.KeyDown(platform::VK_LEFT));
}

using testing_support::ProgramWindowTest;

class DeskCalculatorWindowTest : public ProgramWindowTest {
 protected:
  template <typename T>
  T* Find(const char* name) { return dynamic_cast<T*>(FindMainComponent(form(), name)); }
  void Click(const char* name) {
    auto* b = Find<platform::Button>(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->Enabled()) << name;
    b->Click();
  }
  std::string Led() { return Find<platform::Label>("LED")->Caption(); }
  void ShowInfoTab() {
    platform::PageControl* tabs = form().ToolPanelTabs;
    for (int i = 0; tabs->PageForTab(i); ++i)
      if (tabs->PageForTab(i)->Name() == "InfoTab") {
        ASSERT_TRUE(tabs->ClickTab(i));
        return;
      }
    FAIL() << "no 情報 tab";
  }
};

TEST_F(DeskCalculatorWindowTest, ButtonsOnTheInformationTabCalculateAndLogTheLine) {
  ShowInfoTab();
  ASSERT_EQ(form().ToolPanelTabs->ActivePage()->Name(), "InfoTab");
  EXPECT_EQ(Led(), "0");
  for (const char* b : {"Num1Button", "Num2Button", "AddButton", "Num3Button", "EqButton"}) Click(b);
  EXPECT_EQ(Led(), "15");
  auto* info = Find<platform::Memo>("InfoEditor");
  ASSERT_GT(info->Lines().Count(), 0);
  EXPECT_EQ(info->Lines()[0], "12+3=15");

  // A division by zero beeps and shows E.
  const int beeps = responder().beeps;
  for (const char* b : {"Num2Button", "DivButton", "Num0Button", "EqButton"}) Click(b);
  EXPECT_EQ(Led(), "E");
  EXPECT_EQ(info->Lines()[0], "2/0=E");
  EXPECT_EQ(info->Lines()[1], "12+3=15");
  EXPECT_GT(responder().beeps, beeps);

  // Keys typed after a click go to the calculator.
  Click("CButton");
  auto* panel = Find<platform::Control>("CalcForm");
  ASSERT_EQ(panel->Parent(), Find<platform::Control>("FormPanel1"));
  ASSERT_TRUE(panel->Focused());
  for (std::uint16_t k : {std::uint16_t('7'), std::uint16_t(106), std::uint16_t('6'), std::uint16_t(platform::VK_RETURN)})
    panel->KeyDown(k, 0);
  EXPECT_EQ(Led(), "42");
  EXPECT_EQ(info->Lines()[0], "7*6=42");

  // INS hands the number to the command input box.
  auto* box = Find<platform::ComboBox>("InputComboBox");
  box->SetText("");
  Click("InsertButton");
  EXPECT_EQ(box->Text(), "42");
}

}  // namespace
}  // namespace qz
