#include "commands/draw/symbol_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "commands/draw/draw_test_fixture.h"
#include "files/symbol_file.h"
#include "render/file_cache.h"
#include "shell/dialogs/config_dlg.h"

namespace qz {
namespace {

using testing::DrawTest;

// The bytes of a symbol file, record by record as the format lays them out.
class SymbolBytes {
 public:
  explicit SymbolBytes(const char* magic = "QZSYMBOL V7") { bytes_.assign(magic, magic + 12); }
  SymbolBytes& Record(int kind, int colour, std::array<double, 5> d, const std::string& text = "") {
    const int length = static_cast<int>(text.size());
    const char head[8] = {static_cast<char>(kind), static_cast<char>(colour), 1, 2,
                          static_cast<char>(length & 0xff), static_cast<char>(length >> 8), 0, 0};
    bytes_.append(head, 8);
    for (double v : d) bytes_.append(reinterpret_cast<const char*>(&v), 8);  // little-endian
    if (kind == 32 && length >= 1) bytes_ += text + '\0';
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class Symbols : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    testing::LoadLanguageTexts(MainForm->MessageTable, "draw-symbols");
    folder_ = std::filesystem::temp_directory_path() /
              ("qz_place_symbols_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    config_->SymbolFolder = folder_.string();
    ClearFileCache();
    SymbolPlaceAngle() = 0;
    SymbolScale() = 1;
    SymbolRotation() = 0;
    // A 10-long line along x, a circle of radius 2 at (5, 0), a quarter arc and a text.
    Write("BOLT.QS7", SymbolBytes()
                          .Record(1, 3, {0, 0, 10, 0, 0})
                          .Record(2, 4, {5, 0, 2, 0, 6.283185307179586})
                          .Record(3, 5, {0, 0, 4, 0, M_PI / 2})
                          .Record(32, 6, {1, 1, 0, 2.5, 0}, "M6")
                          .Record(32, 6, {1, 1, 0, 2.5, 0}));  // no text: skipped
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    ClearFileCache();
    DrawTest::TearDown();
  }
  void Write(const std::string& name, const SymbolBytes& s) { WriteRaw(name, s.Bytes()); }
  void WriteRaw(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  void TypeText(const std::string& text) {
    doc().InputText = text;
    CommandStep(doc(), CE_VALUE);
  }
  // Places BOLT at (x, y) with the typed angle and cancels.
  int Place(double x, double y, double angle = 0) {
    Start(3000);
    TypeText("BOLT");
    Number(angle);
    Click(x, y);
    Start(3000);
    return Count() - 1;
  }
  std::filesystem::path folder_;
};

TEST_F(Symbols, PlacedByTypedNameAndAngleUntilCancelled) {
  Start(3000);
  EXPECT_EQ(Prompt(), "配置シンボル名を入力して下さい");
  TypeText("BOLT");
  EXPECT_EQ(Prompt(), "配置角度を入力して下さい。（直線引用可）");
  Number(360.5);
  EXPECT_EQ(Messages().back(), "角度設定範囲は ±360.0度です。");
  Number(-360);
  EXPECT_EQ(Prompt(), "配置座標を入力して下さい");
  Click(10, 20);
  Click(30, 40);
  ASSERT_EQ(Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(el(i).Kind, EK_SYMBOL);
    EXPECT_EQ(doc().ElementString(el(i).Str1), "BOLT.QS7");
    EXPECT_NEAR(el(i).Symbol.Angle, -2 * M_PI, 1e-12);
    EXPECT_DOUBLE_EQ(el(i).Symbol.Scale, 1.0);
  }
  EXPECT_DOUBLE_EQ(el(1).Symbol.X, 30);
  EXPECT_EQ(Prompt(), "配置座標を入力して下さい");
  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(1));
  EXPECT_FALSE(doc().IsDeleted(0));
}

TEST_F(Symbols, AngleFromAPickedLineTurnsHalfWhenPickedOnItsRight) {
  const int line = AddLine(0, 0, 0, 10);  // pointing up
  Start(3000);
  TypeText("bolt");  // names are matched without regard to case
  Pick(line, -1, 5);  // left of the line
  EXPECT_NEAR(SymbolPlaceAngle(), M_PI / 2, 1e-12);
  Start(3000);
  TypeText("BOLT");
  Pick(line, 1, 5);
  EXPECT_NEAR(SymbolPlaceAngle(), 3 * M_PI / 2, 1e-12);
}

TEST_F(Symbols, MissingTruncatedAndOtherVersionFilesAreRefused) {
  WriteRaw("SHORT.QS7", "QZSYM");
  Write("OLD.QS7", SymbolBytes("QZSYMBOL V1").Record(1, 0, {0, 0, 1, 1, 0}));
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {{"NONE", "指定シンボルが見つかりません。"},
                        {"SHORT", "シンボルのファイル形式が違います。"},
                        {"OLD", "シンボルのファイル形式が違います。"},
                        {"../x", "指定シンボルが見つかりません。"}};
  for (const Case& c : cases) {
    Start(3000);
    TypeText(c.name);
    EXPECT_EQ(Messages().back(), c.message) << c.name;
    EXPECT_EQ(Step(), 1) << c.name;
  }
  EXPECT_EQ(Count(), 0);

  // Explode refuses them the same way and keeps the symbol.
  const int s = doc().AddSymbol(0, 0, 0, 1, "OLD.QS7", 1);
  Start(3070);
  Pick(s, 0, 0);
  EXPECT_EQ(Messages().back(), "シンボルのファイル形式が違います。");
  el(s).Str1 = doc().AppendString("GONE.QS7");
  Pick(s, 0, 0);
  EXPECT_EQ(Messages().back(), "指定シンボルがオープンできません。");
  EXPECT_EQ(Count(), 1);
  EXPECT_FALSE(doc().IsDeleted(s));
}

TEST_F(Symbols, MovedScaledRotatedAndTurned) {
  const int s = Place(10, 10);
  Start(3010);
  Pick(s, 10, 10);
  Number(1);  // a typed point beeps
  EXPECT_EQ(Prompt(), "移動先座標を入力して下さい");
  Click(50, 60);
  EXPECT_DOUBLE_EQ(el(s).Symbol.X, 50);
  EXPECT_DOUBLE_EQ(el(s).Symbol.Y, 60);

  Start(3020);
  for (double bad : {0.005, 0.0, 150.0}) {
    const int beeps = Beeps();
    Number(bad);
    EXPECT_EQ(Messages().back(), "倍率設定範囲は 0.01～100 倍です。") << bad;
    EXPECT_EQ(Beeps(), beeps + 1) << "one beep with the message, " << bad;
  }
  Number(-2);
  Pick(s, 50, 60);
  EXPECT_DOUBLE_EQ(el(s).Symbol.Scale, 2);
  EXPECT_EQ(Prompt(), "倍率変更シンボルを選択して下さい");

  Start(3030);
  Number(30);
  Pick(s, 50, 60);
  EXPECT_NEAR(el(s).Symbol.Angle, M_PI / 6, 1e-12);

  el(s).Symbol.Angle = 0;
  MainForm->CurrentCommand = 3040;
  Start(3040);
  for (int i = 0; i < 4; ++i) Pick(s, 50, 60);
  EXPECT_EQ(el(s).Symbol.Angle, 0.0);
  Start(3041);
  Pick(s, 50, 60);
  EXPECT_NEAR(el(s).Symbol.Angle, M_PI, 1e-15);
  Pick(s, 50, 60);
  EXPECT_EQ(el(s).Symbol.Angle, 0.0);
  doc().UndoStep();
  EXPECT_NEAR(el(s).Symbol.Angle, M_PI, 1e-15);
}

TEST_F(Symbols, PlacedAtSymbolsOfANameAndReplaced) {
  Write("NUT.QS7", SymbolBytes().Record(2, 1, {0, 0, 3, 0, 6.283185307179586}));
  const int a = Place(0, 0, 45);
  const int b = Place(20, 0);
  el(b).Symbol.Scale = 3;
  el(a).Shown = el(b).Shown = 1;
  Start(3050);
  Pick(a, 0, 0);
  EXPECT_EQ(Prompt(), "配置するシンボル名を入力して下さい");
  TypeText("NONE");
  EXPECT_EQ(Messages().back(), "指定シンボルが検索できません。");
  TypeText("NUT");
  ASSERT_EQ(Count(), 4);
  for (int i : {2, 3}) {
    EXPECT_EQ(doc().ElementString(el(i).Str1), "NUT.QS7");
    EXPECT_EQ(el(i).Symbol.Angle, 0.0);
    EXPECT_EQ(el(i).Symbol.Scale, 1.0);
  }
  EXPECT_DOUBLE_EQ(el(3).Symbol.X, 20);
  doc().UndoStep();  // each placement is a step of its own
  EXPECT_TRUE(doc().IsDeleted(3));
  EXPECT_FALSE(doc().IsDeleted(2));

  Start(3060);
  Pick(b, 20, 0);
  TypeText("NUT");
  EXPECT_EQ(doc().ElementString(el(a).Str1), "NUT.QS7");
  EXPECT_EQ(doc().ElementString(el(b).Str1), "NUT.QS7");
  doc().UndoStep();  // one step for the batch
  EXPECT_EQ(doc().ElementString(el(a).Str1), "BOLT.QS7");
  EXPECT_EQ(doc().ElementString(el(b).Str1), "BOLT.QS7");
}

// Symbol names compare without regard to the case of their letters, but
// the second byte of a double-byte character is no letter: "ア" (0x83 0x41)
// and "ヂ" (0x83 0x61) are two names.
TEST_F(Symbols, ReplaceTellsDoubleByteNamesApartAndIgnoresTheCaseOfLetters) {
  Write("NUT.QS7", SymbolBytes().Record(2, 1, {0, 0, 3, 0, 6.283185307179586}));
  const int a = Place(0, 0), b = Place(20, 0), c = Place(40, 0);
  el(a).Str1 = doc().AppendString("\x83\x41.QS7");
  el(b).Str1 = doc().AppendString("\x83\x61.QS7");
  el(c).Str1 = doc().AppendString("\x83\x41.qs7");
  Start(3060);
  Pick(a, 0, 0);
  TypeText("NUT");
  EXPECT_EQ(doc().ElementString(el(a).Str1), "NUT.QS7");
  EXPECT_EQ(doc().ElementString(el(c).Str1), "NUT.QS7");
  EXPECT_EQ(doc().ElementString(el(b).Str1), "\x83\x61.QS7");
}

TEST_F(Symbols, AtSymbolAndReplaceWantASymbolPickAndAnExistingName) {
  const int bolt = Place(0, 0);
  AddLine(50, 50, 60, 50);
  const int line = Count() - 1;
  for (int command : {3050, 3060}) {
    SCOPED_TRACE(command);
    Start(command);
    const std::string first = Prompt();
    const int beeps = Beeps();
    Pick(line, 55, 50);  // a line is no symbol
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_EQ(Prompt(), first) << "asks again for a symbol";
    Pick(bolt, 0, 0);
    const std::string name = Prompt();
    EXPECT_NE(name, first) << "goes on to the symbol's name";
    const std::size_t messages = Messages().size();
    TypeText("NONE");
    ASSERT_EQ(Messages().size(), messages + 1);
    EXPECT_EQ(Messages().back(), "指定シンボルが検索できません。");
    EXPECT_EQ(Prompt(), name) << "asks again for the name";
  }
  EXPECT_EQ(Count(), line + 1);  // nothing placed or replaced
  EXPECT_EQ(doc().ElementString(el(bolt).Str1), "BOLT.QS7");
}

TEST_F(Symbols, ExplodedIntoItsElementsTurnedAndScaled) {
  doc().Pages[0].DimScale = 2;
  const int s = Place(100, 50, 90);
  el(s).Symbol.Scale = 2;
  Start(3070);
  EXPECT_EQ(Prompt(), "分解するシンボルを選択して下さい");
  Pick(s, 100, 50);
  EXPECT_TRUE(doc().IsDeleted(s));
  ASSERT_EQ(Count(), 5);
  const tgDrawBase& line = el(1);
  EXPECT_EQ(line.Kind, EK_LINE);
  EXPECT_EQ(line.Color, 3);
  EXPECT_NEAR(line.Line.X2, 100, 1e-9);
  EXPECT_NEAR(line.Line.Y2, 70, 1e-9);
  EXPECT_EQ(el(2).Kind, EK_CIRCLE);
  EXPECT_NEAR(el(2).Arc.R, 4, 1e-12);
  EXPECT_NEAR(el(2).Arc.Cy, 60, 1e-9);
  EXPECT_EQ(el(3).Kind, EK_ARC);
  EXPECT_NEAR(el(3).Arc.StartAngle, M_PI / 2, 1e-12);
  EXPECT_NEAR(el(3).Arc.EndAngle, M_PI, 1e-12);
  const tgDrawBase& text = el(4);
  EXPECT_EQ(text.Kind, EK_TEXT);
  EXPECT_EQ(doc().ElementString(text.Str1), "M6");
  EXPECT_NEAR(text.Text.Size, 2.5, 1e-12);  // 2.5 x 2 / dimension scale 2
  EXPECT_NEAR(text.Text.X, 98, 1e-9);
  EXPECT_NEAR(text.Text.Angle, M_PI / 2, 1e-12);
  // The text closes the step of the lines, circles and arcs before it.
  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(1));
  EXPECT_TRUE(doc().IsDeleted(4));
  doc().UndoStep();  // the symbol comes back
  EXPECT_FALSE(doc().IsDeleted(s));
}

TEST_F(Symbols, RegisteredFromAWindowAndExplodedBack) {
  AddLine(10, 10, 20, 10);
  doc().AddArc(0, 0, 1, 15, 15, 3, 0.5, 2.5, 1);
  AddCircle(13, 11, 30);  // surrounds the window: none of its points inside
  AddCircle(30, 12, 5);   // crosses it: registered whole
  doc().AddText(0, 12, 12, 0, 3.5, "", "", 0, 1);  // refused by the adder: nothing
  const int construction = doc().AddLine(0, 6, 1, 10, 20, 20, 20, 1);
  for (int i = 0; i < Count(); ++i) el(i).Shown = 1;
  ASSERT_GE(construction, 0);

  Start(3080);
  EXPECT_EQ(Prompt(), "登録原点を入力して下さい");
  Click(5, 5);  // a free click beeps
  Snap(10, 10);
  Snap(0, 0);
  Snap(0.00001, 0);  // the corners must differ
  EXPECT_EQ(Prompt(), "登録範囲２を入力して下さい");
  responder().QueueDialogText((folder_ / "NEW.QS7").string());
  Snap(27, 22);
  EXPECT_EQ(Prompt(), "登録原点を入力して下さい");
  std::vector<SymbolItem> items;
  ASSERT_TRUE(ReadSymbolFile("NEW.QS7", items));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Kind, EK_LINE);
  EXPECT_DOUBLE_EQ(items[0].D[2], 10);
  EXPECT_EQ(items[1].Kind, EK_ARC);
  EXPECT_EQ(items[2].Kind, EK_CIRCLE);
  EXPECT_DOUBLE_EQ(items[2].D[0], 20);

  // An empty window: the message, and the step stays.
  Start(3080);
  Snap(0, 0);
  Snap(200, 200);
  Snap(210, 210);
  EXPECT_EQ(Messages().back(), "指定範囲に対象要素がありません。");
  EXPECT_EQ(Prompt(), "登録範囲２を入力して下さい");

  // The arc comes back as one arc.
  const int s = doc().AddSymbol(100, 100, 0, 1, "NEW.QS7", 1);
  const int before = Count();
  Start(3070);
  Pick(s, 100, 100);
  ASSERT_EQ(Count(), before + 3);
  EXPECT_EQ(el(before + 1).Kind, EK_ARC);
  EXPECT_NEAR(el(before + 1).Arc.Cx, 105, 1e-12);
  EXPECT_NEAR(el(before + 1).Arc.StartAngle, 0.5, 1e-12);
}

}  // namespace
}  // namespace qz
