// The DWG reader's objects checked group by group against the DXF of the
// same drawing (../shared/testdata/dwg-dxf, written by another program).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cadlib/model/ci_dictionaries.h"
#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_viewports.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

using dwgtest::ReadAll;

using dwgtest::CorpusDir;

struct Group {
  int code = 0;
  std::string text;  // strings and integers as text
  double real = 0;
  bool isReal = false;
};
using Entity = std::vector<Group>;

bool RealCode(int c) {
  return (c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) || (c >= 460 && c <= 469) ||
         (c >= 1010 && c <= 1059);
}
bool StringCode(int c) {
  return (c >= 0 && c <= 9) || (c >= 100 && c <= 102) || c == 105 || (c >= 300 && c <= 369) ||
         (c >= 390 && c <= 399) || (c >= 410 && c <= 419) || (c >= 430 && c <= 439) || (c >= 470 && c <= 481) ||
         c == 999 || (c >= 1000 && c <= 1009);
}

// The groups of a binary DXF as the DWG reader writes it (two-byte codes).
std::vector<Group> BinaryGroups(const std::string& d) {
  std::vector<Group> out;
  std::size_t p = 22;
  auto need = [&](std::size_t n) { return p + n <= d.size(); };
  while (need(2)) {
    Group g;
    g.code = uint8_t(d[p]) | (uint8_t(d[p + 1]) << 8);
    p += 2;
    const int c = g.code;
    if (RealCode(c)) {
      if (!need(8)) break;
      std::memcpy(&g.real, d.data() + p, 8);
      g.isReal = true;
      p += 8;
    } else if (StringCode(c)) {
      const std::size_t z = d.find('\0', p);
      if (z == std::string::npos) break;
      g.text = d.substr(p, z - p);
      p = z + 1;
    } else if ((c >= 90 && c <= 99) || (c >= 420 && c <= 459) || c == 1071) {
      if (!need(4)) break;
      int32_t v;
      std::memcpy(&v, d.data() + p, 4);
      g.text = std::to_string(v);
      p += 4;
    } else if (c >= 280 && c <= 299) {
      if (!need(1)) break;
      g.text = std::to_string(int(int8_t(d[p])));
      p += 1;
    } else {
      if (!need(2)) break;
      int16_t v;
      std::memcpy(&v, d.data() + p, 2);
      g.text = std::to_string(v);
      p += 2;
    }
    out.push_back(g);
  }
  return out;
}

// The groups of a text DXF.
std::vector<Group> TextGroups(const std::string& d) {
  std::vector<Group> out;
  std::vector<std::string> lines;
  std::size_t p = 0;
  while (p < d.size()) {
    std::size_t e = d.find('\n', p);
    if (e == std::string::npos) e = d.size();
    std::string l = d.substr(p, e - p);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
    p = e + 1;
  }
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    Group g;
    g.code = std::atoi(lines[i].c_str());
    if (RealCode(g.code)) {
      g.real = std::strtod(lines[i + 1].c_str(), nullptr);
      g.isReal = true;
    } else if (StringCode(g.code)) {
      g.text = lines[i + 1];
    } else {
      g.text = std::to_string(std::atol(lines[i + 1].c_str()));
    }
    out.push_back(g);
  }
  return out;
}

// The entities of one kind, each with the groups whose codes are asked
// for, in file order.
std::vector<Entity> EntitiesOf(const std::vector<Group>& all, const std::string& kind, const std::vector<int>& codes) {
  std::vector<Entity> out;
  bool in = false;
  for (const Group& g : all) {
    if (g.code == 0) {
      in = g.text == kind;
      if (in) out.emplace_back();
      continue;
    }
    if (!in) continue;
    for (int c : codes)
      if (c == g.code) out.back().push_back(g);
  }
  return out;
}

std::vector<Group> DwgGroups(const fs::path& p) { return BinaryGroups(DwgToBinaryDxf(ReadAll(p))); }

