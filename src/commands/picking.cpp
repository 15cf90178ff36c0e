#include "commands/picking.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "appstate/window_seams.h"
#include "commands/snapping.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/canvas.h"
#include "render/display_list.h"
#include "render/element_expansions.h"
#include "render/render_state.h"
#include "render/rubber_band.h"
#include "render/screen_primitives.h"
#include "appstate/settings_state.h"
#include "appstate/text_utils.h"
#include "commands/command_state.h"

namespace qz {

namespace {

constexpr double kEllipseStep = 0.0872664625997164739;  // 5 degrees

bool& CrossHairIsShown = CommandRun().picking.CrossHairIsShown;
int& CrossHairX = CommandRun().picking.CrossHairX;
int& CrossHairY = CommandRun().picking.CrossHairY;

// Whether the element sits on a shown page and layer (false for numbers
// outside the drawing's pages and layers).
bool OnShownPageAndLayer(const TMDIChild& w, const tgDrawBase& e) {
  if (e.Page < 0 || static_cast<std::size_t>(e.Page) >= w.Pages.size()) return false;
  const tgPage& page = w.Pages[static_cast<std::size_t>(e.Page)];
  if (!page.Shown) return false;
  if (e.Layer < 0 || static_cast<std::size_t>(e.Layer) >= page.Layers.size()) return false;
  return page.Layers[static_cast<std::size_t>(e.Layer)].Shown != 0;
}

double CurrentDimScale(const TMDIChild& w) {
  if (w.CurrentPage < 0 || static_cast<std::size_t>(w.CurrentPage) >= w.Pages.size()) return 1.0;
  return w.Pages[static_cast<std::size_t>(w.CurrentPage)].DimScale;
}

// The element's string without copying it ("" for none).
std::string_view StringOf(const TMDIChild& w, std::int32_t index) {
  if (index < 0 || index >= w.StringCount) return {};
  return w.Strings[static_cast<std::size_t>(index)];
}

// Whether (x, y) certainly lies at or beyond `tol` from the element, judged
// from a box or circle around it; such an element cannot be a candidate, so
// its exact distance is not needed.
bool FarBeyond(const TMDIChild& w, const tgDrawBase& e, double x, double y, double tol) {
  switch (e.Kind) {
    case EK_LINE:
      return x < std::min(e.Line.X1, e.Line.X2) - tol || x > std::max(e.Line.X1, e.Line.X2) + tol ||
             y < std::min(e.Line.Y1, e.Line.Y2) - tol || y > std::max(e.Line.Y1, e.Line.Y2) + tol;
    case EK_CIRCLE:
    case EK_ARC: {
      const double reach = std::abs(e.Arc.R) + tol;
      return std::abs(x - e.Arc.Cx) > reach || std::abs(y - e.Arc.Cy) > reach;
    }
    case EK_TEXT: {
      // Every corner of the box lies within height + width of its origin.
      const double h = std::abs(e.Text.Size * CurrentDimScale(w));
      const double reach = h + h * 0.5 * static_cast<double>(StringOf(w, e.Str1).size()) + tol;
      return std::abs(x - e.Text.X) > reach || std::abs(y - e.Text.Y) > reach;
    }
    default:
      return false;
  }
}

// Distance of a kind that the window's PickMask and InputFlags accept;
// kNoDistance for kinds not accepted.
double AcceptedDistance(TMDIChild& w, std::int32_t index, const tgDrawBase& e, double x,
                        double y, double tol) {
  const std::uint32_t mask = w.PickMask;
  const bool snap = (w.InputFlags & IF_SNAP) != 0;
  const int kind = e.Kind;
  if (kind <= EK_ELLIPSE) {
    if (!snap && !(mask & (1u << kind))) return kNoDistance;
  } else if (kind == EK_CURVE) {
    if (!(mask & PM_CURVE)) return kNoDistance;
  } else if (kind == EK_HATCH) {
    if (!(mask & PM_HATCH)) return kNoDistance;
  } else if (kind >= 16 && kind <= 25 && kind != 20) {
    if (!(mask & PM_DIMENSION)) return kNoDistance;
  } else if (kind >= 32 && kind <= 39) {
    if (!(mask & PM_TEXT)) return kNoDistance;
  } else if (kind == EK_ROUGHNESS_MARK) {
    if (!(mask & PM_ROUGHNESS)) return kNoDistance;
  } else if (kind == EK_FINISH_MARK) {
    if (!(mask & PM_FINISH)) return kNoDistance;
  } else if (kind == EK_IMAGE) {
    if (!(mask & PM_IMAGE)) return kNoDistance;
  } else {
    return kNoDistance;
  }
  if (FarBeyond(w, e, x, y, tol)) return kNoDistance;
  return ElementDistance(w, index, x, y);
}

// Sorts the candidates by distance; a swap only on strictly greater, so
// equal distances keep element order.
void SortCandidates(TMDIChild& w) {
  const int n = w.PickCandidateCount;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < n; ++i) {
      if (w.PickDistances[i] > w.PickDistances[i + 1]) {
        std::swap(w.PickDistances[i], w.PickDistances[i + 1]);
        std::swap(w.PickCandidates[i], w.PickCandidates[i + 1]);
        swapped = true;
      }
    }
  }
}

