#include "cam/c.h"
#include "cam/a.h"
