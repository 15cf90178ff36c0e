// The page tab's handlers: page information panel, page and layer tool
// bars, page and layer grids and their pop-up menus.
#include "shell/window/page_layer_panels.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/command_seams.h"
#include "document/mdi_child.h"
#include "files/clipboard_files.h"
#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/common_dialogs.h"
#include "platform/containers.h"
#include "platform/dialogs.h"
#include "platform/graphic_controls.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/numbers.h"
#include "platform/page_control.h"
#include "platform/std_controls.h"
#include "platform/string_grid.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "render/page_repaint.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_window.h"
#include "appstate/language_table.h"
#include "appstate/own_texts.h"
#include "shell/window/main_form.h"
#include "shell/window/shell_state.h"

namespace qz {

std::int32_t& GridDragRow = ShellRun().panels.GridDragRow;

namespace {

// Shift state of the last mouse press on each grid (the click event has none).
platform::ShiftState& g_page_press_shift = ShellRun().panels.g_page_press_shift;
platform::ShiftState& g_layer_press_shift = ShellRun().panels.g_layer_press_shift;

template <typename T>
T* Named(TMainForm& form, const char* name) {
  return dynamic_cast<T*>(FindMainComponent(form, name));
}

bool ButtonDown(TMainForm& form, const char* name) {
  auto* b = Named<platform::ToolButton>(form, name);
  return b && b->Down();
}

void Repaint(TMDIChild& doc, int flag) {
  if (doc.Hooks.RepaintPage) doc.Hooks.RepaintPage(doc, flag);
}

void RestartCommand(TMDIChild& doc) {
  if (doc.Hooks.CommandStep) doc.Hooks.CommandStep(doc, -1);
}

void FocusDrawing(TMDIChild& doc) {
  if (TDrawingWindow* w = DrawingWindowOf(doc)) w->PaintBox1->SetFocus();
}

// The tail of the grid clicks: restart the command outside a machining
// job, repaint, focus the drawing.
void GridTail(TMDIChild& doc) {
  if (CurrentCamMode() == 0) RestartCommand(doc);
  Repaint(doc, 0);
  FocusDrawing(doc);
}

bool Ask(TMainForm& form, int id, const char* fallback) {
  return platform::MessageBox(GetLangText(&form, id, platform::Jp(fallback)), form.TitleText,
                              platform::MB_OKCANCEL | platform::MB_ICONQUESTION) == platform::IDOK;
}

bool AskName(TMainForm& form, int id, const char* fallback, std::string& name) {
  const platform::TPoint at = platform::Screen::CursorPos();
  return platform::InputQuery(form.TitleText, GetLangText(&form, id, platform::Jp(fallback)), name, &at);
}

std::string Lamp(int image, int index) {
  char text[48];
  std::snprintf(text, sizeof text, "<IMG src=\"idx:%d\">%3d", image, index);
  return text;
}

// A number typed into a field: the whole text (blanks around allowed) must
// be a finite number.
bool ParseNumber(const std::string& text, double& value) {
  double v = 0;
  const size_t used = platform::ParseNumberPrefix(text, v);
  if (used == 0 || !std::isfinite(v)) return false;
  const char* end = text.c_str() + used;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  value = v;
  return true;
}

// "0.#####": up to five decimals without trailing zeros.
std::string FormatFiveDecimals(double v) {
  std::string s = platform::FormatFixed(v, 5);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

void SetUpdatingEnabled(TMainForm& form, bool on) {
  if (auto* b = Named<platform::Control>(form, "PageUpdatingButton")) b->SetEnabled(on);
}

// Shows all pages (layers of the current page) or only the current one.
void ShowAll(TMainForm&, bool pages, bool shown) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) {
    platform::Beep();
    return;
  }
  if (pages) {
    for (tgPage& p : doc->Pages) p.Shown = shown ? 1 : 0;
    doc->Pages[static_cast<std::size_t>(doc->CurrentPage)].Shown = 1;
  } else {
    auto& layers = doc->Pages[static_cast<std::size_t>(doc->CurrentPage)].Layers;
    for (tgLayer& l : layers) l.Shown = shown ? 1 : 0;
    layers[static_cast<std::size_t>(doc->CurrentLayer)].Shown = 1;
  }
  Repaint(*doc, 0);
  if (pages)
    doc->RefreshPageGrid();
  else
    doc->RefreshLayerGrid();
  FocusDrawing(*doc);
}

// After a change of the page structure.
void AfterPageChange(TMDIChild& doc) {
  doc.RefreshPageGrid();
  doc.RefreshLayerGrid();
  ZoomToFit(doc);
  Repaint(doc, 0);
  doc.ClearUndo();
  doc.Modified = 1;
  RestartCommand(doc);
}

// After a change of the layer structure.
void AfterLayerChange(TMDIChild& doc) {
  doc.RefreshLayerGrid();
  Repaint(doc, 0);
  doc.ClearUndo();
  doc.Modified = 1;
  RestartCommand(doc);
}

void EndEnvCopyMode(TMainForm& form) {
  if (form.PageGrid) form.PageGrid->SetCursor(platform::crDefault);
}

bool EnvCopyMode(TMainForm& form) { return form.PageGrid && form.PageGrid->Cursor() == kPageEnvCursor; }

// Renames the current page or layer from the grid's selected row.
void Rename(TMainForm& form, bool page) {
  TMDIChild* doc = ActiveDrawingWindow();
  platform::StringGrid* grid = page ? form.PageGrid : form.LayerGrid;
  if (!doc || !grid) {
    platform::Beep();
    return;
  }
  std::string name = grid->Cells(1, grid->Row());
  if (!(page ? AskName(form, 0x12211, "ページ名を編集して下さい", name)
             : AskName(form, 0x12401, "レイヤ名を編集して下さい", name)))
    return;
  tgPage& p = doc->Pages[static_cast<std::size_t>(doc->CurrentPage)];
  std::string& current = page ? p.Name : p.Layers[static_cast<std::size_t>(doc->CurrentLayer)].Name;
  if (name == current) return;
  grid->SetCells(1, grid->Row(), name);
  current = name;
  doc->Modified = 1;
}

void CopyName(platform::StringGrid* grid) {
  if (!ActiveDrawingWindow() || !grid) return;
  platform::Clipboard().SetText(grid->Cells(1, grid->Row()));
}

void PasteName(platform::StringGrid* grid, bool page) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc || !grid) return;
  // Without text on the clipboard nothing changes.
  if (!platform::Clipboard().HasText()) return;
  std::string text = platform::Clipboard().Text();
  // At most 254 characters, never cutting a double-byte character.
  std::size_t bytes = 0;
  for (int chars = 0; bytes < text.size() && chars < 254; ++chars)
    bytes += (platform::IsLeadByte(static_cast<unsigned char>(text[bytes])) && bytes + 1 < text.size()) ? 2 : 1;
  text.resize(bytes);
  grid->SetCells(1, grid->Row(), text);
  tgPage& p = doc->Pages[static_cast<std::size_t>(doc->CurrentPage)];
  (page ? p.Name : p.Layers[static_cast<std::size_t>(doc->CurrentLayer)].Name) = text;
  doc->Modified = 1;
}

