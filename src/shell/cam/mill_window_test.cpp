// The MILL job through the real main window: start the job, mill a closed
// contour picked on the drawing, write the NC program into a file and the
// editor tab, and read the program back with an independent interpreter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <chrono>
#include <sstream>
#include <tuple>

#include "appstate/editor_seam.h"
#include "cam/cam_job.h"
#include "cam/mill/mill_contour.h"
#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "cam/mill/mill_pocket.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/nc_backplot_test_support.h"
#include "commands/contour/contour_search.h"
#include "commands/edit/temporary_commands.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "support/env_guard.h"
#include "support/cursor_recorder.h"
#include "platform/form.h"
#include "platform/graphic_controls.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/page_control.h"
#include "platform/std_controls.h"
#include "platform/string_grid.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "render/screen_pen.h"
#include "render/view_transform.h"
#include "shell/window/command_actions.h"
#include "shell/window/command_input.h"
#include "shell/drawing/drawing_input.h"
#include "shell/drawing/drawing_window.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/window/main_form.h"
#include "shell/cam/mill_window_test_support.h"
#include "shell/drawing/draw_window_fixture.h"
#include "support/open_path_check.h"
#include "support/residual_check.h"

namespace qz {
namespace {

using platform::Jp;
using testing_support::Backplot;

class MillWindow : public testing_support::MillWindowTest {
 protected:
  // A contour one of whose corners, (200, 170), touches the middle of its
  // bottom side: no element ends there, so it closes without a branch.
  static void DrawTouchingContour(TMDIChild& doc) {
    const double touching[][4] = {
        {180, 170, 220, 170}, {220, 170, 220, 210}, {220, 210, 200, 170}, {200, 170, 180, 210}, {180, 210, 180, 170}};
    for (const auto& l : touching) doc.AddLine(1, 0, 1, l[0], l[1], l[2], l[3], 1);
  }
  // A 100 x 60 rectangle whose top right corner is an arc of radius 20.
  void DrawPlate(TMDIChild& doc) {
    doc.AddLine(1, 0, 1, 0, 0, 100, 0, 1);
    doc.AddLine(1, 0, 1, 100, 0, 100, 40, 1);
    doc.AddArc(1, 0, 1, 80, 40, 20, 0, 3.141592653589793 / 2, 1);
    doc.AddLine(1, 0, 1, 80, 60, 0, 60, 1);
    doc.AddLine(1, 0, 1, 0, 60, 0, 0, 1);
    Surface().Repaint();
  }
  static double PlateDistance(double x, double y) {
    auto seg = [](double x1, double y1, double x2, double y2, double px, double py) {
      const double dx = x2 - x1, dy = y2 - y1;
      double t = ((px - x1) * dx + (py - y1) * dy) / (dx * dx + dy * dy);
      t = std::clamp(t, 0.0, 1.0);
      return std::hypot(px - x1 - t * dx, py - y1 - t * dy);
    };
    double d = std::min({seg(0, 0, 100, 0, x, y), seg(100, 0, 100, 40, x, y), seg(80, 60, 0, 60, x, y),
                         seg(0, 60, 0, 0, x, y)});
    const double a = std::atan2(y - 40, x - 80);
    if (a >= 0 && a <= 3.141592653589793 / 2) d = std::min(d, std::fabs(std::hypot(x - 80, y - 40) - 20));
    else d = std::min({d, std::hypot(x - 100, y - 40), std::hypot(x - 80, y - 60)});
    return d;
  }
  using Fields = std::vector<std::pair<const char*, const char*>>;
  // Starts the job, then the command of `button`.
  void Begin(const char* button, const char* tool, const char* depth, const Fields& fields) {
    Button("millGoButton").Click();
    ASSERT_EQ(CamJob().CamMode, 2);
    Command(button, tool, depth, fields);
  }
  // A milling command: its button, the tool number, the depth, and the
  // milling dialog filled with `fields` and confirmed.
  void Command(const char* button, const char* tool, const char* depth, const Fields& fields) {
    Button(button).Click();
    Type(tool);
    responder().QueueModal([fields](platform::Form& f) {
      for (const auto& [name, text] : fields) dynamic_cast<platform::Edit*>(f.FindComponent(name))->SetText(text);
      dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
      return platform::mrNone;
    });
    Type(depth);
  }
  // The NC words of a stage's lines (the tool prefix cut off).
  static std::vector<std::string> StageWords(std::size_t stage) {
    std::vector<std::string> words;
    for (const std::string& l : CamJob().Stages[stage].Lines) words.push_back(l.substr(5));
    return words;
  }
  // The motion words of a stage's lines (those the tool moves by, the '$'
  // cut off).
  static std::vector<std::string> StageMotion(std::size_t stage) {
    std::vector<std::string> words;
    for (const std::string& l : StageWords(stage))
      if (!l.empty() && l[0] == '$') words.push_back(l.substr(1));
    return words;
  }
  // The cutting moves of a plot below Z 0 at one height as path pieces, the
  // lead-in from `a` and the lead-out to `b` left out.
  static std::vector<testing::PathPiece> CutPieces(const Backplot& plot, tgDPoint a, tgDPoint b) {
    std::vector<testing::PathPiece> path;
    for (const auto& m : plot.Moves) {
      if (m.G == 0 || m.Z1 != m.Z2 || m.Z1 >= 0) continue;
      if ((m.X1 == a.x && m.Y1 == a.y) || (m.X2 == b.x && m.Y2 == b.y)) continue;
      path.push_back({m.G >= 2, m.X1, m.Y1, m.X2, m.Y2, m.Cx, m.Cy, m.G == 3});
    }
    return path;
  }
  // The F word of tool 10 for the first material, at `percent` of it (the
  // plunge feed of the dialog's Z-feed rate).
  static std::string Tool10Feed(int percent = 100) {
    return "F" + std::to_string(MillPostImage().Feed(9, 0) * percent / 100);
  }
  // Starts the job and mills the plate with tool 10 (10 mm) at depth 5 in steps of 2.
  void MillPlate(TMDIChild& doc) {
    Button("millGoButton").Click();
    ASSERT_EQ(CamJob().CamMode, 2);
    Button("millContButton").Click();
    EXPECT_EQ(Prompt(), Jp("工具番号を入力して下さい"));
    Type("10");
    EXPECT_EQ(Prompt(), Jp("加工深さを入力してください"));
    responder().QueueModal([](platform::Form& f) {
      auto set = [&](const char* name, const char* text) {
        dynamic_cast<platform::Edit*>(f.FindComponent(name))->SetText(text);
      };
      set("EditStartZ", "0");
      set("EditEndZ", "-5");
      set("EditZStep", "2");
      dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
      return platform::mrNone;
    });
    Type("5");
    EXPECT_EQ(Prompt(), Jp("輪郭加工要素を選択して下さい"));
    ClickAt(50, 0);
    EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
    Type("50,-20");
    (void)doc;
  }
};

TEST_F(MillWindow, AClosedContourBecomesAToolPathAndAnNcProgramInAFileAndTheEditor) {
  TMDIChild& doc = NewDrawing();
  DrawPlate(doc);
  MillPlate(doc);
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  auto* grid = dynamic_cast<platform::StringGrid*>(form().FindComponent("MillGrid"));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Tag(), 1);
  EXPECT_EQ(grid->Cells(1, 0), Jp("輪郭 深さ -5"));
  EXPECT_FALSE(CamJob().Stages[0].Segments.empty());
  // The command waits for the next contour with the same tool.
  EXPECT_EQ(Prompt(), Jp("輪郭加工要素を選択して下さい"));

  std::vector<std::string> editor;
  bool shown = false;
  doc.Hooks.SetEditorLines = [&](const std::vector<std::string>& lines) { editor = lines; };
  doc.Hooks.ShowEditorTab = [&] { shown = true; };
  const std::string path = Path("plate.nc");
  responder().QueueDialogText(path);
  Button("millStopButton").Click();
  EXPECT_EQ(CamJob().CamMode, 0);
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::vector<std::string> file;
  for (std::string l; std::getline(in, l);) file.push_back(l.substr(0, l.find('\r')));
  EXPECT_EQ(file, editor);
  EXPECT_TRUE(shown);
  // The editor names the program it shows, and the job's last prompt does
  // not stay: the window is back at the line command, as at start.
  EXPECT_EQ(EditorFileName(), path);
  const std::string afterStop = Prompt();
  EXPECT_EQ(form().CurrentCommand, 1000);
  StartCommand(kLineTab, "LineButton");
  EXPECT_EQ(afterStop, Prompt());
  ASSERT_GT(file.size(), 10u);
  EXPECT_EQ(file.front(), "%");
  EXPECT_EQ(file.back(), "%");

  Backplot plot;
  plot.Run(file);
  EXPECT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  EXPECT_EQ(plot.Tools, std::vector<int>{10});
  // Every depth pass: -2, -4 and -5.
  std::set<double> depths;
  for (const auto& m : plot.Moves)
    if (m.G == 1 && m.Z2 < m.Z1) depths.insert(m.Z2);
  EXPECT_EQ(depths, (std::set<double>{-5, -4, -2}));
  // At depth, every cut except the lead-in and lead-out (the moves from and
  // to the approach point) keeps the tool centre 5 mm from the plate.
  int checked = 0;
  for (const auto& m : plot.Moves) {
    if (m.Z1 > -1.9 || m.Z2 != m.Z1 || m.G == 0) continue;
    const bool lead = (m.X1 == 50 && m.Y1 == -20) || (m.X2 == 50 && m.Y2 == -20);
    if (lead) continue;
    for (const auto& [x, y] : Backplot::Sample(m, 0.5)) {
      ASSERT_NEAR(PlateDistance(x, y), 5.0, 0.001) << "line " << m.Line << " at " << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 3 * 300);
}

// During the job the script and CUT tabs are hidden: the tab under the
// mouse still brings its own page, never a hidden one.
TEST_F(MillWindow, HoveringTheCommandTabsDuringTheJobShowsTheirOwnPages) {
  NewDrawing();
  Button("millGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 2);
  HoverEachCommandTab();
}

// The settings' CAM switches at the job's end: the program written is loaded
// into the editor tab and shown there unless the settings say otherwise;
// the NC viewer and editor chosen there start on it; one chosen to start
// but not set is said.
TEST_F(MillWindow, TheSettingsSayWhetherTheProgramIsLoadedAndWhichToolsStartOnIt) {
  TMDIChild& doc = NewDrawing();
  DrawPlate(doc);
  ASSERT_NE(ConfigDlg, nullptr);
  MillPlate(doc);
  responder().QueueDialogText(Path("first.nc"));
  Button("millStopButton").Click();
  ASSERT_EQ(CamJob().CamMode, 0);
  ASSERT_NE(form().ToolPanelTabs->ActivePage(), nullptr);
  EXPECT_EQ(form().ToolPanelTabs->ActivePage()->Name(), "EditorTab");
  EXPECT_EQ(EditorFileName(), Path("first.nc"));
  const std::vector<std::string> loaded = EditorLines();
  ASSERT_FALSE(loaded.empty());
  EXPECT_EQ(loaded.front(), "%");

  const std::string viewer = Path("viewer.sh");
  {
    std::ofstream out(viewer);
    out << "#!/bin/sh\nprintf '%s' \"$1\" > \"$1.seen\"\n";
  }
  std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
  ConfigDlg->NcEditorLoadCheck = false;
  ConfigDlg->NcViewExecCheck = true;
  ConfigDlg->NcViewToolEdit = viewer;
  ConfigDlg->NcEditExecCheck = true;
  ConfigDlg->NcEditToolEdit = "";
  for (int i = 0; i < form().ToolPanelTabs->PageCount(); ++i)
    if (form().ToolPanelTabs->Pages(i)->Name() == "PageTab")
      form().ToolPanelTabs->SetActivePage(form().ToolPanelTabs->Pages(i));
  MillPlate(doc);
  responder().shown.clear();
  responder().QueueDialogText(Path("second.nc"));
  Button("millStopButton").Click();
  ASSERT_TRUE(std::filesystem::exists(Path("second.nc")));
  EXPECT_EQ(EditorFileName(), Path("first.nc")) << "the editor keeps its text";
  EXPECT_EQ(EditorLines(), loaded);
  EXPECT_EQ(form().ToolPanelTabs->ActivePage()->Name(), "PageTab");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("NC編集ツールが設定されていません。")), std::string::npos)
      << responder().shown[0].text;
  // The viewer is a process of its own: it writes what it was given.
  std::string seen;
  for (int i = 0; i < 200 && seen.empty(); ++i) {
    std::ifstream in(Path("second.nc") + ".seen");
    std::getline(in, seen);
    if (seen.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_EQ(seen, Path("second.nc"));
}

// The first program of a drawing is offered beside it (a drawing not saved
// yet too), else in the user's documents, not in the settings' NC folder;
// the next where the last one went.
TEST_F(MillWindow, TheProgramIsOfferedBesideTheDrawing) {
  TMDIChild& doc = NewDrawing();
  DrawPlate(doc);
  MillPlate(doc);
  ASSERT_NE(ConfigDlg, nullptr);
  ConfigDlg->NcFolder = Path("programs");
  const std::filesystem::path own = std::filesystem::path(doc.Caption).parent_path();
  ASSERT_TRUE(std::filesystem::is_directory(own)) << doc.Caption;
  ASSERT_FALSE(std::filesystem::exists(doc.Caption)) << "a drawing not saved yet";
  auto offered = [&] { return responder().file_dialogs.back().initial_dir; };
  auto same = [](const std::string& a, const std::filesystem::path& b) {
    std::error_code ec;
    return !a.empty() && std::filesystem::equivalent(a, b, ec);
  };

  // A drawing whose folder is gone: the user's documents.
  const std::string caption = doc.Caption;
  testing::EnvGuard env;
  std::filesystem::create_directories(Path("home/Documents"));
  env.Set("HOME", Path("home"));
  env.Set("XDG_CONFIG_HOME", Path("home/.config"));
  doc.Caption = Path("gone/plate.ra8");
  responder().QueueDialogCancel();
  Button("millStopButton").Click();
  ASSERT_EQ(responder().file_dialogs.size(), 1u);
  EXPECT_TRUE(same(offered(), Path("home/Documents"))) << offered();

  doc.Caption = caption;
  responder().QueueDialogText(Path("plate.nc"));
  Button("millStopButton").Click();
  ASSERT_EQ(responder().file_dialogs.size(), 2u);
  EXPECT_TRUE(same(offered(), own)) << offered();
  EXPECT_EQ(responder().file_dialogs.back().file_name, std::filesystem::path(caption).stem().string() + ".nc");
  EXPECT_TRUE(std::filesystem::exists(Path("plate.nc")));
  EXPECT_FALSE(std::filesystem::exists(ConfigDlg->NcFolder));

  // The next program: where the last one went.
  MillPlate(doc);
  responder().QueueDialogCancel();
  Button("millStopButton").Click();
  ASSERT_EQ(responder().file_dialogs.size(), 3u);
  EXPECT_TRUE(same(offered(), dir_)) << offered();
}

TEST_F(MillWindow, TheToolPromptListsThePostsToolsAndTakesTheChosenOne) {
  NewDrawing();
  Button("millGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 2);
  Button("millContButton").Click();
  EXPECT_EQ(Prompt(), Jp("工具番号を入力して下さい"));
  platform::ComboBox& box = *controls().InputComboBox;
  EXPECT_EQ(box.Tag(), 3);
  // Every tool of the post in slot order, numbered from 1: the shipped
  // post holds tools 1-20 and 31-38.
  std::vector<std::string> want;
  for (int slot = 0; slot < MillPost::kToolCount; ++slot)
    if (MillPostImage().ToolKind(slot) > 0) {
      char number[8];
      std::snprintf(number, sizeof number, "%04d", slot + 1);
      want.push_back(number + std::string(":") + ToolDisplayName(MillPostImage(), slot));
    }
  ASSERT_EQ(want.size(), 28u);
  std::vector<std::string> got;
  for (int i = 0; i < box.Items().Count(); ++i) got.push_back(box.Items()[i]);
  EXPECT_EQ(got, want);
  EXPECT_EQ(got[9].substr(0, 8), "0010:EM ");
  EXPECT_EQ(got[20].substr(0, 8), "0031:CD ");
  // Choosing tool 10 there answers the prompt.
  box.Select(9);
  EXPECT_EQ(Prompt(), Jp("加工深さを入力してください"));
  EXPECT_EQ(MillCam().ToolNumber, 10);
  EXPECT_EQ(box.Tag(), 0);
}

TEST_F(MillWindow, BadToolDepthAndStartPointAreRefusedWithTheirMessages) {
  TMDIChild& doc = NewDrawing();
  DrawPlate(doc);
  Button("millGoButton").Click();
  Button("millContButton").Click();
  responder().shown.clear();
  Type("0");
  Type("1025");
  EXPECT_EQ(Prompt(), Jp("工具番号を入力して下さい"));
  Type("21");  // no tool record: diameter 0
  EXPECT_EQ(Prompt(), Jp("工具番号を入力して下さい"));
  Type("10");
  Type("1000.5");
  EXPECT_EQ(Prompt(), Jp("加工深さを入力してください"));
  ASSERT_EQ(responder().shown.size(), 4u);
  EXPECT_NE(responder().shown[0].text.find(Jp("工具番号がおかしい。")), std::string::npos);
  EXPECT_NE(responder().shown[2].text.find(Jp("工具径登録値がおかしい。")), std::string::npos);
  EXPECT_NE(responder().shown[3].text.find(Jp("深さの値がおかしい。")), std::string::npos);
  responder().QueueModal(platform::mrOk);
  Type("5");
  ClickAt(50, 0);
  Type("0,-20");  // above the line's end: no approach point
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  Type("50,-4");  // 1 mm from the tool path: too close for a 10 mm tool
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  EXPECT_TRUE(CamJob().Stages.empty());
}

// A circle of radius 30 milled from outside with the 左折 button down: one
// G02 block with I and J for the whole circle on every pass, 5 mm out.
TEST_F(MillWindow, ACircleIsMilledWithOneWholeCircleBlockPerPass) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 50, 50, 30, 1);
  Surface().Repaint();
  Begin("millContButton", "10", "5", {{"EditZStep", "2.5"}});
  ClickAt(50, 80);
  Type("50,100");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  std::vector<std::string> circles;
  for (const std::string& l : CamJob().Stages[0].Lines)
    if (l.find("G02") != std::string::npos || l.find("G03") != std::string::npos) circles.push_back(l.substr(5));
  EXPECT_EQ(circles, (std::vector<std::string>{"$G02I0.0J-35.0", "$G02I0.0J-35.0"}));
  // Inside the circle the tool turns the other way.
  ClickAt(50, 80);
  Type("50,60");
  ASSERT_EQ(CamJob().Stages.size(), 2u);
  bool ccw = false;
  for (const std::string& l : CamJob().Stages[1].Lines) ccw = ccw || l.substr(5) == "$G03I0.0J-25.0";
  EXPECT_TRUE(ccw);
}

// The dialog's feeds go into the program as every integer word does, with
// two digits at least: a feed of 5 is "F05", a plunge feed of 7 "F07".
TEST_F(MillWindow, FeedsBelowTenTypedInTheDialogAreWrittenWithTwoDigits) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 50, 50, 30, 1);
  Surface().Repaint();
  Begin("millContButton", "10", "5",
        {{"EditF", "5"}, {"EditZF", "7"}, {"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "5"}});
  ClickAt(50, 80);
  Type("50,100");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  const std::vector<std::string> lines = StageWords(0);
  const auto at = std::find(lines.begin(), lines.end(), "$G01Z-5.0F07");
  ASSERT_NE(at, lines.end());
  const std::vector<std::string> expected = {"$G01Z-5.0F07", "$X50.0Y85.0F05", "$G02I0.0J-35.0", "$G01X50.0Y100.0",
                                             "$G00Z100.0"};
  ASSERT_GE(static_cast<std::size_t>(lines.end() - at), expected.size());
  EXPECT_EQ(std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

// A keyhole part (a 10 mm neck under an R15 head) milled round the outside
// with a D20 and arcs in and out, from an approach point beside the neck
// and aslant to it, where the offset trims the neck away: the arcs touch
// the path at its start and stay off the head (they cut 2.3 mm into it when
// they were laid along the approach line alone). Checked by the cut
// simulation with the part as an island in a frame, rapids and plunges too.
TEST_F(MillWindow, ArcLeadsRoundAKeyholeStayOffThePart) {
  TMDIChild& doc = NewDrawing();
  const double pi = 3.141592653589793, half = std::asin(5.0 / 15), head = 30 - std::sqrt(200.0);
  doc.AddLine(1, 0, 1, 45, 0, 55, 0, 1);
  doc.AddLine(1, 0, 1, 55, 0, 55, head, 1);
  doc.AddArc(1, 0, 1, 50, 30, 15, -0.5 * pi + half, 1.5 * pi - half, 1);
  doc.AddLine(1, 0, 1, 45, head, 45, 0, 1);
  Surface().Repaint();
  Button("ArcInOutButton").Click();
  Begin("millContButton", "20", "5", {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "5"}});
  EXPECT_EQ(MillCam().Approach, MillApproach::kArcInOut);
  ClickAt(55, 5);
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  Type("75,14");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  std::vector<std::string> program;
  int arcs = 0;
  for (const std::string& l : CamJob().Stages[0].Lines) {
    if (l.size() <= 6 || l[5] == 'T') continue;
    program.push_back(l.substr(6));
    arcs += program.back().rfind("G02", 0) == 0 || program.back().rfind("G03", 0) == 0;
  }
  testing_support::CheckRegion frame;
  frame.wall = {{-20, -40, 0}, {120, -40, 0}, {120, 100, 0}, {-20, 100, 0}};
  frame.islands.push_back({{45, 0, 0}, {55, 0, 0}, {55, head, std::tan((2 * pi - 2 * half) / 4)}, {45, head, 0}});
  testing_support::ResidualOptions tool;
  tool.tool_radius = 10;
  tool.cut_z = -5;
  tool.surface_z = 0;
  tool.cell = 0.1;
  const testing_support::ResidualReport r = testing_support::CheckResidual(program, frame, tool);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_LT(r.gouge, 0.003) << testing_support::DescribeResidual(r);
  EXPECT_EQ(r.low_rapids, 0);
  EXPECT_EQ(r.plunges, 1);
  EXPECT_EQ(r.plunge_gouge, 0);
  // The head's offset and the two lead arcs.
  EXPECT_GE(arcs, 3);
}

// Stages listed in the grid are deleted from it with the delete button; the
// program is written from what the grid lists.
TEST_F(MillWindow, ADeletedStageIsLeftOutOfTheProgram) {
  TMDIChild& doc = NewDrawing();
  DrawPlate(doc);
  MillPlate(doc);
  ClickAt(50, 0);
  Type("50,-30");
  ASSERT_EQ(CamJob().GridRows.size(), 2u);
  auto* grid = dynamic_cast<platform::StringGrid*>(form().FindComponent("MillGrid"));
  ASSERT_NE(grid, nullptr);
  grid->SetRow(0);
  responder().QueueAnswer(platform::IDYES);
  Button("millDeleteButton").Click();
  EXPECT_EQ(grid->Tag(), 1);
  EXPECT_EQ(grid->Cells(0, 0), "1");
  const std::string path = Path("second.nc");
  responder().QueueDialogText(path);
  Button("millStopButton").Click();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().find("X50.0Y-20.0"), std::string::npos);
  EXPECT_NE(text.str().find("G90G00X50.0Y-30.0"), std::string::npos);
}

// Compensated milling through the window: the plate's own outline with G41
// (the button's default) and G40 on every pass.
TEST_F(MillWindow, CompensatedContourMillingThroughTheTab) {
  TMDIChild& doc = NewDrawing();
  DrawPlate(doc);
  Button("millGoButton").Click();
  Button("millContOfstButton").Click();
  Type("10");
  responder().QueueModal([](platform::Form& f) {
    EXPECT_FALSE(dynamic_cast<platform::Edit*>(f.FindComponent("EditThick"))->Enabled());
    dynamic_cast<platform::Edit*>(f.FindComponent("EditZStep"))->SetText("2");
    dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
    return platform::mrNone;
  });
  Type("5");
  ClickAt(50, 0);
  Type("50,-5");  // exactly the tool radius from the start point: too close
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  Type("50,-20");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("輪郭補正付 深さ -5"));
  int on = 0, off = 0;
  for (const std::string& l : CamJob().Stages[0].Lines) {
    on += l.find("$G41X50.0Y0.0D10") != std::string::npos;
    off += l.find("$G40") != std::string::npos;
  }
  EXPECT_EQ(on, 3);
  EXPECT_EQ(off, 3);
}

// A compensated contour the tool cannot follow everywhere (a D10 and a
// notch 8 wide, or a micrometre narrower than the tool) is told before
// anything is written: a control following the contour with G41 would cut
// into the notch's far wall. A notch exactly as wide as the tool (its
// bottom's offset a point the tool touches), a micrometre wider, or 12
// wide is milled, as the uncompensated contour mills it.
TEST_F(MillWindow, ACompensatedContourWithANotchNarrowerThanTheToolIsToldAndNotWritten) {
  for (const double w : {8.0, 9.999, 10.0, 10.001, 12.0}) {
    SCOPED_TRACE(w);
    TMDIChild& doc = NewDrawing();
    const double a = 50 - w / 2, b = 50 + w / 2;
    const double pts[][2] = {{0, 0}, {a, 0}, {a, 10}, {b, 10}, {b, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 0}};
    for (int i = 0; i < 8; ++i) doc.AddLine(1, 0, 1, pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], 1);
    Surface().Repaint();
    Button("millGoButton").Click();
    Button("millContOfstButton").Click();
    Type("10");
    responder().QueueModal([](platform::Form& f) {
      dynamic_cast<platform::Edit*>(f.FindComponent("EditZStep"))->SetText("5");
      dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
      return platform::mrNone;
    });
    Type("5");
    ClickAt(20, 0);
    responder().shown.clear();
    Type("20,-20");
    if (w < 10) {
      ASSERT_EQ(responder().shown.size(), 1u);
      EXPECT_EQ(responder().shown[0].text, GetLangText(kCompNoFitId, Jp(kCompNoFitText)));
      EXPECT_TRUE(CamJob().Stages.empty());
    } else {
      EXPECT_TRUE(responder().shown.empty());
      ASSERT_EQ(CamJob().Stages.size(), 1u);
    }
    Button("millStopButton").Click();
    CamJob().Stages.clear();
  }
}

// Inside a room, a dead-end slot exactly as wide as the tool (10, D10) is
// followed compensated and the stage written; one a micrometre narrower
// is told and nothing written.
TEST_F(MillWindow, ACompensatedContourInsideFollowsASlotExactlyAsWideAsTheTool) {
  for (const double w : {10.0, 9.999}) {
    SCOPED_TRACE(w);
    TMDIChild& doc = NewDrawing();
    const double a = 50 - w / 2, b = 50 + w / 2;
    const double pts[][2] = {{0, 0}, {100, 0}, {100, 60}, {b, 60}, {b, 75}, {a, 75}, {a, 60}, {0, 60}, {0, 0}};
    for (int i = 0; i < 8; ++i) doc.AddLine(1, 0, 1, pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], 1);
    Surface().Repaint();
    Button("millGoButton").Click();
    Button("millContOfstButton").Click();
    Type("10");
    responder().QueueModal([](platform::Form& f) {
      dynamic_cast<platform::Edit*>(f.FindComponent("EditZStep"))->SetText("5");
      dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
      return platform::mrNone;
    });
    Type("5");
    ClickAt(20, 0);
    responder().shown.clear();
    Type("20,20");
    if (w < 10) {
      ASSERT_EQ(responder().shown.size(), 1u);
      EXPECT_EQ(responder().shown[0].text, GetLangText(kCompNoFitId, Jp(kCompNoFitText)));
      EXPECT_TRUE(CamJob().Stages.empty());
    } else {
      EXPECT_TRUE(responder().shown.empty());
      ASSERT_EQ(CamJob().Stages.size(), 1u);
      int on = 0;
      for (const std::string& l : CamJob().Stages[0].Lines) on += l.find("$G41") != std::string::npos;
      EXPECT_EQ(on, 1);
    }
    Button("millStopButton").Click();
    CamJob().Stages.clear();
  }
}

