// The settings dialog's window: its tabs, controls and captions, and the
// handlers of its buttons.
#include "shell/dialogs/config_dlg_window.h"

#include "shell/window/button_pictures.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "appstate/language_table.h"
#include "appstate/own_texts.h"
#include "platform/application.h"
#include "platform/canvas.h"
#include "platform/common_dialogs.h"
#include "platform/containers.h"
#include "platform/dialogs.h"
#include "platform/file_associations.h"
#include "platform/font_list.h"
#include "platform/graphic_controls.h"
#include "platform/list_controls.h"
#include "platform/page_control.h"
#include "platform/paths.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "platform/text_editor.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/window/main_form.h"

namespace qz {

namespace {

using platform::Jp;

constexpr std::uint32_t kNavy = 0x800000;   // notes: ranges and units
constexpr std::uint32_t kGreen = 0x008000;  // settings read at the next start

const char* const kPenNames[16] = {"Black",  "Red",         "Green",     "Blue",      "Yellow",   "Magenta",
                                   "Cyan",   "White",       "Peony",     "Brown",     "Orange",   "Light Green",
                                   "Ming blue", "Lavender", "Light gray", "Dark Gray"};

// The ten colour panels in the order of the palette entries 16-25.
const char* const kColorPanels[10] = {"TempColorButton",    "ScreenColorButton", "GridColorButton",
                                      "TitleColorButton",   "TrapColorButton",   "HitColorButton",
                                      "XorColorButton",     "BackPageColorButton", "SeekColorButton",
                                      "CrossCursorColorButton"};

// Captions: language text id, component, caption before the language file.
struct CaptionRow {
  int Id;
  const char* Control;
  const char* Design;
};
const CaptionRow kCaptions[] = {
    {0x13010, "Worn1Label", "*緑の項目は次回の起動時から有効になります。"},
    {0x13100, "ViewTab", "表示"},
    {0x13110, "DefGridLabel", "グリッド初期値"},
    {0x13120, "ShowGridCheck", "起動時にグリッドを表示する"},
    {0x13130, "ShowHintCheck", "ヒントの表示"},
    {0x13140, "ShowPaperSizeCheck", "用紙枠の表示"},
    {0x13150, "MaxMainWindowCheck", "親ウインドウを起動時に最大化"},
    {0x13160, "MaxChildWindowCheck", "子ウインドウを開くとき最大化"},
    {0x13170, "ShowZokuseiPanelCheck", "属性パネルを表示する"},
    {0x13180, "LangFileLabel", "言語ファイル"},
    {0x13190, "ZoomFacLabel", "ズーム係数"},
    {0x13200, "ZoomFacWornLabel", "※拡大前との比率（1.2～2.0）"},
    {0x13210, "ScrollVolLabel", "スクロール量"},
    {0x13220, "ScrollVolWornLabel", "※矢印キー移動時の画面移動量（5～640）"},
    {0x13230, "PointSizeRadio", " 点の大きさ "},
    {0x13240, "BaseFontLabel", "基準フォント"},
    {0x13250, "LayerPlaySpeedLabel", "レイヤ再生間隔 (ms)"},
    {0x13260, "ViewWornLabel", "*1 起動時の初期値です。"},
    {0x13300, "ColorTab", "　　色　　"},
    {0x13310, "ScreenColorButton", "背景色"},
    {0x13320, "TempColorButton", "作図線色"},
    {0x13330, "GridColorButton", "グリッド色"},
    {0x13340, "TitleColorButton", "図枠色"},
    {0x13350, "TrapColorButton", "トラップ色"},
    {0x13360, "HitColorButton", "ヒット色 "},
    {0x13370, "XorColorButton", "仮想線色 *1"},
    {0x13380, "BackPageColorButton", "裏ページ色"},
    {0x13390, "SeekColorButton", "輪郭検索色"},
    {0x133A0, "CrossCursorColorButton", "十字カーソル色"},
    {0x133B0, "BlackColorTypeButton", "黒系"},
    {0x133C0, "InitColorButton", "規定色"},
    {0x133D0, "AutoColorGroup", " 自動色設定 *2 "},
    {0x133E0, "AutoPenLineComboLabel", "線"},
    {0x133F0, "AutoPenDimComboLabel", "寸法"},
    {0x13400, "AutoPenTextComboLabel", "注記"},
    {0x13410, "AutoPenMarkComboLabel", "記号"},
    {0x13420, "SymbolDefColorLabel", "シンボル展開色"},
    {0x13430, "BlackConvertCheck", "ファイル読込で黒を線色に変換する"},
    {0x13440, "WhiteConvertCheck", "ファイル読込で白を線色に変換する"},
    {0x13450, "ColorWorn1Label", "*1 背景色によっては、影響を受ける場合があります。"},
    {0x13460, "ColorWorn2Label", "*2 Ver4..6データの変換テーブル兼用です。"},
    {0x13500, "SystemTab", "　システム　"},
    {0x13510, "AutoSaveRadio", " 自動保存操作カウント "},
    {0x13520, "PaperSizeRadio", " 用紙サイズ（初期値） "},
    {0x13530, "PaperDirectionRadio", " 用紙向き（初期値） "},
    {0x13540, "AutoPointRadioGroup", " 自動点認識初期状態 "},
    {0x10920, "VertPointCheck", "近接点"},
    {0x10930, "CrossPointCheck", "交点"},
    {0x10940, "SidePointCheck", "端点"},
    {0x10950, "PolePointCheck", "極点"},
    {0x10960, "CenterPointCheck", "中点、中心点"},
    {0x10970, "OnPointCheck", "線上点"},
    {0x13550, "AutoPointCheck", "自動点認識を起動時から使う"},
    {0x13560, "CommandTabClickCheck", "コマンドタブは押してから変える"},
    {0x13570, "ImeOffCheck", "入力ボックスにて、IMEを強制OFFにする"},
    {0x13580, "SetRo7Button", "拡張子RA8をＱＺＣＡＤ８に関連付ける"},
    {0x13590, "SetDxfButton", "拡張子DXFをＱＺＣＡＤ８に関連付ける"},
    {0x135A0, "BanMultiBootCheck", "多重起動の禁止"},
    {0x13600, "PrintTab", "　印刷　"},
    {0x13610, "PrintWidthFacRadio", "　線の増幅係数　"},
    {0x13620, "PrintDimWidthFacRadio", "　引き出し線の増幅係数　"},
    {0x13640, "PrintXposFacLabel", "横方向出力補正量"},
    {0x13650, "PrintYposFacLabel", "縦方向出力補正量"},
    {0x13660, "ColorPrintCheck", "カラー印刷"},
    {0x13700, "LineTypeTab", "線種"},
    {0x13710, "DashLabel", "破線"},
    {0x13720, "DotLabel", "点線"},
    {0x13730, "DashDotLabel", "1点鎖線"},
    {0x13740, "DashDotDotLabel", "2点鎖線"},
    {0x13750, "DashDotDotDotLabel", "3点鎖線"},
    {0x13760, "LineTypeWornLabel", "*この設定値は印刷時のみに反映されます。（単位はmm）"},
    {0x13800, "FoldaTab", "フォルダ"},
    {0x13810, "DrawFolderLabel", "図面フォルダ"},
    {0x13820, "DxfFolderLabel", "DXFフォルダ"},
    {0x13830, "SymbolFolderLabel", "シンボルフォルダ"},
    {0x13840, "TitleFolderLabel", "図枠フォルダ"},
    {0x13850, "ShellHomeFolderLabel", "シェルホームフォルダ"},
    {0x13900, "SymbolTab", "シンボル"},
    {0x13910, "SymbolWorn1Label", "クイックシンボルを登録しておくとツールバーにボタンが表示されます。"},
    {0x13920, "SymbolWorn2Label", "※最大登録数は32個までで、サブフォルダの参照は出来ません。"},
    {0x13930, "SymbolSelectButton", "参照"},
    {0x13A00, "DimTab", "　寸法線　"},
    {0x13A10, "ArrowLenLabel", "（Ａ）矢印の長さ"},
    {0x13A20, "ArrowWidthLabel", "（Ｂ）矢印の幅"},
    {0x13A30, "DimOutLenLabel", "（Ｃ）補助線延長量"},
    {0x13A40, "DimOverLenLabel", "（Ｄ）引出し線延長量"},
    {0x13A50, "DimSpaceLabel", "（Ｅ）引出し隙間"},
    {0x13A60, "DimTextShiftLabel", "（Ｆ）寸法線と文字の隙間"},
    {0x13A70, "DimDotDiaLabel", "（Ｇ）丸の直径"},
    {0x13A80, "DimCharSizeLabel", "文字サイズ"},
    {0x13A90, "DimTabWornLabel", "※2.0～5.0mm (標準値は3.2)"},
    {0x13AA0, "DimExpRadio", "寸法値桁数の初期値"},
    {0x13AB0, "DimSetCenterCheck", "起動時からセンター配置を有効にする"},
    {0x13AC0, "DimOrdinateArrowCheck", "累進寸法には矢印を付ける"},
    {0x13B00, "TextTab", "注記"},
    {0x13B10, "TextAnglQueryCheck", "注記の配置時に角度を問い合わせる"},
    {0x13C00, "ScriptTab", "スクリプト"},
    {0x13C10, "ScriptFileInsertButton", "参照"},
    {0x13C20, "ScriptMemoryLimitLabel", "１回の実行で使えるメモリー (MB)"},
    {0x13C30, "ScriptMemoryWornLabel", "※0 は物理メモリーの1/4"},
    {0x13D00, "CompatibilityTab", "互換"},
    {0x13D10, "Do4DimSingleCheck", "寸法線の文字を半角に変換する"},
    {0x13D20, "Do4TextSingleCheck", "注記の英数字を半角に変換する"},
    {0x13D30, "Do4AutoColorCheck", "読み込み時にAUTO設定色に変換する"},
    {0x13D40, "ReadLayerOpenCheck", "読み込み時にレイヤを展開する（ドラッグ時に有効）"},
    {0x13D50, "DxfWriteTitleCheck", "図枠を出力する"},
    {0x13D60, "DxfTextFacLabel1", "出力文字係数"},
    {0x13D70, "DxfTextFacLabel2", "0.1～10倍"},
    {0x13D80, "DxfEllipseToLineCheck", "楕円を直線近似で出力する"},
    {0x13E00, "CamTab", "CAM"},
    {0x13E10, "NcFoldaLabel", "ＮＣフォルダ"},
    {0x13E20, "NcEditorLoadCheck", "保存後に内蔵エディタに読み込む"},
    {0x13E30, "NcViewExecCheck", "CAM終了後に、ＮＣ描画ツールを起動する"},
    {0x13E40, "NcViewToolEditLabel", "NC描画ツール"},
    {0x13E50, "NcEditExecCheck", "CAM終了後に、ＮＣ編集ツールを起動する"},
    {0x13E60, "NcEditToolEditLabel", "NC編集ツール"},
    {0x13E70, "FinePassCheck", "高品位パス表示"},
    {0x13E80, "SpecCommentCheck", "仕様コメント欄の出力"},
    {0x310030, "ThickListLabel", "材料厚み"},
};

// Controls drawn in green: they take effect at the next start.
const char* const kGreenControls[] = {"DefGridLabel",  "ShowGridCheck",       "MaxMainWindowCheck",
                                      "AutoPointRadioGroup", "VertPointCheck", "CrossPointCheck",
                                      "SidePointCheck", "PolePointCheck",     "CenterPointCheck",
                                      "OnPointCheck",  "AutoPointCheck",      "CommandTabClickCheck",
                                      "ImeOffCheck",   "BanMultiBootCheck",   "DimExpRadio",
                                      "DimSetCenterCheck", "SymbolWorn1Label", "SymbolWorn2Label",
                                      "ColorWorn1Label", "ColorWorn2Label"};
const char* const kNavyControls[] = {"ZoomFacWornLabel", "ScrollVolWornLabel", "ViewWornLabel",
                                     "LineTypeWornLabel", "DimTabWornLabel",   "DxfTextFacLabel2"};

// A colour panel shows its colour; its caption stays readable on it.
void SetPanelColour(platform::Panel& panel, std::uint32_t color) {
  panel.SetColor(color & 0xFFFFFF);
  const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  platform::FontSpec f = panel.Font();
  f.Color = (r * 299 + g * 587 + b * 114) / 1000 < 128 ? 0xFFFFFF : 0x000000;
  panel.SetFont(f);
}

std::string LangText(int id, const char* design) {
  return MainForm ? GetLangText(MainForm, id) : Jp(design);
}

std::string TitleOfMainWindow() { return MainForm ? MainForm->TitleText : std::string(); }

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\r\n";
    out += lines[i];
  }
  return out;
}

