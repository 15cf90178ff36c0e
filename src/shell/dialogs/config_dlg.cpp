// TConfigDlg: loading and saving the settings of QZCAD8.ini.
#include "shell/dialogs/config_dlg.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "document/geometry.h"
#include "files/cadpanel/cad_panel.h"
#include "files/symbol_file.h"
#include "platform/binary_stream.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/ini_file.h"
#include "platform/list_controls.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "platform/special_folders.h"
#include "platform/text_cp932.h"
#include "document/mdi_child.h"
#include "shell/window/command_actions.h"
#include "appstate/text_utils.h"
#include "shell/dialogs/config_dlg_window.h"

namespace qz {

namespace {

// Longest list the file may ask for; a larger count would only fill memory
// with empty lines.
constexpr int kMaxListLines = 9999;

constexpr int32_t kFixedPens[16] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF,
                                    0xFFFF00, 0xFFFFFF, 0x8000C0, 0x4080C0, 0x0080FF, 0x80C080,
                                    0xFF8000, 0xFF4080, 0xC0C0C0, 0x808080};

const char* const kDefaultSymbols[9] = {"S.QS7",   "1M.QS7",   "2M.QS7",   "3M.QS7",  "3MG.QS7",
                                        "RaS.QS7", "Ra25.QS7", "Ra63.QS7", "Ra16.QS7"};
const char* const kDefaultScripts[12] = {
    "Script\\長穴.pas",   "Script\\隅Ｒ四角.pas", "Script\\正多角.pas",
    "Script\\扇形.pas",   "Script\\輪郭線種変更.pas", "Script\\属性変更.pas",
    "Script\\注記右寄せ.pas", "Script\\PageList.pas", "Script\\gotoPage.pas",
    // The examples shipped beside them are on the list too.
    "Script\\BoltCircle.pas", "Script\\StarGear.pas", "Script\\HoleList.pas"};
const char* const kDefaultThicks[9] = {"10.0", "20.0", "30.0", "40.0", "50.0",
                                       "60.0", "70.0", "90.0", "100.0"};

std::string IniPathOfMainForm() { return MainForm ? MainForm->IniPath : std::string(); }
std::string ProgramFolderOfMainForm() { return MainForm ? MainForm->ProgramFolder : std::string(); }

// General format, up to 15 significant digits, "." whatever the locale.
std::string FormatGeneral(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The whole text as a finite number ("." as point, optional exponent).
bool TextToDouble(std::string_view text, double& out) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
    return false;
  double v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v)) return false;
  out = negative ? -v : v;
  return true;
}

// The whole text as an int32: decimal with a sign, or hexadecimal after "$"
// or "0x".
bool TextToInt(std::string_view text, int32_t& out) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // One sign only, before the prefix: "--5" and "$-5" are no integers.
  if (text.empty() || text.front() == '-' || text.front() == '+') return false;
  int64_t v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  if (negative) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Reads a list section: Count key, then Key0.. with the table's defaults
// for the first nine empty entries.
std::vector<std::string> ReadList(const platform::TIniFile& ini, const char* section,
                                  const char* countKey, const char* key, int defaultCount,
                                  const std::vector<std::string>& defaults) {
  int count = std::min(ini.ReadInteger(section, countKey, defaultCount), kMaxListLines);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    std::string value = ini.ReadString(section, key + std::to_string(i), "");
    if (value.empty() && i < static_cast<int>(defaults.size())) value = defaults[i];
    lines.push_back(std::move(value));
  }
  return lines;
}

// Writes the settings one key at a time and remembers the first failure:
// a text that is not a number, or a write the file refused.
class SettingsWriter {
 public:
  explicit SettingsWriter(const std::string& path) : ini_(path) {}

  bool Failed() const { return failed_; }

