#include "cadlib/draw/ci_device.h"

#include <algorithm>
#include <cmath>

#include "cadlib/draw/ci_selection.h"
#include "platform/bitmap.h"
#include "platform/vector_picture.h"

namespace cadlib {

namespace {

// Coordinates beyond this many pixels outside the device are clipped in
// doubles before they are rounded.
constexpr double kGuard = 4.0;

constexpr double kPi = 3.14159265358979323846;

int RoundPx(double v) { return int(std::floor(v + 0.5)); }

platform::VectorPoint VP(const TciDevPoint& p) { return {p.X, p.Y}; }

}  // namespace

bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double left, double top,
                 double right, double bottom) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
  }
  if (!std::isfinite(t0) || !std::isfinite(t1)) return false;
  const double ox = x1, oy = y1;
  if (t1 < 1) {
    x2 = ox + t1 * dx;
    y2 = oy + t1 * dy;
  }
  if (t0 > 0) {
    x1 = ox + t0 * dx;
    y1 = oy + t0 * dy;
  }
  return true;
}

TciRasterDevice::TciRasterDevice(int width, int height, uint32_t background) {
  Resize(width, height, background);
}

void TciRasterDevice::Resize(int width, int height, uint32_t background) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(std::size_t(width_) * std::size_t(height_), background);
  ResetClip();
  ResetClipRegion();
}

void TciRasterDevice::ResizeWithoutRaster(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.clear();
  pixels_.shrink_to_fit();
  ResetClip();
  ResetClipRegion();
}

void TciRasterDevice::Fill(uint32_t pixel) {
  std::fill(pixels_.begin(), pixels_.end(), pixel);
  if (vector_ && !measuring_) {
    vector_->Width = width_, vector_->Height = height_;
    vector_->Clear(pixel);
    clipChanged_ = true;
  }
}

void TciRasterDevice::SetVector(platform::VectorPicture* picture) {
  vector_ = picture;
  clipChanged_ = true;
  if (vector_) vector_->Width = width_, vector_->Height = height_;
}

void TciRasterDevice::SyncVectorClip() {
  if (!clipChanged_) return;
  clipChanged_ = false;
  platform::VectorClip c;
  c.Left = cl_, c.Top = ct_, c.Right = cr_, c.Bottom = cb_;
  if (masked_) {
    c.Points.reserve(regionPts_.size());
    for (const TciDevPoint& p : regionPts_) c.Points.push_back(VP(p));
    c.Counts = regionCounts_;
    // No loop with an area lets nothing through.
    if (c.Counts.empty()) c.Right = c.Left - 1;
  }
  vector_->UseClip(c);
}

void TciRasterDevice::RecordImage(int w, int h, std::vector<uint32_t> argb, const TciDevPoint& origin,
                                  const TciDevPoint& du, const TciDevPoint& dv) {
  SyncVectorClip();
  vector_->Image(w, h, std::move(argb), VP(origin), VP(du), VP(dv));
}

uint32_t TciRasterDevice::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
}

void TciRasterDevice::SetClip(int left, int top, int right, int bottom) {
  cl_ = std::max(left, 0);
  ct_ = std::max(top, 0);
  cr_ = std::min(right, width_ - 1);
  cb_ = std::min(bottom, height_ - 1);
  clipChanged_ = true;
}

void TciRasterDevice::ResetClip() { SetClip(0, 0, width_ - 1, height_ - 1); }

void TciRasterDevice::Select(int x, int y) { sel_->SetPixel(x, y); }

void TciRasterDevice::SetPen(uint32_t pixel, int width) {
  pen_ = pixel;
  penWidth_ = std::clamp(width, 1, 64);
}

void TciRasterDevice::Stamp(int x, int y, uint32_t c) {
  if (penWidth_ <= 1) {
    Put(x, y, c);
    return;
  }
  // A round pen: the pixels within half the width of the centre.
  const int r = penWidth_ / 2;
  const double rr = (penWidth_ / 2.0) * (penWidth_ / 2.0);
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= rr) Put(x + dx, y + dy, c);
}