// The G41 and G42 buttons' pictures follow the side and compensation
// buttons: 13 or 26 for G41, 14 or 27 for G42, set from the pair clicked.
TEST_F(MillWindow, TheSideAndCompensationButtonsSetTheG41AndG42Pictures) {
  NewDrawing();
  Button("millGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 2);
  ASSERT_TRUE(Button("millToLeftButton").Down());
  ASSERT_TRUE(Button("millG41Button").Down());
  const struct {
    const char* Clicked;
    int G41Picture, G42Picture;
    bool G41;  // the compensation the commands read
  } clicks[] = {
      {"millToRightButton", 26, 14, true},  // G42 up, to the right down
      {"millG42Button", 13, 14, false},     // G42 down, to the right down
      {"millToLeftButton", 13, 27, false},  // to the left down, G41 up
      {"millG41Button", 13, 14, true},      // back to the start
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.Clicked);
    Button(c.Clicked).Click();
    EXPECT_TRUE(Button(c.Clicked).Down());
    EXPECT_EQ(Button("millG41Button").ImageIndex(), c.G41Picture);
    EXPECT_EQ(Button("millG42Button").ImageIndex(), c.G42Picture);
    EXPECT_EQ(MillCam().G41, c.G41);
  }
}

// The side button taken with the approach point decides the travel round
// the plate: with the tool on the left the tool runs clockwise round the
// outside, on the right anticlockwise; either way 5 mm from the plate.
TEST_F(MillWindow, TheSideButtonTurnsTheTravelRoundTheContour) {
  for (const char* side : {"millToLeftButton", "millToRightButton"}) {
    SCOPED_TRACE(side);
    TMDIChild& doc = NewDrawing();
    DrawPlate(doc);
    Button("millGoButton").Click();
    ASSERT_EQ(CamJob().CamMode, 2);
    Button(side).Click();
    ASSERT_TRUE(Button(side).Down());
    Button("millContButton").Click();
    Type("10");
    responder().QueueModal([](platform::Form& f) {
      dynamic_cast<platform::Edit*>(f.FindComponent("EditStartZ"))->SetText("0");
      dynamic_cast<platform::Edit*>(f.FindComponent("EditEndZ"))->SetText("-5");
      dynamic_cast<platform::Edit*>(f.FindComponent("EditZStep"))->SetText("5");
      dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
      return platform::mrNone;
    });
    Type("5");
    ClickAt(50, 0);
    Type("50,-20");
    ASSERT_EQ(CamJob().Stages.size(), 1u);
    std::vector<std::string> words;
    for (const std::string& l : StageWords(0)) words.push_back(l.substr(1));
    Backplot plot;
    plot.Run(words);
    ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
    // Twice the signed area the straight cuts at depth sweep about the
    // plate's centre: negative clockwise.
    double area = 0;
    int cuts = 0;
    for (const auto& m : plot.Moves) {
      if (m.G != 1 || m.Z1 != -5 || m.Z2 != -5) continue;
      if ((m.X1 == 50 && m.Y1 == -20) || (m.X2 == 50 && m.Y2 == -20)) continue;  // the leads
      EXPECT_NEAR(PlateDistance((m.X1 + m.X2) / 2, (m.Y1 + m.Y2) / 2), 5.0, 0.001);
      area += (m.X1 - 50) * (m.Y2 - 30) - (m.X2 - 50) * (m.Y1 - 30);
      ++cuts;
    }
    EXPECT_GE(cuts, 4);
    if (std::string(side) == "millToLeftButton")
      EXPECT_LT(area, -1000);
    else
      EXPECT_GT(area, 1000);
    Button("millStopButton").Click();
    CamJob().Stages.clear();
  }
}

// Open-contour milling of one line picked on its upper side: the tool runs
// 5 mm above it from A's end to E's end, passes at -2, -4 and -5, each
// from the R point, with a retract and a return to A between passes.
TEST_F(MillWindow, AnOpenContourIsMilledOnThePickedSideFromTheEndNearA) {
  TMDIChild& doc = NewDrawing();
  doc.AddLine(1, 0, 1, 0, 0, 100, 0, 1);
  doc.AddLine(1, 0, 1, 0, 40, 40, 40, 1);
  doc.AddLine(1, 0, 1, 40, 40, 40, 80, 1);
  doc.AddLine(1, 0, 1, 40, 80, 0, 40, 1);
  Surface().Repaint();
  Begin("millOpenContButton", "10", "5", {{"EditZStep", "2"}});
  EXPECT_EQ(Prompt(), Jp("開輪郭要素を選択して下さい"));
  // A closed chain is refused.
  responder().shown.clear();
  ClickAt(20, 40);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("輪郭が閉じています。")), std::string::npos);
  ClickAt(50, 1);
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  Type("110,10");
  EXPECT_EQ(Prompt(), Jp("終了点を入力して下さい"));
  Type("-10,10");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  std::vector<std::string> lines = StageWords(0);
  const std::string f = Tool10Feed();
  const std::vector<std::string> pass1 = {"$Z3.0", "$G01Z-2.0F180", "$X100.0Y5.0" + f, "$X0.0Y5.0",
                                          "$G01X-10.0Y10.0", "$G00Z100.0", "$X110.0Y10.0"};
  const auto at = std::find(lines.begin(), lines.end(), "$Z3.0");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(std::vector<std::string>(at, at + 7), pass1);
  Backplot plot;
  std::vector<std::string> words;
  for (const std::string& l : lines) words.push_back(l.substr(1));
  plot.Run(words);
  std::set<double> depths;
  for (const auto& m : plot.Moves)
    if (m.G == 1 && m.Z2 < m.Z1) depths.insert(m.Z2);
  EXPECT_EQ(depths, (std::set<double>{-5, -4, -2}));
  int cuts = 0;
  for (const auto& m : plot.Moves) {
    if (m.G == 0 || m.Z1 != m.Z2 || m.Z1 >= 0 || m.X1 == 110 || m.X2 == -10) continue;
    for (const auto& [x, y] : Backplot::Sample(m, 0.5)) EXPECT_NEAR(y, 5.0, 0.001);
    ++cuts;
  }
  EXPECT_EQ(cuts, 3);
}

// An open chain's start and end points are checked as a closed contour's
// start point is: a start point from which the tool would come down into
// the part, or an end point the tool would cut its way to, is refused with
// its message and asked again; a good pair is milled, and read back by the
// tests' interpreter no cut comes nearer the chain than the tool radius.
TEST_F(MillWindow, AnOpenChainsStartAndEndPointsAreCheckedAndAskedAgain) {
  TMDIChild& doc = NewDrawing();
  doc.AddLine(1, 0, 1, 0, 0, 40, 0, 1);
  doc.AddLine(1, 0, 1, 40, 0, 40, 20, 1);
  doc.AddLine(1, 0, 1, 40, 20, 60, 20, 1);
  doc.AddLine(1, 0, 1, 60, 20, 60, 0, 1);
  doc.AddLine(1, 0, 1, 60, 0, 100, 0, 1);
  Surface().Repaint();
  Begin("millOpenContButton", "10", "5", {{"EditZStep", "2"}});
  ClickAt(20, 1);
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  // Coming down 2 from the chain, and inside the tooth (10 from its walls,
  // but the way out to the path runs through a wall).
  for (const char* bad : {"20,2", "50,10"}) {
    SCOPED_TRACE(bad);
    responder().shown.clear();
    Type(bad);
    EXPECT_EQ(Prompt(), Jp("終了点を入力して下さい"));
    Type("-10,10");
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(responder().shown[0].text, GetLangText(kApproachCutsId, Jp(kApproachCutsText)));
    EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
    EXPECT_TRUE(CamJob().Stages.empty());
  }
  responder().shown.clear();
  Type("-10,10");
  EXPECT_EQ(Prompt(), Jp("終了点を入力して下さい"));
  // An end point on the other side of the chain: the way there cuts it.
  Type("80,-10");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, GetLangText(kLeaveCutsId, Jp(kLeaveCutsText)));
  EXPECT_EQ(Prompt(), Jp("終了点を入力して下さい"));
  EXPECT_TRUE(CamJob().Stages.empty());
  responder().shown.clear();
  Type("110,10");
  EXPECT_TRUE(responder().shown.empty());
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  Backplot plot;
  std::vector<std::string> words;
  for (const std::string& l : StageWords(0)) words.push_back(l.substr(1));
  plot.Run(words);
  std::vector<testing::PathPiece> chain;
  const double pts[][2] = {{0, 0}, {40, 0}, {40, 20}, {60, 20}, {60, 0}, {100, 0}};
  for (int i = 0; i + 1 < 6; ++i) chain.push_back({false, pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]});
  double nearest = 1e9;
  for (const auto& m : plot.Moves)
    if (m.Z2 < 0 || m.Z1 < 0)
      for (const auto& [x, y] : Backplot::Sample(m, 0.05)) nearest = std::min(nearest, testing::ChainDistance(chain, x, y));
  EXPECT_GT(nearest, 5 - 1e-3);
}

// The contour offset commands on a 40 x 40 square: 7160 rounds the corners
// outside and keeps them sharp inside, 7170 joins sharp corners outside.
TEST_F(MillWindow, ContourOffsetsCopyTheSquareOnTheClickedSide) {
  TMDIChild& doc = NewDrawing();
  const double square[][4] = {{0, 0, 40, 0}, {40, 0, 40, 40}, {40, 40, 0, 40}, {0, 40, 0, 0}};
  for (const auto& l : square) doc.AddLine(1, 0, 1, l[0], l[1], l[2], l[3], 1);
  Surface().Repaint();
  auto added = [&](int from) {
    std::vector<const tgDrawBase*> out;
    for (int i = from; i < doc.ElementCount; ++i) out.push_back(&doc.Elements[static_cast<std::size_t>(i)]);
    return out;
  };
  // 7160 from outside: four lines 5 out and four quarter arcs of radius 5.
  Button("ContOffsetButton").Click();
  ClickAt(20, -1);
  EXPECT_EQ(Prompt(), Jp("オフセット量を入力して下さい"));
  responder().shown.clear();
  Type("0.005");
  EXPECT_EQ(responder().shown.size(), 1u);
  int from = doc.ElementCount;
  Type("5");
  std::vector<const tgDrawBase*> out = added(from);
  ASSERT_EQ(out.size(), 8u);
  int arcs = 0;
  for (const tgDrawBase* e : out) {
    if (e->Kind == EK_ARC) {
      ++arcs;
      EXPECT_NEAR(e->Arc.R, 5, 1e-9);
    } else {
      ASSERT_EQ(e->Kind, EK_LINE);
      const double d = std::min({std::fabs(e->Line.Y1 + 5), std::fabs(e->Line.X1 - 45), std::fabs(e->Line.Y1 - 45),
                                 std::fabs(e->Line.X1 + 5)});
      EXPECT_NEAR(d, 0, 1e-9);
    }
  }
  EXPECT_EQ(arcs, 4);
  // 7160 from inside: a 20 x 20 square with sharp corners.
  from = doc.ElementCount;
  ClickAt(20, 1);
  Type("10");
  out = added(from);
  ASSERT_EQ(out.size(), 4u);
  for (const tgDrawBase* e : out) {
    ASSERT_EQ(e->Kind, EK_LINE);
    for (const double v : {e->Line.X1, e->Line.Y1, e->Line.X2, e->Line.Y2}) EXPECT_TRUE(std::fabs(v - 10) < 1e-9 || std::fabs(v - 30) < 1e-9) << v;
  }
  // 7170 from outside: a 50 x 50 square, every corner joined.
  Button("ContOffset2Button").Click();
  from = doc.ElementCount;
  ClickAt(-1, 20);
  Type("5");
  out = added(from);
  ASSERT_EQ(out.size(), 4u);
  for (const tgDrawBase* e : out) {
    ASSERT_EQ(e->Kind, EK_LINE);
    for (const double v : {e->Line.X1, e->Line.Y1, e->Line.X2, e->Line.Y2}) EXPECT_TRUE(std::fabs(v + 5) < 1e-9 || std::fabs(v - 45) < 1e-9) << v;
  }
}

