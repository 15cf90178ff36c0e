// Numbers as files and typed commands hold them: "." is always the decimal
// point, whatever LC_NUMERIC the user's locale (or Qt at start-up) set.
// Formatting matches printf's in the "C" locale; parsing matches strtod's
// there (leading white space, a sign, digits, point, exponent; "inf"/"nan").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// printf "%.<digits>f".
std::string FormatFixed(double value, int digits);
/// printf "%.<digits>Lf".
std::string FormatFixed(long double value, int digits);
/// printf "%.<precision>g" ("%.<precision>G" when upper).
std::string FormatGeneral(double value, int precision, bool upper = false);
/// printf "%.<precision>e" ("%.<precision>E" when upper).
std::string FormatScientific(double value, int precision, bool upper = false);
/// The shortest text that reads back as the same double.
std::string FormatShortest(double value);

/// Reads a number at the start of `text` as strtod does in the "C" locale.
/// Returns the count of characters used (0 when no number starts there, and
/// `value` is then 0). `out_of_range`, when given, tells whether strtod
/// would have set ERANGE (too large, or too small to keep all its digits).
size_t ParseNumberPrefix(std::string_view text, double& value, bool* out_of_range = nullptr);
/// strtod(text, nullptr) in the "C" locale: 0 when no number starts there.
double ParseNumberOrZero(std::string_view text);
/// True when the whole of `text` is one number (no white space around it).
bool ParseWholeNumber(std::string_view text, double& value);

/// Puts LC_NUMERIC back to "C" for this process. A GUI toolkit sets the
/// whole locale from the environment when it starts; the C library's number
/// functions must not follow it.
void KeepCNumericLocale();

}  // namespace platform