std::vector<std::string> EditorLines(const platform::TextEditor& editor) {
  if (editor.AllText().empty()) return {};
  std::vector<std::string> lines = editor.Lines();
  const std::string& text = editor.AllText();
  if (!lines.empty() && lines.back().empty() && (text.back() == '\n' || text.back() == '\r')) lines.pop_back();
  return lines;
}

platform::Bitmap Swatch(std::int32_t color) {
  platform::Bitmap b(24, 16);
  b.Fill(static_cast<platform::TColor>(color));
  platform::Canvas& c = b.GetCanvas();
  c.Pen.Color = 0x000000;
  c.Brush.Style = platform::TBrushStyle::bsClear;
  c.Rectangle(0, 0, 24, 16);
  return b;
}

// The picture of a printed line pattern: dashes and dots of `dots` per
// period (0 dashed, -1 dotted).
std::shared_ptr<platform::Bitmap> PatternImage(int dots) {
  auto b = std::make_shared<platform::Bitmap>(120, 12);
  b->Fill(platform::clWhite);
  std::vector<int> period;  // lengths of ink and gap, alternating
  if (dots < 0) period = {2, 3};
  else {
    period = {12, 3};
    for (int k = 0; k < dots; ++k) period.insert(period.end(), {2, 3});
  }
  for (int x = 2, k = 0; x < 118; x += period[static_cast<size_t>(k)], k = (k + 1) % static_cast<int>(period.size()))
    if (k % 2 == 0)
      for (int i = 0; i < period[static_cast<size_t>(k)] && x + i < 118; ++i) b->SetPixel(x + i, 6, 0x000000);
  return b;
}

