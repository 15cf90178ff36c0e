#include "shell/files/foreign_commands.h"

#include "appstate/language_table.h"
#include "appstate/text_utils.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "shell/files/dxf_commands.h"
#include "shell/files/file_commands.h"
#include "shell/files/incoming_files.h"
#include "shell/window/main_form.h"

namespace qz {
namespace {

/// The convert menu's panel imports: dialog, load method, then a new
/// drawing or a new page of the active one.
void PanelReadCommand(TMainForm& form, const char* title, const char* englishTitle,
                      const char* filter, const char* ext, const char* kind,
                      const IncomingReader& reader) {
  platform::OpenDialog& dialog = CADOpenDialogOf(form);
  dialog.Title = form.EnglishUI ? englishTitle : platform::Jp(title);
  dialog.FileName.clear();
  dialog.InitialDir.clear();
  dialog.Filter = filter;
  dialog.DefaultExt = ext;
  if (!dialog.Execute()) return;
  const std::string path = dialog.FileName;
  bool useLayers = false;
  const int r = ChooseLoadMethod(form, kind, useLayers);
  if (r == LM_CANCEL) return;
  ImportIncoming(form, path, reader, r, useLayers, false);  // the drawing changes only after a good read
}

/// The main window's plain open dialog ("OpenDialog") of the BMI and NC reads.
platform::OpenDialog& PlainOpenDialog(TMainForm& form) {
  if (auto* d = dynamic_cast<platform::OpenDialog*>(form.FindComponent("OpenDialog"))) return *d;
  auto* d = new platform::OpenDialog(&form);
  d->SetName("OpenDialog");
  return *d;
}

}  // namespace

void JwwReadItemClick(TMainForm& form) {
  PanelReadCommand(form, "JWW読み込み", "JWW Read", "JWW Format(*.JWW)|*.JWW", "JWW", "JWW",
                   kJwwReader);
}

void SXFReadItemClick(TMainForm& form) {
  PanelReadCommand(form, "SXF読み込み", "SXF Read", "SXF Format(*.SFC)|*.SFC", "SFC", "SXF",
                   kSxfReader);
}

void BMIReadItemClick(TMainForm& form) {
  platform::OpenDialog* dialog = &PlainOpenDialog(form);
  dialog->Title = form.EnglishUI ? "MBI Read" : platform::Jp("BMI読み込み");
  dialog->FileName.clear();
  dialog->InitialDir.clear();
  dialog->Filter = "MicroCADAM BMI Format(*.BMI)|*.BMI";
  dialog->DefaultExt = "BMI";
  if (!dialog->Execute() || !platform::FileExists(dialog->FileName)) return;
  ImportIntoNewDrawing(form, dialog->FileName, kBmiReader, false, false);
}

void NcReadItemClick(TMainForm& form) {
  platform::OpenDialog* dialog = &PlainOpenDialog(form);
  dialog->Title.clear();
  dialog->FileName.clear();
  dialog->InitialDir.clear();
  dialog->Filter = GetLangText(&form, 0x20100, "NC Format(*.NC)|*.NC|ALL(*.*)|*.*");
  dialog->DefaultExt = "NC";
  if (!dialog->Execute()) return;
  ImportIntoNewDrawing(form, dialog->FileName, kNcReader, false, false);
}

void BindForeignReadItems(TMainForm& form) {
  TMainForm* f = &form;
  auto item = [&](const char* name, void (*run)(TMainForm&)) {
    auto* m = dynamic_cast<platform::MenuItem*>(form.FindComponent(name));
    if (!m) return;
    m->OnClick = [f, run](platform::Component*) { run(*f); };
    m->SetEnabled(true);
  };
  item("JwwReadItem", &JwwReadItemClick);
  item("SXFReadItem", &SXFReadItemClick);
  item("BMIReadItem", &BMIReadItemClick);
  item("NcReadItem", &NcReadItemClick);
}

}  // namespace qz
