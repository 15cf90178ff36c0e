#pragma once
// TciBitmap: the library's device-independent bitmap. A BITMAPINFOHEADER
// with its colour table and a block of bottom-up pixel rows (each padded
// to four bytes), shared between copies until one of them changes size,
// format or turns; quarter turns, mirroring, raster operations and the
// BMP file form. Platform bitmaps are taken in and given out by value.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/draw/ci_device.h"
#include "cadlib/base/ci_papers.h"
#include "platform/bitmap.h"

namespace platform {
class Bitmap;
}

namespace cadlib {

constexpr uint32_t cnstSrcCopy = 0x00CC0020;
constexpr uint32_t cnstSrcAnd = 0x008800C6;

/// The Windows ternary raster-operation code of an index 0..255.
uint32_t RasterOperationCode(int index);

class TciBitmap {
 public:
  TciBitmap() = default;
  /// Shares the source's image and takes its transparency, size, raster
  /// operation and pixel format; the row event stays this bitmap's own.
  TciBitmap(const TciBitmap& other) { *this = other; }
  TciBitmap& operator=(const TciBitmap& other);

  bool GetEmpty() const { return width_ == 0 || height_ == 0 || format_ == pfDevice; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  /// A change of size or format discards the pixels (a new image).
  void SetWidth(int w);
  void SetHeight(int h);
  TciPixelFormat GetPixelFormat() const { return format_; }
  void SetPixelFormat(TciPixelFormat f);

  /// Bytes per stored row and of the info block (as allocated, and as
  /// written to files).
  int RowSize() const;
  int GetInfoSize() const;
  int InfoSize() const;
  /// Row `row` counted from the top; nil without pixels.
  uint8_t* GetScanLine(int row);
  const uint8_t* GetScanLine(int row) const;
  /// The colour table (RGBQUAD words) of 1-, 4- and 8-bit images.
  int GetColors(uint32_t* destination) const;
  void SetColors(const uint32_t* source);

  int GetROP() const { return int((rop_ >> 16) & 0xFF); }
  uint32_t GetROPCode() const { return rop_; }
  void SetROP(int index) { rop_ = RasterOperationCode(index); }

  /// A transparent bitmap is drawn ANDed onto what lies below (white
  /// leaves it, black blackens it) whatever its raster operation.
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool on) { transparent_ = on; }
  /// Called once per destination row, bottom stored row first, while
  /// `Rotate` builds the turned pixels.
  using TRowEvent = std::function<void(TciBitmap&)>;
  const TRowEvent& GetOnRow() const { return onRow_; }
  void SetOnRow(TRowEvent e) { onRow_ = std::move(e); }

  /// Rows exchanged top to bottom (the shared pixels change).
  void Flip();
  /// Quarter turns: (angle div 90) and 3; 1 turns clockwise on screen.
  void Rotate(int angle);
  /// True when this image's storage is shared with another bitmap.
  bool IsShared() const { return image_ && image_.use_count() > 1; }

  /// Copies a platform bitmap: 24-bit pixels, or its 1/4/8-bit palette
  /// format with the colour table.
  void AssignBM(const platform::Bitmap& b);
  /// Into a platform bitmap (32-bit pixel words).
  void AssignTo(platform::Bitmap& b) const;
  /// Stretched into the device rectangle (right and bottom excluded) by
  /// the raster operation (a black brush where it takes one): only the
  /// part within the device's clip box is painted, from the source pixels
  /// that part covers widened by one on each side; device coordinates are
  /// held within the 16-bit range.
  void Draw(TciRasterDevice& dev, const TRect& r) const;
  /// The BMP file: 14 bytes of file header, the info block, the rows
  /// bottom-up. An empty bitmap writes nothing.
  std::string SaveToStream() const;
  bool SaveToFile(const std::string& name) const;
  /// Reads BMP data (as the platform bitmap reads it) through `AssignBM`;
  /// false, and the bitmap unchanged, when the data cannot be read.
  bool LoadFromStream(const std::string& bytes);

