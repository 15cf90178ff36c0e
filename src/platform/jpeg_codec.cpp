#include "platform/jpeg_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/bitmap.h"
#include "platform/jpeg_calls.h"

#include <jerror.h>  // after jpeglib.h

namespace platform {

namespace {

// Largest image the reader accepts, in pixels.
constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;

// libjpeg reports errors through this; error_exit jumps back instead of
// ending the program, and a premature end of the data counts as an error.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
};

JpegMessageHook g_message_hook = nullptr;

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (g_message_hook) g_message_hook(cinfo->err->msg_code, 9);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (g_message_hook) g_message_hook(cinfo->err->msg_code, level);
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) err->truncated = true;
}

void OutputMessage(j_common_ptr) {}

void InitErrors(const JpegCalls& j, ErrorManager& err) {
  j.jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.pub.output_message = OutputMessage;
  err.message[0] = 0;
  err.truncated = false;
  // With a hook the decoder's trace messages (markers, tables, scans) are
  // emitted too.
  if (g_message_hook) err.pub.trace_level = 3;
}

bool Fail(std::string* error, const char* text) {
  if (error) *error = std::string("JPEG: ") + text;
  return false;
}

// The decoding steps, kept apart from C++ objects with destructors so that
// the error jump skips none. Fills `rgb` (3 bytes a pixel) and the size.
bool Decode(const JpegCalls& j, const std::uint8_t* data, size_t size, ErrorManager& err, unsigned char*& rgb,
            unsigned& width, unsigned& height, const char*& problem) {
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = &err.pub;
  unsigned char* volatile row = nullptr;
  if (setjmp(err.jump)) {
    j.jpeg_destroy_decompress(&cinfo);
    std::free(row);
    std::free(rgb);
    rgb = nullptr;
    problem = err.message;
    return false;
  }
  j.jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
  j.jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  j.jpeg_read_header(&cinfo, TRUE);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  if (std::uint64_t(cinfo.image_width) * cinfo.image_height > kMaxPixels ||
      cinfo.image_width == 0 || cinfo.image_height == 0) {
    j.jpeg_destroy_decompress(&cinfo);
    problem = "image too large or empty";
    return false;
  }
  j.jpeg_start_decompress(&cinfo);
  width = cinfo.output_width;
  height = cinfo.output_height;
  const unsigned comps = static_cast<unsigned>(cinfo.output_components);
  if ((cmyk && comps != 4) || (!cmyk && comps != 3)) {
    j.jpeg_destroy_decompress(&cinfo);
    problem = "unsupported colour layout";
    return false;
  }
  rgb = static_cast<unsigned char*>(std::malloc(size_t(width) * height * 3));
  row = static_cast<unsigned char*>(std::malloc(size_t(width) * comps));
  if (!rgb || !row) {
    j.jpeg_destroy_decompress(&cinfo);
    std::free(row);
    std::free(rgb);
    rgb = nullptr;
    problem = "out of memory";
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height && !err.truncated) {
    const unsigned y = cinfo.output_scanline;
    JSAMPROW rows[1] = {row};
    j.jpeg_read_scanlines(&cinfo, rows, 1);
    unsigned char* dst = rgb + size_t(y) * width * 3;
    if (cmyk) {
      // Adobe writes CMYK inverted: the samples are 255 - ink.
      for (unsigned x = 0; x < width; ++x) {
        const unsigned k = row[4 * x + 3];
        dst[3 * x] = static_cast<unsigned char>(row[4 * x] * k / 255);
        dst[3 * x + 1] = static_cast<unsigned char>(row[4 * x + 1] * k / 255);
        dst[3 * x + 2] = static_cast<unsigned char>(row[4 * x + 2] * k / 255);
      }
    } else {
      std::memcpy(dst, row, size_t(width) * 3);
    }
  }
  if (err.truncated) {
    j.jpeg_destroy_decompress(&cinfo);
    std::free(row);
    std::free(rgb);
    rgb = nullptr;
    problem = "data ends early (file truncated)";
    return false;
  }
  j.jpeg_finish_decompress(&cinfo);
  j.jpeg_destroy_decompress(&cinfo);
  std::free(row);
  if (err.truncated) {
    std::free(rgb);
    rgb = nullptr;
    problem = "data ends early (file truncated)";
    return false;
  }
  return true;
}

