#include "platform/raster_canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/bitmap.h"
#include "platform/font_map.h"
#include "platform/text_cp932.h"

namespace platform {

struct RasterCanvas::Target {
  Bitmap* bitmap = nullptr;
  QImage* image = nullptr;
  QPainter* painter = nullptr;
  int ppi = 96;
};

namespace {

// Pixel words of an image target.
struct Pixels {
  std::uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // words per row
};

// Cosmetic dash patterns of a one-pixel pen: on, off, on, off ... pixels.
struct DashPattern {
  int count = 0;
  int runs[6] = {};
  int period = 0;
};

DashPattern PatternOf(TPenStyle style) {
  switch (style) {
    case TPenStyle::psDash: return {2, {18, 6}, 24};
    case TPenStyle::psDot: return {2, {3, 3}, 6};
    case TPenStyle::psDashDot: return {4, {9, 6, 3, 6}, 24};
    case TPenStyle::psDashDotDot: return {6, {9, 3, 3, 3, 3, 3}, 24};
    default: return {};
  }
}

bool PatternOn(const DashPattern& p, std::int64_t step) {
  if (p.count == 0) return true;
  int pos = static_cast<int>(step % p.period);
  for (int i = 0; i < p.count; ++i) {
    if (pos < p.runs[i]) return (i & 1) == 0;
    pos -= p.runs[i];
  }
  return true;
}

inline void ApplyRop(std::uint32_t& dst, std::uint32_t pen, TPenMode mode) {
  switch (mode) {
    case TPenMode::pmCopy: dst = pen; break;
    case TPenMode::pmXor: dst = ((dst ^ pen) & 0x00FFFFFFu) | 0xFF000000u; break;
    case TPenMode::pmNotXor: dst = (~(dst ^ pen) & 0x00FFFFFFu) | 0xFF000000u; break;
  }
}

QColor ToQColor(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QPainter::CompositionMode CompositionOf(TPenMode mode) {
  switch (mode) {
    case TPenMode::pmXor: return QPainter::RasterOp_SourceXorDestination;
    case TPenMode::pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_Source;
  }
}

Qt::PenStyle QtStyleOf(TPenStyle s) {
  switch (s) {
    case TPenStyle::psClear: return Qt::NoPen;
    case TPenStyle::psSolid: return Qt::SolidLine;
    default: return Qt::CustomDashLine;
  }
}

// The Qt pen for shapes Qt strokes: cosmetic patterns at width 1, solid
// round-capped geometric pens above.
QPen QtPenOf(const TPen& pen) {
  const int width = std::max(pen.Width, 1);
  if (pen.Style == TPenStyle::psClear) return QPen(Qt::NoPen);
  QPen q(ToQColor(pen.Color));
  if (width == 1) {
    q.setWidth(1);
    q.setCosmetic(true);
    q.setCapStyle(Qt::FlatCap);
    q.setStyle(QtStyleOf(pen.Style));
    if (pen.Style != TPenStyle::psSolid) {
      const DashPattern p = PatternOf(pen.Style);
      QList<qreal> dashes;
      for (int i = 0; i < p.count; ++i) dashes << p.runs[i];
      q.setDashPattern(dashes);
    }
  } else {
    q.setWidth(width);
    q.setStyle(Qt::SolidLine);
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
  }
  return q;
}

// Text needs Qt's font database, which lives in the GUI application object.
// Programs create theirs at start; tools and tests get a headless one here.
void EnsureGuiApplication() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "qzcad8";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  });
}

// Em pixels per cell pixel of a family: the cell (ascent + descent) of a
// positive font height holds this much em.
double EmPerCell(const QFont& base) {
  static std::mutex mutex;
  static std::map<std::tuple<QString, bool, bool>, double> cache;
  const auto key = std::make_tuple(base.family(), base.bold(), base.italic());
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  QFont f(base);
  f.setPixelSize(1000);
  QFontMetricsF m(f);
  const double cell = m.ascent() + m.descent();
  const double ratio = cell > 0 ? 1000.0 / cell : 1.0;
  cache.emplace(key, ratio);
  return ratio;
}

