#include "shell/dxf_commands.h"

#include <exception>
#include <memory>

#include "cadlib/ci_dxf_reader.h"
#include "cadlib/ci_shx_text.h"
#include "document/mdi_child.h"
#include "files/cad_import.h"
#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/panel_import.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "render/dxf_writer.h"
#include "document/page_view.h"
#include "render/page_repaint.h"
#include "shell/command_actions.h"
#include "shell/config_dlg.h"
#include "shell/drawing_window.h"
#include "shell/file_commands.h"
#include "appstate/language_table.h"
#include "appstate/own_texts.h"
#include "cadlib/ci_dwf_package.h"
#include "appstate/main_window_state.h"
#include "shell/main_form.h"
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

}  // namespace

namespace {

// The fonts texts read through the CAD library are measured with, as the
// previews measure them (loaded as they are first asked for; made again
// when the program folder moved).
cadlib::TciSHXFontList* ImportFonts() {
  static std::unique_ptr<cadlib::TciSHXFontList> fonts;
  static std::string folder;
  const std::string now = ProgramPath("Fonts");
  if (!fonts || folder != now) {
    fonts = std::make_unique<cadlib::TciSHXFontList>(now, "simplex.shx");
    folder = now;
  }
  return fonts.get();
}

}  // namespace

PanelImportSettings PanelImportSettingsOf(const TMainForm& form) {
  PanelImportSettings s;
  s.Fonts = ImportFonts();
  if (ConfigDlg) {
    s.BlackConvert = ConfigDlg->BlackConvert != 0;
    s.WhiteConvert = ConfigDlg->WhiteConvert != 0;
    s.AutoPenLine = ConfigDlg->AutoPenLine;
  }
  s.FontName = form.FontComboBoxValue;
  s.FitView = [](TMDIChild& doc) { ZoomToFit(doc); };
  return s;
}

void ImportPanelByMethod(TMainForm& form, const std::string& path, int method, bool useLayers) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (method == 100 || !doc) {
    if (!NewChildWindow(platform::ChangeFileExt(path, ".RA8"))) return;
    doc = ActiveDrawingWindow();
    if (!doc) return;
  } else {
    doc->CurrentPage = doc->AddPage(platform::ExtractFileName(path));
    doc->CurrentLayer = 0;
  }
  ImportPanelEntities(*doc, MainCadPanel(), path, useLayers, PanelImportSettingsOf(form));
  doc->ClearUndo();
  doc->Modified = 1;
}

bool ReadIntoPanel(const std::string& path, PanelLoader load) {
  TCADPanel& panel = MainCadPanel();
  panel.ClearEntities();
  std::string error;
  (panel.*load)(path, error);
  if (error.empty()) return true;
  panel.ClearEntities();
  ShowErrorText(error);
  return false;
}

void OpenPanelFile(TMainForm& form, const std::string& path, bool useLayers, PanelLoader load) {
  if (!ReadIntoPanel(path, load)) return;
  if (!NewChildWindow(platform::ChangeFileExt(path, ".RA8"))) return;
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) return;
  ImportPanelEntities(*doc, MainCadPanel(), path, useLayers, PanelImportSettingsOf(form));
  form.MRUFiles.AddFile(path);
  RefreshRecentFilesMenu(form);
  doc->ClearUndo();
  doc->Modified = 1;
}

TCADPanel& MainCadPanel() {
  static TCADPanel panel;
  return panel;
}

void OpenDxfFile(TMainForm& form, const std::string& path, bool useLayers) {
  OpenPanelFile(form, path, useLayers, &TCADPanel::LoadDxf);
}

int ChooseLoadMethod(TMainForm& form, const std::string& kind, bool& useLayers) {
  auto& dialog = SharedDialog<platform::TaskDialog>(form, "AdvTaskDialog");
  dialog.Caption = form.TitleText;
  dialog.Title = kind + GetLangText(&form, 0x20300, platform::Jp("読み込み方法を選択して下さい。"));
  dialog.Buttons.clear();
  dialog.Buttons.push_back({GetLangText(&form, 0x20310, platform::Jp("新規ファイルを作成する")), 100});
  dialog.Buttons.push_back({GetLangText(&form, 0x20320, platform::Jp("新規ページに追加する")), 101});
  dialog.Buttons.push_back({GetLangText(&form, 0x20330, platform::Jp("キャンセル")), 102});
  dialog.CommandLinks = true;
  dialog.CommonButtons = 0;
  dialog.VerificationText = GetLangText(&form, 0x20340, platform::Jp("レイヤを展開する"));
  dialog.VerificationChecked = false;
  dialog.ModalResult = 102;
  if (!dialog.Execute()) dialog.ModalResult = 102;
  useLayers = dialog.VerificationChecked;
  const int r = dialog.ModalResult;
  return r == 100 || r == 101 ? r : 102;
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
  if (r == 102) return;
  if (!ReadIntoPanel(path, &TCADPanel::LoadDxf)) return;  // the page and its layers change only after a good read
  ImportPanelByMethod(form, path, r, useLayers);
}

