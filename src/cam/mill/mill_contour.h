#pragma once
// Milling of contours: the CAM values of the milling commands, the paths
// of closed and open contours, line milling, pocket-out and Z levels, each
// computed from its inputs alone and written into a stage through the
// milling writer, and the working-contour helpers they need (split at the
// approach point, offset to the tool-centre path).
#include <string>
#include <utility>
#include <vector>

#include "cam/cam_job.h"
#include "cam/mill/open_chain_offset.h"
#include "cam/tool_path.h"
#include "commands/contour/contour_search.h"

namespace qz {

class TMDIChild;
struct tgDrawBase;
struct tgHole;
class MillPost;
struct MillToolWords;

/// The values of the milling-operation dialog the generators read.
struct MillInfoValues {
  std::string T;        ///< text of EditT
  double RapidZ = 3;    ///< R point
  double StartZ = 0;
  double Thick = 0;     ///< finishing allowance
  double ZStep = 2;
  double EndZ = -5;
  double XYStep = 1;
  int ZFeed = 100;      ///< plunge feed
};

enum class MillApproach { kLine, kArcIn, kArcInOut };

/// The CAM values of the milling commands (one set for the program run).
struct MillCamState {
  int ToolNumber = 1;        ///< CamToolNumber
  int ToolIndex = 0;         ///< CamToolIndex
  double ToolDiameter = 0;   ///< CamToolDiameter
  double Depth = 0;          ///< CamDepth
  int Material = 0;          ///< CamMaterial
  double HelicalFactor = 0;  ///< CamHelicalFactor
  double CircleX = 0, CircleY = 0, CircleR = 0;  ///< CamCircle (radius moved by the offset)
  double CircleDrawnR = 0;   ///< the picked circle's own radius
  MillApproach Approach = MillApproach::kLine;
  bool G41 = true;           ///< millG41Button: compensation G41, else G42
  MillInfoValues Info;
};
MillCamState& MillCam();

/// The milling values the writer takes (tool slot, material, tool line,
/// R point, plunge feed) of the job.
MillToolWords MillToolWordsOfJob();
/// Appends a path to the last stage: its NC lines by the job's post and
/// `tool`, and its display segments (drawn by the next repaint).
void AddMillPathToStage(const ToolPath& path, const MillToolWords& tool);
/// The same with the job's tool words (`MillToolWordsOfJob`).
void AddMillPathToStage(const ToolPath& path);
/// The job's tool words with the pockets' tool line: "T" and the tool
/// record's T code in three digits ("T010").
MillToolWords PocketToolWordsOfJob();
/// Building a milling path: a move appended (with no feed word of its own
/// unless one is set) and returned, the display's tool circle at (x, y)
/// (of the path's tool radius), the opening block at A from where the tool
/// stands (with the rapid down to the R point when `rapidZ`), a depth level
/// with its plunge at (x, y), and the closing block with the tool at (x, y).
ToolMove& AddMillMove(ToolPath& path, ToolMoveKind kind, double fx, double fy, double x, double y, bool show);
void AddToolCircle(ToolPath& path, double x, double y);
void AddMillOpening(ToolPath& path, double fromX, double fromY, double ax, double ay, bool rapidZ);
void AddMillLevel(ToolPath& path, double x, double y, double z);
void AddMillClosing(ToolPath& path, double x, double y);
/// The depth passes' last: z at the end depth, or within 0.00005 of it.
/// Every generator stops after 1001 passes ("ステップ回数が多すぎます。").
bool LastDepthPass(double z, double endZ);

/// -r when |end - start| > pi, else r: the sign of an R word.
double SignedArcRadius(double r, double start, double end);
/// The direction from (fx, fy) to (tx, ty), 0 to 2pi.
double DirectionAngle(double fx, double fy, double tx, double ty);

/// What a closed contour's path is computed from: the path from S round to
/// S (the tool-centre path; the contour itself when compensated), the
/// approach point A and S, the side, the approach, the circle of a
/// full-circle stage, the tool, the levels and where the tool stands. How
/// the numbers print is the writer's: a path holds every move it makes.
struct ContourPathInput {
  std::vector<tgCont> Path;
  double Ax = 0, Ay = 0, Sx = 0, Sy = 0;
  bool FullCircle = false;
  bool Comp = false;     ///< cutter compensation: G41/G42 on, G40 off on every pass
  bool ToLeft = true;    ///< the tool on the left of the travel
  bool G41 = true;       ///< compensation G41, else G42
  MillApproach Approach = MillApproach::kLine;
  double CircleX = 0, CircleY = 0, CircleR = 0, CircleDrawnR = 0;
  double ToolRadius = 0;
  double StartZ = 0, ZStep = 0, EndZ = 0;
  double Ex = 0, Ey = 0;             ///< open chains: the end point E
  double RapidZ = 0, InitZ = 0;      ///< open chains: the R point, and the post's initial Z between passes
  std::vector<std::pair<double, double>> Levels;  ///< Z level: each level's offset from the contour and its Z
  double ApproachZ = 0;              ///< Z level: the post's approach height
  bool Closed = false;               ///< line milling: a closed chain, no retract between passes
  bool Reverse = false;              ///< partial Z level: the chain cut the other way
  double Allowance = 0, XYStep = 0;  ///< pocket-out: the finishing allowance and the step-over
  double ToolX = 0, ToolY = 0;
};
struct ContourPathResult {
  ToolPath Path;
  bool TooManyLevels = false;  ///< stopped after 1001 passes (0x3207D0)
  bool Interfered = false;     ///< Z level: a level's offset failed, the levels stop there (0x3207C0)
  bool Crossing = false;       ///< Z level: that offset failed because the contour crosses or touches itself (0x181850)
  std::vector<tgCont> LastContour;  ///< Z level: the last level's contour
  OpenOffsetResult OpenOffset = OpenOffsetResult::kDone;  ///< partial Z level: the failed offset's reason
  int MessageId = 0;              ///< pocket-out, contour: why nothing is made (0: made), with
  const char* Message = nullptr;  ///< its text
};
/// The message of an approach point from which the tool would cut into
/// the part: its plunge, or a straight lead where no lead arc fits.
inline constexpr int kApproachCutsId = 0xF13700;
inline constexpr const char* kApproachCutsText = "開始点から工具が形状に切り込みます。別の開始点を入力して下さい";
/// An open chain's end point the tool would cut from on its way out.
inline constexpr int kLeaveCutsId = 0xF13710;
inline constexpr const char* kLeaveCutsText = "終了点へ工具が形状に切り込みます。別の終了点を入力して下さい";
/// A tap whose description gives no thread pitch (its feed is one pitch a turn).
inline constexpr int kTapPitchUnreadId = 0xF13720;
inline constexpr const char* kTapPitchUnreadText = "タップの工具名称からねじのピッチが読めません。工具名称に M10×1.25 のようにピッチを書いて下さい";
/// A compensated contour the tool does not fit along everywhere.
inline constexpr int kCompNoFitId = 0xF13730;
inline constexpr const char* kCompNoFitText = "工具が輪郭に入りきらない所があります。工具径を確認して下さい";
/// Whether the tool comes down at A and runs its leads (the arcs where
/// they fit, else straight) to and from S clear of the part: the tool
/// centre stays on the free side of its path all along.
bool ContourApproachClear(const ContourPathInput& input);
/// The closed contour's path, from its inputs alone (no window, no job);
/// no path, with `MessageId` and `Message`, where the approach would cut
/// into the part.
ContourPathResult ComputeContourPath(const ContourPathInput& input);
/// An open chain's path (`Path` the tool-centre chain, or the chain itself
/// when compensated) from A to its first point and from its last to E, on
/// every pass, from its inputs alone.
ContourPathResult ComputeOpenContourPath(const ContourPathInput& input);
/// The Z-level path of a closed contour (`Path`, split at the foot of A):
/// each level's contour moved by its offset, entered and left as a contour
/// pass, from its inputs alone; no path (`MessageId`, `Message`) where the
/// tool would come down at A or run a straight lead into the part at some
/// level.
ContourPathResult ComputeZLevelPath(const ContourPathInput& input);
/// Whether the approach from A keeps clear of the part at every level of a
/// Z-level stage (`Path`, `Levels`, A, the side and the approach).
bool ZLevelApproachClear(const ContourPathInput& input);
/// Line milling (`Path` the chain itself, `Closed`) from its inputs alone:
/// the tool centre on the chain from its first point, pass after pass; an
/// open chain rises to `InitZ`, returns to its start and comes down to
/// `RapidZ` between passes.
ContourPathResult ComputeLinePath(const ContourPathInput& input);
/// Partial Z level of an open chain (`Path`) from its inputs alone: A is
/// S0, (Ex, Ey) E0; every level's chain moved by its offset (and turned
/// round when `Reverse`), cut from S0 to E0, then up to `ApproachZ` and
/// back to S0. A failed offset stops the levels (`Interfered`, `OpenOffset`).
ContourPathResult ComputePartialZLevelPath(const ContourPathInput& input);
/// The input of the job (MillCam(), the tool position)
/// with the side the command chose (`toLeft`: the tool left of the travel).
ContourPathInput ContourPathInputOfJob(const std::vector<tgCont>& path, double ax, double ay, double sx, double sy,
                                       bool fullCircle, bool comp, bool toLeft);

/// Writes one closed-contour stage into the last stage: `path` is the
/// tool-centre path starting and ending at S (ignored for a full circle,
/// which mills MillCam()'s circle). Leaves the tool position at A. False
/// when the pass limit stopped the passes (the stage is still complete).
/// `toLeft`: the tool runs left of the travel.
bool GenerateMillContourPath(const std::vector<tgCont>& path, double ax, double ay,
                             double sx, double sy, bool fullCircle, bool toLeft);
/// The compensated twin: `path` is the contour itself, every pass switches
/// G41/G42 (with the D word) on with its first move and G40 off with its
/// last; lead arcs only where their radius exceeds the tool radius.
bool GenerateMillContourCompPath(const std::vector<tgCont>& path, double ax, double ay,
                                 double sx, double sy, bool fullCircle, bool toLeft);

/// Writes one open-contour stage: the tool comes down at A, runs straight
/// to the path's first point, follows `path` (the offset chain) and leaves
/// straight to E; between passes it retracts and returns to A. Leaves the
/// tool position at E; false when the pass limit stopped the passes.
bool GenerateMillOpenContourPath(const std::vector<tgCont>& path, double ax, double ay, double ex, double ey);
/// Compensated open contour: every pass plunges at A, switches G41/G42 on
/// (with the D word) on the straight move to the chain's first point,
/// follows the chain itself and switches G40 off on the move to E; between
/// passes it retracts and returns to A. Leaves the tool position at E.
bool GenerateMillOpenContourCompPath(const std::vector<tgCont>& path, double ax, double ay, double ex, double ey);
/// Line milling: the tool centre on the chain itself from its first point,
/// pass after pass; an open chain retracts and returns to its start between
/// passes. Leaves the tool position at the chain's end.
bool GenerateMillLinePath(const std::vector<tgCont>& path, bool closed);
/// Start-hole pocket-out of the circle (CircleX, CircleY, CircleR) from A,
/// from its inputs alone (no path when refused: MessageId says why).
ContourPathResult ComputeOikomiCirclePath(const ContourPathInput& input);
/// Start-hole pocket-out of the closed chain `Path` (split at the foot of
/// A) from its inputs alone; `LastContour` holds the last ring made.
ContourPathResult ComputeOikomiShapePath(const ContourPathInput& input);
/// Start-hole pocket-out of a circle from A: whole circles a step-over
/// apart to the finishing ring. False (message shown, nothing written) when
/// the tool does not fit or A lies too close to the finishing ring.
/// `toLeft`: the tool left of the travel, as for the shapes.
bool GenerateOikomiCirclePath(double cx, double cy, double rc, double ax, double ay, bool toLeft);
/// Start-hole pocket-out of a closed chain split at the foot of A: rings
/// offset towards A's side until one comes near A, milled from the
/// innermost out. `contour` is left holding the last ring.
bool GenerateOikomiShapePath(std::vector<tgCont>& contour, double ax, double ay, bool toLeft);
/// Z-level milling: for every level (x the offset towards A's side, y the
/// Z) the closed `contour`, split at A's foot, offset and cut once round
/// from A and back, with the approach style's leads; no retract between
/// levels. False when an offset failed (the levels before it stay written).
/// `contour` is left holding the last level's path; `toLeft`: the tool
/// left of the travel.
bool GenerateZLevelPath(std::vector<tgCont>& contour, const std::vector<tgHole>& levels, double ax, double ay,
                        bool toLeft);
/// Partial Z-level milling of an open chain: at every level the chain moved
/// by the level's offset (to the left of its search direction for a
/// positive one), cut from S0 to E0 (reversed first when `reverse`), then a
/// retract to the approach height and a rapid back to S0. False when an
/// offset failed. Leaves the tool position at E0.
bool GeneratePartialZLevelPath(std::vector<tgCont>& contour, const std::vector<tgHole>& levels, double sx0,
                               double sy0, double ex0, double ey0, bool reverse);
/// The levels of a tool-centre section (an open chain): from its highest
/// end point down in steps of `zStep` to its lowest, each the point where
/// the level line first meets the chain (x the offset, y the Z), marked on
/// the screen. False with the message when a lower level lies in the
/// shadow of a higher one (its x smaller).
bool CheckZLevelSection(TMDIChild& window, const std::vector<tgCont>& section, double zStep,
                        std::vector<tgHole>& levels);
/// Reverses a chain's travel: the order, line ends and arc senses.
void ReverseContour(std::vector<tgCont>& path);

/// Makes a closed chain start and end at the foot of (x, y) on entry 0.
void SplitContourAtPoint(std::vector<tgCont>& path, double x, double y);
/// Whether (x, y) may serve as the approach point of a line, circle or arc.
bool ApproachPointFits(const tgDrawBase& element, double x, double y);
/// Start and end point of an entry in its direction of travel.
void ContourElementEnds(const tgCont& e, double& x1, double& y1, double& x2, double& y2);
/// True when E lies nearer the chain's first point than S does: a path from
/// S to E runs the chain the other way.
bool RunsBackwards(const std::vector<tgCont>& chain, double sx, double sy, double ex, double ey);

/// Replaces a closed chain (starting at its split point) by the path of a
/// tool centre d beside it, on its left when `toLeft`, in the same travel
/// direction and starting at the offset of its first point. Convex corners
/// get arcs. False when the tool does not fit (nothing changed); `status`
/// then holds the kernel's reason (5: the chain crosses itself).
bool OffsetClosedContour(std::vector<tgCont>& path, double d, bool toLeft, int* status = nullptr);
/// Whether a tool of radius r moving straight from (x0, y0) to (x1, y1)
/// cuts into an open chain: the way crosses it, or comes nearer than r to
/// it (a touch is no cut) where the nearest point is not one of the
/// chain's two free ends (beyond them nothing is drawn). The way is looked
/// at every 0.002.
bool LeadCutsOpenChain(const std::vector<tgCont>& chain, double x0, double y0, double x1, double y1, double r);
/// Whether a tool of radius d, kept d from the closed contour on its side,
/// follows every entry of it: each line and arc has its own piece in the
/// offset (a neck narrower than the tool, a hollow arc or a step smaller
/// than it, has none, and a control following the contour with G41 or G42
/// would cut into the part there); a line whose offset shrinks to a point
/// (the flat end of a neck exactly the tool's width) is followed where the
/// offset touches it, as the uncompensated road mills such a neck. False
/// when the offset fails.
bool ToolFollowsEveryEntry(const std::vector<tgCont>& path, double d, bool toLeft);

}  // namespace qz
