// A picture recorded as vector figures (strokes, fills, images) for the
// SVG and PDF writers (vector_picture_files.cpp).
#include "platform/vector_picture.h"

#include <cmath>

namespace platform {

namespace {

bool SameClip(const VectorClip& a, const VectorClip& b) {
  if (a.Left != b.Left || a.Top != b.Top || a.Right != b.Right || a.Bottom != b.Bottom) return false;
  if (a.Counts != b.Counts || a.Points.size() != b.Points.size()) return false;
  for (std::size_t i = 0; i < a.Points.size(); ++i)
    if (a.Points[i].X != b.Points[i].X || a.Points[i].Y != b.Points[i].Y) return false;
  return true;
}

bool Finite(const VectorPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

}  // namespace

void VectorPicture::Clear(std::uint32_t color) {
  Items.clear();
  Clips.clear();
  clip_ = -1;
  if (Width <= 0 || Height <= 0) return;
  const double r = Width - 0.5, b = Height - 0.5;
  Fill({{-0.5, -0.5}, {r, -0.5}, {r, b}, {-0.5, b}}, {4}, color, true);
}

int VectorPicture::UseClip(const VectorClip& clip) {
  if (clip.Counts.empty() && clip.Left <= 0 && clip.Top <= 0 && clip.Right >= Width - 1 &&
      clip.Bottom >= Height - 1)
    return clip_ = -1;
  if (clip_ >= 0 && SameClip(Clips[std::size_t(clip_)], clip)) return clip_;
  Clips.push_back(clip);
  return clip_ = int(Clips.size()) - 1;
}

void VectorPicture::Stroke(const VectorPoint* pts, int count, std::uint32_t color, double width) {
  if (count <= 0) return;
  for (int i = 0; i < count; ++i)
    if (!Finite(pts[i])) return;
  if (!Items.empty()) {
    VectorItem& last = Items.back();
    if (last.What == VectorItem::kStroke && last.Color == color && last.Width == width && last.Clip == clip_ &&
        last.Points.size() < 100000) {
      const VectorPoint& end = last.Points.back();
      if (end.X == pts[0].X && end.Y == pts[0].Y && count > 1) {
        last.Points.insert(last.Points.end(), pts + 1, pts + count);
        last.Counts.back() += count - 1;
      } else {
        last.Points.insert(last.Points.end(), pts, pts + count);
        last.Counts.push_back(count);
      }
      return;
    }
  }
  VectorItem it;
  it.What = VectorItem::kStroke;
  it.Color = color;
  it.Width = width;
  it.Clip = clip_;
  it.Points.assign(pts, pts + count);
  it.Counts.push_back(count);
  Items.push_back(std::move(it));
}

void VectorPicture::Fill(const std::vector<VectorPoint>& pts, const std::vector<int>& counts, std::uint32_t color,
                         bool evenOdd) {
  for (const VectorPoint& p : pts)
    if (!Finite(p)) return;
  VectorItem it;
  it.What = VectorItem::kFill;
  it.Color = color;
  it.EvenOdd = evenOdd;
  it.Clip = clip_;
  it.Points = pts;
  it.Counts = counts;
  Items.push_back(std::move(it));
}

void VectorPicture::Image(int width, int height, std::vector<std::uint32_t> pixels, VectorPoint origin,
                          VectorPoint u, VectorPoint v) {
  if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height)) return;
  if (!Finite(origin) || !Finite(u) || !Finite(v)) return;
  VectorItem it;
  it.What = VectorItem::kImage;
  it.Clip = clip_;
  it.ImageWidth = width;
  it.ImageHeight = height;
  it.Image = std::move(pixels);
  it.Origin = origin;
  it.U = u;
  it.V = v;
  Items.push_back(std::move(it));
}

}  // namespace platform
