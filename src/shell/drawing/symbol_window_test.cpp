// Symbols as a user handles them in the running program: the symbol tab's
// buttons, names typed into the input box, clicks on symbols and free
// points; then the drawing saved, opened again and painted.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/symbol_file.h"
#include "platform/bitmap.h"
#include "platform/page_control.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/drawing/draw_window_fixture.h"

namespace qz {
namespace {

using platform::Jp;

// A symbol file as the format lays it out: the magic, then 48-byte records.
std::string SymbolFileBytes(const std::vector<std::vector<double>>& lines) {
  std::string bytes("QZSYMBOL V7\0", 12);
  for (const std::vector<double>& d : lines) {
    const char head[8] = {1, 2, 0, 1, 0, 0, 0, 0};
    bytes.append(head, 8);
    for (int i = 0; i < 5; ++i) {
      const double v = i < 4 ? d[static_cast<std::size_t>(i)] : 0.0;
      bytes.append(reinterpret_cast<const char*>(&v), 8);  // little-endian
    }
  }
  return bytes;
}

class SymbolWindow : public testing_support::DrawWindowTest {
 protected:
  // The symbol folder of the program folder (where the settings look by
  // default): a cross 20 wide, a bar 10 long, and "S.QS7", first of the
  // quick symbols the settings name by default.
  void BeforeStart() override {
    folder_ = Path("SYMBOL");
    std::filesystem::create_directories(folder_);
    Write("CROSS.QS7", SymbolFileBytes({{-10, 0, 10, 0}, {0, -10, 0, 10}}));
    Write("BAR.QS7", SymbolFileBytes({{0, 0, 10, 0}}));
    Write("S.QS7", SymbolFileBytes({{0, 0, 10, 0}}));
    // Its picture: a black bar on white.
    platform::Bitmap picture(24, 24);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) picture.SetPixel(x, y, y == 12 && x > 2 && x < 21 ? 0x000000 : 0xFFFFFF);
    ASSERT_TRUE(picture.SaveToFile(folder_ + "/S.BMP"));
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string folder_;
};

TEST_F(SymbolWindow, PlacedMovedScaledTurnedSavedReopenedAndDrawn) {
  TMDIChild& doc = NewDrawing();
  StartCommand(kSymbolTab, "SymbolButton");
  EXPECT_EQ(form().CurrentCommand, 3000);
  EXPECT_EQ(Prompt(), Jp("配置シンボル名を入力して下さい"));
  Type("NOPE");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, Jp("指定シンボルが見つかりません。"));
  Type("CROSS");
  EXPECT_EQ(Prompt(), Jp("配置角度を入力して下さい。（直線引用可）"));
  Type("x");  // not a number: nothing
  Type("400");
  EXPECT_EQ(responder().shown.size(), 2u);
  Type("0");
  EXPECT_EQ(Prompt(), Jp("配置座標を入力して下さい"));
  Type("20,20");
  Type("80,20");
  ASSERT_EQ(doc.ElementCount, 2);
  EXPECT_EQ(doc.Elements[0].Kind, EK_SYMBOL);
  EXPECT_EQ(doc.ElementString(doc.Elements[1].Str1), "CROSS.QS7");
  EXPECT_DOUBLE_EQ(doc.Elements[1].Symbol.X, 80);
  Surface().Repaint();

  StartCommand(kSymbolTab, "SymbolMoveButton");
  EXPECT_EQ(Prompt(), Jp("再配置シンボルを選択して下さい"));
  ClickAt(20, 25);  // on the cross's upright
  EXPECT_EQ(Prompt(), Jp("移動先座標を入力して下さい"));
  ClickAt(40, 60);
  EXPECT_NEAR(doc.Elements[0].Symbol.X, Clicked(40, 60).x, 1e-9);
  EXPECT_NEAR(doc.Elements[0].Symbol.Y, Clicked(40, 60).y, 1e-9);

  StartCommand(kSymbolTab, "SymbolScaleButton");
  Type("150");
  EXPECT_EQ(responder().shown.size(), 3u);
  Type("2");
  ClickAt(85, 20);
  EXPECT_DOUBLE_EQ(doc.Elements[1].Symbol.Scale, 2);

