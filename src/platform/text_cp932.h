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

/// CP932 bytes to UTF-8. Bytes that are not valid CP932 become U+FFFD; never fails.
std::string Cp932ToUtf8(std::string_view cp932);

/// UTF-8 to CP932. Characters CP932 lacks and invalid UTF-8 sequences become "?".
std::string Utf8ToCp932(std::string_view utf8);

/// A Japanese literal written in UTF-8 in source, as CP932 bytes:
/// `Jp("オペレーションエラー")`.
std::string Jp(std::string_view utf8);

}  // namespace platform
