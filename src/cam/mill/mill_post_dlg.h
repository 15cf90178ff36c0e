#pragma once
// The milling post editor ("MILL定義"): the program head and end lines, the
// ten material names, the heights and output switches of a .MP8 post, and
// the tool table one tool at a time. The dialog edits its own copy of the
// post (a running MILL job keeps its post); OK checks the values and saves
// the post file itself.
#include <string>

#include "cam/mill/mill_post.h"
#include "platform/form.h"

namespace platform {
class Edit;
class Memo;
class CheckBox;
class ComboBox;
}  // namespace platform

namespace qz {

class TMillPostDlg : public platform::Form {
 public:
  explicit TMillPostDlg(platform::Component* owner = nullptr);
  /// The post file OK saves to.
  std::string FileName;
  /// The post being edited.
  MillPost Post;
  /// Fills the boxes from Post.
  void FillFromPost();
  /// Checks the boxes and writes them into Post: "" when right, else the
  /// message (UTF-8). Post is left as it was when a value is refused.
  std::string StoreToPost();
  platform::Edit* Field(const std::string& name) const;
  platform::Memo* Lines(const char* name) const;
  platform::CheckBox* Check(const char* name) const;
  platform::ComboBox* Tools() const;
  platform::ComboBox* Processes() const;
  /// The step boxes of row `row` (0-15): "Tool", "EndZ", "R" or "ZStep".
  platform::Edit* StepField(const char* what, int row) const;

 private:
  void ShowTool(int slot);
  std::string KeepTool(MillPost& into) const;
  void ShowProcess(int slot);
  std::string KeepProcess(MillPost& into) const;
  int tool_ = 0;
  int process_ = 0;
};

/// Reads the post file `path` into the dialog. A file that is no milling
/// post of this program (short, long, damaged values, the older .MIL form)
/// is refused with its message, and the dialog is prepared as a new post
/// under that name instead; false then.
bool OpenMillPost(TMillPostDlg& dialog, const std::string& path);
/// A new post named `name`: caption in upper case, the values of the
/// shipped generic ISO post.
void NewMillPost(TMillPostDlg& dialog, const std::string& name);

}  // namespace qz
