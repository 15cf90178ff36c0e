#pragma once
// StringList: an ordered list of CP932 lines, as the Items of list controls
// and the Lines of memos. OnChange fires after every change (once per
// BeginUpdate/EndUpdate bracket).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class StringList {
 public:
  StringList() = default;
  StringList(std::initializer_list<std::string> items) : items_(items) {}

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int index) const { return items_.at(static_cast<std::size_t>(index)); }
  const std::vector<std::string>& Items() const { return items_; }

  /// Appends; returns the new index.
  int Add(std::string s);
  void Insert(int index, std::string s);
  void Delete(int index);
  void Set(int index, std::string s);
  void Clear();
  void Move(int from, int to);
  void Assign(const std::vector<std::string>& items);
  /// Index of the first line equal to `s` (exact), or -1.
  int IndexOf(std::string_view s) const;

  /// Lines joined with CR LF, each line followed by one.
  std::string Text() const;
  /// Splits at CR LF, LF or CR; a trailing line break adds no empty line.
  void SetText(std::string_view text);

  /// Reads a file of CP932 text; false (list unchanged) when it cannot be read.
  bool LoadFromFile(const std::string& path);
  /// Writes Text(); false when the file cannot be written.
  bool SaveToFile(const std::string& path) const;

  void BeginUpdate() { ++updating_; }
  void EndUpdate();

  std::function<void()> OnChange;

 private:
  void Changed();
  std::vector<std::string> items_;
  int updating_ = 0;
  bool pending_ = false;
};

}  // namespace platform
