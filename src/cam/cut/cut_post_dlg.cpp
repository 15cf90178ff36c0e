#include "cam/cut/cut_post_dlg.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "cam/cut/cut_post.h"
#include "platform/dialogs.h"
#include "platform/list_controls.h"
#include "platform/paths.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"

namespace qz {

using platform::Jp;

namespace {

struct FieldSpec {
  const char* Name;
  const char* Label;
};
constexpr FieldSpec kFields[] = {
    {"EditOption1", "オプション１"},   {"EditOption2", "オプション２"},
    {"EditThread", "結線コード"},     {"EditCut", "切断コード"},
    {"EditStop", "停止コード"},       {"EditDigits", "小数桁数"},
    {"EditTaperHeight", "テーパー高さ"}, {"EditMaterialName", "材質名"},
    {"EditOffsetNumber", "補正番号"}, {"EditWireOffset", "ワイヤオフセット"},
    {"EditTabLength", "停止後の残り長さ"},
};
constexpr FieldSpec kChecks[] = {
    {"CheckDecimal", "小数点"}, {"CheckWorkNo", "ワーク座標出力"}, {"CheckROut", "円弧をRで出力"}};

std::string Num(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

bool ParseDouble(const std::string& text, double& v) {
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(v);
}

std::string LinesOf(const platform::Memo& memo, int i) {
  return i < memo.Lines().Count() ? memo.Lines()[i] : std::string();
}

}  // namespace

TCutPostDlg::TCutPostDlg(platform::Component* owner) : Form(owner) {
  SetName("CutPostDlg");
  SetCaption(Jp("カット定義"));
  SetBounds(0, 0, 620, 520);
  SetPosition(platform::FormPosition::poMainFormCenter);
  auto label = [this](const char* text, int x, int y) {
    auto* l = new platform::Label(this);
    l->SetParent(this);
    l->SetCaption(Jp(text));
    l->SetBounds(x, y + 3, 130, 20);
  };
  label("プログラム先頭", 8, 8);
  label("プログラム終了", 8, 208);
  for (const char* name : {"HeaderMemo", "FooterMemo"}) {
    auto* m = new platform::Memo(this);
    m->SetName(name);
    m->SetParent(this);
    m->SetWordWrap(false);
    m->SetBounds(8, name[0] == 'H' ? 30 : 230, 280, 170);
  }
  int y = 8;
  for (const FieldSpec& f : kFields) {
    if (std::string(f.Name) == "EditMaterialName") {
      label("材質", 300, y);
      auto* combo = new platform::ComboBox(this);
      combo->SetName("MaterialCombo");
      combo->SetParent(this);
      combo->SetStyle(platform::ComboStyle::csDropDownList);
      combo->SetBounds(440, y, 170, 22);
      for (int i = 0; i < CutPost::kMaterials; ++i) combo->Items().Add(std::to_string(i));
      combo->OnSelect = [this](platform::Component*) {
        const std::string message = KeepMaterial();
        if (!message.empty()) {
          platform::MessageBox(Jp(message), Caption(), 0);
          Materials()->SetItemIndex(material_);
          return;
        }
        ShowMaterial(Materials()->ItemIndex());
      };
      y += 26;
    }
    label(f.Label, 300, y);
    auto* edit = new platform::Edit(this);
    edit->SetName(f.Name);
    edit->SetParent(this);
    edit->SetBounds(440, y, 170, 22);
    y += 26;
  }
  for (const FieldSpec& c : kChecks) {
    auto* box = new platform::CheckBox(this);
    box->SetName(c.Name);
    box->SetParent(this);
    box->SetCaption(Jp(c.Label));
    box->SetBounds(300, y, 300, 22);
    y += 24;
  }
  platform::AddOkCancelButtons(*this, 440, 450);
  OnCloseQuery = [this](platform::Component*, bool& canClose) {
    if (ModalResult() != platform::mrOk) return;
    const std::string message = StoreToImage();
    if (message.empty() && CutPostImage().Save(FileName)) return;
    platform::MessageBox(message.empty() ? FileName + Jp(" に書き込めません。") : Jp(message), Caption(), 0);
    canClose = false;
  };
}

platform::Edit* TCutPostDlg::Field(const char* name) const { return dynamic_cast<platform::Edit*>(FindComponent(name)); }
platform::Memo* TCutPostDlg::Lines(const char* name) const { return dynamic_cast<platform::Memo*>(FindComponent(name)); }
platform::CheckBox* TCutPostDlg::Check(const char* name) const {
  return dynamic_cast<platform::CheckBox*>(FindComponent(name));
}
platform::ComboBox* TCutPostDlg::Materials() const {
  return dynamic_cast<platform::ComboBox*>(FindComponent("MaterialCombo"));
}

void TCutPostDlg::ShowMaterial(int m) {
  const CutPost& post = CutPostImage();
  material_ = std::clamp(m, 0, CutPost::kMaterials - 1);
  Materials()->SetItemIndex(material_);
  Field("EditMaterialName")->SetText(post.MaterialName(material_));
  Field("EditOffsetNumber")->SetText(std::to_string(post.OffsetNumber(material_)));
  Field("EditWireOffset")->SetText(Num(post.WireOffset(material_)));
  Field("EditTabLength")->SetText(Num(post.TabLength(material_)));
}

std::string TCutPostDlg::KeepMaterial() {
  double number = 0, offset = 0, tab = 0;
  if (!ParseDouble(Field("EditOffsetNumber")->Text(), number) || number < 0 || number > 999 ||
      number != std::floor(number))
    return "補正番号がおかしい。";
  if (!ParseDouble(Field("EditWireOffset")->Text(), offset) || offset < 0 || offset > 5)
    return "ワイヤオフセットの値がおかしい。(0～5)";
  if (!ParseDouble(Field("EditTabLength")->Text(), tab) || tab < 0 || tab > 1000)
    return "停止後の残り長さがおかしい。(0～1000)";
  CutPost& post = CutPostImage();
  post.SetMaterialName(material_, Field("EditMaterialName")->Text());
  post.SetU16(CutPost::MaterialBase(material_), static_cast<int>(number));
  post.SetDouble(CutPost::MaterialBase(material_) + 8, offset);
  post.SetDouble(CutPost::MaterialBase(material_) + 16, tab);
  return "";
}

void TCutPostDlg::FillFromImage() {
  const CutPost& post = CutPostImage();
  for (const bool header : {true, false}) {
    platform::Memo* memo = Lines(header ? "HeaderMemo" : "FooterMemo");
    memo->Lines().Clear();
    int last = -1;
    for (int i = 0; i < CutPost::kLines; ++i)
      if (!(header ? post.HeaderLine(i) : post.FooterLine(i)).empty()) last = i;
    for (int i = 0; i <= last; ++i) memo->Lines().Add(header ? post.HeaderLine(i) : post.FooterLine(i));
  }
  Field("EditOption1")->SetText(post.OptionText(1));
  Field("EditOption2")->SetText(post.OptionText(2));
  Field("EditThread")->SetText(post.ThreadCode());
  Field("EditCut")->SetText(post.CutCode());
  Field("EditStop")->SetText(post.StopCode());
  // A post that stores 0 writes three decimals: the box shows what it means.
  Field("EditDigits")->SetText(std::to_string(post.Digits() == 0 ? 3 : post.Digits()));
  Field("EditTaperHeight")->SetText(Num(post.TaperHeight()));
  Check("CheckDecimal")->SetChecked(post.DecimalPoint());
  Check("CheckWorkNo")->SetChecked(post.WorkNoOut());
  Check("CheckROut")->SetChecked(post.ROut());
  ShowMaterial(0);
}

std::string TCutPostDlg::StoreToImage() {
  const std::string message = KeepMaterial();
  if (!message.empty()) return message;
  double digits = 0, height = 0;
  if (!ParseDouble(Field("EditDigits")->Text(), digits) || (digits != 2 && digits != 3 && digits != 4))
    return "小数桁数がおかしい。(2～4)";
  if (!ParseDouble(Field("EditTaperHeight")->Text(), height) || height < 0 || height > 1000)
    return "テーパー高さがおかしい。(0～1000)";
  const platform::Memo& header = *Lines("HeaderMemo");
  const platform::Memo& footer = *Lines("FooterMemo");
  if (header.Lines().Count() > CutPost::kLines || footer.Lines().Count() > CutPost::kLines)
    return "先頭と終了は10行までです。";
  CutPost& post = CutPostImage();
  for (int i = 0; i < CutPost::kLines; ++i) {
    post.SetHeaderLine(i, LinesOf(header, i));
    post.SetFooterLine(i, LinesOf(footer, i));
  }
  post.SetOptionText(1, Field("EditOption1")->Text());
  post.SetOptionText(2, Field("EditOption2")->Text());
  post.SetThreadCode(Field("EditThread")->Text());
  post.SetCutCode(Field("EditCut")->Text());
  post.SetStopCode(Field("EditStop")->Text());
  post.SetU8(2292, static_cast<int>(digits));
  post.SetDouble(2620, height);
  post.SetU8(2291, Check("CheckDecimal")->Checked());
  post.SetU8(2293, Check("CheckWorkNo")->Checked());
  post.SetU8(2294, Check("CheckROut")->Checked());
  return "";
}

bool OpenCutPost(TCutPostDlg& dialog, const std::string& path) {
  std::string error;
  if (!CutPostImage().Load(path, error)) {
    platform::MessageBox(error, Jp("QZCAD8"), 0);
    return false;
  }
  // An older post is converted and saved as a post of this version beside it.
  dialog.FileName = CutPostImage().Upgraded() ? platform::ChangeFileExt(path, ".cp8") : path;
  dialog.SetCaption(platform::ExtractFileName(dialog.FileName));
  dialog.FillFromImage();
  return true;
}

void NewCutPost(TCutPostDlg& dialog, const std::string& name) {
  std::string upper = platform::ExtractFileName(name);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  dialog.FileName = name;
  dialog.SetCaption(upper);
  CutPostImage().Clear();
  dialog.FillFromImage();
  for (const char* memo : {"HeaderMemo", "FooterMemo"}) dialog.Lines(memo)->Lines().Clear();
  for (const FieldSpec& f : kFields) dialog.Field(f.Name)->SetText("");
  dialog.Field("EditDigits")->SetText("3");
  dialog.Field("EditOffsetNumber")->SetText("0");
  dialog.Field("EditWireOffset")->SetText("0");
  dialog.Field("EditTabLength")->SetText("0");
  dialog.Field("EditTaperHeight")->SetText("0");
  dialog.Materials()->SetItemIndex(0);
}

}  // namespace qz
