#include "cadlib/fonts/ci_shell_api.h"

#include <cstdlib>

#include "cadlib/fonts/ci_shx_paths.h"
#include "platform/paths.h"
#include "platform/special_folders.h"

namespace cadlib {

namespace {

bool EndsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

std::string WithSeparator(std::string s) {
  if (!s.empty() && !EndsWithSeparator(s)) s += '/';
  return s;
}

// The user's font folder first, then the system's.
std::string FontsFolder() {
  const std::string appData = platform::SpecialFolderPath(platform::SpecialFolder::kAppData);
  const std::string home = platform::SpecialFolderPath(platform::SpecialFolder::kHome);
  for (const std::string& f : {appData.empty() ? std::string() : appData + "fonts/",
                               home.empty() ? std::string() : home + ".fonts/", std::string("/usr/share/fonts/")})
    if (!f.empty() && platform::DirectoryExists(f)) return f;
  return {};
}

// The platform's answer for a shell folder number ("" when it has none).
std::string ShellFolder(int number) {
  using platform::SpecialFolder;
  switch (number) {
    case 0:
    case 16:
      return platform::SpecialFolderPath(SpecialFolder::kDesktop);
    case 5:
      return platform::SpecialFolderPath(SpecialFolder::kDocuments);
    case 20:
      return FontsFolder();
    case 26:
      return platform::SpecialFolderPath(SpecialFolder::kAppData);
    case 32: {
      const char* cache = std::getenv("XDG_CACHE_HOME");
      if (cache && cache[0] == '/') return WithSeparator(cache);
      const std::string home = platform::SpecialFolderPath(SpecialFolder::kHome);
      return home.empty() ? std::string() : home + ".cache/";
    }
    default:
      return {};
  }
}

}  // namespace

const char* SpecialFolderValueName(int number) {
  switch (number) {
    case 2: return "Programs";
    case 4: case 27: return "PrintHood";
    case 5: return "Personal";
    case 6: return "Favorites";
    case 7: return "Startup";
    case 8: return "Recent";
    case 9: return "SendTo";
    case 11: return "Start Menu";
    case 19: return "NetHood";
    case 20: return "Fonts";
    case 21: return "Templates";
    case 26: return "AppData";
    case 32: return "Cache";
    case 33: return "Cookies";
    case 34: return "History";
    default: return "Desktop";
  }
}

bool GetSpecialFolderPath(int number, std::string& path, const IciRegistry* registry) {
  path = ShellFolder(number);
  if (path.empty() && registry) {
    const std::string name = SpecialFolderValueName(number);
    if (name != "Desktop" || number == 0)
      registry->ReadString(rrCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                           name, raNone, path);
  }
  if (path.empty()) return false;
  if (!EndsWithSeparator(path)) path += '\\';
  return true;
}

bool DirectoryExists(const std::string& path) { return platform::DirectoryExists(path); }

}  // namespace cadlib
