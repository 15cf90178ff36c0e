#include "cadlib/base/ci_dwg_codes.h"

#include <array>

#include "cadlib/base/ci_code_pages.h"
#include "cadlib/base/ci_stream.h"
#include "cadlib/base/ci_unicode.h"

#include <cmath>

namespace cadlib {

const int arDWGCodePages[61] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 1250, 1251, 1252, 0, 1253, 1254, 1255, 1256, 1257, 874, 932, 936,
    949, 950, 0, 0, 1258, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const char* const ciDimensionArrowTypeNames[22] = {
    "", "_CLOSEDFILLED", "_CLOSEDBLANK", "_CLOSED", "_DOT", "_ARCHTICK", "_OBLIQUE", "_OPEN", "_ORIGIN",
    "_ORIGIN2", "_OPEN90", "_OPEN30", "_DOTSMALL", "_DOTBLANK", "_SMALL", "_BOXBLANK", "_BOXFILLED",
    "_DATUMBLANK", "_DATUMFILLED", "_INTEGRAL", "_USERARROW", "_NONE"};

namespace {
constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> v{};
  for (int i = 0; i < 256; ++i) {
    uint16_t c = uint16_t(i);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? uint16_t((c >> 1) ^ 0xA001) : uint16_t(c >> 1);
    v[std::size_t(i)] = c;
  }
  return v;
}
constexpr std::array<uint32_t, 256> MakeCrc32Table() {
  std::array<uint32_t, 256> v{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    v[i] = c;
  }
  return v;
}
}  // namespace

const std::array<uint16_t, 256> cntCRC8Table = MakeCrc16Table();
const std::array<uint32_t, 256> cntCRC32Table = MakeCrc32Table();

namespace {
// The locale's ANSI code page of this system: the drawings it reads are Japanese.
constexpr int kSystemCodePage = 932;
}  // namespace

int ciCodePageFromDWG(int n) { return n >= 0 && n <= 60 ? arDWGCodePages[n] : 0; }
int ciDWGCodePageFromCP(int codePage, bool useSystem) {
  if (useSystem && codePage == 0) codePage = kSystemCodePage;
  for (int i = 0; i <= 60; ++i)
    if (codePage != 0 && arDWGCodePages[i] == codePage) return i;
  if (useSystem && codePage != 0 && codePage != kSystemCodePage) return ciDWGCodePageFromCP(kSystemCodePage, false);
  return 0;
}
std::string ciDWGVerToString(int version) {
  static const char* const suffix[] = {"04", "06", "07", "09", "13", "14", "15", "18", "21", "24", "27"};
  if (version < 0 || version > 10) return "AC10";
  return std::string("AC10") + suffix[version];
}
TciDWGHandle CreateDWGHandle(uint64_t value, uint8_t code) { return {value, code}; }
TciDWGHandle CreateDWGHandleRef(uint64_t handle, uint64_t reference) {
  auto low = int32_t(uint32_t(reference - handle));
  if (low == -1) return {0, 6};
  if (low == 1) return {0, 8};
  if (reference > handle) return {reference - handle, 12};
  return {handle - reference, 10};
}
namespace {
// The CRC of a byte followed by k zero bytes, k = 0 to 7: eight bytes
// are folded in at a time (every object of a DWG file is checked).
struct TCRC8Slices {
  uint16_t t[8][256];
  TCRC8Slices() {
    for (int v = 0; v < 256; ++v) {
      t[0][v] = cntCRC8Table[std::size_t(v)];
      for (int k = 1; k < 8; ++k) t[k][v] = uint16_t((t[k - 1][v] >> 8) ^ cntCRC8Table[t[k - 1][v] & 0xFF]);
    }
  }
};
}  // namespace

