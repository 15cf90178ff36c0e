#pragma once
// Saving a file without ever losing the one it replaces: the checks made
// before a save (a name the file system can hold, an existing folder, a
// target that may be written) and the atomic write itself (temporary file
// beside the real target, fsync, rename, fsync of the folder).
#include <string>
#include <string_view>

namespace platform {

/// Why a file cannot be saved under a name.
enum class SaveProblem {
  kNone,
  kBadName,   // empty, a NUL inside, not valid CP932, ends with a separator
  kNoFolder,  // the folder it would go into does not exist
  kReadOnly,  // the file (or the file a link points to) may not be written
  kNotAFile,  // the name is that of a folder or of something not a plain file
  kReadOnlyDisk,    // the folder lies on a file system mounted read-only
  kReadOnlyFolder,  // the folder may not be written into (a save makes its temporary file there)
};

/// True when `text` is a well-formed CP932 text without NUL bytes.
bool IsValidCp932Name(std::string_view text);

/// A save's target, checked once: the CP932 path it was given, the native
/// file a save writes there (links followed: the link stays, the file it
/// names gets the new contents), why it cannot be written (kNone when it
/// can) and whether a file is there that the save replaces. The writer and
/// the windows that ask before a save take their answer from one check,
/// made once per save.
struct SaveTarget {
  std::string path;
  std::string file;
  SaveProblem problem = SaveProblem::kBadName;
  bool replaces = false;
};
SaveTarget CheckedSaveTarget(std::string_view path);
/// The same for a native (UTF-8) path, without the CP932 name checks.
SaveTarget CheckedNativeSaveTarget(const std::string& native);

/// Checks a CP932 system path before a save; kNone when it may be written.
/// A read-only file, and a folder no one may write into, are refused by
/// their mode bits (no write bit for anyone), so the answer is the same for
/// the super-user.
SaveProblem CheckSaveTarget(std::string_view path);

/// The same check on a native (UTF-8) path, after following links.
SaveProblem CheckNativeSaveTarget(const std::string& native);

/// The file a save to the native path `native` writes: a symbolic link is
/// followed (also one that points to a file not there yet) so that the link
/// stays and the file it names gets the new contents.
std::string FollowLinks(const std::string& native);

/// Syncs the folder that holds the native path `native`, so that a rename
/// in it reaches the disk; false when the folder cannot be synced.
bool SyncFolderOf(const std::string& native);

/// Writes `data` as the file at the native path `native`: temporary file
/// beside the real target (links followed), fsync, rename over it, fsync of
/// the folder. Permissions of the replaced file are kept. False when the
/// target is refused by CheckNativeSaveTarget or anything fails; the old file
/// is then untouched and no temporary file stays.
bool WriteFileAtomically(const std::string& native, std::string_view data);

}  // namespace platform
