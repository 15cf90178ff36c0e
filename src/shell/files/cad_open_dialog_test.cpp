// File > Open through the real main window with the preview at the right of
// the open dialog: moving over the files shows each drawing; a file no
// preview reads, a folder or a missing name keep what was shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/mdi_child.h"
#include "files/drawing_file_v4.h"
#include "files/drawing_file_v8.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/binary_stream.h"
#include "shell/files/cad_open_dialog.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/window/main_form.h"
#include "shell/files/preview_pane_test_support.h"
#include "shell/window/program_window_fixture.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing_support::PreviewAt;
using testing_support::PreviewHintXY;
using testing_support::SamePreview;

// Pixels that are neither the white background nor the silver grid.
bool IsInk(platform::TColor c) {
  c &= 0xFFFFFF;
  return c != 0xFFFFFF && c != 0xC0C0C0;
}

int DialogInk(const platform::Bitmap& b) {
  int ink = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) ink += IsInk(b.GetPixel(x, y));
  return ink;
}

class CadOpenDialogTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
  }
  void OpenThrough(std::vector<std::string> moves, const std::string& confirm,
                   std::vector<platform::FilePreviewPane::PaneMouse> mouse = {}) {
    platform::DialogAnswer answer;
    answer.selections = std::move(moves);
    answer.preview_mouse = std::move(mouse);
    answer.text = confirm;
    answer.ok = !confirm.empty();
    responder().QueueDialog(answer);
    auto* a = dynamic_cast<platform::Action*>(form().FindComponent("AcFileOpen"));
    ASSERT_NE(a, nullptr);
    a->Execute();
    platform::Application::ProcessMessages();
  }
  // A drawing of a large cross on its first page and a far line on its second.
  std::string CrossDrawing(const std::string& name) {
    TMDIChild doc;
    doc.AddLine(0, 0, 1, -50, 0, 50, 0, 0);
    doc.AddLine(0, 0, 1, 0, -50, 0, 50, 0);
    doc.AddPage("2");
    doc.CurrentPage = 1;
    doc.AddLine(0, 0, 1, 1000, 1000, 2000, 1000, 0);
    const std::string path = Path(name);
    EXPECT_EQ(1, WriteDrawingV8(doc, path));
    return path;
  }
};

TEST_F(CadOpenDialogTest, PreviewFollowsTheSelectionAndTheDrawingOpens) {
  const std::string cross = CrossDrawing("cross.ra8");
  fs::copy_file(cross, Path("CAPS.RA8"));
  std::ofstream(Path("other.dwg")) << "not read by the preview";
  const int before = form().MDIChildCount();

  OpenThrough({cross, Path("other.dwg"), dir_.string(), Path("gone.ra8"), Path("CAPS.RA8")}, cross);

  const auto& shots = responder().side_previews;
  ASSERT_EQ(6u, shots.size());
  // The cross fills the panel (fitted to the first page only: the far line
  // of page 2 would shrink it to a dot); both strokes pass the centre.
  const platform::Bitmap& first = shots[0];
  EXPECT_GT(DialogInk(first), 300);
  const int cx = first.Width() / 2, cy = first.Height() / 2;
  int centreInk = 0;
  for (int d = -3; d <= 3; ++d)
    for (int e = -3; e <= 3; ++e) centreInk += IsInk(first.GetPixel(cx + d, cy + e));
  EXPECT_GT(centreInk, 0);
  // A .dwg, a folder and a missing file leave the picture; the capitals
  // extension previews as the small one.
  for (std::size_t i = 1; i < shots.size(); ++i) EXPECT_TRUE(SamePreview(first, shots[i])) << i;

  // The dialog is the main window's open dialog, and the chosen drawing opened.
  ASSERT_FALSE(responder().file_dialogs.empty());
  EXPECT_NE(nullptr, responder().file_dialogs.back().side_preview);
  EXPECT_EQ(before + 1, form().MDIChildCount());
}

TEST_F(CadOpenDialogTest, ForeignDrawingsAndSymbolsPreviewAndCancelOpensNothing) {
  const std::string dxf = QZ_SHARED_TESTDATA "/dwg-dxf/example_2000.dxf";
  if (!fs::exists(dxf)) GTEST_SKIP() << "shared test data not present";
  const std::string cross = CrossDrawing("cross.ra8");
  const int before = form().MDIChildCount();
  OpenThrough({cross, dxf}, "");
  const auto& shots = responder().side_previews;
  ASSERT_EQ(2u, shots.size());
  EXPECT_GT(DialogInk(shots[1]), 300);
  EXPECT_FALSE(SamePreview(shots[0], shots[1]));
  EXPECT_EQ(before, form().MDIChildCount());
}

