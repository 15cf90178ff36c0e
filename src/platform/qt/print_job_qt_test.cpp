// A print job through QPrinter, the printer the dialog backend prints on,
// with its output sent to a PDF file (no physical printer needed).
#include "platform/print_job.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "platform/canvas.h"
#include "support/scratch_folder.h"

namespace platform {
namespace {

std::string Capture(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

TEST(PrintJobQt, QPrinterPrintsPagesOnTheJobsPaperInTenthsOfAMillimetre) {
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "print_job_qt_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  const ::qz::testing::ScratchFolder scratch("qprinter");
  const std::string path = (scratch / "printed.pdf").string();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
  PrintJobRequest job;
  job.paper_width_mm = 420;  // A3 landscape
  job.paper_height_mm = 297;
  job.units_per_inch = 254;
  int seenWidth = 0, seenPpi = 0;
  job.page_count = [](Canvas&, int, int, int) { return 2; };
  job.draw_page = [&](Canvas& c, int page, int width, int, int ppi) {
    seenWidth = width;
    seenPpi = ppi;
    c.MoveTo(100, 100);
    c.LineTo(4100, 2870);
    c.Font.Height = 100;
    c.TextOut(500, 500, page == 0 ? "first sheet" : "second sheet");
  };
  ASSERT_EQ(RunPrintJobOn(job, printer), 2);
  EXPECT_NEAR(seenWidth, 4200, 2);  // the canvas counts 0.1 mm
  EXPECT_EQ(seenPpi, 254);
  if (std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "poppler-utils missing: run scripts/install-deps; the printed PDF is not read back";
  }
  const std::string info = Capture("pdfinfo '" + path + "'");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("(A3)"), std::string::npos) << info;
  EXPECT_NE(Capture("pdftotext -f 2 -l 2 '" + path + "' -").find("second sheet"), std::string::npos);
}

}  // namespace
}  // namespace platform