// The row a drop at client point (x, y) names, or -1.
int DropRow(platform::StringGrid& grid, int x, int y) {
  int col = -1, row = -1;
  grid.MouseToCell(x, y, col, row);
  return row;
}

}  // namespace

// ---- grids ------------------------------------------------------------------

void PageGridClickCell(TMainForm& form, int row, int col, platform::ShiftState shift) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) {
    EndEnvCopyMode(form);
    return;
  }
  if (form.MovieRunning) {
    platform::Beep();
    return;
  }
  if (row < 0 || row >= doc->PageCount()) return;
  const auto r = static_cast<std::size_t>(row);
  platform::StringGrid* grid = form.PageGrid;
  if (col == 0) {
    if (EnvCopyMode(form)) {
      if (row == doc->CurrentPage) {
        platform::Beep();
        EndEnvCopyMode(form);
        return;
      }
      tgPage& to = doc->Pages[static_cast<std::size_t>(doc->CurrentPage)];
      const tgPage& from = doc->Pages[r];
      to.Paper = from.Paper;
      to.Orientation = from.Orientation;
      to.FrameX = from.FrameX;
      to.FrameY = from.FrameY;
      to.DrawScale = from.DrawScale;
      to.DimScale = from.DimScale;
      to.FrameFile = from.FrameFile;
      // A change of the drawing: Save is offered and closing asks, as
      // after storing the same values with PageUpdatingButton.
      doc->Modified = 1;
      doc->ShowPageProperties();
      EndEnvCopyMode(form);
      GridTail(*doc);
      return;
    }
    if (shift & platform::ssShift) {
      GridDragRow = row;
      if (grid && doc->PageCount() > 0) grid->BeginDrag(false, 1);
      GridTail(*doc);
      return;
    }
    if (row == doc->CurrentPage) return;
    tgPage& page = doc->Pages[r];
    page.Shown = page.Shown ? 0 : 1;
    if (grid) grid->SetCells(0, row, Lamp(page.Shown ? 1 : 0, row));
    GridTail(*doc);
    return;
  }
  if (col == 1) {
    if (EnvCopyMode(form)) {
      platform::Beep();
      EndEnvCopyMode(form);
      return;
    }
    if (row == doc->CurrentPage) return;
    const std::int32_t old = doc->CurrentPage;
    const bool keep = ButtonDown(form, "PageNextShowCheck");
    doc->Pages[static_cast<std::size_t>(old)].Shown = keep ? 1 : 0;
    if (grid) {
      grid->SetCells(0, old, Lamp(keep ? 1 : 0, old));
      grid->SetCells(0, row, Lamp(2, row));
    }
    doc->CurrentPage = row;
    doc->Pages[r].Shown = 1;
    doc->CurrentLayer = 0;
    for (tgLayer& l : doc->Pages[r].Layers) l.Shown = 1;
    doc->RefreshLayerGrid();
    if (ButtonDown(form, "AutoScalePage")) ZoomToFit(*doc);
    doc->ClearUndo();
    for (std::int32_t i = 0; i < doc->ElementCount; ++i) doc->Elements[static_cast<std::size_t>(i)].Trapped = 0;
    doc->ShowPageProperties();
    GridTail(*doc);
    return;
  }
  GridTail(*doc);
}

