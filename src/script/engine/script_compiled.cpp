// Compiled expressions: the operand and operator list calc builds from the
// tokens, built once for expressions of plain variables, number literals,
// brackets and prefixes, with each variable resolved to its slot. Evaluating
// one fills scratch values from the slots (no token walk, no name lookup, no
// new values) and reduces them with Perform exactly as calc does: tightest
// level first, left to right, literals typed by the destination. Anything
// else (calls, strings, selectors, with) stays with calc.
#include <cmath>
#include <cstring>

#include "script/engine/script_engine.h"
#include "script/engine/script_pinned_values.h"
#include "script/engine/script_syntax.h"

namespace qz::script {

namespace {

// Kinds whose values a compiled expression copies straight from a variable:
// the copy calc makes of them is their bits.
bool CopiedKind(int k) { return KindIsInteger(k) || (k >= vkReal && k <= vkExtended) || k == vkBoolean; }

// A slot found once for this token still holds the same name: the hash and
// the letters (names are short; a loop beats a call to memcmp).
bool SameName(const TSCNamedVariable& slot, const TSCToken& name) {
  if (slot.Hash != name.Hash || slot.Name.size() != name.Text.size()) return false;
  const char* a = slot.Name.data();
  const char* b = name.Text.data();
  for (std::size_t i = 0, n = name.Text.size(); i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// GetInteger and SetInteger of a value that is no reference.
inline std::int32_t IntegerOf(const TScVariant* v, int kind) {
  switch (kind) {
    case vkByte: return v->N.u8;
    case vkShortInt: return v->N.i8;
    case vkWord: return v->N.u16;
    case vkSmallInt: return v->N.i16;
    default: return v->N.i32;
  }
}
inline void StoreInteger(TScVariant* v, int kind, std::int32_t n) {
  switch (kind) {
    case vkByte:
    case vkShortInt: v->N.u8 = static_cast<std::uint8_t>(n); break;
    case vkWord:
    case vkSmallInt: v->N.u16 = static_cast<std::uint16_t>(n); break;
    default: v->N.i32 = n; break;
  }
}
// IntegerOf a value after StoreInteger(n) of the same kind.
inline std::int32_t Wrapped(int kind, std::int32_t n) {
  switch (kind) {
    case vkByte: return static_cast<std::uint8_t>(n);
    case vkShortInt: return static_cast<std::int8_t>(n);
    case vkWord: return static_cast<std::uint16_t>(n);
    case vkSmallInt: return static_cast<std::int16_t>(n);
    default: return n;
  }
}
inline TScVariant* Linked(TScVariant* v) {
  return v && v->VType && v->VType->Kind == vkVarRef ? GetVarLink(v) : v;
}

// An integer value widened with its own signedness, and n cut to an integer
// kind's width (as Perform reads them).
inline std::int64_t Widened(const TScVariant* v, int kind) {
  switch (kind) {
    case vkByte: return v->N.u8;
    case vkShortInt: return v->N.i8;
    case vkWord: return v->N.u16;
    case vkSmallInt: return v->N.i16;
    case vkCardinal: return v->N.u32;
    default: return v->N.i32;
  }
}
inline std::int64_t CutToKind(int kind, std::int64_t n) {
  switch (kind) {
    case vkByte: return static_cast<std::uint8_t>(n);
    case vkShortInt: return static_cast<std::int8_t>(static_cast<std::uint8_t>(n));
    case vkWord: return static_cast<std::uint16_t>(n);
    case vkSmallInt: return static_cast<std::int16_t>(static_cast<std::uint16_t>(n));
    case vkCardinal: return static_cast<std::uint32_t>(n);
    default: return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
  }
}
inline long double RealOf(const TScVariant* v, int kind) {
  switch (kind) {
    case vkReal:
    case vkDouble: return v->N.f64;
    case vkSingle: return v->N.f32;
    case vkExtended: return v->N.f80;
    case vkComp: return static_cast<long double>(v->N.i64);
    default: return static_cast<long double>(Widened(v, kind));
  }
}
inline bool Compared(TPerformType op, int c) {
  switch (op) {
    case PtGreater: return c > 0;
    case PtLess: return c < 0;
    case PtEqual: return c == 0;
    case PtNotEqual: return c != 0;
    case PtGreaterEqual: return c >= 0;
    default: return c <= 0;
  }
}
inline bool IsComparison(TPerformType op) {
  return op == PtGreater || op == PtLess || op == PtEqual || op == PtNotEqual || op == PtGreaterEqual ||
         op == PtLessEqual;
}

bool IsPrefix(std::uint8_t t) { return t == CSTI_Minus || t == CSTII_not || t == CSTI_Plus; }
bool IsSelector(std::uint8_t t) {
  return t == CSTI_OpenRound || t == CSTI_OpenBlock || t == CSTI_Period || t == CSTI_Dereference;
}

}  // namespace

// The place of field `upperName` in a record type's field text (name,
// blank, type, blank), as GetRecordField finds it; -1 when there is none.
int RecordFieldIndex(std::string_view text, std::string_view upperName) {
  auto dropWord = [&]() {
    const std::size_t p = text.find(' ');
    text = p == std::string_view::npos ? std::string_view() : text.substr(p + 1);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    text.remove_prefix(i);
  };
  for (int index = 0; !text.empty(); ++index) {
    const std::size_t p = text.find(' ');
    if ((p == std::string_view::npos ? text : text.substr(0, p)) == upperName) return index;
    dropWord();
    dropWord();
  }
  return -1;
}

namespace {

// The literal types calc gives: integers take an integer destination's type
// (BYTE excepted), reals a real destination's type.
bool TakesIntegerLiteralType(int k) {
  return k == vkShortInt || k == vkWord || k == vkSmallInt || k == vkCardinal || k == vkLongInt;
}

// + - * / on long doubles; false for a division by zero or another
// operator (the way of values then applies it, or reports it).
bool RealOperation(TPerformType op, long double a, long double b, long double& r) {
  switch (op) {
    case PtPlus: r = a + b; return true;
    case ptMinus: r = a - b; return true;
    case PtMul: r = a * b; return true;
    case ptDiv:
      if (b == 0) return false;
      r = a / b;
      return true;
    default: return false;
  }
}

}  // namespace

const TScVariant* TScPasScript::PlainSlotValue(TVariableList* locals, int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= slotCache_.size()) return nullptr;
  const std::int32_t slot = slotCache_[static_cast<std::size_t>(index)];
  const TVariableList* list = slot > 0 ? locals : slot < 0 ? &Variables : nullptr;
  const std::size_t at = static_cast<std::size_t>(slot > 0 ? slot - 1 : -slot - 1);
  if (!list || at >= list->size() || !SameName((*list)[at], Parser.Tokens()[static_cast<std::size_t>(index)]))
    return nullptr;
  return Linked((*list)[at].Value);
}

bool TScPasScript::FastOperator(TScVariant* left, TScVariant* right, TPerformType op) {
  // The operators of numbers and booleans on scratch values, with Perform's
  // results; anything else, and every error (division by zero among them),
  // is left to Perform.
  const int lk = left->VType->Kind, rk = right->VType->Kind;
  const bool li = KindIsInteger(lk), ri = KindIsInteger(rk);
  if (li && ri) {
    const std::int64_t a = Widened(left, lk);
    switch (op) {
      case PtPlus:
      case ptMinus:
      case PtMul: {
        const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(Widened(right, rk));
        StoreInteger(left, lk, static_cast<std::int32_t>(op == PtPlus ? ua + ub : op == ptMinus ? ua - ub : ua * ub));
        return true;
      }
      case PtIntDiv:
      case PtIntMod: {
        const std::int64_t d = CutToKind(lk, Widened(right, rk));
        if (d == 0) return false;
        StoreInteger(left, lk, static_cast<std::int32_t>(static_cast<std::uint32_t>(op == PtIntDiv ? a / d : a % d)));
        return true;
      }
      case PtAnd:
      case ptOr:
      case ptXor: {
        const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(Widened(right, rk));
        StoreInteger(left, lk, static_cast<std::int32_t>(op == PtAnd ? (ua & ub) : op == ptOr ? (ua | ub) : (ua ^ ub)));
        return true;
      }
      default:
        if (!IsComparison(op)) return false;
        {
          const std::int64_t b = CutToKind(lk, Widened(right, rk));
          left->VType = tBoolean;
          left->N.u8 = Compared(op, a < b ? -1 : a > b ? 1 : 0) ? 1 : 0;
        }
        return true;
    }
  }
  const bool lr = KindIsReal(lk), rr = KindIsReal(rk);
  if ((li || lr) && (ri || rr)) {
    const long double a = RealOf(left, lk), b = RealOf(right, rk);
    if (IsComparison(op)) {
      left->VType = tBoolean;
      left->N.u8 = Compared(op, a < b ? -1 : a > b ? 1 : 0) ? 1 : 0;
      return true;
    }
    long double r = 0;
    if (!RealOperation(op, a, b, r)) return false;
    if (li) left->VType = tExtended;
    SetReal(left, r);
    return true;
  }
  if (lk == vkBoolean && rk == vkBoolean && (op == PtAnd || op == ptOr || op == ptXor)) {
    const bool a = left->N.u8 != 0, b = right->N.u8 != 0;
    left->N.u8 = (op == PtAnd ? (a && b) : op == ptOr ? (a || b) : (a != b)) ? 1 : 0;
    return true;
  }
  return false;
}

int TScPasScript::CompileCall(int j, TVariableList* locals, TCompiledOperand& o, bool statement) {
  // F(a, b, ...) where F is no variable and names a script function of this
  // engine with value parameters and a number or boolean result, each
  // argument an expression that compiles.
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  const int size = static_cast<int>(tokens.size());
  auto id = [&](int k) { return k >= 0 && k < size ? tokens[static_cast<std::size_t>(k)].Id : std::uint8_t(CSTI_EOF); };
  const TSCToken& name = tokens[static_cast<std::size_t>(j)];
  if ((locals && VM_FindHashed(*locals, name.Text, name.Hash) >= 0) ||
      VM_FindHashed(Variables, name.Text, name.Hash) >= 0 || !MayBeProcedure(name.Hash))
    return -1;
  std::size_t at = 0;
  while (at < Procedures.size() && !(Procedures[at]->Hash == name.Hash && Procedures[at]->Name == name.Text)) ++at;
  if (at == Procedures.size()) return -1;
  TProcedure* proc = Procedures[at];
  if (proc->Mode != 0 || proc->Owner != this || proc->ClassType || proc->Entry < 0) return -1;
  const TDeclInfo& info = proc->Info();
  const TTypeRec* rt = Types->ByHandle(info.Result);
  if (statement ? rt != nullptr : (!rt || !CopiedKind(rt->Kind))) return -1;
  if (info.Params.empty()) return -1;
  o.ArgStarts.clear();
  o.ArgForms.clear();
  int k = j + 2;
  for (std::size_t p = 0; p < info.Params.size(); ++p) {
    // A statement's var parameter takes a plain variable.
    const bool byRef = statement && info.Params[p].Mode == 1;
    if ((info.Params[p].Mode != 0 && !byRef) || !Types->ByHandle(info.Params[p].Type)) return -1;
    const int g = CompileExpr(k, CSTI_CloseRound, locals, 1);
    if (g < 0) return -1;
    const TCompiledExpr& arg = compiled_[static_cast<std::size_t>(g)];
    if (byRef && (arg.Operands.size() != 1 || arg.Operands[0].From != TCompiledOperand::Slot ||
                  arg.Operands[0].PrefixCount != 0))
      return -1;
    const int end = arg.EndIndex;
    if (id(end) != (p + 1 == info.Params.size() ? CSTI_CloseRound : CSTI_Comma)) return -1;
    o.ArgStarts.push_back(k);
    o.ArgForms.push_back(g);
    k = end + 1;
  }
  if (IsSelector(id(k))) return -1;
  o.From = TCompiledOperand::Call;
  o.NameToken = j;
  o.Proc = proc;
  o.ProcIndex = at;
  o.ProcEpoch = procEpoch_;
  o.SeenList = nullptr;
  o.SeenLocals = o.SeenGlobals = static_cast<std::size_t>(-1);
  return k;
}

TProcedure* TScPasScript::StdProcedureAt(int j, TVariableList* locals, std::size_t* found) {
  const TSCToken& name = Parser.Tokens()[static_cast<std::size_t>(j)];
  if ((locals && VM_FindHashed(*locals, name.Text, name.Hash) >= 0) ||
      VM_FindHashed(Variables, name.Text, name.Hash) >= 0 || !MayBeProcedure(name.Hash))
    return nullptr;
  std::size_t at = 0;
  while (at < Procedures.size() && !(Procedures[at]->Hash == name.Hash && Procedures[at]->Name == name.Text)) ++at;
  if (at == Procedures.size()) return nullptr;
  TProcedure* proc = Procedures[at];
  if (proc->Mode == 0 || proc->Owner != this || !proc->Payload) return nullptr;
  if (found) *found = at;
  return proc;
}

int TScPasScript::CompileStd(int j, TVariableList* locals, TCompiledOperand& o, int depth) {
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  const int size = static_cast<int>(tokens.size());
  auto id = [&](int k) { return k >= 0 && k < size ? tokens[static_cast<std::size_t>(k)].Id : std::uint8_t(CSTI_EOF); };
  std::size_t at = 0;
  TProcedure* proc = StdProcedureAt(j, locals, &at);
  if (!proc) return -1;
  const char* tag = static_cast<const char*>(proc->Payload);
  o.ArgStarts.clear();
  o.ArgForms.clear();
  // A text argument: a plain variable, or one text literal standing alone.
  auto text = [&](int k, std::uint8_t stop) {
    if (id(k) == CSTI_String && tokens[static_cast<std::size_t>(k)].Text.size() >= 2 && id(k + 1) == stop) {
      o.ArgStarts.push_back(k);
      o.ArgForms.push_back(-1);
      return k + 1;
    }
    if (id(k) != CSTI_Identifier || id(k + 1) != stop) return -1;
    const int g = CompileExpr(k, stop, locals, depth + 1);
    if (g < 0) return -1;
    const TCompiledExpr& e = compiled_[static_cast<std::size_t>(g)];
    if (e.Operands.size() != 1 || e.Operands[0].From != TCompiledOperand::Slot || e.Operands[0].PrefixCount != 0 ||
        e.EndIndex != k + 1)
      return -1;
    o.ArgStarts.push_back(k);
    o.ArgForms.push_back(g);
    return k + 1;
  };
  auto number = [&](int k, std::uint8_t stop) {
    const int g = CompileExpr(k, stop, locals, depth + 1);
    if (g < 0) return -1;
    const int end = compiled_[static_cast<std::size_t>(g)].EndIndex;
    if (id(end) != stop) return -1;
    o.ArgStarts.push_back(k);
    o.ArgForms.push_back(g);
    return end;
  };
  int close = -1;
  if (tag == &kStdLengthTag && id(j + 2) == CSTI_Identifier && id(j + 3) == CSTI_OpenRound) {
    close = CompileCopyLength(j, locals, o, depth);
  } else if (tag == &kStdLengthTag) {
    o.StdFn = TCompiledOperand::StdLength;
    close = text(j + 2, CSTI_CloseRound);
    if (close >= 0 && o.ArgForms[0] < 0) return -1;
  } else if (tag == &kStdPosTag) {
    o.StdFn = TCompiledOperand::StdPos;
    const int comma = text(j + 2, CSTI_Comma);
    if (comma >= 0) close = text(comma + 1, CSTI_CloseRound);
  } else if (tag == &kStdOrdTag) {
    // Ord(StrGet(s, index)): the character's code.
    if (id(j + 2) != CSTI_Identifier || id(j + 3) != CSTI_OpenRound) return -1;
    TProcedure* inner = StdProcedureAt(j + 2, locals, nullptr);
    if (!inner || inner->Payload != &kStdStrGetTag) return -1;
    if (Types->MayHave(tokens[static_cast<std::size_t>(j + 2)].Hash))
      for (const TTypeRec* type : Types->Types())
        if (type->Hash == tokens[static_cast<std::size_t>(j + 2)].Hash &&
            type->Ident == tokens[static_cast<std::size_t>(j + 2)].Text)
          return -1;
    o.StdFn = TCompiledOperand::StdOrdStrGet;
    o.InnerToken = j + 2;
    o.InnerProc = inner;
    const int comma = text(j + 4, CSTI_Comma);
    if (comma < 0) return -1;
    const int innerClose = number(comma + 1, CSTI_CloseRound);
    if (innerClose < 0 || IsSelector(id(innerClose + 1)) || id(innerClose + 1) != CSTI_CloseRound) return -1;
    close = innerClose + 1;
    if (o.ArgForms[0] < 0) return -1;
  } else if (tag == &kStdStrGetTag) {
    // A character, which only a comparison with another takes (CompileExpr).
    o.StdFn = TCompiledOperand::StdStrGet;
    const int comma = text(j + 2, CSTI_Comma);
    if (comma < 0 || o.ArgForms[0] < 0) return -1;
    close = number(comma + 1, CSTI_CloseRound);
  } else if (tag == &kStdTruncTag || tag == &kStdRoundTag || tag == &kStdAbsTag || tag == &kStdSqrtTag) {
    o.StdFn = tag == &kStdTruncTag  ? TCompiledOperand::StdTrunc
              : tag == &kStdRoundTag ? TCompiledOperand::StdRound
              : tag == &kStdAbsTag   ? TCompiledOperand::StdAbs
                                     : TCompiledOperand::StdSqrt;
    close = number(j + 2, CSTI_CloseRound);
  }
  if (close < 0 || id(close) != CSTI_CloseRound || IsSelector(id(close + 1))) return -1;
  o.From = TCompiledOperand::Std;
  o.NameToken = j;
  o.Proc = proc;
  o.ProcIndex = at;
  o.ProcEpoch = procEpoch_;
  o.SeenList = nullptr;
  o.SeenLocals = o.SeenGlobals = static_cast<std::size_t>(-1);
  return close + 1;
}

bool TScPasScript::StdNumber(const TCompiledOperand& o, TVariableList* locals, TNumber& x) {
  if (!CallTargetSeen(o, locals)) {
    // Each name still the same procedure of the library.
    std::size_t at = 0;
    if (StdProcedureAt(o.NameToken, locals, &at) != o.Proc || at != o.ProcIndex ||
        (o.InnerToken >= 0 && StdProcedureAt(o.InnerToken, locals, nullptr) != o.InnerProc))
      return false;
    o.SeenList = locals;
    o.SeenLocals = locals ? locals->size() : 0;
    o.SeenGlobals = Variables.size();
    o.ProcEpoch = procEpoch_;
    o.SeenFamily = FamilyOf(locals);  // the same answer for every frame of it
  }
  auto text = [&](std::size_t a, std::string_view& out, bool byReference = false) {
    const std::int32_t g = o.ArgForms[a];
    if (g < 0) {
      const std::string& t = Parser.Tokens()[static_cast<std::size_t>(o.ArgStarts[a])].Text;
      out = std::string_view(t).substr(1, t.size() - 2);
      return true;
    }
    const TCompiledOperand& slot = compiled_[static_cast<std::size_t>(g)].Operands[0];
    const TScVariant* v = SlotOperand(slot, locals);
    if (!v || !v->VType || v->VType->Kind != vkString) return false;
    // A var parameter takes no read-only variable (the library's error 18).
    if (byReference && ((v->Flags & 1) || !slot.SeenValue || (slot.SeenValue->Flags & 1))) return false;
    out = v->Str;
    return true;
  };
  // An argument into a Longint or Extended parameter, as the compiled way
  // stores it there (an integer of another width wraps to the Longint).
  auto number = [&](std::size_t a, int kind, TNumber& n) {
    return EvalNumbers(compiled_[static_cast<std::size_t>(o.ArgForms[a])], locals, kind, n) &&
           (KindIsInteger(n.Kind) || (kind == vkExtended && KindIsReal(n.Kind)));
  };
  TNumber n{};
  switch (o.StdFn) {
    case TCompiledOperand::StdLength: {
      std::string_view t;
      if (!text(0, t)) return false;
      x.Kind = vkLongInt;
      x.I = static_cast<std::int32_t>(t.size());
      return true;
    }
    case TCompiledOperand::StdPos: {
      std::string_view a, b;
      if (!text(0, a) || !text(1, b)) return false;
      const std::size_t p = a.empty() ? std::string_view::npos : b.find(a);
      x.Kind = vkLongInt;
      x.I = p == std::string_view::npos ? 0 : static_cast<std::int32_t>(p + 1);
      return true;
    }
    case TCompiledOperand::StdCopyLength: {
      std::string_view t;
      TNumber c{};
      if (!text(0, t) || !number(1, vkLongInt, n) || !number(2, vkLongInt, c)) return false;
      x.Kind = vkLongInt;
      x.I = CopyLength(t.size(), static_cast<std::int32_t>(n.I), static_cast<std::int32_t>(c.I));
      return true;
    }
    case TCompiledOperand::StdOrdStrGet:
    case TCompiledOperand::StdStrGet: {
      std::string_view t;
      if (!text(0, t, true) || !number(1, vkLongInt, n)) return false;
      const std::int32_t i = static_cast<std::int32_t>(static_cast<std::uint32_t>(n.I));
      if (i < 1 || static_cast<std::size_t>(i) > t.size()) return false;  // the library's out of range
      // Ord's Longint, or StrGet's character as its code.
      x.Kind = o.StdFn == TCompiledOperand::StdStrGet ? vkChar : vkLongInt;
      x.I = static_cast<unsigned char>(t[static_cast<std::size_t>(i) - 1]);
      return true;
    }
    default: {
      if (!number(0, vkExtended, n)) return false;
      const long double r = KindIsInteger(n.Kind) ? static_cast<long double>(n.I) : n.R;
      if (o.StdFn == TCompiledOperand::StdAbs || o.StdFn == TCompiledOperand::StdSqrt) {
        x.Kind = vkExtended;
        x.R = o.StdFn == TCompiledOperand::StdAbs ? std::fabs(r) : std::sqrt(r);
        return true;
      }
      const long double whole = o.StdFn == TCompiledOperand::StdRound ? std::nearbyintl(r) : std::truncl(r);
      if (!(whole >= -2147483648.0L && whole <= 2147483647.0L)) return false;  // the library's out of range
      x.Kind = vkLongInt;
      x.I = static_cast<std::int32_t>(whole);
      return true;
    }
  }
}

int TScPasScript::CompileExpr(int index, std::uint8_t stopToken, TVariableList* locals, int depth) {
  if (depth > 8) return -1;
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  const int size = static_cast<int>(tokens.size());
  auto id = [&](int j) { return j >= 0 && j < size ? tokens[static_cast<std::size_t>(j)].Id : std::uint8_t(CSTI_EOF); };
  TCompiledExpr e;
  e.StopToken = stopToken;
  int groupNeed = 0;
  int j = index;
  bool wantOperator = false;
  for (;;) {
    std::uint8_t t = id(j);
    if (t == stopToken || IsGeneralEnd(t)) break;
    if (t == CSTI_EOF) return -1;
    if (wantOperator) {
      TPerformType op = PtSet;
      const int level = OperatorOf(t, op);
      if (level == 0 || op == ptIs || op == ptAs) return -1;
      if (t == CSTI_Divide) e.HasDivide = true;
      e.Ops.push_back(op);
      e.Levels.push_back(static_cast<std::uint8_t>(level));
      ++j;
      wantOperator = false;
      continue;
    }
    TCompiledOperand o;
    while (IsPrefix(t)) {
      if (o.PrefixCount == sizeof o.Prefixes) return -1;
      o.Prefixes[o.PrefixCount++] = t;
      t = id(++j);
    }
    switch (t) {
      case CSTI_Identifier: {
        const TSCToken& name = tokens[static_cast<std::size_t>(j)];
        const std::uint8_t after = id(j + 1);
        if (after == CSTI_Dereference) return -1;
        // Resolved in the order of ResolveStart (the with-list is empty):
        // a type name, then the locals, then the globals.
        if (Types->MayHave(name.Hash))
          for (const TTypeRec* type : Types->Types())
            if (type->Hash == name.Hash && type->Ident == name.Text) return -1;
        if (after == CSTI_OpenRound) {
          const int std = CompileStd(j, locals, o, depth);
          if (std >= 0) {
            j = std;
            break;
          }
          if (o.PrefixCount != 0 || depth > 0 || e.Calls == 8) return -1;
          const int end = CompileCall(j, locals, o);
          if (end < 0) return -1;
          e.HasCall = true;
          ++e.Calls;
          j = end;
          break;
        }
        int i = locals ? VM_FindHashed(*locals, name.Text, name.Hash) : -1;
        if (i >= 0) {
          o.SlotIndex = i + 1;
        } else {
          i = VM_FindHashed(Variables, name.Text, name.Hash);
          if (i < 0) return -1;  // a routine or an unknown name
          o.SlotIndex = -(i + 1);
        }
        o.From = TCompiledOperand::Slot;
        o.NameToken = j;
        ++j;
        if (after == CSTI_Period) {
          // name.field of a record variable, the field's own selectors left
          // to calc.
          if (id(j + 1) != CSTI_Identifier || IsSelector(id(j + 2))) return -1;
          const TVariableList& list = o.SlotIndex > 0 ? *locals : Variables;
          const TScVariant* rec =
              Linked(list[static_cast<std::size_t>(o.SlotIndex > 0 ? o.SlotIndex - 1 : -o.SlotIndex - 1)].Value);
          if (KindOf(rec) != vkRecord || !rec->VType->Record) return -1;
          o.FieldIndex = RecordFieldIndex(rec->VType->Record->Fields, tokens[static_cast<std::size_t>(j + 1)].Text);
          if (o.FieldIndex < 0) return -1;
          o.RecordType = rec->VType;
          o.From = TCompiledOperand::Field;
          j += 2;
        } else if (after == CSTI_OpenBlock) {
          // An element path: name[i], name[i][j], a field after them.
          j = CompileElementPath(j, locals, o, depth);
          if (j < 0) return -1;
        }
        break;
      }
      case CSTI_Integer:
      case CSTI_HexInt:
      case CSTI_Real:
        // -2147483648 (a minus taken into the number) is calc's to read.
        if (t == CSTI_Real && o.PrefixCount > 0 && o.Prefixes[o.PrefixCount - 1] == CSTI_Minus &&
            IsLowestIntegerMagnitude(tokens[static_cast<std::size_t>(j)]))
          return -1;
        o.From = t == CSTI_Real ? TCompiledOperand::RealLiteral : TCompiledOperand::IntLiteral;
        o.Number = tokens[static_cast<std::size_t>(j)].Number;
        if (o.From == TCompiledOperand::IntLiteral) o.Int = static_cast<std::int32_t>(o.Number);
        ++j;
        break;
      case CSTI_String:
        // 'c' standing alone (no text or character joined to it).
        if (id(j + 1) == CSTI_String || id(j + 1) == CSTI_Char || tokens[static_cast<std::size_t>(j)].Text.size() < 2)
          return -1;
        if (tokens[static_cast<std::size_t>(j)].Text.size() != 3) {
          // A text, which only a comparison with another takes (below).
          o.From = TCompiledOperand::TextLiteral;
          o.NameToken = j;
          ++j;
          break;
        }
        o.From = TCompiledOperand::CharLiteral;
        o.Int = static_cast<unsigned char>(tokens[static_cast<std::size_t>(j)].Text[1]);
        ++j;
        break;
      case CSTI_OpenRound: {
        const int g = CompileExpr(j + 1, CSTI_CloseRound, locals, depth + 1);
        if (g < 0) return -1;
        const TCompiledExpr& group = compiled_[static_cast<std::size_t>(g)];
        if (id(group.EndIndex) != CSTI_CloseRound) return -1;
        o.From = TCompiledOperand::Group;
        o.GroupIndex = g;
        groupNeed = std::max(groupNeed, group.ScratchNeed);
        j = group.EndIndex + 1;
        break;
      }
      default:
        return -1;
    }
    e.Operands.push_back(o);
    wantOperator = true;
    if (static_cast<int>(e.Operands.size()) > 16) return -1;
  }
  if (!wantOperator) return -1;  // empty, or an operator without its right side: calc says which
  e.EndIndex = j;
  {
    // Tightest level first, left to right within a level: a left operand
    // binds to the operator before it when that one is as tight or tighter.
    std::vector<int> pending;
    e.Postfix.push_back(0);
    for (std::size_t k = 0; k < e.Ops.size(); ++k) {
      while (!pending.empty() && e.Levels[static_cast<std::size_t>(pending.back())] <= e.Levels[k]) {
        e.Postfix.push_back(static_cast<std::int8_t>(-pending.back() - 1));
        pending.pop_back();
      }
      pending.push_back(static_cast<int>(k));
      e.Postfix.push_back(static_cast<std::int8_t>(k + 1));
    }
    while (!pending.empty()) {
      e.Postfix.push_back(static_cast<std::int8_t>(-pending.back() - 1));
      pending.pop_back();
    }
  }
  for (const TCompiledOperand& x : e.Operands)
    if (x.From == TCompiledOperand::CharLiteral ||
        (x.From == TCompiledOperand::Std && x.StdFn == TCompiledOperand::StdStrGet)) {
      // Characters only compared with each other: two operands, no prefix.
      auto character = [](const TCompiledOperand& y) {
        return y.PrefixCount == 0 && (y.From == TCompiledOperand::CharLiteral ||
                                      (y.From == TCompiledOperand::Std && y.StdFn == TCompiledOperand::StdStrGet));
      };
      if (e.Operands.size() != 2 || !IsComparison(e.Ops[0]) || !character(e.Operands[0]) ||
          !character(e.Operands[1]))
        return -1;
    }
  for (const TCompiledOperand& x : e.Operands)
    if (x.From == TCompiledOperand::TextLiteral && !IsTextComparison(e)) return -1;
  if (e.HasCall)
    // Nothing after the call may send the expression back to the token way
    // (the call would run twice): plain variables and literals only.
    for (const TCompiledOperand& x : e.Operands)
      if (x.PrefixCount != 0 || x.From == TCompiledOperand::Group || x.From == TCompiledOperand::Field ||
          x.From == TCompiledOperand::Element || x.From == TCompiledOperand::Element2 || x.From == TCompiledOperand::Std)
        return -1;
  e.IntOnly = !e.HasDivide && !e.HasCall;
  for (const TPerformType op : e.Ops)
    if (op == PtShl || op == PtShr || op == ptDiv) e.IntOnly = false;
  for (const TCompiledOperand& x : e.Operands) {
    for (int p = 0; p < x.PrefixCount; ++p)
      if (x.Prefixes[p] == CSTII_not) e.IntOnly = false;
    if (x.From == TCompiledOperand::RealLiteral || x.From == TCompiledOperand::Call || x.From == TCompiledOperand::Std ||
        x.From == TCompiledOperand::CharLiteral || x.From == TCompiledOperand::TextLiteral ||
        (x.From == TCompiledOperand::Group && !compiled_[static_cast<std::size_t>(x.GroupIndex)].IntOnly))
      e.IntOnly = false;
  }
  e.ScratchNeed = static_cast<int>(e.Operands.size()) + groupNeed;
  if (e.ScratchNeed > kMaxCompiledOperands) return -1;
  compiled_.push_back(std::move(e));
  return static_cast<int>(compiled_.size()) - 1;
}

namespace {

// A real stored into a value of `kind` and read back (SetReal, GetReal).
inline long double RoundedTo(int kind, long double x) {
  return kind == vkComp ? static_cast<long double>(RoundEven(x)) : RealStoredAs(kind, x);
}

}  // namespace

TScVariant* TScPasScript::SlotOperandChecked(const TCompiledOperand& o, TVariableList* locals) const {
  const TVariableList* list = o.SlotIndex > 0 ? locals : &Variables;
  const std::size_t at = static_cast<std::size_t>(o.SlotIndex > 0 ? o.SlotIndex - 1 : -o.SlotIndex - 1);
  if (!list || at >= list->size()) return nullptr;
  const TSCNamedVariable& slot = (*list)[at];
  if (list != o.SeenList || slot.Value != o.SeenValue) {
    // A frame of the family the name was checked in holds it at the same
    // place.
    const std::uint64_t family = FamilyOf(list);
    if (family == 0 || family != o.SeenFamily) {
      if (!SameName(slot, Parser.Tokens()[static_cast<std::size_t>(o.NameToken)])) return nullptr;
      o.SeenFamily = family;
    }
    o.SeenList = list;
    o.SeenValue = slot.Value;
  }
  return Linked(slot.Value);
}

TScVariant* TScPasScript::OperandValue(const TCompiledOperand& o, TVariableList* locals) {
  TScVariant* v = SlotOperand(o, locals);
  if (o.From == TCompiledOperand::Slot || !v) return v;
  const TScValueList* items = v->List();
  if (o.From == TCompiledOperand::Field) {
    if (v->VType != o.RecordType || !items || static_cast<std::size_t>(o.FieldIndex) >= items->size()) return nullptr;
    return Linked((*items)[static_cast<std::size_t>(o.FieldIndex)]);
  }
  return PathValue(o, locals, v);
}

bool TScPasScript::CallTargetHolds(const TCompiledOperand& o, TVariableList* locals) {
  if (CallTargetSeen(o, locals)) return true;
  const TSCToken& name = Parser.Tokens()[static_cast<std::size_t>(o.NameToken)];
  // Still no variable of that name, and still the first procedure of it.
  if (locals != o.SeenList || (locals ? locals->size() : 0) != o.SeenLocals || Variables.size() != o.SeenGlobals) {
    // Locals of the family they were searched in, of the same size, and
    // the same globals: the name is still none of theirs.
    const std::uint64_t family = FamilyOf(locals);
    if (family == 0 || family != o.SeenFamily || locals->size() != o.SeenLocals ||
        Variables.size() != o.SeenGlobals) {
      if ((locals && VM_FindHashed(*locals, name.Text, name.Hash) >= 0) ||
          VM_FindHashed(Variables, name.Text, name.Hash) >= 0)
        return false;
      o.SeenFamily = family;
    }
    o.SeenList = locals;
    o.SeenLocals = locals ? locals->size() : 0;
    o.SeenGlobals = Variables.size();
  }
  if (!MayBeProcedure(name.Hash)) return false;
  if (o.ProcEpoch != procEpoch_) {
    std::size_t at = 0;
    while (at < Procedures.size() && !(Procedures[at]->Hash == name.Hash && Procedures[at]->Name == name.Text)) ++at;
    if (at == Procedures.size() || at != o.ProcIndex || Procedures[at] != o.Proc) return false;
    o.ProcEpoch = procEpoch_;
  }
  return true;
}

[[gnu::always_inline]] inline bool TScPasScript::NumberOf(const TScVariant* v, TNumber& x) {
  x.Kind = v->VType->Kind;
  if (KindIsInteger(x.Kind)) x.I = Widened(v, x.Kind);
  else if (KindIsReal(x.Kind)) x.R = RealOf(v, x.Kind);
  else if (x.Kind == vkBoolean) x.I = v->N.u8 ? 1 : 0;
  else return false;
  return true;
}

[[gnu::always_inline]] inline bool TScPasScript::ApplyNumbers(TPerformType op, TNumber& a, const TNumber& b) {
  const bool ai = KindIsInteger(a.Kind), bi = KindIsInteger(b.Kind);
  if (ai && bi && op != ptDiv) {
    if (IsComparison(op)) {
      const std::int64_t bv = CutToKind(a.Kind, b.I);
      a.I = Compared(op, a.I < bv ? -1 : a.I > bv ? 1 : 0) ? 1 : 0;
      a.Kind = vkBoolean;
      return true;
    }
    const std::uint32_t ua = static_cast<std::uint32_t>(a.I), ub = static_cast<std::uint32_t>(b.I);
    std::int64_t r = 0;
    switch (op) {
      case PtPlus: r = static_cast<std::int32_t>(ua + ub); break;
      case ptMinus: r = static_cast<std::int32_t>(ua - ub); break;
      case PtMul: r = static_cast<std::int32_t>(ua * ub); break;
      case PtAnd: r = static_cast<std::int32_t>(ua & ub); break;
      case ptOr: r = static_cast<std::int32_t>(ua | ub); break;
      case ptXor: r = static_cast<std::int32_t>(ua ^ ub); break;
      case PtIntDiv:
      case PtIntMod: {
        const std::int64_t d = CutToKind(a.Kind, b.I);
        if (d == 0) return false;
        r = op == PtIntDiv ? a.I / d : a.I % d;
        break;
      }
      default: return false;  // shifts: the way of values
    }
    a.I = CutToKind(a.Kind, r);
    return true;
  }
  const bool ar = KindIsReal(a.Kind), br = KindIsReal(b.Kind);
  if ((ai || ar) && (bi || br)) {
    const long double x = ai ? static_cast<long double>(a.I) : a.R;
    const long double y = bi ? static_cast<long double>(b.I) : b.R;
    if (IsComparison(op)) {
      a.I = Compared(op, x < y ? -1 : x > y ? 1 : 0) ? 1 : 0;
      a.Kind = vkBoolean;
      return true;
    }
    long double r = 0;
    if (!RealOperation(op, x, y, r)) return false;
    if (ai) a.Kind = vkExtended;
    a.R = RoundedTo(a.Kind, r);
    return true;
  }
  if (a.Kind == vkChar && b.Kind == vkChar && IsComparison(op)) {
    // A character with a character, or with a text of one (a literal), by
    // their codes.
    a.I = Compared(op, a.I < b.I ? -1 : a.I > b.I ? 1 : 0) ? 1 : 0;
    a.Kind = vkBoolean;
    return true;
  }
  if (a.Kind == vkBoolean && b.Kind == vkBoolean && (op == PtAnd || op == ptOr || op == ptXor)) {
    a.I = (op == PtAnd ? (a.I && b.I) : op == ptOr ? (a.I || b.I) : (a.I != b.I)) ? 1 : 0;
    return true;
  }
  return false;
}

TScPasScript::TFastCalc TScPasScript::CallNumber(const TCompiledOperand& o, TVariableList* locals, TNumber& out,
                                                 TTypeRec*& type) {
  // A call of the main program from its site's code (script_compiled_frames.cpp).
  if (!locals && !siteFallback_) {
    TFastCalc r = TFastCalc::NotHandled;
    if (RunSiteCall(o, out, type, r)) return r;
  }
  siteFallback_ = false;
  Touched();
  if ((!CallTargetSeen(o, locals) && !CallTargetHolds(o, locals)) || StackNearlyExhausted())
    return TFastCalc::NotHandled;
  TProcedure* proc = o.Proc;
  // The declaration read once per call (each read compares its text).
  const TDeclInfo& info = proc->Info();
  // Arguments into the parameters' values: a plain Integer straight,
  // anything else as calc stores it. The arguments hold no call: nothing
  // ran yet when one of them is left to the token way.
  auto setArgs = [&](TVariableList& params) {
    for (std::size_t p = 0; p < o.ArgForms.size(); ++p) {
      TScVariant* v = params[p].Value;
      const TCompiledExpr& arg = compiled_[static_cast<std::size_t>(o.ArgForms[p])];
      if (info.Params[p].Mode == 1) {
        // A var parameter of a procedure's frame: the variable itself, as
        // ReadParams takes it (writable, of the parameter's type);
        // anything else goes the token way, which reports it.
        const TCompiledOperand& a = arg.Operands[0];
        TScVariant* target = SlotOperand(a, locals);
        const TTypeRec* declared = GetTypeLink(Types->ByHandle(info.Params[p].Type));
        if (!target || !a.SeenValue || (a.SeenValue->Flags & 1) || (target->Flags & 1) || target->VType != declared)
          return TFastCalc::NotHandled;
        v->Ref1 = target;
        Parser.SetCurrentIndex(arg.EndIndex);
        continue;
      }
      if (arg.IntOnly && v->VType && v->VType->Kind == vkLongInt) {
        if (arg.Operands.size() == 1 && arg.Operands[0].From == TCompiledOperand::Slot &&
            arg.Operands[0].PrefixCount == 0) {
          // One variable: an Integer's value taken as it is.
          const TScVariant* a = SlotOperand(arg.Operands[0], locals);
          if (a && a->VType && a->VType->Kind == vkLongInt) {
            v->N.i32 = a->N.i32;
            Parser.SetCurrentIndex(arg.EndIndex);
            continue;
          }
        }
        std::int64_t n = 0;
        bool isBoolean = false;
        if (EvalIntegers(arg, locals, n, isBoolean) && !isBoolean) {
          v->N.i32 = static_cast<std::int32_t>(n);
          Parser.SetCurrentIndex(arg.EndIndex);  // where CalcCompiled leaves it
          continue;
        }
      }
      if (!arg.HasCall && v->VType && v->VType->Kind != vkVarRef) {
        // Numbers unboxed and stored as CalcCompiled stores them (its own
        // quick ways give the same); what they leave goes its way.
        const int dk = v->VType->Kind;
        TNumber number{};
        Parser.SetCurrentIndex(arg.EndIndex);
        if (EvalNumbers(arg, locals, dk, number) && StoreNumber(v, dk, number)) continue;
      }
      Parser.SetCurrentIndex(o.ArgStarts[p]);
      const TFastCalc r = CalcCompiled(locals, v, CSTI_CloseRound);
      if (r != TFastCalc::Done) return r;
    }
    return TFastCalc::Done;
  };
  auto give = [&](const TScVariant* result) {
    type = result->VType;
    NumberOf(result, out);
  };
  if (TCallFrame* frame = ReadyFrame(o, info)) {
    // The frame of the last call: its values take the arguments, Result
    // starts at zero, and the body's compiled statement runs as RunBegin
    // runs it (found once; without one, RunBegin itself).
    struct Free {
      TCallFrame& f;
      const TTypeRec* refType;
      ~Free() {
        f.InUse = false;
        // References of var parameters point nowhere between calls.
        for (const TSCNamedVariable& slot : f.Params)
          if (slot.Value->VType == refType) slot.Value->Ref1 = nullptr;
      }
    } free{*frame, tVar};
    frame->InUse = true;
    if (const TFastCalc r = setArgs(frame->Params); r != TFastCalc::Done) return r;
    if (frame->Result) frame->Result->N.f80 = 0.0L;
    for (std::size_t k = frame->LocalsFrom; k < frame->Params.size(); ++k) {
      TScVariant* v = frame->Params[k].Value;
      std::memset(static_cast<void*>(&v->N), 0, sizeof v->N);
      v->Flags = 0;
    }
    ProcStack.push_back(proc);
    TVariableList* savedLocals = CurrLocals;
    CurrLocals = &frame->Params;
    TCallFrame* const savedFrame = runFrame_;
    runFrame_ = frame;
    const int saved = Parser.CurrentIndex();
    Parser.SetCurrentIndex(frame->Entry);
    TScValueList with;
    bool ok = false;
    if (frame->Body > 0) {
      // RunBegin's nesting; its stack check is the one above, which left
      // more than this frame needs.
      const TNesting nesting(*this);
      if (nesting.Entered && !RunFrameCode(*frame, with, ok))
        ok = RunNode(*stmts_[static_cast<std::size_t>(frame->Body - 1)], with, &frame->Params);
    } else {
      ok = RunBegin(with, &frame->Params, false);
    }
    for (TScVariant* w : with) DestroyCajVariant(w);
    if (!ok && Error.ErrorCode == kErrExit) {
      ClearError();
      ok = true;
    }
    Parser.SetCurrentIndex(saved);
    ProcStack.pop_back();
    CurrLocals = savedLocals;
    runFrame_ = savedFrame;
    if (!ok || Error.ErrorCode != 0) return TFastCalc::Failed;
    if (frame->Result) give(frame->Result);
    return TFastCalc::Done;
  }
  // As DoProc: the list's storage from earlier calls, the arguments
  // evaluated into values of the parameters' types, the body run.
  TTypeRec* rt = Types->ByHandle(info.Result);
  if (!rt || !CopiedKind(rt->Kind) || info.Params.size() != o.ArgStarts.size()) return TFastCalc::NotHandled;
  TVariableList params;
  if (!paramLists_.empty()) {
    params.swap(paramLists_.back());
    paramLists_.pop_back();
  }
  struct GiveBack {
    TScPasScript& engine;
    std::vector<TVariableList>& pool;
    TVariableList& list;
    ~GiveBack() {
      engine.ReleaseParams(list);
      if (list.capacity() != 0 && list.empty() && pool.size() < 64) {
        pool.emplace_back();
        pool.back().swap(list);
      }
    }
  } giveBack{*this, paramLists_, params};
  for (std::size_t p = 0; p < info.Params.size(); ++p)
    VM_Add(params, NewValue(Types->ByHandle(info.Params[p].Type)), info.Params[p].Name);
  if (const TFastCalc r = setArgs(params); r != TFastCalc::Done) return r;
  TScVariant* result = NewValue(rt);
  ProcStack.push_back(proc);
  TVariableList* savedLocals = CurrLocals;
  CurrLocals = &params;
  const bool ok = CallBody(proc, params, result, false);
  ProcStack.pop_back();
  CurrLocals = savedLocals;
  if (!ok || Error.ErrorCode != 0) {
    DestroyCajVariant(result);
    return TFastCalc::Failed;
  }
  give(result);
  DestroyCajVariant(result);
  return TFastCalc::Done;
}

TScPasScript::TFastCalc TScPasScript::CallFromTokens(const TCompiledOperand& o, TVariableList* locals, TNumber& out,
                                                     TTypeRec*& type) {
  // At the bracket after the name, where calc calls DoProc.
  Parser.SetCurrentIndex(o.ArgStarts.front() - 1);
  TScValueList with;
  TScVariant* r = DoProc(with, nullptr, o.Proc, locals);
  if (!r || Error.ErrorCode != 0 || !r->VType || !CopiedKind(r->VType->Kind)) {
    if (Error.ErrorCode == 0) RunError(this, kErrNotSupported);
    DestroyCajVariant(r);
    return TFastCalc::Failed;
  }
  type = r->VType;
  NumberOf(r, out);
  DestroyCajVariant(r);
  return TFastCalc::Done;
}

bool TScPasScript::StoreNumber(TScVariant* dest, int dk, const TNumber& v) {
  // As Perform stores a value of that kind; a kind the destination refuses
  // is left to the way of values, which reports it.
  if (KindIsInteger(dk) && KindIsInteger(v.Kind)) {
    StoreInteger(dest, dk, static_cast<std::int32_t>(v.I));
    return true;
  }
  if (KindIsReal(dk) && (KindIsInteger(v.Kind) || KindIsReal(v.Kind))) {
    // dest is the real itself (a reference's kind is none of these).
    SetRealOfKind(dest, dk, KindIsInteger(v.Kind) ? static_cast<long double>(v.I) : v.R);
    return true;
  }
  if (dk == vkBoolean && v.Kind == vkBoolean) {
    dest->N.u8 = v.I ? 1 : 0;
    return true;
  }
  return false;
}

TScPasScript::TFastCalc TScPasScript::CallStatement(const TCompiledOperand& o, TVariableList* locals) {
  // CallNumber's way with a procedure's frame (no Result; a call made
  // while it is in use takes the next depth's); without one the walk runs
  // it.
  TNumber unused;
  TTypeRec* type = nullptr;
  return CallNumber(o, locals, unused, type);
}

TScPasScript::TCallFrame* TScPasScript::ReadyFrame(const TCompiledOperand& o, const TDeclInfo& info) {
  TProcedure* proc = o.Proc;
  if (o.Frame && o.Frame->Proc != proc) return nullptr;
  // The first frame not in use, one per depth of calls through this site.
  TCallFrame* frame = o.Frame && o.Frame->Hint ? o.Frame->Hint : o.Frame;
  if (frame && !frame->InUse) {
    while (frame->Shallower && !frame->Shallower->InUse) frame = frame->Shallower;
  } else {
    while (frame && frame->InUse) frame = frame->Deeper ? frame->Deeper : DeeperFrame(*frame);
  }
  if (frame) o.Frame->Hint = frame;
  TTypeRec* rt = Types->ByHandle(info.Result);
  // A function's frame of a number result, a procedure's of none.
  if (frame && (frame->Result == nullptr) != (rt == nullptr)) return nullptr;
  // Locals checked against another procedure list or other globals: made
  // anew on every call.
  if (frame && frame->LocalsFrom < frame->Params.size() &&
      (frame->LocalsEpoch != procEpoch_ || frame->LocalsGlobals != Variables.size()))
    return nullptr;
  if (!frame) {
    if ((rt && !CopiedKind(rt->Kind)) || info.Params.size() != o.ArgStarts.size()) return nullptr;
    frame = CallFrameFor(o, proc, rt);
    if (!frame) return nullptr;
  }
  if (frame->Body == 0) {
    // The body's compiled statement, found once.
    frame->Body = -1;
    const int saved = Parser.CurrentIndex();
    Parser.SetCurrentIndex(frame->Entry);
    if (Parser.CurrTokenID() == CSTII_begin && CompiledStatement(&frame->Params))
      frame->Body = stmtCache_[static_cast<std::size_t>(frame->Entry)];
    Parser.SetCurrentIndex(saved);
  }
  return frame;
}

TScPasScript::TCallFrame* TScPasScript::DeeperFrame(TCallFrame& f) {
  auto frame = std::make_unique<TCallFrame>();
  frame->Proc = f.Proc;
  for (const TSCNamedVariable& slot : f.Params) {
    TScVariant* v = NewValue(slot.Value->VType);
    if (slot.Value == f.Result) frame->Result = v;
    VM_Add(frame->Params, v, slot.Name);
  }
  frame->Entry = f.Entry;
  frame->LocalsFrom = f.LocalsFrom;
  frame->LocalsEpoch = f.LocalsEpoch;
  frame->LocalsGlobals = f.LocalsGlobals;
  frame->Shallower = &f;
  frame->Family = f.Family;  // the same names at the same places
  f.Deeper = frame.get();
  callFrames_.push_back(std::move(frame));
  return f.Deeper;
}

void TScPasScript::ClearCallFrames() {
  for (const std::unique_ptr<TCallFrame>& f : callFrames_) {
    VM_Clear(f->Params);  // Result among them, as RESULT
  }
  callFrames_.clear();
  frameFamilies_.clear();
  frameCodes_.clear();
  runFrame_ = nullptr;
  // Loops bound over a frame's locals are bound afresh.
  for (const std::unique_ptr<TBoundFrame>& f : boundFrames_) f->Root = nullptr;
}

TScPasScript::TCallFrame* TScPasScript::CallFrameFor(const TCompiledOperand& o, TProcedure* proc,
                                                     TTypeRec* resultType) {
  if (o.Frame) return o.Frame->Proc == proc && !o.Frame->InUse ? o.Frame : nullptr;
  if (o.NoFrame) return nullptr;
  o.NoFrame = true;
  if (proc->Mode != 0 || proc->Owner != this || proc->ClassType || proc->Entry < 0) return nullptr;
  const TDeclInfo& info = proc->Info();
  for (const TParamInfo& param : info.Params) {
    const TTypeRec* t = Types->ByHandle(param.Type);
    // A procedure's var parameters are references set at each call.
    if ((param.Mode != 0 && (resultType || param.Mode != 1)) || !t || !CopiedKind(t->Kind)) return nullptr;
  }
  // The body's first token, as CallBody finds it; a var section makes its
  // locals anew on every call (that way stays CallBody's).
  int entry = -1;
  if (const auto found = entryIndex_.find(proc->Entry); found != entryIndex_.end()) {
    entry = found->second;
  } else {
    const int saved = Parser.CurrentIndex();
    Parser.SetCurrTokenPos(proc->Entry);
    entry = Parser.CurrentIndex();
    entryIndex_.emplace(proc->Entry, entry);
    Parser.SetCurrentIndex(saved);
  }
  if (entry < 0) return nullptr;
  auto frame = std::make_unique<TCallFrame>();
  frame->Proc = proc;
  for (const TParamInfo& param : info.Params)
    VM_Add(frame->Params, NewValue(param.Mode == 1 ? tVar : Types->ByHandle(param.Type)), param.Name);
  // RESULT is the result's value itself, as DoProc gives it (a procedure
  // has none).
  if (resultType) {
    frame->Result = NewValue(resultType);
    VM_Add(frame->Params, frame->Result, "RESULT");
  }
  frame->LocalsFrom = frame->Params.size();
  if (Parser.Tokens()[static_cast<std::size_t>(entry)].Id == CSTII_var) {
    // A var section of `names: Type;` groups, each type a declared name of
    // a number or boolean: the locals made here as ProcessVars makes them
    // (the same checks of their names), the body's first token after it.
    // Anything else makes them anew on every call (CallBody's way).
    const std::vector<TSCToken>& tokens = Parser.Tokens();
    const int size = static_cast<int>(tokens.size());
    auto id = [&](int k) { return k >= 0 && k < size ? tokens[static_cast<std::size_t>(k)].Id : std::uint8_t(CSTI_EOF); };
    int k = entry + 1;
    bool fits = true;
    do {
      std::vector<const std::string*> names;
      for (;;) {
        if (id(k) != CSTI_Identifier) {
          fits = false;
          break;
        }
        const std::string& name = tokens[static_cast<std::size_t>(k)].Text;
        for (const std::string* n : names) fits = fits && *n != name;
        if (!fits || IdentifierExists(false, &frame->Params, name)) {
          fits = false;
          break;
        }
        names.push_back(&name);
        if (id(++k) != CSTI_Comma) break;
        ++k;
      }
      if (!fits || id(k) != CSTI_Colon || id(k + 1) != CSTI_Identifier || id(k + 2) != CSTI_SemiColon) {
        fits = false;
        break;
      }
      TTypeRec* t = GetTypeLink(Types->Get(tokens[static_cast<std::size_t>(k + 1)].Text));
      if (!t || !CopiedKind(t->Kind)) {
        fits = false;
        break;
      }
      for (const std::string* n : names) VM_Add(frame->Params, NewValue(t), *n);
      k += 3;
    } while (id(k) == CSTI_Identifier);
    if (!fits || id(k) != CSTII_begin) {
      VM_Clear(frame->Params);
      return nullptr;
    }
    entry = k;
    frame->LocalsEpoch = procEpoch_;
    frame->LocalsGlobals = Variables.size();
  }
  frame->Entry = entry;
  for (const TSCNamedVariable& slot : frame->Params)
    if (!slot.Value || !slot.Value->VType) {
      VM_Clear(frame->Params);
      return nullptr;
    }
  o.NoFrame = false;
  o.Frame = frame.get();
  JoinFrameFamily(*frame);
  callFrames_.push_back(std::move(frame));
  return o.Frame;
}

bool TScPasScript::EvalNumbers(const TCompiledExpr& e, TVariableList* locals, int destKind, TNumber& out) {
  // The expression on unboxed numbers, with the results Perform gives on
  // values: integers wrap at the left operand's width, reals are rounded to
  // their kind, a '/' or a real operand makes an integer left operand an
  // extended real. Anything else (strings, a division by zero, `not`)
  // answers false and the expression goes the way of values.
  TNumber stack[17];
  int top = 0;
  const int n = static_cast<int>(e.Operands.size());
  for (const std::int8_t item : e.Postfix) {
    if (item >= 0) {
      if (item >= n || top >= 17) return false;
      const TCompiledOperand& o = e.Operands[static_cast<std::size_t>(item)];
      TNumber& x = stack[top++];
      switch (o.From) {
        case TCompiledOperand::Slot:
        case TCompiledOperand::Field:
        case TCompiledOperand::Element:
        case TCompiledOperand::Element2: {
          const TScVariant* v = ValueOfOperand(o, locals);
          if (!v || !NumberOf(v, x)) return false;
          break;
        }
        case TCompiledOperand::IntLiteral:
          x.Kind = TakesIntegerLiteralType(destKind) ? destKind : static_cast<int>(vkLongInt);
          x.I = CutToKind(x.Kind, o.Int);
          break;
        case TCompiledOperand::RealLiteral:
          x.Kind = KindIsReal(destKind) ? destKind : static_cast<int>(vkExtended);
          x.R = RoundedTo(x.Kind, o.Number);
          break;
        case TCompiledOperand::Call:
          return false;
        case TCompiledOperand::Std:
          if (!StdNumber(o, locals, x)) return false;
          break;
        case TCompiledOperand::CharLiteral:
          x.Kind = vkChar;
          x.I = o.Int;
          break;
        case TCompiledOperand::TextLiteral:
          return false;
        case TCompiledOperand::Group: {
          const TCompiledExpr& g = compiled_[static_cast<std::size_t>(o.GroupIndex)];
          TNumber gv{};
          if (!EvalNumbers(g, locals, vkVarRef, gv)) return false;
          if (g.HasDivide) {
            // calc turned the bracket's own destination into an extended real.
            if (KindIsInteger(gv.Kind)) gv.R = static_cast<long double>(gv.I);
            else if (!KindIsReal(gv.Kind)) return false;
            gv.Kind = vkExtended;
          }
          x.Kind = gv.Kind;
          if (KindIsReal(gv.Kind)) x.R = gv.R;
          else x.I = gv.I;
          break;
        }
      }
      for (int p = 0; p < o.PrefixCount; ++p) {
        if (o.Prefixes[p] == CSTII_not) return false;
        if (o.Prefixes[p] != CSTI_Minus) continue;
        if (KindIsInteger(x.Kind)) x.I = CutToKind(x.Kind, -x.I);
        else if (KindIsReal(x.Kind)) x.R = x.Kind == vkComp ? RoundedTo(vkComp, -x.R) : -x.R;
        else return false;
      }
      continue;
    }
    if (top < 2) return false;
    --top;
    if (!ApplyNumbers(e.Ops[static_cast<std::size_t>(-item - 1)], stack[top - 1], stack[top])) return false;
  }
  if (top != 1) return false;
  // Field by field: the real part is read only when it was written.
  out.Kind = stack[0].Kind;
  if (KindIsReal(out.Kind)) out.R = stack[0].R;
  else out.I = stack[0].I;
  return true;
}

bool TScPasScript::EvalIntegers(const TCompiledExpr& e, TVariableList* locals, std::int64_t& out, bool& isBoolean) {
  // EvalNumbers where every integer is an Integer (32 bits, signed): each
  // result wraps to 32 bits, a comparison gives a boolean, booleans meet
  // only with and, or and xor. Anything else answers false.
  // One Integer or Boolean (a variable or a literal), or one operator on
  // two Integers: read and applied straight, as the steps below do;
  // anything else (or a kind they refuse) goes the steps.
  if (e.Postfix.size() == 1 || (e.Postfix.size() == 3 && e.Postfix[2] < 0)) {
    auto plain = [&](const TCompiledOperand& o, std::int64_t& v, bool& b) {
      if (o.PrefixCount != 0) return false;
      if (o.From == TCompiledOperand::IntLiteral) {
        v = o.Int;
        b = false;
        return true;
      }
      if (o.From != TCompiledOperand::Slot) return false;
      const TScVariant* x = SlotOperand(o, locals);
      if (!x || !x->VType) return false;
      b = x->VType->Kind == vkBoolean;
      if (b) v = x->N.u8 ? 1 : 0;
      else if (x->VType->Kind == vkLongInt) v = x->N.i32;
      else return false;
      return true;
    };
    std::int64_t a = 0, c = 0;
    bool ab = false, cb = false;
    if (e.Postfix.size() == 1) {
      if (e.Postfix[0] == 0 && !e.Operands.empty() && plain(e.Operands[0], a, ab)) {
        out = a;
        isBoolean = ab;
        return true;
      }
    } else if (e.Postfix[0] == 0 && e.Postfix[1] == 1 && e.Operands.size() == 2 &&
               plain(e.Operands[0], a, ab) && !ab && plain(e.Operands[1], c, cb) && !cb) {
      const TPerformType op = e.Ops[static_cast<std::size_t>(-e.Postfix[2] - 1)];
      const std::uint32_t ua = static_cast<std::uint32_t>(a), uc = static_cast<std::uint32_t>(c);
      isBoolean = false;
      if (IsComparison(op)) {
        out = Compared(op, a < c ? -1 : a > c ? 1 : 0) ? 1 : 0;
        isBoolean = true;
        return true;
      }
      switch (op) {
        case PtPlus: out = static_cast<std::int32_t>(ua + uc); return true;
        case ptMinus: out = static_cast<std::int32_t>(ua - uc); return true;
        case PtMul: out = static_cast<std::int32_t>(ua * uc); return true;
        case PtAnd: out = static_cast<std::int32_t>(ua & uc); return true;
        case ptOr: out = static_cast<std::int32_t>(ua | uc); return true;
        case ptXor: out = static_cast<std::int32_t>(ua ^ uc); return true;
        case PtIntDiv:
        case PtIntMod:
          // As the steps below divide.
          if (c == 0) return false;
          if (c == -1) {
            out = op == PtIntDiv ? static_cast<std::int32_t>(0u - ua) : 0;
          } else {
            const std::int32_t x = static_cast<std::int32_t>(a), y = static_cast<std::int32_t>(c);
            out = op == PtIntDiv ? x / y : x % y;
          }
          return true;
        default: return false;  // shifts: the way of values, as below
      }
    }
  }
  struct Item {
    std::int64_t V;
    bool B;
  };
  Item stack[17];
  int top = 0;
  const int n = static_cast<int>(e.Operands.size());
  for (const std::int8_t item : e.Postfix) {
    if (item >= 0) {
      if (item >= n || top >= 17) return false;
      const TCompiledOperand& o = e.Operands[static_cast<std::size_t>(item)];
      Item& x = stack[top++];
      switch (o.From) {
        case TCompiledOperand::Slot:
        case TCompiledOperand::Field:
        case TCompiledOperand::Element:
        case TCompiledOperand::Element2: {
          const TScVariant* v = ValueOfOperand(o, locals);
          if (!v) return false;
          if (v->VType->Kind == vkLongInt) {
            x.V = v->N.i32;
            x.B = false;
          } else if (v->VType->Kind == vkBoolean) {
            x.V = v->N.u8 ? 1 : 0;
            x.B = true;
          } else {
            return false;
          }
          break;
        }
        case TCompiledOperand::IntLiteral:
          x.V = o.Int;
          x.B = false;
          break;
        case TCompiledOperand::Group: {
          if (!EvalIntegers(compiled_[static_cast<std::size_t>(o.GroupIndex)], locals, x.V, x.B)) return false;
          break;
        }
        default: return false;
      }
      for (int p = 0; p < o.PrefixCount; ++p) {
        if (o.Prefixes[p] == CSTII_not) return false;
        if (o.Prefixes[p] != CSTI_Minus) continue;
        if (x.B) return false;
        x.V = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(x.V));
      }
      continue;
    }
    if (top < 2) return false;
    const TPerformType op = e.Ops[static_cast<std::size_t>(-item - 1)];
    Item& a = stack[top - 2];
    const Item& b = stack[top - 1];
    --top;
    if (a.B || b.B) {
      if (!a.B || !b.B || (op != PtAnd && op != ptOr && op != ptXor)) return false;
      a.V = (op == PtAnd ? (a.V && b.V) : op == ptOr ? (a.V || b.V) : (a.V != b.V)) ? 1 : 0;
      continue;
    }
    if (IsComparison(op)) {
      a.V = Compared(op, a.V < b.V ? -1 : a.V > b.V ? 1 : 0) ? 1 : 0;
      a.B = true;
      continue;
    }
    const std::uint32_t ua = static_cast<std::uint32_t>(a.V), ub = static_cast<std::uint32_t>(b.V);
    switch (op) {
      case PtPlus: a.V = static_cast<std::int32_t>(ua + ub); break;
      case ptMinus: a.V = static_cast<std::int32_t>(ua - ub); break;
      case PtMul: a.V = static_cast<std::int32_t>(ua * ub); break;
      case PtAnd: a.V = static_cast<std::int32_t>(ua & ub); break;
      case ptOr: a.V = static_cast<std::int32_t>(ua | ub); break;
      case ptXor: a.V = static_cast<std::int32_t>(ua ^ ub); break;
      case PtIntDiv:
      case PtIntMod:
        // On 32 bits (a quicker division); the one quotient past them,
        // the lowest Integer by -1, wraps to itself.
        if (b.V == 0) return false;
        if (b.V == -1) {
          a.V = op == PtIntDiv ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a.V)) : 0;
        } else {
          const std::int32_t x = static_cast<std::int32_t>(a.V), y = static_cast<std::int32_t>(b.V);
          a.V = op == PtIntDiv ? x / y : x % y;
        }
        break;
      default: return false;
    }
  }
  if (top != 1) return false;
  out = stack[0].V;
  isBoolean = stack[0].B;
  return true;
}

