#pragma once
// Polylines (POLYLINE, LWPOLYLINE): a list of vertices flattened into an
// outline, bulge segments as arcs, polyface meshes as face indexes,
// polygon meshes as their grid of points; and the routines that turn
// bulges into arcs and back and build vertices of circles and arcs.
#include <cstdint>
#include <memory>
#include <vector>

#include "cadlib/model/ci_model.h"

namespace cadlib {

class TciLinePattern;

// Flag bits of a polyline.
constexpr int32_t plClosed = 1;
constexpr int32_t pl3DPolyline = 8;
constexpr int32_t pl3DMesh = 16;
constexpr int32_t plMeshNClosed = 32;
constexpr int32_t plPolyFaceMesh = 64;
constexpr int32_t plLineGen = 128;
constexpr int32_t plNegativeSign = 256;
constexpr int32_t plPathEvacuation = 512;
constexpr int32_t plDashedOutline = 1024;
constexpr int32_t plPositiveSign = 2048;

class TciDXFPolyline : public TciCADBasePolyline {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciDXFPolyline() = default;
  ~TciDXFPolyline() override;
  TciDXFPolyline(const TciDXFPolyline&) = delete;
  TciDXFPolyline& operator=(const TciDXFPolyline&) = delete;
  TciEntityKind GetEntType() const override { return ekPolyline; }

  // Flags.
  bool GetClosed() const override { return flags_ & plClosed; }
  void SetClosed(bool v) { flags_ = v ? flags_ | plClosed : flags_ & ~plClosed; }
  bool Is3dPolyline() const { return flags_ & pl3DPolyline; }
  void SetPolyline3D(bool v) { flags_ = v ? flags_ | pl3DPolyline : flags_ & ~pl3DPolyline; }
  bool Is3dPolygonMesh() const { return flags_ & pl3DMesh; }
  bool GetIsMeshMClosed() const { return flags_ & plClosed; }
  bool GetIsMeshNClosed() const { return flags_ & plMeshNClosed; }
  bool GetIsPLinegen() const { return flags_ & plLineGen; }
  void SetPLineGen(bool v) { flags_ = v ? flags_ | plLineGen : flags_ & ~plLineGen; }
  bool IsPathEvacuation() const { return flags_ & plPathEvacuation; }
  bool IsPolyPointsSolid() const { return !(flags_ & plDashedOutline); }
  /// 1 with the positive bit, -1 with the negative one, else 0.
  int GetPolySign() const;
  /// Keeps only bits 1..64, then sets the sign bit.
  void SetPolySign(int s);

  // Vertices (owned; the children of the polyline).
  int GetCount() const override { return int(vertices_.size()); }
  TciDXFEntity* GetEntity(int i) const override;
  TciDXFVertex* GetVertex(int i) const;
  /// Only plain vertices (the class itself); marked 3D on a 3D polyline.
  bool InsertEntity(int index, TciDXFEntity* e) override;
  TciDXFEntity* DeleteEntity(int i) override;
  void Clear(bool free) override;
  /// Appends a vertex at P with the bulge.
  TciDXFVertex* AddVertex(const TFPoint& p, double bulge = 0);

  double GetElevation() const { return Point.Z; }
  void SetElevation(double z) { Point.Z = z; }
  double GlobalWidth = 0, DefStartWidth = 0, DefEndWidth = 0;
  int32_t MeshM = 0, MeshN = 0;
  bool GetIsPolygonMesh() const;
  bool GetIsPolyFaceMesh() const;
  bool HasWidth() const;
  /// 3D polylines and meshes are never extruded.
  bool IsExtrudedPolyline() const;

  /// Bulge i times half the chord to the next vertex (vertex 0 after the
  /// last one of a closed polyline); 0 otherwise.
  double GetBulgeHeight(int i) const;
  /// Sets bulge i from a height over the same chord (nothing on a chord of
  /// at most 1e-9).
  void SetBulgeHeight(int i, double h);
  double GetArea() const;
  double GetLength() const;

