#pragma once
// Helpers shared by the SHX tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "cadlib/base/ci_object.h"
#include "support/scratch_folder.h"

namespace cadlib {

inline std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(uint8_t(b & 0xFF));
  return out;
}

/// Frees the point records of a list and empties it.
inline void FreePoints(TList& list) {
  for (int i = 0; i < list.Count(); ++i) FreeMem(list.Get(i));
  list.Clear();
}

}  // namespace cadlib
