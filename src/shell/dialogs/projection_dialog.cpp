#include "shell/dialogs/projection_dialog.h"

#include <cstdlib>
#include <numbers>
#include <string>

#include "appstate/language_table.h"
#include "appstate/own_texts.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/dialogs.h"
#include "platform/list_controls.h"
#include "platform/status_bar.h"
#include "platform/std_controls.h"
#include "platform/string_list.h"
#include "platform/text_cp932.h"
#include "platform/track_bar.h"
#include "shell/dialogs/cad_panel_view.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

template <class T>
T* Make(platform::Form* f, const char* name, int left, int top, int width, int height) {
  auto* c = new T(f);
  c->SetName(name);
  c->SetParent(f);
  c->SetBounds(left, top, width, height);
  return c;
}

}  // namespace

TProjectionDlg::TProjectionDlg(platform::Component* owner) : platform::Form(owner) {
  SetName("ProjectionDlg");
  SetPosition(platform::FormPosition::poScreenCenter);
  SetClientSize(464, 296);
  SetCaption(platform::Jp("投影変換"));
  CADPanel = Make<TCADPanelView>(this, "CADPanel", 201, 13, 250, 250);
  CADPanel->Panel.ShowGrid = false;
  const char* hints[] = {"X軸回転", "Y軸回転", "Z軸回転"};
  platform::TrackBar** bars[] = {&TrackBarX, &TrackBarY, &TrackBarZ};
  platform::Edit** edits[] = {&Edit1, &Edit2, &Edit3};
  for (int i = 0; i < 3; ++i) {
    const std::string n(1, static_cast<char>('X' + i));
    *bars[i] = Make<platform::TrackBar>(this, ("TrackBar" + n).c_str(), 42, 8 + 35 * i, 140, 30);
    (*bars[i])->SetRange(-9, 9);
    (*bars[i])->SetHint(platform::Jp(hints[i]));
    (*bars[i])->SetShowHint(true);
    *edits[i] = Make<platform::Edit>(this, ("Edit" + std::to_string(i + 1)).c_str(), 12, 14 + 35 * i, 25, 20);
    (*edits[i])->SetReadOnly(true);
    (*edits[i])->SetTabStop(false);
  }
  ArcDivAngl = Make<platform::RadioGroup>(this, "ArcDivAngl", 16, 122, 171, 65);
  ArcDivAngl->SetCaption(platform::Jp(" 円弧分割角度 "));
  ArcDivAngl->SetColumns(4);
  for (const char* item : {"1", "2", "3", "4", "5", "6", "10", "15"}) ArcDivAngl->Items().Add(item);
  ArcDivAngl->SetItemIndex(6);
  ShowSweepCheck = Make<platform::CheckBox>(this, "ShowSweepCheck", 21, 195, 97, 17);
  ShowSweepCheck->SetCaption(platform::Jp("掃引線を描く"));
  ShowSweepCheck->SetChecked(true);
  ShowArcSweepCheck = Make<platform::CheckBox>(this, "ShowArcSweepCheck", 21, 217, 138, 17);
  ShowArcSweepCheck->SetCaption(platform::Jp("弧面の掃引線を描く"));
  OkBtn = Make<platform::Button>(this, "OkBtn", 13, 241, 80, 24);
  OkBtn->SetCaption("OK");
  OkBtn->SetTabStop(false);
  CancelBtn = Make<platform::Button>(this, "CancelBtn", 104, 241, 80, 24);
  CancelBtn->SetCaption(OwnLangText(0xF10000, "キャンセル"));
  CancelBtn->SetTabStop(false);
  CancelBtn->SetDefault(true);
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(platform::mrCancel);
  StatusBar1 = new platform::StatusBar(this);
  StatusBar1->SetName("StatusBar1");
  StatusBar1->SetParent(this);
  StatusBar1->SetHeight(19);
  StatusBar1->SetAlign(platform::Align::alBottom);
  StatusBar1->SetSimplePanel(true);

  OnShow = [this](platform::Component*) { FormShow(); };
  for (int i = 0; i < 3; ++i) {
    platform::TrackBar* bar = *bars[i];
    platform::Edit* edit = *edits[i];
    double ProjectionView::*angle = i == 0 ? &ProjectionView::AngleX : i == 1 ? &ProjectionView::AngleY
                                                                              : &ProjectionView::AngleZ;
    bar->OnChange = [this, bar, edit, angle](platform::Component*) {
      View.*angle = bar->Position() * 10 * kDeg;
      edit->SetText(std::to_string(bar->Position() * 10));
      // The division angle is 0 only while the form is being made.
      if (View.DivisionDegrees > 0) ConvertPage();
    };
  }
  ArcDivAngl->OnClick = [this](platform::Component*) {
    View.DivisionDegrees = std::atoi(ArcDivAngl->Items()[ArcDivAngl->ItemIndex()].c_str());
    ConvertPage();
  };
  ShowSweepCheck->OnClick = [this](platform::Component*) { ConvertPage(); };
  ShowArcSweepCheck->OnClick = [this](platform::Component*) { ConvertPage(); };
  OkBtn->OnClick = [this](platform::Component*) { OkBtnClick(); };
  OnResize = [this](platform::Component*) { CADPanel->SetBounds(201, 13, Width() - 220, Height() - 75); };
}

