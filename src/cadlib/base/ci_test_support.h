#pragma once
// Small helpers several library tests share: colours, the folders of the
// shipped fonts and the shared test files, upper-casing, DXF text made of
// group pairs, the ink of a raster, a drawing loaded from a file and a
// drawing an ezdxf script makes. Tests
// name what they use with using-declarations, so that test sources compiled
// together in one unit meet the same definitions.
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/draw/ci_device.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "platform/shell_open.h"
#include "support/scratch_folder.h"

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

/// The DXF text an ezdxf script writes: the script runs in a scratch folder
/// of its own with the file to write as its first argument, a file for the
/// numbers it reports (blank-separated) as its second, then `args`.
/// `skipped` when python3-ezdxf is missing; `why` tells a failed script.
/// The folder, with what the script wrote beside the file, lasts as long
/// as the answer.
struct EzdxfMade {
  std::unique_ptr<qz::testing::ScratchFolder> folder;
  std::filesystem::path file;
  std::string dxf;
  std::vector<double> numbers;
  bool skipped = false;
  std::string why;
};

inline EzdxfMade MakeWithEzdxf(const char* script, const std::vector<std::string>& args = {}) {
  EzdxfMade made;
  const std::string py = platform::FindProgram("/usr/bin/python3");
  if (py.empty() || !platform::RunProgram({py, "-c", "import ezdxf"}).ok) {
    made.skipped = true;
    made.why = "python3-ezdxf missing";
    return made;
  }
  made.folder = std::make_unique<qz::testing::ScratchFolder>("ezdxf-made");
  made.file = *made.folder / "made.dxf";
  const std::string file = made.file.string(), report = (*made.folder / "made.txt").string();
  std::vector<std::string> argv{py, "-c", script, file, report};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto run = platform::RunProgram(argv, 120000);
  if (!run.ok) {
    made.why = "the ezdxf script failed: " + run.message;
    return made;
  }
  std::ifstream numbers(report);
  numbers.imbue(std::locale::classic());
  for (double v; numbers >> v;) made.numbers.push_back(v);
  std::ifstream in(file, std::ios::binary);
  made.dxf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (made.dxf.empty()) made.why = "the ezdxf script wrote nothing";
  return made;
}

#define EZDXF_MADE_OR_SKIP(made)                  \
  if ((made).skipped) GTEST_SKIP() << (made).why; \
  ASSERT_TRUE((made).why.empty()) << (made).why;

}  // namespace cadlib::citest
