#include "cam/nc_program_file.h"

#include <filesystem>

#include "appstate/editor_seam.h"
#include "appstate/settings_state.h"
#include "appstate/text_utils.h"
#include "cam/cam_job.h"
#include "document/mdi_child.h"
#include "files/save_folder.h"
#include "platform/binary_stream.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "render/page_repaint.h"

namespace qz {

bool WriteNcProgram(TMDIChild& w, const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  if (!platform::SaveFileBytes(path, text)) return false;
  const SettingsState& settings = Settings();
  if (settings.NcEditorLoadCheck) {
    if (w.Hooks.SetEditorLines) w.Hooks.SetEditorLines(lines);
    // The editor now holds the program just written: it names that file.
    SetEditorFileName(path);
  }
  // The job ends first: its end puts back the panel the user was on before
  // the job, and the program just written is then brought to the front.
  SetCamMode(0);
  if (settings.NcEditorLoadCheck && w.Hooks.ShowEditorTab) w.Hooks.ShowEditorTab();
  RepaintPage(w, false);
  if (CamTab().StartNcTool) {
    if (settings.NcViewExecCheck) CamTab().StartNcTool(0, path);
    if (settings.NcEditExecCheck) CamTab().StartNcTool(1, path);
  }
  return true;
}

void WriteNcProgramAsked(TMDIChild& w, int mode, bool (*write)(TMDIChild&, const std::string&)) {
  if (CamJob().CamMode != mode) {
    platform::Beep();
    return;
  }
  if (CamJob().GridRows.empty()) {
    // A program of no stage would hold no motion: no file is asked for or
    // written, and the job ends as asked.
    ShowErrorMessage(mode == 1 ? 0x221310 : 0x321910);
    SetCamMode(0);
    RepaintPage(w, false);
    return;
  }
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogRequest::Save;
  request.filter = platform::Jp("NCファイル(*.nc)|*.nc|すべて(*.*)|*.*");
  request.default_ext = "nc";
  request.file_name = platform::ChangeFileExt(platform::ExtractFileName(w.Caption), ".nc");
  // Programs go where the last one went, at first beside the drawing (a
  // drawing in no file yet included), else to the user's documents.
  static std::string lastFolder;
  request.initial_dir = SaveFolderBeside(w.Caption, lastFolder);
  if (!platform::CurrentDialogBackend().RunFileDialog(request)) return;
  std::string chosen = platform::ExtractFilePath(request.file_name);
  if (chosen.size() > 1 && (chosen.back() == '/' || chosen.back() == '\\')) chosen.pop_back();
  lastFolder = chosen;
  if (!write(w, request.file_name))
    platform::MessageBox(request.file_name + platform::Jp(" に書き込めません。"), platform::Jp("QZCAD8"), 0);
}

}  // namespace qz
