#include "platform/raster_canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/app_fonts.h"
#include "platform/bitmap.h"
#include "platform/font_map.h"
#include "platform/text_cp932.h"

namespace platform {

// A bitmap's canvas is made here, beside the class it is, so that the
// bitmap alone does not bring in the GUI library the raster canvas draws with.
Canvas& Bitmap::GetCanvas() {
  if (!canvas_) canvas_ = std::make_unique<RasterCanvas>(*this);
  return *canvas_;
}

Canvas& BitmapCanvas(Bitmap& bitmap) { return bitmap.GetCanvas(); }

struct RasterCanvas::Target {
  Bitmap* bitmap = nullptr;
  QImage* image = nullptr;
  QPainter* painter = nullptr;
  int ppi = 96;
  // Counts the times the pixels were handed out for drawing.
  std::uint64_t draws = 0;

  // The painter kept on an image target between calls, and the image view
  // over the target's pixel words it paints on. Both are made again when
  // the pixels move or change size.
  std::unique_ptr<QImage> view;
  std::unique_ptr<QPainter> own_painter;
  const void* view_bits = nullptr;
  int view_width = 0, view_height = 0, view_stride = 0;

  // A Qt font built from a font request, with its cell metrics and the
  // advance widths of the texts measured with it.
  struct FontEntry {
    QFont font;
    int ascent = 0;
    int descent = 0;
    std::unordered_map<std::string, int> widths;
  };
  // A row run of pixels, relative to a text's reference point (a mask
  // reaches at most kLargestMaskReach pixels: 16 bits hold it).
  struct Run {
    std::int16_t dy = 0;
    std::int16_t x0 = 0;
    std::int16_t length = 0;
  };
  // Where a text output puts its cell: its advance width and the left end
  // of its base line (dx, base) relative to the reference point, before the
  // escapement turns it.
  struct Placement {
    int width = 0;
    int dx = 0;
    int base = 0;
  };
  // What one text output paints, as runs: the glyphs and the opaque cell,
  // kept one after the other in the canvas's run store, and the box of
  // both relative to the reference point (rows top..bottom, columns
  // left..right - 1). Not usable when Qt painted anything but whole pixels
  // (or it was too large to keep); such texts are painted through QPainter
  // every time.
  struct TextMask {
    Placement at;
    bool usable = false;
    const Run* runs = nullptr;
    std::uint32_t glyphs = 0, cell = 0;
    std::int16_t top = 0, bottom = -1, left = 0, right = 0;
  };
  // Key of a text of up to six bytes (all the renderer outputs at once):
  // font, escapement, alignment, length and bytes packed in two words.
  struct ShortKey {
    std::uint64_t a = 0, b = 0;
    bool operator==(const ShortKey&) const = default;
  };
  struct ShortKeyHash {
    std::size_t operator()(const ShortKey& k) const {
      std::uint64_t h = k.a * 0x9E3779B97F4A7C15ull ^ k.b;
      h *= 0xBF58476D1CE4E5B9ull;
      return static_cast<std::size_t>(h ^ (h >> 31));
    }
  };
  std::vector<std::unique_ptr<FontEntry>> fonts;
  std::unordered_map<std::string, int> font_index;
  TFont last_font;
  int last_font_index = -1;
  // The masks of short texts in an open-addressed table (linear probing,
  // at most half full) holding each mask beside its key: a drawing whose
  // texts take many angles has thousands of them (each character of each
  // angle is a mask), and a look-up then costs one cache line, not a
  // chain of nodes.
  struct alignas(64) ShortSlot {
    ShortKey key;
    TextMask mask;
    bool used = false;
  };
  static_assert(sizeof(ShortSlot) == 64);
  std::vector<ShortSlot> short_table;
  std::size_t short_count = 0;
  std::unordered_map<std::string, TextMask> masks;
  // The masks' runs, in blocks that never move.
  std::vector<std::unique_ptr<Run[]>> run_blocks;
  std::size_t block_used = 0, block_size = 0;
  std::size_t mask_runs = 0;

  // The first quadrant of an ellipse outline's pixels (see EllipseRing),
  // with its pixel counts: n in all, z on the y axis, w on the x axis.
  struct RingQuadrant {
    std::vector<std::pair<int, int>> q;
    std::size_t n = 0, z = 0, w = 0;
  };
  // Quadrants of the box sizes drawn so far (a drawing's arcs come in few
  // sizes), by size; past kMaxRingPixels pixels the cache starts again.
  std::unordered_map<std::uint64_t, RingQuadrant> rings;
  std::size_t ring_pixels = 0;
  // The last quadrants found, by a hash of their size (direct-mapped, a
  // look-up without the map's division and chain); emptied with `rings`.
  struct RingSlot {
    std::uint64_t key = ~std::uint64_t(0);
    const RingQuadrant* ring = nullptr;
  };
  std::array<RingSlot, 256> ring_slots{};
  // Scratch quadrant of boxes too large to keep.
  RingQuadrant quadrant;

