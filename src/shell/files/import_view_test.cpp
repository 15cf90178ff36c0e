// Imported drawings open in view: every foreign format, through File >
// Open and the convert menu, in the real main window. The window is sized
// after the import, as the window manager does when it shows or maximises
// it, and the part of the drawing the window shows must hold the drawing:
// for DXF the extents that ezdxf computes (infinite lines left out), for
// the other formats the box of the elements' own points. The PDF and the
// print of such a drawing show it too (poppler finds ink where it is).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/dwf/ci_dwf_package.h"
#include "document/element_records.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/graphic_controls.h"
#include "platform/menus.h"
#include "platform/shell_open.h"
#include "render/view_transform.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_window.h"
#include "shell/files/print_commands.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/window_test_actions.h"
#include "shell/files/incoming_files.h"
#include "support/scratch_folder.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing_support::FileOpen;

const std::string kCorpus = QZ_SHARED_TESTDATA "/";

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  bool Empty() const { return !(x1 >= x0 && y1 >= y0); }
  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  double W() const { return x1 - x0; }
  double H() const { return y1 - y0; }
};

std::string Text(const Box& b) {
  std::ostringstream o;
  o << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
  return o.str();
}

// The drawing the window shows: its clip rectangle in drawing units.
Box ViewBox(const TMDIChild& w) {
  const tgDPoint a = ScreenToWorld(w, static_cast<int>(w.ClipRect[0]), static_cast<int>(w.ClipRect[1]));
  const tgDPoint b = ScreenToWorld(w, static_cast<int>(w.ClipRect[2]), static_cast<int>(w.ClipRect[3]));
  Box v;
  v.Add(a.x, a.y);
  v.Add(b.x, b.y);
  return v;
}

// The box of the points the elements of the current page are drawn
// through: ends of lines and arcs, circles whole, points, curve points,
// texts at their positions. Worked out here from the records alone.
Box ElementPoints(const TMDIChild& w) {
  Box b;
  for (int i = 0; i < w.ElementCount; ++i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (w.IsDeleted(i) || e.Page != w.CurrentPage) continue;
    switch (e.Kind) {
      case EK_POINT: b.Add(e.D[0], e.D[1]); break;
      case EK_LINE:
        b.Add(e.Line.X1, e.Line.Y1);
        b.Add(e.Line.X2, e.Line.Y2);
        break;
      case EK_CIRCLE:
        b.Add(e.Arc.Cx - e.Arc.R, e.Arc.Cy - e.Arc.R);
        b.Add(e.Arc.Cx + e.Arc.R, e.Arc.Cy + e.Arc.R);
        break;
      case EK_ARC:
        b.Add(e.Arc.Cx + e.Arc.R * std::cos(e.Arc.StartAngle), e.Arc.Cy + e.Arc.R * std::sin(e.Arc.StartAngle));
        b.Add(e.Arc.Cx + e.Arc.R * std::cos(e.Arc.EndAngle), e.Arc.Cy + e.Arc.R * std::sin(e.Arc.EndAngle));
        break;
      case EK_TEXT: b.Add(e.Text.X, e.Text.Y); break;
      default: break;
    }
  }
  return b;
}

// ezdxf's view of DXF files: $EXTMIN and the extents without infinite lines.
struct DxfExtents {
  double extMinX = 0, extMinY = 0;
  Box box;
};

std::map<std::string, DxfExtents> EzdxfExtents(const std::vector<std::string>& files) {
  std::map<std::string, DxfExtents> all;
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) return all;
  qz::testing::ScratchFolder scratch("extents");
  const std::string out = (scratch / "extents.txt").string();
  std::vector<std::string> argv{py, QZ_SOURCE_DIR "/src/shell/files/dxf_extents_oracle.py", out};
  argv.insert(argv.end(), files.begin(), files.end());
  EXPECT_TRUE(platform::RunProgram(argv, 300000).ok);
  std::ifstream in(out);
  std::string line, current;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "file") {
      current = line.substr(5);
    } else if (word == "extmin") {
      s >> all[current].extMinX >> all[current].extMinY;
    } else if (word == "bbox") {
      double x0, y0, x1, y1;
      s >> x0 >> y0 >> x1 >> y1;
      all[current].box.Add(x0, y0);
      all[current].box.Add(x1, y1);
    }
  }
  return all;
}

class ImportViewTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
  }
  void TearDown() override {
    PdfViewerOpener() = nullptr;
    responder().Reset();
    ProgramWindowTest::TearDown();
  }
  // The window manager gives the new drawing window its size.
  static void Resize(TMDIChild& doc, int width, int height) {
    TDrawingWindow* w = DrawingWindowOf(doc);
    ASSERT_NE(w, nullptr);
    w->SetBounds(0, 0, width, height);
    platform::Application::ProcessMessages();
  }
  void ConvertMenu(const char* item, const std::string& path) {
    responder().QueueDialogText(path);
    platform::DialogAnswer chooser;
    chooser.result = LM_NEW_FILE;  // into a new drawing
    responder().QueueDialog(chooser);
    auto* m = dynamic_cast<platform::MenuItem*>(form().FindComponent(item));
    ASSERT_NE(m, nullptr) << item;
    ASSERT_TRUE(m->Enabled()) << item;
    m->Click();
    platform::Application::ProcessMessages();
  }
};

// The view holds the box (up to a pixel) and the box is not lost in it:
// it fills at least a third of the window across or down.
void ExpectInView(const TMDIChild& doc, const Box& drawing) {
  const Box view = ViewBox(doc);
  const double pixel = 1.0 / (doc.Scale * kPixelsPerMm);
  SCOPED_TRACE(::testing::Message() << "view " << Text(view) << " drawing " << Text(drawing) << " scale " << doc.Scale);
  EXPECT_LE(view.x0, drawing.x0 + pixel);
  EXPECT_LE(view.y0, drawing.y0 + pixel);
  EXPECT_GE(view.x1, drawing.x1 - pixel);
  EXPECT_GE(view.y1, drawing.y1 - pixel);
  EXPECT_TRUE(drawing.W() >= view.W() / 3 || drawing.H() >= view.H() / 3);
}

TEST_F(ImportViewTest, EveryFormatOpensInViewOfTheWindowItIsShownIn) {
  struct Case {
    const char* file;
    const char* convertItem;  // nullptr: File > Open
  } cases[] = {
      {"dwg-dxf/sample_2000.dwg", nullptr},
      {"dwg-dxf/sample_2000.dwg", "DWGReadItem"},
      {"dwg-dxf/2000/entities-2d.dwg", nullptr},
      {"jww/ezjww/Test1.jww", nullptr},
      {"jww/ezjww/Test1.jww", "JwwReadItem"},
      {"sxf/ezsxf/D0LS004Z.SFC", nullptr},
      {"sxf/ezsxf/D0LS004Z.SFC", "SXFReadItem"},
      {"dwf/aspose-cad-java/site.dwf", nullptr},
      {"dwf/aspose-cad-java/site.dwf", "DWFReadItem"},
  };
  int opened = 0;
  for (const Case& c : cases) {
    const std::string path = kCorpus + c.file;
    if (!fs::exists(path)) continue;
    SCOPED_TRACE(std::string(c.file) + (c.convertItem ? " through " : " through File > Open") +
                 (c.convertItem ? c.convertItem : ""));
    const int before = form().MDIChildCount();
    if (c.convertItem) ConvertMenu(c.convertItem, path);
    else FileOpen(form(), path);
    ASSERT_EQ(form().MDIChildCount(), before + 1);
    TMDIChild* doc = ActiveDrawingWindow();
    ASSERT_NE(doc, nullptr);
    const Box drawing = ElementPoints(*doc);
    ASSERT_FALSE(drawing.Empty());
    Resize(*doc, 900, 700);
    ExpectInView(*doc, drawing);
    Resize(*doc, 500, 380);
    ExpectInView(*doc, drawing);
    ++opened;
  }
  if (opened == 0) GTEST_SKIP() << "outside test files missing";
}

