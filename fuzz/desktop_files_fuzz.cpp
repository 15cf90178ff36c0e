// Feeds arbitrary bytes to the readers of the desktop's own files: as
// user-dirs.dirs (the documents and desktop folders are looked up in it) and
// as mimeapps.list (the registration keeps its other lines and adds ours).
// Every answer must be a folder path ending in "/", and the list written
// must give our default handler for our type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_associations.h"
#include "platform/special_folders.h"
#include "scratch_folder.h"

namespace {

const std::string& Home() {
  static const std::string home = [] {
    const std::string tmpl = fuzz_support::MakeScratchFolder("qz-desktop-fuzz");
    const std::string h = tmpl;
    ::setenv("HOME", h.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
    ::mkdir((h + "/config").c_str(), 0700);
    ::mkdir((h + "/data").c_str(), 0700);
    return h;
  }();
  return home;
}

void Put(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& home = Home();
  Put(home + "/config/user-dirs.dirs", data, size);
  for (auto folder : {platform::SpecialFolder::kDocuments, platform::SpecialFolder::kDesktop}) {
    const std::string path = platform::SpecialFolderPath(folder);
    if (path.empty() || path.back() != '/') std::abort();
  }

  Put(home + "/config/mimeapps.list", data, size);
  platform::AssociationTargets targets;
  targets.data_home = home + "/data";
  targets.config_home = home + "/config";
  targets.run_update_tools = false;
  const platform::FileAssociation assoc = platform::DrawingFileAssociation();
  const platform::AssociationResult r = platform::RegisterFileAssociation(assoc, "/opt/qz/QZCAD8", targets);
  if (!r.ok) return 0;
  // In the first [Default Applications] group, the first line with our
  // key is our line.
  std::ifstream in(home + "/config/mimeapps.list", std::ios::binary);
  bool inGroup = false, seenGroup = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      inGroup = line == "[Default Applications]" && !seenGroup;
      seenGroup = seenGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    std::string key = line.substr(0, line.find('='));
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    if (line.find('=') == std::string::npos || key != assoc.mime_type) continue;
    if (line != assoc.mime_type + "=" + assoc.class_name + ".desktop;") std::abort();
    return 0;
  }
  std::abort();  // our line is missing
}
