#include "platform/file_associations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/shell_open.h"
#include "platform/special_folders.h"
#include "platform/text_cp932.h"

namespace platform {
namespace {

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int more = 0;
    unsigned cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + more >= s.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static const unsigned kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

bool HasControl(std::string_view s) {
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// String-value escaping of desktop entry files.
std::string EscapeValue(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string EscapeXml(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

bool AllOf(std::string_view s, const char* extra) {
  if (s.empty()) return false;
  for (char c : s) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum && std::strchr(extra, c) == nullptr) return false;
  }
  return true;
}

// The names end up in file names and in the MIME database: keep them plain.
std::string CheckAssociation(const FileAssociation& a) {
  if (a.extension.size() < 2 || a.extension[0] != '.' || !AllOf(std::string_view(a.extension).substr(1), "_-")) {
    return "bad extension \"" + a.extension + "\"";
  }
  if (!AllOf(a.class_name, "_-")) return "bad class name \"" + a.class_name + "\"";
  const std::size_t slash = a.mime_type.find('/');
  if (slash == std::string::npos || !AllOf(a.mime_type.substr(0, slash), ".+-") ||
      !AllOf(a.mime_type.substr(slash + 1), ".+-_")) {
    return "bad MIME type \"" + a.mime_type + "\"";
  }
  return {};
}

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

bool MakeDirs(const std::string& dir, std::string* error) {
  std::string path;
  std::size_t start = 0;
  while (start < dir.size()) {
    std::size_t end = dir.find('/', start);
    if (end == std::string::npos) end = dir.size();
    path = dir.substr(0, end);
    if (!path.empty() && mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
      *error = path + ": " + std::strerror(errno);
      return false;
    }
    start = end + 1;
  }
  struct stat st{};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = dir + ": not a folder";
    return false;
  }
  return true;
}

// Replaces `path` with `text` through a temporary file in the same folder,
// so a reader sees either the old or the new file, never a part. A link is
// followed, so that the file it names is the one replaced.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  std::string target = path;
  mode_t mode = 0644;
  struct stat st{};
  if (lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      char resolved[PATH_MAX];
      if (!realpath(path.c_str(), resolved)) {
        *error = path + ": " + std::strerror(errno);
        return false;
      }
      target = resolved;
      if (stat(target.c_str(), &st) != 0) {
        *error = target + ": " + std::strerror(errno);
        return false;
      }
    }
    mode = st.st_mode & 07777;
  }
  std::string temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    *error = target + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  ok = ok && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  const int saved = errno;
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), target.c_str()) == 0) return true;
  *error = target + ": " + std::strerror(ok ? errno : saved);
  unlink(temp.c_str());
  return false;
}

// mimeapps.list with `mime`=`entry` in its [Default Applications] group;
// every other line stays as it was.
std::string WithDefaultApplication(const std::string& old_text, const std::string& mime, const std::string& entry) {
  std::vector<std::string> lines;
  std::istringstream in(old_text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::string group = "[Default Applications]";
  const std::string new_line = mime + "=" + entry + ";";
  auto key_of = [](const std::string& line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return std::string();
    std::string key = line.substr(0, eq);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    return key;
  };
  bool in_group = false;
  std::size_t group_at = std::string::npos, insert_at = std::string::npos;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (!l.empty() && l[0] == '[') {
      in_group = l == group && group_at == std::string::npos;
      if (in_group) group_at = i, insert_at = i + 1;
      continue;
    }
    if (!in_group) continue;
    if (key_of(l) == mime) {
      lines[i] = new_line;
      insert_at = std::string::npos;
      group_at = i;  // done
      break;
    }
    if (!l.empty() && l[0] != '#') insert_at = i + 1;
  }
  if (group_at == std::string::npos) {
    if (!lines.empty() && !lines.back().empty()) lines.push_back("");
    lines.push_back(group);
    lines.push_back(new_line);
  } else if (insert_at != std::string::npos) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), new_line);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace

