#pragma once
// The program's start-up, shared by the entry point and the tests that drive
// the real main window: the settings store, the main form with every
// command installed, the seams the lower layers call, the create handlers in
// their order. The entry point adds only the widgetset, the single-instance
// rule and the message loop.
#include <memory>
#include <string>
#include <vector>

#include "platform/user_folders.h"

namespace qz {

class TConfigDlg;
class TMainForm;

/// What the start does before the window is first shown: everything, or
/// first what the window's first picture needs (the rest then waits for
/// FinishProgramStart).
enum class StartOrder { kAllAtOnce, kFirstPictureFirst };

/// The running program's two top objects. Destroying it closes the main
/// window first (its destroy handler writes the settings back) and then the
/// settings store; the global handles are cleared on the way.
class ProgramWindow {
 public:
  ProgramWindow() = default;
  ProgramWindow(const ProgramWindow&) = delete;
  ProgramWindow& operator=(const ProgramWindow&) = delete;
  ~ProgramWindow();

  TMainForm& Main() { return *main_; }
  TConfigDlg& Config() { return *config_; }

 private:
  friend std::unique_ptr<ProgramWindow> StartProgramWindow(const platform::ProgramFolders&, std::vector<std::string>,
                                                           StartOrder);
  friend void FinishProgramStart(ProgramWindow&);
  std::unique_ptr<TConfigDlg> config_;
  std::unique_ptr<TMainForm> main_;
  // What the start left for FinishProgramStart (the post lists).
  bool waiting_ = false;
};

/// Installs the command tables of every command folder (idempotent).
void InstallProgramCommands();

/// Builds the main window as the program starts: the settings store, the
/// main form (with the `folders`, each ending in "/": the shipped data and
/// the user's settings, note and document folders; `args` as its command
/// line), the native writer as the backup
/// writer, every command, the form resource, the main form's and the
/// settings store's create handlers. Showing the window (the show handler)
/// is the caller's: the widgetset does it in the program, the tests call
/// `ShowForm`. With kFirstPictureFirst the pictures of the buttons the window
/// does not show yet (on the tabs behind the front ones) are blank, and the
/// MILL and CUT tabs' post and material lists empty, until FinishProgramStart
/// draws and fills them.
std::unique_ptr<ProgramWindow> StartProgramWindow(const platform::ProgramFolders& folders, std::vector<std::string> args,
                                                  StartOrder order = StartOrder::kAllAtOnce);
/// Does what a kFirstPictureFirst start left for after the first show (at
/// once again when called a second time: nothing).
void FinishProgramStart(ProgramWindow& program);
/// The same with every folder in `programFolder`: the settings, notes and
/// drawings are kept beside the shipped data (a program in one writable
/// folder; the tests' scratch program folders).
std::unique_ptr<ProgramWindow> StartProgramWindow(const std::string& programFolder, std::vector<std::string> args,
                                                  StartOrder order = StartOrder::kAllAtOnce);

}  // namespace qz
