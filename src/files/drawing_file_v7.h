#pragma once
// The version-7 drawing file (".RO7", magic "QZDRAW V7"): the version-8
// layout with 20-byte tag blocks and element headers, no groups, and the
// element kinds up to 39.
#include <string_view>

#include "platform/safe_save.h"

namespace qz {

class TMDIChild;

/// Writes the drawing as version 7 (running dimensions become baseline
/// dimensions, multi-line texts one text per line, kinds above 39 are left
/// out). Written through a temporary file. 1, or 0 after "保存に失敗しました！".
int WriteDrawingV7(TMDIChild& doc, std::string_view path, bool backup = false, std::string* failure = nullptr);
/// The same to a target checked once before (see platform::SaveTarget).
int WriteDrawingV7(TMDIChild& doc, const platform::SaveTarget& target, bool backup = false,
                   std::string* failure = nullptr);

/// Reads a version-7 file into a new drawing window; on success the caption
/// becomes the path with ".RA8" and the drawing is marked modified. 0 with a
/// message on failure, the drawing unchanged.
int ReadDrawingV7(TMDIChild& doc, std::string_view path);

}  // namespace qz
