// Feeds arbitrary bytes to the title-frame parsers of every version, with
// the magic put in front so that the records are reached, and places every
// item on a page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/page_records.h"
#include "files/title_frame_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using qz::TitleFrameFormat;
  static const struct {
    const char* magic;
    TitleFrameFormat format;
  } kKinds[] = {{"QZTITLE V8", TitleFrameFormat::V8},
                {"QZTITLE V7", TitleFrameFormat::V7},
                {"QZTITLE V4", TitleFrameFormat::V4}};
  qz::tgPage page;
  page.DrawScale = 2;
  for (const auto& k : kKinds) {
    std::string bytes(k.magic, 11);
    bytes.append(reinterpret_cast<const char*>(data), size);
    std::vector<qz::TitleFrameItem> items;
    qz::ParseTitleFrame(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), k.format,
                        items);
    for (const auto& it : items) (void)qz::PlaceFrameItem(it, page);
    qz::ParseTitleFrame(data, size, k.format, items, qz::MagicCheck::TextBeforeNul);
  }
  return 0;
}