// The picture that names the dimension sizes (A) to (G).
std::shared_ptr<platform::Bitmap> DimensionPicture() {
  auto b = std::make_shared<platform::Bitmap>(200, 150);
  b->Fill(platform::clWhite);
  platform::Canvas& c = b->GetCanvas();
  c.Pen.Color = 0x000000;
  c.Brush.Style = platform::TBrushStyle::bsClear;
  c.Rectangle(40, 95, 160, 140);  // the part
  // Extension lines (C overshoot, E gap) and the dimension line with arrows (A, B).
  c.MoveTo(40, 90); c.LineTo(40, 40);
  c.MoveTo(160, 90); c.LineTo(160, 40);
  c.MoveTo(40, 50); c.LineTo(161, 50);
  const platform::TPoint left[] = {{40, 50}, {52, 46}, {52, 54}, {40, 50}};
  const platform::TPoint right[] = {{160, 50}, {148, 46}, {148, 54}, {160, 50}};
  c.Polyline(left);
  c.Polyline(right);
  // A leader with its dot (G, D).
  c.MoveTo(160, 118); c.LineTo(185, 100); c.LineTo(198, 100);
  c.Ellipse(157, 115, 163, 121);
  c.Font.Height = 11;
  c.Brush.Style = platform::TBrushStyle::bsClear;
  c.TextOut(42, 54, "(A)");
  c.TextOut(54, 36, "(B)");
  c.TextOut(164, 30, "(C)");
  c.TextOut(182, 86, "(D)");
  c.TextOut(164, 76, "(E)");
  c.TextOut(90, 34, "(F)");
  c.TextOut(140, 122, "(G)");
  return b;
}

}  // namespace

// ---------------------------------------------------------------------------

ConfigDlgWindow::ConfigDlgWindow(TConfigDlg& store) : Form(nullptr), store_(store) {
  Build();
  ApplyCaptions();
}

ConfigDlgWindow::~ConfigDlgWindow() = default;

