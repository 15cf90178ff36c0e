// The DXF reader's group readers: text DXF (`TdxfReader`) and binary DXF
// (`TdxfBinReader`), each group's code and value.
#include "cadlib/dxf/ci_dxf_reader_internal.h"

namespace cadlib {

namespace {

// The value kind of a text group by code: 1 integer, 2 real, 4 text,
// 8 hexadecimal handle, 0 other.
constexpr int kMinCode = -5, kMaxCode = 1071;
struct TKinds {
  std::array<uint8_t, kMaxCode - kMinCode + 1> Kind{};
  constexpr TKinds() {
    auto set = [this](int a, int b, uint8_t k) {
      for (int c = a; c <= b; ++c) Kind[std::size_t(c - kMinCode)] = k;
    };
    set(60, 79, 1); set(90, 99, 1); set(160, 169, 1); set(170, 179, 1); set(270, 290, 1); set(370, 389, 1);
    set(400, 409, 1); set(420, 429, 1); set(440, 459, 1); set(1060, 1071, 1);
    set(10, 59, 2); set(110, 149, 2); set(210, 239, 2); set(460, 469, 2); set(1010, 1059, 2);
    set(0, 4, 4); set(6, 9, 4); set(100, 100, 4); set(102, 102, 4); set(300, 309, 4);
    set(410, 419, 4); set(430, 439, 4); set(470, 479, 4); set(999, 1004, 4); set(1006, 1009, 4);
    set(5, 5, 8); set(105, 105, 8); set(320, 369, 8); set(390, 399, 8); set(1005, 1005, 8);
  }
  uint8_t operator()(int code) const {
    return code < kMinCode || code > kMaxCode ? 0 : Kind[std::size_t(code - kMinCode)];
  }
};
constexpr TKinds kValueKind;

// Binary value kinds: 1 text, 2 double, 3 int16, 4 int32, 5 byte, 6 chunk,
// 7 int64.
uint8_t BinaryKind(int c) {
  // Texts and handles; among them the colour-book names (430) the DWG
  // reader hands on with entities of a colour-book colour.
  if ((c >= 0 && c <= 9) || (c >= 100 && c <= 109) || (c >= 300 && c <= 309) ||
      (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || (c >= 410 && c <= 419) ||
      (c >= 430 && c <= 439) || (c >= 470 && c <= 481) || c == 999 || (c >= 1000 && c <= 1003) ||
      (c >= 1005 && c <= 1009))
    return 1;
  if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 249) ||
      (c >= 460 && c <= 469) || (c >= 1010 && c <= 1059))
    return 2;
  if ((c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289) ||
      (c >= 370 && c <= 389) || (c >= 400 && c <= 409) || (c >= 1060 && c <= 1070))
    return 3;
  if (c >= 160 && c <= 169) return 7;
  if ((c >= 90 && c <= 99) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || c == 1071)
    return 4;
  if ((c >= 255 && c <= 257) || (c >= 290 && c <= 299) || c == 512) return 5;
  if ((c >= 310 && c <= 319) || c == 1004) return 6;
  return 0;
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

}  // namespace

namespace dxf {

void TdxfReader::SetData(const char* begin, const char* end) {
  begin_ = pos_ = begin;
  end_ = end;
  valueStart_ = begin;
  valueLength_ = -1;
}

void TdxfReader::SkipSpaces() {
  while (pos_ < end_ && *pos_ == ' ') ++pos_;
}

void TdxfReader::SkipLine() {
  while (pos_ < end_ && *pos_ != '\r' && *pos_ != '\n') ++pos_;
}

bool TdxfReader::EndNumber() {
  if (pos_ >= end_ || *pos_ == '\r' || *pos_ == '\n') return true;
  if (*pos_ == ' ') {
    SkipSpaces();
    return true;
  }
  SkipLine();
  return false;
}

int32_t TdxfReader::ParseInt() {
  uint32_t v = 0;
  bool neg = false;
  if (pos_ < end_ && (*pos_ == '-' || *pos_ == '+')) neg = *pos_++ == '-';
  while (pos_ < end_ && *pos_ >= '0' && *pos_ <= '9') v = v * 10 + uint32_t(*pos_++ - '0');
  if (!EndNumber()) v = 0;
  if (neg) v = 0u - v;
  return int32_t(v);
}

double TdxfReader::ParseFloat() {
  // The digits are gathered into a plain number text and read exactly.
  char buf[512];
  std::size_t n = 0;
  auto put = [&](char c) {
    if (n < sizeof buf - 1) buf[n++] = c;
  };
  bool neg = false;
  if (pos_ < end_ && (*pos_ == '-' || *pos_ == '+')) neg = *pos_++ == '-';
  std::size_t intDigits = 0;
  while (pos_ < end_ && *pos_ >= '0' && *pos_ <= '9') {
    put(*pos_++);
    ++intDigits;
  }
  if (intDigits == 0) put('0');
  std::size_t mantissaEnd = n;
  if (pos_ < end_ && (*pos_ == '.' || *pos_ == ',')) {
    while (pos_ < end_ && !(*pos_ >= '0' && *pos_ <= '9') && *pos_ != '\r' && *pos_ != '\n' &&
           *pos_ != 'E' && *pos_ != 'e')
      ++pos_;
    put('.');
    while (pos_ < end_ && *pos_ >= '0' && *pos_ <= '9') put(*pos_++);
    mantissaEnd = n;
  }
  if (pos_ < end_ && (*pos_ == 'E' || *pos_ == 'e')) {
    ++pos_;
    put('e');
    if (pos_ < end_ && (*pos_ == '-' || *pos_ == '+')) put(*pos_++);
    std::size_t digits = 0;
    while (pos_ < end_ && *pos_ >= '0' && *pos_ <= '9') {
      put(*pos_++);
      ++digits;
    }
    if (digits == 0) put('0');
  }
  const bool complete = EndNumber();
  double v = 0;
  if (complete) {
    std::from_chars(buf, buf + n, v);
    if (neg) v = -v;
  } else {
    // The digits read so far, without sign or scale.
    std::size_t k = 0;
    char digits[512];
    for (std::size_t i = 0; i < mantissaEnd; ++i)
      if (buf[i] != '.') digits[k++] = buf[i];
    std::from_chars(digits, digits + k, v);
  }
  return v;
}

uint64_t TdxfReader::ParseHex() {
  uint64_t v = 0;
  while (pos_ < end_ && IsHexDigit(*pos_)) v = (v << 4) | uint64_t(HexValue(*pos_++));
  if (!EndNumber()) v = 0;
  return v;
}

void TdxfReader::TellPosition() {
  const int64_t size = end_ - begin_, done = pos_ - begin_;
  if (ProgressSpan <= 0) conv_->ReadAt(ProgressBase + done);
  else if (size > 0) conv_->ReadAt(ProgressBase + int64_t(double(done) / double(size) * double(ProgressSpan)));
}

void TdxfReader::ReadGroup() {
  CountGroup();
  SkipSpaces();
  code_ = ParseInt();
  if (pos_ < end_ && *pos_ == '\r') ++pos_;
  if (pos_ < end_ && *pos_ == '\n') ++pos_;
  ++lines_;
  valueStart_ = pos_;
  valueLength_ = -1;
  if (pos_ >= end_) {
    // The data ended on a code line: the group is the last one.
    code_ = 0;
    value_ = "SEQEND";
    return;
  }
  SkipSpaces();
  switch (kValueKind(code_)) {
    case 1: int_ = ParseInt(); break;
    case 2: real_ = ParseFloat(); break;
    case 8: handle_ = ParseHex(); break;
    default: SkipLine(); break;
  }
  // The value keeps its leading spaces, never its trailing line end.
  const char* e = pos_;
  while (e > valueStart_ && (e[-1] == '\r' || e[-1] == '\n')) --e;
  valueLength_ = int32_t(e - valueStart_);
  if (code_ == 0) {
    const char* t = e;
    while (t > valueStart_ && (t[-1] == ' ' || t[-1] == '\t')) --t;
    if (t - valueStart_ == 3 && std::memcmp(valueStart_, "EOF", 3) == 0) sawEndMark_ = true;
  }
  while (pos_ < end_ && (*pos_ == '\r' || *pos_ == '\n')) {
    if (*pos_ == '\r') ++pos_;
    if (pos_ < end_ && *pos_ == '\n') ++pos_;
  }
  ++lines_;
  if (pos_ >= end_) {
    valueLength_ = -1;
    code_ = 0;
    value_ = "SEQEND";
  }
}

const std::string& TdxfReader::GetString() {
  if (valueLength_ >= 0) {
    value_.assign(valueStart_, std::size_t(valueLength_));
    valueLength_ = -1;
    // Text files write a control character as "^" and the character 64
    // places further ("^J" a line feed); binary files keep it as it is.
    if (value_.find('^') != std::string::npos) {
      std::string out;
      out.reserve(value_.size());
      for (std::size_t i = 0; i < value_.size(); ++i) {
        const char c = i + 1 < value_.size() ? value_[i + 1] : 0;
        if (value_[i] == '^' && c >= '@' && c <= '_') {
          out += char(c - '@');
          ++i;
        } else {
          out += value_[i];
        }
      }
      value_ = std::move(out);
    }
  }
  return value_;
}

int32_t TdxfReader::GetInt() {
  if (kValueKind(code_) == 1) return int_;
  std::string t = Trim(GetString());
  int32_t v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) v = 0;
  int_ = v;
  return v;
}

double TdxfReader::GetFloat() {
  if (kValueKind(code_) == 2) return real_;
  real_ = double(ConvToFloatDef(Trim(GetString()), 0));
  return real_;
}

int64_t TdxfReader::GetHandle() {
  if (kValueKind(code_) == 8) return int64_t(handle_);
  handle_ = uint64_t(StringHexToIntDef(Trim(GetString()), 0));
  return int64_t(handle_);
}

TdxfBinReader::TdxfBinReader(TciDXFConverter* conv, int codeWidth)
    : TdxfReader(conv), width_(codeWidth == 2 ? 2 : 1) {}

void TdxfBinReader::ReadGroup() {
  CountGroup();
  code_ = 0;
  int_ = 0;
  real_ = 0;
  if (pos_ >= end_) {
    value_ = "SEQEND";
    valueLength_ = -1;
    return;
  }
  uint32_t code = 0;
  for (int i = 0; i < width_ && pos_ < end_; ++i)
    code |= uint32_t(static_cast<unsigned char>(*pos_++)) << (8 * i);
  code_ = int32_t(code);
  valueLength_ = -1;
  valueStart_ = pos_;
  auto need = [&](std::size_t n) {
    if (std::size_t(end_ - pos_) < n) {
      // A value cut short by the end of the data.
      pos_ = end_;
      return false;
    }
    return true;
  };
  auto le = [&](int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(static_cast<unsigned char>(pos_[i])) << (8 * i);
    pos_ += n;
    return v;
  };
  switch (BinaryKind(code_)) {
    case 1: {
      const char* z = static_cast<const char*>(std::memchr(pos_, 0, std::size_t(end_ - pos_)));
      const char* stop = z ? z : end_;
      valueLength_ = int32_t(stop - valueStart_);
      pos_ = z ? z + 1 : end_;
      break;
    }
    case 2:
      if (need(8)) {
        uint64_t bits = le(8);
        std::memcpy(&real_, &bits, 8);
      }
      break;
    case 3:
      if (need(2)) int_ = int16_t(uint16_t(le(2)));
      break;
    case 4:
      if (need(4)) int_ = int32_t(uint32_t(le(4)));
      break;
    case 5:
      if (need(1)) int_ = int32_t(le(1));
      break;
    case 7:
      // A 64-bit number: its text, and as an integer within 32 bits.
      if (need(8)) {
        const int64_t v = int64_t(le(8));
        value_ = std::to_string(v);
        int_ = int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
      }
      break;
    case 6: {
      if (!need(1)) break;
      std::size_t n = std::size_t(le(1));
      n = std::min(n, std::size_t(end_ - pos_));
      static const char kHex[] = "0123456789ABCDEF";
      value_.resize(2 * n);
      for (std::size_t i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(pos_[i]);
        value_[2 * i] = kHex[b >> 4];
        value_[2 * i + 1] = kHex[b & 15];
      }
      pos_ += n;
      break;
    }
    default: {
      char buf[80];
      std::snprintf(buf, sizeof buf, "Illegal group code %d at %.8x", code_,
                    unsigned((pos_ - begin_) + 20));
      throw std::runtime_error(buf);
    }
  }
  if (valueLength_ < 0 && BinaryKind(code_) != 6 && BinaryKind(code_) != 7) value_.clear();
  if (code_ == 0 && valueLength_ == 3 && std::memcmp(valueStart_, "EOF", 3) == 0) sawEndMark_ = true;
}

int64_t TdxfBinReader::GetHandle() {
  handle_ = uint64_t(StringHexToIntDef(Trim(GetString()), 0));
  return int64_t(handle_);
}

// ---------------------------------------------------------------------------

}  // namespace dxf
}  // namespace cadlib