// 7160 where no offset comes out says why: a 170 mm square offset 100
// inwards vanishes ("輪郭オフセットに失敗しました。"), a symmetric figure-eight
// (signed area 0) crosses itself ("輪郭が交差しています。"); neither adds
// anything, and the command asks for the next element.
TEST_F(MillWindow, ContourOffsetSaysWhyNothingComesOut) {
  TMDIChild& doc = NewDrawing();
  const double square[][4] = {{0, 0, 170, 0}, {170, 0, 170, 170}, {170, 170, 0, 170}, {0, 170, 0, 0}};
  for (const auto& l : square) doc.AddLine(1, 0, 1, l[0], l[1], l[2], l[3], 1);
  const double eight[][4] = {{200, 0, 240, 40}, {240, 40, 240, 0}, {240, 0, 200, 40}, {200, 40, 200, 0}};
  for (const auto& l : eight) doc.AddLine(1, 0, 1, l[0], l[1], l[2], l[3], 1);
  DrawTouchingContour(doc);
  Surface().Repaint();
  struct Case {
    const char* name;
    tgDPoint pick;
    const char* amount;
    const char* message;
  };
  const Case cases[] = {{"vanishing", {85, 1}, "100", "輪郭オフセットに失敗しました。"},
                        {"figure-eight", {201, 20}, "5", "輪郭が交差しています。"}};
  Button("ContOffsetButton").Click();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickAt(c.pick.x, c.pick.y);
    ASSERT_EQ(Prompt(), Jp("オフセット量を入力して下さい"));
    responder().shown.clear();
    const int before = doc.ElementCount;
    Type(c.amount);
    EXPECT_EQ(doc.ElementCount, before);
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_NE(responder().shown[0].text.find(Jp(c.message)), std::string::npos);
    EXPECT_EQ(Prompt(), Jp("輪郭オフセット要素を選択して下さい"));
  }
}

// The reference Z: a number from 0 to -2000 becomes the button's caption and
// the top of the work the milling dialog starts from; anything else beeps.
TEST_F(MillWindow, TheReferenceZMovesTheDialogsStartAndEndZ) {
  NewDrawing();
  platform::ToolButton& z = Button("ZlevelButton");
  for (const char* bad : {"x", "1", "-2000.5", ""}) {
    const int beeps = responder().beeps;
    responder().QueueDialogText(bad);
    z.Click();
    EXPECT_EQ(responder().beeps, beeps + 1) << bad;
  }
  EXPECT_EQ(CamJob().MillBaseZ, 0);
  responder().QueueDialogText("-12.5");
  z.Click();
  EXPECT_EQ(z.Caption(), "-12.5");
  EXPECT_EQ(CamJob().MillBaseZ, -12.5);
  Button("millGoButton").Click();
  Button("millContButton").Click();
  Type("10");
  std::string startZ, endZ, rapidZ;
  responder().QueueModal([&](platform::Form& f) {
    startZ = dynamic_cast<platform::Edit*>(f.FindComponent("EditStartZ"))->Text();
    endZ = dynamic_cast<platform::Edit*>(f.FindComponent("EditEndZ"))->Text();
    rapidZ = dynamic_cast<platform::Edit*>(f.FindComponent("EditRapidZ"))->Text();
    return platform::mrCancel;
  });
  Type("5");
  EXPECT_EQ(startZ, "-12.5");
  EXPECT_EQ(endZ, "-17.5");
  EXPECT_EQ(rapidZ, "-9.5");
  // Values worked out in binary show as the user typed them: a base of
  // -0.1 and a depth of 0.2 end at -0.3, not at -0.30000000000000004.
  responder().QueueDialogText("-0.1");
  z.Click();
  Button("millContButton").Click();
  Type("10");
  responder().QueueModal([&](platform::Form& f) {
    endZ = dynamic_cast<platform::Edit*>(f.FindComponent("EditEndZ"))->Text();
    return platform::mrCancel;
  });
  Type("0.2");
  EXPECT_EQ(endZ, "-0.3");
}

// A 100 x 50 rectangle milled from outside with a 10 mm tool: the tool path
// lies 5 mm out, with arcs of radius 5 about the corners. Hand-computed.
class MillRectangle : public MillWindow {
 protected:
  // Writes one stage for the rectangle with the approach point (50, -20)
  // and returns its lines without the prefix.
  // `rOut` and `atcMode` go into the post the job has loaded.
  std::vector<std::string> Mill(MillApproach approach, double zStep = 5, bool rOut = false, int atcMode = 0) {
    NewDrawing();
    Button("millGoButton").Click();
    EXPECT_EQ(CamJob().CamMode, 2);
    MillPostImage().SetU8(3052, rOut ? 1 : 0);
    MillPostImage().SetU8(3049, atcMode);
    MillCamState& cam = MillCam();
    cam.ToolNumber = 10;
    cam.ToolIndex = 9;
    cam.ToolDiameter = 10;
    cam.Material = 0;
    cam.Approach = approach;
    cam.Info = MillInfoValues{"10", 3, 0, 0, zStep, -5, 1, 100};
    auto line = [](double x1, double y1, double x2, double y2) {
      tgCont e;
      e.Kind = 1;
      e.G[0] = x1;
      e.G[1] = y1;
      e.G[2] = x2;
      e.G[3] = y2;
      return e;
    };
    // Counter-clockwise, the tool outside: on the right of the travel.
    std::vector<tgCont> path = {line(0, 0, 100, 0), line(100, 0, 100, 50), line(100, 50, 0, 50),
                                line(0, 50, 0, 0)};
    SplitContourAtPoint(path, 50, -20);
    EXPECT_EQ(path.size(), 5u);
    EXPECT_TRUE(OffsetClosedContour(path, 5, false));
    double sx = 0, sy = 0, ex = 0, ey = 0;
    ContourElementEnds(path.front(), sx, sy, ex, ey);
    EXPECT_NEAR(sx, 50, 1e-9);
    EXPECT_NEAR(sy, -5, 1e-9);
    AddCamStage();
    GenerateMillContourPath(path, 50, -20, sx, sy, false, false);
    std::vector<std::string> lines;
    for (const std::string& l : CamJob().Stages.back().Lines) {
      EXPECT_EQ(l.substr(0, 5), "10009");
      lines.push_back(l.substr(5));
    }
    return lines;
  }
  std::string Feed() { return Tool10Feed(); }
  std::string Speed() { return "S" + std::to_string(MillPostImage().Speed(9, 0)); }
  static const std::vector<std::string>& Around() {
    static const std::vector<std::string> lines = {
        "$X100.0Y-5.0",           "$G03X105.0Y0.0I0.0J5.0", "$G01X105.0Y50.0",
        "$G03X100.0Y55.0I-5.0J0.0", "$G01X0.0Y55.0",          "$G03X-5.0Y50.0I0.0J-5.0",
        "$G01X-5.0Y0.0",          "$G03X0.0Y-5.0I5.0J0.0",  "$G01X50.0Y-5.0"};
    return lines;
  }
};

TEST_F(MillRectangle, TheStraightApproachGivesTheHandComputedProgram) {
  const std::vector<std::string> lines = Mill(MillApproach::kLine);
  std::vector<std::string> expected = {
      "T10", "{G17G40G49G80", "{(T10 EM D10 END MILL H10)", "$G90G00X50.0Y-20.0", "{G43Z100.0H10",
      "$" + Speed(), "{M03", "{M08", "$Z3.0", "$G01Z-5.0F100", "$X50.0Y-5.0" + Feed()};
  expected.insert(expected.end(), Around().begin(), Around().end());
  for (const char* l : {"$X50.0Y-20.0", "$G00Z100.0", "}M05", "}M09"}) expected.push_back(l);
  EXPECT_EQ(lines, expected);
}

// The lead arcs: centre P1 = (50, -16.25), radius 11.25, Q and Q' 30 degrees
// to either side of S = (50, -5); the tool right of the path turns clockwise.
TEST_F(MillRectangle, ArcLeadInAndOutMeetThePathTangentiallyWithIJOrR) {
  for (const bool rOut : {false, true}) {
    const std::vector<std::string> lines = Mill(MillApproach::kArcInOut, 5, rOut);
    ASSERT_GT(lines.size(), 24u);
    std::vector<std::string> pass(lines.begin() + 9, lines.begin() + 9 + 3);
    const std::vector<std::string> in = {
        "$G01Z-5.0F100", "$G01X44.375Y-6.507" + Feed(),
        rOut ? "$G02X50.0Y-5.0R11.25" : "$G02X50.0Y-5.0I5.625J-9.743"};
    EXPECT_EQ(pass, in) << rOut;
    EXPECT_EQ(lines[12], "$G01X100.0Y-5.0");
    const std::vector<std::string> out(lines.end() - 5, lines.end() - 3);
    const std::vector<std::string> expectedOut = {
        rOut ? "$G02X55.625Y-6.507R11.25" : "$G02X55.625Y-6.507I0.0J-11.25", "$G01X50.0Y-20.0" + Feed()};
    EXPECT_EQ(out, expectedOut) << rOut;
  }
}

TEST_F(MillRectangle, PassesStopAt1001WithTheMessageAndTheClosingBlock) {
  responder().shown.clear();
  const std::vector<std::string> lines = Mill(MillApproach::kLine, 0.001);
  int plunges = 0;
  for (const std::string& l : lines) plunges += l.rfind("$G01Z", 0) == 0;
  EXPECT_EQ(plunges, 1001);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("ステップ回数が多すぎます。")), std::string::npos);
  EXPECT_EQ(lines[lines.size() - 3], "$G00Z100.0");
}

// Compensated: the contour's own coordinates, G42 with the D word on the way
// in and G40 on the way out, on every pass.
TEST_F(MillRectangle, CompensatedMillingWritesTheContourWithG42AndG40) {
  NewDrawing();
  Button("millGoButton").Click();
  MillCamState& cam = MillCam();
  cam.ToolNumber = 10;
  cam.ToolIndex = 9;
  cam.ToolDiameter = 10;
  cam.Approach = MillApproach::kArcInOut;  // R = 0.75 * 6 is not above the tool radius: straight
  cam.G41 = false;
  cam.Info = MillInfoValues{"10", 3, 0, 0, 5, -5, 1, 100};
  auto line = [](double x1, double y1, double x2, double y2) {
    tgCont e;
    e.Kind = 1;
    e.G[0] = x1;
    e.G[1] = y1;
    e.G[2] = x2;
    e.G[3] = y2;
    return e;
  };
  std::vector<tgCont> path = {line(0, 0, 100, 0), line(100, 0, 100, 50), line(100, 50, 0, 50), line(0, 50, 0, 0)};
  // A beyond the tool's radius from the contour (nearer, the tool would
  // come down into the part).
  SplitContourAtPoint(path, 50, -6);
  AddCamStage();
  GenerateMillContourCompPath(path, 50, -6, 50, 0, false, false);
  cam.G41 = true;
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  std::vector<std::string> lines = StageWords(CamJob().Stages.size() - 1);
  const auto at = std::find(lines.begin(), lines.end(), "$G01Z-5.0F100");
  ASSERT_NE(at, lines.end());
  const std::vector<std::string> expected = {"$G01Z-5.0F100", "$G42X50.0Y0.0D10" + Feed(), "$X100.0Y0.0",
                                             "$X100.0Y50.0", "$X0.0Y50.0", "$X0.0Y0.0", "$X50.0Y0.0",
                                             "$G40X50.0Y-6.0", "$G00Z100.0"};
  EXPECT_EQ(std::vector<std::string>(at, at + 9), expected);
}

TEST_F(MillRectangle, WithoutAToolChangerTheLengthLineIsG92) {
  const std::vector<std::string> lines = Mill(MillApproach::kLine, 5, false, 2);
  EXPECT_EQ(lines[4], "{G92Z100.0");
}

// Holes and pockets through the MILL tab: the command's tool, depth and
// dialog, the picks, then the program read back by the independent
// interpreter.
class MillJob : public MillWindow {
 protected:
  void Key(char c) { DrawingWindowOf(*ActiveDrawingWindow())->Input().FormKeyPress(c); }
  // The cutting moves at depth, sampled.
  static std::vector<std::pair<double, double>> CutPoints(const Backplot& plot, double below) {
    std::vector<std::pair<double, double>> pts;
    for (const auto& m : plot.Moves) {
      if (m.G == 0 || m.Z1 > below || m.Z2 > below) continue;
      for (const auto& p : Backplot::Sample(m, 0.5)) pts.push_back(p);
    }
    return pts;
  }
  static std::set<double> Depths(const Backplot& plot) {
    std::set<double> depths;
    for (const auto& m : plot.Moves)
      if (m.G == 1 && m.Z2 < m.Z1) depths.insert(m.Z2);
    return depths;
  }
};

// Manual holes: two circles picked (their centres) and one point typed,
// End writes the stage; the D5 drill pecks (G83) with Q = its Z step.
// Automatic holes take every circle of the picked size, area holes every
// circle in the box, both nearest first.
TEST_F(MillJob, HolesAreDrilledWithTheToolsCycleAtEveryPickedPosition) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 20, 20, 2.5, 1);
  doc.AddCircle(1, 0, 1, 60, 20, 2.5, 1);
  doc.AddCircle(1, 0, 1, 90, 70, 2.5, 1);
  doc.AddCircle(1, 0, 1, 30, 70, 4, 1);
  Surface().Repaint();
  Begin("millHandHoleButton", "33", "10", {{"EditStartZ", "0"}, {"EditEndZ", "-10"}, {"EditRapidZ", "3"},
                                           {"EditZStep", "2.5"}});
  EXPECT_EQ(Prompt(), Jp("穴位置を指示して下さい（終了はEnd）"));
  ClickAt(20, 22.5);
  ClickAt(60, 22.5);
  Type("40,40");
  EXPECT_TRUE(CamJob().Stages.empty());
  DrawingWindowOf(doc)->Input().KeyDown(platform::VK_END, 0);
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("穴加工 深さ -10"));
  EXPECT_TRUE(CamJob().Holes.empty());

  Command("millAutoHoleButton", "31", "2", {{"EditEndZ", "-2"}});
  EXPECT_EQ(Prompt(), Jp("穴の円を選択して下さい"));
  ClickAt(90, 72.5);
  ASSERT_EQ(CamJob().Stages.size(), 2u);

  Button("millAutoAreaButton").Click();
  Type("36");
  responder().QueueModal(platform::mrOk);
  Type("8");
  Type("0,50");
  Type("100,100");
  ASSERT_EQ(CamJob().Stages.size(), 3u);

  Backplot plot;
  plot.Run(WriteProgram("holes.nc"));
  EXPECT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  EXPECT_EQ(plot.Tools, (std::vector<int>{33, 31, 36}));
  ASSERT_EQ(plot.Holes.size(), 3u + 3u + 2u);
  struct Want {
    int Cycle;
    double X, Y, Z, Q;
  };
  // Manual in picked order; automatic and area nearest first from the
  // origin, where every milling command puts the tool when it starts.
  const Want want[] = {{83, 20, 20, -10, 2.5}, {83, 60, 20, -10, 2.5}, {83, 40, 40, -10, 2.5},
                       {82, 20, 20, -2, 0},    {82, 60, 20, -2, 0},    {82, 90, 70, -2, 0},
                       {84, 30, 70, -8, 0},    {84, 90, 70, -8, 0}};
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plot.Holes[i].Cycle, want[i].Cycle);
    EXPECT_DOUBLE_EQ(plot.Holes[i].X, want[i].X);
    EXPECT_DOUBLE_EQ(plot.Holes[i].Y, want[i].Y);
    EXPECT_DOUBLE_EQ(plot.Holes[i].Z, want[i].Z);
    EXPECT_DOUBLE_EQ(plot.Holes[i].R, 3);
    if (want[i].Cycle == 83) {
      EXPECT_DOUBLE_EQ(plot.Holes[i].Q, want[i].Q);
    }
    if (want[i].Cycle == 82) {
      EXPECT_DOUBLE_EQ(plot.Holes[i].P, 500);
    }
  }
  // The cycle is cancelled before every tool change and at the end.
  int cancels = 0;
  std::ifstream in(Path("holes.nc"));
  for (std::string l; std::getline(in, l);) cancels += l.rfind("G80", 0) == 0;
  EXPECT_EQ(cancels, 3);
}

// Machining processes of the shipped post: chosen in the process dialog a
// process makes one hole stage per step over the same holes, each with its
// tool's cycle, end Z and R point, and skips the tool, depth and milling
// dialog; while the command waits, the input box lists the processes and
// choosing one there switches to it. None goes the milling dialog's way.
TEST_F(MillJob, AMachiningProcessMakesOneHoleStagePerStep) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 20, 20, 2, 1);
  doc.AddCircle(1, 0, 1, 60, 20, 2, 1);
  doc.AddCircle(1, 0, 1, 80, 60, 4, 1);
  Surface().Repaint();
  Button("millGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 2);
  const auto choose = [this](int item, std::vector<std::string>* listed = nullptr,
                             std::vector<std::string>* steps = nullptr) {
    responder().QueueModal([=](platform::Form& f) {
      EXPECT_EQ(f.Name(), "ProcInfoDlg");
      auto* list = dynamic_cast<platform::ListBox*>(f.FindComponent("ProcessList"));
      list->ClickItem(item);
      if (listed)
        for (int i = 0; i < list->Items().Count(); ++i) listed->push_back(list->Items()[i]);
      auto* memo = dynamic_cast<platform::Memo*>(f.FindComponent("StepsMemo"));
      if (steps)
        for (int i = 0; i < memo->Lines().Count(); ++i) steps->push_back(memo->Lines()[i]);
      dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
      return platform::mrNone;
    });
  };

  // Manual holes with "M4 TAP": no tool number asked, End makes three stages.
  std::vector<std::string> listed, steps;
  choose(1, &listed, &steps);
  Button("millHandHoleButton").Click();
  EXPECT_EQ(listed, (std::vector<std::string>{Jp("（なし）"), "M4 TAP", "D6 REAMED HOLE", "D8.5 DRILLED HOLE"}));
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[2], "3. T36 TAP M4 TAP  G84 Z-8 R5");
  EXPECT_EQ(CamJob().HoleProcessName, "M4 TAP");
  EXPECT_EQ(Prompt(), Jp("穴位置を指示して下さい（終了はEnd）"));
  ClickAt(20, 22);
  Type("40,40");
  DrawingWindowOf(doc)->Input().KeyDown(platform::VK_END, 0);
  ASSERT_EQ(CamJob().Stages.size(), 3u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("穴加工 深さ -1.5 M4 TAP"));
  EXPECT_EQ(CamJob().Stages[2].Name, Jp("穴加工 深さ -8 M4 TAP"));

  // The input box lists the processes; the last one chosen there drills
  // the next holes.
  platform::ComboBox& box = *controls().InputComboBox;
  EXPECT_EQ(box.Tag(), 2);
  ASSERT_EQ(box.Items().Count(), 3);
  EXPECT_EQ(box.Items()[2], "D8.5 DRILLED HOLE");
  box.Select(2);
  EXPECT_EQ(CamJob().HoleProcessName, "D8.5 DRILLED HOLE");
  ClickAt(60, 22);
  DrawingWindowOf(doc)->Input().KeyDown(platform::VK_END, 0);
  ASSERT_EQ(CamJob().Stages.size(), 5u);

  // None: the tool number, depth and milling dialog as before, one stage.
  choose(0);
  Button("millAutoHoleButton").Click();
  EXPECT_EQ(CamJob().HoleProcessName, "");
  EXPECT_EQ(Prompt(), Jp("工具番号を入力して下さい"));
  Type("33");
  responder().QueueModal([](platform::Form& f) {
    dynamic_cast<platform::Edit*>(f.FindComponent("EditEndZ"))->SetText("-6");
    dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
    return platform::mrNone;
  });
  Type("6");
  ClickAt(80, 64);
  ASSERT_EQ(CamJob().Stages.size(), 6u);

  // Area holes with "D6 REAMED HOLE": both small circles, nearest first.
  choose(2);
  Button("millAutoAreaButton").Click();
  Type("0,0");
  Type("70,30");
  ASSERT_EQ(CamJob().Stages.size(), 9u);

  Backplot plot;
  plot.Run(WriteProgram("process.nc"));
  EXPECT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  EXPECT_EQ(plot.Tools, (std::vector<int>{31, 32, 36, 31, 35, 33, 31, 33, 37}));
  struct Want {
    int Cycle;
    double X, Y, Z, R, Q;
  };
  // The centre drill dwells (P500), the drills peck by their Z step (3.3,
  // 8.5, 5), the tap is G84 from R5; the tool ends at the last hole of each
  // stage, and the next stage starts again at the first.
  const Want want[] = {{82, 20, 20, -1.5, 3, 0}, {82, 40, 40, -1.5, 3, 0}, {83, 20, 20, -12, 3, 3.3},
                       {83, 40, 40, -12, 3, 3.3}, {84, 20, 20, -8, 5, 0},   {84, 40, 40, -8, 5, 0},
                       {82, 60, 20, -3, 3, 0},    {83, 60, 20, -20, 3, 8.5}, {83, 80, 60, -6, 3, 5},
                       {82, 20, 20, -2.5, 3, 0},  {82, 60, 20, -2.5, 3, 0}, {83, 20, 20, -15, 3, 5},
                       {83, 60, 20, -15, 3, 5},   {85, 20, 20, -12, 3, 0},  {85, 60, 20, -12, 3, 0}};
  ASSERT_EQ(plot.Holes.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(plot.Holes[i].Cycle, want[i].Cycle);
    EXPECT_DOUBLE_EQ(plot.Holes[i].X, want[i].X);
    EXPECT_DOUBLE_EQ(plot.Holes[i].Y, want[i].Y);
    EXPECT_DOUBLE_EQ(plot.Holes[i].Z, want[i].Z);
    EXPECT_DOUBLE_EQ(plot.Holes[i].R, want[i].R);
    if (want[i].Cycle == 83) {
      EXPECT_DOUBLE_EQ(plot.Holes[i].Q, want[i].Q);
    }
    if (want[i].Cycle == 82) {
      EXPECT_DOUBLE_EQ(plot.Holes[i].P, 500);
    }
  }
}

