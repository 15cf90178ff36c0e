#pragma once
// A growable bit buffer that reads and writes the DWG bit-level encodings,
// computes and checks the 16-bit record CRC and frames data between
// sentinels. The DWG readers use their own bounded reader (TdwgBits); this
// class is offered by the library for building and checking DWG records.
//
// Bits are numbered from the most significant bit of each byte; raw values
// are little-endian, except ReadL/WriteL (four bytes, most significant first)
// and handle bytes (most significant first).
//
// A buffer given to a wrapping constructor is never written: the first write
// into it copies it into a buffer of the object's own.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/base/ci_stream.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

/// A bit buffer that cannot do what was asked of it.
class EDWGBitsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

extern const char* const sByteArryaAccessError;        // "Byte array access error"
extern const char* const sBeginSentinelError;          // "Begin sentinel cannot be empty"
extern const char* const sBeginSentinelNotFoundError;  // "Begin sentinel cannot be found"
extern const char* const sEndSentinelNotFoundError;    // "End sentinel cannot be found"
extern const char* const sCRCError;                    // "CRC does not match"

class TciDWGBits {
 public:
  static constexpr std::size_t kAllocBlock = 250;

  /// An owned, zero-filled buffer of `size` (bytes, or bits when `inBytes`
  /// is false) plus one allocation block; the sizes are set from `size`.
  explicit TciDWGBits(std::size_t size = 0, bool inBytes = true);
  /// Wraps `size` bytes at `data` (not owned; the caller keeps them alive).
  TciDWGBits(const uint8_t* data, std::size_t size);
  /// Wraps a CRC-framed record: an MS size n at its start, n bytes, then the
  /// CRC (seed 0xC0C1) of everything before it. `available` bounds the
  /// data: a record that claims more raises "Byte array access error", a
  /// wrong CRC "CRC does not match". The position is left after the MS; the
  /// version is not kept.
  TciDWGBits(const uint8_t* data, std::size_t available, TciDWGVersion version);
  /// Wraps the bytes between the begin sentinel and the end sentinel (to the
  /// end of the data when the end sentinel is empty).
  TciDWGBits(const uint8_t* data, std::size_t size, const std::vector<uint8_t>& beginSentinel,
             const std::vector<uint8_t>& endSentinel);
  virtual ~TciDWGBits() = default;
  TciDWGBits(const TciDWGBits&) = delete;
  TciDWGBits& operator=(const TciDWGBits&) = delete;

  // ---- position and size ----
  /// The position in bits.
  uint64_t GetPosition() const { return pos_; }
  /// Moves to a bit, at most to the size in bits.
  void SetPosition(uint64_t bits);
  /// Offsets in bits; always false. From the beginning offsets outside
  /// 0..size are ignored; from the current position the move stops at 0
  /// and at the size; from the end only -size..0 is taken.
  bool Seek(int64_t offset, TSeekOrigin origin);
  void GotoFirstBit() { pos_ = 0; }
  void GotoLastBit() { pos_ = sizeBits_; }
  std::size_t GetByte() const { return std::size_t(pos_ >> 3); }
  int GetBit() const { return int(pos_ & 7); }
  /// Bytes: the size in bits divided by 8, one more when bits remain.
  std::size_t GetSize() const { return std::size_t(sizeBits_ / 8 + (sizeBits_ % 8 ? 1 : 0)); }
  uint64_t GetBitSize() const { return sizeBits_; }
  void SetSizes(uint64_t n, bool inBytes);
  bool IsLastByte() const;
  bool Eof() const { return pos_ == sizeBits_; }
  /// The buffer; raises "Byte array access error" when there is none.
  const uint8_t* GetByteArray() const;
  void Clear();
  /// Only a larger block is taken.
  void SetAllocBlock(std::size_t n);
  std::size_t GetAllocBlock() const { return allocBlock_; }
  std::size_t GetAllocated() const { return alloc_; }
  void SetVersion(TciDWGVersion v) { version_ = v; }
  TciDWGVersion GetVersion() const { return version_; }
  /// Writes the GetSize() bytes.
  void SaveToStream(TStream& stream) const;
  const std::vector<uint8_t>& BeginSentinel() const { return beginSentinel_; }
  const std::vector<uint8_t>& EndSentinel() const { return endSentinel_; }