QFont QtFontOf(const TFont& font) {
  EnsureGuiApplication();
  const ResolvedFont r = ResolveFontName(font.Name);
  QFont q(QString::fromUtf8(r.family.empty() ? "DejaVu Sans" : r.family.c_str()));
  q.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  q.setBold(font.Bold);
  q.setItalic(font.Italic);
  q.setUnderline(font.Underline);
  q.setStrikeOut(font.StrikeOut);
  q.setKerning(false);
  double em;
  if (font.Height < 0)
    em = -static_cast<double>(font.Height);
  else
    em = (font.Height == 0 ? 16.0 : font.Height) * EmPerCell(q);
  // Glyphs far beyond any screen or page are not rasterised at full size.
  constexpr double kMaxEm = 16384;
  q.setPixelSize(std::max(1, static_cast<int>(std::lround(std::min(em, kMaxEm)))));
  return q;
}

}  // namespace

// ---------------------------------------------------------------------------
// Target access

namespace {

bool PixelsOf(RasterCanvas::Target& t, Pixels& px) {
  if (t.bitmap) {
    if (t.bitmap->Empty()) return false;
    px = {t.bitmap->Bits(), t.bitmap->Width(), t.bitmap->Height(), t.bitmap->Width()};
    return true;
  }
  if (t.image) {
    if (t.image->isNull()) return false;
    if (t.image->format() != QImage::Format_RGB32 && t.image->format() != QImage::Format_ARGB32)
      *t.image = t.image->convertToFormat(QImage::Format_RGB32);
    px = {reinterpret_cast<std::uint32_t*>(t.image->bits()), t.image->width(), t.image->height(),
          static_cast<int>(t.image->bytesPerLine() / 4)};
    return true;
  }
  return false;
}

// Runs `draw` with a painter on the target: a fresh one on an image, the
// caller's one (state saved and restored) otherwise.
template <class F>
void Paint(RasterCanvas::Target& t, F&& draw) {
  if (t.painter) {
    t.painter->save();
    t.painter->setRenderHint(QPainter::Antialiasing, false);
    draw(*t.painter);
    t.painter->restore();
    return;
  }
  Pixels px;
  if (!PixelsOf(t, px)) return;
  QImage view(reinterpret_cast<uchar*>(px.bits), px.width, px.height, px.stride * 4, QImage::Format_RGB32);
  QPainter p(&view);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  draw(p);
}

QImage ViewOf(const Bitmap& bmp) {
  return QImage(reinterpret_cast<const uchar*>(bmp.Bits()), bmp.Width(), bmp.Height(), bmp.Width() * 4,
                QImage::Format_RGB32);
}

// One-pixel line from a to b without the end pixel, dashed from `phase`
// pixels into the pattern; only the pixels inside the image are visited, so
// the cost is bounded by the image size however long the line is. Returns
// the phase after the line.
std::int64_t RasterLine(const Pixels& px, TPoint a, TPoint b, const TPen& pen, std::int64_t phase) {
  const std::int64_t dx = std::llabs(std::int64_t(b.x) - a.x), dy = std::llabs(std::int64_t(b.y) - a.y);
  const int sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
  const bool x_major = dx >= dy;
  const std::int64_t steps = x_major ? dx : dy;  // pixels drawn: 0 .. steps - 1
  const std::int64_t minor = x_major ? dy : dx;
  if (steps == 0) return phase;
  const DashPattern pattern = PatternOf(pen.Style);
  const std::uint32_t color = ColorToPixel(pen.Color);
  // Range of steps whose major coordinate lies inside the image.
  const std::int64_t major0 = x_major ? a.x : a.y;
  const int major_step = x_major ? sx : sy;
  const std::int64_t limit = x_major ? px.width : px.height;
  std::int64_t lo, hi;  // inclusive
  if (major_step > 0) {
    lo = -major0;
    hi = limit - 1 - major0;
  } else {
    lo = major0 - (limit - 1);
    hi = major0;
  }
  lo = std::max<std::int64_t>(lo, 0);
  hi = std::min<std::int64_t>(hi, steps - 1);
  for (std::int64_t i = lo; i <= hi; ++i) {
    // Minor offset: i × minor / steps rounded half up.
    const std::int64_t off = (2 * i * minor + steps) / (2 * steps);
    const std::int64_t x = x_major ? a.x + sx * i : a.x + sx * off;
    const std::int64_t y = x_major ? a.y + sy * off : a.y + sy * i;
    if (x < 0 || y < 0 || x >= px.width || y >= px.height) continue;
    if (!PatternOn(pattern, phase + i)) continue;
    ApplyRop(px.bits[y * px.stride + x], color, pen.Mode);
  }
  return phase + steps;
}

void FillBox(const Pixels& px, int x1, int y1, int x2, int y2, TColor c, TPenMode mode) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, px.width);
  y2 = std::min(y2, px.height);
  const std::uint32_t color = ColorToPixel(c);
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) ApplyRop(px.bits[static_cast<size_t>(y) * px.stride + x], color, mode);
}