TScPasScript::TFastCalc TScPasScript::EvalCompiled(const TCompiledExpr& e, TVariableList* locals, TTypeRec* destType,
                                                   int base) {
  const int n = static_cast<int>(e.Operands.size());
  const int destKind = destType ? static_cast<int>(destType->Kind) : static_cast<int>(vkNone);
  TScVariant* vals[17];
  for (int k = 0; k < n; ++k) {
    const TCompiledOperand& o = e.Operands[static_cast<std::size_t>(k)];
    TScVariant* s = &scratch_[static_cast<std::size_t>(base + k)];
    switch (o.From) {
      case TCompiledOperand::Slot:
      case TCompiledOperand::Field:
      case TCompiledOperand::Element:
      case TCompiledOperand::Element2: {
        const TScVariant* v = o.From == TCompiledOperand::Slot ? SlotOperand(o, locals) : OperandValue(o, locals);
        if (!v || !v->VType || !CopiedKind(v->VType->Kind)) return TFastCalc::NotHandled;
        s->VType = v->VType;
        s->N = v->N;
        if (v->VType->Kind == vkBoolean) s->N.u8 = v->N.u8 ? 1 : 0;
        break;
      }
      case TCompiledOperand::IntLiteral:
        s->VType = TakesIntegerLiteralType(destKind) ? destType : tLongInt;
        s->N.i64 = 0;
        StoreInteger(s, s->VType->Kind, o.Int);
        break;
      case TCompiledOperand::RealLiteral:
        s->VType = KindIsReal(destKind) ? destType : tExtended;
        s->N.i64 = 0;
        SetReal(s, o.Number);
        break;
      case TCompiledOperand::Call:
        return TFastCalc::NotHandled;  // CalcWithCall's
      case TCompiledOperand::Std: {
        TNumber x{};
        if (!StdNumber(o, locals, x)) return TFastCalc::NotHandled;
        s->N.i64 = 0;
        if (x.Kind == vkLongInt) {
          s->VType = tLongInt;
          s->N.i32 = static_cast<std::int32_t>(x.I);
        } else if (x.Kind == vkChar) {
          s->VType = tChar;
          s->N.u8 = static_cast<std::uint8_t>(x.I);
        } else {
          s->VType = tExtended;
          SetReal(s, x.R);
        }
        break;
      }
      case TCompiledOperand::CharLiteral:
        // The text calc makes of the literal.
        s->VType = tString;
        s->N.i64 = 0;
        s->Str.assign(1, static_cast<char>(o.Int));
        break;
      case TCompiledOperand::TextLiteral:
        return TFastCalc::NotHandled;  // its comparisons run bound, or from the tokens
      case TCompiledOperand::Group: {
        const TCompiledExpr& g = compiled_[static_cast<std::size_t>(o.GroupIndex)];
        const TFastCalc r = EvalCompiled(g, locals, tVar, base + n);
        if (r != TFastCalc::Done) return r;
        TScVariant* gv = &scratch_[static_cast<std::size_t>(base + n)];
        const int gk = KindOf(gv);
        if (g.HasDivide) {
          // calc turned the bracket's own destination into an extended real
          // at its '/': the value is converted to it.
          if (!KindIsInteger(gk) && !KindIsReal(gk)) return TFastCalc::NotHandled;
          const long double x = GetReal(gv);
          s->VType = tExtended;
          SetReal(s, x);
        } else if (gk == vkComp) {
          s->VType = gv->VType;
          SetReal(s, GetReal(gv));
        } else {
          s->VType = gv->VType;
          s->N = gv->N;
        }
        break;
      }
    }
    for (int p = 0; p < o.PrefixCount; ++p) {
      // A prefix that does not apply changes nothing: calc reports it.
      if (o.Prefixes[p] == CSTI_Minus && !DoMinus(s)) return TFastCalc::NotHandled;
      if (o.Prefixes[p] == CSTII_not && !DoNot(s)) return TFastCalc::NotHandled;
    }
    vals[k] = s;
  }
  return ReduceValues(e, vals, n);
}

