#pragma once
// The user's special folders, each as a path ending with "/" (the system
// joins a file name straight onto a folder path).
#include <string>

namespace platform {

enum class SpecialFolder {
  kHome,       // $HOME, or the home folder of the password database
  kDocuments,  // XDG_DOCUMENTS_DIR of user-dirs.dirs, else home + "Documents"
               // when that folder exists, else the home folder
  kDesktop,    // XDG_DESKTOP_DIR of user-dirs.dirs, else home + "Desktop"
  kAppData,    // $XDG_DATA_HOME when absolute, else home + ".local/share"
  kConfig,     // $XDG_CONFIG_HOME when absolute, else home + ".config"
  kTemp,       // $TMPDIR when it is an absolute folder, else "/tmp"
};

/// The folder's path with a trailing "/"; empty when even the home folder
/// is unknown. The folder is not created.
std::string SpecialFolderPath(SpecialFolder folder);

/// The temporary folder with a trailing "/".
inline std::string TempFolderPath() { return SpecialFolderPath(SpecialFolder::kTemp); }

}  // namespace platform
