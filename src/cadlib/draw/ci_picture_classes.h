#pragma once
// The picture class of a drawing file by its extension: the one place that
// knows every reader of the library (DXF, DWG, DWF and W2D pictures).

#include <memory>
#include <string>

#include "cadlib/dxf/ci_dxf_reader.h"

namespace cadlib {

/// The picture class registered for a file's extension (".dxf" in any
/// letter case); EInvalidGraphic for any other.
std::unique_ptr<TciCADImage> CreateCADImageFor(const std::string& path);

}  // namespace cadlib
