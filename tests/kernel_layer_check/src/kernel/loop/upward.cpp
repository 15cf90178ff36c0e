// Loops may not reach up to the entry point or the pockets.
#include "kernel/geometry.h"
#include "kernel/pocket/tool_path.h"
