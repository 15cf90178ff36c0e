// The first-release DWG reader against the text form of the same drawing
// (r1.4/entities.dxf: an entity name and layer on one line, its numbers on
// the next, texts and block names on lines of their own).
#include "cadlib/dwg/ci_dwg_r1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dwg/ci_dwg_test_support.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

using dwgtest::ReadAll;

struct TwinRecord {
  std::string kind;
  std::vector<double> numbers;
  std::vector<std::string> texts;
};

// The records of the text form after the header variables.
std::vector<TwinRecord> TwinRecords(const std::string& text) {
  static const char* kKinds[] = {"POINT", "LINE", "ARC", "CIRCLE", "TEXT", "TRACE", "REPEAT", "ENDREP", "BLOCK",
                                 "ENDBLK", "INSERT", "LOAD", "SHAPE", "SOLID"};
  std::vector<TwinRecord> out;
  std::istringstream in(text);
  std::string line;
  bool started = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t comma = line.find(',');
    const std::string head = line.substr(0, comma);
    bool isKind = false;
    for (const char* k : kKinds) isKind |= head == k && comma != std::string::npos;
    if (isKind) {
      started = true;
      out.push_back({head, {}, {}});
      continue;
    }
    if (!started) continue;
    const bool numeric = !line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-');
    if (!numeric) {
      out.back().texts.push_back(line);
      continue;
    }
    std::stringstream fields(line);
    std::string f;
    while (std::getline(fields, f, ',')) out.back().numbers.push_back(std::atof(f.c_str()));
  }
  return out;
}

// The values of the binary groups of one entity, by code, in order.
struct Groups {
  std::string kind;
  std::vector<std::pair<int, std::string>> strings;
  std::vector<std::pair<int, double>> reals;
  std::vector<std::pair<int, int>> ints;
  int Int(int code) const {
    for (const auto& [c, v] : ints)
      if (c == code) return v;
    return 0;
  }
  double Real(int code) const {
    for (const auto& [c, v] : reals)
      if (c == code) return v;
    return 0;
  }
  std::string Str(int code) const {
    for (const auto& [c, v] : strings)
      if (c == code) return v;
    return "";
  }
};

std::vector<Groups> EntitiesOfBinary(const std::string& d) {
  std::vector<Groups> out;
  std::size_t p = 22;
  bool inEntities = false;
  while (p + 2 <= d.size()) {
    const int c = uint8_t(d[p]) | (uint8_t(d[p + 1]) << 8);
    p += 2;
    if ((c >= 10 && c <= 59) || (c >= 210 && c <= 239)) {
      double v;
      std::memcpy(&v, d.data() + p, 8);
      p += 8;
      if (!out.empty()) out.back().reals.push_back({c, v});
    } else if (c <= 9) {
      const std::size_t z = d.find('\0', p);
      const std::string v = d.substr(p, z - p);
      p = z + 1;
      if (c == 0) {
        if (v == "SECTION" || v == "ENDSEC" || v == "EOF" || v == "TABLE" || v == "ENDTAB") continue;
        out.push_back({v, {}, {}, {}});
      } else if (!out.empty()) {
        out.back().strings.push_back({c, v});
      }
      inEntities = true;
    } else {
      const int16_t v = int16_t(uint8_t(d[p]) | (uint8_t(d[p + 1]) << 8));
      p += 2;  // 16-bit values
      if (!out.empty()) out.back().ints.push_back({c, v});
    }
  }
  (void)inEntities;
  return out;
}

