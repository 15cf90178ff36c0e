#include "platform/keys.h"

#include <cctype>
#include <cstring>

namespace platform {

namespace {
struct KeyName {
  std::uint16_t key;
  const char* name;
};
const KeyName kNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},       {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"},   {VK_NEXT, "PgDn"},    {VK_END, "End"},
    {VK_HOME, "Home"},  {VK_LEFT, "Left"},     {VK_UP, "Up"},        {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},  {VK_INSERT, "Ins"},    {VK_DELETE, "Del"},   {VK_OEM_1, ":"},
    {VK_OEM_PLUS, ";"}, {VK_OEM_COMMA, ","},   {VK_OEM_MINUS, "-"},  {VK_OEM_PERIOD, "."},
    {VK_OEM_2, "/"},    {VK_OEM_3, "@"},       {VK_OEM_4, "["},      {VK_OEM_5, "\\"},
    {VK_OEM_6, "]"},    {VK_OEM_7, "^"},       {VK_OEM_102, "_"},    {VK_MULTIPLY, "Num *"},
    {VK_ADD, "Num +"},  {VK_SUBTRACT, "Num -"}, {VK_DIVIDE, "Num /"}, {VK_DECIMAL, "Num ."},
};

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::uint16_t KeyFromName(std::string_view name) {
  if (name.size() == 1) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::uint16_t>(c);
  }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    bool digits = true;
    for (std::size_t i = 1; i < name.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) digits = false;
      else n = n * 10 + (name[i] - '0');
    }
    if (digits && n >= 1 && n <= 12) return static_cast<std::uint16_t>(VK_F1 + n - 1);
  }
  for (const auto& k : kNames)
    if (EqualNoCase(name, k.name)) return k.key;
  return 0;
}
}  // namespace

ShortCut MakeShortCut(std::uint16_t key, ShiftState shift) {
  if (key == 0 || key > 0xFF) return 0;
  ShortCut s = key;
  if (shift & ssShift) s |= scShift;
  if (shift & ssCtrl) s |= scCtrl;
  if (shift & ssAlt) s |= scAlt;
  return s;
}

ShortCut TextToShortCut(std::string_view text) {
  ShortCut mods = 0;
  for (;;) {
    std::size_t plus = text.find('+');
    // A trailing "+" key ("Ctrl++") or a lone "+" is not a separator.
    if (plus == std::string_view::npos || plus == 0 || plus + 1 >= text.size()) break;
    std::string_view mod = text.substr(0, plus);
    if (EqualNoCase(mod, "Ctrl")) mods |= scCtrl;
    else if (EqualNoCase(mod, "Shift")) mods |= scShift;
    else if (EqualNoCase(mod, "Alt")) mods |= scAlt;
    else break;
    text.remove_prefix(plus + 1);
  }
  std::uint16_t key = KeyFromName(text);
  return key ? static_cast<ShortCut>(key | mods) : 0;
}

std::string ShortCutToText(ShortCut shortcut) {
  std::uint16_t key = shortcut & 0xFF;
  if (!key) return "";
  std::string out;
  if (shortcut & scShift) out += "Shift+";
  if (shortcut & scCtrl) out += "Ctrl+";
  if (shortcut & scAlt) out += "Alt+";
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return out + static_cast<char>(key);
  if (key >= VK_F1 && key <= VK_F12) return out + "F" + std::to_string(key - VK_F1 + 1);
  for (const auto& k : kNames)
    if (k.key == key) return out + k.name;
  return "";
}

}  // namespace platform
