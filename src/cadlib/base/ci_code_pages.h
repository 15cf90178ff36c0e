#pragma once
// Text between UTF-16 and the 8-bit code pages of drawings, and the escapes
// drawings use for characters outside the page: "\U+XXXX" (a UTF-16 code in
// four upper-case hexadecimal digits) and "\M+NHHLL" (a double-byte
// character of an Asian code page). Code page 0 means the system page (932).
#include <cstdint>
#include <string>

namespace cadlib {

/// The system's ANSI code page.
constexpr int cnstSystemCodePage = 932;

/// The default ANSI code page of a Windows locale id; the system page for
/// locales it does not know.
int LCIDToCodePage(uint32_t lcid);
/// Bytes of the code page to UTF-16 (invalid bytes become U+FFFD); empty
/// when the page is unknown.
std::u16string ConvertToWideString(const std::string& s, int codePage);
/// UTF-16 to the code page (missing characters become "?"); empty when the
/// page is unknown.
std::string ConvertToAnsiString(const std::u16string& w, int codePage);
/// Every character as its "\U+" escape, characters below 128 kept when asked.
std::u16string ciUnicodeToDXFUnicode(const std::u16string& w, bool keepAscii);
std::u16string ConvertToDXFUnicode(const std::u16string& w);
/// ASCII kept; every other character converted alone, or escaped when the
/// page lacks it.
std::string StringToACADPresentation(const std::u16string& w, int codePage);
/// The text in the code page with the runs the page cannot hold escaped.
std::string ConvertToRawString(const std::u16string& w, int codePage);
/// Re-encodes a code-page text: mode 0 escapes everything beyond ASCII,
/// 1 converts to the target page, others as ConvertToRawString. The text
/// unchanged when it does not decode.
std::string ciRawStringToDXFUnicode(const std::string& s, int sourceCodePage, int mode,
                                    int targetCodePage);
/// The character of a double-byte code: kind 1 page 932, 2 950, 3 949,
/// 5 936, else the system page; 0 when nothing converts.
char16_t GetMultibyteSymbol(uint8_t lead, uint8_t trail, int kind);

enum TParseUnicodeMode : uint8_t { puU = 1, puM = 2, puDP = 4 };
/// Set of TParseUnicodeMode bits.
using TParseUnicodeModes = uint8_t;
/// Decodes "\U+" (with puU) and "\M+" (with puM) escapes. A code cut short
/// by the end of the text is dropped with its escape; a "\M+" code that
/// converts to nothing is dropped too.
std::u16string ParseUnicode(const std::u16string& w, TParseUnicodeModes modes);

}  // namespace cadlib
