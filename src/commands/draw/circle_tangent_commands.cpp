#include "commands/draw/circle_tangent_commands.h"

#include <cmath>

#include "appstate/main_window_state.h"
#include "appstate/window_seams.h"
#include "commands/command_protocol.h"
#include "commands/draw/circle_commands.h"
#include "commands/draw/draw_command_state.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "platform/busy_cursor.h"
#include "document/mdi_child.h"
#include "kernel/curve/tangent_circle.h"
#include "platform/dialogs.h"
#include "render/rubber_band.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickTangentCircleElement1 = 0x120110,
  kPickTangentCircleElement2 = 0x120120,
  kAskTangentCircleRadius = 0x120130,
  kMsgNoTangentCircle = 0x120140,
  kPickTangentCircle = 0x120150,
  kMsgPointOnCentre = 0x120160,
  kPickTangentCircle3Element1 = 0x120210,
  kPickTangentCircle3Element2 = 0x120220,
  kPickTangentCircle3Element3 = 0x120230,
  kMsgAllLinesParallel = 0x120240,
  kMsgParallelLinesTooClose = 0x120250,
  kMsgTangentSearchFailed = 0x120270,
  kMsgTangentCircleNotComputable = 0x120280,
  kPickTangentCircle3 = 0x120290,
};

constexpr double kTiny = 0.00005;
constexpr std::uint32_t kPickKinds0To5 = 63;
constexpr double kPointCircleRadius = 0.00000005;
constexpr double kSameCircle = 0.005;

TangentCentreList& g_two = DrawState().tangent.g_two;
TangentCentreList& g_three = DrawState().tangent.g_three;
int (&g_pick)[3] = DrawState().tangent.g_pick;
tgDPoint (&g_pick_point)[3] = DrawState().tangent.g_pick_point;

// What an operand of 2010 stands for.
enum class Shape { kPoint, kLine, kCircle, kNone };
Shape ShapeOf(const tgDrawBase& e) {
  switch (e.Kind) {
    case EK_POINT:
    case EK_SYMBOL:
      return Shape::kPoint;
    case EK_LINE:
      return Shape::kLine;
    case EK_CIRCLE:
    case EK_ARC:
      return Shape::kCircle;
    default:
      return Shape::kNone;
  }
}

// A snapped point or the picked element into `copy`; other events beep.
bool TakeOperand(TMDIChild& w, int event, tgDrawBase& copy) {
  if (event == CE_SNAP_POINT) {
    copy = tgDrawBase{};
    copy.Kind = EK_POINT;
    copy.D[0] = w.InputPoint.x;
    copy.D[1] = w.InputPoint.y;
    return true;
  }
  const tgDrawBase* el = event == CE_PICK ? PickedElement(w) : nullptr;
  if (!el) {
    platform::Beep();
    return false;
  }
  copy = *el;
  return true;
}

void PointCircle(const tgDrawBase& p, const tgDrawBase& c, double r, TangentCentreList& list) {
  const double dx = c.Arc.Cx - p.D[0], dy = c.Arc.Cy - p.D[1];
  if (dx * dx + dy * dy < kTiny) {
    ShowDrawError(kMsgPointOnCentre, "点と中心点が一致しています");
    return;
  }
  TangentCentresPointCircle(p.D[0], p.D[1], c.Arc.Cx, c.Arc.Cy, c.Arc.R, r, list);
}

void LineCircle(const tgDrawBase& l, const tgDrawBase& c, double r, TangentCentreList& list) {
  TangentCentresLineCircle(l.Line.X1, l.Line.Y1, l.Line.X2, l.Line.Y2, c.Arc.Cx, c.Arc.Cy,
                           c.Arc.R, r, list);
}

void LinePoint(const tgDrawBase& p, const tgDrawBase& l, double r, TangentCentreList& list) {
  TangentCentresLinePoint(p.D[0], p.D[1], l.Line.X1, l.Line.Y1, l.Line.X2, l.Line.Y2, r, list);
}

