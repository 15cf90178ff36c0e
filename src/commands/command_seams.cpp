#include "commands/command_seams.h"

namespace qz {

CommandSeams& Seams() {
  static CommandSeams seams;
  return seams;
}

bool ScriptIsRunning() { return Seams().ScriptRunning && Seams().ScriptRunning(); }

int CurrentCamMode() { return Seams().CamMode ? Seams().CamMode() : 0; }

ClickWindowFunction& ClickWindowSeam() {
  static ClickWindowFunction click = nullptr;
  return click;
}

ClientSizeFunction& ClientSizeSeam() {
  static ClientSizeFunction size = nullptr;
  return size;
}

void ClickWindow(TMDIChild& window, int X, int Y, platform::ShiftState shift) {
  if (ClickWindowFunction click = ClickWindowSeam()) click(window, X, Y, shift);
}

}  // namespace qz
