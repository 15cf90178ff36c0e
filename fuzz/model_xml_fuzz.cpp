// Feeds arbitrary bytes to the drawing model's XML reader, then walks,
// measures, writes and reads the drawing again: none of it may crash or
// run without end, whatever blocks and inserts the text makes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cadlib/model/ci_model.h"
#include "cadlib/xml/ci_xml.h"

// A TrueType text style looks its face up in the system's font list once;
// fontconfig keeps that list until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  cadlib::TciDXFConverter c;
  cadlib::TciNode report;
  if (!c.LoadFromXML(text, &report)) return 0;
  c.LinkDataBase();
  c.LoadDataBase();
  c.SetLoading(false);
  for (int i = 0; i < c.LayoutsCount(); ++i) (void)c.IteratedExtents(i);
  std::string written = c.SaveToXML();
  cadlib::TciDXFConverter again;
  (void)again.LoadFromXML(written, nullptr);
  return 0;
}
