#pragma once
// Colour-book colours: the drawing's DBCOLOR objects, each a named colour
// of a colour book, and the entities and layers that take their colour
// from one.
#include <string>

#include "cadlib/model/ci_model.h"

namespace cadlib {

// The drawing keeps its colour-book colours as plain table records
// (`TciDXFPenTableItem`, among its objects): the name is the colour's
// "BOOK$COLOUR" form (the colour's own name when it belongs to no book),
// and the colour carries the same text as its book name.

/// A colour-book colour: a plain table record (no layer, line type or
/// style).
bool IsBookColor(const TciDXFEntity* e);

/// The name of a colour-book colour: "BOOK$COLOUR", the colour alone
/// without a book.
std::string BookColorName(const std::string& book, const std::string& color);

/// The drawing's colour-book colour of a name (letter case ignored),
/// wherever it lies among the objects; nil when there is none.
TciDXFPenTableItem* BookColorByName(const TciDXFConverter* conv, const std::string& name);

/// Every entity, layer and block entity of the drawing whose colour names
/// one of its colour-book colours takes that colour (value and name).
/// Nothing when the drawing has none.
void LinkBookColors(TciDXFConverter* conv);

}  // namespace cadlib
