#pragma once
// Hints of two parts and the hint under the pointer. A control's hint may
// hold a short and a long part, "short|long" ("保存|現在のファイルを保存"):
// its pop-up shows the short part, the status bar the long one. The
// widgetset sets the application's hint to the long part of the control the
// pointer enters (and clears it when it leaves); the program shows it where
// it likes (the main window: across its status bar).
#include <functional>
#include <string>
#include <string_view>

namespace platform {

/// The parts of a hint, split at its first "|" character (a double-byte
/// character's second byte is never taken for one): the short part is what
/// stands before it, the long part what follows; a hint without one is both.
std::string GetShortHint(std::string_view hint);
std::string GetLongHint(std::string_view hint);

/// The long part of the hint of the control under the pointer ("" when it
/// has none). A change calls the handler set with SetOnApplicationHint.
const std::string& ApplicationHint();
void SetApplicationHint(const std::string& hint);
void SetOnApplicationHint(std::function<void()> handler);
/// No hint and no handler (Application::Reset does this).
void ResetApplicationHint();

}  // namespace platform
