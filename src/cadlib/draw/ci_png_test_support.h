#pragma once
// PNG files for the picture tests: the reference images are kept as PNG
// (8-bit RGB or RGBA, not interlaced). Writing uses filter 0 per row;
// reading takes the five row filters.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cadlib::testing {

struct PngImage {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  ///< 0xFFRRGGBB, rows top-down
};

inline uint32_t PngCrc(const uint8_t* p, std::size_t n, uint32_t crc = 0) {
  return uint32_t(crc32(crc, p, uInt(n)));
}

inline bool WritePng(const std::filesystem::path& file, const PngImage& img) {
  auto be32 = [](std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
  };
  std::string raw;
  raw.reserve(std::size_t(img.Height) * (std::size_t(img.Width) * 3 + 1));
  for (int y = 0; y < img.Height; ++y) {
    raw += '\0';
    for (int x = 0; x < img.Width; ++x) {
      const uint32_t p = img.Pixels[std::size_t(y) * std::size_t(img.Width) + std::size_t(x)];
      raw += char((p >> 16) & 0xFF);
      raw += char((p >> 8) & 0xFF);
      raw += char(p & 0xFF);
    }
  }
  uLongf zlen = compressBound(uLong(raw.size()));
  std::string z(zlen, '\0');
  if (compress2(reinterpret_cast<Bytef*>(z.data()), &zlen, reinterpret_cast<const Bytef*>(raw.data()),
                uLong(raw.size()), 9) != Z_OK)
    return false;
  z.resize(zlen);
  std::string out("\x89PNG\r\n\x1a\n", 8);
  auto chunk = [&](const char* type, const std::string& data) {
    be32(out, uint32_t(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    be32(out, PngCrc(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
  };
  std::string ihdr;
  be32(ihdr, uint32_t(img.Width));
  be32(ihdr, uint32_t(img.Height));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  chunk("IHDR", ihdr);
  chunk("IDAT", z);
  chunk("IEND", "");
  std::ofstream f(file, std::ios::binary);
  f.write(out.data(), std::streamsize(out.size()));
  return bool(f);
}

inline bool ReadPng(const std::filesystem::path& file, PngImage& img) {
  std::ifstream f(file, std::ios::binary);
  const std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (s.size() < 8 || s.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return false;
  auto be32 = [&](std::size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint32_t(uint8_t(s[at + 3]));
  };
  std::size_t at = 8;
  int colorType = 0, depth = 0, interlace = 0;
  std::string idat;
  while (at + 12 <= s.size()) {
    const uint32_t len = be32(at);
    const std::string type = s.substr(at + 4, 4);
    if (at + 12 + len > s.size()) return false;
    if (type == "IHDR") {
      img.Width = int(be32(at + 8));
      img.Height = int(be32(at + 12));
      depth = uint8_t(s[at + 16]);
      colorType = uint8_t(s[at + 17]);
      interlace = uint8_t(s[at + 20]);
    } else if (type == "IDAT") {
      idat += s.substr(at + 8, len);
    }
    at += 12 + len;
  }
  if (depth != 8 || interlace != 0 || (colorType != 2 && colorType != 6)) return false;
  if (img.Width <= 0 || img.Height <= 0 || img.Width > 10000 || img.Height > 10000) return false;
  const int bpp = colorType == 6 ? 4 : 3;
  const std::size_t stride = std::size_t(img.Width) * std::size_t(bpp);
  std::vector<uint8_t> raw((stride + 1) * std::size_t(img.Height));
  uLongf rawLen = uLongf(raw.size());
  if (uncompress(raw.data(), &rawLen, reinterpret_cast<const Bytef*>(idat.data()), uLong(idat.size())) != Z_OK ||
      rawLen != raw.size())
    return false;
  std::vector<uint8_t> prev(stride, 0), cur(stride);
  img.Pixels.assign(std::size_t(img.Width) * std::size_t(img.Height), 0);
  for (int y = 0; y < img.Height; ++y) {
    const uint8_t* row = raw.data() + std::size_t(y) * (stride + 1);
    const int filter = row[0];
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= std::size_t(bpp) ? cur[i - std::size_t(bpp)] : 0, b = prev[i],
                c = i >= std::size_t(bpp) ? prev[i - std::size_t(bpp)] : 0;
      int v = row[1 + i];
      switch (filter) {
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) / 2; break;
        case 4: {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          v += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          break;
        }
        default: break;
      }
      cur[i] = uint8_t(v & 0xFF);
    }
    for (int x = 0; x < img.Width; ++x) {
      const uint8_t* p = cur.data() + std::size_t(x) * std::size_t(bpp);
      img.Pixels[std::size_t(y) * std::size_t(img.Width) + std::size_t(x)] =
          0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    prev.swap(cur);
  }
  return true;
}

}  // namespace cadlib::testing
