#include "cadlib/draw/ci_selection.h"

#include <algorithm>
#include <cstdlib>

#include "platform/bitmap.h"

namespace cadlib {

namespace {

constexpr int64_t kAnyIndex = 2147483647;
int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
TPixelOrient Ccw(TPixelOrient d) { return TPixelOrient((d + 3) % 4); }
TPixelOrient Opposite(TPixelOrient d) { return TPixelOrient((d + 2) % 4); }

}  // namespace

// ---- selection matrix ----

TciSelectionMatrix::TciSelectionMatrix(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(std::size_t(width_) * std::size_t(height_), cnstDefColor) {}

void TciSelectionMatrix::SetSize(const TPoint& size) {
  if (size.X > 0) width_ = size.X;
  if (size.Y > 0) height_ = size.Y;
  pixels_.assign(std::size_t(width_) * std::size_t(height_), cnstDefColor);
}

void TciSelectionMatrix::AddElement(void* element, TciTypeElement kind) {
  if (element) {
    if (kind == teMarker) {
      if (!markers_) markers_ = std::make_unique<std::vector<void*>>(elements_.size(), nullptr);
      markers_->push_back(element);
      elements_.push_back(nullptr);
    } else {
      elements_.push_back(element);
      if (markers_) markers_->push_back(nullptr);
    }
  }
  color_ = uint32_t(elements_.size()) - 1;
}

void* TciSelectionMatrix::GetElement(int index) const {
  if (index < 0 || index >= int(elements_.size())) return nullptr;
  if (markers_ && index < int(markers_->size()) && (*markers_)[std::size_t(index)])
    return (*markers_)[std::size_t(index)];
  return elements_[std::size_t(index)];
}

void TciSelectionMatrix::RemoveElement(void* element, TciTypeElement kind) {
  std::vector<void*>* list = (kind == teMarker) ? markers_.get() : &elements_;
  if (!list) return;
  for (void*& e : *list)
    if (e == element) e = nullptr;
}

void TciSelectionMatrix::RemoveElements(const std::vector<void*>& elements, TciTypeElement kind) {
  if (elements.size() == 1) {
    RemoveElement(elements[0], kind);
    return;
  }
  std::vector<void*>* list = (kind == teMarker) ? markers_.get() : &elements_;
  if (!list || elements.empty()) return;
  std::vector<void*> sorted(elements);
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = list->size(); i-- > 0;)
    if ((*list)[i] && std::binary_search(sorted.begin(), sorted.end(), (*list)[i])) (*list)[i] = nullptr;
}

void TciSelectionMatrix::GetElementsVis(std::vector<void*>& out, bool all, TciTypeElement kind) const {
  const std::vector<void*>* list = (kind == teMarker) ? markers_.get() : &elements_;
  out.clear();
  if (!list) return;
  std::vector<bool> shown(list->size(), all);
  if (!all)
    for (uint32_t p : pixels_)
      if (p < shown.size()) shown[p] = true;
  for (std::size_t i = 0; i < list->size(); ++i)
    if (shown[i] && (*list)[i]) out.push_back((*list)[i]);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void TciSelectionMatrix::ClearRect(const TRect& r) {
  color_ = cnstDefColor;
  FillRect(r);
}

void TciSelectionMatrix::Assign(const TciSelectionMatrix& other) {
  if (&other == this) return;
  found_ = other.found_;
  precision_ = other.precision_;
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = other.pixels_;
  mode_ = other.mode_;
  ViewPortMode = other.ViewPortMode;
  elements_ = other.elements_;
  color_ = other.color_;
}

void TciSelectionMatrix::ClearElements(TciTypeElement kind) {
  if (kind == teMarker) {
    markers_.reset();
  } else if (markers_) {
    std::fill(elements_.begin(), elements_.end(), nullptr);
  } else {
    elements_.clear();
  }
}

void TciSelectionMatrix::ClearFull() {
  elements_.clear();
  markers_.reset();
  color_ = cnstDefColor;
  std::fill(pixels_.begin(), pixels_.end(), cnstDefColor);
}

void TciSelectionMatrix::SetPixel(int x, int y) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_)
    pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = color_;
}

void TciSelectionMatrix::FillRect(const TRect& r) {
  const int y0 = std::max(std::min(r.Top, r.Bottom), 0), y1 = std::min(std::max(r.Top, r.Bottom), height_ - 1);
  const int x0 = std::max(std::min(r.Left, r.Right), 0), x1 = std::min(std::max(r.Left, r.Right), width_ - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) SetPixel(x, y);
}

