#pragma once
// What the conversion tools' dialogs share: reading a number box, the pen
// of new lines, and the panel's points and lines written as the element
// clipboard file.
#include <string_view>

#include "appstate/text_utils.h"

namespace qz {

class TCADPanel;

/// The pen of new lines: the main window's colour, or the AutoPenLine
/// setting when the colour is AUTO.
int ToolLinePen();

/// Writes the panel's points and lines, in order and multiplied by `scale`,
/// as "DERO8.DAT" in pen `pen` (other entity kinds are passed over). False
/// when the file cannot be written.
bool WritePanelClipboardFile(const TCADPanel& panel, double scale, int pen);

}  // namespace qz
