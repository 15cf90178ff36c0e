#pragma once
// Projection of a page as a wireframe: each layer whose name places it in
// space (an extrusion "XY,level,thickness", "XZ", "YZ", or a revolution
// "ZR,start,sweep,step", "XR", "YR") turns its points, lines, circles and
// arcs into points and lines in space, which are rotated about the X, Y and
// Z axes and projected onto a TCADPanel together with the three axes.
#include <string>
#include <string_view>
#include <vector>

namespace qz {

class TCADPanel;
class TMDIChild;

/// The fields of a comma-separated list: commas separate fields, a run of
/// blanks ends one too, blanks around separators are skipped, a field in
/// double quotes may hold commas and blanks ("" inside stands for ").
std::vector<std::string> CommaFields(std::string_view text);

struct LayerPlacement {
  enum Kind { None, XY, XZ, YZ, ZR, XR, YR } Keyword = None;
  double P1 = 0, P2 = 0, P3 = 0;
};
/// The placement a layer name gives. False when a field read as a number
/// is no number (P1, P2 and P3 are read before the keyword is looked at);
/// a name with fewer than two fields or another keyword places nothing.
/// `badField` (when given) receives the field that is no number.
bool ReadLayerPlacement(std::string_view name, LayerPlacement& out, std::string* badField = nullptr);

struct ProjectionView {
  double AngleX = 0, AngleY = 0, AngleZ = 0;  ///< radians
  int DivisionDegrees = 10;                   ///< circles and arcs become chords of this angle
  bool SweepLines = true;                     ///< along extrusions / around revolutions
  bool ArcSweepLines = false;                 ///< along extrusions at the chords' ends
};

/// Rotation about X, then Y, then Z, then the projection with an eye at
/// distance 1e10.
void ProjectPoint(const ProjectionView& view, double x, double y, double z, double& px, double& py);

struct ProjectionResult {
  enum Outcome { Done, AxisOutOfRange, NotANumber } Status = Done;
  LayerPlacement::Kind Axis = LayerPlacement::None;  ///< the revolution whose parameters are out of range
  std::string BadField;  ///< the layer name's field that is no number
};

/// Empties the panel and fills it with the axes and the current page's
/// placed layers of `doc`. Stops at revolution parameters out of range
/// (what was converted stays) and at a layer name field that is no number.
ProjectionResult ConvertPage(TCADPanel& panel, const TMDIChild& doc, const ProjectionView& view);

/// "Projection X, Y, Z" with the angles in degrees (15 significant digits).
std::string ProjectionPageName(const ProjectionView& view);

/// Appends a page named after the view, makes it current and copies the
/// panel's points and lines into it (pen = colour number - 1, with the
/// black, white and out-of-range pens turned into the AutoPenLine pen).
void AddProjectionPage(TMDIChild& doc, const TCADPanel& panel, const ProjectionView& view);

}  // namespace qz