// The centres of 2010 by the kinds of its two operands.
void FindCentres(const tgDrawBase& a, const tgDrawBase& b, double r, TangentCentreList& list) {
  const Shape sa = ShapeOf(a), sb = ShapeOf(b);
  if (sa == Shape::kNone || sb == Shape::kNone) return;
  if (sa == Shape::kPoint) {
    if (sb == Shape::kPoint) TangentCentresPointPoint(a.D[0], a.D[1], b.D[0], b.D[1], r, list);
    if (sb == Shape::kLine) LinePoint(a, b, r, list);
    if (sb == Shape::kCircle) PointCircle(a, b, r, list);
  } else if (sa == Shape::kLine) {
    if (sb == Shape::kPoint) LinePoint(b, a, r, list);
    if (sb == Shape::kLine)
      TangentCentresLineLine(a.Line.X1, a.Line.Y1, a.Line.X2, a.Line.Y2, b.Line.X1, b.Line.Y1,
                             b.Line.X2, b.Line.Y2, r, list);
    if (sb == Shape::kCircle) LineCircle(a, b, r, list);
  } else {
    if (sb == Shape::kPoint) PointCircle(b, a, r, list);
    if (sb == Shape::kLine) LineCircle(b, a, r, list);
    if (sb == Shape::kCircle)
      TangentCentresCircleCircle(a.Arc.Cx, a.Arc.Cy, a.Arc.R, b.Arc.Cx, b.Arc.Cy, b.Arc.R, r,
                                 list);
  }
}

// Adds the circle with its undo record and starts the command again.
void CommitCircle(TMDIChild& w, double x, double y, double r) {
  RecordSingle(w, w.AddCircle(w.DefaultLinePen(), CurrentLineType(), CurrentWidth(), x, y, r, 1));
  CommandStep(w, CE_START);
}

void Restart(TMDIChild& w, int id, const char* text) {
  ShowDrawError(id, text);
  CommandStep(w, CE_START);
}

// Shows the candidates (each with its radius in `extra`) for the click.
void OfferCandidates(TMDIChild& w, const TangentCentreList& list, int prompt) {
  ClearTempPreview(w);
  for (int i = 0; i < list.count; ++i) {
    const TangentCentre& c = list.items[static_cast<std::size_t>(i)];
    AddTempPreview(w, TP_CIRCLE, c.x, c.y, c.extra, 0, kTwoPi);
  }
  DrawTempPreview(w);
  ShowPrompt(w, prompt);
  SetInputMode(w, 0, IF_FREE_POINT);
  Step() = 4;
}

// The choosing click: the candidate whose circle passes nearest to it is
// added (a stable exchange sort keeps the first of equal distances).
void ChooseCandidate(TMDIChild& w, int event, TangentCentreList& list) {
  if (event != CE_FREE_POINT) {
    platform::Beep();
    return;
  }
  const tgDPoint p = w.InputPoint;
  for (int i = 0; i < list.count; ++i) {
    TangentCentre& c = list.items[static_cast<std::size_t>(i)];
    c.distance = ArcDistance(c.x, c.y, c.extra, 0, kTwoPi, p.x, p.y);
  }
  for (int i = 0; i + 1 < list.count; ++i)
    for (int j = 0; j + 1 < list.count - i; ++j)
      if (list.items[static_cast<std::size_t>(j)].distance >
          list.items[static_cast<std::size_t>(j + 1)].distance)
        std::swap(list.items[static_cast<std::size_t>(j)], list.items[static_cast<std::size_t>(j + 1)]);
  DrawTempPreview(w);
  ClearTempPreview(w);
  const TangentCentre& best = list.items[0];
  CommitCircle(w, best.x, best.y, best.extra);
}

// A pick of 2020: a snapped point (-1 with the point) or a point, line,
// circle or arc element; symbols and ellipses are refused.
bool TakeThreePick(TMDIChild& w, int event, int slot) {
  if (event == CE_SNAP_POINT) {
    g_pick[slot] = -1;
    g_pick_point[slot] = w.InputPoint;
    return true;
  }
  const tgDrawBase* el = event == CE_PICK ? PickedElement(w) : nullptr;
  if (!el || ShapeOf(*el) == Shape::kNone || el->Kind == EK_SYMBOL) {
    platform::Beep();
    return false;
  }
  g_pick[slot] = w.PickState;
  g_pick_point[slot] = w.InputPoint;
  return true;
}

kernel::TangentCurve ArcCurve(double cx, double cy, double r) {
  kernel::TangentCurve c;
  c.type = 1;
  c.arc.centre[0] = cx;
  c.arc.centre[1] = cy;
  c.arc.u[0] = 1;
  c.arc.v[1] = 1;
  c.arc.radius = r;
  c.arc.start = 0;
  c.arc.end = 6.278185307179586;
  return c;
}

