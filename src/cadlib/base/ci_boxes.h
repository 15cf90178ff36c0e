#pragma once
// Boxes, perpendiculars, angle pairs, line trimming, areas, perimeters and
// bounding boxes. Boxes follow TFRect's convention (Y up); integer
// rectangles the device's (Y down).
#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_types.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

// ---- growing and testing boxes ----
void ExpandFRect(TFRect& box, const TFPoint& p);
void ExpandFRect2D(TFRect& box, const TFPoint& p);
void ExpandF2DRect(TF2DRect& box, const TF2DPoint& p);
void ExpandRect(TRect& r, const TPoint& p);
void ArcExpandFRect2D(TFRect& box, const TciArcR& arc, bool withEnds);
void InflateFRect(TFRect& box, double dx, double dy, double dz);
void InflateFRect(TFRect& box, const TFPoint& d);
void ciInflateRect(TRect& r, int32_t dx, int32_t dy);
TRect ScaleRect(const TRect& r, double factor);
bool IsBadRectF2D(const TF2DRect& r);
bool IsRectEmptyF2D(const TF2DRect& r);
bool IsBadRectI(const TRect& r);
bool IsRectInRectF2D(const TF2DRect& a, const TF2DRect& b);
/// -1 apart, 1 when b lies within a, 0 overlapping otherwise (tolerance 1e-9).
int IntersectFRect2D(const TFRect& a, const TFRect& b);
bool IntersectRectF2D(const TF2DRect& a, const TF2DRect& b, TF2DRect* r);
bool IntersectBox(const TFRect& box, const TFPoint& p1, const TFPoint& p2);
bool IntersectBox(const TFRect& box, const TFPoint& center, double radius, double start, double end);
bool IntersectBox(const TFRect& box, const IciArrayFPoint& points, bool closed);
/// 2 when a box edge crosses a polygon segment, 1 when the box lies in one polygon, else 0.
int IsRectIntersectPolyPolygon(const TFRect& box, const TList* polygons);

// ---- perpendiculars and classification ----
TFPoint PointCrossedPerpendicularLines(const TFPoint& l1, const TFPoint& l2, const TFPoint& p);
bool PointCrossedPerpendicularSegments(const TciLine& line, const TFPoint& p, TFPoint* r);
TciLine PerpendicularLine(const TciLine& line, const TFPoint& p);
TFPoint MirrorFPointOfLine(const TFPoint& p, const TFPoint& l1, const TFPoint& l2);
TFPoint ScaleFPointOfLine(const TFPoint& p, const TFPoint& c, double k);
TciPointClassify PointClassifyEx(const TciLine& line, const TFPoint& p);
TciPointClassify F2DPointClassify(const TF2DPoint& p, const TF2DPoint& a, const TF2DPoint& b);
TciPointClassify PointClassifyByArc(const TciArcR& arc, const TFPoint& p);
void CheckMinValueFPoint2D(TFPoint& size, double minimum);
int IndexOfPts2D(const TFPoint* four, const TFPoint& p);
using TciPointIndexComparer = int (*)(const TFPoint& p, const void* item);
int IndexOfPoint(const TList* list, const TFPoint& p, TciPointIndexComparer cmp);
/// Orders the pair so that the counter-clockwise arc passes through `angle`;
/// answers whether the pair was exchanged.
bool SetAnglesCorrect(double& start, double& end, double angle, bool normalise);
void SetAnglesByPoints(const TFPoint& c, const TFPoint& p1, const TFPoint& p2, const TFPoint& p3,
                       bool normalise, double& start, double& end);
TciLine TrimmingLinePts(const TciLine& line, const TFPoint* four, const TciLine* unused = nullptr);
void TrimmingLineRect(TPoint& p1, TPoint& p2, const TRect& r);

// ---- areas and lengths ----
double AreaOfTriangleEx(Extended a, Extended b, Extended c);
double AreaOfTriangle(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3);
double GetAreaOfList(const IciArrayFPoint& points);
using TciObjProcGetFPointItem = TFPoint (*)(const void* item);
double GetAreaOfList(const TList* list, TciObjProcGetFPointItem getter);
double GetAreaOfCircle(double r);
double GetAreaOfArc(const TciArcR& arc);
double GetPerimeterOfList(const IciArrayFPoint& points, bool closed);
double GetPerimeterOfList(const TList* list, bool closed, TciObjProcGetFPointItem getter);
double GetDistanceOfNearestPointByPointList(const TList* list, const TFPoint& p, TFPoint& nearest);

// ---- bounding boxes ----
TciLine GetBoxOfLine2D(const TciLine& l);
TciLine GetBoxOfLine(const TciLine& l);
TF2DLine GetBoxOf2DLine(const TF2DLine& l);
TRect GetBoxOfPointI(const TPoint& a, const TPoint& b);
TFRect GetBoxOfPts2D(const TFPoint* four);
TFRect GetBoxOfFPoints(const IciArrayFPoint* points);
TFRect GetBoxOfArcs2D(const TciArcsParams& params);
TRect GetBoxOfF2Rect(const TF2DRect& r);
TFRect GetRealBox(const TFRect& box, const TFMatrix& m);
TF2DPoint GetSizeFRect(const TFRect& r);
bool GetLandScale(double width, double height);
bool GetLandScale(const TF2DPoint& size);
/// Sides clockwise (Y up): 0 top, 1 right, 2 bottom, anything else left.
TciLine GetLineOfFRect(const TFRect& r, int side);
int GetMinBoundaryCustom(const TList* list, const TFPoint* p, double& area);
void* GetMinBoundary(const TList* list, const TFPoint* p, double& area);
double GetCADPixelSize(const TFMatrix& m, double pixelSize);
bool IsScaled(const TFPoint& scale);
void CheckValueExtents(double& v);

}  // namespace cadlib
