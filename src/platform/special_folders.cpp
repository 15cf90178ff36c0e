#include "platform/special_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace platform {
namespace {

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::string EnvAbsolute(const char* name) {
  const char* v = std::getenv(name);
  return (v && v[0] == '/') ? std::string(v) : std::string();
}

bool IsFolder(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomeFolder() {
  std::string home = EnvAbsolute("HOME");
  if (!home.empty()) return WithSlash(home);
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    return WithSlash(pw->pw_dir);
  }
  return {};
}

std::string ConfigHome(const std::string& home) {
  std::string config = EnvAbsolute("XDG_CONFIG_HOME");
  return config.empty() ? home + ".config/" : WithSlash(config);
}

// The value of `key` in user-dirs.dirs: a line KEY="$HOME/sub" or
// KEY="/absolute"; empty when absent or malformed.
std::string UserDir(const std::string& home, std::string_view key) {
  std::ifstream in(ConfigHome(home) + "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line[p] == '#') continue;
    std::string_view rest(line);
    rest.remove_prefix(p);
    if (rest.substr(0, key.size()) != key || rest.substr(key.size(), 2) != "=\"") continue;
    rest.remove_prefix(key.size() + 2);
    const std::size_t close = rest.find('"');
    if (close == std::string_view::npos) return {};
    std::string value(rest.substr(0, close));
    std::string out;
    if (value.rfind("$HOME", 0) == 0) {
      out = home + value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
    } else if (!value.empty() && value[0] == '/') {
      out = value;
    } else {
      return {};
    }
    // Backslash escapes in the file stand for the character itself.
    std::string unescaped;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i] == '\\' && i + 1 < out.size()) ++i;
      unescaped += out[i];
    }
    return WithSlash(unescaped);
  }
  return {};
}

}  // namespace

std::string SpecialFolderPath(SpecialFolder folder) {
  if (folder == SpecialFolder::kTemp) {
    const std::string tmp = EnvAbsolute("TMPDIR");
    return (!tmp.empty() && IsFolder(tmp)) ? WithSlash(tmp) : std::string("/tmp/");
  }
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  switch (folder) {
    case SpecialFolder::kHome:
      return home;
    case SpecialFolder::kDocuments: {
      std::string dir = UserDir(home, "XDG_DOCUMENTS_DIR");
      if (!dir.empty()) return dir;
      return IsFolder(home + "Documents") ? home + "Documents/" : home;
    }
    case SpecialFolder::kDesktop: {
      std::string dir = UserDir(home, "XDG_DESKTOP_DIR");
      return dir.empty() ? home + "Desktop/" : dir;
    }
    case SpecialFolder::kAppData: {
      std::string data = EnvAbsolute("XDG_DATA_HOME");
      return data.empty() ? home + ".local/share/" : WithSlash(data);
    }
    case SpecialFolder::kConfig:
      return ConfigHome(home);
    case SpecialFolder::kTemp:
      break;
  }
  return {};
}

}  // namespace platform