TEST_F(CadOpenDialogTest, DrawingPreviewShowsItsFrameFromTheSettingsFolder) {
  // An empty drawing whose page names a frame of the settings' frame folder.
  fs::create_directories(Path("frames"));
  ConfigDlg->TitleFolder = Path("frames");
  platform::BinaryWriter frame;
  frame.WriteBytes("QZTITLE V8", 10);
  frame.WriteU8(0);
  for (auto [x1, y1, x2, y2] : {std::array<double, 4>{0, 0, 400, 0}, {400, 0, 400, 280}}) {
    frame.WriteU8(1), frame.WriteU8(0), frame.WriteU8(0), frame.WriteU8(1);
    frame.WriteI16(0), frame.WriteI16(0);
    for (int i = 0; i < 8; ++i) frame.WriteU8(0);
    for (double d : {x1, y1, x2, y2, 0.0}) frame.WriteDouble(d);
  }
  std::ofstream(Path("frames/BOX.WK8"), std::ios::binary) << frame.data();
  TMDIChild framed, bare;
  framed.Pages[0].FrameFile = "BOX.WK8";
  bare.Pages[0].FrameFile = "NONE.WK8";
  ASSERT_EQ(1, WriteDrawingV8(framed, Path("framed.ra8")));
  ASSERT_EQ(1, WriteDrawingV8(bare, Path("bare.ra8")));

  OpenThrough({Path("framed.ra8"), Path("bare.ra8")}, "");
  const auto& shots = responder().side_previews;
  ASSERT_EQ(2u, shots.size());
  EXPECT_GT(DialogInk(shots[0]), 200);  // the frame, in its colour
  EXPECT_EQ(0, DialogInk(shots[1]));    // nothing but the grid
}

TEST_F(CadOpenDialogTest, ShiftHeldInvertsTheLayerSettingForOneFile) {
  const std::string content =
      "  0\nSECTION\n  2\nENTITIES\n"
         "  0\nLINE\n  8\nA\n 10\n0\n 20\n0\n 11\n10\n 21\n0\n"
         "  0\nLINE\n  8\nB\n 10\n0\n 20\n5\n 11\n10\n 21\n5\n  0\nENDSEC\n  0\nEOF\n";
  int n = 0;
  struct Case {
    bool setting, shift;
    bool layers;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.setting) + " shift " + std::to_string(c.shift));
    // A file of its own each time: an open file would only be brought forward.
    const std::string dxf = Path("two layers " + std::to_string(++n) + ".dxf");
    std::ofstream(dxf, std::ios::binary) << content;
    ConfigDlg->ReadLayerOpen = c.setting;
    platform::Application::SetHeadlessKeyboardState(c.shift ? static_cast<platform::ShiftState>(platform::ssShift) : 0u);
    OpenThrough({}, dxf);
    platform::Application::SetHeadlessKeyboardState(0);
    TMDIChild* doc = ActiveDrawingWindow();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(c.layers, doc->Pages[0].Layers.size() > 1) << doc->Pages[0].Layers.size();
    EXPECT_EQ(2, doc->ElementCount);
  }
}

using Mouse = testing_support::PaneMouse;