void TciRasterDevice::BeginMeasure() {
  measuring_ = true;
  mx0_ = my0_ = 1e300;
  mx1_ = my1_ = -1e300;
}

bool TciRasterDevice::EndMeasure(double& left, double& top, double& right, double& bottom) {
  measuring_ = false;
  if (mx0_ > mx1_ || my0_ > my1_) return false;
  left = mx0_, top = my0_, right = mx1_, bottom = my1_;
  return true;
}

void TciRasterDevice::Pixel(double x, double y, uint32_t pixel) {
  if (measuring_) {
    Grow(x, y);
    return;
  }
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (x < cl_ - kGuard || x > cr_ + kGuard || y < ct_ - kGuard || y > cb_ + kGuard) return;
  const uint32_t c = pixel ? pixel : pen_;
  if (Recording()) {
    // The pixel (or the pen's dot) as a square of its own.
    SyncVectorClip();
    const double h = penWidth_ <= 1 ? 0.5 : penWidth_ / 2.0;
    const double px = RoundPx(x), py = RoundPx(y);
    vector_->Fill({{px - h, py - h}, {px + h, py - h}, {px + h, py + h}, {px - h, py + h}}, {4}, c, true);
  }
  Stamp(RoundPx(x), RoundPx(y), c);
}

void TciRasterDevice::Line(double x1, double y1, double x2, double y2) { Line(x1, y1, x2, y2, true); }

void TciRasterDevice::Line(double x1, double y1, double x2, double y2, bool record) {
  if (Geometric()) {
    const TciDevPoint seg[2] = {{x1, y1}, {x2, y2}};
    GeometricPolyline(seg, 2);
    return;
  }
  if (measuring_) {
    Grow(x1, y1);
    Grow(x2, y2);
    return;
  }
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  const double g = kGuard + penWidth_;
  if (!ClipSegment(x1, y1, x2, y2, cl_ - g, ct_ - g, cr_ + g, cb_ + g)) return;
  ++lines_;
  if (record && Recording()) {
    SyncVectorClip();
    const platform::VectorPoint seg[2] = {{x1, y1}, {x2, y2}};
    vector_->Stroke(seg, 2, pen_, penWidth_);
  }
  if (pixels_.empty()) return;
  int ax = RoundPx(x1), ay = RoundPx(y1);
  const int bx = RoundPx(x2), by = RoundPx(y2);
  const int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
  const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Stamp(ax, ay, pen_);
    if (ax == bx && ay == by) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      ax += sx;
    }
    if (e2 <= dx) {
      err += dx;
      ay += sy;
    }
  }
}

void TciRasterDevice::Polyline(const TciDevPoint* pts, int count) {
  if (count <= 0) return;
  if (count == 1) {
    Pixel(pts[0].X, pts[0].Y);
    return;
  }
  if (Geometric()) {
    GeometricPolyline(pts, count);
    return;
  }
  bool whole = false;
  if (Recording()) {
    // A polyline near the device is kept whole (its joins stay joins);
    // one reaching far out goes segment by segment, each cut at the edge.
    const double mx = std::max(width_, height_) + 64.0;
    whole = true;
    for (int i = 0; i < count && whole; ++i)
      whole = pts[i].X > -mx && pts[i].X < width_ + mx && pts[i].Y > -mx && pts[i].Y < height_ + mx;
    if (whole) {
      SyncVectorClip();
      std::vector<platform::VectorPoint> v(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) v[std::size_t(i)] = VP(pts[i]);
      vector_->Stroke(v.data(), count, pen_, penWidth_);
    }
  }
  for (int i = 1; i < count; ++i) Line(pts[i - 1].X, pts[i - 1].Y, pts[i].X, pts[i].Y, !whole);
}

