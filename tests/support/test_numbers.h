#pragma once
// Numbers the tests share, so that test sources compiled together in one
// unit meet one definition.
#include <numbers>

namespace qz::testing {

inline constexpr double kPi = std::numbers::pi;

}  // namespace qz::testing
