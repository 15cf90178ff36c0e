#pragma once
// Texts of the program's own (ids from 0xF10000 on, data/lang/window-texts.txt)
// where no other text id gives one.
#include <string>
#include <string_view>

namespace qz {

/// The language file's entry of `id`, else `utf8` in CP932, so that a window
/// built without the file still reads Japanese.
std::string OwnLangText(int id, std::string_view utf8);

}  // namespace qz
