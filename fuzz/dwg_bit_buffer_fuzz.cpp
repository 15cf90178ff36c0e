// Feeds arbitrary bytes to the DWG bit buffer's checking constructors: the
// bytes between the header section's sentinels (the last sixteen bytes of
// the input standing in for an end sentinel when the real one is missing),
// and a CRC-framed record at every offset of the first 64 bytes. What is
// taken is read through to its end with every reader and written back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cadlib/base/ci_stream.h"
#include "cadlib/dwg/ci_dwg_bit_buffer.h"

namespace {

void ReadThrough(cadlib::TciDWGBits& b) {
  unsigned sum = 0;
  for (int round = 0; round < 4096 && b.GetPosition() + 8 < b.GetBitSize(); ++round) {
    const uint64_t before = b.GetPosition();
    uint8_t code = 0;
    sum += unsigned(b.ReadBS()) + unsigned(b.ReadBL()) + unsigned(b.ReadMC()) + b.ReadMS();
    // Doubles of any value, NaN included: only whether they compare is kept.
    const double d = b.ReadBD() + b.ReadDD(1.0) + b.ReadBT() + b.ReadBE().Z;
    sum += d == d ? 1u : 0u;
    sum += unsigned(b.ReadHandle(code, 16)) + unsigned(b.ReadMCHandle()) + unsigned(b.ReadL());
    cadlib::TciColorCAD c;
    b.ReadENCSection(b.ReadRS(), c);
    sum += c.Color + unsigned(b.ReadT().size() + b.ReadXRecordText(round & 1).size());
    sum += b.ReadCRC8(round & 2, round & 1);
    if (b.GetPosition() <= before) break;  // stuck in the last byte
  }
  cadlib::TMemoryStream out;
  b.SaveToStream(out);
  b.GotoLastBit();
  b.WriteCRC8(0xC0C1, false);
  b.InsertMS(0, uint32_t(b.GetSize()));
  (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> begin{0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                   0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
  std::vector<uint8_t> end(begin);
  for (auto& c : end) c = uint8_t(~c);
  try {
    cadlib::TciDWGBits section(data, size, begin, end);
    ReadThrough(section);
  } catch (const cadlib::EDWGBitsError&) {
  }
  if (size >= 16) {
    try {
      cadlib::TciDWGBits section(data, size, begin, std::vector<uint8_t>(data + size - 16, data + size));
      ReadThrough(section);
    } catch (const cadlib::EDWGBitsError&) {
    }
  }
  for (std::size_t at = 0; at < size && at < 64; ++at) {
    try {
      cadlib::TciDWGBits record(data + at, size - at, cadlib::acR2000);
      ReadThrough(record);
    } catch (const cadlib::EDWGBitsError&) {
    }
  }
  return 0;
}
