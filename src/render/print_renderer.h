#pragma once
// The print renderer: one sheet of a print (the current page's title frame,
// then every printable element) drawn on a canvas whose units are 0.1 mm of
// paper, x to the right and y downward from the sheet's top-left corner.
// It has its own transform, clipping and pens; every line goes through the
// dashed-line plotter, so dashes are true to paper size. Complex elements
// are expanded into the window's display list by the screen's expansions.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "render/qz_line.h"

namespace qz {

class TMDIChild;
struct tgDrawBase;

/// What printing reads of the settings and the main window's buttons; the
/// caller fills it (FillPrintSettings in the shell reads the settings store).
struct PrintSettings {
  int WidthFac = 1;     ///< radio index 0-4: ordinary lines print at width x (index + 1)
  int DimWidthFac = 0;  ///< the same for dimensions, notes and marks
  int MoveX = 0;        ///< 0.1 mm to the right
  int MoveY = 0;        ///< 0.1 mm upward
  bool ColorPrint = true;
  std::string Font = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  ///< CP932 "ＭＳ ゴシック"
  std::array<platform::TColor, 29> Palette{};  ///< filled from PaletteColor by default
  TQZLine::DashUnitArray DashUnits = {30, 10, 10, 20, 50, 10, 10, 50, 10, 10, 50, 10, 10};
  bool DimHidden = false;   ///< hide-dimensions button down
  bool TextHidden = false;  ///< hide-annotations button down
  PrintSettings();
};

/// Sheet size in 0.1 mm of a page's paper (0 A0 ... 4 A4) and orientation
/// flag (0 landscape, 1 portrait); A4 for an unknown paper.
platform::TSize SheetSizeOf(int paper, int portrait);

class PrintRenderer {
 public:
  PrintRenderer(TMDIChild& window, TQZLine& line, const PrintSettings& settings);

  // The renderer state the print form sets before every sheet.
  double ClipLeft = 0, ClipTop = 0, ClipRight = 0, ClipBottom = 0;
  double MmPerUnit = 0.1;
  double PageScale = 1.0;
  double SheetHeight = 0;

  /// Draws the title frame of the current page, then the elements (of the
  /// current page only when `currentPageOnly`).
  void PrintPage(bool currentPageOnly);

  void SetPrintPen(int pen, int lineType, int width, bool dimension);
  void ToSheet(double x, double y, double& X, double& Y) const;
  int PrintOutcode(double X, double Y) const;
  bool SheetLine(double x1, double y1, double x2, double y2);
  bool PrintPolyStep(double X, double Y, bool start);
  bool SheetCircle(double cx, double cy, double r);
  bool SheetArc(double cx, double cy, double r, double sa, double ea);
  bool PrintSegment(double x1, double y1, double x2, double y2);
  bool PrintCircle(double cx, double cy, double r);
  bool PrintArc(double cx, double cy, double r, double sa, double ea);
  void PrintEllipse(double cx, double cy, double rot, double major, double minor, double sa, double ea);
  void PrintCurve(int block, int count, bool closed);
  void PrintText(double x, double y, double angle, double size, bool slant, std::string_view text);
  void PrintTextElement(double x, double y, double angle, double size, bool slant,
                        std::string_view text, std::string_view font);
  void PrintMultiText(double x, double y, double size, std::string_view text, std::string_view font,
                      int longest, int lines, int align, bool slant);
  void PrintDrawBuf(bool dimension);
  void PrintImage(double x1, double y1, double x2, double y2, int pixelWidth, int pixelHeight,
                  std::string_view path);
  /// One element by its kind (the dispatch table of PrintPage).
  void PrintElement(const tgDrawBase& e);
  /// Whether PrintPage prints element `index`: not deleted, on a shown
  /// layer of a shown page (the current page when `currentPageOnly`), not
  /// a construction line, not hidden by the dimension or annotation button.
  bool Prints(std::int32_t index, bool currentPageOnly) const;

  /// The angle step of circles and arcs for a radius in sheet units.
  static double AngleStep(double r);

 private:
  void SetTextFont(int height, double angle, bool slant, std::string_view font);
  void DrawChars(double X, double Y, double angle, double h, std::string_view text, bool alongX, double m);
  platform::Canvas& Cv() { return *line_.Canvas; }

  TMDIChild& window_;
  TQZLine& line_;
  const PrintSettings& settings_;
  double lastX_ = 0, lastY_ = 0;
};

}  // namespace qz
