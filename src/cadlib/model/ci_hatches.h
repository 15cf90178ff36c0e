#pragma once
// Filled areas: polygons of closed point loops (solid fill), gradients,
// boundary paths of edges (lines, arcs, elliptic arcs, splines, polylines
// with bulges), and hatches whose pattern families are cut against the
// loops into strokes.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cadlib/model/ci_boundary_curves.h"
#include "cadlib/model/ci_boundary_data.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_typed_lists.h"

namespace cadlib {

enum TciFillStyle : uint8_t {
  fsSolid, fsClear, fsHorizontal, fsVertical, fsFDiagonal, fsBDiagonal, fsCross, fsDiagCross, fsCAD
};
enum TciHatchStyle : uint8_t {
  hsSolid, hsPatternData, hsHorizontal, hsVertical, hsFDiagonal, hsBDiagonal, hsCross, hsDiagCross
};
enum TciGradientType : uint8_t {
  gtNone, gtCurved, gtCylinder, gtHemiSpherical, gtLinear, gtSpherical, gtInvCurved,
  gtInvCylinder, gtInvHemiSpherical, gtInvSpherical, gtOther
};

/// Stroke generation stopped: too much memory ("Hatch Memory Limit").
class EciLimitMemoryUsesException : public std::runtime_error {
 public:
  EciLimitMemoryUsesException() : std::runtime_error("Hatch Memory Limit") {}
};
/// Stroke generation stopped: too much time or work ("Hatch Time Limit").
class EciLimitTimeUsesException : public std::runtime_error {
 public:
  EciLimitTimeUsesException() : std::runtime_error("Hatch Time Limit") {}
};

/// One family of parallel pattern lines.
struct TciHatchPatternData {
  double LineAngle = 0;  // degrees
  TFPoint BasePoint;
  /// From one line to the next, in drawing units (not turned by the angle).
  TFPoint Offset;
  int32_t DashCount = 0;
  /// Dash entries: > 0 a dash, 0 a dot, < 0 a gap.
  std::vector<double> Lines;
  bool Dashed = false;
};

/// A hatch's pattern: name, angle, scale and the families.
class TciCADHatchPatternData {
 public:
  double PatternAngle = 0;
  std::string Name;
  double PatternScale = 1;
  std::vector<TciHatchPatternData> Patterns;

  TciHatchPatternData& AddPatternData(const TFPoint& base, double angle, int offsetY);
  /// Turns every family by delta degrees about the origin.
  void ApplyAngle(double delta);
  /// Scales base points, offsets (Z dropped) and the dashes of dashed
  /// families.
  void ApplyScale(double factor);
  /// The angle reduced into [0, 360): the families turn by the change.
  void DoAngle(double angle);
  /// The families scale by the change.
  void DoScale(double scale);
  void ClearPatterns();
  void CopyPatterns(const TciCADHatchPatternData& source);

  /// The strokes (pairs of points) of every family across the box, cut
  /// against the polygons (a TList of TF2DPointList, even-odd). Raises
  /// the limit exceptions; `out` then holds the strokes made so far.
  /// The answer is the style updated by the families' directions.
  /// The edge visits of all families count together against
  /// `cnstWorkLimit`, and against `workLeft` when given (the budget of
  /// this hatch, lowered by what it spends).
  TciHatchStyle ParseLines(std::vector<TFPoint>& out, const TList& polygons, const TFRect& box,
                           TciHatchStyle style, double* workLeft = nullptr) const;
  /// The dash points of one stroke from start to finish for the line
  /// through base. With `work`, each step along the dash list spends one
  /// of it and the time limit is raised when it runs out; more points than
  /// `cnstMaxOutputPoints` raise the memory limit (a long dash list would
  /// otherwise give billions of points or steps for one stroke).
  static void HatchLine(const std::vector<double>& dashes, TFPoint start, TFPoint finish,
                        TFPoint base, std::vector<TFPoint>& out, double* work = nullptr);

