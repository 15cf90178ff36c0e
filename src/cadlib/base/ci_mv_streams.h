#pragma once
// A memory stream and its memory-mapped-file form: the stream's memory is
// a shared mapping of the file, grown in steps, and the file takes the
// stream's size when the stream is destroyed.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadlib/base/ci_stream.h"

namespace cadlib {

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

/// Bytes in memory with a position; the memory grows through Realloc.
class TciMemoryStream {
 public:
  TciMemoryStream() = default;
  virtual ~TciMemoryStream();
  TciMemoryStream(const TciMemoryStream&) = delete;
  TciMemoryStream& operator=(const TciMemoryStream&) = delete;

  int64_t Read(void* buffer, int64_t count);
  int64_t Write(const void* buffer, int64_t count);
  int64_t Seek(int64_t offset, TSeekOrigin origin);
  void SetSize(int64_t size);
  int64_t GetSize() const { return Size_; }
  int64_t GetPosition() const { return Position_; }
  int64_t GetCapacity() const { return Capacity_; }
  uint8_t* Memory() const { return Memory_; }

 protected:
  /// False for streams over read-only memory: writing raises.
  virtual bool Writable() const { return true; }
  /// New memory for `capacity` bytes (which it may round up); 0 frees.
  virtual uint8_t* Realloc(int64_t& capacity);
  void SetCapacity(int64_t capacity);
  /// Frees the memory through Realloc (derived destructors call it while
  /// their own Realloc is still theirs).
  void ReleaseMemory();

  uint8_t* Memory_ = nullptr;
  int64_t Size_ = 0;
  int64_t Position_ = 0;
  int64_t Capacity_ = 0;
};

/// Access modes: 0 read, 1 write, 2 read and write; 65535 creates the file.
constexpr uint32_t fmOpenRead = 0, fmOpenWrite = 1, fmOpenReadWrite = 2, fmCreate = 0xFFFF;

class TFileMapStream : public TciMemoryStream {
 public:
  /// Opens (or with fmCreate creates) the file; an existing file is mapped
  /// whole. Raises EFOpenError / EFCreateError ("\"name\" file opening
  /// failure") when the file cannot be had.
  TFileMapStream(const std::string& fileName, uint32_t mode);
  ~TFileMapStream() override;

  void FreeMapping();
  void Flush();
  /// The growth step becomes the power of two >= n.
  void SetDelta(uint32_t n);
  uint32_t GetDelta() const { return Delta_; }
  bool ReadOnly() const { return ReadOnly_; }

 protected:
  uint8_t* Realloc(int64_t& capacity) override;
  bool Writable() const override { return !ReadOnly_; }

 private:
  int Fd_ = -1;
  int64_t SizeAtOpen_ = 0;
  uint32_t Delta_ = 65536;
  bool ReadOnly_ = false;
  bool Mapped_ = false;
};

/// A block of movable memory such as the clipboard holds: whoever has the
/// handle owns the block.
struct TciGlobalMemory {
  std::vector<uint8_t> Bytes;
};

/// A memory stream for the clipboard: it reads in place over a block it is
/// given, or gives away the block it was written into as a handle.
class TClipboardStream : public TciMemoryStream {
 public:
  /// With a handle the stream reads (and writes) in place over the block,
  /// whose size it takes; the block is never grown.
  explicit TClipboardStream(TciGlobalMemory* handle = nullptr);
  ~TClipboardStream() override;
  /// The block holding what was written, made on the first call (the
  /// stream keeps its size and goes on over that block); the caller owns
  /// it, the stream never frees it.
  TciGlobalMemory* Handle();

 protected:
  /// Without a handle the usual growth; with one the block stays as it
  /// is, and asking for more than it holds raises EStreamError.
  uint8_t* Realloc(int64_t& capacity) override;

 private:
  TciGlobalMemory* handle_ = nullptr;
};

}  // namespace cadlib
