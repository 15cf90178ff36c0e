// File > Open through the real main window: moving over DWG and DWF files
// shows the CAD library's picture of each in the open dialog's preview; a
// file the library cannot read keeps what was shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/control.h"
#include "platform/shell_open.h"
#include "shell/files/cad_open_dialog.h"
#include "shell/files/cad_picture_preview.h"
#include "shell/window/main_form.h"
#include "shell/files/preview_pane_test_support.h"
#include "shell/window/program_window_fixture.h"
#include "support/scratch_folder.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing_support::PreviewAt;
using testing_support::PreviewHintXY;
using testing_support::SamePreview;

int PreviewInk(const platform::Bitmap& b) {
  int ink = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) ink += (b.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  return ink;
}

// Ink in the middle third of the pane: the drawing is fitted, not a dot
// in a corner.
int MiddleInk(const platform::Bitmap& b) {
  int ink = 0;
  for (int y = b.Height() / 3; y < 2 * b.Height() / 3; ++y)
    for (int x = b.Width() / 3; x < 2 * b.Width() / 3; ++x) ink += (b.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  return ink;
}

class CadPicturePreviewTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
  }
  void MoveOver(std::vector<std::string> moves, std::vector<platform::FilePreviewPane::PaneMouse> mouse = {}) {
    platform::DialogAnswer answer;
    answer.selections = std::move(moves);
    answer.preview_mouse = std::move(mouse);
    answer.ok = false;  // cancelled: nothing opens
    responder().QueueDialog(answer);
    auto* a = dynamic_cast<platform::Action*>(form().FindComponent("AcFileOpen"));
    ASSERT_NE(a, nullptr);
    a->Execute();
    platform::Application::ProcessMessages();
  }
};

