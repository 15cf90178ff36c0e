// The entry point may use every layer.
#include "kernel/pocket/pocket.h"
#include "kernel/base/tolerances.h"