void TciRasterDevice::GeometricPolyline(const TciDevPoint* pts, int count) {
  std::vector<TciDevPoint> p;
  p.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(pts[i].X) || !std::isfinite(pts[i].Y)) return;
    if (p.empty() || p.back().X != pts[i].X || p.back().Y != pts[i].Y) p.push_back(pts[i]);
  }
  if (p.empty()) return;
  const uint32_t cap = capJoin_ & 0xF00u, join = capJoin_ & 0xF000u;
  const double h = penWidth_ / 2.0;
  const double g = kGuard + penWidth_;
  const double left = cl_ - g, top = ct_ - g, right = cr_ + g, bottom = cb_ + g;
  // Pieces in the pen's colour, each filled on its own (so that pieces
  // turning the other way never cancel).
  const uint32_t brush = brush_;
  brush_ = pen_;
  auto piece = [this](std::initializer_list<TciDevPoint> q) { Polygon(q.begin(), int(q.size())); };
  auto disc = [&](const TciDevPoint& c) {
    if (c.X < left || c.X > right || c.Y < top || c.Y > bottom) return;
    const int n = std::max(8, int(std::ceil(kPi * penWidth_)));
    std::vector<TciDevPoint> q(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      q[std::size_t(i)] = {c.X + h * std::cos(2 * kPi * i / n), c.Y + h * std::sin(2 * kPi * i / n)};
    Polygon(q.data(), n);
  };
  if (p.size() == 1) {
    // A dot: round, square or (flat) nothing.
    if (cap == 0) disc(p[0]);
    else if (cap == kCapSquare)
      piece({{p[0].X - h, p[0].Y - h}, {p[0].X + h, p[0].Y - h}, {p[0].X + h, p[0].Y + h}, {p[0].X - h, p[0].Y + h}});
    brush_ = brush;
    return;
  }
  const std::size_t last = p.size() - 2;
  // A path back to its first point (three corners at the least) is a
  // closed figure: no ends to cap, and a join where it closes.
  const bool closed = p.size() >= 4 && p.front().X == p.back().X && p.front().Y == p.back().Y;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    double ax = p[i].X, ay = p[i].Y, bx = p[i + 1].X, by = p[i + 1].Y;
    const double len = std::hypot(bx - ax, by - ay);
    const double ux = (bx - ax) / len, uy = (by - ay) / len;
    if (cap == kCapSquare && !closed) {
      if (i == 0) ax -= ux * h, ay -= uy * h;
      if (i == last) bx += ux * h, by += uy * h;
    }
    // Far out the segment is cut a pen's width beyond the device.
    if (!ClipSegment(ax, ay, bx, by, left, top, right, bottom)) continue;
    ++lines_;
    const double nx = -uy * h, ny = ux * h;
    piece({{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}});
  }
  if (cap == 0 && !closed) disc(p.front()), disc(p.back());
  // The join at v between the segment from `from` and the one to `to`.
  auto joinAt = [&](const TciDevPoint& from, const TciDevPoint& v, const TciDevPoint& to) {
    if (v.X < left || v.X > right || v.Y < top || v.Y > bottom) return;
    if (join == 0) {
      disc(v);
      return;
    }
    const double l0 = std::hypot(v.X - from.X, v.Y - from.Y);
    const double l1 = std::hypot(to.X - v.X, to.Y - v.Y);
    const double u0x = (v.X - from.X) / l0, u0y = (v.Y - from.Y) / l0;
    const double u1x = (to.X - v.X) / l1, u1y = (to.Y - v.Y) / l1;
    const double cross = u0x * u1y - u0y * u1x;
    if (std::fabs(cross) < 1e-12) return;  // straight on (or straight back)
    // The outer side: right of a left turn, left of a right turn.
    const double s = cross > 0 ? -1 : 1;
    const TciDevPoint o0{v.X - s * u0y * h, v.Y + s * u0x * h};
    const TciDevPoint o1{v.X - s * u1y * h, v.Y + s * u1x * h};
    // The miter's tip lies along the bisector of the two offsets, at half
    // the width over the cosine of half the turn.
    const double bx = o0.X + o1.X - 2 * v.X, by = o0.Y + o1.Y - 2 * v.Y;
    const double bl = std::hypot(bx, by);
    const double cosHalf = bl / (2 * h);
    if (join == kJoinMiter && cosHalf > 1 / kMiterLimit) {
      const double m = h / cosHalf;
      piece({v, o0, {v.X + bx / bl * m, v.Y + by / bl * m}, o1});
    } else {
      piece({v, o0, o1});
    }
  };
  // The joins between segments, and the closing corner of a figure.
  for (std::size_t i = 1; i + 1 < p.size(); ++i) joinAt(p[i - 1], p[i], p[i + 1]);
  if (closed) joinAt(p[p.size() - 2], p.front(), p[1]);
  brush_ = brush;
}

