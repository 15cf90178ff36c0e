// Feeds arbitrary bytes to the script engine as a script text: tokenizer,
// loader and runner (with a step limit), then the token image round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script/engine/script_test_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  qz::script::TestHost host;
  host.Engine.SetStepLimit(5000);
  host.Engine.SetText(text);
  if (host.Engine.GetErrorCode() == 0) {
    host.Engine.RunScript();
    std::string image;
    if (!host.Engine.GetPData(image)) std::abort();
    qz::script::TScPascalParser again;
    if (!again.SetData(image) || again.Tokens().size() != host.Engine.Parser.Tokens().size()) std::abort();
  }
  // A raw image must never crash the reader either.
  qz::script::TScPascalParser raw;
  (void)raw.SetData(text);
  host.Engine.Cleanup();
  return 0;
}
