#include "platform/help.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <memory>

#include "platform/shell_open.h"

namespace platform {

std::string FindHelpFile(const std::string& program_folder) {
  std::string folder = program_folder.empty() ? std::string("./") : program_folder;
  if (folder.back() != '/') folder += '/';
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return {};
  // A viewable sibling is preferred to the compiled help, which few Linux
  // desktops can show.
  static const char* const kNames[] = {"QZCAD8.html", "QZCAD8.pdf", "QZCAD8.chm"};
  std::string found[3];
  while (const dirent* e = readdir(dir.get())) {
    for (int i = 0; i < 3; ++i) {
      if (strcasecmp(e->d_name, kNames[i]) != 0) continue;
      // Prefer the exact spelling when several spellings exist.
      if (found[i].empty() || std::string(e->d_name) == kNames[i]) found[i] = e->d_name;
    }
  }
  for (const std::string& name : found) {
    if (name.empty()) continue;
    struct stat st{};
    const std::string path = folder + name;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
  }
  return {};
}

std::function<std::string(const std::string&)>& HelpDocumentOpener() {
  static std::function<std::string(const std::string&)> opener;
  return opener;
}

HelpResult OpenHelp(const std::string& program_folder,
                    const std::function<std::string(const std::string&)>& open_document) {
  HelpResult result;
  result.path = FindHelpFile(program_folder);
  if (result.path.empty()) {
    std::string folder = program_folder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    result.path = folder + "QZCAD8.chm";
    result.status = HelpStatus::kMissing;
    return result;
  }
  if (open_document) {
    result.message = open_document(result.path);
  } else if (HelpDocumentOpener()) {
    result.message = HelpDocumentOpener()(result.path);
  } else {
    const ProcessResult opened = OpenDocument(result.path);
    if (!opened.ok) result.message = opened.message.empty() ? "The help file could not be opened." : opened.message;
  }
  result.status = result.message.empty() ? HelpStatus::kOpened : HelpStatus::kOpenFailed;
  return result;
}

}  // namespace platform
