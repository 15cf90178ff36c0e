// DSTYLE data (the "ACAD" overrides of the dimension style) of dimensions,
// leaders and tolerances as the readers take it: the samples' DXF files
// against a scan of their groups written here, the DWG samples against the
// scan of their DXF twins, and small files for tolerances, which no sample
// gives overrides.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/base/ci_colors.h"
#include "cadlib/draw/ci_device.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/model/ci_ext_data.h"
#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_leaders.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/model/ci_texts.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;
using dwgtest::CorpusDir;
using dwgtest::ReadAll;

using TPairs = std::vector<std::pair<int, double>>;

struct TScan {
  std::map<uint64_t, TPairs> dstyle;             // by the entity's handle
  std::map<uint64_t, std::vector<std::pair<int, std::string>>> names;  // text values (arrows by name)
  std::map<uint64_t, std::string> blockRecords;  // names by handle
};

using citest::Upper;

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// The DSTYLE data of the entities of one kind in a text DXF file: inside
// the braces, a 1070 names a variable and the next group is its value.
TScan ScanWritten(const std::string& text, const std::string& kind) {
  TScan scan;
  std::istringstream in(text);
  std::string codeLine, value, current;
  uint64_t handle = 0;
  bool inside = false;
  int variable = 0;
  std::string name;
  while (std::getline(in, codeLine) && std::getline(in, value)) {
    const int code = std::atoi(Trimmed(codeLine).c_str());
    value = Trimmed(value);
    if (code == 0) {
      if (current == "BLOCK_RECORD" && handle) scan.blockRecords[handle] = name;
      current = value, handle = 0, inside = false, variable = 0;
      continue;
    }
    if (code == 5) handle = std::strtoull(value.c_str(), nullptr, 16);
    if (code == 2) name = value;
    if (current != kind) continue;
    if (code == 1000 && value == "DSTYLE") inside = true;
    else if (code == 1002 && value == "}") inside = false;
    else if (!inside) continue;
    else if (code == 1070 && variable == 0) variable = std::atoi(value.c_str());
    else if (code == 1070 || code == 1040 || code == 1005) {
      const double v = code == 1005 ? double(std::strtoull(value.c_str(), nullptr, 16)) : std::atof(value.c_str());
      scan.dstyle[handle].emplace_back(variable, v);
      variable = 0;
    } else if (code == 1000 && variable != 0) {
      scan.names[handle].emplace_back(variable, value);
      variable = 0;
    }
  }
  return scan;
}

template <class T>
std::map<uint64_t, T*> ByHandle(TciDXFConverter& conv) {
  std::map<uint64_t, T*> out;
  TciDXFSection* blocks = conv.Blocks();
  for (int b = 0; b < blocks->GetCount(); ++b) {
    TciDXFEntity* block = blocks->GetEntity(b);
    for (int i = 0; i < block->GetCount(); ++i)
      if (auto* e = dynamic_cast<T*>(block->GetEntity(i))) out[e->GetHandle()] = e;
  }
  return out;
}

// The DSTYLE pairs a dimension's extended data holds, by code (a code the
// data gives twice counts once, as the last value).
TPairs WrittenPairs(TciDXFDimension* d) {
  TciCADExtendedData data;
  std::map<int, double> byCode;
  if (d->GetExtData(data))
    for (int i = 3; i + 2 < data.GetDataCount(); i += 2) {
      const int code = data.GetDataInt16(i);
      switch (data.GetDataType(i + 1)) {
        case edtDouble: byCode[code] = data.GetDataDouble(i + 1); break;
        case edtInt64: byCode[code] = double(data.GetDataInt64(i + 1)); break;
        default: byCode[code] = data.GetDataInt16(i + 1); break;
      }
    }
  return TPairs(byCode.begin(), byCode.end());
}

TPairs ByCode(const TPairs& pairs) {
  std::map<int, double> byCode;
  for (const auto& [code, value] : pairs) byCode[code] = value;
  return TPairs(byCode.begin(), byCode.end());
}

