#include "cadlib/dwg/ci_dwg_bit_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cadlib/base/ci_code_pages.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

const char* const sByteArryaAccessError = "Byte array access error";
const char* const sBeginSentinelError = "Begin sentinel cannot be empty";
const char* const sBeginSentinelNotFoundError = "Begin sentinel cannot be found";
const char* const sEndSentinelNotFoundError = "End sentinel cannot be found";
const char* const sCRCError = "CRC does not match";

namespace {

uint64_t DoubleBits(double d) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  return v;
}

double BitsDouble(uint64_t v) {
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

constexpr double kPi = 3.14159265358979323846;

// NaNs, infinities and magnitudes above 1e101 read as 0.
double Sane(double d) { return (std::isnan(d) || std::fabs(d) > 1e101) ? 0.0 : d; }

// The first place of `what` in `data[from, size)`, or size when it is not there.
std::size_t FindBytes(const uint8_t* data, std::size_t from, std::size_t size, const std::vector<uint8_t>& what) {
  if (what.empty() || size < what.size()) return size;
  for (std::size_t i = from; i + what.size() <= size; ++i)
    if (std::memcmp(data + i, what.data(), what.size()) == 0) return i;
  return size;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

TciDWGBits::TciDWGBits(std::size_t size, bool inBytes) {
  const std::size_t bytes = inBytes ? size : (size + 7) / 8;
  own_.assign(bytes + kAllocBlock, 0);
  alloc_ = own_.size();
  sizeBytes_ = bytes;
  sizeBits_ = inBytes ? uint64_t(size) * 8 : uint64_t(size);
}

TciDWGBits::TciDWGBits(const uint8_t* data, std::size_t size)
    : wrapped_(data), sizeBytes_(data ? size : 0), sizeBits_(data ? uint64_t(size) * 8 : 0), alloc_(sizeBytes_) {}

TciDWGBits::TciDWGBits(const uint8_t* data, std::size_t available, TciDWGVersion)
    : TciDWGBits(data, available) {
  const uint32_t n = ReadMS();
  const uint64_t total = uint64_t(n) + GetByte() + 2;
  if (total > available) throw EDWGBitsError(sByteArryaAccessError);
  const uint64_t afterSize = pos_;
  SetSizes(total, true);
  const std::size_t crcAt = std::size_t(total - 2);
  const uint16_t stored = uint16_t(data[crcAt] | (data[crcAt + 1] << 8));
  if (CRC8(data, 0xC0C1, crcAt) != stored) throw EDWGBitsError(sCRCError);
  pos_ = afterSize;
}

TciDWGBits::TciDWGBits(const uint8_t* data, std::size_t size, const std::vector<uint8_t>& beginSentinel,
                       const std::vector<uint8_t>& endSentinel)
    : beginSentinel_(beginSentinel), endSentinel_(endSentinel) {
  if (beginSentinel.empty()) throw EDWGBitsError(sBeginSentinelError);
  if (!data) throw EDWGBitsError(sBeginSentinelNotFoundError);
  const std::size_t at = FindBytes(data, 0, size, beginSentinel);
  if (at == size) throw EDWGBitsError(sBeginSentinelNotFoundError);
  const std::size_t from = at + beginSentinel.size();
  std::size_t to = size;
  if (!endSentinel.empty()) {
    to = FindBytes(data, from, size, endSentinel);
    if (to == size) throw EDWGBitsError(sEndSentinelNotFoundError);
  }
  wrapped_ = data + from;
  sizeBytes_ = alloc_ = to - from;
  sizeBits_ = uint64_t(sizeBytes_) * 8;
}

// ---------------------------------------------------------------------------
// The buffer

void TciDWGBits::MakeOwned(std::size_t alloc) {
  if (wrapped_) {
    std::vector<uint8_t> copy(std::max(alloc, sizeBytes_), 0);
    if (sizeBytes_) std::memcpy(copy.data(), wrapped_, sizeBytes_);
    own_.swap(copy);
    wrapped_ = nullptr;
  } else if (own_.size() < alloc) {
    own_.resize(alloc, 0);
  }
  alloc_ = own_.size();
}

uint8_t* TciDWGBits::Writable() {
  if (wrapped_) MakeOwned(alloc_);
  return own_.data();
}

const uint8_t* TciDWGBits::GetByteArray() const {
  const uint8_t* p = wrapped_ ? wrapped_ : (own_.empty() ? nullptr : own_.data());
  if (!p) throw EDWGBitsError(sByteArryaAccessError);
  return p;
}

void TciDWGBits::SetSizes(uint64_t n, bool inBytes) {
  const uint64_t bits = inBytes ? n * 8 : n;
  const std::size_t bytes = std::size_t(inBytes ? n : (n + 7) / 8);
  // Data beyond the allocated bytes is new zero-filled room, never a read
  // outside the buffer.
  if (bytes > alloc_ || (wrapped_ && bytes > sizeBytes_)) MakeOwned(bytes + allocBlock_);
  sizeBytes_ = bytes;
  sizeBits_ = bits;
  if (pos_ > sizeBits_) pos_ = sizeBits_;
}

void TciDWGBits::SetPosition(uint64_t bits) { pos_ = std::min(bits, sizeBits_); }

bool TciDWGBits::Seek(int64_t offset, TSeekOrigin origin) {
  if (sizeBits_ == 0 || (!wrapped_ && own_.empty())) return false;
  const int64_t size = int64_t(sizeBits_);
  const int64_t pos = int64_t(pos_);
  switch (origin) {
    case soBeginning:
      if (offset >= 0 && offset <= size) pos_ = uint64_t(offset);
      break;
    case soCurrent:
      if (offset < 0) pos_ = uint64_t(offset < -pos ? 0 : pos + offset);
      else pos_ = uint64_t(offset > size - pos ? size : pos + offset);
      break;
    case soEnd:
      if (offset >= -size && offset <= 0) pos_ = uint64_t(size + offset);
      break;
  }
  return false;
}

bool TciDWGBits::IsLastByte() const { return GetSize() > 0 && GetByte() + 1 >= GetSize(); }

void TciDWGBits::Clear() {
  allocBlock_ = kAllocBlock;
  wrapped_ = nullptr;
  own_.assign(kAllocBlock, 0);
  alloc_ = kAllocBlock;
  sizeBytes_ = 0;
  sizeBits_ = 0;
  pos_ = 0;
}

void TciDWGBits::SetAllocBlock(std::size_t n) {
  if (n > allocBlock_) allocBlock_ = n;
}

void TciDWGBits::SaveToStream(TStream& stream) const {
  const std::size_t n = GetSize();
  if (n == 0) return;
  const uint8_t* p = GetByteArray();
  for (std::size_t done = 0; done < n;) {
    const int32_t part = int32_t(std::min<std::size_t>(n - done, 1u << 30));
    stream.Write(p + done, part);
    done += std::size_t(part);
  }
}

// ---------------------------------------------------------------------------
// Reading

uint64_t TciDWGBits::PeekBits(int n) const {
  const uint8_t* p = wrapped_ ? wrapped_ : own_.data();
  const uint64_t end = uint64_t(sizeBytes_) * 8;
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) {
    const uint64_t at = pos_ + uint64_t(i);
    const unsigned bit = at < end ? (p[at >> 3] >> (7 - (at & 7))) & 1u : 0u;
    v = (v << 1) | bit;
  }
  return v;
}

void TciDWGBits::Advance(uint64_t n) {
  const uint64_t next = pos_ + n;
  // A move that would leave the data stops in its last byte, at bit 7.
  if (sizeBytes_ > 0 && (next >> 3) >= sizeBytes_) pos_ = uint64_t(sizeBytes_) * 8 - 1;
  else if (sizeBytes_ > 0) pos_ = next;
}

uint64_t TciDWGBits::ReadBits(int n) {
  const uint64_t v = PeekBits(n);
  Advance(uint64_t(n));
  return v;
}

uint8_t TciDWGBits::ReadBit() { return uint8_t(ReadBits(1)); }
uint8_t TciDWGBits::ReadBB() { return uint8_t(ReadBits(2)); }
uint8_t TciDWGBits::ReadRC() { return uint8_t(ReadBits(8)); }

int16_t TciDWGBits::ReadRS() {
  const uint32_t lo = ReadRC();
  return int16_t(uint16_t(lo | (uint32_t(ReadRC()) << 8)));
}

int32_t TciDWGBits::ReadRL() {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(ReadRC()) << (8 * i);
  return int32_t(v);
}

double TciDWGBits::ReadRD() {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(ReadRC()) << (8 * i);
  return Sane(BitsDouble(v));
}

int32_t TciDWGBits::ReadL() {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | ReadRC();
  return int32_t(v);
}

int32_t TciDWGBits::ReadBS() {
  switch (ReadBB()) {
    case 0: return ReadRS();
    case 1: return ReadRC();
    case 2: return 0;
    default: return 256;
  }
}

int32_t TciDWGBits::ReadBL() {
  switch (ReadBB()) {
    case 0: return ReadRL();
    case 1: return ReadRC();
    default: return 0;
  }
}

double TciDWGBits::ReadBD() {
  switch (ReadBB()) {
    case 0: return ReadRD();
    case 1: return 1.0;
    default: return 0.0;
  }
}

double TciDWGBits::ReadDD(double def) {
  uint64_t v = DoubleBits(def);
  switch (ReadBB()) {
    case 0: break;
    case 1: v = (v & 0xFFFFFFFF00000000ull) | uint32_t(ReadRL()); break;
    case 2: {
      const uint64_t b45 = uint16_t(ReadRS());
      v = (v & 0xFFFF000000000000ull) | (b45 << 32) | uint32_t(ReadRL());
      break;
    }
    default: return ReadRD();
  }
  return Sane(BitsDouble(v));
}

int32_t TciDWGBits::ReadMC() {
  uint32_t v = 0;
  int shift = 0;
  // Groups beyond 32 bits are dropped; a run that never ends stops after
  // what a 64-bit number can hold.
  for (int i = 0; i < 10; ++i) {
    const uint8_t b = ReadRC();
    if (b & 0x80) {
      if (shift < 32) v |= uint32_t(b & 0x7F) << shift;
      shift += 7;
      continue;
    }
    if (shift < 32) v |= uint32_t(b & 0x3F) << shift;
    return (b & 0x40) ? int32_t(0u - v) : int32_t(v);
  }
  return int32_t(v);
}

uint32_t TciDWGBits::ReadMS() {
  uint32_t v = 0;
  int shift = 0;
  for (int i = 0; i < 5; ++i) {
    const uint16_t w = uint16_t(ReadRS());
    if (shift < 32) v |= uint32_t(w & 0x7FFF) << shift;
    if (!(w & 0x8000)) break;
    shift += 15;
  }
  return v;
}

uint64_t TciDWGBits::ReadMCHandle() {
  uint64_t v = 0;
  int shift = 0;
  for (int i = 0; i < 10; ++i) {
    const uint8_t b = ReadRC();
    if (shift < 64) v |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
    shift += 7;
  }
  return v;
}

uint64_t TciDWGBits::ReadBytesHandle(int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | ReadRC();
  return v;
}

uint64_t TciDWGBits::ReadHandle(uint8_t& code, uint64_t base) {
  const uint8_t b = ReadRC();
  code = b >> 4;
  const uint64_t value = ReadBytesHandle(b & 15);
  switch (code) {
    case 6: return base + 1;
    case 8: return base - 1;
    case 10: return base + value;
    case 12: return base - value;
    default: return value;
  }
}

void TciDWGBits::ReadBytes(uint8_t* buffer, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) buffer[i] = ReadRC();
}