uint32_t TciSelectionMatrix::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return cnstDefColor;
  return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
}

int64_t TciSelectionMatrix::ProcessSnailMode(int x, int y, TPoint& p, int64_t wanted) {
  p = TPoint{x, y};
  int dx = 1, dy = 1;
  int64_t value = cnstDefColor;
  auto accept = [&](int64_t v) { return wanted == kAnyIndex ? IsCorrectIndex(v) : v == wanted; };
  while (true) {
    for (int k = 0; k < std::abs(dx); ++k) {
      p.X += Sign(dx);
      value = GetPixel(p.X, p.Y);
      if (accept(value)) return value;
    }
    dx = -Sign(dx) * (std::abs(dx) + 1);
    if (std::abs(dx) % 2 == 1 && std::abs(dx) > 2 && std::abs(p.X - x) >= precision_) break;
    for (int k = 0; k < std::abs(dy); ++k) {
      p.Y += Sign(dy);
      value = GetPixel(p.X, p.Y);
      if (accept(value)) return value;
    }
    dy = -Sign(dy) * (std::abs(dy) + 1);
  }
  return value;
}

int64_t TciSelectionMatrix::FindElementOfSnailMode(int x, int y) {
  return ProcessSnailMode(x, y, found_, kAnyIndex);
}

bool TciSelectionMatrix::FindNearestPoint(const TPoint& p, TPoint& found) {
  return IsCorrectIndex(ProcessSnailMode(p.X, p.Y, found, kAnyIndex));
}

bool TciSelectionMatrix::FindPointOfIndexInSnailMode(int x, int y, TPoint& found, int64_t index) {
  return IsCorrectIndex(ProcessSnailMode(x, y, found, index));
}

int64_t TciSelectionMatrix::FindElementOfFillabilityMode(int x, int y) {
  std::vector<std::pair<uint32_t, int>> counts;  // in order of first appearance
  for (int cx = x - precision_; cx <= x + precision_; ++cx) {
    for (int cy = y - precision_; cy <= y + precision_; ++cy) {
      uint32_t v = GetPixel(cx, cy);
      if (v >= 0x00FFFFFF) continue;
      auto it = std::find_if(counts.begin(), counts.end(), [v](const auto& c) { return c.first == v; });
      if (it == counts.end()) counts.emplace_back(v, 1);
      else ++it->second;
    }
  }
  int64_t result = -1;
  if (counts.size() == 1) {
    result = counts[0].first;
  } else if (counts.size() > 1) {
    // Backwards, the values that beat every count seen so far; the one
    // before the last of them wins (a thin element beside a filled one).
    std::vector<uint32_t> records;
    int best = -1;
    for (std::size_t i = counts.size(); i-- > 0;) {
      if (counts[i].second > best) {
        best = counts[i].second;
        records.push_back(counts[i].first);
      }
    }
    result = records.size() >= 2 ? records[records.size() - 2] : records.back();
  }
  if (result < 0 || !FindPointOfIndexInSnailMode(x, y, found_, result)) found_ = TPoint{};
  return result;
}

void* TciSelectionMatrix::GetElementInMatrix(int x, int y) {
  int64_t v;
  if (precision_ < 2) {
    v = GetPixel(x, y);
  } else if (mode_ == smSnail) {
    v = FindElementOfSnailMode(x, y);
  } else if (mode_ == smFillability) {
    v = FindElementOfFillabilityMode(x, y);
  } else {
    v = GetPixel(x, y);
    found_ = TPoint{x, y};
  }
  if (IsCorrectIndex(v)) return GetElement(int(v));
  found_ = TPoint{};
  return nullptr;
}

void TciSelectionMatrix::GetElements(int x, int y, std::vector<void*>& out, bool unique) {
  out.clear();
  for (int cx = x - precision_; cx <= x + precision_; ++cx) {
    for (int cy = y - precision_; cy <= y + precision_; ++cy) {
      uint32_t v = GetPixel(cx, cy);
      if (!IsCorrectIndex(v)) continue;
      void* e = GetElement(int(v));
      if (!unique || std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    }
  }
}

// ---- snap matrix ----

void TciSnapMatrix::Resize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  Clear();
  cells_.assign(std::size_t(width_) * std::size_t(height_), nullptr);
}

void TciSnapMatrix::Clear() {
  std::fill(cells_.begin(), cells_.end(), nullptr);
  count_ = 0;
}

