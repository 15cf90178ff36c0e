#pragma once
// Where the save dialogs of the files made from a drawing (NC programs,
// PDF files) start.
#include <string>

namespace qz {

/// The folder a save dialog for a file made from the drawing `caption`
/// starts in: `lastFolder` when it still exists, else the folder of the
/// drawing's path when it exists (a drawing not saved yet too: a new one
/// sits in the drawing folder, an imported one beside the file it came
/// from), else the user's documents folder. CP932 paths without a trailing
/// separator; empty only when even the home folder is unknown.
std::string SaveFolderBeside(const std::string& caption, const std::string& lastFolder);

}  // namespace qz
