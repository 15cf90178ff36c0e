// The editor tab: its controls, handlers and the editor seam.
#include "shell/window/editor_tab.h"

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "appstate/editor_seam.h"
#include "appstate/language_table.h"
#include "appstate/own_texts.h"
#include "document/mdi_child.h"
#include "files/native_element_io.h"
#include "platform/atomic_file.h"
#include "platform/safe_save.h"
#include "platform/binary_stream.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/file_load_error.h"
#include "platform/keys.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/paths.h"
#include "platform/status_bar.h"
#include "platform/text_cp932.h"
#include "platform/text_editor.h"
#include "platform/text_editor_print.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

using platform::Align;

const char kNoName[] = "noname.txt";

template <class T>
T* Named(TMainForm& form, const char* name) {
  return dynamic_cast<T*>(FindMainComponent(form, name));
}

platform::StatusBar* StatusOf(TMainForm& form) { return Named<platform::StatusBar>(form, "EditStatusBar"); }

void SetStatusText(TMainForm& form, const std::string& text) {
  if (platform::StatusBar* s = StatusOf(form)) s->SetSimpleText(text);
}

// A loaded text's line breaks as the editor keeps them: CR LF.
std::string CrLfText(const std::string& data) {
  std::string out;
  out.reserve(data.size() + data.size() / 16);
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char ch = data[i];
    if (ch == '\r') {
      out += "\r\n";
      if (i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else if (ch == '\n') {
      out += "\r\n";
    } else {
      out += ch;
    }
  }
  // A trailing line break ends the last line; it does not start a new one.
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0) out.resize(out.size() - 2);
  return out;
}

