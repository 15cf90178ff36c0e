#include "cam/mill/mill_post_dlg.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/dialogs.h"
#include "platform/list_controls.h"
#include "platform/paths.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"

namespace qz {

using platform::Jp;

namespace {

constexpr int kLines = 10;  // head and end lines of 65 bytes at 1316 and 1966

// A checked number box: its name, label, offset in the header or the tool
// record, the range it must lie in and its field: a byte (1), a 16-bit
// whole number (2) or a double (8).
struct NumberSpec {
  const char* Name;
  const char* Label;
  std::size_t At;
  double Min, Max;
  int Size;
  const char* Message;
};
constexpr NumberSpec kHeaderNumbers[] = {
    {"EditInitZ", "初期点Ｚ", 2952, -10000, 10000, 8, "初期点Ｚの値がおかしい。"},
    {"EditApHight", "アプローチ高さ", 2960, -10000, 10000, 8, "アプローチ高さの値がおかしい。"},
    {"EditAllowance", "仕上げ代", 2968, -1000, 1000, 8, "仕上げ代の値がおかしい。"},
    {"EditAtcMode", "ATCモード", 3049, 0, 2, 1, "ATCモードがおかしい。(0～2)"},
};
constexpr NumberSpec kToolNumbers[] = {
    {"EditToolKind", "工具種類", 0, 0, 8, 1, "工具種類がおかしい。(0～8)"},
    {"EditDia", "工具径", 24, 0, 1000, 8, "工具径の値がおかしい。(0～1000)"},
    {"EditTCode", "Ｔ番号", 58, 0, 9999, 2, "Ｔ番号がおかしい。"},
    {"EditHCode", "Ｈ番号", 60, 0, 999, 2, "Ｈ番号がおかしい。"},
    {"EditDCode", "Ｄ番号", 62, 0, 999, 2, "Ｄ番号がおかしい。"},
    {"EditMCode", "Ｍコード", 64, 0, 999, 2, "Ｍコードがおかしい。"},
    {"EditM2", "Ｍコード２", 170, 0, 999, 2, "Ｍコード２がおかしい。"},
    {"EditHelical", "ヘリカル係数", 128, 0, 100, 8, "ヘリカル係数の値がおかしい。(0～100)"},
    {"EditZFeed", "Ｚ送り率(%)", 136, 0, 1000, 2, "Ｚ送り率がおかしい。(0～1000)"},
    {"EditZStep", "Ｚ切り込み量", 144, 0, 1000, 8, "Ｚ切り込み量の値がおかしい。(0～1000)"},
    {"EditXYStep", "ＸＹピッチ", 152, 0, 1000, 8, "ＸＹピッチの値がおかしい。(0～1000)"},
    {"EditCycle", "固定サイクル", 167, 0, 89, 1, "固定サイクルがおかしい。(0,73,81～86,89)"},
    {"EditDwell", "ドウェル(ms)", 168, 0, 65535, 2, "ドウェルがおかしい。(0～65535)"},
};

// The cycle byte names a canned cycle or is 0 (the cycle by the tool's kind).
bool IsCycleByte(double v) {
  for (const double c : {0, 73, 81, 82, 83, 84, 85, 86, 89})
    if (v == c) return true;
  return false;
}

struct FlagSpec {
  const char* Name;
  const char* Label;
  std::size_t At;
};
constexpr FlagSpec kFlags[] = {{"CheckWorkNo", "ワーク座標出力", 3045}, {"CheckDecimal", "小数点", 3046},
                               {"CheckG43M01", "G43の後にM01", 3051},   {"CheckROut", "円弧をRで出力", 3052},
                               {"CheckOkuma", "オークマモード", 3055},   {"CheckM03S", "M03とSを同じ行に", 3057}};
// The tool's switch: its M codes before the spindle line.
constexpr FlagSpec kForwardM{"CheckForwardM", "Ｍコードを先に出力", 166};

std::string Num(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

bool ParseNumber(const std::string& text, double& v) {
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(v);
}

bool InRange(const std::string& text, double min, double max, bool whole, double& v) {
  return ParseNumber(text, v) && v >= min && v <= max && (!whole || v == std::floor(v));
}
bool InRange(const std::string& text, const NumberSpec& n, double& v) {
  return InRange(text, n.Min, n.Max, n.Size != 8, v) && (n.At != 167 || IsCycleByte(v));
}

std::string ShowNumber(const MillPost& post, std::size_t at, int size) {
  if (size == 1) return std::to_string(post.Image()[at]);
  if (size == 2) return std::to_string(post.U16(at));
  return Num(post.Double(at));
}

void StoreNumber(MillPost& post, std::size_t at, int size, double v) {
  if (size == 1)
    post.SetU8(at, static_cast<int>(v));
  else if (size == 2)
    post.SetU16(at, static_cast<int>(v));
  else
    post.SetDouble(at, v);
}

std::string StepName(const char* what, int row) { return std::string("EditStep") + what + std::to_string(row + 1); }
constexpr const char* kStepBoxes[] = {"Tool", "EndZ", "R", "ZStep"};

std::string ProcessItem(const MillPost& post, int slot) {
  return std::to_string(slot + 1) + " " + post.ProcessName(slot);
}

std::string SpeedName(int m) { return "EditSpeed" + std::to_string(m + 1); }
std::string FeedName(int m) { return "EditFeed" + std::to_string(m + 1); }
std::string MaterialName(int m) { return "EditMaterial" + std::to_string(m + 1); }

}  // namespace

TMillPostDlg::TMillPostDlg(platform::Component* owner) : Form(owner) {
  SetName("MillPostDlg");
  SetCaption(Jp("MILL定義"));
  SetBounds(0, 0, 1250, 640);
  SetPosition(platform::FormPosition::poMainFormCenter);
  auto label = [this](const std::string& text, int x, int y) {
    auto* l = new platform::Label(this);
    l->SetParent(this);
    l->SetCaption(text);
    l->SetBounds(x, y + 3, 110, 20);
  };
  auto edit = [this](const std::string& name, int x, int y, int w) {
    auto* e = new platform::Edit(this);
    e->SetName(name);
    e->SetParent(this);
    e->SetBounds(x, y, w, 22);
  };
  label(Jp("プログラム先頭"), 8, 8);
  label(Jp("プログラム終了"), 8, 208);
  for (const char* name : {"HeaderMemo", "FooterMemo"}) {
    auto* m = new platform::Memo(this);
    m->SetName(name);
    m->SetParent(this);
    m->SetWordWrap(false);
    m->SetBounds(8, name[0] == 'H' ? 30 : 230, 260, 170);
  }
  // Materials, heights, digits and output switches.
  int y = 8;
  for (int m = 0; m < MillPost::kMaterials; ++m, y += 26) {
    label(Jp("材質") + std::to_string(m + 1), 280, y);
    edit(MaterialName(m), 350, y, 130);
  }
  for (const NumberSpec& n : kHeaderNumbers) {
    label(Jp(n.Label), 280, y);
    edit(n.Name, 390, y, 90);
    y += 26;
  }
  label(Jp("小数桁数"), 280, y);
  edit("EditDigits", 390, y, 90);
  y += 26;
  for (const FlagSpec& f : kFlags) {
    auto* box = new platform::CheckBox(this);
    box->SetName(f.Name);
    box->SetParent(this);
    box->SetCaption(Jp(f.Label));
    box->SetBounds(280, y, 200, 22);
    y += 22;
  }
  // The tool table, one tool at a time.
  label(Jp("工具"), 500, 8);
  auto* tools = new platform::ComboBox(this);
  tools->SetName("ToolCombo");
  tools->SetParent(this);
  tools->SetStyle(platform::ComboStyle::csDropDownList);
  tools->SetDropDownCount(30);
  tools->SetBounds(560, 8, 320, 22);
  tools->OnSelect = [this](platform::Component*) {
    const std::string message = KeepTool(Post);
    if (!message.empty()) {
      platform::MessageBox(Jp(message), Caption(), 0);
      Tools()->SetItemIndex(tool_);
      return;
    }
    const int next = Tools()->ItemIndex();
    Tools()->Items().Set(tool_, std::to_string(tool_ + 1) + " " + ToolDisplayName(Post, tool_));
    ShowTool(next);
  };
  y = 36;
  label(Jp("工具名"), 500, y);
  edit("EditToolSpec", 610, y, 180);
  y += 26;
  // Two columns of tool numbers, then the switch.
  for (std::size_t i = 0; i < std::size(kToolNumbers); ++i) {
    const NumberSpec& n = kToolNumbers[i];
    const int column = i % 2 == 0 ? 0 : 200;
    label(Jp(n.Label), 500 + column, y);
    edit(n.Name, 600 + column, y, 90);
    if (i % 2 == 1) y += 26;
  }
  y += 26;
  auto* forward = new platform::CheckBox(this);
  forward->SetName(kForwardM.Name);
  forward->SetParent(this);
  forward->SetCaption(Jp(kForwardM.Label));
  forward->SetBounds(500, y, 250, 22);
  y += 26;
  label(Jp("回転数"), 610, y);
  label(Jp("送り速度"), 710, y);
  y += 22;
  for (int m = 0; m < MillPost::kMaterials; ++m, y += 26) {
    label(Jp("材質") + std::to_string(m + 1), 500, y);
    edit(SpeedName(m), 610, y, 90);
    edit(FeedName(m), 710, y, 90);
  }
  // The machining processes, one at a time: the name and up to 16 steps.
  label(Jp("加工工程"), 900, 8);
  auto* processes = new platform::ComboBox(this);
  processes->SetName("ProcessCombo");
  processes->SetParent(this);
  processes->SetStyle(platform::ComboStyle::csDropDownList);
  processes->SetDropDownCount(30);
  processes->SetBounds(980, 8, 260, 22);
  processes->OnSelect = [this](platform::Component*) {
    const std::string message = KeepProcess(Post);
    if (!message.empty()) {
      platform::MessageBox(Jp(message), Caption(), 0);
      Processes()->SetItemIndex(process_);
      return;
    }
    const int next = Processes()->ItemIndex();
    Processes()->Items().Set(process_, ProcessItem(Post, process_));
    ShowProcess(next);
  };
  label(Jp("工程名"), 900, 36);
  edit("EditProcessName", 980, 36, 260);
  const char* const stepLabels[] = {"工具番号", "終了Ｚ", "Ｒ点", "Ｚステップ"};
  for (int c = 0; c < 4; ++c) label(Jp(stepLabels[c]), 930 + 78 * c, 62);
  for (int row = 0; row < MillPost::kProcessSteps; ++row) {
    const int ry = 86 + 26 * row;
    label(std::to_string(row + 1), 900, ry);
    for (int c = 0; c < 4; ++c) edit(StepName(kStepBoxes[c], row), 930 + 78 * c, ry, 72);
  }
  platform::AddOkCancelButtons(*this, 1060, 600);
  OnCloseQuery = [this](platform::Component*, bool& canClose) {
    if (ModalResult() != platform::mrOk) return;
    const std::string message = StoreToPost();
    if (message.empty() && Post.Save(FileName)) return;
    platform::MessageBox(message.empty() ? FileName + Jp(" に書き込めません。") : Jp(message), Caption(), 0);
    canClose = false;
  };
}

platform::Edit* TMillPostDlg::Field(const std::string& name) const {
  return dynamic_cast<platform::Edit*>(FindComponent(name));
}
platform::Memo* TMillPostDlg::Lines(const char* name) const { return dynamic_cast<platform::Memo*>(FindComponent(name)); }
platform::CheckBox* TMillPostDlg::Check(const char* name) const {
  return dynamic_cast<platform::CheckBox*>(FindComponent(name));
}
platform::ComboBox* TMillPostDlg::Tools() const { return dynamic_cast<platform::ComboBox*>(FindComponent("ToolCombo")); }
platform::ComboBox* TMillPostDlg::Processes() const {
  return dynamic_cast<platform::ComboBox*>(FindComponent("ProcessCombo"));
}
platform::Edit* TMillPostDlg::StepField(const char* what, int row) const { return Field(StepName(what, row)); }

void TMillPostDlg::ShowProcess(int slot) {
  process_ = std::clamp(slot, 0, MillPost::kProcessCount - 1);
  Processes()->SetItemIndex(process_);
  Field("EditProcessName")->SetText(Post.ProcessName(process_));
  const std::vector<HoleProcessStep> steps = Post.ProcessSteps(process_);
  for (int row = 0; row < MillPost::kProcessSteps; ++row) {
    const bool used = row < static_cast<int>(steps.size());
    const HoleProcessStep s = used ? steps[static_cast<std::size_t>(row)] : HoleProcessStep{};
    StepField("Tool", row)->SetText(used ? std::to_string(s.Tool) : "");
    StepField("EndZ", row)->SetText(used ? Num(s.EndZ) : "");
    StepField("R", row)->SetText(used ? Num(s.RPoint) : "");
    StepField("ZStep", row)->SetText(used ? Num(s.ZStep) : "");
  }
}

// The rows up to the last one with any box filled are the steps; each
// needs its tool (1-1024), end Z and R point (the end not above R); an
// empty Z step is 0 (the tool's own).
std::string TMillPostDlg::KeepProcess(MillPost& into) const {
  int count = 0;
  for (int row = 0; row < MillPost::kProcessSteps; ++row)
    for (const char* what : kStepBoxes)
      if (!StepField(what, row)->Text().empty()) count = row + 1;
  std::vector<HoleProcessStep> steps;
  for (int row = 0; row < count; ++row) {
    HoleProcessStep s;
    double v = 0;
    if (!InRange(StepField("Tool", row)->Text(), 1, MillPost::kToolCount, true, v))
      return "工程の工具番号がおかしい。(1～1024)";
    s.Tool = static_cast<int>(v);
    if (!InRange(StepField("EndZ", row)->Text(), -10000, 10000, false, s.EndZ)) return "工程の終了Ｚの値がおかしい。";
    if (!InRange(StepField("R", row)->Text(), -10000, 10000, false, s.RPoint)) return "工程のＲ点の値がおかしい。";
    const std::string zStep = StepField("ZStep", row)->Text();
    if (!zStep.empty() && !InRange(zStep, 0, 1000, false, s.ZStep)) return "工程のＺステップの値がおかしい。(0～1000)";
    if (s.EndZ > s.RPoint) return "終了ＺがＲ点より上です。";
    steps.push_back(s);
  }
  const std::string name = Field("EditProcessName")->Text();
  if (!name.empty() && steps.empty()) return "加工工程に工程がありません。";
  if (name != into.ProcessName(process_)) into.SetProcessName(process_, name);
  into.SetProcessSteps(process_, steps);
  return "";
}

void TMillPostDlg::ShowTool(int slot) {
  tool_ = std::clamp(slot, 0, MillPost::kToolCount - 1);
  Tools()->SetItemIndex(tool_);
  const std::size_t b = Post.ToolBase(tool_);
  Field("EditToolSpec")->SetText(Post.ToolSpec(tool_));
  for (const NumberSpec& n : kToolNumbers) Field(n.Name)->SetText(ShowNumber(Post, b + n.At, n.Size));
  Check(kForwardM.Name)->SetChecked(Post.ForwardM(tool_));
  for (int m = 0; m < MillPost::kMaterials; ++m) {
    Field(SpeedName(m))->SetText(std::to_string(Post.Speed(tool_, m)));
    Field(FeedName(m))->SetText(std::to_string(Post.Feed(tool_, m)));
  }
}

std::string TMillPostDlg::KeepTool(MillPost& into) const {
  double v = 0;
  for (const NumberSpec& n : kToolNumbers)
    if (!InRange(Field(n.Name)->Text(), n, v)) return n.Message;
  for (int m = 0; m < MillPost::kMaterials; ++m) {
    if (!InRange(Field(SpeedName(m))->Text(), 0, 65535, true, v)) return "回転数がおかしい。(0～65535)";
    if (!InRange(Field(FeedName(m))->Text(), 0, 65535, true, v)) return "送り速度がおかしい。(0～65535)";
  }
  const std::size_t b = into.ToolBase(tool_);
  into.SetText(b + 1, 23, Field("EditToolSpec")->Text());
  for (const NumberSpec& n : kToolNumbers) {
    InRange(Field(n.Name)->Text(), n, v);
    StoreNumber(into, b + n.At, n.Size, v);
  }
  into.SetU8(b + kForwardM.At, Check(kForwardM.Name)->Checked() ? 1 : 0);
  for (int m = 0; m < MillPost::kMaterials; ++m) {
    InRange(Field(SpeedName(m))->Text(), 0, 65535, true, v);
    into.SetU16(b + 88 + 2 * static_cast<std::size_t>(m), static_cast<int>(v));
    InRange(Field(FeedName(m))->Text(), 0, 65535, true, v);
    into.SetU16(b + 108 + 2 * static_cast<std::size_t>(m), static_cast<int>(v));
  }
  return "";
}

void TMillPostDlg::FillFromPost() {
  for (const bool head : {true, false}) {
    platform::Memo* memo = Lines(head ? "HeaderMemo" : "FooterMemo");
    memo->Lines().Clear();
    int last = -1;
    for (int i = 0; i < kLines; ++i)
      if (!(head ? Post.ParmC(i) : Post.ParmD(i)).empty()) last = i;
    for (int i = 0; i <= last; ++i) memo->Lines().Add(head ? Post.ParmC(i) : Post.ParmD(i));
  }
  for (int m = 0; m < MillPost::kMaterials; ++m) Field(MaterialName(m))->SetText(Post.MaterialName(m));
  for (const NumberSpec& n : kHeaderNumbers) Field(n.Name)->SetText(ShowNumber(Post, n.At, n.Size));
  // A post that stores 0 writes three decimals: the box shows what it means.
  Field("EditDigits")->SetText(std::to_string(Post.Digits() == 0 ? 3 : Post.Digits()));
  for (const FlagSpec& f : kFlags) Check(f.Name)->SetChecked(Post.Image()[f.At] != 0);
  Tools()->Items().Clear();
  for (int slot = 0; slot < MillPost::kToolCount; ++slot)
    Tools()->Items().Add(std::to_string(slot + 1) + " " + ToolDisplayName(Post, slot));
  ShowTool(0);
  Processes()->Items().Clear();
  for (int slot = 0; slot < MillPost::kProcessCount; ++slot) Processes()->Items().Add(ProcessItem(Post, slot));
  ShowProcess(0);
}

std::string TMillPostDlg::StoreToPost() {
  MillPost next = Post;
  std::string message = KeepTool(next);
  if (message.empty()) message = KeepProcess(next);
  if (!message.empty()) return message;
  double v = 0;
  for (const NumberSpec& n : kHeaderNumbers) {
    if (!InRange(Field(n.Name)->Text(), n, v)) return n.Message;
    StoreNumber(next, n.At, n.Size, v);
  }
  if (!ParseNumber(Field("EditDigits")->Text(), v) || (v != 2 && v != 3 && v != 4))
    return "小数桁数がおかしい。(2～4)";
  next.SetU8(3053, static_cast<int>(v));
  const platform::Memo& head = *Lines("HeaderMemo");
  const platform::Memo& end = *Lines("FooterMemo");
  if (head.Lines().Count() > kLines || end.Lines().Count() > kLines) return "先頭と終了は10行までです。";
  for (int i = 0; i < kLines; ++i) {
    next.SetParmC(i, i < head.Lines().Count() ? head.Lines()[i] : std::string());
    next.SetParmD(i, i < end.Lines().Count() ? end.Lines()[i] : std::string());
  }
  for (int m = 0; m < MillPost::kMaterials; ++m) next.SetMaterialName(m, Field(MaterialName(m))->Text());
  for (const FlagSpec& f : kFlags) next.SetU8(f.At, Check(f.Name)->Checked() ? 1 : 0);
  Post = std::move(next);
  Tools()->Items().Set(tool_, std::to_string(tool_ + 1) + " " + ToolDisplayName(Post, tool_));
  Processes()->Items().Set(process_, ProcessItem(Post, process_));
  return "";
}

namespace {
std::string UpperName(const std::string& path) {
  std::string upper = platform::ExtractFileName(path);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return upper;
}
}  // namespace

bool OpenMillPost(TMillPostDlg& dialog, const std::string& path) {
  std::string error;
  MillPost read;
  if (!read.Load(path, error)) {
    platform::MessageBox(error, Jp("QZCAD8"), 0);
    NewMillPost(dialog, path);
    return false;
  }
  // An older post is saved as a post of this version beside it.
  dialog.FileName = read.Upgraded() ? platform::ChangeFileExt(path, ".MP8") : path;
  dialog.SetCaption(UpperName(dialog.FileName));
  dialog.Post = std::move(read);
  dialog.FillFromPost();
  return true;
}

void NewMillPost(TMillPostDlg& dialog, const std::string& name) {
  dialog.FileName = name;
  dialog.SetCaption(UpperName(name));
  dialog.Post = MakeDefaultMillPost();
  dialog.FillFromPost();
}

}  // namespace qz
