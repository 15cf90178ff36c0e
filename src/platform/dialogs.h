#pragma once
// Message boxes, beeps, modal forms and the common dialogs. Callers ask
// through these functions; the answer comes from the installed dialog
// backend: the Qt widgetset when a window system runs, otherwise the headless
// responder, which tests drive (queue answers, read what was shown).
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"
#include "platform/events.h"
#include "platform/font_spec.h"

namespace platform {

class Form;

// Button sets, icons and default-button flags, combined with '|'.
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_BUTTONMASK = 0xF,
  MB_ICONHAND = 0x10,
  MB_ICONERROR = 0x10,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONWARNING = 0x30,
  MB_ICONASTERISK = 0x40,
  MB_ICONINFORMATION = 0x40,
  MB_ICONMASK = 0xF0,
  MB_DEFBUTTON1 = 0x000,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
};

// Answers of a message box.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// One message box as it was asked for; texts are CP932.
struct MessageBoxRequest {
  std::string text;
  std::string caption;
  unsigned flags = MB_OK;
  /// When not empty, the box has one more button with this caption, which
  /// answers IDABORT (a running script's boxes offer to stop it so).
  std::string abort_caption;
};

/// The answer a box gets when nobody chooses: its default button
/// (MB_DEFBUTTONn of its button set).
int DefaultAnswer(unsigned flags);

class Canvas;

/// A picture beside a file dialog that follows the selection (the CAD open
/// dialog's drawing preview). The dialog makes itself wider by
/// kSidePreviewExtra pixels and shows the pane at its right edge,
/// kSidePreviewWidth wide and kSidePreviewShorter pixels less tall than
/// the dialog window.
class FilePreviewPane {
 public:
  static constexpr int kSidePreviewExtra = 300;
  static constexpr int kSidePreviewWidth = 292;
  static constexpr int kSidePreviewShorter = 130;
  virtual ~FilePreviewPane() = default;
  /// The dialog shows (the pane is made) and closes (the pane is freed).
  virtual void PreviewShown(int width, int height) { (void)width, (void)height; }
  virtual void PreviewClosed() {}
  /// The selection moved to `path` (UTF-8; a file, a folder or nothing that
  /// exists). True when the picture changed and wants painting again.
  virtual bool PreviewSelect(const std::string& path) = 0;
  /// Paints the picture on `canvas`, `width` x `height` pixels.
  virtual void PreviewPaint(Canvas& canvas, int width, int height) = 0;

  /// The mouse over the pane (pane pixels). A wheel event carries
  /// `delta` (+120 a notch away from the user); a menu event the index of
  /// the chosen item of PreviewMenu.
  struct PaneMouse {
    enum Kind { Down, Move, Up, Wheel, Menu } kind = Move;
    MouseButton button = MouseButton::mbLeft;
    int x = 0, y = 0;
    int delta = 0;
    int item = 0;
  };
  /// True when the picture changed and wants painting again.
  virtual bool PreviewMouse(const PaneMouse& event) { (void)event; return false; }
  /// The pane's hint after the last mouse event (shown as its tool tip).
  virtual std::string PreviewHint() const { return {}; }
  /// The pane's cursor id (crDefault, crSizeAll ...).
  virtual int PreviewCursor() const { return 0; }
  /// Captions of the pane's popup menu (right button); none: no menu.
  virtual std::vector<std::string> PreviewMenu() const { return {}; }
};

// A file dialog as asked for and, after a confirmed run, its answer.
struct FileDialogRequest {
  enum Kind { Open, Save } kind = Open;
  std::string title;
  std::string filter;        ///< "Text (*.txt)|*.txt|All|*.*"
  int filter_index = 1;      ///< 1-based; the chosen one on return
  std::string default_ext;   ///< without the dot
  std::string initial_dir;
  std::string file_name;     ///< the proposal; the chosen path on return
  bool preview = false;      ///< show the first 1024 bytes of the selection
  /// A save dialog asks before an existing file is chosen; off where the
  /// caller asks its own question, so that the user is asked once.
  bool ask_replace = true;
  FilePreviewPane* side_preview = nullptr;  ///< a picture at the right edge
};

struct FolderDialogRequest {
  std::string title;
  std::string folder;  ///< start folder; the chosen one on return
};

struct ColorDialogRequest {
  std::uint32_t color = 0;  ///< 0x00BBGGRR in and out
};

struct FontDialogRequest {
  FontSpec font;
};

/// A paper a printer offers: its number (the Windows paper numbers: 8 A3,
/// 9 A4, 256 a user-defined size), its name and its size in 0.1 mm.
struct PrinterPaper {
  int number = 0;
  std::string name;
  int width = 0, length = 0;
};

/// A printer as the print preview reports it: its name and its papers
/// (`papers_read` false when the list could not be read).
struct PrinterDescription {
  std::string name;
  bool papers_read = false;
  std::vector<PrinterPaper> papers;
};

