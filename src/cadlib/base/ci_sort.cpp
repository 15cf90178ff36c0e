#include "cadlib/base/ci_sort.h"

#include <cstring>
#include <utility>

#include "cadlib/base/ci_comparer.h"

namespace cadlib {

namespace {
int Rule9(double d) { return d > 1e-9 ? 1 : d < -1e-9 ? -1 : 0; }
const TFPoint& FP(const void* p) { return *static_cast<const TFPoint*>(p); }
const TF2DPoint& F2(const void* p) { return *static_cast<const TF2DPoint*>(p); }

// The standard ACI palette: entries 10..249 are 24 hues in steps of 15
// degrees, each at five brightness levels, full and half saturation.
struct AciPalette {
  uint32_t v[256] = {};
  AciPalette() {
    static const uint32_t first[10] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00,
                                       0xFF0000, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    for (int i = 0; i < 10; ++i) v[i] = first[i];
    static const double levels[5] = {255, 204, 153, 127, 76};
    for (int k = 0; k < 24; ++k) {
      double f[3];  // r, g, b fractions of the hue
      double r = 0, g = 0, b = 0;
      if (k <= 4) { r = 1; g = k / 4.0; }
      else if (k <= 8) { r = (8 - k) / 4.0; g = 1; }
      else if (k <= 12) { g = 1; b = (k - 8) / 4.0; }
      else if (k <= 16) { g = (16 - k) / 4.0; b = 1; }
      else if (k <= 20) { r = (k - 16) / 4.0; b = 1; }
      else { r = 1; b = (24 - k) / 4.0; }
      f[0] = r; f[1] = g; f[2] = b;
      for (int l = 0; l < 5; ++l)
        for (int sat = 0; sat < 2; ++sat) {
          uint32_t c[3];
          for (int j = 0; j < 3; ++j) {
            double frac = sat == 0 ? f[j] : 0.5 + 0.5 * f[j];
            c[j] = uint32_t(levels[l] * frac);  // truncated, as the palette has it
          }
          v[10 + 10 * k + 2 * l + sat] = c[0] | (c[1] << 8) | (c[2] << 16);
        }
    }
    static const uint32_t greys[6] = {0x333333, 0x505050, 0x696969, 0x828282, 0xBEBEBE, 0xFFFFFF};
    for (int i = 0; i < 6; ++i) v[250 + i] = greys[i];
  }
};
const AciPalette kPalette;
}  // namespace

const uint32_t (&kAciPaletteRef)[256] = kPalette.v;

int ProcCompareFPointByX(const void* a, const void* b) { return Rule9(FP(a).X - FP(b).X); }
int ProcCompareFPointByY(const void* a, const void* b) { return Rule9(FP(a).Y - FP(b).Y); }
int ProcComparePFPoint(const void* a, const void* b) { return TciTypeComparer::CmpFPoint(FP(a), FP(b)); }
int ProcCompareF2DPoint(const void* a, const void* b) { return TciTypeComparer::CmpF2DPoint(F2(a), F2(b)); }
int ProcCompareF2DPointByX(const void* a, const void* b) { return TciTypeComparer::CmpF2DPointByX(F2(a), F2(b)); }
int ProcCompareF2DPointByY(const void* a, const void* b) { return TciTypeComparer::CmpF2DPointByY(F2(a), F2(b)); }
int ProcCompareF2DPointByYX(const void* a, const void* b) { return TciTypeComparer::CmpF2DPointByYX(F2(a), F2(b)); }
int ProcCompareColorCAD(const void* a, const void* b) {
  return TciTypeComparer::CmpColorCAD(*static_cast<const TciColorCAD*>(a), *static_cast<const TciColorCAD*>(b));
}
int ProcCompareFPoint(const TFPoint& a, const TFPoint& b) { return TciTypeComparer::CmpFPoint(a, b); }
int ProcCompareDouble(double a, double b) { return Rule9(a - b); }
int ProcCompareSingle(float a, float b) { return Rule9(double(Extended(a) - Extended(b))); }
int ciCompareCardinal(uint32_t a, uint32_t b) { return a > b ? 1 : a < b ? -1 : 0; }
int ciCompareNativeUInts(uintptr_t a, uintptr_t b) { return a > b ? 1 : a < b ? -1 : 0; }
int ciComparePointers(const void* a, const void* b) {
  return ciCompareNativeUInts(reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b));
}
int ciCompareHandles(uint64_t a, uint64_t b) { return a > b ? 1 : a < b ? -1 : 0; }
int AnsiCmprStr(const std::string& a, const std::string& b, bool caseSensitive) {
  return TciTypeComparer::CmpStr(a, b, caseSensitive);
}

