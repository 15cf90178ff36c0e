#include "cadlib/dxf/ci_dxf_pairs.h"

#include "platform/numbers.h"

namespace cadlib {

double DxfSlowNumber(std::string_view trimmed, long line) {
  double v = 0;
  bool outOfRange = false;
  if (platform::ParseNumberPrefix(trimmed, v, &outOfRange) != trimmed.size() || !std::isfinite(v) || outOfRange)
    throw TdxfSyntaxError{line};
  return v;
}

}  // namespace cadlib