void LayerGridClickCell(TMainForm& form, int row, int col, platform::ShiftState shift) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) return;
  if (form.MovieRunning) {
    platform::Beep();
    return;
  }
  auto& layers = doc->Pages[static_cast<std::size_t>(doc->CurrentPage)].Layers;
  if (row < 0 || row >= static_cast<int>(layers.size())) return;
  platform::StringGrid* grid = form.LayerGrid;
  if (col == 0) {
    if (shift & platform::ssShift) {
      GridDragRow = row;
      if (grid && !layers.empty()) grid->BeginDrag(false, 1);
      GridTail(*doc);
      return;
    }
    if (row == doc->CurrentLayer) return;
    tgLayer& layer = layers[static_cast<std::size_t>(row)];
    layer.Shown = layer.Shown ? 0 : 1;
    if (grid) grid->SetCells(0, row, Lamp(layer.Shown ? 1 : 0, row));
    GridTail(*doc);
    return;
  }
  if (col == 1) {
    if (row == doc->CurrentLayer) return;
    const std::int32_t old = doc->CurrentLayer;
    const bool keep = ButtonDown(form, "LayerNextShowCheck");
    layers[static_cast<std::size_t>(old)].Shown = keep ? 1 : 0;
    if (grid) {
      grid->SetCells(0, old, Lamp(keep ? 1 : 0, old));
      grid->SetCells(0, row, Lamp(2, row));
    }
    layers[static_cast<std::size_t>(row)].Shown = 1;
    doc->CurrentLayer = row;
    GridTail(*doc);
    return;
  }
  GridTail(*doc);
}

