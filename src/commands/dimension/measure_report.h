#pragma once
// Where the measuring commands put their results: one report (lines that
// each end with CR LF, CP932) inserted at the top of the main window's
// information editor, whose tab is then shown. The shell fills the seam with
// the editor it owns; without one the report goes nowhere.
#include <functional>
#include <string>

namespace qz {

class TMDIChild;

using InfoReportSink = std::function<void(TMDIChild& window, const std::string& report)>;
/// The one sink (tests put their own stand-in here).
InfoReportSink& InfoReportSeam();
/// Hands `report` to the sink.
void WriteInfoReport(TMDIChild& window, const std::string& report);

/// "%.5f" of a value.
std::string Fixed5(double v);
/// Fixed point with `decimals` decimals and thousands separators: 1,234.50000.
std::string WithThousands(double v, int decimals);
/// An information message box titled with the main window's title text.
void ShowInfoBox(const std::string& text);

}  // namespace qz
