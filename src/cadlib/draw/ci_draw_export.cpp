// The picture as vector output: the drawing pipeline run into a recording
// device instead of pixels, for metafile-style pictures, SVG and PDF files.
#include "cadlib/draw/ci_draw.h"

#include <cmath>
#include <memory>
#include <string>

#include "cadlib/base/ci_vector.h"
#include "cadlib/draw/ci_canvas_scope.h"
#include "cadlib/draw/ci_selection.h"
#include "platform/vector_picture.h"

namespace cadlib {

std::unique_ptr<platform::VectorPicture> TciCADPicture::DrawToVector(int width, int height) {
  if (!conv_ || !layout_ || width <= 0 || height <= 0) return nullptr;
  auto out = std::make_unique<platform::VectorPicture>(width, height);
  TciRasterDevice device;
  if (int64_t(width) * int64_t(height) <= cnstMaxVectorRaster) device.Resize(width, height);
  else device.ResizeWithoutRaster(width, height);
  // What the screen keeps of its own drawing stays untouched.
  const TciView view = View;
  TciSelectionMatrix* const selection = SelectionMatrix;
  auto onEntity = std::move(OnEntity);
  std::unique_ptr<TciSnapMatrix> snap = std::make_unique<TciSnapMatrix>();
  snap_.swap(snap);
  const int vw = visibleW_, vh = visibleH_;
  const bool visibleSet = visibleSet_;
  const TFPoint lastSnap = LastSnapPoint;
  struct Back {
    TciCADPicture& p;
    TciView view;
    TciSelectionMatrix* selection;
    std::function<void(TciDXFEntity*, const TciCADIterate&)> onEntity;
    std::unique_ptr<TciSnapMatrix> snap;
    int vw, vh;
    bool visibleSet;
    TFPoint lastSnap;
    ~Back() {
      p.View = view;
      p.SelectionMatrix = selection;
      p.OnEntity = std::move(onEntity);
      p.snap_.swap(snap);
      p.visibleW_ = vw, p.visibleH_ = vh;
      p.visibleSet_ = visibleSet;
      p.LastSnapPoint = lastSnap;
    }
  } back{*this, view, selection, std::move(onEntity), std::move(snap), vw, vh, visibleSet, lastSnap};
  SelectionMatrix = nullptr;
  OnEntity = nullptr;
  const uint32_t mask = snapMask_;
  snapMask_ = 0;
  exporting_ = true;
  struct Mode {
    TciCADPicture& p;
    uint32_t mask;
    ~Mode() {
      p.snapMask_ = mask;
      p.exporting_ = false;
    }
  } mode{*this, mask};
  device.SetVector(out.get());
  DrawFitted(device);
  {
    // The hook draws on the export's device as the canvas of a drawing.
    CanvasScope canvas(*this, device);
    DoMetafileExport(device, TRect{0, 0, width, height});
  }
  device.SetVector(nullptr);
  return out;
}

std::unique_ptr<platform::VectorPicture> TciCADPicture::ExportToMetafile(int size) {
  const double s = std::min(size, cnstMaxExportSize);
  const double r = double(GetWidth()) / double(GetHeight());
  if (r > 1) return ExportToMetafile(int(s), int(std::lround(s / r)));
  return ExportToMetafile(int(std::lround(r * s)), int(s));
}

std::unique_ptr<platform::VectorPicture> TciCADPicture::ExportToMetafile(int width, int height) {
  if (!conv_ || !layout_) return nullptr;
  // The screen's millimetres per pixel, the same both ways here.
  const double mmpp = 1.0 / PixelsPerMillimetre;
  const int most = int(std::lround(mmpp * 3276500));
  if (width > most || height > most) {
    const double ratio = height == 0 ? 1.0 : double(width) / double(height);
    if (width >= height) {
      width = most;
      height = int(std::lround(most / ratio));
    } else {
      height = most;
      width = int(std::lround(most * ratio));
    }
  }
  if (width <= 0 || height <= 0) return nullptr;
  auto out = DrawToVector(std::max(1, int(std::lround(width / (mmpp * 100)))),
                          std::max(1, int(std::lround(height / (mmpp * 100)))));
  if (out) out->WidthMM = width / 100.0, out->HeightMM = height / 100.0;
  return out;
}

double TciCADPicture::RoundExportUnits(double u) {
  if (!(u > 0) || !std::isfinite(u)) return 1;
  // The next power of ten above the leading digit: the decimal text's
  // leading zeros followed by a one, times ten.
  double p = std::pow(10.0, std::floor(std::log10(u)));
  if (p * 10 <= u) p *= 10;  // log10 rounded down a power
  else if (p > u) p /= 10;
  return p * 10;
}

std::unique_ptr<platform::VectorPicture> TciCADPicture::ExportToMetafile(double& x, double& y,
                                                                           double& unitsPerPixel) {
  if (!conv_ || !layout_) return nullptr;
  const bool withoutBorder = IsWithoutBorder;
  const TFMatrix rotation = GetRealImageMatrix();
  struct Back {
    TciCADPicture& p;
    bool withoutBorder;
    bool transparent;
    TFMatrix rotation;
    ~Back() {
      p.IsWithoutBorder = withoutBorder;
      p.Transparent = transparent;
      p.RotationOf(p.layout_) = rotation;
      p.GetExtents();
    }
  } back{*this, withoutBorder, Transparent, rotation};
  // Drawn alone: no background, no page.
  IsWithoutBorder = true;
  Transparent = true;
  GetExtents();
  const double w = AbsWidth(), h = AbsHeight();
  const double u = RoundExportUnits(std::max(w, h) / 32765);
  int pw, ph;
  if (w >= h) {
    pw = std::max(1, int(std::lround(w / u)));
    ph = std::max(1, int(std::lround(pw * (w > 0 ? h / w : 1))));
  } else {
    ph = std::max(1, int(std::lround(h / u)));
    pw = std::max(1, int(std::lround(ph * (h > 0 ? w / h : 1))));
  }
  TFRect box = extents_;
  x = double(std::lround(box.Left / u));
  y = double(std::lround(box.Top / u));
  unitsPerPixel = u;
  auto out = DrawToVector(pw, ph);
  if (out) out->WidthMM = pw * 25.4 / 96, out->HeightMM = ph * 25.4 / 96;
  return out;
}

bool TciCADPicture::ExportToSvg(const std::string& utf8Path, int width, int height, std::string* error) {
  auto v = DrawToVector(width, height);
  if (!v) {
    if (error) *error = "no drawing to export";
    return false;
  }
  return v->SaveSvg(utf8Path, error);
}

bool TciCADPicture::ExportToPdf(const std::string& utf8Path, int width, int height, std::string* error) {
  auto v = DrawToVector(width, height);
  if (!v) {
    if (error) *error = "no drawing to export";
    return false;
  }
  return v->SavePdf(utf8Path, error);
}

}  // namespace cadlib
