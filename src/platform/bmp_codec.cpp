#include "platform/bmp_codec.h"

#include <algorithm>
#include <unordered_map>

#include "platform/bitmap.h"

namespace platform {

namespace {

// Largest image the reader accepts, in pixels (256 MB of pixel words).
constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;

enum : std::uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3 };

std::uint32_t U32(std::span<const std::uint8_t> d, size_t at) {
  return d[at] | (std::uint32_t(d[at + 1]) << 8) | (std::uint32_t(d[at + 2]) << 16) |
         (std::uint32_t(d[at + 3]) << 24);
}
std::uint16_t U16(std::span<const std::uint8_t> d, size_t at) {
  return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

bool Fail(std::string* error, const char* text) {
  if (error) *error = std::string("BMP: ") + text;
  return false;
}

// One channel described by a bit mask, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(std::uint32_t m) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (bits + shift < 32 && ((m >> (shift + bits)) & 1)) ++bits;
  }
  unsigned Get(std::uint32_t v) const {
    if (!bits) return 0;
    const std::uint32_t x = (v & mask) >> shift;
    const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    return static_cast<unsigned>((std::uint64_t(x) * 255 + max / 2) / max);
  }
};

// Walks RLE8 or RLE4 data (rows bottom-up as stored), giving every pixel it
// sets to `put(x, y, index)` inside the image; pixels the data never sets
// are left alone. With `put` null only the data is checked, at a cost that
// grows with the data and not with the image it claims: the image is made
// only for data that is whole.
template <typename Put>
bool DecodeRle(std::span<const std::uint8_t> src, int width, int height, bool four_bit, Put* put,
               std::string* error) {
  size_t i = 0;
  std::int64_t x = 0, y = 0;  // runs may go far past the row's end
  auto set = [&](unsigned v) {
    if (x < width && y < height) (*put)(static_cast<int>(x), static_cast<int>(y), v);
    ++x;
  };
  while (true) {
    if (i + 2 > src.size()) return Fail(error, "compressed data ends early (file truncated)");
    const unsigned n = src[i], v = src[i + 1];
    i += 2;
    if (n > 0) {
      if (!put) x += n;
      else
        for (unsigned k = 0; k < n; ++k) set(four_bit ? ((k & 1) ? (v & 0xF) : (v >> 4)) : v);
      continue;
    }
    if (v == 0) {  // end of line
      x = 0;
      ++y;
    } else if (v == 1) {  // end of bitmap
      return true;
    } else if (v == 2) {  // delta
      if (i + 2 > src.size()) return Fail(error, "compressed data ends early (file truncated)");
      x += src[i];
      y += src[i + 1];
      i += 2;
    } else {  // absolute run of v pixels, padded to a word
      const size_t bytes = four_bit ? (v + 1) / 2 : v;
      if (i + bytes > src.size()) return Fail(error, "compressed data ends early (file truncated)");
      if (!put) {
        x += v;
      } else {
        for (unsigned k = 0; k < v; ++k) {
          const unsigned b = four_bit ? src[i + k / 2] : src[i + k];
          set(four_bit ? ((k & 1) ? (b & 0xF) : (b >> 4)) : b);
        }
      }
      i += bytes + (bytes & 1);
    }
    if (y >= height) return true;
  }
}

}  // namespace

