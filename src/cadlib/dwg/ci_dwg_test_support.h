#pragma once
// What the library's tests share: whole files read as bytes, the folder of
// DWG and DXF samples written by other programs, and a writer of DWG bit
// streams.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace cadlib::dwgtest {

// The whole file as it is on disk (no line-end translation); empty when the
// file cannot be read.
inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::filesystem::path CorpusDir() { return std::filesystem::path(QZ_SHARED_TESTDATA) / "dwg-dxf"; }

// Bits, most significant first; values little-endian as in DWG files.
class TBitWriter {
 public:
  std::vector<bool> bits;
  void Put(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back((v >> i) & 1);
  }
  void B(bool v) { Put(v, 1); }
  void BB(int v) { Put(uint64_t(v), 2); }
  void RC(int v) { Put(uint64_t(v) & 0xFF, 8); }
  void RS(int v) { RC(v & 0xFF), RC((v >> 8) & 0xFF); }
  void RL(uint32_t v) {
    for (int i = 0; i < 4; ++i) RC(int(v >> (8 * i)));
  }
  void RD(double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    for (int i = 0; i < 8; ++i) RC(int(v >> (8 * i)));
  }
  void BS(int v) { BB(0), RS(v); }
  void BL(int32_t v) { BB(0), RL(uint32_t(v)); }
  void BD(double d) { BB(0), RD(d); }
  void P2RD(double x, double y) { RD(x), RD(y); }
  void P3BD(double x, double y, double z) { BD(x), BD(y), BD(z); }
  void TV(const std::string& s) {
    BS(int(s.size()));
    for (char c : s) RC(c);
  }
  void H(int code, uint64_t v) {
    int n = 0;
    for (uint64_t t = v; t; t >>= 8) ++n;
    RC((code << 4) | n);
    for (int i = n - 1; i >= 0; --i) RC(int(v >> (8 * i)));
  }
  std::string Bytes() const {
    std::string s((bits.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < bits.size(); ++i)
      if (bits[i]) s[i / 8] = char(s[i / 8] | (0x80 >> (i % 8)));
    return s;
  }
};

}  // namespace cadlib::dwgtest
