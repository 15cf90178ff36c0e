// The recorded picture written out: SVG text with its images as PNG, and
// PDF through Qt's painter. Apart from the recording, which the CAD
// library's devices use without needing the window system's painting.
#include "platform/vector_picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/app_fonts.h"
#include "platform/safe_save.h"

namespace platform {

namespace {

// Numbers of the SVG text: a device pixel centre x lies at x + 0.5 there.
void Num(std::string& out, double v) {
  char buf[32];
  const double r = std::round(v * 100) / 100;
  int n = std::snprintf(buf, sizeof buf, "%.2f", r == 0 ? 0.0 : r);
  // Trailing zeros and a bare point go.
  while (n > 0 && buf[n - 1] == '0') --n;
  if (n > 0 && buf[n - 1] == '.') --n;
  out.append(buf, std::size_t(n));
}

// Factors of a transform, with the digits they need.
void NumExact(std::string& out, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  out += buf;
}

void Colour(std::string& out, std::uint32_t c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06x", unsigned(c & 0xFFFFFF));
  out += buf;
}

// Walks runs of points (counts[i] points each; a count past the end of the
// points ends the walk) shifted to pixel areas, as the SVG text and the PDF
// painter both draw them: `to(x, y, first)` for each point, `end()` after
// each run.
template <class To, class End>
void WalkRuns(const std::vector<VectorPoint>& pts, const std::vector<int>& counts, To to, End end) {
  std::size_t at = 0;
  for (int n : counts) {
    if (n <= 0) continue;
    if (at + std::size_t(n) > pts.size()) break;
    for (int i = 0; i < n; ++i) {
      const VectorPoint& p = pts[at + std::size_t(i)];
      to(p.X + 0.5, p.Y + 0.5, i == 0);
    }
    end();
    at += std::size_t(n);
  }
}

// "M x y L x y ..." of runs of points; loops closed.
void PathData(std::string& out, const std::vector<VectorPoint>& pts, const std::vector<int>& counts, bool close) {
  WalkRuns(
      pts, counts,
      [&](double x, double y, bool first) {
        out += first ? (out.empty() || out.back() == '"' ? "M" : " M") : " ";
        Num(out, x);
        out += ' ';
        Num(out, y);
      },
      [&] {
        if (close) out += " Z";
      });
}

// How many times an image is enlarged before it goes out: renderers smooth
// images between their pixels, so a picture shown magnified (a source
// pixel over several device pixels) is given with each pixel repeated, and
// the smoothing stays within a device pixel of the edges, as the picture
// shows it. At most 4M pixels are written per image.
int Magnification(const VectorItem& it) {
  const double su = std::hypot(it.U.X, it.U.Y), sv = std::hypot(it.V.X, it.V.Y);
  int k = int(std::ceil(std::min(std::max(su, sv), 64.0)));
  while (k > 1 && double(it.ImageWidth) * it.ImageHeight * k * k > 4e6) --k;
  return std::max(k, 1);
}

QImage ToQImage(const VectorItem& it, int k) {
  QImage img(it.ImageWidth * k, it.ImageHeight * k, QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    const std::uint32_t* src = it.Image.data() + std::size_t(y / k) * std::size_t(it.ImageWidth);
    auto* dst = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) dst[x] = src[x / k];
  }
  return img;
}

std::string Base64Png(const VectorItem& it, int k) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ToQImage(it, k).save(&buffer, "PNG");
  return bytes.toBase64().toStdString();
}

QPainterPath Path(const std::vector<VectorPoint>& pts, const std::vector<int>& counts, bool close, bool evenOdd) {
  QPainterPath path;
  path.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  WalkRuns(
      pts, counts,
      [&](double x, double y, bool first) {
        if (first) path.moveTo(x, y);
        else path.lineTo(x, y);
      },
      [&] {
        if (close) path.closeSubpath();
      });
  return path;
}

bool Save(const std::string& path, const std::string& data, std::string* error) {
  if (WriteFileAtomically(path, data)) return true;
  if (error) *error = "the file cannot be written: " + path;
  return false;
}

}  // namespace

