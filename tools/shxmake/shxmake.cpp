// shxmake: builds the SHX fonts shipped in data/Fonts.
//   shxmake hershey <rowmans.jhf> <name> <out.shx>   text font from a Hershey font
//   shxmake shp <in.shp> <out.shx>                    shape file from shape source
//   shxmake bigfont <unifont.shx> <name> <out.shx>    Shift-JIS big font from a Unicode font
//   shxmake overlay <font.shx> <in.shp> <out.shx>     a text font with the source's
//                                                     shapes put over its characters
// tools/make-fonts runs them all.
#include <cstdio>
#include <string>

#include "cadlib/fonts/ci_shx.h"
#include "platform/binary_stream.h"
#include "shx_sources.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: shxmake hershey <file.jhf> <font name> <out.shx>\n"
               "       shxmake shp <file.shp> <out.shx>\n"
               "       shxmake bigfont <unifont.shx> <font name> <out.shx>\n"
               "       shxmake overlay <font.shx> <file.shp> <out.shx>\n");
  return 2;
}

bool ReadShp(const std::string& file, shxmake::ShpSource& src) {
  std::string text, error;
  if (!platform::LoadFileBytes(file, text)) {
    std::fprintf(stderr, "shxmake: cannot read %s\n", file.c_str());
    return false;
  }
  if (!shxmake::ParseShp(text, src, &error)) {
    std::fprintf(stderr, "shxmake: %s: %s\n", file.c_str(), error.c_str());
    return false;
  }
  return true;
}

int Save(cadlib::TciSHXFont& font, const std::string& out) {
  if (!font.SaveAs(out)) {
    std::fprintf(stderr, "shxmake: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %d shapes\n", out.c_str(), font.GetNumChars());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string cmd = argv[1];
  if (cmd == "hershey" && argc == 5) {
    std::string text, error;
    std::vector<shxmake::HersheyGlyph> glyphs;
    if (!platform::LoadFileBytes(argv[2], text) || !shxmake::ReadHershey(text, glyphs, &error)) {
      std::fprintf(stderr, "shxmake: %s: %s\n", argv[2], error.empty() ? "cannot read" : error.c_str());
      return 1;
    }
    cadlib::TciSHXFont font("");
    shxmake::HersheyToFont(glyphs, argv[3], font);
    return Save(font, argv[4]);
  }
  if (cmd == "shp" && argc == 4) {
    shxmake::ShpSource src;
    if (!ReadShp(argv[2], src)) return 1;
    cadlib::TciSHXFont font("");
    shxmake::AddShpShapes(src, font);
    return Save(font, argv[3]);
  }
  if (cmd == "bigfont" && argc == 5) {
    cadlib::TciSHXFont uni(argv[2]);
    if (!uni.Load() || uni.GetKind() != cadlib::tkUnicodeSHX) {
      std::fprintf(stderr, "shxmake: %s is not a Unicode SHX font\n", argv[2]);
      return 1;
    }
    const int n = shxmake::WriteBigFontFromUnicode(uni, argv[3], argv[4]);
    if (n < 0) {
      std::fprintf(stderr, "shxmake: cannot write %s\n", argv[4]);
      return 1;
    }
    std::printf("%s: %d characters\n", argv[4], n);
    return 0;
  }
  if (cmd == "overlay" && argc == 5) {
    cadlib::TciSHXFont base(argv[2]);
    if (!base.Load() || base.GetKind() != cadlib::tkNormSHX) {
      std::fprintf(stderr, "shxmake: %s is not a shapes font\n", argv[2]);
      return 1;
    }
    shxmake::ShpSource src;
    if (!ReadShp(argv[3], src)) return 1;
    cadlib::TciSHXFont font("");
    for (int i = 0; i < base.GetShapes()->Count(); ++i) {
      const uint16_t code = base.Record(i)->Code;
      const shxmake::ShpShape* over = nullptr;
      for (const auto& s : src.shapes)
        if (s.code == code && code != 0) over = &s;
      if (over) font.AddNewShapeBytes(code, over->name, over->bytes);
      else {
        const std::vector<uint8_t> bytes = base.ShapeBytes(i);  // reads the name as well
        font.AddNewShapeBytes(code, base.Record(i)->Name, bytes);
      }
    }
    return Save(font, argv[4]);
  }
  return Usage();
}
