#include "platform/binary_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/safe_save.h"

namespace platform {
namespace {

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
  out.clear();
  if (!FileExists(path)) return false;
  std::FILE* f = std::fopen(ResolvePath(path).c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  bool ok = true;
  for (;;) {
    std::size_t n = std::fread(buf, 1, sizeof buf, f);
    out.append(buf, n);
    if (n < sizeof buf) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}

bool SaveFileBytes(std::string_view path, std::string_view data) {
  if (CheckSaveTarget(path) != SaveProblem::kNone) return false;
  return WriteFileAtomically(ResolvePath(path), data);
}

bool BinaryReader::OpenFile(std::string_view path) {
  pos_ = 0;
  good_ = LoadFileBytes(path, data_);
  return good_;
}

const char* BinaryReader::Take(std::size_t count) {
  if (!good_ || count > data_.size() - pos_) {
    good_ = false;
    pos_ = data_.size();
    return nullptr;
  }
  const char* p = data_.data() + pos_;
  pos_ += count;
  return p;
}

bool BinaryReader::Seek(std::size_t position) {
  if (position > data_.size()) {
    good_ = false;
    pos_ = data_.size();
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
  std::size_t nul = data_.find('\0', pos_);
  if (nul == std::string::npos) {
    good_ = false;
    pos_ = data_.size();
    return {};
  }
  std::string s = data_.substr(pos_, nul - pos_);
  pos_ = nul + 1;
  return s;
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
    good_ = false;
    pos_ = data_.size();
    return {};
  }
  const char* p = Take(static_cast<std::size_t>(len) + 1);
  if (!p) return {};
  if (p[len] != '\0') {
    good_ = false;
    pos_ = data_.size();
    return {};
  }
  return std::string(p, static_cast<std::size_t>(len));
}

void BinaryWriter::WriteU8(std::uint8_t v) { data_.push_back(static_cast<char>(v)); }
void BinaryWriter::WriteU16(std::uint16_t v) { Encode(data_, v); }
void BinaryWriter::WriteU32(std::uint32_t v) { Encode(data_, v); }
void BinaryWriter::WriteU64(std::uint64_t v) { Encode(data_, v); }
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
}
void BinaryWriter::WriteCString(std::string_view text) {
  data_.append(text);
  data_.push_back('\0');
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

}  // namespace platform