void ConfigDlgWindow::Build() {
  using namespace platform;
  SetName("ConfigDlg");
  SetCaption(Jp("環境設定"));
  SetBorderStyle(BorderStyle::bsDialog);
  SetBorderIcons(biSystemMenu);
  SetPosition(FormPosition::poMainFormCenter);
  SetClientSize(600, 470);

  auto make = [](auto* control, Control* parent, const char* name, int x, int y, int w, int h) {
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(x, y, w, h);
    return control;
  };
  auto label = [&](Control* parent, const char* name, int x, int y, int w = 0) {
    auto* l = make(new Label(this), parent, name, x, y, w, 16);
    l->SetAutoSize(w == 0);
    return l;
  };
  auto check = [&](Control* parent, const char* name, int x, int y, int w = 300) {
    return make(new CheckBox(this), parent, name, x, y, w, 20);
  };
  auto edit = [&](Control* parent, const char* name, int x, int y, int w = 80) {
    return make(new Edit(this), parent, name, x, y, w, 22);
  };
  auto radio = [&](Control* parent, const char* name, std::vector<std::string> items, int columns, int x, int y,
                   int w, int h) {
    auto* r = make(new RadioGroup(this), parent, name, x, y, w, h);
    r->Items().Assign(items);
    r->SetColumns(columns);
    return r;
  };
  auto button = [&](Control* parent, const char* name, int x, int y, int w, int h, std::function<void()> click) {
    auto* b = make(new Button(this), parent, name, x, y, w, h);
    b->OnClick = [click = std::move(click)](Component*) { click(); };
    return b;
  };
  auto listEditor = [&](Control* parent, const char* name, int x, int y, int w, int h) {
    auto* e = make(new TextEditor(this), parent, name, x, y, w, h);
    e->SetGutterVisible(true);
    e->SetShowLineNumbers(true);
    e->SetGutterDigitCount(2);
    e->SetWantTabs(true);
    return e;
  };

  label(this, "Worn1Label", 10, 6);

  PageControl1 = make(new PageControl(this), this, "PageControl1", 6, 26, 588, 400);
  PageControl1->SetMultiLine(true);
  auto tab = [&](const char* name) {
    auto* t = new TabSheet(this);
    t->SetName(name);
    t->SetPageControl(PageControl1);
    return t;
  };

  // --- 表示
  TabSheet* view = tab("ViewTab");
  label(view, "DefGridLabel", 12, 14);
  edit(view, "GridEdit", 150, 10);
  check(view, "ShowGridCheck", 12, 40);
  check(view, "ShowHintCheck", 12, 62);
  check(view, "ShowPaperSizeCheck", 12, 84);
  check(view, "MaxMainWindowCheck", 12, 106);
  check(view, "MaxChildWindowCheck", 12, 128);
  check(view, "ShowZokuseiPanelCheck", 12, 150);
  label(view, "LangFileLabel", 12, 182);
  auto* lang = make(new ComboBox(this), view, "LangCombo", 150, 178, 180, 22);
  lang->SetStyle(ComboStyle::csDropDownList);
  label(view, "ZoomFacLabel", 12, 212);
  edit(view, "ZoomFacEdit", 150, 208);
  label(view, "ZoomFacWornLabel", 240, 212);
  label(view, "ScrollVolLabel", 12, 242);
  edit(view, "ScrollFacEdit", 150, 238);
  label(view, "ScrollVolWornLabel", 240, 242);
  radio(view, "PointSizeRadio", {"S", "M", "L"}, 3, 340, 10, 220, 46);
  label(view, "BaseFontLabel", 12, 272);
  auto* font = make(new ComboBox(this), view, "FontCombo", 150, 268, 220, 22);
  font->SetDropDownCount(24);
  for (const FontListEntry& f : EnumerateFonts())
    if (!f.fixed_pitch) font->Items().Add(f.name);
  label(view, "LayerPlaySpeedLabel", 12, 302);
  auto* movie = make(new SpinEdit(this), view, "MovieTimeRzSpinEdit", 150, 298, 80, 22);
  movie->SetMinValue(10);
  movie->SetMaxValue(10000);
  label(view, "ViewWornLabel", 12, 340);

  // --- 色
  TabSheet* color = tab("ColorTab");
  for (int i = 0; i < 10; ++i) {
    // Two columns of five panels.
    auto* p = make(new Panel(this), color, kColorPanels[i], 12 + (i / 5) * 150, 12 + (i % 5) * 32, 140, 26);
    p->SetBevelOuter(BevelCut::bvRaised);
    p->OnClick = [this, p](Component*) { ColorPanelClick(p); };
  }
  button(color, "InitColorButton", 12, 180, 140, 26, [this] { InitColorButtonClick(); });
  button(color, "BlackColorTypeButton", 162, 180, 140, 26, [this] { BlackColorTypeButtonClick(); });
  for (int i = 0; i < 16; ++i) colorImages_.Add(Swatch(store_.PenPalette[static_cast<size_t>(i)]));
  symbolColorImages_.Add(Swatch(0xFFFFFF));
  for (int i = 0; i < 16; ++i) symbolColorImages_.Add(Swatch(store_.PenPalette[static_cast<size_t>(i)]));
  auto* autoGroup = make(new GroupBox(this), color, "AutoColorGroup", 320, 8, 250, 150);
  const char* const autoCombos[4][2] = {{"AutoPenLineComboLabel", "AutoPenLineCombo"},
                                        {"AutoPenDimComboLabel", "AutoPenDimCombo"},
                                        {"AutoPenTextComboLabel", "AutoPenTextCombo"},
                                        {"AutoPenMarkComboLabel", "AutoPenMarkCombo"}};
  for (int i = 0; i < 4; ++i) {
    label(autoGroup, autoCombos[i][0], 12, 24 + i * 30);
    auto* c = make(new ComboBox(this), autoGroup, autoCombos[i][1], 80, 20 + i * 30, 150, 22);
    c->SetStyle(ComboStyle::csOwnerDrawFixed);
    c->SetImages(&colorImages_);
    c->SetDropDownCount(16);
    for (const char* n : kPenNames) c->Items().Add(n);
  }
  label(color, "SymbolDefColorLabel", 320, 172);
  auto* symbolColor = make(new ComboBox(this), color, "SymbolColorCombo", 420, 168, 150, 22);
  symbolColor->SetStyle(ComboStyle::csOwnerDrawFixed);
  symbolColor->SetImages(&symbolColorImages_);
  symbolColor->SetDropDownCount(16);
  symbolColor->Items().Add("Original");
  for (const char* n : kPenNames) symbolColor->Items().Add(n);
  check(color, "BlackConvertCheck", 12, 222, 400);
  check(color, "WhiteConvertCheck", 12, 246, 400);
  label(color, "ColorWorn1Label", 12, 300);
  label(color, "ColorWorn2Label", 12, 320);

  // --- システム
  TabSheet* system = tab("SystemTab");
  radio(system, "AutoSaveRadio", {"50", "100", "200", "500", "1000"}, 2, 12, 8, 170, 90);
  radio(system, "PaperSizeRadio", {"A0", "A1", "A2", "A3", "A4"}, 2, 192, 8, 170, 90);
  radio(system, "PaperDirectionRadio", {Jp("横"), Jp("縦")}, 1, 372, 8, 190, 90);
  auto* points = make(new GroupBox(this), system, "AutoPointRadioGroup", 12, 106, 550, 76);
  const char* const pointChecks[] = {"VertPointCheck",  "CrossPointCheck",  "SidePointCheck",
                                     "PolePointCheck",  "CenterPointCheck", "OnPointCheck"};
  for (int i = 0; i < 6; ++i) check(points, pointChecks[i], 12 + (i % 3) * 170, 20 + (i / 3) * 24, 160);
  check(system, "AutoPointCheck", 12, 190, 400);
  check(system, "CommandTabClickCheck", 12, 212, 400);
  check(system, "ImeOffCheck", 12, 234, 400);
  check(system, "BanMultiBootCheck", 12, 256, 400);
  button(system, "SetRo7Button", 12, 290, 300, 26, [this] { SetRo7ButtonClick(); });
  button(system, "SetDxfButton", 12, 322, 300, 26, [this] { SetDxfButtonClick(); });

  // --- 印刷
  TabSheet* print = tab("PrintTab");
  radio(print, "PrintWidthFacRadio", {"1.0", "2.0", "3.0", "4.0", "5.0"}, 5, 12, 8, 550, 50);
  radio(print, "PrintDimWidthFacRadio", {"1.0", "2.0", "3.0", "4.0", "5.0"}, 5, 12, 66, 550, 50);
  label(print, "PrintXposFacLabel", 12, 134);
  edit(print, "PrintMoveXEdit", 150, 130);
  label(print, "PrintXposUnitLabel", 240, 134)->SetCaption("* 0.1mm");
  label(print, "PrintYposFacLabel", 12, 164);
  edit(print, "PrintMoveYEdit", 150, 160);
  label(print, "PrintYposUnitLabel", 240, 164)->SetCaption("* 0.1mm");
  check(print, "ColorPrintCheck", 12, 196);

  // --- 線種
  TabSheet* lineType = tab("LineTypeTab");
  struct PatternRow {
    const char* Label;
    std::vector<const char*> Edits;
    const char* Image;
    int Dots;
  };
  const PatternRow rows[] = {
      {"DashLabel", {"Dash1Edit", "Dash2Edit"}, "Image2", 0},
      {"DotLabel", {"Dot1Edit", "Dot2Edit"}, "Image3", -1},
      {"DashDotLabel", {"DashDot1Edit", "DashDot2Edit", "DashDot3Edit"}, "Image4", 1},
      {"DashDotDotLabel", {"DashDotDot1Edit", "DashDotDot2Edit", "DashDotDot3Edit"}, "Image5", 2},
      {"DashDotDotDotLabel", {"DashDotDotDot1Edit", "DashDotDotDot2Edit", "DashDotDotDot3Edit"}, "Image6", 3},
  };
  for (int r = 0; r < 5; ++r) {
    const int y = 14 + r * 36;
    label(lineType, rows[r].Label, 12, y + 4);
    for (size_t k = 0; k < rows[r].Edits.size(); ++k) edit(lineType, rows[r].Edits[k], 100 + k * 60, y, 50)->SetMaxLength(4);
    auto* img = make(new Image(this), lineType, rows[r].Image, 300, y + 5, 120, 12);
    img->SetPicture(PatternImage(rows[r].Dots), 120, 12);
  }
  label(lineType, "LineTypeWornLabel", 12, 200);

  // --- フォルダ
  TabSheet* folders = tab("FoldaTab");
  const std::pair<const char*, const char*> folderRows[] = {{"DrawFolderLabel", "Ro7FolderEdit"},
                                                            {"DxfFolderLabel", "DxfFolderEdit"},
                                                            {"SymbolFolderLabel", "SymbolFolderEdit"},
                                                            {"TitleFolderLabel", "TitleFolderEdit"},
                                                            {"ShellHomeFolderLabel", "ShellHomeFolderEdit"}};
  const int folderTitles[] = {0x13810, 0x13820, 0x13830, 0x13840, 0x13850};
  for (int i = 0; i < 5; ++i) {
    const int y = 14 + i * 50;
    label(folders, folderRows[i].first, 12, y);
    auto* e = edit(folders, folderRows[i].second, 12, y + 18, 500);
    const std::string buttonName = std::string(folderRows[i].second) + "Button";
    button(folders, buttonName.c_str(), 516, y + 18, 50, 22, [this, e, id = folderTitles[i]] { FolderButtonClick(e, id); })
        ->SetCaption("...");
  }

  // --- シンボル
  TabSheet* symbol = tab("SymbolTab");
  label(symbol, "SymbolWorn1Label", 12, 8);
  label(symbol, "SymbolWorn2Label", 12, 28);
  listEditor(symbol, "SymbolList", 12, 50, 440, 300);
  button(symbol, "SymbolSelectButton", 464, 50, 100, 26, [this] { SymbolSelectButtonClick(); });

  // --- 寸法線
  TabSheet* dim = tab("DimTab");
  const std::pair<const char*, const char*> dimRows[] = {
      {"ArrowLenLabel", "ArrowLenEdit"},   {"ArrowWidthLabel", "ArrowWidthEdit"},
      {"DimOutLenLabel", "DimOutLenEdit"}, {"DimOverLenLabel", "DimOverLenEdit"},
      {"DimSpaceLabel", "DimSpaceEdit"},   {"DimTextShiftLabel", "DimTextShiftEdit"},
      {"DimDotDiaLabel", "DimDotDiaEdit"}, {"DimCharSizeLabel", "DimCharSizeEdit"}};
  for (int i = 0; i < 8; ++i) {
    label(dim, dimRows[i].first, 12, 14 + i * 28);
    auto* e = edit(dim, dimRows[i].second, 200, 10 + i * 28, 70);
    (void)e;
  }
  label(dim, "DimTabWornLabel", 280, 210);
  auto* picture = make(new Image(this), dim, "Image1", 360, 10, 200, 150);
  picture->SetPicture(DimensionPicture(), 200, 150);
  radio(dim, "DimExpRadio", {"123", "123.1", "123.12", "123.123", "123.1234", "123.12345"}, 3, 12, 240, 550, 66);
  check(dim, "DimSetCenterCheck", 12, 314, 400);
  check(dim, "DimOrdinateArrowCheck", 12, 336, 400);

  // --- 注記
  TabSheet* text = tab("TextTab");
  listEditor(text, "QuickText", 12, 12, 550, 300);
  check(text, "TextAnglQueryCheck", 12, 322, 400);

  // --- スクリプト
  TabSheet* script = tab("ScriptTab");
  listEditor(script, "ScriptList", 12, 12, 440, 296);
  button(script, "ScriptFileInsertButton", 464, 12, 100, 26, [this] { ScriptFileInsertButtonClick(); });
  label(script, "ScriptMemoryLimitLabel", 12, 324);
  auto* memory = make(new SpinEdit(this), script, "ScriptMemoryLimitSpinEdit", 250, 320, 100, 22);
  memory->SetMinValue(0);
  memory->SetMaxValue(1 << 20);
  label(script, "ScriptMemoryWornLabel", 360, 324);

  // --- 互換
  TabSheet* compat = tab("CompatibilityTab");
  auto* g1 = make(new GroupBox(this), compat, "GroupBox1", 12, 8, 550, 100);
  g1->SetCaption(" DO4 & RA8");
  check(g1, "Do4DimSingleCheck", 12, 20, 500);
  check(g1, "Do4TextSingleCheck", 12, 44, 500);
  check(g1, "Do4AutoColorCheck", 12, 68, 500);
  auto* g2 = make(new GroupBox(this), compat, "GroupBox2", 12, 118, 550, 130);
  g2->SetCaption(" DXF & DWG ");
  check(g2, "ReadLayerOpenCheck", 12, 20, 500);
  check(g2, "DxfWriteTitleCheck", 12, 44, 500);
  label(g2, "DxfTextFacLabel1", 12, 72);
  edit(g2, "DxfTextFactorEdit", 120, 68, 70);
  label(g2, "DxfTextFacLabel2", 200, 72);
  check(g2, "DxfEllipseToLineCheck", 12, 98, 500);

  // --- CAM
  TabSheet* cam = tab("CamTab");
  label(cam, "NcFoldaLabel", 12, 10);
  auto* ncFolder = edit(cam, "NcFolderEdit", 12, 28, 340);
  button(cam, "NcFolderEditButton", 356, 28, 40, 22, [this, ncFolder] { FolderButtonClick(ncFolder, 0x13E10); })
      ->SetCaption("...");
  check(cam, "NcEditorLoadCheck", 12, 58, 380);
  check(cam, "NcViewExecCheck", 12, 82, 380);
  label(cam, "NcViewToolEditLabel", 12, 108);
  auto* view_tool = edit(cam, "NcViewToolEdit", 12, 126, 340);
  button(cam, "NcViewToolEditButton", 356, 126, 40, 22, [this, view_tool] { ProgramButtonClick(view_tool); })
      ->SetCaption("...");
  check(cam, "NcEditExecCheck", 12, 156, 380);
  label(cam, "NcEditToolEditLabel", 12, 182);
  auto* edit_tool = edit(cam, "NcEditToolEdit", 12, 200, 340);
  button(cam, "NcEditToolEditButton", 356, 200, 40, 22, [this, edit_tool] { ProgramButtonClick(edit_tool); })
      ->SetCaption("...");
  check(cam, "FinePassCheck", 12, 232, 380);
  check(cam, "SpecCommentCheck", 12, 256, 380);
  label(cam, "ThickListLabel", 410, 10);
  listEditor(cam, "ThickList", 410, 28, 160, 320);

  PageControl1->SetActivePageIndex(0);

  // --- OK and Cancel. Cancel is both the default and the cancel button, so
  // Enter and Esc close the dialog like Cancel.
  OkButton = make(new Button(this), this, "OkButton", 424, 436, 80, 26);
  OkButton->SetCaption("OK");
  OkButton->OnClick = [this](Component*) { OkButtonClick(); };
  CancelButton = make(new Button(this), this, "CancelButton", 512, 436, 80, 26);
  CancelButton->SetCaption(OwnLangText(0xF10000, "キャンセル"));
  CancelButton->SetModalResult(mrCancel);
  CancelButton->SetDefault(true);
  CancelButton->SetCancel(true);

  colorDialog_ = new ColorDialog(this);
  openDialog_ = new OpenDialog(this);
  symbolOpenDialog_ = new OpenDialog(this);
  symbolOpenDialog_->Filter = Jp("シンボル (*.qs7)|*.qs7");
  symbolOpenDialog_->DefaultExt = ".qs7";
  scriptOpenDialog_ = new OpenDialog(this);
  scriptOpenDialog_->Filter = Jp("スクリプト (*.pas)|*.pas");
  scriptOpenDialog_->DefaultExt = ".pas";
  scriptOpenDialog_->Preview = true;
  folderDialog_ = new FolderDialog(this);

  for (const char* name : kGreenControls)
    if (auto* c = Find<Control>(name)) c->SetFont([&] { FontSpec f = c->Font(); f.Color = kGreen; return f; }());
  for (const char* name : kNavyControls)
    if (auto* c = Find<Control>(name)) c->SetFont([&] { FontSpec f = c->Font(); f.Color = kNavy; return f; }());
}

