// Feeds arbitrary bytes to the reader of the data-storage section of 2013
// drawings (segments, data and blob records): bytes that start as a DWG
// file give their section through the DWG container, other bytes are the
// section itself. Every record found is looked up by its handle and read
// to its end.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "cadlib/dwg/ci_data_seg_file.h"
#include "cadlib/dwg/ci_dwg_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.compare(0, 4, "AC10") == 0) {
    try {
      bytes = cadlib::DwgDataStorageSection(bytes);
    } catch (const std::exception&) {
      return 0;
    }
  }
  try {
    cadlib::TciSegmentedFile file(nullptr, bytes.size(), bytes.data());
    file.ReadFile();
    unsigned sum = 0;
    for (int i = 0; i < file.DataCount(); ++i) {
      cadlib::TciDataSegmentEntry e;
      file.GetDataEntry(file.IndexOf(file.Data(i).Handle), e);
      for (int64_t k = 0; e.Data && k < e.DataSize; ++k) sum += e.Data[k];
    }
    for (int i = 0; i < file.BlobCount(); ++i)
      for (int64_t k = 0; k < file.Blob(i).DataSize; ++k) sum += file.Blob(i).Data[k];
    (void)sum;
  } catch (const cadlib::TciDataSegFileError&) {
  }
  return 0;
}
