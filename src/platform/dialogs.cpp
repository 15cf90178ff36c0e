#include "platform/dialogs.h"

#include "platform/form.h"
#include "platform/print_job.h"
#include "platform/raster_canvas.h"

namespace platform {

int TestResponder::ShowMessageBox(const MessageBoxRequest& request) {
  shown.push_back(request);
  if (!answers.empty()) {
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  if (on_message_box) return on_message_box(request);
  return DefaultAnswer(request.flags);
}

void TestResponder::Reset() {
  answers.clear();
  on_message_box = nullptr;
  shown.clear();
  beeps = 0;
  modal_answers.clear();
  dialog_answers.clear();
  modal_forms.clear();
  dialogs.clear();
  side_previews.clear();
  side_preview_hints.clear();
  side_preview_cursors.clear();
  file_dialogs.clear();
  input_queries.clear();
  task_dialogs.clear();
  print_jobs.clear();
  print_job_printers.clear();
  print_canvas = nullptr;
  print_pdf_file.clear();
  printer_available = true;
}

bool TestResponder::RunPrintJob(const PrintJobRequest& job) {
  if (!printer_available && job.output_file.empty()) return false;
  int pages = 0;
  if (!job.output_file.empty() || !print_pdf_file.empty()) {
    pages = PrintJobToPdf(job, job.output_file.empty() ? print_pdf_file : job.output_file);
    if (pages < 0) return false;
  } else if (print_canvas && job.page_count) {
    pages = job.page_count(*print_canvas, print_page_width, print_page_height, print_ppi);
    for (int p = 0; p < pages; ++p)
      if (job.draw_page) job.draw_page(*print_canvas, p, print_page_width, print_page_height, print_ppi);
  }
  print_jobs.emplace_back(job.title, pages);
  print_job_printers.push_back(job.printer);
  return true;
}

void TestResponder::QueueModal(int result) {
  modal_answers.push_back([result](Form&) { return result; });
}

void TestResponder::QueueModal(std::function<int(Form&)> fill) { modal_answers.push_back(std::move(fill)); }

void TestResponder::QueueDialogText(std::string text, int index) {
  DialogAnswer a;
  a.text = std::move(text);
  a.index = index;
  dialog_answers.push_back(std::move(a));
}

void TestResponder::QueueDialogCancel() {
  DialogAnswer a;
  a.ok = false;
  dialog_answers.push_back(std::move(a));
}

int TestResponder::ShowModal(Form& form) {
  modal_forms.push_back(form.Name());
  // Each queued answer is one attempt by the user to end the dialog; a close
  // query that refuses keeps it open for the next answer. With no answers
  // left the dialog is taken down as cancelled.
  while (!modal_answers.empty()) {
    auto fill = std::move(modal_answers.front());
    modal_answers.pop_front();
    int r = fill ? fill(form) : mrCancel;
    if (r != mrNone) form.SetModalResult(r);
    if (form.ModalResult() == mrNone) continue;
    if (form.CloseModal()) return form.ModalResult();
  }
  return mrCancel;
}

namespace {
bool TakeAnswer(std::deque<DialogAnswer>& q, DialogAnswer& out) {
  if (q.empty()) return false;
  out = std::move(q.front());
  q.pop_front();
  return out.ok;
}
}  // namespace

bool TestResponder::RunFileDialog(FileDialogRequest& request) {
  dialogs.emplace_back(request.kind == FileDialogRequest::Save ? "save" : "open", request.title);
  file_dialogs.push_back(request);
  DialogAnswer a;
  const bool answered = TakeAnswer(dialog_answers, a);
  if (FilePreviewPane* pane = request.side_preview) {
    // The user moves over the files, each shown in the pane as it paints.
    pane->PreviewShown(side_preview_width, side_preview_height);
    std::vector<std::string> moves = a.selections;
    if (answered && !a.text.empty()) moves.push_back(a.text);
    for (const std::string& path : moves) {
      pane->PreviewSelect(path);
      Bitmap picture(side_preview_width, side_preview_height);
      RasterCanvas canvas(picture);
      pane->PreviewPaint(canvas, side_preview_width, side_preview_height);
      side_previews.push_back(std::move(picture));
    }
    for (const FilePreviewPane::PaneMouse& e : a.preview_mouse) {
      pane->PreviewMouse(e);
      side_preview_hints.push_back(pane->PreviewHint());
      side_preview_cursors.push_back(pane->PreviewCursor());
    }
    if (!a.preview_mouse.empty()) {
      Bitmap picture(side_preview_width, side_preview_height);
      RasterCanvas canvas(picture);
      pane->PreviewPaint(canvas, side_preview_width, side_preview_height);
      side_previews.push_back(std::move(picture));
    }
    pane->PreviewClosed();
  }
  if (!answered) return false;
  request.file_name = a.text;
  if (a.index > 0) request.filter_index = a.index;
  return true;
}

bool TestResponder::DescribePrinter(const std::string&, PrinterDescription& out) {
  if (!printer_available) return false;
  out = printer_description;
  return true;
}

bool TestResponder::RunFolderDialog(FolderDialogRequest& request) {
  dialogs.emplace_back("folder", request.title);
  DialogAnswer a;
  if (!TakeAnswer(dialog_answers, a)) return false;
  request.folder = a.text;
  return true;
}

bool TestResponder::RunColorDialog(ColorDialogRequest& request) {
  dialogs.emplace_back("color", "");
  DialogAnswer a;
  if (!TakeAnswer(dialog_answers, a)) return false;
  request.color = a.color;
  return true;
}

bool TestResponder::RunFontDialog(FontDialogRequest& request) {
  dialogs.emplace_back("font", "");
  DialogAnswer a;
  if (!TakeAnswer(dialog_answers, a)) return false;
  request.font = a.font;
  return true;
}

bool TestResponder::RunPrintDialog(PrintDialogRequest& request) {
  dialogs.emplace_back("print", "");
  DialogAnswer a;
  if (!TakeAnswer(dialog_answers, a)) return false;
  if (a.index > 0) request.copies = a.index;
  // A ticked answer is the dialog's "print to file" with the file's path.
  if (a.check) request.output_file = a.text;
  else if (!a.text.empty()) request.printer = a.text;
  return true;
}

bool TestResponder::RunTaskDialog(TaskDialogRequest& request) {
  dialogs.emplace_back("task", request.caption);
  task_dialogs.push_back(request);
  DialogAnswer a;
  bool ok = TakeAnswer(dialog_answers, a);
  if (!ok) {
    request.result = 2;  // cancelled
    return false;
  }
  request.result = a.result;
  request.verification_checked = a.check;
  return true;
}

bool TestResponder::RunInputQuery(InputQueryRequest& request) {
  dialogs.emplace_back("input", request.caption);
  input_queries.push_back(request);
  DialogAnswer a;
  if (!TakeAnswer(dialog_answers, a)) return false;
  if (a.abort && !request.abort_caption.empty()) {
    request.aborted = true;
    return false;
  }
  if (!a.keep_value) request.value = a.text.substr(0, 255);
  return true;
}

TestResponder& HeadlessResponder() {
  static TestResponder responder;
  return responder;
}

DialogBackend& CurrentDialogBackend() {
  DialogBackend* installed = InstalledDialogBackend();
  return installed ? *installed : HeadlessResponder();
}

}  // namespace platform