  ~Target() {
    own_painter.reset();  // ends before the view it paints on goes
    view.reset();
  }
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

constexpr DashPattern PatternOf(TPenStyle style) {
  switch (style) {
    case TPenStyle::psDash: return {2, {18, 6}, 24};
    case TPenStyle::psDot: return {2, {3, 3}, 6};
    case TPenStyle::psDashDot: return {4, {9, 6, 3, 6}, 24};
    case TPenStyle::psDashDotDot: return {6, {9, 3, 3, 3, 3, 3}, 24};
    default: return {};
  }
}

constexpr bool PatternOn(const DashPattern& p, std::int64_t step) {
  if (p.count == 0) return true;
  int pos = static_cast<int>(step % p.period);
  for (int i = 0; i < p.count; ++i) {
    if (pos < p.runs[i]) return (i & 1) == 0;
    pos -= p.runs[i];
  }
  return true;
}

// A dash pattern as one on/off flag per pixel of its period.
struct PatternTable {
  int period = 1;
  bool on[24] = {true};
};

constexpr std::array<PatternTable, 6> MakePatternTables() {
  std::array<PatternTable, 6> t{};
  for (int s = 0; s < 6; ++s) {
    const DashPattern p = PatternOf(static_cast<TPenStyle>(s));
    if (p.count == 0) continue;
    t[s].period = p.period;
    for (int i = 0; i < p.period; ++i) t[s].on[i] = PatternOn(p, i);
  }
  return t;
}

constexpr std::array<PatternTable, 6> kPatternTables = MakePatternTables();

const PatternTable& PatternTableOf(TPenStyle style) {
  const int s = static_cast<int>(style);
  return kPatternTables[s >= 0 && s < 6 ? s : 0];
}

// A pen mode as one formula: dst = ((dst & keep) ^ flip) | opaque, which is
// the pen colour for copy, dst ^ pen for XOR and ~(dst ^ pen) for NOT XOR.
struct Rop {
  std::uint32_t keep = 0;
  std::uint32_t flip = 0;
  // Copying only stores, so it never waits for the pixel it replaces.
  void Apply(std::uint32_t& dst) const {
    if (keep == 0)
      dst = flip | 0xFF000000u;
    else
      dst = ((dst & keep) ^ flip) | 0xFF000000u;
  }
};

Rop RopOf(std::uint32_t pixel, TPenMode mode) {
  const std::uint32_t rgb = pixel & 0x00FFFFFFu;
  switch (mode) {
    case TPenMode::pmXor: return {0x00FFFFFFu, rgb};
    case TPenMode::pmNotXor: return {0x00FFFFFFu, ~rgb & 0x00FFFFFFu};
    default: return {0, rgb};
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
  ++t.draws;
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

// The painter kept on an image target, in a known state (no transform, no
// antialiasing); null when the target has no pixels. Creating a QPainter
// costs more than most of what the canvas draws with it, so it lives as
// long as the pixels it paints on.
QPainter* ImagePainter(RasterCanvas::Target& t) {
  Pixels px;
  if (!PixelsOf(t, px)) return nullptr;
  if (!t.own_painter || t.view_bits != px.bits || t.view_width != px.width || t.view_height != px.height ||
      t.view_stride != px.stride) {
    t.own_painter.reset();
    t.view = std::make_unique<QImage>(reinterpret_cast<uchar*>(px.bits), px.width, px.height, px.stride * 4,
                                      QImage::Format_RGB32);
    t.own_painter = std::make_unique<QPainter>(t.view.get());
    t.view_bits = px.bits;
    t.view_width = px.width;
    t.view_height = px.height;
    t.view_stride = px.stride;
  }
  QPainter* p = t.own_painter.get();
  p->resetTransform();
  p->setRenderHint(QPainter::Antialiasing, false);
  p->setRenderHint(QPainter::TextAntialiasing, false);
  p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  p->setBrush(Qt::NoBrush);
  return p;
}

// Runs `draw` with a painter on the target: the kept one on an image, the
// caller's one (state saved and restored) otherwise.
template <class F>
void Paint(RasterCanvas::Target& t, F&& draw) {
  ++t.draws;
  if (t.painter) {
    t.painter->save();
    t.painter->setRenderHint(QPainter::Antialiasing, false);
    draw(*t.painter);
    t.painter->restore();
    return;
  }
  if (QPainter* p = ImagePainter(t)) draw(*p);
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
  if (lo > hi) return phase + steps;
  const PatternTable& pattern = PatternTableOf(pen.Style);
  int at = pattern.period == 1 ? 0 : static_cast<int>((phase + lo) % pattern.period);
  const Rop rop = RopOf(ColorToPixel(pen.Color), pen.Mode);
  // Minor offset of step i: i × minor / steps rounded half up, kept as a
  // quotient and remainder of (2 i minor + steps) / (2 steps).
  const std::int64_t den = 2 * steps;
  std::int64_t off, rem;
  if (lo == 0) {  // from the line's start: no division needed
    off = 0;
    rem = steps;
  } else if (lo < (std::int64_t(1) << 30) && minor < (std::int64_t(1) << 31)) {
    const std::int64_t start = 2 * lo * minor + steps;
    off = start / den;
    rem = start % den;
  } else {  // far outside the image: the product needs more than 64 bits
    const __int128 start = static_cast<__int128>(2 * lo) * minor + steps;
    off = static_cast<std::int64_t>(start / den);
    rem = static_cast<std::int64_t>(start % den);
  }
  const std::int64_t minor_limit = x_major ? px.height : px.width;
  const int minor_step = x_major ? sy : sx;
  std::int64_t m = (x_major ? a.y : a.x) + minor_step * off;
  const std::int64_t major = major0 + major_step * lo;
  // Word index of the pixel and its steps along both axes; the index is
  // only used while the minor coordinate is inside the image.
  std::int64_t index = x_major ? m * px.stride + major : major * px.stride + m;
  const std::int64_t along = x_major ? major_step : std::int64_t(major_step) * px.stride;
  const std::int64_t across = x_major ? std::int64_t(minor_step) * px.stride : minor_step;
  const std::int64_t twice_minor = 2 * minor;
  const std::int64_t minor_end = x_major ? b.y : b.x;
  const auto inside_minor = [&](std::int64_t v) {
    return static_cast<std::uint64_t>(v) < static_cast<std::uint64_t>(minor_limit);
  };
  if (pattern.period == 1 && lo == 0 && hi == steps - 1 && inside_minor(m) && inside_minor(minor_end)) {
    // A solid line wholly inside the image (the minor coordinate runs
    // between its ends): no pattern or bounds to look at per pixel.
    for (std::int64_t i = 0; i < steps; ++i) {
      rop.Apply(px.bits[index]);
      index += along;
      rem += twice_minor;
      if (rem >= den) {
        rem -= den;
        index += across;
      }
    }
    return phase + steps;
  }
  for (std::int64_t i = lo; i <= hi; ++i) {
    if (pattern.on[at] && static_cast<std::uint64_t>(m) < static_cast<std::uint64_t>(minor_limit))
      rop.Apply(px.bits[index]);
    if (++at == pattern.period) at = 0;
    index += along;
    rem += twice_minor;
    if (rem >= den) {
      rem -= den;
      m += minor_step;
      index += across;
    }
  }
  return phase + steps;
}

// A solid one-pixel line from a to b without the end pixel, both ends
// inside the image: the pixels RasterLine sets for it, stepped with no
// bounds or pattern to look at, rows and columns filled as spans.
template <bool kCopy>
void InsideSegment(const Pixels& px, TPoint a, TPoint b, const Rop& rop) {
  const int dx = b.x - a.x, dy = b.y - a.y;
  const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const std::ptrdiff_t stride = px.stride;
  std::uint32_t* p = px.bits + std::ptrdiff_t(a.y) * stride + a.x;
  const std::uint32_t pixel = rop.flip | 0xFF000000u;
  auto put = [&](std::uint32_t& dst) {
    if constexpr (kCopy)
      dst = pixel;
    else
      rop.Apply(dst);
  };
  if (adx <= 1 && ady <= 1) {  // one step (a stepped curve's, mostly): its start pixel
    if (adx | ady) put(*p);
    return;
  }
  if (ady == 0) {  // a row: a.x towards b.x, b.x left out
    std::uint32_t* from = dx > 0 ? p : p - (adx - 1);
    for (int i = 0; i < adx; ++i) put(from[i]);
    return;
  }
  if (adx == 0) {  // a column
    const std::ptrdiff_t along = dy > 0 ? stride : -stride;
    for (int i = 0; i < ady; ++i, p += along) put(*p);
    return;
  }
  const bool x_major = adx >= ady;
  const int steps = x_major ? adx : ady, minor = x_major ? ady : adx;
  const std::ptrdiff_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? stride : -stride;
  const std::ptrdiff_t along = x_major ? sx : sy, across = x_major ? sy : sx;
  // Minor offset of step i: i × minor / steps rounded half up, as RasterLine.
  const std::int64_t den = 2 * std::int64_t(steps), twice_minor = 2 * std::int64_t(minor);
  std::int64_t rem = steps;
  for (int i = 0; i < steps; ++i) {
    put(*p);
    p += along;
    rem += twice_minor;
    if (rem >= den) {
      rem -= den;
      p += across;
    }
  }
}

bool Inside(const Pixels& px, TPoint p) {
  return static_cast<unsigned>(p.x) < static_cast<unsigned>(px.width) &&
         static_cast<unsigned>(p.y) < static_cast<unsigned>(px.height);
}

void FillBox(const Pixels& px, int x1, int y1, int x2, int y2, TColor c, TPenMode mode) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, px.width);
  y2 = std::min(y2, px.height);
  if (x1 >= x2 || y1 >= y2) return;
  const Rop rop = RopOf(ColorToPixel(c), mode);
  std::uint32_t* first = px.bits + static_cast<size_t>(y1) * px.stride;
  if (rop.keep == 0) {
    // One row filled, the others copied from it.
    std::fill(first + x1, first + x2, rop.flip | 0xFF000000u);
    for (int y = y1 + 1; y < y2; ++y)
      std::memcpy(px.bits + static_cast<size_t>(y) * px.stride + x1, first + x1,
                  static_cast<size_t>(x2 - x1) * sizeof(std::uint32_t));
    return;
  }
  for (int y = y1; y < y2; ++y) {
    std::uint32_t* row = px.bits + static_cast<size_t>(y) * px.stride;
    for (int x = x1; x < x2; ++x) rop.Apply(row[x]);
  }
}

QPolygon ToQPolygon(std::span<const TPoint> points) {
  QPolygon q;
  q.reserve(static_cast<int>(points.size()));
  for (const auto& p : points) q << QPoint(p.x, p.y);
  return q;
}

// Boxes up to this size (pixels) have their one-pixel arcs rasterised here;
// larger ones are left to Qt, which walks only the visible part.
constexpr int kLargestOwnArc = 8192;

// A direction (x, y), y upward, with its quadrant counter-clockwise from
// the east: 0 for [0, 90) degrees, 1 for [90, 180), 2 for [180, 270), 3 for
// [270, 360); the zero vector counts as east.
struct Direction {
  std::int64_t x = 1, y = 0;
  int quadrant = 0;
};
Direction DirectionOf(std::int64_t x, std::int64_t y) {
  if (x == 0 && y == 0) return {};
  const int q = x > 0 && y >= 0 ? 0 : x <= 0 && y > 0 ? 1 : x < 0 && y <= 0 ? 2 : 3;
  return {x, y, q};
}
// Whether u lies before v counter-clockwise from the east, exactly: within
// one quadrant the two are less than a quarter turn apart and the sign of
// their cross product decides. Ring pixels (under 2^15 doubled) against
// radials (under 2^34) stay far inside 64 bits; two radials take 128.
bool Before(const Direction& u, const Direction& v) {
  if (u.quadrant != v.quadrant) return u.quadrant < v.quadrant;
  return static_cast<__int128>(u.x) * v.y > static_cast<__int128>(u.y) * v.x;
}
bool SameDirection(const Direction& u, const Direction& v) { return !Before(u, v) && !Before(v, u); }

using RingQuadrant = RasterCanvas::Target::RingQuadrant;

// Works out the first quadrant of the outline below into `r`.
void BuildRingQuadrant(std::int64_t A, std::int64_t B, RingQuadrant& r) {
  auto& q = r.q;
  const std::int64_t AA = A * A, BB = B * B;
  const std::int64_t xmin = A & 1;
  std::int64_t X = A, Y = B & 1;
  std::int64_t F = BB * X * X + AA * Y * Y - AA * BB;  // residual at (X, Y)
  q.resize(static_cast<std::size_t>(A / 2 + B / 2 + 4));
  std::size_t n = 0;
  q[n++] = {int(X), int(Y)};
  // Steep part: one row up per step, at most one column in.
  while (Y + 2 <= B && BB * X > AA * Y) {
    F += AA * (4 * Y + 4);
    Y += 2;
    if (X - 2 >= xmin) {
      const std::int64_t in = F + BB * (4 - 4 * X);
      if (std::llabs(in) < std::llabs(F)) {
        F = in;
        X -= 2;
      }
    }
    q[n++] = {int(X), int(Y)};
  }
  // Flat part: one column in per step, at most one row up.
  while (X - 2 >= xmin) {
    F += BB * (4 - 4 * X);
    X -= 2;
    if (Y + 2 <= B) {
      const std::int64_t up = F + AA * (4 * Y + 4);
      if (std::llabs(up) < std::llabs(F)) {
        F = up;
        Y += 2;
      }
    }
    q[n++] = {int(X), int(Y)};
  }
  while (Y + 2 <= B) {
    Y += 2;
    q[n++] = {int(X), int(Y)};
  }
  r.n = n;
  // Pixels on an axis belong to one quadrant only: those on the y axis
  // (X = 0, at the quadrant's end) to the first, those on the x axis
  // (Y = 0, at its start) to the first and second.
  r.z = 0;
  r.w = 0;
  while (r.z < n && q[n - 1 - r.z].first == 0) ++r.z;
  while (r.w < n && q[r.w].second == 0) ++r.w;
}

// Boxes up to this size (pixels) keep their quadrant for the next arc of
// the same size; the cache holds at most kMaxRingPixels pixels.
constexpr std::int64_t kLargestKeptRing = 2048;
constexpr std::size_t kMaxRingPixels = std::size_t(1) << 20;

// The quadrant of the outline in a box of (A + 1) × (B + 1) pixels, kept
// for boxes of that size drawn again.
const RingQuadrant& RingOf(RasterCanvas::Target& t, std::int64_t A, std::int64_t B) {
  if (A > kLargestKeptRing || B > kLargestKeptRing) {
    BuildRingQuadrant(A, B, t.quadrant);
    return t.quadrant;
  }
  const std::uint64_t key = (static_cast<std::uint64_t>(A) << 32) | static_cast<std::uint64_t>(B);
  auto& slot = t.ring_slots[static_cast<std::size_t>((A * 37 + B) & 255)];
  if (slot.key == key) return *slot.ring;
  if (auto it = t.rings.find(key); it != t.rings.end()) {
    slot = {key, &it->second};
    return it->second;
  }
  if (t.ring_pixels > kMaxRingPixels) {
    t.rings.clear();
    t.ring_slots.fill({});
    t.ring_pixels = 0;
  }
  RingQuadrant& r = t.rings[key];  // nodes never move: the slot may point at it
  BuildRingQuadrant(A, B, r);
  r.q.resize(r.n);
  r.q.shrink_to_fit();
  t.ring_pixels += r.n;
  slot = {key, &r};
  return r;
}

// The outline pixels of the ellipse inscribed in a box of (A + 1) × (B + 1)
// pixels, in coordinates doubled about the box centre with y upward: X runs
// over -A, -A + 2, ... A, Y likewise over B. The outline is eight-connected
// and one pixel thin, every pixel the nearest to the curve along its row or
// column (smallest |B²X² + A²Y² - A²B²|). It is kept as its first quadrant,
// from the east to the north; the ring of all its pixels, counter-clockwise
// from the east with each pixel once, is that quadrant mirrored three times.
class EllipseRing {
 public:
  explicit EllipseRing(const RingQuadrant& r) : q_(r.q), n_(r.n), z_(r.z), w_(r.w) {
    size_ = n_ + (n_ - z_) + (n_ - w_) + (n_ - z_ - w_);
  }

