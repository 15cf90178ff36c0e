#include "cadlib/draw/ci_picture_graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace cadlib {

namespace {

template <class... F>
struct Visit : F... {
  using F::operator()...;
};
template <class... F>
Visit(F...) -> Visit<F...>;

int PageSide(double mm, int pixels) { return mm > 0 ? int(std::lround(mm * 96 / 25.4)) : pixels; }

// The size a target takes for a source of sw x sh: its own, the source's
// when it has none, the missing side by the source's aspect, rounded to
// the nearest pixel (halves away from zero, as the system's MulDiv).
void TargetSize(int sw, int sh, int& tw, int& th) {
  if (tw <= 0 && th <= 0) {
    tw = sw;
    th = sh;
  } else if (tw <= 0) {
    tw = int(std::llround(double(th) * sw / sh));
  } else if (th <= 0) {
    th = int(std::llround(double(tw) * sh / sw));
  }
}

// The graphic drawn stretched over a device of its own size.
bool StretchOnto(const TciGraphic& g, TciRasterDevice& dev) {
  if (const auto* v = std::get_if<platform::VectorPicture>(&g)) {
    DrawVectorPicture(*v, dev);
    return true;
  }
  std::unique_ptr<TciGraphic> copy = CreateCopyGraphicAsBitmap(g, true);
  if (!copy) return false;
  platform::Bitmap& src = std::get<platform::Bitmap>(*copy);
  const double sx = double(dev.Width()) / src.Width(), sy = double(dev.Height()) / src.Height();
  dev.StretchImage(src.Bits(), src.Width(), src.Height(), {0, 0}, {sx, 0}, {0, sy});
  return true;
}

}  // namespace

TRect ImgRect(const TciGraphic& g) { return {0, 0, GraphicWidth(g), GraphicHeight(g)}; }

void AssignToBitmap(const TciGraphic& g, platform::Bitmap& bitmap) {
  const int sw = GraphicWidth(g), sh = GraphicHeight(g);
  if (sw <= 0 || sh <= 0) {
    bitmap = platform::Bitmap();
    return;
  }
  int tw = bitmap.Width(), th = bitmap.Height();
  TargetSize(sw, sh, tw, th);
  TciRasterDevice dev(std::max(tw, 1), std::max(th, 1));
  if (StretchOnto(g, dev)) dev.ToBitmap(bitmap);
}

void AssignToMetafile(const TciGraphic& g, platform::VectorPicture& picture) {
  const int sw = GraphicWidth(g), sh = GraphicHeight(g);
  if (sw <= 0 || sh <= 0) {
    picture = platform::VectorPicture();
    return;
  }
  int tw = picture.Width, th = picture.Height;
  TargetSize(sw, sh, tw, th);
  tw = std::max(tw, 1), th = std::max(th, 1);
  TciRasterDevice dev(tw, th);
  if (!StretchOnto(g, dev)) return;
  platform::Bitmap raster;
  dev.ToBitmap(raster);
  picture = platform::VectorPicture(tw, th);
  const uint32_t* bits = raster.Bits();
  picture.Image(tw, th, std::vector<uint32_t>(bits, bits + std::size_t(tw) * std::size_t(th)), {0, 0}, {1, 0},
                {0, 1});
}

int GraphicWidth(const TciGraphic& g) {
  return std::visit(Visit{[](const platform::Bitmap& b) { return b.Width(); },
                          [](const TciBitmap& b) { return b.GetWidth(); },
                          [](const platform::VectorPicture& v) { return PageSide(v.WidthMM, v.Width); }},
                    g);
}

int GraphicHeight(const TciGraphic& g) {
  return std::visit(Visit{[](const platform::Bitmap& b) { return b.Height(); },
                          [](const TciBitmap& b) { return b.GetHeight(); },
                          [](const platform::VectorPicture& v) { return PageSide(v.HeightMM, v.Height); }},
                    g);
}

std::unique_ptr<TciGraphic> CreateCopyGraphic(const TciGraphic& g) { return std::make_unique<TciGraphic>(g); }

std::unique_ptr<TciGraphic> CreateCopyGraphicAsBitmap(const TciGraphic& g, bool plain) {
  int w = GraphicWidth(g), h = GraphicHeight(g);
  if (w <= 0 || h <= 0) return nullptr;
  platform::Bitmap out;
  if (const auto* b = std::get_if<platform::Bitmap>(&g)) {
    out = *b;
  } else if (const auto* t = std::get_if<TciBitmap>(&g)) {
    t->AssignTo(out);
  } else {
    const int longer = std::max(w, h);
    if (longer > 4096) {
      w = std::max(1, int(int64_t(w) * 4096 / longer));
      h = std::max(1, int(int64_t(h) * 4096 / longer));
    }
    TciRasterDevice dev(w, h);
    DrawVectorPicture(std::get<platform::VectorPicture>(g), dev);
    dev.ToBitmap(out);
  }
  if (plain) return std::make_unique<TciGraphic>(std::move(out));
  TciBitmap bm;
  bm.AssignBM(out);
  return std::make_unique<TciGraphic>(std::move(bm));
}