kernel::TangentCurve CurveOf(const TMDIChild& w, int slot) {
  if (g_pick[slot] < 0) return ArcCurve(g_pick_point[slot].x, g_pick_point[slot].y, kPointCircleRadius);
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(g_pick[slot])];
  if (e.Kind == EK_LINE) {
    kernel::TangentCurve c;
    c.type = 2;
    c.line.base[0] = e.Line.X1;
    c.line.base[1] = e.Line.Y1;
    c.line.direction[0] = e.Line.X2 - e.Line.X1;
    c.line.direction[1] = e.Line.Y2 - e.Line.Y1;
    return c;
  }
  if (e.Kind == EK_CIRCLE || e.Kind == EK_ARC) return ArcCurve(e.Arc.Cx, e.Arc.Cy, e.Arc.R);
  return ArcCurve(e.D[0], e.D[1], kPointCircleRadius);
}

struct Line3 {
  double x1, y1, x2, y2, a, b, c;
};
Line3 LineOf(const tgDrawBase& e) {
  Line3 l{e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, 0, 0, 0};
  LineEquation(l.x1, l.y1, l.x2, l.y2, l.a, l.b, l.c);
  return l;
}
bool Meet(const Line3& p, const Line3& q, tgDPoint& o) {
  return IntersectLines(p.x1, p.y1, p.x2, p.y2, q.x1, q.y1, q.x2, q.y2, o.x, o.y) != 0;
}
bool Parallel(const Line3& p, const Line3& q) { return std::fabs(p.a * q.b - q.a * p.b) < kTiny; }

void Append(TangentCentreList& list, double x, double y, double r) {
  if (list.Append(x, y)) list.items[static_cast<std::size_t>(list.count - 1)].extra = r;
}

// The closed-form candidates of three lines; false after reporting why
// there are none.
bool ThreeLines(const TMDIChild& w, TangentCentreList& list) {
  Line3 l[3];
  for (int i = 0; i < 3; ++i) l[i] = LineOf(w.Elements[static_cast<std::size_t>(g_pick[i])]);
  const bool p12 = Parallel(l[0], l[1]), p23 = Parallel(l[1], l[2]), p31 = Parallel(l[2], l[0]);
  if (p12 && p23 && p31) {
    ShowDrawError(kMsgAllLinesParallel, "全ての線が平行です");
    return false;
  }
  if (!p12 && !p23 && !p31) {
    tgDPoint v12{}, v23{}, v31{};
    if (!Meet(l[0], l[1], v12) || !Meet(l[1], l[2], v23) || !Meet(l[2], l[0], v31)) {
      ShowDrawError(kMsgTangentCircleNotComputable, "接円が計算できません");
      return false;
    }
    const double s1 = PointDistance(v12.x, v12.y, v23.x, v23.y);
    const double s2 = PointDistance(v23.x, v23.y, v31.x, v31.y);
    const double s3 = PointDistance(v31.x, v31.y, v12.x, v12.y);
    if (s1 < kTiny || s2 < kTiny || s3 < kTiny) {
      ShowDrawError(kMsgTangentCircleNotComputable, "接円が計算できません");
      return false;
    }
    const double p = s1 + s2 + s3, h = p / 2;
    const tgDPoint in{(s2 * v12.x + s3 * v23.x + s1 * v31.x) / p,
                      (s2 * v12.y + s3 * v23.y + s1 * v31.y) / p};
    const double inradius = std::sqrt((h - s1) * (h - s3) * (h - s2) / h);
    // The external bisector at a vertex: at right angles to the ray from the incentre.
    const auto bisector = [&](const tgDPoint& v) {
      double ux = 0, uy = 0;
      UnitVector(in.x, in.y, v.x, v.y, ux, uy);
      return Line3{v.x, v.y, v.x + 100 * uy, v.y - 100 * ux, 0, 0, 0};
    };
    const Line3 b[3] = {bisector(v12), bisector(v23), bisector(v31)};
    for (int i = 0; i < 3; ++i) {
      tgDPoint o{};
      if (!Meet(b[i], b[(i + 1) % 3], o)) continue;
      Append(list, o.x, o.y, std::fabs(SignedLineDistance(l[0].x1, l[0].y1, l[0].x2, l[0].y2, o.x, o.y)));
    }
    Append(list, in.x, in.y, inradius);
    return true;
  }
  const int first = p12 ? 0 : p23 ? 1 : 2;
  const Line3& A = l[first];
  const Line3& B = l[(first + 1) % 3];
  const Line3& T = l[(first + 2) % 3];
  const double g = -SignedLineDistance(A.x1, A.y1, A.x2, A.y2, B.x1, B.y1) / 2;
  if (std::fabs(g) < kTiny) {
    ShowDrawError(kMsgParallelLinesTooClose, "平行線の距離が少な過ぎます");
    return false;
  }
  double ux = 0, uy = 0;
  UnitVector(A.x1, A.y1, A.x2, A.y2, ux, uy);
  Line3 m{A.x1 + g * uy, A.y1 - g * ux, A.x2 + g * uy, A.y2 - g * ux, 0, 0, 0};
  LineEquation(m.x1, m.y1, m.x2, m.y2, m.a, m.b, m.c);
  const double r = std::fabs(g), det = m.a * T.b - T.a * m.b;
  if (std::fabs(det) < 1e-12) {
    ShowDrawError(kMsgTangentCircleNotComputable, "接円が計算できません");
    return false;
  }
  for (const double ct : {T.c + r, T.c - r})
    Append(list, (ct * m.b - T.b * m.c) / det, (T.a * m.c - ct * m.a) / det, r);
  return true;
}

