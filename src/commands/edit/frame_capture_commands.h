#pragma once
// The page's title frame (move it, register the page as a frame file) and
// the screen capture of a window rectangle.
namespace qz {

class TMDIChild;

/// 6160: the current page's frame offset := the point given.
void MoveTitleFrameCommand(TMDIChild& window, int event);
/// 6170: writes the points, lines, circles, arcs and texts of the current
/// page, hidden layers included, as a title-frame file named by the user
/// (typed: the title-frame folder and ".WK8"; chosen: the path as it is).
void RegisterTitleFrame(TMDIChild& window, int event);
/// 6180: copies a rectangle of the drawing window as the screen shows it to
/// the clipboard, a BMP or a JPEG file, in colour or black and white.
void ScreenCaptureCommand(TMDIChild& window, int event);

/// Installs the three state functions.
void InstallFrameCaptureCommands();

}  // namespace qz
