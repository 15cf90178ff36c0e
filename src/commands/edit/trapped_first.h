#pragma once
// The commands that work on the elements trapped before them (move, rotate,
// mirror, scale, grid copy, the trapped-element changes, grouping): at their
// start they say when nothing is trapped, instead of asking for values they
// cannot use.

namespace qz {

class TMDIChild;

/// Which trapped elements a command works on: those of the current page
/// (of the current layer too when `layerToo`, on a shown layer when
/// `shownLayer`) whose kind lies below `kindLimit`.
struct TrappedScope {
  int kindLimit = 256;
  bool layerToo = false;
  bool shownLayer = false;
};
/// Whether a live element of `scope` is trapped.
bool AnyTrapped(const TMDIChild& window, TrappedScope scope = {});
/// For the commands that work on the elements trapped before them, at their
/// step 0: when nothing of `scope` is trapped, the prompt line says so and
/// asks for a trap first, the step takes no input (a click or a typed value
/// beeps) and true is returned; the command stays at step 0. False when
/// something is trapped or the command is past step 0.
bool NothingTrappedYet(TMDIChild& window, int event, TrappedScope scope = {});
/// Whether the running command's last event was refused because nothing
/// was trapped (its prompt line says so).
bool WaitsForATrap();

}  // namespace qz
