#include "cadlib/dwg/ci_dwg_bit_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "cadlib/dwg/ci_dwg_bits.h"
#include "cadlib/dwg/ci_dwg_test_support.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

std::string BufferBytes(const TciDWGBits& b) {
  if (b.GetSize() == 0) return {};
  return std::string(reinterpret_cast<const char*>(b.GetByteArray()), b.GetSize());
}

std::string HexOf(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string h;
  for (unsigned char c : s) {
    if (!h.empty()) h += ' ';
    h += d[c >> 4];
    h += d[c & 15];
  }
  return h;
}

double DoubleFromBits(uint64_t v) {
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// What the buffer writes, the DWG reader's own bit reader reads back. Every
// case starts three bits into a byte (so no value is byte-aligned) and is
// followed by a marker byte that must come next.
struct BitBufferRoundTrip {
  const char* name;
  std::function<int(TciDWGBits&)> write;
  int bits;
  std::function<void(TdwgBits&)> check;
};

TEST(DwgBitBuffer, WritersReadBackByTheDwgBitReader) {
  const TFPoint p{1.5, -2.25, 1e-7};
  const BitBufferRoundTrip cases[] = {
      {"BS 0", [](TciDWGBits& b) { return b.WriteBS(0); }, 2, [](TdwgBits& r) { EXPECT_EQ(r.BS(), 0); }},
      {"BS 1", [](TciDWGBits& b) { return b.WriteBS(1); }, 10, [](TdwgBits& r) { EXPECT_EQ(r.BS(), 1); }},
      {"BS 255", [](TciDWGBits& b) { return b.WriteBS(255); }, 10, [](TdwgBits& r) { EXPECT_EQ(r.BS(), 255); }},
      {"BS 256", [](TciDWGBits& b) { return b.WriteBS(256); }, 2, [](TdwgBits& r) { EXPECT_EQ(r.BS(), 256); }},
      {"BS 257", [](TciDWGBits& b) { return b.WriteBS(257); }, 18, [](TdwgBits& r) { EXPECT_EQ(r.BS(), 257); }},
      {"BS -1", [](TciDWGBits& b) { return b.WriteBS(-1); }, 18, [](TdwgBits& r) { EXPECT_EQ(r.BS(), -1); }},
      {"BL 0", [](TciDWGBits& b) { return b.WriteBL(0); }, 2, [](TdwgBits& r) { EXPECT_EQ(r.BL(), 0); }},
      {"BL 200", [](TciDWGBits& b) { return b.WriteBL(200); }, 10, [](TdwgBits& r) { EXPECT_EQ(r.BL(), 200); }},
      {"BL 256", [](TciDWGBits& b) { return b.WriteBL(256); }, 34, [](TdwgBits& r) { EXPECT_EQ(r.BL(), 256); }},
      {"BL -5", [](TciDWGBits& b) { return b.WriteBL(-5); }, 34, [](TdwgBits& r) { EXPECT_EQ(r.BL(), -5); }},
      {"BD 0", [](TciDWGBits& b) { return b.WriteBD(0.0); }, 2, [](TdwgBits& r) { EXPECT_EQ(r.BD(), 0.0); }},
      {"BD 1", [](TciDWGBits& b) { return b.WriteBD(1.0); }, 2, [](TdwgBits& r) { EXPECT_EQ(r.BD(), 1.0); }},
      {"BD -2.5", [](TciDWGBits& b) { return b.WriteBD(-2.5); }, 66, [](TdwgBits& r) { EXPECT_EQ(r.BD(), -2.5); }},
      // DD against 1.0 (3FF0000000000000): equal, the top bytes differ, bytes
      // 4-5 equal, bytes 4-5 differ.
      {"DD equal", [](TciDWGBits& b) { return b.WriteDD(1.0, 1.0); }, 2,
       [](TdwgBits& r) { EXPECT_EQ(r.DD(1.0), 1.0); }},
      {"DD new top", [](TciDWGBits& b) { return b.WriteDD(2.0, 1.0); }, 66,
       [](TdwgBits& r) { EXPECT_EQ(r.DD(1.0), 2.0); }},
      {"DD low four", [](TciDWGBits& b) { return b.WriteDD(DoubleFromBits(0x3FF00000ABCDEF01ull), 1.0); }, 34,
       [](TdwgBits& r) { EXPECT_EQ(r.DD(1.0), DoubleFromBits(0x3FF00000ABCDEF01ull)); }},
      {"DD six", [](TciDWGBits& b) { return b.WriteDD(DoubleFromBits(0x3FF01234ABCDEF01ull), 1.0); }, 50,
       [](TdwgBits& r) { EXPECT_EQ(r.DD(1.0), DoubleFromBits(0x3FF01234ABCDEF01ull)); }},
      {"RC RS RL", [](TciDWGBits& b) { return b.WriteRC(0xE7) + b.WriteRS(0xBEEF) + b.WriteRL(0x89ABCDEF); }, 56,
       [](TdwgBits& r) {
         EXPECT_EQ(r.RC(), 0xE7);
         EXPECT_EQ(uint16_t(r.RS()), 0xBEEF);
         EXPECT_EQ(uint32_t(r.RL()), 0x89ABCDEFu);
       }},
      {"RL0 RD UInt64", [](TciDWGBits& b) { return b.WriteRL0() + b.WriteRD(-1e-300) + b.WriteUInt64(0x0102030405060708ull); },
       160,
       [](TdwgBits& r) {
         EXPECT_EQ(r.RL(), 0);
         EXPECT_EQ(r.RD(), -1e-300);
         EXPECT_EQ(r.RLL(), 0x0102030405060708ull);
       }},
      {"L most significant first", [](TciDWGBits& b) { return b.WriteL(0x01020304); }, 32,
       [](TdwgBits& r) { EXPECT_EQ(HexOf(r.Bytes(4)), "01 02 03 04"); }},
      {"MC 0", [](TciDWGBits& b) { return b.WriteMC(0); }, 40, [](TdwgBits& r) { EXPECT_EQ(r.MC(), 0); }},
      {"MC 63", [](TciDWGBits& b) { return b.WriteMC(63); }, 8, [](TdwgBits& r) { EXPECT_EQ(r.MC(), 63); }},
      {"MC 64", [](TciDWGBits& b) { return b.WriteMC(64); }, 16, [](TdwgBits& r) { EXPECT_EQ(r.MC(), 64); }},
      {"MC -64", [](TciDWGBits& b) { return b.WriteMC(-64); }, 16, [](TdwgBits& r) { EXPECT_EQ(r.MC(), -64); }},
      {"MC -1", [](TciDWGBits& b) { return b.WriteMC(-1); }, 8, [](TdwgBits& r) { EXPECT_EQ(r.MC(), -1); }},
      {"MC 1000000", [](TciDWGBits& b) { return b.WriteMC(1000000); }, 24,
       [](TdwgBits& r) { EXPECT_EQ(r.MC(), 1000000); }},
      {"MC lowest", [](TciDWGBits& b) { return b.WriteMC(INT_MIN + 1); }, 40,
       [](TdwgBits& r) { EXPECT_EQ(r.MC(), INT_MIN + 1); }},
      {"MS 0", [](TciDWGBits& b) { return b.WriteMS(0); }, 16, [](TdwgBits& r) { EXPECT_EQ(r.MS(), 0); }},
      {"MS 7FFF", [](TciDWGBits& b) { return b.WriteMS(0x7FFF); }, 16, [](TdwgBits& r) { EXPECT_EQ(r.MS(), 0x7FFF); }},
      {"MS 8000", [](TciDWGBits& b) { return b.WriteMS(0x8000); }, 32, [](TdwgBits& r) { EXPECT_EQ(r.MS(), 0x8000); }},
      {"MS 3FFFFFFF", [](TciDWGBits& b) { return b.WriteMS(0x3FFFFFFF); }, 32,
       [](TdwgBits& r) { EXPECT_EQ(r.MS(), 0x3FFFFFFF); }},
      {"MC handle 0", [](TciDWGBits& b) { return b.WriteMCHandle(0); }, 8, [](TdwgBits& r) { EXPECT_EQ(r.UMC(), 0u); }},
      {"MC handle 128", [](TciDWGBits& b) { return b.WriteMCHandle(128); }, 16,
       [](TdwgBits& r) { EXPECT_EQ(r.UMC(), 128u); }},
      {"MC handle 2^40+3", [](TciDWGBits& b) { return b.WriteMCHandle((1ull << 40) + 3); }, 48,
       [](TdwgBits& r) { EXPECT_EQ(r.UMC(), (1ull << 40) + 3); }},
      {"handle 5 0", [](TciDWGBits& b) { return b.WriteHandle(5, 0); }, 8,
       [](TdwgBits& r) {
         const TdwgHandleRef h = r.H();
         EXPECT_EQ(h.Code, 5);
         EXPECT_EQ(h.Value, 0u);
       }},
      {"handle 5 1234", [](TciDWGBits& b) { return b.WriteHandle(5, 0x1234); }, 24,
       [](TdwgBits& r) {
         const TdwgHandleRef h = r.H();
         EXPECT_EQ(h.Code, 5);
         EXPECT_EQ(h.Value, 0x1234u);
       }},
      {"handle 12 relative", [](TciDWGBits& b) { return b.WriteHandle(12, 0x1FF); }, 24,
       [](TdwgBits& r) { EXPECT_EQ(r.H().Absolute(0x1000), 0x1000u - 0x1FF); }},
      {"3 bits and BLL", [](TciDWGBits& b) { return b.Write3Bits(2) + b.WriteRC(0x34) + b.WriteRC(0x12); }, 19,
       [](TdwgBits& r) { EXPECT_EQ(r.BLL(), 0x1234u); }},
      {"3 bits above 7", [](TciDWGBits& b) { return b.Write3Bits(9); }, 3, [](TdwgBits& r) { EXPECT_EQ(r.Bits(3), 7u); }},
      {"bits", [](TciDWGBits& b) { return b.WriteBit(true) + b.WriteBit(uint8_t(0)) + b.WriteBit(6u, 3u) + b.WriteBit(4u, 3u) + b.WriteBB(2); }, 6,
       [](TdwgBits& r) { EXPECT_EQ(r.Bits(6), 0b101010u); }},
      {"BT 0", [](TciDWGBits& b) { return b.WriteBT(1e-13); }, 1, [](TdwgBits& r) { EXPECT_EQ(r.BT(), 0.0); }},
      {"BT 2.5", [](TciDWGBits& b) { return b.WriteBT(2.5); }, 67, [](TdwgBits& r) { EXPECT_EQ(r.BT(), 2.5); }},
      {"BE Z axis", [](TciDWGBits& b) { return b.WriteBE({0, 0, 1}); }, 1,
       [](TdwgBits& r) { EXPECT_EQ(r.BE().Z, 1.0); }},
      {"BE other", [](TciDWGBits& b) { return b.WriteBE({0.6, 0, 0.8}); }, 1 + 66 + 2 + 66,
       [](TdwgBits& r) {
         const TFPoint e = r.BE();
         EXPECT_EQ(e.X, 0.6);
         EXPECT_EQ(e.Y, 0.0);
         EXPECT_EQ(e.Z, 0.8);
       }},
      {"2RD of a 3D point", [p](TciDWGBits& b) { return b.Write2RD(p); }, 128,
       [p](TdwgBits& r) {
         const TFPoint q = r.P2RD();
         EXPECT_EQ(q.X, p.X);
         EXPECT_EQ(q.Y, p.Y);
       }},
      {"2BD then 3BD of a 2D point", [](TciDWGBits& b) { return b.Write2BD(TFPoint{1, 0, 9}) + b.Write3BD(TF2DPoint{0, 1}); },
       10,
       [](TdwgBits& r) {
         EXPECT_EQ(r.BD(), 1.0);
         EXPECT_EQ(r.BD(), 0.0);
         const TFPoint q = r.P3BD();
         EXPECT_EQ(q.Y, 1.0);
         EXPECT_EQ(q.Z, 0.0);
       }},
      {"3RD", [p](TciDWGBits& b) { return b.Write3RD(p); }, 192,
       [p](TdwgBits& r) {
         const TFPoint q = r.P2RD();
         EXPECT_EQ(q.X, p.X);
         EXPECT_EQ(r.RD(), p.Z);
       }},
      {"3DD", [p](TciDWGBits& b) { return b.Write3DD(p, TFPoint{1.5, 0, 0}); }, 2 + 66 + 66,
       [p](TdwgBits& r) {
         const TFPoint q = r.P3DD(TFPoint{1.5, 0, 0});
         EXPECT_EQ(q.X, p.X);
         EXPECT_EQ(q.Y, p.Y);
         EXPECT_EQ(q.Z, p.Z);
       }},
      {"X direction not given", [](TciDWGBits& b) { return b.WriteXDirection(false, TFPoint{0, 5, 0}); }, 6,
       [](TdwgBits& r) {
         const TFPoint q = r.P3BD();
         EXPECT_EQ(q.X, 1.0);
         EXPECT_EQ(q.Y, 0.0);
       }},
      {"X direction of 90 degrees", [](TciDWGBits& b) { return b.WriteXDirection(90.0, TFPoint{0, 0, 1}); }, 66 + 2 + 2,
       [](TdwgBits& r) {
         const TFPoint q = r.P3BD();
         EXPECT_NEAR(q.X, 0.0, 1e-15);
         EXPECT_EQ(q.Y, 1.0);
         EXPECT_EQ(q.Z, 0.0);
       }},
      // Extrusion (1,0,0): the object's X axis is world Y, its Y axis world Z.
      {"pre-extruded", [](TciDWGBits& b) { return b.Write3BDPreExtruded(TFPoint{1, 2, 3}, TFPoint{1, 0, 0}); }, 66 * 2 + 2,
       [](TdwgBits& r) {
         const TFPoint q = r.P3BD();
         EXPECT_NEAR(q.X, 3.0, 1e-12);
         EXPECT_NEAR(q.Y, 1.0, 1e-12);
         EXPECT_NEAR(q.Z, 2.0, 1e-12);
       }},
      {"CMC index", [](TciDWGBits& b) { return b.WriteCMC(MakeColorCAD(acIndexColor, 7)); }, 10,
       [](TdwgBits& r) { EXPECT_EQ(r.BS(), 7); }},
      {"CMC of pure red", [](TciDWGBits& b) { return b.WriteCMC(MakeColorCAD(acRGBColor, 0x0000FF)); }, 10,
       [](TdwgBits& r) { EXPECT_EQ(r.BS(), 1); }},
      {"OT", [](TciDWGBits& b) { return b.WriteOT(0x1F5); }, 18, [](TdwgBits& r) { EXPECT_EQ(r.BS(), 0x1F5); }},
      {"T with NUL", [](TciDWGBits& b) { return b.WriteT(u"ABC", 1252, true); }, 10 + 32,
       [](TdwgBits& r) { EXPECT_EQ(r.TV(), "ABC"); }},
      {"TV through CP932", [](TciDWGBits& b) { return b.WriteTV(u"\u56F3\u9762", 932, false); }, 10 + 32,
       [](TdwgBits& r) { EXPECT_EQ(r.TV(), "\x90\x7D\x96\xCA"); }},
      {"bytes reversed and sentinel",
       [](TciDWGBits& b) {
         const uint8_t s[] = {1, 2, 3};
         return b.WriteBytes(s, 3, true) + b.WriteBytes(uint8_t(0xEE), 2) + b.WriteSentinel({0xCF, 0x7B}) +
                b.WriteSentinel({});
       },
       56, [](TdwgBits& r) { EXPECT_EQ(HexOf(r.Bytes(7)), "03 02 01 EE EE CF 7B"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TciDWGBits b;
    b.Write3Bits(5);
    const uint64_t before = b.GetPosition();
    EXPECT_EQ(c.write(b), c.bits);
    EXPECT_EQ(b.GetPosition() - before, uint64_t(c.bits));
    b.WriteRC(0xA5);
    EXPECT_EQ(b.GetBitSize(), uint64_t(3 + c.bits + 8));
    const std::string bytes = BufferBytes(b);
    TdwgBits r(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    r.R2000Forms = true;
    EXPECT_EQ(r.Bits(3), 5u);
    c.check(r);
    EXPECT_EQ(r.Position(), uint64_t(3 + c.bits));
    EXPECT_EQ(r.RC(), 0xA5);
  }
}

// The DWG reader takes a NaN, an infinity or a magnitude above 1e101 as 0,
// in an RD and in a DD alike; 1e101 itself is a value.
TEST(DwgBitBuffer, BrokenDoublesReadAsZeroByTheDwgBitReader) {
  TciDWGBits b;
  b.WriteRD(std::numeric_limits<double>::quiet_NaN());
  b.WriteRD(1e200);
  b.WriteRD(-std::numeric_limits<double>::infinity());
  b.WriteRD(1e101);
  b.WriteBB(2);  // DD: RS and RL over the default's low six bytes
  b.WriteRS(0xFFFF);
  b.WriteRL(0xFFFFFFFF);
  const std::string bytes = BufferBytes(b);
  TdwgBits r(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(r.RD(), 0.0);
  EXPECT_EQ(r.RD(), 0.0);
  EXPECT_EQ(r.RD(), 0.0);
  EXPECT_EQ(r.RD(), 1e101);
  EXPECT_EQ(r.DD(std::numeric_limits<double>::infinity()), 0.0);  // a NaN made of the default's top bytes
}

// The forms the writers choose, byte for byte.
TEST(DwgBitBuffer, WritersGiveTheExactBytes) {
  const struct {
    const char* name;
    std::function<int(TciDWGBits&)> write;
    uint64_t bits;
    const char* hex;
  } cases[] = {
      {"BS 256 is BB 3 alone", [](TciDWGBits& b) { return b.WriteBS(256); }, 2, "C0"},
      {"BS 257 is BB 0 and RS", [](TciDWGBits& b) { return b.WriteBS(257); }, 18, "00 40 40"},
      {"BD 1.0 is two bits", [](TciDWGBits& b) { return b.WriteBD(1.0); }, 2, "40"},
      {"handle 5 of 0", [](TciDWGBits& b) { return b.WriteHandle(5, 0); }, 8, "50"},
      {"handle 5 of 0x1234", [](TciDWGBits& b) { return b.WriteHandle(5, 0x1234); }, 24, "52 12 34"},
      {"handle record of 0", [](TciDWGBits& b) { return b.WriteHandleRecord(3, 0); }, 8, "00"},
      {"handle record", [](TciDWGBits& b) { return b.WriteHandleRecord(3, 0x10203); }, 40, "03 03 01 02 03"},
      {"MC 0 is five bytes", [](TciDWGBits& b) { return b.WriteMC(0); }, 40, "80 80 80 80 00"},
      {"MC -65", [](TciDWGBits& b) { return b.WriteMC(-65); }, 16, "C1 40"},
      {"MS 0x8000", [](TciDWGBits& b) { return b.WriteMS(0x8000); }, 32, "00 80 01 00"},
      {"XRecord text", [](TciDWGBits& b) { return b.WriteXRecordText(u"AB", 932, true); }, 48, "03 00 ?? 41 42 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TciDWGBits b;
    EXPECT_EQ(uint64_t(c.write(b)), c.bits);
    EXPECT_EQ(b.GetBitSize(), c.bits);
    std::string want = c.hex;
    const std::string got = HexOf(BufferBytes(b));
    // "??" stands for a byte the case does not fix.
    for (std::size_t i = want.find("??"); i != std::string::npos; i = want.find("??", i + 2))
      if (i + 2 <= got.size()) want.replace(i, 2, got.substr(i, 2));
    EXPECT_EQ(got, want);
  }
  TciDWGBits mc;
  mc.WriteMC(0);
  mc.GotoFirstBit();
  EXPECT_EQ(mc.ReadMC(), 0);
  EXPECT_TRUE(mc.Eof());
}

// The buffer's own readers read back what its writers wrote, with the
// differences from the DWG reader: BB 3 of a BD and of a BL is zero, broken
// doubles read as zero, thickness and extrusion depend on the release.
TEST(DwgBitBuffer, ReadersTakeTheirOwnForms) {
  TciDWGBits b;
  b.WriteBB(3);                       // BD
  b.WriteBB(3);                       // BL
  b.WriteRD(std::numeric_limits<double>::quiet_NaN());
  b.WriteRD(1e200);
  b.WriteRD(1e101);
  b.WriteBB(3);                       // DD
  b.WriteRD(-1e102);
  b.WriteBit(true);                   // BT (R2000)
  b.WriteBT(4.0);                     // BT as R14 reads it: the bit, then a BD
  b.WriteBE({0, 0, 1});
  b.WriteHandle(6, 0);
  b.WriteHandle(10, 5);
  b.WriteHandle(4, 0x2A);
  b.WriteL(0x80000001u);
  b.WriteXRecordText(u"XY", 1252, true);
  b.WriteRC(2);
  b.WriteRC('Q');
  b.WriteRC(0);
  b.WriteBS(0x85);
  b.Write3DD(TFPoint{1, 2, 3}, TFPoint{1, 2, 4});
  b.WriteMCHandle(0x123456789ull);
  b.WriteMS(0x40000000u);
  b.GotoFirstBit();
  EXPECT_EQ(b.ReadBD(), 0.0);
  EXPECT_EQ(b.ReadBL(), 0);
  EXPECT_EQ(b.ReadRD(), 0.0);
  EXPECT_EQ(b.ReadRD(), 0.0);
  EXPECT_EQ(b.ReadRD(), 1e101);
  EXPECT_EQ(b.ReadDD(5.0), 0.0);
  EXPECT_EQ(b.ReadBT(), 0.0);
  b.SetVersion(acR14);
  EXPECT_EQ(b.ReadBit(), 0);  // R14 has no leading bit: the writer's bit is read apart
  EXPECT_EQ(b.ReadBT(), 4.0);
  b.SetVersion(acR2000);
  const TFPoint e = b.ReadBE();
  EXPECT_EQ(e.Z, 1.0);
  uint8_t code = 0;
  EXPECT_EQ(b.ReadHandle(code, 100), 101u);
  EXPECT_EQ(code, 6);
  EXPECT_EQ(b.ReadHandle(code, 100), 105u);
  EXPECT_EQ(b.ReadHandle(code, 100), 0x2Au);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(uint32_t(b.ReadL()), 0x80000001u);
  EXPECT_EQ(b.ReadXRecordText(false), "XY");
  EXPECT_EQ(b.ReadXRecordText(true), "Q");
  const TciColorCAD c = b.ReadCMC();
  EXPECT_EQ(c.Active, acIndexColor);
  EXPECT_EQ(c.Color, 0x85u);
  const TFPoint d = b.Read3DD(TFPoint{1, 2, 4});
  EXPECT_EQ(d.Z, 3.0);
  EXPECT_EQ(b.ReadMCHandle(), 0x123456789ull);
  EXPECT_EQ(b.ReadMS(), 0x40000000u);
  EXPECT_TRUE(b.Eof());
}

// Points, texts and raw bytes come back through the buffer's own readers;
// a CRC read not from the end starts at the next byte boundary.
TEST(DwgBitBuffer, ReadersGiveBackPointsTextsAndBytes) {
  TciDWGBits b;
  b.WriteBit(true);
  b.Write2BD(TF2DPoint{1.0, -3.5});
  b.Write2RD(TF2DPoint{0.25, 8.0});
  b.Write3BD(TFPoint{0, 1, 2});
  b.Write3RD(TFPoint{-1, -2, -3});
  b.WriteT(u"\u56F3A", 932, true);
  b.WriteOT(0x1F3);
  const uint8_t raw[] = {0xDE, 0xAD, 0xBE};
  b.WriteBytes(raw, 3);
  b.WriteBytes(raw, 3);
  b.WriteBit(false);
  b.WriteRS(0x1234);  // at bit 1 of a byte: not a CRC's place
  b.WriteCRC8(0xC0C1, true);
  b.GotoFirstBit();
  EXPECT_EQ(b.ReadBit(), 1);
  const TF2DPoint p = b.Read2BD();
  EXPECT_EQ(p.X, 1.0);
  EXPECT_EQ(p.Y, -3.5);
  const TF2DPoint q = b.Read2RD();
  EXPECT_EQ(q.X, 0.25);
  EXPECT_EQ(q.Y, 8.0);
  EXPECT_EQ(b.Read3BD().Z, 2.0);
  EXPECT_EQ(b.Read3RD().Y, -2.0);
  EXPECT_EQ(b.ReadT(), "\x90\x7D" "A");
  EXPECT_EQ(b.ReadOT(), 0x1F3);
  uint8_t back[3] = {};
  b.ReadBytes(back, 3);
  EXPECT_EQ(back[2], 0xBE);
  EXPECT_EQ(b.ReadBytesHandle(3), 0xDEADBEu);
  EXPECT_EQ(b.ReadBit(), 0);
  EXPECT_EQ(uint16_t(b.ReadRS()), 0x1234);
  const uint16_t crc = b.ReadCRC8(false, true);
  EXPECT_TRUE(b.Eof());
  const std::string bytes = BufferBytes(b);
  EXPECT_EQ(crc, CRC8(bytes.data(), 0xC0C1, bytes.size() - 2));
}

TEST(DwgBitBuffer, ColourSectionByFlags) {
  const struct {
    int flags;
    bool trueColour;
    bool transparency;
    TciActiveColor kind;
    uint32_t colour;
  } cases[] = {
      {0x8000 | 5, true, false, acRGBColor, 0x00332211},   // BGR 0x112233 given as RGB
      {0xC000 | 5, false, false, acIndexColor, 5},         // bit 14 cancels the true colour
      {0x2000 | 0x0123, false, true, acIndexColor, 0x123}, // a transparency BL, dropped
      {0xA000 | 9, true, true, acRGBColor, 0x00332211},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    TciDWGBits b;
    if (c.trueColour) b.WriteBL(0x00112233);
    if (c.transparency) b.WriteBL(0x02000080);
    b.WriteRC(0x5A);
    b.GotoFirstBit();
    TciColorCAD colour;
    b.ReadENCSection(c.flags, colour);
    EXPECT_EQ(colour.Active, c.kind);
    EXPECT_EQ(colour.Color, c.colour);
    EXPECT_EQ(b.ReadRC(), 0x5A);
  }
}

TEST(DwgBitBuffer, ReadsAtTheEndTakeZeroBitsAndStayInTheLastByte) {
  const uint8_t data[] = {0x12, 0xB7};
  TciDWGBits b(data, 2);
  b.SetPosition(11);
  EXPECT_EQ(b.ReadRC(), 0xB8);  // 1 0111 then three zero bits
  EXPECT_EQ(b.GetByte(), 1u);
  EXPECT_EQ(b.GetBit(), 7);
  EXPECT_TRUE(b.IsLastByte());
  EXPECT_EQ(b.ReadRC(), 0x80);  // again from bit 7 of the last byte
  EXPECT_EQ(b.GetPosition(), 15u);
  EXPECT_FALSE(b.Eof());
  // Reads never change the data or its size.
  EXPECT_EQ(b.GetBitSize(), 16u);
  EXPECT_EQ(HexOf(BufferBytes(b)), "12 B7");
}

TEST(DwgBitBuffer, SeekKeepsInsideTheData) {
  const uint8_t data[4] = {};
  const struct {
    uint64_t from;
    int64_t offset;
    TSeekOrigin origin;
    uint64_t to;
  } cases[] = {
      {5, 12, soBeginning, 12},  {5, 32, soBeginning, 32}, {5, 33, soBeginning, 5},  {5, -1, soBeginning, 5},
      {5, -3, soCurrent, 2},     {5, -9, soCurrent, 0},    {5, 20, soCurrent, 25},   {5, 40, soCurrent, 32},
      {5, INT64_MIN, soCurrent, 0}, {5, INT64_MAX, soCurrent, 32}, {5, INT64_MIN, soEnd, 5},
      {5, 0, soEnd, 32},         {5, -32, soEnd, 0},       {5, -33, soEnd, 5},       {5, 1, soEnd, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(int(c.origin)));
    TciDWGBits b(data, 4);
    b.SetPosition(c.from);
    EXPECT_FALSE(b.Seek(c.offset, c.origin));
    EXPECT_EQ(b.GetPosition(), c.to);
  }
  TciDWGBits empty(nullptr, 0);
  empty.Seek(8, soCurrent);
  EXPECT_EQ(empty.GetPosition(), 0u);
  EXPECT_THROW(empty.GetByteArray(), EDWGBitsError);
}

TEST(DwgBitBuffer, GrowsByItsBlockAndKeepsWhatItHolds) {
  TciDWGBits b;
  EXPECT_EQ(b.GetAllocated(), 250u);
  for (int i = 0; i < 248; ++i) b.WriteRC(uint8_t(i));
  EXPECT_EQ(b.GetAllocated(), 250u);
  b.SetAllocBlock(100);  // smaller blocks are not taken
  b.SetAllocBlock(400);
  b.WriteBit(true);
  EXPECT_EQ(b.GetAllocated(), 650u);
  EXPECT_EQ(b.GetBitSize(), 248u * 8 + 1);
  EXPECT_EQ(b.GetSize(), 249u);
  const std::string bytes = BufferBytes(b);
  for (int i = 0; i < 248; ++i) ASSERT_EQ(uint8_t(bytes[std::size_t(i)]), uint8_t(i));
  EXPECT_EQ(uint8_t(bytes[248]), 0x80);
  b.Clear();
  EXPECT_EQ(b.GetBitSize(), 0u);
  EXPECT_EQ(b.GetAllocated(), 250u);
  EXPECT_EQ(b.GetAllocBlock(), 250u);
  TciDWGBits sized(3, true);
  EXPECT_EQ(sized.GetBitSize(), 24u);
  EXPECT_EQ(sized.GetAllocated(), 253u);
  TciDWGBits bits(10, false);
  EXPECT_EQ(bits.GetSize(), 2u);
}

TEST(DwgBitBuffer, WritingIntoWrappedDataLeavesTheCallersBytes) {
  const uint8_t data[] = {0x11, 0x22};
  TciDWGBits b(data, 2);
  b.GotoLastBit();
  b.WriteRC(0x33);
  b.UpdateRC(0, 0x44);
  EXPECT_EQ(HexOf(BufferBytes(b)), "44 22 33");
  EXPECT_EQ(data[0], 0x11);
  EXPECT_EQ(data[1], 0x22);
}

TEST(DwgBitBuffer, UpdatesKeepPositionAndSize) {
  TciDWGBits b;
  b.WriteBit(true);
  b.WriteRL0();
  b.WriteRC(0xFF);
  EXPECT_EQ(b.GetBitSize(), 41u);
  b.UpdateRL(1, 0xA1B2C3D4);
  EXPECT_THROW(b.UpdateRS(33, 0x0102), EDWGBitsError);  // past the end: refused
  EXPECT_EQ(b.GetPosition(), 41u);
  EXPECT_EQ(b.GetBitSize(), 41u);
  b.UpdateRC(33, 0x0F);
  EXPECT_EQ(b.GetBitSize(), 41u);
  b.GotoFirstBit();
  EXPECT_EQ(b.ReadBit(), 1);
  EXPECT_EQ(uint32_t(b.ReadRL()), 0xA1B2C3D4u);
  EXPECT_EQ(b.ReadRC(), 0x0F);
  // An overwrite inside the data keeps its size.
  b.SetPosition(0);
  b.WriteRC(0);
  EXPECT_EQ(b.GetBitSize(), 41u);
}

TEST(DwgBitBuffer, UpdatePastTheEndIsRefused) {
  TciDWGBits b;
  b.WriteRC(1);
  EXPECT_THROW(b.UpdateRS(0, 5), EDWGBitsError);
  EXPECT_EQ(b.GetBitSize(), 8u);
}

TEST(DwgBitBuffer, InsertsBytesAndModularShorts) {
  TciDWGBits b;
  b.WriteRC(0xAA);
  b.WriteRC(0xBB);
  const uint8_t mid[] = {1, 2};
  b.InsertBytes(1, mid, 2);
  EXPECT_EQ(HexOf(BufferBytes(b)), "AA 01 02 BB");
  EXPECT_TRUE(b.Eof());
  b.InsertMS(0, 0x8000);
  EXPECT_EQ(HexOf(BufferBytes(b)), "00 80 01 00 AA 01 02 BB");
  b.InsertBytes(99, mid, 2);  // outside the data: nothing
  EXPECT_EQ(b.GetSize(), 8u);
  b.WriteRC(0xCC);
  EXPECT_EQ(HexOf(BufferBytes(b)), "00 80 01 00 AA 01 02 BB CC");
  TMemoryStream out;
  b.SaveToStream(out);
  EXPECT_EQ(HexOf(out.Bytes()), "00 80 01 00 AA 01 02 BB CC");
}

TEST(DwgBitBuffer, CrcOfARecordIsChecked) {
  TciDWGBits w;
  w.WriteMS(5);
  w.WriteBytes(uint8_t(0x3C), 4);
  w.WriteBit(true);
  EXPECT_EQ(w.WriteCRC8(0xC0C1, false), 7 + 16);
  std::string rec = BufferBytes(w);
  ASSERT_EQ(rec.size(), 9u);
  rec += "tail";
  TciDWGBits r(reinterpret_cast<const uint8_t*>(rec.data()), rec.size(), acR2000);
  EXPECT_EQ(r.GetSize(), 9u);
  EXPECT_EQ(r.GetPosition(), 16u);
  EXPECT_EQ(r.ReadCRC8(true, false), uint16_t(uint8_t(rec[7]) | (uint8_t(rec[8]) << 8)));
  rec[3] ^= 1;
  try {
    TciDWGBits bad(reinterpret_cast<const uint8_t*>(rec.data()), rec.size(), acR2000);
    ADD_FAILURE() << "a damaged record was taken";
  } catch (const EDWGBitsError& e) {
    EXPECT_STREQ(e.what(), "CRC does not match");
  }
  // A record that claims more than the data holds.
  EXPECT_THROW(TciDWGBits(reinterpret_cast<const uint8_t*>(rec.data()), 8, acR2000), EDWGBitsError);
}

TEST(DwgBitBuffer, SentinelsFrameTheData) {
  const std::string data = "..BEGINpayloadEND..";
  const auto* d = reinterpret_cast<const uint8_t*>(data.data());
  const std::vector<uint8_t> begin{'B', 'E', 'G', 'I', 'N'}, end{'E', 'N', 'D'};
  TciDWGBits framed(d, data.size(), begin, end);
  EXPECT_EQ(BufferBytes(framed), "payload");
  EXPECT_EQ(framed.BeginSentinel(), begin);
  EXPECT_EQ(framed.EndSentinel(), end);
  TciDWGBits open(d, data.size(), begin, {});
  EXPECT_EQ(BufferBytes(open), "payloadEND..");
  const struct {
    std::vector<uint8_t> begin, end;
    const char* message;
  } errors[] = {
      {{}, end, "Begin sentinel cannot be empty"},
      {{'X'}, end, "Begin sentinel cannot be found"},
      {begin, {'B', 'E', 'G'}, "End sentinel cannot be found"},  // only before the begin sentinel's end
  };
  for (const auto& e : errors) {
    try {
      TciDWGBits b(d, data.size(), e.begin, e.end);
      ADD_FAILURE() << e.message;
    } catch (const EDWGBitsError& x) {
      EXPECT_STREQ(x.what(), e.message);
    }
  }
}

// Outside truth: the CRCs AutoCAD stored in the R13-R2000 files of the
// corpus: the header and classes sections between their sentinels, the
// pages of the object map (CRC most significant byte first) and every
// object.
std::vector<fs::path> BitBufferCorpusFiles() {
  std::vector<fs::path> files;
  if (!fs::exists(dwgtest::CorpusDir())) return files;
  for (auto& e : fs::recursive_directory_iterator(dwgtest::CorpusDir())) {
    if (e.path().extension() != ".dwg") continue;
    const std::string head = dwgtest::ReadAll(e.path()).substr(0, 6);
    if (head == "AC1012" || head == "AC1014" || head == "AC1015") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DwgBitBuffer, CrcsOfTheCorpusFiles) {
  const auto files = BitBufferCorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no R13-R2000 DWG files in " << dwgtest::CorpusDir();
  std::size_t objects = 0;
  for (const auto& f : files) {
    SCOPED_TRACE(f.string());
    const std::string file = dwgtest::ReadAll(f);
    const auto* d = reinterpret_cast<const uint8_t*>(file.data());
    const std::vector<std::vector<uint8_t>> sentinels = {
        {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9, 0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F},
        {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5, 0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A}};
    for (const auto& begin : sentinels) {
      std::vector<uint8_t> end(begin);
      for (auto& c : end) c = uint8_t(~c);
      TciDWGBits section(d, file.size(), begin, end);
      const uint32_t size = uint32_t(section.ReadRL());
      ASSERT_EQ(section.GetSize(), std::size_t(size) + 6);
      const uint16_t stored = section.ReadCRC8(true, false);
      TciDWGBits again;
      again.WriteBytes(section.GetByteArray(), size + 4);
      again.WriteCRC8(0xC0C1, false);
      again.SetPosition(again.GetBitSize() - 16);
      EXPECT_EQ(uint16_t(again.ReadRS()), stored);
    }
    // The object map: its place in the locator records, pages of a size
    // (most significant byte first, counting itself), handle and offset
    // pairs, then the page's CRC.
    const uint32_t count = uint32_t(d[0x15]) | (uint32_t(d[0x16]) << 8);
    std::size_t mapAt = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* r = d + 25 + i * 9;
      if (r[0] == 2) mapAt = std::size_t(r[1]) | (std::size_t(r[2]) << 8) | (std::size_t(r[3]) << 16);
    }
    ASSERT_GT(mapAt, 0u);
    TdwgBits map(d, file.size());
    for (std::size_t at = mapAt;;) {
      const std::size_t size = (std::size_t(d[at]) << 8) | d[at + 1];
      if (size <= 2) break;
      TciDWGBits page(d + at, size + 2);
      TciDWGBits again;
      again.WriteBytes(d + at, size);
      again.WriteCRC8(0xC0C1, true);
      EXPECT_EQ(page.ReadCRC8(true, true), uint16_t((d[at + size] << 8) | d[at + size + 1]));
      EXPECT_EQ(BufferBytes(again), std::string(file, at, size + 2));
      map.SetPosition(uint64_t(at + 2) * 8);
      map.SetEnd(uint64_t(at + size) * 8);
      int64_t offset = 0;
      while (map.Remaining() > 0) {
        map.UMC();
        offset += map.MC();
        ASSERT_GE(offset, 0);
        ASSERT_LT(uint64_t(offset), file.size());
        TciDWGBits object(d + offset, file.size() - std::size_t(offset), acR2000);
        EXPECT_GT(object.GetSize(), 2u);
        ++objects;
      }
      map.SetEnd(uint64_t(file.size()) * 8);
      at += size + 2;
    }
  }
  EXPECT_GT(objects, 100u);
}

}  // namespace
}  // namespace cadlib
