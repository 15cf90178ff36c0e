#include "cadlib/base/ci_predicates.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_location.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

const char sSatBinFileBeginIndent[] = "ACIS BinaryFile";

bool ciIsZero(double x) { return std::fabs(x) < 1e-9; }
bool IsRange(double v, double r) { return std::fabs(v) < r; }
bool IsRange(Extended v, Extended r) { return std::fabs(v) < r; }
bool IsRangeIncBoundaries(double v, double r) { return std::fabs(v) <= r; }
bool IsRangeFPoints(const TFPoint& a, const TFPoint& b, const TFPoint& r) {
  return IsRange(a.X - b.X, r.X) && IsRange(a.Y - b.Y, r.Y) && IsRange(a.Z - b.Z, r.Z);
}
bool InDeltaRange(double v, double c, double d) { return c - d <= v && v <= c + d; }
bool IsValInParam(double v, double a, double b, double eps) {
  double lo = std::min(a, b), hi = std::max(a, b);
  if (v < lo && !(std::fabs(v - lo) < eps)) return false;
  if (v > hi && !(std::fabs(hi - v) < eps)) return false;
  return true;
}
bool IsValInParamI(int v, int a, int b) {
  if (a == b) return v == a;
  return (v >= a && v <= b) || (v >= b && v <= a);
}
bool IsEvent(int n) { return n % 2 == 0; }
bool IsEqualAngle(double a, double b) { return ciMod(std::fabs(Extended(a) - b), 360) < 1e-9L; }
void InitInt64(uint32_t address, TciInt64& v) {
  v.Lo = address << 3;
  v.Hi = address >> cnstAddressHi;
}

bool IsEqualFPointsEps(const TFPoint& a, const TFPoint& b, double eps) {
  return IsEqual(a.X, b.X, eps) && IsEqual(a.Y, b.Y, eps) && IsEqual(a.Z, b.Z, eps);
}
bool IsEqualFPoints2D(const TFPoint& a, const TFPoint& b, double eps) {
  double e = eps == 0 ? 1e-9 : eps;
  return std::fabs(a.X - b.X) < e && std::fabs(a.Y - b.Y) < e;
}
bool IsEqualF2DPoints(const TF2DPoint& a, const TF2DPoint& b, double eps) {
  return IsEqualFPoints2D(MakeFPointFrom2D(a), MakeFPointFrom2D(b), eps);
}
bool IsEqualPoints(const TPoint& a, const TPoint& b) { return a.X == b.X && a.Y == b.Y; }
bool IsEqualFRects(const TFRect& a, const TFRect& b) {
  return IsEqual(a.Left, b.Left, 1e-9) && IsEqual(a.Top, b.Top, 1e-9) && IsEqual(a.Right, b.Right, 1e-9) &&
         IsEqual(a.Bottom, b.Bottom, 1e-9) && IsEqual(a.Z1, b.Z1, 1e-9) && IsEqual(a.Z2, b.Z2, 1e-9);
}
bool IsEqualciLines(const TciLine& a, const TciLine& b) {
  return (IsEqualFPoints(a.Point1, b.Point1, 1e-9) && IsEqualFPoints(a.Point2, b.Point2, 1e-9)) ||
         (IsEqualFPoints(a.Point1, b.Point2, 1e-9) && IsEqualFPoints(a.Point2, b.Point1, 1e-9));
}
static bool SameValue(double a, double b) {
  double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
  return std::fabs(a - b) <= eps;
}
bool IsEqualArcR(const TciArcR& a, const TciArcR& b) {
  return SameValue(a.Radius, b.Radius) && SameValue(a.AngleS, b.AngleS) && SameValue(a.AngleE, b.AngleE) &&
         IsEqualFPoints(a.Center, b.Center, 1e-9);
}
bool IsEqualDirection(const TFPoint& p1, const TFPoint& p2, const TFPoint& base) {
  return GetCosAngleOfVectors(SubFPoint(p1, base), SubFPoint(p2, base)) > 0;
}
bool IsEqualFPointsClassify(const TFPoint& a, const TFPoint& b, const TFPoint& p, const TFPoint& q) {
  return PointClassify(p, a, b, 0) == PointClassify(q, a, b, 0);
}
bool IsEqualF2DPointsClassify(const TF2DPoint& a, const TF2DPoint& b, const TF2DPoint& p, const TF2DPoint& q) {
  return IsEqualFPointsClassify(MakeFPointFrom2D(a), MakeFPointFrom2D(b), MakeFPointFrom2D(p), MakeFPointFrom2D(q));
}
bool IsEqualPointClassify(const TciLine& l, const TFPoint& p, const TFPoint& q) {
  return IsEqualFPointsClassify(l.Point1, l.Point2, p, q);
}
bool IsBadFPoint2D(const TFPoint& p) { return ciIsNan(p.X) && ciIsNan(p.Y); }
bool IsBadFPoint(const TFPoint& p) { return IsBadFPoint2D(p) && ciIsNan(p.Z); }
bool Is3DRect(const TFRect& box) { return GetBoxType(box, 1e-9) == bxXYZ; }

