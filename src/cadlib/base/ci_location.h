#pragma once
// Point-location tests and line crossings in the X/Y plane: points in boxes,
// on lines and segments, in triangles and polygons; crossings of lines and
// segments; parallel and perpendicular tests. Z is ignored by the tests and
// 0 in computed points.
#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_types.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

/// Class of p against the directed segment a->b (see ci_location.cpp).
TciPointClassify PointClassify(const TFPoint& p, const TFPoint& a, const TFPoint& b, double eps);
TciPointClassify PointClassify2DPts(const TF2DPoint& p, const TF2DPoint& a, const TF2DPoint& b,
                                    double eps);
TciPointClassify PointClassifyCoords(double px, double py, double ax, double ay, double bx,
                                     double by, double eps);

bool IsPointInF2DRect(const TF2DRect& r, const TF2DPoint& p, double eps);
bool IsPointInFRect2D(const TFRect& r, const TFPoint& p);
bool IsPointInFRect(const TFRect& r, const TFPoint& p);
bool IsPointInRectI(const TRect& r, const TPoint& p);

bool IsPointOnLinePts(const TFPoint& a, const TFPoint& b, const TFPoint& p, double eps);
bool IsPointOnLine(const TciLine& line, const TFPoint& p);
bool IsPointOnLineI(const TPoint& a, const TPoint& b, const TPoint& p);
bool IsPointOnSegmentPts(const TFPoint& a, const TFPoint& b, const TFPoint& p, double eps);
bool IsPointOnSegment(const TciLine& line, const TFPoint& p, double eps);
bool IsPointOnSegmentI(const TPoint& a, const TPoint& b, const TPoint& p);
bool IsPointOnSegmentPts2D(const TF2DPoint& a, const TF2DPoint& b, const TF2DPoint& p, double eps);
bool IsLineOnLine(const TciLine& l1, const TciLine& l2);

bool IsPointInTriangle(const TFPoint& a, const TFPoint& b, const TFPoint& c, const TFPoint& p);
/// 0 outside, 1 on the boundary, 2 inside; corners in order.
int IsPointInRectangle(const TFPoint* corners, const TFPoint& p, const TFRect* box = nullptr);
/// Polygon test: 0 outside, 1 inside, 2 on the boundary.
int IsPointInPolyline(const IciArrayFPoint& points, const TFPoint& p, const TFRect* box, double eps);
/// List of pointers to TFPoint: true only when strictly inside.
bool IsPointInPolyline(const TList* list, const TFPoint& p, const TFRect* box, double eps);
/// Items are TFPointList or TF2DPointList; true when an odd number contain p.
bool IsPointInPolyPolyline(const TList* contours, const TFPoint& p, const TList* boxes, double eps);
int IsPointInPolyPolylineInt(const TList* contours, const TFPoint& p, double eps);

/// Crossing code: 0 parallel, 1 lines cross outside a segment, 2 segments cross.
int IsCrossCoords(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                  double y4, TFPoint* cross, double eps);
int IsCrossLinesPts(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, const TFPoint& p4,
                    TFPoint* cross, double eps);
bool IsCrossLines(const TciLine& l1, const TciLine& l2, TFPoint* cross);
bool IsCrossLines2D(const TF2DLine& l1, const TF2DLine& l2, TF2DPoint* cross);
bool IsCrossSegmentsPts(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, const TFPoint& p4,
                        TFPoint* cross);
bool IsCrossSegments(const TciLine& l1, const TciLine& l2, TFPoint* cross);
bool IsCrossSegmentsPts2D(const TF2DPoint& p1, const TF2DPoint& p2, const TF2DPoint& p3,
                          const TF2DPoint& p4, TF2DPoint* cross);
bool IsCrossSegments2D(const TF2DLine& l1, const TF2DLine& l2, TF2DPoint* cross);
int IsCrossPointsI(const TPoint& p1, const TPoint& p2, const TPoint& p3, const TPoint& p4,
                   TPoint* cross);

bool IsParalleniarLinesCoords(double x1, double y1, double x2, double y2, double x3, double y3,
                              double x4, double y4, double eps);
bool IsParalleniarLines(const TciLine& l1, const TciLine& l2, double eps);
bool IsParalleniarLinesPts(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3,
                           const TFPoint& p4, double eps);
bool IsParalleniarLinesPts2D(const TF2DPoint& p1, const TF2DPoint& p2, const TF2DPoint& p3,
                             const TF2DPoint& p4, double eps);
bool IsPerpendicularLinesCoords(double x1, double y1, double x2, double y2, double x3, double y3,
                                double x4, double y4, double eps);
bool IsPerpendicularLinesPts(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3,
                             const TFPoint& p4, double eps);
bool IsPerpendicularLinesPts2D(const TF2DPoint& p1, const TF2DPoint& p2, const TF2DPoint& p3,
                               const TF2DPoint& p4, double eps);

bool IsSelfIntersectingPolyline(const IciArrayFPoint& points);
/// Whether p lies on the line ab; f receives the foot of the perpendicular.
bool IsCrossPerpendicularLines(const TFPoint& a, const TFPoint& b, const TFPoint& p, TFPoint* f);
TciLine GetIntresectingRectAndLine(const TFRect& r, const TciLine& l, TIntersectionMode& mode);

}  // namespace cadlib