TF2DPoint TciDWGBits::Read2BD() {
  TF2DPoint p;
  p.X = ReadBD();
  p.Y = ReadBD();
  return p;
}

TF2DPoint TciDWGBits::Read2RD() {
  TF2DPoint p;
  p.X = ReadRD();
  p.Y = ReadRD();
  return p;
}

TFPoint TciDWGBits::Read3BD() {
  TFPoint p;
  p.X = ReadBD();
  p.Y = ReadBD();
  p.Z = ReadBD();
  return p;
}

TFPoint TciDWGBits::Read3RD() {
  TFPoint p;
  p.X = ReadRD();
  p.Y = ReadRD();
  p.Z = ReadRD();
  return p;
}

TFPoint TciDWGBits::Read3DD(const TFPoint& def) {
  TFPoint p;
  p.X = ReadDD(def.X);
  p.Y = ReadDD(def.Y);
  p.Z = ReadDD(def.Z);
  return p;
}

TFPoint TciDWGBits::ReadBE() {
  if (version_ > acR14 && ReadBit()) return {0, 0, 1};
  return Read3BD();
}

double TciDWGBits::ReadBT() {
  if (version_ > acR14 && ReadBit()) return 0.0;
  return ReadBD();
}

int32_t TciDWGBits::ReadOT() { return ReadBS(); }

