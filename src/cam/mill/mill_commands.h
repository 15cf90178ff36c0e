#pragma once
// The MILL job's commands: the start command 9100, closed-contour milling
// 9104, the milling-operation dialog and the NC program writer.
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/tool_path.h"
#include "platform/form.h"

namespace platform {
class Edit;
}

namespace qz {

class TMDIChild;

/// The milling-operation dialog ("ミーリング情報"). Prepare() fills it for a
/// tool, a depth and a machining kind; OK checks every value and stores
/// them (Values()) and the tool record's numbers.
class TMillInfoDlg : public platform::Form {
 public:
  explicit TMillInfoDlg(platform::Component* owner = nullptr);
  void Prepare(int toolIndex, double depth, int kind);
  platform::Edit* Field(const char* name) const;
  /// Checks the values; "" when they are right, else the message (UTF-8).
  std::string CheckAndStore();

 private:
  int tool_ = 0;
};

/// The milling start command (9100): loads the chosen post, empties the
/// stages and begins a MILL job.
void MillStart(TMDIChild& window, int event);
/// Closed-contour milling (9104).
void MillContourCommand(TMDIChild& window, int event);
/// Compensated closed-contour milling (9105).
void MillContourCompCommand(TMDIChild& window, int event);
/// Open-contour milling (9112).
void MillOpenContourCommand(TMDIChild& window, int event);
/// Compensated open-contour milling (9106).
void MillOpenContourCompCommand(TMDIChild& window, int event);
/// Line milling (9107): the tool centre on the picked chain.
void MillLineCommand(TMDIChild& window, int event);
/// Mouse milling (9114): the tool centre through points given one by one
/// (HoleList; the flag marks a rapid move, given with Alt held).
void MillMouseCommand(TMDIChild& window, int event);
/// What mouse milling's path is computed from: the points (a flag marks a
/// rapid move to the point), the tool, the levels, the post's initial Z
/// (between passes) and where the tool stands.
struct PointsPathInput {
  std::vector<tgHole> Points;
  double ToolRadius = 0;
  double StartZ = 0, ZStep = 0, EndZ = 0, InitZ = 0;
  double ToolX = 0, ToolY = 0;
};
struct PointsPathResult {
  ToolPath Path;
  bool TooManyLevels = false;  ///< stopped after 1001 passes (0x3207D0)
};
/// Mouse milling's path from its inputs alone: every pass plunges at the
/// first point and runs through the others; between passes the tool rises
/// to InitZ and returns to the first point.
PointsPathResult ComputeMillPointsPath(const PointsPathInput& input);
/// Writes the stage of the points in HoleList; the tool ends at the last.
void GenerateMillPointsPath();
/// Start-hole pocket-out milling (9113).
void MillOikomiCommand(TMDIChild& window, int event);
/// Z-level milling (9120).
void MillZLevelCommand(TMDIChild& window, int event);
/// Partial Z-level milling (9121) of an open chain.
void MillPartialZLevelCommand(TMDIChild& window, int event);

/// The NC program of the listed stages, in grid order.
std::vector<std::string> ExpandMillProgram();
/// Writes the program into `path` and the editor tab, then ends the job.
/// False (nothing changed) when the file could not be written.
bool WriteMillProgram(TMDIChild& window, const std::string& path);
/// The stop button: asks the file name and writes the program.
void WriteMillProgramAsked(TMDIChild& window);

/// True in a milling job; else a beep, the prompt asking to start one and
/// no input.
bool InMillJob(TMDIChild& window);

/// The language-text ids of the tool and depth steps: the milling commands'
/// own, or a command family's (the pockets have their own texts).
struct ToolDepthTextIds {
  int ToolPrompt = 0x320710, BadDiameter = 0x320720, BadNumber = 0x320730, DepthPrompt = 0x320740,
      BadDepth = 0x320750;
};
/// The pocket commands' (9108, 9109, 9110).
inline constexpr ToolDepthTextIds kPocketToolDepthTexts{0x321410, 0x321420, 0x321430, 0x321440, 0x321450};

/// Steps 0 to 2 of every milling command: tool number, depth and the
/// milling-operation dialog of `kind` (0 contour, 1 compensated, 2 holes, 3
/// pockets, 4 Z-level); then `elementPrompt` and step 3. True when the
/// event was one of these steps. Prompts and messages by the ids of `texts`.
bool ToolDepthDialogSteps(TMDIChild& window, int event, int kind, void (*elementPrompt)(TMDIChild&),
                          const ToolDepthTextIds& texts = {});

/// The milling-operation dialog of `kind` for the chosen tool and depth:
/// true on OK; cancelled, the command starts over and false.
bool MillDialogAccepted(TMDIChild& window, int kind);

/// A contour search has started: no input while it runs, and its end (closed,
/// open or stopped) comes back to the command as step `next`.
void AwaitContourSearch(TMDIChild& window, int next);
/// A step that picks the element a contour search starts from (`forceLeft`
/// as StartContourSearch takes it); the search's end comes back as step
/// `next`. Anything but a pick of an element beeps.
void SearchFromPick(TMDIChild& window, int event, int forceLeft, int next);

/// The tool number step: a typed number 1-1024 whose record has a diameter
/// of 0.1 to 300 becomes the chosen tool (MillCam); else the message of
/// `badNumberId` or `badDiameterId` (or a beep for another event) and false.
bool TakeToolNumber(TMDIChild& window, int event, int badNumberId, int badDiameterId);
/// The tool line of a stage's information: "Tnn " and the tool's display name.
std::string ToolInfoText(int slot);
/// Adds the tool line of the chosen tool to the last stage's information.
void AddToolInfo();

/// millToLeftButton's state, which circles read for the tool side.
bool& MillToLeftButtonDown();



}  // namespace qz
