#pragma once
// The band of a polyline with widths: quadrilaterals of four points each
// in the polyline's WidthOutline. Straight segments give quadrilaterals
// with sides parallel to the segment, bulge segments one per flattened
// piece with radial ends; neighbouring straight quadrilaterals are
// mitred, a straight one meeting an arc is cut to the arc's radial end;
// a dashed pattern gives one quadrilateral per dash.
#include <array>
#include <cstdint>
#include <vector>

#include "cadlib/base/ci_types.h"

namespace cadlib {

class TciDXFPolyline;
class TciLinePattern;

/// Four indexes into the outline: start and end corner on the normal's
/// side, then end and start corner on the other side.
using TciQuadIndexes = std::array<int32_t, 4>;

class TciCreatorSegments {
 public:
  /// Lines: the dash pattern (null or solid: one band per piece); Matrix:
  /// the drawing matrix whose scale the dashes are laid at (may be null).
  TciCreatorSegments(TciDXFPolyline* polyline, const TFMatrix* matrix, const TciLinePattern* lines);
  TciCreatorSegments(const TciCreatorSegments&) = delete;
  TciCreatorSegments& operator=(const TciCreatorSegments&) = delete;

  /// Fills the polyline's WidthOutline; simple: one band per piece even
  /// with a dashed pattern. On an exception the outline is left empty.
  void CreateSegments(bool simple);

  /// The width the whole polyline is drawn with (0: the vertices' own).
  double GlobalWidth() const { return globalWidth_; }

 private:
  bool Flat() const { return solid_ || simple_; }
  void BuildSegment(int vertex, int next, bool closing);
  void TakeSegmentPoints();
  void Quads(const std::vector<TFPoint>& pts, bool dashed, bool arc, const TFPoint& centre);
  TciQuadIndexes AddQuad(const TFPoint& p, const TFPoint& q, double wp, double wq, bool arc,
                         const TFPoint& centre);
  void Join(const TciQuadIndexes& a, const TciQuadIndexes& b, bool aStraight, bool bStraight);
  void JoinStraight(const TciQuadIndexes& a, const TciQuadIndexes& b);
  bool CutStraightToArc(const TciQuadIndexes& s, const TciQuadIndexes& arc, bool straightFirst);

  std::vector<TFPoint>* outline_ = nullptr;
  std::vector<TFPoint> dashPoints_;
  std::vector<TFPoint> segmentPoints_;
  TciDXFPolyline* polyline_ = nullptr;
  const TciLinePattern* lines_ = nullptr;
  const TFMatrix* matrix_ = nullptr;
  TFPoint extrusion_{0, 0, 1};
  bool extruded_ = false;
  int pointIndex_ = 0;
  int segmentCount_ = 0;
  bool closed_ = false, solid_ = true, pathEvacuation_ = false, simple_ = false;
  double halfStartWidth_ = 0, halfEndWidth_ = 0, segmentLength_ = 0, globalWidth_ = 0;
  TFPoint normal_{};
  TciQuadIndexes firstQuad_{}, lastQuad_{};
  bool firstStraight_ = false, lastStraight_ = false;
};

}  // namespace cadlib
