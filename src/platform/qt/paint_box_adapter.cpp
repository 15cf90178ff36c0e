#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/application.h"
#include "platform/graphic_controls.h"
#include "platform/qt/adapter.h"
#include "platform/raster_canvas.h"

namespace platform::qt {
namespace {

class PaintBoxWidget;
// The drawing surfaces alive, for showing what was drawn on them outside
// their paint events.
std::vector<PaintBoxWidget*>& LiveBoxes() {
  static std::vector<PaintBoxWidget*> boxes;
  return boxes;
}

// The drawing surface: a screen-sized backing image with a raster canvas.
// OnPaint and everything drawn outside it (XOR rubber bands) go into the
// image; the widget only shows the image.
class PaintBoxWidget : public QWidget {
 public:
  PaintBoxWidget(PaintBox& box, QWidget* parent) : QWidget(parent), box_(box) {
    int w = std::max(Screen::Width(), 1), h = std::max(Screen::Height(), 1);
    backing_ = QImage(w, h, QImage::Format_RGB32);
    backing_.fill(Qt::white);
    canvas_ = std::make_unique<RasterCanvas>(backing_);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    LiveBoxes().push_back(this);
  }
  ~PaintBoxWidget() override {
    auto& boxes = LiveBoxes();
    boxes.erase(std::remove(boxes.begin(), boxes.end(), this), boxes.end());
    if (box_.GetCanvas() == canvas_.get()) box_.SetCanvas(nullptr);
  }
  // Asks for a paint when the image changed since it was last shown; an
  // unchanged image is not shown again (an idle window costs nothing).
  // Asked once per change: a surface that Qt does not paint (a drawing
  // window wholly behind a maximised one, a minimised main window) would
  // otherwise be asked again after every turn of the event loop, each
  // request waking the loop at once for the next, and the program would
  // spin at full load until the surface came into sight again. Once in
  // sight, Qt paints it, and the paint shows the whole image.
  void ShowOutsideDrawing() {
    const std::uint64_t drawn = canvas_->DrawCount();
    if (!isVisible() || drawn == shown_ || drawn == asked_) return;
    asked_ = drawn;
    update();
  }
  Canvas* canvas() { return canvas_.get(); }
  void RequestRepaint() {
    needs_paint_ = true;
    update();
  }
  const QImage& backing() const { return backing_; }

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (needs_paint_) {
      needs_paint_ = false;
      if (box_.OnPaint) box_.OnPaint(&box_);
    }
    QPainter p(this);
    p.drawImage(e->rect(), backing_, e->rect());
    shown_ = canvas_->DrawCount();
  }

 private:
  PaintBox& box_;
  QImage backing_;
  std::unique_ptr<RasterCanvas> canvas_;
  bool needs_paint_ = true;
  std::uint64_t shown_ = ~std::uint64_t{0};
  // The drawing a paint was last asked for outside a paint event.
  std::uint64_t asked_ = ~std::uint64_t{0};
};

class PaintBoxAdapter : public ControlAdapter {
 public:
  PaintBoxAdapter(Control& c, QWidget* parent)
      : ControlAdapter(c, new PaintBoxWidget(static_cast<PaintBox&>(c), parent)) {
    auto& box = static_cast<PaintBox&>(c);
    auto* w = static_cast<PaintBoxWidget*>(Widget());
    box.SetCanvas(w->canvas());
    QPointer<QWidget> guard(w);
    box.invalidate_hook = [guard, w] {
      if (guard) w->RequestRepaint();
    };
    box.flush_hook = [guard] {
      if (guard) guard->repaint();
    };
    RouteInput(w, true, true);
  }
  ~PaintBoxAdapter() override {
    auto& box = static_cast<PaintBox&>(GetControl());
    box.invalidate_hook = nullptr;
    box.flush_hook = nullptr;
  }
};

}  // namespace

void ShowPaintBoxDrawing() {
  for (PaintBoxWidget* w : LiveBoxes()) w->ShowOutsideDrawing();
}

std::unique_ptr<ControlAdapter> MakePaintBoxAdapter(Control& c, QWidget* parent) {
  return std::make_unique<PaintBoxAdapter>(c, parent);
}

}  // namespace platform::qt
