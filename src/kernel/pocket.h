// Pocket parameters and the contour-parallel pocket pass: rings of the
// ring tree written as a tool path, from the start ring outward, then every
// other region from its outer ring inward.
#pragma once

#include <cstdint>

#include "kernel/ring_tree.h"
#include "kernel/tool_path.h"

namespace kernel {

/// The settings the pocket passes read.
struct PocketParams {
  double tool_radius;
  double step;
  double angle;  // zigzag row angle, radians
  Point2 start;
  uint8_t start_given;
  uint8_t entry_mode;
  uint8_t second_flag;
  uint32_t option_bits;  // bit 0: use the tool radius for the corner clean-up
};

/// Pocket results besides the positive success value.
inline constexpr int kPocketNoProfiles = -5;
inline constexpr int kPocketNoPasses = -4;

/// Defaults: all zero but the second flag and the option bits, 1.
PocketParams* NewPocketParams();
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
