// Dialog filters, export formats, unique file names, picture sizes and the
// printer paper table.
#include "cadlib/base/ci_papers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "cadlib/base/ci_text.h"
#include "cadlib/base/ci_vector.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/recording_canvas.h"
#include "platform/region.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

TEST(CiPapers, DialogFiltersBothWays) {
  const std::string filter = "Drawings|*.dwg;*.dxf;*.DWG|All|*.*|Bare|";
  TciFilterList list;
  ParseDialogFilter(filter, &list);
  ASSERT_EQ(list.size(), 3u);
  // Duplicates ignoring case dropped, sorted, positions kept.
  ASSERT_EQ(list[0].Patterns.size(), 2u);
  EXPECT_EQ(list[0].Patterns[0].first, ".dwg");
  EXPECT_EQ(list[0].Patterns[1].second, 1);
  EXPECT_EQ(GetFilterFromList(list, 1), "|Drawings|*.dwg;*.dxf");
  EXPECT_EQ(GetFilterFromList(list, 3), "|Bare|*");
  EXPECT_EQ(GetFilterFromList(list, 4), "");
  EXPECT_EQ(BuildDialogFilter(&list), "Drawings|*.dwg;*.dxf|All|*.*|Bare|*");
  EXPECT_EQ(GetFilterIndexByExt(filter, ".DXF"), 1);
  EXPECT_EQ(GetFilterIndexByExt(filter, ".pdf"), 0);
  EXPECT_EQ(GetFilter(filter, 2), "|All|*.*");
  EXPECT_EQ(BuildDialogFilter(nullptr), "");
  ParseDialogFilter(filter, nullptr);  // nothing to fill
  ClearFilterList(&list);
  EXPECT_TRUE(list.empty());
}

TEST(CiPapers, ExportFormatsAndExtensions) {
  const std::pair<const char*, TciExportFormat> rows[] = {
      {".JPEG", efJpeg}, {".jpg", efJpg}, {".Tiff", efTiff}, {".hpgl2", efHpgl2}, {".dwg", efDwg}, {".xyz", efAuto}, {"", efAuto}};
  for (const auto& [ext, f] : rows) EXPECT_EQ(GetExportFormat(ext), f) << ext;
  EXPECT_EQ(GetExportExt(efTiff), ".tiff");
  EXPECT_EQ(GetExportExt(efBitmap), ".bmp");
  EXPECT_EQ(GetExportExt(efAuto), "");
}

TEST(CiPapers, UniqueNamesAndWritableFolders) {
  const fs::path dir = fs::temp_directory_path() / ("qz_papers_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string name = (dir / "drawing.dxf").string();
  EXPECT_EQ(GetUniqFileName(name), name);
  std::ofstream(name) << "x";
  EXPECT_EQ(GetUniqFileName(name), (dir / "drawing (1).dxf").string());
  std::ofstream((dir / "drawing (1).dxf").string()) << "x";
  EXPECT_EQ(GetUniqFileName(name), (dir / "drawing (2).dxf").string());
  fs::remove_all(dir);
}

TEST(CiPapers, SizesAndBlocks) {
  int w = 0, h = 0;
  SetMaxMetafileExtents(50, 100, w, h, 0);
  EXPECT_EQ(w, 50000);
  EXPECT_EQ(h, 100000);
  SetMaxMetafileExtents(0, 10, w, h, 1000);  // a zero side counts as 1
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 1000);
  int a = 300, b = 200;
  EXPECT_FALSE(CheckMaxSize(a, b, 500));
  EXPECT_EQ(a, 300);
  EXPECT_TRUE(CheckMaxSize(a, b, 150));
  EXPECT_EQ(a, 150);
  EXPECT_EQ(b, 100);
  double x = 10, y = 10;  // equal: the first counts as the smaller
  SetMaxSize(x, y, 20);
  EXPECT_DOUBLE_EQ(x, 20);
  EXPECT_DOUBLE_EQ(y, 20);
  TPoint last, block;
  GetCountBlocksForOLEExport(4000, 4000, pf24bit, last, block);
  EXPECT_EQ(block.X, 1333);
  EXPECT_EQ(block.Y, 1333);
  EXPECT_EQ(last.X, 3);
  EXPECT_EQ(last.Y, 3);
  GetCountBlocksForOLEExport(100, 100, pf24bit, last, block);  // one block
  EXPECT_EQ(block.X, 100);
  EXPECT_EQ(last.X, 0);
  EXPECT_EQ(GetPixelFormat(24), pf24bit);
  EXPECT_EQ(GetPixelFormat(7), pfCustom);
  EXPECT_EQ(GetPixelSize(pf15bit), 16);
  EXPECT_EQ(GetPixelSize(pfDevice), 1);
  EXPECT_TRUE(CheckExportOLEAsMetafile(0x6FFFFF));
  EXPECT_FALSE(CheckExportOLEAsMetafile(0x700000));
}

