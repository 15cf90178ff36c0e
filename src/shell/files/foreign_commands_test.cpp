// JWW, SXF, NC and BMI imports and the DXF export's failures through the
// real main window, driven as a user does: File > Open with the open dialog
// answered by the test responder, and the convert menu's commands.
#include "shell/files/foreign_commands.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "document/element_records.h"
#include "document/mdi_child.h"
#include "document/page_view.h"
#include "appstate/language_table.h"
#include "commands/dimension/dim_values.h"
#include "platform/actions.h"
#include "platform/dialogs.h"
#include "platform/application.h"
#include "platform/menus.h"
#include "platform/text_cp932.h"
#include "shell/window/command_actions.h"
#include "shell/files/file_commands.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/window_test_actions.h"
#include "shell/files/incoming_files.h"

namespace qz {
namespace {

using testing_support::ClickItem;
using testing_support::ElementKinds;
using testing_support::FileOpen;

namespace fs = std::filesystem;

class ForeignCommandsTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
  }
  /// File > Open of a file given by its UTF-8 path (the program's paths are CP932).
  void Open(const std::string& utf8Path) { FileOpen(form(), platform::Utf8ToCp932(utf8Path)); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string p = Path(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
};

#define NEED(file)                                                        \
  if (!fs::exists(file)) GTEST_SKIP() << "outside test file missing: " << file

// The file's bytes, and how often a feature name followed by "(" stands in them.
std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}
long Occurrences(const std::string& bytes, const std::string& what) {
  long n = 0;
  for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
  return n;
}

TEST_F(ForeignCommandsTest, FileOpenImportsAJwwDrawingIntoANewDrawing) {
  const std::string file = QZ_SHARED_TESTDATA "/jww/ezjww/サンプル.jww";
  NEED(file);
  Open(file);
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->Modified);
  EXPECT_EQ(platform::Cp932ToUtf8(doc->Pages[0].Name), "サンプル.jww");
  // The reader's counts of this drawing: 592 lines, 64 arcs, 19 points, 20 texts
  // (texts made only of blanks are refused by the drawing).
  auto k = ElementKinds(*doc);
  EXPECT_EQ(k[EK_LINE], 592);
  EXPECT_EQ(k[EK_ARC] + k[EK_CIRCLE] + k[EK_ELLIPSE], 64);
  EXPECT_EQ(k[EK_POINT], 19);
  EXPECT_GT(k[EK_TEXT], 0);
  EXPECT_LE(k[EK_TEXT], 20);
  EXPECT_TRUE(responder().shown.empty());
  ASSERT_GE(form().MRUFiles.Count(), 1);
}

TEST_F(ForeignCommandsTest, AJwwPartsFileOpensToo) {
  const std::string file = QZ_SHARED_TESTDATA "/jww/jw_cad-parts/立面/C-上(1900).JWS";
  NEED(file);
  Open(file);
  ASSERT_EQ(form().MDIChildCount(), 1);
  auto k = ElementKinds(*ActiveDrawingWindow());
  EXPECT_GT(k[EK_LINE], 0);
  EXPECT_EQ(k[EK_POINT], 10);
}

TEST_F(ForeignCommandsTest, ADamagedJwwShowsOneErrorAndLeavesTheOpenDrawingAlone) {
  const std::string file = QZ_SHARED_TESTDATA "/jww/jww-diff/jww-2.jww";
  NEED(file);
  Open(file);
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* first = ActiveDrawingWindow();
  const int before = first->ElementCount;
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const std::string cut = Write("cut.jww", bytes.substr(0, bytes.size() - 30));
  Open(cut);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text,
            platform::Utf8ToCp932(cut) + "\n" + platform::Jp("ファイルが途中で終わっているため読み込めませんでした。"));
  EXPECT_EQ(form().MDIChildCount(), 1);
  EXPECT_EQ(ActiveDrawingWindow(), first);
  EXPECT_EQ(first->ElementCount, before);
}

TEST_F(ForeignCommandsTest, ConvertMenuJwwReadAddsANewPage) {
  const std::string file = QZ_SHARED_TESTDATA "/jww/jww-diff/jww-1.jww";
  NEED(file);
  Open(file);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  responder().QueueDialogText(platform::Utf8ToCp932(QZ_SHARED_TESTDATA "/jww/jww-diff/jww-2.jww"));
  platform::DialogAnswer chooser;
  chooser.result = LM_NEW_PAGE;
  responder().QueueDialog(chooser);
  ClickItem(form(), "JwwReadItem");
  ASSERT_EQ(form().MDIChildCount(), 1);
  ASSERT_EQ(doc->PageCount(), 2);
  EXPECT_EQ(doc->Pages[1].Name, "jww-2.jww");
  ASSERT_GE(responder().file_dialogs.size(), 2u);
  EXPECT_EQ(responder().file_dialogs.back().filter, "JWW Format(*.JWW)|*.JWW");
  int arcs = 0, lines = 0;
  for (int i = 0; i < doc->ElementCount; ++i) {
    const auto& e = doc->Elements[static_cast<std::size_t>(i)];
    if (e.Page != 1) continue;
    arcs += e.Kind == EK_ARC || e.Kind == EK_CIRCLE || e.Kind == EK_ELLIPSE;
    lines += e.Kind == EK_LINE;
  }
  EXPECT_EQ(arcs, 1);  // the revision's added arc
  EXPECT_EQ(lines, 9);
}

