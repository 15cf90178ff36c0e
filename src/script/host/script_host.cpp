// The script host: the SYSTEM unit, the run-line hook and the run itself.
#include "script/host/script_host.h"

#include <algorithm>
#include <time.h>
#include <cmath>
#include <exception>
#include <filesystem>

#include <unistd.h>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/settings_state.h"
#include "document/mdi_child.h"
#include "files/native_element_io.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "platform/application.h"
#include "script/engine/script_libraries.h"
#include "script/host/host_functions.h"
#include "script/host/script_user_dialog.h"

namespace qz {

namespace {

// A running loop pumps the window messages at most this often; a stop
// request therefore ends a run well within a tenth of a second while a
// tight loop does not spend its time in the message pump. A timer raises
// a flag each period; the statements only look at the flag.
constexpr int kPumpIntervalMs = 5;

}  // namespace

const std::vector<ScriptHost::Declaration>& ScriptHost::Declarations() {
  static const std::vector<Declaration> table = {
      {"procedure Beep", HostEntry<hostfn::Beep>},
      {"function Random(i:integer):integer", HostEntry<hostfn::Random>},
      {"procedure Randomize", HostEntry<hostfn::Randomize>},
      {"procedure InitEditor(Caption:string)", HostEntry<hostfn::InitEditor>},
      {"function Readln(n:integer):string", HostEntry<hostfn::Readln>},
      {"procedure Writeln(s:string)", HostEntry<hostfn::Writeln>},
      {"function EditorLength:integer", HostEntry<hostfn::EditorLength>},
      {"procedure EditorCrear", HostEntry<hostfn::EditorCrear>},
      {"procedure EditorSetCaption(s:string)", HostEntry<hostfn::EditorSetCaption>},
      {"function EditorGetCaption:string", HostEntry<hostfn::EditorGetCaption>},
      {"procedure EditorSave(fn:string)", HostEntry<hostfn::EditorSave>},
      {"procedure EditorInsert(n:integer, s:string)", HostEntry<hostfn::EditorInsert>},
      {"procedure EditorDelete(n:integer)", HostEntry<hostfn::EditorDelete>},
      {"function EditorRead(n:integer):string", HostEntry<hostfn::EditorRead>},
      {"procedure EditorWrite(n:integer,s:string)", HostEntry<hostfn::EditorWrite>},
      {"procedure Inc(var n:integer)", HostEntry<hostfn::Inc>},
      {"procedure Dec(var n:integer)", HostEntry<hostfn::Dec>},
      {"procedure Delay(n:integer)", HostEntry<hostfn::Delay>},
      {"function IsNumeric(c:char):boolean", HostEntry<hostfn::IsNumeric>},
      {"function IntToStrF(s:string, n:integer):string", HostEntry<hostfn::IntToStrF>},
      {"function StrToFloat(s:string):double", HostEntry<hostfn::StrToFloat>},
      {"function FloatToStrF(s:string, f:double):string", HostEntry<hostfn::FloatToStrF>},
      {"function HanToZen(s:string):string", HostEntry<hostfn::HanToZen>},
      {"function ZenToHan(s:string):string", HostEntry<hostfn::ZenToHan>},
      {"function StringReplace(s:string, befor:string, after:string):string", HostEntry<hostfn::StringReplace>},
      {"function NcTag(s:string, v:double):string", HostEntry<hostfn::NcTag>},
      {"function Abs(x:double):double", HostEntry<hostfn::Abs>},
      {"function Distance(x1:double, y1:double, x2:double, y2:double):double", HostEntry<hostfn::Distance>},
      {"function PosToAngl(cx:double, cy:double, x:double, Y:double):double", HostEntry<hostfn::PosToAngl>},
      {"procedure AnglCheck(var sa:double, var ea:double)", HostEntry<hostfn::AnglCheck>},
      {"function DegToRad(f:double):double", HostEntry<hostfn::DegToRad>},
      {"function RadToDeg(f:double):double", HostEntry<hostfn::RadToDeg>},
      {"function sin(s: double): double", HostEntry<hostfn::sin>},
      {"function cos(s: double): double", HostEntry<hostfn::cos>},
      {"function tan(s: double): double", HostEntry<hostfn::tan>},
      {"function ArcSin(s: double): double", HostEntry<hostfn::ArcSin>},
      {"function ArcCos(s: double): double", HostEntry<hostfn::ArcCos>},
      {"function ArcTan(s: double): double", HostEntry<hostfn::ArcTan>},
      {"function ArcTan2(y:double, x:double): double", HostEntry<hostfn::ArcTan2>},
      {"function Log(s: double): double", HostEntry<hostfn::Log>},
      {"function LineLineCross(L1sx:double, L1sy:double, L1ex:double, L1ey:double, L2sx:double, L2sy:double, "
       "L2ex:double, L2ey:double, var Px:double, var Py:double):Boolean",
       HostEntry<hostfn::LineLineCross>},
      {"function LineArcCross(Lx1:double, Ly1:double, Lx2:double, Ly2:double, Cx:double, Cy:double, Cr:double, var "
       "P1x:double, var P1y:double, var P2x:double, var P2y:double):Integer",
       HostEntry<hostfn::LineArcCross>},
      {"function ArcArcCross(Cx1:double, Cy1:double, Cr1:double, Cx2:double, Cy2:double, Cr2:double, var P1x:double, "
       "var P1y:double, var P2x:double, var P2y:double):Integer",
       HostEntry<hostfn::ArcArcCross>},
      {"function LineInner(x1:double, y1:double, x2:double, y2:double, px:double, py:double):boolean",
       HostEntry<hostfn::LineInner>},
      {"function ArcInner(cx:double, cy:double, sa:double, ea:double, px:double, py:double):boolean",
       HostEntry<hostfn::ArcInner>},
      {"function Vector(sx:double, sy:double, ex:double, ey:double, var vx:double, var vy:double):double",
       HostEntry<hostfn::Vector>},
      {"procedure ActivePage(n:integer)", HostEntry<hostfn::ActivePage, NoDrawing::kGivesZero>},
      {"function GetActivePage:integer", HostEntry<hostfn::GetActivePage, NoDrawing::kGivesZero>},
      {"function GetPageMax:integer", HostEntry<hostfn::GetPageMax, NoDrawing::kGivesZero>},
      {"procedure ActiveLayer(n:integer)", HostEntry<hostfn::ActiveLayer, NoDrawing::kGivesZero>},
      {"procedure HotLayer(n:integer)", HostEntry<hostfn::HotLayer, NoDrawing::kGivesZero>},
      {"function GetActiveLayer:integer", HostEntry<hostfn::GetActiveLayer, NoDrawing::kGivesZero>},
      {"function GetLayerMax:integer", HostEntry<hostfn::GetLayerMax, NoDrawing::kGivesZero>},
      {"procedure LineType(n:integer)", HostEntry<hostfn::LineType>},
      {"procedure LineWidth(w:integer)", HostEntry<hostfn::LineWidth>},
      {"procedure PenNo(n:integer)", HostEntry<hostfn::PenNo>},
      {"procedure Color(n:integer)", HostEntry<hostfn::Color>},
      {"procedure SetTextSize(s:double)", HostEntry<hostfn::SetTextSize>},
      {"function Point(x:double, y:double):integer", HostEntry<hostfn::Point, NoDrawing::kRefuses>},
      {"function Line(x1:double, y1:double, x2:double, y2:double):integer", HostEntry<hostfn::Line, NoDrawing::kRefuses>},
      {"function Circle(x:double, y:double, r:double):integer", HostEntry<hostfn::Circle, NoDrawing::kRefuses>},
      {"function Arc(x:double, y:double, r:double, sa:double, ea:double):integer", HostEntry<hostfn::Arc, NoDrawing::kRefuses>},
      {"function DimHorizon(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer",
       HostEntry<hostfn::DimHorizon, NoDrawing::kRefuses>},
      {"function DimVertical(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer",
       HostEntry<hostfn::DimVertical, NoDrawing::kRefuses>},
      {"function DimDistance(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer",
       HostEntry<hostfn::DimDistance, NoDrawing::kRefuses>},
      {"function Symbol(x:double, y:double, a:double, s:double, tx:string):integer", HostEntry<hostfn::Symbol, NoDrawing::kRefuses>},
      {"function Text(x:double, y:double, a:double, s:double, tx:string):integer", HostEntry<hostfn::Text, NoDrawing::kRefuses>},
      {"function ArrowText(ax:double, ay:double, tx:double, ty:double, tx:string):integer", HostEntry<hostfn::ArrowText, NoDrawing::kRefuses>},
      {"procedure Rotation(x:double, y:double, a:double)", HostEntry<hostfn::Rotation>},
      {"function GetScale:double", HostEntry<hostfn::GetScale, NoDrawing::kGivesZero>},
      {"function GetDimScale:double", HostEntry<hostfn::GetDimScale, NoDrawing::kGivesZero>},
      {"function GetDimParmA:double", HostEntry<hostfn::GetDimParmA>},
      {"function GetDimParmB:double", HostEntry<hostfn::GetDimParmB>},
      {"function GetDimParmC:double", HostEntry<hostfn::GetDimParmC>},
      {"function GetDimParmD:double", HostEntry<hostfn::GetDimParmD>},
      {"function GetDimParmE:double", HostEntry<hostfn::GetDimParmE>},
      {"function GetDimParmF:double", HostEntry<hostfn::GetDimParmF>},
      {"function GetLocalX:double", HostEntry<hostfn::GetLocalX, NoDrawing::kGivesZero>},
      {"function GetLocalY:double", HostEntry<hostfn::GetLocalY, NoDrawing::kGivesZero>},
      {"function Erase(id:integer):boolean", HostEntry<hostfn::Erase, NoDrawing::kGivesZero>},
      {"function EntityCount:integer", HostEntry<hostfn::EntityCount, NoDrawing::kGivesZero>},
      {"procedure Message(s:string)", HostEntry<hostfn::Message>},
      {"function MsgBox(s:string):boolean", HostEntry<hostfn::MsgBox>},
      {"function OkMsgBox(s:string):boolean", HostEntry<hostfn::OkMsgBox>},
      {"function InputInt(s:string, var i:integer):boolean", HostEntry<hostfn::InputInt>},
      {"function InputFloat(s:string, var v:double):boolean", HostEntry<hostfn::InputFloat>},
      {"function InputStr(s:string, var sv:string):boolean", HostEntry<hostfn::InputStr>},
      {"procedure DebInt(v:integer)", HostEntry<hostfn::DebInt>},
      {"procedure DebFloat(v:double)", HostEntry<hostfn::DebFloat>},
      {"procedure DebStr(v:string)", HostEntry<hostfn::DebStr>},
      {"function GetPos(var x:double, var y:double):boolean", HostEntry<hostfn::GetPos>},
      {"function GetReal(var v:double):boolean", HostEntry<hostfn::GetReal>},
      {"procedure GetMousePos(var x:double, var y:double)", HostEntry<hostfn::GetMousePos>},
      {"function Hit(var ty:integer, var d1:double, var d2:double, var d3:double, var d4:double, var "
       "d5:double):integer",
       HostEntry<hostfn::Hit>},
      {"function GetLineInfo(var x1:double, var y1:double, var x2:double, var y2:double):integer",
       HostEntry<hostfn::GetLineInfo>},
      {"function GetArcInfo(var x:double, var y:double, var r:double, var sa:double, var ea:double):integer",
       HostEntry<hostfn::GetArcInfo>},
      {"function ContSeek(var length:integer):integer", HostEntry<hostfn::ContSeek>},
      {"function ContInfo(No:integer, var EType:integer, var v1:double, var v2:double, var v3:double, var v4:double, "
       "var v5:double):integer",
       HostEntry<hostfn::ContInfo>},
      {"function GetSysLineType:integer", HostEntry<hostfn::GetSysLineType>},
      {"function GetSysLineWidth:integer", HostEntry<hostfn::GetSysLineWidth>},
      {"function GetSysPenNo:integer", HostEntry<hostfn::GetSysPenNo>},
      {"function GetLineType(id:integer):integer", HostEntry<hostfn::GetLineType, NoDrawing::kGivesZero>},
      {"function GetLineWidth(id:integer):integer", HostEntry<hostfn::GetLineWidth, NoDrawing::kGivesZero>},
      {"function GetPenNo(id:integer):integer", HostEntry<hostfn::GetPenNo, NoDrawing::kGivesZero>},
      {"procedure SetLineType(id:integer; lt:integer)", HostEntry<hostfn::SetLineType, NoDrawing::kGivesZero>},
      {"procedure SetLineWidth(id:integer; w:integer)", HostEntry<hostfn::SetLineWidth, NoDrawing::kGivesZero>},
      {"procedure SetPenNo(id:integer; pen:integer)", HostEntry<hostfn::SetPenNo, NoDrawing::kGivesZero>},
      {"function GetMax:integer", HostEntry<hostfn::GetMax, NoDrawing::kGivesZero>},
      {"procedure Hot(id:integer)", HostEntry<hostfn::Hot, NoDrawing::kGivesZero>},
      {"procedure SetTrap(id:integer)", HostEntry<hostfn::SetTrap, NoDrawing::kGivesZero>},
      {"function FindFirst:integer", HostEntry<hostfn::FindFirst, NoDrawing::kRefuses>},
      {"function FindNext:integer", HostEntry<hostfn::FindNext, NoDrawing::kRefuses>},
      {"function FindTrapFirst:integer", HostEntry<hostfn::FindTrapFirst, NoDrawing::kRefuses>},
      {"function FindTrapNext:integer", HostEntry<hostfn::FindTrapNext, NoDrawing::kRefuses>},
      {"function GetEntitie(id:integer, var EType:integer, var LineType:integer, var LineColor:integer, var "
       "LineWidth:integer, var v1:double, var v2:double, var v3:double, var v4:double, var v5:double):boolean",
       HostEntry<hostfn::GetEntitie, NoDrawing::kGivesZero>},
      {"function GetPageLayer(id:integer, var Page:integer, var Layer:integer):boolean", HostEntry<hostfn::GetPageLayer, NoDrawing::kGivesZero>},
      {"function GetPageName:string", HostEntry<hostfn::GetPageName, NoDrawing::kGivesZero>},
      {"function GetLayerName:string", HostEntry<hostfn::GetLayerName, NoDrawing::kGivesZero>},
      {"function SetEntitie(id:integer, LineType:integer, LineColor:integer, LineWidth:integer, v1:double, v2:double, "
       "v3:double, v4:double, v5:double):boolean",
       HostEntry<hostfn::SetEntitie, NoDrawing::kGivesZero>},
      {"function SetAttrib(id:integer, LineType:integer, LineColor:integer, LineWidth:integer):boolean",
       HostEntry<hostfn::SetAttrib, NoDrawing::kGivesZero>},
      {"function GetText(id:integer):string", HostEntry<hostfn::GetText, NoDrawing::kGivesZero>},
      {"function PutText(id:integer, s:string):boolean", HostEntry<hostfn::PutText, NoDrawing::kGivesZero>},
      {"function PutTextSize(id:integer, size:double):boolean", HostEntry<hostfn::PutTextSize, NoDrawing::kGivesZero>},
      {"function ScanHole(sort:integer):integer", HostEntry<hostfn::ScanHole, NoDrawing::kGivesZero>},
      {"procedure HoleInfo(i:integer, var x:double, var y:double, var r:double)", HostEntry<hostfn::HoleInfo>},
      {"procedure InitDlg", HostEntry<hostfn::InitDlg>},
      {"function ShowDlg(width:integer, height:integer, caption:string):boolean", HostEntry<hostfn::ShowDlg>},
      {"procedure AddLabel(left:integer, top:integer, width:integer, height:integer, text:string)",
       HostEntry<hostfn::AddLabel>},
      {"procedure AddEdit(no:integer, left:integer, top:integer, width:integer, height:integer, ini:string)",
       HostEntry<hostfn::AddEdit>},
      {"function GetDlgText(no:integer):string", HostEntry<hostfn::GetDlgText>},
      {"procedure AddCheckBox(no:integer, left:integer, top:integer, checked:boolean, text:string)",
       HostEntry<hostfn::AddCheckBox>},
      {"function CheckBoxChecked(no:integer):boolean", HostEntry<hostfn::CheckBoxChecked>},
      {"procedure AddImage(left:integer, top:integer, fname:string)", HostEntry<hostfn::AddImage>},
  };
  return table;
}

ScriptHost::ScriptHost() : engine_(std::make_unique<script::TScPasScript>(this)) {
  engine_->OnRunLine = [](void* id, script::TScPasScript*, int) { return Of(id).RunLine(); };
  // RunLine changes nothing of the script but by pumping (RunLine says so).
  engine_->RunLineKeepsValues = true;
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

// The absolute path with every link followed, one component at a time:
// also a link whose target does not exist yet (a write through it would
// create that target) and links inside a link's target. ".." is taken after
// the links before it, as the file system does. Empty for a loop of links
// or a link that cannot be read: such a path lies inside no folder.
fs::path ResolvedPath(const fs::path& given) {
  std::error_code ec;
  const fs::path abs = fs::absolute(given, ec);
  if (ec) return {};
  std::vector<fs::path> pending;  // components still to walk, the next one last
  const fs::path rel = abs.relative_path();
  for (const fs::path& part : rel) pending.push_back(part);
  std::reverse(pending.begin(), pending.end());
  fs::path done = abs.root_path();
  int links = 0;
  while (!pending.empty()) {
    const fs::path part = pending.back();
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (done != done.root_path()) done = done.parent_path();
      continue;
    }
    const fs::path next = done / part;
    if (!fs::is_symlink(fs::symlink_status(next, ec))) {
      done = next;
      continue;
    }
    if (++links > 40) return {};
    const fs::path target = fs::read_symlink(next, ec);
    if (ec || target.empty()) return {};
    const fs::path rel = target.relative_path();
    std::vector<fs::path> parts(rel.begin(), rel.end());
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.push_back(*it);
    if (target.is_absolute()) done = target.root_path();
  }
  return done;
}

fs::path RealPath(const std::string& cp932) { return ResolvedPath(fs::path(platform::ResolvePath(cp932))); }

int EndWithMessage(script::TScPasScript* engine, int id, const char* fallbackUtf8, const std::string& path) {
  engine->RunError2(engine, script::kErrCustom, GetLangText(id, platform::Jp(fallbackUtf8)) + ": " + path);
  return script::kErrCustom;
}

}  // namespace

