// Base sits below the curves.
#include "kernel/base/point2.h"
#include "kernel/curve/kernel_curve.h"
