#include "commands/command_protocol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "commands/command_test_fixture.h"
#include "platform/paths.h"

namespace qz::testing {
namespace {

struct Call {
  int command, step, event;
};
std::vector<Call> g_calls;
void RecordingCommand(TMDIChild&, int event) {
  g_calls.push_back({MainForm->CurrentCommand, MainForm->CurrentStep, event});
}

class Protocol : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    g_calls.clear();
  }
  void TearDown() override {
    for (const CommandEntry& e : CommandTable()) SetStateFunction(e.FunctionName, nullptr);
    CommandTest::TearDown();
  }
  void Step(int command, int event) {
    MainForm->CurrentCommand = command;
    CommandStep(doc(), event);
  }
};

TEST_F(Protocol, EveryTableNumberReachesItsStateFunctionAndNoOtherNumberDoes) {
  std::set<std::string> names;
  for (const CommandEntry& e : CommandTable()) names.insert(e.FunctionName);
  for (const std::string& n : names) ASSERT_GE(SetStateFunction(n, &RecordingCommand), 1) << n;

  ASSERT_EQ(CommandTable().size(), 192u);
  for (const CommandEntry& e : CommandTable()) {
    g_calls.clear();
    Step(e.Number, CE_START);
    ASSERT_EQ(g_calls.size(), 1u) << e.Number;
    EXPECT_EQ(g_calls[0].command, e.Number);
  }
  for (int number : {9111, 9115, 9116, 9117, 9118, 9119, 1, 4210, -7, 9122}) {
    g_calls.clear();
    Step(number, CE_START);
    EXPECT_TRUE(g_calls.empty()) << number;
    EXPECT_EQ(StateFunctionOf(number), nullptr) << number;
  }
}

TEST_F(Protocol, NumbersSharingAStateFunctionTakeItTogether) {
  struct Case {
    const char* function;
    std::vector<int> numbers;
  };
  const Case cases[] = {
      {"CurveCommand", {1130, 1140}},
      {"TurnSymbolCommand", {3040, 3041}},
      {"DimDiameterCommand", {4040, 4050}},
      {"DimRadiusCommand", {4060, 4080}},
      {"MillPocketCommand", {9108, 9110}},
      {"MoveAnnotationCommand", {4160, 5110, 5400}},
      {"RoughnessMarkCommand", {5210, 5220, 5230, 5240, 5250}},
      {"FinishMarkCommand", {5260, 5270, 5280}},
      {"WorkOffsetCommand", {-59, -58, -57, -56, -55, -54}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetStateFunction(c.function, &RecordingCommand), static_cast<int>(c.numbers.size()))
        << c.function;
    for (int n : c.numbers) EXPECT_EQ(StateFunctionOf(n), &RecordingCommand) << n;
  }
  // A command of a subsystem not built yet runs the do-nothing function.
  EXPECT_EQ(StateFunctionOf(2000), &NoStateFunction);
}

TEST_F(Protocol, RestartKeepsTheStepAndStartZeroesItBeforeTheStateFunctionRuns) {
  SetStateFunction(2000, &RecordingCommand);
  MainForm->CurrentStep = 3;
  Step(2000, CE_RESTART);
  MainForm->CurrentStep = 3;
  Step(2000, CE_START);
  MainForm->CurrentStep = 3;
  Step(2000, CE_VALUE);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].step, 3);
  EXPECT_EQ(g_calls[1].step, 0);
  EXPECT_EQ(g_calls[2].step, 3);
}

