// The CAD preview panel's view: the transform between drawing units and
// panel pixels, fitting, and the painting of the entity store.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/geometry.h"
#include "files/cadpanel/cad_panel.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

constexpr double kMmPerPixel = 0.28;

/// The integer nearest to v, halves away from zero (held within int range;
/// a value that is not a number, a damaged file's, is 0).
int Nearest(double v) {
  if (!(v == v)) return 0;
  v = std::clamp(v, -1e9, 1e9);
  return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

/// A screen coordinate as a pixel: truncated toward zero, held within int
/// range; a coordinate that is not a number (a damaged file's) is 0.
int Pixel(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

platform::TColor PanelPenColor(int n) {
  static const std::uint32_t rgb[17] = {
      0x000000, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
      0xC00080, 0xC08040, 0xFF8000, 0x80C080, 0x0080FF, 0x8040FF, 0xC0C0C0, 0x808080};
  const std::uint32_t c = n >= 0 && n <= 16 ? rgb[n] : 0;
  // TColor is 0x00BBGGRR.
  return static_cast<platform::TColor>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

// The angle step of chords along a curve of radius r pixels (for an ellipse
// its major half-axis): a chord over a step h strays r h^2 / 8 from the
// curve, kept under a quarter of a pixel; at most 20 degrees, at least a
// turn in 20,000 steps.
double ArcStep(double r) {
  const double most = 20 * kPi / 180;
  if (!(r > 0)) return most;
  return std::clamp(std::sqrt(2 / r), kTwoPi / 20000, most);
}

/// The clipped pen: keeps the last point, draws clipped segments.
class ClipPen {
 public:
  ClipPen(platform::Canvas& c, const double (&clip)[4]) : c_(c), clip_(clip) {}
  void Up(double x, double y) {
    x_ = x;
    y_ = y;
  }
  void Down(double x, double y) {
    Segment(x_, y_, x, y);
    x_ = x;
    y_ = y;
  }
  int Code(double x, double y) const {
    int c = 0;
    if (x < clip_[0]) c |= 1;
    if (x > clip_[2]) c |= 2;
    if (y < clip_[1]) c |= 4;
    if (y > clip_[3]) c |= 8;
    return c;
  }
  /// Cohen–Sutherland; draws nothing when both ends lie beyond one edge.
  bool Segment(double x1, double y1, double x2, double y2) {
    int c1 = Code(x1, y1), c2 = Code(x2, y2);
    for (int guard = 0; guard < 8 && (c1 | c2); ++guard) {
      if (c1 & c2) return false;
      const int c = c1 ? c1 : c2;
      double x = 0, y = 0;
      if (c & 8) {
        x = x1 + (x2 - x1) * (clip_[3] - y1) / (y2 - y1);
        y = clip_[3];
      } else if (c & 4) {
        x = x1 + (x2 - x1) * (clip_[1] - y1) / (y2 - y1);
        y = clip_[1];
      } else if (c & 2) {
        y = y1 + (y2 - y1) * (clip_[2] - x1) / (x2 - x1);
        x = clip_[2];
      } else {
        y = y1 + (y2 - y1) * (clip_[0] - x1) / (x2 - x1);
        x = clip_[0];
      }
      if (c == c1) {
        x1 = x;
        y1 = y;
        c1 = Code(x1, y1);
      } else {
        x2 = x;
        y2 = y;
        c2 = Code(x2, y2);
      }
    }
    if (c1 | c2) return false;
    c_.MoveTo(Pixel(x1), Pixel(y1));
    c_.LineTo(Pixel(x2), Pixel(y2));
    return true;
  }

 private:
  platform::Canvas& c_;
  const double (&clip_)[4];
  double x_ = 0, y_ = 0;
};


/// Dimensions, leader notes, arrows and balloons, built from the few values
/// the store keeps, in sizes that are multiples of DimScale.
template <typename TextFn>
class AnnotationPainter {
 public:
  AnnotationPainter(const TCADPanel& panel, ClipPen& pen, platform::Canvas& canvas, TextFn& text)
      : p_(panel), pen_(pen), c_(canvas), text_(text), s_(panel.DimScale), L_(2.5 * s_) {}

  void Paint(const TDrawBase& e) {
    const TDPoint p1 = Pt(e.P[0]), p2 = Pt(e.P[1]);
    const double len = static_cast<double>(p_.TextOf(e).size()) * 1.6 * s_;
    switch (e.Kind) {
      case PK_LINEAR_DIM: {
        const TDPoint p3 = Pt(e.P[2]);
        const TDPoint v{std::cos(e.D[0]), std::sin(e.D[0])};
        TDPoint feet[2];
        const TDPoint pts[2] = {p2, p3};
        for (int k = 0; k < 2; ++k) {
          const TDPoint& q = pts[k];
          const double d = -((q.X - p1.X) * v.X + (q.Y - p1.Y) * v.Y);
          feet[k] = Add(q, v, d);
          if (std::fabs(d) > 0.00005) {
            if (d > 0) Line(Add(q, v, s_), Add(q, v, d + 2.5 * s_));
            else Line(Add(q, v, -s_), Add(q, v, d - 2.5 * s_));
          }
        }
        DimText(p_.TextOf(e), p1, DimLine(e.T[0], e.T[1], len, p1, feet[0], feet[1]));
        break;
      }
      case PK_DIAMETER_DIM: {
        TDPoint u = Unit(p2, p1);
        if (Dist(p1, p2) < 0.00005) u = {1, 0};
        const double r = e.D[0];
        DimText(p_.TextOf(e), p1, DimLine(e.T[0], e.T[1], len, p1, Add(p2, u, r), Add(p2, u, -r)));
        break;
      }
      case PK_RADIUS_DIM:
      case PK_RADIUS_DIM2: {
        TDPoint q1 = p1;
        if (Dist(q1, p2) == 0) q1.X += 1;
        const double r = e.D[0];
        bool turned = false;
        double th;
        if (e.Kind == PK_RADIUS_DIM) {
          const TDPoint u = Unit(p2, q1);
          const TDPoint st = e.D[1] > 0 ? Add(p2, u, e.D[1]) : p2;
          const TDPoint en = Add(p2, u, r);
          th = TextAngle(st, en, turned);
          if (r < Dist(q1, p2)) {
            Line(st, en);
            Terminator(e.T[0], Add(q1, u, turned ? 0 : len), en);
          } else {
            Terminator(e.T[0], st, en);
          }
        } else {
          const TDPoint u = Unit(q1, p2);
          const TDPoint w = Add(p2, u, r);
          th = TextAngle(w, p2, turned);
          Terminator(e.T[0], Add(q1, u, -(turned ? 0 : len)), w);
        }
        DimText(p_.TextOf(e), q1, th);
        break;
      }
      case PK_CHAMFER_DIM: {
        const TDPoint p3 = Pt(e.P[2]);
        const TDPoint u = Unit(p2, p3);
        const double t = (p1.X - p2.X) * u.X + (p1.Y - p2.Y) * u.Y;
        const TDPoint x = Add(p2, u, t);
        TDPoint q1 = p1;
        if (Dist(q1, x) < 0.00005) q1 = {q1.X - 0.1 * u.Y, q1.Y + 0.1 * u.X};
        bool turned = false;
        const double th = TextAngle(x, q1, turned);
        if (!turned) Terminator(e.T[0], Add(q1, Unit(x, q1), len), x);
        else Terminator(e.T[0], q1, x);
        if (t < 0) Line(Add(p2, u, -s_), Add(x, u, -2.5 * s_));
        else if (t > Dist(p2, p3)) Line(Add(p3, u, s_), Add(x, u, 2.5 * s_));
        DimText(p_.TextOf(e), q1, th);
        break;
      }
      case PK_ANGULAR_DIM: {
        TDPoint q1 = p1;
        double r = Dist(q1, p2);
        if (r < 0.00005) {
          const double mean = (e.D[0] + e.D[1]) / 2;
          q1 = {q1.X + 0.1 * std::cos(mean), q1.Y + 0.1 * std::sin(mean)};
          r = Dist(q1, p2);
        }
        double m = std::atan2(q1.Y - p2.Y, q1.X - p2.X);
        if (m < 0) m += kTwoPi;
        const double h = static_cast<double>(p_.TextOf(e).size()) * 0.8 * s_;
        const TDPoint dir{std::cos(m), std::sin(m)};
        TDPoint base;
        double th;
        if (m < kPi) {
          base = Add(Add(q1, dir, s_), {std::cos(m + kPi / 2), std::sin(m + kPi / 2)}, h);
          th = m - kPi / 2;
        } else {
          base = Add(Add(q1, dir, -2 * s_), {std::cos(m - kPi / 2), std::sin(m - kPi / 2)}, h);
          th = m - 1.5 * kPi;
        }
        DimArc(e.T[0], e.T[1], h, q1, e.D[1], e.D[0], p2, th);
        const double ends[2] = {e.D[0], e.D[1]}, dists[2] = {e.D[2], e.D[3]};
        for (int k = 0; k < 2; ++k) {
          const TDPoint d{std::cos(ends[k]), std::sin(ends[k])};
          if (std::fabs(r - dists[k]) <= 0.2) continue;
          if (r > dists[k]) Line(Add(p2, d, dists[k] + s_), Add(p2, d, r + 2.5 * s_));
          else Line(Add(p2, d, dists[k] - s_), Add(p2, d, r - 2.5 * s_));
        }
        text_(p_.TextOf(e), base, th, 3.2 * s_);
        break;
      }
      case PK_LEADER_TEXT: {
        Terminator(e.T[0], p1, p2);
        if (p_.TextOf(e).empty()) break;
        const double w = len;
        if (p2.X <= p1.X) {
          Line(p1, {p1.X + w, p1.Y});
          text_(p_.TextOf(e), TDPoint{p1.X, p1.Y + 0.5 * s_}, 0.0, 3.2 * s_);
        } else {
          Line(p1, {p1.X - w, p1.Y});
          text_(p_.TextOf(e), TDPoint{p1.X - w, p1.Y + 0.5 * s_}, 0.0, 3.2 * s_);
        }
        break;
      }
      case PK_ARROW: Terminator(e.T[0], p1, p2); break;
      case PK_ARROW2:
        Terminator(e.T[0], Pt(e.P[2]), p2);
        Line(Pt(e.P[2]), p1);
        break;
      case PK_ARROW3:
        Terminator(e.T[0], Pt(e.P[2]), p2);
        Line(Pt(e.P[2]), Pt(e.P[3]));
        Line(Pt(e.P[3]), p1);
        break;
      case PK_BALLOON: {
        const double r = e.D[0];
        Terminator(e.T[0], Add(p1, Unit(p1, p2), r), p2);
        if (!p_.TextOf(e).empty()) {
          const double h = 2 * 1.4 * r / static_cast<double>(p_.TextOf(e).size());
          text_(p_.TextOf(e), TDPoint{p1.X - 0.7 * r, p1.Y - h / 2}, 0.0, h);
        }
        Circle(p1, r);
        break;
      }
      default: break;
    }
  }

 private:
  TDPoint Pt(std::int32_t i) const {
    TDPoint q;
    p_.GetDPoint(i, q);
    return q;
  }
  static TDPoint Add(const TDPoint& p, const TDPoint& u, double d) {
    return {p.X + d * u.X, p.Y + d * u.Y};
  }
  static double Dist(const TDPoint& a, const TDPoint& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }
  /// Unit vector from a to b; (0, 0) for a zero length.
  static TDPoint Unit(const TDPoint& a, const TDPoint& b) {
    double l = Dist(a, b);
    if (l == 0) l = 0.00001;
    return {(b.X - a.X) / l, (b.Y - a.Y) / l};
  }
  void Screen(const TDPoint& p, double& x, double& y) const {
    int ix, iy;
    p_.WorldToScreen(p.X, p.Y, ix, iy);
    x = ix;
    y = iy;
  }
  void Line(const TDPoint& a, const TDPoint& b) {
    double ax, ay, bx, by;
    Screen(a, ax, ay);
    Screen(b, bx, by);
    pen_.Segment(ax, ay, bx, by);
  }
  void Circle(const TDPoint& ctr, double r) {
    const double k = p_.Scale / kMmPerPixel, rp = r * k;
    if (!(rp > 0)) return;
    double cx, cy;
    Screen(ctr, cx, cy);
    const double step = ArcStep(rp);
    pen_.Up(cx + rp, cy);
    for (double a = step; a < kTwoPi; a += step) pen_.Down(cx + rp * std::cos(a), cy - rp * std::sin(a));
    pen_.Down(cx + rp, cy);
  }
  /// The direction's angle in [0, 2 pi), turned by -180 degrees when it
  /// lies in (90, 270] so that texts never read upside down.
  static double TextAngle(const TDPoint& from, const TDPoint& to, bool& turned) {
    double a = std::atan2(to.Y - from.Y, to.X - from.X);
    if (a < 0) a += kTwoPi;
    turned = a > kPi / 2 + 1e-12 && a <= 1.5 * kPi + 1e-12;
    return turned ? a - kPi : a;
  }
  /// The mark of `code` at T for a line arriving along `u`; ticks turn by `tick`.
  void Mark(int code, const TDPoint& t, const TDPoint& u, double tick) {
    const TDPoint b = Add(t, u, -L_);
    const TDPoint n{-u.Y, u.X};
    const TDPoint c1 = Add(b, n, 0.5 * s_), c2 = Add(b, n, -0.5 * s_);
    switch (code) {
      case 4:
      case 7: Circle(t, 0.6 * s_); break;
      case 6: {
        double x[4], y[4];
        const TDPoint q[4] = {c1, t, c2, c1};
        for (int k = 0; k < 4; ++k) Screen(q[k], x[k], y[k]);
        if (pen_.Code(x[0], y[0]) & pen_.Code(x[1], y[1]) & pen_.Code(x[2], y[2])) break;
        const platform::TPoint pts[4] = {{Pixel(x[0]), Pixel(y[0])},
                                         {Pixel(x[1]), Pixel(y[1])},
                                         {Pixel(x[2]), Pixel(y[2])},
                                         {Pixel(x[3]), Pixel(y[3])}};
        c_.Polygon(pts);
        break;
      }
      case 9:
      case 11:
        Line(t, c1);
        Line(t, c2);
        if (code == 11) Line(c1, c2);
        break;
      case 10: {
        const double a1 = tick + 1.25 * kPi, a2 = tick + 0.25 * kPi;
        Line({t.X + 1.25 * s_ * std::cos(a1), t.Y + 1.25 * s_ * std::sin(a1)},
             {t.X + 1.25 * s_ * std::cos(a2), t.Y + 1.25 * s_ * std::sin(a2)});
        break;
      }
      default: break;
    }
  }
  /// The mark at T for the line from Q, then the line.
  void Terminator(int code, const TDPoint& q, const TDPoint& t) {
    TDPoint u{-1, 0};
    if (Dist(q, t) >= 0.00005) u = Unit(q, t);
    Mark(code, t, u, std::acos(std::clamp(u.X, -1.0, 1.0)));
    Line(q, t);
  }
  /// A straight dimension line with its marks; returns the text angle.
  double DimLine(int a, int b, double len, const TDPoint& p, TDPoint f1, TDPoint f2) {
    if (Dist(p, f1) > Dist(p, f2)) {
      std::swap(f1, f2);
      std::swap(a, b);
    }
    bool turned = false;
    const double th = TextAngle(f1, f2, turned);
    const TDPoint u = Unit(f1, f2);
    const double d2 = (f2.X - f1.X) * (f2.X - f1.X) + (f2.Y - f1.Y) * (f2.Y - f1.Y);
    const double t = d2 < 0.00005 ? 0 : ((p.X - f1.X) * (f2.X - f1.X) + (p.Y - f1.Y) * (f2.Y - f1.Y)) / d2;
    const TDPoint back{-u.X, -u.Y};
    if (t >= 0 && t <= 1) {
      Line(f1, f2);
      Mark(a, f1, back, th);
      Mark(b, f2, u, th);
    } else {
      if (t > 1) Line(Add(f1, u, -4 * s_), Add(f2, u, Dist(p, f2) + (turned ? len : 0)));
      else Line(Add(f1, u, -(Dist(p, f1) + (turned ? len : 0))), Add(f2, u, 4 * s_));
      Mark(a, f1, u, th);
      Mark(b, f2, back, th);
    }
    return th;
  }
  /// Chords of the arc of radius r about c from angle a to b (a turn at most).
  void Arc(const TDPoint& ctr, double r, double a, double b) {
    if (a > b) a -= kTwoPi;
    b = std::min(b, a + kTwoPi);
    const double k = p_.Scale / kMmPerPixel, rp = r * k;
    if (!(rp > 0)) return;
    double cx, cy;
    Screen(ctr, cx, cy);
    const double step = ArcStep(rp);
    pen_.Up(cx + rp * std::cos(a), cy - rp * std::sin(a));
    for (double t = a + step; t < b; t += step) pen_.Down(cx + rp * std::cos(t), cy - rp * std::sin(t));
    pen_.Down(cx + rp * std::cos(b), cy - rp * std::sin(b));
  }
  /// A dimension arc about c through p from `start` to `end`, with its marks
  /// inside the arc when p lies within it, else outside on extended arcs.
  void DimArc(int a, int b, double h, const TDPoint& p, double end, double start,
              const TDPoint& c, double tick) {
    double r = Dist(p, c);
    if (r < 0.01) r = 0.00005;
    Arc(c, r, start, end);
    const TDPoint t1{c.X + r * std::cos(start), c.Y + r * std::sin(start)};
    const TDPoint t2{c.X + r * std::cos(end), c.Y + r * std::sin(end)};
    double phi = std::atan2(p.Y - c.Y, p.X - c.X);
    double span = end - start;
    span = AddTurnsUpTo(span, 0, kTwoPi);
    const double rel = std::remainder(phi - start, kTwoPi);
    const bool inside = (rel < 0 ? rel + kTwoPi : rel) <= span;
    const TDPoint cw1{std::sin(start), -std::cos(start)}, ccw2{-std::sin(end), std::cos(end)};
    if (inside) {
      Mark(a, t1, cw1, tick);
      Mark(b, t2, ccw2, tick);
      return;
    }
    const double cc = std::atan(4 * s_ / r), d = std::atan(h / r);
    if (Dist(p, t1) >= Dist(p, t2)) {
      Arc(c, r, start - cc, start);
      Arc(c, r, end, phi + d);
    } else {
      Arc(c, r, phi - d, start);
      Arc(c, r, end, end + cc);
    }
    Mark(a, t1, {-cw1.X, -cw1.Y}, tick);
    Mark(b, t2, {-ccw2.X, -ccw2.Y}, tick);
  }
  void DimText(const std::string& text, const TDPoint& p, double th) {
    text_(text, TDPoint{p.X + 0.5 * s_ * std::cos(th + kPi / 2), p.Y + 0.5 * s_ * std::sin(th + kPi / 2)},
          th, 3.2 * s_);
  }

  const TCADPanel& p_;
  ClipPen& pen_;
  platform::Canvas& c_;
  TextFn& text_;
  double s_, L_;
};

}  // namespace

void TCADPanel::Resize(int clientWidth, int clientHeight, int bevelWidth) {
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
  clip_[0] = clip_[1] = 2.0 * bevelWidth;
  clip_[2] = clientWidth - 2.0 * bevelWidth;
  clip_[3] = clientHeight - 2.0 * bevelWidth;
  cx_ = clientWidth / 2;
  cy_ = clientHeight / 2 + 2;
  if (!MouseAction) FitToExtents();
}

void TCADPanel::WorldToScreen(double x, double y, int& px, int& py) const {
  const double k = Scale / kMmPerPixel;
  px = Nearest(x * k + cx_ + PanX);
  py = Nearest(-y * k + cy_ + PanY);
}

void TCADPanel::ScreenToWorld(int px, int py, double& x, double& y) const {
  const double k = Scale / kMmPerPixel;
  x = (px - cx_ - PanX) / k;
  y = (cy_ + PanY - py) / k;
}

void TCADPanel::ScreenToGrid(int px, int py, double& x, double& y) const {
  ScreenToWorld(px, py, x, y);
  const double pitch = 10.0 / Scale;
  x = std::round(x / pitch) * pitch;
  y = std::round(y / pitch) * pitch;
}

bool TCADPanel::SetScale(double s) {
  if (!(s >= 0.00001 && s <= 10000)) {
    platform::Beep();
    return false;
  }
  double x, y;
  ScreenToWorld(cx_, cy_, x, y);
  Scale = s;
  const double k = Scale / kMmPerPixel;
  const double sx = x * k + cx_ + PanX, sy = -y * k + cy_ + PanY;
  PanX = cx_ - Nearest(sx - PanX);
  PanY = cy_ - Nearest(sy - PanY);
  return true;
}

void TCADPanel::FitToExtents() {
  if (count_ == 0) return;
  double x0 = 1e7, y0 = 1e7, x1 = -1e7, y1 = -1e7;
  auto widen = [&](double x, double y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  };
  auto pt = [&](std::int32_t i) { return PointAt(i); };
  for (std::int32_t i = 0; i < count_; ++i) {
    const TDrawBase& e = Entity(i);
    const TDPoint p = (e.Kind == PK_POLYLINE || e.Kind == PK_CURVE) ? TDPoint{} : pt(e.P[0]);
    switch (e.Kind) {
      case PK_POINT: widen(p.X - 1, p.Y - 1); widen(p.X + 1, p.Y + 1); break;
      case PK_LINE: widen(p.X, p.Y); widen(pt(e.P[1]).X, pt(e.P[1]).Y); break;
      case PK_CIRCLE: widen(p.X - e.D[0], p.Y - e.D[0]); widen(p.X + e.D[0], p.Y + e.D[0]); break;
      case PK_ARC: {
        const double r = e.D[0], s = e.D[1], en = e.D[2];
        widen(p.X + r * std::cos(s), p.Y + r * std::sin(s));
        widen(p.X + r * std::cos(en), p.Y + r * std::sin(en));
        for (int q = -8; q <= 8; ++q) {
          const double a = q * kPi / 2;
          if (a > s && a < en) widen(p.X + r * std::cos(a), p.Y + r * std::sin(a));
        }
        break;
      }
      case PK_ELLIPSE: {
        // The turned arc's own box, over the parameters Paint draws.
        double ex0, ey0, ex1, ey1;
        EllipseArcBox(p.X, p.Y, e.D[0], e.D[1], e.D[2], e.D[3], std::min(e.D[4], e.D[3] + kTwoPi), ex0, ey0,
                      ex1, ey1);
        widen(ex0, ey0);
        widen(ex1, ey1);
        break;
      }
      case PK_SOLID: for (int k = 0; k < 4; ++k) widen(pt(e.P[k]).X, pt(e.P[k]).Y); break;
      case PK_POLYLINE:
      case PK_CURVE:
        for (const auto& q : PointList(e.P[0])) widen(q.X, q.Y);
        break;
      case PK_TEXT:
        widen(p.X, p.Y);
        widen(p.X + static_cast<double>(TextOf(e).size()) * e.D[1] / 2, p.Y + e.D[1]);
        break;
      case PK_LEADER_TEXT:
      case PK_BALLOON: widen(p.X, p.Y); widen(pt(e.P[1]).X, pt(e.P[1]).Y); break;
      default: break;
    }
  }
  if (x1 < x0) {  // only dimensions and arrows: centre the origin, keep the scale
    PanX = PanY = 0;
    return;
  }
  const double dx = x1 - x0, dy = y1 - y0;
  const double w = (clip_[2] - clip_[0]) * kMmPerPixel, h = (clip_[3] - clip_[1]) * kMmPerPixel;
  double scale = Scale;
  if (dx > 0 || dy > 0) {
    scale = (dx == 0 || (dy > 0 && dy / h >= dx / w)) ? h / dy : w / dx;
    scale *= 0.95;
  }
  PanX = Nearest(-(x0 + dx / 2) * scale / kMmPerPixel);
  PanY = Nearest((y0 + dy / 2) * scale / kMmPerPixel - 2);
  if (scale >= 0.00001 && scale <= 10000) Scale = scale;
}

void TCADPanel::Paint(platform::Canvas& c) {
  using platform::TPenStyle;
  c.Pen.Mode = platform::TPenMode::pmCopy;
  c.Brush.Style = platform::TBrushStyle::bsSolid;
  c.Brush.Color = static_cast<platform::TColor>(Color);
  const platform::TRect all = c.ClipRect();
  c.FillRect(all);
  ClipPen pen(c, clip_);
  const double k = Scale / kMmPerPixel;
  auto px = [&](const TDPoint& p, double& sx, double& sy) {
    int ix, iy;
    WorldToScreen(p.X, p.Y, ix, iy);
    sx = ix;
    sy = iy;
  };
  if (ShowGrid) {
    const double pitch = 10.0 / Scale;
    double xl, yt, xr, yb;
    ScreenToGrid(Pixel(clip_[0]), Pixel(clip_[1]), xl, yt);
    ScreenToGrid(Pixel(clip_[2]), Pixel(clip_[3]), xr, yb);
    c.Pen.Style = TPenStyle::psSolid;
    c.Pen.Color = static_cast<platform::TColor>(GridColor);
    c.Pen.Width = 1;
    int n = 0;
    for (double x = xl - pitch; x < xr + pitch && n < 4000; x += pitch, ++n) {
      double ax, ay, bx, by;
      px({x, yt + pitch}, ax, ay);
      px({x, yb - pitch}, bx, by);
      pen.Segment(ax, ay, bx, by);
    }
    n = 0;
    for (double y = yb - pitch; y < yt + pitch && n < 4000; y += pitch, ++n) {
      double ax, ay, bx, by;
      px({xl - pitch, y}, ax, ay);
      px({xr + pitch, y}, bx, by);
      pen.Segment(ax, ay, bx, by);
    }
  }
  // A text in drawing units: written, or its box with a diagonal when it
  // would be 3 pixels high or less, or 1001 or more.
  auto drawText = [&](const std::string& text, const TDPoint& p, double th, double h) {
    if (text.empty()) return;
    double sx, sy;
    px(p, sx, sy);
    const double H = h * k, W = static_cast<double>(text.size()) * H / 2;
    const double tlx = sx + H * std::cos(th + kPi / 2), tly = sy - H * std::sin(th + kPi / 2);
    const double trx = tlx + W * std::cos(th), try_ = tly - W * std::sin(th);
    const double brx = sx + W * std::cos(th), bry = sy - W * std::sin(th);
    if (pen.Code(sx, sy) & pen.Code(tlx, tly) & pen.Code(trx, try_) & pen.Code(brx, bry)) return;
    const int N = Nearest(h * Scale / kMmPerPixel);
    if (N > 3 && N < 1001) {
      double a = th;
      if (a < 0) a += kTwoPi;
      c.Font.Name = platform::Jp("ＭＳ ゴシック");
      c.Font.Height = N;
      c.Font.Escapement = Nearest(a * 180 / kPi * 10);
      c.Font.Charset = platform::SHIFTJIS_CHARSET;
      c.Font.FixedPitch = true;
      c.Font.Bold = c.Font.Italic = c.Font.Underline = c.Font.StrikeOut = false;
      c.SetTextAlign(platform::TA_BASELINE | platform::TA_LEFT);
      c.Brush.Style = platform::TBrushStyle::bsClear;
      c.TextOut(Nearest(sx), Nearest(sy), text);
    } else {
      const auto style = c.Pen.Style;
      c.Pen.Style = TPenStyle::psDashDotDot;
      pen.Segment(sx, sy, tlx, tly);
      pen.Segment(tlx, tly, trx, try_);
      pen.Segment(trx, try_, brx, bry);
      pen.Segment(brx, bry, sx, sy);
      pen.Segment(tlx, tly, brx, bry);
      c.Pen.Style = style;
    }
  };
  AnnotationPainter<decltype(drawText)> annotations(*this, pen, c, drawText);
  for (std::int32_t i = 0; i < count_; ++i) {
    const TDrawBase& e = Entity(i);
    c.Pen.Style = e.LineType <= 4 ? static_cast<TPenStyle>(e.LineType) : TPenStyle::psSolid;
    c.Pen.Color = PanelPenColor(e.Color);
    c.Font.Color = c.Pen.Color;
    c.Pen.Width = 1;
    double ax, ay, bx, by;
    switch (e.Kind) {
      case PK_POINT: {
        px(PointAt(e.P[0]), ax, ay);
        if (pen.Code(ax, ay)) break;
        const int x = Pixel(ax), y = Pixel(ay);
        c.MoveTo(x - 1, y + 1);
        c.LineTo(x - 1, y - 1);
        c.LineTo(x + 1, y - 1);
        c.LineTo(x + 1, y + 1);
        c.LineTo(x - 1, y + 1);
        break;
      }
      case PK_LINE:
        px(PointAt(e.P[0]), ax, ay);
        px(PointAt(e.P[1]), bx, by);
        pen.Segment(ax, ay, bx, by);
        break;
      case PK_CIRCLE:
      case PK_ARC: {
        px(PointAt(e.P[0]), ax, ay);
        const double r = e.D[0] * k;
        if (!(r > 0) || ax + r < clip_[0] || ax - r > clip_[2] || ay + r < clip_[1] ||
            ay - r > clip_[3])
          break;
        const double step = ArcStep(r);
        const double s = e.Kind == PK_ARC ? e.D[1] : 0.0;
        const double en = e.Kind == PK_ARC ? std::min(e.D[2], s + kTwoPi) : kTwoPi;
        pen.Up(ax + r * std::cos(s), ay - r * std::sin(s));
        for (double a = s + step; a < en; a += step) pen.Down(ax + r * std::cos(a), ay - r * std::sin(a));
        pen.Down(ax + r * std::cos(en), ay - r * std::sin(en));
        break;
      }
      case PK_ELLIPSE: {
        const TDPoint ctr = PointAt(e.P[0]);
        const double rot = e.D[0], a = e.D[1], b = e.D[2], s = e.D[3];
        const double en = std::min(e.D[4], s + kTwoPi);
        const double step = ArcStep(std::max(std::fabs(a), std::fabs(b)) * k);
        auto at = [&](double t) {
          const double x = a * std::cos(t), y = b * std::sin(t);
          double sx, sy;
          px({ctr.X + x * std::cos(rot) - y * std::sin(rot),
              ctr.Y + x * std::sin(rot) + y * std::cos(rot)}, sx, sy);
          return std::pair{sx, sy};
        };
        auto p0 = at(s);
        pen.Up(p0.first, p0.second);
        for (double t = s + step;; t += step) {
          const bool last = t >= en;
          const auto q = at(last ? en : t);
          pen.Down(q.first, q.second);
          if (last) break;
        }
        break;
      }
      case PK_SOLID:
      case PK_POLYLINE: {
        std::vector<platform::TPoint> pts;
        int codes = ~0;
        bool inside = false;
        auto add = [&](const TDPoint& p) {
          double sx, sy;
          px(p, sx, sy);
          const int code = pen.Code(sx, sy);
          codes &= code;
          inside |= code == 0;
          pts.push_back({Pixel(sx), Pixel(sy)});
        };
        if (e.Kind == PK_SOLID)
          for (int q = 0; q < 4; ++q) add(PointAt(e.P[q]));
        else
          for (const auto& p : PointList(e.P[0])) add(p);
        if (pts.empty() || (e.Kind == PK_SOLID ? codes != 0 : !inside)) break;
        c.Brush.Style = platform::TBrushStyle::bsSolid;
        c.Brush.Color = c.Pen.Color;
        c.Polygon(pts);
        c.Brush.Style = platform::TBrushStyle::bsClear;
        break;
      }
      case PK_CURVE: {
        const auto& list = PointList(e.P[0]);
        const std::size_t n = list.size();
        if (n < 2) break;
        std::vector<TDPoint> w;
        if (e.T[0]) {
          w.push_back(list[n - 2]);
          w.push_back(list[n - 1]);
          w.insert(w.end(), list.begin(), list.end());
          w.push_back(list[0]);
          w.push_back(list[1]);
        } else {
          w.push_back(list[0]);
          w.insert(w.end(), list.begin(), list.end());
          w.push_back(list[n - 1]);
        }
        const std::size_t first = e.T[0] ? 2 : 1, spans = e.T[0] ? n : n - 1;
        auto unit = [](double x, double y) {
          const double l = std::hypot(x, y);
          return l > 0 ? TDPoint{x / l, y / l} : TDPoint{0, 0};
        };
        for (std::size_t sp = 0; sp < spans; ++sp) {
          const TDPoint n0 = w[first + sp - 1], A = w[first + sp], B = w[first + sp + 1],
                        n1 = w[first + sp + 2];
          const double len = 0.3 * std::hypot(B.X - A.X, B.Y - A.Y);
          const TDPoint u0 = unit(B.X - n0.X, B.Y - n0.Y), u1 = unit(A.X - n1.X, A.Y - n1.Y);
          const TDPoint c1{A.X + len * u0.X, A.Y + len * u0.Y}, c2{B.X + len * u1.X, B.Y + len * u1.Y};
          double sx, sy;
          px(A, sx, sy);
          pen.Up(sx, sy);
          for (int t20 = 1; t20 <= 20; ++t20) {
            const double t = t20 / 20.0, m = 1 - t;
            const TDPoint q{m * m * m * A.X + 3 * t * m * m * c1.X + 3 * t * t * m * c2.X + t * t * t * B.X,
                            m * m * m * A.Y + 3 * t * m * m * c1.Y + 3 * t * t * m * c2.Y + t * t * t * B.Y};
            px(q, sx, sy);
            pen.Down(sx, sy);
          }
        }
        break;
      }
      case PK_TEXT:
        drawText(TextOf(e), PointAt(e.P[0]), e.D[0], e.D[1]);
        break;
      default: annotations.Paint(e); break;
    }
  }
}

}  // namespace qz
