#include "script/engine/script_values.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qz::script {

// ---- Hash and small string routines --------------------------------------

std::uint32_t MKHash(std::string_view s) {
  std::uint32_t h = 0;
  for (unsigned char b : s) h = ((h << 7) | (h >> 25)) + b;
  return h;
}

std::string mi2s(std::uint32_t n) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return s;
}

std::int32_t ms2i(std::string_view s) {
  if (s.size() < 4) return 0;
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])) << (8 * i);
  return static_cast<std::int32_t>(n);
}

std::string FastUpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string FastLowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

std::string Fw(std::string_view s) {
  std::size_t p = s.find(' ');
  return std::string(p == std::string_view::npos ? s : s.substr(0, p));
}

void RFw(std::string& s) {
  std::size_t p = s.find(' ');
  if (p == std::string::npos) s.clear();
  else s.erase(0, p + 1);
  Rs(s);
}

void Rs(std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  s.erase(0, i);
}

long double StrToReal(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto digit = [&](std::size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (digit(i)) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  if (digits == 0) return -1;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digit(i)) return -1;
    while (digit(i)) ++i;
  }
  if (i != n) return -1;
  long double v = 0;
  std::string_view body = !s.empty() && s[0] == '+' ? s.substr(1) : s;
  std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  return v;
}

std::string Padl(std::string s, std::size_t n) {
  if (s.size() < n) s.insert(0, n - s.size(), ' ');
  return s;
}
std::string Padz(std::string s, std::size_t n) {
  if (s.size() < n) s.insert(0, n - s.size(), '0');
  return s;
}
std::string Padr(std::string s, std::size_t n) {
  if (s.size() < n) s.append(n - s.size(), ' ');
  return s;
}

// ---- Type table -----------------------------------------------------------

TTypeManager::~TTypeManager() {
  for (TTypeRec* t : types_) {
    delete t->Record;
    delete t->Proc;
    if (t->Class) {
      for (TPropertyDef* p : t->Class->Properties) delete p;
      delete t->Class;
    }
    delete t;
  }
}

TTypeRec* TTypeManager::AddNew(std::string_view name, std::uint16_t kind) {
  if (!name.empty() && Get(name)) return nullptr;
  auto* t = new TTypeRec;
  t->Ident = std::string(name);
  t->Hash = MKHash(t->Ident);
  t->Kind = kind;
  if (!t->Ident.empty()) Mark(t->Hash);
  types_.push_back(t);
  t->Handle = static_cast<std::int32_t>(types_.size());
  return t;
}

TTypeRec* TTypeManager::Add(std::string_view name, std::uint16_t kind, TTypeRec* extType) {
  if (!name.empty() && Get(name)) return nullptr;
  if (name.empty() && kind != vkClass) {
    for (TTypeRec* t : types_)
      if (t->Kind == kind && t->ExtType == extType && !t->Record && !t->Class && !t->Proc && t->EnumHigh == 0 &&
          kind != vkEnum)
        return t;
  }
  TTypeRec* t = AddNew(name, kind);
  t->ExtType = extType;
  return t;
}

void TTypeManager::Rename(TTypeRec* t, std::string_view name) {
  t->Ident = std::string(name);
  t->Hash = MKHash(name);
  Mark(t->Hash);
}

TTypeRec* TTypeManager::Get(std::string_view name) const {
  const std::uint32_t h = MKHash(name);
  if (!MayHave(h)) return nullptr;
  for (TTypeRec* t : types_)
    if (t->Hash == h && t->Ident == name) return t;
  return nullptr;
}

TTypeRec* TTypeManager::ByHandle(std::int32_t handle) const {
  if (handle <= 0 || handle > static_cast<std::int32_t>(types_.size())) return nullptr;
  return types_[handle - 1];
}

TTypeRec* TTypeManager::Unnamed(std::uint16_t kind) { return Add("", kind); }

TTypeRec* GetTypeLink(TTypeRec* t) {
  int guard = 0;
  while (t && t->Kind == vkAlias && guard++ < 1000) t = t->ExtType;
  return t;
}

// ---- Values ---------------------------------------------------------------

