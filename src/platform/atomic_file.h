#pragma once
// A file written in pieces without ever leaving a half-written file: the
// bytes go to a temporary file beside the target, which replaces the target
// only when everything was written and synced. SaveFileBytes is this in one
// call; writers of large files stream through it.
#include <string>
#include <string_view>

#include "platform/binary_stream.h"
#include "platform/safe_save.h"

namespace platform {

class AtomicFileWriter : public ByteSink {
 public:
  AtomicFileWriter() = default;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  /// An open file that was not committed is removed; the target is untouched.
  ~AtomicFileWriter() override { Abort(); }

  /// Creates the temporary file for `path` (CP932 system path; an existing
  /// file of the same name in another case is the one replaced later), with
  /// the permissions of the file it will replace, or the ordinary ones for a
  /// new file. False when the name is refused by CheckSaveTarget (bad name,
  /// missing folder, read-only or not a plain file) or the file cannot be
  /// made. A symbolic link is followed: the link stays, its file is replaced.
  bool Open(std::string_view path);
  /// The same for a native (UTF-8) path, without the CP932 name checks.
  bool OpenNative(const std::string& native);
  /// The same for a target checked before (the save's one check, whose
  /// answer a window may have acted on already): nothing is checked again.
  bool Open(const SaveTarget& target);
  /// Appends bytes; false once any write failed (the failure sticks).
  bool Write(std::string_view data);
  bool Put(std::string_view bytes) override { return Write(bytes); }
  /// Syncs and closes the temporary file, renames it over the target and
  /// syncs the folder, so the new file survives a power cut.
  /// False when anything failed (now or in an earlier Write); the temporary
  /// file is then removed and the target left as it was.
  bool Commit();
  /// Drops the temporary file, if any.
  void Abort();

  bool is_open() const { return fd_ >= 0; }
  /// The system's error number of the first step that failed (0 when none
  /// did, or when the name was refused before anything was tried).
  int error() const { return errno_; }
  /// Why the last Open refused its target (kNone when it did not).
  SaveProblem problem() const { return problem_; }

 private:
  int fd_ = -1;
  bool failed_ = false;
  int errno_ = 0;
  SaveProblem problem_ = SaveProblem::kNone;
  std::string target_;
  std::string temp_;
};

}  // namespace platform
