#include "shell/dialogs/small_dialogs.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "appstate/dialog_seams.h"
#include "appstate/language_table.h"
#include "appstate/own_texts.h"
#include "appstate/text_utils.h"
#include "document/drawing_spec.h"
#include "document/mdi_child.h"
#include "platform/containers.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/std_controls.h"
#include "platform/string_list.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

using namespace std::chrono;

constexpr sys_days kDayZero = sys_days{year{1899} / December / 30};

template <class T>
T* Make(platform::Form* form, const char* name, int left, int top, int width, int height) {
  auto* c = new T(form);
  c->SetName(name);
  c->SetParent(form);
  c->SetBounds(left, top, width, height);
  return c;
}

platform::Label* MakeLabel(platform::Form* form, const char* name, int left, int top) {
  auto* l = Make<platform::Label>(form, name, left, top, 60, 16);
  return l;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return buf;
}


}  // namespace

std::string SpecDateText(double days) {
  if (!std::isfinite(days) || days < 2.0 || days > 2958465.0) return {};  // 1900-01-01 .. 9999-12-31
  const year_month_day ymd{kDayZero + std::chrono::days{static_cast<long>(std::floor(days))}};
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

double SpecDateValue(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d/%d/%d%c", &y, &m, &d, &tail) != 3) return 0;
  if (y < 1 || y > 9999) return 0;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  if (m < 1 || d < 1 || !ymd.ok()) return 0;
  return static_cast<double>((sys_days{ymd} - kDayZero).count());
}

TAboutDlg::TAboutDlg(platform::Component* owner) : platform::Form(owner) {
  SetName("AboutDlg");
  SetBorderStyle(platform::BorderStyle::bsDialog);
  SetPosition(platform::FormPosition::poScreenCenter);
  SetClientSize(300, 150);
  auto* bevel = Make<platform::Bevel>(this, "Bevel1", 8, 8, 284, 96);
  (void)bevel;
  ProgramLabel = Make<platform::Label>(this, "ProgramLabel", 24, 18, 250, 36);
  ProgramLabel->SetAutoSize(false);
  ProgramLabel->SetBounds(24, 18, 250, 36);
  platform::FontSpec big = ProgramLabel->Font();
  big.Size = 16;
  big.Style = platform::fsBold;
  ProgramLabel->SetFont(big);
  VersionLabel = Make<platform::Label>(this, "VersionLabel", 24, 64, 250, 16);
  OkButton = Make<platform::Button>(this, "OkButton", 112, 114, 75, 25);
  OkButton->SetCaption("OK");
  OkButton->SetDefault(true);
  OkButton->SetCancel(true);
  OkButton->SetModalResult(platform::mrOk);
}

TSpecDlg::TSpecDlg(platform::Component* owner) : platform::Form(owner) {
  SetName("SpecDlg");
  SetBorderStyle(platform::BorderStyle::bsDialog);
  SetPosition(platform::FormPosition::poScreenCenter);
  SetKeyPreview(true);
  SetClientSize(420, 330);
  TitleLabel = MakeLabel(this, "TitleLabel", 12, 14);
  Title = Make<platform::Edit>(this, "Title", 80, 10, 326, 22);
  Title->SetMaxLength(99);
  AuthorLabel = MakeLabel(this, "AuthorLabel", 12, 42);
  NameEdit = Make<platform::Edit>(this, "Name", 80, 38, 326, 22);
  NameEdit->SetMaxLength(99);
  DateLabel = MakeLabel(this, "DateLabel", 12, 70);
  MakeDate = Make<platform::Edit>(this, "MakeDate", 80, 66, 100, 22);
  MakeDate->SetEditMask("####/##/##;1;_");
  MakeDateNow = Make<platform::Button>(this, "MakeDateNow", 186, 66, 60, 22);
  MakeDateNow->SetCaption(OwnLangText(0xF10040, "今日"));
  UpdateLabel = MakeLabel(this, "UpdateLabel", 12, 98);
  UpDate = Make<platform::Edit>(this, "UpDate", 80, 94, 100, 22);
  UpDate->SetEditMask("####/##/##;1;_");
  UpDateNow = Make<platform::Button>(this, "UpDateNow", 186, 94, 60, 22);
  UpDateNow->SetCaption(OwnLangText(0xF10040, "今日"));
  MemoLabel = MakeLabel(this, "MemoLabel", 12, 126);
  Memo = Make<platform::Memo>(this, "Memo", 80, 122, 326, 160);
  Memo->SetWordWrap(false);
  Memo->SetScrollBars(platform::ScrollStyle::ssBoth);
  BitBtn2 = Make<platform::Button>(this, "BitBtn2", 250, 294, 75, 25);
  BitBtn2->SetCaption("OK");
  BitBtn2->SetDefault(true);
  BitBtn1 = Make<platform::Button>(this, "BitBtn1", 331, 294, 75, 25);
  BitBtn1->SetCaption(OwnLangText(0xF10000, "キャンセル"));
  BitBtn1->SetCancel(true);
  BitBtn1->SetModalResult(platform::mrCancel);
  MakeDateNow->OnClick = [this](platform::Component*) { MakeDateNowClick(); };
  UpDateNow->OnClick = [this](platform::Component*) { UpDateNowClick(); };
  BitBtn2->OnClick = [this](platform::Component*) { BitBtn2Click(); };
  OnShow = [this](platform::Component*) { FormShow(); };
  // Escape anywhere in the dialog closes it without a change.
  OnKeyDown = [this](platform::Component*, std::uint16_t& key, platform::ShiftState) {
    if (key == platform::VK_ESCAPE) {
      key = 0;
      SetModalResult(platform::mrCancel);
    }
  };
}

void TSpecDlg::FormCreate() {
  SetCaption(GetLangText(0x14000, platform::Jp("図面情報")));
  TitleLabel->SetCaption(GetLangText(0x14010, platform::Jp("題名")));
  AuthorLabel->SetCaption(GetLangText(0x14020, platform::Jp("作者")));
  DateLabel->SetCaption(GetLangText(0x14030, platform::Jp("作成日")));
  UpdateLabel->SetCaption(GetLangText(0x14040, platform::Jp("更新日")));
  MemoLabel->SetCaption(GetLangText(0x14050, platform::Jp("メモ")));
}

void TSpecDlg::FormShow() {
  TMDIChild* w = ActiveDrawingWindow();
  if (!w) return;
  const DrawingSpec& s = w->Header;
  Title->SetText(DrawingSpec::FieldText(s.Title, sizeof s.Title));
  NameEdit->SetText(DrawingSpec::FieldText(s.Author, sizeof s.Author));
  MakeDate->SetText(SpecDateText(s.CreateDate));
  UpDate->SetText(SpecDateText(s.UpdateDate));
  Memo->SetAllText(DrawingSpec::FieldText(s.Memo, sizeof s.Memo));
}

void TSpecDlg::MakeDateNowClick() { MakeDate->SetText(Today()); }
void TSpecDlg::UpDateNowClick() { UpDate->SetText(Today()); }

void TSpecDlg::BitBtn2Click() {
  TMDIChild* w = ActiveDrawingWindow();
  if (w) {
    DrawingSpec& s = w->Header;
    DrawingSpec::SetFieldText(s.Title, sizeof s.Title, Title->Text());
    DrawingSpec::SetFieldText(s.Author, sizeof s.Author, NameEdit->Text());
    s.CreateDate = SpecDateValue(MakeDate->Text());
    s.UpdateDate = SpecDateValue(UpDate->Text());
    std::string memo;
    const platform::StringList& lines = Memo->Lines();
    for (int i = 0; i < lines.Count(); ++i) memo += lines[i] + "\r\n";
    DrawingSpec::SetFieldText(s.Memo, sizeof s.Memo, memo);
    w->Modified = 1;
  }
  SetModalResult(platform::mrOk);
}

bool TaperAngleTexts(double t, double o, double c, std::string& degrees, std::string& dms) {
  if (t == 0 || o == 0 || c == 0) return false;
  const double h = std::sqrt(t * t + (o - c) * (o - c));
  const double a = 90.0 - std::asin(t / h) * 180.0 / 3.14159265358979323846;
  const std::string deg = "\xDF";  // the half-width degree sign
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.8f", a);
  degrees = buf + deg;
  const int d = static_cast<int>(a);
  const int m = static_cast<int>((a - d) * 60.0);
  const double sec = ((a - d) * 60.0 - m) * 60.0;
  std::snprintf(buf, sizeof buf, "%d", d);
  dms = buf + deg;
  std::snprintf(buf, sizeof buf, "%d", m);
  dms += buf + platform::Jp("′");
  std::snprintf(buf, sizeof buf, "%.1f", sec);
  dms += buf + platform::Jp("″");
  return true;
}

TAnglCalcDlg::TAnglCalcDlg(platform::Component* owner) : platform::Form(owner) {
  SetName("AnglCalcDlg");
  SetBorderStyle(platform::BorderStyle::bsDialog);
  SetPosition(platform::FormPosition::poScreenCenter);
  SetCaption(platform::Jp("共取り角度計算"));
  SetClientSize(300, 200);
  platform::Label** labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5};
  platform::Edit** edits[] = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5};
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i + 1);
    *labels[i] = Make<platform::Label>(this, ("Label" + n).c_str(), 12, 14 + 30 * i, 130, 16);
    *edits[i] = Make<platform::Edit>(this, ("Edit" + n).c_str(), 150, 10 + 30 * i, 138, 22);
  }
  Edit4->SetReadOnly(true);
  Edit5->SetReadOnly(true);
  for (platform::Edit* e : {Edit1, Edit2, Edit3}) e->OnChange = [this](platform::Component*) { Edit1Change(); };
  BitBtn2 = Make<platform::Button>(this, "BitBtn2", 213, 164, 75, 25);
  BitBtn2->SetCaption("OK");
  BitBtn2->SetDefault(true);
  BitBtn2->SetModalResult(platform::mrOk);
}