void ShowElementText(TMDIChild& w, std::int32_t index) {
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  std::string t;
  switch (e.Kind) {
    case EK_POINT:
      t = "P " + FormatFloat3(e.Point.X) + ", " + FormatFloat3(e.Point.Y);
      break;
    case EK_LINE:
      t = "L " + FormatFloat3(e.Line.X1) + ", " + FormatFloat3(e.Line.Y1) + ", " +
          FormatFloat3(e.Line.X2) + ", " + FormatFloat3(e.Line.Y2);
      break;
    case EK_CIRCLE:
      t = "C " + FormatFloat3(e.Arc.Cx) + ", " + FormatFloat3(e.Arc.Cy) + ", " +
          FormatFloat3(e.Arc.R) + "(" + FormatFloat3(2 * e.Arc.R) + ")";
      break;
    case EK_ARC:
      t = "A " + FormatFloat3(e.Arc.Cx) + ", " + FormatFloat3(e.Arc.Cy) + ", " +
          FormatFloat3(e.Arc.R) + "(" + FormatFloat3(2 * e.Arc.R) + ")" + ", " +
          FormatFloat3(RadToDeg(e.Arc.StartAngle)) + ", " + FormatFloat3(RadToDeg(e.Arc.EndAngle));
      break;
    case EK_SYMBOL:
      t = "S " + FormatFloat3(e.Symbol.X) + ", " + FormatFloat3(e.Symbol.Y) + ", " +
          w.ElementString(e.Str1);
      break;
    default:
      break;
  }
  SetMainStatusText(11, t);
}

void RedrawIn(TMDIChild& w, std::int32_t index, int colour, int highlight) {
  if (w.Hooks.RedrawElement) w.Hooks.RedrawElement(w, index, colour, highlight);
}

// The free point of the search: highlight and mark removed, the exact
// cursor with Shift, else the grid point.
void MakeFreePoint(TMDIChild& w, double x, double y, bool shiftHeld) {
  if (w.PickState >= 0 && w.PickState != w.MovingElement) Unhighlight(w);
  if (w.PickState == -2) DrawPickMarker(w, w.InputPoint.x, w.InputPoint.y);
  w.InputPoint = shiftHeld ? tgDPoint{x, y} : GridPoint(w, x, y);
  w.PickState = -3;
  w.Cursor = CUR_DEFAULT;
}

// Marks a new snap point unless the old one lies within 0.001 of it.
void MarkSnap(TMDIChild& w, double px, double py) {
  if (w.PickState == -2) {
    if (PointDistance(w.InputPoint.x, w.InputPoint.y, px, py) < 0.001) return;
    DrawPickMarker(w, w.InputPoint.x, w.InputPoint.y);
  }
  DrawPickMarker(w, px, py);
  w.InputPoint = {px, py};
  w.PickState = -2;
}

}  // namespace

