#pragma once
// The element clipboard files in the user's data folder (DataPath): "DERO8.DAT", a run of
// element records relative to a base point, and "DERO8P.DAT", one page with
// its layers and elements. They carry cut, copy and paste across drawings
// and program runs.
#include <string>
#include <vector>

namespace qz {

class TMDIChild;

inline constexpr char kClipboardFileName[] = "DERO8.DAT";
inline constexpr char kPageClipboardFileName[] = "DERO8P.DAT";

/// Writes the trapped live elements of the current page on shown layers to
/// "DERO8.DAT", relative to (bx, by). With none trapped, asks whether to take
/// all of them (No: nothing happens). With `cut`, the elements written are
/// deleted as one undo step. Returns the number of elements written (0 when
/// nothing was written).
int WriteClipboardFile(TMDIChild& doc, double bx, double by, bool cut);

/// One stroke of the outline-text and vector-font dialogs: a point (x1, y1)
/// or a line.
struct ClipboardStroke {
  bool IsPoint = false;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
/// Writes strokes as "DERO8.DAT": points and lines on page 0, layer 0, line
/// type 0, width 1, pen `pen`. False when the file cannot be written.
bool WriteStrokeClipboardFile(const std::vector<ClipboardStroke>& strokes, int pen);

/// Pastes "DERO8.DAT" at (px, py) onto the current page and layer as one
/// undo step. Returns the number of elements added; 0 with "保管要素が有りません。"
/// when the file is missing, or with a message when it is damaged (nothing
/// is added then).
int PasteClipboardFile(TMDIChild& doc, double px, double py);

/// Reads "DERO8.DAT" as the paste does, moved by (dx, dy), into `scratch`
/// (a drawing of its own), without a message, undo or drawing: the paste
/// preview shows these. Returns the number of elements, or -1 when the file
/// is missing or damaged.
int LoadClipboardElements(TMDIChild& scratch, double dx, double dy);

/// Copies the current page with its layers and live elements to "DERO8P.DAT".
/// 1, or 0 with the work-area message when the file cannot be written.
int WritePageClipboardFile(TMDIChild& doc);

/// Inserts the page of "DERO8P.DAT" at the current page's position and makes
/// it current. 1, or 0 with a message (missing or damaged file; the drawing
/// unchanged).
int ReadPageClipboardFile(TMDIChild& doc);

/// The full paths of the two files in the program folder.
std::string ClipboardFilePath();
std::string PageClipboardFilePath();

}  // namespace qz
