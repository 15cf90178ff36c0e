#include "cam/mill/proc_info_dlg.h"

#include <charconv>

#include "cam/cam_job.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_post.h"
#include "platform/dialogs.h"
#include "platform/list_controls.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"

namespace qz {

using platform::Jp;

namespace {

std::string Num(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string CheckHoleProcess(const MillPost& post, const std::string& name) {
  const int slot = post.FindProcess(name);
  if (slot < 0) return "加工工程がありません。";
  const std::vector<HoleProcessStep> steps = post.ProcessSteps(slot);
  if (steps.empty()) return "加工工程がありません。";
  for (const HoleProcessStep& s : steps) {
    const double dia = post.Dia(s.Tool - 1);
    if (!(dia >= 0.1) || dia > 300) return "工具径登録値がおかしい。";
    // A pecking cycle needs a peck: the step's own or its tool's.
    const int cycle = HoleCycleCode(post, s.Tool - 1);
    if ((cycle == 73 || cycle == 83) && !(s.ZStep > 0) && !(post.ZStep(s.Tool - 1) > 0))
      return "Ｚステップの値がおかしい。";
  }
  return "";
}

TProcInfoDlg::TProcInfoDlg(platform::Component* owner) : Form(owner) {
  SetName("ProcInfoDlg");
  SetCaption(Jp("加工工程"));
  SetBounds(0, 0, 480, 420);
  SetPosition(platform::FormPosition::poMainFormCenter);
  auto* list = new platform::ListBox(this);
  list->SetName("ProcessList");
  list->SetParent(this);
  list->SetBounds(8, 8, 456, 150);
  list->OnClick = [this](platform::Component*) { ShowSteps(); };
  auto* steps = new platform::Memo(this);
  steps->SetName("StepsMemo");
  steps->SetParent(this);
  steps->SetReadOnly(true);
  steps->SetWordWrap(false);
  steps->SetBounds(8, 166, 456, 176);
  platform::AddOkCancelButtons(*this, 294, 352);
  // The hole commands ask for the tool number after this dialog: a number
  // typed now is that tool number, not a search in the list.
  SetKeyPreview(true);
  OnKeyPress = [this](platform::Component*, char& key) {
    if (key < '0' || key > '9') return;
    typed_ahead_ = std::string(1, key);
    key = 0;
    Processes()->SetItemIndex(0);
    SetModalResult(platform::mrCancel);
  };
  OnCloseQuery = [this](platform::Component*, bool& canClose) {
    if (ModalResult() != platform::mrOk || Chosen().empty()) return;
    const std::string message = CheckHoleProcess(MillPostImage(), Chosen());
    if (message.empty()) return;
    platform::MessageBox(Jp(message), Caption(), 0);
    canClose = false;
  };
}

platform::ListBox* TProcInfoDlg::Processes() const {
  return dynamic_cast<platform::ListBox*>(FindComponent("ProcessList"));
}
platform::Memo* TProcInfoDlg::Steps() const { return dynamic_cast<platform::Memo*>(FindComponent("StepsMemo")); }

void TProcInfoDlg::Prepare(const std::string& current) {
  typed_ahead_.clear();
  const MillPost& post = MillPostImage();
  platform::ListBox& list = *Processes();
  list.Items().Clear();
  list.Items().Add(Jp("（なし）"));
  int chosen = 0;
  for (int slot = 0; slot < MillPost::kProcessCount; ++slot) {
    const std::string name = post.ProcessName(slot);
    if (name.empty()) continue;
    if (name == current && chosen == 0) chosen = list.Items().Count();
    list.Items().Add(name);
  }
  list.SetItemIndex(chosen);
  ShowSteps();
}

std::string TProcInfoDlg::Chosen() const {
  const platform::ListBox& list = *Processes();
  const int i = list.ItemIndex();
  return i > 0 && i < list.Items().Count() ? list.Items()[i] : std::string();
}

// The chosen process's steps, one line each: the tool, its cycle, the end
// Z and the R point as the stages will have them.
void TProcInfoDlg::ShowSteps() {
  platform::Memo& memo = *Steps();
  memo.Lines().Clear();
  const MillPost& post = MillPostImage();
  const int slot = post.FindProcess(Chosen());
  if (slot < 0) {
    memo.Lines().Add(Jp("ミーリング情報の穴加工を１工程"));
    return;
  }
  const double top = CamJob().MillBaseZ;
  int n = 1;
  for (const HoleProcessStep& s : post.ProcessSteps(slot)) {
    const int tool = s.Tool - 1;
    memo.Lines().Add(std::to_string(n++) + ". " + ToolInfoText(tool) + "  G" +
                     std::to_string(HoleCycleCode(post, tool)) + " Z" + Num(top + s.EndZ) + " R" +
                     Num(top + s.RPoint));
  }
}

}  // namespace qz