  /// Memory limit of one stroke generation, in counted bytes.
  static constexpr int64_t cnstMemoryLimit = 33554432;
  /// Points of output beyond which the generation stops.
  static constexpr std::size_t cnstMaxOutputPoints = 1398101;
  /// Edge visits (lines times polygon edges) beyond which a family is not
  /// cut: a boundary of millions of edges under a dense pattern would
  /// otherwise take hours.
  static constexpr double cnstWorkLimit = 4e8;
  /// Milliseconds of one stroke generation.
  static constexpr int64_t cnstTimeLimit = 600000;
};

/// An area of closed point loops, filled solid.
class TciCADPolyPolygon : public TciDXFObjectEntity {
 public:
  bool CanDraw() const override { return true; }
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciCADPolyPolygon() = default;
  ~TciCADPolyPolygon() override;
  TciCADPolyPolygon(const TciCADPolyPolygon&) = delete;
  TciCADPolyPolygon& operator=(const TciCADPolyPolygon&) = delete;
  TciEntityKind GetEntType() const override { return ekPolyPolygon; }

  /// The loops (object coordinates), owned.
  int PolygonCount() const { return polygons_.Count(); }
  TF2DPointList* Polygon(int i) const { return static_cast<TF2DPointList*>(polygons_.Get(i)); }
  TF2DPointList* AddPolygon();
  const TList& Polygons() const { return polygons_; }
  void ClearPolygons();

  virtual std::string GetHatchName() const { return "SOLID"; }
  virtual bool GetSolidFill() const { return true; }
  /// Every loop whose last point is not its first gets its first again.
  void CloseBoundary();
  /// The box of the loops (transformed when the polygon has a matrix).
  TFRect GetBox() const override;
  /// Matrix, layer "0" when none, loops from the boundary, closing, box,
  /// strokes.
  void LoadedInternal(TciDXFConverter* conv) override;
  /// "HatchName" and "SolidFill"; the loops themselves ("Vertexes", one
  /// per loop) when no boundary paths stand for them.
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
  virtual void SetSolidFill(bool) {}
  /// Frees the boundary paths (none here).
  virtual void ClearBoundaryData() {}
  /// Loops are built from boundary paths (none here: the loops are kept).
  virtual bool HasBoundaries() const { return false; }

 protected:
  virtual void CalcFMatrix() {}
  virtual void MakeBorderPolylines(TciDXFConverter*) {}
  virtual void ParseLines() {}
  virtual TFRect BoxTransformation(TciDXFConverter*, const TFRect& box) const { return box; }
  TFRect box_ = BadRect();
  TList polygons_;
};

class TciCADGradientPolygon : public TciCADPolyPolygon {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciCADGradientPolygon();
  TciEntityKind GetEntType() const override { return ekGradientPolygon; }
  double GetGradientAngle() const { return angle_; }
  /// Reduced into [0, 360).
  void SetGradientAngle(double a);
  /// Colours 0 and 1; any other index answers index colour 7.
  TciColorCAD GetGradientColorCAD(uint8_t i) const;
  void SetGradientColorCAD(uint8_t i, const TciColorCAD& c);
  TciGradientType GetGradientType() const { return kind_; }
  /// Trailing zero characters cut; empty: none; unknown: gtOther.
  void SetGradientName(const std::string& name);
  /// The table name, "UNKNOWN" for gtOther, "" for none.
  std::string GetGradientName() const;
  bool Unshifted = true;
  std::string GetHatchName() const override;
  /// The gradient: "GradientName", "Angle", "GradientColor1" and
  /// "GradientColor2", "Unshifted" when the gradient is shifted.
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  TciColorCAD colors_[2];
  double angle_ = 0;
  TciGradientType kind_ = gtNone;
};

class TciCADCurvePolygon : public TciCADGradientPolygon {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  /// Made with empty boundary data of its own.
  TciCADCurvePolygon();
  ~TciCADCurvePolygon() override;
  TciEntityKind GetEntType() const override { return ekCurvePolygon; }
  /// The boundary data, owned; there always is one.
  TciCADBoundaryData* BoundaryData() const { return data_.get(); }
  /// Appends an empty path with these flags to the boundary data.
  Tci2DBoundaryList* AddBoundaryList(uint32_t flags);
  /// The path at the index; nil beyond the paths.
  Tci2DBoundaryList* GetBoundaryData(int index) const;
  int GetBoundaryDataCount() const;
  /// The last path; nil when there is none.
  Tci2DBoundaryList* GetBoundaryDataLast() const;
  /// The own paths freed, then copies of the source's paths that have
  /// edges (from itself: nothing changes).
  void CopyBoundaryData(const TciCADCurvePolygon& source);
  /// Makes the own path list exactly as long as the source's: the paths
  /// there are stay as they are, missing ones are added empty, surplus ones
  /// at the end are freed. The source's edges are not copied.
  void CheckBoundaryData(const TciCADCurvePolygon& source);
  /// Frees the paths.
  void ClearBoundaryData() override;
  /// The boundary data's: paths made from drawing entities.
  TFRect GenerateListOfBoundaries(const std::vector<TciDXFEntity*>& entities,
                                  bool keepOpenPolylines);
  /// Boundary data offered as a child takes the place of the held one,
  /// which is freed; the answer: whether the entity is now the polygon's
  /// (then owned by it). Anything else is refused.
  bool InsertEntity(int index, TciDXFEntity* entity) override;
  TFPoint GetElevation() const { return elevation_; }
  /// Keeps only Z.
  void SetElevation(const TFPoint& p) { elevation_ = {0, 0, p.Z}; }
  TFPoint GetExtrusion() const { return extrusion_; }
  void SetExtrusion(const TFPoint& e) { extrusion_ = e; }
  TFMatrix GetMatrix() const { return matrix_; }
  /// The extrusion is not exactly (0, 0, 1) or the elevation is not zero.
  virtual bool UseMatrix() const;
  /// Walks with the polygon's matrix composed into the record.
  int Invoke(TciDXFConverter* conv, const TciCADEntityProc& proc,
             const TciCADEntityProc& finish) override;
  bool HasBoundaries() const override;
  virtual TFPoint GetOffset() const { return {0, 0, 0}; }
  /// "Elevation", "Extrusion", "Offset" and the paths ("Boundaries").
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 protected:
  void CalcFMatrix() override;
  /// The boundary data's loops, one per usable path; a polygon without
  /// paths keeps the loops it has.
  void MakeBorderPolylines(TciDXFConverter* conv) override;
  /// An added child that is boundary data replaces the held one.
  virtual void ListNotify(TciDXFEntity* item, bool added);
  TFRect BoxTransformation(TciDXFConverter* conv, const TFRect& box) const override;
  TFPoint elevation_;
  TFPoint extrusion_{0, 0, 1};
  TFMatrix matrix_ = cnstIdentityMat;

