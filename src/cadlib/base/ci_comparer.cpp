#include "cadlib/base/ci_comparer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cadlib {

namespace {
int Rule9(double d) { return d > 1e-9 ? 1 : d < -1e-9 ? -1 : 0; }
int Exact(double a, double b) { return a > b ? 1 : a < b ? -1 : 0; }
template <class T>
T At(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
}  // namespace

int TciTypeComparer::CmpDouble(double a, double b) { return Rule9(a - b); }
int TciTypeComparer::CmpFloat(double a, double b) { return Rule9(a - b); }
int TciTypeComparer::CmpSingle(float a, float b) { return Rule9(double(Extended(a) - Extended(b))); }
int TciTypeComparer::CmpInteger(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int TciTypeComparer::CmpNativInt(intptr_t a, intptr_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int TciTypeComparer::CmpCardinal(uint32_t a, uint32_t b) { return a > b ? 1 : a < b ? -1 : 0; }
int TciTypeComparer::CmpNativUInt(uintptr_t a, uintptr_t b) { return a > b ? 1 : a < b ? -1 : 0; }
int TciTypeComparer::CmpPointer(const void* a, const void* b) {
  return CmpNativUInt(reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b));
}
int TciTypeComparer::CmpInt64(int64_t a, int64_t b) { return a > b ? 1 : a < b ? -1 : 0; }
int TciTypeComparer::CmpUInt64(uint64_t a, uint64_t b) { return a > b ? 1 : a < b ? -1 : 0; }
int TciTypeComparer::CmpHashItem(const TciHashItem& a, const TciHashItem& b) { return CmpUInt64(a.HashCode, b.HashCode); }
int TciTypeComparer::CmpF2DPoint(const TF2DPoint& a, const TF2DPoint& b) {
  int r = Rule9(a.X - b.X);
  return r != 0 ? r : Rule9(a.Y - b.Y);
}
int TciTypeComparer::CmpFPoint2D(const TFPoint& a, const TFPoint& b) {
  int r = Rule9(a.X - b.X);
  return r != 0 ? r : Rule9(a.Y - b.Y);
}
int TciTypeComparer::CmpFPoint(const TFPoint& a, const TFPoint& b) {
  int r = CmpFPoint2D(a, b);
  return r != 0 ? r : Rule9(a.Z - b.Z);
}
int TciTypeComparer::CmpFPoint2DXnegY(const TFPoint& a, const TFPoint& b) {
  int r = -Rule9(a.X - b.X);
  return r != 0 ? r : Rule9(a.Y - b.Y);
}
int TciTypeComparer::CmpFPoint2DXYneg(const TFPoint& a, const TFPoint& b) {
  int r = Rule9(a.X - b.X);
  return r != 0 ? r : -Rule9(a.Y - b.Y);
}
int TciTypeComparer::CmpFPoint2DXnegYneg(const TFPoint& a, const TFPoint& b) {
  int r = -Rule9(a.X - b.X);
  return r != 0 ? r : -Rule9(a.Y - b.Y);
}
int TciTypeComparer::CmpFPointByX(const TFPoint& a, const TFPoint& b) { return Rule9(a.X - b.X); }
int TciTypeComparer::CmpFPointByY(const TFPoint& a, const TFPoint& b) { return Rule9(a.Y - b.Y); }
int TciTypeComparer::CmpF2DPointByX(const TF2DPoint& a, const TF2DPoint& b) { return Exact(a.X, b.X); }
int TciTypeComparer::CmpF2DPointByY(const TF2DPoint& a, const TF2DPoint& b) { return Exact(a.Y, b.Y); }
int TciTypeComparer::CmpF2DPointByYX(const TF2DPoint& a, const TF2DPoint& b) {
  int r = Exact(a.Y, b.Y);
  return r != 0 ? r : Exact(a.X, b.X);
}
int TciTypeComparer::CmpColorCAD(const TciColorCAD& a, const TciColorCAD& b) {
  if (a.Active != b.Active) return a.Active == acIndexColor ? -1 : 1;
  return CmpCardinal(a.Color, b.Color);
}
int TciTypeComparer::CmpStr(const std::string& a, const std::string& b, bool caseSensitive) {
  auto fold = [&](unsigned char c) { return !caseSensitive && c >= 'a' && c <= 'z' ? c - 32 : c; };
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int x = fold(static_cast<unsigned char>(a[i])), y = fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

#define CI_PTR_CMP(Name, T) \
  int TciPointerTypeComparer::Name(void*, const void* a, const void* b) { return TciTypeComparer::Name(At<T>(a), At<T>(b)); }
CI_PTR_CMP(CmpDouble, double)
CI_PTR_CMP(CmpFloat, double)
CI_PTR_CMP(CmpSingle, float)
CI_PTR_CMP(CmpInteger, int32_t)
CI_PTR_CMP(CmpNativInt, intptr_t)
CI_PTR_CMP(CmpCardinal, uint32_t)
CI_PTR_CMP(CmpNativUInt, uintptr_t)
CI_PTR_CMP(CmpPointer, const void*)
CI_PTR_CMP(CmpInt64, int64_t)
CI_PTR_CMP(CmpUInt64, uint64_t)
CI_PTR_CMP(CmpHashItem, TciHashItem)
CI_PTR_CMP(CmpF2DPoint, TF2DPoint)
CI_PTR_CMP(CmpFPoint2D, TFPoint)
CI_PTR_CMP(CmpFPoint, TFPoint)
CI_PTR_CMP(CmpFPoint2DXnegY, TFPoint)
CI_PTR_CMP(CmpFPoint2DXYneg, TFPoint)
CI_PTR_CMP(CmpFPoint2DXnegYneg, TFPoint)
CI_PTR_CMP(CmpFPointByX, TFPoint)
CI_PTR_CMP(CmpFPointByY, TFPoint)
CI_PTR_CMP(CmpF2DPointByX, TF2DPoint)
CI_PTR_CMP(CmpF2DPointByY, TF2DPoint)
CI_PTR_CMP(CmpF2DPointByYX, TF2DPoint)
#undef CI_PTR_CMP
int TciPointerTypeComparer::CmpColorCAD(void*, const void* a, const void* b) {
  return TciTypeComparer::CmpColorCAD(*static_cast<const TciColorCAD*>(a), *static_cast<const TciColorCAD*>(b));
}
int CmpItemAddresses(void*, const void* a, const void* b) { return TciTypeComparer::CmpPointer(a, b); }

TFPoint TciPointerConverter::GetAsPFPoint(const void* p) { return At<TFPoint>(p); }
TFPoint TciPointerConverter::GetAsPF2DPoint(const void* p) { return MakeFPointFrom2D(At<TF2DPoint>(p)); }
TFPoint TciPointerConverter::GetAsPPoint(const void* p) { return MakeFPointFromPoint(At<TPoint>(p)); }
void TciPointerConverter::SetAsPFPoint(void* p, const TFPoint& v) { std::memcpy(p, &v, sizeof v); }
void TciPointerConverter::SetAsPF2DPoint(void* p, const TFPoint& v) {
  TF2DPoint q{v.X, v.Y};
  std::memcpy(p, &q, sizeof q);
}
void TciPointerConverter::SetAsPPoint(void* p, const TFPoint& v) {
  TPoint q{int32_t(std::nearbyint(v.X)), int32_t(std::nearbyint(v.Y))};
  std::memcpy(p, &q, sizeof q);
}

namespace {
inline uint32_t Rot(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
inline void Mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  a -= c; a ^= Rot(c, 4); c += b;
  b -= a; b ^= Rot(a, 6); a += c;
  c -= b; c ^= Rot(b, 8); b += a;
  a -= c; a ^= Rot(c, 16); c += b;
  b -= a; b ^= Rot(a, 19); a += c;
  c -= b; c ^= Rot(b, 4); b += a;
}
inline void Final(uint32_t& a, uint32_t& b, uint32_t& c) {
  c ^= b; c -= Rot(b, 14);
  a ^= c; a -= Rot(c, 11);
  b ^= a; b -= Rot(a, 25);
  c ^= b; c -= Rot(b, 16);
  a ^= c; a -= Rot(c, 4);
  b ^= a; b -= Rot(a, 14);
  c ^= b; c -= Rot(b, 24);
}
}  // namespace

uint32_t ciHashLittle(const void* data, std::size_t length, uint32_t initVal) {
  uint32_t a, b, c;
  a = b = c = 0xDEADBEEFu + uint32_t(4 * length) + initVal;
  if (length == 0) return c;
  const auto* k = static_cast<const uint8_t*>(data);
  auto word = [](const uint8_t* p, std::size_t n) {
    uint32_t w = 0;
    for (std::size_t i = 0; i < n && i < 4; ++i) w |= uint32_t(p[i]) << (8 * i);
    return w;
  };
  while (length > 12) {
    a += word(k, 4);
    b += word(k + 4, 4);
    c += word(k + 8, 4);
    Mix(a, b, c);
    k += 12;
    length -= 12;
  }
  if (length > 0) a += word(k, length);
  if (length > 4) b += word(k + 4, length - 4);
  if (length > 8) c += word(k + 8, length - 8);
  Final(a, b, c);
  return c;
}
uint32_t GetHashCodeStr(const std::string& text) {
  if (text.empty()) return 0;
  return ciHashLittle(text.data(), text.size(), 0);
}
uint32_t GetHashCodeInt64(int64_t v) { return GetHashCodeUInt64(uint64_t(v)); }
uint32_t GetHashCodeUInt64(uint64_t v) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
  return ciHashLittle(b, 8, 0);
}

double ciAngleByPoints(const TFPoint& p1, const TFPoint& p2, bool inRadians, double eps, int kx, int ky) {
  const double pi = 3.14159265358979323846;
  double half = inRadians ? pi : 180, quarter = half / 2, full = half * 2, toUnit = inRadians ? 1 : 180 / pi;
  double dx = (p2.X - p1.X) * kx, dy = (p2.Y - p1.Y) * ky;
  if (std::fabs(dx) <= eps) return dy < 0 ? quarter + half : quarter;
  double a = std::atan(std::fabs(dy) / std::fabs(dx)) * toUnit;
  if (dx >= 0) {
    if (dy >= 0) return a;
    double r = full - a;
    return (r > full || IsEqual(r, full, 1e-9)) ? 0 : r;
  }
  return dy >= 0 ? half - a : half + a;
}

}  // namespace cadlib
