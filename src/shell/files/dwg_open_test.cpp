// DWG drawings through the real main window: File > Open of a .dwg from
// each release folder and the convert menu's DWG read, as a user does them.
// The DXF of the same drawing, read through the same import of the CAD
// library (Convert > DXF rescue read), is the expectation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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
#include "render/view_transform.h"
#include "shell/files/incoming_files.h"

namespace qz {
namespace {

using testing_support::ElementKinds;
using testing_support::FileOpen;

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

const std::string kCorpus = QZ_SHARED_TESTDATA "/dwg-dxf/";

class DwgOpenTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
  }
  // The "KIND: N" lines of the messages shown: what an import told it
  // left out.
  std::map<std::string, long> LeftOutKinds() {
    std::map<std::string, long> kinds;
    for (const auto& m : responder().shown) {
      std::size_t at = m.text.find('\n');
      while (at != std::string::npos) {
        const std::size_t end = m.text.find('\n', at + 1);
        const std::string line = m.text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        const std::size_t colon = line.rfind(": ");
        if (colon != std::string::npos && line.find_first_not_of("0123456789", colon + 2) == std::string::npos &&
            colon + 2 < line.size())
          kinds[line.substr(0, colon)] = std::stol(line.substr(colon + 2));
        at = end;
      }
    }
    return kinds;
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
  // it as an entity of its own kind, which the import does not bring in
  // (the proxy's filled arrowhead comes in as its outline and its fill).
  // The DXF road also tells what its reader has no model for: the
  // multileader, and the repeat of an R2.10 drawing (its entities read
  // once).
  struct Pair {
    const char* dwg;
    const char* dxf;
    bool multileader = false;
    const char* dxfAlsoTells = nullptr;
  } pairs[] = {{"2000/entities-2d.dwg", "2000/entities-2d.dxf"},
               {"2000/TS1.dwg", "2000/TS1.dxf"},
               {"2004/Leader.dwg", "2004/Leader.dxf", true, "MULTILEADER"},
               {"2004/material.dwg", "2004/material.dxf"},
               {"2007/Polyline.dwg", "2007/Polyline.dxf"},
               {"2010/Leader.dwg", "2010/Leader.dxf", true, "MULTILEADER"},
               {"2013/gh109_1.dwg", "2013/gh109_1.dxf"},
               {"r14/Leader.dwg", "r14/Leader.dxf"},
               {"r11/entities-2d.dwg", "r11/entities-2d.dxf"},
               {"r10/entities.dwg", "r10/entities.dxf"},
               {"r9/entities.dwg", "r9/entities.dxf"},
               {"r2.10/entities.dwg", "r2.10/entities.dxf", false, "REPEAT"},
               {"sample_2000.dwg", "sample_2000.dxf"}};
  int opened = 0;
  for (const Pair& p : pairs) {
    const std::string dwg = kCorpus + p.dwg, dxf = kCorpus + p.dxf;
    if (!fs::exists(dwg) || !fs::exists(dxf)) continue;
    SCOPED_TRACE(p.dwg);
    const int before = form().MDIChildCount();
    responder().shown.clear();
    FileOpen(form(), dwg);
    ASSERT_EQ(form().MDIChildCount(), before + 1) << "a drawing window";
    TMDIChild* fromDwg = ActiveDrawingWindow();
    ASSERT_NE(fromDwg, nullptr);
    // At most the kinds it left out are told.
    ASSERT_LE(responder().shown.size(), 1u);
    const auto toldDwg = LeftOutKinds();
    EXPECT_EQ(fromDwg->Pages[0].Name, fs::path(dwg).filename().string());
    const auto kinds = ElementKinds(*fromDwg);
    EXPECT_GT(fromDwg->ElementCount, 0);
    EXPECT_GT(Ink(*DrawingWindowOf(*fromDwg)), 10) << "the elements are drawn";

    // The twin through the CAD library's DXF reader, into a new drawing.
    responder().QueueDialogText(dxf);
    platform::DialogAnswer chooser;
    chooser.result = LM_NEW_FILE;
    chooser.check = ConfigDlg && ConfigDlg->ReadLayerOpen;  // layers as File > Open takes them
    responder().QueueDialog(chooser);
    auto* rescue = dynamic_cast<platform::MenuItem*>(form().FindComponent("DXFReadExItem"));
    ASSERT_NE(rescue, nullptr);
    responder().shown.clear();
    rescue->Click();
    ASSERT_EQ(form().MDIChildCount(), before + 2);
    TMDIChild* fromDxf = ActiveDrawingWindow();
    ASSERT_NE(fromDxf, fromDwg);
    auto want = ElementKinds(*fromDxf);
    if (p.multileader) {
      ASSERT_GT(kinds.count(EK_LINE) ? kinds.at(EK_LINE) : 0, want[EK_LINE]);
      want[EK_LINE] = kinds.at(EK_LINE);
      ++want[EK_TEXT];
      ++want[EK_HATCH];
    }
    EXPECT_EQ(kinds, want);
    EXPECT_EQ(fromDwg->Pages[0].Layers.size(), fromDxf->Pages[0].Layers.size());
    // The same kinds are left out and told on both roads.
    auto toldDxf = toldDwg;
    if (p.dxfAlsoTells) ++toldDxf[p.dxfAlsoTells];
    EXPECT_EQ(toldDxf, LeftOutKinds());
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
  // Told only what File > Open of a DXF tells too: the attribute
  // definitions outside inserts and the widths of wide polylines.
  for (const auto& m : responder().shown) {
    std::istringstream in(m.text);
    std::string line;
    std::getline(in, line);  // the file
    std::getline(in, line);  // the heading
    while (std::getline(in, line))
      EXPECT_TRUE(line.rfind("ATTDEF: ", 0) == 0 || line.rfind("POLYLINE width: ", 0) == 0) << line;
  }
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
  chooser.result = LM_NEW_FILE;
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
  page.result = LM_NEW_PAGE;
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
  // Told once, for the first file: its model space's attribute definition
  // (its DXF twin's, as ezdxf counts it), as File > Open of a DXF tells it.
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find("\nATTDEF: 1"), std::string::npos) << responder().shown[0].text;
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
  chooser.result = LM_NEW_FILE;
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
//
// Lines, arcs and circles are also compared with the twin read by Convert >
// DXF rescue read, which reads the kinds the DWG road reads (File > Open of
// the DXF tells kinds it does not read, whose lines the DWG road brings).
// The drawings whose lines still differ on the two roads, and why:
const std::map<std::string, const char*> kLinesDiffer = {
    {"2000/Leader.dwg", "multileader: the DWG brings its proxy graphics, the DXF's MULTILEADER is not read"},
    {"2004/Leader.dwg", "multileader: the DWG brings its proxy graphics, the DXF's MULTILEADER is not read"},
    {"2007/Leader.dwg", "multileader: the DWG brings its proxy graphics, the DXF's MULTILEADER is not read"},
    {"2010/Leader.dwg", "multileader: the DWG brings its proxy graphics, the DXF's MULTILEADER is not read"},
    {"2013/Leader.dwg", "multileader: the DWG brings its proxy graphics, the DXF's MULTILEADER is not read"},
    {"2004/Surface.dwg",
     "surfaces and meshes (EXTRUDED/LOFTED/REVOLVED/SWEPT/PLANESURFACE, MESH): 3,472 lines from the "
     "DWG, 341 from the DXF; not traced"},
    {"2007/Helix.dwg",
     "the helix's spline of 44 control points is flattened into 191 chords on the DWG road and "
     "1,151 on the DXF road"},
    {"example_r13.dwg",
     "1,833 lines against 1,745: some 50 chords lie on the angular dimension's arc (centre 5929.4, "
     "3203.8, r 391.3) on the DWG road, where the DXF road draws arcs; the DWG's dimension block *D5 "
     "holds other entities than the DXF's (an arc, two solids, a text, five points against two lines, "
     "two arcs, two solids, a text, four points) and the DXF has a copy *X18 the DWG lacks; not traced "
     "further"},
};

TEST_F(DwgOpenTest, CorpusDwgsAndTheirDxfTwinsOpenWithTheSameLinesArcsAndCircles) {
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
    // The twin through Convert > DXF rescue read, which reads the kinds the
    // DWG road reads: lines too.
    responder().QueueDialogText(fs::path(dwg).replace_extension(".dxf").string());
    platform::DialogAnswer chooser;
    chooser.result = LM_NEW_FILE;
    responder().QueueDialog(chooser);
    auto* rescue = dynamic_cast<platform::MenuItem*>(form().FindComponent("DXFReadExItem"));
    ASSERT_NE(rescue, nullptr);
    responder().shown.clear();
    rescue->Click();
    TMDIChild* c = ActiveDrawingWindow();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c, b);
    auto rescued = ElementKinds(*c);
    const std::string name = dwg.lexically_relative(kCorpus).generic_string();
    const auto listed = kLinesDiffer.find(name);
    for (int kind : {EK_LINE, EK_ARC, EK_CIRCLE}) {
      SCOPED_TRACE(kind);
      const bool same = std::abs(fromDwg[kind] - rescued[kind]) <= rescued[kind] / 100;
      if (kind == EK_LINE && listed != kLinesDiffer.end())
        EXPECT_FALSE(same) << "listed as differing (" << listed->second << "), now the same: take it off the list";
      else
        EXPECT_TRUE(same) << fromDwg[kind] << " from the DWG, " << rescued[kind] << " from the DXF";
    }
    arcs += fromDwg[EK_ARC];
    // One pair at a time: the windows go before the next.
    for (TMDIChild* w : {a, b, c})
      if (w) w->Modified = 0;
    while (form().MDIChildCount() > 0) {
      form().ActiveMDIChild()->Close();
      platform::Application::ProcessMessages();
    }
  }
  EXPECT_TRUE(r14);
  EXPECT_GT(arcs, 3660);
}

