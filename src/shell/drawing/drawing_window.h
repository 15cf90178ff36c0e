#pragma once
// TDrawingWindow: the form that shows one drawing. An MDI child of the main
// window hosting a TMDIChild document, a client-aligned paint box whose
// canvas is the renderer's window canvas (ScreenRenderer), and the
// document's DrawingInput, to which the paint box's mouse, wheel and key
// events go. The document's CommandStep hook is the command protocol's
// CommandStep. The form's events are the drawing window's create, show,
// activate, deactivate, resize, paint, close-query, close and destroy
// handlers.
#include <memory>
#include <string>

#include "platform/bitmap.h"
#include "platform/events.h"
#include "platform/form.h"

namespace platform {
class PaintBox;
}  // namespace platform

namespace qz {

class TMDIChild;
class DrawingInput;
class ScreenRenderer;

class TDrawingWindow : public platform::Form {
 public:
  /// Creates the drawing window as an MDI child of the main window (the
  /// MDI frame) with an empty drawing; the create handler has run: one page
  /// of one layer, the current command started, the window registered with
  /// the main window's controls as the active drawing.
  explicit TDrawingWindow(platform::Component* owner = nullptr);
  ~TDrawingWindow() override;
  const char* ClassName() const override { return "TMDIChild"; }

  TMDIChild& Document() { return *document_; }
  DrawingInput& Input() { return *input_; }
  ScreenRenderer& Renderer() { return *renderer_; }
  platform::PaintBox* PaintBox1 = nullptr;

  // ---- the form's handlers
  void FormShow();
  void FormActivate();
  void FormDeactivate();
  /// Clip rectangle (1, 0, width - 1, height - 1), view centre, repaint
  /// requested, the main window's ScreenResized set.
  void FormResize();
  /// Repaints the page straight onto the window's canvas.
  void FormPaint();
  /// Refuses while the layer movie plays, a script runs or a machining job
  /// is open; asks to save a changed drawing (Yes writes it, Cancel keeps
  /// the window).
  void FormCloseQuery(bool& canClose);
  /// Clears the main window's page and layer grids when this is the last
  /// drawing, empties the undo history and frees the window.
  void FormClose();

  /// The window's caption and the document's file path together, both as
  /// DrawingPath(path).
  void SetPath(const std::string& path);

  /// The drawing is new (File > New) or came from another format, and has
  /// not been saved since: its caption names a file it was never written
  /// to, so a file of that name is another drawing.
  bool NeverSaved = false;

 private:
  /// Follows the paint box's canvas (the widgetset replaces the headless one).
  void UseCurrentCanvas();
  std::unique_ptr<TMDIChild> document_;
  std::unique_ptr<DrawingInput> input_;
  std::unique_ptr<ScreenRenderer> renderer_;
  /// The window's surface while no widgetset gives the paint box one.
  platform::Bitmap headless_surface_;
  /// Where the mouse last moved over the window (client pixels).
  platform::TPoint last_mouse_{};
};

/// A drawing's path with "/" between its folders (each "\" separator
/// mapped, second bytes of double-byte characters kept): what a drawing
/// window's caption shows.
std::string DrawingPath(const std::string& path);

/// The drawing window that shows `document`, or null.
TDrawingWindow* DrawingWindowOf(const TMDIChild& document);

/// Creates a drawing window with caption `path` and shows it; returns 1, or
/// 0 when it cannot be made (nothing stays).
int NewChildWindow(const std::string& path);

/// While one lives, a window being made, shown and filled from a file does
/// not restart the running command at each of these steps: the command
/// starts once, on the active drawing, when the last one goes. (A command
/// whose first step is a dialog asks once for the drawing, not once a step.)
class OpeningWindow {
 public:
  OpeningWindow();
  ~OpeningWindow();
  OpeningWindow(const OpeningWindow&) = delete;
  OpeningWindow& operator=(const OpeningWindow&) = delete;
};

}  // namespace qz
