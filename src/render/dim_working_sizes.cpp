#include "render/dim_working_sizes.h"

#include "document/mdi_child.h"
#include "appstate/settings_state.h"

namespace qz {

void ScaleDimSettings(TMDIChild& window, double scale) {
  // Without a settings store the [DIM] defaults stand in (Settings()).
  const SettingsState& cfg = Settings();
  const double arrow_len = cfg.ArrowLen, arrow_width = cfg.ArrowWidth, dot_dia = cfg.DimDotDia,
               out_len = cfg.DimOutLen, over_len = cfg.DimOverLen, space = cfg.DimSpace,
               text_shift = cfg.DimTextShift, char_size = cfg.DimCharSize;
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