TEST_F(Protocol, NegativeEventsClearThePickStateAndRedrawTheMovedElement) {
  const int a = AddLine(0, 0, 10, 0);
  const int b = AddLine(0, 5, 10, 5);
  el(a).Color = 4;
  struct Case {
    int event;
    bool clears;
  };
  for (const Case c : {Case{CE_START, true}, Case{CE_RESTART, true}, Case{CE_VALUE, false},
                       Case{CE_PICK, false}}) {
    redraws.clear();
    doc().MovingElement = a;
    doc().SkipElement = b;
    doc().PickState = b;
    Step(2000, c.event);
    if (c.clears) {
      EXPECT_EQ(doc().MovingElement, -1) << c.event;
      EXPECT_EQ(doc().SkipElement, -1) << c.event;
      EXPECT_EQ(doc().PickState, -1) << c.event;
      // The highlight of b goes, and a is drawn again in its own colour.
      ASSERT_EQ(redraws.size(), 2u) << c.event;
      EXPECT_EQ(redraws[0].index, b);
      EXPECT_EQ(redraws[1].index, a);
      EXPECT_EQ(redraws[1].colour, 4);
    } else {
      EXPECT_EQ(doc().MovingElement, a) << c.event;
      EXPECT_EQ(doc().PickState, b) << c.event;
      EXPECT_TRUE(redraws.empty()) << c.event;
    }
  }
}

TEST_F(Protocol, StartEmptiesTheInputBoxAndRepeatValueAndStopsPreviewAndContourSearch) {
  controls_->InputComboBox->SetText("12");
  controls_->InputComboBox->Items().Add("quick");
  controls_->InputComboBox->SetTag(1);
  SetRepeatValue(true, 2.5);
  doc().ContourMode = 2;
  doc().RubberMode = 2;
  Step(2000, CE_START);
  EXPECT_EQ(controls_->InputComboBox->Text(), "");
  EXPECT_EQ(controls_->InputComboBox->Items().Count(), 0);
  EXPECT_EQ(controls_->InputComboBox->Tag(), 0);
  EXPECT_EQ(MainForm->RepeatOn, 0);
  EXPECT_FALSE(Button("RepeatButton").Enabled());
  EXPECT_EQ(doc().ContourMode, 0);
  EXPECT_EQ(doc().RubberMode, 0);
}

TEST_F(Protocol, HoleListIsKeptByThePointAndTemporaryCommandsAndEmptiedByOthers) {
  struct Case {
    int command;
    bool emptied;
  };
  for (const Case c : {Case{0, false}, Case{-1, false}, Case{-55, false}, Case{1000, true},
                       Case{9101, true}}) {
    bool holes = true;
    Seams().HoleListEmpty = [&] { return !holes; };
    Seams().ClearHoleList = [&] { holes = false; };
    repaints.clear();
    Step(c.command, CE_START);
    EXPECT_EQ(!holes, c.emptied) << c.command;
    ASSERT_EQ(repaints.size(), 1u) << c.command;
    EXPECT_EQ(repaints[0], 0);
  }
}

