#pragma once
// ResetProgramState(): every value that belongs to the program run back to
// its start, as a new run finds it: the installed command state functions,
// the command folders' state (CommandRun, DrawState, EditState,
// DimensionState, ContourRun), the machining job (CamRun), the window
// handlers' values (ShellRun) and the main window's button and screen
// mirrors. Test fixtures call it before and after each test, so that no
// test sees what another left behind. Settings and the main window's own
// state live in their stores (ConfigDlg, MainForm), which the fixtures make.

namespace qz {

void ResetProgramState();

}  // namespace qz
