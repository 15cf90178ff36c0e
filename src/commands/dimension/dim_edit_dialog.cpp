#include "commands/dimension/dim_edit_dialog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "appstate/language_table.h"
#include "appstate/own_texts.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/command_prompts.h"
#include "commands/command_protocol.h"
#include "commands/dimension/dim_arrange_commands.h"
#include "commands/dimension/dim_values.h"
#include "commands/dimension/fit_table.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/containers.h"
#include "platform/dialogs.h"
#include "platform/list_controls.h"
#include "platform/page_control.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "platform/track_bar.h"

namespace qz {

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kTextNone = 0x10800,
  kTextEditDimensionTitle = 0x142000,
  kPickDimensionToEdit = 0x142010,
  kTextMeasuredValue = 0x149000,
  kTextDimensionText = 0x149010,
  kTextDegMinSec = 0x149020,
  kTextUpperTolerance = 0x149030,
  kTextLowerTolerance = 0x149040,
  kTextFirstArrow = 0x149200,
  kTextSecondArrow = 0x149210,
  kTextObliqueAngle = 0x149220,
  kTextSymbol = 0x149230,
  kTextPlusMinusTolerance = 0x149240,
  kTextClearTolerance = 0x149250,
  kTextHoleTolerance = 0x149260,
  kTextShaftTolerance = 0x149270,
  kTextReset = 0x149280,
  kTextExplode = 0x149290,
};

constexpr std::uint32_t kSilver = 0xC0C0C0;
constexpr std::uint32_t kWindowColour = 0xFFFFFF;
constexpr int kBackground = 17;

template <class T>
T* Make(platform::Control* parent, const char* name, int left, int top, int width, int height,
        const std::string& text = {}) {
  T* c = new T(parent);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  if (!text.empty()) c->SetText(text);
  return c;
}

std::string Measured(double v) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.5f", v);
  return platform::Jp("実測値：") + buf;
}

bool Contains(const std::string& text, const std::string& part) {
  return platform::Cp932Find(text, part) != std::string::npos;
}

void SetArrow(platform::ComboBox* combo, int code) {
  combo->SetEnabled(true);
  combo->SetItemIndex(ArrowButtonFromCode(code));
}
int ArrowOf(const platform::ComboBox* combo) {
  return combo->ItemIndex() < 0 ? 0 : ArrowCodeFromButton(combo->ItemIndex());
}

// The element's string of `slot`, or "" for none.
std::string Slot(const TMDIChild& w, std::int32_t slot) { return slot < 0 ? std::string() : w.ElementString(slot); }

// A deviation written back: empty clears the slot, else the entry is
// overwritten or a new one appended.
void WriteDeviation(TMDIChild& w, std::int32_t& slot, const std::string& text) {
  if (text.empty()) {
    slot = -1;
  } else if (slot >= 0 && slot < w.StringCount) {
    w.Strings[static_cast<std::size_t>(slot)] = text;
  } else {
    slot = w.AppendString(text);
  }
}

// The value text: overwritten in place, or appended when the element has none.
void WriteText(TMDIChild& w, std::int32_t& slot, const std::string& text) {
  if (slot >= 0 && slot < w.StringCount)
    w.Strings[static_cast<std::size_t>(slot)] = text;
  else
    slot = w.AppendString(text);
}

}  // namespace

