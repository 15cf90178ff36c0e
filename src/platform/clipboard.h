#pragma once
// The clipboard: text (CP932) and images. The widgetset installs a backend
// that talks to the desktop; headless, a store inside the program.
#include <memory>
#include <string>

namespace platform {

class Bitmap;

class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  virtual bool HasText() = 0;
  virtual std::string Text() = 0;
  virtual void SetText(const std::string& cp932) = 0;
  virtual bool HasImage() = 0;
  virtual std::shared_ptr<Bitmap> Image() = 0;
  virtual void SetImage(std::shared_ptr<Bitmap> image) = 0;
};

/// Install a backend (null: the headless store). The caller keeps ownership.
void SetClipboardBackend(ClipboardBackend* backend);
ClipboardBackend& Clipboard();

}  // namespace platform
