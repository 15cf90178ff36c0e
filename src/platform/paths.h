#pragma once
// Paths and files. Paths inside the system are CP932 text joined with "\"
// (or "/"); they become UTF-8 with "/" only at the file-system edge. An
// existing file or folder is found whatever the case of its name, component
// by component; a new file is created with the name as given.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The name after the last "\" or "/" ("a\b.txt" -> "b.txt"; "a\" -> "").
std::string ExtractFileName(std::string_view path);

/// Everything up to and including the last "\" or "/" ("a\b.txt" -> "a\";
/// "b.txt" -> "").
std::string ExtractFilePath(std::string_view path);

/// The extension of the name with its dot ("a\b.wk8" -> ".wk8"; "a.b\c" -> "";
/// "name." -> ".").
std::string ExtractFileExt(std::string_view path);

/// The path with its extension replaced by `ext` (which carries its dot), or
/// with `ext` appended when the name has none. An empty `ext` removes it.
std::string ChangeFileExt(std::string_view path, std::string_view ext);

/// `folder` and `name` joined with one separator between them.
std::string JoinPath(std::string_view folder, std::string_view name);

/// A CP932 system path as a UTF-8 file-system path with "/" separators; no
/// look-up is done.
std::string ToNativePath(std::string_view path);

/// A UTF-8 file-system path as a CP932 system path (separators unchanged).
std::string FromNativePath(std::string_view native);

/// The UTF-8 file-system path for a CP932 system path, with every leading
/// component that exists spelled as it is on disk (case-insensitive match,
/// an exact match preferred). Components from the first missing one on are
/// kept as given, so the result also names a new file to create.
std::string ResolvePath(std::string_view path);

/// True when `path` names an existing regular file (any case).
bool FileExists(std::string_view path);

/// True when `path` names an existing folder (any case).
bool DirectoryExists(std::string_view path);

/// Creates the folder and every missing parent; folders that exist in any
/// case are reused. True when the folder exists afterwards.
bool ForceDirectories(std::string_view path);

/// True when the CP932 `name` matches the wildcard `mask` ("*" any run, "?"
/// one character, a double-byte character counting as one), ignoring the
/// case of ASCII letters. "*.*" matches every name, with or without a dot.
bool MatchesMask(std::string_view name, std::string_view mask);

/// Names (CP932, without folder) of the regular files that match the
/// pattern's name part in the pattern's folder, sorted case-insensitively:
/// FindFiles("C:/prog/Lang\\*.txt") -> {"English.txt", "Japanese.txt"}.
/// A missing folder gives an empty list.
std::vector<std::string> FindFiles(std::string_view pattern);

/// The folder of the running executable as a CP932 system path ending in
/// a separator.
std::string ExecutableFolder();

/// `folder` joined with a `name` that came from a file (symbol, frame or
/// image name), or nothing when the name would leave the folder: an empty
/// name, an absolute name ("\x", "/x", "C:x"), or a ".." component.
/// Sub-folders below `folder` are allowed.
std::optional<std::string> PathInsideFolder(std::string_view folder, std::string_view name);

}  // namespace platform