TEST_F(ForeignCommandsTest, FileOpenAndConvertMenuImportSxfDrawings) {
  const std::string file = QZ_SHARED_TESTDATA "/sxf/ezsxf/D0LS004Z.SFC";
  NEED(file);
  Open(file);
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  auto k = ElementKinds(*doc);
  // The README's feature counts: 15 circles, 21 arcs, 126 linear dimensions.
  EXPECT_EQ(k[EK_CIRCLE], 15);
  EXPECT_EQ(k[EK_ARC], 21);
  EXPECT_EQ(k[EK_DIM_LINEAR], 126);
  EXPECT_GE(k[EK_LINE], 581);
  // Its hatches are not read, and the import says so.
  ASSERT_EQ(responder().shown.size(), 1u);
  const std::string bytes = Bytes(file);
  for (const char* kind : {"externally_defined_hatch_feature", "fill_area_style_hatching_feature"})
    EXPECT_NE(responder().shown[0].text.find(std::string(kind) + ": " +
                                             std::to_string(Occurrences(bytes, std::string(kind) + "("))),
              std::string::npos)
        << responder().shown[0].text;
  responder().shown.clear();

  // Convert > SXF read of a damaged file: the reader's message, nothing added.
  const int before = doc->ElementCount;
  const std::string bad = Write("bad.sfc", "/*SXF\n#1 = sfig_org_feature(\\'a\\','1')\nSXF*/\n"
                                           "#2 = line_feature('1','1','1','1','0','x','5','5')\n");
  responder().QueueDialogText(bad);
  platform::DialogAnswer chooser;
  chooser.result = LM_NEW_PAGE;
  responder().QueueDialog(chooser);
  ClickItem(form(), "SXFReadItem");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, "SXF Syntax Error Line is : 3");
  EXPECT_EQ(doc->PageCount(), 1);
  EXPECT_EQ(doc->ElementCount, before);
}

