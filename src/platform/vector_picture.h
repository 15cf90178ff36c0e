#pragma once
// A picture kept as vector shapes in pixel units, and its output as an SVG
// or PDF file. Drawing code records its strokes, fills and images here
// instead of (or besides) painting pixels; the writers give them back at
// any scale. Coordinates are device pixels with pixel centres at whole
// numbers (pixel (x, y) covers x - 0.5 .. x + 0.5), as the raster devices
// that feed it count them.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct VectorPoint {
  double X = 0, Y = 0;
};

/// A clip: a box of whole pixels (inclusive) and, when `Counts` is not
/// empty, loops besides it (even-odd rule) that only the pixels inside may
/// show through.
struct VectorClip {
  int Left = 0, Top = 0, Right = -1, Bottom = -1;
  std::vector<VectorPoint> Points;
  std::vector<int> Counts;
};

struct VectorItem {
  enum Kind : std::uint8_t { kStroke, kFill, kImage };
  Kind What = kStroke;
  std::uint32_t Color = 0xFF000000;  ///< 0xFFRRGGBB
  double Width = 1;                  ///< stroke width in pixels (round ends and joins)
  bool EvenOdd = true;               ///< fill rule of `kFill`
  int Clip = -1;                     ///< index into `VectorPicture::Clips`; -1: none
  /// Runs of points: polylines (`kStroke`) or loops (`kFill`).
  std::vector<VectorPoint> Points;
  std::vector<int> Counts;
  /// `kImage`: pixel words 0xAARRGGBB (alpha 0 is transparent), rows
  /// top-down; image pixel (u, v) covers the parallelogram from
  /// Origin + u * U + v * V along U and V.
  int ImageWidth = 0, ImageHeight = 0;
  std::vector<std::uint32_t> Image;
  VectorPoint Origin, U{1, 0}, V{0, 1};
};

class VectorPicture {
 public:
  VectorPicture() = default;
  VectorPicture(int width, int height) : Width(width), Height(height) {}

  /// Size in pixels.
  int Width = 0, Height = 0;
  /// The size of the page the picture fills, in millimetres (0: a pixel
  /// is 0.75 point, 96 per inch).
  double WidthMM = 0, HeightMM = 0;
  std::vector<VectorItem> Items;
  std::vector<VectorClip> Clips;

  /// Everything before is covered: the items are dropped and the colour
  /// fills the whole picture.
  void Clear(std::uint32_t color);
  /// The clip later items take (an index into `Clips`; the same clip as
  /// the last one given is not added again). A box covering the picture
  /// without loops is no clip (-1).
  int UseClip(const VectorClip& clip);
  void NoClip() { clip_ = -1; }
  int CurrentClip() const { return clip_; }
  /// A polyline; one that starts where the previous polyline of the same
  /// colour, width and clip ended continues it.
  void Stroke(const VectorPoint* pts, int count, std::uint32_t color, double width);
  /// Filled loops.
  void Fill(const std::vector<VectorPoint>& pts, const std::vector<int>& counts, std::uint32_t color,
            bool evenOdd);
  void Image(int width, int height, std::vector<std::uint32_t> pixels, VectorPoint origin, VectorPoint u,
             VectorPoint v);

  /// The picture as an SVG document (pixels as user units).
  std::string ToSvg() const;
  /// Writes the SVG text into the file (UTF-8 path; replaced as a whole);
  /// false with `error` set when it cannot be written.
  bool SaveSvg(const std::string& utf8Path, std::string* error = nullptr) const;
  /// The picture as a one-page PDF of vector paths (images embedded).
  std::string ToPdf() const;
  bool SavePdf(const std::string& utf8Path, std::string* error = nullptr) const;

 private:
  int clip_ = -1;
};

}  // namespace platform