  void Text(const char* section, const std::string& key, std::string_view value) {
    if (!failed_ && !ini_.WriteString(section, key, value)) FailWrite();
  }
  void Int(const char* section, const std::string& key, int32_t value) {
    Text(section, key, std::to_string(value));
  }
  void Bool(const char* section, const std::string& key, bool value) {
    Text(section, key, value ? "1" : "0");
  }
  void Float(const char* section, const std::string& key, double value) {
    Text(section, key, FormatGeneral(value));
  }
  /// The number typed in an edit; false (and the save stops) when it is none.
  bool TypedFloat(std::string_view text, double& value) {
    if (failed_) return false;
    if (TextToDouble(text, value)) return true;
    Fail("'" + std::string(text) + "' is not a valid floating point value");
    return false;
  }
  bool TypedInt(std::string_view text, int32_t& value) {
    if (failed_) return false;
    if (TextToInt(text, value)) return true;
    Fail("'" + std::string(text) + "' is not a valid integer value");
    return false;
  }
  void TypedFloatKey(const char* section, const char* key, std::string_view text) {
    double v;
    if (TypedFloat(text, v)) Float(section, key, v);
  }
  void TypedIntKey(const char* section, const char* key, std::string_view text) {
    int32_t v;
    if (TypedInt(text, v)) Int(section, key, v);
  }
  /// A length typed with its limits: outside [min, max] the default is written.
  void LimitedFloatKey(const char* section, const char* key, std::string_view text, double min,
                       double max, double def) {
    double v;
    if (TypedFloat(text, v)) Float(section, key, RangeOrDefault(v, min, max, def));
  }
  void List(const char* section, const char* countKey, const char* key,
            const std::vector<std::string>& lines) {
    Int(section, countKey, static_cast<int32_t>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) Text(section, key + std::to_string(i), lines[i]);
  }

 private:
  void FailWrite() { Fail("Unable to write to " + ini_.FileName()); }
  void Fail(const std::string& message) {
    failed_ = true;
    platform::MessageBox(message, platform::Jp("ＱＺＣＡＤ Ver8"),
                         platform::MB_OK | platform::MB_ICONSTOP);
  }

  platform::TIniFile ini_;
  bool failed_ = false;
};

}  // namespace

double ParseLineTypeLength(std::string_view text) {
  double v;
  if (!TextToDouble(text, v)) return 1.0;
  return RangeOrDefault(v, 0.1, 100.0, 1.0);
}

int32_t AutoSaveThresholdOf(int32_t autoSave) {
  switch (autoSave) {
    case 0: return 50;
    case 1: return 100;
    case 2: return 200;
    case 3: return 500;
    default: return 1000;
  }
}

TConfigDlg::TConfigDlg() = default;
TConfigDlg::~TConfigDlg() = default;

void TConfigDlg::FormCreate() {
  for (int i = 0; i < 16; ++i) PenPalette[i] = kFixedPens[i];
  LoadSettings();
  if (MainForm) {
    MakeScriptButtons(*MainForm, *this);
    AddConstructionLineImage(*MainForm, PenPalette[16]);
  }
  // The window, its captions from the language file: not needed for the
  // main window's first picture nor while the program idles, so built when
  // it is first asked for.
  created_ = true;
}

ConfigDlgWindow* TConfigDlg::Window() {
  if (!window_ && created_) window_ = std::make_unique<ConfigDlgWindow>(*this);
  return window_.get();
}

int TConfigDlg::Execute() {
  if (!window_) window_ = std::make_unique<ConfigDlgWindow>(*this);
  FormShow();
  window_->ShowSettings();
  return window_->ShowModal();
}