bool Encode(const JpegCalls& j, const unsigned char* rgb, unsigned width, unsigned height, int quality, ErrorManager& err,
            unsigned char*& out, unsigned long& out_size, const char*& problem) {
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    j.jpeg_destroy_compress(&cinfo);
    std::free(out);
    out = nullptr;
    problem = err.message;
    return false;
  }
  j.jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
  j.jpeg_mem_dest(&cinfo, &out, &out_size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  j.jpeg_set_defaults(&cinfo);
  j.jpeg_set_quality(&cinfo, quality, TRUE);
  j.jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {const_cast<unsigned char*>(rgb + size_t(cinfo.next_scanline) * width * 3)};
    j.jpeg_write_scanlines(&cinfo, rows, 1);
  }
  j.jpeg_finish_compress(&cinfo);
  j.jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

void SetJpegMessageHook(JpegMessageHook hook) { g_message_hook = hook; }

bool LooksLikeJpeg(std::span<const std::uint8_t> data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool ReadJpeg(std::span<const std::uint8_t> data, Bitmap& out, std::string* error) {
  if (!LooksLikeJpeg(data)) return Fail(error, "not a JPEG file (no start marker)");
  const JpegCalls* j = Jpeg();
  if (!j) return Fail(error, "the JPEG library cannot be loaded");
  ErrorManager err;
  InitErrors(*j, err);
  unsigned char* rgb = nullptr;
  unsigned width = 0, height = 0;
  const char* problem = nullptr;
  if (!Decode(*j, data.data(), data.size(), err, rgb, width, height, problem))
    return Fail(error, problem && *problem ? problem : "cannot decode the image");
  std::vector<std::uint32_t> pixels(size_t(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = 0xFF000000u | (std::uint32_t(rgb[3 * i]) << 16) | (std::uint32_t(rgb[3 * i + 1]) << 8) |
                rgb[3 * i + 2];
  std::free(rgb);
  out.Assign(static_cast<int>(width), static_cast<int>(height), TPixelFormat::pf24bit, std::move(pixels));
  return true;
}

namespace {

// Encodes the bitmap's pixels as they are.
bool EncodeBitmap(const Bitmap& bmp, int quality, std::vector<std::uint8_t>& out, std::string* error) {
  const unsigned width = static_cast<unsigned>(bmp.Width()), height = static_cast<unsigned>(bmp.Height());
  std::vector<unsigned char> rgb(size_t(width) * height * 3);
  const std::uint32_t* px = bmp.Bits();
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    rgb[3 * i] = (px[i] >> 16) & 0xFF;
    rgb[3 * i + 1] = (px[i] >> 8) & 0xFF;
    rgb[3 * i + 2] = px[i] & 0xFF;
  }
  const JpegCalls* j = Jpeg();
  if (!j) return Fail(error, "the JPEG library cannot be loaded");
  ErrorManager err;
  InitErrors(*j, err);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const char* problem = nullptr;
  if (!Encode(*j, rgb.data(), width, height, quality, err, buffer, size, problem))
    return Fail(error, problem && *problem ? problem : "cannot encode the image");
  out.assign(buffer, buffer + size);
  std::free(buffer);
  return true;
}

}  // namespace

bool WriteJpeg(const Bitmap& bmp, int quality, std::vector<std::uint8_t>& out, std::string* error) {
  if (bmp.Empty()) return Fail(error, "the image is empty");
  quality = std::clamp(quality, 1, 100);
  if (bmp.PixelFormat() != TPixelFormat::pf24bit && bmp.PixelFormat() != TPixelFormat::pf32bit) {
    // An image of 1, 4 or 8 bits is saved in the colours it holds.
    Bitmap reduced(bmp);
    reduced.ReduceColors();
    return EncodeBitmap(reduced, quality, out, error);
  }
  return EncodeBitmap(bmp, quality, out, error);
}

}  // namespace platform
