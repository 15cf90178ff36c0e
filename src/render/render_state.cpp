#include "render/render_state.h"

#include <algorithm>
#include <unordered_map>

#include "document/erase_redraw.h"
#include "document/mdi_child.h"
#include "platform/application.h"
#include "render/element_redraw.h"
#include "render/page_repaint.h"
#include "render/screen_pen.h"

namespace qz {

namespace {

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

}  // namespace

ScreenSwitches& MainScreenSwitches() {
  static ScreenSwitches switches;
  return switches;
}

ToolSwitches& MainToolSwitches() {
  static ToolSwitches switches;
  return switches;
}

ScreenRenderer::ScreenRenderer(TMDIChild& window, platform::Canvas& windowCanvas,
                               platform::Bitmap* offscreen)
    : Window(window), PenColor(&window.PenColor), PenLineType(&window.PenLineType),
      PenWidth(&window.PenWidth), WindowCanvas(&windowCanvas), Canvas(&windowCanvas),
      offscreen_(offscreen) {
  auto& reg = TheRegistry();
  ForgetLast();
  reg.detached.erase(&window);
  reg.attached[&window] = this;
  window.Hooks.RedrawElement = [](TMDIChild& w, int index, int colour, int highlight) {
    RedrawElement(w, index, colour, highlight != 0);
  };
  window.Hooks.RepaintPage = [](TMDIChild& w, int flag) { RepaintPage(w, flag != 0); };
  window.Hooks.DrawNewElement = [](TMDIChild& w, int index) {
    if (index < 0 || index >= w.ElementCount) return false;
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
    RendererOf(w).Canvas->Pen.Mode = platform::TPenMode::pmCopy;
    SetDrawPen(w, e.Color, e.LineType, e.Width);
    return DrawElementShape(w, e) > 0;
  };
  SetRedrawUnderFunction(&RedrawUnderImages);
  connected_ = true;
}

ScreenRenderer::ScreenRenderer(TMDIChild& window, std::unique_ptr<platform::Bitmap> own_surface)
    : Window(window), PenColor(&window.PenColor), PenLineType(&window.PenLineType),
      PenWidth(&window.PenWidth), WindowCanvas(nullptr), Canvas(nullptr), offscreen_(nullptr),
      own_surface_(std::move(own_surface)) {
  WindowCanvas = &own_surface_->GetCanvas();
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

platform::Bitmap& ScreenRenderer::OffscreenImage() {
  if (offscreen_) {
    // The main window's screen-sized image is made by the first repaint
    // that needs it, not at start-up: a program idling without a drawing
    // holds no screenful of pixels.
    if (offscreen_->Width() == 0 || offscreen_->Height() == 0) {
      const platform::TRect r = WindowCanvas->ClipRect();
      offscreen_->SetSize(std::max(platform::Screen::Width(), r.Width()),
                          std::max(platform::Screen::Height(), r.Height()));
    }
    return *offscreen_;
  }
  if (!own_offscreen_) own_offscreen_ = std::make_unique<platform::Bitmap>();
  const platform::TRect r = WindowCanvas->ClipRect();
  if (own_offscreen_->Width() != r.Width() || own_offscreen_->Height() != r.Height())
    own_offscreen_->SetSize(r.Width(), r.Height());
  return *own_offscreen_;
}

ScreenRenderer& ScreenRenderer::RepaintWorker(std::size_t i, int width, int height) {
  while (workers_.size() <= i) {
    std::unique_ptr<ScreenRenderer> worker(
        new ScreenRenderer(Window, std::make_unique<platform::Bitmap>(width, height)));
    worker->PenColor = &worker->own_pen_[0];
    worker->PenLineType = &worker->own_pen_[1];
    worker->PenWidth = &worker->own_pen_[2];
    workers_.push_back(std::move(worker));
  }
  ScreenRenderer& w = *workers_[i];
  platform::Bitmap& image = *w.own_surface_;
  if (!w.worker_image_cleared_ || image.Width() != width || image.Height() != height) {
    image.SetSize(width, height);
    std::fill(image.Bits(), image.Bits() + static_cast<std::size_t>(image.Width()) * image.Height(), 0u);
    w.worker_image_cleared_ = true;
  }
  return w;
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
