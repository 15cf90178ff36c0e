#include "commands/dimension/measure_report.h"

#include <cmath>
#include <cstdio>

#include "appstate/language_table.h"
#include "commands/command_prompts.h"
#include "platform/dialogs.h"

namespace qz {

InfoReportSink& InfoReportSeam() {
  static InfoReportSink sink;
  return sink;
}

void WriteInfoReport(TMDIChild& window, const std::string& report) {
  if (InfoReportSeam()) InfoReportSeam()(window, report);
}

std::string Fixed5(double v) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.5f", v);
  return buf;
}

std::string WithThousands(double v, int decimals) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
  std::string digits(buf);
  const std::size_t point = digits.find('.');
  std::string whole = digits.substr(0, point), out;
  const std::string frac = point == std::string::npos ? "" : digits.substr(point);
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  return (v < 0 && std::stod(digits) != 0 ? "-" : "") + out + frac;
}

void ShowInfoBox(const std::string& text) {
  platform::MessageBox(text, GetLangText(kTextProgramTitle), platform::MB_OK | platform::MB_ICONINFORMATION);
}

}  // namespace qz
