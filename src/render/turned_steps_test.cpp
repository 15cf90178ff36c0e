// Arcs, circles and ellipses are stepped by turning (cos, sin) of the start
// by the step's rotation, one step after the other. Drawn by the renderer,
// they must set the very pixels a plain stepping sets that works the turns
// out afresh for every shape, step by step, and lines each step through the
// pen: whatever shapes came before (the same step again, other steps, ranges
// of more and fewer steps, starts other than 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/bitmap.h"
#include "render/render_state.h"
#include "render/screen_pen.h"
#include "render/screen_primitives.h"
#include "render/view_transform.h"

namespace qz {
namespace {

constexpr int kSize = 400;

// cos and sin worked out at run time, 0 taken as (1, +0) as the renderer does.
void PlainCosSin(double t, double& c, double& s) {
  if (t == 0 && !std::signbit(t)) {
    c = 1, s = 0;
    return;
  }
  volatile double v = t;
  c = std::cos(v), s = std::sin(v);
}

// An ellipse stepped plainly: steps of at most a quarter pixel off the
// curve (3 degrees at most, a turn in 20,000 at least), each through the
// pen with the view's clipping.
void PlainEllipse(TMDIChild& w, double cx0, double cy0, double rotation, double major, double minor,
                  double s, double e) {
  const ScreenPoint c = WorldToScreen(w, cx0, cy0);
  const double k = w.Scale * kPixelsPerMm;
  const double a = major * 0.5 * k, b = minor * 0.5 * k;
  volatile double rot = rotation;
  const double cr = std::cos(rot), sr = std::sin(rot);
  auto point = [&](double ct, double st, bool start) {
    PolylineStep(w, c.x + (a * ct * cr - b * st * sr), c.y - (a * ct * sr + b * st * cr), start);
  };
  const double big = std::max(std::fabs(a), std::fabs(b));
  const double deg3 = 3 * kPi / 180;
  volatile double step = big > 0 ? std::clamp(std::sqrt(2 / big), kTwoPi / 20000, deg3) : deg3;
  const double kc = std::cos(step), ks = std::sin(step);
  double ct, st;
  PlainCosSin(s, ct, st);
  point(ct, st, true);
  for (int i = 1; i < 100000 && s + step * (i + 1) <= e + 0.00005; ++i) {
    const double t = ct * kc - st * ks;
    st = st * kc + ct * ks;
    ct = t;
    point(ct, st, false);
  }
  PlainCosSin(e, ct, st);
  point(ct, st, false);
}

// An arc wholly inside the view, its chords stepped plainly: 10 degrees
// under a radius of 16 pixels, 2 degrees from 160 pixels on.
void PlainArc(TMDIChild& w, double cx0, double cy0, double radius, double s, double e) {
  const ScreenPoint c = WorldToScreen(w, cx0, cy0);
  const double R = radius * w.Scale * kPixelsPerMm;
  volatile double step = (R < 16 ? 10.0 : 2.0) * (kPi / 180.0);
  const double cs = std::cos(step), ss = std::sin(step);
  double ca, sa, ce, se;
  PlainCosSin(s, ca, sa);
  PlainCosSin(e, ce, se);
  const int most = static_cast<int>(kTwoPi / step + 0.5);
  int n = 0;
  while (n < most && s + step * (n + 1) < e - 1e-9) ++n;
  PenMoveTo(w, c.x + R * ca, c.y - R * sa);
  for (int i = 1; i <= n; ++i) {
    const double t = ca * cs - sa * ss;
    sa = sa * cs + ca * ss;
    ca = t;
    PenLineTo(w, c.x + R * ca, c.y - R * sa);
  }
  PenLineTo(w, c.x + R * ce, c.y - R * se);
}

struct EllipseCase {
  double cx, cy, rotation, major, minor, s, e;
};
struct ArcCase {
  double cx, cy, radius, s, e;
};

class TurnedStepsTest : public ::testing::Test {
 protected:
  TurnedStepsTest() : image(kSize, kSize), renderer(w, image.GetCanvas()) {
    SetClientArea(w, kSize, kSize, false);
    w.Scale = 1;  // 3.57 pixels a millimetre, the drawing's origin mid-window
    w.ViewOffset = {0, 0};
    SetSmallShapesAsDots(false);  // every shape stepped
  }
  ~TurnedStepsTest() override {
    SetStepsAsPolylines(true);
    SetSmallShapesAsDots(true);
  }

  void Begin(int lineType) {
    image.Fill(platform::clWhite);
    RendererOf(w).Canvas->Pen = {platform::clBlack, 1, platform::TPenStyle::psSolid,
                                 platform::TPenMode::pmCopy};
    SetDrawPen(w, 0, lineType, 1);
  }
  std::vector<std::uint32_t> Pixels() const {
    return {image.Bits(), image.Bits() + std::size_t(kSize) * kSize};
  }

