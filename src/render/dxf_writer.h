#pragma once
// The DXF writer: the current page of a drawing as a text DXF file of
// version AC1006. Simple elements become entities directly; symbols,
// dimensions, annotations and marks go through their display-list
// expansion, as on the screen.
#include <string>

#include "platform/safe_save.h"

namespace qz {

class TMDIChild;

/// The settings of section CONVERT the writer reads.
struct DxfExportSettings {
  bool WriteTitle = true;     ///< DxfWriteTitle: the page's title frame first
  double TextFactor = 1.0;    ///< DxfTextFactor: factor on every text height
  bool EllipseToLine = true;  ///< DxfEllipseToLine: ellipses as 1-degree LINEs
};

/// DXF colour number of a pen (pen 0 and unknown pens: 8).
int DxfColorNumber(int pen);
/// Line-type name of a line type (group 6).
const char* DxfLineTypeName(int lineType);

/// The whole file as text (CR LF line ends).
std::string DxfFileText(TMDIChild& doc, const DxfExportSettings& settings);

/// Writes DxfFileText to `path` through a temporary file and a rename, so a
/// failed write leaves an existing file whole (and no temporary file);
/// false when it failed, with the system's error number in `error` when
/// one is known (0 when not).
/// The target is checked here, or was checked once before by the caller
/// (the overload of a platform::SaveTarget), which has then acted on the
/// answer already.
bool ExportDxf(TMDIChild& doc, const platform::SaveTarget& target, const DxfExportSettings& settings,
               int* error = nullptr);
bool ExportDxf(TMDIChild& doc, const std::string& path, const DxfExportSettings& settings,
               int* error = nullptr);

}  // namespace qz