bool PageGridDragOver(TMainForm& form, platform::Component* source) {
  return source && source == form.PageGrid;
}

bool LayerGridDragOver(TMainForm& form, platform::Component* source) {
  return source && source == form.LayerGrid;
}

void PageGridDragDrop(TMainForm& form, platform::Component* source, int x, int y) {
  TMDIChild* doc = ActiveDrawingWindow();
  const int row = (doc && form.PageGrid) ? DropRow(*form.PageGrid, x, y) : -1;
  if (!doc || source != form.PageGrid || row < 0 || row >= doc->PageCount() || row == GridDragRow ||
      GridDragRow < 0 || GridDragRow >= doc->PageCount()) {
    platform::Beep();
    GridDragRow = -1;
    return;
  }
  doc->MovePage(GridDragRow, row);
  doc->RefreshPageGrid();
  doc->RefreshLayerGrid();
  if (ButtonDown(form, "AutoScalePage")) ZoomToFit(*doc);
  Repaint(*doc, 0);
  doc->ClearUndo();
  if (CurrentCamMode() == 0) RestartCommand(*doc);
}

void LayerGridDragDrop(TMainForm& form, platform::Component* source, int x, int y) {
  TMDIChild* doc = ActiveDrawingWindow();
  const int row = (doc && form.LayerGrid) ? DropRow(*form.LayerGrid, x, y) : -1;
  if (!doc || source != form.LayerGrid || row < 0 || row >= doc->LayerCount() || row == GridDragRow ||
      GridDragRow < 0 || GridDragRow >= doc->LayerCount()) {
    platform::Beep();
    GridDragRow = -1;
    return;
  }
  doc->MoveLayer(GridDragRow, row);
  doc->RefreshLayerGrid();
  Repaint(*doc, 0);
  doc->ClearUndo();
  if (CurrentCamMode() == 0) RestartCommand(*doc);
}

// ---- tool bars --------------------------------------------------------------

void PageAllDispButtonClick(TMainForm& form) { ShowAll(form, true, true); }
void PageAllHideButtonClick(TMainForm& form) { ShowAll(form, true, false); }
void LayerAllDispButtonClick(TMainForm& form) { ShowAll(form, false, true); }
void LayerAllHideButtonClick(TMainForm& form) { ShowAll(form, false, false); }

void PageAddButtonClick(TMainForm& form) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) {
    platform::Beep();
    return;
  }
  std::string name = "Page" + std::to_string(doc->PageCount());
  if (!AskName(form, 0x12111, "ページを追加しますか？", name)) return;
  doc->CurrentPage = doc->AddPage(name);
  doc->CurrentLayer = 0;
  AfterPageChange(*doc);
}

void PageInsertItemClick(TMainForm& form) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) {
    platform::Beep();
    return;
  }
  std::string name = "Page" + std::to_string(doc->CurrentPage);
  if (!AskName(form, 0x12201, "ページを挿入しますか？", name)) return;
  const std::int32_t n = doc->AddPage(name);
  doc->MovePage(n, doc->CurrentPage);
  doc->CurrentLayer = 0;
  AfterPageChange(*doc);
}

void PageCopyButtonClick(TMainForm& form) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) {
    platform::Beep();
    return;
  }
  if (!Ask(form, 0x12101, "ページをコピーしますか？")) return;
  platform::Screen::SetCursor(platform::crHourGlass);
  const std::int32_t source = doc->CurrentPage;
  const std::int32_t n = doc->CopyPage(source);
  if (n < 0) {
    platform::Screen::SetCursor(platform::crDefault);
    return;
  }
  doc->CurrentPage = n;
  doc->CurrentLayer = 0;
  doc->Pages[static_cast<std::size_t>(source)].Shown = 0;
  AfterPageChange(*doc);
  platform::Screen::SetCursor(platform::crDefault);
}

