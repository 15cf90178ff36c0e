#pragma once
// ShellRunState: the window handlers' values that belong to the program run
// and not to one window object: the box zoom and full-screen values of the
// view commands, the layer movie, the page and layer grids' drag and press
// state and the folder of the last DXF written. The files name them through
// references into ShellRun(); tests start from ResetProgramState().
#include <cstdint>
#include <string>

#include "platform/canvas.h"
#include "platform/events.h"

namespace platform {
class Timer;
}

namespace qz {

class TMDIChild;

struct ShellRunState {
  /// view_commands.cpp
  struct View {
    platform::TPoint g_box_corner{};   // the box zoom's first corner in window pixels
    int g_saved_window_rect[4] = {};   // the main window's bounds before full screen
  } view;
  /// view_commands.cpp: the layer movie
  struct Movie {
    platform::Timer* Timer = nullptr;  // the main window's MovieTimer
    TMDIChild* Window = nullptr;       // the drawing the movie plays in, while it plays
    std::int32_t StartLayer = 0;       // the layer current when the movie started
    std::int32_t Layer = 0;            // the layer shown now
  } movie;
  /// page_layer_panels.cpp
  struct Panels {
    std::int32_t GridDragRow = -1;
    platform::ShiftState g_page_press_shift = 0;   // of the last press on each grid
    platform::ShiftState g_layer_press_shift = 0;  // (the click event has none)
  } panels;
  /// dxf_commands.cpp: the folder of the last DXF written
  struct DxfExport {
    std::string lastFolder;
  } dxfExport;
  /// print_commands.cpp: the folder of the last PDF written
  struct PdfExport {
    std::string lastFolder;
  } pdfExport;
};

/// The one ShellRunState of the program run.
ShellRunState& ShellRun();
/// Every value back to its start (a new program run).
void ResetShellRun();

}  // namespace qz
