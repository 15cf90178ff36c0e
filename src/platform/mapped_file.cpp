#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/binary_stream.h"
#include "platform/paths.h"

namespace platform {

MappedFile::~MappedFile() { Close(); }

void MappedFile::Close() {
  if (map_) ::munmap(const_cast<char*>(map_), size_);
  map_ = nullptr;
  size_ = 0;
  copy_.clear();
}

bool MappedFile::Open(std::string_view path) {
  Close();
  if (!FileExists(path)) return false;
  const int fd = ::open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) >= kMapFrom) {
    const auto size = static_cast<std::size_t>(st.st_size);
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      ::madvise(p, size, MADV_SEQUENTIAL);
      map_ = static_cast<const char*>(p);
      size_ = size;
      ::close(fd);
      return true;
    }
  }
  ::close(fd);
  // Small files, pipes and anything that cannot be mapped are read.
  return LoadFileBytes(path, copy_);
}

}  // namespace platform
