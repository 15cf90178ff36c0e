// The device-independent bitmap: sizes, quarter turns, mirroring, sharing,
// platform bitmaps both ways and the BMP form.
#include "cadlib/draw/ci_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/bitmap.h"

namespace cadlib {
namespace {

// A w x h 24-bit bitmap whose pixel (x, y) has the value x + 16 y + 1.
TciBitmap Numbered(int w, int h) {
  TciBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetWidth(w);
  b.SetHeight(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.GetScanLine(y)[3 * x] = uint8_t(x + 16 * y + 1);
  return b;
}

int At(const TciBitmap& b, int x, int y) { return b.GetScanLine(y)[3 * x]; }

TEST(CiBitmap, SizesOfRowsAndInfo) {
  TciBitmap empty;
  EXPECT_TRUE(empty.GetEmpty());
  EXPECT_EQ(empty.GetROP(), 0xCC);
  EXPECT_EQ(empty.GetScanLine(0), nullptr);
  EXPECT_EQ(empty.SaveToStream(), "");
  const TciBitmap b = Numbered(3, 2);
  EXPECT_EQ(b.RowSize(), 12);
  TciBitmap mono;
  mono.SetPixelFormat(pf1bit);
  mono.SetWidth(10);
  mono.SetHeight(1);
  EXPECT_EQ(mono.RowSize(), 4);
  EXPECT_EQ(mono.GetInfoSize(), 48);
  mono.SetROP(0x88);
  EXPECT_EQ(mono.GetROPCode(), 0x008800C6u);
}

TEST(CiBitmap, QuarterTurnsAndFlips) {
  TciBitmap b = Numbered(3, 2);
  // Clockwise on screen: the top-left pixel goes top-right.
  TciBitmap cw = b;
  cw.Rotate(90);
  ASSERT_EQ(cw.GetWidth(), 2);
  ASSERT_EQ(cw.GetHeight(), 3);
  EXPECT_EQ(At(cw, 1, 0), At(b, 0, 0));
  EXPECT_EQ(At(cw, 0, 0), At(b, 0, 1));
  EXPECT_EQ(At(cw, 0, 2), At(b, 2, 1));
  // The copy had its own image: the original is untouched.
  EXPECT_EQ(b.GetWidth(), 3);
  EXPECT_EQ(At(b, 0, 0), 1);
  TciBitmap ccw = b, minus = b;
  ccw.Rotate(270);
  minus.Rotate(-90);
  EXPECT_EQ(ccw.SaveToStream(), minus.SaveToStream());
  EXPECT_EQ(At(ccw, 0, 2), At(b, 0, 0));
  TciBitmap half = b;
  half.Rotate(180);
  EXPECT_EQ(half.GetWidth(), 3);
  EXPECT_EQ(At(half, 2, 1), At(b, 0, 0));
  TciBitmap same = b;
  same.Rotate(45);
  EXPECT_EQ(same.SaveToStream(), b.SaveToStream());
  TciBitmap four = b;
  for (int i = 0; i < 4; ++i) four.Rotate(90);
  EXPECT_EQ(four.SaveToStream(), b.SaveToStream());
  // 1-bit pixels turn as well.
  TciBitmap bits;
  bits.SetPixelFormat(pf1bit);
  bits.SetWidth(9);
  bits.SetHeight(2);
  bits.GetScanLine(0)[0] = 0x80;  // the top-left pixel
  bits.Rotate(90);
  EXPECT_EQ(bits.GetWidth(), 2);
  EXPECT_EQ(bits.GetScanLine(0)[0], 0x40);  // top row, second column

  TciBitmap f = Numbered(3, 2);
  f.Flip();
  EXPECT_EQ(At(f, 0, 0), At(b, 0, 1));
  f.Flip();
  EXPECT_EQ(f.SaveToStream(), b.SaveToStream());
  // Flipping works on the pixels a copy shares; turning gives the copy
  // its own first.
  TciBitmap shared = f;
  EXPECT_TRUE(shared.IsShared());
  shared.Flip();
  EXPECT_EQ(At(f, 0, 0), At(b, 0, 1));
  shared.Rotate(90);
  EXPECT_FALSE(f.IsShared());
  EXPECT_EQ(f.GetWidth(), 3);
}

TEST(CiBitmap, BmpFormAndPlatformBitmaps) {
  TciBitmap b = Numbered(2, 2);
  const std::string bmp = b.SaveToStream();
  ASSERT_EQ(bmp.size(), 70u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(uint8_t(bmp[10]), 54);
  EXPECT_EQ(uint8_t(bmp[2]), 70);
  // Bottom row first: the first pixel byte is the bottom-left pixel's.
  EXPECT_EQ(uint8_t(bmp[54]), At(b, 0, 1));
  // The platform reads the file we write.
  platform::Bitmap p;
  ASSERT_TRUE(p.LoadFromMemory({reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()}));
  EXPECT_EQ(p.Width(), 2);
  EXPECT_EQ(p.GetPixel(1, 1) & 0xFF0000, uint32_t(At(b, 1, 1)) << 16);  // blue byte
  // And back: a platform bitmap through the DIB gives the same pixels.
  platform::Bitmap q(3, 2);
  q.SetPixel(0, 0, 0x0000FF);
  q.SetPixel(2, 1, 0x00FF00);
  TciBitmap d;
  d.AssignBM(q);
  EXPECT_FALSE(d.GetEmpty());
  EXPECT_EQ(d.GetPixelFormat(), pf24bit);
  d.Rotate(180);
  platform::Bitmap r;
  d.AssignTo(r);
  EXPECT_EQ(r.GetPixel(2, 1) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(r.GetPixel(0, 0) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(r.GetPixel(1, 0) & 0xFFFFFF, 0xFFFFFFu);

  // The BMP form read back gives the same file; cut data leaves the
  // bitmap as it was.
  TciBitmap e;
  ASSERT_TRUE(e.LoadFromStream(d.SaveToStream()));
  EXPECT_EQ(e.SaveToStream(), d.SaveToStream());
  EXPECT_FALSE(e.LoadFromStream(d.SaveToStream().substr(0, 40)));
  EXPECT_FALSE(e.LoadFromStream(""));
  EXPECT_EQ(e.SaveToStream(), d.SaveToStream());
}

// Drawing stretches the pixels over the rectangle, paints only inside the
// device's clip box, and mixes by the raster operation.
TEST(CiBitmap, DrawStretchesIntoTheRectangleWithinTheClip) {
  platform::Bitmap q(2, 2);
  q.SetPixel(0, 0, 0x0000FF);  // red
  q.SetPixel(1, 0, 0x00FF00);  // green
  q.SetPixel(0, 1, 0xFF0000);  // blue
  TciBitmap b;
  b.AssignBM(q);
  constexpr uint32_t grey = 0xFF808080, red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF;
  TciRasterDevice d(20, 20);
  d.Fill(grey);
  b.Draw(d, {10, 10, 14, 14});
  EXPECT_EQ(d.GetPixel(10, 10), red);
  EXPECT_EQ(d.GetPixel(11, 11), red);
  EXPECT_EQ(d.GetPixel(12, 10), green);
  EXPECT_EQ(d.GetPixel(10, 13), blue);
  EXPECT_EQ(d.GetPixel(13, 13), white);
  EXPECT_EQ(d.GetPixel(9, 9), grey);
  EXPECT_EQ(d.GetPixel(14, 14), grey);

  d.Fill(grey);
  d.SetClip(12, 0, 19, 19);
  b.Draw(d, {10, 10, 14, 14});
  EXPECT_EQ(d.GetPixel(11, 10), grey);
  EXPECT_EQ(d.GetPixel(12, 10), green);
  d.ResetClip();

  // SRCAND: the source and what lay there, bit by bit.
  d.Fill(grey);
  b.SetROP(0x88);
  b.Draw(d, {0, 0, 2, 2});
  EXPECT_EQ(d.GetPixel(0, 0), 0xFF800000u);
  EXPECT_EQ(d.GetPixel(1, 1), grey);
  // A huge rectangle: its first pixel covers the whole device.
  b.SetROP(0xCC);
  b.Draw(d, {0, 0, 100000, 100000});
  EXPECT_EQ(d.GetPixel(0, 0), red);
  EXPECT_EQ(d.GetPixel(19, 19), red);
  // An empty bitmap draws nothing.
  d.Fill(grey);
  TciBitmap().Draw(d, {0, 0, 20, 20});
  EXPECT_EQ(d.GetPixel(5, 5), grey);
}

// A transparent bitmap is ANDed onto the ink below, whatever its own
// operation: under its white the ink stays, under its black it goes black,
// a colour masks it. Copies take the flag; a bitmap without it covers.
TEST(CiBitmap, TransparentBitmapKeepsTheInkUnderItsWhite) {
  constexpr uint32_t white = 0xFFFFFFFF, ink = 0xFF40C040, black = 0xFF000000;
  platform::Bitmap q(2, 2);
  q.SetPixel(0, 0, 0xFFFFFF);  // white
  q.SetPixel(1, 0, 0x000000);  // black
  q.SetPixel(0, 1, 0x0000FF);  // red (0xFFFF0000 as a pixel word)
  q.SetPixel(1, 1, 0xFFFFFF);
  TciBitmap b;
  b.AssignBM(q);
  b.SetTransparent(true);
  ASSERT_EQ(b.GetROPCode(), cnstSrcCopy);
  // The ink: a wide green stroke across the device, drawn first.
  auto inked = [&] {
    TciRasterDevice d(8, 8, white);
    d.SetPen(ink, 8);
    d.Line(0, 3.5, 7, 3.5);
    EXPECT_EQ(d.GetPixel(1, 1), ink);
    EXPECT_EQ(d.GetPixel(6, 6), ink);
    return d;
  };
  const TciBitmap copied(b);
  TciBitmap assigned;
  assigned = b;
  for (const TciBitmap* x : {static_cast<const TciBitmap*>(&b), &copied, static_cast<const TciBitmap*>(&assigned)}) {
    EXPECT_TRUE(x->GetTransparent());
    TciRasterDevice d = inked();
    x->Draw(d, {0, 0, 8, 8});
    EXPECT_EQ(d.GetPixel(1, 1), ink);    // under white
    EXPECT_EQ(d.GetPixel(6, 6), ink);    // under white
    EXPECT_EQ(d.GetPixel(6, 1), black);  // under black
    EXPECT_EQ(d.GetPixel(1, 6), ink & 0xFFFF0000u);  // red AND green-blue
  }
  // Not transparent: its white covers the ink.
  TciBitmap plain(b);
  plain.SetTransparent(false);
  TciRasterDevice d = inked();
  plain.Draw(d, {0, 0, 8, 8});
  EXPECT_EQ(d.GetPixel(1, 1), white);
  EXPECT_TRUE(b.GetTransparent());
}

// The row event is called once per destination row while the bitmap turns
// (none for a turn that does nothing); copies do not take it; an event
// that resizes the bitmap mid-turn leaves its new size standing.
TEST(CiBitmap, RowEventDuringRotation) {
  TciBitmap b = Numbered(3, 2);
  int rows = 0;
  b.SetOnRow([&](TciBitmap& self) {
    EXPECT_EQ(&self, &b);
    ++rows;
  });
  b.Rotate(90);
  EXPECT_EQ(rows, 3);  // 2 x 3 now: three rows
  rows = 0;
  b.Rotate(180);
  EXPECT_EQ(rows, 3);
  rows = 0;
  b.Rotate(45);
  EXPECT_EQ(rows, 0);
  TciBitmap c(b);
  c.Rotate(90);
  EXPECT_EQ(rows, 0);
  EXPECT_FALSE(bool(c.GetOnRow()));
  TciBitmap d;
  d = b;
  EXPECT_FALSE(bool(d.GetOnRow()));

  // Resized from inside the turn: no crash, the new size stays.
  TciBitmap e = Numbered(4, 3);
  e.SetOnRow([&](TciBitmap& self) {
    if (self.GetWidth() == 4) self.SetWidth(5);
  });
  e.Rotate(90);
  EXPECT_EQ(e.GetWidth(), 5);
  EXPECT_EQ(e.GetHeight(), 3);
}

// The adapter turns its source into the kind an operation needs.
TEST(CiBitmap, AdapterTurnsItsSourceAsOperationsNeed) {
  TciBMAdapter empty;
  EXPECT_TRUE(empty.GetEmpty());
  EXPECT_TRUE(empty.IsCI());  // made on first use

  platform::Bitmap q(3, 2);
  q.SetPixel(0, 0, 0x0000FF);
  TciBitmap b;
  b.AssignBM(q);
  b.SetROP(0x88);
  TciBMAdapter a;
  a.SetSource(&b);
  EXPECT_TRUE(a.IsCI());
  EXPECT_EQ(a.GetROP(), 0x008800C6u);
  EXPECT_EQ(a.GetWidth(), 3);
  // SRCCOPY: a platform bitmap of the same picture; the source is left.
  a.SetROP(cnstSrcCopy);
  EXPECT_TRUE(a.IsBM());
  EXPECT_EQ(a.GetROP(), cnstSrcCopy);
  EXPECT_EQ(a.GetBitmap().GetPixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(b.GetROPCode(), 0x008800C6u);
  // Another operation or a turn: a TciBitmap again.
  a.Rotate(90);
  EXPECT_TRUE(a.IsCI());
  EXPECT_EQ(a.GetWidth(), 2);
  EXPECT_EQ(a.GetHeight(), 3);
  EXPECT_EQ(a.GetBitmap().GetPixel(1, 0) & 0xFFFFFF, 0x0000FFu);  // the top-left pixel turned clockwise
  a.SetROP(0x008800C6);
  EXPECT_EQ(a.CI()->GetROP(), 0x88);
  TciRasterDevice d(6, 6);
  d.Fill(0xFF808080);
  a.Draw(d, {0, 0, 2, 3});
  EXPECT_EQ(d.GetPixel(1, 0), 0xFF800000u);
}

// The adapter's pixel format, sizes, rows, colour table, BMP form, copies
// and canvas, each on the kind of source that gives it.
TEST(CiBitmap, AdapterFormatRowsColoursStreamsAndCopies) {
  // An empty TciBitmap source takes the format itself; a filled one is
  // turned into a platform bitmap of that format.
  TciBMAdapter a;
  a.SetPixelFormat(pf8bit);
  EXPECT_TRUE(a.IsCI());
  EXPECT_EQ(a.GetPixelFormat(), pf8bit);
  a.SetWidth(3);
  a.SetHeight(2);
  EXPECT_EQ(a.GetWidth(), 3);
  EXPECT_EQ(a.GetHeight(), 2);
  uint8_t* top = a.GetScanLine(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top, a.CI()->GetScanLine(0));
  uint32_t colours[256] = {};
  colours[1] = 0x00FF0000;  // red as an RGBQUAD word
  a.CI()->SetColors(colours);
  std::memset(a.GetScanLine(0), 0, 4);
  std::memset(a.GetScanLine(1), 0, 4);
  top = a.GetScanLine(0);
  top[0] = 1;
  uint32_t table[256] = {};
  EXPECT_EQ(a.GetColorTable(table), 256);
  EXPECT_EQ(table[1], 0x00FF0000u);

  // The BMP form, read back into a platform bitmap source.
  const std::string bmp = a.SaveToStream();
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  TciBMAdapter b;
  b.ForceBM();
  ASSERT_TRUE(b.LoadFromStream(bmp));
  EXPECT_TRUE(b.IsBM());
  EXPECT_EQ(b.GetWidth(), 3);
  EXPECT_EQ(b.GetBitmap().GetPixel(0, 0) & 0xFFFFFF, 0x0000FFu);  // red
  EXPECT_FALSE(b.LoadFromStream("not a bitmap"));
  EXPECT_EQ(b.GetWidth(), 3);
  EXPECT_EQ(b.GetPixelFormat(), pf8bit);
  EXPECT_EQ(b.GetColorTable(table), 256);
  EXPECT_EQ(table[1], 0x00FF0000u);

  // A platform bitmap source turned to 24 bits; a copy owns its own picture.
  b.SetPixelFormat(pf24bit);
  EXPECT_EQ(b.GetPixelFormat(), pf24bit);
  TciBMAdapter c;
  c.Assign(b);
  EXPECT_TRUE(c.IsBM());
  EXPECT_NE(c.BM(), b.BM());
  b.SetWidth(5);
  EXPECT_EQ(c.GetWidth(), 3);
  TciBitmap out;
  c.AssignTo(out);
  EXPECT_EQ(out.GetWidth(), 3);
  platform::Bitmap pb;
  a.AssignTo(pb);
  EXPECT_EQ(pb.Width(), 3);
  EXPECT_EQ(pb.GetPixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  // The canvas is a platform bitmap's.
  a.GetCanvas();
  EXPECT_TRUE(a.IsBM());
}

}  // namespace
}  // namespace cadlib
