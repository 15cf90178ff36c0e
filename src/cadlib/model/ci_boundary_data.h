#pragma once
// The boundary paths of a filled area as a model object of its own: the
// curve polygon, the hatch and the multi-polygon each own one. It stores
// and copies the paths, makes paths from drawing entities, and chains
// each path's edges into a closed point loop. Its XML form is the
// "Boundaries" child element of its polygon.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/model/ci_boundary_curves.h"
#include "cadlib/model/ci_model.h"

namespace cadlib {

class TciCADBoundaryData : public TciDXFEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciCADBoundaryData() = default;
  TciCADBoundaryData(const TciCADBoundaryData&) = delete;
  TciCADBoundaryData& operator=(const TciCADBoundaryData&) = delete;

  /// The paths, owned, in order (no empty entries but while a caller
  /// fills them).
  std::vector<std::unique_ptr<Tci2DBoundaryList>> Boundaries;
  int BoundariesCount() const { return int(Boundaries.size()); }

  /// Appends an empty path with these flags.
  Tci2DBoundaryList* AddBoundaryList(uint32_t flags);
  /// Frees every path; with clearCapacity the list gives back its memory.
  void ClearBoundaries(bool clearCapacity);
  /// Appends copies of the source's paths that have edges (empty ones are
  /// skipped); the own paths stay. The source may be this object.
  void CopyBoundaries(const TciCADBoundaryData& source);
  /// The paths replaced by copies of the source's when it is boundary
  /// data (from itself: nothing changes).
  void AssignEntity(const TciDXFEntity& source);
  /// Frees the paths.
  void ClearReferences() { ClearBoundaries(true); }

  /// Replaces the paths by paths made from drawing entities: lines, open
  /// arcs, elliptic arcs, splines and open polylines' segments go into an
  /// open path (flags 1) that an empty entry ends; circles and closed
  /// arcs, ellipses and splines get a path each (flags 1); a closed
  /// polyline, or any polyline of a list of polylines only unless
  /// keepOpenPolylines, gets a polyline path (flags 7). Other entities
  /// are passed over. The answer is the union of the used entities' boxes.
  TFRect GenerateListOfBoundaries(const std::vector<TciDXFEntity*>& entities, bool keepOpenPolylines);
  /// A path makes a loop unless it is empty, has flag 128, or, for a
  /// solid fill, has flags of 32 and above without flag 4.
  static bool CanUseBoundaryList(const Tci2DBoundaryList& path, bool solidFill);
  /// The edge after `from` whose start or end lies nearest `point`,
  /// closer than `tolerance`; -1 when none. `forward`: its start was the
  /// nearer end. `visited`, when given, grows by the edges looked at.
  static int GetIndexOfNeighbour(const Tci2DBoundaryList& path, const TF2DPoint& point, int from,
                                 double tolerance, bool& forward, double* visited = nullptr);
  /// The loops from the paths into `polygons` (a TList of TF2DPointList,
  /// whose old loops are freed first): every edge flattened, the edges of
  /// a path chained end to end (turned where they run the other way; a
  /// path whose edges make several chains is split), one loop per usable
  /// path. The loops are not closed here.
  void MakeBorderPolylines(TciDXFConverter* conv, TList* polygons, bool solidFill);

  /// "Boundaries".
  std::string GetNodeName() const override { return "Boundaries"; }
  /// One "Boundary" per path with its "Flags" and an element per edge; a
  /// single empty "Boundary" in the help mode.
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  /// A "Boundary" element appends a path.
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild, TciNode* report) override;
  /// It has no children: a "SubEntities" list is reported, not read.
  int FromXMLSubEntities(TciNodeSample*, TciNode*) override { return -1; }
};

}  // namespace cadlib