namespace {

// A plain per-thread array, so that it is never torn down before the last
// value of the thread is released. Off under the address sanitizer, which
// must see every release to find a use after it.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kPoolSize = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kPoolSize = 0;
#else
constexpr int kPoolSize = 4096;
#endif
#else
constexpr int kPoolSize = 4096;
#endif
thread_local void* tPool[kPoolSize > 0 ? kPoolSize : 1];
thread_local int tPoolCount = 0;

}  // namespace

void* TScVariant::operator new(std::size_t size) {
  if (size == sizeof(TScVariant) && tPoolCount > 0) return tPool[--tPoolCount];
  return ::operator new(size);
}

void TScVariant::operator delete(void* p, std::size_t size) {
  if (size == sizeof(TScVariant) && tPoolCount < kPoolSize) {
    tPool[tPoolCount++] = p;
    return;
  }
  ::operator delete(p);
}

namespace {

void FillRecord(TScVariant* v, const TTypeManager* table) {
  auto* list = new TScValueList;
  v->Ref1 = list;
  if (!v->VType->Record || !table) return;
  std::string text = v->VType->Record->Fields;
  while (!text.empty()) {
    RFw(text);  // the name
    std::int32_t handle = std::atoi(Fw(text).c_str());
    RFw(text);
    TTypeRec* ft = table->ByHandle(handle);
    if (!ft) break;
    list->push_back(CreateCajVariant(ft, table));
  }
}

void ReleaseOwned(TScVariant* v) {
  switch (KindOf(v)) {
    case vkVariantHolder:
      DestroyCajVariant(static_cast<TScVariant*>(v->Ref1));
      v->Ref1 = nullptr;
      break;
    case vkArray:
    case vkRecord:
      if (TScValueList* l = v->List()) {
        for (TScVariant* e : *l) DestroyCajVariant(e);
        delete l;
      }
      v->Ref1 = nullptr;
      break;
    default:
      break;
  }
}

}  // namespace

TScVariant* CreateCajVariant(TTypeRec* type, const TTypeManager* table) {
  type = GetTypeLink(type);
  if (!type) return nullptr;
  auto* v = new TScVariant;
  v->VType = type;
  if (type->Kind == vkArray) v->Ref1 = new TScValueList;
  else if (type->Kind == vkRecord) FillRecord(v, table);
  return v;
}

TScVariant* ChangeType(TScVariant* v, TTypeRec* type, const TTypeManager* table) {
  if (!type || !v) return nullptr;
  type = GetTypeLink(type);
  ReleaseOwned(v);
  v->VType = type;
  switch (type->Kind) {
    case vkVariantHolder:
    case vkVarRef:
    case vkClass:
    case vkExtObject:
      v->Ref1 = nullptr;
      break;
    case vkResourcePointer:
    case vkProcPointer:
      v->Ref1 = v->Ref2 = nullptr;
      break;
    case vkArray:
      v->Ref1 = new TScValueList;
      break;
    case vkRecord:
      FillRecord(v, table);
      break;
    case vkString:
      v->Str.clear();
      break;
    default:
      break;
  }
  return v;
}

namespace {

// The head of a block of values: how many of them are not yet destroyed.
struct alignas(alignof(TScVariant)) TValueBlock {
  std::size_t Live = 0;
};
// Shorter runs are made one by one (the free list serves them); none in
// blocks under the address sanitizer, which must see each value's release.
constexpr std::size_t kBlockFrom = kPoolSize > 0 ? 256 : static_cast<std::size_t>(-1);

}  // namespace

void MakeValues(TTypeRec* type, const TTypeManager* table, std::size_t n, std::vector<TScVariant*>& out) {
  TTypeRec* t = GetTypeLink(type);
  if (!t || !out.empty() || n < kBlockFrom || n > 0xFFFFFFFFu) {
    for (std::size_t k = 0; k < n; ++k) out.push_back(CreateCajVariant(type, table));
    return;
  }
  void* mem = ::operator new(sizeof(TValueBlock) + n * sizeof(TScVariant), std::align_val_t{alignof(TScVariant)});
  auto* head = ::new (mem) TValueBlock;
  head->Live = n;
  auto* values = reinterpret_cast<TScVariant*>(head + 1);
  out.reserve(out.size() + n);
  for (std::size_t k = 0; k < n; ++k) {
    // As CreateCajVariant.
    TScVariant* v = ::new (values + k) TScVariant;
    v->InBlock = 1;
    v->BlockIndex = static_cast<std::uint32_t>(k);
    v->VType = t;
    if (t->Kind == vkArray) v->Ref1 = new TScValueList;
    else if (t->Kind == vkRecord) FillRecord(v, table);
    out.push_back(v);
  }
}

