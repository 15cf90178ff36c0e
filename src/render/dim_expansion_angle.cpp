// Angle and arc-length dimensions: the text along the dimension arc, the
// radial extension lines and the arc dimension line with its heads.
#include "render/dim_expansion_angle.h"

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "render/dim_expansion_common.h"
#include "render/display_list.h"
#include "render/element_expansions.h"

namespace qz {

using namespace expansion;

namespace {

// Direction of p seen from c, in [0, 2 pi), with the near-axis snapping of
// the pseudo-angle.
double DirectionAngle(tgDPoint c, tgDPoint p) {
  return PseudoAngleToRadian(VectorPseudoAngle(c.x, c.y, p.x, p.y));
}

void AddExtensionArc(TMDIChild& window, tgDPoint c, double r, double start, double end) {
  NormalizeArcAngles(start, end);
  AddArcEntry(window, c, r, start, end);
}

void AddRadialExtension(TMDIChild& window, const DimSizes& z, tgDPoint c, double angle,
                        double dimRadius, double featureRadius) {
  const tgDPoint d = Dir(angle);
  const double from = dimRadius - featureRadius <= 0 ? featureRadius - z.Gap
                                                     : featureRadius + z.Gap;
  const double to = featureRadius >= dimRadius ? dimRadius - z.Overshoot : dimRadius + z.Overshoot;
  AddLineEntry(window, c + from * d, c + to * d);
}

}  // namespace

namespace expansion {

void AddArcDimensionLine(TMDIChild& window, tgDPoint c, double a1, double a2, tgDPoint t,
                         double halfText, int code1, int code2) {
  const DimSizes z = SizesOf(window);
  double r = Distance(c, t);
  if (r < 0.0001) r = 0.00005;
  AddArcEntry(window, c, r, a1, a2);
  tgDPoint e1{}, e2{};
  PseudoAnglePoint(c.x, c.y, r, RadianToPseudoAngle(a1), e1.x, e1.y);
  PseudoAnglePoint(c.x, c.y, r, RadianToPseudoAngle(a2), e2.x, e2.y);
  const tgDPoint r1 = UnitFromTo(c, e1), r2 = UnitFromTo(c, e2);
  tgDPoint t1{}, t2{};
  if (AngleInArc(c.x, c.y, a1, a2, t.x, t.y)) {
    t1 = {-r1.y, r1.x};
    t2 = {r2.y, -r2.x};
  } else {
    const double beta = std::atan(z.ExtensionLength / r);
    const double gamma = std::atan(halfText / r);
    const double tau = DirectionAngle(c, t);
    if (Distance(e2, t) <= Distance(e1, t)) {
      AddExtensionArc(window, c, r, a1 - beta, a1);
      AddExtensionArc(window, c, r, a2, tau + gamma);
    } else {
      AddExtensionArc(window, c, r, tau - gamma, a1);
      AddExtensionArc(window, c, r, a2, a2 + beta);
    }
    t1 = {r1.y, -r1.x};
    t2 = {-r2.y, r2.x};
  }
  AddHead(window, z, code1, HeadFrame{e1, t1, r1, t1, a1 - kPi / 4});
  AddHead(window, z, code2, HeadFrame{e2, t2, r2, t2, a2 - kPi / 4});
}

}  // namespace expansion

void ExpandAngleDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                    std::string_view s2, std::string_view s3) {
  ClearDrawBuf(window);
  const AngleDimBody& b = e.AngleDim;
  const DimSizes z = SizesOf(window);
  tgDPoint t{b.V[0], b.V[1]};
  const tgDPoint c{b.V[2], b.V[3]};
  const double a1 = b.V[4], a2 = b.V[5], r1 = b.V[6], r2 = b.V[7];
  const bool slanted = b.Slant != 0;
  const double r = Distance(c, t);
  const int n = Bytes(s1);
  const double w = n * 0.8 * z.Scale;  // half the text's width
  if (r < kGeomTolerance) t = t + 0.1 * Dir((a1 + a2) / 2);
  const double m = DirectionAngle(c, t);
  tgDPoint p{}, o{};
  double theta = 0;
  if (m > kPi || m == 0) {
    // Below the centre or straight right of it: the top faces the centre.
    o = t + w * Dir(m - kHalfPi);
    p = o - 0.5 * z.Scale * Dir(m);
    theta = m + kHalfPi;
  } else {
    o = t + w * Dir(m + kHalfPi);
    p = o + 0.5 * z.Scale * Dir(m);
    theta = m - kHalfPi;
  }
  AddTextEntry(window, p, theta, z.CharSize, s1, slanted);
  if (!s2.empty() || !s3.empty()) AddToleranceTexts(window, o, theta, n, s2, s3, slanted);
  if (std::fabs(r - r1) > 0.2 && b.HideExt1 == 0) AddRadialExtension(window, z, c, a1, r, r1);
  if (std::fabs(r - r2) > 0.2 && b.HideExt2 == 0) AddRadialExtension(window, z, c, a2, r, r2);
  AddArcDimensionLine(window, c, a1, a2, t, (n / 2) * z.HalfChar, b.Arrow1, b.Arrow2);
}

}  // namespace qz