void ConfigDlgWindow::ApplyCaptions() {
  SetCaption(LangText(0x13000, "環境設定"));
  for (const CaptionRow& c : kCaptions)
    if (auto* control = Find<platform::Control>(c.Control)) control->SetCaption(LangText(c.Id, c.Design));
  if (auto* r = Find<platform::RadioGroup>("PaperDirectionRadio"))
    r->Items().Assign({LangText(0x13531, "横"), LangText(0x13532, "縦")});
}

// ---------------------------------------------------------------------------
// Settings in and out

namespace {

struct TextField {
  const char* Control;
  std::string SettingsState::*Member;
};
const TextField kTextFields[] = {
    {"GridEdit", &SettingsState::GridEdit},
    {"ZoomFacEdit", &SettingsState::ZoomFacEdit},
    {"ScrollFacEdit", &SettingsState::ScrollFacEdit},
    {"FontCombo", &SettingsState::FontCombo},
    {"ArrowLenEdit", &SettingsState::ArrowLenEdit},
    {"ArrowWidthEdit", &SettingsState::ArrowWidthEdit},
    {"DimOutLenEdit", &SettingsState::DimOutLenEdit},
    {"DimOverLenEdit", &SettingsState::DimOverLenEdit},
    {"DimSpaceEdit", &SettingsState::DimSpaceEdit},
    {"DimTextShiftEdit", &SettingsState::DimTextShiftEdit},
    {"DimDotDiaEdit", &SettingsState::DimDotDiaEdit},
    {"DimCharSizeEdit", &SettingsState::DimCharSizeEdit},
    {"PrintMoveXEdit", &SettingsState::PrintMoveXEdit},
    {"PrintMoveYEdit", &SettingsState::PrintMoveYEdit},
    {"Dash1Edit", &SettingsState::Dash1Edit},
    {"Dash2Edit", &SettingsState::Dash2Edit},
    {"Dot1Edit", &SettingsState::Dot1Edit},
    {"Dot2Edit", &SettingsState::Dot2Edit},
    {"DashDot1Edit", &SettingsState::DashDot1Edit},
    {"DashDot2Edit", &SettingsState::DashDot2Edit},
    {"DashDot3Edit", &SettingsState::DashDot3Edit},
    {"DashDotDot1Edit", &SettingsState::DashDotDot1Edit},
    {"DashDotDot2Edit", &SettingsState::DashDotDot2Edit},
    {"DashDotDot3Edit", &SettingsState::DashDotDot3Edit},
    {"DashDotDotDot1Edit", &SettingsState::DashDotDotDot1Edit},
    {"DashDotDotDot2Edit", &SettingsState::DashDotDotDot2Edit},
    {"DashDotDotDot3Edit", &SettingsState::DashDotDotDot3Edit},
    {"Ro7FolderEdit", &SettingsState::Ro7FolderEdit},
    {"DxfFolderEdit", &SettingsState::DxfFolderEdit},
    {"SymbolFolderEdit", &SettingsState::SymbolFolderEdit},
    {"TitleFolderEdit", &SettingsState::TitleFolderEdit},
    {"ShellHomeFolderEdit", &SettingsState::ShellHomeFolderEdit},
    {"DxfTextFactorEdit", &SettingsState::DxfTextFactorEdit},
    {"NcFolderEdit", &SettingsState::NcFolderEdit},
    {"NcViewToolEdit", &SettingsState::NcViewToolEdit},
    {"NcEditToolEdit", &SettingsState::NcEditToolEdit},
};

struct CheckField {
  const char* Control;
  bool SettingsState::*Member;
};
const CheckField kCheckFields[] = {
    {"ShowGridCheck", &SettingsState::ShowGridCheck},
    {"ShowHintCheck", &SettingsState::ShowHintCheck},
    {"ShowPaperSizeCheck", &SettingsState::ShowPaperSizeCheck},
    {"MaxMainWindowCheck", &SettingsState::MaxMainWindowCheck},
    {"MaxChildWindowCheck", &SettingsState::MaxChildWindowCheck},
    {"ShowZokuseiPanelCheck", &SettingsState::ShowZokuseiPanelCheck},
    {"BlackConvertCheck", &SettingsState::BlackConvertCheck},
    {"WhiteConvertCheck", &SettingsState::WhiteConvertCheck},
    {"VertPointCheck", &SettingsState::VertPointCheck},
    {"CrossPointCheck", &SettingsState::CrossPointCheck},
    {"SidePointCheck", &SettingsState::SidePointCheck},
    {"PolePointCheck", &SettingsState::PolePointCheck},
    {"CenterPointCheck", &SettingsState::CenterPointCheck},
    {"OnPointCheck", &SettingsState::OnPointCheck},
    {"AutoPointCheck", &SettingsState::AutoPointCheck},
    {"CommandTabClickCheck", &SettingsState::CommandTabClickCheck},
    {"ImeOffCheck", &SettingsState::ImeOffCheck},
    {"BanMultiBootCheck", &SettingsState::BanMultiBootCheck},
    {"DimSetCenterCheck", &SettingsState::DimSetCenterCheck},
    {"DimOrdinateArrowCheck", &SettingsState::DimOrdinateArrowCheck},
    {"ColorPrintCheck", &SettingsState::ColorPrintCheck},
    {"TextAnglQueryCheck", &SettingsState::TextAnglQueryCheck},
    {"Do4DimSingleCheck", &SettingsState::Do4DimSingleCheck},
    {"Do4TextSingleCheck", &SettingsState::Do4TextSingleCheck},
    {"Do4AutoColorCheck", &SettingsState::Do4AutoColorCheck},
    {"ReadLayerOpenCheck", &SettingsState::ReadLayerOpenCheck},
    {"DxfWriteTitleCheck", &SettingsState::DxfWriteTitleCheck},
    {"DxfEllipseToLineCheck", &SettingsState::DxfEllipseToLineCheck},
    {"NcEditorLoadCheck", &SettingsState::NcEditorLoadCheck},
    {"NcViewExecCheck", &SettingsState::NcViewExecCheck},
    {"NcEditExecCheck", &SettingsState::NcEditExecCheck},
    {"FinePassCheck", &SettingsState::FinePassCheck},
    {"SpecCommentCheck", &SettingsState::SpecCommentCheck},
};

struct IndexField {
  const char* Control;
  int SettingsState::*Member;
};
const IndexField kIndexFields[] = {
    {"PointSizeRadio", &SettingsState::PointSizeRadio},
    {"AutoPenLineCombo", &SettingsState::AutoPenLineCombo},
    {"AutoPenDimCombo", &SettingsState::AutoPenDimCombo},
    {"AutoPenTextCombo", &SettingsState::AutoPenTextCombo},
    {"AutoPenMarkCombo", &SettingsState::AutoPenMarkCombo},
    {"SymbolColorCombo", &SettingsState::SymbolColorCombo},
    {"AutoSaveRadio", &SettingsState::AutoSaveRadio},
    {"PaperSizeRadio", &SettingsState::PaperSizeRadio},
    {"PaperDirectionRadio", &SettingsState::PaperDirectionRadio},
    {"PrintWidthFacRadio", &SettingsState::PrintWidthFacRadio},
    {"PrintDimWidthFacRadio", &SettingsState::PrintDimWidthFacRadio},
    {"DimExpRadio", &SettingsState::DimExpRadio},
};

struct ListField {
  const char* Control;
  std::vector<std::string> SettingsState::*Member;
};
const ListField kListFields[] = {
    {"SymbolList", &SettingsState::SymbolList},
    {"QuickText", &SettingsState::QuickText},
    {"ScriptList", &SettingsState::ScriptList},
    {"ThickList", &SettingsState::ThickList},
};

std::int32_t SettingsState::*const kColorFields[10] = {
    &SettingsState::TempColorButton,  &SettingsState::ScreenColorButton, &SettingsState::GridColorButton,
    &SettingsState::TitleColorButton, &SettingsState::TrapColorButton,   &SettingsState::HitColorButton,
    &SettingsState::XorColorButton,   &SettingsState::BackPageColorButton, &SettingsState::SeekColorButton,
    &SettingsState::CrossCursorColorButton};

}  // namespace