std::optional<TypedValueProblem> TConfigDlg::CheckTypedValues(const SettingsState& st) {
  struct Number {
    const char* control;
    const std::string* text;
    bool integer;
    double min, max;
  };
  const double kNoLimit = std::numeric_limits<double>::infinity();
  const Number numbers[] = {
      {"GridEdit", &st.GridEdit, false, 0.001, 1000},
      {"ZoomFacEdit", &st.ZoomFacEdit, false, 1.2, 2.0},
      {"ScrollFacEdit", &st.ScrollFacEdit, true, 5, 640},
      {"ArrowLenEdit", &st.ArrowLenEdit, false, 0.1, 10},
      {"ArrowWidthEdit", &st.ArrowWidthEdit, false, 0.1, 10},
      {"DimOutLenEdit", &st.DimOutLenEdit, false, 0.1, 10},
      {"DimOverLenEdit", &st.DimOverLenEdit, false, 0.1, 10},
      {"DimSpaceEdit", &st.DimSpaceEdit, false, 0.1, 10},
      {"DimTextShiftEdit", &st.DimTextShiftEdit, false, 0.1, 10},
      {"DimDotDiaEdit", &st.DimDotDiaEdit, false, 0.1, 10},
      {"DimCharSizeEdit", &st.DimCharSizeEdit, false, 2.0, 5.0},
      {"PrintMoveXEdit", &st.PrintMoveXEdit, true, -kNoLimit, kNoLimit},
      {"PrintMoveYEdit", &st.PrintMoveYEdit, true, -kNoLimit, kNoLimit},
      {"Dash1Edit", &st.Dash1Edit, false, 0.1, 100},
      {"Dash2Edit", &st.Dash2Edit, false, 0.1, 100},
      {"Dot1Edit", &st.Dot1Edit, false, 0.1, 100},
      {"Dot2Edit", &st.Dot2Edit, false, 0.1, 100},
      {"DashDot1Edit", &st.DashDot1Edit, false, 0.1, 100},
      {"DashDot2Edit", &st.DashDot2Edit, false, 0.1, 100},
      {"DashDot3Edit", &st.DashDot3Edit, false, 0.1, 100},
      {"DashDotDot1Edit", &st.DashDotDot1Edit, false, 0.1, 100},
      {"DashDotDot2Edit", &st.DashDotDot2Edit, false, 0.1, 100},
      {"DashDotDot3Edit", &st.DashDotDot3Edit, false, 0.1, 100},
      {"DashDotDotDot1Edit", &st.DashDotDotDot1Edit, false, 0.1, 100},
      {"DashDotDotDot2Edit", &st.DashDotDotDot2Edit, false, 0.1, 100},
      {"DashDotDotDot3Edit", &st.DashDotDotDot3Edit, false, 0.1, 100},
      {"DxfTextFactorEdit", &st.DxfTextFactorEdit, false, 0.1, 10},
  };
  for (const Number& n : numbers) {
    double v = 0;
    if (n.integer) {
      int32_t i = 0;
      if (!TextToInt(*n.text, i))
        return TypedValueProblem{n.control, "'" + *n.text + "' is not a valid integer value"};
      v = i;
    } else if (!TextToDouble(*n.text, v)) {
      return TypedValueProblem{n.control, "'" + *n.text + "' is not a valid floating point value"};
    }
    if (v < n.min || v > n.max)
      return TypedValueProblem{n.control, platform::Jp("値は ") + FormatGeneral(n.min) + platform::Jp("～") +
                                              FormatGeneral(n.max) + platform::Jp(" の範囲で入力してください。")};
  }
  return std::nullopt;
}

void TConfigDlg::MakeSymbolPreviews() const {
  // The symbol as the CAD preview panel shows it (texts included), 24 x 24
  // pixels without the grid, fitted.
  TCADPanel panel;
  panel.ShowGrid = false;
  panel.Resize(24, 24);
  platform::Bitmap bmp(24, 24);
  const size_t n = std::min<size_t>(SymbolList.size(), 32);
  for (size_t i = 0; i < n; ++i) {
    // Only names inside the symbol folder: a line may not point elsewhere.
    std::optional<std::string> path = SymbolFilePath(SymbolList[i]);
    if (!path || !platform::FileExists(*path)) continue;
    const std::string preview = platform::ChangeFileExt(*path, ".BMP");
    if (platform::FileExists(preview)) continue;
    panel.ClearEntities();
    panel.LoadSymbolV7(*path);
    panel.AutoScale(bmp.GetCanvas());
    bmp.SaveToFile(platform::ResolvePath(preview));
  }
}

void TConfigDlg::FormShow() {
  LangComboItems = platform::FindFiles(ProgramFolderOfMainForm() + "Lang\\*.txt");
  LoadSettings();
}

void TConfigDlg::LoadQuickTexts() {
  platform::TIniFile ini(IniPathOfMainForm());
  QuickText = ReadList(ini, "TEXT", "QuickTextCount", "QuickText", 0, {});
  if (MainForm) MainForm->InputComboBoxItems.clear();
}

