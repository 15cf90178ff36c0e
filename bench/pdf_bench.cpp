// PDF export speed: `pdf_bench DRAWING OUT.pdf` opens a drawing file (native
// or DXF, read as File > Open reads it) and writes its PDF through the same
// code as the PDF command, printing the wall time of reading and of writing.
// Without arguments it makes a drawing of 100,000 mixed elements (lines,
// arcs, circles, texts), saves it and measures that file.
// It links no Qt GUI library, so it installs no picture decoder of the
// library (UsePictureLibrary): the DXF reader leaves a PNG, GIF, TIFF or
// ICO picture undecoded, which the PDF does not use; the PDF writer reads a
// drawing's BMP and JPEG pictures with the program's own codecs and embeds
// them as the PDF command does (a picture it cannot read: its frame and path).
// After the timing it reads the PDF back with poppler's pdftoppm and prints
// the share of the page that is inked; a blank page (a drawing off its
// sheet) ends it with status 3. QZ_PDF_BENCH_NO_INK_CHECK=1 leaves that out
// (for callers that time the whole process and check the PDF themselves).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "document/mdi_child.h"
#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/panel_import.h"
#include "files/drawing_file_v4.h"
#include "files/drawing_file_v7.h"
#include "files/drawing_file_v8.h"
#include "platform/heap_setup.h"
#include "platform/paths.h"
#include "render/pdf_export.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The readers File > Open chooses by extension.
int ReadDrawing(qz::TMDIChild& doc, const std::string& path) {
  std::string ext = platform::ExtractFileExt(path);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ext == ".RA8") return qz::ReadDrawingV8(doc, path);
  if (ext == ".RO7") return qz::ReadDrawingV7(doc, path);
  if (ext == ".DO4") return qz::ReadDrawingV4(doc, path);
  if (ext == ".DXF") {
    // As File > Open: the preview panel reads the file, the import makes the elements.
    qz::TCADPanel panel;
    std::string error;
    panel.LoadDxf(path, error);
    if (!error.empty()) {
      std::fprintf(stderr, "pdf_bench: %s: %s\n", path.c_str(), error.c_str());
      return 0;
    }
    qz::ImportPanelEntities(doc, panel, path, true, {});
    return 1;
  }
  std::fprintf(stderr, "pdf_bench: %s: only .ra8, .RO7, .DO4 and .dxf drawings are read here\n", path.c_str());
  return 0;
}

std::string MakeMixedDrawing(int count) {
  qz::TMDIChild doc;
  doc.Pages[0].Paper = 1;
  doc.Pages[0].DrawScale = 1;
  for (int i = 0; i < count; ++i) {
    const double x = (i % 400) * 2.0, y = (i / 400) * 2.0;
    switch (i % 4) {
      case 0: doc.AddLine(i % 16, i % 6, 1 + i % 3, x, y, x + 1.5, y + 1.2, 0); break;
      case 1: doc.AddArc(i % 16, 0, 1, x, y, 0.8, 0.3, 2.6, 0); break;
      case 2: doc.AddCircle(i % 16, 1, 2, x, y, 0.7, 0); break;
      default: doc.AddText(i % 16, x, y, 0, 0.8, "QZ" + std::to_string(i % 1000), "", 0, 0); break;
    }
  }
  const std::string path = "/tmp/qz_pdf_bench_" + std::to_string(::getpid()) + ".ra8";
  if (qz::WriteDrawingV8(doc, path) != 1) std::fprintf(stderr, "pdf_bench: cannot write %s\n", path.c_str());
  return path;
}

// The share of the PDF page's pixels that are inked (clearly darker than
// white), read back by poppler's pdftoppm at 600 pixels across outside the
// timing; -1 when pdftoppm is missing or its picture cannot be read. A
// drawing that lies off its sheet gives a blank page, which times nothing
// worth timing.
double InkShare(const std::string& pdf) {
  const std::string cmd = "pdftoppm -gray -singlefile -scale-to 600 '" + pdf + "' 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::string pgm;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) pgm.append(buf, n);
  if (::pclose(p) != 0) return -1;
  int width = 0, height = 0, maxval = 0, used = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &maxval, &used) != 3 || width <= 0 ||
      height <= 0 || maxval != 255)
    return -1;
  const std::size_t start = static_cast<std::size_t>(used) + 1;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (pgm.size() < start + count) return -1;
  std::size_t inked = 0;
  for (std::size_t i = 0; i < count; ++i) inked += static_cast<unsigned char>(pgm[start + i]) < 224;
  return static_cast<double>(inked) / static_cast<double>(count);
}

}  // namespace

int main(int argc, char** argv) {
  platform::PrepareHeap();  // as the program does
  std::string in, out;
  bool generated = false;
  // A caller that times the whole process checks the ink itself.
  const char* no_ink = std::getenv("QZ_PDF_BENCH_NO_INK_CHECK");
  const bool check_ink = !(no_ink && *no_ink);
  if (argc == 3) {
    in = argv[1];
    out = argv[2];
  } else if (argc == 1) {
    in = MakeMixedDrawing(100000);
    out = "/tmp/qz_pdf_bench_" + std::to_string(::getpid()) + ".pdf";
    generated = true;
  } else {
    std::fprintf(stderr, "usage: pdf_bench [DRAWING OUT.pdf]\n");
    return 2;
  }
  const auto t0 = Clock::now();
  qz::TMDIChild doc;
  if (ReadDrawing(doc, in) != 1) {
    std::fprintf(stderr, "pdf_bench: cannot read %s\n", in.c_str());
    return 1;
  }
  const auto t1 = Clock::now();
  const qz::PdfExportResult r = qz::WritePdf(doc, out, qz::PrintSettings{});
  const auto t2 = Clock::now();
  if (!r.ok) {
    std::fprintf(stderr, "pdf_bench: %s\n", r.error.c_str());
    return 1;
  }
  std::printf("%s: %d elements, read %.1f ms, PDF %.1f ms, total %.1f ms\n", in.c_str(), doc.LiveElementCount(),
              Ms(t0, t1), Ms(t1, t2), Ms(t0, t2));
  double ink = -1;
  if (check_ink) {
    ink = InkShare(out);
    if (ink < 0)
      std::printf("ink: not checked (pdftoppm of poppler-utils is missing or failed)\n");
    else
      std::printf("ink: %.1f %% of the page%s\n", 100 * ink, ink > 0 ? "" : " - BLANK: the drawing is off its sheet");
  }
  if (generated) {
    std::remove(in.c_str());
    std::remove(out.c_str());
  }
  return ink == 0 ? 3 : 0;
}