// A DWF plot comes in at its drawing's units: the site plan of site.dwf
// (1,200 logical units an inch, its drawing at about a millimetre of paper
// a unit) is as large as the paper its plot states, not the 2^31 logical
// units its stream counts in. The plot and the units are read here from
// the stream's own "(PlotInfo show <angle> <units> <width> <height> ...
// ((<paper units a logical unit> ...". and "(Units '' ((<logical units a
// drawing unit> ...".
TEST_F(ImportViewTest, ADwfPlotComesInAtThePaperSizeItStates) {
  const std::string path = kCorpus + "dwf/aspose-cad-java/site.dwf";
  if (!fs::exists(path)) GTEST_SKIP() << "outside test file missing: " << path;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::string error;
  const auto sheets = cadlib::ReadDWFSheets(bytes, error);
  ASSERT_EQ(sheets.size(), 1u) << error;
  const std::string head = sheets[0].Stream.substr(0, 4096);
  std::smatch plot, units;
  const std::string n = R"(\s*([-+.\deE]+))";
  ASSERT_TRUE(std::regex_search(head, plot, std::regex(R"(\(PlotInfo\s+\w+)" + n + R"(\s+(\w+))" + n + n + n + n + n + n +
                                                   R"(\s*\(\()" + n)));
  ASSERT_TRUE(std::regex_search(head, units, std::regex(R"(\(Units\s*'[^']*'\s*\(\()" + n + n + R"([^)]*\)\s*\()" + n + n)));
  ASSERT_EQ(plot.str(2), "mm");
  const double paperW = std::stod(plot[3]), paperH = std::stod(plot[4]), paperPerLogical = std::stod(plot[9]);
  // Paper millimetres a drawing unit.
  const double mmX = std::stod(units[1]) * paperPerLogical, mmY = std::stod(units[4]) * paperPerLogical;

  FileOpen(form(), path);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  const Box drawing = ElementPoints(*doc);
  ASSERT_FALSE(drawing.Empty());
  SCOPED_TRACE(Text(drawing));
  // The plot fills most of its paper and stays on it.
  EXPECT_LE(drawing.W() * mmX, paperW);
  EXPECT_LE(drawing.H() * mmY, paperH);
  EXPECT_GE(drawing.W() * mmX, 0.8 * paperW);
  EXPECT_GE(drawing.H() * mmY, 0.8 * paperH);
  Resize(*doc, 900, 700);
  ExpectInView(*doc, drawing);
}

// DXF drawings against ezdxf's extents: File > Open and the convert menu's
// DXF read take the file's $EXTMIN as their origin, the rescue read keeps
// the file's coordinates. The example drawings hold an XLINE and a RAY,
// which must not decide the view, and a block inserted 3,256 times its
// size that makes the drawing 3.8 km wide.
TEST_F(ImportViewTest, DxfOpensInViewOfTheExtentsEzdxfComputes) {
  const std::vector<std::string> files = {kCorpus + "dwg-dxf/sample_2000.dxf", kCorpus + "dwg-dxf/2000/TS1.dxf",
                                          kCorpus + "dwg-dxf/example_2000.dxf"};
  for (const std::string& f : files)
    if (!fs::exists(f)) GTEST_SKIP() << "outside test files missing";
  const auto extents = EzdxfExtents(files);
  if (extents.empty()) GTEST_SKIP() << "python3-ezdxf missing: run scripts/install-deps";
  struct Road {
    const char* convertItem;
    bool shifted;
  } roads[] = {{nullptr, true}, {"DXFReadItem", true}, {"DXFReadExItem", false}};
  for (const std::string& f : files) {
    ASSERT_TRUE(extents.count(f)) << f;
    const DxfExtents& e = extents.at(f);
    ASSERT_FALSE(e.box.Empty()) << f;
    for (const Road& r : roads) {
      SCOPED_TRACE(f + " through " + (r.convertItem ? r.convertItem : "File > Open"));
      const int before = form().MDIChildCount();
      if (r.convertItem) ConvertMenu(r.convertItem, f);
      else FileOpen(form(), f);
      ASSERT_EQ(form().MDIChildCount(), before + 1);
      TMDIChild* doc = ActiveDrawingWindow();
      ASSERT_NE(doc, nullptr);
      auto origin = [&](double v) { return r.shifted && std::fabs(v) >= 0.00005 && std::fabs(v) <= 1e9 ? v : 0.0; };
      Box want;
      want.Add(e.box.x0 - origin(e.extMinX), e.box.y0 - origin(e.extMinY));
      want.Add(e.box.x1 - origin(e.extMinX), e.box.y1 - origin(e.extMinY));
      Resize(*doc, 1000, 800);
      ExpectInView(*doc, want);
    }
  }
}