TDimEditDlg::TDimEditDlg() {
  SetName("DimEditDlg");
  SetCaption(GetLangText(kTextEditDimensionTitle));
  SetBorderStyle(platform::BorderStyle::bsDialog);
  SetPosition(platform::FormPosition::poScreenCenter);
  SetClientSize(443, 295);
  platform::Control* f = this;
  using platform::Jp;
  DataLabel = Make<platform::Label>(f, "DataLabel", 15, 19, 140, 15, GetLangText(kTextMeasuredValue));
  Conv60 = Make<platform::Button>(f, "Conv60", 165, 16, 65, 25, GetLangText(kTextDegMinSec));
  TextLabel = Make<platform::Label>(f, "TextLabel", 12, 50, 68, 15, GetLangText(kTextDimensionText));
  DimText = Make<platform::Edit>(f, "DimText", 82, 47, 150, 23);
  UpperLimitLabel = Make<platform::Label>(f, "UpperLimitLabel", 242, 19, 68, 15, GetLangText(kTextUpperTolerance));
  HiLimit = Make<platform::Edit>(f, "HiLimit", 312, 15, 120, 23);
  LowerLimitLabel = Make<platform::Label>(f, "LowerLimitLabel", 242, 51, 68, 15, GetLangText(kTextLowerTolerance));
  LoLimit = Make<platform::Edit>(f, "LoLimit", 312, 47, 120, 23);
  Make<platform::Bevel>(f, "Bevel1", 10, 78, 423, 5);
  OutAdd = Make<platform::Button>(f, "OutAdd", 15, 95, 40, 24, "(   )");
  PieAdd = Make<platform::Button>(f, "PieAdd", 61, 95, 40, 24, Jp("φ"));
  PCDAdd = Make<platform::Button>(f, "PCDAdd", 107, 95, 40, 24, "PCD");
  PulusMinusAdd = Make<platform::Button>(f, "PulusMinusAdd", 153, 95, 40, 24, Jp("±"));
  SankakuAdd = Make<platform::Button>(f, "SankakuAdd", 15, 128, 40, 24, Jp("△"));
  SikakuAdd = Make<platform::Button>(f, "SikakuAdd", 61, 128, 40, 24, Jp("□"));
  MulAdd = Make<platform::Button>(f, "MulAdd", 107, 128, 40, 24, Jp("×"));
  DoAdd = Make<platform::Button>(f, "DoAdd", 153, 128, 40, 24, Jp("ﾟ"));
  KigouCheck = Make<platform::CheckBox>(f, "KigouCheck", 210, 98, 60, 17, GetLangText(kTextSymbol));
  KigouCheck->SetChecked(true);
  KousaCheck = Make<platform::CheckBox>(f, "KousaCheck", 276, 98, 85, 17, GetLangText(kTextPlusMinusTolerance));
  KousaCheck->SetChecked(true);
  LimitDel = Make<platform::Button>(f, "LimitDel", 368, 94, 64, 25, GetLangText(kTextClearTolerance));
  PageControl1 = Make<platform::PageControl>(f, "PageControl1", 203, 122, 230, 130);
  HoleTab = new platform::TabSheet(this);
  HoleTab->SetName("HoleTab");
  HoleTab->SetPageControl(PageControl1);
  HoleTab->SetCaption(GetLangText(kTextHoleTolerance));
  ShaftTab = new platform::TabSheet(this);
  ShaftTab->SetName("ShaftTab");
  ShaftTab->SetPageControl(PageControl1);
  ShaftTab->SetCaption(GetLangText(kTextShaftTolerance));
  for (int i = 0; i < kFitClassCount; ++i) {
    platform::TabSheet* tab = i < 25 ? HoleTab : ShaftTab;
    const int k = i % 25;
    std::string name = i == 25 ? "JikuKousa" : "Button" + std::to_string(i < 25 ? i + 1 : i + 1);
    platform::Button* b = Make<platform::Button>(tab, name.c_str(), 1 + (k % 5) * 44, 1 + (k / 5) * 20, 43, 20,
                                                 kFitClasses[static_cast<std::size_t>(i)]);
    b->SetTabStop(false);
    const std::string cls = kFitClasses[static_cast<std::size_t>(i)];
    b->OnClick = [this, cls](platform::Component*) { AnaKousaClick(cls); };
    FitButtons[i] = b;
  }
  LeftArrowLabel = Make<platform::Label>(f, "LeftArrowLabel", 25, 166, 70, 15, GetLangText(kTextFirstArrow));
  LeftArrowCombo = Make<platform::ComboBox>(f, "LeftArrowCombo", 24, 189, 70, 23);
  RightArrowLabel = Make<platform::Label>(f, "RightArrowLabel", 121, 166, 70, 15, GetLangText(kTextSecondArrow));
  RightArrowCombo = Make<platform::ComboBox>(f, "RightArrowCombo", 117, 189, 70, 23);
  for (platform::ComboBox* c : {LeftArrowCombo, RightArrowCombo}) {
    c->SetStyle(platform::ComboStyle::csDropDownList);
    for (int i = 0; i < 9; ++i) c->Items().Add(GetLangText(kTextNone + i));  // the arrow menu's captions
  }
  SlantLabel = Make<platform::Label>(f, "SlantLabel", 21, 233, 180, 15, GetLangText(kTextObliqueAngle));
  SlantLevel = Make<platform::SpinEdit>(f, "SlantLevel", 16, 256, 70, 25);
  SlantLevel->SetMinValue(-30);
  SlantLevel->SetMaxValue(30);
  SlantTrack = Make<platform::TrackBar>(f, "SlantTrack", 89, 253, 100, 30);
  SlantTrack->SetRange(-30, 30);
  SlantTrack->SetFrequency(5);
  ResetButton = Make<platform::Button>(f, "ResetButton", 203, 260, 32, 24, Jp("■"));
  ResetButton->SetHint(GetLangText(kTextReset));
  BrokenButton = Make<platform::Button>(f, "BrokenButton", 240, 260, 60, 24, GetLangText(kTextExplode));
  OkBtn = Make<platform::Button>(f, "OkBtn", 304, 260, 60, 24, "OK");
  OkBtn->SetDefault(true);
  CancelBtn = Make<platform::Button>(f, "CancelBtn", 368, 260, 65, 24, OwnLangText(0xF10000, "キャンセル"));
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(platform::mrCancel);
  for (platform::Button* b : {Conv60, OutAdd, PieAdd, PCDAdd, PulusMinusAdd, SankakuAdd, SikakuAdd, MulAdd, DoAdd,
                              LimitDel, ResetButton, BrokenButton, OkBtn, CancelBtn})
    b->SetTabStop(false);

  OnShow = [this](platform::Component*) { FormShow(); };
  ResetButton->OnClick = [this](platform::Component*) { FormShow(); };
  SlantTrack->OnChange = [this](platform::Component*) { SlantTrackChange(); };
  SlantLevel->OnChange = [this](platform::Component*) { SlantLevelChange(); };
  OkBtn->OnClick = [this](platform::Component*) {
    OkBtnClick();
    SetModalResult(platform::mrOk);
  };
  BrokenButton->OnClick = [this](platform::Component*) { BrokenButtonClick(); };
  Conv60->OnClick = [this](platform::Component*) { Conv60Click(); };
  LimitDel->OnClick = [this](platform::Component*) { LimitDelClick(); };
  OutAdd->OnClick = [this](platform::Component*) { OutAddClick(); };
  PieAdd->OnClick = [this](platform::Component*) { ToggleSymbol(platform::Jp("φ"), true); };
  PCDAdd->OnClick = [this](platform::Component*) { ToggleSymbol("PCD", true); };
  SankakuAdd->OnClick = [this](platform::Component*) { ToggleSymbol(platform::Jp("△"), true); };
  SikakuAdd->OnClick = [this](platform::Component*) { ToggleSymbol(platform::Jp("□"), true); };
  MulAdd->OnClick = [this](platform::Component*) { ToggleSymbol(platform::Jp("×"), true); };
  PulusMinusAdd->OnClick = [this](platform::Component*) { ToggleSymbol(platform::Jp("±"), false); };
  DoAdd->OnClick = [this](platform::Component*) { ToggleSymbol(platform::Jp("ﾟ"), false); };
}