TEST(CiPapers, PicturesFromMemoryGoThroughAFileThatIsDeletedAgain) {
  const fs::path sample = fs::path(QZ_SHARED_TESTDATA) / "images/bmp/bmpsuite-good/pal8.bmp";
  if (!fs::exists(sample)) GTEST_SKIP() << "outside test files missing";
  std::ifstream in(sample, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  platform::Bitmap direct;
  ASSERT_TRUE(direct.LoadFromFile(sample));

  const fs::path dir = fs::temp_directory_path() / ("qz_pictures_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "picture.bmp").string();
  std::unique_ptr<platform::Bitmap> read = OpenPictureByMemmoryStream(bytes, file);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Width(), direct.Width());
  EXPECT_EQ(read->Height(), direct.Height());
  EXPECT_EQ(read->GetPixel(5, 7), direct.GetPixel(5, 7));
  EXPECT_EQ(GetGraphicPixelFormat(*read), GetGraphicPixelFormat(direct));
  EXPECT_FALSE(fs::exists(file));
  // Cut bytes, and a folder that cannot be written: nil, no file left.
  const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 60);
  EXPECT_EQ(OpenPictureByMemmoryStream(cut, file), nullptr);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(OpenPictureByMemmoryStream(bytes, (dir / "missing" / "p.bmp").string()), nullptr);
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}

TEST(CiPapers, PaperTableAndFitScale) {
  TFRect box;
  box.Left = 0, box.Right = 100, box.Top = 50, box.Bottom = 0;
  std::string name;
  TF2DRect margins;
  // The table starts empty: A4 with the default margins.
  if (GetDefaultPrinterPapers().empty()) {
    const TF2DPoint s = GetPrinterActualPaperSize(box, name, &margins);
    EXPECT_DOUBLE_EQ(s.X, 210);
    EXPECT_DOUBLE_EQ(s.Y, 297);
    EXPECT_EQ(name, "A4");
    EXPECT_DOUBLE_EQ(margins.Left, 3.2);
  }
  TPaperFormat a3{"A3", 2970, 4200, {5, 5, 5, 5}};
  AddPrinterPaperSize(a3);
  TPaperFormat again{"a3", 1, 1, {}};
  AddPrinterPaperSize(again);  // the name is there: the old record stays
  TPaperFormat card{"Card", 1000, 500, {1, 1, 1, 1}};
  AddPrinterPaperSize(card);
  const TciPaperList& papers = GetDefaultPrinterPapers();
  const int i = FindPaperIndex(papers, "A3", {0, 0}, false);
  ASSERT_GE(i, 0);
  EXPECT_EQ(papers[std::size_t(i)].Width, 2970);
  EXPECT_EQ(FindPaperIndexBySizes(papers, {420.5, 297.4}, false), -1);
  EXPECT_EQ(FindPaperIndexBySizes(papers, {420.5, 297.4}, true), i);
  // A box of the card's size finds the card.
  const TF2DPoint s = GetPrinterActualPaperSize(box, name, &margins);
  EXPECT_EQ(name, "Card");
  EXPECT_DOUBLE_EQ(s.X, 100);
  EXPECT_DOUBLE_EQ(margins.Top, 1);

  const TF2DPoint k = CalcFitScale(box, {0, 0, 0, 0}, {210, 297}, false, true);
  EXPECT_DOUBLE_EQ(k.X, 1);
  EXPECT_DOUBLE_EQ(k.Y, 100.0 / 210);
  const TF2DPoint r = CalcFitScale(box, {5, 5, 5, 5}, {210, 297}, true, false);
  EXPECT_DOUBLE_EQ(r.Y, 25.4 / std::min(287.0 / 100, 200.0 / 50));
  const TF2DPoint o = GetPaperImageOriginPoint(false, ptDrawingExtents, box);
  EXPECT_DOUBLE_EQ(o.X, 0);
  TFRect moved = box;
  moved.Left = 10, moved.Bottom = -4;
  EXPECT_DOUBLE_EQ(GetPaperImageOriginPoint(true, ptDrawingExtents, moved).Y, 4);
  EXPECT_DOUBLE_EQ(GetPaperImageOriginPoint(true, ptLayoutInformation, moved).X, 0);
}


