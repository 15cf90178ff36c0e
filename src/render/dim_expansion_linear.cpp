// Linear, diameter, leader, radius and chamfer dimensions: extension lines,
// the dimension or leader line with its heads, and the texts.
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "render/dim_expansion_common.h"
#include "render/display_list.h"
#include "render/element_expansions.h"

namespace qz {

using namespace expansion;

void ExpandLinearDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                     std::string_view s2, std::string_view s3) {
  ClearDrawBuf(window);
  const LinearDimBody& b = e.LinearDim;
  const DimSizes z = SizesOf(window);
  const tgDPoint t{b.X, b.Y};
  const double g = b.Direction;
  const tgDPoint q = t + 100.0 * tgDPoint{std::sin(g), -std::cos(g)};
  const bool slanted_ext = b.Oblique != 0;
  const tgDPoint x = slanted_ext ? Dir(g + DegToRad(b.Oblique)) : Dir(g);
  const tgDPoint p[2] = {{b.X1, b.Y1}, {b.X2, b.Y2}};
  const bool hide[2] = {b.HideExt1 != 0, b.HideExt2 != 0};
  tgDPoint foot[2];
  for (int i = 0; i < 2; ++i) {
    const double signed_distance = SignedLineDistance(q.x, q.y, t.x, t.y, p[i].x, p[i].y);
    double ei = signed_distance;
    tgDPoint xi = x;
    foot[i] = p[i] + ei * xi;
    if (slanted_ext) {
      tgDPoint f{};
      const tgDPoint far = p[i] + 100.0 * x;
      if (IntersectLines(q.x, q.y, t.x, t.y, p[i].x, p[i].y, far.x, far.y, f.x, f.y) == 1) {
        foot[i] = f;
        ei = Distance(p[i], f);
        if (signed_distance < 0) ei = -ei;
      } else {
        // A slant of a right angle runs parallel to the dimension line and
        // has no foot there: that point keeps an upright extension line.
        xi = Dir(g);
        foot[i] = p[i] + ei * xi;
      }
    }
    if (std::fabs(ei) > kGeomTolerance && !hide[i]) {
      const double k = ei > 0 ? 1.0 : -1.0;
      AddLineEntry(window, p[i] + k * z.Gap * xi, p[i] + (ei + k * z.Overshoot) * xi);
    }
  }
  const double theta = AddDimensionLine(window, foot[0], foot[1], t, DimTextWidth(window, s1, s2, s3),
                                        b.Arrow1, b.Arrow2);
  AddMainText(window, t, theta, s1, s2, s3, b.Slant != 0);
}

void ExpandDiameterDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                       std::string_view s2, std::string_view s3) {
  ClearDrawBuf(window);
  const DiameterDimBody& b = e.DiameterDim;
  const tgDPoint t{b.X, b.Y}, c{b.Cx, b.Cy};
  const tgDPoint u = Distance(c, t) < kGeomTolerance ? tgDPoint{1, 0} : UnitFromTo(c, t);
  const double theta = AddDimensionLine(window, c + b.R * u, c - b.R * u, t,
                                        DimTextWidth(window, s1, s2, s3), b.Arrow1, b.Arrow2);
  AddMainText(window, t, theta, s1, s2, s3, b.Slant != 0);
}

void ExpandLeaderDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                     std::string_view s2, std::string_view s3) {
  ClearDrawBuf(window);
  const DiameterDimBody& b = e.DiameterDim;  // the second head code is not drawn
  const tgDPoint t{b.X, b.Y}, c{b.Cx, b.Cy};
  const tgDPoint u = Distance(c, t) < kGeomTolerance ? tgDPoint{1, 0} : UnitFromTo(c, t);
  const tgDPoint p = c + b.R * u;
  AddArrowLine(window, t, p, b.Arrow1);
  const double w = DimTextWidth(window, s1, s2, s3);
  if (t.x >= p.x) {
    AddLineEntry(window, t, {t.x + w, t.y});
    AddMainText(window, t, 0.0, s1, s2, s3, b.Slant != 0);
  } else {
    AddLineEntry(window, t, {t.x - w, t.y});
    AddMainText(window, {t.x - w, t.y}, 0.0, s1, s2, s3, b.Slant != 0);
  }
}

void ExpandRadiusDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                     std::string_view s2, std::string_view s3) {
  ClearDrawBuf(window);
  const RadiusDimBody& b = e.RadiusDim;
  const DimSizes z = SizesOf(window);
  const tgDPoint c{b.Cx, b.Cy};
  tgDPoint t{b.X, b.Y};
  if (t.x == c.x && t.y == c.y) t.x += 1;
  const double w1 = Bytes(s1) * z.HalfChar;
  double theta = 0;
  if (b.Inside) {
    const tgDPoint u = UnitFromTo(t, c);
    const tgDPoint p = c + b.R * u;
    const TextAngle ta = ReadableTextAngle(p, c);
    theta = ta.Theta;
    AddArrowLine(window, t + (ta.Unturned ? -w1 : 0.0) * u, p, b.Arrow);
  } else {
    const tgDPoint u = UnitFromTo(c, t);
    const double a = Distance(c, t);
    const tgDPoint s = b.LeaderStart > 0 ? c + b.LeaderStart * u : c;
    const tgDPoint p = c + b.R * u;
    const TextAngle ta = ReadableTextAngle(s, p);
    theta = ta.Theta;
    if (b.R < a) {
      AddLineEntry(window, s, p);
      const double k = ta.Unturned ? DimTextWidth(window, s1, s2, s3) : 0.0;
      AddArrowLine(window, t + k * u, p, b.Arrow);
    } else {
      AddArrowLine(window, s, p, b.Arrow);
    }
  }
  AddMainText(window, t, theta, s1, s2, s3, b.Slant != 0);
}

void ExpandChamferDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                      std::string_view s2, std::string_view s3) {
  ClearDrawBuf(window);
  const ChamferDimBody& b = e.ChamferDim;
  const DimSizes z = SizesOf(window);
  const tgDPoint l1{b.X1, b.Y1}, l2{b.X2, b.Y2};
  tgDPoint t{b.X, b.Y};
  const tgDPoint u = UnitFromTo(l1, l2);
  // An edge of no length has no line to drop a foot on: its point is the foot.
  tgDPoint f = l1;
  if (Distance(l1, l2) > 0) PerpendicularFoot(l1.x, l1.y, l2.x, l2.y, t.x, t.y, f.x, f.y);
  if (Distance(f, t) < 0.01) t = t + 0.1 * tgDPoint{u.y, -u.x};
  const TextAngle ta = ReadableTextAngle(f, t);
  if (ta.Unturned) {
    const tgDPoint v = UnitFromTo(f, t);
    AddArrowLine(window, t + DimTextWidth(window, s1, s2, s3) * v, f, b.Arrow);
  } else {
    AddArrowLine(window, t, f, b.Arrow);
  }
  const int side = FootSideOfSegment(l1.x, l1.y, l2.x, l2.y, t.x, t.y);
  if (side < 0) AddLineEntry(window, l1 - z.Gap * u, f - z.Overshoot * u);
  if (side > 0) AddLineEntry(window, l2 + z.Gap * u, f + z.Overshoot * u);
  AddMainText(window, t, ta.Theta, s1, s2, s3, b.Slant != 0);
}

}  // namespace qz
