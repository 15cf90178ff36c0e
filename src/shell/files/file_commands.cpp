// The main window's file commands and the router that opens a file by its
// extension.
#include "shell/files/file_commands.h"

#include "platform/application.h"
#include "shell/files/cad_open_dialog.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "files/drawing_file_v4.h"
#include "files/drawing_file_v7.h"
#include "files/drawing_file_v8.h"
#include "files/native_element_io.h"
#include "platform/actions.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/graphic_controls.h"
#include "platform/menus.h"
#include "platform/paths.h"
#include "platform/safe_save.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "render/page_repaint.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/drawing/drawing_window.h"
#include "appstate/language_table.h"
#include "appstate/text_utils.h"
#include "shell/files/dxf_commands.h"
#include "shell/files/foreign_commands.h"
#include "shell/files/incoming_files.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

std::string UpperCase(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

std::string UpperExtension(const std::string& path) {
  return UpperCase(platform::ExtractFileExt(platform::ExtractFileName(path)));
}

// The folder part of a path without its closing separator.
std::string FolderOf(const std::string& path) {
  std::string folder = platform::ExtractFilePath(path);
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

TDrawingWindow* ActiveWindow() {
  TMDIChild* doc = ActiveDrawingWindow();
  return doc ? DrawingWindowOf(*doc) : nullptr;
}

// The file chosen cannot be read: not there, or there but not a regular
// file (a folder, a pipe, a device), which is said as such.
void ShowFileMissing(TMainForm& form, const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(platform::ResolvePath(path), ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    platform::MessageBox(path + "\n" + GetLangText(&form, 0x4F070, platform::Jp("ファイルではないため読み込めません。")),
                         form.TitleText, platform::MB_OK | platform::MB_ICONSTOP);
    return;
  }
  platform::MessageBox(path + "\n" + GetLangText(&form, 0x20030, platform::Jp("ファイルが見つかりません。")),
                       form.TitleText, platform::MB_OK | platform::MB_ICONSTOP);
}

// The version-7 and version-4 exports share their steps.
void ExportOlderVersion(TMainForm& form, const char* ext, const char* filter,
                        int (*write)(TMDIChild&, const platform::SaveTarget&)) {
  TDrawingWindow* window = ActiveWindow();
  if (!window) {
    platform::Beep();
    return;
  }
  platform::SaveDialog& dialog = SaveDialogOf(form);
  dialog.FileName = platform::ChangeFileExt(window->Document().Caption, std::string(".") + ext);
  dialog.InitialDir = ConfigDlg ? ConfigDlg->Ro7Folder : std::string();
  dialog.Filter = platform::Jp(filter);
  dialog.DefaultExt = ext;
  if (!dialog.Execute()) return;
  const std::string path = dialog.FileName;
  // The target is checked once; the question and the writer take its answer.
  const platform::SaveTarget target = platform::CheckedSaveTarget(path);
  if (SaveTargetRefused(target)) return;
  if (!MayReplace(form, target, platform::Jp("\n上書きしますか"))) return;
  // An export is not a save: the drawing stays as modified as it was.
  TMDIChild& doc = window->Document();
  const std::uint8_t modified = doc.Modified;
  write(doc, target);
  doc.Modified = modified;
  dialog.InitialDir = FolderOf(path);
}

int WriteV7(TMDIChild& doc, const platform::SaveTarget& target) { return WriteDrawingV7(doc, target); }
int WriteV4(TMDIChild& doc, const platform::SaveTarget& target) { return WriteDrawingV4(doc, target); }

// Puts a path at the top of the recent files (the menu follows the list).
void Remember(TMainForm& form, const std::string& path) { form.MRUFiles.AddFile(DrawingPath(path)); }

// The extensions OpenDrawingFile reads (upper case, with the dot).
bool OpensExtension(const std::string& upperExt) { return IncomingFormatOf(upperExt) != nullptr; }

void ShowCannotOpen(const std::string& path) {
  ShowErrorText(path + "\n" + platform::Jp("この種類のファイルは開けません。"));
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}


template <typename Dialog>
Dialog& SharedDialog(TMainForm& form, const char* name) {
  if (auto* d = dynamic_cast<Dialog*>(form.FindComponent(name))) return *d;
  auto* d = new Dialog(&form);
  d->SetName(name);
  return *d;
}

}  // namespace

platform::OpenDialog& CADOpenDialogOf(TMainForm& form) {
  return SharedDialog<TCADOpenDialog>(form, "CADOpenDialog");
}

platform::SaveDialog& SaveDialogOf(TMainForm& form) {
  platform::SaveDialog& dialog = SharedDialog<platform::SaveDialog>(form, "SaveDialog");
  // Every command that saves through it asks before it replaces a file.
  dialog.AskReplace = false;
  return dialog;
}

std::string DrawingFolderOf(const TMDIChild& doc) {
  if (!platform::FileExists(doc.Caption)) return {};
  return FolderOf(doc.Caption);
}

std::string ExportFolderOf(const TMDIChild& doc, const std::string& lastFolder, const std::string& configured) {
  if (!lastFolder.empty() && platform::DirectoryExists(lastFolder)) return lastFolder;
  if (std::string own = DrawingFolderOf(doc); !own.empty()) return own;
  if (!configured.empty()) platform::ForceDirectories(configured);
  return configured;
}

bool ReadLayerOpenNow() {
  const bool setting = ConfigDlg && ConfigDlg->ReadLayerOpen;
  const bool shift = (platform::Application::KeyboardState() & platform::ssShift) != 0;
  return shift ? !setting : setting;
}

bool OpensFile(const std::string& path) {
  const std::string ext = UpperExtension(path);
  return OpensExtension(ext);
}

void OpenDrawingFile(TMainForm& form, const std::string& path) {
  const std::string ext = UpperExtension(path);
  const IncomingFormat* format = IncomingFormatOf(ext);
  if (!format) {
    ShowCannotOpen(path);
    return;
  }
  if (format->Foreign) {
    ImportIntoNewDrawing(form, path, *format->Foreign, format->LayersBySetting && ReadLayerOpenNow(), true);
    return;
  }
  if (!MayReadIncoming(form, path)) return;
  const OpeningWindow opening;
  if (!NewChildWindow(path)) return;
  TDrawingWindow* window = ActiveWindow();
  if (!window) return;
  TMDIChild& doc = window->Document();
  if (!format->ReadNative(doc, path)) {
    // The reader has said why. The window goes again, so that no save can
    // write over the file that could not be read; it goes without the
    // close question (nothing in it to save, and no second message while
    // a script or a machining job runs).
    window->FormClose();
    window->SetVisible(false);
    window->Release();
    return;
  }
  Remember(form, path);
  if (format->Upgraded) {
    doc.ClearUndo();
    doc.Modified = 1;
  }
  ZoomToFit(doc);
  window->PaintBox1->Invalidate();
}

std::string OpenableFilter(const std::string& filter) {
  const std::vector<std::string> fields = SplitAt(filter, '|');
  std::string out;
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    std::string description = fields[i];
    const std::string& patterns = fields[i + 1];
    std::string kept;
    for (const std::string& pattern : SplitAt(patterns, ';')) {
      const std::size_t dot = pattern.rfind('.');
      if (pattern.rfind("*.", 0) != 0 || dot != 1 || !OpensExtension(UpperCase(pattern.substr(dot))))
        continue;
      kept += (kept.empty() ? "" : ";") + pattern;
    }
    if (kept.empty()) continue;
    // A description that lists the patterns lists the kept ones.
    const std::size_t listed = description.find("(" + patterns + ")");
    if (listed != std::string::npos) description.replace(listed + 1, patterns.size(), kept);
    out += (out.empty() ? "" : "|") + description + "|" + kept;
  }
  return out;
}

