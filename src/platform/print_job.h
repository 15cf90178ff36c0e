#pragma once
// Runs a print job on a paged Qt device (a printer, or a PDF writer): sets
// the job's paper, begins a painter, and draws every page through a
// RasterCanvas, scaled to the job's units when it asks for them.
#include <functional>
#include <string>

#include "platform/dialogs.h"

class QPagedPaintDevice;

namespace platform {

/// Prints `job` on `device`; the number of pages printed, or -1 when the
/// device could not be painted on.
int RunPrintJobOn(const PrintJobRequest& job, QPagedPaintDevice& device);

class Bitmap;
class Canvas;

/// Draws with `draw` on `target` through a canvas whose units are
/// `unitsPerInch` per inch, each unit `pixelsPerUnit` pixels of the image
/// (a print preview of a sheet).
void DrawScaled(Bitmap& target, int unitsPerInch, double pixelsPerUnit,
                const std::function<void(Canvas&)>& draw);

/// Prints `job` into the PDF file at `utf8Path` (replaced); pages or -1.
int PrintJobToPdf(const PrintJobRequest& job, const std::string& utf8Path);

}  // namespace platform
