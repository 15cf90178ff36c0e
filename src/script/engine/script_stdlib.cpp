// Built-in functions: the TObject methods, the exception functions and the
// standard library of string, ordinal, array and arithmetic functions.
#include <charconv>
#include <cmath>
#include <cstring>

#include "script/engine/script_engine.h"
#include "script/engine/script_pinned_values.h"
#include "platform/text_cp932.h"
#include "script/engine/script_text.h"

namespace qz::script {

namespace {

TScVariant* Param(TVariableList* params, int i) { return VM_Get2(*params, i); }

// A whole number as the Longint a function returns: false for one outside
// the Longint range (or no number at all), which the caller reports as out
// of range rather than cutting it to 32 bits.
bool LongintOf(long double whole, std::int32_t& out) {
  if (!(whole >= -2147483648.0L && whole <= 2147483647.0L)) return false;
  out = static_cast<std::int32_t>(whole);
  return true;
}

int CharCodeOf(TScVariant* v) {
  if (KindOf(v) == vkString) return v->Str.size() == 1 ? static_cast<unsigned char>(v->Str[0]) : -1;
  return v ? v->N.u8 : -1;
}

TCreatedClass* SelfObject(TVariableList* params) {
  TScVariant* self = Param(params, 0);
  return KindOf(self) == vkClass ? static_cast<TCreatedClass*>(self->Ref1) : nullptr;
}

int StdLibProc(TScPasScript* e, void*, TProcedure* proc, TVariableList* params, TScVariant* res) {
  const std::string& n = proc->Name;
  auto str = [&](int i) { return GetString(Param(params, i)); };
  auto num = [&](int i) { return GetInteger(Param(params, i)); };
  auto real = [&](int i) { return GetReal(Param(params, i)); };
  auto setOrdinal = [&](TTypeRec* t, std::int32_t value) {
    ChangeType(res, t, e->Types);
    res->N.i32 = value;
  };
  if (n == "STRGET") {
    const std::string& s = GetVarLink(Param(params, 0))->Str;
    const std::int32_t i = num(1);
    if (i < 1 || static_cast<std::size_t>(i) > s.size()) return kErrOutOfRange;
    res->N.u8 = static_cast<std::uint8_t>(s[static_cast<std::size_t>(i) - 1]);
    return 0;
  }
  if (n == "STRSET") {
    const int code = CharCodeOf(Param(params, 0));
    const std::int32_t i = num(1);
    TScVariant* s = Param(params, 2);
    if (KindOf(s) != vkString || i < 1 || static_cast<std::size_t>(i) > s->Str.size() || code < 0)
      return kErrOutOfRange;
    s->Str[static_cast<std::size_t>(i) - 1] = static_cast<char>(code);
    return 0;
  }
  if (n == "CHR") {
    res->N.u8 = static_cast<std::uint8_t>(num(0));
    return 0;
  }
  if (n == "STRTOINT") {
    std::int32_t v = 0;
    if (!StrToIntStrict(str(0), v)) {
      e->RunError2(e, kErrCustom, "'" + str(0) + "' " + platform::Jp("は整数ではありません"));
      return kErrCustom;
    }
    SetInteger(res, v);
    return 0;
  }
  if (n == "INTTOSTR") return SetString(res, std::to_string(num(0))), 0;
  if (n == "UPPERCASE") return SetString(res, FastUpperCase(str(0))), 0;
  if (n == "LOWERCASE") return SetString(res, FastLowerCase(str(0))), 0;
  if (n == "TRIM") {
    std::string s = str(0);
    std::size_t b = 0, end = s.size();
    while (b < end && s[b] == ' ') ++b;
    while (end > b && s[end - 1] == ' ') --end;
    SetString(res, s.substr(b, end - b));
    return 0;
  }
  if (n == "COPY") {
    SetString(res, CopyText(str(0), num(1), num(2)));
    return 0;
  }
  if (n == "LEFT") {
    SetString(res, CopyText(str(0), 1, num(1)));
    return 0;
  }
  if (n == "DELETE") {
    TScVariant* s = Param(params, 0);
    if (KindOf(s) == vkString) DeleteText(s->Str, num(1), num(2));
    return 0;
  }
  if (n == "INSERT") {
    TScVariant* s = Param(params, 1);
    if (KindOf(s) != vkString) return 0;
    const std::string add = str(0);
    if (s->Str.size() + add.size() > TScPasScript::kMaxStringBytes) return e->LimitReached(false);
    if (s->Str.size() + add.size() >= TScPasScript::kLargeValueBytes && e->MemoryExhausted(2 * (s->Str.size() + add.size())))
      return kErrOutOfMemory;
    InsertText(add, s->Str, num(2));
    return 0;
  }
  if (n == "POS") {
    const std::string a = str(0), b = str(1);
    const std::size_t p = a.empty() ? std::string::npos : b.find(a);
    SetInteger(res, p == std::string::npos ? 0 : static_cast<std::int32_t>(p + 1));
    return 0;
  }
  if (n == "LENGTH") return SetInteger(res, static_cast<std::int32_t>(str(0).size())), 0;
  if (n == "INT") {
    std::int32_t v = 0;
    if (!LongintOf(std::truncl(real(0) + 0.5L), v)) return kErrOutOfRange;
    return SetInteger(res, v), 0;
  }
  if (n == "FLOATTOSTR") return SetString(res, FloatToStrGeneral(real(0))), 0;
  if (n == "STRTOFLOAT") {
    long double v = 0;
    if (!StrToFloatStrict(str(0), v)) v = 0;
    SetReal(res, v);
    return 0;
  }
  if (n == "REPLICATE" || n == "STRINGOFCHAR") {
    const std::string s = str(0);
    const std::int32_t count = num(1);
    if (s.empty() || count <= 0) return SetString(res, ""), 0;
    if (static_cast<std::size_t>(count) > TScPasScript::kMaxStringBytes) return e->LimitReached(false);
    if (static_cast<std::size_t>(count) >= TScPasScript::kLargeValueBytes && e->MemoryExhausted(2 * static_cast<std::size_t>(count)))
      return kErrOutOfMemory;
    SetString(res, std::string(static_cast<std::size_t>(count), s[0]));
    return 0;
  }
  if (n == "VERSION") return SetString(res, "2.82"), 0;
  if (n == "SETLENGTH") {
    TScVariant* s = Param(params, 0);
    const std::int32_t len = num(1);
    if (KindOf(s) != vkString) return 0;
    if (len > 0 && static_cast<std::size_t>(len) > TScPasScript::kMaxStringBytes) return e->LimitReached(false);
    if (len > 0 && static_cast<std::size_t>(len) >= TScPasScript::kLargeValueBytes &&
        e->MemoryExhausted(static_cast<std::size_t>(len)))
      return kErrOutOfMemory;
    s->Str.resize(len > 0 ? static_cast<std::size_t>(len) : 0, ' ');
    return 0;
  }
  if (n == "ABS") return SetReal(res, std::fabs(real(0))), 0;
  if (n == "SQRT") return SetReal(res, std::sqrt(real(0))), 0;
  if (n == "PI") return SetReal(res, 3.1415926535897932385L), 0;
  if (n == "ROUND" || n == "TRUNC") {
    const long double x = real(0);
    std::int32_t v = 0;
    if (!LongintOf(n == "ROUND" ? std::nearbyintl(x) : std::truncl(x), v)) return kErrOutOfRange;
    return SetInteger(res, v), 0;
  }
  if (n == "GETTYPE") {
    TScVariant* v = Param(params, 0);
    const std::string name = v && v->VType ? v->VType->Ident : std::string();
    SetString(res, name.empty() ? "VAR" : name);
    return 0;
  }
  if (n == "ASSIGNED") {
    TScVariant* v = Param(params, 0);
    switch (KindOf(v)) {
      case vkClass: {
        auto* obj = static_cast<TCreatedClass*>(v->Ref1);
        SetBoolean(res, obj && !obj->Freed);
        return 0;
      }
      case vkClassRef:
      case vkProcPointer:
      case vkExtObject:
      case vkVariantHolder:
        SetBoolean(res, v->Ref1 != nullptr);
        return 0;
      default:
        return 14;
    }
  }
  if (n == "GETARRAYLENGTH") {
    TScVariant* a = Param(params, 0);
    SetInteger(res, KindOf(a) == vkArray ? static_cast<std::int32_t>(a->List()->size()) : 0);
    return 0;
  }
  if (n == "SETARRAYLENGTH") {
    const std::int32_t len = num(1);
    if (len > TScPasScript::kMaxArrayElements) return e->LimitReached(true);
    if (len > e->MaxArrayLength) return kErrOutOfMemory;
    if (len > 0 && e->MemoryExhausted(static_cast<std::size_t>(len) * (sizeof(TScVariant) + 16))) return kErrOutOfMemory;
    e->SetArrayLength(Param(params, 0), len);
    return 0;
  }
  if (n == "LOW" || n == "HIGH") {
    TScVariant* v = Param(params, 0);
    if (KindOf(v) == vkEnum) return setOrdinal(v->VType, n == "LOW" ? 0 : v->VType->EnumHigh), 0;
    if (KindOf(v) == vkArray)
      return setOrdinal(e->tLongInt, n == "LOW" ? 0 : static_cast<std::int32_t>(v->List()->size()) - 1), 0;
    return 14;
  }
  if (n == "PRED" || n == "SUCC") {
    TScVariant* v = Param(params, 0);
    if (KindOf(v) != vkEnum) return 14;
    const std::int32_t o = v->N.i32 + (n == "PRED" ? -1 : 1);
    if (o < 0 || o > v->VType->EnumHigh) return kErrOutOfRange;
    setOrdinal(v->VType, o);
    return 0;
  }
  if (n == "ORD") {
    TScVariant* v = Param(params, 0);
    const int k = KindOf(v);
    if (k == vkChar || k == vkString) {
      const int code = CharCodeOf(v);
      if (code < 0) return kErrOutOfRange;
      SetInteger(res, code);
      return 0;
    }
    if (k == vkEnum) return SetInteger(res, v->N.i32), 0;
    return 14;
  }
  return 3;
}

int StdErrorProc(TScPasScript* e, void*, TProcedure* proc, TVariableList* params, TScVariant* res) {
  const std::string& n = proc->Name;
  const TSCSError& x = e->LastException;
  if (n == "GETLASTERRORCODE") return SetInteger(res, static_cast<std::uint16_t>(x.ErrorCode)), 0;
  if (n == "GETLASTERRORPOSITION") return SetInteger(res, x.ErrorPos), 0;
  if (n == "GETLASTERRORPARAM") return SetString(res, x.ErrorParam), 0;
  if (n == "GETLASTERRORMODULE") return SetString(res, x.ErrorModule), 0;
  if (n == "GETLASTERRORASSTRING") return SetString(res, TScPasScript::ErrorToString(x.ErrorCode, x.ErrorParam)), 0;
  if (n == "RAISEERROR") {
    const std::uint16_t raw = static_cast<std::uint16_t>(GetInteger(Param(params, 0)));
    const int code = (raw & 0x8000) ? static_cast<int>(static_cast<std::int16_t>(raw)) : static_cast<int>(kErrCustom);
    const std::string text = GetString(Param(params, 1));
    e->RunError2(e, code, text);
    return code;
  }
  return 3;
}

}  // namespace

int StdObjectProc(TScPasScript* e, void*, TProcedure* proc, TVariableList* params, TScVariant* res) {
  const std::string& n = proc->Name;
  TCreatedClass* obj = SelfObject(params);
  if (n == "!CREATE") return 0;
  if (!obj) return kErrNotCreated;
  if (n == "!DESTROY") {
    if (obj->Freed) return kErrFreed;
    // A field may be pinned (an assignment to it waiting for the call that
    // frees the object).
    for (TSCNamedVariable& field : obj->Vars) DropValue(field.Value);
    obj->Vars.clear();
    obj->Freed = true;
    return 0;
  }
  if (obj->Freed) return kErrFreed;
  if (n == "!FREE") {
    TProcedure* destroy = nullptr;
    if (!e->tObject || !e->GetClassProcedure(obj, e->tObject->Class, "DESTROY", true, destroy)) return 3;
    TVariableList list;
    TScVariant* self = e->NewValue(obj->ClassType->Type);
    self->Ref1 = obj;
    VM_Add(list, self, "SELF");
    TScVariant* r = e->RunScriptProc(destroy, list);
    DestroyCajVariant(r);
    VM_Clear(list);
    return e->GetErrorCode();
  }
  if (n == "!CLASSNAME") return SetString(res, obj->ClassType->Type->Ident), 0;
  if (n == "!CLASSNAMEIS") {
    const std::string want = FastUpperCase(GetString(Param(params, 1)));
    bool found = false;
    for (TSCSClassType* c = obj->ClassType; c && !found; c = c->Inherits) found = c->Type->Ident == want;
    SetBoolean(res, found);
    return 0;
  }
  if (n == "!GETANCESTORS") {
    std::string s;
    for (TSCSClassType* c = obj->ClassType; c; c = c->Inherits) s = c->Type->Ident + (s.empty() ? "" : "." + s);
    SetString(res, s);
    return 0;
  }
  return 0;
}

void RegisterStdLib(TScPasScript* e, bool noMath) {
  static constexpr const char* kTexts[] = {
      "function StrGet(var s: string; I: Longint): char",
      "procedure StrSet(c: char; i: Longint; var s: string): char",
      "function Chr(b: Byte): Char",
      "function StrToInt(s: string): Integer",
      "function IntToStr(i: Longint): string",
      "function Uppercase(s: string): string",
      "function Copy(s: string; i1, i2: Longint): string",
      "procedure Delete(var s: string; i1,i2: Longint)",
      "procedure Insert(s1: string; var s: string; i1: Longint)",
      "function Pos(s1, s2: string): Longint",
      "function Length(s: string): Longint",
      "function LowerCase(s: string): string",
      "function Trim(s: string): string",
      "function Int(s: Extended): Longint",
      "function FloatToStr(s: Extended): string",
      "function StrToFloat(s: string): Extended;",
      "function replicate(s: string; i: Longint): string",
      "function Version: string",
      "function Left(s: string; i: Longint): string",
      "function StringOfChar(s: string; i: Integer): string",
      "procedure SetLength(var S: String; L: Longint);",
      "function abs(s: extended): extended;",
  };
  for (const char* t : kTexts) {
    TProcedure* proc = e->AddFunction(StdLibProc, t, nullptr);
    if (proc && proc->Name == "INTTOSTR") proc->Payload = const_cast<char*>(&kStdIntToStrTag);
    if (proc && proc->Name == "COPY") proc->Payload = const_cast<char*>(&kStdCopyTag);
    if (proc && proc->Name == "LENGTH") proc->Payload = const_cast<char*>(&kStdLengthTag);
    if (proc && proc->Name == "STRGET") proc->Payload = const_cast<char*>(&kStdStrGetTag);
    if (proc && proc->Name == "POS") proc->Payload = const_cast<char*>(&kStdPosTag);
    if (proc && proc->Name == "ABS") proc->Payload = const_cast<char*>(&kStdAbsTag);
  }
  auto handle = [&](const char* name) {
    TTypeRec* t = e->Types->Get(name);
    return t ? t->Handle : 0;
  };
  struct Any {
    const char* Name;
    const char* Result;
    int Mode;
    const char* Param;
    const char* Type;
    bool SecondLen;
  };
  static constexpr Any kAny[] = {
      {"GETTYPE", "STRING", 0, "MYVAR", "!VAR", false},    {"GETARRAYLENGTH", "LONGINT", 1, "ARR", "!ARRAY", false},
      {"SETARRAYLENGTH", nullptr, 1, "ARR", "!ARRAY", true}, {"ASSIGNED", "BOOLEAN", 0, "MYVAR", "!VAR", false},
      {"LOW", "!VAR", 2, "ARR", "!VAR", false},            {"HIGH", "!VAR", 2, "ARR", "!VAR", false},
      {"ORD", "LONGINT", 0, "ARR", "!VAR", false},         {"PRED", "!VAR", 0, "ARR", "!VAR", false},
      {"SUCC", "!VAR", 0, "ARR", "!VAR", false},
  };
  for (const Any& a : kAny) {
    std::string decl = mi2s(static_cast<std::uint32_t>(a.Result ? handle(a.Result) : 0));
    AppendDeclParam(decl, a.Mode, a.Param, handle(a.Type));
    if (a.SecondLen) AppendDeclParam(decl, 0, "NEWLEN", handle("LONGINT"));
    TProcedure* proc = PM_AddExt(e->Procedures, e, a.Name, std::move(decl), nullptr, nullptr, StdLibProc);
    if (proc && proc->Name == "ORD") proc->Payload = const_cast<char*>(&kStdOrdTag);
  }
  if (!noMath) {
    auto tagged = [](TProcedure* proc, const char* tag) {
      if (proc) proc->Payload = const_cast<char*>(tag);
    };
    tagged(e->AddFunction(StdLibProc, "function SQRT(s: Extended): Extended", nullptr), &kStdSqrtTag);
    tagged(e->AddFunction(StdLibProc, "function Round(s: Extended): Longint", nullptr), &kStdRoundTag);
    tagged(e->AddFunction(StdLibProc, "function Trunc(s: Extended): Longint", nullptr), &kStdTruncTag);
    e->AddFunction(StdLibProc, "function PI: Extended", nullptr);
  }
}

void RegisterExceptionLib(TScPasScript* e) {
  static constexpr const char* kTexts[] = {
      "function GetLastErrorCode: word;",       "function GetLastErrorParam: string;",
      "function GetLastErrorModule: string;",   "function GetLastErrorAsString: string;",
      "procedure RaiseError(ErrorCode: Word; Param: string);", "function GetLastErrorPosition: Longint;",
  };
  for (const char* t : kTexts) e->AddFunction(StdErrorProc, t, nullptr);
}

}  // namespace qz::script
