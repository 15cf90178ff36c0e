#pragma once
// The program's texts for tests: one fragment of data/lang (the UTF-8 source
// of the language file, "<hex id> <text>" a line) read into a message table
// in CP932, as the program holds them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qz::testing {

/// Id and CP932 text of every entry in data/lang/<fragment>.txt, in file
/// order; comment lines ("//") and short lines are left out. A missing
/// fragment fails the calling test.
std::vector<std::pair<std::int32_t, std::string>> LanguageTexts(const std::string& fragment);

/// Appends the fragment's entries to a message table of {id, text} rows.
template <class Table>
void LoadLanguageTexts(Table& table, const std::string& fragment) {
  for (auto& [id, text] : LanguageTexts(fragment)) table.push_back({id, std::move(text)});
}

}  // namespace qz::testing
