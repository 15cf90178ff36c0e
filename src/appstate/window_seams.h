#pragma once
// What the lower layers ask of the main window's controls (the Repeat
// button, the command input box, the status bar). The shell fills the seams
// when it makes the controls; each empty seam answers as a main window
// without controls. The functions below are what commands call.
#include <functional>
#include <string>
#include <vector>

namespace qz {

/// The lists the command input box can offer.
enum InputListMode : int { IL_EMPTY = 0, IL_QUICK_TEXT = 1, IL_PROCESSES = 2, IL_TOOLS = 3 };

struct MainWindowSeams {
  /// The repeat value shown on the Repeat button (and RepeatOn/RepeatValue).
  std::function<void(bool on, double value)> SetRepeatValue;
  /// Sets the input box's text ("" clears it).
  std::function<void(const std::string& text)> SetInputText;
  /// Fills the input box's list (an InputListMode).
  std::function<void(int mode)> FillInputList;
  /// Whether the input box has the keyboard focus.
  std::function<void(bool focused)> SetInputFocus;
  /// Sets the text of a status-bar panel (a panel past the bar's last
  /// changes nothing); false when the main window has no status bar.
  std::function<bool(int panel, const std::string& text)> SetStatusText;
  /// Ends the running temporary command and gives back the interrupted one.
  std::function<void()> RestoreCommand;
  /// Presses (true) or releases the local-origin button.
  std::function<void(bool down)> SetOriginButton;
  /// Shows work offset G`number` as set on both of its buttons, with `hint`.
  std::function<void(int number, const std::string& hint)> MarkWorkOffset;
  /// Presses the line-type, width and pen buttons of these values (a pen
  /// of -1 leaves the pen buttons) without running their click handlers,
  /// and writes `textSize` into the text-size box unless it is empty.
  std::function<void(int lineType, int width, int pen, const std::string& textSize)> ShowAttributes;
  /// Refills the list of title frames (after a frame file was written).
  std::function<void()> RefreshFrameList;
  /// The text of the text-size box (the size of new and changed notes).
  std::function<std::string()> TextSizeText;
  /// The mark tab's finish texts (SiageEdit, SiageLoEdit, SiageHiEdit):
  /// read them, and write them.
  std::function<std::vector<std::string>()> FinishTexts;
  std::function<void(const std::vector<std::string>& texts)> SetFinishTexts;
  /// The symbol a quick-symbol button chose (its file name in the symbol
  /// folder).
  std::function<std::string()> QuickSymbolName;
  /// Sets up the open dialog the input box's file button shows: no file
  /// name, `folder`, `filter` and `extension`.
  std::function<void(const std::string& folder, const std::string& filter,
                     const std::string& extension)>
      PrepareOpenDialog;
};

/// The one set of main-window seams for the lower layers.
MainWindowSeams& WindowSeams();

/// RepeatOn := on (and RepeatValue := value when on), shown on the Repeat
/// button when the window has one.
void SetRepeatValue(bool on, double value);
/// The input box's text; nothing without an input box.
void SetInputText(const std::string& text);
/// The input box's list; nothing without an input box.
void FillInputList(int mode);
/// The mark tab's three finish texts (main, lower, upper); three empty
/// texts without the fields.
std::vector<std::string> FinishFieldTexts();
/// Writes the three finish texts into the mark tab; nothing without it.
void SetFinishFieldTexts(const std::vector<std::string>& texts);
/// The text-size box's text; "" without the box.
std::string TextSizeBoxText();
/// The input box's focus flag; nothing without an input box.
void SetInputFocus(bool focused);
/// The status-bar panel's text; false (nothing done) without a status bar.
bool SetMainStatusText(int panel, const std::string& text);
/// Ends the temporary command (RestoreCommand of the main window); nothing
/// without a window.
void RestoreTemporaryCommand();
/// The local-origin button's pressed state; nothing without a window.
void SetOriginButtonDown(bool down);
/// Marks work offset G`number` as set on its buttons; nothing without a window.
void MarkWorkOffsetButtons(int number, const std::string& hint);
/// The attribute buttons and text-size box (see ShowAttributes); nothing
/// without a window.
void ShowCurrentAttributes(int lineType, int width, int pen, const std::string& textSize);
/// The quick-symbol button's symbol name; "" without one.
std::string QuickSymbolButtonName();
/// Sets up the input box's open dialog; nothing without a window.
void PrepareInputOpenDialog(const std::string& folder, const std::string& filter,
                            const std::string& extension);
/// Refills the main window's frame list; nothing without a window.
void RefreshFrameList();

}  // namespace qz
