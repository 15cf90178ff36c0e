#include "cadlib/base/ci_stream.h"

#include <algorithm>
#include <cstring>

namespace cadlib {

int64_t TStream::Size() {
  int64_t pos = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || pos_ >= data_.size()) return 0;
  std::size_t n = std::min(std::size_t(count), data_.size() - pos_);
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return int32_t(n);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  if (pos_ > data_.size()) data_.resize(pos_, '\0');
  std::size_t n = std::size_t(count);
  if (pos_ + n > data_.size()) data_.resize(pos_ + n);
  std::memcpy(data_.data() + pos_, buffer, n);
  pos_ += n;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? int64_t(pos_) : int64_t(data_.size());
  int64_t p = base + offset;
  pos_ = std::size_t(p < 0 ? 0 : p);
  return int64_t(pos_);
}

TBufferedStream::TBufferedStream(TStream* stream, int32_t size) : stream_(stream) {
  std::size_t capacity = 4096;
  while (capacity < std::size_t(std::max(size, 0))) capacity *= 2;
  buffer_.resize(capacity);
}

TBufferedStream::~TBufferedStream() { Overflow(); }

bool TBufferedStream::Overflow() {
  bool ok = true;
  if (current_ > limit_) {
    int32_t n = int32_t(current_ - limit_);
    ok = stream_->Write(buffer_.data() + limit_, n) == n;
  }
  current_ = limit_ = 0;
  return ok;
}

bool TBufferedStream::Underflow() {
  Overflow();
  int32_t n = stream_->Read(buffer_.data(), int32_t(buffer_.size()));
  limit_ = std::size_t(std::max(n, 0));
  return n > 0;
}

bool TBufferedStream::GetByte(uint8_t& b) {
  if (current_ < limit_ || Underflow()) {
    b = buffer_[current_++];
    return true;
  }
  return false;
}

bool TBufferedStream::PutByte(uint8_t b) {
  if (current_ < buffer_.size() || Overflow()) {
    buffer_[current_++] = b;
    return true;
  }
  return false;
}

int32_t TBufferedStream::Read(void* buffer, int32_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t n = 0;
  while (n < count && GetByte(out[n])) ++n;
  return n;
}

int32_t TBufferedStream::Write(const void* buffer, int32_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  int32_t n = 0;
  while (n < count && PutByte(in[n])) ++n;
  return n;
}

int64_t TBufferedStream::Seek(int64_t offset, TSeekOrigin origin) {
  Overflow();
  return stream_->Seek(offset, origin);
}

}  // namespace cadlib