void TciSnapMatrix::ClearRect(const TRect& r) {
  if (cells_.empty()) return;
  int l = std::max(std::min(r.Left, r.Right), 0), rt = std::min(std::max(r.Left, r.Right), width_ - 1);
  int t = std::max(std::min(r.Top, r.Bottom), 0), b = std::min(std::max(r.Top, r.Bottom), height_ - 1);
  // Both ends count: a one-cell rectangle empties that cell; a rectangle
  // outside the grid empties nothing.
  for (int x = l; x <= rt; ++x)
    for (int y = t; y <= b; ++y) cells_[std::size_t(x) * std::size_t(height_) + std::size_t(y)] = nullptr;
}

TSnapData* TciSnapMatrix::GetCell(int x, int y) const {
  return IsCellValid(x, y) ? cells_[std::size_t(x) * std::size_t(height_) + std::size_t(y)] : nullptr;
}

void TciSnapMatrix::SetCell(int x, int y, TSnapData* record) {
  if (!IsCellValid(x, y)) return;
  TSnapData*& cell = cells_[std::size_t(x) * std::size_t(height_) + std::size_t(y)];
  void* keep = nullptr;
  if (cell) keep = (record && record->Entity == cell->Entity) ? cell->PrevEntity : cell->Entity;
  cell = record;
  if (!record) return;
  if (!record->PrevEntity && keep != record->Entity) record->PrevEntity = keep;
}

TSnapData* TciSnapMatrix::ReleaseCell(int x, int y) {
  if (!IsCellValid(x, y)) return nullptr;
  TSnapData*& cell = cells_[std::size_t(x) * std::size_t(height_) + std::size_t(y)];
  TSnapData* old = cell;
  cell = nullptr;
  return old;
}

TSnapData* TciSnapMatrix::CreateNewData() {
  std::size_t page = std::size_t(count_) / cnstSnapMemoryCash;
  if (page >= pages_.size()) pages_.push_back(std::make_unique<TSnapData[]>(cnstSnapMemoryCash));
  TSnapData* r = &pages_[page][std::size_t(count_) % cnstSnapMemoryCash];
  ++count_;
  return r;
}

TPoint TciSnapMatrix::IndexOf(const TSnapData* record) const {
  for (std::size_t i = 0; i < cells_.size(); ++i)
    if (cells_[i] == record)
      return TPoint{int32_t(i / std::size_t(height_)), int32_t(i % std::size_t(height_))};
  return TPoint{-1, -1};
}

bool TciSnapMatrix::RemoveData(const TSnapData* record, TPoint& position) {
  position = IndexOf(record);
  if (position.X < 0) return false;
  ClearCell(position.X, position.Y);
  return true;
}

// ---- contour tracing ----

TBmpTraversal::TBmpTraversal() = default;

void TBmpTraversal::SetBitMap(const platform::Bitmap* bitmap) {
  bitmap_ = bitmap;
  matrixMode_ = false;
  if (bitmap) SetDataSize(bitmap->Width(), bitmap->Height());
}

void TBmpTraversal::SetSelMatrix(TciSelectionMatrix* matrix) {
  matrix_ = matrix;
  matrixMode_ = true;
  if (matrix) SetDataSize(matrix->GetSize().X, matrix->GetSize().Y);
}

void TBmpTraversal::SetDataSize(int width, int height) {
  Clear();
  data_ = std::make_unique<TciSelectionMatrix>(width, height);
  data_->SetSearchMode(smPoint);
  data_->ClearFull();
  bounds_ = TRect{0, 0, width - 1, height - 1};
}

bool TBmpTraversal::InBounds(const TPoint& p) const {
  return p.X >= bounds_.Left && p.Y >= bounds_.Top && p.X <= bounds_.Right && p.Y <= bounds_.Bottom;
}

uintptr_t TBmpTraversal::GetEnt(const TPoint& p) const {
  if (matrixMode_) return matrix_ ? reinterpret_cast<uintptr_t>(matrix_->GetElementInMatrix(p.X, p.Y)) : 0;
  if (!bitmap_ || p.X < 0 || p.Y < 0 || p.X >= bitmap_->Width() || p.Y >= bitmap_->Height()) return 0;
  uint32_t v = bitmap_->GetPixel(p.X, p.Y);
  return v == background_ ? 0 : v;
}

