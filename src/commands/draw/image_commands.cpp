#include "commands/draw/image_commands.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <span>
#include <string>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "commands/command_protocol.h"
#include "commands/draw/draw_command_state.h"
#include "commands/draw_steps.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/binary_stream.h"
#include "platform/bitmap.h"
#include "platform/bmp_codec.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/jpeg_codec.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "render/render_state.h"
#include "render/rubber_band.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskImagePosition = 0x171a10,
  kTextChooseImageFile = 0x171a20,
  kMsgImageUnreadable = 0x171a30,
  kPickImageToMove = 0x171b10,
  kAskImageDestination = 0x171b20,
  kPickImageToChangeFile = 0x171c10,
  kTextChooseNewImageFile = 0x171c20,
  kPickImageToResize = 0x171d10,
  kAskImageCorner = 0x171d20,
  kPickImageToScale = 0x171e10,
  kAskImageOppositeSide = 0x171e20,
  kTextImageFileFilter = 0x172a21,
};

constexpr std::uint32_t kImagePick = PM_CURRENT_LAYER | PM_IMAGE;
constexpr std::uint32_t kInsertPick = 0x3F;
constexpr std::uint32_t kPointPick = 0x33F;
constexpr int kErase = 17;
constexpr std::size_t kBmpHeaders = 14 + 40;
constexpr std::size_t kOs2Headers = 14 + 12;

tgDPoint& g_insert = DrawState().image.g_insert;

std::string UpperExtension(std::string_view path) {
  std::string ext = platform::ExtractFileExt(path);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return ext;
}

std::int32_t I32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(v);
}

std::int32_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// The picture the user chooses in the open-picture dialog (starting at
// `name`); nothing when the dialog is left.
bool ChoosePicture(const std::string& name, std::string& path) {
  platform::OpenDialog dialog(nullptr);
  dialog.FileName = name;
  dialog.InitialDir = "";
  dialog.Filter = GetLangText(kTextImageFileFilter, platform::Jp("画像ファイル(*.bmp;*.jpg;*.jpeg)|*.bmp;*.jpg;*.jpeg|全てのファイル (*.*)|*.*"));
  dialog.DefaultExt = "BMP";
  if (!dialog.Execute()) return false;
  path = dialog.FileName;
  return true;
}

// The information of a chosen picture: another format only beeps, a
// picture that cannot be read is reported.
bool ChosenPictureInfo(const std::string& path, PictureInfo& info) {
  if (!IsPictureExtension(path)) {
    platform::Beep();
    return false;
  }
  if (ReadPictureInfo(path, info)) return true;
  ShowDrawError(kMsgImageUnreadable, "画像ファイルを読み込めません。");
  return false;
}

// The image of an image step, or -1 after a beep; it becomes the edited element.
int TakeImage(TMDIChild& w, int event) {
  const tgDrawBase* e = event == CE_PICK ? PickedElement(w) : nullptr;
  if (!e || e->Kind != EK_IMAGE) {
    platform::Beep();
    return -1;
  }
  w.MovingElement = w.PickState;
  return w.PickState;
}

tgDrawBase* Edited(TMDIChild& w) {
  const int i = w.MovingElement;
  if (i < 0 || i >= w.ElementCount || w.Elements[static_cast<std::size_t>(i)].Kind != EK_IMAGE)
    return nullptr;
  return &w.Elements[static_cast<std::size_t>(i)];
}

// A corner point (events 2, 3 and a snapped pick; a typed pair beeps).
bool TakeCorner(TMDIChild& w, int event, tgDPoint& p) {
  if (event == CE_VALUE) {
    platform::Beep();
    return false;
  }
  return TakePoint(w, event, p);
}

template <class Change>
void ChangeImage(TMDIChild& w, Change change) {
  const int index = w.MovingElement;
  if (w.PushUndo(UO_CHANGED, index)) w.EndUndoStep();
  RedrawElementOf(w, index, kErase);
  tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  change(e.Image);
  RedrawElementOf(w, index, e.Color);
  w.Modified = 1;
  CommandStep(w, CE_START);
}

void AskImage(TMDIChild& w, int prompt) {
  ShowPrompt(w, prompt);
  SetInputMode(w, kImagePick, 0);
  Step() = 1;
}

}  // namespace

bool IsPictureExtension(std::string_view path) {
  const std::string ext = UpperExtension(path);
  return ext == ".BMP" || ext == ".JPG" || ext == ".JPEG";
}

bool PictureInfoFromBytes(std::string_view path, std::string_view bytes, PictureInfo& info) {
  const std::string ext = UpperExtension(path);
  PictureInfo got;
  if (ext == ".BMP") {
    if (bytes.size() >= kOs2Headers && I32(bytes, 14) == 12) {
      // An OS/2 header: 16-bit sizes and no resolution.
      got.Width = U16(bytes, 18);
      got.Height = U16(bytes, 20);
    } else {
      if (bytes.size() < kBmpHeaders) return false;
      got.Width = I32(bytes, 18);
      const std::int32_t height = I32(bytes, 22);
      if (height == INT32_MIN) return false;
      got.Height = std::abs(height);  // top-down pictures store a negative height
      // Pixels per metre to whole dots per inch, then the range check.
      const auto dpi = static_cast<std::int32_t>(I32(bytes, 38) * 0.001 * 25.4);
      got.Dpi = dpi < 10 || dpi > 10000 ? 96 : dpi;
    }
    // The headers give the size; the pixels must be there as well, or the
    // picture would be drawn from pixels the file does not hold.
    platform::Bitmap picture;
    if (!platform::ReadBmp(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                           picture, nullptr))
      return false;
  } else if (ext == ".JPG" || ext == ".JPEG") {
    platform::Bitmap picture;
    std::string error;
    if (!platform::ReadJpeg(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                            picture, &error))
      return false;
    got.Width = picture.Width();
    got.Height = picture.Height();
  } else {
    return false;
  }
  if (got.Width <= 0 || got.Height <= 0) return false;
  info = got;
  return true;
}

