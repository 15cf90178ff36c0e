// Feeds arbitrary bytes to the proxy-graphics decoder as the graphics of a
// proxy entity, then loads the proxy (its children and box).
#include <cstddef>
#include <cstdint>
#include <string>

#include "cadlib/model/ci_proxy_graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cadlib::TciDXFConverter conv;
  auto* proxy = new cadlib::TciDXFProxy;
  cadlib::LoadProxyGraphics(proxy, &conv, std::string(reinterpret_cast<const char*>(data), size));
  proxy->Loaded(&conv);
  (void)proxy->GetBox();
  delete proxy;
  return 0;
}