// The box of the drawing's line ends, circles, arc centres and texts.
struct Extents {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Add(double x, double y) {
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
};
Extents ExtentsOf(const TMDIChild& doc) {
  Extents b;
  for (int i = 0; i < doc.ElementCount; ++i) {
    const auto& e = doc.Elements[static_cast<std::size_t>(i)];
    if (doc.IsDeleted(i)) continue;
    if (e.Kind == EK_LINE) b.Add(e.Line.X1, e.Line.Y1), b.Add(e.Line.X2, e.Line.Y2);
    if (e.Kind == EK_CIRCLE || e.Kind == EK_ARC) b.Add(e.Arc.Cx, e.Arc.Cy);
    if (e.Kind == EK_TEXT) b.Add(e.Text.X, e.Text.Y);
  }
  return b;
}

// The survey tool's sample places its one figure on the sheet turned by
// 90 degrees at 1/500 (0.002), and that figure places 475 figures of its
// own: everything lands on the 841 x 594 sheet its drawing_sheet_feature
// names, not at the raw survey coordinates (49e6, 133e6). Its splines and
// point markers are not read, and the import says how many.
TEST_F(ForeignCommandsTest, SxfPlacedFiguresLandOnTheSheetTurnedAndNested) {
  const std::string file = QZ_SHARED_TESTDATA "/sxf/ais-survey-tool/sample.sfc";
  NEED(file);
  const std::string bytes = Bytes(file);
  ASSERT_NE(bytes.find(platform::Utf8ToCp932("drawing_sheet_feature(\\'サンプル平面\\','1','1','841','594')")),
            std::string::npos);
  Open(file);
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  const Extents b = ExtentsOf(*doc);
  SCOPED_TRACE(::testing::Message() << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")");
  // On the sheet, within a tenth of its size: the file's background-colour
  // attribute figure ("$$ATRU$$...背景色") places a 20 mm square of its
  // own just below the sheet's corner.
  EXPECT_GE(b.x0, -84.1);
  EXPECT_GE(b.y0, -59.4);
  EXPECT_LE(b.x1, 841.0 + 84.1);
  EXPECT_LE(b.y1, 594.0 + 59.4);
  EXPECT_GT(b.x1 - b.x0, 400.0);  // the drawing fills much of the sheet
  auto k = ElementKinds(*doc);
  EXPECT_EQ(k[EK_LINE] > 0 && k[EK_CIRCLE] > 0 && k[EK_ARC] > 0 && k[EK_TEXT] > 0, true);
  // The title 平面図 stands in the turned figure itself: written at
  // (49261121.039727, 132815631.217605), 5000 high at 270 degrees; placed by
  // (266029.6534, -97987.517536), 90 degrees, scale 0.002:
  // x = 266029.6534 - 0.002 * 132815631.217605, y = -97987.517536 + 0.002 * 49261121.039727.
  const double wantX = 266029.6534 - 0.002 * 132815631.217605, wantY = -97987.517536 + 0.002 * 49261121.039727;
  bool title = false;
  for (int i = 0; i < doc->ElementCount; ++i) {
    const auto& e = doc->Elements[static_cast<std::size_t>(i)];
    if (e.Kind != EK_TEXT || doc->Strings[static_cast<std::size_t>(e.Str1)] != platform::Utf8ToCp932("平面図")) continue;
    title = true;
    EXPECT_NEAR(e.Text.X, wantX, 1e-6);
    EXPECT_NEAR(e.Text.Y, wantY, 1e-6);
    EXPECT_NEAR(e.Text.Size, 10.0, 1e-9);
    EXPECT_NEAR(std::remainder(e.Text.Angle, 2 * 3.14159265358979323846), 0.0, 1e-9);
  }
  EXPECT_TRUE(title);
  // Told once: the kinds not read, with the file's own counts of them.
  ASSERT_EQ(responder().shown.size(), 1u);
  const std::string& told = responder().shown[0].text;
  EXPECT_NE(told.find(GetLangText(&form(), 0xF11100, "")), std::string::npos) << told;
  EXPECT_NE(told.find("spline_feature: " + std::to_string(Occurrences(bytes, "spline_feature("))), std::string::npos)
      << told;
  EXPECT_NE(told.find("point_marker_feature: " + std::to_string(Occurrences(bytes, "point_marker_feature("))),
            std::string::npos)
      << told;
}

// A composite figure placed twice is drawn twice, each turned and mirrored
// as its placement says; one placed by no one is not drawn.
TEST_F(ForeignCommandsTest, SxfFigurePlacedTwiceTurnedAndMirrored) {
  const std::string sfc =
      "/*SXF\n#10 = layer_feature(\\'L\\','1')\nSXF*/\n"
      "/*SXF\n#20 = line_feature('1','1','1','1','0.0','0.0','10.0','0.0')\nSXF*/\n"
      "/*SXF\n#30 = sfig_org_feature(\\'bar\\','3')\nSXF*/\n"
      "/*SXF\n#40 = circle_feature('1','1','1','1','500.0','500.0','5.0')\nSXF*/\n"
      "/*SXF\n#50 = sfig_org_feature(\\'unused\\','3')\nSXF*/\n"
      "/*SXF\n#60 = sfig_locate_feature('0',\\'bar\\','100.0','0.0','90.0','2.0','2.0')\nSXF*/\n"
      "/*SXF\n#70 = sfig_locate_feature('0',\\'bar\\','0.0','100.0','0.0','-1.0','1.0')\nSXF*/\n"
      "END-ISO-10303-21;\n";
  Open(Write("placed.sfc", sfc));
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  auto k = ElementKinds(*doc);
  EXPECT_EQ(k[EK_CIRCLE], 0);
  ASSERT_EQ(k[EK_LINE], 2);
  std::vector<std::array<double, 4>> lines;
  for (int i = 0; i < doc->ElementCount; ++i) {
    const auto& e = doc->Elements[static_cast<std::size_t>(i)];
    if (e.Kind == EK_LINE) lines.push_back({e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2});
  }
  const std::array<double, 4> want[2] = {{100, 0, 100, 20}, {0, 100, -10, 100}};
  for (int n = 0; n < 2; ++n)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(lines[static_cast<std::size_t>(n)][static_cast<std::size_t>(c)], want[n][static_cast<std::size_t>(c)], 1e-9) << n;
  EXPECT_TRUE(responder().shown.empty());
}

// Parts files made only of blocks open with the blocks' contents (they said
// 図形がありません。), and a drawing's blocks come in beside its own
// entities: the block regression files hold the same drawing with and
// without blocks, so each brings at least what the plain one does.
TEST_F(ForeignCommandsTest, JwwBlocksAreExpandedWhereTheirReferencesPlaceThem) {
  const std::string parts[] = {QZ_SHARED_TESTDATA "/jww/jw_cad-parts/平面/F-2412.jws",
                               QZ_SHARED_TESTDATA "/jww/jw_cad-parts/立面/S12.jws"};
  for (const std::string& file : parts) {
    NEED(file);
    SCOPED_TRACE(file);
    responder().Reset();
    const int before = form().MDIChildCount();
    Open(file);
    ASSERT_EQ(form().MDIChildCount(), before + 1);
    auto k = ElementKinds(*ActiveDrawingWindow());
    EXPECT_GT(k[EK_LINE] + k[EK_ARC] + k[EK_CIRCLE], 0);
    for (const auto& m : responder().shown)
      EXPECT_EQ(m.text.find(platform::Jp("図形がありません。")), std::string::npos) << m.text;
  }
}

// The dimensions a JWW plan draws: a number text ("3,700") standing over
// a line parallel to it whose length the number gives. A new dimension
// between that line's ends reads what FormatDimValue makes of its length.
struct DrawnDimension {
  std::string text;     // the plan's own number, commas left out
  std::string measured; // what a new dimension of the line under it reads
};
std::vector<DrawnDimension> DrawnDimensions(const TMDIChild& doc) {
  const double dimScale = doc.Pages[static_cast<std::size_t>(doc.CurrentPage)].DimScale;
  std::vector<DrawnDimension> found;
  for (int i = 0; i < doc.ElementCount; ++i) {
    const auto& t = doc.Elements[static_cast<std::size_t>(i)];
    if (doc.IsDeleted(i) || t.Kind != EK_TEXT) continue;
    const std::string s = doc.ElementString(t.Str1);
    std::string digits;
    for (char c : s)
      if (c != ',') digits += c;
    if (digits.size() < 3 || s.find(',') == std::string::npos ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    // The line under the text: parallel to it, its middle within a text
    // height of the text's middle.
    const double h = t.Text.Size * dimScale, ux = std::cos(t.Text.Angle), uy = std::sin(t.Text.Angle);
    const double mx = t.Text.X + ux * 0.5 * h * s.size() * 0.5, my = t.Text.Y + uy * 0.5 * h * s.size() * 0.5;
    double best = HUGE_VAL, length = 0;
    for (int j = 0; j < doc.ElementCount; ++j) {
      const auto& l = doc.Elements[static_cast<std::size_t>(j)];
      if (doc.IsDeleted(j) || l.Kind != EK_LINE) continue;
      const double dx = l.Line.X2 - l.Line.X1, dy = l.Line.Y2 - l.Line.Y1, len = std::hypot(dx, dy);
      if (len <= 0 || std::fabs(dx * uy - dy * ux) > 1e-6 * len) continue;
      const double d = std::hypot((l.Line.X1 + l.Line.X2) / 2 - mx, (l.Line.Y1 + l.Line.Y2) / 2 - my);
      if (d < best && d < 2 * h) best = d, length = len;
    }
    if (best < HUGE_VAL) found.push_back({digits, FormatDimValue(length, true)});
  }
  return found;
}

// A JWW plan drawn at 1/100 on A3: its coordinates are sheet millimetres,
// and the page takes the file's sheet and scale, the coordinates made real
// millimetres, so that a new dimension agrees with the plan's own and the
// plan lies on its sheet.
TEST_F(ForeignCommandsTest, AJwwPlanComesInAtItsScaleOnItsSheet) {
  const std::string original = QZ_SHARED_TESTDATA "/jww/ezjww/サンプル.jww";
  NEED(original);
  const std::string copy = Write("plan.jww", Bytes(original));
  Open(copy);
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  const tgPage& page = doc->Pages[0];
  EXPECT_EQ(page.Paper, 3);
  EXPECT_EQ(page.Orientation, 0);
  EXPECT_DOUBLE_EQ(page.DrawScale, 0.01);
  EXPECT_DOUBLE_EQ(page.DimScale, 100.0);
  // The sheet, 420 x 297 mm at 1:100, holds the whole plan.
  const Extents b = ExtentsOf(*doc);
  EXPECT_GE(b.x0, page.FrameX);
  EXPECT_GE(b.y0, page.FrameY);
  EXPECT_LE(b.x1, page.FrameX + 42000);
  EXPECT_LE(b.y1, page.FrameY + 29700);
  const std::vector<DrawnDimension> dims = DrawnDimensions(*doc);
  ASSERT_GE(dims.size(), 5u);
  for (const DrawnDimension& d : dims) EXPECT_EQ(d.measured, d.text);
}

// JWW and SXF drawings come in on the paper their files give: every JWW
// sheet is landscape, and an SXF drawing_sheet_feature gives size and
// orientation.
TEST_F(ForeignCommandsTest, JwwAndSxfDrawingsComeInOnTheirOwnPaper) {
  struct Case {
    const char* file;
    int paper, orientation;
  } cases[] = {
      {"/jww/ezjww/サンプル.jww", 3, 0},
      {"/jww/ezjww/木造平面例.jww", 4, 0},
      {"/jww/ezjww/Test5.jww", 1, 0},
      {"/sxf/ezsxf/D0LS004Z.SFC", 1, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string file = std::string(QZ_SHARED_TESTDATA) + c.file;
    NEED(file);
    SCOPED_TRACE(file);
    Open(Write("copy" + std::to_string(++n) + fs::path(file).extension().string(), Bytes(file)));
    TMDIChild* doc = ActiveDrawingWindow();
    ASSERT_NE(doc, nullptr);
    const tgPage& page = doc->Pages[static_cast<std::size_t>(doc->CurrentPage)];
    EXPECT_EQ(page.Paper, c.paper);
    EXPECT_EQ(page.Orientation, c.orientation);
    // The drawing lies on the sheet: nine tenths of its box at least (a
    // drawing may reach a little beyond its sheet).
    double w, h;
    PaperSize(page, false, w, h);
    const Extents b = ExtentsOf(*doc);
    const double sx0 = page.FrameX, sy0 = page.FrameY, sx1 = sx0 + w / page.DrawScale, sy1 = sy0 + h / page.DrawScale;
    const double inside = std::max(0.0, std::min(b.x1, sx1) - std::max(b.x0, sx0)) *
                          std::max(0.0, std::min(b.y1, sy1) - std::max(b.y0, sy0));
    EXPECT_GE(inside, 0.9 * (b.x1 - b.x0) * (b.y1 - b.y0));
  }
}

TEST_F(ForeignCommandsTest, FileOpenAndConvertMenuImportNcPrograms) {
  const std::string file = QZ_SHARED_TESTDATA "/nc/ugs/square.nc";
  NEED(file);
  Open(file);
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  EXPECT_GT(ElementKinds(*doc)[EK_LINE], 0);
  EXPECT_TRUE(doc->Modified);
  // The program has neither a "%" frame nor a program end (M02, M30): it is
  // shown, and said to end early, as a controller would refuse it.
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(platform::Jp("ファイルが途中で終わっています。")), std::string::npos);
  responder().shown.clear();

  // Convert > NC: an arc whose R is too small shows one message for the program.
  const std::string nc = Write("arcs.nc", "G02 X10. Y10. R5.\nG02 X20. Y20. R5.\nG01 X1.\nM30\n");
  responder().QueueDialogText(nc);
  ClickItem(form(), "NcReadItem");
  ASSERT_EQ(form().MDIChildCount(), 2);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, platform::Jp("円弧半径異常"));
  EXPECT_EQ(ActiveDrawingWindow()->ElementCount, 1);

  // A program that cannot be read: the message, and no new window.
  Open(Path("gone.nc"));
  EXPECT_EQ(form().MDIChildCount(), 2);
}

TEST_F(ForeignCommandsTest, ConvertMenuImportsBmiFiles) {
  const std::string bmi = Write("part.bmi",
                                "BMI DOUBLE DATA FORMAT\nLINE\n STXY  0.0,0.0\n EDXY  10.0,0.0\n"
                                "CIRC\n RADS  5.0\n CTRP  1.0,2.0\n");
  responder().QueueDialogText(bmi);
  ClickItem(form(), "BMIReadItem");
  ASSERT_EQ(form().MDIChildCount(), 1);
  ASSERT_FALSE(responder().file_dialogs.empty());
  EXPECT_EQ(responder().file_dialogs.back().filter, "MicroCADAM BMI Format(*.BMI)|*.BMI");
  TMDIChild* doc = ActiveDrawingWindow();
  auto k = ElementKinds(*doc);
  EXPECT_EQ(k[EK_LINE], 1);
  EXPECT_EQ(k[EK_CIRCLE], 1);  // the last record, read at the end of the file
  EXPECT_TRUE(doc->Modified);
  EXPECT_TRUE(responder().shown.empty());
  EXPECT_EQ(form().MRUFiles.Count(), 0);  // the menu imports leave the recent files alone

  // Cancelled, or a file that is not there: nothing, no message.
  responder().QueueDialogText(Path("gone.bmi"));
  ClickItem(form(), "BMIReadItem");
  EXPECT_EQ(form().MDIChildCount(), 1);
  EXPECT_TRUE(responder().shown.empty());
}

// An import that brings nothing (a file that is not BMI, an empty NC
// program, a DXF with no entities) says so and leaves no window behind,
// so no save can write an empty drawing beside the source; a drawing open
// before stays as it was.
TEST_F(ForeignCommandsTest, AnImportThatBringsNothingLeavesNoWindowToSave) {
  const std::string notBmi = Write("photo.bmi", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  const std::string emptyNc = Write("empty.nc", "%\nO0001\nM30\n%\n");
  const std::string emptyDxf = Write("empty.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
  auto* save = dynamic_cast<platform::Action*>(form().FindComponent("AcFileSave"));
  ASSERT_NE(save, nullptr);
  struct Case {
    const char* what;
    std::string path;
    bool viaMenu;
  };
  for (const Case& c : {Case{"BMI", notBmi, true}, Case{"NC", emptyNc, false}, Case{"DXF", emptyDxf, false}}) {
    SCOPED_TRACE(c.what);
    responder().Reset();
    if (c.viaMenu) {
      responder().QueueDialogText(c.path);
      ClickItem(form(), "BMIReadItem");
      platform::Application::ProcessMessages();
    } else {
      Open(c.path);
    }
    EXPECT_FALSE(responder().shown.empty());  // the error was told
    EXPECT_EQ(form().MDIChildCount(), 0);
    if (save->Enabled()) save->Execute();
    EXPECT_FALSE(fs::exists(fs::path(c.path).replace_extension(".RA8")));
  }
  // With a drawing open, the same import adds no window and leaves no
  // empty drawing to save.
  AcFileNewExecute(form());
  ASSERT_EQ(form().MDIChildCount(), 1);
  responder().Reset();
  responder().QueueDialogText(notBmi);
  ClickItem(form(), "BMIReadItem");
  platform::Application::ProcessMessages();
  EXPECT_EQ(form().MDIChildCount(), 1);
  EXPECT_FALSE(fs::exists(fs::path(notBmi).replace_extension(".RA8")));
}

// A drawing of another CAD format given to 互換 > BMI読み込み or NC読み込み
// (outside files, written by another program) is said to be not of the
// command's kind; no part of it is promised, and no window is left.
TEST_F(ForeignCommandsTest, AnotherFormatGivenToBmiOrNcReadIsSaidToBeNotOfThatKind) {
  const std::string dir = std::string(QZ_SHARED_TESTDATA) + "/dwg-dxf/";
  struct Case {
    const char* item;
    const char* file;
    const char* reason;
  };
  for (const Case& c : {Case{"BMIReadItem", "sample_2000.dxf", "BMIファイルではないため読み込めません。"},
                        Case{"BMIReadItem", "sample_2000.dwg", "BMIファイルではないため読み込めません。"},
                        Case{"NcReadItem", "sample_2000.dxf", "NCファイルではないため読み込めません。"},
                        Case{"NcReadItem", "sample_2000.dwg", "NCファイルではないため読み込めません。"}}) {
    SCOPED_TRACE(std::string(c.item) + " " + c.file);
    ASSERT_TRUE(fs::exists(dir + c.file));
    responder().Reset();
    responder().QueueDialogText(platform::Utf8ToCp932(dir + c.file));
    ClickItem(form(), c.item);
    platform::Application::ProcessMessages();
    ASSERT_EQ(responder().shown.size(), 1u);
    const std::string told = responder().shown[0].text;
    EXPECT_NE(told.find(platform::Jp(c.reason)), std::string::npos) << platform::Cp932ToUtf8(told);
    EXPECT_EQ(told.find(platform::Jp("途中で終わって")), std::string::npos);
    EXPECT_EQ(form().MDIChildCount(), 0);
  }
}

// File > Open of a DWG 2000 drawing (written by another program) cut in
// half: refused, and said in the window's language to be damaged.
TEST_F(ForeignCommandsTest, AHalfDwgIsSaidToBeDamaged) {
  std::ifstream in(std::string(QZ_SHARED_TESTDATA) + "/dwg-dxf/sample_2000.dwg", std::ios::binary);
  const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(whole.size(), 1000u);
  Open(Write("half.dwg", whole.substr(0, whole.size() / 2)));
  platform::Application::ProcessMessages();
  ASSERT_EQ(responder().shown.size(), 1u);
  const std::string told = responder().shown[0].text;
  EXPECT_NE(told.find(platform::Jp("ファイルが壊れているため読み込めませんでした。")), std::string::npos)
      << platform::Cp932ToUtf8(told);
  EXPECT_EQ(told.find("has no objects"), std::string::npos);
  EXPECT_EQ(form().MDIChildCount(), 0);
}

// 互換 > BMI読み込み of a file cut inside a record: the record is not made
// and the file is said to end early; a file of which nothing whole is left
// is said to be damaged, and no window stays.
TEST_F(ForeignCommandsTest, ABmiFileCutInsideARecordIsSaidToEndEarly) {
  const std::string whole = "BMI DOUBLE DATA FORMAT\nLINE\n LTYP 5\n STXY  0.0,0.0\n EDXY  10.0,0.0\n";
  const std::string cutShort = platform::Jp("ファイルが途中で終わっています。読み込めた所までを表示します。");
  const std::string damaged = platform::Jp("ファイルが壊れているため読み込めませんでした。");
  struct Case {
    const char* what;
    std::string text;
    const std::string& reason;
    int lines;  // in the window it leaves; 0: no window
  };
  const Case cases[] = {
      {"no end point", whole + "LINE\n LTYP 3\n STXY  3.0,3.5\n", cutShort, 1},
      {"a bare record", whole + "LINE\n", cutShort, 1},
      {"a card short of its second",
       "LINE            0.00000E+00 0.00000E+00 1.00000E+01 1.00000E+01\nELPS" + std::string(76, ' ') + "\n",
       cutShort, 1},
      {"nothing whole", "BMI DOUBLE DATA FORMAT\nLINE\n STXY  3.0,3.5\n", damaged, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    responder().Reset();
    responder().QueueDialogText(Write("cut" + std::to_string(n++) + ".bmi", c.text));
    ClickItem(form(), "BMIReadItem");
    platform::Application::ProcessMessages();
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_NE(responder().shown[0].text.find(c.reason), std::string::npos)
        << platform::Cp932ToUtf8(responder().shown[0].text);
    ASSERT_EQ(form().MDIChildCount(), c.lines > 0 ? 1 : 0);
    if (c.lines > 0) {
      EXPECT_EQ(ElementKinds(*ActiveDrawingWindow())[EK_LINE], c.lines);
      EXPECT_EQ(ActiveDrawingWindow()->ElementCount, c.lines);
      ActiveDrawingWindow()->Modified = 0;
      form().ActiveMDIChild()->Close();
      platform::Application::ProcessMessages();
    }
  }
}

// 互換 > DXF書き出し to a target that cannot be written names the file and
// says why, as a drawing's Save does; the file that was there stays as it was, and no
// temporary file is left beside it.
// DXF書き出し over a file that is there asks once: the program's own
// question, the file dialog asking nothing of its own.
TEST_F(ForeignCommandsTest, DxfExportOverAnExistingFileAsksOnce) {
  AcFileNewExecute(form());
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  ActiveDrawingWindow()->AddLine(1, 0, 1, 0, 0, 10, 10, 0);
  const std::string target = Write("there.dxf", "old");
  responder().Reset();
  responder().QueueDialogText(target);
  responder().QueueAnswer(platform::IDYES);
  ClickItem(form(), "DXFWriteItem");
  ASSERT_EQ(responder().file_dialogs.size(), 1u);
  EXPECT_FALSE(responder().file_dialogs[0].ask_replace) << "the dialog would ask a second time";
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(platform::Jp("上書きしますか")), std::string::npos);
  EXPECT_NE(Bytes(target), "old");
}

// Save As of a drawing starts beside its own file, whichever drawing was
// opened last; the first DXF and PDF of a drawing too.
TEST_F(ForeignCommandsTest, SaveDialogsStartInTheDrawingsOwnFolder) {
  fs::create_directories(Path("one"));
  fs::create_directories(Path("two"));
  const std::string a = platform::Utf8ToCp932(Path("one/a.ra8")), b = platform::Utf8ToCp932(Path("two/b.ra8"));
  for (const std::string& file : {a, b}) {
    AcFileNewExecute(form());
    ActiveDrawingWindow()->AddLine(1, 0, 1, 0, 0, 10, 10, 0);
    responder().QueueDialogText(file);
    ClickItem(form(), "AcFileSaveAsItem");
    ASSERT_TRUE(fs::exists(platform::Cp932ToUtf8(file)));
  }
  // The first drawing again, from the recent files: its window comes to the front.
  MRUFilesClick(form(), a);
  ASSERT_EQ(platform::Cp932ToUtf8(ActiveDrawingWindow()->Caption), Path("one/a.ra8"));
  const std::string one = platform::Utf8ToCp932(Path("one"));
  struct Case {
    const char* item;
  } cases[] = {{"AcFileSaveAsItem"}, {"DXFWriteItem"}, {"PDFItem"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    responder().Reset();
    responder().QueueDialogCancel();
    ClickItem(form(), c.item);
    ASSERT_EQ(responder().file_dialogs.size(), 1u);
    EXPECT_EQ(responder().file_dialogs[0].initial_dir, one);
  }
}

TEST_F(ForeignCommandsTest, AFailedDxfExportNamesTheFileAndTheReason) {
  AcFileNewExecute(form());
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  TMDIChild& doc = *ActiveDrawingWindow();
  for (int i = 0; i < 400; ++i) doc.AddLine(1, 0, 1, i, 0, i, 30, 0);
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  auto strays = [&] {
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(Path("")))
      n += e.path().filename().string().rfind(".qz-save-", 0) == 0;
    return n;
  };
  const std::string readOnly = Path("kept.dxf");
  std::ofstream(readOnly, std::ios::binary) << "old";
  ::chmod(readOnly.c_str(), 0444);
  fs::create_directory(Path("folder.dxf"));
  struct Case {
    std::string path, shown, reason;
  };
  const Case refused[] = {
      {readOnly, "kept.dxf", "読み取り専用のファイルには保存できません。"},
      {Path("missing/x.dxf"), "x.dxf", "保存先のフォルダが見つかりません。"},
      {Path("folder.dxf"), "folder.dxf", "ファイルではないため、この名前では保存できません。"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.path);
    responder().Reset();
    responder().QueueDialogText(c.path);
    ClickItem(form(), "DXFWriteItem");
    ASSERT_EQ(responder().shown.size(), 1u) << "refused before the replace question";
    const std::string told = responder().shown[0].text;
    EXPECT_NE(told.find(c.shown), std::string::npos) << platform::Cp932ToUtf8(told);
    EXPECT_NE(told.find(platform::Jp(c.reason)), std::string::npos) << platform::Cp932ToUtf8(told);
  }
  EXPECT_EQ(bytes(readOnly), "old");
  EXPECT_TRUE(fs::is_directory(Path("folder.dxf")));
  EXPECT_FALSE(fs::exists(Path("missing")));
  ::chmod(readOnly.c_str(), 0644);

  // The disk is full: the process may write only 4,096 bytes per file
  // (RLIMIT_FSIZE, SIGXFSZ ignored, so the write fails with EFBIG). The
  // export runs in a child, which reports through its exit status.
  const std::string target = Path("full.dxf");
  std::ofstream(target, std::ios::binary) << "old";
  responder().Reset();
  responder().QueueDialogText(target);
  responder().QueueAnswer(platform::IDYES);  // replace the old file
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit budget{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &budget);
    int faults = 0;
    responder().on_message_box = [&](const platform::MessageBoxRequest& box) {
      if (strays() != 0) faults |= 8;  // the temporary file is gone before the box
      return platform::DefaultAnswer(box.flags);
    };
    ClickItem(form(), "DXFWriteItem");
    if (responder().shown.size() != 2u) faults |= 1;  // the question, then the failure
    const std::string told = responder().shown.empty() ? std::string() : responder().shown.back().text;
    if (told.find(target) == std::string::npos) faults |= 2;
    if (told.find(platform::Jp("ファイルの大きさが上限を超えました。")) == std::string::npos) faults |= 4;
    ::_exit(faults);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  const int faults = WEXITSTATUS(status);
  EXPECT_EQ(faults & 1, 0) << "one message for the failed export";
  EXPECT_EQ(faults & 2, 0) << "the message names the file";
  EXPECT_EQ(faults & 4, 0) << "the message says why";
  EXPECT_EQ(faults & 8, 0) << "no temporary file while the message is up";
  EXPECT_EQ(bytes(target), "old");
  EXPECT_EQ(strays(), 0);
}

// A failed import leaves no drawing window: 互換 > BMI読み込み of a DXF
// (written by another program), File > Open of an empty DWG file and of a
// DWG with nothing to draw (written by another program) each say why. A
// file of no bytes holds no figures, as the CAD library reads it.
TEST_F(ForeignCommandsTest, AFailedImportSaysWhyAndLeavesNoDrawingWindow) {
  const std::string dir = std::string(QZ_SHARED_TESTDATA) + "/dwg-dxf/";
  struct Case {
    const char* item;  // nullptr: File > Open
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {"BMIReadItem", dir + "sample_2000.dxf", "BMIファイルではないため読み込めません。"},
      {nullptr, Write("empty.dwg", ""), "図形がありません。"},
      {nullptr, dir + "2000/PolyLine2D.dwg", "図形がありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(fs::exists(c.path));
    responder().Reset();
    if (c.item) {
      responder().QueueDialogText(platform::Utf8ToCp932(c.path));
      ClickItem(form(), c.item);
    } else {
      Open(c.path);
    }
    platform::Application::ProcessMessages();
    ASSERT_EQ(responder().shown.size(), 1u);
    const std::string told = responder().shown[0].text;
    EXPECT_NE(told.find(platform::Jp(c.reason)), std::string::npos) << platform::Cp932ToUtf8(told);
    EXPECT_EQ(form().MDIChildCount(), 0);
    EXPECT_EQ(ActiveDrawingWindow(), nullptr);
  }
  EXPECT_EQ(form().MRUFiles.Count(), 0);
}

// Files cut or out of reach, opened as a user does: each is told by its
// name and the true reason, in the window's language, and no window stays.
TEST_F(ForeignCommandsTest, CutAndUnreachableFilesAreToldByNameAndTrueReason) {
  const std::string data = QZ_SHARED_TESTDATA;
  for (const char* f : {"/jww/jww-diff/jww-2.jww", "/dwg-dxf/2010/Arc.dwg", "/nc/linuxcnc/cds.ngc"})
    NEED(data + f);
  const std::string cut = "ファイルが途中で終わっているため読み込めませんでした。";
  const std::string jww = Bytes(data + "/jww/jww-diff/jww-2.jww");
  const std::string dwg = Bytes(data + "/dwg-dxf/2010/Arc.dwg");
  const std::string nc = Bytes(data + "/nc/linuxcnc/cds.ngc");
  ::symlink(Path("nothing.dxf").c_str(), Path("dangling.dxf").c_str());
  ::symlink(Path("loop2.dxf").c_str(), Path("loop1.dxf").c_str());
  ::symlink(Path("loop1.dxf").c_str(), Path("loop2.dxf").c_str());
  struct Case {
    const char* what;
    const char* item;  // nullptr: File > Open
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      // The fifth of the file's ten objects ends at byte 14,731.
      {"a JWW drawing cut between two objects", nullptr, Write("between.jww", jww.substr(0, 14731)), cut},
      {"a DWG 2010 drawing cut short", nullptr, Write("cut2010.dwg", dwg.substr(0, dwg.size() * 3 / 4)), cut},
      {"an NC program cut inside its leading comments", nullptr, Write("cut.nc", nc.substr(0, nc.find(")\n", 40) + 5)),
       cut},
      {"a drawing that is a link to nothing", nullptr, Path("dangling.ra8"), "ファイルが見つかりません。"},
      {"a DXF that is a link to nothing", "DXFReadExItem", Path("dangling.dxf"), "ファイルが見つかりません。"},
      {"a DXF that is a link in a circle", "DXFReadExItem", Path("loop1.dxf"), "ファイルを開けないため読み込めませんでした。"},
  };
  ::symlink(Path("nothing.ra8").c_str(), Path("dangling.ra8").c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    responder().Reset();
    if (c.item) {
      responder().QueueDialogText(platform::Utf8ToCp932(c.path));
      platform::DialogAnswer chooser;
      chooser.result = LM_NEW_FILE;
      responder().QueueDialog(chooser);
      ClickItem(form(), c.item);
    } else {
      Open(c.path);
    }
    platform::Application::ProcessMessages();
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(platform::Cp932ToUtf8(responder().shown[0].text), c.path + "\n" + c.reason);
    EXPECT_EQ(form().MDIChildCount(), 0);
  }
}

// 互換 > BMI読み込み of a file a changed byte has cost a record: the other
// records are read, and the file is said to be damaged in part with the
// count, as a cut is told; it is not remembered.
TEST_F(ForeignCommandsTest, ABmiRecordLostToAChangedByteIsTold) {
  const std::string line = "LINE\n LTYP 3\n STXY  0.0,0.0\n EDXY  10.0,0.0\n";
  const std::string circle = "CIRC\n RADS  5.0\n CTRP  1.0,2.0\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a keyword one byte off", "BMI DOUBLE DATA FORMAT\n" + line + "CIRK\n RADS  5.0\n CTRP  1.0,2.0\n" + line},
      {"a line end lost before a record", "BMI DOUBLE DATA FORMAT\n" + line.substr(0, line.size() - 1) + "X" + circle + line},
      {"a value that does not scan", "BMI DOUBLE DATA FORMAT\n" + line + "CIRC\n RADS  5.0\n CTRP  1.0;2.0\n" + line},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    responder().Reset();
    const std::string path = Write("damaged" + std::to_string(n++) + ".bmi", c.text);
    responder().QueueDialogText(path);
    ClickItem(form(), "BMIReadItem");
    platform::Application::ProcessMessages();
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(platform::Cp932ToUtf8(responder().shown[0].text),
              path + "\nファイルの一部が壊れています。壊れていない所を読み込みました。\n壊れたレコード：1個");
    ASSERT_EQ(form().MDIChildCount(), 1);
    EXPECT_EQ(ElementKinds(*ActiveDrawingWindow())[EK_LINE], 2);
    EXPECT_EQ(form().MRUFiles.Count(), 0);
    ActiveDrawingWindow()->Modified = 0;
    form().ActiveMDIChild()->Close();
    platform::Application::ProcessMessages();
  }
}

}  // namespace
}  // namespace qz

#undef NEED
