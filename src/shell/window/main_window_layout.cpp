// The main window's form resource: what BuildWindow puts on the form and
// where. Top to bottom: the main menu, the file and view bar, the attribute
// bars, the snap bar, the command tabs; at the bottom the status bar with the
// command input box above it; on the right the tool panel (page, info,
// editor, sticky-note and shell tabs); the MDI client takes the rest.
#include <algorithm>
#include <string>
#include <utility>

#include "platform/actions.h"
#include "platform/application.h"
#include "platform/containers.h"
#include "platform/dialogs.h"
#include "platform/help.h"
#include "platform/hint_text.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/shell_controls.h"
#include "platform/status_bar.h"
#include "platform/std_controls.h"
#include "platform/string_grid.h"
#include "platform/tool_bar.h"
#include "shell/window/button_pictures.h"
#include "shell/window/command_actions.h"
#include "shell/window/command_input.h"
#include "shell/files/file_commands.h"
#include "shell/window/main_form.h"
#include "shell/window/main_window_texts.h"
#include "shell/window/page_layer_panels.h"
#include "platform/text_cp932.h"
#include "shell/files/print_commands.h"
#include "shell/window/shell_tab.h"
#include "shell/window/view_commands.h"

namespace qz {

namespace {

using platform::Align;

// Buttons of the bars above the command tabs, left to right.
const char* const kFileBar[] = {"FileNewButton",   "FileOpenButton", "FileSaveButton",
                                "FileSaveAsButton", "SpecButton",    "PrintButton",
                                "EnvButton",       "UndoButton",     "RedoButton",
                                "ClipCutButton",   "ClipCopyButton", "ClipPasteButton",
                                "BoxZoomButton",   "AllZoomButton",  "ViewBackButton",
                                "ViewFowerdButton", "TextSlantButton", "ArrowButton"};
const char* const kSnapBar[] = {"SpoideButton",     "VertPointButton",  "CrossPointButton",
                                "SidePointButton",  "PolePointButton",  "CenterPointButton",
                                "OnPointButton",    "AutoPointButton",  "DimShowButton",
                                "TextShowButton",   "NonWidthButton",   "CrossCursorButton",
                                "KbdShortCutButton", "FullScreenButton"};
const char* const kInputBar[] = {"RepeatButton", "GridSwitchButton", "GridButton", "OriginButton",
                                 "ScaleButton"};

// The command tab of a tool-button hint id (its high digits name the tab), or -1.
int TabOfHintId(std::int32_t id) {
  const int group = id >> 16;
  if (group >= 0x10 && group <= 0x1A) return group - 0x10;
  if (group == 0x21 || group == 0x22) return 11;
  if (group == 0x31 || group == 0x32) return 12;
  return -1;
}

platform::Panel* MakePanel(platform::Component* owner, platform::Control* parent, const char* name,
                           Align align, int size) {
  auto* p = new platform::Panel(owner);
  p->SetName(name);
  p->SetBevelOuter(platform::BevelCut::bvNone);
  p->SetParent(parent);
  if (align == Align::alLeft || align == Align::alRight)
    p->SetWidth(size);
  else
    p->SetHeight(size);
  p->SetAlign(align);
  return p;
}

platform::ToolBar* MakeBar(platform::Component* owner, platform::Control* parent, const char* name,
                           Align align) {
  auto* bar = new platform::ToolBar(owner);
  bar->SetName(name);
  bar->SetParent(parent);
  bar->SetButtonSize(23, 24);
  bar->SetAlign(align);
  return bar;
}

platform::TabSheet* MakeSheet(platform::Component* owner, platform::PageControl* pc, const char* name) {
  auto* sheet = new platform::TabSheet(owner);
  sheet->SetName(name);
  sheet->SetPageControl(pc);
  return sheet;
}

platform::MenuItem* MakeItem(platform::Component* owner, platform::MenuItem* parent, const char* name) {
  auto* item = new platform::MenuItem(owner);
  item->SetName(name);
  parent->Add(item);
  return item;
}

// The tool button of that name: the command controls' own, or a new one
// owned by the form for buttons whose commands live elsewhere.
platform::ToolButton* ButtonNamed(TMainForm& form, const char* name) {
  if (platform::ToolButton* b = form.Controls->Button(name)) return b;
  if (auto* b = dynamic_cast<platform::ToolButton*>(form.FindComponent(name))) return b;
  auto* b = new platform::ToolButton(&form);
  b->SetName(name);
  b->SetEnabled(false);
  return b;
}

}  // namespace

void TMainForm::BuildWindow() {
  if (window_built_) return;
  window_built_ = true;
  SetFormStyle(platform::FormStyle::fsMDIForm);
  SetClientSize(1280, 860);
  SetPosition(platform::FormPosition::poScreenCenter);
  own_controls_ = std::make_unique<MainWindowControls>();
  Controls = own_controls_.get();
  MainWindowControls& c = *Controls;

  // ---- actions and the main menu
  ActionList1 = new platform::ActionList(this);
  ActionList1->SetName("ActionList1");
  auto action = [&](const char* name, platform::NotifyEvent run) {
    auto* a = new platform::Action(this);
    a->SetName(name);
    a->SetActionList(ActionList1);
    a->OnExecute = std::move(run);
    // A command whose handler is not there yet shows greyed.
    a->SetEnabled(static_cast<bool>(a->OnExecute));
    return a;
  };
  MainMenu1 = new platform::MainMenu(this);
  MainMenu1->SetName("MainMenu1");
  platform::MenuItem* root = MainMenu1->Items();
  auto linked = [&](platform::MenuItem* parent, const char* itemName, platform::Action* a) {
    platform::MenuItem* item = MakeItem(this, parent, itemName);
    item->SetAction(a);
    return item;
  };
  platform::MenuItem* file = MakeItem(this, root, "FileMenuItem");
  for (const char* name : {"AcFileNew", "AcFileOpen", "AcFileAdd"})
    linked(file, (std::string(name) + "Item").c_str(), action(name, nullptr));
  linked(file, "FileCloseItem", action("AcFileClose", [this](platform::Component*) {
           if (platform::Form* child = ActiveMDIChild()) child->Close();
         }));
  for (const char* name : {"AcFileSave", "AcFileSaveAs", "AcPrint", "AcMultiPrint"})
    linked(file, (std::string(name) + "Item").c_str(), action(name, nullptr));
  MakeItem(this, file, "N3")->SetCaption("-");  // the recent files follow it
  linked(file, "FileExitItem", action("AcExit", [this](platform::Component*) { Close(); }));

  platform::MenuItem* convert = MakeItem(this, root, "ConvertItem");
  for (const char* name : {"RO7WriteItem", "DO4WriteItem", "DXFReadItem", "DXFReadExItem",
                           "DXFWriteItem", "DWGReadItem", "DWFReadItem", "JwwReadItem",
                           "SXFReadItem", "BMIReadItem", "NcReadItem"})
    MakeItem(this, convert, name)->SetEnabled(false);

  platform::MenuItem* edit = MakeItem(this, root, "EditItem");
  const std::pair<const char*, const char*> editItems[] = {
      {"CutItem", "AcCut"}, {"CopyItem", "AcCopy"}, {"PasteItem", "AcPaste"}, {"UndoItem", "AcUndo"},
      {"RedoItem", "AcRedo"}};
  for (const auto& [itemName, actionName] : editItems) linked(edit, itemName, action(actionName, nullptr));
  // Actions reached by their keys and tool buttons; view_commands binds them.
  for (const char* name : {"AcBoxZoom", "AcAutoScale", "AcViewUndo", "AcViewRedo", "AcCrossCursor",
                           "AcSpoide", "AcToolPanel", "AcPageInfoPanel", "AcXGA", "AcVGA", "AcConfig",
                           "AcScriptEdit", "AcScriptRun"})
    action(name, nullptr);
  platform::MenuItem* del = MakeItem(this, edit, "DeleteItem");
  for (const char* name : {"TextDeleteItem", "DimDeleteItem", "SymbolDeleteItem", "MarkDeeteItem"})
    MakeItem(this, del, name)->SetEnabled(false);
  MakeItem(this, edit, "DumpItem")->SetEnabled(false);

  platform::MenuItem* tools = MakeItem(this, root, "ToolsItem");
  linked(tools, "TraceItem", action("AcTrace", nullptr));
  linked(tools, "PDFItem", action("AcPDF", nullptr));
  for (const char* name : {"TTypeItem", "VectorFontItem"}) MakeItem(this, tools, name)->SetEnabled(false);
  linked(tools, "ProjectionItem", action("AcProjection", nullptr));
  for (const char* name : {"NcViewItem", "NcEditItem", "SymbolConvertItem", "TitleConvertItem", "EnvItem"})
    MakeItem(this, tools, name)->SetEnabled(false);

  WindowItem = MakeItem(this, root, "WindowItem");
  SetWindowMenu(WindowItem);
  MakeItem(this, WindowItem, "WindowCascadeItem")->OnClick = [this](platform::Component*) { Cascade(); };
  MakeItem(this, WindowItem, "WindowHorizonalItem")->OnClick = [this](platform::Component*) {
    SetTileMode(platform::TileMode::tbHorizontal);
    Tile();
  };
  MakeItem(this, WindowItem, "WindowVerticalItem")->OnClick = [this](platform::Component*) {
    SetTileMode(platform::TileMode::tbVertical);
    Tile();
  };
  MakeItem(this, WindowItem, "WindowMinimizeItem")->OnClick = [this](platform::Component*) { MinimizeAll(); };
  MakeItem(this, WindowItem, "WindowArrangeItem")->OnClick = [this](platform::Component*) { ArrangeIcons(); };

  platform::MenuItem* help = MakeItem(this, root, "HelpItem");
  MakeItem(this, help, "HelpShowItem")->OnClick = [this](platform::Component*) {
    ShowProgramHelp(*this);
  };
  MakeItem(this, help, "HelpAboutItem")->SetEnabled(false);
  MakeItem(this, help, "SysInfoItem")->SetEnabled(false);
  SetMenu(MainMenu1);

  // Pop-up menus of the tool panel and the input box; their commands come
  // with the panels that use them.
  auto popup = [&](const char* name, std::initializer_list<const char*> items) {
    auto* menu = new platform::PopupMenu(this);
    menu->SetName(name);
    for (const char* item : items) MakeItem(this, menu->Items(), item)->SetEnabled(false);
    return menu;
  };
  popup("PageGridMenu", {"PageInsertItem", "PageNameEditItem", "PageListItem", "PageEnvCopyItem",
                         "PageGridCopyItem", "PageGridPasteItem", "PageParCopyItem", "PageParPasteItem"});
  popup("LayerGridMenu", {"LayeNameEditItem", "LayerGridCopyItem", "LayerGridPasteItem", "MovieLoopItem",
                          "PlaySpeedItem", "PlaySpeed2Item", "PlaySpeed4Item", "PlaySpeed8Item",
                          "PlaySpeed16Item"});
  popup("InfoEditorMenu", {"InfoEditorCopy", "InfoEditorClean"});
  popup("EditorMenu", {"EditorUndoItem", "EditorRedoItem", "EditorCutItem", "EditorCopyItem",
                       "EditorPasteItem", "EditorSelectAllItem"});
  popup("InputBoxMenu", {"InputBoxCutItem", "InputBoxCopyItem", "InputBoxPasteItem"});

  // ---- top: bars and command tabs
  ToolBarPanel = MakePanel(this, this, "ToolBarPanel", Align::alTop, 26);
  platform::ToolBar* fileBar = MakeBar(this, ToolBarPanel, "FileToolBar", Align::alClient);
  for (const char* name : kFileBar) ButtonNamed(*this, name)->SetParent(fileBar);

  // The attribute bars fill their row (the pens take what the line types
  // and widths leave); the snap bar has a row of its own, since the
  // buttons' captions make the bars wider than a picture would.
  platform::Panel* attributes = MakePanel(this, this, "Panel1", Align::alTop, 26);
  for (const char* name : {"GroupBar1", "GroupBar2", "GroupBar3"}) {
    auto* bar = dynamic_cast<platform::ToolBar*>(c.FindComponent(name));
    bar->SetParent(attributes);
    bar->SetButtonSize(23, 24);
    bar->SetAlign(name == std::string("GroupBar3") ? Align::alClient : Align::alLeft);
  }
  platform::Panel* snapRow = MakePanel(this, this, "PointToolBarPanel", Align::alTop, 26);
  platform::ToolBar* snapBar = MakeBar(this, snapRow, "PointToolBar", Align::alClient);
  for (const char* name : kSnapBar) ButtonNamed(*this, name)->SetParent(snapBar);

  c.CommandPanel->SetParent(this);
  c.CommandPanel->SetHeight(58);
  c.CommandPanel->SetAlign(Align::alTop);
  std::vector<platform::ToolBar*> tabBars;
  for (int i = 0; i < c.CommandPanel->PageCount(); ++i) {
    platform::TabSheet* sheet = c.CommandPanel->Pages(i);
    tabBars.push_back(MakeBar(this, sheet, (sheet->Name() + "ToolBar").c_str(), Align::alClient));
  }
  for (const MainWindowText& row : MainWindowTextTable()) {
    const int tab = TabOfHintId(row.Id);
    if (tab < 0 || row.Property != TextProperty::Hint) continue;
    platform::ToolButton* b = c.Button(row.Name);
    if (b && !b->Parent()) b->SetParent(tabBars[static_cast<std::size_t>(tab)]);
  }
  QuickSymbolToolBar = tabBars[3];

  // ---- bottom: status bar, then the input box above it
  c.StatusBar->SetParent(this);
  c.StatusBar->SetHeight(22);
  c.StatusBar->SetAlign(Align::alBottom);
  const int widths[] = {120, 260, 60, 30, 30, 30, 30, 90, 90, 80, 50, 300, 400};
  for (int i = 0; i < 13; ++i) c.StatusBar->Panels()[i]->SetWidth(widths[i]);
  // The long part of the hint under the pointer ("保存|現在のファイルを
  // 保存" on the file tool bar) is read in the status bar while it rests there.
  platform::SetOnApplicationHint([] {
    if (MainWindowControls* m = MainControls()) m->StatusBar->SetHintText(platform::ApplicationHint());
  });
  InputPanel = MakePanel(this, this, "InputPanel", Align::alBottom, 28);
  platform::ToolBar* inputBar = MakeBar(this, InputPanel, "InputToolBar", Align::alClient);
  for (const char* name : kInputBar) {
    platform::ToolButton* b = ButtonNamed(*this, name);
    b->SetWidth(name == std::string("ScaleButton") ? 90 : 48);
    b->SetParent(inputBar);
  }
  c.InputComboBox->SetWidth(320);
  c.InputComboBox->SetParent(inputBar);
  c.InputComboBox->OnKeyDown = [](platform::Component*, std::uint16_t& key, platform::ShiftState) {
    InputComboBoxKeyDown(key);
  };
  c.InputComboBox->OnKeyPress = [](platform::Component*, char& key) { InputComboBoxKeyPress(key); };
  c.InputComboBox->OnSelect = [](platform::Component* s) { InputComboBoxClick(s); };
  c.InputComboBox->OnEnter = [&c](platform::Component*) { c.InputBoxFocused = true; };
  c.InputComboBox->OnExit = [&c](platform::Component*) { c.InputBoxFocused = false; };
  c.TextSizeCombo->SetWidth(60);
  c.TextSizeCombo->SetParent(inputBar);
  c.TextSizeCombo->OnKeyPress = [](platform::Component*, char& key) { TextSizeComboKeyPress(key); };
  c.TextSizeCombo->OnKeyDown = [](platform::Component*, std::uint16_t& key, platform::ShiftState) {
    TextSizeComboKeyDown(key);
  };
  c.TextSizeCombo->OnExit = [](platform::Component* s) { TextSizeComboExit(s); };

  // ---- right: the tool panel
  ToolPanel = MakePanel(this, this, "ToolPanel", Align::alRight, 270);
  ToolPanelTabs = new platform::PageControl(this);
  ToolPanelTabs->SetName("ToolPanelTabs");
  ToolPanelTabs->SetParent(ToolPanel);
  ToolPanelTabs->SetAlign(Align::alClient);
  platform::TabSheet* pageTab = MakeSheet(this, ToolPanelTabs, "PageTab");
  platform::TabSheet* infoTab = MakeSheet(this, ToolPanelTabs, "InfoTab");
  MakeSheet(this, ToolPanelTabs, "EditorTab");
  platform::TabSheet* fusenTab = MakeSheet(this, ToolPanelTabs, "FusenTab");
  platform::TabSheet* shellTab = MakeSheet(this, ToolPanelTabs, "ShellTab");

  Panel6 = MakePanel(this, pageTab, "Panel6", Align::alClient, 610);
  platform::Panel* pageInfo = MakePanel(this, Panel6, "PageInfoPanel", Align::alTop, 30);
  WakuNameCombo = new platform::ComboBox(this);
  WakuNameCombo->SetName("WakuNameCombo");
  WakuNameCombo->SetBounds(4, 4, 180, 22);
  WakuNameCombo->SetParent(pageInfo);
  auto grid = [&](const char* name, Align align, int height) {
    auto* g = new platform::StringGrid(this);
    g->SetName(name);
    g->SetParent(Panel6);
    g->SetHeight(height);
    g->SetColCount(2);
    g->SetFixedCols(0);
    g->SetFixedRows(0);
    g->SetRowCount(0);
    g->SetAlign(align);
    return g;
  };
  PageGrid = grid("PageGrid", Align::alTop, 200);
  LayerGrid = grid("LayerGrid", Align::alClient, 200);
  auto* info = new platform::Memo(this);
  info->SetName("InfoEditor");
  info->SetReadOnly(true);
  info->SetParent(infoTab);
  info->SetAlign(Align::alClient);
  FusenMemo = new platform::Memo(this);
  FusenMemo->SetName("FusenMemo");
  FusenMemo->SetParent(fusenTab);
  FusenMemo->SetAlign(Align::alClient);
  // The shell tab: the folder tree above (its height the user drags with
  // the bar below it), the browser's buttons, the folder's files.
  RzSizePanel3 = MakePanel(this, shellTab, "RzSizePanel3", Align::alTop, 220);
  auto* shellTree = new platform::ShellTree(this);
  shellTree->SetName("RzShellTree");
  shellTree->SetParent(RzSizePanel3);
  shellTree->SetAlign(Align::alClient);
  auto* shellSplitter = new platform::Splitter(this);
  shellSplitter->SetName("ShellTreeSplitter");
  shellSplitter->SetAlign(Align::alTop);
  shellSplitter->SetParent(shellTab);
  shellSplitter->SetHeight(4);
  shellSplitter->SetCursor(platform::crVSplit);
  platform::ToolBar* shellBar = MakeBar(this, shellTab, "ShellToolBar", Align::alTop);
  const std::pair<const char*, const char*> shellButtons[] = {
      {"ShellHomeButton", "Home"},         {"ShellFoldaUpButton", "Up One Level"},
      {"ShellSelectFoldaButton", "Select Folder"}, {"ShellIconViewButton", "Icon"},
      {"ShellListViewButton", "List"},     {"ShellReportViewButton", "Report"}};
  for (const auto& [name, hint] : shellButtons) {
    auto* b = new platform::ToolButton(this);
    b->SetName(name);
    b->SetHint(hint);
    b->SetParent(shellBar);
  }
  auto* shellList = new platform::ShellList(this);
  shellList->SetName("RzShellList");
  shellList->SetParent(shellTab);
  shellList->SetAlign(Align::alClient);
  ToolPanelTabs->SetActivePage(pageTab);

  InstallFileCommands(*this);
  InstallPageLayerPanels(*this);
  InstallPrintCommands(*this);
  InstallViewCommands(*this);
  InstallShellTab(*this);
  BindEvents();
}

void TMainForm::BindEvents() {
  OnShow = [this](platform::Component*) { FormShow(); };
  OnResize = [this](platform::Component*) { FormResize(); };
  OnDropFiles = [this](platform::Component*, const std::vector<std::string>& files) {
    FilesDropped(files);
  };
}

void TMainForm::LabelButtons() {
  // The buttons' pictures are not drawn yet: a bar button without a
  // caption shows the short part of its hint instead.
  auto label = [](platform::ToolBar* bar) {
    if (!bar) return;
    for (int i = 0; i < bar->ControlCount(); ++i) {
      auto* b = dynamic_cast<platform::ToolButton*>(bar->Controls(i));
      if (!b || !b->Caption().empty() || b->Hint().empty() || ShowsPicture(*b)) continue;
      const std::string text = platform::Cp932Before(b->Hint(), "|");
      b->SetCaption(text);
      b->SetWidth(std::max(23, static_cast<int>(text.size()) * 7 + 10));
    }
    bar->ArrangeButtons();
    // A bar docked on the left is as wide as its buttons.
    if (bar->GetAlign() == platform::Align::alLeft && bar->ControlCount() > 0) {
      platform::Control* last = bar->Controls(bar->ControlCount() - 1);
      bar->SetWidth(last->Left() + last->Width() + 6);
    }
  };
  for (const char* name : {"FileToolBar", "PointToolBar", "GroupBar1", "GroupBar2", "GroupBar3",
                           "InputToolBar", "PageToolBar", "LayerToolBar", "PageInfoToolBar"})
    label(dynamic_cast<platform::ToolBar*>(FindMainComponent(*this, name)));
  for (int i = 0; i < Controls->CommandPanel->PageCount(); ++i) {
    platform::TabSheet* sheet = Controls->CommandPanel->Pages(i);
    label(dynamic_cast<platform::ToolBar*>(FindComponent(sheet->Name() + "ToolBar")));
  }
}

}  // namespace qz
