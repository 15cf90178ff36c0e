#pragma once
// Wire cutting of a closed contour: the CAM values of the CUT job, the
// stage generator (start hole, approach with the wire offset switched on,
// the contour, the stop before the last cut, the exit), the helpers it
// needs, and the wire-cut NC program made from the listed stages.
#include <array>
#include <string>
#include <vector>

#include "cam/cut/cut_path_writer.h"
#include "cam/tool_path.h"
#include "commands/contour/contour_search.h"

namespace qz {

class TMDIChild;
struct tgDrawBase;

/// The values the wire-cut commands read (one set for the program run).
struct CutCamState {
  int Material = 0;       ///< cutMaterialCombo
  bool ToLeft = true;     ///< cutToLeftButton: the start hole on the travel's left
  bool G41 = true;        ///< cutG41Button: wire offset G41, else G42
  int OffsetNumber = -1;  ///< DcodeEdit when ticked, else -1 (the post's number)
  double CorelessPitch = 0;  ///< the coreless dialog's last pitch (0: none yet)
  /// cutVal0-cutVal4: the texts that replace "@0"-"@4" in the post's lines.
  std::array<std::string, 5> Values;
  /// AcodeEdit when ticked and holding a number: the taper angle (degrees)
  /// written as an A word where the wire offset is switched on, with A0
  /// where it is switched off.
  bool AngleOn = false;
  double Angle = 0;
};
CutCamState& CutCam();

/// `line` with "@0"-"@4" replaced by the job's values (CutCam().Values).
std::string ReplaceCutValues(const std::string& line);

/// The offset number of the D word and the wire offset of the job.
int CutOffsetNumber();
double CutWireOffset();

/// Length of a chain entry (line or arc).
double ContourEntryLength(const tgCont& e);
/// Splits the chain where `lengthFromEnd` of travel is left; returns the
/// index of the first entry after the split, or path.size() when the chain
/// is not longer than twice that length (no split).
std::size_t SplitContourBeforeEnd(std::vector<tgCont>& path, double lengthFromEnd);
/// A whole circle as a chain of one arc from the foot of (ax, ay), run so
/// that (ax, ay) lies on the left of the travel when `toLeft`.
std::vector<tgCont> CircleChain(double cx, double cy, double r, double ax, double ay, bool toLeft);
/// Distance of (x, y) to the nearest entry of a chain.
double ContourDistance(const std::vector<tgCont>& path, double x, double y);

/// Why a start hole does not suit a closed wire cut: the message (its text
/// id and text) the contour commands show before they ask for the hole
/// again; Id 0 where it suits. The command-line run goes the same way.
struct StartHoleRefusal {
  int Id = 0;
  const char* Text = "";
};
/// Before the contour search: the start hole must face the picked element
/// (`ApproachPointFits`) and lie off it.
StartHoleRefusal StartHoleBesideElement(const tgDrawBase& picked, double ax, double ay);
/// The closed chain split at the hole's foot: the hole on it, or no farther
/// from it than the wire offset (the G41 block would move nothing or too
/// little for a control to take the offset up along it).
StartHoleRefusal StartHoleBesideChain(const std::vector<tgCont>& chain, double ax, double ay, double wireOffset);

/// What a closed wire cut is computed from: the contour from S round to S,
/// the start hole A, the offset side, the stop's length before the end,
/// the wire offset (for the display's wire-centre path) and where the wire
/// stands.
struct CutContourInput {
  std::vector<tgCont> Contour;
  double Ax = 0, Ay = 0;
  bool G41 = true;
  double StopLength = 0;
  double WireOffset = 0;
  double ToolX = 0, ToolY = 0;
};
struct CutPathResult {
  ToolPath Path;
  /// The wire's own words of the path's moves (CutPathLines), by move;
  /// moves beyond the list have none.
  std::vector<WireWords> Wire;
  double Length = 0;  ///< the machining length
  double EndX = 0, EndY = 0;  ///< where the wire is left
  bool Refused = false;  ///< nothing to cut (the path is empty)
};
/// The closed wire cut as a path, from its inputs alone (no window, no job).
CutPathResult ComputeCutContourPath(const CutContourInput& input);
/// What the wire-cut writer takes of the job (offset number, A word).
CutWords CutWordsOfJob();

/// Writes one closed-contour stage into the last stage. `path` is the
/// contour itself, starting and ending at its point S nearest the start
/// hole (ax, ay). Returns the machining length; leaves the wire position at
/// the start hole.
double GenerateCutContourPath(TMDIChild& window, const std::vector<tgCont>& path, double ax, double ay);

/// What an open wire cut is computed from: the chain, the start hole A, the
/// end point E, whether the chain is cut back again, the offset side and
/// where the wire stands.
struct CutOpenInput {
  std::vector<tgCont> Chain;
  double Ax = 0, Ay = 0, Ex = 0, Ey = 0;
  bool Reciprocate = false;
  bool G41 = true;
  double ToolX = 0, ToolY = 0;
};
/// The open wire cut (see GenerateCutOpenPath) as a path, from its inputs
/// alone.
CutPathResult ComputeCutOpenPath(const CutOpenInput& input);
/// Writes one open-contour stage into the last stage: from the start hole
/// (ax, ay) with the wire offset switched on to the chain's first point,
/// along `path`, and with the offset off to (ex, ey). `reciprocate` cuts
/// the chain back again (the offset code turned with the travel, the wire
/// on the same side) and leaves to (ax, ay). Returns the machining length;
/// leaves the wire at the end point.
double GenerateCutOpenPath(TMDIChild& window, const std::vector<tgCont>& path, double ax, double ay, double ex,
                           double ey, bool reciprocate);
/// The coreless cut of a closed contour around the start hole (ax, ay): the
/// programmed loops are the contour moved inwards by whole multiples of
/// `pitch`, cut from the innermost outwards, each joined to the next by a
/// straight move, and last the contour itself; the wire stays on the inner
/// side of every loop, so nothing of the inside is left. Returns the
/// machining length, or -1 when the start hole is not inside the contour
/// (nothing written).
double GenerateCutCorelessPath(TMDIChild& window, const std::vector<tgCont>& path, double ax, double ay,
                               double pitch);
/// What a coreless cut is computed from: the contour, the start hole A
/// inside it, the pitch, the wire offset (a loop is cut only where the wire
/// fits inside it) and where the wire stands.
struct CutCorelessInput {
  std::vector<tgCont> Contour;
  double Ax = 0, Ay = 0;
  double Pitch = 0;
  double WireOffset = 0;
  double ToolX = 0, ToolY = 0;
};
/// The coreless cut (see GenerateCutCorelessPath) as a path, from its
/// inputs alone; refused (length -1, no moves) when the start hole is not
/// inside the contour or the pitch is not above 0.
CutPathResult ComputeCutCorelessPath(const CutCorelessInput& input);
/// Whether the wire, kept `offset` from a chain on its left (or right),
/// misses a line or arc of it: a slot or neck narrower than twice the
/// offset, where a control's offset of the chain runs backwards and cuts
/// into the part. A slot exactly the wire's width fits. An open chain is
/// offset as the milling of open chains offsets it: refused where that
/// offset comes nearer the chain than the wire offset, crosses itself or
/// passes over a slot the wire does not fit.
bool WireMissesANarrowPlace(const std::vector<tgCont>& path, double offset, bool left);
/// Whether a closed chain runs counter-clockwise (its inside on the left).
bool ContourRunsCounterClockwise(const std::vector<tgCont>& path);
/// Whether (x, y) lies inside a closed chain.
bool InsideContour(const std::vector<tgCont>& path, double x, double y);

/// The smallest radius of an arc of the chain on whose hollow side the
/// wire runs, `offset` to the left of the travel (G41) or to the right,
/// when that radius is not above the offset: the control's compensated
/// arc would have a radius of 0 or less. 0 when every arc fits.
double ArcTooSmallForWire(const std::vector<tgCont>& path, double offset, bool left);
/// Where a closed chain's start hole (ax, ay) lies against the side the
/// wire runs on (G41: left of the travel): kFits, or the hole on the other
/// side of the contour than the wire (kOutsideForInsideCut: the wire runs
/// inside, the hole outside; kInsideForOutsideCut the other way round), or
/// the approach from the hole to the chain's first point crossing the
/// contour on its way (kApproachCrosses).
enum class StartHolePlace { kFits, kOutsideForInsideCut, kInsideForOutsideCut, kApproachCrosses };
StartHolePlace PlaceOfStartHole(const std::vector<tgCont>& path, double ax, double ay, bool g41);

/// Whether element `e` of the drawing lies inside the job's search range.
bool InCutSearchRange(const tgDrawBase& e);
/// The circles of the drawing of radius `r` (within 0.0005) inside the
/// search range, in the order a nearest-next walk from (x, y) visits their
/// centres.
std::vector<int> CirclesOfRadius(const TMDIChild& window, double r, double x, double y);
/// The shifts (dx, dy) that move the chain onto other elements of the
/// drawing, element for element, inside the search range (the chain's own
/// place left out), in the order of a nearest-next walk from the chain.
std::vector<std::pair<double, double>> CopiesOfChain(const TMDIChild& window, const std::vector<tgCont>& path);
/// The chain moved by (dx, dy).
std::vector<tgCont> ShiftedChain(std::vector<tgCont> path, double dx, double dy);

/// The initial point as a path: the wire from where it stands (toolX,
/// toolY) to (x, y) at rapid, the place marked.
CutPathResult ComputeCutInitialPointPath(double toolX, double toolY, double x, double y);
/// A stage that moves the wire to (x, y) at rapid (the initial point).
void GenerateCutInitialPoint(TMDIChild& window, double x, double y);

/// Writes one taper stage by upper and lower shapes into the last stage:
/// `lower` in the program plane and `upper` in the upper guide plane, both
/// starting at the foot of the start hole and made of the same kinds of
/// entries in the same order. Every block carries the upper shape's offset
/// from the lower one as U and V. Returns the lower shape's machining
/// length; false in `matched` when the shapes do not correspond (nothing
/// written).
double GenerateCutTaperPath(TMDIChild& window, const std::vector<tgCont>& lower, const std::vector<tgCont>& upper,
                            double ax, double ay, bool& matched);
/// What a taper cut is computed from: the lower and the upper shape, the
/// start hole A, the offset side, the stop's length before the end and
/// where the wire stands.
struct CutTaperInput {
  std::vector<tgCont> Lower, Upper;
  double Ax = 0, Ay = 0;
  bool G41 = true;
  double StopLength = 0;
  double ToolX = 0, ToolY = 0;
};
/// The taper cut (see GenerateCutTaperPath) as a path, from its inputs
/// alone; refused (no moves) when the shapes do not correspond.
CutPathResult ComputeCutTaperPath(const CutTaperInput& input);
/// Whether two chains have the same kinds of entries in the same order.
bool ShapesCorrespond(const std::vector<tgCont>& lower, const std::vector<tgCont>& upper);
/// The taper angle (degrees) between the lower and the upper shape's first
/// entries over the post's taper height, measured across the lower entry.
double TaperAngleOfShapes(const std::vector<tgCont>& lower, const std::vector<tgCont>& upper);

/// SetCutStage: names the last stage, stores its machining length and lists
/// it in the stage grid (from and to the start hole).
void SetCutStage(const std::string& name, double ax, double ay, double length);
/// An option stage's path: one stop written as the post's option text `n`
/// (1 or 2); the wire does not move.
CutPathResult ComputeCutOptionPath(int n);
/// Appends a stage whose NC line is the post's option text 1 or 2 (its last
/// character, the block end, left out), at the wire position.
void AddOption1Stage();
void AddOption2Stage();

/// The wire-cut NC program of the listed stages, in grid order.
std::vector<std::string> ExpandCutProgram();
/// Writes the program into `path` and the editor tab, then ends the job.
/// False (nothing changed) when the file could not be written.
bool WriteCutProgram(TMDIChild& window, const std::string& path);
/// The stop button: asks the file name and writes the program.
void WriteCutProgramAsked(TMDIChild& window);

/// The command-line wire-cut run of bench/mill_bench (--op wirecut): the
/// first closed contour of a drawing (.ra8 or .dxf), cut from a start hole
/// `approach` mm left of the middle of its first element, with the wire
/// offset `offset` (< 0: the post's), written to `out`. 0 on success.
int RunWireCutOnDrawing(const std::string& drawing, const std::string& out, double offset, double approach,
                        const std::string& postPath);

}  // namespace qz