void DestroyCajVariant(TScVariant* v) {
  if (!v) return;
  ReleaseOwned(v);
  if (v->InBlock) {
    auto* head = reinterpret_cast<TValueBlock*>(v - v->BlockIndex) - 1;
    v->~TScVariant();
    if (--head->Live == 0) {
      head->~TValueBlock();
      ::operator delete(static_cast<void*>(head), std::align_val_t{alignof(TScVariant)});
    }
    return;
  }
  delete v;
}

TScVariant* GetVarLink(TScVariant* v) {
  int guard = 0;
  while (v && KindOf(v) == vkVarRef && v->Ref1 && guard++ < 100000) v = static_cast<TScVariant*>(v->Ref1);
  return v;
}

void SetInteger(TScVariant* v, std::int32_t n) { SetIntegerInPlace(GetVarLink(v), n); }

std::int64_t RoundEven(long double x) {
  if (!std::isfinite(x)) return 0;
  if (x >= 9.2e18L || x <= -9.2e18L) return 0;
  return static_cast<std::int64_t>(std::nearbyintl(x));
}

void SetReal(TScVariant* v, long double x) {
  v = GetVarLink(v);
  switch (KindOf(v)) {
    case vkReal:
    case vkDouble:
      v->N.f64 = static_cast<double>(x);
      break;
    case vkSingle:
      v->N.f32 = static_cast<float>(x);
      break;
    case vkExtended:
      v->N.f80 = x;
      break;
    case vkComp:
      v->N.i64 = RoundEven(x);
      break;
    default:
      break;
  }
}

void SetBoolean(TScVariant* v, bool b) {
  v = GetVarLink(v);
  if (KindOf(v) == vkBoolean) v->N.u8 = b ? 1 : 0;
}

void SetString(TScVariant* v, std::string_view s) {
  v = GetVarLink(v);
  if (KindOf(v) == vkString) v->Str.assign(s);
}

std::int32_t GetInteger(TScVariant* v) {
  v = GetVarLink(v);
  switch (KindOf(v)) {
    case vkByte: return v->N.u8;
    case vkShortInt: return v->N.i8;
    case vkWord: return v->N.u16;
    case vkSmallInt: return v->N.i16;
    case vkCardinal:
    case vkLongInt: return v->N.i32;
    default: return 0;
  }
}

long double GetReal(TScVariant* v) {
  v = GetVarLink(v);
  switch (KindOf(v)) {
    case vkByte: return v->N.u8;
    case vkShortInt: return v->N.i8;
    case vkWord: return v->N.u16;
    case vkSmallInt: return v->N.i16;
    case vkCardinal: return v->N.u32;
    case vkLongInt: return v->N.i32;
    case vkReal:
    case vkDouble: return v->N.f64;
    case vkSingle: return v->N.f32;
    case vkExtended: return v->N.f80;
    case vkComp: return static_cast<long double>(v->N.i64);
    default: return 0;
  }
}

bool GetBoolean(TScVariant* v) {
  v = GetVarLink(v);
  return KindOf(v) == vkBoolean && v->N.u8 != 0;
}

std::string GetString(TScVariant* v) {
  v = GetVarLink(v);
  switch (KindOf(v)) {
    case vkChar: return std::string(1, static_cast<char>(v->N.u8));
    case vkString: return v->Str;
    default: return std::string();
  }
}

bool IsIntegerType(TScVariant* v) { return KindIsInteger(KindOf(GetVarLink(v))); }
bool IsRealType(TScVariant* v) { return KindIsReal(KindOf(GetVarLink(v))); }
bool IsIntRealType(TScVariant* v) {
  int k = KindOf(GetVarLink(v));
  return KindIsInteger(k) || KindIsReal(k);
}
bool IsBooleanType(TScVariant* v) { return KindOf(GetVarLink(v)) == vkBoolean; }
bool IsStringType(TScVariant* v) { return KindIsString(KindOf(GetVarLink(v))); }

