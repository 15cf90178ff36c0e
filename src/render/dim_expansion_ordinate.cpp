// Coordinate, baseline and running dimensions: dimensions that mark a
// point, with a leader or an extension line and a jog to the text point.
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "render/dim_expansion_common.h"
#include "render/display_list.h"
#include "render/element_expansions.h"

namespace qz {

using namespace expansion;

namespace {

struct ExtensionLines {
  TextAngle Angle;
  tgDPoint T;
};

// The extension line from a gap off the feature p1 to the bend p2, and the
// jog from the bend to the text point t when they lie apart.
ExtensionLines AddExtensionAndJog(TMDIChild& window, const tgDrawBase& e) {
  const BaselineDimBody& b = e.BaselineDim;
  const tgDPoint t{b.V[0], b.V[1]}, p1{b.V[2], b.V[3]}, p2{b.V[4], b.V[5]};
  const DimSizes z = SizesOf(window);
  const TextAngle ta = ReadableTextAngle(p1, p2);
  const tgDPoint u = UnitFromTo(p1, p2);
  AddLineEntry(window, p1 + z.Gap * u, p2);
  if (Distance(p2, t) > 0.1) AddLineEntry(window, p2, t);
  return {ta, t};
}

}  // namespace

void ExpandOrdinateDim(TMDIChild& window, const tgDrawBase& e, std::string_view,
                       std::string_view s2, std::string_view s3) {
  ClearDrawBuf(window);
  const CoordinateDimBody& b = e.CoordinateDim;
  const DimSizes z = SizesOf(window);
  const tgDPoint t{b.V[0], b.V[1]}, p{b.V[2], b.V[3]};
  const bool slanted = b.Slant != 0;
  AddArrowLine(window, t, p, b.Arrow);
  const double w = Bytes(s2) * z.HalfChar;  // the lower line sets the landing
  double x0 = t.x;
  if (p.x > t.x) {
    x0 = t.x - w;
    AddLineEntry(window, t, {t.x - w, t.y});
  } else {
    AddLineEntry(window, t, {t.x + w, t.y});
  }
  AddTextEntry(window, {x0, t.y + z.Scale * z.CharSize + z.TextShift}, 0.0, z.CharSize, s3,
               slanted);
  AddTextEntry(window, {x0, t.y + z.TextShift}, 0.0, z.CharSize, s2, slanted);
}

void ExpandBaselineDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                       std::string_view s2, std::string_view s3) {
  ClearDrawBuf(window);
  const DimSizes z = SizesOf(window);
  const bool slanted = e.BaselineDim.Slant != 0;
  const ExtensionLines x = AddExtensionAndJog(window, e);
  const double q = x.Angle.Theta;
  const double w = DimTextWidth(window, s1, s2, s3);
  const bool deviations = !s2.empty() || !s3.empty();
  // The text lies on the side of t to which p1->p2 points: turned texts end at t.
  const tgDPoint start = x.Angle.Unturned ? x.T : x.T - w * Dir(q);
  AddLineEntry(window, x.T, x.Angle.Unturned ? x.T + w * Dir(q) : start);
  if (deviations) AddToleranceTexts(window, start, q, Bytes(s1), s2, s3, slanted);
  AddTextEntry(window, start + z.TextShift * Dir(q + kHalfPi), q, z.CharSize, s1, slanted);
}

void ExpandRunningDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                      std::string_view s2, std::string_view s3) {
  ClearDrawBuf(window);
  const DimSizes z = SizesOf(window);
  const bool slanted = e.BaselineDim.Slant != 0;
  const ExtensionLines x = AddExtensionAndJog(window, e);
  const double q = x.Angle.Theta;
  const double h = z.Scale * z.CharSize * 0.5;  // half the drawn text height
  const bool deviations = !s2.empty() || !s3.empty();
  const int n = Bytes(s1);
  if (x.Angle.Unturned) {
    AddTextEntry(window, x.T + Rotated({h / 2, -h}, q), q, z.CharSize, s1, slanted);
    if (deviations)
      AddToleranceTexts(window, x.T + Rotated({h / 2, -(h + z.TextShift)}, q), q, n, s2, s3,
                        slanted);
  } else {
    const double along = -(h / 2 + DimTextWidth(window, s1, s2, s3));
    if (deviations)
      AddToleranceTexts(window, x.T + Rotated({along, -(h + z.TextShift)}, q), q, n, s2, s3,
                        slanted);
    AddTextEntry(window, x.T + Rotated({along, -h}, q), q, z.CharSize, s1, slanted);
  }
}

}  // namespace qz
