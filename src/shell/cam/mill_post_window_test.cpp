// The milling post editor through the real main window: the MILL tab's post
// button makes a new post from the shipped one, edits it and saves it; the
// saved bytes are read back at their offsets; a post file that is short or
// damaged is refused with its message and the editor starts a new post.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "cam/cam_job.h"
#include "cam/mill/mill_post.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/list_controls.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"
#include "shell/window/program_window_fixture.h"

namespace qz {
namespace {

using platform::Jp;

std::string PostReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double DoubleAt(const std::string& bytes, std::size_t at) {
  double v = 0;
  std::memcpy(&v, bytes.data() + at, 8);  // little-endian machines only, as the file
  return v;
}

int U16At(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

class MillPostWindow : public testing_support::ProgramWindowTest {
 protected:
  void BeforeStart() override {
    const MillPost good = MakeDefaultMillPost();
    std::string bytes(good.Image().begin(), good.Image().end());
    auto write = [&](const char* name, const std::string& data) {
      std::ofstream out(Path(std::string("Post/") + name), std::ios::binary);
      out.write(data.data(), static_cast<std::streamsize>(data.size()));
    };
    write("short.MP8", bytes.substr(0, 20000));
    // A post of the older version: its magic, the header and 20 tools.
    std::string older = bytes.substr(0, 3064 + 176 * 20);
    older.replace(0, 16, std::string(MillPost::kOldMagic, 16));
    write("OLD.MIL", older);
    bytes[3053] = 9;  // nine decimals: no post has them
    write("damaged.MP8", bytes);
  }
  void TearDown() override {
    testing_support::ProgramWindowTest::TearDown();
    CamJob() = CamJobState{};
    CamTab() = CamTabHooks{};
  }
  platform::ToolButton& PostButton() {
    auto* b = dynamic_cast<platform::ToolButton*>(form().FindComponent("millPostButton"));
    EXPECT_NE(b, nullptr);
    return *b;
  }
  static platform::Edit& Edit(platform::Form& f, const char* name) {
    auto* e = dynamic_cast<platform::Edit*>(f.FindComponent(name));
    EXPECT_NE(e, nullptr) << name;
    return *e;
  }
  static platform::CheckBox& CheckBox(platform::Form& f, const char* name) {
    auto* c = dynamic_cast<platform::CheckBox*>(f.FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return *c;
  }
  using Boxes = std::vector<std::pair<const char*, const char*>>;
  // A new post to be saved as REFUSED.MP8, the boxes `set` typed into its
  // editor and OK pressed: the second message told is `message`, and no
  // file is written.
  void ExpectNewPostRefused(const Boxes& set, const char* message) {
    const std::string made = Path("Post/REFUSED.MP8");
    responder().QueueDialogText(made);
    responder().QueueAnswer(platform::IDYES);
    responder().QueueModal([&set](platform::Form& f) {
      for (const auto& [box, text] : set) Edit(f, box).SetText(text);
      return platform::mrOk;
    });
    responder().QueueModal(platform::mrCancel);
    responder().shown.clear();
    PostButton().Click();
    ASSERT_EQ(responder().shown.size(), 2u);
    EXPECT_EQ(responder().shown[1].text, Jp(message));
    EXPECT_FALSE(std::filesystem::exists(made));
  }
};

TEST_F(MillPostWindow, ANewPostIsEditedSavedAndOpenedAgain) {
  const std::string made = Path("Post/SHOP.MP8");
  responder().QueueDialogText(made);
  responder().QueueAnswer(platform::IDYES);
  responder().QueueModal([](platform::Form& f) {
    EXPECT_EQ(f.Caption(), "SHOP.MP8");
    // A new post starts from the shipped generic post.
    EXPECT_EQ(Edit(f, "EditInitZ").Text(), "100");
    EXPECT_EQ(Edit(f, "EditMaterial1").Text(), "S45C");
    EXPECT_EQ(Edit(f, "EditDigits").Text(), "3");
    Edit(f, "EditInitZ").SetText("150.5");
    Edit(f, "EditApHight").SetText("2.5");
    Edit(f, "EditMaterial1").SetText("SKD11");
    Edit(f, "EditMaterial10").SetText("C1100");
    Edit(f, "EditDigits").SetText("4");
    CheckBox(f, "CheckDecimal").SetChecked(false);
    CheckBox(f, "CheckM03S").SetChecked(true);
    // Tool 3: the first tool's values are kept on the way.
    auto* tools = dynamic_cast<platform::ComboBox*>(f.FindComponent("ToolCombo"));
    EXPECT_EQ(tools->Items().Count(), MillPost::kToolCount);
    Edit(f, "EditSpeed1").SetText("7777");
    tools->SetItemIndex(2);
    tools->OnSelect(tools);
    EXPECT_EQ(Edit(f, "EditDia").Text(), "3");
    Edit(f, "EditDia").SetText("3.5");
    Edit(f, "EditTCode").SetText("33");
    Edit(f, "EditSpeed2").SetText("4321");
    Edit(f, "EditToolSpec").SetText("D3.5 END MILL");
    dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
    return platform::mrNone;
  });
  responder().shown.clear();
  PostButton().Click();
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, "SHOP.MP8" + Jp(" 新規作成ですか。"));

  const std::string bytes = PostReadBytes(made);
  ASSERT_EQ(bytes.size(), 764920u);
  EXPECT_EQ(DoubleAt(bytes, 2952), 150.5);
  EXPECT_EQ(DoubleAt(bytes, 2960), 2.5);
  EXPECT_EQ(std::string(bytes.data() + 2616, 6), std::string("SKD11\0", 6));
  EXPECT_EQ(std::string(bytes.data() + 2616 + 33 * 9, 6), std::string("C1100\0", 6));
  EXPECT_EQ(bytes[3046], 0);
  EXPECT_EQ(bytes[3053], 4);
  EXPECT_EQ(bytes[3057], 1);
  EXPECT_EQ(U16At(bytes, 3064 + 88), 7777);
  const std::size_t tool3 = 3064 + 176 * 2;
  EXPECT_EQ(DoubleAt(bytes, tool3 + 24), 3.5);
  EXPECT_EQ(U16At(bytes, tool3 + 58), 33);
  EXPECT_EQ(U16At(bytes, tool3 + 88 + 2), 4321);
  EXPECT_EQ(std::string(bytes.data() + tool3 + 1, 14), std::string("D3.5 END MILL\0", 14));
  // Everything else is the shipped post's.
  const MillPost shipped = MakeDefaultMillPost();
  EXPECT_EQ(bytes.substr(tool3 + 176), std::string(shipped.Image().begin() + static_cast<long>(tool3 + 176),
                                                    shipped.Image().end()));
  MillPost saved;
  std::string error;
  EXPECT_TRUE(saved.Load(made, error)) << error;

  // Opened again it shows the saved values, and the post list offers it.
  responder().QueueDialogText(made);
  responder().QueueModal([](platform::Form& f) {
    EXPECT_EQ(f.Caption(), "SHOP.MP8");
    EXPECT_EQ(Edit(f, "EditInitZ").Text(), "150.5");
    EXPECT_EQ(Edit(f, "EditMaterial1").Text(), "SKD11");
    EXPECT_TRUE(CheckBox(f, "CheckM03S").Checked());
    return platform::mrCancel;
  });
  PostButton().Click();
  auto* posts = dynamic_cast<platform::ComboBox*>(form().FindComponent("millPostCombo"));
  ASSERT_NE(posts, nullptr);
  EXPECT_GE(posts->Items().IndexOf("SHOP.MP8"), 0);
  EXPECT_EQ(PostReadBytes(made), bytes);
}

// A value no post may hold keeps the editor open with its message and
// writes nothing.
// The decimals are 2 to 4, as the message says: 0 is refused too.
TEST_F(MillPostWindow, ABadValueKeepsTheEditorOpenAndWritesNothing) {
  for (const char* digits : {"5", "0"}) {
    SCOPED_TRACE(digits);
    const std::string made = Path("Post/BAD.MP8");
    responder().QueueDialogText(made);
    responder().QueueAnswer(platform::IDYES);
    responder().QueueModal([digits](platform::Form& f) {
      Edit(f, "EditDigits").SetText(digits);
      return platform::mrOk;  // refused: the editor stays open
    });
    responder().QueueModal(platform::mrCancel);
    responder().shown.clear();
    PostButton().Click();
    ASSERT_EQ(responder().shown.size(), 2u);
    EXPECT_EQ(responder().shown[1].text, Jp("小数桁数がおかしい。(2～4)"));
    EXPECT_FALSE(std::filesystem::exists(made));
  }
}

// The machine's and the tools' remaining fields: ATC mode, finishing
// allowance, the tool's kind (its name's prefix), M codes and their order,
// helical factor, Z-feed rate, canned cycle and dwell, saved at their offsets.
TEST_F(MillPostWindow, TheToolKindCodesCycleAndMachineFieldsAreSaved) {
  const std::string made = Path("Post/TOOLS.MP8");
  responder().QueueDialogText(made);
  responder().QueueAnswer(platform::IDYES);
  std::string listed;
  responder().QueueModal([&listed](platform::Form& f) {
    EXPECT_EQ(Edit(f, "EditAtcMode").Text(), "0");
    EXPECT_EQ(Edit(f, "EditToolKind").Text(), "1");
    EXPECT_EQ(Edit(f, "EditZFeed").Text(), "30");
    EXPECT_FALSE(CheckBox(f, "CheckForwardM").Checked());
    Edit(f, "EditAtcMode").SetText("1");
    Edit(f, "EditAllowance").SetText("0.2");
    Edit(f, "EditToolKind").SetText("3");
    Edit(f, "EditMCode").SetText("7");
    Edit(f, "EditM2").SetText("9");
    CheckBox(f, "CheckForwardM").SetChecked(true);
    Edit(f, "EditHelical").SetText("0.5");
    Edit(f, "EditZFeed").SetText("50");
    Edit(f, "EditCycle").SetText("89");
    Edit(f, "EditDwell").SetText("250");
    // Leaving the tool keeps its values and lists it with its kind.
    auto* tools = dynamic_cast<platform::ComboBox*>(f.FindComponent("ToolCombo"));
    tools->SetItemIndex(1);
    tools->OnSelect(tools);
    listed = tools->Items()[0];
    dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
    return platform::mrNone;
  });
  PostButton().Click();
  EXPECT_EQ(listed, "1 DR D1 END MILL") << "the kind's prefix in the tool list";
  const std::string bytes = PostReadBytes(made);
  ASSERT_EQ(bytes.size(), 764920u);
  EXPECT_EQ(bytes[3049], 1);
  EXPECT_EQ(DoubleAt(bytes, 2968), 0.2);
  const std::size_t tool1 = 3064;
  EXPECT_EQ(bytes[tool1], 3);
  EXPECT_EQ(U16At(bytes, tool1 + 64), 7);
  EXPECT_EQ(U16At(bytes, tool1 + 170), 9);
  EXPECT_EQ(bytes[tool1 + 166], 1);
  EXPECT_EQ(DoubleAt(bytes, tool1 + 128), 0.5);
  EXPECT_EQ(U16At(bytes, tool1 + 136), 50);
  EXPECT_EQ(static_cast<unsigned char>(bytes[tool1 + 167]), 89);
  EXPECT_EQ(U16At(bytes, tool1 + 168), 250);
  MillPost saved;
  std::string error;
  ASSERT_TRUE(saved.Load(made, error)) << error;
  EXPECT_EQ(saved.AtcMode(), 1);
  EXPECT_TRUE(saved.ForwardM(0));
}

// Values no post may hold keep the editor open with their message.
TEST_F(MillPostWindow, BadMachineAndToolFieldsAreRefused) {
  const struct {
    const char* Field;
    const char* Text;
    const char* Message;
  } cases[] = {
      {"EditAtcMode", "3", "ATCモードがおかしい。(0～2)"},
      {"EditToolKind", "9", "工具種類がおかしい。(0～8)"},
      {"EditCycle", "80", "固定サイクルがおかしい。(0,73,81～86,89)"},
      {"EditDwell", "1.5", "ドウェルがおかしい。(0～65535)"},
      {"EditZFeed", "-1", "Ｚ送り率がおかしい。(0～1000)"},
      {"EditHelical", "x", "ヘリカル係数の値がおかしい。(0～100)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    ASSERT_NO_FATAL_FAILURE(ExpectNewPostRefused({{c.Field, c.Text}}, c.Message));
  }
}

// The machining processes, one at a time: a changed process, a new one in
// an empty slot, and the bytes of the slots the editor does not show (a
// step's spare bytes, the slot's tail, a step beyond the count) kept.
TEST_F(MillPostWindow, MachiningProcessesAreEditedAndTheirOtherBytesKept) {
  MillPost post = MakeDefaultMillPost();
  const std::size_t reamed = post.ProcessBase(1);
  for (std::size_t i = 2; i < 8; ++i) post.SetU8(post.StepBase(1, 0) + i, 0xAB);
  for (std::size_t i = 552; i < 568; ++i) post.SetU8(reamed + i, 0xCD);
  const std::string made = Path("Post/PROC.MP8");
  ASSERT_TRUE(post.Save(made));
  responder().QueueDialogText(made);
  std::vector<std::string> shown;
  responder().QueueModal([&shown](platform::Form& f) {
    auto* processes = dynamic_cast<platform::ComboBox*>(f.FindComponent("ProcessCombo"));
    EXPECT_EQ(processes->Items().Count(), MillPost::kProcessCount);
    EXPECT_EQ(processes->Items()[0], "1 M4 TAP");
    EXPECT_EQ(Edit(f, "EditProcessName").Text(), "M4 TAP");
    processes->SetItemIndex(1);
    processes->OnSelect(processes);
    for (const char* box : {"EditStepTool", "EditStepEndZ", "EditStepR", "EditStepZStep"})
      for (const char* row : {"1", "3", "4"}) shown.push_back(Edit(f, (std::string(box) + row).c_str()).Text());
    // The reamer's step goes, the drill goes deeper.
    Edit(f, "EditStepEndZ2").SetText("-16");
    for (const char* box : {"EditStepTool3", "EditStepEndZ3", "EditStepR3", "EditStepZStep3"}) Edit(f, box).SetText("");
    processes->SetItemIndex(3);
    processes->OnSelect(processes);
    Edit(f, "EditProcessName").SetText("SPOT");
    Edit(f, "EditStepTool1").SetText("31");
    Edit(f, "EditStepEndZ1").SetText("-1");
    Edit(f, "EditStepR1").SetText("2");
    dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
    return platform::mrNone;
  });
  PostButton().Click();
  EXPECT_EQ(shown, (std::vector<std::string>{"31", "37", "", "-2.5", "-12", "", "3", "3", "", "0", "0", ""}));
  const std::string bytes = PostReadBytes(made);
  ASSERT_EQ(bytes.size(), 764920u);
  EXPECT_EQ(bytes[reamed + 32], 2);
  EXPECT_EQ(DoubleAt(bytes, reamed + 40 + 32 + 8), -16);
  EXPECT_EQ(bytes.substr(reamed + 42, 6), std::string(6, '\xAB'));
  EXPECT_EQ(bytes.substr(reamed + 552, 16), std::string(16, '\xCD'));
  EXPECT_EQ(U16At(bytes, reamed + 40 + 64), 37) << "the dropped step's bytes stay";
  const std::size_t spot = 183288 + 568 * 3;
  EXPECT_EQ(std::string(bytes.data() + spot, 5), std::string("SPOT\0", 5));
  EXPECT_EQ(bytes[spot + 32], 1);
  EXPECT_EQ(U16At(bytes, spot + 40), 31);
  EXPECT_EQ(DoubleAt(bytes, spot + 48), -1);
  EXPECT_EQ(DoubleAt(bytes, spot + 56), 2);
  EXPECT_EQ(DoubleAt(bytes, spot + 64), 0) << "an empty Z step is the tool's own";
  MillPost saved;
  std::string error;
  ASSERT_TRUE(saved.Load(made, error)) << error;
  EXPECT_EQ(saved.FindProcess("SPOT"), 3);
}

// Process steps no post may hold keep the editor open with their message.
TEST_F(MillPostWindow, BadProcessStepsAreRefused) {
  const struct {
    Boxes Set;
    const char* Message;
  } cases[] = {
      {{{"EditStepTool2", "0"}}, "工程の工具番号がおかしい。(1～1024)"},
      {{{"EditStepTool2", "1025"}}, "工程の工具番号がおかしい。(1～1024)"},
      {{{"EditStepTool2", ""}, {"EditStepEndZ2", ""}, {"EditStepR2", ""}, {"EditStepZStep2", ""}},
       "工程の工具番号がおかしい。(1～1024)"},  // a gap before the last step
      {{{"EditStepEndZ1", "4"}}, "終了ＺがＲ点より上です。"},
      {{{"EditStepR3", "x"}}, "工程のＲ点の値がおかしい。"},
      {{{"EditStepZStep2", "-1"}}, "工程のＺステップの値がおかしい。(0～1000)"},
      {{{"EditStepEndZ2", "-20000"}}, "工程の終了Ｚの値がおかしい。"},
      {{{"EditStepTool1", ""}, {"EditStepEndZ1", ""}, {"EditStepR1", ""}, {"EditStepZStep1", ""},
        {"EditStepTool2", ""}, {"EditStepEndZ2", ""}, {"EditStepR2", ""}, {"EditStepZStep2", ""},
        {"EditStepTool3", ""}, {"EditStepEndZ3", ""}, {"EditStepR3", ""}, {"EditStepZStep3", ""}},
       "加工工程に工程がありません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    ASSERT_NO_FATAL_FAILURE(ExpectNewPostRefused(c.Set, c.Message));
  }
}

// An older post opened in the editor is upgraded; OK saves it as a post
// of this version beside the old file, which is left as it was.
TEST_F(MillPostWindow, AnOlderPostIsUpgradedAndSavedBesideIt) {
  const std::string old = Path("Post/OLD.MIL");
  const std::string before = PostReadBytes(old);
  responder().QueueDialogText(old);
  std::string caption, dia20, dia21;
  responder().QueueModal([&](platform::Form& f) {
    caption = f.Caption();
    auto* tools = dynamic_cast<platform::ComboBox*>(f.FindComponent("ToolCombo"));
    tools->SetItemIndex(19);
    tools->OnSelect(tools);
    dia20 = Edit(f, "EditDia").Text();
    tools->SetItemIndex(20);
    tools->OnSelect(tools);
    dia21 = Edit(f, "EditDia").Text();
    dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
    return platform::mrNone;
  });
  responder().shown.clear();
  PostButton().Click();
  EXPECT_TRUE(responder().shown.empty());
  EXPECT_EQ(caption, "OLD.MP8");
  // The open dialog starts in the shipped post folder itself (file names
  // are case-sensitive here).
  ASSERT_FALSE(responder().file_dialogs.empty());
  EXPECT_TRUE(std::filesystem::equivalent(responder().file_dialogs.back().initial_dir, Path("Post")));
  EXPECT_EQ(dia20, "20");
  EXPECT_EQ(dia21, "0") << "tools the older post did not hold are empty";
  const std::string bytes = PostReadBytes(Path("Post/OLD.MP8"));
  ASSERT_EQ(bytes.size(), 764920u);
  EXPECT_EQ(std::string(bytes.data()), "QZMIL POST V8.0");
  EXPECT_EQ(bytes.substr(16, before.size() - 16), before.substr(16));
  EXPECT_EQ(PostReadBytes(old), before);
  auto* posts = dynamic_cast<platform::ComboBox*>(form().FindComponent("millPostCombo"));
  ASSERT_NE(posts, nullptr);
  EXPECT_GE(posts->Items().IndexOf("OLD.MP8"), 0);
}

// Short and damaged posts: the message, then the editor with a new post
// under the file's name; cancelled, the file is left as it was.
TEST_F(MillPostWindow, ShortAndDamagedPostsAreRefusedAndANewPostStarts) {
  const struct {
    const char* Name;
    const char* Caption;
    const char* Message;
  } cases[] = {{"short.MP8", "SHORT.MP8", " はMILL定義ファイルではありません。"},
               {"damaged.MP8", "DAMAGED.MP8", " は壊れています。"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Path(std::string("Post/") + c.Name);
    const std::string before = PostReadBytes(path);
    responder().QueueDialogText(path);
    std::string caption, initZ;
    responder().QueueModal([&](platform::Form& f) {
      caption = f.Caption();
      initZ = Edit(f, "EditInitZ").Text();
      return platform::mrCancel;
    });
    responder().shown.clear();
    const std::size_t modals = responder().modal_forms.size();
    PostButton().Click();
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(responder().shown[0].text, path + Jp(c.Message));
    EXPECT_EQ(responder().modal_forms.size(), modals + 1);
    EXPECT_EQ(caption, c.Caption);
    EXPECT_EQ(initZ, "100");
    EXPECT_EQ(PostReadBytes(path), before);
  }
}

// During a MILL job the post button is greyed with the post lists, and
// given back when the job ends.
TEST_F(MillPostWindow, ThePostButtonIsGreyedDuringAMillJob) {
  auto button = [&](const char* name) {
    platform::ToolButton* b = form().Controls->Button(name);
    if (!b) b = dynamic_cast<platform::ToolButton*>(form().FindComponent(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
  };
  button("FileNewButton")->Click();
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  EXPECT_TRUE(PostButton().Enabled());
  button("millGoButton")->Click();
  ASSERT_EQ(CamJob().CamMode, 2);
  EXPECT_FALSE(PostButton().Enabled());
  responder().QueueDialogText(Path("empty.nc"));
  button("millStopButton")->Click();
  EXPECT_EQ(CamJob().CamMode, 0);
  EXPECT_TRUE(PostButton().Enabled());
}

}  // namespace
}  // namespace qz
