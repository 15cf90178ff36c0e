#pragma once
// Flat entities: many line strings (or filled polygons) of one colour held
// as one point list with the lengths of its segments; the real entities
// are made on demand into the entity's group.
#include <memory>
#include <vector>

#include "cadlib/model/ci_model.h"
#include "cadlib/base/ci_typed_lists.h"

namespace cadlib {

class TciCADPolyPolygon;

class TciFlatEntity : public TciDXFObjectEntity {
 public:
  bool CanDraw() const override { return true; }
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  ~TciFlatEntity() override;
  /// Flat entities have no handle.
  void SetHandle(uint64_t) override {}
  TFRect GetBox() const override { return box_; }
  void SetBox(const TFRect& b) { box_ = b; }

  virtual void AddPoint(double x, double y, double z) = 0;
  virtual TFPoint GetXY(int i) const = 0;
  /// Point `i` takes the point's coordinates (those the class keeps);
  /// nothing for an index outside the points.
  virtual void SetXY(int i, const TFPoint& p) = 0;
  virtual int PCount() const = 0;
  /// Same colour as the flat entity (each class adds its own rules).
  virtual bool Accepts(const TciDXFEntity* e) const;

  const std::vector<int>& Counts() const { return counts_; }
  void AddFPoint(const TFPoint& p) { AddPoint(p.X, p.Y, p.Z); }
  /// Starts a segment when asked or when there is none; answers the
  /// length of the last segment.
  int AddSegmentPoint(const TFPoint& p, bool newSegment);
  /// The points as a new segment (closed: the first again); the box grows
  /// by `box` when given and good, else by the points.
  void AddPoints(const std::vector<TFPoint>& points, bool closed, const TFRect* box);
  /// Appends to the last segment when it ends where the list starts (and
  /// join is asked): true; otherwise a new segment: false.
  bool AddSegment(const std::vector<TFPoint>& points, bool join);
  void AddLine(const TciDXFLine* line);
  void AddPolyline(const TciCADBasePolyline* poly);
  void AddPolygon(const TciCADPolyPolygon* polygon);
  bool Add(const TciDXFEntity* e);
  void CopyProperty(const TciDXFEntity* e);
  /// The last point; 1.7e308 in every coordinate without points.
  TFPoint GetXYLast() const;

  /// The entities made by `GroupFill` (owned).
  int GroupCount() const { return int(group_.size()); }
  TciDXFEntity* GroupEntity(int i) const { return group_[std::size_t(i)].get(); }
  /// Makes the real entities; true when the group then holds any.
  bool GroupFill(TciDXFConverter*) override { return !group_.empty(); }
  /// Flat entities have no handle of their own.
  bool CanHaveHandle() const override { return false; }
  void LoadedInternal(TciDXFConverter* conv) override;
  /// The colour, layer, line type, its scale and the flags; from another
  /// flat entity also its box and counts, and its points when both keep
  /// them alike (both in two or both in three dimensions). The line weight
  /// is a flat polyline's only (`TciFlatPoly`).
  void AssignEntity(const TciDXFEntity& source);

 protected:
  /// The points of another flat entity of the same point kind.
  virtual void AssignPoints(const TciFlatEntity& source) = 0;
  void Own(TciDXFEntity* e) { group_.emplace_back(e); }
  TFRect box_ = BadRect();
  std::vector<int> counts_;
  std::vector<std::unique_ptr<TciDXFEntity>> group_;
};

/// Points as X and Y floats (Z is not kept).
class TciFlatEntity2D : public TciFlatEntity {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  void AddPoint(double x, double y, double) override;
  TFPoint GetXY(int i) const override;
  void SetXY(int i, const TFPoint& p) override;
  int PCount() const override { return int(xy_.size() / 2); }

 protected:
  void AssignPoints(const TciFlatEntity& source) override;

 private:
  std::vector<float> xy_;
};

/// Line strings: lines and light polylines when filled out.
class TciFlatPoly : public TciFlatEntity2D {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekFlatPoly; }
  /// A polyline of the same colour and weight while below 16384 points.
  bool Accepts(const TciDXFEntity* e) const override;
  bool GroupFill(TciDXFConverter* conv) override;

 protected:
  bool FillPolylines(TciDXFConverter* conv);
};

/// Filled polygons: per polygon its boundary count, their point counts
/// and its total.
class TciFlatHatch : public TciFlatEntity2D {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekFlatHatch; }
  bool Accepts(const TciDXFEntity* e) const override;
  bool GroupFill(TciDXFConverter* conv) override;
};

/// Line strings in three dimensions.
class TciFlatPoly3D : public TciFlatPoly {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciEntityKind GetEntType() const override { return ekFlatPoly3D; }
  void AddPoint(double x, double y, double z) override { points_.push_back({x, y, z}); }
  TFPoint GetXY(int i) const override { return points_[std::size_t(i)]; }
  void SetXY(int i, const TFPoint& p) override {
    if (i >= 0 && i < PCount()) points_[std::size_t(i)] = p;
  }
  int PCount() const override { return int(points_.size()); }

 protected:
  void AssignPoints(const TciFlatEntity& source) override;

 private:
  std::vector<TFPoint> points_;
};

}  // namespace cadlib
