#pragma once
// Small helpers several library tests share: colours, the folders of the
// shipped fonts and the shared test files, upper-casing, DXF text made of
// group pairs, the ink of a raster and a drawing loaded from a file. Tests
// name what they use with using-declarations, so that test sources compiled
// together in one unit meet the same definitions.
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/draw/ci_device.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_picture_classes.h"

namespace cadlib::citest {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr uint32_t kWhite = 0xFFFFFFFF;
inline constexpr uint32_t kBlack = 0xFF000000;

inline const std::filesystem::path kTestData = std::filesystem::path(QZ_SHARED_TESTDATA);
inline const std::filesystem::path kFonts = std::filesystem::path(QZ_SOURCE_DIR) / "data/Fonts";

inline std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

/// DXF text of the group pairs as they are.
inline std::string GroupsDxf(const std::vector<std::pair<int, std::string>>& groups) {
  std::string s;
  for (const auto& [c, v] : groups) s += std::to_string(c) + "\n" + v + "\n";
  return s;
}

/// A DXF file of an OBJECTS section holding the group pairs.
inline std::string Dxf(const std::vector<std::pair<int, std::string>>& objects) {
  std::string s = "0\nSECTION\n2\nOBJECTS\n";
  for (const auto& [c, v] : objects) s += std::to_string(c) + "\n" + v + "\n";
  return s + "0\nENDSEC\n0\nEOF\n";
}

/// The number of pixels of the raster that differ from the background.
inline int Ink(const TciRasterDevice& d, uint32_t background = kWhite) {
  int n = 0;
  for (uint32_t p : d.Pixels()) n += p != background;
  return n;
}

inline std::unique_ptr<TciCADImage> Load(const std::filesystem::path& p) {
  auto image = CreateCADImageFor(p.string());
  image->LoadFromFile(p.string());
  return image;
}

}  // namespace cadlib::citest
