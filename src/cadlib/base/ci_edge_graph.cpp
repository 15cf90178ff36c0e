#include "cadlib/base/ci_edge_graph.h"

#include <algorithm>
#include <cmath>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_boxes.h"
#include "cadlib/base/ci_circles.h"
#include "cadlib/base/ci_location.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

namespace {

bool SamePoint(const TFPoint& a, const TFPoint& b) {
  return std::fabs(a.X - b.X) <= 1e-9 && std::fabs(a.Y - b.Y) <= 1e-9 &&
         std::fabs(a.Z - b.Z) <= 1e-9;
}

TFPoint PointOf(const TciVertex* v) {
  auto* p = dynamic_cast<const TciVertexPoint*>(v);
  return p ? p->Point : TFPoint{};
}

double Length(const TciLine& l) { return std::hypot(l.Point2.X - l.Point1.X, l.Point2.Y - l.Point1.Y); }

TFPoint Dir(const TciLine& l) { return {l.Point2.X - l.Point1.X, l.Point2.Y - l.Point1.Y, 0}; }

}  // namespace

// ---- vertices ----

int TciVertex::AddEdge(TciEdge* edge, int slot) {
  edge->SetVertex(slot, this);
  auto it = std::find(edges_.begin(), edges_.end(), edge);
  if (it != edges_.end()) return int(it - edges_.begin());
  edges_.push_back(edge);
  return int(edges_.size()) - 1;
}

void TciVertex::DeleteEdge(TciEdge* edge) {
  edges_.erase(std::remove(edges_.begin(), edges_.end(), edge), edges_.end());
  if (edge->GetVertex(1) == this) edge->SetVertex(1, nullptr);
  else if (edge->GetVertex(2) == this) edge->SetVertex(2, nullptr);
}

TciEdge* TciVertex::GetEdge(int i) const {
  return (i >= 0 && i < int(edges_.size())) ? edges_[std::size_t(i)] : nullptr;
}

bool TciVertexPoint::IsEqual(const TciVertex* other) const {
  auto* p = dynamic_cast<const TciVertexPoint*>(other);
  if (!p) throw std::logic_error("Abstract error");
  return SamePoint(Point, p->Point);
}

TciEdge* TciVertexPoint::SelectEdgeBySecondVertex(const TciVertex* v) const {
  if (v == this) return nullptr;
  for (TciEdge* e : edges_)
    if (e->HasVertex(v) >= 0) return e;
  return nullptr;
}

// ---- edges ----

TciVertex* TciEdge::GetVertex(int i) const {
  if (i != 1 && i != 2) throw std::runtime_error("");
  return vertexes_[std::size_t(i - 1)];
}

void TciEdge::SetVertex(int i, TciVertex* v) {
  if (i != 1 && i != 2) throw std::runtime_error("");
  vertexes_[std::size_t(i - 1)] = v;
}

int TciEdge::HasVertex(const TciVertex* v) const {
  if (vertexes_[0] == v) return 0;
  if (vertexes_[1] == v) return 1;
  return -1;
}

bool TciEdgeEntity::IsIdentical(const TciEdge* other) const {
  auto* e = dynamic_cast<const TciEdgeEntity*>(other);
  return e && e->EdgeType() == EdgeType();
}

void TciEdgeEntity::ClearBypass() {
  first_ = second_ = -1;
  bypassAngle_ = -1;
  reserved_ = 0;
  visiting_ = false;
  bypassNormal_ = {};
  side_ = 0;
}

TciLine TciEdgeEntity::GetSimpleEdge() const {
  return TciLine{PointOf(GetVertex1()), PointOf(GetVertex2())};
}

double TciEdgeEntity::VectorProduct2d(const TciLine& a, const TciLine& b) {
  TFPoint da = Dir(a), db = Dir(b);
  return da.X * db.Y - da.Y * db.X;
}

TciLine TciEdgeEntity::CalcBypassNormal(const TciLine& l, const TFPoint& m, int side) {
  TFPoint d = Dir(l);  // length d: the normal is as long as the line
  TciLine right{m, {m.X + d.Y, m.Y - d.X, m.Z}};
  TciLine left{m, {m.X - d.Y, m.Y + d.X, m.Z}};
  double vp = VectorProduct2d(l, right);
  int sign = vp > 0 ? 1 : vp < 0 ? -1 : 0;
  return sign == side ? right : left;
}