// Dimensions keep every override they read and write it back: from DXF
// files, and from DWG files, whose extended data holds the same items.
TEST(DStyleData, DimensionOverridesEqualAScanOfTheFile) {
  const std::pair<const char*, const char*> kFiles[] = {
      {"2000/TS1.dxf", "2000/TS1.dxf"},   {"2018/TS1.dxf", "2018/TS1.dxf"},
      {"example_r12.dxf", "example_r12.dxf"}, {"example_r13.dxf", "example_r13.dxf"},
      {"example_r14.dxf", "example_r14.dxf"}, {"2000/TS1.dwg", "2000/TS1.dxf"}};
  int compared = 0, dwgs = 0;
  for (const auto& [file, twin] : kFiles) {
    const fs::path path = CorpusDir() / file, scanned = CorpusDir() / twin;
    if (!fs::exists(path) || !fs::exists(scanned)) continue;
    SCOPED_TRACE(file);
    const TScan scan = ScanWritten(ReadAll(scanned), "DIMENSION");
    ASSERT_FALSE(scan.dstyle.empty());
    TciDXFConverter conv;
    const bool dwg = path.extension() == ".dwg";
    if (dwg) LoadDWG(conv, ReadAll(path));
    else LoadDXF(conv, ReadAll(path));
    const auto dims = ByHandle<TciDXFDimension>(conv);
    for (const auto& [handle, pairs] : scan.dstyle) {
      SCOPED_TRACE(handle);
      auto it = dims.find(handle);
      ASSERT_NE(it, dims.end());
      const TPairs written = WrittenPairs(it->second), expected = ByCode(pairs);
      ASSERT_EQ(written.size(), expected.size());
      for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(written[k].first, expected[k].first) << k;
        EXPECT_NEAR(written[k].second, expected[k].second, 1e-12) << written[k].first;
      }
      ++compared;
      dwgs += dwg;
    }
    // Dimensions without DSTYLE data keep none.
    for (const auto& [handle, d] : dims)
      if (!scan.dstyle.count(handle)) {
        EXPECT_TRUE(WrittenPairs(d).empty()) << handle;
      }
  }
  if (compared == 0) GTEST_SKIP() << "no samples with DSTYLE data";
  EXPECT_GT(dwgs, 0);
}

