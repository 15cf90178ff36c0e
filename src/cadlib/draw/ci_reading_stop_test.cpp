// A reading asked to stop from its progress notification: the DXF and DWG
// readers end at the next entity (the DWF readers, tested beside their
// parsers, at the next opcode) and the drawing keeps, completes and draws
// what was read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cadlib/draw/ci_device.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/dxf/ci_dxf_reader.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

// The handles of the model space's entities, in their order.
std::vector<uint64_t> StopTestModelHandles(const TciCADImage& image) {
  std::vector<uint64_t> handles;
  TciDXFLayout* model = image.Converter()->GetLayout(0);
  TciDXFBlock* block = model ? model->GetPaperSpaceBlock() : nullptr;
  for (int i = 0; block && i < block->GetCount(); ++i) handles.push_back(block->GetEntity(i)->GetHandle());
  return handles;
}

// The entities of every block, the spaces' blocks among them.
int StopTestEntityCount(const TciCADImage& image) {
  int n = 0;
  TciDXFSection* blocks = image.Converter()->Blocks();
  for (int i = 0; blocks && i < blocks->GetCount(); ++i) n += blocks->GetEntity(i)->GetCount();
  return n;
}

// Loads the file; once the reading has come `stopAt` percent of the way, the
// progress notification asks it to stop (never with a negative `stopAt`).
std::unique_ptr<TciCADImage> StopTestLoad(const fs::path& file, int stopAt, int* asked = nullptr) {
  auto image = CreateCADImageFor(file.string());
  uint32_t tick = 0;
  // Every running notification passes (the ticks move a window each time).
  image->TickCount = [&tick] { return tick += 256; };
  int stops = 0;
  image->OnProgress = [&](TciCADImage& sender, TciProgressStage stage, int percent, const std::string&) {
    if (stage == psRunning && stopAt >= 0 && percent >= stopAt && stops == 0) {
      ++stops;
      sender.StopLoading();
    }
  };
  image->LoadFromFile(file.string());
  image->OnProgress = nullptr;
  image->TickCount = nullptr;
  if (asked) *asked = stops;
  return image;
}

TEST(ReadingStop, AStopAskedWhileReadingKeepsTheEntitiesReadAndTheDrawingIsUsable) {
  const fs::path corpus = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf";
  // The DWG reader decodes its objects in the first half of its reading and
  // reads their groups in the second: a stop at 10 % ends the decoding, one
  // at 75 % the reading of the groups. Most of 2000/TS1.dwg's groups are
  // the embedded bytes of its OLE frame, its last entity: its stop comes
  // just after the reading of the groups has begun.
  // A file without a draw-order table keeps the model's entities in the
  // order they were read, so those kept are the first ones; with one, the
  // order of the whole reading is the table's.
  struct Case {
    const char* file;
    int stopAt;
    bool prefix;
  } const cases[] = {
      {"example_r13.dxf", 30, true},   {"example_2000.dxf", 15, false}, {"example_r13.dwg", 10, false},  
      {"example_r13.dwg", 75, false},  {"2000/TS1.dwg", 52, false},
  };
  int checked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " stopped at " + std::to_string(c.stopAt) + " %");
    const fs::path file = corpus / c.file;
    if (!fs::exists(file)) continue;
    ++checked;
    std::unique_ptr<TciCADImage> full = StopTestLoad(file, -1);
    const std::vector<uint64_t> whole = StopTestModelHandles(*full);
    const int wholeCount = StopTestEntityCount(*full);
    ASSERT_GT(whole.size(), 20u);

    int asked = 0;
    std::unique_ptr<TciCADImage> image = StopTestLoad(file, c.stopAt, &asked);
    ASSERT_EQ(asked, 1) << "the reading told its progress";
    const std::vector<uint64_t> kept = StopTestModelHandles(*image);
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(StopTestEntityCount(*image), wholeCount) << "the reading went on to the end";
    EXPECT_LE(kept.size(), whole.size());
    EXPECT_FALSE(image->CutShort) << "a stopped reading is not a damaged file";
    EXPECT_TRUE(image->Converter()->StopRequested());
    EXPECT_EQ(image->Converter()->Status, stDefault);
    if (c.prefix) {
      EXPECT_TRUE(std::equal(kept.begin(), kept.end(), whole.begin())) << "not the entities read first";
    }
    for (uint64_t h : kept) EXPECT_NE(std::find(whole.begin(), whole.end(), h), whole.end()) << h;
    // What was kept is a drawing: it has extents and draws something.
    TciCADPicture pic(*image);
    EXPECT_FALSE(IsBadRect(pic.LayoutBox()));
    TciRasterDevice device(200, 150);
    pic.DrawFitted(device);
    int ink = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) ink += device.GetPixel(x, y) != device.GetPixel(0, 0);
    EXPECT_GT(ink, 0);

    // The request ends with that reading: the next one reads the whole file.
    image->LoadFromFile(file.string());
    EXPECT_EQ(StopTestModelHandles(*image).size(), whole.size());
    EXPECT_FALSE(image->Converter()->StopRequested());
  }
  if (checked == 0) GTEST_SKIP() << "no DXF/DWG samples in ../shared/testdata/dwg-dxf";
}

TEST(ReadingStop, AStopAskedAtTheStartReadsNothingAndLeavesAnEmptyDrawing) {
  // Lines made here; the stop comes with the starting notification.
  std::string dxf = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 10; ++i) dxf += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n1\n21\n1\n";
  dxf += "0\nENDSEC\n0\nEOF\n";
  TciCADdxfImage image;
  image.OnProgress = [](TciCADImage& sender, TciProgressStage stage, int, const std::string&) {
    if (stage == psStarting) sender.StopLoading();
  };
  image.LoadFromStream(dxf);
  EXPECT_TRUE(StopTestModelHandles(image).empty());
  EXPECT_FALSE(image.CutShort);
  EXPECT_GE(image.Converter()->LayoutsCount(), 1);
  // Without the stop the same text gives its ten lines.
  image.OnProgress = nullptr;
  image.LoadFromStream(dxf);
  EXPECT_EQ(StopTestModelHandles(image).size(), 10u);
}

}  // namespace
}  // namespace cadlib
