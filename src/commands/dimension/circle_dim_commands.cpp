#include "commands/dimension/circle_dim_commands.h"

#include <cmath>
#include <numbers>

#include "commands/command_prompts.h"
#include "commands/command_protocol.h"
#include "commands/dimension/dim_preview.h"
#include "commands/dimension/dim_values.h"
#include "commands/draw_steps.h"
#include "commands/snapping.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "render/render_state.h"
#include "render/rubber_band.h"

namespace qz {

namespace {

constexpr int kPromptChamfer = 0x140310;
constexpr int kPromptDiameter = 0x140410;
constexpr int kPromptRadius = 0x140610;
constexpr int kPromptRadiusLeader = 0x140910;
constexpr int kPromptShorten = 0x140710;
constexpr int kErrorNotRadius = 0x140720;
constexpr int kErrorInnerRadius = 0x140730;
constexpr int kPromptShortenPoint = 0x140740;
constexpr int kErrorBadPosition = 0x140750;

// Which single-element dimension a command makes.
enum class Single { kChamfer, kDiameter, kDiameterLeader, kRadius, kInnerRadius, kRadiusLeader };

std::uint8_t ArrowByte() {
  return static_cast<std::uint8_t>(ArrowCodeFromButton(MainToolSwitches().ArrowButtonTag));
}
std::uint8_t SlantByte() { return MainToolSwitches().TextSlantButtonDown ? 1 : 0; }

bool Accepts(Single s, const tgDrawBase& e) {
  if (s == Single::kChamfer) return e.Kind == EK_LINE;
  return e.Kind == EK_CIRCLE || e.Kind == EK_ARC;
}

// The dimension of the remembered element at text position t; false when
// that element is gone or of another kind.
bool BuildSingle(TMDIChild& w, Single s, tgDPoint t, BuiltDimension& out) {
  const int index = w.EditIndex1;
  if (index < 0 || index >= w.ElementCount || !Accepts(s, w.Elements[index])) return false;
  const tgDrawBase e = w.Elements[index];
  DimGeometry& g = out.g;
  g = DimGeometry{};
  g.Values[0] = t.x;
  g.Values[1] = t.y;
  if (s == Single::kChamfer) {
    const LineBody& l = e.Line;
    g.Values[2] = l.X1;
    g.Values[3] = l.Y1;
    g.Values[4] = l.X2;
    g.Values[5] = l.Y2;
    g.Flags[0] = ArrowByte();
    g.Flags[1] = SlantByte();
    const double value =
        PointDistance(l.X1, l.Y1, l.X2, l.Y2) * std::cos(std::numbers::pi / 4);
    out.kind = EK_DIM_CHAMFER;
    out.text = "C" + FormatDimValue(value, true);
    return true;
  }
  const ArcBody& c = e.Arc;
  // The text never sits exactly on the centre.
  if (t.x == c.Cx && t.y == c.Cy) g.Values[0] = t.x + 1.0;
  g.Values[2] = c.Cx;
  g.Values[3] = c.Cy;
  g.Values[4] = c.R;
  switch (s) {
    case Single::kDiameter:
    case Single::kDiameterLeader:
    case Single::kRadiusLeader: {
      g.Flags[0] = ArrowByte();
      g.Flags[1] = ArrowByte();
      g.Flags[2] = SlantByte();
      const bool radius = s == Single::kRadiusLeader;
      out.text = radius ? "R" + FormatDimValue(c.R, true)
                        : platform::Jp("φ") + FormatDimValue(2 * c.R, true);
      out.kind = s == Single::kDiameter ? EK_DIM_DIAMETER : EK_DIM_LEADER;
      return true;
    }
    default: {
      g.Values[5] = 0.0;  // the leader starts at the centre
      g.Flags[0] = ArrowByte();
      g.Flags[1] = s == Single::kInnerRadius ? 1 : 0;
      g.Flags[2] = SlantByte();
      out.kind = EK_DIM_RADIUS;
      out.text = "R" + FormatDimValue(c.R, true);
      return true;
    }
  }
}

// Builds and adds the dimension of the remembered element at text position t.
void AddSingle(TMDIChild& w, Single s, tgDPoint t) {
  EraseRubberBand(w);
  BuiltDimension d;
  if (!BuildSingle(w, s, t, d)) {
    CommandStep(w, CE_START);
    return;
  }
  CreateDimension(w, d.kind, d.g, d.text);
}

// The pick, position, add machine the four creating commands share.
void SingleElementCommand(TMDIChild& w, int event, Single s, int firstPrompt) {
  switch (MainState().CurrentStep) {
    case 0:
      ShowPrompt(w, firstPrompt);
      SetInputMode(w, s == Single::kChamfer ? PM_LINE : PM_CIRCLE | PM_ARC, 0);
      MainState().CurrentStep = 1;
      return;
    case 1: {
      const tgDrawBase* e = PickedElement(w);
      if (event != CE_PICK || e == nullptr || !Accepts(s, *e)) {
        platform::Beep();
        return;
      }
      w.EditIndex1 = w.PickState;
      ShowPrompt(w, kAskDimensionPosition);
      SetInputMode(w, PM_FREE_POINT, 0);
      MainState().CurrentStep = 2;
      PreviewDimension(w, [s](TMDIChild& window, tgDPoint t, BuiltDimension& out) {
        return BuildSingle(window, s, t, out);
      });
      return;
    }
    case 2:
      if (event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      AddSingle(w, s, w.InputPoint);
      return;
    default:
      CommandStep(w, CE_START);
      return;
  }
}

void Shorten(TMDIChild& w, tgDPoint p) {
  const int index = w.EditIndex1;
  if (index < 0 || index >= w.ElementCount || w.Elements[index].Kind != EK_DIM_RADIUS) {
    CommandStep(w, CE_START);
    return;
  }
  RadiusDimBody& d = w.Elements[index].RadiusDim;
  const double dist = PointDistance(d.Cx, d.Cy, p.x, p.y);
  if (!(d.R > dist)) {
    ShowErrorMessage(kErrorBadPosition);
    return;
  }
  if (w.PushUndo(UO_CHANGED, index)) w.EndUndoStep();
  RedrawElementOf(w, index, 17);
  w.Elements[index].RadiusDim.LeaderStart = dist;
  RedrawElementOf(w, index, w.Elements[index].Color);
  CommandStep(w, CE_START);
}

}  // namespace

void DimChamferCommand(TMDIChild& window, int event) {
  SingleElementCommand(window, event, Single::kChamfer, kPromptChamfer);
}

void DimDiameterCommand(TMDIChild& window, int event) {
  const bool leader = MainState().CurrentCommand == 4050;
  SingleElementCommand(window, event, leader ? Single::kDiameterLeader : Single::kDiameter,
                       kPromptDiameter);
}

void DimRadiusCommand(TMDIChild& window, int event) {
  const bool inner = MainState().CurrentCommand == 4080;
  SingleElementCommand(window, event, inner ? Single::kInnerRadius : Single::kRadius,
                       kPromptRadius);
}

void DimRadiusLeaderCommand(TMDIChild& window, int event) {
  SingleElementCommand(window, event, Single::kRadiusLeader, kPromptRadiusLeader);
}

void ShortenRadiusLeaderCommand(TMDIChild& w, int event) {
  switch (MainState().CurrentStep) {
    case 0:
      ShowPrompt(w, kPromptShorten);
      SetInputMode(w, PM_DIMENSION | PM_CURRENT_LAYER, 0);
      MainState().CurrentStep = 1;
      return;
    case 1: {
      const tgDrawBase* e = PickedElement(w);
      if (event != CE_PICK || e == nullptr) {
        platform::Beep();
        return;
      }
      if (e->Kind != EK_DIM_RADIUS) {
        ShowErrorMessage(kErrorNotRadius);
        return;
      }
      if (e->RadiusDim.Inside != 0) {
        ShowErrorMessage(kErrorInnerRadius);
        return;
      }
      w.EditIndex1 = w.PickState;
      ShowPrompt(w, kPromptShortenPoint);
      SetInputMode(w, 0x3f, IF_SNAP | IF_POINT);
      MainState().CurrentStep = 2;
      return;
    }
    case 2: {
      tgDPoint p = w.InputPoint;
      if (event == CE_PICK) {
        if (PickedElement(w) == nullptr) {
          platform::Beep();
          return;
        }
        SnapToPickedElement(w, p.x, p.y);
      } else if (event != CE_VALUE && event != CE_SNAP_POINT && event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      Shorten(w, p);
      return;
    }
    default:
      CommandStep(w, CE_START);
      return;
  }
}

}  // namespace qz