QPolygon ToQPolygon(std::span<const TPoint> points) {
  QPolygon q;
  q.reserve(static_cast<int>(points.size()));
  for (const auto& p : points) q << QPoint(p.x, p.y);
  return q;
}

}  // namespace

// ---------------------------------------------------------------------------

RasterCanvas::RasterCanvas(Bitmap& target) : target_(new Target) { target_->bitmap = &target; }

RasterCanvas::RasterCanvas(QImage& target) : target_(new Target) { target_->image = &target; }

RasterCanvas::RasterCanvas(QPainter& painter, int ppi) : target_(new Target) {
  target_->painter = &painter;
  QPaintDevice* dev = painter.device();
  target_->ppi = ppi > 0 ? ppi : (dev ? dev->logicalDpiX() : 96);
}

RasterCanvas::~RasterCanvas() { delete target_; }

void RasterCanvas::MoveTo(int x, int y) { pen_pos_ = {x, y}; }

void RasterCanvas::LineTo(int x, int y) {
  const TPoint from = pen_pos_;
  pen_pos_ = {x, y};
  if (Pen.Style == TPenStyle::psClear) return;
  Pixels px;
  if (Pen.Width <= 1 && PixelsOf(*target_, px)) {
    RasterLine(px, from, {x, y}, Pen, 0);
    return;
  }
  Paint(*target_, [&](QPainter& p) {
    p.setCompositionMode(CompositionOf(Pen.Mode));
    p.setPen(QtPenOf(Pen));
    p.drawLine(from.x, from.y, x, y);
  });
}

void RasterCanvas::Polyline(std::span<const TPoint> points) {
  if (points.size() < 2 || Pen.Style == TPenStyle::psClear) return;
  Pixels px;
  if (Pen.Width <= 1 && PixelsOf(*target_, px)) {
    std::int64_t phase = 0;
    for (size_t i = 1; i < points.size(); ++i) phase = RasterLine(px, points[i - 1], points[i], Pen, phase);
    return;
  }
  Paint(*target_, [&](QPainter& p) {
    p.setCompositionMode(CompositionOf(Pen.Mode));
    p.setPen(QtPenOf(Pen));
    p.drawPolyline(ToQPolygon(points));
  });
}

void RasterCanvas::PolyPolyline(std::span<const TPoint> points, std::span<const int> counts) {
  size_t at = 0;
  for (int n : counts) {
    if (n <= 0) continue;
    const size_t take = std::min(static_cast<size_t>(n), points.size() - at);
    Polyline(points.subspan(at, take));
    at += take;
  }
}

void RasterCanvas::Polygon(std::span<const TPoint> points) {
  const int count = static_cast<int>(points.size());
  PolyPolygon(points, std::span<const int>(&count, 1));
}

