// Feeds arbitrary bytes to the BMI import (both dialects: the first input
// byte chooses whether the keyword dialect's first line is put in front).
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/mdi_child.h"
#include "files/bmi_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string text = data[0] & 1 ? "BMI DOUBLE DATA FORMAT\n" : "";
  text.append(reinterpret_cast<const char*>(data + 1), size - 1);
  qz::TMDIChild doc;
  qz::ReadBmiText(doc, text, {});
  return 0;
}
