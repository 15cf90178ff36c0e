#pragma once
// Virtual-key codes and shortcuts (key code | scShift | scCtrl | scAlt).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/events.h"

namespace platform {

enum : std::uint16_t {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
  VK_PAUSE = 0x13, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
  VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  // '0'..'9' and 'A'..'Z' are their ASCII codes.
  VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11,
  VK_F12,
  // Punctuation keys of the Japanese keyboard layout.
  VK_OEM_1 = 0xBA,       ///< ':' (JIS)
  VK_OEM_PLUS = 0xBB,    ///< ';' (JIS)
  VK_OEM_COMMA = 0xBC,   ///< ','
  VK_OEM_MINUS = 0xBD,   ///< '-'
  VK_OEM_PERIOD = 0xBE,  ///< '.'
  VK_OEM_2 = 0xBF,       ///< '/'
  VK_OEM_3 = 0xC0,       ///< '@' (JIS)
  VK_OEM_4 = 0xDB,       ///< '['
  VK_OEM_5 = 0xDC,       ///< '\' (yen)
  VK_OEM_6 = 0xDD,       ///< ']'
  VK_OEM_7 = 0xDE,       ///< '^' (JIS)
  VK_OEM_102 = 0xE2,     ///< '\' (underscore key)
};

using ShortCut = std::uint16_t;
constexpr std::uint16_t scShift = 0x2000;
constexpr std::uint16_t scCtrl = 0x4000;
constexpr std::uint16_t scAlt = 0x8000;
constexpr std::uint16_t scNone = 0;

/// The shortcut of a key with the Shift, Ctrl and Alt bits of `shift`.
ShortCut MakeShortCut(std::uint16_t key, ShiftState shift);
/// "Ctrl+Alt+A", "F12", "Shift+Ctrl+X", "Ctrl+;" ... (English key names);
/// an empty or unknown text gives 0.
ShortCut TextToShortCut(std::string_view text);
/// The text TextToShortCut reads back ("Ctrl+Alt+A"); 0 gives "".
std::string ShortCutToText(ShortCut shortcut);

}  // namespace platform
