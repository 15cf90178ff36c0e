#include "render/screen_primitives.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "render/render_state.h"
#include "render/screen_pen.h"
#include "render/view_transform.h"
#include "appstate/settings_state.h"

namespace qz {

namespace {

// A window position rounded half away from zero once more, to a pixel.
int Round2(double v) { return Trunc(v >= 0 ? v + 0.5 : v - 0.5); }

constexpr double kDeg = kPi / 180.0;

// Cosine and sine of t as std::cos and std::sin give them, with the two
// angles a whole circle or ellipse starts and ends at (0 and 2 pi) looked
// up instead of worked out again for every one.
struct TurnEnds {
  double c2pi, s2pi;
};
const TurnEnds& FullTurnEnds() {
  static const TurnEnds ends = [] {
    volatile double t = kTwoPi;  // worked out as at run time, not folded
    const double v = t;
    return TurnEnds{std::cos(v), std::sin(v)};
  }();
  return ends;
}
inline void CosSin(double t, double& c, double& s) {
  if (t == 0 && !std::signbit(t)) {
    c = 1, s = 0;
  } else if (t == kTwoPi) {
    const TurnEnds& ends = FullTurnEnds();
    c = ends.c2pi, s = ends.s2pi;
  } else {
    c = std::cos(t), s = std::sin(t);
  }
}

// The Bernstein weights of the steps i / 20 (i = 0 .. 20) of a cubic span,
// worked out once as BezierPoint works them out.
struct SpanWeights {
  double w[21][4];
};
const SpanWeights& CurveStepWeights() {
  static const SpanWeights weights = [] {
    SpanWeights k{};
    for (int i = 0; i <= 20; ++i) {
      const double t = i * 0.05;
      const double u = 1 - t;
      k.w[i][0] = u * u * u;
      k.w[i][1] = 3 * t * u * u;
      k.w[i][2] = 3 * t * t * u;
      k.w[i][3] = t * t * t;
    }
    return k;
  }();
  return weights;
}
// BezierPoint(b, i * 0.05), the same sums in the same order.
inline tgDPoint CurveStep(const std::array<tgDPoint, 4>& b, const double* w) {
  return {w[0] * b[0].x + w[1] * b[1].x + w[2] * b[2].x + w[3] * b[3].x,
          w[0] * b[0].y + w[1] * b[1].y + w[2] * b[2].y + w[3] * b[3].y};
}

std::atomic<bool> g_small_shapes_as_dots{true};

// Where a shape whose points all lie in the window box [x0, x1] x [y0, y1]
// (pixels, under one pixel each way) can be drawn without stepping it:
// 0 when it must be stepped, 1 when its stepping would set no pixel at all
// (every point falls in one pixel, and a one-pixel line leaves out its end
// pixel), 2 when one dot stands for it. Only thin copying pens that draw
// straight through the canvas qualify, and only boxes wholly inside the
// view, where no step is cut or left out.
int SmallShapeForm(TMDIChild& window, double x0, double y0, double x1, double y1) {
  if (!g_small_shapes_as_dots.load(std::memory_order_relaxed)) return 0;
  if (!(x1 - x0 < 1 && y1 - y0 < 1)) return 0;  // also NaN
  const auto& clip = window.ClipRect;
  if (x0 < clip[0] || x1 > clip[2] || y0 < clip[1] || y1 > clip[3]) return 0;
  ScreenRenderer& r = RendererOf(window);
  const platform::Canvas& c = *r.Canvas;
  if (*r.PenWidth != 1 || *r.PenLineType == 5 || c.Pen.Width > 1 ||
      c.Pen.Mode != platform::TPenMode::pmCopy)
    return 0;
  return Trunc(x0) == Trunc(x1) && Trunc(y0) == Trunc(y1) ? 1 : 2;
}

// The dot that stands for a shape under a pixel: the pixel of its first
// point, which its full drawing sets too (the first step leaving that pixel
// starts on it), in the pen's first pattern pixel as that step would.
void DrawShapeDot(TMDIChild& window, double x, double y) {
  PenMoveTo(window, x, y);
  RendererOf(window).Canvas->LineTo(Trunc(x) + 1, Trunc(y));
  PenMoveTo(window, x, y);
}

std::atomic<bool> g_steps_as_polylines{true};

// Whether the steps of a shape whose points all lie in the window box
// [x0, x1] x [y0, y1] may go to the canvas as one polyline: every step is
// inside the view (none is cut or left out) and a thin solid pen copies
// onto the canvas, which then sets the pixels the steps' lines set one by
// one (each leaves out its end pixel, which the next starts on).
bool StepsAsPolyline(TMDIChild& window, double x0, double y0, double x1, double y1) {
  if (!g_steps_as_polylines.load(std::memory_order_relaxed)) return false;
  const auto& clip = window.ClipRect;
  if (!(x0 >= clip[0] && x1 <= clip[2] && y0 >= clip[1] && y1 <= clip[3])) return false;
  ScreenRenderer& r = RendererOf(window);
  const platform::Canvas& c = *r.Canvas;
  return *r.PenLineType == 0 && *r.PenWidth == 1 && c.Pen.Style == platform::TPenStyle::psSolid &&
         c.Pen.Width <= 1 && c.Pen.Mode == platform::TPenMode::pmCopy;
}

// The points of one polyline as canvas points, a step within the pixel of
// the one before it left out (its line would set nothing). Every step is
// written and the count moves on only for a new pixel: no branch on it,
// which small shapes' steps would take at random. The points live in a
// buffer of the thread's that only grows, made large enough at the start
// for the steps the caller announces.
class PolylinePoints {
 public:
  PolylinePoints(platform::TPoint first, std::size_t steps) {
    std::vector<platform::TPoint>& buffer = Buffer();
    if (buffer.size() < steps + 1) buffer.resize(std::max<std::size_t>(64, 2 * steps + 1));
    at_ = buffer.data();
    at_[0] = first;
    last_ = first;
    n_ = 1;
  }
  // At most the announced count of steps.
  [[gnu::always_inline]] void Step(double x, double y) {
    const platform::TPoint p{Trunc(x), Trunc(y)};
    at_[n_] = p;
    n_ += static_cast<std::size_t>((p.x != last_.x) | (p.y != last_.y));
    last_ = p;  // equal to the last point kept when this one is not
  }
  // Step for a point known to lie in the view (a shape whose box does): far
  // inside the range Trunc holds coordinates to, where it is the plain
  // conversion, so it needs none of Trunc's tests.
  // A damaged shape's step can still be NaN (an infinite angle, a NaN
  // control point the box's min and max passed over): that one goes
  // through Trunc's tests.
  [[gnu::always_inline]] void StepInView(double x, double y) {
    if (!(x == x) || !(y == y)) [[unlikely]] {
      Step(x, y);
      return;
    }
    const platform::TPoint p{static_cast<int>(x), static_cast<int>(y)};
    at_[n_] = p;
    n_ += static_cast<std::size_t>((p.x != last_.x) | (p.y != last_.y));
    last_ = p;
  }
  std::span<const platform::TPoint> Points() const { return {at_, n_}; }
  platform::TPoint Last() const { return last_; }