// Solid fills checked by their coverage. The boundary is rasterised on a
// grid of 200 cells across by a plain even-odd scanline (a point is inside
// when a ray to its right crosses the edges an odd number of times); the
// fill's segments mark the cells they pass through. A cell whose centre and
// four corners are all inside must be marked, one whose five are all
// outside must not; cells the boundary crosses are not judged. Tolerance:
// unmarked inside cells and marked outside cells, each within 1 % of the
// inside cells.
struct Segment {
  double x1, y1, x2, y2;
};
struct FillCoverage {
  int inside = 0, holes = 0, spills = 0;
  std::vector<std::pair<double, double>> insideCentres;  // of the cells all inside
};
FillCoverage CoverageOf(const std::vector<Segment>& boundary, const std::vector<Segment>& fill) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Segment& s : boundary) {
    x0 = std::min({x0, s.x1, s.x2}), x1 = std::max({x1, s.x1, s.x2});
    y0 = std::min({y0, s.y1, s.y2}), y1 = std::max({y1, s.y1, s.y2});
  }
  const double cell = std::max(x1 - x0, y1 - y0) / 200;
  x0 -= 2 * cell, y0 -= 2 * cell;
  const int nx = int((x1 - x0) / cell) + 3, ny = int((y1 - y0) / cell) + 3;
  // Sample rows at every half cell: corners on even rows, centres on odd.
  auto crossings = [&](double y) {
    std::vector<double> xs;
    for (const Segment& s : boundary)
      if ((s.y1 > y) != (s.y2 > y)) xs.push_back(s.x1 + (y - s.y1) * (s.x2 - s.x1) / (s.y2 - s.y1));
    std::sort(xs.begin(), xs.end());
    return xs;
  };
  auto in = [](const std::vector<double>& xs, double x) {
    return (std::upper_bound(xs.begin(), xs.end(), x) - xs.begin()) % 2 == 1;
  };
  std::vector<std::vector<double>> rows(std::size_t(2 * ny + 1));
  for (int r = 0; r <= 2 * ny; ++r) rows[std::size_t(r)] = crossings(y0 + r * cell / 2);
  std::vector<char> marked(std::size_t(nx * ny), 0);
  for (const Segment& s : fill) {
    const double length = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
    const int steps = int(length / (cell / 4)) + 1;
    for (int k = 0; k < steps; ++k) {
      const double t = (k + 0.5) / steps;
      const int cx = int((s.x1 + t * (s.x2 - s.x1) - x0) / cell), cy = int((s.y1 + t * (s.y2 - s.y1) - y0) / cell);
      if (cx >= 0 && cx < nx && cy >= 0 && cy < ny) marked[std::size_t(cy * nx + cx)] = 1;
    }
  }
  FillCoverage c;
  for (int cy = 0; cy < ny; ++cy) {
    for (int cx = 0; cx < nx; ++cx) {
      const double x = x0 + cx * cell;
      const int insides = in(rows[std::size_t(2 * cy)], x) + in(rows[std::size_t(2 * cy)], x + cell) +
                          in(rows[std::size_t(2 * cy + 2)], x) + in(rows[std::size_t(2 * cy + 2)], x + cell) +
                          in(rows[std::size_t(2 * cy + 1)], x + cell / 2);
      const bool m = marked[std::size_t(cy * nx + cx)];
      if (insides == 5) {
        ++c.inside, c.holes += !m;
        c.insideCentres.push_back({x + cell / 2, y0 + cy * cell + cell / 2});
      }
      if (insides == 0) c.spills += m;
    }
  }
  return c;
}

