#include "platform/binary_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/atomic_file.h"
#include "platform/file_load_error.h"
#include "platform/paths.h"
#include "platform/safe_save.h"

namespace platform {
namespace {

// Bytes a file reader takes from the file at a time.
constexpr std::size_t kReadChunk = 256 * 1024;

template <typename T>
T Decode(const char* p) {
  T v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    v = static_cast<T>(v | (static_cast<T>(static_cast<unsigned char>(p[i])) << (8 * i)));
  return v;
}

template <typename T>
void Encode(std::string& out, T v) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool LoadFileBytes(std::string_view path, std::string& out) {
  int error = 0;
  return LoadFileBytes(path, out, error);
}

bool LoadFileBytes(std::string_view path, std::string& out, int& error) {
  out.clear();
  error = 0;
  if (!FileExists(path)) {
    error = DirectoryExists(path) ? EISDIR : ENOENT;
    return false;
  }
  std::FILE* f = std::fopen(ResolvePath(path).c_str(), "rb");
  if (!f) {
    error = errno ? errno : EIO;
    return false;
  }
  // A regular file is read in one piece into a buffer of its size; what
  // follows (a file that grew meanwhile, or one whose size is unknown) is
  // appended in blocks.
  struct stat st {};
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    out.resize(static_cast<std::size_t>(st.st_size));
    out.resize(std::fread(out.data(), 1, out.size(), f));
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    errno = 0;
    std::size_t n = std::fread(buf, 1, sizeof buf, f);
    out.append(buf, n);
    if (n < sizeof buf) {
      ok = !std::ferror(f);
      if (!ok) error = errno ? errno : EIO;
      break;
    }
  }
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}

bool SaveFileBytes(std::string_view path, std::string_view data) {
  AtomicFileWriter file;
  return file.Open(path) && file.Write(data) && file.Commit();
}

bool BinaryReader::OpenFile(std::string_view path) {
  data_.clear();
  start_ = pos_ = size_ = 0;
  file_.reset();
  good_ = false;
  if (!FileExists(path)) return false;
  const int fd = ::open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // Not a plain file (or no size to go by): read it whole as it comes.
    ::close(fd);
    good_ = LoadFileBytes(path, data_);
    size_ = data_.size();
    return good_;
  }
  file_ = std::shared_ptr<const int>(new int(fd), [](const int* p) {
    ::close(*p);
    delete p;
  });
  size_ = static_cast<std::size_t>(st.st_size);
  good_ = true;
  return true;
}

void BinaryReader::Fail() {
  good_ = false;
  pos_ = size_;
}

// Makes the window start at pos_ and hold `count` bytes, or a chunk, or as
// many as the file has left; false when it ends early or cannot be read.
bool BinaryReader::Fill(std::size_t count) {
  if (!file_) return false;
  std::size_t keep = 0;
  if (pos_ >= start_ && pos_ <= start_ + data_.size()) {
    keep = start_ + data_.size() - pos_;
    data_.erase(0, pos_ - start_);
  } else {
    data_.clear();
  }
  start_ = pos_;
  const std::size_t want =
      std::max(keep, std::min(size_ - pos_, std::max(count, kReadChunk)));
  data_.resize(want);
  std::size_t have = keep;
  while (have < want) {
    const ssize_t n = ::pread(*file_, data_.data() + have, want - have,
                              static_cast<off_t>(start_ + have));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      data_.resize(have);
      return false;
    }
    have += static_cast<std::size_t>(n);
  }
  return true;
}

const char* BinaryReader::Take(std::size_t count) {
  if (!good_ || count > size_ - pos_) {
    Fail();
    return nullptr;
  }
  if ((pos_ < start_ || pos_ - start_ + count > data_.size()) && !Fill(count)) {
    Fail();
    return nullptr;
  }
  const char* p = data_.data() + (pos_ - start_);
  pos_ += count;
  return p;
}

bool BinaryReader::Seek(std::size_t position) {
  if (position > size_) {
    Fail();
    return false;
  }
  pos_ = position;
  return good_;
}

bool BinaryReader::Skip(std::size_t count) { return Take(count) != nullptr; }

