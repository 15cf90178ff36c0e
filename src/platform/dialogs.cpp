#include "platform/dialogs.h"

namespace platform {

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

int TestResponder::ShowMessageBox(const MessageBoxRequest& request) {
  shown.push_back(request);
  if (!answers.empty()) {
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  if (on_message_box) return on_message_box(request);
  return DefaultAnswer(request.flags);
}

void TestResponder::Reset() {
  answers.clear();
  on_message_box = nullptr;
  shown.clear();
  beeps = 0;
}

namespace {
DialogBackend* g_backend = nullptr;
}

TestResponder& HeadlessResponder() {
  static TestResponder responder;
  return responder;
}

void SetDialogBackend(DialogBackend* backend) { g_backend = backend; }

DialogBackend& CurrentDialogBackend() {
  return g_backend ? *g_backend : HeadlessResponder();
}

int MessageBox(std::string_view text, std::string_view caption, unsigned flags) {
  return CurrentDialogBackend().ShowMessageBox({std::string(text), std::string(caption), flags});
}

void Beep() { CurrentDialogBackend().Beep(); }

}  // namespace platform
