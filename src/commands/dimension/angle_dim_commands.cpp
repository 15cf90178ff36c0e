#include "commands/dimension/angle_dim_commands.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "commands/command_prompts.h"
#include "commands/command_protocol.h"
#include "commands/dimension/dim_preview.h"
#include "commands/dimension/dim_values.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/dimension/dimension_command_state.h"
#include "render/render_state.h"
#include "render/rubber_band.h"

namespace qz {

namespace {

constexpr int kPromptLine1 = 0x141010;
constexpr int kPromptLine2 = 0x141020;
constexpr int kErrorSameLine = 0x141030;
constexpr int kErrorParallel = 0x141040;
constexpr int kPromptArc = 0x141110;
constexpr int kArcLengthPrefix = 0x141120;

// The degree sign of value texts: the half-width sound mark of CP932.
constexpr char kDegreeSign = '\xDF';

// The intersection of the two picked lines, kept between the steps.
tgDPoint& g_center = DimensionState().angleDim.g_center;

// Direction angle in [0, 2 pi) of the vector from c to the foot of p on the
// infinite line of `l`.
double FootAngle(const LineBody& l, tgDPoint p, tgDPoint c) {
  double a = 0, b = 0, k = 0;
  LineEquation(l.X1, l.Y1, l.X2, l.Y2, a, b, k);
  const double d = a * p.x + b * p.y + k;
  const double fx = p.x - d * a, fy = p.y - d * b;
  return PseudoAngleToRadian(VectorPseudoAngle(c.x, c.y, fx, fy));
}

// Where the extension line on the ray of `angle` starts: on the dimension
// arc itself when the arc meets the line there, otherwise at the line's end
// nearer to the pick point.
double ExtensionStart(const LineBody& l, tgDPoint pick, tgDPoint c, double angle, double r) {
  const double px = c.x + r * std::cos(angle), py = c.y + r * std::sin(angle);
  if (FootWithinSegment(l.X1, l.Y1, l.X2, l.Y2, px, py)) return r;
  double ex = 0, ey = 0;
  NearerPoint(l.X1, l.Y1, l.X2, l.Y2, pick.x, pick.y, ex, ey);
  return PointDistance(c.x, c.y, ex, ey);
}

// Arrow codes, hide flags and slant of a new angular dimension; centres the
// text when the tool bar or the Ctrl key asks for it.
void FinishAngularGeometry(TMDIChild& w, DimGeometry& g) {
  const ToolSwitches& bar = MainToolSwitches();
  if (bar.DimCenterButtonDown || CurrentEventCtrl()) {
    tgDrawBase rec;
    std::memset(&rec, 0, sizeof rec);
    rec.Kind = EK_DIM_ANGLE;
    for (int k = 0; k < 8; ++k) rec.AngleDim.V[k] = g.Values[k];
    CenterAngularDimText(w, rec);
    g.Values[0] = rec.AngleDim.V[0];
    g.Values[1] = rec.AngleDim.V[1];
  }
  const auto arrow = static_cast<std::uint8_t>(ArrowCodeFromButton(bar.ArrowButtonTag));
  g.Flags[0] = arrow;
  g.Flags[1] = arrow;
  g.Flags[2] = 0;
  g.Flags[3] = 0;
  g.Flags[4] = bar.TextSlantButtonDown ? 1 : 0;
}

// Adds what a builder gives (the preview taken away first).
void AddBuilt(TMDIChild& w, tgDPoint t, bool (*build)(TMDIChild&, tgDPoint, BuiltDimension&)) {
  EraseRubberBand(w);
  BuiltDimension d;
  if (!build(w, t, d)) {
    CommandStep(w, CE_START);
    return;
  }
  CreateDimension(w, d.kind, d.g, d.text);
}

// The picked element when it is a line, else nullptr.
const tgDrawBase* PickedLine(const TMDIChild& w, int event) {
  if (event != CE_PICK) return nullptr;
  const tgDrawBase* e = PickedElement(w);
  return e != nullptr && e->Kind == EK_LINE ? e : nullptr;
}

bool BuildAngle(TMDIChild& w, tgDPoint t, BuiltDimension& out) {
  double degrees = 0;
  out.g = AngleDimGeometry(w.EditElement1.Line, w.EditPoint1, w.EditElement2.Line, w.EditPoint2,
                           g_center, t, degrees);
  // The value formatter applies the false scale to every value; an angle
  // stays free of it.
  const double scale = MainState().DimValueScale;
  const double value = scale != 0.0 ? degrees / scale : degrees;
  FinishAngularGeometry(w, out.g);
  out.kind = EK_DIM_ANGLE;
  out.text = FormatDimValue(value, true) + kDegreeSign;
  return true;
}

bool BuildArcLength(TMDIChild& w, tgDPoint t, BuiltDimension& out) {
  const int index = w.EditIndex1;
  if (index < 0 || index >= w.ElementCount || w.Elements[index].Kind != EK_ARC) return false;
  const ArcBody arc = w.Elements[index].Arc;
  DimGeometry& g = out.g;
  g = DimGeometry{};
  g.Values[0] = t.x;
  g.Values[1] = t.y;
  g.Values[2] = arc.Cx;
  g.Values[3] = arc.Cy;
  g.Values[4] = arc.StartAngle;
  g.Values[5] = arc.EndAngle;
  g.Values[6] = arc.R;
  g.Values[7] = arc.R;
  const double sweep = RadToDeg(std::fabs(arc.EndAngle - arc.StartAngle));
  const double length = arc.R * std::numbers::pi * sweep / 180.0;
  FinishAngularGeometry(w, g);
  out.kind = EK_DIM_ANGLE;
  out.text = GetLangText(kArcLengthPrefix) + FormatDimValue(length, true);
  return true;
}

}  // namespace

DimGeometry AngleDimGeometry(const LineBody& line1, tgDPoint pick1, const LineBody& line2,
                             tgDPoint pick2, tgDPoint c, tgDPoint t, double& degrees) {
  constexpr double kTwoPi = 2 * std::numbers::pi;
  double a1 = FootAngle(line1, pick1, c);
  double a2 = FootAngle(line2, pick2, c);
  if (a1 > a2) a1 -= kTwoPi;
  const double r = PointDistance(c.x, c.y, t.x, t.y);
  // The two picked rays part the circle in two wedges; the dimension is the
  // one whose wedge holds the placement point. Counter-clockwise from line 1
  // to line 2 misses it: then it runs from line 2 round to line 1.
  bool fromLine2 = false;
  if (r > 0) {
    const double at = std::atan2(t.y - c.y, t.x - c.x);
    const double past = std::fmod(std::fmod(at - a1, kTwoPi) + kTwoPi, kTwoPi);
    if (past > a2 - a1) {
      fromLine2 = true;
      const double start = a2;
      a2 = a1 + kTwoPi;
      a1 = start;
      if (a2 >= kTwoPi) a1 -= kTwoPi, a2 -= kTwoPi;
    }
  }
  degrees = std::fabs(RadToDeg(a2 - a1));
  DimGeometry g;
  g.Values[0] = t.x;
  g.Values[1] = t.y;
  g.Values[2] = c.x;
  g.Values[3] = c.y;
  g.Values[4] = a1;
  g.Values[5] = a2;
  g.Values[6] = fromLine2 ? ExtensionStart(line2, pick2, c, a1, r) : ExtensionStart(line1, pick1, c, a1, r);
  g.Values[7] = fromLine2 ? ExtensionStart(line1, pick1, c, a2, r) : ExtensionStart(line2, pick2, c, a2, r);
  return g;
}

void DimAngleCommand(TMDIChild& w, int event) {
  switch (MainState().CurrentStep) {
    case 0:
      ShowPrompt(w, kPromptLine1);
      SetInputMode(w, PM_LINE, 0);
      MainState().CurrentStep = 1;
      return;
    case 1: {
      const tgDrawBase* e = PickedLine(w, event);
      if (e == nullptr) {
        platform::Beep();
        return;
      }
      w.EditIndex1 = w.PickState;
      w.EditPoint1 = w.InputPoint;
      w.EditElement1 = *e;
      ShowPrompt(w, kPromptLine2);
      MainState().CurrentStep = 2;
      return;
    }
    case 2: {
      const tgDrawBase* e = PickedLine(w, event);
      if (e == nullptr) {
        platform::Beep();
        return;
      }
      if (w.PickState == w.EditIndex1) {
        ShowErrorMessage(kErrorSameLine);
        return;
      }
      const LineBody& l1 = w.EditElement1.Line;
      const LineBody& l2 = e->Line;
      double cx = 0, cy = 0;
      if (IntersectLines(l1.X1, l1.Y1, l1.X2, l1.Y2, l2.X1, l2.Y1, l2.X2, l2.Y2, cx, cy) == 0) {
        ShowErrorMessage(kErrorParallel);
        return;
      }
      w.EditPoint2 = w.InputPoint;
      w.EditElement2 = *e;
      g_center = {cx, cy};
      ShowPrompt(w, kAskDimensionPosition);
      SetInputMode(w, PM_FREE_POINT, 0);
      MainState().CurrentStep = 3;
      PreviewDimension(w, &BuildAngle);
      return;
    }
    case 3:
      if (event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      AddBuilt(w, w.InputPoint, &BuildAngle);
      return;
    default:
      CommandStep(w, CE_START);
      return;
  }
}

void DimArcLengthCommand(TMDIChild& w, int event) {
  switch (MainState().CurrentStep) {
    case 0:
      ShowPrompt(w, kPromptArc);
      SetInputMode(w, PM_ARC, 0);
      MainState().CurrentStep = 1;
      return;
    case 1: {
      const tgDrawBase* e = event == CE_PICK ? PickedElement(w) : nullptr;
      if (e == nullptr || e->Kind != EK_ARC) {
        platform::Beep();
        return;
      }
      w.EditIndex1 = w.PickState;
      ShowPrompt(w, kAskDimensionPosition);
      SetInputMode(w, PM_FREE_POINT, 0);
      MainState().CurrentStep = 2;
      PreviewDimension(w, &BuildArcLength);
      return;
    }
    case 2:
      if (event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      AddBuilt(w, w.InputPoint, &BuildArcLength);
      return;
    default:
      CommandStep(w, CE_START);
      return;
  }
}

}  // namespace qz
