// open_bench FILE...: opens each file the way File > Open reads it (by
// extension; DWG, DWF, DWFx and W2D through the CAD library and its import; NC programs also under the .ngc, .gcode and .tap names) into a headless drawing and prints one JSON line per file:
// wall and CPU time, the process's peak memory so far, and the element
// count per kind (or the reader's error text). After "--preview" the files
// that follow are read as the open dialog's preview reads them (a DWG
// file's stored bitmap when it keeps one, else the whole drawing), with
// "stored_bitmap" saying which.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "cadlib/dxf/ci_dxf_reader.h"
#include "document/mdi_child.h"
#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/panel_import.h"
#include "files/drawing_file_v4.h"
#include "files/drawing_file_v7.h"
#include "files/drawing_file_v8.h"
#include "files/bmi_import.h"
#include "files/cad_import.h"
#include "files/nc_import.h"
#include "platform/heap_setup.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "cadlib/dwg/ci_dwg_reader.h"

namespace {

std::string Json(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      continue;
    }
    out += static_cast<char>(c);
  }
  return out + "\"";
}

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  platform::PrepareHeap();  // as the program does
  bool previewOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--preview") {
      previewOnly = true;
      continue;
    }
    const std::string path = platform::Utf8ToCp932(argv[i]);  // the program's paths are CP932
    std::string ext = platform::ExtractFileExt(platform::ExtractFileName(path));
    for (auto& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuMs();
    auto doc = std::make_unique<qz::TMDIChild>();
    std::string error;
    if (previewOnly) {
      // As the open dialog's preview reads a DWG file (the shell's preview
      // pane is left out: it would bring the window system's libraries
      // into every run of this program).
      bool read = true, stored = false;
      try {
        cadlib::TciCADdwgImage image;
        image.LoadPreviewFromFile(platform::ResolvePath(path));
        stored = image.Bitmap() != nullptr;
      } catch (const std::exception&) {
        read = false;
      }
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      std::printf("{\"file\":%s,\"preview\":%s,\"wall_ms\":%.1f,\"cpu_ms\":%.1f,\"peak_kb\":%ld,\"stored_bitmap\":%s}\n",
                  Json(argv[i]).c_str(), read ? "true" : "false", ms, CpuMs() - cpu0, PeakKb(),
                  stored ? "true" : "false");
      continue;
    }
    if (ext == ".DXF") {
      qz::TCADPanel panel;
      panel.LoadDxf(path, error);
      if (error.empty()) qz::ImportPanelEntities(*doc, panel, path, true, {});
    } else if (ext == ".DWG" || ext == ".DWF" || ext == ".DWFX" || ext == ".W2D") {
      try {
        auto image = qz::LoadCadImage(path);
        qz::ImportCadImage(*doc, *image, path, true, {});
      } catch (const std::exception& e) {
        error = e.what();
      }
    } else if (ext == ".JWW" || ext == ".JWS" || ext == ".SFC") {
      qz::TCADPanel panel;
      if (ext == ".SFC") panel.LoadSxf(path, error);
      else panel.LoadJww(path, error);
      if (error.empty()) qz::ImportPanelEntities(*doc, panel, path, true, {});
    } else if (ext == ".NC" || ext == ".NCD" || ext == ".NGC" || ext == ".GCODE" || ext == ".TAP") {
      if (!qz::ReadNcFile(*doc, path).Opened) error = "not read";
    } else if (ext == ".BMI") {
      if (!qz::ReadBmiFile(*doc, path, {})) error = "not read";
    } else if (ext == ".RA8" || ext == ".RO7" || ext == ".DO4") {
      const int ok = ext == ".RA8" ? qz::ReadDrawingV8(*doc, path)
                     : ext == ".RO7" ? qz::ReadDrawingV7(*doc, path)
                                     : qz::ReadDrawingV4(*doc, path);
      if (!ok) error = "not read";
    } else {
      error = "no reader for " + ext;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const double cpuMs = CpuMs() - cpu0;
    std::map<int, long> kinds;
    for (int k = 0; k < doc->ElementCount; ++k)
      if (!doc->IsDeleted(k))
        ++kinds[doc->Elements[static_cast<std::size_t>(k)].Kind];
    std::string counts;
    for (const auto& [k, n] : kinds)
      counts += (counts.empty() ? "" : ",") + Json(std::to_string(k)) + ":" + std::to_string(n);
    std::printf("{\"file\":%s,\"wall_ms\":%.1f,\"cpu_ms\":%.1f,\"peak_kb\":%ld,%s}\n",
                Json(argv[i]).c_str(), ms, cpuMs, PeakKb(),
                error.empty() ? ("\"elements\":{" + counts + "}").c_str()
                              : ("\"error\":" + Json(error)).c_str());
  }
  return 0;
}
