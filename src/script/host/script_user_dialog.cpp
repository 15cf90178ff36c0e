#include "script/host/script_user_dialog.h"

#include "platform/containers.h"
#include "platform/graphic_controls.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "script/host/script_host.h"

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
  // Tab goes through the controls in the order they are placed on the
  // form: Edit1 to Edit10, then the check boxes, then Edit11 to Edit20.
  auto addEdits = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      auto* e = new platform::Edit(this);
      e->SetName(name("Edit", i));
      e->SetParent(this);
      e->SetBounds(0, 0, 50, 21);
      e->SetText("0");
      e->SetVisible(false);
      Edits[i] = e;
    }
  };
  addEdits(0, 10);
  for (std::size_t i = 0; i < CheckBoxes.size(); ++i) {
    auto* c = new platform::CheckBox(this);
    c->SetName(name("CheckBox", i));
    c->SetParent(this);
    c->SetBounds(0, 0, 97, 17);
    c->SetVisible(false);
    CheckBoxes[i] = c;
  }
  addEdits(10, Edits.size());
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
  StopBtn = new platform::Button(this);
  StopBtn->SetName("StopBtn");
  StopBtn->SetParent(this);
  StopBtn->SetCaption(ScriptHost::StopCaption());
  StopBtn->SetModalResult(platform::mrAbort);
  StopBtn->SetTabStop(false);
  for (platform::Button* b : {OkBtn, CanBtn, StopBtn}) b->SetBounds(0, 0, kButtonWidth, kButtonHeight);
  OnActivate = [this](platform::Component*) { FormActivate(); };
}

void ScriptUserDialog::HideAll() {
  for (auto* l : Labels) l->SetVisible(false);
  for (auto* e : Edits) e->SetVisible(false);
  for (auto* c : CheckBoxes) c->SetVisible(false);
  for (auto* im : Images) im->SetVisible(false);
}

int ScriptUserDialog::ShowDialog(int width, int height, const std::string& caption) {
  SetCaption(caption);
  // OK and Cancel keep their places at width - 200 and width - 100 whatever
  // the width; the stop button sits at the left edge of the same row where
  // it leaves a gap before OK, else in a row of its own below, under Cancel
  // (the dialog one row taller), so that it covers nothing.
  OkBtn->SetBounds(width - 200, height - 32, kButtonWidth, kButtonHeight);
  CanBtn->SetBounds(width - 100, height - 32, kButtonWidth, kButtonHeight);
  if (width - 200 >= 8 + kButtonWidth + 8) {
    SetClientSize(width, height);
    StopBtn->SetBounds(8, height - 32, kButtonWidth, kButtonHeight);
  } else {
    SetClientSize(width, height + kButtonHeight + 8);
    StopBtn->SetBounds(width - 100, height + 1, kButtonWidth, kButtonHeight);
  }
  Bevel1->SetBounds(8, 8, width - 16, height - 50);
  for (platform::Button* b : {OkBtn, CanBtn, StopBtn}) b->SetVisible(true);
  // Each showing starts at the first field, not at the one used last time
  // (the window may come back without a new activation).
  FormActivate();
  return ShowModal();
}

void ScriptUserDialog::FormActivate() {
  for (auto* e : Edits)
    if (e->Visible()) {
      SetActiveControl(e);
      return;
    }
}

}  // namespace qz
