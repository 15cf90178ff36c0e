#include "document/element_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/mdi_child.h"

namespace qz {
namespace {

// Most cells a side, and cells an element may cover before every query
// answers it instead.
constexpr int kMaxSide = 2048;
constexpr int kMaxCellsPerElement = 256;
// A point within this distance of the cursor measures 0 (the squared
// distance below 1e-10), whatever the reach.
constexpr double kPointSlack = 1e-5;

struct Box {
  double x0, y0, x1, y1;
};

// Widens a box by far more than the rounding of the search's own box tests.
void Inflate(Box& b) {
  const double mx = 1e-9 * (std::fabs(b.x0) + std::fabs(b.x1)) + 1e-300;
  const double my = 1e-9 * (std::fabs(b.y0) + std::fabs(b.y1)) + 1e-300;
  b.x0 -= mx, b.x1 += mx, b.y0 -= my, b.y1 += my;
}

bool Finite(const Box& b) {
  return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
}

double TextScaleOf(const TMDIChild& doc) {
  if (doc.CurrentPage < 0 || static_cast<std::size_t>(doc.CurrentPage) >= doc.Pages.size())
    return 1.0;
  return doc.Pages[static_cast<std::size_t>(doc.CurrentPage)].DimScale;
}

std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The box outside which the pick search finds the element at a distance
// of at least the reach, grown by the reach; false for a kind the search
// does not rule out by a box, or a box that is not finite. It must cover
// the search's own box tests (picking's FarBeyond) and point distance.
bool SearchBox(const TMDIChild& doc, const tgDrawBase& e, double textScale, Box& b) {
  switch (e.Kind) {
    case EK_POINT:
      b = {e.Point.X - kPointSlack, e.Point.Y - kPointSlack, e.Point.X + kPointSlack,
           e.Point.Y + kPointSlack};
      break;
    case EK_LINE:
      b = {std::min(e.Line.X1, e.Line.X2), std::min(e.Line.Y1, e.Line.Y2),
           std::max(e.Line.X1, e.Line.X2), std::max(e.Line.Y1, e.Line.Y2)};
      break;
    case EK_CIRCLE:
    case EK_ARC: {
      const double r = std::abs(e.Arc.R);
      b = {e.Arc.Cx - r, e.Arc.Cy - r, e.Arc.Cx + r, e.Arc.Cy + r};
      break;
    }
    case EK_TEXT: {
      std::size_t length = 0;
      if (e.Str1 >= 0 && e.Str1 < doc.StringCount)
        length = doc.Strings[static_cast<std::size_t>(e.Str1)].size();
      const double h = std::abs(e.Text.Size * textScale);
      const double r = h + h * 0.5 * static_cast<double>(length);
      b = {e.Text.X - r, e.Text.Y - r, e.Text.X + r, e.Text.Y + r};
      break;
    }
    default:
      return false;
  }
  if (!Finite(b)) return false;
  Inflate(b);
  return Finite(b);
}

}  // namespace

void ElementGrid::Clear() { *this = ElementGrid{}; }

void ElementGrid::MarkChanged(std::int32_t index) { MarkChangedRange(index, 1); }

void ElementGrid::MarkChangedRange(std::int32_t first, std::int32_t count) {
  if (!built_ || stale_ || count <= 0) return;
  dirtyCount_ += static_cast<std::size_t>(count);
  if (dirtyCount_ > static_cast<std::size_t>(count_) / 2 + 4096) {
    stale_ = true;
    dirty_.clear();
    dirtyCount_ = 0;
    return;
  }
  if (!dirty_.empty() && dirty_.back().first + dirty_.back().count == first) {
    dirty_.back().count += count;
    return;
  }
  dirty_.push_back({first, count});
}

int ElementGrid::Column(double x) const {
  const double t = (x - ox_) * inv_;
  if (!(t > 0)) return 0;
  if (t >= nx_) return nx_ - 1;
  return static_cast<int>(t);
}

int ElementGrid::Row(double y) const {
  const double t = (y - oy_) * inv_;
  if (!(t > 0)) return 0;
  if (t >= ny_) return ny_ - 1;
  return static_cast<int>(t);
}

ElementGrid::Range ElementGrid::RangeOf(const TMDIChild& doc, std::int32_t index,
                                        double textScale) const {
  Box b;
  if (!SearchBox(doc, doc.Elements[static_cast<std::size_t>(index)], textScale, b))
    return {kAlways, 0, 0, 0};
  const int x0 = Column(b.x0), x1 = Column(b.x1), y0 = Row(b.y0), y1 = Row(b.y1);
  if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerElement) return {kAlways, 0, 0, 0};
  return {static_cast<std::uint16_t>(x0), static_cast<std::uint16_t>(y0),
          static_cast<std::uint16_t>(x1), static_cast<std::uint16_t>(y1)};
}