bool DoMinus(TScVariant* v) {
  v = GetVarLink(v);
  switch (KindOf(v)) {
    case vkByte:
    case vkShortInt:
      v->N.u8 = static_cast<std::uint8_t>(0u - v->N.u8);
      return true;
    case vkWord:
    case vkSmallInt:
      v->N.u16 = static_cast<std::uint16_t>(0u - v->N.u16);
      return true;
    case vkCardinal:
    case vkLongInt:
      v->N.u32 = 0u - v->N.u32;
      return true;
    case vkReal:
    case vkDouble:
      v->N.f64 = -v->N.f64;
      return true;
    case vkSingle:
      v->N.f32 = -v->N.f32;
      return true;
    case vkExtended:
      v->N.f80 = -v->N.f80;
      return true;
    case vkComp:
      v->N.i64 = RoundEven(-static_cast<long double>(v->N.i64));
      return true;
    default:
      return false;
  }
}

bool DoNot(TScVariant* v) {
  v = GetVarLink(v);
  switch (KindOf(v)) {
    case vkByte:
    case vkShortInt:
      v->N.u8 = static_cast<std::uint8_t>(~v->N.u8);
      return true;
    case vkWord:
    case vkSmallInt:
      v->N.u16 = static_cast<std::uint16_t>(~v->N.u16);
      return true;
    case vkCardinal:
    case vkLongInt:
      v->N.u32 = ~v->N.u32;
      return true;
    case vkBoolean:
      v->N.u8 ^= 1;
      return true;
    default:
      return false;
  }
}

TScVariant* GetRecordField(TScVariant* rec, std::string_view upperName, const TTypeManager*) {
  rec = GetVarLink(rec);
  if (KindOf(rec) != vkRecord || !rec->VType->Record || !rec->List()) return nullptr;
  // The fields text read where it stands: name, blank, type, blank (the
  // words as Fw and RFw take them, without copies).
  std::string_view text = rec->VType->Record->Fields;
  auto dropWord = [&]() {
    const std::size_t p = text.find(' ');
    text = p == std::string_view::npos ? std::string_view() : text.substr(p + 1);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    text.remove_prefix(i);
  };
  std::size_t index = 0;
  while (!text.empty()) {
    const std::size_t p = text.find(' ');
    if ((p == std::string_view::npos ? text : text.substr(0, p)) == upperName)
      return index < rec->List()->size() ? (*rec->List())[index] : nullptr;
    dropWord();
    dropWord();
    ++index;
  }
  return nullptr;
}

// ---- Variable lists -------------------------------------------------------

TScVariant* VM_Add(TVariableList& list, TScVariant* v, std::string_view name) {
  list.push_back({std::string(name), MKHash(name), v});
  return v;
}

TScVariant* VM_Insert(TVariableList& list, std::size_t index, TScVariant* v, std::string_view name) {
  if (index > list.size()) index = list.size();
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), {std::string(name), MKHash(name), v});
  return v;
}

int VM_FindHashed(const TVariableList& list, std::string_view name, std::uint32_t hash) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Hash == hash && list[i].Name == name) return static_cast<int>(i);
  return -1;
}

int VM_Find(const TVariableList& list, std::string_view name) { return VM_FindHashed(list, name, MKHash(name)); }

TScVariant* VM_Get(const TVariableList& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[index].Value;
}

TScVariant* VM_Get2(const TVariableList& list, int index) { return GetVarLink(VM_Get(list, index)); }

std::string VM_GetName(const TVariableList& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return std::string();
  return list[index].Name;
}

void VM_Set(TVariableList& list, int index, TScVariant* v) {
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  list[index].Value = v;
}

void VM_SetName(TVariableList& list, int index, std::string_view name) {
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  list[index].Name = std::string(name);
  list[index].Hash = MKHash(name);
}

void VM_Delete(TVariableList& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  list.erase(list.begin() + index);
}

void VM_Clear(TVariableList& list) {
  for (TSCNamedVariable& e : list) DestroyCajVariant(e.Value);
  list.clear();
}

// ---- Procedure lists ------------------------------------------------------