class AutoBackup : public Protocol {
 protected:
  void SetUp() override {
    Protocol::SetUp();
    folder_ = std::filesystem::temp_directory_path() /
              ("qz_backup_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    config_->Ro7Folder = folder_.string();
    doc().Caption = "/home/user/work/part.ra8";
    Seams().WriteDrawing = [this](TMDIChild& w, const std::string& path, bool backup, std::string*) {
      writes.push_back({path, backup, platform::DirectoryExists(config_->Ro7Folder + "\\BackUp")});
      w.Modified = backup ? w.Modified : 0;
      return write_result;
    };
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    Protocol::TearDown();
  }
  struct Write {
    std::string path;
    bool backup;
    bool folderExisted;
  };
  std::vector<Write> writes;
  bool write_result = true;
  std::filesystem::path folder_;
};

TEST_F(AutoBackup, SettingZeroWritesOnThe51stAnd102ndCallAndModifiedStaysSet) {
  config_->AutoSave = 0;
  config_->AutoSaveThreshold = AutoSaveThresholdOf(0);
  doc().Modified = 1;
  for (int i = 1; i <= 102; ++i) {
    // Calls for numbers without a state function count as well.
    Step(i % 2 ? 9111 : 1000, i % 3 ? CE_VALUE : CE_START);
    if (i == 50) {
      EXPECT_TRUE(writes.empty());
    }
    if (i == 51) {
      ASSERT_EQ(writes.size(), 1u);
      EXPECT_EQ(writes[0].path, config_->Ro7Folder + "\\BackUp\\part.ra8");
      EXPECT_TRUE(writes[0].backup);
      EXPECT_TRUE(writes[0].folderExisted) << "the backup folder is made before writing";
    }
    if (i == 101) {
      EXPECT_EQ(writes.size(), 1u);
    }
  }
  EXPECT_EQ(writes.size(), 2u);
  EXPECT_EQ(doc().Modified, 1);
}

TEST_F(AutoBackup, CounterRestartsAfterAFailedWriteAndOtherSettingsGive1000) {
  EXPECT_EQ(AutoSaveThresholdOf(7), 1000);
  EXPECT_EQ(AutoSaveThresholdOf(3), 500);
  config_->AutoSaveThreshold = AutoSaveThresholdOf(1);
  write_result = false;
  for (int i = 0; i < 101; ++i) Step(2000, CE_VALUE);
  EXPECT_EQ(writes.size(), 1u);
  EXPECT_EQ(AutoSaveCounter, 0);
  for (int i = 0; i < 100; ++i) Step(2000, CE_VALUE);
  EXPECT_EQ(writes.size(), 1u);
  Step(2000, CE_VALUE);
  EXPECT_EQ(writes.size(), 2u);
}

TEST_F(AutoBackup, UnnamedDrawingIsNotWrittenToTheFolderItself) {
  config_->AutoSaveThreshold = 50;
  doc().Caption = "";
  for (int i = 0; i < 51; ++i) Step(2000, CE_VALUE);
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(AutoSaveCounter, 0);
}

TEST_F(AutoBackup, StartUpMakesTheBackupFolderOfTheDrawingFolder) {
  ASSERT_FALSE(platform::DirectoryExists(BackupFolder()));
  MainForm->FormShow();
  EXPECT_TRUE(platform::DirectoryExists(config_->Ro7Folder + "\\BackUp"));
  EXPECT_EQ(BackupFolder(), config_->Ro7Folder + "\\BackUp");
}

TEST_F(Protocol, PromptShowsTheLanguageTextOrTheGivenText) {
  ShowPrompt(doc(), kPickPrompt, "ignored");
  EXPECT_EQ(Panel(1), "pick");
  ShowPrompt(doc(), 0, "typed text");
  EXPECT_EQ(Panel(1), "typed text");
  ShowPrompt(doc(), 0x7F7F7F, "ignored");
  EXPECT_EQ(Panel(1), "***");
  ShowStatusText(doc(), "status");
  EXPECT_EQ(Panel(1), "status");
}

TEST_F(Protocol, InputModeSetsCursorReferencePointAndClosesTheInputMethod) {
  doc().PickRefPoint = {1, 2};
  SetInputMode(doc(), PM_POINT | PM_LINE | PM_CIRCLE | PM_ARC | PM_SYMBOL | PM_ELLIPSE, IF_YES_NO, 7, 8, 9, 10);
  EXPECT_EQ(doc().Cursor, CUR_ANSWER);
  EXPECT_EQ(doc().PickRefPoint.x, 1);
  SetInputMode(doc(), PM_LINE, IF_SNAP | IF_REF_POINT, 7, 8, 9, 10);
  EXPECT_EQ(doc().Cursor, CUR_DEFAULT);
  EXPECT_EQ(doc().PickMask, unsigned(PM_LINE));
  EXPECT_EQ(doc().InputFlags, IF_SNAP | IF_REF_POINT);
  EXPECT_EQ(doc().PickRefPoint.x, 7);
  EXPECT_EQ(doc().PickRefPoint.y, 8);

  config_->ImeOffCheck = true;
  doc().ImeOpen = 1;
  SetInputMode(doc(), 0, 0);
  EXPECT_EQ(doc().ImeOpen, 0);
  config_->ImeOffCheck = false;
  doc().ImeOpen = 1;
  SetInputMode(doc(), 0, 0);
  EXPECT_EQ(doc().ImeOpen, 1);
}

TEST_F(Protocol, StepGivesTheWindowTheFocus) {
  doc().HasFocus = 0;
  controls_->InputBoxFocused = true;
  Step(2000, CE_VALUE);
  EXPECT_EQ(doc().HasFocus, 1);
  EXPECT_FALSE(controls_->InputBoxFocused);
}

}  // namespace
}  // namespace qz::testing
