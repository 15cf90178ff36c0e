// Feeds arbitrary bytes to the W2D stream reader, as a bare stream (its
// entities then taken to the stream's units) and as a classic
// single-stream DWF, and to the DWF picture class as a package.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "cadlib/dwf/ci_dwf.h"
#include "cadlib/model/ci_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    cadlib::TciDXFConverter conv;
    cadlib::Tw2dParser parser;
    parser.LoadFromStream(&conv, "(W2D V06.00)" + bytes);
    parser.ApplyUnits();
  } catch (const std::exception&) {
  }
  try {
    cadlib::TciW2DImage image;
    image.LoadFromStream(bytes);
  } catch (const std::exception&) {
  }
  try {
    cadlib::TciDWFImage image;
    image.LoadFromStream(bytes);
  } catch (const std::exception&) {
  }
  return 0;
}
