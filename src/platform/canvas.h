#pragma once
// Canvas: the drawing surface of the platform layer, with the rules of the
// Windows graphics interface that the drawing code relies on. Pen, brush and
// font are plain state the caller reads and writes (`canvas.Pen.Mode =
// TPenMode::pmNotXor`); the drawing calls are virtual and implemented by the
// raster backend (raster_canvas.h) and the recording backend
// (recording_canvas.h).
//
// Coordinates are integer device units (pixels; printer dots on a printer
// page), x to the right and y downward. The rules every backend keeps:
//  - Colours are TColor values 0x00BBGGRR (red in the low byte).
//  - LineTo draws from the pen position to (x, y) and leaves out the end pixel;
//    the pen position becomes (x, y). A run of LineTo calls therefore covers
//    every pixel exactly once, which is what makes XOR drawing reversible.
//  - Pen modes: pmCopy paints the pen colour; pmXor gives dst ^ pen;
//    pmNotXor gives ~(dst ^ pen). Drawing the same shape twice in pmXor or
//    pmNotXor restores the pixels exactly. Brush fills take the mode too;
//    text and bitmaps are always copied.
//  - Pen styles of a 1-pixel pen are the cosmetic patterns, in pixels along
//    the major axis: dash 18 on 6 off, dot 3 on 3 off, dash-dot 9-6-3-6,
//    dash-dot-dot 9-3-3-3-3-3. Each LineTo starts the pattern anew; a
//    polyline or polygon outline carries it across its vertices. A wider pen
//    draws dashed styles solid, as the window system does with cosmetic
//    patterns on geometric pens.
//  - Rectangle, Ellipse, Arc and FillRect take a box (x1, y1) - (x2, y2)
//    whose right and bottom edges are excluded: Rectangle(0, 0, 10, 10)
//    covers pixels 0 to 9.
//  - Arc(box, start radial, end radial) draws the part of the ellipse in the
//    box from where the ray from the centre through the start point meets it,
//    counter-clockwise (as seen on the screen, y downward) to where the ray
//    through the end point meets it. When both rays coincide the whole
//    ellipse is drawn.
//  - Rectangle, Ellipse, Polygon and PolyPolygon fill with the brush unless
//    its style is bsClear, then outline with the pen unless its style is
//    psClear.
//  - TextOut writes CP932 text with the current font at (x, y) taken as the
//    point named by the text alignment (left edge; top, base line or bottom
//    of the character cell), turned counter-clockwise by the font's
//    escapement (tenths of a degree). The background of the cell is filled
//    with the brush colour when the brush is solid (opaque) and left alone
//    when it is clear (transparent). TextExtent gives the width (sum of the
//    advances) and the height (ascent + descent) of the unturned text; the
//    glyphs TextOut paints lie inside that cell.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Bitmap;

/// A colour 0x00BBGGRR.
using TColor = std::uint32_t;

constexpr TColor RGB(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr unsigned GetRValue(TColor c) { return c & 0xFF; }
constexpr unsigned GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr unsigned GetBValue(TColor c) { return (c >> 16) & 0xFF; }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
/// "No colour": what GetPixel answers outside the surface.
constexpr TColor clNone = 0x1FFFFFFF;

struct TPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

/// A box; Right and Bottom are excluded where a rectangle is filled.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum class TPenMode { pmCopy, pmXor, pmNotXor };
enum class TBrushStyle { bsSolid, bsClear };
enum class TPolyFillMode { Alternate, Winding };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;  ///< pixels; 0 and below draw as 1
  TPenStyle Style = TPenStyle::psSolid;
  TPenMode Mode = TPenMode::pmCopy;
  friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
  friend bool operator==(const TBrush&, const TBrush&) = default;
};

/// Character sets a font request may name.
enum : int { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SHIFTJIS_CHARSET = 128 };

/// A font request, as a logical font of the window system.
struct TFont {
  std::string Name = "Arial";  ///< face name, CP932 ("ＭＳ ゴシック"); mapped by font_map.h
  /// Pixel height. Positive: the character cell (ascent + descent);
  /// negative: the em height; 0: a default of 16 pixels cell height.
  int Height = -16;
  int Escapement = 0;  ///< tenths of a degree, counter-clockwise
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  int Charset = DEFAULT_CHARSET;
  bool FixedPitch = false;  ///< pitch request; the face decides the widths
  TColor Color = clBlack;
  /// Point size at 96 pixels per inch, from and to the em height.
  int Size() const;
  void SetSize(int points);
  friend bool operator==(const TFont&, const TFont&) = default;
};

