#pragma once
// The view of a drawing window after an import. The import runs before the
// window manager has given a new window its size, so the window fits the
// drawing again whenever its size changes while the view is still the one
// the import gave.
namespace qz {

class TMDIChild;

/// ZoomToImportedDrawing, remembered for the window so that a later size
/// of it fits the drawing again, until the view is changed otherwise.
void FitImportedDrawing(TMDIChild& doc);

}  // namespace qz