// The ACIS text of a solid (groups 1 and 3, the version 70 left out),
// decoded from its character form, split into the tokens of its lines.
std::vector<std::vector<std::string>> SatTokens(const Entity& e) {
  std::vector<std::vector<std::string>> lines;
  for (const Group& g : e) {
    if (g.code == 70) continue;
    if (g.code == 1) lines.emplace_back();
    if (lines.empty()) continue;
    std::string plain;
    for (char c : g.text) plain += c == ' ' ? ' ' : char(159 - static_cast<unsigned char>(c));
    std::size_t at = 0;
    while (at < plain.size()) {
      const std::size_t sp = plain.find(' ', at);
      const std::size_t end = sp == std::string::npos ? plain.size() : sp;
      if (end > at) lines.back().push_back(plain.substr(at, end - at));
      at = end + 1;
    }
  }
  return lines;
}

// Tokens agree when equal, or as numbers within the digits the shorter
// form prints (the DXF's writer printed more of them).
bool SameToken(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char* ea = nullptr;
  char* eb = nullptr;
  const double x = std::strtod(a.c_str(), &ea), y = std::strtod(b.c_str(), &eb);
  if (*ea != '\0' || *eb != '\0') return false;
  return std::fabs(x - y) <= 1e-12 * std::max(1.0, std::fabs(y));
}

// Regions and 3D solids keep their ACIS text, line by line as the DXF of
// the same drawing has it.
TEST(DwgObjects, AcisSolidsKeepTheirDataAsTheDxfTwinHasIt) {
  int solids = 0;
  for (const char* name : {"2000/TS1", "example_r13"}) {
    const fs::path dwg = CorpusDir() / (std::string(name) + ".dwg");
    if (!fs::exists(dwg)) continue;
    SCOPED_TRACE(name);
    const auto mine = DwgGroups(dwg);
    const auto twin = TextGroups(ReadAll(CorpusDir() / (std::string(name) + ".dxf")));
    for (const char* kind : {"3DSOLID", "REGION"}) {
      const auto a = EntitiesOf(mine, kind, {1, 3, 70});
      const auto b = EntitiesOf(twin, kind, {1, 3, 70});
      ASSERT_EQ(a.size(), b.size()) << kind;
      for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].front().code, 70);
        EXPECT_EQ(a[i].front().text, b[i].front().text) << kind << " " << i;
        const auto x = SatTokens(a[i]), y = SatTokens(b[i]);
        ASSERT_EQ(x.size(), y.size()) << kind << " " << i;
        ASSERT_GT(x.size(), 3u);
        // The head (version, product and date, units) is the writer's own.
        for (std::size_t l = 3; l < x.size(); ++l) {
          ASSERT_EQ(x[l].size(), y[l].size()) << kind << " " << i << " line " << l;
          for (std::size_t t = 0; t < x[l].size(); ++t)
            EXPECT_TRUE(SameToken(x[l][t], y[l][t])) << kind << " " << i << " line " << l << ": " << x[l][t]
                                                      << " / " << y[l][t];
        }
        ++solids;
      }
    }
  }
  if (solids == 0) GTEST_SKIP() << "no samples with solids";
}

}  // namespace
}  // namespace cadlib