void QSortList(TList* list, TciObjProcCompare compare) {
  if (list) QSortListBounds(list, compare, 0, list->Count() - 1);
}
static void QSortRange(void** items, TciObjProcCompare compare, int l, int r) {
  int i;
  do {
    i = l;
    int j = r;
    void* p = items[unsigned(l + r) >> 1];
    do {
      while (compare(items[i], p) < 0) ++i;
      while (compare(items[j], p) > 0) --j;
      if (i <= j) {
        std::swap(items[i], items[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (l < j) QSortRange(items, compare, l, j);
    l = i;
  } while (i < r);
}
void QSortListBounds(TList* list, TciObjProcCompare compare, int low, int high) {
  if (!list || !compare || list->Count() == 0 || high < low || low < 0 || high >= list->Count()) return;
  QSortRange(list->List(), compare, low, high);
}
bool BinSearch(const TList* list, int (*compare)(const void*, const void*), int& index, const void* data) {
  int lo = 0, hi = list ? list->Count() : 0;
  while (true) {
    index = int(unsigned(lo + hi) >> 1);
    if (lo == hi) return false;
    int c = compare(list->Get(index), data);
    if (c == 0) return true;
    if (c < 0) lo = index + 1;
    else hi = index;
  }
}

void SwapByte(uint8_t& a, uint8_t& b) { std::swap(a, b); }
void SwapDoubles(double& a, double& b) { std::swap(a, b); }
void SwapUInt64(uint64_t& a, uint64_t& b) { std::swap(a, b); }
void SwapPointers(void*& a, void*& b) { std::swap(a, b); }
void SwapObjects(TObject*& a, TObject*& b) { std::swap(a, b); }
void SwapPoints(TPoint& a, TPoint& b) { std::swap(a, b); }
void SwapFPoints(TFPoint& a, TFPoint& b) { std::swap(a, b); }
void SwapF2DPoints(TF2DPoint& a, TF2DPoint& b) { std::swap(a, b); }
void SwapFLines(TciLine& a, TciLine& b) { std::swap(a, b); }
void SwapArcs(TciArcR& a, TciArcR& b) { std::swap(a, b); }
uint16_t SwapBytes(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
uint32_t SwapWords(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
int GetBit64(uint8_t index, uint64_t value) { return index < 64 ? int((value >> index) & 1) : 0; }
int CompareDXFPointByXCoord(const TdxfPoint& a, const TdxfPoint& b) { return a.X > b.X ? 1 : a.X < b.X ? -1 : 0; }
int CompareDXFPointByYCoord(const TdxfPoint& a, const TdxfPoint& b) { return a.Y > b.Y ? 1 : a.Y < b.Y ? -1 : 0; }

int GetCADColor(uint32_t color, bool skipBlack, const uint32_t* palette) {
  if (color == clCADForeground) return 7;
  if (color == clCADByLayer) return 256;
  if (color == clCADByBlock) return 0;
  const uint32_t* pal = palette ? palette : kPalette.v;
  int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  int start = skipBlack && pal[0] == 0 ? 1 : 0;
  int best = start;
  long bestD = -1;
  for (int i = start; i < 256; ++i) {
    int dr = r - int(pal[i] & 0xFF), dg = g - int((pal[i] >> 8) & 0xFF), db = b - int((pal[i] >> 16) & 0xFF);
    long d = long(dr) * dr + long(dg) * dg + long(db) * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

}  // namespace cadlib
