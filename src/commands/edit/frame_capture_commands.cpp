#include "commands/edit/frame_capture_commands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/settings_state.h"
#include "appstate/text_utils.h"
#include "appstate/window_seams.h"
#include "commands/command_protocol.h"
#include "commands/command_table.h"
#include "commands/draw_steps.h"
#include "commands/edit/edit_command_state.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "files/title_frame_file.h"
#include "platform/binary_stream.h"
#include "platform/bitmap.h"
#include "platform/bmp_codec.h"
#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/jpeg_codec.h"
#include "platform/paths.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "render/rubber_band.h"
#include "render/view_transform.h"

namespace qz {

namespace {

constexpr int kFrameMovePrompt = 0x172010;
constexpr int kFrameNamePrompt = 0x172110;
constexpr int kFrameReplaceTitle = 0x172130;
constexpr int kFrameSaveFailed = 0x172140;
constexpr int kCaptureFirstPrompt = 0x172210;
constexpr int kCaptureSecondPrompt = 0x172220;
constexpr int kCaptureWhereText = 0x172230;
constexpr int kCaptureClipboardText = 0x172240;
constexpr int kCaptureBmpText = 0x172250;
constexpr int kCaptureJpgText = 0x172260;
constexpr int kCaptureCancelText = 0x172270;
constexpr int kCaptureMonoText = 0x172280;
constexpr int kCaptureReplaceText = 0x172290;

constexpr int kEraseColour = 17;
constexpr int kTitleColour = 19;
constexpr int kJpegQuality = 90;

enum CaptureResult : int { kToClipboard = 100, kToBmp = 101, kToJpg = 102, kCancel = 103 };

// A capture point: a snapped or free click, or the snap point of a pick.
bool TakeCapturePoint(TMDIChild& w, int event, tgDPoint& p) {
  if (event == CE_VALUE) {
    platform::Beep();
    return false;
  }
  return TakePoint(w, event, p);
}

// Writes `bitmap` as a BMP or JPEG file chosen by the user; nothing when the
// dialog is left or the user keeps an existing file.
void SaveCapture(const platform::Bitmap& bitmap, bool jpeg) {
  platform::SaveDialog dialog(nullptr);
  dialog.Filter = jpeg ? "JPG Format (*.JPG)|*.JPG" : "BMP Format (*.BMP)|*.BMP";
  dialog.DefaultExt = jpeg ? "JPG" : "BMP";
  if (!dialog.Execute()) return;
  const std::string path = dialog.FileName;
  if (platform::FileExists(path) &&
      platform::MessageBox(path + "\n" + GetLangText(kCaptureReplaceText), MainState().TitleText,
                           platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) !=
          platform::IDYES)
    return;
  std::vector<std::uint8_t> bytes;
  if (jpeg) {
    std::string error;
    if (!platform::WriteJpeg(bitmap, kJpegQuality, bytes, &error)) {
      ShowErrorText(error);
      return;
    }
  } else {
    bytes = platform::WriteBmp(bitmap);
  }
  if (!platform::SaveFileBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    ShowErrorText(platform::ExtractFileName(path));
}

// The capture of the window rectangle between two drawing points.
void Capture(TMDIChild& w, tgDPoint a, tgDPoint b) {
  const ScreenPoint pa = WorldToScreen(w, a.x, a.y), pb = WorldToScreen(w, b.x, b.y);
  const int x1 = static_cast<int>(pa.x), y1 = static_cast<int>(pa.y);
  const int x2 = static_cast<int>(pb.x), y2 = static_cast<int>(pb.y);
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  auto bitmap = std::make_shared<platform::Bitmap>(right - left, bottom - top);
  platform::Canvas& screen = *RendererOf(w).WindowCanvas;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) bitmap->SetPixel(x - left, y - top, screen.GetPixel(x, y));
  bitmap->SetPixelFormat(platform::TPixelFormat::pf4bit);

  platform::TaskDialog dialog(nullptr);
  dialog.Caption = MainState().TitleText;
  dialog.Title = GetLangText(kCaptureWhereText);
  dialog.CommonButtons = 0;
  dialog.CommandLinks = true;
  dialog.Icon = platform::tdiInformation;
  dialog.DefaultButton = kToClipboard;
  dialog.Buttons = {{GetLangText(kCaptureClipboardText), kToClipboard},
                    {GetLangText(kCaptureBmpText), kToBmp},
                    {GetLangText(kCaptureJpgText), kToJpg},
                    {GetLangText(kCaptureCancelText), kCancel}};
  dialog.VerificationText = GetLangText(kCaptureMonoText);
  dialog.VerificationChecked = false;
  const int result = dialog.Execute() ? dialog.ModalResult : kCancel;
  if (result >= kToClipboard && result <= kToJpg && dialog.VerificationChecked) bitmap->SetMonochrome(true);
  if (result == kToBmp || result == kToJpg) SaveCapture(*bitmap, result == kToJpg);
  // Whatever was chosen, the clipboard holds the capture as it now is.
  platform::Clipboard().SetImage(bitmap);
}

}  // namespace

void MoveTitleFrameCommand(TMDIChild& w, int event) {
  if (Step() == 0) {
    ShowPrompt(w, kFrameMovePrompt);
    SetInputMode(w, kPointPickMask, kPointInputFlags);
    Step() = 1;
    return;
  }
  tgDPoint p{};
  if (!TakePoint(w, event, p)) return;
  if (w.CurrentPage < 0 || w.CurrentPage >= w.PageCount()) return;
  DrawPageFrame(w, kEraseColour);
  tgPage& page = w.Pages[static_cast<std::size_t>(w.CurrentPage)];
  page.FrameX = p.x;
  page.FrameY = p.y;
  w.ShowPageProperties();
  DrawPageFrame(w, kTitleColour);
  w.Modified = 1;
  CommandStep(w, CE_START);
}

void RegisterTitleFrame(TMDIChild& w, int event) {
  if (Step() == 0) {
    ShowPrompt(w, kFrameNamePrompt);
    SetInputMode(w, PM_SYMBOL, IF_TEXT | IF_SAVE_FILE);
    Step() = 1;
    return;
  }
  std::string path;
  if (event == CE_VALUE && !w.InputText.empty()) {
    path = Settings().TitleFolderPath(w.InputText) + ".WK8";
  } else if (event == CE_FILE && !w.InputText.empty()) {
    path = w.InputText;
    if (platform::ExtractFileExt(path).empty()) path += ".WK8";
  } else {
    platform::Beep();
    return;
  }
  if (platform::FileExists(path) &&
      platform::MessageBox(path, GetLangText(kFrameReplaceTitle),
                           platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK)
    return;
  if (!WriteTitleFrameV8(w, path)) {
    ShowErrorMessage(kFrameSaveFailed);
    return;
  }
  for (std::int32_t i = 0; i < w.ElementCount; ++i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (w.IsDeleted(i) || e.Page != w.CurrentPage) continue;
    if (e.Kind == EK_POINT || e.Kind == EK_LINE || e.Kind == EK_CIRCLE || e.Kind == EK_ARC)
      RedrawElementOf(w, i, e.Color);
  }
  RefreshFrameList();
}

void ScreenCaptureCommand(TMDIChild& w, int event) {
  tgDPoint& first = EditState().capture.first;
  switch (Step()) {
    case 0:
      ShowPrompt(w, kCaptureFirstPrompt);
      SetInputMode(w, PM_FREE_POINT, 0);
      Step() = 1;
      return;
    case 1:
      if (!TakeCapturePoint(w, event, first)) return;
      ShowPrompt(w, kCaptureSecondPrompt);
      RubberBox(w, first.x, first.y, RB_START | RB_DRAW);
      Step() = 2;
      return;
    default: {
      tgDPoint second{};
      if (!TakeCapturePoint(w, event, second)) return;
      if (PointDistance(first.x, first.y, second.x, second.y) < 0.01) {
        platform::Beep();
        return;
      }
      EraseRubberBand(w);
      Capture(w, first, second);
      CommandStep(w, CE_START);
      return;
    }
  }
}

void InstallFrameCaptureCommands() {
  SetStateFunction("MoveTitleFrameCommand", &MoveTitleFrameCommand);
  SetStateFunction("RegisterTitleFrame", &RegisterTitleFrame);
  SetStateFunction("ScreenCaptureCommand", &ScreenCaptureCommand);
}

}  // namespace qz
