#include "commands/command_seams.h"

namespace qz {

CommandSeams& Seams() {
  static CommandSeams seams;
  return seams;
}

bool ScriptIsRunning() { return Seams().ScriptRunning && Seams().ScriptRunning(); }

int CurrentCamMode() { return Seams().CamMode ? Seams().CamMode() : 0; }

}  // namespace qz
