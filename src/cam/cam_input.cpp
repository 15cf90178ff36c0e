#include "cam/cam_input.h"

#include "cam/cam_job.h"
#include "commands/command_protocol.h"
#include "commands/edit/temporary_commands.h"
#include "commands/snapping.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "render/render_state.h"

namespace qz {

bool TakeCamPoint(TMDIChild& w, int event, double& x, double& y) {
  if (event != CE_VALUE && event != CE_SNAP_POINT && event != CE_FREE_POINT && event != CE_PICK) {
    platform::Beep();
    return false;
  }
  x = w.InputPoint.x;
  y = w.InputPoint.y;
  if (event == CE_PICK) SnapToPickedElement(w, x, y);
  return true;
}

CamJobState& StartCamJob(const TMDIChild& w, const NcNumberFormat& format) {
  CamJobState& job = CamJob();
  ClearCamStages();
  job.Format = format;
  job.OriginX = w.UserOriginOn ? w.UserOrigin.x : 0;
  job.OriginY = w.UserOriginOn ? w.UserOrigin.y : 0;
  job.ToolX = job.OriginX;
  job.ToolY = job.OriginY;
  job.CurrentWorkOffset = 54;
  MainScreenSwitches().WorkOffsetNumber = 54;
  WorkOffsetEntry& g54 = WorkOffsets()[0];
  g54.Set = 1;
  g54.X = job.OriginX;
  g54.Y = job.OriginY;
  return job;
}

}  // namespace qz
