#pragma once
// Where the program reads what it ships and where it keeps what the user
// writes. The shipped data (language files, fonts, icons, help, posts,
// symbols, title frames, scripts) stays in the program folder, which an
// installed program cannot write to; the settings go to the XDG config
// folder, the sticky note and the element clipboard files to the XDG data
// folder, and the drawings with everything else the user makes to a
// "QZCAD8" folder in the user's documents. Paths are CP932 system paths
// ending with "/".
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct ProgramFolders {
  std::string program;    // the shipped data (read only)
  std::string config;     // $XDG_CONFIG_HOME/QZCAD8/: QZCAD8.ini
  std::string data;       // $XDG_DATA_HOME/QZCAD8/: sticky note, clipboard files
  std::string documents;  // <documents>/QZCAD8/: drawings, DXF, NC, symbols, frames, scripts, posts
};

/// The sub-folders of the program folder that the user writes to; a
/// settings path that names one of them in the program folder (or in a
/// Windows install) means the user's folder of that name.
inline constexpr const char* kUserFolderNames[] = {"DRAW", "DXF", "NC", "SYMBOL", "TITLE", "Script", "Post"};
/// The ones the program ships with content, copied on first start.
inline constexpr const char* kShippedUserFolders[] = {"SYMBOL", "TITLE", "Script", "Post"};

/// The folder that holds the shipped data for an executable in
/// `executableFolder` (CP932, ending with a separator): that folder when it
/// holds "Lang" (a build tree or a program unpacked in one folder), else
/// "../share/qzcad8/" beside it when that holds "Lang" (an installed
/// program), else the executable's folder.
std::string ShippedDataFolder(std::string_view executableFolder);

/// The program's folders: the shipped data beside `executableFolder`, and
/// the user's folders by the XDG rules (special_folders.h). A folder whose
/// base is unknown (no home) is left empty. Nothing is created.
ProgramFolders LocateProgramFolders(std::string_view executableFolder);

/// Copies each of `names` from the folder `from` into `to` when `to` has no
/// folder of that name yet (any case), with its sub-folders. Copies are the
/// user's own: writable by the user whatever the shipped files' modes;
/// links are not followed. A folder the user already has is left alone,
/// so a deleted symbol does not come back. False when a folder could not
/// be made or a file not copied (what was copied stays).
bool CopyShippedFolders(std::string_view from, std::string_view to, std::span<const char* const> names);

/// A folder or file path read from the settings, with the program-folder
/// paths that the settings have always stored moved to the user's folder:
/// a path inside `program` whose first component is one of
/// kUserFolderNames (any case) becomes the same path in `user`, and a
/// Windows path ("C:\QZCAD8\DRAW\BackUp", "D:/") becomes `user` followed by
/// the part from the first such component on, or by its components after
/// the drive when it has none ("D:\work\parts" -> user + "work/parts").
/// Other paths, and every path when `user` is empty, are kept as they are.
std::string MapStoredPath(std::string_view path, std::string_view program, std::string_view user);

}  // namespace platform
