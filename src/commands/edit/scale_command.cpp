#include "commands/edit/scale_command.h"

#include <cmath>
#include <vector>

#include "commands/command_protocol.h"
#include "commands/draw_steps.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "appstate/main_window_state.h"
#include "commands/edit/edit_command_state.h"
#include "commands/edit/trapped_first.h"

namespace qz {

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskScaleBasePoint = 0x181510,
  kAskScaleFactor = 0x181520,
  kMsgBadScaleFactor = 0x181530,
  kMsgScaleNothingTrapped = 0x181540,
};

// The base point of the current use.
tgDPoint& g_base = EditState().scale.g_base;

void Restart(TMDIChild& w) { CommandStep(w, CE_START); }

bool FactorInRange(double k) { return std::isfinite(k) && k >= 0.01 && k <= 100.0 && k != 1.0; }

void CommitScale(TMDIChild& w, double k) {
  const std::vector<int> set = BuildWorkingSet(w);
  if (set.empty()) {
    ShowDrawError(kMsgScaleNothingTrapped, "トラップ要素がありません。");
    Restart(w);
    return;
  }
  bool recorded = false;
  const TransformRule rule = ScaleRule(g_base.x, g_base.y, k);
  if (CopySwitchDown()) {
    UntrapWorkingSet(w, set);
    CopyPass(w, set, rule, true, recorded);
  } else {
    ChangeInPlace(w, set, rule, recorded);
  }
  EndStepIfRecorded(w, recorded);
  Restart(w);
}

}  // namespace

TransformRule ScaleRule(double bx, double by, double k) {
  TransformRule rule;
  rule.applies = [](int kind) {
    switch (kind) {
      case EK_POINT:
      case EK_LINE:
      case EK_CIRCLE:
      case EK_ARC:
      case EK_SYMBOL:
      case EK_ELLIPSE:
      case EK_CURVE:
      case EK_HATCH:
      case EK_TEXT:
      case EK_MULTI_TEXT:
        return true;
      default:
        return false;
    }
  };
  rule.apply = [bx, by, k](TMDIChild& w, tgDrawBase& rec) {
    const auto scale = [bx, by, k](double& x, double& y) {
      x = k * x + (1.0 - k) * bx;
      y = k * y + (1.0 - k) * by;
    };
    switch (rec.Kind) {
      case EK_POINT:
        scale(rec.Point.X, rec.Point.Y);
        return;
      case EK_LINE:
        scale(rec.Line.X1, rec.Line.Y1);
        scale(rec.Line.X2, rec.Line.Y2);
        return;
      case EK_CIRCLE:
      case EK_ARC:
        scale(rec.Arc.Cx, rec.Arc.Cy);
        rec.Arc.R *= k;
        return;
      case EK_SYMBOL:
        scale(rec.Symbol.X, rec.Symbol.Y);
        rec.Symbol.Scale *= k;
        return;
      case EK_ELLIPSE:
        scale(rec.Ellipse.Cx, rec.Ellipse.Cy);
        rec.Ellipse.LengthX *= k;
        rec.Ellipse.LengthY *= k;
        return;
      case EK_CURVE:
      case EK_HATCH:
        RemapSideBlock(w, rec, scale);
        return;
      case EK_TEXT:
        scale(rec.Text.X, rec.Text.Y);
        rec.Text.Size *= k;
        return;
      case EK_MULTI_TEXT:
        scale(rec.MultiText.X, rec.MultiText.Y);
        rec.MultiText.Size *= k;
        return;
      default:
        return;
    }
  };
  return rule;
}

void ScaleCommand(TMDIChild& w, int event) {
  if (event == CE_START) Step() = 0;
  if (NothingTrappedYet(w, event)) return;
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskScaleBasePoint);
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      Step() = 1;
      return;
    case 1:
      if (!TakePoint(w, event, g_base)) return;
      ShowPrompt(w, kAskScaleFactor);
      SetInputMode(w, 0, IF_NUMBER);
      Step() = 2;
      return;
    case 2: {
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      const double k = w.InputNumber;
      if (!FactorInRange(k)) {
        ShowDrawError(kMsgBadScaleFactor, "倍率が異常です。");
        return;
      }
      CommitScale(w, k);
      return;
    }
    default:
      Restart(w);
      return;
  }
}

}  // namespace qz