void TAnglCalcDlg::FormCreate() {
  SetCaption(GetLangText(0x290000, platform::Jp("共取り角度計算")));
  Label1->SetCaption(GetLangText(0x290010, platform::Jp("ワーク高さ（Ｔ）")));
  Label2->SetCaption(GetLangText(0x290020, platform::Jp("オフセット量（Ｏ）")));
  Label3->SetCaption(GetLangText(0x290030, platform::Jp("クリアランス（Ｃ）")));
  Label4->SetCaption(GetLangText(0x290040, platform::Jp("度")));
  Label5->SetCaption(GetLangText(0x290050, platform::Jp("度分秒")));
  for (platform::Edit* e : {Edit1, Edit2, Edit3, Edit4, Edit5}) e->SetText("");
}

void TAnglCalcDlg::Edit1Change() {
  std::string degrees, dms;
  if (!TaperAngleTexts(ParseFloatLimited(Edit1->Text()), ParseFloatLimited(Edit2->Text()),
                       ParseFloatLimited(Edit3->Text()), degrees, dms))
    return;
  Edit4->SetText(degrees);
  Edit5->SetText(dms);
}

TMultiTextDlg::TMultiTextDlg(platform::Component* owner) : platform::Form(owner) {
  SetName("MultiTextDlg");
  SetCaption(OwnLangText(0xF10050, "複数行文字"));
  SetPosition(platform::FormPosition::poScreenCenter);
  SetClientSize(420, 300);
  auto* bar = Make<platform::ToolBar>(this, "ToolBar1", 8, 8, 140, 26);
  const char* const names[] = {"SpeedButton1", "SpeedButton2", "SpeedButton3"};
  const std::string hints[] = {OwnLangText(0xF10070, "左寄せ"), OwnLangText(0xF10080, "中央"),
                               OwnLangText(0xF10090, "右寄せ")};
  platform::ToolButton** buttons[] = {&SpeedButton1, &SpeedButton2, &SpeedButton3};
  for (int i = 0; i < 3; ++i) {
    auto* b = new platform::ToolButton(this);
    b->SetName(names[i]);
    b->SetParent(bar);
    b->SetHint(hints[i]);
    b->SetCaption(hints[i]);
    b->SetWidth(44);  // the caption in full
    b->SetTag(i);
    b->SetGroupIndex(1);
    b->SetStyle(platform::ToolButtonStyle::tbsCheck);
    b->OnClick = [this](platform::Component* s) { SpeedButton1Click(s); };
    *buttons[i] = b;
  }
  Memo = Make<platform::Memo>(this, "Memo", 8, 40, 404, 212);
  Memo->SetWordWrap(false);
  Memo->SetScrollBars(platform::ScrollStyle::ssBoth);
  ClearButton = Make<platform::Button>(this, "ClearButton", 8, 264, 75, 25);
  ClearButton->SetCaption(OwnLangText(0xF10060, "消去"));
  ClearButton->OnClick = [this](platform::Component*) { ClearButtonClick(); };
  OkButton = Make<platform::Button>(this, "OkButton", 256, 264, 75, 25);
  OkButton->SetCaption("OK");
  OkButton->SetModalResult(platform::mrOk);
  CancelButton = Make<platform::Button>(this, "CancelButton", 337, 264, 75, 25);
  CancelButton->SetCaption(OwnLangText(0xF10000, "キャンセル"));
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(platform::mrCancel);
  OnShow = [this](platform::Component*) { FormShow(); };
}

