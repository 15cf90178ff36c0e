#include "platform/ini_file.h"

#include <charconv>
#include <cstdint>
#include <sys/stat.h>

#include "platform/binary_stream.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Names compared without regard to ASCII case; double-byte characters are
// compared whole, so their second byte is never folded.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (Fold(a[i]) != Fold(b[i])) {
      return false;
    }
  }
  return true;
}

// "[Name]" (blanks around allowed; a missing "]" takes the rest of the line).
bool ParseSection(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  line.remove_prefix(1);
  std::size_t close = line.find(']');
  name = Trim(close == std::string_view::npos ? line : line.substr(0, close));
  return true;
}

// "Key=Value" with a non-empty key; comment lines (";") are not keys.
bool ParseKey(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return false;
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return !key.empty();
}

std::string Unquote(std::string_view v) {
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

bool HasBreak(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

bool ValidSection(std::string_view s) {
  return !HasBreak(s) && s.find(']') == std::string_view::npos && !Trim(s).empty();
}

bool ValidKey(std::string_view k) {
  std::string_view t = Trim(k);
  return !HasBreak(k) && !t.empty() && k.find('=') == std::string_view::npos && t.front() != '[' &&
         t.front() != ';';
}

bool ParseInteger(std::string_view s, int& out) {
  s = Trim(s);
  bool neg = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    neg = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() > 1 && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  if (base == 16) {
    if (v > 0xFFFFFFFFull) return false;
    std::uint32_t bits = static_cast<std::uint32_t>(v);
    if (neg) bits = 0u - bits;
    out = static_cast<std::int32_t>(bits);
    return true;
  }
  if (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull) return false;
  long long sv = neg ? -static_cast<long long>(v) : static_cast<long long>(v);
  out = static_cast<int>(sv);
  return true;
}

bool ParseFloat(std::string_view s, double& out) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  char c = s.front() == '-' && s.size() > 1 ? s[1] : s.front();
  if (!((c >= '0' && c <= '9') || c == '.')) return false;  // no "inf" or "nan"
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  out = v;
  return true;
}

}  // namespace

TIniFile::TIniFile(std::string file_name) : file_name_(std::move(file_name)) {}

TIniFile::Stamp TIniFile::CurrentStamp() const {
  Stamp s;
  struct stat st;
  if (::stat(ResolvePath(file_name_).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    s.exists = true;
    s.size = st.st_size;
    s.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.inode = static_cast<long long>(st.st_ino);
  }
  return s;
}

void TIniFile::Load() const {
  lines_.clear();
  stamp_ = CurrentStamp();
  loaded_ = true;
  unreadable_ = false;
  if (!stamp_.exists) return;
  std::string bytes;
  if (!LoadFileBytes(file_name_, bytes)) {
    unreadable_ = true;
    return;
  }
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t e = bytes.find_first_of("\r\n", i);
    if (e == std::string::npos) {
      lines_.emplace_back(bytes.substr(i));
      break;
    }
    lines_.emplace_back(bytes.substr(i, e - i));
    i = e + ((bytes[e] == '\r' && e + 1 < bytes.size() && bytes[e + 1] == '\n') ? 2 : 1);
  }
}

void TIniFile::Refresh() const {
  if (dirty_) return;  // our own changes wait for UpdateFile
  if (!loaded_ || !(CurrentStamp() == stamp_)) Load();
}

bool TIniFile::Save() {
  if (unreadable_) return false;  // never replace a file we could not read
  std::string out;
  for (const std::string& l : lines_) {
    out += l;
    out += "\r\n";
  }
  if (!SaveFileBytes(file_name_, out)) {
    dirty_ = true;
    return false;
  }
  dirty_ = false;
  stamp_ = CurrentStamp();
  return true;
}

bool TIniFile::UpdateFile() {
  if (!dirty_) return !unreadable_;
  return Save();
}

