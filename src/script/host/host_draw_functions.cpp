// The page, attribute and drawing functions of scripts (one function per declaration).
// Every call works on the drawing window active at that moment; elements a
// run adds are recorded in the run's one undo step.
#include <cmath>
#include <cstdio>

#include "appstate/main_window_state.h"
#include "appstate/settings_state.h"
#include "appstate/text_utils.h"
#include "appstate/window_seams.h"
#include "commands/dimension/dim_values.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/numbers.h"
#include "render/render_state.h"
#include "script/host/host_functions.h"
#include "script/host/script_host.h"

namespace qz {

using script::TProcedure;
using script::TScPasScript;
using script::TScVariant;
using script::TVariableList;

namespace {

constexpr double kDegToRad = 0.017453292519943295;

void Repaint(TMDIChild& w) {
  if (w.Hooks.RepaintPage) w.Hooks.RepaintPage(w, 0);
}

// Records an added element in the run's undo step.
std::int32_t Added(ScriptHost& host, TMDIChild& w, std::int32_t index) {
  if (index != -1 && w.PushUndo(UO_BATCH_ADDED, index)) host.DrawingChanged = true;
  return index;
}

// Presses the main window's buttons of the current attributes (the AUTO
// pen button when the pen is AUTO).
void ShowAttributes(ScriptHost& host) {
  MainWindowState& m = MainState();
  ShowCurrentAttributes(m.ChosenLineType, m.ChosenWidth, m.ChosenColor, std::string());
  if (m.ChosenColor < 0 && host.Hooks.ShowAutoPen) host.Hooks.ShowAutoPen();
}

std::uint8_t Slant() { return MainToolSwitches().TextSlantButtonDown ? 1 : 0; }
std::uint8_t ArrowCode() { return static_cast<std::uint8_t>(ArrowCodeFromButton(MainToolSwitches().ArrowButtonTag)); }

std::int32_t AddDim(ScriptHost& host, TMDIChild& w, double x1, double y1, double x2, double y2, double tx, double ty,
                    double direction, const std::string& text) {
  DimGeometry g;
  const double v[7] = {tx, ty, x1, y1, x2, y2, direction};
  for (int i = 0; i < 7; ++i) g.Values[i] = v[i];
  g.Flags[0] = 0;
  g.Flags[1] = ArrowCode();
  g.Flags[2] = ArrowCode();
  g.Flags[3] = 0;
  g.Flags[4] = 0;
  g.Flags[5] = Slant();
  return Added(host, w, w.AddLinearDim(w.DefaultDimPen(), MainState().ChosenWidth, g, text, {}, {}, 1));
}

}  // namespace

namespace hostfn {

using namespace hostargs;

// Attribute selectors and the rotation need no drawing window.
int LineType(const HostCall& c) {
  MainWindowState& main = MainState();
  const std::int32_t n = c.I(0);
  main.ChosenLineType = (n >= 1 && n <= 6) ? n : 0;
  ShowAttributes(c.host);
  return 0;
}

int LineWidth(const HostCall& c) {
  MainWindowState& main = MainState();
  const std::int32_t n = c.I(0);
  main.ChosenWidth = (n >= 1 && n <= 3) ? n : 1;
  ShowAttributes(c.host);
  return 0;
}

// PenNo, Color.
int ChoosePen(const HostCall& c) {
  MainWindowState& main = MainState();
  const std::int32_t n = c.I(0);
  if (n < 0 || n > 16) return 0;
  main.ChosenColor = n - 1;
  ShowAttributes(c.host);
  return 0;
}

int PenNo(const HostCall& c) { return ChoosePen(c); }
int Color(const HostCall& c) { return ChoosePen(c); }

int SetTextSize(const HostCall& c) {
  MainWindowState& main = MainState();
  const double s = TruncTo4Decimals(c.R(0));
  if (s >= 0.1 && s < 1000) {
    ShowCurrentAttributes(main.ChosenLineType, main.ChosenWidth, main.ChosenColor, platform::FormatGeneral(s, 15));
  }
  return 0;
}

int Rotation(const HostCall& c) {
  c.host.RotX = c.R(0);
  c.host.RotY = c.R(1);
  c.host.RotAngle = c.R(2) * kDegToRad;
  return 0;
}

// GetDimParmA, GetDimParmB, GetDimParmC, GetDimParmD, GetDimParmE, GetDimParmF.
int DimensionSetting(const HostCall& c, std::string_view name) {
  const SettingsState& s = Settings();
  const double values[6] = {s.ArrowLen, s.ArrowWidth, s.DimOutLen, s.DimOverLen, s.DimSpace, s.DimTextShift};
  script::SetReal(c.res, values[name.back() - 'A']);
  return 0;
}

int GetDimParmA(const HostCall& c) { return DimensionSetting(c, "GETDIMPARMA"); }
int GetDimParmB(const HostCall& c) { return DimensionSetting(c, "GETDIMPARMB"); }
int GetDimParmC(const HostCall& c) { return DimensionSetting(c, "GETDIMPARMC"); }
int GetDimParmD(const HostCall& c) { return DimensionSetting(c, "GETDIMPARMD"); }
int GetDimParmE(const HostCall& c) { return DimensionSetting(c, "GETDIMPARME"); }
int GetDimParmF(const HostCall& c) { return DimensionSetting(c, "GETDIMPARMF"); }

int ActivePage(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  const std::int32_t n = c.I(0);
  while (n >= 0 && w.PageCount() <= n) w.AddPage({});
  if (n >= 0) {
    w.SetPageShown(n, 1);
    w.CurrentPage = n;
    // The layer stays valid on the new page (as the page grid's switch does).
    w.CurrentLayer = 0;
    w.ClearUndo();
    c.host.DrawingChanged = false;
  }
  Repaint(w);
  return 0;
}

int GetActivePage(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  script::SetInteger(c.res, w.CurrentPage);
  return 0;
}

int GetPageMax(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  script::SetInteger(c.res, w.PageCount());
  return 0;
}

int ActiveLayer(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  const std::int32_t n = c.I(0);
  while (n >= 0 && w.LayerCount() <= n) w.AddLayer({});
  if (n >= 0) {
    w.SetLayerShown(n, 1);
    w.CurrentLayer = n;
    w.ClearUndo();
    c.host.DrawingChanged = false;
  }
  Repaint(w);
  return 0;
}

int HotLayer(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  const std::int32_t n = c.I(0);
  if (n >= 0 && n < w.LayerCount()) {
    for (std::int32_t i = 0; i < w.LayerCount(); ++i) w.SetLayerShown(i, 0);
    w.SetLayerShown(n, 1);
    w.CurrentLayer = n;
    w.RefreshLayerGrid();
    Repaint(w);
  }
  return 0;
}

int GetActiveLayer(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  script::SetInteger(c.res, w.CurrentLayer);
  return 0;
}

int GetLayerMax(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  script::SetInteger(c.res, w.LayerCount());
  return 0;
}

int Point(const HostCall& c) {
  auto rot = [&](double& x, double& y) {
    if (c.host.RotAngle != 0) c.host.RotatePoint(x, y, x, y);
  };
  TMDIChild& w = c.Drawing();
  double x = c.R(0), y = c.R(1);
  rot(x, y);
  script::SetInteger(c.res, Added(c.host, w, w.AddPoint(w.DefaultLinePen(), x, y, 1)));
  return 0;
}

int Line(const HostCall& c) {
  MainWindowState& main = MainState();
  auto rot = [&](double& x, double& y) {
    if (c.host.RotAngle != 0) c.host.RotatePoint(x, y, x, y);
  };
  TMDIChild& w = c.Drawing();
  double x1 = c.R(0), y1 = c.R(1), x2 = c.R(2), y2 = c.R(3);
  std::int32_t index = -1;
  if (PointDistance(x1, y1, x2, y2) >= 0.00005) {
    rot(x1, y1);
    rot(x2, y2);
    index = Added(c.host, w,
                  w.AddLine(w.DefaultLinePen(), main.ChosenLineType, main.ChosenWidth, x1, y1, x2, y2, 1));
  }
  script::SetInteger(c.res, index);
  return 0;
}

int Circle(const HostCall& c) {
  MainWindowState& main = MainState();
  auto rot = [&](double& x, double& y) {
    if (c.host.RotAngle != 0) c.host.RotatePoint(x, y, x, y);
  };
  TMDIChild& w = c.Drawing();
  double x = c.R(0), y = c.R(1);
  const double r = c.R(2);
  std::int32_t index = -1;
  if (r >= 0.00005) {
    rot(x, y);
    index = Added(c.host, w, w.AddCircle(w.DefaultLinePen(), main.ChosenLineType, main.ChosenWidth, x, y, r, 1));
  }
  script::SetInteger(c.res, index);
  return 0;
}

int Arc(const HostCall& c) {
  MainWindowState& main = MainState();
  auto rot = [&](double& x, double& y) {
    if (c.host.RotAngle != 0) c.host.RotatePoint(x, y, x, y);
  };
  TMDIChild& w = c.Drawing();
  double x = c.R(0), y = c.R(1);
  const double r = c.R(2);
  std::int32_t index = -1;
  if (r >= 0.00005) {
    rot(x, y);
    const double sa = c.R(3) * kDegToRad + c.host.RotAngle, ea = c.R(4) * kDegToRad + c.host.RotAngle;
    index = Added(c.host, w,
                  w.AddArc(w.DefaultLinePen(), main.ChosenLineType, main.ChosenWidth, x, y, r, sa, ea, 1));
  }
  script::SetInteger(c.res, index);
  return 0;
}

// DimHorizon, DimVertical, DimDistance.
int LinearDimension(const HostCall& c, std::string_view name) {
  TMDIChild& w = c.Drawing();
  const double x1 = c.R(0), y1 = c.R(1), x2 = c.R(2), y2 = c.R(3), tx = c.R(4), ty = c.R(5);
  const std::string text = c.S(6);
  double extent = 0, direction = 0;
  if (name == "DIMHORIZON") {
    extent = std::fabs(x2 - x1);
    direction = M_PI / 2;
  } else if (name == "DIMVERTICAL") {
    extent = std::fabs(y2 - y1);
    direction = 0;
  } else {
    extent = PointDistance(x1, y1, x2, y2);
    if (extent >= 0.001) {
      double fx = 0, fy = 0;
      PerpendicularFoot(x1, y1, x2, y2, tx, ty, fx, fy);
      direction = PseudoAngleToRadian(VectorPseudoAngle(fx, fy, tx, ty));
    }
  }
  script::SetInteger(c.res, extent < 0.001 ? -1 : AddDim(c.host, w, x1, y1, x2, y2, tx, ty, direction, text));
  return 0;
}

int DimHorizon(const HostCall& c) { return LinearDimension(c, "DIMHORIZON"); }
int DimVertical(const HostCall& c) { return LinearDimension(c, "DIMVERTICAL"); }
int DimDistance(const HostCall& c) { return LinearDimension(c, "DIMDISTANCE"); }

int Symbol(const HostCall& c) {
  auto rot = [&](double& x, double& y) {
    if (c.host.RotAngle != 0) c.host.RotatePoint(x, y, x, y);
  };
  TMDIChild& w = c.Drawing();
  double x = c.R(0), y = c.R(1);
  const std::string file = c.S(4);
  std::int32_t index = -1;
  if (!file.empty()) {
    rot(x, y);
    index = Added(c.host, w, w.AddSymbol(x, y, c.R(2) * kDegToRad + c.host.RotAngle, c.R(3), file, 1));
  }
  script::SetInteger(c.res, index);
  return 0;
}

int Text(const HostCall& c) {
  MainWindowState& main = MainState();
  auto rot = [&](double& x, double& y) {
    if (c.host.RotAngle != 0) c.host.RotatePoint(x, y, x, y);
  };
  TMDIChild& w = c.Drawing();
  double x = c.R(0), y = c.R(1);
  const double size = c.R(3);
  std::int32_t index = -1;
  if (size >= 0.01 && size <= 100) {
    rot(x, y);
    index = Added(c.host, w,
                  w.AddText(w.DefaultTextPen(), x, y, c.R(2) * kDegToRad + c.host.RotAngle, size, c.S(4),
                            main.FontComboBoxValue, Slant(), 1));
  }
  script::SetInteger(c.res, index);
  return 0;
}

int ArrowText(const HostCall& c) {
  MainWindowState& main = MainState();
  auto rot = [&](double& x, double& y) {
    if (c.host.RotAngle != 0) c.host.RotatePoint(x, y, x, y);
  };
  TMDIChild& w = c.Drawing();
  double ax = c.R(0), ay = c.R(1), tx = c.R(2), ty = c.R(3);
  const std::string text = c.S(4);
  std::int32_t index = -1;
  if (PointDistance(ax, ay, tx, ty) >= 0.01 && !text.empty()) {
    rot(ax, ay);
    rot(tx, ty);
    index = Added(c.host, w,
                  w.AddLeaderText(w.DefaultTextPen(), main.ChosenWidth, {ax, ay, tx, ty}, text, ArrowCode(),
                                  Slant(), 1));
  }
  script::SetInteger(c.res, index);
  return 0;
}

// GetScale, GetDimScale.
int PageScale(const HostCall& c, std::string_view name) {
  TMDIChild& w = c.Drawing();
  double v = 0;
  if (w.CurrentPage >= 0 && w.CurrentPage < w.PageCount()) {
    const tgPage& p = w.Pages[static_cast<std::size_t>(w.CurrentPage)];
    v = name == "GETSCALE" ? p.DrawScale : p.DimScale;
  }
  script::SetReal(c.res, v);
  return 0;
}

int GetScale(const HostCall& c) { return PageScale(c, "GETSCALE"); }
int GetDimScale(const HostCall& c) { return PageScale(c, "GETDIMSCALE"); }

int GetLocalX(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  script::SetReal(c.res, w.UserOrigin.x);
  return 0;
}

int GetLocalY(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  script::SetReal(c.res, w.UserOrigin.y);
  return 0;
}

int Erase(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  const std::int32_t i = c.I(0);
  bool ok = false;
  if (i >= 0 && i < w.ElementCount) {
    tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (e.Page == w.CurrentPage && e.Kind != EK_CURVE && e.Kind != EK_HATCH) {
      // Erasing is part of the run's undo step as well.
      if (!w.IsDeleted(i) && w.PushUndo(UO_BATCH_DELETED, i)) c.host.DrawingChanged = true;
      w.SetDeleted(i, true);
      if (w.Hooks.RedrawElement) w.Hooks.RedrawElement(w, i, 17, 0);
      w.Modified = 1;
      ok = true;
    }
  }
  script::SetBoolean(c.res, ok);
  return 0;
}

int EntityCount(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  script::SetInteger(c.res, w.LiveElementCount());
  return 0;
}

}  // namespace hostfn

}  // namespace qz