void TConfigDlg::LoadSettings() {
  LoadQuickTexts();
  const std::string programFolder = ProgramFolderOfMainForm();
  const std::string userFolder = MainForm ? MainForm->DocumentFolder() : std::string();
  platform::TIniFile ini(IniPathOfMainForm());

  // CONFIG
  const char* s = "CONFIG";
  GridPitch = ini.ReadFloat(s, "Grid", 10.0);
  ShowGridCheck = ini.ReadBool(s, "ShowGrid", false);
  ShowHint = ini.ReadBool(s, "ShowHint", true);
  ShowPaperSizeCheck = ini.ReadBool(s, "ShowPaperSize", true);
  MaxMainWindowCheck = ini.ReadBool(s, "MaxMainWindow", false);
  MaxChildWindowCheck = ini.ReadBool(s, "MaxChildWindow", false);
  ShowZokuseiPanelCheck = ini.ReadBool(s, "ShowZokuseiPanel", true);
  if (MainForm) MainForm->Panel1Visible = ShowZokuseiPanelCheck;
  LangCombo = ini.ReadString(s, "Language", "Japanese.txt");
  ZoomFac = ini.ReadFloat(s, "ZoomFac", 1.5);
  ScrollFac = ini.ReadInteger(s, "ScrollFac", 150);
  PointSize = ini.ReadInteger(s, "PointSize", 0);
  BaseFontName = ini.ReadString(s, "Font", platform::Jp("ＭＳ ゴシック"));
  // The spin edit holds 10 to 10000.
  MovieTimeRzSpinEdit = std::clamp(ini.ReadInteger(s, "MovieTime", 1000), 10, 10000);
  PenPalette[16] = ini.ReadInteger(s, "TempColor", 0x008000);
  PenPalette[17] = ini.ReadInteger(s, "ScreenColor", 0xFFFFFF);
  PenPalette[18] = ini.ReadInteger(s, "GridColor", 0xC00000);
  PenPalette[19] = ini.ReadInteger(s, "TitleColor", 0xDEC4B0);
  PenPalette[20] = ini.ReadInteger(s, "TrapColor", 0xCBC0FF);
  PenPalette[21] = ini.ReadInteger(s, "HitColor", 0x00D7FF);
  PenPalette[22] = ini.ReadInteger(s, "XorColor", 0xB469FF);
  PenPalette[23] = ini.ReadInteger(s, "BackPageColor", 0xEBCE87);
  PenPalette[24] = ini.ReadInteger(s, "SeekColor", 0x4763FF);
  PenPalette[25] = ini.ReadInteger(s, "CrossCursorColor", 0xC0C0C0);
  PenPalette[26] = ini.ReadInteger(s, "PictureColor", 0x808000);
  PenPalette[27] = 0x008000;
  PenPalette[28] = 0x808080;
  AutoPenLine = ini.ReadInteger(s, "AutoPenLine", 0);
  AutoPenDim = ini.ReadInteger(s, "AutoPenDim", 3);
  AutoPenText = ini.ReadInteger(s, "AutoPenText", 12);
  AutoPenMark = ini.ReadInteger(s, "AutoPenMark", 9);
  SymbolColor = ini.ReadInteger(s, "SymbolColor", 0);
  BlackConvert = ini.ReadBool(s, "BlackConvert", true);
  WhiteConvert = ini.ReadBool(s, "WhiteConvert", true);
  AutoSave = ini.ReadInteger(s, "AutoSave", 4);
  AutoSaveThreshold = AutoSaveThresholdOf(AutoSave);
  PaperSize = ini.ReadInteger(s, "PaperSize", 4);
  PaperDirection = ini.ReadInteger(s, "PaperDirection", 1) != 0 ? 1 : 0;
  VertPointCheck = ini.ReadBool(s, "VertPoint", true);
  CrossPointCheck = ini.ReadBool(s, "CrossPoint", true);
  SidePointCheck = ini.ReadBool(s, "SidePoint", true);
  PolePointCheck = ini.ReadBool(s, "PolePoint", false);
  CenterPointCheck = ini.ReadBool(s, "CenterPoint", true);
  OnPointCheck = ini.ReadBool(s, "OnPoint", false);
  AutoPointCheck = ini.ReadBool(s, "AutoPoint", true);
  CommandTabClickCheck = ini.ReadBool(s, "CommandTabClick", true);
  ImeOffCheck = ini.ReadBool(s, "ImeOff", true);
  BanMultiBootCheck = ini.ReadBool(s, "BanMultiBoot", false);

  // DIM
  s = "DIM";
  ArrowLen = ini.ReadFloat(s, "ArrowLen", 2.5);
  ArrowWidth = ini.ReadFloat(s, "ArrowWidth", 1.0);
  DimOutLen = ini.ReadFloat(s, "DimOutLen", 5.0);
  DimOverLen = ini.ReadFloat(s, "DimOverLen", 2.0);
  DimSpace = ini.ReadFloat(s, "DimSpace", 1.0);
  DimTextShift = ini.ReadFloat(s, "DimTextShift", 0.5);
  DimDotDia = ini.ReadFloat(s, "DimDotDia", 2.0);
  DimCharSize = ini.ReadFloat(s, "DimCharSize", 3.2);
  DimExp = ini.ReadInteger(s, "DimExp", 2);
  DimSetCenter = ini.ReadBool(s, "DimSetCenter", false);
  DimOrdinateArrow = ini.ReadBool(s, "DimOrdinateArrow", true);

  // PRINTER
  s = "PRINTER";
  PrintWidthFac = ini.ReadInteger(s, "PrintWidthFac", 1);
  PrintDimWidthFac = ini.ReadInteger(s, "PrintDimWidthFac", 0);
  PrintMoveX = ini.ReadInteger(s, "PrintMoveX", 0);
  PrintMoveY = ini.ReadInteger(s, "PrintMoveY", 0);
  ColorPrint = ini.ReadBool(s, "ColorPrint", true);

  // LINETYPE
  s = "LINETYPE";
  Dash1 = ini.ReadFloat(s, "Dash1", 3.0);
  Dash2 = ini.ReadFloat(s, "Dash2", 1.0);
  Dot1 = ini.ReadFloat(s, "Dot1", 1.0);
  Dot2 = ini.ReadFloat(s, "Dot2", 2.0);
  DashDot1 = ini.ReadFloat(s, "DashDot1", 5.0);
  DashDot2 = ini.ReadFloat(s, "DashDot2", 1.0);
  DashDot3 = ini.ReadFloat(s, "DashDot3", 1.0);
  DashDotDot1 = ini.ReadFloat(s, "DashDotDot1", 5.0);
  DashDotDot2 = ini.ReadFloat(s, "DashDotDot2", 1.0);
  DashDotDot3 = ini.ReadFloat(s, "DashDotDot3", 1.0);
  DashDotDotDot1 = ini.ReadFloat(s, "DashDotDotDot1", 5.0);
  DashDotDotDot2 = ini.ReadFloat(s, "DashDotDotDot2", 1.0);
  DashDotDotDot3 = ini.ReadFloat(s, "DashDotDotDot3", 1.0);

  // FOLDER
  s = "FOLDER";
  // The folders are the user's: a path in the program folder (or in a
  // Windows install) that the settings have always stored means the user's
  // folder of that name.
  auto stored = [&](const char* section, const char* key, const std::string& fallback) {
    return platform::MapStoredPath(ini.ReadString(section, key, fallback), programFolder, userFolder);
  };
  Ro7Folder = stored(s, "Ro7Folder", userFolder + "DRAW");
  DxfFolder = stored(s, "DxfFolder", userFolder + "DXF");
  SymbolFolder = stored(s, "SymbolFolder", userFolder + "SYMBOL");
  TitleFolder = stored(s, "TitleFolder", userFolder + "TITLE");
  // The file browser's home: the user's home folder on this platform (a
  // drive of a Windows install too).
  std::string home = platform::FromNativePath(platform::SpecialFolderPath(platform::SpecialFolder::kHome));
  if (home.empty()) home = "/";
  ShellHomeFolder = ini.ReadString(s, "ShellHomeFolder", home);
  if (ShellHomeFolder.size() >= 2 && ShellHomeFolder[1] == ':') ShellHomeFolder = home;

  // SYMBOL, TEXT, SCRIPT
  SymbolList = ReadList(ini, "SYMBOL", "SymbolCount", "Symbol", 9,
                        {std::begin(kDefaultSymbols), std::end(kDefaultSymbols)});
  TextAnglQueryCheck = ini.ReadBool("TEXT", "TextAnglQuery", false);
  std::vector<std::string> scripts;
  for (const char* rel : kDefaultScripts) scripts.push_back(userFolder + platform::Jp(rel));
  // The examples after the nine stand on the list of a first start only: a
  // list the user saved keeps its empty lines.
  if (ini.ReadInteger("SCRIPT", "ScriptCount", -1) >= 0) scripts.resize(9);
  ScriptList = ReadList(ini, "SCRIPT", "ScriptCount", "Script", static_cast<int>(std::size(kDefaultScripts)), scripts);
  for (std::string& script : ScriptList) script = platform::MapStoredPath(script, programFolder, userFolder);
  ScriptMemoryLimit = std::max(ini.ReadInteger("SCRIPT", "ScriptMemoryLimit", 0), 0);

  // CONVERT
  s = "CONVERT";
  Do4DimSingle = ini.ReadBool(s, "Do4DimSingle", false);
  Do4TextSingle = ini.ReadBool(s, "Do4TextSingle", false);
  Do4AutoColor = ini.ReadBool(s, "Do4AutoColor", true);
  ReadLayerOpen = ini.ReadBool(s, "ReadLayerOpen", true);
  DxfWriteTitle = ini.ReadBool(s, "DxfWriteTitle", true);
  DxfTextFactor = ini.ReadFloat(s, "DxfTextFactor", 1.0);
  DxfEllipseToLine = ini.ReadBool(s, "DxfEllipseToLine", true);

  // CAM
  s = "CAM";
  NcFolder = stored(s, "NcFolder", userFolder + "NC");
  NcEditorLoadCheck = ini.ReadBool(s, "NcEditorLoad", true);
  NcViewExecCheck = ini.ReadBool(s, "NcViewExec", false);
  NcViewToolEdit = ini.ReadString(s, "NcViewTool", "");
  NcEditExecCheck = ini.ReadBool(s, "NcEditExec", false);
  NcEditToolEdit = ini.ReadString(s, "NcEditTool", "");
  FinePassCheck = ini.ReadBool(s, "FinePass", false);
  SpecCommentCheck = ini.ReadBool(s, "SpecComment", true);

  // THICKS
  ThickList = ReadList(ini, "THICKS", "ThickCount", "Thick", 9,
                       {std::begin(kDefaultThicks), std::end(kDefaultThicks)});
  if (MainForm) {
    MainForm->millWorkHeightComboItems = ThickList;
    if (auto* combo = dynamic_cast<platform::ComboBox*>(MainForm->FindComponent("millWorkHeightCombo"))) {
      const std::string text = combo->Text();
      combo->Items().Clear();
      for (const std::string& t : ThickList) combo->Items().Add(t);
      combo->SetText(text);
    }
  }

  // The fields shown in the controls.
  GridEdit = FormatGeneral(RangeOrDefault(GridPitch, 0.001, 1000, 10.0));
  ShowHintCheck = ShowHint;
  ZoomFacEdit = FormatGeneral(ZoomFac);
  ScrollFacEdit = std::to_string(ScrollFac);
  PointSizeRadio = PointSize;
  FontCombo = BaseFontName;
  if (MainForm) MainForm->FontComboBoxValue = BaseFontName;
  TempColorButton = PenPalette[16];
  ScreenColorButton = PenPalette[17];
  GridColorButton = PenPalette[18];
  TitleColorButton = PenPalette[19];
  TrapColorButton = PenPalette[20];
  HitColorButton = PenPalette[21];
  XorColorButton = PenPalette[22];
  BackPageColorButton = PenPalette[23];
  SeekColorButton = PenPalette[24];
  CrossCursorColorButton = PenPalette[25];
  AutoPenLineCombo = AutoPenLine;
  AutoPenDimCombo = AutoPenDim;
  AutoPenTextCombo = AutoPenText;
  AutoPenMarkCombo = AutoPenMark;
  SymbolColorCombo = SymbolColor;
  BlackConvertCheck = BlackConvert;
  WhiteConvertCheck = WhiteConvert;
  AutoSaveRadio = AutoSave;
  PaperSizeRadio = PaperSize;
  PaperDirectionRadio = PaperDirection;
  PrintWidthFacRadio = PrintWidthFac;
  PrintDimWidthFacRadio = PrintDimWidthFac;
  PrintMoveXEdit = std::to_string(PrintMoveX);
  PrintMoveYEdit = std::to_string(PrintMoveY);
  ColorPrintCheck = ColorPrint;
  Dash1Edit = FormatGeneral(Dash1);
  Dash2Edit = FormatGeneral(Dash2);
  Dot1Edit = FormatGeneral(Dot1);
  Dot2Edit = FormatGeneral(Dot2);
  DashDot1Edit = FormatGeneral(DashDot1);
  DashDot2Edit = FormatGeneral(DashDot2);
  DashDot3Edit = FormatGeneral(DashDot3);
  DashDotDot1Edit = FormatGeneral(DashDotDot1);
  DashDotDot2Edit = FormatGeneral(DashDotDot2);
  DashDotDot3Edit = FormatGeneral(DashDotDot3);
  DashDotDotDot1Edit = FormatGeneral(DashDotDotDot1);
  DashDotDotDot2Edit = FormatGeneral(DashDotDotDot2);
  DashDotDotDot3Edit = FormatGeneral(DashDotDotDot3);
  ArrowLenEdit = FormatGeneral(ArrowLen);
  ArrowWidthEdit = FormatGeneral(ArrowWidth);
  DimOutLenEdit = FormatGeneral(DimOutLen);
  DimOverLenEdit = FormatGeneral(DimOverLen);
  DimSpaceEdit = FormatGeneral(DimSpace);
  DimTextShiftEdit = FormatGeneral(DimTextShift);
  DimDotDiaEdit = FormatGeneral(DimDotDia);
  DimCharSizeEdit = FormatGeneral(DimCharSize);
  DimExpRadio = DimExp;
  DimSetCenterCheck = DimSetCenter;
  DimOrdinateArrowCheck = DimOrdinateArrow;
  Ro7FolderEdit = Ro7Folder;
  DxfFolderEdit = DxfFolder;
  SymbolFolderEdit = SymbolFolder;
  TitleFolderEdit = TitleFolder;
  ShellHomeFolderEdit = ShellHomeFolder;
  Do4DimSingleCheck = Do4DimSingle;
  Do4TextSingleCheck = Do4TextSingle;
  Do4AutoColorCheck = Do4AutoColor;
  ReadLayerOpenCheck = ReadLayerOpen;
  DxfWriteTitleCheck = DxfWriteTitle;
  DxfEllipseToLineCheck = DxfEllipseToLine;
  DxfTextFactorEdit = FormatGeneral(DxfTextFactor);
  NcFolderEdit = NcFolder;
}

