#include "render/render_state.h"

#include <algorithm>

#include "document/erase_redraw.h"
#include "document/mdi_child.h"
#include "platform/application.h"
#include "render/element_redraw.h"
#include "render/page_repaint.h"
#include "render/screen_pen.h"

// The parts of a window's renderer that only a window shown on a screen
// uses: the renderer a window's surface attaches (with the repaint and
// redraw hooks it connects), its repaint image and its repaint workers.
namespace qz {

ScreenRenderer::ScreenRenderer(TMDIChild& window, platform::Canvas& windowCanvas,
                               platform::Bitmap* offscreen)
    : Window(window), PenColor(&window.PenColor), PenLineType(&window.PenLineType),
      PenWidth(&window.PenWidth), WindowCanvas(&windowCanvas), Canvas(&windowCanvas),
      offscreen_(offscreen) {
  AttachRenderer(window, *this);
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

}  // namespace qz