void TMultiTextDlg::FormShow() {
  platform::ToolButton* b = Alignment == 1 ? SpeedButton2 : Alignment == 2 ? SpeedButton3 : SpeedButton1;
  b->SetDown(true);
}

void TMultiTextDlg::SpeedButton1Click(platform::Component* sender) {
  if (auto* b = dynamic_cast<platform::ToolButton*>(sender)) Alignment = static_cast<int>(b->Tag());
}

void TMultiTextDlg::ClearButtonClick() { Memo->SetAllText(""); }

namespace {
// The window that shows the box fills its texts.
void FillAbout(TMainForm& form, TAboutDlg& about) {
  about.SetCaption(form.TitleText);
  about.ProgramLabel->SetCaption(form.TitleText);
  about.VersionLabel->SetCaption(OwnLangText(0xF10030, "バージョン") + " " + form.VersionText);
}
}  // namespace

void HelpAboutItemClick(TMainForm& form) {
  auto* about = dynamic_cast<TAboutDlg*>(form.FindComponent("AboutDlg"));
  if (!about) return;
  FillAbout(form, *about);
  about->ShowModal();
}

void SpecButtonClick(TMainForm& form) {
  auto* dialog = dynamic_cast<TSpecDlg*>(form.FindComponent("SpecDlg"));
  if (!dialog || !ActiveDrawingWindow()) {
    platform::Beep();
    return;
  }
  dialog->ShowModal();
}

