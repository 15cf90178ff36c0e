#include "cam/cam_state.h"

namespace qz {

CamRunState& CamRun() {
  static CamRunState state;
  return state;
}

void ResetCamRun() { CamRun() = CamRunState{}; }

}  // namespace qz