TProcedure* PM_AddInt(TProcedureList& list, TScPasScript* owner, std::string_view name, std::string decl,
                      TSCSClassType* cls, void* payload, int entry) {
  auto* p = new TProcedure;
  p->Owner = owner;
  p->Mode = 0;
  p->Name = std::string(name);
  p->Hash = MKHash(name);
  p->Decl = std::move(decl);
  p->ClassType = cls;
  p->Payload = payload;
  p->Entry = entry;
  list.push_back(p);
  return p;
}

TProcedure* PM_AddExt(TProcedureList& list, TScPasScript* owner, std::string_view name, std::string decl,
                      TSCSClassType* cls, void* payload, TRegisteredProc handler) {
  TProcedure* p = PM_AddInt(list, owner, name, std::move(decl), cls, payload, -1);
  p->Mode = 1;
  p->Handler = std::move(handler);
  return p;
}

int PM_Find(const TProcedureList& list, std::string_view name) {
  const std::uint32_t h = MKHash(name);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i]->Hash == h && list[i]->Name == name) return static_cast<int>(i);
  return -1;
}

void PM_Clear(TProcedureList& list) {
  for (TProcedure* p : list) delete p;
  list.clear();
}

// ---- Declaration strings --------------------------------------------------

TDeclInfo ParseDecl(std::string_view decl) {
  TDeclInfo info;
  info.Result = ms2i(decl);
  const int count = IntProcDefParam(decl, -1);
  for (int i = 1; i <= count; ++i) {
    TParamInfo p;
    p.Mode = IntProcDefMode(decl, i);
    p.Name = IntProcDefName(decl, i);
    if (!p.Name.empty() && (p.Name[0] == '!' || p.Name[0] == '^')) p.Name.erase(0, 1);
    p.Type = IntProcDefParam(decl, i);
    info.Params.push_back(std::move(p));
  }
  return info;
}

namespace {

// Walks to parameter n (1-based); returns the offset of its mode byte or npos.
std::size_t ParamOffset(std::string_view decl, int n) {
  std::size_t off = 4;
  if (decl.size() < 4) return std::string_view::npos;
  for (int i = 1; i < n; ++i) {
    if (off + 5 > decl.size()) return std::string_view::npos;
    std::uint32_t len = static_cast<std::uint32_t>(ms2i(decl.substr(off + 1)));
    if (len > decl.size()) return std::string_view::npos;
    off += 5 + len + 4;
  }
  if (off + 5 > decl.size()) return std::string_view::npos;
  std::uint32_t len = static_cast<std::uint32_t>(ms2i(decl.substr(off + 1)));
  if (len > decl.size() || off + 5 + len + 4 > decl.size()) return std::string_view::npos;
  return off;
}

}  // namespace

std::int32_t IntProcDefParam(std::string_view decl, int index) {
  if (index == 0) return ms2i(decl);
  if (index < 0) {
    int count = 0;
    while (ParamOffset(decl, count + 1) != std::string_view::npos) ++count;
    return count;
  }
  std::size_t off = ParamOffset(decl, index);
  if (off == std::string_view::npos) return 0;
  std::uint32_t len = static_cast<std::uint32_t>(ms2i(decl.substr(off + 1)));
  return ms2i(decl.substr(off + 5 + len));
}

int IntProcDefMode(std::string_view decl, int n) {
  if (n < 1) return -1;
  std::size_t off = ParamOffset(decl, n);
  if (off == std::string_view::npos) return -1;
  return static_cast<unsigned char>(decl[off]);
}

std::string IntProcDefName(std::string_view decl, int n) {
  if (n < 1) return std::string();
  std::size_t off = ParamOffset(decl, n);
  if (off == std::string_view::npos) return std::string();
  std::uint32_t len = static_cast<std::uint32_t>(ms2i(decl.substr(off + 1)));
  std::string name(decl.substr(off + 5, len));
  int mode = static_cast<unsigned char>(decl[off]);
  if (mode == 1) name.insert(0, "!");
  else if (mode == 2) name.insert(0, "^");
  return name;
}

void AppendDeclParam(std::string& decl, int mode, std::string_view upperName, std::int32_t typeHandle) {
  decl.push_back(static_cast<char>(mode));
  decl += mi2s(static_cast<std::uint32_t>(upperName.size()));
  decl += upperName;
  decl += mi2s(static_cast<std::uint32_t>(typeHandle));
}

}  // namespace qz::script