// Writes the editor's lines to `path`; the application's error message
// when the file cannot be written (the editor is left as it was).
bool WriteEditor(TMainForm& form, platform::TextEditor& ed, const std::string& path) {
  const std::string data = ed.AllText().empty() ? std::string() : ed.AllText() + "\r\n";
  platform::AtomicFileWriter file;
  if (!(file.Open(path) && file.Write(data) && file.Commit())) {
    // The file, then why: what the target check found, else the system's
    // reason for the failed write (disk full, read-only disk ...).
    std::string why = SaveProblemText(file.problem());
    if (why.empty()) why = SaveFailureReason(file.error());
    platform::MessageBox(OwnLangText(0xF12220, "ファイルを作成できません：") + "\n" + path +
                             (why.empty() ? std::string() : "\n" + why),
                         form.TitleText, platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  ed.SetModified(false);
  return true;
}

// Why a file chosen to open could not be read (nothing more to say when
// it is not there: the message names it).
std::string UnreadableReason(int error) {
  switch (error) {
    case ENOENT: return {};
    case EISDIR: return OwnLangText(0xF12223, "フォルダは開けません。ファイルを選んで下さい。");
    case EACCES:
    case EPERM: return OwnLangText(0xF12224, "読み取りの権限がありません。");
    default: return OwnLangText(0xF12225, "ファイルを読み込めませんでした。");
  }
}

unsigned SearchOptions(unsigned dialogOptions) {
  unsigned o = 0;
  if (!(dialogOptions & platform::frDown)) o |= platform::ssoBackwards;
  if (dialogOptions & platform::frMatchCase) o |= platform::ssoMatchCase;
  if (dialogOptions & platform::frWholeWord) o |= platform::ssoWholeWord;
  return o;
}

// One search of the editor from its caret; a beep when nothing is found.
bool SearchFrom(platform::TextEditor& ed, const std::string& text, unsigned dialogOptions) {
  if (text.empty() || ed.SearchReplace(text, std::string(), SearchOptions(dialogOptions)) == 0) {
    platform::Beep();
    return false;
  }
  return true;
}

// Whether the selection is a match of the dialog's find text under its
// options (an empty selection is none).
bool SelectionIsMatch(platform::TextEditor& ed, const platform::ReplaceDialog& dlg) {
  return ed.SelEnd() > ed.SelStart() && ed.SelectionMatches(dlg.FindText, SearchOptions(dlg.Options));
}

// The replace text in place of the selected match. Searching upwards, the
// caret is left before the replacement, so the next search never finds
// what was just written (a replacement that holds the find text, or
// differs from it only in case).
void ReplaceMatch(platform::TextEditor& ed, const platform::ReplaceDialog& dlg) {
  const int start = ed.SelStart();
  ed.SetSelText(dlg.ReplaceText);
  if (SearchOptions(dlg.Options) & platform::ssoBackwards) ed.SetSelStart(start);
}

platform::ToolButton* AddButton(TMainForm& form, platform::ToolBar* bar, const char* name,
                                std::function<void(TMainForm&)> run) {
  auto* b = new platform::ToolButton(&form);
  b->SetName(name);
  b->SetParent(bar);
  TMainForm* f = &form;
  if (run) b->OnClick = [f, run = std::move(run)](platform::Component*) { run(*f); };
  else b->SetStyle(platform::ToolButtonStyle::tbsSeparator);
  return b;
}

void BindItem(TMainForm& form, const char* name, platform::ShortCut key, std::function<void()> run) {
  platform::MenuItem* m = Named<platform::MenuItem>(form, name);
  if (!m) return;
  m->SetShortCut(key);
  m->OnClick = [run = std::move(run)](platform::Component*) { run(); };
  m->SetEnabled(true);
}

}  // namespace

void SetFindDialogTexts(platform::FindDialog& dlg) {
  platform::FindDialogTexts& t = dlg.Texts;
  t.FindCaption = OwnLangText(0xF12230, "検索");
  t.ReplaceCaption = OwnLangText(0xF12231, "置換");
  t.FindWhat = OwnLangText(0xF12232, "検索する文字列(&N):");
  t.ReplaceWith = OwnLangText(0xF12233, "置換後の文字列(&P):");
  t.MatchCase = OwnLangText(0xF12234, "大文字と小文字を区別する(&C)");
  t.WholeWord = OwnLangText(0xF12235, "単語単位で探す(&W)");
  t.Down = OwnLangText(0xF12236, "下へ検索する(&D)");
  t.FindNext = OwnLangText(0xF12237, "次を検索(&F)");
  t.Replace = OwnLangText(0xF12238, "置換して次に(&R)");
  t.ReplaceAll = OwnLangText(0xF12239, "すべて置換(&A)");
}

platform::TextEditor* EditorOf(TMainForm& form) { return Named<platform::TextEditor>(form, "Editor"); }

std::string EditorStatusText(TMainForm& form) {
  platform::StatusBar* s = StatusOf(form);
  return s ? s->SimpleText() : std::string();
}

void EditFileNewClick(TMainForm& form) {
  platform::TextEditor* ed = EditorOf(form);
  if (!ed) return;
  if (ed->Modified()) {
    const std::string text = EditorStatusText(form) + " " + GetLangText(&form, 0x20070, platform::Jp("初期化しますか？"));
    if (platform::MessageBox(text, form.Caption(), platform::MB_YESNOCANCEL | platform::MB_ICONEXCLAMATION) !=
        platform::IDYES)
      return;
  }
  SetStatusText(form, kNoName);
  ed->ClearAll();
}

void EditFileOpenClick(TMainForm& form) {
  platform::TextEditor* ed = EditorOf(form);
  if (!ed) return;
  if (ed->Modified()) {
    platform::Beep();
    const std::string text =
        EditorStatusText(form) + " " + GetLangText(&form, 0x20060, platform::Jp("変更されていますが閉じますか？"));
    if (platform::MessageBox(text, " Quorvani System Message", platform::MB_OKCANCEL | platform::MB_ICONQUESTION) !=
        platform::IDOK)
      return;
  }
  auto* dlg = Named<platform::OpenDialog>(form, "TextOpenDialog");
  if (!dlg) return;
  dlg->FileName.clear();
  if (!dlg->Execute()) return;
  std::string data;
  int error = 0;
  if (!platform::LoadFileBytes(dlg->FileName, data, error)) {
    // The editor and its file stay as they were; the message says why.
    const std::string why = UnreadableReason(error);
    platform::MessageBox(OwnLangText(0xF12221, "ファイルを開けません：") + "\n" + dlg->FileName +
                             (why.empty() ? std::string() : "\n" + why),
                         form.TitleText, platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  ed->SetAllText(CrLfText(data));
  SetStatusText(form, dlg->FileName);
}

void EditFileSaveClick(TMainForm& form) {
  platform::TextEditor* ed = EditorOf(form);
  const std::string name = EditorStatusText(form);
  if (!ed || name.empty()) {
    platform::Beep();
    return;
  }
  WriteEditor(form, *ed, name);
}

void EditFileSaveAsClick(TMainForm& form) {
  platform::TextEditor* ed = EditorOf(form);
  auto* dlg = Named<platform::SaveDialog>(form, "TextSaveDialog");
  if (!ed || !dlg) return;
  dlg->FileName = EditorStatusText(form);
  if (!dlg->Execute()) return;
  std::string name = dlg->FileName;
  if (dlg->FilterIndex == 1) name = platform::ChangeFileExt(name, ".txt");
  else if (dlg->FilterIndex == 2) name = platform::ChangeFileExt(name, ".nc");
  // A target that cannot be written is told before the replace question.
  const platform::SaveTarget target = platform::CheckedSaveTarget(name);
  if (const std::string why = SaveProblemText(target.problem); !why.empty()) {
    platform::MessageBox(OwnLangText(0xF12220, "ファイルを作成できません：") + "\n" + name + "\n" + why,
                         form.TitleText, platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  if (target.replaces) {
    const std::string text = name + "\n" + GetLangText(&form, 0x20050, platform::Jp("上書きしますか？"));
    if (platform::MessageBox(text, form.TitleText, platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) !=
        platform::IDYES)
      return;
  }
  if (WriteEditor(form, *ed, name)) SetStatusText(form, name);
}

bool EditorTabCloseQuery(TMainForm& form) {
  platform::TextEditor* ed = EditorOf(form);
  if (!ed || !ed->Modified()) return true;
  const std::string name = EditorStatusText(form);
  const std::string text = name + "\n" + OwnLangText(0xF12240, "変更されています。保存しますか？");
  switch (platform::MessageBox(text, form.TitleText, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION)) {
    case platform::IDNO: return true;
    case platform::IDYES:
      // A text that was never named is given a name first.
      if (name.empty() || name == kNoName) EditFileSaveAsClick(form);
      else WriteEditor(form, *ed, name);
      return !ed->Modified();
    default: return false;
  }
}

void DoFindText(TMainForm& form) {
  platform::TextEditor* ed = EditorOf(form);
  auto* dlg = Named<platform::FindDialog>(form, "FindDialog");
  if (ed && dlg) SearchFrom(*ed, dlg->FindText, dlg->Options);
}

void EditFindClick(TMainForm& form) {
  if (auto* dlg = Named<platform::FindDialog>(form, "FindDialog")) dlg->Execute();
}

void EditFindNextClick(TMainForm& form) {
  DoFindText(form);
  if (platform::TextEditor* ed = EditorOf(form)) ed->SetFocus();
}

void EditReplaceClick(TMainForm& form) {
  if (auto* dlg = Named<platform::ReplaceDialog>(form, "ReplaceDialog")) dlg->Execute();
}

void ReplaceDialogFind(TMainForm& form) {
  platform::TextEditor* ed = EditorOf(form);
  auto* dlg = Named<platform::ReplaceDialog>(form, "ReplaceDialog");
  if (ed && dlg) SearchFrom(*ed, dlg->FindText, dlg->Options);
}

void DoReplaceText(TMainForm& form) {
  platform::TextEditor* ed = EditorOf(form);
  auto* dlg = Named<platform::ReplaceDialog>(form, "ReplaceDialog");
  if (!ed || !dlg) return;
  if (dlg->FindText.empty()) {
    platform::Beep();
    return;
  }
  ReplaceInEditor(*ed, *dlg);
}

bool SearchEditor(platform::TextEditor& ed, const std::string& text, unsigned dialogOptions) {
  return SearchFrom(ed, text, dialogOptions);
}

void ReplaceInEditor(platform::TextEditor& ed, platform::ReplaceDialog& dlg) {
  // Only a match of the find text is ever replaced: a selection that is
  // none (or the bare caret) is left alone and the next match selected, so
  // the user sees what the next press would change.
  if (!(dlg.Options & platform::frReplaceAll)) {
    if (SelectionIsMatch(ed, dlg)) ReplaceMatch(ed, dlg);
    SearchFrom(ed, dlg.FindText, dlg.Options);
    return;
  }
  // Replace all: the selected match, then every match from there on in the
  // search's direction, each once. Nothing found at all: a beep, and the
  // dialog stays open.
  int replaced = 0;
  if (SelectionIsMatch(ed, dlg)) {
    ReplaceMatch(ed, dlg);
    ++replaced;
  }
  while (ed.SearchReplace(dlg.FindText, std::string(), SearchOptions(dlg.Options)) > 0) {
    ReplaceMatch(ed, dlg);
    ++replaced;
  }
  if (replaced == 0) {
    platform::Beep();
    return;
  }
  dlg.CloseDialog();
}

void EditPrintClick(TMainForm& form) {
  platform::TextEditor* ed = EditorOf(form);
  auto* dlg = Named<platform::PrintDialog>(form, "PrintDialog");
  auto* print = Named<platform::TextEditorPrint>(form, "SynEditPrint");
  if (!ed || !dlg || !print || !dlg->Execute()) return;
  print->Editor = ed;
  print->Title = EditorStatusText(form);
  print->Copies = 1;
  if (!print->Print())
    platform::MessageBox(platform::Jp("印刷できませんでした。"), form.TitleText, platform::MB_OK | platform::MB_ICONERROR);
}

void DumpItemClick(TMainForm&) {
  if (TMDIChild* w = ActiveDrawingWindow()) {
    w->DumpElementList();
    return;
  }
  platform::Beep();
}

void InstallEditorTab(TMainForm& form) {
  // Closing the program offers a modified text for saving, after the
  // drawings were asked about.
  {
    TMainForm* f = &form;
    platform::CloseQueryEvent before = form.OnCloseQuery;
    form.OnCloseQuery = [f, before](platform::Component* sender, bool& canClose) {
      if (before) before(sender, canClose);
      if (canClose) canClose = EditorTabCloseQuery(*f);
    };
  }
  auto* tab = Named<platform::TabSheet>(form, "EditorTab");
  if (!tab || EditorOf(form)) return;
  TMainForm* f = &form;

  auto* bar = new platform::ToolBar(&form);
  bar->SetName("EditToolBar");
  bar->SetParent(tab);
  bar->SetButtonSize(23, 22);
  bar->SetAlign(Align::alTop);
  AddButton(form, bar, "EditFileNew", EditFileNewClick);
  AddButton(form, bar, "EditFileOpen", EditFileOpenClick);
  AddButton(form, bar, "EditFileSave", EditFileSaveClick);
  AddButton(form, bar, "EditFileSaveAs", EditFileSaveAsClick);
  AddButton(form, bar, "EditSep1", nullptr);
  AddButton(form, bar, "EditFind", EditFindClick);
  AddButton(form, bar, "EditFindNext", EditFindNextClick);
  AddButton(form, bar, "EditReplace", EditReplaceClick);
  AddButton(form, bar, "EditSep2", nullptr);
  AddButton(form, bar, "EditPrint", EditPrintClick);

  auto* status = new platform::StatusBar(&form);
  status->SetName("EditStatusBar");
  status->SetParent(tab);
  status->SetHeight(20);
  status->SetAlign(Align::alBottom);
  status->SetSimplePanel(true);
  status->SetSimpleText(kNoName);

  auto* ed = new platform::TextEditor(&form);
  ed->SetName("Editor");
  ed->SetParent(tab);
  ed->SetAlign(Align::alClient);
  platform::FontSpec font;
  font.Name = platform::Jp("ＭＳ ゴシック");
  font.Size = -13;
  ed->SetFont(font);
  platform::FontSpec gutter;
  gutter.Name = "Courier New";
  gutter.Size = -11;
  ed->SetGutterFont(gutter);
  ed->SetGutterDigitCount(2);
  ed->SetShowLineNumbers(true);
  ed->SetActiveLineColor(platform::clCream);
  ed->SetRightEdge(0);
  ed->SetTabWidth(2);

  auto* open = new platform::OpenDialog(&form);
  open->SetName("TextOpenDialog");
  open->Preview = true;
  auto* save = new platform::SaveDialog(&form);
  save->SetName("TextSaveDialog");
  save->Preview = true;
  auto* find = new platform::FindDialog(&form);
  find->SetName("FindDialog");
  SetFindDialogTexts(*find);
  find->OnFind = [f](platform::Component*) { DoFindText(*f); };
  auto* replace = new platform::ReplaceDialog(&form);
  replace->SetName("ReplaceDialog");
  SetFindDialogTexts(*replace);
  replace->OnFind = [f](platform::Component*) { ReplaceDialogFind(*f); };
  replace->OnReplace = [f](platform::Component*) { DoReplaceText(*f); };
  auto* printDlg = new platform::PrintDialog(&form);
  printDlg->SetName("PrintDialog");
  auto* print = new platform::TextEditorPrint(&form);
  print->SetName("SynEditPrint");
  print->TextFont.Name = "Tahoma";
  print->TextFont.Height = -11;
  print->HeaderFont.Name = "Arial";
  print->HeaderFont.Height = -13;
  print->HeaderFont.Color = platform::clBlack;
  print->TabWidth = 8;

  using platform::scAlt;
  using platform::scCtrl;
  BindItem(form, "EditorUndoItem", scCtrl | 'Z', [ed] { ed->Undo(); });
  BindItem(form, "EditorRedoItem", scCtrl | 'A', [ed] { ed->Redo(); });
  BindItem(form, "EditorCutItem", scCtrl | 'X', [ed] { ed->CutToClipboard(); });
  BindItem(form, "EditorCopyItem", scCtrl | 'C', [ed] { ed->CopyToClipboard(); });
  BindItem(form, "EditorPasteItem", scCtrl | 'V', [ed] {
    ed->PasteFromClipboard();
    ed->Invalidate();
  });
  BindItem(form, "EditorSelectAllItem", scCtrl | scAlt | 'A', [ed] { ed->SelectAll(); });
  if (auto* menu = Named<platform::PopupMenu>(form, "EditorMenu")) ed->SetPopupMenu(menu);

  if (platform::MenuItem* dump = Named<platform::MenuItem>(form, "DumpItem")) {
    dump->OnClick = [f](platform::Component*) { DumpItemClick(*f); };
    dump->SetEnabled(true);
  }

  EditorSeam& seam = EditorSeams();
  seam.SetText = [f](const std::vector<std::string>& lines, const std::string& fileName) {
    platform::TextEditor* e = EditorOf(*f);
    if (!e) return;
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i) text += "\r\n";
      text += lines[i];
    }
    e->SetAllText(text);
    if (!fileName.empty()) SetStatusText(*f, fileName);
  };
  seam.Show = [f, tab] {
    if (f->ToolPanelTabs) f->ToolPanelTabs->SetActivePage(tab);
  };
  seam.Lines = [f] {
    platform::TextEditor* e = EditorOf(*f);
    return e ? e->Lines() : std::vector<std::string>{};
  };
  seam.FileName = [f] { return EditorStatusText(*f); };
  seam.SetFileName = [f](const std::string& fileName) { SetStatusText(*f, fileName); };
}

}  // namespace qz
