// The window's texts and the controls a user looks for, through the real
// main window: tooltips that name their button, Japanese where English was
// left, the milling dialog's labels, the finish-mark clear buttons, the
// material thickness list, the IME-off setting on the command box, and the
// help opened from the Help menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "appstate/language_table.h"
#include "cam/mill/mill_commands.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/graphic_controls.h"
#include "platform/keys.h"
#include "platform/form.h"
#include "platform/help.h"
#include "platform/input_method.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/status_bar.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "script/host/script_host.h"
#include "shell/window/button_pictures.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/dialogs/config_dlg_window.h"
#include "shell/window/main_form.h"
#include "shell/window/program_window_fixture.h"
#include "shell/drawing/drawing_window.h"
#include "support/env_guard.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using platform::Cp932ToUtf8;

class WindowTexts : public testing_support::ProgramWindowTest {
 protected:
  // The shipped folders the shared fixture does not copy: quick symbols,
  // title frames and the help.
  void BeforeStart() override {
    const std::filesystem::path built(QZ_PROGRAM_DIR);
    for (const char* folder : {"SYMBOL", "TITLE", "Help"}) {
      std::error_code ec;
      if (std::filesystem::exists(built / folder))
        std::filesystem::copy(built / folder, dir_ / folder, std::filesystem::copy_options::recursive, ec);
      ASSERT_FALSE(ec) << folder << ": " << ec.message();
    }
    if (std::filesystem::exists(built / "QZCAD8.html")) std::filesystem::copy_file(built / "QZCAD8.html", dir_ / "QZCAD8.html");
  }
  template <typename T>
  T* Find(const char* name) {
    platform::Component* c = form().FindComponent(name);
    if (!c && form().Controls) c = form().Controls->FindComponent(name);
    return dynamic_cast<T*>(c);
  }
  std::string HintOf(const char* name) {
    auto* b = Find<platform::ToolButton>(name);
    EXPECT_NE(b, nullptr) << name;
    return b ? Cp932ToUtf8(b->Hint()) : std::string();
  }
  static void Collect(platform::Component& c, std::vector<platform::Component*>& out, std::set<platform::Component*>& seen) {
    if (!seen.insert(&c).second) return;
    out.push_back(&c);
    for (int i = 0; i < c.ComponentCount(); ++i) Collect(*c.Components(i), out, seen);
  }
};

