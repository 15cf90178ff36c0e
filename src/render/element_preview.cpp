#include "render/element_preview.h"

#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "files/clipboard_files.h"
#include "platform/paths.h"
#include "render/display_list.h"
#include "render/element_expansions.h"
#include "render/render_state.h"
#include "render/screen_image.h"
#include "render/screen_pen.h"
#include "render/screen_primitives.h"
#include "render/screen_text.h"
#include "appstate/main_window_state.h"

namespace qz {

std::string PlaceSymbolName;

void ResetElementPreviewRun() { PlaceSymbolName.clear(); }

namespace {

// The common frame of every preview: NOT XOR in the preview colour.
struct PreviewFrame {
  TMDIChild& w;
  explicit PreviewFrame(TMDIChild& window) : w(window) {
    RendererOf(w).Canvas->Pen.Mode = platform::TPenMode::pmNotXor;
    SetDrawPen(w, PAL_PREVIEW, 0, 1);
  }
  ~PreviewFrame() { RendererOf(w).Canvas->Pen.Mode = platform::TPenMode::pmCopy; }
};

bool ValidIndex(const TMDIChild& w, int index) { return index >= 0 && index < w.ElementCount; }

// Expands a dimension or annotation record with the given strings and flushes it.
void ExpandAndFlush(TMDIChild& w, const tgDrawBase& e, std::string_view s1, std::string_view s2,
                    std::string_view s3) {
  switch (e.Kind) {
    case EK_DIM_LINEAR: ExpandLinearDim(w, e, s1, s2, s3); break;
    case EK_DIM_DIAMETER: ExpandDiameterDim(w, e, s1, s2, s3); break;
    case EK_DIM_LEADER: ExpandLeaderDim(w, e, s1, s2, s3); break;
    case EK_DIM_RADIUS: ExpandRadiusDim(w, e, s1, s2, s3); break;
    case EK_DIM_CHAMFER: ExpandChamferDim(w, e, s1, s2, s3); break;
    case EK_DIM_ANGLE: ExpandAngleDim(w, e, s1, s2, s3); break;
    case EK_DIM_COORDINATE: ExpandOrdinateDim(w, e, s1, s2, s3); break;
    case EK_DIM_BASELINE: ExpandBaselineDim(w, e, s1, s2, s3); break;
    case EK_DIM_RUNNING: ExpandRunningDim(w, e, s1, s2, s3); break;
    case EK_LEADER_TEXT: ExpandLeaderText(w, e, s1, s2, s3); break;
    case EK_ARROW: ExpandArrow(w, e, s1, s2, s3); break;
    case EK_ARROW2: ExpandArrow2(w, e, s1, s2, s3); break;
    case EK_ARROW3: ExpandArrow3(w, e, s1, s2, s3); break;
    case EK_BALLOON: ExpandBalloon(w, e, s1, s2, s3); break;
    case EK_GEOM_TOLERANCE: ExpandGeomTolerance(w, e, s1, s2, s3); break;
    case EK_ROUGHNESS_MARK: ExpandRoughnessMark(w, e, s1, s2, s3); break;
    case EK_FINISH_MARK: ExpandFinishMark(w, e, s1, s2, s3); break;
    default: return;
  }
  FlushDrawBuf(w);
}

void DrawDimension(TMDIChild& w, const tgDrawBase& e) {
  if (e.Kind < EK_DIM_LINEAR || e.Kind > EK_DIM_RUNNING) return;
  ExpandAndFlush(w, e, w.ElementString(e.Str1), w.ElementString(e.Str2),
                 w.ElementString(e.Str3));
}

// How many points a text-move draw may move, by kind (0: only point 0 when
// `MovedPointIndex` is ignored, -1: the kind is not drawn).
int MovablePoints(int kind) {
  switch (kind) {
    case EK_TEXT: case EK_MULTI_TEXT: case EK_ROUGHNESS_MARK: case EK_FINISH_MARK: return 0;
    case EK_LEADER_TEXT: case EK_ARROW: case EK_BALLOON: return 2;
    case EK_ARROW2: case EK_GEOM_TOLERANCE: return 3;
    case EK_ARROW3: return 4;
    default: return -1;
  }
}

void DrawAnnotation(TMDIChild& w, const tgDrawBase& e) {
  switch (e.Kind) {
    case EK_TEXT:
      DrawBufText(w, e.Text.X, e.Text.Y, e.Text.Angle, e.Text.Size, w.ElementString(e.Str1),
                  e.Text.Slant != 0);
      break;
    case EK_MULTI_TEXT:
      DrawMultiTextElement(w, e.MultiText.X, e.MultiText.Y, e.MultiText.Angle, e.MultiText.Size,
                           w.ElementString(e.Str1), w.ElementString(e.Str2),
                           e.MultiText.LongestLine, e.MultiText.LineCount, e.MultiText.Align,
                           e.MultiText.Slant != 0);
      break;
    default:
      if (MovablePoints(e.Kind) >= 0)
        ExpandAndFlush(w, e, w.ElementString(e.Str1), w.ElementString(e.Str2),
                       w.ElementString(e.Str3));
      break;
  }
}

}  // namespace

void RubberSymbol(TMDIChild& window, double x, double y, double angle, double scale,
                  int events) {
  struct SymbolBand {
    tgDPoint last{};
    std::string name;
  };
  auto& [last, name] = RendererOf(window).Preview<SymbolBand>();
  ScreenRenderer& r = RendererOf(window);
  PreviewFrame frame(window);
  if (events & 2) {
    window.RubberMode = 20;
    r.WorkElement.Kind = EK_SYMBOL;
    r.WorkElement.Symbol.X = x;
    r.WorkElement.Symbol.Y = y;
    r.WorkElement.Symbol.Angle = angle;
    r.WorkElement.Symbol.Scale = scale;
    name = PlaceSymbolName;
  }
  const SymbolBody& s = r.WorkElement.Symbol;
  if (events & 8) {
    ExpandSymbol(window, last.x, last.y, s.Angle, s.Scale, name, true);
    FlushDrawBuf(window);
  }
  if (events & 16) {
    ExpandSymbol(window, x, y, s.Angle, s.Scale, name, true);
    FlushDrawBuf(window);
    last = {x, y};
  }
}

void RubberSymbolMove(TMDIChild& window, double x, double y, int index, int events) {
  struct SymbolMoveBand {
    tgDPoint last{};
  };
  tgDPoint& last = RendererOf(window).Preview<SymbolMoveBand>().last;
  ScreenRenderer& r = RendererOf(window);
  PreviewFrame frame(window);
  if (events & 2) {
    window.RubberMode = 21;
    if (ValidIndex(window, index)) r.WorkElement = window.Elements[static_cast<std::size_t>(index)];
  }
  const tgDrawBase& e = r.WorkElement;
  if (events & 8) {
    ExpandSymbol(window, last.x, last.y, e.Symbol.Angle, e.Symbol.Scale,
                 window.ElementString(e.Str1), true);
    FlushDrawBuf(window);
  }
  if (events & 16) {
    ExpandSymbol(window, x, y, e.Symbol.Angle, e.Symbol.Scale, window.ElementString(e.Str1),
                 true);
    FlushDrawBuf(window);
    last = {x, y};
  }
}

void RubberDimMove(TMDIChild& window, double x, double y, int index, int events) {
  ScreenRenderer& r = RendererOf(window);
  PreviewFrame frame(window);
  if (events & 2) {
    window.RubberMode = 18;
    if (ValidIndex(window, index)) r.WorkElement = window.Elements[static_cast<std::size_t>(index)];
  }
  if (events & 8) DrawDimension(window, r.WorkElement);
  if (events & 16) {
    r.WorkElement.D[0] = x;
    r.WorkElement.D[1] = y;
    DrawDimension(window, r.WorkElement);
  }
}

void RubberTextMove(TMDIChild& window, double x, double y, int index, int events) {
  ScreenRenderer& r = RendererOf(window);
  PreviewFrame frame(window);
  if (events & 2) {
    window.RubberMode = 19;
    if (ValidIndex(window, index)) r.WorkElement = window.Elements[static_cast<std::size_t>(index)];
  }
  tgDrawBase& e = r.WorkElement;
  if (events & 8) DrawAnnotation(window, e);
  if (events & 16) {
    const int movable = MovablePoints(e.Kind);
    int k = -1;
    if (movable == 0)
      k = 0;
    else if (movable > 0 && r.MovedPointIndex >= 0 && r.MovedPointIndex < movable)
      k = r.MovedPointIndex;
    if (k >= 0) {
      e.D[2 * k] = x;
      e.D[2 * k + 1] = y;
    }
    DrawAnnotation(window, e);
  }
}

namespace {

// The placement preview's state, the window's own.
struct PlacementPreview {
  DimPlacementTexts placement;
  tgDrawBase shown{};
  std::string text, text2, text3;
  bool drawn = false;
};
PlacementPreview& Placement(TMDIChild& window) { return RendererOf(window).Preview<PlacementPreview>(); }

}  // namespace

void StartDimPlacement(TMDIChild& window, DimPlacement placement) {
  StartDimPlacement(window, DimPlacementTexts(
      [placement = std::move(placement)](TMDIChild& w, double x, double y, tgDrawBase& record, std::string& s1,
                                         std::string& s2, std::string& s3) {
        s2.clear(), s3.clear();
        return placement && placement(w, x, y, record, s1);
      }));
}

void StartDimPlacement(TMDIChild& window, DimPlacementTexts placement) {
  PlacementPreview& p = Placement(window);
  p.placement = std::move(placement);
  p.drawn = false;
  window.RubberMode = 23;
}

void RubberDimPlace(TMDIChild& window, double x, double y, int events) {
  PlacementPreview& p = Placement(window);
  PreviewFrame frame(window);
  if (events & 2) p.drawn = false;
  if ((events & 8) && p.drawn) {
    ExpandAndFlush(window, p.shown, p.text, p.text2, p.text3);
    p.drawn = false;
  }
  if ((events & 16) && p.placement) {
    tgDrawBase record{};
    std::string text, text2, text3;
    if (p.placement(window, x, y, record, text, text2, text3) && record.Kind >= EK_DIM_LINEAR &&
        record.Kind <= EK_DIM_RUNNING) {
      p.shown = record;
      p.text = std::move(text);
      p.text2 = std::move(text2);
      p.text3 = std::move(text3);
      ExpandAndFlush(window, p.shown, p.text, p.text2, p.text3);
      p.drawn = true;
    }
  }
}

void RubberPaste(TMDIChild& window, double x, double y, int events) {
  struct PasteBand {
    tgDPoint last{};
  };
  tgDPoint& last = RendererOf(window).Preview<PasteBand>().last;
  PreviewFrame frame(window);
  if (events & 2) {
    window.RubberMode = 22;
    last = {x, y};
  }
  if (events & 8) DrawClipboardPreview(window, last.x, last.y);
  if (events & 16) {
    DrawClipboardPreview(window, x, y);
    last = {x, y};
  }
}

void DrawClipboardPreview(TMDIChild& window, double dx, double dy) {
  // The paste's own reader: the preview shows what the paste would add.
  TMDIChild clip;
  if (LoadClipboardElements(clip, dx, dy) <= 0) return;
  for (std::int32_t i = 0; i < clip.ElementCount; ++i) {
    const tgDrawBase& e = clip.Elements[static_cast<std::size_t>(i)];
    const int kind = e.Kind;
    const std::string strings[3] = {clip.ElementString(e.Str1), clip.ElementString(e.Str2),
                                    clip.ElementString(e.Str3)};
    SetDrawPen(window, PAL_PREVIEW, e.LineType, e.Width);
    // Curves and hatchings are not drawn in the preview.
    if (kind == EK_CURVE || kind == EK_HATCH) continue;
    switch (kind) {
      case EK_LINE: DrawLine(window, e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2); break;
      case EK_CIRCLE: DrawArc(window, e.Arc.Cx, e.Arc.Cy, e.Arc.R, 0, kTwoPi); break;
      case EK_ARC:
        DrawArc(window, e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.StartAngle, e.Arc.EndAngle);
        break;
      case EK_SYMBOL:
        ExpandSymbol(window, e.Symbol.X, e.Symbol.Y, e.Symbol.Angle, e.Symbol.Scale, strings[0],
                     true);
        FlushDrawBuf(window);
        break;
      case EK_TEXT:
        DrawTextElement(window, e.Text.X, e.Text.Y, e.Text.Angle, e.Text.Size, strings[0],
                        strings[1], e.Text.Slant != 0);
        break;
      case EK_MULTI_TEXT:
        DrawMultiTextElement(window, e.MultiText.X, e.MultiText.Y, e.MultiText.Angle,
                             e.MultiText.Size, strings[0], strings[1], e.MultiText.LongestLine,
                             e.MultiText.LineCount, e.MultiText.Align, e.MultiText.Slant != 0);
        break;
      case EK_IMAGE:
        DrawImageElement(window, e.Image.X1, e.Image.Y1, e.Image.X2, e.Image.Y2,
                         e.Image.WidthPx, e.Image.HeightPx, strings[0]);
        break;
      case EK_POINT:
      case EK_ELLIPSE: break;
      default: ExpandAndFlush(window, e, strings[0], strings[1], strings[2]); break;
    }
  }
}

}  // namespace qz