/// Text alignment flags, combined with '|': one horizontal, one vertical.
enum : unsigned {
  TA_LEFT = 0,
  TA_RIGHT = 2,
  TA_CENTER = 6,
  TA_TOP = 0,
  TA_BOTTOM = 8,
  TA_BASELINE = 24,
};

/// Text of a pen style and mode as the recording canvas lists it
/// ("solid", "dash", ..., "copy", "XOR", "NOT XOR").
std::string_view PenStyleName(TPenStyle s);
std::string_view PenModeName(TPenMode m);

// The abstract drawing surface.
class Canvas {
 public:
  virtual ~Canvas() = default;

  TPen Pen;
  TBrush Brush;
  TFont Font;

  /// Current pen position, set by MoveTo and LineTo.
  TPoint PenPos() const { return pen_pos_; }

  unsigned TextAlign() const { return text_align_; }
  void SetTextAlign(unsigned flags) { text_align_ = flags; }

  TPolyFillMode PolyFillMode() const { return fill_mode_; }
  void SetPolyFillMode(TPolyFillMode m) { fill_mode_ = m; }

  /// Moves the pen without drawing.
  virtual void MoveTo(int x, int y) = 0;
  /// Draws from the pen position to (x, y), end pixel excluded; moves the pen there.
  virtual void LineTo(int x, int y) = 0;
  /// Lines through the points, each end pixel excluded; the pen position stays.
  virtual void Polyline(std::span<const TPoint> points) = 0;
  /// Closed, filled polygon through the points.
  virtual void Polygon(std::span<const TPoint> points) = 0;
  /// Several polygons filled as one shape with the poly fill mode; counts[i]
  /// points of `points` belong to polygon i. Counts past the points are cut.
  virtual void PolyPolygon(std::span<const TPoint> points, std::span<const int> counts) = 0;
  /// Several polylines; counts as in PolyPolygon.
  virtual void PolyPolyline(std::span<const TPoint> points, std::span<const int> counts) = 0;
  /// Filled and outlined rectangle in the box.
  virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
  /// Fills the box with the brush (no outline), copying whatever the pen
  /// mode; a clear brush fills nothing.
  virtual void FillRect(const TRect& r) = 0;
  /// Filled and outlined ellipse in the box.
  virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
  /// Elliptic arc in the box from the start radial (x3, y3) counter-clockwise
  /// to the end radial (x4, y4); equal radials draw the whole ellipse.
  virtual void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
  /// CP932 text at (x, y) by the text alignment, turned by the font's escapement.
  virtual void TextOut(int x, int y, std::string_view cp932) = 0;
  /// texts[i] at points[i] for each i in turn, as TextOut draws each (the
  /// characters of a text set one by one at its pitch): a canvas may take
  /// its font in hand once for them all. Extra points or texts are ignored.
  virtual void TextOuts(std::span<const TPoint> points, std::span<const std::string_view> texts);
  /// Width and height of the unturned text's cell; (0, cell height) for "".
  virtual TSize TextExtent(std::string_view cp932) = 0;
  int TextWidth(std::string_view cp932) { return TextExtent(cp932).cx; }
  int TextHeight(std::string_view cp932) { return TextExtent(cp932).cy; }
  /// The bitmap at (x, y), pixel for pixel; bitmaps are copied whatever the
  /// pen mode.
  virtual void Draw(int x, int y, const Bitmap& bmp) = 0;
  /// The whole bitmap stretched into the box.
  virtual void StretchDraw(const TRect& dest, const Bitmap& bmp) = 0;
  /// The source rectangle of the bitmap stretched into the box; halftone
  /// averages the source pixels when shrinking (smooth), otherwise nearest pixel.
  virtual void CopyRect(const TRect& dest, const Bitmap& bmp, const TRect& source,
                        bool halftone) = 0;
  /// One pixel's colour; clNone outside the surface or where the backend has no pixels.
  virtual TColor GetPixel(int x, int y) = 0;
  /// Sets one pixel (no pen mode); ignored outside the surface.
  virtual void SetPixel(int x, int y, TColor c) = 0;
  /// The drawable area: (0, 0, width, height) of the surface.
  virtual TRect ClipRect() const = 0;
  /// Device resolution, pixels per inch (96 on the screen, the printer's on a page).
  virtual int PixelsPerInch() const = 0;
  /// The device pixel of a logical point. The canvases of this layer draw
  /// in device pixels, so it is the point itself; a canvas that maps its
  /// points (an origin moved) answers the mapped one.
  virtual TPoint LogicalToDevice(TPoint p) const { return p; }

 protected:
  TPoint pen_pos_;
  unsigned text_align_ = TA_LEFT | TA_TOP;
  TPolyFillMode fill_mode_ = TPolyFillMode::Alternate;
};

}  // namespace platform
