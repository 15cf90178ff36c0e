#pragma once
// Values and types of the script language: the type kinds, the type table,
// values with their getters and setters, named-value lists and procedure
// records. Nothing here reports errors; callers turn nil/false/0 into codes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::script {

enum TScTypeKind : std::uint16_t {
  vkNone = 0,
  vkByte = 1,
  vkShortInt = 2,
  vkWord = 3,
  vkSmallInt = 4,
  vkCardinal = 5,
  vkLongInt = 6,
  vkChar = 7,
  vkString = 8,
  vkReal = 9,
  vkSingle = 10,
  vkDouble = 11,
  vkExtended = 12,
  vkComp = 13,
  vkBoolean = 14,
  vkVarRef = 15,
  vkArray = 16,
  vkRecord = 17,
  vkClass = 18,
  vkResourcePointer = 19,
  vkClassRef = 20,
  vkPropertyRef = 21,
  vkAlias = 22,
  vkProcPointer = 23,
  vkNil = 24,
  vkExtObject = 25,
  vkExtPropertyRef = 26,
  vkVariantHolder = 28,
  vkEnum = 29,
};

struct TTypeRec;
struct TScVariant;
struct TProcedure;
struct TSCSClassType;
class TScPasScript;

/// Extension of a record type: "NAME handle " pairs in declaration order.
struct TSCSRecordType {
  std::string Fields;
};

/// One property of a script class.
struct TPropertyDef {
  std::string Name;
  TTypeRec* PropType = nullptr;
  TProcedure* ReadMethod = nullptr;  // when flag 4
  int ReadField = -1;                // otherwise, field index within the class
  TProcedure* WriteMethod = nullptr; // when flag 8
  int WriteField = -1;
  std::uint16_t Flags = 0;
};

/// Extension of a class type.
struct TSCSClassType {
  TTypeRec* Type = nullptr;  // the type record this extension belongs to
  TSCSClassType* Inherits = nullptr;
  int PropBase = 0;
  int VarBase = 0;
  int VarCount = 0;
  std::string Fields;  // visibility digit, name, blank, type handle, blank
  std::vector<TPropertyDef*> Properties;
  std::vector<TProcedure*> Methods;
};

/// Extension of a procedural type.
struct TScsProcType {
  std::string Decl;
  std::uint8_t OfObject = 0;
};

struct TTypeRec {
  std::string Ident;
  std::uint32_t Hash = 0;
  std::uint16_t Kind = vkNone;
  std::int32_t Handle = 0;  // non-zero number under which texts refer to the type
  // Kind-specific extension; only one of these is in use.
  TTypeRec* ExtType = nullptr;  // array element, alias target, class ref, property type
  TSCSRecordType* Record = nullptr;
  TSCSClassType* Class = nullptr;
  TScsProcType* Proc = nullptr;
  std::int32_t EnumHigh = 0;
};

using TScValueList = std::vector<TScVariant*>;

struct TSCNamedVariable {
  std::string Name;
  std::uint32_t Hash = 0;
  TScVariant* Value = nullptr;
};
using TVariableList = std::vector<TSCNamedVariable>;

/// One script object.
struct TCreatedClass {
  TVariableList Vars;
  TSCSClassType* ClassType = nullptr;
  bool Freed = false;
};

struct TScVariant {
  TTypeRec* VType = nullptr;
  std::uint8_t Flags = 0;  // bit 0 read-only; bits 1-2 member visibility
  // Made as one of a block of values (MakeValues): its place there, which
  // DestroyCajVariant gives back to the block.
  std::uint8_t InBlock = 0;
  std::uint32_t BlockIndex = 0;
  std::string Str;
  union {
    std::uint8_t u8;
    std::int8_t i8;
    std::uint16_t u16;
    std::int16_t i16;
    std::uint32_t u32;
    std::int32_t i32;
    float f32;
    double f64;
    long double f80;
    std::int64_t i64;
  } N{.f80 = 0.0L};  // the widest member, so every narrower one reads 0
  void* Ref1 = nullptr;
  void* Ref2 = nullptr;
  void* Ref3 = nullptr;
  std::uint16_t PropFlags = 0;
  // How many holders point at this value across a call (script_pinned_values.h).
  std::uint32_t Pins = 0;

  TScValueList* List() const { return static_cast<TScValueList*>(Ref1); }

  // Values are made and released by the million; a per-thread free list
  // keeps that off the general allocator.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);
};

/// Handler of registered functions: (owner engine, caller's Id, procedure,
/// parameters, result or nullptr) -> 16-bit error code, 0 for success.
using TRegisteredProc = std::function<int(TScPasScript*, void*, TProcedure*, TVariableList*, TScVariant*)>;

