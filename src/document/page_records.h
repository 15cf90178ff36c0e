#pragma once
// Page and layer records of a drawing. Held in memory only; the drawing
// files store pages and layers in records of their own.
#include <cstdint>
#include <string>
#include <vector>

namespace qz {

/// One layer of a page.
struct tgLayer {
  std::string Name;            // CP932
  std::int32_t Reserved1 = 0;  // not used
  std::int32_t Reserved2 = 0;  // not used
  std::uint8_t Shown = 1;      // 1 shown, 0 hidden
};

/// One page of a drawing.
struct tgPage {
  std::string Name;               // CP932, shown in the page grid
  std::string FrameFile;          // title-frame file name; empty = no frame
  std::uint8_t Paper = 0;         // 0 A0 ... 4 A4
  std::uint8_t Orientation = 0;   // 0 landscape, 1 portrait
  double FrameX = 0.0;            // title frame / paper offset
  double FrameY = 0.0;
  double DrawScale = 1.0;
  double DimScale = 1.0;
  std::vector<tgLayer> Layers;    // in layer order
  std::uint8_t Shown = 1;         // 1 shown, 0 hidden
};

}  // namespace qz
