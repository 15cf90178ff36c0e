#include "cadlib/base/ci_code_pages.h"

#include <algorithm>
#include <string_view>

#include "platform/code_page.h"

namespace cadlib {

namespace {
int Page(int codePage) { return codePage == 0 ? cnstSystemCodePage : codePage; }

void AppendEscape(std::u16string& out, char16_t c) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  out += u"\\U+";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 15];
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

/// A pair of hexadecimal digits; 0 when either is not one.
int HexPair(char16_t hi, char16_t lo) {
  int a = HexDigit(hi), b = HexDigit(lo);
  return a < 0 || b < 0 ? 0 : a * 16 + b;
}

std::string Narrow(const std::u16string& ascii) {
  std::string s;
  s.reserve(ascii.size());
  for (char16_t c : ascii) s += char(c);
  return s;
}
}  // namespace

int LCIDToCodePage(uint32_t lcid) {
  const uint32_t primary = lcid & 0x3FF;
  switch (primary) {
    case 0x11: return 932;
    case 0x12: return 949;
    case 0x04: return (lcid == 0x0804 || lcid == 0x1004) ? 936 : 950;
    case 0x1E: return 874;
    case 0x2A: return 1258;
    case 0x02: case 0x19: case 0x22: case 0x23: case 0x2F: return 1251;
    case 0x05: case 0x0E: case 0x15: case 0x18: case 0x1B: case 0x1C: case 0x24: return 1250;
    case 0x08: return 1253;
    case 0x1F: return 1254;
    case 0x0D: return 1255;
    case 0x01: case 0x20: case 0x29: return 1256;
    case 0x25: case 0x26: case 0x27: return 1257;
    case 0x03: case 0x06: case 0x07: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0F:
    case 0x10: case 0x13: case 0x14: case 0x16: case 0x1D: case 0x21: case 0x2D: case 0x36:
    case 0x38: case 0x3E: case 0x41:
      return 1252;
    default: return cnstSystemCodePage;
  }
}

std::u16string ConvertToWideString(const std::string& s, int codePage) {
  std::u16string w;
  if (!platform::CodePageToUtf16(s, Page(codePage), w, false)) w.clear();
  return w;
}

std::string ConvertToAnsiString(const std::u16string& w, int codePage) {
  std::string s;
  if (!platform::Utf16ToCodePage(w, Page(codePage), s, false)) s.clear();
  return s;
}

std::u16string ciUnicodeToDXFUnicode(const std::u16string& w, bool keepAscii) {
  std::u16string out;
  for (char16_t c : w) {
    if (keepAscii && c < 128)
      out += c;
    else
      AppendEscape(out, c);
  }
  return out;
}

std::u16string ConvertToDXFUnicode(const std::u16string& w) { return ciUnicodeToDXFUnicode(w, true); }

std::string StringToACADPresentation(const std::u16string& w, int codePage) {
  std::string out;
  for (char16_t c : w) {
    if (c < 128) {
      out += char(c);
      continue;
    }
    std::string one;
    if (platform::Utf16ToCodePage(std::u16string(1, c), Page(codePage), one, true) && !one.empty()) {
      out += one;
    } else {
      std::u16string esc;
      AppendEscape(esc, c);
      out += Narrow(esc);
    }
  }
  return out;
}

std::string ConvertToRawString(const std::u16string& w, int codePage) {
  std::string a = ConvertToAnsiString(w, codePage);
  std::u16string b = ConvertToWideString(a, codePage);
  if (b == w || b.size() != w.size()) return a;
  std::string built;
  std::size_t i = 0;
  while (i < w.size()) {
    std::size_t j = i;
    while (j < w.size() && w[j] == b[j]) ++j;
    if (j > i) built += ConvertToAnsiString(w.substr(i, j - i), codePage);
    std::size_t k = j;
    while (k < w.size() && w[k] != b[k]) ++k;
    if (k > j) built += Narrow(ConvertToDXFUnicode(w.substr(j, k - j)));
    i = k;
  }
  return built.empty() ? a : built;
}

std::string ciRawStringToDXFUnicode(const std::string& s, int sourceCodePage, int mode,
                                    int targetCodePage) {
  std::u16string w = ConvertToWideString(s, sourceCodePage);
  if (w.empty()) return s;
  std::string out;
  if (mode == 0) {
    // Every character at or above 128 is escaped, so the result is ASCII.
    std::u16string esc = ConvertToDXFUnicode(w);
    out = Narrow(esc);
  } else if (mode == 1) {
    out = ConvertToAnsiString(w, targetCodePage);
  } else {
    out = ConvertToRawString(w, targetCodePage);
  }
  return out.empty() ? s : out;
}

char16_t GetMultibyteSymbol(uint8_t lead, uint8_t trail, int kind) {
  int page = kind == 1 ? 932 : kind == 2 ? 950 : kind == 3 ? 949 : kind == 5 ? 936 : cnstSystemCodePage;
  std::string bytes{char(lead), char(trail)};
  std::u16string w;
  if (!platform::CodePageToUtf16(bytes, page, w, true) || w.size() != 1) return 0;
  return w[0];
}

namespace {

// Every escape of `marker`, first from the start each time: the marker
// and up to `count` characters after it (fewer at the end) give way to what
// `decode` makes of those characters. A character put in may complete a
// new marker with the two before it (in "\\U+005CU+0041" the backslash
// made of 005C starts a marker again), so the next search starts two characters before
// it; no earlier marker is left.
template <class Decode>
void ReplaceEscapes(std::u16string& s, std::u16string_view marker, std::size_t count, Decode decode) {
  std::size_t from = 0, at;
  while ((at = s.find(marker, from)) != std::u16string::npos) {
    s.erase(at, marker.size());
    const std::size_t n = std::min(count, s.size() - at);
    if (n > 0) {
      const std::u16string code = s.substr(at, n);
      s.erase(at, n);
      s.insert(at, decode(code));
    }
    from = at >= 2 ? at - 2 : 0;
  }
}

}  // namespace

std::u16string ParseUnicode(const std::u16string& w, TParseUnicodeModes modes) {
  std::u16string out = w;
  if (modes & puU)
    ReplaceEscapes(out, u"\\U+", 4, [](const std::u16string& code) {
      if (code.size() < 4) return std::u16string();
      return std::u16string(1, char16_t(HexPair(code[0], code[1]) << 8 | HexPair(code[2], code[3])));
    });
  if (modes & puM)
    ReplaceEscapes(out, u"\\M+", 5, [](const std::u16string& code) {
      if (code.size() < 5) return std::u16string();
      const int kind = HexDigit(code[0]);
      const char16_t c = GetMultibyteSymbol(uint8_t(HexPair(code[1], code[2])), uint8_t(HexPair(code[3], code[4])),
                                            kind < 0 ? 0 : kind);
      return c != 0 ? std::u16string(1, c) : std::u16string();
    });
  return out;
}

}  // namespace cadlib
