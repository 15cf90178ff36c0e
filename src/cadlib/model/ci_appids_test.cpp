// Registered application names (APPID records) kept by the DXF and DWG
// readers: compared with a plain scan of the files' groups, and a DWG's
// records with those of the same drawing's DXF.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {
namespace fs = std::filesystem;
using dwgtest::CorpusDir;
using dwgtest::ReadAll;

using TAppIds = std::map<uint64_t, std::string>;  // handle -> name

std::string TrimmedLine(const std::string& s, std::size_t& pos) {
  std::size_t end = s.find('\n', pos);
  if (end == std::string::npos) end = s.size();
  std::string line = s.substr(pos, end - pos);
  pos = end + 1;
  const auto b = line.find_first_not_of(" \t\r");
  const auto e = line.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : line.substr(b, e - b + 1);
}

/// The $HANDSEED of the binary groups the DWG reader hands on (0 when
/// there is none).
uint64_t BinaryHandSeed(const std::string& groups) {
  // "$HANDSEED" 0, then the 16-bit group code 5 and the handle's text.
  const std::string key("$HANDSEED\0", 10);
  const std::size_t at = groups.find(key);
  if (at == std::string::npos || at + 12 >= groups.size() || groups[at + 10] != 5 || groups[at + 11] != 0) return 0;
  const std::size_t from = at + 12, end = groups.find('\0', from);
  return end == std::string::npos ? 0 : std::stoull(groups.substr(from, end - from), nullptr, 16);
}

/// The APPID records of a text DXF file as its groups give them: inside
/// the TABLE whose name is APPID, each "0 APPID" record's 5 and 2 groups.
TAppIds ScanAppIds(const std::string& text) {
  TAppIds ids;
  std::size_t pos = 0;
  bool inTable = false, inRecord = false, tableName = false;
  uint64_t handle = 0;
  std::string name;
  auto flush = [&] {
    if (inRecord) ids[handle] = name;
    inRecord = false;
  };
  while (pos < text.size()) {
    const std::string code = TrimmedLine(text, pos);
    if (pos > text.size()) break;
    const std::string value = TrimmedLine(text, pos);
    if (code == "0") {
      flush();
      tableName = value == "TABLE";
      if (value == "ENDTAB") inTable = false;
      if (inTable && value == "APPID") {
        inRecord = true;
        handle = 0;
        name.clear();
      }
      continue;
    }
    if (code == "2" && tableName) {
      inTable = value == "APPID";
      tableName = false;
    } else if (inRecord && code == "5") {
      handle = std::stoull(value, nullptr, 16);
    } else if (inRecord && code == "2") {
      name = value;
    }
  }
  flush();
  return ids;
}

TAppIds ModelAppIds(TciDXFConverter& conv) {
  TAppIds ids;
  TciDXFTable* t = conv.Table("APPID", false);
  for (int i = 0; t && i < t->GetCount(); ++i) {
    TciDXFEntity* e = t->GetEntity(i);
    EXPECT_TRUE(e && e->ClassType() == TciDXFPenTableItem::StaticClass());
    if (e) ids[e->GetHandle()] = e->GetName();
  }
  return ids;
}