bool TBmpTraversal::HasEnt(const TPoint& p) const {
  if (matrixMode_) return GetEnt(p) != 0;
  if (!bitmap_ || p.X < 0 || p.Y < 0 || p.X >= bitmap_->Width() || p.Y >= bitmap_->Height())
    return false;
  return bitmap_->GetPixel(p.X, p.Y) != background_;
}

void TBmpTraversal::AddEnt(const TPoint& p, std::vector<void*>* list) const {
  if (!list || !HasEnt(p)) return;  // in a bitmap the entity is its colour value
  void* e = reinterpret_cast<void*>(GetEnt(p));
  if (std::find(list->begin(), list->end(), e) == list->end()) list->push_back(e);
}

TPixelData* TBmpTraversal::GetData(const TPoint& p) {
  return data_ ? static_cast<TPixelData*>(data_->GetElementInMatrix(p.X, p.Y)) : nullptr;
}

void TBmpTraversal::SetData(const TPoint& p, TPixelData* record) {
  record->Previous = GetData(p);
  data_->AddElement(record, teEntity);
  data_->SetPixel(p.X, p.Y);
}

TPoint TBmpTraversal::DeltaFromOrient(TPixelOrient d) {
  switch (d) {
    case poLeft: return {-1, 0};
    case poTop: return {0, -1};
    case poRight: return {1, 0};
    default: return {0, 1};
  }
}

TPixelOrient TBmpTraversal::OrientFromDelta(const TPoint& d) {
  if (d.X == 0 && d.Y == -1) return poTop;
  if (d.X == 1 && d.Y == 0) return poRight;
  if (d.X == 0 && d.Y == 1) return poBottom;
  return poLeft;
}

TPoint TBmpTraversal::OffsetPoint(const TPoint& p, TPixelOrient d) {
  TPoint delta = DeltaFromOrient(d);
  return {p.X + delta.X, p.Y + delta.Y};
}

