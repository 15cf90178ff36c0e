// A crossing set written as text, for looking at a zigzag layout by hand.
#pragma once

#include <cstdio>

#include "kernel/pocket/row_crossings.h"

namespace kernel {

/// "n = <count>" and then one line per crossing pair: the x and y of both
/// points ("%lf" separated by tabs), to `f` (standard output when null).
/// An odd last crossing has no pair and is left out; a null set writes
/// nothing.
void DumpCrossingSet(const CrossingSet* set, FILE* f);

}  // namespace kernel
