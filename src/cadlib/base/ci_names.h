#pragma once
// Character sets, table-entry names, small path and text helpers, number
// reading and writing, and spreadsheet-style table-cell references. Texts
// are CP932 bytes: name checks look at single-byte characters only, so the
// second byte of a double-byte character is never taken for a separator.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cadlib/base/ci_types.h"

namespace cadlib {

/// A set of 8-bit characters.
using TSysCharSet = std::bitset<256>;
/// The set of the characters of `chars`.
TSysCharSet MakeCharSet(const std::string& chars);

bool CharInSet(char c, const TSysCharSet& set);
/// False above 255.
bool CharInSet(char16_t w, const TSysCharSet& set);
bool IsDigit(char c);
bool IsDigit(char16_t w);

/// Length 1..255 and none of " * , / : ; < = > ? \ ` |.
bool IsNameCorrect(const std::string& name);
/// Cut to 255 bytes (never inside a double-byte character), each forbidden
/// character replaced by "_".
std::string GetNameCorrect(const std::string& name);
/// The name holds "|" (it comes from an external reference).
bool IsXRefInName(const std::string& name);
/// Path with `slash` appended unless it already ends with it; an empty path
/// or slash leaves the path unchanged.
std::string AddLastSlash(const std::string& path, const std::string& slash);
/// The inside of "( ... )", trimmed of blanks; otherwise the text itself.
std::string ClearBrackets(const std::string& s);
/// Replaces every occurrence of `oldText` ignoring ASCII case, left to right;
/// the inserted text is not searched again.
void ReplaceAnsi(std::string& s, const std::string& oldText, const std::string& newText);
void ReplaceChar(std::string& s, char oldChar, char newChar);
/// The first occurrence of the byte pattern in the buffer, or null; `offset`
/// receives its byte offset.
const uint8_t* StrPosLen(const uint8_t* buffer, const uint8_t* pattern, std::size_t bufferLength,
                         std::size_t& offset, std::size_t patternLength);
/// The part after the last of any delimiter character.
std::string GetFileNameByParam(const std::string& delimiters, const std::string& path);
/// From the last "." on, when that dot comes after every delimiter; else "".
std::string GetFileExtByParam(const std::string& delimiters, const std::string& path);

// ---- numbers ----
/// "$" + s read as 64-bit hexadecimal; `def` when s is not hexadecimal.
int64_t StringHexToIntDef(const std::string& s, int32_t def);
/// s read with "."; when reading stops at a bad character the part before it
/// is read; `def` when nothing reads.
Extended ConvToFloatDef(const std::string& s, Extended def);
/// StrToDouble with the current decimal separator, or with ",".
double StrToDoubleEx(const std::string& s, bool useLocaleSeparator);
/// Shortest general text with the current decimal separator.
std::string ciFloatToStr(double x);
/// Read with the current decimal separator; 0 for invalid text.
double ciStrToFloat(const std::string& s);
int BoolToBit(bool b);

// ---- table-cell references ----
/// Column letters of the 1-based column (1 A, 26 Z, 27 AA); "" below 1.
std::string TableIndexToStringCol(int n);
/// The leading letters A..Z read base 26 with A = 1 (1 when none); the rest
/// of the text goes to `rest`.
int TableCellStringToCol(const std::string& s, std::string& rest);
/// Column and row of "AB12"; the result's low 16 bits are the position of
/// the first bad character of the row (0 when valid), the high 16 bits the
/// number of column letters.
uint32_t ParseTableCellString(const std::string& s, int& column, int& row);

// ---- hexadecimal byte table ----
extern const char sBinToHex[17];
/// Builds the table once; later calls do nothing.
void InitByteBinToHex();
/// Entry i: the two upper-case hexadecimal digits of i (built on first use).
const std::vector<std::string>& ByteBinToHex();

}  // namespace cadlib
