#pragma once
// The measuring commands' reports go to the top of the information editor
// (InfoEditor on the tool panel's 情報 tab), which is then shown.

namespace qz {

class TMainForm;

/// Fills the commands' report seam with the editor of `form`.
void InstallInfoReportSink(TMainForm& form);

}  // namespace qz
