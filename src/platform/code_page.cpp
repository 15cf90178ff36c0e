#include "platform/code_page.h"

#include <iconv.h>

#include "platform/iconv_cache.h"

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

std::string IconvName(int codePage) {
  switch (codePage) {
    case 65001: return "UTF-8";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    default: return codePage > 0 ? "CP" + std::to_string(codePage) : std::string();
  }
}

// Runs one conversion; on an unconvertible or invalid sequence either fails
// (`strict`) or appends `bad` and skips `unit` input bytes.
bool Run(const std::string& to, const std::string& from, const char* in, size_t left,
         std::string& out, bool strict, std::string_view bad, size_t unit) {
  out.clear();
  if (to.empty() || from.empty()) return false;
  iconv_t cd = CachedIconv(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* src = const_cast<char*>(in);
  char buf[1024];
  bool ok = true;
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, size_t(dst - buf));
    if (r != size_t(-1)) {
      // glibc counts irreversible conversions; with a plain target they do not happen.
      continue;
    }
    if (errno == E2BIG) continue;
    if (strict) {
      ok = false;
      break;
    }
    out.append(bad);
    size_t skip = unit;
    if (unit == 2 && left >= 4) {
      // A whole surrogate pair is one character.
      unsigned hi = static_cast<unsigned char>(src[0]) | static_cast<unsigned char>(src[1]) << 8;
      if (hi >= 0xD800 && hi <= 0xDBFF) skip = 4;
    }
    if (skip > left) skip = left;
    src += skip;
    left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  if (ok) {
    char* dst = buf;
    size_t room = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &room);
    out.append(buf, size_t(dst - buf));
  }
  if (!ok) out.clear();
  return ok;
}

}  // namespace

bool Utf16ToCodePage(std::u16string_view text, int codePage, std::string& out, bool strict) {
  std::string bytes(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = char(text[i] & 0xFF);
    bytes[2 * i + 1] = char(text[i] >> 8);
  }
  return Run(IconvName(codePage), "UTF-16LE", bytes.data(), bytes.size(), out, strict, "?", 2);
}

bool CodePageToUtf16(std::string_view bytes, int codePage, std::u16string& out, bool strict) {
  out.clear();
  std::string raw;
  // U+FFFD in UTF-16LE.
  if (!Run("UTF-16LE", IconvName(codePage), bytes.data(), bytes.size(), raw, strict,
           std::string_view("\xFD\xFF", 2), 1))
    return false;
  out.resize(raw.size() / 2);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = char16_t(static_cast<unsigned char>(raw[2 * i]) |
                      static_cast<unsigned char>(raw[2 * i + 1]) << 8);
  return true;
}

}  // namespace platform
