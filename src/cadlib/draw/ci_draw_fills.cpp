#include "cadlib/draw/ci_draw.h"
#include "cadlib/draw/ci_drawer.h"
#include "cadlib/draw/ci_draw_helpers.h"
#include "cadlib/draw/ci_xrefs.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <unordered_map>

#include "cadlib/acis/ci_acis.h"
#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_code_pages.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/model/ci_converter_ops.h"
#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/model/ci_flat_entities.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/draw/ci_iterator.h"
#include "cadlib/model/ci_leaders.h"
#include "cadlib/model/ci_line_pattern.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_proxy_graphics.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/draw/ci_selection.h"
#include "cadlib/model/ci_shape_outline.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/draw/ci_style_fills.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_text_measure.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_wipeouts.h"
#include "cadlib/fonts/ci_ttf.h"
#include "cadlib/fonts/ci_ttf_table.h"
#include "cadlib/base/ci_vector.h"
#include "cadlib/model/ci_viewports.h"
#include "platform/bitmap.h"
#include "platform/vector_picture.h"
#include "platform/paths.h"
#include "platform/code_page.h"
#include "platform/text_cp932.h"

namespace cadlib {

using namespace drawhelpers;

namespace {

// Where a device point stands in a two-colour gradient: 0 the first
// colour, 1 the second. Curved: straight across, a quarter turn from the
// angle; cylinder: second colour in the middle; linear: straight along the
// angle; hemispherical and spherical: second colour at a centre, falling
// off to the first at a circle round it.
struct GradientShape {
  enum Kind { kStraight, kCylinder, kRound } kind = kStraight;
  double ux = 1, uy = 0, lo = 0, span = 1;  // along a direction
  double cx = 0, cy = 0, radius = 1;         // round a centre

  bool centred = true;
  bool linear = false;