void MRUFilesClick(TMainForm& form, const std::string& name) {
  for (int i = 0; i < form.MDIChildCount(); ++i) {
    platform::Form* child = form.MDIChildren(i);
    if (child && child->Caption() == DrawingPath(name)) {
      child->Activate();
      Remember(form, name);
      return;
    }
  }
  OpenDrawingFile(form, name);
}

void AcFileNewExecute(TMainForm& form) {
  const std::string name = "NONAME" + std::to_string(form.MDIChildCount() + 1) + ".ra8";
  const std::string path = ConfigDlg ? ConfigDlg->DrawFolderPath(name) : name;
  if (!NewChildWindow(path)) return;
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) return;
  // Numbers follow the count of open windows, so the name can be that of
  // a drawing saved before: its first save asks before replacing it.
  if (TDrawingWindow* window = DrawingWindowOf(*doc)) window->NeverSaved = true;
  ZoomToFit(*doc);
}

void AcFileOpenExecute(TMainForm& form) {
  platform::OpenDialog& dialog = CADOpenDialogOf(form);
  dialog.Title = GetLangText(&form, 0x20000);
  dialog.FileName.clear();
  dialog.InitialDir = form.DrawFolder;
  // Only what opens is offered.
  dialog.Filter = OpenableFilter(GetLangText(&form, 0x20010));
  dialog.DefaultExt.clear();
  if (!dialog.Execute()) return;
  const std::string file = dialog.FileName;
  if (!platform::FileExists(file)) {
    ShowFileMissing(form, file);
    return;
  }
  // Focusing a window or a successful open puts the file into the recent
  // files; a file that could not be read does not go there.
  MRUFilesClick(form, file);
  form.DrawFolder = FolderOf(file);
}

