#include "commands/draw/install_ellipse_curve_commands.h"

#include "commands/command_table.h"
#include "commands/draw/curve_commands.h"
#include "commands/draw/ellipse_commands.h"

namespace qz {

void InstallEllipseCurveCommands() {
  SetStateFunction("EllipseCommand", &EllipseCommand);
  SetStateFunction("RotateEllipseCommand", &RotateEllipseCommand);
  SetStateFunction("EllipseToLinesCommand", &EllipseToLinesCommand);
  SetStateFunction("ArcToCircleCommand", &ArcToCircleCommand);
  SetStateFunction("CircleToArcCommand", &CircleToArcCommand);
  SetStateFunction("CurveCommand", &CurveCommand);
  SetStateFunction("EditCurveCommand", &EditCurveCommand);
  SetStateFunction("CurveToLinesCommand", &CurveToLinesCommand);
}

}  // namespace qz
