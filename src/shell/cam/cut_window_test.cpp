// The CUT job through the real main window: start the job, cut a closed
// contour picked on the drawing from a start hole, write the wire-cut
// program into a file and the editor tab, and read the program back with an
// independent interpreter that applies the wire offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "appstate/editor_seam.h"
#include "cam/cam_job.h"
#include "cam/cut/cut_commands.h"
#include "cam/cut/cut_contour.h"
#include "cam/cut/cut_post.h"
#include "cam/cut/wire_backplot_test_support.h"
#include "commands/command_protocol.h"
#include "commands/edit/temporary_commands.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/std_controls.h"
#include "platform/graphic_controls.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/page_control.h"
#include "platform/string_grid.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "render/view_transform.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/main_form.h"
#include "shell/drawing/draw_window_fixture.h"

namespace qz {
namespace {

using platform::Jp;
using testing_support::Backplot;
using testing_support::WireBackplot;

class CutWindow : public testing_support::DrawWindowTest {
 protected:
  // Post files that are no posts, beside the shipped one.
  void BeforeStart() override {
    const CutPost good = MakeDefaultCutPost();
    const std::string bytes(good.Image().begin(), good.Image().end());
    auto write = [&](const char* name, const std::string& data) {
      std::ofstream out(Path(std::string("Post/") + name), std::ios::binary);
      out.write(data.data(), static_cast<std::streamsize>(data.size()));
    };
    write("short.cp8", bytes.substr(0, 20000));
    std::string foreign = bytes;
    foreign.replace(0, 8, "MILLPOST");
    write("foreign.cp8", foreign);
    // A post whose head and option lines hold the values "@0" and "@1".
    CutPost values = MakeDefaultCutPost();
    values.SetHeaderLine(1, "(@0/@1@)");
    values.SetOptionText(1, "M@1;");
    write("values.cp8", std::string(values.Image().begin(), values.Image().end()));
    // A post whose first material's wire offset (0.6) is wider than a R0.5 fillet.
    CutPost wide = MakeDefaultCutPost();
    wide.SetDouble(CutPost::MaterialBase(0) + 8, 0.6);
    write("wide.cp8", std::string(wide.Image().begin(), wide.Image().end()));
    // A post of the older version: 25,132 bytes under the older magic.
    std::string old = bytes.substr(0, CutPost::kOldSize);
    old.replace(0, 16, std::string(CutPost::kOldMagic, 16));
    write("OLD.CUT", old);
  }
  // A job left running must not reach the next test.
  void TearDown() override {
    testing_support::DrawWindowTest::TearDown();
    CamJob() = CamJobState{};
    CamTab() = CamTabHooks{};
    CutTab() = CutTabHooks{};
    CutCam() = CutCamState{};
  }
  template <class T>
  T& Named(const char* name) {
    auto* c = dynamic_cast<T*>(form().FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return *c;
  }
  bool CommandTabShown(const char* name) {
    for (int i = 0; i < controls().CommandPanel->PageCount(); ++i)
      if (controls().CommandPanel->Pages(i)->Name() == name) return controls().CommandPanel->Pages(i)->TabVisible();
    ADD_FAILURE() << name;
    return false;
  }
  void ChoosePost(const std::string& name) {
    auto& posts = Named<platform::ComboBox>("cutPostCombo");
    const int i = posts.Items().IndexOf(name);
    ASSERT_GE(i, 0) << name;
    posts.SetItemIndex(i);
    posts.OnSelect(&posts);
  }
  // The 40 x 30 rectangle with its lower left corner at the origin.
  void DrawRectangle(TMDIChild& doc, bool closed = true) {
    doc.AddLine(1, 0, 1, 0, 0, 40, 0, 1);
    doc.AddLine(1, 0, 1, 40, 0, 40, 30, 1);
    doc.AddLine(1, 0, 1, 40, 30, 0, 30, 1);
    if (closed) doc.AddLine(1, 0, 1, 0, 30, 0, 0, 1);
    Surface().Repaint();
  }
  static double RectangleDistance(double x, double y) {
    const double dx = std::max({-x, 0.0, x - 40}), dy = std::max({-y, 0.0, y - 30});
    if (dx > 0 || dy > 0) return std::hypot(dx, dy);
    return std::min({x, 40 - x, y, 30 - y});
  }
  static bool Inside(double x, double y) { return x > 0 && x < 40 && y > 0 && y < 30; }
  std::vector<std::string> WriteProgram(TMDIChild& doc, const std::string& name) {
    std::vector<std::string> editor;
    bool shown = false;
    doc.Hooks.SetEditorLines = [&](const std::vector<std::string>& lines) { editor = lines; };
    doc.Hooks.ShowEditorTab = [&] { shown = true; };
    responder().QueueDialogText(Path(name));
    Button("cutStopButton").Click();
    EXPECT_EQ(CamJob().CamMode, 0);
    std::ifstream in(Path(name), std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::vector<std::string> file;
    for (std::string l; std::getline(in, l);) {
      EXPECT_FALSE(l.empty() || l.back() != '\r') << "CRLF lines";
      file.push_back(l.substr(0, l.find('\r')));
    }
    EXPECT_EQ(file, editor);
    EXPECT_TRUE(shown);
    // The ended job leaves neither its prompt nor its command: the window
    // is back at the line command (whose restart, as at the end of a
    // script, asks for a point, not for a CUT job), and the editor names
    // the program it shows.
    EXPECT_EQ(form().CurrentCommand, 1000);
    EXPECT_NE(Prompt(), Jp("カット開始をして下さい"));
    CommandStep(doc, CE_START);
    EXPECT_NE(Prompt(), Jp("カット開始をして下さい"));
    EXPECT_EQ(EditorFileName(), Path(name));
    return file;
  }
  // CUT終了 with no stage listed: the job ends with a word and no file is
  // asked for or written.
  void EndJobWithNothingListed() {
    responder().shown.clear();
    const std::size_t dialogs = responder().file_dialogs.size();
    Button("cutStopButton").Click();
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_NE(responder().shown[0].text.find(Jp("出力する工程がありません。")), std::string::npos)
        << responder().shown[0].text;
    EXPECT_EQ(responder().file_dialogs.size(), dialogs) << "no file asked for";
    EXPECT_EQ(CamJob().CamMode, 0);
    EXPECT_FALSE(Named<platform::TabSheet>("CutTab").TabVisible());
  }
  // Checks the wire-centre path of a program: offset back by the wire
  // offset, it follows the rectangle within 0.001 mm, on the given side.
  void CheckWirePath(const std::vector<std::string>& program, bool inside) {
    WireBackplot plot;
    plot.Run(program, 0.12);
    ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
    int checked = 0, startUps = 0, cancels = 0;
    double programmed = 0;
    for (std::size_t i = 0; i < plot.Wire.size(); ++i) {
      startUps += plot.WireSide[i] == 1;
      cancels += plot.WireSide[i] == 3;
      if (plot.WireSide[i] != 2) continue;
      for (const auto& [x, y] : Backplot::Sample(plot.Wire[i], 0.25)) {
        ASSERT_NEAR(RectangleDistance(x, y), 0.12, 0.001) << "line " << plot.Wire[i].Line << " at " << x << "," << y;
        ASSERT_EQ(Inside(x, y), inside) << x << "," << y;
        ++checked;
      }
    }
    EXPECT_EQ(startUps, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_GT(checked, 500);
    // The programmed contour goes round once: 140 mm of moves between the
    // start-up and the cancel block, closing where it began.
    bool on = false;
    double sx = 0, sy = 0, ex = 0, ey = 0;
    for (const auto& m : plot.Plot.Moves) {
      const std::string& l = program[static_cast<std::size_t>(m.Line)];
      if (l.find("G4") != std::string::npos && l.find("G40") == std::string::npos) {
        on = true;
        sx = m.X2;
        sy = m.Y2;
        continue;
      }
      if (l.find("G40") != std::string::npos) on = false;
      if (!on) continue;
      programmed += std::hypot(m.X2 - m.X1, m.Y2 - m.Y1);
      ex = m.X2;
      ey = m.Y2;
    }
    EXPECT_NEAR(programmed, 140, 1e-9);
    EXPECT_NEAR(std::hypot(ex - sx, ey - sy), 0, 1e-9);
    // The stop holds the slug 2 mm before the end of the cut.
    ASSERT_EQ(plot.Stops.size(), 1u);
    Backplot before;
    before.Run(std::vector<std::string>(program.begin(), program.begin() + plot.Stops[0]));
    ASSERT_FALSE(before.Moves.empty());
    EXPECT_NEAR(std::hypot(before.Moves.back().X2 - sx, before.Moves.back().Y2 - sy), 2.0, 1e-9);
  }
};

TEST_F(CutWindow, AClosedContourIsCutFromItsStartHoleIntoAFileAndTheEditor) {
  TMDIChild& doc = NewDrawing();
  DrawRectangle(doc);
  // The CUT tab offers the shipped post and its materials.
  EXPECT_EQ(Named<platform::ComboBox>("cutPostCombo").Text(), "ISO-WEDM.cp8");
  EXPECT_EQ(Named<platform::ComboBox>("cutMaterialCombo").Text(), "SKD11 t20");
  Button("cutGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 1);
  EXPECT_TRUE(Named<platform::TabSheet>("CutTab").TabVisible());
  EXPECT_FALSE(CommandTabShown("MillMainTab"));
  EXPECT_TRUE(CommandTabShown("CutMainTab"));
  EXPECT_FALSE(Button("cutGoButton").Enabled());
  EXPECT_FALSE(Named<platform::ComboBox>("cutPostCombo").Enabled());
  EXPECT_FALSE(Named<platform::ToolButton>("cutPostButton").Enabled()) << "no post editing during a job";
  // The option buttons' hints are the post's option texts without their end.
  EXPECT_EQ(Button("cutOp1Button").Hint(), "M01");
  EXPECT_TRUE(Button("cutToLeftButton").Down());
  EXPECT_EQ(Button("cutG41Button").ImageIndex(), 10);
  EXPECT_EQ(Button("cutG42Button").ImageIndex(), 11);

  Button("cutCloseContButton").Click();
  EXPECT_EQ(Prompt(), Jp("輪郭要素を選択して下さい"));
  ClickAt(10, 0);
  EXPECT_EQ(Prompt(), Jp("開始穴位置を入力して下さい"));
  Type("20,-5");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_FALSE(CamJob().Stages[0].Segments.empty());
  auto& grid = Named<platform::StringGrid>("CutGrid");
  EXPECT_EQ(grid.Tag(), 1);
  EXPECT_EQ(grid.Cells(0, 0), "0");
  EXPECT_EQ(grid.Cells(1, 0), Jp("輪郭"));
  EXPECT_EQ(grid.Cells(2, 0), "150.0");  // 5 in, 140 round, 5 out
  EXPECT_EQ(grid.Cells(3, 0), "G54");
  EXPECT_EQ(Prompt(), Jp("輪郭要素を選択して下さい"));

  const std::vector<std::string> file = WriteProgram(doc, "punch.nc");
  EXPECT_FALSE(Named<platform::TabSheet>("CutTab").TabVisible());
  EXPECT_TRUE(Button("cutGoButton").Enabled());
  EXPECT_TRUE(Named<platform::ToolButton>("cutPostButton").Enabled());
  ASSERT_GT(file.size(), 8u);
  EXPECT_EQ(file.front(), "%");
  EXPECT_EQ(file[2], "G90G92X0Y0");
  EXPECT_EQ(file[3], "G00X20.0Y-5.0");
  EXPECT_EQ(file[4], "M60");
  EXPECT_EQ(file[5], "G01G41X20.0Y0.0D01");
  EXPECT_EQ(file[file.size() - 2], "M02");
  EXPECT_EQ(file.back(), "%");
  CheckWirePath(file, false);
}

// During the job the script and MILL tabs are hidden: the tab under the
// mouse still brings its own page, never a hidden one.
TEST_F(CutWindow, HoveringTheCommandTabsDuringTheJobShowsTheirOwnPages) {
  TMDIChild& doc = NewDrawing();
  DrawRectangle(doc);
  Button("cutGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 1);
  ASSERT_FALSE(CommandTabShown("ScriptTab"));
  HoverEachCommandTab();
}

// A listed stage is led to by a dashed arrow from the origin to its start
// hole, and the search range is outlined, by every repaint of the job.
TEST_F(CutWindow, StagesAreLedToFromTheOriginAndTheSearchRangeIsOutlined) {
  TMDIChild& doc = NewDrawing();
  DrawRectangle(doc);
  Button("cutGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 1);
  Button("cutAutoAreaButton").Click();
  Type("-20,-30");
  Type("80,60");
  Button("cutCloseContButton").Click();
  ClickAt(10, 0);
  Type("20,-15");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  Surface().Repaint();
  // Dashed lines: count the samples along each with ink beside them.
  const auto inked = [&](double x1, double y1, double x2, double y2) {
    int n = 0;
    for (int i = 1; i < 20; ++i) n += InkAt(x1 + (x2 - x1) * i / 20, y1 + (y2 - y1) * i / 20);
    return n;
  };
  EXPECT_GE(inked(0, 0, 20, -15), 5) << "the arrow from the origin to the start hole";
  EXPECT_GE(inked(-20, 60, 80, 60), 5) << "the top of the search range";
  EXPECT_GE(inked(80, -30, 80, 60), 5) << "its right side";
  EXPECT_EQ(inked(-10, 45, 60, 45), 0) << "nothing drawn between them";
}

// A die: the start hole inside, the travel with the hole on its right and
// the wire offset to the right (G42), so the wire runs inside.
TEST_F(CutWindow, ADieIsCutInsideWithTheRightHandButtons) {
  TMDIChild& doc = NewDrawing();
  DrawRectangle(doc);
  Button("cutGoButton").Click();
  Button("cutToRightButton").Click();
  Button("cutG42Button").Click();
  EXPECT_EQ(Button("cutG41Button").ImageIndex(), 10);
  EXPECT_EQ(Button("cutG42Button").ImageIndex(), 11);
  Button("cutCloseContButton").Click();
  ClickAt(10, 0);
  Type("20,15");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(Named<platform::StringGrid>("CutGrid").Cells(2, 0), "170.0");
  const std::vector<std::string> file = WriteProgram(doc, "die.nc");
  EXPECT_NE(std::find(file.begin(), file.end(), "G01G42X20.0Y0.0D01"), file.end());
  CheckWirePath(file, true);
}

// The open cuts on an L of two lines, (10,10)-(50,10)-(50,40), from a
// start hole left of its first end: a chain, one element, and a chain
// there and back. The wire runs 0.12 mm on the left of the travel (G41).
TEST_F(CutWindow, OpenChainsSingleElementsAndReciprocatingCuts) {
  const struct {
    const char* Button;
    const char* Name;
    bool EndPoint;
    double Length;       // programmed length from the start hole to the end
    double ChainLength;  // of the cut itself
  } cases[] = {
      {"cutOpenButton", "開輪郭", true, 5 + 70 + 10, 70},
      {"cutSingleButton", "単要素", true, 5 + 40 + std::hypot(10.0, 35.0), 40},
      {"cutOufukuButton", "往復", false, 5 + 140 + 5, 140},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Button);
    TMDIChild& doc = NewDrawing();
    doc.AddLine(1, 0, 1, 10, 10, 50, 10, 1);
    doc.AddLine(1, 0, 1, 50, 10, 50, 40, 1);
    Surface().Repaint();
    Button("cutGoButton").Click();
    Button(c.Button).Click();
    ClickAt(30, 11);  // above the first line: the travel runs on towards the second
    EXPECT_EQ(Prompt(), Jp("開始穴位置を入力して下さい"));
    Type("5,10");
    if (c.EndPoint) Type(std::string(c.Button) == "cutOpenButton" ? "50,50" : "60,45");
    ASSERT_EQ(CamJob().Stages.size(), 1u);
    EXPECT_EQ(CamJob().Stages[0].Name, Jp(c.Name));
    EXPECT_NEAR(CamJob().Stages[0].Length, c.Length, 1e-9);
    const std::vector<std::string> program = WriteProgram(doc, "open.nc");
    WireBackplot plot;
    plot.Run(program, 0.12);
    ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
    auto chainDistance = [&](double x, double y) {
      const double d1 = std::hypot(x - std::clamp(x, 10.0, 50.0), y - 10);
      const double d2 = std::hypot(x - 50, y - std::clamp(y, 10.0, 40.0));
      return std::string(c.Button) == "cutSingleButton" ? d1 : std::min(d1, d2);
    };
    int checked = 0;
    double cut = 0;
    for (std::size_t i = 0; i < plot.Wire.size(); ++i) {
      if (plot.WireSide[i] != 2) continue;
      const auto& m = plot.Wire[i];
      cut += std::hypot(m.X2 - m.X1, m.Y2 - m.Y1);
      for (const auto& [x, y] : Backplot::Sample(m, 0.25)) {
        ASSERT_NEAR(chainDistance(x, y), 0.12, 0.001) << "line " << m.Line << " at " << x << "," << y;
        // On the left of the first line's travel: above it, or left of the second.
        ASSERT_TRUE(y > 10 && x < 50 + 1e-9) << x << "," << y;
        ++checked;
      }
    }
    EXPECT_GT(checked, 100);
    // The concave corner shortens the wire's path by the offset each way.
    const double corners = std::string(c.Button) == "cutSingleButton" ? 0 : std::string(c.Button) == "cutOpenButton" ? 1 : 2;
    EXPECT_NEAR(cut, c.ChainLength - corners * 2 * 0.12, 1e-9);
  }
}

// The initial point and the option stages are stages of their own; a row
// deleted from the grid is left out of the program, the others keep their
// numbers.
TEST_F(CutWindow, InitialPointOptionStagesAndDeletedRows) {
  TMDIChild& doc = NewDrawing();
  Button("cutGoButton").Click();
  Button("cutInitButton").Click();
  EXPECT_EQ(Prompt(), Jp("イニシャル点を入力して下さい"));
  Type("100,80");
  responder().QueueAnswer(platform::IDOK);
  responder().shown.clear();
  Button("cutOp1Button").Click();
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, Jp("オプションコード１出力しますか？") + "\nM01");
  responder().QueueAnswer(platform::IDCANCEL);
  Button("cutOp2Button").Click();
  auto& grid = Named<platform::StringGrid>("CutGrid");
  ASSERT_EQ(grid.Tag(), 2);
  EXPECT_EQ(grid.Cells(1, 0), Jp("イニシャル"));
  EXPECT_EQ(grid.Cells(1, 1), "M01");
  EXPECT_EQ(grid.Cells(2, 1), "0.0");
  grid.SetRow(0);
  responder().QueueAnswer(platform::IDYES);
  Button("cutDeleteButton").Click();
  EXPECT_EQ(grid.Tag(), 1);
  EXPECT_EQ(grid.Cells(0, 0), "1");
  const std::vector<std::string> program = WriteProgram(doc, "options.nc");
  EXPECT_EQ(program, (std::vector<std::string>{"%", "O0001", "G90G92X0Y0", "M01", "M02", "%"}));
}

// Coreless: the inside of the rectangle cut away from a start hole in its
// middle, the passes 0.2 mm apart. Every point of the inside lies within
// the wire's reach (the offset, 0.12 mm) of the wire-centre path, so no
// core is left; the last pass is the contour with the wire inside it.
TEST_F(CutWindow, ACorelessCutLeavesNothingOfTheInside) {
  TMDIChild& doc = NewDrawing();
  DrawRectangle(doc);
  Button("cutGoButton").Click();
  Button("cutCoreButton").Click();
  ClickAt(10, 0);
  responder().shown.clear();
  Type("20,-5");  // outside: nothing to clear around it
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("開始穴が輪郭の内側にありません。")), std::string::npos);
  EXPECT_EQ(Prompt(), Jp("開始穴位置を入力して下さい"));
  responder().QueueModal([](platform::Form& f) {
    auto* pitch = dynamic_cast<platform::Edit*>(f.FindComponent("EditPitch"));
    EXPECT_EQ(pitch->Text(), "0.12");  // the wire offset at first
    pitch->SetText("0.2");
    dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
    return platform::mrNone;
  });
  Type("20,15");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("コアレス"));
  const std::vector<std::string> program = WriteProgram(doc, "coreless.nc");
  WireBackplot plot;
  plot.Run(program, 0.12);
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  // The wire path as segments: lines as they are, arcs in 0.01 mm chords.
  std::vector<std::array<double, 4>> wire;
  for (std::size_t i = 0; i < plot.Wire.size(); ++i) {
    if (plot.WireSide[i] == 0) continue;
    const auto pts = Backplot::Sample(plot.Wire[i], plot.Wire[i].G <= 1 ? 1e9 : 0.01);
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
      for (const auto& [x, y] : {pts[k], pts[k + 1]}) {
        ASSERT_TRUE(Inside(x, y)) << x << "," << y;
        ASSERT_GE(RectangleDistance(x, y), 0.12 - 0.001) << x << "," << y;
      }
      wire.push_back({pts[k].first, pts[k].second, pts[k + 1].first, pts[k + 1].second});
    }
  }
  auto segment = [](const std::array<double, 4>& s, double x, double y) {
    const double dx = s[2] - s[0], dy = s[3] - s[1], l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - s[0]) * dx + (y - s[1]) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(x - s[0] - t * dx, y - s[1] - t * dy);
  };
  int points = 0;
  for (double x = 0.25; x < 40; x += 0.5)
    for (double y = 0.25; y < 30; y += 0.5) {
      double nearest = 1e300;
      for (const auto& s : wire) nearest = std::min(nearest, segment(s, x, y));
      ASSERT_LE(nearest, 0.12 + 0.001) << "core left at " << x << "," << y;
      ++points;
    }
  EXPECT_EQ(points, 80 * 60);
  // The last pass is the contour itself, the wire inside it.
  bool contour = false;
  for (const std::string& l : program) contour = contour || l == "X40.0Y30.0" || l == "G01X40.0Y30.0";
  EXPECT_TRUE(contour);
}

// The automatic commands work inside the search range: the shape cut
// once picked and again wherever an equal shape lies in the range, the
// holes of the picked size all cut from their centres, nearest first.
TEST_F(CutWindow, AutomaticShapesAndHolesInsideTheSearchRange) {
  TMDIChild& doc = NewDrawing();
  DrawRectangle(doc);
  for (const double dx : {60.0, 200.0}) {  // a copy inside the range and one outside
    doc.AddLine(1, 0, 1, dx, 0, dx + 40, 0, 1);
    doc.AddLine(1, 0, 1, dx + 40, 0, dx + 40, 30, 1);
    doc.AddLine(1, 0, 1, dx + 40, 30, dx, 30, 1);
    doc.AddLine(1, 0, 1, dx, 30, dx, 0, 1);
  }
  doc.AddLine(1, 0, 1, 60, 80, 100, 80, 1);  // a lone line of the rectangle's width
  for (const double x : {10.0, 30.0, 50.0}) doc.AddCircle(1, 0, 1, x, 50, 5, 1);
  doc.AddCircle(1, 0, 1, 70, 50, 6, 1);
  doc.AddCircle(1, 0, 1, 210, 50, 5, 1);  // outside the range
  Surface().Repaint();
  Button("cutGoButton").Click();
  Button("cutAutoAreaButton").Click();
  EXPECT_EQ(Prompt(), Jp("範囲の一点目を入力して下さい"));
  Type("-5,-10");
  Type("150,100");
  EXPECT_EQ(CamJob().SearchRange, (std::array<double, 4>{-5, 150, -10, 100}));

  Button("cutAutoButton").Click();
  ClickAt(10, 0);
  Type("20,-5");
  ASSERT_EQ(CamJob().Stages.size(), 2u);
  EXPECT_EQ(CamJob().Stages[1].X1, 80);
  EXPECT_EQ(CamJob().Stages[1].Y1, -5);
  const std::vector<std::string>& first = CamJob().Stages[0].Lines;
  EXPECT_NE(std::find(first.begin(), first.end(), "G01G41X20.0Y0.0D01"), first.end());
  const std::vector<std::string>& copy = CamJob().Stages[1].Lines;
  EXPECT_NE(std::find(copy.begin(), copy.end(), "G01G41X80.0Y0.0D01"), copy.end());

  Button("cutHoleButton").Click();
  EXPECT_EQ(Prompt(), Jp("自動穴の円を選択して下さい"));
  ClickAt(10, 55);
  ASSERT_EQ(CamJob().Stages.size(), 5u);
  // From the last start hole (80,-5): the nearest hole first.
  EXPECT_EQ(CamJob().Stages[2].X1, 50);
  EXPECT_EQ(CamJob().Stages[3].X1, 30);
  EXPECT_EQ(CamJob().Stages[4].X1, 10);
  EXPECT_EQ(CamJob().Stages[4].Name, Jp("自動穴 D10.000"));

  const std::vector<std::string> program = WriteProgram(doc, "auto.nc");
  WireBackplot plot;
  plot.Run(program, 0.12);
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  std::set<double> centres;
  int rectangles = 0;
  for (std::size_t i = 0; i < plot.Wire.size(); ++i) {
    if (plot.WireSide[i] != 2) continue;
    const auto& m = plot.Wire[i];
    if (m.G == 3 && std::hypot(m.X1 - m.Cx, m.Y1 - m.Cy) < 5) {
      // The circle 0.12 inside the hole (the stop cuts it in two arcs;
      // the stop's point is written to 0.001).
      EXPECT_NEAR(std::hypot(m.X1 - m.Cx, m.Y1 - m.Cy), 4.88, 0.001);
      EXPECT_NEAR(m.Cy, 50, 1e-9);
      centres.insert(m.Cx);
      continue;
    }
    for (const auto& [x, y] : Backplot::Sample(m, 0.5))
      ASSERT_NEAR(std::min(RectangleDistance(x, y), RectangleDistance(x - 60, y)), 0.12, 0.001) << x << "," << y;
    ++rectangles;
  }
  EXPECT_EQ(centres, (std::set<double>{10, 30, 50}));
  EXPECT_GE(rectangles, 2 * 5);
}

// Taper by upper and lower shapes: the 40 x 30 rectangle below, a 60 x 50
// one 10 mm wider on every side above; with the post's 30 mm between the
// planes every wall leans atan(10 / 30).
TEST_F(CutWindow, ATaperIsCutByItsLowerAndUpperShapes) {
  TMDIChild& doc = NewDrawing();
  const double lower[4][2] = {{20, 20}, {60, 20}, {60, 50}, {20, 50}};
  const double upper[4][2] = {{10, 10}, {70, 10}, {70, 60}, {10, 60}};
  for (int i = 0; i < 4; ++i) {
    doc.AddLine(1, 0, 1, lower[i][0], lower[i][1], lower[(i + 1) % 4][0], lower[(i + 1) % 4][1], 1);
    doc.AddLine(1, 0, 1, upper[i][0], upper[i][1], upper[(i + 1) % 4][0], upper[(i + 1) % 4][1], 1);
  }
  Surface().Repaint();
  Button("cutGoButton").Click();
  Button("cutUpDownButton").Click();
  EXPECT_EQ(Prompt(), Jp("下側形状の要素を選択して下さい"));
  ClickAt(30, 20);
  Type("40,0");
  EXPECT_EQ(Prompt(), Jp("上側形状の要素を選択して下さい"));
  // A shape of other elements than the lower one is refused.
  doc.AddCircle(1, 0, 1, 100, 100, 10, 1);
  Surface().Repaint();
  responder().shown.clear();
  ClickAt(110, 100);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("上下の形状が対応していません。")), std::string::npos);
  EXPECT_TRUE(CamJob().Stages.empty());
  ClickAt(30, 10);
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  const double expected = std::atan2(10.0, 30.0) * 180 / 3.141592653589793;
  char name[64];
  std::snprintf(name, sizeof name, "%.3f", expected);
  EXPECT_EQ(CamJob().Stages[0].Name, Jp("上下異形状 ") + name);
  // The repaint draws the stage's path: the rapid from the origin to the
  // start hole and the approach from there, where the drawing has nothing.
  Surface().Repaint();
  EXPECT_TRUE(InkAt(25, 0));
  EXPECT_TRUE(InkAt(40, 5));
  EXPECT_FALSE(InkAt(48, 5));

  const std::vector<std::string> program = WriteProgram(doc, "taper.nc");
  WireBackplot plot;
  plot.Run(program, 0.12);
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  // Every cut of the lower shape: the upper guide's ends (lower end + UV)
  // lie 10 mm across the cut, so the wire leans by the taper angle.
  int walls = 0;
  bool on = false;
  for (const auto& m : plot.Plot.Moves) {
    const std::string& l = program[static_cast<std::size_t>(m.Line)];
    if (l.find("G41") != std::string::npos) {
      on = true;
      continue;
    }
    if (l.find("G40") != std::string::npos) break;
    if (!on || m.G != 1) continue;
    const auto [u1, v1] = plot.UV[static_cast<std::size_t>(m.Line) - 1];
    const auto [u2, v2] = plot.UV[static_cast<std::size_t>(m.Line)];
    const double len = std::hypot(m.X2 - m.X1, m.Y2 - m.Y1);
    const double nx = -(m.Y2 - m.Y1) / len, ny = (m.X2 - m.X1) / len;
    for (const double across : {u1 * nx + v1 * ny, u2 * nx + v2 * ny}) {
      EXPECT_NEAR(std::atan2(std::fabs(across), 30.0) * 180 / 3.141592653589793, expected, 0.001) << l;
      ++walls;
    }
  }
  EXPECT_GE(walls, 2 * 5);  // four walls, one cut in two by the stop
  EXPECT_EQ(program[program.size() - 4].substr(0, 3), "G40");
  EXPECT_NE(program[program.size() - 4].find("U0.0V0.0"), std::string::npos);
}

