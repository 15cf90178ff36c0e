#pragma once
// A tool path as data: what a generator computes from its inputs alone,
// before any NC word is written or anything drawn. The moves are the
// blocks the machine runs (rapid, feed, arc, plunge, helix steps), with the
// depth levels and the opening and closing blocks as moves of their own,
// in program order. One writer per machine kind turns a path into NC words
// through its post's settings (mill/mill_path_writer.h); ToolPathSegments
// derives the display segments the repaint draws.
#include <cstdint>
#include <string>
#include <vector>

#include "cam/cam_job.h"

namespace qz {

enum class ToolMoveKind : std::uint8_t {
  kOpening,  ///< the post's opening block with the rapid to (X, Y) from (FromX, FromY)
  kClosing,  ///< the post's closing block (the tool up, the post's end lines)
  kLevel,    ///< a depth level begins at Z: the writer's modal state starts anew
  kRapid,    ///< G00 to the move's axes
  kFeed,     ///< G01 in the plane at the cutting feed
  kArc,      ///< G02 (clockwise) or G03 about (Cx, Cy) from (FromX, FromY) at the cutting feed
  kPlunge,   ///< G01 to Z at the plunge feed
  kHelix,    ///< one step of a helical or ramped descent (the plunge feed in force)
  kMark,     ///< nothing moves: a circle of the display at (X, Y), radius R (the tool, a start hole)
  kDrill,    ///< a hole of the tool's canned cycle at (X, Y) down to Z: the first of a run (or Code
             ///< kAlways) calls the cycle, the next give their position alone
  kThread,   ///< wire cutting: the post's threading code
  kStop,     ///< wire cutting: the post's stop before the last cut
  kWireCut,  ///< wire cutting: the post's wire-cut code
};

/// Cutter (or wire) compensation switched on (G41/G42 with the offset
/// number) or off (G40) on the move.
enum class ToolComp : std::uint8_t { kNone, kOn, kOff };

/// The feed word of a cutting move: the cutting feed when none is in force
/// yet on the level (after a plunge), always, or never.
enum class ToolFeedWord : std::uint8_t { kAuto, kAlways, kNone };

/// Which axis words a move writes.
enum ToolAxes : std::uint8_t { kAxisX = 1, kAxisY = 2, kAxisZ = 4, kAxesXY = 3 };

/// Whether a move writes its G word: when another is in force (modal),
/// always, or never (it runs under the one in force).
enum class ToolCodeWord : std::uint8_t { kModal, kAlways, kNever };

struct ToolMove {
  ToolMoveKind Kind = ToolMoveKind::kFeed;
  std::uint8_t Axes = kAxesXY;
  ToolCodeWord Code = ToolCodeWord::kModal;
  double X = 0, Y = 0, Z = 0;   ///< where the move ends (X and Y also when not written)
  double FromX = 0, FromY = 0;  ///< where it starts in the plane
  double Cx = 0, Cy = 0, R = 0; ///< arcs
  bool Ccw = false;
  bool Show = true;   ///< drawn in the display
  bool Sweep = false; ///< drawn with the tool's footprint (a cut along the part, not a link)
  bool Written = true;  ///< written into the program (false: the display's alone)
  std::int16_t Pen = -1;  ///< the display's pen for this move (-1: the path's)
  /// Arcs: the angles of the arc counter-clockwise from A0 to A1 (as the
  /// contour keeps them), which give the display and the R word's sign;
  /// without them both follow from the centre and the two ends.
  bool HasAngles = false;
  double A0 = 0, A1 = 0;
  bool WholeCircle = false;  ///< an arc round the whole circle: I and J only
  std::uint16_t MarkType = 100;  ///< marks: the display type (100 the tool, 20 a circle)
  ToolComp Comp = ToolComp::kNone;
  bool CompLeft = true;  ///< G41 (else G42)
  ToolFeedWord Feed = ToolFeedWord::kAuto;
  /// Drawn as the tool's sweep from (FromX, FromY) to (X, Y): dashed for a
  /// rapid, solid for a cut (moves through points picked one by one).
  bool Footprint = false;
};

struct ToolPath {
  double ToolRadius = 0;  ///< for the display's footprints and tool circles
  int Pen = 12;           ///< the display's pen
  std::vector<ToolMove> Moves;
};

/// The display segments of a path (tgClData types: 0 rapid and 1 link
/// lines, 100 the tool circle at the start, 101 cut lines and 102/103 cut
/// arcs with the tool's footprint, 1000/1001 a rapid's and a cut's sweep
/// of the tool), in the order of the moves.
std::vector<tgClData> ToolPathSegments(const ToolPath& path);

}  // namespace qz
