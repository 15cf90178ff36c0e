#pragma once
// Printing and PDF from the main window: the print preview form TPrintForm
// (one sheet with every shown page, or one sheet per shown page), the
// print, multi-print and PDF actions, and InstallPrintCommands, which binds
// them to the main window's actions and buttons.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "render/print_renderer.h"
#include "render/sheet_reach.h"

namespace platform {
class Action;
class MainMenu;
class MenuItem;
class PaintBox;
class StatusBar;
class ListBox;
class Canvas;
}  // namespace platform

namespace qz {

class TMainForm;
class TMDIChild;

/// The print settings of the settings store and the main window's hide
/// buttons, as the renderer and the PDF export read them.
PrintSettings CurrentPrintSettings();

class TPrintForm : public platform::Form {
 public:
  explicit TPrintForm(platform::Component* owner);
  ~TPrintForm() override;
  const char* ClassName() const override { return "TPrintForm"; }

  platform::PaintBox* PrintPreview = nullptr;
  platform::StatusBar* StatusBar = nullptr;
  /// The strip of sheet thumbnails on the left (multi-print only).
  platform::PaintBox* ThumbnailPreview = nullptr;
  platform::MainMenu* MainMenu1 = nullptr;
  platform::MenuItem *PrintItem = nullptr, *CopiesItem = nullptr, *PrintSetup = nullptr, *ScaleItem = nullptr,
                     *SaveItem = nullptr, *ClipItem = nullptr, *MetaFileItem = nullptr, *CloseItem = nullptr;

  /// 0 one sheet with every shown page, 1 one sheet per shown page.
  std::uint8_t PrintMode = 0;
  /// The preview zoom in per cent; 0 fits the window.
  int Zoom = 0;
  /// Sheets of the preview: -1 for the one sheet of print mode, else the page.
  std::vector<int> Sheets;
  int ShownSheet = 0;
  /// True while sheets are being built (printing then refuses).
  bool Busy = false;
  std::string PrinterName;
  /// The PDF the printer set-up chose to print into instead of a printer
  /// (empty: the printer); kept for the showing it was chosen in.
  std::string PrintFile;

  void FormCreate();
  void FormShow();
  void PrintItemClick();
  /// Prints every sheet: on the chosen printer, or into `outputFile` (a
  /// UTF-8 path of a PDF) when it is given.
  void PrintSheets(const std::string& outputFile);
  void CopiesClick(platform::MenuItem* item);
  void PrintSetupClick();
  void SetZoom(int percent);
  void ClipItemClick();
  void MetaFileItemClick();
  void ShowPrinterStatus();
  /// The caption's paper, the orientation and paper of the status bar for
  /// sheet `index`: its own page's in multi-print.
  void LabelSheet(int index);
  /// Draws sheet `index` on a canvas whose units are 0.1 mm.
  void RenderSheet(platform::Canvas& canvas, int index);
  /// The paper in 0.1 mm of the page current when the form opened (of the
  /// one sheet of print mode).
  platform::TSize SheetSize() const { return sheet_; }
  /// The paper of sheet `index` in 0.1 mm: in multi-print its own page's.
  platform::TSize SheetSizeAt(int index) const;
  /// The shown sheet as the preview draws it.
  const platform::Bitmap& PreviewImage() const { return preview_; }
  /// Small images of the sheets, top to bottom in the strip (multi-print).
  const std::vector<platform::Bitmap>& Thumbnails() const { return thumbs_; }
  /// Where thumbnail `index` is drawn in the strip (its page name below it).
  platform::TRect ThumbnailRect(int index) const;
  /// The side of the square each thumbnail is fitted into: as large as
  /// the strip holds every sheet.
  int ThumbBox() const;
  /// The thumbnail at a point of the strip, or -1.
  int ThumbnailAt(int x, int y) const;
  /// Where the shown sheet is drawn in the preview area (inside its edge).
  platform::TRect PaperRect() const;
  /// Whether the drawing lands on sheet `index` (its elements as
  /// RenderSheet prints them, the title frame left out).
  SheetReach SheetReachOf(int index);
  /// What to tell when sheets hold nothing of the drawing: for the preview
  /// when any sheet misses it, for `printing` when every sheet does (then
  /// nothing is printed); empty otherwise.
  std::string OffSheetMessage(bool printing);

 private:
  void BuildPreview();
  void BuildThumbnails();
  void PaintThumbnails();
  /// The preview area: the sheet on a grey ground, framed by its edge with a
  /// shadow, so that the paper shows where it ends.
  void PaintPreview();
  TMDIChild* window_ = nullptr;
  std::vector<platform::Bitmap> thumbs_;
  std::vector<std::string> thumb_names_;
  PrintSettings settings_;
  platform::TSize sheet_{};
  int paper_ = 4, portrait_ = 1;
  platform::Bitmap preview_;
};

/// The one print form of the program (made by InstallPrintCommands).
extern TPrintForm* PrintForm;

void AcPrintExecute(TMainForm& form);
void AcMultiPrintExecute(TMainForm& form);
void AcPDFExecute(TMainForm& form);
/// The enabled state of PDF export (the action, its menu item and button):
/// on while a drawing window is open.
void AcPDFUpdate(platform::Action& action);
/// Writes the PDF of `window` to `path` (CP932), asking before replacing a
/// file, reporting a failure, and opening the result in the desktop's viewer.
/// A drawing of which nothing lands on the page's paper at its scale is
/// told so (with how to put it there), and no file is written.
void ExportPdf(TMDIChild& window, const std::string& path);
/// What opens a written PDF (the desktop's viewer; tests replace it): the
/// path (CP932) in, the reason it could not be opened out (empty when it
/// was opened).
std::function<std::string(const std::string& path)>& PdfViewerOpener();
/// The opener PdfViewerOpener starts with: the desktop's handler.
std::string OpenPdfInViewer(const std::string& path);

void InstallPrintCommands(TMainForm& form);

/// The printer's number of the paper of a page (0 A0 ... 4 A4): A3 and A4
/// by their numbers, A0-A2 by size among the printer's papers; 0xFFFF when
/// the printer has no such paper.
int PrinterPaperNumber(int paper, const platform::PrinterDescription& printer);

/// The print-preview form, made with the window before the language file
/// is read, takes its captions and menu texts from it.
void ApplyPrintFormTexts();

}  // namespace qz
