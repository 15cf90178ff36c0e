#pragma once
// The machining-process dialog ("加工工程") of the hole commands: the
// processes of the job's post, or none (the hole stage of the milling-
// operation dialog); the chosen one's steps are listed under the list.
#include <string>

#include "platform/form.h"

namespace platform {
class ListBox;
class Memo;
}  // namespace platform

namespace qz {

class MillPost;

class TProcInfoDlg : public platform::Form {
 public:
  explicit TProcInfoDlg(platform::Component* owner = nullptr);
  /// Lists "（なし）" and the named processes of the job's post in slot
  /// order, `current` chosen (none when no process has that name).
  void Prepare(const std::string& current);
  /// The chosen process's name, "" for none.
  std::string Chosen() const;
  platform::ListBox* Processes() const;
  platform::Memo* Steps() const;
  /// A digit typed while the dialog is shown: the user is giving the tool
  /// number, not choosing a process. The dialog closes as cancelled and
  /// keeps the digit here ("" when none was typed) for the tool prompt.
  const std::string& TypedAhead() const { return typed_ahead_; }

 private:
  void ShowSteps();
  std::string typed_ahead_;
};

/// Whether a process can make its hole stages: "" when it can, else the
/// message (UTF-8): no such process, no steps, or a tool without a usable
/// diameter (0.1 to 300, as the tool number step asks).
std::string CheckHoleProcess(const MillPost& post, const std::string& name);

}  // namespace qz
