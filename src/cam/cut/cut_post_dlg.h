#pragma once
// The wire-cut post editor ("カット定義"): every field of a .cp8 post, the
// material fields for the material chosen in its list. OK checks the values,
// writes them into CutPostImage and saves the post file itself.
#include <string>

#include "platform/form.h"

namespace platform {
class Edit;
class Memo;
class CheckBox;
class ComboBox;
}  // namespace platform

namespace qz {

class TCutPostDlg : public platform::Form {
 public:
  explicit TCutPostDlg(platform::Component* owner = nullptr);
  /// The post file OK saves to.
  std::string FileName;
  /// Fills the boxes from CutPostImage.
  void FillFromImage();
  /// Checks the boxes and writes them into CutPostImage: "" when right,
  /// else the message (UTF-8).
  std::string StoreToImage();
  platform::Edit* Field(const char* name) const;
  platform::Memo* Lines(const char* name) const;
  platform::CheckBox* Check(const char* name) const;
  platform::ComboBox* Materials() const;

 private:
  void ShowMaterial(int m);
  std::string KeepMaterial();
  int material_ = 0;
};

/// Reads the post file `path` into CutPostImage and fills the dialog; false
/// (with the message shown, the image kept) for a file that is no post of
/// this program. Posts of the older .CUT format are refused the same way.
bool OpenCutPost(TCutPostDlg& dialog, const std::string& path);
/// A new post named `name`: caption in upper case, CutPostImage zeroed (with
/// the magic), the boxes emptied, three decimals, material 0.
void NewCutPost(TCutPostDlg& dialog, const std::string& name);

}  // namespace qz