void InstallSmallDialogs(TMainForm& form) {
  if (form.FindComponent("AboutDlg")) return;
  FillAbout(form, *new TAboutDlg(&form));
  (new TSpecDlg(&form))->FormCreate();
  auto* taper = new TAnglCalcDlg(&form);
  taper->FormCreate();
  auto* multi = new TMultiTextDlg(&form);
  SmallDialogSeams& seams = DialogSeams();
  seams.TaperAngle = [taper] { taper->ShowModal(); };
  seams.MultiText = [multi](std::vector<std::string>& lines, int& alignment) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    multi->Memo->SetAllText(text);
    multi->Alignment = alignment;
    if (multi->ShowModal() != platform::mrOk) return false;
    lines.clear();
    for (int i = 0; i < multi->Memo->Lines().Count(); ++i) lines.push_back(multi->Memo->Lines()[i]);
    alignment = multi->Alignment;
    return true;
  };
  TMainForm* f = &form;
  if (auto* item = dynamic_cast<platform::MenuItem*>(FindMainComponent(form, "HelpAboutItem"))) {
    item->OnClick = [f](platform::Component*) { HelpAboutItemClick(*f); };
    item->SetEnabled(true);
  }
  if (auto* b = dynamic_cast<platform::ToolButton*>(FindMainComponent(form, "SpecButton"))) {
    b->OnClick = [f](platform::Component*) { SpecButtonClick(*f); };
    b->SetEnabled(true);
  }
}

}  // namespace qz
