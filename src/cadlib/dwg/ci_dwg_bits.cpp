#include "cadlib/dwg/ci_dwg_bits.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace cadlib {

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

uint64_t TdwgHandleRef::Absolute(uint64_t base) const {
  switch (Code) {
    case 6: return base + 1;
    case 8: return base - 1;
    case 10: return base + Value;
    case 12: return base - Value;
    default: return Value;
  }
}

void TdwgBits::EndInsideValue() { throw EdwgError("DWG data ends inside a value"); }

void TdwgBits::SetPosition(uint64_t bit) {
  if (bit > uint64_t(size_) * 8) throw EdwgError("DWG data position out of range");
  pos_ = bit;
}

void TdwgBits::Skip(uint64_t bits) {
  Need(bits);
  pos_ += bits;
}

bool TdwgBits::B() {
  Need(1);
  const bool v = (data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1;
  ++pos_;
  return v;
}

uint32_t TdwgBits::Bits(int n) {
  Need(uint64_t(n));
  const std::size_t at = std::size_t(pos_ >> 3);
  if (n > 0 && at + 8 <= size_) {
    // Eight bytes from the value's first one, most significant first: the
    // value is the n bits behind the bits of its first byte already read.
    uint64_t w;
    std::memcpy(&w, data_ + at, 8);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    const uint32_t v = uint32_t((w << (pos_ & 7)) >> (64 - n));
    pos_ += uint64_t(n);
    return v;
  }
  uint32_t v = 0;
  while (n > 0) {
    const unsigned bit = unsigned(pos_ & 7);
    const int take = std::min(n, int(8 - bit));
    const unsigned byte = data_[pos_ >> 3];
    const unsigned part = (byte >> (8 - bit - unsigned(take))) & ((1u << take) - 1);
    v = (v << take) | part;
    pos_ += uint64_t(take);
    n -= take;
  }
  return v;
}

// The raw numbers are little-endian bytes: read at once and their bytes
// turned round.
int16_t TdwgBits::RS() {
  const uint32_t v = Bits(16);
  return int16_t(uint16_t((v >> 8) | ((v & 0xFF) << 8)));
}

int32_t TdwgBits::RL() { return int32_t(__builtin_bswap32(Bits(32))); }

uint64_t TdwgBits::RLL() {
  const uint64_t lo = uint32_t(RL());
  return lo | (uint64_t(uint32_t(RL())) << 32);
}

namespace {

// A NaN, an infinity or a magnitude above 1e101 is no value a drawing holds:
// it reads as 0.
double SaneDouble(double d) { return (std::isnan(d) || std::fabs(d) > 1e101) ? 0.0 : d; }

}  // namespace

double TdwgBits::RD() {
  uint64_t v = RLL();
  double d;
  std::memcpy(&d, &v, 8);
  return SaneDouble(d);
}

int16_t TdwgBits::BS() {
  switch (BB()) {
    case 0: return RS();
    case 1: return int16_t(RC());
    case 2: return 0;
    default: return 256;
  }
}

int32_t TdwgBits::BL() {
  switch (BB()) {
    case 0: return RL();
    case 1: return int32_t(RC());
    default: return 0;  // codes 2 and 3 both stand for zero
  }
}

uint64_t TdwgBits::BLL() {
  const int n = int(Bits(3));
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint64_t(RC()) << (8 * i);
  return v;
}

double TdwgBits::BD() {
  switch (BB()) {
    case 0: return RD();
    case 1: return 1.0;
    default: return 0.0;  // codes 2 and 3 both stand for zero
  }
}

double TdwgBits::DD(double def) {
  uint64_t v;
  std::memcpy(&v, &def, 8);
  switch (BB()) {
    case 0: return def;
    case 1: {
      uint64_t lo = uint32_t(RL());
      v = (v & 0xFFFFFFFF00000000ull) | lo;
      break;
    }
    case 2: {
      const uint64_t b45 = uint16_t(RS());
      const uint64_t lo = uint32_t(RL());
      v = (v & 0xFFFF000000000000ull) | (b45 << 32) | lo;
      break;
    }
    default: return RD();
  }
  double d;
  std::memcpy(&d, &v, 8);
  return SaneDouble(d);
}

double TdwgBits::BT() {
  if (R2000Forms && B()) return 0.0;
  return BD();
}

TFPoint TdwgBits::BE() {
  if (R2000Forms && B()) return {0, 0, 1};
  TFPoint p = P3BD();
  return p;
}

TFPoint TdwgBits::P2RD() {
  TFPoint p;
  p.X = RD();
  p.Y = RD();
  return p;
}

TFPoint TdwgBits::P3BD() {
  TFPoint p;
  p.X = BD();
  p.Y = BD();
  p.Z = BD();
  return p;
}

TFPoint TdwgBits::P2DD(const TFPoint& def) {
  TFPoint p;
  p.X = DD(def.X);
  p.Y = DD(def.Y);
  return p;
}

TFPoint TdwgBits::P3DD(const TFPoint& def) {
  TFPoint p;
  p.X = DD(def.X);
  p.Y = DD(def.Y);
  p.Z = DD(def.Z);
  return p;
}

int32_t TdwgBits::MC() {
  uint32_t v = 0;
  int shift = 0;
  for (int i = 0; i < 5; ++i) {
    uint8_t b = RC();
    if (b & 0x80) {
      v |= uint32_t(b & 0x7F) << shift;
      shift += 7;
      continue;
    }
    const bool negative = (b & 0x40) != 0;
    v |= uint32_t(b & 0x3F) << shift;
    return negative ? -int32_t(v) : int32_t(v);
  }
  throw EdwgError("Bad modular number");
}

uint64_t TdwgBits::UMC() {
  uint64_t v = 0;
  int shift = 0;
  for (int i = 0; i < 10; ++i) {
    uint8_t b = RC();
    v |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
    shift += 7;
  }
  throw EdwgError("Bad modular number");
}

int32_t TdwgBits::MS() {
  uint32_t v = 0;
  int shift = 0;
  for (int i = 0; i < 2; ++i) {
    uint16_t w = uint16_t(RS());
    v |= uint32_t(w & 0x7FFF) << shift;
    if (!(w & 0x8000)) return int32_t(v);
    shift += 15;
  }
  throw EdwgError("Bad modular short");
}

TdwgHandleRef TdwgBits::H() {
  TdwgHandleRef h;
  const uint8_t b = RC();
  h.Code = b >> 4;
  const int n = b & 15;
  if (n > 8) throw EdwgError("Bad handle reference");
  for (int i = 0; i < n; ++i) h.Value = (h.Value << 8) | RC();
  return h;
}

std::string TdwgBits::TV() {
  const int n = uint16_t(BS());
  std::string s = Bytes(std::size_t(n));
  // A closing zero byte is not part of the text.
  const std::size_t z = s.find('\0');
  if (z != std::string::npos) s.resize(z);
  return s;
}

std::string TdwgBits::TU() {
  const int n = uint16_t(BS());
  Need(uint64_t(n) * 16);
  std::string s;
  s.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    uint32_t c = uint16_t(RS());
    if (c == 0) {
      Skip(uint64_t(n - i - 1) * 16);
      break;
    }
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n) {
      const uint32_t lo = uint16_t(RS());
      ++i;
      if (lo >= 0xDC00 && lo < 0xE000) c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
      else c = 0xFFFD;
    }
    AppendUtf8(s, c);
  }
  return s;
}

