#include "platform/status_bar.h"

namespace platform {

void StatusPanel::SetText(const std::string& s) {
  if (s == text_) return;
  text_ = s;
  bar_->PanelTextChanged();
}

void StatusPanel::SetWidth(int w) {
  if (w == width_) return;
  width_ = w;
  bar_->PanelChanged();
}

void StatusPanel::SetAlignment(TextAlignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  bar_->PanelChanged();
}

StatusPanel* StatusPanels::Add() {
  panels_.push_back(std::make_unique<StatusPanel>(bar_));
  bar_->PanelChanged();
  return panels_.back().get();
}

void StatusPanels::Clear() {
  panels_.clear();
  bar_->PanelChanged();
}

StatusBar::StatusBar(Component* owner) : Control(owner), panels_(this) {
  SetAlign(Align::alBottom);
  SetHeight(19);
}

void StatusBar::SetSimplePanel(bool v) {
  if (v == simple_panel_) return;
  simple_panel_ = v;
  SyncPeer();
}

void StatusBar::SetSimpleText(const std::string& s) {
  if (s == simple_text_) return;
  simple_text_ = s;
  SyncPeer();
}

void StatusBar::SetHintText(const std::string& s) {
  if (s == hint_text_) return;
  hint_text_ = s;
  PanelTextChanged();
}

int StatusBar::PanelAt(int x) const {
  if (simple_panel_ || x < 0) return -1;
  int right = 0;
  for (int i = 0; i < panels_.Count(); ++i) {
    right += panels_[i]->Width();
    if (x < right || i == panels_.Count() - 1) return i;
  }
  return -1;
}

}  // namespace platform
