#pragma once
// Binary DXF groups (two-byte codes, little-endian values) as the DWG
// readers hand a decoded drawing to the DXF object tree.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cadlib/base/ci_types.h"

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
  // A chunk of at most 255 bytes.
  void Binary(int c, const std::string& bytes) { Binary(c, bytes.data(), bytes.size()); }
  void Binary(int c, const char* bytes, std::size_t size) {
    Code(c);
    const std::size_t n = size < 255 ? size : 255;
    buf += char(n);
    buf.append(bytes, n);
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

// The view of a paper-space viewport as R14 and older files keep it in the
// "ACAD" extended data, by place: the first two points are the target and
// the direction; reals 1 to 4 the twist (radians), the view height and the
// centre's X and Y, 6 and 7 the clipping planes (5 is the lens length).
struct TDwgViewData {
  TFPoint Points[2] = {{0, 0, 0}, {0, 0, 1}};
  double Reals[7] = {0, 0, 0, 0, 0, 0, 0};
  int PointCount = 0, RealCount = 0;
  void AddPoint(const TFPoint& p) {
    if (PointCount < 2) Points[PointCount++] = p;
  }
  void AddReal(double v) {
    if (RealCount < 7) Reals[RealCount++] = v;
  }
  // The VIEWPORT groups of the view; nothing when the data held none.
  void Emit(TDxfGroups& g) const {
    if (PointCount == 0 && RealCount == 0) return;
    g.Point2(12, {Reals[2], Reals[3], 0});
    g.Point(16, Points[1]);
    g.Point(17, Points[0]);
    g.Real(43, Reals[5]);
    g.Real(44, Reals[6]);
    g.Real(45, Reals[1]);
    g.Real(51, Reals[0] * 180.0 / 3.14159265358979323846);
  }
};

// A viewport configuration (VPORT record): the view the drawing opens in.
struct TDwgVPort {
  std::string Name;
  int Flags = 0, CircleZoom = 100;
  double Height = 0, Aspect = 0, Twist = 0;  // the twist in radians
  TFPoint Centre, Target, Direction{0, 0, 1};
  // The record's own UCS (files of 2000 and later).
  bool Ucs = false, UcsPerViewport = false;
  TFPoint UcsOrigin, UcsXDir, UcsYDir;
  // Its VPORT table entry (`handle` 0: none).
  void Emit(TDxfGroups& g, uint64_t handle) const {
    g.Str(0, "VPORT");
    if (handle) g.Handle(5, handle);
    g.Str(2, Name);
    g.I16(70, Flags);
    g.Point2(12, Centre);
    g.Point(16, Direction);
    g.Point(17, Target);
    g.Real(40, Height);
    g.Real(41, Aspect);
    g.Real(51, Twist * 180.0 / 3.14159265358979323846);
    g.I16(72, CircleZoom);
    if (Ucs) {
      g.I16(65, UcsPerViewport ? 1 : 0);
      g.Point(110, UcsOrigin);
      g.Point(111, UcsXDir);
      g.Point(112, UcsYDir);
    }
  }
};

}  // namespace cadlib