bool TScPasScript::PerformAt(const TCompiledExpr& e, TScVariant* left, TScVariant* right, TPerformType op) {
  const bool first = Error.ErrorCode == 0;
  if (Perform(left, right, op)) return true;
  // calc works an expression's operators when it reaches its end, a
  // bracket's at its closing bracket: the error is told there.
  if (first && Error.ErrorCode != 0 && e.EndIndex >= 0 && static_cast<std::size_t>(e.EndIndex) < Parser.Tokens().size())
    Error.ErrorPos = Parser.Tokens()[static_cast<std::size_t>(e.EndIndex)].Pos;
  return false;
}

TScPasScript::TFastCalc TScPasScript::ReduceValues(const TCompiledExpr& e, TScVariant** vals, int n) {
  if (n == 2) {  // one operator
    if (!FastOperator(vals[0], vals[1], e.Ops[0]) && !PerformAt(e, vals[0], vals[1], e.Ops[0]))
      return TFastCalc::Failed;
    return TFastCalc::Done;
  }
  // Operators, tightest level first, left to right within a level.
  TPerformType ops[16];
  std::uint8_t levels[16];
  for (int k = 0; k + 1 < n; ++k) {
    ops[k] = e.Ops[static_cast<std::size_t>(k)];
    levels[k] = e.Levels[static_cast<std::size_t>(k)];
  }
  int count = n;
  for (int level = 1; level <= 3 && count > 1; ++level) {
    int w = 0;
    for (int k = 0; k + 1 < count; ++k) {
      if (levels[k] == level) {
        if (!FastOperator(vals[w], vals[k + 1], ops[k]) && !PerformAt(e, vals[w], vals[k + 1], ops[k]))
          return TFastCalc::Failed;
      } else {
        ops[w] = ops[k];
        levels[w] = levels[k];
        vals[++w] = vals[k + 1];
      }
    }
    count = w + 1;
  }
  return TFastCalc::Done;
}

