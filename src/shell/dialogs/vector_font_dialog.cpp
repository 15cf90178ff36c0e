#include "shell/dialogs/vector_font_dialog.h"

#include <string>
#include <vector>

#include "appstate/language_table.h"
#include "appstate/own_texts.h"
#include "appstate/main_window_state.h"
#include "appstate/settings_state.h"
#include "appstate/text_utils.h"
#include "commands/tools/stroke_font.h"
#include "commands/tools/tool_numbers.h"
#include "files/clipboard_files.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "shell/dialogs/cad_panel_view.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

template <class T>
T* Make(platform::Component* owner, platform::Control* parent, const char* name, int left, int top,
        int width, int height) {
  auto* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// A labelled edit box: the label left of the box.
platform::Edit* Field(platform::Form* f, platform::Control* parent, const char* name,
                      platform::Label*& label, int top, const char* text) {
  label = Make<platform::Label>(f, parent, (std::string(name) + "Label").c_str(), 8, top + 3, 70, 16);
  auto* e = Make<platform::Edit>(f, parent, name, 82, top, 90, 22);
  e->SetText(text);
  return e;
}

}  // namespace

TVectorFontDlg::TVectorFontDlg(platform::Component* owner) : platform::Form(owner) {
  SetName("VectorFontDlg");
  SetBorderStyle(platform::BorderStyle::bsDialog);
  SetPosition(platform::FormPosition::poScreenCenter);
  SetClientSize(640, 420);
  SetCaption(platform::Jp("ベクトル文字作成"));
  TextEdit = Field(this, this, "TextEdit", TextLabel, 10, "");
  TextEdit->SetBounds(82, 10, 546, 22);
  TextEdit->SetText(platform::Jp("ここに文字を入力して下さい。"));
  TextLabel->SetCaption(platform::Jp("文字"));
  WidthEdit = Field(this, this, "WidthEdit", WidthLabel, 42, "3.2");
  WidthLabel->SetCaption(platform::Jp("文字幅"));
  HeighEdit = Field(this, this, "HeighEdit", HeighLabel, 70, "3.2");
  HeighLabel->SetCaption(platform::Jp("文字高さ"));
  SlantEdit = Field(this, this, "SlantEdit", SlantLabel, 98, "0");
  SlantLabel->SetCaption(platform::Jp("スラント角"));

  PageControl1 = Make<platform::PageControl>(this, this, "PageControl1", 4, 130, 180, 210);
  OnLineTab = new platform::TabSheet(this);
  OnLineTab->SetName("OnLineTab");
  OnLineTab->SetPageControl(PageControl1);
  OnLineTab->SetCaption(platform::Jp("線上配置"));
  OnArcTab = new platform::TabSheet(this);
  OnArcTab->SetName("OnArcTab");
  OnArcTab->SetPageControl(PageControl1);
  OnArcTab->SetCaption(platform::Jp("弧上配置"));
  PageControl1->SetActivePage(OnLineTab);
  AnglEdit = Field(this, OnLineTab, "AnglEdit", AnglLabel, 8, "0");
  AnglLabel->SetCaption(platform::Jp("配置角"));
  PitchEdit = Field(this, OnLineTab, "PitchEdit", PitchLabel, 36, "3.2");
  PitchLabel->SetCaption(platform::Jp("文字ピッチ"));
  DrawLineButton = Make<platform::Button>(this, OnLineTab, "DrawLineButton", 82, 70, 90, 25);
  DrawLineButton->SetCaption(platform::Jp("描画"));
  RadiusEdit = Field(this, OnArcTab, "RadiusEdit", RadiusLabel, 8, "32");
  RadiusLabel->SetCaption(platform::Jp("半径"));
  SaEdit = Field(this, OnArcTab, "SaEdit", SaLabel, 36, "0");
  SaLabel->SetCaption(platform::Jp("開始角"));
  EaEdit = Field(this, OnArcTab, "EaEdit", EaLabel, 64, "180");
  EaLabel->SetCaption(platform::Jp("終了角"));
  InnerCheckBox = Make<platform::CheckBox>(this, OnArcTab, "InnerCheckBox", 82, 94, 90, 20);
  InnerCheckBox->SetCaption(platform::Jp("内向き"));
  DrawArcButton = Make<platform::Button>(this, OnArcTab, "DrawArcButton", 82, 120, 90, 25);
  DrawArcButton->SetCaption(platform::Jp("描画"));

  CADPanel = Make<TCADPanelView>(this, this, "CADPanel", 190, 42, 440, 330);
  CADPanel->Panel.ShowGrid = true;
  WornRzLabel = Make<platform::Label>(this, this, "WornRzLabel", 8, 388, 300, 16);
  WornRzLabel->SetCaption(platform::Jp("OKボタンを押すとクリップボードに転送します。"));
  OkButton = Make<platform::Button>(this, this, "OkButton", 474, 384, 75, 25);
  OkButton->SetCaption("OK");
  OkButton->SetDefault(true);
  Button2 = Make<platform::Button>(this, this, "Button2", 555, 384, 75, 25);
  Button2->SetCaption(OwnLangText(0xF10000, "キャンセル"));
  Button2->SetCancel(true);
  Button2->SetModalResult(platform::mrCancel);

  DrawLineButton->OnClick = [this](platform::Component*) { DrawLineButtonClick(); };
  DrawArcButton->OnClick = [this](platform::Component*) { DrawArcButtonClick(); };
  OkButton->OnClick = [this](platform::Component*) { OkButtonClick(); };
}