  static GradientShape Of(TciGradientType type, double degrees, double l, double t, double r, double b,
                          const std::vector<TciDevPoint>& pts, bool centred = true) {
    GradientShape s;
    s.centred = centred;
    s.linear = type == gtLinear;
    const double a = degrees * 3.14159265358979323846 / 180;
    switch (type) {
      case gtCurved:
      case gtInvCurved:
        // Device Y runs down: a quarter turn clockwise on the screen.
        s.ux = -std::sin(a), s.uy = std::cos(a);
        break;
      case gtCylinder:
      case gtInvCylinder:
        s.kind = kCylinder;
        s.ux = std::cos(a), s.uy = -std::sin(a);
        break;
      case gtHemiSpherical:
      case gtInvHemiSpherical:
      case gtSpherical:
      case gtInvSpherical: {
        // The box turned with the gradient.
        const double mx = (l + r) / 2, my = (t + b) / 2, c = std::fabs(std::cos(a)), sn = std::fabs(std::sin(a));
        const double w = (r - l) * c + (b - t) * sn, h = (r - l) * sn + (b - t) * c;
        s.kind = kRound;
        const double side = std::max(w, h);
        if (type == gtSpherical || type == gtInvSpherical) {
          // Off its centre: a fifth of the square's side in from its
          // top-left corner.
          s.cx = centred ? mx : mx - side / 2 + std::round(0.2 * side);
          s.cy = centred ? my : my - side / 2 + std::round(0.2 * side);
          s.radius = side / 2;
        } else {
          // Off its centre: at the left end of the bottom edge.
          s.cx = centred ? mx : mx - w / 2, s.cy = my + h / 2, s.radius = side;
        }
        if (!(s.radius > 0)) s.radius = 1;
        return s;
      }
      default: s.ux = std::cos(a), s.uy = -std::sin(a); break;
    }
    double lo = 1e300, hi = -1e300;
    for (const TciDevPoint& p : pts) {
      const double v = p.X * s.ux + p.Y * s.uy;
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
    s.lo = lo;
    s.span = hi > lo ? hi - lo : 1;
    return s;
  }
  double Factor(double x, double y) const {
    if (kind == kRound) return 1 - std::hypot(x - cx, y - cy) / radius;
    const double f = (x * ux + y * uy - lo) / span;
    // Off its centre the blend turns at a fifth of the way: the cylinder's
    // second colour there, the linear one half way between its colours.
    const double turn = centred ? 0.5 : 0.2;
    if (kind == kCylinder) return f <= turn ? f / turn : (1 - f) / (1 - turn);
    if (linear && !centred) return f <= turn ? 0.5 * f / turn : 0.5 + 0.5 * (f - turn) / (1 - turn);
    return f;
  }
};

}  // namespace

// ---- areas ----

void Drawer::DrawArea(TciCADPolyPolygon* area) {
  // The walk composed the area's own plane into the record: its loops
  // and strokes are object X/Y.
  const bool multi = area->GetEntType() == ekMPolygon;
  if (auto* f = dynamic_cast<TciCADFill*>(area); f && f->GetStyleFill()) {
    if (pic_.FillAreas && pic_.DrawMode == dmNormal) DrawCADFill(f);
    else Loops(area, pic_.FillAreas);
    return;
  }
  if (auto* h = dynamic_cast<TciCADHatch*>(area); h && !area->GetSolidFill()) {
    HatchFill(h);
    // A multi-polygon keeps its outline in its own colour.
    if (multi) Loops(area, false);
    return;
  }
  if (multi) {
    // Filled in its fill colour, outlined in its own.
    if (pic_.FillAreas) {
      dev_.SetBrush(WinColorToPixel(FillColor(static_cast<TciCADMPolygon*>(area)->FillColor)));
      Loops(area, true);
      dev_.SetBrush(pixel_);
    }
    Loops(area, false);
    return;
  }
  Loops(area, pic_.FillAreas);
}

// A hatch by its fill style: clear draws nothing; a CAD pattern its
// strokes (none: nothing, not even the boundary); solid the area; the
// brush styles their 8-pixel device pattern of lines in the entity's
// colour (the pixels between keep what lay there).
void Drawer::HatchFill(TciCADHatch* h) {
  const TciFillStyle style = h->GetFillStyle();
  switch (style) {
    case fsClear: return;
    case fsCAD: {
      // The pattern's own dashes are in its strokes: they are drawn solid,
      // whatever line type the hatch or its layer has.
      const auto& s = h->Strokes();
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const TciDevPoint a = xf_(s[i].X, s[i].Y), b = xf_(s[i + 1].X, s[i + 1].Y);
        dev_.Line(a.X, a.Y, b.X, b.Y);
      }
      return;
    }
    case fsSolid: Loops(h, pic_.FillAreas); return;
    default: break;
  }
  if (!pic_.FillAreas) {
    Loops(h, false);
    return;
  }
  std::vector<TciDevPoint> all;
  std::vector<int> counts;
  AreaPixels(h, all, counts);
  if (all.empty()) return;
  const uint32_t ink = pixel_;
  PaintArea(all, counts, [style, ink](int x, int y, uint32_t under) {
    return BrushHatchAt(style, x, y) ? ink : under;
  });
}

// Whether a device pixel is on the line pattern of a brush style: the
// lines repeat every 8 pixels from the device's origin; forward
// diagonals run down to the right, backward ones up to the right.
bool Drawer::BrushHatchAt(TciFillStyle style, int x, int y) {
  const int u = x & 7, v = y & 7;
  switch (style) {
    case fsHorizontal: return v == 0;
    case fsVertical: return u == 0;
    case fsFDiagonal: return u == v;
    case fsBDiagonal: return u + v == 7;
    case fsCross: return u == 0 || v == 0;
    case fsDiagCross: return u == v || u + v == 7;
    default: return false;
  }
}

// A fill colour of its own as drawn: ByLayer and ByBlock take the
// entity's colour; the background and draw-mode rules of entity colours
// apply.
uint32_t Drawer::FillColor(const TciColorCAD& c) const {
  if (c.Active == acIndexColor && (c.Color == 0 || c.Color >= 256)) return PixelToWinColor(pixel_);
  const uint32_t contrast = pic_.GetDrawPenColor();
  uint32_t v = ConvertColorCADToRGB(c) & 0xFFFFFF;
  if (c.Active == acIndexColor && c.Color == 7) v = contrast;
  if (pic_.Printing == pntNone && v == (pic_.GetBackgroundColor() & 0xFFFFFF)) v = contrast;
  switch (pic_.DrawMode) {
    case dmBlack: return contrast;
    case dmGray: return 0x808080;
    default: return v;
  }
}

// The area's boundary loops as device points, loop by loop.
void Drawer::AreaPixels(TciCADPolyPolygon* area, std::vector<TciDevPoint>& all, std::vector<int>& counts) const {
  for (int i = 0; i < area->PolygonCount(); ++i) {
    const TF2DPointList* loop = area->Polygon(i);
    if (!loop || loop->Count() < 2) continue;
    for (int j = 0; j < loop->Count(); ++j) {
      const TF2DPoint p = loop->GetItem(j);
      all.push_back(xf_(p.X, p.Y));
    }
    counts.push_back(loop->Count());
  }
}

void Drawer::Loops(TciCADPolyPolygon* area, bool fill) {
  std::vector<TciDevPoint> all;
  std::vector<int> counts;
  AreaPixels(area, all, counts);
  if (all.empty()) return;
  if (!fill) {
    dev_.PolyPolyline(all, counts);
    return;
  }
  auto* g = dynamic_cast<TciCADGradientPolygon*>(area);
  if (g && g->GetGradientType() != gtNone && pic_.DrawMode == dmNormal) {
    GradientFill(g, all, counts);
    return;
  }
  dev_.PolyPolygon(all, counts, true);
}

// A two-colour gradient of the area's shape kind; inverted kinds swap
// the two colours. A shifted gradient is drawn off its centre.
void Drawer::GradientFill(TciCADGradientPolygon* g, const std::vector<TciDevPoint>& pts,
                          const std::vector<int>& counts) {
  uint32_t c0 = ConvertColorCADToRGB(g->GetGradientColorCAD(0)) & 0xFFFFFF;
  uint32_t c1 = ConvertColorCADToRGB(g->GetGradientColorCAD(1)) & 0xFFFFFF;
  const TciGradientType kind = g->GetGradientType();
  // A gradient of a name the library does not know has no ramp to draw.
  if (kind == gtOther) return;
  if (kind >= gtInvCurved && kind <= gtInvSpherical) std::swap(c0, c1);
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (const TciDevPoint& p : pts) l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
  if (!(l <= r && t <= b)) return;
  const GradientShape shape = GradientShape::Of(kind, g->GetGradientAngle(), l, t, r, b, pts, g->Unshifted);
  const TciCADPicture& pic = pic_;
  PaintArea(pts, counts, [&shape, &pic, c0, c1](int x, int y, uint32_t) {
    const double f = std::clamp(shape.Factor(x + 0.5, y + 0.5), 0.0, 1.0);
    auto mix = [&](int shift) {
      const double a = (c0 >> shift) & 0xFF, c = (c1 >> shift) & 0xFF;
      return uint32_t(std::lround(a + (c - a) * f)) << shift;
    };
    return pic.GetGDIPlusColor(mix(0) | mix(8) | mix(16));
  });
}

// Paints an area pixel by pixel: the area is filled in a marker colour
// (so that the device's clips, the even-odd rule and the selection
// matrix all apply), then every pixel it took gets paint(x, y, the pixel
// that lay there before).
template <class Paint>
void Drawer::PaintArea(const std::vector<TciDevPoint>& pts, const std::vector<int>& counts, Paint paint) {
  if (dev_.Measuring() || dev_.Pixels().empty()) {
    dev_.PolyPolygon(pts, counts, true);
    return;
  }
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (const TciDevPoint& p : pts) l = std::min(l, p.X), t = std::min(t, p.Y), r = std::max(r, p.X), b = std::max(b, p.Y);
  if (!(l <= r && t <= b)) return;
  const int x0 = std::max(dev_.ClipLeft(), int(std::floor(std::max(l, -1e9)))),
            x1 = std::min(dev_.ClipRight(), int(std::ceil(std::min(r, 1e9))));
  const int y0 = std::max(dev_.ClipTop(), int(std::floor(std::max(t, -1e9)))),
            y1 = std::min(dev_.ClipBottom(), int(std::ceil(std::min(b, 1e9))));
  if (x0 > x1 || y0 > y1) return;
  const int w = dev_.Width();
  std::vector<uint32_t>& px = dev_.Pixels();
  std::vector<uint32_t> keep;
  keep.reserve(std::size_t(x1 - x0 + 1) * std::size_t(y1 - y0 + 1));
  for (int y = y0; y <= y1; ++y)
    keep.insert(keep.end(), px.begin() + (long(y) * w + x0), px.begin() + (long(y) * w + x1 + 1));
  constexpr uint32_t kMarker = 0xFE01FE02;
  dev_.SetBrush(kMarker);
  dev_.PauseVector();
  dev_.PolyPolygon(pts, counts, true);
  dev_.ResumeVector();
  dev_.SetBrush(pixel_);
  const bool recording = dev_.Recording();
  std::vector<uint8_t> painted(recording ? keep.size() : 0);
  std::size_t k = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x, ++k) {
      uint32_t& p = px[std::size_t(y) * std::size_t(w) + std::size_t(x)];
      if (p != kMarker || keep[k] == kMarker) continue;
      p = paint(x, y, keep[k]);
      if (recording) painted[k] = 1;
    }
  // A vector picture keeps what was painted as an image of its pixels.
  if (recording)
    dev_.RecordPixels(x0, y0, x1, y1, [&](int x, int y, uint32_t) {
      return painted[std::size_t(y - y0) * std::size_t(x1 - x0 + 1) + std::size_t(x - x0)] != 0;
    });
}

