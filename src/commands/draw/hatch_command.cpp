#include "commands/draw/hatch_command.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "appstate/main_window_state.h"
#include "appstate/own_texts.h"
#include "appstate/text_utils.h"
#include "appstate/window_seams.h"
#include "commands/command_protocol.h"
#include "commands/draw/draw_command_state.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickGroupedHatchElement = 0x170920,
  kMsgTooFewGroupElements = 0x170930,
  kAskHatchAngle = 0x170940,
  kMsgHatchAngleOutOfRange = 0x170950,
  kAskHatchPitch = 0x170960,
  kMsgHatchPitchOutOfRange = 0x170970,
  kMsgTooManyCrossings = 0x170990,
  kMsgTooManyHatchLines = 0x1709a0,
  kMsgHatchAreaOpen = 0x1709b0,
};

constexpr std::uint32_t kBoundaryPick = PM_CURRENT_LAYER | PM_LINE | PM_CIRCLE | PM_ARC;
constexpr double kFar = 9999999.0;
constexpr double kSampleStep = 0.087;
constexpr double kJoint = 0.00005;
// Scan lines moved on by 1% of the pitch each: this many odd ones in a
// row span a whole pitch.
constexpr int kOddRunLimit = 100;
constexpr int kMaxCrossings = 31;
constexpr int kCrossingSlots = 33;
constexpr int kMaxSegments = 1000;

double& g_angle = DrawState().hatch.g_angle;
double& g_pitch = DrawState().hatch.g_pitch;

bool IsBoundaryKind(int kind) { return kind == EK_LINE || kind == EK_CIRCLE || kind == EK_ARC; }

// The boundary point nearest to (fx, fy): line ends, and circles and arcs
// sampled every 0.087 radians; a point is taken only when strictly nearer.
tgDPoint NearestBoundaryPoint(const std::vector<const tgDrawBase*>& boundary, double fx, double fy) {
  double best = 999999900.0;
  tgDPoint at{0, 0};
  auto offer = [&](double x, double y) {
    const double d = PointDistance(fx, fy, x, y);
    if (d < best) {
      best = d;
      at = {x, y};
    }
  };
  for (const tgDrawBase* e : boundary) {
    if (e->Kind == EK_LINE) {
      offer(e->Line.X1, e->Line.Y1);
      offer(e->Line.X2, e->Line.Y2);
    } else if (e->Kind == EK_CIRCLE || e->Kind == EK_ARC) {
      const double from = e->Kind == EK_CIRCLE ? 0.0 : e->Arc.StartAngle;
      const double to = e->Kind == EK_CIRCLE ? kTwoPi : e->Arc.EndAngle;
      for (double a = from; a < to; a += kSampleStep)
        offer(e->Arc.Cx + e->Arc.R * std::cos(a), e->Arc.Cy + e->Arc.R * std::sin(a));
    }
  }
  return at;
}

// Crossings of the scan line (x1,y1)-(x2,y2) with one boundary element.
void AddCrossings(const tgDrawBase& e, double x1, double y1, double x2, double y2,
                  tgDPoint* crossings, int& n) {
  double ax, ay, bx, by;
  switch (e.Kind) {
    case EK_LINE:
      if (IntersectLines(x1, y1, x2, y2, e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, ax, ay) &&
          FootOnSegment(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, ax, ay))
        crossings[n++] = {ax, ay};
      return;
    case EK_CIRCLE: {
      const int k = IntersectLineCircle(x1, y1, x2, y2, e.Arc.Cx, e.Arc.Cy, e.Arc.R, ax, ay, bx, by);
      if (k >= 1) crossings[n++] = {ax, ay};
      if (k >= 2) crossings[n++] = {bx, by};
      return;
    }
    case EK_ARC: {
      const int k = IntersectLineCircle(x1, y1, x2, y2, e.Arc.Cx, e.Arc.Cy, e.Arc.R, ax, ay, bx, by);
      if (k >= 1 && AngleInArcTolerant(e.Arc.Cx, e.Arc.Cy, e.Arc.StartAngle, e.Arc.EndAngle, ax, ay))
        crossings[n++] = {ax, ay};
      if (k >= 2 && AngleInArcTolerant(e.Arc.Cx, e.Arc.Cy, e.Arc.StartAngle, e.Arc.EndAngle, bx, by))
        crossings[n++] = {bx, by};
      return;
    }
    default:
      return;
  }
}

}  // namespace

double& HatchAngle() { return g_angle; }
double& HatchPitch() { return g_pitch; }

