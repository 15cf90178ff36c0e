#pragma once
// Lookup in the main window's language table (filled by
// MainWindowState::LoadLanguageFile). A linear scan; the first entry of an
// id wins.
#include <string>
#include <string_view>

namespace qz {

class MainWindowState;

/// The text of `id` (CP932), or "***" when no entry has it (also when
/// `form` is null). `fallback` is accepted and never used.
std::string GetLangText(const MainWindowState* form, int id, std::string_view fallback = {});
/// The same lookup as a pointer into the table (never null; an empty text
/// gives ""), valid while the table is unchanged; "***" when missing.
const char* GetLangTextPtr(const MainWindowState* form, int id, std::string_view fallback = {});
/// The same lookups in the installed main window's table ("***" without one).
std::string GetLangText(int id, std::string_view fallback = {});
/// A text of the program's own (ids from 0xF10000 on): the language file's
/// entry, else `utf8` in CP932, so that a window built without the file
/// still reads Japanese.
std::string OwnLangText(int id, std::string_view utf8);
const char* GetLangTextPtr(int id, std::string_view fallback = {});

}  // namespace qz
