#pragma once
// Wipeouts: areas that mask what lies behind them, placed like a raster
// image (a corner, a vector per pixel along the width and the height, a
// size in pixels) with an outline given in pixel coordinates.
#include <cstdint>
#include <string>
#include <vector>

#include "cadlib/model/ci_model.h"

namespace cadlib {

class TciCADWipeout : public TciCADBasePolyline {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TciCADWipeout() { flags_ = 7; }
  TciEntityKind GetEntType() const override { return ekWipeout; }
  /// Placed like an image, drawn like one.
  bool IsOnePixelOptimisationValid() const override { return false; }
  bool GetClosed() const override { return true; }
  // The lower-left corner is the vertex's Point.
  TFPoint UVector{1, 0, 0}, VVector{0, 1, 0};
  TFPoint Size{1, 1, 1};
  /// 1 rectangular (two opposite corners), other values a polygon.
  uint8_t ClipType = 0;
  bool ClippingOn = false;
  /// The outline in pixel coordinates (X right, Y down from the top row).
  std::vector<TF2DPoint> ClipVertices;
  /// The outline into `PolyPoints` (`ClipOutline`).
  void LoadedInternal(TciDXFConverter* conv) override;
  /// The area drawn: the outline, else the whole placed rectangle.
  std::vector<TFPoint> Area() const;
  double GetWidth() const;
  double GetHeight() const;
  /// Point + a pixels along U + b pixels along V.
  TFPoint GetPointInternal(double a, double b) const;
  /// The corners after Point: the width along U, the height along V,
  /// both.
  TFPoint GetPoint1() const { return GetPointInternal(Size.X, 0); }
  TFPoint GetPoint2() const { return GetPointInternal(0, Size.Y); }
  TFPoint GetPoint3() const { return GetPointInternal(Size.X, Size.Y); }
  /// Scales the X and Y parts of U and V by |f| (nothing for 0): the
  /// pixel keeps its aspect.
  void ChangeSizes(double f);
  /// Scale U and V together to the width or height asked for; nothing
  /// while the wipeout has no width or height to scale.
  void SetWidth(double w);
  void SetHeight(double h);
  /// "UVector", "VVector", "Size", "Width" and "Height" (these two not
  /// read back); the clip outline as "Mode" (its kind), "ClippingOn" and
  /// "Vertexes".
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;
};

/// The outline of a clip boundary given in pixel coordinates (X right,
/// Y down from the top row) of a picture `height` pixels high placed at
/// `point` by a vector per pixel along its width (`u`) and its height
/// (`v`), through pixel centres: for kind 1 the rectangle of the first two
/// points (none with fewer), corner by corner; for any other kind every
/// point in order, a repeated closing point kept as the boundary gives it.
/// The outline is closed by its nature, never by a point added here.
std::vector<TFPoint> ClipOutline(const TFPoint& point, const TFPoint& u, const TFPoint& v, double height,
                                 uint8_t kind, const std::vector<TF2DPoint>& clip);

/// The clip boundary in XML, as wipeouts and images keep it: "Mode" (the
/// kind, when not the one the entity is made with), "ClippingOn" (when
/// set) and the child "Vertexes" (when there are points); all three in the
/// help mode. The count of what was written is the answer.
int ClipBoundaryToXML(TciNode* node, bool help, uint8_t kind, uint8_t madeKind, bool clippingOn,
                      const std::vector<TF2DPoint>& clip);
/// Reads one of them: 0 read, 1 a bad value, -1 a name that is none of
/// them.
int ClipBoundaryFromXML(const std::string& name, TciNodeSample* node, bool isChild, TciNode* report, uint8_t& kind,
                        bool& clippingOn, std::vector<TF2DPoint>& clip);

/// Makes the wipeout known to the drawing's XML reading.
void RegisterWipeoutClasses();

}  // namespace cadlib