void PageDelButtonClick(TMainForm& form) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) {
    platform::Beep();
    return;
  }
  if (doc->PageCount() < 2) {
    platform::MessageBox(GetLangText(&form, 0x12121, platform::Jp("最低１ページは必要です")), form.TitleText,
                         platform::MB_OK | platform::MB_ICONSTOP);
    return;
  }
  if (!Ask(form, 0x12122, "現ページを削除しますか？")) return;
  if (!doc->DeletePage(doc->CurrentPage)) return;
  doc->CurrentLayer = 0;
  AfterPageChange(*doc);
}

void LayerAddButtonClick(TMainForm& form) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) {
    platform::Beep();
    return;
  }
  std::string name = "Layer" + std::to_string(doc->LayerCount());
  if (!AskName(form, 0x12311, "レイヤを追加しますか？", name)) return;
  doc->CurrentLayer = doc->AddLayer(name);
  AfterLayerChange(*doc);
}

void LayerCopylButtonClick(TMainForm& form) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) {
    platform::Beep();
    return;
  }
  if (!Ask(form, 0x12301, "レイヤをコピーしますか？")) return;
  doc->CopyLayer();
  AfterLayerChange(*doc);
}

void LayerDelButtonClick(TMainForm& form) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) {
    platform::Beep();
    return;
  }
  if (doc->LayerCount() < 2) {
    platform::MessageBox(GetLangText(&form, 0x12321, platform::Jp("最低１レイヤは必要です")), form.TitleText,
                         platform::MB_OK | platform::MB_ICONSTOP);
    return;
  }
  if (!Ask(form, 0x12322, "現レイヤを削除しますか？")) return;
  if (!doc->DeleteLayer(doc->CurrentLayer)) return;
  // The layer movie plays the layers as they were: it ends after its frame.
  form.MovieRunning = 0;
  AfterLayerChange(*doc);
}

// ---- pop-up menus -----------------------------------------------------------

void PageNameEditItemClick(TMainForm& form) { Rename(form, true); }
void LayeNameEditItemClick(TMainForm& form) { Rename(form, false); }

void PageListItemClick(TMainForm& form) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) {
    platform::Beep();
    return;
  }
  doc->ListPages();
  if (form.ToolPanelTabs && form.ToolPanelTabs->PageCount() > 2)
    form.ToolPanelTabs->SetActivePage(form.ToolPanelTabs->Pages(2));
}

void PageEnvCopyItemClick(TMainForm& form) {
  if (!ActiveDrawingWindow()) {
    platform::Beep();
    return;
  }
  if (form.PageGrid) form.PageGrid->SetCursor(EnvCopyMode(form) ? platform::crDefault : kPageEnvCursor);
}

void PageGridCopyItemClick(TMainForm& form) { CopyName(form.PageGrid); }
void PageGridPasteItemClick(TMainForm& form) { PasteName(form.PageGrid, true); }
void LayerGridCopyItemClick(TMainForm& form) { CopyName(form.LayerGrid); }
void LayerGridPasteItemClick(TMainForm& form) { PasteName(form.LayerGrid, false); }

void PageParCopyItemClick(TMainForm&) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) {
    platform::Beep();
    return;
  }
  WritePageClipboardFile(*doc);
}

void PageParPasteItemClick(TMainForm&) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) {
    platform::Beep();
    return;
  }
  if (!ReadPageClipboardFile(*doc)) return;
  doc->RefreshPageGrid();
  doc->RefreshLayerGrid();
  Repaint(*doc, 0);
}

// ---- page information panel -------------------------------------------------

void WakuNameComboChange(TMainForm& form) { SetUpdatingEnabled(form, true); }

