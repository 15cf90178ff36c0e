#include "platform/text_cp932.h"

#include <iconv.h>

#include "platform/iconv_cache.h"

#include <cerrno>
#include <mutex>

namespace platform {
namespace {

// One iconv conversion, restartable after invalid input: `bad` is what an
// unconvertible or invalid sequence becomes, `skip` how many input bytes it eats.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view bad, bool from_cp932) {
  iconv_t cd = CachedIconv(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.reserve(in.size() * 3 / 2 + 4);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buf[1024];
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: replace one character and go on.
    out.append(bad);
    size_t skip = 1;
    auto c = static_cast<unsigned char>(*src);
    if (from_cp932) {
      // A lead byte eats the byte after it only when that can be a second
      // byte (0x40-0x7E, 0x80-0xFC); else the next byte is read on its own,
      // so an ASCII character after a stray lead byte is kept.
      auto t = left >= 2 ? static_cast<unsigned char>(src[1]) : 0;
      if (IsLeadByte(c) && left >= 2 && t >= 0x40 && t <= 0xFC && t != 0x7F) skip = 2;
    } else {
      // Skip a whole UTF-8 sequence when its head is well-formed.
      size_t n = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3
               : (c >= 0xF0 && c <= 0xF4) ? 4 : 1;
      skip = 1;
      while (skip < n && skip < left && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
    }
    src += skip;
    left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* dst = buf;
  size_t room = sizeof buf;
  iconv(cd, nullptr, nullptr, &dst, &room);
  out.append(buf, static_cast<size_t>(dst - buf));
  return out;
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", true);
}

std::string Utf8ToCp932(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return Convert("CP932", "UTF-8", utf8, "?", false);
}

std::string Jp(std::string_view utf8) { return Utf8ToCp932(utf8); }

std::size_t Cp932Find(std::string_view text, std::string_view pattern, std::size_t from) {
  if (pattern.empty()) return std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    if (i >= from && text.compare(i, pattern.size(), pattern) == 0) return i;
    i += IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }
  return std::string_view::npos;
}

std::size_t Cp932RFind(std::string_view text, std::string_view pattern) {
  std::size_t last = std::string_view::npos;
  for (std::size_t at = Cp932Find(text, pattern); at != std::string_view::npos;
       at = Cp932Find(text, pattern, at + 1))
    last = at;
  return last;
}

void Cp932ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
  for (std::size_t at = Cp932Find(text, pattern); at != std::string::npos;
       at = Cp932Find(text, pattern, at + replacement.size()))
    text.replace(at, pattern.size(), replacement);
}

std::string Cp932Before(std::string_view text, std::string_view pattern) {
  return std::string(text.substr(0, Cp932Find(text, pattern)));
}

}  // namespace platform
