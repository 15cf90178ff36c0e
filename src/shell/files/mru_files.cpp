// TMRUFiles: the recent-file list (see mru_files.h).
#include "shell/files/mru_files.h"

#include <algorithm>

#include "platform/ini_file.h"
#include "platform/menus.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"

namespace qz {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (platform::IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

void TMRUFiles::AddFile(std::string_view path) {
  if (path.empty()) return;
  auto same = std::find_if(items_.begin(), items_.end(),
                           [&](const std::string& s) { return SameTextIgnoringCase(s, path); });
  if (same != items_.end()) items_.erase(same);
  while (static_cast<int>(items_.size()) >= maxEntries_) items_.erase(items_.begin() + (maxEntries_ - 1));
  items_.insert(items_.begin(), std::string(path));
  Changed();
}

void TMRUFiles::LoadFromIni(const std::string& iniPath, const std::string& section) {
  items_.clear();
  platform::TIniFile ini(iniPath);
  for (int i = 1; i <= maxEntries_; ++i) {
    std::string value = ini.ReadString(section, Prefix + std::to_string(i), "");
    if (value.empty()) break;
    bool listed = std::any_of(items_.begin(), items_.end(),
                              [&](const std::string& s) { return SameTextIgnoringCase(s, value); });
    if (!listed) items_.push_back(std::move(value));
  }
  Changed();
}

bool TMRUFiles::SaveToIni(const std::string& iniPath, const std::string& section) const {
  platform::TIniFile ini(iniPath);
  bool ok = ini.EraseSection(section);
  for (size_t i = 0; i < items_.size(); ++i)
    ok = ini.WriteString(section, Prefix + std::to_string(i + 1), items_[i]) && ok;
  return ok;
}

void TMRUFiles::SetMaxEntries(int value) {
  maxEntries_ = std::clamp(value, 1, 255);
  if (static_cast<int>(items_.size()) > maxEntries_) items_.resize(maxEntries_);
  Changed();
}

void TMRUFiles::Changed() {
  RebuildMenu();
  if (OnChange) OnChange(this);
}

void TMRUFiles::SetFullPath(bool v) {
  if (v == FullPath) return;
  FullPath = v;
  RebuildMenu();
}

void TMRUFiles::SetNumbered(bool v) {
  if (v == Numbered) return;
  Numbered = v;
  RebuildMenu();
}

void TMRUFiles::SetHint(const std::string& v) {
  if (v == Hint) return;
  Hint = v;
  RebuildMenu();
}

void TMRUFiles::SetMenuItem(platform::MenuItem* item) {
  if (item == menuItem_) return;
  TakeOutEntries();
  menuItem_ = item;
  RebuildMenu();
}

void TMRUFiles::TakeOutEntries() {
  platform::MenuItem* parent = menuItem_ ? menuItem_->Parent() : nullptr;
  if (!parent) {
    inserted_ = 0;
    return;
  }
  const int p = parent->IndexOf(menuItem_);
  for (; inserted_ > 0 && p + 1 < parent->Count(); --inserted_) {
    platform::MenuItem* item = parent->Items(p + 1);
    parent->Remove(item);
    item->SetName("");
    spare_.push_back(item);
  }
  inserted_ = 0;
}

platform::MenuItem* TMRUFiles::NewEntry() {
  if (!spare_.empty()) {
    platform::MenuItem* item = spare_.back();
    spare_.pop_back();
    return item;
  }
  auto* item = new platform::MenuItem(ItemOwner);
  // The entry's tag is read at the click: a spare item serves another entry later.
  item->OnClick = [this](platform::Component* sender) {
    if (sender) DoClick(static_cast<int>(sender->Tag()));
  };
  return item;
}

void TMRUFiles::RebuildMenu() {
  if (!menuItem_) return;
  TakeOutEntries();
  platform::MenuItem* parent = menuItem_->Parent();
  if (!parent) return;
  const int p = parent->IndexOf(menuItem_);
  for (int i = Count() - 1; i >= 0; --i) {
    platform::MenuItem* item = NewEntry();
    item->SetCaption(EntryCaption(i));
    item->SetHint(EntryHint(i));
    item->SetTag(i);
    item->SetVisible(true);
    item->SetEnabled(true);
    item->SetName(ItemNamePrefix + std::to_string(i + 1));
    if (OnMenuItem) OnMenuItem(this, i, item);
    parent->Insert(p + 1, item);
    ++inserted_;
  }
  if (Count() > 0) {
    platform::MenuItem* line = NewEntry();
    line->SetCaption("-");
    line->SetHint("");
    line->SetTag(-1);
    line->SetVisible(true);
    parent->Insert(p + 1, line);
    ++inserted_;
  }
}

std::string TMRUFiles::EntryCaption(int index) const {
  if (index < 0 || index >= Count()) return {};
  const std::string& path = items_[index];
  std::string text;
  for (char c : FullPath ? path : platform::ExtractFileName(path)) {
    text.push_back(c);
    if (c == '&') text.push_back('&');
  }
  if (!Numbered) return text;
  if (index <= 9) return "&" + std::to_string(index + 1) + " " + text;
  return "  " + text;
}

std::string TMRUFiles::EntryHint(int index) const {
  if (index < 0 || index >= Count()) return {};
  std::string hint = Hint;
  size_t pos = hint.find("%s");
  if (pos != std::string::npos) hint.replace(pos, 2, items_[index]);
  return hint;
}

void TMRUFiles::DoClick(int tag) {
  if (tag < 0 || tag >= Count() || !OnClick) return;
  std::string path = items_[tag];
  OnClick(this, path);
}

}  // namespace qz
