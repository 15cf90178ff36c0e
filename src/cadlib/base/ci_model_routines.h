#pragma once
// Small routines the entity classes share: numbers and boxes, reduced
// copies of pictures, the readable text direction and the text macros.
#include <string>
#include <vector>

#include "cadlib/base/ci_types.h"
#include "platform/bitmap.h"

namespace cadlib {

/// x as a single, held to +-3.4e38.
float ConvertDoubleToSingle(double x);
/// The picture reduced by 4 or 8 in both directions (at least one pixel,
/// at most 4096 on the long side, proportions kept), as `ReduceBitmapTo`
/// makes it.
platform::Bitmap ReduceBitmap4(const platform::Bitmap& picture);
platform::Bitmap ReduceBitmap8(const platform::Bitmap& picture);
/// The picture stretched over width x height pixels (at least 1 each),
/// each pixel the mean of the picture's pixels it covers; the pixel
/// format is kept, and an indexed picture's pixels take the nearest of its
/// own palette colours.
platform::Bitmap ReduceBitmapTo(const platform::Bitmap& picture, int width, int height);
/// Top-left (0, 1, 0), bottom-right (1, 0, 0).
TFRect UnitRect();
/// A direction pointing left turned by 180 degrees (mode above 0); 0 for
/// mode 0 or less.
double GetTextAlignedRotation(int mode, double angle);
void OffsetFRect(TFRect& rect, double dx, double dy, double dz);
TFPoint AddOrSubFPoint(const TFPoint& a, const TFPoint& b, bool add);
/// Left <= right, bottom <= top; Z left alone.
void NormalizeFRect(TFRect& rect);
/// -1 when either box is empty or they are apart once `box` is taken
/// through the matrix; 1 when `other` lies within it; 0 otherwise.
int BoxRelationByMatrix(const TFRect& box, const TFRect& other, const TFMatrix& matrix);
bool IsNonZeroFPoint(const TFPoint& p);
/// The process-wide text macros: lines "NAME=value".
std::vector<std::string>& MacroStrings();
/// The macros, then "%%d" (0xB0), "%%p" (0xB1) and "%%c" ("\U+2205"),
/// ignoring case.
std::string ApplyTextMacros(const std::string& text);

}  // namespace cadlib