bool ReadBmp(std::span<const std::uint8_t> d, Bitmap& out, std::string* error) {
  if (d.size() < 14 + 12) return Fail(error, "file too short for its headers");
  if (d[0] != 'B' || d[1] != 'M') return Fail(error, "not a bitmap file (no BM signature)");
  const std::uint32_t off_bits = U32(d, 10);
  const std::uint32_t header_size = U32(d, 14);
  const bool core = header_size == 12;
  if (!core && header_size < 40) return Fail(error, "unknown header size");
  if (header_size > d.size() - 14) return Fail(error, "file too short for its headers");

  std::int64_t width, height;
  unsigned bpp;
  std::uint32_t compression = kBiRgb, colors_used = 0;
  if (core) {
    width = U16(d, 18);
    height = static_cast<std::int16_t>(U16(d, 20));
    bpp = U16(d, 24);
  } else {
    width = static_cast<std::int32_t>(U32(d, 18));
    height = static_cast<std::int32_t>(U32(d, 22));
    bpp = U16(d, 28);
    compression = U32(d, 30);
    colors_used = U32(d, 46);
  }
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0) return Fail(error, "width or height is zero or negative");
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPixels)
    return Fail(error, "image too large");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return Fail(error, "unsupported number of bits per pixel");
  const bool rle = compression == kBiRle8 || compression == kBiRle4;
  if (compression == kBiRle8 && bpp != 8) return Fail(error, "RLE8 compression needs 8 bits per pixel");
  if (compression == kBiRle4 && bpp != 4) return Fail(error, "RLE4 compression needs 4 bits per pixel");
  if (compression == kBiBitfields && bpp != 16 && bpp != 32)
    return Fail(error, "bit-field compression needs 16 or 32 bits per pixel");
  if (compression > kBiBitfields) return Fail(error, "unsupported compression");
  if (rle && top_down) return Fail(error, "compressed bitmaps cannot be top-down");

  // Channel masks of 16 and 32-bit images.
  std::uint32_t rmask = 0x00FF0000, gmask = 0x0000FF00, bmask = 0x000000FF;
  if (bpp == 16) rmask = 0x7C00, gmask = 0x03E0, bmask = 0x001F;
  size_t after_header = 14 + header_size;
  if (compression == kBiBitfields) {
    if (header_size == 40) {
      if (d.size() < 14 + 40 + 12) return Fail(error, "file too short for its colour masks");
      rmask = U32(d, 54), gmask = U32(d, 58), bmask = U32(d, 62);
      after_header += 12;
    } else if (header_size >= 52) {
      rmask = U32(d, 54), gmask = U32(d, 58), bmask = U32(d, 62);
    } else {
      return Fail(error, "unknown header size");
    }
  }

  // Colour table of indexed images.
  std::vector<TColor> palette;
  if (bpp <= 8) {
    size_t count = colors_used ? colors_used : (1u << bpp);
    count = std::min<size_t>(count, 1u << bpp);
    const size_t entry = core ? 3 : 4;
    if (after_header + count * entry > d.size()) return Fail(error, "file too short for its colour table");
    for (size_t k = 0; k < count; ++k) {
      const size_t at = after_header + k * entry;
      palette.push_back(RGB(d[at + 2], d[at + 1], d[at]));
    }
    if (palette.empty()) return Fail(error, "empty colour table");
  }

  if (off_bits >= d.size()) return Fail(error, "pixel data missing (file truncated)");
  const auto data = d.subspan(off_bits);
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  // Uncompressed rows must all be there: checked before the image is made,
  // so a short file that claims a huge image costs nothing.
  const size_t stride = ((w * bpp + 31) / 32) * 4;
  if (!rle && stride * h > data.size()) return Fail(error, "pixel data ends early (file truncated)");
  // Compressed data is walked whole before the image is made, for the same
  // reason.
  using RlePut = void(int, int, unsigned);
  const bool rle4 = compression == kBiRle4;
  if (rle && !DecodeRle<RlePut>(data, static_cast<int>(w), static_cast<int>(h), rle4, nullptr, error))
    return false;
  auto palette_pixel = [&](unsigned index) {
    return ColorToPixel(index < palette.size() ? palette[index] : clBlack);
  };
  // Pixels compressed data does not set have the first colour.
  std::vector<std::uint32_t> pixels(w * h, rle ? palette_pixel(0) : 0u);

  if (rle) {
    auto put = [&](int x, int y, unsigned index) {
      pixels[(h - 1 - static_cast<size_t>(y)) * w + static_cast<size_t>(x)] = palette_pixel(index);
    };
    DecodeRle(data, static_cast<int>(w), static_cast<int>(h), rle4, &put, error);
  } else {
    const Channel rc(rmask), gc(gmask), bc(bmask);
    for (size_t row = 0; row < h; ++row) {
      const std::uint8_t* s = data.data() + row * stride;
      std::uint32_t* dst = pixels.data() + (top_down ? row : h - 1 - row) * w;
      for (size_t x = 0; x < w; ++x) {
        switch (bpp) {
          case 1: dst[x] = palette_pixel((s[x / 8] >> (7 - x % 8)) & 1); break;
          case 4: dst[x] = palette_pixel((x & 1) ? (s[x / 2] & 0xF) : (s[x / 2] >> 4)); break;
          case 8: dst[x] = palette_pixel(s[x]); break;
          case 16: {
            const std::uint32_t v = s[2 * x] | (s[2 * x + 1] << 8);
            dst[x] = ColorToPixel(RGB(rc.Get(v), gc.Get(v), bc.Get(v)));
            break;
          }
          case 24: dst[x] = ColorToPixel(RGB(s[3 * x + 2], s[3 * x + 1], s[3 * x])); break;
          case 32: {
            const std::uint32_t v = s[4 * x] | (s[4 * x + 1] << 8) | (s[4 * x + 2] << 16) |
                                    (std::uint32_t(s[4 * x + 3]) << 24);
            dst[x] = ColorToPixel(RGB(rc.Get(v), gc.Get(v), bc.Get(v)));
            break;
          }
        }
      }
    }
  }

  TPixelFormat format = TPixelFormat::pf24bit;
  switch (bpp) {
    case 1: format = TPixelFormat::pf1bit; break;
    case 4: format = TPixelFormat::pf4bit; break;
    case 8: format = TPixelFormat::pf8bit; break;
    case 32: format = TPixelFormat::pf32bit; break;
    default: break;
  }
  out.Assign(static_cast<int>(w), static_cast<int>(h), format, std::move(pixels), std::move(palette));
  return true;
}

