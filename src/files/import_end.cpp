#include "files/import_end.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "appstate/own_texts.h"
#include "document/mdi_child.h"
#include "files/import_layers.h"
#include "platform/paths.h"

namespace qz {

std::string NotReadMessage(const std::vector<PanelNotRead>& notRead, std::string_view lead,
                           std::string_view hint) {
  if (notRead.empty()) return {};
  std::string text(lead);
  for (const PanelNotRead& n : notRead) text += "\n" + n.Kind + ": " + std::to_string(n.Count);
  if (!hint.empty()) {
    text += "\n";
    text += hint;
  }
  return text;
}

std::string ShortLinesKind() { return OwnLangText(0xF13300, "0.001より短い線"); }

long MeaningfulShortLines(const std::vector<double>& refused, double x0, double y0, double x1, double y1) {
  const double size = std::max(x1 - x0, y1 - y0);
  long n = 0;
  for (double length : refused)
    if (length >= size / 10000) ++n;
  return n;
}

tgPage& BeginImport(TMDIChild& doc, const std::string& path, bool useLayers) {
  if (doc.Hooks.SetBusyCursor) doc.Hooks.SetBusyCursor(true);
  if (doc.CurrentPage < 0 || doc.CurrentPage >= doc.PageCount()) doc.CurrentPage = 0;
  tgPage& page = doc.Pages[static_cast<std::size_t>(doc.CurrentPage)];
  page.Name = platform::ExtractFileName(path);
  // The page's own layers go only when nothing stands on them.
  if (useLayers && !LiveElementsOnPage(doc, doc.CurrentPage)) {
    page.Layers.clear();
    doc.CurrentLayer = 0;
  }
  doc.ImportFlag = useLayers ? 1 : 0;
  return page;
}

void EndImport(TMDIChild& doc, bool useLayers, const PanelImportSettings& settings) {
  tgPage& page = doc.Pages[static_cast<std::size_t>(doc.CurrentPage)];
  if (page.Layers.empty()) {
    tgLayer layer;
    layer.Shown = 1;
    page.Layers.push_back(layer);
  }
  // With the file's layers, the current layer is the first one shown.
  doc.CurrentLayer = 0;
  for (std::size_t k = 0; useLayers && k < page.Layers.size(); ++k)
    if (page.Layers[k].Shown) {
      doc.CurrentLayer = static_cast<std::int32_t>(k);
      break;
    }
  doc.RefreshPageGrid();
  doc.RefreshLayerGrid();
  if (settings.FitView) settings.FitView(doc);
  if (doc.Hooks.RepaintPage) doc.Hooks.RepaintPage(doc, 0);
  if (doc.Hooks.SetBusyCursor) doc.Hooks.SetBusyCursor(false);
  if (doc.Hooks.CommandStep) doc.Hooks.CommandStep(doc, -1);
}

}  // namespace qz
