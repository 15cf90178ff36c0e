#include "cadlib/model/ci_wide_outline.h"

#include <cmath>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/model/ci_line_pattern.h"
#include "cadlib/base/ci_location.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

namespace {

const TciQuadIndexes kNoInit{cnstIndexesNoInit[0], cnstIndexesNoInit[1], cnstIndexesNoInit[2],
                             cnstIndexesNoInit[3]};
const TciQuadIndexes kEmpty{cnstIndexesEmpty[0], cnstIndexesEmpty[1], cnstIndexesEmpty[2],
                            cnstIndexesEmpty[3]};

bool Valid(const TciQuadIndexes& q) { return q[0] >= 0 && q[1] >= 0 && q[2] >= 0 && q[3] >= 0; }

double Dist2D(const TFPoint& a, const TFPoint& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

bool Same(const TFPoint& a, const TFPoint& b) { return Dist2D(a, b) <= 1e-9; }

// The unit vector from A towards B in the plane; zero when they meet.
TFPoint Unit2D(const TFPoint& a, const TFPoint& b) {
  const double l = Dist2D(a, b);
  return l > 0 ? TFPoint{(b.X - a.X) / l, (b.Y - a.Y) / l, 0} : TFPoint{0, 0, 0};
}

// The acute angle in degrees between the lines through A1-A2 and B1-B2.
double LineAngle(const TFPoint& a1, const TFPoint& a2, const TFPoint& b1, const TFPoint& b2) {
  const TFPoint u = Unit2D(a1, a2), v = Unit2D(b1, b2);
  const double c = std::fabs(u.X * v.X + u.Y * v.Y), s = std::fabs(u.X * v.Y - u.Y * v.X);
  return double(std::atan2(s, c) * f180DividedByPi);
}

// A crossing keeps the Z of the corner it replaces.
TFPoint At(const TFPoint& cross, const TFPoint& corner) { return {cross.X, cross.Y, corner.Z}; }

}  // namespace

TciCreatorSegments::TciCreatorSegments(TciDXFPolyline* polyline, const TFMatrix* matrix,
                                       const TciLinePattern* lines)
    : polyline_(polyline), lines_(lines), matrix_(matrix) {
  if (!polyline_) return;
  outline_ = &polyline_->WidthOutline;
  closed_ = polyline_->GetClosed();
  pathEvacuation_ = polyline_->IsPathEvacuation();
  extruded_ = polyline_->IsExtrudedPolyline();
  if (extruded_) extrusion_ = polyline_->GetExtrusion();
}

void TciCreatorSegments::CreateSegments(bool simple) {
  if (!polyline_ || polyline_->PolyPoints.empty() || polyline_->PointsCounts().empty() ||
      polyline_->GetCount() == 0)
    return;
  const auto& counts = polyline_->PointsCounts();
  simple_ = simple;
  solid_ = !lines_ || lines_->IsSolid();
  // One width for the whole polyline when every segment has the first
  // vertex's start width at both ends.
  globalWidth_ = polyline_->GlobalWidth;
  const int n = polyline_->GetCount();
  const TciDXFVertex* first = polyline_->GetVertex(0);
  if (first->GetStartWidth() > 0) {
    const double w = first->GetStartWidth();
    bool same = true;
    for (int i = 0; i + 1 < n && same; ++i) {
      const TciDXFVertex* v = polyline_->GetVertex(i);
      same = v->GetStartWidth() == w && v->GetEndWidth() == w;
    }
    if (same) globalWidth_ = w;
  } else if (globalWidth_ == 0) {
    globalWidth_ = polyline_->DefStartWidth;
  }
  pointIndex_ = 0;
  firstQuad_ = lastQuad_ = kNoInit;
  firstStraight_ = lastStraight_ = false;
  int vertexCount = std::min(n, int(counts.size()));
  while (vertexCount > 0 && counts[std::size_t(vertexCount - 1)] == -1) --vertexCount;
  const int last = vertexCount + (closed_ ? 1 : 0) - 2;
  outline_->clear();
  try {
    for (int i = 0; i <= last; ++i) {
      segmentCount_ = counts[std::size_t(i)];
      if (segmentCount_ == -1) continue;
      const TciDXFVertex* v = polyline_->GetVertex(i);
      const int next = i + 1 < vertexCount ? i + 1 : 0;
      if (globalWidth_ == 0 && v->GetStartWidth() == 0 && v->GetEndWidth() == 0) {
        lastQuad_ = kNoInit;
        pointIndex_ += segmentCount_;
        continue;
      }
      const double ws = globalWidth_ != 0 ? globalWidth_ : v->GetStartWidth();
      const double we = globalWidth_ != 0 ? globalWidth_ : v->GetEndWidth();
      halfStartWidth_ = ws / 2;
      halfEndWidth_ = we / 2;
      BuildSegment(i, next, closed_ && i == last);
    }
    if (extruded_)
      for (TFPoint& p : *outline_) DoExtrusion(p, extrusion_);
  } catch (...) {
    outline_->clear();
    throw;
  }
}

void TciCreatorSegments::TakeSegmentPoints() {
  const auto& pts = polyline_->PolyPoints;
  const int total = int(pts.size());
  segmentPoints_.clear();
  for (int k = 0; k < segmentCount_; ++k) {
    if (pointIndex_ >= total) pointIndex_ = 0;
    segmentPoints_.push_back(pts[std::size_t(pointIndex_++)]);
  }
  if (pointIndex_ >= total) pointIndex_ = 0;
  const TFPoint after = pts[std::size_t(pointIndex_)];
  // A bulge arc's points already end on the next vertex: its copy would
  // add a piece of no length and shift the taper by one step.
  if (!(segmentCount_ > 1 && !segmentPoints_.empty() && Same(segmentPoints_.back(), after)))
    segmentPoints_.push_back(after);
  if (extruded_)
    for (TFPoint& p : segmentPoints_) DoPreExtrusion(p, extrusion_);
  segmentLength_ = 0;
  for (std::size_t k = 1; k < segmentPoints_.size(); ++k)
    segmentLength_ += DistanceFPoint(segmentPoints_[k - 1], segmentPoints_[k]);
  normal_ = {0, 0, 0};
  if (segmentPoints_.size() == 2) {
    normal_ = GetFPointSinCosByFPoints(segmentPoints_[0], segmentPoints_[1]);
    FPointSinCosRot90(normal_);
  }
}

void TciCreatorSegments::BuildSegment(int vertex, int next, bool closing) {
  TakeSegmentPoints();
  const TciDXFVertex* v = polyline_->GetVertex(vertex);
  const bool arc = segmentCount_ > 1 && v->GetBulge() != 0;
  TFPoint centre{};
  if (arc) {
    centre = GetCenterOfBulge(v->Point, polyline_->GetVertex(next)->Point, v->GetBulge());
    const double r = Dist2D(centre, segmentPoints_.front());
    if (r > 1e-9) {
      halfStartWidth_ = std::min(halfStartWidth_, r);
      halfEndWidth_ = std::min(halfEndWidth_, r);
    }
  }
  if (Flat()) {
    Quads(segmentPoints_, false, arc, centre);
  } else {
    TFPoint scale{1, 1, 1};
    if (matrix_) scale = ExtractMatrixAbsoluteScale(*matrix_, 1e-100);
    auto scaleBy = [](std::vector<TFPoint>& pts, const TFPoint& s, bool up) {
      for (TFPoint& p : pts) {
        p.X = up ? p.X * s.X : p.X / s.X;
        p.Y = up ? p.Y * s.Y : p.Y / s.Y;
        p.Z = up ? p.Z * s.Z : p.Z / s.Z;
      }
    };
    scaleBy(segmentPoints_, scale, true);
    dashPoints_.clear();
    // One run: a straight piece (1) or the points of an arc.
    const int run = segmentPoints_.size() > 2 ? int(segmentPoints_.size()) : 1;
    lines_->Vertexes(segmentPoints_, {run}, false, dashPoints_);
    scaleBy(segmentPoints_, scale, false);
    scaleBy(dashPoints_, scale, false);
    if (!dashPoints_.empty() && int(dashPoints_.size()) <= iMaxNumDottedLines) {
      Quads(dashPoints_, true, arc, centre);
    } else {
      simple_ = true;
      dashPoints_.clear();
      dashPoints_.shrink_to_fit();
      Quads(segmentPoints_, false, arc, centre);
    }
  }
  segmentPoints_.clear();
  if (solid_ && closing) Join(lastQuad_, firstQuad_, lastStraight_, firstStraight_);
}

TciQuadIndexes TciCreatorSegments::AddQuad(const TFPoint& p, const TFPoint& q, double wp, double wq,
                                           bool arc, const TFPoint& centre) {
  TFPoint c[4];
  if (arc) {
    const TFPoint up = Unit2D(centre, p), uq = Unit2D(centre, q);
    c[0] = {p.X - wp * up.X, p.Y - wp * up.Y, p.Z};
    c[1] = {q.X - wq * uq.X, q.Y - wq * uq.Y, q.Z};
    c[2] = {q.X + wq * uq.X, q.Y + wq * uq.Y, q.Z};
    c[3] = {p.X + wp * up.X, p.Y + wp * up.Y, p.Z};
  } else {
    TFPoint nn = normal_;
    if (nn.X == nn.Y) {
      nn = Unit2D(p, q);
      FPointSinCosRot90(nn);
    }
    c[0] = {p.X + wp * nn.X, p.Y + wp * nn.Y, p.Z};
    c[1] = {q.X + wq * nn.X, q.Y + wq * nn.Y, q.Z};
    c[2] = {q.X - wq * nn.X, q.Y - wq * nn.Y, q.Z};
    c[3] = {p.X - wp * nn.X, p.Y - wp * nn.Y, p.Z};
  }
  TciQuadIndexes r{};
  for (int k = 0; k < 4; ++k) {
    r[std::size_t(k)] = int32_t(outline_->size());
    outline_->push_back(c[k]);
  }
  return r;
}

void TciCreatorSegments::Quads(const std::vector<TFPoint>& pts, bool dashed, bool arc,
                               const TFPoint& centre) {
  const int n = int(pts.size());
  const double ws = halfStartWidth_, we = halfEndWidth_;
  double slope = 0;
  if (!dashed) slope = n > 1 ? (we - ws) / (n - 1) : 0;
  else slope = segmentLength_ > 0 ? (we - ws) / segmentLength_ : 0;
  TciQuadIndexes callFirst = kEmpty, callLast = kEmpty;
  const int step = dashed ? 2 : 1;
  for (int k = 0; k + 1 < n; k += step) {
    const TFPoint& p = pts[std::size_t(k)];
    const TFPoint& q = pts[std::size_t(k + 1)];
    // A piece of no length has no direction: it makes no quadrilateral.
    if (Same(p, q)) continue;
    double wp, wq;
    if (!dashed) {
      wp = ws + k * slope;
      wq = ws + (k + 1) * slope;
    } else {
      wp = ws + slope * Dist2D(pts.front(), p);
      wq = ws + slope * Dist2D(pts.front(), q);
    }
    const TciQuadIndexes quad = AddQuad(p, q, wp, wq, arc, centre);
    if (!Valid(callFirst)) callFirst = quad;
    callLast = quad;
  }
  if (solid_ || pathEvacuation_) Join(lastQuad_, callFirst, lastStraight_, !arc);
  lastQuad_ = callLast;
  lastStraight_ = !arc;
  if (firstQuad_ == kNoInit) {
    firstQuad_ = callFirst;
    firstStraight_ = !arc;
  }
}

void TciCreatorSegments::Join(const TciQuadIndexes& a, const TciQuadIndexes& b, bool aStraight,
                              bool bStraight) {
  if (a == b || !Valid(a) || !Valid(b)) return;
  if (aStraight && bStraight) JoinStraight(a, b);
  else if (aStraight) CutStraightToArc(a, b, true);
  else if (bStraight) CutStraightToArc(b, a, false);
}

void TciCreatorSegments::JoinStraight(const TciQuadIndexes& a, const TciQuadIndexes& b) {
  std::vector<TFPoint>& o = *outline_;
  TFPoint& a0 = o[std::size_t(a[0])];
  TFPoint& a1 = o[std::size_t(a[1])];
  TFPoint& a2 = o[std::size_t(a[2])];
  TFPoint& a3 = o[std::size_t(a[3])];
  TFPoint& b0 = o[std::size_t(b[0])];
  TFPoint& b1 = o[std::size_t(b[1])];
  TFPoint& b2 = o[std::size_t(b[2])];
  TFPoint& b3 = o[std::size_t(b[3])];
  // Bands along one line: of one width they already meet edge to edge;
  // of different widths their sides never cross at a usable angle, which
  // the steps below find out for themselves.
  const TFPoint am0 = MiddleFPoint2D(a0, a3), am1 = MiddleFPoint2D(a1, a2);
  const TFPoint bm0 = MiddleFPoint2D(b0, b3), bm1 = MiddleFPoint2D(b1, b2);
  const TFPoint ua = Unit2D(am0, am1), ub = Unit2D(bm0, bm1);
  if (std::fabs(ua.X * ub.Y - ua.Y * ub.X) <= 1e-6 &&
      std::fabs(Dist2D(a1, a2) - Dist2D(b0, b3)) <= 1e-9)
    return;
  TFPoint x1, x2;
  if (IsCrossLinesPts(a0, a1, b0, b1, &x1, 1e-15) == 0) return;
  if (IsCrossLinesPts(a3, a2, b3, b2, &x2, 1e-15) == 0) return;
  if (Same(a0, x1) || Same(a3, x2)) return;
  if (GetAngleOfLinesEx(x1, a0, b1) <= 29 || GetAngleOfLinesEx(x2, a3, b2) <= 29) return;
  a1 = At(x1, a1);
  b0 = At(x1, b0);
  a2 = At(x2, a2);
  b3 = At(x2, b3);
}

bool TciCreatorSegments::CutStraightToArc(const TciQuadIndexes& s, const TciQuadIndexes& arc,
                                          bool straightFirst) {
  std::vector<TFPoint>& o = *outline_;
  // The straight band's end (or start) corners and the arc's radial edge
  // there: its start edge (corners 0, 3) after a straight band, its end
  // edge (corners 1, 2) before one.
  const std::size_t from0 = std::size_t(straightFirst ? s[0] : s[1]);
  const std::size_t from3 = std::size_t(straightFirst ? s[3] : s[2]);
  const std::size_t move0 = std::size_t(straightFirst ? s[1] : s[0]);
  const std::size_t move3 = std::size_t(straightFirst ? s[2] : s[3]);
  const TFPoint e0 = o[std::size_t(straightFirst ? arc[0] : arc[1])];
  const TFPoint e1 = o[std::size_t(straightFirst ? arc[3] : arc[2])];
  TFPoint x1, x2;
  if (IsCrossLinesPts(o[from0], o[move0], e0, e1, &x1, 1e-15) == 0) return false;
  if (IsCrossLinesPts(o[from3], o[move3], e0, e1, &x2, 1e-15) == 0) return false;
  if (LineAngle(o[from0], o[move0], e0, e1) < 14.5 || LineAngle(o[from3], o[move3], e0, e1) < 14.5)
    return false;
  o[move0] = At(x1, o[move0]);
  o[move3] = At(x2, o[move3]);
  return true;
}

}  // namespace cadlib
