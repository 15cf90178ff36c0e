#include "platform/common_dialogs.h"

#include "platform/application.h"

namespace platform {

namespace {
// "pas" and ".pas" both give "pas".
std::string BareExt(const std::string& ext) { return !ext.empty() && ext[0] == '.' ? ext.substr(1) : ext; }

// Adds the default extension to a file name that has none.
std::string WithDefaultExt(const std::string& name, const std::string& ext) {
  // A name ending in a separator names a folder: it stays as it is, and
  // the save refuses it.
  if (name.empty() || ext.empty() || name.back() == '/' || name.back() == '\\') return name;
  std::size_t slash = name.find_last_of("/\\");
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return name;
  return name + "." + ext;
}
}  // namespace

bool OpenDialog::Run(FileDialogRequest::Kind kind) {
  FileDialogRequest r;
  r.kind = kind;
  r.title = Title;
  r.filter = Filter;
  r.filter_index = FilterIndex;
  r.default_ext = BareExt(DefaultExt);
  r.initial_dir = InitialDir;
  r.file_name = FileName;
  r.preview = Preview;
  r.side_preview = SidePreview;
  r.ask_replace = AskReplace;
  if (!CurrentDialogBackend().RunFileDialog(r)) return false;
  FileName = WithDefaultExt(r.file_name, r.default_ext);
  FilterIndex = r.filter_index;
  return true;
}

bool OpenDialog::Execute() { return Run(FileDialogRequest::Open); }

bool SaveDialog::Execute() { return Run(FileDialogRequest::Save); }

bool FolderDialog::Execute() {
  FolderDialogRequest r{Title, SelectedPathName};
  if (!CurrentDialogBackend().RunFolderDialog(r)) return false;
  SelectedPathName = r.folder;
  return true;
}

bool ColorDialog::Execute() {
  ColorDialogRequest r{Color};
  if (!CurrentDialogBackend().RunColorDialog(r)) return false;
  Color = r.color;
  return true;
}

bool FontDialog::Execute() {
  FontDialogRequest r{Font};
  if (!CurrentDialogBackend().RunFontDialog(r)) return false;
  Font = r.font;
  return true;
}

bool PrintDialog::Execute() {
  PrintDialogRequest r;
  r.copies = Copies;
  r.printer = PrinterName;
  if (!CurrentDialogBackend().RunPrintDialog(r)) return false;
  Copies = r.copies;
  PrinterName = r.printer;
  return true;
}

void FindDialog::Execute() {
  showing_ = true;
  if (show_hook) show_hook(*this, true);
  else if (auto* ws = Application::Widgetset()) ws->ShowFindDialog(*this, true);
}

void FindDialog::CloseDialog() {
  if (!showing_) return;
  showing_ = false;
  if (show_hook) show_hook(*this, false);
  else if (auto* ws = Application::Widgetset()) ws->ShowFindDialog(*this, false);
}

void FindDialog::PressFind() {
  Options = (Options & ~(frReplace | frReplaceAll)) | frFindNext;
  if (OnFind) OnFind(this);
}

void ReplaceDialog::PressReplace(bool all) {
  Options = (Options & ~(frReplace | frReplaceAll | frFindNext)) | (all ? frReplaceAll : frReplace);
  if (OnReplace) OnReplace(this);
}

bool TaskDialog::Execute() {
  TaskDialogRequest r;
  r.caption = Caption;
  r.title = Title;
  r.text = Text;
  r.verification_text = VerificationText;
  r.verification_checked = VerificationChecked;
  r.common_buttons = CommonButtons;
  r.command_links = CommandLinks;
  r.icon = Icon;
  r.default_button = DefaultButton;
  r.buttons = Buttons;
  bool ok = CurrentDialogBackend().RunTaskDialog(r);
  ModalResult = r.result;
  if (ok) VerificationChecked = r.verification_checked;
  return ok;
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value, const TPoint* near) {
  InputQueryRequest r;
  r.caption = caption;
  r.prompt = prompt;
  r.value = value.substr(0, 255);
  if (near) {
    r.placed = true;
    r.position = *near;
  }
  if (!CurrentDialogBackend().RunInputQuery(r)) return false;
  value = r.value.substr(0, 255);
  return true;
}

}  // namespace platform
