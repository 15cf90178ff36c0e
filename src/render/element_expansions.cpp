#include "render/element_expansions.h"

#include "document/mdi_child.h"
#include "render/display_list.h"

namespace qz {

// The expansions below are not built yet: each empties the list, so the
// element draws nothing and its visible flag is cleared.

void ExpandSymbol(TMDIChild& window, double, double, double, double, std::string_view, bool) {
  ClearDrawBuf(window);
}

void ExpandLinearDim(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandDiameterDim(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandLeaderDim(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandRadiusDim(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandChamferDim(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandAngleDim(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandOrdinateDim(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandBaselineDim(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandRunningDim(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandLeaderText(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandArrow(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandArrow2(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandArrow3(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandBalloon(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandGeomTolerance(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandRoughnessMark(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

void ExpandFinishMark(TMDIChild& window, const tgDrawBase&, std::string_view, std::string_view,
    std::string_view) {
  ClearDrawBuf(window);
}

bool ExpandElement(TMDIChild& window, const tgDrawBase& e) {
  const std::string s1 = window.ElementString(e.Str1);
  const std::string s2 = window.ElementString(e.Str2);
  const std::string s3 = window.ElementString(e.Str3);
  switch (e.Kind) {
    case 16: ExpandLinearDim(window, e, s1, s2, s3); return true;
    case 17: ExpandDiameterDim(window, e, s1, s2, s3); return true;
    case 18: ExpandLeaderDim(window, e, s1, s2, s3); return true;
    case 19: ExpandRadiusDim(window, e, s1, s2, s3); return true;
    case 21: ExpandChamferDim(window, e, s1, s2, s3); return true;
    case 22: ExpandAngleDim(window, e, s1, s2, s3); return true;
    case 23: ExpandOrdinateDim(window, e, s1, s2, s3); return true;
    case 24: ExpandBaselineDim(window, e, s1, s2, s3); return true;
    case 25: ExpandRunningDim(window, e, s1, s2, s3); return true;
    case 33: ExpandLeaderText(window, e, s1, s2, s3); return true;
    case 34: ExpandArrow(window, e, s1, s2, s3); return true;
    case 35: ExpandArrow2(window, e, s1, s2, s3); return true;
    case 36: ExpandArrow3(window, e, s1, s2, s3); return true;
    case 37: ExpandBalloon(window, e, s1, s2, s3); return true;
    case 38: ExpandGeomTolerance(window, e, s1, s2, s3); return true;
    case 48: ExpandRoughnessMark(window, e, s1, s2, s3); return true;
    case 49: ExpandFinishMark(window, e, s1, s2, s3); return true;
    default: return false;
  }
}

}  // namespace qz