FileAssociation DrawingFileAssociation() {
  return {".ra8", "QZCAD8", Jp("ＱＺＣＡＤ Ver8図面"), "application/x-qzcad8"};
}

FileAssociation DxfFileAssociation() { return {".dxf", "QZCAD8DXF", Jp("DXFファイル"), "image/vnd.dxf"}; }

std::string QuoteExecArgument(std::string_view argument) {
  if (HasControl(argument) || !IsValidUtf8(argument)) return {};
  std::string quoted = "\"";
  for (char c : argument) {
    switch (c) {
      case '"': case '`': case '$': case '\\':
        quoted += '\\';
        quoted += c;
        break;
      case '%':
        quoted += "%%";
        break;
      default:
        quoted += c;
    }
  }
  quoted += '"';
  return EscapeValue(quoted);
}

std::string DesktopEntryText(const FileAssociation& assoc, const std::string& executable) {
  const std::string exec = QuoteExecArgument(executable);
  if (exec.empty()) return {};
  std::string name = Cp932ToUtf8(assoc.description);
  if (HasControl(name)) name = assoc.class_name;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + EscapeValue(name) + "\n"
         "Exec=" + exec + " %f\n"
         "MimeType=" + assoc.mime_type + ";\n"
         "NoDisplay=true\n"
         "Terminal=false\n";
}

std::string MimePackageText(const FileAssociation& assoc) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"" + EscapeXml(assoc.mime_type) + "\">\n"
         "    <comment>" + EscapeXml(Cp932ToUtf8(assoc.description)) + "</comment>\n"
         "    <glob pattern=\"*" + EscapeXml(assoc.extension) + "\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

AssociationResult RegisterFileAssociation(const FileAssociation& assoc, const std::string& executable,
                                          const AssociationTargets& targets) {
  AssociationResult result;
  result.error = CheckAssociation(assoc);
  if (!result.error.empty()) return result;
  if (executable.empty() || executable[0] != '/') {
    result.error = "the program path \"" + executable + "\" is not absolute";
    return result;
  }
  const std::string entry = DesktopEntryText(assoc, executable);
  if (entry.empty()) {
    result.error = "the program path cannot stand in a desktop entry";
    return result;
  }
  const std::string home = SpecialFolderPath(SpecialFolder::kHome);
  std::string data = targets.data_home.empty() ? SpecialFolderPath(SpecialFolder::kAppData) : WithSlash(targets.data_home);
  std::string config = targets.config_home;
  if (config.empty()) {
    const char* env = std::getenv("XDG_CONFIG_HOME");
    config = (env && env[0] == '/') ? std::string(env) : (home.empty() ? std::string() : home + ".config");
  }
  config = WithSlash(config);
  if (data.empty() || config.empty()) {
    result.error = "the user's data folder is unknown";
    return result;
  }

  const std::string apps = data + "applications/";
  const std::string packages = data + "mime/packages/";
  const std::string entry_name = assoc.class_name + ".desktop";
  if (!MakeDirs(apps, &result.error) || !MakeDirs(packages, &result.error) || !MakeDirs(config, &result.error)) {
    return result;
  }
  auto write = [&](const std::string& path, const std::string& text) {
    if (!WriteFileAtomically(path, text, &result.error)) return false;
    result.written.push_back(path);
    return true;
  };
  if (!write(apps + entry_name, entry) || !write(packages + assoc.class_name + ".xml", MimePackageText(assoc))) {
    return result;
  }
  const std::string list = config + "mimeapps.list";
  std::string old_text;
  {
    std::ifstream in(list, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    old_text = buf.str();
  }
  if (!write(list, WithDefaultApplication(old_text, assoc.mime_type, entry_name))) return result;

  if (targets.run_update_tools) {
    if (!FindProgram("update-mime-database").empty()) RunProgram({"update-mime-database", data + "mime"});
    if (!FindProgram("update-desktop-database").empty()) RunProgram({"update-desktop-database", apps});
  }
  result.ok = true;
  return result;
}

}  // namespace platform
