#include "platform/safe_save.h"

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace platform {
namespace {

// Links are followed at most this often (the kernel's own limit).
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& native) {
  const std::size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

}  // namespace

bool SyncFolderOf(const std::string& native) {
  const std::string folder = FolderOf(native);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot
  ::close(fd);
  return ok;
}

bool IsValidCp932Name(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;
  iconv_t cd = ::iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return true;
  char* src = const_cast<char*>(text.data());
  std::size_t left = text.size();
  bool ok = true;
  while (left > 0) {
    char buf[256];
    char* dst = buf;
    std::size_t room = sizeof buf;
    if (::iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  ::iconv_close(cd);
  return ok;
}

std::string FollowLinks(const std::string& native) {
  std::string path = native;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return path;
    std::string target(buf, static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
  }
  return path;
}

SaveTarget CheckedNativeSaveTarget(const std::string& native) {
  SaveTarget checked;
  checked.path = native;
  if (native.empty() || EndsWithSeparator(native) || native.find('\0') != std::string::npos) return checked;
  const std::string target = FollowLinks(native);
  checked.file = target;
  const std::size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return checked;
  struct stat st;
  checked.problem = SaveProblem::kNoFolder;
  const std::string folder = FolderOf(target);
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return checked;
  // A save writes a temporary file beside the target and renames it: the
  // folder itself must take a new file, whether or not one is replaced.
  struct statvfs fs;
  checked.problem = SaveProblem::kReadOnlyDisk;
  if (::statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0) return checked;
  checked.problem = SaveProblem::kReadOnlyFolder;
  if ((st.st_mode & 0222) == 0 || ::access(folder.c_str(), W_OK | X_OK) != 0) return checked;
  checked.problem = SaveProblem::kNotAFile;
  if (::lstat(target.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return checked;  // a loop of links
    if (!S_ISREG(st.st_mode)) return checked;
    checked.replaces = true;
    // The mode bits decide, not the caller's rights: the super-user too
    // leaves a file alone that its owner made read-only.
    checked.problem = SaveProblem::kReadOnly;
    if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) return checked;
  }
  checked.problem = SaveProblem::kNone;
  return checked;
}

SaveTarget CheckedSaveTarget(std::string_view path) {
  if (path.empty() || EndsWithSeparator(path) || !IsValidCp932Name(path)) {
    SaveTarget refused;
    refused.path = std::string(path);
    return refused;
  }
  SaveTarget checked = CheckedNativeSaveTarget(ResolvePath(path));
  checked.path = std::string(path);
  return checked;
}

SaveProblem CheckNativeSaveTarget(const std::string& native) { return CheckedNativeSaveTarget(native).problem; }

SaveProblem CheckSaveTarget(std::string_view path) { return CheckedSaveTarget(path).problem; }

bool WriteFileAtomically(const std::string& native, std::string_view data) {
  AtomicFileWriter file;
  return file.OpenNative(native) && file.Write(data) && file.Commit();
}

}  // namespace platform