// The boundary lines and the fill segments of a drawing. A line drawn
// twice (a hatch's boundary over the polyline it was made from) is one
// edge.
std::pair<std::vector<Segment>, std::vector<Segment>> LinesAndFill(const TMDIChild& doc) {
  std::vector<Segment> lines, fill;
  for (int i = 0; i < doc.ElementCount; ++i) {
    const tgDrawBase& e = doc.Elements[std::size_t(i)];
    if (doc.IsDeleted(i)) continue;
    if (e.Kind == EK_LINE) lines.push_back({e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2});
    if (e.Kind == EK_HATCH)
      for (const tgP2& s : doc.HatchBlocks[std::size_t(e.Hatch.Block)]) fill.push_back({s.x1, s.y1, s.x2, s.y2});
  }
  auto key = [](const Segment& s) {
    auto a = std::make_pair(std::lround(s.x1 * 1e6), std::lround(s.y1 * 1e6));
    auto b = std::make_pair(std::lround(s.x2 * 1e6), std::lround(s.y2 * 1e6));
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
  };
  std::sort(lines.begin(), lines.end(), [&](const Segment& a, const Segment& b) { return key(a) < key(b); });
  lines.erase(std::unique(lines.begin(), lines.end(),
                          [&](const Segment& a, const Segment& b) { return key(a) == key(b); }),
              lines.end());
  return {lines, fill};
}

