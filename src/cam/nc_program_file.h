#pragma once
// The end of a machining job, shared by MILL and CUT: the NC program is
// written to a file (CRLF lines, whole or not at all), handed to the
// drawing window's editor tab, and the job ends.
#include <string>
#include <vector>

namespace qz {

class TMDIChild;

/// Writes `lines` to `path`, shows them in the editor tab, ends the job
/// (SetCamMode(0)) and repaints. False, with nothing changed, when the
/// file could not be written.
bool WriteNcProgram(TMDIChild& window, const std::string& path, const std::vector<std::string>& lines);

/// The tab's write button: in a job of `mode` asks the file with a save
/// dialog (the drawing's name with .nc) and calls `write`; a failed write
/// is told. Outside such a job a beep.
void WriteNcProgramAsked(TMDIChild& window, int mode, bool (*write)(TMDIChild&, const std::string&));

}  // namespace qz
