#pragma once
// Hole machining in a MILL job: the manual (9101), automatic (9102) and
// area (9103) hole commands, and the hole stage they write: the hole
// positions of HoleList drilled, pecked, tapped or bored with the canned
// cycle the tool's post record names.
#include <string>
#include <vector>

namespace qz {

class TMDIChild;
class MillPost;
struct tgHole;

/// The canned cycle of a tool: the record's cycle byte (73, 81, 82, 83, 84,
/// 85, 86 or 89) when it holds one, else the tool kind's: drill 83, tap 84,
/// centre drill 82, reamer 85, boring bar 86, any other tool 81.
int HoleCycleCode(const MillPost& post, int slot);

/// Writes one hole stage into the last stage: the holes in order, each with
/// the tool's cycle from the R point (the dialog's rapid Z) to the end Z.
/// Leaves the tool position at the last hole.
void GenerateHoleStage(TMDIChild& window, const std::vector<tgHole>& holes);

/// Orders hole positions by nearest neighbour from (x, y).
std::vector<tgHole> OrderHolesFrom(std::vector<tgHole> holes, double x, double y);

void MillManualHoleCommand(TMDIChild& window, int event);
void MillAutoHoleCommand(TMDIChild& window, int event);
void MillHoleAreaCommand(TMDIChild& window, int event);

}  // namespace qz
