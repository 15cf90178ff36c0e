#include "platform/recording_canvas.h"

#include <cstdio>

#include "platform/bitmap.h"
#include "platform/text_cp932.h"

namespace platform {

namespace {

std::string Hex(TColor c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", c & 0xFFFFFFu);
  return buf;
}

std::string Pt(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

std::string Box(int a, int b, int c, int d) { return Pt(a, b) + "," + Pt(c, d); }

std::string Points(std::span<const TPoint> points) {
  std::string s;
  for (const auto& p : points) s += " " + Pt(p.x, p.y);
  return s;
}

std::string PolyPoints(std::span<const TPoint> points, std::span<const int> counts) {
  std::string s;
  size_t at = 0;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (i) s += " |";
    const size_t n = counts[i] > 0 ? std::min(static_cast<size_t>(counts[i]), points.size() - at) : 0;
    s += Points(points.subspan(at, n));
    at += n;
  }
  return s;
}

void Join(std::string& out, const std::string& part) {
  out += out.empty() ? part : ", " + part;
}

std::string AlignText(unsigned a) {
  std::string h = (a & TA_CENTER) == TA_CENTER ? "center" : (a & TA_RIGHT) ? "right" : "left";
  std::string v = (a & TA_BASELINE) == TA_BASELINE ? "baseline" : (a & TA_BOTTOM) ? "bottom" : "top";
  return h + " " + v;
}

}  // namespace

RecordingCanvas::RecordingCanvas(int width, int height, int ppi)
    : width_(width), height_(height), ppi_(ppi) {
  listed_pen_ = Pen;
  listed_brush_ = Brush;
  listed_font_ = Font;
}

std::string RecordingCanvas::Text() const {
  std::string s;
  for (size_t i = 0; i < calls_.size(); ++i) {
    if (i) s += "; ";
    s += calls_[i];
  }
  return s;
}

void RecordingCanvas::Clear() {
  calls_.clear();
  listed_pen_ = Pen;
  listed_brush_ = Brush;
  listed_font_ = Font;
  listed_align_ = text_align_;
  listed_fill_ = fill_mode_;
}

void RecordingCanvas::Emit(std::string line, Uses uses) {
  if (uses.pen && !(Pen == listed_pen_)) {
    std::string s;
    if (Pen.Mode != listed_pen_.Mode) Join(s, std::string(PenModeName(Pen.Mode)));
    if (Pen.Color != listed_pen_.Color) Join(s, "color " + Hex(Pen.Color));
    if (Pen.Width != listed_pen_.Width) Join(s, "width " + std::to_string(Pen.Width));
    if (Pen.Style != listed_pen_.Style) Join(s, std::string(PenStyleName(Pen.Style)));
    calls_.push_back("pen " + s);
    listed_pen_ = Pen;
  }
  if (uses.brush && !(Brush == listed_brush_)) {
    std::string s;
    if (Brush.Style != listed_brush_.Style) Join(s, Brush.Style == TBrushStyle::bsSolid ? "solid" : "clear");
    if (Brush.Color != listed_brush_.Color) Join(s, "color " + Hex(Brush.Color));
    calls_.push_back("brush " + s);
    listed_brush_ = Brush;
  }
  if (uses.font && !(Font == listed_font_)) {
    std::string s;
    if (Font.Name != listed_font_.Name) Join(s, "\"" + Cp932ToUtf8(Font.Name) + "\"");
    if (Font.Height != listed_font_.Height) Join(s, "height " + std::to_string(Font.Height));
    if (Font.Escapement != listed_font_.Escapement) Join(s, "esc " + std::to_string(Font.Escapement));
    if (Font.Italic != listed_font_.Italic) Join(s, Font.Italic ? "italic" : "upright");
    if (Font.Bold != listed_font_.Bold) Join(s, Font.Bold ? "bold" : "regular");
    if (Font.Underline != listed_font_.Underline) Join(s, Font.Underline ? "underline" : "no underline");
    if (Font.StrikeOut != listed_font_.StrikeOut) Join(s, Font.StrikeOut ? "strike-out" : "no strike-out");
    if (Font.Charset != listed_font_.Charset) Join(s, "charset " + std::to_string(Font.Charset));
    if (Font.FixedPitch != listed_font_.FixedPitch) Join(s, Font.FixedPitch ? "fixed" : "variable");
    if (Font.Color != listed_font_.Color) Join(s, "color " + Hex(Font.Color));
    calls_.push_back("font " + s);
    listed_font_ = Font;
  }
  if (uses.font && text_align_ != listed_align_) {
    calls_.push_back("align " + AlignText(text_align_));
    listed_align_ = text_align_;
  }
  if (uses.fill_mode && fill_mode_ != listed_fill_) {
    calls_.push_back(fill_mode_ == TPolyFillMode::Winding ? "fill winding" : "fill alternate");
    listed_fill_ = fill_mode_;
  }
  calls_.push_back(std::move(line));
}

void RecordingCanvas::MoveTo(int x, int y) {
  pen_pos_ = {x, y};
  Emit("MoveTo " + Pt(x, y), {.pen = true});
}

void RecordingCanvas::LineTo(int x, int y) {
  pen_pos_ = {x, y};
  Emit("LineTo " + Pt(x, y), {.pen = true});
}

void RecordingCanvas::Polyline(std::span<const TPoint> points) {
  Emit("Polyline" + Points(points), {.pen = true});
}

void RecordingCanvas::Polygon(std::span<const TPoint> points) {
  Emit("Polygon" + Points(points), {.pen = true, .brush = true, .fill_mode = true});
}

void RecordingCanvas::PolyPolygon(std::span<const TPoint> points, std::span<const int> counts) {
  Emit("PolyPolygon" + PolyPoints(points, counts), {.pen = true, .brush = true, .fill_mode = true});
}

void RecordingCanvas::PolyPolyline(std::span<const TPoint> points, std::span<const int> counts) {
  Emit("PolyPolyline" + PolyPoints(points, counts), {.pen = true});
}

void RecordingCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Emit("Rectangle " + Box(x1, y1, x2, y2), {.pen = true, .brush = true});
}

