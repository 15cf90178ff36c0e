#pragma once
// Bitmap: an off-screen raster image with a canvas, in the manner of the
// class library's TBitmap. Pixels are kept as 32-bit words 0xFFRRGGBB, rows
// top-down; the pixel format says how the image is stored in a BMP file and
// to which colours it is reduced (1 bit: black and white, 4 bits: the 16
// standard colours, 8 bits: a palette of at most 256 colours).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace platform {

enum class TPixelFormat { pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };

class Bitmap {
 public:
  Bitmap();
  /// A white image of the given size.
  Bitmap(int width, int height, TPixelFormat format = TPixelFormat::pf24bit);
  Bitmap(const Bitmap& other);
  Bitmap& operator=(const Bitmap& other);
  Bitmap(Bitmap&& other) noexcept;
  Bitmap& operator=(Bitmap&& other) noexcept;
  ~Bitmap();

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  /// New size; the pixels that stay inside keep their colour, new ones are
  /// white. Negative sizes count as 0.
  void SetSize(int width, int height);

  TPixelFormat PixelFormat() const { return format_; }
  /// Changes the storage format; a format with fewer colours reduces the
  /// pixels to its colours at once (see the class comment).
  void SetPixelFormat(TPixelFormat format);
  bool Monochrome() const { return format_ == TPixelFormat::pf1bit; }
  /// Black and white (1 bit per pixel) on true; 24 bits back on false.
  void SetMonochrome(bool mono);
  /// The colour table of a 1, 4 or 8-bit image (empty for 24 and 32 bits).
  const std::vector<TColor>& Palette() const { return palette_; }
  /// Maps every pixel of a 1, 4 or 8-bit image to the nearest palette colour.
  /// Drawing on the canvas may leave other colours in such an image until it
  /// is saved (BMP and JPEG saving map them the same way).
  void ReduceColors() { Reduce(); }

  /// One pixel; clNone outside the image.
  TColor GetPixel(int x, int y) const;
  /// Sets one pixel; ignored outside the image.
  void SetPixel(int x, int y, TColor c);
  /// Every pixel in one colour.
  void Fill(TColor c);

  /// Row `row` (0 = top) as width × 3 bytes blue, green, red; false when the
  /// row is outside the image.
  bool ReadRow24(int row, std::uint8_t* bgr) const;
  bool WriteRow24(int row, const std::uint8_t* bgr);

  /// The canvas drawing on this image. It stays valid while the bitmap lives
  /// and follows size changes; its pen, brush and font persist.
  Canvas& GetCanvas();

  /// Loads a BMP or JPEG file, chosen by its content. On failure the image is
  /// unchanged and `error` (when given) says why.
  bool LoadFromFile(const std::filesystem::path& path, std::string* error = nullptr);
  /// The same from bytes in memory.
  bool LoadFromMemory(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
  /// Saves as a BMP file in the pixel format; false with `error` on failure.
  bool SaveToFile(const std::filesystem::path& path, std::string* error = nullptr) const;
  /// Saves as a JPEG file; quality 1-100, 75 the default of the JPEG encoder.
  bool SaveJpegToFile(const std::filesystem::path& path, int quality = 75,
                      std::string* error = nullptr) const;

  /// Raw pixel words, width × height, rows top-down (for backends and codecs).
  std::uint32_t* Bits() { return pixels_.data(); }
  const std::uint32_t* Bits() const { return pixels_.data(); }

  /// Replaces the whole image; pixels must hold width × height words.
  /// For 1, 4 and 8-bit formats a given palette is taken as the colours the
  /// pixels already use; without one the pixels are reduced to the format.
  void Assign(int width, int height, TPixelFormat format, std::vector<std::uint32_t> pixels,
              std::vector<TColor> palette = {});

 private:
  void Reduce();

  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = TPixelFormat::pf24bit;
  std::vector<std::uint32_t> pixels_;
  std::vector<TColor> palette_;
  std::unique_ptr<Canvas> canvas_;
};

/// A pixel word 0xFFRRGGBB from a TColor and back.
constexpr std::uint32_t ColorToPixel(TColor c) {
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr TColor PixelToColor(std::uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// A list of equally sized images drawn by index (tool-bar glyphs).
class ImageList {
 public:
  ImageList(int width = 16, int height = 16) : width_(width), height_(height) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  /// Adds a copy of the image, cut or padded (white) to the list's size; its index.
  int Add(const Bitmap& image);
  /// Adds another index showing the image at `index` (the two share it;
  /// -1 and nothing added when there is no such image); the new index.
  int AddAgain(int index);
  /// The image at `index`; nullptr when there is none.
  const Bitmap* Get(int index) const;
  /// Draws image `index` at (x, y); false when there is no such image.
  bool Draw(Canvas& canvas, int x, int y, int index) const;
  void Clear() { images_.clear(); }

 private:
  int width_;
  int height_;
  std::vector<std::shared_ptr<const Bitmap>> images_;
};

}  // namespace platform
