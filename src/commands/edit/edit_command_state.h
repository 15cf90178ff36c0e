#pragma once
// EditCommandState: the editing commands' values between their steps and the values they
// remember for the next use (chamfer size, fillet radius, offset distance,
// rotation angle). They belong to the program run, like the running command
// and its step (MainState()). Each command file names its values through
// references into EditState(); tests start from ResetEditState().

#include "commands/edit/chamfer_geometry.h"
#include "commands/edit/fillet_centres.h"
#include "commands/edit/temporary_commands.h"
#include "document/element_records.h"

namespace qz {

struct EditCommandState {
  /// adjust_command.cpp
  struct Adjust {
    enum class RefKind { Line, Circle, Point, Increment };
    // What the element is adjusted to.
    struct Reference {
      RefKind kind = RefKind::Point;
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a line
      double cx = 0, cy = 0, r = 0;           // a circle or arc
      tgDPoint q{};                           // a point
      double increment = 0;
    };
    int g_element = -1;
    tgDPoint g_p1{};
    tgDPoint g_p2{};
    Reference g_reference;
    double increment = 0.0;  // AdjustIncrement(): the step offered next time
  } adjust;
  /// temporary_commands.cpp: the work offsets G54-G59 (WorkOffsets())
  WorkOffsetTable workOffsets{};
  /// frame_capture_commands.cpp: the first corner of the screen capture
  struct Capture {
    tgDPoint first{};
  } capture;
  /// break_command.cpp
  struct Break {
    int g_element = -1;
    tgDPoint g_pick{};
  } breaking;
  /// chamfer_commands.cpp
  struct Chamfer {
    // A picked element: index, a copy with a circle taken as the arc
    // 0..2 pi, the record as it was, and where it was picked.
    struct Picked {
      int index = -1;
      tgDrawBase copy{};
      tgDrawBase original{};
      tgDPoint pick{};
    };
    double ChamferSize = 10.0;
    double FilletRadius = 10.0;
    Picked g_e1;
    Picked g_e2;
    ChamferCandidateList g_chamfers;
    TangentCentreList g_centres;
  } chamfer;
  /// copy_commands.cpp
  struct Copy {
    tgDPoint g_corner1{};
    double g_pitchX = 0;
    int g_countX = 0;
  } copy;
  /// corner_command.cpp
  struct Corner {
    int g_first = -1;
    tgDPoint g_firstPick{};
  } corner;
  /// delete_commands.cpp
  struct Delete {
    tgDPoint g_corner1{};
  } deleting;
  /// offset_command.cpp
  struct Offset {
    /// Shared by the offset commands (7150, 7160, 7170); 10 at start-up.
    double OffsetDistance = 10.0;
  } offset;
  /// scale_command.cpp
  struct Scale {
    tgDPoint g_base{};
  } scale;
  /// select_commands.cpp
  struct Select {
    tgDPoint g_trapCorner1{};
  } select;
  /// select_contour_trap.cpp
  struct SelectContourTrap {
    bool g_startTrapped = false;
  } selectContourTrap;
  /// stretch_command.cpp
  struct Stretch {
    tgDPoint g_corner1{};
  } stretch;
  /// transform_commands.cpp
  struct Transform {
    double RotationAngle = 0.0;
    tgDPoint g_displacement{};
    tgDPoint g_base{};
    tgDPoint g_centre{};
    tgDPoint g_rotateBase{};
    bool g_angleFromPoints = false;
  } transform;
};

/// The one EditCommandState of the program run.
EditCommandState& EditState();
/// Every value back to its start (a new program run).
void ResetEditState();

}  // namespace qz
