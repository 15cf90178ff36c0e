#pragma once
// The common dialogs as components: open and save file, folder, colour,
// font, print, find and replace, task dialog, and the input query. Execute
// asks the installed dialog backend (the widgetset or the test responder).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/dialogs.h"
#include "platform/events.h"

namespace platform {

class OpenDialog : public Component {
 public:
  explicit OpenDialog(Component* owner) : Component(owner) {}
  const char* ClassName() const override { return "TOpenDialog"; }
  /// "Text (*.txt)|*.txt|All|*.*": pairs of description and patterns.
  std::string Filter;
  /// 1-based index of the chosen filter.
  int FilterIndex = 1;
  /// Added to a chosen name without an extension ("pas" or ".pas").
  std::string DefaultExt;
  std::string InitialDir;
  std::string Title;
  std::string FileName;
  /// Show a read-only pane with the first 1024 bytes of the selected file.
  bool Preview = false;
  /// A picture at the right edge of the dialog that follows the selection.
  FilePreviewPane* SidePreview = nullptr;
  /// A save dialog asks before an existing file is chosen; off where the
  /// caller asks its own question.
  bool AskReplace = true;
  /// Returns true and sets FileName and FilterIndex when the user confirms.
  virtual bool Execute();
 protected:
  bool Run(FileDialogRequest::Kind kind);
};

class SaveDialog : public OpenDialog {
 public:
  explicit SaveDialog(Component* owner) : OpenDialog(owner) {}
  const char* ClassName() const override { return "TSaveDialog"; }
  bool Execute() override;
};

class FolderDialog : public Component {
 public:
  explicit FolderDialog(Component* owner) : Component(owner) {}
  const char* ClassName() const override { return "TFolderDialog"; }
  std::string Title;
  std::string SelectedPathName;
  bool Execute();
};

class ColorDialog : public Component {
 public:
  explicit ColorDialog(Component* owner) : Component(owner) {}
  const char* ClassName() const override { return "TColorDialog"; }
  std::uint32_t Color = 0;  ///< 0x00BBGGRR; starts the dialog, holds the answer
  bool Execute();
};

class FontDialog : public Component {
 public:
  explicit FontDialog(Component* owner) : Component(owner) {}
  const char* ClassName() const override { return "TFontDialog"; }
  FontSpec Font;
  bool Execute();
};

class PrintDialog : public Component {
 public:
  explicit PrintDialog(Component* owner) : Component(owner) {}
  const char* ClassName() const override { return "TPrintDialog"; }
  int Copies = 1;
  std::string PrinterName;
  bool Execute();
};

enum : unsigned { frDown = 1, frMatchCase = 2, frWholeWord = 4, frReplace = 8, frReplaceAll = 16, frFindNext = 32 };

// The words of the find and replace dialogs (CP932; '&' marks the key of
// a label, a box or a button). The program sets them in its language
// before the dialog is first shown.
struct FindDialogTexts {
  std::string FindCaption = "Find", ReplaceCaption = "Replace";
  std::string FindWhat = "Find what:", ReplaceWith = "Replace with:";
  std::string MatchCase = "Match case", WholeWord = "Whole word", Down = "Down";
  std::string FindNext = "Find next", Replace = "Replace", ReplaceAll = "Replace all";
};

// The modeless find dialog: Execute shows it; the user's Find press fires
// OnFind with FindText and Options as set.
class FindDialog : public Component {
 public:
  explicit FindDialog(Component* owner) : Component(owner) {}
  ~FindDialog() override { SetPeer(nullptr); }
  const char* ClassName() const override { return "TFindDialog"; }
  std::string FindText;
  unsigned Options = frDown;
  FindDialogTexts Texts;
  /// Shows the dialog (it stays open until CloseDialog).
  void Execute();
  void CloseDialog();
  bool Showing() const { return showing_; }
  /// The user presses Find (Find next).
  void PressFind();
  NotifyEvent OnFind;
  /// Set by the widgetset to show or hide the window.
  std::function<void(FindDialog&, bool)> show_hook;
 protected:
  bool showing_ = false;
};

class ReplaceDialog : public FindDialog {
 public:
  explicit ReplaceDialog(Component* owner) : FindDialog(owner) {}
  const char* ClassName() const override { return "TReplaceDialog"; }
  std::string ReplaceText;
  /// The user presses Replace (all = Replace all): Options gets frReplace or
  /// frReplaceAll, then OnReplace.
  void PressReplace(bool all);
  NotifyEvent OnReplace;
};

// A task dialog with command links, common buttons and a verification box.
class TaskDialog : public Component {
 public:
  explicit TaskDialog(Component* owner) : Component(owner) {}
  const char* ClassName() const override { return "TTaskDialog"; }
  std::string Caption, Title, Text, VerificationText;
  bool VerificationChecked = false;
  unsigned CommonButtons = tcbOk;
  bool CommandLinks = true;
  TaskDialogIcon Icon = tdiNone;
  /// The result of the default button (0: the first button).
  int DefaultButton = 0;
  std::vector<TaskDialogButton> Buttons;
  /// The result of the pressed button (mrOk, mrCancel or a button's result).
  int ModalResult = 0;
  bool Execute();
};

/// A one-line input box (at most 255 bytes): true and the new value on OK;
/// false and the value unchanged on Cancel. `near` places its top-left
/// corner at that screen point (kept on the screen).
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value,
                const TPoint* near = nullptr);

}  // namespace platform
