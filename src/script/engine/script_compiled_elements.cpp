// Element paths: an element of an array variable, an element of such an
// element, and a record field of either (a[i], a[i][j], p[k].X,
// g[i][j].X) as one operand of compiled expressions, one target of
// compiled assignments, and one operand or target of a bound loop's
// Integer and real steps. Each index is evaluated as calc gives it to an
// Integer, each value on the path is checked to be of the kind the path
// goes through (an array, a record of the path's type) and each index to
// be in range, on every evaluation; anything else is calc's (or, for a
// target, the token walk's) to report, which it does from scratch since
// nothing was changed. In a bound loop the array variable itself is a
// binding of the loop (checked again, as every binding, after anything
// that may have run other code); the elements are found per pass.
#include <cstring>

#include "script/engine/script_engine.h"
#include "script/engine/script_syntax.h"

namespace qz::script {

int RecordFieldIndex(std::string_view text, std::string_view upperName);

namespace {

inline TScVariant* PathLinked(TScVariant* v) {
  return v && v->VType && v->VType->Kind == vkVarRef ? GetVarLink(v) : v;
}

inline bool IsSelectorToken(std::uint8_t t) {
  return t == CSTI_OpenRound || t == CSTI_OpenBlock || t == CSTI_Period || t == CSTI_Dereference;
}

// The bytes a real value of `kind` keeps in its number (what SetReal writes).
inline std::size_t RealBytes(int kind) {
  switch (kind) {
    case vkSingle: return sizeof(float);
    case vkReal:
    case vkDouble: return sizeof(double);
    case vkComp: return sizeof(std::int64_t);
    default: return sizeof(long double);
  }
}

}  // namespace

int TScPasScript::CompileElementPath(int j, TVariableList* locals, TCompiledOperand& o, int depth) {
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  const int size = static_cast<int>(tokens.size());
  auto id = [&](int k) { return k >= 0 && k < size ? tokens[static_cast<std::size_t>(k)].Id : std::uint8_t(CSTI_EOF); };
  // One index, then maybe a second: each an expression that compiles.
  for (int k = 0; k < 2 && id(j) == CSTI_OpenBlock; ++k) {
    const int g = CompileExpr(j + 1, CSTI_CloseBlock, locals, depth + 1);
    if (g < 0) return -1;
    const int end = compiled_[static_cast<std::size_t>(g)].EndIndex;
    if (id(end) != CSTI_CloseBlock) return -1;
    if (k == 0) {
      o.From = TCompiledOperand::Element;
      o.GroupIndex = g;
    } else {
      o.From = TCompiledOperand::Element2;
      o.Index2 = g;
    }
    j = end + 1;
  }
  if (id(j) == CSTI_Period && id(j + 1) == CSTI_Identifier && !IsSelectorToken(id(j + 2))) {
    // A field of the element: its place in the element type's record,
    // found once from the array variable's declared types.
    const TVariableList* list = o.SlotIndex > 0 ? locals : &Variables;
    const std::size_t at = static_cast<std::size_t>(o.SlotIndex > 0 ? o.SlotIndex - 1 : -o.SlotIndex - 1);
    if (!list || at >= list->size()) return -1;
    const TScVariant* a = PathLinked((*list)[at].Value);
    const TTypeRec* type = a ? a->VType : nullptr;
    for (int k = o.From == TCompiledOperand::Element2 ? 2 : 1; k > 0; --k)
      type = type && type->Kind == vkArray ? type->ExtType : nullptr;
    if (!type || type->Kind != vkRecord || !type->Record) return -1;
    o.FieldIndex = RecordFieldIndex(type->Record->Fields, tokens[static_cast<std::size_t>(j + 1)].Text);
    if (o.FieldIndex < 0) return -1;
    o.RecordType = type;
    j += 2;
  }
  // Anything further along (a third index, a field's own selectors) is
  // calc's.
  if (IsSelectorToken(id(j))) return -1;
  return j;
}

TScVariant* TScPasScript::PathValue(const TCompiledOperand& o, TVariableList* locals, TScVariant* a) {
  // The index as calc gives it to an Integer: anything but an integer in
  // range is calc's to report.
  auto element = [&](TScVariant* from, std::int32_t form) -> TScVariant* {
    const TScValueList* list = from->List();
    if (KindOf(from) != vkArray || !list) return nullptr;
    TNumber index{};
    if (!EvalNumbers(compiled_[static_cast<std::size_t>(form)], locals, vkLongInt, index) ||
        !KindIsInteger(index.Kind))
      return nullptr;
    const std::int32_t i = static_cast<std::int32_t>(static_cast<std::uint32_t>(index.I));
    if (i < 0 || static_cast<std::size_t>(i) >= list->size()) return nullptr;
    return PathLinked((*list)[static_cast<std::size_t>(i)]);
  };
  TScVariant* v = element(a, o.GroupIndex);
  if (o.From == TCompiledOperand::Element2 && v) v = element(v, o.Index2);
  if (v && o.FieldIndex >= 0) {
    const TScValueList* fields = v->List();
    if (v->VType != o.RecordType || !fields || static_cast<std::size_t>(o.FieldIndex) >= fields->size())
      return nullptr;
    v = PathLinked((*fields)[static_cast<std::size_t>(o.FieldIndex)]);
  }
  return v;
}

TScVariant* TScPasScript::PathTarget(const TCompiledOperand& o, TVariableList* locals) {
  // As PathValue, every value on the way writable: the array variable, the
  // element holding the next one, the record holding the field.
  TScVariant* a = SlotOperand(o, locals);
  if (!a || !o.SeenValue || (o.SeenValue->Flags & 1) || (a->Flags & 1)) return nullptr;
  auto element = [&](TScVariant* from, std::int32_t form) -> TScVariant* {
    const TScValueList* list = from->List();
    if (KindOf(from) != vkArray || !list) return nullptr;
    TNumber index{};
    if (!EvalNumbers(compiled_[static_cast<std::size_t>(form)], locals, vkLongInt, index) ||
        !KindIsInteger(index.Kind))
      return nullptr;
    const std::int32_t i = static_cast<std::int32_t>(static_cast<std::uint32_t>(index.I));
    if (i < 0 || static_cast<std::size_t>(i) >= list->size()) return nullptr;
    TScVariant* raw = (*list)[static_cast<std::size_t>(i)];
    if (!raw || (raw->Flags & 1)) return nullptr;
    TScVariant* v = PathLinked(raw);
    return v && !(v->Flags & 1) ? v : nullptr;
  };
  TScVariant* v = element(a, o.GroupIndex);
  if (o.From == TCompiledOperand::Element2 && v) v = element(v, o.Index2);
  if (v && o.FieldIndex >= 0) {
    const TScValueList* fields = v->List();
    if (v->VType != o.RecordType || !fields || static_cast<std::size_t>(o.FieldIndex) >= fields->size())
      return nullptr;
    TScVariant* raw = (*fields)[static_cast<std::size_t>(o.FieldIndex)];
    if (!raw || (raw->Flags & 1)) return nullptr;
    v = PathLinked(raw);
    if (v && (v->Flags & 1)) return nullptr;
  }
  return v && v->VType ? v : nullptr;
}

bool TScPasScript::SamePath(const TCompiledOperand& a, const TCompiledOperand& b) const {
  if (a.From != b.From || a.SlotIndex != b.SlotIndex || a.FieldIndex != b.FieldIndex || a.RecordType != b.RecordType)
    return false;
  // From the name to the last index's closing bracket.
  const std::int32_t last = a.From == TCompiledOperand::Element2 ? a.Index2 : a.GroupIndex;
  const std::int32_t lastB = b.From == TCompiledOperand::Element2 ? b.Index2 : b.GroupIndex;
  const int endA = compiled_[static_cast<std::size_t>(last)].EndIndex, endB = compiled_[static_cast<std::size_t>(lastB)].EndIndex;
  if (endA - a.NameToken != endB - b.NameToken) return false;
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  for (int k = 0; k <= endA - a.NameToken; ++k) {
    const TSCToken& x = tokens[static_cast<std::size_t>(a.NameToken + k)];
    const TSCToken& y = tokens[static_cast<std::size_t>(b.NameToken + k)];
    if (x.Id != y.Id || x.Text != y.Text) return false;
  }
  return true;
}

int TScPasScript::PathKind(const TCompiledOperand& o, const TScVariant* a) const {
  const TTypeRec* type = a ? a->VType : nullptr;
  for (int k = o.From == TCompiledOperand::Element2 ? 2 : 1; k > 0; --k)
    type = type && type->Kind == vkArray ? type->ExtType : nullptr;
  if (type && o.FieldIndex >= 0) {
    if (type != o.RecordType || !type->Record) return 0;
    // The field's type handle: the second word of its pair in the field
    // text (name, blank, type, blank).
    std::string_view text = type->Record->Fields;
    auto word = [&]() {
      while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
      const std::size_t p = text.find(' ');
      const std::string_view w = text.substr(0, p);
      text = p == std::string_view::npos ? std::string_view() : text.substr(p);
      return w;
    };
    for (int k = 0; k < o.FieldIndex * 2 + 1; ++k) word();
    const std::string_view handle = word();
    std::int32_t h = 0;
    for (const char c : handle) {
      if (c < '0' || c > '9' || h > 100000000) return 0;
      h = h * 10 + (c - '0');
    }
    type = handle.empty() ? nullptr : Types->ByHandle(h);
  }
  return type ? static_cast<int>(type->Kind) : 0;
}

TScVariant* TScPasScript::BoundElement(const TBoundFrame& f, const TCompiledOperand& o, const TScVariant* array,
                                       std::int32_t index, std::int32_t index2, bool target, const TScVariant* var,
                                       const TScVariant* var2) {
  // References are not followed here: an element that is one is not of
  // the kind bound, and goes the way that reads it.
  auto element = [&](const TScVariant* from, std::int32_t steps, const TScVariant* lone) -> TScVariant* {
    std::int64_t i = 0;
    if (lone) i = lone->N.i32;
    else if (!EvalSteps<false>(f.Steps.data() + steps, nullptr, i)) return nullptr;
    const TScValueList* items = from->List();
    if (!items || i < 0 || static_cast<std::uint64_t>(i) >= items->size()) return nullptr;
    TScVariant* v = (*items)[static_cast<std::size_t>(i)];
    if (!v || !v->VType || (target && (v->Flags & 1))) return nullptr;
    return v;
  };
  TScVariant* v = element(array, index, var);
  if (v && index2 >= 0) v = v->VType->Kind == vkArray ? element(v, index2, var2) : nullptr;
  if (v && o.FieldIndex >= 0) {
    const TScValueList* fields = v->List();
    if (v->VType != o.RecordType || !fields || static_cast<std::size_t>(o.FieldIndex) >= fields->size())
      return nullptr;
    v = (*fields)[static_cast<std::size_t>(o.FieldIndex)];
    if (!v || !v->VType || (target && (v->Flags & 1))) return nullptr;
  }
  return v;
}

int TScPasScript::BindFetch(TBoundFrame& f, const TCompiledOperand& o, TVariableList* locals, bool target) {
  if (!IsElementPath(o)) return -1;
  TScVariant* array = BoundOperand(o, locals, target);
  if (!array) return -1;
  // The kind declared: each pass checks the element's.
  const int kind = PathKind(o, array);
  if (kind == 0) return -1;
  TBoundFrame::TFetch fetch;
  fetch.Op = &o;
  fetch.Array = array;
  fetch.Kind = static_cast<std::uint16_t>(kind);
  fetch.Target = target;
  for (std::size_t k = f.FetchFrom; k < f.Fetches.size(); ++k)
    if (SamePath(*f.Fetches[k].Op, o) && f.Fetches[k].Kind == kind) {
      // Found before the steps run, as the earlier one is, from indexes
      // that nothing changed in between: the same element.
      fetch.Same = static_cast<std::int32_t>(k);
      f.Bindings.push_back({&o, array, o.SeenValue, vkArray, target});
      f.Fetches.push_back(fetch);
      return kind;
    }
  if (!BindIndexSteps(f, o.GroupIndex, locals, fetch.Index)) return -1;
  if (o.From == TCompiledOperand::Element2 && !BindIndexSteps(f, o.Index2, locals, fetch.Index2)) return -1;
  fetch.Var = LoneIndexVariable(f, fetch.Index);
  if (fetch.Index2 >= 0) fetch.Var2 = LoneIndexVariable(f, fetch.Index2);
  f.Bindings.push_back({&o, array, o.SeenValue, vkArray, target});
  f.Fetches.push_back(fetch);
  return fetch.Kind;
}

bool TScPasScript::RunBoundReal(const TBoundFrame& f, const TCompiledStmt& s, std::int64_t& flag) {
  // The target first, then the elements read, in the order the walk
  // evaluates them; nothing is written before every one was found.
  const TBoundFrame::TFetch* target = nullptr;
  if (s.BoundFetch >= 0) {
    for (std::int32_t k = s.BoundFetch; k < s.BoundFetchEnd; ++k) {
      const TBoundFrame::TFetch& fe = f.Fetches[static_cast<std::size_t>(k)];
      TScVariant* v = fe.Same >= 0 ? f.Fetches[static_cast<std::size_t>(fe.Same)].Found
                                   : BoundElement(f, *fe.Op, fe.Array, fe.Index, fe.Index2, fe.Target, fe.Var, fe.Var2);
      if (!v || v->VType->Kind != fe.Kind) return false;
      fe.Found = v;
      if (fe.Target) {
        target = &fe;
      } else if (fe.Place) {
        *fe.Place = &v->N;
      }
    }
  }
  if (!EvalRealSteps(f.RealSteps.data() + s.BoundReal, f.RealSteps.data() + s.BoundRealEnd, flag)) return false;
  if (target)
    std::memcpy(&target->Found->N, &f.RealSteps[static_cast<std::size_t>(target->Step)].Res, RealBytes(target->Kind));
  return true;
}

}  // namespace qz::script
