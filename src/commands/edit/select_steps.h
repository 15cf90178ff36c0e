#pragma once
// Step helpers shared by the selection, delete, attribute and corner-editing commands.
#include <cstdint>

#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// Redraw colours (palette indices) these commands pass.
inline constexpr int kEraseColour = 17;
inline constexpr int kTrapColour = 20;
inline constexpr int kHitColour = 21;
inline constexpr int kOtherLayerColour = 23;
inline constexpr int kGroupColour = 27;
inline constexpr int kUngroupColour = 28;

/// Input declarations of these commands.
inline constexpr std::uint32_t kFreePointMask = 0x1000000;
inline constexpr std::uint32_t kPagePickMask = 0x400FFFF;
inline constexpr std::uint32_t kLayerPickMask = 0x800FFFF;
inline constexpr std::uint32_t kYesNoFlags = 0x40;

/// Draws element `index` in `colour` (with the highlight flag when asked).
void RedrawAs(TMDIChild& window, int index, int colour, bool highlight = false);
/// Hourglass on or off.
void ShowBusy(TMDIChild& window, bool busy);
/// The element, or null when `index` names none.
tgDrawBase* ElementAt(TMDIChild& window, int index);
/// A line, circle or arc (false for null).
bool IsCurve(const tgDrawBase* e);
/// A pick step that wants a line, circle or arc: true when `event` picked one;
/// any other event or element beeps and gives false.
bool TakeCurvePick(TMDIChild& window, int event);
/// Whether the element's layer on its page is shown.
bool OnShownLayer(const TMDIChild& window, const tgDrawBase& e);
/// Live and on the current page (and the current layer when `layerToo`).
bool LiveOnCurrentPage(const TMDIChild& window, int i, bool layerToo);
/// A window corner: events 2 and 3 give the entered point, event 4 the snap
/// point of the picked element; any other event beeps and gives false.
bool TakeCorner(TMDIChild& window, int event, tgDPoint& point);
/// Whether Ctrl is held in the event being handled (CurrentEventCtrl).
bool CtrlHeldAtClick(const TMDIChild& window);
/// Shows language text `id` in a message box with the main window's title and OK.
void ShowNotice(int id);
/// The main window's current line type (0-6), width (1-3) and colour (-1 AUTO).
int ChosenLineType();
int ChosenWidth();
int ChosenColor();

}  // namespace qz
