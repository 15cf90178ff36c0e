// Feeds arbitrary bytes to the ACIS reader: as plain SAT text, as the
// scrambled lines drawings store, and as binary ACIS data (with the
// signature put in front when it is missing).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "cadlib/acis/ci_acis.h"

namespace {
void Load(const std::string& bytes, bool plain, bool standAlone) {
  try {
    cadlib::TciDXFConverter conv;
    cadlib::TciDXF3dSolid solid;
    if (plain) {
      solid.LoadFromStream(bytes, standAlone);
    } else {
      std::vector<std::string> lines;
      std::string line;
      for (char c : bytes) {
        if (c == '\n') {
          lines.push_back(line);
          line.clear();
        } else {
          line.push_back(c);
        }
      }
      lines.push_back(line);
      solid.SetProprietaryData(lines);
    }
    solid.Loaded(&conv);
  } catch (const std::exception&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Load(bytes, true, true);
  Load(bytes, true, false);
  Load(bytes, false, false);
  if (!cadlib::IsSatBinaryFile(bytes)) Load("ACIS BinaryFile" + bytes, true, false);
  return 0;
}
