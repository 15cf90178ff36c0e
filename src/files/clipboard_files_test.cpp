#include "files/clipboard_files.h"

#include "files/files_test_fixture.h"
#include "files/sample_drawing_test_util.h"
#include "platform/binary_stream.h"

namespace qz {
namespace {

using ClipboardFilesTest = FilesTest;

TEST_F(ClipboardFilesTest, CopyStoresRelativePositionsAndPasteAddsThePastePoint) {
  const int line = doc().AddLine(2, 1, 1, 10, 10, 20, 10, 0);
  doc().Elements[line].Trapped = 1;
  ASSERT_EQ(1, WriteClipboardFile(doc(), 10, 10, false));
  platform::BinaryReader r(Bytes(ClipboardFilePath()));
  r.Skip(24);
  EXPECT_EQ(0.0, r.ReadDouble());
  EXPECT_EQ(0.0, r.ReadDouble());
  EXPECT_EQ(10.0, r.ReadDouble());
  EXPECT_EQ(0.0, r.ReadDouble());
  EXPECT_TRUE(r.eof());

  auto other = NewWindow();
  other->AddPage("second");
  other->CurrentPage = 1;
  ASSERT_EQ(1, PasteClipboardFile(*other, 100, 50));
  const tgDrawBase& e = other->Elements[0];
  EXPECT_EQ(100.0, e.Line.X1);
  EXPECT_EQ(50.0, e.Line.Y1);
  EXPECT_EQ(110.0, e.Line.X2);
  EXPECT_EQ(1, e.Page);
  EXPECT_EQ(0, e.Layer);
  EXPECT_EQ(1, e.Shown);
  EXPECT_EQ(0, e.Trapped);
  EXPECT_EQ(1, other->UndoCount);
}

TEST_F(ClipboardFilesTest, EveryKindSurvivesCopyAndPasteAtTheBasePoint) {
  FillSampleDrawing(doc());
  for (int p = 0; p < 2; ++p) {
    doc().CurrentPage = p;
    for (std::size_t l = 0; l < doc().Pages[p].Layers.size(); ++l) doc().Pages[p].Layers[l].Shown = 1;
    responder().answers.push_back(platform::IDYES);
    const int n = WriteClipboardFile(doc(), 3, 4, false);
    ASSERT_GT(n, 0);
    auto other = NewWindow();
    ASSERT_EQ(n, PasteClipboardFile(*other, 3, 4));
    int j = 0;
    for (int i = 0; i < doc().ElementCount; ++i) {
      if (doc().Elements[i].Page != p) continue;
      tgDrawBase& pasted = other->Elements[j];
      pasted.Page = doc().Elements[i].Page;
      pasted.Layer = doc().Elements[i].Layer;
      ExpectSameElement(doc(), i, *other, j++);
    }
  }
}

TEST_F(ClipboardFilesTest, CutDeletesInOneUndoStepAndNoKeepsEverything) {
  for (int i = 0; i < 3; ++i) doc().AddLine(1, 0, 1, i, 0, i, 5, 0);
  responder().answers.push_back(platform::IDNO);
  EXPECT_EQ(0, WriteClipboardFile(doc(), 0, 0, true));
  EXPECT_FALSE(std::filesystem::exists(ClipboardFilePath()));
  EXPECT_EQ(0, doc().Elements[0].Deleted);

  responder().answers.push_back(platform::IDYES);
  EXPECT_EQ(3, WriteClipboardFile(doc(), 0, 0, true));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(1, doc().Elements[i].Deleted);
  doc().UndoStep();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0, doc().Elements[i].Deleted);
}

TEST_F(ClipboardFilesTest, MissingOrDamagedFilesAddNothing) {
  EXPECT_EQ(0, PasteClipboardFile(doc(), 0, 0));
  EXPECT_EQ(0, ReadPageClipboardFile(doc()));
  EXPECT_EQ("DERO8P.DAT Not Found", responder().shown.back().text);

  doc().AddLine(1, 0, 1, 0, 0, 5, 5, 0);
  doc().Elements[0].Trapped = 1;
  ASSERT_EQ(1, WriteClipboardFile(doc(), 0, 0, false));
  const std::string whole = Bytes(ClipboardFilePath());
  for (std::size_t n = 1; n < whole.size(); ++n) {
    Put(ClipboardFilePath(), whole.substr(0, n));
    auto w = NewWindow();
    EXPECT_EQ(0, PasteClipboardFile(*w, 0, 0)) << n;
    EXPECT_EQ(0, w->ElementCount) << n;
    EXPECT_EQ(0, w->UndoCount) << n;
  }
}

TEST_F(ClipboardFilesTest, PagePasteInsertsAtTheCurrentPage) {
  FillSampleDrawing(doc());
  doc().CurrentPage = 1;
  ASSERT_EQ(1, WritePageClipboardFile(doc()));
  auto target = NewWindow();
  for (int i = 1; i < 5; ++i) target->AddPage("P" + std::to_string(i));
  target->AddLine(1, 0, 1, 0, 0, 1, 1, 0);
  target->CurrentPage = 2;
  ASSERT_EQ(1, ReadPageClipboardFile(*target));
  ASSERT_EQ(6, target->PageCount());
  EXPECT_EQ(2, target->CurrentPage);
  EXPECT_EQ(doc().Pages[1].Name, target->Pages[2].Name);
  EXPECT_EQ(2u, target->Pages[2].Layers.size());
  EXPECT_EQ(1, target->Pages[2].Shown);
  EXPECT_EQ(0, target->Pages[0].Shown);
  EXPECT_EQ(1, target->Modified);
  int onPasted = 0;
  for (int i = 1; i < target->ElementCount; ++i) onPasted += target->Elements[i].Page == 2;
  int onSource = 0;
  for (int i = 0; i < doc().ElementCount; ++i) onSource += doc().Elements[i].Page == 1;
  EXPECT_EQ(onSource, onPasted);
  EXPECT_EQ(0, target->UndoCount);
}

TEST_F(ClipboardFilesTest, StrokesOfTheTextDialogsPasteAsPointsAndLines) {
  ASSERT_TRUE(WriteStrokeClipboardFile({{true, 1, 2}, {false, 0, 0, 3, 4}}, 6));
  ASSERT_EQ(2, PasteClipboardFile(doc(), 10, 10));
  EXPECT_EQ(EK_POINT, doc().Elements[0].Kind);
  EXPECT_EQ(11.0, doc().Elements[0].Point.X);
  EXPECT_EQ(EK_LINE, doc().Elements[1].Kind);
  EXPECT_EQ(14.0, doc().Elements[1].Line.Y2);
  EXPECT_EQ(6, doc().Elements[1].Color);
}

}  // namespace
}  // namespace qz
