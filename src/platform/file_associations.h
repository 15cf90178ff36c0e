#pragma once
// The program's document types registered with the desktop, in place of
// registry classes: a file class with an extension and an open command
// becomes an XDG desktop entry (<data>/applications/<class>.desktop), a
// shared-MIME package (<data>/mime/packages/<class>.xml) and the default
// handler of its MIME type (<config>/mimeapps.list). Written only when asked.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One document type: ".ra8" of class "QZCAD8" and so on.
struct FileAssociation {
  std::string extension;    // with the dot, e.g. ".ra8"
  std::string class_name;   // e.g. "QZCAD8"; names the desktop entry and MIME package
  std::string description;  // CP932, shown by file managers
  std::string mime_type;    // e.g. "application/x-qzcad8"
};

/// The native drawing files: ".ra8", class "QZCAD8", "ＱＺＣＡＤ Ver8図面".
FileAssociation DrawingFileAssociation();
/// DXF files: ".dxf", class "QZCAD8DXF", "DXFファイル".
FileAssociation DxfFileAssociation();

// Where the registration goes; empty fields mean the user's defaults
// ($XDG_DATA_HOME or ~/.local/share, $XDG_CONFIG_HOME or ~/.config).
struct AssociationTargets {
  std::string data_home;
  std::string config_home;
  bool run_update_tools = true;  // update-mime-database / update-desktop-database when installed
};

struct AssociationResult {
  bool ok = false;
  std::string error;                // what failed, for logs
  std::vector<std::string> written; // the files written
};

/// Quotes one argument for an Exec line as the Desktop Entry rules have it:
/// in double quotes, with '"', '`', '$' and '\' escaped by a backslash, a
/// '%' doubled, and then the string-value escaping of the file (each
/// backslash doubled again). Returns empty for text that cannot stand in an
/// Exec line (control characters such as a line break).
std::string QuoteExecArgument(std::string_view argument);

/// The desktop entry text for `assoc` opening files with `executable` (a
/// UTF-8 file-system path). Empty when the path cannot be quoted.
std::string DesktopEntryText(const FileAssociation& assoc, const std::string& executable);

/// The shared-MIME package text declaring assoc.mime_type with the glob
/// "*" + extension (matched without regard to case).
std::string MimePackageText(const FileAssociation& assoc);

/// Writes the desktop entry, the MIME package and the default-handler line
/// (each file replaced atomically; other lines of mimeapps.list are kept),
/// then refreshes the desktop's caches with the update tools when present
/// (their failure does not fail the registration). Writing the same
/// association twice gives the same files.
AssociationResult RegisterFileAssociation(const FileAssociation& assoc, const std::string& executable,
                                          const AssociationTargets& targets = {});

}  // namespace platform