bool TScPasScript::IntegerOperand(const TCompiledOperand& o, TVariableList* locals, TTypeRec* destType, int& kind,
                                  std::int32_t& value) const {
  if (o.PrefixCount != 0) return false;
  if (o.From == TCompiledOperand::IntLiteral) {
    kind = TakesIntegerLiteralType(destType->Kind) ? destType->Kind : static_cast<int>(vkLongInt);
    value = Wrapped(kind, o.Int);
    return true;
  }
  if (o.From != TCompiledOperand::Slot) return false;
  const TVariableList* list = o.SlotIndex > 0 ? locals : &Variables;
  const std::size_t at = static_cast<std::size_t>(o.SlotIndex > 0 ? o.SlotIndex - 1 : -o.SlotIndex - 1);
  if (!list || at >= list->size()) return false;
  const TSCNamedVariable& slot = (*list)[at];
  if (list != o.SeenList || slot.Value != o.SeenValue) return false;  // EvalCompiled checks the name first
  const TScVariant* v = Linked(slot.Value);
  if (!v || !v->VType || !KindIsInteger(v->VType->Kind)) return false;
  kind = v->VType->Kind;
  value = IntegerOf(v, kind);
  return true;
}

bool TScPasScript::IntegerPair(const TCompiledExpr& e, TVariableList* locals, TTypeRec* destType, TScVariant* dest) {
  // Two integer operands and +, - or *: FastOperator's arithmetic
  // and the store into an integer destination, without the scratch values.
  const TPerformType op = e.Ops[0];
  if (op != PtPlus && op != ptMinus && op != PtMul) return false;
  int ka = 0, kb = 0;
  std::int32_t a = 0, b = 0;
  if (!IntegerOperand(e.Operands[0], locals, destType, ka, a) || !IntegerOperand(e.Operands[1], locals, destType, kb, b))
    return false;
  const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
  // The left operand's width, wrapped.
  StoreInteger(dest, dest->VType->Kind,
               Wrapped(ka, static_cast<std::int32_t>(op == PtPlus ? ua + ub : op == ptMinus ? ua - ub : ua * ub)));
  return true;
}