uint16_t CRC8(const void* data, uint16_t seed, std::size_t length) {
  static const TCRC8Slices slices;
  const auto& t = slices.t;
  auto* p = static_cast<const uint8_t*>(data);
  uint16_t crc = seed;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    const unsigned a = (crc ^ p[i]) & 0xFF, b = ((crc >> 8) ^ p[i + 1]) & 0xFF;
    crc = uint16_t(t[7][a] ^ t[6][b] ^ t[5][p[i + 2]] ^ t[4][p[i + 3]] ^ t[3][p[i + 4]] ^ t[2][p[i + 5]] ^
                   t[1][p[i + 6]] ^ t[0][p[i + 7]]);
  }
  for (; i < length; ++i) crc = uint16_t((crc >> 8) ^ cntCRC8Table[(crc ^ p[i]) & 0xFF]);
  return crc;
}
uint32_t CRC32(const void* data, uint32_t seed, std::size_t length) {
  auto* p = static_cast<const uint8_t*>(data);
  uint32_t crc = ~seed;
  for (std::size_t i = 0; i < length; ++i) crc = cntCRC32Table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
void DateTimeToJulianDateInt(double dateTime, int32_t& day, int32_t& ms) {
  // Day 0 of the date-time count, 1899-12-30, has the Julian day number 2415019.
  double whole = std::floor(dateTime);
  day = int32_t(whole) + 2415019;
  ms = int32_t(std::llround((dateTime - whole) * 86400000.0));
  if (ms >= 86400000) {
    ms -= 86400000;
    ++day;
  }
}
uint16_t ConvertIntegerToPlotLayoutFlags(int n) { return uint16_t(n & 0x7FFF); }
int ConvertPlotLayoutFlagsToInteger(uint16_t f) { return f & 0x7FFF; }
TciDimArrowType GetArrowTypeByName(const std::string& name, TciDimArrowType def) {
  if (name.empty()) return def;
  std::string n = name;
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  if (n[0] != '_') n = "_" + n;
  for (int k = 0; k <= 20; ++k)
    if (n == ciDimensionArrowTypeNames[k + 1]) return TciDimArrowType(k);
  return 19;
}
std::string GetNameByArrowType(TciDimArrowType t) {
  if (t <= 20) return ciDimensionArrowTypeNames[t + 1];
  return ciDimensionArrowTypeNames[0];
}
int DimSubclassNum(int flags) {
  for (int i = 6; i >= 1; --i)
    if ((flags & i) == i) return i;
  return 0;
}
bool IsInsUnits(int u) { return u >= 0 && u <= 20; }
int GetBTITypeByEntTypeEx(int64_t code) {
  switch (code) {
    case 0: return 1; case 1: return 3; case 2: return 6; case 3: return 4; case 4: return 5;
    case 5: return 7; case 6: return 8; case 7: return 9; case 8: return 10; case 16: return 11;
    case 17: return 12; case 32: return 13; case 33: return 14; case 255: return 2;
    case 2147483647: return 15; default: return 0;
  }
}
const char* const sEntNamesEx[16] = {"UNKNOW", "CONSTRUCTION", "DIMCONSTRUCTION", "COMPLEX",
                                     "COMPLEX BROAD", "COMPLEX LINEAR", "ELEMENT", "ELEMENT BROAD",
                                     "ELEMENT LINEAR", "ELEMENT CARVED", "ELEMENT MODIFIER",
                                     "AREA OBJECTS", "AREAS UNION", "LABEL", "DIMLABEL",
                                     "BLOCK PATTERN"};
std::string GetNameByEntTypeEx(int64_t code) { return sEntNamesEx[GetBTITypeByEntTypeEx(code)]; }

std::string ciDXFCodePageName(int codePage) {
  if (codePage == 0) codePage = cnstSystemCodePage;
  std::string name = GetDWGCPNameByCodePage(codePage);
  return name.empty() ? "ANSI_" + std::to_string(codePage) : name;
}

uint32_t GetCrc32FromStream(TStream& stream) {
  stream.Seek(0, soBeginning);
  std::string bytes;
  char buf[65536];
  int32_t n;
  while ((n = stream.Read(buf, int32_t(sizeof buf))) > 0) bytes.append(buf, std::size_t(n));
  return CRC32(bytes.data(), 0, bytes.size());
}
int32_t CheckInt32Range(int64_t v) {
  if (v > 2147483647) return 2147483647;
  if (v < -2147483647) return -2147483647;
  return int32_t(v);
}
int32_t AddInt32(int64_t a, int32_t b) { return CheckInt32Range(a + b); }
int32_t SubInt32(int64_t a, int32_t b) { return CheckInt32Range(a - b); }
bool IsMaxRangeInt32(int64_t v) { return v >= 2147483647 || v <= -2147483647; }

}  // namespace cadlib
