#pragma once
// The drawn block of a table entity: fills of the cells with a
// background, a multi-line text per text cell in its box, and the borders
// along the grid lines, equal neighbouring borders joined into one line.
#include "cadlib/ci_acad_tables.h"

namespace cadlib {

/// True when the table has no block or its block was made here (named
/// "*TciTbl...").
bool IsTableBlockInternal(const TciDXFAcadTable* t);

/// Fills (or makes) the block of a table whose block is internal; null,
/// changing nothing, for a table whose block came from its file.
TciDXFBlock* GenerateTableBlock(TciDXFAcadTable* t, TciDXFConverter* conv);

/// Every table of the drawing's blocks without a block gets a generated
/// one; the answer is the number generated.
int GenerateMissingTableBlocks(TciDXFConverter* conv);

}  // namespace cadlib
