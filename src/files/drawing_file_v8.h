#pragma once
// The version-8 drawing file (".ra8", magic "QZDRAW V8"): header, pages with
// their layers and every live element. Write, read into a new drawing
// window, and merge into an open one.
#include <string_view>

#include "platform/safe_save.h"

namespace qz {

class TMDIChild;

/// Writes the drawing to `path`. The bytes go to a temporary file that then
/// replaces `path`, so a failed save leaves the previous file as it was.
/// Sets the header version to 7; clears Modified unless `backup` (the
/// automatic backup leaves the drawing marked modified). Returns 1, or 0
/// after "保存に失敗しました！" when the file cannot be written.
int WriteDrawingV8(TMDIChild& doc, std::string_view path, bool backup = false, std::string* failure = nullptr);
/// The same to a target checked once before (see platform::SaveTarget).
int WriteDrawingV8(TMDIChild& doc, const platform::SaveTarget& target, bool backup = false,
                   std::string* failure = nullptr);

/// Reads `path` into `doc`, a drawing window just made for it. Returns 1 on
/// success. Returns 0 with a message when the file cannot be opened, has
/// the wrong magic or is damaged (ends inside a record, holds impossible
/// lengths or counts, has no page); the drawing is then as it was before.
int ReadDrawingV8(TMDIChild& doc, std::string_view path);

/// Appends the pages and elements of `path` to the open drawing `doc`
/// (pages after the existing ones, elements ungrouped). 1 on success; 0 with
/// a message on the failures of ReadDrawingV8, leaving `doc` unchanged.
int MergeDrawingV8(TMDIChild& doc, std::string_view path);

}  // namespace qz
