#pragma once
// Comparison procedures in the shape the library's sorting takes, a
// quicksort for TList, exchanges and byte-order reversal, and the nearest
// entry of a 256-colour palette.
#include <cstdint>
#include <string>

#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

/// Orders two items of a TList: < 0, 0, > 0.
using TciObjProcCompare = int (*)(const void* a, const void* b);

int ProcCompareFPointByX(const void* a, const void* b);
int ProcCompareFPointByY(const void* a, const void* b);
int ProcComparePFPoint(const void* a, const void* b);
int ProcCompareF2DPoint(const void* a, const void* b);
int ProcCompareF2DPointByX(const void* a, const void* b);
int ProcCompareF2DPointByY(const void* a, const void* b);
int ProcCompareF2DPointByYX(const void* a, const void* b);
int ProcCompareColorCAD(const void* a, const void* b);
int ProcCompareFPoint(const TFPoint& a, const TFPoint& b);
int ProcCompareDouble(double a, double b);
int ProcCompareSingle(float a, float b);
int ciCompareCardinal(uint32_t a, uint32_t b);
int ciCompareNativeUInts(uintptr_t a, uintptr_t b);
int ciComparePointers(const void* a, const void* b);
int ciCompareHandles(uint64_t a, uint64_t b);
/// -1, 0 or 1 (ASCII case folded unless case-sensitive).
int AnsiCmprStr(const std::string& a, const std::string& b, bool caseSensitive);

void QSortList(TList* list, TciObjProcCompare compare);
void QSortListBounds(TList* list, TciObjProcCompare compare, int low, int high);
/// Binary search of a sorted TList; index is the position or the insertion point.
bool BinSearch(const TList* list, int (*compare)(const void* item, const void* data), int& index,
               const void* data);

void SwapByte(uint8_t& a, uint8_t& b);
void SwapDoubles(double& a, double& b);
void SwapUInt64(uint64_t& a, uint64_t& b);
void SwapPointers(void*& a, void*& b);
void SwapObjects(TObject*& a, TObject*& b);
void SwapPoints(TPoint& a, TPoint& b);
void SwapFPoints(TFPoint& a, TFPoint& b);
void SwapF2DPoints(TF2DPoint& a, TF2DPoint& b);
void SwapFLines(TciLine& a, TciLine& b);
void SwapArcs(TciArcR& a, TciArcR& b);
uint16_t SwapBytes(uint16_t v);
/// Full byte-order reversal of 32 bits.
uint32_t SwapWords(uint32_t v);
int GetBit64(uint8_t index, uint64_t value);
int CompareDXFPointByXCoord(const TdxfPoint& a, const TdxfPoint& b);
int CompareDXFPointByYCoord(const TdxfPoint& a, const TdxfPoint& b);

/// The standard ACI palette, 0x00BBGGRR (entry 0 is 0).
extern const uint32_t (&kAciPaletteRef)[256];
/// Nearest palette index; special codes map to 7, 256 and 0.
int GetCADColor(uint32_t color, bool skipBlack, const uint32_t* palette = nullptr);

}  // namespace cadlib
