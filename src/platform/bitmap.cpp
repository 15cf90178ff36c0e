#include "platform/bitmap.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "platform/bmp_codec.h"
#include "platform/jpeg_codec.h"
#include "platform/safe_save.h"

namespace platform {

namespace {

// The 16 standard colours of a 4-bit image, in the window system's order.
const std::vector<TColor>& StandardColors16() {
  static const std::vector<TColor> colors = {
      clBlack, clMaroon, clGreen, clOlive, clNavy,   clPurple, clTeal, clGray,
      clSilver, clRed,   clLime,  clYellow, clBlue,  clFuchsia, clAqua, clWhite};
  return colors;
}

// A 6 × 6 × 6 colour cube and 40 greys: the palette of an 8-bit image
// whose colours do not fit in 256.
std::vector<TColor> UniformPalette256() {
  std::vector<TColor> p;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p.push_back(RGB(r * 51, g * 51, b * 51));
  for (int i = 0; i < 40; ++i) {
    const unsigned v = 6 + i * 249 / 39;
    p.push_back(RGB(v, v, v));
  }
  return p;
}

std::uint32_t NearestInPalette(std::uint32_t pixel, const std::vector<TColor>& palette) {
  const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  long best = -1;
  TColor chosen = palette.empty() ? clBlack : palette[0];
  for (TColor c : palette) {
    const long dr = r - static_cast<int>(GetRValue(c));
    const long dg = g - static_cast<int>(GetGValue(c));
    const long db = b - static_cast<int>(GetBValue(c));
    const long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
    if (best < 0 || d < best) {
      best = d;
      chosen = c;
      if (d == 0) break;
    }
  }
  return ColorToPixel(chosen);
}

bool IsRgbFormat(TPixelFormat f) { return f == TPixelFormat::pf24bit || f == TPixelFormat::pf32bit; }

}  // namespace

Bitmap::Bitmap() = default;

Bitmap::Bitmap(int width, int height, TPixelFormat format) : format_(format) {
  SetSize(width, height);
  Reduce();
}

Bitmap::Bitmap(const Bitmap& other)
    : width_(other.width_),
      height_(other.height_),
      format_(other.format_),
      pixels_(other.pixels_),
      palette_(other.palette_) {}

Bitmap& Bitmap::operator=(const Bitmap& other) {
  if (this != &other) {
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
    pixels_ = other.pixels_;
    palette_ = other.palette_;
  }
  return *this;
}

// The canvas refers to its own bitmap, so it never moves with the pixels.
Bitmap::Bitmap(Bitmap&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      format_(other.format_),
      pixels_(std::move(other.pixels_)),
      palette_(std::move(other.palette_)) {
  other.width_ = other.height_ = 0;
  other.pixels_.clear();
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
  if (this != &other) {
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
    pixels_ = std::move(other.pixels_);
    palette_ = std::move(other.palette_);
    other.width_ = other.height_ = 0;
    other.pixels_.clear();
  }
  return *this;
}

Bitmap::~Bitmap() = default;

void Bitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  std::vector<std::uint32_t> next(static_cast<size_t>(width) * height, ColorToPixel(clWhite));
  const int w = std::min(width, width_), h = std::min(height, height_);
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels_.begin() + static_cast<size_t>(y) * width_, w,
                next.begin() + static_cast<size_t>(y) * width);
  pixels_ = std::move(next);
  width_ = width;
  height_ = height;
  if (!IsRgbFormat(format_) && !palette_.empty() &&
      std::find(palette_.begin(), palette_.end(), clWhite) == palette_.end())
    Reduce();
}

void Bitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  format_ = format;
  palette_.clear();
  Reduce();
}

void Bitmap::SetMonochrome(bool mono) {
  SetPixelFormat(mono ? TPixelFormat::pf1bit : TPixelFormat::pf24bit);
}

void Bitmap::Reduce() {
  switch (format_) {
    case TPixelFormat::pf24bit:
    case TPixelFormat::pf32bit:
      palette_.clear();
      for (auto& p : pixels_) p |= 0xFF000000u;
      return;
    case TPixelFormat::pf1bit:
      if (palette_.size() != 2) {
        palette_ = {clBlack, clWhite};
        // Black and white by brightness.
        for (auto& p : pixels_) {
          const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
          p = (r * 299 + g * 587 + b * 114) >= 128000 ? ColorToPixel(clWhite) : ColorToPixel(clBlack);
        }
        return;
      }
      break;
    case TPixelFormat::pf4bit:
      if (palette_.empty() || palette_.size() > 16) palette_ = StandardColors16();
      break;
    case TPixelFormat::pf8bit:
      if (palette_.empty() || palette_.size() > 256) {
        std::vector<TColor> distinct;
        std::unordered_map<std::uint32_t, bool> seen;
        for (auto p : pixels_) {
          if (seen.emplace(p | 0xFF000000u, true).second) {
            distinct.push_back(PixelToColor(p));
            if (distinct.size() > 256) break;
          }
        }
        // The image's own colours when they fit, topped up from the uniform
        // palette so that colours drawn later still find a near entry.
        palette_ = distinct.size() <= 256 ? distinct : std::vector<TColor>{};
        for (TColor c : UniformPalette256()) {
          if (palette_.size() >= 256) break;
          if (std::find(palette_.begin(), palette_.end(), c) == palette_.end()) palette_.push_back(c);
        }
      }
      break;
  }
  std::unordered_map<std::uint32_t, std::uint32_t> cache;
  for (auto& p : pixels_) {
    const std::uint32_t key = p | 0xFF000000u;
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, NearestInPalette(key, palette_)).first;
    p = it->second;
  }
}

