#include "commands/dimension/linear_dim_commands.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "commands/command_prompts.h"
#include "commands/command_protocol.h"
#include "commands/dimension/dim_values.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "render/element_preview.h"
#include "render/rubber_band.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/dimension/dimension_command_state.h"
#include "render/render_state.h"

namespace qz {

namespace {

constexpr int kPromptHorizonFirst = 0x140010;
constexpr int kPromptHorizonSecond = 0x140030;
constexpr int kErrorNoDistance = 0x140040;
constexpr int kMsgNoElementClicked = 0x140050;
constexpr int kPromptVerticalFirst = 0x140110;
constexpr int kPromptVerticalSecond = 0x140120;
constexpr int kPromptDistanceFirst = 0x140210;
constexpr int kPromptDistanceSecond = 0x140220;
constexpr int kErrorSameElement = 0x140230;
constexpr int kErrorNotParallel = 0x140240;
constexpr int kErrorConcentric = 0x140250;
constexpr int kErrorDistanceNone = 0x140260;

constexpr std::uint32_t kElementMask = 0x3f;
constexpr double kSame = 0.00005;
constexpr double kNoDistance = 0.0001;

// Shift state at the two picks (the rest of the working area is the window's).
bool& g_shift1 = DimensionState().linearDim.g_shift1;
bool& g_shift2 = DimensionState().linearDim.g_shift2;

enum class Shape { kPoint, kLine, kCircle, kOther };

Shape ShapeOf(const tgDrawBase& e) {
  switch (e.Kind) {
    case EK_POINT:
    case EK_SYMBOL:
    case EK_ELLIPSE: return Shape::kPoint;
    case EK_LINE: return Shape::kLine;
    case EK_CIRCLE:
    case EK_ARC: return Shape::kCircle;
    default: return Shape::kOther;
  }
}

tgDrawBase PointCopy(tgDPoint p) {
  tgDrawBase c;
  std::memset(&c, 0, sizeof c);
  c.Kind = EK_POINT;
  c.Str1 = c.Str2 = c.Str3 = -1;
  c.D[0] = p.x;
  c.D[1] = p.y;
  return c;
}

void AskPosition(TMDIChild& w) {
  ShowPrompt(w, kAskDimensionPosition);
  SetInputMode(w, PM_FREE_POINT, 0);
  MainState().CurrentStep = 3;
}

// Takes the picked element into `copy`; false (and a beep) when there is none
// or it is no element the linear dimensions measure.
bool TakePicked(TMDIChild& w, tgDrawBase& copy) {
  const tgDrawBase* e = PickedElement(w);
  if (e == nullptr || ShapeOf(*e) == Shape::kOther) {
    platform::Beep();
    return false;
  }
  copy = *e;
  return true;
}

// The kind-16 record for text position t, points p1, p2, extension direction
// `dir` and `text`, centred when the tool bar or the Ctrl key asks for it;
// then added.
DimGeometry LinearGeometry(TMDIChild& w, tgDPoint t, tgDPoint p1, tgDPoint p2, double dir,
                           const std::string& text) {
  tgDrawBase rec;
  std::memset(&rec, 0, sizeof rec);
  rec.Kind = EK_DIM_LINEAR;
  rec.LinearDim = {t.x, t.y, p1.x, p1.y, p2.x, p2.y, dir, 0, 0, 0, 0, 0, 0, {0, 0}};
  const ToolSwitches& bar = MainToolSwitches();
  if (bar.DimCenterButtonDown || CurrentEventCtrl())
    CenterLinearDimText(w, rec, static_cast<int>(text.size()));
  DimGeometry g;
  for (int k = 0; k < 7; ++k) g.Values[k] = rec.D[k];
  const std::uint8_t arrow = static_cast<std::uint8_t>(ArrowCodeFromButton(bar.ArrowButtonTag));
  g.Flags[0] = 0;
  g.Flags[1] = arrow;
  g.Flags[2] = arrow;
  g.Flags[3] = 0;
  g.Flags[4] = 0;
  g.Flags[5] = bar.TextSlantButtonDown ? 1 : 0;
  return g;
}

void FinishLinear(TMDIChild& w, tgDPoint t, tgDPoint p1, tgDPoint p2, double dir,
                  const std::string& text) {
  CreateDimension(w, EK_DIM_LINEAR, LinearGeometry(w, t, p1, p2, dir, text), text);
}

// The record a linear dimension of geometry `g` is stored as (values, then
// flags), for the placement preview.
tgDrawBase LinearRecord(const DimGeometry& g) {
  tgDrawBase rec;
  std::memset(&rec, 0, sizeof rec);
  rec.Kind = EK_DIM_LINEAR;
  rec.Str1 = rec.Str2 = rec.Str3 = -1;
  for (int k = 0; k < 7; ++k) rec.D[k] = g.Values[k];
  for (int k = 0; k < 6; ++k) rec.Body[7 * 8 + k] = g.Flags[k];
  return rec;
}

void Fail(TMDIChild& w, int id) {
  ShowErrorMessage(id);
  CommandStep(w, CE_START);
}

// ---- horizontal and vertical ------------------------------------------------
// The vertical command measures with x and y exchanged, so one measuring
// routine serves both: Swap() turns a vertical problem into a horizontal one.

tgDPoint Swap(tgDPoint p, bool swap) { return swap ? tgDPoint{p.y, p.x} : p; }

// One copy's measured point (horizontal sense) at the final click.
struct Measured {
  tgDPoint p;
  Shape shape;
};

Measured MeasureAxis(const tgDrawBase& c, tgDPoint pick, bool shift, tgDPoint t, bool swap) {
  Shape shape = ShapeOf(c);
  tgDPoint a = Swap({c.D[0], c.D[1]}, swap);
  if (shape == Shape::kLine) {
    const tgDPoint b = Swap({c.D[2], c.D[3]}, swap);
    if (std::fabs(a.x - b.x) > kSame) {
      tgDPoint n;
      NearerPoint(a.x, a.y, b.x, b.y, pick.x, pick.y, n.x, n.y);
      return {n, Shape::kPoint};
    }
    const double y = FootWithinSegment(a.x, a.y, b.x, b.y, t.x, t.y) ? t.y
                                                                       : NearerValue(t.y, a.y, b.y);
    return {{a.x, y}, Shape::kLine};
  }
  if (shape == Shape::kCircle) {
    if (shift) return {a, Shape::kPoint};
    const double r = c.D[2];
    return {{NearerValue(pick.x, a.x - r, a.x + r), a.y}, Shape::kCircle};
  }
  return {a, Shape::kPoint};
}

// The two measured points for text position t; false when they have no
// distance along the axis.
bool MeasureAxisPoints(TMDIChild& w, tgDPoint t, bool vertical, Measured& m1, Measured& m2) {
  const tgDPoint ts = Swap(t, vertical);
  m1 = MeasureAxis(w.EditElement1, Swap(w.EditPoint1, vertical), g_shift1, ts, vertical);
  m2 = MeasureAxis(w.EditElement2, Swap(w.EditPoint2, vertical), g_shift2, ts, vertical);
  if (m1.shape == Shape::kLine && m2.shape == Shape::kPoint) std::swap(m1, m2);
  return std::fabs(m1.p.x - m2.p.x) > kSame;
}

void MeasureAndAddAxis(TMDIChild& w, bool vertical) {
  const tgDPoint t = w.InputPoint;
  Measured m1, m2;
  if (!MeasureAxisPoints(w, t, vertical, m1, m2)) {
    Fail(w, kErrorNoDistance);
    return;
  }
  const double value = std::fabs(m2.p.x - m1.p.x);
  FinishLinear(w, t, Swap(m1.p, vertical), Swap(m2.p, vertical),
               vertical ? 0.0 : std::numbers::pi / 2, FormatDimValue(value, true));
}

// While the position is asked, the dimension follows the cursor.
void PreviewAxis(TMDIChild& w, bool vertical) {
  StartDimPlacement(w, [vertical](TMDIChild& window, double x, double y, tgDrawBase& record,
                                  std::string& text) {
    const tgDPoint t{x, y};
    Measured m1, m2;
    if (!MeasureAxisPoints(window, t, vertical, m1, m2)) return false;
    text = FormatDimValue(std::fabs(m2.p.x - m1.p.x), true);
    record = LinearRecord(LinearGeometry(window, t, Swap(m1.p, vertical), Swap(m2.p, vertical),
                                         vertical ? 0.0 : std::numbers::pi / 2, text));
    return true;
  });
  DrawRubberBand(w, RB_START | RB_DRAW);
}

void AxisCommand(TMDIChild& w, int event, bool vertical) {
  const int firstPrompt = vertical ? kPromptVerticalFirst : kPromptHorizonFirst;
  const int secondPrompt = vertical ? kPromptVerticalSecond : kPromptHorizonSecond;
  const int step = MainState().CurrentStep;
  if ((step == 1 || step == 2) && event == CE_FREE_POINT) {
    // With the automatic point on, a click on an edge away from its snap
    // points comes as a free point: the element under it is taken as
    // picked (the middle of an edge, a horizontal edge of a vertical
    // dimension); a click on nothing is said.
    if (w.PickCandidateCount <= 0) {
      ShowDrawError(kMsgNoElementClicked, "クリックした位置に寸法要素がありません。");
      return;
    }
    w.PickState = w.PickCandidates[0];
    event = CE_PICK;
  }
  switch (step) {
    case 0:
      ShowPrompt(w, firstPrompt);
      SetInputMode(w, kElementMask, IF_SNAP);
      MainState().CurrentStep = 1;
      return;
    case 1:
      if (event == CE_SNAP_POINT) {
        w.EditElement1 = PointCopy(w.InputPoint);
      } else if (event == CE_PICK) {
        if (!TakePicked(w, w.EditElement1)) return;
        g_shift1 = CurrentEventShift();
        w.EditPoint1 = w.InputPoint;
        const tgDrawBase& e = w.EditElement1;
        // A line along the measuring axis is dimensioned end to end at once.
        const double across = vertical ? e.D[0] - e.D[2] : e.D[1] - e.D[3];
        if (e.Kind == EK_LINE && std::fabs(across) < kSame) {
          const tgDrawBase line = e;
          w.EditElement1 = PointCopy({line.D[0], line.D[1]});
          w.EditElement2 = PointCopy({line.D[2], line.D[3]});
          AskPosition(w);
          PreviewAxis(w, vertical);
          return;
        }
      } else {
        platform::Beep();
        return;
      }
      ShowPrompt(w, secondPrompt);
      MainState().CurrentStep = 2;
      return;
    case 2:
      if (event == CE_SNAP_POINT) {
        w.EditElement2 = PointCopy(w.InputPoint);
      } else if (event == CE_PICK) {
        if (!TakePicked(w, w.EditElement2)) return;
        g_shift2 = CurrentEventShift();
        w.EditPoint2 = w.InputPoint;
      } else {
        platform::Beep();
        return;
      }
      AskPosition(w);
      PreviewAxis(w, vertical);
      return;
    case 3:
      if (event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      EraseRubberBand(w);
      MeasureAndAddAxis(w, vertical);
      return;
    default:
      CommandStep(w, CE_START);
      return;
  }
}

// ---- distance ---------------------------------------------------------------

struct Copy {
  Shape shape;
  tgDPoint a, b;  // point: a; line: a, b; circle: centre a
  double r = 0;
  tgDPoint pick;
};

Copy ReduceForDistance(const tgDrawBase& c, tgDPoint pick, bool shift) {
  Copy out{ShapeOf(c), {c.D[0], c.D[1]}, {c.D[2], c.D[3]}, 0, pick};
  if (out.shape == Shape::kCircle) {
    out.r = c.D[2];
    if (shift) out.shape = Shape::kPoint;
  }
  return out;
}

tgDPoint Foot(tgDPoint a, tgDPoint b, tgDPoint p) {
  tgDPoint f;
  PerpendicularFoot(a.x, a.y, b.x, b.y, p.x, p.y, f.x, f.y);
  return f;
}

double Dist(tgDPoint p, tgDPoint q) { return PointDistance(p.x, p.y, q.x, q.y); }

// The crossing of the line p-q with circle (c, r) nearer to `near`; false
// when the line misses the circle.
bool CrossingNearer(tgDPoint p, tgDPoint q, tgDPoint c, double r, tgDPoint near, tgDPoint& out) {
  tgDPoint s1, s2;
  const int n = IntersectLineCircle(p.x, p.y, q.x, q.y, c.x, c.y, r, s1.x, s1.y, s2.x, s2.y);
  if (n <= 0) return false;
  if (n == 1) {
    out = s1;
    return true;
  }
  NearerPoint(s1.x, s1.y, s2.x, s2.y, near.x, near.y, out.x, out.y);
  return true;
}

// What a distance measurement found.
struct DistanceResult {
  int error = 0;  // message id, 0 none
  tgDPoint p1{}, p2{};
  double h = 0;
  const Copy* slide1 = nullptr;  // the line p1 slides along, if any
  const Copy* slide2 = nullptr;
};

void PointCircle(const Copy& pt, const Copy& circle, tgDPoint t, DistanceResult& r) {
  const tgDPoint p = pt.a, c = circle.a;
  const double d = Dist(p, c);
  r.p1 = p;
  if (std::fabs(d - circle.r) < kNoDistance) {
    r.h = 0;
    return;
  }
  if (d >= kSame) {
    if (!CrossingNearer(p, c, c, circle.r, circle.pick, r.p2)) return;
  } else {
    double vx = 1, vy = 0;
    if (Dist(p, t) >= kSame) UnitVector(p.x, p.y, t.x, t.y, vx, vy);
    r.p2 = {p.x + circle.r * vx, p.y + circle.r * vy};
  }
  r.h = Dist(r.p1, r.p2);
}

void LineCircle(const Copy& line, const Copy& circle, DistanceResult& r) {
  double vx, vy;
  UnitVector(line.a.x, line.a.y, line.b.x, line.b.y, vx, vy);
  const tgDPoint c = circle.a;
  const tgDPoint d = {c.x + circle.r * vy, c.y - circle.r * vx};
  tgDPoint q, x;
  if (!CrossingNearer(c, d, c, circle.r, circle.pick, q)) return;
  if (IntersectLines(c.x, c.y, d.x, d.y, line.a.x, line.a.y, line.b.x, line.b.y, x.x, x.y) <= 0)
    return;
  r.p1 = x;
  r.p2 = q;
  r.h = Dist(x, q);
  r.slide1 = &line;
}

DistanceResult MeasureDistance(const Copy& c1, const Copy& c2, tgDPoint t) {
  DistanceResult r;
  using S = Shape;
  if (c1.shape == S::kPoint && c2.shape == S::kPoint) {
    r.p1 = c1.a;
    r.p2 = c2.a;
    r.h = Dist(r.p1, r.p2);
  } else if ((c1.shape == S::kPoint && c2.shape == S::kLine) ||
             (c1.shape == S::kLine && c2.shape == S::kPoint)) {
    const Copy& pt = c1.shape == S::kPoint ? c1 : c2;
    const Copy& line = c1.shape == S::kLine ? c1 : c2;
    r.p1 = pt.a;
    r.p2 = Foot(line.a, line.b, pt.a);
    r.h = Dist(r.p1, r.p2);
    r.slide2 = &line;
  } else if (c1.shape == S::kPoint && c2.shape == S::kCircle) {
    PointCircle(c1, c2, t, r);
  } else if (c1.shape == S::kCircle && c2.shape == S::kPoint) {
    PointCircle(c2, c1, t, r);
  } else if (c1.shape == S::kLine && c2.shape == S::kLine) {
    double a1, b1, k1, a2, b2, k2;
    LineEquation(c1.a.x, c1.a.y, c1.b.x, c1.b.y, a1, b1, k1);
    LineEquation(c2.a.x, c2.a.y, c2.b.x, c2.b.y, a2, b2, k2);
    if (std::fabs(a1 * b2 - a2 * b1) > kNoDistance) {
      r.error = kErrorNotParallel;
      return r;
    }
    const tgDPoint o1 = Foot(c1.a, c1.b, {0, 0}), o2 = Foot(c2.a, c2.b, {0, 0});
    if (Dist(o1, o2) < kNoDistance) return r;  // the lines coincide
    r.p1 = {(c1.a.x + c1.b.x) / 2, (c1.a.y + c1.b.y) / 2};
    r.p2 = Foot(c2.a, c2.b, r.p1);
    r.h = Dist(r.p1, r.p2);
    r.slide1 = &c1;
    r.slide2 = &c2;
  } else if (c1.shape == S::kLine && c2.shape == S::kCircle) {
    LineCircle(c1, c2, r);
  } else if (c1.shape == S::kCircle && c2.shape == S::kLine) {
    LineCircle(c2, c1, r);
  } else if (c1.shape == S::kCircle && c2.shape == S::kCircle) {
    const double dx = c2.a.x - c1.a.x, dy = c2.a.y - c1.a.y;
    if (std::fabs(dx) >= kSame || std::fabs(dy) >= kSame) {
      if (!CrossingNearer(c1.a, c2.a, c1.a, c1.r, c1.pick, r.p1) ||
          !CrossingNearer(c1.a, c2.a, c2.a, c2.r, c2.pick, r.p2))
        return r;
      r.h = Dist(r.p1, r.p2);
    } else if (std::fabs(c1.r - c2.r) >= kSame) {
      double vx = 1, vy = 0;
      if (Dist(c1.a, t) >= kSame) UnitVector(c1.a.x, c1.a.y, t.x, t.y, vx, vy);
      r.p1 = {c1.a.x + c1.r * vx, c1.a.y + c1.r * vy};
      r.p2 = {c2.a.x + c2.r * vx, c2.a.y + c2.r * vy};
      r.h = std::fabs(c1.r - c2.r);
    } else {
      r.error = kErrorConcentric;
    }
  }
  return r;
}

// Moves `end` along `line` toward the click: by s along n when the click's
// foot falls within the line, else to the line's end nearer to the click.
void Slide(tgDPoint& end, const Copy& line, tgDPoint t, double s, double nx, double ny) {
  if (FootWithinSegment(line.a.x, line.a.y, line.b.x, line.b.y, t.x, t.y)) {
    end = {end.x + s * nx, end.y + s * ny};
  } else {
    NearerPoint(line.a.x, line.a.y, line.b.x, line.b.y, t.x, t.y, end.x, end.y);
  }
}

// The distance dimension for text position t: 0 and its ends, extension
// direction and value; else the message id of what is wrong.
int MeasureDistanceAt(TMDIChild& w, tgDPoint t, tgDPoint& p1, tgDPoint& p2, double& dir, double& h) {
  const Copy c1 = ReduceForDistance(w.EditElement1, w.EditPoint1, g_shift1);
  const Copy c2 = ReduceForDistance(w.EditElement2, w.EditPoint2, g_shift2);
  DistanceResult r = MeasureDistance(c1, c2, t);
  if (r.error != 0) return r.error;
  if (!(r.h >= kNoDistance)) return kErrorDistanceNone;
  double ux, uy;
  UnitVector(r.p1.x, r.p1.y, r.p2.x, r.p2.y, ux, uy);
  const double side = SignedLineDistance(r.p1.x, r.p1.y, r.p2.x, r.p2.y, t.x, t.y);
  const double nx = side > 0 ? -uy : uy;
  const double ny = side > 0 ? ux : -ux;
  dir = PseudoAngleToRadian(VectorPseudoAngle(0, 0, nx, ny));
  const double s = std::fabs(side);
  if (r.slide1) Slide(r.p1, *r.slide1, t, s, nx, ny);
  if (r.slide2) Slide(r.p2, *r.slide2, t, s, nx, ny);
  p1 = r.p1;
  p2 = r.p2;
  h = r.h;
  return 0;
}

void MeasureAndAddDistance(TMDIChild& w) {
  EraseRubberBand(w);
  const tgDPoint t = w.InputPoint;
  tgDPoint p1, p2;
  double dir = 0, h = 0;
  if (const int error = MeasureDistanceAt(w, t, p1, p2, dir, h); error != 0) {
    Fail(w, error);
    return;
  }
  FinishLinear(w, t, p1, p2, dir, FormatDimValue(h, true));
}

// While the position is asked, the distance dimension follows the cursor.
void PreviewDistance(TMDIChild& w) {
  StartDimPlacement(w, [](TMDIChild& window, double x, double y, tgDrawBase& record, std::string& text) {
    const tgDPoint t{x, y};
    tgDPoint p1, p2;
    double dir = 0, h = 0;
    if (MeasureDistanceAt(window, t, p1, p2, dir, h) != 0) return false;
    text = FormatDimValue(h, true);
    record = LinearRecord(LinearGeometry(window, t, p1, p2, dir, text));
    return true;
  });
  DrawRubberBand(w, RB_START | RB_DRAW);
}

}  // namespace

void DimHorizonCommand(TMDIChild& window, int event) { AxisCommand(window, event, false); }

void DimVerticalCommand(TMDIChild& window, int event) { AxisCommand(window, event, true); }

void DimDistanceCommand(TMDIChild& w, int event) {
  switch (MainState().CurrentStep) {
    case 0:
      ShowPrompt(w, kPromptDistanceFirst);
      SetInputMode(w, kElementMask, IF_SNAP);
      MainState().CurrentStep = 1;
      return;
    case 1:
      if (event == CE_SNAP_POINT) {
        w.EditElement1 = PointCopy(w.InputPoint);
        w.EditIndex1 = -1;
      } else if (event == CE_PICK) {
        if (!TakePicked(w, w.EditElement1)) return;
        g_shift1 = CurrentEventShift();
        w.EditIndex1 = w.PickState;
        w.EditPoint1 = w.InputPoint;
      } else {
        platform::Beep();
        return;
      }
      SetInputMode(w, kElementMask, IF_SNAP | IF_REF_POINT, w.InputPoint.x, w.InputPoint.y);
      ShowPrompt(w, kPromptDistanceSecond);
      MainState().CurrentStep = 2;
      return;
    case 2:
      if (event == CE_SNAP_POINT) {
        w.EditElement2 = PointCopy(w.InputPoint);
      } else if (event == CE_PICK) {
        if (w.EditIndex1 >= 0 && w.PickState == w.EditIndex1) {
          ShowErrorMessage(kErrorSameElement);
          return;
        }
        if (!TakePicked(w, w.EditElement2)) return;
        g_shift2 = CurrentEventShift();
        w.EditPoint2 = w.InputPoint;
      } else {
        platform::Beep();
        return;
      }
      AskPosition(w);
      PreviewDistance(w);
      return;
    case 3:
      if (event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      MeasureAndAddDistance(w);
      return;
    default:
      CommandStep(w, CE_START);
      return;
  }
}

}  // namespace qz
