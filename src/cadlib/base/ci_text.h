#pragma once
// Number and point conversion with an explicit decimal separator, byte-wise
// substring search, replacement and trimming, and small name helpers.
// Positions count from 1; 0 means "not found".
#include <string>
#include <vector>

#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

constexpr bool cnstVisualRound = false;

/// General format, up to 15 significant digits ("1E20" and "1E-5" style
/// beyond the fixed range).
std::string DoubleToStr(double value, char separator);
/// Fixed format with `digits` decimals after rounding to 7 significant
/// digits; exponent form when the integer part needs more than 7 digits.
std::string DoubleToStrF(double value, int digits, char separator);
std::string DoubleToStrFEx(double value, int digits, bool useCurrent);
std::string DoubleToStrVisualRound_(double value, int digits, char separator);
std::string AreaToStr(double value, int digits, char separator);
std::string PerimetrToStr(double value, int digits, char separator);
std::string DoubleToStringWithPrecision(Extended value, int digits);
/// "X; Y; Z".
std::string FPointToStr(const TFPoint& p, char separator);

/// The number the text reads as with that decimal mark; 0 when not a number.
double StrToDouble(const std::string& s, char separator);
/// "." as decimal mark; code 0 on success, else the 1-based position of the
/// first bad character (value 0). An empty text gives 0 and keeps code.
double StrToVal(const std::string& s, int& code);
bool StrToFPoint(const std::string& s, TFPoint& p, char separator);

int StringPos(const std::string& sub, const std::string& s, int start);
int StringPosA(const std::string& sub, const std::string& s, int start);
int StringPosNum(const std::string& sub, const std::string& s, int n, int start);
int SubStrCount(const std::string& sub, const std::string& s);
int StringScan(char c, const std::string& s, int start, bool backward);
int IsHasSubstring(const std::string& s, const std::string& sub);
using TciStringMatch = int (*)(const std::string& s, const std::string& element);
int IndexOfStrings(const std::string& s, const std::vector<std::string>& array, TciStringMatch match = nullptr);

bool StringReplace(std::string& s, const std::string& oldText, const std::string& newText);
int ReplaceToPos(std::string& s, const std::string& oldText, const std::string& newText, int lastPos);
void ReplaceEvenUnEven(std::string& s, const std::string& oldText, const std::string& odd, const std::string& even);
std::string StringTrim(const std::string& s, char open, char close, bool inside);
std::string StringTrimLeftRight(const std::string& s);
std::string StringTrimLeftRightInside(const std::string& s, bool spaces);
int DeleteEmptyStrings(TciStringList* list);

std::string GetClassEntName(const TObject* obj, int n);
int GetLanguageId(const std::string& name);
std::string ExtractWebFileName(const std::string& path);
/// The temporary folder with a trailing separator.
std::string GetTempDir();

}  // namespace cadlib
