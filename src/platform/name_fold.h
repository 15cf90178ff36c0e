#pragma once

#include <string_view>

namespace platform {

// A code point's simple case folding (ASCII and the rest of Unicode).
char32_t FoldCase(char32_t c);

// Whether two UTF-8 names are the same ignoring case: character by
// character under FoldCase. A byte that is no part of a well-formed
// character matches only the same byte.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
