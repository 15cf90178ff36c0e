#include "shell/dialogs/trace_dialog.h"

#include <filesystem>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/tools/tool_numbers.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/bitmap.h"
#include "platform/busy_cursor.h"
#include "platform/common_dialogs.h"
#include "platform/containers.h"
#include "platform/dialogs.h"
#include "platform/graphic_controls.h"
#include "platform/paths.h"
#include "platform/scroll_box.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "platform/track_bar.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

template <class T>
T* Make(platform::Component* owner, platform::Control* parent, const char* name, int left, int top, int width,
        int height) {
  auto* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

GreyPicture GreyOf(const platform::Bitmap& bmp) {
  GreyPicture g{bmp.Width(), bmp.Height(), {}};
  g.Pixels.resize(static_cast<std::size_t>(g.Width) * g.Height);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(g.Width) * 3);
  for (int r = 0; r < g.Height; ++r) {
    bmp.ReadRow24(r, row.data());
    for (int c = 0; c < g.Width; ++c)
      g.Pixels[static_cast<std::size_t>(r) * g.Width + c] =
          static_cast<std::uint8_t>((row[3 * c] + row[3 * c + 1] + row[3 * c + 2]) / 3);
  }
  return g;
}

std::shared_ptr<platform::Bitmap> BitmapOf(const GreyPicture& g) {
  auto bmp = std::make_shared<platform::Bitmap>(g.Width, g.Height);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(g.Width) * 3);
  for (int r = 0; r < g.Height; ++r) {
    for (int c = 0; c < g.Width; ++c) row[3 * c] = row[3 * c + 1] = row[3 * c + 2] = g.At(c, r);
    bmp->WriteRow24(r, row.data());
  }
  return bmp;
}

}  // namespace

TTraceDlg::TTraceDlg(platform::Component* owner) : platform::Form(owner) {
  SetName("TraceDlg");
  SetPosition(platform::FormPosition::poScreenCenter);
  SetClientSize(773, 533);
  SetShowHint(true);
  SetCaption(platform::Jp("画像トレース"));
  BottomPanel = Make<platform::Panel>(this, this, "BottomPanel", 0, 493, 773, 40);
  BottomPanel->SetAlign(platform::Align::alBottom);
  ScrollBox = Make<platform::ScrollBox>(this, this, "ScrollBox", 0, 0, 773, 493);
  ScrollBox->SetAlign(platform::Align::alClient);
  OriginalView = Make<platform::Image>(this, ScrollBox, "OriginalView", 0, 0, 10, 10);
  OriginalView->SetAutoSize(true);
  OriginalView->SetCenter(true);
  VectorView = Make<platform::Image>(this, ScrollBox, "VectorView", 0, 0, 10, 10);
  VectorView->SetCenter(true);
  OpenButton = Make<platform::Button>(this, BottomPanel, "OpenButton", 4, 8, 76, 25);
  OpenButton->SetCaption(platform::Jp("画像を開く"));
  ColorLevelTrackBar = Make<platform::TrackBar>(this, BottomPanel, "ColorLevelTrackBar", 84, 5, 256, 30);
  ColorLevelTrackBar->SetRange(1, 64);
  ColorLevelTrackBar->SetPosition(16);
  ColorLevelTrackBar->SetHint(platform::Jp("境界濃度レベルの変更"));
  ViewBar = new platform::ToolBar(this);
  ViewBar->SetName("ViewBar");
  ViewBar->SetAlign(platform::Align::alNone);
  ViewBar->SetParent(BottomPanel);
  ViewBar->SetBounds(344, 6, 240, 28);
  ViewBar->SetShowCaptions(true);
  ViewBar->SetButtonSize(78, 26);
  auto speed = [&](const char* name, const char* caption) {
    auto* b = new platform::ToolButton(this);
    b->SetName(name);
    b->SetParent(ViewBar);
    b->SetCaption(platform::Jp(caption));
    b->SetStyle(platform::ToolButtonStyle::tbsCheck);
    b->SetGroupIndex(1);
    b->SetGrouped(true);
    return b;
  };
  RasterButton = speed("RasterButton", "原画");
  ContButton = speed("ContButton", "輪郭抽出");
  // Named apart from the main window's line command button, which name
  // look-ups through the main window would otherwise find here first.
  LineButton = speed("LineExtractButton", "線抽出");
  ContButton->SetDown(true);
  SendButton = Make<platform::Button>(this, BottomPanel, "SendButton", 588, 8, 80, 25);
  SendButton->SetCaption(platform::Jp("CADへ転送"));
  ProgressBar = Make<platform::ProgressBar>(this, BottomPanel, "ProgressBar", 672, 12, 30, 16);
  ProgressBar->SetEnabled(false);
  CloseButton = Make<platform::Button>(this, BottomPanel, "CloseButton", 704, 8, 66, 25);
  CloseButton->SetCaption(platform::Jp("CADに戻る"));
  CloseButton->SetDefault(true);
  CloseButton->SetCancel(true);
  CloseButton->SetModalResult(platform::mrCancel);
  OpenPictureDialog = new platform::OpenDialog(this);
  OpenPictureDialog->SetName("TraceOpenPictureDialog");
  OpenPictureDialog->Filter =
      platform::Jp("すべてのイメージ (*.bmp;*.jpg)|*.bmp;*.jpg|ビットマップ (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg");

  OnShow = [this](platform::Component*) {
    ContButton->SetDown(true);
    ShowViews(true);
  };
  OnResize = [this](platform::Component*) { FormResize(); };
  OpenButton->OnClick = [this](platform::Component*) { OpenButtonClick(); };
  ColorLevelTrackBar->OnChange = [this](platform::Component*) {
    if (!PictureOpen) return platform::Beep();
    UpdateVectorView();
  };
  RasterButton->OnClick = [this](platform::Component*) { ShowViews(false); };
  ContButton->OnClick = [this](platform::Component*) { UpdateVectorView(); };
  LineButton->OnClick = [this](platform::Component*) { UpdateVectorView(); };
  SendButton->OnClick = [this](platform::Component*) { SendButtonClick(); };
}

