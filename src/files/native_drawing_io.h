#pragma once
// Reading and writing of the native drawing files of versions 8 and 7,
// which differ only in their tag and header sizes and in the kinds they
// hold. The public entry points are in drawing_file_v8.h and drawing_file_v7.h.
#include <cstddef>
#include <string_view>

#include "platform/safe_save.h"

namespace platform {
class BinaryReader;
class BinaryWriter;
}  // namespace platform

namespace qz {

class TMDIChild;

enum class NativeVersion { V8, V7 };

/// Writes `doc` in `version` to `path` through a temporary file, streamed.
/// A failure is said in a box, or (a backup) given in `failure` (why, or
/// empty when no reason is known) for the caller to tell.
int WriteNativeDrawing(TMDIChild& doc, std::string_view path, NativeVersion version, bool backup,
                       std::string* failure = nullptr);
/// The same to a target checked once before (see platform::SaveTarget).
int WriteNativeDrawing(TMDIChild& doc, const platform::SaveTarget& target, NativeVersion version, bool backup,
                       std::string* failure = nullptr);

/// The bytes of the file WriteNativeDrawing writes, into `out`.
void FormatNativeDrawing(const TMDIChild& doc, NativeVersion version, platform::BinaryWriter& out);

/// Reads `path` into `doc`: a new drawing (`merge` false) or appended to the
/// open one (`merge` true, version 8 only). Nothing changes on failure.
int ReadNativeDrawing(TMDIChild& doc, std::string_view path, NativeVersion version, bool merge);

/// Reads a page section (tag blocks of `tagSize` bytes) and appends its
/// pages to `doc`, each not shown, with its layers shown. False when the
/// section ends early or a page has no layer.
bool ReadPageSection(platform::BinaryReader& in, TMDIChild& doc, std::size_t tagSize);

}  // namespace qz