void TProjectionDlg::FormCreate() {
  SetCaption(GetLangText(0x40300));
  TrackBarX->SetHint(GetLangText(0x40310));
  TrackBarY->SetHint(GetLangText(0x40320));
  TrackBarZ->SetHint(GetLangText(0x40330));
  ArcDivAngl->SetCaption(GetLangText(0x40340));
  ShowSweepCheck->SetCaption(GetLangText(0x40350));
  ShowArcSweepCheck->SetCaption(GetLangText(0x40360));
  View.DivisionDegrees = 0;  // no conversion while the bars move into place
  TrackBarX->SetPosition(-6);
  TrackBarY->SetPosition(-3);
  TrackBarZ->SetPosition(-3);
  View.DivisionDegrees = std::atoi(ArcDivAngl->Items()[ArcDivAngl->ItemIndex()].c_str());
}

void TProjectionDlg::FormShow() {
  ConvertPage();
  CADPanel->AutoScale();
}

void TProjectionDlg::ConvertPage() {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) return;
  View.SweepLines = ShowSweepCheck->Checked();
  View.ArcSweepLines = ShowArcSweepCheck->Checked();
  const ProjectionResult r = qz::ConvertPage(CADPanel->Panel, *doc, View);
  if (r.Status == ProjectionResult::NotANumber) {
    // The number conversion's error; neither repaint nor count.
    ShowErrorText("'" + r.BadField + "' is not a valid floating point value");
    return;
  }
  if (r.Status == ProjectionResult::AxisOutOfRange) {
    const int id = r.Axis == LayerPlacement::ZR ? 0x40331 : r.Axis == LayerPlacement::XR ? 0x40311 : 0x40321;
    const char* fallback = r.Axis == LayerPlacement::ZR   ? "Z軸回転のパラメータが範囲外です。"
                           : r.Axis == LayerPlacement::XR ? "X軸回転のパラメータが範囲外です。"
                                                          : "Y軸回転のパラメータが範囲外です。";
    platform::MessageBox(GetLangTextPtr(id, platform::Jp(fallback)), MainState().TitleText,
                         platform::MB_OK | platform::MB_ICONSTOP);
  }
  CADPanel->PaintPanel();
  StatusBar1->SetSimpleText("Conversion Count=" + std::to_string(CADPanel->Panel.GetEntityCount()));
}

void TProjectionDlg::OkBtnClick() {
  if (TMDIChild* doc = ActiveDrawingWindow()) AddProjectionPage(*doc, CADPanel->Panel, View);
  SetModalResult(platform::mrOk);
}

void InstallProjectionDialog(TMainForm& form) {
  auto* dlg = new TProjectionDlg(&form);
  dlg->FormCreate();
  auto* action = dynamic_cast<platform::Action*>(FindMainComponent(form, "AcProjection"));
  if (!action) return;
  action->OnExecute = [dlg](platform::Component*) {
    if (ActiveDrawingWindow()) dlg->ShowModal();
  };
  action->OnUpdate = [](platform::Component* s) {
    static_cast<platform::Action*>(s)->SetEnabled(ActiveDrawingWindow() != nullptr);
  };
  action->Update();
}

}  // namespace qz