void TDimEditDlg::SlantTrackChange() {
  if (SlantLevel->Value() != SlantTrack->Position()) SlantLevel->SetValue(SlantTrack->Position());
}

void TDimEditDlg::SlantLevelChange() {
  if (SlantTrack->Position() != SlantLevel->Value()) SlantTrack->SetPosition(SlantLevel->Value());
}

void TDimEditDlg::FormShow() {
  if (!window_) return;
  TMDIChild& w = *window_;
  DimIndex = w.PickState;
  if (DimIndex < 0 || DimIndex >= w.ElementCount) return;
  DimData = w.Elements[static_cast<std::size_t>(DimIndex)];
  DataLabel->SetCaption(GetLangText(kTextMeasuredValue));
  for (platform::Edit* e : {DimText, HiLimit, LoLimit}) {
    e->SetText("");
    e->SetEnabled(true);
  }
  SlantLevel->SetValue(0);
  SlantLevel->SetEnabled(false);
  SlantTrack->SetPosition(0);
  SlantTrack->SetEnabled(false);
  for (platform::ComboBox* c : {LeftArrowCombo, RightArrowCombo}) {
    c->SetEnabled(true);
    c->SetItemIndex(-1);
  }
  const tgDrawBase& e = DimData;
  const std::string text = Slot(w, e.Str1);
  const auto texts = [&] {
    DimText->SetText(text);
    HiLimit->SetText(Slot(w, e.Str3));
    LoLimit->SetText(Slot(w, e.Str2));
  };
  switch (e.Kind) {
    case EK_DIM_LINEAR: {
      const LinearDimBody& d = e.LinearDim;
      const double ux = std::cos(d.Direction), uy = std::sin(d.Direction);
      char buf[400];
      std::snprintf(buf, sizeof buf, "%.5f",
                    std::fabs(SignedLineDistance(d.X1, d.Y1, d.X1 + 100 * ux, d.Y1 + 100 * uy, d.X2, d.Y2)));
      DataLabel->SetCaption(GetLangText(kTextMeasuredValue) + buf);
      texts();
      SetArrow(LeftArrowCombo, d.Arrow1);
      SetArrow(RightArrowCombo, d.Arrow2);
      SlantLevel->SetEnabled(true);
      SlantTrack->SetEnabled(true);
      SlantLevel->SetValue(-d.Oblique);
      break;
    }
    case EK_DIM_DIAMETER:
      DataLabel->SetCaption(Measured(2 * e.DiameterDim.R));
      texts();
      SetArrow(LeftArrowCombo, e.DiameterDim.Arrow1);
      SetArrow(RightArrowCombo, e.DiameterDim.Arrow2);
      break;
    case EK_DIM_LEADER:
      DataLabel->SetCaption(Measured(Contains(text, platform::Jp("φ")) ? 2 * e.DiameterDim.R : e.DiameterDim.R));
      texts();
      SetArrow(LeftArrowCombo, e.DiameterDim.Arrow1);
      RightArrowCombo->SetEnabled(false);
      break;
    case EK_DIM_RADIUS:
      DataLabel->SetCaption(Measured(e.RadiusDim.R));
      texts();
      SetArrow(LeftArrowCombo, e.RadiusDim.Arrow);
      RightArrowCombo->SetEnabled(false);
      break;
    case EK_DIM_CHAMFER:
      texts();
      SetArrow(LeftArrowCombo, e.ChamferDim.Arrow);
      RightArrowCombo->SetEnabled(false);
      break;
    case EK_DIM_ANGLE:
      if (!Contains(text, platform::Jp("弧")))
        DataLabel->SetCaption(Measured(std::fabs(e.AngleDim.V[5] - e.AngleDim.V[4]) * 180 / 3.141592653589793));
      texts();
      SetArrow(LeftArrowCombo, e.AngleDim.Arrow1);
      SetArrow(RightArrowCombo, e.AngleDim.Arrow2);
      break;
    case EK_DIM_COORDINATE:
      DimText->SetEnabled(false);
      HiLimit->SetText(Slot(w, e.Str3));
      LoLimit->SetText(Slot(w, e.Str2));
      SetArrow(LeftArrowCombo, e.CoordinateDim.Arrow);
      RightArrowCombo->SetEnabled(false);
      break;
    case EK_DIM_BASELINE:
    case EK_DIM_RUNNING:
      texts();
      LeftArrowCombo->SetEnabled(false);
      RightArrowCombo->SetEnabled(false);
      break;
    default:
      platform::MessageBox(platform::Jp("寸法編集で予期せぬエラーが発生しました。"),
                           GetLangText(kTextProgramTitle), platform::MB_OK | platform::MB_ICONSTOP);
      return;
  }
  for (platform::Edit* b : {DimText, HiLimit, LoLimit}) b->SetColor(b->Enabled() ? kWindowColour : kSilver);
}