namespace {

// The CAD library's reasons in the window's language where they concern the
// user's file; other texts stay as the library gives them.
std::string CadErrorText(const std::string& what) {
  if (what == "There are no W2D files in this DWF package")
    return OwnLangText(0xF10100, "このDWFパッケージには図面（W2D/W3D）がありません（XPSのページだけのDWFxは読めません）。");
  if (what == cadlib::kDWFNoDirectoryText || what == "Cannot unpack stream")
    return OwnLangText(0xF10110, "DWFファイルが壊れています（ZIPの目次が見つかりません。途中で切れたファイルかもしれません）。");
  if (what == "Invalid DWF data") return OwnLangText(0xF10120, "DWFファイルのデータが壊れています（図面を展開できません）。");
  return what;
}

}  // namespace

void OpenCadFile(TMainForm& form, const std::string& path, bool useLayers) {
  // The file is read first: a file the library cannot read opens nothing.
  std::unique_ptr<cadlib::TciCADImage> image;
  try {
    image = LoadCadImage(path);
  } catch (const std::exception& e) {
    ShowErrorText(path + "\n" + CadErrorText(e.what()));
    return;
  }
  if (!NewChildWindow(platform::ChangeFileExt(path, ".RA8"))) return;
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) return;
  ImportCadImage(*doc, *image, path, useLayers, PanelImportSettingsOf(form));
  form.MRUFiles.AddFile(path);
  RefreshRecentFilesMenu(form);
  doc->ClearUndo();
  doc->Modified = 1;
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
  if (r == 102) {
    dialog.InitialDir = FolderOf(path);
    return;
  }
  // Read before any window or page changes: after an error all stays.
  std::unique_ptr<cadlib::TciCADImage> image;
  try {
    image = LoadCadImage(path);
  } catch (const std::exception& e) {
    ShowErrorText(path + "\n" + CadErrorText(e.what()));
    return;
  }
  dialog.InitialDir = FolderOf(path);
  TMDIChild* doc = ActiveDrawingWindow();
  if (r == 100 || !doc) {
    if (!NewChildWindow(platform::ChangeFileExt(path, ".RA8"))) return;
    doc = ActiveDrawingWindow();
    if (!doc) return;
  } else {
    doc->CurrentPage = doc->AddPage(platform::ExtractFileName(path));
    doc->CurrentLayer = 0;
  }
  ImportCadImage(*doc, *image, path, useLayers, PanelImportSettingsOf(form));
  doc->ClearUndo();
  doc->Modified = 1;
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
  dialog.FileName = name + ".DXF";
  // The folder of the last DXF written, at first the configured DXF folder
  // (made when it is not there yet); the save dialog is shared with the
  // drawings, which start in theirs.
  static std::string lastFolder;
  if (ConfigDlg && !ConfigDlg->DxfFolder.empty()) platform::ForceDirectories(ConfigDlg->DxfFolder);
  if (lastFolder.empty() || !platform::DirectoryExists(lastFolder))
    lastFolder = ConfigDlg ? ConfigDlg->DxfFolder : std::string();
  dialog.InitialDir = lastFolder;
  dialog.Filter = platform::Jp("AutoCad DXF Format(*.DXF)|*.DXF");
  dialog.DefaultExt = "DXF";
  if (!dialog.Execute()) return;
  const std::string path = dialog.FileName;
  if (platform::FileExists(path) &&
      platform::MessageBox(path + platform::Jp("\n上書きしますか"), form.TitleText,
                           platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return;
  DxfExportSettings settings;
  if (ConfigDlg) {
    settings.WriteTitle = ConfigDlg->DxfWriteTitle != 0;
    settings.TextFactor = ConfigDlg->DxfTextFactor;
    settings.EllipseToLine = ConfigDlg->DxfEllipseToLine != 0;
  }
  if (!ExportDxf(*doc, path, settings))
    ShowErrorText(path + "\n" + platform::Jp("保存に失敗しました！"));
  lastFolder = FolderOf(path);
}

}  // namespace qz
