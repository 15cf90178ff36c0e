#include "commands/edit/transform_scheme.h"

#include <algorithm>
#include <cmath>

#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "platform/tool_bar.h"
#include "render/render_state.h"
#include "appstate/main_window_state.h"

namespace qz {

bool CopySwitchDown() {
  return MainToolSwitches().CopySwitch;
}

std::vector<int> BuildWorkingSet(TMDIChild& window, int kindLimit) {
  std::vector<int> set;
  for (int i = 0; i < window.ElementCount; ++i) {
    tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    e.WorkMark = 0;
    if (e.Page != window.CurrentPage || window.IsDeleted(i) || e.Trapped == 0) continue;
    if (e.Kind >= kindLimit) continue;
    e.WorkMark = 1;
    set.push_back(i);
  }
  return set;
}

int MovedPointCount(int kind) {
  switch (kind) {
    case EK_POINT: case EK_CIRCLE: case EK_ARC: case EK_SYMBOL: case EK_ELLIPSE:
    case EK_TEXT: case EK_MULTI_TEXT:
      return 1;
    case EK_LINE: case EK_DIM_DIAMETER: case EK_DIM_LEADER: case EK_DIM_RADIUS:
    case EK_DIM_ANGLE: case EK_DIM_COORDINATE: case EK_LEADER_TEXT: case EK_BALLOON:
      return 2;
    case EK_DIM_LINEAR: case EK_DIM_CHAMFER: case EK_DIM_BASELINE: case EK_DIM_RUNNING:
    case EK_GEOM_TOLERANCE: case EK_ROUGHNESS_MARK: case EK_FINISH_MARK:
      return 3;
    case EK_ARROW: case EK_ARROW2: case EK_ARROW3:
      return 4;
    default:
      return 0;
  }
}

void RemapSideBlock(TMDIChild& window, tgDrawBase& rec,
                    const std::function<void(double& x, double& y)>& map) {
  if (rec.Kind == EK_CURVE) {
    const int block = rec.Curve.Block;
    if (block < 0 || block >= static_cast<int>(window.CurveBlocks.size())) return;
    tgP100 points = window.CurveBlocks[static_cast<std::size_t>(block)];
    const int count = std::clamp(rec.Curve.Count, 0, kMaxCurvePoints);
    for (int k = 0; k < count; ++k) map(points.p[k].x, points.p[k].y);
    window.CurveBlocks.push_back(points);
    rec.Curve.Block = static_cast<std::int32_t>(window.CurveBlocks.size() - 1);
  } else if (rec.Kind == EK_HATCH) {
    const int block = rec.Hatch.Block;
    if (block < 0 || block >= static_cast<int>(window.HatchBlocks.size())) return;
    tgP2Array segments = window.HatchBlocks[static_cast<std::size_t>(block)];
    for (tgP2& s : segments) {
      map(s.x1, s.y1);
      map(s.x2, s.y2);
    }
    window.HatchBlocks.push_back(std::move(segments));
    rec.Hatch.Block = static_cast<std::int32_t>(window.HatchBlocks.size() - 1);
  }
}

void DuplicateStrings(TMDIChild& window, tgDrawBase& rec) {
  for (std::int32_t* s : {&rec.Str1, &rec.Str2, &rec.Str3})
    *s = window.AppendString(window.ElementString(*s));
}

namespace {

void MapPoints(tgDrawBase& rec, int count, const std::function<void(double&, double&)>& map) {
  for (int k = 0; k < count; ++k) map(rec.D[2 * k], rec.D[2 * k + 1]);
}

}  // namespace

TransformRule MoveRule(double dx, double dy) {
  TransformRule rule;
  rule.applies = [](int kind) {
    return MovedPointCount(kind) > 0 || kind == EK_CURVE || kind == EK_HATCH;
  };
  rule.apply = [dx, dy](TMDIChild& w, tgDrawBase& rec) {
    const auto shift = [dx, dy](double& x, double& y) {
      x += dx;
      y += dy;
    };
    if (rec.Kind == EK_CURVE || rec.Kind == EK_HATCH)
      RemapSideBlock(w, rec, shift);
    else
      MapPoints(rec, MovedPointCount(rec.Kind), shift);
  };
  return rule;
}

TransformRule RotateRule(double cx, double cy, double angle) {
  TransformRule rule;
  rule.applies = [](int kind) {
    return (MovedPointCount(kind) > 0 || kind == EK_CURVE || kind == EK_HATCH);
  };
  rule.apply = [cx, cy, angle](TMDIChild& w, tgDrawBase& rec) {
    const auto turn = [cx, cy, angle](double& x, double& y) {
      RotatePointInPlace(x, y, cx, cy, angle);
    };
    switch (rec.Kind) {
      case EK_CURVE:
      case EK_HATCH:
        RemapSideBlock(w, rec, turn);
        return;
      case EK_ARC:
        MapPoints(rec, 1, turn);
        rec.Arc.StartAngle += angle;
        rec.Arc.EndAngle += angle;
        NormalizeArcAngles(rec.Arc.StartAngle, rec.Arc.EndAngle);
        return;
      case EK_SYMBOL:
        MapPoints(rec, 1, turn);
        rec.Symbol.Angle += angle;
        return;
      case EK_ELLIPSE: {
        MapPoints(rec, 1, turn);
        double& r = rec.Ellipse.Rotation;
        r += angle;
        if (r < -kTwoPi)
          r += kTwoPi;
        else if (r > kTwoPi)
          r -= kTwoPi;
        return;
      }
      case EK_DIM_LINEAR:
        MapPoints(rec, 3, turn);
        rec.LinearDim.Direction += angle;
        return;
      case EK_DIM_ANGLE:
        MapPoints(rec, 2, turn);
        rec.AngleDim.V[4] += angle;
        rec.AngleDim.V[5] += angle;
        NormalizeArcAngles(rec.AngleDim.V[4], rec.AngleDim.V[5]);
        return;
      case EK_TEXT:
        rec.Text.Angle += angle;
        MapPoints(rec, 1, turn);
        return;
      default:
        // Points only; a multi-line text keeps its angle.
        MapPoints(rec, MovedPointCount(rec.Kind), turn);
        return;
    }
  };
  return rule;
}

void CopyPass(TMDIChild& window, const std::vector<int>& set, const TransformRule& rule,
              bool trap, bool& recorded) {
  for (const int source : set) {
    if (source < 0 || source >= window.ElementCount) continue;
    if (!rule.applies(window.Elements[static_cast<std::size_t>(source)].Kind)) continue;
    const int index = window.AppendElement();
    if (index < 0) {
      platform::Beep();
      return;
    }
    tgDrawBase rec = window.Elements[static_cast<std::size_t>(source)];
    rule.apply(window, rec);
    DuplicateStrings(window, rec);
    rec.Deleted = 0;
    rec.WorkMark = 0;
    rec.Trapped = trap ? 1 : 0;
    window.Elements[static_cast<std::size_t>(index)] = rec;
    RedrawElementOf(window, index, trap ? kTrapColour : rec.Color);
    if (window.PushUndo(UO_BATCH_ADDED, index)) recorded = true;
  }
}

void ChangeInPlace(TMDIChild& window, const std::vector<int>& set, const TransformRule& rule,
                   bool& recorded) {
  for (const int index : set) {
    if (index < 0 || index >= window.ElementCount) continue;
    if (!rule.applies(window.Elements[static_cast<std::size_t>(index)].Kind)) continue;
    RedrawElementOf(window, index, kEraseColour);
    if (window.PushUndo(UO_BATCH_CHANGED, index)) recorded = true;
    tgDrawBase rec = window.Elements[static_cast<std::size_t>(index)];
    rule.apply(window, rec);
    window.Elements[static_cast<std::size_t>(index)] = rec;
    RedrawElementOf(window, index, kTrapColour);
  }
}

void UntrapWorkingSet(TMDIChild& window, const std::vector<int>& set) {
  for (const int index : set) {
    tgDrawBase& e = window.Elements[static_cast<std::size_t>(index)];
    e.Trapped = 0;
    RedrawElementOf(window, index, e.Color);
  }
}

int CopyOntoCurrentLayer(TMDIChild& window, int source) {
  if (source < 0 || source >= window.ElementCount) return -1;
  const int index = window.AppendElement();
  if (index < 0) {
    platform::Beep();
    return -1;
  }
  tgDrawBase rec = window.Elements[static_cast<std::size_t>(source)];
  RemapSideBlock(window, rec, [](double&, double&) {});
  DuplicateStrings(window, rec);
  rec.Page = static_cast<std::int16_t>(window.CurrentPage);
  rec.Layer = static_cast<std::int16_t>(window.CurrentLayer);
  rec.Trapped = 0;
  rec.Deleted = 0;
  rec.WorkMark = 0;
  window.Elements[static_cast<std::size_t>(index)] = rec;
  return index;
}

void EndStepIfRecorded(TMDIChild& window, bool recorded) {
  if (recorded) window.EndUndoStep();
}

}  // namespace qz