// The hole search range and the work offsets of a MILL job: an area keeps
// the automatic holes inside it until the release button; G55 chosen
// during the job moves the NC origin, but not while manual holes are held.
TEST_F(MillJob, TheHoleSearchRangeAndTheWorkOffsetsOfTheJob) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 20, 20, 2.5, 1);
  doc.AddCircle(1, 0, 1, 60, 20, 2.5, 1);
  doc.AddCircle(1, 0, 1, 90, 70, 2.5, 1);
  doc.AddCircle(1, 0, 1, 70, 40, 4, 1);
  Surface().Repaint();
  Button("G55Button").Click();
  Type("10,10");
  ASSERT_EQ(WorkOffsets()[1].Set, 1);

  Begin("millAutoAreaButton", "31", "2", {});
  Type("0,0");
  Type("50,50");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().SearchRange, (std::array<double, 4>{0, 50, 0, 50}));
  // 3 deep: the area's holes, 2 deep with the same tool, are not drilled
  // again at their own depth.
  const auto autoHoles = [&](double pickX, double pickY) {
    Button("millAutoHoleButton").Click();
    Type("31");
    responder().QueueModal(platform::mrOk);
    Type("3");
    ClickAt(pickX, pickY);
  };
  // Only the picked size's circles inside the range are drilled; a size
  // with none inside gives the message and no stage.
  autoHoles(60, 22.5);
  ASSERT_EQ(CamJob().Stages.size(), 2u);
  EXPECT_EQ(CamJob().Stages[1].X1, CamJob().Stages[1].X2) << "one hole: (20, 20)";
  responder().shown.clear();
  autoHoles(70, 44);
  EXPECT_EQ(CamJob().Stages.size(), 2u);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("範囲内に穴がありません。")), std::string::npos);
  responder().QueueAnswer(platform::IDNO);
  Button("millAutoAreaOffButton").Click();
  ASSERT_FALSE(responder().shown.empty());
  EXPECT_EQ(responder().shown.back().text, Jp("自動穴の範囲を解除しますか？"));
  EXPECT_EQ(CamJob().SearchRange[1], 50);
  responder().QueueAnswer(platform::IDYES);
  Button("millAutoAreaOffButton").Click();
  EXPECT_EQ(CamJob().SearchRange, (std::array<double, 4>{-100000, 100000, -100000, 100000}));

  // G55 in force: the NC coordinates are measured from (10, 10).
  Button("G55Button").Click();
  EXPECT_EQ(CamJob().CurrentWorkOffset, 55);
  autoHoles(60, 22.5);
  ASSERT_EQ(CamJob().Stages.size(), 3u);
  auto* grid = dynamic_cast<platform::StringGrid*>(form().FindComponent("MillGrid"));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Cells(2, 1), "G54") << "each row keeps the offset it was made in";
  EXPECT_EQ(grid->Cells(2, 2), "G55");

  // Manual holes held: no offset changes, every offset button released.
  Button("millHandHoleButton").Click();
  Type("31");
  responder().QueueModal(platform::mrOk);
  Type("2");
  ClickAt(90, 72.5);
  ASSERT_EQ(CamJob().Holes.size(), 1u);
  responder().shown.clear();
  Button("G54Button").Click();
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, Jp("穴あけの途中でワーク座標の変更は出来ません。いったん終了して下さい。"));
  EXPECT_EQ(CamJob().CurrentWorkOffset, 55);
  for (const char* name : {"G54Button", "G55Button", "G54cButton", "G59cButton"})
    EXPECT_FALSE(Button(name).Down()) << name;
  DrawingWindowOf(doc)->Input().KeyDown(platform::VK_END, 0);
  ASSERT_EQ(CamJob().Stages.size(), 4u);

  Backplot plot;
  plot.Run(WriteProgram("range.nc"));
  EXPECT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  std::vector<std::pair<double, double>> holes;
  for (const auto& h : plot.Holes) holes.emplace_back(h.X, h.Y);
  // The area and the holes in it from G54; then all holes of the size,
  // nearest first, and the manual one, from G55's origin (10, 10).
  EXPECT_EQ(holes,
            (std::vector<std::pair<double, double>>{{20, 20}, {20, 20}, {10, 10}, {50, 10}, {80, 60}, {80, 60}}));
}

// Each of four holes of one size picked in turn with 自動穴: the first pick
// drills all four (one of them a circle drawn twice over), the others say
// so and add nothing, and the program drills each hole once. Another depth
// drills them again.
TEST_F(MillJob, AutomaticHolesDrillEachHoleOfTheSizeOnce) {
  TMDIChild& doc = NewDrawing();
  const double centres[][2] = {{10, 10}, {50, 10}, {50, 40}, {10, 40}};
  for (const auto& c : centres) doc.AddCircle(1, 0, 1, c[0], c[1], 2.5, 1);
  doc.AddCircle(1, 0, 1, 50, 40, 2.5, 1);  // drawn twice over: one hole
  Surface().Repaint();
  Begin("millAutoHoleButton", "31", "5", {});
  EXPECT_EQ(Prompt(), Jp("穴の円を選択して下さい"));
  responder().shown.clear();
  for (const auto& c : centres) ClickAt(c[0], c[1] + 2.5);
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  ASSERT_EQ(responder().shown.size(), 3u);
  for (const auto& m : responder().shown)
    EXPECT_NE(m.text.find(Jp("この大きさの穴はすでに加工されています。")), std::string::npos);
  EXPECT_EQ(Prompt(), Jp("穴の円を選択して下さい"));
  // Another depth is another stage.
  Command("millAutoHoleButton", "31", "6", {});
  ClickAt(50, 12.5);
  ASSERT_EQ(CamJob().Stages.size(), 2u);
  Backplot plot;
  plot.Run(WriteProgram("four.nc"));
  EXPECT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  std::multiset<std::pair<double, double>> drilled;
  for (const auto& h : plot.Holes) drilled.insert({h.X, h.Y});
  ASSERT_EQ(plot.Holes.size(), 8u);
  for (const auto& c : centres) EXPECT_EQ(drilled.count({c[0], c[1]}), 2u) << c[0] << "," << c[1];
}

// A hole made with 手動穴 on an R5 circle: the hole's tool circle on the
// screen, zoomed in by the wheel, lies within a pixel of its true circle
// (the pixel's square to the circle), and so does the drawn circle: no
// polygon at any of the zooms.
// Whether a window point lies within two pixels of a straight move of the
// job's paths (the dashed rapid to a hole crosses the hole's circle).
bool OnAStraightMove(const TMDIChild& doc, double px, double py) {
  for (const tgCamStge& stage : CamJob().Stages)
    for (const tgClData& s : stage.Segments) {
      if (s.Type != 0 && s.Type != 1) continue;
      const ScreenPoint a = WorldToScreen(doc, s.V[0], s.V[1]), b = WorldToScreen(doc, s.V[2], s.V[3]);
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      const double t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0;
      if (std::hypot(px - a.x - t * dx, py - a.y - t * dy) <= 2) return true;
    }
  return false;
}

TEST_F(MillJob, HoleCirclesStayWithinAPixelOfTheTrueCircleWhenZoomedIn) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 40, 30, 5, 1);
  Surface().Repaint();
  Button("millGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 2);
  Button("millHandHoleButton").Click();  // 加工工程: none chosen
  Type("35");
  responder().QueueModal(platform::mrOk);
  Type("5");
  ClickAt(45, 30);
  DrawingWindowOf(doc)->Input().KeyDown(platform::VK_END, 0);
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  const double toolR = MillPostImage().Dia(34) / 2;
  ASSERT_GT(toolR, 1);
  ASSERT_LT(toolR, 4.9);
  platform::Canvas& canvas = *DrawingWindowOf(doc)->PaintBox1->GetCanvas();
  const int width = Surface().Width(), height = Surface().Height();
  for (const double across : {20.0, 60.0, 300.0, 1500.0}) {
    while (10 * doc.Scale * kPixelsPerMm < across) {
      const ScreenPoint c = WorldToScreen(doc, 45, 30);  // a point of the R5 circle
      DrawingWindowOf(doc)->Input().FormMouseWheel(0, 120, static_cast<int>(std::lround(c.x)),
                                                   static_cast<int>(std::lround(c.y)));
      platform::Application::ProcessMessages();
    }
    SCOPED_TRACE(::testing::Message() << "the R5 circle " << 10 * doc.Scale * kPixelsPerMm << " pixels across");
    const platform::TColor background = canvas.GetPixel(2, height - 3);
    for (const double r : {5.0, toolR}) {
      SCOPED_TRACE(r);
      auto distance = [&](double px, double py) {
        const ScreenPoint c = WorldToScreen(doc, 40, 30);
        return std::hypot(px - c.x, py - c.y) - r * doc.Scale * kPixelsPerMm;
      };
      // Its ink: the colour drawn nearest the circle, then every pixel of
      // that colour close to it.
      platform::TColor ink = background;
      double best = 0.75;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const double d = std::fabs(distance(x + 0.5, y + 0.5));
          if (d < best && canvas.GetPixel(x, y) != background) {
            ink = canvas.GetPixel(x, y);
            best = d;
          }
        }
      ASSERT_NE(ink, background) << "the circle is in sight";
      const double gap = std::fabs(5 - toolR) * doc.Scale * kPixelsPerMm / 2;  // halfway to the other circle
      double worst = 0;
      int drawn = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          if (canvas.GetPixel(x, y) != ink || std::fabs(distance(x + 0.5, y + 0.5)) > std::min(gap, 8.0) ||
              OnAStraightMove(doc, x + 0.5, y + 0.5))
            continue;
          ++drawn;
          double lo = 1e9, hi = -1e9;
          for (const auto& [i, j] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            lo = std::min(lo, distance(x + i, y + j));
            hi = std::max(hi, distance(x + i, y + j));
          }
          worst = std::max(worst, lo > 0 ? lo : hi < 0 ? -hi : 0.0);
        }
      EXPECT_GT(drawn, 8);
      EXPECT_LE(worst, 1.0);
    }
  }
}

// The island picks of 島残しポケット end with the End key, the pop-up's 完了
// or Enter in the input box, as "n" to the island question does: the start
// point is asked and the pocket is milled round the islands picked.
TEST_F(MillJob, TheIslandPicksEndWithEndEnterOrTheMenusDone) {
  TMDIChild& doc = NewDrawing();
  DrawPlate(doc);
  doc.AddCircle(1, 0, 1, 40, 30, 8, 1);
  Surface().Repaint();
  const Fields fields = {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "5"}, {"EditXYStep", "6"}};
  Begin("millPock2Button", "10", "5", fields);
  const std::function<void()> ends[] = {
      [&] { DrawingWindowOf(doc)->Input().KeyDown(platform::VK_END, 0); },
      [&] { DrawingWindowOf(doc)->Input().FindItem("EndItem")->Click(); },
      [&] { Type(""); },
  };
  for (std::size_t i = 0; i < std::size(ends); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(Prompt(), Jp("ポケット加工要素を選択して下さい"));
    ClickAt(50, 0);
    Key('y');
    ClickAt(48, 30);
    Key('y');
    ASSERT_EQ(Prompt(), Jp("島要素を選択して下さい"));
    ends[i]();
    ASSERT_EQ(Prompt(), Jp("開始点を入力して下さい。"));
    Type("10,30");
    ASSERT_EQ(CamJob().Stages.size(), i + 1);
    EXPECT_EQ(CamJob().Stages[i].Name, Jp("島残しポケット 深さ -5"));
  }
}

// A tool number typed while the machining-process dialog of 自動穴 is up
// is the tool number: the dialog steps aside (no process) and the digits
// go on in the input box under the tool prompt, none of them lost. While
// the dialog is up the prompt says what it asks.
TEST_F(MillJob, AToolNumberTypedIntoTheProcessDialogIsTheToolNumber) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 20, 20, 2.5, 1);
  Surface().Repaint();
  Button("millGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 2);
  for (const char* button : {"millAutoHoleButton", "millHandHoleButton"}) {
    SCOPED_TRACE(button);
    std::string promptWhileShown;
    responder().QueueModal([&](platform::Form& f) {
      promptWhileShown = Prompt();
      auto* list = dynamic_cast<platform::Control*>(f.FindComponent("ProcessList"));
      EXPECT_NE(list, nullptr);
      if (list) list->KeyPress('3');
      return platform::mrNone;
    });
    Button(button).Click();
    EXPECT_EQ(promptWhileShown, Jp("加工工程を選択して下さい（工具番号の入力で工程なし）"));
    EXPECT_EQ(Prompt(), Jp("工具番号を入力して下さい"));
    EXPECT_EQ(controls().InputComboBox->Text(), "3");
    // The second digit follows in the box.
    controls().InputComboBox->SetText(controls().InputComboBox->Text() + "3");
    controls().InputComboBox->KeyDown(platform::VK_RETURN, 0);
    EXPECT_EQ(Prompt(), Jp("加工深さを入力してください"));
    EXPECT_EQ(MillCam().ToolNumber, 33);
    EXPECT_EQ(CamJob().HoleProcessName, "");
  }
}

// Ending a MILL job with nothing listed writes no program and says so;
// the command and tool-panel tabs are those the user was on before the job.
TEST_F(MillJob, EndingAJobWithNothingListedSaysSoAndReturnsToTheUsersTabs) {
  NewDrawing();
  platform::PageControl& commands = *controls().CommandPanel;
  for (int i = 0; i < commands.PageCount(); ++i)
    if (commands.Pages(i)->Name() == "MillMainTab") commands.SetActivePage(commands.Pages(i));
  platform::TabSheet* panel = form().ToolPanelTabs->ActivePage();
  Button("millGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 2);
  EXPECT_EQ(form().ToolPanelTabs->ActivePage()->Name(), "MillTab");
  responder().shown.clear();
  const std::size_t dialogs = responder().file_dialogs.size();
  Button("millStopButton").Click();
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("出力する工程がありません。")), std::string::npos);
  EXPECT_EQ(responder().file_dialogs.size(), dialogs);
  EXPECT_EQ(CamJob().CamMode, 0);
  EXPECT_EQ(commands.ActivePage()->Name(), "MillMainTab");
  EXPECT_EQ(form().ToolPanelTabs->ActivePage(), panel);
}

// At the island prompt the typed answers are those of the island
// question: "n" (or Enter alone) ends the islands, "y" keeps asking for
// them, and other text is refused with a word, nothing milled.
TEST_F(MillJob, TextTypedAtTheIslandPromptOtherThanYOrNIsRefused) {
  TMDIChild& doc = NewDrawing();
  DrawPlate(doc);
  doc.AddCircle(1, 0, 1, 40, 30, 8, 1);
  Surface().Repaint();
  Begin("millPock2Button", "10", "5", {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "5"}, {"EditXYStep", "6"}});
  ClickAt(50, 0);
  Key('y');
  ClickAt(48, 30);
  Key('y');
  ASSERT_EQ(Prompt(), Jp("島要素を選択して下さい"));
  for (const char* typed : {"abc", "no", "1"}) {
    SCOPED_TRACE(typed);
    responder().shown.clear();
    Type(typed);
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_NE(responder().shown[0].text.find(Jp("島の指示を終えるには n または Enter を入力して下さい。")),
              std::string::npos);
    EXPECT_EQ(Prompt(), Jp("島要素を選択して下さい"));
  }
  responder().shown.clear();
  Type("y");
  EXPECT_TRUE(responder().shown.empty());
  EXPECT_EQ(Prompt(), Jp("島要素を選択して下さい"));
  Type("n");
  ASSERT_EQ(Prompt(), Jp("開始点を入力して下さい。"));
  Type("10,30");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("島残しポケット 深さ -5"));
}

// A pick whose contour is open ("輪郭が異常です。") asks for the same pick
// again and keeps what was collected: the island pocket's plate survives a
// wrong island pick and is milled round the circle picked next; the plain
// pocket asks for its element again.
TEST_F(MillJob, AnOpenContourPickedForAPocketRepeatsThePickAndKeepsTheOthers) {
  TMDIChild& doc = NewDrawing();
  DrawPlate(doc);
  doc.AddCircle(1, 0, 1, 40, 30, 8, 1);
  doc.AddLine(1, 0, 1, 70, 10, 85, 10, 1);  // an open chain inside the plate
  doc.AddLine(1, 0, 1, 85, 10, 85, 25, 1);
  Surface().Repaint();
  const Fields fields = {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "5"}, {"EditXYStep", "6"}};
  Begin("millPock2Button", "10", "5", fields);
  ASSERT_EQ(Prompt(), Jp("ポケット加工要素を選択して下さい"));
  ClickAt(50, 0);
  ASSERT_EQ(Prompt(), Jp("島残しをしますか ｙ/ｎ"));
  Key('y');
  ASSERT_EQ(Prompt(), Jp("島要素を選択して下さい"));
  responder().shown.clear();
  ClickAt(78, 10);  // the open chain
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("輪郭が異常です。")), std::string::npos);
  EXPECT_EQ(Prompt(), Jp("島要素を選択して下さい"));
  EXPECT_FALSE(WorkContour2().Entries.empty()) << "the plate is kept";
  ClickAt(48, 30);
  ASSERT_EQ(Prompt(), Jp("島残しをしますか ｙ/ｎ"));
  Key('n');
  ASSERT_EQ(Prompt(), Jp("開始点を入力して下さい。"));
  Type("10,30");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("島残しポケット 深さ -5"));
  std::vector<std::string> lines;
  for (const std::string& l : CamJob().Stages[0].Lines)
    if (l[5] != 'T') lines.push_back(l.substr(6));
  Backplot plot;
  plot.Run(lines);
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  const auto pts = CutPoints(plot, -4.9);
  ASSERT_GT(pts.size(), 100u);
  double nearestWall = 1e9, nearestIsland = 1e9;
  for (const auto& [x, y] : pts) {
    nearestWall = std::min(nearestWall, PlateDistance(x, y));
    nearestIsland = std::min(nearestIsland, std::hypot(x - 40, y - 30) - 8);
  }
  EXPECT_NEAR(nearestWall, 5, 0.001) << "the plate picked before the wrong pick is the wall";
  EXPECT_NEAR(nearestIsland, 5, 0.001);

  // The plain pocket: the open chain, then the plate.
  Command("millPockButton", "10", "5", fields);
  ASSERT_EQ(Prompt(), Jp("ポケット加工要素を選択して下さい"));
  responder().shown.clear();
  ClickAt(85, 18);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(Prompt(), Jp("ポケット加工要素を選択して下さい"));
  ClickAt(50, 0);
  ASSERT_EQ(Prompt(), Jp("開始点を入力して下さい。"));
  Type("50,30");
  ASSERT_EQ(CamJob().Stages.size(), 2u);
  EXPECT_EQ(CamJob().Stages[1].Name, Jp("ポケット 深さ -5"));
}

