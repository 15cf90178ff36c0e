#pragma once
// DrawCommandState: the drawing commands' values between their steps and the values they
// remember for the next use (radius, curve resolution, ellipse values, cloud
// pitch, centre-line length and factor, division count). Like the running
// command and its step (MainState()), they belong to the program run: one
// command runs at a time, whichever drawing window it runs in. Each command
// file names its values through references into DrawState(); tests start
// from ResetDrawState().

#include "commands/draw/ellipse_commands.h"
#include "commands/draw/line_angle_commands.h"
#include "commands/edit/fillet_centres.h"
#include "document/element_records.h"

namespace qz {

struct DrawCommandState {
  /// circle_commands.cpp
  struct Circle {
    double LastRadius = 5.0;
    tgDPoint g_centre{};
    tgDPoint g_p1{};
    tgDPoint g_p2{};
    tgDPoint g_arc_start{};
    tgDPoint g_arc_end{};
    tgDPoint g_candidates[2]{};
    double g_cloud_pitch = 10.0;
  } circle;
  /// curve_commands.cpp
  struct Curve {
    int CurveResolution = 10;
    int g_curve = -1;
    int g_edited = -1;
  } curve;
  /// ellipse_commands.cpp
  struct Ellipse {
    EllipseCommandValues EllipseValues;
    tgDPoint g_centre{};
    int g_picked = -1;
  } ellipse;
  /// line_commands.cpp
  struct Line {
    tgDPoint g_line_start{};
    tgDPoint g_hv_start{};
    tgDPoint g_chain_start{};
    tgDPoint g_box_corner{};
    tgDPoint g_box_centre{};
    double g_centre_line_length = 0.0;
    double g_centre_line_factor = 1.5;
    int g_moving_end = 0;  // 0 the end point, 1 the start point
    tgDPoint g_move_anchor{};
  } line;
  /// point_commands.cpp
  struct AngleLine {
    tgDPoint g_start{};
    double g_relative_angle = 0.0;
    int g_first_index = -1;
    tgDPoint g_first_pick{};
    tgDrawBase g_first_line{};
    tgDPoint g_bisector_origin{};
    TangentCandidate g_candidates[4]{};
    int g_candidate_count = 0;
  } angle;
  struct Tangent {
    TangentCentreList g_two;
    TangentCentreList g_three;
    int g_pick[3] = {-1, -1, -1};
    tgDPoint g_pick_point[3]{};
  } tangent;
  struct Annotation {
    tgDPoint g_points[4]{};  // leader point, then bends or positions in the order asked
    double g_balloon_diameter = 10.0;
  } annotation;
  struct Note {
    double g_note_angle = 0.0;    // degrees
    double g_change_angle = 0.0;  // degrees
  } note;
  struct Mark {
    tgDPoint g_line[2]{};  // the line the mark stands on
  } mark;
  struct Point {
    tgDPoint g_base_point{};
    int g_first_element = -1;
    int g_divided_element = -1;
    int g_parts = 2;
  } point;
  /// symbol_commands.cpp
  struct Symbol {
    double g_place_angle = 0.0;
    double g_scale = 1.0;
    double g_rotation = 0.0;
    tgDPoint g_origin{};
    tgDPoint g_corner1{};
    tgDPoint g_corner2{};
  } symbol;
  /// hatch_command.cpp: the angle and pitch offered the next time
  struct Hatch {
    double g_angle = 45.0;
    double g_pitch = 10.0;
  } hatch;
  /// image_commands.cpp
  struct Image {
    tgDPoint g_insert{};
  } image;
};

/// The one DrawCommandState of the program run.
DrawCommandState& DrawState();
/// Every value back to its start (a new program run).
void ResetDrawState();

}  // namespace qz
