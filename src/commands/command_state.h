#pragma once
// CommandRunState: the command road's own values: the automatic-backup counter,
// the key state of the event being handled and the cross-hair last drawn.
// They belong to the program run. The files name them through references
// into CommandRun(); tests start from ResetCommandRun().

#include <cstdint>

namespace qz {

struct CommandRunState {
  /// command_protocol.cpp
  struct CommandProtocol {
    std::int32_t AutoSaveCounter = 0;
    std::uint32_t g_event_keys = 0;
  } commandProtocol;
  /// picking.cpp
  struct Picking {
    bool CrossHairIsShown = false;
    int CrossHairX = 0;
    int CrossHairY = 0;
  } picking;
};

/// The one CommandRunState of the program run.
CommandRunState& CommandRun();
/// Every value back to its start (a new program run).
void ResetCommandRun();

}  // namespace qz
