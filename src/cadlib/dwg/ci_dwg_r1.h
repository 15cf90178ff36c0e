#pragma once
// DWG files of the first releases ("AC1.40"): a fixed header (the layer
// colours among its values) and one section of entity records that carry
// no length: a 16-bit type (negative: erased), a 16-bit layer number and
// the fields of the type. Blocks are defined inline (BLOCK ... ENDBLK) and
// REPEAT ... ENDREP repeats the records between them in rows and columns.
// Like the other DWG readers it hands the drawing on as binary DXF groups.
#include <string>

namespace cadlib {

/// True when the data start with the version text of these files.
bool IsDwgR1(const std::string& data);

/// Decodes such a file into binary DXF. Raises EdwgError when the entity
/// section lies outside the file or a record is of a type it does not know
/// (the records carry no length, so nothing behind it can be found).
std::string DwgR1ToBinaryDxf(const std::string& data);

}  // namespace cadlib
