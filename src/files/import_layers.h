#pragma once
// What the imports of foreign drawings share about the page they fill: whether
// anything stands on it yet, and its layers found or added by name.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace qz {

class TMDIChild;

/// True when an element that is not deleted stands on that page.
bool LiveElementsOnPage(const TMDIChild& doc, std::int32_t page);

/// The current page's layers by name: `Use` makes the layer of that name
/// current, appending it (shown) when missing; when the page cannot hold
/// another layer the current layer stays.
class ImportLayers {
 public:
  explicit ImportLayers(TMDIChild& doc);
  void Use(const std::string& name);

 private:
  TMDIChild& doc_;
  std::unordered_map<std::string, std::int32_t> index_;
};

}  // namespace qz
