#pragma once
// The user dialog of scripts: a fixed stock of 20 labels, 20 edit fields, 10
// check boxes and 10 pictures, hidden until a script places them, with OK
// and Cancel below a frame (and a button that stops the running script). The host's dialog functions place the controls,
// show the dialog modally and read the answers.
#include <array>
#include <string>

#include "platform/form.h"

namespace platform {
class Bevel;
class Button;
class CheckBox;
class Edit;
class Image;
class Label;
}  // namespace platform

namespace qz {

class ScriptUserDialog : public platform::Form {
 public:
  ScriptUserDialog();
  const char* ClassName() const override { return "TUserDlg"; }

  std::array<platform::Label*, 20> Labels{};
  std::array<platform::Edit*, 20> Edits{};
  std::array<platform::CheckBox*, 10> CheckBoxes{};
  std::array<platform::Image*, 10> Images{};
  platform::Bevel* Bevel1 = nullptr;
  platform::Button* OkBtn = nullptr;
  platform::Button* CanBtn = nullptr;
  /// Stops the running script (closes with mrAbort), at the left of the row.
  platform::Button* StopBtn = nullptr;

  /// Size of the three buttons of the bottom row.
  static constexpr int kButtonWidth = 92;
  static constexpr int kButtonHeight = 25;

  /// Hides every label, edit, check box and picture (texts and states stay).
  void HideAll();
  /// Lays the dialog out for a client area of width x height and shows it
  /// modally; returns the modal result (mrOk, mrCancel, mrAbort for stop).
  int ShowDialog(int width, int height, const std::string& caption);
  /// The activation handler: the focus to the visible edit with the lowest number.
  void FormActivate();
};

}  // namespace qz
