#pragma once
// Starting programs and opening documents. Programs are started with an
// argument vector (posix_spawn, never through a shell), so blanks, quotes
// and ";" in an argument reach the program unchanged. Paths and arguments
// here are file-system bytes (UTF-8); callers convert CP932 texts with
// Cp932ToUtf8 at this edge.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a start went. On failure `error` is the errno value and `message` a
// clear English sentence for logs or a message box.
struct ProcessResult {
  bool ok = false;
  pid_t pid = -1;
  int exit_code = -1;  // RunProgram only: the exit status, or -1 (signal, timeout)
  int error = 0;
  std::string message;
};

/// Finds `name` the way a shell would: a name with "/" is taken as is,
/// otherwise each folder of $PATH is tried. Empty when there is no
/// executable regular file of that name.
std::string FindProgram(std::string_view name);

/// Starts argv[0] (looked up with FindProgram) with the arguments argv[1..]
/// and returns without waiting; the child is reaped in the background. The
/// child inherits the environment and the current folder, and none of this
/// program's close-on-exec descriptors. Fails clearly for an empty vector,
/// an empty or unknown program and a spawn error.
ProcessResult StartProgram(const std::vector<std::string>& argv);

/// Like StartProgram, but waits up to `timeout_ms` for the program to end
/// and reports its exit status; ok only when it exited with 0. A program
/// still running at the timeout is left to end on its own (and reaped).
ProcessResult RunProgram(const std::vector<std::string>& argv, int timeout_ms = 30000);

/// How long OpenDocument waits for the opener to say it failed.
inline constexpr int kOpenerWaitMs = 5000;

/// Opens a file or folder with the desktop's handler: runs `opener`
/// (xdg-open by default) with the path as its single argument and waits up
/// to kOpenerWaitMs for it. Fails clearly when the path does not exist, the
/// opener is not installed, or the opener ends with a status other than 0
/// (no program to open that kind of file); an opener still running then is
/// taken as having opened it.
ProcessResult OpenDocument(const std::string& path, std::string_view opener = "xdg-open");

}  // namespace platform
