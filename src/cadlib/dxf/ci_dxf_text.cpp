#include "cadlib/dxf/ci_dxf_text.h"

#include <algorithm>

#include "platform/code_page.h"

namespace cadlib {
namespace {

int PageOf(int codePage) { return codePage == 0 ? cnstSystemCodePage : codePage; }

bool Ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool HasEscape(std::string_view text) {
  return text.find("\\U+") != std::string_view::npos || text.find("\\M+") != std::string_view::npos;
}

}  // namespace

std::string DxfTextToPage(std::string_view text, int codePage, int page) {
  const int from = PageOf(codePage), to = PageOf(page);
  if (!HasEscape(text) && (Ascii(text) || from == to)) return std::string(text);
  std::u16string wide;
  if (!platform::CodePageToUtf16(text, from, wide, true)) return std::string(text);
  wide = ParseUnicode(wide, puU | puM);
  // The diameter signs drawings use (the empty set, the diameter sign, the
  // letter O with stroke), which page 932 lacks, become its phi.
  if (to == cnstSystemCodePage)
    for (char16_t& c : wide)
      if (c == u'\u2205' || c == u'\u2300' || c == u'\u00D8') c = u'\u03C6';
  std::string out;
  if (!platform::Utf16ToCodePage(wide, to, out, false)) return std::string(text);
  return out;
}

std::string DxfTextToUtf8(std::string_view text, int codePage) {
  const int from = PageOf(codePage);
  if (Ascii(text) || from == cnstUtf8CodePage) return std::string(text);
  std::u16string wide;
  std::string out;
  if (!platform::CodePageToUtf16(text, from, wide, true) ||
      !platform::Utf16ToCodePage(wide, cnstUtf8CodePage, out, false))
    return std::string(text);
  return out;
}

}  // namespace cadlib
