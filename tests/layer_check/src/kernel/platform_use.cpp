// The kernel uses std only.
#include "platform/paths.h"