// example_2000 (File > Open with the panel's reader, the rescue read with
// the CAD library's import, which DWG files take too, and the DWG where the
// corpus has it): a block inserted 3,256 times its size makes the drawing
// kilometres wide, so a window of a few hundred pixels fits it below a
// scale of 0.00005. The whole drawing is in view
// after the import and after 全体表示 (F3), however small the scale, and the
// scale button shows that scale (it read "S 0.000" over a corner).
TEST_F(ImportViewTest, AHugeDrawingIsShownWholeWithItsScale) {
  int opened = 0;
  const std::pair<const char*, const char*> roads[] = {
      {"dwg-dxf/example_2000.dxf", nullptr}, {"dwg-dxf/example_2000.dxf", "DXFReadExItem"},
      {"dwg-dxf/example_2000.dwg", nullptr}};
  for (const auto& [file, convertItem] : roads) {
    const std::string path = kCorpus + file;
    if (!fs::exists(path)) continue;
    SCOPED_TRACE(std::string(file) + " through " + (convertItem ? convertItem : "File > Open"));
    if (convertItem) ConvertMenu(convertItem, path);
    else FileOpen(form(), path);
    TMDIChild* doc = ActiveDrawingWindow();
    ASSERT_NE(doc, nullptr);
    const Box drawing = ElementPoints(*doc);
    ASSERT_GT(std::max(drawing.W(), drawing.H()), 1e6);
    auto* scale = dynamic_cast<platform::ToolButton*>(FindMainComponent(form(), "ScaleButton"));
    ASSERT_NE(scale, nullptr);
    auto expectScaleShown = [&] {
      const std::string caption = scale->Caption();
      ASSERT_EQ(caption.substr(0, 2), "S ");
      EXPECT_NEAR(std::stod(caption.substr(2)), doc->Scale, doc->Scale * 0.01) << caption;
    };
    Resize(*doc, 400, 300);
    ExpectInView(*doc, drawing);
    EXPECT_LT(doc->Scale, 0.00005);
    expectScaleShown();
    // Elsewhere and zoomed in, then 全体表示.
    doc->Scale = 2.0;
    doc->ViewOffset = {12345, -6789};
    auto* fit = dynamic_cast<platform::Action*>(form().FindComponent("AcAutoScale"));
    ASSERT_NE(fit, nullptr);
    fit->Execute();
    ExpectInView(*doc, drawing);
    expectScaleShown();
    ++opened;
  }
  if (opened == 0) GTEST_SKIP() << "outside test files missing";
}

// ---- the PDF of an imported drawing

// A gray PGM image as pdftoppm writes it; anything darker than the paper
// is ink (the printer draws in the palette's first colour, a grey).
struct Gray {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  bool Ink(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] < 250;
  }
};

