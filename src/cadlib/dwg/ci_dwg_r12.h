#pragma once
// DWG files of the old record format (R2.10 to R12: "AC2.10" to "AC1009"):
// the header with its section offsets and table descriptors, the table
// records (block records, layers, line types), the entity section and the
// block section. Like the newer reader it hands the drawing on as binary
// DXF groups.
#include <string>

#include "cadlib/base/ci_dwg_codes.h"

namespace cadlib {

/// Decodes an R9-R12 DWG file (`v` is acR09, acR10 or acR12) into binary
/// DXF. Raises EdwgError when the header or a table lies outside the file.
std::string DwgR12ToBinaryDxf(const std::string& data, TciDWGVersion v);

}  // namespace cadlib
