#pragma once
// Conversion between UTF-16 and the Windows code pages that drawings name by
// number (932, 936, 949, 950, 874, 1250..1258, 437, 65001 ...), through iconv.
#include <string>
#include <string_view>

namespace platform {

/// UTF-16 code units to bytes of `codePage`. With `strict`, false when any
/// character is missing from the page; otherwise such characters become "?".
/// False (and `out` empty) when the page is unknown.
bool Utf16ToCodePage(std::u16string_view text, int codePage, std::string& out, bool strict);

/// Bytes of `codePage` to UTF-16. With `strict`, false on any invalid
/// sequence; otherwise each invalid byte becomes U+FFFD. False (and `out`
/// empty) when the page is unknown.
bool CodePageToUtf16(std::string_view bytes, int codePage, std::u16string& out, bool strict);

}  // namespace platform
