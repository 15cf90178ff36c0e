// strokefontmake <unifont.shx> <out.cpp>: writes the built-in stroke font's
// table (see stroke_font_make.h) as C++ source.
#include <cstdio>
#include <string>

#include "platform/binary_stream.h"
#include "stroke_font_make.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: strokefontmake <unifont.shx> <out.cpp>\n");
    return 2;
  }
  strokefont::StrokeFontTable table;
  std::string error;
  if (!strokefont::MakeStrokeFont(argv[1], table, &error)) {
    std::fprintf(stderr, "strokefontmake: %s\n", error.c_str());
    return 1;
  }
  if (!platform::SaveFileBytes(argv[2], strokefont::StrokeFontSource(table))) {
    std::fprintf(stderr, "strokefontmake: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%d glyphs, %zu bytes\n", table.filled, table.glyphs.size());
  return 0;
}