TContour* TBmpTraversal::GetNewContour() {
  contours_.push_back(std::make_unique<TContour>());
  TContour* c = contours_.back().get();
  c->Bounds = TRect{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  return c;
}

TPixelData* TBmpTraversal::GetNewPixel(const TPoint& p, TPixelOrient back, TContour* c) {
  auto r = std::make_unique<TPixelData>();
  r->X = p.X;
  r->Y = p.Y;
  TPixelOrient d = back;
  uint8_t bits = 1;
  for (int k = 0; k < 4; ++k) {
    r->Flags[d] = bits;
    bits = uint8_t(bits << 1 | 1);
    d = Ccw(d);
  }
  r->Contour = c;
  c->Pixels.push_back(std::move(r));
  return c->Pixels.back().get();
}

void TBmpTraversal::DeleteContour(TContour* c) {
  // Pixels of the contour leave the data matrix's list too.
  for (auto& px : c->Pixels) data_->RemoveElement(px.get(), teEntity);
  skipped_.erase(std::remove(skipped_.begin(), skipped_.end(), c), skipped_.end());
  if (result_ == c) result_ = nullptr;
  contours_.erase(std::remove_if(contours_.begin(), contours_.end(),
                                 [c](const auto& p) { return p.get() == c; }),
                  contours_.end());
}

void TBmpTraversal::Clear() {
  if (data_) data_->ClearFull();
  skipped_.clear();
  result_ = nullptr;
  contours_.clear();
}

bool TBmpTraversal::ScanLine(const TPoint& p, TPoint& q) const {
  if (!InBounds(p) || HasEnt(p)) return false;
  q = p;
  while (true) {
    TPoint n = OffsetPoint(q, direction_);
    if (!InBounds(n)) return false;
    if (HasEnt(n)) return true;
    q = n;
  }
}

TPixelData* TBmpTraversal::GetNextPixel(TPixelData* r, std::vector<void*>& ents, TContour* c) {
  // The walk tries the directions counter-clockwise from the one after
  // the way it came (the direction whose side bits are exactly ps4 and s1),
  // so that it follows the wall on one hand and comes round.
  int pos = -1;
  for (int d = poLeft; d <= poBottom && pos < 0; ++d)
    if ((r->Flags[std::size_t(d)] & 0x0F) == ((1 << ps4) | (1 << s1))) pos = d;
  if (pos < 0) return nullptr;
  TPixelOrient d = TPixelOrient(pos);
  TPoint n;
  while (true) {
    n = OffsetPoint(TPoint{r->X, r->Y}, d);
    if (!InBounds(n)) return nullptr;
    if (!HasEnt(n)) break;
    r->Flags[d] |= 1 << psEnt;
    AddEnt(n, &ents);
    d = Ccw(d);
    if (d == pos) return nullptr;
  }
  TPixelData* next = GetNewPixel(n, Opposite(d), c);
  r->Flags[d] |= 1 << psOut;
  return next;
}

TContour* TBmpTraversal::ScanContour(const TPoint& p, TPoint& e) {
  e = p;
  TPoint n = OffsetPoint(p, direction_);
  if (!HasEnt(n)) return nullptr;
  TContour* c = GetNewContour();
  c->Bounds = TRect{p.X, p.Y, p.X, p.Y};
  AddEnt(n, &c->Ents);
  TPixelData* f = GetNewPixel(p, Opposite(Ccw(direction_)), c);
  TPixelData* r = f;
  while (true) {
    if (--budget_ <= 0) return nullptr;  // the contour stays listed
    SetData(TPoint{r->X, r->Y}, r);
    r->Contour = c;
    c->Bounds.Left = std::min(c->Bounds.Left, r->X);
    c->Bounds.Top = std::min(c->Bounds.Top, r->Y);
    c->Bounds.Right = std::max(c->Bounds.Right, r->X);
    c->Bounds.Bottom = std::max(c->Bounds.Bottom, r->Y);
    bool onRow = r->Y == p.Y, onColumn = r->X == p.X;
    switch (direction_) {
      case poLeft: if (onRow) e.X = std::min(e.X, r->X); break;
      case poRight: if (onRow) e.X = std::max(e.X, r->X); break;
      case poTop: if (onColumn) e.Y = std::min(e.Y, r->Y); break;
      case poBottom: if (onColumn) e.Y = std::max(e.Y, r->Y); break;
    }
    r = GetNextPixel(r, c->Ents, c);
    if (!r) {
      DeleteContour(c);
      return nullptr;
    }
    if (r->X == f->X && r->Y == f->Y) return c;
  }
}

bool TBmpTraversal::GetNearestPoint(const TPoint& p, TPixelOrient& direction, TPoint& q) {
  q = p;
  if (!matrixMode_ || !matrix_) return false;
  TciSearchMode mode = matrix_->SearchMode();
  int precision = matrix_->Precision();
  struct Restore {
    TciSelectionMatrix* m;
    TciSearchMode mode;
    int precision;
    ~Restore() {
      m->SetSearchMode(mode);
      m->SetPrecision(precision);
    }
  } restore{matrix_, mode, precision};
  matrix_->SetSearchMode(smFillability);
  matrix_->SetPrecision(150);
  TPoint n;
  if (!matrix_->FindNearestPoint(p, n)) return false;
  TPoint d{Sign(p.X - n.X), Sign(p.Y - n.Y)};
  if (!HasEnt(TPoint{n.X + d.X, n.Y})) d.Y = 0;
  else if (!HasEnt(TPoint{n.X, n.Y + d.Y})) d.X = 0;
  else return false;
  direction = OrientFromDelta(TPoint{-d.X, -d.Y});
  q = TPoint{n.X + d.X, n.Y + d.Y};
  return true;
}

bool TBmpTraversal::IsPointInContour(const TPoint& p, const TContour* c) {
  auto inList = [&](const TPoint& q) {
    if (!HasEnt(q)) return false;
    void* e = reinterpret_cast<void*>(GetEnt(q));
    return std::find(c->Ents.begin(), c->Ents.end(), e) != c->Ents.end();
  };
  for (int x = c->Bounds.Left; x <= c->Bounds.Right; ++x) {
    if (!GetData(TPoint{x, effectiveStart_.Y})) continue;
    if (inList(TPoint{x - 1, p.Y})) return true;
    if (inList(TPoint{x + 1, p.Y})) return false;
  }
  return false;
}

TContour* TBmpTraversal::CalcContours() {
  if (!data_) return nullptr;
  effectiveStart_ = start_;
  if (options_ & 1) GetNearestPoint(start_, direction_, effectiveStart_);
  budget_ = 100000;
  TPoint q = effectiveStart_;
  while (ScanLine(q, q)) {
    TPoint e;
    TContour* c = ScanContour(q, e);
    if (!c) break;
    q = e;
    if ((options_ & 2) || IsPointInContour(effectiveStart_, c)) {
      result_ = c;
      break;
    }
    skipped_.push_back(c);
  }
  return result_;
}

}  // namespace cadlib