std::string VectorPicture::ToSvg() const {
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\"";
  const double wmm = WidthMM > 0 ? WidthMM : Width * 25.4 / 96, hmm = HeightMM > 0 ? HeightMM : Height * 25.4 / 96;
  out += " width=\"";
  Num(out, wmm);
  out += "mm\" height=\"";
  Num(out, hmm);
  out += "mm\" viewBox=\"0 0 " + std::to_string(Width) + " " + std::to_string(Height) + "\">\n";
  if (!Clips.empty()) {
    out += "<defs>\n";
    for (std::size_t i = 0; i < Clips.size(); ++i) {
      const VectorClip& c = Clips[i];
      out += "<clipPath id=\"b" + std::to_string(i) + "\"><rect x=\"" + std::to_string(c.Left) + "\" y=\"" +
             std::to_string(c.Top) + "\" width=\"" + std::to_string(std::max(0, c.Right - c.Left + 1)) +
             "\" height=\"" + std::to_string(std::max(0, c.Bottom - c.Top + 1)) + "\"/></clipPath>\n";
      if (!c.Counts.empty()) {
        out += "<clipPath id=\"r" + std::to_string(i) + "\"><path clip-rule=\"evenodd\" d=\"";
        PathData(out, c.Points, c.Counts, true);
        out += "\"/></clipPath>\n";
      }
    }
    out += "</defs>\n";
  }
  int open = -1;  // the clip of the open group
  for (const VectorItem& it : Items) {
    if (it.Clip != open) {
      if (open >= 0) out += Clips[std::size_t(open)].Counts.empty() ? "</g>\n" : "</g></g>\n";
      open = it.Clip;
      if (open >= 0) {
        const std::string n = std::to_string(open);
        out += "<g clip-path=\"url(#b" + n + ")\">";
        if (!Clips[std::size_t(open)].Counts.empty()) out += "<g clip-path=\"url(#r" + n + ")\">";
        out += '\n';
      }
    }
    switch (it.What) {
      case VectorItem::kStroke:
        out += "<path fill=\"none\" stroke=\"";
        Colour(out, it.Color);
        out += "\" stroke-width=\"";
        Num(out, it.Width);
        out += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" d=\"";
        PathData(out, it.Points, it.Counts, false);
        out += "\"/>\n";
        break;
      case VectorItem::kFill:
        out += "<path stroke=\"none\" fill=\"";
        Colour(out, it.Color);
        out += it.EvenOdd ? "\" fill-rule=\"evenodd\" d=\"" : "\" fill-rule=\"nonzero\" d=\"";
        PathData(out, it.Points, it.Counts, true);
        out += "\"/>\n";
        break;
      case VectorItem::kImage: {
        const int k = Magnification(it);
        out += "<image preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\" width=\"" +
               std::to_string(it.ImageWidth * k) + "\" height=\"" + std::to_string(it.ImageHeight * k) +
               "\" transform=\"matrix(";
        NumExact(out, it.U.X / k);
        out += ' ';
        NumExact(out, it.U.Y / k);
        out += ' ';
        NumExact(out, it.V.X / k);
        out += ' ';
        NumExact(out, it.V.Y / k);
        out += ' ';
        Num(out, it.Origin.X + 0.5);
        out += ' ';
        Num(out, it.Origin.Y + 0.5);
        out += ")\" xlink:href=\"data:image/png;base64," + Base64Png(it, k) + "\"/>\n";
        break;
      }
    }
  }
  if (open >= 0) out += Clips[std::size_t(open)].Counts.empty() ? "</g>\n" : "</g></g>\n";
  out += "</svg>\n";
  return out;
}

bool VectorPicture::SaveSvg(const std::string& utf8Path, std::string* error) const {
  return Save(utf8Path, ToSvg(), error);
}

std::string VectorPicture::ToPdf() const {
  EnsureGuiApplication();
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    const double wmm = WidthMM > 0 ? WidthMM : std::max(1, Width) * 25.4 / 96,
                 hmm = HeightMM > 0 ? HeightMM : std::max(1, Height) * 25.4 / 96;
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(wmm, hmm), QPageSize::Millimeter), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    writer.setResolution(1200);
    QPainter p;
    if (!p.begin(&writer)) return {};
    // Pixels of the picture onto the whole page.
    const double sx = writer.width() / double(std::max(1, Width)), sy = writer.height() / double(std::max(1, Height));
    const QTransform base = QTransform::fromScale(sx, sy);
    p.setTransform(base);
    int clip = -2;
    for (const VectorItem& it : Items) {
      if (it.Clip != clip) {
        clip = it.Clip;
        p.setTransform(base);
        if (clip < 0) {
          p.setClipping(false);
        } else {
          const VectorClip& c = Clips[std::size_t(clip)];
          p.setClipRect(QRectF(c.Left, c.Top, std::max(0, c.Right - c.Left + 1), std::max(0, c.Bottom - c.Top + 1)));
          if (!c.Counts.empty()) p.setClipPath(Path(c.Points, c.Counts, true, true), Qt::IntersectClip);
        }
      }
      switch (it.What) {
        case VectorItem::kStroke: {
          QPen pen(QColor::fromRgb(it.Color | 0xFF000000u));
          pen.setWidthF(it.Width);
          pen.setCapStyle(Qt::RoundCap);
          pen.setJoinStyle(Qt::RoundJoin);
          pen.setCosmetic(false);
          p.setPen(pen);
          p.setBrush(Qt::NoBrush);
          p.drawPath(Path(it.Points, it.Counts, false, true));
          break;
        }
        case VectorItem::kFill:
          p.setPen(Qt::NoPen);
          p.setBrush(QColor::fromRgb(it.Color | 0xFF000000u));
          p.drawPath(Path(it.Points, it.Counts, true, it.EvenOdd));
          break;
        case VectorItem::kImage: {
          p.save();
          const int k = Magnification(it);
          p.setTransform(QTransform(it.U.X / k, it.U.Y / k, it.V.X / k, it.V.Y / k, it.Origin.X + 0.5, it.Origin.Y + 0.5) *
                         base);
          p.drawImage(QPointF(0, 0), ToQImage(it, k));
          p.restore();
          break;
        }
      }
    }
    p.end();
  }
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

bool VectorPicture::SavePdf(const std::string& utf8Path, std::string* error) const {
  const std::string data = ToPdf();
  if (data.empty()) {
    if (error) *error = "the PDF could not be made";
    return false;
  }
  return Save(utf8Path, data, error);
}

}  // namespace platform
