#pragma once
// The desktop's file browser as two controls: a folder tree and a list of
// one folder's entries. Folders are system paths (CP932 text, "/"
// separators) that end with "/"; the list reads the folder itself, so it
// works headless, and the widgetset shows the same folder in its own views.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/control.h"

namespace platform {

/// The folder tree: every folder from the root down; `Folder` is the one
/// selected (and shown unfolded).
class ShellTree : public Control {
 public:
  explicit ShellTree(Component* owner);
  const char* ClassName() const override { return "TShellTree"; }
  const std::string& Folder() const { return folder_; }
  /// Selects a folder (no event); false, and no change, when it is not one.
  bool SetFolder(std::string_view folder);
  /// The user picks a folder: Folder, then OnChange.
  void SelectFolder(std::string_view folder);
 private:
  std::string folder_ = "/";
};

/// How the list shows its entries (the values the settings store).
enum class ShellViewStyle : int { vsIcon = 0, vsSmallIcon = 1, vsList = 2, vsReport = 3 };

struct ShellEntry {
  std::string Name;        ///< CP932
  std::string NativeName;  ///< the file system's bytes
  bool IsFolder = false;
  std::uintmax_t Size = 0;
};

/// The entries of one folder: its folders first, then its files, each
/// sorted ignoring case; hidden entries (a leading ".") are left out.
class ShellList : public Control {
 public:
  explicit ShellList(Component* owner);
  const char* ClassName() const override { return "TShellList"; }
  const std::string& Folder() const { return folder_; }
  /// Shows a folder (read again even when it is the same one); false, and
  /// no change, when it is not a folder. OnFolderChange follows a change.
  bool SetFolder(std::string_view folder);
  /// Reads the folder again.
  void Refresh();
  /// The parent folder; false at the root.
  bool GoUp();
  const std::vector<ShellEntry>& Items() const { return items_; }
  /// The index of the entry of that name (CP932), or -1.
  int IndexOf(std::string_view name) const;
  /// The index of the entry of that native name, or -1.
  int IndexOfNative(std::string_view native_name) const;
  ShellViewStyle ViewStyle() const { return view_style_; }
  void SetViewStyle(ShellViewStyle s);
  /// The user opens entry i (double click, Enter): a folder is entered, a
  /// file goes to OnOpenFile with its full path (CP932).
  void OpenItem(int i);
  /// The whole path of entry i (CP932).
  std::string PathOf(int i) const;

  NotifyEvent OnFolderChange;
  std::function<void(Component* Sender, const std::string& path)> OnOpenFile;
 private:
  void ReadFolder();
  std::string folder_ = "/";
  std::vector<ShellEntry> items_;
  ShellViewStyle view_style_ = ShellViewStyle::vsIcon;
};

}  // namespace platform
