#include "cadlib/dwg/ci_dwg_r1.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cadlib/dwg/ci_dwg_bits.h"
#include "cadlib/dwg/ci_dwg_cursor.h"
#include "cadlib/dwg/ci_dwg_groups.h"

namespace cadlib {

namespace {

constexpr double kDeg = 180.0 / 3.14159265358979323846;
constexpr std::size_t kEntitiesStart = 0x202;  // behind the fixed header
constexpr std::size_t kLayerColours = 0xC8;   // 128 16-bit colours, 255: unused

class TR1Decoder {
 public:
  explicit TR1Decoder(const std::string& d) : d_(d), c_(d, 0, 0) {}

  std::string Run() {
    if (d_.size() < kEntitiesStart) throw EdwgError("DWG file header is corrupted");
    const uint32_t end = U32(0x24);
    if (end < kEntitiesStart || end > d_.size()) throw EdwgError("DWG entity section lies outside the file");
    c_ = TDwgCursor(d_, kEntitiesStart, end);
    containers_.push_back({"", {}, {}});
    while (c_.Pos() < end) Record();
    // Blocks or repeats left open keep what they hold.
    while (containers_.size() > 1) Close();

    TDxfGroups g;
    g.buf.assign("AutoCAD Binary DXF\r\n\x1A\0", 22);
    g.Str(0, "SECTION");
    g.Str(2, "HEADER");
    g.Str(9, "$ACADVER");
    g.Str(1, "AC1.40");
    g.Str(0, "ENDSEC");
    g.Str(0, "SECTION");
    g.Str(2, "TABLES");
    g.Str(0, "TABLE");
    g.Str(2, "LAYER");
    for (const auto& [number, used] : layers_) {
      (void)used;
      int colour = number < 128 ? int(U16(kLayerColours + 2 * std::size_t(number))) : 7;
      if (colour < 1 || colour > 255) colour = 7;
      g.Str(0, "LAYER");
      g.Str(2, std::to_string(number));
      g.I16(70, 0);
      g.I16(62, colour);
      g.Str(6, "CONTINUOUS");
    }
    g.Str(0, "ENDTAB");
    g.Str(0, "ENDSEC");
    g.Str(0, "SECTION");
    g.Str(2, "BLOCKS");
    for (const TBlock& b : blocks_) {
      g.Str(0, "BLOCK");
      g.Str(8, "0");
      g.Str(2, b.Name);
      g.I16(70, b.Name[0] == '*' ? 1 : 0);
      g.Point(10, b.Base);
      g.Str(3, b.Name);
      g.buf += b.Body.buf;
      g.Str(0, "ENDBLK");
      g.Str(8, "0");
    }
    g.Str(0, "ENDSEC");
    g.Str(0, "SECTION");
    g.Str(2, "ENTITIES");
    g.buf += containers_.front().Body.buf;
    g.Str(0, "ENDSEC");
    g.Str(0, "EOF");
    return std::move(g.buf);
  }

 private:
  struct TBlock {
    std::string Name;
    TDxfGroups Body;
    TFPoint Base;
  };
  // Where the records go: the drawing, a block or the records of a repeat.
  struct TContainer {
    std::string Block;  // empty: the drawing
    TDxfGroups Body;
    TFPoint Base;
  };

  uint16_t U16(std::size_t at) const { return uint16_t(uint8_t(d_[at]) | (uint8_t(d_[at + 1]) << 8)); }
  uint32_t U32(std::size_t at) const { return uint32_t(U16(at)) | (uint32_t(U16(at + 2)) << 16); }
  int16_t Word() { return c_.Word(); }
  double Double() { return c_.Double(); }
  TFPoint Point() {
    const double x = Double(), y = Double();
    return {x, y, 0};
  }
  // A 16-bit length and the bytes (up to a NUL).
  std::string Text() {
    const uint16_t n = c_.UWord();
    c_.Need(n);
    std::string s = d_.substr(c_.Pos(), n);
    c_.Skip(n);
    const std::size_t z = s.find('\0');
    return z == std::string::npos ? s : s.substr(0, z);
  }

  TDxfGroups& Out() { return containers_.back().Body; }

