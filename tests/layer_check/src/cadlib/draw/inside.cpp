// Inside the CAD library every header of it is free to use.
#include "cadlib/model/ci_model.h"
#include "platform/paths.h"
