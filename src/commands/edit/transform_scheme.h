#pragma once
// The working scheme shared by the move, rotate, mirror and copy commands:
// the working set of trapped elements, per-element geometry rules, and the
// copy path and change-in-place path with their undo records and redraws.
#include <functional>
#include <vector>

#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// Redraw colours of the scheme.
inline constexpr int kEraseColour = 17;
inline constexpr int kTrapColour = 20;
inline constexpr int kHitColour = 21;
inline constexpr int kOtherPageColour = 23;

/// A geometry rule: `applies` tells whether an element kind has a rule;
/// `apply` changes a record in place (curves and hatchings get a new block
/// or segment list, the record's index pointing at it).
struct TransformRule {
  std::function<bool(int kind)> applies;
  std::function<void(TMDIChild&, tgDrawBase&)> apply;
};

/// Whether the main window's copy switch (CopySwitchButton) is down; false
/// without a main window.
bool CopySwitchDown();

/// Clears every element's to-process mark, then marks and returns, in index
/// order, the live trapped elements of the current page whose kind is below
/// `kindLimit` (the layer is not looked at).
std::vector<int> BuildWorkingSet(TMDIChild& window, int kindLimit = 256);

/// Number of points (x, y pairs from the start of the body) a move shifts
/// for `kind`; 0 for kinds without a point rule (curves and hatchings have
/// block rules instead).
int MovedPointCount(int kind);

/// Gives a curve or hatching record its own new point block or segment list
/// holding `map` of every point of its current one; other kinds and records
/// whose block index is outside the drawing's blocks are left unchanged.
void RemapSideBlock(TMDIChild& window, tgDrawBase& rec,
                    const std::function<void(double& x, double& y)>& map);

/// Replaces the record's three string indices by new entries with the same
/// texts, so no two elements share an entry.
void DuplicateStrings(TMDIChild& window, tgDrawBase& rec);

/// The move rule for displacement (dx, dy); kinds without a rule (raster
/// images and the rest) are left out.
TransformRule MoveRule(double dx, double dy);
/// The rotate rule: counter-clockwise by `angle` about (cx, cy).
TransformRule RotateRule(double cx, double cy, double angle);

/// One copy pass: for each working-set element in order with a rule, a new
/// element holding the transformed copy (strings and blocks of its own, not
/// deleted, to-process mark 0, trap mark `trap`), drawn in colour 20 when
/// trapped, else in its own colour, and recorded with undo op 10. A full
/// element store beeps and ends the pass. `recorded` becomes true when an
/// undo record was taken.
void CopyPass(TMDIChild& window, const std::vector<int>& set, const TransformRule& rule,
              bool trap, bool& recorded);

/// The change-in-place path: each working-set element with a rule is erased,
/// recorded with undo op 12, changed and drawn in colour 20; trap marks stay.
void ChangeInPlace(TMDIChild& window, const std::vector<int>& set, const TransformRule& rule,
                   bool& recorded);

/// Clears the trap marks of the working set and redraws those elements in
/// their own colours (the copy path's first step).
void UntrapWorkingSet(TMDIChild& window, const std::vector<int>& set);

/// Appends a copy of element `source` moved onto the current page and layer
/// (own strings and blocks; trap mark, deleted flag and to-process mark
/// cleared); the new index, or -1 (after a beep when the store is full).
int CopyOntoCurrentLayer(TMDIChild& window, int source);

/// Closes the undo step when `recorded`.
void EndStepIfRecorded(TMDIChild& window, bool recorded);

}  // namespace qz
