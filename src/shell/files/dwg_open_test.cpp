// DWG drawings through the real main window: File > Open of a .dwg from
// each release folder and the convert menu's DWG read, as a user does them.
// The DXF of the same drawing, read through the same import of the CAD
// library (Convert > DXF rescue read), is the expectation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "document/element_records.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/graphic_controls.h"
#include "platform/menus.h"
#include "platform/status_bar.h"
#include "platform/text_cp932.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/window_test_actions.h"

namespace qz {
namespace {

using testing_support::ElementKinds;
using testing_support::FileOpen;

namespace fs = std::filesystem;

const std::string kCorpus = QZ_SHARED_TESTDATA "/dwg-dxf/";

class DwgOpenTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
  }
  // Pixels of the painted window that are not its background colour.
  static int Ink(TDrawingWindow& w) {
    w.SetBounds(0, 0, 500, 400);
    platform::Application::ProcessMessages();
    platform::Canvas& canvas = *w.PaintBox1->GetCanvas();
    const platform::TColor background = canvas.GetPixel(2, w.PaintBox1->Height() - 3);
    int ink = 0;
    for (int y = 0; y < w.PaintBox1->Height(); y += 2)
      for (int x = 0; x < w.PaintBox1->Width(); x += 2) ink += canvas.GetPixel(x, y) != background;
    return ink;
  }
};

TEST_F(DwgOpenTest, FileOpenOfEveryReleaseGivesTheDrawingOfItsDxf) {
  // The same drawing as DWG of several releases and as the DXF beside it.
  // The Leader drawings of 2004 and 2010 hold a multileader: the DWG shows
  // it through its proxy graphics (lines and a text), while the DXF keeps
  // it as an entity of its own kind, which the import does not bring in.
  struct Pair {
    const char* dwg;
    const char* dxf;
    bool multileader = false;
  } pairs[] = {{"2000/entities-2d.dwg", "2000/entities-2d.dxf"},
               {"2000/TS1.dwg", "2000/TS1.dxf"},
               {"2004/Leader.dwg", "2004/Leader.dxf", true},
               {"2004/material.dwg", "2004/material.dxf"},
               {"2007/Polyline.dwg", "2007/Polyline.dxf"},
               {"2010/Leader.dwg", "2010/Leader.dxf", true},
               {"2013/gh109_1.dwg", "2013/gh109_1.dxf"},
               {"r14/Leader.dwg", "r14/Leader.dxf"},
               {"r11/entities-2d.dwg", "r11/entities-2d.dxf"},
               {"r10/entities.dwg", "r10/entities.dxf"},
               {"r9/entities.dwg", "r9/entities.dxf"},
               {"r2.10/entities.dwg", "r2.10/entities.dxf"},
               {"sample_2000.dwg", "sample_2000.dxf"}};
  int opened = 0;
  for (const Pair& p : pairs) {
    const std::string dwg = kCorpus + p.dwg, dxf = kCorpus + p.dxf;
    if (!fs::exists(dwg) || !fs::exists(dxf)) continue;
    SCOPED_TRACE(p.dwg);
    const int before = form().MDIChildCount();
    FileOpen(form(), dwg);
    ASSERT_EQ(form().MDIChildCount(), before + 1) << "a drawing window";
    TMDIChild* fromDwg = ActiveDrawingWindow();
    ASSERT_NE(fromDwg, nullptr);
    EXPECT_TRUE(responder().shown.empty()) << responder().shown[0].text;
    EXPECT_EQ(fromDwg->Pages[0].Name, fs::path(dwg).filename().string());
    const auto kinds = ElementKinds(*fromDwg);
    EXPECT_GT(fromDwg->ElementCount, 0);
    EXPECT_GT(Ink(*DrawingWindowOf(*fromDwg)), 10) << "the elements are drawn";

    // The twin through the CAD library's DXF reader, into a new drawing.
    responder().QueueDialogText(dxf);
    platform::DialogAnswer chooser;
    chooser.result = 100;
    chooser.check = ConfigDlg && ConfigDlg->ReadLayerOpen;  // layers as File > Open takes them
    responder().QueueDialog(chooser);
    auto* rescue = dynamic_cast<platform::MenuItem*>(form().FindComponent("DXFReadExItem"));
    ASSERT_NE(rescue, nullptr);
    rescue->Click();
    ASSERT_EQ(form().MDIChildCount(), before + 2);
    TMDIChild* fromDxf = ActiveDrawingWindow();
    ASSERT_NE(fromDxf, fromDwg);
    auto want = ElementKinds(*fromDxf);
    if (p.multileader) {
      ASSERT_GT(kinds.count(EK_LINE) ? kinds.at(EK_LINE) : 0, want[EK_LINE]);
      want[EK_LINE] = kinds.at(EK_LINE);
      ++want[EK_TEXT];
    }
    EXPECT_EQ(kinds, want);
    EXPECT_EQ(fromDwg->Pages[0].Layers.size(), fromDxf->Pages[0].Layers.size());
    ++opened;
  }
  if (opened == 0) GTEST_SKIP() << "outside test files missing";
  EXPECT_GE(form().MRUFiles.Count(), 1);
}

