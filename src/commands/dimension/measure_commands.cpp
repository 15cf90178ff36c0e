#include "commands/dimension/measure_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/command_prompts.h"
#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "commands/dimension/dimension_command_state.h"
#include "commands/dimension/measure_report.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"

namespace qz {

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickDistanceElement1 = 0x190110,
  kPickDistanceElement2 = 0x190120,
  kMsgPickAnotherElement = 0x190130,
  kTextDistance = 0x190140,
  kTextCentreToCentre = 0x190150,
  kTextCrossingAngle = 0x190160,
  kMsgElementsTouch = 0x190170,
  kPickPerimeterContour = 0x190210,
  kTextPerimeter = 0x190230,
  kTextElementCount = 0x190240,
  kPickAreaContour = 0x190310,
  kMsgAreaContourOpen = 0x190320,
  kTextArea = 0x190330,
  kPickCentroidContour = 0x190410,
  kMsgCentroidContourOpen = 0x190420,
  kMsgCentroidTooManyElements = 0x190430,
  kMsgCentroidSystemError = 0x190440,
  kTextCentroid = 0x190450,
};

constexpr double kHalfTurn = 3.141592653589793;
constexpr double kTol = 0.00005;
const char* const kCrLf = "\r\n";

// ---- distance ---------------------------------------------------------------

// One input of the distance command: its class and geometry.
using MeasureInput = DimensionCommandState::MeasureInput;
MeasureInput& gFirst = DimensionState().measure.gFirst;
MeasureInput& gSecond = DimensionState().measure.gSecond;
int& gFirstIndex = DimensionState().measure.gFirstIndex;

enum class InputClass { Point, Line, Circle };

InputClass ClassOf(const MeasureInput& in) {
  if (in.Kind == EK_LINE) return InputClass::Line;
  if (in.Kind == EK_CIRCLE || in.Kind == EK_ARC) return InputClass::Circle;
  return InputClass::Point;
}

tgDPoint PointOf(const MeasureInput& in) {
  const tgDrawBase& e = in.Element;
  switch (in.Kind) {
    case EK_SYMBOL: return {e.Symbol.X, e.Symbol.Y};
    case EK_ELLIPSE: return {e.Ellipse.Cx, e.Ellipse.Cy};
    default: return {e.Point.X, e.Point.Y};  // a point element, or the snapped point
  }
}

// The circle point of K (picked at `pick`) across from line L, and its
// distance from the line.
double CircleToLine(const tgDrawBase& line, const tgDrawBase& circle, const tgDPoint& pick) {
  const LineBody& l = line.Line;
  const ArcBody& k = circle.Arc;
  double ux = 0, uy = 0;
  UnitVector(l.X1, l.Y1, l.X2, l.Y2, ux, uy);
  const double qx = k.Cx + k.R * uy, qy = k.Cy - k.R * ux;
  double p1x = 0, p1y = 0, p2x = 0, p2y = 0;
  if (IntersectLineCircle(qx, qy, k.Cx, k.Cy, k.Cx, k.Cy, k.R, p1x, p1y, p2x, p2y) < 2) {
    p2x = p1x;
    p2y = p1y;
  }
  double cx = 0, cy = 0;
  NearerPoint(p1x, p1y, p2x, p2y, pick.x, pick.y, cx, cy);
  double fx = 0, fy = 0;
  if (IntersectLines(cx, cy, k.Cx, k.Cy, l.X1, l.Y1, l.X2, l.Y2, fx, fy) == 0) return 0;
  return PointDistance(fx, fy, cx, cy);
}

double DirectionAngle(double x1, double y1, double x2, double y2) {
  return PseudoAngleToRadian(VectorPseudoAngle(x1, y1, x2, y2));
}

