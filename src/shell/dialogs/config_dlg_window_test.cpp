// The settings dialog driven through the real main window: opened from the
// Tools menu and the file bar, OK writes the ini file and repaints, Cancel
// changes nothing, bad numbers are refused field by field; its buttons
// (colours, presets, list pickers, folders), the symbol previews, the quick
// script buttons and the two batch conversions of the Tools menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/actions.h"
#include "platform/application.h"
#include "platform/binary_stream.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/containers.h"
#include "platform/graphic_controls.h"
#include "platform/ini_file.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "platform/text_editor.h"
#include "platform/tool_bar.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/dialogs/config_dlg_window.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/main_form.h"
#include "shell/window/program_window_fixture.h"
#include "script/host/script_host.h"

namespace qz {
namespace {

using platform::Jp;

std::string ConfigFileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SettingsDialogTest : public testing_support::ProgramWindowTest {
 protected:
  void BeforeStart() override {
    // A second language file to choose.
    std::filesystem::copy_file(dir_ / "Lang" / "Japanese.txt", dir_ / "Lang" / "Second.txt");
  }
  void Idle() { platform::Application::ProcessMessages(); }
  platform::MenuItem* Item(const char* name) {
    return dynamic_cast<platform::MenuItem*>(FindMainComponent(form(), name));
  }
  platform::ToolButton* Button(const char* name) {
    return dynamic_cast<platform::ToolButton*>(FindMainComponent(form(), name));
  }
  TDrawingWindow& NewDrawing() {
    Button("FileNewButton")->Click();
    Idle();
    auto* w = dynamic_cast<TDrawingWindow*>(form().ActiveMDIChild());
    EXPECT_NE(w, nullptr);
    return *w;
  }
  /// Opens the settings dialog from the Tools menu; `fill` works it as the
  /// user would and returns mrNone (its clicks decide) or a result.
  int OpenSettings(std::function<int(ConfigDlgWindow&)> fill) {
    responder().QueueModal([fill](platform::Form& f) { return fill(static_cast<ConfigDlgWindow&>(f)); });
    Item("EnvItem")->Click();
    Idle();
    EXPECT_EQ(responder().modal_forms.back(), "ConfigDlg");
    return program_->Config().Window()->ModalResult();
  }
  std::string Ini() { return ConfigFileText(dir_ / "QZCAD8.ini"); }
  platform::TColor Background(TDrawingWindow& w) {
    return w.PaintBox1->GetCanvas()->GetPixel(3, w.PaintBox1->Height() - 4);
  }
  /// The common edits of the OK and Cancel scenarios: grid pitch, the line
  /// pen (pen 3, blue), the background colour and the language file.
  static void ChangeThings(ConfigDlgWindow& w, platform::TestResponder& r) {
    w.Find<platform::Edit>("GridEdit")->SetText("25");
    w.Find<platform::ComboBox>("AutoPenLineCombo")->Select(3);
    platform::DialogAnswer colour;
    colour.color = 0x203040;
    r.QueueDialog(colour);
    w.Find<platform::Panel>("ScreenColorButton")->Click();
    auto* lang = w.Find<platform::ComboBox>("LangCombo");
    for (int i = 0; i < lang->Items().Count(); ++i)
      if (lang->Items()[i] == "Second.txt") lang->Select(i);
  }
};

TEST_F(SettingsDialogTest, OkWritesTheIniAndRepaintsTheDrawing) {
  TDrawingWindow& w = NewDrawing();
  ASSERT_EQ(Background(w), 0xFFFFFFu);
  EXPECT_EQ(OpenSettings([&](ConfigDlgWindow& d) {
              EXPECT_EQ(d.Find<platform::Edit>("GridEdit")->Text(), "10") << "the file's values are shown";
              EXPECT_EQ(d.Find<platform::ComboBox>("LangCombo")->Text(), "Japanese.txt");
              ChangeThings(d, responder());
              d.OkButton->Click();
              return platform::mrNone;
            }),
            platform::mrOk);
  platform::TIniFile ini(form().IniPath);
  EXPECT_EQ(ini.ReadString("CONFIG", "Grid", ""), "25");
  EXPECT_EQ(ini.ReadInteger("CONFIG", "AutoPenLine", -1), 3);
  EXPECT_EQ(ini.ReadInteger("CONFIG", "ScreenColor", -1), 0x203040);
  EXPECT_EQ(ini.ReadString("CONFIG", "Language", ""), "Second.txt");
  EXPECT_EQ(ConfigDlg->GridPitch, 25.0);
  EXPECT_EQ(ConfigDlg->AutoPenLine, 3);
  EXPECT_EQ(ConfigDlg->PenPalette[17], 0x203040);
  // The active drawing was repainted in the new background colour.
  Idle();
  EXPECT_EQ(Background(w), 0x203040u);
}

TEST_F(SettingsDialogTest, CancelLeavesTheIniAndTheDrawingAlone) {
  TDrawingWindow& w = NewDrawing();
  const std::string before = Ini();
  const platform::TColor background = Background(w);
  EXPECT_EQ(OpenSettings([&](ConfigDlgWindow& d) {
              ChangeThings(d, responder());
              d.CancelButton->Click();
              return platform::mrNone;
            }),
            platform::mrCancel);
  Idle();
  EXPECT_EQ(Ini(), before);
  EXPECT_EQ(Background(w), background);
  EXPECT_EQ(ConfigDlg->GridPitch, 10.0);
  EXPECT_EQ(ConfigDlg->AutoPenLineCombo, 0);
  EXPECT_EQ(ConfigDlg->ScreenColorButton, 0xFFFFFF);
  EXPECT_EQ(ConfigDlg->LangCombo, "Japanese.txt");
  // Enter and Esc close it like Cancel (Cancel is the default button), and
  // the file bar's button opens the same dialog.
  for (std::uint16_t key : {platform::VK_RETURN, platform::VK_ESCAPE}) {
    responder().QueueModal([key](platform::Form& f) {
      auto& d = static_cast<ConfigDlgWindow&>(f);
      d.Find<platform::Edit>("GridEdit")->SetText("33");
      d.Find<platform::CheckBox>("ShowGridCheck")->SetFocus();
      d.Find<platform::CheckBox>("ShowGridCheck")->KeyDown(key, 0);
      return platform::mrNone;
    });
    Button("EnvButton")->Click();
    Idle();
    EXPECT_EQ(program_->Config().Window()->ModalResult(), platform::mrCancel);
  }
  EXPECT_EQ(Ini(), before);
}

// Every numeric field: a text that is no number, and a number outside the
// field's range, are refused with a message; the field gets its old value
// back, the dialog stays open and nothing is written.
TEST_F(SettingsDialogTest, BadNumbersInEveryFieldAreRefusedAndTheOldValueStays) {
  struct Case {
    const char* Field;
    const char* Typed;
    const char* Message;
  };
  const std::string range = Jp(" の範囲で入力してください。");
  const Case cases[] = {
      {"GridEdit", "abc", "'abc' is not a valid floating point value"},
      {"GridEdit", "0", "0.001"},
      {"GridEdit", "1001", "1000"},
      {"ZoomFacEdit", "3", "1.2"},
      {"ZoomFacEdit", "1,5", "not a valid floating point"},
      {"ScrollFacEdit", "1.5", "'1.5' is not a valid integer value"},
      {"ScrollFacEdit", "700", "640"},
      {"ArrowLenEdit", "0.05", "0.1"},
      {"ArrowWidthEdit", "11", "10"},
      {"DimOutLenEdit", "x", "not a valid"},
      {"DimOverLenEdit", "-1", "0.1"},
      {"DimSpaceEdit", "", "not a valid"},
      {"DimTextShiftEdit", "20", "10"},
      {"DimDotDiaEdit", "0", "0.1"},
      {"DimCharSizeEdit", "6", "5"},
      {"PrintMoveXEdit", "2.5", "not a valid integer"},
      {"PrintMoveYEdit", "y", "not a valid integer"},
      {"Dash1Edit", "150", "100"},
      {"Dash2Edit", "a", "not a valid"},
      {"Dot1Edit", "0", "0.1"},
      {"Dot2Edit", "101", "100"},
      {"DashDot1Edit", "-", "not a valid"},
      {"DashDot2Edit", "0.01", "0.1"},
      {"DashDot3Edit", "200", "100"},
      {"DashDotDot1Edit", "0", "0.1"},
      {"DashDotDot2Edit", "q", "not a valid"},
      {"DashDotDot3Edit", "999", "100"},
      {"DashDotDotDot1Edit", "0", "0.1"},
      {"DashDotDotDot2Edit", "1e9", "100"},
      {"DashDotDotDot3Edit", "z", "not a valid"},
      {"DxfTextFactorEdit", "20", "10"},
      {"DxfTextFactorEdit", "0.05", "0.1"},
  };
  const std::string before = Ini();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " = '" + c.Typed + "'");
    responder().shown.clear();
    std::string old, after;
    int result = -1;
    bool onItsTab = false;
    OpenSettings([&](ConfigDlgWindow& d) {
      auto* edit = d.Find<platform::Edit>(c.Field);
      old = edit->Text();
      edit->SetText(c.Typed);
      d.OkButton->Click();
      result = d.ModalResult();
      after = edit->Text();
      onItsTab = d.PageControl1->ActivePage() == edit->Parent() || d.PageControl1->ActivePage() == edit->Parent()->Parent();
      d.CancelButton->Click();
      return platform::mrNone;
    });
    EXPECT_EQ(result, platform::mrNone) << "the dialog stays open";
    EXPECT_EQ(after, old);
    EXPECT_TRUE(onItsTab);
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_NE(responder().shown[0].text.find(c.Message), std::string::npos) << responder().shown[0].text;
    EXPECT_EQ(responder().shown[0].flags & platform::MB_ICONMASK, platform::MB_ICONSTOP);
  }
  EXPECT_EQ(Ini(), before);
}