  // Closes the innermost block or repeat. A repeat becomes a block of its
  // own, inserted in rows and columns.
  void Close(int rows = 1, int cols = 1, double rowStep = 0, double colStep = 0) {
    TContainer c = std::move(containers_.back());
    containers_.pop_back();
    const bool repeat = c.Block.empty();
    TBlock b;
    b.Name = repeat ? "*U" + std::to_string(++anonymous_) : c.Block;
    b.Base = c.Base;
    b.Body = std::move(c.Body);
    blocks_.push_back(std::move(b));
    if (!repeat) return;
    TDxfGroups& g = Out();
    g.Str(0, "INSERT");
    g.Str(8, "0");
    g.Str(2, blocks_.back().Name);
    g.Point(10, {0, 0, 0});
    if (cols != 1 || rows != 1) {
      g.I16(70, cols);
      g.I16(71, rows);
      g.Real(44, colStep);
      g.Real(45, rowStep);
    }
  }

  void Record() {
    int type = Word();
    const int layer = Word();
    const bool erased = type < 0;
    if (erased) type = -type;
    TDxfGroups g;
    auto head = [&](const char* name) {
      g.Str(0, name);
      g.Str(8, std::to_string(layer));
      layers_[layer] = true;
    };
    switch (type) {
      case 1: {
        head("LINE");
        const TFPoint a = Point(), b = Point();
        g.Point(10, a);
        g.Point(11, b);
        break;
      }
      case 2:
        head("POINT");
        g.Point(10, Point());
        break;
      case 3:
      case 8: {
        head(type == 3 ? "CIRCLE" : "ARC");
        const TFPoint c = Point();
        const double r = Double();
        g.Point(10, c);
        g.Real(40, r);
        if (type == 8) {
          const double a0 = Double(), a1 = Double();
          g.Real(50, a0 * kDeg);
          g.Real(51, a1 * kDeg);
        }
        break;
      }
      case 4:
      case 7: {
        // Shapes: the point, size, rotation and the shape's number in the
        // loaded shape file; texts: the point, height, rotation and text.
        head(type == 4 ? "SHAPE" : "TEXT");
        const TFPoint p = Point();
        const double height = Double(), rotation = Double();
        g.Point(10, p);
        g.Real(40, height);
        if (rotation != 0) g.Real(50, rotation * kDeg);
        if (type == 4) Word();
        else g.Str(1, Text());
        break;
      }
      case 9:
      case 11:
        head(type == 9 ? "TRACE" : "SOLID");
        for (int k = 0; k < 4; ++k) g.Point(10 + k, Point());
        break;
      case 5:  // REPEAT: the records up to ENDREP are repeated
        if (!erased) containers_.push_back({"", {}, {}});
        return;
      case 6: {  // ENDREP: rows, columns and the steps between them
        const int rows = Word(), cols = Word();
        const double rowStep = Double(), colStep = Double();
        if (!erased && containers_.size() > 1 && containers_.back().Block.empty())
          Close(rows < 1 ? 1 : rows, cols < 1 ? 1 : cols, rowStep, colStep);
        return;
      }
      case 10:  // LOAD: a shape file
        Text();
        return;
      case 12: {
        const std::string name = Text();
        const TFPoint base = Point();
        if (!erased) containers_.push_back({name.empty() ? "*U" : name, {}, base});
        return;
      }
      case 13:
        if (!erased && containers_.size() > 1 && !containers_.back().Block.empty()) Close();
        return;
      case 14: {
        head("INSERT");
        const std::string name = Text();
        const TFPoint p = Point();
        const double sx = Double(), sy = Double(), rotation = Double();
        g.Str(2, name);
        g.Point(10, p);
        if (sx != 1) g.Real(41, sx);
        if (sy != 1) g.Real(42, sy);
        if (rotation != 0) g.Real(50, rotation * kDeg);
        break;
      }
      default: {
        char t[80];
        std::snprintf(t, sizeof t, "DWG entity record of unknown type %d at $%X", type, unsigned(c_.Pos() - 4));
        throw EdwgError(t);
      }
    }
    if (!erased) Out().buf += g.buf;
  }

  const std::string& d_;
  TDwgCursor c_;
  std::vector<TContainer> containers_;
  std::vector<TBlock> blocks_;
  std::map<int, bool> layers_;
  int anonymous_ = 0;
};

}  // namespace

bool IsDwgR1(const std::string& data) { return data.compare(0, 6, "AC1.40") == 0; }

std::string DwgR1ToBinaryDxf(const std::string& data) { return TR1Decoder(data).Run(); }

}  // namespace cadlib