 private:
  struct Image {
    std::vector<uint8_t> Info;    ///< BITMAPINFOHEADER + colour table
    std::vector<uint8_t> Pixels;  ///< RowSize * height bytes, bottom-up
  };
  void Update();
  /// The pixels as 0xFFRRGGBB words, rows top-down.
  std::vector<uint32_t> Pixels32() const;
  void Unshare();
  int Bits() const;
  int width_ = 0, height_ = 0;
  TciPixelFormat format_ = pfDevice;
  uint32_t rop_ = cnstSrcCopy;
  bool transparent_ = false;
  TRowEvent onRow_;
  std::shared_ptr<Image> image_ = std::make_shared<Image>();
};

/// A picture that is either a `TciBitmap` or a platform bitmap, turned
/// from one into the other as an operation needs (`ForceBM`, `ForceCI`).
/// It shows its source: one it owns, or one set from outside (not owned).
class TciBMAdapter {
 public:
  TciBMAdapter() = default;
  TciBMAdapter(const TciBMAdapter&) = delete;
  TciBMAdapter& operator=(const TciBMAdapter&) = delete;

  bool IsBM() const { return bm_ != nullptr; }
  bool IsCI() const { return ci_ != nullptr; }
  /// The source as a platform bitmap or a `TciBitmap` (nil when it is the
  /// other); without a source an owned `TciBitmap` is made first.
  platform::Bitmap* BM();
  TciBitmap* CI();
  /// A platform bitmap source (the current picture taken over; a
  /// `TciBitmap`'s pixel format kept), owned from then on.
  void ForceBM();
  /// A `TciBitmap` source (the current picture taken over), owned.
  void ForceCI();
  /// Shows the graphic without owning it; the owned one goes.
  void SetSource(TciBitmap* b);
  void SetSource(platform::Bitmap* b);
  /// Shows and owns the graphic.
  void SetOwned(std::unique_ptr<TciBitmap> b);
  void SetOwned(std::unique_ptr<platform::Bitmap> b);

  bool GetEmpty();
  int GetWidth();
  int GetHeight();
  /// The raster-operation code: the `TciBitmap`'s, `SRCCOPY` for a
  /// platform bitmap.
  uint32_t GetROP();
  /// `SRCCOPY` makes the source a platform bitmap; any other code a
  /// `TciBitmap` with that operation. Nothing when it is the code held.
  void SetROP(uint32_t code);
  /// Quarter turns of a `TciBitmap` source.
  void Rotate(int angle);
  /// A platform bitmap of the source (refreshed on every call).
  const platform::Bitmap& GetBitmap();
  /// The source stretched into the device rectangle.
  void Draw(TciRasterDevice& dev, const TRect& r);

  /// The sizes of the source (a `TciBitmap` discards its pixels on a
  /// change, a platform bitmap keeps what fits).
  void SetWidth(int w);
  void SetHeight(int h);
  /// The source's pixel format.
  TciPixelFormat GetPixelFormat();
  /// Nothing when equal; an empty `TciBitmap` source takes it, any other
  /// source becomes a platform bitmap of that format (1, 4, 8, 24 or 32
  /// bits; the platform keeps no 15- or 16-bit images: those become 24).
  void SetPixelFormat(TciPixelFormat f);
  /// Row `row` from the top of a `TciBitmap` (a platform bitmap source is
  /// made one first: the platform gives no row memory of its format).
  uint8_t* GetScanLine(int row);
  /// The colour table (up to 256 RGBQUAD words) of a 1-, 4- or 8-bit
  /// source; its number of entries.
  int GetColorTable(uint32_t* destination);
  /// BMP data into the source (false, nothing changed, when it cannot be
  /// read); the source as a BMP file.
  bool LoadFromStream(const std::string& bytes);
  std::string SaveToStream();
  /// Shows the graphic (not copied, not owned).
  void Assign(TciBitmap* source) { SetSource(source); }
  void Assign(platform::Bitmap* source) { SetSource(source); }
  /// Another adapter's picture, copied into an owned graphic of the kind
  /// it shows.
  void Assign(TciBMAdapter& source);
  /// The destination takes the source's picture.
  void AssignTo(TciBitmap& destination);
  void AssignTo(platform::Bitmap& destination);
  /// The canvas of the source, made a platform bitmap first.
  platform::Canvas& GetCanvas();

 private:
  std::unique_ptr<TciBitmap> ownCI_;
  std::unique_ptr<platform::Bitmap> ownBM_;
  TciBitmap* ci_ = nullptr;
  platform::Bitmap* bm_ = nullptr;
  std::unique_ptr<platform::Bitmap> view_;
};

}  // namespace cadlib
