#include "platform/input_method.h"

#include <map>
#include <string>

#include "platform/control.h"

namespace platform {
namespace {

// The controls with the input method off, by address and name (a control
// made later at a freed address under another name is not taken for it).
std::map<const Control*, std::string>& OffControls() {
  static std::map<const Control*, std::string> off;
  return off;
}

}  // namespace

void SetInputMethodOff(Control& c, bool off) {
  if (off)
    OffControls()[&c] = c.Name();
  else
    OffControls().erase(&c);
  if (c.Peer()) c.Peer()->Sync(c);
}

bool InputMethodOff(const Control& c) {
  const auto it = OffControls().find(&c);
  return it != OffControls().end() && it->second == c.Name();
}

}  // namespace platform