struct PrintDialogRequest {
  int copies = 1;
  std::string printer;
  /// The dialog only chooses the printer (its button reads OK, not Print).
  bool setup_only = false;
  /// Out: the file (UTF-8 path) the user chose to print into instead of a
  /// printer (a PDF); empty when a printer was chosen.
  std::string output_file;
};

/// Common buttons of a task dialog.
enum : unsigned { tcbOk = 1, tcbYes = 2, tcbNo = 4, tcbCancel = 8, tcbRetry = 16, tcbClose = 32 };

struct TaskDialogButton {
  std::string caption;
  int result = 0;  ///< the modal result the button gives
};

/// The icon of a task dialog.
enum TaskDialogIcon : int { tdiNone = 0, tdiInformation, tdiWarning, tdiError, tdiQuestion };

struct TaskDialogRequest {
  std::string caption, title, text, verification_text;
  unsigned common_buttons = tcbOk;
  /// The custom buttons are shown as command links (a large caption on a
  /// flat button each) instead of push buttons.
  bool command_links = true;
  TaskDialogIcon icon = tdiNone;
  /// The result of the button Enter presses (a custom or a common one's);
  /// 0: the first button.
  int default_button = 0;
  std::vector<TaskDialogButton> buttons;
  bool verification_checked = false;  ///< in and out
  int result = 0;                     ///< out: the pressed button's result
};

class Canvas;

/// A print job: the backend asks for the page count on the printer's page
/// (device pixels and resolution), then draws each page on the page canvas.
struct PrintJobRequest {
  std::string title;
  std::string printer;  ///< the printer to print on; empty: the default printer
  /// When set (a UTF-8 path), the job is printed into this PDF file instead
  /// of on a printer.
  std::string output_file;
  int copies = 1;
  /// Paper of the job in millimetres (portrait or landscape by which side is
  /// longer); 0 keeps the printer's paper.
  double paper_width_mm = 0, paper_height_mm = 0;
  /// When set, the page canvas works in these units per inch (254: 0.1 mm)
  /// instead of device pixels; width, height and ppi are given in them.
  int units_per_inch = 0;
  std::function<int(Canvas& canvas, int width, int height, int ppi)> page_count;
  std::function<void(Canvas& canvas, int page, int width, int height, int ppi)> draw_page;
  /// When set, the paper of each page (numbered from 0) in millimetres, as
  /// paper_width_mm and paper_height_mm give it for the whole job; a page
  /// for which it answers false takes the paper of the page before it.
  std::function<bool(int page, double& width_mm, double& height_mm)> page_paper;
};

struct InputQueryRequest {
  std::string caption, prompt;
  std::string value;  ///< in and out (at most 255 bytes)
  bool placed = false;
  TPoint position;     ///< screen point of the top-left corner when placed
  /// When not empty, the box has one more button with this caption; pressing
  /// it cancels the query and sets `aborted`.
  std::string abort_caption;
  bool aborted = false;  ///< out
};

// What answers message boxes, modal forms and common dialogs, and plays beeps.
class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
  virtual void Beep() = 0;
  /// Runs `form` modally until its ModalResult is set; returns it.
  virtual int ShowModal(Form& form) = 0;
  /// The common dialogs: true when the user confirmed (the request then
  /// holds the answer), false when cancelled.
  virtual bool RunFileDialog(FileDialogRequest& request) = 0;
  virtual bool RunFolderDialog(FolderDialogRequest& request) = 0;
  virtual bool RunColorDialog(ColorDialogRequest& request) = 0;
  virtual bool RunFontDialog(FontDialogRequest& request) = 0;
  virtual bool RunPrintDialog(PrintDialogRequest& request) = 0;
  virtual bool RunTaskDialog(TaskDialogRequest& request) = 0;
  virtual bool RunInputQuery(InputQueryRequest& request) = 0;
  /// Prints a job on the current printer; false when it could not.
  virtual bool RunPrintJob(const PrintJobRequest& job) = 0;
  /// Describes the printer named `printer` (the default one when empty);
  /// false when there is no such printer.
  virtual bool DescribePrinter(const std::string& printer, PrinterDescription& out) {
    (void)printer, (void)out;
    return false;
  }
};

/// One queued answer for a common dialog. `ok` false cancels. Otherwise
/// `text` is the chosen file, folder or entered value (kept as asked when
/// empty for an input query only if `keep_value`), `index` the filter index
/// or the copies (0 keeps the request's), `color`, `font`, `result` and
/// `check` answer colour, font and task dialogs.
struct DialogAnswer {
  bool ok = true;
  /// An input query answered with its abort button (when it has one).
  bool abort = false;
  std::string text;
  int index = 0;
  std::uint32_t color = 0;
  FontSpec font;
  int result = 0;
  bool check = false;
  bool keep_value = false;
  /// Files a file dialog selects, in order, before it is confirmed with
  /// `text` (which is selected last); each is shown in its side preview.
  std::vector<std::string> selections;
  /// Mouse events on the side preview after the last selection; the pane is
  /// painted once more after them (and its hint kept) when there are any.
  std::vector<FilePreviewPane::PaneMouse> preview_mouse;
};

