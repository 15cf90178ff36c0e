// Tests may include the CAD library's inner headers.
#include "cadlib/draw/ci_draw.h"