Gray ReadPgm(const std::string& path) {
  Gray g;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> g.width >> g.height >> maxval;
  in.get();
  if (magic != "P5" || g.width <= 0 || g.height <= 0) return Gray{};
  g.pixels.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
  in.read(reinterpret_cast<char*>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
  return g;
}

// Tools > PDF作成 and the print of example_2000.dxf with the page's paper
// laid on the middle of the block that is inserted 3,256 times its size,
// at 1:10: its lines reach hundreds of thousands of points beyond the
// sheet. Where the lines of the page cross the sheet (worked out here by
// plain geometry), poppler's rendering of the PDF and of the printed
// sheet has ink.
TEST_F(ImportViewTest, PdfOfAHugeImportedDrawingShowsItsLinesWhereTheyCrossTheSheet) {
  const std::string dxf = kCorpus + "dwg-dxf/example_2000.dxf";
  if (!fs::exists(dxf)) GTEST_SKIP() << "outside test files missing";
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "poppler-utils missing: run scripts/install-deps";
  FileOpen(form(), dxf);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  tgPage& page = doc->Pages[static_cast<std::size_t>(doc->CurrentPage)];
  page.Paper = 4;  // A4 portrait, 1:10
  page.Orientation = 1;
  page.DrawScale = 0.1;
  // The longest line of the page: the paper's centre on its middle.
  const tgDrawBase* longest = nullptr;
  double length = 0;
  for (int i = 0; i < doc->ElementCount; ++i) {
    const tgDrawBase& e = doc->Elements[static_cast<std::size_t>(i)];
    if (doc->IsDeleted(i) || e.Kind != EK_LINE) continue;
    const double l = std::hypot(e.Line.X2 - e.Line.X1, e.Line.Y2 - e.Line.Y1);
    if (l > length) length = l, longest = &e;
  }
  ASSERT_NE(longest, nullptr);
  ASSERT_GT(length, 1e6) << "the inserted block's lines";
  page.FrameX = (longest->Line.X1 + longest->Line.X2) / 2 - 1050;
  page.FrameY = (longest->Line.Y1 + longest->Line.Y2) / 2 - 1485;

  qz::testing::ScratchFolder scratch("pdfview");
  const std::string pdf = (scratch / "huge").string();
  std::vector<std::string> opened;
  PdfViewerOpener() = [&](const std::string& path) {
    opened.push_back(path);
    return std::string();
  };
  responder().QueueDialogText(pdf);
  auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("PDFItem"));
  ASSERT_NE(item, nullptr);
  item->Click();
  ASSERT_EQ(opened.size(), 1u) << (responder().shown.empty() ? "" : responder().shown[0].text);
  // The lines of the page, sampled where they lie on the sheet of a PDF
  // that poppler renders: each sample has ink near it.
  auto expectLinesInked = [&](const std::string& file, const std::string& stem) {
    SCOPED_TRACE(stem);
    const int dpi = 30;
    const std::string cmd = "pdftoppm -gray -aa no -aaVector no -r " + std::to_string(dpi) + " -singlefile '" +
                            file + "' '" + (scratch / stem).string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const Gray image = ReadPgm((scratch / (stem + ".pgm")).string());
    ASSERT_GT(image.width, 0);
    const double k = page.DrawScale / 25.4 * dpi;  // pixels per drawing millimetre
    int samples = 0, inked = 0;
    for (int i = 0; i < doc->ElementCount; ++i) {
      const tgDrawBase& e = doc->Elements[static_cast<std::size_t>(i)];
      if (doc->IsDeleted(i) || e.Kind != EK_LINE || e.Page != doc->CurrentPage) continue;
      const double x1 = (e.Line.X1 - page.FrameX) * k, y1 = image.height - (e.Line.Y1 - page.FrameY) * k;
      const double x2 = (e.Line.X2 - page.FrameX) * k, y2 = image.height - (e.Line.Y2 - page.FrameY) * k;
      // The part of the line on the sheet, three pixels in from its edges.
      double t0 = 0, t1 = 1;
      const double dx = x2 - x1, dy = y2 - y1;
      const double p[4] = {-dx, dx, -dy, dy};
      const double q[4] = {x1 - 3, image.width - 4 - x1, y1 - 3, image.height - 4 - y1};
      for (int m = 0; m < 4; ++m) {
        if (p[m] == 0) {
          if (q[m] < 0) t0 = 2;
          continue;
        }
        if (p[m] < 0) t0 = std::max(t0, q[m] / p[m]);
        else t1 = std::min(t1, q[m] / p[m]);
      }
      if (!(t0 < t1)) continue;
      const int steps = 200;
      for (int j = 0; j <= steps; ++j) {
        const double t = t0 + (t1 - t0) * j / steps;
        const double x = x1 + dx * t, y = y1 + dy * t;
        ++samples;
        bool ink = false;
        for (int oy = -2; oy <= 2 && !ink; ++oy)
          for (int ox = -2; ox <= 2 && !ink; ++ox) ink = image.Ink(static_cast<int>(x) + ox, static_cast<int>(y) + oy);
        inked += ink;
      }
    }
    ASSERT_GE(samples, 20) << "a line crosses the sheet";
    EXPECT_GE(inked, samples * 95 / 100) << inked << " of " << samples << " points of the lines have ink";
  };
  expectLinesInked(opened[0], "pdf");

  // The same sheet printed through the preview (the printer writes a PDF).
  const std::string printed = (scratch / "printed.pdf").string();
  responder().print_pdf_file = printed;
  responder().QueueModal([](platform::Form& f) {
    dynamic_cast<platform::MenuItem*>(f.FindComponent("PrintItem"))->Click();
    return platform::mrNone;
  });
  auto* print = dynamic_cast<platform::MenuItem*>(form().FindComponent("AcPrintItem"));
  ASSERT_NE(print, nullptr);
  print->Click();
  ASSERT_TRUE(fs::exists(printed));
  expectLinesInked(printed, "print");
}

}  // namespace
}  // namespace qz
