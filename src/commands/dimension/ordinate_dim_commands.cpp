#include "commands/dimension/ordinate_dim_commands.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "commands/command_prompts.h"
#include "commands/command_protocol.h"
#include "commands/dimension/dim_preview.h"
#include "commands/dimension/dim_values.h"
#include "commands/draw_steps.h"
#include "commands/snapping.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "appstate/window_seams.h"
#include "render/render_state.h"
#include "render/rubber_band.h"
#include "appstate/settings_state.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/dimension/dimension_command_state.h"

namespace qz {

namespace {

constexpr int kPromptOrigin = 0x141210;
constexpr int kPromptCoordinatePoint = 0x141220;
constexpr int kPromptStart = 0x141310;
constexpr int kPromptDirection = 0x141320;
constexpr int kPromptRunningPoint = 0x141330;
constexpr int kPromptBaseLine = 0x141410;
constexpr int kErrorBaseLine = 0x141420;
constexpr int kPromptBasePoint = 0x141430;
constexpr int kPromptBasePosition = 0x141440;

constexpr std::uint32_t kPointPicks = 0x3f;
constexpr std::uint32_t kPointInput = IF_SNAP | IF_POINT;

// The references, kept from one dimension to the next within a run.
tgDPoint& g_origin = DimensionState().ordinateDim.g_origin;
tgDPoint& g_point = DimensionState().ordinateDim.g_point;
tgDPoint& g_start = DimensionState().ordinateDim.g_start;
double& g_direction = DimensionState().ordinateDim.g_direction;
bool& g_vertical_base = DimensionState().ordinateDim.g_vertical_base;
double& g_base = DimensionState().ordinateDim.g_base;

std::uint8_t SlantByte() { return MainToolSwitches().TextSlantButtonDown ? 1 : 0; }

// The point an event gives: typed or snapped as entered, or the picked
// element's characteristic point. False (and a beep) for any other event.
bool GivenPoint(TMDIChild& w, int event, bool freeToo, tgDPoint& p) {
  if (event == CE_VALUE || event == CE_SNAP_POINT || (freeToo && event == CE_FREE_POINT)) {
    p = w.InputPoint;
    return true;
  }
  if (event == CE_PICK && PickedElement(w) != nullptr) {
    double x = w.InputPoint.x, y = w.InputPoint.y;
    SnapToPickedElement(w, x, y);
    p = {x, y};
    return true;
  }
  platform::Beep();
  return false;
}

void AskCoordinatePoint(TMDIChild& w) {
  ShowPrompt(w, kPromptCoordinatePoint);
  SetInputMode(w, kPointPicks, kPointInput);
  MainState().CurrentStep = 2;
}

// The coordinate dimension of the current point with its texts placed at t.
bool BuildCoordinate(TMDIChild&, tgDPoint t, BuiltDimension& out) {
  std::string x = FormatDimValue(g_point.x - g_origin.x, false);
  std::string y = FormatDimValue(g_point.y - g_origin.y, false);
  // Numbers align right: the shorter text gets leading blanks.
  if (x.size() < y.size()) x = SpaceString(static_cast<int32_t>(y.size() - x.size())) + x;
  if (y.size() < x.size()) y = SpaceString(static_cast<int32_t>(x.size() - y.size())) + y;
  DimGeometry& g = out.g;
  g = DimGeometry{};
  g.Values[0] = t.x;
  g.Values[1] = t.y;
  g.Values[2] = g_point.x;
  g.Values[3] = g_point.y;
  g.Flags[0] = static_cast<std::uint8_t>(ArrowCodeFromButton(MainToolSwitches().ArrowButtonTag));
  g.Flags[1] = SlantByte();
  out.kind = EK_DIM_COORDINATE;
  out.text.clear();
  out.lower = "Y" + y;
  out.upper = "X" + x;
  return true;
}

void AddCoordinate(TMDIChild& w, tgDPoint t) {
  EraseRubberBand(w);
  BuiltDimension d;
  BuildCoordinate(w, t, d);
  const int index = w.AddCoordinateDim(w.DefaultDimPen(), CurrentWidth(), d.g, d.lower, d.upper, 1);
  RecordSingle(w, index);
}

// The running variant: the image of the running-dimension button.
constexpr int kRunHorizontal = 13;
constexpr int kRunVertical = 14;
constexpr int kRunParallel = 15;

int RunningVariant() {
  return MainToolSwitches().DimRunningVariant;
}

// What a point gives a running dimension.
enum class RunningResult { Built, NoDimension, OnItsExtensionEnd };

// The running dimension of point p and the end of its arrow.
RunningResult BuildRunningOf(tgDPoint p, BuiltDimension& out, tgDPoint& to) {
  const tgDPoint s = g_start;
  const double c = Settings().DimCharSize;
  tgDPoint e{}, t{};
  double value = 0;
  switch (RunningVariant()) {
    case kRunHorizontal: {
      const double side = p.y >= s.y ? -1.0 : 1.0;
      e = {p.x, s.y + side * c / 2};
      t = {p.x, s.y + side * c};
      value = std::fabs(s.x - p.x);
      to = {p.x, s.y};
      break;
    }
    case kRunVertical: {
      const double side = p.x >= s.x ? -1.0 : 1.0;
      e = {s.x + side * c / 2, p.y};
      t = {s.x + side * c, p.y};
      value = std::fabs(s.y - p.y);
      to = {s.x, p.y};
      break;
    }
    case kRunParallel: {
      const double a = g_direction, n = a + std::numbers::pi / 2;
      tgDPoint f{};
      if (IntersectLines(s.x, s.y, s.x + 100 * std::cos(a), s.y + 100 * std::sin(a), p.x, p.y,
                         p.x + 100 * std::cos(n), p.y + 100 * std::sin(n), f.x, f.y) == 0)
        return RunningResult::NoDimension;
      double ux = 0, uy = 0;
      if (PointDistance(p.x, p.y, f.x, f.y) < kGeomTolerance) {
        ux = std::cos(a - std::numbers::pi / 2);
        uy = std::sin(a - std::numbers::pi / 2);
      } else {
        UnitVector(p.x, p.y, f.x, f.y, ux, uy);
      }
      e = {f.x + c / 2 * ux, f.y + c / 2 * uy};
      t = {f.x + c * ux, f.y + c * uy};
      value = PointDistance(s.x, s.y, f.x, f.y);
      to = f;
      break;
    }
    default:
      return RunningResult::NoDimension;
  }
  if (PointDistance(p.x, p.y, e.x, e.y) < 0.01) return RunningResult::OnItsExtensionEnd;
  DimGeometry& g = out.g;
  g = DimGeometry{};
  g.Values[0] = t.x;
  g.Values[1] = t.y;
  g.Values[2] = p.x;
  g.Values[3] = p.y;
  g.Values[4] = e.x;
  g.Values[5] = e.y;
  g.Flags[0] = SlantByte();
  out.kind = EK_DIM_RUNNING;
  out.text = FormatDimValue(value, true);
  return RunningResult::Built;
}

// The preview of a running dimension with the point at the cursor.
bool BuildRunning(TMDIChild&, tgDPoint p, BuiltDimension& out) {
  tgDPoint to{};
  return BuildRunningOf(p, out, to) == RunningResult::Built;
}

void AskRunningPoint(TMDIChild& w) {
  ShowPrompt(w, kPromptRunningPoint);
  SetInputMode(w, kPointPicks, kPointInput);
  MainState().CurrentStep = 3;
  PreviewDimension(w, &BuildRunning);
}

// Adds the running dimension of p (and its arrow when the settings ask for
// one); beeps and adds nothing when p lies on its own extension end.
void AddRunning(TMDIChild& w, tgDPoint p) {
  EraseRubberBand(w);
  const tgDPoint s = g_start;
  BuiltDimension d;
  tgDPoint to{};
  const RunningResult built = BuildRunningOf(p, d, to);
  if (built == RunningResult::OnItsExtensionEnd) platform::Beep();
  if (built != RunningResult::Built) return;
  const int pen = w.DefaultDimPen();
  const int index = w.AddRunningDim(pen, CurrentWidth(), d.g, d.text, {}, {}, 1);
  RecordSingle(w, index);
  if (Settings().DimOrdinateArrow &&
      std::hypot(to.x - s.x, to.y - s.y) > kGeomTolerance) {
    const auto arrow = static_cast<std::uint8_t>(ArrowCodeFromButton(MainToolSwitches().ArrowButtonTag));
    const int a = w.AddArrow(pen, CurrentWidth(), {s.x, s.y, to.x, to.y}, arrow, 1);
    RecordSingle(w, a);
  }
}

void AskBasePoint(TMDIChild& w) {
  ShowPrompt(w, kPromptBasePoint);
  SetInputMode(w, kPointPicks, kPointInput);
  MainState().CurrentStep = 2;
}

// The baseline dimension of the current point placed at t; false when the
// point lies on its own extension end.
bool BuildBaseline(TMDIChild&, tgDPoint t, BuiltDimension& out) {
  const tgDPoint p = g_point;
  const tgDPoint e = g_vertical_base ? tgDPoint{p.x, t.y} : tgDPoint{t.x, p.y};
  const double value = std::fabs(g_base - (g_vertical_base ? p.x : p.y));
  if (PointDistance(p.x, p.y, e.x, e.y) < 0.01) return false;
  DimGeometry& g = out.g;
  g = DimGeometry{};
  g.Values[0] = e.x;
  g.Values[1] = e.y;
  g.Values[2] = p.x;
  g.Values[3] = p.y;
  g.Values[4] = e.x;
  g.Values[5] = e.y;
  g.Flags[0] = SlantByte();
  out.kind = EK_DIM_BASELINE;
  out.text = FormatDimValue(value, true);
  return true;
}

// Adds the baseline dimension of the current point placed at t; false (and
// a beep) when the point lies on its own extension end.
bool AddBaseline(TMDIChild& w, tgDPoint t) {
  EraseRubberBand(w);
  BuiltDimension d;
  if (!BuildBaseline(w, t, d)) {
    platform::Beep();
    return false;
  }
  const int index = w.AddBaselineDim(w.DefaultDimPen(), CurrentWidth(), d.g, d.text, {}, {}, 1);
  RecordSingle(w, index);
  return true;
}

}  // namespace

void DimCoordinateCommand(TMDIChild& w, int event) {
  switch (MainState().CurrentStep) {
    case 0:
      ShowPrompt(w, kPromptOrigin);
      SetInputMode(w, kPointPicks, kPointInput);
      MainState().CurrentStep = 1;
      return;
    case 1:
      if (!GivenPoint(w, event, false, g_origin)) return;
      AskCoordinatePoint(w);
      return;
    case 2:
      if (!GivenPoint(w, event, false, g_point)) return;
      ShowPrompt(w, kAskDimensionPosition);
      SetInputMode(w, PM_FREE_POINT, 0);
      MainState().CurrentStep = 3;
      PreviewDimension(w, &BuildCoordinate);
      return;
    case 3:
      if (event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      AddCoordinate(w, w.InputPoint);
      AskCoordinatePoint(w);
      return;
    default:
      CommandStep(w, CE_START);
      return;
  }
}

void DimRunningCommand(TMDIChild& w, int event) {
  switch (MainState().CurrentStep) {
    case 0:
      ShowPrompt(w, kPromptStart);
      SetInputMode(w, kPointPicks, kPointInput);
      MainState().CurrentStep = 1;
      return;
    case 1:
      if (!GivenPoint(w, event, false, g_start)) return;
      if (RunningVariant() == kRunParallel) {
        ShowPrompt(w, kPromptDirection);
        SetInputMode(w, PM_LINE, IF_NUMBER);
        SetRepeatValue(true, RadToDeg(w.ReferenceAngle));
        MainState().CurrentStep = 2;
        return;
      }
      AskRunningPoint(w);
      return;
    case 2: {
      if (event == CE_VALUE) {
        g_direction = DegToRad(w.InputNumber);
      } else if (event == CE_PICK && PickedElement(w) != nullptr &&
                 PickedElement(w)->Kind == EK_LINE) {
        const LineBody& l = PickedElement(w)->Line;
        g_direction = PseudoAngleToRadian(VectorPseudoAngle(l.X1, l.Y1, l.X2, l.Y2));
      } else {
        platform::Beep();
        return;
      }
      AskRunningPoint(w);
      return;
    }
    case 3: {
      tgDPoint p{};
      if (!GivenPoint(w, event, false, p)) return;
      AddRunning(w, p);
      AskRunningPoint(w);
      return;
    }
    default:
      CommandStep(w, CE_START);
      return;
  }
}

void DimBaselineCommand(TMDIChild& w, int event) {
  switch (MainState().CurrentStep) {
    case 0:
      ShowPrompt(w, kPromptBaseLine);
      SetInputMode(w, PM_LINE, 0);
      MainState().CurrentStep = 1;
      return;
    case 1: {
      const tgDrawBase* e = event == CE_PICK ? PickedElement(w) : nullptr;
      if (e == nullptr || e->Kind != EK_LINE) {
        platform::Beep();
        return;
      }
      const LineBody& l = e->Line;
      if (std::fabs(l.X1 - l.X2) < kGeomTolerance) {
        g_vertical_base = true;
        g_base = l.X1;
      } else if (std::fabs(l.Y1 - l.Y2) < kGeomTolerance) {
        g_vertical_base = false;
        g_base = l.Y1;
      } else {
        ShowErrorMessage(kErrorBaseLine);
        return;
      }
      AskBasePoint(w);
      return;
    }
    case 2:
      if (!GivenPoint(w, event, true, g_point)) return;
      ShowPrompt(w, kPromptBasePosition);
      SetInputMode(w, PM_FREE_POINT, 0);
      MainState().CurrentStep = 3;
      PreviewDimension(w, &BuildBaseline);
      return;
    case 3:
      if (event != CE_FREE_POINT && event != CE_SNAP_POINT) {
        platform::Beep();
        return;
      }
      if (AddBaseline(w, w.InputPoint)) AskBasePoint(w);
      return;
    default:
      CommandStep(w, CE_START);
      return;
  }
}

}  // namespace qz
