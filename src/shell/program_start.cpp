#include "shell/program_start.h"

#include "appstate/dialog_seams.h"
#include "appstate/editor_seam.h"
#include "cam/cut/cut_commands.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_install.h"
#include "commands/command_seams.h"
#include "commands/dimension/install_dimension2_commands.h"
#include "commands/dimension/install_dimension_commands.h"
#include "commands/dimension/install_measure_commands.h"
#include "commands/draw/install_draw_commands.h"
#include "commands/draw/install_ellipse_curve_commands.h"
#include "commands/contour/contour_search.h"
#include "commands/edit/frame_capture_commands.h"
#include "commands/edit/install_fillet_commands.h"
#include "commands/edit/install_scale_stretch_commands.h"
#include "commands/edit/install_selection_commands.h"
#include "commands/edit/install_transform_commands.h"
#include "commands/edit/install_trim_commands.h"
#include "commands/edit/temporary_commands.h"
#include "document/mdi_child.h"
#include "files/drawing_file_v8.h"
#include "platform/application.h"
#include "shell/button_pictures.h"
#include "shell/config_dlg.h"
#include "shell/config_dlg_window.h"
#include "shell/editor_tab.h"
#include "shell/info_report_sink.h"
#include "shell/desk_calculator.h"
#include "platform/input_method.h"
#include "platform/list_controls.h"
#include "shell/command_actions.h"
#include "shell/finish_mark_fields.h"
#include "shell/symbol_input.h"
#include "shell/main_form.h"
#include "shell/small_components.h"
#include "shell/small_dialogs.h"
#include "shell/cut_tab.h"
#include "shell/mill_tab.h"
#include "shell/script_window.h"
#include "shell/print_commands.h"
#include "shell/temporary_actions.h"
#include "shell/tool_dialogs.h"
#include "shell/unbuilt_controls.h"

namespace qz {

ProgramWindow::~ProgramWindow() {
  if (platform::Application::MainForm() == main_.get()) platform::Application::SetMainForm(nullptr);
  main_.reset();  // the destroy handler writes the settings back and clears MainForm
  if (ConfigDlg == config_.get()) ConfigDlg = nullptr;
  EditorSeams() = EditorSeam{};
  DialogSeams() = SmallDialogSeams{};
  config_.reset();
}

void InstallProgramCommands() {
  InstallDrawCommands();
  InstallEllipseCurveCommands();
  InstallSelectionCommands();
  InstallTransformCommands();
  InstallScaleStretchCommands();
  InstallTrimCommands();
  InstallFilletCommands();
  InstallDimensionCommands();
  InstallDimension2Commands();
  InstallTemporaryCommands();
  InstallFrameCaptureCommands();
  InstallContourSearch();
  InstallMillCommands();
  InstallCutCommands();
  InstallMeasureCommands();
}

std::unique_ptr<ProgramWindow> StartProgramWindow(const std::string& programFolder, std::vector<std::string> args) {
  platform::ProgramFolders folders;
  folders.program = programFolder;
  return StartProgramWindow(folders, std::move(args));
}

std::unique_ptr<ProgramWindow> StartProgramWindow(const platform::ProgramFolders& folders, std::vector<std::string> args) {
  const std::string& programFolder = folders.program;
  auto program = std::make_unique<ProgramWindow>();
  // The settings store exists before anything can read it; it loads the
  // ini file once the main window knows where that is.
  program->config_ = std::make_unique<TConfigDlg>();
  ConfigDlg = program->config_.get();
  program->main_ = std::make_unique<TMainForm>();
  TMainForm& main = *program->main_;
  MainForm = &main;
  main.CommandLineArgs = std::move(args);
  // The automatic backup writes through the native writer.
  Seams().WriteDrawing = [](TMDIChild& window, const std::string& path, bool backup) {
    return WriteDrawingV8(window, path, backup) == 1;
  };
  InstallProgramCommands();
  main.BuildWindow();
  InstallInfoReportSink(main);
  InstallDeskCalculator(main);
  InstallTemporaryActions(main);
  InstallConfigCommands(main);
  InstallEditorTab(main);
  InstallFinishMarkFields(main);
  InstallSymbolInput(main);
  // The work origins live for the run; none is set when the program starts.
  ClearWorkOffsets();
  main.ProgramFolder = programFolder;
  main.ConfigFolder = folders.config;
  main.DataFolder = folders.data;
  main.UserFolder = folders.documents;
  main.InitFromProgramFolder();
  InstallButtonPictures(main, programFolder + "Icons/");
  ShowFinishClearCaptions(main);
  // The small dialogs take their texts from the language file when made.
  InstallSmallDialogs(main);
  InstallScriptWindow(main);
  ApplyPrintFormTexts();
  InstallToolDialogs(main);
  platform::Application::SetMainForm(&main);
  program->config_->FormCreate();
  // The command box keeps the desktop's input method off when the settings
  // say so (read once, at start).
  if (main.Controls && main.Controls->InputComboBox)
    platform::SetInputMethodOff(*main.Controls->InputComboBox, program->config_->ImeOffCheck);
  InstallFontComboBox(main);
  InstallMillTab(main);
  InstallCutTab(main);
  // What would run nothing is greyed out, not left dead.
  GreyOutUnbuiltControls(main);
  return program;
}

}  // namespace qz
