// The kernel's entry point for callers: closed contours and regions as plain
// values in, a status and plain values out. Offsetting, boolean combination,
// boundary intersection and point classification, each a single call. The
// tolerance is a parameter of every call; the kernel's own settings are the
// same before and after.
#pragma once

#include <cstdint>
#include <vector>

namespace kernel {

/// A contour vertex and the piece that leaves it towards the next vertex:
/// bulge 0 a straight line, otherwise an arc whose bulge is the tangent of a
/// quarter of its signed sweep (positive counter-clockwise, 1 a half circle).
struct ContourVertex {
  double x = 0;
  double y = 0;
  double bulge = 0;
};

/// A closed contour: the last vertex's piece runs back to the first vertex.
using Contour = std::vector<ContourVertex>;

/// An area: an outer contour and islands. Inputs may run either way; results
/// always have the outer contour counter-clockwise and the islands clockwise.
struct Region {
  Contour outer;
  std::vector<Contour> islands;
};

enum class GeometryStatus : int32_t {
  kOk = 0,
  kEmptyInput = 1,        // a contour with fewer than two vertices (or one of no pieces)
  kBadNumber = 2,         // a coordinate, bulge, distance or tolerance that is not finite
  kOutOfRange = 3,        // a coordinate beyond kMaxCoordinate in magnitude
  kZeroArea = 4,          // a contour that encloses no area
  kSelfIntersecting = 5,  // a contour that crosses or touches itself
  kFailed = 6,            // the computation could not be completed (memory, unsupported result)
};

/// Largest coordinate magnitude accepted; beyond it double rounding exceeds
/// any tolerance worth using.
inline constexpr double kMaxCoordinate = 1e8;

/// Distance tolerance: points closer than `distance` are the same point. The
/// kernel derives its coarse tolerance (ten times) from it.
struct GeometryTolerance {
  double distance = 1e-9;
};

struct RegionsResult {
  GeometryStatus status = GeometryStatus::kOk;
  std::vector<Region> regions;
};

/// Offsets a region: a positive distance grows it (the outer contour moves
/// out, islands shrink), a negative one shrinks it. Convex corners become
/// arcs (round_corners) or sharp corners. The result may hold no region
/// (shrunk away) or several (split). Status: the input checks below, or
/// kFailed.
RegionsResult OffsetRegion(const Region& region, double distance, bool round_corners = true,
                           const GeometryTolerance& tolerance = {});

enum class BooleanOperation : int32_t { kUnion, kDifference, kIntersection };

/// a ∪ b, a − b or a ∩ b as regions.
RegionsResult CombineRegions(const Region& a, const Region& b, BooleanOperation operation,
                             const GeometryTolerance& tolerance = {});

struct ContourContact {
  double x = 0;
  double y = 0;
  int32_t piece_a = 0;  // index of the vertex starting the piece on a
  int32_t piece_b = 0;
  int32_t code = 0;     // 1 a crossing, 2 a touching contact, -2 an end of a shared stretch
};

struct ContactsResult {
  GeometryStatus status = GeometryStatus::kOk;
  std::vector<ContourContact> contacts;
};

/// The points where two closed contours meet, ordered along a. A contact at
/// a vertex is reported once.
ContactsResult IntersectContours(const Contour& a, const Contour& b, const GeometryTolerance& tolerance = {});

enum class PointPlace : int32_t { kInside = 0, kOutside = 1, kOnBoundary = 2, kUndecided = 3 };

struct PlaceResult {
  GeometryStatus status = GeometryStatus::kOk;
  PointPlace place = PointPlace::kUndecided;
};

/// Where a point lies with respect to a region (inside the outer contour and
/// outside every island is inside).
PlaceResult ClassifyPoint(const Region& region, double x, double y, const GeometryTolerance& tolerance = {});

/// The input checks every call makes on a region: kEmptyInput, kBadNumber,
/// kOutOfRange, kZeroArea, kSelfIntersecting or kOk.
GeometryStatus CheckRegion(const Region& region, const GeometryTolerance& tolerance = {});

/// Signed area of a contour (positive counter-clockwise), arcs included.
double ContourArea(const Contour& contour);

enum class PocketStyle : int32_t { kContourParallel = 0, kZigzag = 1 };

struct PocketSettings {
  PocketStyle style = PocketStyle::kContourParallel;
  double tool_radius = 0;  // the tool keeps this distance from the boundary and the islands
  double step = 0;         // largest step-over between neighbouring passes
  double angle = 0;        // zigzag row angle, radians
  bool has_start = false;  // the path begins at (start_x, start_y) where it can
  double start_x = 0;
  double start_y = 0;
  double allowance = 0;  // the tool keeps this much more from the walls: material left for a finishing cut
                         // (negative: cut beyond them, radius + allowance above 0)
};

enum class PocketMoveKind : int32_t {
  kRapid = 0,    // above the work: from (x0, y0) when has_from, to (x1, y1) when has_to
  kPlunge = 1,   // down into the work at (x0, y0)
  kRetract = 2,  // up out of the work at (x0, y0)
  kFeed = 3,     // a straight move at depth from (x0, y0) to (x1, y1)
  kCut = 4,      // a cut along `path`
};

/// One move of a pocket tool path. A cut's path is an open chain: every
/// vertex with the bulge of the piece to the next one; the last vertex is
/// the end point and its bulge is 0.
struct PocketMove {
  PocketMoveKind kind = PocketMoveKind::kRapid;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool has_from = false, has_to = false;
  Contour path;
};

struct PocketResult {
  GeometryStatus status = GeometryStatus::kOk;
  std::vector<PocketMove> moves;
  /// True when the chosen style's pass could not be made and the region was
  /// cleared by the rest passes alone: the same material is cut, but in
  /// separate pieces (a plunge and a retract each) instead of linked rings
  /// or rows. A caller that promised the user a style can say so.
  bool fell_back = false;
};

/// The tool path clearing the drawn region: the tool-centre region (the
/// region shrunk by the tool radius and the allowance) cleared by rings or
/// zigzag rows one step-over apart, ending with a retract and a rapid. The
/// step-over is an upper bound: where the rings lie farther apart than the
/// tool reaches, rings between them follow the others, and zigzag rows end
/// with a ring along every boundary of the tool-centre region, so no
/// material the tool can reach is left. No moves when the tool does not
/// fit. Status: the input checks, kBadNumber for a radius that is negative
/// or not finite, an allowance that is not finite or whose negative value
/// leaves no distance between the tool centre and the walls (radius +
/// allowance not above 0), or a step-over that is not positive; or
/// kFailed.
PocketResult PocketRegion(const Region& region, const PocketSettings& settings,
                          const GeometryTolerance& tolerance = {});

}  // namespace kernel