  StartCommand(kSymbolTab, "SymbolRotButton");
  Type("30");
  ClickAt(80, 30);
  EXPECT_NEAR(doc.Elements[1].Symbol.Angle, M_PI / 6, 1e-12);
  StartCommand(kSymbolTab, "SymbolTurn90Button");
  EXPECT_EQ(form().CurrentCommand, 3040);
  ClickAt(80, 30);
  EXPECT_NEAR(doc.Elements[1].Symbol.Angle, M_PI / 6 + M_PI / 2, 1e-12);
  StartCommand(kSymbolTab, "SymbolTurn180Button");
  ClickAt(80, 30);
  EXPECT_NEAR(doc.Elements[1].Symbol.Angle, M_PI / 6 + 1.5 * M_PI, 1e-12);

  TMDIChild* back = SaveCloseAndReopen("symbols.ra8");
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->ElementCount, 2);
  const tgDrawBase& s = back->Elements[1];
  EXPECT_EQ(s.Kind, EK_SYMBOL);
  EXPECT_EQ(back->ElementString(s.Str1), "CROSS.QS7");
  EXPECT_DOUBLE_EQ(s.Symbol.Scale, 2);
  EXPECT_NEAR(s.Symbol.Angle, M_PI / 6 + 1.5 * M_PI, 1e-12);
  // The reopened symbols are painted from their file: the moved cross's
  // arms, the turned and doubled cross 20 out along its arms.
  Surface().Repaint();
  const tgDPoint at = {back->Elements[0].Symbol.X, back->Elements[0].Symbol.Y};
  for (double d : {-8.0, -4.0, 4.0, 8.0}) {
    EXPECT_TRUE(InkAt(at.x + d, at.y)) << d;
    EXPECT_TRUE(InkAt(at.x, at.y + d)) << d;
  }
  const double a = s.Symbol.Angle;
  EXPECT_TRUE(InkAt(80 + 16 * std::cos(a), 20 + 16 * std::sin(a)));
  EXPECT_TRUE(InkAt(80 - 16 * std::sin(a), 20 + 16 * std::cos(a)));
}

TEST_F(SymbolWindow, PlacedAtSymbolsReplacedExplodedAndRegistered) {
  TMDIChild& doc = NewDrawing();
  StartCommand(kSymbolTab, "SymbolButton");
  Type("CROSS");
  Type("0");
  Type("20,20");
  Type("60,20");
  ASSERT_EQ(doc.ElementCount, 2);
  Surface().Repaint();

  StartCommand(kSymbolTab, "SymbolReadButton");
  EXPECT_EQ(Prompt(), Jp("座標引用するシンボルを選択して下さい"));
  ClickAt(20, 25);
  EXPECT_EQ(Prompt(), Jp("配置するシンボル名を入力して下さい"));
  Type("BAR");
  ASSERT_EQ(doc.ElementCount, 4);
  EXPECT_EQ(doc.ElementString(doc.Elements[3].Str1), "BAR.QS7");
  EXPECT_DOUBLE_EQ(doc.Elements[3].Symbol.X, 60);

  StartCommand(kSymbolTab, "SymbolAlterButton");
  ClickAt(60, 25);
  EXPECT_EQ(Prompt(), Jp("置換後のシンボル名を入力して下さい"));
  Type("GONE");
  EXPECT_EQ(responder().shown.back().text, Jp("指定シンボルが検索できません。"));
  Type("BAR");
  EXPECT_EQ(doc.ElementString(doc.Elements[0].Str1), "BAR.QS7");
  EXPECT_EQ(doc.ElementString(doc.Elements[1].Str1), "BAR.QS7");
  Surface().Repaint();

  StartCommand(kSymbolTab, "Symbol2DrawButton");
  EXPECT_EQ(Prompt(), Jp("分解するシンボルを選択して下さい"));
  ClickAt(25, 20);
  ASSERT_TRUE(doc.IsDeleted(0) || doc.IsDeleted(2));
  const tgDrawBase& line = Last(doc);
  ASSERT_EQ(line.Kind, EK_LINE);
  EXPECT_DOUBLE_EQ(line.Line.X1, 20);
  EXPECT_DOUBLE_EQ(line.Line.X2, 30);

  // The exploded bar and a circle registered as a new symbol.
  StartCommand(kCircleTab, "CircleButton");
  Type("25,40");
  Type("3");
  StartCommand(kSymbolTab, "SymbolSaveButton");
  EXPECT_EQ(Prompt(), Jp("登録原点を入力して下さい"));
  Type("20,20");
  Type("15,15");
  const std::string path = folder_ + "/NEW.QS7";
  responder().QueueDialogText(path);
  Type("35,45");
  std::vector<SymbolItem> items;
  ASSERT_TRUE(ReadSymbolFile("NEW.QS7", items));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Kind, EK_LINE);
  EXPECT_DOUBLE_EQ(items[0].D[2], 10);
  EXPECT_EQ(items[1].Kind, EK_CIRCLE);
  EXPECT_DOUBLE_EQ(items[1].D[1], 20);

  // The new symbol is placed like any other.
  StartCommand(kSymbolTab, "SymbolButton");
  Type("NEW");
  Type("0");
  Type("100,100");
  EXPECT_EQ(doc.ElementString(Last(doc).Str1), "NEW.QS7");
}