void SetSizeBmp(platform::Bitmap& bitmap, int width, int height) { bitmap.SetSize(width, height); }

void SetSizeGraphic(TciGraphic& g, int width, int height) {
  std::visit(Visit{[&](platform::Bitmap& b) { SetSizeBmp(b, width, height); },
                   [&](TciBitmap& b) {
                     b.SetWidth(width);
                     b.SetHeight(height);
                   },
                   [&](platform::VectorPicture& v) {
                     v.WidthMM = std::max(width, 0) * 25.4 / 96;
                     v.HeightMM = std::max(height, 0) * 25.4 / 96;
                   }},
             g);
}

void SetSizeGraphic(TciGraphic& g, const TciGraphic& source) {
  SetSizeGraphic(g, GraphicWidth(source), GraphicHeight(source));
}

void RotateBitmap(platform::Bitmap& bitmap, double angle) {
  bitmap.SetPixelFormat(platform::TPixelFormat::pf24bit);
  if (!std::isfinite(angle)) return;
  double a = std::fmod(angle, 360.0);
  if (a < 0) a += 360;
  const int turn = int(std::trunc(a));
  if (turn != 90 && turn != 180 && turn != 270) return;
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return;
  const int nw = turn == 180 ? w : h, nh = turn == 180 ? h : w;
  platform::Bitmap out(nw, nh, platform::TPixelFormat::pf24bit);
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x) {
      int sx, sy;
      if (turn == 90) sx = y, sy = h - 1 - x;
      else if (turn == 270) sx = w - 1 - y, sy = x;
      else sx = w - 1 - x, sy = h - 1 - y;
      out.SetPixel(x, y, bitmap.GetPixel(sx, sy));
    }
  bitmap = std::move(out);
}

void RotatePicture(TciGraphic& g, double angle) {
  if (auto* t = std::get_if<TciBitmap>(&g)) {
    t->Rotate(int(std::lround(angle)));
  } else if (auto* b = std::get_if<platform::Bitmap>(&g)) {
    // Turned as a library bitmap, as the picture keeps turned images.
    TciBitmap turned;
    turned.AssignBM(*b);
    turned.Rotate(int(std::lround(angle)));
    g = std::move(turned);
  }
}

void DrawVectorPicture(const platform::VectorPicture& v, TciRasterDevice& dev) {
  if (v.Width <= 0 || v.Height <= 0 || dev.Width() <= 0 || dev.Height() <= 0) return;
  const double sx = double(dev.Width()) / v.Width, sy = double(dev.Height()) / v.Height;
  // Pixel centres at whole numbers on both sides.
  auto P = [&](const platform::VectorPoint& p) { return TciDevPoint{(p.X + 0.5) * sx - 0.5, (p.Y + 0.5) * sy - 0.5}; };
  int clip = -2;
  for (const platform::VectorItem& it : v.Items) {
    if (it.Clip != clip) {
      clip = it.Clip;
      dev.ResetClip();
      dev.ResetClipRegion();
      if (clip >= 0 && std::size_t(clip) < v.Clips.size()) {
        const platform::VectorClip& c = v.Clips[std::size_t(clip)];
        // The pixels whose centres lie on the box's area.
        dev.SetClip(int(std::ceil(c.Left * sx - 0.5)), int(std::ceil(c.Top * sy - 0.5)),
                    int(std::ceil((c.Right + 1) * sx - 0.5)) - 1, int(std::ceil((c.Bottom + 1) * sy - 0.5)) - 1);
        if (!c.Counts.empty()) {
          std::vector<TciDevPoint> pts;
          for (const auto& p : c.Points) pts.push_back(P(p));
          dev.SetClipRegion(pts, c.Counts);
        }
      }
    }
    std::vector<TciDevPoint> pts;
    pts.reserve(it.Points.size());
    for (const auto& p : it.Points) pts.push_back(P(p));
    const uint32_t color = it.Color | 0xFF000000u;
    switch (it.What) {
      case platform::VectorItem::kStroke:
        dev.SetPen(color, std::max(1, int(std::lround(it.Width * std::min(sx, sy)))));
        dev.PolyPolyline(pts, it.Counts);
        break;
      case platform::VectorItem::kFill:
        dev.SetBrush(color);
        dev.PolyPolygon(pts, it.Counts, it.EvenOdd);
        break;
      case platform::VectorItem::kImage: {
        const TciDevPoint origin = P(it.Origin);
        std::vector<uint32_t> opaque(it.Image);
        bool transparent = false;
        for (uint32_t& p : opaque)
          if ((p >> 24) == 0) p = 0x00FE01FE, transparent = true;
        dev.StretchImage(opaque.data(), it.ImageWidth, it.ImageHeight, origin, {it.U.X * sx, it.U.Y * sy},
                         {it.V.X * sx, it.V.Y * sy}, transparent, 0x00FE01FE);
        break;
      }
    }
  }
  dev.ResetClip();
  dev.ResetClipRegion();
}

}  // namespace cadlib
