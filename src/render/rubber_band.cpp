#include "render/rubber_band.h"

#include <cmath>
#include <cstring>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "render/element_preview.h"
#include "render/render_state.h"
#include "render/screen_pen.h"
#include "render/screen_primitives.h"
#include "render/tool_path_arrows.h"
#include "render/view_transform.h"

namespace qz {

namespace {

// Shortest two-point circle diameter that is previewed.
constexpr double kMinDiameter = 0.001;
// A curve's last point this close to the one before it (in x and in y) is left out.
constexpr double kCurveMergeDistance = 0.1;

// The common frame of every preview: NOT XOR in the preview colour.
struct PreviewFrame {
  TMDIChild& w;
  PreviewFrame(TMDIChild& window, int lineType = 0) : w(window) {
    RendererOf(w).Canvas->Pen.Mode = platform::TPenMode::pmNotXor;
    SetDrawPen(w, PAL_PREVIEW, lineType, 1);
  }
  ~PreviewFrame() { RendererOf(w).Canvas->Pen.Mode = platform::TPenMode::pmCopy; }
};

void Circle(TMDIChild& w, tgDPoint c, double r) { DrawArc(w, c.x, c.y, r, 0, kTwoPi); }

// The circle through three points, by the rule the commands use; false
// when they are collinear.
bool CircleThrough3(tgDPoint a, tgDPoint b, tgDPoint c, tgDPoint& centre, double& r) {
  return CircleThrough3Points(a.x, a.y, b.x, b.y, c.x, c.y, centre.x, centre.y, r) != 0;
}

// Line-like previews of modes 2, 3 and 8: anchor and last end.
struct LineState {
  tgDPoint anchor{}, last{};
};

template <class EndOf>
void LinePreview(TMDIChild& w, LineState& st, int mode, double x, double y, int events,
                 EndOf end_of) {
  PreviewFrame frame(w);
  if (events & RB_START) {
    w.RubberMode = mode;
    st.anchor = {x, y};
  }
  if (events & RB_ERASE) DrawLine(w, st.anchor.x, st.anchor.y, st.last.x, st.last.y);
  if (events & RB_DRAW) {
    st.last = end_of(st.anchor, tgDPoint{x, y});
    DrawLine(w, st.anchor.x, st.anchor.y, st.last.x, st.last.y);
  }
}

struct BoxState {
  tgDPoint anchor{}, last{};
};

void BoxPreview(TMDIChild& w, BoxState& st, int mode, int lineType, double x, double y,
                int events) {
  PreviewFrame frame(w, lineType);
  if (events & RB_START) {
    w.RubberMode = mode;
    st.anchor = st.last = {x, y};
  }
  if (events & RB_ERASE) DrawRect(w, st.anchor.x, st.anchor.y, st.last.x, st.last.y);
  if (events & RB_DRAW) {
    st.last = {x, y};
    DrawRect(w, st.anchor.x, st.anchor.y, x, y);
  }
}

// Temporary preview entries are a 32-bit kind and five packed doubles.
void PutEntry(std::array<std::int32_t, 12>& slot, int kind, const double (&d)[5]) {
  slot.fill(0);
  slot[0] = kind;
  std::memcpy(reinterpret_cast<unsigned char*>(slot.data()) + 4, d, sizeof d);
}
void GetEntry(const std::array<std::int32_t, 12>& slot, int& kind, double (&d)[5]) {
  kind = slot[0];
  std::memcpy(d, reinterpret_cast<const unsigned char*>(slot.data()) + 4, sizeof d);
}

bool SamePoint(tgDPoint a, tgDPoint b) { return a.x == b.x && a.y == b.y; }

}  // namespace

void DrawRubberBand(TMDIChild& window, int events) {
  const double x = window.InputPoint.x, y = window.InputPoint.y;
  switch (window.RubberMode) {
    case 2: RubberLine(window, x, y, events); break;
    case 3: RubberHVLine(window, x, y, events); break;
    case 4: RubberBox(window, x, y, events); break;
    case 5: RubberZoomBox(window, x, y, events); break;
    case 6: RubberCentreBox(window, x, y, events); break;
    case 7: RubberImageBox(window, x, y, events); break;
    case 8: RubberAngleLine(window, x, y, events); break;
    case 9: RubberCurve(window, x, y, events); break;
    case 10: RubberCurveEdit(window, x, y, events); break;
    case 11: RubberCircle(window, x, y, events); break;
    case 12: RubberToolCircle(window, x, y, 0, events); break;
    case 13: RubberCircle2P(window, x, y, events); break;
    case 14: RubberCircle3P(window, x, y, events); break;
    case 15: RubberCircleRadius(window, x, y, 0, kTwoPi, events); break;
    case 16: RubberCircleMove(window, x, y, 0, 0, kTwoPi, events); break;
    case 17: RubberArc3P(window, x, y, events); break;
    case 18: RubberDimMove(window, x, y, -1, events); break;
    case 19: RubberTextMove(window, x, y, -1, events); break;
    case 20: RubberSymbol(window, x, y, 0, 1, events); break;
    case 21: RubberSymbolMove(window, x, y, -1, events); break;
    case 22: RubberPaste(window, x, y, events); break;
    case 23: RubberDimPlace(window, x, y, events); break;
    case 30: RubberToolSweep(window, x, y, -1, events); break;
    default: break;
  }
}

void EraseRubberBand(TMDIChild& window) {
  DrawRubberBand(window, RB_ERASE);
  window.RubberMode = 0;
  RendererOf(window).Canvas->Pen.Mode = platform::TPenMode::pmCopy;
}

void RubberLine(TMDIChild& window, double x, double y, int events) {
  struct LineBand : LineState {};
  LineState& st = RendererOf(window).Preview<LineBand>();
  LinePreview(window, st, 2, x, y, events, [](tgDPoint, tgDPoint p) { return p; });
}

void RubberHVLine(TMDIChild& window, double x, double y, int events) {
  struct HVLineBand : LineState {};
  LineState& st = RendererOf(window).Preview<HVLineBand>();
  LinePreview(window, st, 3, x, y, events, [](tgDPoint a, tgDPoint p) {
    return std::fabs(a.x - p.x) > std::fabs(a.y - p.y) ? tgDPoint{p.x, a.y} : tgDPoint{a.x, p.y};
  });
}

void RubberAngleLine(TMDIChild& window, double x, double y, int events) {
  struct AngleLineBand : LineState {};
  LineState& st = RendererOf(window).Preview<AngleLineBand>();
  const double a = window.ReferenceAngle;
  LinePreview(window, st, 8, x, y, events, [a](tgDPoint an, tgDPoint p) {
    tgDPoint foot = an;
    IntersectLines(an.x, an.y, an.x + 100 * std::cos(a), an.y + 100 * std::sin(a), p.x, p.y,
                   p.x + 100 * std::cos(a + kHalfPi), p.y + 100 * std::sin(a + kHalfPi), foot.x,
                   foot.y);
    return foot;
  });
}

void RubberBox(TMDIChild& window, double x, double y, int events) {
  struct BoxBand : BoxState {};
  BoxState& st = RendererOf(window).Preview<BoxBand>();
  BoxPreview(window, st, 4, 0, x, y, events);
}

void RubberZoomBox(TMDIChild& window, double x, double y, int events) {
  struct ZoomBoxBand : BoxState {};
  BoxState& st = RendererOf(window).Preview<ZoomBoxBand>();
  BoxPreview(window, st, 5, 2, x, y, events);
}

void RubberCentreBox(TMDIChild& window, double x, double y, int events) {
  struct CentreBoxBand {
    tgDPoint centre{};
    double hw = 0, hh = 0;
  };
  auto& [centre, hw, hh] = RendererOf(window).Preview<CentreBoxBand>();
  PreviewFrame frame(window);
  if (events & RB_START) {
    window.RubberMode = 6;
    centre = {x, y};
    hw = hh = 0;
  }
  if (events & RB_ERASE) DrawRect(window, centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh);
  if (events & RB_DRAW) {
    hw = std::fabs(centre.x - x);
    hh = std::fabs(centre.y - y);
    DrawRect(window, centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh);
  }
}

void RubberImageBox(TMDIChild& window, double x, double y, int events) {
  struct ImageBoxBand : BoxState {};
  BoxState& st = RendererOf(window).Preview<ImageBoxBand>();
  PreviewFrame frame(window);
  if (events & RB_START) {
    window.RubberMode = 7;
    st.anchor = st.last = {x, y};
  }
  if (events & RB_ERASE) DrawRect(window, st.anchor.x, st.anchor.y, st.last.x, st.last.y);
  if (events & RB_DRAW) {
    double dx = x - st.anchor.x, dy = y - st.anchor.y;
    if (dx == 0) dx = kGeomTolerance;
    if (dy == 0) dy = kGeomTolerance;
    const double r = RendererOf(window).ImageAspect;
    if (r > dy / dx)
      st.last = {x, st.anchor.y + (x - st.anchor.x) * r};
    else
      st.last = {r != 0 ? st.anchor.x + (y - st.anchor.y) / r : x, y};
    DrawRect(window, st.anchor.x, st.anchor.y, st.last.x, st.last.y);
  }
}

void DrawCurvePreview(TMDIChild& window, int flag) {
  const int n = window.CurveInputCount;
  int m = flag == 0 ? n + 1 : n;
  if (m > kMaxCurvePoints) m = kMaxCurvePoints;
  if (m < 1) return;
  const auto& in = window.CurveInput;
  if (m >= 2 && std::fabs(in[m - 1].x - in[m - 2].x) < kCurveMergeDistance &&
      std::fabs(in[m - 1].y - in[m - 2].y) < kCurveMergeDistance)
    --m;
  tgDPoint p[kMaxCurvePoints];
  for (int i = 0; i < m; ++i) {
    const ScreenPoint s = WorldToScreen(window, in[i].x, in[i].y);
    p[i] = {s.x, s.y};
  }
  const bool closed = window.CurveInputClosed != 0;
  auto q = [&](int k) -> tgDPoint {
    if (closed) return p[((k - 2) % m + m) % m];
    if (k <= 0) return p[0];
    if (k > m) return p[m - 1];
    return p[k - 1];
  };
  PolylineStep(window, p[0].x, p[0].y, true);
  const int spans = closed ? m : m - 1;
  for (int j = 0; j < spans; ++j) {
    const auto b = closed ? CurveSpanControls(q(j + 1), q(j + 2), q(j + 3), q(j + 4))
                          : CurveSpanControls(q(j), q(j + 1), q(j + 2), q(j + 3));
    for (int i = 1; i <= 20; ++i) {
      const tgDPoint v = BezierPoint(b, i * 0.05);
      PolylineStep(window, v.x, v.y, false);
    }
  }
}

void RubberCurve(TMDIChild& window, double x, double y, int events) {
  const int n = window.CurveInputCount;
  // The slot after the entered points must exist.
  if (n < 2 || n >= kMaxCurvePoints) return;
  for (int i = 0; i < n; ++i)
    if (SamePoint(window.CurveInput[i], {x, y})) return;
  PreviewFrame frame(window);
  if (events & RB_START) window.RubberMode = 9;
  if (events & RB_ERASE) DrawCurvePreview(window, 0);
  if (events & RB_DRAW) {
    window.CurveInput[n] = {x, y};
    DrawCurvePreview(window, 0);
  }
}

void RubberCurveEdit(TMDIChild& window, double x, double y, int events) {
  const int n = window.CurveInputCount;
  const int edited = RendererOf(window).EditedPointIndex;
  if (n < 2 || n > kMaxCurvePoints || edited < 0 || edited >= n) return;
  for (int i = 0; i < n; ++i)
    if (i != edited && SamePoint(window.CurveInput[i], {x, y})) return;
  PreviewFrame frame(window);
  if (events & RB_START) window.RubberMode = 10;
  if (events & RB_ERASE) DrawCurvePreview(window, 1);
  if (events & RB_DRAW) {
    window.CurveInput[edited] = {x, y};
    DrawCurvePreview(window, 1);
  }
}

void RubberCircle(TMDIChild& window, double x, double y, int events) {
  struct CircleBand {
    tgDPoint centre{};
    double r = 0;
  };
  auto& [centre, r] = RendererOf(window).Preview<CircleBand>();
  PreviewFrame frame(window);
  if (events & RB_START) {
    window.RubberMode = 11;
    centre = {x, y};
    r = 0;
  }
  if (events & RB_ERASE) Circle(window, centre, r);
  if (events & RB_DRAW) {
    r = PointDistance(centre.x, centre.y, x, y);
    Circle(window, centre, r);
  }
}

void RubberToolCircle(TMDIChild& window, double x, double y, double radius, int events) {
  struct ToolCircleBand {
    tgDPoint last{};
    double r = 0;
  };
  auto& [last, r] = RendererOf(window).Preview<ToolCircleBand>();
  PreviewFrame frame(window);
  if (events & RB_START) {
    window.RubberMode = 12;
    last = {x, y};
    r = radius;
  }
  if (events & RB_ERASE) Circle(window, last, r);
  if (events & RB_DRAW) {
    last = {x, y};
    Circle(window, last, r);
  }
}

void RubberToolSweep(TMDIChild& window, double x, double y, double radius, int events) {
  struct ToolSweepBand {
    tgDPoint anchor{}, last{};
    double r = 0;
    bool shown = false;
  };
  auto& [anchor, last, r, shown] = RendererOf(window).Preview<ToolSweepBand>();
  if (events & (RB_RESET | RB_START)) {
    window.RubberMode = 30;
    anchor = {x, y};
    if (radius >= 0) r = radius;
    shown = false;
  }
  PreviewFrame frame(window);
  if ((events & RB_ERASE) && shown) {
    DrawToolSweep(window, anchor.x, anchor.y, last.x, last.y, r);
    shown = false;
  }
  if (events & RB_DRAW) {
    last = {x, y};
    if (MainToolSwitches().MillMouseCtrl) {
      if (std::fabs(anchor.x - x) > std::fabs(anchor.y - y)) last.y = anchor.y;
      else last.x = anchor.x;
    }
    DrawToolSweep(window, anchor.x, anchor.y, last.x, last.y, r);
    shown = true;
  }
}

void RubberCircle2P(TMDIChild& window, double x, double y, int events) {
  struct Circle2PBand {
    tgDPoint anchor{}, centre{};
    double r = 0;
    bool nothing = false;
  };
  auto& [anchor, centre, r, nothing] = RendererOf(window).Preview<Circle2PBand>();
  if (events & RB_START) {
    window.RubberMode = 13;
    anchor = {x, y};
    r = 0;
    nothing = false;
    return;
  }
  PreviewFrame frame(window);
  if ((events & RB_ERASE) && !nothing && r > 0) Circle(window, centre, r);
  if (events & RB_DRAW) {
    const double d = PointDistance(anchor.x, anchor.y, x, y);
    if (d >= kMinDiameter) {
      centre = {(anchor.x + x) / 2, (anchor.y + y) / 2};
      r = d / 2;
      nothing = false;
      Circle(window, centre, r);
    } else {
      nothing = true;
    }
  }
}

namespace {

// State of the three-point previews (modes 14 and 17).
struct ThreePointState {
  tgDPoint p1{}, p2{};
  tgDPoint centre{};
  double r = 0, start = 0, end = kTwoPi;
  bool nothing = false;
};

// Handles the start and second-point bits; true when the call is done.
bool ThreePointSetup(TMDIChild& w, ThreePointState& st, int mode, double x, double y,
                     int events) {
  if (events & RB_START) {
    st.p1 = {x, y};
    st.nothing = false;
    return true;
  }
  if (events & RB_SECOND) {
    w.RubberMode = mode;
    st.p2 = {x, y};
  }
  return false;
}

}  // namespace

void RubberCircle3P(TMDIChild& window, double x, double y, int events) {
  struct Circle3PBand : ThreePointState {};
  ThreePointState& st = RendererOf(window).Preview<Circle3PBand>();
  if (ThreePointSetup(window, st, 14, x, y, events)) return;
  PreviewFrame frame(window);
  if ((events & RB_ERASE) && !st.nothing) Circle(window, st.centre, st.r);
  if (events & RB_DRAW) {
    if (CircleThrough3(st.p1, st.p2, {x, y}, st.centre, st.r)) {
      st.nothing = false;
      Circle(window, st.centre, st.r);
    } else {
      st.nothing = true;
    }
  }
}

void RubberArc3P(TMDIChild& window, double x, double y, int events) {
  struct Arc3PBand : ThreePointState {};
  ThreePointState& st = RendererOf(window).Preview<Arc3PBand>();
  if (ThreePointSetup(window, st, 17, x, y, events)) return;
  PreviewFrame frame(window);
  if ((events & RB_ERASE) && !st.nothing)
    DrawArc(window, st.centre.x, st.centre.y, st.r, st.start, st.end);
  if (events & RB_DRAW) {
    if (CircleThrough3(st.p1, st.p2, {x, y}, st.centre, st.r)) {
      const double a1 =
          PseudoAngleToRadian(VectorPseudoAngle(st.centre.x, st.centre.y, st.p1.x, st.p1.y));
      const double ap = PseudoAngleToRadian(VectorPseudoAngle(st.centre.x, st.centre.y, x, y));
      if (IsLeftOfLine(st.p1.x, st.p1.y, st.p2.x, st.p2.y, x, y)) {
        st.start = a1, st.end = ap;
      } else {
        st.start = ap, st.end = a1;
      }
      NormalizeArcAngles(st.start, st.end);
      st.nothing = false;
      DrawArc(window, st.centre.x, st.centre.y, st.r, st.start, st.end);
    } else {
      st.nothing = true;
    }
  }
}

void RubberCircleRadius(TMDIChild& window, double x, double y, double startAngle,
                        double endAngle, int events) {
  struct CircleRadiusBand {
    tgDPoint centre{};
    double r = 0, s = 0, e = kTwoPi;
  };
  auto& [centre, r, s, e] = RendererOf(window).Preview<CircleRadiusBand>();
  PreviewFrame frame(window);
  if (events & RB_START) {
    window.RubberMode = 15;
    centre = {x, y};
    s = startAngle;
    e = endAngle;
    r = 0;
  }
  if (events & RB_ERASE) DrawArc(window, centre.x, centre.y, r, s, e);
  if (events & RB_DRAW) {
    r = PointDistance(centre.x, centre.y, x, y);
    DrawArc(window, centre.x, centre.y, r, s, e);
  }
}

void RubberCircleMove(TMDIChild& window, double x, double y, double radius, double startAngle,
                      double endAngle, int events) {
  struct CircleMoveBand {
    tgDPoint last{};
    double r = 0, s = 0, e = kTwoPi;
  };
  auto& [last, r, s, e] = RendererOf(window).Preview<CircleMoveBand>();
  PreviewFrame frame(window);
  if (events & RB_START) {
    window.RubberMode = 16;
    last = {x, y};
    r = radius;
    s = startAngle;
    e = endAngle;
  }
  if (events & RB_ERASE) DrawArc(window, last.x, last.y, r, s, e);
  if (events & RB_DRAW) {
    last = {x, y};
    DrawArc(window, x, y, r, s, e);
  }
}

void DrawPickMarker(TMDIChild& window, double x, double y) {
  const ScreenPoint s = WorldToScreen(window, x, y);
  const int px = Trunc(s.x >= 0 ? s.x + 0.5 : s.x - 0.5);
  const int py = Trunc(s.y >= 0 ? s.y + 0.5 : s.y - 0.5);
  platform::Canvas& c = *RendererOf(window).Canvas;
  c.Pen = {PaletteColor(PAL_PREVIEW), 2, platform::TPenStyle::psSolid,
           platform::TPenMode::pmNotXor};
  c.Brush.Style = platform::TBrushStyle::bsClear;
  c.Rectangle(px - 4, py - 4, px + 4, py + 4);
  c.Pen.Mode = platform::TPenMode::pmCopy;
}

void ClearTempPreview(TMDIChild& window) {
  window.TempPreviewCount = 0;
  RendererOf(window).Canvas->Pen.Mode = platform::TPenMode::pmCopy;
}

void AddTempPreview(TMDIChild& window, int kind, double d0, double d1, double d2, double d3,
                    double d4) {
  if (window.TempPreviewCount < 0) window.TempPreviewCount = 0;
  if (window.TempPreviewCount >= kTempPreviewCapacity) return;
  const double d[5] = {d0, d1, d2, d3, d4};
  PutEntry(window.TempPreviewList[static_cast<std::size_t>(window.TempPreviewCount)], kind, d);
  ++window.TempPreviewCount;
}

void DrawTempPreview(TMDIChild& window) {
  PreviewFrame frame(window);
  const int count = std::min<int>(window.TempPreviewCount, kTempPreviewCapacity);
  for (int i = 0; i < count; ++i) {
    int kind;
    double d[5];
    GetEntry(window.TempPreviewList[static_cast<std::size_t>(i)], kind, d);
    switch (kind) {
      case TP_LINE: DrawLine(window, d[0], d[1], d[2], d[3]); break;
      case TP_CIRCLE: DrawArc(window, d[0], d[1], d[2], 0, kTwoPi); break;
      case TP_ARC: DrawArc(window, d[0], d[1], d[2], d[3], d[4]); break;
      default: break;
    }
  }
}

}  // namespace qz