// While a DWG file is read, the status bar's prompt panel says so with
// the percentage read: it starts at 0 % and reaches 100 %, and goes once
// the drawing is open.
TEST_F(DwgOpenTest, FileOpenShowsTheReadingsProgressInTheStatusBar) {
  const std::string dwg = kCorpus + "2004/material.dwg";
  if (!fs::exists(dwg)) GTEST_SKIP() << "outside test file missing: " << dwg;
  MainWindowControls* c = MainControls();
  ASSERT_NE(c, nullptr);
  platform::StatusPanel* prompt = c->StatusBar->Panels()[1];
  std::vector<std::string> shown;
  auto keep = c->StatusBar->invalidate_hook;
  c->StatusBar->invalidate_hook = [&] {
    if (shown.empty() || shown.back() != prompt->Text()) shown.push_back(prompt->Text());
    if (keep) keep();
  };
  const int before = form().MDIChildCount();
  FileOpen(form(), dwg);
  c->StatusBar->invalidate_hook = keep;
  ASSERT_EQ(form().MDIChildCount(), before + 1);
  const std::string reading = platform::Jp("図面を読み込んでいます");
  std::vector<int> percents;
  for (const std::string& t : shown)
    if (t.rfind(reading + " ", 0) == 0) percents.push_back(std::stoi(t.substr(reading.size() + 1)));
  ASSERT_GE(percents.size(), 2u) << "progress shown";
  EXPECT_EQ(percents.front(), 0);
  EXPECT_EQ(percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  // Once the drawing is open the reading's text does not stay (the
  // command's prompt takes the panel again).
  EXPECT_EQ(prompt->Text().find(reading), std::string::npos) << prompt->Text();
}

TEST_F(DwgOpenTest, EachReleaseFolderOpensItsLineDrawing) {
  int opened = 0;
  for (const char* release : {"2000", "2004", "2007", "2010", "2013"}) {
    const std::string dwg = kCorpus + release + "/Line.dwg";
    if (!fs::exists(dwg)) continue;
    SCOPED_TRACE(dwg);
    const int before = form().MDIChildCount();
    FileOpen(form(), dwg);
    ASSERT_EQ(form().MDIChildCount(), before + 1);
    TMDIChild* doc = ActiveDrawingWindow();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(ElementKinds(*doc), (std::map<int, int>{{EK_LINE, 1}}));
    ++opened;
  }
  if (opened == 0) GTEST_SKIP() << "outside test files missing";
}

// A drawing of the first release (no DXF of its time to compare with): its
// lines, arcs, circles and texts come in and are drawn.
TEST_F(DwgOpenTest, FileOpenOfAFirstReleaseDrawing) {
  const std::string dwg = kCorpus + "r1.4/entities.dwg";
  if (!fs::exists(dwg)) GTEST_SKIP() << "outside test files missing";
  FileOpen(form(), dwg);
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(responder().shown.empty()) << responder().shown[0].text;
  // The text form beside it: a circle, an arc, a text "FOO", a point and
  // a repeated point, a line and a block of one line inserted (besides a
  // trace, a solid and a shape).
  auto kinds = ElementKinds(*doc);
  EXPECT_EQ(kinds[EK_CIRCLE], 1);
  EXPECT_EQ(kinds[EK_ARC], 1);
  EXPECT_EQ(kinds[EK_TEXT], 1);
  EXPECT_GE(kinds[EK_POINT], 2);
  EXPECT_GE(kinds[EK_LINE], 2);
  EXPECT_GT(Ink(*DrawingWindowOf(*doc)), 10) << "the elements are drawn";
}

// An R11 drawing laid out on paper alone (r11/ACEB10.dwg: a title sheet
// with its viewport, nothing in model space) opens with its paper layout.
TEST_F(DwgOpenTest, FileOpenOfADrawingLaidOutOnPaper) {
  const std::string dwg = kCorpus + "r11/ACEB10.dwg";
  if (!fs::exists(dwg)) GTEST_SKIP() << "outside test files missing";
  FileOpen(form(), dwg);
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(responder().shown.empty()) << responder().shown[0].text;
  auto kinds = ElementKinds(*doc);
  EXPECT_GT(kinds[EK_LINE], 50);
  EXPECT_GT(kinds[EK_TEXT], 5);
  EXPECT_GT(Ink(*DrawingWindowOf(*doc)), 10) << "the elements are drawn";
}

TEST_F(DwgOpenTest, ConvertMenuDwgReadImportsIntoANewPage) {
  const std::string first = kCorpus + "2000/entities-2d.dwg";
  const std::string second = kCorpus + "2004/circle.dwg";
  if (!fs::exists(first) || !fs::exists(second)) GTEST_SKIP() << "outside test files missing";
  auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("DWGReadItem"));
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->Enabled());
  // "New file", then the second file into a new page of that drawing.
  responder().QueueDialogText(first);
  platform::DialogAnswer chooser;
  chooser.result = 100;
  responder().QueueDialog(chooser);
  item->Click();
  ASSERT_EQ(form().MDIChildCount(), 1);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->Modified);
  const int afterFirst = doc->ElementCount;
  EXPECT_GT(afterFirst, 5);
  responder().QueueDialogText(second);
  platform::DialogAnswer page;
  page.result = 101;
  responder().QueueDialog(page);
  item->Click();
  ASSERT_EQ(form().MDIChildCount(), 1);
  ASSERT_EQ(doc->Pages.size(), 2u);
  EXPECT_EQ(doc->Pages[1].Name, "circle.dwg");
  int circles = 0;
  for (int i = afterFirst; i < doc->ElementCount; ++i) {
    const auto& e = doc->Elements[static_cast<std::size_t>(i)];
    EXPECT_EQ(e.Page, 1);
    circles += e.Kind == EK_CIRCLE;
  }
  EXPECT_EQ(circles, 1);
  EXPECT_TRUE(responder().shown.empty());
}

