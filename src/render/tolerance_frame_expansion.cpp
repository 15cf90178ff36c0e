// Geometric tolerance elements: a feature control frame of boxed cells with
// the characteristic's symbol in the first cell, or a datum letter box, each
// with a two-segment leader. Sizes are multiples of one unit U, a paper
// millimetre at the default character size.
#include <string>
#include <vector>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "render/dim_expansion_common.h"
#include "render/display_list.h"
#include "render/element_expansions.h"

namespace qz {

using namespace expansion;

namespace {

constexpr int kDatumBox = 14;

// Draws in units of U about a reference point.
struct UnitFrame {
  TMDIChild& W;
  tgDPoint Origin;
  double U;

  tgDPoint At(double x, double y) const { return {Origin.x + x * U, Origin.y + y * U}; }
  void Line(double x1, double y1, double x2, double y2) const {
    AddLineEntry(W, At(x1, y1), At(x2, y2));
  }
  void Circle(double x, double y, double r) const { AddCircleEntry(W, At(x, y), r * U); }
};

struct SymbolLine {
  double X1, Y1, X2, Y2;
};

void AddLines(const UnitFrame& f, std::initializer_list<SymbolLine> lines) {
  for (const SymbolLine& l : lines) f.Line(l.X1, l.Y1, l.X2, l.Y2);
}

// The characteristic's symbol in the first cell of the frame.
void AddCharacteristic(const UnitFrame& f, int type) {
  switch (type) {
    case 0: AddLines(f, {{0.9, 0, 4.1, 0}}); break;  // straightness
    case 1:  // flatness
      AddLines(f, {{0.7, -1.2, 1.2, 1.2}, {1.2, 1.2, 4.3, 1.2}, {4.3, 1.2, 3.8, -1.2},
                   {3.8, -1.2, 0.7, -1.2}});
      break;
    case 2: f.Circle(2.5, 0, 1.5); break;  // circularity
    case 3:  // cylindricity
      f.Circle(2.5, 0, 1.16);
      AddLines(f, {{0.7, -1.5, 1.8, 1.5}, {3.2, -1.5, 4.3, 1.5}});
      break;
    case 4:  // profile of a line
    case 5:  // profile of a surface
      AddArcEntry(f.W, f.At(2.5, -0.5), 1.5 * f.U, 0, kPi);
      if (type == 5) AddLines(f, {{1, -0.5, 4, -0.5}});
      break;
    case 6: AddLines(f, {{1, -1.5, 2.1, 1.5}, {2.9, -1.5, 4, 1.5}}); break;  // parallelism
    case 7: AddLines(f, {{0.7, -1.5, 4.3, -1.5}, {2.5, -1.5, 2.5, 1.5}}); break;  // perpendicularity
    case 8: AddLines(f, {{0.7, -1.5, 4.3, -1.5}, {0.7, -1.5, 4.3, 1.5}}); break;  // angularity
    case 9:  // position
      f.Circle(2.5, 0, 1.2);
      AddLines(f, {{0.5, 0, 4.5, 0}, {2.5, -2.1, 2.5, 2.1}});
      break;
    case 10:  // concentricity
      f.Circle(2.5, 0, 1.2);
      f.Circle(2.5, 0, 1.5);
      break;
    case 11:  // symmetry
      AddLines(f, {{1.5, 0.7, 3.5, 0.7}, {0.9, 0, 4.1, 0}, {1.5, -0.7, 3.5, -0.7}});
      break;
    case 12:  // circular run-out
      AddLines(f, {{2, -1.2, 3, 1.2}, {3, 1.2, 3, 0.5}, {3, 1.2, 2.5, 0.7}});
      break;
    case 13:  // total run-out
      AddLines(f, {{1, -1.2, 2, 1.2}, {2, 1.2, 2, 0.5}, {2, 1.2, 1.5, 0.7}, {1, -1.2, 3, -1.2},
                   {3, -1.2, 4, 1.2}, {4, 1.2, 4, 0.5}, {4, 1.2, 3.5, 0.7}});
      break;
    default: break;  // no symbol
  }
}

std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> items;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    items.push_back(text.substr(from, comma == std::string_view::npos ? text.npos : comma - from));
    if (comma == std::string_view::npos) return items;
    from = comma + 1;
  }
}

void AddDatumBox(TMDIChild& window, tgDPoint a, tgDPoint c, double u, double charSize,
                 std::string_view text, bool slanted) {
  const UnitFrame f{window, a, u};
  f.Line(-2.5, -2.5, 2.5, -2.5);
  f.Line(-2.5, -2.5, -2.5, 2.5);
  f.Line(-2.5, 2.5, 2.5, 2.5);
  f.Line(2.5, 2.5, 2.5, -2.5);
  const double half = 2.5 * u;
  if (c.x < a.x - half) {
    AddLineEntry(window, c, f.At(-2.5, 0));
  } else if (c.x > a.x + half) {
    AddLineEntry(window, c, f.At(2.5, 0));
  } else if (c.y >= a.y + half) {
    AddLineEntry(window, c, f.At(0, 2.5));
  } else if (c.y <= a.y - half) {
    AddLineEntry(window, c, f.At(0, -2.5));
  }
  const std::string_view letters = text.substr(0, 2);
  AddTextEntry(window, f.At(text.size() == 1 ? -0.8 : -1.6, -1.6), 0.0, charSize, letters,
               slanted);
}

}  // namespace

void ExpandGeomTolerance(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                         std::string_view, std::string_view) {
  ClearDrawBuf(window);
  const GeomToleranceBody& b = e.GeomTolerance;
  const DimSizes z = SizesOf(window);
  // Stored as leader point (the tip), bend point, frame position (anchor).
  const tgDPoint tip{b.V[0], b.V[1]}, c{b.V[2], b.V[3]}, a{b.V[4], b.V[5]};
  const bool slanted = b.Slant != 0;
  const double u = z.Scale * z.CharSize * 0.3125;
  AddArrowLine(window, c, tip, b.Arrow);
  if (b.Symbol == kDatumBox) {
    AddDatumBox(window, a, c, u, z.CharSize, s1, slanted);
    return;
  }
  AddLineEntry(window, c, a);
  const int n = Bytes(s1);
  const double length = 1.6 * n + 6.6;  // in U
  const double x0 = a.x < c.x ? a.x - length * u : a.x;
  const UnitFrame f{window, {x0, a.y}, u};
  f.Line(0, -2.5, 0, 2.5);
  f.Line(5, -2.5, 5, 2.5);
  if (s1.find(',') != std::string_view::npos) {
    int o = 0;
    for (std::string_view item : SplitAtCommas(s1)) {
      const int len = Bytes(item);
      AddTextEntry(window, f.At(5.8 + 1.6 * o, -1.6), 0.0, z.CharSize, item, slanted);
      const double x = 5 + 1.6 * (o + len + 1);
      f.Line(x, -2.5, x, 2.5);
      o += len + 1;
    }
    f.Line(0, 2.5, length, 2.5);
    f.Line(0, -2.5, length, -2.5);
  } else {
    f.Line(0, 2.5, length, 2.5);
    f.Line(0, -2.5, length, -2.5);
    f.Line(length, -2.5, length, 2.5);
    AddTextEntry(window, f.At(5.8, -1.6), 0.0, z.CharSize, s1, slanted);
  }
  AddCharacteristic(f, b.Symbol);
}

}  // namespace qz
