#pragma once
// The element count of the status bar ("L" and seven places, panel 9): the
// elements of the drawing that are not deleted, so that the figure follows
// additions, deletions, undo and redo.
#include <cstdint>

namespace qz {

class TMDIChild;

/// Counts the deleted elements of `window` again and shows its count of
/// elements not deleted (see element_store.cpp for when it is shown).
void ShowElementCount(const TMDIChild& window);
/// Shows the count of `window` at once (before a modal box, under which
/// the call ShowElementCount queues for the event loop does not run).
void ShowElementCountNow(const TMDIChild& window);
/// The elements of `window` not deleted, as last counted by
/// ShowElementCount (additions since are in).
std::int32_t ShownElementCount(const TMDIChild& window);
/// Forgets what was counted for `window` (its drawing is emptied).
void ForgetElementCount(const TMDIChild& window);

}  // namespace qz