bool IsPickable(const TMDIChild& w, std::int32_t i, const tgDrawBase& e) {
  if (w.IsDeleted(i) || !e.Shown) return false;
  if (!OnShownPageAndLayer(w, e)) return false;
  const std::uint32_t mask = w.PickMask;
  if ((mask & (PM_CURRENT_PAGE | PM_CURRENT_LAYER)) && e.Page != w.CurrentPage) return false;
  if ((mask & PM_CURRENT_LAYER) && e.Layer != w.CurrentLayer) return false;
  return i != w.MovingElement && i != w.SkipElement;
}

double PickTolerance(const TMDIChild& window) { return 10.0 / window.Scale * kMmPerPixel; }

double IntersectTolerance(const TMDIChild& window) { return 16.0 / window.Scale * kMmPerPixel; }

tgDPoint GridPoint(const TMDIChild& window, double x, double y) {
  const double g = window.Grid;
  if (!(g > 0)) return {x, y};
  return {RoundToNearest(x / g) * g, RoundToNearest(y / g) * g};
}

double ElementDistance(TMDIChild& w, std::int32_t index, double x, double y) {
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  switch (e.Kind) {
    case EK_POINT:
      return PointDistance(e.Point.X, e.Point.Y, x, y);
    case EK_LINE:
      return PointSegmentDistance(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, x, y);
    case EK_CIRCLE:
      return CircleDistance(e.Arc.Cx, e.Arc.Cy, e.Arc.R, x, y);
    case EK_ARC:
      return ArcDistance(e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.StartAngle, e.Arc.EndAngle, x, y);
    case EK_SYMBOL:
      ClearDrawBuf(w);
      ExpandSymbol(w, e.Symbol.X, e.Symbol.Y, e.Symbol.Angle, e.Symbol.Scale,
                   w.ElementString(e.Str1), false);
      return DrawBufDistance(w, x, y);
    case EK_ELLIPSE:
      return EllipseDistance(w, e, x, y);
    case EK_CURVE:
      return CurveDistance(w, e, x, y);
    case EK_HATCH:
      return HatchDistance(w, e, x, y);
    case EK_TEXT:
      return TextBoxDistance(w, e.Text.X, e.Text.Y, e.Text.Angle, e.Text.Size,
                             StringOf(w, e.Str1), x, y);
    case EK_MULTI_TEXT:
      return MultiLineTextHit(w, e, x, y);
    case EK_IMAGE: {
      const double l = std::min(e.Image.X1, e.Image.X2), r = std::max(e.Image.X1, e.Image.X2);
      const double b = std::min(e.Image.Y1, e.Image.Y2), t = std::max(e.Image.Y1, e.Image.Y2);
      return (x >= l && x <= r && y >= b && y <= t) ? 0.0 : kNoDistance;
    }
    default:
      break;
  }
  ClearDrawBuf(w);
  if (!ExpandElement(w, e)) return kNoDistance;
  return DrawBufDistance(w, x, y);
}

int CollectPickCandidates(TMDIChild& w, double x, double y, double tolerance) {
  w.PickCandidateCount = 0;
  const std::uint32_t mask = w.PickMask;
  const bool pageOnly = (mask & (PM_CURRENT_PAGE | PM_CURRENT_LAYER)) != 0;
  const bool layerOnly = (mask & PM_CURRENT_LAYER) != 0;
  const bool snapSkipsComplex = (w.InputFlags & IF_SNAP) && !MainToolSwitches().OnPoint;
  const std::int32_t count = w.ElementCount;
  // False once the list is full.
  auto consider = [&](std::int32_t i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (w.IsDeleted(i) || !e.Shown) return true;
    if (!OnShownPageAndLayer(w, e)) return true;
    if (pageOnly && e.Page != w.CurrentPage) return true;
    if (layerOnly && e.Layer != w.CurrentLayer) return true;
    if (e.Kind >= 16 && snapSkipsComplex) return true;
    if (i == w.MovingElement || i == w.SkipElement) return true;
    const double d = AcceptedDistance(w, i, e, x, y, tolerance);
    if (!(d < tolerance)) return true;
    w.PickCandidates[w.PickCandidateCount] = i;
    w.PickDistances[w.PickCandidateCount] = d;
    return ++w.PickCandidateCount < kMaxPickCandidates;
  };
  // The grid names, in index order, every element that can be nearer than
  // the tolerance, so the list is the one a scan of the store makes.
  std::vector<std::int32_t> near;
  if (w.PickGrid.Near(w, x, y, tolerance, near)) {
    for (const std::int32_t i : near)
      if (i < count && !consider(i)) break;
  } else {
    for (std::int32_t i = 0; i < count; ++i)
      if (!consider(i)) break;
  }
  SortCandidates(w);
  return w.PickCandidateCount;
}

