#pragma once
// Object snap points of a drawn layout: the ends, middles, centres,
// quadrants, nodes and insertion points of its entities, the nearest point
// on them and their crossings, in world coordinates as the walk places
// them (inserts expanded).
#include <cstdint>
#include <vector>

#include "cadlib/model/ci_model.h"

namespace cadlib {

enum TciSnapKind : uint8_t {
  skEnd,           ///< end of a line, arc, open curve or polyline vertex
  skMiddle,        ///< middle of a line, arc or polyline segment
  skCenter,        ///< centre of a circle, arc or ellipse
  skQuadrant,      ///< 0, 90, 180, 270 degrees of a circle or arc
  skNode,          ///< a point entity
  skInsertion,     ///< the insertion point of an insert or a text
  skNearest,       ///< the nearest point on an entity
  skIntersection   ///< where two entities cross
};

/// Bit of a kind in a mask of kinds.
constexpr uint32_t SnapBit(TciSnapKind k) { return 1u << k; }
constexpr uint32_t cnstAllSnaps = 0xFF;

struct TciSnapPoint {
  TFPoint Point;
  TciSnapKind Kind = skEnd;
  TciDXFEntity* Entity = nullptr;
};

class TciSnapFinder {
 public:
  /// Collects the geometry of a layout's visible entities.
  void Collect(TciDXFConverter* conv, TciDXFLayout* layout);
  void Clear();

  /// Every fixed snap point of the kinds in the mask (end, middle, centre,
  /// quadrant, node, insertion).
  std::vector<TciSnapPoint> Points(uint32_t kinds = cnstAllSnaps) const;
  /// The crossings of the collected entities with each other.
  std::vector<TciSnapPoint> Intersections() const;
  /// The snap point of the kinds nearest to `at` within `aperture`
  /// (world units, X/Y): fixed points and crossings first, the nearest
  /// point on an entity only when no other kind is in reach. False when
  /// nothing is in reach.
  bool Find(const TFPoint& at, double aperture, uint32_t kinds, TciSnapPoint& result) const;

  /// A straight piece of an entity.
  struct Segment {
    TF2DPoint A, B;
    TciDXFEntity* Entity;
  };
  /// A circle or an arc from A0 to A1 (radians, counter-clockwise).
  struct Arc {
    TF2DPoint C;
    double R, A0, A1;
    bool Full;
    TciDXFEntity* Entity;
  };
  const std::vector<Segment>& Segments() const { return segments_; }
  const std::vector<Arc>& Arcs() const { return arcs_; }

 private:
  void Add(const TFPoint& p, TciSnapKind k, TciDXFEntity* e) { points_.push_back({p, k, e}); }
  std::vector<Segment> segments_;
  std::vector<Arc> arcs_;
  std::vector<TciSnapPoint> points_;
};

}  // namespace cadlib
