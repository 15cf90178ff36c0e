#pragma once
// CommandRunState: the command road's own values: the automatic-backup counter,
// the key state of the event being handled, the cross-hair last drawn and
// whether the running command waits for a trap.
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
  /// trapped_first.cpp
  struct TrappedFirst {
    /// The running command's last event was refused: nothing was trapped.
    bool Refused = false;
  } trappedFirst;
};

/// The one CommandRunState of the program run.
CommandRunState& CommandRun();
/// Every value back to its start (a new program run).
void ResetCommandRun();

}  // namespace qz