// A plate pocket: every level is reached, and at depth the cutter centre
// stays inside the plate at least the tool radius from its wall; with an
// island the centre stays the radius away from it too.
TEST_F(MillJob, PocketsStayInsideTheWallAndOutsideTheIslandsAtEveryLevel) {
  TMDIChild& doc = NewDrawing();
  DrawPlate(doc);
  doc.AddCircle(1, 0, 1, 40, 30, 8, 1);
  Surface().Repaint();
  const Fields fields = {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "2"}, {"EditXYStep", "6"}};
  Begin("millPockButton", "10", "5", fields);
  EXPECT_EQ(Prompt(), Jp("ポケット加工要素を選択して下さい"));
  ClickAt(50, 0);
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい。"));
  Type("50,30");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("ポケット 深さ -5"));
  // The island pocket: the plate, then the circle as an island.
  Command("millPock2Button", "10", "5", fields);
  ClickAt(50, 0);
  EXPECT_EQ(Prompt(), Jp("島残しをしますか ｙ/ｎ"));
  Key('y');
  EXPECT_EQ(Prompt(), Jp("島要素を選択して下さい"));
  ClickAt(48, 30);
  Key('n');
  Type("10,30");
  ASSERT_EQ(CamJob().Stages.size(), 2u);
  EXPECT_EQ(CamJob().Stages[1].Name, Jp("島残しポケット 深さ -5"));
  // The zigzag pocket of the plate.
  Command("millZigzagPockButton", "10", "5", fields);
  ClickAt(50, 0);
  Type("10,10");
  ASSERT_EQ(CamJob().Stages.size(), 3u);
  EXPECT_EQ(CamJob().Stages[2].Name, Jp("ジグザグポケット 深さ -5"));

  // Each stage as its own program, read back.
  const auto stageProgram = [&](int stage) {
    std::vector<std::string> lines;
    for (const std::string& l : CamJob().Stages[static_cast<std::size_t>(stage)].Lines)
      if (l[5] != 'T') lines.push_back(l.substr(6));
    return lines;
  };
  const std::vector<std::vector<std::string>> programs = {stageProgram(0), stageProgram(1), stageProgram(2)};
  // The start point given is where each pocket plunges first: the first
  // position of its program, followed by the feed down.
  const std::pair<const char*, int> starts[] = {{"X50.0Y30.0", 0}, {"X10.0Y30.0", 1}, {"X10.0Y10.0", 2}};
  for (const auto& [start, stage] : starts) {
    const std::vector<std::string>& lines = programs[static_cast<std::size_t>(stage)];
    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find('X') != std::string::npos; });
    ASSERT_NE(first, lines.end());
    EXPECT_NE(first->find(start), std::string::npos) << *first;
    const auto down = std::find_if(first + 1, lines.end(),
                                   [](const std::string& l) { return l.find('Z') != std::string::npos; });
    ASSERT_NE(down, lines.end());
    EXPECT_EQ(down->find('X'), std::string::npos) << "the first feed goes straight down: " << *down;
  }
  for (int stage = 0; stage < 3; ++stage) {
    SCOPED_TRACE(stage);
    Backplot plot;
    plot.Run(programs[static_cast<std::size_t>(stage)]);
    ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
    EXPECT_EQ(Depths(plot), (std::set<double>{-5, -4, -2}));
    const auto pts = CutPoints(plot, -1.9);
    ASSERT_GT(pts.size(), 500u);
    double nearestWall = 1e9, nearestIsland = 1e9;
    for (const auto& [x, y] : pts) {
      ASSERT_TRUE(x > 0 && x < 100 && y > 0 && y < 60) << x << "," << y;
      ASSERT_FALSE(x > 80 && y > 40 && std::hypot(x - 80, y - 40) > 20) << x << "," << y;
      nearestWall = std::min(nearestWall, PlateDistance(x, y));
      nearestIsland = std::min(nearestIsland, std::hypot(x - 40, y - 30) - 8);
    }
    EXPECT_GE(nearestWall, 5 - 0.001);
    EXPECT_LE(nearestWall, 5 + 0.001);  // the last ring runs along the wall
    if (stage == 1) {
      EXPECT_GE(nearestIsland, 5 - 0.001);
      EXPECT_LE(nearestIsland, 5 + 0.001);
    }
    // At the full depth nothing the tool reaches is left standing (the
    // step of 6 is more than the tool's radius), and nothing outside the
    // plate or inside the circle is cut.
    testing_support::CheckRegion plate{{{0, 0, 0}, {100, 0, 0}, {100, 40, std::tan(3.141592653589793 / 8)},
                                        {80, 60, 0}, {0, 60, 0}},
                                       {}};
    if (stage == 1) plate.islands.push_back({{48, 30, 1}, {32, 30, 1}});
    testing_support::ResidualOptions tool;
    tool.tool_radius = 5;
    tool.cut_z = -5;
    const testing_support::ResidualReport residue =
        testing_support::CheckResidual(programs[static_cast<std::size_t>(stage)], plate, tool);
    EXPECT_TRUE(residue.errors.empty());
    EXPECT_LE(residue.largest_patch, 0.05) << testing_support::DescribeResidual(residue);
    EXPECT_LE(residue.gouge, 0.01) << testing_support::DescribeResidual(residue);
  }
  // The whole program reads back too.
  Backplot all;
  all.Run(WriteProgram("pockets.nc"));
  EXPECT_TRUE(all.Errors.empty());
  EXPECT_EQ(all.Tools, std::vector<int>{10});
}

// With the helical entry button down a D6 pockets a 6.6 mm hole, and a D3
// the same hole in zigzag rows: each helix stays inside the hole (the D6's
// shrinks to the 0.3 left about the centre, where its helix of a tool
// radius cut 2.7 mm into the wall) and the hole is cleared at full depth.
TEST_F(MillJob, HelicalEntriesStayInsideAHoleJustWiderThanTheTool) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 50, 50, 3.3, 1);
  Surface().Repaint();
  Button("HelicalButton").Click();
  ASSERT_TRUE(Button("HelicalButton").Down());
  const Fields fields = {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "2.5"}, {"EditXYStep", "1"}};
  Begin("millPockButton", "6", "5", fields);
  ClickAt(50, 53.3);
  Type("50,50");
  Command("millZigzagPockButton", "3", "5", fields);
  ClickAt(50, 53.3);
  Type("50,50");
  ASSERT_EQ(CamJob().Stages.size(), 2u);
  for (const auto& [stage, radius] : {std::pair{0u, 3.0}, std::pair{1u, 1.5}}) {
    SCOPED_TRACE(stage);
    std::vector<std::string> program;
    int helix = 0;
    for (const std::string& l : CamJob().Stages[stage].Lines) {
      if (l.size() <= 6 || l[5] == 'T') continue;
      program.push_back(l.substr(6));
      helix += program.back().find('X') != std::string::npos && program.back().find('Z') != std::string::npos;
    }
    EXPECT_EQ(helix, 2 * 8);  // two levels, eight moves down each
    const testing_support::CheckRegion hole{{{46.7, 50, 1}, {53.3, 50, 1}}, {}};
    testing_support::ResidualOptions tool;
    tool.tool_radius = radius;
    tool.cut_z = -5;
    const testing_support::ResidualReport r = testing_support::CheckResidual(program, hole, tool);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_LE(r.gouge, 0.001) << testing_support::DescribeResidual(r);
    EXPECT_LE(r.largest_patch, 0.05) << testing_support::DescribeResidual(r);
  }
}

// Two concentric circles in the island pocket: whole circles from the inner
// ring outwards, the last one clamped to the outer ring. A pocket too
// narrow for the tool is refused and no stage stays.
TEST_F(MillJob, ConcentricCirclesAreClearedByWholeCirclesAndANarrowPocketIsRefused) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 50, 50, 10, 1);
  doc.AddCircle(1, 0, 1, 50, 50, 30, 1);
  DrawRectangle(doc, 150, 0, 158, 8);
  Surface().Repaint();
  Begin("millPock2Button", "10", "5",
        {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "5"}, {"EditXYStep", "4"}, {"EditThick", "0"}});
  ClickAt(50, 80);
  Key('y');
  ClickAt(50, 60);
  Key('n');
  {
    // The pocket's offsets run under the hourglass: it is up before the
    // repaint after them asks for one (marked in the same record).
    constexpr int kRepaintAsks = 1000;
    testing::CursorRecorder recorder;
    const auto busyHook = doc.Hooks.SetBusyCursor;
    ASSERT_TRUE(busyHook);
    doc.Hooks.SetBusyCursor = [&](bool busy) {
      recorder.cursors.push_back(kRepaintAsks);
      busyHook(busy);
    };
    platform::WidgetsetHooks* before = platform::Application::Widgetset();
    platform::Application::SetWidgetset(&recorder);
    Type("90,50");
    platform::Application::SetWidgetset(before);
    doc.Hooks.SetBusyCursor = busyHook;
    ASSERT_GE(recorder.cursors.size(), 2u);
    EXPECT_EQ(recorder.cursors.front(), platform::crHourGlass);
    EXPECT_EQ(recorder.cursors.back(), platform::crDefault);
  }
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  std::vector<std::string> moves;
  for (const std::string& l : CamJob().Stages[0].Lines)
    if (l.find("G02") != std::string::npos || l.find("G03") != std::string::npos) moves.push_back(l.substr(6));
  EXPECT_EQ(moves, (std::vector<std::string>{"G02I-15.0J0.0", "G03I-19.0J0.0", "G03I-23.0J0.0", "G03I-25.0J0.0"}));
  EXPECT_EQ(CamJob().Stages[0].Info.size(), 0u);

  responder().shown.clear();
  ClickAt(154, 0);
  Key('n');
  Type("154,4");
  EXPECT_EQ(CamJob().Stages.size(), 1u);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("輪郭の精度が低すぎます。")), std::string::npos);
  WriteProgram("rings.nc");
}

// A hole only just wider than the tool, as a user mills it: a new drawing
// from the File menu, a Ø10.001 circle drawn with the circle command, the
// pocket command with tool 10 (D10), and the program written by the stop
// button. The hole was refused as a contour of too low a precision; it is
// milled, and the program read back by the tests' own interpreter comes
// down at the centre, reaches the wall and cuts nothing beyond it. A
// Ø9.999 hole beside it, which the tool does not fit, is still refused.
TEST_F(MillJob, AHoleAMicrometreWiderThanTheToolIsMilledThroughTheMainWindow) {
  Choose("AcFileNewItem");
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  StartCommand(kCircleTab, "CircleButton");
  Type("100,80");
  Type("5.0005");
  Type("140,80");
  Type("4.9995");
  ASSERT_EQ(doc->ElementCount, 2);
  ASSERT_EQ(doc->Elements[0].Kind, EK_CIRCLE);
  ASSERT_DOUBLE_EQ(doc->Elements[0].Arc.R, 5.0005);
  Begin("millPockButton", "10", "5",
        {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "5"}, {"EditXYStep", "6"}, {"EditThick", "0"}});
  ASSERT_DOUBLE_EQ(MillCam().ToolDiameter, 10);
  responder().shown.clear();
  ClickAt(100, 85.0005);
  ASSERT_EQ(Prompt(), Jp("開始点を入力して下さい。"));
  Type("100.5,80");
  EXPECT_TRUE(responder().shown.empty()) << responder().shown[0].text;
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("ポケット 深さ -5"));
  // The narrower hole: the tool does not fit.
  ClickAt(140, 84.9995);
  Type("140,80");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("輪郭の精度が低すぎます。")), std::string::npos);
  EXPECT_EQ(CamJob().Stages.size(), 1u);

  const std::vector<std::string> program = WriteProgram("hole.nc");
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.front(), "%");
  // The program written is shown in the editor tab.
  ASSERT_NE(form().ToolPanelTabs->ActivePage(), nullptr);
  EXPECT_EQ(form().ToolPanelTabs->ActivePage()->Name(), "EditorTab");
  Backplot plot;
  plot.Run(program);
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  EXPECT_EQ(plot.Tools, std::vector<int>{10});
  // Where the tool centre stands at the depth, and how far its edge then
  // reaches from the hole's centre: within 0.001 of the wall, never beyond.
  double farthest = -1, nearest = 1e9;
  for (const auto& m : plot.Moves) {
    if (m.Z1 > -5 + 1e-9 && m.Z2 > -5 + 1e-9) continue;
    for (const auto& [x, y] : Backplot::Sample(m, 0.0001)) {
      farthest = std::max(farthest, std::hypot(x - 100, y - 80));
      nearest = std::min(nearest, std::hypot(x - 100, y - 80));
    }
  }
  ASSERT_GE(farthest, 0) << "the tool never reached the depth";
  // Its tool-centre region (a circle of radius 0.0005) is a point to the
  // program's three digits: the tool goes down at the centre and moves
  // nowhere at the depth.
  EXPECT_NE(std::find(program.begin(), program.end(), "G90G00X100.0Y80.0"), program.end());
  EXPECT_LE(nearest, 1e-9) << "the tool comes down at the hole's centre";
  EXPECT_LE(farthest, 1e-9) << "the tool moves at the depth";
  EXPECT_LE(5 + farthest, 5.0005 + 0.001) << "the tool cuts beyond the wall";
  EXPECT_GE(5 + farthest, 5.0005 - 0.001) << "the tool leaves the wall";
}

// Circles drawn as lines of 0.01 mm, as DXF exporters write them. One of
// radius 5 (3,142 lines) is pocketed like the circle it stands for: it was
// refused as a contour of too low a precision. One of radius 10 (6,283
// lines) is more than the contour search takes: the pocket says so with the
// search's limit message and makes no stage.
TEST_F(MillJob, ACircleOfHundredthMillimetreLinesIsPocketedUnlessTheEntryLimitStopsIt) {
  TMDIChild& doc = NewDrawing();
  const double pi = 3.141592653589793;
  const auto ring = [&](double cx, double cy, double r) {
    const int n = static_cast<int>(std::lround(2 * pi * r / 0.01));
    testing_support::CheckLoop loop;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * pi * i / n, b = 2 * pi * (i + 1) / n;
      doc.AddLine(1, 0, 1, cx + r * std::cos(a), cy + r * std::sin(a), cx + r * std::cos(b), cy + r * std::sin(b), 1);
      loop.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
    }
    return loop;
  };
  const testing_support::CheckLoop small = ring(20, 20, 5);
  ring(60, 20, 10);
  ring(20, 20, 3);
  Surface().Repaint();
  Begin("millPockButton", "4", "3", {{"EditStartZ", "0"}, {"EditEndZ", "-3"}, {"EditZStep", "3"}, {"EditXYStep", "2.4"}});
  responder().shown.clear();
  ClickAt(25, 20);
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい。"));
  Type("20,20");
  EXPECT_TRUE(responder().shown.empty()) << responder().shown[0].text;
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  std::vector<std::string> program;
  for (const std::string& l : CamJob().Stages[0].Lines)
    if (l[5] != 'T') program.push_back(l.substr(6));
  testing_support::ResidualOptions tool;
  tool.tool_radius = 2;
  tool.cut_z = -3;
  const testing_support::ResidualReport r = testing_support::CheckResidual(program, {small, {}}, tool);
  EXPECT_TRUE(r.errors.empty()) << testing_support::DescribeResidual(r);
  EXPECT_GT(r.cutting_moves, 0);
  EXPECT_LE(r.largest_patch, 0.05) << testing_support::DescribeResidual(r);
  EXPECT_LE(r.gouge, 0.01) << testing_support::DescribeResidual(r);

  ClickAt(70, 20);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("輪郭構成要素が多すぎます")), std::string::npos);
  EXPECT_EQ(Prompt(), Jp("工具番号を入力して下さい"));
  EXPECT_EQ(CamJob().Stages.size(), 1u);

  // The radius 5 ring with the radius 3 one (1,885 lines) as its island:
  // more entries than the pocket holds. The island is not cut short (and
  // milled as the shape its first lines and a closing line make): the
  // pocket says so and is given up.
  Command("millPock2Button", "4", "3", {{"EditStartZ", "0"}, {"EditEndZ", "-3"}, {"EditZStep", "3"}, {"EditXYStep", "2.4"}});
  responder().shown.clear();
  ClickAt(25, 20);
  Key('y');
  ClickAt(23, 20);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("輪郭要素数超過")), std::string::npos);
  EXPECT_EQ(Prompt(), Jp("工具番号を入力して下さい"));
  EXPECT_EQ(CamJob().Stages.size(), 1u);
  WriteProgram("circles.nc");
}

// Line milling: the tool centre on the chain itself. A closed square is cut
// pass after pass without a retract; an open chain retracts and returns to
// its start between passes.
TEST_F(MillJob, LineMillingRunsTheToolCentreAlongTheChainItself) {
  TMDIChild& doc = NewDrawing();
  DrawRectangle(doc, 0, 0, 40, 40);
  doc.AddLine(1, 0, 1, 60, 0, 90, 0, 1);
  doc.AddLine(1, 0, 1, 90, 0, 90, 30, 1);
  Surface().Repaint();
  Begin("millLineContButton", "10", "3", {{"EditStartZ", "0"}, {"EditEndZ", "-3"}, {"EditZStep", "1"}});
  EXPECT_EQ(Prompt(), Jp("線加工要素を選択して下さい"));
  ClickAt(20, 1);
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("線加工 深さ -3"));
  const std::string f = Tool10Feed();
  const std::string zf = Tool10Feed(30);
  std::vector<std::string> lines = StageWords(0);
  auto at = std::find(lines.begin(), lines.end(), "$G01Z-1.0" + zf);
  ASSERT_NE(at, lines.end());
  const std::vector<std::string> expected = {
      "$G01Z-1.0" + zf, "$X40.0Y0.0" + f, "$X40.0Y40.0", "$X0.0Y40.0", "$X0.0Y0.0",
      "$G01Z-2.0" + zf, "$X40.0Y0.0" + f, "$X40.0Y40.0", "$X0.0Y40.0", "$X0.0Y0.0",
      "$G01Z-3.0" + zf, "$X40.0Y0.0" + f, "$X40.0Y40.0", "$X0.0Y40.0", "$X0.0Y0.0", "$G00Z100.0"};
  ASSERT_GE(static_cast<std::size_t>(lines.end() - at), expected.size());
  EXPECT_EQ(std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(expected.size())), expected);

  // The open chain of two lines.
  ClickAt(75, 1);
  ASSERT_EQ(CamJob().Stages.size(), 2u);
  int retracts = 0;
  for (const std::string& l : CamJob().Stages[1].Lines) retracts += l.substr(5) == "$G00Z100.0";
  EXPECT_EQ(retracts, 3);  // after the first two passes, and the closing block

  Backplot plot;
  plot.Run(WriteProgram("lines.nc"));
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  EXPECT_EQ(Depths(plot), (std::set<double>{-1, -2, -3}));
  const auto onChain = [](double x, double y) {
    const double square = std::min({std::fabs(y), std::fabs(y - 40), std::fabs(x), std::fabs(x - 40)});
    const double open = std::min(std::fabs(y), std::fabs(x - 90));
    return x < 50 ? square : open;
  };
  const auto pts = CutPoints(plot, -0.9);
  ASSERT_GT(pts.size(), 500u);
  for (const auto& [x, y] : pts) ASSERT_NEAR(onChain(x, y), 0, 0.001) << x << "," << y;
}