void TDimEditDlg::OkBtnClick() {
  if (!window_ || DimIndex < 0 || DimIndex >= window_->ElementCount) return;
  TMDIChild& w = *window_;
  RedrawElementOf(w, DimIndex, kBackground);
  if (DimText->Text().empty()) DimText->SetText(" ");
  tgDrawBase& e = w.Elements[static_cast<std::size_t>(DimIndex)];
  const int kind = e.Kind;
  if (kind < EK_DIM_LINEAR || kind > EK_DIM_RUNNING || kind == 20) return;
  if (kind == EK_DIM_COORDINATE) {
    WriteText(w, e.Str3, HiLimit->Text());
    WriteText(w, e.Str2, LoLimit->Text());
    e.CoordinateDim.Arrow = static_cast<std::uint8_t>(ArrowOf(LeftArrowCombo));
    w.Modified = 1;
    return;
  }
  WriteText(w, e.Str1, DimText->Text());
  WriteDeviation(w, e.Str3, HiLimit->Text());
  WriteDeviation(w, e.Str2, LoLimit->Text());
  const auto arrow = [](const platform::ComboBox* c) { return static_cast<std::uint8_t>(ArrowOf(c)); };
  switch (kind) {
    case EK_DIM_LINEAR:
      e.LinearDim.Arrow1 = arrow(LeftArrowCombo);
      e.LinearDim.Arrow2 = arrow(RightArrowCombo);
      e.LinearDim.Oblique = static_cast<std::int8_t>(-SlantLevel->Value());
      break;
    case EK_DIM_DIAMETER:
    case EK_DIM_LEADER:
      e.DiameterDim.Arrow1 = arrow(LeftArrowCombo);
      e.DiameterDim.Arrow2 = RightArrowCombo->Enabled() ? arrow(RightArrowCombo) : 0;
      break;
    case EK_DIM_RADIUS: e.RadiusDim.Arrow = arrow(LeftArrowCombo); break;
    case EK_DIM_CHAMFER: e.ChamferDim.Arrow = arrow(LeftArrowCombo); break;
    case EK_DIM_ANGLE:
      e.AngleDim.Arrow1 = arrow(LeftArrowCombo);
      e.AngleDim.Arrow2 = arrow(RightArrowCombo);
      break;
    default: break;
  }
  w.Modified = 1;
}

