// Symbols expanded from symbol files written by the tests into a folder of
// their own, which the settings name as the symbol folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include <unistd.h>

#include "document/geometry.h"
#include "render/element_expansions.h"
#include "render/expansion_test_support.h"
#include "render/file_cache.h"
#include "render/screen_pen.h"
#include "shell/dialogs/config_dlg.h"
#include "support/scratch_folder.h"

namespace qz::testing {
namespace {

// The bytes of a symbol file, built record by record.
class SymbolBytes {
 public:
  explicit SymbolBytes(const char* magic = "QZSYMBOL V7") { bytes_.assign(magic, magic + 12); }

  SymbolBytes& Record(int kind, int colour, int lineType, int width, std::array<double, 5> d,
                      int textLength = 0, int style = 0) {
    bytes_.push_back(static_cast<char>(kind));
    bytes_.push_back(static_cast<char>(colour));
    bytes_.push_back(static_cast<char>(lineType));
    bytes_.push_back(static_cast<char>(width));
    bytes_.push_back(static_cast<char>(textLength & 0xff));
    bytes_.push_back(static_cast<char>((textLength >> 8) & 0xff));
    bytes_.push_back(static_cast<char>(style));
    bytes_.push_back(0);
    for (double v : d) {
      char b[8];
      std::memcpy(b, &v, 8);  // the build machine is little-endian
      bytes_.insert(bytes_.end(), b, b + 8);
    }
    return *this;
  }
  SymbolBytes& Text(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    return *this;
  }
  SymbolBytes& Raw(const std::string& raw) {
    bytes_.insert(bytes_.end(), raw.begin(), raw.end());
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class SymbolExpansionTest : public ExpansionTest {
 protected:
  SymbolExpansionTest() {
    folder_ = scratch_.path();
    config_ = std::make_unique<TConfigDlg>();
    config_->SymbolFolder = folder_.string();
    config_->ArrowLen = 2.5;
    config_->ArrowWidth = 1.0;
    config_->DimCharSize = 3.2;
    ConfigDlg = config_.get();
    ScaleDimSettings(window, 1.0);
    ClearFileCache();
  }
  ~SymbolExpansionTest() override {
    ConfigDlg = nullptr;
    ClearFileCache();
  }

  void Write(const std::string& name, const SymbolBytes& s) {
    std::ofstream(folder_ / name, std::ios::binary) << s.Bytes();
  }
  std::string PathText(const std::string& name) const { return folder_.string() + "\\" + name; }

  ScratchFolder scratch_{"symbols"};
  std::filesystem::path folder_;
  std::unique_ptr<TConfigDlg> config_;
};

TEST_F(SymbolExpansionTest, FileWithOnlyTheMagicIsEmpty) {
  Write("EMPTY.QS7", SymbolBytes());
  ExpandSymbol(window, 0, 0, 0, 1, "EMPTY.QS7", false);
  EXPECT_EQ(DrawBufCount(window), 0);
}

TEST_F(SymbolExpansionTest, MissingFileShowsItsPathAsOneText) {
  ExpandSymbol(window, 10, 20, 1.0, 2, "NONE.QS7", false);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"X 10,20 0 3.2 " + PathText("NONE.QS7")}));
}

TEST_F(SymbolExpansionTest, NameThatLeavesTheFolderIsNotRead) {
  std::filesystem::create_directories(folder_ / "sub");
  Write("OUT.QS7", SymbolBytes().Record(1, 2, 0, 1, {0, 0, 10, 0, 0}));
  ExpandSymbol(window, 0, 0, 0, 1, "sub/../../" + folder_.filename().string() + "/OUT.QS7", false);
  ASSERT_EQ(DrawBufCount(window), 1);
  EXPECT_EQ(DrawBufEntry(window, 0).Kind, DB_TEXT);
}

TEST_F(SymbolExpansionTest, WrongMagicLeavesTheListEmptyAndWritesThePathOnTheCanvas) {
  Write("OLD.QS7", SymbolBytes("QZSYMBOL V1").Record(1, 2, 0, 1, {0, 0, 10, 0, 0}));
  canvas.Clear();
  ExpandSymbol(window, 0, 0, 0, 1, "OLD.QS7", false);
  EXPECT_EQ(DrawBufCount(window), 0);
  EXPECT_FALSE(canvas.Calls().empty());
}

TEST_F(SymbolExpansionTest, UnturnedSymbolScalesAndMovesAndKeepsArcAnglesAsStored) {
  Write("S.QS7", SymbolBytes()
                     .Record(1, 2, 0, 1, {0, 0, 10, 0, 0})
                     .Record(2, 2, 0, 1, {1, 1, 3, 0, kTwoPi})
                     .Record(3, 2, 0, 1, {0, 0, 5, 5.0, 7.0}));
  ExpandSymbol(window, 100, 50, 0, 2, "S.QS7", false);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 100,50 120,50", "C 102,52 6",
                                                 "A 100,50 10 5 7"}));
}