void ReportDistance(TMDIChild& w) {
  enum Outcome { Distance, Angle, Same, Touching } outcome = Distance;
  double d = 0, c = 0, angle = 0, dx = 0, dy = 0;
  bool withCentre = false, withComponents = false;
  MeasureInput a = gFirst, b = gSecond;
  InputClass ca = ClassOf(a), cb = ClassOf(b);
  // Pairs of two different classes are computed with the lower class first.
  const bool swapped = static_cast<int>(ca) > static_cast<int>(cb);
  if (swapped) {
    std::swap(a, b);
    std::swap(ca, cb);
  }
  (void)swapped;
  if (ca == InputClass::Point && cb == InputClass::Point) {
    const tgDPoint p = PointOf(a), q = PointOf(b);
    d = PointDistance(p.x, p.y, q.x, q.y);
    dx = std::fabs(q.x - p.x);
    dy = std::fabs(q.y - p.y);
    withComponents = true;
    if (d < kTol) outcome = Touching;
  } else if (ca == InputClass::Point && cb == InputClass::Line) {
    const tgDPoint p = PointOf(a);
    const LineBody& l = b.Element.Line;
    d = std::fabs(SignedLineDistance(l.X1, l.Y1, l.X2, l.Y2, p.x, p.y));
    if (d < kTol) outcome = Touching;
  } else if (ca == InputClass::Point && cb == InputClass::Circle) {
    const tgDPoint p = PointOf(a);
    const ArcBody& k = b.Element.Arc;
    c = PointDistance(p.x, p.y, k.Cx, k.Cy);
    withCentre = true;
    if (std::fabs(c - k.R) < kTol)
      outcome = Touching;
    else
      d = c < kTol ? k.R : std::fabs(c - k.R);
  } else if (ca == InputClass::Line && cb == InputClass::Circle) {
    d = CircleToLine(a.Element, b.Element, b.Pick);
    if (d < kTol) outcome = Touching;
  } else if (ca == InputClass::Line && cb == InputClass::Line) {
    const LineBody& l1 = a.Element.Line;
    const LineBody& l2 = b.Element.Line;
    double ix = 0, iy = 0;
    if (IntersectLines(l1.X1, l1.Y1, l1.X2, l1.Y2, l2.X1, l2.Y1, l2.X2, l2.Y2, ix, iy) != 0) {
      outcome = Angle;
      double f1x = 0, f1y = 0, f2x = 0, f2y = 0;
      PerpendicularFoot(l1.X1, l1.Y1, l1.X2, l1.Y2, a.Pick.x, a.Pick.y, f1x, f1y);
      PerpendicularFoot(l2.X1, l2.Y1, l2.X2, l2.Y2, b.Pick.x, b.Pick.y, f2x, f2y);
      double t1 = DirectionAngle(ix, iy, f1x, f1y);
      const double t2 = DirectionAngle(ix, iy, f2x, f2y);
      if (t1 > t2) t1 -= 6.283185307179586;
      angle = RadToDeg(std::fabs(t2 - t1));
    } else {
      d = std::fabs(SignedLineDistance(l1.X1, l1.Y1, l1.X2, l1.Y2, l2.X1, l2.Y1));
      if (d < kTol) outcome = Touching;
    }
  } else {  // two circles
    const ArcBody& k1 = a.Element.Arc;
    const ArcBody& k2 = b.Element.Arc;
    c = PointDistance(k1.Cx, k1.Cy, k2.Cx, k2.Cy);
    withCentre = true;
    if (c != 0) {
      if (std::fabs(k1.Cx - k2.Cx) < kTol && std::fabs(k1.Cy - k2.Cy) < kTol && std::fabs(k1.R - k2.R) < kTol) {
        outcome = Same;
      } else {
        double a1x = 0, a1y = 0, a2x = 0, a2y = 0, b1x = 0, b1y = 0, b2x = 0, b2y = 0;
        IntersectLineCircle(k1.Cx, k1.Cy, k2.Cx, k2.Cy, k1.Cx, k1.Cy, k1.R, a1x, a1y, a2x, a2y);
        IntersectLineCircle(k1.Cx, k1.Cy, k2.Cx, k2.Cy, k2.Cx, k2.Cy, k2.R, b1x, b1y, b2x, b2y);
        double p1x = 0, p1y = 0, p2x = 0, p2y = 0;
        NearerPoint(a1x, a1y, a2x, a2y, a.Pick.x, a.Pick.y, p1x, p1y);
        NearerPoint(b1x, b1y, b2x, b2y, b.Pick.x, b.Pick.y, p2x, p2y);
        d = PointDistance(p1x, p1y, p2x, p2y);
      }
    } else {
      d = std::fabs(k1.R - k2.R);
    }
    if (outcome == Distance && d < kTol) outcome = Touching;
  }

  switch (outcome) {
    case Same: ShowErrorMessage(kMsgPickAnotherElement); break;
    case Touching: ShowErrorMessage(kMsgElementsTouch); break;
    case Angle:
      WriteInfoReport(w, GetLangText(kTextCrossingAngle) + Fixed5(angle) + GetLangText(kTextDegreeSign) + kCrLf);
      break;
    case Distance: {
      std::string line = GetLangText(kTextDistance) + Fixed5(d);
      if (withComponents) line += " X" + Fixed5(dx) + " Y" + Fixed5(dy);
      if (withCentre) line += GetLangText(kTextCentreToCentre) + Fixed5(c);
      WriteInfoReport(w, line + kCrLf);
      break;
    }
  }
}

