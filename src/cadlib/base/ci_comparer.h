#pragma once
// Orders used by the sorted lists and searches of the library, its hash
// functions, a direction-angle routine and the item-to-point converters.
// Every comparer answers -1, 0 or 1 (CmpInteger and CmpNativInt answer the
// wrapping difference). "1e-9 rule": 0 when the difference lies within ±1e-9.
#include <cstdint>
#include <string>

#include "cadlib/base/ci_types.h"

namespace cadlib {

/// An unsigned 64-bit key and a pointer.
struct TciHashItem {
  uint64_t HashCode = 0;
  void* Data = nullptr;
};

/// Comparers of two values.
struct TciTypeComparer {
  static int CmpDouble(double a, double b);
  static int CmpFloat(double a, double b);
  static int CmpSingle(float a, float b);
  static int CmpInteger(int32_t a, int32_t b);
  static int CmpNativInt(intptr_t a, intptr_t b);
  static int CmpCardinal(uint32_t a, uint32_t b);
  static int CmpNativUInt(uintptr_t a, uintptr_t b);
  static int CmpPointer(const void* a, const void* b);
  static int CmpInt64(int64_t a, int64_t b);
  static int CmpUInt64(uint64_t a, uint64_t b);
  static int CmpHashItem(const TciHashItem& a, const TciHashItem& b);
  static int CmpF2DPoint(const TF2DPoint& a, const TF2DPoint& b);
  static int CmpFPoint2D(const TFPoint& a, const TFPoint& b);
  static int CmpFPoint(const TFPoint& a, const TFPoint& b);
  static int CmpFPoint2DXnegY(const TFPoint& a, const TFPoint& b);
  static int CmpFPoint2DXYneg(const TFPoint& a, const TFPoint& b);
  static int CmpFPoint2DXnegYneg(const TFPoint& a, const TFPoint& b);
  static int CmpFPointByX(const TFPoint& a, const TFPoint& b);
  static int CmpFPointByY(const TFPoint& a, const TFPoint& b);
  static int CmpF2DPointByX(const TF2DPoint& a, const TF2DPoint& b);
  static int CmpF2DPointByY(const TF2DPoint& a, const TF2DPoint& b);
  static int CmpF2DPointByYX(const TF2DPoint& a, const TF2DPoint& b);
  static int CmpColorCAD(const TciColorCAD& a, const TciColorCAD& b);
  /// Case-insensitive unless `caseSensitive`; byte order after ASCII case folding.
  static int CmpStr(const std::string& a, const std::string& b, bool caseSensitive);
};

/// The same comparers on two item addresses; the shape of a list's compare
/// procedure (the first argument is the bound object and is unused).
struct TciPointerTypeComparer {
  static int CmpDouble(void*, const void* a, const void* b);
  static int CmpFloat(void*, const void* a, const void* b);
  static int CmpSingle(void*, const void* a, const void* b);
  static int CmpInteger(void*, const void* a, const void* b);
  static int CmpNativInt(void*, const void* a, const void* b);
  static int CmpCardinal(void*, const void* a, const void* b);
  static int CmpNativUInt(void*, const void* a, const void* b);
  /// Compares the pointers stored at the two addresses, unsigned.
  static int CmpPointer(void*, const void* a, const void* b);
  static int CmpInt64(void*, const void* a, const void* b);
  static int CmpUInt64(void*, const void* a, const void* b);
  static int CmpHashItem(void*, const void* a, const void* b);
  static int CmpF2DPoint(void*, const void* a, const void* b);
  static int CmpFPoint2D(void*, const void* a, const void* b);
  static int CmpFPoint(void*, const void* a, const void* b);
  static int CmpFPoint2DXnegY(void*, const void* a, const void* b);
  static int CmpFPoint2DXYneg(void*, const void* a, const void* b);
  static int CmpFPoint2DXnegYneg(void*, const void* a, const void* b);
  static int CmpFPointByX(void*, const void* a, const void* b);
  static int CmpFPointByY(void*, const void* a, const void* b);
  static int CmpF2DPointByX(void*, const void* a, const void* b);
  static int CmpF2DPointByY(void*, const void* a, const void* b);
  static int CmpF2DPointByYX(void*, const void* a, const void* b);
  static int CmpColorCAD(void*, const void* a, const void* b);
};

/// Comparing the two addresses themselves (the base list's default).
int CmpItemAddresses(void*, const void* a, const void* b);

/// Item pointer <-> point converters.
struct TciPointerConverter {
  static TFPoint GetAsPFPoint(const void* p);
  static TFPoint GetAsPF2DPoint(const void* p);
  static TFPoint GetAsPPoint(const void* p);
  static void SetAsPFPoint(void* p, const TFPoint& point);
  static void SetAsPF2DPoint(void* p, const TFPoint& point);
  /// X and Y rounded to nearest, ties to even.
  static void SetAsPPoint(void* p, const TFPoint& point);
};

/// lookup3 hashlittle with all three state words seeded from 4 * length.
uint32_t ciHashLittle(const void* data, std::size_t length, uint32_t initVal);
/// 0 for an empty text.
uint32_t GetHashCodeStr(const std::string& text);
uint32_t GetHashCodeInt64(int64_t v);
uint32_t GetHashCodeUInt64(uint64_t v);

/// Direction of p1->p2 counter-clockwise from +X, degrees or radians;
/// kx, ky mirror an axis.
double ciAngleByPoints(const TFPoint& p1, const TFPoint& p2, bool inRadians, double eps, int kx,
                       int ky);

}  // namespace cadlib