bool TScPasScript::MakeIntegerStep(int index, TVariableList* locals, TIntegerStep& step) {
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  const std::size_t at = static_cast<std::size_t>(index);
  if (!CompileExpressions || index < 0 || at + 2 >= tokens.size() || at + 2 >= exprCache_.size() ||
      at >= slotCache_.size() || tokens[at + 1].Id != CSTI_Assignment)
    return false;
  auto slotOperand = [&](std::int32_t slotIndex, int nameToken, TIntegerStep::Operand& o) {
    const TVariableList* list = slotIndex > 0 ? locals : slotIndex < 0 ? &Variables : nullptr;
    const std::size_t k = static_cast<std::size_t>(slotIndex > 0 ? slotIndex - 1 : -slotIndex - 1);
    if (!list || k >= list->size() || !SameName((*list)[k], tokens[static_cast<std::size_t>(nameToken)])) return false;
    o.List = list;
    o.At = k;
    o.Seen = (*list)[k].Value;
    const TScVariant* v = Linked((*list)[k].Value);
    return v && v->VType && KindIsInteger(v->VType->Kind);
  };
  auto endsBody = [&](std::size_t k) {
    const std::uint8_t end = k < tokens.size() ? tokens[k].Id : std::uint8_t(CSTI_EOF);
    return end == CSTI_SemiColon || end == CSTII_end || end == CSTII_else || end == CSTII_until;
  };
  if (at + 5 < tokens.size() && tokens[at + 3].Id == CSTI_Plus && tokens[at + 4].Id == CSTI_String &&
      tokens[at + 4].Text.size() >= 2 && endsBody(at + 5) && tokens[at + 2].Id == CSTI_Identifier &&
      tokens[at + 2].Hash == tokens[at].Hash && tokens[at + 2].Text == tokens[at].Text) {
    // The text as RunAssignOrCall appends it.
    const std::int32_t slotIndex = slotCache_[at];
    const TVariableList* list = slotIndex > 0 ? locals : slotIndex < 0 ? &Variables : nullptr;
    const std::size_t k = static_cast<std::size_t>(slotIndex > 0 ? slotIndex - 1 : -slotIndex - 1);
    if (!list || k >= list->size() || !SameName((*list)[k], tokens[at])) return false;
    const TScVariant* v = Linked((*list)[k].Value);
    if (!v || !v->VType || v->VType->Kind != vkString) return false;
    step.Target = {list, k, (*list)[k].Value};
    step.TargetType = v->VType;
    step.Append = true;
    step.Text = std::string_view(tokens[at + 4].Text).substr(1, tokens[at + 4].Text.size() - 2);
    return true;
  }
  if (exprCache_[at + 2] <= 0 || !slotOperand(slotCache_[at], index, step.Target)) return false;
  step.TargetType = Linked(const_cast<TScVariant*>(step.Target.Seen))->VType;
  const TCompiledExpr& e = compiled_[static_cast<std::size_t>(exprCache_[at + 2] - 1)];
  if (e.StopToken != CSTI_SemiColon || e.Operands.size() != 2) return false;
  if (e.EndIndex < 0 || !endsBody(static_cast<std::size_t>(e.EndIndex))) return false;
  step.Op = e.Ops[0];
  if (step.Op != PtPlus && step.Op != ptMinus && step.Op != PtMul) return false;
  TIntegerStep::Operand* ops[2] = {&step.A, &step.B};
  for (int k = 0; k < 2; ++k) {
    const TCompiledOperand& o = e.Operands[static_cast<std::size_t>(k)];
    if (o.PrefixCount != 0) return false;
    if (o.From == TCompiledOperand::IntLiteral) {
      ops[k]->Literal = true;
      ops[k]->Kind = TakesIntegerLiteralType(step.TargetType->Kind) ? step.TargetType->Kind : static_cast<int>(vkLongInt);
      ops[k]->Number = Wrapped(ops[k]->Kind, static_cast<std::int32_t>(o.Number));
    } else if (o.From != TCompiledOperand::Slot || !slotOperand(o.SlotIndex, o.NameToken, *ops[k])) {
      return false;
    }
  }
  return true;
}