TEST_F(SettingsDialogTest, ALanguageFileThatIsGoneKeepsTheCurrentOne) {
  const std::string before = Ini();
  int result = -1;
  std::string shownAfter;
  OpenSettings([&](ConfigDlgWindow& d) {
    auto* lang = d.Find<platform::ComboBox>("LangCombo");
    EXPECT_EQ(lang->Items().Count(), 2);
    lang->Select(lang->Items()[0] == "Second.txt" ? 0 : 1);
    std::filesystem::remove(dir_ / "Lang" / "Second.txt");  // gone before OK
    d.OkButton->Click();
    result = d.ModalResult();
    shownAfter = lang->Text();
    d.CancelButton->Click();
    return platform::mrNone;
  });
  EXPECT_EQ(result, platform::mrNone);
  EXPECT_EQ(shownAfter, "Japanese.txt");
  ASSERT_FALSE(responder().shown.empty());
  EXPECT_NE(responder().shown.back().text.find(Jp("ファイルが見つかりません。")), std::string::npos);
  EXPECT_EQ(Ini(), before);
  EXPECT_EQ(ConfigDlg->LangCombo, "Japanese.txt");
}

TEST_F(SettingsDialogTest, CaptionsComeFromTheLanguageFileAndEveryTabIsThere) {
  ConfigDlgWindow& d = *program_->Config().Window();
  EXPECT_EQ(d.Caption(), Jp("環境設定"));
  const char* const tabs[] = {"ViewTab",   "ColorTab", "SystemTab", "PrintTab",   "LineTypeTab",      "FoldaTab",
                              "SymbolTab", "DimTab",   "TextTab",   "ScriptTab", "CompatibilityTab", "CamTab"};
  ASSERT_EQ(d.PageControl1->PageCount(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(d.PageControl1->Pages(i)->Name(), tabs[i]);
  EXPECT_EQ(d.Find<platform::Control>("SystemTab")->Caption(), Jp("　システム　"));
  EXPECT_EQ(d.Find<platform::Control>("ArrowLenLabel")->Caption(), Jp("（Ａ）矢印の長さ"));
  EXPECT_EQ(d.Find<platform::Control>("ThickListLabel")->Caption(), Jp("材料厚み"));
  EXPECT_EQ(d.Find<platform::RadioGroup>("PaperDirectionRadio")->Items()[1], Jp("縦"));
  EXPECT_EQ(d.Find<platform::ComboBox>("SymbolColorCombo")->Items().Count(), 17);
  EXPECT_EQ(d.Find<platform::ComboBox>("AutoPenDimCombo")->Items()[12], "Ming blue");
  EXPECT_EQ(d.Find<platform::Edit>("Dash1Edit")->MaxLength(), 4);
  auto* movie = d.Find<platform::SpinEdit>("MovieTimeRzSpinEdit");
  EXPECT_EQ(movie->MinValue(), 10);
  EXPECT_EQ(movie->MaxValue(), 10000);
  EXPECT_TRUE(d.CancelButton->Default());
  EXPECT_TRUE(d.CancelButton->Cancel());
}

TEST_F(SettingsDialogTest, ColourPresetsAskFirstAndSetOnlyTheirControls) {
  OpenSettings([&](ConfigDlgWindow& d) {
    auto* screen = d.Find<platform::Panel>("ScreenColorButton");
    auto* xorPanel = d.Find<platform::Panel>("XorColorButton");
    auto* dim = d.Find<platform::ComboBox>("AutoPenDimCombo");
    responder().QueueAnswer(platform::IDNO);
    d.Find<platform::Button>("BlackColorTypeButton")->Click();
    EXPECT_EQ(screen->Color(), 0xFFFFFFu) << "no changes nothing";
    responder().QueueAnswer(platform::IDYES);
    d.Find<platform::Button>("BlackColorTypeButton")->Click();
    EXPECT_EQ(responder().shown.back().text, Jp("黒系に設定しますか？"));
    EXPECT_EQ(screen->Color(), 0x000000u);
    EXPECT_EQ(xorPanel->Color(), 0x4B9600u);
    EXPECT_EQ(d.Find<platform::ComboBox>("AutoPenLineCombo")->ItemIndex(), 7);
    EXPECT_TRUE(d.Find<platform::CheckBox>("BlackConvertCheck")->Checked());
    EXPECT_FALSE(d.Find<platform::CheckBox>("WhiteConvertCheck")->Checked());
    EXPECT_EQ(dim->ItemIndex(), 3) << "the other pens stay";
    responder().QueueAnswer(platform::IDYES);
    d.Find<platform::Button>("InitColorButton")->Click();
    EXPECT_EQ(screen->Color(), 0xFFFFFFu);
    EXPECT_EQ(xorPanel->Color(), 0xB469FFu);
    EXPECT_EQ(d.Find<platform::ComboBox>("AutoPenLineCombo")->ItemIndex(), 0);
    // A cancelled colour chooser changes nothing.
    responder().QueueDialogCancel();
    screen->Click();
    EXPECT_EQ(screen->Color(), 0xFFFFFFu);
    d.CancelButton->Click();
    return platform::mrNone;
  });
  EXPECT_EQ(ConfigDlg->PenPalette[17], 0xFFFFFF) << "nothing is saved before OK";
}

TEST_F(SettingsDialogTest, ListPickersFoldersAndPrograms) {
  std::filesystem::create_directories(dir_ / "elsewhere");
  std::ofstream(dir_ / "elsewhere" / "nut.qs7") << "x";
  std::ofstream(dir_ / "tool.sh") << "x";
  OpenSettings([&](ConfigDlgWindow& d) {
    auto* symbols = d.Find<platform::TextEditor>("SymbolList");
    const int lines = symbols->LineCount();
    // A symbol from another folder is added by its name only.
    responder().QueueDialogText(Path("elsewhere/nut.qs7"));
    d.Find<platform::Button>("SymbolSelectButton")->Click();
    EXPECT_EQ(responder().file_dialogs.back().initial_dir, ConfigDlg->SymbolFolderPath(""));
    EXPECT_EQ(symbols->LineCount(), lines + 1);
    EXPECT_EQ(symbols->Lines()[static_cast<size_t>(lines)], "nut.qs7");
    // A file that is not there: the message, and the list stays.
    responder().QueueDialogText(Path("elsewhere/none.qs7"));
    d.Find<platform::Button>("SymbolSelectButton")->Click();
    EXPECT_EQ(responder().shown.back().text, Jp("ファイルが見つかりません。"));
    EXPECT_EQ(symbols->LineCount(), lines + 1);
    // A script is added with its whole path; its dialog starts in Script.
    std::ofstream(dir_ / "Script" / "mine.pas") << "begin end.";
    responder().QueueDialogText(Path("Script/mine.pas"));
    d.Find<platform::Button>("ScriptFileInsertButton")->Click();
    EXPECT_EQ(responder().file_dialogs.back().initial_dir, form().ProgramFolder + "Script");
    EXPECT_TRUE(responder().file_dialogs.back().preview);
    EXPECT_EQ(d.Find<platform::TextEditor>("ScriptList")->Lines().back(), Path("Script/mine.pas"));
    // Folder buttons: the label's text as title, the edit's folder to start.
    auto* dxf = d.Find<platform::Edit>("DxfFolderEdit");
    responder().QueueDialogText(Path("elsewhere"));
    d.Find<platform::Button>("DxfFolderEditButton")->Click();
    EXPECT_EQ(responder().dialogs.back(), (std::pair<std::string, std::string>{"folder", Jp("DXFフォルダ")}));
    EXPECT_EQ(dxf->Text(), Path("elsewhere"));
    responder().QueueDialogCancel();
    d.Find<platform::Button>("Ro7FolderEditButton")->Click();
    EXPECT_EQ(d.Find<platform::Edit>("Ro7FolderEdit")->Text(), ConfigDlg->Ro7Folder);
    // Program buttons put the chosen file's path in their edit.
    responder().QueueDialogText(Path("tool.sh"));
    d.Find<platform::Button>("NcViewToolEditButton")->Click();
    EXPECT_EQ(d.Find<platform::Edit>("NcViewToolEdit")->Text(), Path("tool.sh"));
    d.OkButton->Click();
    return platform::mrNone;
  });
  platform::TIniFile ini(form().IniPath);
  EXPECT_EQ(ini.ReadString("SYMBOL", "Symbol9", ""), "nut.qs7");
  EXPECT_EQ(ini.ReadString("FOLDER", "DxfFolder", ""), Path("elsewhere"));
  EXPECT_EQ(ini.ReadString("CAM", "NcViewTool", ""), Path("tool.sh"));
}

// A V7 symbol of one line.
std::string LineSymbol() {
  platform::BinaryWriter w;
  w.WriteBytes("QZSYMBOL V7", 11);
  w.WriteU8(0);
  w.WriteU8(1), w.WriteU8(0), w.WriteU8(0), w.WriteU8(1), w.WriteI16(0), w.WriteU8(0), w.WriteU8(0);
  for (double v : {0.0, 0.0, 10.0, 10.0, 0.0}) w.WriteDouble(v);
  return w.data();
}

TEST_F(SettingsDialogTest, OkMakesTheMissingPreviewsOfTheFirst32Symbols) {
  const std::filesystem::path folder = dir_ / "SYMBOL";
  std::filesystem::create_directories(folder);
  std::string lines;
  for (int i = 0; i < 40; ++i) {
    std::ofstream(folder / ("s" + std::to_string(i) + ".QS7"), std::ios::binary) << LineSymbol();
    lines += (i ? "\r\n" : "") + ("s" + std::to_string(i) + ".QS7");
  }
  lines += "\r\nmissing.QS7";
  std::ofstream(folder / "s1.BMP") << "old";
  OpenSettings([&](ConfigDlgWindow& d) {
    d.Find<platform::TextEditor>("SymbolList")->SetAllText(lines);
    d.OkButton->Click();
    return platform::mrNone;
  });
  EXPECT_TRUE(std::filesystem::exists(folder / "s0.BMP"));
  EXPECT_TRUE(std::filesystem::exists(folder / "s31.BMP"));
  EXPECT_FALSE(std::filesystem::exists(folder / "s32.BMP")) << "only the first 32";
  EXPECT_FALSE(std::filesystem::exists(folder / "missing.BMP"));
  EXPECT_EQ(ConfigFileText(folder / "s1.BMP"), "old") << "an existing preview is left alone";
  platform::Bitmap preview(1, 1);
  ASSERT_TRUE(preview.LoadFromFile(folder / "s0.BMP"));
  EXPECT_EQ(preview.Width(), 24);
  EXPECT_EQ(preview.Height(), 24);
  int ink = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) ink += (preview.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(ink, 15) << "the diagonal line is drawn";
}

// The previews carry the symbol's texts: the shipped Ra16 and Ra25 differ
// only in their text ("Ra 1.6", "Ra 2.5") and get different pictures, and
// Ra16 without its text record has less ink.
TEST_F(SettingsDialogTest, SymbolPreviewsShowTheSymbolsTexts) {
  const std::filesystem::path folder = dir_ / "SYMBOL";
  std::filesystem::create_directories(folder);
  const std::filesystem::path shipped = std::filesystem::path(QZ_SOURCE_DIR) / "data" / "SYMBOL";
  for (const char* name : {"Ra16.QS7", "Ra25.QS7"}) std::filesystem::copy_file(shipped / name, folder / name);
  // The text record is the last one: the file cut before it is the lines alone.
  const std::string ra16 = ConfigFileText(folder / "Ra16.QS7");
  const std::size_t text = ra16.rfind(std::string("\x20\0\0\0", 4));
  ASSERT_NE(text, std::string::npos);
  ASSERT_NE(ra16.find("Ra 1.6", text), std::string::npos);
  std::ofstream(folder / "Bare.QS7", std::ios::binary) << ra16.substr(0, text);
  OpenSettings([&](ConfigDlgWindow& d) {
    d.Find<platform::TextEditor>("SymbolList")->SetAllText("Ra16.QS7\r\nRa25.QS7\r\nBare.QS7");
    d.OkButton->Click();
    return platform::mrNone;
  });
  auto load = [&](const char* name) {
    platform::Bitmap b(1, 1);
    EXPECT_TRUE(b.LoadFromFile(folder / name)) << name;
    return b;
  };
  const platform::Bitmap a = load("Ra16.BMP"), b = load("Ra25.BMP"), bare = load("Bare.BMP");
  ASSERT_EQ(a.Width(), 24);
  ASSERT_EQ(b.Width(), 24);
  ASSERT_EQ(bare.Width(), 24);
  int differ = 0, inkA = 0, inkBare = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      differ += (a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF);
      inkA += (a.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
      inkBare += (bare.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    }
  EXPECT_GT(differ, 0) << "Ra16 and Ra25 drawn alike";
  EXPECT_GT(inkBare, 10) << "the lines are drawn";
  EXPECT_GT(inkA, inkBare + 3) << "the text adds ink";
}

TEST_F(SettingsDialogTest, TheConstructionLineImageIsTwoRowsOfItsColour) {
  const platform::Bitmap b = ConstructionLineImage(0x008000);
  ASSERT_EQ(b.Width(), 24);
  ASSERT_EQ(b.Height(), 16);
  for (int x = 0; x < 24; ++x)
    for (int y = 0; y < 16; ++y)
      EXPECT_EQ(b.GetPixel(x, y) & 0xFFFFFF, (y == 7 || y == 8) ? 0x008000u : 0xFF00FFu) << x << "," << y;
}

TEST_F(SettingsDialogTest, ScriptLinesNamingMissingFilesGetNoButton) {
  auto* bar = new platform::ToolBar(&form());
  bar->SetName("ScriptsToolBar");
  std::ofstream(dir_ / "Script" / "a.pas") << "begin end.";
  std::ofstream(dir_ / "Script" / "c.pas") << "begin end.";
  TConfigDlg& store = program_->Config();
  store.ScriptList = {Path("Script/a.pas"), Path("Script/b.pas"), Path("Script/c.pas")};
  MakeScriptButtons(form(), store);
  ASSERT_NE(form().ScriptButtons[0], nullptr);
  EXPECT_EQ(form().ScriptButtons[1], nullptr);
  ASSERT_NE(form().ScriptButtons[2], nullptr);
  EXPECT_EQ(form().ScriptButtons[2]->Caption(), Path("Script/c.pas"));
  EXPECT_EQ(form().ScriptButtons[2]->Hint(), "c");
  EXPECT_EQ(form().ScriptButtons[2]->Width(), 31);
  std::string ran;
  ScriptButtonHook() = [&](platform::ToolButton& b) { ran = b.Caption(); };
  form().ScriptButtons[2]->Click();
  ScriptButtonHook() = nullptr;
  EXPECT_EQ(ran, Path("Script/c.pas"));
}

// The memory bound of a script run is set on the script tab: the number
// typed there goes to SCRIPT/ScriptMemoryLimit and is the bound of the
// next run; 0 is a quarter of the machine's memory.
TEST_F(SettingsDialogTest, TheScriptTabSetsTheMemoryBoundOfARun) {
  auto setLimit = [&](int mb, int shown) {
    EXPECT_EQ(OpenSettings([&](ConfigDlgWindow& d) {
                auto* spin = d.Find<platform::SpinEdit>("ScriptMemoryLimitSpinEdit");
                EXPECT_NE(spin, nullptr);
                if (!spin) return platform::mrCancel;
                platform::Control* tab = spin->Parent();
                while (tab && !dynamic_cast<platform::TabSheet*>(tab)) tab = tab->Parent();
                EXPECT_EQ(tab, d.Find<platform::TabSheet>("ScriptTab"));
                EXPECT_TRUE(spin->Visible());
                EXPECT_GT(spin->Width(), 0);
                EXPECT_GT(spin->Height(), 0);
                EXPECT_LE(spin->Top() + spin->Height(), d.PageControl1->Height());
                EXPECT_EQ(spin->Value(), shown) << "the file's value is shown";
                EXPECT_EQ(d.Find<platform::Control>("ScriptMemoryLimitLabel")->Caption(),
                          Jp("１回の実行で使えるメモリー (MB)"));
                spin->SetValue(mb);
                d.OkButton->Click();
                return platform::mrNone;
              }),
              platform::mrOk);
  };
  setLimit(512, 0);
  platform::TIniFile ini(form().IniPath);
  EXPECT_EQ(ini.ReadInteger("SCRIPT", "ScriptMemoryLimit", -1), 512);
  EXPECT_EQ(ScriptHost::MemoryLimitBytes(), std::size_t(512) << 20);

  setLimit(0, 512);
  platform::TIniFile again(form().IniPath);
  EXPECT_EQ(again.ReadInteger("SCRIPT", "ScriptMemoryLimit", -1), 0);
  // A quarter of the memory the system reports (MemTotal leaves out what
  // the kernel keeps, so within a tenth).
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  double kb = 0;
  while (meminfo >> key >> kb && key != "MemTotal:") meminfo.ignore(256, '\n');
  if (key == "MemTotal:") {
    const double quarter = kb * 1024 / 4;
    EXPECT_NEAR(static_cast<double>(ScriptHost::MemoryLimitBytes()), quarter, quarter / 10);
  }
}

// The batch conversions of the Tools menu: the notice, the folder chooser
// starting in the settings' folder, the count, and the files left alone.
TEST_F(SettingsDialogTest, ConversionsFromTheToolsMenuReportWhatTheyLeftAlone) {
  const std::filesystem::path old = dir_ / "old";
  std::filesystem::create_directories(old);
  platform::BinaryWriter v1;
  v1.WriteBytes("QZSYMBOL V1", 11);
  v1.WriteU8(0);
  v1.WriteU8(0x01), v1.WriteU8(0x00);
  for (int i = 0; i < 5; ++i) v1.WriteDouble(i);
  const std::string bytes = v1.data();
  std::ofstream(old / "a.qzs", std::ios::binary) << bytes;
  std::ofstream(old / "b.qzs", std::ios::binary) << bytes;
  std::ofstream(old / "b.QS7") << "mine";

  responder().shown.clear();
  responder().QueueDialogText(old.string());
  Item("SymbolConvertItem")->Click();
  Idle();
  ASSERT_EQ(responder().shown.size(), 2u);
  EXPECT_EQ(responder().shown[0].text, Jp("選択したフォルダの旧シンボルファイルを変換します。"));
  EXPECT_EQ(responder().dialogs.back().second, Jp("シンボル変換フォルダの選択"));
  const std::string result = responder().shown[1].text;
  EXPECT_EQ(result.rfind("1" + Jp("個のファイルを変換しました。"), 0), 0u) << result;
  EXPECT_NE(result.find("b.qzs"), std::string::npos);
  EXPECT_EQ(ConfigFileText(old / "b.QS7"), "mine");
  EXPECT_TRUE(std::filesystem::exists(old / "a.QS7"));

  // Cancelled chooser: nothing more is said.
  responder().shown.clear();
  responder().QueueDialogCancel();
  Item("TitleConvertItem")->Click();
  Idle();
  EXPECT_EQ(responder().shown.size(), 1u);
  // An empty folder: "0" and the result text.
  responder().shown.clear();
  responder().QueueDialogText(old.string());
  Item("TitleConvertItem")->Click();
  Idle();
  ASSERT_EQ(responder().shown.size(), 2u);
  EXPECT_EQ(responder().shown[1].text, "0" + Jp("個のファイルを変換しました。"));
}

}  // namespace
}  // namespace qz
