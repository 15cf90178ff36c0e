// Downward and within its own folder: allowed.
#include <vector>
#include "kernel/base/tolerances.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/loop/loop_records.h"
#include "kernel/pocket/ring_tree.h"
