#include "platform/print_job.h"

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

int RunPrintJobOn(const PrintJobRequest& job, QPagedPaintDevice& device) {
  if (job.paper_width_mm > 0 && job.paper_height_mm > 0) {
    const bool landscape = job.paper_width_mm > job.paper_height_mm;
    const QSizeF portrait(std::min(job.paper_width_mm, job.paper_height_mm),
                          std::max(job.paper_width_mm, job.paper_height_mm));
    QPageLayout layout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    device.setPageLayout(layout);
  }
  QPainter painter;
  if (!painter.begin(&device)) return -1;
  const int dpi = device.logicalDpiX() > 0 ? device.logicalDpiX() : 72;
  int ppi = dpi;
  int width = device.width(), height = device.height();
  if (job.units_per_inch > 0) {
    const double k = static_cast<double>(dpi) / job.units_per_inch;
    painter.scale(k, k);
    ppi = job.units_per_inch;
    width = static_cast<int>(width / k);
    height = static_cast<int>(height / k);
  }
  RasterCanvas canvas(painter, ppi);
  const int pages = job.page_count ? job.page_count(canvas, width, height, ppi) : 0;
  for (int p = 0; p < pages; ++p) {
    if (p > 0) device.newPage();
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
