#pragma once
// The groups of a text DXF file as the strict reader takes them: a code
// line (an integer, spaces and tabs around it allowed) and a value line
// (as it stands, its CR of a CRLF end left off), each counted, so a fault
// is told with the line it is on. Number values are finite decimal numbers
// read without the locale. The CAD panel's DXF reader takes its groups from
// here; its kind rules and messages stay its own.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

namespace cadlib {

/// A line that does not read as its group needs: the code line that is no
/// integer, the number value that is no finite decimal number. `line`
/// counts from 1; a line past the last one of the data means the data ended
/// before it.
struct TdxfSyntaxError {
  long line;
};

/// One group: its code and its value line (into the data's bytes), with
/// the value's line number.
struct TdxfPair {
  int code = 0;
  std::string_view value;
  long valueLine = 0;
};

/// Reads the bytes of a text DXF file group by group. A code line that is
/// not an integer of at most 9 characters throws TdxfSyntaxError with its
/// line; data ending after a code line gives an empty value on the line
/// past the end.
class TdxfPairReader {
 public:
  explicit TdxfPairReader(std::string_view bytes) : data_(bytes) {}

  bool AtEnd() const { return !hasPeek_ && pos_ >= data_.size(); }
  /// The lines read so far (the value line of the last group read).
  long Lines() const { return lines_; }

  /// The next group without taking it; false at the end of the data.
  bool Peek(TdxfPair*& out) {
    if (!hasPeek_) {
      if (pos_ >= data_.size()) return false;
      ReadPair(peek_);
      hasPeek_ = true;
    }
    out = &peek_;
    return true;
  }
  /// The next group; false at the end of the data.
  bool Next(TdxfPair& out) {
    TdxfPair* p = nullptr;
    if (!Peek(p)) return false;
    out = *p;
    hasPeek_ = false;
    return true;
  }

 private:
  std::string_view ReadLine() {
    ++lines_;
    if (pos_ >= data_.size()) return {};
    // DXF lines are short: a plain scan beats a library search per line.
    const char* const begin = data_.data() + pos_;
    const char* const end = data_.data() + data_.size();
    const char* const q = FindLineEnd(begin, end);
    std::string_view line(begin, static_cast<std::size_t>(q - begin));
    pos_ = q == end ? data_.size() : static_cast<std::size_t>(q - data_.data()) + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
  // The first '\n' in [q, end), or end. Eight bytes at a time where they
  // are there: most lines of a DXF end within the first eight, and a byte
  // loop pays a mispredicted exit per line.
  static const char* FindLineEnd(const char* q, const char* const end) {
    if constexpr (std::endian::native == std::endian::little) {
      constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighBits = 0x8080808080808080u;
      while (end - q >= 8) {
        std::uint64_t w;
        std::memcpy(&w, q, sizeof w);
        w ^= kOnes * '\n';  // the line end's bytes become zero
        // The lowest high bit set marks the first zero byte (a borrow
        // only runs upwards from a zero byte).
        const std::uint64_t zero = (w - kOnes) & ~w & kHighBits;
        if (zero) return q + std::countr_zero(zero) / 8;
        q += 8;
      }
    }
    while (q != end && *q != '\n') ++q;
    return q;
  }
  void ReadPair(TdxfPair& p) {
    // The bytes a few groups ahead are asked for early: a file's pages come
    // from the page cache, and the processor's own read-ahead stops at each
    // page's end, which left most of the reading waiting on memory.
    if (data_.size() - pos_ > kReadAhead) __builtin_prefetch(data_.data() + pos_ + kReadAhead);
    std::string_view t = ReadLine();
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (t.empty() || t.size() > 9) throw TdxfSyntaxError{lines_};
    const std::size_t first = (t.front() == '-' || t.front() == '+') ? 1 : 0;
    if (first == t.size()) throw TdxfSyntaxError{lines_};
    int code = 0;
    for (std::size_t k = first; k < t.size(); ++k) {
      if (t[k] < '0' || t[k] > '9') throw TdxfSyntaxError{lines_};
      code = code * 10 + (t[k] - '0');
    }
    p.code = t.front() == '-' ? -code : code;
    p.value = ReadLine();
    p.valueLine = lines_;
  }

  static constexpr std::size_t kReadAhead = 512;
  std::string_view data_;
  std::size_t pos_ = 0;
  long lines_ = 0;
  TdxfPair peek_;
  bool hasPeek_ = false;
};

/// strtod's reading (in the "C" locale) of a trimmed value that holds only
/// the characters of a decimal number; throws TdxfSyntaxError{line} unless
/// it is one finite number whole.
double DxfSlowNumber(std::string_view trimmed, long line);

/// A trimmed value of at most 15 digits, a point and a leading minus only
/// ("-12.375", "0.5", "3."), read exactly as strtod reads it: the digits
/// make an exact integer below 2^53 and the point a division by an exact
/// power of ten, so the one rounding of the division is strtod's correctly
/// rounded result. False for anything else (left to the full reading).
inline bool DxfPlainDecimal(std::string_view t, double& out) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = t.data();
  const char* const end = p + t.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  std::uint64_t digits = 0;
  int count = 0, fraction = -1;  // -1: no point yet
  for (; p != end; ++p) {
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - '0';
    if (d < 10) {
      if (++count > 15) return false;
      digits = digits * 10 + d;
      if (fraction >= 0) ++fraction;
    } else if (*p == '.' && fraction < 0) {
      fraction = 0;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  double v = static_cast<double>(digits);
  if (fraction > 0) v /= kPow10[fraction];
  out = negative ? -v : v;
  return true;
}

/// A number value: the line, spaces and tabs around it trimmed, as a finite
/// decimal number (at most 64 characters; no locale, no hexadecimal, no
/// "inf" or "nan"). Anything else throws TdxfSyntaxError with the value's
/// line.
inline double DxfNumber(const TdxfPair& p) {
  std::string_view t = p.value;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  if (t.empty() || t.size() > 64) throw TdxfSyntaxError{p.valueLine};
  double plain;
  if (DxfPlainDecimal(t, plain)) return plain;
  bool nonZeroDigit = false;  // in the mantissa
  bool exponent = false;
  for (char c : t) {
    if (c >= '1' && c <= '9') {
      nonZeroDigit = nonZeroDigit || !exponent;
    } else if (c == 'e' || c == 'E') {
      exponent = true;
    } else if (!(c == '0' || c == '.' || c == '-' || c == '+')) {
      throw TdxfSyntaxError{p.valueLine};
    }
  }
  // from_chars reads the same correctly rounded value as strtod, without a
  // locale; what it does not take ("+1", "1e", ...) and results that may
  // underflow go the slow way, so both give the same answers and errors.
  std::string_view f = t;
  if (f.size() > 1 && f.front() == '+' && f[1] != '+' && f[1] != '-') f.remove_prefix(1);
  double v = 0.0;
  const auto r = std::from_chars(f.data(), f.data() + f.size(), v);
  if (r.ec == std::errc() && r.ptr == f.data() + f.size() && std::isfinite(v) &&
      (std::fabs(v) >= std::numeric_limits<double>::min() || (v == 0.0 && !nonZeroDigit)))
    return v;
  return DxfSlowNumber(t, p.valueLine);
}

/// An integer value: a number value (DxfNumber) within the range of a
/// 32-bit integer, its fraction dropped.
inline int DxfInt(const TdxfPair& p) {
  const double v = DxfNumber(p);
  if (v < -2147483648.0 || v > 2147483647.0) throw TdxfSyntaxError{p.valueLine};
  return static_cast<int>(v);
}

}  // namespace cadlib
