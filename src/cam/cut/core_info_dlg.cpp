#include "cam/cut/core_info_dlg.h"

#include <charconv>
#include <cmath>

#include "cam/cut/cut_contour.h"
#include "platform/dialogs.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"

namespace qz {

using platform::Jp;

TCoreInfoDlg::TCoreInfoDlg(platform::Component* owner) : Form(owner) {
  SetName("CoreInfoDlg");
  SetCaption(Jp("コアレス"));
  SetBounds(0, 0, 300, 130);
  SetPosition(platform::FormPosition::poMainFormCenter);
  auto* label = new platform::Label(this);
  label->SetParent(this);
  label->SetCaption(Jp("ピッチ"));
  label->SetBounds(8, 15, 120, 20);
  auto* edit = new platform::Edit(this);
  edit->SetName("EditPitch");
  edit->SetParent(this);
  edit->SetBounds(130, 12, 150, 22);
  platform::AddOkCancelButtons(*this, 110, 60);
  OnCloseQuery = [this](platform::Component*, bool& canClose) {
    if (ModalResult() != platform::mrOk) return;
    const std::string message = CheckAndStore();
    if (message.empty()) return;
    platform::MessageBox(Jp(message), Caption(), 0);
    canClose = false;
  };
}

platform::Edit* TCoreInfoDlg::PitchEdit() const { return dynamic_cast<platform::Edit*>(FindComponent("EditPitch")); }

void TCoreInfoDlg::Prepare(double wireOffset) {
  wire_ = wireOffset;
  double& pitch = CutCam().CorelessPitch;
  if (!(pitch > 0)) pitch = wireOffset;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, pitch);
  PitchEdit()->SetText(std::string(buf, r.ptr));
}

std::string TCoreInfoDlg::CheckAndStore() {
  const std::string text = PitchEdit()->Text();
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v) || v < 0.001)
    return "ピッチの値がおかしい。";
  if (v > 2 * wire_ + 1e-12) return "ピッチはワイヤオフセットの２倍以下にして下さい。";
  CutCam().CorelessPitch = v;
  return "";
}

double TCoreInfoDlg::Pitch() const { return CutCam().CorelessPitch; }

}  // namespace qz
