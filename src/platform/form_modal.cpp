// The modal showing of a form, answered by the dialog backend: apart from
// the form itself, which programs that show no dialogs link too.
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/form.h"

namespace platform {

int Form::ShowModal() {
  Form* previous = Screen::ActiveForm();
  modal_ = true;
  modal_result_ = mrNone;
  SetVisible(true);
  Activate();
  int r = CurrentDialogBackend().ShowModal(*this);
  if (r == mrNone) r = mrCancel;
  modal_result_ = r;
  SetVisible(false);
  modal_ = false;
  if (previous && previous != this) {
    for (int i = 0; i < Screen::FormCount(); ++i)
      if (Screen::Forms(i) == previous) {
        previous->Activate();
        break;
      }
  }
  return r;
}

}  // namespace platform
