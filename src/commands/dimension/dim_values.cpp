#include "commands/dimension/dim_values.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "commands/command_protocol.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "render/dim_expansion_common.h"
#include "appstate/settings_state.h"
#include "appstate/main_window_state.h"
#include "render/render_state.h"

namespace qz {

void ExtensionFeet(const LinearDimBody& d, tgDPoint& a, tgDPoint& b) {
  const double ux = std::cos(d.Direction), uy = std::sin(d.Direction);
  const double ka = (d.X1 - d.X) * ux + (d.Y1 - d.Y) * uy;
  const double kb = (d.X2 - d.X) * ux + (d.Y2 - d.Y) * uy;
  a = {d.X1 - ka * ux, d.Y1 - ka * uy};
  b = {d.X2 - kb * ux, d.Y2 - kb * uy};
}

std::string FormatDimValue(double value, bool cut) {
  const double v = value * MainState().DimValueScale;
  const int tag = MainToolSwitches().DimRoundButtonTag;
  char buf[512];
  if (tag == 0) {
    double r = std::trunc(v >= 0 ? v + 0.5 : v - 0.5);
    if (r == 0) r = 0;  // no "-0"
    std::snprintf(buf, sizeof buf, "%.0f", r);
  } else if (tag >= 1 && tag <= 5) {
    std::snprintf(buf, sizeof buf, "%.*f", tag, v);
  } else {
    return {};
  }
  std::string text = buf;
  // A value that rounds to zero is written without its sign ("0.00", not
  // "-0.00") at any number of decimals.
  if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  if (cut && text.find('.') != std::string::npos) {
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

double NearerValue(double reference, double a, double b) {
  return std::fabs(a - reference) < std::fabs(b - reference) ? a : b;
}

void CenterLinearDimText(const TMDIChild& window, tgDrawBase& dim, int textBytes) {
  LinearDimBody& d = dim.LinearDim;
  tgDPoint a, b;
  ExtensionFeet(d, a, b);
  const tgDPoint m = (a.x == b.x && a.y == b.y) ? a : tgDPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
  double r = PseudoAngleToRadian(VectorPseudoAngle(a.x, a.y, b.x, b.y));
  constexpr double pi = std::numbers::pi;
  if (r > pi / 2 && r <= 3 * pi / 2) r -= pi;
  const double charSize = Settings().DimCharSize;
  const double h = charSize * expansion::CurrentPageDimScale(window);
  const double s = textBytes * 0.25 * h;
  d.X = m.x - s * std::cos(r);
  d.Y = m.y - s * std::sin(r);
}

void CenterAngularDimText(const TMDIChild&, tgDrawBase& dim) {
  double* v = dim.AngleDim.V;
  const double dx = v[0] - v[2], dy = v[1] - v[3];
  const double sq = dx * dx + dy * dy;
  const double r = sq < 1e-10 ? 0.0 : std::sqrt(sq);
  const double m = v[4] + std::fabs(v[5] - v[4]) / 2;
  v[0] = v[2] + r * std::cos(m);
  v[1] = v[3] + r * std::sin(m);
}

bool LinearDimTextInSpan(const TMDIChild&, const tgDrawBase& dim) {
  const LinearDimBody& d = dim.LinearDim;
  tgDPoint a, b;
  ExtensionFeet(d, a, b);
  const double ex = b.x - a.x, ey = b.y - a.y;
  const double len2 = ex * ex + ey * ey;
  if (len2 < 0.00005) return true;
  const double t = ((d.X - a.x) * ex + (d.Y - a.y) * ey) / len2;
  return t > 0 && t < 1;
}

bool AngularDimTextInSpan(const TMDIChild&, const tgDrawBase& dim) {
  const double* v = dim.AngleDim.V;
  return AngleInArc(v[2], v[3], v[4], v[5], v[0], v[1]);
}

namespace {
constexpr int kArrowCodes[9] = {0, 9, 1, 6, 3, 7, 10, 12, 13};
}

int ArrowCodeFromButton(int tag) { return tag >= 1 && tag <= 8 ? kArrowCodes[tag] : 0; }

int ArrowButtonFromCode(int code) {
  for (int tag = 1; tag <= 8; ++tag)
    if (kArrowCodes[tag] == code) return tag;
  return 0;
}

int CreateDimension(TMDIChild& window, int kind, const DimGeometry& g, const std::string& text) {
  const int pen = window.DefaultDimPen();
  const int width = CurrentWidth();
  int index = -1;
  switch (kind) {
    case EK_DIM_LINEAR: index = window.AddLinearDim(pen, width, g, text, {}, {}, 1); break;
    case EK_DIM_DIAMETER: index = window.AddDiameterDim(pen, width, g, text, {}, {}, 1); break;
    case EK_DIM_LEADER: index = window.AddLeaderDim(pen, width, g, text, {}, {}, 1); break;
    case EK_DIM_RADIUS: index = window.AddRadiusDim(pen, width, g, text, {}, {}, 1); break;
    case EK_DIM_CHAMFER: index = window.AddChamferDim(pen, width, g, text, {}, {}, 1); break;
    case EK_DIM_ANGLE: index = window.AddAngleDim(pen, width, g, text, {}, {}, 1); break;
    case EK_DIM_BASELINE: index = window.AddBaselineDim(pen, width, g, text, {}, {}, 1); break;
    case EK_DIM_RUNNING: index = window.AddRunningDim(pen, width, g, text, {}, {}, 1); break;
    default: break;
  }
  RecordSingle(window, index);
  CommandStep(window, CE_START);
  return index;
}

}  // namespace qz
