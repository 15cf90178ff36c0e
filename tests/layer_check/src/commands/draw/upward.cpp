// Commands may not reach the shell from a subfolder either.
#include "shell/window/command_actions.h"
