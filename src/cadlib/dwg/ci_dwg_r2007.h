#pragma once
// The container of 2007 DWG files: Reed-Solomon protected header and pages,
// and the compression form of their own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cadlib {

/// A Reed-Solomon code over GF(256) with 255-byte blocks: the first k bytes
/// of a block are the data, the last 2t the parity; byte j is the
/// coefficient of x^j, and the roots are alpha^1 to alpha^2t.
class TciRSCoder {
 public:
  /// `polynomial`: the field's primitive polynomial with the x^8 term
  /// (0x169 for x^8 + x^6 + x^5 + x^3 + 1). `t`: the errors a block can hold
  /// (8 or 2 here).
  TciRSCoder(unsigned polynomial, int t);
  int DataSize() const { return 255 - 2 * t_; }
  /// Corrects one block in place: the number of corrected bytes, or -1 when
  /// the block cannot be decoded.
  int DecodeBlock(uint8_t* block) const;

 private:
  int t_;
  uint8_t exp_[512];
  int log_[256];
};

/// De-interleaves `blocks` code blocks stored byte j of block i at i + j *
/// blocks, decodes each and appends the data bytes, at most `outLength` in
/// all. Raises EdwgError "RS decoder error. DWG file is corrupted!" for a
/// block that cannot be decoded.
std::string RSDecodeInterleaved(const uint8_t* src, std::size_t srcLength, std::size_t outLength,
                                const TciRSCoder& coder, std::size_t blocks);

/// The compression form of 2007 files: literal runs stored in a shuffled
/// byte order and back-references. Writes at most `outLength` bytes.
std::string Decompress2007(const uint8_t* src, std::size_t srcLength, std::size_t outLength);

/// Decodes the pages of a 2007 file: the data of the header, classes,
/// object map and objects sections (indexes 0 to 3) and of the template
/// (index 5); absent ones empty.
/// Raises EdwgError for a damaged header or system page.
std::vector<std::string> Read2007Sections(const std::string& file);

}  // namespace cadlib
