#pragma once
// The outline of a shape entity: its glyph from the shape files of the
// drawing's shape styles, placed like a text whose height is its size.
#include <vector>

#include "cadlib/base/ci_types.h"

namespace cadlib {

class TciDXFConverter;
class TciDXFShape;
class TciSHXFontList;

/// Adds the shape files of the drawing's shape styles to the font list,
/// each once (a file the list holds already is not added again).
void RegisterShapeFiles(TciSHXFontList* list, TciDXFConverter* conv);

/// The shape's strokes as polylines in world coordinates (arcs as short
/// chords). The drawing's shape files are registered with the font list
/// the first time; a shape that none of them holds (or a DWG shape, which
/// has no name) gives none.
std::vector<std::vector<TFPoint>> ShapeOutline(TciSHXFontList* fonts, TciDXFConverter* conv,
                                               const TciDXFShape& shape);

}  // namespace cadlib
