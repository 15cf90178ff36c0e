#pragma once
// Picking and hit testing: the search that runs on every mouse move over a
// drawing window, finds the elements near the cursor that the running
// command accepts (at most 127, nearest first) and then highlights the
// nearest, marks a snap point or rounds the cursor to the grid. Also the
// distance of a point from every element kind, the removal of the
// highlight and the full-window cross-hair.
#include <cstdint>
#include <string_view>

#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// Distance meaning "none", also the start of every minimum.
inline constexpr double kNoDistance = 9999999.0;
/// Millimetres per pixel at view scale 1.
inline constexpr double kMmPerPixel = 0.28;

/// Palette entries the search draws with.
inline constexpr int kHitColour = 21;
inline constexpr int kBackPageColour = 23;
inline constexpr int kCrossHairColour = 25;

/// Ten pixels in drawing units at the window's scale.
double PickTolerance(const TMDIChild& window);
/// Sixteen pixels in drawing units (the Ctrl+click intersection).
double IntersectTolerance(const TMDIChild& window);

/// The search with the cursor at drawing point (x, y); `shiftHeld` is the
/// Shift state of the mouse event (exact point instead of the grid point).
/// Sets PickCandidates/PickDistances/PickCandidateCount, PickCycle,
/// PickState, InputPoint, the cursor, the highlight or snap mark and status
/// panel 11.
void FindNearestElement(TMDIChild& window, double x, double y, bool shiftHeld = false);

/// Collects the candidates only (steps 1-5 of the search): the accepted
/// elements strictly nearer than `tolerance`, at most 127, the scan
/// stopping when the list is full, sorted by distance with equal distances
/// in index order. Returns the count.
int CollectPickCandidates(TMDIChild& window, double x, double y, double tolerance);

/// Whether element `index` passes the search's skip rules that do not
/// depend on its kind: not deleted, shown when last drawn, on a shown page
/// and layer, within PickMask's page and layer restriction, neither
/// MovingElement nor SkipElement.
bool IsPickable(const TMDIChild& window, std::int32_t index, const tgDrawBase& e);

/// The distance of (x, y) from element `index` as the search measures it,
/// or kNoDistance for a kind without one.
double ElementDistance(TMDIChild& window, std::int32_t index, double x, double y);

/// Removes the snap mark (PickState -1) or redraws the highlighted element
/// in its on-screen colour (PickState kept).
void Unhighlight(TMDIChild& window);

/// The line or arc of the current page and layer nearest to (x, y) at any
/// distance, first on a tie; -1 when there is none.
std::int32_t NearestLineOrArc(TMDIChild& window, double x, double y);

/// The cross-hair in XOR at window pixel (x, y): mode 0 forgets the shown
/// one, 1 erases it (or draws when none is shown), 2 moves it there.
void DrawCrossHair(TMDIChild& window, int mode, int x, int y);
/// Whether a cross-hair is shown, and where (shared by all windows).
bool CrossHairShown();

/// The grid point of (x, y): each coordinate rounded to the window's grid,
/// halves away from zero (the point itself without a grid).
tgDPoint GridPoint(const TMDIChild& window, double x, double y);

// Distances of the complex kinds.
double EllipseDistance(TMDIChild& window, const tgDrawBase& e, double x, double y);
double CurveDistance(TMDIChild& window, const tgDrawBase& e, double x, double y);
double HatchDistance(TMDIChild& window, const tgDrawBase& e, double x, double y);
/// Outline of a one-line text's box (text `text`, height by the current
/// page's dimension scale); kNoDistance for an empty text.
double TextBoxDistance(TMDIChild& window, double tx, double ty, double angle, double size,
                       const std::string_view text, double x, double y);
/// Whether (x, y) lies inside that box (its body; the commands that take a
/// note anywhere on it).
bool InsideTextBox(TMDIChild& window, double tx, double ty, double angle, double size, std::string_view text,
                   double x, double y);
/// 0 inside a multi-line text's box, else kNoDistance.
double MultiLineTextHit(TMDIChild& window, const tgDrawBase& e, double x, double y);
/// The nearest primitive of the window's display list.
double DrawBufDistance(TMDIChild& window, double x, double y);

}  // namespace qz
