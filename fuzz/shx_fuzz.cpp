// Feeds arbitrary bytes to the SHX font reader as a font file, runs every
// shape it accepts through the interpreter in both orientations, measures
// a text in it, and writes a normal font back and reads it again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include <unistd.h>

#include "scratch_folder.h"
#include "cadlib/fonts/ci_shx.h"

namespace {

const std::string& FontFile() {
  static const std::string file = fuzz_support::MakeScratchFolder("qz-shx-fuzz") + "/font.shx";
  return file;
}

void FreePoints(cadlib::TList& list) {
  for (int i = 0; i < list.Count(); ++i) cadlib::FreeMem(list.Get(i));
  list.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(FontFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  // A failed read marks the path missing; every input starts afresh.
  cadlib::RefreshHashLists();
  cadlib::TciSHXFont font(FontFile());
  if (!font.Load() || !font.GetLoaded()) return 0;
  const int n = std::min(font.GetShapes()->Count(), 512);
  for (int i = 0; i < n; ++i) {
    for (bool vertical : {false, true}) {
      cadlib::TList list;
      double x = 0, y = 0, scale = 1;
      font.SubSymb(i, x, y, scale, vertical, false, &list);
      FreePoints(list);
      x = y = 0;
      scale = 1;
      font.ProcessSymb(font.Record(i)->Code, x, y, scale, vertical, false, &list);
      FreePoints(list);
    }
  }
  font.GetLineFeed();
  if (font.GetKind() == cadlib::tkNormSHX && font.SaveAs(FontFile() + ".copy")) {
    cadlib::RefreshHashLists();
    cadlib::TciSHXFont copy(FontFile() + ".copy");
    if (!copy.Load() || copy.GetNumChars() != font.GetNumChars()) __builtin_trap();
  }
  return 0;
}
