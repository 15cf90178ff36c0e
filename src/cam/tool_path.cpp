#include "cam/tool_path.h"

#include <cmath>

namespace qz {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

double Angle(double cx, double cy, double x, double y) {
  double a = std::atan2(y - cy, x - cx);
  if (a < 0) a += kTwoPi;
  return a;
}

tgClData Segment(int type, int pen, double v0, double v1, double v2, double v3, double v4, double v5) {
  tgClData s;
  s.Type = static_cast<std::uint16_t>(type);
  s.Pen = static_cast<std::int16_t>(pen);
  const double v[6] = {v0, v1, v2, v3, v4, v5};
  for (int i = 0; i < 6; ++i) s.V[i] = v[i];
  return s;
}

}  // namespace

std::vector<tgClData> ToolPathSegments(const ToolPath& path) {
  std::vector<tgClData> out;
  const double tr = path.ToolRadius;
  for (const ToolMove& m : path.Moves) {
    if (!m.Show) continue;
    const int pen = m.Pen >= 0 ? m.Pen : path.Pen;
    if (m.Footprint) {
      out.push_back(Segment(m.Kind == ToolMoveKind::kRapid ? 1000 : 1001, pen, m.FromX, m.FromY, m.X, m.Y, tr, 0));
      continue;
    }
    switch (m.Kind) {
      case ToolMoveKind::kOpening:
        out.push_back(Segment(0, pen, m.FromX, m.FromY, m.X, m.Y, 0, 0));
        out.push_back(Segment(100, pen, m.X, m.Y, tr, 0, kTwoPi, 0));
        break;
      case ToolMoveKind::kRapid:
        if ((m.Axes & kAxesXY) != 0) out.push_back(Segment(0, pen, m.FromX, m.FromY, m.X, m.Y, 0, 0));
        break;
      case ToolMoveKind::kFeed:
      case ToolMoveKind::kHelix:
        if (m.Sweep) out.push_back(Segment(101, pen, m.FromX, m.FromY, m.X, m.Y, 0, tr));
        else out.push_back(Segment(1, pen, m.FromX, m.FromY, m.X, m.Y, 0, 0));
        break;
      case ToolMoveKind::kMark:
        out.push_back(Segment(m.MarkType, pen, m.X, m.Y, m.R, m.A0, m.A1, 0));
        break;
      case ToolMoveKind::kArc: {
        if (m.HasAngles) {
          out.push_back(Segment(m.Sweep ? (m.Ccw ? 103 : 102) : (m.Ccw ? 3 : 2), pen, m.Cx, m.Cy, m.R, m.A0, m.A1,
                                m.Sweep ? tr : 0));
          break;
        }
        const double a0 = Angle(m.Cx, m.Cy, m.FromX, m.FromY), a1 = Angle(m.Cx, m.Cy, m.X, m.Y);
        double sweep = m.Ccw ? a1 - a0 : a0 - a1;
        if (sweep <= 0) sweep += kTwoPi;
        const double lo = m.Ccw ? a0 : a1;
        out.push_back(Segment(m.Ccw ? 103 : 102, pen, m.Cx, m.Cy, m.R, lo, lo + sweep, m.Sweep ? tr : 0));
        break;
      }
      default: break;
    }
  }
  return out;
}

}  // namespace qz