HatchStatus HatchRegion(const std::vector<const tgDrawBase*>& boundary, double angleDegrees,
                        double pitch, tgP2Array& segments) {
  segments.clear();
  const double t = DegToRad(angleDegrees);
  const double c = std::cos(t), s = std::sin(t);
  const tgDPoint start =
      NearestBoundaryPoint(boundary, kFar * std::cos(t - M_PI / 2), kFar * std::sin(t - M_PI / 2));
  const double dx = pitch * std::cos(t + M_PI / 2), dy = pitch * std::sin(t + M_PI / 2);
  double sx = start.x + dx, sy = start.y + dy;

  tgDPoint crossings[kCrossingSlots];
  double distance[kCrossingSlots];
  // Single precision, as the segment buffer of one hatch is kept.
  struct Segment {
    float x1, y1, x2, y2;
  };
  std::vector<Segment> buffer;
  buffer.reserve(kMaxSegments);
  int oddRun = 0;
  for (;;) {
    const double x1 = sx + kFar * c, y1 = sy + kFar * s;
    const double x2 = sx - kFar * c, y2 = sy - kFar * s;
    int n = 0;
    for (const tgDrawBase* e : boundary) {
      AddCrossings(*e, x1, y1, x2, y2, crossings, n);
      if (n > kMaxCrossings) return HatchStatus::TooManyCrossings;
    }
    if (n == 0) break;
    for (int i = 0; i < n; ++i) distance[i] = PointDistance(x1, y1, crossings[i].x, crossings[i].y);
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (int i = 0; i + 1 < n; ++i)
        if (distance[i] > distance[i + 1]) {
          std::swap(distance[i], distance[i + 1]);
          std::swap(crossings[i], crossings[i + 1]);
          swapped = true;
        }
    }
    bool usable = n % 2 == 0;
    for (int i = 0; usable && i + 1 < n; ++i)
      usable = PointDistance(crossings[i].x, crossings[i].y, crossings[i + 1].x,
                             crossings[i + 1].y) >= kJoint;
    if (!usable) {
      if (n % 2 != 0 && ++oddRun > kOddRunLimit) return HatchStatus::Open;
      sx += 0.01 * dx;
      sy += 0.01 * dy;
      continue;
    }
    oddRun = 0;
    for (int i = 0; i + 1 < n; i += 2) {
      buffer.push_back({static_cast<float>(crossings[i].x), static_cast<float>(crossings[i].y),
                        static_cast<float>(crossings[i + 1].x),
                        static_cast<float>(crossings[i + 1].y)});
      if (static_cast<int>(buffer.size()) >= kMaxSegments) return HatchStatus::TooManySegments;
    }
    sx += dx;
    sy += dy;
  }
  segments.reserve(buffer.size());
  for (const Segment& g : buffer) segments.push_back({g.x1, g.y1, g.x2, g.y2});
  return HatchStatus::Made;
}

void HatchCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickGroupedHatchElement);
      SetInputMode(w, kBoundaryPick, 0);
      Step() = 1;
      return;
    case 1: {
      const tgDrawBase* picked = event == CE_PICK ? PickedElement(w) : nullptr;
      if (!picked) {
        platform::Beep();
        return;
      }
      if (picked->Group == 0) {
        // The region is the group's: an element of no group gives none.
        ShowErrorText(OwnLangText(0xF13601, "グループ化されていない要素です。先に要素をグループ化して下さい。"));
        return;
      }
      const std::int16_t group = picked->Group;
      int marked = 0;
      for (int i = 0; i < w.ElementCount; ++i) {
        tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
        e.WorkMark = 0;
        if (w.IsDeleted(i) || e.Page != w.CurrentPage || e.Layer != w.CurrentLayer || e.Group != group)
          continue;
        e.WorkMark = 1;
        ++marked;
      }
      if (marked < 1) {
        ShowDrawError(kMsgTooFewGroupElements, "グループ要素が少なすぎます。");
        return;
      }
      w.EditIndex1 = group;
      ShowPrompt(w, kAskHatchAngle);
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, g_angle);
      Step() = 2;
      return;
    }
    case 2:
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      if (std::fabs(w.InputNumber) > 90) {
        ShowDrawError(kMsgHatchAngleOutOfRange, "角度が範囲外です。");
        return;
      }
      g_angle = w.InputNumber;
      ShowPrompt(w, kAskHatchPitch);
      SetRepeatValue(true, g_pitch);
      Step() = 3;
      return;
    case 3: {
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      const double pitch = std::fabs(w.InputNumber);
      if (pitch < 0.1 || pitch > 100) {
        ShowDrawError(kMsgHatchPitchOutOfRange, "ピッチが範囲外です。(0.1～100.0)");
        return;
      }
      g_pitch = pitch;
      SetRepeatValue(false, 0);
      std::vector<const tgDrawBase*> boundary;
      for (int i = 0; i < w.ElementCount; ++i) {
        const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
        if (e.WorkMark && !w.IsDeleted(i) && e.Group == w.EditIndex1 && IsBoundaryKind(e.Kind))
          boundary.push_back(&e);
      }
      tgP2Array segments;
      switch (HatchRegion(boundary, g_angle, g_pitch, segments)) {
        case HatchStatus::TooManyCrossings:
          ShowDrawError(kMsgTooManyCrossings, "交差要素超過");
          break;
        case HatchStatus::TooManySegments:
          ShowDrawError(kMsgTooManyHatchLines, "ハッチング生成数超過");
          break;
        case HatchStatus::Open:
          ShowDrawError(kMsgHatchAreaOpen, "ハッチング範囲が閉じていません。");
          break;
        case HatchStatus::Made:
          if (segments.empty()) {
            platform::Beep();
          } else {
            RecordSingle(w, w.AddHatch(w.DefaultLinePen(), CurrentLineType(), CurrentWidth(),
                                       segments, 1));
          }
          break;
      }
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

}  // namespace qz
