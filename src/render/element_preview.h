#pragma once
// Element previews: a whole element drawn in XOR at the cursor while a
// command places or moves it (symbols, dimensions, texts and annotations,
// the element clipboard being pasted). Same event bits and frame as the
// rubber bands of rubber_band.h (modes 18 to 23).
#include <functional>
#include <string>

#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// The symbol file name the symbol-placing command holds; RubberSymbol
/// copies it when it starts.
extern std::string PlaceSymbolName;
/// Forgets the symbol name (the program's start).
void ResetElementPreviewRun();

void RubberDimMove(TMDIChild& window, double x, double y, int index, int events);      // 18
void RubberTextMove(TMDIChild& window, double x, double y, int index, int events);     // 19
void RubberSymbol(TMDIChild& window, double x, double y, double angle, double scale,
                  int events);                                                         // 20
void RubberSymbolMove(TMDIChild& window, double x, double y, int index, int events);   // 21
void RubberPaste(TMDIChild& window, double x, double y, int events);                   // 22

/// What a dimension command in its placement step would add with the
/// cursor at (x, y): the record (kind, values, flags) and its value text;
/// false where it would add nothing.
using DimPlacement =
    std::function<bool(TMDIChild& window, double x, double y, tgDrawBase& record, std::string& text)>;
/// Preview mode 23: the dimension `placement` gives for the cursor, drawn
/// in XOR as it will be placed. Starts the mode (the placement is kept
/// until the next start).
void StartDimPlacement(TMDIChild& window, DimPlacement placement);
/// The same for a dimension with three strings (a coordinate dimension's
/// labels are its second and third).
using DimPlacementTexts = std::function<bool(TMDIChild& window, double x, double y, tgDrawBase& record,
                                             std::string& s1, std::string& s2, std::string& s3)>;
void StartDimPlacement(TMDIChild& window, DimPlacementTexts placement);
void RubberDimPlace(TMDIChild& window, double x, double y, int events);                // 23

/// Draws the element clipboard file "DERO8.DAT" displaced by (dx, dy) in
/// the preview colour; a missing file draws nothing.
void DrawClipboardPreview(TMDIChild& window, double dx, double dy);

}  // namespace qz