bool SameCircle(double x1, double y1, double r1, double x2, double y2, double r2) {
  return std::fabs(x1 - x2) < kSameCircle && std::fabs(y1 - y2) < kSameCircle &&
         std::fabs(r1 - r2) < kSameCircle;
}

// The solver from a grid of starting parameters on the three curves; false
// when the search fails (the carried circle left the finite numbers, after
// which no later start can recover).
bool SearchCandidates(const kernel::TangentCurve (&curves)[3], TangentCentreList& list) {
  double r = 10, x = 0, y = 0;
  constexpr int kSteps = 21;
  for (int i = 0; i < kSteps; ++i)
    for (int j = 0; j < kSteps; ++j)
      for (int k = 0; k < kSteps; ++k) {
        double t1 = -0.01 + 0.05 * i, t2 = -0.01 + 0.05 * j, t3 = -0.01 + 0.05 * k;
        int status = 0;
        kernel::SolveTangentCircle(curves[0], curves[1], curves[2], r, x, y, t1, t2, t3, 0.00001,
                                   status);
        if (!std::isfinite(r + x + y)) return false;
        if (status != kernel::kTangentOnCurves) continue;
        bool known = list.count >= TangentCentreList::kCapacity;
        for (const kernel::TangentCurve& c : curves)
          known = known || (c.type == 1 && SameCircle(c.arc.centre[0], c.arc.centre[1],
                                                     c.arc.radius, x, y, r));
        for (int n = 0; n < list.count && !known; ++n) {
          const TangentCentre& c = list.items[static_cast<std::size_t>(n)];
          known = SameCircle(c.x, c.y, c.extra, x, y, r);
        }
        if (!known) Append(list, x, y, r);
      }
  return true;
}

}  // namespace

void TangentCentresLinePoint(double px, double py, double x1, double y1, double x2, double y2,
                             double r, TangentCentreList& list) {
  double a = 0, b = 0, c = 0;
  LineEquation(x1, y1, x2, y2, a, b, c);
  double s = a * px + b * py + c;
  if (std::fabs(s) < kTiny) {
    list.Append(px - r * a, py - r * b);
    list.Append(px + r * a, py + r * b);
    return;
  }
  double nx = a, ny = b;
  if (s < 0) {
    nx = -a;
    ny = -b;
    s = -s;
  }
  const double e = s - r, q = r * r - e * e;
  if (q < -kTiny) return;
  const double fx = px - e * nx, fy = py - e * ny;
  if (q < kTiny) {
    list.Append(fx, fy);
    return;
  }
  const double wq = std::sqrt(q);
  list.Append(fx + wq * ny, fy - wq * nx);
  list.Append(fx - wq * ny, fy + wq * nx);
}

