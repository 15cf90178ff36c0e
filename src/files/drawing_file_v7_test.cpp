#include "files/drawing_file_v7.h"

#include "files/drawing_file_v8.h"
#include "files/files_test_fixture.h"
#include "files/native_records.h"
#include "files/sample_drawing_test_util.h"

namespace qz {
namespace {

using DrawingFileV7Test = FilesTest;

TEST_F(DrawingFileV7Test, RoundTripKeepsTheKindsVersion7HasAndConvertsTheOthers) {
  FillSampleDrawing(doc());
  doc().Pages[1].FrameFile.clear();
  ASSERT_EQ(1, WriteDrawingV7(doc(), Path("a.RO7")));
  auto back = NewWindow();
  ASSERT_EQ(1, ReadDrawingV7(*back, Path("a.RO7")));
  // Marks and images were left out without a word, and nothing read is foreign.
  EXPECT_TRUE(responder().shown.empty());
  EXPECT_EQ(Path("a.RA8"), back->Caption);
  EXPECT_EQ(1, back->Modified);
  ASSERT_EQ(2, back->PageCount());
  EXPECT_EQ("A3.WK8", back->Pages[0].FrameFile);
  EXPECT_EQ(".WK8", back->Pages[1].FrameFile);  // no frame is written as ".WK7"
  EXPECT_EQ(2u, back->Pages[1].Layers.size());

  int j = 0;
  std::vector<int> texts;
  for (int i = 0; i < doc().ElementCount; ++i) {
    const tgDrawBase& e = doc().Elements[i];
    if (e.Kind > 39) continue;  // marks and images are left out
    if (e.Kind == EK_MULTI_TEXT) {
      texts = {j, j + 1};
      j += 2;
      continue;
    }
    if (e.Kind == EK_DIM_RUNNING) {
      EXPECT_EQ(EK_DIM_BASELINE, back->Elements[j].Kind);
      EXPECT_EQ(0, std::memcmp(e.Body, back->Elements[j].Body, 56));
    } else {
      ExpectSameElement(doc(), i, *back, j);
    }
    EXPECT_EQ(0, back->Elements[j].Group);
    ++j;
  }
  EXPECT_EQ(j, back->ElementCount);
  EXPECT_EQ(0, back->GroupCounter);

  // The multi-line text at (10, 20), height 5, right-aligned, lines "a", "", "bc".
  ASSERT_EQ(2u, texts.size());
  const tgDrawBase& first = back->Elements[texts[0]];
  const tgDrawBase& third = back->Elements[texts[1]];
  EXPECT_EQ(EK_TEXT, first.Kind);
  EXPECT_DOUBLE_EQ(12.5, first.Text.X);
  EXPECT_DOUBLE_EQ(15.0, first.Text.Y);
  EXPECT_DOUBLE_EQ(10.0, third.Text.X);
  EXPECT_DOUBLE_EQ(5.0, third.Text.Y);
  EXPECT_EQ(0.0, third.Text.Angle);
  EXPECT_EQ("a", back->ElementString(first.Str1));
  EXPECT_EQ("bc", back->ElementString(third.Str1));
  EXPECT_EQ(-1, third.Str2);
}

TEST_F(DrawingFileV7Test, StringLengthMinusOneReadsNothing) {
  platform::BinaryWriter w;
  w.WriteBytes("QZDRAW V7", 9);
  w.WriteU8(0);
  w.WriteBytes(DrawingSpec{}.ToBytes().data(), DrawingSpec::kSize);
  WriteTagBlock(w, kTagPage, kTagBlockSizeV7);
  PageFileRecord{}.Write(w);
  WriteTagBlock(w, kTagLayer, kTagBlockSizeV7);
  LayerFileRecord{"L"}.Write(w);
  WriteTagBlock(w, kTagEnd, kTagBlockSizeV7);
  WriteTagBlock(w, kTagEnd, kTagBlockSizeV7);
  ElementHeaderV7 h;
  h.Kind = EK_TEXT;
  h.Length[0] = 2;
  h.Length[1] = -1;
  h.Length[2] = 1;
  h.Write(w);
  w.WriteCString("ab");
  w.WriteCString("c");
  for (double d : {1.0, 2.0, 0.0, 3.0, 0.0}) w.WriteDouble(d);
  Put(Path("m.RO7"), w.data());
  ASSERT_EQ(1, ReadDrawingV7(doc(), Path("m.RO7")));
  ASSERT_EQ(1, doc().ElementCount);
  EXPECT_EQ("ab", doc().ElementString(doc().Elements[0].Str1));
  EXPECT_EQ("", doc().ElementString(doc().Elements[0].Str2));
  EXPECT_EQ("c", doc().ElementString(doc().Elements[0].Str3));
  EXPECT_EQ(3.0, doc().Elements[0].Text.Size);
}

TEST_F(DrawingFileV7Test, WrongMagicLeavesTheCaption) {
  doc().Caption = "x.RO7";
  ASSERT_EQ(1, WriteDrawingV8(doc(), Path("v8.RO7")));
  EXPECT_EQ(0, ReadDrawingV7(doc(), Path("v8.RO7")));
  EXPECT_EQ("x.RO7", doc().Caption);
}

TEST_F(DrawingFileV7Test, TruncatedFilesAreRefusedAtEveryLength) {
  doc().AddLine(1, 0, 1, 0, 0, 5, 5, 0);
  doc().AddText(2, 1, 1, 0, 2.5, "abc", "", 0, 0);
  ASSERT_EQ(1, WriteDrawingV7(doc(), Path("t.RO7")));
  const std::string whole = Bytes(Path("t.RO7"));
  const std::size_t start = 10 + 1248 + 20 + 552 + 20 + 264 + 20 + 20;
  const std::size_t lineEnd = start + 20 + 32;
  for (std::size_t n = 0; n < whole.size(); ++n) {
    Put(Path("cut.RO7"), whole.substr(0, n));
    auto w = NewWindow();
    const int r = ReadDrawingV7(*w, Path("cut.RO7"));
    const bool boundary = n == start || n == lineEnd;
    EXPECT_EQ(boundary ? 1 : 0, r) << "length " << n;
    if (!boundary) {
      EXPECT_EQ(0, w->ElementCount) << "length " << n;
    }
  }
}

}  // namespace
}  // namespace qz
