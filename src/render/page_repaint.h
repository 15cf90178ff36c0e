#pragma once
// Painting the current page of a drawing window: background, grid, paper
// outline and title frame, the other shown layers and pages in their
// colours, the current layer, temporary previews, the user origin, the
// machining display and the running command's rubber band. Also the view
// changes that precede a repaint (CentreOnPoint; ZoomToFit and PaperSize
// are in document/page_view.h).
#include <vector>

#include "document/page_view.h"

namespace qz {

class TMDIChild;
struct tgPage;
struct tgDrawBase;

/// Paints the current page: straight = true on the window's own canvas,
/// false into the off-screen image, then copied to the window.
void RepaintPage(TMDIChild& window, bool straight);

/// How a repaint into the off-screen image shares the drawing of a large
/// page among threads: at most `threads` (1: the page is drawn on the
/// calling thread alone), when the page holds at least `fromElements`
/// elements to draw. The picture is the same either way. By default one
/// thread (the threads' gain is not yet shown on a machine whose cores are
/// free); from 30,000 elements when more are set.
struct RepaintThreading {
  int threads = 1;
  int fromElements = 30000;
};
RepaintThreading GetRepaintThreading();
void SetRepaintThreading(const RepaintThreading& threading);
/// After elements were erased (drawn in the background colour): draws again,
/// on the window, the grid, the paper and title frame and the elements that
/// lay under their boxes, so that nothing they crossed is left with a gap.
/// Elements of kinds without a simple outline make it every element.
void RedrawUnder(TMDIChild& window, const std::vector<int>& erased);
/// The same for elements as they were when they were erased (an undo or
/// redo that changed or removed them).
void RedrawUnderImages(TMDIChild& window, const std::vector<tgDrawBase>& erased);
/// Grid dots of the window's grid pitch; none below 3 pixels pitch.
void DrawGrid(TMDIChild& window);
/// Paper outline (when the settings show it) and the page's title frame.
void DrawPageFrame(TMDIChild& window, int colour);
/// The user-origin arrows (show) or their erasure in the background colour.
bool DrawUserOrigin(TMDIChild& window, bool show);
/// "G54" to "G59" beside (x, y); show = false erases it.
void DrawWorkOffsetLabel(TMDIChild& window, double x, double y, bool show);
/// The machining display of CUT or MILL mode (through the renderer's hook).
void DrawCamPaths(TMDIChild& window);
/// Brings a point outside the clip rectangle to the window centre and
/// repaints straight onto the window; a point inside changes nothing.
void CentreOnPoint(TMDIChild& window, double x, double y);

}  // namespace qz
