// The data-storage file of 2013 drawings, made here segment by segment:
// records found by handle across data segments, the size rules of a
// record's data, blob records of one and of two pages, and the errors.
#include "cadlib/dwg/ci_data_seg_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cadlib/dwg/ci_dwg_reader.h"

namespace cadlib {
namespace {

std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}
std::string Le64(uint64_t v) { return Le32(uint32_t(v)) + Le32(uint32_t(v >> 32)); }

// A segment header: signature, six-character name, eight values (the third
// the segment's size, the eighth its data area in units of 16 bytes), the
// closing marks.
std::string SegmentHeader(const char* name, uint32_t size, uint32_t dataArea16 = 0, char mark = 0x55) {
  std::string h = std::string("\xAC\xD5", 2) + std::string(name, 6);
  const uint32_t values[8] = {0, 0, size, 0, 0, 0, 0, dataArea16};
  for (uint32_t v : values) h += Le32(v);
  return h + std::string(8, mark);
}

const std::string kSab = "ACIS BinaryFile" + std::string("\x07\x00\x00\x00", 4) + "solid";
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";

// A data record of a "_data_" segment: its handle and what lies at its
// data offset (a size word and the bytes, or any words given).
struct Record {
  uint64_t Handle;
  std::string Data;  // the bytes at the record's data offset
};

// Builds a file of segments; segment 0 stays unused (the data index drops
// entries of segment 0).
class SegFile {
 public:
  SegFile() : bytes_(56, '\0') { offsets_.push_back({0, 0}); }

  int Data(const std::vector<Record>& records, int pad = 0) {
    // The records' heads, then the data area (16-byte aligned).
    std::string heads;
    std::vector<int32_t> dataOffsets;
    std::string area;
    for (const Record& r : records) {
      dataOffsets.push_back(int32_t(area.size()));
      area += r.Data;
    }
    std::vector<int32_t> headOffsets;
    for (std::size_t i = 0; i < records.size(); ++i) {
      headOffsets.push_back(int32_t(heads.size()));
      heads += Le32(0) + Le32(0) + Le64(records[i].Handle) + Le32(uint32_t(dataOffsets[i]));
    }
    std::size_t areaAt = 48 + heads.size();
    areaAt = (areaAt + 15) / 16 * 16;
    heads.resize(areaAt - 48, '\0');
    const uint32_t size = uint32_t(areaAt + area.size() + std::size_t(pad));
    const int index = Add(SegmentHeader("_data_", size, uint32_t(areaAt / 16)) + heads + area +
                          std::string(std::size_t(pad), '\0'));
    for (int32_t o : headOffsets) dataIndex_.push_back({index, o});
    return index;
  }

  // A blob segment of items (page index, data); the first item's page
  // count is the number of items.
  int Blob(const std::vector<std::pair<int32_t, std::string>>& items) {
    std::string body;
    for (const auto& [page, data] : items)
      body += Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(uint32_t(page)) + Le32(uint32_t(items.size())) +
              Le64(data.size()) + data;
    return Add(SegmentHeader("blob01", uint32_t(48 + body.size())) + body);
  }

  int Add(const std::string& segment) {
    offsets_.push_back({int64_t(bytes_.size()), uint32_t(segment.size())});
    bytes_ += segment;
    return int(offsets_.size() - 1);
  }

  int64_t OffsetOf(int index) const { return offsets_[std::size_t(index)].first; }

  // The data index and the segment index close the file.
  std::string Bytes(char mark = 0x55) {
    std::string d = Le32(uint32_t(dataIndex_.size())) + Le32(0);
    for (const auto& [seg, off] : dataIndex_) d += Le32(uint32_t(seg)) + Le32(uint32_t(off)) + Le32(0);
    const int datIdx = Add(SegmentHeader("datidx", uint32_t(48 + d.size()), 0, mark) + d);
    const int64_t segIdxAt = int64_t(bytes_.size());
    offsets_.push_back({segIdxAt, 0});
    std::string s;
    for (const auto& [o, size] : offsets_) s += Le64(uint64_t(o)) + Le32(size);
    bytes_ += SegmentHeader("segidx", uint32_t(48 + s.size())) + s;
    std::string out = bytes_;
    out.replace(24, 4, Le32(uint32_t(segIdxAt)));
    out.replace(32, 4, Le32(uint32_t(offsets_.size())));
    out.replace(40, 4, Le32(uint32_t(datIdx)));
    return out;
  }