TEST_F(WindowTexts, MachiningButtonsNameWhatTheyDo) {
  const struct {
    const char* button;
    const char* hint;
  } cases[] = {{"millG41Button", "G41"},        {"millG42Button", "G42"},        {"cutG41Button", "G41"},
               {"cutG42Button", "G42"},        {"millToLeftButton", "左折"},   {"millToRightButton", "右折"},
               {"cutToLeftButton", "左折"},     {"cutToRightButton", "右折"}};
  for (const auto& c : cases) EXPECT_EQ(HintOf(c.button), c.hint) << c.button;
  // The option buttons (M01, M00 ...) show a picture, not a cut-off text.
  for (const char* name : {"cutOp1Button", "cutOp2Button"}) {
    auto* b = Find<platform::ToolButton>(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_TRUE(ShowsPicture(*b)) << name;
    EXPECT_EQ(b->Caption(), "") << name;
  }
}

TEST_F(WindowTexts, NoEnglishIsLeftOnButtonsChoicesAndTheAboutBox) {
  std::vector<platform::Component*> all;
  std::set<platform::Component*> seen;
  Collect(form(), all, seen);
  ConfigDlgWindow settings(*ConfigDlg);
  Collect(settings, all, seen);
  int cancels = 0;
  for (platform::Component* c : all) {
    auto* b = dynamic_cast<platform::Button*>(c);
    if (!b) continue;
    const std::string caption = Cp932ToUtf8(b->Caption());
    EXPECT_NE(caption, "Cancel") << b->Name();
    EXPECT_NE(caption, "Today") << b->Name();
    EXPECT_NE(caption, "Clear") << b->Name();
    cancels += caption == "キャンセル";
  }
  EXPECT_GE(cancels, 6) << "the dialogs' cancel buttons";
  auto* direction = Find<platform::RadioGroup>("PaperDirctionRadio");
  ASSERT_NE(direction, nullptr);
  ASSERT_EQ(direction->Items().Count(), 2);
  EXPECT_EQ(Cp932ToUtf8(direction->Items()[0]), "横　　");
  EXPECT_EQ(Cp932ToUtf8(direction->Items()[1]), "縦");
  // The about box from the Help menu.
  auto* about = dynamic_cast<platform::MenuItem*>(form().FindComponent("HelpAboutItem"));
  ASSERT_NE(about, nullptr);
  std::string version;
  responder().QueueModal([&version](platform::Form& f) {
    version = Cp932ToUtf8(dynamic_cast<platform::Label*>(f.FindComponent("VersionLabel"))->Caption());
    return platform::mrOk;
  });
  about->Click();
  EXPECT_EQ(version.rfind("バージョン ", 0), 0u) << version;
}

TEST_F(WindowTexts, MillingDialogLabelsSayWhatTheLettersMean) {
  TMillInfoDlg dlg(nullptr);
  const struct {
    const char* label;
    const char* text;
  } cases[] = {{"LabelT", "T 工具番号"}, {"LabelH", "H 工具長補正番号"}, {"LabelD", "D 工具径補正番号"},
               {"LabelM", "M Ｍコード"}, {"LabelS", "S 主軸回転数"},     {"LabelF", "F 切削送り"},
               {"LabelRapidZ", "(R) Ｒ点"}};
  for (const auto& c : cases) {
    auto* l = dynamic_cast<platform::Label*>(dlg.FindComponent(c.label));
    ASSERT_NE(l, nullptr) << c.label;
    EXPECT_EQ(Cp932ToUtf8(l->Caption()), c.text);
  }
}

TEST_F(WindowTexts, FinishMarkTextsHaveClearButtonsAndTheMillTabItsThicknessList) {
  const struct {
    const char* edit;
    const char* button;
  } pairs[] = {{"SiageEdit", "SiageTextButton"}, {"SiageLoEdit", "SiageLoButton"}, {"SiageHiEdit", "SiageHiButton"}};
  for (const auto& p : pairs) {
    for (const auto& q : pairs) Find<platform::Edit>(q.edit)->SetText("6.3");
    auto* b = Find<platform::ToolButton>(p.button);
    ASSERT_NE(b, nullptr) << p.button;
    EXPECT_EQ(Cp932ToUtf8(b->Hint()), "クリア");
    EXPECT_TRUE(b->Parent() == Find<platform::Edit>(p.edit)->Parent()) << "beside its text";
    b->Click();
    for (const auto& q : pairs) EXPECT_EQ(Find<platform::Edit>(q.edit)->Text(), &q == &p ? "" : "6.3") << p.button;
  }
  auto* thick = Find<platform::ComboBox>("millWorkHeightCombo");
  ASSERT_NE(thick, nullptr);
  std::vector<std::string> items;
  for (int i = 0; i < thick->Items().Count(); ++i) items.push_back(thick->Items()[i]);
  EXPECT_EQ(items, ConfigDlg->ThickList);
  EXPECT_EQ(items.size(), 9u);
  EXPECT_EQ(thick->Text(), "30");
  EXPECT_EQ(Cp932ToUtf8(thick->Hint()), "材料厚み");
}

TEST_F(WindowTexts, TheCommandBoxKeepsTheInputMethodOffByDefault) {
  ASSERT_NE(form().Controls, nullptr);
  EXPECT_TRUE(ConfigDlg->ImeOffCheck);
  EXPECT_TRUE(platform::InputMethodOff(*form().Controls->InputComboBox));
}

class ImeOnSetting : public testing_support::ProgramWindowTest {
 protected:
  void BeforeStart() override { std::ofstream(Path("QZCAD8.ini"), std::ios::binary) << "[CONFIG]\r\nImeOff=0\r\n"; }
};

TEST_F(ImeOnSetting, LeavesTheInputMethodAlone) {
  ASSERT_NE(form().Controls, nullptr);
  EXPECT_FALSE(ConfigDlg->ImeOffCheck);
  EXPECT_FALSE(platform::InputMethodOff(*form().Controls->InputComboBox));
}

// The help pages say what the window says: every item of every menu with
// its key, every button of the MILL tab with its key, and for a command the
// prompts of its steps as the window shows them when it is driven here.
TEST_F(WindowTexts, HelpPagesListEveryMenuItemAndMillButtonWithItsKeyAndSteps) {
  const fs::path help = dir_ / "Help";
  ASSERT_TRUE(fs::exists(dir_ / "QZCAD8.html"));
  auto read = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  auto esc = [](const std::string& utf8) {
    std::string out;
    for (char c : utf8) out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return out;
  };
  auto shown = [](const std::string& cp932) {
    std::string out;
    for (std::size_t i = 0; i < cp932.size(); ++i) {
      if (cp932[i] == '&' && i + 1 < cp932.size() && cp932[i + 1] == '&') out += cp932[i++];
      else if (cp932[i] != '&') out += cp932[i];
    }
    return Cp932ToUtf8(out);
  };
  // Menus: each item's caption and key, as one row.
  const platform::MenuItem& root = *form().MainMenu1->Items();
  std::function<void(const platform::MenuItem&, const std::string&)> items = [&](const platform::MenuItem& m,
                                                                               const std::string& page) {
    for (int k = 0; k < m.Count(); ++k) {
      const platform::MenuItem& item = *m.Items(k);
      if (!item.Visible() || item.Caption() == "-" || item.Caption().empty()) continue;
      platform::ShortCut key = item.GetShortCut();
      if (!key && item.GetAction()) key = item.GetAction()->GetShortCut();
      const std::string cell = esc(shown(item.Caption())) + "</td><td>" +
                               (key ? esc(platform::ShortCutToText(key)) : std::string()) + "</td></tr>";
      EXPECT_NE(page.find(cell), std::string::npos) << item.Name() << ": " << cell;
      items(item, page);
    }
  };
  int menus = 0;
  for (int i = 0; i < root.Count(); ++i) {
    const platform::MenuItem& m = *root.Items(i);
    if (!m.Visible() || m.Name().empty()) continue;
    ++menus;
    items(m, read(help / ("menu-" + m.Name() + ".html")));
  }
  EXPECT_GE(menus, 5);

  // The MILL tab of the command tabs and the MILL job tab of the tool panel:
  // every button, with its key.
  auto buttonRows = [&](const char* buttonInIt) {
    platform::Control* c = form().Controls->Button(buttonInIt);
    if (!c) c = dynamic_cast<platform::Control*>(form().FindComponent(buttonInIt));
    ASSERT_NE(c, nullptr) << buttonInIt;
    while (c && !dynamic_cast<platform::TabSheet*>(c)) c = c->Parent();
    ASSERT_NE(c, nullptr) << buttonInIt << " on no tab";
    const std::string page = read(help / ("tab-" + c->Name() + ".html"));
    ASSERT_FALSE(page.empty()) << "no page for the tab of " << buttonInIt;
    int buttons = 0;
    std::function<void(platform::Control&)> walk = [&](platform::Control& parent) {
      for (int k = 0; k < parent.ControlCount(); ++k) {
        platform::Control* child = parent.Controls(k);
        auto* b = dynamic_cast<platform::ToolButton*>(child);
        if (!b) {
          walk(*child);
          continue;
        }
        if (!b->Visible() || b->Hint().empty() || b->Style() == platform::ToolButtonStyle::tbsSeparator ||
            b->Style() == platform::ToolButtonStyle::tbsDivider)
          continue;
        ++buttons;
        const std::string hint = Cp932ToUtf8(b->Hint());
        platform::ShortCut key = b->GetAction() ? b->GetAction()->GetShortCut() : 0;
        const std::string row = "<tr id=\"" + b->Name() + "\"><td>" + esc(hint.substr(0, hint.find('|'))) +
                                "</td><td>" + (key ? esc(platform::ShortCutToText(key)) : std::string()) + "</td>";
        EXPECT_NE(page.find(row), std::string::npos) << row;
      }
    };
    walk(*c);
    EXPECT_GE(buttons, 5) << c->Name();
  };
  buttonRows("millHandHoleButton");
  buttonRows("millStopButton");

  // 2点線 (key L): its steps as the window shows them.
  auto* fileNew = dynamic_cast<platform::MenuItem*>(form().FindComponent("AcFileNewItem"));
  ASSERT_NE(fileNew, nullptr);
  fileNew->Click();
  platform::Application::ProcessMessages();
  platform::ToolButton* line = form().Controls->Button("LineButton");
  ASSERT_NE(line, nullptr);
  line->Click();
  const std::string first = Cp932ToUtf8(form().Controls->StatusBar->Panels()[1]->Text());
  form().Controls->InputComboBox->SetText("20,20");
  form().Controls->InputComboBox->KeyDown(platform::VK_RETURN, 0);
  platform::Application::ProcessMessages();
  const std::string second = Cp932ToUtf8(form().Controls->StatusBar->Panels()[1]->Text());
  ASSERT_NE(first, second);
  const std::string page = read(help / "tab-LineTab.html");
  const std::size_t at = page.find("<tr id=\"LineButton\">");
  ASSERT_NE(at, std::string::npos);
  const std::string row = page.substr(at, page.find("</tr>", at) - at);
  EXPECT_NE(row.find("<td>L</td>"), std::string::npos) << row;
  EXPECT_NE(row.find("<li>" + esc(first) + "</li><li>" + esc(second) + "</li>"), std::string::npos) << row;
}

// ヘルプ > ヘルプ on a desktop with no browser (the desktop's opener,
// xdg-open, ends with status 3 as it does when nothing can show HTML): the
// user is told so, with the help file's path; before, the menu only beeped.
// F1 in a drawing says the same. Without a help file, that is said.
TEST_F(WindowTexts, HelpWithoutABrowserSaysSoWithThePathOfTheHelpFile) {
  qz::testing::EnvGuard env;
  fs::create_directories(dir_ / "bin");
  std::ofstream(dir_ / "bin" / "xdg-open") << "#!/bin/sh\nexit 3\n";
  fs::permissions(dir_ / "bin" / "xdg-open", fs::perms::owner_all);
  env.Set("PATH", (dir_ / "bin").string() + ":" + std::getenv("PATH"));
  platform::HelpDocumentOpener() = nullptr;  // the program's own opener
  auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("HelpShowItem"));
  ASSERT_NE(item, nullptr);
  // The opener's answer comes when it has looked for a browser; the window
  // goes on meanwhile.
  auto waitForMessage = [this] {
    for (int i = 0; i < 1000 && responder().shown.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      platform::Application::AdvanceTime(200);
      platform::Application::ProcessMessages();
    }
  };
  responder().shown.clear();
  item->Click();
  waitForMessage();
  ASSERT_EQ(responder().shown.size(), 1u);
  const std::string told = Cp932ToUtf8(responder().shown[0].text);
  EXPECT_NE(told.find("ブラウザ"), std::string::npos) << told;
  EXPECT_NE(told.find((dir_ / "QZCAD8.html").string()), std::string::npos) << told;
  EXPECT_EQ(told, Cp932ToUtf8(GetLangText(&form(), 0xF12200)) + "\n" + (dir_ / "QZCAD8.html").string());

  responder().shown.clear();
  auto* fileNew = dynamic_cast<platform::MenuItem*>(form().FindComponent("AcFileNewItem"));
  ASSERT_NE(fileNew, nullptr);
  fileNew->Click();
  platform::Application::ProcessMessages();
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  TDrawingWindow* w = DrawingWindowOf(*ActiveDrawingWindow());
  ASSERT_NE(w, nullptr);
  responder().shown.clear();
  w->PaintBox1->KeyDown(platform::VK_F1, 0);
  waitForMessage();
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(Cp932ToUtf8(responder().shown[0].text), told);

  fs::remove(dir_ / "QZCAD8.html");
  responder().shown.clear();
  item->Click();
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(Cp932ToUtf8(responder().shown[0].text).find(Cp932ToUtf8(GetLangText(&form(), 0xF12201))), std::string::npos);
  EXPECT_NE(Cp932ToUtf8(responder().shown[0].text).find((dir_ / "QZCAD8.chm").string()), std::string::npos);
}