// Leaders of DWG files take the arrow size and the leader's arrow block of
// their DSTYLE data, as their DXF twins state them.
TEST(DStyleData, DwgLeadersTakeTheOverridesOfTheirTwins) {
  int compared = 0;
  for (const char* release : {"r14", "2000", "2004", "2007", "2010", "2013"}) {
    const fs::path dwg = CorpusDir() / release / "Leader.dwg", dxf = CorpusDir() / release / "Leader.dxf";
    if (!fs::exists(dwg) || !fs::exists(dxf)) continue;
    SCOPED_TRACE(release);
    const TScan scan = ScanWritten(ReadAll(dxf), "LEADER");
    ASSERT_EQ(scan.dstyle.size(), 1u);
    TciDXFConverter a, b;
    LoadDWG(a, ReadAll(dwg));
    LoadDXF(b, ReadAll(dxf));
    const auto fromDwg = ByHandle<TciDXFLeader>(a), fromDxf = ByHandle<TciDXFLeader>(b);
    for (const auto& [handle, pairs] : scan.dstyle) {
      ASSERT_TRUE(fromDwg.count(handle));
      ASSERT_TRUE(fromDxf.count(handle));
      TciDXFLeader& x = *fromDwg.at(handle);
      TciDXFLeader& y = *fromDxf.at(handle);
      int checked = 0;
      for (const auto& [variable, v] : pairs) {
        if (variable == 41) {
          EXPECT_NEAR(x.GetArrowSize(), v, 1e-12);
          ++checked;
        } else if (variable == 341) {
          ASSERT_TRUE(scan.blockRecords.count(uint64_t(v)));
          TciDXFBlock* arrow = x.GetActualDimStyle()->GetDIMLDRBLK();
          ASSERT_NE(arrow, nullptr);
          EXPECT_EQ(arrow->GetName(), scan.blockRecords.at(uint64_t(v)));
          ++checked;
        }
      }
      EXPECT_EQ(checked, 2);
      EXPECT_NEAR(x.GetArrowSize(), y.GetArrowSize(), 1e-12);
      EXPECT_NEAR(x.GetArrowScale(), y.GetArrowScale(), 1e-12);
      ASSERT_NE(y.GetActualDimStyle()->GetDIMLDRBLK(), nullptr);
      EXPECT_EQ(x.GetActualDimStyle()->GetDIMLDRBLK()->GetName(), y.GetActualDimStyle()->GetDIMLDRBLK()->GetName());
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "no DWG leader samples";
}

// Leaders of files written before leaders had an arrow of their own name
// their dimension arrow (5, 6, 7) in the DSTYLE data: the DWG file and its
// DXF twin both get the block of that arrow kind.
TEST(DStyleData, LeaderArrowNamesGiveTheBlocksOfTheirKind) {
  if (!fs::is_directory(CorpusDir())) GTEST_SKIP() << "shared test data missing: " << CorpusDir();
  int compared = 0, dwgs = 0, fromDwg = 0;
  for (const fs::path& dir : fs::directory_iterator(CorpusDir())) {
    const fs::path dxf = dir / "Leader.dxf", dwg = dir / "Leader.dwg";
    if (!fs::exists(dxf)) continue;
    const TScan scan = ScanWritten(ReadAll(dxf), "LEADER");
    if (scan.names.empty()) continue;
    SCOPED_TRACE(dir.filename().string());
    for (const fs::path& file : {dxf, dwg}) {
      if (!fs::exists(file)) continue;
      SCOPED_TRACE(file.extension().string());
      dwgs += file == dwg;
      TciDXFConverter conv;
      if (file == dwg) LoadDWG(conv, ReadAll(file));
      else LoadDXF(conv, ReadAll(file));
      const auto leaders = ByHandle<TciDXFLeader>(conv);
      for (const auto& [handle, names] : scan.names) {
        ASSERT_TRUE(leaders.count(handle));
        TciDXFDimensionProperties* p = leaders.at(handle)->GetActualDimStyle();
        for (const auto& [variable, name] : names) {
          ASSERT_GE(variable, 5);
          ASSERT_LE(variable, 7);
          const std::string block = Upper("_" + name);
          TciDXFBlock* b = p->GetBlocks(TciDimNameVal(vnDIMBLK + (variable - 5)));
          ASSERT_NE(b, nullptr) << variable;
          EXPECT_EQ(Upper(b->GetName()), block);
          ++compared;
          fromDwg += file == dwg;
        }
      }
    }
  }
  if (compared == 0) GTEST_SKIP() << "no leader samples with arrow names";
  if (dwgs > 0) {
    EXPECT_GT(fromDwg, 0);
  }
}

// "code value code value ..." (values without blanks) as DXF lines.
std::string GroupLines(const std::string& pairs) {
  std::istringstream in(pairs);
  std::string code, value, out;
  while (in >> code >> value) out += code + "\n" + value + "\n";
  return out;
}

std::string ToleranceFile(const std::string& dstyle, int color = 3) {
  return GroupLines("0 SECTION 2 TABLES 0 TABLE 2 LAYER 0 LAYER 2 BLUE 70 0 62 5 6 CONTINUOUS 0 ENDTAB "
                "0 TABLE 2 STYLE 0 STYLE 5 11 2 NARROW 70 0 40 0 41 0.8 3 txt 0 ENDTAB 0 ENDSEC "
                "0 SECTION 2 ENTITIES 0 TOLERANCE 5 20 8 BLUE 62 " +
                std::to_string(color) + " 10 0 20 0 11 1 21 0 3 STANDARD 1 %%v0.1%%vA " + dstyle +
                " 0 ENDSEC 0 EOF");
}

TciDXFTolerance* FirstTolerance(TciDXFConverter& conv) {
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  for (int i = 0; i < model->GetCount(); ++i)
    if (auto* t = dynamic_cast<TciDXFTolerance*>(model->GetEntity(i))) return t;
  return nullptr;
}

// The overrides a tolerance takes: frame colour, overall scale, height
// (its size), gap and text style; a variable it does not take (77) is
// passed over with its value.
TEST(DStyleData, TolerancesTakeTheirOverrides) {
  TciDXFConverter conv;
  LoadDXF(conv, ToleranceFile("1001 ACAD 1000 DSTYLE 1002 { 1070 77 1070 0 1070 40 1040 2.0 1070 140 1040 -0.5 "
                              "1070 147 1040 0.3 1070 340 1005 11 1070 176 1070 1 1002 }"));
  TciDXFTolerance* t = FirstTolerance(conv);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetDimlineColor().Active, acIndexColor);
  EXPECT_EQ(t->GetDimlineColor().Color, 1u);
  EXPECT_FLOAT_EQ(t->GetDimScaleOverall(), 2.0f);
  EXPECT_TRUE(t->HasDimScaleOverall());
  EXPECT_EQ(t->Height, 0.5);
  EXPECT_TRUE(t->HasGap());
  EXPECT_DOUBLE_EQ(t->GetGap(), 0.3);
  EXPECT_EQ(t->StyleName, "NARROW");
  EXPECT_NEAR(t->LayoutHeight(), 1.0, 1e-6);

  // Without DSTYLE data: the defaults (by layer, no own scale, the
  // dimension style's height and text style).
  TciDXFConverter plain;
  LoadDXF(plain, ToleranceFile(""));
  TciDXFTolerance* p = FirstTolerance(plain);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetDimlineColor().Color, 256u);
  EXPECT_FALSE(p->HasDimScaleOverall());
  EXPECT_FALSE(p->HasGap());
  EXPECT_EQ(p->StyleName, "STANDARD");
}

