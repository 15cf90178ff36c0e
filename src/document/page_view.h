#pragma once
// Page view helpers below the renderer: the paper size of a page and
// fitting the current page into its window (the readers fit a drawing they
// open; the view commands fit on request).
namespace qz {

class TMDIChild;
struct tgPage;

/// Pixels per drawing millimetre at zoom 1 (one pixel is 0.28 mm).
inline constexpr double kPixelsPerMm = 3.5714285714285710887;

/// The smallest view scale: a fit reaches it only for a drawing some 10^14
/// millimetres wide, and the view history restores every scale from it up.
inline constexpr double kMinViewScale = 1e-12;

/// Truncation toward zero for pixel coordinates; values far outside any
/// screen are held to +-1e9 so that integer arithmetic on them cannot
/// overflow, and NaN gives 0. Inline: the repaint calls it for every point.
inline int Trunc(double v) {
  if (!(v > -1e9)) return v != v ? 0 : -1000000000;
  if (v > 1e9) return 1000000000;
  return static_cast<int>(v);  // the conversion truncates toward zero
}

/// Fits the current page's paper and the elements of its shown layers into
/// the window with a 2 % margin. The caller repaints.
void ZoomToFit(TMDIChild& window);
/// Paper width and height of a page in millimetres (orientation applied);
/// `margin` adds the 2.5 mm of ZoomToFit.
void PaperSize(const tgPage& page, bool margin, double& width, double& height);

}  // namespace qz