namespace cadlib {
namespace {

// The value of the first group with this code, or NaN.
double RealOf(const Entity& e, int code, int nth = 0) {
  for (const Group& g : e)
    if (g.code == code && nth-- == 0) return g.real;
  return std::nan("");
}
std::string TextOf(const Entity& e, int code) {
  for (const Group& g : e)
    if (g.code == code) return g.text;
  return "";
}

// Paper-space viewports: the sheet rectangle and the view (centre, height,
// target, direction, twist, clipping, status) as the DXF of the drawing has
// them; an R13 file keeps the view in its extended data, whose values the
// DXF keeps as they are.
TEST(DwgObjects, ViewportsCarryTheirViewAsTheDxfTwinHasIt) {
  const std::vector<int> codes = {5,  10, 20, 30, 40, 41, 12, 22, 16, 26, 36, 17, 27, 37,
                                  43, 44, 45, 51, 90, 1010, 1020, 1030, 1040};
  int viewports = 0;
  for (const char* name : {"2000/PolyLine2D", "2004/material", "2013/gh109_1", "example_r13"}) {
    const fs::path dwg = CorpusDir() / (std::string(name) + ".dwg");
    if (!fs::exists(dwg)) continue;
    SCOPED_TRACE(name);
    const auto mine = EntitiesOf(DwgGroups(dwg), "VIEWPORT", codes);
    const auto twin = EntitiesOf(TextGroups(ReadAll(CorpusDir() / (std::string(name) + ".dxf"))), "VIEWPORT", codes);
    for (const Entity& b : twin) {
      const std::string handle = TextOf(b, 5);
      const Entity* a = nullptr;
      for (const Entity& m : mine)
        if (TextOf(m, 5) == handle) a = &m;
      ASSERT_NE(a, nullptr) << handle;
      const bool inExtendedData = std::isnan(RealOf(b, 12));
      // code in the DWG's groups -> the twin's code and its place among
      // equal codes (the extended data: points 1, 2 and reals 1-7).
      struct Pair {
        int mine, twin, nth;
      };
      std::vector<Pair> pairs = {{10, 10, 0}, {20, 20, 0}, {40, 40, 0}, {41, 41, 0}};
      if (inExtendedData) {
        pairs.insert(pairs.end(), {{17, 1010, 0}, {27, 1020, 0}, {37, 1030, 0}, {16, 1010, 1}, {26, 1020, 1},
                                   {36, 1030, 1}, {45, 1040, 1}, {12, 1040, 2}, {22, 1040, 3}, {43, 1040, 5},
                                   {44, 1040, 6}});
      } else {
        for (int c : {12, 22, 16, 26, 36, 17, 27, 37, 43, 44, 45, 51}) pairs.push_back({c, c, 0});
        EXPECT_EQ(TextOf(*a, 90), TextOf(b, 90)) << handle;
      }
      for (const Pair& p : pairs) {
        const double want = RealOf(b, p.twin, p.nth);
        ASSERT_FALSE(std::isnan(want)) << handle << " " << p.twin;
        // (Some of the twins print six decimals.)
        EXPECT_NEAR(RealOf(*a, p.mine), want, std::max(5e-7, 1e-9 * std::fabs(want))) << handle << " " << p.mine;
      }
      ++viewports;
    }
  }
  if (viewports == 0) GTEST_SKIP() << "no samples with viewports";
}

}  // namespace
}  // namespace cadlib

