// Includes down the layers only.
#include "document/mdi_child.h"
#include "commands/draw/line_commands.h"
#include "platform/form.h"
