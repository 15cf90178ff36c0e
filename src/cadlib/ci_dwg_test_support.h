#pragma once
// What the DWG reader's tests share: whole files, and the folder of DWG
// and DXF samples written by other programs.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace cadlib::dwgtest {

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::filesystem::path CorpusDir() { return std::filesystem::path(QZ_SHARED_TESTDATA) / "dwg-dxf"; }

}  // namespace cadlib::dwgtest
