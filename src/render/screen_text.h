#pragma once
// Texts on screen: fixed-height labels, the one-line texts of the display
// list and of title frames, text elements and multi-line text elements.
// Texts are CP932 and measured in bytes; layout never asks the font for
// widths. A text too small or too large for real glyphs, or drawn in XOR,
// shows its outline box. Positions are drawing coordinates, angles radians.
#include <string_view>

namespace qz {

class TMDIChild;

/// Screen text of a fixed pixel height beside (x, y), bottom-left aligned.
void DrawLabel(TMDIChild& window, double x, double y, int pixelHeight, int paletteIndex,
               std::string_view text);
/// One-line text of a display-list entry; size in paper millimetres.
bool DrawBufText(TMDIChild& window, double x, double y, double angle, double size,
                 std::string_view text, bool italic);
/// A text element; an empty font name takes the settings' font.
bool DrawTextElement(TMDIChild& window, double x, double y, double angle, double size,
                     std::string_view text, std::string_view fontName, bool italic);
/// A multi-line text element; (x, y) is its top-left corner; alignment 0
/// left, 1 centre, 2 right. The angle is not used on screen.
bool DrawMultiTextElement(TMDIChild& window, double x, double y, double angle, double size,
                          std::string_view text, std::string_view fontName, int longestLine,
                          int lineCount, int alignment, bool italic);

}  // namespace qz
