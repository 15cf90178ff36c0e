// Feeds arbitrary bytes as a drawing file to the readers of versions 8, 7
// and 4 (the first byte chooses the version, the magic is put in front),
// and to the merge, each into a fresh drawing window.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "scratch_folder.h"
#include "document/mdi_child.h"
#include "files/drawing_file_v4.h"
#include "files/drawing_file_v7.h"
#include "files/drawing_file_v8.h"
#include "platform/dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = fuzz_support::MakeScratchFolder("qz-drawing-fuzz");
  if (size == 0) return 0;
  static const char* const kMagics[] = {"QZDRAW V8", "QZDRAW V7", "QZDRAW V4", "QZDRAW V8"};
  const int which = data[0] & 3;
  const std::string path = dir + "/fuzz.dat";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(kMagics[which], 1, 10, f);  // the magic with its NUL
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  platform::HeadlessResponder().shown.clear();
  qz::TMDIChild window;
  switch (which) {
    case 0: qz::ReadDrawingV8(window, path); break;
    case 1: qz::ReadDrawingV7(window, path); break;
    case 2: qz::ReadDrawingV4(window, path); break;
    default: qz::MergeDrawingV8(window, path); break;
  }
  return 0;
}
