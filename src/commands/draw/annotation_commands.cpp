#include "commands/draw/annotation_commands.h"

#include <array>
#include <cmath>
#include <string>

#include "appstate/main_window_state.h"
#include "appstate/window_seams.h"
#include "commands/command_prompts.h"
#include "commands/command_protocol.h"
#include "commands/dimension/dim_values.h"
#include "commands/draw/draw_command_state.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "render/render_state.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskLeaderNoteStart = 0x150110,
  kAskLeaderNotePosition = 0x150120,
  kAskLeaderNoteText = 0x150130,
  kAskArrowStart = 0x150210,
  kAskArrowEnd = 0x150220,
  kAskArrow2Start = 0x150310,
  kAskArrow2Bend = 0x150320,
  kAskArrow2End = 0x150330,
  kAskArrow3Start = 0x150410,
  kAskArrow3Bend1 = 0x150420,
  kAskArrow3Bend2 = 0x150430,
  kAskArrow3End = 0x150440,
  kAskBalloonLeaderStart = 0x150510,
  kAskBalloonPosition = 0x150520,
  kAskBalloonDiameter = 0x150530,
  kMsgBalloonDiameterOutOfRange = 0x150540,
  kAskBalloonText = 0x150550,
  kAskToleranceLeaderStart = 0x150710,
  kAskToleranceBend = 0x150720,
  kAskTolerancePosition = 0x150730,
  kAskToleranceDatum = 0x150740,
  kMsgInvalidDatum = 0x150750,
  kMsgDatumTooLong = 0x150760,
};

constexpr std::uint32_t kAnchorPick = 0x33F;  // points to ellipses, dimensions and texts
constexpr std::uint32_t kTextPick = 0x200;
constexpr std::uint32_t kFreePointPick = 0x1000000;
constexpr double kMinGap = 0.1;
constexpr std::size_t kMaxTextBytes = 255;

tgDPoint (&g_points)[4] = DrawState().annotation.g_points;

std::uint8_t ArrowCode() {
  return static_cast<std::uint8_t>(ArrowCodeFromButton(MainToolSwitches().ArrowButtonTag));
}
std::uint8_t Slant() { return MainToolSwitches().TextSlantButtonDown ? 1 : 0; }

void AskAnchor(TMDIChild& w, int prompt) {
  ShowPrompt(w, prompt);
  SetInputMode(w, kAnchorPick, kPointInputFlags);
}

// A point step that refuses (beeps at) a point closer than 0.1 to `before`.
bool TakePointAwayFrom(TMDIChild& w, int event, const tgDPoint& before, tgDPoint& p) {
  if (!TakePoint(w, event, p)) return false;
  if (PointDistance(before.x, before.y, p.x, p.y) >= kMinGap) return true;
  platform::Beep();
  return false;
}

void Commit(TMDIChild& w, int index) {
  RecordSingle(w, index);
  CommandStep(w, CE_START);
}

// The arrows: `prompts` are asked in order (leader point, bends, end), each
// point at least 0.1 from the one before; the last one commits.
void ArrowFamily(TMDIChild& w, int event, const int* prompts, int count) {
  const int step = Step();
  if (step == 0) {
    AskAnchor(w, prompts[0]);
    Step() = 1;
    return;
  }
  if (step < 1 || step > count) return;
  tgDPoint p{};
  if (step == 1 ? !TakePoint(w, event, p) : !TakePointAwayFrom(w, event, g_points[step - 2], p))
    return;
  g_points[step - 1] = p;
  if (step < count) {
    ShowPrompt(w, prompts[step]);
    Step() = step + 1;
    return;
  }
  const tgDPoint& lead = g_points[0];
  const int pen = w.DefaultTextPen(), width = CurrentWidth();
  int index = -1;
  if (count == 2) {
    index = w.AddArrow(pen, width, {p.x, p.y, lead.x, lead.y}, ArrowCode(), 1);
  } else if (count == 3) {
    const tgDPoint& b = g_points[1];
    index = w.AddArrow2(pen, width, {p.x, p.y, lead.x, lead.y, b.x, b.y}, ArrowCode(), 1);
  } else {
    const tgDPoint &b1 = g_points[1], &b2 = g_points[2];
    index = w.AddArrow3(pen, width, {p.x, p.y, lead.x, lead.y, b1.x, b1.y, b2.x, b2.y},
                        ArrowCode(), 1);
  }
  Commit(w, index);
}

}  // namespace

double& BalloonDiameter() { return DrawState().annotation.g_balloon_diameter; }

void AskAnnotationText(TMDIChild& w, int prompt) {
  ShowPrompt(w, prompt);
  SetInputMode(w, kTextPick, IF_TEXT);
  FillInputList(IL_QUICK_TEXT);
}

bool TakeAnnotationText(TMDIChild& w, int event, int invalidId, int tooLongId,
                        const char* tooLongText, std::string& text) {
  if (event == CE_VALUE) {
    text = w.InputText;
  } else if (const tgDrawBase* el = event == CE_PICK ? PickedElement(w) : nullptr) {
    text = w.ElementString(el->Str1);
  } else {
    platform::Beep();
    return false;
  }
  if (!text.empty() && text.size() <= kMaxTextBytes) return true;
  if (text.empty())
    ShowDrawError(invalidId, "無効な文字列です。");
  else
    ShowDrawError(tooLongId, tooLongText);
  SetInputFocus(true);
  return false;
}