// example_r13 draws its outlines as polylines of arcs: ezdxf counts 3,660
// bulge segments among the 3,723 segments of the DXF twin's polylines, and
// the DWG beside it holds the same polylines (LibreDWG reads 11 2D
// polylines in its model space). File > Open of the DWG brings them as arcs,
// as the program's own DXF reader brings the twin's, and so does the CAD
// library's road of the twin (Convert > DXF rescue read).
TEST_F(DwgOpenTest, PolylineArcsOfADwgArriveAsArcs) {
  const std::string dwg = kCorpus + "example_r13.dwg", dxf = kCorpus + "example_r13.dxf";
  if (!fs::exists(dwg) || !fs::exists(dxf)) GTEST_SKIP() << "outside test files missing";
  FileOpen(form(), dwg);
  TMDIChild* fromDwg = ActiveDrawingWindow();
  ASSERT_NE(fromDwg, nullptr);
  auto kinds = ElementKinds(*fromDwg);
  FileOpen(form(), dxf);
  TMDIChild* fromDxf = ActiveDrawingWindow();
  ASSERT_NE(fromDxf, fromDwg);
  auto twin = ElementKinds(*fromDxf);
  responder().QueueDialogText(dxf);
  platform::DialogAnswer chooser;
  chooser.result = 100;
  responder().QueueDialog(chooser);
  auto* rescue = dynamic_cast<platform::MenuItem*>(form().FindComponent("DXFReadExItem"));
  ASSERT_NE(rescue, nullptr);
  rescue->Click();
  TMDIChild* rescued = ActiveDrawingWindow();
  ASSERT_NE(rescued, fromDxf);
  auto library = ElementKinds(*rescued);
  EXPECT_GE(kinds[EK_ARC], 3660);
  EXPECT_GE(library[EK_ARC], 3660);
  // Arcs and circles as many as the twin gives, within 1 %.
  for (int kind : {EK_ARC, EK_CIRCLE}) {
    SCOPED_TRACE(kind);
    EXPECT_LE(std::abs(kinds[kind] - twin[kind]), twin[kind] / 100);
    EXPECT_LE(std::abs(library[kind] - twin[kind]), twin[kind] / 100);
  }
  // The chords are gone: lines are what the drawing draws as lines (its
  // DWG holds 8 in model space and 1,367 in its blocks, most of them the
  // dimensions' and the table's), no longer tens of thousands.
  EXPECT_LT(kinds[EK_LINE], 3000);
  EXPECT_LT(library[EK_LINE], 3000);
}

