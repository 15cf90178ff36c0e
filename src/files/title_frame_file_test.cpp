#include "files/title_frame_file.h"

#include "document/mdi_child.h"
#include "files/element_tag_v4.h"
#include "files/files_test_fixture.h"
#include "platform/binary_stream.h"

namespace qz {
namespace {

using TitleFrameTest = FilesTest;

platform::BinaryWriter FrameMagic(const char* magic) {
  platform::BinaryWriter w;
  w.WriteBytes(magic, 10);
  w.WriteU8(0);
  return w;
}

void RecordV8(platform::BinaryWriter& w, std::uint8_t kind, std::int16_t len1, std::int16_t len2,
              std::initializer_list<double> d) {
  w.WriteU8(kind), w.WriteU8(3), w.WriteU8(1), w.WriteU8(2);
  w.WriteI16(len1), w.WriteI16(len2);
  w.WriteU8(0), w.WriteU8(0);
  for (int i = 0; i < 6; ++i) w.WriteU8(0xEE);
  for (double v : d) w.WriteDouble(v);
}

std::vector<TitleFrameItem> Parse(const std::string& bytes, TitleFrameFormat f,
                                  MagicCheck check = MagicCheck::Characters, bool* ok = nullptr) {
  std::vector<TitleFrameItem> items;
  const bool r = ParseTitleFrame(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), f, items, check);
  if (ok) *ok = r;
  return items;
}

TEST_F(TitleFrameTest, RegisteredPageReadsBackAndPlacesOnThePage) {
  doc().AddPoint(1, 1, 2, 0);
  doc().AddLine(2, 3, 2, 0, 0, 100, 0, 0);
  doc().AddCircle(3, 0, 1, 5, 5, 2, 0);
  doc().AddArc(4, 0, 1, 0, 0, 3, 0.5, 1.5, 0);
  doc().AddText(5, 1, 2, 0.5, 4, "TITLE", "", 1, 0);
  doc().AddEllipse(1, 0, 1, 0, 0, 0, 4, 2, 0, 1, 0);  // not a frame kind
  doc().AddPage("other");
  doc().CurrentPage = 1;
  doc().AddLine(1, 0, 1, 0, 0, 1, 1, 0);  // another page
  doc().CurrentPage = 0;
  ASSERT_TRUE(WriteTitleFrameV8(doc(), Path("F.WK8")));

  std::vector<TitleFrameItem> items;
  ASSERT_TRUE(ReadTitleFrame("F.WK8", items));
  ASSERT_EQ(5u, items.size());
  EXPECT_EQ(0, items[0].Kind);
  EXPECT_EQ(1, items[1].Kind);
  EXPECT_EQ(3, items[1].LineType);
  EXPECT_EQ(2, items[1].Width);
  EXPECT_EQ(6.283185307179586, items[2].D[4]);
  EXPECT_EQ(1.5, items[3].D[4]);
  EXPECT_EQ("TITLE", items[4].Text);
  EXPECT_EQ(1, items[4].Slant);
  EXPECT_EQ(1.0, items[4].D[4]);

  tgPage page;
  page.DrawScale = 2, page.DimScale = 4, page.FrameX = 10, page.FrameY = 20;
  const TitleFrameItem line = PlaceFrameItem(items[1], page);
  EXPECT_EQ(10.0, line.D[0]);
  EXPECT_EQ(20.0, line.D[1]);
  EXPECT_EQ(60.0, line.D[2]);
  EXPECT_EQ(20.0, line.D[3]);
  EXPECT_EQ(1.0, PlaceFrameItem(items[2], page).D[2]);
  EXPECT_EQ(0.5, PlaceFrameItem(items[4], page).D[3]);

  // A page whose scales cannot divide (a file may hold them) places the
  // frame as at scale 1, for the screen, the printer, PDF and DXF alike.
  for (const auto& [draw, dim] : {std::pair{0.0, 0.0}, std::pair{-2.0, 0.0}}) {
    tgPage odd;
    odd.DrawScale = draw, odd.DimScale = dim, odd.FrameX = 10, odd.FrameY = 20;
    const TitleFrameItem placed = PlaceFrameItem(items[1], odd);
    EXPECT_EQ(10.0, placed.D[0]);
    EXPECT_EQ(110.0, placed.D[2]);
    EXPECT_EQ(4.0, PlaceFrameItem(items[4], odd).D[3]);
  }
}

TEST_F(TitleFrameTest, RecordRulesOfVersion8) {
  auto w = FrameMagic("QZTITLE V8");
  RecordV8(w, 32, 0, 4, {1, 2, 0, 3, 0});  // no text: skipped, nothing after it
  RecordV8(w, 4, 0, 0, {0, 0, 0, 0, 0});   // unknown kind: skipped
  RecordV8(w, 2, 0, 0, {1, 2, 3, 9, 9});   // circle: full whatever d3, d4 hold
  RecordV8(w, 32, 2, 3, {1, 2, 0, 3, 0});
  w.WriteCString("AB");
  w.WriteCString("MSG");
  RecordV8(w, 1, 0, 0, {0, 0, 1, 1, 0});
  const std::string whole = w.data();
  const auto items = Parse(whole, TitleFrameFormat::V8);
  ASSERT_EQ(3u, items.size());
  EXPECT_EQ(0.0, items[0].D[3]);
  EXPECT_EQ(6.283185307179586, items[0].D[4]);
  EXPECT_EQ("AB", items[1].Text);
  EXPECT_EQ("MSG", items[1].Font);
  // A truncated last record ends the frame; what came before stays.
  EXPECT_EQ(2u, Parse(whole.substr(0, whole.size() - 1), TitleFrameFormat::V8).size());
  // Every cut parses without running past the end.
  for (std::size_t n = 0; n <= whole.size(); ++n) Parse(whole.substr(0, n), TitleFrameFormat::V8);
  // Only the magic: valid and empty.
  bool ok = false;
  EXPECT_TRUE(Parse(FrameMagic("QZTITLE V8").data(), TitleFrameFormat::V8, MagicCheck::Characters, &ok).empty());
  EXPECT_TRUE(ok);
}

TEST_F(TitleFrameTest, MagicRules) {
  bool ok = true;
  Parse(FrameMagic("QZTITLE V7").data(), TitleFrameFormat::V8, MagicCheck::Characters, &ok);
  EXPECT_FALSE(ok);
  std::string noNul = FrameMagic("QZTITLE V8").data();
  noNul[10] = 'x';
  Parse(noNul, TitleFrameFormat::V8, MagicCheck::Characters, &ok);
  EXPECT_TRUE(ok);
  Parse(noNul, TitleFrameFormat::V8, MagicCheck::TextBeforeNul, &ok);
  EXPECT_FALSE(ok);
  Parse("QZTITLE", TitleFrameFormat::V8, MagicCheck::Characters, &ok);
  EXPECT_FALSE(ok);
}

TEST_F(TitleFrameTest, NamesAreResolvedInsideTheFolderOnly) {
  Put(Path("ok.WK8"), FrameMagic("QZTITLE V8").data());
  std::vector<TitleFrameItem> items;
  EXPECT_TRUE(ReadTitleFrame("ok.WK8", items));
  EXPECT_TRUE(ReadTitleFrame("OK.wk8", items));
  for (const char* bad : {"", "../ok.WK8", "/etc/passwd", "sub/../../ok.WK8"}) {
    EXPECT_FALSE(TitleFramePath(bad).has_value()) << bad;
    EXPECT_FALSE(ReadTitleFrame(bad, items)) << bad;
  }
}

TEST_F(TitleFrameTest, Version7ConvertsToVersion8) {
  auto w = FrameMagic("QZTITLE V7");
  auto rec7 = [&](std::uint8_t kind, std::int16_t len, std::initializer_list<double> d) {
    w.WriteU8(kind), w.WriteU8(5), w.WriteU8(2), w.WriteU8(3);
    w.WriteI16(len), w.WriteU8(kind == 32 ? 1 : 0), w.WriteU8(0);
    for (double v : d) w.WriteDouble(v);
  };
  rec7(0, 0, {1, 2, 7, 7, 7});
  rec7(1, 0, {1, 2, 3, 4, 7});
  rec7(2, 0, {1, 2, 3, 7, 7});
  rec7(3, 0, {1, 2, 3, 4, 5});
  rec7(32, 0, {1, 2, 0, 3, 0});  // empty text: dropped
  rec7(32, 3, {1, 2, 0, 3, 0});
  w.WriteCString("XYZ");
  rec7(9, 0, {0, 0, 0, 0, 0});   // unknown: dropped
  Put(Path("old.wk7"), w.data());
  const auto v7 = Parse(w.data(), TitleFrameFormat::V7);
  EXPECT_EQ(5u, v7.size());
  EXPECT_EQ(1, ConvertTitleFrameFolder(dir_.string()).Converted);
  std::vector<TitleFrameItem> items;
  ASSERT_TRUE(ReadTitleFrame("old.WK8", items));
  ASSERT_EQ(5u, items.size());
  EXPECT_EQ(0.0, items[0].D[2]);
  EXPECT_EQ(0.0, items[1].D[4]);
  EXPECT_EQ(3.0, items[1].D[2]);
  EXPECT_EQ(5.0, items[3].D[4]);
  EXPECT_EQ("XYZ", items[4].Text);
  EXPECT_EQ(1, items[4].Slant);
  EXPECT_EQ(5, items[4].Color);
  EXPECT_EQ(2, items[4].LineType);
}

// An existing ".WK8" is never replaced: its source is named, not converted;
// a ".wk7" of another version is passed over without a word.
TEST_F(TitleFrameTest, FolderConversionKeepsAnExistingFrame) {
  auto w = FrameMagic("QZTITLE V7");
  w.WriteU8(1), w.WriteU8(5), w.WriteU8(2), w.WriteU8(3), w.WriteI16(0), w.WriteU8(0), w.WriteU8(0);
  for (double v : {1.0, 2.0, 3.0, 4.0, 0.0}) w.WriteDouble(v);
  Put(Path("a.wk7"), w.data());
  Put(Path("b.wk7"), w.data());
  Put(Path("b.WK8"), "mine");
  Put(Path("c.wk7"), FrameMagic("QZTITLE V6").data());
  const FolderConversion r = ConvertTitleFrameFolder(dir_.string());
  EXPECT_EQ(1, r.Converted);
  EXPECT_EQ(r.Skipped, std::vector<std::string>{"b.wk7"});
  std::ifstream in(dir_ / "b.WK8", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "a.WK8"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c.WK8"));
}

TEST_F(TitleFrameTest, Version4FramesForThePreview) {
  auto w = FrameMagic("QZTITLE V4");
  auto tag = [&](std::uint8_t kind, std::uint8_t lineType) {
    const std::uint8_t t[4] = {kind, 0, lineType, 0};
    w.WriteBytes(t, 4);
  };
  tag(1, 1);
  for (double d : {0.0, 0.0, 1.0, 1.0}) w.WriteDouble(d);
  tag(7, 0);  // no body known: next tag follows at once
  tag(32, 6);
  for (float f : {1.f, 2.f, 0.f, 3.f}) w.WriteFloat(f);
  w.WriteI32(1);
  WriteStringV4(w, "T");
  tag(32, 0);
  for (float f : {1.f, 2.f, 0.f, 3.f}) w.WriteFloat(f);
  w.WriteI32(-1);  // no string: not drawn
  const auto items = Parse(w.data(), TitleFrameFormat::V4);
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(2, items[0].LineType);
  EXPECT_EQ(0, items[1].LineType);
  EXPECT_EQ("T", items[1].Text);
  for (std::size_t n = 0; n <= w.size(); ++n) Parse(w.data().substr(0, n), TitleFrameFormat::V4);
}

}  // namespace
}  // namespace qz
