#pragma once
// The application object: the message pump (pending calls, paints, timers),
// the main form, the screen (forms, cursor, size, mouse position) and the
// hook through which a widgetset materialises forms. Without a widgetset the
// program runs headless: calls queue until ProcessMessages, and timers fire
// when a test advances the clock.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/events.h"

namespace platform {

class Control;
class Form;
class FindDialog;
class PopupMenu;
class Timer;

/// What a widgetset offers the layer. Installed by platform::qt::Widgetset.
class WidgetsetHooks {
 public:
  virtual ~WidgetsetHooks() = default;
  /// Give `form` (and everything on it) real windows, and show it.
  virtual void ShowForm(Form& form) = 0;
  virtual void HideForm(Form& form) = 0;
  /// A control was placed on a parent that may already have a window.
  virtual void ControlAdded(Control& control) = 0;
  /// A timer was enabled, disabled or changed.
  virtual void TimerChanged(Timer& timer) = 0;
  /// Handle the window system's pending events.
  virtual void ProcessEvents() = 0;
  /// The screen cursor changed.
  virtual void CursorChanged(int cursor) = 0;
  /// Show a pop-up menu at a screen point; returns once it closed.
  virtual void ShowPopup(PopupMenu& menu, int x, int y) = 0;
  /// The screen point of a client point of `control` as its window shows
  /// it; false when the control has no window.
  virtual bool ClientToScreen(const Control& /*control*/, TPoint& /*p*/) { return false; }
  /// The height the widgetset's tab strip needs (0: the layer's own).
  virtual int TabStripHeight() { return 0; }
  /// Show or hide the modeless find (or replace) dialog.
  virtual void ShowFindDialog(FindDialog& dialog, bool show) = 0;
  /// The Shift, Ctrl and Alt keys held down now (ssShift, ssCtrl, ssAlt).
  virtual ShiftState KeyboardState() { return 0; }
  /// The mouse buttons held down now (ssLeft, ssRight, ssMiddle).
  virtual ShiftState ButtonState() { return 0; }
};

class Application {
 public:
  /// Install the widgetset (null: headless). The caller keeps ownership.
  static void SetWidgetset(WidgetsetHooks* hooks);
  static WidgetsetHooks* Widgetset();

  static Form* MainForm();
  /// The first form shown becomes the main form unless one is set.
  static void SetMainForm(Form* form);
  static const std::string& Title();
  static void SetTitle(std::string title);
  static const std::string& HelpFile();
  static void SetHelpFile(std::string path);

  /// Queue a call for the next ProcessMessages (in order).
  static void QueueCall(std::function<void()> call);
  /// Runs the window system's events and what is pending (calls, requested
  /// paints, deferred form releases); calls queued meanwhile run too. Ends
  /// with the idle update.
  static void ProcessMessages();
  /// The idle update: the actions of the main form and of the active form
  /// set their enabled state (OnUpdate), so buttons and menu items linked to
  /// them follow the program's state.
  static void Idle();
  /// Ask the message loop to end (closing the main form does this).
  static void Terminate();
  static bool Terminated();

  /// The Shift, Ctrl and Alt keys held down now: the widgetset's answer,
  /// headless the state a test set.
  static ShiftState KeyboardState();
  static void SetHeadlessKeyboardState(ShiftState state);
  /// The mouse buttons held down now (ssLeft, ssRight, ssMiddle): the
  /// widgetset's answer, headless the state a test set.
  static ShiftState ButtonState();
  static void SetHeadlessButtonState(ShiftState state);

  /// Milliseconds of the clock timers run on.
  static std::int64_t Now();
  /// Headless clock: moves time forward and fires every enabled timer that
  /// falls due, in order of time (a timer may fire several times).
  static void AdvanceTime(std::int64_t ms);

  /// Restores a fresh state: no main form, empty queue, clock at 0, screen
  /// cursor default, not terminated. For tests.
  static void Reset();

  // Used by the layer itself.
  static void RequestPaint(Control* control);
  static void ForgetControl(Control* control);
  static void RegisterTimer(Timer* timer);
  static void UnregisterTimer(Timer* timer);
};

/// The screen: the list of forms, the active form, the cursor with its table
/// of program cursors, the size and the mouse position.
class Screen {
 public:
  static int FormCount();
  static Form* Forms(int index);
  static Form* ActiveForm();
  /// The screen cursor (crDefault, crHourGlass or a program cursor id).
  static int Cursor();
  static void SetCursor(int cursor);
  /// Registers a program cursor under `id` by the name of its picture
  /// ("CROSSCURSOR"), with its hot spot.
  static void SetCursorShape(int id, std::string name, TPoint hot_spot = {});
  /// The registered name of a cursor id, or "" for none.
  static std::string CursorShape(int id);
  static int Width();
  static int Height();
  static void SetSize(int width, int height);
  /// The mouse position on the screen (set by the widgetset or by a test).
  static TPoint CursorPos();
  static void SetCursorPos(TPoint p);

  // Used by the layer itself.
  static void AddForm(Form* form);
  static void RemoveForm(Form* form);
  static void SetActiveForm(Form* form);
};

}  // namespace platform
