// Writes the program's help (data/QZCAD8.html and data/Help/*.html) from the
// main window itself: the program is started headless on the built program
// folder, and each menu and each command tab becomes a page that lists its
// entries with the texts, keys and first prompts the window shows. Run by
// hand through tools/make-help; the output is committed.
//
//   helpmake <built program folder> <output data folder>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "commands/command_protocol.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/status_bar.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"
#include "shell/window/program_start.h"
#include "shell/drawing/drawing_input.h"
#include "script/host/script_host.h"

namespace fs = std::filesystem;
using namespace qz;

namespace {

std::string Esc(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

// A caption as shown: "&&" an ampersand, the "&" before the access key dropped.
std::string Shown(const std::string& cp932) {
  std::string out;
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    if (cp932[i] == '&' && i + 1 < cp932.size() && cp932[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (cp932[i] != '&') {
      out += cp932[i];
    }
  }
  return platform::Cp932ToUtf8(out);
}

std::string Key(platform::ShortCut s) { return s ? Esc(platform::ShortCutToText(s)) : std::string(); }

const char* kStyle =
    "<style>body{font-family:sans-serif;max-width:60em;margin:1em auto;line-height:1.5}"
    "table{border-collapse:collapse;width:100%}td,th{border:1px solid #bbb;padding:.2em .5em;text-align:left}"
    "th{background:#eee}nav a{margin-right:1em}</style>";

void WritePage(const fs::path& file, const std::string& title, const std::string& body) {
  std::ofstream out(file, std::ios::binary);
  out << "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"UTF-8\">\n<title>" << Esc(title)
      << " - QZCAD8 ヘルプ</title>\n"
      << kStyle << "\n</head>\n<body>\n<nav><a href=\"../QZCAD8.html\">目次</a></nav>\n<h1>" << Esc(title) << "</h1>\n"
      << body << "</body>\n</html>\n";
}

void MenuRows(const platform::MenuItem& item, int depth, std::string& rows) {
  for (int i = 0; i < item.Count(); ++i) {
    const platform::MenuItem& sub = *item.Items(i);
    if (!sub.Visible() || sub.Caption() == "-" || sub.Caption().empty()) continue;
    platform::ShortCut key = sub.GetShortCut();
    if (!key && sub.GetAction()) key = sub.GetAction()->GetShortCut();
    rows += "<tr><td>" + std::string(static_cast<std::size_t>(depth) * 2, ' ') + (depth ? "└ " : "") +
            Esc(Shown(sub.Caption())) + "</td><td>" + Key(key) + "</td></tr>\n";
    MenuRows(sub, depth + 1, rows);
  }
}

// The key that starts a command button from the drawing window (the
// one-letter keys of the shortcut switch, F12), else its action's key.
platform::ShortCut KeyOf(const platform::ToolButton& b) {
  // A user's script button has no name: no entry of the table is its.
  if (b.Name().empty()) return b.GetAction() ? b.GetAction()->GetShortCut() : 0;
  for (const ShortCutEntry& e : ShortCutTable())
    if (e.ButtonName == b.Name() && e.ShortCut) return e.ShortCut;
  return b.GetAction() ? b.GetAction()->GetShortCut() : 0;
}

// The prompts a command shows, step by step, as the window shows them: the
// button is clicked on a drawing, and each step that takes a typed point or
// number is given one in the input box (Enter; a dialog it opens is taken
// with OK), until a step wants a pick or a text, or the command comes back
// to a step it showed; then Esc.
std::vector<std::string> StepsOf(TMainForm& form, platform::ToolButton& b) {
  std::vector<std::string> steps;
  TMDIChild* w = ActiveDrawingWindow();
  if (!w || !b.Enabled() || !form.Controls) return steps;
  platform::StatusBar* bar = form.Controls->StatusBar;
  platform::ComboBox* box = form.Controls->InputComboBox;
  if (!bar || !box) return steps;
  auto prompt = [&] { return platform::Cp932ToUtf8(bar->Panels()[1]->Text()); };
  // Commands that work on the trapped elements show their steps with
  // something trapped, as a user starts them.
  bool trapped = false;
  for (int i = 0; i < w->ElementCount && !trapped; ++i) trapped = !w->IsDeleted(i) && w->Elements[i].Trapped;
  if (!trapped) {
    const std::int32_t line = w->AddLine(1, 0, 1, 10, 10, 40, 10, 1);
    if (line >= 0) w->Elements[line].Trapped = 1;
  }
  bar->Panels()[1]->SetText("");
  platform::HeadlessResponder().Reset();
  b.Click();
  platform::Application::ProcessMessages();
  if (!prompt().empty()) steps.push_back(prompt());
  static const char* const kPoints[] = {"20,20", "70,30", "50,80", "90,60", "30,50", "80,90"};
  for (const char* point : kPoints) {
    if (steps.empty()) break;
    w = ActiveDrawingWindow();
    if (!w) break;
    std::string typed;
    if (w->InputFlags & IF_POINT) typed = point;
    else if (w->InputFlags & IF_NUMBER) typed = "5";
    else break;
    // A dialog the step opens (the milling data of a machining command) is
    // taken as it comes, with OK.
    platform::HeadlessResponder().Reset();
    platform::HeadlessResponder().QueueModal(platform::mrOk);
    box->SetText(typed);
    box->KeyDown(platform::VK_RETURN, 0);
    platform::Application::ProcessMessages();
    const std::string next = prompt();
    if (next.empty() || std::find(steps.begin(), steps.end(), next) != steps.end()) break;
    steps.push_back(next);
  }
  platform::HeadlessResponder().Reset();
  if (auto* a = dynamic_cast<platform::Action*>(form.FindComponent("AcEscape"))) a->Execute();
  platform::Application::ProcessMessages();
  return steps;
}

// The script tab's buttons run no command with steps of its own: what
// each does, in words (a user's script button shows the prompts its script
// gives, which the script decides).
std::vector<std::string> ScriptTabSteps(const platform::ToolButton& b) {
  const std::string name = b.Name();
  if (name == "ScriptEditButton") return {"スクリプトエディタを開きます。スクリプトが実行中なら止めてから開きます（F8）。"};
  if (name == "ScriptLoadButton") return {"スクリプトファイル（*.PAS）を選んでエディタに読み込みます。"};
  if (name == "ScriptRunButton") return {"エディタのスクリプトをアクティブな図面に対して実行します（F9）。エラーがあるとエディタがその行を示して開きます。"};
  if (name == "ScriptStopButton") return {"実行中のスクリプトを止めます（Esc）。"};
  std::string file = platform::Cp932ToUtf8(b.Caption());
  if (const std::size_t slash = file.find_last_of("/\\"); slash != std::string::npos) file = file.substr(slash + 1);
  return {"スクリプト「" + file + "」を実行します。案内はスクリプトが出します。"};
}

bool OnScriptTab(const platform::Control& c) {
  for (const platform::Control* p = &c; p; p = p->Parent())
    if (p->Name() == "ScriptTab") return true;
  return false;
}

// The page on the script language and the functions the program gives to
// scripts, each with its declaration as scripts call it.
std::string ScriptLanguagePage() {
  std::string body =
      "<p>スクリプトは Pascal に似た言語で書き、スクリプト タブの［実行］（F9）でアクティブな図面に対して実行します。"
      "1 回の実行で描いたものは元に戻す（Ctrl+Z）1 回で取り消せます。実行中は Esc か［停止］で止まります。</p>\n"
      "<h2>言語</h2>\n<ul>\n"
      "<li>プログラム：<code>program 名前; var 宣言 begin 文; ... end.</code>（<code>program</code> 行は省けます）。</li>\n"
      "<li>型：<code>Integer</code>、<code>Double</code>、<code>string</code>、<code>Boolean</code>、<code>Char</code>、"
      "<code>array of 型</code>（長さは <code>SetArrayLength</code>）、<code>record</code>、クラス。</li>\n"
      "<li>文：代入 <code>:=</code>、<code>if ... then ... else</code>、<code>for i := 1 to n do</code>（<code>downto</code>）、"
      "<code>while ... do</code>、<code>repeat ... until</code>、<code>case ... of</code>、<code>try ... except/finally ... end</code>、"
      "<code>begin ... end</code>、<code>exit</code>、<code>break</code>、<code>continue</code>。</li>\n"
      "<li>手続きと関数：<code>procedure 名前(引数: 型);</code>、<code>function 名前(引数: 型): 型;</code>、結果は "
      "<code>Result</code>。<code>var</code> 引数は呼び出し側の変数を変えます。再帰もできます。</li>\n"
      "<li>演算子：<code>+ - * / div mod</code>、<code>= &lt;&gt; &lt; &lt;= &gt; &gt;=</code>、<code>and or not xor</code>、"
      "文字列の連結は <code>+</code>。</li>\n"
      "<li>注釈：<code>{ ... }</code>、<code>(* ... *)</code>、<code>//</code> から行末まで。大文字と小文字は区別しません。</li>\n"
      "<li>ファイルを読み書きできるのは図面・DXF・NC の各フォルダと Script フォルダだけで、ほかは確認のうえ書き込みます。"
      "フォルダを付けない名前は Script フォルダのファイルです。</li>\n"
      "</ul>\n<p>文字列と数値の標準関数（<code>IntToStr</code>、<code>StrToInt</code>、<code>FloatToStr</code>、<code>Copy</code>、"
      "<code>Pos</code>、<code>Length</code>、<code>Sin</code>、<code>Sqrt</code> など）も使えます。</p>\n"
      "<h2>プログラムの関数</h2>\n<table>\n<tr><th>宣言</th></tr>\n";
  std::vector<std::string> declarations;
  for (const ScriptHost::Declaration& d : ScriptHost::Declarations()) declarations.push_back(std::string(d.Text));
  for (const std::string& d : declarations) body += "<tr><td><code>" + Esc(platform::Cp932ToUtf8(d)) + "</code></td></tr>\n";
  return body + "</table>\n";
}

std::string StepsCell(const std::vector<std::string>& steps) {
  if (steps.empty()) return {};
  std::string out = "<ol>";
  for (const std::string& s : steps) out += "<li>" + Esc(s) + "</li>";
  return out + "</ol>";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: helpmake <built program folder> <output data folder>\n");
    return 2;
  }
  std::string programFolder = argv[1];
  if (programFolder.back() != '/') programFolder += '/';
  const fs::path out = argv[2];
  fs::create_directories(out / "Help");
  auto program = StartProgramWindow(programFolder, {});
  TMainForm& form = program->Main();
  form.ShowForm();
  if (auto* a = dynamic_cast<platform::Action*>(form.FindComponent("AcFileNew"))) a->Execute();
  platform::Application::ProcessMessages();

  std::string index =
      "<p>QZCAD8 は機械図面を描き、輪郭や穴から NC プログラムを作る 2 次元 CAD/CAM です。"
      "各ページにはメニューとコマンドタブの項目を、画面に出る名前、キー、最初の案内のとおりに載せています。</p>\n"
      "<p>コマンドはタブのボタン、メニュー、キーで始め、ステータスバーの案内に従って図面上でクリックするか"
      "入力ボックスに値を入れて Enter で進めます。Esc でコマンドをやめます。</p>\n"
      "<p>コマンドタブのページには、ボタンごとにキーと、座標や数値を入力して進めたときに出る案内を手順の順に載せています"
      "（要素の選択やダイアログが必要な手順から先は、画面の案内に従って下さい）。一文字のキーは、"
      "ショートカットスイッチ（F12）が入っているとき図面上で使えます。</p>\n<h2>メニュー</h2>\n<ul>\n";
  // Menus.
  const platform::MenuItem& root = *form.MainMenu1->Items();
  for (int i = 0; i < root.Count(); ++i) {
    const platform::MenuItem& m = *root.Items(i);
    if (!m.Visible() || m.Name().empty()) continue;
    std::string rows;
    MenuRows(m, 0, rows);
    const std::string title = Shown(m.Caption()) + " メニュー";
    WritePage(out / "Help" / ("menu-" + m.Name() + ".html"), title,
              "<table>\n<tr><th>項目</th><th>キー</th></tr>\n" + rows + "</table>\n");
    index += "<li><a href=\"Help/menu-" + m.Name() + ".html\">" + Esc(title) + "</a></li>\n";
  }
  index += "</ul>\n<h2>コマンドタブ</h2>\n<ul>\n";
  // Command tabs (each command's first prompt), then the tool panel's tabs.
  auto tabPages = [&](platform::PageControl* tabs, bool prompts) {
    if (!tabs) return;
    for (int i = 0; i < tabs->PageCount(); ++i) {
      platform::TabSheet* page = tabs->Pages(i);
      // The MILL and CUT job tabs of the tool panel show while a job runs.
      static const char* const kJobTabs[] = {"MillTab", "CutTab", "MillMainTab", "CutMainTab"};
      if (!page->TabVisible() &&
          std::find(std::begin(kJobTabs), std::end(kJobTabs), page->Name()) == std::end(kJobTabs))
        continue;
      if (page->Enabled()) tabs->SetActivePage(page);
      std::vector<platform::ToolButton*> buttons;
      std::function<void(platform::Control&)> walk = [&](platform::Control& c) {
        for (int k = 0; k < c.ControlCount(); ++k) {
          platform::Control* child = c.Controls(k);
          if (auto* b = dynamic_cast<platform::ToolButton*>(child)) {
            if (b->Visible() && b->Style() != platform::ToolButtonStyle::tbsSeparator &&
                b->Style() != platform::ToolButtonStyle::tbsDivider && !b->Hint().empty())
              buttons.push_back(b);
          } else {
            walk(*child);
          }
        }
      };
      walk(*page);
      std::string rows;
      for (platform::ToolButton* b : buttons) {
        const std::string hint = platform::Cp932ToUtf8(b->Hint());
        rows += "<tr id=\"" + b->Name() + "\"><td>" + Esc(hint.substr(0, hint.find('|'))) + "</td><td>" +
                Key(KeyOf(*b)) + "</td>";
        if (prompts) rows += "<td>" + StepsCell(OnScriptTab(*b) ? ScriptTabSteps(*b) : StepsOf(form, *b)) + "</td>";
        rows += "</tr>\n";
      }
      const std::string title = Shown(page->Caption()) + (prompts ? " タブ" : " タブ（ツールパネル）");
      WritePage(out / "Help" / ("tab-" + page->Name() + ".html"), title,
                std::string("<table>\n<tr><th>ボタン</th><th>キー</th>") + (prompts ? "<th>手順（案内）</th>" : "") +
                    "</tr>\n" + rows + "</table>\n" +
                    "<p>一文字のキーは、ショートカット（F12）が入っているとき図面上で使えます"
                    "（入っていないときに押すと、そう案内します）。</p>\n");
      index += "<li><a href=\"Help/tab-" + page->Name() + ".html\">" + Esc(title) + "</a></li>\n";
      // A CUT or MILL job the tab's buttons started is dropped before the
      // next tab (a running job hides the other machining tab).
      CamJob() = CamJobState{};
    }
  };
  tabPages(form.Controls->CommandPanel, true);
  index += "</ul>\n<h2>ツールパネル</h2>\n<ul>\n";
  tabPages(form.ToolPanelTabs, false);
  index += "</ul>\n";
  WritePage(out / "Help" / "script.html", "スクリプト言語とプログラムの関数", ScriptLanguagePage());
  index += "<h2>スクリプト</h2>\n<ul>\n<li><a href=\"Help/script.html\">スクリプト言語とプログラムの関数</a></li>\n</ul>\n";
  {
    std::ofstream o(out / "QZCAD8.html", std::ios::binary);
    o << "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"UTF-8\">\n<title>QZCAD8 ヘルプ</title>\n"
      << kStyle << "\n</head>\n<body>\n<h1>QZCAD8 ヘルプ</h1>\n" << index << "</body>\n</html>\n";
  }
  program.reset();
  return 0;
}
