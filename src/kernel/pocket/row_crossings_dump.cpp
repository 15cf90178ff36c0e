#include "kernel/pocket/row_crossings_dump.h"

namespace kernel {

void DumpCrossingSet(const CrossingSet* set, FILE* f) {
  if (!set) return;
  if (!f) f = stdout;
  std::fprintf(f, "n = %d\n", static_cast<int>(set->count));
  for (int32_t i = 0; i + 1 < set->count; i += 2)
    std::fprintf(f, "%lf\t%lf\t%lf\t%lf\n", set->points[i].x, set->points[i].y, set->points[i + 1].x,
                 set->points[i + 1].y);
}

}  // namespace kernel
