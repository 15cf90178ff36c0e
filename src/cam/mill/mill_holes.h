#pragma once
// Hole machining in a MILL job: the manual (9101), automatic (9102) and
// area (9103) hole commands, and the hole stage they write: the hole
// positions of HoleList drilled, pecked, tapped or bored with the canned
// cycle the tool's post record names.
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/mill/mill_post.h"
#include "cam/tool_path.h"

namespace qz {

class TMDIChild;
class MillPost;


/// What a hole stage is computed from: the holes in order, the tool, the
/// end Z and where the tool stands.
struct HolePathInput {
  std::vector<tgHole> Holes;
  double ToolRadius = 0;
  double EndZ = 0;
  double ToolX = 0, ToolY = 0;
};
/// The hole stage's path from its inputs alone: the opening at the first
/// hole, every hole by the tool's canned cycle (its words are the writer's:
/// the post's cycle, the R point, the peck), the closing.
ToolPath ComputeHolePath(const HolePathInput& input);
/// Writes one hole stage into the last stage: the holes in order, each with
/// the tool's cycle from the R point (the dialog's rapid Z) to the end Z.
/// Leaves the tool position at the last hole.
void GenerateHoleStage(const std::vector<tgHole>& holes);

/// Writes the stages of the holes and empties the hole list: one stage of
/// the dialog's tool, or with a machining process one per step, each with
/// the step's tool, end Z, R point and peck (the tool's Z step for 0). A
/// tap whose description gives no pitch is told, and nothing is written.
void FinishHoles(TMDIChild& window, const std::vector<tgHole>& holes);

/// Orders hole positions by nearest neighbour from (x, y).
std::vector<tgHole> OrderHolesFrom(std::vector<tgHole> holes, double x, double y);

/// The repaint's marks of the points a MILL command is gathering: during
/// manual holes (9101) each hole numbered from 1 with its mark, during mouse
/// milling (9114) the tool's sweep from each point to the next (dashed to a
/// point given as a rapid move). Nothing during other commands.
void DrawMillPointMarks(TMDIChild& window);

void MillManualHoleCommand(TMDIChild& window, int event);
void MillAutoHoleCommand(TMDIChild& window, int event);
void MillHoleAreaCommand(TMDIChild& window, int event);

}  // namespace qz