void TDimEditDlg::BrokenButtonClick() {
  OkBtnClick();
  if (window_) ExplodeDimension(*window_, DimIndex);
  platform::Beep();
  SetModalResult(platform::mrCancel);
}

void TDimEditDlg::Conv60Click() {
  if (DimData.Kind != EK_DIM_ANGLE) {
    platform::Beep();
    return;
  }
  const double a = std::fabs(DimData.AngleDim.V[5] - DimData.AngleDim.V[4]) * 180 / 3.141592653589793;
  if (Contains(DimText->Text(), platform::Jp("′"))) {
    const double scale = MainState().DimValueScale;
    DimText->SetText(FormatDimValue(scale != 0 ? a / scale : a, false) + platform::Jp("ﾟ"));
    return;
  }
  const long d = static_cast<long>(a);
  const double f = a - static_cast<double>(d);
  const long m = static_cast<long>(f * 60);
  const long s = static_cast<long>((f * 60 - static_cast<double>(m)) * 60 + 0.5);
  DimText->SetText(std::to_string(d) + platform::Jp("ﾟ") + std::to_string(m) + "'" + std::to_string(s) + "\"");
}

void TDimEditDlg::LimitDelClick() {
  std::string t = DimText->Text();
  StripFitClassSuffix(t);
  DimText->SetText(t);
  if (!HiLimit->Text().empty()) HiLimit->SetText("");
  if (!LoLimit->Text().empty()) LoLimit->SetText("");
}

void TDimEditDlg::AnaKousaClick(const std::string& className) {
  if (!HiLimit->Enabled() || !LoLimit->Enabled()) {
    platform::Beep();
    return;
  }
  FitBoxes boxes{DimText->Text(), HiLimit->Text(), LoLimit->Text()};
  switch (ApplyFitClass(boxes, className, KigouCheck->Checked(), KousaCheck->Checked())) {
    case FitOutcome::NoSize: platform::Beep(); return;
    case FitOutcome::BadNumber:
      ShowErrorText("'" + ExtractNominalSize(DimText->Text()) + "' is not a valid floating point value");
      return;
    case FitOutcome::Applied: break;
  }
  DimText->SetText(boxes.Text);
  HiLimit->SetText(boxes.Upper);
  LoLimit->SetText(boxes.Lower);
}

void TDimEditDlg::ToggleSymbol(const std::string& symbol, bool prefix) {
  std::string t = DimText->Text();
  if (prefix) {
    if (t.compare(0, symbol.size(), symbol) == 0)
      t.erase(0, symbol.size());
    else
      t = symbol + t;
  } else {
    // By character: "ﾟ" (0xDF) is also the second byte of 午, 近, 過 ….
    const std::size_t at = platform::Cp932Find(t, symbol);
    if (at != std::string::npos)
      t.erase(at, symbol.size());
    else
      t += symbol;
  }
  DimText->SetText(t);
}

void TDimEditDlg::OutAddClick() {
  std::string t = DimText->Text();
  if (!t.empty() && t[0] == '(') {
    t.erase(0, 1);
    if (!t.empty() && t.back() == ')') t.pop_back();
  } else {
    t = "(" + t + ")";
  }
  DimText->SetText(t);
}

TDimEditDlg& DimEditDlg() {
  static std::unique_ptr<TDimEditDlg> dialog;
  if (!dialog) dialog = std::make_unique<TDimEditDlg>();
  return *dialog;
}

void EditDimensionCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (step == 0) {
    ShowPrompt(w, kPickDimensionToEdit);
    SetInputMode(w, PM_DIMENSION | PM_CURRENT_LAYER, 0);
    step = 1;
    return;
  }
  if (step != 1) return CommandStep(w, CE_START);
  if (event != CE_PICK || !PickedElement(w)) return;  // ignored without a beep
  const int index = w.PickState;
  DimEditDlg().SetWindow(&w);
  if (DimEditDlg().ShowModal() == platform::mrOk && index < w.ElementCount)
    RedrawElementOf(w, index, w.Elements[static_cast<std::size_t>(index)].Color);
  CommandStep(w, CE_START);
}

}  // namespace qz