void TangentCentresPointCircle(double px, double py, double cx, double cy, double R, double r,
                               TangentCentreList& list) {
  const long double dx = cx - px, dy = cy - py, d2 = dx * dx + dy * dy;
  if (d2 < kTiny) return;
  const double d = PointDistance(cx, cy, px, py);
  if (std::fabs(d - R) < kTiny) {
    double ux = 0, uy = 0;
    UnitVector(cx, cy, px, py, ux, uy);
    list.Append(px + r * ux, py + r * uy);
    list.Append(px - r * ux, py - r * uy);
    return;
  }
  // Centres at r from P and rho from C: a pair about the foot F.
  const auto pair = [&](double rho, bool clampNegative) {
    const long double m = d2 + static_cast<long double>(r) * r - static_cast<long double>(rho) * rho;
    long double q = 4 * d2 * r * r - m * m;
    if (clampNegative && q < 0) q = 0;
    const long double fx = px + dx * m / (2 * d2), fy = py + dy * m / (2 * d2);
    if (!clampNegative && q < -kTiny) return;
    if (!clampNegative && q < kTiny) {
      list.Append(static_cast<double>(fx), static_cast<double>(fy));
      return;
    }
    const long double w = std::sqrt(q) / (2 * d2);
    list.Append(static_cast<double>(fx - w * dy), static_cast<double>(fy + w * dx));
    list.Append(static_cast<double>(fx + w * dy), static_cast<double>(fy - w * dx));
  };
  if (d >= R && 2 * r >= d + R) {
    pair(r - R, true);
    pair(r + R, true);
  } else {
    pair(d >= R ? r + R : std::fabs(r - R), false);
  }
}

void TangentCentresPointPoint(double px, double py, double qx, double qy, double r,
                              TangentCentreList& list) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (IntersectCircles(px, py, r, qx, qy, r, x1, y1, x2, y2) != 2) return;
  list.Append(x1, y1);
  list.Append(x2, y2);
}

void TangentCircleCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickTangentCircleElement1);
      SetInputMode(w, kPickKinds0To5, 0);
      Step() = 1;
      return;
    case 1:
      if (!TakeOperand(w, event, w.EditElement1)) return;
      ShowPrompt(w, kPickTangentCircleElement2);
      Step() = 2;
      return;
    case 2:
      if (!TakeOperand(w, event, w.EditElement2)) return;
      ShowPrompt(w, kAskTangentCircleRadius);
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, LastRadius);
      Step() = 3;
      return;
    case 3: {
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      LastRadius = std::fabs(w.InputNumber);
      SetRepeatValue(false, 0);
      g_two.count = 0;
      FindCentres(w.EditElement1, w.EditElement2, LastRadius, g_two);
      for (int i = 0; i < g_two.count; ++i) g_two.items[static_cast<std::size_t>(i)].extra = LastRadius;
      if (g_two.count == 0) return Restart(w, kMsgNoTangentCircle, "接円は存在しません");
      if (g_two.count == 1) return CommitCircle(w, g_two.items[0].x, g_two.items[0].y, LastRadius);
      OfferCandidates(w, g_two, kPickTangentCircle);
      return;
    }
    case 4:
      ChooseCandidate(w, event, g_two);
      return;
    default:
      return;
  }
}

void TangentCircle3Command(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickTangentCircle3Element1);
      SetInputMode(w, kPickKinds0To5, 0);
      Step() = 1;
      return;
    case 1:
    case 2:
      if (!TakeThreePick(w, event, Step() - 1)) return;
      ShowPrompt(w, Step() == 1 ? kPickTangentCircle3Element2 : kPickTangentCircle3Element3);
      ++Step();
      return;
    case 3: {
      if (!TakeThreePick(w, event, 2)) return;
      g_three.count = 0;
      bool lines = true;
      for (int i = 0; i < 3; ++i)
        lines = lines && g_pick[i] >= 0 && w.Elements[static_cast<std::size_t>(g_pick[i])].Kind == EK_LINE;
      if (lines) {
        if (!ThreeLines(w, g_three)) return void(CommandStep(w, CE_START));
      } else {
        const kernel::TangentCurve curves[3] = {CurveOf(w, 0), CurveOf(w, 1), CurveOf(w, 2)};
        bool found = false;
        {
          const platform::BusyCursor busy;  // the search from a grid of starts takes its time
          found = SearchCandidates(curves, g_three);
        }
        if (!found) return Restart(w, kMsgTangentSearchFailed, "接円計算で失敗しました");
        if (g_three.count == 0) return Restart(w, kMsgTangentCircleNotComputable, "接円が計算できません");
      }
      OfferCandidates(w, g_three, kPickTangentCircle3);
      return;
    }
    case 4:
      ChooseCandidate(w, event, g_three);
      return;
    default:
      return;
  }
}

}  // namespace qz