TEST_F(SymbolExpansionTest, TurnedSymbolRotatesAboutTheOriginAndBringsArcsBackOnce) {
  Write("S.QS7", SymbolBytes()
                     .Record(1, 2, 0, 1, {0, 0, 10, 0, 0})
                     .Record(3, 2, 0, 1, {10, 0, 5, 5.0, 7.0})
                     .Record(3, 2, 0, 1, {0, 0, 5, -7.0, -6.5}));
  ExpandSymbol(window, 100, 50, kHalfPi, 2, "S.QS7", false);
  // 7 + pi/2 passes 2 pi: both angles lose a turn. -7 + pi/2 stays as it is
  // (neither below -2 pi nor past 2 pi).
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 100,50 100,70", "A 100,70 10 0.2876 2.2876",
                                                 "A 100,50 10 -5.4292 -4.9292"}));
}

TEST_F(SymbolExpansionTest, TextsTakeTheSymbolScaleOverThePageScale) {
  Write("T.QS7", SymbolBytes()
                     .Record(32, 2, 0, 0, {1, 0, 0.5, 3, 0}, 2, 1)
                     .Text("AB")
                     .Record(32, 2, 0, 0, {0, 0, 0, 3, 0}, 0)  // empty: nothing follows
                     .Record(1, 2, 0, 1, {0, 0, 1, 0, 0}));
  window.Pages[0].DimScale = 4;
  ExpandSymbol(window, 0, 0, kHalfPi, 2, "T.QS7", false);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"X 0,2 2.0708 1.5 AB /", "L 0,0 0,2"}));
}

TEST_F(SymbolExpansionTest, OverlongTextIsCutAndTheNextRecordStillRead) {
  const std::string text(300, 'x');
  Write("LONG.QS7", SymbolBytes()
                        .Record(32, 2, 0, 0, {0, 0, 0, 3, 0}, 300)
                        .Text(text)
                        .Record(1, 2, 0, 1, {0, 0, 1, 0, 0}));
  ExpandSymbol(window, 0, 0, 0, 1, "LONG.QS7", false);
  ASSERT_EQ(DrawBufCount(window), 2);
  EXPECT_EQ(DrawBufEntry(window, 0).Text, std::string(255, 'x'));
  EXPECT_EQ(Describe(DrawBufEntry(window, 1)), "L 0,0 1,0");
}

TEST_F(SymbolExpansionTest, ShortLastRecordOrTextEndsTheSymbol) {
  Write("CUT.QS7", SymbolBytes()
                       .Record(1, 2, 0, 1, {0, 0, 1, 0, 0})
                       .Record(32, 2, 0, 0, {0, 0, 0, 3, 0}, 10)
                       .Raw("abc"));
  ExpandSymbol(window, 0, 0, 0, 1, "CUT.QS7", false);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 0,0 1,0"}));
  Write("CUT2.QS7", SymbolBytes().Record(1, 2, 0, 1, {0, 0, 1, 0, 0}).Raw(std::string(47, '\0')));
  ExpandSymbol(window, 0, 0, 0, 1, "CUT2.QS7", false);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 0,0 1,0"}));
}