void ConfigDlgWindow::ShowSettings() {
  const SettingsState& s = store_;
  for (const TextField& f : kTextFields)
    if (auto* c = Find<platform::Control>(f.Control)) c->SetText(s.*f.Member);
  for (const CheckField& f : kCheckFields)
    if (auto* c = Find<platform::CheckBox>(f.Control)) c->SetChecked(s.*f.Member);
  for (const IndexField& f : kIndexFields) {
    if (auto* r = Find<platform::RadioGroup>(f.Control)) r->SetItemIndex(s.*f.Member);
    if (auto* c = Find<platform::ComboBox>(f.Control)) c->SetItemIndex(s.*f.Member);
  }
  for (const ListField& f : kListFields)
    if (auto* e = Find<platform::TextEditor>(f.Control)) e->SetAllText(JoinLines(s.*f.Member));
  for (int i = 0; i < 10; ++i)
    if (auto* p = Find<platform::Panel>(kColorPanels[i])) SetPanelColour(*p, static_cast<std::uint32_t>(s.*kColorFields[i]));
  auto* lang = Find<platform::ComboBox>("LangCombo");
  lang->Items().Assign(s.LangComboItems);
  const auto it = std::find(s.LangComboItems.begin(), s.LangComboItems.end(), s.LangCombo);
  lang->SetItemIndex(it == s.LangComboItems.end() ? -1 : static_cast<int>(it - s.LangComboItems.begin()));
  if (lang->ItemIndex() < 0) lang->SetText(s.LangCombo);
  Find<platform::SpinEdit>("MovieTimeRzSpinEdit")->SetValue(static_cast<int>(s.MovieTimeRzSpinEdit));
  Find<platform::SpinEdit>("ScriptMemoryLimitSpinEdit")->SetValue(static_cast<int>(s.ScriptMemoryLimit));
}

