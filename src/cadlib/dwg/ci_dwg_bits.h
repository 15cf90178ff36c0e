#pragma once
// The bit stream of DWG files from R13 on: values packed without byte
// alignment, most of them in short bit-coded forms. The reader is bounded:
// every read checks the data that remains and raises EdwgError behind the
// end, so that damaged sizes and counts never read past the buffer.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "cadlib/base/ci_types.h"

namespace cadlib {

/// A DWG file that could not be read, or a part of one.
class EdwgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A handle reference: its code (the high nibble) and its value.
struct TdwgHandleRef {
  uint8_t Code = 0;
  uint64_t Value = 0;
  /// The handle it refers to, with the object's own handle as the base of
  /// the relative codes 6, 8, 10 and 12.
  uint64_t Absolute(uint64_t base) const;
};

/// Reads the bit-coded values of one buffer. Bit 0 of a byte is its most
/// significant bit; the position counts bits from the buffer's start.
class TdwgBits {
 public:
  TdwgBits() = default;
  TdwgBits(const uint8_t* data, std::size_t size) : data_(data), size_(size), bitEnd_(uint64_t(size) * 8) {}

  uint64_t Position() const { return pos_; }
  /// Moves to a bit; a position behind the end raises.
  void SetPosition(uint64_t bit);
  /// Reads end at this bit from now on (not beyond the buffer's end).
  void SetEnd(uint64_t bit) { bitEnd_ = bit < uint64_t(size_) * 8 ? bit : uint64_t(size_) * 8; }
  uint64_t End() const { return bitEnd_; }
  uint64_t Remaining() const { return pos_ < bitEnd_ ? bitEnd_ - pos_ : 0; }
  const uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }

  // Raw values.
  bool B();
  uint32_t Bits(int n);  // up to 32 bits, most significant first
  uint8_t BB() { return uint8_t(Bits(2)); }
  uint8_t RC() { return uint8_t(Bits(8)); }
  int16_t RS();
  int32_t RL();
  double RD();
  uint64_t RLL();
  // Bit-coded values.
  int16_t BS();
  int32_t BL();
  uint64_t BLL();
  double BD();
  double DD(double def);
  double BT();  // thickness: R2000 and later a leading bit (1 = zero)
  TFPoint BE();  // extrusion: R2000 and later a leading bit (1 = 0,0,1)
  TFPoint P2RD();
  TFPoint P3BD();
  TFPoint P2DD(const TFPoint& def);
  TFPoint P3DD(const TFPoint& def);
  int32_t MC();
  uint64_t UMC();
  int32_t MS();
  TdwgHandleRef H();
  /// BS length, then that many bytes (8-bit text of the file's code page).
  std::string TV();
  /// BS length, then that many UTF-16 characters, given as UTF-8.
  std::string TU();
  /// Reads n raw bytes (bounded by the data).
  std::string Bytes(std::size_t n);
  void Skip(uint64_t bits);

  /// The file's release: the thickness and extrusion forms depend on it.
  bool R2000Forms = true;

 private:
  // Raises when fewer than `bits` bits are left (the test inline, the raise
  // out of line: it guards every value read).
  void Need(uint64_t bits) const {
    if (pos_ > bitEnd_ || bitEnd_ - pos_ < bits) [[unlikely]] EndInsideValue();
  }
  [[noreturn]] static void EndInsideValue();
  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  uint64_t pos_ = 0;
  uint64_t bitEnd_ = 0;
};

/// Appends the code point `c` to `out` in UTF-8.
void AppendUtf8(std::string& out, uint32_t c);

/// The LZ77 form of R2004 and later section pages: appends at most `outLength`
/// bytes to `out`; back-references before the output's start and input cut
/// short end the page (the rest stays unwritten).
void DecompressDwg2004(const uint8_t* src, std::size_t srcLength, std::string& out, std::size_t outLength);
/// The same into `dst`, at most `dstLength` bytes; gives the count written.
std::size_t DecompressDwg2004(const uint8_t* src, std::size_t srcLength, uint8_t* dst, std::size_t dstLength);

}  // namespace cadlib
