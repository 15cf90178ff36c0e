#include "files/import_layers.h"

#include <limits>
#include <utility>

#include "document/mdi_child.h"

namespace qz {

bool LiveElementsOnPage(const TMDIChild& doc, std::int32_t page) {
  for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
    const auto& e = doc.Elements[static_cast<std::size_t>(i)];
    if (!doc.IsDeleted(i) && e.Page == page) return true;
  }
  return false;
}

ImportLayers::ImportLayers(TMDIChild& doc) : doc_(doc) {
  const auto& layers = doc.Pages[static_cast<std::size_t>(doc.CurrentPage)].Layers;
  for (std::size_t i = 0; i < layers.size(); ++i) index_.emplace(layers[i].Name, static_cast<std::int32_t>(i));
}

void ImportLayers::Use(const std::string& name) {
  const auto it = index_.find(name);
  if (it != index_.end()) {
    doc_.CurrentLayer = it->second;
    return;
  }
  auto& layers = doc_.Pages[static_cast<std::size_t>(doc_.CurrentPage)].Layers;
  if (layers.size() >= static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) return;
  tgLayer layer;
  layer.Name = name;
  layer.Shown = 1;
  layers.push_back(std::move(layer));
  const auto n = static_cast<std::int32_t>(layers.size()) - 1;
  index_.emplace(name, n);
  doc_.CurrentLayer = n;
}

}  // namespace qz
