#pragma once
// Little-endian binary readers and writers over memory and files, for the
// native file formats. Records are read and written field by field. A read
// past the end never runs off the buffer: it sets the failed state and gives
// zero (or an empty text), and every later read gives zero as well.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

/// Reads a whole file (CP932 system path, any case) into `out`. False when
/// the file is missing or cannot be read; `out` is then empty.
bool LoadFileBytes(std::string_view path, std::string& out);

/// Writes `data` as the file at `path` (CP932 system path) without ever
/// leaving a half-written file: the bytes go to a temporary file beside it,
/// which then replaces the old file. An existing file of the same name in
/// another case is the one replaced. False when anything fails; the old file
/// is then untouched.
bool SaveFileBytes(std::string_view path, std::string_view data);

/// Where a streaming BinaryWriter sends its bytes.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Takes the next bytes; false when they could not be taken.
  virtual bool Put(std::string_view bytes) = 0;
};

// Reads little-endian values from a byte buffer it owns, or from a file it
// reads a window at a time (a regular file is never held whole).
class BinaryReader {
 public:
  BinaryReader() = default;
  explicit BinaryReader(std::string data) : data_(std::move(data)), size_(data_.size()) {}
  BinaryReader(const void* data, std::size_t size)
      : data_(static_cast<const char*>(data), size), size_(size) {}

  /// Reads from the file from now on (CP932 system path, any case), from its
  /// start; false (and an empty, failed reader) when it cannot be opened. A
  /// file that ends early or cannot be read later fails as a short read.
  bool OpenFile(std::string_view path);

  /// False once a read went past the end (or the file could not be opened).
  bool good() const { return good_; }
  /// True when every byte has been read.
  bool eof() const { return pos_ >= size_; }
  std::size_t position() const { return pos_; }
  std::size_t size() const { return size_; }
  std::size_t remaining() const { return size_ - pos_; }
  /// Moves to an absolute position; a position past the end fails.
  bool Seek(std::size_t position);
  /// Skips `count` bytes; too few left fails and moves to the end.
  bool Skip(std::size_t count);

  std::uint8_t ReadU8();
  std::int8_t ReadI8();
  std::uint16_t ReadU16();
  std::int16_t ReadI16();
  std::uint32_t ReadU32();
  std::int32_t ReadI32();
  std::uint64_t ReadU64();
  std::int64_t ReadI64();
  float ReadFloat();
  double ReadDouble();

  /// Copies `count` bytes to `out`; a short read zero-fills `out` and fails.
  bool ReadBytes(void* out, std::size_t count);
  /// `count` bytes as a string; a short read gives "" and fails.
  std::string ReadBytes(std::size_t count);

  /// Text up to a NUL (the NUL is consumed, not returned). Without a NUL
  /// before the end: "" and failed.
  std::string ReadCString();

  /// A text stored as a length of `prefix_bytes` (1, 2 or 4) bytes, that many
  /// bytes of text, and a NUL. The length counts the text without its NUL.
  /// A negative or too long length, or a missing NUL, gives "" and fails.
  std::string ReadPrefixedString(int prefix_bytes = 2);

 private:
  const char* Take(std::size_t count);
  bool Fill(std::size_t count);
  void Fail();
  // The bytes from position `start_` on (all of them for a memory reader).
  std::string data_;
  std::size_t start_ = 0;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  bool good_ = true;
  std::shared_ptr<const int> file_;  // descriptor of a file being read
};

// Collects little-endian values in memory; SaveToFile writes them out. A
// streaming writer (made over a ByteSink) hands its bytes on whenever a chunk
// has collected, so a large file is never held whole.
class BinaryWriter {
 public:
  /// Bytes a streaming writer collects before it hands them on.
  static constexpr std::size_t kStreamChunk = 1 << 20;

  BinaryWriter() = default;
  explicit BinaryWriter(ByteSink& sink, std::size_t chunkBytes = kStreamChunk)
      : sink_(&sink), chunk_(chunkBytes) {}

  void WriteU8(std::uint8_t v);
  void WriteI8(std::int8_t v) { WriteU8(static_cast<std::uint8_t>(v)); }
  void WriteU16(std::uint16_t v);
  void WriteI16(std::int16_t v) { WriteU16(static_cast<std::uint16_t>(v)); }
  void WriteU32(std::uint32_t v);
  void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
  void WriteU64(std::uint64_t v);
  void WriteI64(std::int64_t v) { WriteU64(static_cast<std::uint64_t>(v)); }
  void WriteFloat(float v);
  void WriteDouble(double v);
  void WriteBytes(const void* data, std::size_t count);
  void WriteBytes(std::string_view bytes) {
    data_.append(bytes);
    Collected();
  }
  /// The text followed by a NUL.
  void WriteCString(std::string_view text);
  /// Length (`prefix_bytes` 1, 2 or 4, counting the text without its NUL),
  /// text, NUL. False (and nothing written) when the length does not fit
  /// the prefix.
  bool WritePrefixedString(std::string_view text, int prefix_bytes = 2);

  /// The bytes collected and not yet handed on (all of them without a sink).
  const std::string& data() const { return data_; }
  /// Bytes written in all, handed on or not.
  std::size_t size() const { return sent_ + data_.size(); }
  void Clear() { data_.clear(); }
  /// Writes everything collected so far with SaveFileBytes.
  bool SaveToFile(std::string_view path) const { return SaveFileBytes(path, data_); }
  /// Hands the collected bytes to the sink. False once the sink refused
  /// bytes (later bytes are then dropped); true without a sink.
  bool Flush();

 private:
  void Collected() {
    if (sink_ && data_.size() >= chunk_) Flush();
  }
  std::string data_;
  ByteSink* sink_ = nullptr;
  std::size_t chunk_ = kStreamChunk;
  std::size_t sent_ = 0;
  bool sinkFailed_ = false;
};

}  // namespace platform