// The headless backend: records every box, beep, modal form and dialog and
// answers from queues (or callbacks). Unanswered message boxes get their
// default button; unanswered modal forms and dialogs are cancelled.
class TestResponder : public DialogBackend {
 public:
  int ShowMessageBox(const MessageBoxRequest& request) override;
  void Beep() override { ++beeps; }
  int ShowModal(Form& form) override;
  bool RunFileDialog(FileDialogRequest& request) override;
  bool RunFolderDialog(FolderDialogRequest& request) override;
  bool RunColorDialog(ColorDialogRequest& request) override;
  bool RunFontDialog(FontDialogRequest& request) override;
  bool RunPrintDialog(PrintDialogRequest& request) override;
  bool RunTaskDialog(TaskDialogRequest& request) override;
  bool RunInputQuery(InputQueryRequest& request) override;
  /// Renders the job on a page of `print_page_width` x `print_page_height`
  /// pixels at `print_ppi` onto `print_canvas` when one is set (a recording
  /// canvas), else only counts; records the title and the page count.
  bool RunPrintJob(const PrintJobRequest& job) override;
  /// `printer_description` while a printer is available.
  bool DescribePrinter(const std::string& printer, PrinterDescription& out) override;

  /// Queue the answer of the next modal form: a modal result, or a callback
  /// that fills the form (types, clicks OK) and returns the result it wants
  /// (mrNone: the result the callback's clicks set).
  void QueueModal(int result);
  void QueueModal(std::function<int(Form&)> fill);
  /// Queue the answer of the next common dialog (any kind).
  void QueueDialog(DialogAnswer answer) { dialog_answers.push_back(std::move(answer)); }
  /// Shortcuts: confirm a file, folder or input dialog with `text`; cancel one.
  void QueueDialogText(std::string text, int index = 0);
  void QueueDialogCancel();

  /// Forget what was shown and queued.
  void Reset();
  /// Queue the answer for the next message box.
  void QueueAnswer(int answer) { answers.push_back(answer); }

  std::deque<int> answers;
  /// Called for a box when no answer is queued; returns the answer.
  std::function<int(const MessageBoxRequest&)> on_message_box;
  std::vector<MessageBoxRequest> shown;
  int beeps = 0;

  std::deque<std::function<int(Form&)>> modal_answers;
  std::deque<DialogAnswer> dialog_answers;
  /// Names of the forms shown modally, in order.
  std::vector<std::string> modal_forms;
  /// Every common dialog asked for, by kind ("open", "save", "folder",
  /// "color", "font", "print", "task", "input") and title or caption.
  std::vector<std::pair<std::string, std::string>> dialogs;
  std::vector<FileDialogRequest> file_dialogs;
  /// The side preview of a file dialog after each selection, painted at
  /// side_preview_width x side_preview_height.
  std::vector<Bitmap> side_previews;
  int side_preview_width = FilePreviewPane::kSidePreviewWidth, side_preview_height = 300;
  /// The side preview's hint and cursor after each played mouse event.
  std::vector<std::string> side_preview_hints;
  std::vector<int> side_preview_cursors;
  std::vector<InputQueryRequest> input_queries;
  std::vector<TaskDialogRequest> task_dialogs;
  /// Print jobs: title and number of pages printed.
  std::vector<std::pair<std::string, int>> print_jobs;
  /// The printer each job was sent to (empty: the default printer).
  std::vector<std::string> print_job_printers;
  Canvas* print_canvas = nullptr;
  /// When set (a UTF-8 file path), each job is printed into this PDF file
  /// through Qt's PDF engine, replacing it; `print_canvas` is then unused.
  std::string print_pdf_file;
  /// False makes every job fail, as with no printer installed.
  bool printer_available = true;
  /// The printer DescribePrinter reports: A3 and A4 papers by default.
  PrinterDescription printer_description{"Test Printer", true, {{8, "A3", 2970, 4200}, {9, "A4", 2100, 2970}}};
  int print_page_width = 794, print_page_height = 1123, print_ppi = 96;  // A4 at 96 ppi
};

/// Install a backend (nullptr restores the headless responder). The caller
/// keeps ownership.
void SetDialogBackend(DialogBackend* backend);
DialogBackend& CurrentDialogBackend();
/// The backend SetDialogBackend installed, or null.
DialogBackend* InstalledDialogBackend();
/// The headless responder, used whenever no other backend is installed.
TestResponder& HeadlessResponder();

/// Show a message box (CP932 texts) and return the answer (IDOK, IDYES, ...).
int MessageBox(std::string_view text, std::string_view caption, unsigned flags);
/// The same with one more button of `abortCaption`, which answers IDABORT.
int MessageBoxWithAbort(std::string_view text, std::string_view caption, unsigned flags,
                        std::string_view abortCaption);
/// The system's beep.
void Beep();

}  // namespace platform
