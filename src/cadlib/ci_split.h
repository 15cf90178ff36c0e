#pragma once
// Splitting lines and arcs at points and where they cross, joining
// collinear segments and co-circular arcs, and chaining pieces that share
// end points into point sequences.
#include "cadlib/ci_object.h"
#include "cadlib/ci_typed_lists.h"
#include "cadlib/ci_types.h"

namespace cadlib {

/// Piece record of the curve procedures: flags bit 4 = arc.
#pragma pack(push, 1)
struct TF2DCurveEx {
  uint8_t Flags = 0;
  double A = 0, B = 0;   // line start X, Y / arc centre X, Y
  double C = 0, D = 0;   // line end X, Y / arc centre Z, radius
  double AngleS = 0, AngleE = 0;
};
#pragma pack(pop)
using PF2DCurveEx = TF2DCurveEx*;

bool CheckLinePnt(const TciLine& line, const TFPoint& p);
bool CheckArcPnt(const TciArcR& arc, const TFPoint& p);
void SplitLinePt(const TciLine& line, const TFPoint& p, TciLine& r1, TciLine& r2);
void SplitLinePt2(const TciLine& line, const TFPoint& x1, const TFPoint& x2, TciLine& r1,
                  TciLine& r2, TciLine& r3);
void SplitArcPt(const TciArcR& arc, const TFPoint& p, TciArcR& r1, TciArcR& r2);
void SplitArcPt2(const TciArcR& arc, const TFPoint& x1, const TFPoint& x2, TciArcR& r1,
                 TciArcR& r2, TciArcR& r3);
bool SafeSplitLinePt(const TciLine& line, const TFPoint& p, TciLine*& r1, TciLine*& r2);
bool SafeSplitArcPt(const TciArcR& arc, const TFPoint& p, TciArcR*& r1, TciArcR*& r2);
bool SafeSplitLinePtsToList(const TciLine& line, const TFPoint* points, int n, TList* list);
bool SafeSplitArcPtsToList(const TciArcR& arc, const TFPoint* points, int n, TList* list);
int SplitLineWithLine(const TciLine& l1, const TciLine& l2, TciLine& r1, TciLine& r2);
int SplitLineWithArc(const TciLine& line, const TciArcR& arc, TciLine& r1, TciLine& r2,
                     TciLine& r3);
int SplitArcWithLine(const TciArcR& arc, const TciLine& line, TciArcR& r1, TciArcR& r2,
                     TciArcR& r3, TFPoint* p1 = nullptr, TFPoint* p2 = nullptr);
int SplitArcWithArc(const TciArcR& a, const TciArcR& b, TciArcR& r1, TciArcR& r2, TciArcR& r3);
int SplitCircleWithLine(const TFPoint& c, double r, const TciLine& seg, TciArcR& a1, TciArcR& a2);
bool DSplitLineAndLine(const TciLine& l1, const TciLine& l2, TList* list1, TList* list2);
int DSplitLineAndArc(const TciLine& line, const TciArcR& arc, TList* list1, TList* list2);
int DSplitArcAndArc(const TciArcR& a1, const TciArcR& a2, TList* list1, TList* list2);

TciLine GetUnionLine(const TciLine& l1, const TciLine& l2);
bool UnionArcWithArc(const TciArcR& a1, const TciArcR& a2, TciArcR& r);

void CopyForwardPciLine(const void* line, TFPointList* list, bool append);
void CopyBackwardPciLine(const void* line, TFPointList* list, bool append);
void CopyForwardPF2DCurveEx(const void* curve, TFPointList* list, bool append);
void CopyBackwardPF2DCurveEx(const void* curve, TFPointList* list, bool append);
TFPoint GetPoint1OfPciLine(const void* line);
TFPoint GetPoint2OfPciLine(const void* line);
TFPoint GetPoint1OfPF2DCurveEx(const void* curve);
TFPoint GetPoint2OfPF2DCurveEx(const void* curve);
using TciPieceEnd = TFPoint (*)(const void* piece);
using TciPieceCopier = void (*)(const void* piece, TFPointList* list, bool append);
/// Chains the pieces into new TFPointList objects appended to `dest`
/// (owned by the caller); the source is emptied.
void SortBoundariesLists(TList* source, TList* dest, TciPieceEnd first, TciPieceEnd second,
                         TciPieceCopier forward, TciPieceCopier backward, bool release);
/// Keeps only closed boundaries (lists of TFPoint records).
void ClearBoundariesLists(TList* list);

}  // namespace cadlib
