#include "commands/draw/curve_commands.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "commands/command_protocol.h"
#include "commands/draw/draw_steps.h"
#include "document/element_records.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "render/screen_primitives.h"
#include "shell/command_actions.h"
#include "shell/main_form.h"

namespace qz {

int CurveResolution = 10;

namespace {

int g_curve = -1;

int& Step() { return MainForm->CurrentStep; }

// The live curve at `index`, or null.
const tgDrawBase* CurveAt(const TMDIChild& w, int index) {
  if (index < 0 || index >= w.ElementCount) return nullptr;
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  if (e.Kind != EK_CURVE || e.Deleted) return nullptr;
  if (e.Curve.Block < 0 || static_cast<std::size_t>(e.Curve.Block) >= w.CurveBlocks.size())
    return nullptr;
  return &e;
}

}  // namespace

void CurveToLines(TMDIChild& w, int index, int count, int resolution) {
  const tgDrawBase* curve = CurveAt(w, index);
  if (curve == nullptr || count < 2 || count > kMaxCurvePoints || resolution < 1) return;
  // Copies: adding lines may move the element store.
  const tgP100 q = w.CurveBlocks[static_cast<std::size_t>(curve->Curve.Block)];
  const bool closed = curve->Curve.Closed != 0;
  const int colour = curve->Color, lineType = curve->LineType, width = curve->Width;
  // Neighbour k of the span rule: ends repeat on an open curve, wrap on a closed one.
  auto at = [&](int k) {
    if (closed) return q.p[((k % count) + count) % count];
    return q.p[k < 0 ? 0 : (k >= count ? count - 1 : k)];
  };
  const int spans = closed ? count : count - 1;
  tgDPoint previous = q.p[0];
  bool recorded = false;
  for (int k = 0; k < spans; ++k) {
    const std::array<tgDPoint, 4> b = CurveSpanControls(at(k - 1), at(k), at(k + 1), at(k + 2));
    for (int c = 1; c <= resolution; ++c) {
      const tgDPoint p = BezierPoint(b, static_cast<double>(c) / resolution);
      const int line = w.AddLine(colour, lineType, width, previous.x, previous.y, p.x, p.y, 1);
      if (line >= 0 && w.PushUndo(UO_BATCH_ADDED, line)) recorded = true;
      previous = p;
    }
  }
  if (recorded) w.EndUndoStep();
}

void CurveToLinesCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, 0x111010);
      SetInputMode(w, PM_CURVE, 0);
      Step() = 1;
      return;
    case 1:
      if (event != CE_PICK || CurveAt(w, w.PickState) == nullptr) {
        platform::Beep();
        return;
      }
      g_curve = w.PickState;
      ShowPrompt(w, 0x111020);
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, CurveResolution);
      Step() = 2;
      return;
    case 2: {
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      const double m = std::fabs(w.InputNumber);
      if (!(m >= 3.0 && m <= 20.0)) {
        ShowDrawError(0x111030, "分解能の値が範囲外です。");
        return;
      }
      CurveResolution = static_cast<int>(m);
      const tgDrawBase* curve = CurveAt(w, g_curve);
      if (curve != nullptr) {
        CurveToLines(w, g_curve, curve->Curve.Count, CurveResolution);
        if (w.PushUndo(UO_DELETED, g_curve)) w.EndUndoStep();
        w.Elements[static_cast<std::size_t>(g_curve)].Deleted = 1;
      }
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

}  // namespace qz