// ---- style fills ----

// A stop colour as a device pixel, converted as fills convert colours
// (the special codes are the foreground, the draw mode applies); the
// device keeps no transparency.
uint32_t Drawer::StopPixel(int32_t code) const { return pic_.GetGDIPlusColor(uint32_t(code)) | 0xFF000000u; }

// The colour at a fraction of the stops (positions as fractions,
// ascending): the ends pad, between two stops a linear blend.
uint32_t Drawer::StopsAt(const std::vector<double>& pos, const std::vector<uint32_t>& col, double t) {
  if (t <= pos.front()) return col.front();
  if (t >= pos.back()) return col.back();
  std::size_t i = 1;
  while (i < pos.size() && pos[i] < t) ++i;
  const double span = pos[i] - pos[i - 1];
  const double f = span > 0 ? (t - pos[i - 1]) / span : 1;
  auto mix = [&](int shift) {
    const double a = (col[i - 1] >> shift) & 0xFF, b = (col[i] >> shift) & 0xFF;
    return uint32_t(std::lround(a + (b - a) * f)) << shift;
  };
  return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

// A place along a gradient (0 at its start, 1 at its end) beyond its
// ends: padded (kept as it is: the end stops take it), mirrored back and
// forth, or started again.
double Drawer::Spread(double t, TciStyleGradSpreadMethod method) {
  if (!std::isfinite(t)) return t;
  if (method == smReflect) {
    const double r = std::fmod(std::fabs(t), 2.0);
    return r > 1 ? 2 - r : r;
  }
  if (method == smRepeat) return t - std::floor(t);
  return t;
}

// An area painted by its style: a multi-stop gradient (linear or
// radial) or a tiled pattern of entities, inside the area's loops.
void Drawer::DrawCADFill(TciCADFill* f) {
  std::vector<TciDevPoint> all;
  std::vector<int> counts;
  AreaPixels(f, all, counts);
  if (all.empty()) return;
  // B: the area's box on the device (the loops are the fill's own
  // coordinates; the walk's matrix holds the fill's plane).
  TFRect box = BadRect();
  for (int i = 0; i < f->PolygonCount(); ++i)
    for (int j = 0; f->Polygon(i) && j < f->Polygon(i)->Count(); ++j) {
      const TF2DPoint q = f->Polygon(i)->GetItem(j);
      box = modeltext::Union(box, modeltext::PointBox({q.X, q.Y, 0}));
    }
  double bl = 1e300, bt = 1e300, br = -1e300, bb = -1e300;
  for (const TciDevPoint& q : {xf_(box.Left, box.Top), xf_(box.Right, box.Top), xf_(box.Left, box.Bottom),
                               xf_(box.Right, box.Bottom)})
    bl = std::min(bl, q.X), bt = std::min(bt, q.Y), br = std::max(br, q.X), bb = std::max(bb, q.Y);
  if (!(bl <= br && bt <= bb) || !std::isfinite(bl + bt + br + bb)) return;
  bl = std::ceil(bl), bt = std::ceil(bt), br = std::ceil(br), bb = std::ceil(bb);
  TciCADStyleFill* style = f->GetStyleFill();
  if (auto* p = dynamic_cast<TciCADStylePattern*>(style)) {
    // From the fill's bitmap of its tiles when it keeps one, else tile
    // by tile.
    if (f->GetUseBuffer() && !dev_.Measuring() && !dev_.Pixels().empty() && f->CreateBMPFill(Compose(rec_.Matrix, view_))) {
      const TciRasterDevice& buf = *f->GetBuffer();
      const int bl = f->GetBufferLeft(), bt = f->GetBufferTop();
      PaintArea(all, counts, [&](int x, int y, uint32_t under) {
        const int bx = x - bl, by = y - bt;
        if (bx < 0 || by < 0 || bx >= buf.Width() || by >= buf.Height()) return under;
        const uint32_t v = buf.Pixels()[std::size_t(by) * std::size_t(buf.Width()) + std::size_t(bx)];
        return v == 0xFFFFFFFFu ? under : v;
      });
      return;
    }
    TilePattern(p, box, all, counts);
    return;
  }
  auto* g = dynamic_cast<TciCADStyleGradient*>(style);
  if (!g || !g->HasStops()) return;
  // The stops in their own order, positions as fractions.
  std::vector<double> pos;
  std::vector<uint32_t> col;
  for (int i = 0; i < g->GetStopsCount(); ++i) {
    pos.push_back(g->GetStopPosition(i) * 0.01);
    col.push_back(StopPixel(g->GetStopColor(i)));
  }
  const bool boxUnits = g->GetUnits() == sfObjectBoundingBox;
  const TciStyleGradSpreadMethod spread = g->GetSpreadMethod();
  const double bw = br - bl, bh = bb - bt;
  const TFMatrix m = g->GetTransform();
  auto toPixel = [&](const TFPoint& p) -> TciDevPoint {
    if (boxUnits) return {std::round(bw / 100 * p.X + bl), std::round(bh / 100 * p.Y + bt)};
    return xf_(FPointXMat(p, m));
  };
  if (g->GetLinear()) {
    const TciDevPoint p1 = toPixel(g->GetPoint1()), p2 = toPixel(g->GetPoint2());
    const double dx = p2.X - p1.X, dy = p2.Y - p1.Y, d2 = dx * dx + dy * dy;
    if (std::lround(p1.X) == std::lround(p2.X) && std::lround(p1.Y) == std::lround(p2.Y)) {
      const uint32_t first = col.front();
      PaintArea(all, counts, [first](int, int, uint32_t) { return first; });
      return;
    }
    PaintArea(all, counts, [&](int x, int y, uint32_t) {
      return StopsAt(pos, col, Spread(((x + 0.5 - p1.X) * dx + (y + 0.5 - p1.Y) * dy) / d2, spread));
    });
    return;
  }
  // Radial: an ellipse round the centre; the colours run from the
  // focus (the first stop) out to the ellipse (the last); beyond it they
  // go on by the spread method (padded: the last stop).
  TciDevPoint c = toPixel(g->GetPoint1());
  const TciDevPoint focus = toPixel(g->GetPoint2());
  double rx, ry;
  if (boxUnits) {
    rx = std::ceil(g->GetV4() * bw / 100);
    ry = bw != bh ? std::ceil(g->GetV4() * bh / 100) : rx;
  } else {
    const TFPoint o = g->GetPoint1();
    const double r = g->GetV4();
    double l = 1e300, t = 1e300, rr = -1e300, b = -1e300;
    for (const TFPoint& q : {TFPoint{o.X + r, o.Y, 0}, TFPoint{o.X, o.Y + r, 0}, TFPoint{o.X - r, o.Y, 0},
                             TFPoint{o.X, o.Y - r, 0}}) {
      const TciDevPoint d = toPixel(q);
      l = std::min(l, d.X), t = std::min(t, d.Y), rr = std::max(rr, d.X), b = std::max(b, d.Y);
    }
    c = {(l + rr) / 2, (t + b) / 2};
    rx = (rr - l) / 2, ry = (b - t) / 2;
  }
  if (!(rx > 0 && ry > 0)) {
    const uint32_t last = col.back();
    PaintArea(all, counts, [last](int, int, uint32_t) { return last; });
    return;
  }
  // The focus in the unit circle of the ellipse; a focus outside it
  // is taken to its edge.
  double fx = (focus.X - c.X) / rx, fy = (focus.Y - c.Y) / ry;
  if (const double fl = std::hypot(fx, fy); fl > 0.999) fx *= 0.999 / fl, fy *= 0.999 / fl;
  PaintArea(all, counts, [&](int x, int y, uint32_t) {
    const double px = (x + 0.5 - c.X) / rx, py = (y + 0.5 - c.Y) / ry;
    if (spread == smPad && px * px + py * py >= 1) return col.back();
    // The ray from the focus through the pixel meets the circle at
    // focus + t (pixel - focus); the pixel lies at 1 / t of the way.
    const double dx = px - fx, dy = py - fy;
    const double a = dx * dx + dy * dy;
    if (a <= 0) return col.front();
    const double bq = 2 * (fx * dx + fy * dy), cq = fx * fx + fy * fy - 1;
    const double t = (-bq + std::sqrt(std::max(0.0, bq * bq - 4 * a * cq))) / (2 * a);
    return StopsAt(pos, col, Spread(t > 0 ? 1 / t : 1, spread));
  });
}

// Pattern tiles walked over the area's box from the grid's origin, each
// the pattern's entities scaled from their container box onto the tile,
// kept inside the area.
void Drawer::TilePattern(TciCADStylePattern* p, TFRect box, const std::vector<TciDevPoint>& all,
                         const std::vector<int>& counts) {
  if (dev_.Measuring() || dev_.Pixels().empty()) {
    dev_.PolyPolygon(all, counts, true);
    return;
  }
  // Patterns whose entities fill with patterns go this deep.
  if (tiling_ >= 4) return;
  TFPoint o = p->GetPoint1(), s = p->GetSize();
  if (p->GetUnits() == sfObjectBoundingBox) {
    const double kx = (box.Right - box.Left) / 100, ky = (box.Top - box.Bottom) / 100;
    // Percentages of the box's size, scaled about the coordinates'
    // origin.
    o = {o.X * kx, o.Y * ky, 0};
    s = {s.X * kx, s.Y * ky, 0};
  }
  if (!(s.X > 0 && s.Y > 0) || !std::isfinite(s.X + s.Y + o.X + o.Y)) return;
  const double x0 = o.X + s.X * std::floor((box.Left - o.X) / s.X);
  const double y0 = o.Y + s.Y * std::floor((box.Top - o.Y) / s.Y);
  box.Left = std::min(box.Left, o.X), box.Right = std::max(box.Right, o.X);
  box.Bottom = std::min(box.Bottom, o.Y), box.Top = std::max(box.Top, o.Y);
  const double cols = std::ceil((box.Right - box.Left) / s.X), rows = std::ceil((box.Top - box.Bottom) / s.Y);
  // A pattern too fine for its area is not drawn tile by tile.
  if (!((cols + 1) * (rows + 1) <= 40000)) return;
  TFRect cb = p->GetContainerBox();
  if (IsBadRect(cb)) return;
  const double cw = cb.Right - cb.Left, ch = cb.Top - cb.Bottom;
  TFMatrix scale = cnstIdentityMat;
  scale.M[0][0] = cw > 0 ? s.X / cw : 1;
  scale.M[1][1] = ch > 0 ? s.Y / ch : 1;
  scale.M[3][0] = -cb.Left * scale.M[0][0];
  scale.M[3][1] = -cb.Bottom * scale.M[1][1];
  // The tiles are drawn over the area's pixels, then everything outside
  // the area gets back what lay there.
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (const TciDevPoint& q : all) l = std::min(l, q.X), t = std::min(t, q.Y), r = std::max(r, q.X), b = std::max(b, q.Y);
  const int px0 = std::max(dev_.ClipLeft(), int(std::floor(std::max(l, -1e9)))),
            px1 = std::min(dev_.ClipRight(), int(std::ceil(std::min(r, 1e9))));
  const int py0 = std::max(dev_.ClipTop(), int(std::floor(std::max(t, -1e9)))),
            py1 = std::min(dev_.ClipBottom(), int(std::ceil(std::min(b, 1e9))));
  if (px0 > px1 || py0 > py1) return;
  const int w = dev_.Width();
  std::vector<uint32_t>& px = dev_.Pixels();
  std::vector<uint32_t> before;
  for (int y = py0; y <= py1; ++y)
    before.insert(before.end(), px.begin() + (long(y) * w + px0), px.begin() + (long(y) * w + px1 + 1));
  const TciCADIterate saved = rec_;
  const Xf savedXf = xf_;
  const uint32_t savedPixel = pixel_;
  const std::array<int, 4> clip{dev_.ClipLeft(), dev_.ClipTop(), dev_.ClipRight(), dev_.ClipBottom()};
  const double cull[4] = {cl_, ct_, cr_, cb_};
  dev_.SetSelection(nullptr);
  dev_.SetClip(px0, py0, px1, py1);
  cl_ = px0 - 2, ct_ = py0 - 2, cr_ = px1 + 2, cb_ = py1 + 2;
  ++tiling_;
  // The tiles reach a vector picture through the area's pixels below.
  dev_.PauseVector();
  struct Back {
    Drawer& d;
    bool paused = true;
    void Resume() {
      if (paused) d.dev_.ResumeVector();
      paused = false;
    }
    ~Back() {
      --d.tiling_;
      Resume();
    }
  } back{*this};
  for (int row = 0; row <= int(rows); ++row)
    for (int column = 0; column <= int(cols); ++column) {
      TFMatrix move = cnstIdentityMat;
      move.M[3][0] = x0 + column * s.X;
      move.M[3][1] = y0 - row * s.Y;
      rec_ = saved;
      rec_.Matrix = Compose(Compose(scale, move), saved.Matrix);
      p->Iterate(conv_, [this](TciDXFEntity* e) { return Entity(e); },
                 [this](TciDXFEntity* e) { return Finish(e); });
    }
  rec_ = saved;
  xf_ = savedXf;
  pixel_ = savedPixel;
  dev_.SetPen(pixel_, dev_.PenWidth());
  pic_.SetPenWidth(1);
  dev_.SetBrush(pixel_);
  dev_.SetClip(clip[0], clip[1], clip[2], clip[3]);
  cl_ = cull[0], ct_ = cull[1], cr_ = cull[2], cb_ = cull[3];
  std::vector<uint32_t> tiles;
  for (int y = py0; y <= py1; ++y) {
    const auto row = px.begin() + (long(y) * w + px0);
    tiles.insert(tiles.end(), row, row + (px1 - px0 + 1));
    std::copy(before.begin() + long(y - py0) * (px1 - px0 + 1), before.begin() + long(y - py0 + 1) * (px1 - px0 + 1),
              row);
  }
  if (!vp_) dev_.SetSelection(pic_.SelectionMatrix);
  back.Resume();
  PaintArea(all, counts, [&](int x, int y, uint32_t) {
    return tiles[std::size_t(y - py0) * std::size_t(px1 - px0 + 1) + std::size_t(x - px0)];
  });
}

// Sutherland-Hodgman against the half plane x*ux + y*uy >= t (or <= t).
std::vector<TciDevPoint> Drawer::ClipHalf(const std::vector<TciDevPoint>& poly, double ux, double uy, double t,
                                          bool above) {
  std::vector<TciDevPoint> out;
  if (poly.empty()) return out;
  auto in = [&](const TciDevPoint& p) {
    const double v = p.X * ux + p.Y * uy;
    return above ? v >= t : v <= t;
  };
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const TciDevPoint& a = poly[i];
    const TciDevPoint& b = poly[(i + 1) % poly.size()];
    const bool ia = in(a), ib = in(b);
    if (ia) out.push_back(a);
    if (ia != ib) {
      const double va = a.X * ux + a.Y * uy, vb = b.X * ux + b.Y * uy;
      const double s = (t - va) / (vb - va);
      out.push_back({a.X + (b.X - a.X) * s, a.Y + (b.Y - a.Y) * s});
    }
  }
  return out;
}

