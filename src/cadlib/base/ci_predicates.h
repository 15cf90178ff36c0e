#pragma once
// Tolerant comparisons, range tests and small yes/no questions of the CAD
// import library. IsZero/IsEqual (ci_types.h) are inclusive; ciIsZero and the
// IsRange family are strict.
#include <cstdint>
#include <string>

#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

class TciList;

/// A 64-bit bit address: low half first.
struct TciInt64 { uint32_t Lo = 0, Hi = 0; };
constexpr int cnstAddressHi = 29;
extern const char sSatBinFileBeginIndent[];  // "ACIS BinaryFile"

bool ciIsZero(double x);
bool IsRange(double v, double r);
bool IsRange(Extended v, Extended r);
bool IsRangeIncBoundaries(double v, double r);
bool IsRangeFPoints(const TFPoint& p1, const TFPoint& p2, const TFPoint& r);
bool InDeltaRange(double v, double c, double d);
bool IsValInParam(double v, double a, double b, double eps);
bool IsValInParamI(int v, int a, int b);
bool IsEvent(int n);
/// ciMod(abs(a - b), 360) < 1e-9.
bool IsEqualAngle(double a, double b);
void InitInt64(uint32_t address, TciInt64& v);

bool IsEqualFPointsEps(const TFPoint& p1, const TFPoint& p2, double eps);
/// Strict: abs(dx) < e and abs(dy) < e, e = eps or 1e-9 for 0; Z ignored.
bool IsEqualFPoints2D(const TFPoint& p1, const TFPoint& p2, double eps = 0);
bool IsEqualF2DPoints(const TF2DPoint& p1, const TF2DPoint& p2, double eps = 0);
bool IsEqualPoints(const TPoint& a, const TPoint& b);
bool IsEqualFRects(const TFRect& a, const TFRect& b);
bool IsEqualciLines(const TciLine& a, const TciLine& b);
bool IsEqualArcR(const TciArcR& a, const TciArcR& b);
/// p1 - base and p2 - base make an acute angle (positive cosine).
bool IsEqualDirection(const TFPoint& p1, const TFPoint& p2, const TFPoint& base);
bool IsEqualFPointsClassify(const TFPoint& a, const TFPoint& b, const TFPoint& p, const TFPoint& q);
bool IsEqualF2DPointsClassify(const TF2DPoint& a, const TF2DPoint& b, const TF2DPoint& p,
                              const TF2DPoint& q);
bool IsEqualPointClassify(const TciLine& line, const TFPoint& p, const TFPoint& q);
bool IsBadFPoint2D(const TFPoint& p);
bool IsBadFPoint(const TFPoint& p);
bool Is3DRect(const TFRect& box);

bool IsEqualColorCAD(const TciColorCAD& a, const TciColorCAD& b);
/// Item test of the list comparisons: true for matching items.
using TciItemTest = bool (*)(const void* a, const void* b);
/// Without a test: same pointers at every index. With one: true when the
/// test matches at every index.
bool IsEqualLists(const TList* a, const TList* b, TciItemTest test = nullptr);
/// Equality as multisets.
bool IsEqualListsEnum(const TList* a, const TList* b, TciItemTest test = nullptr);
bool IsEqualStringLists(const TciStringList* a, const TciStringList* b, bool caseSensitive);
/// The text with its single-byte letters upper-cased: a CP932 lead byte
/// takes its trail byte along unchanged (the trail of "Ｑ" is "p", of "１"
/// "P"), so names that differ only in a double-byte character stay apart.
std::string UpperAscii(std::string s);
/// Case-insensitive equality (ASCII letters folded; CP932 bytes compared as they are).
bool ciSameText(const std::string& a, const std::string& b);
bool IsHandleStr(const std::string& s);
bool IsValidEmail(const std::string& s);
bool IsSatBinaryFile(const void* buffer, std::size_t size);

void AssignListToPos(const TList* source, TList* dest, int position);
void LoadListNils(TList* list);
std::string IntToRomanNumerals(int value, bool groupThousands);

}  // namespace cadlib