void TTraceDlg::FormCreate() {
  SetCaption(GetLangText(0x40010));
  OpenButton->SetCaption(GetLangText(0x40020));
  ColorLevelTrackBar->SetHint(GetLangText(0x40030));
  RasterButton->SetCaption(GetLangText(0x40040));
  ContButton->SetCaption(GetLangText(0x40050));
  LineButton->SetCaption(GetLangText(0x40060));
  SendButton->SetCaption(GetLangText(0x40070));
  CloseButton->SetCaption(GetLangText(0x40090));
}

void TTraceDlg::ShowViews(bool vector) {
  VectorView->SetVisible(vector);
  OriginalView->SetVisible(!vector);
}

void TTraceDlg::FormResize() {
  const int w = Original.Width, h = Original.Height;
  ScrollBox->ScrollTo(0, 0);
  ScrollBox->SetRanges(w, h);
  const int left = ScrollBox->ClientWidth() > w ? (ScrollBox->ClientWidth() - w) / 2 : 0;
  const int top = ScrollBox->ClientHeight() > h ? (ScrollBox->ClientHeight() - h) / 2 : 0;
  for (platform::Image* view : {OriginalView, VectorView}) view->SetBounds(left, top, w, h);
  ShowViews(true);
}

void TTraceDlg::OpenButtonClick() {
  OpenPictureDialog->Title = GetLangText(0x40021);
  if (!OpenPictureDialog->Execute()) return;
  const std::string path = OpenPictureDialog->FileName;
  auto bmp = std::make_shared<platform::Bitmap>();
  std::string error;
  if (!bmp->LoadFromFile(platform::ResolvePath(path), &error)) {
    // The picture cannot be read (damaged, not a picture, too large): say
    // so in the user's words, the reader's own reason after it.
    ShowErrorText(path + "\n" + platform::Jp("画像を読み込めませんでした。読み込めるのは BMP と JPEG の画像です。") +
                  "\n(" + error + ")");
    return;
  }
  ContButton->SetDown(true);
  OriginalView->SetPicture(bmp, bmp->Width(), bmp->Height());
  Original = GreyOf(*bmp);
  // The extraction of the picture before is no longer the one to send: a
  // picture too small to extract leaves nothing to send under its name.
  Vector = GreyPicture{};
  PictureOpen = true;
  UpdateVectorView();
  FormResize();
  SetCaption(platform::ExtractFileName(path));
}

void TTraceDlg::UpdateVectorView() {
  if (Original.Width < 4 || Original.Height < 4) {
    platform::MessageBox(GetLangTextPtr(0x40080, platform::Jp("画像が小さ過ぎます。")), MainState().TitleText,
                         platform::MB_OK);
    return;
  }
  const platform::BusyCursor busy;
  Vector = Original;
  const int t = ColorLevelTrackBar->Position() * 4;
  if (LineButton->Down())
    ExtractLines(Vector, t);
  else
    ExtractContours(Vector, t);
  HollowRegions(Vector);
  VectorView->SetBounds(VectorView->Left(), VectorView->Top(), Original.Width, Original.Height);
  VectorView->SetPicture(BitmapOf(Vector), Vector.Width, Vector.Height);
  ShowViews(true);
}

void TTraceDlg::SendButtonClick() {
  if (!PictureOpen || Vector.Width < 4 || Vector.Height < 4) return platform::Beep();
  const std::string name = platform::ChangeFileExt(OpenPictureDialog->FileName, ".RA8");
  if (!NewChildWindow(name)) return;
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) return;
  // Named after the picture, beside it: a drawing of that name is another one.
  if (TDrawingWindow* window = DrawingWindowOf(*doc)) window->NeverSaved = true;
  {
    const platform::BusyCursor busy;
    ProgressBar->SetEnabled(true);
    PNTs traced(Vector);
    traced.SendToDrawing(*doc, doc->DefaultLinePen());
    ProgressBar->SetEnabled(false);
  }
  if (doc->Hooks.RepaintPage) doc->Hooks.RepaintPage(*doc, 1);
  SetModalResult(platform::mrOk);
}

void InstallTraceDialog(TMainForm& form) {
  auto* dlg = new TTraceDlg(&form);
  dlg->FormCreate();
  if (auto* action = dynamic_cast<platform::Action*>(FindMainComponent(form, "AcTrace"))) {
    action->OnExecute = [dlg](platform::Component*) { dlg->ShowModal(); };
    action->SetEnabled(true);
  }
}

}  // namespace qz
