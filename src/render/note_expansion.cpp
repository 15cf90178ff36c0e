// Leader notes, arrows of one to three segments and balloons: annotations
// drawn with the dimension heads.
#include <algorithm>
#include <string>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "render/dim_expansion_common.h"
#include "render/display_list.h"
#include "render/element_expansions.h"

namespace qz {

using namespace expansion;

namespace {

tgDPoint PointAt(const double* v, int i) { return {v[2 * i], v[2 * i + 1]}; }

// Baseline offset g and height factor f of the two-part balloon texts by the
// longer part's length in bytes.
void BalloonSplitFactors(int m, double& g, double& f) {
  switch (m) {
    case 1: g = 0.1; f = 0.35; break;
    case 2: g = 0.3; f = 0.7; break;
    case 3: g = 0.4; f = 1.0; break;
    case 4: g = 0.6; f = 1.2; break;
    default: g = 0.6; f = 1.4; break;
  }
}

}  // namespace

void ExpandLeaderText(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                      std::string_view, std::string_view) {
  ClearDrawBuf(window);
  const LeaderTextBody& b = e.LeaderText;
  const DimSizes z = SizesOf(window);
  // Stored as leader point (the tip), then note position.
  const tgDPoint p = PointAt(b.V, 0), t = PointAt(b.V, 1);
  AddArrowLine(window, t, p, b.Arrow);
  const double w = Bytes(s1) * z.HalfChar;
  const double x0 = t.x >= p.x ? t.x : t.x - w;
  AddLineEntry(window, t, {t.x >= p.x ? t.x + w : t.x - w, t.y});
  AddTextEntry(window, {x0, t.y + z.TextShift}, 0.0, z.CharSize, s1, b.Slant != 0);
}

void ExpandArrow(TMDIChild& window, const tgDrawBase& e, std::string_view, std::string_view,
                 std::string_view) {
  ClearDrawBuf(window);
  AddArrowLine(window, PointAt(e.Arrow.V, 0), PointAt(e.Arrow.V, 1), e.Arrow.Arrow);
}

void ExpandArrow2(TMDIChild& window, const tgDrawBase& e, std::string_view, std::string_view,
                  std::string_view) {
  ClearDrawBuf(window);
  const tgDPoint p1 = PointAt(e.Arrow.V, 0), p2 = PointAt(e.Arrow.V, 1), p3 = PointAt(e.Arrow.V, 2);
  AddArrowLine(window, p3, p2, e.Arrow.Arrow);
  AddLineEntry(window, p3, p1);
}

void ExpandArrow3(TMDIChild& window, const tgDrawBase& e, std::string_view, std::string_view,
                  std::string_view) {
  ClearDrawBuf(window);
  const tgDPoint p1 = PointAt(e.Arrow.V, 0), p2 = PointAt(e.Arrow.V, 1), p3 = PointAt(e.Arrow.V, 2),
                 p4 = PointAt(e.Arrow.V, 3);
  AddArrowLine(window, p3, p2, e.Arrow.Arrow);
  AddLineEntry(window, p3, p4);
  AddLineEntry(window, p4, p1);
}

void ExpandBalloon(TMDIChild& window, const tgDrawBase& e, std::string_view s1, std::string_view,
                   std::string_view) {
  ClearDrawBuf(window);
  const BalloonBody& b = e.Balloon;
  // Stored as leader point (the tip), balloon centre, radius.
  const tgDPoint p = PointAt(b.V, 0), c = PointAt(b.V, 1);
  const double r = b.V[4];
  const bool slanted = b.Slant != 0;
  const double s = CurrentPageDimScale(window);
  AddArrowLine(window, c + r * UnitFromTo(c, p), p, b.Arrow);
  const std::size_t comma = s1.find(',');
  if (comma == std::string_view::npos) {
    // An empty text has no height to share out: the balloon is its circle
    // and leader only.
    const int n = Bytes(s1);
    const double a = 1.3 * r;
    if (n == 1) {
      AddTextEntry(window, {c.x - 0.25 * a, c.y - a / 2}, 0.0, PaperHeight(a, s), s1, slanted);
    } else if (n > 1) {
      const double h = 2 * a / n;
      AddTextEntry(window, {c.x - 0.5 * a, c.y - h / 2}, 0.0, PaperHeight(h, s), s1, slanted);
    }
  } else {
    std::string lower(s1.substr(0, comma)), upper(s1.substr(comma + 1));
    if (lower.empty()) lower = " ";
    if (upper.empty()) upper = " ";
    const int m = std::max(Bytes(lower), Bytes(upper));
    double g = 0, f = 0;
    BalloonSplitFactors(m, g, f);
    const double h = 2 * r * f / m;
    AddTextEntry(window, {c.x - Bytes(upper) * h / 4, c.y + g}, 0.0, PaperHeight(h, s), upper,
                 slanted);
    AddTextEntry(window, {c.x - Bytes(lower) * h / 4, c.y - h - g}, 0.0, PaperHeight(h, s), lower,
                 slanted);
    AddLineEntry(window, {c.x - r, c.y}, {c.x + r, c.y});
  }
  AddCircleEntry(window, c, r);
}

}  // namespace qz
