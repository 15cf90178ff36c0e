#pragma once
// The program's help: a document in the program folder opened with the
// desktop's handler. The caller turns a status into the user's message.
#include <functional>
#include <string>

namespace platform {

enum class HelpStatus {
  kOpened,      // handed to the desktop's handler
  kMissing,     // no help file in the program folder
  kOpenFailed,  // found, but the handler could not be started
};

struct HelpResult {
  HelpStatus status = HelpStatus::kMissing;
  std::string path;     // the file that was (or would have been) opened
  std::string message;  // the opener's failure, for kOpenFailed
};

/// The help file of `program_folder` (a folder path, with or without a
/// trailing "/"): "QZCAD8.html", then "QZCAD8.pdf", then "QZCAD8.chm",
/// names matched without regard to case. Empty when none exists.
std::string FindHelpFile(const std::string& program_folder);

/// The opener OpenHelp uses when it is given none, while set (tests record
/// the call here instead of starting the desktop's browser).
std::function<std::string(const std::string&)>& HelpDocumentOpener();

/// Opens the help file with `open_document` (HelpDocumentOpener, else
/// platform::OpenDocument, when empty). The function receives the path and returns an error message,
/// empty on success.
HelpResult OpenHelp(const std::string& program_folder,
                    const std::function<std::string(const std::string&)>& open_document = {});

}  // namespace platform