// A tolerance's frames are drawn in its frame colour: an index, by layer
// (the layer's), by block (the tolerance's own colour).
TEST(DStyleData, ToleranceFramesAreDrawnInTheirFrameColour) {
  const uint32_t red = WinColorToPixel(ConvertColorCADToRGB(MakeColorCAD(acIndexColor, 1)));
  const uint32_t green = WinColorToPixel(ConvertColorCADToRGB(MakeColorCAD(acIndexColor, 3)));
  const uint32_t blue = WinColorToPixel(ConvertColorCADToRGB(MakeColorCAD(acIndexColor, 5)));
  struct TCase {
    const char* dstyle;
    uint32_t frame;
  };
  const TCase kCases[] = {{"1001 ACAD 1000 DSTYLE 1002 { 1070 176 1070 1 1002 }", red},
                          {"1001 ACAD 1000 DSTYLE 1002 { 1070 176 1070 256 1002 }", blue},
                          {"1001 ACAD 1000 DSTYLE 1002 { 1070 176 1070 0 1002 }", green}};
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.dstyle);
    TciCADdxfImage image;
    image.LoadFromStream(ToleranceFile(c.dstyle));
    TciCADPicture pic(image);
    TciRasterDevice d(240, 120);
    pic.DrawFitted(d);
    std::map<uint32_t, int> count;
    for (uint32_t p : d.Pixels()) ++count[p];
    // The frames: long runs of their colour; no other colour but the
    // tolerance's own (the texts) and the background.
    EXPECT_GT(count[c.frame], 100);
    for (const auto& [pixel, n] : count)
      if (pixel != c.frame && pixel != green && pixel != 0xFFFFFFFFu && pixel != 0xFF000000u) {
        ADD_FAILURE() << std::hex << pixel << " " << std::dec << n;
      }
  }
}

// A drawing with a text style NARROW (handle 11), the blocks MYARROW
// (record 30) and TICK (record 31), and a leader of (0, 0) to (10, 0)
// with the DSTYLE data given (and the leader's flags).
std::string LeaderFile(const std::string& dstyle, const std::string& flags = "71 1 72 0 73 3") {
  return GroupLines("0 SECTION 2 TABLES 0 TABLE 2 STYLE 0 STYLE 5 11 2 NARROW 70 0 40 0 41 0.8 3 txt 0 ENDTAB "
                "0 TABLE 2 BLOCK_RECORD 0 BLOCK_RECORD 5 1F 2 *Model_Space 0 BLOCK_RECORD 5 30 2 MYARROW "
                "0 BLOCK_RECORD 5 31 2 TICK 0 ENDTAB 0 ENDSEC "
                "0 SECTION 2 BLOCKS 0 BLOCK 2 MYARROW 70 0 10 0 20 0 0 CIRCLE 8 0 10 0 20 0 40 0.5 0 ENDBLK "
                "0 BLOCK 2 TICK 70 0 10 0 20 0 0 LINE 8 0 10 -1 20 -1 11 1 21 1 0 ENDBLK 0 ENDSEC "
                "0 SECTION 2 ENTITIES 0 LEADER 5 20 8 0 " + flags + " 76 2 10 0 20 0 10 10 20 0 " + dstyle +
                " 0 ENDSEC 0 EOF");
}

