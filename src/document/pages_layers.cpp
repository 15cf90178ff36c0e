// Pages and layers of a drawing window: adding, deleting, moving and copying
// them with the renumbering of the elements, the clean-up of elements whose
// page or layer is gone, and the main window's page and layer grids.
#include <algorithm>
#include <cstdio>
#include <string>

#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "platform/text_cp932.h"
#include "appstate/settings_state.h"

namespace qz {
namespace {

std::string Decimal(std::int32_t n) { return std::to_string(n); }

// Shortest text of a double with 15 significant digits: 1 -> "1", 0.5 -> "0.5".
std::string ShortFloat(double v) {
  return platform::FormatGeneral(v, 15);
}

// Column 0 of a page or layer grid row.
std::string LampCell(std::int32_t index, bool current, bool shown) {
  char number[16];
  std::snprintf(number, sizeof number, "%3d", index);
  const char* tag = current ? "<IMG src=\"idx:2\">" : shown ? "<IMG src=\"idx:1\">"
                                                           : "<IMG src=\"idx:0\">";
  return std::string(tag) + number;
}

}  // namespace

std::int32_t TMDIChild::PageCount() const { return static_cast<std::int32_t>(Pages.size()); }

std::int32_t TMDIChild::LayerCount() const {
  if (CurrentPage < 0 || CurrentPage >= PageCount()) return 0;
  return static_cast<std::int32_t>(Pages[static_cast<std::size_t>(CurrentPage)].Layers.size());
}

void TMDIChild::SetPageShown(std::int32_t page, std::uint8_t flag) {
  if (page >= 0 && page < PageCount()) Pages[static_cast<std::size_t>(page)].Shown = flag;
}

void TMDIChild::SetLayerShown(std::int32_t layer, std::uint8_t flag) {
  if (layer >= 0 && layer < LayerCount())
    Pages[static_cast<std::size_t>(CurrentPage)].Layers[static_cast<std::size_t>(layer)].Shown =
        flag;
}

std::int32_t TMDIChild::AddPage(std::string_view name) {
  const auto n = PageCount();
  tgPage page;
  page.Name = name.empty() ? "Page" + Decimal(n) : std::string(name);
  page.FrameFile.clear();
  page.Paper = static_cast<std::uint8_t>(Settings().PaperSize);
  page.Orientation = Settings().PaperDirection;
  page.FrameX = page.FrameY = 0.0;
  page.DrawScale = page.DimScale = 1.0;
  tgLayer layer;
  layer.Name = "Layer0";
  layer.Shown = 1;
  page.Layers.push_back(layer);
  page.Shown = 1;
  Pages.push_back(std::move(page));
  CurrentLayer = 0;
  return n;
}

std::int32_t TMDIChild::AddLayer(std::string_view name) {
  tgPage& page = Pages[static_cast<std::size_t>(CurrentPage)];
  const auto n = static_cast<std::int32_t>(page.Layers.size());
  tgLayer layer;
  layer.Shown = 1;
  layer.Name = name.empty() ? "Layer" + Decimal(n) : std::string(name);
  page.Layers.push_back(std::move(layer));
  Modified = 1;
  return n;
}

bool TMDIChild::DeletePage(std::int32_t page) {
  const std::int32_t count = PageCount();
  if (page < 0 || page >= count) {
    ShowMessage(Decimal(page) + platform::Jp("：削除番号が不正です。"), platform::MB_ICONSTOP);
    return false;
  }
  if (count < 2) return false;

  for (std::int32_t i = 0; i < ElementCount; ++i) {
    tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
    if (e.Page == page)
      SetDeleted(i, true);
    else if (e.Page > page)
      --e.Page;
  }
  Pages.erase(Pages.begin() + page);

  if (CurrentPage > page || (CurrentPage == page && page == count - 1)) --CurrentPage;
  if (CurrentPage < 0 || CurrentPage >= PageCount()) CurrentPage = 0;
  Pages[static_cast<std::size_t>(CurrentPage)].Shown = 1;
  // The caller chooses the layer; keep it inside the page meanwhile.
  if (CurrentLayer < 0 || CurrentLayer >= LayerCount()) CurrentLayer = 0;

  DeleteOrphanElements();
  Modified = 1;
  return true;
}

void TMDIChild::MovePage(std::int32_t from, std::int32_t to) {
  const std::int32_t count = PageCount();
  if (from < 0 || from >= count) {
    ShowMessage(Decimal(from) + platform::Jp("：移動元の番号が不正です。"), platform::MB_ICONSTOP);
    return;
  }
  if (to < 0 || to >= count) {
    ShowMessage(Decimal(to) + platform::Jp("：移動先の番号が不正です。"), platform::MB_ICONSTOP);
    return;
  }
  if (from == to) {
    ShowMessage(Decimal(from) + platform::Jp("：移動元と移動先の番号が同じです。"),
                platform::MB_ICONSTOP);
    return;
  }

  tgPage moved = Pages[static_cast<std::size_t>(from)];
  for (std::int32_t i = 0; i < ElementCount; ++i) {
    tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
    e.WorkMark = e.Page == from ? 1 : 0;
  }
  if (from < to) {
    for (std::int32_t p = from; p < to; ++p)
      Pages[static_cast<std::size_t>(p)] = std::move(Pages[static_cast<std::size_t>(p + 1)]);
    for (std::int32_t i = 0; i < ElementCount; ++i) {
      tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
      if (!IsDeleted(i) && !e.WorkMark && e.Page > from && e.Page <= to) --e.Page;
    }
  } else {
    for (std::int32_t p = from; p > to; --p)
      Pages[static_cast<std::size_t>(p)] = std::move(Pages[static_cast<std::size_t>(p - 1)]);
    for (std::int32_t i = 0; i < ElementCount; ++i) {
      tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
      if (!IsDeleted(i) && !e.WorkMark && e.Page >= to && e.Page < from) ++e.Page;
    }
  }
  Pages[static_cast<std::size_t>(to)] = std::move(moved);
  for (std::int32_t i = 0; i < ElementCount; ++i) {
    tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
    if (e.WorkMark && !IsDeleted(i)) e.Page = static_cast<std::int16_t>(to);
  }
  CurrentPage = to;
  CurrentLayer = 0;
  Pages[static_cast<std::size_t>(to)].Shown = 1;
  DeleteOrphanElements();
  Modified = 1;
}

std::int32_t TMDIChild::CopyElement(std::int32_t source, std::int16_t page, std::int16_t layer) {
  const tgDrawBase src = Elements[static_cast<std::size_t>(source)];
  const std::int32_t index = AppendElement();
  if (index < 0) return -1;
  tgDrawBase copy = src;
  if (src.Kind == EK_CURVE) {
    tgP100 block{};
    if (src.Curve.Block >= 0 && static_cast<std::size_t>(src.Curve.Block) < CurveBlocks.size()) {
      const int n = std::clamp(src.Curve.Count, 0, kMaxCurvePoints);
      const tgP100& from = CurveBlocks[static_cast<std::size_t>(src.Curve.Block)];
      std::copy(from.p, from.p + n, block.p);
    }
    CurveBlocks.push_back(block);
    copy.Curve.Block = static_cast<std::int32_t>(CurveBlocks.size() - 1);
  } else if (src.Kind == EK_HATCH) {
    tgP2Array segments;
    if (src.Hatch.Block >= 0 && static_cast<std::size_t>(src.Hatch.Block) < HatchBlocks.size())
      segments = HatchBlocks[static_cast<std::size_t>(src.Hatch.Block)];
    HatchBlocks.push_back(std::move(segments));
    copy.Hatch.Block = static_cast<std::int32_t>(HatchBlocks.size() - 1);
  }
  copy.Page = page;
  copy.Layer = layer;
  copy.Str1 = AppendString(ElementString(src.Str1));
  copy.Str2 = AppendString(ElementString(src.Str2));
  copy.Str3 = AppendString(ElementString(src.Str3));
  copy.Trapped = 0;
  copy.Deleted = 0;
  copy.WorkMark = 0;
  Elements[static_cast<std::size_t>(index)] = copy;
  return index;
}

std::int32_t TMDIChild::CopyPage(std::int32_t page) {
  if (page < 0 || page >= PageCount()) {
    ShowMessage(Decimal(page) + platform::Jp("：複写元の番号が不正です。"), platform::MB_ICONSTOP);
    return -1;
  }
  const std::int32_t n = PageCount();
  tgPage copy = Pages[static_cast<std::size_t>(page)];
  for (tgLayer& layer : copy.Layers) layer.Shown = 1;
  copy.Shown = 1;
  Pages.push_back(std::move(copy));

  const std::int32_t m = ElementCount;
  for (std::int32_t i = 0; i < m; ++i) {
    const tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
    if (IsDeleted(i) || e.Page != page) continue;
    if (CopyElement(i, static_cast<std::int16_t>(n), e.Layer) < 0) break;
  }
  DeleteOrphanElements();
  Modified = 1;
  return n;
}

void TMDIChild::CopyLayer() {
  const std::int32_t source = CurrentLayer;
  const std::string name =
      Pages[static_cast<std::size_t>(CurrentPage)].Layers[static_cast<std::size_t>(source)].Name +
      "1";
  CurrentLayer = AddLayer(name);
  const std::int32_t m = ElementCount;
  for (std::int32_t i = 0; i < m; ++i) {
    const tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
    if (IsDeleted(i) || e.Page != CurrentPage || e.Layer != source) continue;
    if (CopyElement(i, static_cast<std::int16_t>(CurrentPage),
                    static_cast<std::int16_t>(CurrentLayer)) < 0)
      break;
  }
  DeleteOrphanElements();
  Modified = 1;
}

bool TMDIChild::DeleteLayer(std::int32_t layer) {
  const std::int32_t count = LayerCount();
  if (layer < 0 || layer >= count) {
    ShowMessage(Decimal(layer) + platform::Jp("：削除番号が不正です。"), platform::MB_ICONSTOP);
    return false;
  }
  if (count < 2) return false;

  for (std::int32_t i = 0; i < ElementCount; ++i) {
    tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
    if (e.Page != CurrentPage) continue;
    if (e.Layer == layer)
      SetDeleted(i, true);
    else if (e.Layer > layer)
      --e.Layer;
  }
  auto& layers = Pages[static_cast<std::size_t>(CurrentPage)].Layers;
  layers.erase(layers.begin() + layer);

  if (CurrentLayer > layer || (CurrentLayer == layer && layer == count - 1)) --CurrentLayer;
  if (CurrentLayer < 0 || CurrentLayer >= LayerCount()) CurrentLayer = 0;
  layers[static_cast<std::size_t>(CurrentLayer)].Shown = 1;

  DeleteOrphanElements();
  Modified = 1;
  return true;
}

void TMDIChild::MoveLayer(std::int32_t from, std::int32_t to) {
  const std::int32_t count = LayerCount();
  if (from < 0 || from >= count) {
    ShowMessage(Decimal(from) + platform::Jp("：移動元の番号が不正です。"), platform::MB_ICONSTOP);
    return;
  }
  if (to < 0 || to >= count) {
    ShowMessage(Decimal(to) + platform::Jp("：移動先の番号が不正です。"), platform::MB_ICONSTOP);
    return;
  }
  if (from == to) {
    ShowMessage(Decimal(from) + platform::Jp("：移動元と移動先の番号が同じです。"),
                platform::MB_ICONSTOP);
    return;
  }

  auto& layers = Pages[static_cast<std::size_t>(CurrentPage)].Layers;
  const std::string movedName = layers[static_cast<std::size_t>(from)].Name;
  for (std::int32_t i = 0; i < ElementCount; ++i) {
    tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
    e.WorkMark = (e.Page == CurrentPage && e.Layer == from) ? 1 : 0;
  }
  auto take = [&](std::int32_t dst, std::int32_t src) {
    layers[static_cast<std::size_t>(dst)].Shown = layers[static_cast<std::size_t>(src)].Shown;
    layers[static_cast<std::size_t>(dst)].Name = layers[static_cast<std::size_t>(src)].Name;
  };
  if (from < to) {
    for (std::int32_t l = from; l < to; ++l) take(l, l + 1);
    for (std::int32_t i = 0; i < ElementCount; ++i) {
      tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
      if (e.Page == CurrentPage && !IsDeleted(i) && !e.WorkMark && e.Layer > from && e.Layer <= to)
        --e.Layer;
    }
  } else {
    for (std::int32_t l = from; l > to; --l) take(l, l - 1);
    for (std::int32_t i = 0; i < ElementCount; ++i) {
      tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
      if (e.Page == CurrentPage && !IsDeleted(i) && !e.WorkMark && e.Layer >= to && e.Layer < from)
        ++e.Layer;
    }
  }
  layers[static_cast<std::size_t>(to)].Shown = 1;
  layers[static_cast<std::size_t>(to)].Name = movedName;
  for (std::int32_t i = 0; i < ElementCount; ++i) {
    tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
    if (e.WorkMark && !IsDeleted(i)) e.Layer = static_cast<std::int16_t>(to);
  }
  CurrentLayer = to;
  DeleteOrphanElements();
  Modified = 1;
}

TMDIChild::Orphan TMDIChild::OrphanOf(const tgDrawBase& e) const {
  // Negative numbers come from files as well as numbers past the end.
  if (e.Page < 0 || e.Page >= PageCount()) return Orphan::kPage;
  if (e.Layer < 0 ||
      e.Layer >= static_cast<std::int32_t>(Pages[static_cast<std::size_t>(e.Page)].Layers.size()))
    return Orphan::kLayer;
  return Orphan::kNone;
}

void TMDIChild::TellOrphansDeleted(Orphan last) const {
  if (last == Orphan::kPage)
    ShowMessage(platform::Jp("ページオーバー要素を発見しましたが削除しました。"),
                platform::MB_ICONEXCLAMATION);
  else if (last == Orphan::kLayer)
    ShowMessage(platform::Jp("レイヤオーバー要素を発見しましたが削除しました。"),
                platform::MB_ICONEXCLAMATION);
}

void TMDIChild::DeleteOrphanElements() {
  Orphan last = Orphan::kNone;
  for (std::int32_t i = 0; i < ElementCount; ++i) {
    tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
    if (IsDeleted(i)) continue;
    const Orphan o = OrphanOf(e);
    if (o == Orphan::kNone) continue;
    SetDeleted(i, true);
    last = o;
  }
  TellOrphansDeleted(last);
}

void TMDIChild::DeleteElementsByClass(int elementClass) {
  auto inClass = [elementClass](std::uint8_t kind) {
    switch (elementClass) {
      case 0: return kind >= 32 && kind <= 38;
      case 1: return (kind >= 16 && kind <= 19) || (kind >= 21 && kind <= 25);
      case 2: return kind == EK_SYMBOL;
      case 3: return kind == EK_ROUGHNESS_MARK || kind == EK_FINISH_MARK;
      default: return false;
    }
  };
  bool any = false;
  for (std::int32_t i = 0; i < ElementCount; ++i) {
    tgDrawBase& e = Elements[static_cast<std::size_t>(i)];
    if (IsDeleted(i) || e.Page != CurrentPage || e.Layer != CurrentLayer || !inClass(e.Kind))
      continue;
    if (PushUndo(UO_BATCH_DELETED, i)) any = true;
    SetDeleted(i, true);
  }
  if (any) {
    EndUndoStep();
    if (Hooks.RepaintPage) Hooks.RepaintPage(*this, 0);
  }
}

void TMDIChild::ShowPageProperties() {
  if (!Hooks.ShowPageProperties || CurrentPage < 0 || CurrentPage >= PageCount()) return;
  const tgPage& page = Pages[static_cast<std::size_t>(CurrentPage)];
  PagePanelValues v;
  v.PaperIndex = page.Paper;
  v.OrientationIndex = page.Orientation;
  v.FrameFile = page.FrameFile;
  v.FrameX = ShortFloat(page.FrameX);
  v.FrameY = ShortFloat(page.FrameY);
  v.DrawScale = ShortFloat(page.DrawScale);
  v.DimScale = ShortFloat(page.DimScale);
  Hooks.ShowPageProperties(v);
}

void TMDIChild::RefreshPageGrid() {
  GridContents grid;
  for (std::int32_t i = 0; i < PageCount(); ++i) {
    const tgPage& page = Pages[static_cast<std::size_t>(i)];
    grid.IndexCells.push_back(LampCell(i, i == CurrentPage, page.Shown == 1));
    grid.NameCells.push_back(page.Name);
  }
  grid.SelectedRow = CurrentPage;
  if (Hooks.FillPageGrid) Hooks.FillPageGrid(grid);
  if (CurrentPage < 0 || CurrentPage >= PageCount()) {
    ShowMessage(platform::Jp("ページグリッド表示でエラーが発生しました。"), platform::MB_ICONSTOP);
    return;
  }
  ShowPageProperties();
}

void TMDIChild::RefreshLayerGrid() {
  GridContents grid;
  grid.SelectedRow = CurrentLayer;
  if (CurrentPage < 0 || CurrentPage >= PageCount()) {
    if (Hooks.FillLayerGrid) Hooks.FillLayerGrid(grid);
    ShowMessage(platform::Jp("レイヤグリッド表示でエラーが発生しました。"), platform::MB_ICONSTOP);
    return;
  }
  const auto& layers = Pages[static_cast<std::size_t>(CurrentPage)].Layers;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    grid.IndexCells.push_back(LampCell(index, index == CurrentLayer, layers[i].Shown == 1));
    grid.NameCells.push_back(layers[i].Name);
  }
  if (Hooks.FillLayerGrid) Hooks.FillLayerGrid(grid);
}

}  // namespace qz
