#pragma once
// RecordingCanvas: a canvas for tests that lists every drawing call with its
// arguments as text lines, e.g. "pen NOT XOR", "MoveTo 10,20",
// "LineTo 30,20". Changes of pen, brush, font, text alignment and fill mode
// are listed as one line each, just before the next drawing call that draws
// with them (pen moves, lines and outlines the pen, fills and text backgrounds the
// brush, text the font and alignment), naming only what changed since that
// state was last listed:
//   pen <mode>, color <BBGGRR hex>, width <n>, <style>
//   brush <solid|clear>, color <BBGGRR hex>
//   font "<name>", height <n>, esc <n>, italic|upright, bold|regular, color <hex>
//   align <left|right|center> <top|baseline|bottom>
//   fill <alternate|winding>
// The starting state (canvas.h defaults) is taken as listed. Drawing calls:
//   MoveTo x,y  LineTo x,y  Polyline x,y x,y ...  Polygon x,y ...
//   PolyPolygon x,y ... | x,y ...  PolyPolyline (the same)
//   Rectangle x1,y1,x2,y2  FillRect l,t,r,b  Ellipse x1,y1,x2,y2
//   Arc x1,y1,x2,y2 x3,y3 x4,y4  TextOut x,y "text"
//   Draw x,y WxH  StretchDraw l,t,r,b WxH  CopyRect l,t,r,b from l,t,r,b [halftone]
//   SetPixel x,y <hex>
// Texts are listed in UTF-8. Queries (TextExtent, GetPixel, ClipRect) are
// not listed. TextExtent answers half the cell height per byte as width and
// the cell height as height; GetPixel answers clNone.
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace platform {

class RecordingCanvas : public Canvas {
 public:
  explicit RecordingCanvas(int width = 1024, int height = 768, int ppi = 96);

  /// Every listed line in order.
  const std::vector<std::string>& Calls() const { return calls_; }
  /// The lines joined with "; ".
  std::string Text() const;
  /// Forgets the lines; the current state counts as listed.
  void Clear();

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Polyline(std::span<const TPoint> points) override;
  void Polygon(std::span<const TPoint> points) override;
  void PolyPolygon(std::span<const TPoint> points, std::span<const int> counts) override;
  void PolyPolyline(std::span<const TPoint> points, std::span<const int> counts) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void FillRect(const TRect& r) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void TextOut(int x, int y, std::string_view cp932) override;
  TSize TextExtent(std::string_view cp932) override;
  void Draw(int x, int y, const Bitmap& bmp) override;
  void StretchDraw(const TRect& dest, const Bitmap& bmp) override;
  void CopyRect(const TRect& dest, const Bitmap& bmp, const TRect& source, bool halftone) override;
  TColor GetPixel(int x, int y) override;
  void SetPixel(int x, int y, TColor c) override;
  TRect ClipRect() const override;
  int PixelsPerInch() const override { return ppi_; }

 private:
  // Which state a call draws with, so that only that state is listed before it.
  struct Uses {
    bool pen = false;
    bool brush = false;
    bool font = false;
    bool fill_mode = false;
  };
  void Emit(std::string line, Uses uses);

  int width_;
  int height_;
  int ppi_;
  std::vector<std::string> calls_;
  TPen listed_pen_;
  TBrush listed_brush_;
  TFont listed_font_;
  unsigned listed_align_ = TA_LEFT | TA_TOP;
  TPolyFillMode listed_fill_ = TPolyFillMode::Alternate;
};

}  // namespace platform