TEST_F(CadOpenDialogTest, PreviewZoomsWithTheWheelPansWithTheMiddleButtonAndFitsFromItsMenu) {
  const std::string cross = CrossDrawing("cross.ra8");
  using K = Mouse::Kind;
  const auto middle = platform::MouseButton::mbMiddle;
  // The pane is 292 x 300: its view centre is (146, 152), the cross's
  // centre (the origin) 2 pixels above it.
  OpenThrough({cross}, "",
              {PreviewAt(K::Move, 146, 150), PreviewAt(K::Move, 200, 120), PreviewAt(K::Wheel, 200, 120, {}, 120), PreviewAt(K::Move, 200, 120),
               PreviewAt(K::Move, 146, 150), PreviewAt(K::Down, 100, 100, middle), PreviewAt(K::Move, 130, 100), PreviewAt(K::Up, 130, 100, middle),
               PreviewAt(K::Move, 146, 150)});
  const auto& hints = responder().side_preview_hints;
  const auto& cursors = responder().side_preview_cursors;
  ASSERT_EQ(9u, hints.size());
  EXPECT_EQ("X0.00 Y0.00", hints[0]);
  // The point under the cursor stays where it is while the wheel zooms in.
  const auto before = PreviewHintXY(hints[1]), after = PreviewHintXY(hints[3]);
  EXPECT_GT(before.first, 5);
  EXPECT_GT(before.second, 5);
  EXPECT_NEAR(before.first, after.first, 0.5);
  EXPECT_NEAR(before.second, after.second, 0.5);
  // ... and the rest of the drawing moved away from it: the centre is no
  // longer the origin but a third of the way towards that point.
  const auto centre = PreviewHintXY(hints[4]);
  EXPECT_NEAR(before.first / 3, centre.first, 0.5);
  EXPECT_NEAR(before.second / 3, centre.second, 0.5);
  // The middle button drags the drawing with the four-way cursor.
  EXPECT_EQ(platform::crSizeAll, cursors[5]);
  EXPECT_EQ(platform::crSizeAll, cursors[6]);
  EXPECT_EQ(platform::crDefault, cursors[7]);
  const auto dragged = PreviewHintXY(hints[8]);
  EXPECT_LT(dragged.first, centre.first - 5);  // 30 pixels to the right: the centre shows a point further left
  EXPECT_NEAR(centre.second, dragged.second, 0.01);
  // Zoomed in, the cross reaches further than the fitted one.
  const auto& shots = responder().side_previews;
  ASSERT_EQ(2u, shots.size());
  EXPECT_FALSE(SamePreview(shots[0], shots[1]));

  // The pane's menu holds "AutoScale(&A)", which fits the drawing again.
  auto* dialog = dynamic_cast<TCADOpenDialog*>(form().FindComponent("CADOpenDialog"));
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(std::vector<std::string>{"AutoScale(&A)"}, dialog->PreviewMenu());
  responder().Reset();
  Mouse fit;
  fit.kind = K::Menu;
  fit.item = 0;
  OpenThrough({cross}, "", {PreviewAt(K::Wheel, 20, 20, {}, -120), PreviewAt(K::Down, 10, 10, middle), PreviewAt(K::Move, 90, 40), fit});
  ASSERT_EQ(2u, responder().side_previews.size());
  EXPECT_TRUE(SamePreview(responder().side_previews[0], responder().side_previews[1]));
}

TEST_F(CadOpenDialogTest, VersionFourDrawingPreviewsItsFirstPage) {
  // Saved in version 4 by the program's writer: a cross on page 0, a far line on page 1.
  TMDIChild doc;
  doc.AddLine(0, 0, 1, -50, 0, 50, 0, 0);
  doc.AddLine(0, 0, 1, 0, -50, 0, 50, 0);
  doc.AddPage("2");
  doc.CurrentPage = 1;
  doc.AddLine(0, 0, 1, 1000, 1000, 2000, 1000, 0);
  WriteDrawingV4(doc, Path("old.do4"));
  const std::string cross = CrossDrawing("cross.ra8");
  OpenThrough({Path("old.do4"), cross}, "");
  const auto& shots = responder().side_previews;
  ASSERT_EQ(2u, shots.size());
  EXPECT_GT(DialogInk(shots[0]), 300);
  EXPECT_TRUE(SamePreview(shots[0], shots[1]));  // the same cross as the version-8 drawing's
}

// The box around the ink of a picture: width and height.
std::pair<int, int> InkBox(const platform::Bitmap& b) {
  int x0 = b.Width(), y0 = b.Height(), x1 = -1, y1 = -1;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (IsInk(b.GetPixel(x, y))) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  return {x1 - x0 + 1, y1 - y0 + 1};
}

TEST_F(CadOpenDialogTest, AFileTooLargeForAGlanceIsNotReadAndThePaneSaysWhy) {
  // A drawing of one upright line previews as that line. Grown sparsely
  // past what a preview reads (and past what File > Open reads), it is not
  // read: the pane shows a line of text instead (ink wider than high), not
  // the line and not the cross shown before.
  TMDIChild doc;
  doc.AddLine(0, 0, 1, 0, 0, 0, 10, 0);
  const std::string small = Path("small.ra8");
  ASSERT_EQ(1, WriteDrawingV8(doc, small));
  const std::string large = Path("large.ra8"), huge = Path("huge.ra8");
  fs::copy_file(small, large);
  fs::copy_file(small, huge);
  fs::resize_file(large, std::uintmax_t{80} << 20);
  fs::resize_file(huge, std::uintmax_t{2} << 30);
  const std::string cross = CrossDrawing("cross.ra8");
  OpenThrough({cross, small, large, cross, huge}, "");
  const auto& shots = responder().side_previews;
  ASSERT_EQ(5u, shots.size());
  EXPECT_GT(DialogInk(shots[0]), 300);
  const auto line = InkBox(shots[1]);
  EXPECT_GT(line.second, line.first);
  for (const std::size_t i : {std::size_t{2}, std::size_t{4}}) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(SamePreview(shots[0], shots[i]));
    const auto notice = InkBox(shots[i]);
    EXPECT_GT(DialogInk(shots[i]), 20);
    EXPECT_GT(notice.first, 2 * notice.second);
  }
  EXPECT_TRUE(SamePreview(shots[2], shots[4]));
}

}  // namespace
}  // namespace qz