 private:
  std::unique_ptr<TciCADBoundaryData> data_;
};

class TciCADHatch : public TciCADCurvePolygon {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekHatch; }
  TciCADHatchPatternData PatternData;
  TciFillStyle GetFillStyle() const { return fill_; }
  void SetFillStyle(TciFillStyle s) { fill_ = s; }
  TciHatchStyle GetHatchStyle() const { return style_; }
  void SetHatchStyle(TciHatchStyle s) { style_ = s; }
  /// A new fill style replaces the pattern with its families.
  void SetFillStyleWithApplyStyle(TciFillStyle s);
  void ApplyFillStyle(TciFillStyle s, const TFPoint& base);
  void SetPatternAngle(double a);
  /// Ignored below 1e-6.
  void SetPatternScale(double s);
  std::string GetHatchName() const override;
  void SetHatchName(const std::string& n) { PatternData.Name = n; }
  bool GetSolidFill() const override { return false; }
  /// The strokes: pairs of points in object coordinates.
  const std::vector<TFPoint>& Strokes() const { return strokes_; }
  /// Why the last load made no strokes ("Hatch Memory Limit", "Hatch Time
  /// Limit"); empty otherwise.
  const std::string& LimitMessage() const { return limit_; }
  /// "PatternAngle", "PatternScale" and the families ("Pattrens").
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 protected:
  void ParseLines() override;

 private:
  TciFillStyle fill_ = fsCAD;
  TciHatchStyle style_ = hsSolid;
  std::vector<TFPoint> strokes_;
  std::string limit_;
};

class TciCADMPolygon : public TciCADHatch {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciCADMPolygon();
  TciEntityKind GetEntType() const override { return ekMPolygon; }
  bool GetSolidFill() const override { return flags_ & 1; }
  void SetSolidFill(bool v) override { flags_ = v ? flags_ | 1 : flags_ & ~1; }
  TciColorCAD FillColor;
  TF2DPoint Offset;
  bool UseMatrix() const override { return true; }
  TFPoint GetOffset() const override { return {Offset.X, Offset.Y, 0}; }
  /// The hatch's, and "FillColor".
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 protected:
  void CalcFMatrix() override;
};

/// Makes the filled-area classes known to the drawing's XML reading.
void RegisterHatchClasses();

}  // namespace cadlib
