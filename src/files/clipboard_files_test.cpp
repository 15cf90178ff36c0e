#include "files/clipboard_files.h"

#include "files/files_test_fixture.h"
#include "files/native_records.h"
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

// The positions each kind keeps relative to the base point, as pairs of
// doubles from the start of its body; everything after them travels as it is.
int RelativePairs(int kind) {
  switch (kind) {
    case EK_POINT: case EK_CIRCLE: case EK_ARC: case EK_SYMBOL: case EK_ELLIPSE: case EK_TEXT:
    case EK_MULTI_TEXT:
      return 1;
    case EK_LINE: case EK_DIM_DIAMETER: case EK_DIM_LEADER: case EK_DIM_RADIUS: case EK_DIM_ANGLE:
    case EK_DIM_COORDINATE: case EK_LEADER_TEXT: case EK_BALLOON: case EK_IMAGE:
      return 2;
    case EK_DIM_LINEAR: case EK_DIM_CHAMFER: case EK_DIM_BASELINE: case EK_DIM_RUNNING:
    case EK_GEOM_TOLERANCE: case EK_ROUGHNESS_MARK: case EK_FINISH_MARK:
      return 3;
    case EK_ARROW: case EK_ARROW2: case EK_ARROW3:
      return 4;
    default:
      return -1;
  }
}

TEST_F(ClipboardFilesTest, PasteMovesExactlyThePositionsOfEachKind) {
  FillSampleDrawing(doc());
  for (int p = 0; p < 2; ++p) {
    doc().CurrentPage = p;
    for (auto& layer : doc().Pages[p].Layers) layer.Shown = 1;
    responder().answers.push_back(platform::IDYES);
    const int n = WriteClipboardFile(doc(), 0, 0, false);
    ASSERT_GT(n, 0);
    auto other = NewWindow();
    ASSERT_EQ(n, PasteClipboardFile(*other, 100, 200));
    int j = 0;
    for (int i = 0; i < doc().ElementCount; ++i) {
      const tgDrawBase& a = doc().Elements[i];
      if (a.Page != p) continue;
      const tgDrawBase& b = other->Elements[j++];
      SCOPED_TRACE("kind " + std::to_string(a.Kind));
      ASSERT_EQ(a.Kind, b.Kind);
      if (a.Kind == EK_CURVE) {
        const tgP100& from = doc().CurveBlocks[a.Curve.Block];
        const tgP100& to = other->CurveBlocks[b.Curve.Block];
        for (int k = 0; k < a.Curve.Count; ++k) {
          EXPECT_EQ(from.p[k].x + 100, to.p[k].x);
          EXPECT_EQ(from.p[k].y + 200, to.p[k].y);
        }
        continue;
      }
      if (a.Kind == EK_HATCH) {
        const tgP2Array& from = doc().HatchBlocks[a.Hatch.Block];
        const tgP2Array& to = other->HatchBlocks[b.Hatch.Block];
        ASSERT_EQ(from.size(), to.size());
        for (std::size_t k = 0; k < from.size(); ++k) {
          EXPECT_EQ(from[k].x1 + 100, to[k].x1);
          EXPECT_EQ(from[k].y1 + 200, to[k].y1);
          EXPECT_EQ(from[k].x2 + 100, to[k].x2);
          EXPECT_EQ(from[k].y2 + 200, to[k].y2);
        }
        continue;
      }
      const int pairs = RelativePairs(a.Kind);
      ASSERT_GE(pairs, 0);
      for (int k = 0; k < pairs; ++k) {
        EXPECT_EQ(a.D[2 * k] + 100, b.D[2 * k]) << "pair " << k;
        EXPECT_EQ(a.D[2 * k + 1] + 200, b.D[2 * k + 1]) << "pair " << k;
      }
      const std::size_t moved = 16 * static_cast<std::size_t>(pairs);
      const std::size_t size = static_cast<std::size_t>(ElementFileBodySize(a.Kind));
      EXPECT_EQ(0, std::memcmp(a.Body + moved, b.Body + moved, size - moved));
    }
  }
}

TEST_F(ClipboardFilesTest, CutDeletesInOneUndoStepAndNoKeepsEverything) {
  for (int i = 0; i < 3; ++i) doc().AddLine(1, 0, 1, i, 0, i, 5, 0);
  responder().answers.push_back(platform::IDNO);
  EXPECT_EQ(0, WriteClipboardFile(doc(), 0, 0, true));
  EXPECT_FALSE(std::filesystem::exists(ClipboardFilePath()));
  EXPECT_FALSE(doc().IsDeleted(0));

  responder().answers.push_back(platform::IDYES);
  EXPECT_EQ(3, WriteClipboardFile(doc(), 0, 0, true));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(1, doc().IsDeleted(i));
  doc().UndoStep();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0, doc().IsDeleted(i));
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

TEST_F(ClipboardFilesTest, EveryPasteOfAnOddFileSaysOneThingAtMost) {
  main_->MessageTable = {{0x30710, "nothing stored"}, {0x4F000, "damaged"}};
  auto record = [](std::int16_t kind, std::initializer_list<double> body) {
    platform::BinaryWriter w;
    ElementHeader h;
    h.Kind = kind;
    h.Length[0] = 1;
    h.Write(w);
    w.WriteCString("s");
    for (double d : body) w.WriteDouble(d);
    return w.data();
  };
  std::string unknowns;
  for (int i = 0; i < 50; ++i) unknowns += record(static_cast<std::int16_t>(8 + 256 * (i % 2)), {});
  const std::string line = record(EK_LINE, {0, 0, 5, 5});
  const struct {
    const char* name;
    std::string bytes;
    int pasted;
    const char* message;  // nullptr: none
  } cases[] = {
      {"empty file", "", 0, nullptr},  // pastes nothing, without a word
      {"only unknown kinds", unknowns, 0, "ClipBord Read Erroe... Count : 50 Lines : 1"},
      {"unknown kinds around a line", unknowns + line + unknowns, 1,
       "ClipBord Read Erroe... Count : 100 Lines : 1"},
      {"unknown kinds, then a cut record", unknowns + line.substr(0, 30), 0, "DERO8.DAT\ndamaged"},
      {"a sound line", line, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    responder().shown.clear();
    Put(ClipboardFilePath(), c.bytes);
    auto w = NewWindow();
    EXPECT_EQ(c.pasted, PasteClipboardFile(*w, 0, 0));
    EXPECT_EQ(c.pasted, w->ElementCount);
    if (!c.message) {
      EXPECT_TRUE(responder().shown.empty());
      continue;
    }
    ASSERT_EQ(1u, responder().shown.size());
    EXPECT_EQ(c.message, responder().shown[0].text);
  }

  // The page clipboard: unknown kinds are told once and not kept.
  doc().AddLine(1, 0, 1, 0, 0, 5, 5, 0);
  ASSERT_EQ(1, WritePageClipboardFile(doc()));
  Put(PageClipboardFilePath(), Bytes(PageClipboardFilePath()) + unknowns);
  responder().shown.clear();
  auto w = NewWindow();
  ASSERT_EQ(1, ReadPageClipboardFile(*w));
  EXPECT_EQ(1, w->ElementCount);
  ASSERT_EQ(1u, responder().shown.size());
  EXPECT_EQ("RA8 Read Erroe... Count : 50 Lines : 2", responder().shown[0].text);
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
