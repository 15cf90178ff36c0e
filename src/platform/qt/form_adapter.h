#pragma once
// Forms as Qt windows: a QMainWindow (or a QDialog for dialog borders)
// whose central client widget holds the controls, or a QMdiSubWindow in the
// frame's MDI area for MDI children.
#include <QWidget>

#include "platform/form.h"

namespace platform::qt {

/// The form's window, built (with all its controls) on first use.
QWidget* EnsureFormWindow(Form& form);
/// The form's client widget (where its controls sit), or null before it has a window.
QWidget* FormClient(const Form& form);
/// Shows the form's window at the form's size and state.
void ShowFormWindow(Form& form);
/// Runs the form modally until its ModalResult is set and its close query allows it.
int RunModal(Form& form);

}  // namespace platform::qt
