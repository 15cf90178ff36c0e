#include "render/render_state.h"

#include <algorithm>
#include <unordered_map>

#include "document/erase_redraw.h"
#include "document/mdi_child.h"
#include "platform/application.h"
#include "render/screen_pen.h"

namespace platform {
// Defined with the raster canvas; a weak reference, so that a program that
// links no raster canvas does not get one (and the GUI library it needs).
Canvas& BitmapCanvas(Bitmap& bitmap) __attribute__((weak));
}  // namespace platform

namespace qz {

namespace {

// The canvas of a window's renderer in a program without the raster
// canvas: it keeps the pen, brush and font the drawing code sets and draws
// nothing.
class PenOnlyCanvas final : public platform::Canvas {
 public:
  PenOnlyCanvas(int width, int height) : width_(width), height_(height) {}
  void MoveTo(int x, int y) override { pen_pos_ = {x, y}; }
  void LineTo(int x, int y) override { pen_pos_ = {x, y}; }
  void Polyline(std::span<const platform::TPoint>) override {}
  void Polygon(std::span<const platform::TPoint>) override {}
  void PolyPolygon(std::span<const platform::TPoint>, std::span<const int>) override {}
  void PolyPolyline(std::span<const platform::TPoint>, std::span<const int>) override {}
  void Rectangle(int, int, int, int) override {}
  void FillRect(const platform::TRect&) override {}
  void Ellipse(int, int, int, int) override {}
  void Arc(int, int, int, int, int, int, int, int) override {}
  void TextOut(int, int, std::string_view) override {}
  platform::TSize TextExtent(std::string_view) override { return {}; }
  void Draw(int, int, const platform::Bitmap&) override {}
  void StretchDraw(const platform::TRect&, const platform::Bitmap&) override {}
  void CopyRect(const platform::TRect&, const platform::Bitmap&, const platform::TRect&, bool) override {}
  platform::TColor GetPixel(int, int) override { return platform::clNone; }
  void SetPixel(int, int, platform::TColor) override {}
  platform::TRect ClipRect() const override { return {0, 0, width_, height_}; }
  int PixelsPerInch() const override { return 96; }

 private:
  int width_;
  int height_;
};

// Renderers by window. Real renderers register themselves; detached ones
// (for windows nobody attached a surface to) are owned here.
struct Registry {
  std::unordered_map<const TMDIChild*, ScreenRenderer*> attached;
  std::unordered_map<const TMDIChild*, std::unique_ptr<ScreenRenderer>> detached;
};

// The window asked for last and its renderer: the drawing code asks for the
// same one many times per element. Forgotten whenever a renderer comes or
// goes.
constinit const TMDIChild* last_window = nullptr;
constinit ScreenRenderer* last_renderer = nullptr;
void ForgetLast() { last_window = nullptr, last_renderer = nullptr; }
// A repaint worker's renderer, on the worker's thread.
constinit thread_local ScreenRenderer* worker_renderer = nullptr;

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// A surface's canvas where the raster canvas is linked into the program.
// A program that never draws pixels (a converter writing PDF files) leaves
// it out: its windows' renderers carry only the pen state and the display
// list, on a canvas that draws nothing.
platform::Canvas& SurfaceCanvas(platform::Bitmap& surface,
                                std::unique_ptr<platform::Canvas>& pen_only) {
  if (&platform::BitmapCanvas != nullptr) return platform::BitmapCanvas(surface);
  pen_only = std::make_unique<PenOnlyCanvas>(surface.Width(), surface.Height());
  return *pen_only;
}

}  // namespace

void AttachRenderer(TMDIChild& window, ScreenRenderer& renderer) {
  auto& reg = TheRegistry();
  ForgetLast();
  reg.detached.erase(&window);
  reg.attached[&window] = &renderer;
}

ScreenSwitches& MainScreenSwitches() {
  static ScreenSwitches switches;
  return switches;
}

ToolSwitches& MainToolSwitches() {
  static ToolSwitches switches;
  return switches;
}

ScreenRenderer::ScreenRenderer(TMDIChild& window, std::unique_ptr<platform::Bitmap> own_surface)
    : Window(window), PenColor(&window.PenColor), PenLineType(&window.PenLineType),
      PenWidth(&window.PenWidth), WindowCanvas(nullptr), Canvas(nullptr), offscreen_(nullptr),
      own_surface_(std::move(own_surface)) {
  WindowCanvas = &SurfaceCanvas(*own_surface_, pen_only_);
  Canvas = WindowCanvas;
}

ScreenRenderer::~ScreenRenderer() {
  if (last_renderer == this) ForgetLast();
  if (!connected_) return;
  auto& reg = TheRegistry();
  auto it = reg.attached.find(&Window);
  if (it != reg.attached.end() && it->second == this) reg.attached.erase(it);
  Window.Hooks.RedrawElement = nullptr;
  Window.Hooks.RepaintPage = nullptr;
  Window.Hooks.DrawNewElement = nullptr;
}

WorkerRendererScope::WorkerRendererScope(ScreenRenderer& worker) { worker_renderer = &worker; }
WorkerRendererScope::~WorkerRendererScope() { worker_renderer = nullptr; }

ScreenRenderer& RendererOf(TMDIChild& window) {
  if (worker_renderer && &worker_renderer->Window == &window) [[unlikely]]
    return *worker_renderer;
  if (last_window == &window) return *last_renderer;
  auto& reg = TheRegistry();
  ScreenRenderer* found;
  if (auto it = reg.attached.find(&window); it != reg.attached.end()) {
    found = it->second;
  } else {
    auto& slot = reg.detached[&window];
    if (!slot) slot.reset(new ScreenRenderer(window, std::make_unique<platform::Bitmap>(16, 16)));
    found = slot.get();
  }
  last_window = &window;
  last_renderer = found;
  return *found;
}

const ScreenRenderer& RendererOf(const TMDIChild& window) {
  return RendererOf(const_cast<TMDIChild&>(window));
}

}  // namespace qz
