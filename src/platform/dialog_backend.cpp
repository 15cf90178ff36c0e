// The installed dialog backend, the message box and the beep, apart from
// the dialogs: code that only warns or beeps (a zoom out of range, a
// drawing reader's message) does not bring in the headless responder's
// print path and picture previews with it.
#include "platform/dialogs.h"
#include "platform/message_box_shown.h"

namespace platform {

// Defined with the dialogs; a weak reference, so that the message boxes and
// beeps of a program that links no dialog code do not bring them in.
TestResponder& HeadlessResponder() __attribute__((weak));

namespace {

DialogBackend* g_backend = nullptr;

// Without a backend the headless responder answers; a program that links
// no dialog code cannot have queued it answers, and gets its default one.
int g_shown = 0;  // message boxes up (one inside another's handler too)

struct Shown {
  Shown() { ++g_shown; }
  ~Shown() { --g_shown; }
};

int Ask(const MessageBoxRequest& request) {
  const Shown shown;
  if (g_backend) return g_backend->ShowMessageBox(request);
  if (&HeadlessResponder != nullptr)
    return static_cast<DialogBackend&>(HeadlessResponder()).ShowMessageBox(request);
  return DefaultAnswer(request.flags);
}

}  // namespace

int DefaultAnswer(unsigned flags) {
  static const int kButtons[6][3] = {
      {IDOK, IDOK, IDOK},          {IDOK, IDCANCEL, IDCANCEL},  {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},     {IDYES, IDNO, IDNO},         {IDRETRY, IDCANCEL, IDCANCEL},
  };
  unsigned set = flags & MB_BUTTONMASK;
  if (set > 5) set = 0;
  unsigned def = (flags >> 8) & 0x3;
  if (def > 2) def = 0;
  return kButtons[set][def];
}

bool MessageBoxShown() { return g_shown > 0; }

void SetDialogBackend(DialogBackend* backend) { g_backend = backend; }

DialogBackend* InstalledDialogBackend() { return g_backend; }

void Beep() {
  if (g_backend) g_backend->Beep();
  else if (&HeadlessResponder != nullptr) static_cast<DialogBackend&>(HeadlessResponder()).Beep();
}

int MessageBox(std::string_view text, std::string_view caption, unsigned flags) {
  return Ask({std::string(text), std::string(caption), flags, {}});
}

int MessageBoxWithAbort(std::string_view text, std::string_view caption, unsigned flags,
                        std::string_view abortCaption) {
  return Ask({std::string(text), std::string(caption), flags, std::string(abortCaption)});
}

}  // namespace platform
