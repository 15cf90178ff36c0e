#include "cam/cam_state.h"

#include <vector>

namespace qz {

namespace {

std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> resets;
  return resets;
}

}  // namespace

bool RegisterCamRunReset(void (*reset)()) {
  Resets().push_back(reset);
  return true;
}

void ResetCamRun() {
  for (void (*reset)() : Resets()) reset();
}

}  // namespace qz