std::uint8_t BinaryReader::ReadU8() {
  const char* p = Take(1);
  return p ? static_cast<std::uint8_t>(*p) : 0;
}
std::int8_t BinaryReader::ReadI8() { return static_cast<std::int8_t>(ReadU8()); }
std::uint16_t BinaryReader::ReadU16() {
  const char* p = Take(2);
  return p ? Decode<std::uint16_t>(p) : 0;
}
std::int16_t BinaryReader::ReadI16() { return static_cast<std::int16_t>(ReadU16()); }
std::uint32_t BinaryReader::ReadU32() {
  const char* p = Take(4);
  return p ? Decode<std::uint32_t>(p) : 0;
}
std::int32_t BinaryReader::ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
std::uint64_t BinaryReader::ReadU64() {
  const char* p = Take(8);
  return p ? Decode<std::uint64_t>(p) : 0;
}
std::int64_t BinaryReader::ReadI64() { return static_cast<std::int64_t>(ReadU64()); }
float BinaryReader::ReadFloat() {
  std::uint32_t bits = ReadU32();
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
double BinaryReader::ReadDouble() {
  std::uint64_t bits = ReadU64();
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

bool BinaryReader::ReadBytes(void* out, std::size_t count) {
  const char* p = Take(count);
  if (!p) {
    if (count) std::memset(out, 0, count);
    return false;
  }
  if (count) std::memcpy(out, p, count);
  return true;
}

std::string BinaryReader::ReadBytes(std::size_t count) {
  const char* p = Take(count);
  return p ? std::string(p, count) : std::string();
}

std::string BinaryReader::ReadCString() {
  if (!good_) return {};
  // Search the window from pos_ on, widening it while the file has more.
  std::size_t searched = 0;  // bytes from pos_ on known to hold no NUL
  for (;;) {
    if (pos_ >= start_ && pos_ <= start_ + data_.size()) {
      const std::size_t at = pos_ - start_;
      const std::size_t nul = data_.find('\0', at + searched);
      if (nul != std::string::npos) {
        std::string s = data_.substr(at, nul - at);
        pos_ = start_ + nul + 1;
        return s;
      }
      searched = data_.size() - at;
    }
    if (pos_ + searched >= size_ || !Fill(searched + kReadChunk)) {
      Fail();
      return {};
    }
  }
}

std::string BinaryReader::ReadPrefixedString(int prefix_bytes) {
  long long len = 0;
  switch (prefix_bytes) {
    case 1: len = ReadU8(); break;
    case 2: len = ReadI16(); break;
    case 4: len = ReadI32(); break;
    default: good_ = false; return {};
  }
  if (!good_) return {};
  if (len < 0) {
    Fail();
    return {};
  }
  const char* p = Take(static_cast<std::size_t>(len) + 1);
  if (!p) return {};
  if (p[len] != '\0') {
    Fail();
    return {};
  }
  return std::string(p, static_cast<std::size_t>(len));
}

void BinaryWriter::WriteU8(std::uint8_t v) {
  data_.push_back(static_cast<char>(v));
  Collected();
}
void BinaryWriter::WriteU16(std::uint16_t v) {
  Encode(data_, v);
  Collected();
}
void BinaryWriter::WriteU32(std::uint32_t v) {
  Encode(data_, v);
  Collected();
}
void BinaryWriter::WriteU64(std::uint64_t v) {
  Encode(data_, v);
  Collected();
}
void BinaryWriter::WriteFloat(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof v);
  WriteU32(bits);
}
void BinaryWriter::WriteDouble(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof v);
  WriteU64(bits);
}
void BinaryWriter::WriteBytes(const void* data, std::size_t count) {
  if (count) data_.append(static_cast<const char*>(data), count);
  Collected();
}
void BinaryWriter::WriteCString(std::string_view text) {
  data_.append(text);
  data_.push_back('\0');
  Collected();
}
bool BinaryWriter::WritePrefixedString(std::string_view text, int prefix_bytes) {
  switch (prefix_bytes) {
    case 1:
      if (text.size() > 0xFF) return false;
      WriteU8(static_cast<std::uint8_t>(text.size()));
      break;
    case 2:
      if (text.size() > 0x7FFF) return false;
      WriteU16(static_cast<std::uint16_t>(text.size()));
      break;
    case 4:
      if (text.size() > 0x7FFFFFFF) return false;
      WriteU32(static_cast<std::uint32_t>(text.size()));
      break;
    default:
      return false;
  }
  WriteCString(text);
  return true;
}

bool BinaryWriter::Flush() {
  if (!sink_) return true;
  if (!sinkFailed_ && !data_.empty()) sinkFailed_ = !sink_->Put(data_);
  sent_ += data_.size();
  data_.clear();
  return !sinkFailed_;
}

}  // namespace platform
