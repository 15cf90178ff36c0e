#include "cadlib/draw/ci_bitmap.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/bitmap.h"
#include "platform/paths.h"

namespace cadlib {

namespace {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The named ternary raster operations (index in bits 16..23).
struct Rop {
  int Index;
  uint32_t Code;
};
constexpr Rop kNamedRops[] = {
    {0x00, 0x00000042}, {0x11, 0x001100A6}, {0x33, 0x00330008}, {0x44, 0x00440328},
    {0x55, 0x00550009}, {0x5A, 0x005A0049}, {0x66, 0x00660046}, {0x88, 0x008800C6},
    {0xAA, 0x00AA0029}, {0xBB, 0x00BB0226}, {0xC0, 0x00C000CA}, {0xCC, 0x00CC0020},
    {0xEE, 0x00EE0086}, {0xF0, 0x00F00021}, {0xFB, 0x00FB0A09}, {0xFF, 0x00FF0062},
};

// One pixel's bits at column x of a stored row.
uint32_t GetBits(const uint8_t* row, int x, int bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    case 8: return row[x];
    case 16: return uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
    case 24: return uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
    default: return Get32(row + 4 * x);
  }
}

void SetBits(uint8_t* row, int x, int bits, uint32_t v) {
  switch (bits) {
    case 1: {
      const uint8_t m = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = v ? uint8_t(row[x >> 3] | m) : uint8_t(row[x >> 3] & ~m);
      break;
    }
    case 4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? uint8_t((b & 0xF0) | (v & 0xF)) : uint8_t((b & 0x0F) | ((v & 0xF) << 4));
      break;
    }
    case 8: row[x] = uint8_t(v); break;
    case 16: Put16(row + 2 * x, v); break;
    case 24: row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8), row[3 * x + 2] = uint8_t(v >> 16); break;
    default: Put32(row + 4 * x, v); break;
  }
}

}  // namespace

uint32_t RasterOperationCode(int index) {
  index &= 0xFF;
  for (const Rop& r : kNamedRops)
    if (r.Index == index) return r.Code;
  return uint32_t(index) << 16;
}

int TciBitmap::Bits() const {
  static const int kBits[] = {0, 1, 4, 8, 16, 16, 24, 32, 0};
  return kBits[std::min<int>(format_, pfCustom)];
}

int TciBitmap::RowSize() const { return ((width_ * Bits() + 31) / 32) * 4; }

int TciBitmap::GetInfoSize() const {
  const int b = Bits();
  return b >= 1 && b <= 8 ? 40 + 4 * (1 << b) : 40;
}

int TciBitmap::InfoSize() const { return GetInfoSize(); }

void TciBitmap::SetWidth(int w) {
  w = std::clamp(w, 0, 0xFFFF);
  if (w == width_) return;
  width_ = w;
  Update();
}

void TciBitmap::SetHeight(int h) {
  h = std::clamp(h, 0, 0xFFFF);
  if (h == height_) return;
  height_ = h;
  Update();
}

void TciBitmap::SetPixelFormat(TciPixelFormat f) {
  if (f == format_) return;
  format_ = f;
  Update();
}

void TciBitmap::Update() {
  image_ = std::make_shared<Image>();
  if (GetEmpty()) return;
  image_->Info.assign(std::size_t(GetInfoSize()), 0);
  uint8_t* h = image_->Info.data();
  Put32(h, 40);
  Put32(h + 4, uint32_t(width_));
  Put32(h + 8, uint32_t(height_));
  Put16(h + 12, 1);
  Put16(h + 14, uint32_t(Bits()));
  image_->Pixels.assign(std::size_t(RowSize()) * std::size_t(height_), 0);
}

void TciBitmap::Unshare() {
  if (IsShared()) image_ = std::make_shared<Image>(*image_);
}

uint8_t* TciBitmap::GetScanLine(int row) {
  if (image_->Pixels.empty() || row < 0 || row >= height_) return nullptr;
  return image_->Pixels.data() + std::size_t(height_ - row - 1) * std::size_t(RowSize());
}

const uint8_t* TciBitmap::GetScanLine(int row) const { return const_cast<TciBitmap*>(this)->GetScanLine(row); }

int TciBitmap::GetColors(uint32_t* destination) const {
  const int b = Bits();
  if (b < 1 || b > 8 || image_->Info.empty() || !destination) return 0;
  const int n = 1 << b;
  for (int i = 0; i < n; ++i) destination[i] = Get32(image_->Info.data() + 40 + 4 * i);
  return n;
}

