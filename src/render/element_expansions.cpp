#include "render/element_expansions.h"

#include "document/mdi_child.h"
#include "render/display_list.h"

namespace qz {

// The expansions themselves live one family per file: symbol_expansion,
// dim_expansion_linear, dim_expansion_angle, dim_expansion_ordinate,
// note_expansion, tolerance_frame_expansion and surface_mark_expansion, on
// the shared machinery of dim_expansion_common.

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
