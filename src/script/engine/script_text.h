#pragma once
// Text helpers of the built-in functions: number conversions that do not
// depend on the process locale, and the 1-based Copy/Delete/Insert rules.
#include <cstdint>
#include <string>
#include <string_view>

namespace qz::script {

/// Decimal (optional sign) or $hex integer with optional surrounding blanks;
/// false when the text is no 32-bit integer.
bool StrToIntStrict(std::string_view s, std::int32_t& out);
/// A real number with "." as decimal separator, surrounding blanks allowed.
bool StrToFloatStrict(std::string_view s, long double& out);
/// General format with up to 15 significant digits ("3.5", "1E20", "1E-5").
std::string FloatToStrGeneral(long double x);
/// `count` bytes of `s` from 1-based `index`, clipped to the text.
std::string CopyText(const std::string& s, std::int32_t index, std::int32_t count);
void DeleteText(std::string& s, std::int32_t index, std::int32_t count);
void InsertText(const std::string& add, std::string& s, std::int32_t index);

}  // namespace qz::script