TEST_F(WindowTexts, HelpMenuOpensTheShippedHelpWhosePagesAndLinksAllExist) {
  std::vector<std::string> opened;
  platform::HelpDocumentOpener() = [&opened](const std::string& path) {
    opened.push_back(path);
    return std::string();
  };
  auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("HelpShowItem"));
  ASSERT_NE(item, nullptr);
  const int beeps = responder().beeps;
  item->Click();
  platform::HelpDocumentOpener() = nullptr;
  EXPECT_EQ(responder().beeps, beeps);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(fs::path(opened[0]).filename(), "QZCAD8.html");

  // Every page the index links exists, and so does every link of those pages.
  std::set<fs::path> pages{fs::path(opened[0])}, todo{fs::path(opened[0])};
  std::string all;
  const std::regex href("href=\"([^\"#]+)\"");
  while (!todo.empty()) {
    const fs::path page = *todo.begin();
    todo.erase(todo.begin());
    std::ifstream in(page, std::ios::binary);
    ASSERT_TRUE(in) << page;
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    all += html;
    for (std::sregex_iterator m(html.begin(), html.end(), href), end; m != end; ++m) {
      const fs::path target = fs::weakly_canonical(page.parent_path() / (*m)[1].str());
      EXPECT_TRUE(fs::exists(target)) << page << " links " << (*m)[1].str();
      if (fs::exists(target) && pages.insert(target).second) todo.insert(target);
    }
  }
  // A page for each menu of the bar and each command tab, and the texts the
  // window shows are in them.
  const platform::MenuItem& root = *form().MainMenu1->Items();
  int menus = 0;
  for (int i = 0; i < root.Count(); ++i) {
    const platform::MenuItem& m = *root.Items(i);
    if (!m.Visible() || m.Name().empty()) continue;
    ++menus;
    EXPECT_TRUE(fs::exists(fs::path(opened[0]).parent_path() / "Help" / ("menu-" + m.Name() + ".html"))) << m.Name();
    for (int k = 0; k < m.Count(); ++k) {
      std::string caption = Cp932ToUtf8(m.Items(k)->Caption());
      caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
      if (m.Items(k)->Visible() && caption != "-" && !caption.empty()) {
        EXPECT_NE(all.find(caption), std::string::npos) << caption;
      }
    }
  }
  EXPECT_GE(menus, 5);
  EXPECT_GE(pages.size(), static_cast<std::size_t>(menus + 10)) << "the index, the menus and the command tabs";
  EXPECT_NE(all.find("始点を入力して下さい"), std::string::npos) << "a command's first prompt";
}