void ConfigDlgWindow::TakeSettings(SettingsState& s) const {
  for (const TextField& f : kTextFields)
    if (auto* c = Find<platform::Control>(f.Control)) s.*f.Member = c->Text();
  for (const CheckField& f : kCheckFields)
    if (auto* c = Find<platform::CheckBox>(f.Control)) s.*f.Member = c->Checked();
  for (const IndexField& f : kIndexFields) {
    if (auto* r = Find<platform::RadioGroup>(f.Control)) s.*f.Member = r->ItemIndex();
    if (auto* c = Find<platform::ComboBox>(f.Control)) s.*f.Member = c->ItemIndex();
  }
  for (const ListField& f : kListFields)
    if (auto* e = Find<platform::TextEditor>(f.Control)) s.*f.Member = EditorLines(*e);
  for (int i = 0; i < 10; ++i)
    if (auto* p = Find<platform::Panel>(kColorPanels[i])) s.*kColorFields[i] = static_cast<std::int32_t>(p->Color() & 0xFFFFFF);
  s.LangCombo = Find<platform::ComboBox>("LangCombo")->Text();
  s.MovieTimeRzSpinEdit = Find<platform::SpinEdit>("MovieTimeRzSpinEdit")->Value();
  s.ScriptMemoryLimit = Find<platform::SpinEdit>("ScriptMemoryLimitSpinEdit")->Value();
}

platform::TabSheet* ConfigDlgWindow::TabOf(const platform::Control& control) const {
  for (platform::Control* c = control.Parent(); c; c = c->Parent())
    if (auto* t = dynamic_cast<platform::TabSheet*>(c)) return t;
  return nullptr;
}

void ConfigDlgWindow::OkButtonClick() {
  SettingsState typed = store_;
  TakeSettings(typed);
  const std::string title = TitleOfMainWindow();
  // A number that is no number or out of its range: say so, put the value
  // the field had back and stay open; nothing is written.
  if (std::optional<TypedValueProblem> problem = TConfigDlg::CheckTypedValues(typed)) {
    platform::MessageBox(problem->Message, title, platform::MB_OK | platform::MB_ICONSTOP);
    if (auto* c = Find<platform::Control>(problem->Control)) {
      for (const TextField& f : kTextFields)
        if (problem->Control == f.Control) c->SetText(store_.*f.Member);
      if (platform::TabSheet* t = TabOf(*c)) PageControl1->SetActivePage(t);
      SetActiveControl(c);
    }
    return;
  }
  // A language file that is not there: the current one stays.
  const std::string langFolder = (MainForm ? MainForm->ProgramFolder : std::string()) + "Lang\\";
  if (typed.LangCombo.empty() || !platform::FileExists(langFolder + typed.LangCombo)) {
    platform::MessageBox(Jp("ファイルが見つかりません。") + " " + typed.LangCombo, title,
                         platform::MB_OK | platform::MB_ICONSTOP);
    auto* lang = Find<platform::ComboBox>("LangCombo");
    const auto& items = lang->Items();
    int index = -1;
    for (int i = 0; i < items.Count(); ++i)
      if (items[i] == store_.LangCombo) index = i;
    lang->SetItemIndex(index);
    if (index < 0) lang->SetText(store_.LangCombo);
    PageControl1->SetActivePage(TabOf(*lang));
    return;
  }
  const int oldCursor = platform::Screen::Cursor();
  platform::Screen::SetCursor(platform::crHourGlass);
  static_cast<SettingsState&>(store_) = typed;
  const bool saved = store_.OkButtonClick();
  platform::Screen::SetCursor(oldCursor);
  if (saved) SetModalResult(platform::mrOk);
}

// ---------------------------------------------------------------------------
// Buttons

