#pragma once
// Binary DXF groups (two-byte codes, little-endian values) as the DWG
// readers hand a decoded drawing to the DXF object tree.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cadlib/ci_types.h"

namespace cadlib {

class TDxfGroups {
 public:
  std::string buf;
  void Code(int c) {
    buf += char(c & 0xFF);
    buf += char((c >> 8) & 0xFF);
  }
  void Str(int c, const std::string& s) {
    Code(c);
    const std::size_t z = s.find('\0');
    buf.append(s, 0, z == std::string::npos ? s.size() : z);
    buf += '\0';
  }
  void Real(int c, double d) {
    Code(c);
    if (!std::isfinite(d)) d = 0;
    char b[8];
    std::memcpy(b, &d, 8);
    buf.append(b, 8);
  }
  void I16(int c, int v) {
    Code(c);
    buf += char(v & 0xFF);
    buf += char((v >> 8) & 0xFF);
  }
  void I32(int c, int32_t v) {
    Code(c);
    for (int i = 0; i < 4; ++i) buf += char((uint32_t(v) >> (8 * i)) & 0xFF);
  }
  void Byte(int c, int v) {
    Code(c);
    buf += char(v & 0xFF);
  }
  void Handle(int c, uint64_t h) {
    char t[24];
    std::snprintf(t, sizeof t, "%llX", static_cast<unsigned long long>(h));
    Str(c, t);
  }
  void Point(int c, const TFPoint& p) {
    Real(c, p.X);
    Real(c + 10, p.Y);
    Real(c + 20, p.Z);
  }
  void Point2(int c, const TFPoint& p) {
    Real(c, p.X);
    Real(c + 10, p.Y);
  }
  void Extrusion(const TFPoint& e) {
    if (e.X != 0 || e.Y != 0 || e.Z != 1) Point(210, e);
  }
};

}  // namespace cadlib
