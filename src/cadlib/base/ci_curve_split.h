#pragma once
// Cutting lines and arcs where they cross, merging collinear lines and
// co-circular arcs, chaining pieces that share end points into point lists,
// and finding the closed loops of a set of pieces. Angles in degrees,
// counter-clockwise; records these routines allocate are released with
// FreeMem (or ClearRecordList) by the caller.
#include <cstdint>

#include "cadlib/base/ci_object.h"
#include "cadlib/base/ci_point_lists.h"
#include "cadlib/base/ci_typed_lists.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

/// A piece of a curve procedure: flag bit 4 marks an arc. A line keeps its
/// start in (X1, Y1) and end in (X2, Y2); an arc its centre in (X1, Y1), the
/// centre's Z in X2 (unused) and the radius in Y2, then its angles.
struct TF2DCurveEx {
  uint8_t Flags = 0;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  double AngleS = 0, AngleE = 0;
};
using PF2DCurveEx = TF2DCurveEx*;
constexpr uint8_t cnstCurveExArc = 4;

class TciItemLnk;
/// A piece of the loop search. Flags: bit 0 arc (else line), bit 7 on the
/// current path, bit 6 written into the current loop. `Value` is the
/// caller's and travels into every piece split off this one.
struct TciCurveLink {
  uint8_t Flags = 0;
  int32_t Value = 0;
  TciItemLnk* Vertex1 = nullptr;
  TciItemLnk* Vertex2 = nullptr;
  TciLine Line;
  TciArcR Arc;
};
constexpr uint8_t cnstLinkArc = 0x01;
constexpr uint8_t cnstLinkWritten = 0x40;
constexpr uint8_t cnstLinkOnPath = 0x80;
/// A new zero-filled link with the flags (release with FreeMem).
TciCurveLink* CreatePciCurveLink(uint8_t flags);

/// A vertex of the loop graph: its position and the links that end at it
/// (not owned).
class TciItemLnk : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  TList Links;
  TFPoint Point;
};

// ---- end-point guards ----
/// P is farther than 0.001 from both ends in XY.
bool CheckLinePnt(const TciLine& line, const TFPoint& p);
/// P's angle about the centre differs from both end angles by more than
/// 0.001 degrees (no reduction modulo 360).
bool CheckArcPnt(const TciArcR& arc, const TFPoint& p);

// ---- splitting at given points ----
void SplitLinePt(const TciLine& line, const TFPoint& p, TciLine& r1, TciLine& r2);
/// Cut at the nearer point first (X2 on a tie).
void SplitLinePt2(const TciLine& line, const TFPoint& x1, const TFPoint& x2, TciLine& r1, TciLine& r2,
                  TciLine& r3);
void SplitArcPt(const TciArcR& arc, const TFPoint& p, TciArcR& r1, TciArcR& r2);
void SplitArcPt2(const TciArcR& arc, const TFPoint& x1, const TFPoint& x2, TciArcR& r1, TciArcR& r2,
                 TciArcR& r3);
/// Two new records when P lies inside the segment; false otherwise.
bool SafeSplitLinePt(const TciLine& line, const TFPoint& p, TciLine*& r1, TciLine*& r2);
bool SafeSplitArcPt(const TciArcR& arc, const TFPoint& p, TciArcR*& r1, TciArcR*& r2);
/// Appends a copy of the piece to the list and cuts the list's records at
/// the points. When nothing was cut every record of the list is released
/// and the list emptied; false then, and for a null list.
bool SafeSplitLinePtsToList(const TciLine& line, const TFPoint* points, int n, TList* list);
bool SafeSplitArcPtsToList(const TciArcR& arc, const TFPoint* points, int n, TList* list);

// ---- splitting where pieces cross (result: points used, 0 to 2) ----
int SplitLineWithLine(const TciLine& l1, const TciLine& l2, TciLine& r1, TciLine& r2);
int SplitLineWithArc(const TciLine& line, const TciArcR& arc, TciLine& r1, TciLine& r2, TciLine& r3);
int SplitArcWithLine(const TciArcR& arc, const TciLine& line, TciArcR& r1, TciArcR& r2, TciArcR& r3,
                     TFPoint* p1 = nullptr, TFPoint* p2 = nullptr);
int SplitArcWithArc(const TciArcR& a, const TciArcR& b, TciArcR& r1, TciArcR& r2, TciArcR& r3);
/// 2: the two arcs between the crossings; 1: a full circle from a touching
/// point; else 0.
int SplitCircleWithLine(const TFPoint& center, double radius, const TciLine& seg, TciArcR& a1,
                        TciArcR& a2);
bool DSplitLineAndLine(const TciLine& l1, const TciLine& l2, TList* list1, TList* list2);
int DSplitLineAndArc(const TciLine& line, const TciArcR& arc, TList* list1, TList* list2);
int DSplitArcAndArc(const TciArcR& arc1, const TciArcR& arc2, TList* list1, TList* list2);

// ---- joining ----
/// The line spanning the four end points (left to right, or bottom to top
/// when they share one X).
TciLine GetUnionLine(const TciLine& l1, const TciLine& l2);
/// Joins two arcs of one circle into R; false (R untouched) for different circles.
bool UnionArcWithArc(const TciArcR& a1, const TciArcR& a2, TciArcR& r);

// ---- chaining and loops ----
/// Adds a piece's points to a list: at the end (append) or each to the front.
using TciCopyPieceProc = void (*)(const void* piece, TFPointList* list, bool append);
void CopyForwardPciLine(const void* line, TFPointList* list, bool append);
void CopyBackwardPciLine(const void* line, TFPointList* list, bool append);
void CopyForwardPF2DCurveEx(const void* curve, TFPointList* list, bool append);
void CopyBackwardPF2DCurveEx(const void* curve, TFPointList* list, bool append);
TFPoint GetPoint1OfPciLine(const void* line);
TFPoint GetPoint2OfPciLine(const void* line);
TFPoint GetPoint1OfPF2DCurveEx(const void* curve);
TFPoint GetPoint2OfPF2DCurveEx(const void* curve);
/// Chains the source's pieces into new TFPointList objects in `dest`; the
/// source is emptied (its records released when `release`).
void SortBoundariesLists(TList* source, TList* dest, TciObjProcGetFPoint first,
                         TciObjProcGetFPoint second, TciCopyPieceProc forward,
                         TciCopyPieceProc backward, bool release);
/// Cuts the links of `source` at their crossings (new pieces are appended
/// to it) and writes every closed loop as a TFPointList into `dest`. The
/// links' vertex fields are null afterwards.
void SortBoundariesAsCurve(TList* source, TList* dest);
/// Keeps only closed boundaries of more than two points, without the
/// repeated last point; the others are released and removed.
void ClearBoundariesLists(TList* list);

}  // namespace cadlib
