#include "cadlib/base/ci_file_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace cadlib {
namespace {

std::size_t LastSep(const std::string& s) { return s.find_last_of("/\\"); }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Wildcard match, "*" any run and "?" one byte, ASCII case ignored.
bool Matches(std::string_view name, std::string_view mask) {
  std::size_t n = 0, m = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' ||
                            std::toupper(static_cast<unsigned char>(mask[m])) ==
                                std::toupper(static_cast<unsigned char>(name[n])))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      mark = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// The folder's entries without "." and "..", sorted ignoring ASCII case.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = Upper(a), ub = Upper(b);
    return ua != ub ? ua < ub : a < b;
  });
  return names;
}

// The folder part ("" for a bare name, "/" for a name in the root) and
// the name part of a path, the folder spelled with "/".
void Split(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t p = LastSep(path);
  if (p == std::string::npos) {
    folder.clear();
    name = path;
    return;
  }
  folder = path.substr(0, p + 1);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  name = path.substr(p + 1);
}

// The folder (ending with "/") with each existing component spelled as on
// disk: the exact name, else one that differs in ASCII case only.
std::string ResolveFolder(const std::string& folder) {
  if (folder.empty()) return folder;
  std::string out = folder[0] == '/' ? "/" : "";
  std::size_t i = out.size();
  while (i < folder.size()) {
    std::size_t j = folder.find('/', i);
    if (j == std::string::npos) j = folder.size();
    std::string part = folder.substr(i, j - i);
    struct stat st;
    if (!part.empty() && ::lstat((out + part).c_str(), &st) != 0) {
      for (const std::string& e : Entries(out))
        if (SameIgnoringAsciiCase(e, part)) {
          part = e;
          break;
        }
    }
    out += part;
    if (j < folder.size()) out += '/';
    i = j + 1;
  }
  return out;
}

std::string ProgramPath() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

}  // namespace

std::string GetLongFileName(const std::string& fileName) {
  std::string folder, name;
  Split(fileName, folder, name);
  if (name.empty()) return {};
  folder = ResolveFolder(folder);
  const bool wild = name.find_first_of("*?") != std::string::npos;
  if (!wild) {
    struct stat st;
    if (::lstat((folder + name).c_str(), &st) == 0) return name;
  }
  for (const std::string& entry : Entries(folder))
    if (wild ? Matches(entry, name) : SameIgnoringAsciiCase(entry, name)) return entry;
  return {};
}

std::string ShortToLongFileName(const std::string& path) { return GetLongFileName(path); }

std::string ShortToLongPath(const std::string& path) {
  std::string rest = path;
  std::string result;
  std::size_t p;
  while ((p = LastSep(rest)) != std::string::npos) {
    result = std::string(1, rest[p]) + ShortToLongFileName(rest) + result;
    rest.erase(p);
  }
  return rest + result;
}

std::string GetLongFileNameIsNeeded(const std::string& fileName) {
  std::string folder, name;
  Split(fileName, folder, name);
  if (SameIgnoringAsciiCase(GetLongFileName(fileName), name)) return fileName;
  return ShortToLongPath(fileName);
}

std::string GetLongModuleName(bool /*useProgram*/) { return GetLongFileNameIsNeeded(ProgramPath()); }

std::string GetFileName() { return GetLongModuleName(true); }

std::string GetApplicationName() {
  const std::string path = ProgramPath();
  std::string folder, name;
  Split(path, folder, name);
  if (Upper(GetLongFileName(path)) != Upper(name)) return ShortToLongPath(path);
  return path;
}

}  // namespace cadlib
