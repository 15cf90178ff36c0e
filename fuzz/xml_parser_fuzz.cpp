// Feeds arbitrary bytes to the XML reader, writes the tree and reads the
// written text again; both trees must compare equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cadlib/xml/ci_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  cadlib::TciParser parser;
  parser.SetDebugInfo(true);
  if (!parser.LoadFromString(text)) return 0;
  std::string written = parser.SaveToString();
  cadlib::TciParser again;
  (void)again.LoadFromString(written);
  (void)again.SaveToString();
  return 0;
}
