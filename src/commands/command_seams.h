#pragma once
// What the command road needs from subsystems built after it: the native
// drawing writer, the machining globals and the contour search, the script
// editor's running flag. Each empty seam answers as though that subsystem
// had nothing to say (no script runs, no machining job, the hole list is
// empty, the contour search sends nothing, the backup is not written).
#include <functional>
#include <string>
#include <vector>

#include "platform/events.h"

namespace qz {

class TMDIChild;

/// One tool slot of the loaded milling post image.
struct MillingToolSlot {
  int Kind = -1;            ///< -1 empty
  std::string DisplayName;  ///< as the machining settings show it
};

struct CommandSeams {
  /// Writes `window` in the native format to `path`; `backup` tells the
  /// writer that this is the automatic backup, which leaves Modified as it
  /// is. Returns whether the file was written.
  /// Writes a drawing; a backup's failure reason (when there is one) into
  /// `failure`, for the caller to tell.
  std::function<bool(TMDIChild& window, const std::string& path, bool backup, std::string* failure)> WriteDrawing;
  /// The script editor's running flag.
  std::function<bool()> ScriptRunning;
  /// Stops the running script (Esc in a drawing window).
  std::function<void()> StopScript;
  /// The main window's machining mode: 0 none, 1 CUT, 2 MILL.
  std::function<int()> CamMode;
  /// The side the searches of commands that mill nothing take during a job:
  /// whether the tool runs left of the travel (the MILL job's side button).
  std::function<bool()> ToolOnLeft;
  /// Whether the hole commands' global hole list is empty, and emptying it.
  std::function<bool()> HoleListEmpty;
  std::function<void()> ClearHoleList;
  /// One step of the contour search at a click (window pixels): 20, 21 or
  /// 9999 become that event, anything else sends nothing.
  std::function<int(TMDIChild& window, int x, int y)> ContourSearchStep;
  /// The loaded milling post image's 1024 process names and 1024 tool
  /// slots, in slot order (the input box's lists 2 and 3).
  std::function<std::vector<std::string>()> MachiningProcessNames;
  std::function<std::vector<MillingToolSlot>()> MillingTools;
};

/// The one set of seams (tests set and clear them).
CommandSeams& Seams();

/// A left click at window pixel (X, Y) handed straight to the window's own
/// mouse-down and mouse-up handlers (the drawing window's input, shell).
/// The contour search's commands call it where they would send their own
/// window a click. Nothing happens for a window without input.
void ClickWindow(TMDIChild& window, int X, int Y, platform::ShiftState shift = 0);
/// What ClickWindow calls; the drawing window's input fills it when the
/// first one is made (it is not one of the resettable seams above).
using ClickWindowFunction = void (*)(TMDIChild& window, int X, int Y, platform::ShiftState shift);
ClickWindowFunction& ClickWindowSeam();
/// The client size of a drawing window's input in pixels; false (sizes
/// unchanged) for a window without input. Filled like ClickWindowSeam.
using ClientSizeFunction = bool (*)(const TMDIChild& window, int& width, int& height);
ClientSizeFunction& ClientSizeSeam();

/// Convenience readers with the empty-seam answers.
bool ScriptIsRunning();
int CurrentCamMode();

}  // namespace qz
