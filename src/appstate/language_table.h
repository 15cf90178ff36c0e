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
const char* GetLangTextPtr(int id, std::string_view fallback = {});

}  // namespace qz