TEST(DwgFirstRelease, EntitiesBlocksAndRepeatsAsTheTextFormHasThem) {
  const fs::path dir = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "r1.4";
  if (!fs::exists(dir / "entities.dwg")) GTEST_SKIP() << "no first-release sample";
  const std::string dwg = ReadAll(dir / "entities.dwg");
  ASSERT_TRUE(IsDwgR1(dwg));
  const auto twin = TwinRecords(ReadAll(dir / "entities.dxf"));
  const auto mine = EntitiesOfBinary(DwgToBinaryDxf(dwg));
  ASSERT_GE(twin.size(), 14u);
  // What each record's numbers are in the groups: code per number (0: a
  // number the groups do not keep); angles in degrees as the text form.
  const std::map<std::string, std::vector<int>> codes = {
      {"POINT", {10, 20}},
      {"LINE", {10, 20, 11, 21}},
      {"ARC", {10, 20, 40, 50, 51}},
      {"CIRCLE", {10, 20, 40}},
      {"TEXT", {10, 20, 40, 50}},
      {"TRACE", {10, 20, 11, 21, 12, 22, 13, 23}},
      {"SOLID", {10, 20, 11, 21, 12, 22, 13, 23}},
      {"SHAPE", {10, 20, 40, 50, 0}},
      {"INSERT", {10, 20, 41, 42, 50}},
      {"BLOCK", {10, 20}}};
  // Each record of the text form has one record of the DWG's groups with
  // its kind and values (blocks and repeats come out in blocks of their
  // own, so the order differs).
  std::vector<bool> used(mine.size(), false);
  int checked = 0;
  for (const TwinRecord& r : twin) {
    auto it = codes.find(r.kind);
    if (it == codes.end()) continue;  // REPEAT, ENDREP, ENDBLK, LOAD
    const auto& want = it->second;
    // (The text form ends in bytes of its writer's buffer behind the last
    // record: numbers beyond a record's own are not looked at.)
    ASSERT_GE(r.numbers.size(), want.size()) << r.kind;
    auto matches = [&](const Groups& g) {
      if (g.kind != r.kind) return false;
      for (std::size_t i = 0; i < want.size(); ++i) {
        if (want[i] == 0) continue;
        double v = g.Real(want[i]);
        // Scales of 1 are left out of the groups.
        if (v == 0 && (want[i] == 41 || want[i] == 42)) v = 1;
        if (std::fabs(v - r.numbers[i]) > 5e-7) return false;
      }
      if (r.kind == "TEXT" && g.Str(1) != r.texts.at(0)) return false;
      if ((r.kind == "INSERT" || r.kind == "BLOCK") && g.Str(2) != r.texts.at(0)) return false;
      return true;
    };
    bool found = false;
    for (std::size_t k = 0; k < mine.size() && !found; ++k)
      if (!used[k] && matches(mine[k])) used[k] = found = true;
    EXPECT_TRUE(found) << r.kind << " " << (r.numbers.empty() ? 0 : r.numbers[0]);
    ++checked;
  }
  EXPECT_GE(checked, 12);

  // The repeat: a block of its own with the point, inserted three times
  // two.
  int arrays = 0;
  for (const Groups& g : mine) {
    if (g.kind != "INSERT" || g.Str(2).rfind("*U", 0) != 0) continue;
    ++arrays;
    EXPECT_EQ(g.Int(70) * g.Int(71), 6);
    EXPECT_EQ(g.Real(44), 1);
    EXPECT_EQ(g.Real(45), 1);
  }
  EXPECT_EQ(arrays, 1);

  // The drawing: BLOCK1 holds the line.
  TciDXFConverter conv;
  LoadDWG(conv, dwg);
  TciDXFEntity* block = conv.Blocks()->FindEntByName("BLOCK1");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->GetCount(), 1);
  TciDXFEntity* model = conv.Blocks()->FindEntByName("*MODEL_SPACE");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetCount(), 10);  // the erased line is left out
}

TEST(DwgFirstRelease, CutAndUnknownRecordsFailWithAMessage) {
  const fs::path p = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "r1.4" / "entities.dwg";
  if (!fs::exists(p)) GTEST_SKIP() << "no first-release sample";
  const std::string dwg = ReadAll(p);
  // The section's end beyond the file; a record cut by the section's end;
  // a type no release knows (the records carry no length).
  std::string far = dwg, cut = dwg, unknown = dwg;
  far[0x26] = 0x7F;
  cut[0x24] = char(0x30), cut[0x25] = char(0x02);
  unknown[0x202] = 99;
  for (const std::string* f : {&far, &cut, &unknown}) {
    TciDXFConverter conv;
    EXPECT_THROW(LoadDWG(conv, *f), EdwgError);
  }
  TciDXFConverter shortFile;
  EXPECT_THROW(LoadDWG(shortFile, dwg.substr(0, 0x100)), EdwgError);
}

}  // namespace
}  // namespace cadlib