  /// One entry per flattened piece: 1 a point of a straight run, n + 1 the
  /// points of a bulge arc, 4 a polyface face, -1 a spline frame point.
  const std::vector<int>& PointsCounts() const { return counts_; }
  /// Four vertex numbers per polyface face.
  const std::vector<int32_t>& FaceIndexes() const { return faces_; }
  /// The lines and arcs of the segments, made when the drawing is
  /// imported (owned).
  const std::vector<TciDXFEntity*>& Parts() const { return parts_; }

  /// The band of a polyline with widths: four points per quadrilateral
  /// (see `TciCreatorSegments`); made by `DoArrows`.
  std::vector<TFPoint> WidthOutline;
  /// Rebuilds WidthOutline (emptied without widths); lines: the dash
  /// pattern or null, matrix: the drawing matrix or null.
  void DoArrows(const TciLinePattern* lines, const TFMatrix* matrix);

  /// Flattens the vertices into the outline, then the box.
  void LoadedInternal(TciDXFConverter* conv) override;
  /// The outline's box, grown by the band of a polyline with widths.
  TFRect GetBox() const override;
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  void ReloadPolyPoints(TciDXFConverter* conv);
  void FreeParts();
  TFPoint Adjust(const TFPoint& p, bool extruded) const;
  std::vector<TciDXFVertex*> vertices_;
  std::vector<int> counts_;
  std::vector<int32_t> faces_;
  std::vector<TciDXFEntity*> parts_;
  // The box of the undashed band, made by the loading.
  TFRect bandBox_ = BadRect();
};

/// The polyline the DWG reader makes: a polyline in every respect.
class TciDWGPolyline : public TciDXFPolyline {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
};

class TciDXFLWPolyline : public TciDXFPolyline {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekLWPolyline; }
};

/// Appends the points of the bulge arc from P1 to P2 (P1, n - 1 inner
/// points, P2; n kept within 3..255) and answers the arc (centre, radius,
/// angles in degrees).
TciArcR ApplyBulge(const TFPoint& p1, const TFPoint& p2, std::vector<TFPoint>& out, int n,
                   double bulge);
/// The bulge of the arc seen from one of its ends (P the start within
/// eps: the arc runs from its start; else from its end); 0 for a whole
/// circle or a degenerate arc.
double BulgeByArc(const TciArcR& arc, const TFPoint& p, double eps);
/// The arc between two vertices; false (arc untouched) when V1 has no
/// bulge or the radius is not above 0.
bool GetArcROfVertexes(const TciDXFVertex* v1, const TciDXFVertex* v2, TciArcR& arc);
/// Adds N + 1 vertices of the circle (full) or of the arc from P1 over
/// P2 to P3; false, and nothing added, for collinear or coincident points.
bool CircleFromThreePoints(TciDXFPolyline* poly, const TFPoint& p1, const TFPoint& p2,
                           const TFPoint& p3, int n, bool full);
/// Adds N + 1 vertices of the arc about the centre in the plane of the
/// normal, starting along `start` (a unit vector) over `sweep` radians.
bool ArcFromTwoVectors(TciDXFPolyline* poly, double radius, double sweep, const TFPoint& centre,
                       const TFPoint& normal, const TFPoint& start, int n);
/// Sets the arc to the arc of a bulge segment from P1 to P2: its centre
/// as `Point`, its radius and its angles (counter-clockwise, degrees).
void SetArcParams(TciDXFArc& arc, const TFPoint& p1, const TFPoint& p2, double bulge);
/// An elliptic arc about `centre` whose axes end at P1 and P2 (the longer
/// is the major axis): the whole ellipse, or from the parametric angle of
/// `start` to that of `end` where they are given (points in the drawing's
/// coordinates). Null when the axis points give no ellipse (one on the
/// centre, within 1e-9).
std::unique_ptr<TciDXFEllipse> CreateCADEllipticArc(const TFPoint& centre, const TFPoint& p1, const TFPoint& p2,
                                                    const TFPoint* start = nullptr, const TFPoint* end = nullptr);
/// Appends a vertex for each point.
void AddVertesesInPolyline(TciDXFPolyline* poly, const std::vector<TFPoint>& points);
/// Point i with X and Y multiplied by the scale; null outside the list.
TFPoint* GetVertex(std::vector<TFPoint>& list, int index, double scale);

/// Registers the polyline classes with the XML class registry.
void RegisterPolylineClasses();

}  // namespace cadlib