void AcFileAddExecute(TMainForm& form) {
  TDrawingWindow* window = ActiveWindow();
  if (!window) {
    platform::Beep();
    return;
  }
  platform::OpenDialog& dialog = CADOpenDialogOf(form);
  dialog.Title = GetLangText(&form, 0x20000);
  dialog.FileName.clear();
  dialog.InitialDir = form.DrawFolder;
  dialog.Filter = GetLangText(&form, 0x20020);
  dialog.DefaultExt = "ra8";
  if (!dialog.Execute()) return;
  const std::string file = dialog.FileName;
  if (!platform::FileExists(file)) {
    ShowFileMissing(form, file);
    return;
  }
  if (!MayReadIncoming(form, file)) return;
  TMDIChild& doc = window->Document();
  form.DrawFolder = FolderOf(file);
  // A merge that fails has said why and left the drawing as it was: its
  // undo history and its modified flag stay too.
  if (!MergeDrawingV8(doc, file)) return;
  doc.ClearUndo();
  doc.Modified = 1;
}

void AcFileAddUpdate(TMainForm& form) {
  if (auto* a = dynamic_cast<platform::Action*>(form.FindComponent("AcFileAdd")))
    a->SetEnabled(ActiveDrawingWindow() != nullptr);
}

bool SaveDrawingWindow(TMainForm& form, TDrawingWindow& window) {
  TMDIChild& doc = window.Document();
  const std::string caption = doc.Caption;
  // A new drawing, or one that came from another format, names a file it
  // was never written to: a file of that name (in any case, as the writer
  // finds it) is another drawing, replaced only when the user says so.
  if (window.NeverSaved && platform::FileExists(caption)) return SaveDrawingWindowAs(form, window);
  // Only a file that was written goes into the recent files.
  if (!WriteDrawingV8(doc, caption)) return false;
  window.NeverSaved = false;
  Remember(form, caption);
  return true;
}

// The file `path` names as it stands on disk: names are found without
// regard to case, so "x.RA8" may be the file "x.ra8". The path as given
// when no file of its name is there (or the disk's name is not shown whole).
static std::string OnDiskName(const std::string& path) {
  if (!platform::FileExists(path)) return path;
  const std::string disk = platform::ExtractFileName(platform::FromNativePath(platform::ResolvePath(path)));
  const std::string given = platform::ExtractFileName(path);
  if (disk.size() != given.size() || disk == given || !platform::IsValidCp932Name(disk)) return path;
  for (std::size_t i = 0; i < disk.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(disk[i])) != std::tolower(static_cast<unsigned char>(given[i])))
      return path;
  return path.substr(0, path.size() - given.size()) + disk;
}

bool MayReplace(TMainForm& form, const platform::SaveTarget& target, const std::string& question) {
  if (!target.replaces) return true;
  // No is the default: Enter keeps the file. The question names the file
  // that will be replaced, as it is named on disk.
  return platform::MessageBox(OnDiskName(target.path) + question, form.TitleText,
                              platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) ==
         platform::IDYES;
}

void AcFileSaveExecute(TMainForm& form) {
  TDrawingWindow* window = ActiveWindow();
  if (!window) {
    platform::Beep();
    return;
  }
  SaveDrawingWindow(form, *window);
}

void AcFileSaveUpdate(TMainForm& form) {
  if (auto* a = dynamic_cast<platform::Action*>(form.FindComponent("AcFileSave"))) {
    TMDIChild* doc = ActiveDrawingWindow();
    a->SetEnabled(doc && doc->Modified);
  }
}

bool SaveDrawingWindowAs(TMainForm& form, TDrawingWindow& window) {
  TMDIChild& doc = window.Document();
  platform::SaveDialog& dialog = SaveDialogOf(form);
  dialog.FileName = platform::ExtractFileName(doc.Caption);
  // Beside the drawing's own file, so that the same name is that file.
  const std::string own = DrawingFolderOf(doc);
  dialog.InitialDir = own.empty() ? form.DrawFolder : own;
  dialog.Filter = GetLangText(&form, 0x20020, platform::Jp("ＱＺＣＡＤVer8形式 (*.ra8)|*.ra8"));
  dialog.DefaultExt = "ra8";
  if (!dialog.Execute()) return false;
  const std::string path = dialog.FileName;
  // A target that cannot be written is refused before the replace question;
  // the target is checked once, the question and the writer take its answer.
  const platform::SaveTarget target = platform::CheckedSaveTarget(path);
  if (SaveTargetRefused(target)) return false;
  if (!MayReplace(form, target, "\n" + GetLangText(&form, 0x20050, platform::Jp("上書きしますか？"))))
    return false;
  // A failed write has said why; the window keeps its name, so nothing
  // points at a file that was not written.
  if (!WriteDrawingV8(doc, target)) return false;
  window.SetPath(path);
  window.NeverSaved = false;
  Remember(form, path);
  form.DrawFolder = FolderOf(path);
  return true;
}

