// The script host: the SYSTEM unit, the run-line hook and the run itself.
#include "script/host/script_host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>

#include <unistd.h>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/settings_state.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "platform/application.h"
#include "script/engine/script_libraries.h"
#include "script/host/script_user_dialog.h"

namespace qz {

namespace {

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A running loop pumps the window messages at most this often; a stop
// request therefore ends a run well within a tenth of a second while a
// tight loop does not spend its time in the message pump.
constexpr std::int64_t kPumpIntervalMs = 5;

}  // namespace

const std::vector<ScriptHost::Declaration>& ScriptHost::Declarations() {
  static const std::vector<Declaration> table = {
      {"procedure Beep", CallEditorFunction},
      {"function Random(i:integer):integer", CallEditorFunction},
      {"procedure Randomize", CallEditorFunction},
      {"procedure InitEditor(Caption:string)", CallEditorFunction},
      {"function Readln(n:integer):string", CallEditorFunction},
      {"procedure Writeln(s:string)", CallEditorFunction},
      {"function EditorLength:integer", CallEditorFunction},
      {"procedure EditorCrear", CallEditorFunction},
      {"procedure EditorSetCaption(s:string)", CallEditorFunction},
      {"function EditorGetCaption:string", CallEditorFunction},
      {"procedure EditorSave(fn:string)", CallEditorFunction},
      {"procedure EditorInsert(n:integer, s:string)", CallEditorFunction},
      {"procedure EditorDelete(n:integer)", CallEditorFunction},
      {"function EditorRead(n:integer):string", CallEditorFunction},
      {"procedure EditorWrite(n:integer,s:string)", CallEditorFunction},
      {"procedure Inc(var n:integer)", CallEditorFunction},
      {"procedure Dec(var n:integer)", CallEditorFunction},
      {"procedure Delay(n:integer)", CallEditorFunction},
      {"function IsNumeric(c:char):boolean", CallEditorFunction},
      {"function IntToStrF(s:string, n:integer):string", CallEditorFunction},
      {"function StrToFloat(s:string):double", CallEditorFunction},
      {"function FloatToStrF(s:string, f:double):string", CallEditorFunction},
      {"function HanToZen(s:string):string", CallEditorFunction},
      {"function ZenToHan(s:string):string", CallEditorFunction},
      {"function StringReplace(s:string, befor:string, after:string):string", CallEditorFunction},
      {"function NcTag(s:string, v:double):string", CallEditorFunction},
      {"function Abs(x:double):double", CallMathFunction},
      {"function Distance(x1:double, y1:double, x2:double, y2:double):double", CallMathFunction},
      {"function PosToAngl(cx:double, cy:double, x:double, Y:double):double", CallMathFunction},
      {"procedure AnglCheck(var sa:double, var ea:double)", CallMathFunction},
      {"function DegToRad(f:double):double", CallMathFunction},
      {"function RadToDeg(f:double):double", CallMathFunction},
      {"function sin(s: double): double", CallMathFunction},
      {"function cos(s: double): double", CallMathFunction},
      {"function tan(s: double): double", CallMathFunction},
      {"function ArcSin(s: double): double", CallMathFunction},
      {"function ArcCos(s: double): double", CallMathFunction},
      {"function ArcTan(s: double): double", CallMathFunction},
      {"function ArcTan2(y:double, x:double): double", CallMathFunction},
      {"function Log(s: double): double", CallMathFunction},
      {"function LineLineCross(L1sx:double, L1sy:double, L1ex:double, L1ey:double, L2sx:double, L2sy:double, "
       "L2ex:double, L2ey:double, var Px:double, var Py:double):Boolean",
       CallMathFunction},
      {"function LineArcCross(Lx1:double, Ly1:double, Lx2:double, Ly2:double, Cx:double, Cy:double, Cr:double, var "
       "P1x:double, var P1y:double, var P2x:double, var P2y:double):Integer",
       CallMathFunction},
      {"function ArcArcCross(Cx1:double, Cy1:double, Cr1:double, Cx2:double, Cy2:double, Cr2:double, var P1x:double, "
       "var P1y:double, var P2x:double, var P2y:double):Integer",
       CallMathFunction},
      {"function LineInner(x1:double, y1:double, x2:double, y2:double, px:double, py:double):boolean",
       CallMathFunction},
      {"function ArcInner(cx:double, cy:double, sa:double, ea:double, px:double, py:double):boolean",
       CallMathFunction},
      {"function Vector(sx:double, sy:double, ex:double, ey:double, var vx:double, var vy:double):double",
       CallMathFunction},
      {"procedure ActivePage(n:integer)", CallDrawFunction},
      {"function GetActivePage:integer", CallDrawFunction},
      {"function GetPageMax:integer", CallDrawFunction},
      {"procedure ActiveLayer(n:integer)", CallDrawFunction},
      {"procedure HotLayer(n:integer)", CallDrawFunction},
      {"function GetActiveLayer:integer", CallDrawFunction},
      {"function GetLayerMax:integer", CallDrawFunction},
      {"procedure LineType(n:integer)", CallDrawFunction},
      {"procedure LineWidth(w:integer)", CallDrawFunction},
      {"procedure PenNo(n:integer)", CallDrawFunction},
      {"procedure Color(n:integer)", CallDrawFunction},
      {"procedure SetTextSize(s:double)", CallDrawFunction},
      {"function Point(x:double, y:double):integer", CallDrawFunction},
      {"function Line(x1:double, y1:double, x2:double, y2:double):integer", CallDrawFunction},
      {"function Circle(x:double, y:double, r:double):integer", CallDrawFunction},
      {"function Arc(x:double, y:double, r:double, sa:double, ea:double):integer", CallDrawFunction},
      {"function DimHorizon(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer",
       CallDrawFunction},
      {"function DimVertical(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer",
       CallDrawFunction},
      {"function DimDistance(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer",
       CallDrawFunction},
      {"function Symbol(x:double, y:double, a:double, s:double, tx:string):integer", CallDrawFunction},
      {"function Text(x:double, y:double, a:double, s:double, tx:string):integer", CallDrawFunction},
      {"function ArrowText(ax:double, ay:double, tx:double, ty:double, tx:string):integer", CallDrawFunction},
      {"procedure Rotation(x:double, y:double, a:double)", CallDrawFunction},
      {"function GetScale:double", CallDrawFunction},
      {"function GetDimScale:double", CallDrawFunction},
      {"function GetDimParmA:double", CallDrawFunction},
      {"function GetDimParmB:double", CallDrawFunction},
      {"function GetDimParmC:double", CallDrawFunction},
      {"function GetDimParmD:double", CallDrawFunction},
      {"function GetDimParmE:double", CallDrawFunction},
      {"function GetDimParmF:double", CallDrawFunction},
      {"function GetLocalX:double", CallDrawFunction},
      {"function GetLocalY:double", CallDrawFunction},
      {"function Erase(id:integer):boolean", CallDrawFunction},
      {"function EntityCount:integer", CallDrawFunction},
      {"procedure Message(s:string)", CallElementFunction},
      {"function MsgBox(s:string):boolean", CallElementFunction},
      {"function OkMsgBox(s:string):boolean", CallElementFunction},
      {"function InputInt(s:string, var i:integer):boolean", CallElementFunction},
      {"function InputFloat(s:string, var v:double):boolean", CallElementFunction},
      {"function InputStr(s:string, var sv:string):boolean", CallElementFunction},
      {"procedure DebInt(v:integer)", CallElementFunction},
      {"procedure DebFloat(v:double)", CallElementFunction},
      {"procedure DebStr(v:string)", CallElementFunction},
      {"function GetPos(var x:double, var y:double):boolean", CallElementFunction},
      {"function GetReal(var v:double):boolean", CallElementFunction},
      {"procedure GetMousePos(var x:double, var y:double)", CallElementFunction},
      {"function Hit(var ty:integer, var d1:double, var d2:double, var d3:double, var d4:double, var "
       "d5:double):integer",
       CallElementFunction},
      {"function GetLineInfo(var x1:double, var y1:double, var x2:double, var y2:double):integer",
       CallElementFunction},
      {"function GetArcInfo(var x:double, var y:double, var r:double, var sa:double, var ea:double):integer",
       CallElementFunction},
      {"function ContSeek(var length:integer):integer", CallElementFunction},
      {"function ContInfo(No:integer, var EType:integer, var v1:double, var v2:double, var v3:double, var v4:double, "
       "var v5:double):integer",
       CallElementFunction},
      {"function GetSysLineType:integer", CallElementFunction},
      {"function GetSysLineWidth:integer", CallElementFunction},
      {"function GetSysPenNo:integer", CallElementFunction},
      {"function GetLineType(id:integer):integer", CallElementFunction},
      {"function GetLineWidth(id:integer):integer", CallElementFunction},
      {"function GetPenNo(id:integer):integer", CallElementFunction},
      {"procedure SetLineType(id:integer; lt:integer)", CallElementFunction},
      {"procedure SetLineWidth(id:integer; w:integer)", CallElementFunction},
      {"procedure SetPenNo(id:integer; pen:integer)", CallElementFunction},
      {"function GetMax:integer", CallElementFunction},
      {"procedure Hot(id:integer)", CallElementFunction},
      {"procedure SetTrap(id:integer)", CallElementFunction},
      {"function FindFirst:integer", CallElementFunction},
      {"function FindNext:integer", CallElementFunction},
      {"function FindTrapFirst:integer", CallElementFunction},
      {"function FindTrapNext:integer", CallElementFunction},
      {"function GetEntitie(id:integer, var EType:integer, var LineType:integer, var LineColor:integer, var "
       "LineWidth:integer, var v1:double, var v2:double, var v3:double, var v4:double, var v5:double):boolean",
       CallElementFunction},
      {"function GetPageLayer(id:integer, var Page:integer, var Layer:integer):boolean", CallElementFunction},
      {"function GetPageName:string", CallElementFunction},
      {"function GetLayerName:string", CallElementFunction},
      {"function SetEntitie(id:integer, LineType:integer, LineColor:integer, LineWidth:integer, v1:double, v2:double, "
       "v3:double, v4:double, v5:double):boolean",
       CallElementFunction},
      {"function SetAttrib(id:integer, LineType:integer, LineColor:integer, LineWidth:integer):boolean",
       CallElementFunction},
      {"function GetText(id:integer):string", CallElementFunction},
      {"function PutText(id:integer, s:string):boolean", CallElementFunction},
      {"function PutTextSize(id:integer, size:double):boolean", CallElementFunction},
      {"function ScanHole(sort:integer):integer", CallElementFunction},
      {"procedure HoleInfo(i:integer, var x:double, var y:double, var r:double)", CallElementFunction},
      {"procedure InitDlg", CallDialogFunction},
      {"function ShowDlg(width:integer, height:integer, caption:string):boolean", CallDialogFunction},
      {"procedure AddLabel(left:integer, top:integer, width:integer, height:integer, text:string)",
       CallDialogFunction},
      {"procedure AddEdit(no:integer, left:integer, top:integer, width:integer, height:integer, ini:string)",
       CallDialogFunction},
      {"function GetDlgText(no:integer):string", CallDialogFunction},
      {"procedure AddCheckBox(no:integer, left:integer, top:integer, checked:boolean, text:string)",
       CallDialogFunction},
      {"function CheckBoxChecked(no:integer):boolean", CallDialogFunction},
      {"procedure AddImage(left:integer, top:integer, fname:string)", CallDialogFunction},
  };
  return table;
}

ScriptHost::ScriptHost() : engine_(std::make_unique<script::TScPasScript>(this)) {
  engine_->OnRunLine = [](void* id, script::TScPasScript*, int) { return Of(id).RunLine(); };
  engine_->OnUses = [](void* id, script::TScPasScript* e, const std::string& unit) {
    return Of(id).RegisterUnit(e, unit);
  };
  engine_->MaxBeginNesting = 1000;
  // No OnExternal: a script cannot declare procedures of outside libraries.
}

ScriptHost::~ScriptHost() = default;

ScriptUserDialog& ScriptHost::UserDialog() {
  if (!dialog_) dialog_ = std::make_unique<ScriptUserDialog>();
  return *dialog_;
}

int ScriptHost::RegisterUnit(script::TScPasScript* e, const std::string& unitName) {
  if (unitName == "SYSTEM") {
    script::RegisterStdLib(e, false);
    script::RegisterStringList(e);
    script::RegisterFormsLibrary(e);
    script::RegisterStdControlsLibrary(e);
    script::RegisterDateTimeLib(e);
    for (const Declaration& d : Declarations()) e->AddFunction(d.Handler, d.Text, nullptr);
    return 1;
  }
  // A uses clause: the program has no units besides SYSTEM. The message
  // names the unit and its line; the caret goes to the unit's name.
  const std::size_t pos = static_cast<std::size_t>(std::max(e->Parser.GetCurrTokenPos(), 0));
  const std::size_t upTo = std::min(pos, loadingText_.size());
  const long line = 1 + std::count(loadingText_.begin(), loadingText_.begin() + static_cast<std::ptrdiff_t>(upTo), '\n');
  // The name as the text spells it (the tokenizer keeps it in upper case).
  std::string spelled = unitName;
  if (upTo < loadingText_.size() && loadingText_.size() - upTo >= unitName.size())
    spelled = loadingText_.substr(upTo, unitName.size());
  std::string message = GetLangText(0x1A2070, platform::Jp("ユニットは使えません"));
  message += ": " + spelled + " (" + std::to_string(line) + GetLangText(0x1A2080, platform::Jp("行目")) + ")";
  e->RunError2(e, script::kErrCustom, message);
  return script::kErrCustom;
}

std::size_t ScriptHost::MemoryLimitBytes() {
  const std::int32_t mb = Settings().ScriptMemoryLimit;
  if (mb > 0) return static_cast<std::size_t>(mb) << 20;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return std::size_t(1) << 30;
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize) / 4;
}

