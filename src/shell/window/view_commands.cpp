// The main window's view and tool commands (see view_commands.h).
#include "shell/window/view_commands.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "appstate/language_table.h"
#include "appstate/own_texts.h"
#include "appstate/text_utils.h"
#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "commands/command_table.h"
#include "document/element_count.h"
#include "document/mdi_child.h"
#include "document/page_view.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/list_controls.h"
#include "platform/common_dialogs.h"
#include "platform/containers.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "platform/menus.h"
#include "platform/paths.h"
#include "platform/shell_open.h"
#include "platform/std_controls.h"
#include "platform/string_grid.h"
#include "platform/text_cp932.h"
#include "platform/timer.h"
#include "shell/window/shell_state.h"
#include "platform/tool_bar.h"
#include "render/rubber_band.h"
#include "render/view_transform.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/files/file_commands.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

using platform::Jp;

// The box zoom's first corner in window pixels, kept between its steps.
platform::TPoint& g_box_corner = ShellRun().view.g_box_corner;
// The main window's bounds before full screen: left, top, width, height.
int (&g_saved_window_rect)[4] = ShellRun().view.g_saved_window_rect;

void Repaint(TMDIChild& w, int flag) {
  if (w.Hooks.RepaintPage) w.Hooks.RepaintPage(w, flag);
}

platform::Action* ActionNamed(TMainForm& form, const char* name) {
  return dynamic_cast<platform::Action*>(form.FindComponent(name));
}

platform::MenuItem* ItemNamed(TMainForm& form, const char* name) {
  return dynamic_cast<platform::MenuItem*>(FindMainComponent(form, name));
}

platform::ToolButton* ButtonNamed(TMainForm& form, const char* name) {
  return dynamic_cast<platform::ToolButton*>(FindMainComponent(form, name));
}

// The temporary command of a tool button through the command action, or
// the button released when no drawing is open.
void StartTemporary(TMainForm& form, const char* buttonName) {
  platform::ToolButton* b = ButtonNamed(form, buttonName);
  if (!b) return;
  if (!ActiveDrawingWindow()) {
    b->SetDown(false);
    return;
  }
  AcCommandExecute(b);
}

void Fold(platform::Control* panel) {
  if (panel) panel->SetVisible(!panel->Visible());
}

void ResizeMainWindow(TMainForm& form, int width, int height) {
  if (form.FullScreen()) return;
  form.SetWindowState(platform::WindowState::wsNormal);
  form.SetBounds(form.Left(), form.Top(), width, height);
  if (form.ToolPanel) form.ToolPanel->SetWidth(270);
}

}  // namespace

// ---- box zoom (-1)