/// One parameter of a declaration string, unpacked.
struct TParamInfo {
  int Mode = 0;  // 0 value, 1 var, 2 const
  std::string Name;
  std::int32_t Type = 0;
};

struct TDeclInfo {
  std::int32_t Result = 0;
  std::vector<TParamInfo> Params;
};
/// Unpacks a declaration string.
TDeclInfo ParseDecl(std::string_view decl);

struct TProcedure {
  TScPasScript* Owner = nullptr;
  std::uint8_t Mode = 0;    // 0 script, 1 handler, 2 handler method
  std::uint16_t Flags = 0;  // visibility, 0x10 virtual, 0x20 override, 0x40 constructor, 0x80 destructor
  std::string Name;
  std::string Decl;
  std::uint32_t Hash = 0;
  TSCSClassType* ClassType = nullptr;
  void* Payload = nullptr;
  int Entry = -1;
  TRegisteredProc Handler;
  void* HandlerObject = nullptr;

  /// The unpacked declaration, rebuilt when Decl changed.
  const TDeclInfo& Info() const {
    if (cachedDecl_ != Decl || !cached_) {
      info_ = ParseDecl(Decl);
      cachedDecl_ = Decl;
      cached_ = true;
    }
    return info_;
  }

 private:
  mutable TDeclInfo info_;
  mutable std::string cachedDecl_;
  mutable bool cached_ = false;
};
using TProcedureList = std::vector<TProcedure*>;

// ---- Hash and small string routines --------------------------------------
std::uint32_t MKHash(std::string_view s);
std::string mi2s(std::uint32_t n);
std::int32_t ms2i(std::string_view s);
std::string FastUpperCase(std::string_view s);
std::string FastLowerCase(std::string_view s);
std::string Fw(std::string_view s);
void RFw(std::string& s);
void Rs(std::string& s);
long double StrToReal(std::string_view s);
std::string Padl(std::string s, std::size_t n);
std::string Padz(std::string s, std::size_t n);
std::string Padr(std::string s, std::size_t n);

// ---- Type table -----------------------------------------------------------
class TTypeManager {
 public:
  TTypeManager() = default;
  ~TTypeManager();
  TTypeManager(const TTypeManager&) = delete;
  TTypeManager& operator=(const TTypeManager&) = delete;

  /// Registers a type; nil when a non-empty name is taken. Anonymous
  /// non-class requests reuse a type of the same kind and extension.
  TTypeRec* Add(std::string_view name, std::uint16_t kind, TTypeRec* extType = nullptr);
  /// A new type that is never shared (records, classes, procedural types,
  /// enumerations); nil when a non-empty name is taken.
  TTypeRec* AddNew(std::string_view name, std::uint16_t kind);
  TTypeRec* Get(std::string_view name) const;
  TTypeRec* ByHandle(std::int32_t handle) const;
  /// The shared unnamed type of a simple kind (result of an operator).
  TTypeRec* Unnamed(std::uint16_t kind);
  const std::vector<TTypeRec*>& Types() const { return types_; }
  /// Gives a registered type another name.
  void Rename(TTypeRec* t, std::string_view name);
  /// False when no type has a name of this hash (a quick test before a walk).
  bool MayHave(std::uint32_t hash) const { return (bloom_[(hash >> 6) & 15] >> (hash & 63)) & 1u; }

 private:
  void Mark(std::uint32_t hash) { bloom_[(hash >> 6) & 15] |= std::uint64_t(1) << (hash & 63); }
  std::vector<TTypeRec*> types_;
  std::uint64_t bloom_[16] = {};
};

TTypeRec* GetTypeLink(TTypeRec* t);

// ---- Values ---------------------------------------------------------------
TScVariant* CreateCajVariant(TTypeRec* type, const TTypeManager* table);
// n values of `type` appended to `out` as CreateCajVariant makes them; a
// long run of them appended to an empty list is made in one allocation,
// given back when the last of them is destroyed (each is destroyed on its
// own, as any value). Only into an empty list: a list shrunk keeps its
// first block at most, so what a list holds stays within twice its largest
// length.
void MakeValues(TTypeRec* type, const TTypeManager* table, std::size_t n, std::vector<TScVariant*>& out);
TScVariant* ChangeType(TScVariant* v, TTypeRec* type, const TTypeManager* table);
void DestroyCajVariant(TScVariant* v);
TScVariant* GetVarLink(TScVariant* v);