void TciRasterDevice::PolyPolyline(const std::vector<TciDevPoint>& pts, const std::vector<int>& counts) {
  std::size_t at = 0;
  for (int n : counts) {
    if (n <= 0) continue;
    if (at + std::size_t(n) > pts.size()) break;
    Polyline(pts.data() + at, n);
    at += std::size_t(n);
  }
}

void TciRasterDevice::Span(int y, double xa, double xb, uint32_t c) {
  // Pixel centres x with xa <= x < xb.
  int x0 = int(std::ceil(xa)), x1 = int(std::ceil(xb)) - 1;
  x0 = std::max(x0, cl_);
  x1 = std::min(x1, cr_);
  if (x0 > x1) return;
  if (masked_) {
    for (int x = x0; x <= x1; ++x) Put(x, y, c);
    return;
  }
  if (pixels_.empty()) return;
  uint32_t* row = pixels_.data() + std::size_t(y) * std::size_t(width_);
  std::fill(row + x0, row + x1 + 1, c);
  pixelsSet_ += x1 - x0 + 1;
  if (sel_)
    for (int x = x0; x <= x1; ++x) sel_->SetPixel(x, y);
}

void TciRasterDevice::Polygon(const TciDevPoint* pts, int count, bool alternate) {
  if (count < 3) return;
  std::vector<TciDevPoint> v(pts, pts + count);
  PolyPolygon(v, {count}, alternate);
}

template <class F>
void TciRasterDevice::Scan(const std::vector<TciDevPoint>& pts, const std::vector<int>& counts, bool alternate,
                           int y0, int y1, F&& span) {
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  double minY = 1e300, maxY = -1e300;
  std::size_t at = 0;
  for (int n : counts) {
    if (n <= 0) continue;
    if (at + std::size_t(n) > pts.size()) break;
    for (int i = 0; i < n; ++i) {
      const TciDevPoint& a = pts[at + std::size_t(i)];
      const TciDevPoint& b = pts[at + std::size_t((i + 1) % n)];
      if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y)) return;
      if (a.Y == b.Y) continue;
      if (a.Y < b.Y) edges.push_back({a.X, a.Y, b.X, b.Y, 1});
      else edges.push_back({b.X, b.Y, a.X, a.Y, -1});
      minY = std::min({minY, a.Y, b.Y});
      maxY = std::max({maxY, a.Y, b.Y});
    }
    at += std::size_t(n);
  }
  if (edges.empty()) return;
  y0 = std::max(y0, int(std::max(-1e9, std::ceil(minY))));
  y1 = std::min(y1, int(std::min(1e9, std::ceil(maxY))) - 1);
  std::vector<std::pair<double, int>> xs;
  for (int y = y0; y <= y1; ++y) {
    const double sy = y;  // the pixel centre
    xs.clear();
    for (const Edge& e : edges)
      if (sy >= e.y0 && sy < e.y1) xs.push_back({e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
    if (xs.size() < 2) continue;
    std::sort(xs.begin(), xs.end());
    if (alternate) {
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) span(y, xs[i].first, xs[i + 1].first);
    } else {
      int wind = 0;
      for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        wind += xs[i].second;
        if (wind != 0) span(y, xs[i].first, xs[i + 1].first);
      }
    }
  }
}

