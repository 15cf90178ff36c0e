// Feeds arbitrary bytes to the DWF package reader as an archive: reads the
// directory and the manifest, then extracts every entry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cadlib/dwf/ci_zip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  cadlib::TciDWFUnzip zip;
  try {
    zip.LoadFromStream(bytes);
  } catch (const cadlib::EciUnzipFile&) {
    return 0;
  }
  std::string out;
  for (int i = 0; i < zip.Count(); ++i) (void)zip.ExtractFile(i, out);
  std::string name;
  (void)cadlib::UnPackGZStream(bytes, out, name);
  return 0;
}