void TciEdgeEntity::CalcBypass(int side, const TciVertex* start) {
  first_ = 1;
  second_ = 2;
  if (GetVertex(2) == start) std::swap(first_, second_);
  side_ = int8_t(side);
  TciLine s = GetSimpleEdge();
  TFPoint mid{(s.Point1.X + s.Point2.X) / 2, (s.Point1.Y + s.Point2.Y) / 2,
              (s.Point1.Z + s.Point2.Z) / 2};
  bypassNormal_ = CalcBypassNormal(s, mid, side_);
}

double TciEdgeEntity::CalcBypassAngle(TciLine l1, TciLine l2, const TciLine& n1, const TciLine& n2) {
  // L1 is to end and L2 to start at their shared point.
  if (SamePoint(l1.Point1, l2.Point1)) {
    std::swap(l1.Point1, l1.Point2);
  } else if (SamePoint(l1.Point1, l2.Point2)) {
    std::swap(l1.Point1, l1.Point2);
    std::swap(l2.Point1, l2.Point2);
  } else if (SamePoint(l1.Point2, l2.Point2)) {
    std::swap(l2.Point1, l2.Point2);
  }
  TFPoint back{l1.Point1.X - l1.Point2.X, l1.Point1.Y - l1.Point2.Y, 0};
  double angle = GetAngleOfVectors(back, Dir(l2), false);
  if (IsCrossLines(n2, n1, nullptr)) {
    TFPoint mid{(l1.Point1.X + l2.Point2.X) / 2, (l1.Point1.Y + l2.Point2.Y) / 2, 0};
    if (PointClassifyEx(l1, mid) != PointClassifyEx(l1, n2.Point2)) angle = 360 - angle;
  }
  bypassAngle_ = angle;
  return angle;
}

double TciEdgeEntity::GetEdgeAngle(const TciEdgeEntity* incoming, double r) {
  if (!incoming) return bypassAngle_;
  TciLine l1, n1, l2, n2;
  incoming->GetAngleLineAndNormal(incoming->GetVertex2(), l1, n1, r);
  GetAngleLineAndNormal(GetVertex1(), l2, n2, r);
  return CalcBypassAngle(l1, l2, n1, n2);
}

std::vector<TciEdgeEntity*> TciEdgeEntity::GetBypassPriorityList() {
  std::vector<TciEdgeEntity*> list;
  double m = Length(GetSimpleEdge());
  TciVertex* v2 = GetVertex2();
  if (!v2) return list;
  for (int i = 0; i < v2->GetEdgesCount(); ++i) {
    auto* e = dynamic_cast<TciEdgeEntity*>(v2->GetEdge(i));
    if (!e || e == this || e->IsLoop()) continue;
    list.push_back(e);
    e->CalcBypass(side_, v2);
    double len = Length(e->GetSimpleEdge());
    if (len < m && len > 1e-9) m = len;
  }
  double r = m / 2;
  for (TciEdgeEntity* e : list) e->GetEdgeAngle(this, r);
  std::stable_sort(list.begin(), list.end(), [](const TciEdgeEntity* a, const TciEdgeEntity* b) {
    double d = a->bypassAngle_ - b->bypassAngle_;
    double eps = std::max(std::min(std::fabs(a->bypassAngle_), std::fabs(b->bypassAngle_)) * 1e-12, 1e-12);
    return std::fabs(d) > eps && d < 0;
  });
  return list;
}

bool TciEdgeEntity::BypassJoin(std::vector<TciEdgeEntity*>& path) {
  if (path.size() > 15000) throw EJoinInfLoop("The contour walk does not end");
  if (!path.empty() && path.front() == this) return true;
  TciVertex* v2 = GetVertex2();
  if (!v2 || v2->GetEdgesCount() == 0) return false;
  if (visiting_) return false;  // already on the walk: a loop that does not close here
  visiting_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{visiting_};
  std::vector<TciEdgeEntity*> candidates = GetBypassPriorityList();
  path.push_back(this);
  for (TciEdgeEntity* e : candidates)
    if (e->BypassJoin(path)) return true;
  path.pop_back();
  return false;
}

bool TciEdgeLine::IsIdentical(const TciEdge* other) const {
  auto* e = dynamic_cast<const TciEdgeLine*>(other);
  return TciEdgeEntity::IsIdentical(other) && e && IsEqualciLines(Line, e->Line);
}