// Slots of two half circles: the lower one of radius 10, the upper one of
// radius 5 about the same centres. A control moves U and V straight from
// block to block while the lower end runs the block's arc, so the upper
// guide must stay on the upper slot all along each arc, not only at its
// ends (whole arcs with U and V at their ends left it by up to 5 mm).
TEST_F(CutWindow, ATaperOfArcsKeepsTheUpperGuideOnTheUpperArcs) {
  TMDIChild& doc = NewDrawing();
  const double pi = 3.141592653589793;
  for (const double r : {10.0, 5.0}) {
    doc.AddLine(1, 0, 1, 20, 30 - r, 60, 30 - r, 1);
    doc.AddArc(1, 0, 1, 60, 30, r, -pi / 2, pi / 2, 1);
    doc.AddLine(1, 0, 1, 60, 30 + r, 20, 30 + r, 1);
    doc.AddArc(1, 0, 1, 20, 30, r, pi / 2, 3 * pi / 2, 1);
  }
  Surface().Repaint();
  // Distance of a point from the slot of radius r.
  const auto slot = [](double x, double y, double r) {
    if (x < 20) return std::fabs(std::hypot(x - 20, y - 30) - r);
    if (x > 60) return std::fabs(std::hypot(x - 60, y - 30) - r);
    return std::fabs(std::fabs(y - 30) - r);
  };
  Button("cutGoButton").Click();
  Button("cutUpDownButton").Click();
  ClickAt(30, 20);
  Type("40,10");
  ClickAt(30, 25);
  ASSERT_EQ(CamJob().Stages.size(), 1u);

  const std::vector<std::string> program = WriteProgram(doc, "taper-arcs.nc");
  WireBackplot plot;
  plot.Run(program, 0.12);
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  int arcs = 0;
  double turned = 0;
  bool on = false;
  for (const auto& m : plot.Plot.Moves) {
    const std::string& l = program[static_cast<std::size_t>(m.Line)];
    if (l.find("G41") != std::string::npos || l.find("G42") != std::string::npos) {
      on = true;
      continue;
    }
    if (l.find("G40") != std::string::npos) break;
    if (!on) continue;
    const auto [u1, v1] = plot.UV[static_cast<std::size_t>(m.Line) - 1];
    const auto [u2, v2] = plot.UV[static_cast<std::size_t>(m.Line)];
    const auto points = Backplot::Sample(m, 0.1);
    for (std::size_t k = 0; k < points.size(); ++k) {
      const double f = static_cast<double>(k) / static_cast<double>(points.size() - 1);
      const auto [x, y] = points[k];
      ASSERT_LT(slot(x, y, 10), 0.002) << l;
      const double ux = x + u1 + f * (u2 - u1), uy = y + v1 + f * (v2 - v1);
      ASSERT_LT(slot(ux, uy, 5), 0.002) << l << " at " << f;
    }
    if (m.G == 2 || m.G == 3) {
      ++arcs;
      const double a1 = std::atan2(m.Y1 - m.Cy, m.X1 - m.Cx), a2 = std::atan2(m.Y2 - m.Cy, m.X2 - m.Cx);
      double sweep = std::fabs(a2 - a1);
      if (sweep > pi) sweep = 2 * pi - sweep;
      turned += sweep;
    }
  }
  // Both half circles are cut whole.
  EXPECT_GE(arcs, 2);
  EXPECT_NEAR(turned, 2 * pi, 0.001);
}