 private:
  std::string bytes_;
  std::vector<std::pair<int64_t, uint32_t>> offsets_;
  std::vector<std::pair<int, int32_t>> dataIndex_;
};

std::string Sized(const std::string& data) { return Le32(uint32_t(data.size())) + data; }

std::string Entry(const TciSegmentedFile& f, uint64_t handle, TciDSDataEntryType* type = nullptr) {
  TciDataSegmentEntry e;
  f.GetDataEntry(f.IndexOf(handle), e);
  if (type) *type = e.DataType;
  return e.Data ? std::string(reinterpret_cast<const char*>(e.Data), std::size_t(e.DataSize)) : "<none>";
}

// Records of two data segments are found by handle whatever the order of
// the segments; a record's kind comes from its bytes.
TEST(SegmentedFile, RecordsOfEverySegmentFoundByHandle) {
  SegFile b;
  b.Data({{0x90, Sized(kPng)}, {0x30, Sized(kSab)}}, 4);
  b.Data({{0x10, Sized("plain bytes")}, {0x50, Sized(kSab + "2")}}, 4);
  const std::string bytes = b.Bytes();
  TciSegmentedFile f(nullptr, bytes.size(), bytes.data());
  f.ReadFile();
  ASSERT_EQ(f.DataCount(), 4);
  // Sorted by handle.
  for (int i = 1; i < f.DataCount(); ++i) EXPECT_LT(f.Data(i - 1).Handle, f.Data(i).Handle);
  struct Want {
    uint64_t handle;
    std::string data;
    TciDSDataEntryType type;
  } wants[] = {{0x10, "plain bytes", etUnknown},
               {0x30, kSab, etACISBin},
               {0x50, kSab + "2", etACISBin},
               {0x90, kPng, etPNG}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.handle);
    TciDSDataEntryType type = etUnknown;
    EXPECT_EQ(Entry(f, w.handle, &type), w.data);
    EXPECT_EQ(type, w.type);
  }
  EXPECT_EQ(f.IndexOf(0x11), -1);
  TciDataSegmentEntry none;
  none.Handle = 99;
  f.GetDataEntry(-1, none);
  EXPECT_EQ(none.Handle, 0u);
  EXPECT_EQ(none.Data, nullptr);
  EXPECT_EQ(none.DataSize, 0);
}

// A size word of 0 gives no data; so does a size that does not fit before
// the segment's end; a record after the one that reaches the end has none.
TEST(SegmentedFile, DataThatDoesNotFitIsNotTaken) {
  SegFile b;
  b.Data({{1, Le32(0)}, {2, Le32(1000) + "short"}, {3, Sized(kSab)}});
  const std::string bytes = b.Bytes();
  TciSegmentedFile f(nullptr, bytes.size(), bytes.data());
  f.ReadFile();
  ASSERT_EQ(f.DataCount(), 3);
  EXPECT_EQ(Entry(f, 1), "<none>");
  EXPECT_EQ(Entry(f, 2), "<none>");
  // The last record's data would end exactly at the segment's end, which
  // the rule "size + 4 within what is left" refuses; with room behind it
  // the record has its data.
  EXPECT_EQ(Entry(f, 3), "<none>");
  SegFile roomy;
  roomy.Data({{3, Sized(kSab)}}, 4);
  const std::string more = roomy.Bytes();
  TciSegmentedFile g(nullptr, more.size(), more.data());
  g.ReadFile();
  EXPECT_EQ(Entry(g, 3), kSab);
}

// A blob record: the mark, 32 bytes of blob information (the third word
// the page count) and the page references (segment index, a word). One
// page gives the first item of the named blob segment; two pages give none.
TEST(SegmentedFile, BlobRecordsOfOnePageTakeTheirBlob) {
  SegFile b;
  const int blob = b.Blob({{0, kSab + " in a blob"}});
  auto blobRecord = [&](int pages) {
    std::string r = Le32(0xBB106BB1u) + Le32(0) + Le32(0) + Le32(uint32_t(pages)) + std::string(20, '\0');
    for (int p = 0; p < pages; ++p) r += Le32(uint32_t(blob)) + Le32(0);
    return r;
  };
  b.Data({{7, blobRecord(1)}, {8, blobRecord(2)}}, 16);
  const std::string bytes = b.Bytes();
  TciSegmentedFile f(nullptr, bytes.size(), bytes.data());
  f.ReadFile();
  TciDSDataEntryType type = etUnknown;
  EXPECT_EQ(Entry(f, 7, &type), kSab + " in a blob");
  EXPECT_EQ(type, etACISBin);
  EXPECT_EQ(Entry(f, 8), "<none>");
  ASSERT_EQ(f.BlobCount(), 1);
  EXPECT_EQ(f.Blob(0).SegmentOffset, b.OffsetOf(blob));
}