namespace {

namespace fs = std::filesystem;

// The absolute path with links followed as far as it exists.
fs::path RealPath(const std::string& cp932) {
  std::error_code ec;
  const fs::path given(platform::ResolvePath(cp932));
  const fs::path abs = fs::absolute(given, ec);
  if (ec) return given.lexically_normal();
  const fs::path real = fs::weakly_canonical(abs, ec);
  return ec ? abs.lexically_normal() : real;
}

int EndWithMessage(script::TScPasScript* engine, int id, const char* fallbackUtf8, const std::string& path) {
  engine->RunError2(engine, script::kErrCustom, GetLangText(id, platform::Jp(fallbackUtf8)) + ": " + path);
  return script::kErrCustom;
}

}  // namespace

std::vector<std::string> ScriptHost::AllowedFolders() {
  const SettingsState& s = Settings();
  return {s.Ro7Folder, s.DxfFolder, s.NcFolder, ProgramPath("Script")};
}

std::optional<std::string> ScriptHost::AllowedPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const fs::path target = RealPath(path);
  for (const std::string& folder : AllowedFolders()) {
    if (folder.empty()) continue;
    const fs::path rel = target.lexically_relative(RealPath(folder));
    if (rel.empty() || rel == "." || rel.is_absolute() || *rel.begin() == "..") continue;
    if (auto joined = platform::PathInsideFolder(folder, platform::FromNativePath(rel.generic_string())))
      return joined;
  }
  return std::nullopt;
}