namespace {
void Put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
}  // namespace

std::vector<std::uint8_t> WriteBmp(const Bitmap& bmp) {
  unsigned bpp = 24;
  switch (bmp.PixelFormat()) {
    case TPixelFormat::pf1bit: bpp = 1; break;
    case TPixelFormat::pf4bit: bpp = 4; break;
    case TPixelFormat::pf8bit: bpp = 8; break;
    case TPixelFormat::pf24bit: bpp = 24; break;
    case TPixelFormat::pf32bit: bpp = 32; break;
  }
  const size_t w = static_cast<size_t>(std::max(bmp.Width(), 0));
  const size_t h = static_cast<size_t>(std::max(bmp.Height(), 0));
  std::vector<TColor> palette;
  if (bpp <= 8) {
    palette = bmp.Palette();
    if (palette.empty()) palette = {clBlack, clWhite};
    palette.resize(std::min<size_t>(palette.size(), 1u << bpp));
  }
  const size_t stride = ((w * bpp + 31) / 32) * 4;
  const size_t off_bits = 14 + 40 + palette.size() * 4;
  const size_t file_size = off_bits + stride * h;

  std::vector<std::uint8_t> b;
  b.reserve(file_size);
  b.push_back('B');
  b.push_back('M');
  Put32(b, static_cast<std::uint32_t>(file_size));
  Put32(b, 0);
  Put32(b, static_cast<std::uint32_t>(off_bits));
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(w));
  Put32(b, static_cast<std::uint32_t>(h));
  Put16(b, 1);
  Put16(b, bpp);
  Put32(b, kBiRgb);
  Put32(b, static_cast<std::uint32_t>(stride * h));
  Put32(b, 3780);  // 96 pixels per inch
  Put32(b, 3780);
  Put32(b, static_cast<std::uint32_t>(palette.size()));
  Put32(b, 0);
  for (TColor c : palette) {
    b.push_back(GetBValue(c));
    b.push_back(GetGValue(c));
    b.push_back(GetRValue(c));
    b.push_back(0);
  }

  // Palette index of every colour, nearest entry for colours drawn later.
  std::unordered_map<std::uint32_t, unsigned> index_of;
  auto index = [&](std::uint32_t p) {
    p |= 0xFF000000u;
    auto it = index_of.find(p);
    if (it != index_of.end()) return it->second;
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
    unsigned best = 0;
    long best_d = -1;
    for (size_t k = 0; k < palette.size(); ++k) {
      const long dr = r - int(GetRValue(palette[k])), dg = g - int(GetGValue(palette[k])),
                 db = bl - int(GetBValue(palette[k]));
      const long dist = dr * dr * 3 + dg * dg * 4 + db * db * 2;
      if (best_d < 0 || dist < best_d) best_d = dist, best = static_cast<unsigned>(k);
    }
    index_of.emplace(p, best);
    return best;
  };

  std::vector<std::uint8_t> row(stride);
  const std::uint32_t* px = bmp.Bits();
  for (size_t y = h; y-- > 0;) {
    std::fill(row.begin(), row.end(), 0);
    const std::uint32_t* s = px + y * w;
    for (size_t x = 0; x < w; ++x) {
      switch (bpp) {
        case 1: row[x / 8] |= static_cast<std::uint8_t>((index(s[x]) & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<std::uint8_t>((index(s[x]) & 0xF) << ((x & 1) ? 0 : 4)); break;
        case 8: row[x] = static_cast<std::uint8_t>(index(s[x])); break;
        case 24:
          row[3 * x] = s[x] & 0xFF;
          row[3 * x + 1] = (s[x] >> 8) & 0xFF;
          row[3 * x + 2] = (s[x] >> 16) & 0xFF;
          break;
        case 32:
          row[4 * x] = s[x] & 0xFF;
          row[4 * x + 1] = (s[x] >> 8) & 0xFF;
          row[4 * x + 2] = (s[x] >> 16) & 0xFF;
          row[4 * x + 3] = 0;
          break;
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

}  // namespace platform
