#pragma once
// The body the DWG fuzz targets share: the input's first six bytes are made
// one of the release identifiers (chosen by the sixth byte), the file's
// stored preview and the file are read, and every layout of what was read
// is walked and measured.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "cadlib/dwg/ci_dwg_reader.h"

inline int FuzzDwgLoad(const std::uint8_t* data, std::size_t size, std::initializer_list<const char*> ids) {
  if (size < 6) return 0;
  std::string file(reinterpret_cast<const char*>(data), size);
  file.replace(0, 6, ids.begin()[data[5] % ids.size()]);
  platform::Bitmap preview;
  (void)cadlib::ReadDwgPreview(file, preview);
  cadlib::TciDXFConverter c;
  try {
    cadlib::LoadDWG(c, file);
  } catch (const cadlib::EdwgError&) {
    return 0;
  }
  for (int i = 0; i < c.LayoutsCount(); ++i) (void)c.IteratedExtents(i);
  return 0;
}
