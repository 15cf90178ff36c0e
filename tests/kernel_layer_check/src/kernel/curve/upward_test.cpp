// A test may build what its unit is used for.
#include "kernel/pocket/pocket.h"