template <typename F>
static void ForEachKey(const std::vector<std::string>& lines, std::string_view section, F&& f) {
  bool in = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view name, key, value;
    if (ParseSection(lines[i], name)) {
      in = SameText(name, Trim(section));
      continue;
    }
    if (in && ParseKey(lines[i], key, value))
      if (!f(i, key, value)) return;
  }
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  Refresh();
  std::string result(def);
  ForEachKey(lines_, section, [&](std::size_t, std::string_view k, std::string_view v) {
    if (!SameText(k, Trim(key))) return true;
    result = Unquote(v);
    return false;
  });
  return result;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  int v = def;
  if (!ParseInteger(ReadString(section, key, ""), v)) return def;
  return v;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  double v = def;
  if (!ParseFloat(ReadString(section, key, ""), v)) return def;
  return v;
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (!ValidSection(section) || !ValidKey(key) || HasBreak(value)) return false;
  Refresh();
  if (unreadable_) return false;
  std::string line = std::string(Trim(key)) + "=" + std::string(value);
  std::size_t found = std::string::npos;
  std::string spelling;
  ForEachKey(lines_, section, [&](std::size_t i, std::string_view k, std::string_view) {
    if (!SameText(k, Trim(key))) return true;
    found = i;
    spelling = k;
    return false;
  });
  if (found != std::string::npos) {
    lines_[found] = spelling + "=" + std::string(value);  // the key keeps its spelling
    return Save();
  }
  // A new key goes after the last key of the first section of that name.
  std::size_t header = std::string::npos, insert = std::string::npos;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name, k, v;
    if (ParseSection(lines_[i], name)) {
      if (header != std::string::npos) break;
      if (SameText(name, Trim(section))) insert = header = i;
      continue;
    }
    if (header != std::string::npos && ParseKey(lines_[i], k, v)) insert = i;
  }
  if (header != std::string::npos) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert + 1), line);
  } else {
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + std::string(Trim(section)) + "]");
    lines_.push_back(line);
  }
  return Save();
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc() || !(value == value) || value - value != 0) return false;  // NaN or infinite
  return WriteString(section, key, std::string_view(buf, static_cast<std::size_t>(p - buf)));
}

bool TIniFile::EraseSection(std::string_view section) {
  Refresh();
  if (unreadable_) return false;
  std::vector<std::string> kept;
  bool in = false, changed = false;
  for (std::string& l : lines_) {
    std::string_view name;
    if (ParseSection(l, name)) in = SameText(name, Trim(section));
    if (in)
      changed = true;
    else
      kept.push_back(std::move(l));
  }
  lines_ = std::move(kept);
  return changed ? Save() : UpdateFile();
}

bool TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  Refresh();
  if (unreadable_) return false;
  std::vector<std::size_t> doomed;
  ForEachKey(lines_, Trim(section), [&](std::size_t i, std::string_view k, std::string_view) {
    if (SameText(k, Trim(key))) doomed.push_back(i);
    return true;
  });
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*it));
  return doomed.empty() ? UpdateFile() : Save();
}

bool TIniFile::SectionExists(std::string_view section) const {
  Refresh();
  for (const std::string& l : lines_) {
    std::string_view name;
    if (ParseSection(l, name) && SameText(name, Trim(section))) return true;
  }
  return false;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  Refresh();
  bool found = false;
  ForEachKey(lines_, Trim(section), [&](std::size_t, std::string_view k, std::string_view) {
    found = SameText(k, Trim(key));
    return !found;
  });
  return found;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  Refresh();
  std::vector<std::string> keys;
  ForEachKey(lines_, Trim(section), [&](std::size_t, std::string_view k, std::string_view) {
    for (const std::string& seen : keys)
      if (SameText(seen, k)) return true;
    keys.emplace_back(k);
    return true;
  });
  return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
  Refresh();
  std::vector<std::string> names;
  for (const std::string& l : lines_) {
    std::string_view name;
    if (!ParseSection(l, name)) continue;
    bool seen = false;
    for (const std::string& n : names) seen = seen || SameText(n, name);
    if (!seen) names.emplace_back(name);
  }
  return names;
}

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
  std::vector<std::string> out;
  for (const std::string& k : ReadSection(section)) out.push_back(k + "=" + ReadString(section, k, ""));
  return out;
}

}  // namespace platform
