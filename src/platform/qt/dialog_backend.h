#pragma once
// Message boxes, beeps, modal forms and the common dialogs as Qt dialogs.
#include <QStringList>

#include "platform/dialogs.h"

namespace platform::qt {

class QtDialogBackend : public DialogBackend {
 public:
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void Beep() override;
  int ShowModal(Form& form) override;
  bool RunFileDialog(FileDialogRequest& request) override;
  bool RunFolderDialog(FolderDialogRequest& request) override;
  bool RunColorDialog(ColorDialogRequest& request) override;
  bool RunFontDialog(FontDialogRequest& request) override;
  bool RunPrintDialog(PrintDialogRequest& request) override;
  bool RunTaskDialog(TaskDialogRequest& request) override;
  bool RunInputQuery(InputQueryRequest& request) override;
  bool RunPrintJob(const PrintJobRequest& job) override;
  bool DescribePrinter(const std::string& printer, PrinterDescription& out) override;
};

/// "Text (*.txt)|*.txt|All|*.*" as Qt name filters ("Text (*.txt) (*.txt)", ...).
QStringList FilterToQt(const std::string& filter);

}  // namespace platform::qt
