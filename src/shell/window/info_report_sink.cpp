#include "shell/window/info_report_sink.h"

#include <string>
#include <vector>

#include "commands/dimension/measure_report.h"
#include "platform/page_control.h"
#include "platform/std_controls.h"
#include "shell/window/main_form.h"

namespace qz {

void InstallInfoReportSink(TMainForm& form) {
  TMainForm* f = &form;
  InfoReportSeam() = [f](TMDIChild&, const std::string& report) {
    auto* memo = dynamic_cast<platform::Memo*>(FindMainComponent(*f, "InfoEditor"));
    if (!memo) return;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < report.size()) {
      std::size_t end = report.find("\r\n", start);
      if (end == std::string::npos) end = report.size();
      lines.push_back(report.substr(start, end - start));
      start = end + 2;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) memo->Lines().Insert(static_cast<int>(i), lines[i]);
    if (auto* tab = dynamic_cast<platform::TabSheet*>(FindMainComponent(*f, "InfoTab")))
      if (f->ToolPanelTabs) f->ToolPanelTabs->SetActivePage(tab);
  };
}

}  // namespace qz
