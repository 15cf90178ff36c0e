#pragma once
// The command stepping protocol: how the running command (the main window's
// CurrentCommand and CurrentStep) receives events from a drawing window.
// Every mouse click, key, typed value, file choice and contour-search result
// goes through CommandStep, which clears the pick and preview state before a
// start, calls the command's state function and counts events toward the
// automatic backup. State functions declare what they accept with
// SetInputMode and tell the user what to do with ShowPrompt.
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

class TMDIChild;

/// The second argument of CommandStep and of every state function.
enum CommandEvent : int {
  CE_RESTART = -2,        ///< go on at the step already in CurrentStep
  CE_START = -1,          ///< start, or cancel and start again
  CE_VALUE = 1,           ///< InputNumber, InputPoint or InputText holds a typed value
  CE_SNAP_POINT = 2,      ///< InputPoint holds a point snapped to an element
  CE_FREE_POINT = 3,      ///< InputPoint holds a free point
  CE_PICK = 4,            ///< PickState holds the picked element
  CE_YES = 5,
  CE_NO = 6,
  CE_END = 7,
  CE_BACKSPACE = 8,
  CE_FILE = 9,            ///< InputText holds the chosen path
  CE_CONTOUR_CLOSED = 20,
  CE_CONTOUR_OPEN = 21,
  CE_CONTOUR_STOPPED = 9999,
};

/// Bits of InputFlags: what the running command accepts.
enum InputFlag : std::uint32_t {
  IF_SNAP = 0x1,         ///< snap to (or pick) elements
  IF_FREE_POINT = 0x2,   ///< a left click gives the clicked point (event 3)
  IF_REF_POINT = 0x4,    ///< SetInputMode stores its extra arguments as PickRefPoint
  IF_NUMBER = 0x8,
  IF_POINT = 0x10,
  IF_TEXT = 0x20,
  IF_YES_NO = 0x40,
  IF_OPEN_FILE = 0x80,
  IF_SAVE_FILE = 0x100,
};

/// Bits of PickMask: which element classes the pick search offers, and where.
enum PickMaskBit : std::uint32_t {
  PM_POINT = 0x1,
  PM_LINE = 0x2,
  PM_CIRCLE = 0x4,
  PM_ARC = 0x8,
  PM_SYMBOL = 0x10,
  PM_ELLIPSE = 0x20,
  PM_CURVE = 0x40,
  PM_HATCH = 0x80,
  PM_DIMENSION = 0x100,
  PM_TEXT = 0x200,
  PM_ROUGHNESS = 0x400,
  PM_FINISH = 0x800,
  PM_IMAGE = 0x1000,
  PM_ALL_CLASSES = 0xffff,
  PM_FREE_POINT = 0x1000000,    ///< a click on nothing gives a free point
  PM_GRID_POINT = 0x2000000,    ///< with AutoPoint off the search gives the grid point
  PM_CURRENT_PAGE = 0x4000000,
  PM_CURRENT_LAYER = 0x8000000, ///< current page and current layer
};

/// Screen cursor numbers a drawing window shows (TMDIChild::Cursor).
enum ScreenCursor : int {
  CUR_DEFAULT = 0,
  CUR_NEXT = 1,        ///< several pick candidates
  CUR_VERTICAL = 3,    ///< perpendicular snap
  CUR_CROSS = 4,       ///< intersection snap
  CUR_SIDE = 5,        ///< end-point snap
  CUR_ON = 6,          ///< point on the element
  CUR_CENTER = 7,      ///< mid point of a line
  CUR_ARC_CENTER = 8,  ///< centre of a circle, arc or ellipse
  CUR_POLE = 9,        ///< quadrant point
  CUR_ANSWER = 12,     ///< a yes/no question
  CUR_SIZE_ALL = -22,  ///< panning (the platform's size-all cursor)
};

/// A command's state function: (drawing window, CommandEvent).
using StateFunction = void (*)(TMDIChild& window, int event);

/// Steps the running command of `window` with `event`: gives the window the
/// focus, clears highlight, preview, input box and repeat value before a
/// negative event (and the step before -1), calls the state function of
/// CurrentCommand (none for a number without one), then counts the call
/// toward the automatic backup.
void CommandStep(TMDIChild& window, int event);

/// Key state of the event being handled: the platform::ShiftState bits
/// (Shift, Alt, Ctrl, buttons) of the mouse press, release or key the
/// drawing window's input is handling. Outside those handlers (a value typed
/// in the input box, a command chosen on the main window) no key is held.
/// Commands that ask whether Shift or Ctrl is held "now" read it here.
std::uint32_t CurrentEventKeys();
/// Whether Shift, or Ctrl, is held in CurrentEventKeys().
bool CurrentEventShift();
bool CurrentEventCtrl();

/// Makes `keys` the key state of the event being handled for the lifetime
/// of the object and puts the previous state back afterwards, so a handler
/// run re-entrantly from a command (a click sent to its own window) leaves
/// the outer event's keys as they were.
class EventKeyScope {
 public:
  explicit EventKeyScope(std::uint32_t keys);
  ~EventKeyScope();
  EventKeyScope(const EventKeyScope&) = delete;
  EventKeyScope& operator=(const EventKeyScope&) = delete;

 private:
  std::uint32_t saved_;
};

/// Stores PickMask and InputFlags, closes an open input method when the
/// setting asks for it, stores (a, b) as PickRefPoint when inputFlags has
/// IF_REF_POINT (c and d are carried for callers and not used), and sets the
/// cursor: CUR_ANSWER for IF_YES_NO, else the default cursor.
void SetInputMode(TMDIChild& window, std::uint32_t pickMask, std::uint32_t inputFlags,
                  double a = 0, double b = 0, double c = 0, double d = 0);

/// The running command's step (the main window's CurrentStep), as state
/// functions read and advance it.
int& Step();

/// Status panel 1 shows the language text `id` when id > 0 ("***" when
/// missing), else `text`.
void ShowPrompt(TMDIChild& window, int id, std::string_view text = {});
/// Status panel 1 shows `text`.
void ShowStatusText(TMDIChild& window, std::string_view text);

/// Calls of CommandStep since the last backup, counted over all windows.
extern std::int32_t& AutoSaveCounter;
/// The backup threshold in force (the settings store's, 1000 without one).
std::int32_t CurrentAutoSaveThreshold();
/// Where the backup of `window` goes: the drawing folder, "BackUp\" and the
/// file-name part of the window caption.
std::string BackupPath(const TMDIChild& window);
/// The drawing folder's backup folder ("<drawing folder>\BackUp").
std::string BackupFolder();

}  // namespace qz
