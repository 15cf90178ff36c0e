#include "platform/clipboard.h"

namespace platform {

namespace {
// The clipboard inside the program, used when no widgetset runs.
class HeadlessClipboard : public ClipboardBackend {
 public:
  bool HasText() override { return has_text_; }
  std::string Text() override { return text_; }
  void SetText(const std::string& cp932) override {
    text_ = cp932;
    has_text_ = true;
    image_.reset();
  }
  bool HasImage() override { return image_ != nullptr; }
  std::shared_ptr<Bitmap> Image() override { return image_; }
  void SetImage(std::shared_ptr<Bitmap> image) override {
    image_ = std::move(image);
    has_text_ = false;
    text_.clear();
  }

 private:
  bool has_text_ = false;
  std::string text_;
  std::shared_ptr<Bitmap> image_;
};

HeadlessClipboard& Headless() {
  static HeadlessClipboard c;
  return c;
}

ClipboardBackend* g_backend = nullptr;
}  // namespace

void SetClipboardBackend(ClipboardBackend* backend) { g_backend = backend; }

ClipboardBackend& Clipboard() { return g_backend ? *g_backend : Headless(); }

}  // namespace platform
