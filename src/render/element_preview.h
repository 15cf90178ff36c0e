#pragma once
// Element previews: a whole element drawn in XOR at the cursor while a
// command places or moves it (symbols, dimensions, texts and annotations,
// the element clipboard being pasted). Same event bits and frame as the
// rubber bands of rubber_band.h (modes 18 to 22).
#include <string>

namespace qz {

class TMDIChild;

/// The symbol file name the symbol-placing command holds; RubberSymbol
/// copies it when it starts.
extern std::string PlaceSymbolName;

void RubberDimMove(TMDIChild& window, double x, double y, int index, int events);      // 18
void RubberTextMove(TMDIChild& window, double x, double y, int index, int events);     // 19
void RubberSymbol(TMDIChild& window, double x, double y, double angle, double scale,
                  int events);                                                         // 20
void RubberSymbolMove(TMDIChild& window, double x, double y, int index, int events);   // 21
void RubberPaste(TMDIChild& window, double x, double y, int events);                   // 22

/// Draws the element clipboard file "DERO8.DAT" displaced by (dx, dy) in
/// the preview colour; a missing file draws nothing.
void DrawClipboardPreview(TMDIChild& window, double dx, double dy);

}  // namespace qz
