#include "shell/window/program_start.h"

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
#include "shell/window/button_pictures.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/dialogs/config_dlg_window.h"
#include "shell/window/editor_tab.h"
#include "shell/window/info_report_sink.h"
#include "shell/window/desk_calculator.h"
#include "platform/input_method.h"
#include "platform/list_controls.h"
#include "shell/window/command_actions.h"
#include "shell/window/finish_mark_fields.h"
#include "shell/window/symbol_input.h"
#include "shell/window/main_form.h"
#include "shell/window/small_components.h"
#include "shell/dialogs/small_dialogs.h"
#include "shell/cam/cut_tab.h"
#include "shell/cam/mill_tab.h"
#include "shell/script/script_window.h"
#include "shell/files/print_commands.h"
#include "shell/window/temporary_actions.h"
#include "shell/dialogs/tool_dialogs.h"
#include "shell/window/unbuilt_controls.h"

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

std::unique_ptr<ProgramWindow> StartProgramWindow(const std::string& programFolder, std::vector<std::string> args,
                                                  StartOrder order) {
  platform::ProgramFolders folders;
  folders.program = programFolder;
  return StartProgramWindow(folders, std::move(args), order);
}

std::unique_ptr<ProgramWindow> StartProgramWindow(const platform::ProgramFolders& folders, std::vector<std::string> args,
                                                  StartOrder order) {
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
  Seams().WriteDrawing = [](TMDIChild& window, const std::string& path, bool backup, std::string* failure) {
    return WriteDrawingV8(window, path, backup, failure) == 1;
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
  if (order == StartOrder::kFirstPictureFirst) LetButtonPicturesWait(main);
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
  // The MILL and CUT tabs' post lists are behind the front tab.
  const bool allAtOnce = order == StartOrder::kAllAtOnce;
  InstallMillTab(main, allAtOnce);
  InstallCutTab(main, allAtOnce);
  program->waiting_ = !allAtOnce;
  // What would run nothing is greyed out, not left dead.
  GreyOutUnbuiltControls(main);
  // The buttons the first picture shows get theirs as the window is shown,
  // once the show handler has chosen the tabs in front.
  if (order == StartOrder::kFirstPictureFirst) {
    platform::NotifyEvent shown = main.OnShow;
    main.OnShow = [shown, &main](platform::Component* sender) {
      if (shown) shown(sender);
      DrawWaitingButtonPictures(main, true);
    };
  }
  return program;
}

void FinishProgramStart(ProgramWindow& program) {
  DrawWaitingButtonPictures(program.Main(), false);
  if (!program.waiting_) return;
  program.waiting_ = false;
  FillMillPostList(program.Main());
  FillCutPostList(program.Main());
}

}  // namespace qz