// ---- images ----

// The area in the background colour (in every draw mode), then its
// frame. The selection matrix gets the frame only.
void Drawer::DrawWipeout(TciCADWipeout* w) {
  scratch_.clear();
  for (const TFPoint& p : w->Area()) scratch_.push_back(xf_(p));
  if (scratch_.size() < 3) return;
  dev_.SetSelection(nullptr);
  dev_.SetBrush(WinColorToPixel(pic_.GetBackgroundColor()));
  dev_.Polygon(scratch_.data(), int(scratch_.size()), true);
  dev_.SetBrush(pixel_);
  if (!vp_ && !dev_.Measuring()) dev_.SetSelection(pic_.SelectionMatrix);
  // The drawing's wipeout settings may hide the frames.
  if (frames_.Wipeout < 0) frames_.Wipeout = pic_.Converter() && pic_.Converter()->GetHideWipeouts() ? 0 : 1;
  if (frames_.Wipeout == 0) return;
  scratch_.push_back(scratch_.front());
  Path(scratch_);
}

// An image inside its clip boundary (when images are shown at all), then,
// for an image with a boundary of two points or more and while the
// drawing shows image frames, its frame: the outline it is cut to (its
// corners when clipping is off). An image with no boundary has no frame.
void Drawer::DrawImageEnt(TciDXFImageEnt* im) {
  if (pic_.ShowImages) DrawImage(im);
  if (im->ClipVertices.size() < 2) return;
  if (frames_.Image < 0) frames_.Image = !pic_.Converter() || pic_.Converter()->GetDisplayImageFrame() ? 1 : 0;
  if (frames_.Image == 0) return;
  scratch_.clear();
  if (im->ClippingOn && im->PolyPoints.size() >= 3)
    for (const TFPoint& p : im->PolyPoints) scratch_.push_back(xf_(p));
  else
    for (const TFPoint& p : {im->Point, im->Point1(), im->Point3(), im->Point2()}) scratch_.push_back(xf_(p));
  scratch_.push_back(scratch_.front());
  Path(scratch_);
}