// Compensated open contour: the contour's own coordinates with G41 and the
// D word on the approach, G40G01 on the exit, start and end points farther
// than the tool radius from the chain's ends.
TEST_F(MillJob, CompensatedOpenContourMillsTheChainItselfBetweenG41AndG40) {
  TMDIChild& doc = NewDrawing();
  doc.AddLine(1, 0, 1, 0, 0, 50, 0, 1);
  doc.AddLine(1, 0, 1, 50, 0, 50, 30, 1);
  Surface().Repaint();
  Begin("millOpenContOfstButton", "10", "5", {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "2"}});
  EXPECT_EQ(Prompt(), Jp("開輪郭要素を選択して下さい"));
  ClickAt(25, 1);
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  responder().shown.clear();
  Type("-5,0");  // exactly the tool radius from the chain's first point
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  Type("-10,0");
  EXPECT_EQ(Prompt(), Jp("終了点を入力して下さい"));
  Type("50,34");
  EXPECT_EQ(Prompt(), Jp("終了点を入力して下さい"));
  ASSERT_EQ(responder().shown.size(), 2u);
  EXPECT_NE(responder().shown[0].text.find(Jp("開始点が近すぎます。")), std::string::npos);
  EXPECT_NE(responder().shown[1].text.find(Jp("終了点が近すぎます。")), std::string::npos);
  Type("50,40");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("開輪郭補正付 深さ -5"));
  const std::string f = Tool10Feed();
  const std::string zf = Tool10Feed(30);
  std::vector<std::string> lines = StageWords(0);
  auto at = std::find(lines.begin(), lines.end(), "$G01Z-2.0" + zf);
  ASSERT_NE(at, lines.begin());
  --at;
  const std::vector<std::string> expected = {"$Z3.0", "$G01Z-2.0" + zf, "$G41X0.0Y0.0D10" + f, "$X50.0Y0.0",
                                             "$X50.0Y30.0", "$G40G01X50.0Y40.0", "$G00Z100.0", "$X-10.0Y0.0",
                                             "$Z3.0", "$G01Z-4.0" + zf};
  EXPECT_EQ(std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(expected.size())), expected);

  Backplot plot;
  plot.Run(WriteProgram("opencomp.nc"));
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  EXPECT_EQ(Depths(plot), (std::set<double>{-2, -4, -5}));
  // With compensation on, the programmed path is the chain: the cutter
  // centre offset back by the radius.
  int onChain = 0;
  for (const auto& m : plot.Moves) {
    if (m.Comp != 41 || m.X1 == -10 || m.Z2 > -1) continue;
    for (const auto& [x, y] : Backplot::Sample(m, 0.5)) {
      ASSERT_NEAR(std::min(std::hypot(x - std::clamp(x, 0.0, 50.0), y), std::hypot(x - 50, y - std::clamp(y, 0.0, 30.0))),
                  0, 0.001);
      ++onChain;
    }
  }
  EXPECT_GT(onChain, 3 * 150);
}

// Mouse milling: typed and clicked points, the horizontal-vertical button,
// a point too close refused, BackSpace, a rapid move given with Alt held,
// and End writing the stage with a return to the first point between
// passes.
TEST_F(MillJob, MouseMillingFollowsThePointsGivenWithFeedAndRapidMoves) {
  TMDIChild& doc = NewDrawing();
  Begin("millMouseButton", "10", "2", {{"EditStartZ", "0"}, {"EditEndZ", "-2"}, {"EditZStep", "1"}});
  const auto prompt = [](int n) {
    return Jp("加工座標[") + std::to_string(n) + Jp("]を入力して下さい (終了=End)");
  };
  EXPECT_EQ(Prompt(), prompt(1));
  Type("0,0");
  Type("10,0");
  Button("MillMouseCtrlButton").Click();
  Type("20,3");  // 10 across, 3 up: horizontal
  Type("23,3");  // 3 and 3: vertical
  Type("20.005,3.004");  // too close to the last point
  EXPECT_EQ(Prompt(), prompt(5));
  Type("20,40");
  EXPECT_EQ(Prompt(), prompt(6));
  DrawingWindowOf(doc)->Input().KeyDown(platform::VK_BACK, 0);
  EXPECT_EQ(Prompt(), prompt(5));
  Button("MillMouseCtrlButton").Click();
  // A click with Alt held: a rapid move at the pass's depth.
  const ScreenPoint sp = WorldToScreen(doc, 40, 20);
  const int px = static_cast<int>(sp.x), py = static_cast<int>(sp.y);
  Surface().MouseMove(platform::ssAlt, px - 1, py);
  Surface().MouseMove(platform::ssAlt, px, py);
  Surface().MouseDown(platform::MouseButton::mbLeft, platform::ssAlt, px, py);
  Surface().MouseUp(platform::MouseButton::mbLeft, platform::ssAlt, px, py);
  ASSERT_EQ(CamJob().Holes.size(), 5u);
  EXPECT_EQ(CamJob().Holes[4].Flag, 1);
  const double ex = CamJob().Holes[4].X, ey = CamJob().Holes[4].Y;
  EXPECT_NEAR(ex, 40, 0.5);
  EXPECT_NEAR(ey, 20, 0.5);
  DrawingWindowOf(doc)->Input().KeyDown(platform::VK_END, 0);
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("マウスミル 深さ -2"));
  EXPECT_EQ(Prompt(), Jp("工具番号を入力して下さい"));
  EXPECT_TRUE(CamJob().Holes.empty());

  const std::string f = Tool10Feed();
  const std::string zf = Tool10Feed(30);
  std::vector<std::string> lines = StageWords(0);
  auto at = std::find(lines.begin(), lines.end(), "$G01Z-1.0" + zf);
  ASSERT_NE(at, lines.end());
  const std::vector<std::string> expected = {"$G01Z-1.0" + zf, "$X10.0Y0.0" + f, "$X20.0Y0.0", "$X20.0Y3.0"};
  EXPECT_EQ(std::vector<std::string>(at, at + 4), expected);
  EXPECT_EQ(at[4].rfind("$G00X", 0), 0u) << at[4];
  const std::vector<std::string> between = {"$G00Z100.0", "$X0.0Y0.0", "$G01Z-2.0" + zf, "$X10.0Y0.0" + f};
  EXPECT_EQ(std::vector<std::string>(at + 5, at + 9), between);

  Backplot plot;
  plot.Run(WriteProgram("mouse.nc"));
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  EXPECT_EQ(Depths(plot), (std::set<double>{-1, -2}));
  // The rapid to the Alt point stays at the pass's depth.
  int rapidsAtDepth = 0;
  for (const auto& m : plot.Moves)
    if (m.G == 0 && m.Z1 < 0 && m.Z2 == m.Z1 && std::fabs(m.X2 - ex) < 1e-3 && std::fabs(m.Y2 - ey) < 1e-3) ++rapidsAtDepth;
  EXPECT_EQ(rapidsAtDepth, 2);
}

// The points a hole or mouse-milling command has gathered are drawn by every
// repaint until End writes the stage: a zoom or a pan in between loses none
// of them (each hole's mark, the tool's sweep between mouse points).
TEST_F(MillJob, GatheredPointsAreDrawnAgainByARepaint) {
  struct Case {
    const char* button;
    std::vector<const char*> points;
    std::vector<tgDPoint> inked;
  };
  const std::vector<Case> cases = {
      {"millHandHoleButton", {"20,30", "60,30"}, {{20, 30}, {60, 30}}},
      {"millMouseButton", {"50,50", "90,50"}, {{60, 50}, {80, 50}}},
  };
  TMDIChild& doc = NewDrawing();
  Surface().Repaint();
  Button("millGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Command(c.button, "10", "2", {{"EditStartZ", "0"}, {"EditEndZ", "-2"}, {"EditZStep", "1"}});
    for (const char* p : c.points) Type(p);
    ASSERT_EQ(CamJob().Holes.size(), c.points.size());
    Surface().Repaint();
    for (const tgDPoint& p : c.inked) EXPECT_TRUE(InkAt(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_FALSE(InkAt(40, 70)) << "nothing drawn away from the points";
    DrawingWindowOf(doc)->Input().KeyDown(platform::VK_ESCAPE, 0);
  }
}

// The stage End writes is drawn from its display segments by the repaint
// that listing it brings: the dashed return between passes from the last
// point to the first shows at once.
TEST_F(MillJob, MouseMillingShowsItsStageWhenEndWritesIt) {
  TMDIChild& doc = NewDrawing();
  Surface().Repaint();
  Begin("millMouseButton", "10", "2", {{"EditStartZ", "0"}, {"EditEndZ", "-2"}, {"EditZStep", "1"}});
  Type("0,0");
  Type("30,0");
  Type("30,30");
  platform::Canvas& canvas = *DrawingWindowOf(doc)->PaintBox1->GetCanvas();
  const platform::TColor background = canvas.GetPixel(2, Surface().Height() - 3);
  // Screen points of the middle of the diagonal from (30, 30) to (0, 0) with
  // ink within a pixel, far from the tool's sweeps along the two sides.
  const auto inked = [&] {
    int n = 0;
    for (int k = 0; k <= 40; ++k) {
      const double t = 0.3 + 0.4 * k / 40;
      const ScreenPoint p = WorldToScreen(doc, 30 * t, 30 * t);
      bool ink = false;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          ink = ink || canvas.GetPixel(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy) != background;
      n += ink;
    }
    return n;
  };
  const int before = inked();
  DrawingWindowOf(doc)->Input().KeyDown(platform::VK_END, 0);
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  const int after = inked();
  EXPECT_GT(after, before + 20) << before << " inked before, " << after << " after";
}

// Start-hole pocket-out: a circle cleared from its centre in whole circles
// 4 apart to the finishing ring, and a rectangle from its middle in rings
// offset 3, 5, 7 and 9 inwards, milled from the innermost out.
TEST_F(MillJob, PocketOutClearsFromTheStartHoleOutwardsRingByRing) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 50, 50, 20, 1);
  DrawRectangle(doc, 0, 0, 40, 20);
  Surface().Repaint();
  Begin("millOikomiButton", "10", "2",
        {{"EditStartZ", "0"}, {"EditEndZ", "-2"}, {"EditZStep", "2"}, {"EditXYStep", "4"}, {"EditThick", "0"}});
  EXPECT_EQ(Prompt(), Jp("追い込み加工要素を選択して下さい"));
  ClickAt(50, 70);
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  Type("50,50");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("追い込み加工（円）"));
  const std::string f = Tool10Feed();
  std::vector<std::string> lines = StageWords(0);
  auto at = std::find(lines.begin(), lines.end(), "$G01X57.0Y50.0" + f);
  ASSERT_NE(at, lines.end());
  const std::vector<std::string> expected = {"$G01X57.0Y50.0" + f, "$G03I-7.0J0.0",  "$G01X61.0Y50.0",
                                             "$G03I-11.0J0.0",     "$G01X65.0Y50.0", "$G03I-15.0J0.0",
                                             "$G01X50.0Y50.0",     "$G00Z100.0"};
  ASSERT_GE(static_cast<std::size_t>(lines.end() - at), expected.size());
  EXPECT_EQ(std::vector<std::string>(at, at + 8), expected);

  // The rectangle with tool 6 and a step of 2.
  Command("millOikomiButton", "6", "3",
          {{"EditStartZ", "0"}, {"EditEndZ", "-3"}, {"EditZStep", "1.5"}, {"EditXYStep", "2"}, {"EditThick", "0"}});
  ClickAt(20, 0);
  Type("20,10");
  ASSERT_EQ(CamJob().Stages.size(), 2u);
  EXPECT_EQ(CamJob().Stages[1].Name, Jp("追い込み加工（異形）"));
  const std::string f6 = "F" + std::to_string(MillPostImage().Feed(5, 0));
  int links = 0;
  for (const std::string& l : CamJob().Stages[1].Lines)
    links += l.size() > f6.size() && l.compare(l.size() - f6.size(), f6.size(), f6) == 0;
  EXPECT_EQ(links, 2 * 4);  // four rings a pass, two passes

  Backplot plot;
  plot.Run(WriteProgram("pocketout.nc"));
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  double nearestWall = 1e9, farthest = 0;
  for (const auto& m : plot.Moves) {
    if (m.G == 0 || m.Z1 > -1 || m.Z2 != m.Z1) continue;
    for (const auto& [x, y] : Backplot::Sample(m, 0.25)) {
      if (y < 27) {
        ASSERT_TRUE(x > 0 && x < 40 && y > 0 && y < 20) << x << "," << y;
        nearestWall = std::min({nearestWall, x, 40 - x, y, 20 - y});
      } else {
        farthest = std::max(farthest, std::hypot(x - 50, y - 50));
      }
    }
  }
  EXPECT_NEAR(nearestWall, 3, 0.001);
  EXPECT_NEAR(farthest, 15, 0.001);
  EXPECT_EQ(Depths(plot), (std::set<double>{-1.5, -2, -3}));
}

// Z-level milling: a vertical section 5 to the approach side gives levels
// at 0, -3, -6, -9 and -10, and the square is milled 5 outside at each; a
// section that steps back is refused.
TEST_F(MillJob, ZLevelMillingCutsTheStartContourAtEveryLevelOfTheSection) {
  TMDIChild& doc = NewDrawing();
  doc.AddLine(1, 0, 1, 5, 0, 5, -10, 1);
  doc.AddLine(1, 0, 1, 12, 0, 9, -10, 1);
  DrawZLevelSquare(doc);
  Surface().Repaint();
  Button("millGoButton").Click();
  Button("millMountButton").Click();
  EXPECT_EQ(Prompt(), Jp("工具番号を入力して下さい"));
  responder().QueueModal([](platform::Form& f) {
    EXPECT_FALSE(dynamic_cast<platform::Edit*>(f.FindComponent("EditStartZ"))->Enabled());
    dynamic_cast<platform::Edit*>(f.FindComponent("EditZStep"))->SetText("3");
    dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
    return platform::mrNone;
  });
  Type("10");
  EXPECT_EQ(Prompt(), Jp("工具中心経路断面を選択して下さい"));
  responder().shown.clear();
  ClickAt(10.5, -5);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("断面が影になっています。")), std::string::npos);
  EXPECT_EQ(Prompt(), Jp("工具中心経路断面を選択して下さい"));
  ClickAt(5, -5);
  EXPECT_EQ(Prompt(), Jp("等高線開始輪郭要素を選択して下さい"));
  ASSERT_EQ(CamJob().Holes.size(), 5u);
  ClickAt(40, 20);
  Type("40,5");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("等高線"));
  EXPECT_EQ(Prompt(), Jp("等高線開始輪郭要素を選択して下さい"));

  Backplot plot;
  plot.Run(WriteProgram("zlevel.nc"));
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  EXPECT_EQ(Depths(plot), (std::set<double>{0, -3, -6, -9, -10}));
  const auto squareDistance = [](double x, double y) {
    const double dx = std::max({20 - x, 0.0, x - 60}), dy = std::max({20 - y, 0.0, y - 50});
    return std::hypot(dx, dy);
  };
  std::set<double> levels;
  for (const auto& m : plot.Moves) {
    if (m.G == 0 || m.Z1 != m.Z2 || m.Z1 > 0.5) continue;
    if ((m.X1 == 40 && m.Y1 == 5) || (m.X2 == 40 && m.Y2 == 5)) continue;  // lead-in and lead-out
    levels.insert(m.Z1);
    for (const auto& [x, y] : Backplot::Sample(m, 0.5)) ASSERT_NEAR(squareDistance(x, y), 5, 0.001) << x << "," << y;
  }
  EXPECT_EQ(levels, (std::set<double>{0, -3, -6, -9, -10}));
}

// Shift and a click in the first column of the stage grid drag a stage;
// dropped on another row it moves there and the program follows the grid.
// A drop on its own row beeps.
TEST_F(MillWindow, DraggingAStageRowReordersTheProgram) {
  TMDIChild& doc = NewDrawing();
  DrawPlate(doc);
  MillPlate(doc);
  ClickAt(50, 0);
  Type("50,-30");
  ClickAt(50, 0);
  Type("50,-40");
  ASSERT_EQ(CamJob().GridRows, (std::vector<int>{0, 1, 2}));
  auto* grid = dynamic_cast<platform::StringGrid*>(form().FindComponent("MillGrid"));
  ASSERT_NE(grid, nullptr);
  const auto drop = [&](int row) {
    const platform::TRect r = grid->CellRect(1, row);
    grid->DragDropHere((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  };
  grid->ClickCell(0, 0, platform::ssShift);
  drop(2);
  EXPECT_EQ(CamJob().GridRows, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(grid->Cells(0, 0), "1");
  EXPECT_EQ(grid->Cells(0, 2), "0");
  const int beeps = responder().beeps;
  grid->ClickCell(0, 1, platform::ssShift);
  drop(1);
  EXPECT_EQ(responder().beeps, beeps + 1);
  EXPECT_EQ(CamJob().GridRows, (std::vector<int>{1, 2, 0}));
  const std::string path = Path("moved.nc");
  responder().QueueDialogText(path);
  Button("millStopButton").Click();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string program = text.str();
  const auto a = program.find("G90G00X50.0Y-30.0"), b = program.find("G90G00X50.0Y-40.0"),
             c = program.find("G90G00X50.0Y-20.0");
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
}

// A click on a stage's name highlights that stage and gives the keys back
// to the drawing, so that End and Esc reach the running command; 工程表示
// does the same. A click in the first column without Shift does nothing.
TEST_F(MillWindow, ClickingAStageHighlightsItAndGivesTheKeysBackToTheDrawing) {
  TMDIChild& doc = NewDrawing();
  DrawPlate(doc);
  MillPlate(doc);
  ClickAt(50, 0);
  Type("50,-30");
  ASSERT_EQ(CamJob().GridRows.size(), 2u);
  auto* grid = dynamic_cast<platform::StringGrid*>(form().FindComponent("MillGrid"));
  ASSERT_NE(grid, nullptr);
  platform::PaintBox& surface = *DrawingWindowOf(doc)->PaintBox1;
  CamJob().HighlightedStage = -1;
  // Typing in the input box, then a click on the grid.
  FocusInputBox(true);
  grid->SetFocus();
  grid->ClickCell(0, 1);
  EXPECT_EQ(CamJob().HighlightedStage, -1);
  EXPECT_TRUE(grid->Focused());
  grid->ClickCell(1, 1);
  EXPECT_EQ(CamJob().HighlightedStage, StageOfRow(1));
  EXPECT_TRUE(surface.Focused()) << "the stage grid keeps the keys";
  EXPECT_FALSE(form().Controls->InputBoxFocused);
  grid->SetFocus();
  Button("millShowPathButton").Click();
  EXPECT_TRUE(surface.Focused()) << "工程表示 keeps the keys";
}

// Partial Z-level milling: an open chain moved 5 towards its clicked side
// at every level, cut from the start point's end to the end point, with a
// retract to the approach height and a rapid back between levels; the
// points given the other way round cut it backwards.
TEST_F(MillJob, PartialZLevelMillingCutsTheOpenChainFromStartToEndAtEveryLevel) {
  TMDIChild& doc = NewDrawing();
  doc.AddLine(1, 0, 1, 5, 0, 5, -10, 1);
  doc.AddLine(1, 0, 1, 20, 20, 60, 20, 1);
  doc.AddLine(1, 0, 1, 60, 20, 60, 50, 1);
  Surface().Repaint();
  Button("millGoButton").Click();
  Button("millOpenMountButton").Click();
  responder().QueueModal([](platform::Form& f) {
    dynamic_cast<platform::Edit*>(f.FindComponent("EditZStep"))->SetText("5");
    dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
    return platform::mrNone;
  });
  Type("10");
  ClickAt(5, -5);
  EXPECT_EQ(Prompt(), Jp("部分等高線開始輪郭要素を選択して下さい"));
  ClickAt(40, 21);
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  Type("15,25");
  EXPECT_EQ(Prompt(), Jp("終了点を入力して下さい"));
  Type("55,60");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("部分等高線"));
  const std::string f = Tool10Feed();
  const std::string zf = Tool10Feed(30);
  std::vector<std::string> lines = StageWords(0);
  auto at = std::find(lines.begin(), lines.end(), "$G01Z0.0" + zf);
  ASSERT_NE(at, lines.end());
  const std::vector<std::string> level = {"$G01Z0.0" + zf, "$X20.0Y25.0" + f, "$X55.0Y25.0", "$X55.0Y50.0",
                                          "$X55.0Y60.0",   "$G00Z3.0",        "$X15.0Y25.0", "$G01Z-5.0" + zf};
  ASSERT_GE(static_cast<std::size_t>(lines.end() - at), level.size());
  EXPECT_EQ(std::vector<std::string>(at, at + 8), level);

  // The same chain with the points the other way round.
  ClickAt(40, 21);
  Type("55,60");
  Type("15,25");
  ASSERT_EQ(CamJob().Stages.size(), 2u);
  std::vector<std::string> back;
  for (const std::string& l : CamJob().Stages[1].Lines) back.push_back(l.substr(5));
  at = std::find(back.begin(), back.end(), "$G01Z0.0" + zf);
  ASSERT_NE(at, back.end());
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 5),
            (std::vector<std::string>{"$X55.0Y50.0" + f, "$X55.0Y25.0", "$X20.0Y25.0", "$X15.0Y25.0"}));

  Backplot plot;
  plot.Run(WriteProgram("partial.nc"));
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  EXPECT_EQ(Depths(plot), (std::set<double>{0, -5, -10}));
}


