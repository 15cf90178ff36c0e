#pragma once
// The view after a drawing was imported: the drawing itself fills the
// window, wherever it lies and however small it is beside the page's paper.
namespace qz {

class TMDIChild;

/// Fits the extents of the current page's shown elements alone (the same
/// extents as ZoomToFit, without the paper) into the window with a 2 %
/// margin; ZoomToFit when the page has nothing to fit. A window without a
/// size yet keeps its view. The caller repaints.
void ZoomToImportedDrawing(TMDIChild& window);

}  // namespace qz
