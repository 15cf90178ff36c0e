#include "platform/print_job.h"

#include <algorithm>

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include "platform/bitmap.h"
#include "platform/raster_canvas.h"
#include "platform/text_cp932.h"

#include <QImage>

namespace platform {

namespace {

// The device's page: the paper in millimetres, landscape when it is wider
// than high, no margins.
void SetPaper(QPagedPaintDevice& device, double widthMm, double heightMm) {
  const bool landscape = widthMm > heightMm;
  const QSizeF portrait(std::min(widthMm, heightMm), std::max(widthMm, heightMm));
  QPageLayout layout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
  device.setPageLayout(layout);
}

// The paper the job gives page `page`; false when it gives none.
bool PaperOf(const PrintJobRequest& job, int page, double& widthMm, double& heightMm) {
  if (job.page_paper && job.page_paper(page, widthMm, heightMm) && widthMm > 0 && heightMm > 0) return true;
  widthMm = job.paper_width_mm, heightMm = job.paper_height_mm;
  return page == 0 && widthMm > 0 && heightMm > 0;
}

}  // namespace

int RunPrintJobOn(const PrintJobRequest& job, QPagedPaintDevice& device) {
  double w = 0, h = 0;
  if (PaperOf(job, 0, w, h)) SetPaper(device, w, h);
  QPainter painter;
  if (!painter.begin(&device)) return -1;
  const int dpi = device.logicalDpiX() > 0 ? device.logicalDpiX() : 72;
  int ppi = dpi;
  const double k = job.units_per_inch > 0 ? static_cast<double>(dpi) / job.units_per_inch : 1.0;
  if (job.units_per_inch > 0) {
    painter.scale(k, k);
    ppi = job.units_per_inch;
  }
  // The page's size in the job's units.
  int width = 0, height = 0;
  auto measure = [&] {
    width = static_cast<int>(device.width() / k);
    height = static_cast<int>(device.height() / k);
  };
  measure();
  RasterCanvas canvas(painter, ppi);
  const int pages = job.page_count ? job.page_count(canvas, width, height, ppi) : 0;
  for (int p = 0; p < pages; ++p) {
    if (p > 0) {
      // A page of another paper: the device takes it for the page it begins.
      if (PaperOf(job, p, w, h)) SetPaper(device, w, h);
      device.newPage();
      measure();
    }
    if (job.draw_page) job.draw_page(canvas, p, width, height, ppi);
  }
  return painter.end() ? pages : -1;
}

void DrawScaled(Bitmap& target, int unitsPerInch, double pixelsPerUnit,
                const std::function<void(Canvas&)>& draw) {
  if (target.Empty()) return;
  QImage view(reinterpret_cast<uchar*>(target.Bits()), target.Width(), target.Height(), target.Width() * 4,
              QImage::Format_RGB32);
  QPainter painter(&view);
  painter.scale(pixelsPerUnit, pixelsPerUnit);
  RasterCanvas canvas(painter, unitsPerInch);
  draw(canvas);
}

int PrintJobToPdf(const PrintJobRequest& job, const std::string& utf8Path) {
  QPdfWriter writer(QString::fromStdString(utf8Path));
  // The job's title is CP932 like every text of the program; the PDF's
  // document information takes it as Unicode.
  writer.setTitle(QString::fromStdString(Cp932ToUtf8(job.title)));
  writer.setResolution(600);
  return RunPrintJobOn(job, writer);
}

}  // namespace platform