// A symbol that cannot be written (here its folder is gone) is said, the
// second corner is asked again, and the next try writes it.
TEST_F(SymbolWindow, ASymbolThatCannotBeWrittenIsSaidAndAskedAgain) {
  TMDIChild& doc = NewDrawing();
  TypedLine("0,0", "10,0");
  StartCommand(kSymbolTab, "SymbolSaveButton");
  Type("0,0");
  Type("-5,-5");
  const std::string lost = folder_ + "/GONE/NEW.QS7";
  responder().QueueDialogText(lost);
  responder().shown.clear();
  Type("15,5");
  EXPECT_FALSE(std::filesystem::exists(lost));
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(Jp("シンボルを保存できませんでした。")), std::string::npos);
  EXPECT_EQ(Prompt(), Jp("登録範囲２を入力して下さい"));
  responder().QueueDialogText(folder_ + "/NEW.QS7");
  Type("15,5");
  std::vector<SymbolItem> items;
  ASSERT_TRUE(ReadSymbolFile("NEW.QS7", items));
  EXPECT_EQ(items.size(), 1u);
  EXPECT_EQ(Prompt(), Jp("登録原点を入力して下さい"));
  EXPECT_EQ(doc.ElementCount, 1);
}

TEST_F(SymbolWindow, AQuickSymbolButtonShowsItsSymbolsPictureOverTheFace) {
  platform::ToolButton* quick = form().QuickSymbolButtons[0];
  ASSERT_NE(quick, nullptr);
  ASSERT_EQ(quick->Images(), &form().QuickSymbolImageList);
  const platform::Bitmap* picture = quick->Images()->Get(quick->ImageIndex());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetPixel(0, 0), 0xF0F0F0u) << "the colour of the top-left pixel is see-through";
  EXPECT_EQ(picture->GetPixel(23, 23), 0xF0F0F0u);
  EXPECT_EQ(picture->GetPixel(10, 12), 0x000000u);
}

TEST_F(SymbolWindow, AQuickSymbolButtonAsksOnlyTheAngleAndThePositions) {
  TMDIChild& doc = NewDrawing();
  platform::ToolButton* quick = form().QuickSymbolButtons[0];
  ASSERT_NE(quick, nullptr);
  controls().CommandPanel->ClickTab(kSymbolTab);
  quick->Click();
  EXPECT_EQ(form().CurrentCommand, 3000);
  EXPECT_EQ(Prompt(), Jp("配置角度を入力して下さい。（直線引用可）"));
  Type("90");
  Type("10,10");
  ASSERT_EQ(doc.ElementCount, 1);
  EXPECT_EQ(doc.ElementString(doc.Elements[0].Str1), "S.QS7");
  EXPECT_NEAR(doc.Elements[0].Symbol.Angle, M_PI / 2, 1e-12);
  Surface().Repaint();
  EXPECT_TRUE(InkAt(10, 15));  // the bar stands upright
  EXPECT_FALSE(InkAt(15, 10));
}