void SetInteger(TScVariant* v, std::int32_t n);
void SetReal(TScVariant* v, long double x);
void SetBoolean(TScVariant* v, bool b);
void SetString(TScVariant* v, std::string_view s);
std::int32_t GetInteger(TScVariant* v);
long double GetReal(TScVariant* v);
bool GetBoolean(TScVariant* v);
std::string GetString(TScVariant* v);
bool IsIntegerType(TScVariant* v);
bool IsRealType(TScVariant* v);
bool IsIntRealType(TScVariant* v);
bool IsBooleanType(TScVariant* v);
bool IsStringType(TScVariant* v);
bool DoMinus(TScVariant* v);
bool DoNot(TScVariant* v);

inline bool KindIsInteger(int k) { return k >= vkByte && k <= vkLongInt; }
inline bool KindIsReal(int k) { return k >= vkReal && k <= vkComp; }
// A real stored into a value of a floating kind (Real, Single, Double,
// Extended) and read back; other kinds take it as it is.
inline long double RealStoredAs(int kind, long double x) {
  switch (kind) {
    case vkReal:
    case vkDouble: return static_cast<double>(x);
    case vkSingle: return static_cast<float>(x);
    default: return x;
  }
}
inline bool KindIsString(int k) { return k == vkChar || k == vkString; }
inline int KindOf(const TScVariant* v) { return v && v->VType ? static_cast<int>(v->VType->Kind) : 0; }
/// SetInteger of a value that is no reference (a for's control variable,
/// linked once for the loop).
inline void SetIntegerInPlace(TScVariant* v, std::int32_t n) {
  switch (KindOf(v)) {
    case vkByte:
    case vkShortInt: v->N.u8 = static_cast<std::uint8_t>(n); break;
    case vkWord:
    case vkSmallInt: v->N.u16 = static_cast<std::uint16_t>(n); break;
    case vkCardinal:
    case vkLongInt: v->N.i32 = n; break;
    default: break;
  }
}
/// Rounds to the nearest integer, halves to the even neighbour.
std::int64_t RoundEven(long double x);
/// SetReal of a value that is no reference, its kind (a real's) known.
inline void SetRealOfKind(TScVariant* v, int kind, long double x) {
  switch (kind) {
    case vkReal:
    case vkDouble: v->N.f64 = static_cast<double>(x); break;
    case vkSingle: v->N.f32 = static_cast<float>(x); break;
    case vkExtended: v->N.f80 = x; break;
    case vkComp: v->N.i64 = RoundEven(x); break;
    default: break;
  }
}

/// The field of a record value named `upperName`, or nil.
TScVariant* GetRecordField(TScVariant* rec, std::string_view upperName, const TTypeManager* table);

// ---- Variable lists -------------------------------------------------------
TScVariant* VM_Add(TVariableList& list, TScVariant* v, std::string_view name);
TScVariant* VM_Insert(TVariableList& list, std::size_t index, TScVariant* v, std::string_view name);
int VM_Find(const TVariableList& list, std::string_view name);
int VM_FindHashed(const TVariableList& list, std::string_view name, std::uint32_t hash);
inline int VM_Count(const TVariableList& list) { return static_cast<int>(list.size()); }
TScVariant* VM_Get(const TVariableList& list, int index);
TScVariant* VM_Get2(const TVariableList& list, int index);
std::string VM_GetName(const TVariableList& list, int index);
void VM_Set(TVariableList& list, int index, TScVariant* v);
void VM_SetName(TVariableList& list, int index, std::string_view name);
void VM_Delete(TVariableList& list, int index);
void VM_Clear(TVariableList& list);

// ---- Procedure lists ------------------------------------------------------
TProcedure* PM_AddInt(TProcedureList& list, TScPasScript* owner, std::string_view name, std::string decl,
                      TSCSClassType* cls, void* payload, int entry);
TProcedure* PM_AddExt(TProcedureList& list, TScPasScript* owner, std::string_view name, std::string decl,
                      TSCSClassType* cls, void* payload, TRegisteredProc handler);
int PM_Find(const TProcedureList& list, std::string_view name);
void PM_Clear(TProcedureList& list);

// ---- Declaration strings --------------------------------------------------
/// Index 0: result type handle; negative: parameter count; n >= 1: type of
/// parameter n (0 past the end).
std::int32_t IntProcDefParam(std::string_view decl, int index);
/// Name of parameter n with "!" for var and "^" for const; empty out of range.
std::string IntProcDefName(std::string_view decl, int n);
/// Mode of parameter n (0 value, 1 var, 2 const), -1 out of range.
int IntProcDefMode(std::string_view decl, int n);
void AppendDeclParam(std::string& decl, int mode, std::string_view upperName, std::int32_t typeHandle);

}  // namespace qz::script
