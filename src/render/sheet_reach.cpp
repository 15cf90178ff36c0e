#include "render/sheet_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/mdi_child.h"

namespace qz {

namespace {

// A surface of the sheet's size that draws nothing and notes whether a
// call would have put anything on it: a line by its segment, a filled or
// boxed shape, a bitmap or a text by its box.
class ReachCanvas final : public platform::Canvas {
 public:
  explicit ReachCanvas(platform::TSize sheet) : w_(sheet.cx), h_(sheet.cy) {}
  bool Hit() const { return hit_; }
  void Reset() { hit_ = false; }

  void MoveTo(int x, int y) override { pen_pos_ = {x, y}; }
  void LineTo(int x, int y) override {
    Segment(pen_pos_.x, pen_pos_.y, x, y);
    pen_pos_ = {x, y};
  }
  void Polyline(std::span<const platform::TPoint> p) override {
    for (std::size_t i = 1; i < p.size(); ++i) Segment(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y);
    if (p.size() == 1) Box(p[0].x, p[0].y, p[0].x, p[0].y);
  }
  void Polygon(std::span<const platform::TPoint> p) override { Points(p); }
  void PolyPolygon(std::span<const platform::TPoint> p, std::span<const int>) override { Points(p); }
  void PolyPolyline(std::span<const platform::TPoint> p, std::span<const int> counts) override {
    std::size_t at = 0;
    for (int n : counts) {
      const std::size_t k = std::min(p.size() - at, static_cast<std::size_t>(std::max(n, 0)));
      Polyline(p.subspan(at, k));
      at += k;
    }
  }
  void Rectangle(int x1, int y1, int x2, int y2) override { Box(x1, y1, x2, y2); }
  void FillRect(const platform::TRect& r) override { Box(r.Left, r.Top, r.Right, r.Bottom); }
  void Ellipse(int x1, int y1, int x2, int y2) override { Box(x1, y1, x2, y2); }
  void Arc(int x1, int y1, int x2, int y2, int, int, int, int) override { Box(x1, y1, x2, y2); }
  void TextOut(int x, int y, std::string_view text) override {
    // The cell from the point (bottom-left, as the renderer aligns its
    // texts), turned by the font's escapement.
    const platform::TSize e = TextExtent(text);
    const double a = Font.Escapement * 3.14159265358979323846 / 1800.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx[4] = {0, double(e.cx), double(e.cx), 0}, cy[4] = {0, 0, double(e.cy), double(e.cy)};
    double x0 = x, y0 = y, x1 = x, y1 = y;
    for (int i = 0; i < 4; ++i) {
      const double px = x + cx[i] * c - cy[i] * s, py = y - cx[i] * s - cy[i] * c;
      x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
    }
    BoxD(x0, y0, x1, y1);
  }
  platform::TSize TextExtent(std::string_view text) override {
    const int h = Font.Height == 0 ? 16 : std::abs(Font.Height);
    return {static_cast<int>(text.size()) * h / 2, h};
  }
  void Draw(int x, int y, const platform::Bitmap&) override { Box(x, y, x, y); }
  void StretchDraw(const platform::TRect& r, const platform::Bitmap&) override {
    Box(r.Left, r.Top, r.Right, r.Bottom);
  }
  void CopyRect(const platform::TRect& r, const platform::Bitmap&, const platform::TRect&, bool) override {
    Box(r.Left, r.Top, r.Right, r.Bottom);
  }
  platform::TColor GetPixel(int, int) override { return platform::clNone; }
  void SetPixel(int x, int y, platform::TColor) override { Box(x, y, x, y); }
  platform::TRect ClipRect() const override { return {0, 0, w_, h_}; }
  int PixelsPerInch() const override { return 254; }

 private:
  void Points(std::span<const platform::TPoint> p) {
    if (p.empty()) return;
    int x0 = p[0].x, y0 = p[0].y, x1 = x0, y1 = y0;
    for (const auto& q : p) x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    Box(x0, y0, x1, y1);
  }
  void Box(int x1, int y1, int x2, int y2) { BoxD(x1, y1, x2, y2); }
  void BoxD(double x1, double y1, double x2, double y2) {
    if (std::min(x1, x2) <= w_ && std::max(x1, x2) >= 0 && std::min(y1, y2) <= h_ && std::max(y1, y2) >= 0)
      hit_ = true;
  }
  // Liang-Barsky: whether the segment meets the sheet's rectangle.
  void Segment(double x1, double y1, double x2, double y2) {
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x1, w_ - x1, y1, h_ - y1};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
      if (t0 > t1) return;
    }
    hit_ = true;
  }

  int w_, h_;
  bool hit_ = false;
};

}  // namespace

SheetReach ReachOfSheet(TMDIChild& window, PrintRenderer& renderer, TQZLine& line, platform::TSize sheet,
                        bool currentPageOnly) {
  SheetReach reach;
  ReachCanvas canvas(sheet);
  canvas.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
  platform::Canvas* const kept = line.Canvas;
  line.Canvas = &canvas;
  for (std::int32_t i = 0; i < window.ElementCount; ++i) {
    const tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    if (!renderer.Prints(i, currentPageOnly)) continue;
    ++reach.Printable;
    renderer.SetPrintPen(e.Color, e.LineType, e.Width, false);
    renderer.PrintElement(e);
    if (canvas.Hit()) {
      reach.OnSheet = true;
      break;
    }
  }
  line.Canvas = kept;
  return reach;
}

}  // namespace qz