void RecordingCanvas::FillRect(const TRect& r) {
  Emit("FillRect " + Box(r.Left, r.Top, r.Right, r.Bottom), {.brush = true});
}

void RecordingCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Emit("Ellipse " + Box(x1, y1, x2, y2), {.pen = true, .brush = true});
}

void RecordingCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Emit("Arc " + Box(x1, y1, x2, y2) + " " + Pt(x3, y3) + " " + Pt(x4, y4), {.pen = true});
}

void RecordingCanvas::TextOut(int x, int y, std::string_view cp932) {
  Emit("TextOut " + Pt(x, y) + " \"" + Cp932ToUtf8(cp932) + "\"", {.brush = true, .font = true});
}

TSize RecordingCanvas::TextExtent(std::string_view cp932) {
  const int cell = Font.Height == 0 ? 16 : (Font.Height > 0 ? Font.Height : -Font.Height);
  return {static_cast<int>(cp932.size()) * cell / 2, cell};
}

void RecordingCanvas::Draw(int x, int y, const Bitmap& bmp) {
  Emit("Draw " + Pt(x, y) + " " + std::to_string(bmp.Width()) + "x" + std::to_string(bmp.Height()), {});
}

void RecordingCanvas::StretchDraw(const TRect& dest, const Bitmap& bmp) {
  Emit("StretchDraw " + Box(dest.Left, dest.Top, dest.Right, dest.Bottom) + " " +
           std::to_string(bmp.Width()) + "x" + std::to_string(bmp.Height()),
       {});
}

void RecordingCanvas::CopyRect(const TRect& dest, const Bitmap&, const TRect& source, bool halftone) {
  Emit("CopyRect " + Box(dest.Left, dest.Top, dest.Right, dest.Bottom) + " from " +
           Box(source.Left, source.Top, source.Right, source.Bottom) + (halftone ? " halftone" : ""),
       {});
}

TColor RecordingCanvas::GetPixel(int, int) { return clNone; }

void RecordingCanvas::SetPixel(int x, int y, TColor c) { Emit("SetPixel " + Pt(x, y) + " " + Hex(c), {}); }

TRect RecordingCanvas::ClipRect() const { return {0, 0, width_, height_}; }

}  // namespace platform
