// Feeds arbitrary bytes, headed as an old symbol ("QZSYMBOL V1") or an old
// title frame ("QZTITLE V7"), to the batch conversions of a folder: the new
// file is written or the source passed over, and the next run finds no
// target in its way.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/symbol_file.h"
#include "files/title_frame_file.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = fuzz_support::MakeScratchFolder("old_file_conversion_fuzz");
  const std::filesystem::path dir(folder);
  const struct {
    const char* magic;
    std::size_t header;
    const char* source;
    const char* target;
    bool symbol;
  } kinds[] = {{"QZSYMBOL V1", 12, "old.qzs", "old.QS7", true}, {"QZTITLE V7", 11, "old.wk7", "old.WK8", false}};
  for (const auto& k : kinds) {
    std::string bytes(k.magic, k.header);
    bytes.append(reinterpret_cast<const char*>(data), size);
    std::ofstream(dir / k.source, std::ios::binary | std::ios::trunc) << bytes;
    std::error_code ec;
    std::filesystem::remove(dir / k.target, ec);
    if (k.symbol) qz::ConvertSymbolFolder(folder);
    else qz::ConvertTitleFrameFolder(folder);
    std::filesystem::remove(dir / k.source, ec);
    std::filesystem::remove(dir / k.target, ec);
  }
  return 0;
}
