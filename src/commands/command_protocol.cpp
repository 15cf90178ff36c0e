#include "commands/command_protocol.h"

#include "commands/command_seams.h"
#include "commands/command_table.h"
#include "commands/picking.h"
#include "document/mdi_child.h"
#include "files/native_element_io.h"
#include "platform/canvas.h"
#include "platform/events.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "render/render_state.h"
#include "render/rubber_band.h"
#include "appstate/window_seams.h"
#include "appstate/settings_state.h"
#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "commands/command_state.h"

namespace qz {

std::int32_t& AutoSaveCounter = CommandRun().commandProtocol.AutoSaveCounter;

namespace {

void SetPanelText(TMDIChild& window, int panel, const std::string& text) {
  if (SetMainStatusText(panel, text)) return;
  if (window.Hooks.SetStatusPanelText) window.Hooks.SetStatusPanelText(panel, text);
}

// The main window's status panel of the automatic backup's failure.
constexpr int kBackupPanel = 12;

void WriteBackup(TMDIChild& window) {
  const std::string name = platform::ExtractFileName(window.Caption);
  // An unnamed drawing has no file name to back up under.
  if (name.empty() || !Seams().WriteDrawing) return;
  platform::ForceDirectories(BackupFolder());
  // A backup that fails (a full disk) is said with its reason in a status
  // panel of its own, which no prompt overwrites: it stays until a backup
  // succeeds. The user's work goes on.
  std::string failure;
  if (!Seams().WriteDrawing(window, BackupPath(window), true, &failure)) {
    std::string text = GetLangText(0x4F090, platform::Jp("自動バックアップに失敗しました。"));
    if (!failure.empty()) text += " " + failure;
    SetPanelText(window, kBackupPanel, text);
  } else {
    SetPanelText(window, kBackupPanel, "");
  }
}

}  // namespace

std::int32_t CurrentAutoSaveThreshold() { return Settings().AutoSaveThreshold; }

std::string BackupFolder() {
  return Settings().DrawFolderPath("BackUp");
}

std::string BackupPath(const TMDIChild& window) {
  const std::string name = platform::ExtractFileName(window.Caption);
  return Settings().DrawFolderPath("BackUp\\" + name);
}

namespace {
std::uint32_t& g_event_keys = CommandRun().commandProtocol.g_event_keys;
}  // namespace

std::uint32_t CurrentEventKeys() { return g_event_keys; }
bool CurrentEventShift() { return (g_event_keys & platform::ssShift) != 0; }
bool CurrentEventCtrl() { return (g_event_keys & platform::ssCtrl) != 0; }

EventKeyScope::EventKeyScope(std::uint32_t keys) : saved_(g_event_keys) { g_event_keys = keys; }
EventKeyScope::~EventKeyScope() { g_event_keys = saved_; }

void CommandStep(TMDIChild& window, int event) {
  if (!window.HasFocus) {
    window.HasFocus = 1;
    SetInputFocus(false);
  }
  if (event < 0) {
    Unhighlight(window);
    if (window.MovingElement >= 0 && window.MovingElement < window.ElementCount &&
        window.Hooks.RedrawElement) {
      const tgDrawBase& e = window.Elements[static_cast<std::size_t>(window.MovingElement)];
      window.Hooks.RedrawElement(window, window.MovingElement, e.Color, 0);
    }
    window.PickState = -1;
    window.SkipElement = -1;
    window.MovingElement = -1;
    SetInputText("");
    FillInputList(IL_EMPTY);
    SetRepeatValue(false, 0);
    if (event != CE_RESTART) MainState().CurrentStep = 0;
    EraseRubberBand(window);
    window.ContourMode = 0;
    if (window.TempPreviewCount > 0) {
      DrawTempPreview(window);
      ClearTempPreview(window);
    }
    if (Seams().HoleListEmpty && !Seams().HoleListEmpty()) {
      if (window.Hooks.RepaintPage) window.Hooks.RepaintPage(window, 0);
      if (MainState().CurrentCommand > 0 && Seams().ClearHoleList)
        Seams().ClearHoleList();
    }
    RendererOf(window).WindowCanvas->Pen.Mode = platform::TPenMode::pmCopy;
  }

  CommandRun().trappedFirst.Refused = false;
  if (StateFunction fn = StateFunctionOf(MainState().CurrentCommand)) fn(window, event);

  ++AutoSaveCounter;
  if (AutoSaveCounter > CurrentAutoSaveThreshold()) {
    WriteBackup(window);
    AutoSaveCounter = 0;
  }
}

void SetInputMode(TMDIChild& window, std::uint32_t pickMask, std::uint32_t inputFlags, double a,
                  double b, double /*c*/, double /*d*/) {
  window.PickMask = pickMask;
  window.InputFlags = inputFlags;
  if (Settings().ImeOffCheck && window.ImeOpen) window.ImeOpen = 0;
  if (inputFlags & IF_REF_POINT) window.PickRefPoint = {a, b};
  window.Cursor = (inputFlags & IF_YES_NO) ? CUR_ANSWER : CUR_DEFAULT;
}

int& Step() { return MainState().CurrentStep; }

void ShowPrompt(TMDIChild& window, int id, std::string_view text) {
  if (id > 0)
    SetPanelText(window, 1, GetLangText(id));
  else
    SetPanelText(window, 1, std::string(text));
}

void ShowStatusText(TMDIChild& window, std::string_view text) {
  SetPanelText(window, 1, std::string(text));
}

}  // namespace qz
