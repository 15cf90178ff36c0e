#pragma once
// Status bar with panels: `StatusBar->Panels()[9]->SetText(...)`.
#include <memory>
#include <string>
#include <vector>

#include "platform/control.h"

namespace platform {

class StatusBar;

enum class TextAlignment { taLeftJustify, taRightJustify, taCenter };

class StatusPanel {
 public:
  explicit StatusPanel(StatusBar* bar) : bar_(bar) {}
  const std::string& Text() const { return text_; }
  void SetText(const std::string& s);
  int Width() const { return width_; }
  void SetWidth(int w);
  TextAlignment Alignment() const { return alignment_; }
  void SetAlignment(TextAlignment a);
 private:
  StatusBar* bar_;
  std::string text_;
  int width_ = 50;
  TextAlignment alignment_ = TextAlignment::taLeftJustify;
};

class StatusPanels {
 public:
  explicit StatusPanels(StatusBar* bar) : bar_(bar) {}
  int Count() const { return static_cast<int>(panels_.size()); }
  StatusPanel* operator[](int i) const { return panels_.at(static_cast<std::size_t>(i)).get(); }
  StatusPanel* Add();
  void Clear();
 private:
  StatusBar* bar_;
  std::vector<std::unique_ptr<StatusPanel>> panels_;
};

class StatusBar : public Control {
 public:
  explicit StatusBar(Component* owner);
  const char* ClassName() const override { return "TStatusBar"; }
  StatusPanels& Panels() { return panels_; }
  const StatusPanels& Panels() const { return panels_; }
  /// One panel showing SimpleText instead of the panels.
  bool SimplePanel() const { return simple_panel_; }
  void SetSimplePanel(bool v);
  const std::string& SimpleText() const { return simple_text_; }
  void SetSimpleText(const std::string& s);
  /// A hint shown across the whole bar while it is not empty (the long part
  /// of the hint of the control under the pointer); the panels, which keep
  /// their texts meanwhile, come back when it is cleared.
  const std::string& HintText() const { return hint_text_; }
  void SetHintText(const std::string& s);
  /// The panel at client x, or -1.
  int PanelAt(int x) const;
 private:
  friend class StatusPanel;
  friend class StatusPanels;
  void PanelChanged() { SyncPeer(); }
  // A new text only needs the bar drawn again where the peer can be asked
  // for that alone: the element store sets the count once per element, and
  // a whole sync (geometry, font, palette) per element was most of the
  // time a large drawing took to open.
  void PanelTextChanged() {
    if (invalidate_hook) invalidate_hook();
    else SyncPeer();
  }
  StatusPanels panels_;
  bool simple_panel_ = false;
  std::string simple_text_;
  std::string hint_text_;
};

}  // namespace platform
