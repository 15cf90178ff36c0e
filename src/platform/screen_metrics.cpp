#include "platform/screen_metrics.h"

#include <utility>

#include "platform/application.h"

namespace platform {
namespace {

std::function<ScreenMetrics()>& Source() {
  static std::function<ScreenMetrics()> source;
  return source;
}

}  // namespace

ScreenMetrics GetScreenMetrics() {
  if (Source()) return Source()();
  ScreenMetrics m;
  m.width_px = Screen::Width();
  m.height_px = Screen::Height();
  m.width_mm = m.width_px * 25.4 / m.logical_dpi_x;
  m.height_mm = m.height_px * 25.4 / m.logical_dpi_y;
  return m;
}

void SetScreenMetricsSource(std::function<ScreenMetrics()> source) { Source() = std::move(source); }

}  // namespace platform