  platform::Bitmap image;
  TMDIChild w;
  ScreenRenderer renderer;
};

std::size_t TurnedStepDifferences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// Whole ellipses of many sizes (more steps than the smallest ones have,
// and under 3 degrees from about 400 mm on, cut by the view), twice over in
// turn; ranges beyond one turn after a whole one of the same step and
// shorter ones after them; starts other than 0, -0 among them.
const std::vector<EllipseCase>& Ellipses() {
  static const std::vector<EllipseCase> cases = [] {
    std::vector<EllipseCase> v;
    const double majors[] = {0.3, 2, 9, 30, 90, 420, 520, 640, 800, 1000, 1300, 1700, 2300, 3100};
    for (int round = 0; round < 2; ++round)
      for (std::size_t i = 0; i < std::size(majors); ++i) {
        const double m = majors[i], r = 0.2 + 0.1 * double(i);
        // The large ones placed so that their top passes through the view.
        const double top = std::hypot(0.5 * m * std::sin(r), 0.225 * m * std::cos(r));
        v.push_back({-40 + 6.0 * double(i), m > 100 ? 5 - top : -20 + 3.0 * double(i), r, m, m * 0.45, 0, kTwoPi});
      }
    for (const double m : {30.0, 800.0, 2300.0}) {
      const double x = m > 100 ? -0.5 * m : 0;  // the large ones' start in the view
      v.push_back({x + 5, 10, 0, m, m * 0.6, 0, 3 * kPi});
      v.push_back({x - 5, -10, 0, m, m * 0.3, 0, kTwoPi});
      v.push_back({x, 15, 0, m, m * 0.8, 0, 2.5});
    }
    v.push_back({20, 20, 0.3, 40, 20, -0.0, kTwoPi});
    v.push_back({-20, 20, 0.5, 40, 25, 1.2, 4.9});
    v.push_back({-20, -25, 0.5, 50, 25, -2.0, 1.0});
    v.push_back({10, -30, 2.5, 30, 25, 0, 1e9});  // far beyond one turn
    return v;
  }();
  return cases;
}

TEST_F(TurnedStepsTest, EllipsesSetThePixelsOfAPlainStepping) {
  for (const int lineType : {0, 1}) {  // joined into a polyline, and dashed step by step
    for (const bool polylines : {true, false}) {
      SetStepsAsPolylines(polylines);
      SCOPED_TRACE(::testing::Message() << "line type " << lineType << (polylines ? ", joined" : ""));
      for (const EllipseCase& c : Ellipses()) {
        SCOPED_TRACE(::testing::Message() << "ellipse of " << c.major << " mm from " << c.s << " to " << c.e);
        Begin(lineType);
        DrawEllipse(w, c.cx, c.cy, c.rotation, c.major, c.minor, c.s, c.e);
        const auto got = Pixels();
        Begin(lineType);
        PlainEllipse(w, c.cx, c.cy, c.rotation, c.major, c.minor, c.s, c.e);
        const auto want = Pixels();
        std::size_t drawn = 0;
        for (const std::uint32_t p : want) drawn += p != want[0];
        EXPECT_GT(drawn, 0u);  // in the view
        EXPECT_EQ(TurnedStepDifferences(got, want), 0u);
      }
    }
  }
}

// Circles and arcs wholly inside the view with chords of 10 degrees (under
// 16 pixels) and of 2 degrees (from 160 pixels), twice over in turn:
// whole ones, from 0 to less than a turn, from other starts, a range given
// backwards (one chord across).
TEST_F(TurnedStepsTest, ArcsSetThePixelsOfAPlainStepping) {
  std::vector<ArcCase> cases;
  for (int round = 0; round < 2; ++round)
    for (const double r : {0.5, 1.5, 3.0, 4.2, 46.0, 52.0}) {
      cases.push_back({2, -3, r, 0, kTwoPi});
      cases.push_back({-1, 2, r, 0, 2.0});
      cases.push_back({1, 1, r, 0, 5.5});
      cases.push_back({0, -2, r, 1.3, 2.9});
      cases.push_back({3, 0, r, -1.0, 3.0});
    }
  cases.push_back({0, 0, 50, 4.0, 1.0});
  for (const bool polylines : {true, false}) {
    SetStepsAsPolylines(polylines);
    for (const ArcCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << "arc of " << c.radius << " mm from " << c.s << " to " << c.e
                                        << (polylines ? ", joined" : ""));
      Begin(0);
      DrawArc(w, c.cx, c.cy, c.radius, c.s, c.e);
      const auto got = Pixels();
      Begin(0);
      PlainArc(w, c.cx, c.cy, c.radius, c.s, c.e);
      const auto want = Pixels();
      std::size_t drawn = 0;
      for (const std::uint32_t p : want) drawn += p != want[0];
      EXPECT_GT(drawn, 0u);
      EXPECT_EQ(TurnedStepDifferences(got, want), 0u);
    }
  }
}

}  // namespace
}  // namespace qz