TScPasScript::TFastCalc TScPasScript::RunIntegerStep(const TIntegerStep& step) {
  auto value = [](const TIntegerStep::Operand& o, int& kind, std::int32_t& n) {
    if (o.Literal) {
      kind = o.Kind;
      n = o.Number;
      return true;
    }
    if (o.At >= o.List->size() || (*o.List)[o.At].Value != o.Seen) return false;
    const TScVariant* v = Linked(const_cast<TScVariant*>(o.Seen));
    if (!v || !v->VType || !KindIsInteger(v->VType->Kind)) return false;
    kind = v->VType->Kind;
    n = IntegerOf(v, kind);
    return true;
  };
  const TIntegerStep::Operand& t = step.Target;
  if (t.At >= t.List->size() || (*t.List)[t.At].Value != t.Seen || (t.Seen->Flags & 1))
    return TFastCalc::NotHandled;
  TScVariant* target = Linked(const_cast<TScVariant*>(t.Seen));
  if (!target || target->VType != step.TargetType || (target->Flags & 1)) return TFastCalc::NotHandled;
  if (step.Append) {
    // Its error (the text limit, MemoryLimit) is recorded where the
    // statement ends, as RunAssignOrCall records it.
    Parser.SetCurrentIndex(Parser.CurrentIndex() + 5);
    return AppendText(target, step.Text) ? TFastCalc::Done : TFastCalc::Failed;
  }
  int ka = 0, kb = 0;
  std::int32_t a = 0, b = 0;
  if (!value(step.A, ka, a) || !value(step.B, kb, b)) return TFastCalc::NotHandled;
  const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
  const TPerformType op = step.Op;
  // The left operand's width, wrapped, stored into the target as calc does.
  StoreInteger(target, target->VType->Kind,
               Wrapped(ka, static_cast<std::int32_t>(op == PtPlus ? ua + ub : op == ptMinus ? ua - ub : ua * ub)));
  return TFastCalc::Done;
}

