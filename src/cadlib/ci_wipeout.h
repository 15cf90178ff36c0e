#pragma once
// Wipeouts: areas painted in the background colour over what was drawn
// before them. A wipeout has the outline of a raster image without a
// picture: an insertion point, the two edge vectors, a size of one by one
// and its clip boundary.
#include "cadlib/ci_images.h"

namespace cadlib {

class TciCADWipeout : public TciDXFImageEnt {
 public:
  TciCADWipeout();
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  /// The area: the clip outline, else the whole parallelogram.
  std::vector<TFPoint> Area() const;
};

}  // namespace cadlib
