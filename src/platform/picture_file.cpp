// Picture files by extension: the own BMP and JPEG codecs, the library's
// readers for the rest (picture_library.cpp, installed by UsePictureLibrary).
#include "platform/picture_file.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/binary_stream.h"
#include "platform/bmp_codec.h"
#include "platform/jpeg_codec.h"

namespace platform {

namespace {

PictureDecoder g_decoder = nullptr;

std::string LowerExtension(std::string_view extension) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  std::string e(extension);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// The library's reader for the extension, or null.
const char* LibraryFormat(const std::string& ext) {
  if (ext == "png") return "png";
  if (ext == "gif") return "gif";
  if (ext == "ico") return "ico";
  if (ext == "tif" || ext == "tiff") return "tiff";
  return nullptr;
}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Whether every chunk of a PNG file lies within the data (up to IEND). A
// damaged chunk length would otherwise have the decoder allocate and clear
// up to 2 GB for a chunk the file does not hold.
bool PngChunksWithinData(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kSignature = 8, kChunkFrame = 12;  // length, type, CRC
  std::size_t at = kSignature;
  while (at < bytes.size()) {
    if (bytes.size() - at < kChunkFrame) return false;
    const std::uint32_t length = static_cast<std::uint32_t>(bytes[at]) << 24 |
                                 static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
                                 static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    if (length > bytes.size() - at - kChunkFrame) return false;
    if (std::string_view(reinterpret_cast<const char*>(bytes.data() + at + 4), 4) == "IEND") return true;
    at += kChunkFrame + length;
  }
  return true;
}

// Whether a GIF file's blocks lead to its trailer within the data. The
// library's reader decodes a file cut inside its image data as a whole
// picture, the missing rows left empty.
bool GifReachesTrailer(std::span<const std::uint8_t> b) {
  constexpr std::size_t kHeader = 6, kScreen = 7, kImageDescriptor = 9;
  std::size_t at = kHeader + kScreen;
  if (b.size() < at) return false;
  auto table = [](std::uint8_t flags) -> std::size_t { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0; };
  at += table(b[10]);
  // Sub-blocks: a length byte, that many bytes, up to a length of 0.
  auto subBlocks = [&]() {
    while (at < b.size()) {
      const std::size_t n = b[at++];
      if (n == 0) return true;
      if (n > b.size() - at) return false;
      at += n;
    }
    return false;
  };
  while (at < b.size()) {
    const std::uint8_t kind = b[at++];
    if (kind == 0x3B) return true;
    if (kind == 0x21) {
      if (at >= b.size()) return false;
      ++at;  // the extension's label
      if (!subBlocks()) return false;
    } else if (kind == 0x2C) {
      if (b.size() - at < kImageDescriptor) return false;
      const std::uint8_t flags = b[at + 8];
      at += kImageDescriptor;
      const std::size_t local = table(flags);
      if (b.size() - at < local + 1) return false;
      at += local + 1;  // the local table and the LZW code size
      if (!subBlocks()) return false;
    } else {
      return false;
    }
  }
  return false;
}

// Checks what the library's reader would trust, then decodes through it.
bool ReadWithLibrary(const char* format, std::span<const std::uint8_t> bytes, Bitmap& out, std::string* error,
                     std::int64_t maxPixels) {
  if (std::string_view(format) == "png" && !PngChunksWithinData(bytes))
    return Fail(error, "The picture file is damaged");
  if (std::string_view(format) == "gif" && !GifReachesTrailer(bytes))
    return Fail(error, "The picture file is damaged");
  if (!g_decoder) return Fail(error, std::string("No reader for pictures of the format ") + format);
  return g_decoder(format, bytes, out, error, maxPixels);
}

}  // namespace

void SetPictureDecoder(PictureDecoder decoder) { g_decoder = decoder; }

bool IsPictureFileExtension(std::string_view extension) {
  const std::string e = LowerExtension(extension);
  return e == "bmp" || e == "jpg" || e == "jpeg" || LibraryFormat(e) != nullptr;
}

bool ReadPictureBytes(std::string_view extension, std::span<const std::uint8_t> bytes, Bitmap& out,
                      std::string* error, std::int64_t maxPixels) {
  const std::string e = LowerExtension(extension);
  Bitmap read;
  bool ok = false;
  if (e == "bmp") ok = ReadBmp(bytes, read, error);
  else if (e == "jpg" || e == "jpeg") ok = ReadJpeg(bytes, read, error);
  else if (const char* format = LibraryFormat(e)) ok = ReadWithLibrary(format, bytes, read, error, maxPixels);
  else return Fail(error, "Unknown picture format ." + e);
  if (!ok) return false;
  if (read.Empty()) return Fail(error, "The picture is empty");
  out = std::move(read);
  return true;
}

bool ReadPictureFile(const std::string& path, Bitmap& out, std::string* error) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.find_last_of('.');
  const std::string_view ext =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string_view()
                                                                               : std::string_view(path).substr(dot);
  std::string data;
  if (!LoadFileBytes(path, data)) return Fail(error, "Cannot read the picture file " + path);
  return ReadPictureBytes(ext, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), out, error);
}

}  // namespace platform
