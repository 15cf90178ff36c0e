#include "files/symbol_file.h"

#include "document/mdi_child.h"
#include "files/files_test_fixture.h"
#include "platform/binary_stream.h"

namespace qz {
namespace {

using SymbolFileTest = FilesTest;

platform::BinaryWriter Magic(const char* magic) {
  platform::BinaryWriter w;
  w.WriteBytes(magic, 11);
  w.WriteU8(0);
  return w;
}

std::vector<SymbolItem> Parse(const std::string& bytes, SymbolFormat f, bool* ok = nullptr) {
  std::vector<SymbolItem> items;
  const bool r = ParseSymbolFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), f, items);
  if (ok) *ok = r;
  return items;
}

TEST_F(SymbolFileTest, RegisteredElementsAreRelativeToTheOrigin) {
  const int line = doc().AddLine(2, 1, 3, 5, 5, 15, 5, 0);
  const int circle = doc().AddCircle(3, 0, 1, 6, 7, 2, 0);
  const int arc = doc().AddArc(4, 0, 1, 5, 5, 3, 0.5, 1.5, 0);
  const int text = doc().AddText(5, 7, 8, 0.25, 2.5, "S", "", 1, 0);
  const int point = doc().AddPoint(1, 0, 0, 0);  // not a symbol kind
  ASSERT_TRUE(WriteSymbolV7(doc(), {line, circle, arc, text, point}, 5, 5, Path("S.QS7")));
  std::vector<SymbolItem> items;
  ASSERT_TRUE(ReadSymbolFile("S.QS7", items));
  ASSERT_EQ(4u, items.size());
  EXPECT_EQ(0.0, items[0].D[0]);
  EXPECT_EQ(0.0, items[0].D[1]);
  EXPECT_EQ(10.0, items[0].D[2]);
  EXPECT_EQ(0.0, items[0].D[3]);
  EXPECT_EQ(2, items[0].Color);
  EXPECT_EQ(1, items[0].LineType);
  EXPECT_EQ(3, items[0].Width);
  EXPECT_EQ(1.0, items[1].D[0]);
  EXPECT_EQ(6.283185307179586, items[1].D[4]);
  EXPECT_EQ(1.5, items[2].D[4]);
  EXPECT_EQ("S", items[3].Text);
  EXPECT_EQ(2.0, items[3].D[0]);
  EXPECT_EQ(1, items[3].Slant);
  EXPECT_EQ(12u + 3 * 48 + 48 + 2, Bytes(Path("S.QS7")).size());
}

TEST_F(SymbolFileTest, RecordRulesAndTruncation) {
  auto w = Magic("QZSYMBOL V7");
  auto rec = [&](std::uint8_t kind, std::int16_t len) {
    w.WriteU8(kind), w.WriteU8(1), w.WriteU8(0), w.WriteU8(1);
    w.WriteI16(len), w.WriteU8(0), w.WriteU8(0);
    for (int i = 0; i < 5; ++i) w.WriteDouble(i);
  };
  rec(32, 0);  // skipped; the next 48 bytes are the next record
  rec(0, 0);   // points are not symbol records
  rec(32, 300);
  w.WriteBytes(std::string(300, 'a'));
  w.WriteU8(0);
  rec(1, 0);
  const std::string whole = w.data();
  const auto items = Parse(whole, SymbolFormat::V7);
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(255u, items[0].Text.size());  // readers hold at most 255 bytes
  EXPECT_EQ(1, items[1].Kind);
  EXPECT_EQ(1u, Parse(whole.substr(0, whole.size() - 1), SymbolFormat::V7).size());
  for (std::size_t n = 0; n <= whole.size(); ++n) Parse(whole.substr(0, n), SymbolFormat::V7);
  bool ok = false;
  EXPECT_TRUE(Parse(Magic("QZSYMBOL V7").data(), SymbolFormat::V7, &ok).empty());
  EXPECT_TRUE(ok);
  Parse(Magic("QZSYMBOL V1").data(), SymbolFormat::V7, &ok);
  EXPECT_FALSE(ok);
  std::vector<SymbolItem> none;
  EXPECT_FALSE(ReadSymbolFile("../S.QS7", none));
  EXPECT_FALSE(ReadSymbolFile("missing.QS7", none));
}

TEST_F(SymbolFileTest, OlderVersionsAndTheirConversion) {
  auto v1 = Magic("QZSYMBOL V1");
  auto rec1 = [&](std::uint8_t b0, std::uint8_t b1) {
    v1.WriteU8(b0), v1.WriteU8(b1);
    for (int i = 0; i < 5; ++i) v1.WriteDouble(i + 1);
  };
  rec1(0x61, 0x10);  // line, line-type code 6 -> 0, width 2
  rec1(0x23, 0x00);  // arc, line type 2, width 1
  rec1(0x05, 0x00);  // kind 5: dropped
  Put(Path("old.qzs"), v1.data());
  Put(Path("new.QZS7"), Magic("QZSYMBOL V7").data());
  main_->ChosenColor = -1;
  EXPECT_EQ(1, ConvertSymbolFolder(dir_.string()).Converted);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "new.QS7"));
  std::vector<SymbolItem> items;
  ASSERT_TRUE(ReadSymbolFile("old.QS7", items));
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(0, items[0].LineType);
  EXPECT_EQ(2, items[0].Width);
  EXPECT_EQ(2, items[0].Color);  // AUTO pen converts as pen 2
  EXPECT_EQ(0.0, items[0].D[4]);
  EXPECT_EQ(2, items[1].LineType);
  EXPECT_EQ(5.0, items[1].D[4]);

  auto v2 = Magic("QZSYMBOL V2");
  v2.WriteU8(2), v2.WriteU8(9), v2.WriteU16(0);
  for (int i = 0; i < 5; ++i) v2.WriteDouble(i);
  const auto two = Parse(v2.data(), SymbolFormat::V2);
  ASSERT_EQ(1u, two.size());
  EXPECT_EQ(0, two[0].LineType);
}

// A conversion never replaces a file that is there: neither the renaming of
// "*.QZS7" nor the conversion of "*.qzs"; it names what it left alone. A V2
// ".qzs" is neither converted nor counted nor named.
TEST_F(SymbolFileTest, FolderConversionKeepsExistingFilesAndNamesTheirSources) {
  auto v1 = Magic("QZSYMBOL V1");
  v1.WriteU8(0x01), v1.WriteU8(0x00);
  for (int i = 0; i < 5; ++i) v1.WriteDouble(i + 1);
  Put(Path("kept.qzs"), v1.data());
  Put(Path("kept.QS7"), "mine");
  Put(Path("fresh.qzs"), v1.data());
  Put(Path("moved.QZS7"), "old");
  Put(Path("moved.QS7"), "current");
  Put(Path("two.qzs"), Magic("QZSYMBOL V2").data());
  main_->ChosenColor = 4;
  const FolderConversion r = ConvertSymbolFolder(dir_.string());
  EXPECT_EQ(1, r.Converted);
  EXPECT_EQ(r.Skipped, (std::vector<std::string>{"moved.QZS7", "kept.qzs"}));
  auto text = [&](const char* name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(text("kept.QS7"), "mine");
  EXPECT_EQ(text("moved.QS7"), "current");
  EXPECT_EQ(text("moved.QZS7"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "two.QS7"));
  std::vector<SymbolItem> items;
  ASSERT_TRUE(ReadSymbolFile("fresh.QS7", items));
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ(4, items[0].Color);
}

}  // namespace
}  // namespace qz
