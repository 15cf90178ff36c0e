// TMainForm: the main window's create, show, resize and destroy handlers,
// the hand-over and drop handlers, and the frame list.
#include "shell/window/main_form.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/application.h"
#include "platform/binary_stream.h"
#include "platform/dialogs.h"
#include "platform/graphic_controls.h"
#include "platform/ini_file.h"
#include "platform/list_controls.h"
#include "platform/page_control.h"
#include "platform/paths.h"
#include "platform/picture_file.h"
#include "platform/user_folders.h"
#include "platform/containers.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "render/render_state.h"
#include "shell/cam/cam_tab_parts.h"
#include "shell/window/command_actions.h"
#include "shell/window/command_input.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/drawing/drawing_input.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/form_panel.h"
#include "appstate/language_table.h"
#include "shell/window/main_window_texts.h"
#include "shell/window/shell_tab.h"

namespace qz {

namespace {
// The ini section of the main window's place on the screen.
constexpr const char* kWindowSection = "MainWindow";

// The window comes back where the user left it: its place and size of the
// last run (while they still meet the screen) and whether it was maximised.
void RestoreWindowPlace(TMainForm& form, const platform::TIniFile& ini) {
  if (!ini.ValueExists(kWindowSection, "Left")) return;
  const int left = ini.ReadInteger(kWindowSection, "Left", 0), top = ini.ReadInteger(kWindowSection, "Top", 0);
  const int width = ini.ReadInteger(kWindowSection, "Width", form.ClientWidth());
  const int height = ini.ReadInteger(kWindowSection, "Height", form.ClientHeight());
  const int screenWidth = platform::Screen::Width(), screenHeight = platform::Screen::Height();
  if (width < 200 || height < 150 || width > 4 * screenWidth || height > 4 * screenHeight) return;
  if (left + width < 50 || top + height < 50 || left > screenWidth - 50 || top > screenHeight - 50) return;
  form.SetPosition(platform::FormPosition::poDesigned);
  form.SetBounds(left, top, width, height);
  if (ini.ReadBool(kWindowSection, "Maximized", false)) form.SetWindowState(platform::WindowState::wsMaximized);
}

void SaveWindowPlace(TMainForm& form, platform::TIniFile& ini) {
  const bool maximised = form.GetWindowState() == platform::WindowState::wsMaximized;
  ini.WriteBool(kWindowSection, "Maximized", maximised);
  if (form.GetWindowState() == platform::WindowState::wsMinimized) return;
  ini.WriteInteger(kWindowSection, "Left", form.Left());
  ini.WriteInteger(kWindowSection, "Top", form.Top());
  if (maximised) return;  // the size of a maximised window is the screen's
  ini.WriteInteger(kWindowSection, "Width", form.ClientWidth());
  ini.WriteInteger(kWindowSection, "Height", form.ClientHeight());
}

}  // namespace

namespace {

// The program's cursors: id and the name of its picture.
struct CursorEntry {
  int Id;
  const char* Name;
};
constexpr CursorEntry kCursors[] = {
    {1, "NEXTCURSOR"},    {2, "PAGECURSOR"},      {3, "VERTICALCURSOR"}, {4, "CROSSCURSOR"},
    {5, "SIDECURSOR"},    {6, "ONCURSOR"},        {7, "CENTERCURSOR"},   {8, "ARCCENTERCURSOR"},
    {9, "POLECURSOR"},    {12, "ANSCURSOR"},      {13, "PAGEENVCURSOR"},
};

void Walk(const platform::Component& c, std::string_view name, platform::Component*& found) {
  for (int i = 0; i < c.ComponentCount() && !found; ++i) {
    platform::Component* child = c.Components(i);
    if (child->Name() == name) {
      found = child;
      return;
    }
    Walk(*child, name, found);
  }
}

// The quick-symbol pictures' see-through colour shows the button face.
constexpr platform::TColor kQuickSymbolFace = 0xF0F0F0;

platform::ToolButton* ButtonOf(const TMainForm& f, const char* name) {
  return f.Controls ? f.Controls->Button(name) : nullptr;
}

}  // namespace

MainFormSeams& MainSeams() {
  static MainFormSeams seams;
  return seams;
}

platform::Component* FindMainComponent(const TMainForm& form, std::string_view name) {
  platform::Component* found = nullptr;
  Walk(form, name, found);
  if (!found && form.Controls) {
    if (form.Controls->Name() == name) return form.Controls;
    Walk(*form.Controls, name, found);
  }
  return found;
}

std::string MakeVersionText(int tag, int32_t build) {
  std::string digits = std::to_string(tag);
  std::string text = "Ver" + digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  if (build != 0) text += ".b" + std::to_string(build);
  return text;
}

TMainForm::TMainForm() {
  SetName("MainForm");
  SetTag(844);
  // The pictures of the dialogs and drawings read PNG, GIF, TIFF and ICO
  // through the library wherever a main window is made (benchmarks and
  // tools too, not only the program's start).
  platform::UsePictureLibrary();
}

TMainForm::~TMainForm() {
  if (shown_ && !destroyed_) FormDestroy();
  // Drawing windows still open go while the main window is whole.
  while (MDIChildCount() > 0) delete MDIChildren(MDIChildCount() - 1);
  // The command controls go first: their buttons sit on this form's bars.
  if (Controls == own_controls_.get()) Controls = nullptr;
  own_controls_.reset();
  DestroyComponents();
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::FormCreate() {
  const platform::ProgramFolders folders = platform::LocateProgramFolders(platform::ExecutableFolder());
  ProgramFolder = folders.program;
  ConfigFolder = folders.config;
  DataFolder = folders.data;
  UserFolder = folders.documents;
  InitFromProgramFolder();
}

void TMainForm::InitFromProgramFolder() {
  for (const CursorEntry& c : kCursors) platform::Screen::SetCursorShape(c.Id, c.Name);
  // The settings and the note's folders are made before anything is read
  // or written there; the ini file then starts empty (the defaults).
  for (const std::string* folder : {&ConfigFolder, &DataFolder})
    if (!folder->empty()) platform::ForceDirectories(*folder);
  IniPath = SettingsFolder() + "QZCAD8.ini";
  platform::Application::SetHelpFile(ProgramFolder + "QZCAD8.chm");
  LoadLanguageFile();
  if (window_built_) {
    platform::TIniFile ini(IniPath);
    if (auto* b = ButtonOf(*this, "CrossCursorButton"))
      b->SetDown(ini.ReadBool("CONFIG", "ShowCrossCursor", false));
    if (auto* b = ButtonOf(*this, "KbdShortCutButton"))
      b->SetDown(ini.ReadBool("CONFIG", "KbdShortCcut", false));
    RestoreWindowPlace(*this, ini);
  }
  TitleText = GetLangText(this, 16);
  MRUFiles.LoadFromIni(IniPath, "FileHistory");
  DimValueScale = 1.0;
  ChosenLineType = 0;
  ChosenWidth = 1;
  ChosenColor = -1;
  MovieRunning = 0;
  ScreenResized = 1;
  MakeDrawFolders();
}

bool TMainForm::MakeDrawFolders() {
  // The user's own copies of the shipped symbols, frames, scripts and
  // posts, made on the first start (the program folder may be read only).
  if (!UserFolder.empty() && UserFolder != ProgramFolder) {
    platform::ForceDirectories(UserFolder);
    platform::CopyShippedFolders(ProgramFolder, UserFolder, platform::kShippedUserFolders);
  }
  const std::string& folder = DocumentFolder();
  if (platform::DirectoryExists(folder + "DRAW\\BACKUP")) return true;
  if (!platform::DirectoryExists(folder + "DRAW") && !platform::ForceDirectories(folder + "DRAW")) {
    platform::MessageBox("Cannot create DRAW directory...", TitleText, platform::MB_OK);
  }
  if (!platform::ForceDirectories(folder + "DRAW\\BACKUP")) {
    platform::MessageBox("Cannot create DRAW\\BACKUP directory...", TitleText, platform::MB_OK);
    return false;
  }
  return true;
}

void TMainForm::FormShow() {
  if (window_built_) {
    if (shown_) return;
    shown_ = true;
    ApplyLanguage(*this);
    LabelButtons();
    if (ConfigDlg) {
      if (ConfigDlg->MaxMainWindowCheck) SetWindowState(platform::WindowState::wsMaximized);
      if (ConfigDlg->ShowGridCheck) {
        ButtonOf(*this, "GridSwitchButton")->SetDown(true);
        MainScreenSwitches().GridShown = true;
      }
      SetShowHint(ConfigDlg->ShowHintCheck);
    }
    if (!CommandLineArgs.empty()) {
      // The drawing named on the command line opens once the window is on
      // the screen and laid out: at the size and state any drawing opens
      // with, and with what it has to say shown over the main window. The
      // first command then starts in it.
      const std::string path = CommandLineArgs.front();
      platform::Application::QueueCall([this, path] {
        if (MainForm != this) return;
        if (!MainSeams().OpenDrawingFile) {
          platform::Beep();
          return;
        }
        MainSeams().OpenDrawingFile(path);
        if (ActiveDrawingWindow() && CurrentCommand == 1000 && CurrentStep == 0 && PressedButtonName == "LineButton")
          StartFirstCommand();
      });
    }
    SetAcceptFiles(true);
    FillFrameList();
  }
  EnglishUI = platform::Cp932Find(GetLangText(this, 0x90), "English") != std::string::npos ? 1 : 0;
  VersionText = MakeVersionText(static_cast<int>(Tag()), StatusBarTag);
  SetCaption(GetLangText(this, 0) + " " + VersionText);
  if (window_built_) {
    ApplySettingsToButtons();
    StartFirstCommand();
    Controls->TextSizeCombo->SetText("3.2 ");
    ReadToolPanelSettings();
    for (const char* name : {"CutTab", "MillTab"})
      if (auto* tab = dynamic_cast<platform::TabSheet*>(FindMainComponent(*this, name))) tab->SetTabVisible(false);
    if (platform::TabSheet* page = dynamic_cast<platform::TabSheet*>(FindMainComponent(*this, "PageTab")))
      ToolPanelTabs->SetActivePage(page);
    std::string note;
    if (platform::FileExists(NoteFolder() + "Fusen.txt") &&
        platform::LoadFileBytes(NoteFolder() + "Fusen.txt", note))
      FusenMemo->SetAllText(note);
    ResetWorkOffsetsAtStart(*this);
  } else {
    CurrentCommand = 1000;
    CurrentStep = 0;
    PressedButtonName = "LineButton";
  }
  if (ConfigDlg) {
    DrawFolder = ConfigDlg->Ro7Folder;
    // The automatic backup writes into the drawing folder's "BackUp".
    if (!DrawFolder.empty()) platform::ForceDirectories(ConfigDlg->DrawFolderPath("BackUp"));
  }
  if (window_built_) {
    if (auto* panel = dynamic_cast<TFormPanel*>(FindMainComponent(*this, "FormPanel1"))) panel->SetFormName("CalcForm");
    MakeQuickSymbolButtons();
  }
}

void TMainForm::ApplySettingsToButtons() {
  if (!ConfigDlg) return;
  SetGridCaption(ConfigDlg->GridPitch);
  if (ConfigDlg->DimSetCenter) {
    platform::ToolButton* center = ButtonOf(*this, "DimCenterButton");
    center->SetDown(true);
    center->SetImageIndex(24);
  }
  platform::ToolButton* round = ButtonOf(*this, "DimRoundButton");
  round->SetImageIndex(25 + ConfigDlg->DimExp);
  SetOptionButtonTag(*round, ConfigDlg->DimExp);
  const std::pair<const char*, bool> snaps[] = {
      {"VertPointButton", ConfigDlg->VertPointCheck},     {"CrossPointButton", ConfigDlg->CrossPointCheck},
      {"SidePointButton", ConfigDlg->SidePointCheck},     {"PolePointButton", ConfigDlg->PolePointCheck},
      {"CenterPointButton", ConfigDlg->CenterPointCheck}, {"OnPointButton", ConfigDlg->OnPointCheck},
      {"AutoPointButton", ConfigDlg->AutoPointCheck}};
  for (const auto& [name, down] : snaps) ButtonOf(*this, name)->SetDown(down);
  AutoPointButtonClick(ButtonOf(*this, "AutoPointButton"));
}

void TMainForm::StartFirstCommand() {
  CurrentCommand = 1000;
  CurrentStep = 0;
  Controls->CommandPanel->SetActivePageIndex(1);
  PressedButtonName = "LineButton";
  platform::ToolButton* line = ButtonOf(*this, "LineButton");
  Controls->StatusBar->Panels()[0]->SetText(line->Hint());
  AcCommandExecute(line);
  Controls->QuickSymbolPending = 0;
}

void TMainForm::ReadToolPanelSettings() {
  platform::TIniFile ini(IniPath);
  int width = ini.ReadInteger("CONFIG", "ToolPanelWidth", 270);
  if (width < 20) width = 270;
  ToolPanel->SetWidth(width);
  ReadShellSettings(*this, ini);
  RzSizePanel3->SetHeight(ini.ReadInteger("CONFIG", "ShellTreeheight", 220));
}

void TMainForm::FillFrameList() {
  if (!WakuNameCombo) return;
  WakuNameCombo->Items().Clear();
  if (!ConfigDlg) return;
  for (const std::string& name : platform::FindFiles(ConfigDlg->TitleFolderPath("*.wk8")))
    WakuNameCombo->Items().Add(name);
}

void TMainForm::MakeQuickSymbolButtons() {
  if (!ConfigDlg || !QuickSymbolToolBar) return;
  // The buttons of an earlier call go first: settings read again must not
  // add a second row of the same symbols.
  for (platform::ToolButton*& old : QuickSymbolButtons) {
    delete old;
    old = nullptr;
  }
  QuickSymbolImageList.Clear();
  const int n = std::min<int>(static_cast<int>(ConfigDlg->SymbolList.size()), 32);
  for (int i = n - 1; i >= 0; --i) {
    const std::string path = ConfigDlg->SymbolFolderPath(ConfigDlg->SymbolList[static_cast<std::size_t>(i)]);
    if (!platform::FileExists(path)) continue;
    auto* b = new platform::ToolButton(this);
    b->SetParent(QuickSymbolToolBar);
    b->SetBounds(b->Left(), b->Top(), 31, 30);
    b->SetCaption(path);
    b->SetHint(platform::ExtractFileName(path));
    b->OnClick = [](platform::Component* s) { QuickSymbolButtonClick(s); };
    QuickSymbolButtons[static_cast<std::size_t>(i)] = b;
    // The symbol's picture, its top-left pixel's colour see-through (the
    // button face shows there).
    platform::Bitmap picture;
    const std::string bmp = platform::ChangeFileExt(path, ".BMP");
    if (platform::FileExists(bmp) && picture.LoadFromFile(platform::ResolvePath(bmp)) && picture.Width() > 0 &&
        picture.Height() > 0) {
      const platform::TColor clear = picture.GetPixel(0, 0);
      for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
          if (picture.GetPixel(x, y) == clear) picture.SetPixel(x, y, kQuickSymbolFace);
      b->SetImages(&QuickSymbolImageList);
      b->SetImageIndex(QuickSymbolImageList.Add(picture));
    }
  }
}

void TMainForm::RemoveQuickButtons() {
  for (auto* slots : {&QuickSymbolButtons, &ScriptButtons})
    for (platform::ToolButton*& b : *slots) {
      delete b;
      b = nullptr;
    }
  QuickSymbolImageList.Clear();
}

void TMainForm::FormResize() {
  if (Panel6) Panel6->SetHeight(610);
  ScreenResized = 1;
  // Mouse moves over each drawing wait for its own repaint. A
  // drawing window whose own size stays is not repainted by the window
  // system when only the frame around it changes (a window manager placing
  // the main window after a drawing was opened): ask for it here, or the
  // pointer's place would never be taken again.
  for (int i = 0; i < MDIChildCount(); ++i)
    if (auto* d = dynamic_cast<TDrawingWindow*>(MDIChildren(i)); d && d->PaintBox1) {
      d->Input().AwaitsRepaint = true;
      d->PaintBox1->Invalidate();
    }
}

void TMainForm::FormDestroy() {
  destroyed_ = true;
  if (!window_built_) {
    SaveOnDestroy();
    return;
  }
  try {
    platform::TIniFile ini(IniPath);
    ini.WriteBool("CONFIG", "ShowCrossCursor", ButtonOf(*this, "CrossCursorButton")->Down());
    ini.WriteBool("CONFIG", "KbdShortCcut", ButtonOf(*this, "KbdShortCutButton")->Down());
    ini.WriteInteger("CONFIG", "ToolPanelWidth", ToolPanel->Width());
    WriteShellSettings(*this, ini);
    ini.WriteInteger("CONFIG", "ShellTreeheight", RzSizePanel3->Height());
    SaveWindowPlace(*this, ini);
    RemoveQuickButtons();
    SaveOnDestroy();
    if (!platform::SaveFileBytes(NoteFolder() + "Fusen.txt", FusenMemo->AllText()))
      throw std::runtime_error("Fusen.txt");
  } catch (const std::exception&) {
    platform::MessageBox(platform::Jp("TMainForm::FormDestroy(TObject *Sender)で例外発生"), TitleText,
                         platform::MB_OK | platform::MB_ICONSTOP);
  }
}

void TMainForm::SaveOnDestroy() { MRUFiles.SaveToIni(IniPath, "FileHistory"); }

void TMainForm::CopyDataReceived(uint32_t kind, const std::string& data) {
  if (kind != 1) return;
  // The whole path up to its NUL: a path cut at 255 bytes would name
  // another file, or none.
  const std::string path = data.substr(0, data.find('\0'));
  if (path.empty()) return;
  if (MainSeams().OpenDrawingFile)
    MainSeams().OpenDrawingFile(path);
  else
    platform::Beep();
}

void TMainForm::FilesDropped(const std::vector<std::string>& files) {
  for (const std::string& f : files) CopyDataReceived(1, f);
}

}  // namespace qz