void TVectorFontDlg::FormCreate() {
  SetCaption(GetLangText(0x40200));
  TextLabel->SetCaption(GetLangText(0x40210));
  TextEdit->SetText(GetLangText(0x40211));
  WidthLabel->SetCaption(GetLangText(0x40220));
  HeighLabel->SetCaption(GetLangText(0x40230));
  SlantLabel->SetCaption(GetLangText(0x40240));
  OnLineTab->SetCaption(GetLangText(0x40250));
  AnglLabel->SetCaption(GetLangText(0x40251));
  PitchLabel->SetCaption(GetLangText(0x40252));
  OnArcTab->SetCaption(GetLangText(0x40260));
  RadiusLabel->SetCaption(GetLangText(0x40261));
  SaLabel->SetCaption(GetLangText(0x40262));
  EaLabel->SetCaption(GetLangText(0x40263));
  InnerCheckBox->SetCaption(GetLangText(0x40264));
  DrawLineButton->SetCaption(GetLangText(0x40270));
  DrawArcButton->SetCaption(GetLangText(0x40270));
  WornRzLabel->SetCaption(GetLangText(0x40280));
}

void TVectorFontDlg::DrawLineButtonClick() {
  TCADPanel& panel = CADPanel->Panel;
  panel.ClearEntities();
  CADPanel->PaintPanel();
  if (TextEdit->Text().empty()) return platform::Beep();
  double angle, pitch;
  StrokeCharShape shape;
  if (!ParseDecimalText(AnglEdit->Text(), angle) || !ParseDecimalText(WidthEdit->Text(), shape.Width) ||
      !ParseDecimalText(HeighEdit->Text(), shape.Height) || !ParseDecimalText(PitchEdit->Text(), pitch) ||
      !ParseDecimalText(SlantEdit->Text(), shape.SlantDegrees))
    return platform::Beep();
  LayoutStrokeTextOnLine(panel, BuiltInStrokeFont(), TextEdit->Text(), shape, angle, pitch);
  CADPanel->AutoScale();
}

void TVectorFontDlg::DrawArcButtonClick() {
  TCADPanel& panel = CADPanel->Panel;
  panel.ClearEntities();
  CADPanel->PaintPanel();
  double radius, start, end;
  StrokeCharShape shape;
  if (!ParseDecimalText(WidthEdit->Text(), shape.Width) || !ParseDecimalText(HeighEdit->Text(), shape.Height) ||
      !ParseDecimalText(SlantEdit->Text(), shape.SlantDegrees) || !ParseDecimalText(RadiusEdit->Text(), radius) ||
      !ParseDecimalText(SaEdit->Text(), start) || !ParseDecimalText(EaEdit->Text(), end))
    return platform::Beep();
  if (!LayoutStrokeTextOnArc(panel, BuiltInStrokeFont(), TextEdit->Text(), shape, radius, start, end,
                             InnerCheckBox->Checked()))
    return platform::Beep();  // fewer than two characters
  CADPanel->AutoScale();
}

void TVectorFontDlg::OkButtonClick() {
  TCADPanel& panel = CADPanel->Panel;
  if (panel.GetEntityCount() == 0) return platform::Beep();
  // The paste's reference point.
  panel.AddPoint(0, kStrokeLayer, 0, 0);
  if (!WritePanelClipboardFile(panel, 1.0, ToolLinePen())) {
    ShowErrorText(GetLangText(0x40290, platform::Jp("作業領域の確保に失敗しました。")));
    return;
  }
  SetModalResult(platform::mrOk);
}

void InstallVectorFontDialog(TMainForm& form) {
  auto* dlg = new TVectorFontDlg(&form);
  dlg->FormCreate();
  if (auto* item = dynamic_cast<platform::MenuItem*>(FindMainComponent(form, "VectorFontItem"))) {
    item->OnClick = [dlg](platform::Component*) { dlg->ShowModal(); };
    item->SetEnabled(true);
  }
}

}  // namespace qz
