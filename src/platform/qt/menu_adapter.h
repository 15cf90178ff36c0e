#pragma once
// Main menus as a QMenuBar and pop-up menus as a QMenu, rebuilt from the
// component tree whenever it changes; choosing an entry clicks the item.
class QMainWindow;

namespace platform {
class Form;
class MainMenu;
class PopupMenu;
}  // namespace platform

namespace platform::qt {

/// Mirrors `menu` (or none) into the window's menu bar. The menu of the
/// form's WindowMenu item lists the form's MDI children below its items
/// each time it opens (the active one checked; choosing one restores and
/// activates it).
void SyncMenuBar(QMainWindow& window, MainMenu* menu, Form* form = nullptr);
/// Shows a pop-up menu at a screen point (installed as its popup hook).
void ShowPopupMenu(PopupMenu& menu, int x, int y);

}  // namespace platform::qt