bool TakeInput(TMDIChild& w, int event, MeasureInput& in) {
  if (event == CE_SNAP_POINT) {
    in = MeasureInput{};
    in.Element.Point.X = w.InputPoint.x;
    in.Element.Point.Y = w.InputPoint.y;
    in.Pick = w.InputPoint;
    return true;
  }
  const tgDrawBase* picked = PickedElement(w);
  if (event != CE_PICK || picked == nullptr) return false;
  in.Kind = picked->Kind;
  in.Element = *picked;
  in.Pick = w.InputPoint;
  return true;
}

// ---- contour commands ---------------------------------------------------------

tgDPoint& gCentroidPick = DimensionState().measure.gCentroidPick;

// Steps 0 and 1 of every contour command: the start element, then the search.
void ContourPick(TMDIChild& w, int event, int prompt, int& step) {
  if (step == 0) {
    ShowPrompt(w, prompt);
    SetInputMode(w, PM_LINE | PM_ARC, 0);
    step = 1;
    return;
  }
  gCentroidPick = w.InputPoint;
  BeginContourSearch(w, event);  // moves on to step 2 itself
}

}  // namespace

tgDPoint ContourExit(const tgCont& c) {
  if (c.Kind == 1) return {c.G[2], c.G[3]};
  const double a = c.Kind == 2 ? c.G[3] : c.G[4];
  return {c.G[0] + c.G[2] * std::cos(a), c.G[1] + c.G[2] * std::sin(a)};
}

tgDPoint ContourEntry(const tgCont& c) {
  if (c.Kind == 1) return {c.G[0], c.G[1]};
  const double a = c.Kind == 2 ? c.G[4] : c.G[3];
  return {c.G[0] + c.G[2] * std::cos(a), c.G[1] + c.G[2] * std::sin(a)};
}

bool BeginContourSearch(TMDIChild& w, int event) {
  if (event != CE_PICK || PickedElement(w) == nullptr) {
    platform::Beep();
    return false;
  }
  // Measuring starts the contour with the pick on its left whatever side the
  // machining tabs set: the centroid's orientation rests on it.
  if (StartContourSearch(w, w.PickState, w.InputPoint.x, w.InputPoint.y, PickedSide::kLeft, false) == 0) return false;
  SetInputMode(w, 0, 0);
  w.ContourMode = 1;
  w.PickState = -1;
  // The step is set before the search runs: its result arrives during the click.
  MainState().CurrentStep += 1;
  ClickWindow(w, 0, 0);
  return true;
}

bool HandleContourEnd(TMDIChild& w, int event, int openMessage) {
  if (event == CE_CONTOUR_CLOSED) return false;
  if (event == CE_CONTOUR_OPEN) {
    if (openMessage) ShowErrorMessage(openMessage);
    CommandStep(w, CE_START);
  } else if (event == CE_CONTOUR_STOPPED) {
    CommandStep(w, CE_START);
  }
  return true;
}

double SegmentArea(double r, double theta) { return (theta - std::sin(theta)) * r * r * 0.5; }

