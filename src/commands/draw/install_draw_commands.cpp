#include "commands/draw/install_draw_commands.h"

#include "commands/command_table.h"
#include "commands/draw/annotation_commands.h"
#include "commands/draw/circle_commands.h"
#include "commands/draw/circle_tangent_commands.h"
#include "commands/draw/hatch_command.h"
#include "commands/draw/image_commands.h"
#include "commands/draw/line_angle_commands.h"
#include "commands/draw/line_commands.h"
#include "commands/draw/mark_commands.h"
#include "commands/draw/move_annotation_command.h"
#include "commands/draw/note_commands.h"
#include "commands/draw/point_commands.h"
#include "commands/draw/symbol_commands.h"

namespace qz {

void InstallDrawCommands() {
  struct Entry {
    const char* name;
    StateFunction fn;
  };
  static constexpr Entry kEntries[] = {
      {"LineCommand", &LineCommand},
      {"HorizontalVerticalLineCommand", &HorizontalVerticalLineCommand},
      {"ContinuousLineCommand", &ContinuousLineCommand},
      {"RectangleCommand", &RectangleCommand},
      {"CentreRectangleCommand", &CentreRectangleCommand},
      {"CentreLineCommand", &CentreLineCommand},
      {"CircleCentreLinesCommand", &CircleCentreLinesCommand},
      {"MoveLineEndCommand", &MoveLineEndCommand},
      {"AngleLineCommand", &AngleLineCommand},
      {"RelativeAngleLineCommand", &RelativeAngleLineCommand},
      {"ParallelLineCommand", &ParallelLineCommand},
      {"PerpendicularLineCommand", &PerpendicularLineCommand},
      {"TangentLineCommand", &TangentLineCommand},
      {"BisectorLineCommand", &BisectorLineCommand},
      {"PointCommand", &PointCommand},
      {"RelativePointCommand", &RelativePointCommand},
      {"IntersectionPointCommand", &IntersectionPointCommand},
      {"DefinitionPointsCommand", &DefinitionPointsCommand},
      {"DividePointsCommand", &DividePointsCommand},
      {"ShowPointsCommand", &ShowPointsCommand},
      {"DeletePointsCommand", &DeletePointsCommand},
      {"CircleCommand", &CircleCommand},
      {"Circle2PointCommand", &Circle2PointCommand},
      {"Circle3PointCommand", &Circle3PointCommand},
      {"Arc2PointCommand", &Arc2PointCommand},
      {"Arc3PointCommand", &Arc3PointCommand},
      {"MoveCircleCommand", &MoveCircleCommand},
      {"ChangeRadiusCommand", &ChangeRadiusCommand},
      {"CloudCommand", &CloudCommand},
      {"TangentCircleCommand", &TangentCircleCommand},
      {"TangentCircle3Command", &TangentCircle3Command},
      {"LeaderNoteCommand", &LeaderNoteCommand},
      {"ArrowCommand", &ArrowCommand},
      {"TwoSegmentArrowCommand", &TwoSegmentArrowCommand},
      {"ThreeSegmentArrowCommand", &ThreeSegmentArrowCommand},
      {"BalloonCommand", &BalloonCommand},
      {"GeometricToleranceCommand", &GeometricToleranceCommand},
      {"NoteCommand", &NoteCommand},
      {"BalloonDiameterCommand", &BalloonDiameterCommand},
      {"ChangeNoteTextCommand", &ChangeNoteTextCommand},
      {"ChangeNoteSizeCommand", &ChangeNoteSizeCommand},
      {"ChangeNoteAngleCommand", &ChangeNoteAngleCommand},
      {"ChangeArrowCommand", &ChangeArrowCommand},
      {"ChangeAllNoteSizesCommand", &ChangeAllNoteSizesCommand},
      {"ChangeNoteFontCommand", &ChangeNoteFontCommand},
      {"MoveAnnotationCommand", &MoveAnnotationCommand},
      {"RoughnessMarkCommand", &RoughnessMarkCommand},
      {"FinishMarkCommand", &FinishMarkCommand},
      {"PickFinishSpecCommand", &PickFinishSpecCommand},
      {"UpdateFinishSpecCommand", &UpdateFinishSpecCommand},
      {"HatchCommand", &HatchCommand},
      {"InsertImageCommand", &InsertImageCommand},
      {"MoveImageCommand", &MoveImageCommand},
      {"ChangeImageFileCommand", &ChangeImageFileCommand},
      {"ResizeImageCommand", &ResizeImageCommand},
      {"ScaleImageCommand", &ScaleImageCommand},
      {"MultiLineNoteCommand", &MultiLineNoteCommand},
      {"PlaceSymbolCommand", &PlaceSymbolCommand},
      {"MoveSymbolCommand", &MoveSymbolCommand},
      {"ScaleSymbolCommand", &ScaleSymbolCommand},
      {"RotateSymbolCommand", &RotateSymbolCommand},
      {"TurnSymbolCommand", &TurnSymbolCommand},
      {"PlaceSymbolAtSymbolCommand", &PlaceSymbolAtSymbolCommand},
      {"ReplaceSymbolCommand", &ReplaceSymbolCommand},
      {"ExplodeSymbolCommand", &ExplodeSymbolCommand},
      {"RegisterSymbolCommand", &RegisterSymbolCommand},
  };
  for (const Entry& e : kEntries) SetStateFunction(e.name, e.fn);
}

}  // namespace qz
