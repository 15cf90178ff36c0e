#include "render/page_repaint.h"

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "platform/dialogs.h"
#include "render/file_cache.h"
#include "shell/dialogs/config_dlg.h"
#include "render/element_redraw.h"
#include "render/render_test_support.h"
#include "render/screen_pen.h"
#include "shell/window/main_form.h"

namespace qz {
namespace {

using testing::RenderTest;

class PageRepaintTest : public RenderTest {
 protected:
  // A line element on the given page and layer, inside the window.
  int Line(int page, int layer, double y, int colour = 5) {
    const int i = window.AppendElement();
    tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    e.Kind = EK_LINE;
    e.Color = static_cast<std::uint8_t>(colour);
    e.Width = 1;
    e.Page = static_cast<std::int16_t>(page);
    e.Layer = static_cast<std::int16_t>(layer);
    e.Str1 = e.Str2 = e.Str3 = -1;
    e.Line = {-100, y, 100, y};
    return i;
  }
  tgDrawBase& El(int i) { return window.Elements[static_cast<std::size_t>(i)]; }
  // How many listed strokes were drawn in a palette colour.
  int StrokesIn(const std::vector<std::string>& calls, int colour) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%06X", PaletteColor(colour));
    int n = 0;
    bool in_colour = false;
    for (const auto& c : calls) {
      if (c.rfind("pen", 0) == 0 && c.find("color") != std::string::npos)
        in_colour = c.find(hex) != std::string::npos;
      if (c.rfind("LineTo", 0) == 0 && in_colour) ++n;
    }
    return n;
  }
};

TEST_F(PageRepaintTest, HiddenLayersAndOtherPagesFollowTheirOwnRules) {
  // Page 0 has layers 0 (current) and 1 (hidden); page 1 is shown and its
  // only layer is hidden.
  window.Pages[0].Layers.resize(2);
  window.Pages[0].Layers[1].Shown = 0;
  window.Pages.push_back(window.Pages[0]);
  window.Pages[1].Layers.resize(1);
  window.Pages[1].Layers[0].Shown = 0;
  window.CurrentPage = 0;
  window.CurrentLayer = 0;
  const int current = Line(0, 0, 10);
  const int hidden = Line(0, 1, 20);
  const int other_page = Line(1, 0, 30);
  window.Pages[0].Layers[0].Shown = 0;  // the current layer is drawn anyway
  El(hidden).Shown = 1;
  RepaintPage(window, true);
  const auto calls = Take();
  EXPECT_EQ(El(current).Shown, 1);
  EXPECT_EQ(El(hidden).Shown, 1);  // not drawn, flag left as it was
  EXPECT_EQ(El(other_page).Shown, 1);
  EXPECT_EQ(StrokesIn(calls, PAL_BACK_PAGE), 1);
  EXPECT_EQ(StrokesIn(calls, 5), 1);

  // A trapped element on another page stays in the back-page colour.
  El(other_page).Trapped = 1;
  RepaintPage(window, true);
  EXPECT_EQ(StrokesIn(Take(), PAL_BACK_PAGE), 1);
  // On another shown layer of the current page it turns to the trap colour.
  window.Pages[0].Layers[1].Shown = 1;
  El(hidden).Trapped = 1;
  RepaintPage(window, true);
  EXPECT_EQ(StrokesIn(Take(), PAL_TRAP), 1);
}

// The other layers and the other shown pages come first, in the order of
// the elements, then the current layer's elements over them, in their
// order too, wherever they stand among the others.
TEST_F(PageRepaintTest, TheCurrentLayerIsDrawnLastInElementOrder) {
  window.Pages[0].Layers.resize(2);
  window.Pages.push_back(window.Pages[0]);
  window.Pages[1].Shown = 1;
  window.CurrentPage = 0;
  window.CurrentLayer = 0;
  const int pages[6] = {0, 0, 0, 0, 0, 1}, layers[6] = {0, 1, 0, 1, 0, 0};
  const double ys[6] = {10, 20, 30, 40, 50, 60};
  for (int i = 0; i < 6; ++i) Line(pages[i], layers[i], ys[i]);
  window.SetDeleted(2, true);
  RepaintPage(window, true);
  std::vector<int> drawn;
  for (const std::string& call : Only(Take(), "LineTo ")) {
    const std::size_t comma = call.find(',');
    ASSERT_NE(comma, std::string::npos) << call;
    drawn.push_back(std::atoi(call.c_str() + comma + 1));
  }
  std::vector<int> want;
  for (const double y : {20.0, 40.0, 60.0, 10.0, 50.0}) want.push_back(Trunc(WorldToScreen(window, 100, y).y));
  // The paper's outline comes before the elements.
  ASSERT_GE(drawn.size(), want.size());
  EXPECT_EQ(std::vector<int>(drawn.end() - static_cast<std::ptrdiff_t>(want.size()), drawn.end()), want);
}

TEST_F(PageRepaintTest, HiddenDimensionsLoseTheirFlagOnEveryPage) {
  window.Pages.push_back(window.Pages[0]);
  window.Pages[1].Shown = 0;
  const int dim = Line(1, 0, 0);
  El(dim).Kind = EK_DIM_LINEAR;
  El(dim).Shown = 1;
  MainScreenSwitches().DimHidden = true;
  RepaintPage(window, true);
  EXPECT_EQ(El(dim).Shown, 0);
}

// Once a repaint however many such elements there are, in either pass, and
// the elements after them are still drawn.
TEST_F(PageRepaintTest, UnknownKindIsReportedOnceOnEveryRepaint) {
  window.Pages.push_back(window.Pages[0]);
  window.Pages[1].Shown = 1;
  const int odd = Line(0, 0, 0);
  El(odd).Kind = 20;
  El(Line(0, 0, 1)).Kind = EK_FILE_ONLY_50;
  El(Line(1, 0, 2)).Kind = 20;  // another page: the first pass
  const int after = Line(0, 0, 3);
  RepaintPage(window, true);
  RepaintPage(window, true);
  const auto& shown = platform::HeadlessResponder().shown;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Refresh() Erroe...");
  EXPECT_EQ(shown[1].text, "Refresh() Erroe...");
  EXPECT_EQ(El(after).Shown, 1);
}

// A resized window ignores mouse moves until it has been repainted; the
// repaint must clear the main window's flag, or the pointer never picks again.
TEST_F(PageRepaintTest, RepaintClearsTheMainWindowResizeFlag) {
  TMainForm form;
  TMainForm* saved = MainForm;
  MainForm = &form;
  form.ScreenResized = 1;
  MainScreenSwitches().RepaintPending = true;
  RepaintPage(window, true);
  MainForm = saved;
  EXPECT_EQ(form.ScreenResized, 0);
  EXPECT_FALSE(MainScreenSwitches().RepaintPending);
}

TEST_F(PageRepaintTest, GridNeedsThreePixelsPitch) {
  window.Scale = 2.9 / (kPixelsPerMm * 10);
  DrawGrid(window);
  EXPECT_EQ(Count(Take(), "LineTo"), 0);
  window.Scale = 3.0 / (kPixelsPerMm * 10);
  DrawGrid(window);
  EXPECT_GT(Count(Take(), "LineTo"), 10000);
}

TEST_F(PageRepaintTest, ZoomToFitOfAnEmptyA4Page) {
  window.Pages[0].Paper = 4;
  window.Pages[0].Orientation = 0;
  window.Pages[0].DrawScale = 1;
  window.Pages[0].FrameX = window.Pages[0].FrameY = 0;
  ZoomToFit(window);
  // 1000 x 800 pixels are 280 x 224 mm: the width of 299.5 decides.
  const double zoom = 280 / 299.5 * 0.98;
  EXPECT_DOUBLE_EQ(window.Scale, zoom);
  EXPECT_EQ(window.ViewOffset[0], static_cast<int>(-149.75 * zoom * kPixelsPerMm));
  EXPECT_EQ(window.ViewOffset[1], static_cast<int>(106.25 * zoom * kPixelsPerMm - 2));

  window.Pages[0].Orientation = 1;  // portrait: 212.5 wide, 299.5 high
  ZoomToFit(window);
  EXPECT_DOUBLE_EQ(window.Scale, 224 / 299.5 * 0.98);
}

TEST_F(PageRepaintTest, ZoomToFitIgnoresHiddenAndOtherPageElements) {
  window.Pages[0].Paper = 4;
  window.Pages[0].Layers.resize(2);
  window.Pages[0].Layers[1].Shown = 0;
  window.Pages.push_back(window.Pages[0]);
  const int far_hidden = Line(0, 1, 5000);
  const int far_other = Line(1, 0, 5000);
  (void)far_hidden;
  (void)far_other;
  ZoomToFit(window);
  EXPECT_DOUBLE_EQ(window.Scale, 280 / 299.5 * 0.98);
  Line(0, 0, 5000);
  ZoomToFit(window);
  EXPECT_LT(window.Scale, 0.1);
}

TEST_F(PageRepaintTest, ZoomToFitOfExtentsBeyondTheSmallestZoomShowsThemWhole) {
  window.Pages[0].Paper = 4;
  Line(0, 0, 8000000);  // 8 km of drawing: the fit needs a zoom below 0.00005
  ZoomToFit(window);
  // The extents' height fills the window's height less the 2 % margin.
  const double zoom = 800 * 0.28 / 8000000.0 * 0.98;
  EXPECT_DOUBLE_EQ(window.Scale, zoom);
  // Their centre lands in the middle of the window, two pixels higher.
  const double cx = (-100 + 299.5) / 2, cy = 8000000.0 / 2;
  EXPECT_EQ(window.ViewOffset[0], static_cast<int>(-cx * zoom * kPixelsPerMm));
  EXPECT_EQ(window.ViewOffset[1], static_cast<int>(cy * zoom * kPixelsPerMm - 2));
}

TEST_F(PageRepaintTest, CentreOnPointInsideChangesNothing) {
  CentreOnPoint(window, 499.4, 0);  // lands on the right edge, x = 1000
  EXPECT_EQ(window.ViewOffset, (std::array<std::int32_t, 2>{0, 0}));
  EXPECT_TRUE(Take().empty());
  CentreOnPoint(window, 700, 0);
  EXPECT_EQ(window.ViewOffset[0], -700);
}

TEST_F(PageRepaintTest, UserOriginEraseDrawsTheSameArrowsInTheBackground) {
  DrawUserOrigin(window, true);
  auto shown = Take();
  DrawUserOrigin(window, false);
  auto erased = Take();
  EXPECT_EQ(Only(shown, "LineTo"), Only(erased, "LineTo"));
  EXPECT_EQ(StrokesIn(erased, PAL_BACKGROUND), 8);
}

TEST_F(PageRepaintTest, RedrawUsesRoleColoursAndHighlightPen) {
  const int line = Line(0, 0, 0);
  El(line).Trapped = 1;
  RedrawElement(window, line, 5, false);
  EXPECT_EQ(window.PenColor, PAL_TRAP);
  RedrawElement(window, line, PAL_BACKGROUND, false);
  EXPECT_EQ(window.PenColor, PAL_BACKGROUND);
  RedrawElement(window, line, PAL_HIT, false);
  EXPECT_EQ(window.PenColor, PAL_HIT);

  El(line).LineType = 1;
  RedrawElement(window, line, PAL_GROUP1, true);
  EXPECT_EQ(canvas.Pen.Width, 2);
  EXPECT_EQ(canvas.Pen.Style, platform::TPenStyle::psSolid);

  El(line).Line = {-900, 0, -800, 0};
  RedrawElement(window, line, 5, false);
  EXPECT_EQ(El(line).Shown, 0);
}

TEST_F(PageRepaintTest, OffScreenRepaintCopiesTheImageToTheWindow) {
  Line(0, 0, 0);
  RepaintPage(window, false);
  const auto calls = Take();
  EXPECT_EQ(Count(calls, "CopyRect 0,0,1000,800 from 0,0,1000,800"), 1);
  EXPECT_EQ(Count(calls, "LineTo"), 0);  // the strokes went into the image
  EXPECT_EQ(renderer.Canvas, renderer.WindowCanvas);
}


// Title frames drawn from ".WK8" files written into a folder of the test's
// own, which the settings name as the title-frame folder.
class TitleFrameRepaintTest : public PageRepaintTest {
 protected:
  TitleFrameRepaintTest() {
    folder_ = std::filesystem::temp_directory_path() /
              ("qz_frames_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    config_ = std::make_unique<TConfigDlg>();
    config_->TitleFolder = folder_.string();
    config_->ShowPaperSizeCheck = false;
    ConfigDlg = config_.get();
    ClearFileCache();
  }
  ~TitleFrameRepaintTest() override {
    ConfigDlg = nullptr;
    ClearFileCache();
    std::filesystem::remove_all(folder_);
  }
  // One 56-byte record; texts follow through Text().
  void Record(std::string& b, int kind, std::array<double, 5> d, int len1 = 0, int len2 = 0) {
    const char head[8] = {static_cast<char>(kind), 5, 0, 1,
                          static_cast<char>(len1), static_cast<char>(len1 >> 8),
                          static_cast<char>(len2), static_cast<char>(len2 >> 8)};
    b.append(head, 8);
    b.append(8, '\0');
    for (double v : d) {
      char raw[8];
      std::memcpy(raw, &v, 8);  // the build machine is little-endian
      b.append(raw, 8);
    }
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  static std::string Magic(const char* m = "QZTITLE V8") { return std::string(m, 11); }

  std::filesystem::path folder_;
  std::unique_ptr<TConfigDlg> config_;
};

TEST_F(TitleFrameRepaintTest, FrameItemsArePlacedByScaleAndOffsetAndTheFileIsReadOnce) {
  std::string b = Magic();
  Record(b, EK_POINT, {10, 20, 0, 0, 0});
  Record(b, EK_LINE, {0, 0, 40, 0, 0});
  Record(b, EK_POINT, {-4, 6, 0, 0, 0});
  Write("A4.WK8", b);
  window.Pages[0].FrameFile = "A4.WK8";
  window.Pages[0].DrawScale = 2;
  window.Pages[0].FrameX = 5;
  window.Pages[0].FrameY = 7;
  DrawPageFrame(window, 3);
  ASSERT_EQ(window.FramePoints.size(), 2u);
  EXPECT_DOUBLE_EQ(window.FramePoints[0].x, 10);
  EXPECT_DOUBLE_EQ(window.FramePoints[0].y, 17);
  EXPECT_DOUBLE_EQ(window.FramePoints[1].x, 3);
  EXPECT_DOUBLE_EQ(window.FramePoints[1].y, 10);
  EXPECT_GE(Count(Take(), "LineTo"), 1);  // the line

  const auto reads = FileCacheReads();
  DrawPageFrame(window, 3);
  EXPECT_EQ(FileCacheReads(), reads);
  EXPECT_EQ(window.FramePoints.size(), 2u);

  // A name that leaves the title-frame folder is not read.
  std::filesystem::create_directories(folder_ / "sub");
  window.Pages[0].FrameFile = "sub/../../" + folder_.filename().string() + "/A4.WK8";
  DrawPageFrame(window, 3);
  EXPECT_TRUE(window.FramePoints.empty());
}

TEST_F(TitleFrameRepaintTest, FrameTextShowsItsSizeOverTheDrawingScale) {
  // Size 80 on a page of drawing scale 2 and dimension scale 2: 40 drawing
  // millimetres high, 40 pixels at this zoom.
  std::string b = Magic();
  Record(b, EK_TEXT, {0, 0, 0, 80, 0}, 2);
  b += std::string("AB", 3);
  Write("T.WK8", b);
  window.Pages[0].FrameFile = "T.WK8";
  window.Pages[0].DrawScale = 2;
  window.Pages[0].DimScale = 2;
  DrawPageFrame(window, 3);
  EXPECT_EQ(Count(Take(), "TextOut"), 1);
  EXPECT_EQ(canvas.Font.Height, static_cast<int>(std::lround(40 * window.Scale * kPixelsPerMm)));
}

TEST_F(TitleFrameRepaintTest, BadFramesDrawWhatTheyHoldBeforeTheFault) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t points;
  };
  std::string older = Magic("QZTITLE V7");
  Record(older, EK_POINT, {1, 1, 0, 0, 0});
  std::string cut_text = Magic();
  Record(cut_text, EK_POINT, {1, 1, 0, 0, 0});
  Record(cut_text, EK_TEXT, {0, 0, 0, 3, 0}, 20);
  cut_text += "ABC";  // 20 bytes promised
  std::string cut_record = Magic();
  Record(cut_record, EK_POINT, {1, 1, 0, 0, 0});
  Record(cut_record, EK_POINT, {2, 2, 0, 0, 0});
  cut_record.resize(cut_record.size() - 1);
  const std::vector<Case> cases = {
      {"other magic", older, 0},
      {"magic cut short", Magic().substr(0, 6), 0},
      {"text cut short", cut_text, 1},
      {"record cut short", cut_record, 1},
  };
  window.Pages[0].DrawScale = 0;  // a scale that cannot divide stands as 1
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("F.WK8", c.bytes);
    ClearFileCache();
    window.Pages[0].FrameFile = "F.WK8";
    DrawPageFrame(window, 3);
    EXPECT_EQ(window.FramePoints.size(), c.points);
    for (const auto& p : window.FramePoints) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
}

}  // namespace
}  // namespace qz
