#pragma once
// A cursor over the bytes of an old-format DWG file (before R13):
// little-endian values, every read checked against the end it is given
// (a record's or the file's end); `EdwgError` behind it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "cadlib/dwg/ci_dwg_bits.h"

namespace cadlib {

class TDwgCursor {
 public:
  TDwgCursor(const std::string& d, std::size_t pos, std::size_t end)
      : d_(&d), pos_(pos), end_(std::min(end, d.size())) {}
  std::size_t Pos() const { return pos_; }
  void Need(std::size_t n) const {
    if (pos_ > end_ || end_ - pos_ < n) throw EdwgError("DWG record is cut short");
  }
  uint8_t Byte() {
    Need(1);
    return uint8_t((*d_)[pos_++]);
  }
  int16_t Word() {
    Need(2);
    const int16_t v = int16_t(uint8_t((*d_)[pos_]) | (uint8_t((*d_)[pos_ + 1]) << 8));
    pos_ += 2;
    return v;
  }
  uint16_t UWord() { return uint16_t(Word()); }
  int32_t Int() {
    Need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t((*d_)[pos_ + std::size_t(i)])) << (8 * i);
    pos_ += 4;
    return int32_t(v);
  }
  double Double() {
    Need(8);
    double v;
    std::memcpy(&v, d_->data() + pos_, 8);
    pos_ += 8;
    return std::isfinite(v) ? v : 0.0;
  }
  double Angle() { return Double() * 180.0 / 3.14159265358979323846; }
  void Skip(std::size_t n) {
    Need(n);
    pos_ += n;
  }
  // At most 256 bytes, up to the first NUL.
  std::string Fixed(std::size_t n) {
    Need(n);
    std::string s = d_->substr(pos_, std::min<std::size_t>(n, 256));
    pos_ += n;
    const std::size_t z = s.find('\0');
    return z == std::string::npos ? s : s.substr(0, z);
  }
  std::string String() {
    const uint16_t n = UWord();
    const std::size_t take = std::min<std::size_t>(n, 256);
    return Fixed(take);
  }

 private:
  const std::string* d_;  // not owned
  std::size_t pos_, end_;
};

}  // namespace cadlib