void TciRasterDevice::PolyPolygon(const std::vector<TciDevPoint>& pts, const std::vector<int>& counts,
                                  bool alternate) {
  if (measuring_) {
    for (const TciDevPoint& p : pts) Grow(p.X, p.Y);
    return;
  }
  if (Recording()) {
    SyncVectorClip();
    std::vector<platform::VectorPoint> v;
    v.reserve(pts.size());
    for (const TciDevPoint& p : pts) v.push_back(VP(p));
    vector_->Fill(v, counts, brush_, alternate);
  }
  if (pixels_.empty()) return;
  Scan(pts, counts, alternate, ct_, cb_, [this](int y, double xa, double xb) { Span(y, xa, xb, brush_); });
}

void TciRasterDevice::SetClipRegion(const std::vector<TciDevPoint>& pts, const std::vector<int>& counts) {
  masked_ = true;
  clipChanged_ = true;
  regionPts_ = pts;
  regionCounts_ = counts;
  if (pixels_.empty()) return;
  mask_.assign(std::size_t(width_) * std::size_t(height_), 0);
  Scan(pts, counts, true, 0, height_ - 1, [this](int y, double xa, double xb) {
    const int x0 = std::max(int(std::max(-1e9, std::ceil(xa))), 0);
    const int x1 = std::min(int(std::min(1e9, std::ceil(xb))) - 1, width_ - 1);
    if (x0 > x1) return;
    uint8_t* row = mask_.data() + std::size_t(y) * std::size_t(width_);
    std::fill(row + x0, row + x1 + 1, uint8_t(1));
  });
}

void TciRasterDevice::ResetClipRegion() {
  masked_ = false;
  clipChanged_ = true;
  regionPts_.clear();
  regionCounts_.clear();
  mask_.clear();
  mask_.shrink_to_fit();
}

void TciRasterDevice::FillRect(int left, int top, int right, int bottom) {
  if (Recording() && left <= right && top <= bottom) {
    SyncVectorClip();
    const double l = std::max(left, cl_) - 0.5, t = std::max(top, ct_) - 0.5, r = std::min(right, cr_) + 0.5,
                 b = std::min(bottom, cb_) + 0.5;
    if (l < r && t < b) vector_->Fill({{l, t}, {r, t}, {r, b}, {l, b}}, {4}, brush_, true);
  }
  for (int y = std::max(top, ct_); y <= std::min(bottom, cb_); ++y) Span(y, left, right + 1, brush_);
}

