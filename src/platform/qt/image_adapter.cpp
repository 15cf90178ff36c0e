#include <QPainter>
#include <QWidget>

#include "platform/bitmap.h"
#include "platform/graphic_controls.h"
#include "platform/qt/adapter.h"
#include "platform/qt/bitmap_image.h"

namespace platform::qt {
namespace {

class ImageWidget : public QWidget {
 public:
  ImageWidget(Image& image, QWidget* parent) : QWidget(parent), image_(image) {}
  void Refresh() {
    picture_ = image_.Picture() ? ToQImage(*image_.Picture()) : QImage();
    update();
  }
 protected:
  void paintEvent(QPaintEvent*) override {
    if (picture_.isNull()) return;
    QPainter p(this);
    if (image_.Stretch()) {
      p.drawImage(rect(), picture_);
    } else if (image_.Center()) {
      p.drawImage((width() - picture_.width()) / 2, (height() - picture_.height()) / 2, picture_);
    } else {
      p.drawImage(0, 0, picture_);
    }
  }
 private:
  Image& image_;
  QImage picture_;
};

class ImageAdapter : public ControlAdapter {
 public:
  ImageAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new ImageWidget(static_cast<Image&>(c), parent)) {
    RouteInput(Widget(), true, false);
  }
  void SyncKind() override { static_cast<ImageWidget*>(Widget())->Refresh(); }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeImageAdapter(Control& c, QWidget* parent) {
  return std::make_unique<ImageAdapter>(c, parent);
}

}  // namespace platform::qt
