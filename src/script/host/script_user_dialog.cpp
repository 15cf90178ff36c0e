#include "script/host/script_user_dialog.h"

#include "platform/containers.h"
#include "platform/graphic_controls.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"

namespace qz {

ScriptUserDialog::ScriptUserDialog() : platform::Form(nullptr) {
  SetName("UserDlg");
  SetBorderStyle(platform::BorderStyle::bsDialog);
  SetPosition(platform::FormPosition::poScreenCenter);
  SetClientSize(497, 275);
  Bevel1 = new platform::Bevel(this);
  Bevel1->SetName("Bevel1");
  Bevel1->SetParent(this);
  Bevel1->SetBounds(8, 8, 481, 225);
  auto name = [](const char* base, std::size_t i) { return std::string(base) + std::to_string(i + 1); };
  for (std::size_t i = 0; i < Labels.size(); ++i) {
    auto* l = new platform::Label(this);
    l->SetName(name("Label", i));
    l->SetParent(this);
    l->SetVisible(false);
    Labels[i] = l;
  }
  for (std::size_t i = 0; i < Edits.size(); ++i) {
    auto* e = new platform::Edit(this);
    e->SetName(name("Edit", i));
    e->SetParent(this);
    e->SetBounds(0, 0, 50, 21);
    e->SetText("0");
    e->SetVisible(false);
    Edits[i] = e;
  }
  for (std::size_t i = 0; i < CheckBoxes.size(); ++i) {
    auto* c = new platform::CheckBox(this);
    c->SetName(name("CheckBox", i));
    c->SetParent(this);
    c->SetBounds(0, 0, 97, 17);
    c->SetVisible(false);
    CheckBoxes[i] = c;
  }
  for (std::size_t i = 0; i < Images.size(); ++i) {
    auto* im = new platform::Image(this);
    im->SetName(name("Image", i));
    im->SetParent(this);
    im->SetAutoSize(true);
    im->SetEnabled(false);
    im->SetVisible(false);
    Images[i] = im;
  }
  OkBtn = new platform::Button(this);
  OkBtn->SetName("OkBtn");
  OkBtn->SetParent(this);
  OkBtn->SetCaption("OK");
  OkBtn->SetModalResult(platform::mrOk);
  OkBtn->SetDefault(true);
  OkBtn->SetTabStop(false);
  CanBtn = new platform::Button(this);
  CanBtn->SetName("CanBtn");
  CanBtn->SetParent(this);
  CanBtn->SetCaption(platform::Jp("キャンセル"));
  CanBtn->SetModalResult(platform::mrCancel);
  CanBtn->SetCancel(true);
  CanBtn->SetTabStop(false);
  OnActivate = [this](platform::Component*) { FormActivate(); };
}

void ScriptUserDialog::HideAll() {
  for (auto* l : Labels) l->SetVisible(false);
  for (auto* e : Edits) e->SetVisible(false);
  for (auto* c : CheckBoxes) c->SetVisible(false);
  for (auto* im : Images) im->SetVisible(false);
}

bool ScriptUserDialog::ShowDialog(int width, int height, const std::string& caption) {
  SetClientSize(width, height);
  SetCaption(caption);
  OkBtn->SetBounds(width - 200, height - 32, OkBtn->Width(), OkBtn->Height());
  CanBtn->SetBounds(width - 100, height - 32, CanBtn->Width(), CanBtn->Height());
  Bevel1->SetBounds(8, 8, width - 16, height - 50);
  return ShowModal() == platform::mrOk;
}

void ScriptUserDialog::FormActivate() {
  for (auto* e : Edits)
    if (e->Visible()) {
      SetActiveControl(e);
      return;
    }
}

}  // namespace qz