// The pieces of an open chain or path for the independent path check, each
// turned to start where the one before ended.
std::vector<testing::PathPiece> ChainPieces(const std::vector<const tgDrawBase*>& elements) {
  std::vector<testing::PathPiece> out;
  for (const tgDrawBase* e : elements) {
    testing::PathPiece p;
    if (e->Kind == EK_LINE) {
      p = {false, e->Line.X1, e->Line.Y1, e->Line.X2, e->Line.Y2};
    } else {
      const ArcBody& a = e->Arc;
      p = {true, a.Cx + a.R * std::cos(a.StartAngle), a.Cy + a.R * std::sin(a.StartAngle),
           a.Cx + a.R * std::cos(a.EndAngle), a.Cy + a.R * std::sin(a.EndAngle), a.Cx, a.Cy, true};
    }
    if (!out.empty() && std::hypot(p.X2 - out.back().X2, p.Y2 - out.back().Y2) <
                            std::hypot(p.X1 - out.back().X2, p.Y1 - out.back().Y2)) {
      std::swap(p.X1, p.X2);
      std::swap(p.Y1, p.Y2);
      p.Ccw = !p.Ccw;
    }
    out.push_back(p);
  }
  return out;
}

// Open-contour milling of a U 10 mm wide: a 12 mm tool cannot pass between
// its walls and is refused with the message of a tool that does not fit,
// no stage made; an 8 mm tool runs 4 mm from every wall without crossing
// its own path.
TEST_F(MillWindow, AnOpenChainTheToolCannotPassIsRefusedAndOneItFitsIsMilledClear) {
  TMDIChild& doc = NewDrawing();
  doc.AddLine(1, 0, 1, 0, 20, 0, 0, 1);
  doc.AddLine(1, 0, 1, 0, 0, 10, 0, 1);
  doc.AddLine(1, 0, 1, 10, 0, 10, 20, 1);
  Surface().Repaint();
  const std::vector<testing::PathPiece> u =
      ChainPieces({&doc.Elements[0], &doc.Elements[1], &doc.Elements[2]});
  Begin("millOpenContButton", "12", "5", {{"EditZStep", "5"}});
  ClickAt(1, 10);  // the left wall, from inside
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  Type("-5,25");
  responder().shown.clear();
  Type("15,25");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, GetLangText(0x3207C0, Jp("工具が干渉します。")));
  EXPECT_TRUE(CamJob().Stages.empty());
  EXPECT_EQ(Prompt(), Jp("開輪郭要素を選択して下さい"));

  Command("millOpenContButton", "8", "5", {{"EditZStep", "5"}});
  ClickAt(1, 10);
  Type("-5,25");
  Type("15,25");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  Backplot plot;
  plot.Run(StageMotion(0));
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  const std::vector<testing::PathPiece> path = CutPieces(plot, {-5, 25}, {15, 25});
  ASSERT_FALSE(path.empty());
  const testing::OpenPathReport r = testing::CheckOpenPath(u, path);
  EXPECT_GE(r.Nearest, 4 - 0.001) << r.NearestAt;
  EXPECT_LE(r.Farthest, 4 + 0.001);
  EXPECT_FALSE(r.Crosses) << r.CrossingAt;
  EXPECT_TRUE(r.StartsLeft);
}

// Two combs of four gaps 10 deep, the gaps and the teeth between them 6
// wide in one and 5.999 in the other, milled as open chains from above
// with a D6: the narrower comb's gaps the tool does not fit, and nothing
// of it is written, with the message of a tool that does not fit; the
// other is milled, the tool coming down to every floor and, read back by
// the tests' interpreter, nowhere nearer the comb than its radius.
TEST_F(MillWindow, AnOpenChainWhoseGapsTheToolDoesNotFitIsToldAndAnExactFitIsMilled) {
  TMDIChild& doc = NewDrawing();
  auto comb = [&](double w, double x0) {
    std::vector<testing::PathPiece> pieces;
    auto line = [&](double x1, double y1, double x2, double y2) {
      doc.AddLine(1, 0, 1, x1, y1, x2, y2, 1);
      pieces.push_back({false, x1, y1, x2, y2});
    };
    double x = x0;
    for (int gap = 0; gap < 4; ++gap, x += 2 * w) {
      line(x, 10, x + w, 10);
      line(x + w, 10, x + w, 0);
      line(x + w, 0, x + 2 * w, 0);
      line(x + 2 * w, 0, x + 2 * w, 10);
    }
    line(x, 10, x + w, 10);
    return pieces;
  };
  comb(5.999, 0);
  const std::vector<testing::PathPiece> fits = comb(6, 100);
  Surface().Repaint();
  Begin("millOpenContButton", "6", "5", {{"EditZStep", "5"}});
  ClickAt(3, 11);  // the first tooth's top, from above
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  Type("-10,20");
  responder().shown.clear();
  Type("64,20");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, GetLangText(0x3207C0, Jp("工具が干渉します。")));
  EXPECT_TRUE(CamJob().Stages.empty());
  EXPECT_EQ(Prompt(), Jp("開輪郭要素を選択して下さい"));

  ClickAt(103, 11);
  Type("90,20");
  responder().shown.clear();
  Type("164,20");
  EXPECT_TRUE(responder().shown.empty());
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  Backplot plot;
  plot.Run(StageMotion(0));
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  std::vector<std::pair<double, double>> centre;
  for (const auto& m : plot.Moves)
    if (m.G != 0 && m.Z1 < 0 && m.Z2 < 0)
      for (const auto& p : Backplot::Sample(m, 0.01)) centre.push_back(p);
  ASSERT_FALSE(centre.empty());
  double nearest = 1e9;
  for (const auto& [x, y] : centre) nearest = std::min(nearest, testing::ChainDistance(fits, x, y));
  EXPECT_GT(nearest, 3 - 0.001);
  for (int gap = 0; gap < 4; ++gap) {
    double floor = 1e9;
    for (const auto& [x, y] : centre) floor = std::min(floor, std::hypot(x - (109 + 12 * gap), y - 3));
    EXPECT_LT(floor, 0.02) << "gap " << gap << " not milled to its floor";
  }
}

// Three steps 5 high and 5 deep milled on their stepped side with a D16
// tool: the tool cannot stand beside the first step, but it can go round
// the convex corners, and the chain was refused. The path keeps 8 from the
// chain, and the program cuts nothing of the part below the steps.
TEST_F(MillWindow, AnOpenStairMilledWithAToolWiderThanItsStepsGoesRoundTheCorners) {
  TMDIChild& doc = NewDrawing();
  const double pts[][2] = {{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {15, 10}, {15, 15}, {20, 15}};
  for (int i = 0; i < 7; ++i) doc.AddLine(1, 0, 1, pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], 1);
  Surface().Repaint();
  std::vector<const tgDrawBase*> lines;
  for (int i = 0; i < 7; ++i) lines.push_back(&doc.Elements[static_cast<std::size_t>(i)]);
  const std::vector<testing::PathPiece> stair = ChainPieces(lines);
  Begin("millOpenContButton", "16", "5", {{"EditZStep", "5"}});
  responder().shown.clear();
  ClickAt(2.5, 0.5);  // the first step, from above
  Type("-15,20");
  Type("30,35");
  EXPECT_TRUE(responder().shown.empty()) << responder().shown[0].text;
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  const std::vector<std::string> program = StageMotion(0);
  Backplot plot;
  plot.Run(program);
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  const std::vector<testing::PathPiece> path = CutPieces(plot, {-15, 20}, {30, 35});
  ASSERT_FALSE(path.empty());
  const testing::OpenPathReport r = testing::CheckOpenPath(stair, path);
  EXPECT_GE(r.Nearest, 8 - 0.001) << r.NearestAt;
  EXPECT_LE(r.Farthest, 8 + 0.001);
  EXPECT_FALSE(r.Crosses) << r.CrossingAt;
  // The part below the steps as an island of a large free field: no move
  // of the program, the leads included, cuts into it.
  testing_support::CheckRegion field{{{-60, -60, 0}, {80, -60, 0}, {80, 80, 0}, {-60, 80, 0}}, {}};
  testing_support::CheckLoop part;
  for (const auto& p : pts) part.push_back({p[0], p[1], 0});
  part.push_back({20, -30, 0});
  part.push_back({0, -30, 0});
  field.islands.push_back(part);
  testing_support::ResidualOptions tool;
  tool.tool_radius = 8;
  tool.cut_z = -5;
  const testing_support::ResidualReport residue = testing_support::CheckResidual(program, field, tool);
  EXPECT_TRUE(residue.errors.empty()) << testing_support::DescribeResidual(residue);
  EXPECT_GT(residue.cutting_moves, 0);
  EXPECT_LE(residue.gouge, 0.01) << testing_support::DescribeResidual(residue);
}

// 7160 on an open hairpin 4 mm wide: an offset of 3 inside cannot be made
// and adds nothing; 1.5 adds a copy 1.5 from the hairpin everywhere. A
// chain of one line is refused with the offset's own text.
TEST_F(MillWindow, ContourOffsetOfAnOpenChainKeepsItsDistanceOrAddsNothing) {
  TMDIChild& doc = NewDrawing();
  doc.AddLine(1, 0, 1, 0, 20, 0, 2, 1);
  doc.AddArc(1, 0, 1, 2, 2, 2, 3.141592653589793, 2 * 3.141592653589793, 1);
  doc.AddLine(1, 0, 1, 4, 2, 4, 20, 1);
  doc.AddLine(1, 0, 1, 50, 0, 60, 0, 1);
  Surface().Repaint();
  const std::vector<testing::PathPiece> hairpin =
      ChainPieces({&doc.Elements[0], &doc.Elements[1], &doc.Elements[2]});
  Button("ContOffsetButton").Click();
  ClickAt(1, 10);
  EXPECT_EQ(Prompt(), Jp("オフセット量を入力して下さい"));
  responder().shown.clear();
  const int before = doc.ElementCount;
  Type("3");
  EXPECT_EQ(doc.ElementCount, before);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("輪郭オフセットに失敗しました。")), std::string::npos);

  ClickAt(1, 10);
  Type("1.5");
  std::vector<const tgDrawBase*> added;
  for (int i = before; i < doc.ElementCount; ++i) added.push_back(&doc.Elements[static_cast<std::size_t>(i)]);
  ASSERT_GE(added.size(), 3u);
  const testing::OpenPathReport r = testing::CheckOpenPath(hairpin, ChainPieces(added));
  EXPECT_GE(r.Nearest, 1.5 - 1e-6) << r.NearestAt;
  EXPECT_LE(r.Farthest, 1.5 + 1e-6);
  EXPECT_FALSE(r.Crosses) << r.CrossingAt;

  responder().shown.clear();
  ClickAt(55, 1);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, Jp("輪郭を構成するには、2本以上の連続要素が必要です。"));
}

// The process dialog of a hole command is its first step, and the command
// starts again on a drawing that is made or opened: the user is asked once
// for that drawing, not again after OK for each step of its opening (the
// window made, shown, and filled from the file).
TEST_F(MillJob, AHoleCommandAsksForItsProcessOnceForADrawingMadeOrOpened) {
  NewDrawing();
  Button("millGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 2);
  const auto choose = [this] {
    responder().QueueModal([](platform::Form& f) {
      dynamic_cast<platform::ListBox*>(f.FindComponent("ProcessList"))->ClickItem(1);
      dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
      return platform::mrNone;
    });
  };
  const auto asked = [this] {
    return std::count(responder().modal_forms.begin(), responder().modal_forms.end(), "ProcInfoDlg");
  };
  choose();
  Button("millHandHoleButton").Click();
  ASSERT_EQ(asked(), 1);

  // A DXF file with a line and a circle.
  const std::string dxf = Path("plate.dxf");
  {
    std::ofstream out(dxf, std::ios::binary);
    out << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n50\n"
           "0\nCIRCLE\n8\n0\n10\n20\n20\n20\n40\n2\n0\nENDSEC\n0\nEOF\n";
  }
  struct Case {
    const char* what;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"new drawing", [this] { Button("FileNewButton").Click(); }},
      {"opened DXF",
       [this, dxf] {
         responder().QueueDialogText(dxf);
         Button("FileOpenButton").Click();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    responder().modal_forms.clear();
    responder().modal_answers.clear();
    for (int i = 0; i < 3; ++i) choose();  // more than one OK, should the dialog come back
    TMDIChild* before = ActiveDrawingWindow();
    c.open();
    ASSERT_NE(ActiveDrawingWindow(), before);
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(CamJob().HoleProcessName, "M4 TAP");
    EXPECT_EQ(Prompt(), Jp("穴位置を指示して下さい（終了はEnd）"));
  }
  responder().modal_answers.clear();
  EXPECT_GT(ActiveDrawingWindow()->ElementCount, 0);
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// A keyhole as a drawing at six decimals gives it: head R15 about (50, 30),
// neck 10 wide down to y 0, the neck's corners on the head's circle to a
// micrometre.
void DrawRoundedKeyhole(TMDIChild& doc) {
  const double pi = 3.141592653589793, half = std::asin(5.0 / 15), neck = 15.857864;
  doc.AddLine(1, 0, 1, 45, 0, 55, 0, 1);
  doc.AddLine(1, 0, 1, 55, 0, 55, neck, 1);
  doc.AddArc(1, 0, 1, 50, 30, 15, -0.5 * pi + half, 1.5 * pi - half, 1);
  doc.AddLine(1, 0, 1, 45, neck, 45, 0, 1);
}

// The keyhole's region for the residual check (the head's arc as a bulge).
testing_support::CheckRegion KeyholeRegion() {
  const double pi = 3.141592653589793, half = std::asin(5.0 / 15), neck = 30 - std::sqrt(200.0);
  testing_support::CheckRegion r;
  r.wall = {{45, 0, 0}, {55, 0, 0}, {55, neck, std::tan((2 * pi - 2 * half) / 4)}, {45, neck, 0}};
  return r;
}

// The program lines of a stage, without the prefix and the tool line.
std::vector<std::string> StageProgram(std::size_t stage) {
  std::vector<std::string> program;
  for (const std::string& l : CamJob().Stages[stage].Lines)
    if (l.size() > 6 && l[5] != 'T') program.push_back(l.substr(6));
  return program;
}

// A tool wider than the neck (D16) fits the head: the inside contour picked
// on the head's arc is milled round the head, clear of the keyhole's wall,
// where the neck's corners lie a fraction of a micrometre off the circle.
TEST_F(MillWindow, AKeyholesHeadIsMilledInsideWithAToolWiderThanItsNeck) {
  TMDIChild& doc = NewDrawing();
  DrawRoundedKeyhole(doc);
  Surface().Repaint();
  Begin("millContButton", "16", "5", {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "5"}});
  ClickAt(50, 45);
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  Type("48.5,32.5");
  ASSERT_EQ(CamJob().Stages.size(), 1u) << Prompt();
  EXPECT_EQ(Prompt(), Jp("輪郭加工要素を選択して下さい"));
  testing_support::ResidualOptions tool;
  tool.tool_radius = 8;
  tool.cut_z = -5;
  tool.cell = 0.05;
  const testing_support::ResidualReport r = testing_support::CheckResidual(StageProgram(0), KeyholeRegion(), tool);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_LT(r.gouge, 0.003) << testing_support::DescribeResidual(r);
  EXPECT_EQ(r.plunge_gouge, 0) << testing_support::DescribeResidual(r);
  EXPECT_EQ(r.low_rapids, 0);
  // All the tool can reach is the head, and it is cut whole.
  EXPECT_LE(r.largest_patch, 0.05) << testing_support::DescribeResidual(r);
  EXPECT_GT(r.cutting_moves, 0);
}

// An approach point the tool would cut from is said and asked for again,
// never milled: beyond the neck's far wall (no lead arc fits, and a
// straight lead would run through that wall into the head) and in the
// neck itself (the D20 coming down there cuts both walls). Coming down
// there and running to the path would have cut, by the cut simulation.
TEST_F(MillWindow, AStartPointTheToolWouldCutFromIsAskedForAgain) {
  TMDIChild& doc = NewDrawing();
  DrawRoundedKeyhole(doc);
  Surface().Repaint();
  Button("ArcInOutButton").Click();
  Begin("millContButton", "20", "5", {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "5"}});
  testing_support::ResidualOptions tool;
  tool.tool_radius = 10;
  tool.cut_z = -5;
  tool.cell = 0.5;
  ClickAt(55, 5);
  for (const auto& [point, x, y] : {std::tuple{"40,8", 40.0, 8.0}, std::tuple{"50,8", 50.0, 8.0}}) {
    SCOPED_TRACE(point);
    ASSERT_EQ(Prompt(), Jp("開始点を入力して下さい"));
    responder().shown.clear();
    Type(point);
    EXPECT_TRUE(CamJob().Stages.empty());
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(responder().shown[0].text, Jp("開始点から工具が形状に切り込みます。別の開始点を入力して下さい"));
    EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
    // Coming down there and running straight to the head's circle (R5
    // about (50, 30)) cuts into the keyhole's wall.
    char at[60];
    std::snprintf(at, sizeof at, "G90G00X%gY%gZ3.", x, y);
    const testing_support::ResidualReport r =
        testing_support::CheckResidual({at, "G01Z-5.", "G01X50.Y25."}, KeyholeRegion(), tool);
    EXPECT_GT(r.gouge, 1) << testing_support::DescribeResidual(r);
  }
}

// The short arc from p to q (counter-clockwise about a centre on the left
// of p -> q, `h` from the chord's middle).
void AddArcFromTo(TMDIChild& doc, double px, double py, double qx, double qy, double h) {
  const double mx = (px + qx) / 2, my = (py + qy) / 2, len = std::hypot(qx - px, qy - py);
  const double cx = mx - h * (qy - py) / len, cy = my + h * (qx - px) / len;
  doc.AddArc(1, 0, 1, cx, cy, std::hypot(px - cx, py - cy), std::atan2(py - cy, px - cx),
             std::atan2(qy - cy, qx - cx), 1);
}

// Closed contours that meet themselves. Two triangles of different sizes
// sharing a vertex, the sides there lines or arcs: the branch picked at
// that vertex leaves the others found, so the chain cannot come back
// through it and ends open there, whichever triangle is picked, on either
// side, with a small or a large tool. A figure eight whose sides cross
// between their ends closes without a branch and is refused as a contour
// that crosses itself, and so is a contour one of whose corners touches the
// middle of another side. Neither is said to be a tool that does not fit,
// and nothing is written.
TEST_F(MillWindow, ContoursMeetingThemselvesAreRefusedForWhatTheyAre) {
  TMDIChild& doc = NewDrawing();
  // Straight: V (100, 50), the small triangle to the left, the large one
  // to the right.
  const double lines[][4] = {{100, 50, 60, 30}, {60, 30, 60, 70},   {60, 70, 100, 50},
                             {100, 50, 160, 90}, {160, 90, 160, 10}, {160, 10, 100, 50}};
  for (const auto& l : lines) doc.AddLine(1, 0, 1, l[0], l[1], l[2], l[3], 1);
  // Round: the same shape 200 higher, every side meeting V an arc.
  doc.AddLine(1, 0, 1, 60, 230, 60, 270, 1);
  doc.AddLine(1, 0, 1, 160, 290, 160, 210, 1);
  AddArcFromTo(doc, 60, 230, 100, 250, 40);
  AddArcFromTo(doc, 100, 250, 60, 270, 40);
  AddArcFromTo(doc, 100, 250, 160, 210, 60);
  AddArcFromTo(doc, 160, 290, 100, 250, 60);
  // A figure eight whose diagonals cross at (200, 130).
  const double eight[][4] = {{180, 110, 220, 150}, {220, 150, 220, 110}, {220, 110, 180, 150}, {180, 150, 180, 110}};
  for (const auto& l : eight) doc.AddLine(1, 0, 1, l[0], l[1], l[2], l[3], 1);
  DrawTouchingContour(doc);
  Surface().Repaint();
  struct Case {
    const char* name;
    const char* tool;
    tgDPoint pick;
    const char* start;
    const char* message;
    tgDPoint branch;  // (0, 0): no branch is asked for
  };
  const char* open = "輪郭が異常です。";
  const char* crossing = "輪郭が交差しています。";
  const Case cases[] = {
      {"lines, small triangle, outside", "10", {60, 50}, "40,50", open, {130, 70}},
      {"lines, small triangle, inside", "2", {60, 50}, "70,50", open, {130, 30}},
      {"lines, large triangle, outside", "20", {160, 50}, "180,50", open, {80, 60}},
      {"lines, large triangle, inside", "10", {160, 50}, "150,50", open, {80, 40}},
      {"arcs, small triangle, outside", "2", {60, 250}, "40,250", open, {124.453, 221.679}},
      {"arcs, large triangle, inside", "20", {160, 250}, "145,250", open, {82.605, 265.211}},
      {"crossing eight, outside", "10", {220, 130}, "240,130", crossing, {0, 0}},
      {"crossing eight, inside", "2", {220, 130}, "215,130", crossing, {0, 0}},
      {"corner on a side, outside", "10", {220, 190}, "240,190", crossing, {0, 0}},
      {"corner on a side, inside", "2", {220, 190}, "215,185", crossing, {0, 0}},
  };
  Button("millGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command("millContButton", c.tool, "5", {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "5"}});
    ASSERT_EQ(Prompt(), Jp("輪郭加工要素を選択して下さい"));
    ClickAt(c.pick.x, c.pick.y);
    ASSERT_EQ(Prompt(), Jp("開始点を入力して下さい"));
    responder().shown.clear();
    Type(c.start);
    if (c.branch.x != 0) {
      ASSERT_EQ(Prompt(), Jp("進行要素を選択して下さい(中止=ESC)"));
      ClickAt(c.branch.x, c.branch.y);
    }
    EXPECT_TRUE(CamJob().Stages.empty());
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(responder().shown[0].text, Jp(c.message));
  }
}


// The tool circle of the start-point prompt is on screen from the prompt on
// and follows the cursor: after the cursor's moves the window shows what a
// repaint shows, the page and one circle at the cursor, none left behind.
TEST_F(MillWindow, TheToolCircleOfTheStartPointPromptLeavesNoCircleBehindWhenTheCursorMoves) {
  TMDIChild& doc = NewDrawing();
  DrawPlate(doc);
  Begin("millContButton", "10", "5", {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "2"}});
  ClickAt(50, 0);
  ASSERT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  const double r = MillPostImage().Dia(9) / 2;
  ASSERT_GT(r, 1);
  // Into the plate, well away from its edges.
  for (const double x : {50.0, 30.0}) MoveCursorTo(doc, x, 30);
  platform::Canvas& canvas = *DrawingWindowOf(doc)->PaintBox1->GetCanvas();
  const int width = Surface().Width(), height = Surface().Height();
  const std::vector<platform::TColor> moved = SurfaceImage(doc);
  Surface().Repaint();
  const std::vector<platform::TColor> repainted = SurfaceImage(doc);
  // The picked edge itself is left out: taking its highlight away redraws
  // it over the circle, which the circle's own erasing cannot give back.
  const double edgeY = WorldToScreen(doc, 50, 0).y;
  int differing = 0;
  for (std::size_t i = 0; i < moved.size(); ++i)
    differing += moved[i] != repainted[i] && std::fabs(static_cast<double>(i / width) - edgeY) > 3;
  EXPECT_EQ(differing, 0);
  // The circle is there, about the cursor.
  const platform::TColor background = canvas.GetPixel(2, height - 3);
  int inked = 0;
  for (int k = 0; k < 16; ++k) {
    const double a = k * 3.141592653589793 / 8;
    const ScreenPoint p = WorldToScreen(doc, 30 + r * std::cos(a), 30 + r * std::sin(a));
    bool ink = false;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        ink = ink || canvas.GetPixel(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy) != background;
    inked += ink;
  }
  EXPECT_GE(inked, 14);
}

