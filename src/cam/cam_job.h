#pragma once
// The machining job shared by MILL and CUT mode: the job's globals, the
// stage list with each stage's display segments, NC lines and information
// lines, and the main window's calls that show them (the stage grid and the
// information grid). The stage list is in order of making; the stage grid
// lists stage numbers in the order the program is written, which the user
// changes by dragging rows and deleting them.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cam/nc_words.h"

namespace qz {

class TMDIChild;

/// One display segment of a stage. Types: 0 rapid line, 1 feed line (x1,
/// y1, x2, y2); 2 clockwise and 3 counter-clockwise arc (cx, cy, r, start,
/// end); 20 and 100 circles (cx, cy, r, 0, 2pi); 101 line with the tool's
/// footprint (x1, y1, x2, y2, 0, tool radius); 102 and 103 arcs with the
/// footprint (cx, cy, r, start, end, tool radius); 1000 dashed and 1001
/// solid tool sweep (x1, y1, x2, y2, tool radius).
struct tgClData {
  std::uint16_t Type = 0;  ///< 0-103, and 1000 and 1001 (tool sweeps)
  std::int16_t Pen = 0;
  double V[6] = {0, 0, 0, 0, 0, 0};
};

/// One machining stage.
struct tgCamStge {
  std::vector<tgClData> Segments;
  std::vector<std::string> Lines;   ///< NC lines written by the generators
  std::vector<std::string> Lines2;  ///< a second list (wire-cut)
  std::vector<std::string> Info;    ///< information lines
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  double Length = 0;                ///< machining length (0 for milling)
  int WorkOffset = 54;              ///< the work offset in force when it was listed
  std::string Name;
};

/// A hole position of the hole commands (also the mouse-milling points and
/// the Z-level levels).
struct tgHole {
  std::uint8_t Flag = 0;
  double X = 0, Y = 0;
  double Extra = 0;
};

struct CamJobState {
  int CamMode = 0;             ///< 0 no job, 1 CUT, 2 MILL
  int CurrentWorkOffset = 54;  ///< G54 to G59
  double OriginX = 0, OriginY = 0;        ///< CamOrigin
  double ToolX = 0, ToolY = 0;            ///< CamToolPosition
  double MillBaseZ = 0;
  std::array<double, 4> SearchRange{-100000, 100000, -100000, 100000};  ///< min x, max x, min y, max y
  std::vector<tgCamStge> Stages;          ///< CamStageList
  std::vector<int> GridRows;              ///< stage numbers as the stage grid lists them
  int SelectedRow = -1;                   ///< selected grid row, -1 none
  int HighlightedStage = -1;              ///< stage drawn highlighted, -1 none
  std::vector<tgHole> Holes;              ///< HoleList
  std::string HoleProcessName;            ///< the machining process the hole commands use ("" none)
  NcNumberFormat Format;
};

/// The one job of the program run.
CamJobState& CamJob();
/// The job's settings of the NC text: its number format, origin and work
/// offset in force, as the writers take them.
NcSettings NcSettingsOfJob();
/// Empties the stages, the grid and the hole list (a start command).
void ClearCamStages();

/// What the main window shows of the job; empty hooks show nothing.
struct CamTabHooks {
  /// The stage grid changed (rows added, moved, deleted).
  std::function<void()> StagesChanged;
  /// Replaces the information grid's rows.
  std::function<void(const std::vector<std::string>& lines)> ShowInfoLines;
  /// Switches the tabs for CamMode 0, 1 or 2 (SetCamMode).
  std::function<void(int mode)> SetCamMode;
  /// The mill post file chosen on the MILL tab ("" none) and the material.
  std::function<std::string()> MillPostPath;
  std::function<int()> MillMaterial;
  /// HelicalButton is down: pockets enter each level along a helix.
  std::function<bool()> HelicalDown;
  /// Starts the settings' NC viewer (0) or NC editor (1) on a program just
  /// written.
  std::function<void(int tool, const std::string& program)> StartNcTool;
};
CamTabHooks& CamTab();

/// Switches the job mode: CamMode and the main window's tabs.
void SetCamMode(int mode);

/// Appends an empty stage and empties the information grid.
void AddCamStage();
/// Removes the last stage (a computation that failed after AddCamStage).
void DropCamStage();
/// Appends an information line to the last stage and shows it.
void AddCamStageInfo(const std::string& text);
/// Names the last stage, stores its two points and lists it in the grid.
void SetCamStage(const std::string& name, double x1, double y1, double x2,
                 double y2);

/// The stage listed in grid row `row`, or -1.
int StageOfRow(int row);
/// Moves grid row `from` to `to` (the rows between shift); false when refused.
bool MoveStageRow(int from, int to);
/// Deletes grid row `row`: the tool position becomes the end of the stage
/// now listed last, or the origin. False when there is no such row.
bool DeleteStageRow(int row);

/// Draws one display segment with the window's renderer.
void DrawCamSegment(TMDIChild& window, const tgClData& s);
/// Draws the segments of stage `stage` in their pens, or all in the
/// highlight colour.
void DrawCamStage(TMDIChild& window, int stage, bool highlight);
/// Draws every listed stage (the repaint's machining display). In a CUT
/// job each stage is led to by a dashed arrow: the first from the origin,
/// each further one from where the stage before left the wire.
void DrawCamStages(TMDIChild& window);
/// Draws the hole search range as a dashed rectangle (pen 2).
void DrawCamSearchRange(TMDIChild& window);
/// Repaints the page with stage `stage` highlighted and shows its
/// information lines.
void HighlightCamStage(TMDIChild& window, int stage);

}  // namespace qz