bool TConfigDlg::OkButtonClick() {
  SettingsWriter w(IniPathOfMainForm());

  const char* s = "CONFIG";
  w.TypedFloatKey(s, "Grid", GridEdit);
  w.Bool(s, "ShowGrid", ShowGridCheck);
  w.Bool(s, "ShowHint", ShowHintCheck);
  if (!w.Failed() && MainForm) MainForm->ShowHint = ShowHintCheck;
  w.Bool(s, "ShowPaperSize", ShowPaperSizeCheck);
  w.Bool(s, "MaxMainWindow", MaxMainWindowCheck);
  w.Bool(s, "MaxChildWindow", MaxChildWindowCheck);
  w.Bool(s, "ShowZokuseiPanel", ShowZokuseiPanelCheck);
  if (!w.Failed() && MainForm) MainForm->Panel1Visible = ShowZokuseiPanelCheck;
  w.Text(s, "Language", LangCombo);
  w.TypedFloatKey(s, "ZoomFac", ZoomFacEdit);
  w.TypedIntKey(s, "ScrollFac", ScrollFacEdit);
  w.Int(s, "PointSize", PointSizeRadio);
  w.Text(s, "Font", FontCombo);
  w.Int(s, "MovieTime", static_cast<int32_t>(std::trunc(MovieTimeRzSpinEdit)));
  w.Int(s, "TempColor", TempColorButton);
  w.Int(s, "ScreenColor", ScreenColorButton);
  w.Int(s, "GridColor", GridColorButton);
  w.Int(s, "TitleColor", TitleColorButton);
  w.Int(s, "TrapColor", TrapColorButton);
  w.Int(s, "HitColor", HitColorButton);
  w.Int(s, "XorColor", XorColorButton);
  w.Int(s, "BackPageColor", BackPageColorButton);
  w.Int(s, "SeekColor", SeekColorButton);
  w.Int(s, "CrossCursorColor", CrossCursorColorButton);
  w.Int(s, "AutoPenLine", AutoPenLineCombo);
  w.Int(s, "AutoPenDim", AutoPenDimCombo);
  w.Int(s, "AutoPenText", AutoPenTextCombo);
  w.Int(s, "AutoPenMark", AutoPenMarkCombo);
  w.Int(s, "SymbolColor", SymbolColorCombo);
  w.Bool(s, "BlackConvert", BlackConvertCheck);
  w.Bool(s, "WhiteConvert", WhiteConvertCheck);
  w.Int(s, "AutoSave", AutoSaveRadio);
  w.Int(s, "PaperSize", PaperSizeRadio);
  w.Int(s, "PaperDirection", PaperDirectionRadio);
  w.Bool(s, "VertPoint", VertPointCheck);
  w.Bool(s, "CrossPoint", CrossPointCheck);
  w.Bool(s, "SidePoint", SidePointCheck);
  w.Bool(s, "PolePoint", PolePointCheck);
  w.Bool(s, "CenterPoint", CenterPointCheck);
  w.Bool(s, "OnPoint", OnPointCheck);
  w.Bool(s, "AutoPoint", AutoPointCheck);
  w.Bool(s, "CommandTabClick", CommandTabClickCheck);
  w.Bool(s, "ImeOff", ImeOffCheck);
  w.Bool(s, "BanMultiBoot", BanMultiBootCheck);

  s = "DIM";
  w.LimitedFloatKey(s, "ArrowLen", ArrowLenEdit, 0.1, 10, 2.5);
  w.LimitedFloatKey(s, "ArrowWidth", ArrowWidthEdit, 0.1, 10, 1.0);
  w.LimitedFloatKey(s, "DimOutLen", DimOutLenEdit, 0.1, 10, 5.0);
  w.LimitedFloatKey(s, "DimOverLen", DimOverLenEdit, 0.1, 10, 2.0);
  w.LimitedFloatKey(s, "DimSpace", DimSpaceEdit, 0.1, 10, 1.0);
  w.LimitedFloatKey(s, "DimTextShift", DimTextShiftEdit, 0.1, 10, 0.5);
  w.LimitedFloatKey(s, "DimDotDia", DimDotDiaEdit, 0.1, 10, 2.0);
  w.LimitedFloatKey(s, "DimCharSize", DimCharSizeEdit, 2.0, 5.0, 3.2);
  w.Int(s, "DimExp", DimExpRadio);
  w.Bool(s, "DimSetCenter", DimSetCenterCheck);
  w.Bool(s, "DimOrdinateArrow", DimOrdinateArrowCheck);

  s = "PRINTER";
  w.Int(s, "PrintWidthFac", PrintWidthFacRadio);
  w.Int(s, "PrintDimWidthFac", PrintDimWidthFacRadio);
  w.TypedIntKey(s, "PrintMoveX", PrintMoveXEdit);
  w.TypedIntKey(s, "PrintMoveY", PrintMoveYEdit);
  w.Bool(s, "ColorPrint", ColorPrintCheck);

  s = "LINETYPE";
  const std::pair<const char*, const std::string*> lineTypes[] = {
      {"Dash1", &Dash1Edit},           {"Dash2", &Dash2Edit},
      {"Dot1", &Dot1Edit},             {"Dot2", &Dot2Edit},
      {"DashDot1", &DashDot1Edit},     {"DashDot2", &DashDot2Edit},
      {"DashDot3", &DashDot3Edit},     {"DashDotDot1", &DashDotDot1Edit},
      {"DashDotDot2", &DashDotDot2Edit}, {"DashDotDot3", &DashDotDot3Edit},
      {"DashDotDotDot1", &DashDotDotDot1Edit}, {"DashDotDotDot2", &DashDotDotDot2Edit},
      {"DashDotDotDot3", &DashDotDotDot3Edit}};
  for (const auto& [key, edit] : lineTypes) w.Float(s, key, ParseLineTypeLength(*edit));

  s = "FOLDER";
  w.Text(s, "Ro7Folder", Ro7FolderEdit);
  w.Text(s, "DxfFolder", DxfFolderEdit);
  w.Text(s, "SymbolFolder", SymbolFolderEdit);
  w.Text(s, "TitleFolder", TitleFolderEdit);
  w.Text(s, "ShellHomeFolder", ShellHomeFolderEdit);

  w.List("TEXT", "QuickTextCount", "QuickText", QuickText);
  w.Bool("TEXT", "TextAnglQuery", TextAnglQueryCheck);
  w.List("SYMBOL", "SymbolCount", "Symbol", SymbolList);
  if (!w.Failed()) MakeSymbolPreviews();
  w.List("SCRIPT", "ScriptCount", "Script", ScriptList);

  s = "CONVERT";
  w.Bool(s, "Do4DimSingle", Do4DimSingleCheck);
  w.Bool(s, "Do4TextSingle", Do4TextSingleCheck);
  w.Bool(s, "Do4AutoColor", Do4AutoColorCheck);
  w.Bool(s, "ReadLayerOpen", ReadLayerOpenCheck);
  w.Bool(s, "DxfWriteTitle", DxfWriteTitleCheck);
  w.TypedFloatKey(s, "DxfTextFactor", DxfTextFactorEdit);
  w.Bool(s, "DxfEllipseToLine", DxfEllipseToLineCheck);

  s = "CAM";
  w.Text(s, "NcFolder", NcFolderEdit);
  w.Bool(s, "NcEditorLoad", NcEditorLoadCheck);
  w.Bool(s, "NcViewExec", NcViewExecCheck);
  w.Text(s, "NcViewTool", NcViewToolEdit);
  w.Bool(s, "NcEditExec", NcEditExecCheck);
  w.Text(s, "NcEditTool", NcEditToolEdit);
  w.Bool(s, "FinePass", FinePassCheck);
  w.Bool(s, "SpecComment", SpecCommentCheck);
  w.Int("SCRIPT", "ScriptCount", static_cast<int32_t>(ScriptList.size()));
  w.Int("SCRIPT", "ScriptMemoryLimit", ScriptMemoryLimit);

  w.List("THICKS", "ThickCount", "Thick", ThickList);

  if (w.Failed()) return false;
  LoadSettings();
  // Colour changes show at once: the active drawing is repainted on its window.
  if (TMDIChild* child = ActiveDrawingWindow(); child && child->Hooks.RepaintPage)
    child->Hooks.RepaintPage(*child, 1);
  ModalResult = 1;
  return true;
}

}  // namespace qz