 private:
  static std::vector<platform::TPoint>& Buffer() {
    thread_local std::vector<platform::TPoint> buffer;
    return buffer;
  }
  platform::TPoint* at_ = nullptr;
  platform::TPoint last_{};
  std::size_t n_ = 0;
};

// Collects the steps of one polyline and draws them with one canvas call.
class StepPolyline {
 public:
  StepPolyline(TMDIChild& window, double x, double y, std::size_t steps)
      : canvas_(*RendererOf(window).Canvas),
        points_((PenMoveTo(window, x, y), canvas_.PenPos()), steps) {}
  // The shape's box lies in the view (StepsAsPolyline), so every step does.
  [[gnu::always_inline]] void Step(double x, double y) { points_.StepInView(x, y); }
  void Draw() {
    canvas_.Polyline(points_.Points());
    const platform::TPoint last = points_.Last();
    canvas_.MoveTo(last.x, last.y);
  }

 private:
  platform::Canvas& canvas_;
  PolylinePoints points_;
};

// (cos, sin) of a start turned 0 .. n times by a fixed rotation (cs, ss),
// each from the one before as c' = c cs - s ss, s' = s cs + c ss: element
// i of c and s. The recurrence is one long chain of dependent sums, so the
// turns from angle 0 (those of every whole circle and ellipse, the same for
// all of one step) are kept for the last few rotations and worked out once;
// turns from other starts go to a buffer of the thread's. Either way the
// values are those of the recurrence, to the last bit.
struct Turns {
  const double* c;
  const double* s;
};
Turns TurnSequence(double c0, double s0, double cs, double ss, int n) {
  struct Sequence {
    double cs = 0, ss = 0;
    std::vector<double> c, s;
  };
  auto extend = [&](Sequence& q) {
    std::size_t have = q.c.size();
    if (have > static_cast<std::size_t>(n)) return;
    q.c.resize(static_cast<std::size_t>(n) + 1);
    q.s.resize(static_cast<std::size_t>(n) + 1);
    if (have == 0) q.c[0] = c0, q.s[0] = s0, have = 1;
    double c = q.c[have - 1], s = q.s[have - 1];
    for (std::size_t i = have; i <= static_cast<std::size_t>(n); ++i) {
      const double t = c * cs - s * ss;
      s = s * cs + c * ss;
      c = t;
      q.c[i] = c;
      q.s[i] = s;
    }
  };
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  // Kept up to a turn of the finest step (ranges far beyond a turn are rare).
  if (same(c0, 1.0) && same(s0, 0.0) && n <= 20000) {
    constexpr std::size_t kKept = 8;
    thread_local std::array<Sequence, kKept> kept;
    thread_local std::size_t next = 0;
    Sequence* q = nullptr;
    for (Sequence& k : kept)
      if (!k.c.empty() && same(k.cs, cs) && same(k.ss, ss)) q = &k;
    if (!q) {
      q = &kept[next];
      next = (next + 1) % kKept;
      q->cs = cs, q->ss = ss;
      q->c.clear(), q->s.clear();
    }
    extend(*q);
    return {q->c.data(), q->s.data()};
  }
  thread_local Sequence scratch;
  scratch.c.clear(), scratch.s.clear();
  extend(scratch);
  return {scratch.c.data(), scratch.s.data()};
}

// The count of an ellipse's steps i = 1, 2, ... from parameter s by `step`
// before its end e: those with s + step (i + 1) <= e + 0.00005, which holds
// for a first run of i only, and at most 99,999 (a range far beyond one
// turn, or infinite, stops there).
int EllipseStepCount(double s, double e, double step) {
  constexpr int kMost = 99999;
  auto more = [&](int i) { return s + step * (i + 1) <= e + 0.00005; };
  const double guess = (e + 0.00005 - s) / step - 1;  // NaN: no step
  int n = guess >= 1 ? (guess < kMost ? static_cast<int>(guess) : kMost) : 0;
  while (n > 0 && !more(n)) --n;
  while (n < kMost && more(n + 1)) ++n;
  return n;
}

// A box widened by what rounding may add to points computed inside it.
void WidenForRounding(double& x0, double& y0, double& x1, double& y1) {
  const double m = 1e-9 * (1 + std::max({std::fabs(x0), std::fabs(y0), std::fabs(x1), std::fabs(y1)}));
  x0 -= m, y0 -= m, x1 += m, y1 += m;
}

// The boundary angle (1: 90, 2: 180, 3: 270, 4: 0 degrees) after quadrant q
// widens the box of a circle of radius r about (cx, cy) in window pixels.
void PassBoundary(int q, double cx, double cy, double r, double& left, double& top,
                  double& right, double& bottom) {
  switch (q) {
    case 1: top = cy - r; break;
    case 2: left = cx - r; break;
    case 3: bottom = cy + r; break;
    default: right = cx + r; break;
  }
}

// Room for the pieces of one arc that a view box can see: the circle's cuts
// with the box's four lines leave at most five pieces inside (the one
// through angle 0 split in two), each met at most twice along one turn
// from the start.
constexpr int kMaxArcRuns = 12;

// Chords 1 .. n + 1 of an arc of radius R about (cx, cy) from angle s in
// steps of `step` (chord i ends at s + i step, the last at the arc's end):
// writes the runs of them [first, last] that may touch the view box `clip`
// widened by the chords' sagitta and a pixel, in order, and returns their
// count. Chords beyond it lie entirely outside the view.
int VisibleChordRuns(double cx, double cy, double R, const std::array<double, 4>& clip, double s,
                     double step, int n, int* runs) {
  const double grow = R * (1 - std::cos(step / 2)) + 2;
  const double box[4] = {clip[0] - grow, clip[1] - grow, clip[2] + grow, clip[3] + grow};
  // Angles where the circle crosses the box's lines, in [0, 2 pi).
  double cuts[10];
  int count = 0;
  auto add = [&](double a) {
    a = std::fmod(a, kTwoPi);
    if (a < 0) a += kTwoPi;
    cuts[count++] = a;
  };
  for (int k = 0; k < 2; ++k) {
    const double c = (box[2 * k] - cx) / R;  // x = left, right: cos a = c
    if (c > -1 && c < 1) add(std::acos(c)), add(-std::acos(c));
    const double v = (cy - box[2 * k + 1]) / R;  // y = top, bottom: sin a = v
    if (v > -1 && v < 1) add(std::asin(v)), add(kPi - std::asin(v));
  }
  cuts[count++] = 0;
  cuts[count++] = kTwoPi;
  for (int a = 1; a < count; ++a)  // a handful: insertion sort
    for (int b = a; b > 0 && cuts[b] < cuts[b - 1]; --b) std::swap(cuts[b], cuts[b - 1]);
  // Pieces of the circle between cuts whose middles are inside the box,
  // as chord ranges measured from the start.
  const double span = std::min(step * (n + 1), kTwoPi);
  int found = 0;
  int pieces[2 * kMaxArcRuns];
  auto take = [&](double u0, double u1) {  // offsets from s
    u0 = std::max(u0, 0.0);
    u1 = std::min(u1, span);
    if (u0 > u1 || found == kMaxArcRuns) return;
    const int first = std::max(1, static_cast<int>(u0 / step) + 1);
    const int last = std::min(n + 1, static_cast<int>(u1 / step) + 1);
    if (first > last) return;
    pieces[2 * found] = first;
    pieces[2 * found + 1] = last;
    ++found;
  };
  for (int k = 0; k + 1 < count; ++k) {
    const double a0 = cuts[k], a1 = cuts[k + 1];
    if (!(a1 > a0)) continue;
    const double m = (a0 + a1) / 2;
    const double x = cx + R * std::cos(m), y = cy - R * std::sin(m);
    if (x < box[0] || x > box[2] || y < box[1] || y > box[3]) continue;
    // The piece at its place after the start, and one turn earlier.
    double u0 = std::fmod(a0 - s, kTwoPi);
    if (u0 < 0) u0 += kTwoPi;
    take(u0, u0 + (a1 - a0));
    take(u0 - kTwoPi, u0 - kTwoPi + (a1 - a0));
  }
  // In order along the arc, overlapping or touching runs joined: no chord
  // is drawn twice (a second stroke would undo the first with an XOR pen).
  for (int a = 1; a < found; ++a)
    for (int b = a; b > 0 && pieces[2 * b] < pieces[2 * b - 2]; --b) {
      std::swap(pieces[2 * b], pieces[2 * b - 2]);
      std::swap(pieces[2 * b + 1], pieces[2 * b - 1]);
    }
  int out = 0;
  for (int a = 0; a < found; ++a) {
    if (out > 0 && pieces[2 * a] <= runs[2 * out - 1] + 1) {
      runs[2 * out - 1] = std::max(runs[2 * out - 1], pieces[2 * a + 1]);
      continue;
    }
    runs[2 * out] = pieces[2 * a];
    runs[2 * out + 1] = pieces[2 * a + 1];
    ++out;
  }
  return out;
}

}  // namespace

void SetSmallShapesAsDots(bool on) { g_small_shapes_as_dots.store(on, std::memory_order_relaxed); }
void SetStepsAsPolylines(bool on) { g_steps_as_polylines.store(on, std::memory_order_relaxed); }

bool DrawLine(TMDIChild& window, double x1, double y1, double x2, double y2) {
  ScreenPoint a = WorldToScreen(window, x1, y1);
  ScreenPoint b = WorldToScreen(window, x2, y2);
  if (!ClipLine(window, a.x, a.y, b.x, b.y)) return false;
  PenMoveTo(window, a.x, a.y);
  PenLineTo(window, b.x, b.y);
  return true;
}

void DrawRect(TMDIChild& window, double x1, double y1, double x2, double y2) {
  DrawLine(window, x1, y1, x2, y1);
  DrawLine(window, x2, y1, x2, y2);
  DrawLine(window, x1, y2, x2, y2);
  DrawLine(window, x1, y1, x1, y2);
}

bool DrawArc(TMDIChild& window, double cx0, double cy0, double radius, double s, double e) {
  const ScreenPoint c = WorldToScreen(window, cx0, cy0);
  const double cx = c.x, cy = c.y;
  const double R = radius * window.Scale * kPixelsPerMm;
  if (!(R > 0)) return false;
  const auto& clip = window.ClipRect;
  // A circle wholly beside the view: its arc is too, whatever its angles.
  if (cx + R < clip[0] || cx - R > clip[2] || cy + R < clip[1] || cy - R > clip[3]) return false;
  double cos_s, sin_s, cos_e, sin_e;
  CosSin(s, cos_s, sin_s);
  CosSin(e, cos_e, sin_e);
  const double sx = cx + R * cos_s, sy = cy - R * sin_s;
  const double ex = cx + R * cos_e, ey = cy - R * sin_e;

  double left = std::min(sx, ex), right = std::max(sx, ex);
  double top = std::min(sy, ey), bottom = std::max(sy, ey);
  const double s1 = s < 0 ? s + kTwoPi : s;
  const double e1 = e < 0 ? e + kTwoPi : e;
  const int qs = Trunc(s1 * 2 / kPi + 1);
  int qe = Trunc(e1 * 2 / kPi + 1);
  if (qe > 4) qe = 4;
  if (qs >= 1 && qs <= 4 && qe >= 1) {
    if (qs != qe) {
      for (int q = qs; q != qe; q = q % 4 + 1) PassBoundary(q, cx, cy, R, left, top, right, bottom);
    } else if (std::fabs(e - s) > kPi) {
      left = cx - R, right = cx + R, top = cy - R, bottom = cy + R;
    }
  }
  if (right < clip[0] || left > clip[2] || bottom < clip[1] || top > clip[3]) return false;

  ScreenRenderer& r = RendererOf(window);
  platform::Canvas& canvas = *r.Canvas;
  if (R < 1) {
    PenMoveTo(window, cx, cy);
    PenLineTo(window, cx + 1, cy);
    return true;
  }
  const int line_type = *r.PenLineType;
  if (R >= 16 && R < 160 && line_type < 5 && *r.PenWidth == 1 &&
      canvas.Pen.Mode != platform::TPenMode::pmNotXor) {
    static constexpr platform::TPenStyle kStyles[5] = {
        platform::TPenStyle::psSolid, platform::TPenStyle::psDash, platform::TPenStyle::psDot,
        platform::TPenStyle::psDashDot, platform::TPenStyle::psDashDotDot};
    canvas.Pen.Style = kStyles[line_type < 0 ? 0 : line_type];
    if (std::fabs(s - e) >= 0.087) {
      // The canvas's box leaves out its right and bottom edges: the pixels
      // of cx + R and cy + R are inside it.
      canvas.Arc(Trunc(cx - R), Trunc(cy - R), Trunc(cx + R) + 1, Trunc(cy + R) + 1, Trunc(sx),
                 Trunc(sy), Trunc(ex), Trunc(ey));
    } else {
      PenMoveTo(window, sx, sy);
      PenLineTo(window, ex, ey);
    }
    return true;
  }
  // The chord step by radius, with its rotation worked out once.
  struct ChordStep {
    double step, cs, ss;
  };
  static const std::array<ChordStep, 6> kSteps = [] {
    std::array<ChordStep, 6> t{};
    const double degrees[6] = {10, 2, 1, 0.5, 0.25, 0.125};
    for (std::size_t k = 0; k < t.size(); ++k) {
      const double step = degrees[k] * kDeg;
      t[k] = {step, std::cos(step), std::sin(step)};
    }
    return t;
  }();
  const ChordStep& chord =
      kSteps[R < 16 ? 0 : R < 3200 ? 1 : R < 6400 ? 2 : R < 12800 ? 3 : R < 25600 ? 4 : 5];
  const double step = chord.step;
  // A damaged element's range may run far beyond one turn, or be infinite:
  // the chords stop after one turn, then the end is joined. Chord ends
  // 1 .. n lie at s + i step (angles counted from the start rather than
  // summed); a step that would land on the end within rounding is left to
  // the final chord, n + 1, to the end itself.
  const int max_steps = static_cast<int>(kTwoPi / step + 0.5);
  int n = 0;
  {
    const double span = e - 1e-9 - s;
    if (span > 0 && span < kTwoPi + step) n = std::min(max_steps, static_cast<int>(span / step));
    while (n > 0 && !(s + step * n < e - 1e-9)) --n;
    while (n < max_steps && s + step * (n + 1) < e - 1e-9) ++n;
  }
  // The chords that can reach the view: all, or where the circle passes the
  // view box widened by the chord's sagitta and a pixel.
  int runs[2 * kMaxArcRuns];
  int run_count = 0;
  const bool inside = cx - R >= clip[0] && cx + R <= clip[2] && cy - R >= clip[1] && cy + R <= clip[3];
  if (inside || !(e > s && e - s <= kTwoPi + 1e-9))  // a reversed range is one chord across
    runs[0] = 1, runs[1] = n + 1, run_count = 1;
  else
    run_count = VisibleChordRuns(cx, cy, R, clip, s, step, n, runs);
  // The chord ends turn by the step's rotation from one direct evaluation
  // per run; rounding cannot build up over a turn's 2,880 steps to anything
  // near a pixel.
  const double cs = chord.cs, ss = chord.ss;
  // A thin solid pen copying onto the canvas draws a run's chords as one
  // polyline: the same pixels (each chord leaves out its end pixel, which
  // the next one starts on) for one canvas call instead of one a chord.
  const bool polyline = *r.PenLineType == 0 && *r.PenWidth == 1 &&
                        canvas.Pen.Style == platform::TPenStyle::psSolid && canvas.Pen.Width <= 1 &&
                        canvas.Pen.Mode == platform::TPenMode::pmCopy;
  for (int k = 0; k < run_count; ++k) {
    const int first = runs[2 * k], last = runs[2 * k + 1];
    double ca = cos_s, sa = sin_s;
    if (first > 1) {
      ca = std::cos(s + step * (first - 1));
      sa = std::sin(s + step * (first - 1));
    }
    PenMoveTo(window, cx + R * ca, cy - R * sa);  // (sx, sy) for the first chord
    // Chords first .. last; those up to n end on the circle, the one past n
    // (the last when last is n + 1) at the arc's end.
    const int turns = std::min(last, n) - first + 1;
    const Turns t = TurnSequence(ca, sa, cs, ss, std::max(turns, 0));
    const bool to_end = last > n;
    if (polyline) {
      // A chord within one pixel sets nothing: its end is left out.
      PolylinePoints points(canvas.PenPos(), static_cast<std::size_t>(last - first + 1));
      if (inside)  // the circle's box lies in the view
        for (int j = 1; j <= turns; ++j) points.StepInView(cx + R * t.c[j], cy - R * t.s[j]);
      else
        for (int j = 1; j <= turns; ++j) points.Step(cx + R * t.c[j], cy - R * t.s[j]);
      if (to_end) points.Step(ex, ey);
      canvas.Polyline(points.Points());
      const platform::TPoint end = points.Last();
      canvas.MoveTo(end.x, end.y);
      continue;
    }
    for (int j = 1; j <= turns; ++j) PenLineTo(window, cx + R * t.c[j], cy - R * t.s[j]);
    if (to_end) PenLineTo(window, ex, ey);
  }
  return true;
}

bool DrawEllipse(TMDIChild& window, double cx0, double cy0, double rotation, double majorAxis,
                 double minorAxis, double s, double e) {
  const ScreenPoint c = WorldToScreen(window, cx0, cy0);
  const double k = window.Scale * kPixelsPerMm;
  const double a = majorAxis * 0.5 * k, b = minorAxis * 0.5 * k;
  const double cr = std::cos(rotation), sr = std::sin(rotation);
  auto at = [&](double t, double& x, double& y) {
    double ct, st;
    CosSin(t, ct, st);
    x = c.x + (a * ct * cr - b * st * sr);
    y = c.y - (a * ct * sr + b * st * cr);
  };
  // The whole ellipse's box holds every step of the arc.
  const double hx = std::hypot(a * cr, b * sr), hy = std::hypot(a * sr, b * cr);
  double x0 = c.x - hx, y0 = c.y - hy, x1 = c.x + hx, y1 = c.y + hy;
  WidenForRounding(x0, y0, x1, y1);
  const auto& clip = window.ClipRect;
  // Wholly beside the view: every step would be left out on the same side.
  if (x1 < clip[0] || x0 > clip[2] || y1 < clip[1] || y0 > clip[3]) return false;
  double x, y;
  if (const int form = SmallShapeForm(window, x0, y0, x1, y1); form != 0) {
    at(s, x, y);
    if (form == 2)
      DrawShapeDot(window, x, y);
    else
      PenMoveTo(window, x, y);
    return true;
  }
  // A chord over a parameter step h strays at most a h^2 / 8 from an ellipse
  // of major half-axis a (pixels): the step keeps that under a quarter of a
  // pixel, at most 3 degrees and at least a turn in 20,000 steps.
  const double big = std::max(std::fabs(a), std::fabs(b));
  const double step = big > 0 ? std::clamp(std::sqrt(2 / big), kTwoPi / 20000, 3 * kDeg) : 3 * kDeg;
  // The steps turn (cos t, sin t) by the step's rotation from the start, as
  // arcs do: one sine and cosine an ellipse instead of one a step.
  // Most ellipses share the step of 3 degrees: its rotation is remembered.
  thread_local double last_step = 0, last_cos = 1, last_sin = 0;
  if (!(step == last_step)) {
    last_step = step;
    last_cos = std::cos(step);
    last_sin = std::sin(step);
  }
  const double kStepCos = last_cos, kStepSin = last_sin;
  double ct0, st0;
  CosSin(s, ct0, st0);
  const int n = EllipseStepCount(s, e, step);
  const Turns t = TurnSequence(ct0, st0, kStepCos, kStepSin, n);
  at(s, x, y);
  if (StepsAsPolyline(window, x0, y0, x1, y1)) {
    StepPolyline line(window, x, y, static_cast<std::size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) {
      const double ct = t.c[i], st = t.s[i];
      line.Step(c.x + (a * ct * cr - b * st * sr), c.y - (a * ct * sr + b * st * cr));
    }
    at(e, x, y);
    line.Step(x, y);
    line.Draw();
    return true;
  }
  PolylineStep(window, x, y, true);
  bool drawn = false;
  for (int i = 1; i <= n; ++i) {
    const double ct = t.c[i], st = t.s[i];
    drawn = PolylineStep(window, c.x + (a * ct * cr - b * st * sr), c.y - (a * ct * sr + b * st * cr),
                         false) ||
            drawn;
  }
  at(e, x, y);
  drawn = PolylineStep(window, x, y, false) || drawn;
  return drawn;
}

bool DrawCurveElement(TMDIChild& window, int block, int count, bool closed) {
  if (block < 0 || block >= static_cast<int>(window.CurveBlocks.size())) return false;
  if (count < 1 || count > kMaxCurvePoints) return false;
  const tgP100& pts = window.CurveBlocks[static_cast<std::size_t>(block)];
  tgDPoint p[kMaxCurvePoints];
  platform::Canvas& canvas = *RendererOf(window).Canvas;
  for (int i = 0; i < count; ++i) {
    const ScreenPoint s = WorldToScreen(window, pts.p[i].x, pts.p[i].y);
    p[i] = {s.x, s.y};
    canvas.Rectangle(Trunc(s.x) - 1, Trunc(s.y) - 1, Trunc(s.x) + 2, Trunc(s.y) + 2);
  }
  const int n = count;
  auto q = [&](int k) -> tgDPoint {
    if (closed) return p[((k - 2) % n + n) % n];
    if (k <= 0) return p[0];
    if (k > n) return p[n - 1];
    return p[k - 1];
  };
  const int spans = closed ? n : n - 1;
  std::array<tgDPoint, 4> b[kMaxCurvePoints];
  // Every step of a span lies in the box of its controls.
  double x0 = p[0].x, y0 = p[0].y, x1 = x0, y1 = y0;
  for (int j = 0; j < spans; ++j) {
    b[j] = closed ? CurveSpanControls(q(j + 1), q(j + 2), q(j + 3), q(j + 4))
                  : CurveSpanControls(q(j), q(j + 1), q(j + 2), q(j + 3));
    for (const tgDPoint& v : b[j]) {
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
      y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
  }
  WidenForRounding(x0, y0, x1, y1);
  const auto& clip = window.ClipRect;
  if (x1 < clip[0] || x0 > clip[2] || y1 < clip[1] || y0 > clip[3]) return false;
  if (const int form = spans > 0 ? SmallShapeForm(window, x0, y0, x1, y1) : 0; form != 0) {
    if (form == 2)
      DrawShapeDot(window, p[0].x, p[0].y);
    else
      PenMoveTo(window, p[0].x, p[0].y);
    return true;
  }
  const SpanWeights& weights = CurveStepWeights();
  if (spans > 0 && StepsAsPolyline(window, x0, y0, x1, y1)) {
    StepPolyline line(window, p[0].x, p[0].y, static_cast<std::size_t>(spans) * 20);
    for (int j = 0; j < spans; ++j)
      for (int i = 1; i <= 20; ++i) {
        const tgDPoint v = CurveStep(b[j], weights.w[i]);
        line.Step(v.x, v.y);
      }
    line.Draw();
    return true;
  }
  bool drawn = false;
  PolylineStep(window, p[0].x, p[0].y, true);
  for (int j = 0; j < spans; ++j) {
    for (int i = 1; i <= 20; ++i) {
      const tgDPoint v = CurveStep(b[j], weights.w[i]);
      drawn = PolylineStep(window, v.x, v.y, false) || drawn;
    }
  }
  return drawn;
}

bool DrawHatchElement(TMDIChild& window, int block) {
  if (block < 0 || block >= static_cast<int>(window.HatchBlocks.size())) return false;
  bool visible = false;
  for (const tgP2& s : window.HatchBlocks[static_cast<std::size_t>(block)])
    visible = DrawLine(window, s.x1, s.y1, s.x2, s.y2) || visible;
  return visible;
}

bool DrawPointMark(TMDIChild& window, double x, double y) {
  const ScreenPoint s = WorldToScreen(window, x, y);
  if (ClipOutcode(window, s.x, s.y) != 0) return false;
  const int size = Settings().PointSize;
  if (size < 0 || size > 2) return false;
  ScreenRenderer& r = RendererOf(window);
  platform::Canvas& c = *r.Canvas;
  c.Pen.Color = PaletteColor(*r.PenColor);
  c.Pen.Width = size + 1;
  c.Brush.Style = platform::TBrushStyle::bsClear;
  const int px = Round2(s.x), py = Round2(s.y);
  if (size == 0)
    c.Ellipse(px - 2, py - 2, px + 1, py + 1);
  else
    c.Ellipse(px - 2, py - 2, px + 2, py + 2);
  return true;
}

void MarkRepairPoint(TMDIChild& window, double x, double y) {
  const ScreenPoint s = WorldToScreen(window, x, y);
  platform::Canvas& c = *RendererOf(window).Canvas;
  c.Pen = {PaletteColor(PAL_HIT), 2, platform::TPenStyle::psSolid, platform::TPenMode::pmCopy};
  c.Brush = {platform::clWhite, platform::TBrushStyle::bsSolid};
  const int px = Round2(s.x), py = Round2(s.y);
  c.Rectangle(px - 5, py - 5, px + 5, py + 5);
}

void MarkSnapPoint(TMDIChild& window, double x, double y) {
  const ScreenPoint s = WorldToScreen(window, x, y);
  if (ClipOutcode(window, s.x, s.y) != 0) return;
  platform::Canvas& c = *RendererOf(window).Canvas;
  c.Pen = {platform::RGB(255, 165, 0), 2, platform::TPenStyle::psSolid,
           platform::TPenMode::pmCopy};
  const int px = Trunc(s.x), py = Trunc(s.y);
  c.MoveTo(px - 3, py - 3);
  c.LineTo(px + 3, py - 3);
  c.LineTo(px + 3, py + 3);
  c.LineTo(px - 3, py + 3);
  c.LineTo(px - 3, py - 3);
}

void MarkDivisionPoint(TMDIChild& window, double x, double y) {
  const ScreenPoint s = WorldToScreen(window, x, y);
  if (ClipOutcode(window, s.x, s.y) != 0) return;
  platform::Canvas& c = *RendererOf(window).Canvas;
  c.Pen = {platform::clRed, 1, platform::TPenStyle::psSolid, platform::TPenMode::pmCopy};
  c.Brush = {platform::clRed, platform::TBrushStyle::bsSolid};
  c.Rectangle(Trunc(s.x - 2), Trunc(s.y - 2), Trunc(s.x + 2), Trunc(s.y + 2));
  c.Brush.Color = PaletteColor(PAL_BACKGROUND);
}

void MarkHolePoint(TMDIChild& window, double x, double y, int paletteIndex) {
  const ScreenPoint s = WorldToScreen(window, x, y);
  if (ClipOutcode(window, s.x, s.y) != 0) return;
  platform::Canvas& c = *RendererOf(window).Canvas;
  c.Pen.Color = PaletteColor(paletteIndex);
  c.Brush = {PaletteColor(paletteIndex), platform::TBrushStyle::bsSolid};
  c.Ellipse(Trunc(s.x - 4), Trunc(s.y - 4), Trunc(s.x + 4), Trunc(s.y + 4));
}

}  // namespace qz