void FindNearestElement(TMDIChild& w, double x, double y, bool shiftHeld) {
  const double tol = PickTolerance(w);
  CollectPickCandidates(w, x, y, tol);
  w.PickCycle = 0;

  const SnapSwitches sw = CurrentSnapSwitches();
  const bool snap = (w.InputFlags & IF_SNAP) != 0;
  if ((snap && w.PickCandidateCount == 0) || (!sw.AutoPoint && (w.PickMask & PM_GRID_POINT)) ||
      (w.InputFlags & IF_FREE_POINT)) {
    if (sw.AutoPoint && !w.FramePoints.empty()) {
      std::size_t best = 0;
      double bestD = kNoDistance;
      for (std::size_t k = 0; k < w.FramePoints.size(); ++k) {
        const double d = PointDistance(w.FramePoints[k].x, w.FramePoints[k].y, x, y);
        if (d < bestD) {
          bestD = d;
          best = k;
        }
      }
      if (bestD < tol) {
        MarkSnap(w, w.FramePoints[best].x, w.FramePoints[best].y);
        return;
      }
    }
    MakeFreePoint(w, x, y, shiftHeld);
    return;
  }

  if (snap && sw.AutoPoint) {
    double px = 0, py = 0;
    if (ApplySnapRules(w, sw, x, y, px, py)) {
      MarkSnap(w, px, py);
      w.PickCandidateCount = 0;
    } else {
      MakeFreePoint(w, x, y, shiftHeld);
    }
    return;
  }

  w.InputPoint = {x, y};
  if (w.PickMask == 0) return;
  if (w.PickCandidateCount == 0) {
    if (w.PickState >= 0) Unhighlight(w);
    w.PickState = -1;
    w.Cursor = CUR_DEFAULT;
    return;
  }
  w.Cursor = w.PickCandidateCount == 1 ? CUR_DEFAULT : CUR_NEXT;
  const std::int32_t cand = w.PickCandidates[w.PickCycle];
  if (cand == w.PickState) return;
  if (w.PickState >= 0 && w.PickState != w.MovingElement) Unhighlight(w);
  w.PickState = cand;
  RedrawIn(w, cand, kHitColour, 1);
  ShowElementText(w, cand);
}

void Unhighlight(TMDIChild& w) {
  if (w.PickState == -2) {
    DrawPickMarker(w, w.InputPoint.x, w.InputPoint.y);
    w.PickState = -1;
    return;
  }
  if (w.PickState < 0 || w.PickState >= w.ElementCount) return;
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(w.PickState)];
  if (w.IsDeleted(w.PickState)) return;
  int colour = e.Color;
  if (e.Page != w.CurrentPage) {
    if (!MainToolSwitches().BackPageColour) colour = kBackPageColour;
  } else if (e.Layer != w.CurrentLayer) {
    if (!MainToolSwitches().BackLayerColour) colour = kBackPageColour;
  }
  RedrawIn(w, w.PickState, colour, 0);
}

