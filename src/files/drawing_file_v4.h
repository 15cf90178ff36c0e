#pragma once
// The version-4 drawing file (".DO4", magic "QZDRAW V4"): 4-byte element
// tags, single-precision annotation coordinates, no layers. Read through
// the element adders; written with curves and hatchings broken into lines.
#include <string_view>

#include "platform/safe_save.h"

namespace qz {

class TMDIChild;

/// Writes the drawing as version 4 through a temporary file. 1, or 0 after
/// "保存に失敗しました。" when the file cannot be written. Modified is not touched.
int WriteDrawingV4(TMDIChild& doc, std::string_view path);
/// The same to a target checked once before (see platform::SaveTarget).
int WriteDrawingV4(TMDIChild& doc, const platform::SaveTarget& target);

/// Reads a version-4 file into a new drawing window. 1 on success; 0 when
/// the file cannot be opened (no message), has the wrong magic (a beep) or
/// is damaged (a message); the drawing is then as it was before.
int ReadDrawingV4(TMDIChild& doc, std::string_view path);

}  // namespace qz