namespace cadlib {
namespace {

std::vector<fs::path> Pairs() {
  std::vector<fs::path> out;
  if (!fs::exists(CorpusDir())) return out;
  for (auto& e : fs::recursive_directory_iterator(CorpusDir())) {
    const fs::path p = e.path();
    if (p.extension() != ".dwg" || p.parent_path().filename() == "2018" || p.filename() == "example_2018.dwg" ||
        p.filename() == "sample_2018.dwg" || p.parent_path().filename() == "r1.4")
      continue;
    fs::path twin = p;
    twin.replace_extension(".dxf");
    if (fs::exists(twin)) out.push_back(p);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Viewport configurations: the view the drawing opens in (centre, height,
// aspect, target, direction, twist, circle zoom), as the DXF twin has it.
TEST(DwgObjects, ViewportConfigurationsAgreeWithTheDxfTwin) {
  const std::vector<int> codes = {2, 12, 22, 16, 26, 36, 17, 27, 37, 40, 41, 51, 72};
  int records = 0;
  for (const fs::path& p : Pairs()) {
    SCOPED_TRACE(p.string());
    const auto mine = EntitiesOf(DwgGroups(p), "VPORT", codes);
    fs::path twinPath = p;
    const auto twin = EntitiesOf(TextGroups(ReadAll(twinPath.replace_extension(".dxf"))), "VPORT", codes);
    ASSERT_EQ(mine.size(), twin.size());
    for (const Entity& b : twin) {
      const Entity* a = nullptr;
      for (const Entity& m : mine)
        if (TextOf(m, 2) == TextOf(b, 2)) a = &m;
      ASSERT_NE(a, nullptr) << TextOf(b, 2);
      // Many twins were saved in a window of another height: the view's
      // width (height x aspect), its centre's X and the direction stay.
      auto near = [&](double got, double want, int c) {
        // (The twins of R12 and older print six decimals.)
        EXPECT_NEAR(got, want, std::max(5e-7, 1e-9 * std::fabs(want))) << TextOf(b, 2) << " " << c;
      };
      // Two twins were saved with another view altogether (another centre
      // and width, the same direction).
      const bool otherView = p.filename() == "Leader.dwg" && p.parent_path().filename() == "2010";
      const bool otherWidth = otherView || p.filename() == "gh109_1.dwg";
      for (int c : {16, 26, 36, 17, 27, 37, 51}) {
        const double want = RealOf(b, c);
        if (!std::isnan(want)) near(RealOf(*a, c), want, c);
      }
      if (!otherView) near(RealOf(*a, 12), RealOf(b, 12), 12);
      if (!otherWidth && !std::isnan(RealOf(b, 40)) && !std::isnan(RealOf(b, 41))) {
        const double want = RealOf(b, 40) * RealOf(b, 41);
        EXPECT_NEAR(RealOf(*a, 40) * RealOf(*a, 41), want, 1e-6 * std::fabs(want)) << TextOf(b, 2);
      }
      if (!TextOf(b, 72).empty()) {
        EXPECT_EQ(TextOf(*a, 72), TextOf(b, 72)) << TextOf(b, 2);
      }
      ++records;
    }
  }
  if (records == 0) GTEST_SKIP() << "no DWG and DXF pairs";
}

}  // namespace
}  // namespace cadlib

namespace cadlib {
namespace {

std::string Le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string Le64(double v) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &v, 8);
  return s;
}

// An old-format viewport: its sheet rectangle and status, and its view from
// the extended data by the place of each point and real (texts, braces and
// integers between them count for nothing).
TEST(DwgObjects, OldFormatViewportsTakeTheirViewFromTheExtendedData) {
  std::string eed;
  eed += std::string{1, 0, 0};                      // an empty application item
  eed += std::string{0, 5} + "MVIEW";               // a text
  eed += std::string{2, 0};                         // a brace
  eed += char(70) + Le16(16);                       // an integer
  eed += char(10) + Le64(1) + Le64(2) + Le64(3);    // the target
  eed += char(10) + Le64(0) + Le64(0) + Le64(1);    // the direction
  for (double v : {0.5, 34.0, 28.0, 17.0, 50.0, 1.5, 2.5, 9.0}) eed += char(40) + Le64(v);
  eed += char(71) + std::string(4, '\0');
  std::string body = Le16(0) + Le16(0);  // layer 0, no option bits
  body += char(2);                       // extra flags: extended data
  body += Le16(int(eed.size())) + eed;
  body += Le64(5) + Le64(6) + Le64(0) + Le64(40) + Le64(30) + Le16(1);
  std::string record{24, char(0x40)};
  record += Le16(int(4 + body.size())) + body;
  std::string file(0x600, '\0');
  std::memcpy(file.data(), "AC1009", 6);
  const std::string start = Le16(0x200) + Le16(0), end = Le16(int(0x200 + record.size())) + Le16(0);
  file.replace(0x14, 4, start);
  file.replace(0x18, 4, end);
  file.replace(0x200, record.size(), record);

  const auto vps = EntitiesOf(BinaryGroups(DwgToBinaryDxf(file)), "VIEWPORT", {10, 20, 40, 41, 68, 12, 22, 16, 26, 36, 17, 27, 37, 43, 44, 45, 51});
  ASSERT_EQ(vps.size(), 1u);
  const Entity& v = vps[0];
  const std::pair<int, double> want[] = {{10, 5},  {20, 6},  {40, 40},  {41, 30},  {12, 28}, {22, 17},
                                         {16, 0},  {26, 0},  {36, 1},   {17, 1},   {27, 2},  {37, 3},
                                         {45, 34}, {43, 1.5}, {44, 2.5}, {51, 0.5 * 180 / 3.14159265358979323846}};
  for (const auto& [code, value] : want) EXPECT_NEAR(RealOf(v, code), value, 1e-12) << code;
  EXPECT_EQ(TextOf(v, 68), "1");
}

}  // namespace
}  // namespace cadlib

namespace cadlib {
namespace {

// Each paper layout of a drawing saved in a paper layout keeps a block of
// its own, and its viewports show the model as the DXF twin's do.
TEST(DwgObjects, PaperLayoutsKeepTheirOwnBlocksAndViewports) {
  int layouts = 0;
  for (const char* name : {"2004/material", "2000/PolyLine2D"}) {
    const fs::path dwg = CorpusDir() / (std::string(name) + ".dwg");
    if (!fs::exists(dwg)) continue;
    SCOPED_TRACE(name);
    TciDXFConverter a, b;
    LoadDWG(a, ReadAll(dwg));
    LoadDXF(b, ReadAll(CorpusDir() / (std::string(name) + ".dxf")));
    ASSERT_EQ(a.LayoutsCount(), b.LayoutsCount());
    for (int i = 0; i < b.LayoutsCount(); ++i) {
      TciDXFLayout* y = b.GetLayout(i);
      TciDXFLayout* x = nullptr;
      for (int k = 0; k < a.LayoutsCount(); ++k)
        if (a.GetLayout(k)->GetName() == y->GetName()) x = a.GetLayout(k);
      ASSERT_NE(x, nullptr) << y->GetName();
      TciDXFBlock* bx = x->GetPaperSpaceBlock();
      TciDXFBlock* by = y->GetPaperSpaceBlock();
      ASSERT_TRUE(bx && by) << y->GetName();
      EXPECT_EQ(bx->GetCount(), by->GetCount()) << y->GetName();
      auto viewports = [](TciDXFBlock* blk) {
        std::vector<std::pair<uint64_t, bool>> v;
        for (int k = 0; k < blk->GetCount(); ++k)
          if (auto* p = dynamic_cast<TciDXFViewport*>(blk->GetEntity(k))) v.emplace_back(p->GetHandle(), p->GetDrawModel());
        std::sort(v.begin(), v.end());
        return v;
      };
      EXPECT_EQ(viewports(bx), viewports(by)) << y->GetName();
      ++layouts;
    }
  }
  if (layouts == 0) GTEST_SKIP() << "no samples with paper layouts";
}

// The layouts hand on their last active viewport (331) as the DXF twin
// has it, and (2004 on) their stored list of viewports (332), which
// numbers the viewports: the twin's viewport ID (69) less one. The
// drawing opens in the VPORT entry the model layout names.
TEST(DwgObjects, LayoutsHandOnTheirActiveViewportAndTheirListOfViewports) {
  int lists = 0;
  for (const char* name : {"2004/material", "2013/gh109_1", "2000/Leader", "2007/Arc"}) {
    const fs::path dwg = CorpusDir() / (std::string(name) + ".dwg");
    const fs::path dxf = CorpusDir() / (std::string(name) + ".dxf");
    if (!fs::exists(dwg) || !fs::exists(dxf)) continue;
    SCOPED_TRACE(name);
    const auto mine = EntitiesOf(DwgGroups(dwg), "LAYOUT", {1, 331, 332});
    const auto twinGroups = TextGroups(ReadAll(dxf));
    const auto twin = EntitiesOf(twinGroups, "LAYOUT", {1, 331});
    // Each twin viewport's ID by its handle.
    std::map<std::string, int> ids;
    for (const Entity& v : EntitiesOf(twinGroups, "VIEWPORT", {5, 69}))
      if (v.size() == 2) ids[v[0].text] = std::atoi(v[1].text.c_str());
    TciDXFConverter conv;
    LoadDWG(conv, ReadAll(dwg));
    ASSERT_EQ(mine.size(), twin.size());
    for (const Entity& t : twin) {
      std::string layout, active;
      for (const Group& g : t) (g.code == 1 ? layout : active) = g.text;
      SCOPED_TRACE(layout);
      const Entity* m = nullptr;
      for (const Entity& e : mine)
        for (const Group& g : e)
          if (g.code == 1 && g.text == layout) m = &e;
      ASSERT_TRUE(m);
      std::string handedActive;
      std::vector<std::string> list;
      for (const Group& g : *m)
        if (g.code == 331) handedActive = g.text;
        else if (g.code == 332) list.push_back(g.text);
      auto hex = [](const std::string& h) { return h.empty() ? 0 : std::stoull(h, nullptr, 16); };
      EXPECT_EQ(hex(handedActive), hex(active));
      if (layout == "Model") {
        ASSERT_TRUE(conv.GetActiveVPort());
        EXPECT_EQ(conv.GetActiveVPort()->GetHandle(), hex(active));
      }
      if (list.empty()) continue;
      ++lists;
      std::map<uint64_t, int32_t> numbers;
      for (int i = 0; i < conv.LayoutsCount(); ++i)
        if (TciDXFBlock* b = conv.GetLayout(i)->GetPaperSpaceBlock())
          for (int k = 0; k < b->GetCount(); ++k)
            if (auto* v = dynamic_cast<TciDXFViewport*>(b->GetEntity(k))) numbers[v->GetHandle()] = v->Number;
      for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(ids[list[i]], int(i) + 1) << list[i];
        EXPECT_EQ(numbers[hex(list[i])], int32_t(i)) << list[i];
      }
    }
  }
  if (lists == 0) GTEST_SKIP() << "no samples with lists of viewports";
}

// Image and wipeout settings objects: handle, frame flag (70), quality
// (71) and units (72) as the twin DXF gives them, found by a scan of its
// OBJECTS section.
TEST(DwgObjects, ImageSettingsAsTheDxfTwinHasThem) {
  if (!fs::is_directory(CorpusDir())) GTEST_SKIP() << "shared test data missing: " << CorpusDir();
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(CorpusDir())) {
    const fs::path dwg = entry.path();
    if (dwg.extension() != ".dwg") continue;
    fs::path dxf = dwg;
    dxf.replace_extension(".dxf");
    if (!fs::exists(dxf)) continue;
    const std::string twin = ReadAll(dxf);
    if (twin.find("RASTERVARIABLES") == std::string::npos && twin.find("WIPEOUTVARIABLES") == std::string::npos)
      continue;
    SCOPED_TRACE(dwg.string());
    // type -> handle and the 70/71/72 values, from the twin's text.
    struct Want {
      uint64_t handle = 0;
      int g70 = 1, g71 = 0, g72 = 0;
    };
    std::map<std::string, Want> want;
    std::istringstream in(twin);
    std::string code, value, type;
    bool objects = false;
    while (std::getline(in, code) && std::getline(in, value)) {
      while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
      const std::size_t first = value.find_first_not_of(' ');
      value = first == std::string::npos ? std::string() : value.substr(first);
      const int c = std::atoi(code.c_str());
      if (c == 2 && value == "OBJECTS") objects = true;
      if (!objects) continue;
      if (c == 0) type = value;
      if (type != "RASTERVARIABLES" && type != "WIPEOUTVARIABLES") continue;
      Want& w = want[type];
      if (c == 5) w.handle = std::stoull(value, nullptr, 16);
      if (c == 70) w.g70 = std::atoi(value.c_str());
      if (c == 71) w.g71 = std::atoi(value.c_str());
      if (c == 72) w.g72 = std::atoi(value.c_str());
    }
    TciDXFConverter conv;
    try {
      LoadDWG(conv, ReadAll(dwg));
    } catch (const std::exception&) {
      continue;  // files that fail are the reader's own tests' business
    }
    for (const auto& [name, w] : want) {
      auto* got = dynamic_cast<TciCADWipeoutVariables*>(conv.Objects()->FindEntByName(name));
      ASSERT_NE(got, nullptr) << name;
      EXPECT_EQ(got->GetHandle(), w.handle) << name;
      EXPECT_EQ(got->DisplayFrame, w.g70 == 1 ? 1 : 0) << name;
      if (auto* raster = dynamic_cast<TciCADRasterVariables*>(got)) {
        EXPECT_EQ(raster->HighQuality, w.g71 == 1 ? 1 : 0);
        EXPECT_EQ(raster->Units, w.g72);
        EXPECT_EQ(conv.GetDisplayImageFrame(), w.g70 == 1);
      }
      ++checked;
    }
  }
  if (checked == 0) GTEST_SKIP() << "no samples with image settings";
}

// OLE frames: the corners, kind, tile mode and aspect from the head of
// their data, as the twin gives them.
TEST(DwgObjects, OleFramesAsTheDxfTwinHasThem) {
  const fs::path dwg = CorpusDir() / "2000" / "TS1.dwg";
  if (!fs::exists(dwg)) GTEST_SKIP() << "no sample with OLE frames";
  TciDXFConverter a, b;
  LoadDWG(a, ReadAll(dwg));
  LoadDXF(b, ReadAll(CorpusDir() / "2000" / "TS1.dxf"));
  auto frames = [](TciDXFConverter& c) {
    std::vector<TciDXFOle2Frame*> out;
    TciDXFSection* blocks = c.Blocks();
    for (int k = 0; k < blocks->GetCount(); ++k)
      for (int i = 0; i < blocks->GetEntity(k)->GetCount(); ++i)
        if (auto* f = dynamic_cast<TciDXFOle2Frame*>(blocks->GetEntity(k)->GetEntity(i))) out.push_back(f);
    std::sort(out.begin(), out.end(), [](auto* p, auto* q) { return p->GetHandle() < q->GetHandle(); });
    return out;
  };
  const auto x = frames(a), y = frames(b);
  ASSERT_EQ(x.size(), y.size());
  ASSERT_FALSE(x.empty());
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_EQ(x[i]->GetHandle(), y[i]->GetHandle());
    EXPECT_NEAR(x[i]->Point.X, y[i]->Point.X, 1e-9 * std::max(1.0, std::fabs(y[i]->Point.X)));
    EXPECT_NEAR(x[i]->Point.Y, y[i]->Point.Y, 1e-9 * std::max(1.0, std::fabs(y[i]->Point.Y)));
    EXPECT_NEAR(x[i]->Point1.X, y[i]->Point1.X, 1e-9 * std::max(1.0, std::fabs(y[i]->Point1.X)));
    EXPECT_NEAR(x[i]->Point1.Y, y[i]->Point1.Y, 1e-9 * std::max(1.0, std::fabs(y[i]->Point1.Y)));
    EXPECT_EQ(x[i]->ObjectType, y[i]->ObjectType);
    EXPECT_EQ(x[i]->Mode, y[i]->Mode);
    EXPECT_EQ(x[i]->Aspect, y[i]->Aspect);
  }
}

}  // namespace
}  // namespace cadlib