TScPasScript::TFastCalc TScPasScript::CalcWithCall(const TCompiledExpr& e, TVariableList* locals, TScVariant* dest) {
  // The operands as calc reads them, left to right: those before a call
  // before it runs, those after it after (a call may change them). The
  // expression holds calls and otherwise plain variables and literals
  // without prefixes (CompileExpr), and a variable keeps its kind: once the
  // later variables and the later calls' targets were found before the
  // first call, nothing sends the expression the token way after it. A
  // later call the compiled way leaves runs from its tokens, as calc runs
  // it.
  const int n = static_cast<int>(e.Operands.size());
  if (n > 17 || static_cast<int>(e.Postfix.size()) > 2 * n) return TFastCalc::NotHandled;
  TTypeRec* const destType = dest->VType;
  const int dk = destType->Kind;
  TNumber read[17];
  TTypeRec* types[17];
  const TScVariant* later[17];  // set for the variables after the call, before it runs
  bool called = false;
  for (int k = 0; k < n; ++k) {
    const TCompiledOperand& o = e.Operands[static_cast<std::size_t>(k)];
    if (o.PrefixCount != 0) return TFastCalc::NotHandled;  // before the call (checked for those after it)
    TNumber& x = read[k];
    switch (o.From) {
      case TCompiledOperand::Slot: {
        const TScVariant* v = called ? later[k] : ValueOfOperand(o, locals);
        if (!v || !v->VType || !CopiedKind(v->VType->Kind)) {
          if (!called) return TFastCalc::NotHandled;
          // A variable that changed its kind during the call: the token
          // way cannot take the expression over any more.
          RunError(this, kErrNotSupported);
          return TFastCalc::Failed;
        }
        NumberOf(v, x);
        types[k] = v->VType;
        break;
      }
      case TCompiledOperand::IntLiteral:
        types[k] = TakesIntegerLiteralType(dk) ? destType : tLongInt;
        x.Kind = types[k]->Kind;
        x.I = CutToKind(x.Kind, o.Int);
        break;
      case TCompiledOperand::RealLiteral:
        types[k] = KindIsReal(dk) ? destType : tExtended;
        x.Kind = types[k]->Kind;
        x.R = RoundedTo(x.Kind, o.Number);
        break;
      case TCompiledOperand::Call: {
        if (called) {
          TFastCalc r = CallNumber(o, locals, x, types[k]);
          if (r == TFastCalc::NotHandled) r = CallFromTokens(o, locals, x, types[k]);
          if (r != TFastCalc::Done) return TFastCalc::Failed;
          Parser.SetCurrentIndex(e.EndIndex);
          break;
        }
        for (int j = k + 1; j < n; ++j) {
          const TCompiledOperand& y = e.Operands[static_cast<std::size_t>(j)];
          if (y.PrefixCount != 0 || (y.From != TCompiledOperand::Slot && y.From != TCompiledOperand::IntLiteral &&
                                     y.From != TCompiledOperand::RealLiteral && y.From != TCompiledOperand::Call))
            return TFastCalc::NotHandled;
          if (y.From == TCompiledOperand::Call) {
            if (!CallTargetSeen(y, locals) && !CallTargetHolds(y, locals)) return TFastCalc::NotHandled;
            continue;
          }
          if (y.From != TCompiledOperand::Slot) continue;
          later[j] = ValueOfOperand(y, locals);
          if (!later[j] || !CopiedKind(later[j]->VType->Kind)) return TFastCalc::NotHandled;
        }
        const TFastCalc r = CallNumber(o, locals, x, types[k]);
        if (r != TFastCalc::Done) return r;
        called = true;
        Parser.SetCurrentIndex(e.EndIndex);
        break;
      }
      default:
        if (!called) return TFastCalc::NotHandled;
        RunError(this, kErrNotSupported);
        return TFastCalc::Failed;
    }
  }
  if (!called) return TFastCalc::NotHandled;
  // Reduced on the numbers; stored as CalcCompiled stores them.
  TNumber stack[17];
  int top = 0;
  bool unboxed = true;
  for (const std::int8_t item : e.Postfix) {
    if (item >= 0) {
      // Field by field (what was written is read, as it was written).
      TNumber& to = stack[top++];
      const TNumber& from = read[item];
      to.Kind = from.Kind;
      if (KindIsReal(from.Kind)) to.R = from.R;
      else to.I = from.I;
      continue;
    }
    --top;
    if (top < 1 || !ApplyNumbers(e.Ops[static_cast<std::size_t>(-item - 1)], stack[top - 1], stack[top])) {
      unboxed = false;
      break;
    }
  }
  if (unboxed && top == 1 && StoreNumber(dest, dk, stack[0])) return TFastCalc::Done;
  // The way of values, from the operands as read: Perform gives the
  // results and the errors calc gives.
  if (scratch_.size() < static_cast<std::size_t>(kMaxCompiledOperands)) scratch_.resize(kMaxCompiledOperands);
  TScVariant* vals[17];
  for (int k = 0; k < n; ++k) {
    TScVariant* s = &scratch_[static_cast<std::size_t>(k)];
    const TNumber& x = read[k];
    s->VType = types[k];
    s->N.f80 = 0.0L;
    if (KindIsInteger(x.Kind)) StoreInteger(s, x.Kind, static_cast<std::int32_t>(x.I));
    else if (KindIsReal(x.Kind)) SetReal(s, x.R);
    else s->N.u8 = x.I ? 1 : 0;
    vals[k] = s;
  }
  if (ReduceValues(e, vals, n) != TFastCalc::Done) return TFastCalc::Failed;
  TScVariant* value = vals[0];
  const int vk = value->VType->Kind;
  if (KindIsInteger(dk) && KindIsInteger(vk)) {
    StoreInteger(dest, dk, IntegerOf(value, vk));
    return TFastCalc::Done;
  }
  return Perform(dest, value, PtSet) ? TFastCalc::Done : TFastCalc::Failed;
}