// The post editor: a new post made under a new name and saved by OK, the
// shipped post opened with its values, a file of another kind refused.
TEST_F(CutWindow, ThePostEditorMakesOpensAndRefusesPosts) {
  const std::string made = Path("Post/SHOP.cp8");
  responder().QueueDialogText(made);
  responder().QueueAnswer(platform::IDYES);
  responder().QueueModal([made](platform::Form& f) {
    EXPECT_EQ(f.Caption(), "SHOP.CP8");
    auto set = [&](const char* name, const char* text) {
      dynamic_cast<platform::Edit*>(f.FindComponent(name))->SetText(text);
    };
    EXPECT_EQ(dynamic_cast<platform::Edit*>(f.FindComponent("EditDigits"))->Text(), "3");
    set("EditMaterialName", "HAP40");
    EXPECT_FALSE(std::filesystem::exists(made));
    set("EditWireOffset", "0.135");
    set("EditOffsetNumber", "12");
    dynamic_cast<platform::Memo*>(f.FindComponent("HeaderMemo"))->Lines().Add("G90G92X0Y0");
    dynamic_cast<platform::Memo*>(f.FindComponent("FooterMemo"))->Lines().Add("M30");
    dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
    return platform::mrNone;
  });
  responder().shown.clear();
  Button("cutPostButton").Click();
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, "SHOP.cp8" + Jp(" 新規作成ですか。"));
  CutPost saved;
  std::string error;
  ASSERT_TRUE(saved.Load(made, error)) << error;
  EXPECT_EQ(saved.MaterialName(0), "HAP40");
  EXPECT_EQ(saved.WireOffset(0), 0.135);
  EXPECT_EQ(saved.OffsetNumber(0), 12);
  EXPECT_EQ(saved.FooterLine(0), "M30");
  EXPECT_EQ(saved.Digits(), 3);

  responder().QueueDialogText(Path("Post/ISO-WEDM.cp8"));
  responder().QueueModal([](platform::Form& f) {
    EXPECT_EQ(dynamic_cast<platform::Edit*>(f.FindComponent("EditWireOffset"))->Text(), "0.12");
    EXPECT_EQ(dynamic_cast<platform::Memo*>(f.FindComponent("FooterMemo"))->Lines()[0], "M02");
    return platform::mrCancel;
  });
  Button("cutPostButton").Click();
  // Opening refilled the post list: the new post is offered.
  EXPECT_GE(Named<platform::ComboBox>("cutPostCombo").Items().IndexOf("SHOP.cp8"), 0);

  responder().shown.clear();
  const std::size_t modals = responder().modal_forms.size();
  responder().QueueDialogText(Path("Post/foreign.cp8"));
  Button("cutPostButton").Click();
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("はカット定義ファイルではありません。")), std::string::npos);
  EXPECT_EQ(responder().modal_forms.size(), modals);
}

