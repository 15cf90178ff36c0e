// Feeds and picks of the MILL tab through the real main window: the
// drilling cycles G81-G86 feed at the milling dialog's Z feed (a drill's
// feed is its plunge feed), with the start Z greyed; a process's steps at
// their tools' plunge feed; a circle picked as a Z-level start contour is
// refused at the pick, saying why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_post.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "shell/drawing/drawing_input.h"
#include "shell/cam/mill_window_test_support.h"
#include "shell/drawing/drawing_window.h"

namespace qz {
namespace {

using platform::Jp;

class MillFeedWindow : public testing_support::MillWindowTest {
 protected:
  static platform::Edit& Edit(platform::Form& f, const char* name) {
    return *dynamic_cast<platform::Edit*>(f.FindComponent(name));
  }
};

// A drilling block as read from the program: its cycle and its F.
struct Drill {
  int cycle = 0;
  int feed = 0;
};
std::vector<Drill> DrillingBlocks(const std::vector<std::string>& program) {
  std::vector<Drill> out;
  for (const std::string& l : program) {
    const std::size_t g = l.find("G99G");
    const std::size_t f = l.rfind('F');
    if (g == std::string::npos || f == std::string::npos) continue;
    out.push_back({std::atoi(l.c_str() + g + 4), std::atoi(l.c_str() + f + 1)});
  }
  return out;
}

// Manual holes with six tools, one of each cycle: the D8 end mill with the
// Z feed the dialog offers (its Z-feed rate, 30 % of F514), the others with
// a Z feed typed into the dialog. Each cycle feeds at it but the tap, which
// feeds one pitch a turn: the M4 tap's S500 times the 0.7 of an M4 coarse
// thread (ISO 261). The start Z is greyed, so a value the cycle would not
// use cannot be typed.
TEST_F(MillFeedWindow, EveryDrillingCycleFeedsAtTheDialogsZFeed) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 20, 20, 4, 1);
  doc.AddCircle(1, 0, 1, 60, 20, 4, 1);
  Surface().Repaint();
  Button("millGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 2);
  struct Tool {
    const char* number;
    int cycle;
    const char* zFeed;  // typed, or nullptr for the dialog's own
    int want;
  };
  const Tool tools[] = {{"8", 81, nullptr, 154}, {"31", 82, "40", 40},  {"33", 83, "61", 61},
                        {"36", 84, "300", 350},  {"37", 85, "33", 33}, {"38", 86, "25", 25}};
  for (const Tool& t : tools) {
    SCOPED_TRACE(t.number);
    Button("millHandHoleButton").Click();
    Type(t.number);
    std::string offered;
    bool startZOpen = true;
    responder().QueueModal([&](platform::Form& f) {
      offered = Edit(f, "EditZF").Text();
      startZOpen = Edit(f, "EditStartZ").Enabled();
      if (t.zFeed) Edit(f, "EditZF").SetText(t.zFeed);
      Edit(f, "EditEndZ").SetText("-10");
      dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
      return platform::mrNone;
    });
    Type("10");
    EXPECT_FALSE(startZOpen);
    if (!t.zFeed) {
      EXPECT_EQ(offered, "154");
    }
    EXPECT_EQ(Prompt(), Jp("穴位置を指示して下さい（終了はEnd）"));
    ClickAt(20, 24);
    ClickAt(60, 24);
    DrawingWindowOf(doc)->Input().KeyDown(platform::VK_END, 0);
  }
  ASSERT_EQ(CamJob().Stages.size(), std::size(tools));
  const std::vector<Drill> drills = DrillingBlocks(WriteProgram("cycles.nc"));
  ASSERT_EQ(drills.size(), std::size(tools));
  for (std::size_t i = 0; i < drills.size(); ++i) {
    EXPECT_EQ(drills[i].cycle, tools[i].cycle);
    EXPECT_EQ(drills[i].feed, tools[i].want) << "G" << tools[i].cycle;
  }
}

// A machining process asks no dialog: each step drills at its tool's
// plunge feed, the Z-feed rate of the tool's F (the centre drill's set to
// 50 % here: F50 of its F100; the 8.5 drill's 100 %).
TEST_F(MillFeedWindow, AProcessStepDrillsAtItsToolsPlungeFeed) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 20, 20, 4, 1);
  Surface().Repaint();
  Button("millGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 2);
  MillPost& post = MillPostImage();
  post.SetU16(post.ToolBase(30) + 136, 50);
  responder().QueueModal([](platform::Form& f) {
    dynamic_cast<platform::ListBox*>(f.FindComponent("ProcessList"))->ClickItem(3);  // D8.5 DRILLED HOLE
    dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
    return platform::mrNone;
  });
  Button("millHandHoleButton").Click();
  ASSERT_EQ(CamJob().HoleProcessName, "D8.5 DRILLED HOLE");
  ClickAt(20, 24);
  DrawingWindowOf(doc)->Input().KeyDown(platform::VK_END, 0);
  ASSERT_EQ(CamJob().Stages.size(), 2u);
  const std::vector<Drill> drills = DrillingBlocks(WriteProgram("process.nc"));
  ASSERT_EQ(drills.size(), 2u);
  EXPECT_EQ(drills[0].cycle, 82);
  EXPECT_EQ(drills[0].feed, post.Feed(30, 0) / 2);
  EXPECT_EQ(drills[1].cycle, 83);
  EXPECT_EQ(drills[1].feed, post.Feed(34, 0));
}

// Z level: a circle picked as the start contour is refused at once, with
// the reason, and the start contour asked for again; a square picked next
// is milled.
TEST_F(MillFeedWindow, ACircleAsZLevelStartContourIsRefusedAtThePick) {
  TMDIChild& doc = NewDrawing();
  doc.AddLine(1, 0, 1, 5, 0, 5, -6, 1);
  doc.AddCircle(1, 0, 1, 100, 30, 15, 1);
  DrawZLevelSquare(doc);
  Surface().Repaint();
  Button("millGoButton").Click();
  StartZLevel("millMountButton");
  ClickAt(5, -3);
  ASSERT_EQ(Prompt(), Jp("等高線開始輪郭要素を選択して下さい"));
  responder().shown.clear();
  ClickAt(115, 30);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("円は等高線の開始輪郭になりません。")), std::string::npos);
  EXPECT_EQ(Prompt(), Jp("等高線開始輪郭要素を選択して下さい"));
  EXPECT_TRUE(CamJob().Stages.empty());
  ClickAt(40, 20);
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  Type("40,5");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("等高線"));
}

}  // namespace
}  // namespace qz
