#include "platform/user_folders.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/paths.h"
#include "platform/special_folders.h"
#include "platform/text_cp932.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string WithSeparator(std::string path) {
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path;
}

// The components of a CP932 path split at "\" and "/" on character
// boundaries (the second byte of "ソ" is 0x5C); empty ones are dropped.
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
      cur += c;
      cur += path[++i];
      continue;
    }
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool IsUserFolderName(std::string_view name) {
  for (const char* n : kUserFolderNames)
    if (SameAscii(name, n)) return true;
  return false;
}

bool IsDrivePath(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
         (path.size() == 2 || path[2] == '\\' || path[2] == '/');
}

// `user` followed by parts[from...], joined with "/"; a path that ended
// with a separator keeps it.
std::string JoinFrom(std::string_view user, const std::vector<std::string>& parts, std::size_t from,
                     bool trailing) {
  std::string out = WithSeparator(std::string(user));
  for (std::size_t i = from; i < parts.size(); ++i) {
    out += parts[i];
    if (i + 1 < parts.size() || trailing) out += '/';
  }
  return out;
}

bool EndsWithSeparator(std::string_view path) {
  if (path.empty()) return false;
  // A final "\" may be the second byte of a double-byte character.
  std::size_t i = 0;
  bool separator = false;
  while (i < path.size()) {
    if (IsLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
      separator = false;
      i += 2;
      continue;
    }
    separator = path[i] == '\\' || path[i] == '/';
    ++i;
  }
  return separator;
}

// Copies the folder `from` (native) into the new folder `to`, files and
// sub-folders; links and other kinds are passed over.
bool CopyTree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return false;
  bool ok = true;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status st = it->symlink_status(ec);
    if (ec) {
      ok = false;
      break;
    }
    const fs::path target = to / it->path().filename();
    if (fs::is_directory(st)) {
      ok = CopyTree(it->path(), target) && ok;
    } else if (fs::is_regular_file(st)) {
      std::error_code fe;
      fs::copy_file(it->path(), target, fs::copy_options::skip_existing, fe);
      // The copy takes the shipped file's mode; the user's copy is writable.
      if (!fe) fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, fe);
      if (fe) ok = false;
    }
  }
  return ok && !ec;
}

}  // namespace

std::string ShippedDataFolder(std::string_view executableFolder) {
  const std::string exe = WithSeparator(std::string(executableFolder));
  if (DirectoryExists(exe + "Lang")) return exe;
  const std::string installed = exe + "../share/qzcad8/";
  if (DirectoryExists(installed + "Lang")) {
    // The tidy form of the path: "/usr/bin/../share/qzcad8/" -> "/usr/share/qzcad8/".
    std::string tidy = fs::path(ToNativePath(installed)).lexically_normal().string();
    return WithSeparator(FromNativePath(tidy));
  }
  return exe;
}

ProgramFolders LocateProgramFolders(std::string_view executableFolder) {
  ProgramFolders f;
  f.program = ShippedDataFolder(executableFolder);
  auto under = [](SpecialFolder kind) {
    const std::string base = SpecialFolderPath(kind);
    return base.empty() ? std::string() : FromNativePath(base) + "QZCAD8/";
  };
  f.config = under(SpecialFolder::kConfig);
  f.data = under(SpecialFolder::kAppData);
  f.documents = under(SpecialFolder::kDocuments);
  return f;
}

bool CopyShippedFolders(std::string_view from, std::string_view to, std::span<const char* const> names) {
  bool ok = true;
  for (const char* name : names) {
    const std::string source = JoinPath(from, name);
    const std::string target = JoinPath(to, name);
    if (!DirectoryExists(source) || DirectoryExists(target)) continue;
    ok = CopyTree(fs::path(ResolvePath(source)), fs::path(ResolvePath(target))) && ok;
  }
  return ok;
}

namespace {

std::string MovedPath(std::string_view path, std::string_view program, std::string_view user) {
  const std::vector<std::string> parts = Components(path);
  const bool trailing = EndsWithSeparator(path);
  if (IsDrivePath(path)) {
    for (std::size_t i = 1; i < parts.size(); ++i)
      if (IsUserFolderName(parts[i])) return JoinFrom(user, parts, i, trailing);
    return JoinFrom(user, parts, 1, trailing);
  }
  if (program.empty() || (path.front() != '/' && path.front() != '\\')) return std::string(path);
  const std::vector<std::string> base = Components(program);
  if (parts.size() <= base.size()) return std::string(path);
  for (std::size_t i = 0; i < base.size(); ++i)
    if (parts[i] != base[i]) return std::string(path);
  if (!IsUserFolderName(parts[base.size()])) return std::string(path);
  return JoinFrom(user, parts, base.size(), trailing);
}

}  // namespace

std::string MapStoredPath(std::string_view path, std::string_view program, std::string_view user) {
  if (user.empty() || path.empty()) return std::string(path);
  std::string moved = MovedPath(path, program, user);
  // A path that stays where it was keeps its spelling ("\" or "/").
  if (Components(moved) == Components(path) && (moved.front() == '/') == (path.front() == '/' || path.front() == '\\'))
    return std::string(path);
  return moved;
}

}  // namespace platform