std::vector<std::string> ScriptHost::AllowedFolders() {
  const SettingsState& s = Settings();
  return {s.Ro7Folder, s.DxfFolder, s.NcFolder, UserPath("Script")};
}

std::optional<std::string> ScriptHost::AllowedPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  for (const std::string& folder : AllowedFolders())
    if (auto joined = PathInFolder(path, folder)) return joined;
  return std::nullopt;
}

std::optional<std::string> ScriptHost::PathInFolder(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return std::nullopt;
  const fs::path target = RealPath(path);
  const fs::path real = RealPath(folder);
  if (target.empty() || real.empty()) return std::nullopt;
  const fs::path rel = target.lexically_relative(real);
  if (rel.empty() || rel == "." || rel.is_absolute() || *rel.begin() == "..") return std::nullopt;
  // Joined to the folder as configured, with the links below it resolved:
  // what is written or read is the file the check looked at.
  return platform::PathInsideFolder(folder, platform::FromNativePath(rel.generic_string()));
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

std::string ScriptHost::InScriptFolder(const std::string& path) {
  if (path.empty()) return path;
  // Names are taken as given, with no shell's expansion: "~tmp.nc" is a
  // name like any other, of the Script folder.
  const bool full = path[0] == '/' || path[0] == '\\' ||
                    (path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'));
  return full ? path : UserPath("Script/") + path;
}

int ScriptHost::EndWithWriteFailure(script::TScPasScript* engine, const std::string& path, int error) {
  const std::string reason = SaveFailureReason(error);
  engine->RunError2(engine, script::kErrCustom,
                    GetLangText(0x1A2090, platform::Jp("ファイルに書き込めません")) + ": " +
                        platform::FromNativePath(platform::ToNativePath(path)) +
                        (reason.empty() ? std::string() : " " + reason));
  return script::kErrCustom;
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
  if (pacer_) pacer_->Lower();
  if (pacer_ && pacer_->TakeDue()) {
    Pump();
    // A message may have run script code (a form's event).
    engine_->ValuesMayHaveChanged();
    stopCheckDue_ = true;
  }
  if (stopAsked_) return script::kStopCode;
  if (stopCheckDue_) {
    // The active window and its input word change only while messages are
    // pumped or a SYSTEM function runs: looked at once after each.
    if (StopRequested()) return script::kStopCode;
    stopCheckDue_ = false;
  }
  return 0;
}

void ScriptHost::Stop() {
  if (TMDIChild* w = Window()) w->InputState = script::kStopCode;
  // Also without a drawing window (or after the user activated another
  // one) the run ends at its next statement.
  if (running_) stopAsked_ = true;
  if (pacer_) pacer_->Raise();
}

void ScriptHost::RotatePoint(double x, double y, double& rx, double& ry) const {
  const double dx = x - RotX, dy = y - RotY;
  const double c = std::cos(RotAngle), s = std::sin(RotAngle);
  rx = c * dx - s * dy + RotX;
  ry = s * dx + c * dy + RotY;
}

std::string ScriptHost::ErrorPlace(std::string_view text, std::size_t pos) {
  pos = std::min(pos, text.size());
  long line = 1;
  long column = 1;
  for (std::size_t i = 0; i < pos; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
      continue;
    }
    if (c == '\r') continue;
    // A double-byte character is one column.
    if (platform::IsLeadByte(c) && i + 1 < pos) ++i;
    ++column;
  }
  return std::to_string(line) + GetLangText(0xF11700, platform::Jp("行")) + " " + std::to_string(column) +
         GetLangText(0xF11710, platform::Jp("列"));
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
  stopCheckDue_ = true;
  if (engine_->GetErrorCode() == 0) {
    pacer_ = std::make_unique<script::TRunPacer>(kPumpIntervalMs);
    // The first statement looks at the window's input word.
    pacer_->Raise();
    engine_->RunLineWanted = &pacer_->Wanted();
    try {
      engine_->RunScript();
    } catch (const std::exception&) {
      AbnormalEnd = true;
    }
    engine_->RunLineWanted = nullptr;
    pacer_.reset();
  }
  running_ = false;
  stopAsked_ = false;
  TMDIChild* w = Window();
  if (w && w->InputState == -1) w->InputState = 0;
  if (DrawingChanged && w) w->EndUndoStep();
  ErrorCode = engine_->GetErrorCode();
  ErrorPos = engine_->GetErrorPos();
  ErrorText = script::TScPasScript::ErrorToString(ErrorCode, engine_->GetErrorString());
  if (ErrorCode == script::kErrOutOfMemory) {
    // Which of the run's limits was reached.
    if (engine_->GetErrorString() == script::TScPasScript::kStringLimitParam)
      ErrorText = GetLangText(0xF11720, ErrorText);
    else if (engine_->GetErrorString() == script::TScPasScript::kListLimitParam)
      ErrorText = GetLangText(0xF11730, ErrorText);
  } else if (ErrorCode == 22) {
    // What is wrong with a call's arguments.
    const std::string& param = engine_->GetErrorString();
    if (param == script::TScPasScript::kVarArgumentParam) ErrorText = GetLangText(0xF13740, ErrorText);
    else if (param == script::TScPasScript::kConstArgumentParam) ErrorText = GetLangText(0xF13750, ErrorText);
    else if (param == script::TScPasScript::kTooManyArgumentsParam) ErrorText = GetLangText(0xF13760, ErrorText);
    else if (param == script::TScPasScript::kTooFewArgumentsParam) ErrorText = GetLangText(0xF13770, ErrorText);
  }
  if (ErrorCode != 0 && ErrorCode != script::kStopCode && ErrorPos >= 0 && !ErrorText.empty())
    ErrorText += " (" + ErrorPlace(text, static_cast<std::size_t>(ErrorPos)) + ")";
  engine_->Cleanup();
  return ErrorCode;
}

}  // namespace qz
