// Drawings of ellipses and elliptic arcs, made by ezdxf in the test and
// read through File > Open in the real main window: the view the import
// opens with, and the one 全体表示 gives, are fitted to the extents ezdxf
// computes (ezdxf.bbox), an arc's own and not its whole ellipse's, turned
// ellipses and arcs whose parameters run through 0 among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "document/page_view.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/shell_open.h"
#include "render/view_transform.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/command_actions.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/window_test_actions.h"
#include "support/scratch_folder.h"

namespace qz {
namespace {

struct FitBox {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Add(double x, double y) {
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  double W() const { return x1 - x0; }
  double H() const { return y1 - y0; }
};

std::string Shown(const FitBox& b) {
  std::ostringstream o;
  o << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
  return o.str();
}

// What the window shows: its clip rectangle in drawing units.
FitBox ShownRegion(const TMDIChild& w) {
  const tgDPoint a = ScreenToWorld(w, static_cast<int>(w.ClipRect[0]), static_cast<int>(w.ClipRect[1]));
  const tgDPoint b = ScreenToWorld(w, static_cast<int>(w.ClipRect[2]), static_cast<int>(w.ClipRect[3]));
  FitBox v;
  v.Add(a.x, a.y);
  v.Add(b.x, b.y);
  return v;
}

struct Sample {
  std::string file;
  FitBox box;  // ezdxf's extents, where File > Open puts them
};

// The sample drawings and their extents, as ezdxf makes and measures them.
std::vector<Sample> MakeSamples(const qz::testing::ScratchFolder& folder) {
  std::vector<Sample> all;
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) return all;
  const std::string out = (folder / "extents.txt").string();
  const auto r = platform::RunProgram(
      {py, QZ_SOURCE_DIR "/src/shell/files/ellipse_fit_samples.py", folder.path().string(), out}, 120000);
  EXPECT_TRUE(r.ok && r.exit_code == 0) << r.message;
  std::ifstream in(out);
  double ox = 0, oy = 0;
  // File > Open takes the header's $EXTMIN as its origin where it is a
  // sensible value.
  auto origin = [](double v) { return std::fabs(v) >= 0.00005 && std::fabs(v) <= 1e9 ? v : 0.0; };
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "file") {
      all.push_back({line.substr(5), {}});
    } else if (word == "extmin" && !all.empty()) {
      s >> ox >> oy;
    } else if (word == "bbox" && !all.empty()) {
      double x0, y0, x1, y1;
      s >> x0 >> y0 >> x1 >> y1;
      all.back().box.Add(x0 - origin(ox), y0 - origin(oy));
      all.back().box.Add(x1 - origin(ox), y1 - origin(oy));
    }
  }
  return all;
}

// The view is fitted to `want`: centred on it (within three pixels: the
// view's offset is whole pixels and set a couple of rows high), holding
// it with a margin on every side, and filling most of the window one way.
void ExpectFittedTo(const TMDIChild& doc, const FitBox& want, double leastFill) {
  const FitBox view = ShownRegion(doc);
  const double pixel = 1.0 / (doc.Scale * kPixelsPerMm);
  SCOPED_TRACE(::testing::Message() << "view " << Shown(view) << " want " << Shown(want) << " pixel " << pixel);
  EXPECT_NEAR((view.x0 + view.x1) / 2, (want.x0 + want.x1) / 2, 3 * pixel);
  EXPECT_NEAR((view.y0 + view.y1) / 2, (want.y0 + want.y1) / 2, 3 * pixel);
  EXPECT_LT(view.x0, want.x0);
  EXPECT_LT(view.y0, want.y0);
  EXPECT_GT(view.x1, want.x1);
  EXPECT_GT(view.y1, want.y1);
  EXPECT_TRUE(want.W() >= leastFill * view.W() || want.H() >= leastFill * view.H());
}

class EllipseFitTest : public testing_support::ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    responder().Reset();
  }
};

TEST_F(EllipseFitTest, ImportAndFitShowTheExtentsEzdxfComputes) {
  qz::testing::ScratchFolder folder("ellipsefit");
  const std::vector<Sample> samples = MakeSamples(folder);
  if (samples.empty()) GTEST_SKIP() << "python3-ezdxf missing: the drawings are made by ezdxf";
  ASSERT_EQ(samples.size(), 5u);
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.file);
    testing_support::FileOpen(form(), sample.file);
    TMDIChild* doc = ActiveDrawingWindow();
    ASSERT_NE(doc, nullptr);
    TDrawingWindow* window = DrawingWindowOf(*doc);
    ASSERT_NE(window, nullptr);
    // The window manager gives the window its size; the import fits again.
    window->SetBounds(0, 0, 1040, 720);
    platform::Application::ProcessMessages();
    {
      SCOPED_TRACE("after File > Open");
      ExpectFittedTo(*doc, sample.box, 0.85);
    }
    // 全体表示 fits the sheet (A4 at 1:1 from the origin) with the drawing.
    tgPage& page = doc->Pages[static_cast<std::size_t>(doc->CurrentPage)];
    page.Paper = 4;
    page.Orientation = 0;
    page.DrawScale = 1;
    page.FrameX = page.FrameY = 0;
    double pw, ph;
    PaperSize(page, true, pw, ph);
    FitBox both = sample.box;
    both.Add(0, 0);
    both.Add(pw, ph);
    doc->Scale = 3.0;
    doc->ViewOffset = {4321, -987};
    auto* fit = dynamic_cast<platform::Action*>(form().FindComponent("AcAutoScale"));
    ASSERT_NE(fit, nullptr);
    fit->Execute();
    {
      SCOPED_TRACE("after 全体表示");
      ExpectFittedTo(*doc, both, 0.9);
    }
    doc->Modified = 0;
    form().ActiveMDIChild()->Close();
    platform::Application::ProcessMessages();
  }
}

}  // namespace
}  // namespace qz