// The script tab's page gives each button its own text (every row read
// "重複要素を削除しますか ｙ/ｎ" left over from another command, and every
// user script button the key G of an unnamed table entry), and a page on
// the language lists every function the program gives to scripts.
TEST_F(WindowTexts, TheScriptTabsHelpSaysWhatEachButtonDoesAndThereIsALanguagePage) {
  auto read = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::string page = read(dir_ / "Help" / "tab-ScriptTab.html");
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(page.find("重複要素を削除しますか"), std::string::npos);
  std::set<std::string> cells;
  int rows = 0;
  const std::regex row("<tr id=\"([^\"]*)\"><td>([^<]*)</td><td>([^<]*)</td><td>(.*?)</td></tr>");
  for (std::sregex_iterator m(page.begin(), page.end(), row), end; m != end; ++m) {
    ++rows;
    EXPECT_FALSE((*m)[4].str().empty()) << (*m)[2].str() << ": no text";
    EXPECT_TRUE(cells.insert((*m)[4].str()).second) << (*m)[2].str() << ": the text of another button";
    if ((*m)[1].str().empty()) {
      EXPECT_TRUE((*m)[3].str().empty()) << "the script button " << (*m)[2].str() << " has the key " << (*m)[3].str();
    }
  }
  EXPECT_GE(rows, 4);
  const std::string index = read(dir_ / "QZCAD8.html");
  EXPECT_NE(index.find("Help/script.html"), std::string::npos);
  const std::string language = read(dir_ / "Help" / "script.html");
  ASSERT_FALSE(language.empty());
  for (const ScriptHost::Declaration& d : ScriptHost::Declarations()) {
    std::string shown;
    for (const char* c = d.Text; *c; ++c) shown += *c == '<' ? "&lt;" : *c == '>' ? "&gt;" : *c == '&' ? "&amp;" : std::string(1, *c);
    EXPECT_NE(language.find("<code>" + Cp932ToUtf8(shown) + "</code>"), std::string::npos) << d.Text;
  }
}

}  // namespace
}  // namespace qz
