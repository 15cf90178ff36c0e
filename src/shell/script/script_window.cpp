// The script editor window, the script run and its connections to the main
// window.
#include "shell/script/script_window.h"

#include <filesystem>
#include <system_error>

#include "appstate/editor_seam.h"
#include "appstate/language_table.h"
#include "appstate/own_texts.h"
#include "appstate/window_seams.h"
#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/paths.h"
#include "platform/status_bar.h"
#include "platform/text_cp932.h"
#include "platform/text_editor.h"
#include "platform/text_editor_print.h"
#include "platform/tool_bar.h"
#include "script/host/script_highlighter.h"
#include "script/host/script_host.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg_window.h"
#include "shell/window/editor_tab.h"
#include "shell/window/main_form.h"

namespace qz {

TScriptDlg* ScriptDlg = nullptr;

namespace {

using platform::Jp;

const char kNoName[] = "noname.pas";

std::string Lang(int id, const char* fallbackUtf8) { return GetLangText(id, Jp(fallbackUtf8)); }

platform::StatusBar* EditStatusBarOf(TMainForm& form) {
  return dynamic_cast<platform::StatusBar*>(FindMainComponent(form, "EditStatusBar"));
}

platform::ToolButton* MainButton(const char* name) {
  return MainForm ? dynamic_cast<platform::ToolButton*>(FindMainComponent(*MainForm, name)) : nullptr;
}

// The script tab: the edit, load, run and stop buttons on its tool bar, and
// beside them the bar of the quick script buttons.
void BuildScriptTab(TMainForm& main) {
  auto* bar = dynamic_cast<platform::ToolBar*>(FindMainComponent(main, "ScriptTabToolBar"));
  if (!bar) return;
  struct Row {
    const char* Name;
    int Id;
    const char* Hint;
  };
  const Row rows[] = {{"ScriptEditButton", 0x1A0100, "編集"},
                      {"ScriptLoadButton", 0x1A0200, "読み込み"},
                      {"ScriptRunButton", 0x1A0300, "実行"},
                      {"ScriptStopButton", 0x1A0400, "停止(ESC)"}};
  int width = 0;
  for (const Row& r : rows) {
    if (FindMainComponent(main, r.Name)) continue;
    auto* b = new platform::ToolButton(&main);
    b->SetName(r.Name);
    const std::string hint = Lang(r.Id, r.Hint);
    b->SetHint(hint);
    b->SetCaption(hint);
    b->SetWidth(72);
    b->SetParent(bar);
    width += 72;
  }
  bar->SetAlign(platform::Align::alLeft);
  bar->SetWidth(width + 8);
  if (!FindMainComponent(main, "ScriptsToolBar")) {
    auto* quick = new platform::ToolBar(&main);
    quick->SetName("ScriptsToolBar");
    quick->SetParent(bar->Parent());
    quick->SetAlign(platform::Align::alClient);
  }
}

bool ScriptTabActive() {
  MainWindowControls* c = MainControls();
  return c && c->CommandPanel && c->CommandPanel->ActivePage() &&
         c->CommandPanel->ActivePage()->Name() == "ScriptTab";
}

std::string ScriptFilter() { return Lang(0x20200, "ＱＺＣＡＤスクリプト形式(*.PAS)|*.PAS"); }

}  // namespace

TScriptDlg::TScriptDlg(TMainForm& main)
    : platform::Form(&main), main_(main), host_(std::make_unique<ScriptHost>()),
      highlighter_(std::make_unique<ScriptHighlighter>()) {
  SetName("ScriptDlg");
  SetCaption(kNoName);
  SetClientSize(518, 431);
  SetPosition(platform::FormPosition::poScreenCenter);
  StatusBar1 = new platform::StatusBar(this);
  StatusBar1->SetName("StatusBar1");
  StatusBar1->SetParent(this);
  StatusBar1->SetSimplePanel(true);
  StatusBar1->SetHeight(19);
  StatusBar1->SetAlign(platform::Align::alBottom);
  Edit = new platform::TextEditor(this);
  Edit->SetName("Edit");
  Edit->SetParent(this);
  Edit->SetAlign(platform::Align::alClient);
  platform::FontSpec formFont;
  formFont.Name = Jp("ＭＳ Ｐゴシック");
  formFont.Size = -12;
  SetFont(formFont);
  platform::FontSpec editFont;
  editFont.Name = Jp("ＭＳ ゴシック");
  editFont.Size = -13;
  Edit->SetFont(editFont);
  platform::FontSpec gutterFont;
  gutterFont.Name = "Courier New";
  gutterFont.Size = -11;
  Edit->SetGutterFont(gutterFont);
  Edit->SetShowLineNumbers(true);
  Edit->SetTabWidth(2);
  Edit->SetRightEdge(256);
  Edit->SetGutterDigitCount(2);
  Edit->SetActiveLineColor(0xC0DCC0);  // money green
  Edit->SetGutterColor(0xC0DCC0);
  Edit->SetWantTabs(true);
  Edit->SetHighlighter(highlighter_.get());
  Edit->OnMouseWheel = [this](platform::Component*, platform::ShiftState, int delta, platform::TPoint, bool& handled) {
    WheelScroll(delta);
    handled = true;
  };
  FindDialog = new platform::FindDialog(this);
  FindDialog->SetName("FindDialog");
  SetFindDialogTexts(*FindDialog);
  FindDialog->OnFind = [this](platform::Component*) { DoFindText(*FindDialog); };
  ReplaceDialog = new platform::ReplaceDialog(this);
  ReplaceDialog->SetName("ReplaceDialog");
  SetFindDialogTexts(*ReplaceDialog);
  ReplaceDialog->OnFind = [this](platform::Component*) { DoFindText(*ReplaceDialog); };
  ReplaceDialog->OnReplace = [this](platform::Component*) { DoReplaceText(); };
  BuildMenu();
  OnShow = [this](platform::Component*) { Edit->SetFocus(); };

  ScriptHostHooks& h = host_->Hooks;
  h.ActiveWindow = [] { return ActiveDrawingWindow(); };
  h.Editor = [this] { return EditorOf(main_); };
  h.EditorCaption = [this] { return EditorStatusText(main_); };
  h.SetEditorCaption = [this](const std::string& s) {
    if (platform::StatusBar* b = EditStatusBarOf(main_)) b->SetSimpleText(s);
  };
  h.ShowEditorTab = [] { ShowEditorTab(); };
  h.ShowAutoPen = [] {
    if (platform::ToolButton* b = MainButton("AutoPenButton")) b->SetDown(true);
  };
}

TScriptDlg::~TScriptDlg() {
  if (ScriptDlg == this) {
    ScriptDlg = nullptr;
    Seams().ScriptRunning = nullptr;
    Seams().StopScript = nullptr;
    ScriptButtonHook() = nullptr;
  }
  if (Edit) Edit->SetHighlighter(nullptr);
}

bool TScriptDlg::Running() const { return host_->Running(); }

void TScriptDlg::BuildMenu() {
  // The editing actions, shared by the Edit menu and the pop-up menu.
  auto* actions = new platform::ActionList(this);
  actions->SetName("ActionList1");
  auto action = [this, actions](const char* name, const char* caption, platform::ShortCut key,
                                std::function<void()> run) {
    auto* a = new platform::Action(this);
    a->SetName(name);
    a->SetActionList(actions);
    a->SetCaption(Jp(caption));
    a->SetShortCut(key);
    a->OnExecute = [run = std::move(run)](platform::Component*) { run(); };
    return a;
  };
  using platform::scAlt;
  using platform::scCtrl;
  platform::Action* undo = action("AcUndo", "元に戻す", scCtrl | 'Z', [this] { Edit->Undo(); });
  platform::Action* redo = action("AcRedo", "やり直し", scCtrl | 'A', [this] { Edit->Redo(); });
  // Ctrl+Y redoes too, as in other editors.
  redo->SecondaryShortCuts.push_back(scCtrl | 'Y');
  platform::Action* cut = action("AcCut", "切り取り", scCtrl | 'X', [this] { Edit->CutToClipboard(); });
  platform::Action* copy = action("AcCopy", "コピー", scCtrl | 'C', [this] { Edit->CopyToClipboard(); });
  platform::Action* paste = action("AcPaste", "貼り付け", scCtrl | 'V', [this] {
    Edit->PasteFromClipboard();
    Edit->Repaint();
  });
  platform::Action* selectAll =
      action("AcSelectAll", "全て選択(&A)", scCtrl | scAlt | 'A', [this] { Edit->SelectAll(); });

  auto* menu = new platform::MainMenu(this);
  menu->SetName("MainMenu1");
  SetMenu(menu);
  auto item = [this](platform::Menu* parentMenu, platform::MenuItem* parent, const char* name, int id,
                     const char* caption, platform::ShortCut key, std::function<void()> run) {
    auto* m = new platform::MenuItem(this);
    m->SetName(name);
    m->SetCaption(Lang(id, caption));
    if (key) m->SetShortCut(key);
    if (run) m->OnClick = [run = std::move(run)](platform::Component*) { run(); };
    if (parent) parent->Add(m);
    else parentMenu->Items()->Add(m);
    return m;
  };
  auto actionItem = [&item](platform::Menu* parentMenu, platform::MenuItem* parent, const char* name, int id,
                                  platform::Action* a) {
    a->SetCaption(Lang(id, a->Caption().c_str()));
    platform::MenuItem* m = item(parentMenu, parent, name, id, a->Caption().c_str(), 0, nullptr);
    m->SetAction(a);
    m->SetCaption(a->Caption());
    m->SetShortCut(a->GetShortCut());
    return m;
  };
  platform::MenuItem* file = item(menu, nullptr, "FileMenuItem", 0x1A1000, "ファイル(&F)", 0, nullptr);
  item(menu, file, "FileOpenItem", 0x1A1010, "開く(&O)", 0, [this] { OpenScriptFile(); });
  item(menu, file, "SaveItem", 0x1A1020, "上書き保存(&S)", scCtrl | 'S', [this] { SaveItemClick(); });
  item(menu, file, "SaveAsItem", 0x1A1030, "名前を付けて保存(&A)", 0, [this] { SaveAsItemClick(); });
  item(menu, file, "PrintItem", 0x1A1040, "印刷(&P)", 0, [this] { PrintItemClick(); });
  // F9 here does what it does in the main window: the editor closes and the
  // script runs against the active drawing (an error opens the editor again).
  item(menu, file, "RunItem", 0x1A1060, "実行(&R)", platform::VK_F9, [this] { RunFromEditor(); });
  item(menu, file, "ExitItem", 0x1A1050, "閉じる(&C)", platform::VK_F8, [this] {
    if (Modal()) SetModalResult(platform::mrCancel);
    else Close();
  });
  platform::MenuItem* edit = item(menu, nullptr, "EditMenuItem", 0x1A1110, "編集(&E)", 0, nullptr);
  actionItem(menu, edit, "UndoItem", 0x1A1120, undo);
  actionItem(menu, edit, "RedoItem", 0x1A1130, redo);
  actionItem(menu, edit, "EditCutItem", 0x1A1140, cut);
  actionItem(menu, edit, "EditCopyItem", 0x1A1150, copy);
  actionItem(menu, edit, "EditPasteItem", 0x1A1160, paste);
  actionItem(menu, edit, "SelectAllItem", 0x1A1170, selectAll);
  platform::MenuItem* find = item(menu, nullptr, "FindMenuItem", 0x1A1200, "検索(&S)", 0, nullptr);
  item(menu, find, "FindItem", 0x1A1210, "検索(&F)", scCtrl | 'F', [this] { FindDialog->Execute(); });
  item(menu, find, "ReplaceItem", 0x1A1220, "置換(&R)", scCtrl | 'R', [this] { ReplaceDialog->Execute(); });
  item(menu, find, "FindNextItem", 0x1A1230, "再検索(&N)", platform::VK_F3, [this] { FindNextItemClick(); });
  platform::MenuItem* help = item(menu, nullptr, "HelpMainItem", 0x1A1310, "ヘルプ(&H)", 0, nullptr);
  item(menu, help, "HelpItem", 0x1A1320, "目次(&C)", platform::VK_F1, [this] {
    // The main window's help: its table of contents.
    if (auto* m = dynamic_cast<platform::MenuItem*>(FindMainComponent(main_, "HelpShowItem"))) m->Click();
    else platform::Beep();
  });

  PopupMenu = new platform::PopupMenu(this);
  PopupMenu->SetName("PopupMenu");
  struct PopupRow {
    const char* Name;
    platform::Action* Action;
  };
  const PopupRow rows[] = {{"PopUndoItem", undo}, {"PopRedoItem", redo},   {"PopSep1", nullptr},
                           {"PopCutItem", cut},   {"PopCopyItem", copy},   {"PopPasteItem", paste},
                           {"PopSelectAllItem", selectAll}};
  for (const PopupRow& r : rows) {
    auto* m = new platform::MenuItem(this);
    m->SetName(r.Name);
    if (r.Action) {
      m->SetAction(r.Action);
      m->SetCaption(r.Action->Caption());
      m->SetShortCut(r.Action->GetShortCut());
    } else {
      m->SetCaption("-");
    }
    PopupMenu->Items()->Add(m);
  }
  Edit->SetPopupMenu(PopupMenu);
}

bool TScriptDlg::ExecuteScript() {
  MainWindowControls* c = MainControls();
  StatusBar1->SetSimpleText(std::string());
  SetMainStatusText(1, std::string());
  std::string remembered;
  if (c && c->StatusBar && c->StatusBar->Panels().Count() > 0) remembered = c->StatusBar->Panels()[0]->Text();
  SetMainStatusText(0, Jp("スクリプト実行中"));
  platform::ToolButton* runButton = MainButton("ScriptRunButton");
  if (runButton) runButton->SetDown(true);

  const std::string text = Edit->AllText();
  const int code = host_->Run(text);
  if (host_->AbnormalEnd)
    platform::MessageBox("Abnormal End", Lang(0x1A0000, "ＱＺＣＡＤスクリプター"), platform::MB_OK);

  SetMainStatusText(0, remembered);
  if (runButton) runButton->SetDown(false);
  if (TMDIChild* w = ActiveDrawingWindow()) {
    w->RefreshPageGrid();
    w->RefreshLayerGrid();
    CommandStep(*w, CE_START);
    // The last Message of the run stays in view (the restarted command
    // would put its own prompt there).
    if (!host_->LastMessage.empty()) ShowStatusText(*w, host_->LastMessage);
  }
  if (code == 0 && !host_->AbnormalEnd) {
    StatusBar1->SetSimpleText("Normal End");
    return true;
  }
  if (code == script::kStopCode) {
    StatusBar1->SetSimpleText("The Stop By a User");
    // The main window's prompt line says so too, with the place the run
    // stopped at: the editor may be out of sight.
    std::string said = OwnLangText(0xF13610, "スクリプトを停止しました");
    if (host_->ErrorPos >= 0)
      said += " (" + ScriptHost::ErrorPlace(text, static_cast<std::size_t>(host_->ErrorPos)) + ")";
    SetMainStatusText(1, said);
    return true;
  }
  // The place comes first: a long text (a refused path) would push the line
  // and column past the end of the bar.
  std::string shown = host_->ErrorText;
  if (host_->ErrorPos >= 0) {
    const std::string place = ScriptHost::ErrorPlace(text, static_cast<std::size_t>(host_->ErrorPos));
    const std::string suffix = " (" + place + ")";
    if (shown.size() >= suffix.size() && shown.compare(shown.size() - suffix.size(), suffix.size(), suffix) == 0)
      shown = place + "  " + shown.substr(0, shown.size() - suffix.size());
  }
  StatusBar1->SetSimpleText(" " + shown);
  if (host_->ErrorPos >= 0) {
    // The error line in the middle of the view, with the lines that lead
    // to it above it.
    Edit->SetSelStart(host_->ErrorPos);
    Edit->SetTopLine(std::max(1, Edit->CaretY() - Edit->LinesInWindow() / 2));
    Edit->EnsureCursorPosVisible();
  }
  platform::Beep();
  return false;
}

void TScriptDlg::StopScript() { host_->Stop(); }

bool TScriptDlg::LoadScript(const std::string& path) {
  // Only a regular file is read: a pipe or a device would hold the window
  // until something writes to it.
  if (!platform::FileExists(path) || !Edit->LoadFromFile(platform::ResolvePath(path))) {
    std::error_code ec;
    const auto status = std::filesystem::status(platform::ResolvePath(path), ec);
    const bool notRegular = !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
    platform::MessageBox(notRegular ? path + "\n" + GetLangText(0x4F070, platform::Jp("ファイルではないため読み込めません。"))
                                    : OwnLangText(0xF12222, "ファイルが見つかりません：") + "\n" + path,
                         main_.TitleText, platform::MB_OK | platform::MB_ICONSTOP);
    return false;
  }
  Edit->SetModified(false);
  // The caption shows the path as this system writes paths: a stored
  // "Script\name.pas" of the settings reads "Script/name.pas" (the second
  // byte of a double-byte character is left alone).
  SetCaption(platform::FromNativePath(platform::ToNativePath(path)));
  return true;
}

void TScriptDlg::OpenScriptFile() {
  if (Edit->Modified()) {
    platform::Beep();
    const std::string text = Caption() + Lang(0x20060, "変更されていますが閉じますか？");
    if (platform::MessageBox(text, Lang(16, "システムメッセージ"),
                             platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK)
      return;
  }
  platform::FileDialogRequest r;
  r.kind = platform::FileDialogRequest::Open;
  r.initial_dir = UserPath("Script");
  r.filter = ScriptFilter();
  r.default_ext = "PAS";
  if (!platform::CurrentDialogBackend().RunFileDialog(r)) return;
  LoadScript(r.file_name);
}

void TScriptDlg::SaveItemClick() {
  if (!Edit->SaveToFile(Caption())) {
    platform::MessageBox(OwnLangText(0xF12220, "ファイルを作成できません：") + "\n" + Caption(), main_.TitleText,
                         platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  Edit->SetModified(false);
}

void TScriptDlg::SaveAsItemClick() {
  platform::FileDialogRequest r;
  r.kind = platform::FileDialogRequest::Save;
  r.initial_dir = UserPath("Script");
  r.file_name = Caption();
  r.filter = ScriptFilter();
  r.default_ext = "PAS";
  if (!platform::CurrentDialogBackend().RunFileDialog(r)) return;
  std::error_code ec;
  if (std::filesystem::exists(platform::ToNativePath(r.file_name), ec)) {
    const std::string text = r.file_name + Lang(0x20050, "上書きしますか？");
    if (platform::MessageBox(text, Lang(16, "システムメッセージ"),
                             platform::MB_OKCANCEL | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) !=
        platform::IDOK)
      return;
  }
  if (!Edit->SaveToFile(r.file_name)) {
    platform::MessageBox(OwnLangText(0xF12220, "ファイルを作成できません：") + "\n" + r.file_name, main_.TitleText,
                         platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  SetCaption(r.file_name);
  Edit->SetModified(false);
}

bool TScriptDlg::QuerySaveScript() {
  if (!Edit->Modified()) return true;
  const std::string text = Caption() + "\n" + OwnLangText(0xF12240, "変更されています。保存しますか？");
  switch (platform::MessageBox(text, Lang(0x1A0000, "ＱＺＣＡＤスクリプター"),
                               platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION)) {
    case platform::IDNO: return true;
    case platform::IDYES:
      if (Caption().empty() || Caption() == kNoName) SaveAsItemClick();
      else SaveItemClick();
      return !Edit->Modified();
    default: return false;
  }
}

void TScriptDlg::PrintItemClick() {
  auto* dlg = dynamic_cast<platform::PrintDialog*>(FindMainComponent(main_, "PrintDialog"));
  auto* print = dynamic_cast<platform::TextEditorPrint*>(FindMainComponent(main_, "SynEditPrint"));
  if (!dlg || !print) {
    platform::Beep();
    return;
  }
  if (!dlg->Execute()) return;
  print->Editor = Edit;
  print->Title = Caption();
  print->Copies = 1;
  const bool printed = print->Print();
  print->Editor = nullptr;  // the print component outlives nothing of this window
  if (!printed)
    platform::MessageBox(Jp("印刷できませんでした。"), main_.TitleText, platform::MB_OK | platform::MB_ICONERROR);
}

void TScriptDlg::DoFindText(platform::FindDialog& dialog) { SearchEditor(*Edit, dialog.FindText, dialog.Options); }

void TScriptDlg::FindNextItemClick() {
  DoFindText(*FindDialog);
  Edit->SetFocus();
}

void TScriptDlg::DoReplaceText() {
  if (ReplaceDialog->FindText.empty()) {
    platform::Beep();
    return;
  }
  ReplaceInEditor(*Edit, *ReplaceDialog);
}

void TScriptDlg::WheelScroll(int wheelDelta) { Edit->ScrollLines(wheelDelta > 0 ? -1 : 1); }

void TScriptDlg::ShowEditor() {
  for (;;) {
    runAfterClose_ = false;
    ShowModal();
    if (!runAfterClose_) return;
    runAfterClose_ = false;
    if (ExecuteScript()) return;
  }
}

void TScriptDlg::RunFromEditor() {
  if (Running() || !ActiveDrawingWindow()) {
    platform::Beep();
    return;
  }
  if (Modal()) {
    runAfterClose_ = true;
    SetModalResult(platform::mrOk);
    return;
  }
  if (!ExecuteScript()) ShowEditor();
}

void ScriptButtonClick(TMainForm& main, platform::ToolButton& button) {
  TScriptDlg* dlg = ScriptDlg;
  if (!dlg || !ActiveDrawingWindow() || dlg->Running()) return;
  const std::string path = button.Caption();
  std::error_code ec;
  if ((path.find(".pas") == std::string::npos && path.find(".PAS") == std::string::npos) ||
      !std::filesystem::is_regular_file(platform::ToNativePath(path), ec)) {
    platform::Beep();
    return;
  }
  if (dlg->Edit->Modified() &&
      platform::MessageBox(Jp("スクリプトが編集されていますが破棄しますか？"), " Quorvani System Message",
                           platform::MB_OKCANCEL | platform::MB_ICONQUESTION) != platform::IDOK)
    return;
  (void)main;
  if (!dlg->LoadScript(path)) return;
  if (!dlg->ExecuteScript()) dlg->ShowEditor();
}

void InstallScriptWindow(TMainForm& main) {
  BuildScriptTab(main);
  auto* dlg = new TScriptDlg(main);
  ScriptDlg = dlg;
  Seams().ScriptRunning = [] { return ScriptDlg && ScriptDlg->Running(); };
  Seams().StopScript = [] {
    if (ScriptDlg) ScriptDlg->StopScript();
  };
  TMainForm* form = &main;
  ScriptButtonHook() = [form](platform::ToolButton& b) { ScriptButtonClick(*form, b); };
  // Closing the program offers a modified script for saving too.
  platform::CloseQueryEvent before = main.OnCloseQuery;
  main.OnCloseQuery = [before](platform::Component* sender, bool& canClose) {
    if (before) before(sender, canClose);
    if (canClose && ScriptDlg) canClose = ScriptDlg->QuerySaveScript();
  };

  auto editExecute = [](platform::Component*) {
    if (!ScriptDlg || !ScriptTabActive()) return;
    if (ScriptDlg->Running()) ScriptDlg->StopScript();
    ScriptDlg->ShowEditor();
  };
  auto runExecute = [](platform::Component*) {
    if (!ScriptDlg || !ScriptTabActive()) return;
    if (ScriptDlg->Running()) {
      if (platform::ToolButton* b = MainButton("ScriptRunButton")) b->SetDown(true);
      platform::Beep();
      return;
    }
    if (!ActiveDrawingWindow()) {
      platform::Beep();
      return;
    }
    if (!ScriptDlg->ExecuteScript()) ScriptDlg->ShowEditor();
  };
  if (auto* a = dynamic_cast<platform::Action*>(FindMainComponent(main, "AcScriptEdit"))) {
    a->OnExecute = editExecute;
    a->SetEnabled(true);
  }
  if (auto* a = dynamic_cast<platform::Action*>(FindMainComponent(main, "AcScriptRun"))) {
    a->OnExecute = runExecute;
    a->SetEnabled(true);
  }
  if (platform::ToolButton* b = MainButton("ScriptEditButton")) b->OnClick = editExecute;
  if (platform::ToolButton* b = MainButton("ScriptRunButton")) b->OnClick = runExecute;
  if (platform::ToolButton* b = MainButton("ScriptLoadButton"))
    b->OnClick = [](platform::Component*) {
      if (ScriptDlg) ScriptDlg->OpenScriptFile();
    };
  if (platform::ToolButton* b = MainButton("ScriptStopButton"))
    b->OnClick = [](platform::Component*) {
      if (ScriptDlg && ActiveDrawingWindow()) ScriptDlg->StopScript();
      else platform::Beep();
    };
}

}  // namespace qz
