#pragma once
// The MILL tab as a user runs it in the real main window: the job reset
// after each test, the program written by the stop button, rectangles
// drawn side by side, the Z-level commands' square and their start, and the
// window's pixels compared with what a repaint draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/mill/mill_contour.h"
#include "document/mdi_child.h"
#include "platform/form.h"
#include "platform/graphic_controls.h"
#include "platform/std_controls.h"
#include "render/view_transform.h"
#include "shell/drawing/draw_window_fixture.h"
#include "shell/drawing/drawing_window.h"

namespace qz::testing_support {

class MillWindowTest : public DrawWindowTest {
 protected:
  // A job left running must not reach the next test (a page click, for
  // one, restarts the command only outside a job).
  void TearDown() override {
    DrawWindowTest::TearDown();
    CamJob() = CamJobState{};
    CamTab() = CamTabHooks{};
    MillCam() = MillCamState{};
  }

  // Stops the job, saving its program as `name` in the test's folder; the
  // program's lines.
  std::vector<std::string> WriteProgram(const char* name) {
    const std::string path = Path(name);
    responder().QueueDialogText(path);
    Button("millStopButton").Click();
    EXPECT_EQ(CamJob().CamMode, 0);
    std::ifstream in(path);
    std::vector<std::string> file;
    for (std::string l; std::getline(in, l);) file.push_back(l.substr(0, l.find('\r')));
    return file;
  }

  // The four sides of the rectangle from (x0, y0) to (x1, y1), one line
  // each, counter-clockwise from the bottom left when x0 < x1 and y0 < y1.
  static void DrawRectangle(TMDIChild& doc, double x0, double y0, double x1, double y1) {
    doc.AddLine(1, 0, 1, x0, y0, x1, y0, 1);
    doc.AddLine(1, 0, 1, x1, y0, x1, y1, 1);
    doc.AddLine(1, 0, 1, x1, y1, x0, y1, 1);
    doc.AddLine(1, 0, 1, x0, y1, x0, y0, 1);
  }
  // The 40 x 30 rectangle from (20, 20) to (60, 50) the Z-level commands mill.
  static void DrawZLevelSquare(TMDIChild& doc) { DrawRectangle(doc, 20, 20, 60, 50); }

  // A Z-level command of the running job: its button, tool 10, and the
  // milling dialog confirmed with a Z step of 3.
  void StartZLevel(const char* button) {
    Button(button).Click();
    responder().QueueModal([](platform::Form& f) {
      dynamic_cast<platform::Edit*>(f.FindComponent("EditZStep"))->SetText("3");
      dynamic_cast<platform::Button*>(f.FindComponent("OKButton"))->Click();
      return platform::mrNone;
    });
    Type("10");
  }

  // Moves the cursor, no button down, to the drawing point (x, y).
  void MoveCursorTo(TMDIChild& doc, double x, double y) {
    const ScreenPoint p = WorldToScreen(doc, x, y);
    Surface().MouseMove(0, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
  }

  // The drawing window's pixels, row by row.
  std::vector<platform::TColor> SurfaceImage(TMDIChild& doc) {
    platform::Canvas& canvas = *DrawingWindowOf(doc)->PaintBox1->GetCanvas();
    const int width = Surface().Width(), height = Surface().Height();
    std::vector<platform::TColor> pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(canvas.GetPixel(x, y));
    return pixels;
  }

  // Repaints the drawing window; how many pixels of the box from the
  // drawing point `topLeft` to `bottomRight` it changed (none where the
  // window already showed what a repaint shows).
  int PixelsARepaintChanges(TMDIChild& doc, tgDPoint topLeft, tgDPoint bottomRight) {
    const std::vector<platform::TColor> before = SurfaceImage(doc);
    Surface().Repaint();
    const std::vector<platform::TColor> repainted = SurfaceImage(doc);
    const std::size_t width = static_cast<std::size_t>(Surface().Width());
    const ScreenPoint low = WorldToScreen(doc, topLeft.x, topLeft.y);
    const ScreenPoint high = WorldToScreen(doc, bottomRight.x, bottomRight.y);
    int differing = 0;
    for (int y = static_cast<int>(low.y); y <= static_cast<int>(high.y); ++y)
      for (int x = static_cast<int>(low.x); x <= static_cast<int>(high.x); ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
        differing += before[i] != repainted[i];
      }
    return differing;
  }
};

}  // namespace qz::testing_support
