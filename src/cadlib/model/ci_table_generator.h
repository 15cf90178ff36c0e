#pragma once
// The drawn block of a table entity: fills of the cells with a
// background, a multi-line text per text cell in its box, and the borders
// along the grid lines, equal neighbouring borders joined into one line.
#include "cadlib/model/ci_acad_tables.h"

namespace cadlib {

class TciDXFAcadTableStyle;

/// The table style a table names (null when none is found).
TciDXFAcadTableStyle* TableStyleOf(const TciDXFAcadTable* t, const TciDXFConverter* conv);

/// A cell as its table shows it: the values the cell gives itself (its
/// `PropInit` bits, its `OwnValues` height and borders), the others from
/// the style's cell style of its row (row 0 title, row 1 header, the rest
/// data). The style's borders are those of the table's outline (top,
/// bottom, left, right) on the outer edges of the range the cell covers
/// (columns `col`..`col2`, rows `row`..`row2`) and its inside borders
/// elsewhere. Without a style the cell is as given.
TciAcadTableCell StyledCell(const TciDXFAcadTable& t, const TciAcadTableCell& cell, int col, int row, int col2,
                            int row2, const TciDXFAcadTableStyle* style);

/// True when the table has no block or its block was made here (named
/// "*TciTbl...").
bool IsTableBlockInternal(const TciDXFAcadTable* t);

/// Fills (or makes) the block of a table whose block is internal; null,
/// changing nothing, for a table whose block came from its file. The
/// block's origin is the table's top-left corner; the table lies along
/// its direction (X of the block turned onto it). The table is marked
/// `BlockGenerated` and, with `loadTable`, loaded again.
TciDXFBlock* GenerateTableBlock(TciDXFAcadTable* t, TciDXFConverter* conv, bool loadTable = true);

/// The text of one cell as the block shows it (`TciDXFAcadTable::GenerateMText`).
TciDXFMText* GenerateCellText(TciDXFAcadTable* t, TciDXFConverter* conv, int col, int row);

/// Every table of the drawing's blocks whose block is internal and not yet
/// generated (a table a reader left without one, or with one made here
/// and kept in its file) gets its block generated; the answer is the
/// number generated.
int GenerateMissingTableBlocks(TciDXFConverter* conv);

}  // namespace cadlib