std::string TdwgBits::Bytes(std::size_t n) {
  Need(uint64_t(n) * 8);
  std::string s(n, '\0');
  if ((pos_ & 7) == 0) {
    std::memcpy(s.data(), data_ + (pos_ >> 3), n);
    pos_ += uint64_t(n) * 8;
  } else {
    // Each byte straddles two stored ones (the first n + 1 of them hold the
    // bits); eight at a time from a big-endian word shifted whole.
    const unsigned shift = unsigned(pos_ & 7);
    const uint8_t* from = data_ + (pos_ >> 3);
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, from + i, 8);
        w = (__builtin_bswap64(w) << shift) | (from[i + 8] >> (8 - shift));
        w = __builtin_bswap64(w);
        std::memcpy(s.data() + i, &w, 8);
      }
    }
    for (; i < n; ++i) s[i] = char(uint8_t((from[i] << shift) | (from[i + 1] >> (8 - shift))));
    pos_ += uint64_t(n) * 8;
  }
  return s;
}

// ---------------------------------------------------------------------------

std::size_t DecompressDwg2004(const uint8_t* src, std::size_t srcLength, uint8_t* dst, std::size_t dstLength) {
  std::size_t i = 0, n = 0;  // read from src, written to dst
  auto next = [&]() -> int { return i < srcLength ? src[i++] : -1; };
  auto literalLength = [&](int op) -> std::size_t {
    // op is 0x00-0x0F: a run of op + 3 bytes; 0 brings an extended count.
    if (op != 0) return std::size_t(op) + 3;
    std::size_t count = 0;
    int b;
    while ((b = next()) == 0) count += 255;
    if (b < 0) return 0;
    return count + std::size_t(b) + 18;
  };
  auto extended = [&](std::size_t base) -> std::size_t {
    std::size_t count = 0;
    int b;
    while ((b = next()) == 0) count += 255;
    if (b < 0) return 0;
    return base + count + std::size_t(b);
  };
  auto copyLiteral = [&](std::size_t count) -> bool {
    count = std::min(count, srcLength - i);
    count = std::min(count, dstLength - n);
    std::memcpy(dst + n, src + i, count);
    n += count;
    i += count;
    return i < srcLength && n < dstLength;
  };
  int op = next();
  if (op < 0) return n;
  if (op <= 0x0F) {
    if (!copyLiteral(literalLength(op))) return n;
    op = next();
  }
  while (op >= 0 && n < dstLength) {
    std::size_t length = 0, offset = 0;
    int lit = 0;
    if (op >= 0x40) {
      const int b = next();
      if (b < 0) return n;
      length = std::size_t(op >> 4) - 1;
      offset = (std::size_t((op >> 2) & 3) | (std::size_t(b) << 2)) + 1;
      lit = op & 3;
    } else if (op >= 0x21 || op == 0x20) {
      length = std::size_t(op & 0x1F);
      length = length == 0 ? extended(33) : length + 2;
      const int b1 = next(), b2 = next();
      if (b2 < 0) return n;
      offset = (std::size_t(b1 >> 2) | (std::size_t(b2) << 6)) + 1;
      lit = b1 & 3;
    } else if (op == 0x11) {
      return n;  // the end mark
    } else if (op >= 0x10) {
      length = std::size_t(op & 7);
      length = length == 0 ? extended(9) : length + 2;
      const int b1 = next(), b2 = next();
      if (b2 < 0) return n;
      offset = (std::size_t(op & 8) << 11) + (std::size_t(b1 >> 2) | (std::size_t(b2) << 6)) + 0x4000;
      lit = b1 & 3;
    } else {
      return n;  // a literal run where an opcode belongs: damaged data
    }
    if (offset > n) return n;  // a reference before the page's start
    length = std::min(length, dstLength - n);
    uint8_t* to = dst + n;
    const uint8_t* from = to - offset;
    if (offset >= length) {
      std::memcpy(to, from, length);
    } else {
      // The copy overlaps what it writes: a run repeating the last bytes.
      for (std::size_t k = 0; k < length; ++k) to[k] = from[k];
    }
    n += length;
    if (lit > 0) {
      if (!copyLiteral(std::size_t(lit))) return n;
      op = next();
    } else {
      op = next();
      if (op >= 0 && op <= 0x0F) {
        if (!copyLiteral(literalLength(op))) return n;
        op = next();
      }
    }
  }
  return n;
}

void DecompressDwg2004(const uint8_t* src, std::size_t srcLength, std::string& out, std::size_t outLength) {
  // Each input byte gives at most 255 bytes more (a long run's count grows
  // by 255 per zero byte), which bounds the room a damaged header can ask for.
  const std::size_t most = srcLength > (SIZE_MAX - 256) / 256 ? outLength : srcLength * 256 + 256;
  const std::size_t start = out.size();
  out.resize(start + std::min(outLength, most));
  const std::size_t written = DecompressDwg2004(src, srcLength, reinterpret_cast<uint8_t*>(out.data()) + start,
                                                out.size() - start);
  out.resize(start + written);
}

}  // namespace cadlib
