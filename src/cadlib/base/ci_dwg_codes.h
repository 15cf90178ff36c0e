#pragma once
// DWG and DXF codes: code pages, version names, handle references, the CRC
// checksums of the DWG format, Julian dates, plot-layout flags, arrow names,
// extended entity types and 32-bit range checks.
#include <cstddef>
#include <array>
#include <cstdint>
#include <string>

#include "cadlib/base/ci_types.h"

namespace cadlib {

enum TciDWGVersion : uint8_t {
  acR09, acR10, acR11, acR12, acR13, acR14, acR2000, acR2004, acR2007, acR2010, acR2013
};
extern const int arDWGCodePages[61];
extern const char* const ciDimensionArrowTypeNames[22];
/// Names of the extended entity types by type number (GetBTITypeByEntTypeEx):
/// 0 "UNKNOW", 1 "CONSTRUCTION", 2 "DIMCONSTRUCTION", ... 15 "BLOCK PATTERN".
extern const char* const sEntNamesEx[16];

class TStream;

struct TciDWGHandle {
  uint64_t Value = 0;
  uint8_t Code = 0;
};

int ciCodePageFromDWG(int n);
/// The $DWGCODEPAGE name of a code page (0: the system page); "ANSI_" and
/// the number when no name is known.
std::string ciDXFCodePageName(int codePage);
/// CRC-32 of the whole stream from its start; the position is left at the end.
uint32_t GetCrc32FromStream(TStream& stream);
/// `systemCodePage` stands for the locale's code page (932 here).
int ciDWGCodePageFromCP(int codePage, bool useSystem);
std::string ciDWGVerToString(int version);
TciDWGHandle CreateDWGHandle(uint64_t value, uint8_t code);
TciDWGHandle CreateDWGHandleRef(uint64_t handle, uint64_t reference);
/// The tables of `CRC8` (CRC-16/ARC, reflected polynomial 0xA001) and
/// `CRC32` (reflected polynomial 0xEDB88320).
extern const std::array<uint16_t, 256> cntCRC8Table;
extern const std::array<uint32_t, 256> cntCRC32Table;
uint16_t CRC8(const void* data, uint16_t seed, std::size_t length);
uint32_t CRC32(const void* data, uint32_t seed, std::size_t length);
/// Day: the Julian day number of the calendar day; milliseconds since its
/// start. `dateTime` counts days from 1899-12-30, the time as the fraction.
void DateTimeToJulianDateInt(double dateTime, int32_t& day, int32_t& milliseconds);
uint16_t ConvertIntegerToPlotLayoutFlags(int n);
int ConvertPlotLayoutFlagsToInteger(uint16_t flags);
TciDimArrowType GetArrowTypeByName(const std::string& name, TciDimArrowType def);
std::string GetNameByArrowType(TciDimArrowType t);
int DimSubclassNum(int flags);
bool IsInsUnits(int u);
int GetBTITypeByEntTypeEx(int64_t code);
std::string GetNameByEntTypeEx(int64_t code);
int32_t CheckInt32Range(int64_t v);
int32_t AddInt32(int64_t a, int32_t b);
int32_t SubInt32(int64_t a, int32_t b);
bool IsMaxRangeInt32(int64_t v);

}  // namespace cadlib