TEST(SegmentedFile, EmptyDamagedAndUnindexedFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;  // nullptr: reads, without records
  };
  SegFile damaged;
  damaged.Data({{1, Sized(kSab)}});
  std::string noIndex = SegFile().Bytes();
  noIndex.replace(24, 4, Le32(0));  // no segment index
  std::string outside = SegFile().Bytes();
  outside.replace(24, 4, Le32(0x7FFFFFF0));
  const Case cases[] = {
      {"empty", "", "Data segment file in not initialized"},
      {"datidx without its closing marks", damaged.Bytes(0x54), "Indexes header read error"},
      {"segment index at offset 0", noIndex, nullptr},
      {"segment index behind the end", outside, nullptr},
      {"cut in the middle", SegFile().Bytes().substr(0, 70), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TciSegmentedFile f(nullptr, c.bytes.size(), c.bytes.data());
    if (c.error) {
      try {
        f.ReadFile();
        ADD_FAILURE() << "no error";
      } catch (const TciDataSegFileError& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
      continue;
    }
    EXPECT_NO_THROW(f.ReadFile());
    EXPECT_EQ(f.DataCount(), 0);
  }
  TciSegmentedFile none;
  EXPECT_THROW(none.Segment(0), TciDataSegFileError);
  const std::string bytes = damaged.Bytes();
  TciSegmentedFile f(nullptr, bytes.size(), bytes.data());
  f.ReadFile();
  EXPECT_EQ(f.Segment(f.SegmentCount() - 1).Type, stSegInd);
  EXPECT_EQ(f.Segment(1).Type, stData);
  EXPECT_EQ(f.Segment(0).Type, stUnknown);
  try {
    f.Data(1);
    ADD_FAILURE() << "no error";
  } catch (const TciDataSegFileError& e) {
    EXPECT_STREQ(e.what(), "Segment index is invalid");
  }
}

// A PNG that is whole: the signature, then chunks (length, type, data,
// CRC) whose lengths lead to the end of an IEND chunk within the bytes
// (some records keep a few bytes more behind it).
bool WholePng(const uint8_t* p, std::size_t n) {
  if (n < 8 || std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) != 0) return false;
  std::size_t at = 8;
  while (at + 12 <= n) {
    const uint32_t length = uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
    const bool end = std::memcmp(p + at + 4, "IEND", 4) == 0;
    if (length > n - at - 12) return false;
    at += 12 + length;
    if (end) return true;
  }
  return false;
}

// The 2013 samples keep the drawing's preview picture in their data-storage
// section: read from the section as the DWG container holds it, each
// sample gives a record that is a whole PNG picture (two samples keep two).
TEST(SegmentedFile, SamplesOf2013KeepTheirPreviewPicture) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "2013";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "outside samples missing: " << dir;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".dwg") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), {});
    std::string section;
    try {
      section = DwgDataStorageSection(data);
    } catch (const std::exception& e) {
      continue;  // a damaged sample (the DWG corpus tests say which)
    }
    ASSERT_FALSE(section.empty());
    TciSegmentedFile f(nullptr, section.size(), section.data());
    ASSERT_NO_THROW(f.ReadFile());
    ASSERT_GE(f.DataCount(), 1);
    int pictures = 0;
    for (int i = 0; i < f.DataCount(); ++i) {
      const TciDataSegmentEntry& e = f.Data(i);
      if (e.DataType != etPNG) continue;
      ++pictures;
      EXPECT_TRUE(WholePng(e.Data, std::size_t(e.DataSize)));
      EXPECT_EQ(f.IndexOf(e.Handle), i);
    }
    EXPECT_GE(pictures, 1);
    ++files;
  }
  EXPECT_GE(files, 15);
  // Other releases have no such section.
  std::ifstream in(fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "2010" / "Arc.dwg", std::ios::binary);
  EXPECT_EQ(DwgDataStorageSection(std::string((std::istreambuf_iterator<char>(in)), {})), "");
}

}  // namespace
}  // namespace cadlib
