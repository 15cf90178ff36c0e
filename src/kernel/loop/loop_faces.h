// Faces of two overlapping loops: both boundaries are healed and cut at
// each other, pieces the two share are set aside, and the other pieces form
// a planar graph whose faces are traced with a sharpest-left-turn rule;
// each closed face becomes a profile.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/loop/loop_records.h"

namespace kernel {

/// The profiles of the areas bounded by pieces of the two loops, appended
/// to out (created when null); out unchanged when a loop is missing. The
/// loops are not changed.
KernelList* LoopFaces(const KernelLoop* a, const KernelLoop* b, KernelList* out);

/// A planar graph of boundary pieces (curves, not owned).
struct CurveGraph {
  struct PieceEnds {
    KernelCurve* piece;
    int32_t start_node;
    int32_t end_node;
    uint32_t used;
  };
  struct Node {
    Point2 point;
    std::vector<int32_t> ends;  // indices into piece_ends
    uint32_t dead;
  };
  /// A piece walked from its curve's start to its end (side 1) or back (0).
  struct DirectedPiece {
    int32_t piece;
    uint8_t side;
  };
  std::vector<PieceEnds> piece_ends;
  std::vector<Node> nodes;
  std::vector<std::vector<DirectedPiece>> faces;
  CurveBox box{0, 0, 0, 0};
};

/// Nodes within the tolerance are one; nodes met by fewer than two pieces
/// are pruned once, in creation order.
CurveGraph NewCurveGraph(const std::vector<KernelCurve*>& pieces, double node_tolerance);
/// Appends faces until none is left; every piece is walked at most once.
void TraceAllFaces(CurveGraph* graph);
/// One face (empty when every piece is used).
std::vector<CurveGraph::DirectedPiece> TraceFace(CurveGraph* graph);

}  // namespace kernel