void AcFileSaveAsExecute(TMainForm& form) {
  TDrawingWindow* window = ActiveWindow();
  if (!window) {
    platform::Beep();
    return;
  }
  SaveDrawingWindowAs(form, *window);
}

void AcFileCloseExecute(TMainForm& form) {
  platform::Form* child = form.ActiveMDIChild();
  if (!child) {
    platform::Beep();
    return;
  }
  child->Close();
}

void RO7WriteItemClick(TMainForm& form) {
  ExportOlderVersion(form, "RO7", "ＱＺＣＡＤVer7形式(*.RO7)|*.RO7", &WriteV7);
}

void DO4WriteItemClick(TMainForm& form) {
  ExportOlderVersion(form, "DO4", "ＱＺＣＡＤVer6形式(*.DO4)|*.DO4", &WriteV4);
}

void RefreshRecentFilesMenu(TMainForm& form) { form.MRUFiles.RebuildMenu(); }

void InstallFileCommands(TMainForm& form) {
  TMainForm* f = &form;
  auto bind = [&](const char* name, void (*run)(TMainForm&), void (*update)(TMainForm&)) {
    auto* a = dynamic_cast<platform::Action*>(form.FindComponent(name));
    if (!a) return;
    a->OnExecute = [f, run](platform::Component*) { run(*f); };
    if (update) a->OnUpdate = [f, update](platform::Component*) { update(*f); };
    a->SetEnabled(true);
  };
  bind("AcFileNew", &AcFileNewExecute, nullptr);
  bind("AcFileOpen", &AcFileOpenExecute, nullptr);
  bind("AcFileAdd", &AcFileAddExecute, &AcFileAddUpdate);
  bind("AcFileClose", &AcFileCloseExecute, nullptr);
  bind("AcFileSave", &AcFileSaveExecute, &AcFileSaveUpdate);
  bind("AcFileSaveAs", &AcFileSaveAsExecute, nullptr);
  AcFileAddUpdate(form);
  AcFileSaveUpdate(form);

  // The bar buttons run the same actions.
  const std::pair<const char*, const char*> buttons[] = {{"FileNewButton", "AcFileNew"},
                                                          {"FileOpenButton", "AcFileOpen"},
                                                          {"FileSaveButton", "AcFileSave"},
                                                          {"FileSaveAsButton", "AcFileSaveAs"}};
  for (const auto& [button, action] : buttons) {
    auto* b = dynamic_cast<platform::ToolButton*>(FindMainComponent(form, button));
    auto* a = dynamic_cast<platform::Action*>(form.FindComponent(action));
    if (b && a) {
      b->SetAction(a);
      b->SetEnabled(a->Enabled());
    }
  }

  auto item = [&](const char* name, void (*run)(TMainForm&)) {
    auto* m = dynamic_cast<platform::MenuItem*>(form.FindComponent(name));
    if (!m) return;
    m->OnClick = [f, run](platform::Component*) { run(*f); };
    m->SetEnabled(true);
  };
  item("RO7WriteItem", &RO7WriteItemClick);
  item("DO4WriteItem", &DO4WriteItemClick);
  item("DXFReadItem", &DXFReadItemClick);
  item("DXFWriteItem", &DXFWriteItemClick);
  item("DXFReadExItem", &DXFReadExItemClick);
  item("DWGReadItem", &DWGReadItemClick);
  item("DWFReadItem", &DWFReadItemClick);
  BindForeignReadItems(form);

  // The recent files follow the separator N3 of the File menu.
  form.MRUFiles.ItemOwner = &form;
  form.MRUFiles.SetMenuItem(dynamic_cast<platform::MenuItem*>(form.FindComponent("N3")));
  // The menu follows the list: also when the list is read from the ini
  // file after the window was built.
  form.MRUFiles.OnChange = [f](TMRUFiles*) { RefreshRecentFilesMenu(*f); };
  form.MRUFiles.OnClick = [f](TMRUFiles*, const std::string& name) { MRUFilesClick(*f, name); };
  // The seam outlives any one main window (tests make several): it opens
  // through the main window of the moment.
  MainSeams().OpenDrawingFile = [](const std::string& path) {
    if (MainForm) OpenDrawingFile(*MainForm, path);
  };
}

}  // namespace qz
