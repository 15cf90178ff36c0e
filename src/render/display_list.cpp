#include "render/display_list.h"

#include "document/mdi_child.h"
#include "render/render_state.h"

namespace qz {

void ClearDrawBuf(TMDIChild& window) { RendererOf(window).DrawBufCount = 0; }

void AddDrawBuf(TMDIChild& window, int kind, const std::array<double, 8>& d,
                std::string_view text, std::uint8_t flag) {
  ScreenRenderer& r = RendererOf(window);
  if (r.DrawBufCount >= kDrawBufLimit) return;
  tgDrawBuf& e = r.DrawBuf[static_cast<std::size_t>(r.DrawBufCount)];
  e.Kind = static_cast<std::uint8_t>(kind);
  e.Color = static_cast<std::uint8_t>(*r.PenColor);
  e.LineType = static_cast<std::uint8_t>(*r.PenLineType);
  e.Width = static_cast<std::uint8_t>(*r.PenWidth);
  e.D = d;
  if (kind > DB_ARC) {
    e.Text.assign(text);
    e.Flag = flag;
  }
  ++r.DrawBufCount;
}

int DrawBufCount(const TMDIChild& window) { return RendererOf(window).DrawBufCount; }

const tgDrawBuf& DrawBufEntry(const TMDIChild& window, int i) {
  return RendererOf(window).DrawBuf[static_cast<std::size_t>(i)];
}

}  // namespace qz
