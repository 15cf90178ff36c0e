#include "shell/window/form_panel.h"

#include "platform/application.h"

namespace qz {

platform::Form* FindScreenForm(const std::string& text, bool by_caption) {
  if (text.empty()) return nullptr;
  platform::Form* found = nullptr;
  for (int i = 0; i < platform::Screen::FormCount(); ++i) {
    platform::Form* f = platform::Screen::Forms(i);
    if ((by_caption ? f->Caption() : f->Name()) == text) found = f;
  }
  return found;
}

TFormPanel::TFormPanel(platform::Component* owner) : Panel(owner) {}

TFormPanel::~TFormPanel() { DockForm(nullptr); }

platform::Form* TFormPanel::HostedForm() const {
  if (!form_) return nullptr;
  // A form destroyed meanwhile is no longer among the screen's forms.
  for (int i = 0; i < platform::Screen::FormCount(); ++i)
    if (platform::Screen::Forms(i) == form_) return form_;
  return nullptr;
}

std::string TFormPanel::FormName() const {
  if (platform::Form* f = HostedForm()) return f->Name();
  return form_name_;
}

std::string TFormPanel::FormCaption() const {
  if (platform::Form* f = HostedForm()) return f->Caption();
  return form_caption_;
}

void TFormPanel::SetFormName(const std::string& name) {
  form_name_ = name;
  if (!name.empty()) form_caption_.clear();
  DockForm(FindScreenForm(name, false));
}

void TFormPanel::SetFormCaption(const std::string& caption) {
  form_caption_ = caption;
  DockForm(FindScreenForm(caption, true));
}

void TFormPanel::DockForm(platform::Form* form) {
  if (platform::Form* old = HostedForm()) {
    old->Hide();
    // The form goes back as it was before it was hosted.
    old->SetParent(saved_.parent);
    old->SetFormStyle(platform::FormStyle::fsNormal);
    old->SetBorderStyle(saved_.border_style);
    old->SetBorderIcons(saved_.border_icons);
    old->SetMenu(saved_.menu);
  }
  form_ = nullptr;
  if (form == this->ParentForm()) form = nullptr;  // a form cannot hold itself
  if (!form) {
    form_caption_.clear();
    return;
  }
  form_ = form;
  saved_ = {form->Menu(), form->BorderIcons(), form->GetBorderStyle(), form->Parent()};
  form->Hide();
  form->SetBorderIcons(0);
  form->SetBorderStyle(platform::BorderStyle::bsNone);
  form->SetFormStyle(platform::FormStyle::fsNormal);
  form->SetMenu(nullptr);
  form->SetParent(this);
  SizeHostedForm();
  form->Show();
}

int TFormPanel::FrameWidth() const {
  int d = BorderWidth();
  if (BevelInner() != platform::BevelCut::bvNone) ++d;
  if (BevelOuter() != platform::BevelCut::bvNone) ++d;
  return d;
}

void TFormPanel::SizeHostedForm() {
  platform::Form* f = HostedForm();
  if (!f) return;
  const int d = FrameWidth();
  f->SetBounds(d, d, Width() - 2 * d, Height() - 2 * d);
}

void TFormPanel::SetBounds(int left, int top, int width, int height) {
  Panel::SetBounds(left, top, width, height);
  SizeHostedForm();
}

}  // namespace qz