  std::size_t size() const { return size_; }

  /// Pixel k of the ring (k < size()).
  std::pair<int, int> operator[](std::size_t k) const {
    if (k < n_) return q_[k];
    k -= n_;
    if (k < n_ - z_) {
      const auto& p = q_[n_ - z_ - 1 - k];
      return {-p.first, p.second};
    }
    k -= n_ - z_;
    if (k < n_ - w_) {
      const auto& p = q_[w_ + k];
      return {-p.first, -p.second};
    }
    k -= n_ - w_;
    const auto& p = q_[n_ - z_ - 1 - k];
    return {p.first, -p.second};
  }

  /// Calls `visit(X, Y)` for `count` pixels of the ring from pixel `first`
  /// on, counter-clockwise, wrapping past the east.
  template <class F>
  void Walk(std::size_t first, std::size_t count, F&& visit) const {
    // The four quadrants as runs of the kept one: start, direction, signs.
    struct Part {
      std::size_t begin, length;
      int step, sx, sy;
    };
    const Part parts[4] = {{0, n_, 1, 1, 1},
                           {n_ - z_ - 1, n_ - z_, -1, -1, 1},
                           {w_, n_ - w_, 1, -1, -1},
                           {n_ - z_ - 1, n_ - z_ - w_, -1, 1, -1}};
    std::size_t part = 0, offset = first;
    while (part < 4 && offset >= parts[part].length) offset -= parts[part++].length;
    while (count > 0) {
      if (part == 4) part = 0;
      const Part& pt = parts[part];
      const std::size_t take = std::min(count, pt.length - offset);
      std::ptrdiff_t i = static_cast<std::ptrdiff_t>(pt.begin) + pt.step * static_cast<std::ptrdiff_t>(offset);
      for (std::size_t k = 0; k < take; ++k, i += pt.step) visit(pt.sx * q_[i].first, pt.sy * q_[i].second);
      count -= take;
      offset = 0;
      ++part;
    }
  }

