#pragma once
// What the command road needs from subsystems built after it: the native
// drawing writer, the machining globals and the contour search, the script
// editor's running flag. Each empty seam answers as though that subsystem
// had nothing to say (no script runs, no machining job, the hole list is
// empty, the contour search sends nothing, the backup is not written).
#include <functional>
#include <string>
#include <vector>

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
  std::function<bool(TMDIChild& window, const std::string& path, bool backup)> WriteDrawing;
  /// The script editor's running flag.
  std::function<bool()> ScriptRunning;
  /// Stops the running script (Esc in a drawing window).
  std::function<void()> StopScript;
  /// The main window's machining mode: 0 none, 1 CUT, 2 MILL.
  std::function<int()> CamMode;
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

/// Convenience readers with the empty-seam answers.
bool ScriptIsRunning();
int CurrentCamMode();

}  // namespace qz
