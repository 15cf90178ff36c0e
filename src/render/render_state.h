#pragma once
// ScreenRenderer: the per-window state of the screen renderer that the
// drawing document does not hold itself: the canvases (the window's own
// backing image and the off-screen repaint image), the dash walk, the
// display list, the working records of the element previews and the work
// image for raster pictures. The drawing window owns one per open drawing;
// constructing it connects the document's drawing hooks, destroying it
// disconnects them. Functions of this folder find it with RendererOf().
//
// ScreenSwitches mirrors the main window's tool buttons and flags that the
// repaint reads; the main window keeps it up to date.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "document/element_records.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "render/display_list.h"

namespace qz {

class TMDIChild;

/// The main window's pressed states and flags that the renderer reads.
struct ScreenSwitches {
  bool GridShown = false;        ///< GridSwitchButton down
  bool DimHidden = false;        ///< DimShowButton down (dimensions hidden)
  bool TextHidden = false;       ///< TextShowButton down (texts and notes hidden)
  bool ThinDisplay = false;      ///< NonWidthButton down (every pen one pixel)
  bool BackLayerColour = false;  ///< BackLayerColorCheck down
  bool BackPageColour = false;   ///< BackPageColorCheck down
  bool LayerMovieRunning = false;
  bool RepaintPending = false;   ///< cleared by every repaint
  int CamSessionMode = 0;        ///< 0 none, 1 CUT, 2 MILL
  int WorkOffsetNumber = 54;     ///< G54 to G59
};

/// The one set of switches of the main window.
ScreenSwitches& MainScreenSwitches();

/// The main window's snap, colour and option buttons as the commands read
/// them: the buttons themselves (shell) write every change here, and the
/// main window's controls set it back to all-up when they go. Without a
/// main window every button reads as up.
struct ToolSwitches {
  // Snap buttons (pressed = the rule is on).
  bool AutoPoint = false;    ///< AutoPointButton
  bool VertPoint = false;    ///< VertPointButton
  bool CrossPoint = false;   ///< CrossPointButton
  bool SidePoint = false;    ///< SidePointButton
  bool PolePoint = false;    ///< PolePointButton
  bool CenterPoint = false;  ///< CenterPointButton
  bool OnPoint = false;      ///< OnPointButton
  // Colour and display buttons.
  bool BackPageColour = false;   ///< BackPageColorCheck
  bool BackLayerColour = false;  ///< BackLayerColorCheck
  bool DimHidden = false;        ///< DimShowButton (dimensions hidden)
  bool TextHidden = false;       ///< TextShowButton (texts and notes hidden)
  bool CrossCursor = false;      ///< CrossCursorButton
  // Option buttons.
  bool CopySwitch = false;       ///< CopySwitchButton
  bool MillMouseCtrl = false;    ///< MillMouseCtrlButton: mouse-milling points horizontal or vertical
  int DimRunningVariant = 0;     ///< DimRuisinButton's picture: the running-dimension kind
  // The dimension buttons that new dimensions follow.
  int ArrowButtonTag = 1;            ///< ArrowButton's tag 0-8 (arrow heads)
  int DimRoundButtonTag = 2;         ///< DimRoundButton's tag: decimals of values, 0-5
  bool DimCenterButtonDown = false;  ///< DimCenterButton: centre linear and angular texts
  bool TextSlantButtonDown = false;  ///< TextSlantButton: slanted texts
};

/// The one mirror of the main window's buttons.
ToolSwitches& MainToolSwitches();

/// Calls out to parts of the program that draw into a repaint.
struct RenderHooks {
  /// Contour-search highlight, while ContourMode is not 0.
  std::function<void(TMDIChild&)> HighlightContour;
  /// The machining display of CUT and MILL mode.
  std::function<void(TMDIChild&)> DrawCamPaths;
  /// The cross-hair cursor: mode 0 forgets the shown one.
  std::function<void(TMDIChild&, int mode, int x, int y)> DrawCrossHair;
  /// Hourglass (true) or default cursor (false).
  std::function<void(bool busy)> SetBusyCursor;
};

class ScreenRenderer;
/// Makes `renderer` the one RendererOf answers for `window` (the window's
/// own renderer registers itself so).
void AttachRenderer(TMDIChild& window, ScreenRenderer& renderer);

class ScreenRenderer {
 public:
  /// Renderer of `window` drawing on `windowCanvas` (the window's backing
  /// image). `offscreen` is the main window's screen-sized repaint image
  /// (an empty one is sized to the screen by the first repaint that uses
  /// it); null gives the renderer an image of its own, sized to the window
  /// canvas. Connects the window's RedrawElement, RepaintPage and
  /// DrawNewElement hooks.
  ScreenRenderer(TMDIChild& window, platform::Canvas& windowCanvas,
                 platform::Bitmap* offscreen = nullptr);
  ~ScreenRenderer();
  ScreenRenderer(const ScreenRenderer&) = delete;
  ScreenRenderer& operator=(const ScreenRenderer&) = delete;