std::optional<std::string> ScriptHost::ReadablePath(script::TScPasScript* engine, const std::string& path,
                                                    int& code) {
  code = 0;
  std::optional<std::string> inside = AllowedPath(path);
  if (!inside) {
    code = EndWithMessage(engine, 0x1A2010, "スクリプトは許可されたフォルダーの外を読めません", path);
    return std::nullopt;
  }
  std::error_code ec;
  const fs::file_status st = fs::status(platform::ResolvePath(*inside), ec);
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    // A pipe or a device would block the program, a folder is no file.
    code = EndWithMessage(engine, 0x1A2020, "ファイルではないので読めません", path);
    return std::nullopt;
  }
  // The whole file comes into memory.
  const std::uintmax_t size = fs::is_regular_file(st) ? fs::file_size(platform::ResolvePath(*inside), ec) : 0;
  if (!ec && size >= script::TScPasScript::kLargeValueBytes && engine->MemoryExhausted(static_cast<std::size_t>(size))) {
    code = script::kErrOutOfMemory;
    return std::nullopt;
  }
  return inside;
}

std::optional<std::string> ScriptHost::WritablePath(script::TScPasScript* engine, const std::string& path,
                                                    int& code) {
  code = 0;
  std::optional<std::string> target = AllowedPath(path);
  if (!target) {
    bool stop = false;
    const std::string text = GetLangText(0x1A2030, platform::Jp("スクリプトが許可されたフォルダーの外に書き込もうとしています。")) +
                             "\n" + path + "\n" + GetLangText(0x1A2040, platform::Jp("書き込みますか？"));
    const int answer = Box(text, GetLangText(0x1A0000, platform::Jp("ＱＺＣＡＤスクリプター")),
                           platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2, stop);
    if (stop) {
      code = script::kStopCode;
      return std::nullopt;
    }
    if (answer != platform::IDYES) {
      code = EndWithMessage(engine, 0x1A2050, "書き込みは許可されませんでした", path);
      return std::nullopt;
    }
    target = path;
  }
  std::error_code ec;
  const fs::file_status st = fs::status(platform::ResolvePath(*target), ec);
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    code = EndWithMessage(engine, 0x1A2060, "ファイルではないので書き込めません", path);
    return std::nullopt;
  }
  return target;
}

