// Commands may not reach the shell from a subfolder either.
#include "shell/command_actions.h"
