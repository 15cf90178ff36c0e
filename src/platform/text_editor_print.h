#pragma once
// The text editor's print component: lays the editor's lines out on pages
// (margins in millimetres, a header with the title, a footer with the page
// number, tabs expanded) and prints them through the dialog backend.
#include <string>

#include "platform/canvas.h"
#include "platform/component.h"

namespace platform {

class TextEditor;

class TextEditorPrint : public Component {
 public:
  explicit TextEditorPrint(Component* owner) : Component(owner) {}
  const char* ClassName() const override { return "TSynEditPrint"; }

  TextEditor* Editor = nullptr;
  std::string Title;
  int Copies = 1;
  /// Millimetres from the paper's edges; the header and footer sit inside
  /// the top and bottom margins, HeaderHeight / FooterHeight from the text.
  double MarginLeft = 25, MarginRight = 15, MarginTop = 25, MarginBottom = 25;
  double HeaderHeight = 15, FooterHeight = 15;
  TFont TextFont;
  TFont HeaderFont;
  int TabWidth = 8;

  /// The pages of the editor's text on a page of `width` x `height` device
  /// pixels at `ppi`, measured with `canvas`. 0 without an editor.
  int PageCount(Canvas& canvas, int width, int height, int ppi) const;
  /// Draws page `page` (0-based) on `canvas`.
  void DrawPage(Canvas& canvas, int page, int width, int height, int ppi) const;
  /// Prints every page through the dialog backend; false when nothing was
  /// printed (no editor, or the printer refused).
  bool Print();

 private:
  struct Layout {
    int left, top, bottom, line_height, lines_per_page;
  };
  Layout Measure(Canvas& canvas, int width, int height, int ppi) const;
  std::string Expand(const std::string& line) const;
};

}  // namespace platform
