#pragma once
// The CAD picture: a drawing (the converter a reader filled), the layout
// shown, its extents with the border, the view onto a device, and the
// drawing pipeline that walks the layout and turns every entity into
// device primitives: lines, polylines, arcs, circles, ellipses, splines,
// leaders, texts (SHX outlines; TrueType faces through their glyph
// outlines), hatches (strokes, solid and gradient fills), solids, traces,
// 3D faces, points, raster images, OLE frames (their frame) and flat
// entities. Inserts, dimensions and multilines are drawn through their
// blocks; whole inserts outside the device are passed over.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cadlib/ci_device.h"
#include "cadlib/ci_model.h"
#include "cadlib/ci_view.h"

namespace cadlib {

class TciCADImage;
class TciSHXFontList;
class TciSelectionMatrix;

enum TciDXFDrawMode : uint8_t { dmNormal, dmBlack, dmGray };

/// The foreground that suits a background (Windows colours): black on a
/// light one, white on a dark one.
uint32_t ForegroundForBackground(uint32_t background);

class TciCADPicture {
 public:
  TciCADPicture();
  /// A picture of the drawing (not owned) showing its current layout.
  explicit TciCADPicture(TciDXFConverter* conv);
  /// The drawing of a loaded picture class (not owned), texts drawn with
  /// the fonts (not owned; may be nil).
  explicit TciCADPicture(const TciCADImage& image, TciSHXFontList* fonts = nullptr);
  ~TciCADPicture();
  TciCADPicture(const TciCADPicture&) = delete;
  TciCADPicture& operator=(const TciCADPicture&) = delete;

  TciDXFConverter* Converter() const { return conv_; }
  void SetConverter(TciDXFConverter* conv);
  TciDXFLayout* CurrentLayout() const { return layout_; }
  /// Shows the layout and computes its extents (nil: the unit square).
  void SetCurrentLayout(TciDXFLayout* layout);
  /// Recomputes the extents of the current layout (the model when none):
  /// the entities' boxes and everything the pipeline draws (texts take
  /// their outlines).
  void GetExtents();

  /// The layout's box (world X/Y), bad for an empty layout.
  const TFRect& LayoutBox() const { return layoutBox_; }
  /// The box shown: `DrawingBox` when set, else the layout's box, with the
  /// border added (the unit square for an empty layout).
  const TFRect& Extents() const { return extents_; }
  /// The part of the layout to show; a bad box means the whole layout.
  void SetDrawingBox(const TFRect& box);
  const TFRect& DrawingBox() const { return drawingBox_; }
  double BorderSize = cnstBorderSize;
  TciBorderType BorderType = btRatio;
  bool IsWithoutBorder = false;
  /// Size of the extents in drawing units.
  double AbsWidth() const { return extents_.Right - extents_.Left; }
  double AbsHeight() const { return extents_.Top - extents_.Bottom; }
  /// Device pixels per drawing unit of the picture's own size.
  double PixelScale = 1;
  /// AbsWidth x PixelScale rounded (1 at least); the same for the height.
  int GetWidth() const;
  int GetHeight() const;

  // Drawing state.
  TciView View;
  uint32_t BackgroundColor = 0xFFFFFF;  ///< Windows colour
  /// The foreground for the background (colour 7 and colours equal to the
  /// background are drawn in it).
  uint32_t ContrastColor() const { return ForegroundForBackground(BackgroundColor); }
  TciDXFDrawMode DrawMode = dmNormal;
  bool TextVisible = true;
  bool DimensionsVisible = true;
  /// Line weights as pen widths (at `PixelsPerMillimetre`); off: every
  /// line is one pixel wide.
  bool ShowLineWeight = false;
  double PixelsPerMillimetre = 96 / 25.4;
  bool ShowImages = true;
  bool FillAreas = true;
  /// The SHX fonts texts are drawn with (not owned); without a list texts
  /// are drawn as their frames. Setting them measures the extents again.
  TciSHXFontList* Fonts() const { return fonts_; }
  void SetFonts(TciSHXFontList* fonts);
  /// When set (not owned, the device's size), every entity drawn is
  /// registered with the matrix and its pixels carry the entity's index:
  /// `GetElementInMatrix` then names the entity under a pixel.
  TciSelectionMatrix* SelectionMatrix = nullptr;
  /// Called for every entity drawn, with the walk's record (selection and
  /// snap matrices hang here).
  std::function<void(TciDXFEntity*, const TciCADIterate&)> OnEntity;

  /// Fits the extents into a device of that size.
  void FitToDevice(int width, int height);
  /// Fills the device with the background and draws the layout under the
  /// current view.
  void Draw(TciRasterDevice& device);
  /// FitToDevice, then Draw.
  void DrawFitted(TciRasterDevice& device);
  /// Entities sent to the device by the last Draw.
  int EntitiesDrawn() const { return drawn_; }

  /// The colour of an entity as drawn (Windows colour), after the insert
  /// chain, the draw mode and the contrast rule.
  uint32_t DrawColor(const TciDXFEntity* e, const TciDXFInsert* insert) const;

 private:
  void SetExtentsParameters(const TFRect& box);
  TFRect MeasureLayout();
  TciSHXFontList* fonts_ = nullptr;
  TciDXFConverter* conv_ = nullptr;
  TciDXFLayout* layout_ = nullptr;
  TFRect layoutBox_ = BadRect();
  TFRect extents_{0, 1, 0, 1, 0, 0};
  TFRect drawingBox_ = BadRect();
  int drawn_ = 0;
};

}  // namespace cadlib