TScPasScript::TFastCalc TScPasScript::CalcCompiled(TVariableList* locals, TScVariant* dest, std::uint8_t stopToken) {
  Touched();
  const int index = Parser.CurrentIndex();
  if (!CompileExpressions || index < 0 || !dest || !dest->VType) return TFastCalc::NotHandled;
  const std::size_t tokenCount = Parser.Tokens().size();
  if (exprCache_.size() != tokenCount) exprCache_.assign(tokenCount, 0);
  if (exprCache_[static_cast<std::size_t>(index)] == 0) {
    const int c = CompileExpr(index, stopToken, locals, 0);
    exprCache_[static_cast<std::size_t>(index)] = c < 0 ? -1 : c + 1;
  }
  const std::int32_t entry = exprCache_[static_cast<std::size_t>(index)];
  if (entry < 0) return TFastCalc::NotHandled;
  const TCompiledExpr& e = compiled_[static_cast<std::size_t>(entry - 1)];
  if (e.StopToken != stopToken) return TFastCalc::NotHandled;
  // calc makes an untyped destination an extended real at a '/'.
  if (e.HasDivide && dest->VType->Kind == vkVarRef) return TFastCalc::NotHandled;
  if (scratch_.empty()) scratch_.resize(kMaxCompiledOperands);
  // Errors of the operators are recorded at the token where calc records them.
  Parser.SetCurrentIndex(e.EndIndex);
  const int dk = dest->VType->Kind;
  if (e.IntOnly && (dk == vkLongInt || dk == vkBoolean)) {
    std::int64_t v = 0;
    bool isBoolean = false;
    if (EvalIntegers(e, locals, v, isBoolean) && isBoolean == (dk == vkBoolean)) {
      if (isBoolean) dest->N.u8 = v ? 1 : 0;
      else dest->N.i32 = static_cast<std::int32_t>(v);
      return TFastCalc::Done;
    }
  }
  if (e.HasCall) {
    const TFastCalc r = CalcWithCall(e, locals, dest);
    if (r == TFastCalc::NotHandled) Parser.SetCurrentIndex(index);
    return r;
  }
  if (e.Operands.size() == 2 && KindIsInteger(dk) && IntegerPair(e, locals, dest->VType, dest)) return TFastCalc::Done;
  TNumber number{};
  if (EvalNumbers(e, locals, dk, number) && StoreNumber(dest, dk, number)) return TFastCalc::Done;
  const TFastCalc r = EvalCompiled(e, locals, dest->VType, 0);
  if (r == TFastCalc::NotHandled) {
    Parser.SetCurrentIndex(index);
    return r;
  }
  if (r == TFastCalc::Failed) return r;
  TScVariant* value = &scratch_[0];
  const int vk = value->VType->Kind;
  if (KindIsInteger(dk) && KindIsInteger(vk)) {
    StoreInteger(dest, dk, IntegerOf(value, vk));
    return TFastCalc::Done;
  }
  return Perform(dest, value, PtSet) ? TFastCalc::Done : TFastCalc::Failed;
}

TScPasScript::TFastCalc TScPasScript::AssignCompiled(TVariableList* locals) {
  Touched();
  // `name := expression` where the name was resolved to a plain slot
  // before (slotCache_) and the expression compiles.
  const int index = Parser.CurrentIndex();
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  if (!CompileExpressions || index < 0 || static_cast<std::size_t>(index) + 2 >= tokens.size())
    return TFastCalc::NotHandled;
  const std::uint8_t after = tokens[static_cast<std::size_t>(index) + 1].Id;
  if (after == CSTI_Period || after == CSTI_OpenBlock)
    return tokens[static_cast<std::size_t>(index)].Id == CSTI_Identifier ? AssignSelected(locals, index)
                                                                        : TFastCalc::NotHandled;
  if (static_cast<std::size_t>(index) >= slotCache_.size() || after != CSTI_Assignment) return TFastCalc::NotHandled;
  const std::int32_t slotIndex = slotCache_[static_cast<std::size_t>(index)];
  const TVariableList* list = slotIndex > 0 ? locals : slotIndex < 0 ? &Variables : nullptr;
  const std::size_t at = static_cast<std::size_t>(slotIndex > 0 ? slotIndex - 1 : -slotIndex - 1);
  if (!list || at >= list->size()) return TFastCalc::NotHandled;
  const TSCNamedVariable& slot = (*list)[at];
  const std::size_t exprIndex = static_cast<std::size_t>(index) + 2;
  const TCompiledExpr* memo = exprIndex < exprCache_.size() && exprCache_[exprIndex] > 0
                                  ? &compiled_[static_cast<std::size_t>(exprCache_[exprIndex] - 1)]
                                  : nullptr;
  if (!memo || memo->TargetList != list || memo->TargetValue != slot.Value) {
    if (!SameName(slot, tokens[static_cast<std::size_t>(index)])) return TFastCalc::NotHandled;
    if (memo) {
      memo->TargetList = list;
      memo->TargetValue = slot.Value;
    }
  }
  TScVariant* target = Linked(slot.Value);
  if (!target || !target->VType || (slot.Value->Flags & 1) || (target->Flags & 1) || !CopiedKind(target->VType->Kind))
    return TFastCalc::NotHandled;
  Parser.SetCurrentIndex(index + 2);
  const TFastCalc r = CalcCompiled(locals, target, CSTI_SemiColon);
  if (r == TFastCalc::NotHandled) Parser.SetCurrentIndex(index);
  return r;
}

TScPasScript::TFastCalc TScPasScript::AssignSelected(TVariableList* locals, int index) {
  const std::size_t at = static_cast<std::size_t>(index);
  if (targetCache_.size() != Parser.Tokens().size()) targetCache_.assign(Parser.Tokens().size(), 0);
  if (targetCache_[at] == 0) {
    // The target is read as an expression of one operand up to the ':='.
    const int c = CompileExpr(index, CSTI_Assignment, locals, 0);
    bool fits = c >= 0;
    if (fits) {
      const TCompiledExpr& e = compiled_[static_cast<std::size_t>(c)];
      const TCompiledOperand& o = e.Operands[0];
      fits = e.Operands.size() == 1 && o.PrefixCount == 0 &&
             (o.From == TCompiledOperand::Field || IsElementPath(o)) &&
             Parser.Tokens()[static_cast<std::size_t>(e.EndIndex)].Id == CSTI_Assignment;
    }
    targetCache_[at] = fits ? c + 1 : -1;
  }
  if (targetCache_[at] < 0) return TFastCalc::NotHandled;
  const TCompiledExpr& e = compiled_[static_cast<std::size_t>(targetCache_[at] - 1)];
  const int exprStart = e.EndIndex + 1;
  const TCompiledOperand& o = e.Operands[0];
  TScVariant* target = IsElementPath(o) ? PathTarget(o, locals) : OperandValue(o, locals);
  if (!target || !target->VType || !CopiedKind(target->VType->Kind)) return TFastCalc::NotHandled;
  // Read-only: the value, and a field as it stands in its record (a
  // reference's own flag).
  if (target->Flags & 1) return TFastCalc::NotHandled;
  if (o.From == TCompiledOperand::Field) {
    const TScVariant* rec = Linked(const_cast<TScVariant*>(o.SeenValue));
    const TScVariant* field = (*rec->List())[static_cast<std::size_t>(o.FieldIndex)];
    if (field->Flags & 1) return TFastCalc::NotHandled;
  }
  Parser.SetCurrentIndex(exprStart);
  // Calls on the right side may remove the element: it is pinned while
  // they run, as the walk pins it.
  const TValuePin pinTarget(target);
  const TFastCalc r = CalcCompiled(locals, target, CSTI_SemiColon);
  if (r == TFastCalc::NotHandled) Parser.SetCurrentIndex(index);
  return r;
}

}  // namespace qz::script