std::vector<fs::path> CorpusFiles(const char* extension) {
  std::vector<fs::path> files;
  if (!fs::exists(CorpusDir())) return files;
  for (const auto& f : fs::recursive_directory_iterator(CorpusDir()))
    if (f.is_regular_file() && f.path().extension() == extension) files.push_back(f.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(AppIds, DxfRecordsAreKeptWithTheirNamesAndHandles) {
  int withRecords = 0;
  for (const fs::path& file : CorpusFiles(".dxf")) {
    const std::string text = ReadAll(file);
    const TAppIds want = ScanAppIds(text);
    TciDXFConverter conv;
    try {
      LoadDXF(conv, text);
    } catch (const std::exception&) {
      continue;  // files the reader refuses are other tests' business
    }
    EXPECT_EQ(ModelAppIds(conv), want) << file;
    if (!want.empty()) {
      ++withRecords;
      // Each record is found by its handle.
      for (const auto& [h, name] : want) {
        if (h == 0) continue;
        TciDXFEntity* e = conv.FindObjByHandle(h);
        EXPECT_TRUE(e && e->GetName() == name) << file << " $" << std::hex << h;
      }
    }
  }
  if (withRecords == 0) GTEST_SKIP() << "no DXF samples with APPID records";
}

TEST(AppIds, DwgRecordsEqualThoseOfTheSameDrawingsDxf) {
  // The corpus's DXF twins were saved after their DWG files (each has a
  // larger handle seed): the records the DXF gives below the DWG's seed
  // existed when the DWG was saved and must be read from it, by handle
  // and name. (A later save may also drop a record and make it again
  // under a new handle: the DWG then has one the DXF lacks.)
  // r14/Leader.dxf's writer cut one name to 26 characters; the DWG
  // holds it whole ("ACAD_EXEMPT_FROM_CAD_STANDARDS").
  const std::map<std::string, uint64_t> cutInDxf{{"Leader.dwg", 0x1F7}};
  int pairs = 0, compared = 0;
  for (const fs::path& dwg : CorpusFiles(".dwg")) {
    fs::path dxf = dwg;
    dxf.replace_extension(".dxf");
    if (!fs::exists(dxf)) continue;
    const std::string data = ReadAll(dwg);
    // The record files before R13 ("AC1009" and older) hand on no APPID
    // table.
    if (data.compare(0, 4, "AC10") != 0 || data.size() < 6 || data.compare(4, 2, "12") < 0) continue;
    std::string groups;
    try {
      groups = DwgToBinaryDxf(data);
    } catch (const std::exception&) {
      continue;  // versions the reader does not read
    }
    const uint64_t seed = BinaryHandSeed(groups);
    ASSERT_NE(seed, 0u) << dwg;
    TciDXFConverter conv;
    LoadDWG(conv, data);
    const TAppIds got = ModelAppIds(conv);
    EXPECT_FALSE(got.empty()) << dwg;  // every drawing registers "ACAD"
    const bool r14 = dwg.parent_path().filename() == "r14";
    for (const auto& [h, name] : ScanAppIds(ReadAll(dxf))) {
      if (h >= seed) continue;
      const auto it = got.find(h);
      ASSERT_NE(it, got.end()) << dwg << " $" << std::hex << h << " " << name;
      const auto cut = cutInDxf.find(dwg.filename().string());
      if (r14 && cut != cutInDxf.end() && cut->second == h) {
        EXPECT_EQ(it->second.substr(0, name.size()), name) << dwg;
      } else {
        EXPECT_EQ(it->second, name) << dwg << " $" << std::hex << h;
      }
      ++compared;
    }
    ++pairs;
  }
  if (pairs == 0) GTEST_SKIP() << "no DWG and DXF pairs";
  EXPECT_GT(compared, pairs);
}

TEST(AppIds, RecordsTravelThroughXml) {
  const std::string text =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n5\n9\n70\n2\n"
      "0\nAPPID\n5\n12\n330\n9\n2\nACAD\n70\n0\n"
      "0\nAPPID\n5\n2C6\n330\n9\n2\nAcadAnnotative\n70\n0\n"
      "0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
  TciDXFConverter read;
  LoadDXF(read, text);
  const TAppIds want{{0x12, "ACAD"}, {0x2C6, "AcadAnnotative"}};
  ASSERT_EQ(ModelAppIds(read), want);
  const std::string xml = read.SaveToXML();
  TciDXFConverter back;
  ASSERT_TRUE(back.LoadFromXML(xml, nullptr));
  EXPECT_EQ(ModelAppIds(back), want);
  EXPECT_EQ(back.SaveToXML(), xml);
}

}  // namespace
}  // namespace cadlib