double ContourLength(const std::vector<tgCont>& contour) {
  double total = 0;
  for (const tgCont& c : contour) {
    if (c.Kind == 1)
      total += PointDistance(c.G[0], c.G[1], c.G[2], c.G[3]);
    else if (c.Kind == 2 || c.Kind == 3)
      total += c.G[2] * kHalfTurn * (1.0 / 180.0) * std::fabs(RadToDeg(c.G[4]) - RadToDeg(c.G[3]));
  }
  return total;
}

double ContourArea(const std::vector<tgCont>& contour) {
  const std::size_t n = contour.size();
  if (n == 0) return 0;
  std::vector<tgDPoint> exits(n);
  double s = 0;
  for (std::size_t i = 0; i < n; ++i) {
    exits[i] = ContourExit(contour[i]);
    if (contour[i].Kind == 2) s -= SegmentArea(contour[i].G[2], contour[i].G[4] - contour[i].G[3]);
    if (contour[i].Kind == 3) s += SegmentArea(contour[i].G[2], contour[i].G[4] - contour[i].G[3]);
  }
  const double y0 = exits[n - 1].y;
  double prevX = exits[n - 1].x, prevOffset = 0, t = 0;
  for (std::size_t i = 0; i < n; ++i) {
    t += (prevX - exits[i].x) * (prevOffset + (exits[i].y - y0));
    prevX = exits[i].x;
    prevOffset = exits[i].y - y0;
  }
  return std::fabs(t / 2 + s);
}

void DistanceCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  switch (step) {
    case 0:
      ShowPrompt(w, kPickDistanceElement1);
      SetInputMode(w, 63, IF_SNAP);
      step = 1;
      return;
    case 1:
      if (!TakeInput(w, event, gFirst)) {
        platform::Beep();
        return;
      }
      gFirstIndex = event == CE_PICK ? w.PickState : -1;
      ShowPrompt(w, kPickDistanceElement2);
      step = 2;
      return;
    case 2: {
      if (event == CE_PICK && gFirstIndex >= 0 && w.PickState == gFirstIndex) {
        ShowErrorMessage(kMsgPickAnotherElement);
        return;
      }
      if (!TakeInput(w, event, gSecond)) {
        platform::Beep();
        return;
      }
      ReportDistance(w);
      if (w.Hooks.RepaintPage) w.Hooks.RepaintPage(w, 0);
      CommandStep(w, CE_START);
      return;
    }
    default: return;
  }
}

void PerimeterCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (step < 2) return ContourPick(w, event, kPickPerimeterContour, step);
  if (event == CE_CONTOUR_OPEN) event = CE_CONTOUR_CLOSED;  // an open chain is measured too
  if (HandleContourEnd(w, event, 0)) return;
  const std::vector<tgCont>& contour = WorkContour(w);
  WriteInfoReport(w, GetLangText(kTextPerimeter) + WithThousands(ContourLength(contour), 5) + GetLangText(kTextElementCount) +
                         std::to_string(contour.size()) + kCrLf);
  CommandStep(w, CE_START);
}

void AreaCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (step < 2) return ContourPick(w, event, kPickAreaContour, step);
  if (HandleContourEnd(w, event, kMsgAreaContourOpen)) return;
  const double area = ContourArea(WorkContour(w));
  WriteInfoReport(w, GetLangText(kTextArea) + WithThousands(area, 2) + "mm2" + kCrLf + "     " +
                         WithThousands(area * 0.01, 2) + "cm2" + kCrLf + "     " + WithThousands(area * 1e-6, 2) + "m2" +
                         kCrLf);
  CommandStep(w, CE_START);
}

