#pragma once
// Mirror (7130): reflects the trapped elements in a picked line, or adds
// reflected copies with the copy switch down.
namespace qz {

class TMDIChild;

/// 2c - v: the image of coordinate v in the vertical line through c.
double ReflectValue(TMDIChild& window, double v, double c);
/// The image (ox, oy) of (x, y) in the line y = m x + c.
void ReflectPointOverLine(TMDIChild& window, double x, double y, double m, double c, double& ox,
                          double& oy);

/// 7130: picks the mirror line and reflects (or copies) the trapped elements.
void MirrorCommand(TMDIChild& window, int event);

}  // namespace qz
