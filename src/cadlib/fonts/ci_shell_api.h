#pragma once
// Shell special folders by their Windows shell numbers (20 is the Fonts
// folder). Here the folders come from the platform's special folders and
// the XDG font folders; a registry the caller hands over stands in for the
// "Shell Folders" key where the platform has no answer.
#include <string>

namespace cadlib {

class IciRegistry;

/// The "Shell Folders" value name of a shell folder number ("Desktop" for
/// numbers outside the table).
const char* SpecialFolderValueName(int number);

/// True and the folder's path, ending in a separator, when found; false and
/// an empty path otherwise.
bool GetSpecialFolderPath(int number, std::string& path, const IciRegistry* registry = nullptr);

/// The path exists and is a folder (any case).
bool DirectoryExists(const std::string& path);

}  // namespace cadlib
