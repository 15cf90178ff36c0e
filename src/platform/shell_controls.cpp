#include "platform/shell_controls.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The native folder a system path names (any case), normalised, with a
// trailing "/"; empty when it is not an existing folder.
std::string NativeFolder(std::string_view folder) {
  if (folder.empty() || folder.find('\0') != std::string_view::npos) return {};
  const std::string native = ResolvePath(folder);
  if (native.empty() || native.front() != '/') return {};
  std::error_code ec;
  if (!fs::is_directory(native, ec)) return {};
  std::string out = fs::path(native).lexically_normal().string();
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Fold(x) < Fold(y); });
}

}  // namespace

// ---------------------------------------------------------------- ShellTree

ShellTree::ShellTree(Component* owner) : Control(owner) {
  SetTabStop(true);
  SetColor(clWindow);
}

bool ShellTree::SetFolder(std::string_view folder) {
  const std::string native = NativeFolder(folder);
  if (native.empty()) return false;
  const std::string cp = FromNativePath(native);
  if (cp != folder_) {
    folder_ = cp;
    SyncPeer();
  }
  return true;
}

void ShellTree::SelectFolder(std::string_view folder) {
  if (!SetFolder(folder)) return;
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- ShellList

ShellList::ShellList(Component* owner) : Control(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  ReadFolder();
}

bool ShellList::SetFolder(std::string_view folder) {
  const std::string native = NativeFolder(folder);
  if (native.empty()) return false;
  const std::string cp = FromNativePath(native);
  const bool changed = cp != folder_;
  folder_ = cp;
  ReadFolder();
  SyncPeer();
  if (changed && OnFolderChange) OnFolderChange(this);
  return true;
}

void ShellList::Refresh() {
  ReadFolder();
  SyncPeer();
}

bool ShellList::GoUp() {
  if (folder_ == "/") return false;
  std::string parent = folder_.substr(0, folder_.size() - 1);
  parent = parent.substr(0, parent.rfind('/') + 1);
  return SetFolder(parent.empty() ? "/" : parent);
}

void ShellList::ReadFolder() {
  items_.clear();
  std::error_code ec;
  fs::directory_iterator it(ToNativePath(folder_), fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string native = it->path().filename().string();
    if (native.empty() || native.front() == '.') continue;
    ShellEntry e;
    e.NativeName = native;
    e.Name = FromNativePath(native);
    std::error_code kind;
    e.IsFolder = it->is_directory(kind);
    if (!e.IsFolder) {
      std::error_code size;
      const std::uintmax_t n = it->file_size(size);
      e.Size = size ? 0 : n;
    }
    items_.push_back(std::move(e));
  }
  std::sort(items_.begin(), items_.end(), [](const ShellEntry& a, const ShellEntry& b) {
    if (a.IsFolder != b.IsFolder) return a.IsFolder;
    if (LessIgnoringCase(a.Name, b.Name)) return true;
    if (LessIgnoringCase(b.Name, a.Name)) return false;
    return a.NativeName < b.NativeName;
  });
}

int ShellList::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Name == name) return static_cast<int>(i);
  return -1;
}

int ShellList::IndexOfNative(std::string_view native_name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].NativeName == native_name) return static_cast<int>(i);
  return -1;
}

void ShellList::SetViewStyle(ShellViewStyle s) {
  if (s == view_style_) return;
  view_style_ = s;
  SyncPeer();
}

std::string ShellList::PathOf(int i) const {
  if (i < 0 || i >= static_cast<int>(items_.size())) return {};
  return folder_ + items_[static_cast<std::size_t>(i)].Name;
}

void ShellList::OpenItem(int i) {
  if (i < 0 || i >= static_cast<int>(items_.size())) return;
  const ShellEntry e = items_[static_cast<std::size_t>(i)];
  const std::string path = folder_ + e.Name;
  if (e.IsFolder) {
    // A folder removed since the list was read leaves the list where it is.
    if (!SetFolder(path + "/")) Refresh();
    return;
  }
  if (OnOpenFile) OnOpenFile(this, path);
}

}  // namespace platform