TColor Bitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
  return PixelToColor(pixels_[static_cast<size_t>(y) * width_ + x]);
}

void Bitmap::SetPixel(int x, int y, TColor c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint32_t p = ColorToPixel(c);
  if (!IsRgbFormat(format_)) p = NearestInPalette(p, palette_);
  pixels_[static_cast<size_t>(y) * width_ + x] = p;
}

void Bitmap::Fill(TColor c) {
  std::uint32_t p = ColorToPixel(c);
  if (!IsRgbFormat(format_)) p = NearestInPalette(p, palette_);
  std::fill(pixels_.begin(), pixels_.end(), p);
}

bool Bitmap::ReadRow24(int row, std::uint8_t* bgr) const {
  if (row < 0 || row >= height_) return false;
  const std::uint32_t* src = pixels_.data() + static_cast<size_t>(row) * width_;
  for (int x = 0; x < width_; ++x) {
    bgr[3 * x] = src[x] & 0xFF;
    bgr[3 * x + 1] = (src[x] >> 8) & 0xFF;
    bgr[3 * x + 2] = (src[x] >> 16) & 0xFF;
  }
  return true;
}

bool Bitmap::WriteRow24(int row, const std::uint8_t* bgr) {
  if (row < 0 || row >= height_) return false;
  std::uint32_t* dst = pixels_.data() + static_cast<size_t>(row) * width_;
  for (int x = 0; x < width_; ++x) {
    std::uint32_t p = 0xFF000000u | (std::uint32_t(bgr[3 * x + 2]) << 16) |
                      (std::uint32_t(bgr[3 * x + 1]) << 8) | bgr[3 * x];
    if (!IsRgbFormat(format_)) p = NearestInPalette(p, palette_);
    dst[x] = p;
  }
  return true;
}

void Bitmap::Assign(int width, int height, TPixelFormat format, std::vector<std::uint32_t> pixels,
                    std::vector<TColor> palette) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  pixels.resize(static_cast<size_t>(width) * height, ColorToPixel(clWhite));
  width_ = width;
  height_ = height;
  format_ = format;
  pixels_ = std::move(pixels);
  palette_ = IsRgbFormat(format) ? std::vector<TColor>{} : std::move(palette);
  // Pixels of an indexed image that comes with its palette are its colours
  // already (readers give them so); anything else is reduced here.
  if (IsRgbFormat(format) || palette_.empty()) Reduce();
}

bool Bitmap::LoadFromFile(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "Cannot open the image file " + path.string();
    return false;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    if (error) *error = "Cannot read the image file " + path.string();
    return false;
  }
  return LoadFromMemory(bytes, error);
}

bool Bitmap::LoadFromMemory(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ReadBmp(bytes, *this, error);
  if (LooksLikeJpeg(bytes)) return ReadJpeg(bytes, *this, error);
  if (error) *error = "Not a BMP or JPEG image";
  return false;
}

namespace {
bool WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
              std::string* error) {
  // Temporary file, then rename: a failed write leaves the old picture whole.
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!WriteFileAtomically(path.string(), data)) {
    if (error) *error = "Cannot write the image file " + path.string();
    return false;
  }
  return true;
}
}  // namespace

bool Bitmap::SaveToFile(const std::filesystem::path& path, std::string* error) const {
  if (Empty()) {
    if (error) *error = "The image is empty";
    return false;
  }
  return WriteAll(path, WriteBmp(*this), error);
}

bool Bitmap::SaveJpegToFile(const std::filesystem::path& path, int quality, std::string* error) const {
  std::vector<std::uint8_t> bytes;
  if (!WriteJpeg(*this, quality, bytes, error)) return false;
  return WriteAll(path, bytes, error);
}

int ImageList::Add(const Bitmap& image) {
  Bitmap cell(width_, height_, TPixelFormat::pf24bit);
  for (int y = 0; y < std::min(height_, image.Height()); ++y)
    for (int x = 0; x < std::min(width_, image.Width()); ++x) cell.SetPixel(x, y, image.GetPixel(x, y));
  images_.push_back(std::make_shared<const Bitmap>(std::move(cell)));
  return Count() - 1;
}

int ImageList::AddAgain(int index) {
  if (index < 0 || index >= Count()) return -1;
  images_.push_back(images_[static_cast<size_t>(index)]);
  return Count() - 1;
}

const Bitmap* ImageList::Get(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return images_[static_cast<size_t>(index)].get();
}

bool ImageList::Draw(Canvas& canvas, int x, int y, int index) const {
  const Bitmap* b = Get(index);
  if (!b) return false;
  canvas.Draw(x, y, *b);
  return true;
}

}  // namespace platform
