#pragma once
// The drawing window's mouse and keyboard: the six form handlers that turn
// input into command events, view changes (pan, wheel zoom, keys) and
// feedback (cross-hair, pick highlight, cursor coordinates), plus the
// window's single-key shortcut actions (ActionList1) and its pop-up menu
// (PopupMenu1). One DrawingInput belongs to each open drawing window; the
// window that shows the drawing forwards its events here. Key and button
// state travel with each event: while a mouse press, release or key is
// handled, its keys are the command protocol's CurrentEventKeys().
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/actions.h"
#include "platform/component.h"
#include "platform/events.h"
#include "platform/menus.h"

namespace qz {

class TMDIChild;

/// One row of the shortcut table.
struct ShortCutEntry {
  const char* ActionName;
  std::uint16_t ShortCut;  ///< virtual key, + 0x2000 for Shift; 0 none
  int TabIndex;            ///< command tab, -1 none
  const char* ButtonName;  ///< the tool button started ("" none)
  bool Always;             ///< enabled whatever KbdShortCutButton says
};

class DrawingInput : public platform::Component {
 public:
  /// Builds ActionList1 and PopupMenu1 for `window` and registers the pair
  /// among the open drawing windows.
  explicit DrawingInput(TMDIChild& window);
  ~DrawingInput() override;
  const char* ClassName() const override { return "TDrawingInput"; }

  TMDIChild& Window;
  platform::ActionList* ActionList1;
  platform::PopupMenu* PopupMenu1;
  /// Whether the window is the active form (only it takes mouse moves).
  bool Active = true;
  /// Whether the window's size changed since its page was last repainted:
  /// mouse moves over it wait for that repaint. Each window keeps its own,
  /// so that a window the window system does not paint (hidden behind a
  /// maximised one) never holds up the moves over another.
  bool AwaitsRepaint = false;
  /// Client area in pixels.
  int ClientWidth = 800;
  int ClientHeight = 600;
  /// Where the last pop-up menu was opened (client pixels), -1 none.
  int PopupX = -1;
  int PopupY = -1;

  // ---- the form handlers
  void FormMouseMove(platform::ShiftState shift, int X, int Y);
  void FormMouseDown(platform::MouseButton button, platform::ShiftState shift, int X, int Y);
  void FormMouseUp(platform::MouseButton button, platform::ShiftState shift, int X, int Y);
  /// MousePos in client pixels.
  void FormMouseWheel(platform::ShiftState shift, int wheelDelta, int X, int Y);
  void FormKeyDown(std::uint16_t& key, platform::ShiftState shift);
  void FormKeyPress(char& key);
  /// A key as the window receives it: an enabled shortcut action takes it,
  /// anything else goes on to FormKeyDown.
  void KeyDown(std::uint16_t key, platform::ShiftState shift);

  // ---- shortcuts and pop-up menu
  void AcShortCutExecute(platform::Component* sender);
  /// Enables or disables the 27 switched actions.
  void EnableShortCutActions(bool enabled);
  void EndItemClick(platform::Component* sender);
  void SpoideItemClick(platform::Component* sender);
  void LineTypeItem0Click(platform::Component* sender);
  void WidthItem1Click(platform::Component* sender);
  void ColorItemAClick(platform::Component* sender);
  /// Opens PopupMenu1 at a client point (at that point's place on the
  /// screen) after setting the submenu images.
  void ShowPopupMenu(int X, int Y);
  /// Maps a client point of the window to the screen; set by the window
  /// that shows the drawing (none: the point is taken as it is).
  std::function<platform::TPoint(platform::TPoint)> ClientToScreen;
  /// The action or menu item of that name, or null.
  platform::Action* FindAction(const char* name) const;
  platform::MenuItem* FindItem(const char* name) const;

  /// Sends `event` to the command: CommandStep, or InputState for a
  /// waiting script when `scriptCode` is set.
  void SendEvent(int event, bool scriptCode = false);
  /// The left click a command sends its own window (ClickWindow): it runs
  /// on what the window holds, never finding the place's element again.
  void CommandClick(int X, int Y, platform::ShiftState shift);

 private:
  void NextCandidate();
  /// Whether character `k` is a command's letter shortcut while the letter
  /// shortcuts are off, at a step that takes nothing typed.
  bool OfferedShortcutOff(unsigned char k);
  void PanBy(int X, int Y);
  std::uint8_t lead_byte_ = 0;
  /// The last key was taken by a shortcut action: its character is not typed.
  bool shortcut_taken_ = false;
  // A left click was handed on at last_click_ and the pointer has not moved
  // away since: what was found at that place was used up by that click.
  bool clicked_since_move_ = false;
  std::array<int, 2> last_click_{-1, -1};
};

/// ClickWindow (commands/command_seams.h) for the drawing windows: a left
/// click at window pixel (X, Y) handed straight to the window's mouse-down
/// and mouse-up handlers, in the order a click runs them (with ContourMode
/// set, the click runs one search step and its result becomes the event).
/// Nothing happens for a window without input.
void ClickDrawingWindow(TMDIChild& window, int X, int Y, platform::ShiftState shift);

/// The 30 actions of the shortcut table.
const std::vector<ShortCutEntry>& ShortCutTable();
/// The open drawing windows' input objects, in opening order.
const std::vector<DrawingInput*>& OpenDrawingInputs();
/// The input object of a window, or null.
DrawingInput* InputOf(const TMDIChild& window);

}  // namespace qz