  TMDIChild& Window;
  /// The drawing pen's palette colour, line type and width in pixels as
  /// SetDrawPen chose them: the window's own fields (which the print and
  /// PDF renderers set too), or a repaint worker's own.
  std::int32_t* PenColor;
  std::int32_t* PenLineType;
  std::int32_t* PenWidth;
  /// The window's own canvas.
  platform::Canvas* WindowCanvas;
  /// The canvas every screen primitive draws on: the window's own, or the
  /// off-screen image during a repaint.
  platform::Canvas* Canvas;
  /// The image a repaint draws into before it is copied to the window.
  platform::Bitmap& OffscreenImage();

  /// Set while a redraw clears the place of the element's highlight: texts
  /// and pictures then clear only what they drew (their glyphs, a
  /// picture's frame), not the cells or the rectangle behind them.
  bool ErasingRim = false;

  // The dash walk.
  std::int32_t DashCount = 0;
  std::uint8_t PenDown = 0;

  // The display list.
  std::vector<tgDrawBuf> DrawBuf = std::vector<tgDrawBuf>(kDrawBufSlots);
  std::int32_t DrawBufCount = 0;

  // Preview working state.
  tgDrawBase WorkElement{};
  std::int32_t MovedPointIndex = 0;
  double ImageAspect = 1.0;
  std::int32_t EditedPointIndex = 0;

  /// Work image into which raster pictures are loaded.
  platform::Bitmap TempImage;

  RenderHooks Hooks;

  /// Renderer number `i` of the repaint workers of this window, drawing
  /// with a pen of its own on an image of its own of width x height (made
  /// on first use, kept for the next repaint with its canvas's caches).
  /// The image is cleared to 0 when it is made or resized; the repaint
  /// clears what it drew as it takes it over.
  ScreenRenderer& RepaintWorker(std::size_t i, int width, int height);
  /// The image of a renderer that draws on one of its own (a detached
  /// renderer or a repaint worker); null for a window's renderer.
  platform::Bitmap* OwnSurface() { return own_surface_.get(); }

  /// Scratch of a threaded repaint: the elements of the pass with their
  /// colours, in drawing order (kept to save the allocation).
  std::vector<std::int32_t> PassOrder;

  /// The working state of one kind of preview in this window (what it
  /// drew last, so that it can erase it again), made on first use: each
  /// window keeps its own, so a preview in one window never erases in
  /// another what it drew there.
  template <class State>
  State& Preview() {
    static const char tag = 0;
    for (auto& [key, slot] : previews_)
      if (key == &tag) return static_cast<PreviewSlot<State>&>(*slot).value;
    previews_.emplace_back(&tag, std::make_unique<PreviewSlot<State>>());
    return static_cast<PreviewSlot<State>&>(*previews_.back().second).value;
  }

 private:
  friend ScreenRenderer& RendererOf(TMDIChild& window);
  ScreenRenderer(TMDIChild& window, std::unique_ptr<platform::Bitmap> own_surface);
  platform::Bitmap* offscreen_;
  std::int32_t own_pen_[3] = {0, 0, 1};
  bool worker_image_cleared_ = false;
  std::vector<std::unique_ptr<ScreenRenderer>> workers_;
  std::unique_ptr<platform::Bitmap> own_offscreen_;
  std::unique_ptr<platform::Bitmap> own_surface_;
  std::unique_ptr<platform::Canvas> pen_only_;
  bool connected_ = false;
  struct PreviewSlotBase {
    virtual ~PreviewSlotBase() = default;
  };
  template <class State>
  struct PreviewSlot : PreviewSlotBase {
    State value{};
  };
  std::vector<std::pair<const void*, std::unique_ptr<PreviewSlotBase>>> previews_;
};

/// The renderer of a window. A window without one (a headless document in
/// a test of another part) gets a detached renderer drawing on a small
/// image of its own, which lives until a real renderer is made for it.
ScreenRenderer& RendererOf(TMDIChild& window);
const ScreenRenderer& RendererOf(const TMDIChild& window);

/// While it lives, RendererOf(worker.Window) on this thread gives `worker`
/// (a repaint worker drawing part of a page on a thread of its own).
class WorkerRendererScope {
 public:
  explicit WorkerRendererScope(ScreenRenderer& worker);
  ~WorkerRendererScope();
  WorkerRendererScope(const WorkerRendererScope&) = delete;
  WorkerRendererScope& operator=(const WorkerRendererScope&) = delete;
};

}  // namespace qz
