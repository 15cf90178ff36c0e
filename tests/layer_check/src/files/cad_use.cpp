// The CAD library through its face, then past it.
#include "cadlib/cad_library.h"
#include "cadlib/model/ci_model.h"
#include "document/mdi_child.h"
