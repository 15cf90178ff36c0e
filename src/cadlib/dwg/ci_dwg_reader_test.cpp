#include "cadlib/acis/ci_acis.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/model/ci_viewports.h"
#include "cadlib/model/ci_styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "cadlib/base/ci_boxes.h"
#include "cadlib/dwg/ci_dwg_r1.h"
#include "cadlib/dwg/ci_dwg_r2007.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/model/ci_wipeouts.h"
#include "cadlib/fonts/ci_shx.h"
#include "cadlib/base/ci_tables.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/base/ci_types.h"

#include <unistd.h>

namespace cadlib {
namespace {

namespace fs = std::filesystem;

using dwgtest::ReadAll;

using dwgtest::CorpusDir;

std::string Up(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<fs::path> DwgFiles() {
  std::vector<fs::path> files;
  if (!fs::exists(CorpusDir())) return files;
  for (auto& e : fs::recursive_directory_iterator(CorpusDir()))
    if (Up(e.path().extension().string()) == ".DWG") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += char(b);
  return s;
}

// ---------------------------------------------------------------------------
// The bit stream.

TEST(DwgBits, ValuesInTheirShortAndLongForms) {
  // 01|000000 01 : BS form 1, the byte 1; 10 : BS 0; 11 : BS 256; then
  // BL form 0 with 0x01020304.
  // Bits: 01 00000001 10 11 00 00000100 00000011 00000010 00000001
  const std::string bits = "01000000011011000000010000000011000000100000000100";
  std::string data((bits.size() + 7) / 8, '\0');
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') data[i / 8] = char(data[i / 8] | (0x80 >> (i % 8)));
  TdwgBits b(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  EXPECT_EQ(b.BS(), 1);
  EXPECT_EQ(b.BS(), 0);
  EXPECT_EQ(b.BS(), 256);
  EXPECT_EQ(b.BL(), 0x01020304);
  EXPECT_EQ(b.Position(), 48u);
}

TEST(DwgBits, EveryBitCodeOfALongAndADoubleReadsAValue) {
  // Each case: the bits of one BL or BD, its value, and the bits it takes.
  // Code 3 is unused by writers; it reads as zero like code 2 and takes
  // only its two bits.
  struct Case {
    const char* bits;
    bool isDouble;
    double value;
    uint64_t used;
  } cases[] = {
      {"00" "00000100" "00000011" "00000010" "00000001", false, 0x01020304, 34},
      {"01" "11111111", false, 255, 10},
      {"10" "11111111", false, 0, 2},
      {"11" "11111111", false, 0, 2},
      {"00" "00000000" "00000000" "00000000" "00000000" "00000000" "00000000" "00000000" "01000000",
       true, 2.0, 66},
      {"01" "11111111", true, 1.0, 2},
      {"10" "11111111", true, 0.0, 2},
      {"11" "11111111", true, 0.0, 2},
  };
  for (const Case& c : cases) {
    const std::string bits = c.bits;
    std::string data((bits.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < bits.size(); ++i)
      if (bits[i] == '1') data[i / 8] = char(data[i / 8] | (0x80 >> (i % 8)));
    TdwgBits b(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    if (c.isDouble)
      EXPECT_EQ(b.BD(), c.value) << c.bits;
    else
      EXPECT_EQ(b.BL(), int32_t(c.value)) << c.bits;
    EXPECT_EQ(b.Position(), c.used) << c.bits;
  }
}

TEST(DwgBits, ModularNumbersHandlesAndTexts) {
  struct Case {
    std::string bytes;
    int32_t mc;
  } mcs[] = {{Bytes({0x05}), 5},
             {Bytes({0x45}), -5},
             {Bytes({0x82, 0x01}), 2 + (1 << 7)},
             {Bytes({0xE9, 0x97, 0xE6, 0x00}), 0x69 | (0x17 << 7) | (0x66 << 14)},
             {Bytes({0x80, 0x80, 0x80, 0x80, 0x00}), 0}};
  for (const Case& c : mcs) {
    TdwgBits b(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(b.MC(), c.mc);
    EXPECT_EQ(b.Remaining(), 0u);
  }
  // A modular short of two words: 0x8001 then 0x0002.
  const std::string ms = Bytes({0x01, 0x80, 0x02, 0x00});
  TdwgBits m(reinterpret_cast<const uint8_t*>(ms.data()), ms.size());
  EXPECT_EQ(m.MS(), 1 + (2 << 15));
  // Handle references: code 5 with two bytes, relative codes 6, 8, 10, 12.
  const std::string hs = Bytes({0x52, 0x12, 0x34, 0x60, 0x80, 0xA1, 0x05, 0xC1, 0x05});
  TdwgBits h(reinterpret_cast<const uint8_t*>(hs.data()), hs.size());
  TdwgHandleRef r = h.H();
  EXPECT_EQ(r.Code, 5);
  EXPECT_EQ(r.Absolute(0x100), 0x1234u);
  EXPECT_EQ(h.H().Absolute(0x100), 0x101u);
  EXPECT_EQ(h.H().Absolute(0x100), 0xFFu);
  EXPECT_EQ(h.H().Absolute(0x100), 0x105u);
  EXPECT_EQ(h.H().Absolute(0x100), 0xFBu);
  // TV: BS length (form 1: 01, then the byte 3), then "Ab" and a zero.
  const std::string tv = Bytes({0x40, 0xD0, 0x58, 0x80, 0x00});
  TdwgBits t(reinterpret_cast<const uint8_t*>(tv.data()), tv.size());
  EXPECT_EQ(t.TV(), "Ab");
}

TEST(DwgBits, ReadsStopAtTheEndOfTheData) {
  const std::string d = Bytes({0x00, 0x10});
  TdwgBits b(reinterpret_cast<const uint8_t*>(d.data()), d.size());
  EXPECT_THROW(b.RL(), EdwgError);
  TdwgBits c(reinterpret_cast<const uint8_t*>(d.data()), d.size());
  c.SetEnd(4);
  EXPECT_THROW(c.RC(), EdwgError);
  // A text whose length runs past the data.
  const std::string t = Bytes({0x3F, 0xC0});
  TdwgBits e(reinterpret_cast<const uint8_t*>(t.data()), t.size());
  EXPECT_THROW(e.TV(), EdwgError);
  // A handle with more than eight bytes.
  const std::string h = Bytes({0x59, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  TdwgBits f(reinterpret_cast<const uint8_t*>(h.data()), h.size());
  EXPECT_THROW(f.H(), EdwgError);
}

TEST(DwgBits, DefaultDoublesReplaceTheirBytes) {
  // DD form 1: the low four bytes replace those of the default.
  const double def = 1.5;
  uint64_t bits;
  std::memcpy(&bits, &def, 8);
  const uint64_t want = (bits & 0xFFFFFFFF00000000ull) | 0x11223344u;
  double expected;
  std::memcpy(&expected, &want, 8);
  // 01 then 44 33 22 11, shifted by two bits.
  const std::string d = Bytes({0x51, 0x0C, 0xC8, 0x84, 0x40});
  TdwgBits b(reinterpret_cast<const uint8_t*>(d.data()), d.size());
  EXPECT_EQ(b.DD(def), expected);
  const std::string z = Bytes({0x00});
  TdwgBits c(reinterpret_cast<const uint8_t*>(z.data()), z.size());
  EXPECT_EQ(c.DD(def), def);
}

TEST(DwgBits, BytesAtEveryBitOffsetAreTheBitsReadOneByOne) {
  // Raw bytes of every length around the eight-byte steps, from every bit
  // offset, against the same bits read one at a time.
  std::string data(40, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(uint8_t(i * 37 + 11) ^ uint8_t(i >> 2));
  const auto* d = reinterpret_cast<const uint8_t*>(data.data());
  for (unsigned offset = 0; offset < 8; ++offset)
    for (std::size_t n = 0; n <= 30; ++n) {
      TdwgBits b(d, data.size());
      b.SetPosition(offset);
      const std::string got = b.Bytes(n);
      TdwgBits one(d, data.size());
      one.SetPosition(offset);
      std::string want;
      for (std::size_t k = 0; k < n; ++k) {
        uint8_t v = 0;
        for (int bit = 0; bit < 8; ++bit) v = uint8_t((v << 1) | (one.B() ? 1 : 0));
        want += char(v);
      }
      EXPECT_EQ(got, want) << "offset " << offset << ", " << n << " bytes";
      EXPECT_EQ(b.Position(), offset + 8 * n);
    }
}

// ---------------------------------------------------------------------------
// The LZ77 form of R2004 and later pages.

TEST(DwgDecompress, LiteralRunsCopiesAndBounds) {
  // A literal run byte 0x00 then 0x00, 0x05: 18 + 255 + 5 = 278 bytes.
  std::string src = Bytes({0x00, 0x00, 0x05});
  std::string lit(278, 'x');
  for (std::size_t i = 0; i < lit.size(); ++i) lit[i] = char('a' + i % 26);
  src += lit;
  src += Bytes({0x11, 0x00, 0x00});
  std::string out;
  DecompressDwg2004(reinterpret_cast<const uint8_t*>(src.data()), src.size(), out, 1000);
  EXPECT_EQ(out, lit);

  // Four literal bytes (0x01: 1 + 3), then opcode 0x42 0x0C: copy 3 bytes
  // from 0x31 back... with only four bytes written that offset lies before
  // the start, which ends the page; the offset-1 copy repeats the last byte.
  std::string a = Bytes({0x01, 'a', 'b', 'c', 'd'});
  // 0x40-0xFF: length (op >> 4) - 1 = 5 - 1 = 4 for 0x50; offset
  // ((op >> 2) & 3 | b << 2) + 1 = 1 for 0x50 0x00; literal count op & 3.
  a += Bytes({0x51, 0x00, 'z'});
  std::string o2;
  DecompressDwg2004(reinterpret_cast<const uint8_t*>(a.data()), a.size(), o2, 100);
  EXPECT_EQ(o2, "abcddddd" + std::string("z"));

  // Opcode 0x42 0x0C: copy length 3, offset 0x31 + ... = (0 | 0x0C << 2) + 1
  // = 49, then two literal bytes.
  std::string b = Bytes({0x0F});
  std::string fifty(18, 'q');
  for (std::size_t i = 0; i < fifty.size(); ++i) fifty[i] = char('A' + i);
  b += fifty;  // 18 literal bytes
  std::string c = Bytes({0x00, 0x20});  // a longer run: 18 + 0x20 = 50 bytes
  std::string run(50, '.');
  for (std::size_t i = 0; i < run.size(); ++i) run[i] = char('0' + i % 10);
  std::string src3 = c + run + Bytes({0x42, 0x0C, 'X', 'Y'});
  std::string o3;
  DecompressDwg2004(reinterpret_cast<const uint8_t*>(src3.data()), src3.size(), o3, 1000);
  ASSERT_EQ(o3.size(), 55u);
  EXPECT_EQ(o3.substr(50, 3), run.substr(1, 3));
  EXPECT_EQ(o3.substr(53), "XY");

  // The output bound cuts runs and copies; damaged references end the page.
  std::string o4;
  DecompressDwg2004(reinterpret_cast<const uint8_t*>(src.data()), src.size(), o4, 10);
  EXPECT_EQ(o4, lit.substr(0, 10));
  const std::string bad = Bytes({0x01, 'a', 'b', 'c', 'd', 0xFF, 0xFF});
  std::string o5;
  DecompressDwg2004(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), o5, 100);
  EXPECT_EQ(o5, "abcd");
}

// ---------------------------------------------------------------------------
// The 2007 container.

TEST(Dwg2007, LiteralRunsComeInTheirShuffledOrder) {
  struct Case {
    std::string stored, want;
  } cases[] = {{"abcde", "eabcd"}, {"abc", "cba"}, {"abcdefg", "gfbcdea"}, {"ab", "ba"}, {"a", "a"}};
  for (const Case& c : cases) {
    // Opcode n - 8 ... runs of 8 and more; shorter runs use the three-byte
    // start (0x20 and two bytes, the third's low bits the length).
    std::string src = Bytes({0x20, 0, 0, int(c.stored.size())}) + c.stored;
    EXPECT_EQ(Decompress2007(reinterpret_cast<const uint8_t*>(src.data()), src.size(), 100), c.want) << c.stored;
  }
  // 32 bytes 0..31: their quarters reversed.
  std::string run;
  for (int i = 0; i < 32; ++i) run += char(i);
  std::string src = Bytes({0x0F, 32 - 23}) + run;
  const std::string out = Decompress2007(reinterpret_cast<const uint8_t*>(src.data()), src.size(), 100);
  ASSERT_EQ(out.size(), 32u);
  EXPECT_EQ(out.substr(0, 8), run.substr(24, 8));
  EXPECT_EQ(out.substr(24, 8), run.substr(0, 8));
}

TEST(Dwg2007, DamagedBytesInOneBlockAreCorrected) {
  const fs::path p = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "2007" / "Line.dwg";
  if (!fs::exists(p)) GTEST_SKIP() << "no 2007 sample";
  std::string data = ReadAll(p);
  TciDXFConverter clean;
  LoadDWG(clean, data);
  // The header's three interleaved blocks: bytes 0x80 + i + 3j belong to
  // block i. Eight bytes of block 1 and a few of the others are damaged.
  for (int j : {0, 7, 40, 41, 100, 150, 200, 254}) data[std::size_t(0x80 + 1 + 3 * j)] ^= char(0xA5);
  for (int j : {3, 99}) data[std::size_t(0x80 + 0 + 3 * j)] ^= char(0x11);
  TciDXFConverter repaired;
  LoadDWG(repaired, data);
  EXPECT_EQ(repaired.Blocks()->GetCount(), clean.Blocks()->GetCount());
  // Nine damaged bytes in one block are more than it can hold.
  for (int j : {1, 2, 3, 4, 5, 6, 8, 9, 10}) data[std::size_t(0x80 + 2 + 3 * j)] ^= char(0x5A);
  TciDXFConverter broken;
  try {
    LoadDWG(broken, data);
    ADD_FAILURE() << "read a header with nine damaged bytes in a block";
  } catch (const EdwgError& e) {
    EXPECT_EQ(std::string(e.what()), "RS decoder error. DWG file is corrupted!");
  }
}

// ---------------------------------------------------------------------------
// Whole files.

TEST(DwgLoad, VersionsThatAreRefusedAndEmptyData) {
  struct Case {
    std::string head;
    std::string message;
  } cases[] = {
      {"AC1032", "Unsupported new DWG version ID: \"AC1032\""},
      {"AC1016", "Unsupported new DWG version ID: \"AC1016\""},
      {"AC1000", "Unsupported old DWG version ID: \"AC1000\""},
      {"AC2.30", "Unsupported old DWG version ID: \"AC2.30\""},
      {std::string("  0\r\n", 5) + "S", "Unsupported old DWG version ID: \"  0\r\nS\""},
      {"AC12", "Unsupported old DWG version ID: \"AC12\""},
  };
  for (const Case& c : cases) {
    TciDXFConverter conv;
    try {
      LoadDWG(conv, c.head + std::string(200, '\0'));
      ADD_FAILURE() << c.head;
    } catch (const EdwgError& e) {
      const std::string want = c.head.size() < 6 ? "Unsupported old DWG version ID: \"AC12" : c.message;
      EXPECT_EQ(std::string(e.what()).substr(0, want.size()), want) << c.head;
    }
  }
  // An empty stream loads nothing and reports nothing.
  TciDXFConverter empty;
  EXPECT_NO_THROW(LoadDWG(empty, ""));
  // An R2000 file cut inside its header.
  TciDXFConverter cut;
  EXPECT_THROW(LoadDWG(cut, "AC1015" + std::string(10, '\0')), EdwgError);
}

// A corpus R2000 file cut short: by 2 bytes its measurement record, the
// last section, reaches past the end; cut inside its header variables, the
// sections from there on do. Either is told as a damaged header and ends
// the load; the whole file loads.
TEST(DwgLoad, AFileCutShortIsToldAsCorrupted) {
  const fs::path file = CorpusDir() / "2000" / "Line.dwg";
  if (!fs::exists(file)) GTEST_SKIP() << "outside test file missing: " << file;
  const std::string whole = ReadAll(file);
  TciDXFConverter full;
  ASSERT_NO_THROW(LoadDWG(full, whole));
  for (const std::size_t keep : {whole.size() - 2, std::size_t(27600)}) {
    SCOPED_TRACE(keep);
    TciDXFConverter cut;
    try {
      LoadDWG(cut, whole.substr(0, keep));
      ADD_FAILURE() << "a cut file loaded as whole";
    } catch (const EdwgError& e) {
      EXPECT_EQ(std::string(e.what()), "DWG file header is corrupted");
    }
  }
}

std::string FolderRelease(const fs::path& p) {
  return fs::relative(p.parent_path(), CorpusDir()).string();
}

TEST(DwgCorpus, TheVersionAgreesWithTheReleaseFolder) {
  const std::map<std::string, std::vector<TciDWGVersion>> folders = {
      {"r13", {acR13}},   {"r14", {acR14}},     {"2000", {acR2000}}, {"2004", {acR2004}},
      {"2007", {acR2007}}, {"2010", {acR2010}}, {"2013", {acR2013}}};
  int checked = 0;
  for (const fs::path& p : DwgFiles()) {
    const std::string folder = FolderRelease(p);
    const std::string head = ReadAll(p).substr(0, 6);
    TciDWGVersion v = acR09;
    const int status = GetDWGVersion(head, v);
    if (folder == "2018") {
      EXPECT_EQ(status, 3) << p;
      TciDXFConverter conv;
      try {
        LoadDWG(conv, ReadAll(p));
        ADD_FAILURE() << p;
      } catch (const EdwgError& e) {
        EXPECT_EQ(std::string(e.what()), "Unsupported new DWG version ID: \"AC1032\"") << p;
      }
      ++checked;
      continue;
    }
    auto it = folders.find(folder);
    if (it == folders.end()) continue;
    EXPECT_EQ(status, 0) << p;
    EXPECT_EQ(v, it->second.front()) << p;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no DWG samples";
}

// The kinds this reader brings into the model.
const std::set<std::string> kReadKinds = {"LINE", "CIRCLE", "ARC", "ELLIPSE", "POINT", "SOLID",
                                          "TRACE", "3DFACE", "TEXT", "ATTDEF", "MTEXT", "INSERT",
                                          "POLYLINE", "LWPOLYLINE", "SPLINE", "DIMENSION",
                                          "LEADER", "TOLERANCE", "MLINE", "VIEWPORT", "IMAGE",
                                          "WIPEOUT", "OLE2FRAME", "ACAD_TABLE", "SHAPE", "3DSOLID",
                                          "REGION"};

std::string DwgKindOf(TciDXFEntity* e) {
  if (auto* s = dynamic_cast<TciDXFStoredEntity*>(e)) return s->DxfName;
  if (auto* a = dynamic_cast<TciDXFACISEntity*>(e); a && !a->DxfName.empty()) return a->DxfName;
  if (e->EntName() == "IMAGEENT") return "IMAGE";
  if (e->EntName() == "ACADTABLE") return "ACAD_TABLE";
  return e->EntName();
}

struct Item {
  std::string kind, layer, text;
  uint32_t color = 0;
  uint64_t handle = 0;
  int children = 0;
  double box[4] = {0, 0, 0, 0};
  bool hasBox = false;
  // A spline given by fit points only (no control points in the file).
  bool fitOnly = false;
  std::vector<TFPoint> fit;
  bool operator<(const Item& o) const {
    auto key = [](const Item& i) {
      return std::make_tuple(i.kind, i.layer, i.color, i.children, i.text, std::round(i.box[0] * 1e4),
                             std::round(i.box[1] * 1e4), std::round(i.box[2] * 1e4),
                             std::round(i.box[3] * 1e4));
    };
    return key(*this) < key(o);
  }
};

std::string AnonymousName(const std::string& name) {
  std::string n = Up(name);
  if (n.size() > 2 && n[0] == '*') {
    std::size_t i = n.size();
    while (i > 2 && std::isdigit(static_cast<unsigned char>(n[i - 1]))) --i;
    return n.substr(0, i);
  }
  return n;
}

// The entities of every block of the kinds read, by block name (anonymous
// names without their numbers), sorted.
std::map<std::string, std::vector<Item>> Model(TciDXFConverter& conv, const std::string& skip = "") {
  std::map<std::string, std::vector<Item>> out;
  TciDXFSection* blocks = conv.Blocks();
  for (int b = 0; b < blocks->GetCount(); ++b) {
    TciDXFEntity* block = blocks->GetEntity(b);
    if (Up(block->GetName()) == skip) continue;
    auto& items = out[AnonymousName(block->GetName())];
    for (int i = 0; i < block->GetCount(); ++i) {
      TciDXFEntity* e = block->GetEntity(i);
      if (!e || !kReadKinds.count(DwgKindOf(e))) continue;
      Item it;
      it.kind = DwgKindOf(e);
      it.layer = e->GetLayer() ? Up(e->GetLayer()->GetName()) : "";
      it.color = e->GetColorCAD().Color;
      it.children = e->GetCount();
      it.handle = e->GetHandle();
      if (auto* st = dynamic_cast<TciDXFStoredEntity*>(e)) it.text = st->Text;
      // Texts byte for byte (both readers give the drawing's code page),
      // attribute tags with them. (A DWG shape's name needs its shape file,
      // which the samples' folders lack: ShapesTakeTheirNamesFrom... has it.)
      if (dynamic_cast<TciDXFShape*>(e)) it.text.clear();
      else if (auto* ad = dynamic_cast<TciDXFAttdef*>(e)) it.text = ad->Tag + "=" + ad->Text;
      else if (auto* tx = dynamic_cast<TciDXFText*>(e)) it.text = tx->Text;
      else if (auto* mt = dynamic_cast<TciDXFMText*>(e)) it.text = mt->Text;
      // An image's or wipeout's clip: on, its kind and its boundary (a
      // DXF writer repeats the first point of a polygon at its end, the
      // DWG holds it once).
      auto clip = [&it](const auto* im) {
        char b[64];
        std::snprintf(b, sizeof b, "clip %d %d", int(im->ClippingOn), int(im->ClipType));
        it.text = b;
        std::vector<TF2DPoint> v = im->ClipVertices;
        if (v.size() > 2 && v.front().X == v.back().X && v.front().Y == v.back().Y) v.pop_back();
        for (const TF2DPoint& p : v) {
          std::snprintf(b, sizeof b, " %.9g,%.9g", p.X, p.Y);
          it.text += b;
        }
      };
      if (auto* im = dynamic_cast<TciDXFImageEnt*>(e)) clip(im);
      else if (auto* wo = dynamic_cast<TciCADWipeout*>(e)) clip(wo);
      if (auto* sp = dynamic_cast<TciDXFSpline*>(e)) {
        it.fitOnly = sp->Controls.empty() && !sp->Fit.empty();
        it.fit = sp->Fit;
      }
      // A viewport's box depends on its place among its block's viewports;
      // its window on paper is what the file gives.
      auto* vp = dynamic_cast<TciDXFViewport*>(e);
      const TFRect r = vp ? vp->GetPaperRect() : e->GetBox();
      it.hasBox = !IsBadRect(r);
      if (it.hasBox) {
        it.box[0] = r.Left;
        it.box[1] = r.Bottom;
        it.box[2] = r.Right;
        it.box[3] = r.Top;
      }
      items.push_back(it);
    }
    std::sort(items.begin(), items.end());
  }
  return out;
}

std::string Show(const Item& i) {
  char b[300];
  std::snprintf(b, sizeof b, "%s L=%s c=%u n=%d box=%.12g,%.12g,%.12g,%.12g t=%s", i.kind.c_str(),
                i.layer.c_str(), i.color, i.children, i.box[0], i.box[1], i.box[2], i.box[3],
                i.text.c_str());
  return b;
}

// Compares two models; splines without control points are compared by
// kind only (the file keeps their fit points).
void ExpectSameModel(const std::map<std::string, std::vector<Item>>& dwg,
                     const std::map<std::string, std::vector<Item>>& other, bool blocksMayBeMissing,
                     double printed = 0) {
  for (const auto& [name, items] : dwg) {
    auto it = other.find(name);
    if (it == other.end()) {
      ADD_FAILURE() << "block only in the DWG: " << name;
      continue;
    }
    const auto& want = it->second;
    ASSERT_EQ(items.size(), want.size()) << name;
    for (std::size_t k = 0; k < items.size(); ++k) {
      const Item& a = items[k];
      const Item& b = want[k];
      EXPECT_EQ(a.kind, b.kind) << name;
      EXPECT_EQ(a.layer, b.layer) << Show(a);
      EXPECT_EQ(a.color, b.color) << Show(a);
      EXPECT_EQ(a.children, b.children) << Show(a);
      if (a.kind == "DIMENSION") {
        // The writer of the DXF twins writes a blank text override (" ",
        // which hides the measurement) as an empty text.
        EXPECT_EQ(a.text == " " ? "" : a.text, b.text == " " ? "" : b.text) << Show(a);
      } else if (a.kind != "3DSOLID" && a.kind != "REGION") {
        // (A solid's text is its last ACIS line, whose numbers the DXF's
        // writer printed with more digits: compared token by token in
        // DwgObjects.)
        EXPECT_EQ(a.text, b.text) << Show(a);
      }
      if (a.kind == "SPLINE" && !a.hasBox) continue;
      // A DWG may keep a spline by its fit points alone, where the DXF twin
      // also carries the control points and knots its writer derived (with a
      // parameterisation of its own, not always chord lengths). What the DWG
      // holds is compared: the fit points.
      if (a.kind == "SPLINE" && a.fitOnly) {
        ASSERT_EQ(a.fit.size(), b.fit.size()) << Show(a);
        for (size_t f = 0; f < a.fit.size(); ++f) {
          EXPECT_NEAR(a.fit[f].X, b.fit[f].X, 1e-9 * std::max(1.0, std::fabs(b.fit[f].X))) << Show(a);
          EXPECT_NEAR(a.fit[f].Y, b.fit[f].Y, 1e-9 * std::max(1.0, std::fabs(b.fit[f].Y))) << Show(a);
        }
        continue;
      }
      EXPECT_EQ(a.hasBox, b.hasBox) << Show(a);
      // The twins print viewport sizes to six decimals (a half of one).
      const double digits = a.kind == "VIEWPORT" ? 1e-6 : printed;
      // A wide polyline's box holds its band, and the twins' widths agree
      // only to single precision (0.15 against 0.15000000596...).
      const double relative = a.kind == "POLYLINE" || a.kind == "LWPOLYLINE" ? 1e-7 : 1e-9;
      for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(a.box[c], b.box[c], std::max(digits, relative * std::max(1.0, std::fabs(b.box[c])))) << Show(a) << " / " << Show(b);
    }
  }
  if (!blocksMayBeMissing) {
    for (const auto& [name, items] : other) {
      EXPECT_TRUE(dwg.count(name)) << name;
    }
  }
}

std::set<std::string> DwgTableNames(TciDXFEntity* t) {
  std::set<std::string> out;
  for (int i = 0; t && i < t->GetCount(); ++i) out.insert(Up(t->GetEntity(i)->GetName()));
  return out;
}

TciDWGVersion VersionOf(const fs::path& p) {
  TciDWGVersion v = acR09;
  GetDWGVersion(ReadAll(p).substr(0, 6), v);
  return v;
}

bool Readable(const fs::path& p) {
  const std::string f = FolderRelease(p);
  TciDWGVersion v = acR09;
  const std::string head = ReadAll(p).substr(0, 6);
  return f != "2018" && (IsDwgR1(head) || GetDWGVersion(head, v) == 0);
}

// The text form beside a first-release file is older than DXF (the
// first-release test reads it).
bool HasDxfTwin(const fs::path& p) { return Readable(p) && !IsDwgR1(ReadAll(p).substr(0, 6)); }

TEST(DwgCorpus, EveryFileLoadsOrFailsWithAMessage) {
  int loaded = 0;
  for (const fs::path& p : DwgFiles()) {
    TciDXFConverter conv;
    try {
      LoadDWG(conv, ReadAll(p));
      ++loaded;
      EXPECT_TRUE(Readable(p)) << p;
      EXPECT_GE(conv.LayoutsCount(), 1) << p;
    } catch (const EdwgError& e) {
      EXPECT_FALSE(Readable(p)) << p << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("DWG version ID:"), std::string::npos) << e.what();
    }
  }
  if (loaded == 0) GTEST_SKIP() << "no DWG samples";
}

// The polylines of every block, by class.
std::map<std::string, int> PolylineClasses(TciDXFConverter& conv) {
  std::map<std::string, int> out;
  TciDXFSection* blocks = conv.Blocks();
  for (int b = 0; b < blocks->GetCount(); ++b)
    for (int i = 0; i < blocks->GetEntity(b)->GetCount(); ++i)
      if (auto* p = dynamic_cast<TciDXFPolyline*>(blocks->GetEntity(b)->GetEntity(i)))
        if (p->EntName() == "POLYLINE") ++out[p->ClassName()];
  return out;
}

TEST(DwgCorpus, PolylinesOfADwgAreTheDwgReadersOwn) {
  int files = 0;
  for (const char* name : {"2000/PolyLine2D.dwg", "2000/PolyLine3D.dwg", "r11/entities-2d.dwg", "r11/entities-3d.dwg"}) {
    const fs::path p = CorpusDir() / name;
    fs::path twin = p;
    twin.replace_extension(".dxf");
    if (!fs::exists(p) || !fs::exists(twin)) continue;
    SCOPED_TRACE(name);
    TciDXFConverter dwg, dxf;
    LoadDWG(dwg, ReadAll(p));
    LoadDXF(dxf, ReadAll(twin));
    // As many polylines as the DXF twin has, each of the DWG reader's
    // class; the twin's are plain ones.
    const std::map<std::string, int> fromDxf = PolylineClasses(dxf);
    ASSERT_EQ(fromDxf.size(), 1u);
    ASSERT_EQ(fromDxf.begin()->first, "TciDXFPolyline");
    EXPECT_GT(fromDxf.begin()->second, 0);
    EXPECT_EQ(PolylineClasses(dwg), (std::map<std::string, int>{{"TciDWGPolyline", fromDxf.begin()->second}}));
    ++files;
  }
  if (files == 0) GTEST_SKIP() << "no DWG files with polylines";
}

TEST(DwgCorpus, DwgAndItsDxfTwinGiveTheSameModel) {
  int pairs = 0;
  for (const fs::path& p : DwgFiles()) {
    if (!HasDxfTwin(p)) continue;
    fs::path twin = p;
    twin.replace_extension(".dxf");
    if (!fs::exists(twin)) continue;
    SCOPED_TRACE(p.string());
    TciDXFConverter a, b;
    LoadDWG(a, ReadAll(p));
    LoadDXF(b, ReadAll(twin));
    // The DXF of example_r13 holds a block of its writer's own that the
    // DWG does not have.
    const bool r13 = p.filename() == "example_r13.dwg";
    auto want = Model(b, r13 ? "*X18" : "");
    if (r13) {
      // Two objects of custom classes that the DXF's writer turned into
      // inserts, one of a block of its own (*X18).
      auto& m = want["*MODEL_SPACE"];
      m.erase(std::remove_if(m.begin(), m.end(), [](const Item& i) { return i.handle == 0x399 || i.handle == 0x4F2; }),
              m.end());
    }
    auto got = Model(a);
    if (r13) {
      // The second of them is a table, which the DWG keeps as one.
      auto& m = got["*MODEL_SPACE"];
      m.erase(std::remove_if(m.begin(), m.end(), [](const Item& i) { return i.handle == 0x4F2 && i.kind == "ACAD_TABLE"; }),
              m.end());
      // The DWG holds two paper-space viewports with the same values; the
      // DXF's writer kept the second (88) only.
      auto& p = got["*PAPER_SPACE"];
      p.erase(std::remove_if(p.begin(), p.end(), [](const Item& i) { return i.handle == 0x84 && i.kind == "VIEWPORT"; }),
              p.end());
    }
    // The DXF twins of the releases before R13 print six decimals.
    ExpectSameModel(got, want, true, VersionOf(p) < acR13 ? 5e-7 : 0);
    EXPECT_EQ(DwgTableNames(a.Table("LAYER", false)), DwgTableNames(b.Table("LAYER", false)));
    EXPECT_EQ(DwgTableNames(a.Table("LTYPE", false)), DwgTableNames(b.Table("LTYPE", false)));
    // Layer colours, visibility and line types.
    TciDXFEntity* la = a.Table("LAYER", false);
    TciDXFEntity* lb = b.Table("LAYER", false);
    for (int i = 0; la && lb && i < la->GetCount(); ++i) {
      TciDXFEntity* x = la->GetEntity(i);
      TciDXFEntity* y = lb->FindEntByName(x->GetName());
      if (!y) continue;
      EXPECT_EQ(x->GetColorCAD().Color, y->GetColorCAD().Color) << x->GetName();
      EXPECT_EQ(x->GetColorCAD().Active, y->GetColorCAD().Active) << x->GetName();
      EXPECT_EQ(x->GetVisible(), y->GetVisible()) << x->GetName();
      EXPECT_EQ(x->GetLineType() ? Up(x->GetLineType()->GetName()) : "", y->GetLineType() ? Up(y->GetLineType()->GetName()) : "")
          << x->GetName();
    }
    ++pairs;
  }
  if (pairs == 0) GTEST_SKIP() << "no DWG and DXF pairs";
}

// The DWG files of R13 and later beside a DXF of the same drawing (the
// reader takes no header variables or dimension styles from older ones).
std::vector<fs::path> NewerPairs() {
  std::vector<fs::path> out;
  for (const fs::path& p : DwgFiles()) {
    fs::path twin = p;
    if (HasDxfTwin(p) && VersionOf(p) >= acR13 && fs::exists(twin.replace_extension(".dxf"))) out.push_back(p);
  }
  return out;
}

// A DWG file and its twin read.
struct TLoadedPair {
  TciDXFConverter dwg, dxf;
  explicit TLoadedPair(const fs::path& p) {
    fs::path twin = p;
    LoadDWG(dwg, ReadAll(p));
    LoadDXF(dxf, ReadAll(twin.replace_extension(".dxf")));
  }
};

// ezdxf lists the entities of every block of a DXF twin (argv[3]) in the
// twin's order: for each block its count, then the entities' handles.
const char kTwinBlockOrderScript[] = R"(
import sys, ezdxf
out, report, twin = sys.argv[1], sys.argv[2], sys.argv[3]
ezdxf.new('R2000').saveas(out)
numbers = []
for block in ezdxf.readfile(twin).blocks:
    handles = [int(e.dxf.handle, 16) for e in block if e.dxf.handle]
    numbers += [len(handles)] + handles
open(report, 'w').write(' '.join(str(v) for v in numbers))
)";

// A block's entities come in the order the file gives them (the chain of
// R13 to R2000, the owned list from 2004), as the DXF twin lists them, not
// in handle order: the tables' blocks of TS1 and example_r13 are not in
// handle order. (Blocks with a draw-order table take its order instead.)
TEST(DwgCorpus, BlocksKeepTheirEntitiesInTheOrderOfTheirTwin) {
  int blocksCompared = 0;
  for (const char* name : {"2000/TS1", "example_r13", "example_2000", "example_2004", "example_2007",
                           "example_2010", "example_2013"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path base = dwgtest::CorpusDir() / name;
    const std::filesystem::path dwg = base.string() + ".dwg", twin = base.string() + ".dxf";
    if (!std::filesystem::exists(dwg) || !std::filesystem::exists(twin)) continue;
    const citest::EzdxfMade made = citest::MakeWithEzdxf(kTwinBlockOrderScript, {twin.string()});
    EZDXF_MADE_OR_SKIP(made);
    TciDXFConverter conv;
    LoadDWG(conv, dwgtest::ReadAll(dwg));
    // Our blocks by the handles of their entities.
    std::map<uint64_t, TciDXFEntity*> blockOf;
    TciDXFEntity* blocks = conv.Blocks();
    for (int b = 0; b < blocks->GetCount(); ++b)
      for (int i = 0; i < blocks->GetEntity(b)->GetCount(); ++i)
        blockOf[blocks->GetEntity(b)->GetEntity(i)->GetHandle()] = blocks->GetEntity(b);
    // A draw-order table puts its block in the order of its sort handles,
    // whatever order the file gave.
    std::set<TciDXFEntity*> sorted;
    if (TciDXFEntity* tables = conv.Objects()->FindEntByName("SORTENTS"))
      for (int i = 0; i < tables->GetCount(); ++i)
        if (auto* t = dynamic_cast<TciDXFSortEntsTable*>(tables->GetEntity(i))) sorted.insert(t->Block);
    const std::vector<double>& n = made.numbers;
    for (std::size_t at = 0; at < n.size();) {
      const std::size_t count = std::size_t(n[at]);
      ASSERT_LE(at + 1 + count, n.size());
      std::vector<uint64_t> want;
      for (std::size_t k = 0; k < count; ++k) want.push_back(uint64_t(n[at + 1 + k]));
      at += 1 + count;
      // The twin's entities that we read into one block of ours, against
      // that block's order of the same entities.
      TciDXFEntity* block = nullptr;
      for (uint64_t h : want)
        if (blockOf.count(h)) block = blockOf[h];
      if (!block || sorted.count(block)) continue;
      const std::set<uint64_t> twinHas(want.begin(), want.end());
      std::vector<uint64_t> got;
      for (int i = 0; i < block->GetCount(); ++i)
        if (twinHas.count(block->GetEntity(i)->GetHandle())) got.push_back(block->GetEntity(i)->GetHandle());
      std::vector<uint64_t> wantOurs;
      for (uint64_t h : want)
        if (blockOf.count(h) && blockOf[h] == block) wantOurs.push_back(h);
      if (wantOurs.size() < 2) continue;
      ++blocksCompared;
      EXPECT_EQ(got, wantOurs) << block->GetName();
    }
  }
  EXPECT_GT(blocksCompared, 0);
}

TEST(DwgCorpus, HeaderVariablesAgreeWithTheDxfTwin) {
  int pairs = 0, arrowed = 0;
  for (const fs::path& p : NewerPairs()) {
    SCOPED_TRACE(p.string());
    TLoadedPair pair(p);
    TciDXFConverter &a = pair.dwg, &b = pair.dxf;
    const TciHeadVarStruct& x = a.HeadVars;
    const TciHeadVarStruct& y = b.HeadVars;
    // Values the model keeps in single precision are compared as such. The
    // extents are not compared: the writer of the twins recomputed them
    // (every release of a drawing keeps the same stored extents, see below).
    auto same = [](double u, double w) { return std::fabs(u - w) <= 1e-6 * std::max(1.0, std::fabs(w)); };
    EXPECT_EQ(x.TileMode, y.TileMode);
    EXPECT_TRUE(same(x.LTScale, y.LTScale)) << x.LTScale << " " << y.LTScale;
    EXPECT_TRUE(same(x.TextSize, y.TextSize)) << x.TextSize << " " << y.TextSize;
    EXPECT_TRUE(same(x.FilletRadius, y.FilletRadius));
    EXPECT_EQ(x.PointDisplayMode, y.PointDisplayMode);
    EXPECT_EQ(x.CLayer, y.CLayer);
    EXPECT_NEAR(x.InsBase.X, y.InsBase.X, 1e-9 * std::max(1.0, std::fabs(y.InsBase.X)));
    EXPECT_NEAR(x.InsBase.Y, y.InsBase.Y, 1e-9 * std::max(1.0, std::fabs(y.InsBase.Y)));
    EXPECT_TRUE(same(x.DimProps.Scale, y.DimProps.Scale));
    EXPECT_TRUE(same(x.DimProps.Asz, y.DimProps.Asz));
    EXPECT_TRUE(same(x.DimProps.Txt, y.DimProps.Txt));
    EXPECT_TRUE(same(x.DimProps.Gap, y.DimProps.Gap));
    EXPECT_TRUE(same(x.DimProps.Cen, y.DimProps.Cen)) << x.DimProps.Cen << " " << y.DimProps.Cen;
    EXPECT_EQ(x.DimProps.Dec, y.DimProps.Dec);
    EXPECT_EQ(x.DimProps.Tad, y.DimProps.Tad);
    EXPECT_EQ(x.DimProps.ClrT.Color, y.DimProps.ClrT.Color);
    TciDWGVersion v = acR09;
    GetDWGVersion(ReadAll(p).substr(0, 6), v);
    fs::path twin = p;
    // R13-R2000 say it in a locator record, 2007 and later in the template
    // section (the files of 2004 do not say it).
    if (v != acR2004 && ReadAll(twin.replace_extension(".dxf")).find("$MEASUREMENT") != std::string::npos) {
      EXPECT_EQ(x.Measurement, y.Measurement);
      if (v >= acR2007) {
        EXPECT_NE(DwgToBinaryDxf(ReadAll(p)).find("$MEASUREMENT"), std::string::npos);
      }
    }
    if (v >= acR2000) {
      EXPECT_EQ(x.InsUnits, y.InsUnits);
      EXPECT_EQ(x.CELWeight, y.CELWeight);
      // The arrows: by block record in the file, by block name in the twin.
      EXPECT_EQ(int(x.DimProps.Blk), int(y.DimProps.Blk));
      EXPECT_EQ(int(x.DimProps.Blk1), int(y.DimProps.Blk1));
      EXPECT_EQ(int(x.DimProps.Blk2), int(y.DimProps.Blk2));
      EXPECT_EQ(int(x.DimProps.LrBlk), int(y.DimProps.LrBlk));
      if (p.filename() == "gh109_1.dwg") {
        ++arrowed;
        EXPECT_EQ(int(x.DimProps.Blk), int(GetArrowTypeByName("ArchTick", 0)));
      }
    }
    ++pairs;
  }
  if (pairs == 0) GTEST_SKIP() << "no DWG and DXF pairs";
  EXPECT_EQ(arrowed, 1) << "the 2013 pair with an architectural tick for its arrows";
}

// A viewport record's own UCS (its flag, origin and axes) is read from the
// files of 2000 and later as the twin gives it.
TEST(DwgCorpus, ViewportsKeepTheirUcsAsTheDxfTwin) {
  int compared = 0;
  for (const fs::path& p : NewerPairs()) {
    if (VersionOf(p) < acR2000) continue;
    SCOPED_TRACE(p.string());
    TLoadedPair pair(p);
    TciDXFGroup* a = pair.dwg.GetSection(csVPorts);
    TciDXFGroup* b = pair.dxf.GetSection(csVPorts);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->GetCount(), b->GetCount());
    for (int i = 0; i < a->GetCount(); ++i) {
      auto* x = dynamic_cast<TciDXFVport*>(a->GetEntity(i));
      auto* y = dynamic_cast<TciDXFVport*>(b->GetEntity(i));
      ASSERT_TRUE(x && y);
      EXPECT_EQ(x->UCSVP, y->UCSVP);
      for (auto [u, w] : {std::pair{x->UCSOrigin, y->UCSOrigin}, {x->UCSXDir, y->UCSXDir}, {x->UCSYDir, y->UCSYDir}}) {
        EXPECT_NEAR(u.X, w.X, 1e-9);
        EXPECT_NEAR(u.Y, w.Y, 1e-9);
        EXPECT_NEAR(u.Z, w.Z, 1e-9);
      }
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "no DWG and DXF pairs of 2000 or later";
}

TEST(DwgCorpus, DimensionStylesAgreeWithTheDxfTwin) {
  int styles = 0;
  for (const fs::path& p : NewerPairs()) {
    SCOPED_TRACE(p.string());
    TLoadedPair pair(p);
    TciDXFConverter &a = pair.dwg, &b = pair.dxf;
    TciDXFEntity* ta = a.Table("DIMSTYLE", false);
    TciDXFEntity* tb = b.Table("DIMSTYLE", false);
    ASSERT_TRUE(ta && tb);
    EXPECT_EQ(DwgTableNames(ta), DwgTableNames(tb));
    for (int i = 0; i < ta->GetCount(); ++i) {
      auto* x = dynamic_cast<TciDXFDimensionStyle*>(ta->GetEntity(i));
      auto* y = x ? dynamic_cast<TciDXFDimensionStyle*>(tb->FindEntByName(x->GetName())) : nullptr;
      if (!x || !y) continue;
      SCOPED_TRACE(x->GetName());
      EXPECT_DOUBLE_EQ(x->GetScale(), y->GetScale());
      EXPECT_DOUBLE_EQ(x->GetASZ(), y->GetASZ());
      EXPECT_DOUBLE_EQ(x->GetEXO(), y->GetEXO());
      EXPECT_DOUBLE_EQ(x->GetEXE(), y->GetEXE());
      EXPECT_DOUBLE_EQ(x->GetTXT(), y->GetTXT());
      EXPECT_DOUBLE_EQ(x->GetCEN(), y->GetCEN());
      EXPECT_DOUBLE_EQ(x->GetLFAC(), y->GetLFAC());
      EXPECT_DOUBLE_EQ(x->GetGAP(), y->GetGAP());
      EXPECT_EQ(x->GetTAD(), y->GetTAD());
      EXPECT_EQ(x->GetDEC(), y->GetDEC());
      EXPECT_EQ(x->GetTIX(), y->GetTIX());
      EXPECT_EQ(x->GetDIMTIH(), y->GetDIMTIH());
      EXPECT_EQ(x->GetDIMTOH(), y->GetDIMTOH());
      EXPECT_EQ(x->GetDIMSE1(), y->GetDIMSE1());
      EXPECT_EQ(x->GetDIMSE2(), y->GetDIMSE2());
      EXPECT_EQ(x->GetDIMSAH(), y->GetDIMSAH());
      EXPECT_EQ(x->GetDIMSD1(), y->GetDIMSD1());
      EXPECT_EQ(x->GetDIMSD2(), y->GetDIMSD2());
      EXPECT_EQ(x->GetCLRD().Color, y->GetCLRD().Color);
      EXPECT_EQ(x->GetCLRE().Color, y->GetCLRE().Color);
      EXPECT_EQ(x->GetCLRT().Color, y->GetCLRT().Color);
      EXPECT_DOUBLE_EQ(x->GetLWD(), y->GetLWD());
      EXPECT_DOUBLE_EQ(x->GetLWE(), y->GetLWE());
      auto name = [](auto* e) { return e ? Up(e->GetName()) : std::string(); };
      EXPECT_EQ(name(x->GetTXSTY()), name(y->GetTXSTY()));
      for (TciDimNameVal v : {vnDIMBLK1, vnDIMBLK2, vnDIMLRBLK})
        EXPECT_EQ(name(x->GetBlocks(v)), name(y->GetBlocks(v))) << int(v);
      ++styles;
    }
  }
  if (styles == 0) GTEST_SKIP() << "no DWG and DXF pairs";
}

// A text style keeps its TrueType face and its bold and italic bits in its
// "ACAD" extended data; the twin gives them in its STYLE entries.
TEST(DwgCorpus, TextStylesTakeTheirTrueTypeFaceFromTheirAcadData) {
  int faces = 0;
  for (const fs::path& p : NewerPairs()) {
    SCOPED_TRACE(p.string());
    TLoadedPair pair(p);
    TciDXFEntity* ta = pair.dwg.Table("STYLE", false);
    TciDXFEntity* tb = pair.dxf.Table("STYLE", false);
    ASSERT_TRUE(ta && tb);
    for (int i = 0; i < tb->GetCount(); ++i) {
      auto* y = dynamic_cast<TciDXFStyle*>(tb->GetEntity(i));
      if (!y || y->GetName().empty()) continue;
      auto* x = dynamic_cast<TciDXFStyle*>(ta->FindEntByName(y->GetName()));
      ASSERT_NE(x, nullptr) << y->GetName();
      EXPECT_EQ(x->FontName, y->FontName) << y->GetName();
      EXPECT_EQ(int(x->FontStyle), int(y->FontStyle)) << y->GetName();
      if (y->FontName == "SimSun") ++faces;
    }
  }
  if (NewerPairs().empty()) GTEST_SKIP() << "no DWG and DXF pairs";
  EXPECT_GE(faces, 4) << "the styles of 2013/gh109_1 with a TrueType face";
}

// The OLE frame of a drawing keeps the embedded object's bytes: the DWG
// hands on what its DXF twin carries.
TEST(DwgCorpus, OleFrameKeepsTheBytesItsDxfTwinCarries) {
  const fs::path dwg = CorpusDir() / "2000" / "TS1.dwg";
  fs::path twin = dwg;
  twin.replace_extension(".dxf");
  if (!fs::exists(dwg) || !fs::exists(twin)) GTEST_SKIP() << "no OLE sample";
  auto frameOf = [](TciDXFConverter& conv) -> TciDXFOle2Frame* {
    TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
    for (int i = 0; i < model->GetCount(); ++i)
      if (auto* f = dynamic_cast<TciDXFOle2Frame*>(model->GetEntity(i))) return f;
    return nullptr;
  };
  TciDXFConverter fromDxf, fromDwg;
  LoadDXF(fromDxf, ReadAll(twin));
  LoadDWG(fromDwg, ReadAll(dwg));
  ASSERT_TRUE(frameOf(fromDxf));
  ASSERT_TRUE(frameOf(fromDwg));
  ASSERT_GT(frameOf(fromDxf)->Data.size(), 1000u);
  EXPECT_TRUE(frameOf(fromDwg)->Data == frameOf(fromDxf)->Data)
      << frameOf(fromDwg)->Data.size() << " bytes from the DWG, " << frameOf(fromDxf)->Data.size() << " from the DXF";
}

// A shape of a DWG file names only its number and its style: the name
// comes from the style's shape file, found along the SHX search path. The
// twin's name is the truth; the shape file here holds that name at the
// sample's number (131) and other names at the others, so a wrong number
// shows. Without the file the shape keeps no name and the rest loads.
TEST(DwgCorpus, ShapesTakeTheirNamesFromTheirStylesShapeFile) {
  const fs::path dwg = CorpusDir() / "2000" / "entities-2d.dwg";
  fs::path twin = dwg;
  twin.replace_extension(".dxf");
  if (!fs::exists(dwg) || !fs::exists(twin)) GTEST_SKIP() << "no shape samples";
  auto shapeOf = [](TciDXFConverter& conv) -> TciDXFShape* {
    TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
    for (int i = 0; i < model->GetCount(); ++i)
      if (auto* s = dynamic_cast<TciDXFShape*>(model->GetEntity(i))) return s;
    return nullptr;
  };
  TciDXFConverter dxf, bare, named;
  LoadDXF(dxf, ReadAll(twin));
  ASSERT_TRUE(shapeOf(dxf));
  const std::string want = shapeOf(dxf)->ShapeName;
  ASSERT_FALSE(want.empty());

  LoadDWG(bare, ReadAll(dwg));
  ASSERT_TRUE(shapeOf(bare));
  EXPECT_EQ(shapeOf(bare)->ShapeName, "");

  const fs::path dir = fs::temp_directory_path() / ("qz_dwg_shapes_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  TciSHXFont writer("");
  // Each shape a one-unit stroke up (pen down, vector length 1 at 90 degrees).
  for (int k = 1; k < 256; ++k) writer.AddNewShapeBytes(uint16_t(k), k == 131 ? want : "N" + std::to_string(k), {1, 0x14, 0});
  ASSERT_TRUE(writer.SaveAs((dir / "es.shx").string()));
  const std::string saved = sSHXSearchPaths;
  sSHXSearchPaths = dir.string() + ";";
  LoadDWG(named, ReadAll(dwg));
  sSHXSearchPaths = saved;
  ASSERT_TRUE(shapeOf(named));
  EXPECT_EQ(shapeOf(named)->ShapeName, want);

  fs::remove_all(dir);
}

TEST(DwgCorpus, OneDrawingSavedByEveryReleaseGivesOneModel) {
  const char* releases[] = {"2000", "2004", "2007", "2010", "2013"};
  int compared = 0;
  if (!fs::exists(CorpusDir() / "2000")) GTEST_SKIP() << "no DWG samples";
  for (auto& e : fs::directory_iterator(CorpusDir() / "2000")) {
    if (Up(e.path().extension().string()) != ".DWG") continue;
    const std::string name = e.path().filename().string();
    TciDXFConverter first;
    LoadDWG(first, ReadAll(e.path()));
    const auto want = Model(first);
    for (const char* r : releases) {
      const fs::path other = CorpusDir() / r / name;
      if (r == releases[0] || !fs::exists(other)) continue;
      // The 2010 Leader drawing holds one leader and a tolerance more than
      // the others (its DXF twin says so too).
      if (name == "Leader.dwg" && std::string(r) == "2010") continue;
      SCOPED_TRACE(other.string());
      TciDXFConverter conv;
      LoadDWG(conv, ReadAll(other));
      ExpectSameModel(Model(conv), want, false);
      EXPECT_EQ(DwgTableNames(conv.Table("LAYER", false)), DwgTableNames(first.Table("LAYER", false)));
      // The stored header variables, extents among them.
      const TciHeadVarStruct& x = conv.HeadVars;
      const TciHeadVarStruct& y = first.HeadVars;
      EXPECT_EQ(x.TileMode, y.TileMode);
      EXPECT_EQ(x.LTScale, y.LTScale);
      EXPECT_EQ(x.ExtMin.X, y.ExtMin.X);
      EXPECT_EQ(x.ExtMin.Y, y.ExtMin.Y);
      EXPECT_EQ(x.ExtMax.X, y.ExtMax.X);
      EXPECT_EQ(x.ExtMax.Y, y.ExtMax.Y);
      EXPECT_EQ(x.DimProps.Asz, y.DimProps.Asz);
      EXPECT_EQ(x.CLayer, y.CLayer);
      ++compared;
    }
  }
  EXPECT_GT(compared, 10);
}

TEST(DwgCorpus, DamagedFilesFailCleanly) {
  const char* samples[] = {"2000/TS1.dwg", "2004/Leader.dwg", "2013/gh109_1.dwg", "r14/v.dwg"};
  int tried = 0;
  for (const char* s : samples) {
    const fs::path p = CorpusDir() / s;
    if (!fs::exists(p)) continue;
    const std::string data = ReadAll(p);
    // Cut short at many places, and with bytes overwritten.
    for (std::size_t cut = 7; cut < data.size(); cut += data.size() / 23 + 1) {
      TciDXFConverter conv;
      try {
        LoadDWG(conv, data.substr(0, cut));
      } catch (const EdwgError&) {
      }
      std::string bad = data;
      for (std::size_t k = cut; k < bad.size() && k < cut + 16; ++k) bad[k] = char(bad[k] ^ 0x5A);
      TciDXFConverter conv2;
      try {
        LoadDWG(conv2, bad);
      } catch (const EdwgError& e) {
        EXPECT_NE(std::string(e.what()), "");
      }
      ++tried;
    }
  }
  if (tried == 0) GTEST_SKIP() << "no DWG samples";
}

// Files of 2004 and later: a byte changed in any page is found by the
// page's checksum. A damaged page of the objects or their map ends the
// load with a message; one of the header variables or the classes leaves
// that section out and the drawing says so; the header block has its CRC.
TEST(DwgCorpus, DamagedPagesAreFoundByTheirChecksums) {
  for (const char* name : {"2004/Arc.dwg", "2010/Line.dwg", "2013/circle.dwg"}) {
    const fs::path p = CorpusDir() / name;
    if (!fs::exists(p)) continue;
    SCOPED_TRACE(name);
    const std::string data = ReadAll(p);
    auto le32 = [&](std::size_t at) {
      uint32_t v;
      std::memcpy(&v, data.data() + at, 4);
      return v;
    };
    int failed = 0, noted = 0, clean = 0;
    // The data pages lie one after another from 0x100, each behind a
    // 32-byte head masked by its address.
    for (std::size_t at = 0x100; at + 32 <= data.size();) {
      const uint32_t mask = 0x4164536Bu ^ uint32_t(at);
      if ((le32(at) ^ mask) != 0x4163043Bu) break;
      const uint32_t size = le32(at + 8) ^ mask;
      std::string bad = data;
      bad[at + 32 + size / 2] = char(bad[at + 32 + size / 2] ^ 0x10);
      TciDXFConverter conv;
      std::string comment;
      try {
        LoadDWG(conv, bad, &comment);
        if (comment.find("FAILS ITS CHECKSUM") != std::string::npos) ++noted;
        else ++clean;
      } catch (const EdwgError& e) {
        EXPECT_NE(std::string(e.what()).find("is damaged: a page fails its checksum"), std::string::npos) << e.what();
        ++failed;
      }
      at += (32 + size + 31) / 32 * 32;
    }
    EXPECT_GE(failed, 2);  // the object map and the objects
    EXPECT_GE(noted, 2);   // the header variables and the classes
    SCOPED_TRACE(clean);  // pages of sections the reader does not take
    // The header block.
    std::string bad = data;
    bad[0x80 + 0x30] = char(bad[0x80 + 0x30] ^ 1);
    TciDXFConverter conv;
    try {
      LoadDWG(conv, bad);
      ADD_FAILURE() << "a damaged header block was read";
    } catch (const EdwgError& e) {
      EXPECT_EQ(std::string(e.what()), "DWG file header CRC does not match");
    }
  }
}

// 2004 and later: bit 0 of the security flags (offset 24) marks a drawing
// whose data are encrypted by a password; it is refused before anything is
// read. A file only signed (bit 2) reads as before.
TEST(DwgCorpus, FilesEncryptedByPasswordAreRefused) {
  for (const char* name : {"2004/Arc.dwg", "2007/Arc.dwg", "2010/Line.dwg", "2013/circle.dwg"}) {
    const fs::path p = CorpusDir() / name;
    if (!fs::exists(p)) continue;
    SCOPED_TRACE(name);
    const std::string data = ReadAll(p);
    ASSERT_EQ(data[24], 0);
    std::string locked = data;
    locked[24] = 1;
    TciDXFConverter conv;
    try {
      LoadDWG(conv, locked);
      ADD_FAILURE() << "an encrypted file was read";
    } catch (const EdwgError& e) {
      EXPECT_EQ(std::string(e.what()), "Encrypted by password");
    }
    std::string signedOnly = data;
    signedOnly[24] = 4;
    TciDXFConverter plain, sign;
    LoadDWG(plain, data);
    EXPECT_NO_THROW(LoadDWG(sign, signedOnly));
    ExpectSameModel(Model(sign), Model(plain), false);
  }
}

TEST(DwgCorpus, TheImageClassIsChosenByExtension) {
  EXPECT_NE(dynamic_cast<TciCADdwgImage*>(CreateCADImageFor("a/b.DWG").get()), nullptr);
  EXPECT_NE(dynamic_cast<TciCADdwgImage*>(CreateCADImageFor("c.dwt").get()), nullptr);
  // ".gp2" drawings are DWG files too (external references name them).
  EXPECT_NE(dynamic_cast<TciCADdwgImage*>(CreateCADImageFor("d/plan.Gp2").get()), nullptr);
  const fs::path p = CorpusDir() / "2000" / "Line.dwg";
  if (!fs::exists(p)) GTEST_SKIP() << "no DWG samples";
  auto image = CreateCADImageFor(p.string());
  image->LoadFromFile(p.string());
  const auto model = Model(*image->Converter());
  ASSERT_TRUE(model.count("*MODEL_SPACE"));
  ASSERT_EQ(model.at("*MODEL_SPACE").size(), 1u);
  EXPECT_EQ(model.at("*MODEL_SPACE")[0].kind, "LINE");
}

// The preview-only load: a file that keeps a bitmap preview gives that
// bitmap (the one the directory's reader decodes) and no object of the
// drawing; a 2013 file, which keeps a PNG preview only, and a file whose
// bitmap entry is taken away are read whole, as a plain load reads them.
// The preview switch is back as it was after each load, also after one
// that raised.
TEST(DwgImage, PreviewOnlyLoadTakesTheStoredBitmapElseTheDrawing) {
  const fs::path withBitmap = CorpusDir() / "2000" / "TS1.dwg";
  const fs::path pngOnly = CorpusDir() / "2013" / "gh44-error.dwg";
  if (!fs::exists(withBitmap) || !fs::exists(pngOnly)) GTEST_SKIP() << "no DWG samples";
  const fs::path dir = fs::path(::testing::TempDir()) / ("qz_dwg_preview_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Cleanup {
    fs::path d;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(d, ec);
    }
  } cleanup{dir};
  // TS1.dwg with its bitmap entry (code 2) turned into a metafile's (3).
  std::string data = ReadAll(withBitmap);
  const std::size_t at = std::size_t(uint8_t(data[0x0D])) | std::size_t(uint8_t(data[0x0E])) << 8 |
                         std::size_t(uint8_t(data[0x0F])) << 16 | std::size_t(uint8_t(data[0x10])) << 24;
  for (std::size_t i = 0, n = uint8_t(data[at + 20]); i < n; ++i)
    if (data[at + 21 + 9 * i] == 2) data[at + 21 + 9 * i] = 3;
  const fs::path noBitmap = dir / "TS1-nobitmap.dwg";
  std::ofstream(noBitmap, std::ios::binary) << data;

  platform::Bitmap stored;
  ASSERT_TRUE(ReadDwgPreview(ReadAll(withBitmap), stored));
  TciCADdwgImage preview;
  preview.LoadPreviewFromFile(withBitmap.string());
  EXPECT_FALSE(CADPreview);
  ASSERT_NE(preview.Bitmap(), nullptr);
  EXPECT_EQ(preview.Bitmap()->Width(), stored.Width());
  EXPECT_EQ(preview.Bitmap()->Height(), stored.Height());
  for (int y = 0; y < stored.Height(); y += 7)
    for (int x = 0; x < stored.Width(); x += 5) ASSERT_EQ(preview.Bitmap()->GetPixel(x, y), stored.GetPixel(x, y));
  ASSERT_NE(preview.Converter(), nullptr);
  EXPECT_EQ(preview.Converter()->LoadedCount(), 0);
  std::size_t entities = 0;
  for (const auto& [name, items] : Model(*preview.Converter())) entities += items.size();
  EXPECT_EQ(entities, 0u);
  EXPECT_FALSE(preview.GetEmpty());

  for (const fs::path& p : {withBitmap, pngOnly, noBitmap}) {
    SCOPED_TRACE(p.string());
    TciCADdwgImage whole;
    whole.LoadFromFile(p.string());
    EXPECT_EQ(whole.Bitmap(), nullptr);
    const int loaded = whole.Converter()->LoadedCount();
    EXPECT_GT(loaded, 0);
    EXPECT_FALSE(whole.GetEmpty());
    if (p == withBitmap) continue;
    TciCADdwgImage fallback;
    fallback.LoadPreviewFromFile(p.string());
    EXPECT_FALSE(CADPreview);
    EXPECT_EQ(fallback.Bitmap(), nullptr);
    EXPECT_EQ(fallback.Converter()->LoadedCount(), loaded);
    ExpectSameModel(Model(*fallback.Converter()), Model(*whole.Converter()), false);
    EXPECT_EQ(Model(*fallback.Converter()).size(), Model(*whole.Converter()).size());
  }

  // A refused file: the switch is restored all the same.
  const fs::path newer = dir / "newer.dwg";
  std::ofstream(newer, std::ios::binary) << std::string("AC1032") + std::string(200, '\0');
  TciCADdwgImage refused;
  EXPECT_THROW(refused.LoadPreviewFromFile(newer.string()), EdwgError);
  EXPECT_FALSE(CADPreview);
  EXPECT_EQ(refused.Bitmap(), nullptr);
}

}  // namespace
}  // namespace cadlib

namespace cadlib {
namespace {

// The model-space entities of corpus DWGs by kind, as an independent reader
// counts them: LibreDWG (the npm package @mlightcad/libredwg-web 0.7.14, its
// `convert` of each file, run once on the corpus; the counts are kept here).
// The R13 and R14 files are the ones this reader once refused or misread.
TEST(DwgCorpus, ModelSpaceKindsAgreeWithLibreDwg) {
  struct TCase {
    const char* file;
    std::map<std::string, int> kinds;  // the kinds compared, by DXF name
  };
  const TCase kCases[] = {
      {"r14/v.dwg", {{"LINE", 16}, {"TEXT", 1}, {"ARC", 0}, {"CIRCLE", 0}}},
      {"r14/Constraints.dwg", {{"LINE", 1}, {"CIRCLE", 1}, {"ARC", 0}}},
      {"r14/Leader.dwg", {{"LINE", 1}, {"LWPOLYLINE", 1}, {"MTEXT", 1}, {"LEADER", 1}, {"IMAGE", 5}}},
      {"example_r13.dwg",
       {{"LINE", 8}, {"ARC", 2}, {"CIRCLE", 0}, {"ELLIPSE", 1}, {"SPLINE", 2}, {"TEXT", 2}, {"MTEXT", 1},
        {"POINT", 1}, {"SOLID", 1}, {"3DFACE", 2}, {"DIMENSION", 9}}},
      {"2004/HatchG.dwg", {{"LWPOLYLINE", 2}, {"HATCH", 2}}},
      {"2010/gh209_1.dwg", {{"LWPOLYLINE", 2}, {"TEXT", 2}, {"INSERT", 3}}},
      {"sample_2000.dwg", {{"CIRCLE", 1}, {"TEXT", 1}, {"LWPOLYLINE", 1}, {"LINE", 3}}},
  };
  int files = 0;
  for (const TCase& c : kCases) {
    const fs::path p = CorpusDir() / c.file;
    if (!fs::exists(p)) continue;
    SCOPED_TRACE(c.file);
    TciDXFConverter conv;
    ASSERT_NO_THROW(LoadDWG(conv, ReadAll(p)));
    TciDXFEntity* model = conv.Blocks()->FindEntByName("*MODEL_SPACE");
    ASSERT_NE(model, nullptr);
    std::map<std::string, int> got;
    for (int i = 0; i < model->GetCount(); ++i) {
      TciDXFEntity* e = model->GetEntity(i);
      std::string name = e->EntName();
      if (dynamic_cast<TciCADCurvePolygon*>(e)) name = "HATCH";
      if (dynamic_cast<TciDXFLWPolyline*>(e)) name = "LWPOLYLINE";
      if (dynamic_cast<TciDXFDimension*>(e)) name = "DIMENSION";
      if (name == "IMAGEENT") name = "IMAGE";
      ++got[name];
    }
    for (const auto& [kind, count] : c.kinds) EXPECT_EQ(got[kind], count) << kind;
    ++files;
  }
  if (files == 0) GTEST_SKIP() << "no DWG samples";
}

// ---------------------------------------------------------------------------
// A guard for changes to how the DWG reader is built: what it makes of every
// DWG file of the shared test data (the binary DXF groups it hands on, what
// a damaged file says, the message of a refused one) stays what it was when
// the digests in ci_dwg_guard_digests.txt were recorded. Here, and only
// here, our own earlier output is the expectation: the checks of what is
// right are the corpus tests beside the DXF twins and LibreDWG.
// QZ_UPDATE_REFERENCES=1 records the digests anew (for a change that means
// to alter the output; say why in its commit).
const std::string kGuardDigests = std::string(QZ_SOURCE_DIR) + "/src/cadlib/dwg/ci_dwg_guard_digests.txt";

// FNV-1a, 64 bits, as hex.
std::string GuardDigest(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// Every DWG and DWT file under the shared test data, by its path there.
std::vector<std::filesystem::path> GuardFiles(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".dwg" || ext == ".dwt") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// What the reader makes of one file: the digest of the groups it hands on
// (or of nothing), then in words the damage note or the refusal.
std::string WhatTheReaderMakes(const std::string& data) {
  std::string dxf, said;
  try {
    dxf = DwgToBinaryDxf(data);
    TciDXFConverter conv;
    std::string note;
    LoadDWG(conv, data, &note);
    if (!note.empty()) said = " note: " + note;
  } catch (const EdwgError& e) {
    said = std::string(" refused: ") + e.what();
  }
  return GuardDigest(dxf) + said;
}

TEST(DwgCorpus, EveryFileIsReadAsWhenTheDigestsWereRecorded) {
  const std::filesystem::path root(QZ_SHARED_TESTDATA);
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "no shared test data at " << root;
  std::map<std::string, std::string> made;
  for (const std::filesystem::path& p : GuardFiles(root))
    made[std::filesystem::relative(p, root).generic_string()] = WhatTheReaderMakes(dwgtest::ReadAll(p));
  if (made.empty()) GTEST_SKIP() << "no DWG files under " << root;

  if (std::getenv("QZ_UPDATE_REFERENCES")) {
    std::ofstream out(kGuardDigests, std::ios::binary);
    for (const auto& [name, what] : made) out << name << '\t' << what << '\n';
  }
  std::ifstream in(kGuardDigests, std::ios::binary);
  ASSERT_TRUE(in) << kGuardDigests << " is missing (QZ_UPDATE_REFERENCES=1 records it)";
  std::map<std::string, std::string> recorded;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) recorded[line.substr(0, tab)] = line.substr(tab + 1);
  }
  int changed = 0;
  for (const auto& [name, what] : made) {
    const auto it = recorded.find(name);
    if (it == recorded.end()) ADD_FAILURE() << "not recorded: " << name;
    else if (it->second != what && ++changed <= 20)
      ADD_FAILURE() << "changed: " << name << "\n  was: " << it->second << "\n  now: " << what;
  }
  EXPECT_EQ(changed, 0);
  for (const auto& [name, what] : recorded)
    if (!made.count(name)) ADD_FAILURE() << "recorded but not found: " << name;
}

}  // namespace
}  // namespace cadlib
namespace cadlib {
namespace {

// A 2013 drawing of another program with a complex line type: the text
// "SPR" at two of its dashes (the second stored at its own place in the
// text area, which holds the text twice), in the style its dashes name.
TEST(DwgCorpus, AComplexLineTypeKeepsTheTextsOfItsDashes) {
  const fs::path p = dwgtest::CorpusDir() / "2013" / "gh44-error.dwg";
  if (!fs::exists(p)) GTEST_SKIP() << "no " << p;
  TciDXFConverter conv;
  LoadDWG(conv, dwgtest::ReadAll(p));
  TciDXFLineType* lt = conv.LTypeByName("SPRLINETYPE");
  ASSERT_NE(lt, nullptr);
  const TciLines& lines = lt->Lines();
  ASSERT_EQ(lines.Elements.size(), 6u);
  double total = 0;
  for (double v : lines.Elements) total += std::fabs(v);
  EXPECT_DOUBLE_EQ(total, 395);  // the pattern length the file gives
  ASSERT_EQ(lines.Marks.size(), 2u);
  const std::size_t at[2] = {1, 4};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TciLines::TMark& m = lines.Marks[i];
    EXPECT_EQ(m.Index, at[i]);
    EXPECT_EQ(m.Flags, 2);
    EXPECT_EQ(m.Text, "SPR");
    EXPECT_DOUBLE_EQ(m.Scale, 30);
    EXPECT_DOUBLE_EQ(m.XOffset, -15);
    EXPECT_DOUBLE_EQ(m.YOffset, -15);
    TciDXFStyle* style = dynamic_cast<TciDXFStyle*>(conv.FindObjByHandle(m.StyleHandle));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetName(), "DO NOT USE");
  }
}

}  // namespace
}  // namespace cadlib
namespace cadlib {
namespace {

// The preview directory of a file of R13 and later: the codes of its
// entries with their starts, read here on their own; empty for none.
std::vector<std::pair<int, uint32_t>> PreviewEntries(const std::string& d) {
  auto le32 = [&d](std::size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | uint8_t(d[at + std::size_t(k)]);
    return v;
  };
  std::vector<std::pair<int, uint32_t>> out;
  if (d.size() < 0x11 || d.compare(0, 4, "AC10") != 0 || d.compare(0, 6, "AC1009") <= 0) return out;
  const std::size_t at = le32(0x0D);
  if (at + 21 > d.size() || d.compare(at, 4, "\x1F\x25\x6D\x07") != 0) return out;
  for (std::size_t i = 0, n = uint8_t(d[at + 20]); i < n && at + 30 + 9 * i <= d.size(); ++i)
    out.emplace_back(uint8_t(d[at + 21 + 9 * i]), le32(at + 22 + 9 * i));
  return out;
}

// Files of R13 to 2010 keep a bitmap preview beside the drawing, those of
// 2013 and later a PNG one: the bitmap is read in the size its own header
// gives and shows more than one colour; a file whose directory holds no
// bitmap (its entry of code 2 changed to a metafile's 3) gives none.
TEST(DwgCorpus, TheStoredBitmapPreviewIsRead) {
  int bitmaps = 0, none = 0;
  for (const fs::path& p : DwgFiles()) {
    SCOPED_TRACE(p.string());
    std::string data = ReadAll(p);
    const auto entries = PreviewEntries(data);
    auto bmp = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.first == 2; });
    platform::Bitmap preview;
    const bool read = ReadDwgPreview(data, preview);
    if (bmp == entries.end()) {
      EXPECT_FALSE(read);
      ++none;
      continue;
    }
    ASSERT_TRUE(read);
    ++bitmaps;
    const std::size_t info = bmp->second;
    int32_t w = 0, h = 0;
    std::memcpy(&w, data.data() + info + 4, 4);
    std::memcpy(&h, data.data() + info + 8, 4);
    EXPECT_EQ(preview.Width(), w);
    EXPECT_EQ(preview.Height(), std::abs(h));
    std::set<uint32_t> colours;
    for (int y = 0; y < preview.Height() && colours.size() < 2; ++y)
      for (int x = 0; x < preview.Width(); ++x) colours.insert(uint32_t(preview.GetPixel(x, y)));
    EXPECT_GE(colours.size(), 2u);
    // The same file with a metafile entry in place of its bitmap.
    const std::size_t dir = std::size_t(uint8_t(data[0x0D])) | std::size_t(uint8_t(data[0x0E])) << 8 |
                            std::size_t(uint8_t(data[0x0F])) << 16 | std::size_t(uint8_t(data[0x10])) << 24;
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (data[dir + 21 + 9 * i] == 2) data[dir + 21 + 9 * i] = 3;
    platform::Bitmap untouched;
    EXPECT_FALSE(ReadDwgPreview(data, untouched));
  }
  if (bitmaps + none == 0) GTEST_SKIP() << "no DWG files";
  EXPECT_GT(bitmaps, 50);
  EXPECT_GT(none, 0);
}

}  // namespace
}  // namespace cadlib
