#pragma once
// Lookup in the main window's language table (filled by
// TMainForm::LoadLanguageFile). A linear scan; the first entry of an id wins.
#include <string>
#include <string_view>

namespace qz {

class TMainForm;

/// The text of `id` (CP932), or "***" when no entry has it (also when
/// `form` is null). `fallback` is accepted and never used.
std::string GetLangText(TMainForm* form, int id, std::string_view fallback = {});
/// The same lookup as a pointer into the table (never null; an empty text
/// gives ""), valid while the table is unchanged; "***" when missing.
const char* GetLangTextPtr(TMainForm* form, int id, std::string_view fallback = {});

}  // namespace qz