 private:
  const std::vector<std::pair<int, int>>& q_;
  std::size_t n_ = 0;     // pixels of the first quadrant
  std::size_t z_ = 0;     // of them on the y axis
  std::size_t w_ = 0;     // of them on the x axis
  std::size_t size_ = 0;  // pixels of the whole ring
};

// One-pixel arc of the ellipse in the box [x1, x2) × [y1, y2) from the
// start radial (x3, y3) counter-clockwise to the end radial (x4, y4):
// the outline pixels whose direction from the centre lies in that sweep,
// dashed from the start. Equal radials give the whole ellipse.
void RasterArc(const Pixels& px, RasterCanvas::Target& t, int x1, int y1, int x2, int y2, int x3, int y3,
               int x4, int y4, const TPen& pen) {
  const std::int64_t A = std::int64_t(x2) - 1 - x1, B = std::int64_t(y2) - 1 - y1;
  const std::int64_t sumx = std::int64_t(x1) + x2 - 1, sumy = std::int64_t(y1) + y2 - 1;
  const RingQuadrant& kept = RingOf(t, A, B);
  const EllipseRing ring(kept);
  const std::size_t n = ring.size();
  const Direction start = DirectionOf(2 * std::int64_t(x3) - sumx, sumy - 2 * std::int64_t(y3));
  const Direction end = DirectionOf(2 * std::int64_t(x4) - sumx, sumy - 2 * std::int64_t(y4));
  // Pixels of the ring before a direction (`or_at`: at or before it). The
  // ring's four parts cover [0, 90], (90, 180], (180, 270] and (270, 360)
  // degrees; each is the kept quadrant, sorted by direction, mirrored. So
  // a direction is mirrored into the first quadrant and the quadrant's
  // pixels before (or at) it are found by one bisection there.
  const std::pair<int, int>* q = kept.q.data();
  const std::int64_t qn = static_cast<std::int64_t>(kept.n), qz = static_cast<std::int64_t>(kept.z),
                     qw = static_cast<std::int64_t>(kept.w);
  // Kept pixels whose direction lies before (x, y) (x, y >= 0, not both 0),
  // or at or before it with `or_at`.
  // The bisection takes no branch on its comparisons: they go either way
  // at random from arc to arc.
  auto in_quadrant = [&](std::int64_t x, std::int64_t y, bool or_at) __attribute__((always_inline)) {
    // The pixel lies before (x, y) when the cross product of its direction
    // with (x, y) is positive; at it when that is 0.
    const std::int64_t least = or_at ? 0 : 1;
    const std::pair<int, int>* base = q;
    std::int64_t length = qn;
    while (length > 1) {
      const std::int64_t half = length / 2;
      const std::pair<int, int>& p = base[half - 1];
      base = p.first * y - p.second * x >= least ? base + half : base;
      length -= half;
    }
    const std::int64_t below = base - q;
    return below + (qn > 0 && base->first * y - base->second * x >= least ? 1 : 0);
  };
  auto count_before = [&](const Direction& d, bool or_at) -> std::int64_t {
    const std::int64_t x = d.x, y = d.y;
    if (x >= 0 && y >= 0) return in_quadrant(x, y, or_at);  // [0, 90]
    if (y >= 0)  // (90, 180]: the kept pixels mirrored, in reverse
      return qn + (qn - qz) - in_quadrant(-x, y, !or_at);
    if (x <= 0)  // (180, 270]: mirrored both ways, those on the x axis left out
      return qn + (qn - qz) + in_quadrant(-x, -y, or_at) - qw;
    // (270, 360): mirrored in y, in reverse, the axes' pixels left out
    return qn + (qn - qz) + (qn - qw) + (qn - qz - qw) - (in_quadrant(x, -y, !or_at) - qw);
  };
  // The arc begins at the first pixel at or after the start radial and
  // takes the pixels that follow, wrapping past the east, up to and with
  // those on the end radial; equal radials take the whole ring.
  const std::size_t from = static_cast<std::size_t>(count_before(start, false));
  const std::size_t first = from == n ? 0 : from;
  std::size_t count_lo;
  if (SameDirection(start, end))
    count_lo = n;
  else if (Before(start, end))
    count_lo = static_cast<std::size_t>(count_before(end, true)) - from;
  else
    count_lo = n - from + static_cast<std::size_t>(count_before(end, true));
  const PatternTable& pattern = PatternTableOf(pen.Style);
  const Rop rop = RopOf(ColorToPixel(pen.Color), pen.Mode);
  const bool inside = x1 >= 0 && y1 >= 0 && x2 <= px.width && y2 <= px.height;
  if (inside && pattern.period == 1) {
    // Solid and wholly inside the image: every pixel of the walk is set.
    std::uint32_t* const bits = px.bits;
    const std::ptrdiff_t stride = px.stride;
    if (rop.keep == 0) {
      const std::uint32_t pixel = rop.flip | 0xFF000000u;
      ring.Walk(first, count_lo, [&](int X, int Y) { bits[std::ptrdiff_t((sumy - Y) >> 1) * stride + ((X + sumx) >> 1)] = pixel; });
    } else {
      ring.Walk(first, count_lo, [&](int X, int Y) { rop.Apply(bits[std::ptrdiff_t((sumy - Y) >> 1) * stride + ((X + sumx) >> 1)]); });
    }
    return;
  }
  int at = 0;
  ring.Walk(first, count_lo, [&](int X, int Y) {
    const bool on = pattern.on[at];
    if (++at == pattern.period) at = 0;
    if (!on) return;
    // Doubled coordinates and their sums have the same parity: exact halves.
    const std::int64_t x = (X + sumx) >> 1, y = (sumy - Y) >> 1;
    if (inside || (x >= 0 && y >= 0 && x < px.width && y < px.height)) rop.Apply(px.bits[y * px.stride + x]);
  });
}

// ---------------------------------------------------------------------------
// Texts

using FontEntry = RasterCanvas::Target::FontEntry;
using TextMask = RasterCanvas::Target::TextMask;

// Texts whose painted area reaches further than this from the reference
// point (pixels) are not kept as masks.
constexpr int kLargestMaskReach = 256;
// Bounds of the caches of a canvas; past them they start again empty.
constexpr std::size_t kMaxMaskRuns = std::size_t(1) << 21;
constexpr std::size_t kMaxMasks = std::size_t(1) << 16;

bool MasksFull(const RasterCanvas::Target& t) {
  return t.mask_runs >= kMaxMaskRuns || t.short_count + t.masks.size() >= kMaxMasks;
}
constexpr std::size_t kMaxFonts = 2048;
constexpr std::size_t kMaxWidths = 16384;

void ClearMasks(RasterCanvas::Target& t) {
  std::fill(t.short_table.begin(), t.short_table.end(), RasterCanvas::Target::ShortSlot{});
  t.short_count = 0;
  t.masks.clear();
  t.run_blocks.clear();
  t.block_used = t.block_size = 0;
  t.mask_runs = 0;
}

bool SameQtFont(const TFont& a, const TFont& b) {
  return a.Height == b.Height && a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline &&
         a.StrikeOut == b.StrikeOut && a.Name == b.Name;
}

// The Qt font of a font request, kept per canvas by the fields that decide it.
FontEntry& FontOf(RasterCanvas::Target& t, const TFont& font) {
  if (t.last_font_index >= 0 && SameQtFont(t.last_font, font)) return *t.fonts[t.last_font_index];
  std::string key = font.Name;
  key.push_back('\0');
  key.append(reinterpret_cast<const char*>(&font.Height), sizeof font.Height);
  key.push_back(static_cast<char>(font.Bold | font.Italic << 1 | font.Underline << 2 | font.StrikeOut << 3));
  auto it = t.font_index.find(key);
  if (it == t.font_index.end()) {
    if (t.fonts.size() >= kMaxFonts) {
      t.fonts.clear();
      t.font_index.clear();
      ClearMasks(t);
    }
    auto entry = std::make_unique<FontEntry>();
    entry->font = QtFontOf(font);
    const QFontMetrics m(entry->font);
    entry->ascent = m.ascent();
    entry->descent = m.descent();
    t.fonts.push_back(std::move(entry));
    it = t.font_index.emplace(std::move(key), static_cast<int>(t.fonts.size() - 1)).first;
  }
  t.last_font = font;
  t.last_font_index = it->second;
  return *t.fonts[it->second];
}

QString ToQString(std::string_view cp932) { return QString::fromUtf8(Cp932ToUtf8(cp932)); }

// Advance width of a text in a font, measured once.
int AdvanceOf(FontEntry& f, std::string_view cp932) {
  std::string key(cp932);
  auto it = f.widths.find(key);
  if (it != f.widths.end()) return it->second;
  if (f.widths.size() >= kMaxWidths) f.widths.clear();
  const int w = QFontMetrics(f.font).horizontalAdvance(ToQString(cp932));
  f.widths.emplace(std::move(key), w);
  return w;
}

using TextPlacement = RasterCanvas::Target::Placement;

TextPlacement PlaceText(const FontEntry& f, int width, unsigned align) {
  TextPlacement p;
  p.width = width;
  if ((align & TA_CENTER) == TA_CENTER)
    p.dx = -width / 2;
  else if (align & TA_RIGHT)
    p.dx = -width;
  p.base = f.ascent;
  if ((align & TA_BASELINE) == TA_BASELINE)
    p.base = 0;
  else if (align & TA_BOTTOM)
    p.base = -f.descent;
  return p;
}

// What QPainter paints for a text at the reference point: the opaque cell
// (a filled rectangle) when `cell`, else the glyphs. The painter is set up
// exactly as TextOut sets it up, so the pixels are the same.
void PaintText(QPainter& p, int x, int y, int escapement, const FontEntry& f, const QString& text,
               const TextPlacement& at, bool cell, const QColor& color) {
  p.translate(x, y);
  if (escapement % 3600 != 0) p.rotate(-static_cast<double>(escapement) / 10.0);
  if (cell) {
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(at.dx, at.base - f.ascent, at.width, f.ascent + f.descent), color);
    return;
  }
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setFont(f.font);
  p.setPen(color);
  p.drawText(QPoint(at.dx, at.base), text);
}

// Paints one pass of a text into a scratch image and takes the pixels it
// covered as runs; false when any pixel came out partly covered or the
// painting reached the image's edge.
bool CollectRuns(int reach, int escapement, const FontEntry& f, const QString& text, const TextPlacement& at,
                 bool cell, std::vector<RasterCanvas::Target::Run>& runs) {
  const int size = 2 * reach + 1;
  QImage scratch(size, size, QImage::Format_RGB32);
  constexpr QRgb kEmpty = 0xFF000000u, kInk = 0xFFFFFFFFu;
  scratch.fill(kEmpty);
  {
    QPainter p(&scratch);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    PaintText(p, reach, reach, escapement, f, text, at, cell, QColor(255, 255, 255));
  }
  for (int y = 0; y < size; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
    for (int x = 0; x < size;) {
      if (row[x] == kEmpty) {
        ++x;
        continue;
      }
      if (row[x] != kInk || y == 0 || y == size - 1 || x == 0) return false;
      const int from = x;
      while (x < size && row[x] == kInk) ++x;
      if (x == size) return false;
      runs.push_back({static_cast<std::int16_t>(y - reach), static_cast<std::int16_t>(from - reach),
                      static_cast<std::int16_t>(x - from)});
    }
  }
  return true;
}

// Room for `n` runs in the canvas's run store, which never moves them.
RasterCanvas::Target::Run* StoreRuns(RasterCanvas::Target& t, std::size_t n) {
  constexpr std::size_t kBlock = 32768;
  if (t.run_blocks.empty() || t.block_size - t.block_used < n) {
    t.block_size = std::max(kBlock, n);
    t.run_blocks.push_back(std::make_unique<RasterCanvas::Target::Run[]>(t.block_size));
    t.block_used = 0;
  }
  RasterCanvas::Target::Run* at = t.run_blocks.back().get() + t.block_used;
  t.block_used += n;
  return at;
}

// Measures a text and takes what QPainter paints for it as runs, kept in
// the canvas's run store.
TextMask MakeMask(RasterCanvas::Target& t, FontEntry& f, int escapement, unsigned align, std::string_view cp932) {
  TextMask mask;
  mask.at = PlaceText(f, AdvanceOf(f, cp932), align);
  const TextPlacement& at = mask.at;
  const std::int64_t reach = std::int64_t(std::abs(at.dx)) + at.width + 2 * (f.ascent + f.descent) + 8;
  if (reach <= kLargestMaskReach) {
    const QString text = ToQString(cp932);
    const int r = static_cast<int>(reach);
    std::vector<RasterCanvas::Target::Run> glyphs, cell;
    mask.usable = CollectRuns(r, escapement, f, text, at, false, glyphs) &&
                  CollectRuns(r, escapement, f, text, at, true, cell);
    if (mask.usable) {
      mask.glyphs = static_cast<std::uint32_t>(glyphs.size());
      mask.cell = static_cast<std::uint32_t>(cell.size());
      RasterCanvas::Target::Run* runs = StoreRuns(t, glyphs.size() + cell.size());
      std::copy(glyphs.begin(), glyphs.end(), runs);
      std::copy(cell.begin(), cell.end(), runs + glyphs.size());
      mask.runs = runs;
      int top = r, bottom = -r, left = r, right = -r;
      for (std::size_t i = 0; i < glyphs.size() + cell.size(); ++i) {
        top = std::min<int>(top, runs[i].dy);
        bottom = std::max<int>(bottom, runs[i].dy);
        left = std::min<int>(left, runs[i].x0);
        right = std::max<int>(right, runs[i].x0 + runs[i].length);
      }
      mask.top = static_cast<std::int16_t>(top);
      mask.bottom = static_cast<std::int16_t>(bottom);
      mask.left = static_cast<std::int16_t>(left);
      mask.right = static_cast<std::int16_t>(right);
      t.mask_runs += glyphs.size() + cell.size();
    }
  }
  ++t.mask_runs;
  return mask;
}

// The slot of `key` in the short masks' table: its own, or the empty one
// where it belongs.
RasterCanvas::Target::ShortSlot& ShortSlotOf(RasterCanvas::Target& t, const RasterCanvas::Target::ShortKey& key) {
  // The masks of one font, escapement and alignment (the characters of one
  // text) lie within 16 neighbouring slots: a text's look-ups after its
  // first find their lines near it.
  const std::size_t mask = t.short_table.size() - 1;
  const std::size_t group = RasterCanvas::Target::ShortKeyHash()({key.a, key.b & 0xFFFF});
  const std::size_t within = static_cast<std::size_t>(((key.b >> 16) * 0x9E3779B97F4A7C15ull) >> 60);
  std::size_t i = (group + within) & mask;
  while (t.short_table[i].used && !(t.short_table[i].key == key)) i = (i + 1) & mask;
  return t.short_table[i];
}

// The short masks' table made twice as large (or first made).
void GrowShortTable(RasterCanvas::Target& t) {
  std::vector<RasterCanvas::Target::ShortSlot> old;
  old.swap(t.short_table);
  t.short_table.resize(old.empty() ? 1024 : 2 * old.size());
  for (const auto& slot : old)
    if (slot.used) ShortSlotOf(t, slot.key) = slot;
}

// The placement and mask of a text output in the canvas's current font
// (`f`, entry `font_index`), made on first use.
const TextMask& MaskOf(RasterCanvas::Target& t, FontEntry& f, int font_index, int escapement,
                       unsigned align, std::string_view cp932) {
  align &= TA_CENTER | TA_BASELINE;
  if (cp932.size() <= 6) {
    RasterCanvas::Target::ShortKey key;
    key.a = static_cast<std::uint64_t>(static_cast<std::uint32_t>(font_index)) << 32 |
            static_cast<std::uint32_t>(escapement);
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < cp932.size(); ++i)
      bytes |= std::uint64_t(static_cast<unsigned char>(cp932[i])) << (8 * i);
    key.b = bytes << 16 | std::uint64_t(cp932.size()) << 8 | align;
    if (t.short_table.empty()) GrowShortTable(t);
    if (RasterCanvas::Target::ShortSlot& slot = ShortSlotOf(t, key); slot.used) return slot.mask;
    if (MasksFull(t)) ClearMasks(t);
    if (2 * (t.short_count + 1) > t.short_table.size()) GrowShortTable(t);
    TextMask mask = MakeMask(t, f, escapement, align, cp932);
    RasterCanvas::Target::ShortSlot& slot = ShortSlotOf(t, key);
    slot.key = key;
    slot.used = true;
    slot.mask = mask;
    ++t.short_count;
    return slot.mask;
  }
  std::string key;
  key.reserve(9 + cp932.size());
  key.append(reinterpret_cast<const char*>(&font_index), sizeof font_index);
  key.append(reinterpret_cast<const char*>(&escapement), sizeof escapement);
  key.push_back(static_cast<char>(align));
  key.append(cp932);
  auto it = t.masks.find(key);
  if (it != t.masks.end()) return it->second;
  if (MasksFull(t)) ClearMasks(t);
  TextMask mask = MakeMask(t, f, escapement, align, cp932);
  return t.masks.emplace(std::move(key), mask).first->second;
}

