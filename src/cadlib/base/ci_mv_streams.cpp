#include "cadlib/base/ci_mv_streams.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cadlib/base/ci_mv_font.h"
#include "platform/paths.h"

namespace cadlib {

namespace {
constexpr int64_t kMemoryDelta = 8192;  // growth step of plain memory streams
}

TciMemoryStream::~TciMemoryStream() { ReleaseMemory(); }

void TciMemoryStream::ReleaseMemory() {
  if (!Memory_ && Capacity_ == 0) return;
  int64_t zero = 0;
  Memory_ = TciMemoryStream::Realloc(zero);
  Capacity_ = 0;
}

uint8_t* TciMemoryStream::Realloc(int64_t& capacity) {
  if (capacity <= 0) {
    std::free(Memory_);
    capacity = 0;
    return nullptr;
  }
  capacity = (capacity + kMemoryDelta - 1) / kMemoryDelta * kMemoryDelta;
  if (capacity == Capacity_) return Memory_;
  auto* p = static_cast<uint8_t*>(std::realloc(Memory_, std::size_t(capacity)));
  if (!p) throw EStreamError("Out of memory while expanding memory stream");
  return p;
}

void TciMemoryStream::SetCapacity(int64_t capacity) {
  Memory_ = Realloc(capacity);
  Capacity_ = capacity;
}

void TciMemoryStream::SetSize(int64_t size) {
  if (size < 0) size = 0;
  const int64_t pos = Position_;
  SetCapacity(size);
  Size_ = size;
  if (pos > size) Position_ = size;
}

int64_t TciMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || Position_ >= Size_) return 0;
  const int64_t n = std::min(count, Size_ - Position_);
  std::memcpy(buffer, Memory_ + Position_, std::size_t(n));
  Position_ += n;
  return n;
}

int64_t TciMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  if (!Writable()) throw EStreamError("Stream write error");
  const int64_t end = Position_ + count;
  if (end > Size_) {
    if (end > Capacity_) SetCapacity(end);
    Size_ = end;
  }
  std::memcpy(Memory_ + Position_, buffer, std::size_t(count));
  Position_ = end;
  return count;
}

int64_t TciMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? Position_ : Size_;
  Position_ = std::max<int64_t>(0, base + offset);
  return Position_;
}

// ---- memory-mapped file ----

TFileMapStream::TFileMapStream(const std::string& fileName, uint32_t mode) {
  const std::string path = platform::ResolvePath(fileName);
  if (mode == fmCreate) {
    Fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Fd_ < 0) throw EFCreateError("\"" + fileName + "\" file creating failure");
    ReadOnly_ = false;
  } else {
    ReadOnly_ = (mode & 3) == fmOpenRead;
    // A mapping is read back as well as written: write access opens both ways.
    Fd_ = ::open(path.c_str(), (ReadOnly_ ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (Fd_ < 0) throw EFOpenError("\"" + fileName + "\" file opening failure");
    struct stat st {};
    if (::fstat(Fd_, &st) != 0) {
      ::close(Fd_);
      Fd_ = -1;
      throw EFOpenError("\"" + fileName + "\" file opening failure");
    }
    SizeAtOpen_ = st.st_size;
    try {
      SetSize(SizeAtOpen_);
    } catch (...) {
      ::close(Fd_);
      Fd_ = -1;
      throw;
    }
  }
}

TFileMapStream::~TFileMapStream() {
  FreeMapping();
  Memory_ = nullptr;
  Capacity_ = 0;
  if (Fd_ >= 0) {
    // The mapping may have grown the file by whole steps: a writable file
    // always ends at the stream's size.
    if (!ReadOnly_ && ::ftruncate(Fd_, Size_) != 0) {
      // Nothing more can be done while destroying.
    }
    ::close(Fd_);
  }
}

void TFileMapStream::FreeMapping() {
  if (Mapped_ && Memory_) ::munmap(Memory_, std::size_t(Capacity_));
  Mapped_ = false;
}

void TFileMapStream::Flush() {
  if (Mapped_ && Memory_) ::msync(Memory_, std::size_t(Capacity_), MS_SYNC);
}

void TFileMapStream::SetDelta(uint32_t n) { Delta_ = RoundToPowerOf2(n); }

uint8_t* TFileMapStream::Realloc(int64_t& capacity) {
  if (capacity > 0 && capacity <= Capacity_) {
    capacity = Capacity_;
    return Memory_;
  }
  FreeMapping();
  if (capacity <= 0) {
    capacity = 0;
    return nullptr;
  }
  if (!ReadOnly_) {
    capacity = (capacity + Delta_ - 1) / Delta_ * Delta_;
    // The file must reach the mapping's end before its pages are touched.
    if (::ftruncate(Fd_, capacity) != 0) {
      Memory_ = nullptr;
      Capacity_ = 0;
      throw EStreamError("Failure of mapping file in memory");
    }
  }
  void* p = ::mmap(nullptr, std::size_t(capacity), ReadOnly_ ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, Fd_, 0);
  if (p == MAP_FAILED) {
    Memory_ = nullptr;
    Capacity_ = 0;
    throw EStreamError("Failure of mapping file in memory");
  }
  Mapped_ = true;
  return static_cast<uint8_t*>(p);
}

// ---- clipboard memory ----

TClipboardStream::TClipboardStream(TciGlobalMemory* handle) : handle_(handle) {
  if (!handle_) return;
  Memory_ = handle_->Bytes.data();
  Size_ = Capacity_ = int64_t(handle_->Bytes.size());
}

TClipboardStream::~TClipboardStream() {
  if (handle_) {
    // The block belongs to the handle's holder.
    Memory_ = nullptr;
    Capacity_ = 0;
  } else {
    ReleaseMemory();
  }
}

TciGlobalMemory* TClipboardStream::Handle() {
  if (handle_) return handle_;
  auto* block = new TciGlobalMemory;
  block->Bytes.assign(Memory_, Memory_ + Size_);
  ReleaseMemory();
  handle_ = block;
  Memory_ = handle_->Bytes.data();
  Capacity_ = Size_;
  return handle_;
}

uint8_t* TClipboardStream::Realloc(int64_t& capacity) {
  if (!handle_) return TciMemoryStream::Realloc(capacity);
  if (capacity > Capacity_) throw EStreamError("Out of memory while expanding memory stream");
  capacity = Capacity_;
  return Memory_;
}

}  // namespace cadlib
