#pragma once
// What the MILL and CUT tabs share: finding their controls, the tab
// buttons, the stage grid (highlight, drag, delete), the post folder and
// lists, the post editor's open-or-new question, and the work-offset bars.
#include <functional>
#include <string>
#include <vector>

#include "appstate/language_table.h"
#include "platform/dialogs.h"
#include "platform/list_controls.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "shell/window/main_form.h"

namespace platform {
class Control;
class StringGrid;
class ToolButton;
}  // namespace platform

namespace qz {

class TMDIChild;

template <class T>
T* FindNamed(TMainForm& form, const std::string& name) {
  return dynamic_cast<T*>(form.FindComponent(name));
}

/// The active drawing window, or null.
TMDIChild* ActiveDrawing();

/// Gives the keyboard to the drawing window of `w` (its paint box).
void FocusDrawingWindow(TMDIChild& w);

/// A button of a machining tab: its hint and caption the language text.
platform::ToolButton* MakeCamTabButton(TMainForm& form, platform::Control* parent, const char* name, int hintId,
                                       const char* hint);

/// The post list `posts` and the material list `materials` on a command
/// tab's bar; choosing a post calls `fillMaterials`.
void InstallPostLists(TMainForm& form, platform::Control* bar, const char* posts, int postsHintId,
                      const char* postsHint, const char* materials, int materialsHintId,
                      void (*fillMaterials)(TMainForm&));
/// A tool-panel tab of a job, hidden until the job starts, with its button
/// bar `barName` at the top; returns the bar.
platform::Control* MakeJobTab(TMainForm& form, const char* name, const char* caption, const char* barName);

/// The user's post folder ("Post", copied from the shipped one on the
/// first start; the post editor writes there).
std::string PostFolder(const TMainForm& form);
/// The post files of `pattern` ("*.MP8") in the post folder, sorted.
std::vector<std::string> PostFileNames(const TMainForm& form, const char* pattern);
/// Lists those files in `combo` and selects the first.
void FillPostCombo(TMainForm& form, const char* combo, const char* pattern);
/// The full path of the post chosen in `combo`, or "" when none is chosen.
std::string ChosenPostPath(TMainForm& form, const char* combo);

/// Fills `materials` from the post chosen in `posts`, read into a scratch
/// post of type P (not the running job's): a missing file changes nothing,
/// an unreadable or bad one beeps and leaves empty entries.
template <class P>
void FillPostMaterials(TMainForm& form, const char* posts, const char* materials) {
  auto* list = FindNamed<platform::ComboBox>(form, materials);
  const std::string path = ChosenPostPath(form, posts);
  if (!list || path.empty() || !platform::FileExists(path)) return;
  P scratch;
  std::string error;
  list->Items().Clear();
  const bool ok = scratch.Load(path, error);
  if (!ok) platform::Beep();
  for (int i = 0; i < P::kMaterials; ++i) list->Items().Add(ok ? scratch.MaterialName(i) : std::string());
  if (ok) list->SetItemIndex(0);
}

/// The post editor button: asks a post file in the post folder (`filter`,
/// `ext`); an existing file is opened with `open(dialog, path)` (false:
/// the editor is not shown) and the post list refilled afterwards by
/// `refill`; a new name is asked " 新規作成ですか。" and prepared with
/// `make(dialog, path)`.
template <class Dialog, class Open, class Make, class Refill>
void EditPostFile(TMainForm& form, const char* filter, const char* ext, Open open, Make make, Refill refill) {
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogRequest::Open;
  request.filter = platform::Jp(filter);
  request.default_ext = ext;
  request.initial_dir = PostFolder(form);
  request.file_name = "";
  if (!platform::CurrentDialogBackend().RunFileDialog(request)) return;
  Dialog dialog;
  if (platform::FileExists(request.file_name)) {
    if (!open(dialog, request.file_name)) return;
    dialog.ShowModal();
    refill(form);
    return;
  }
  if (platform::MessageBox(platform::ExtractFileName(request.file_name) + platform::Jp(" 新規作成ですか。"),
                           platform::Jp("QZCAD8"), platform::MB_YESNO) != platform::IDYES)
    return;
  make(dialog, request.file_name);
  dialog.ShowModal();
}

/// Fills a stage grid from the job's grid rows: column 0 the stage number,
/// 1 the name, and the cells `fill(row, stage)` gives for the others.
void FillStageGridRows(platform::StringGrid& grid,
                       const std::function<std::vector<std::string>(int stage)>& moreCells);

/// Connects a stage grid of job `mode` (1 CUT, 2 MILL): a click outside
/// the first column highlights the stage; Shift and a click in the first
/// column drag the row, dropped on another row it moves there.
void ConnectStageGrid(TMainForm& form, platform::StringGrid& grid, int mode);

/// A delete button: asks (head id + stage number + tail id) and deletes
/// the selected row of `gridName`, then restarts the running command.
void DeleteSelectedStage(TMainForm& form, const char* gridName, int headId, int tailId);

/// The work-offset bar of a tab: G54-G59 buttons named "G5n" + `suffix`
/// and the clear button `clearName` (hint id `clearHintId`) on `bar`.
void InstallWorkOffsetBar(TMainForm& form, platform::Control& bar, const char* suffix, const char* clearName,
                          int clearHintId);
/// Shows the work-offset buttons' images: 0 not set, 1 set, 2 in force
/// during a job (after a job's start or end).
void RefreshWorkOffsetImages(TMainForm& form);
/// The window's start: the six work offsets cleared, G54 in force and shown
/// as set on both bars, the others as not set; the milling tool number
/// offered as repeat value back to 0.
void ResetWorkOffsetsAtStart(TMainForm& form);

}  // namespace qz
