#pragma once
// The script host: the one engine every script of the program runs in, the
// SYSTEM unit it registers into each load (the standard libraries and the
// program's own functions), the run-line hook through which a running script
// notices a stop request, and the state the host functions share during a
// run (drawing changed, element search position, dialog counters, rotation).
// The script editor window (shell) owns one host and gives it, through its
// hooks, the active drawing window and the editor tab.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/engine/script_engine.h"
#include "script/engine/script_pacer.h"
#include "script/engine/script_values.h"

namespace platform {
class TextEditor;
}

namespace qz {

class TMDIChild;
class ScriptUserDialog;

/// What the host reaches of the program around it. Every hook may be empty;
/// an empty hook answers as a program without that part.
struct ScriptHostHooks {
  /// The drawing window active at this moment (nullptr: none).
  std::function<TMDIChild*()> ActiveWindow;
  /// Runs the pending window messages (empty: the platform's pump).
  std::function<void()> ProcessMessages;
  /// The editor tab's text control, its caption line, and bringing the tab
  /// to the front.
  std::function<platform::TextEditor*()> Editor;
  std::function<std::string()> EditorCaption;
  std::function<void(const std::string& caption)> SetEditorCaption;
  std::function<void()> ShowEditorTab;
  /// Presses the main window's AUTO pen button (the pen buttons of the
  /// other pens go through ShowCurrentAttributes).
  std::function<void()> ShowAutoPen;
};

/// The host functions' handler type (the engine's registered procedure).
using ScriptHandler = int (*)(script::TScPasScript* sender, void* id, script::TProcedure* proc,
                              script::TVariableList* params, script::TScVariant* res);

class ScriptHost {
 public:
  ScriptHost();
  ~ScriptHost();
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  ScriptHostHooks Hooks;
  script::TScPasScript& Engine() { return *engine_; }

  /// Loads `text` and, when it loads, runs it: rotation angle, dialog
  /// counters and search position start afresh, the active window's input
  /// word is 0 while the run lasts (-1 only while a waiting function asks),
  /// and every element the run adds forms
  /// one undo step. Returns the engine's error code (0 normal end, 255
  /// stopped by the user). The engine is cleaned up afterwards except for
  /// an error, whose position the caller reads first (then Cleanup).
  int Run(const std::string& text);
  /// Asks the running script to stop: the active window's input word :=
  /// 255; the run ends before its next statement.
  void Stop();
  bool Running() const { return running_; }

  // ---- how the last run ended (the engine is cleaned up by then)
  int ErrorCode = 0;
  int ErrorPos = -1;
  /// The engine's message for ErrorCode (CP932).
  std::string ErrorText;
  /// A host function met a failure that ends the run ("Abnormal End"): a
  /// format that does not fit its value, a file that cannot be written.
  bool AbnormalEnd = false;
  /// Marks the abnormal end and returns the code that ends the run.
  int Abort() {
    AbnormalEnd = true;
    return script::kErrCustom;
  }

  // ---- the state the host functions share during a run
  bool DrawingChanged = false;
  /// The text of the run's last Message (empty: none).
  std::string LastMessage;
  std::int32_t SearchIndex = -1;
  std::int32_t SearchPage = 0;
  std::int32_t SearchLayer = 0;
  std::int32_t DlgLabelCount = 0;
  std::int32_t DlgImageCount = 0;
  double RotAngle = 0.0;  ///< radians
  double RotX = 0.0;
  double RotY = 0.0;

  /// (x, y) turned by RotAngle about (RotX, RotY), counter-clockwise.
  void RotatePoint(double x, double y, double& rx, double& ry) const;

  /// The active drawing window (nullptr when none).
  TMDIChild* Window() const { return Hooks.ActiveWindow ? Hooks.ActiveWindow() : nullptr; }
  /// Pumps the window messages through the hook (or the platform).
  void Pump() const;
  /// True when the active window's input word asks for a stop.
  bool StopRequested() const;
  /// The user dialog (made on first use).
  ScriptUserDialog& UserDialog();

  /// The modal boxes of a run: each offers, besides its own buttons, one
  /// that stops the script. `stop` comes back true when the user chose it
  /// or a stop was asked for while the box was up; the handler then ends
  /// the run with the stop code (and the run goes no further to the next box).
  int Box(const std::string& text, const std::string& caption, unsigned flags, bool& stop);
  /// An input box (caption: the scripter's title); false when cancelled.
  bool InputBox(const std::string& prompt, std::string& value, bool& stop);
  /// What one run may add to the heap: the setting ScriptMemoryLimit (MB),
  /// or a quarter of the machine's memory when it is 0.
  static std::size_t MemoryLimitBytes();

  /// The folders a script's file functions reach without asking: the
  /// drawing folder, the DXF and NC folders of the settings and the
  /// program's Script folder (CP932).
  static std::vector<std::string> AllowedFolders();
  /// `path` (CP932, absolute or relative to the current folder) joined to
  /// the allowed folder it lies in (links followed), or nothing when it lies
  /// in none of them.
  static std::optional<std::string> AllowedPath(const std::string& path);
  /// "line行 column列" of byte `pos` of a script text (1-based; a
  /// double-byte character is one column), added to the error messages.
  static std::string ErrorPlace(std::string_view text, std::size_t pos);
  /// `path` joined to `folder` when, with every link followed component by
  /// component (also a link whose target is missing), it lies below that
  /// folder; nothing otherwise (also for a loop of links).
  static std::optional<std::string> PathInFolder(const std::string& path, const std::string& folder);
  /// A file a script reads: `path` when it is a regular file inside an
  /// allowed folder. Otherwise the run ends with a message naming it
  /// (returns nothing and sets `code` to the handler's result).
  std::optional<std::string> ReadablePath(script::TScPasScript* engine, const std::string& path, int& code);
  /// A file a script writes: inside an allowed folder as it is; anywhere
  /// else only when the user agrees (a box with the path). Something that
  /// exists there and is no regular file (a folder, a pipe) is refused.
  /// Nothing when refused or stopped (`code` then holds the handler's result).
  std::optional<std::string> WritablePath(script::TScPasScript* engine, const std::string& path, int& code);

