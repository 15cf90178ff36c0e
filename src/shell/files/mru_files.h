#pragma once
// TMRUFiles: the recent-file list of the File menu, newest first, stored in
// the ini file under the keys Prefix + 1 .. Prefix + MaxEntries.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Component;
class MenuItem;
}  // namespace platform

namespace qz {

class TMRUFiles {
 public:
  /// Fired when an entry is chosen: (sender, full path).
  using TMRUClickEvent = std::function<void(TMRUFiles* sender, const std::string& fileName)>;
  /// Fired for each menu entry made: (sender, entry index, the item).
  using TMRUMenuItemEvent = std::function<void(TMRUFiles* sender, int index, platform::MenuItem* item)>;

  /// Puts `path` at the top; an equal entry (ignoring case) is removed first
  /// and the oldest entries beyond MaxEntries - 1 are dropped. Empty: no-op.
  void AddFile(std::string_view path);
  /// Empties the list, then reads Prefix+1 .. Prefix+MaxEntries from
  /// `section`; the first missing or empty key ends the reading, values
  /// already listed (ignoring case) are skipped. A missing file gives an
  /// empty list.
  void LoadFromIni(const std::string& iniPath, const std::string& section);
  /// Erases `section`, then writes entry i under Prefix + (i + 1).
  /// Returns false when the file could not be written.
  bool SaveToIni(const std::string& iniPath, const std::string& section) const;

  /// The paths, newest first.
  const std::vector<std::string>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }

  /// Most entries kept (at least 1); lowering it drops the oldest.
  int MaxEntries() const { return maxEntries_; }
  void SetMaxEntries(int value);

  /// Menu caption of entry i (0 = newest): the path or its file name with
  /// every "&" doubled, numbered "&1 " .. "&10 ", and "  " beyond 10 when
  /// Numbered; empty for an index out of range.
  std::string EntryCaption(int index) const;
  /// Hint of entry i: Hint with %s replaced by the full path.
  std::string EntryHint(int index) const;
  /// A menu entry with this tag was clicked: fires OnClick with its path.
  void DoClick(int tag);

  /// The item the entries follow in its parent menu (none: no menu). Setting
  /// it takes the entries out of the old menu and puts them after the new one.
  platform::MenuItem* MenuItem() const { return menuItem_; }
  void SetMenuItem(platform::MenuItem* item);
  /// Owner of the entry items (the form, so that they are found by their
  /// names ItemNamePrefix + 1, 2 ...); they live as long as it does.
  platform::Component* ItemOwner = nullptr;
  std::string ItemNamePrefix = "MRUFileItem";
  /// Takes out the entries put in before and puts in one per path, in list
  /// order right after MenuItem, with a separator before them when there
  /// are any. Items taken out are kept for later entries rather than
  /// destroyed, so an entry may rebuild the menu from its own click.
  void RebuildMenu();
  void SetFullPath(bool v);
  void SetNumbered(bool v);
  void SetHint(const std::string& v);

  bool FullPath = true;
  bool Numbered = true;
  std::string Hint = "Opens %s";
  std::string Prefix = "File";
  TMRUClickEvent OnClick;
  TMRUMenuItemEvent OnMenuItem;
  /// Fired after the list changed (an added file, a load, a new maximum).
  std::function<void(TMRUFiles* sender)> OnChange;

 private:
  void Changed();
  void TakeOutEntries();
  platform::MenuItem* NewEntry();
  std::vector<std::string> items_;
  int maxEntries_ = 9;
  platform::MenuItem* menuItem_ = nullptr;
  int inserted_ = 0;  // items put in after menuItem_
  std::vector<platform::MenuItem*> spare_;  // taken out, owned by ItemOwner
};

/// Byte-wise comparison of two CP932 texts ignoring the case of ASCII
/// letters (second bytes of double-byte characters are compared as they are).
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace qz