TciDXFLeader* FirstLeader(TciDXFConverter& conv) {
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  for (int i = 0; i < model->GetCount(); ++i)
    if (auto* l = dynamic_cast<TciDXFLeader*>(model->GetEntity(i))) return l;
  return nullptr;
}

// A leader's arrow head: the leader's own arrow (341) first; else the
// dimension arrows, by block-record handle (342 to 344) or by name (5 to
// 7), both ends alike or the first; else the style's. An arrow kind's
// block is made with its built-in geometry; another name is the
// drawing's block.
TEST(DStyleData, LeadersDrawTheArrowTheirOverridesName) {
  struct TCase {
    const char* dstyle;
    const char* arrow;  // the arrow insert's block
    const char* blk;    // the overrides' DIMBLK, DIMBLK1, DIMBLK2 ("-" none)
    const char* blk1;
    const char* blk2;
  };
  const TCase kCases[] = {
      {"", "_CLOSEDFILLED", "-", "-", "-"},
      {"1070 5 1000 dot", "_DOT", "_DOT", "-", "-"},
      {"1070 5 1000 MYARROW", "MYARROW", "MYARROW", "-", "-"},
      {"1070 342 1005 31", "TICK", "TICK", "-", "-"},
      {"1070 343 1005 30 1070 344 1005 30", "MYARROW", "-", "MYARROW", "MYARROW"},
      {"1070 6 1000 _OPEN30 1070 7 1000 _OPEN30 1070 5 1000 DOT", "_OPEN30", "_DOT", "_OPEN30", "_OPEN30"},
      {"1070 6 1000 DOT 1070 7 1000 OPEN", "_CLOSEDFILLED", "-", "_DOT", "_OPEN"},
      {"1070 6 1000 DOT 1070 7 1000 OPEN 1070 342 1005 31", "TICK", "TICK", "_DOT", "_OPEN"},
      {"1070 341 1005 30 1070 342 1005 31", "MYARROW", "TICK", "-", "-"},
  };
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.dstyle);
    TciDXFConverter conv;
    LoadDXF(conv, LeaderFile(std::string("1001 ACAD 1000 DSTYLE 1002 { ") + c.dstyle + " 1002 }"));
    TciDXFLeader* l = FirstLeader(conv);
    ASSERT_NE(l, nullptr);
    TciDXFBlock* arrow = l->ArrowInsert()->GetBlock();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(Upper(arrow->GetName()), c.arrow);
    EXPECT_EQ(arrow, conv.BlockByName(c.arrow));
    TciDXFDimensionProperties* p = l->GetActualDimStyle();
    const char* const slots[] = {c.blk, c.blk1, c.blk2};
    for (int k = 0; k < 3; ++k) {
      TciDXFBlock* b = p->GetBlocks(TciDimNameVal(vnDIMBLK + k));
      if (std::string(slots[k]) == "-") {
        EXPECT_TRUE(!(p->GetPropertiesInit() & (1u << (vnDIMBLK + k)))) << k;
      } else {
        ASSERT_NE(b, nullptr) << k;
        EXPECT_EQ(Upper(b->GetName()), slots[k]) << k;
      }
    }
  }
  // A kind's block made here holds the built-in arrow: "_DOT" a closed
  // light polyline of width 0.5 and its tail.
  TciDXFConverter conv;
  LoadDXF(conv, LeaderFile("1001 ACAD 1000 DSTYLE 1002 { 1070 5 1000 DOT 1002 }"));
  TciDXFBlock* dot = conv.BlockByName("_DOT");
  ASSERT_NE(dot, nullptr);
  ASSERT_EQ(dot->GetCount(), 2);
  auto* pl = dynamic_cast<TciDXFLWPolyline*>(dot->GetEntity(0));
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(pl->GlobalWidth, 0.5);
}

