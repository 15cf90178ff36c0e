#include "shell/foreign_commands.h"

#include "appstate/language_table.h"
#include "appstate/text_utils.h"
#include "document/mdi_child.h"
#include "document/page_view.h"
#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/panel_import.h"
#include "files/bmi_import.h"
#include "files/nc_import.h"
#include "platform/binary_stream.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "shell/command_actions.h"
#include "shell/config_dlg.h"
#include "shell/drawing_window.h"
#include "shell/dxf_commands.h"
#include "shell/file_commands.h"
#include "shell/main_form.h"

namespace qz {
namespace {

/// The convert menu's panel imports: dialog, load method, then a new
/// drawing or a new page of the active one.
void PanelReadCommand(TMainForm& form, const char* title, const char* englishTitle,
                      const char* filter, const char* ext, const char* kind, PanelLoader load) {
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
  if (r == 102) return;
  if (!ReadIntoPanel(path, load)) return;  // the drawing changes only after a good read
  ImportPanelByMethod(form, path, r, useLayers);
}

/// Reads an NC program into a new drawing window named after it. The
/// program is read before the window is made, so that a file that cannot
/// be read leaves no empty window behind.
bool ImportNcProgram(TMainForm& form, const std::string& path) {
  std::string text;
  if (!platform::LoadFileBytes(path, text)) {
    // The file's name first, then why (as for every file that does not open).
    ShowErrorText(path + "\n" + platform::Jp("ＮＣファイルがオープンできません"));
    return false;
  }
  if (!NewChildWindow(platform::ChangeFileExt(path, ".RA8"))) return false;
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) return false;
  const NcImportResult r = ReadNcText(*doc, text);
  ZoomToFit(*doc);
  if (doc->Hooks.RepaintPage) doc->Hooks.RepaintPage(*doc, 0);
  // One message for the whole program, however many arcs failed.
  if (r.ArcErrors > 0) platform::MessageBox(platform::Jp("円弧半径異常"), form.TitleText, platform::MB_OK);
  doc->ClearUndo();
  doc->Modified = 1;
  return true;
}

/// Reads a BMI data file into a new drawing window named after it; a file
/// that cannot be read shows the message and makes no window.
bool ImportBmiFile(TMainForm& form, const std::string& path) {
  std::string text;
  if (!platform::LoadFileBytes(path, text)) {
    platform::MessageBox(platform::Jp("BMIファイルオープンできません。"), form.TitleText,
                         platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  if (!NewChildWindow(platform::ChangeFileExt(path, ".RA8"))) return false;
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) return false;
  BmiImportSettings s;
  if (ConfigDlg) {
    s.PenLine = ConfigDlg->AutoPenLine;
    s.PenDim = ConfigDlg->AutoPenDim;
    s.PenText = ConfigDlg->AutoPenText;
  }
  s.FontName = form.FontComboBoxValue;
  ReadBmiText(*doc, text, s);
  ZoomToFit(*doc);
  if (doc->Hooks.RepaintPage) doc->Hooks.RepaintPage(*doc, 0);
  // The next CAD open dialog starts in the file's folder.
  std::string folder = platform::ExtractFilePath(path);
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  CADOpenDialogOf(form).InitialDir = folder;
  doc->ClearUndo();
  doc->Modified = 1;
  return true;
}

/// The main window's plain open dialog ("OpenDialog") of the BMI and NC reads.
platform::OpenDialog& PlainOpenDialog(TMainForm& form) {
  if (auto* d = dynamic_cast<platform::OpenDialog*>(form.FindComponent("OpenDialog"))) return *d;
  auto* d = new platform::OpenDialog(&form);
  d->SetName("OpenDialog");
  return *d;
}

}  // namespace

bool OpenForeignFile(TMainForm& form, const std::string& path, const std::string& ext) {
  if (ext == ".JWW" || ext == ".JWS") {
    OpenPanelFile(form, path, ReadLayerOpenNow(), &TCADPanel::LoadJww);
    return true;
  }
  if (ext == ".SFC") {
    OpenPanelFile(form, path, ReadLayerOpenNow(), &TCADPanel::LoadSxf);
    return true;
  }
  if (ext == ".NC" || ext == ".NCD") {
    if (ImportNcProgram(form, path)) {
      form.MRUFiles.AddFile(path);
      RefreshRecentFilesMenu(form);
    }
    return true;
  }
  return false;
}

void JwwReadItemClick(TMainForm& form) {
  PanelReadCommand(form, "JWW読み込み", "JWW Read", "JWW Format(*.JWW)|*.JWW", "JWW", "JWW",
                   &TCADPanel::LoadJww);
}

void SXFReadItemClick(TMainForm& form) {
  PanelReadCommand(form, "SXF読み込み", "SXF Read", "SXF Format(*.SFC)|*.SFC", "SFC", "SXF",
                   &TCADPanel::LoadSxf);
}

void BMIReadItemClick(TMainForm& form) {
  platform::OpenDialog* dialog = &PlainOpenDialog(form);
  dialog->Title = form.EnglishUI ? "MBI Read" : platform::Jp("BMI読み込み");
  dialog->FileName.clear();
  dialog->InitialDir.clear();
  dialog->Filter = "MicroCADAM BMI Format(*.BMI)|*.BMI";
  dialog->DefaultExt = "BMI";
  if (!dialog->Execute() || !platform::FileExists(dialog->FileName)) return;
  ImportBmiFile(form, dialog->FileName);
}

void NcReadItemClick(TMainForm& form) {
  platform::OpenDialog* dialog = &PlainOpenDialog(form);
  dialog->Title.clear();
  dialog->FileName.clear();
  dialog->InitialDir.clear();
  dialog->Filter = GetLangText(&form, 0x20100, "NC Format(*.NC)|*.NC|ALL(*.*)|*.*");
  dialog->DefaultExt = "NC";
  if (!dialog->Execute()) return;
  ImportNcProgram(form, dialog->FileName);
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
