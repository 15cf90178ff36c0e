#include "platform/text_editor_print.h"

#include <algorithm>
#include <cmath>

#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "platform/text_editor.h"

namespace platform {

namespace {
int MmToPx(double mm, int ppi) { return static_cast<int>(std::lround(mm * ppi / 25.4)); }
}  // namespace

TextEditorPrint::Layout TextEditorPrint::Measure(Canvas& canvas, int /*width*/, int height, int ppi) const {
  canvas.Font = TextFont;
  Layout l{};
  l.left = MmToPx(MarginLeft, ppi);
  l.top = MmToPx(MarginTop, ppi);
  l.bottom = height - MmToPx(MarginBottom, ppi);
  l.line_height = std::max(1, canvas.TextExtent("Ag").cy);
  l.lines_per_page = std::max(1, (l.bottom - l.top) / l.line_height);
  return l;
}

std::string TextEditorPrint::Expand(const std::string& line) const {
  std::string out;
  int tab = std::max(1, TabWidth);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\t') {
      out.append(static_cast<std::size_t>(tab - static_cast<int>(out.size()) % tab), ' ');
      continue;
    }
    out += line[i];
    if (IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) out += line[++i];
  }
  return out;
}

int TextEditorPrint::PageCount(Canvas& canvas, int width, int height, int ppi) const {
  if (!Editor) return 0;
  Layout l = Measure(canvas, width, height, ppi);
  int lines = std::max(1, Editor->LineCount());
  return (lines + l.lines_per_page - 1) / l.lines_per_page;
}

void TextEditorPrint::DrawPage(Canvas& canvas, int page, int width, int height, int ppi) const {
  if (!Editor || page < 0) return;
  Layout l = Measure(canvas, width, height, ppi);
  int right = width - MmToPx(MarginRight, ppi);
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Font = HeaderFont;
  if (!Title.empty()) canvas.TextOut(l.left, std::max(0, l.top - MmToPx(HeaderHeight, ppi)), Title);
  std::string number = std::to_string(page + 1);
  int nw = canvas.TextExtent(number).cx;
  canvas.TextOut(right - nw, l.bottom + MmToPx(FooterHeight, ppi) - canvas.TextExtent(number).cy, number);
  canvas.Font = TextFont;
  int first = page * l.lines_per_page;
  int last = std::min(Editor->LineCount(), first + l.lines_per_page);
  for (int i = first; i < last; ++i)
    canvas.TextOut(l.left, l.top + (i - first) * l.line_height, Expand(Editor->Line(i)));
}

bool TextEditorPrint::Print() {
  if (!Editor) return false;
  PrintJobRequest job;
  job.title = Title;
  job.copies = std::max(1, Copies);
  job.page_count = [this](Canvas& c, int w, int h, int ppi) { return PageCount(c, w, h, ppi); };
  job.draw_page = [this](Canvas& c, int page, int w, int h, int ppi) { DrawPage(c, page, w, h, ppi); };
  return CurrentDialogBackend().RunPrintJob(job);
}

}  // namespace platform