TciColorCAD TciDWGBits::ReadCMC() { return MakeColorCAD(acIndexColor, uint32_t(ReadBS())); }

void TciDWGBits::ReadENCSection(int flags, TciColorCAD& colour) {
  bool trueColour = false;
  if ((flags & 0x8000) && !(flags & 0x4000)) {
    colour = MakeColorCAD(acRGBColor, BGRToRGB(uint32_t(ReadBL())));
    trueColour = true;
  }
  if (flags & 0x2000) ReadBL();
  if (!trueColour) colour = MakeColorCAD(acIndexColor, uint32_t(flags & 0xFFF));
}

uint16_t TciDWGBits::ReadCRC8(bool fromEnd, bool swap) {
  if (fromEnd) pos_ = sizeBits_ >= 16 ? sizeBits_ - 16 : 0;
  else if (pos_ & 7) Advance(8 - (pos_ & 7));
  const uint16_t v = uint16_t(ReadRS());
  return swap ? uint16_t((v >> 8) | (v << 8)) : v;
}

namespace {

std::string DropFinalNul(std::string s) {
  if (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

}  // namespace

std::string TciDWGBits::ReadT() {
  const int n = uint16_t(ReadBS());
  std::string s(std::size_t(n), '\0');
  ReadBytes(reinterpret_cast<uint8_t*>(s.data()), s.size());
  return DropFinalNul(std::move(s));
}

std::string TciDWGBits::ReadTV() { return ReadT(); }

std::string TciDWGBits::ReadXRecordText(bool shortLength) {
  std::size_t n;
  if (shortLength) {
    n = ReadRC();
  } else {
    n = uint16_t(ReadRS());
    ReadRC();  // the code page WriteXRecordText puts after the length
  }
  std::string s(n, '\0');
  ReadBytes(reinterpret_cast<uint8_t*>(s.data()), s.size());
  return DropFinalNul(std::move(s));
}

// ---------------------------------------------------------------------------
// Writing

void TciDWGBits::PutBit(bool v) {
  // The size in bytes keeps one byte ahead of the bit written, so that the
  // position never has to stop inside the data while writing.
  const std::size_t byte = std::size_t(pos_ >> 3);
  uint8_t* p = Writable();
  while (sizeBytes_ == 0 || byte + 1 >= sizeBytes_) {
    ++sizeBytes_;
    if (sizeBytes_ >= alloc_) {
      MakeOwned(alloc_ + allocBlock_);
      p = own_.data();
    }
  }
  const uint8_t mask = uint8_t(0x80u >> (pos_ & 7));
  if (v) p[byte] = uint8_t(p[byte] | mask);
  else p[byte] = uint8_t(p[byte] & ~mask);
  ++pos_;
}

void TciDWGBits::EndWrite() {
  // Writing over the end makes the data end where the writing ended; a
  // write inside the data keeps its size.
  if (pos_ > sizeBits_) sizeBits_ = pos_;
}

int TciDWGBits::PutBits(uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) PutBit((v >> i) & 1);
  EndWrite();
  return n;
}

int TciDWGBits::WriteBit(uint8_t v) { return PutBits(v != 0, 1); }
int TciDWGBits::WriteBit(bool v) { return PutBits(v, 1); }
int TciDWGBits::WriteBit(uint32_t a, uint32_t b) { return PutBits((a & b) != 0, 1); }
int TciDWGBits::Write3Bits(int v) { return PutBits(uint64_t(std::clamp(v, 0, 7)), 3); }
int TciDWGBits::WriteBB(uint8_t v) { return PutBits(v & 3u, 2); }
int TciDWGBits::WriteRC(uint8_t v) { return PutBits(v, 8); }
int TciDWGBits::WriteRS(uint16_t v) { return WriteRC(uint8_t(v)) + WriteRC(uint8_t(v >> 8)); }

int TciDWGBits::WriteRL(uint32_t v) {
  int n = 0;
  for (int i = 0; i < 4; ++i) n += WriteRC(uint8_t(v >> (8 * i)));
  return n;
}

int TciDWGBits::WriteRL0() { return WriteRL(0); }

int TciDWGBits::WriteUInt64(uint64_t v) {
  int n = 0;
  for (int i = 0; i < 8; ++i) n += WriteRC(uint8_t(v >> (8 * i)));
  return n;
}

int TciDWGBits::WriteRD(double x) { return WriteUInt64(DoubleBits(x)); }

int TciDWGBits::WriteL(uint32_t v) {
  int n = 0;
  for (int i = 3; i >= 0; --i) n += WriteRC(uint8_t(v >> (8 * i)));
  return n;
}

int TciDWGBits::WriteBS(int32_t v) {
  const uint16_t u = uint16_t(v);
  if (u == 0) return WriteBB(2);
  if (u == 256) return WriteBB(3);
  if (u < 256) return WriteBB(1) + WriteRC(uint8_t(u));
  return WriteBB(0) + WriteRS(u);
}

int TciDWGBits::WriteBL(int32_t v) {
  const uint32_t u = uint32_t(v);
  if (u == 0) return WriteBB(2);
  if (u < 256) return WriteBB(1) + WriteRC(uint8_t(u));
  return WriteBB(0) + WriteRL(u);
}

int TciDWGBits::WriteBD(double x) {
  if (x == 0.0) return WriteBB(2);
  if (x == 1.0) return WriteBB(1);
  return WriteBB(0) + WriteRD(x);
}

int TciDWGBits::WriteDD(double value, double def) {
  if (ciIsZero(value - def)) return WriteBB(0);
  const uint64_t v = DoubleBits(value), d = DoubleBits(def);
  if ((v >> 48) != (d >> 48)) return WriteBB(3) + WriteRD(value);
  if (((v >> 32) & 0xFFFF) == ((d >> 32) & 0xFFFF)) return WriteBB(1) + WriteRL(uint32_t(v));
  return WriteBB(2) + WriteRS(uint16_t(v >> 32)) + WriteRL(uint32_t(v));
}

int TciDWGBits::WriteMC(int32_t v) {
  if (v == 0) {
    int n = 0;
    for (int i = 0; i < 4; ++i) n += WriteRC(0x80);
    return n + WriteRC(0);
  }
  const bool negative = v < 0;
  uint64_t a = negative ? uint64_t(-int64_t(v)) : uint64_t(v);
  int n = 0;
  // Seven-bit groups while more than the last byte's six bits remain.
  while (a > 0x3F) {
    n += WriteRC(uint8_t(0x80 | (a & 0x7F)));
    a >>= 7;
  }
  return n + WriteRC(uint8_t(a | (negative ? 0x40 : 0)));
}

int TciDWGBits::WriteMS(uint32_t v) {
  int n = 0;
  do {
    uint16_t w = uint16_t(v & 0x7FFF);
    v >>= 15;
    if (v) w = uint16_t(w | 0x8000);
    n += WriteRS(w);
  } while (v);
  return n;
}

int TciDWGBits::WriteMCHandle(uint64_t v) {
  int n = 0;
  do {
    uint8_t b = uint8_t(v & 0x7F);
    v >>= 7;
    if (v) b = uint8_t(b | 0x80);
    n += WriteRC(b);
  } while (v);
  return n;
}

namespace {

int SignificantBytes(uint64_t v) {
  int n = 0;
  for (; v; v >>= 8) ++n;
  return n;
}

}  // namespace

int TciDWGBits::WriteHandle(uint8_t code, uint64_t value) {
  const int n = SignificantBytes(value);
  int bits = WriteRC(uint8_t((code << 4) + n));
  for (int i = n - 1; i >= 0; --i) bits += WriteRC(uint8_t(value >> (8 * i)));
  return bits;
}

int TciDWGBits::WriteHandleRecord(uint8_t code, uint64_t value) {
  if (value == 0) return WriteRC(0);
  const int n = SignificantBytes(value);
  int bits = WriteRC(uint8_t(n)) + WriteRC(code);
  for (int i = n - 1; i >= 0; --i) bits += WriteRC(uint8_t(value >> (8 * i)));
  return bits;
}

int TciDWGBits::WriteBytes(const uint8_t* buffer, std::size_t n, bool reversed) {
  int bits = 0;
  for (std::size_t i = 0; i < n; ++i) bits += WriteRC(buffer[reversed ? n - 1 - i : i]);
  return bits;
}

int TciDWGBits::WriteBytes(uint8_t byte, std::size_t count) {
  int bits = 0;
  for (std::size_t i = 0; i < count; ++i) bits += WriteRC(byte);
  return bits;
}

int TciDWGBits::Write2BD(const TF2DPoint& p) { return WriteBD(p.X) + WriteBD(p.Y); }
int TciDWGBits::Write2BD(const TFPoint& p) { return WriteBD(p.X) + WriteBD(p.Y); }
int TciDWGBits::Write2RD(const TF2DPoint& p) { return WriteRD(p.X) + WriteRD(p.Y); }
int TciDWGBits::Write2RD(const TFPoint& p) { return WriteRD(p.X) + WriteRD(p.Y); }
int TciDWGBits::Write3BD(const TFPoint& p) { return WriteBD(p.X) + WriteBD(p.Y) + WriteBD(p.Z); }
int TciDWGBits::Write3BD(const TF2DPoint& p) { return WriteBD(p.X) + WriteBD(p.Y) + WriteBD(0.0); }
int TciDWGBits::Write3RD(const TFPoint& p) { return WriteRD(p.X) + WriteRD(p.Y) + WriteRD(p.Z); }

int TciDWGBits::Write3DD(const TFPoint& p, const TFPoint& def) {
  return WriteDD(p.X, def.X) + WriteDD(p.Y, def.Y) + WriteDD(p.Z, def.Z);
}

int TciDWGBits::Write3BDPreExtruded(const TFPoint& p, const TFPoint& extrusion) {
  TFPoint q = p;
  if (Extruded(extrusion)) DoExtrusion(q, extrusion);
  return Write3BD(q);
}

int TciDWGBits::WriteXDirection(bool given, const TFPoint& p) {
  return Write3BD(given ? p : TFPoint{1, 0, 0});
}

int TciDWGBits::WriteXDirection(double angle, const TFPoint& extrusion) {
  TFPoint p{1, 0, 0};
  if (angle != 0.0) {
    const double r = angle * kPi / 180.0;
    p = TFPoint{std::cos(r), std::sin(r), 0};
    DoExtrusion(p, extrusion);
  }
  return Write3BD(p);
}

int TciDWGBits::WriteBE(const TFPoint& p) {
  if (std::fabs(p.X) <= 1e-9 && std::fabs(p.Y) <= 1e-9 && std::fabs(p.Z - 1.0) <= 1e-9) return WriteBit(true);
  return WriteBit(false) + Write3BD(p);
}

int TciDWGBits::WriteBT(double x) {
  if (std::fabs(x) <= 1e-12) return WriteBit(true);
  return WriteBit(false) + WriteBD(x);
}

int TciDWGBits::WriteOT(int32_t v) { return WriteBS(v); }

int TciDWGBits::WriteCMC(const TciColorCAD& c) { return WriteBS(ConvertColorCADToIndexColor(c, true)); }

int TciDWGBits::WriteT(const std::u16string& text, int codePage, bool withNul) {
  const std::string s = StringToACADPresentation(text, codePage);
  int bits = WriteBS(int32_t(s.size() + (withNul ? 1 : 0)));
  bits += WriteBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  if (withNul) bits += WriteRC(0);
  return bits;
}

int TciDWGBits::WriteTV(const std::u16string& text, int codePage, bool withNul) {
  return WriteT(text, codePage, withNul);
}

int TciDWGBits::WriteXRecordText(const std::u16string& text, int codePage, bool withNul) {
  const std::string s = StringToACADPresentation(text, codePage);
  int bits = WriteRS(uint16_t(s.size() + (withNul ? 1 : 0)));
  bits += WriteRC(uint8_t(ciDWGCodePageFromCP(codePage, false)));
  bits += WriteBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  if (withNul) bits += WriteRC(0);
  return bits;
}

int TciDWGBits::WriteSentinel(const std::vector<uint8_t>& bytes) {
  return bytes.empty() ? 0 : WriteBytes(bytes.data(), bytes.size());
}

int TciDWGBits::WriteCRC8(uint16_t seed, bool swap) {
  int bits = 0;
  while (pos_ & 7) bits += WriteBit(false);
  const uint16_t crc = CRC8(GetByteArray(), seed, GetByte());
  return bits + WriteRS(swap ? uint16_t((crc >> 8) | (crc << 8)) : crc);
}

// ---------------------------------------------------------------------------
// In-place changes

template <class F>
void TciDWGBits::Update(uint64_t bitPosition, int bits, F write) {
  if (bitPosition > sizeBits_ || sizeBits_ - bitPosition < uint64_t(bits)) throw EDWGBitsError(sByteArryaAccessError);
  const uint64_t pos = pos_, size = sizeBits_;
  pos_ = bitPosition;
  write();
  sizeBits_ = size;
  pos_ = pos;
}

void TciDWGBits::UpdateRC(uint64_t bitPosition, uint8_t v) {
  Update(bitPosition, 8, [&] { WriteRC(v); });
}

void TciDWGBits::UpdateRS(uint64_t bitPosition, uint16_t v) {
  Update(bitPosition, 16, [&] { WriteRS(v); });
}

void TciDWGBits::UpdateRL(uint64_t bitPosition, uint32_t v) {
  Update(bitPosition, 32, [&] { WriteRL(v); });
}

void TciDWGBits::InsertBytes(std::size_t bytePosition, const uint8_t* data, std::size_t count) {
  const std::size_t size = GetSize();
  if (bytePosition > size || count == 0 || !data) return;
  const uint8_t* old = size ? GetByteArray() : nullptr;
  std::vector<uint8_t> bytes(size + count + allocBlock_, 0);
  if (bytePosition) std::memcpy(bytes.data(), old, bytePosition);
  std::memcpy(bytes.data() + bytePosition, data, count);
  if (size > bytePosition) std::memcpy(bytes.data() + bytePosition + count, old + bytePosition, size - bytePosition);
  own_.swap(bytes);
  wrapped_ = nullptr;
  alloc_ = own_.size();
  sizeBits_ += uint64_t(count) * 8;
  sizeBytes_ = GetSize();
  pos_ = sizeBits_;
}

void TciDWGBits::InsertMS(std::size_t bytePosition, uint32_t value) {
  TciDWGBits ms;
  ms.WriteMS(value);
  InsertBytes(bytePosition, ms.GetByteArray(), ms.GetSize());
}

}  // namespace cadlib
