#pragma once
// The contour graph: loose lines and arcs become a graph whose crossing
// curves are split at their crossings, whose coinciding ends share a
// vertex and whose duplicate edges are dropped; the outer closed contour a
// ray from a reference point meets first is then walked out as a list of
// edges. `TciLock` is a small bit mask.
#include <cstdint>
#include <vector>

#include "cadlib/base/ci_curve_split.h"
#include "cadlib/base/ci_edge_graph.h"

namespace cadlib {

/// The two kinds of edge (`TciEdgeEntity::EdgeType`: false line, true arc).
enum TciEdgeType : uint8_t { eetLine = 0, eetArc = 1 };

class TciLock {
 public:
  bool GetLock(int i) const { return i >= 0 && i < 32 && (mask_ >> i) & 1u; }
  void SetLock(int i, bool v) {
    if (i < 0 || i >= 32) return;
    mask_ = v ? mask_ | (1u << i) : mask_ & ~(1u << i);
  }
  bool GetLockAll() const { return mask_ != 0; }
  /// True sets bit 0 only; false clears every bit.
  void SetLockAll(bool v) { mask_ = v ? 1u : 0u; }

 private:
  uint32_t mask_ = 0;
};

/// Vertices and edges (the lists; the items are not released here).
class TciGraph {
 public:
  virtual ~TciGraph() = default;
  /// std::out_of_range for an index outside the list.
  TciEdgeEntity* GetEdge(int i) const { return edges_.at(std::size_t(i)); }
  TciVertexPoint* GetVertex(int i) const { return vertices_.at(std::size_t(i)); }
  int EdgeCount() const { return int(edges_.size()); }
  int VertexCount() const { return int(vertices_.size()); }

 protected:
  std::vector<TciVertexPoint*> vertices_;
  std::vector<TciEdgeEntity*> edges_;
};

class TciContourGraph : public TciGraph {
 public:
  TciContourGraph() = default;
  /// Destroys every edge and vertex of the graph.
  ~TciContourGraph() override;
  TciContourGraph(const TciContourGraph&) = delete;
  TciContourGraph& operator=(const TciContourGraph&) = delete;

  /// Where the ray of `ProcessContour` starts.
  TFPoint ReferencePoint{};

  /// Edges from the records (lines and arcs), inserted in order, then the
  /// duplicates dropped.
  void ImportCurverList(const std::vector<TciCurveLink*>& links);
  /// Adds an edge (taken over), splitting it and the edges it crosses.
  void InsertEdge(TciEdgeEntity* edge);
  /// Splits A and B where they cross; the pieces' new edges go to the two
  /// lists. True when either list received a piece.
  bool CrossEdges(TciEdgeEntity* a, TciEdgeEntity* b, std::vector<TciEdgeEntity*>& piecesA,
                  std::vector<TciEdgeEntity*>& piecesB);
  /// Attaches both ends to existing vertices within reach, or new ones.
  void HookEdge(TciEdgeEntity* edge);
  /// True when a vertex lies at the end's point (squared distance at most
  /// 1e-9); a line's end is moved onto it.
  bool HookPoint(TciEdgeEntity* edge, int end);
  void InitVertex(TciEdgeEntity* edge, int end);
  /// Hooks the edges and puts them in the edge list: appended (negative
  /// position) or from the position on.
  void AddEdgeList(const std::vector<TciEdgeEntity*>& list, int position);
  /// Takes the edge out of the graph and off its vertices (not destroyed).
  void DeleteEdge(TciEdgeEntity* edge);
  /// Of a group of identical edges the last one stays.
  void RemoveMultiplicityEdges();
  static TciEdgeEntity* CreateEdgeLine(const TciLine& line);
  static TciEdgeEntity* CreateEdgeArc(const TciArcR& arc);
  /// New edges appended to `dest`, one per record of `source` (pointers to
  /// `TciLine` or `TciArcR` records, which stay the caller's); nil records
  /// are passed over.
  static void CreateEdgesFromLines(const TList& source, std::vector<TciEdgeEntity*>& dest);
  static void CreateEdgesFromArcs(const TList& source, std::vector<TciEdgeEntity*>& dest);
  /// Line or arc edges for the records of `source`, as `type` says.
  static void CreateEdgesByType(TciEdgeType type, const TList& source, std::vector<TciEdgeEntity*>& dest);
  /// A line edge for a line link, an arc edge for an arc link (`cnstLinkArc`).
  static void CreateEdgesFromCurves(const std::vector<TciCurveLink*>& links, std::vector<TciEdgeEntity*>& dest);
  /// One closed contour into `out` (its edges in walking order); false
  /// when none was found. An empty graph leaves `out` untouched.
  bool ProcessContour(std::vector<TciEdgeEntity*>* out);

 private:
  /// The edge cut at the point; empty when the point is no inner point.
  static std::vector<TciEdgeEntity*> SplitAt(const TciEdgeEntity* e, const TFPoint& p);
};

}  // namespace cadlib