void RasterCanvas::PolyPolygon(std::span<const TPoint> points, std::span<const int> counts) {
  // Fill first, then the outlines.
  std::vector<std::span<const TPoint>> rings;
  size_t at = 0;
  for (int n : counts) {
    if (n <= 0) continue;
    const size_t take = std::min(static_cast<size_t>(n), points.size() - at);
    if (take >= 2) rings.push_back(points.subspan(at, take));
    at += take;
  }
  if (rings.empty()) return;
  if (Brush.Style == TBrushStyle::bsSolid) {
    Paint(*target_, [&](QPainter& p) {
      QPainterPath path;
      path.setFillRule(fill_mode_ == TPolyFillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
      for (const auto& r : rings) path.addPolygon(QPolygonF(ToQPolygon(r)));
      p.setCompositionMode(CompositionOf(Pen.Mode));
      p.setPen(Qt::NoPen);
      p.setBrush(ToQColor(Brush.Color));
      p.drawPath(path);
    });
  }
  if (Pen.Style == TPenStyle::psClear) return;
  for (const auto& r : rings) {
    std::vector<TPoint> closed(r.begin(), r.end());
    closed.push_back(r.front());
    Polyline(closed);
  }
}

void RasterCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  const bool outline = Pen.Style != TPenStyle::psClear;
  Pixels px;
  const bool direct = PixelsOf(*target_, px);
  if (Brush.Style == TBrushStyle::bsSolid) {
    // The fill stays inside a one-pixel outline so that no pixel is hit twice.
    const int inset = outline && Pen.Width <= 1 ? 1 : 0;
    if (direct)
      FillBox(px, x1 + inset, y1 + inset, x2 - inset, y2 - inset, Brush.Color, Pen.Mode);
    else
      Paint(*target_, [&](QPainter& p) {
        p.setCompositionMode(CompositionOf(Pen.Mode));
        p.fillRect(QRect(x1 + inset, y1 + inset, x2 - x1 - 2 * inset, y2 - y1 - 2 * inset),
                   ToQColor(Brush.Color));
      });
  }
  if (!outline) return;
  if (Pen.Width <= 1) {
    const TPoint ring[5] = {{x1, y1}, {x2 - 1, y1}, {x2 - 1, y2 - 1}, {x1, y2 - 1}, {x1, y1}};
    if (y2 - y1 == 1 || x2 - x1 == 1) {
      // A box one pixel high or wide: its outline is a single line.
      const TPoint line[2] = {{x1, y1}, y2 - y1 == 1 ? TPoint{x2, y1} : TPoint{x1, y2}};
      Polyline(line);
      return;
    }
    Polyline(ring);
    return;
  }
  Paint(*target_, [&](QPainter& p) {
    p.setCompositionMode(CompositionOf(Pen.Mode));
    QPen q = QtPenOf(Pen);
    q.setJoinStyle(Qt::MiterJoin);
    p.setPen(q);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
  });
}

void RasterCanvas::FillRect(const TRect& r) {
  if (Brush.Style == TBrushStyle::bsClear) return;
  Pixels px;
  if (PixelsOf(*target_, px)) {
    FillBox(px, std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom), Brush.Color, TPenMode::pmCopy);
    return;
  }
  Paint(*target_, [&](QPainter& p) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)).normalized(),
               ToQColor(Brush.Color));
  });
}

void RasterCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 - x1 < 2 || y2 - y1 < 2) return;
  Paint(*target_, [&](QPainter& p) {
    p.setCompositionMode(CompositionOf(Pen.Mode));
    p.setPen(QtPenOf(Pen));
    p.setBrush(Brush.Style == TBrushStyle::bsSolid ? QBrush(ToQColor(Brush.Color)) : QBrush(Qt::NoBrush));
    p.drawEllipse(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
  });
}

void RasterCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  if (Pen.Style == TPenStyle::psClear) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 - x1 < 2 || y2 - y1 < 2) return;
  const double cx = (x1 + x2 - 1) / 2.0, cy = (y1 + y2 - 1) / 2.0;
  constexpr double kDeg = 180.0 / 3.14159265358979323846;
  // Angles counter-clockwise on the screen, so with y turned upward. The
  // radials are directions from the centre; Qt takes the angle of the
  // ellipse's parameter, so a direction d becomes atan2(a sin d, b cos d).
  const double a = (x2 - x1 - 1) / 2.0, b = (y2 - y1 - 1) / 2.0;
  auto parameter = [&](int x, int y) {
    const double d = std::atan2(cy - y, x - cx);
    return std::atan2(a * std::sin(d), b * std::cos(d)) * kDeg;
  };
  const double a0 = parameter(x3, y3);
  const double a1 = parameter(x4, y4);
  int start = static_cast<int>(std::lround(a0 * 16));
  int span = static_cast<int>(std::lround(a1 * 16)) - start;
  while (span <= 0) span += 360 * 16;  // equal radials: the whole ellipse
  Paint(*target_, [&](QPainter& p) {
    p.setCompositionMode(CompositionOf(Pen.Mode));
    p.setPen(QtPenOf(Pen));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1), start, span);
  });
}