// Every corpus DWG of R13 to 2013 beside its DXF twin (the R14 one
// included): File > Open of each brings as many arcs and circles as File >
// Open of the twin, within 1 %. The DWGs' own entity counts agree with
// LibreDWG's (libredwg-web 0.7.14 run on the corpus: r14/Leader.dwg 1 LINE,
// 1 LWPOLYLINE; example_r13.dwg 2 ARC, 11 2D polylines in model space).
TEST_F(DwgOpenTest, CorpusDwgsAndTheirDxfTwinsOpenWithTheSameArcsAndCircles) {
  std::vector<fs::path> pairs;
  if (fs::exists(kCorpus))
    for (const auto& entry : fs::recursive_directory_iterator(kCorpus)) {
      const fs::path& p = entry.path();
      if (p.extension() != ".dwg" || !fs::exists(fs::path(p).replace_extension(".dxf"))) continue;
      std::string version(6, '\0');
      std::ifstream(p, std::ios::binary).read(version.data(), 6);
      if (version >= "AC1012" && version <= "AC1027") pairs.push_back(p);
    }
  if (pairs.empty()) GTEST_SKIP() << "outside test files missing";
  std::sort(pairs.begin(), pairs.end());
  bool r14 = false;
  int arcs = 0;
  for (const fs::path& dwg : pairs) {
    SCOPED_TRACE(dwg.string());
    r14 = r14 || dwg.parent_path().filename() == "r14";
    FileOpen(form(), dwg.string());
    TMDIChild* a = ActiveDrawingWindow();
    FileOpen(form(), fs::path(dwg).replace_extension(".dxf").string());
    TMDIChild* b = ActiveDrawingWindow();
    if (a == nullptr) {
      // A drawing with nothing to draw leaves no window; nor does its twin.
      EXPECT_EQ(b, nullptr);
      continue;
    }
    auto fromDwg = ElementKinds(*a);
    ASSERT_NE(b, nullptr);
    auto fromDxf = b != a ? ElementKinds(*b) : std::map<int, int>{};
    for (int kind : {EK_ARC, EK_CIRCLE}) {
      SCOPED_TRACE(kind);
      EXPECT_LE(std::abs(fromDwg[kind] - fromDxf[kind]), fromDxf[kind] / 100);
    }
    arcs += fromDwg[EK_ARC];
    // One pair at a time: the windows go before the next.
    for (TMDIChild* w : {a, b})
      if (w) w->Modified = 0;
    while (form().MDIChildCount() > 0) {
      form().ActiveMDIChild()->Close();
      platform::Application::ProcessMessages();
    }
  }
  EXPECT_TRUE(r14);
  EXPECT_GT(arcs, 3660);
}

// A DWG that holds nothing to draw (2000/PolyLine2D.dwg: an empty model
// space and paper layouts of viewports only, as its DXF twin and LibreDWG
// show) opens saying so, through File > Open and Convert > DWG read alike.
TEST_F(DwgOpenTest, ADrawingWithNothingToDrawSaysSo) {
  const std::string dwg = kCorpus + "2000/PolyLine2D.dwg";
  if (!fs::exists(dwg)) GTEST_SKIP() << "outside test file missing: " << dwg;
  FileOpen(form(), dwg);
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(platform::Jp("図形がありません。")), std::string::npos);
  responder().Reset();
  responder().QueueDialogText(dwg);
  platform::DialogAnswer chooser;
  chooser.result = 100;
  responder().QueueDialog(chooser);
  auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("DWGReadItem"));
  ASSERT_NE(item, nullptr);
  item->Click();
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(platform::Jp("図形がありません。")), std::string::npos);
}

TEST_F(DwgOpenTest, DamagedAndNewerFilesOpenNothingAndSayWhy) {
  const std::string cut = Path("cut.dwg");
  {
    std::ofstream out(cut, std::ios::binary);
    out << std::string("AC1015") + std::string(30, '\0');
  }
  struct Case {
    std::string path;
    std::string words;
  } cases[] = {{cut, "DWG"},
               {kCorpus + "2018/Line.dwg", platform::Jp("このDWGファイルの版には対応していません")},
               {kCorpus + "2018/Line.dwg", "AC1032"}};
  for (const Case& c : cases) {
    if (!fs::exists(c.path)) continue;
    SCOPED_TRACE(c.path);
    responder().Reset();
    FileOpen(form(), c.path);
    EXPECT_EQ(form().MDIChildCount(), 0);
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_NE(responder().shown[0].text.find(c.path), std::string::npos);
    EXPECT_NE(responder().shown[0].text.find(c.words), std::string::npos) << responder().shown[0].text;
    // The reader's own English is not what the user reads.
    EXPECT_EQ(responder().shown[0].text.find("Unsupported"), std::string::npos) << responder().shown[0].text;
  }
  EXPECT_EQ(form().MRUFiles.Count(), 0);
}

}  // namespace
}  // namespace qz
