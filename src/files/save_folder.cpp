#include "files/save_folder.h"

#include "platform/paths.h"
#include "platform/special_folders.h"

namespace qz {
namespace {

std::string WithoutSeparator(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

}  // namespace

std::string SaveFolderBeside(const std::string& caption, const std::string& lastFolder) {
  if (!lastFolder.empty() && platform::DirectoryExists(lastFolder)) return WithoutSeparator(lastFolder);
  const std::string own = WithoutSeparator(platform::ExtractFilePath(caption));
  if (!own.empty() && platform::DirectoryExists(own)) return own;
  const std::string documents = platform::SpecialFolderPath(platform::SpecialFolder::kDocuments);
  return documents.empty() ? std::string() : WithoutSeparator(platform::FromNativePath(documents));
}

}  // namespace qz
