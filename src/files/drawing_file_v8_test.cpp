#include "files/drawing_file_v8.h"

#include <cmath>
#include <string>
#include <vector>

#include "files/files_test_fixture.h"
#include "files/native_records.h"
#include "files/sample_drawing_test_util.h"
#include "platform/binary_stream.h"

namespace qz {
namespace {

class DrawingFileV8Test : public FilesTest {
 protected:
  // A file of the magic, a header and a page section of one page and one
  // layer, followed by `elements` (raw records).
  static std::string HandMadeFile(const std::string& elements, const char* magic = "QZDRAW V8") {
    platform::BinaryWriter w;
    w.WriteBytes(magic, 9);
    w.WriteU8(0);
    DrawingSpec drawing_header;
    w.WriteBytes(drawing_header.ToBytes().data(), DrawingSpec::kSize);
    WriteTagBlock(w, kTagPage, kTagBlockSizeV8);
    PageFileRecord{"P", "OLD.wk7", 3, 0}.Write(w);
    WriteTagBlock(w, kTagLayer, kTagBlockSizeV8);
    LayerFileRecord{"L0"}.Write(w);
    WriteTagBlock(w, kTagEnd, kTagBlockSizeV8);
    WriteTagBlock(w, kTagEnd, kTagBlockSizeV8);
    w.WriteBytes(elements);
    return w.data();
  }
  static std::string Element(std::int16_t kind, std::initializer_list<double> body,
                             std::int16_t group = 0, std::int32_t color = 1,
                             const std::string& s1 = "") {
    platform::BinaryWriter w;
    ElementHeader h;
    h.Kind = kind;
    h.Group = group;
    h.Width = 1;
    h.Color = color;
    h.Length[0] = static_cast<std::int16_t>(s1.size());
    h.Write(w);
    if (!s1.empty()) w.WriteCString(s1);
    for (double d : body) w.WriteDouble(d);
    return w.data();
  }
};

TEST_F(DrawingFileV8Test, RoundTripKeepsEveryPageLayerHeaderAndElement) {
  FillSampleDrawing(doc());
  doc().SetDeleted(3, true);  // the circle is not written
  doc().Modified = 1;
  ASSERT_EQ(1, WriteDrawingV8(doc(), Path("a.ra8")));
  EXPECT_EQ(0, doc().Modified);
  EXPECT_EQ(7, doc().Header.Version);

  auto back = NewWindow();
  ASSERT_EQ(1, ReadDrawingV8(*back, Path("a.ra8")));
  EXPECT_EQ(0, std::memcmp(doc().Header.ToBytes().data(), back->Header.ToBytes().data(), DrawingSpec::kSize));
  ASSERT_EQ(2, back->PageCount());
  for (int p = 0; p < 2; ++p) {
    const tgPage &a = doc().Pages[p], &b = back->Pages[p];
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.FrameFile, b.FrameFile);
    EXPECT_EQ(a.Paper, b.Paper);
    EXPECT_EQ(a.Orientation, b.Orientation);
    EXPECT_EQ(a.FrameX, b.FrameX);
    EXPECT_EQ(a.FrameY, b.FrameY);
    EXPECT_EQ(a.DrawScale, b.DrawScale);
    EXPECT_EQ(a.DimScale, b.DimScale);
    ASSERT_EQ(a.Layers.size(), b.Layers.size());
    for (std::size_t l = 0; l < a.Layers.size(); ++l) EXPECT_EQ(a.Layers[l].Name, b.Layers[l].Name);
    EXPECT_EQ(p == 0, b.Shown == 1);
  }
  // Deleted elements are left out; the rest come back densely in order.
  ASSERT_EQ(doc().ElementCount - 1, back->ElementCount);
  for (int i = 0, j = 0; i < doc().ElementCount; ++i) {
    if (doc().IsDeleted(i)) continue;
    ExpectSameElement(doc(), i, *back, j);
    EXPECT_EQ(doc().Elements[i].Group, back->Elements[j].Group);
    ++j;
  }
  EXPECT_EQ(37, back->GroupCounter);
}

TEST_F(DrawingFileV8Test, EmptyDrawingIs2170Bytes) {
  ASSERT_EQ(1, WriteDrawingV8(doc(), Path("e.ra8")));
  EXPECT_EQ(2170u, Bytes(Path("e.ra8")).size());
  auto back = NewWindow();
  ASSERT_EQ(1, ReadDrawingV8(*back, Path("e.ra8")));
  EXPECT_EQ(1, back->PageCount());
  EXPECT_EQ(1u, back->Pages[0].Layers.size());
  EXPECT_EQ(0, back->ElementCount);
}

TEST_F(DrawingFileV8Test, BackupWriteLeavesModified) {
  doc().Modified = 1;
  ASSERT_EQ(1, WriteDrawingV8(doc(), Path("b.ra8"), true));
  EXPECT_EQ(1, doc().Modified);
  EXPECT_FALSE(Bytes(Path("b.ra8")).empty());
}

TEST_F(DrawingFileV8Test, SaveIntoAMissingFolderFailsAndKeepsTheDrawingModified) {
  doc().Modified = 1;
  doc().Header.Version = 3;
  main_->MessageTable = {{0x4F030, "no folder"}};
  EXPECT_EQ(0, WriteDrawingV8(doc(), Path("no/such/folder/x.ra8")));
  EXPECT_EQ(1, doc().Modified);
  EXPECT_EQ(3, doc().Header.Version);
  ASSERT_EQ(1u, responder().shown.size());
  EXPECT_EQ("x.ra8\nno folder", responder().shown.back().text);
  EXPECT_FALSE(std::filesystem::exists(Path("no")));
}

TEST_F(DrawingFileV8Test, FailedSaveKeepsThePreviousFile) {
  ASSERT_EQ(1, WriteDrawingV8(doc(), Path("k.ra8")));
  const std::string before = Bytes(Path("k.ra8"));
  doc().AddLine(1, 0, 1, 0, 0, 5, 5, 0);
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::access(dir_.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore permissions";
  doc().Modified = 1;
  EXPECT_EQ(0, WriteDrawingV8(doc(), Path("k.ra8")));
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
  EXPECT_EQ(before, Bytes(Path("k.ra8")));
  EXPECT_EQ(1, doc().Modified);
  ASSERT_FALSE(responder().shown.empty());
  EXPECT_EQ(platform::Jp("保存に失敗しました！"), responder().shown.back().text);
}

TEST_F(DrawingFileV8Test, MissingFileAndWrongMagicAreRefused) {
  EXPECT_EQ(0, ReadDrawingV8(doc(), Path("none.ra8")));
  EXPECT_EQ(platform::Jp("ファイルが開けませんでした！"), responder().shown.back().text);
  for (const char* magic : {"QZDRAW V7", "QZDRAW V9", "qzdraw v8"}) {
    Put(Path("m.ra8"), HandMadeFile("", magic));
    EXPECT_EQ(0, ReadDrawingV8(doc(), Path("m.ra8"))) << magic;
    EXPECT_EQ(platform::Jp("バージョンが違います。"), responder().shown.back().text);
  }
  Put(Path("short.ra8"), "QZDRAW");
  EXPECT_EQ(0, ReadDrawingV8(doc(), Path("short.ra8")));
  EXPECT_EQ(1, doc().PageCount());
}

TEST_F(DrawingFileV8Test, MagicIsComparedWithoutItsNul) {
  std::string file = HandMadeFile("");
  file[9] = 'X';
  Put(Path("n.ra8"), file);
  EXPECT_EQ(1, ReadDrawingV8(doc(), Path("n.ra8")));
}

// Every cut of a written file either reads a leading part of its elements
// (a cut between two elements) or is refused with the drawing untouched.
TEST_F(DrawingFileV8Test, TruncatedFilesAreRefusedAtEveryLength) {
  doc().AddLine(1, 0, 1, 0, 0, 5, 5, 0);
  doc().AddText(2, 1, 1, 0, 2.5, "abc", "", 0, 0);
  const tgDPoint pts[2] = {{0, 0}, {3, 3}};
  doc().AddCurve(3, 0, 1, pts, 2, 0, 0);
  ASSERT_EQ(1, WriteDrawingV8(doc(), Path("t.ra8")));
  const std::string whole = Bytes(Path("t.ra8"));
  const std::size_t elementsStart = 2170;
  const std::size_t lineEnd = elementsStart + 24 + 32;
  const std::size_t textEnd = lineEnd + 24 + 4 + 40;
  for (std::size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE("length " + std::to_string(n));
    Put(Path("cut.ra8"), whole.substr(0, n));
    auto w = NewWindow();
    w->Caption = "caption";
    const int r = ReadDrawingV8(*w, Path("cut.ra8"));
    if (n == elementsStart || n == lineEnd || n == textEnd) {
      EXPECT_EQ(1, r);
      EXPECT_EQ(n == elementsStart ? 0 : n == lineEnd ? 1 : 2, w->ElementCount);
    } else {
      EXPECT_EQ(0, r);
      EXPECT_EQ(0, w->ElementCount);
      EXPECT_EQ(0, w->StringCount);
      EXPECT_TRUE(w->CurveBlocks.empty());
      ASSERT_EQ(1, w->PageCount());
      EXPECT_EQ("Layer0", w->Pages[0].Layers[0].Name);
      EXPECT_EQ("caption", w->Caption);
    }
  }
}

TEST_F(DrawingFileV8Test, ImpossibleCountsAndLengthsAreRefused) {
  struct Case {
    const char* name;
    std::string element;
  };
  platform::BinaryWriter curve;
  ElementHeader h;
  h.Kind = EK_CURVE;
  h.Write(curve);
  curve.WriteI32(0), curve.WriteI32(101), curve.WriteU32(0);
  platform::BinaryWriter hatch;
  h.Kind = EK_HATCH;
  h.Write(hatch);
  hatch.WriteI32(0), hatch.WriteI32(-1);
  platform::BinaryWriter hugeHatch;
  hugeHatch.WriteBytes(hatch.data().substr(0, 24));
  hugeHatch.WriteI32(0), hugeHatch.WriteI32(0x7FFFFFFF);
  platform::BinaryWriter negativeString;
  h.Kind = EK_POINT;
  h.Length[1] = -5;
  h.Write(negativeString);
  negativeString.WriteDouble(0), negativeString.WriteDouble(0);
  const Case cases[] = {{"curve of 101 points", curve.data()},
                        {"negative segment count", hatch.data()},
                        {"segment count past the end", hugeHatch.data()},
                        {"negative string length", negativeString.data()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(Path("bad.ra8"), HandMadeFile(c.element));
    auto w = NewWindow();
    EXPECT_EQ(0, ReadDrawingV8(*w, Path("bad.ra8")));
    EXPECT_EQ(0, w->ElementCount);
  }
}

TEST_F(DrawingFileV8Test, ReadConversions) {
  config_->WhiteConvert = 1;
  config_->BlackConvert = 1;
  config_->AutoPenLine = 5;
  const double twoPi = 6.283185307179586;
  std::string els;
  els += Element(EK_ARC, {0, 0, 1, 0, 6.3});            // full turn
  els += Element(EK_ARC, {0, 0, 1, 1, 7.5});            // full turn
  els += Element(EK_ARC, {0, 0, 1, 1, 7});              // stays
  els += Element(EK_SYMBOL, {0, 0, 0, 1}, 0, 1, "BOLT");  // ".QS7" appended
  els += Element(EK_SYMBOL, {0, 0, 0, 1}, 0, 1, "nut.qzs");
  els += Element(EK_TEXT, {0, 0, 0, 2.123456, 0}, 0, 1, "t");
  els += Element(EK_POINT, {0, 0}, 0, 7);                // white pen -> AutoPenLine
  els += Element(EK_POINT, {0, 0}, 0, 0);                // black pen -> AutoPenLine
  els += Element(EK_POINT, {999999999999.0, 0});          // stays
  els += Element(EK_POINT, {999999999999.5, 0});          // out of range
  els += Element(EK_CIRCLE, {0, 0, -2e12, 0, twoPi});     // negative radius stays
  els += Element(EK_LINE, {0, 0, NAN, 0});                // not a number
  els += Element(EK_POINT, {0, 0}, 12);                   // group 12
  Put(Path("c.ra8"), HandMadeFile(els));
  doc().GroupCounter = 3;
  std::string groupPanel;
  doc().Hooks.SetStatusPanelText = [&](int panel, const std::string& text) {
    if (panel == 10) groupPanel = text;
  };
  ASSERT_EQ(1, ReadDrawingV8(doc(), Path("c.ra8")));
  EXPECT_EQ("G 12", groupPanel);
  auto& e = doc().Elements;
  EXPECT_EQ(0.0, e[0].Arc.StartAngle);
  EXPECT_EQ(twoPi, e[0].Arc.EndAngle);
  EXPECT_EQ(twoPi, e[1].Arc.EndAngle);
  EXPECT_EQ(1.0, e[2].Arc.StartAngle);
  EXPECT_EQ(7.0, e[2].Arc.EndAngle);
  EXPECT_EQ("BOLT.QS7", doc().ElementString(e[3].Str1));
  EXPECT_EQ("nut.QS7", doc().ElementString(e[4].Str1));
  EXPECT_NEAR(2.1234, e[5].Text.Size, 1e-12);
  EXPECT_EQ(5, e[6].Color);
  EXPECT_EQ(5, e[7].Color);
  EXPECT_FALSE(doc().IsDeleted(8));
  EXPECT_TRUE(doc().IsDeleted(9));
  EXPECT_FALSE(doc().IsDeleted(10));
  EXPECT_TRUE(doc().IsDeleted(11));
  EXPECT_EQ(12, doc().GroupCounter);
  EXPECT_EQ("OLD.WK8", doc().Pages[0].FrameFile);
  bool counted = false;
  for (const auto& m : responder().shown)
    counted |= m.text == platform::Jp("不良要素 2個を削除しました。");
  EXPECT_TRUE(counted);
}

// Leader notes, balloons and tolerance frames: the file holds the note's own
// point first (text point, balloon centre, frame anchor), then the leader
// tip (then the bend); the drawing keeps the tip first. A file laid out so
// reads with each point in its place, and the drawing writes it back so.
TEST_F(DrawingFileV8Test, NotesHoldTheirOwnPointFirstInTheFile) {
  struct Case {
    std::int16_t kind;
    std::vector<double> file;    // the body's doubles as the file holds them (flag bytes as one 0)
    std::vector<double> memory;  // the element's points as the drawing holds them
  } cases[] = {
      // text point (10, 20), tip (1, 2)
      {EK_LEADER_TEXT, {10, 20, 1, 2, 0}, {1, 2, 10, 20}},
      // centre (10, 20), tip (1, 2), radius 5
      {EK_BALLOON, {10, 20, 1, 2, 5, 0}, {1, 2, 10, 20, 5}},
      // anchor (10, 20), tip (1, 2), bend (3, 4)
      {EK_GEOM_TOLERANCE, {10, 20, 1, 2, 3, 4, 0}, {1, 2, 3, 4, 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    platform::BinaryWriter body;
    for (double d : c.file) body.WriteDouble(d);
    std::initializer_list<double> none{};
    std::string element = Element(c.kind, none, 0, 1, "N");
    element += body.data();
    Put(Path("n.ra8"), HandMadeFile(element));
    auto back = NewWindow();
    ASSERT_EQ(1, ReadDrawingV8(*back, Path("n.ra8")));
    ASSERT_EQ(1, back->ElementCount);
    const tgDrawBase& e = back->Elements[0];
    for (std::size_t k = 0; k < c.memory.size(); ++k) EXPECT_EQ(c.memory[k], e.D[k]) << k;
    // Written again, the body is the file's own layout, byte for byte.
    ASSERT_EQ(1, WriteDrawingV8(*back, Path("w.ra8")));
    const std::string written = Bytes(Path("w.ra8"));
    const std::string original = Bytes(Path("n.ra8"));
    ASSERT_GE(written.size(), body.data().size());
    EXPECT_EQ(written.substr(written.size() - body.data().size()), original.substr(original.size() - body.data().size()));
  }
}

// Elements on a page or layer the file does not have, or out of range, are
// deleted alike whether the drawing read into was empty (checked as read)
// or not (checked after): the same flags and messages.
TEST_F(DrawingFileV8Test, OrphansAndOutOfRangeElementsAreDeletedIntoAnyDrawing) {
  auto point = [](std::int16_t page, std::int16_t layer, double x) {
    platform::BinaryWriter w;
    ElementHeader h;
    h.Kind = EK_POINT;
    h.Page = page;
    h.Layer = layer;
    h.Width = 1;
    h.Color = 1;
    h.Write(w);
    w.WriteDouble(x);
    w.WriteDouble(0);
    return w.data();
  };
  // live, no such page, no such layer, out of range on no such page, a
  // negative layer, live: the last orphan is one of a layer.
  Put(Path("o.ra8"), HandMadeFile(point(0, 0, 1) + point(1, 0, 2) + point(0, 1, 3) +
                                  point(1, 0, 2e12) + point(0, -1, 5) + point(0, 0, 6)));
  const std::vector<std::uint8_t> deleted{0, 1, 1, 1, 1, 0};
  const std::string layerOver = platform::Jp("レイヤオーバー要素を発見しましたが削除しました。");
  const std::string counted = platform::Jp("不良要素 1個を削除しました。");
  struct Case {
    const char* name;
    bool merge;
    int before;  // elements in the drawing before
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"read", false, 0, {counted, layerOver}},
      {"merge into an empty drawing", true, 0, {layerOver}},
      {"merge into a drawing", true, 2, {layerOver}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto target = NewWindow();
    for (int i = 0; i < c.before; ++i) target->AddPoint(1, 0, i, 0);
    responder().shown.clear();
    ASSERT_EQ(1, c.merge ? MergeDrawingV8(*target, Path("o.ra8")) : ReadDrawingV8(*target, Path("o.ra8")));
    ASSERT_EQ(c.before + 6, target->ElementCount);
    for (int i = 0; i < c.before; ++i) EXPECT_EQ(0, target->IsDeleted(i)) << i;
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(deleted[static_cast<std::size_t>(i)], target->IsDeleted(c.before + i)) << i;
    std::vector<std::string> shown;
    for (const auto& m : responder().shown) shown.push_back(m.text);
    EXPECT_EQ(c.messages, shown);
  }
}

TEST_F(DrawingFileV8Test, CoincidentCurvePointIsShiftedOnReadButNotOnMerge) {
  const tgDPoint pts[3] = {{1, 1}, {1, 1}, {5, 0}};
  doc().AddCurve(1, 0, 1, pts, 3, 0, 0);
  ASSERT_EQ(1, WriteDrawingV8(doc(), Path("cv.ra8")));
  auto read = NewWindow();
  ASSERT_EQ(1, ReadDrawingV8(*read, Path("cv.ra8")));
  EXPECT_EQ(2.0, read->CurveBlocks[read->Elements[0].Curve.Block].p[1].x);
  auto merged = NewWindow();
  ASSERT_EQ(1, MergeDrawingV8(*merged, Path("cv.ra8")));
  EXPECT_EQ(1.0, merged->CurveBlocks[merged->Elements[0].Curve.Block].p[1].x);
}

TEST_F(DrawingFileV8Test, UnknownKindsAreCountedToldOnceAndNotKept) {
  // Kind 8 has no body; 264 would become 8 if cut to a byte. Each record is
  // its header and strings; the point after them reads as usual.
  platform::BinaryWriter odd;
  for (int i = 0; i < 300; ++i) {
    ElementHeader h;
    h.Kind = static_cast<std::int16_t>(i % 2 ? 264 : 8);
    h.Length[0] = 2;
    h.Write(odd);
    odd.WriteCString("ab");
  }
  Put(Path("u.ra8"), HandMadeFile(Element(EK_LINE, {0, 0, 1, 1}) + odd.data() + Element(EK_POINT, {3, 4})));
  ASSERT_EQ(1, ReadDrawingV8(doc(), Path("u.ra8")));
  ASSERT_EQ(2, doc().ElementCount);
  EXPECT_EQ(EK_LINE, doc().Elements[0].Kind);
  EXPECT_EQ(EK_POINT, doc().Elements[1].Kind);
  EXPECT_EQ(3.0, doc().Elements[1].Point.X);
  ASSERT_EQ(1u, responder().shown.size());
  EXPECT_EQ("RA8 Read Erroe... Count : 300 Lines : 2", responder().shown.front().text);

  // Saved again, the file holds only what was read.
  ASSERT_EQ(1, WriteDrawingV8(doc(), Path("again.ra8")));
  responder().shown.clear();
  auto back = NewWindow();
  ASSERT_EQ(1, ReadDrawingV8(*back, Path("again.ra8")));
  EXPECT_EQ(2, back->ElementCount);
  EXPECT_TRUE(responder().shown.empty());
}

TEST_F(DrawingFileV8Test, MergeAppendsPagesUngroupedAndMakesTheFirstCurrent) {
  FillSampleDrawing(doc());
  ASSERT_EQ(1, WriteDrawingV8(doc(), Path("two.ra8")));
  auto target = NewWindow();
  target->AddPage("B");
  target->AddPage("C");
  target->AddLine(1, 0, 1, 0, 0, 1, 1, 0);
  target->GroupCounter = 2;
  ASSERT_EQ(1, MergeDrawingV8(*target, Path("two.ra8")));
  ASSERT_EQ(5, target->PageCount());
  EXPECT_EQ(3, target->CurrentPage);
  EXPECT_EQ(1, target->Pages[3].Shown);
  EXPECT_EQ("First", target->Pages[3].Name);
  EXPECT_EQ(2, target->GroupCounter);
  ASSERT_EQ(1 + doc().ElementCount, target->ElementCount);
  for (int i = 0; i < doc().ElementCount; ++i) {
    EXPECT_EQ(doc().Elements[i].Page + 3, target->Elements[i + 1].Page);
    EXPECT_EQ(0, target->Elements[i + 1].Group);
  }
  EXPECT_FALSE(repaints.empty());
}

TEST_F(DrawingFileV8Test, FailedMergeLeavesTheDrawingAsItWas) {
  doc().AddLine(1, 0, 1, 0, 0, 1, 1, 0);
  Put(Path("bad.ra8"), HandMadeFile(Element(EK_LINE, {0, 0, 1, 1})).substr(0, 2170 + 30));
  EXPECT_EQ(0, MergeDrawingV8(doc(), Path("bad.ra8")));
  EXPECT_EQ(1, doc().PageCount());
  EXPECT_EQ(1, doc().ElementCount);
}

}  // namespace
}  // namespace qz