void TciEdgeLine::GetAngleLineAndNormal(const TciVertex* v, TciLine& line, TciLine& normal,
                                        double) const {
  const TciVertex* other = GetVertex(1) == v ? GetVertex(2) : GetVertex(1);
  line = {PointOf(v), PointOf(other)};
  normal = bypassNormal_;
}

TFPoint TciEdgeLine::GetVetrexPoints(int i) const {
  if (i == 1) return Line.Point1;
  if (i == 2) return Line.Point2;
  throw std::runtime_error("");
}

bool TciEdgeLine::FastLineCrossingCheck(const TciLine& l) const {
  double ex1 = std::min(Line.Point1.X, Line.Point2.X), ex2 = std::max(Line.Point1.X, Line.Point2.X);
  double ey1 = std::min(Line.Point1.Y, Line.Point2.Y), ey2 = std::max(Line.Point1.Y, Line.Point2.Y);
  double sx1 = std::min(l.Point1.X, l.Point2.X), sx2 = std::max(l.Point1.X, l.Point2.X);
  double sy1 = std::min(l.Point1.Y, l.Point2.Y), sy2 = std::max(l.Point1.Y, l.Point2.Y);
  if (ex2 < sx1 || ex1 > sx2) return false;
  if (ey2 < sy1 || ey1 > sy2) return false;
  return true;
}

namespace {

/// The first `n` (at most two) of the crossing points found.
bool AppendCrossings(int n, const TFPoint& p1, const TFPoint& p2, std::vector<TFPoint>& points) {
  if (n >= 1) points.push_back(p1);
  if (n >= 2) points.push_back(p2);
  return n >= 1;
}

}  // namespace

bool TciEdgeLine::IsCrossLine(const TciLine& l, std::vector<TFPoint>& points) const {
  TFPoint x;
  if (!FastLineCrossingCheck(l) || !IsCrossSegments(Line, l, &x)) return false;
  points.push_back(x);
  return true;
}

bool TciEdgeLine::IsCrossArc(const TciArcR& a, std::vector<TFPoint>& points) const {
  TFPoint p1, p2;
  return AppendCrossings(IsCrossArcAndSegmentAP(a, Line, &p1, &p2), p1, p2, points);
}

bool TciEdgeArc::IsCrossLine(const TciLine& l, std::vector<TFPoint>& points) const {
  TFPoint p1, p2;
  return AppendCrossings(IsCrossArcAndSegmentAP(Arc, l, &p1, &p2), p1, p2, points);
}

bool TciEdgeArc::IsCrossArc(const TciArcR& a, std::vector<TFPoint>& points) const {
  TFPoint p1, p2;
  return AppendCrossings(IsCrossArcsAP(Arc, a, &p1, &p2), p1, p2, points);
}

bool TciEdgeArc::IsIdentical(const TciEdge* other) const {
  auto* e = dynamic_cast<const TciEdgeArc*>(other);
  return TciEdgeEntity::IsIdentical(other) && e && IsEqualArcR(Arc, e->Arc);
}

void TciEdgeArc::GetAngleLineAndNormal(const TciVertex* v, TciLine& line, TciLine& normal,
                                       double r) const {
  const TciVertex* other = GetVertex(1) == v ? GetVertex(2) : GetVertex(1);
  TciLine chord{PointOf(v), PointOf(other)};
  line = chord;
  normal = bypassNormal_;
  TciArcR around{PointOf(v), r, 0, 360};
  TFPoint c1, c2;
  if (r > 0 && IsCrossArcsAP(Arc, around, &c1, &c2) == 1) {
    line.Point2 = c1;
    double a = GetAngleOfVectorsDirect(Dir(chord), Dir(line), true);
    normal.Point1 = RotateAroundFPoint(bypassNormal_.Point1, line.Point1, false, a);
    normal.Point2 = RotateAroundFPoint(bypassNormal_.Point2, line.Point1, false, a);
  }
}

TFPoint TciEdgeArc::GetVetrexPoints(int i) const {
  if (i == 1) return MakeFPointFrom2D(GetStartF2DPoint(Arc));
  if (i == 2) return MakeFPointFrom2D(GetEndF2DPoint(Arc));
  throw std::runtime_error("");
}

}  // namespace cadlib