// What the closed-contour cut refuses, each with its message, and posts
// that are no wire-cut posts: no job, no stage, nothing written.
TEST_F(CutWindow, BadContoursStartHolesAndPostsAreRefusedWithAMessage) {
  const struct {
    const char* Name;
    bool Closed;
    double PickX, PickY;  // the picked element
    bool ToRight, G42;    // the side and offset buttons
    const char* StartHole;
    const char* Message;
  } cases[] = {
      {"open contour", false, 10, 0, false, false, "20,-5", "輪郭が閉じていません。"},
      {"start hole on the picked line", true, 10, 0, false, false, "10,0", "開始穴が輪郭上にあります。"},
      {"start hole on another line of the contour", true, 10, 0, false, false, "20,30", "開始穴が輪郭上にあります。"},
      // The message says why: the hole must face the element.
      {"start hole beside the picked line's ends", true, 10, 0, false, false, "50,-5",
       "開始穴は選択した要素に向き合う位置"},
      // Nearer than the wire offset: the G41 block would move nothing.
      {"start hole within the wire offset of the contour", true, 10, 0, false, false, "10,-0.05",
       "アプローチ位置が近すぎます。"},
      // A die (the wire inside) from a hole 15 mm outside it below, facing
      // the top line: the wire would cut through the plate to get there.
      {"start hole outside a die, the approach through the plate", true, 20, 30, true, true, "20,-15",
       "開始穴から輪郭の始点までの間でワイヤが輪郭を横切ります。"},
      // The hole on the travel's left, the wire on its right: the wire runs
      // inside while the hole is outside, and the other way round.
      {"start hole outside, the wire inside", true, 10, 0, false, true, "20,-5",
       "開始穴が輪郭の外側にあります。ワイヤは輪郭の内側を加工します。"},
      {"start hole inside, the wire outside", true, 10, 0, true, false, "20,15",
       "開始穴が輪郭の内側にあります。ワイヤは輪郭の外側を加工します。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMDIChild& doc = NewDrawing();
    DrawRectangle(doc, c.Closed);
    Button("cutGoButton").Click();
    ASSERT_EQ(CamJob().CamMode, 1);
    if (c.ToRight) Button("cutToRightButton").Click();
    if (c.G42) Button("cutG42Button").Click();
    Button("cutCloseContButton").Click();
    ClickAt(c.PickX, c.PickY);
    responder().shown.clear();
    Type(c.StartHole);
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_NE(responder().shown[0].text.find(Jp(c.Message)), std::string::npos) << responder().shown[0].text;
    EXPECT_TRUE(CamJob().Stages.empty());
    EXPECT_EQ(Named<platform::StringGrid>("CutGrid").Tag(), 0);
    EXPECT_EQ(Prompt(), Jp(c.Closed ? "開始穴位置を入力して下さい" : "輪郭要素を選択して下さい"));
    EndJobWithNothingListed();
  }
  for (const char* post : {"short.cp8", "foreign.cp8"}) {
    SCOPED_TRACE(post);
    NewDrawing();
    ChoosePost(post);
    responder().shown.clear();
    Button("cutGoButton").Click();
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_NE(responder().shown[0].text.find(Jp("はカット定義ファイルではありません。")), std::string::npos);
    EXPECT_EQ(CamJob().CamMode, 0);
    EXPECT_FALSE(Named<platform::TabSheet>("CutTab").TabVisible());
    Button("cutCloseContButton").Click();
    EXPECT_EQ(Prompt(), Jp("カット開始をして下さい"));
  }
  for (const auto& f : std::filesystem::directory_iterator(dir_))
    EXPECT_NE(f.path().extension(), ".nc") << f.path() << " written though no job ran";
}


// An older post opened in the editor is converted; OK saves it as a post
// of this version beside the old file, which is left as it was, and the
// post list offers the new one.
TEST_F(CutWindow, AnOlderPostIsConvertedAndSavedBesideIt) {
  const std::string old = Path("Post/OLD.CUT");
  std::ifstream in(old, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(before.size(), CutPost::kOldSize);
  responder().QueueDialogText(old);
  std::string caption, offset;
  responder().QueueModal([&](platform::Form& f) {
    caption = f.Caption();
    offset = dynamic_cast<platform::Edit*>(f.FindComponent("EditWireOffset"))->Text();
    dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
    return platform::mrNone;
  });
  responder().shown.clear();
  Button("cutPostButton").Click();
  EXPECT_TRUE(responder().shown.empty());
  EXPECT_EQ(caption, "OLD.cp8");
  // The open dialog starts in the shipped post folder itself (file names
  // are case-sensitive here).
  ASSERT_FALSE(responder().file_dialogs.empty());
  EXPECT_TRUE(std::filesystem::equivalent(responder().file_dialogs.back().initial_dir, Path("Post")));
  EXPECT_EQ(offset, "0.12");
  CutPost saved;
  std::string error;
  ASSERT_TRUE(saved.Load(Path("Post/OLD.cp8"), error)) << error;
  EXPECT_FALSE(saved.Upgraded());
  EXPECT_TRUE(saved.Image() == MakeDefaultCutPost().Image());
  std::ifstream again(old, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
  EXPECT_GE(Named<platform::ComboBox>("cutPostCombo").Items().IndexOf("OLD.cp8"), 0);
}

// The work offsets on the CUT command tab: G54 belongs to the start
// command; G55 is defined outside the job, and chosen during the job it
// moves the origin, the wire position and the NC coordinates. An offset
// not set is refused; clearing empties the table but keeps the job's origin.
TEST_F(CutWindow, WorkOffsetsChosenDuringTheJobMoveItsOrigin) {
  TMDIChild& doc = NewDrawing();
  DrawRectangle(doc);
  Button("G54cButton").Click();
  ASSERT_FALSE(responder().shown.empty());
  EXPECT_EQ(responder().shown.back().text, Jp("G54は開始時に決定されます。"));
  EXPECT_NE(form().CurrentCommand, -54);
  Button("G55cButton").Click();
  EXPECT_EQ(form().CurrentCommand, -55);
  Type("10,5");
  ASSERT_EQ(WorkOffsets()[1].Set, 1);

  Button("cutGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 1);
  const auto images = [&](const char* suffix) {
    std::vector<int> out;
    for (int n = 54; n <= 59; ++n) out.push_back(Button(("G" + std::to_string(n) + suffix).c_str()).ImageIndex());
    return out;
  };
  EXPECT_EQ(images("cButton"), (std::vector<int>{2, 1, 0, 0, 0, 0}));
  EXPECT_EQ(images("Button"), images("cButton"));
  const int beeps = responder().beeps;
  Button("G56cButton").Click();
  EXPECT_EQ(responder().beeps, beeps + 1);
  EXPECT_EQ(CamJob().CurrentWorkOffset, 54);

  const int command = form().CurrentCommand;
  Button("G55cButton").Click();
  EXPECT_EQ(CamJob().CurrentWorkOffset, 55);
  EXPECT_EQ(form().CurrentCommand, command) << "no command is started during a job";
  EXPECT_EQ(CamJob().OriginX, 10);
  EXPECT_EQ(CamJob().OriginY, 5);
  EXPECT_EQ(CamJob().ToolX, 10);
  EXPECT_EQ(doc.UserOrigin.x, 10);
  EXPECT_EQ(images("cButton"), (std::vector<int>{1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(images("Button"), images("cButton"));
  // G54 is the job's start origin (0, 0) and can be chosen back.
  Button("G54cButton").Click();
  EXPECT_EQ(CamJob().CurrentWorkOffset, 54);
  EXPECT_EQ(CamJob().OriginX, 0);
  Button("G55cButton").Click();

  Button("cutCloseContButton").Click();
  ClickAt(10, 0);
  Type("20,-5");
  ASSERT_EQ(CamJob().Stages.size(), 1u);
  EXPECT_EQ(Named<platform::StringGrid>("CutGrid").Cells(3, 0), "G55");

  // Clearing: every entry and hint goes, G54 shows set; the job's origin stays.
  responder().QueueAnswer(platform::IDOK);
  Button("WorkNoClearButtonC").Click();
  EXPECT_EQ(WorkOffsets()[1].Set, 0);
  EXPECT_EQ(CamJob().CurrentWorkOffset, 54);
  EXPECT_EQ(CamJob().OriginX, 10);
  EXPECT_EQ(images("cButton"), (std::vector<int>{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Button("G55cButton").Hint(), "");

  const std::vector<std::string> file = WriteProgram(doc, "g55.nc");
  ASSERT_GT(file.size(), 5u);
  EXPECT_EQ(file[3], "G00X10.0Y-10.0");  // the start hole (20, -5) from (10, 5)
  EXPECT_EQ(file[5], "G01G41X10.0Y-5.0D01");
}

// The boxes of the CUT command tab: "@0"-"@4" in the post's lines become
// the value boxes' texts (a clear button empties its box), the ticked
// offset code replaces the post's D number, and a ticked angle is written
// as an A word where the wire offset goes on and A0 where it goes off.
TEST_F(CutWindow, TheValueAngleAndOffsetCodeBoxesGoIntoTheProgram) {
  TMDIChild& doc = NewDrawing();
  DrawRectangle(doc);
  ChoosePost("values.cp8");
  Named<platform::Edit>("cutVal0").SetText("X0");
  Named<platform::Edit>("cutVal1").SetText("7");
  Named<platform::Edit>("cutVal2").SetText("unused");
  Button("CutVal2Button").Click();
  EXPECT_EQ(Named<platform::Edit>("cutVal2").Text(), "");
  EXPECT_TRUE(Named<platform::CheckBox>("DcodeCheck").Checked());
  EXPECT_TRUE(Named<platform::CheckBox>("AcodeCheck").Checked());
  Named<platform::Edit>("DcodeEdit").SetText("7");
  Named<platform::Edit>("AcodeEdit").SetText("1.5");
  Button("cutGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 1);
  Button("cutCloseContButton").Click();
  ClickAt(10, 0);
  Type("20,-5");
  responder().QueueAnswer(platform::IDOK);
  Button("cutOp1Button").Click();
  // Unticked, the box is greyed and the post's number and no angle return.
  Named<platform::CheckBox>("DcodeCheck").Click();
  EXPECT_FALSE(Named<platform::Edit>("DcodeEdit").Enabled());
  Named<platform::CheckBox>("AcodeCheck").Click();
  EXPECT_FALSE(Named<platform::Edit>("AcodeEdit").Enabled());
  Button("cutCloseContButton").Click();
  ClickAt(10, 0);
  Type("20,-6");
  ASSERT_EQ(CamJob().Stages.size(), 3u);
  const std::vector<std::string> file = WriteProgram(doc, "values.nc");
  EXPECT_NE(std::find(file.begin(), file.end(), "M7"), file.end()) << "the option line's @1";
  ASSERT_GT(file.size(), 4u);
  EXPECT_EQ(file[3], "(X0/7@)");
  std::vector<std::string> on, off;
  for (const std::string& l : file) {
    if (l.rfind("G01G4", 0) == 0) on.push_back(l);
    if (l.rfind("G40", 0) == 0) off.push_back(l);
  }
  EXPECT_EQ(on, (std::vector<std::string>{"G01G41X20.0Y0.0A1.5D07", "G01G41X20.0Y0.0D01"}));
  ASSERT_EQ(off.size(), 2u);
  EXPECT_EQ(off[0].substr(off[0].size() - 4), "A0.0");
  EXPECT_EQ(off[1].find('A'), std::string::npos);
}

// Shift and a click in the first column of the CUT stage grid drag a row;
// the program follows the grid, every column moving with its row.
TEST_F(CutWindow, DraggingAStageRowReordersTheProgram) {
  TMDIChild& doc = NewDrawing();
  DrawRectangle(doc);
  Button("cutGoButton").Click();
  Button("cutCloseContButton").Click();
  ClickAt(10, 0);
  Type("20,-5");
  Button("cutInitButton").Click();
  Type("-10,-10");
  ASSERT_EQ(CamJob().GridRows, (std::vector<int>{0, 1}));
  auto& grid = Named<platform::StringGrid>("CutGrid");
  const std::string length = grid.Cells(2, 0);
  grid.ClickCell(0, 0, platform::ssShift);
  const platform::TRect r = grid.CellRect(1, 1);
  grid.DragDropHere((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  EXPECT_EQ(CamJob().GridRows, (std::vector<int>{1, 0}));
  EXPECT_EQ(grid.Cells(0, 1), "0");
  EXPECT_EQ(grid.Cells(2, 1), length);
  const int beeps = responder().beeps;
  grid.ClickCell(0, 0, platform::ssShift);
  const platform::TRect own = grid.CellRect(1, 0);
  grid.DragDropHere((own.Left + own.Right) / 2, (own.Top + own.Bottom) / 2);
  EXPECT_EQ(responder().beeps, beeps + 1) << "a drop on its own row";
  const std::vector<std::string> file = WriteProgram(doc, "moved.nc");
  const auto initial = std::find(file.begin(), file.end(), "G00X-10.0Y-10.0");
  const auto hole = std::find(file.begin(), file.end(), "G00X20.0Y-5.0");
  ASSERT_NE(initial, file.end());
  EXPECT_LT(initial, hole);
}

// 自動穴 cuts each hole once: a circle drawn twice over is one hole, and a
// pick of another hole of a size already cut says so and adds nothing.
TEST_F(CutWindow, AutomaticHolesAreCutOnceAcrossPicksAndDoubledCircles) {
  TMDIChild& doc = NewDrawing();
  const double centres[] = {10, 30, 50};
  for (const double x : centres) doc.AddCircle(1, 0, 1, x, 50, 5, 1);
  doc.AddCircle(1, 0, 1, 30, 50, 5, 1);  // drawn twice over
  Surface().Repaint();
  Button("cutGoButton").Click();
  Button("cutHoleButton").Click();
  ClickAt(10, 55);
  ASSERT_EQ(CamJob().Stages.size(), 3u);
  responder().shown.clear();
  ClickAt(50, 55);
  ClickAt(30, 45);
  EXPECT_EQ(CamJob().Stages.size(), 3u);
  ASSERT_EQ(responder().shown.size(), 2u);
  for (const auto& m : responder().shown)
    EXPECT_NE(m.text.find(Jp("この大きさの穴はすでに加工されています。")), std::string::npos) << m.text;
  EXPECT_EQ(Prompt(), Jp("自動穴の円を選択して下さい"));
  // The program cuts each circle once: one wire start-up per hole.
  const std::vector<std::string> program = WriteProgram(doc, "holes.nc");
  WireBackplot plot;
  plot.Run(program, 0.12);
  ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
  std::multiset<double> startUps;
  for (std::size_t i = 0; i < plot.Wire.size(); ++i)
    if (plot.WireSide[i] == 1) startUps.insert(std::round(plot.Wire[i].X1));
  EXPECT_EQ(startUps, (std::multiset<double>{10, 30, 50}));
}

// A wire offset (0.6) wider than the R0.5 fillets of a rounded rectangle:
// where the wire runs in the fillets' hollow (a die, the wire inside), the
// control's compensated radius would be -0.1, so nothing is cut and the
// interference is said; a punch (the wire outside, round the fillets) is
// cut, the wire 0.6 off the outline all round. A hole of R0.5 is refused
// alike.
TEST_F(CutWindow, AWireOffsetWiderThanAFilletIsRefusedWhereTheWireRunsInItsHollow) {
  const double pi = 3.141592653589793;
  const struct {
    const char* Name;
    bool Die;
    const char* StartHole;
    bool Cut;
  } cases[] = {{"die", true, "20,15", false}, {"punch", false, "20,-5", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMDIChild& doc = NewDrawing();
    // 40 x 30, its corners rounded R0.5, counter-clockwise from (0.5, 0).
    doc.AddLine(1, 0, 1, 0.5, 0, 39.5, 0, 1);
    doc.AddArc(1, 0, 1, 39.5, 0.5, 0.5, -pi / 2, 0, 1);
    doc.AddLine(1, 0, 1, 40, 0.5, 40, 29.5, 1);
    doc.AddArc(1, 0, 1, 39.5, 29.5, 0.5, 0, pi / 2, 1);
    doc.AddLine(1, 0, 1, 39.5, 30, 0.5, 30, 1);
    doc.AddArc(1, 0, 1, 0.5, 29.5, 0.5, pi / 2, pi, 1);
    doc.AddLine(1, 0, 1, 0, 29.5, 0, 0.5, 1);
    doc.AddArc(1, 0, 1, 0.5, 0.5, 0.5, pi, 3 * pi / 2, 1);
    doc.AddCircle(1, 0, 1, 60, 50, 0.5, 1);
    Surface().Repaint();
    ChoosePost("wide.cp8");
    Button("cutGoButton").Click();
    ASSERT_EQ(CamJob().CamMode, 1);
    if (c.Die) {
      Button("cutToRightButton").Click();
      Button("cutG42Button").Click();
    }
    Button("cutCloseContButton").Click();
    ClickAt(10, 0);
    responder().shown.clear();
    Type(c.StartHole);
    if (!c.Cut) {
      ASSERT_EQ(responder().shown.size(), 1u);
      EXPECT_NE(responder().shown[0].text.find(Jp("工具が干渉します。")), std::string::npos) << responder().shown[0].text;
      EXPECT_TRUE(CamJob().Stages.empty());
      EXPECT_EQ(Prompt(), Jp("輪郭要素を選択して下さい"));
      // The R0.5 hole: the wire (inside it) does not fit either.
      Button("cutHoleButton").Click();
      responder().shown.clear();
      ClickAt(60, 50.5);
      ASSERT_EQ(responder().shown.size(), 1u);
      EXPECT_NE(responder().shown[0].text.find(Jp("工具が干渉します。")), std::string::npos) << responder().shown[0].text;
      EXPECT_TRUE(CamJob().Stages.empty());
      EndJobWithNothingListed();
      continue;
    }
    EXPECT_TRUE(responder().shown.empty());
    ASSERT_EQ(CamJob().Stages.size(), 1u);
    const std::vector<std::string> program = WriteProgram(doc, "rounded.nc");
    WireBackplot plot;
    plot.Run(program, 0.6);
    ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
    int checked = 0;
    for (std::size_t i = 0; i < plot.Wire.size(); ++i) {
      if (plot.WireSide[i] != 2) continue;
      for (const auto& [x, y] : Backplot::Sample(plot.Wire[i], 0.1)) {
        // Outside the rounded rectangle: 0.5 beyond the inner one's edge.
        const double dx = std::max({0.5 - x, 0.0, x - 39.5}), dy = std::max({0.5 - y, 0.0, y - 29.5});
        ASSERT_NEAR(std::hypot(dx, dy), 0.5 + 0.6, 0.001) << x << "," << y;
        ++checked;
      }
    }
    EXPECT_GT(checked, 1000);
  }
}

// A die and a punch with a slot as wide as the wire (twice the 0.12
// offset) and 0.001 under or over it. The control offsets the slot's sides
// towards each other: under the wire's width its offset of the slot's end
// runs backwards and the wire cuts into both sides, so the chain is refused
// with the interference message; exactly the width or over, it is cut and
// the wire runs 0.12 from every line, into the slot.
TEST_F(CutWindow, ASlotNarrowerThanTheWireIsRefusedAndOneAsWideIsCut) {
  const struct {
    bool Die;
    double Width;
    bool Cut;
  } cases[] = {{true, 0.239, false}, {true, 0.24, true}, {true, 0.241, true},
               {false, 0.239, false}, {false, 0.24, true}, {false, 0.241, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Die ? "die " : "punch ") + std::to_string(c.Width));
    TMDIChild& doc = NewDrawing();
    // 40 x 30.123457 counter-clockwise, a slot from (20, top) to (20 + w, top)
    // going 8 up (a die's opening reaching out) or down (into a punch).
    const double top = 30.123457, w = c.Width, deep = c.Die ? top + 8 : top - 8;
    const double pts[][2] = {{0, 0}, {40, 0}, {40, top}, {20 + w, top}, {20 + w, deep}, {20, deep}, {20, top}, {0, top}};
    for (int i = 0; i < 8; ++i) doc.AddLine(1, 0, 1, pts[i][0], pts[i][1], pts[(i + 1) % 8][0], pts[(i + 1) % 8][1], 1);
    Surface().Repaint();
    Button("cutGoButton").Click();
    ASSERT_EQ(CamJob().CamMode, 1);
    Button("cutCloseContButton").Click();
    ClickAt(10, 0);
    responder().shown.clear();
    Type(c.Die ? "15,5" : "15,-5");  // left + G41: inside for a die, outside for a punch
    if (!c.Cut) {
      ASSERT_EQ(responder().shown.size(), 1u);
      EXPECT_NE(responder().shown[0].text.find(Jp("工具が干渉します。")), std::string::npos) << responder().shown[0].text;
      EXPECT_NE(responder().shown[0].text.find("0.240"), std::string::npos) << responder().shown[0].text;
      EXPECT_TRUE(CamJob().Stages.empty());
      EXPECT_EQ(Prompt(), Jp("輪郭要素を選択して下さい"));
      EndJobWithNothingListed();
      continue;
    }
    EXPECT_TRUE(responder().shown.empty());
    ASSERT_EQ(CamJob().Stages.size(), 1u);
    const std::vector<std::string> program = WriteProgram(doc, "slot.nc");
    WireBackplot plot;
    plot.Run(program, 0.12);
    ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
    const auto outline = [&](double x, double y) {
      double best = 1e300;
      for (int i = 0; i < 8; ++i) {
        const double x1 = pts[i][0], y1 = pts[i][1], x2 = pts[(i + 1) % 8][0], y2 = pts[(i + 1) % 8][1];
        const double dx = x2 - x1, dy = y2 - y1;
        const double t = std::clamp(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(x - x1 - t * dx, y - y1 - t * dy));
      }
      return best;
    };
    int checked = 0;
    double deepest = c.Die ? -1e300 : 1e300;
    for (std::size_t i = 0; i < plot.Wire.size(); ++i) {
      if (plot.WireSide[i] != 2) continue;
      for (const auto& [x, y] : Backplot::Sample(plot.Wire[i], 0.05)) {
        ASSERT_NEAR(outline(x, y), 0.12, 0.001) << x << "," << y;
        if (x > 19.5 && x < 20.8 && y > 10) deepest = c.Die ? std::max(deepest, y) : std::min(deepest, y);
        ++checked;
      }
    }
    EXPECT_GT(checked, 1000);
    // The wire goes down the slot to its end.
    EXPECT_NEAR(deepest, c.Die ? deep - 0.12 : deep + 0.12, 0.001);
  }
}

// The same slot along an open chain, the wire on its left (G41) or right
// (G42): opening to the wire's side and under the wire's width, the
// control's offset of the slot's end runs backwards and the wire cuts into
// both sides, so the chain is refused as a closed one is; as wide or wider
// it is cut, the wire 0.12 from every line and down to the slot's end.
// Opening to the other side it is a tab the wire goes round, however
// narrow.
TEST_F(CutWindow, ASlotNarrowerThanTheWireAlongAnOpenChainIsRefused) {
  const struct {
    double Width;
    bool TowardsWire;
    bool G42;
    bool Cut;
  } cases[] = {{0.239, true, false, false}, {0.24, true, false, true}, {0.241, true, false, true},
               {0.239, false, false, true}, {0.239, true, true, false}, {0.239, false, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + (c.TowardsWire ? " slot" : " tab") + (c.G42 ? " G42" : " G41"));
    TMDIChild& doc = NewDrawing();
    // The wire above the line with G41, below it with G42.
    const double wireSide = c.G42 ? -1 : 1;
    const double w = c.Width, deep = c.TowardsWire ? -8 * wireSide : 8 * wireSide;
    const double pts[][2] = {{0, 0}, {20, 0}, {20, deep}, {20 + w, deep}, {20 + w, 0}, {40, 0}};
    for (int i = 0; i + 1 < 6; ++i) doc.AddLine(1, 0, 1, pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1], 1);
    Surface().Repaint();
    Button("cutGoButton").Click();
    ASSERT_EQ(CamJob().CamMode, 1);
    if (c.G42) Button("cutG42Button").Click();
    Button("cutOpenButton").Click();
    ClickAt(10, 1);  // above the first line: the travel runs on towards the slot
    responder().shown.clear();
    Type(c.G42 ? "-5,-2" : "-5,2");
    Type(c.G42 ? "45,-2" : "45,2");
    if (!c.Cut) {
      ASSERT_EQ(responder().shown.size(), 1u);
      EXPECT_NE(responder().shown[0].text.find(Jp("工具が干渉します。")), std::string::npos) << responder().shown[0].text;
      EXPECT_NE(responder().shown[0].text.find("0.240"), std::string::npos) << responder().shown[0].text;
      EXPECT_TRUE(CamJob().Stages.empty());
      EXPECT_EQ(Prompt(), Jp("開輪郭要素を選択して下さい"));
      EndJobWithNothingListed();
      continue;
    }
    EXPECT_TRUE(responder().shown.empty());
    ASSERT_EQ(CamJob().Stages.size(), 1u);
    const std::vector<std::string> program = WriteProgram(doc, "open-slot.nc");
    WireBackplot plot;
    plot.Run(program, 0.12);
    ASSERT_TRUE(plot.Errors.empty()) << plot.Errors.front();
    const auto chain = [&](double x, double y) {
      double best = 1e300;
      for (int i = 0; i + 1 < 6; ++i) {
        const double x1 = pts[i][0], y1 = pts[i][1], dx = pts[i + 1][0] - x1, dy = pts[i + 1][1] - y1;
        const double t = std::clamp(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(x - x1 - t * dx, y - y1 - t * dy));
      }
      return best;
    };
    int checked = 0;
    double lowest = 1e300, highest = -1e300;
    for (std::size_t i = 0; i < plot.Wire.size(); ++i) {
      if (plot.WireSide[i] != 2) continue;
      for (const auto& [x, y] : Backplot::Sample(plot.Wire[i], 0.05)) {
        ASSERT_NEAR(chain(x, y), 0.12, 0.001) << x << "," << y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        ++checked;
      }
    }
    EXPECT_GT(checked, 500);
    // Down the slot to 0.12 short of its end, or over the tab 0.12 beyond its top.
    const double reach = deep + (deep < 0 ? 1 : -1) * (c.TowardsWire ? 0.12 : -0.12);
    EXPECT_NEAR(deep < 0 ? lowest : highest, reach, 0.001);
  }
}

// The A (taper angle) and D (offset code) boxes: a ticked box whose value
// lies outside its range is refused with the range when the start hole is
// given (and at CUT終了), nothing cut; mended, the values are written.
TEST_F(CutWindow, BadAngleAndOffsetCodeBoxesAreRefusedWithTheirRange) {
  const struct {
    const char* Name;
    const char* Angle;
    const char* Code;
    const char* Message;
  } cases[] = {
      {"a taper of 50 degrees", "50", "7", "角度の値がおかしい。(-45～45)"},
      {"an angle that is no number", "1.5x", "7", "角度の値がおかしい。(-45～45)"},
      {"an offset code that is no number", "1.5", "abc", "補正コードの値がおかしい。(0～999)"},
      {"an offset code of 1000", "1.5", "1000", "補正コードの値がおかしい。(0～999)"},
      {"an offset code with a fraction", "1.5", "7.5", "補正コードの値がおかしい。(0～999)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMDIChild& doc = NewDrawing();
    DrawRectangle(doc);
    Named<platform::Edit>("AcodeEdit").SetText(c.Angle);
    Named<platform::Edit>("DcodeEdit").SetText(c.Code);
    Button("cutGoButton").Click();
    Button("cutCloseContButton").Click();
    ClickAt(10, 0);
    responder().shown.clear();
    Type("20,-5");
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_NE(responder().shown[0].text.find(Jp(c.Message)), std::string::npos) << responder().shown[0].text;
    EXPECT_TRUE(CamJob().Stages.empty());
    EXPECT_EQ(Prompt(), Jp("開始穴位置を入力して下さい"));
    // CUT終了 refuses the box too, and the job goes on.
    responder().shown.clear();
    Button("cutStopButton").Click();
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_NE(responder().shown[0].text.find(Jp(c.Message)), std::string::npos);
    EXPECT_EQ(CamJob().CamMode, 1);
    // Mended, the start hole is taken and the values are written.
    Named<platform::Edit>("AcodeEdit").SetText("-1.5");
    Named<platform::Edit>("DcodeEdit").SetText("7");
    Type("20,-5");
    ASSERT_EQ(CamJob().Stages.size(), 1u);
    const std::vector<std::string> file = WriteProgram(doc, "boxes.nc");
    EXPECT_NE(std::find(file.begin(), file.end(), "G01G41X20.0Y0.0A-1.5D07"), file.end());
  }
}

// Ending a job whose stages were all deleted from the grid writes nothing
// and says so.
TEST_F(CutWindow, EndingAJobWhoseStagesWereDeletedWritesNothing) {
  NewDrawing();
  Button("cutGoButton").Click();
  Button("cutInitButton").Click();
  Type("100,80");
  auto& grid = Named<platform::StringGrid>("CutGrid");
  ASSERT_EQ(grid.Tag(), 1);
  grid.SetRow(0);
  responder().QueueAnswer(platform::IDYES);
  Button("cutDeleteButton").Click();
  ASSERT_TRUE(CamJob().GridRows.empty());
  EndJobWithNothingListed();
  for (const auto& f : std::filesystem::directory_iterator(dir_)) EXPECT_NE(f.path().extension(), ".nc") << f.path();
}

// The end of a job brings back the command tab and the tool-panel tab the
// user was on when it began, not the line tab, whose buttons would then lie
// under the pointer.
TEST_F(CutWindow, TheJobsEndReturnsToTheTabsTheUserWasOn) {
  TMDIChild& doc = NewDrawing();
  DrawRectangle(doc);
  platform::PageControl& commands = *controls().CommandPanel;
  for (int i = 0; i < commands.PageCount(); ++i)
    if (commands.Pages(i)->Name() == "CutMainTab") commands.SetActivePage(commands.Pages(i));
  ASSERT_EQ(commands.ActivePage()->Name(), "CutMainTab");
  platform::TabSheet* panel = form().ToolPanelTabs->ActivePage();
  ASSERT_NE(panel, nullptr);
  Button("cutGoButton").Click();
  EXPECT_EQ(form().ToolPanelTabs->ActivePage()->Name(), "CutTab");
  Button("cutCloseContButton").Click();
  ClickAt(10, 0);
  Type("20,-5");
  WriteProgram(doc, "tabs.nc");
  EXPECT_EQ(commands.ActivePage()->Name(), "CutMainTab");
  EXPECT_EQ(form().ToolPanelTabs->ActivePage(), panel);
}

}  // namespace
}  // namespace qz