void TciBitmap::SetColors(const uint32_t* source) {
  const int b = Bits();
  if (b < 1 || b > 8 || image_->Info.empty() || !source) return;
  for (int i = 0; i < (1 << b); ++i) Put32(image_->Info.data() + 40 + 4 * i, source[i]);
}

void TciBitmap::Flip() {
  const int rs = RowSize();
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = GetScanLine(top);
    uint8_t* b = GetScanLine(bottom);
    if (!a || !b) return;
    std::swap_ranges(a, a + rs, b);
  }
}

TciBitmap& TciBitmap::operator=(const TciBitmap& other) {
  if (this == &other) return *this;
  image_ = other.image_;
  transparent_ = other.transparent_;
  width_ = other.width_;
  height_ = other.height_;
  rop_ = other.rop_;
  format_ = other.format_;
  return *this;
}

void TciBitmap::Rotate(int angle) {
  const int q = (angle / 90) & 3;
  if (q == 0 || GetEmpty() || image_->Pixels.empty()) return;
  Unshare();
  const int bits = Bits();
  const int w = width_, h = height_;
  const int nw = q == 2 ? w : h, nh = q == 2 ? h : w;
  const int nrs = ((nw * bits + 31) / 32) * 4, rs = RowSize();
  std::vector<uint8_t> out(std::size_t(nrs) * std::size_t(nh), 0);
  // Held here: a row event that resizes the bitmap must not pull the
  // pixels away from under the turn.
  const std::shared_ptr<Image> keep = image_;
  const TciPixelFormat format = format_;
  const std::vector<uint8_t>& in = keep->Pixels;
  // Screen rows (top-down): the source pixel (x, y) of the top-left corner
  // lands top-right for a clockwise quarter turn.
  auto src = [&](int x, int y) { return GetBits(in.data() + std::size_t(h - 1 - y) * std::size_t(rs), x, bits); };
  // Stored rows from the bottom up: screen row y is stored row nh - 1 - y.
  for (int y = nh - 1; y >= 0; --y) {
    if (onRow_) onRow_(*this);
    uint8_t* row = out.data() + std::size_t(nh - 1 - y) * std::size_t(nrs);
    for (int x = 0; x < nw; ++x) {
      uint32_t v;
      if (q == 1) v = src(y, h - 1 - x);
      else if (q == 3) v = src(w - 1 - y, x);
      else v = src(w - 1 - x, h - 1 - y);
      SetBits(row, x, bits, v);
    }
  }
  // A row event that changed the size or format wins: its image stays.
  if (image_ != keep || width_ != w || height_ != h || format_ != format) return;
  width_ = nw, height_ = nh;
  image_->Pixels = std::move(out);
  Put32(image_->Info.data() + 4, uint32_t(width_));
  Put32(image_->Info.data() + 8, uint32_t(height_));
}

