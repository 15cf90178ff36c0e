#include "shell/files/dxf_commands.h"

#include <cctype>

#include "document/mdi_child.h"
#include "files/cad_import.h"
#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/panel_import.h"
#include "files/native_element_io.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "render/dxf_writer.h"
#include "document/page_view.h"
#include "render/page_repaint.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/drawing/drawing_window.h"
#include "shell/files/file_commands.h"
#include "shell/drawing/import_fit.h"
#include "shell/window/shell_state.h"
#include "shell/files/incoming_files.h"
#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "shell/window/main_form.h"
#include "appstate/text_utils.h"

namespace qz {
namespace {

std::string FolderOf(const std::string& path) {
  std::string folder = platform::ExtractFilePath(path);
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

template <typename Dialog>
Dialog& SharedDialog(TMainForm& form, const char* name, bool* made = nullptr) {
  if (auto* d = dynamic_cast<Dialog*>(form.FindComponent(name))) return *d;
  auto* d = new Dialog(&form);
  d->SetName(name);
  if (made) *made = true;
  return *d;
}

// The name the export proposes: `name` with the case of the drawing's own
// DXF file where it has one (a DXF it was read from, named by its page, or
// a file of that name in any case in `folder`), so that "DP-01.dxf" is not
// joined by a second "DP-01.DXF" on a file system that tells case apart;
// otherwise with ".DXF".
std::string DxfNameInCase(const std::string& name, const TMDIChild& doc, const std::string& folder) {
  auto same = [](const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
  };
  const std::string proposed = name + ".DXF";
  if (!folder.empty()) {
    const std::string there = folder + "/" + proposed;
    if (platform::FileExists(there)) {
      const std::string onDisk = platform::ExtractFileName(platform::FromNativePath(platform::ResolvePath(there)));
      if (same(onDisk, proposed)) return onDisk;
    }
  }
  for (const tgPage& page : doc.Pages)
    if (same(page.Name, proposed)) return page.Name;
  return proposed;
}

}  // namespace

int ChooseLoadMethod(TMainForm& form, const std::string& kind, bool& useLayers) {
  auto& dialog = SharedDialog<platform::TaskDialog>(form, "AdvTaskDialog");
  dialog.Caption = form.TitleText;
  dialog.Title = kind + GetLangText(&form, 0x20300, platform::Jp("読み込み方法を選択して下さい。"));
  dialog.Buttons.clear();
  dialog.Buttons.push_back({GetLangText(&form, 0x20310, platform::Jp("新規ファイルを作成する")), LM_NEW_FILE});
  dialog.Buttons.push_back({GetLangText(&form, 0x20320, platform::Jp("新規ページに追加する")), LM_NEW_PAGE});
  dialog.Buttons.push_back({GetLangText(&form, 0x20330, platform::Jp("キャンセル")), LM_CANCEL});
  dialog.CommandLinks = true;
  dialog.CommonButtons = 0;
  dialog.Icon = platform::tdiInformation;
  dialog.DefaultButton = LM_NEW_FILE;
  dialog.VerificationText = GetLangText(&form, 0x20340, platform::Jp("レイヤを展開する"));
  dialog.VerificationChecked = false;
  dialog.ModalResult = LM_CANCEL;
  if (!dialog.Execute()) dialog.ModalResult = LM_CANCEL;
  useLayers = dialog.VerificationChecked;
  const int r = dialog.ModalResult;
  return r == LM_NEW_FILE || r == LM_NEW_PAGE ? r : LM_CANCEL;
}

void DXFReadItemClick(TMainForm& form) {
  bool made = false;
  auto& dialog = SharedDialog<platform::OpenDialog>(form, "OpenPictureDialog", &made);
  if (made && ConfigDlg) dialog.InitialDir = ConfigDlg->DxfFolder;
  dialog.Title = platform::Jp("DXF読み込み");
  dialog.FileName.clear();
  dialog.Filter = platform::Jp("AutoCad DXF形式(*.DXF)|*.DXF");
  dialog.DefaultExt = "DXF";
  if (!dialog.Execute()) return;
  const std::string path = dialog.FileName;
  bool useLayers = false;
  const int r = ChooseLoadMethod(form, "DXF", useLayers);
  dialog.InitialDir = FolderOf(path);
  if (r == LM_CANCEL) return;
  // The page and its layers change only after a good read.
  ImportIncoming(form, path, kDxfPanelReader, r, useLayers, false);
}

namespace {

// The convert menu's reads through the CAD library: a file, the load
// method, then the import into a new drawing or a new page.
void CadLibraryReadClick(TMainForm& form, const std::string& title, const char* filter,
                         const char* defaultExt, const std::string& kind) {
  bool made = false;
  auto& dialog = SharedDialog<platform::OpenDialog>(form, "OpenPictureDialog", &made);
  if (made && ConfigDlg) dialog.InitialDir = ConfigDlg->DxfFolder;
  dialog.Title = title;
  dialog.FileName.clear();
  dialog.Filter = platform::Jp(filter);
  dialog.DefaultExt = defaultExt;
  if (!dialog.Execute()) return;
  const std::string path = dialog.FileName;
  bool useLayers = false;
  const int r = ChooseLoadMethod(form, kind, useLayers);
  if (r == LM_CANCEL) {
    dialog.InitialDir = FolderOf(path);
    return;
  }
  // Read before any window or page changes: after an error all stays.
  if (ImportIncoming(form, path, kCadLibraryReader, r, useLayers, false)) dialog.InitialDir = FolderOf(path);
}

}  // namespace

void DXFReadExItemClick(TMainForm& form) {
  CadLibraryReadClick(form, platform::Jp("DXF救済読み込み"), "AutoCad DXF Format(*.DXF)|*.DXF",
                      "DXF", "DXF");
}

void DWGReadItemClick(TMainForm& form) {
  CadLibraryReadClick(form, form.EnglishUI ? "DWG Read" : platform::Jp("DWG読み込み"),
                      "AutoCad DWG Format(*.DWG)|*.DWG", "", "DWG");
}

void DWFReadItemClick(TMainForm& form) {
  CadLibraryReadClick(form, form.EnglishUI ? "DWF Read" : platform::Jp("DWF読み込み"),
                      "AutoCad DWF Format(*.DWF;*.DWFX)|*.DWF;*.DWFX", "", "DWF");
}

void DXFWriteItemClick(TMainForm& form) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) {
    platform::Beep();
    return;
  }
  platform::SaveDialog& dialog = SaveDialogOf(form);
  // The drawing's own name, and the page's after it when it has several
  // pages (a single page's name is mostly the default "Page0").
  const auto page = static_cast<std::size_t>(doc->CurrentPage);
  std::string name = platform::ChangeFileExt(platform::ExtractFileName(doc->Caption), "");
  if (name.empty()) name = CleanFileName(page < doc->Pages.size() ? doc->Pages[page].Name : "");
  else if (doc->Pages.size() > 1 && page < doc->Pages.size()) name += "_" + CleanFileName(doc->Pages[page].Name);
  // The folder of the last DXF written, at first the drawing's own (the
  // configured DXF folder when it has none); the save dialog is shared with
  // the drawings, which start in theirs.
  std::string& lastFolder = ShellRun().dxfExport.lastFolder;
  dialog.InitialDir = ExportFolderOf(*doc, lastFolder, ConfigDlg ? ConfigDlg->DxfFolder : std::string());
  dialog.FileName = DxfNameInCase(name, *doc, dialog.InitialDir);
  dialog.Filter = platform::Jp("AutoCad DXF Format(*.DXF)|*.DXF");
  dialog.DefaultExt = "DXF";
  if (!dialog.Execute()) return;
  const std::string path = dialog.FileName;
  // A target that cannot be written is refused before the replace question,
  // with its reason, as a drawing's Save refuses it; the target is checked
  // once, the question and the writer take its answer.
  const platform::SaveTarget target = platform::CheckedSaveTarget(path);
  if (SaveTargetRefused(target)) return;
  if (!MayReplace(form, target, platform::Jp("\n上書きしますか"))) return;
  DxfExportSettings settings;
  if (ConfigDlg) {
    settings.WriteTitle = ConfigDlg->DxfWriteTitle != 0;
    settings.TextFactor = ConfigDlg->DxfTextFactor;
    settings.EllipseToLine = ConfigDlg->DxfEllipseToLine != 0;
  }
  // A write that fails says which file and why (disk full, no permission, ...).
  int error = 0;
  if (!ExportDxf(*doc, target, settings, &error)) ShowSaveFailed(path, error);
  lastFolder = FolderOf(path);
}

}  // namespace qz
