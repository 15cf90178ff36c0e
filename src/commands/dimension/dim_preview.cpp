#include "commands/dimension/dim_preview.h"

#include <cstring>
#include <utility>

#include "document/mdi_child.h"
#include "render/element_preview.h"
#include "render/rubber_band.h"

namespace qz {

tgDrawBase DimensionRecord(int kind, const DimGeometry& g) {
  // Values and flags per kind, as TMDIChild::Add...Dim store them.
  int values = 0, flags = 0;
  switch (kind) {
    case EK_DIM_LINEAR: values = 7, flags = 6; break;
    case EK_DIM_DIAMETER:
    case EK_DIM_LEADER: values = 5, flags = 3; break;
    case EK_DIM_RADIUS: values = 6, flags = 3; break;
    case EK_DIM_CHAMFER: values = 6, flags = 2; break;
    case EK_DIM_ANGLE: values = 8, flags = 5; break;
    case EK_DIM_COORDINATE: values = 4, flags = 2; break;
    case EK_DIM_BASELINE:
    case EK_DIM_RUNNING: values = 6, flags = 1; break;
    default: kind = 0; break;
  }
  tgDrawBase rec;
  std::memset(&rec, 0, sizeof rec);
  rec.Kind = static_cast<std::uint8_t>(kind);
  rec.Str1 = rec.Str2 = rec.Str3 = -1;
  for (int k = 0; k < values; ++k) rec.D[k] = g.Values[k];
  for (int k = 0; k < flags; ++k) rec.Body[values * 8 + k] = g.Flags[k];
  return rec;
}

void PreviewDimension(TMDIChild& w, DimensionBuilder build) {
  StartDimPlacement(w, DimPlacementTexts([build = std::move(build)](TMDIChild& window, double x, double y,
                                                                     tgDrawBase& record, std::string& text,
                                                                     std::string& lower, std::string& upper) {
    BuiltDimension d;
    if (!build || !build(window, {x, y}, d)) return false;
    record = DimensionRecord(d.kind, d.g);
    if (record.Kind == 0) return false;
    text = std::move(d.text);
    lower = std::move(d.lower);
    upper = std::move(d.upper);
    return true;
  }));
  DrawRubberBand(w, RB_START | RB_DRAW);
}

}  // namespace qz