void TciRasterDevice::StretchImage(const uint32_t* image, int iw, int ih, const TciDevPoint& origin,
                                   const TciDevPoint& du, const TciDevPoint& dv, bool transparent,
                                   uint32_t key, const std::vector<TciDevPoint>* clip) {
  if (!image || iw <= 0 || ih <= 0) return;
  if (measuring_) {
    Grow(origin.X, origin.Y);
    Grow(origin.X + du.X * iw + dv.X * ih, origin.Y + du.Y * iw + dv.Y * ih);
    Grow(origin.X + du.X * iw, origin.Y + du.Y * iw);
    Grow(origin.X + dv.X * ih, origin.Y + dv.Y * ih);
    return;
  }
  const double det = du.X * dv.Y - du.Y * dv.X;
  if (std::fabs(det) < 1e-12 || !std::isfinite(det)) return;
  if (Recording() && std::size_t(iw) * std::size_t(ih) <= (std::size_t(1) << 26)) {
    std::vector<uint32_t> argb(image, image + std::size_t(iw) * std::size_t(ih));
    for (uint32_t& p : argb) p = transparent && (p & 0xFFFFFF) == (key & 0xFFFFFF) ? 0 : (p | 0xFF000000u);
    if (clip && clip->size() >= 3 && !masked_) {
      // The image's own outline clips it.
      std::vector<TciDevPoint> keepPts = regionPts_;
      std::vector<int> keepCounts = regionCounts_;
      masked_ = true;
      regionPts_ = *clip;
      regionCounts_ = {int(clip->size())};
      clipChanged_ = true;
      RecordImage(iw, ih, std::move(argb), origin, du, dv);
      masked_ = false;
      regionPts_ = std::move(keepPts);
      regionCounts_ = std::move(keepCounts);
      clipChanged_ = true;
    } else {
      RecordImage(iw, ih, std::move(argb), origin, du, dv);
    }
  }
  if (pixels_.empty()) return;
  // The device box of the four corners.
  const TciDevPoint c[4] = {origin,
                            {origin.X + du.X * iw, origin.Y + du.Y * iw},
                            {origin.X + dv.X * ih, origin.Y + dv.Y * ih},
                            {origin.X + du.X * iw + dv.X * ih, origin.Y + du.Y * iw + dv.Y * ih}};
  double l = c[0].X, r = c[0].X, t = c[0].Y, b = c[0].Y;
  for (const auto& p : c) {
    l = std::min(l, p.X), r = std::max(r, p.X), t = std::min(t, p.Y), b = std::max(b, p.Y);
  }
  const int x0 = std::max(cl_, int(std::floor(l))), x1 = std::min(cr_, int(std::ceil(r)));
  const int y0 = std::max(ct_, int(std::floor(t))), y1 = std::min(cb_, int(std::ceil(b)));
  const bool clipped = clip && clip->size() >= 3;
  auto inside = [&](double x, double y) {
    bool in = false;
    const auto& q = *clip;
    for (std::size_t i = 0, j = q.size() - 1; i < q.size(); j = i++)
      if ((q[i].Y > y) != (q[j].Y > y) && x < (q[j].X - q[i].X) * (y - q[i].Y) / (q[j].Y - q[i].Y) + q[i].X)
        in = !in;
    return in;
  };
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Solve origin + u du + v dv = (x, y) for the pixel centre.
      const double px = x - origin.X, py = y - origin.Y;
      const double u = (px * dv.Y - py * dv.X) / det, v = (du.X * py - du.Y * px) / det;
      if (u < 0 || v < 0 || u >= iw || v >= ih) continue;
      if (clipped && !inside(x, y)) continue;
      const uint32_t p = image[std::size_t(int(v)) * std::size_t(iw) + std::size_t(int(u))];
      if (transparent && (p & 0xFFFFFF) == (key & 0xFFFFFF)) continue;
      Put(x, y, p | 0xFF000000u);
    }
}

void TciRasterDevice::InvertRect(int left, int top, int right, int bottom, const std::vector<TciDevPoint>* clip) {
  if (pixels_.empty() || measuring_) return;
  const bool clipped = clip && clip->size() >= 3;
  auto inside = [&](double x, double y) {
    bool in = false;
    const auto& q = *clip;
    for (std::size_t i = 0, j = q.size() - 1; i < q.size(); j = i++)
      if ((q[i].Y > y) != (q[j].Y > y) && x < (q[j].X - q[i].X) * (y - q[i].Y) / (q[j].Y - q[i].Y) + q[i].X)
        in = !in;
    return in;
  };
  for (int y = std::max(top, ct_); y <= std::min(bottom, cb_); ++y)
    for (int x = std::max(left, cl_); x <= std::min(right, cr_); ++x) {
      const std::size_t at = std::size_t(y) * std::size_t(width_) + std::size_t(x);
      if ((masked_ && !mask_[at]) || (clipped && !inside(x, y))) continue;
      uint32_t& p = pixels_[at];
      p = (p & 0xFF000000u) | (~p & 0x00FFFFFFu);
    }
}

void TciRasterDevice::ToBitmap(platform::Bitmap& bitmap) const {
  bitmap.Assign(width_, height_, platform::TPixelFormat::pf24bit, pixels_);
}

}  // namespace cadlib