TEST_F(SymbolExpansionTest, DamagedPlacementOrRecordsStillFinishOnTheScreen) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Write("BAD.QS7", SymbolBytes()
                       .Record(1, 2, 0, 1, {0, 0, 10, 0, 0})
                       .Record(2, 2, 0, 1, {0, 0, inf, 0, 0})
                       .Record(3, 2, 0, 1, {0, 0, 5, -inf, inf})
                       .Record(3, 2, 0, 1, {0, 0, 5, 0, 1e300})
                       .Record(32, 2, 0, 0, {0, 0, nan, inf, 0}, 2)
                       .Text("AB"));
  for (double angle : {0.0, 0.5, nan, inf, 1e300}) {
    for (double scale : {1.0, 0.0, -1.0, nan, 1e308}) {
      SCOPED_TRACE(std::to_string(angle) + " " + std::to_string(scale));
      ExpandSymbol(window, 0, 0, angle, scale, "BAD.QS7", false);
      EXPECT_EQ(DrawBufCount(window), 5);
      FlushDrawBuf(window);
      canvas.Clear();
    }
  }
}

TEST_F(SymbolExpansionTest, RecordPensReachTheListAsStoredWhateverTheScreenShows) {
  // Thin display narrows lines on the screen only: printing and PDF read
  // the widths from the list. A construction-line record keeps its pen too.
  Write("W.QS7", SymbolBytes()
                     .Record(1, 4, 1, 3, {0, 0, 1, 0, 0})
                     .Record(1, 5, 6, 2, {0, 0, 0, 1, 0}));
  MainScreenSwitches().ThinDisplay = true;
  SetDrawPen(window, 3, 0, 1);
  ExpandSymbol(window, 0, 0, 0, 1, "W.QS7", false);
  MainScreenSwitches().ThinDisplay = false;
  ASSERT_EQ(DrawBufCount(window), 2);
  const tgDrawBuf& a = DrawBufEntry(window, 0);
  const tgDrawBuf& b = DrawBufEntry(window, 1);
  EXPECT_EQ(std::vector<int>({a.Color, a.LineType, a.Width, b.Color, b.LineType, b.Width}),
            std::vector<int>({4, 1, 3, 5, 6, 2}));
}

struct PenCase {
  const char* name;
  int callerColour;
  bool keepPen;
  int expected[2];  // colour of each of the two entries
};

class SymbolPenTest : public SymbolExpansionTest, public ::testing::WithParamInterface<PenCase> {};

TEST_P(SymbolPenTest, RecordColoursUnlessTheCallerColourStays) {
  Write("P.QS7", SymbolBytes()
                     .Record(1, 4, 1, 2, {0, 0, 1, 0, 0})
                     .Record(1, 9, 3, 1, {0, 0, 0, 1, 0}));
  SetDrawPen(window, GetParam().callerColour, 0, 1);
  ExpandSymbol(window, 0, 0, 0, 1, "P.QS7", GetParam().keepPen);
  ASSERT_EQ(DrawBufCount(window), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(DrawBufEntry(window, i).Color, GetParam().expected[i]);
  // Line type and width always come from the records.
  EXPECT_EQ(DrawBufEntry(window, 0).LineType, 1);
  EXPECT_EQ(DrawBufEntry(window, 0).Width, 2);
  EXPECT_EQ(DrawBufEntry(window, 1).LineType, 3);
  EXPECT_EQ(DrawBufEntry(window, 1).Width, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pens, SymbolPenTest,
    ::testing::Values(PenCase{"element_pen", 3, false, {4, 9}},
                      PenCase{"erasing", 17, false, {17, 17}},
                      PenCase{"trapped", 20, false, {20, 20}},
                      PenCase{"hit", 21, false, {21, 21}},
                      PenCase{"other_page", 23, false, {23, 23}},
                      PenCase{"preview_keeps_pen", 22, true, {22, 22}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qz::testing