bool ReadPictureInfo(std::string_view path, PictureInfo& info) {
  std::string bytes;
  if (!IsPictureExtension(path) || !platform::LoadFileBytes(path, bytes)) return false;
  return PictureInfoFromBytes(path, bytes, info);
}

void InsertImageCommand(TMDIChild& w, int event) {
  if (Step() == 0) {
    ShowPrompt(w, kAskImagePosition);
    SetInputMode(w, kInsertPick, kPointInputFlags);
    Step() = 1;
    return;
  }
  if (!TakePoint(w, event, g_insert)) return;
  ShowPrompt(w, kTextChooseImageFile);
  std::string path;
  PictureInfo info;
  if (ChoosePicture("", path) && ChosenPictureInfo(path, info)) {
    const double k = 25.4 / info.Dpi;
    RecordSingle(w, w.AddImage(g_insert.x, g_insert.y, g_insert.x + info.Width * k,
                               g_insert.y + info.Height * k, info.Dpi, info.Width, info.Height,
                               path, 1));
  }
  CommandStep(w, CE_START);
}

void MoveImageCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      AskImage(w, kPickImageToMove);
      return;
    case 1:
      if (TakeImage(w, event) < 0) return;
      ShowPrompt(w, kAskImageDestination);
      SetInputMode(w, kPointPick, kPointInputFlags);
      Step() = 2;
      return;
    case 2: {
      tgDPoint p{};
      if (!Edited(w)) return CommandStep(w, CE_START);
      if (!TakePoint(w, event, p)) return;
      ChangeImage(w, [p](ImageBody& i) {
        const double dx = p.x - i.X1, dy = p.y - i.Y1;
        i.X1 += dx, i.X2 += dx, i.Y1 += dy, i.Y2 += dy;
      });
      return;
    }
    default:
      return;
  }
}

void ChangeImageFileCommand(TMDIChild& w, int event) {
  if (Step() == 0) return AskImage(w, kPickImageToChangeFile);
  const int index = TakeImage(w, event);
  if (index < 0) return;
  ShowPrompt(w, kTextChooseNewImageFile);
  std::string path;
  PictureInfo info;
  if (ChoosePicture(w.ElementString(w.Elements[static_cast<std::size_t>(index)].Str1), path) &&
      ChosenPictureInfo(path, info)) {
    const std::int32_t str = w.AppendString(path);
    ChangeImage(w, [&](ImageBody& i) {
      i.Dpi = info.Dpi;
      i.WidthPx = info.Width;
      i.HeightPx = info.Height;
    });
    w.Elements[static_cast<std::size_t>(index)].Str1 = str;
    RedrawElementOf(w, index, w.Elements[static_cast<std::size_t>(index)].Color);
    return;
  }
  CommandStep(w, CE_START);
}

void ResizeImageCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      AskImage(w, kPickImageToResize);
      return;
    case 1: {
      const int index = TakeImage(w, event);
      if (index < 0) return;
      const ImageBody& i = w.Elements[static_cast<std::size_t>(index)].Image;
      ShowPrompt(w, kAskImageCorner);
      SetInputMode(w, kPointPick, kPointInputFlags);
      RubberBox(w, i.X1, i.Y1, RB_START | RB_DRAW);
      Step() = 2;
      return;
    }
    case 2: {
      const tgDrawBase* e = Edited(w);
      if (!e) return CommandStep(w, CE_START);
      tgDPoint p{};
      if (!TakeCorner(w, event, p)) return;
      if (!(p.x > e->Image.X1 && p.y > e->Image.Y1)) {
        platform::Beep();
        return;
      }
      EraseRubberBand(w);
      ChangeImage(w, [p](ImageBody& i) {
        i.X2 = p.x;
        i.Y2 = p.y;
      });
      return;
    }
    default:
      return;
  }
}

void ScaleImageCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      AskImage(w, kPickImageToScale);
      return;
    case 1: {
      const int index = TakeImage(w, event);
      if (index < 0) return;
      const ImageBody& i = w.Elements[static_cast<std::size_t>(index)].Image;
      ShowPrompt(w, kAskImageOppositeSide);
      SetInputMode(w, kPointPick, kPointInputFlags);
      RendererOf(w).ImageAspect =
          i.WidthPx > 0 ? static_cast<double>(i.HeightPx) / static_cast<double>(i.WidthPx) : 1.0;
      RubberImageBox(w, i.X1, i.Y1, RB_START | RB_DRAW);
      Step() = 2;
      return;
    }
    case 2: {
      const tgDrawBase* e = Edited(w);
      if (!e) return CommandStep(w, CE_START);
      tgDPoint p{};
      if (!TakeCorner(w, event, p)) return;
      if (!(p.x > e->Image.X1 && p.y > e->Image.Y1)) {
        platform::Beep();
        return;
      }
      EraseRubberBand(w);
      const double a = RendererOf(w).ImageAspect;
      ChangeImage(w, [p, a](ImageBody& i) {
        const double dx = p.x - i.X1, dy = p.y - i.Y1;
        if (a > dy / dx) {
          i.X2 = p.x;
          i.Y2 = i.Y1 + dx * a;
        } else {
          i.Y2 = p.y;
          i.X2 = i.X1 + dy / a;
        }
      });
      return;
    }
    default:
      return;
  }
}

}  // namespace qz
