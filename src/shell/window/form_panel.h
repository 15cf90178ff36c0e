#pragma once
// TFormPanel: a panel that hosts an existing form inside itself, as if the
// form were one of its controls. The form is found among the screen's forms
// by its name or its caption; while hosted it has no border, no menu and the
// panel as parent, and it is given back as it was when another form is
// docked or the panel goes.
#include <string>

#include "platform/containers.h"
#include "platform/form.h"

namespace qz {

class TFormPanel : public platform::Panel {
 public:
  explicit TFormPanel(platform::Component* owner);
  ~TFormPanel() override;
  const char* ClassName() const override { return "TFormPanel"; }

  /// The hosted form's name when one is hosted, else the name last set.
  std::string FormName() const;
  /// Hosts the last screen form named `name` (none when empty or not found).
  void SetFormName(const std::string& name);
  /// The hosted form's caption when one is hosted, else the caption last set.
  std::string FormCaption() const;
  /// Hosts the last screen form with the caption `caption`.
  void SetFormCaption(const std::string& caption);

  /// The hosted form, or null when there is none or it no longer exists.
  platform::Form* HostedForm() const;

  void SetBounds(int left, int top, int width, int height) override;

 private:
  struct SavedState {
    platform::MainMenu* menu = nullptr;
    unsigned border_icons = 0;
    platform::BorderStyle border_style = platform::BorderStyle::bsSizeable;
    platform::Control* parent = nullptr;
  };
  void DockForm(platform::Form* form);
  void SizeHostedForm();
  int FrameWidth() const;

  platform::Form* form_ = nullptr;
  std::string form_name_, form_caption_;
  SavedState saved_;
};

/// The last of the screen's forms whose Name (by_caption: Caption) is
/// exactly `text`, or null.
platform::Form* FindScreenForm(const std::string& text, bool by_caption);

}  // namespace qz
