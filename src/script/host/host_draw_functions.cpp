// The page, attribute and drawing functions of scripts (CallDrawFunction).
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
#include "render/render_state.h"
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

int CallDrawFunction(TScPasScript*, void* id, TProcedure* proc, TVariableList* params, TScVariant* res) {
  using namespace hostargs;
  ScriptHost& host = ScriptHost::Of(id);
  const std::string& name = proc->Name;
  TMDIChild* window = host.Window();
  MainWindowState& main = MainState();
  auto R = [&](int i) { return Real(params, i); };
  auto I = [&](int i) { return Int(params, i); };
  auto rot = [&](double& x, double& y) {
    if (host.RotAngle != 0) host.RotatePoint(x, y, x, y);
  };
  // Attribute selectors and the rotation need no drawing window.
  if (name == "LINETYPE") {
    const std::int32_t n = I(0);
    main.ChosenLineType = (n >= 1 && n <= 6) ? n : 0;
    ShowAttributes(host);
    return 0;
  }
  if (name == "LINEWIDTH") {
    const std::int32_t n = I(0);
    main.ChosenWidth = (n >= 1 && n <= 3) ? n : 1;
    ShowAttributes(host);
    return 0;
  }
  if (name == "PENNO" || name == "COLOR") {
    const std::int32_t n = I(0);
    if (n < 0 || n > 16) return 0;
    main.ChosenColor = n - 1;
    ShowAttributes(host);
    return 0;
  }
  if (name == "SETTEXTSIZE") {
    const double s = TruncTo4Decimals(R(0));
    if (s >= 0.1 && s < 1000) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.15g", s);
      ShowCurrentAttributes(main.ChosenLineType, main.ChosenWidth, main.ChosenColor, buf);
    }
    return 0;
  }
  if (name == "ROTATION") {
    host.RotX = R(0);
    host.RotY = R(1);
    host.RotAngle = R(2) * kDegToRad;
    return 0;
  }
  if (name == "GETDIMPARMA" || name == "GETDIMPARMB" || name == "GETDIMPARMC" || name == "GETDIMPARMD" ||
      name == "GETDIMPARME" || name == "GETDIMPARMF") {
    const SettingsState& s = Settings();
    const double values[6] = {s.ArrowLen, s.ArrowWidth, s.DimOutLen, s.DimOverLen, s.DimSpace, s.DimTextShift};
    script::SetReal(res, values[name.back() - 'A']);
    return 0;
  }
  if (!window) {
    // Without a drawing the adders refuse and the readers give zero.
    if (name == "POINT" || name == "LINE" || name == "CIRCLE" || name == "ARC" || name == "SYMBOL" ||
        name == "TEXT" || name == "ARROWTEXT" || name.rfind("DIM", 0) == 0)
      script::SetInteger(res, -1);
    return 0;
  }
  TMDIChild& w = *window;
  if (name == "ACTIVEPAGE") {
    const std::int32_t n = I(0);
    while (n >= 0 && w.PageCount() <= n) w.AddPage({});
    if (n >= 0) {
      w.SetPageShown(n, 1);
      w.CurrentPage = n;
      // The layer stays valid on the new page (as the page grid's switch does).
      w.CurrentLayer = 0;
      w.ClearUndo();
      host.DrawingChanged = false;
    }
    Repaint(w);
  } else if (name == "GETACTIVEPAGE") {
    script::SetInteger(res, w.CurrentPage);
  } else if (name == "GETPAGEMAX") {
    script::SetInteger(res, w.PageCount());
  } else if (name == "ACTIVELAYER") {
    const std::int32_t n = I(0);
    while (n >= 0 && w.LayerCount() <= n) w.AddLayer({});
    if (n >= 0) {
      w.SetLayerShown(n, 1);
      w.CurrentLayer = n;
      w.ClearUndo();
      host.DrawingChanged = false;
    }
    Repaint(w);
  } else if (name == "HOTLAYER") {
    const std::int32_t n = I(0);
    if (n >= 0 && n < w.LayerCount()) {
      for (std::int32_t i = 0; i < w.LayerCount(); ++i) w.SetLayerShown(i, 0);
      w.SetLayerShown(n, 1);
      w.CurrentLayer = n;
      w.RefreshLayerGrid();
      Repaint(w);
    }
  } else if (name == "GETACTIVELAYER") {
    script::SetInteger(res, w.CurrentLayer);
  } else if (name == "GETLAYERMAX") {
    script::SetInteger(res, w.LayerCount());
  } else if (name == "POINT") {
    double x = R(0), y = R(1);
    rot(x, y);
    script::SetInteger(res, Added(host, w, w.AddPoint(w.DefaultLinePen(), x, y, 1)));
  } else if (name == "LINE") {
    double x1 = R(0), y1 = R(1), x2 = R(2), y2 = R(3);
    std::int32_t index = -1;
    if (PointDistance(x1, y1, x2, y2) >= 0.00005) {
      rot(x1, y1);
      rot(x2, y2);
      index = Added(host, w,
                    w.AddLine(w.DefaultLinePen(), main.ChosenLineType, main.ChosenWidth, x1, y1, x2, y2, 1));
    }
    script::SetInteger(res, index);
  } else if (name == "CIRCLE") {
    double x = R(0), y = R(1);
    const double r = R(2);
    std::int32_t index = -1;
    if (r >= 0.00005) {
      rot(x, y);
      index = Added(host, w, w.AddCircle(w.DefaultLinePen(), main.ChosenLineType, main.ChosenWidth, x, y, r, 1));
    }
    script::SetInteger(res, index);
  } else if (name == "ARC") {
    double x = R(0), y = R(1);
    const double r = R(2);
    std::int32_t index = -1;
    if (r >= 0.00005) {
      rot(x, y);
      const double sa = R(3) * kDegToRad + host.RotAngle, ea = R(4) * kDegToRad + host.RotAngle;
      index = Added(host, w,
                    w.AddArc(w.DefaultLinePen(), main.ChosenLineType, main.ChosenWidth, x, y, r, sa, ea, 1));
    }
    script::SetInteger(res, index);
  } else if (name == "DIMHORIZON" || name == "DIMVERTICAL" || name == "DIMDISTANCE") {
    const double x1 = R(0), y1 = R(1), x2 = R(2), y2 = R(3), tx = R(4), ty = R(5);
    const std::string text = Str(params, 6);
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
    script::SetInteger(res, extent < 0.001 ? -1 : AddDim(host, w, x1, y1, x2, y2, tx, ty, direction, text));
  } else if (name == "SYMBOL") {
    double x = R(0), y = R(1);
    const std::string file = Str(params, 4);
    std::int32_t index = -1;
    if (!file.empty()) {
      rot(x, y);
      index = Added(host, w, w.AddSymbol(x, y, R(2) * kDegToRad + host.RotAngle, R(3), file, 1));
    }
    script::SetInteger(res, index);
  } else if (name == "TEXT") {
    double x = R(0), y = R(1);
    const double size = R(3);
    std::int32_t index = -1;
    if (size >= 0.01 && size <= 100) {
      rot(x, y);
      index = Added(host, w,
                    w.AddText(w.DefaultTextPen(), x, y, R(2) * kDegToRad + host.RotAngle, size, Str(params, 4),
                              main.FontComboBoxValue, Slant(), 1));
    }
    script::SetInteger(res, index);
  } else if (name == "ARROWTEXT") {
    double ax = R(0), ay = R(1), tx = R(2), ty = R(3);
    const std::string text = Str(params, 4);
    std::int32_t index = -1;
    if (PointDistance(ax, ay, tx, ty) >= 0.01 && !text.empty()) {
      rot(ax, ay);
      rot(tx, ty);
      index = Added(host, w,
                    w.AddLeaderText(w.DefaultTextPen(), main.ChosenWidth, {ax, ay, tx, ty}, text, ArrowCode(),
                                    Slant(), 1));
    }
    script::SetInteger(res, index);
  } else if (name == "GETSCALE" || name == "GETDIMSCALE") {
    double v = 0;
    if (w.CurrentPage >= 0 && w.CurrentPage < w.PageCount()) {
      const tgPage& p = w.Pages[static_cast<std::size_t>(w.CurrentPage)];
      v = name == "GETSCALE" ? p.DrawScale : p.DimScale;
    }
    script::SetReal(res, v);
  } else if (name == "GETLOCALX") {
    script::SetReal(res, w.UserOrigin.x);
  } else if (name == "GETLOCALY") {
    script::SetReal(res, w.UserOrigin.y);
  } else if (name == "ERASE") {
    const std::int32_t i = I(0);
    bool ok = false;
    if (i >= 0 && i < w.ElementCount) {
      tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
      if (e.Page == w.CurrentPage && e.Kind != EK_CURVE && e.Kind != EK_HATCH) {
        // Erasing is part of the run's undo step as well.
        if (!e.Deleted && w.PushUndo(UO_BATCH_DELETED, i)) host.DrawingChanged = true;
        e.Deleted = 1;
        if (w.Hooks.RedrawElement) w.Hooks.RedrawElement(w, i, 17, 0);
        w.Modified = 1;
        ok = true;
      }
    }
    script::SetBoolean(res, ok);
  } else if (name == "ENTITYCOUNT") {
    script::SetInteger(res, w.LiveElementCount());
  }
  return 0;
}

}  // namespace qz