namespace {

// Inside test of the working contour: crossings of a vertical segment of
// length 1000 upwards from the point with its lines and arcs.
bool PointInWorkContour(const std::vector<tgCont>& contour, double x, double y) {
  int crossings = 0;
  for (const tgCont& c : contour) {
    double p[4];
    if (c.Kind == 1) {
      const double x1 = c.G[0], y1 = c.G[1], x2 = c.G[2], y2 = c.G[3];
      if ((x1 > x) == (x2 > x)) continue;
      const double cy = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
      if (cy > y && cy <= y + 1000) ++crossings;
    } else if (c.Kind == 2 || c.Kind == 3) {
      const int n = IntersectLineCircle(x, y, x, y + 1000, c.G[0], c.G[1], c.G[2], p[0], p[1], p[2], p[3]);
      for (int i = 0; i < n && n == 2; ++i) {
        const double px = p[2 * i], py = p[2 * i + 1];
        if (py <= y || py > y + 1000) continue;
        double a = std::atan2(py - c.G[1], px - c.G[0]);
        a = AddTurnsUpTo(a, c.G[3], 2 * kHalfTurn);
        if (a <= c.G[4]) ++crossings;
      }
    }
  }
  return crossings % 2 == 1;
}

void ReverseWorkContour(std::vector<tgCont>& contour) {
  std::reverse(contour.begin(), contour.end());
  for (tgCont& c : contour) {
    if (c.Kind == 1) {
      std::swap(c.G[0], c.G[2]);
      std::swap(c.G[1], c.G[3]);
    } else if (c.Kind == 2 || c.Kind == 3) {
      c.Kind = 5 - c.Kind;
    }
  }
}

}  // namespace

void CentroidCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (step < 2) return ContourPick(w, event, kPickCentroidContour, step);
  if (HandleContourEnd(w, event, kMsgCentroidContourOpen)) return;
  std::vector<tgCont>& contour = WorkContour(w);
  if (!PointInWorkContour(contour, gCentroidPick.x, gCentroidPick.y)) ReverseWorkContour(contour);
  constexpr std::size_t kMaxPoints = 5000;
  constexpr double h = 0.174532925;
  std::vector<tgDPoint> poly;
  const auto add = [&](double x, double y) {
    if (poly.size() < kMaxPoints) poly.push_back({x, y});
  };
  for (const tgCont& c : contour) {
    if (poly.size() >= kMaxPoints) break;
    if (c.Kind == 1) {
      add(c.G[2], c.G[3]);
    } else if (c.Kind == 2) {
      for (double a = c.G[4] - h; a > c.G[3] && poly.size() < kMaxPoints; a -= h)
        add(c.G[0] + c.G[2] * std::cos(a), c.G[1] + c.G[2] * std::sin(a));
      add(c.G[0] + c.G[2] * std::cos(c.G[3]), c.G[1] + c.G[2] * std::sin(c.G[3]));
    } else if (c.Kind == 3) {
      for (double a = c.G[3] + h; a < c.G[4] && poly.size() < kMaxPoints; a += h)
        add(c.G[0] + c.G[2] * std::cos(a), c.G[1] + c.G[2] * std::sin(a));
      add(c.G[0] + c.G[2] * std::cos(c.G[4]), c.G[1] + c.G[2] * std::sin(c.G[4]));
    }
  }
  if (poly.size() >= kMaxPoints) {
    ShowErrorMessage(kMsgCentroidTooManyElements);
  } else {
    const std::size_t n = poly.size();
    double sx = 0, sy = 0, s = 0;
    if (n >= 3) {
      const double x0 = poly[n - 1].x, y0 = poly[n - 1].y;
      for (std::size_t k = 1; k + 1 < n; ++k) {
        const tgDPoint& a = poly[k - 1];
        const tgDPoint& b = poly[k];
        const double c = (a.x - x0) * (b.y - y0) - (b.x - x0) * (a.y - y0);
        sx += (a.x + b.x) * c;
        sy += (a.y + b.y) * c;
        s += c;
      }
      if (s >= 0.00005) {
        const double cx = (x0 + sx / s) * 0.3333333333, cy = (y0 + sy / s) * 0.3333333333;
        const int index = w.AddPoint(1, cx, cy, 1);
        RecordSingle(w, index);
        WriteInfoReport(w, GetLangText(kTextCentroid) + Fixed5(cx) + "," + Fixed5(cy) + kCrLf);
      }
    }
    if (!(n >= 3 && s >= 0.00005)) ShowErrorMessage(kMsgCentroidSystemError);
  }
  CommandStep(w, CE_START);
}

}  // namespace qz