std::string ScriptHost::StopCaption() { return GetLangText(0x1A2000, platform::Jp("スクリプト停止")); }

int ScriptHost::Box(const std::string& text, const std::string& caption, unsigned flags, bool& stop) {
  const int answer = platform::MessageBoxWithAbort(text, caption, flags, StopCaption());
  if (answer == platform::IDABORT) Stop();
  stop = StopRequested();
  return answer;
}

bool ScriptHost::InputBox(const std::string& prompt, std::string& value, bool& stop) {
  platform::InputQueryRequest q;
  q.caption = GetLangText(0x1A0000, platform::Jp("ＱＺＣＡＤスクリプター"));
  q.prompt = prompt;
  q.abort_caption = StopCaption();
  const bool ok = platform::CurrentDialogBackend().RunInputQuery(q);
  if (q.aborted) Stop();
  stop = StopRequested();
  if (!ok || stop) return false;
  value = q.value;
  return true;
}

void ScriptHost::Pump() const {
  if (Hooks.ProcessMessages) Hooks.ProcessMessages();
  else platform::Application::ProcessMessages();
}

bool ScriptHost::StopRequested() const {
  if (stopAsked_) return true;
  TMDIChild* w = Window();
  return w && w->InputState == script::kStopCode;
}

int ScriptHost::RunLine() {
  const std::int64_t now = SteadyMs();
  if (now - lastPumpMs_ >= kPumpIntervalMs) {
    lastPumpMs_ = now;
    Pump();
  }
  return StopRequested() ? script::kStopCode : 0;
}

