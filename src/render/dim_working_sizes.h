#pragma once
// The dimension sizes of the drawing window scaled by a page's dimension
// scale, which every dimension, annotation and mark expansion reads.
namespace qz {

class TMDIChild;

/// Index of each working size in TMDIChild::DimWorkingSizes.
enum DimWorkingSize : int {
  DWS_ARROW_LENGTH = 0,
  DWS_ARROW_HALF_WIDTH = 1,
  DWS_DOT_RADIUS = 2,
  DWS_EXTENSION_LENGTH = 3,
  DWS_OVERSHOOT = 4,
  DWS_GAP = 5,
  DWS_TEXT_SHIFT = 6,
  DWS_HALF_CHAR_HEIGHT = 7,
  DWS_CHAR_SIZE = 8,       ///< paper millimetres, not scaled
  DWS_DEVIATION_SIZE = 9,  ///< paper millimetres, not scaled
};

/// Stores the [DIM] settings scaled by `scale` in the window.
void ScaleDimSettings(TMDIChild& window, double scale);

}  // namespace qz
