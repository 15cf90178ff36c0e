#pragma once
// The dispatch table of CommandStep: every command number with the name of
// its tool button and of its state function. The command subsystems install
// their state functions into it when the program starts (SetStateFunction);
// a number whose subsystem has installed nothing yet runs a state function
// that does nothing. Numbers outside the table reach no state function.
#include <cstdint>
#include <span>
#include <string_view>

#include "commands/command_protocol.h"

namespace qz {

/// One entry of the dispatch table.
struct CommandEntry {
  std::int32_t Number;
  const char* ButtonName;     ///< the tool button whose Tag is the number
  const char* FunctionName;   ///< the state function's name
};

/// All 192 entries, in table order.
std::span<const CommandEntry> CommandTable();
/// The entry of a command number, or null.
const CommandEntry* FindCommand(std::int32_t number);
/// The state function CommandStep calls for `number`: the installed one, the
/// do-nothing function for a table number without one, null outside the table.
StateFunction StateFunctionOf(std::int32_t number);
/// Installs `fn` for every table number that names `functionName` (numbers
/// that share a state function get it together); null reinstalls the
/// do-nothing function. Returns how many numbers took it.
int SetStateFunction(std::string_view functionName, StateFunction fn);
/// Installs `fn` for one table number; false outside the table.
bool SetStateFunction(std::int32_t number, StateFunction fn);
/// Forgets every installed state function (as at program start).
void ResetStateFunctions();
/// The do-nothing state function of commands whose subsystem is not built.
void NoStateFunction(TMDIChild& window, int event);

}  // namespace qz
