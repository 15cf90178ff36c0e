#pragma once
// The outline of a shape entity: its glyph from the shape files of the
// drawing's shape styles, placed like a text whose height is its size.
#include <vector>

#include "cadlib/base/ci_types.h"

namespace cadlib {

class TciDXFConverter;
class TciDXFShape;
class TciDXFText;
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

/// The strokes of a text or shape in its SHX font (a shape: its shape
/// file) as polylines in world coordinates, appended to `out`: the text's
/// style's primary font (the default SHX font without a style), scaled so
/// that the font's height above the baseline is the text's height, widened
/// by the width factor, turned by the rotation about the text's point; a
/// shape as `ShapeOutline` places it, its style's file looked in too. The answer is the number of polylines appended; a font
/// the list does not find, an empty text or a height of 0 gives none.
int GetSHXLinesEx(const TciDXFText& text, TciSHXFontList* fonts, TciDXFConverter* conv, int codePage,
                  std::vector<std::vector<TFPoint>>& out);

}  // namespace cadlib
