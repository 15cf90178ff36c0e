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

/// Opens a file or folder with the desktop's handler: runs `opener`
/// (xdg-open by default) with the path as its single argument. Fails
/// clearly when the path does not exist or the opener is not installed.
ProcessResult OpenDocument(const std::string& path, std::string_view opener = "xdg-open");

/// A document handed to the desktop's opener, watched without waiting: the
/// opener ends with a status other than 0 when nothing on the desktop can
/// show the file (xdg-open's 3 when no browser is installed), which may take
/// seconds; a handler that stays (a browser in the foreground) keeps running.
class DocumentOpening {
 public:
  explicit DocumentOpening(const std::string& path, std::string_view opener = "xdg-open");
  ~DocumentOpening();
  DocumentOpening(const DocumentOpening&) = delete;
  DocumentOpening& operator=(const DocumentOpening&) = delete;
  /// 1 while the opener runs; 0 when it ended well; -1 when it could not be
  /// started or ended with a failure, `message` then saying why.
  int Poll(std::string& message);

 private:
  std::string path_, program_, message_;
  ProcessResult started_;
  bool ended_ = false;
  int result_ = 1;
};

}  // namespace platform
