#include "render/dim_working_sizes.h"

#include "document/mdi_child.h"
#include "shell/config_dlg.h"

namespace qz {

void ScaleDimSettings(TMDIChild& window, double scale) {
  // The [DIM] defaults stand in when no settings store exists.
  double arrow_len = 2.5, arrow_width = 1.0, dot_dia = 2.0, out_len = 5.0, over_len = 2.0,
         space = 1.0, text_shift = 0.5, char_size = 3.2;
  if (ConfigDlg) {
    arrow_len = ConfigDlg->ArrowLen;
    arrow_width = ConfigDlg->ArrowWidth;
    dot_dia = ConfigDlg->DimDotDia;
    out_len = ConfigDlg->DimOutLen;
    over_len = ConfigDlg->DimOverLen;
    space = ConfigDlg->DimSpace;
    text_shift = ConfigDlg->DimTextShift;
    char_size = ConfigDlg->DimCharSize;
  }
  auto& s = window.DimWorkingSizes;
  s[DWS_ARROW_LENGTH] = arrow_len * scale;
  s[DWS_ARROW_HALF_WIDTH] = arrow_width * scale / 2;
  s[DWS_DOT_RADIUS] = dot_dia * scale / 2;
  s[DWS_EXTENSION_LENGTH] = out_len * scale;
  s[DWS_OVERSHOOT] = over_len * scale;
  s[DWS_GAP] = space * scale;
  s[DWS_TEXT_SHIFT] = text_shift * scale;
  s[DWS_HALF_CHAR_HEIGHT] = char_size * scale / 2;
  s[DWS_CHAR_SIZE] = char_size;
  s[DWS_DEVIATION_SIZE] = 0.666 * char_size;
}

}  // namespace qz
