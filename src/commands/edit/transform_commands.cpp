#include "commands/edit/transform_commands.h"

#include <cmath>
#include <optional>

#include "commands/command_protocol.h"
#include "commands/draw_steps.h"
#include "commands/edit/transform_scheme.h"
#include "document/bulk_redraw.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "appstate/window_seams.h"
#include "appstate/main_window_state.h"
#include "commands/edit/edit_command_state.h"
#include "commands/edit/trapped_first.h"

namespace qz {

double& RotationAngle = EditState().transform.RotationAngle;

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskMoveOffset = 0x181110,
  kMsgMoveOffsetTooSmall = 0x181120,
  kAskMoveCount = 0x181130,
  kMsgMoveCountOutOfRange = 0x181140,
  kMsgMoveNothingTrapped = 0x181150,
  kAskBaseMoveFrom = 0x181210,
  kAskBaseMoveTo = 0x181220,
  kMsgBaseMoveTooSmall = 0x181230,
  kMsgBaseMoveNothingTrapped = 0x181240,
  kAskRotateCentre = 0x181310,
  kAskRotateAngle = 0x181320,
  kMsgBadRotateAngle = 0x181330,
  kAskRotateCount = 0x181340,
  kMsgBaseTooCloseToCentre = 0x181350,
  kPickRotateMovePoint = 0x181360,
  kMsgMovePointTooCloseToCentre = 0x181370,
  kMsgMovePointTooCloseToBase = 0x181380,
  kMsgRotateAngleTooSmall = 0x181390,
  kMsgRotateCountOutOfRange = 0x1813a0,
  kMsgRotateNothingTrapped = 0x1813b0,
};

constexpr double kDegree = 0.017453292519943295;
constexpr std::uint32_t kSnapKinds = 0x3F;  // points to ellipses

// Values kept between the steps of one use.
tgDPoint& g_displacement = EditState().transform.g_displacement;
tgDPoint& g_base = EditState().transform.g_base;
tgDPoint& g_centre = EditState().transform.g_centre;
tgDPoint& g_rotateBase = EditState().transform.g_rotateBase;
bool& g_angleFromPoints = EditState().transform.g_angleFromPoints;

void Restart(TMDIChild& w) { CommandStep(w, CE_START); }

/// The entered number truncated toward zero when it is a count in 1..limit; else 0.
int CountOf(double value, int limit) {
  if (!std::isfinite(value)) return 0;
  const double n = std::trunc(value);
  if (n < 1 || n > limit) return 0;
  return static_cast<int>(n);
}

/// Moves the working set by (dx, dy), or adds `copies` copies each shifted once more.
void CommitMove(TMDIChild& w, double dx, double dy, int copies, bool trapEveryCopy, int emptyId) {
  const std::vector<int> set = BuildWorkingSet(w);
  if (set.empty()) {
    ShowDrawError(emptyId, "トラップ要素がありません。");
    Restart(w);
    return;
  }
  bool recorded = false;
  // A large working set is shown by one repaint, before the command starts over.
  std::optional<BulkRedraw> shown;
  shown.emplace(w, set.size() * static_cast<std::size_t>(CopySwitchDown() ? copies + 1 : 1));
  if (CopySwitchDown()) {
    UntrapWorkingSet(w, set);
    double ox = 0, oy = 0;
    for (int k = 1; k <= copies; ++k) {
      ox += dx;
      oy += dy;
      CopyPass(w, set, MoveRule(ox, oy), trapEveryCopy || k == copies, recorded);
    }
  } else {
    ChangeInPlace(w, set, MoveRule(dx, dy), recorded);
  }
  EndStepIfRecorded(w, recorded);
  shown.reset();
  Restart(w);
}

void CommitRotate(TMDIChild& w, int copies) {
  const std::vector<int> set = BuildWorkingSet(w);
  if (set.empty()) {
    ShowDrawError(kMsgRotateNothingTrapped, "トラップ要素がありません。");
    Restart(w);
    return;
  }
  bool recorded = false;
  // A large working set is shown by one repaint, before the command starts over.
  std::optional<BulkRedraw> shown;
  shown.emplace(w, set.size() * static_cast<std::size_t>(CopySwitchDown() ? copies + 1 : 1));
  if (CopySwitchDown()) {
    UntrapWorkingSet(w, set);
    double a = 0;
    for (int k = 1; k <= copies; ++k) {
      a += RotationAngle;
      CopyPass(w, set, RotateRule(g_centre.x, g_centre.y, a), k == copies, recorded);
    }
  } else {
    ChangeInPlace(w, set, RotateRule(g_centre.x, g_centre.y, RotationAngle), recorded);
  }
  EndStepIfRecorded(w, recorded);
  shown.reset();
  Restart(w);
}

/// Point of a step that takes the entered point for events 2 and 4 only
/// (and event 1 when `typed`); others beep.
bool TakeRotatePoint(TMDIChild& w, int event, bool typed, tgDPoint& p) {
  if (event == CE_SNAP_POINT || (typed && event == CE_VALUE) || event == CE_PICK)
    return TakePoint(w, event, p);
  platform::Beep();
  return false;
}

double Direction(const tgDPoint& from, const tgDPoint& to) {
  return PseudoAngleToRadian(VectorPseudoAngle(from.x, from.y, to.x, to.y));
}

}  // namespace