void ConfigDlgWindow::ColorPanelClick(platform::Panel* panel) {
  // The chooser starts with the colour it gave last (black the first time).
  if (!colorDialog_->Execute()) return;
  SetPanelColour(*panel, colorDialog_->Color);
}

namespace {

struct ColorPreset {
  const char* Question;
  std::int32_t Colors[10];  // in the order of kColorPanels
  int LinePen;
  bool BlackConvert, WhiteConvert;
};
const ColorPreset kInitColors = {"既定色に戻しますか？",
                                 {0x008000, 0xFFFFFF, 0xC00000, 0xDEC4B0, 0xCBC0FF, 0x00D7FF, 0xB469FF, 0xEBCE87,
                                  0x4763FF, 0xC0C0C0},
                                 0, false, true};
const ColorPreset kBlackColors = {"黒系に設定しますか？",
                                  {0x008000, 0x000000, 0xC00000, 0xDEC4B0, 0xCBC0FF, 0x00D7FF, 0x4B9600, 0xEBCE87,
                                   0x4763FF, 0xC0C0C0},
                                  7, true, false};

void ApplyPreset(ConfigDlgWindow& w, const ColorPreset& p) {
  if (platform::MessageBox(Jp(p.Question), TitleOfMainWindow(), platform::MB_YESNO | platform::MB_ICONQUESTION) !=
      platform::IDYES)
    return;
  for (int i = 0; i < 10; ++i) SetPanelColour(*w.Find<platform::Panel>(kColorPanels[i]), static_cast<std::uint32_t>(p.Colors[i]));
  w.Find<platform::ComboBox>("AutoPenLineCombo")->SetItemIndex(p.LinePen);
  w.Find<platform::CheckBox>("BlackConvertCheck")->SetChecked(p.BlackConvert);
  w.Find<platform::CheckBox>("WhiteConvertCheck")->SetChecked(p.WhiteConvert);
}

// Appends `line` to a list editor.
void AppendLine(platform::TextEditor& editor, const std::string& line) {
  std::string text = editor.AllText();
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  editor.SetAllText(text + line);
}

}  // namespace

void ConfigDlgWindow::InitColorButtonClick() { ApplyPreset(*this, kInitColors); }
void ConfigDlgWindow::BlackColorTypeButtonClick() { ApplyPreset(*this, kBlackColors); }

void ConfigDlgWindow::SymbolSelectButtonClick() {
  symbolOpenDialog_->InitialDir = store_.SymbolFolderPath("");
  if (!symbolOpenDialog_->Execute()) return;
  if (!platform::FileExists(symbolOpenDialog_->FileName)) {
    platform::MessageBox(Jp("ファイルが見つかりません。"), TitleOfMainWindow(), platform::MB_OK | platform::MB_ICONSTOP);
    return;
  }
  // Symbols are looked up in the symbol folder: the name only.
  AppendLine(*Find<platform::TextEditor>("SymbolList"), platform::ExtractFileName(symbolOpenDialog_->FileName));
}

void ConfigDlgWindow::ScriptFileInsertButtonClick() {
  scriptOpenDialog_->InitialDir = (MainForm ? MainForm->DocumentFolder() : std::string()) + "Script";
  if (!scriptOpenDialog_->Execute()) return;
  if (!platform::FileExists(scriptOpenDialog_->FileName)) {
    platform::MessageBox(Jp("ファイルが見つかりません。"), TitleOfMainWindow(), platform::MB_OK | platform::MB_ICONSTOP);
    return;
  }
  AppendLine(*Find<platform::TextEditor>("ScriptList"), scriptOpenDialog_->FileName);
}

namespace {
// The association goes to the desktop of this user; nothing tells whether it
// worked but the asterisk sound.
void Associate(const platform::FileAssociation& assoc) {
  const std::string exe = platform::ExecutableFolder() + "QZCAD8";
  platform::RegisterFileAssociation(assoc, exe);
  platform::Beep();
}
}  // namespace

void ConfigDlgWindow::SetRo7ButtonClick() { Associate(platform::DrawingFileAssociation()); }
void ConfigDlgWindow::SetDxfButtonClick() { Associate(platform::DxfFileAssociation()); }

void ConfigDlgWindow::FolderButtonClick(platform::Edit* edit, int titleId) {
  folderDialog_->Title = LangText(titleId, "");
  folderDialog_->SelectedPathName = edit->Text();
  if (folderDialog_->Execute()) edit->SetText(folderDialog_->SelectedPathName);
}

void ConfigDlgWindow::ProgramButtonClick(platform::Edit* edit) {
  openDialog_->InitialDir = platform::ExtractFilePath(edit->Text());
  if (openDialog_->Execute()) edit->SetText(openDialog_->FileName);
}

// ---------------------------------------------------------------------------
// The main window's side

platform::Bitmap ConstructionLineImage(std::int32_t color) {
  platform::Bitmap b(24, 16);
  b.Fill(0xFF00FF);
  platform::Canvas& c = b.GetCanvas();
  c.Pen.Color = static_cast<platform::TColor>(color);
  c.Pen.Width = 1;
  for (int row : {7, 8}) {
    c.MoveTo(0, row);
    c.LineTo(24, row);
  }
  return b;
}

void AddConstructionLineImage(TMainForm& form, std::int32_t color) {
  auto* button = dynamic_cast<platform::ToolButton*>(FindMainComponent(form, "TempLineButton"));
  if (!button) return;
  platform::ImageList* images = button->Images();
  if (!images)
    if (auto* bar = dynamic_cast<platform::ToolBar*>(button->Parent())) images = bar->Images();
  if (!images) return;
  button->SetImageIndex(images->Add(ConstructionLineImage(color)));
}

void MakeScriptButtons(TMainForm& form, const TConfigDlg& store) {
  auto* bar = dynamic_cast<platform::ToolBar*>(FindMainComponent(form, "ScriptsToolBar"));
  if (!bar) return;
  // The buttons of the previous list go first, so a line whose file is gone
  // leaves no button behind.
  for (platform::ToolButton*& old : form.ScriptButtons) {
    delete old;
    old = nullptr;
  }
  const size_t n = std::min<size_t>(store.ScriptList.size(), 50);
  for (size_t i = 0; i < n && i < form.ScriptButtons.size(); ++i) {
    const std::string& path = store.ScriptList[i];
    if (!platform::FileExists(path)) continue;
    auto* b = new platform::ToolButton(&form);
    b->SetParent(bar);
    b->SetBounds(b->Left(), b->Top(), 31, 30);
    b->SetCaption(path);
    b->SetHint(platform::ChangeFileExt(platform::ExtractFileName(path), ""));
    // The bar shows the button's picture; its caption (the path) stays what
    // the click runs.
    SetScriptButtonPicture(form, *b, form.ProgramFolder + "Icons/");
    b->OnClick = [](platform::Component* s) {
      if (ScriptButtonHook()) ScriptButtonHook()(*static_cast<platform::ToolButton*>(s));
      else platform::Beep();
    };
    form.ScriptButtons[i] = b;
  }
}

}  // namespace qz
