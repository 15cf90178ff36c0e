// Feeds arbitrary bytes to the readers of the desktop's own files: as
// user-dirs.dirs (the documents and desktop folders are looked up in it) and
// as mimeapps.list (the registration keeps its other lines and adds ours).
// Every answer must be a folder path ending in "/", and the list written
// must hold our default-handler line exactly once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_associations.h"
#include "platform/special_folders.h"

namespace {

const std::string& Home() {
  static const std::string home = [] {
    // Saves sync their file and folder: memory-backed files keep that cheap.
    std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string templ = base + "/qz-desktop-fuzz-XXXXXX";
    char* tmpl = templ.data();
    if (!::mkdtemp(tmpl)) std::abort();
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
  std::ifstream in(home + "/config/mimeapps.list", std::ios::binary);
  const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string line = assoc.mime_type + "=" + assoc.class_name;
  std::size_t found = 0;
  for (std::size_t at = list.find("\n" + line); at != std::string::npos; at = list.find("\n" + line, at + 1))
    ++found;
  if (list.rfind(line, 0) == 0) ++found;
  if (found != 1) std::abort();
  return 0;
}