void MoveCommand(TMDIChild& w, int event) {
  if (event == CE_START) Step() = 0;
  if (NothingTrappedYet(w, event)) return;
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskMoveOffset);
      SetInputMode(w, 0, IF_POINT);
      Step() = 1;
      return;
    case 1: {
      if (event != CE_VALUE && event != CE_SNAP_POINT) {
        platform::Beep();
        return;
      }
      g_displacement = w.InputPoint;
      if (std::fabs(g_displacement.x) < kGeomTolerance &&
          std::fabs(g_displacement.y) < kGeomTolerance) {
        ShowDrawError(kMsgMoveOffsetTooSmall, "移動量が少なすぎます。");
        Restart(w);
        return;
      }
      if (CopySwitchDown()) {
        ShowPrompt(w, kAskMoveCount);
        SetInputMode(w, 0, IF_NUMBER);
        Step() = 2;
        return;
      }
      CommitMove(w, g_displacement.x, g_displacement.y, 1, false, kMsgMoveNothingTrapped);
      return;
    }
    case 2: {
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      const int n = CountOf(w.InputNumber, 256);
      if (n == 0) {
        ShowDrawError(kMsgMoveCountOutOfRange, "移動回数が範囲外");
        return;
      }
      CommitMove(w, g_displacement.x, g_displacement.y, n, false, kMsgMoveNothingTrapped);
      return;
    }
    default:
      Restart(w);
      return;
  }
}

void BaseMoveCommand(TMDIChild& w, int event) {
  if (event == CE_START) Step() = 0;
  if (NothingTrappedYet(w, event)) return;
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskBaseMoveFrom);
      SetInputMode(w, kSnapKinds, IF_SNAP | IF_POINT);
      Step() = 1;
      return;
    case 1:
      if (!TakePoint(w, event, g_base)) return;
      ShowPrompt(w, kAskBaseMoveTo);
      SetInputMode(w, kSnapKinds, IF_SNAP | IF_POINT);
      Step() = 2;
      return;
    case 2: {
      tgDPoint target{};
      if (!TakePoint(w, event, target)) return;
      const double dx = target.x - g_base.x;
      const double dy = target.y - g_base.y;
      if (std::fabs(dx) < kGeomTolerance && std::fabs(dy) < kGeomTolerance) {
        ShowDrawError(kMsgBaseMoveTooSmall, "移動量が少なすぎます。");
        Restart(w);
        return;
      }
      CommitMove(w, dx, dy, 1, true, kMsgBaseMoveNothingTrapped);
      return;
    }
    default:
      Restart(w);
      return;
  }
}

void RotateCommand(TMDIChild& w, int event) {
  if (event == CE_START) Step() = 0;
  if (NothingTrappedYet(w, event)) return;
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskRotateCentre);
      SetInputMode(w, kSnapKinds, IF_SNAP | IF_POINT);
      SetRepeatValue(false, 0.0);
      Step() = 1;
      return;
    case 1:
      if (!TakeRotatePoint(w, event, true, g_centre)) return;
      ShowPrompt(w, kAskRotateAngle);
      SetInputMode(w, kSnapKinds, IF_SNAP | IF_NUMBER);
      SetRepeatValue(true, RotationAngle / kDegree);
      Step() = 2;
      return;
    case 2: {
      if (event == CE_VALUE) {
        const double a = w.InputNumber;
        if (!std::isfinite(a) || std::fabs(a) >= 360.0 || a == 0.0) {
          ShowDrawError(kMsgBadRotateAngle, "回転角度が異常です。");
          return;
        }
        RotationAngle = a * kDegree;
        g_angleFromPoints = false;
        if (CopySwitchDown()) {
          ShowPrompt(w, kAskRotateCount);
          SetInputMode(w, 0, IF_NUMBER);
          SetRepeatValue(false, 0.0);
          Step() = 4;
          return;
        }
        CommitRotate(w, 1);
        return;
      }
      if (!TakeRotatePoint(w, event, false, g_rotateBase)) return;
      g_angleFromPoints = true;
      if (PointDistance(g_centre.x, g_centre.y, g_rotateBase.x, g_rotateBase.y) <
          kGeomTolerance) {
        ShowDrawError(kMsgBaseTooCloseToCentre, "回転中心と同じか近過ぎます。");
        return;
      }
      ShowPrompt(w, kPickRotateMovePoint);
      SetInputMode(w, kSnapKinds, IF_SNAP);
      Step() = 3;
      return;
    }
    case 3: {
      tgDPoint target{};
      if (!TakeRotatePoint(w, event, false, target)) return;
      if (PointDistance(g_centre.x, g_centre.y, target.x, target.y) < kGeomTolerance) {
        ShowDrawError(kMsgMovePointTooCloseToCentre, "回転中心と同じか近過ぎます。");
        return;
      }
      if (PointDistance(g_rotateBase.x, g_rotateBase.y, target.x, target.y) < kGeomTolerance) {
        ShowDrawError(kMsgMovePointTooCloseToBase, "基点と同じか近過ぎます。");
        return;
      }
      RotationAngle = Direction(g_centre, target) - Direction(g_centre, g_rotateBase);
      if (std::fabs(RotationAngle) < kGeomTolerance) {
        ShowDrawError(kMsgRotateAngleTooSmall, "回転角度が小さ過ぎます。");
        return;
      }
      CommitRotate(w, 1);
      return;
    }
    case 4: {
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      const int n = CountOf(w.InputNumber, 256);
      if (n == 0) {
        ShowDrawError(kMsgRotateCountOutOfRange, "移動回数が範囲外です。");
        return;
      }
      CommitRotate(w, n);
      return;
    }
    default:
      Restart(w);
      return;
  }
}

}  // namespace qz