void ArrowCommand(TMDIChild& w, int event) {
  static constexpr int kPrompts[] = {kAskArrowStart, kAskArrowEnd};
  ArrowFamily(w, event, kPrompts, 2);
}

void TwoSegmentArrowCommand(TMDIChild& w, int event) {
  static constexpr int kPrompts[] = {kAskArrow2Start, kAskArrow2Bend, kAskArrow2End};
  ArrowFamily(w, event, kPrompts, 3);
}

void ThreeSegmentArrowCommand(TMDIChild& w, int event) {
  static constexpr int kPrompts[] = {kAskArrow3Start, kAskArrow3Bend1, kAskArrow3Bend2, kAskArrow3End};
  ArrowFamily(w, event, kPrompts, 4);
}

void LeaderNoteCommand(TMDIChild& w, int event) {
  tgDPoint p{};
  switch (Step()) {
    case 0:
      AskAnchor(w, kAskLeaderNoteStart);
      Step() = 1;
      return;
    case 1:
      if (!TakePoint(w, event, p)) return;
      g_points[0] = p;
      ShowPrompt(w, kAskLeaderNotePosition);
      SetInputMode(w, kFreePointPick, IF_POINT);
      Step() = 2;
      return;
    case 2:
      if (event != CE_VALUE && event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      g_points[1] = w.InputPoint;
      AskAnnotationText(w, kAskLeaderNoteText);
      Step() = 3;
      return;
    case 3: {
      std::string text;
      if (!TakeAnnotationText(w, event, kMsgInvalidText, kMsgNoteTextTooLong, "注記の文字数は255文字までです。", text)) return;
      const tgDPoint &lead = g_points[0], &at = g_points[1];
      Commit(w, w.AddLeaderText(w.DefaultTextPen(), CurrentWidth(), {lead.x, lead.y, at.x, at.y},
                                text, ArrowCode(), Slant(), 1));
      return;
    }
    default:
      return;
  }
}

void BalloonCommand(TMDIChild& w, int event) {
  tgDPoint p{};
  switch (Step()) {
    case 0:
      AskAnchor(w, kAskBalloonLeaderStart);
      Step() = 1;
      return;
    case 1:
      if (!TakePoint(w, event, p)) return;
      g_points[0] = p;
      ShowPrompt(w, kAskBalloonPosition);
      Step() = 2;
      return;
    case 2:
      if (!TakePointAwayFrom(w, event, g_points[0], p)) return;
      g_points[1] = p;
      ShowPrompt(w, kAskBalloonDiameter);
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, BalloonDiameter());
      Step() = 3;
      return;
    case 3: {
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      SetRepeatValue(false, 0);
      const double d = w.InputNumber;
      if (!(d >= 0.05 && d <= 300)) {
        ShowDrawError(kMsgBalloonDiameterOutOfRange, "風船直径が範囲外(300以内)");
        return;
      }
      BalloonDiameter() = std::fabs(d);
      AskAnnotationText(w, kAskBalloonText);
      Step() = 4;
      return;
    }
    case 4: {
      std::string text;
      if (!TakeAnnotationText(w, event, kMsgInvalidText, kMsgNoteTextTooLong, "風船文字数は255文字までです。", text)) return;
      const tgDPoint &lead = g_points[0], &c = g_points[1];
      Commit(w, w.AddBalloon(w.DefaultTextPen(), CurrentWidth(),
                             {lead.x, lead.y, c.x, c.y, BalloonDiameter() * 0.5}, text, ArrowCode(),
                             Slant(), 1));
      return;
    }
    default:
      return;
  }
}

void GeometricToleranceCommand(TMDIChild& w, int event) {
  tgDPoint p{};
  switch (Step()) {
    case 0:
      AskAnchor(w, kAskToleranceLeaderStart);
      Step() = 1;
      return;
    case 1:
      if (!TakePoint(w, event, p)) return;
      g_points[0] = p;
      ShowPrompt(w, kAskToleranceBend);
      Step() = 2;
      return;
    case 2:
    case 3:
      // Both the bend and the frame keep 0.1 from the leader point.
      if (!TakePointAwayFrom(w, event, g_points[0], p)) return;
      g_points[Step() - 1] = p;
      if (Step() == 2) {
        ShowPrompt(w, kAskTolerancePosition);
        Step() = 3;
      } else {
        AskAnnotationText(w, kAskToleranceDatum);
        Step() = 4;
      }
      return;
    case 4: {
      std::string text;
      if (!TakeAnnotationText(w, event, kMsgInvalidDatum, kMsgDatumTooLong, "データムの文字数は255文字までです。", text))
        return;
      const tgDPoint &lead = g_points[0], &bend = g_points[1], &frame = g_points[2];
      Commit(w, w.AddGeometricTolerance(w.DefaultTextPen(), CurrentWidth(),
                                        {lead.x, lead.y, bend.x, bend.y, frame.x, frame.y}, text,
                                        ArrowCode(), Slant(), 1));
      return;
    }
    default:
      return;
  }
}

}  // namespace qz
