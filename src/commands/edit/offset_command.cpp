#include "commands/edit/offset_command.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "commands/command_protocol.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "appstate/window_seams.h"
#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "commands/edit/edit_command_state.h"

namespace qz {

double& OffsetDistance = EditState().offset.OffsetDistance;

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskOffsetDistance = 0x181710,
  kMsgOffsetOutOfRange = 0x181720,
  kPickOffsetElement = 0x181730,
  kMsgOffsetCircleRadiusNegative = 0x181740,
  kMsgOffsetArcRadiusNegative = 0x181750,
};

constexpr std::uint32_t kOffsetPickKinds = (1u << EK_LINE) | (1u << EK_CIRCLE) | (1u << EK_ARC);
constexpr double kSmallestRadius = 0.00005;

std::string GeneralNumber(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

/// Takes a typed distance; on success stores it and waits for picks.
void TakeDistance(TMDIChild& w) {
  const double v = w.InputNumber;
  if (!std::isfinite(v) || v < 0.001 || v > 100000.0) {
    ShowDrawError(kMsgOffsetOutOfRange, "オフセット量が範囲外です(0～100000)");
    return;
  }
  OffsetDistance = v;
  ShowStatusText(w, GetLangText(kPickOffsetElement) +
                        GeneralNumber(v));
  SetInputMode(w, kOffsetPickKinds, IF_NUMBER);
  SetRepeatValue(false, 0.0);
  Step() = 2;
}

/// Adds the offset copy of the picked element for a click at p; -1 when
/// nothing was added.
int AddOffsetOf(TMDIChild& w, const tgDrawBase& e, const tgDPoint& p) {
  const double v = OffsetDistance;
  const int pen = w.DefaultLinePen();
  const int type = CurrentLineType();
  const int width = CurrentWidth();
  switch (e.Kind) {
    case EK_LINE: {
      const LineBody& l = e.Line;
      const double len = std::hypot(l.X2 - l.X1, l.Y2 - l.Y1);
      if (!(len > 0)) return -1;
      double a = 0, b = 0, c = 0;
      LineEquation(l.X1, l.Y1, l.X2, l.Y2, a, b, c);
      const double s = a * p.x + b * p.y + c;
      const double ux = (l.X2 - l.X1) / len;
      const double uy = (l.Y2 - l.Y1) / len;
      const double ox = s >= 0 ? -uy * v : uy * v;
      const double oy = s >= 0 ? ux * v : -ux * v;
      return w.AddLine(pen, type, width, l.X1 + ox, l.Y1 + oy, l.X2 + ox, l.Y2 + oy, 1);
    }
    case EK_CIRCLE:
    case EK_ARC: {
      const ArcBody& a = e.Arc;
      const double d = std::hypot(p.x - a.Cx, p.y - a.Cy);
      const double r = d >= a.R ? a.R + v : a.R - v;
      if (r <= kSmallestRadius) {
        if (e.Kind == EK_CIRCLE)
          ShowDrawError(kMsgOffsetCircleRadiusNegative, "半径 が 負になります。");
        else
          ShowDrawError(kMsgOffsetArcRadiusNegative, "半径 が 負になります。");
        return -1;
      }
      if (e.Kind == EK_CIRCLE) return w.AddCircle(pen, type, width, a.Cx, a.Cy, r, 1);
      return w.AddArc(pen, type, width, a.Cx, a.Cy, r, a.StartAngle, a.EndAngle, 1);
    }
    default:
      return -1;
  }
}

}  // namespace

void OffsetCommand(TMDIChild& w, int event) {
  if (event == CE_START) Step() = 0;
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskOffsetDistance);
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, OffsetDistance);
      Step() = 1;
      return;
    case 1:
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      TakeDistance(w);
      return;
    case 2: {
      if (event == CE_VALUE) {
        TakeDistance(w);
        return;
      }
      if (event != CE_PICK) {
        platform::Beep();
        return;
      }
      const tgDrawBase* picked = PickedElement(w);
      if (picked == nullptr) return;
      const tgDrawBase e = *picked;  // adding may move the store
      RecordSingle(w, AddOffsetOf(w, e, w.InputPoint));
      return;
    }
    default:
      CommandStep(w, CE_START);
      return;
  }
}

}  // namespace qz