  // ---- readers (each advances the position) ----
  uint8_t ReadBit();
  uint8_t ReadBB();
  int32_t ReadBS();
  int32_t ReadBL();
  /// BB 0: RD; BB 1: 1.0; BB 2 and 3: 0.0.
  double ReadBD();
  double ReadDD(double def);
  uint8_t ReadRC();
  int16_t ReadRS();
  int32_t ReadRL();
  /// 0.0 for a NaN and for a magnitude above 1e101.
  double ReadRD();
  /// Four bytes, most significant first.
  int32_t ReadL();
  int32_t ReadMC();
  uint32_t ReadMS();
  uint64_t ReadMCHandle();
  /// Codes 6, 8, 10 and 12 are relative to `base`.
  virtual uint64_t ReadHandle(uint8_t& code, uint64_t base);
  /// n bytes as a number, most significant first.
  uint64_t ReadBytesHandle(int n);
  void ReadBytes(uint8_t* buffer, std::size_t n);
  TF2DPoint Read2BD();
  TF2DPoint Read2RD();
  TFPoint Read3BD();
  TFPoint Read3RD();
  TFPoint Read3DD(const TFPoint& def);
  /// Above R14 a leading bit; set: (0, 0, 1).
  TFPoint ReadBE();
  /// Above R14 a leading bit; set: 0.
  double ReadBT();
  /// A BS.
  virtual int32_t ReadOT();
  /// A BS index colour.
  virtual TciColorCAD ReadCMC();
  /// Flags bit 15 without bit 14: a BL with a BGR colour follows (given as
  /// RGB); bit 13: a BL follows and is dropped; else the index colour of the
  /// low 12 bits.
  void ReadENCSection(int flags, TciColorCAD& colour);
  /// From the end: the RS in the last 16 bits; else the RS at the next byte
  /// boundary. Bytes swapped on request.
  uint16_t ReadCRC8(bool fromEnd, bool swap);
  /// BS length, the bytes; a final NUL is dropped.
  std::string ReadT();
  virtual std::string ReadTV();
  /// RC length (short form), or RS length and a code-page byte; then the
  /// bytes, a final NUL dropped.
  virtual std::string ReadXRecordText(bool shortLength);

  // ---- writers (each returns the bits written and advances) ----
  int WriteBit(uint8_t v);
  int WriteBit(bool v);
  /// Whether a and b share a set bit.
  int WriteBit(uint32_t a, uint32_t b);
  int Write3Bits(int v);
  int WriteBB(uint8_t v);
  int WriteBS(int32_t v);
  int WriteBL(int32_t v);
  int WriteBD(double x);
  int WriteDD(double value, double def);
  int WriteRC(uint8_t v);
  int WriteRS(uint16_t v);
  int WriteRL(uint32_t v);
  /// An RL of zero (a place to fill later with UpdateRL).
  int WriteRL0();
  int WriteRD(double x);
  /// Four bytes, most significant first.
  int WriteL(uint32_t v);
  int WriteUInt64(uint64_t v);
  /// Zero is five bytes: 80 80 80 80 00.
  int WriteMC(int32_t v);
  int WriteMS(uint32_t v);
  int WriteMCHandle(uint64_t v);
  /// Zero: the byte code*16; else code*16 + n and the n significant bytes.
  virtual int WriteHandle(uint8_t code, uint64_t value);
  int WriteHandleRecord(uint8_t code, uint64_t value);
  int WriteBytes(const uint8_t* buffer, std::size_t n, bool reversed = false);
  int WriteBytes(uint8_t byte, std::size_t count);
  int Write2BD(const TF2DPoint& p);
  int Write2BD(const TFPoint& p);
  int Write2RD(const TF2DPoint& p);
  int Write2RD(const TFPoint& p);
  int Write3BD(const TFPoint& p);
  int Write3BD(const TF2DPoint& p);
  int Write3RD(const TFPoint& p);
  int Write3DD(const TFPoint& p, const TFPoint& def);
  int Write3BDPreExtruded(const TFPoint& p, const TFPoint& extrusion);
  int WriteXDirection(bool given, const TFPoint& p);
  /// Angle in degrees.
  int WriteXDirection(double angle, const TFPoint& extrusion);
  int WriteBE(const TFPoint& p);
  int WriteBT(double x);
  virtual int WriteOT(int32_t v);
  /// A BS of the index colour.
  virtual int WriteCMC(const TciColorCAD& c);
  int WriteT(const std::u16string& text, int codePage, bool withNul);
  virtual int WriteTV(const std::u16string& text, int codePage, bool withNul);
  /// RS length, the DWG code-page byte, the bytes, the optional NUL.
  virtual int WriteXRecordText(const std::u16string& text, int codePage, bool withNul);
  int WriteSentinel(const std::vector<uint8_t>& bytes);
  /// Zero bits to the next byte boundary, then the CRC of the bytes before.
  int WriteCRC8(uint16_t seed, bool swap);

  // ---- in-place changes (position and size kept) ----
  void UpdateRC(uint64_t bitPosition, uint8_t v);
  void UpdateRS(uint64_t bitPosition, uint16_t v);
  void UpdateRL(uint64_t bitPosition, uint32_t v);
  /// Inserts at a byte inside the data; the position goes to the end.
  void InsertBytes(std::size_t bytePosition, const uint8_t* data, std::size_t count);
  void InsertMS(std::size_t bytePosition, uint32_t value);

 private:
  uint64_t PeekBits(int n) const;
  uint64_t ReadBits(int n);
  void Advance(uint64_t n);
  void PutBit(bool v);
  int PutBits(uint64_t v, int n);
  void EndWrite();
  void MakeOwned(std::size_t alloc);
  uint8_t* Writable();
  template <class F>
  void Update(uint64_t bitPosition, int bits, F write);

  std::size_t allocBlock_ = kAllocBlock;
  uint64_t pos_ = 0;
  std::vector<uint8_t> own_;
  const uint8_t* wrapped_ = nullptr;
  std::size_t sizeBytes_ = 0;
  uint64_t sizeBits_ = 0;
  std::size_t alloc_ = 0;
  std::vector<uint8_t> beginSentinel_;
  std::vector<uint8_t> endSentinel_;
  TciDWGVersion version_ = acR2000;
};

}  // namespace cadlib
