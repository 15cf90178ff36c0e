#pragma once
// Small helpers the picture's files share (ci_draw.cpp and the pipeline's
// ci_draw_inserts, ci_draw_curves, ci_draw_fills and ci_draw_texts). Inner
// to the draw folder.
#include <string>

#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_types.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib::drawhelpers {

inline constexpr double kPi = 3.14159265358979323846;

inline TFMatrix Compose(const TFMatrix& first, const TFMatrix& then) { return FMatXMat(first, then); }

inline std::string Upper(std::string s) { return UpperAscii(std::move(s)); }

}  // namespace cadlib::drawhelpers
