#pragma once
// Surface marks: roughness marks of five grades (5210-5250) and finish
// marks of three styles with the mark tab's texts (5260-5280) placed on a
// picked line; the finish texts copied from (5300) and written into
// (5310) a picked finish mark. State functions of (drawing window,
// CommandEvent) that CommandStep calls.

namespace qz {

class TMDIChild;

void RoughnessMarkCommand(TMDIChild& window, int event);
void FinishMarkCommand(TMDIChild& window, int event);
void PickFinishSpecCommand(TMDIChild& window, int event);
void UpdateFinishSpecCommand(TMDIChild& window, int event);

}  // namespace qz
