#include "shell/files/cad_open_dialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "appstate/language_table.h"
#include "appstate/settings_state.h"
#include "files/cadpanel/cad_panel.h"
#include "platform/canvas.h"
#include "platform/control.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "shell/files/cad_picture_preview.h"
#include "files/incoming_refusal.h"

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

namespace {

using PreviewReader = void (*)(TCADPanel&, const std::string&, std::string&);
struct PreviewEntry {
  const char* ext;
  PreviewReader read;
};
const PreviewEntry kPreviewReaders[] = {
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

const PreviewEntry* PreviewReaderOf(const std::string& path) {
  const std::string ext = LowerExtension(path);
  for (const PreviewEntry& entry : kPreviewReaders)
    if (ext == entry.ext) return &entry;
  return nullptr;
}

// The largest file the preview reads: what the readers take in well under
// a second (File > Open reads up to a gigabyte, for a drawing the user chose).
constexpr std::uintmax_t kMaxPreviewBytes = std::uintmax_t{64} << 20;

}  // namespace

bool LoadPreviewByExtension(TCADPanel& panel, const std::string& path) {
  const PreviewEntry* entry = PreviewReaderOf(path);
  if (!entry) return false;
  std::string error;  // a preview shows no message
  panel.ClearEntities();
  entry->read(panel, path, error);
  panel.FitToExtents();
  return true;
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
  if (IncomingFileRefusal(path) == IncomingRefusal::NotAFile) return false;
  // A preview is a glance while the user moves over the files: a file
  // larger than one reads in a moment is not read at all (the dialog would
  // stand still meanwhile); the pane says why it shows nothing.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(platform::ResolvePath(path), ec);
  if (!ec && size > kMaxPreviewBytes) {
    if (!CadPicturePreview::Handles(path) && !PreviewReaderOf(path)) return false;
    picture_.reset();
    notice_ = GetLangText(0x4F0A8, platform::Jp("ファイルが大きすぎるためプレビューを表示しません。"));
    return true;
  }
  bool loaded = false;
  if (CadPicturePreview::Handles(path)) {
    loaded = CadPicturePreview::Select(picture_, path);
  } else {
    loaded = LoadPreviewByExtension(*panel_, path);
    if (loaded) picture_.reset();
  }
  if (loaded) notice_.clear();
  return loaded;
}

void TCADOpenDialog::PreviewPaint(platform::Canvas& canvas, int width, int height) {
  if (!panel_) return;
  if (!notice_.empty()) {
    canvas.Brush.Color = Color;
    canvas.FillRect({0, 0, width, height});
    canvas.Font.Color = Color == platform::clBlack ? platform::clWhite : platform::clBlack;
    const int w = canvas.TextWidth(notice_);
    canvas.TextOut(std::max(2, (width - w) / 2), height / 2 - canvas.TextHeight(notice_) / 2, notice_);
    return;
  }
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
