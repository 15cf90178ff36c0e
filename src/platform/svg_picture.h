#pragma once
// Pictures drawn from SVG sources (the tool buttons' pictures): an SVG text
// rendered at a given size onto a background colour.
#include <string_view>

#include "platform/bitmap.h"

namespace platform {

/// Renders `svg` scaled to `width` x `height` pixels over `background`
/// (0x00BBGGRR) into `out`. False (and `out` untouched) when the text is not
/// an SVG picture that can be drawn, or when there is no window system (no
/// GUI application: headless runs show no pictures).
bool RenderSvgPicture(std::string_view svg, int width, int height, TColor background, Bitmap& out);

}  // namespace platform
