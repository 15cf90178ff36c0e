#include "platform/string_list.h"

#include <fstream>
#include <iterator>

#include "platform/safe_save.h"

namespace platform {

void StringList::Changed() {
  if (updating_ > 0) {
    pending_ = true;
    return;
  }
  if (OnChange) OnChange();
}

void StringList::EndUpdate() {
  if (updating_ > 0 && --updating_ == 0 && pending_) {
    pending_ = false;
    Changed();
  }
}

int StringList::Add(std::string s) {
  items_.push_back(std::move(s));
  Changed();
  return Count() - 1;
}

void StringList::Insert(int index, std::string s) {
  if (index < 0 || index > Count()) return;
  items_.insert(items_.begin() + index, std::move(s));
  Changed();
}

void StringList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  Changed();
}

void StringList::Set(int index, std::string s) {
  if (index < 0 || index >= Count() || items_[index] == s) return;
  items_[index] = std::move(s);
  Changed();
}

void StringList::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

void StringList::Move(int from, int to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
  std::string s = std::move(items_[from]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(s));
  Changed();
}

void StringList::Assign(const std::vector<std::string>& items) {
  if (items_ == items) return;
  items_ = items;
  Changed();
}

int StringList::IndexOf(std::string_view s) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == s) return static_cast<int>(i);
  return -1;
}

std::string StringList::Text() const {
  std::string out;
  for (const auto& s : items_) {
    out += s;
    out += "\r\n";
  }
  return out;
}

void StringList::SetText(std::string_view text) {
  std::vector<std::string> lines;
  std::string cur;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(cur));
      cur.clear();
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
      open = true;
    }
  }
  if (open) lines.push_back(std::move(cur));
  items_ = std::move(lines);
  Changed();
}

bool StringList::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  SetText(data);
  return true;
}

bool StringList::SaveToFile(const std::string& path) const {
  // Temporary file, then rename: a failed write leaves the old file whole.
  return WriteFileAtomically(path, Text());
}

}  // namespace platform
