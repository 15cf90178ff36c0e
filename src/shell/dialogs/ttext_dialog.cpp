#include "shell/dialogs/ttext_dialog.h"

#include <string>

#include "appstate/language_table.h"
#include "appstate/own_texts.h"
#include "appstate/text_utils.h"
#include "commands/tools/tool_numbers.h"
#include "platform/code_page.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "platform/track_bar.h"
#include "shell/dialogs/cad_panel_view.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

template <class T>
T* Make(platform::Form* f, const char* name, int left, int top, int width, int height) {
  auto* c = new T(f);
  c->SetName(name);
  c->SetParent(f);
  c->SetBounds(left, top, width, height);
  return c;
}

platform::TrackBar* Bar(platform::Form* f, const char* name, int top, int min, int max, int step, int pos,
                        const char* hint) {
  auto* b = Make<platform::TrackBar>(f, name, 8, top, 150, 30);
  b->SetRange(min, max);
  b->SetFrequency(step);
  b->SetPosition(pos);
  b->SetHint(platform::Jp(hint));
  b->SetShowHint(true);
  return b;
}

}  // namespace

TTtTextDlg::TTtTextDlg(platform::Component* owner) : platform::Form(owner) {
  SetName("TtTextDlg");
  SetBorderStyle(platform::BorderStyle::bsDialog);
  SetPosition(platform::FormPosition::poScreenCenter);
  SetClientSize(580, 260);
  SetCaption(platform::Jp("袋文字作成"));
  ThisTextEdit = Make<platform::Edit>(this, "ThisTextEdit", 8, 8, 480, 22);
  ThisTextEdit->SetText(platform::Jp("作成する文字に置き換えて下さい。"));
  UpdateButton = Make<platform::Button>(this, "UpdateButton", 496, 7, 75, 25);
  UpdateButton->SetCaption(platform::Jp("更新"));
  FontSelectButton = Make<platform::Button>(this, "FontSelectButton", 8, 40, 150, 25);
  FontSelectButton->SetCaption(platform::Jp("フォント選択"));
  FontDialog1 = new platform::FontDialog(this);
  FontDialog1->SetName("FontDialog1");
  FontDialog1->Font.Name = platform::Jp("ＭＳ Ｐゴシック");
  FontDialog1->Font.Size = 20;
  PrecisionTrackBar = Bar(this, "PrecisionTrackBar", 72, 1, 10, 1, 5, "曲線分割数");
  IntervalTrackBar = Bar(this, "IntervalTrackBar", 104, 50, 150, 10, 110, "文字ピッチ");
  TTXFacTrackBar = Bar(this, "TTXFacTrackBar", 136, 50, 150, 10, 100, "文字横倍率");
  TTYFacTrackBar = Bar(this, "TTYFacTrackBar", 168, 50, 150, 10, 100, "文字縦倍率");
  CADPanel = Make<TCADPanelView>(this, "CADPanel", 170, 40, 400, 170);
  MsgRzLabel = Make<platform::Label>(this, "MsgRzLabel", 8, 228, 330, 16);
  MsgRzLabel->SetCaption(platform::Jp("OKボタンを押すとクリップボードに転送します。"));
  OKBtn = Make<platform::Button>(this, "OKBtn", 414, 224, 75, 25);
  OKBtn->SetCaption("OK");
  OKBtn->SetDefault(true);
  CancelBtn = Make<platform::Button>(this, "CancelBtn", 495, 224, 75, 25);
  CancelBtn->SetCaption(OwnLangText(0xF10000, "キャンセル"));
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(platform::mrCancel);
  // The panel starts from the bars' positions.
  TrueType.SetPrecision(PrecisionTrackBar->Position());
  TrueType.SetTTInterval(IntervalTrackBar->Position());

  OnShow = [this](platform::Component*) { UpdatePreview(); };
  UpdateButton->OnClick = [this](platform::Component*) { UpdatePreview(); };
  FontSelectButton->OnClick = [this](platform::Component*) { FontSelectButtonClick(); };
  OKBtn->OnClick = [this](platform::Component*) { OKBtnClick(); };
  auto bind = [this](platform::TrackBar* bar, void (TPanelTrueType::*set)(int)) {
    bar->OnChange = [this, bar, set](platform::Component*) {
      (TrueType.*set)(bar->Position());
      UpdatePreview();
    };
  };
  bind(PrecisionTrackBar, &TPanelTrueType::SetPrecision);
  bind(IntervalTrackBar, &TPanelTrueType::SetTTInterval);
  bind(TTXFacTrackBar, &TPanelTrueType::SetTTXfac);
  bind(TTYFacTrackBar, &TPanelTrueType::SetTTYfac);
}

void TTtTextDlg::FormCreate() {
  SetCaption(GetLangText(0x40100));
  ThisTextEdit->SetText(GetLangText(0x40110));
  UpdateButton->SetCaption(GetLangText(0x40120));
  PrecisionTrackBar->SetHint(GetLangText(0x40130));
  IntervalTrackBar->SetHint(GetLangText(0x40140));
  TTXFacTrackBar->SetHint(GetLangText(0x40150));
  TTYFacTrackBar->SetHint(GetLangText(0x40160));
  FontSelectButton->SetCaption(GetLangText(0x40170));
  MsgRzLabel->SetCaption(GetLangText(0x40180));
}

void TTtTextDlg::UpdatePreview() {
  if (ThisTextEdit->Text().empty()) return;
  TrueType.TTFont = FontDialog1->Font;
  TCADPanel& panel = CADPanel->Panel;
  panel.ClearEntities();
  std::u16string wide;
  platform::CodePageToUtf16(ThisTextEdit->Text(), 932, wide, false);
  TextToStrokes(panel, TrueType, wide);
  CADPanel->AutoScale();
}

void TTtTextDlg::FontSelectButtonClick() {
  if (FontDialog1->Execute()) UpdatePreview();
}

void TTtTextDlg::OKBtnClick() {
  // Nothing to hand over (no text, or a font without its characters): a
  // beep, and the clipboard file keeps what it holds.
  if (ThisTextEdit->Text().empty() || CADPanel->Panel.GetEntityCount() == 0) return platform::Beep();
  const double scale = FontDialog1->Font.Size * (1.0 / 120.0);
  if (!WritePanelClipboardFile(CADPanel->Panel, scale, ToolLinePen())) {
    ShowErrorText(GetLangText(0x40190, platform::Jp("作業領域の確保に失敗しました。")));
    return;
  }
  SetModalResult(platform::mrOk);
}

void InstallTTextDialog(TMainForm& form) {
  auto* dlg = new TTtTextDlg(&form);
  dlg->FormCreate();
  if (auto* item = dynamic_cast<platform::MenuItem*>(FindMainComponent(form, "TTypeItem"))) {
    item->OnClick = [dlg](platform::Component*) { dlg->ShowModal(); };
    item->SetEnabled(true);
  }
}

}  // namespace qz