// The runs [first, first + count) of a mask set to `color` at (x, y).
void FillRuns(const Pixels& px, int x, int y, const TextMask& mask, std::uint32_t first, std::uint32_t count,
              std::uint32_t color) {
  const RasterCanvas::Target::Run* runs = mask.runs + first;
  if (std::int64_t(x) + mask.left >= 0 && std::int64_t(x) + mask.right <= px.width &&
      std::int64_t(y) + mask.top >= 0 && std::int64_t(y) + mask.bottom < px.height) {
    // Wholly inside the image: no run is cut.
    std::uint32_t* origin = px.bits + std::ptrdiff_t(y) * px.stride + x;
    for (std::uint32_t k = 0; k < count; ++k) {
      std::uint32_t* p = origin + std::ptrdiff_t(runs[k].dy) * px.stride + runs[k].x0;
      for (int i = 0; i < runs[k].length; ++i) p[i] = color;
    }
    return;
  }
  for (std::uint32_t k = 0; k < count; ++k) {
    const auto& r = runs[k];
    const std::int64_t row = std::int64_t(y) + r.dy;
    if (row < 0 || row >= px.height) continue;
    const std::int64_t from = std::max<std::int64_t>(std::int64_t(x) + r.x0, 0);
    const std::int64_t to = std::min<std::int64_t>(std::int64_t(x) + r.x0 + r.length, px.width);
    if (from >= to) continue;
    std::uint32_t* line = px.bits + row * px.stride;
    std::fill(line + from, line + to, color);
  }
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

std::uint64_t RasterCanvas::DrawCount() const { return target_->draws; }

void RasterCanvas::MoveTo(int x, int y) { pen_pos_ = {x, y}; }

void RasterCanvas::LineTo(int x, int y) {
  const TPoint from = pen_pos_;
  pen_pos_ = {x, y};
  if (Pen.Style == TPenStyle::psClear) return;
  Pixels px;
  if (Pen.Width <= 1 && PixelsOf(*target_, px)) {
    if (Pen.Style == TPenStyle::psSolid && Inside(px, from) && Inside(px, pen_pos_)) {
      const Rop rop = RopOf(ColorToPixel(Pen.Color), Pen.Mode);
      if (rop.keep == 0)
        InsideSegment<true>(px, from, pen_pos_, rop);
      else
        InsideSegment<false>(px, from, pen_pos_, rop);
      return;
    }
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
    // A solid polyline whose points all lie inside the image (an arc's
    // chords, mostly): its segments do too, and the pen's pixel is
    // prepared once.
    if (Pen.Style == TPenStyle::psSolid &&
        std::all_of(points.begin(), points.end(), [&](const TPoint& p) { return Inside(px, p); })) {
      const Rop rop = RopOf(ColorToPixel(Pen.Color), Pen.Mode);
      for (size_t i = 1; i < points.size(); ++i) {
        if (rop.keep == 0)
          InsideSegment<true>(px, points[i - 1], points[i], rop);
        else
          InsideSegment<false>(px, points[i - 1], points[i], rop);
      }
      return;
    }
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
    if (direct && Pen.Style == TPenStyle::psSolid && x1 >= 0 && y1 >= 0 && x2 <= px.width &&
        y2 <= px.height) {
      // The ring's four solid sides inside the image set each outline pixel
      // once (each side leaves out its end, where the next one starts):
      // the same pixels as the polyline, set side by side.
      const Rop rop = RopOf(ColorToPixel(Pen.Color), Pen.Mode);
      const std::ptrdiff_t stride = px.stride;
      std::uint32_t* top = px.bits + std::ptrdiff_t(y1) * stride;
      std::uint32_t* bottom = px.bits + std::ptrdiff_t(y2 - 1) * stride;
      for (int x = x1; x < x2; ++x) rop.Apply(top[x]), rop.Apply(bottom[x]);
      for (std::uint32_t* row = top + stride; row != bottom; row += stride)
        rop.Apply(row[x1]), rop.Apply(row[x2 - 1]);
      ++target_->draws;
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
  Pixels px;
  if (Pen.Width <= 1 && std::int64_t(x2) - x1 <= kLargestOwnArc && std::int64_t(y2) - y1 <= kLargestOwnArc &&
      PixelsOf(*target_, px)) {
    RasterArc(px, *target_, x1, y1, x2, y2, x3, y3, x4, y4, Pen);
    return;
  }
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
  Target& t = *target_;
  FontEntry& font = FontOf(t, Font);
  Pixels px;
  TextPlacement at;
  if (!t.painter && PixelsOf(t, px)) {
    const TextMask& mask = MaskOf(t, font, t.last_font_index, Font.Escapement, text_align_, cp932);
    if (mask.usable) {
      if (Brush.Style == TBrushStyle::bsSolid)
        FillRuns(px, x, y, mask, mask.glyphs, mask.cell, ColorToPixel(Brush.Color));
      FillRuns(px, x, y, mask, 0, mask.glyphs, ColorToPixel(Font.Color));
      return;
    }
    at = mask.at;
  } else {
    at = PlaceText(font, AdvanceOf(font, cp932), text_align_);
  }
  const QString text = ToQString(cp932);
  Paint(t, [&](QPainter& p) {
    if (Brush.Style == TBrushStyle::bsSolid) {
      p.save();
      PaintText(p, x, y, Font.Escapement, font, text, at, true, ToQColor(Brush.Color));
      p.restore();
    }
    PaintText(p, x, y, Font.Escapement, font, text, at, false, ToQColor(Font.Color));
  });
}

void RasterCanvas::TextOuts(std::span<const TPoint> points, std::span<const std::string_view> texts) {
  Target& t = *target_;
  Pixels px;
  if (t.painter || !PixelsOf(t, px)) {
    Canvas::TextOuts(points, texts);
    return;
  }
  // The font, its colours and the image once; then each text's mask.
  FontEntry& font = FontOf(t, Font);
  const int font_index = t.last_font_index;
  const bool fill = Brush.Style == TBrushStyle::bsSolid;
  const std::uint32_t fill_pixel = ColorToPixel(Brush.Color), ink = ColorToPixel(Font.Color);
  const std::size_t n = std::min(points.size(), texts.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (texts[i].empty()) continue;
    const TextMask& mask = MaskOf(t, font, font_index, Font.Escapement, text_align_, texts[i]);
    if (!mask.usable) {
      TextOut(points[i].x, points[i].y, texts[i]);
      continue;
    }
    if (fill) FillRuns(px, points[i].x, points[i].y, mask, mask.glyphs, mask.cell, fill_pixel);
    FillRuns(px, points[i].x, points[i].y, mask, 0, mask.glyphs, ink);
  }
}

std::size_t RasterCanvas::TextMaskCount() const {
  std::size_t n = 0;
  for (const auto& slot : target_->short_table) n += slot.used && slot.mask.usable;
  for (const auto& [key, mask] : target_->masks) n += mask.usable;
  return n;
}

TSize RasterCanvas::TextExtent(std::string_view cp932) {
  FontEntry& font = FontOf(*target_, Font);
  return {AdvanceOf(font, cp932), font.ascent + font.descent};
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
  Pixels px;
  if (dest.Width() == source.Width() && dest.Height() == source.Height() && src.width() == source.Width() &&
      src.height() == source.Height() && PixelsOf(*target_, px) && px.bits != bmp.Bits()) {
    // One to one (the repaint image onto the window): rows copied as they are.
    const int x0 = std::max(dest.Left, 0), y0 = std::max(dest.Top, 0);
    const int x1 = std::min(dest.Right, px.width), y1 = std::min(dest.Bottom, px.height);
    for (int row = y0; row < y1; ++row) {
      const std::uint32_t* from = bmp.Bits() + static_cast<size_t>(row - dest.Top + source.Top) * bmp.Width() +
                                  (x0 - dest.Left + source.Left);
      std::copy(from, from + std::max(x1 - x0, 0), px.bits + static_cast<size_t>(row) * px.stride + x0);
    }
    return;
  }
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