// A Z-level start point the picked element does not take is asked for again
// with the tool circle following the cursor anew: after the cursor's moves
// the window shows what a repaint shows, no circle left where the refused
// point was asked for. A point the element takes then writes the stage.
TEST_F(MillJob, ARefusedZLevelStartPointLeavesNoToolCircleBehind) {
  TMDIChild& doc = NewDrawing();
  doc.AddLine(1, 0, 1, 5, 0, 5, -10, 1);
  DrawZLevelSquare(doc);
  Surface().Repaint();
  Button("millGoButton").Click();
  StartZLevel("millMountButton");
  ClickAt(5, -5);
  ASSERT_EQ(Prompt(), Jp("等高線開始輪郭要素を選択して下さい"));
  ClickAt(40, 20);
  ASSERT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  MoveCursorTo(doc, 40, 35);
  responder().shown.clear();
  Type("70,5");  // beyond the end of the picked line
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("アプローチ点")), std::string::npos);
  ASSERT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  EXPECT_TRUE(CamJob().Stages.empty());
  MoveCursorTo(doc, 30, 35);
  MoveCursorTo(doc, 45, 30);
  // Inside the square, clear of its sides (the search's colours and the
  // section's level marks elsewhere are not the circle's to keep).
  EXPECT_EQ(PixelsARepaintChanges(doc, {22, 48}, {58, 22}), 0);
  // The one circle is there, the tool's (radius 5) about the cursor.
  EXPECT_TRUE(InkAt(doc.InputPoint.x + 5, doc.InputPoint.y));
  Type("40,5");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("等高線"));
}

// A circle picked as a pocket's wall or island runs no contour search: it is
// shown in the pick colour at once, and the pocket's repaint takes it away.
TEST_F(MillJob, APocketCirclePickedIsShownInThePickColourUntilThePocketIsWritten) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 50, 50, 30, 1);
  doc.AddCircle(1, 0, 1, 50, 50, 10, 1);
  Surface().Repaint();
  platform::Canvas& canvas = *DrawingWindowOf(doc)->PaintBox1->GetCanvas();
  const platform::TColor picked = PaletteColor(20);
  // Whether the circle about (50, 50) of radius r shows the pick colour on
  // its left and its bottom (away from the tool circle at the cursor).
  const auto shownPicked = [&](double r) {
    int n = 0;
    for (const auto& [x, y] : {std::pair{50 - r, 50.0}, std::pair{50.0, 50 - r}}) {
      const ScreenPoint p = WorldToScreen(doc, x, y);
      bool hit = false;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          hit = hit || canvas.GetPixel(static_cast<int>(std::lround(p.x)) + dx,
                                       static_cast<int>(std::lround(p.y)) + dy) == picked;
      n += hit;
    }
    return n == 2;
  };
  ASSERT_FALSE(shownPicked(30));
  Begin("millPock2Button", "10", "5",
        {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "5"}, {"EditXYStep", "4"}, {"EditThick", "0"}});
  ClickAt(50, 80);
  EXPECT_TRUE(shownPicked(30));
  EXPECT_FALSE(shownPicked(10));
  Key('y');
  ClickAt(50, 60);
  EXPECT_TRUE(shownPicked(10));
  Key('n');
  Type("65,50");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_FALSE(shownPicked(30));
  EXPECT_FALSE(shownPicked(10));
}

// The pocket commands ask for the tool and the depth, and refuse them, with
// their own language texts: a language file that words them apart from the
// other milling commands' is heard.
TEST_F(MillJob, PocketToolAndDepthStepsSpeakWithThePocketsOwnTexts) {
  struct OwnTexts {
    std::vector<MainWindowState::tgMessageBuf> kept = MainState().MessageTable;
    ~OwnTexts() { MainState().MessageTable = kept; }
  } restore;
  const std::vector<std::pair<int, std::string>> own = {
      {0x321410, "pocket tool?"}, {0x321430, "pocket tool number bad"}, {0x321440, "pocket depth?"},
      {0x321450, "pocket depth bad"}};
  for (const auto& [id, text] : own) {
    bool found = false;
    for (auto& entry : MainState().MessageTable)
      if (entry.Id == id) entry.Text = text, found = true;
    if (!found) MainState().MessageTable.push_back({id, text});
  }
  NewDrawing();
  Button("millGoButton").Click();
  for (const char* button : {"millPockButton", "millZigzagPockButton", "millPock2Button"}) {
    SCOPED_TRACE(button);
    Button(button).Click();
    EXPECT_EQ(Prompt(), "pocket tool?");
    responder().shown.clear();
    Type("0");
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(responder().shown[0].text, "pocket tool number bad");
    Type("10");
    EXPECT_EQ(Prompt(), "pocket depth?");
    responder().shown.clear();
    Type("2000");
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(responder().shown[0].text, "pocket depth bad");
  }
  // The contour command keeps the milling commands' own.
  Button("millContButton").Click();
  EXPECT_EQ(Prompt(), GetLangText(0x320710, Jp("工具番号を入力して下さい")));
}

// Start points and elements the pocket-out refuses, each with its message
// and no stage, the command back at the element prompt with the same tool
// (10 mm), step-over 4 and allowance 2; a start point it takes then mills.
TEST_F(MillJob, PocketOutRefusesWhatItCannotMillAndSaysWhy) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 50, 50, 20, 1);
  doc.AddCircle(1, 0, 1, 150, 50, 5, 1);  // as wide as the tool
  doc.AddCircle(1, 0, 1, 250, 50, 6, 1);  // wider, but not by the allowance
  DrawRectangle(doc, 0, 0, 40, 20);
  Surface().Repaint();
  Begin("millOikomiButton", "10", "2",
        {{"EditStartZ", "0"}, {"EditEndZ", "-2"}, {"EditZStep", "2"}, {"EditXYStep", "4"}, {"EditThick", "2"}});
  struct Case {
    const char* name;
    tgDPoint pick;
    const char* start;
    int id;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"outside the circle on its finishing ring", {50, 70}, "77,50", 0x3207A0, "アプローチ位置が近すぎます。"},
      {"a circle as wide as the tool", {150, 55}, "150,50", 0x321340, "加工円に対して開始穴径が大きすぎます。"},
      {"no room for the tool and the allowance", {250, 56}, "250,50", 0x3207C0, "工具が干渉します。"},
      {"a start point on the circle", {50, 70}, "30,50", 0x320780, "アプローチ点 を 変更して下さい"},
      {"within step-over and allowance of the contour", {20, 0}, "20,5", 0x3207A0, "アプローチ位置が近すぎます。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Prompt(), Jp("追い込み加工要素を選択して下さい"));
    ClickAt(c.pick.x, c.pick.y);
    ASSERT_EQ(Prompt(), Jp("開始点を入力して下さい"));
    responder().shown.clear();
    Type(c.start);
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(responder().shown[0].text, GetLangText(c.id, Jp(c.message)));
    EXPECT_TRUE(CamJob().Stages.empty());
  }
  ASSERT_EQ(Prompt(), Jp("追い込み加工要素を選択して下さい"));
  ClickAt(20, 0);
  Type("20,10");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("追い込み加工（異形）"));
}

// 7170 on a slot 40 long with ends of radius 5, picked inside: the ends run
// counter-clockwise and shrink, so 6 would turn them inside out (the
// negative-radius message, nothing added, the next element asked for); 0
// copies the slot onto itself; above 100 is refused and asked for again.
TEST_F(MillWindow, CornerOffsetRefusesArcsTurnedInsideOutAndCopiesAtZero) {
  TMDIChild& doc = NewDrawing();
  const double pi = 3.141592653589793;
  doc.AddLine(1, 0, 1, 0, 0, 40, 0, 1);
  doc.AddArc(1, 0, 1, 40, 5, 5, -pi / 2, pi / 2, 1);
  doc.AddLine(1, 0, 1, 40, 10, 0, 10, 1);
  doc.AddArc(1, 0, 1, 0, 5, 5, pi / 2, 3 * pi / 2, 1);
  Surface().Repaint();
  const int drawn = doc.ElementCount;
  Button("ContOffset2Button").Click();
  ClickAt(20, 1);
  ASSERT_EQ(Prompt(), Jp("オフセット量を入力して下さい"));
  responder().shown.clear();
  Type("101");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, GetLangText(0x181950, Jp("オフセット量が範囲外です。")));
  EXPECT_EQ(Prompt(), Jp("オフセット量を入力して下さい"));
  responder().shown.clear();
  Type("6");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, GetLangText(0x181960, Jp("円弧の半径が負になる要素があります。")));
  EXPECT_EQ(doc.ElementCount, drawn);
  EXPECT_EQ(Prompt(), Jp("輪郭オフセット要素を選択して下さい"));
  ClickAt(20, 1);
  Type("0");
  ASSERT_EQ(doc.ElementCount, 2 * drawn);
  // Each copy lies on an element it was copied from.
  for (int i = drawn; i < doc.ElementCount; ++i) {
    const tgDrawBase& copy = doc.Elements[static_cast<std::size_t>(i)];
    bool onOriginal = false;
    for (int j = 0; j < drawn; ++j) {
      const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(j)];
      if (e.Kind != copy.Kind) continue;
      if (e.Kind == EK_LINE) {
        const bool same = std::hypot(e.Line.X1 - copy.Line.X1, e.Line.Y1 - copy.Line.Y1) < 1e-6 &&
                          std::hypot(e.Line.X2 - copy.Line.X2, e.Line.Y2 - copy.Line.Y2) < 1e-6;
        const bool turned = std::hypot(e.Line.X1 - copy.Line.X2, e.Line.Y1 - copy.Line.Y2) < 1e-6 &&
                            std::hypot(e.Line.X2 - copy.Line.X1, e.Line.Y2 - copy.Line.Y1) < 1e-6;
        onOriginal = onOriginal || same || turned;
      } else {
        const double turn = std::remainder(e.Arc.StartAngle - copy.Arc.StartAngle, 2 * pi);
        onOriginal = onOriginal || (std::hypot(e.Arc.Cx - copy.Arc.Cx, e.Arc.Cy - copy.Arc.Cy) < 1e-6 &&
                                    std::fabs(e.Arc.R - copy.Arc.R) < 1e-6 && std::fabs(turn) < 1e-6 &&
                                    std::fabs(std::remainder(e.Arc.EndAngle - copy.Arc.EndAngle, 2 * pi)) < 1e-6);
      }
    }
    EXPECT_TRUE(onOriginal) << i;
  }
}

// The island pocket with tool number 10.7 takes tool 10. The same contour
// picked as wall and island is refused as duplicate elements and the picks
// start again; the same circle picked twice is not compared, and reaches the
// concentric-circle pocket, which finds no ring between the two.
TEST_F(MillJob, IslandPocketRefusesAContourPickedTwiceAndTheRinglessCircles) {
  TMDIChild& doc = NewDrawing();
  DrawRectangle(doc, 0, 0, 40, 40);
  doc.AddCircle(1, 0, 1, 100, 50, 20, 1);
  Surface().Repaint();
  Begin("millPock2Button", "10.7", "5",
        {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "5"}, {"EditXYStep", "4"}, {"EditThick", "0"}});
  EXPECT_EQ(MillCam().ToolNumber, 10);
  EXPECT_EQ(MillCam().ToolDiameter, MillPostImage().Dia(9));
  struct Case {
    const char* name;
    tgDPoint pick;
    bool startPoint;  // the start point is asked for before the refusal
    int id;
    const char* message;
  };
  const Case cases[] = {{"a contour twice", {20, 0}, false, 0x321530, "重複要素があります"},
                        {"a circle twice", {100, 70}, true, 0x321405, "同心円の半径差が少な過ぎます。"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Prompt(), Jp("ポケット加工要素を選択して下さい"));
    ClickAt(c.pick.x, c.pick.y);
    Key('y');
    ASSERT_EQ(Prompt(), Jp("島要素を選択して下さい"));
    ClickAt(c.pick.x, c.pick.y);
    responder().shown.clear();
    Key('n');
    if (c.startPoint) {
      ASSERT_EQ(Prompt(), Jp("開始点を入力して下さい。"));
      Type("100,50");
    }
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(responder().shown[0].text, GetLangText(c.id, Jp(c.message)));
    EXPECT_TRUE(CamJob().Stages.empty());
  }
  // Picked once, the circle is pocketed.
  ASSERT_EQ(Prompt(), Jp("ポケット加工要素を選択して下さい"));
  ClickAt(100, 70);
  Key('n');
  Type("100,50");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
}

// The chains the Z-level commands refuse, each with its message and the
// same chain asked for again: a closed section; for the start contour of
// Z-level milling an open chain, of partial Z-level milling a closed one or
// a single element. A chain each takes is then asked its start point.
TEST_F(MillJob, ZLevelCommandsRefuseTheWrongChainsAndAskAgain) {
  TMDIChild& doc = NewDrawing();
  doc.AddLine(1, 0, 1, 5, 0, 5, -10, 1);  // the section
  DrawZLevelSquare(doc);
  doc.AddLine(1, 0, 1, 100, 0, 140, 0, 1);  // an open chain of two
  doc.AddLine(1, 0, 1, 140, 0, 140, 30, 1);
  doc.AddLine(1, 0, 1, 100, 60, 140, 60, 1);  // alone
  Surface().Repaint();
  Button("millGoButton").Click();
  struct Refusal {
    const char* name;
    tgDPoint pick;
    const char* point;  // a start point typed before the search, or none
    int id;
    const char* message;
    const char* prompt;  // asked again
  };
  const auto refuse = [&](const Refusal& c) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Prompt(), Jp(c.prompt));
    responder().shown.clear();
    ClickAt(c.pick.x, c.pick.y);
    if (c.point) Type(c.point);
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(responder().shown[0].text, GetLangText(c.id, Jp(c.message)));
    EXPECT_EQ(Prompt(), Jp(c.prompt));
    EXPECT_TRUE(CamJob().Stages.empty());
  };
  StartZLevel("millMountButton");
  refuse({"closed section", {40, 20}, nullptr, 0x320550, "断面が閉じています。", "工具中心経路断面を選択して下さい"});
  ClickAt(5, -5);
  refuse({"open start contour", {120, 0}, "120,-10", 0x3205a0, "輪郭が異常です。", "等高線開始輪郭要素を選択して下さい"});
  ClickAt(40, 20);
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));

  StartZLevel("millOpenMountButton");
  refuse({"closed section", {40, 20}, nullptr, 0x320550, "断面が閉じています。", "工具中心経路断面を選択して下さい"});
  ClickAt(5, -5);
  const char* again = "部分等高線開始輪郭要素を選択して下さい";
  refuse({"closed start contour", {40, 20}, nullptr, 0x320620, "輪郭が閉じています。", again});
  refuse({"a single element", {120, 60}, nullptr, 0x320630, "輪郭を構成するには、2本以上の連続要素が必要です。", again});
  ClickAt(120, 1);
  EXPECT_EQ(Prompt(), Jp("開始点を入力して下さい"));
}

// The contour command's start point refused by the picked element is asked
// for again with the tool circle following the cursor anew: none is left
// where the refused point was asked for.
TEST_F(MillWindow, ARefusedContourStartPointLeavesNoToolCircleBehind) {
  TMDIChild& doc = NewDrawing();
  DrawPlate(doc);
  Begin("millContButton", "10", "5", {{"EditStartZ", "0"}, {"EditEndZ", "-5"}, {"EditZStep", "5"}});
  ClickAt(50, 0);
  ASSERT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  MoveCursorTo(doc, 50, 30);
  responder().shown.clear();
  Type("120,-10");  // beyond the end of the picked line
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, GetLangText(0x320780, Jp("アプローチ点を変更して下さい。")));
  ASSERT_EQ(Prompt(), Jp("開始点を入力して下さい"));
  MoveCursorTo(doc, 30, 30);
  MoveCursorTo(doc, 60, 20);
  // Inside the plate, clear of its sides.
  EXPECT_EQ(PixelsARepaintChanges(doc, {3, 57}, {77, 3}), 0);
  EXPECT_TRUE(InkAt(doc.InputPoint.x + 5, doc.InputPoint.y));
  Type("50,-20");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
}
}  // namespace
}  // namespace qz
