// Machining sits below the script engine: it may not call into it.
#include "script/host/script_host.h"
