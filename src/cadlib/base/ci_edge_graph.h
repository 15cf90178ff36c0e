#pragma once
// The graph that builds closed contours from lines and arcs: vertices,
// edges, and the bypass walk that turns at every vertex towards the edge
// with the smallest bypass angle, backtracking from dead ends.
#include <array>
#include <stdexcept>
#include <vector>

#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

class TciEdge;
class TciEdgeEntity;

/// Raised when a walk grows beyond 15000 edges.
class EJoinInfLoop : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TciVertex : public TObject {
 public:
  /// The edge's slot (1 or 2) becomes this vertex; the edge joins the list
  /// once. Its index.
  int AddEdge(TciEdge* edge, int slot);
  /// Removes the edge and clears its slot that holds this vertex.
  void DeleteEdge(TciEdge* edge);
  TciEdge* GetEdge(int i) const;
  int GetEdgesCount() const { return int(edges_.size()); }
  virtual bool IsEqual(const TciVertex* other) const = 0;

 protected:
  std::vector<TciEdge*> edges_;  // not owned
};

class TciVertexPoint : public TciVertex {
 public:
  explicit TciVertexPoint(const TFPoint& p = {}) : Point(p) {}
  /// Another point vertex within 1e-9 in every coordinate.
  bool IsEqual(const TciVertex* other) const override;
  /// The first edge that also has `v`; null for itself or when none has.
  TciEdge* SelectEdgeBySecondVertex(const TciVertex* v) const;
  TFPoint Point;
};

class TciEdge : public TObject {
 public:
  /// Slot 1 or 2; any other raises std::runtime_error.
  TciVertex* GetVertex(int i) const;
  void SetVertex(int i, TciVertex* v);
  /// 0 or 1 for the slot that holds `v`, -1 when none.
  int HasVertex(const TciVertex* v) const;
  bool IsLoop() const { return vertexes_[0] == vertexes_[1]; }
  virtual bool IsIdentical(const TciEdge* /*other*/) const { return true; }

 protected:
  std::array<TciVertex*, 2> vertexes_{};
};

class TciEdgeEntity : public TciEdge {
 public:
  bool IsIdentical(const TciEdge* other) const override;
  /// The line from vertex V outwards, and the bypass normal there; `r` is
  /// the radius at which an arc's direction is taken.
  virtual void GetAngleLineAndNormal(const TciVertex* v, TciLine& line, TciLine& normal,
                                     double r) const = 0;
  virtual TFPoint GetVetrexPoints(int i) const = 0;
  /// Whether the edge crosses the segment, or the arc; the crossing
  /// points (at most two) are appended to `points`.
  virtual bool IsCrossLine(const TciLine& l, std::vector<TFPoint>& points) const = 0;
  virtual bool IsCrossArc(const TciArcR& a, std::vector<TFPoint>& points) const = 0;
  virtual bool EdgeType() const = 0;  // false line, true arc

  void ClearBypass();
  /// Orients the walk to leave from `start` and fixes the bypass side
  /// (-1 right, otherwise left).
  void CalcBypass(int side, const TciVertex* start);
  TciVertex* GetVertex1() const { return GetVertex(first_ < 0 ? 1 : first_); }
  TciVertex* GetVertex2() const { return GetVertex(second_ < 0 ? 2 : second_); }
  TciLine GetSimpleEdge() const;
  double BypassAngle() const { return bypassAngle_; }
  const TciLine& BypassNormal() const { return bypassNormal_; }
  bool Visiting() const { return visiting_; }
  /// The bypass angle from the incoming edge (null: the stored one).
  double GetEdgeAngle(const TciEdgeEntity* incoming, double r);
  double CalcBypassAngle(TciLine l1, TciLine l2, const TciLine& n1, const TciLine& n2);
  /// The edges at vertex 2 (not this one, no loops), by bypass angle.
  std::vector<TciEdgeEntity*> GetBypassPriorityList();
  /// Depth-first walk; true when a closed contour was found, `path` then
  /// holding its edges in walk order.
  bool BypassJoin(std::vector<TciEdgeEntity*>& path);
  static TciLine CalcBypassNormal(const TciLine& l, const TFPoint& m, int side);
  static double VectorProduct2d(const TciLine& a, const TciLine& b);

 protected:
  int first_ = -1, second_ = -1;
  double bypassAngle_ = -1;
  int32_t reserved_ = 0;
  bool visiting_ = false;
  TciLine bypassNormal_{};
  int8_t side_ = 0;
};

class TciEdgeLine : public TciEdgeEntity {
 public:
  explicit TciEdgeLine(const TciLine& line = {}) : Line(line) {}
  bool IsIdentical(const TciEdge* other) const override;
  void GetAngleLineAndNormal(const TciVertex* v, TciLine& line, TciLine& normal,
                             double r) const override;
  TFPoint GetVetrexPoints(int i) const override;
  /// The segment is only tried when the boxes meet (`FastLineCrossingCheck`).
  bool IsCrossLine(const TciLine& l, std::vector<TFPoint>& points) const override;
  bool IsCrossArc(const TciArcR& a, std::vector<TFPoint>& points) const override;
  bool EdgeType() const override { return false; }
  /// False when the X or Y ranges of the edge and the segment do not meet.
  bool FastLineCrossingCheck(const TciLine& l) const;
  TciLine Line;
};

class TciEdgeArc : public TciEdgeEntity {
 public:
  explicit TciEdgeArc(const TciArcR& arc = {}) : Arc(arc) {}
  bool IsIdentical(const TciEdge* other) const override;
  void GetAngleLineAndNormal(const TciVertex* v, TciLine& line, TciLine& normal,
                             double r) const override;
  TFPoint GetVetrexPoints(int i) const override;
  bool IsCrossLine(const TciLine& l, std::vector<TFPoint>& points) const override;
  bool IsCrossArc(const TciArcR& a, std::vector<TFPoint>& points) const override;
  bool EdgeType() const override { return true; }
  TciArcR Arc;
};

}  // namespace cadlib