void RasterCanvas::TextOut(int x, int y, std::string_view cp932) {
  if (cp932.empty()) return;
  const QFont font = QtFontOf(Font);
  const QString text = QString::fromUtf8(Cp932ToUtf8(cp932));
  const QFontMetrics m(font);
  const int width = m.horizontalAdvance(text);
  const int ascent = m.ascent(), descent = m.descent();
  int dx = 0;
  if ((text_align_ & TA_CENTER) == TA_CENTER)
    dx = -width / 2;
  else if (text_align_ & TA_RIGHT)
    dx = -width;
  int base = ascent;
  if ((text_align_ & TA_BASELINE) == TA_BASELINE)
    base = 0;
  else if (text_align_ & TA_BOTTOM)
    base = -descent;
  Paint(*target_, [&](QPainter& p) {
    p.translate(x, y);
    if (Font.Escapement % 3600 != 0) p.rotate(-Font.Escapement / 10.0);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (Brush.Style == TBrushStyle::bsSolid)
      p.fillRect(QRect(dx, base - ascent, width, ascent + descent), ToQColor(Brush.Color));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setFont(font);
    p.setPen(ToQColor(Font.Color));
    p.drawText(QPoint(dx, base), text);
  });
}

TSize RasterCanvas::TextExtent(std::string_view cp932) {
  const QFont font = QtFontOf(Font);
  const QFontMetrics m(font);
  const QString text = QString::fromUtf8(Cp932ToUtf8(cp932));
  return {m.horizontalAdvance(text), m.ascent() + m.descent()};
}

void RasterCanvas::Draw(int x, int y, const Bitmap& bmp) {
  if (bmp.Empty()) return;
  Pixels px;
  if (PixelsOf(*target_, px)) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + bmp.Width(), px.width), y1 = std::min(y + bmp.Height(), px.height);
    for (int row = y0; row < y1; ++row)
      std::copy(bmp.Bits() + static_cast<size_t>(row - y) * bmp.Width() + (x0 - x),
                bmp.Bits() + static_cast<size_t>(row - y) * bmp.Width() + (x1 - x),
                px.bits + static_cast<size_t>(row) * px.stride + x0);
    return;
  }
  Paint(*target_, [&](QPainter& p) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(x, y), ViewOf(bmp));
  });
}

void RasterCanvas::StretchDraw(const TRect& dest, const Bitmap& bmp) {
  CopyRect(dest, bmp, {0, 0, bmp.Width(), bmp.Height()}, false);
}

void RasterCanvas::CopyRect(const TRect& dest, const Bitmap& bmp, const TRect& source, bool halftone) {
  if (bmp.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
  const QRect src = QRect(source.Left, source.Top, source.Width(), source.Height()).intersected(
      QRect(0, 0, bmp.Width(), bmp.Height()));
  if (src.isEmpty()) return;
  Paint(*target_, [&](QPainter& p) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, halftone);
    p.drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), ViewOf(bmp), src);
  });
}

TColor RasterCanvas::GetPixel(int x, int y) {
  Pixels px;
  if (!PixelsOf(*target_, px) || x < 0 || y < 0 || x >= px.width || y >= px.height) return clNone;
  return PixelToColor(px.bits[static_cast<size_t>(y) * px.stride + x]);
}

void RasterCanvas::SetPixel(int x, int y, TColor c) {
  Pixels px;
  if (PixelsOf(*target_, px)) {
    if (x >= 0 && y >= 0 && x < px.width && y < px.height)
      px.bits[static_cast<size_t>(y) * px.stride + x] = ColorToPixel(c);
    return;
  }
  Paint(*target_, [&](QPainter& p) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setPen(QPen(ToQColor(c), 1));
    p.drawPoint(x, y);
  });
}

TRect RasterCanvas::ClipRect() const {
  if (target_->bitmap) return {0, 0, target_->bitmap->Width(), target_->bitmap->Height()};
  if (target_->image) return {0, 0, target_->image->width(), target_->image->height()};
  QPaintDevice* dev = target_->painter->device();
  return dev ? TRect{0, 0, dev->width(), dev->height()} : TRect{};
}

int RasterCanvas::PixelsPerInch() const { return target_->ppi; }

}  // namespace platform
