#pragma once
// The page tab of the main window's tool panel: the page information panel,
// the page and layer tool bars and the page and layer grids, and their
// handlers. Every handler works on the active drawing window through the
// document's page and layer operations, then refreshes the grids, the view,
// the undo lists and the running command.
#include <cstdint>

#include "platform/events.h"

namespace platform {
class Component;
}  // namespace platform

namespace qz {

class TMainForm;
struct PagePanelValues;

/// The grid row where a drag of the page or layer grid began (a Shift-click
/// on the index column); -1 after a refused drop.
extern std::int32_t& GridDragRow;

/// The page grid's cursor while the page-settings copy mode is on.
inline constexpr int kPageEnvCursor = 13;

// ---- grids
/// A click on cell (col, row) of the page grid; `shift` is the key state of
/// the click (Shift in column 0 starts a row drag).
void PageGridClickCell(TMainForm& form, int row, int col, platform::ShiftState shift = 0);
void LayerGridClickCell(TMainForm& form, int row, int col, platform::ShiftState shift = 0);
/// A drag over a grid is accepted only from the same grid.
bool PageGridDragOver(TMainForm& form, platform::Component* source);
bool LayerGridDragOver(TMainForm& form, platform::Component* source);
/// A row dropped at client point (x, y): moves page (layer) GridDragRow there.
void PageGridDragDrop(TMainForm& form, platform::Component* source, int x, int y);
void LayerGridDragDrop(TMainForm& form, platform::Component* source, int x, int y);

// ---- tool bars
void PageAllDispButtonClick(TMainForm& form);
void PageAllHideButtonClick(TMainForm& form);
void LayerAllDispButtonClick(TMainForm& form);
void LayerAllHideButtonClick(TMainForm& form);
void PageAddButtonClick(TMainForm& form);
void PageCopyButtonClick(TMainForm& form);
void PageDelButtonClick(TMainForm& form);
void LayerAddButtonClick(TMainForm& form);
void LayerCopylButtonClick(TMainForm& form);
void LayerDelButtonClick(TMainForm& form);

// ---- pop-up menus
void PageInsertItemClick(TMainForm& form);
/// Renames the current page (also a double click on the page grid).
void PageNameEditItemClick(TMainForm& form);
void LayeNameEditItemClick(TMainForm& form);
void PageListItemClick(TMainForm& form);
void PageEnvCopyItemClick(TMainForm& form);
void PageGridCopyItemClick(TMainForm& form);
void PageGridPasteItemClick(TMainForm& form);
void LayerGridCopyItemClick(TMainForm& form);
void LayerGridPasteItemClick(TMainForm& form);
/// The current page with its layers and elements to the page clipboard file.
void PageParCopyItemClick(TMainForm& form);
/// The page of the page clipboard file inserted in front of the current page.
void PageParPasteItemClick(TMainForm& form);

// ---- page information panel
/// Any edit in the panel enables PageUpdatingButton.
void WakuNameComboChange(TMainForm& form);
/// Proposes the dimension scale 1 / drawing scale in DimScaleCombo.
void CalcDimScaleButtonClick(TMainForm& form);
/// Stores the panel's values into the current page.
void PageUpdatingButtonClick(TMainForm& form);
/// Fills the panel from a page's values and disables PageUpdatingButton.
void ShowPagePanelValues(TMainForm& form, const PagePanelValues& values);

/// Makes the page tab's controls that the window layout leaves out (the
/// information panel's fields, the two tool bars) and connects every
/// control and menu item of the page tab to its handler. The window must
/// be built.
void InstallPageLayerPanels(TMainForm& form);

}  // namespace qz
