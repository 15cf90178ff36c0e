#include "commands/edit/install_selection_commands.h"

#include "commands/command_table.h"
#include "commands/edit/attribute_commands.h"
#include "commands/edit/delete_commands.h"
#include "commands/edit/select_commands.h"
#include "commands/edit/select_contour_trap.h"
#include "commands/edit/select_group_commands.h"

namespace qz {

void InstallSelectionCommands() {
  struct Entry {
    const char* name;
    StateFunction fn;
  };
  static constexpr Entry kEntries[] = {
      {"DeleteCommand", &DeleteCommand},
      {"BoxDeleteCommand", &BoxDeleteCommand},
      {"ChangeLineTypeCommand", &ChangeLineTypeCommand},
      {"ChangeColorCommand", &ChangeColorCommand},
      {"ChangeColorByLineTypeCommand", &ChangeColorByLineTypeCommand},
      {"ChangeColorByReferenceCommand", &ChangeColorByReferenceCommand},
      {"ChangeLineTypeByReferenceCommand", &ChangeLineTypeByReferenceCommand},
      {"ChangeTextSlantCommand", &ChangeTextSlantCommand},
      {"TrapCommand", &TrapCommand},
      {"SortTrapCommand", &SortTrapCommand},
      {"ContourTrapCommand", &ContourTrapCommand},
      {"ToggleTrapCommand", &ToggleTrapCommand},
      {"ReleaseTrapCommand", &ReleaseTrapCommand},
      {"DeleteTrappedCommand", &DeleteTrappedCommand},
      {"TrapLineTypeCommand", &TrapLineTypeCommand},
      {"TrapColorCommand", &TrapColorCommand},
      {"GroupSearchCommand", &GroupSearchCommand},
      {"GroupCommand", &GroupCommand},
      {"UngroupCommand", &UngroupCommand},
  };
  for (const Entry& e : kEntries) SetStateFunction(e.name, e.fn);
}

}  // namespace qz