void BoxZoomCommand(TMDIChild& w, int event) {
  if (!MainForm) return;
  std::int32_t& step = MainForm->CurrentStep;
  switch (step) {
    case 0:
      ShowPrompt(w, 0x30300, Jp("画面拡大対角１を指示して下さい"));
      SetInputMode(w, PM_FREE_POINT, 0);
      step = 1;
      return;
    case 1: {
      if (event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      const tgDPoint p = w.InputPoint;
      ShowPrompt(w, 0x30310, Jp("画面拡大対角２を指示して下さい"));
      RubberZoomBox(w, p.x, p.y, RB_START | RB_DRAW);
      const ScreenPoint s = WorldToScreen(w, p.x, p.y);
      g_box_corner = {Trunc(s.x), Trunc(s.y)};
      step = 2;
      return;
    }
    case 2: {
      if (event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      const ScreenPoint s = WorldToScreen(w, w.InputPoint.x, w.InputPoint.y);
      const platform::TPoint q{Trunc(s.x), Trunc(s.y)};
      if (q.x == g_box_corner.x || q.y == g_box_corner.y) {
        platform::Beep();
        return;
      }
      const double x1 = std::min(q.x, g_box_corner.x), x2 = std::max(q.x, g_box_corner.x);
      const double y1 = std::min(q.y, g_box_corner.y), y2 = std::max(q.y, g_box_corner.y);
      const double bx = (x1 + x2) / 2, by = (y1 + y2) / 2;
      const double cx = w.ViewCentre[0], cy = w.ViewCentre[1];
      const double fx = 2 * cx / (x2 - x1), fy = 2 * cy / (y2 - y1);
      const double zoom = w.Scale * std::min(fx, fy);
      EraseRubberBand(w);
      w.PushViewHistory();
      w.ViewOffset[0] = Trunc(w.ViewOffset[0] + (cx - bx));
      w.ViewOffset[1] = Trunc(w.ViewOffset[1] + (cy - by));
      if (SetZoomAt(w, zoom)) {
        Repaint(w, 1);
        w.ShowScale();
      }
      RestoreCommand();
      return;
    }
    default:
      return;
  }
}

// ---- actions

void AcBoxZoomExecute(TMainForm& form) { StartTemporary(form, "BoxZoomButton"); }

void AcAutoScaleExecute(TMainForm&) {
  TMDIChild* w = ActiveDrawingWindow();
  if (!w) return;
  ZoomToFit(*w);
  w->ShowScale();
  Repaint(*w, 1);
}

void AcViewUndoExecute(TMainForm&) {
  if (TMDIChild* w = ActiveDrawingWindow()) w->ViewUndo();
}

void AcViewRedoExecute(TMainForm&) {
  if (TMDIChild* w = ActiveDrawingWindow()) w->ViewRedo();
}

void AcCrossCursorExecute(TMainForm& form) {
  platform::ToolButton* b = ButtonNamed(form, "CrossCursorButton");
  if (!b) return;
  b->SetDown(!b->Down());
  ToggleButtonClick(b);
}

namespace {
// A script's changes are one undo step, closed when the run ends: an undo
// or redo while it runs (waiting for a click or a typed value) would split
// it and leave what it drew beyond undo. Refused with a word.
bool RefusedWhileAScriptRuns(TMDIChild& w) {
  if (!Seams().ScriptRunning || !Seams().ScriptRunning()) return false;
  platform::Beep();
  ShowStatusText(w, OwnLangText(0xF13680, "スクリプトの実行中は元に戻す・やり直しはできません。"));
  return true;
}
}  // namespace

void AcUndoExecute(TMainForm&) {
  if (TMDIChild* w = ActiveDrawingWindow(); w && !RefusedWhileAScriptRuns(*w)) w->UndoStep();
}

void AcRedoExecute(TMainForm&) {
  if (TMDIChild* w = ActiveDrawingWindow(); w && !RefusedWhileAScriptRuns(*w)) w->RedoStep();
}

namespace {
// Ctrl+Z and Ctrl+A belong to the input box and the editor while they
// have the focus.
bool EditingControlFocused(TMainForm& form) {
  MainWindowControls* c = form.Controls;
  if (c && c->InputBoxFocused) return true;
  platform::Control* active = form.ActiveControl();
  return active && active->Name() == "Editor";
}

void UpdateStepAction(TMainForm& form, const char* name, bool redo) {
  platform::Action* a = ActionNamed(form, name);
  if (!a) return;
  TMDIChild* w = ActiveDrawingWindow();
  a->SetEnabled(!EditingControlFocused(form) && w && (redo ? w->RedoStepNo : w->UndoStepNo) != 0);
}
}  // namespace

// The status bar's element count follows what a command deleted or brought
// back: counted again when the active drawing's undo state moved since the
// last look (every deletion is recorded for undo).
namespace {
// What the status bar's count last followed in a window: its counts then,
// and a number of its own (a window opened later gets another, wherever it
// lies in memory).
struct FollowedCount {
  std::uint64_t id = NextId();
  std::array<std::int32_t, 5> state{};
  bool seen = false;
  static std::uint64_t NextId() {
    static std::uint64_t last = 0;
    return ++last;
  }
};
// The window whose count the status bar shows.
std::uint64_t g_followed_window = 0;
}  // namespace

void FollowElementCount() {
  TMDIChild* w = ActiveDrawingWindow();
  if (!w) {
    g_followed_window = 0;
    return;
  }
  FollowedCount& f = w->Own<FollowedCount>();
  const std::array<std::int32_t, 5> now{w->ElementCount, w->UndoCount, w->RedoCount, w->UndoStepNo, w->RedoStepNo};
  if (f.id == g_followed_window && f.seen && now == f.state) return;
  g_followed_window = f.id;
  f.state = now;
  f.seen = true;
  ShowElementCount(*w);
}

void AcUndoUpdate(TMainForm& form) {
  UpdateStepAction(form, "AcUndo", false);
  FollowElementCount();
}
void AcRedoUpdate(TMainForm& form) { UpdateStepAction(form, "AcRedo", true); }

void AcToolPanelExecute(TMainForm& form) { Fold(form.ToolPanel); }

void AcPageInfoPanelExecute(TMainForm& form) {
  Fold(dynamic_cast<platform::Control*>(FindMainComponent(form, "PageInfoPanel")));
}

void AcXGAExecute(TMainForm& form) { ResizeMainWindow(form, 1024, 768); }
void AcVGAExecute(TMainForm& form) { ResizeMainWindow(form, 800, 600); }

void FullScreenButtonClick(TMainForm& form) {
  platform::ToolButton* b = ButtonNamed(form, "FullScreenButton");
  if (!b) return;
  if (b->Down()) {
    g_saved_window_rect[0] = form.Left();
    g_saved_window_rect[1] = form.Top();
    g_saved_window_rect[2] = form.Width();
    g_saved_window_rect[3] = form.Height();
    form.SetBorderStyle(platform::BorderStyle::bsNone);
    form.SetFullScreen(true);
    form.SetBounds(0, 0, platform::Screen::Width(), platform::Screen::Height());
  } else {
    form.SetFullScreen(false);
    form.SetBorderStyle(platform::BorderStyle::bsSizeable);
    const int* r = g_saved_window_rect;
    form.SetBounds(r[0], r[1], r[2], r[3]);
  }
}

// ---- external NC programs

std::string NcToolCommandLine(const std::string& programPath) { return "\"" + programPath; }

std::vector<std::string> NcToolArguments(const std::string& commandLine) {
  // The quote opens and never closes: the whole rest names the program.
  std::string path = commandLine.rfind('"', 0) == 0 ? commandLine.substr(1) : commandLine;
  const auto first = path.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return {platform::ToNativePath(path.substr(first))};
}

namespace {
// Starts the NC viewer or editor of the settings. A program not set, or
// one that does not start, is said (with the settings' place to set it):
// a menu item that does nothing would leave the user guessing.
void StartNcTool(const std::string& path, int notSetId, const char* notSet, const std::string& program = {}) {
  std::vector<std::string> argv = NcToolArguments(NcToolCommandLine(path));
  // A program just written is given to the tool as its one argument.
  if (!argv.empty() && !program.empty()) argv.push_back(platform::ToNativePath(program));
  if (argv.empty()) {
    ShowErrorText(GetLangText(notSetId, platform::Jp(notSet)));
    return;
  }
  if (!platform::StartProgram(argv).ok)
    ShowErrorText(argv[0] + "\n" + GetLangText(0x10362, platform::Jp("このプログラムを起動できません。環境設定の CAM で確かめて下さい。")));
}
}  // namespace

void NcViewItemClick(TMainForm&) {
  StartNcTool(ConfigDlg ? ConfigDlg->NcViewToolEdit : std::string(), 0x10361,
              "NC描画ツールが設定されていません。環境設定の CAM で NC描画ツールを設定して下さい。");
}

void NcEditItemClick(TMainForm&) {
  StartNcTool(ConfigDlg ? ConfigDlg->NcEditToolEdit : std::string(), 0x10371,
              "NC編集ツールが設定されていません。環境設定の CAM で NC編集ツールを設定して下さい。");
}

void StartNcToolOnProgram(int tool, const std::string& program) {
  if (tool == 0)
    StartNcTool(ConfigDlg ? ConfigDlg->NcViewToolEdit : std::string(), 0x10361,
                "NC描画ツールが設定されていません。環境設定の CAM で NC描画ツールを設定して下さい。", program);
  else
    StartNcTool(ConfigDlg ? ConfigDlg->NcEditToolEdit : std::string(), 0x10371,
                "NC編集ツールが設定されていません。環境設定の CAM で NC編集ツールを設定して下さい。", program);
}

// ---- system information

std::string SystemInformationText(TMainForm& form) {
  auto text = [&](int id) { return GetLangText(&form, id, ""); };
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  utsname u{};
  const bool named = uname(&u) == 0;
  struct sysinfo mem {};
  const bool measured = sysinfo(&mem) == 0;
  const double unit = measured ? static_cast<double>(mem.mem_unit) : 0;
  const long long total = measured ? static_cast<long long>(mem.totalram * unit / 1000000) : 0;
  const long long free = measured ? static_cast<long long>(mem.freeram * unit / 1000000) : 0;
  const long long load = measured && mem.totalram ? 100 - static_cast<long long>(100.0 * mem.freeram / mem.totalram) : 0;
  std::string s;
  s += text(0x10530) + "\n\n";
  s += text(0x10531) + std::string(host).substr(0, 255) + "\n";
  s += text(0x10532) + (named ? std::string(u.sysname) + " " + u.release : Jp("不明")) + "\n";
  s += text(0x10533) + (named ? std::string(u.version) : std::string()) + "\n";
  // There is no common-controls library here; the widgetset stands in.
  s += text(0x10534) + "6" + "\n";
  s += text(0x10535) + std::to_string(total) + " MByte\n";
  s += text(0x10536) + std::to_string(free) + " MByte\n";
  s += text(0x10537) + std::to_string(load) + " %\n";
  s += text(0x10538) + std::to_string(platform::Screen::Width()) + Jp("×") +
       std::to_string(platform::Screen::Height()) + " Dot";
  return s;
}

void SysInfoItemClick(TMainForm& form) {
  platform::MessageBox(SystemInformationText(form), form.TitleText, platform::MB_OK | platform::MB_ICONINFORMATION);
}

// ---- delete by class

void TextDeleteItemClick(TMainForm& form, int elementClass) {
  TMDIChild* w = ActiveDrawingWindow();
  if (!w) {
    platform::Beep();
    return;
  }
  const std::string question = GetLangText(&form, 0x10261 + elementClass, "") +
                               (form.EnglishUI ? " of delete all ?" : Jp("を全て削除しますか？"));
  if (platform::MessageBox(question, form.TitleText, platform::MB_OKCANCEL | platform::MB_ICONQUESTION) !=
      platform::IDOK)
    return;
  w->DeleteElementsByClass(elementClass);
}

// ---- information panel pop-up menu

void InfoEditorCopyClick(TMainForm& form) {
  // The panel's memo keeps no selection here: its whole text is copied.
  if (auto* memo = dynamic_cast<platform::Memo*>(FindMainComponent(form, "InfoEditor")))
    platform::Clipboard().SetText(memo->AllText());
}

void InfoEditorCleanClick(TMainForm& form) {
  if (auto* memo = dynamic_cast<platform::Memo*>(FindMainComponent(form, "InfoEditor"))) memo->SetAllText("");
}

// ---- the input box's pop-up menu (the box keeps no selection here: its
// whole text is cut or copied, and a paste is typed at its end)

void InputBoxCutClick(TMainForm& form) {
  if (!form.Controls) return;
  platform::ComboBox& box = *form.Controls->InputComboBox;
  platform::Clipboard().SetText(box.Text());
  box.TypeText("");
}

void InputBoxCopyClick(TMainForm& form) {
  if (form.Controls) platform::Clipboard().SetText(form.Controls->InputComboBox->Text());
}

void InputBoxPasteClick(TMainForm& form) {
  if (!form.Controls || !platform::Clipboard().HasText()) return;
  platform::ComboBox& box = *form.Controls->InputComboBox;
  std::string text = platform::Clipboard().Text();
  // One line: the box takes no line breaks.
  text = text.substr(0, text.find_first_of("\r\n"));
  box.TypeText(box.Text() + text);
}

// ---- file button of the command input

namespace {
constexpr int kRegisterTitleFrameCommand = 6170;
}  // namespace

void CommonDlgButtonClick(TMainForm& form) {
  TMDIChild* w = ActiveDrawingWindow();
  if (!w) {
    platform::Beep();
    return;
  }
  std::string chosen;
  if (w->InputFlags & IF_OPEN_FILE) {
    platform::OpenDialog& dialog = CADOpenDialogOf(form);
    if (!dialog.Execute()) return;
    chosen = dialog.FileName;
  } else if (w->InputFlags & IF_SAVE_FILE) {
    platform::SaveDialog& dialog = SaveDialogOf(form);
    if (MainState().CurrentCommand == kRegisterTitleFrameCommand && ConfigDlg) {
      // A title frame goes to the frame folder as a .WK8 file.
      platform::ForceDirectories(ConfigDlg->TitleFolder);
      dialog.InitialDir = ConfigDlg->TitleFolder;
      dialog.Filter = GetLangText(0x172120);
      dialog.DefaultExt = "WK8";
      dialog.FileName.clear();
    }
    if (!dialog.Execute()) return;
    chosen = dialog.FileName;
  } else {
    platform::Beep();
    return;
  }
  w->InputText = chosen;
  CommandStep(*w, CE_FILE);
}

// ---- layer movie
//
// The movie shows the layers of the current page one after another. Each
// frame is shown, then a timer waits the frame time (the settings'
// MovieTime divided by the speed in MovieButton's Tag) while the program
// goes on taking input; a second click on MovieButton clears MovieRunning
// and the movie ends after the frame shown.

namespace {

ShellRunState::Movie& g_movie = ShellRun().movie;

void SetLayerCell(TMainForm& form, std::int32_t layer, bool current) {
  if (!form.LayerGrid || layer < 0 || layer >= form.LayerGrid->RowCount()) return;
  char number[16];
  std::snprintf(number, sizeof number, "%3d", layer);
  form.LayerGrid->SetCells(0, layer, std::string(current ? "<IMG src=\"idx:2\">" : "<IMG src=\"idx:0\">") + number);
}

int FrameTime(TMainForm& form) {
  const double ms = ConfigDlg ? ConfigDlg->MovieTimeRzSpinEdit : 1000.0;
  platform::ToolButton* b = ButtonNamed(form, "MovieButton");
  const double speed = b && b->Tag() > 0 ? static_cast<double>(b->Tag()) : 1.0;
  return std::max(1, static_cast<int>(std::ceil(ms / speed)));
}

void EndMovie(TMainForm& form);

void ShowMovieFrame(TMainForm& form, std::int32_t layer) {
  TMDIChild& w = *g_movie.Window;
  // The page's layers changed under the movie (a layer deleted): a layer
  // that is no longer there never becomes the current one.
  if (layer < 0 || layer >= w.LayerCount()) {
    EndMovie(form);
    return;
  }
  if (layer > 0) w.SetLayerShown(layer - 1, 0);
  if (form.LayerGrid && layer < form.LayerGrid->RowCount()) form.LayerGrid->SetRow(layer);
  w.SetLayerShown(layer, 1);
  w.CurrentLayer = layer;
  g_movie.Layer = layer;
  Repaint(w, 0);
  g_movie.Timer->SetInterval(FrameTime(form));
  g_movie.Timer->SetEnabled(true);
}

void StartMovieLoop(TMainForm& form) {
  g_movie.Window->SetLayerShown(g_movie.Window->LayerCount() - 1, 0);
  ShowMovieFrame(form, g_movie.StartLayer);
}

void EndMovie(TMainForm& form) {
  g_movie.Timer->SetEnabled(false);
  TMDIChild& w = *g_movie.Window;
  const std::int32_t last = w.LayerCount() - 1;
  for (std::int32_t i = 0; i <= last; ++i) w.SetLayerShown(i, 0);
  w.SetLayerShown(last, 1);
  w.CurrentLayer = last;
  SetLayerCell(form, last, true);
  if (form.LayerGrid && last < form.LayerGrid->RowCount()) form.LayerGrid->SetRow(last);
  Repaint(w, 0);
  form.MovieRunning = 0;
  if (platform::ToolButton* b = ButtonNamed(form, "MovieButton")) b->SetDown(false);
  g_movie.Window = nullptr;
  CommandStep(w, CE_START);
  w.HasFocus = 1;
  if (form.Controls) form.Controls->InputBoxFocused = false;
}

void MovieTick(TMainForm& form) {
  g_movie.Timer->SetEnabled(false);
  if (!g_movie.Window) return;
  if (!form.MovieRunning) {
    EndMovie(form);
    return;
  }
  if (g_movie.Layer + 1 < g_movie.Window->LayerCount()) {
    ShowMovieFrame(form, g_movie.Layer + 1);
    return;
  }
  platform::MenuItem* loop = ItemNamed(form, "MovieLoopItem");
  if (loop && loop->Checked())
    StartMovieLoop(form);
  else
    EndMovie(form);
}

}  // namespace

void MovieButtonClick(TMainForm& form) {
  platform::ToolButton* button = ButtonNamed(form, "MovieButton");
  if (form.MovieRunning) {
    platform::Beep();
    form.MovieRunning = 0;
    if (button && g_movie.Window) button->SetDown(true);  // up when the frame ends
    return;
  }
  TMDIChild* w = ActiveDrawingWindow();
  if (!w || !g_movie.Timer) {
    if (button) button->SetDown(false);
    return;
  }
  const std::int32_t n = w->LayerCount();
  if (n < 2) {
    platform::Beep();
    if (button) button->SetDown(false);
    return;
  }
  if (button) button->SetDown(true);
  form.MovieRunning = 1;
  for (std::int32_t i = 0; i < n; ++i) {
    SetLayerCell(form, i, false);
    w->SetLayerShown(i, 0);
  }
  g_movie.Window = w;
  g_movie.StartLayer = std::clamp(w->CurrentLayer, 0, n - 1);
  StartMovieLoop(form);
}

void MovieLoopItemClick(TMainForm& form) {
  if (platform::MenuItem* m = ItemNamed(form, "MovieLoopItem")) m->SetChecked(!m->Checked());
}

void PlaySpeedItemClick(TMainForm& form, platform::Component* item) {
  auto* m = dynamic_cast<platform::MenuItem*>(item);
  if (!m) return;
  m->SetChecked(true);
  if (platform::ToolButton* b = ButtonNamed(form, "MovieButton")) b->SetTag(m->Tag());
}

// ---- installation

void InstallViewCommands(TMainForm& form) {
  TMainForm* f = &form;
  SetStateFunction(-1, &BoxZoomCommand);

  using platform::scCtrl;
  using platform::scShift;
  auto bind = [&](const char* name, platform::ShortCut key, void (*run)(TMainForm&),
                  void (*update)(TMainForm&) = nullptr) {
    platform::Action* a = ActionNamed(form, name);
    if (!a) return a;
    if (key) a->SetShortCut(key);
    if (run) {
      a->OnExecute = [f, run](platform::Component*) { run(*f); };
      a->SetEnabled(true);
    }
    if (update) {
      a->OnUpdate = [f, update](platform::Component*) { update(*f); };
      update(form);
    }
    return a;
  };
  bind("AcBoxZoom", platform::VK_F2, &AcBoxZoomExecute);
  bind("AcAutoScale", platform::VK_F3, &AcAutoScaleExecute);
  bind("AcViewUndo", platform::VK_F4, &AcViewUndoExecute);
  bind("AcViewRedo", platform::VK_F5, &AcViewRedoExecute);
  bind("AcCrossCursor", platform::VK_F6, &AcCrossCursorExecute);
  bind("AcUndo", scCtrl | 'Z', &AcUndoExecute, &AcUndoUpdate);
  bind("AcRedo", scCtrl | 'A', &AcRedoExecute, &AcRedoUpdate);
  bind("AcToolPanel", platform::VK_F10, &AcToolPanelExecute);
  bind("AcPageInfoPanel", platform::VK_F11, &AcPageInfoPanelExecute);
  bind("AcXGA", scCtrl | scShift | 'X', &AcXGAExecute);
  bind("AcVGA", scCtrl | scShift | 'V', &AcVGAExecute);
  // The clipboard and attribute temporaries: their buttons' command action,
  // enabled while their commands are installed.
  const std::pair<const char*, const char*> temporaries[] = {{"AcCut", "ClipCutButton"},
                                                              {"AcCopy", "ClipCopyButton"},
                                                              {"AcPaste", "ClipPasteButton"},
                                                              {"AcSpoide", "SpoideButton"}};
  const platform::ShortCut temporaryKeys[] = {scCtrl | 'X', scCtrl | 'C', scCtrl | 'V', 0};
  for (int i = 0; i < 4; ++i) {
    const char* button = temporaries[i].second;
    platform::Action* a = bind(temporaries[i].first, temporaryKeys[i], nullptr);
    if (!a) continue;
    a->OnExecute = [f, button](platform::Component*) { StartTemporary(*f, button); };
    a->OnUpdate = [f, button](platform::Component* s) {
      platform::ToolButton* b = ButtonNamed(*f, button);
      static_cast<platform::Action*>(s)->SetEnabled(b && StateFunctionOf(static_cast<std::int32_t>(b->Tag())) !=
                                                             &NoStateFunction);
    };
    a->Update();
  }
  bind("AcFileNew", scCtrl | 'N', nullptr);
  bind("AcFileOpen", scCtrl | 'O', nullptr);
  bind("AcFileSave", scCtrl | 'S', nullptr);
  bind("AcPrint", platform::VK_F7, nullptr);
  bind("AcMultiPrint", scShift | platform::VK_F7, nullptr);
  bind("AcPDF", scCtrl | 'P', nullptr);
  bind("AcTrace", scCtrl | 'T', nullptr);
  bind("AcProjection", scCtrl | 'I', nullptr);
  bind("AcScriptEdit", platform::VK_F8, nullptr);
  bind("AcScriptRun", platform::VK_F9, nullptr);

  // Tool buttons that run an action.
  const std::pair<const char*, const char*> buttons[] = {{"UndoButton", "AcUndo"},
                                                          {"RedoButton", "AcRedo"},
                                                          {"AllZoomButton", "AcAutoScale"},
                                                          {"ViewBackButton", "AcViewUndo"},
                                                          {"ViewFowerdButton", "AcViewRedo"}};
  for (const auto& [button, action] : buttons) {
    platform::ToolButton* b = ButtonNamed(form, button);
    platform::Action* a = ActionNamed(form, action);
    if (b && a) b->SetAction(a);
  }
  // The box zoom button keeps the command action (its Tag is -1); F2 runs
  // the same through the action.
  if (platform::ToolButton* b = ButtonNamed(form, "FullScreenButton")) {
    b->SetStyle(platform::ToolButtonStyle::tbsCheck);
    b->SetEnabled(true);
    b->OnClick = [f](platform::Component*) { FullScreenButtonClick(*f); };
  }

  auto item = [&](const char* name, platform::ShortCut key, std::function<void()> run) {
    platform::MenuItem* m = ItemNamed(form, name);
    if (!m) return;
    if (key) m->SetShortCut(key);
    m->OnClick = [run = std::move(run)](platform::Component*) { run(); };
    m->SetEnabled(true);
  };
  item("NcViewItem", scCtrl | 'G', [f] { NcViewItemClick(*f); });
  item("NcEditItem", scCtrl | scShift | 'G', [f] { NcEditItemClick(*f); });
  item("SysInfoItem", 0, [f] { SysInfoItemClick(*f); });
  const char* const classItems[] = {"TextDeleteItem", "DimDeleteItem", "SymbolDeleteItem", "MarkDeeteItem"};
  for (int k = 0; k < 4; ++k) {
    item(classItems[k], 0, [f, k] { TextDeleteItemClick(*f, k); });
    if (platform::MenuItem* m = ItemNamed(form, classItems[k])) m->SetTag(k);
  }
  if (platform::MenuItem* del = ItemNamed(form, "DeleteItem")) del->SetEnabled(true);

  // The file button beside the command input box.
  if (!ButtonNamed(form, "CommonDlgButton")) {
    auto* fileButton = new platform::ToolButton(&form);
    fileButton->SetName("CommonDlgButton");
    if (auto* bar = dynamic_cast<platform::ToolBar*>(FindMainComponent(form, "InputToolBar")))
      fileButton->SetParent(bar);
    fileButton->OnClick = [f](platform::Component*) { CommonDlgButtonClick(*f); };
  }

  // The layer movie: its button at the end of the layer tool bar, its
  // loop and speed items in the layer grid's pop-up menu.
  if (!ButtonNamed(form, "MovieButton")) {
    auto* movie = new platform::ToolButton(&form);
    movie->SetName("MovieButton");
    movie->SetTag(1);
    movie->SetStyle(platform::ToolButtonStyle::tbsCheck);
    if (auto* bar = dynamic_cast<platform::ToolBar*>(FindMainComponent(form, "LayerToolBar")))
      movie->SetParent(bar);
    movie->OnClick = [f](platform::Component*) { MovieButtonClick(*f); };
  }
  g_movie = ShellRunState::Movie{};
  g_movie.Timer = dynamic_cast<platform::Timer*>(form.FindComponent("MovieTimer"));
  if (!g_movie.Timer) {
    g_movie.Timer = new platform::Timer(&form);
    g_movie.Timer->SetName("MovieTimer");
    g_movie.Timer->SetEnabled(false);
    g_movie.Timer->OnTimer = [f](platform::Component*) { MovieTick(*f); };
  }
  item("MovieLoopItem", 0, [f] { MovieLoopItemClick(*f); });
  const std::pair<const char*, int> speeds[] = {
      {"PlaySpeedItem", 1}, {"PlaySpeed2Item", 2}, {"PlaySpeed4Item", 4}, {"PlaySpeed8Item", 8}, {"PlaySpeed16Item", 16}};
  for (const auto& [name, tag] : speeds) {
    platform::MenuItem* m = ItemNamed(form, name);
    if (!m) continue;
    m->SetTag(tag);
    m->SetRadioItem(true);
    m->SetGroupIndex(1);
    m->SetChecked(tag == 1);
    m->OnClick = [f, m](platform::Component*) { PlaySpeedItemClick(*f, m); };
    m->SetEnabled(true);
  }
  item("InfoEditorCopy", scCtrl | 'C', [f] { InfoEditorCopyClick(*f); });
  item("InfoEditorClean", scCtrl | 'X', [f] { InfoEditorCleanClick(*f); });
  item("InputBoxCutItem", 0, [f] { InputBoxCutClick(*f); });
  item("InputBoxCopyItem", 0, [f] { InputBoxCopyClick(*f); });
  item("InputBoxPasteItem", 0, [f] { InputBoxPasteClick(*f); });
  if (auto* inputMenu = dynamic_cast<platform::PopupMenu*>(FindMainComponent(form, "InputBoxMenu")); inputMenu && form.Controls)
    form.Controls->InputComboBox->SetPopupMenu(inputMenu);
  auto* info = dynamic_cast<platform::Control*>(FindMainComponent(form, "InfoEditor"));
  auto* infoMenu = dynamic_cast<platform::PopupMenu*>(FindMainComponent(form, "InfoEditorMenu"));
  if (info && infoMenu) info->SetPopupMenu(infoMenu);
}

}  // namespace qz
