#include "render/page_repaint.h"

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "files/title_frame_file.h"
#include "platform/app_fonts.h"
#include "platform/dialogs.h"
#include "render/dim_working_sizes.h"
#include "render/element_redraw.h"
#include "render/file_cache.h"
#include "render/render_state.h"
#include "render/rubber_band.h"
#include "render/screen_pen.h"
#include "render/screen_primitives.h"
#include "render/screen_text.h"
#include "render/view_transform.h"
#include "appstate/settings_state.h"
#include "appstate/main_window_state.h"

namespace qz {

namespace {

// A page's drawing scale, with 1 standing in for a value that cannot divide.
double DrawScaleOf(const tgPage& page) { return page.DrawScale > 0 ? page.DrawScale : 1.0; }

const tgPage* CurrentPageOf(const TMDIChild& w) {
  if (w.CurrentPage < 0 || w.CurrentPage >= static_cast<int>(w.Pages.size())) return nullptr;
  return &w.Pages[static_cast<std::size_t>(w.CurrentPage)];
}

bool LayerShown(const tgPage& page, int layer) {
  return layer >= 0 && layer < static_cast<int>(page.Layers.size()) &&
         page.Layers[static_cast<std::size_t>(layer)].Shown != 0;
}

void ReportUnknownKind() {
  platform::MessageBox("Refresh() Erroe...", MainState().TitleText,
                       platform::MB_OK | platform::MB_ICONERROR);
}

bool Hidden(const tgDrawBase& e) {
  const ScreenSwitches& sw = MainScreenSwitches();
  return (sw.DimHidden && e.Kind >= EK_DIM_LINEAR && e.Kind <= EK_DIM_RUNNING) ||
         (sw.TextHidden && e.Kind >= EK_TEXT && e.Kind <= EK_FINISH_MARK);
}

void DrawFrameItems(TMDIChild& w, const tgPage& page, int colour,
                    const std::vector<TitleFrameItem>& items) {
  for (const TitleFrameItem& item : items) {
    const TitleFrameItem p = PlaceFrameItem(item, page);
    SetDrawPen(w, colour, p.LineType, p.Width);
    switch (p.Kind) {
      case EK_POINT:
        DrawPointMark(w, p.D[0], p.D[1]);
        w.FramePoints.push_back({p.D[0], p.D[1]});
        break;
      case EK_LINE: DrawLine(w, p.D[0], p.D[1], p.D[2], p.D[3]); break;
      case EK_CIRCLE:
      case EK_ARC: DrawArc(w, p.D[0], p.D[1], p.D[2], p.D[3], p.D[4]); break;
      case EK_TEXT:
        if (p.Font.empty())
          DrawBufText(w, p.D[0], p.D[1], p.D[2], p.D[3], p.Text, p.Slant != 0);
        else
          DrawTextElement(w, p.D[0], p.D[1], p.D[2], p.D[3], p.Text, p.Font, p.Slant != 0);
        break;
      default: break;
    }
  }
}

// The screen box of an element whose kind has a simple outline (points,
// lines, circles, arcs, ellipses), the pen's width added; false for kinds
// whose drawing reaches further (texts, dimensions, symbols, curves, ...).
bool SimpleScreenBox(const TMDIChild& w, const tgDrawBase& e, platform::TRect& box) {
  double x1, y1, x2, y2;
  switch (e.Kind) {
    case EK_POINT: x1 = x2 = e.Point.X; y1 = y2 = e.Point.Y; break;
    case EK_LINE:
      x1 = std::min(e.Line.X1, e.Line.X2); x2 = std::max(e.Line.X1, e.Line.X2);
      y1 = std::min(e.Line.Y1, e.Line.Y2); y2 = std::max(e.Line.Y1, e.Line.Y2);
      break;
    case EK_CIRCLE:
    case EK_ARC:
      x1 = e.Arc.Cx - e.Arc.R; x2 = e.Arc.Cx + e.Arc.R;
      y1 = e.Arc.Cy - e.Arc.R; y2 = e.Arc.Cy + e.Arc.R;
      break;
    case EK_ELLIPSE: {
      const double r = std::max(std::abs(e.Ellipse.LengthX), std::abs(e.Ellipse.LengthY));
      x1 = e.Ellipse.Cx - r; x2 = e.Ellipse.Cx + r;
      y1 = e.Ellipse.Cy - r; y2 = e.Ellipse.Cy + r;
      break;
    }
    default: return false;
  }
  const ScreenPoint a = WorldToScreenExact(w, x1, y2), b = WorldToScreenExact(w, x2, y1);
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return false;
  // A point's mark and the highlight rim reach a few pixels past the outline.
  const double rim = 8.0 + std::max(0, int(e.Width));
  const double limit = 1e9;
  box = {static_cast<int>(std::clamp(std::floor(std::min(a.x, b.x) - rim), -limit, limit)),
         static_cast<int>(std::clamp(std::floor(std::min(a.y, b.y) - rim), -limit, limit)),
         static_cast<int>(std::clamp(std::ceil(std::max(a.x, b.x) + rim), -limit, limit)),
         static_cast<int>(std::clamp(std::ceil(std::max(a.y, b.y) + rim), -limit, limit))};
  return true;
}

bool Overlap(const platform::TRect& a, const platform::TRect& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// The elements of the page as a repaint draws them, in order: first the
// other layers of the current page and the other shown pages, then the
// current layer over everything else, each with the colour it is drawn in.
// With `within`, only those whose box meets it (and those of kinds without
// a simple box). Hidden elements are marked not shown and passed over.
template <typename Visit>
void ForEachInPassOrder(TMDIChild& window, const tgPage* page, const platform::TRect* within,
                        Visit&& visit) {
  const ScreenSwitches& sw = MainScreenSwitches();
  auto outside = [&](const tgDrawBase& e) {
    platform::TRect box;
    return within && SimpleScreenBox(window, e, box) && !Overlap(box, *within);
  };
  const int count = window.ElementCount;
  const int under_edit = window.MovingElement;
  // The current layer's elements, found by the first pass, for the second:
  // one walk over the element records instead of two (a large drawing's
  // records are far beyond the caches). Kept between repaints to save the
  // allocation; a pass started within a visit gets a list of its own.
  thread_local std::vector<std::int32_t> kept;
  thread_local bool kept_busy = false;
  std::vector<std::int32_t> own;
  std::vector<std::int32_t>& current = kept_busy ? own : kept;
  const bool took = !kept_busy;
  kept_busy = true;
  struct Release {
    bool took;
    ~Release() {
      if (took) kept_busy = false;
    }
  } release{took};
  current.clear();
  const int current_page = window.CurrentPage, current_layer = window.CurrentLayer;
  // First pass: other layers of the current page and the other shown pages.
  for (int i = 0; i < count; ++i) {
    tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    if (window.IsDeleted(i)) continue;
    if (e.Page == current_page && e.Layer == current_layer) {
      current.push_back(i);
      continue;
    }
    if (Hidden(e)) {
      e.Shown = 0;
      continue;
    }
    if (outside(e)) continue;
    int colour;
    if (e.Page == current_page) {
      if (!page || !LayerShown(*page, e.Layer) || i == under_edit) continue;
      colour = sw.BackLayerColour ? int(e.Color) : int(PAL_BACK_PAGE);
      if (e.Trapped) colour = PAL_TRAP;
    } else {
      if (e.Page < 0 || e.Page >= static_cast<int>(window.Pages.size()) ||
          !window.Pages[static_cast<std::size_t>(e.Page)].Shown)
        continue;
      colour = sw.BackPageColour ? int(e.Color) : int(PAL_BACK_PAGE);
    }
    if (!visit(i, e, colour)) return;
  }
  // Second pass: the current layer, drawn over everything else.
  for (const std::int32_t i : current) {
    tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    if (Hidden(e)) {
      e.Shown = 0;
      continue;
    }
    if (i == under_edit || outside(e)) continue;
    if (!visit(i, e, e.Trapped ? int(PAL_TRAP) : int(e.Color))) return;
  }
}

void DrawPageElements(TMDIChild& window, const tgPage* page, const platform::TRect* within) {
  // Elements of a kind no one draws (a damaged file's) are told once a
  // repaint, not once each: one box for the whole page, the pass goes on.
  bool told = false;
  ForEachInPassOrder(window, page, within, [&](int, tgDrawBase& e, int colour) {
    SetDrawPen(window, colour, e.LineType, e.Width);
    const int shown = DrawElementShape(window, e);
    if (shown >= 0) {
      e.Shown = static_cast<std::uint8_t>(shown);
    } else if (!told) {
      told = true;
      ReportUnknownKind();
    }
    return true;
  });
}

RepaintThreading& Threading() {
  // One thread unless set otherwise: the threads' gain is not yet measured
  // on a machine whose cores are free, and on a busy one they lose.
  static RepaintThreading threading;
  return threading;
}

// Kinds whose screen drawing touches nothing but the renderer it is given
// and the element (no display list, no file cache, no message): these may
// be drawn by the repaint workers.
bool WorkerDrawsKind(int kind) {
  switch (kind) {
    case EK_POINT: case EK_LINE: case EK_CIRCLE: case EK_ARC: case EK_ELLIPSE: case EK_CURVE:
    case EK_HATCH: case EK_TEXT: case EK_MULTI_TEXT:
      return true;
    default:
      return false;
  }
}

// The elements of the page drawn into `image` by several threads: each
// draws a consecutive slice of the pass order on an image of its own
// cleared to 0 (no drawn pixel is 0: every colour is opaque), then the
// slices are laid over `image` in order, a later slice's pixels over an
// earlier one's, so the picture is the one a single pass draws (drawing is
// opaque and aliased: an element's pixels do not depend on what lies
// under them). Taking a slice over clears its image for the next repaint. False (and
// nothing drawn) when the page is too small to gain by it or holds kinds
// the workers do not draw.
bool DrawPageElementsThreaded(TMDIChild& window, const tgPage* page, platform::Bitmap& image) {
  const RepaintThreading cfg = Threading();
  if (cfg.threads < 2 || window.ElementCount < cfg.fromElements || image.Empty()) return false;
  ScreenRenderer& r = RendererOf(window);
  std::vector<std::int32_t>& order = r.PassOrder;
  order.clear();
  bool drawable = true;
  ForEachInPassOrder(window, page, nullptr, [&](int i, tgDrawBase& e, int colour) {
    if (!WorkerDrawsKind(e.Kind)) return drawable = false;
    order.push_back(i);
    order.push_back(colour);
    return true;
  });
  const std::size_t n = order.size() / 2;
  if (!drawable || n < static_cast<std::size_t>(cfg.fromElements)) return false;

  // Texts need the program's Qt application; it is made on the first text
  // drawn, and never on a worker's thread.
  platform::EnsureGuiApplication();
  const std::size_t threads = static_cast<std::size_t>(cfg.threads);
  const int width = image.Width(), height = image.Height();
  platform::Canvas& main = *r.Canvas;
  std::vector<ScreenRenderer*> workers;
  for (std::size_t t = 0; t < threads; ++t) {
    ScreenRenderer& w = r.RepaintWorker(t, width, height);
    w.Canvas->Pen = main.Pen;
    w.Canvas->Brush = main.Brush;
    w.Canvas->Font = main.Font;
    *w.PenColor = *r.PenColor;
    *w.PenLineType = *r.PenLineType;
    *w.PenWidth = *r.PenWidth;
    workers.push_back(&w);
  }
  auto run = [threads](const std::function<void(std::size_t)>& part) {
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(part, t);
    part(0);
    for (std::thread& th : pool) th.join();
  };
  run([&](std::size_t t) {
    ScreenRenderer& w = *workers[t];
    const WorkerRendererScope scope(w);
    const std::size_t from = n * t / threads, to = n * (t + 1) / threads;
    for (std::size_t k = from; k < to; ++k) {
      tgDrawBase& e = window.Elements[static_cast<std::size_t>(order[2 * k])];
      SetDrawPen(window, order[2 * k + 1], e.LineType, e.Width);
      e.Shown = static_cast<std::uint8_t>(DrawElementShape(window, e) > 0);
    }
  });
  // The slices over the image, a band of rows per thread, row by row so
  // that the image's row stays in the cache while each slice is laid on it.
  run([&](std::size_t t) {
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t y0 = static_cast<std::size_t>(height) * t / threads;
    const std::size_t y1 = static_cast<std::size_t>(height) * (t + 1) / threads;
    for (std::size_t y = y0; y < y1; ++y) {
      std::uint32_t* out = image.Bits() + y * w;
      for (ScreenRenderer* worker : workers) {
        std::uint32_t* in = worker->OwnSurface()->Bits() + y * w;
        // Most of a slice's image is empty: blocks of 16 pixels (a cache
        // line) that hold nothing are passed over without a write.
        constexpr std::size_t kBlock = 16;
        std::size_t x = 0;
        for (; x + kBlock <= w; x += kBlock) {
          std::uint64_t any = 0;
          for (std::size_t k = 0; k < kBlock; k += 2) {
            std::uint64_t two;
            std::memcpy(&two, in + x + k, sizeof two);
            any |= two;
          }
          if (any == 0) continue;
          for (std::size_t k = x; k < x + kBlock; ++k) {
            const std::uint32_t v = in[k];
            out[k] = v != 0 ? v : out[k];
            in[k] = 0;
          }
        }
        for (; x < w; ++x) {
          const std::uint32_t v = in[x];
          out[x] = v != 0 ? v : out[x];
          in[x] = 0;
        }
      }
    }
  });
  // The pen and canvas as the last element left them, as after one pass.
  const ScreenRenderer& last = *workers.back();
  main.Pen = last.Canvas->Pen;
  main.Brush = last.Canvas->Brush;
  main.Font = last.Canvas->Font;
  *r.PenColor = *last.PenColor;
  *r.PenLineType = *last.PenLineType;
  *r.PenWidth = *last.PenWidth;
  return true;
}

}  // namespace

RepaintThreading GetRepaintThreading() { return Threading(); }
void SetRepaintThreading(const RepaintThreading& threading) {
  Threading() = {std::clamp(threading.threads, 1, 64), std::max(1, threading.fromElements)};
}

void DrawGrid(TMDIChild& window) {
  const auto& clip = window.ClipRect;
  const tgDPoint w0 = ScreenToWorldSnapped(window, Trunc(clip[0]), Trunc(clip[1]));
  const tgDPoint w1 = ScreenToWorldSnapped(window, Trunc(clip[2]), Trunc(clip[3]));
  const ScreenPoint a = WorldToScreenExact(window, w0.x, w0.y);
  const ScreenPoint b = WorldToScreenExact(window, w1.x, w1.y);
  double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  const double p = kPixelsPerMm * window.Scale * window.Grid;
  if (!(p >= 3)) return;
  if (x0 < clip[0]) x0 += p;
  if (y0 < clip[1]) y0 += p;
  if (x1 > clip[2]) x1 -= p;
  if (y1 > clip[3]) y1 -= p;
  if (x0 - p > clip[0]) x0 -= p;
  if (y0 - p > clip[1]) y0 -= p;
  if (x1 + p < clip[2]) x1 += p;
  if (y1 + p < clip[3]) y1 += p;
  x1 += 0.1;
  y1 += 0.1;
  platform::Canvas& c = *RendererOf(window).Canvas;
  c.Pen.Color = PaletteColor(PAL_GRID);
  c.Pen.Width = 1;
  c.Pen.Style = platform::TPenStyle::psSolid;
  for (double y = y0; y < y1; y += p) {
    for (double x = x0; x < x1; x += p) {
      c.MoveTo(Trunc(x), Trunc(y));
      c.LineTo(Trunc(x), Trunc(y) + 1);
    }
  }
}

void DrawPageFrame(TMDIChild& window, int colour) {
  const tgPage* page = CurrentPageOf(window);
  if (!page) return;
  const double s = DrawScaleOf(*page);
  if (Settings().ShowPaperSizeCheck) {
    double pw, ph;
    PaperSize(*page, false, pw, ph);
    SetDrawPen(window, colour, 2, 1);
    DrawRect(window, page->FrameX, page->FrameY, page->FrameX + pw / s, page->FrameY + ph / s);
  }
  window.FramePoints.clear();
  if (page->FrameFile.empty()) return;
  // Frame names come from drawing files: they are looked up inside the
  // title-frame folder only.
  const std::optional<std::string> path = TitleFramePath(page->FrameFile);
  if (!path) return;
  const auto data = CachedFileBytes(*path);
  if (!data) return;
  std::vector<TitleFrameItem> items;
  if (!ParseTitleFrame(data->data(), data->size(), TitleFrameFormat::V8, items)) return;
  DrawFrameItems(window, *page, colour, items);
}

bool DrawUserOrigin(TMDIChild& window, bool show) {
  const ScreenPoint s = WorldToScreen(window, window.UserOrigin.x, window.UserOrigin.y);
  SetDrawPen(window, show ? 2 : PAL_BACKGROUND, 0, 1);
  DrawScreenSegment(window, s.x, s.y, s.x, s.y - 17);
  DrawScreenSegment(window, s.x - 3, s.y - 17, s.x, s.y - 30);
  DrawScreenSegment(window, s.x + 3, s.y - 17, s.x, s.y - 30);
  DrawScreenSegment(window, s.x - 3, s.y - 17, s.x + 3, s.y - 17);
  SetDrawPen(window, show ? 3 : PAL_BACKGROUND, 0, 1);
  DrawScreenSegment(window, s.x, s.y, s.x + 17, s.y);
  DrawScreenSegment(window, s.x + 17, s.y - 3, s.x + 30, s.y);
  DrawScreenSegment(window, s.x + 17, s.y + 3, s.x + 30, s.y);
  return DrawScreenSegment(window, s.x + 17, s.y - 3, s.x + 17, s.y + 3);
}

void DrawWorkOffsetLabel(TMDIChild& window, double x, double y, bool show) {
  const std::string text = "G" + std::to_string(MainScreenSwitches().WorkOffsetNumber);
  DrawLabel(window, x, y, 15, show ? 12 : PAL_BACKGROUND, text);
}

void DrawCamPaths(TMDIChild& window) {
  ScreenRenderer& r = RendererOf(window);
  r.Canvas->Pen.Mode = platform::TPenMode::pmCopy;
  if (r.Hooks.DrawCamPaths) r.Hooks.DrawCamPaths(window);
}

void RepaintPage(TMDIChild& window, bool straight) {
  ScreenRenderer& r = RendererOf(window);
  ScreenSwitches& sw = MainScreenSwitches();
  const tgPage* page = CurrentPageOf(window);
  ScaleDimSettings(window, page ? page->DimScale : 1.0);
  if (!sw.LayerMovieRunning && window.Hooks.SetBusyCursor) window.Hooks.SetBusyCursor(true);

  platform::Bitmap* image = straight ? nullptr : &r.OffscreenImage();
  r.Canvas = straight ? r.WindowCanvas : &image->GetCanvas();
  platform::Canvas& c = *r.Canvas;
  c.Pen.Mode = platform::TPenMode::pmCopy;
  c.Brush = {PaletteColor(PAL_BACKGROUND), platform::TBrushStyle::bsSolid};
  c.FillRect(straight ? c.ClipRect() : platform::TRect{0, 0, image->Width(), image->Height()});

  if (sw.GridShown) DrawGrid(window);
  DrawPageFrame(window, PAL_TITLE);

  if (!image || !DrawPageElementsThreaded(window, page, *image)) DrawPageElements(window, page, nullptr);

  if (window.TempPreviewCount != 0) DrawTempPreview(window);
  if (window.ContourMode != 0 && r.Hooks.HighlightContour) r.Hooks.HighlightContour(window);
  if (window.UserOriginOn) DrawUserOrigin(window, true);
  if (sw.CamSessionMode != 0) {
    DrawCamPaths(window);
    if (sw.CamSessionMode == 2)
      DrawWorkOffsetLabel(window, window.UserOrigin.x, window.UserOrigin.y, true);
  }
  if (!straight) {
    const platform::TRect area = r.WindowCanvas->ClipRect();
    r.WindowCanvas->CopyRect(area, *image, area, false);
  }
  if (window.Hooks.SetBusyCursor) window.Hooks.SetBusyCursor(false);
  r.Canvas = r.WindowCanvas;
  DrawRubberBand(window, RB_DRAW);
  window.PickState = -1;
  window.PickCandidateCount = 0;
  sw.RepaintPending = false;
  // The main window's resize flag is the same flag under its own name: mouse
  // moves over a drawing window are ignored until a repaint has run.
  MainState().ScreenResized = 0;
  if (r.Hooks.DrawCrossHair) r.Hooks.DrawCrossHair(window, 0, -1, -1);
}

namespace {

// Redraws the page's elements that meet the union of the screen boxes of
// `count` erased images (`image(k)` gives the k-th, null to skip it).
template <class Image>
void RedrawUnderBoxes(TMDIChild& window, std::size_t count, Image image) {
  ScreenRenderer& r = RendererOf(window);
  if (!r.Canvas) return;
  platform::TRect under{0, 0, 0, 0};
  bool any = false, whole = false;
  for (std::size_t k = 0; k < count; ++k) {
    const tgDrawBase* e = image(k);
    if (!e) continue;
    platform::TRect box;
    if (!SimpleScreenBox(window, *e, box)) {
      whole = true;
      break;
    }
    under = any ? platform::TRect{std::min(under.Left, box.Left), std::min(under.Top, box.Top),
                                  std::max(under.Right, box.Right), std::max(under.Bottom, box.Bottom)}
                : box;
    any = true;
  }
  if (!any && !whole) return;
  platform::Canvas& c = *r.Canvas;
  c.Pen.Mode = platform::TPenMode::pmCopy;
  if (MainScreenSwitches().GridShown) DrawGrid(window);
  DrawPageFrame(window, PAL_TITLE);
  DrawPageElements(window, CurrentPageOf(window), whole ? nullptr : &under);
  if (window.UserOriginOn) DrawUserOrigin(window, true);
  c.Pen.Mode = platform::TPenMode::pmCopy;
}

}  // namespace

void RedrawUnder(TMDIChild& window, const std::vector<int>& erased) {
  RedrawUnderBoxes(window, erased.size(), [&](std::size_t k) -> const tgDrawBase* {
    const int i = erased[k];
    return i < 0 || i >= window.ElementCount ? nullptr : &window.Elements[static_cast<std::size_t>(i)];
  });
}

void RedrawUnderImages(TMDIChild& window, const std::vector<tgDrawBase>& erased) {
  RedrawUnderBoxes(window, erased.size(), [&](std::size_t k) { return &erased[k]; });
}

void CentreOnPoint(TMDIChild& window, double x, double y) {
  const ScreenPoint s = WorldToScreen(window, x, y);
  if (ClipOutcode(window, s.x, s.y) == 0) return;
  window.ViewOffset[0] = Trunc(window.ViewOffset[0] + (window.ViewCentre[0] - s.x));
  window.ViewOffset[1] = Trunc(window.ViewOffset[1] + (window.ViewCentre[1] - s.y));
  RepaintPage(window, true);
}

}  // namespace qz
