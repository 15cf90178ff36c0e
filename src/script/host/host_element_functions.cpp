// The element functions of scripts (one function per declaration): messages and input
// boxes, waiting for a point, a number or a pick in the drawing window,
// element access and search, contours and holes.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "cam/cam_job.h"
#include "commands/command_protocol.h"
#include "commands/contour/contour_search.h"
#include "commands/contour/machining_side.h"
#include "commands/snapping.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "script/engine/script_text.h"
#include "script/host/host_functions.h"
#include "script/host/script_host.h"

namespace qz {

using script::TProcedure;
using script::TScPasScript;
using script::TScVariant;
using script::TVariableList;

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;
constexpr int kStop = script::kStopCode;

std::string ScripterTitle() { return GetLangText(0x1A0000, platform::Jp("ＱＺＣＡＤスクリプター")); }

bool ValidIndex(const TMDIChild& w, std::int32_t id) { return id >= 0 && id < w.ElementCount; }
tgDrawBase& Element(TMDIChild& w, std::int32_t id) { return w.Elements[static_cast<std::size_t>(id)]; }

void Redraw(TMDIChild& w, std::int32_t id, int colour) {
  if (w.Hooks.RedrawElement) w.Hooks.RedrawElement(w, id, colour, 0);
}

// Erases the element from the screen, records its old image in the run's
// undo step, lets `change` work on it and draws it again.
template <class F>
void ChangeElement(ScriptHost& host, TMDIChild& w, std::int32_t id, F change) {
  Redraw(w, id, 17);
  if (w.PushUndo(UO_BATCH_CHANGED, id)) host.DrawingChanged = true;
  change(Element(w, id));
  Redraw(w, id, Element(w, id).Color);
}

// The waiting protocol: input word -1, the input mode, then the messages
// pumped until `accept` takes the word (returns true) or a stop request
// comes (returns false).
//
// Only a wait sets the word to -1; the rest of a run keeps it at 0 (see
// ScriptHost::Run). Clicks and typed values that reached the program before
// this wait began (still queued while a host call kept the script busy) are
// let through first, while the word is not -1, so that none of them answers
// a question the script had not asked yet; the word is then set to -1.
template <class F>
bool WaitFor(ScriptHost& host, std::uint32_t mask, std::uint32_t flags, F accept) {
  host.Pump();
  TMDIChild* w = host.Window();
  if (!w || host.StopRequested()) return false;
  w->InputState = -1;
  SetInputMode(*w, mask, flags, 0, 0, 0, 0);
  for (;;) {
    host.Pump();
    w = host.Window();
    if (!w || host.StopRequested()) return false;
    const int state = w->InputState;
    if (state != -1 && accept(*w, state)) return true;
    // Nothing yet: give the processor back for a moment.
    if (w->InputState == -1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ElementGeometry(const tgDrawBase& e, double v[5]) {
  for (int i = 0; i < 5; ++i) v[i] = e.D[i];
}

// A decimal integer of the whole text (blanks around it allowed).
bool ParseInteger(const std::string& s, std::int32_t& out) {
  const char* p = s.c_str();
  while (*p == ' ') ++p;
  char* end = nullptr;
  const long long v = std::strtoll(p, &end, 10);
  if (end == p) return false;
  while (*end == ' ') ++end;
  if (*end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// Element search: the first live element from `from` on the search page and
// layer (and trapped when asked).
std::int32_t Search(ScriptHost& host, TMDIChild& w, std::int32_t from, bool trapped) {
  for (std::int32_t i = std::max(from, 0); i < w.ElementCount; ++i) {
    const tgDrawBase& e = Element(w, i);
    if (e.Page == host.SearchPage && e.Layer == host.SearchLayer && !w.IsDeleted(i) && (!trapped || e.Trapped)) {
      host.SearchIndex = i;
      return i;
    }
  }
  return -1;
}

// The holes of the current page and layer, ordered for drilling: by radius,
// then nearest neighbour from (0.005, 0.005) within each radius; duplicates
// (within 0.00005 of the hole before) dropped.
std::vector<tgHole> ScanHoles(TMDIChild& w, std::int32_t sort) {
  std::vector<tgHole> holes;
  for (std::int32_t i = 0; i < w.ElementCount; ++i) {
    const tgDrawBase& e = Element(w, i);
    if (e.Kind == EK_CIRCLE && e.Page == w.CurrentPage && e.Layer == w.CurrentLayer && !w.IsDeleted(i)) {
      tgHole h;
      h.X = e.Arc.Cx;
      h.Y = e.Arc.Cy;
      h.Extra = e.Arc.R;
      holes.push_back(h);
    }
  }
  if (holes.empty()) return holes;
  std::stable_sort(holes.begin(), holes.end(), [](const tgHole& a, const tgHole& b) { return a.Extra < b.Extra; });
  std::vector<tgHole> result;
  std::size_t g = 0;
  while (g < holes.size()) {
    std::size_t end = g;
    while (end < holes.size() && holes[end].Extra == holes[g].Extra) ++end;
    std::vector<tgHole> group(holes.begin() + static_cast<std::ptrdiff_t>(g), holes.begin() + static_cast<std::ptrdiff_t>(end));
    if (sort == 1 || sort == 2)
      std::stable_sort(group.begin(), group.end(), [](const tgHole& a, const tgHole& b) { return a.Y < b.Y; });
    std::vector<bool> taken(group.size(), false);
    double cx = 0.005, cy = 0.005;
    // The first hole of a group is always drilled, also one that lies on
    // the starting point; later ones that close to the last are duplicates.
    bool first = true;
    // Always the nearest pending hole, however far (no fixed search bound).
    for (std::size_t n = 0; n < group.size(); ++n) {
      std::size_t best = group.size();
      double bestDist = 0;
      for (std::size_t k = 0; k < group.size(); ++k) {
        if (taken[k]) continue;
        const double d = PointDistance(cx, cy, group[k].X, group[k].Y);
        if (best == group.size() || d < bestDist) {
          best = k;
          bestDist = d;
        }
      }
      taken[best] = true;
      if (first || bestDist > 0.00005) {
        first = false;
        result.push_back(group[best]);
        cx = group[best].X;
        cy = group[best].Y;
      }
    }
    g = end;
  }
  return result;
}

}  // namespace

namespace hostfn {

using namespace hostargs;

// ---- messages and boxes
int Message(const HostCall& c) {
  c.host.LastMessage = c.S(0);
  if (TMDIChild* w = c.host.Window()) ShowStatusText(*w, c.host.LastMessage);
  return 0;
}

// MsgBox, OkMsgBox.
int MessageBoxes(const HostCall& c, std::string_view name) {
  const unsigned flags = name == "MSGBOX" ? platform::MB_OKCANCEL : platform::MB_OK;
  bool stop = false;
  const int answer = c.host.Box(c.S(0), ScripterTitle(), flags, stop);
  if (stop) return kStop;
  script::SetBoolean(c.res, answer == platform::IDOK || (name == "OKMSGBOX"));
  return 0;
}

int MsgBox(const HostCall& c) { return MessageBoxes(c, "MSGBOX"); }
int OkMsgBox(const HostCall& c) { return MessageBoxes(c, "OKMSGBOX"); }

// InputInt, InputFloat, InputStr.
int InputBoxes(const HostCall& c, std::string_view name) {
  std::string text;
  bool stop = false;
  bool ok = c.host.InputBox(c.S(0), text, stop);
  if (stop) return kStop;
  if (ok) {
    if (name == "INPUTINT") {
      std::int32_t v = 0;
      ok = text.empty() || ParseInteger(text, v);
      if (ok) SetInt(c.params, 1, v);
    } else if (name == "INPUTFLOAT") {
      long double v = 0;
      ok = script::StrToFloatStrict(text, v);
      if (ok) SetReal(c.params, 1, static_cast<double>(v));
    } else {
      SetStr(c.params, 1, text);
    }
  }
  script::SetBoolean(c.res, ok);
  return 0;
}

int InputInt(const HostCall& c) { return InputBoxes(c, "INPUTINT"); }
int InputFloat(const HostCall& c) { return InputBoxes(c, "INPUTFLOAT"); }
int InputStr(const HostCall& c) { return InputBoxes(c, "INPUTSTR"); }

// DebInt, DebFloat, DebStr.
int WatchBoxes(const HostCall& c, std::string_view name) {
  bool stop = false;
  if (name == "DEBINT") c.host.Box(std::to_string(c.I(0)), "Int Variable Watch", platform::MB_OK, stop);
  else if (name == "DEBFLOAT")
    c.host.Box(script::FloatToStrGeneral(static_cast<long double>(c.R(0))), "Float Variable Watch", platform::MB_OK,
             stop);
  else c.host.Box(c.S(0), "String Variable Watch", platform::MB_OK, stop);
  return stop ? kStop : 0;
}

int DebInt(const HostCall& c) { return WatchBoxes(c, "DEBINT"); }
int DebFloat(const HostCall& c) { return WatchBoxes(c, "DEBFLOAT"); }
int DebStr(const HostCall& c) { return WatchBoxes(c, "DEBSTR"); }

int GetSysLineType(const HostCall& c) {
  MainWindowState& main = MainState();
  script::SetInteger(c.res, main.ChosenLineType);
  return 0;
}

int GetSysLineWidth(const HostCall& c) {
  MainWindowState& main = MainState();
  script::SetInteger(c.res, main.ChosenWidth);
  return 0;
}

int GetSysPenNo(const HostCall& c) {
  MainWindowState& main = MainState();
  script::SetInteger(c.res, main.ChosenColor + 1);
  return 0;
}

int HoleInfo(const HostCall& c) {
  const std::int32_t i = c.I(0);
  const auto& holes = CamJob().Holes;
  if (i >= 0 && i < static_cast<std::int32_t>(holes.size())) {
    SetReal(c.params, 1, holes[static_cast<std::size_t>(i)].X);
    SetReal(c.params, 2, holes[static_cast<std::size_t>(i)].Y);
    SetReal(c.params, 3, holes[static_cast<std::size_t>(i)].Extra);
  }
  return 0;
}

int ContInfo(const HostCall& c) {
  const std::int32_t no = c.I(0);
  std::int32_t result = -1;
  if (TMDIChild* w = c.host.Window()) {
    const std::vector<tgCont>& contour = WorkContour(*w);
    if (no >= 0 && no < static_cast<std::int32_t>(contour.size())) {
      const tgCont& e = contour[static_cast<std::size_t>(no)];
      SetInt(c.params, 1, e.Kind);
      for (int k = 0; k < 5; ++k) {
        double v = e.G[k];
        if (e.Kind > 1 && k >= 3) v = qz::RadToDeg(v);
        SetReal(c.params, 2 + k, v);
      }
      result = e.Element;
    }
  }
  script::SetInteger(c.res, result);
  return 0;
}

// ---- waiting for the user
int GetPos(const HostCall& c) {
  double x = 0, y = 0;
  const bool ok = WaitFor(c.host, 0x3F, 0x11, [&](TMDIChild& w, int s) {
    if (s >= 1 && s <= 3) {
      x = w.InputPoint.x;
      y = w.InputPoint.y;
      return true;
    }
    if (s == 4) {
      x = w.InputPoint.x;
      y = w.InputPoint.y;
      SnapToPickedElement(w, x, y);
      return true;
    }
    return false;
  });
  if (ok) {
    SetReal(c.params, 0, x);
    SetReal(c.params, 1, y);
  }
  script::SetBoolean(c.res, ok);
  return 0;
}

int GetReal(const HostCall& c) {
  double v = 0;
  const bool ok = WaitFor(c.host, 0, 8, [&](TMDIChild& w, int s) {
    if (s == 1) {
      v = w.InputNumber;
      return true;
    }
    platform::Beep();
    w.InputState = -1;
    return false;
  });
  if (ok) SetReal(c.params, 0, v);
  script::SetBoolean(c.res, ok);
  return 0;
}

int GetMousePos(const HostCall& c) {
  if (TMDIChild* w = c.host.Window()) {
    SetReal(c.params, 0, w->InputPoint.x);
    SetReal(c.params, 1, w->InputPoint.y);
  }
  return 0;
}

// Hit, GetLineInfo, GetArcInfo.
int PickElement(const HostCall& c, std::string_view name) {
  const std::uint32_t mask = name == "HIT" ? 0xFFFF : name == "GETLINEINFO" ? 2 : 12;
  std::int32_t picked = -1;
  WaitFor(c.host, mask, 0, [&](TMDIChild& w, int s) {
    if (s != 4 || !ValidIndex(w, w.PickState)) return false;
    picked = w.PickState;
    return true;
  });
  TMDIChild* w = c.host.Window();
  if (picked >= 0 && w) {
    const tgDrawBase& e = Element(*w, picked);
    double v[5];
    ElementGeometry(e, v);
    if (name == "HIT") {
      SetInt(c.params, 0, e.Kind);
      int n = 5;
      if (e.Kind == EK_POINT) n = 2;
      else if (e.Kind == EK_LINE || e.Kind == EK_TEXT) n = 4;
      else if (e.Kind == EK_CIRCLE) n = 3;
      if (e.Kind != EK_POINT && e.Kind != EK_LINE && e.Kind != EK_TEXT && e.Kind != EK_CIRCLE) {
        v[3] *= kRadToDeg;
        v[4] *= kRadToDeg;
      }
      for (int k = 0; k < n; ++k) SetReal(c.params, 1 + k, v[k]);
    } else if (name == "GETLINEINFO") {
      for (int k = 0; k < 4; ++k) SetReal(c.params, k, v[k]);
    } else {
      for (int k = 0; k < 3; ++k) SetReal(c.params, k, v[k]);
      SetReal(c.params, 3, qz::RadToDeg(v[3]));
      SetReal(c.params, 4, qz::RadToDeg(v[4]));
    }
  }
  script::SetInteger(c.res, picked);
  return 0;
}

int Hit(const HostCall& c) { return PickElement(c, "HIT"); }
int GetLineInfo(const HostCall& c) { return PickElement(c, "GETLINEINFO"); }
int GetArcInfo(const HostCall& c) { return PickElement(c, "GETARCINFO"); }

int ContSeek(const HostCall& c) {
  std::int32_t picked = -1;
  WaitFor(c.host, 14, 0, [&](TMDIChild& w, int s) {
    if (s != 4 || !ValidIndex(w, w.PickState)) return false;
    picked = w.PickState;
    return true;
  });
  TMDIChild* w = c.host.Window();
  int result = 0;
  if (picked >= 0 && w) {
    const tgDrawBase& e = Element(*w, picked);
    std::vector<tgCont>& contour = WorkContour(*w);
    if (e.Kind == EK_CIRCLE) {
      tgCont circle;
      circle.Element = picked;
      circle.Kind = 4;
      circle.G[0] = e.Arc.Cx;
      circle.G[1] = e.Arc.Cy;
      circle.G[2] = e.Arc.R;
      circle.G[3] = 0;
      circle.G[4] = 2 * M_PI;
      contour.assign(1, circle);
      SetInt(c.params, 0, 1);
      result = 3;
    } else if (StartContourSearch(*w, picked, w->InputPoint.x, w->InputPoint.y, MachiningSearchSide(false), false) == 1) {
      SetInputMode(*w, 0, 0, 0, 0, 0, 0);
      w->ContourMode = 1;
      w->PickState = -1;
      const int answer = FollowContour(*w);
      result = answer == 20 ? 2 : answer == 21 ? 1 : 0;
      SetInt(c.params, 0, static_cast<std::int32_t>(WorkContour(*w).size()));
    }
  }
  script::SetInteger(c.res, result);
  return 0;
}

// GetLineType, GetLineWidth, GetPenNo.
int LineAttribute(const HostCall& c, std::string_view name) {
  TMDIChild& w = c.Drawing();
  auto lineLike = [&](std::int32_t i) { return ValidIndex(w, i) && Element(w, i).Kind >= 1 && Element(w, i).Kind <= 3; };
  const std::int32_t i = c.I(0);
  if (lineLike(i)) {
    const tgDrawBase& e = Element(w, i);
    script::SetInteger(c.res, name == "GETLINETYPE" ? e.LineType : name == "GETLINEWIDTH" ? e.Width : e.Color + 1);
  }
  return 0;
}

int GetLineType(const HostCall& c) { return LineAttribute(c, "GETLINETYPE"); }
int GetLineWidth(const HostCall& c) { return LineAttribute(c, "GETLINEWIDTH"); }
int GetPenNo(const HostCall& c) { return LineAttribute(c, "GETPENNO"); }

// SetLineType, SetLineWidth, SetPenNo.
int SetLineAttribute(const HostCall& c, std::string_view name) {
  TMDIChild& w = c.Drawing();
  auto lineLike = [&](std::int32_t i) { return ValidIndex(w, i) && Element(w, i).Kind >= 1 && Element(w, i).Kind <= 3; };
  const std::int32_t i = c.I(0), v = c.I(1);
  const bool fits = name == "SETLINETYPE" ? (v >= 0 && v <= 6) : name == "SETLINEWIDTH" ? (v >= 1 && v <= 3)
                                                                                        : (v >= 1 && v <= 16);
  if (lineLike(i) && fits)
    ChangeElement(c.host, w, i, [&](tgDrawBase& e) {
      if (name == "SETLINETYPE") e.LineType = static_cast<std::uint8_t>(v);
      else if (name == "SETLINEWIDTH") e.Width = static_cast<std::uint8_t>(v);
      else e.Color = static_cast<std::uint8_t>(v - 1);
    });
  return 0;
}

int SetLineType(const HostCall& c) { return SetLineAttribute(c, "SETLINETYPE"); }
int SetLineWidth(const HostCall& c) { return SetLineAttribute(c, "SETLINEWIDTH"); }
int SetPenNo(const HostCall& c) { return SetLineAttribute(c, "SETPENNO"); }

int GetMax(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  script::SetInteger(c.res, w.ElementCount);
  return 0;
}

int Hot(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  if (ValidIndex(w, c.I(0))) Redraw(w, c.I(0), 21);
  return 0;
}

int SetTrap(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  const std::int32_t i = c.I(0);
  if (ValidIndex(w, i)) {
    Element(w, i).Trapped = 1;
    Redraw(w, i, 20);
  }
  return 0;
}

// FindFirst, FindTrapFirst.
int FindFirstElement(const HostCall& c, std::string_view name) {
  TMDIChild& w = c.Drawing();
  c.host.SearchPage = w.CurrentPage;
  c.host.SearchLayer = w.CurrentLayer;
  script::SetInteger(c.res, Search(c.host, w, 0, name == "FINDTRAPFIRST"));
  return 0;
}

int FindFirst(const HostCall& c) { return FindFirstElement(c, "FINDFIRST"); }
int FindTrapFirst(const HostCall& c) { return FindFirstElement(c, "FINDTRAPFIRST"); }

// FindNext, FindTrapNext.
int FindNextElement(const HostCall& c, std::string_view name) {
  TMDIChild& w = c.Drawing();
  script::SetInteger(c.res, Search(c.host, w, c.host.SearchIndex + 1, name == "FINDTRAPNEXT"));
  return 0;
}

int FindNext(const HostCall& c) { return FindNextElement(c, "FINDNEXT"); }
int FindTrapNext(const HostCall& c) { return FindNextElement(c, "FINDTRAPNEXT"); }

int GetEntitie(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  const std::int32_t i = c.I(0);
  bool ok = ValidIndex(w, i) && !w.IsDeleted(i);
  if (ok) {
    const tgDrawBase& e = Element(w, i);
    double v[5];
    ElementGeometry(e, v);
    if (e.Kind == EK_CIRCLE || e.Kind == EK_ARC) {
      v[3] = qz::RadToDeg(v[3]);
      v[4] = qz::RadToDeg(v[4]);
    } else if (e.Kind == EK_TEXT) {
      v[2] = qz::RadToDeg(v[2]);
    }
    SetInt(c.params, 1, e.Kind);
    SetInt(c.params, 2, e.LineType);
    SetInt(c.params, 3, e.Color + 1);
    SetInt(c.params, 4, e.Width);
    for (int k = 0; k < 5; ++k) SetReal(c.params, 5 + k, v[k]);
  }
  script::SetBoolean(c.res, ok);
  return 0;
}

int GetPageLayer(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  const std::int32_t i = c.I(0);
  const bool ok = ValidIndex(w, i) && !w.IsDeleted(i);
  if (ok) {
    SetInt(c.params, 1, Element(w, i).Page);
    SetInt(c.params, 2, Element(w, i).Layer);
  }
  script::SetBoolean(c.res, ok);
  return 0;
}

int GetPageName(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  if (w.CurrentPage >= 0 && w.CurrentPage < w.PageCount())
    script::SetString(c.res, w.Pages[static_cast<std::size_t>(w.CurrentPage)].Name);
  return 0;
}

int GetLayerName(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  if (w.CurrentPage >= 0 && w.CurrentPage < w.PageCount() && w.CurrentLayer >= 0 && w.CurrentLayer < w.LayerCount())
    script::SetString(
        c.res, w.Pages[static_cast<std::size_t>(w.CurrentPage)].Layers[static_cast<std::size_t>(w.CurrentLayer)].Name);
  return 0;
}

int SetEntitie(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  const std::int32_t i = c.I(0);
  const std::int32_t lt = std::abs(c.I(1)), colour = std::abs(c.I(2)), width = std::abs(c.I(3));
  bool ok = ValidIndex(w, i) && Element(w, i).Kind <= 3 && lt <= 5 && colour >= 1 && colour <= 16 && width <= 3;
  if (ok) {
    double v[5] = {c.R(4), c.R(5), c.R(6), c.R(7), c.R(8)};
    ChangeElement(c.host, w, i, [&](tgDrawBase& e) {
      e.LineType = static_cast<std::uint8_t>(lt);
      e.Color = static_cast<std::uint8_t>(colour - 1);
      e.Width = static_cast<std::uint8_t>(width);
      if (e.Kind == EK_CIRCLE || e.Kind == EK_ARC) {
        v[3] *= kDegToRad;
        v[4] *= kDegToRad;
      }
      for (int k = 0; k < 5; ++k) e.D[k] = v[k];
    });
  }
  script::SetBoolean(c.res, ok);
  return 0;
}

int SetAttrib(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  const std::int32_t i = c.I(0);
  const std::int32_t lt = std::abs(c.I(1)), colour = std::abs(c.I(2)), width = std::abs(c.I(3));
  const bool ok = ValidIndex(w, i) && Element(w, i).Kind <= 38 && lt <= 6 && colour >= 1 && colour <= 16 && width <= 3;
  if (ok) {
    ChangeElement(c.host, w, i, [&](tgDrawBase& e) {
      e.LineType = static_cast<std::uint8_t>(e.Kind >= 16 ? 0 : lt);
      e.Color = static_cast<std::uint8_t>(colour - 1);
      e.Width = static_cast<std::uint8_t>(width);
    });
    w.Modified = 1;
  }
  script::SetBoolean(c.res, ok);
  return 0;
}

int GetText(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  const std::int32_t i = c.I(0);
  if (ValidIndex(w, i)) script::SetString(c.res, w.ElementString(Element(w, i).Str1));
  return 0;
}

int PutText(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  const std::int32_t i = c.I(0);
  const bool ok = ValidIndex(w, i) && Element(w, i).Kind == EK_TEXT;
  if (ok) {
    // A new table entry, so that undoing the run gives the old text back.
    const std::int32_t s = w.AppendString(c.S(1));
    ChangeElement(c.host, w, i, [&](tgDrawBase& e) { e.Str1 = s; });
    w.Modified = 1;
  }
  script::SetBoolean(c.res, ok);
  return 0;
}

int PutTextSize(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  const std::int32_t i = c.I(0);
  const double size = c.R(1);
  const bool ok = ValidIndex(w, i) && Element(w, i).Kind == EK_TEXT && size >= 0.01 && size <= 100;
  if (ok) {
    ChangeElement(c.host, w, i, [&](tgDrawBase& e) { e.Text.Size = size; });
    w.Modified = 1;
  }
  script::SetBoolean(c.res, ok);
  return 0;
}

int ScanHole(const HostCall& c) {
  TMDIChild& w = c.Drawing();
  CamJob().Holes = ScanHoles(w, c.I(0));
  script::SetInteger(c.res, static_cast<std::int32_t>(CamJob().Holes.size()));
  return 0;
}

}  // namespace hostfn

}  // namespace qz