void TciBitmap::AssignBM(const platform::Bitmap& b) {
  rop_ = cnstSrcCopy;
  const auto pf = b.PixelFormat();
  TciPixelFormat f = pf24bit;
  if (pf == platform::TPixelFormat::pf1bit) f = pf1bit;
  else if (pf == platform::TPixelFormat::pf4bit) f = pf4bit;
  else if (pf == platform::TPixelFormat::pf8bit) f = pf8bit;
  width_ = std::clamp(b.Width(), 0, 0xFFFF);
  height_ = std::clamp(b.Height(), 0, 0xFFFF);
  format_ = f;
  Update();
  if (GetEmpty()) return;
  const int bits = Bits();
  const auto& palette = b.Palette();
  if (bits <= 8)
    for (std::size_t i = 0; i < palette.size() && i < (1u << bits); ++i) {
      const uint32_t c = palette[i];  // 0x00BBGGRR
      Put32(image_->Info.data() + 40 + 4 * i, ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    }
  for (int y = 0; y < height_; ++y) {
    uint8_t* row = GetScanLine(y);
    for (int x = 0; x < width_; ++x) {
      const uint32_t c = b.GetPixel(x, y);
      if (bits <= 8) {
        uint32_t index = 0;
        for (std::size_t i = 0; i < palette.size(); ++i)
          if ((palette[i] & 0xFFFFFF) == (c & 0xFFFFFF)) {
            index = uint32_t(i);
            break;
          }
        SetBits(row, x, bits, index);
      } else {
        // Stored blue, green, red.
        SetBits(row, x, bits, ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
      }
    }
  }
}

void TciBitmap::AssignTo(platform::Bitmap& b) const {
  b.Assign(width_, height_, platform::TPixelFormat::pf32bit, Pixels32());
}

std::vector<uint32_t> TciBitmap::Pixels32() const {
  std::vector<uint32_t> pixels(std::size_t(width_) * std::size_t(height_), 0xFFFFFFFF);
  const int bits = Bits();
  uint32_t colors[256] = {};
  GetColors(colors);
  for (int y = 0; y < height_ && !image_->Pixels.empty(); ++y) {
    const uint8_t* row = GetScanLine(y);
    for (int x = 0; x < width_; ++x) {
      uint32_t v = GetBits(row, x, bits);
      if (bits <= 8) v = colors[v & 0xFF];
      else if (bits == 16) v = ((v >> 10 & 31) * 255 / 31) << 16 | ((v >> 5 & 31) * 255 / 31) << 8 | ((v & 31) * 255 / 31);
      pixels[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = 0xFF000000u | (v & 0xFFFFFF);
    }
  }
  return pixels;
}

namespace {

int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  // Rounded half away from zero, as the system's MulDiv does.
  const int64_t n = a * b;
  int64_t q = n / c;
  const int64_t rem = n % c;
  if (2 * (rem < 0 ? -rem : rem) >= (c < 0 ? -c : c)) q += ((n < 0) != (c < 0)) ? -1 : 1;
  return q;
}

// A ternary raster operation with a black brush, bit by bit: each set bit
// of the index stands for one combination of brush, source and
// destination bits.
uint32_t RasterOp(uint32_t index, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int sb = 0; sb < 2; ++sb)
    for (int db = 0; db < 2; ++db)
      if (index & (1u << (sb * 2 + db))) r |= (sb ? s : ~s) & (db ? d : ~d);
  return r;
}

}  // namespace

void TciBitmap::Draw(TciRasterDevice& dev, const TRect& r) const {
  // A device without pixels (a vector picture only) takes no bit blocks.
  if (GetEmpty() || image_->Pixels.empty() || !dev.HasRaster()) return;
  const int64_t w = width_, h = height_;
  const int64_t rw = int64_t(r.Right) - r.Left, rh = int64_t(r.Bottom) - r.Top;
  if (rw == 0 || rh == 0) return;
  // The part to paint: the rectangle within the device's clip box.
  const int64_t cl = std::max<int64_t>(r.Left, dev.ClipLeft()), ct = std::max<int64_t>(r.Top, dev.ClipTop());
  const int64_t cr = std::min<int64_t>(r.Right, int64_t(dev.ClipRight()) + 1),
                cb = std::min<int64_t>(r.Bottom, int64_t(dev.ClipBottom()) + 1);
  if (cl >= cr || ct >= cb) return;
  int64_t sx1 = MulDiv(cl - r.Left, w, rw), sy1 = MulDiv(ct - r.Top, h, rh);
  int64_t sx2 = MulDiv(cr - r.Left, w, rw), sy2 = MulDiv(cb - r.Top, h, rh);
  if (sx1 > 0) --sx1;
  if (sy1 > 0) --sy1;
  if (sx2 < w) ++sx2;
  if (sy2 < h) ++sy2;
  int64_t dl = r.Left + MulDiv(sx1, rw, w), dt = r.Top + MulDiv(sy1, rh, h);
  int64_t dr = r.Left + MulDiv(sx2, rw, w), db = r.Top + MulDiv(sy2, rh, h);
  // Device coordinates stay within the 16-bit range.
  dl = std::max<int64_t>(dl, -12288);
  dt = std::max<int64_t>(dt, -12288);
  if (dr - dl > 32767) dr = dl + 24576;
  if (db - dt > 32767) db = dt + 24576;
  if (dr <= dl || db <= dt || sx2 <= sx1 || sy2 <= sy1) return;
  const std::vector<uint32_t> src = Pixels32();
  std::vector<uint32_t>& px = dev.Pixels();
  const int dw = dev.Width();
  // A transparent bitmap is ANDed onto what lies below.
  const uint32_t rop = transparent_ ? cnstSrcAnd : rop_;
  const uint32_t index = (rop >> 16) & 0xFF;
  const int64_t y0 = std::max<int64_t>(dt, dev.ClipTop()), y1 = std::min<int64_t>(db, int64_t(dev.ClipBottom()) + 1);
  const int64_t x0 = std::max<int64_t>(dl, dev.ClipLeft()), x1 = std::min<int64_t>(dr, int64_t(dev.ClipRight()) + 1);
  for (int64_t y = y0; y < y1; ++y) {
    const int64_t sy = std::min(sy2 - 1, sy1 + (y - dt) * (sy2 - sy1) / (db - dt));
    for (int64_t x = x0; x < x1; ++x) {
      const int64_t sx = std::min(sx2 - 1, sx1 + (x - dl) * (sx2 - sx1) / (dr - dl));
      const uint32_t s = src[std::size_t(sy * w + sx)];
      uint32_t& d = px[std::size_t(y) * std::size_t(dw) + std::size_t(x)];
      d = rop == cnstSrcCopy ? s : 0xFF000000u | (RasterOp(index, s, d) & 0xFFFFFF);
    }
  }
  // A vector picture keeps the block as the pixels it left.
  if (y0 < y1 && x0 < x1)
    dev.RecordPixels(int(x0), int(y0), int(x1 - 1), int(y1 - 1), [](int, int, uint32_t) { return true; });
}

std::string TciBitmap::SaveToStream() const {
  if (image_->Info.empty()) return {};
  const uint32_t info = uint32_t(InfoSize()), data = uint32_t(RowSize()) * uint32_t(height_);
  std::string out(14, '\0');
  auto* h = reinterpret_cast<uint8_t*>(out.data());
  Put16(h, 0x4D42);
  Put32(h + 2, 14 + info + data);
  Put32(h + 10, 14 + info);
  out.append(reinterpret_cast<const char*>(image_->Info.data()), std::min<std::size_t>(info, image_->Info.size()));
  out.resize(14 + info, '\0');
  out.append(reinterpret_cast<const char*>(image_->Pixels.data()), image_->Pixels.size());
  return out;
}

bool TciBitmap::SaveToFile(const std::string& name) const {
  std::ofstream f(platform::ResolvePath(name), std::ios::binary | std::ios::trunc);
  const std::string s = SaveToStream();
  f.write(s.data(), std::streamsize(s.size()));
  return bool(f);
}

bool TciBitmap::LoadFromStream(const std::string& bytes) {
  platform::Bitmap b;
  if (!b.LoadFromMemory({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}) || b.Empty()) return false;
  AssignBM(b);
  return true;
}

// ---- the adapter ----

platform::Bitmap* TciBMAdapter::BM() {
  if (!ci_ && !bm_) ForceCI();
  return bm_;
}

TciBitmap* TciBMAdapter::CI() {
  if (!ci_ && !bm_) ForceCI();
  return ci_;
}

void TciBMAdapter::ForceBM() {
  if (bm_) return;
  auto b = std::make_unique<platform::Bitmap>();
  if (ci_) {
    ci_->AssignTo(*b);
    if (ci_->GetPixelFormat() == pf24bit) b->SetPixelFormat(platform::TPixelFormat::pf24bit);
  }
  SetOwned(std::move(b));
}

void TciBMAdapter::ForceCI() {
  if (ci_) return;
  auto b = std::make_unique<TciBitmap>();
  if (bm_) b->AssignBM(*bm_);
  SetOwned(std::move(b));
}

void TciBMAdapter::SetSource(TciBitmap* b) {
  if (b == ci_ && !ownCI_) return;
  ownCI_.reset();
  ownBM_.reset();
  ci_ = b, bm_ = nullptr;
}

void TciBMAdapter::SetSource(platform::Bitmap* b) {
  if (b == bm_ && !ownBM_) return;
  ownCI_.reset();
  ownBM_.reset();
  bm_ = b, ci_ = nullptr;
}

void TciBMAdapter::SetOwned(std::unique_ptr<TciBitmap> b) {
  ci_ = b.get(), bm_ = nullptr;
  ownBM_.reset();
  ownCI_ = std::move(b);
}

void TciBMAdapter::SetOwned(std::unique_ptr<platform::Bitmap> b) {
  bm_ = b.get(), ci_ = nullptr;
  ownCI_.reset();
  ownBM_ = std::move(b);
}

bool TciBMAdapter::GetEmpty() { return CI() ? ci_->GetEmpty() : bm_->Empty(); }
int TciBMAdapter::GetWidth() { return CI() ? ci_->GetWidth() : bm_->Width(); }
int TciBMAdapter::GetHeight() { return CI() ? ci_->GetHeight() : bm_->Height(); }

uint32_t TciBMAdapter::GetROP() { return CI() ? ci_->GetROPCode() : cnstSrcCopy; }

void TciBMAdapter::SetROP(uint32_t code) {
  if (code == GetROP()) return;
  if (code == cnstSrcCopy) {
    ForceBM();
    return;
  }
  ForceCI();
  ci_->SetROP(int((code >> 16) & 0xFF));
}

void TciBMAdapter::Rotate(int angle) {
  ForceCI();
  ci_->Rotate(angle);
}

const platform::Bitmap& TciBMAdapter::GetBitmap() {
  if (!view_) view_ = std::make_unique<platform::Bitmap>();
  if (CI()) ci_->AssignTo(*view_);
  else *view_ = *bm_;
  return *view_;
}

void TciBMAdapter::Draw(TciRasterDevice& dev, const TRect& r) {
  if (CI()) {
    ci_->Draw(dev, r);
    return;
  }
  TciBitmap copy;
  copy.AssignBM(*bm_);
  copy.Draw(dev, r);
}

void TciBMAdapter::SetWidth(int w) {
  if (CI()) ci_->SetWidth(w);
  else bm_->SetSize(w, bm_->Height());
}

void TciBMAdapter::SetHeight(int h) {
  if (CI()) ci_->SetHeight(h);
  else bm_->SetSize(bm_->Width(), h);
}

namespace {

TciPixelFormat FromPlatform(platform::TPixelFormat f) {
  switch (f) {
    case platform::TPixelFormat::pf1bit: return pf1bit;
    case platform::TPixelFormat::pf4bit: return pf4bit;
    case platform::TPixelFormat::pf8bit: return pf8bit;
    case platform::TPixelFormat::pf32bit: return pf32bit;
    default: return pf24bit;
  }
}

platform::TPixelFormat ToPlatform(TciPixelFormat f) {
  switch (f) {
    case pf1bit: return platform::TPixelFormat::pf1bit;
    case pf4bit: return platform::TPixelFormat::pf4bit;
    case pf8bit: return platform::TPixelFormat::pf8bit;
    case pf32bit: return platform::TPixelFormat::pf32bit;
    default: return platform::TPixelFormat::pf24bit;
  }
}

}  // namespace

TciPixelFormat TciBMAdapter::GetPixelFormat() {
  return CI() ? ci_->GetPixelFormat() : FromPlatform(bm_->PixelFormat());
}

void TciBMAdapter::SetPixelFormat(TciPixelFormat f) {
  if (f == GetPixelFormat()) return;
  if (ci_ && ci_->GetEmpty()) {
    ci_->SetPixelFormat(f);
    return;
  }
  ForceBM();
  bm_->SetPixelFormat(ToPlatform(f));
}

uint8_t* TciBMAdapter::GetScanLine(int row) {
  ForceCI();
  return ci_->GetScanLine(row);
}

int TciBMAdapter::GetColorTable(uint32_t* destination) {
  if (CI()) return ci_->GetColors(destination);
  const std::vector<platform::TColor>& palette = bm_->Palette();
  const int n = int(std::min<std::size_t>(palette.size(), 256));
  for (int i = 0; i < n && destination; ++i) {
    // TColor is 0x00BBGGRR; an RGBQUAD word reads blue, green, red.
    const uint32_t c = uint32_t(palette[std::size_t(i)]);
    destination[i] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }
  return n;
}

bool TciBMAdapter::LoadFromStream(const std::string& bytes) {
  if (CI()) return ci_->LoadFromStream(bytes);
  platform::Bitmap b;
  if (!b.LoadFromMemory({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})) return false;
  *bm_ = std::move(b);
  return true;
}

std::string TciBMAdapter::SaveToStream() {
  if (CI()) return ci_->SaveToStream();
  TciBitmap copy;
  copy.AssignBM(*bm_);
  return copy.SaveToStream();
}

void TciBMAdapter::Assign(TciBMAdapter& source) {
  if (&source == this) return;
  if (source.CI()) SetOwned(std::make_unique<TciBitmap>(*source.ci_));
  else SetOwned(std::make_unique<platform::Bitmap>(*source.bm_));
}

void TciBMAdapter::AssignTo(TciBitmap& destination) {
  if (CI()) destination = *ci_;
  else destination.AssignBM(*bm_);
}

void TciBMAdapter::AssignTo(platform::Bitmap& destination) {
  if (CI()) ci_->AssignTo(destination);
  else destination = *bm_;
}

platform::Canvas& TciBMAdapter::GetCanvas() {
  ForceBM();
  return bm_->GetCanvas();
}

}  // namespace cadlib