void ExpectFilled(const std::vector<Segment>& boundary, const std::vector<Segment>& fill) {
  const FillCoverage c = CoverageOf(boundary, fill);
  EXPECT_GT(c.inside, 1000);
  EXPECT_LE(c.holes, c.inside / 100) << "of " << c.inside << " inside cells";
  EXPECT_LE(c.spills, c.inside / 100) << "of " << c.inside << " inside cells";
}

// A solid-filled hatch comes in as its boundary and one hatching element
// of level lines filling it: HatchG.dwg's two fills (a scalloped outline
// and a rectangle) through File > Open, and a DXF hatch of an L-shaped
// outline with a round island, a square island and a square inside that
// island (filled again by the even-odd rule) through Convert > DXF rescue
// read. The fill is checked against the DWG's boundary lines and against
// the DXF's own outline.
TEST_F(DwgOpenTest, SolidFillsArriveAsTheirBoundaryFilledByHatching) {
  const std::string dwg = kCorpus + "2004/HatchG.dwg";
  if (fs::exists(dwg)) {
    FileOpen(form(), dwg);
    TMDIChild* doc = ActiveDrawingWindow();
    ASSERT_NE(doc, nullptr);
    const auto kinds = ElementKinds(*doc);
    EXPECT_EQ(kinds.count(EK_HATCH) ? kinds.at(EK_HATCH) : 0, 2);
    const auto [lines, fill] = LinesAndFill(*doc);
    ASSERT_GT(lines.size(), 4u);
    ExpectFilled(lines, fill);
    // Seen filled in the window at the zoom the import fits the drawing
    // in: every cell inside is painted.
    TDrawingWindow& window = *DrawingWindowOf(*doc);
    platform::Application::ProcessMessages();
    platform::Canvas& canvas = *window.PaintBox1->GetCanvas();
    const platform::TColor background = canvas.GetPixel(2, window.PaintBox1->Height() - 3);
    const FillCoverage c = CoverageOf(lines, fill);
    int painted = 0;
    for (const auto& [x, y] : c.insideCentres) {
      const ScreenPoint p = WorldToScreen(*doc, x, y);
      painted += canvas.GetPixel(int(std::lround(p.x)), int(std::lround(p.y))) != background;
    }
    EXPECT_GE(painted, int(c.insideCentres.size()) * 99 / 100) << "of " << c.insideCentres.size();
  }

  std::vector<Segment> outline;
  auto loop = [&](std::vector<std::pair<double, double>> p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      const auto a = p[i], b = p[(i + 1) % p.size()];
      outline.push_back({a.first, a.second, b.first, b.second});
    }
    std::string groups = "92\n2\n72\n0\n73\n1\n93\n" + std::to_string(p.size()) + "\n";
    for (const auto& [x, y] : p) groups += "10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n";
    return groups + "97\n0\n";
  };
  std::string paths = loop({{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}}) +
                      loop({{10, 60}, {30, 60}, {30, 80}, {10, 80}}) +
                      loop({{15, 65}, {25, 65}, {25, 75}, {15, 75}});
  // The round island as an arc edge: the test's outline takes it as a
  // polygon of 720 sides.
  paths += "92\n0\n93\n1\n72\n2\n10\n70\n20\n20\n40\n12\n50\n0\n51\n360\n73\n1\n97\n0\n";
  std::vector<std::pair<double, double>> round;
  for (int i = 0; i < 720; ++i) round.push_back({70 + 12 * std::cos(i * kPi / 360), 20 + 12 * std::sin(i * kPi / 360)});
  loop(round);
  const std::string path = Path("solid.dxf");
  std::ofstream(path, std::ios::binary)
      << "0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n"
         "2\nSOLID\n70\n1\n71\n0\n91\n4\n"
      << paths << "75\n0\n76\n1\n98\n0\n0\nENDSEC\n0\nEOF\n";
  responder().Reset();
  responder().QueueDialogText(path);
  platform::DialogAnswer chooser;
  chooser.result = LM_NEW_FILE;
  responder().QueueDialog(chooser);
  auto* rescue = dynamic_cast<platform::MenuItem*>(form().FindComponent("DXFReadExItem"));
  ASSERT_NE(rescue, nullptr);
  rescue->Click();
  EXPECT_TRUE(responder().shown.empty());
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  const auto kinds = ElementKinds(*doc);
  EXPECT_EQ(kinds.count(EK_HATCH) ? kinds.at(EK_HATCH) : 0, 1);
  EXPECT_GE(kinds.count(EK_LINE) ? kinds.at(EK_LINE) : 0, 6 + 4 + 4 + 8) << "the boundary";
  const auto [lines, fill] = LinesAndFill(*doc);
  ExpectFilled(outline, fill);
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
  chooser.result = LM_NEW_FILE;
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
  } cases[] = {{cut, platform::Jp("ファイルが壊れているため読み込めませんでした。")},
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
