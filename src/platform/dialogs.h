#pragma once
// Message boxes and beeps. Callers ask through these functions; the answer
// comes from the installed dialog backend: the Qt widgetset when a window
// system runs, otherwise the headless responder, which tests drive (queue
// answers, read what was shown).
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Button sets, icons and default-button flags, combined with '|'.
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_BUTTONMASK = 0xF,
  MB_ICONHAND = 0x10,
  MB_ICONERROR = 0x10,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONWARNING = 0x30,
  MB_ICONASTERISK = 0x40,
  MB_ICONINFORMATION = 0x40,
  MB_ICONMASK = 0xF0,
  MB_DEFBUTTON1 = 0x000,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
};

// Answers of a message box.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// One message box as it was asked for; texts are CP932.
struct MessageBoxRequest {
  std::string text;
  std::string caption;
  unsigned flags = MB_OK;
};

/// The answer a box gets when nobody chooses: its default button
/// (MB_DEFBUTTONn of its button set).
int DefaultAnswer(unsigned flags);

// What answers message boxes and plays beeps.
class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  virtual void Beep() = 0;
};

// The headless backend: records every box and beep and answers from a queue
// (or a callback), falling back to the box's default button.
class TestResponder : public DialogBackend {
 public:
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void Beep() override { ++beeps; }

  /// Forget what was shown and queued.
  void Reset();
  /// Queue the answer for the next message box.
  void QueueAnswer(int answer) { answers.push_back(answer); }

  std::deque<int> answers;
  /// Called for a box when no answer is queued; returns the answer.
  std::function<int(const MessageBoxRequest&)> on_message_box;
  std::vector<MessageBoxRequest> shown;
  int beeps = 0;
};

/// Install a backend (nullptr restores the headless responder). The caller
/// keeps ownership.
void SetDialogBackend(DialogBackend* backend);
DialogBackend& CurrentDialogBackend();
/// The headless responder, used whenever no other backend is installed.
TestResponder& HeadlessResponder();

/// Show a message box (CP932 texts) and return the answer (IDOK, IDYES, ...).
int MessageBox(std::string_view text, std::string_view caption, unsigned flags);
/// The system's beep.
void Beep();

}  // namespace platform