// Box copy chooses a symbol by the lines it draws: one crossing the window
// is copied although its insertion point lies outside; one far away is
// not, whatever was examined just before it.
TEST_F(SymbolWindow, BoxCopyTakesTheSymbolsWhoseLinesCrossTheWindowOnly) {
  TMDIChild& doc = NewDrawing();
  auto horizontalDim = [&](double x1, double x2, double y, double tx, double ty) {
    DimGeometry g;
    const double v[7] = {tx, ty, x1, y, x2, y, M_PI / 2};
    for (int i = 0; i < 7; ++i) g.Values[i] = v[i];
    g.Flags[1] = g.Flags[2] = 1;
    return doc.AddLinearDim(0, 1, g, "15", "", "", 0);
  };
  horizontalDim(150, 190, 150, 170, 160);     // far outside, examined first
  doc.AddSymbol(100, 50, 0, 1, "CROSS.QS7", 0);  // its bar reaches into the window
  horizontalDim(115, 130, 60, 122, 70);       // inside
  doc.AddSymbol(200, 150, 0, 1, "CROSS.QS7", 0); // far outside, examined after the one inside
  ASSERT_EQ(doc.ElementCount, 4);
  Surface().Repaint();
  platform::ToolButton& boxCopy = Button("BoxCopyButton");
  platform::TabSheet* sheet = nullptr;
  for (platform::Control* p = boxCopy.Parent(); p && !sheet; p = p->Parent())
    sheet = dynamic_cast<platform::TabSheet*>(p);
  ASSERT_NE(sheet, nullptr) << "the button sits on a command tab";
  controls().CommandPanel->ClickTab(sheet->TabIndex());
  ASSERT_TRUE(boxCopy.Enabled());
  boxCopy.Click();
  ClickAt(105, 30);
  ClickAt(140, 80);
  Type("y");
  ASSERT_EQ(doc.ElementCount, 6);
  std::vector<std::pair<double, double>> symbolCopies;
  int dimCopies = 0;
  for (int i = 4; i < doc.ElementCount; ++i) {
    const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
    if (e.Kind == EK_SYMBOL) symbolCopies.emplace_back(e.Symbol.X, e.Symbol.Y);
    if (e.Kind == EK_DIM_LINEAR) ++dimCopies;
  }
  EXPECT_EQ(symbolCopies, (std::vector<std::pair<double, double>>{{100, 50}}));
  EXPECT_EQ(dimCopies, 1);
}

// A quick symbol clicked before any drawing is open starts nothing, and
// leaves nothing behind: the next command, once a drawing is open, starts
// at its beginning and asks for its first point.
TEST_F(SymbolWindow, AQuickSymbolClickedWithNoDrawingLeavesTheNextCommandWhole) {
  ASSERT_EQ(ActiveDrawingWindow(), nullptr);
  platform::ToolButton* quick = form().QuickSymbolButtons[0];
  ASSERT_NE(quick, nullptr);
  controls().CommandPanel->ClickTab(kSymbolTab);
  quick->Click();
  TMDIChild& doc = NewDrawing();
  StartCommand(kCircleTab, "CircleButton");
  EXPECT_EQ(form().CurrentStep, 1) << "waiting for the centre";
  EXPECT_FALSE(Prompt().empty());
  Type("25,40");
  EXPECT_EQ(doc.ElementCount, 0) << "the first point is the centre, not a radius";
  Type("3");
  ASSERT_EQ(doc.ElementCount, 1);
  const tgDrawBase& c = doc.Elements[0];
  ASSERT_EQ(c.Kind, EK_CIRCLE);
  EXPECT_DOUBLE_EQ(c.Arc.Cx, 25);
  EXPECT_DOUBLE_EQ(c.Arc.Cy, 40);
  EXPECT_DOUBLE_EQ(c.Arc.R, 3);
}

}  // namespace
}  // namespace qz