  /// A script's file name as the host uses it: a full path as it is, a
  /// bare or relative name inside the user's Script folder.
  static std::string InScriptFolder(const std::string& path);
  /// Ends the run with the message that `path` could not be written and
  /// why (`error`, an errno value); returns the handler's result.
  int EndWithWriteFailure(script::TScPasScript* engine, const std::string& path, int error);

  /// The caption of the stop button of the boxes.
  static std::string StopCaption();

  /// The host of an engine's callbacks (the engine's Id).
  static ScriptHost& Of(void* id) { return *static_cast<ScriptHost*>(id); }

  /// The 133 declarations of the SYSTEM unit, each with its own handler
  /// (HostEntry of its function in host_functions.h), in registration order.
  struct Declaration {
    const char* Text;
    ScriptHandler Handler;
  };
  static const std::vector<Declaration>& Declarations();

 private:
  int RegisterUnit(script::TScPasScript* engine, const std::string& unitName);
  int RunLine();
  std::unique_ptr<script::TScPasScript> engine_;
  std::unique_ptr<ScriptUserDialog> dialog_;
  bool running_ = false;
  bool stopAsked_ = false;
  std::string loadingText_;  // the text SetText works on (for the line of a message)
  // The run's timer: raised every few milliseconds, the next statement
  // pumps the window messages.
  std::unique_ptr<script::TRunPacer> pacer_;
  // The window's input word is looked at again (for a stop) only after
  // something ran that may have changed it: a pump or a SYSTEM function.
  bool stopCheckDue_ = true;

 public:
  /// Told by every SYSTEM function after it ran (it may have pumped the
  /// window messages or changed the active window).
  void HostFunctionRan() {
    stopCheckDue_ = true;
    if (pacer_) pacer_->Raise();
  }
};

// Reading and writing the parameters of a handler call.
namespace hostargs {
std::int32_t Int(script::TVariableList* params, int i);
double Real(script::TVariableList* params, int i);
std::string Str(script::TVariableList* params, int i);
bool Bool(script::TVariableList* params, int i);
void SetInt(script::TVariableList* params, int i, std::int32_t v);
void SetReal(script::TVariableList* params, int i, double v);
void SetStr(script::TVariableList* params, int i, const std::string& v);
}  // namespace hostargs

/// One call of a SYSTEM function: the calling engine, the host, the
/// procedure (its declaration), the parameters and the result (nullptr for a
/// procedure).
struct HostCall {
  script::TScPasScript* sender;
  ScriptHost& host;
  script::TProcedure* proc;
  script::TVariableList* params;
  script::TScVariant* res;
  /// The drawing window the call works on: set by HostEntry for a function
  /// registered with a rule for calls without a drawing, null otherwise.
  TMDIChild* window = nullptr;

  /// Parameter i as an integer, a real or a string.
  std::int32_t I(int i) const { return hostargs::Int(params, i); }
  double R(int i) const { return hostargs::Real(params, i); }
  std::string S(int i) const { return hostargs::Str(params, i); }
  /// The drawing of a function registered with a NoDrawing rule other than
  /// kRuns (HostEntry has made sure there is one).
  TMDIChild& Drawing() const { return *window; }
};
/// A SYSTEM function: the error code of the call (0 for success).
using HostFunction = int (*)(const HostCall& call);

/// What a function does when no drawing window is active: runs all the same
/// (kRuns), answers with its result untouched, zero (kGivesZero: the
/// readers), or answers -1 (kRefuses: the adders and searches).
enum class NoDrawing { kRuns, kGivesZero, kRefuses };

/// The engine's handler of one declaration: calls F with the host of the
/// engine's Id, and with the active drawing when the rule asks for one.
template <HostFunction F, NoDrawing rule = NoDrawing::kRuns>
int HostEntry(script::TScPasScript* sender, void* id, script::TProcedure* proc, script::TVariableList* params,
              script::TScVariant* res) {
  HostCall call{sender, ScriptHost::Of(id), proc, params, res};
  if constexpr (rule != NoDrawing::kRuns) {
    call.window = call.host.Window();
    if (!call.window) {
      if constexpr (rule == NoDrawing::kRefuses) script::SetInteger(res, -1);
      return 0;
    }
  }
  const int code = F(call);
  call.host.HostFunctionRan();
  return code;
}

/// NcTag's number: v to three decimals, trailing zeros cut, at least one decimal.
std::string NcNumberText(double v);
/// The run time's formatting with one value ("%5d", "%.2f", ...); false when
/// the format does not fit the value (or is no format).
bool FormatOneInteger(const std::string& format, std::int32_t n, std::string& out);
bool FormatOneFloat(const std::string& format, double f, std::string& out);
/// Width conversion of CP932 text: half-width letters, digits, symbols and
/// katakana to full width, and back.
std::string HanToZen(const std::string& s);
std::string ZenToHan(const std::string& s);
/// Every occurrence of `before` replaced, whole characters compared.
std::string ReplaceAllText(const std::string& s, const std::string& before, const std::string& after);
/// The size ReplaceAllText's result will have.
std::size_t ReplacedSize(const std::string& s, const std::string& before, const std::string& after);

}  // namespace qz