void ElementGrid::Build(const TMDIChild& doc, double textScale) {
  const std::int32_t n = doc.ElementCount;
  ++builds_;
  built_ = true;
  stale_ = false;
  count_ = n;
  textScaleBits_ = Bits(textScale);
  dirty_.clear();
  dirtyCount_ = 0;
  extra_.clear();
  extraCount_ = 0;
  always_.clear();

  // The extent of the boxes, and a typical box size from a sample.
  Box all{1e308, 1e308, -1e308, -1e308};
  std::vector<double> sizes;
  const std::int32_t stride = std::max<std::int32_t>(1, n / 4096);
  for (std::int32_t i = 0; i < n; ++i) {
    Box b;
    if (!SearchBox(doc, doc.Elements[static_cast<std::size_t>(i)], textScale, b)) continue;
    all.x0 = std::min(all.x0, b.x0), all.y0 = std::min(all.y0, b.y0);
    all.x1 = std::max(all.x1, b.x1), all.y1 = std::max(all.y1, b.y1);
    if (i % stride == 0) sizes.push_back(std::max(b.x1 - b.x0, b.y1 - b.y0));
  }
  nx_ = ny_ = 1;
  ox_ = oy_ = 0;
  inv_ = 1;
  if (!sizes.empty()) {
    const double w = all.x1 - all.x0, h = all.y1 - all.y0;
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2),
                     sizes.end());
    double cell = std::max(sizes[sizes.size() / 2], std::sqrt(w * h / std::max(1, n)));
    cell = std::max({cell, w / kMaxSide, h / kMaxSide});
    if (std::isfinite(cell) && cell > 0 && std::isfinite(1 / cell)) {
      ox_ = all.x0, oy_ = all.y0;
      inv_ = 1 / cell;
      nx_ = std::clamp(static_cast<int>(std::ceil(w * inv_)), 1, kMaxSide);
      ny_ = std::clamp(static_cast<int>(std::ceil(h * inv_)), 1, kMaxSide);
    }
  }

  // Counting sort of the elements into their cells.
  // Past a budget of entries, elements over several cells are answered
  // always instead, so a drawing of long elements cannot blow the grid up.
  placed_.resize(static_cast<std::size_t>(n));
  const std::size_t cells = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
  start_.assign(cells + 1, 0);
  const std::size_t budget = 16 * static_cast<std::size_t>(n) + 65536;
  std::size_t entries = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    Range r = RangeOf(doc, i, textScale);
    if (r.x0 != kAlways) {
      const std::size_t span = static_cast<std::size_t>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
      if (span > 4 && entries + span > budget) r = {kAlways, 0, 0, 0};
      else entries += span;
    }
    placed_[static_cast<std::size_t>(i)] = r;
    if (r.x0 == kAlways) {
      always_.push_back(i);
      continue;
    }
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) ++start_[static_cast<std::size_t>(y) * nx_ + x + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
  items_.assign(start_[cells], 0);
  std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
  for (std::int32_t i = 0; i < n; ++i) {
    const Range r = placed_[static_cast<std::size_t>(i)];
    if (r.x0 == kAlways) continue;
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) items_[next[static_cast<std::size_t>(y) * nx_ + x]++] = i;
  }
  alwaysBuilt_ = always_.size();
}

void ElementGrid::Place(std::int32_t index, Range r) {
  placed_[static_cast<std::size_t>(index)] = r;
  if (r.x0 == kAlways) {
    always_.push_back(index);
    return;
  }
  for (int y = r.y0; y <= r.y1; ++y)
    for (int x = r.x0; x <= r.x1; ++x) {
      extra_[static_cast<std::uint32_t>(y * nx_ + x)].push_back(index);
      ++extraCount_;
    }
}

bool ElementGrid::Near(const TMDIChild& doc, double x, double y, double reach,
                       std::vector<std::int32_t>& out) {
  out.clear();
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(reach)) return false;
  const double textScale = TextScaleOf(doc);
  const std::int32_t n = doc.ElementCount;
  const std::size_t grown = extraCount_ + (always_.size() - alwaysBuilt_);
  if (!built_ || stale_ || n < count_ || Bits(textScale) != textScaleBits_ ||
      n - count_ > count_ / 2 + 1024 || grown > items_.size() / 2 + 4096) {
    Build(doc, textScale);
  } else {
    for (const DirtyRun& run : dirty_) {
      const std::int32_t lo = std::max(run.first, 0), hi = std::min(run.first + run.count, count_);
      for (std::int32_t i = lo; i < hi; ++i) {
        const Range r = RangeOf(doc, i, textScale);
        if (!(r == placed_[static_cast<std::size_t>(i)])) Place(i, r);
      }
    }
    dirty_.clear();
    dirtyCount_ = 0;
    placed_.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = count_; i < n; ++i) Place(i, RangeOf(doc, i, textScale));
    count_ = n;
  }

  Box q{x - reach, y - reach, x + reach, y + reach};
  Inflate(q);
  const int x0 = Column(q.x0), x1 = Column(q.x1), y0 = Row(q.y0), y1 = Row(q.y1);
  const long long cells = static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1);
  if (cells > 64 && cells * 4 > static_cast<long long>(nx_) * ny_) return false;
  for (int row = y0; row <= y1; ++row) {
    for (int col = x0; col <= x1; ++col) {
      const std::size_t c = static_cast<std::size_t>(row) * nx_ + col;
      out.insert(out.end(), items_.begin() + start_[c], items_.begin() + start_[c + 1]);
      if (extra_.empty()) continue;
      const auto it = extra_.find(static_cast<std::uint32_t>(c));
      if (it != extra_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    }
  }
  out.insert(out.end(), always_.begin(), always_.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return true;
}

}  // namespace qz