std::int32_t NearestLineOrArc(TMDIChild& w, double x, double y) {
  std::int32_t best = -1;
  double bestD = kNoDistance;
  for (std::int32_t i = 0; i < w.ElementCount; ++i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (w.IsDeleted(i) || !OnShownPageAndLayer(w, e)) continue;
    if (e.Page != w.CurrentPage || e.Layer != w.CurrentLayer) continue;
    double d;
    if (e.Kind == EK_LINE)
      d = PointSegmentDistance(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, x, y);
    else if (e.Kind == EK_ARC)
      d = ArcDistance(e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.StartAngle, e.Arc.EndAngle, x, y);
    else
      continue;
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

bool CrossHairShown() { return CrossHairIsShown; }

void DrawCrossHair(TMDIChild& w, int mode, int x, int y) {
  if (mode == 0) {
    CrossHairIsShown = false;
    return;
  }
  platform::Canvas& c = *RendererOf(w).WindowCanvas;
  int width = static_cast<int>(w.ClipRect[2]);
  int height = static_cast<int>(w.ClipRect[3]);
  if (ClientSizeFunction size = ClientSizeSeam()) size(w, width, height);
  c.Pen.Mode = platform::TPenMode::pmNotXor;
  c.Pen.Style = platform::TPenStyle::psSolid;
  c.Pen.Width = 1;
  c.Pen.Color = static_cast<platform::TColor>(Settings().PenPalette[kCrossHairColour]);
  auto lines = [&](int cx, int cy) {
    c.MoveTo(cx, 0);
    c.LineTo(cx, height);
    c.MoveTo(0, cy);
    c.LineTo(width, cy);
  };
  bool draw = true;
  if (CrossHairIsShown) {
    lines(CrossHairX, CrossHairY);
    if (mode == 1) {
      CrossHairIsShown = false;
      draw = false;
    }
  }
  if (draw) {
    lines(x, y);
    CrossHairX = x;
    CrossHairY = y;
    CrossHairIsShown = true;
  }
  c.Pen.Mode = platform::TPenMode::pmCopy;
}

double EllipseDistance(TMDIChild&, const tgDrawBase& e, double x, double y) {
  const EllipseBody& el = e.Ellipse;
  const double a = el.LengthX / 2, b = el.LengthY / 2;
  auto vertex = [&](double t, double& vx, double& vy) {
    vx = a * std::cos(t);
    vy = b * std::sin(t);
    if (el.Rotation != 0) RotateVector(vx, vy, vx, vy, el.Rotation);
    vx += el.Cx;
    vy += el.Cy;
  };
  double best = kNoDistance;
  double px, py;
  vertex(el.StartParam, px, py);
  double t = el.StartParam;
  for (int guard = 0; guard < 100000; ++guard) {
    t += kEllipseStep;
    const bool last = !(t < el.EndParam);
    double qx, qy;
    vertex(last ? el.EndParam : t, qx, qy);
    best = std::min(best, PointSegmentDistance(px, py, qx, qy, x, y));
    px = qx;
    py = qy;
    if (last) break;
  }
  return best;
}

double CurveDistance(TMDIChild& w, const tgDrawBase& e, double x, double y) {
  const CurveBody& cb = e.Curve;
  if (cb.Block < 0 || static_cast<std::size_t>(cb.Block) >= w.CurveBlocks.size()) return kNoDistance;
  const int n = std::min<int>(cb.Count, kMaxCurvePoints);
  if (n < 2) return kNoDistance;
  const tgDPoint* p = w.CurveBlocks[static_cast<std::size_t>(cb.Block)].p;
  const bool closed = cb.Closed != 0;
  const int spans = closed ? n : n - 1;
  double best = kNoDistance;
  for (int s = 0; s < spans; ++s) {
    const int i1 = s, i2 = (s + 1) % n;
    int i0 = s - 1, i3 = s + 2;
    if (closed) {
      i0 = (s - 1 + n) % n;
      i3 = (s + 2) % n;
    } else {
      if (i0 < 0) i0 = 0;
      if (i3 > n - 1) i3 = n - 1;
    }
    const auto bez = CurveSpanControls(p[i0], p[i1], p[i2], p[i3]);
    tgDPoint prev = p[i1];
    for (int j = 1; j <= 20; ++j) {
      const tgDPoint q = BezierPoint(bez, 0.05 * j);
      best = std::min(best, PointSegmentDistance(prev.x, prev.y, q.x, q.y, x, y));
      prev = q;
    }
  }
  return best;
}

double HatchDistance(TMDIChild& w, const tgDrawBase& e, double x, double y) {
  const HatchBody& hb = e.Hatch;
  if (hb.Block < 0 || static_cast<std::size_t>(hb.Block) >= w.HatchBlocks.size()) return kNoDistance;
  double best = kNoDistance;
  for (const tgP2& s : w.HatchBlocks[static_cast<std::size_t>(hb.Block)])
    best = std::min(best, PointSegmentDistance(s.x1, s.y1, s.x2, s.y2, x, y));
  return best;
}

double TextBoxDistance(TMDIChild& w, double tx, double ty, double angle, double size,
                       std::string_view text, double x, double y) {
  if (text.empty()) return kNoDistance;
  const double h = size * CurrentDimScale(w);
  const double len = h * 0.5 * static_cast<double>(text.size());
  const double ux = std::cos(angle), uy = std::sin(angle);
  const double nx = std::cos(angle + kHalfPi), ny = std::sin(angle + kHalfPi);
  const double p0x = tx, p0y = ty;
  const double p1x = p0x + h * nx, p1y = p0y + h * ny;
  const double p2x = p1x + len * ux, p2y = p1y + len * uy;
  const double p3x = p0x + len * ux, p3y = p0y + len * uy;
  double d = PointSegmentDistance(p0x, p0y, p1x, p1y, x, y);
  d = std::min(d, PointSegmentDistance(p1x, p1y, p2x, p2y, x, y));
  d = std::min(d, PointSegmentDistance(p2x, p2y, p3x, p3y, x, y));
  d = std::min(d, PointSegmentDistance(p3x, p3y, p0x, p0y, x, y));
  return std::min(d, kNoDistance);
}

bool InsideTextBox(TMDIChild& w, double tx, double ty, double angle, double size, std::string_view text,
                   double x, double y) {
  if (text.empty()) return false;
  const double h = size * CurrentDimScale(w);
  const double len = h * 0.5 * static_cast<double>(text.size());
  // The point in the text's own axes: along the base line and up from it.
  const double dx = x - tx, dy = y - ty;
  const double along = dx * std::cos(angle) + dy * std::sin(angle);
  const double up = -dx * std::sin(angle) + dy * std::cos(angle);
  return along >= 0 && along <= len && up >= std::min(0.0, h) && up <= std::max(0.0, h);
}

double MultiLineTextHit(TMDIChild& w, const tgDrawBase& e, double x, double y) {
  const MultiTextBody& m = e.MultiText;
  const double h = m.Size * CurrentDimScale(w);
  const TClipRect box = {m.X, m.Y, m.X + h * 0.5 * m.LongestLine, m.Y - h * m.LineCount};
  return RectOutcode(box, x, y) == 0 ? 0.0 : kNoDistance;
}

double DrawBufDistance(TMDIChild& w, double x, double y) {
  double best = kNoDistance;
  const int n = DrawBufCount(w);
  for (int i = 0; i < n; ++i) {
    const tgDrawBuf& b = DrawBufEntry(w, i);
    const auto& d = b.D;
    double v = kNoDistance;
    switch (b.Kind) {
      case DB_LINE:
        v = PointSegmentDistance(d[0], d[1], d[2], d[3], x, y);
        break;
      case DB_CIRCLE:
      case DB_HOLLOW_DISC:
      case DB_FILLED_DISC:
        v = CircleDistance(d[0], d[1], d[2], x, y);
        break;
      case DB_ARC:
        v = ArcDistance(d[0], d[1], d[2], d[3], d[4], x, y);
        break;
      case DB_HOLLOW_TRIANGLE:
      case DB_FILLED_TRIANGLE:
        v = std::min({PointSegmentDistance(d[0], d[1], d[2], d[3], x, y),
                      PointSegmentDistance(d[2], d[3], d[4], d[5], x, y),
                      PointSegmentDistance(d[4], d[5], d[0], d[1], x, y)});
        break;
      case DB_TEXT:
        v = TextBoxDistance(w, d[0], d[1], d[2], d[3], b.Text, x, y);
        break;
      default:
        break;
    }
    best = std::min(best, v);
  }
  return best;
}

}  // namespace qz
