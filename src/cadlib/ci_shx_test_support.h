#pragma once
// Helpers shared by the SHX tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

#include "cadlib/ci_object.h"

namespace cadlib {

/// A fresh folder per test (tests may run shuffled and in parallel).
inline std::filesystem::path TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("qz_shx_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
                               info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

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
