#include "shell/files/cad_open_dialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "appstate/settings_state.h"
#include "files/cadpanel/cad_panel.h"
#include "platform/canvas.h"
#include "platform/control.h"
#include "platform/paths.h"
#include "shell/files/cad_picture_preview.h"
#include "shell/files/incoming_files.h"

namespace qz {

namespace {

std::string LowerExtension(const std::string& path) {
  std::string ext = platform::ExtractFileExt(path);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool IsFile(const std::string& path) {
  if (!platform::FileExists(path)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(platform::ResolvePath(path)), ec);
}

}  // namespace

bool LoadPreviewByExtension(TCADPanel& panel, const std::string& path) {
  const std::string ext = LowerExtension(path);
  std::string error;  // a preview shows no message
  using Reader = void (*)(TCADPanel&, const std::string&, std::string&);
  struct Entry {
    const char* ext;
    Reader read;
  };
  static const Entry kReaders[] = {
      {".ra8", [](TCADPanel& p, const std::string& f, std::string& e) { p.LoadRa8Preview(f, e); }},
      {".ro7", [](TCADPanel& p, const std::string& f, std::string& e) { p.LoadRo7Preview(f, e); }},
      {".do4", [](TCADPanel& p, const std::string& f, std::string& e) { p.LoadDo4Preview(f, true, e); }},
      {".qzs", [](TCADPanel& p, const std::string& f, std::string&) { p.LoadSymbolV1V2(f); }},
      {".qs7", [](TCADPanel& p, const std::string& f, std::string&) { p.LoadSymbolV7(f); }},
      {".zp1", [](TCADPanel& p, const std::string& f, std::string& e) { p.LoadZeprinDrawing(f, e); }},
      {".zps", [](TCADPanel& p, const std::string& f, std::string&) { p.LoadZeprinSymbol(f); }},
      {".dxf", [](TCADPanel& p, const std::string& f, std::string& e) { p.LoadDxf(f, e); }},
      {".jww", [](TCADPanel& p, const std::string& f, std::string& e) { p.LoadJww(f, e); }},
  };
  for (const Entry& entry : kReaders) {
    if (ext != entry.ext) continue;
    panel.ClearEntities();
    entry.read(panel, path, error);
    panel.FitToExtents();
    return true;
  }
  return false;
}

TCADOpenDialog::TCADOpenDialog(platform::Component* owner) : platform::OpenDialog(owner) { SidePreview = this; }

TCADOpenDialog::~TCADOpenDialog() = default;

bool TCADOpenDialog::Execute() {
  const SettingsState& s = Settings();
  if (!s.TitleFolder.empty()) TitlePath = s.TitleFolderPath("");
  if (!s.SymbolFolder.empty()) SymbolPath = s.SymbolFolderPath("");
  return platform::OpenDialog::Execute();
}

void TCADOpenDialog::PreviewShown(int width, int height) {
  panel_ = std::make_unique<TCADPanel>();
  panel_->Color = Color;
  panel_->TitlePath = TitlePath;
  panel_->SymbolPath = SymbolPath;
  width_ = width, height_ = height;
  panel_->Resize(width, height);
}

void TCADOpenDialog::PreviewClosed() {
  panel_.reset();
  picture_.reset();
}

bool TCADOpenDialog::PreviewSelect(const std::string& path) {
  // A folder, a name that is no file or an extension no preview reads
  // leaves the preview as it was.
  if (!panel_ || !IsFile(path)) return false;
  // A file File > Open would refuse (larger than the readers hold) is not
  // read for its picture either: the dialog would stand still meanwhile.
  if (IncomingFileRefusal(path) != IncomingRefusal::None) return false;
  if (CadPicturePreview::Handles(path)) return CadPicturePreview::Select(picture_, path);
  const bool loaded = LoadPreviewByExtension(*panel_, path);
  if (loaded) picture_.reset();
  return loaded;
}

void TCADOpenDialog::PreviewPaint(platform::Canvas& canvas, int width, int height) {
  if (!panel_) return;
  if (picture_) {
    picture_->Paint(canvas, width, height, Color);
    return;
  }
  if (width != width_ || height != height_) {
    width_ = width, height_ = height;
    panel_->Resize(width, height);
    panel_->FitToExtents();
  }
  panel_->Paint(canvas);
}

bool TCADOpenDialog::PreviewMouse(const PaneMouse& e) {
  if (!panel_) return false;
  const bool middle = e.button == platform::MouseButton::mbMiddle;
  if (picture_) {
    // A DWG or DWF drawing: the library's picture takes the panel's mouse.
    switch (e.kind) {
      case PaneMouse::Down: picture_->MouseDown(middle, e.x, e.y); return false;
      case PaneMouse::Move: return picture_->MouseMove(e.x, e.y);
      case PaneMouse::Up: picture_->MouseUp(middle); return false;
      case PaneMouse::Wheel: return picture_->MouseWheel(e.delta, e.x, e.y);
      case PaneMouse::Menu:
        if (e.item != 0) return false;
        picture_->FitAgain();
        return true;
    }
    return false;
  }
  switch (e.kind) {
    case PaneMouse::Down: panel_->MouseDown(middle, e.x, e.y); return false;
    case PaneMouse::Move: return panel_->MouseMove(e.x, e.y);
    case PaneMouse::Up: panel_->MouseUp(middle); return false;
    case PaneMouse::Wheel: {
      // A notch of the wheel reaches the panel as the two notifications
      // it counts, so that every notch zooms once.
      bool zoomed = false, second = false;
      panel_->MouseWheel(e.delta, e.x, e.y, zoomed);
      panel_->MouseWheel(e.delta, e.x, e.y, second);
      return zoomed || second;
    }
    case PaneMouse::Menu:
      if (e.item != 0) return false;
      panel_->FitToExtents();  // AutoScale: fit, then paint
      return true;
  }
  return false;
}

std::string TCADOpenDialog::PreviewHint() const {
  if (picture_) return picture_->Hint;
  return panel_ ? panel_->Hint : std::string();
}

int TCADOpenDialog::PreviewCursor() const {
  const bool panning = picture_ ? picture_->Panning : panel_ && panel_->Panning;
  return panning ? platform::crSizeAll : platform::crDefault;
}

std::vector<std::string> TCADOpenDialog::PreviewMenu() const { return {TCADPanel::kPopupCaption}; }

}  // namespace qz
