#pragma once
// Expansion of complex elements into the window's display list: symbols,
// dimensions, leader notes, arrows, balloons, tolerance frames and surface
// marks. Each clears the list and fills it with the element's primitives in
// the window's current pen; callers then flush or read the list. The
// arguments are the element record and its three strings as the element
// redraw hands them over. Sizes come from the window's dimension working
// sizes and the current page's dimension scale.
#include <string_view>

#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// Symbol `name` (file name with extension, in the symbol folder) at (x, y)
/// turned by `angle` and scaled; keepPen draws every record in the current pen.
void ExpandSymbol(TMDIChild& window, double x, double y, double angle, double scale,
                  std::string_view name, bool keepPen);

void ExpandLinearDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                     std::string_view s2, std::string_view s3);
void ExpandDiameterDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                       std::string_view s2, std::string_view s3);
void ExpandLeaderDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                     std::string_view s2, std::string_view s3);
void ExpandRadiusDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                     std::string_view s2, std::string_view s3);
void ExpandChamferDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                      std::string_view s2, std::string_view s3);
void ExpandAngleDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                    std::string_view s2, std::string_view s3);
void ExpandOrdinateDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                       std::string_view s2, std::string_view s3);
void ExpandBaselineDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                       std::string_view s2, std::string_view s3);
void ExpandRunningDim(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                      std::string_view s2, std::string_view s3);
void ExpandLeaderText(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                      std::string_view s2, std::string_view s3);
void ExpandArrow(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                 std::string_view s2, std::string_view s3);
void ExpandArrow2(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                  std::string_view s2, std::string_view s3);
void ExpandArrow3(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                  std::string_view s2, std::string_view s3);
void ExpandBalloon(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                   std::string_view s2, std::string_view s3);
void ExpandGeomTolerance(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                         std::string_view s2, std::string_view s3);
void ExpandRoughnessMark(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                         std::string_view s2, std::string_view s3);
void ExpandFinishMark(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                      std::string_view s2, std::string_view s3);

/// The expansion of an annotation or dimension kind (16-25, 33-38, 48, 49)
/// with the element's own strings; false for any other kind (list untouched).
bool ExpandElement(TMDIChild& window, const tgDrawBase& e);

}  // namespace qz
