#pragma once
// Main menus as a QMenuBar and pop-up menus as a QMenu, rebuilt from the
// component tree whenever it changes; choosing an entry clicks the item.
class QMainWindow;

namespace platform {
class MainMenu;
class PopupMenu;
}  // namespace platform

namespace platform::qt {

/// Mirrors `menu` (or none) into the window's menu bar.
void SyncMenuBar(QMainWindow& window, MainMenu* menu);
/// Shows a pop-up menu at a screen point (installed as its popup hook).
void ShowPopupMenu(PopupMenu& menu, int x, int y);

}  // namespace platform::qt
