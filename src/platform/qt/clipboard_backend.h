#pragma once
// The desktop clipboard through QClipboard: text as UTF-8 outside, CP932
// inside; images as QImage outside, Bitmap inside.
#include "platform/clipboard.h"

namespace platform::qt {

class QtClipboardBackend : public ClipboardBackend {
 public:
  bool HasText() override;
  std::string Text() override;
  void SetText(const std::string& cp932) override;
  bool HasImage() override;
  std::shared_ptr<Bitmap> Image() override;
  void SetImage(std::shared_ptr<Bitmap> image) override;
};

}  // namespace platform::qt