// The text style of a leader's overrides (340) is the style of that handle.
TEST(DStyleData, LeadersTakeTheTextStyleOfTheirOverrides) {
  TciDXFConverter conv;
  LoadDXF(conv, LeaderFile("1001 ACAD 1000 DSTYLE 1002 { 1070 340 1005 11 1002 }"));
  TciDXFLeader* l = FirstLeader(conv);
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->GetTextStyle(), nullptr);
  EXPECT_EQ(l->GetTextStyle()->GetName(), "NARROW");
  TciDXFConverter plain;
  LoadDXF(plain, LeaderFile(""));
  ASSERT_NE(FirstLeader(plain), nullptr);
  const TciDXFStyle* own = FirstLeader(plain)->GetTextStyle();
  EXPECT_TRUE(!own || own->GetName() != "NARROW");
}

// Only the pairs within the braces of the "ACAD" DSTYLE data are
// overrides: what follows the closing brace, and another application's
// data, are not, for tolerances, leaders and dimensions alike.
TEST(DStyleData, OverridesEndAtTheClosingBrace) {
  const std::string after = " 1070 40 1040 3.0 1070 41 1040 9.0 1070 176 1070 5 1070 342 1005 31"
                            " 1001 OTHER 1000 DSTYLE 1002 { 1070 140 1040 7.0 1070 41 1040 9.0 1002 }";
  TciDXFConverter conv;
  LoadDXF(conv, ToleranceFile("1001 ACAD 1000 DSTYLE 1002 { 1070 176 1070 1 1002 }" + after));
  TciDXFTolerance* t = FirstTolerance(conv);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetDimlineColor().Color, 1u);
  EXPECT_FALSE(t->HasDimScaleOverall());
  EXPECT_DOUBLE_EQ(t->Height, conv.DimensionStyleByName("STANDARD")->GetTXT());

  TciDXFConverter other;
  LoadDXF(other, ToleranceFile("1001 OTHER 1000 DSTYLE 1002 { 1070 176 1070 1 1002 }"));
  ASSERT_NE(FirstTolerance(other), nullptr);
  EXPECT_EQ(FirstTolerance(other)->GetDimlineColor().Color, 256u);

  TciDXFConverter lead;
  LoadDXF(lead, LeaderFile("1001 ACAD 1000 DSTYLE 1002 { 1070 41 1040 2.0 1002 }" + after));
  TciDXFLeader* l = FirstLeader(lead);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->GetArrowSize(), 2.0);
  EXPECT_EQ(l->GetArrowScale(), 1.0);
  ASSERT_NE(l->ArrowInsert()->GetBlock(), nullptr);
  EXPECT_EQ(l->ArrowInsert()->GetBlock()->GetName(), "_CLOSEDFILLED");
  // DIMTAD 1 within the braces draws an annotated leader's end back by the
  // text width (4); after them it changes nothing.
  for (const bool inside : {true, false}) {
    SCOPED_TRACE(inside);
    TciDXFConverter c;
    LoadDXF(c, LeaderFile(inside ? "1001 ACAD 1000 DSTYLE 1002 { 1070 77 1070 1 1002 }"
                                 : "1001 ACAD 1000 DSTYLE 1002 { 1002 } 1070 77 1070 1",
                          "71 1 72 0 73 0 41 4 211 1 221 0"));
    TciDXFLeader* hooked = FirstLeader(c);
    ASSERT_NE(hooked, nullptr);
    ASSERT_EQ(hooked->Controls.size(), 2u);
    EXPECT_EQ(hooked->Controls.back().X, inside ? 6 : 10);
  }

  TciDXFConverter dim;
  LoadDXF(dim, GroupLines("0 SECTION 2 ENTITIES 0 DIMENSION 5 40 8 0 3 STANDARD 70 0 10 5 20 3 11 5 21 4 13 0 23 0 "
                      "14 10 24 0 1001 ACAD 1000 DSTYLE 1002 { 1070 41 1040 2.0 1070 77 1070 1 1002 }" +
                      after + " 0 ENDSEC 0 EOF"));
  const auto dims = ByHandle<TciDXFDimension>(dim);
  ASSERT_TRUE(dims.count(0x40));
  EXPECT_EQ(WrittenPairs(dims.at(0x40)), (TPairs{{41, 2.0}, {77, 1.0}}));
  EXPECT_EQ(dims.at(0x40)->GetTextPosVert(), 1);
}

}  // namespace
}  // namespace cadlib