// The picture, or its reduced copy when the image shows at a quarter of
// its pixel size or less (an eighth with crmDoubleCache) along both
// edges. Measuring needs no copy.
const platform::Bitmap& Drawer::Raster(TciDXFImageEnt* im, const platform::Bitmap& pic) {
  const TciCachingRasterMode mode = pic_.CachingRasterMode;
  if ((mode != crmCache && mode != crmDoubleCache) || dev_.Measuring()) return pic;
  const TciDevPoint o = xf_(im->Point), a = xf_(im->Point1()), b = xf_(im->Point2());
  const double d1 = std::hypot(a.X - o.X, a.Y - o.Y), d3 = std::hypot(b.X - o.X, b.Y - o.Y);
  const double w = pic.Width(), h = pic.Height();
  int kind = 0;
  if (mode == crmDoubleCache && d1 <= w / 8 && d3 <= h / 8)
    kind = 8;
  else if (d1 <= w / 4 && d3 <= h / 4)
    kind = 4;
  const platform::Bitmap* little = kind ? im->LittleFor(kind) : nullptr;
  return little && !little->Empty() ? *little : pic;
}

void Drawer::DrawImage(TciDXFImageEnt* im) {
  const auto& shown = im->Picture();
  const TFPoint p = im->Point, u = im->UVector, v = im->VVector;
  const double w = im->Size.X, h = im->Size.Y;
  const TciDevPoint o = xf_(p), ou = xf_({p.X + u.X, p.Y + u.Y, p.Z + u.Z}),
                    ov = xf_({p.X + v.X, p.Y + v.Y, p.Z + v.Z});
  // No picture: nothing (its frame is the frame rule's).
  if (!shown || shown->Empty()) return;
  const platform::Bitmap& pic = Raster(im, *shown);
  // One picture pixel spans (Size / picture size) entity pixels; rows of
  // the picture run top-down, the V vector upwards.
  const double sx = w / pic.Width(), sy = h / pic.Height();
  const TciDevPoint du{(ou.X - o.X) * sx, (ou.Y - o.Y) * sx};
  const TciDevPoint dvUp{(ov.X - o.X) * sy, (ov.Y - o.Y) * sy};
  const TciDevPoint top{o.X + dvUp.X * pic.Height(), o.Y + dvUp.Y * pic.Height()};
  const TciDevPoint dv{-dvUp.X, -dvUp.Y};
  std::vector<TciDevPoint> clip;
  if (im->ClippingOn && im->PolyPoints.size() >= 3)
    for (const TFPoint& q : im->PolyPoints) clip.push_back(xf_(q));
  // The device's pixel centres sample the picture: shift by half a pixel.
  const TciDevPoint origin{top.X - 0.5, top.Y - 0.5};
  dev_.StretchImage(pic.Bits(), pic.Width(), pic.Height(), origin, du, dv, im->GetTransparency(),
                    WinColorToPixel(im->TransparentColor), clip.empty() ? nullptr : &clip);
  // A monochrome picture on a black background: its box is inverted, so
  // that its black ink shows white; only as far as the picture itself is
  // let through (its clip boundary, the device's and viewport's clips).
  if (im->GetMnChrome() && (pic_.GetBackgroundColor() & 0xFFFFFF) == 0) {
    const TciDevPoint c[4] = {o, xf_(im->Point1()), xf_(im->Point2()), xf_(im->Point3())};
    double x0 = c[0].X, x1 = c[0].X, y0 = c[0].Y, y1 = c[0].Y;
    for (const TciDevPoint& q : c) {
      x0 = std::min(x0, q.X), x1 = std::max(x1, q.X);
      y0 = std::min(y0, q.Y), y1 = std::max(y1, q.Y);
    }
    const double lim = 1e9;
    if (std::isfinite(x0 + x1 + y0 + y1))
      dev_.InvertRect(int(std::lround(std::clamp(x0, -lim, lim))), int(std::lround(std::clamp(y0, -lim, lim))),
                      int(std::lround(std::clamp(x1, -lim, lim))) - 1, int(std::lround(std::clamp(y1, -lim, lim))) - 1,
                      clip.empty() ? nullptr : &clip);
  }
}

}  // namespace cadlib