TEST_F(CadPicturePreviewTest, DwgAndDwfFilesPreviewThroughTheLibraryPicture) {
  const fs::path dwg = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf/sample_2000.dwg";
  const fs::path text = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf/2000/Text.dwg";
  const fs::path dwf = fs::path(QZ_SHARED_TESTDATA) / "dwf/aspose-cad-java/for_layers_test.dwf";
  for (const fs::path& f : {dwg, text, dwf})
    if (!fs::exists(f)) GTEST_SKIP() << "shared test data missing: " << f;
  // A copy with capitals, and a damaged file of each kind.
  fs::copy_file(dwf, Path("LAYERS.DWF"));
  std::ofstream(Path("broken.dwg")) << "AC1015 but nothing after it";
  std::ofstream(Path("broken.dwf")) << "(DWF V06.00)PK";
  const int before = form().MDIChildCount();

  // The mouse over the pane at the end: the last drawing is read whole
  // (a DWG keeping a bitmap preview shows that bitmap until then).
  MoveOver({dwg.string(), Path("broken.dwg"), dwf.string(), Path("broken.dwf"), Path("LAYERS.DWF"), text.string()},
           {PreviewAt(platform::FilePreviewPane::PaneMouse::Move, 5, 5)});

  const auto& shots = responder().side_previews;
  ASSERT_EQ(7u, shots.size());
  // The DWG's lines, circle and text, fitted into the pane.
  EXPECT_GT(PreviewInk(shots[0]), 300);
  EXPECT_GT(MiddleInk(shots[0]), 20);
  // A file the library refuses keeps the picture shown.
  EXPECT_TRUE(SamePreview(shots[0], shots[1]));
  // The DWF sheet is another picture; its damaged namesake keeps it, the
  // capitals copy shows it again.
  EXPECT_GT(PreviewInk(shots[2]), 300);
  EXPECT_FALSE(SamePreview(shots[0], shots[2]));
  EXPECT_TRUE(SamePreview(shots[2], shots[3]));
  EXPECT_TRUE(SamePreview(shots[2], shots[4]));
  // A drawing of one multi-line text (a TrueType style), read when the
  // mouse came over the pane, shows its letters, fitted across the pane.
  const platform::Bitmap& lettered = shots[6];
  EXPECT_FALSE(SamePreview(shots[5], lettered));
  int left = lettered.Width(), right = -1;
  for (int y = 0; y < lettered.Height(); ++y)
    for (int x = 0; x < lettered.Width(); ++x)
      if ((lettered.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) left = std::min(left, x), right = std::max(right, x);
  EXPECT_GT(PreviewInk(lettered), 200);
  EXPECT_GT(right - left, lettered.Width() / 2);
  // Letters, not a box standing for the text: columns between the words
  // and letters hold no ink.
  int blank = 0;
  for (int x = left; x <= right; ++x) {
    bool ink = false;
    for (int y = 0; y < lettered.Height() && !ink; ++y) ink = (lettered.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    blank += !ink;
  }
  EXPECT_GT(blank, 5);  // a frame standing for the text would leave none
  EXPECT_EQ(before, form().MDIChildCount());
}

// A DWG that opens on its paper layout: the preview is the library's
// picture of the sheet, whose windows show the model cut to their frames
// (the same picture drawn by the library in the test, pixel for pixel).
TEST_F(CadPicturePreviewTest, APaperLayoutPreviewsItsSheetWithTheModelInItsWindows) {
  const fs::path dwg = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf/2013/gh44-error.dwg";
  if (!fs::exists(dwg)) GTEST_SKIP() << "shared test data missing: " << dwg;
  MoveOver({dwg.string()});
  const auto& shots = responder().side_previews;
  ASSERT_EQ(1u, shots.size());
  const platform::Bitmap& shot = shots[0];

  auto image = cadlib::CreateCADImageFor(dwg.string());
  image->LoadFromFile(dwg.string());
  ASSERT_NE(image->CurrentLayout(), image->Converter()->GetLayout(0));
  cadlib::TciSHXFontList fonts(Path("Fonts"), "simplex.shx");
  cadlib::TciCADPicture sheet(*image, &fonts);
  cadlib::TciRasterDevice device(shot.Width(), shot.Height());
  sheet.DrawFitted(device);
  platform::Bitmap expected;
  device.ToBitmap(expected);
  EXPECT_GT(PreviewInk(shot), 1000);
  EXPECT_TRUE(SamePreview(shot, expected));
  // The model layout alone is another picture: the sheet is what shows.
  cadlib::TciCADPicture model(*image, &fonts);
  model.SetCurrentLayout(image->Converter()->GetLayout(0));
  model.DrawFitted(device);
  platform::Bitmap whole;
  device.ToBitmap(whole);
  EXPECT_FALSE(SamePreview(shot, whole));
}

using Mouse = testing_support::PaneMouse;

// Pixels of the drawing window's snap mark (orange) in the picture.
int SnapMarkPixels(const platform::Bitmap& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y <= std::min(b.Height() - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(b.Width() - 1, x1); ++x)
      n += (b.GetPixel(x, y) & 0xFFFFFF) == platform::RGB(255, 165, 0);
  return n;
}

struct OraclePoint {
  std::string kind;
  double x, y;
};

// The snap points of the DWG's DXF twin as ezdxf reads them.
std::vector<OraclePoint> EzdxfSnaps(const std::string& dxf, const std::string& out) {
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) return {};
  const auto r = platform::RunProgram({py, QZ_SOURCE_DIR "/src/files/cadpanel/dxf_oracle.py", "snaps", dxf, out}, 120000);
  if (!r.ok || r.exit_code != 0) return {};
  std::vector<OraclePoint> points;
  std::ifstream in(out);
  for (OraclePoint p; in >> p.kind >> p.x >> p.y;) points.push_back(p);
  return points;
}

// The pane's view of the drawing as the program fits it: the library's
// picture of the same file fitted into a pane of the same size.
struct FittedView {
  std::unique_ptr<cadlib::TciCADImage> image;
  std::unique_ptr<cadlib::TciSHXFontList> fonts;
  std::unique_ptr<cadlib::TciCADPicture> picture;
  FittedView(const std::string& path, const std::string& fontFolder, int width, int height) {
    image = cadlib::CreateCADImageFor(path);
    image->LoadFromFile(path);
    fonts = std::make_unique<cadlib::TciSHXFontList>(fontFolder, "simplex.shx");
    picture = std::make_unique<cadlib::TciCADPicture>(*image, fonts.get());
    picture->FitToDevice(width, height);
  }
  std::pair<int, int> Pixel(double x, double y) const {
    const cadlib::TciDevPoint d = picture->View.ToDevice({x, y, 0});
    return {int(std::lround(d.X)), int(std::lround(d.Y))};
  }
};

// Hovering over a DWG's preview: near an end, centre, quadrant or
// insertion point the hint gives that point, as ezdxf reads it from the
// drawing's DXF twin, and the pane marks it; elsewhere the hint gives the
// drawing point under the cursor. (Plain texts offer no point.)
TEST_F(CadPicturePreviewTest, TheCursorNearAnEndCentreQuadrantOrInsertionPointGivesThatPoint) {
  const int w = responder().side_preview_width, h = responder().side_preview_height;
  // Lines, a circle, a text and a light polyline; then an insert, a line,
  // an arc, a circle, a polyline, a text and what the snaps leave out
  // (point, solid, trace, shape, dimension).
  for (const char* name : {"sample_2000", "2000/entities-2d"}) {
    SCOPED_TRACE(name);
    const fs::path dwg = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / (std::string(name) + ".dwg");
    const fs::path twin = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / (std::string(name) + ".dxf");
    for (const fs::path& f : {dwg, twin})
      if (!fs::exists(f)) GTEST_SKIP() << "shared test data missing: " << f;
    const std::vector<OraclePoint> snaps = EzdxfSnaps(twin.string(), Path("snaps.txt"));
    if (snaps.empty()) GTEST_SKIP() << "python3-ezdxf missing: the independent reader is not installed";
    const FittedView view(dwg.string(), Path("Fonts"), w, h);

    // Each point's pixel (the drawing's other points, arrow heads and
    // dimension lines, may lie a pixel away); then a place at least 20
    // pixels from every point; last one pixel left and two down of the
    // first centre, which stays marked in the pane's last picture.
    using K = Mouse::Kind;
    std::vector<Mouse> mouse;
    for (const OraclePoint& p : snaps) {
      const auto [x, y] = view.Pixel(p.x, p.y);
      mouse.push_back(PreviewAt(K::Move, x, y));
    }
    int freeX = -1, freeY = -1;
    for (int y = 20; y < h - 20 && freeX < 0; y += 5)
      for (int x = 20; x < w - 20 && freeX < 0; x += 5) {
        bool clear = true;
        for (const OraclePoint& p : snaps) {
          const auto [px, py] = view.Pixel(p.x, p.y);
          clear = clear && std::max(std::abs(px - x), std::abs(py - y)) >= 20;
        }
        if (clear) freeX = x, freeY = y;
      }
    ASSERT_GE(freeX, 0);
    mouse.push_back(PreviewAt(K::Move, freeX, freeY));
    const auto centre = std::find_if(snaps.begin(), snaps.end(), [](const OraclePoint& p) { return p.kind == "center"; });
    ASSERT_NE(centre, snaps.end());
    const auto [cx, cy] = view.Pixel(centre->x, centre->y);
    mouse.push_back(PreviewAt(K::Move, cx - 1, cy + 2));
    responder().Reset();
    MoveOver({dwg.string()}, mouse);

    const auto& hints = responder().side_preview_hints;
    ASSERT_EQ(mouse.size(), hints.size());
    for (std::size_t i = 0; i < snaps.size(); ++i) {
      SCOPED_TRACE(snaps[i].kind + " " + std::to_string(snaps[i].x) + ", " + std::to_string(snaps[i].y));
      const auto [x, y] = PreviewHintXY(hints[i]);
      EXPECT_NEAR(snaps[i].x, x, 0.006);
      EXPECT_NEAR(snaps[i].y, y, 0.006);
    }
    // Away from every point: the drawing point under the cursor.
    const cadlib::TFPoint under = view.picture->View.ToWorld(freeX, freeY);
    const auto [fx, fy] = PreviewHintXY(hints[snaps.size()]);
    EXPECT_NEAR(under.X, fx, 0.006);
    EXPECT_NEAR(under.Y, fy, 0.006);
    const double pixel = view.picture->View.PixelSize();
    for (const OraclePoint& p : snaps) EXPECT_GT(std::hypot(p.x - fx, p.y - fy), 10 * pixel);
    const auto [lx, ly] = PreviewHintXY(hints.back());
    EXPECT_NEAR(centre->x, lx, 0.006);
    EXPECT_NEAR(centre->y, ly, 0.006);

    // The pane before the mouse has no mark; after it, the mark stands
    // round the centre and nowhere else.
    const auto& shots = responder().side_previews;
    ASSERT_EQ(2u, shots.size());
    EXPECT_EQ(0, SnapMarkPixels(shots[0], 0, 0, w, h));
    const int round = SnapMarkPixels(shots[1], cx - 5, cy - 5, cx + 5, cy + 5);
    EXPECT_GE(round, 20);
    EXPECT_EQ(round, SnapMarkPixels(shots[1], 0, 0, w, h));
  }
}

// The DWG preview takes the panel's mouse: the wheel zooms about the
// cursor, the middle button drags the drawing, and "AutoScale(&A)" fits it
// again.
TEST_F(CadPicturePreviewTest, TheWheelZoomsTheMiddleButtonPansAndTheMenuFitsTheDrawing) {
  const fs::path dwg = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf/sample_2000.dwg";
  if (!fs::exists(dwg)) GTEST_SKIP() << "shared test data missing: " << dwg;
  const int w = responder().side_preview_width, h = responder().side_preview_height;
  const FittedView view(dwg.string(), Path("Fonts"), w, h);
  // An empty place of the drawing, inside the circle (centre 199.68, 24.70,
  // radius 20), 8 units from its centre.
  const auto [x, y] = view.Pixel(199.68 - 8, 24.70 + 3);
  using K = Mouse::Kind;
  const auto middle = platform::MouseButton::mbMiddle;
  MoveOver({dwg.string()}, {PreviewAt(K::Move, x, y), PreviewAt(K::Wheel, x, y, {}, 120), PreviewAt(K::Move, x, y), PreviewAt(K::Wheel, x, y, {}, 120),
                            PreviewAt(K::Move, x, y), PreviewAt(K::Down, x, y, middle), PreviewAt(K::Move, x + 30, y), PreviewAt(K::Up, x + 30, y, middle),
                            PreviewAt(K::Move, x, y)});
  const auto& hints = responder().side_preview_hints;
  const auto& cursors = responder().side_preview_cursors;
  ASSERT_EQ(9u, hints.size());
  const auto before = PreviewHintXY(hints[0]);
  EXPECT_NEAR(199.68 - 8, before.first, 1.0);
  EXPECT_NEAR(24.70 + 3, before.second, 1.0);
  // The point under the cursor stays where it is while the wheel zooms in.
  EXPECT_EQ(hints[0], hints[2]);
  EXPECT_EQ(hints[0], hints[4]);
  // Zoomed in twice (1.5 x 1.5): a 30-pixel drag moves the drawing by
  // 30 / 2.25 fitted pixels.
  EXPECT_EQ(platform::crSizeAll, cursors[5]);
  EXPECT_EQ(platform::crSizeAll, cursors[6]);
  EXPECT_EQ(platform::crDefault, cursors[7]);
  const auto dragged = PreviewHintXY(hints[8]);
  const double shift = 30 / 2.25 * view.picture->View.PixelSize();
  EXPECT_NEAR(before.first - shift, dragged.first, 0.02);
  EXPECT_NEAR(before.second, dragged.second, 0.02);
  const auto& shots = responder().side_previews;
  ASSERT_EQ(2u, shots.size());
  EXPECT_FALSE(SamePreview(shots[0], shots[1]));

  // The menu fits the drawing again: the library's picture of it fitted
  // into the pane (before the mouse the pane showed the file's stored
  // bitmap).
  auto* dialog = dynamic_cast<TCADOpenDialog*>(form().FindComponent("CADOpenDialog"));
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(std::vector<std::string>{"AutoScale(&A)"}, dialog->PreviewMenu());
  responder().Reset();
  Mouse fit;
  fit.kind = K::Menu;
  fit.item = 0;
  MoveOver({dwg.string()}, {PreviewAt(K::Wheel, x, y, {}, -120), PreviewAt(K::Down, 10, 10, middle), PreviewAt(K::Move, 90, 40),
                            PreviewAt(K::Up, 90, 40, middle), fit});
  ASSERT_EQ(2u, responder().side_previews.size());
  cadlib::TciRasterDevice device(w, h);
  view.picture->DrawFitted(device);
  platform::Bitmap fitted;
  device.ToBitmap(fitted);
  EXPECT_TRUE(SamePreview(fitted, responder().side_previews[1]));
}

// The preview fits the layout's own box: a line on a frozen or switched-off
// layer, an invisible line or a point under $PDMODE 3 reaching (1000, 1000)
// leaves the fit on the line from (0, 0) to (100, 100).
std::string HiddenFarDxf(int pdmode, int layerFlags, int layerColour, const std::string& far) {
  auto g = [](int code, const std::string& value) { return std::to_string(code) + "\n" + value + "\n"; };
  std::string t = g(0, "SECTION") + g(2, "HEADER") + g(9, "$PDMODE") + g(70, std::to_string(pdmode)) + g(0, "ENDSEC");
  t += g(0, "SECTION") + g(2, "TABLES") + g(0, "TABLE") + g(2, "LAYER") + g(70, "2");
  t += g(0, "LAYER") + g(2, "0") + g(70, "0") + g(62, "7") + g(6, "CONTINUOUS");
  t += g(0, "LAYER") + g(2, "FAR") + g(70, std::to_string(layerFlags)) + g(62, std::to_string(layerColour)) +
       g(6, "CONTINUOUS");
  t += g(0, "ENDTAB") + g(0, "ENDSEC");
  t += g(0, "SECTION") + g(2, "ENTITIES");
  t += g(0, "LINE") + g(8, "0") + g(10, "0") + g(20, "0") + g(30, "0") + g(11, "100") + g(21, "100") + g(31, "0");
  t += far + g(0, "ENDSEC") + g(0, "EOF");
  return t;
}

TEST(CadPicturePreviewFit, WhatTheLayoutHidesDoesNotWidenThePreview) {
  const std::string farLine = "0\nLINE\n8\nFAR\n10\n0\n20\n0\n30\n0\n11\n1000\n21\n1000\n31\n0\n";
  const std::string invisibleLine = "0\nLINE\n8\n0\n60\n1\n10\n0\n20\n0\n30\n0\n11\n1000\n21\n1000\n31\n0\n";
  const std::string farPoint = "0\nPOINT\n8\n0\n10\n1000\n20\n1000\n30\n0\n";
  struct Case {
    const char* name;
    std::string dxf;
    bool wide;  // the fit reaches (1000, 1000)
  };
  const std::vector<Case> cases = {
      {"a line on a shown layer", HiddenFarDxf(0, 0, 7, farLine), true},
      {"a line on a frozen layer", HiddenFarDxf(0, 1, 7, farLine), false},
      {"a line on a switched-off layer", HiddenFarDxf(0, 0, -7, farLine), false},
      {"an invisible line", HiddenFarDxf(0, 0, 7, invisibleLine), false},
      {"a point under $PDMODE 0", HiddenFarDxf(0, 0, 7, farPoint), true},
      {"a point under $PDMODE 3", HiddenFarDxf(3, 0, 7, farPoint), false},
  };
  const qz::testing::ScratchFolder scratch("preview-fit");
  for (const Case& c : cases) {
    const std::string file = (scratch / "far.dxf").string();
    std::ofstream(file, std::ios::binary) << c.dxf;
    CadPicturePreview preview;
    ASSERT_TRUE(preview.Load(file)) << c.name;
    platform::Bitmap pane(200, 200);
    preview.Paint(pane.GetCanvas(), 200, 200, 0xFFFFFF);
    // The pane's top right corner: just beyond the fitted box.
    preview.MouseMove(199, 0);
    const auto corner = PreviewHintXY(preview.Hint);
    if (c.wide) {
      EXPECT_GT(corner.first, 900) << c.name << ": " << preview.Hint;
    } else {
      EXPECT_LT(corner.first, 200) << c.name << ": " << preview.Hint;
      EXPECT_GT(corner.first, 90) << c.name << ": " << preview.Hint;
    }
  }
}

// A DWG that keeps a bitmap preview is glanced at through that bitmap: the
// pane shows it fitted and the drawing is not read until the mouse asks
// for its points; a 2013 drawing (a PNG preview only) is read whole at
// once, as before.
TEST(CadPicturePreviewStored, ADwgWithABitmapPreviewShowsItUntilTheMouseAsksForTheDrawing) {
  const fs::path withBitmap = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf/2000/TS1.dwg";
  const fs::path pngOnly = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf/2013/gh44-error.dwg";
  for (const fs::path& f : {withBitmap, pngOnly})
    if (!fs::exists(f)) GTEST_SKIP() << "shared test data missing: " << f;
  std::string bytes;
  {
    std::ifstream in(withBitmap, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  platform::Bitmap stored;
  ASSERT_TRUE(cadlib::ReadDwgPreview(bytes, stored));

  CadPicturePreview preview;
  ASSERT_TRUE(preview.Load(withBitmap.string()));
  ASSERT_NE(preview.StoredBitmap(), nullptr);
  ASSERT_EQ(preview.StoredBitmap()->Width(), stored.Width());
  // A pane of twice the bitmap's size shows it scaled by 2: each stored
  // pixel at its place.
  const int w = 2 * stored.Width(), h = 2 * stored.Height();
  platform::Bitmap pane(w, h);
  preview.Paint(pane.GetCanvas(), w, h, 0xFFFFFF);
  int same = 0, total = 0;
  for (int y = 1; y < stored.Height() - 1; y += 3)
    for (int x = 1; x < stored.Width() - 1; x += 3, ++total)
      same += (pane.GetPixel(2 * x, 2 * y) & 0xFFFFFF) == (stored.GetPixel(x, y) & 0xFFFFFF);
  EXPECT_GT(same, total * 9 / 10);
  // The mouse over the pane: now the drawing is read and drawn.
  EXPECT_TRUE(preview.MouseMove(w / 2, h / 2));
  EXPECT_EQ(preview.StoredBitmap(), nullptr);
  EXPECT_FALSE(preview.Hint.empty());
  platform::Bitmap drawn(w, h);
  preview.Paint(drawn.GetCanvas(), w, h, 0xFFFFFF);
  EXPECT_FALSE(SamePreview(pane, drawn));

  CadPicturePreview whole;
  ASSERT_TRUE(whole.Load(pngOnly.string()));
  EXPECT_EQ(whole.StoredBitmap(), nullptr);
  platform::Bitmap sheet(200, 150);
  whole.Paint(sheet.GetCanvas(), 200, 150, 0xFFFFFF);
  EXPECT_GT(PreviewInk(sheet), 100);
}

}  // namespace
}  // namespace qz
