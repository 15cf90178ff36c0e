#pragma once
// CP932 (Shift-JIS) text helpers. Text inside the system is CP932 bytes in
// std::string; conversion to UTF-8 happens only at the edges (widgets, paths,
// standard output).
#include <string>
#include <string_view>

namespace platform {

/// True for a CP932 lead byte (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

/// Searches, replacements and cuts in CP932 text walk it character by
/// character: a lead byte takes its trail byte along, and a trail byte can
/// equal an ASCII or half-width katakana byte (0xDF "ﾟ" is the second byte
/// of 午, 近, 過 …). These only match where a character starts.

/// The byte offset of the first `pattern` in `text` that starts on a
/// character at or after byte `from`; npos when there is none (or the
/// pattern is empty).
std::size_t Cp932Find(std::string_view text, std::string_view pattern, std::size_t from = 0);

/// The byte offset of the last `pattern` in `text` that starts on a
/// character; npos when there is none.
std::size_t Cp932RFind(std::string_view text, std::string_view pattern);

/// Replaces every `pattern` found by Cp932Find, from the start, going on
/// after each replacement (a replacement that holds the pattern is not
/// searched again).
void Cp932ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement);

/// The text before the first `pattern` (all of it when there is none).
std::string Cp932Before(std::string_view text, std::string_view pattern);

/// CP932 bytes to UTF-8. Bytes that are not valid CP932 become U+FFFD; never fails.
std::string Cp932ToUtf8(std::string_view cp932);

/// UTF-8 to CP932. Characters CP932 lacks and invalid UTF-8 sequences become "?".
std::string Utf8ToCp932(std::string_view utf8);

/// A Japanese literal written in UTF-8 in source, as CP932 bytes:
/// `Jp("オペレーションエラー")`.
std::string Jp(std::string_view utf8);

}  // namespace platform
