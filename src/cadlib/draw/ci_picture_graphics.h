#pragma once
// Graphics of the library as one kind: a platform bitmap, a library bitmap
// (`TciBitmap`) or a vector picture (what this system has for a metafile),
// copied as themselves or as bitmaps, resized, and a vector picture drawn
// onto a raster device at any size.
#include <memory>
#include <variant>

#include "cadlib/draw/ci_bitmap.h"
#include "cadlib/draw/ci_device.h"
#include "platform/bitmap.h"
#include "platform/vector_picture.h"

namespace cadlib {

using TciGraphic = std::variant<platform::Bitmap, TciBitmap, platform::VectorPicture>;

/// The size of a graphic in pixels: a vector picture's is its page at 96
/// pixels to the inch (its pixel size when it has no page size).
int GraphicWidth(const TciGraphic& g);
int GraphicHeight(const TciGraphic& g);

/// A copy of the graphic of its own kind (a library bitmap shares its
/// pixels until one of the two changes); nil never.
std::unique_ptr<TciGraphic> CreateCopyGraphic(const TciGraphic& g);
/// A bitmap copy: a platform bitmap with `plain`, else a library bitmap.
/// Bitmaps are copied as they are; a vector picture is drawn at its size,
/// the longer side at most 4096 pixels (each side at least 1) on white.
/// Nil for an empty graphic.
std::unique_ptr<TciGraphic> CreateCopyGraphicAsBitmap(const TciGraphic& g, bool plain);

/// Both sides at once: a bitmap keeps the pixels that still fit (new ones
/// white), a library bitmap starts a new image, a vector picture takes
/// the size as its page (its shapes stretched onto it).
void SetSizeGraphic(TciGraphic& g, int width, int height);
/// The size of the source.
void SetSizeGraphic(TciGraphic& g, const TciGraphic& source);
void SetSizeBmp(platform::Bitmap& bitmap, int width, int height);

/// Turns the bitmap by the angle (degrees, brought into 0 .. 360) by
/// whole quarter turns of its integer part (90, 180, 270; clockwise on
/// the screen for 90); any other angle leaves the pixels. The bitmap
/// becomes 24 bits a pixel either way.
void RotateBitmap(platform::Bitmap& bitmap, double angle);
/// A graphic turned the same way: a library bitmap by its quarter turns,
/// a platform bitmap through `RotateBitmap`; a vector picture is left.
void RotatePicture(TciGraphic& g, double angle);

/// The rectangle (0, 0, width, height) of a graphic.
TRect ImgRect(const TciGraphic& g);
/// The graphic stretched over a bitmap. A graphic without pixels (empty,
/// or no width or height) empties the bitmap. Otherwise the bitmap keeps
/// its size; without one it takes the graphic's, and with one side 0 that
/// side follows the graphic's aspect (rounded down). Pixels are 32-bit
/// here: there is no palette to copy.
void AssignToBitmap(const TciGraphic& g, platform::Bitmap& bitmap);
/// The same onto a vector picture (what this system has for a metafile):
/// its size by the same rule (`Width`, `Height`), every item it held
/// replaced by the graphic as one image over the whole picture.
void AssignToMetafile(const TciGraphic& g, platform::VectorPicture& picture);

/// The vector picture stretched over the whole device (its strokes, fills,
/// images and clips scaled; pen widths scaled, at least one pixel).
void DrawVectorPicture(const platform::VectorPicture& picture, TciRasterDevice& device);

}  // namespace cadlib
