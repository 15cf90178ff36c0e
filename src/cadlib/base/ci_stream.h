#pragma once
// Byte streams of the library: the abstract stream, a memory stream, and a
// buffered stream that puts a memory buffer in front of another stream.
#include <cstdint>
#include <string>
#include <vector>

#include "cadlib/base/ci_object.h"

namespace cadlib {

enum TSeekOrigin : uint8_t { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream : public TObject {
 public:
  /// Up to `count` bytes; the number read.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  /// Up to `count` bytes; the number written.
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  /// The new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  int64_t Position() { return Seek(0, soCurrent); }
  int64_t Size();
};

/// A stream over bytes in memory.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  const std::string& Bytes() const { return data_; }
  void Clear() { data_.clear(); pos_ = 0; }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

/// Buffers a run of reads or a run of writes over another stream (not
/// owned). Mixing reads and writes needs a Seek between them; after
/// buffered reads the underlying stream is ahead of the bytes handed out.
class TBufferedStream : public TStream {
 public:
  /// The capacity is 4096, doubled until it holds `size`.
  TBufferedStream(TStream* stream, int32_t size);
  ~TBufferedStream() override;
  TBufferedStream(const TBufferedStream&) = delete;
  TBufferedStream& operator=(const TBufferedStream&) = delete;

  int32_t Capacity() const { return int32_t(buffer_.size()); }
  /// Writes out the pending bytes; true when all were written.
  bool Overflow();
  /// Overflow, then refills the buffer; true when a byte came.
  bool Underflow();
  bool GetByte(uint8_t& b);
  bool PutByte(uint8_t b);
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

 private:
  TStream* stream_;
  std::vector<uint8_t> buffer_;
  std::size_t current_ = 0;
  std::size_t limit_ = 0;
};

}  // namespace cadlib
