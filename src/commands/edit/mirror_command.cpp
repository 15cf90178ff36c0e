#include "commands/edit/mirror_command.h"

#include <cmath>

#include "commands/command_protocol.h"
#include "commands/draw_steps.h"
#include "commands/edit/transform_scheme.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "appstate/main_window_state.h"
#include "commands/edit/trapped_first.h"

namespace qz {

double ReflectValue(TMDIChild&, double v, double c) { return 2 * c - v; }

void ReflectPointOverLine(TMDIChild&, double x, double y, double m, double c, double& ox,
                          double& oy) {
  const double d = m * m + 1;
  ox = ((1 - m * m) * x + 2 * m * (y - c)) / d;
  oy = c + (2 * m * x + (m * m - 1) * (y - c)) / d;
}

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickMirrorLine = 0x181410,
  kMsgMirrorNothingTrapped = 0x181420,
};

/// The mirror line: vertical x = x1, or y = m x + c.
struct MirrorLine {
  bool vertical;
  double x1, m, c;
};

MirrorLine LineOf(const tgDrawBase& line) {
  const LineBody& l = line.Line;
  if (std::fabs(l.X2 - l.X1) >= kGeomTolerance) {
    const double m = (l.Y2 - l.Y1) / (l.X2 - l.X1);
    return {false, l.X1, m, l.Y1 - l.X1 * m};
  }
  return {true, l.X1, 0, 0};
}

/// An angle brought within one turn of zero, as the pseudo-angle conversion takes it.
double Wrapped(double angle) {
  return std::isfinite(angle) ? std::fmod(angle, kTwoPi) : 0.0;
}

/// The point at distance 100 from (x, y) in the direction of `angle`.
tgDPoint DirectionPoint(double x, double y, double angle) {
  tgDPoint p{};
  PseudoAnglePoint(x, y, 100.0, RadianToPseudoAngle(Wrapped(angle)), p.x, p.y);
  return p;
}

double Direction(double x1, double y1, double x2, double y2) {
  return PseudoAngleToRadian(VectorPseudoAngle(x1, y1, x2, y2));
}

bool HasMirrorRule(int kind) {
  switch (kind) {
    case EK_POINT: case EK_LINE: case EK_CIRCLE: case EK_ARC: case EK_SYMBOL: case EK_ELLIPSE:
    case EK_CURVE: case EK_HATCH: case EK_DIM_LINEAR: case EK_DIM_DIAMETER:
    case EK_DIM_LEADER: case EK_DIM_RADIUS: case EK_DIM_CHAMFER: case EK_DIM_ANGLE:
    case EK_DIM_COORDINATE:
      return true;
    default:
      return false;
  }
}

TransformRule MirrorRule(const MirrorLine& line) {
  TransformRule rule;
  rule.applies = &HasMirrorRule;
  rule.apply = [line](TMDIChild& w, tgDrawBase& rec) {
    const auto mirror = [&w, line](double& x, double& y) {
      if (line.vertical) {
        x = ReflectValue(w, x, line.x1);
      } else {
        double ox = 0, oy = 0;
        ReflectPointOverLine(w, x, y, line.m, line.c, ox, oy);
        x = ox;
        y = oy;
      }
    };
    const auto points = [&rec, &mirror](int count) {
      for (int k = 0; k < count; ++k) mirror(rec.D[2 * k], rec.D[2 * k + 1]);
    };
    switch (rec.Kind) {
      case EK_POINT:
      case EK_CIRCLE:
        points(1);
        return;
      case EK_LINE: case EK_DIM_DIAMETER: case EK_DIM_LEADER: case EK_DIM_RADIUS:
      case EK_DIM_COORDINATE:
        points(2);
        return;
      case EK_DIM_CHAMFER:
        points(3);
        return;
      case EK_CURVE:
      case EK_HATCH:
        RemapSideBlock(w, rec, mirror);
        return;
      case EK_ARC: {
        ArcBody& a = rec.Arc;
        const double span = std::fabs(a.EndAngle - a.StartAngle);
        tgDPoint start{};
        PseudoAnglePoint(a.Cx, a.Cy, a.R, RadianToPseudoAngle(Wrapped(a.StartAngle)), start.x,
                         start.y);
        points(1);
        mirror(start.x, start.y);
        a.EndAngle = Direction(a.Cx, a.Cy, start.x, start.y);
        a.StartAngle = a.EndAngle - span;
        return;
      }
      case EK_SYMBOL: {
        SymbolBody& s = rec.Symbol;
        tgDPoint dir = DirectionPoint(s.X, s.Y, s.Angle);
        points(1);
        mirror(dir.x, dir.y);
        s.Angle = Direction(dir.x, dir.y, s.X, s.Y);
        return;
      }
      case EK_ELLIPSE: {
        EllipseBody& e = rec.Ellipse;
        tgDPoint rot = DirectionPoint(e.Cx, e.Cy, e.Rotation);
        tgDPoint start = DirectionPoint(e.Cx, e.Cy, e.StartParam);
        const double span = std::fabs(e.EndParam - e.StartParam);
        points(1);
        mirror(rot.x, rot.y);
        mirror(start.x, start.y);
        e.Rotation = Direction(rot.x, rot.y, e.Cx, e.Cy);
        e.EndParam = Direction(e.Cx, e.Cy, start.x, start.y);
        e.StartParam = e.EndParam - span;
        return;
      }
      case EK_DIM_LINEAR: {
        LinearDimBody& d = rec.LinearDim;
        tgDPoint dir = DirectionPoint(d.X1, d.Y1, d.Direction);
        points(3);
        mirror(dir.x, dir.y);
        d.Direction = Direction(d.X1, d.Y1, dir.x, dir.y);
        return;
      }
      case EK_DIM_ANGLE: {
        double* v = rec.AngleDim.V;
        const double span = v[5] - v[4];
        tgDPoint dir = DirectionPoint(v[2], v[3], v[5]);
        points(2);
        mirror(dir.x, dir.y);
        v[4] = Direction(v[2], v[3], dir.x, dir.y);
        v[5] = v[4] + span;
        return;
      }
      default:
        return;
    }
  };
  return rule;
}

}  // namespace

void MirrorCommand(TMDIChild& w, int event) {
  if (event == CE_START) MainState().CurrentStep = 0;
  if (NothingTrappedYet(w, event, {.kindLimit = 32})) return;
  switch (MainState().CurrentStep) {
    case 0:
      ShowPrompt(w, kPickMirrorLine);
      SetInputMode(w, PM_LINE, 0);
      MainState().CurrentStep = 1;
      return;
    case 1: {
      const tgDrawBase* picked = PickedElement(w);
      if (event != CE_PICK || picked == nullptr || picked->Kind != EK_LINE) {
        platform::Beep();
        return;
      }
      const MirrorLine line = LineOf(*picked);
      const std::vector<int> set = BuildWorkingSet(w, 32);
      if (set.empty()) {
        ShowDrawError(kMsgMirrorNothingTrapped, "トラップ要素がありません。");
        CommandStep(w, CE_START);
        return;
      }
      bool recorded = false;
      if (CopySwitchDown()) {
        // Kinds without a rule lose their trap marks like the others but get no copy.
        UntrapWorkingSet(w, set);
        CopyPass(w, set, MirrorRule(line), true, recorded);
      } else {
        ChangeInPlace(w, set, MirrorRule(line), recorded);
      }
      EndStepIfRecorded(w, recorded);
      CommandStep(w, CE_START);
      return;
    }
    default:
      CommandStep(w, CE_START);
      return;
  }
}

}  // namespace qz
