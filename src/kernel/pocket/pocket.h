// Pocket parameters and the contour-parallel pocket pass: rings of the
// ring tree written as a tool path, from the start ring outward, then every
// other region from its outer ring inward.
#pragma once

#include <cstdint>

#include "kernel/pocket/ring_tree.h"
#include "kernel/pocket/tool_path.h"

namespace kernel {

/// The pocket settings. The passes read the tool radius, the step-over,
/// the zigzag angle, the start point and its flag, the entry option and
/// the option bits; the other fields are kept for callers, read by no pass.
/// The record owns its curve list and its override list.
struct PocketParams {
  uint8_t lead_option;
  double tool_radius;
  double step;
  double angle;  // zigzag row angle, radians
  double distance_a, distance_b, distance_c, distance_d, distance_e;
  Point2 start;
  uint8_t start_given;
  uint8_t entry_mode;
  uint8_t second_flag;
  uint32_t option_bits;  // bit 0: use the tool radius for the corner clean-up
  uint8_t option_f, option_g, option_h;
  int32_t option_i;
  Point2 point_j;
  uint8_t point_j_mode;  // 3 once point J is set
  Point2 point_k;
  uint8_t point_k_given;
  uint8_t option_l;
  double distance_m, distance_n;
  KernelList* overrides;  // DistanceEntry (offset overrides), or null
  uint8_t option_o;
  KernelList* curves;  // KernelCurve copies, or null
  double distance_p;
  double tolerance;  // the join factor times the coarse tolerance when made
  int32_t option_q;
};

/// Pocket results besides the positive success value.
inline constexpr int kPocketNoProfiles = -5;
inline constexpr int kPocketNoPasses = -4;

/// Defaults: all zero, null and (0, 0) but the second option, the option
/// bits, option bytes G and I and point J mode, 1, and the tolerance.
PocketParams* NewPocketParams();
/// Frees the curves, the overrides and the record; nothing for null.
void FreePocketParams(PocketParams* params);
/// Setters take the record or null (a new record with defaults is made) and
/// return the record, null when memory runs out.
PocketParams* SetPocketToolRadius(PocketParams* params, double radius);
PocketParams* SetPocketStep(PocketParams* params, double step);
PocketParams* SetPocketAngle(PocketParams* params, double angle);
PocketParams* SetPocketStartPoint(PocketParams* params, const Point2* point);
PocketParams* ClearPocketStartPoint(PocketParams* params);
PocketParams* SetPocketEntryMode(PocketParams* params, uint8_t mode);
/// The second option: the pocket command sets it; no pass reads it.
PocketParams* SetPocketSecondFlag(PocketParams* params, uint8_t flag);
/// Sets the whole option word to 1 for a non-zero flag, else 0.
PocketParams* SetPocketUseRadius(PocketParams* params, uint8_t flag);
/// Ors the bits into the option word.
PocketParams* AddPocketOptionBits(PocketParams* params, uint32_t bits);
/// Copies the stored point out; returns the given flag.
int GetPocketStartPoint(const PocketParams* params, Point2* out);
/// The fields no pass reads: setters of the same form, getters (0, null or
/// false for a null record).
PocketParams* SetPocketLeadOption(PocketParams* params, uint8_t value);
uint8_t GetPocketLeadOption(const PocketParams* params);
/// `which` 'A' to 'E', 'M', 'N' or 'P'; other letters set and give nothing.
PocketParams* SetPocketDistance(PocketParams* params, char which, double value);
double GetPocketDistance(const PocketParams* params, char which);
/// `which` 'F', 'G', 'H', 'L' or 'O'.
PocketParams* SetPocketOptionByte(PocketParams* params, char which, uint8_t value);
uint8_t GetPocketOptionByte(const PocketParams* params, char which);
/// Option byte O's second setter, of the same effect.
PocketParams* SetPocketOptionO(PocketParams* params, uint8_t value);
PocketParams* SetPocketOptionI(PocketParams* params, int32_t value);
int32_t GetPocketOptionI(const PocketParams* params);
/// Option word Q has no getter.
PocketParams* SetPocketOptionQ(PocketParams* params, int32_t value);
/// Point J: the setter copies the point and sets the mode to 3; the mode
/// has its own setter; the getter copies the point out when asked and
/// tells whether the mode is 3.
PocketParams* SetPocketPointJ(PocketParams* params, const Point2* point);
PocketParams* SetPocketPointJMode(PocketParams* params, uint8_t mode);
int GetPocketPointJ(const PocketParams* params, Point2* out);
/// Point K: the setter copies the point and sets its flag; the getter
/// copies the point out when asked and returns the flag.
PocketParams* SetPocketPointK(PocketParams* params, const Point2* point);
int GetPocketPointK(const PocketParams* params, Point2* out);
/// Adds an offset override (key, point or null, distance) to the record's
/// list, made first when there is none; the override adder's node, null
/// when memory runs out or the record is null (a record made here could
/// not be handed back).
ListNode* AddPocketOverride(PocketParams* params, void* key, const Point2* point, double distance);
/// Moves every entry of `list` to the end of the record's overrides (the
/// record's list made when `list` has entries), leaving `list` empty. Needs
/// a record: null for none.
PocketParams* MovePocketOverrides(PocketParams* params, KernelList* list);
KernelList* GetPocketOverrides(const PocketParams* params);
/// Appends a copy of the curve, or of every curve of the list, to the
/// record's curves (the list made first).
PocketParams* AddPocketCurve(PocketParams* params, const KernelCurve* curve);
PocketParams* AddPocketCurves(PocketParams* params, const KernelList* curves);
KernelList* GetPocketCurves(const PocketParams* params);
PocketParams* SetPocketTolerance(PocketParams* params, double tolerance);
double GetPocketTolerance(const PocketParams* params);
/// Getters of the fields above (0 for a null record).
double GetPocketToolRadius(const PocketParams* params);
double GetPocketStep(const PocketParams* params);
double GetPocketAngle(const PocketParams* params);
uint8_t GetPocketEntryMode(const PocketParams* params);
uint8_t GetPocketSecondFlag(const PocketParams* params);
/// The whole option word, and its bit 0 (the use-radius option) alone.
uint32_t GetPocketOptionBits(const PocketParams* params);
uint8_t GetPocketUseRadius(const PocketParams* params);

/// Clears the profiles (tool-centre boundaries: outer loop and the paths
/// round the islands) by rings one step-over apart and appends the moves to
/// the path, ending it. -5 for no profiles; -4 when the step-over is not a
/// positive finite number, a profile's outer loop is open or of no area, or
/// the rings would be more than a million levels deep; else 1. Reads and
/// writes back the start-point flag and the entry mode.
int ContourParallelPocket(const KernelList* profiles, PocketParams* params, ToolPath* path);
/// The allowance a corner adds to a distance: (1 + sin(theta / 2)) times the
/// distance, theta the sharpest turn over the loops (`MinTurnAngleOfLoops`,
/// 2 pi for none, which leaves the distance as it is). The out edge, when
/// given, is the edge before that turn (null when there is none).
double CornerAllowance(const KernelList* loops, double distance, KernelEdge** edge);

}  // namespace kernel