TEST(CiPapers, WriteAccessAndPicturesThroughTheTemporaryFolder) {
  const fs::path dir = fs::temp_directory_path() / ("qz_access_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  EXPECT_TRUE(HasAccessByWrite(dir.string()));
  EXPECT_TRUE(fs::is_empty(dir)) << "the test file is deleted";
  EXPECT_FALSE(HasAccessByWrite((dir / "missing").string()));
  EXPECT_FALSE(HasAccessByWrite(""));
  fs::remove_all(dir);
  ciNOP();

  const fs::path sample = fs::path(QZ_SHARED_TESTDATA) / "images/bmp/bmpsuite-good/pal8.bmp";
  if (!fs::exists(sample)) GTEST_SKIP() << "outside test files missing";
  std::ifstream in(sample, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string prefix = "qz_safe_" + std::to_string(::getpid()) + "_";
  std::unique_ptr<platform::Bitmap> read = OpenPictureByMemmoryStreamSafe(bytes, prefix, "bmp");
  ASSERT_NE(read, nullptr);
  platform::Bitmap direct;
  ASSERT_TRUE(direct.LoadFromFile(sample));
  EXPECT_EQ(read->Width(), direct.Width());
  EXPECT_EQ(read->GetPixel(3, 4), direct.GetPixel(3, 4));
  for (const auto& entry : fs::directory_iterator(GetTempDir()))
    EXPECT_NE(entry.path().filename().string().rfind(prefix, 0), 0u) << "left behind: " << entry.path();
}

// A name another program could guess is a name it could place a link under:
// the test folder's file and the picture's file are new files of their own,
// never written through a link found in the folder.
TEST(CiPapers, TemporaryFilesAreNeverWrittenThroughALinkInTheFolder) {
  const fs::path dir = fs::temp_directory_path() / ("qz_links_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{dir};
  const fs::path target = dir / "target";
  fs::create_symlink(target, dir / "testfile.tmp");
  EXPECT_TRUE(HasAccessByWrite(dir.string()));
  EXPECT_FALSE(fs::exists(target)) << "written through the link";

  const fs::path sample = fs::path(QZ_SHARED_TESTDATA) / "images/bmp/bmpsuite-good/pal8.bmp";
  if (!fs::exists(sample)) GTEST_SKIP() << "outside test files missing";
  std::ifstream in(sample, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Links under every name the bytes' address could give.
  const std::string prefix = "qz_link_" + std::to_string(::getpid()) + "_";
  char id[32];
  std::snprintf(id, sizeof id, "%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(bytes.data())));
  const fs::path planted = fs::path(GetTempDir()) / (prefix + id + ".bmp");
  fs::create_symlink(target, planted);
  std::unique_ptr<platform::Bitmap> read = OpenPictureByMemmoryStreamSafe(bytes, prefix, "bmp");
  std::error_code ec;
  fs::remove(planted, ec);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Width(), 127);
  EXPECT_FALSE(fs::exists(target)) << "written through the link";
  for (const auto& entry : fs::directory_iterator(GetTempDir()))
    EXPECT_NE(entry.path().filename().string().rfind(prefix, 0), 0u) << "left behind: " << entry.path();
}

TEST(CiPapers, KeyboardStateHasTheKeysTheButtonsAndTheDoubleClickOfTheMessage) {
  struct Restore {
    ~Restore() {
      platform::Application::SetHeadlessKeyboardState(0);
      platform::Application::SetHeadlessButtonState(0);
    }
  } restore;
  using namespace platform;
  const struct {
    const char* name;
    ShiftState keys, buttons;
    uint32_t message;
    ShiftState want;
  } rows[] = {
      {"nothing held, a mouse move", 0, 0, 0x0200, 0},
      {"Shift and Ctrl with the left button down", ssShift | ssCtrl, ssLeft, 0x0201, ssShift | ssCtrl | ssLeft},
      {"Alt, a left double-click", ssAlt, ssLeft, ciWM_LBUTTONDBLCLK, ssAlt | ssLeft | ssDouble},
      {"a right double-click", 0, ssRight, ciWM_RBUTTONDBLCLK, ssRight | ssDouble},
      {"a middle double-click", 0, ssMiddle, ciWM_MBUTTONDBLCLK, ssMiddle | ssDouble},
      {"two buttons, a key message", ssCtrl, ssLeft | ssRight, 0x0100, ssCtrl | ssLeft | ssRight},
  };
  for (const auto& r : rows) {
    Application::SetHeadlessKeyboardState(r.keys);
    Application::SetHeadlessButtonState(r.buttons);
    EXPECT_EQ(GetciKeyBoardState(r.message), r.want) << r.name;
  }
}

// A canvas whose logical origin lies at a device point of its own.
class OffsetOriginCanvas : public platform::RecordingCanvas {
 public:
  explicit OffsetOriginCanvas(platform::TPoint origin) : origin_(origin) {}
  platform::TPoint LogicalToDevice(platform::TPoint p) const override {
    return {p.x + origin_.x, p.y + origin_.y};
  }

 private:
  platform::TPoint origin_;
};

TEST(CiPapers, ARegionIsMovedByTheDevicePositionOfTheCanvassOrigin) {
  using platform::RegionKind;
  platform::Region l;
  l.Add({0, 0, 10, 5});
  l.Add({0, 5, 5, 10});
  // A canvas drawing in device pixels leaves the region where it is.
  platform::RecordingCanvas plain;
  EXPECT_EQ(ciOffsetRgn(plain, l), RegionKind::Complex);
  EXPECT_EQ(l.Bounds().Left, 0);
  EXPECT_EQ(l.Bounds().Top, 0);
  OffsetOriginCanvas moved({30, -4});
  EXPECT_EQ(ciOffsetRgn(moved, l), RegionKind::Complex);
  EXPECT_EQ(l.Bounds().Left, 30);
  EXPECT_EQ(l.Bounds().Top, -4);
  EXPECT_TRUE(l.Contains({34, 5}));
  platform::Region one({2, 2, 6, 6});
  EXPECT_EQ(ciOffsetRgn(moved, one), RegionKind::Simple);
  EXPECT_EQ(one.Bounds().Right, 36);
  platform::Region none;
  EXPECT_EQ(ciOffsetRgn(moved, none), RegionKind::Null);
}

}  // namespace
}  // namespace cadlib
