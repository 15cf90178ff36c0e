#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/safe_save.h"

namespace platform {

bool AtomicFileWriter::Open(std::string_view path) { return Open(CheckedSaveTarget(path)); }

bool AtomicFileWriter::OpenNative(const std::string& native) { return Open(CheckedNativeSaveTarget(native)); }

bool AtomicFileWriter::Open(const SaveTarget& target) {
  Abort();
  failed_ = false;
  errno_ = 0;
  problem_ = target.problem;
  if (problem_ != SaveProblem::kNone) return false;
  target_ = target.file;
  const std::size_t slash = target_.rfind('/');
  temp_ = (slash == std::string::npos ? std::string() : target_.substr(0, slash + 1)) +
          ".qz-save-XXXXXX";
  fd_ = ::mkstemp(temp_.data());
  if (fd_ < 0) {
    errno_ = errno;
    return false;
  }
  // Keep the permissions of the file being replaced; a new file gets the
  // ordinary ones.
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0) {
    ::fchmod(fd_, st.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
  }
  return true;
}

bool AtomicFileWriter::Write(std::string_view data) {
  if (fd_ < 0) failed_ = true;
  while (!failed_ && !data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      if (!errno_) errno_ = errno;
      break;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return !failed_;
}

bool AtomicFileWriter::Commit() {
  if (fd_ < 0) return false;
  bool ok = !failed_;
  if (ok && ::fsync(fd_) != 0) ok = false, errno_ = errno;
  if (::close(fd_) != 0 && ok) ok = false, errno_ = errno;
  fd_ = -1;
  if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) ok = false, errno_ = errno;
  if (!ok) {
    ::unlink(temp_.c_str());
    return false;
  }
  SyncFolderOf(target_);
  return true;
}

void AtomicFileWriter::Abort() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
}

}  // namespace platform