bool IsEqualColorCAD(const TciColorCAD& a, const TciColorCAD& b) { return a.Active == b.Active && a.Color == b.Color; }

bool IsEqualLists(const TList* a, const TList* b, TciItemTest test) {
  if (!a && !b) return true;
  if (!a || !b || a->Count() != b->Count()) return false;
  for (int i = 0; i < a->Count(); ++i) {
    bool same = test ? test(a->Get(i), b->Get(i)) : a->Get(i) == b->Get(i);
    if (!same) return false;
  }
  return true;
}
bool IsEqualListsEnum(const TList* a, const TList* b, TciItemTest test) {
  if (!a && !b) return true;
  if (!a || !b || a->Count() != b->Count()) return false;
  if (!test) {
    for (int i = 0; i < a->Count(); ++i)
      if (b->IndexOf(a->Get(i)) < 0) return false;
    return true;
  }
  std::vector<void*> c;
  for (int i = 0; i < b->Count(); ++i) c.push_back(b->Get(i));
  for (int i = 0; i < a->Count(); ++i) {
    bool found = false;
    for (auto& e : c) {
      if (e && test(a->Get(i), e)) {
        e = nullptr;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}
std::string UpperAscii(std::string s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x81 && (c <= 0x9F || (c >= 0xE0 && c <= 0xFC))) { ++i; continue; }  // CP932 pair
    if (c >= 'a' && c <= 'z') s[i] = char(c - 32);
  }
  return s;
}
bool IsEqualStringLists(const TciStringList* a, const TciStringList* b, bool caseSensitive) {
  if (a == b) return true;
  if (!a || !b || a->Count() != b->Count()) return false;
  for (int i = 0; i < a->Count(); ++i) {
    if (caseSensitive ? a->Get(i) != b->Get(i) : UpperAscii(a->Get(i)) != UpperAscii(b->Get(i))) return false;
  }
  return true;
}
bool ciSameText(const std::string& a, const std::string& b) { return UpperAscii(a) == UpperAscii(b); }
bool IsHandleStr(const std::string& s) { return !s.empty() && s[0] == '$'; }
static bool EmailChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}
bool IsValidEmail(const std::string& s) {
  std::size_t at = s.find('@');
  if (at == std::string::npos) return false;
  std::string local = s.substr(0, at), domain = s.substr(at + 1);
  if (local.empty() || domain.size() < 4) return false;
  std::size_t q = domain.find('.');
  if (q == std::string::npos) return false;
  std::size_t q1 = q + 1;  // 1-based position
  if (q1 > domain.size() - 2) return false;
  if (domain[q + 1] == '.') return false;
  for (char c : local)
    if (!EmailChar(c)) return false;
  for (char c : domain)
    if (!EmailChar(c)) return false;
  return true;
}
bool IsSatBinaryFile(const void* buffer, std::size_t size) {
  const std::size_t n = sizeof(sSatBinFileBeginIndent) - 1;
  return buffer && size > n && std::memcmp(buffer, sSatBinFileBeginIndent, n) == 0;
}

void AssignListToPos(const TList* source, TList* dest, int position) {
  if (!source || !dest) return;
  for (int i = 0; i < source->Count(); ++i) {
    if (position < 0) {
      dest->Add(source->Get(i));
    } else {
      dest->Insert(std::min(position, dest->Count()), source->Get(i));
      ++position;
    }
  }
}
void LoadListNils(TList* list) {
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) list->Put(i, nullptr);
}
static std::string RomanPlain(int v) {
  if (v == 0) return "0";
  static const int values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
  static const char* symbols[] = {"M", "CM", "D", "CD", "C", "XC", "L", "XL", "X", "IX", "V", "IV", "I"};
  std::string s;
  for (int i = 0; i < 13; ++i)
    while (v >= values[i]) {
      s += symbols[i];
      v -= values[i];
    }
  return s;
}
static std::string RomanGrouped(int v) {
  if (v < 1000) return RomanPlain(v);
  std::string hi = RomanGrouped(v / 1000), lo = RomanGrouped(v % 1000);
  std::string s;
  if (hi != "0") s += hi;
  s += " M ";
  if (lo != "0") s += lo;
  return s;
}
std::string IntToRomanNumerals(int value, bool groupThousands) {
  if (value < 0) value = 0;  // negative values have no numeral
  if (!groupThousands && value < 4000) return RomanPlain(value);
  return RomanGrouped(value);
}

}  // namespace cadlib
