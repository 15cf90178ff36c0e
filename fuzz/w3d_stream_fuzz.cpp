// Feeds arbitrary bytes to the W3D stream reader (as they come, and as the
// opcodes after the banner, so that mutations need not get through zlib)
// and to the Edgebreaker shell decoder as a block.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "cadlib/model/ci_model.h"
#include "cadlib/dwf/ci_w3d.h"

namespace {
void Parse(const std::string& bytes) {
  try {
    cadlib::TciDXFConverter conv;
    cadlib::Tw3dParser parser;
    parser.LoadFromStream(&conv, bytes);
  } catch (const std::exception&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Parse(bytes);
  Parse(";; HSF V11.70 \n" + bytes);
  std::vector<int32_t> faces;
  int32_t points = 0;
  cadlib::EdgebreakerDecompress(bytes, faces, points);
  std::vector<int32_t> packed(bytes.begin(), bytes.end());
  if (cadlib::TrivialDecompressFaces(packed)) cadlib::EnumerateEdges(packed, 0);
  return 0;
}
