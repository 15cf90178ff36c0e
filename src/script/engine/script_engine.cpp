// Engine object: lifetime, errors and their texts, registration, resources,
// attached units and cleanup.
#include "script/engine/script_engine.h"
#include "script/engine/script_pinned_values.h"

#include <algorithm>
#include <limits>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_SCRIPT_ASAN_HEAP 1
#endif
#endif
#if !defined(QZ_SCRIPT_ASAN_HEAP) && defined(__SANITIZE_ADDRESS__)
#define QZ_SCRIPT_ASAN_HEAP 1
#endif
#if QZ_SCRIPT_ASAN_HEAP
#include <sanitizer/allocator_interface.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/text_cp932.h"

namespace qz::script {

namespace {
// Statements between two looks at the heap during a run.
constexpr std::uint64_t kHeapCheckSteps = 4096;
}  // namespace

TScPasScript::TScPasScript(void* id) : Id(id) { Types = new TTypeManager; }

TScPasScript::~TScPasScript() {
  ClearCallFrames();
  Cleanup();
  VM_Clear(Variables);
  PM_Clear(Procedures);
  delete Types;
}

void TScPasScript::FreeTypes() {
  ClearCallFrames();  // their values are of these types
  delete Types;
  Types = new TTypeManager;
  tByte = tChar = tLongInt = tString = tExtended = tBoolean = tVar = tArray = tObject = tResource = nullptr;
}

// ---- Errors -----------------------------------------------------------------

void TScPasScript::RunError2(TScPasScript* source, int code, std::string_view param) {
  if (code == 0) {
    ClearError();
    return;
  }
  if (Error.ErrorCode != 0) return;
  if (!source) source = this;
  Error.ErrorCode = static_cast<std::int16_t>(code);
  Error.ErrorPos = source->Parser.GetCurrTokenPos();
  Error.ErrorParam = std::string(param);
  Error.ErrorModule = source->ModuleName;
}

void TScPasScript::RecordErrorAt(TScPascalParser& p, int code, std::string_view param) {
  if (Error.ErrorCode != 0) return;
  Error.ErrorCode = static_cast<std::int16_t>(code);
  Error.ErrorPos = p.GetCurrTokenPos();
  Error.ErrorParam = std::string(param);
  Error.ErrorModule = ModuleName;
}

std::string TScPasScript::ErrorToString(int code, std::string_view param) {
  using platform::Jp;
  switch (static_cast<std::int16_t>(code)) {
    case 0: return Jp("正常終了");
    case 1: return Jp("読込不可プロパティ");
    case 2: return Jp("書込不可プロパティ");
    case 3: return param.empty() ? Jp("未定義の識別子") : Jp("未定義の識別子: ") + std::string(param);
    case 4: return Jp("未定義の識別子");
    case 5: return Jp("; が必要です");
    case 6: return Jp("Begin が必要です");
    case 7: return Jp("識別子の重複");
    case 8: return Jp("予期せぬファイルの終り");
    case 9: return Jp(": が必要です");
    case 10: return Jp("シンタックスエラー");
    case 11: return Jp("不正な文字列");
    case 12: return Jp("ステートメントにおけるエラー");
    case 13: return Jp("割り当方が不正です");
    case 14: return Jp("タイプが違います");
    case 15: return Jp("演算子が不正です");
    case 16: return Jp("括弧が開いています");
    case 17: return Jp("括弧が閉じ過ぎています");
    case 18: return Jp("定数には代入できません");
    case 19: return Jp(", が必要です");
    case 20: return Jp("then が必要です");
    case 21: return Jp("スコープが範囲外です");
    case 22:
      if (param == kVarArgumentParam) return Jp("パラメータが不正です: var パラメータには変数しか渡せません");
      if (param == kConstArgumentParam) return Jp("パラメータが不正です: const パラメータには変数しか渡せません");
      if (param == kTooManyArgumentsParam) return Jp("パラメータが不正です: 引数が多すぎます");
      if (param == kTooFewArgumentsParam) return Jp("パラメータが不正です: 引数が足りません");
      return Jp("パラメータが不正です");
    case 23: return Jp("to が必要です");
    case 24: return Jp("do が必要です");
    case 25: return Jp("of が必要です");
    case 26: return Jp("end が必要です");
    case 27: return Jp("Begin..End が開いています");
    case 28: return Jp("Begin..End が閉じ過ぎています");
    case 29: return Jp("定数の宣言が必要です");
    case 30: return Jp("is が必要です");
    case 31: return Jp("Integer が必要です");
    case 32: return Jp(") が必要です");
    case 33: return Jp("until が必要です");
    case 34: return Jp("宣言されていないクラスです");
    case 35: return Jp("クラスの種類が違います");
    case 36: return Jp("override が不可能です");
    case 37: return Jp("フォワード宣言が不正です") + std::string(param);
    case 38: return Jp("コンストラクタが必要です");
    case 39: return Jp("継承元が宣言されていません");
    case 40: return Jp("アクセス不可能なプロパティです");
    case 41: return Jp("オブジェクトが必要です");
    case 42: return Jp("不正なコメント");
    case 43: return Jp("不正な文字");
    case 44: return Jp("except が必要です");
    case 45: return Jp("文字列が必要です");
    case kErrUnitNotFound: return Jp("ユニットは見つけられません");
    case kErrNotCreated: return Jp("クラスの初期化が必要です");
    case kErrOutOfRange: return Jp("範囲外です");
    case kErrDivByZero: return Jp("零での除算が発生します");
    case kErrNotSupported: return Jp("コマンドはサポートされません");
    case kErrExit: return std::string();
    case kErrFreed: return Jp("既に解放されたクラスです");
    case kErrAssignClass: return Jp("クラスへの割り当てが出来ません");
    case kErrVariantNil: return Jp("variantがnilです");
    case kErrCustom: return std::string(param);
    case kErrOutOfMemory:
      if (param == kStringLimitParam) return Jp("文字列が上限の 16 MiB を超えます");
      if (param == kListLimitParam) return Jp("配列・リストが上限の 1,048,576 項目を超えます");
      return Jp("メモリー不足");
    default: return std::string();
  }
}

// ---- Registration -----------------------------------------------------------

TProcedure* TScPasScript::AddFunction(TRegisteredProc handler, std::string_view declaration, void* payload) {
  TScPascalParser p;
  TSCParserError perr;
  if (!p.SetText(declaration, perr)) return nullptr;
  const bool isFunction = p.CurrTokenID() != CSTII_procedure;
  p.Next();
  std::string name = p.GetToken();
  if (name.empty()) return nullptr;
  p.Next();
  std::string params;
  if (p.CurrTokenID() == CSTI_OpenRound) {
    p.Next();
    do {
      int mode = 0;
      if (p.CurrTokenID() == CSTII_var) {
        mode = 1;
        p.Next();
      } else if (p.CurrTokenID() == CSTII_const) {
        mode = 2;
        p.Next();
      }
      std::vector<std::string> names;
      for (;;) {
        if (p.CurrTokenID() != CSTI_Identifier) return nullptr;
        names.push_back(p.GetToken());
        p.Next();
        if (p.CurrTokenID() == CSTI_Comma) {
          p.Next();
          continue;
        }
        if (p.CurrTokenID() != CSTI_Colon) return nullptr;
        p.Next();
        break;
      }
      TTypeRec* t = ReadType(p, false, "");
      for (const std::string& n : names) AppendDeclParam(params, mode, n, t ? t->Handle : 0);
      if (p.CurrTokenID() == CSTI_EOF) return nullptr;
      if (p.CurrTokenID() != CSTI_CloseRound) p.Next();
    } while (p.CurrTokenID() != CSTI_CloseRound);
    p.Next();
  }
  TTypeRec* result = nullptr;
  if (isFunction) {
    p.Next();
    result = ReadType(p, false, "");
  }
  std::string decl = mi2s(static_cast<std::uint32_t>(result ? result->Handle : 0)) + params;
  return PM_AddExt(Procedures, this, name, std::move(decl), nullptr, payload, std::move(handler));
}

TProcedure* TScPasScript::AddClassFunction(TRegisteredProc method, void* object, std::string_view declaration,
                                           void* payload) {
  TProcedure* p = AddFunction(std::move(method), declaration, payload);
  if (p) {
    p->Mode = 2;
    p->HandlerObject = object;
  }
  return p;
}

bool TScPasScript::RemoveFunction(TProcedure* proc) {
  for (std::size_t i = Procedures.size(); i-- > 0;)
    if (Procedures[i] == proc) {
      // The list owns the procedures it holds (PM_Clear deletes them); a
      // removed one is the caller's from here on, as the caller may still
      // hold it (to add it again or release it itself).
      Procedures.erase(Procedures.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  return false;
}

TProcedure* TScPasScript::GetFunction(std::string_view name) {
  std::string upper = FastUpperCase(name);
  std::size_t dot = upper.find('.');
  if (dot == std::string::npos) {
    int i = PM_Find(Procedures, upper);
    return i < 0 ? nullptr : Procedures[i];
  }
  TTypeRec* t = GetTypeLink(Types->Get(upper.substr(0, dot)));
  if (!t || t->Kind != vkClass) return nullptr;
  TProcedure* out = nullptr;
  if (!GetClassProcedure(nullptr, t->Class, upper.substr(dot + 1), false, out)) return nullptr;
  return out;
}

TScVariant* TScPasScript::AddVariable(std::string_view name, std::string_view typeText, bool readOnly) {
  TScPascalParser p;
  TSCParserError perr;
  if (!p.SetText(typeText, perr)) return nullptr;
  TTypeRec* t = ReadType(p, false, "");
  if (!t) {
    ClearError();
    return nullptr;
  }
  TScVariant* v = NewValue(t);
  if (readOnly) v->Flags |= 1;
  return VM_Add(Variables, v, FastUpperCase(name));
}

TScVariant* TScPasScript::GetVariable(std::string_view name) {
  int i = VM_Find(Variables, FastUpperCase(name));
  return i < 0 ? nullptr : Variables[i].Value;
}

TTypeRec* TScPasScript::AddType(std::string_view name, std::string_view text) {
  TScPascalParser p;
  TSCParserError perr;
  if (!p.SetText(text, perr)) return nullptr;
  const std::int16_t before = Error.ErrorCode;
  TTypeRec* t = ReadType(p, true, FastUpperCase(name));
  if (!t && before == 0) ClearError();
  return t;
}

TTypeRec* TScPasScript::AddTypeEx(std::string_view name) {
  return Types->AddNew(FastUpperCase(name), vkVarRef);
}

TTypeRec* TScPasScript::AddClass(std::string_view name, std::string_view text, TRegisteredProc handler) {
  TTypeRec* t = AddType(name, text);
  if (!t || t->Kind != vkClass) return t;
  for (TProcedure* m : t->Class->Methods) {
    m->Mode = 1;
    m->Handler = handler;
  }
  return t;
}

TTypeRec* TScPasScript::GetType(std::string_view name) { return GetTypeLink(Types->Get(FastUpperCase(name))); }

void TScPasScript::AddStandard() {
  tByte = Types->Add("BYTE", vkByte);
  Types->Add("SHORTINT", vkShortInt);
  tChar = Types->Add("CHAR", vkChar);
  Types->Add("WORD", vkWord);
  Types->Add("SMALLINT", vkSmallInt);
  Types->Add("CARDINAL", vkCardinal);
  tLongInt = Types->Add("LONGINT", vkLongInt);
  Types->Add("INTEGER", vkAlias, tLongInt);
  tString = Types->Add("STRING", vkString);
  Types->Add("REAL", vkReal);
  Types->Add("SINGLE", vkSingle);
  Types->Add("DOUBLE", vkDouble);
  tExtended = Types->Add("EXTENDED", vkExtended);
  Types->Add("COMP", vkComp);
  tBoolean = Types->Add("BOOLEAN", vkBoolean);
  tResource = Types->Add("RESOURCEPOINTER", vkResourcePointer);
  tArray = Types->Add("!ARRAY", vkArray);
  tVar = Types->Add("!VAR", vkVarRef);
  tObject = Types->AddNew("TOBJECT", vkClass);
  tObject->Class = new TSCSClassType;
  tObject->Class->Type = tObject;
  struct Method {
    const char* Text;
    std::uint16_t Flags;
  };
  static constexpr Method kMethods[] = {
      {"procedure Create", 0x42},
      {"procedure Destroy", 0x92},
      {"procedure Free", 0x02},
      {"function ClassNameIs(ftype: string): Boolean", 0x02},
      {"function ClassName: String", 0x02},
      {"function GetAncestors: string", 0x02},
  };
  for (const Method& m : kMethods) {
    TProcedure* p = AddFunction(StdObjectProc, m.Text, nullptr);
    if (!p) continue;
    p->Name = "!" + p->Name;
    p->Hash = MKHash(p->Name);
    p->ClassType = tObject->Class;
    p->Flags = m.Flags;
    tObject->Class->Methods.push_back(p);
  }
  ProceduresRenamed();
}

// ---- Values for hosts ---------------------------------------------------------

TScVariant* TScPasScript::CreateInteger(std::int32_t n) {
  TScVariant* v = NewValue(tLongInt);
  if (v) SetInteger(v, n);
  return v;
}
TScVariant* TScPasScript::CreateReal(long double x) {
  TScVariant* v = NewValue(tExtended);
  if (v) SetReal(v, x);
  return v;
}
TScVariant* TScPasScript::CreateString(std::string_view s) {
  TScVariant* v = NewValue(tString);
  if (v) SetString(v, s);
  return v;
}
TScVariant* TScPasScript::CreateBool(bool b) {
  TScVariant* v = NewValue(tBoolean);
  if (v) SetBoolean(v, b);
  return v;
}
TScVariant* TScPasScript::CreateVarType(TScVariant* v) {
  TScVariant* r = NewValue(tVar);
  if (r) r->Ref1 = GetVarLink(v);
  return r;
}

TScVariant* TScPasScript::CopyVariant(TScVariant* v) {
  if (!v) return nullptr;
  TScVariant* src = GetVarLink(v);
  if (KindOf(src) == vkPropertyRef) return GetProperty(src);
  if (KindOf(src) == vkVarRef) {  // an unbound reference copies as itself
    TScVariant* r = NewValue(tVar);
    return r;
  }
  TScVariant* r = NewValue(src->VType);
  if (!r) return nullptr;
  if (!Perform(r, src, PtSet)) {
    DestroyCajVariant(r);
    return nullptr;
  }
  return r;
}

// ---- Resources ----------------------------------------------------------------

void TScPasScript::AddResource(TResourceFree freeProc, void* data) { Resources.push_back({data, freeProc}); }

void* TScPasScript::FindResource(TResourceFree freeProc) const {
  for (std::size_t i = Resources.size(); i-- > 0;)
    if (Resources[i].FreeProc == freeProc) return Resources[i].Data;
  return nullptr;
}

bool TScPasScript::IsValidResource(TResourceFree freeProc, void* data) const {
  for (const TResourceEntry& e : Resources)
    if (e.FreeProc == freeProc && e.Data == data) return true;
  return false;
}

void TScPasScript::RemoveResource(void* data) {
  for (std::size_t i = Resources.size(); i-- > 0;)
    if (Resources[i].Data == data) {
      Resources.erase(Resources.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

// ---- Units and introspection ----------------------------------------------------

bool TScPasScript::Attach2(TScPasScript* unit, bool own) {
  if (!unit || unit == this || unit->MainOffset < 0 || !unit->IsUnit) return false;
  for (TScPasScript* a : Attached)
    if (a->ModuleName == unit->ModuleName) return false;
  unit->OwnedByAttacher = own;
  for (TTypeRec* t : unit->Types->Types())
    if (!t->Ident.empty()) Types->Add(t->Ident, vkAlias, t);
  for (TSCNamedVariable& v : unit->Variables)
    if (VM_Find(Variables, v.Name) < 0) {
      TScVariant* r = NewValue(tVar);
      r->Ref1 = v.Value;
      VM_Add(Variables, r, v.Name);
    }
  for (TProcedure* p : unit->Procedures) {
    TProcedure* q = PM_AddInt(Procedures, p->Owner, p->Name, p->Decl, p->ClassType, p->Payload, p->Entry);
    q->Flags = p->Flags;
    q->Mode = p->Mode == 0 ? 0 : p->Mode;
    q->Handler = p->Handler;
    q->HandlerObject = p->HandlerObject;
  }
  Attached.push_back(unit);
  return true;
}

TProcedure* TScPasScript::PopProcStack() {
  if (ProcStack.empty()) return nullptr;
  TProcedure* p = ProcStack.back();
  ProcStack.pop_back();
  return p;
}

TProcedure* TScPasScript::GetInheritedProc(TProcedure* proc) const {
  if (!proc || !proc->ClassType) return nullptr;
  for (TSCSClassType* c = proc->ClassType->Inherits; c; c = c->Inherits)
    for (TProcedure* m : c->Methods)
      if (m->Hash == proc->Hash && m->Name == proc->Name) return m;
  return nullptr;
}

std::size_t TScPasScript::HeapInUse() {
#if QZ_SCRIPT_ASAN_HEAP
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#else
  return 0;
#endif
}

void TScPasScript::StartMemoryWatch() {
  heapBase_ = MemoryLimit ? HeapInUse() : 0;
  nextHeapCheck_ = kHeapCheckSteps;
  Pace();
}

bool TScPasScript::MemoryExhausted(std::size_t more) {
  if (MemoryLimit == 0) return false;
  const std::size_t now = HeapInUse();
  const std::size_t grown = now > heapBase_ ? now - heapBase_ : 0;
  if (more < MemoryLimit && grown <= MemoryLimit - more) return false;
  RunError(this, kErrOutOfMemory);
  return true;
}

void TScPasScript::Pace() {
  std::uint64_t until = std::numeric_limits<std::uint64_t>::max();
  if (stepLimit_ != 0 && stepLimit_ < until) until = stepLimit_ + 1;
  if (MemoryLimit != 0 && nextHeapCheck_ < until) until = nextHeapCheck_;
  if (OnRunLine && !RunLineWanted) until = 0;
  quietUntil_ = until;
  lookWanted_ = OnRunLine && RunLineWanted ? RunLineWanted : &neverWanted_;
}

bool TScPasScript::ExecRunLineCounted() {
  struct PaceAfter {
    TScPasScript& e;
    ~PaceAfter() { e.Pace(); }
  } paceAfter{*this};
  // The heap is looked at every few thousand statements; values that grow
  // by large steps ask before they grow (MemoryExhausted with their size).
  if (MemoryLimit != 0 && steps_ >= nextHeapCheck_) {
    nextHeapCheck_ = steps_ + kHeapCheckSteps;
    if (MemoryExhausted()) return true;
  }
  if (stopRequested_.load(std::memory_order_relaxed)) {
    RunError(this, kStopCode);
    return true;
  }
  if (stepLimit_ != 0 && steps_ > stepLimit_) {
    RunError(this, kErrOutOfMemory);
    return true;
  }
  if (!OnRunLine) return false;
  if (RunLineWanted && !RunLineWanted->load(std::memory_order_relaxed)) return false;
  // A code the hook gave while a statement was skipped stays recorded until
  // the next statement ends the run: the hook is not asked again, as its 0
  // would clear it and the run would go on from the skipped statement.
  if (Error.ErrorCode != 0) return true;
  if (!RunLineKeepsValues) Touched();  // the host may change variables
  // The hook's answer recorded, 0 clearing the error state (only made
  // anew when there is something to clear).
  const int code = OnRunLine(Id, this, Parser.GetCurrTokenPos());
  if (code != 0 || Error.ErrorCode != 0 || Error.ErrorPos != -1 || !Error.ErrorParam.empty() ||
      !Error.ErrorModule.empty())
    RunError(this, code);
  return Error.ErrorCode != 0;
}

bool TScPasScript::SetArrayLength(TScVariant* arr, int n) {
  arr = GetVarLink(arr);
  if (KindOf(arr) != vkArray || !arr->List()) return false;
  if (n < 0) n = 0;
  TScValueList& l = *arr->List();
  while (static_cast<int>(l.size()) > n) {
    DropValue(l.back());
    l.pop_back();
  }
  if (static_cast<int>(l.size()) < n) {
    TTypeRec* et = arr->VType->ExtType;
    l.reserve(static_cast<std::size_t>(n));
    MakeValues(et ? et : tVar, Types, static_cast<std::size_t>(n) - l.size(), l);
  }
  return true;
}

// ---- Cleanup ---------------------------------------------------------------------

void TScPasScript::Cleanup() {
  SettleSetAsideValues();
  LastException.ErrorCode = 0;
  BeginNesting = 0;
  VM_Clear(Variables);
  while (!Resources.empty()) {
    TResourceEntry e = Resources.back();
    Resources.pop_back();
    if (e.FreeProc) e.FreeProc(Id, e.Data);
  }
  for (TCreatedClass* o : CreatedObjects) {
    if (!o->Freed) VM_Clear(o->Vars);
    delete o;
  }
  CreatedObjects.clear();
  FreeTypes();
  for (TScPasScript* a : Attached)
    if (a->OwnedByAttacher) delete a;
  Attached.clear();
}

void TScPasScript::SetPData(std::string_view image) {
  if (!Parser.SetData(image)) {
    ClearError();
    RunError2(this, kErrCustom, "Could not load PData");
    return;
  }
  LoadData();
}

}  // namespace qz::script