void CalcDimScaleButtonClick(TMainForm& form) {
  auto* drawScale = Named<platform::ComboBox>(form, "DrawScaleCombo");
  auto* dimScale = Named<platform::ComboBox>(form, "DimScaleCombo");
  if (!drawScale || !dimScale) return;
  double v = 1.0;
  if (!ParseNumber(drawScale->Text(), v)) v = 1.0;
  if (v < 0.00001 || v > 10000) {
    platform::Beep();
    platform::MessageBox(platform::Jp("入力されている図面倍率の値が範囲外です。"), form.TitleText,
                         platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  const double d = 1.0 / v;
  const auto n = static_cast<long long>(d * 100000);
  std::string t = FormatFiveDecimals(static_cast<double>(n) * 0.00001);
  const std::size_t at = t.find(".0000");
  if (at != std::string::npos) t.erase(at, 6);
  dimScale->SetText(t);
  SetUpdatingEnabled(form, true);
}

void PageUpdatingButtonClick(TMainForm& form) {
  TMDIChild* doc = ActiveDrawingWindow();
  if (!doc) {
    SetUpdatingEnabled(form, false);
    form.SetFocus();
    return;
  }
  tgPage& page = doc->Pages[static_cast<std::size_t>(doc->CurrentPage)];
  if (auto* r = Named<platform::RadioGroup>(form, "PaperSizeRadio"))
    page.Paper = static_cast<std::uint8_t>(std::max(0, r->ItemIndex()));
  if (auto* r = Named<platform::RadioGroup>(form, "PaperDirctionRadio"))
    page.Orientation = static_cast<std::uint8_t>(std::max(0, r->ItemIndex()));
  if (form.WakuNameCombo) page.FrameFile = form.WakuNameCombo->Text();
  const std::pair<const char*, double*> fields[] = {{"WakuX", &page.FrameX},
                                                     {"WakuY", &page.FrameY},
                                                     {"DrawScaleCombo", &page.DrawScale},
                                                     {"DimScaleCombo", &page.DimScale}};
  for (const auto& [name, target] : fields) {
    auto* c = Named<platform::Control>(form, name);
    double v = 0;
    if (!c || !ParseNumber(c->Text(), v)) {
      platform::Beep();
      break;
    }
    *target = v;
  }
  doc->Modified = 1;
  doc->RefreshPageGrid();
  SetUpdatingEnabled(form, false);
  Repaint(*doc, 1);
  FocusDrawing(*doc);
}

void ShowPagePanelValues(TMainForm& form, const PagePanelValues& v) {
  if (auto* r = Named<platform::RadioGroup>(form, "PaperSizeRadio")) r->SetItemIndex(v.PaperIndex);
  if (auto* r = Named<platform::RadioGroup>(form, "PaperDirctionRadio")) r->SetItemIndex(v.OrientationIndex);
  if (form.WakuNameCombo) form.WakuNameCombo->SetText(v.FrameFile);
  const std::pair<const char*, const std::string*> fields[] = {{"WakuX", &v.FrameX},
                                                                {"WakuY", &v.FrameY},
                                                                {"DrawScaleCombo", &v.DrawScale},
                                                                {"DimScaleCombo", &v.DimScale}};
  for (const auto& [name, text] : fields)
    if (auto* c = Named<platform::Control>(form, name)) c->SetText(*text);
  SetUpdatingEnabled(form, false);
}

// ---- wiring -----------------------------------------------------------------

void InstallPageLayerPanels(TMainForm& form) {
  if (!form.WindowBuilt() || !form.PageGrid || !form.LayerGrid) return;
  TMainForm* f = &form;
  platform::Control* info = Named<platform::Control>(form, "PageInfoPanel");
  if (info) info->SetHeight(216);

  // Information panel fields.
  // Items in CP932.
  auto radio = [&](const char* name, std::initializer_list<std::string> items, int columns, int index, int y) {
    auto* r = Named<platform::RadioGroup>(form, name);
    if (!r) {
      r = new platform::RadioGroup(&form);
      r->SetName(name);
      for (const std::string& item : items) r->Items().Add(item);
      r->SetColumns(columns);
      r->SetItemIndex(index);
      r->SetBounds(4, y, 256, 36);
      if (info) r->SetParent(info);
    }
    r->OnClick = [f](platform::Component*) { WakuNameComboChange(*f); };
  };
  radio("PaperSizeRadio", {"A0", "A1", "A2", "A3", "A4"}, 5, 4, 4);
  radio("PaperDirctionRadio", {OwnLangText(0xF10010, "横　　"), OwnLangText(0xF10020, "縦")}, 2, 1, 42);
  if (form.WakuNameCombo) {
    form.WakuNameCombo->SetBounds(4, 82, 180, 22);
    form.WakuNameCombo->OnChange = [f](platform::Component*) { WakuNameComboChange(*f); };
  }
  auto edit = [&](const char* name, int x, int y) {
    auto* e = Named<platform::Edit>(form, name);
    if (!e) {
      e = new platform::Edit(&form);
      e->SetName(name);
      e->SetBounds(x, y, 60, 22);
      if (info) e->SetParent(info);
    }
    e->OnChange = [f](platform::Component*) { WakuNameComboChange(*f); };
  };
  edit("WakuX", 4, 108);
  edit("WakuY", 70, 108);
  auto combo = [&](const char* name, std::initializer_list<const char*> items, int x) {
    auto* c = Named<platform::ComboBox>(form, name);
    if (!c) {
      c = new platform::ComboBox(&form);
      c->SetName(name);
      for (const char* item : items) c->Items().Add(item);
      c->SetBounds(x, 134, 80, 22);  // room for "0.33333" beside the drop button
      if (info) c->SetParent(info);
    }
    c->OnChange = [f](platform::Component*) { WakuNameComboChange(*f); };
  };
  combo("DrawScaleCombo", {"0.01", "0.025", "0.05", "0.1", "0.2", "0.25", "0.33333", "0.5", "0.75", "1.0",
                           "2.0", "3.0", "5.0", "10.0", "20.0", "50.0"}, 4);
  combo("DimScaleCombo", {"20.0", "10.0", "5.0", "4.0", "3.0", "2.0", "1.0", "0.66666", "0.5", "0.2", "0.1",
                          "0.05", "0.01"}, 88);
  // Tool bars: the page bar at the foot of the information panel, the layer
  // bar between the two grids.
  auto bar = [&](const char* name, platform::Control* parent, platform::Align align) {
    auto* b = Named<platform::ToolBar>(form, name);
    if (!b) {
      b = new platform::ToolBar(&form);
      b->SetName(name);
      b->SetParent(parent);
      b->SetButtonSize(23, 24);
      b->SetHeight(26);
      b->SetAlign(align);
    }
    return b;
  };
  platform::ToolBar* pageBar = bar("PageToolBar", info ? info : form.Panel6, platform::Align::alBottom);
  platform::ToolBar* layerBar = bar("LayerToolBar", form.Panel6, platform::Align::alTop);
  auto tool = [&](platform::ToolBar* parent, const char* name, void (*run)(TMainForm&), bool check, bool down) {
    auto* b = Named<platform::ToolButton>(form, name);
    if (!b) {
      b = new platform::ToolButton(&form);
      b->SetName(name);
      if (check) {
        b->SetStyle(platform::ToolButtonStyle::tbsCheck);
        b->SetDown(down);
      }
    }
    if (!b->Parent()) b->SetParent(parent);
    b->SetEnabled(true);
    if (run) b->OnClick = [f, run](platform::Component*) { run(*f); };
    return b;
  };
  // The panel's two buttons sit on a small bar of their own.
  platform::ToolBar* infoBar = bar("PageInfoToolBar", info ? info : form.Panel6, platform::Align::alNone);
  infoBar->SetBounds(4, 158, 256, 26);
  tool(infoBar, "CalcDimScaleButton", &CalcDimScaleButtonClick, false, false);
  tool(infoBar, "PageUpdatingButton", &PageUpdatingButtonClick, false, false)->SetEnabled(false);
  tool(pageBar, "PageCopyButton", &PageCopyButtonClick, false, false);
  tool(pageBar, "PageAddButton", &PageAddButtonClick, false, false);
  tool(pageBar, "PageDelButton", &PageDelButtonClick, false, false);
  tool(pageBar, "PageNextShowCheck", nullptr, true, false);
  tool(pageBar, "PageAllDispButton", &PageAllDispButtonClick, false, false);
  tool(pageBar, "PageAllHideButton", &PageAllHideButtonClick, false, false);
  tool(pageBar, "BackPageColorCheck", nullptr, true, false);
  tool(pageBar, "AutoScalePage", nullptr, true, true);
  tool(layerBar, "LayerCopylButton", &LayerCopylButtonClick, false, false);
  tool(layerBar, "LayerAddButton", &LayerAddButtonClick, false, false);
  tool(layerBar, "LayerDelButton", &LayerDelButtonClick, false, false);
  tool(layerBar, "LayerNextShowCheck", nullptr, true, false);
  tool(layerBar, "LayerAllDispButton", &LayerAllDispButtonClick, false, false);
  tool(layerBar, "LayerAllHideButton", &LayerAllHideButtonClick, false, false);
  tool(layerBar, "BackLayerColorCheck", nullptr, true, false);
  // The layer bar sits below the page grid: both are top-aligned, in order.
  form.LayerGrid->SetAlign(platform::Align::alClient);

  // The grids.
  for (platform::StringGrid* grid : {form.PageGrid, form.LayerGrid}) {
    grid->SetColWidths(0, 50);
    grid->SetColWidths(1, 500);
    grid->SetDefaultRowHeight(21);
  }
  form.PageGrid->OnMouseDown = [](platform::Component*, platform::MouseButton, platform::ShiftState s, int, int) {
    g_page_press_shift = s;
  };
  form.LayerGrid->OnMouseDown = [](platform::Component*, platform::MouseButton, platform::ShiftState s, int, int) {
    g_layer_press_shift = s;
  };
  form.PageGrid->OnClickCell = [f](platform::Component*, int row, int col) {
    PageGridClickCell(*f, row, col, g_page_press_shift);
  };
  form.LayerGrid->OnClickCell = [f](platform::Component*, int row, int col) {
    LayerGridClickCell(*f, row, col, g_layer_press_shift);
  };
  form.PageGrid->OnDblClick = [f](platform::Component*) { PageNameEditItemClick(*f); };
  form.LayerGrid->OnDblClick = [f](platform::Component*) { LayeNameEditItemClick(*f); };
  form.PageGrid->OnDragOver = [f](platform::Component*, platform::Component* source, int, int,
                                  platform::DragState, bool& accept) { accept = PageGridDragOver(*f, source); };
  form.LayerGrid->OnDragOver = [f](platform::Component*, platform::Component* source, int, int,
                                   platform::DragState, bool& accept) { accept = LayerGridDragOver(*f, source); };
  form.PageGrid->OnDragDrop = [f](platform::Component*, platform::Component* source, int x, int y) {
    PageGridDragDrop(*f, source, x, y);
  };
  form.LayerGrid->OnDragDrop = [f](platform::Component*, platform::Component* source, int x, int y) {
    LayerGridDragDrop(*f, source, x, y);
  };

  // Pop-up menus.
  auto item = [&](const char* name, void (*run)(TMainForm&)) {
    auto* m = Named<platform::MenuItem>(form, name);
    if (!m) return;
    m->OnClick = [f, run](platform::Component*) { run(*f); };
    m->SetEnabled(true);
  };
  item("PageInsertItem", &PageInsertItemClick);
  item("PageNameEditItem", &PageNameEditItemClick);
  item("PageListItem", &PageListItemClick);
  item("PageEnvCopyItem", &PageEnvCopyItemClick);
  item("PageGridCopyItem", &PageGridCopyItemClick);
  item("PageGridPasteItem", &PageGridPasteItemClick);
  item("PageParCopyItem", &PageParCopyItemClick);
  item("PageParPasteItem", &PageParPasteItemClick);
  item("LayeNameEditItem", &LayeNameEditItemClick);
  item("LayerGridCopyItem", &LayerGridCopyItemClick);
  item("LayerGridPasteItem", &LayerGridPasteItemClick);
  if (auto* menu = Named<platform::PopupMenu>(form, "PageGridMenu")) form.PageGrid->SetPopupMenu(menu);
  if (auto* menu = Named<platform::PopupMenu>(form, "LayerGridMenu")) form.LayerGrid->SetPopupMenu(menu);
}

}  // namespace qz