void ScriptHost::Stop() {
  if (TMDIChild* w = Window()) w->InputState = script::kStopCode;
  // Also without a drawing window (or after the user activated another
  // one) the run ends at its next statement.
  if (running_) stopAsked_ = true;
}

void ScriptHost::RotatePoint(double x, double y, double& rx, double& ry) const {
  const double dx = x - RotX, dy = y - RotY;
  const double c = std::cos(RotAngle), s = std::sin(RotAngle);
  rx = c * dx - s * dy + RotX;
  ry = s * dx + c * dy + RotY;
}

int ScriptHost::Run(const std::string& text) {
  DrawingChanged = false;
  LastMessage.clear();
  RotAngle = 0.0;
  DlgLabelCount = 0;
  DlgImageCount = 0;
  if (dialog_) dialog_->HideAll();
  // -1 means "a wait is asking"; a run that waits for nothing keeps 0, so
  // that a click during the run is no answer to a later wait.
  if (TMDIChild* w = Window()) w->InputState = 0;
  running_ = true;
  stopAsked_ = false;
  SearchIndex = -1;
  AbnormalEnd = false;
  loadingText_ = text;
  engine_->SetText(text);
  loadingText_.clear();
  engine_->MemoryLimit = MemoryLimitBytes();
  lastPumpMs_ = SteadyMs();
  if (engine_->GetErrorCode() == 0) {
    try {
      engine_->RunScript();
    } catch (const std::exception&) {
      AbnormalEnd = true;
    }
  }
  running_ = false;
  stopAsked_ = false;
  TMDIChild* w = Window();
  if (w && w->InputState == -1) w->InputState = 0;
  if (DrawingChanged && w) w->EndUndoStep();
  ErrorCode = engine_->GetErrorCode();
  ErrorPos = engine_->GetErrorPos();
  ErrorText = script::TScPasScript::ErrorToString(ErrorCode, engine_->GetErrorString());
  engine_->Cleanup();
  return ErrorCode;
}

}  // namespace qz
