// Compiled expressions: the operand and operator list calc builds from the
// tokens, built once for expressions of plain variables, number literals,
// brackets and prefixes, with each variable resolved to its slot. Evaluating
// one fills scratch values from the slots (no token walk, no name lookup, no
// new values) and reduces them with Perform exactly as calc does: tightest
// level first, left to right, literals typed by the destination. Anything
// else (calls, strings, selectors, with) stays with calc.
#include "script/engine/script_engine.h"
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

// +, - and * of two integers: the left operand's width, wrapped (as Perform).
inline bool IntegerArithmetic(TScVariant* left, TScVariant* right, TPerformType op) {
  const int lk = left->VType->Kind, rk = right->VType->Kind;
  if (!KindIsInteger(lk) || !KindIsInteger(rk) || (op != PtPlus && op != ptMinus && op != PtMul)) return false;
  const std::uint32_t a = static_cast<std::uint32_t>(IntegerOf(left, lk));
  const std::uint32_t b = static_cast<std::uint32_t>(IntegerOf(right, rk));
  StoreInteger(left, lk, static_cast<std::int32_t>(op == PtPlus ? a + b : op == ptMinus ? a - b : a * b));
  return true;
}

bool IsPrefix(std::uint8_t t) { return t == CSTI_Minus || t == CSTII_not || t == CSTI_Plus; }

// The literal types calc gives: integers take an integer destination's type
// (BYTE excepted), reals a real destination's type.
bool TakesIntegerLiteralType(int k) {
  return k == vkShortInt || k == vkWord || k == vkSmallInt || k == vkCardinal || k == vkLongInt;
}

}  // namespace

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
        if (after == CSTI_OpenRound || after == CSTI_OpenBlock || after == CSTI_Period || after == CSTI_Dereference)
          return -1;
        // Resolved in the order of ResolveStart (the with-list is empty):
        // a type name, then the locals, then the globals.
        if (Types->MayHave(name.Hash))
          for (const TTypeRec* type : Types->Types())
            if (type->Hash == name.Hash && type->Ident == name.Text) return -1;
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
  e.ScratchNeed = static_cast<int>(e.Operands.size()) + groupNeed;
  if (e.ScratchNeed > kMaxCompiledOperands) return -1;
  compiled_.push_back(std::move(e));
  return static_cast<int>(compiled_.size()) - 1;
}

TScPasScript::TFastCalc TScPasScript::EvalCompiled(const TCompiledExpr& e, TVariableList* locals, TTypeRec* destType,
                                                   int base) {
  const int n = static_cast<int>(e.Operands.size());
  const int destKind = destType ? static_cast<int>(destType->Kind) : static_cast<int>(vkNone);
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  TScVariant* vals[17];
  for (int k = 0; k < n; ++k) {
    const TCompiledOperand& o = e.Operands[static_cast<std::size_t>(k)];
    TScVariant* s = &scratch_[static_cast<std::size_t>(base + k)];
    switch (o.From) {
      case TCompiledOperand::Slot: {
        const TVariableList* list = o.SlotIndex > 0 ? locals : &Variables;
        const std::size_t at = static_cast<std::size_t>(o.SlotIndex > 0 ? o.SlotIndex - 1 : -o.SlotIndex - 1);
        if (!list || at >= list->size()) return TFastCalc::NotHandled;
        const TSCNamedVariable& slot = (*list)[at];
        if (list != o.SeenList || slot.Value != o.SeenValue) {
          if (!SameName(slot, tokens[static_cast<std::size_t>(o.NameToken)])) return TFastCalc::NotHandled;
          o.SeenList = list;
          o.SeenValue = slot.Value;
        }
        const TScVariant* v = Linked(slot.Value);
        if (!v || !v->VType || !CopiedKind(v->VType->Kind)) return TFastCalc::NotHandled;
        s->VType = v->VType;
        s->N = v->N;
        if (v->VType->Kind == vkBoolean) s->N.u8 = v->N.u8 ? 1 : 0;
        break;
      }
      case TCompiledOperand::IntLiteral:
        s->VType = TakesIntegerLiteralType(destKind) ? destType : tLongInt;
        s->N.i64 = 0;
        StoreInteger(s, s->VType->Kind, static_cast<std::int32_t>(o.Number));
        break;
      case TCompiledOperand::RealLiteral:
        s->VType = KindIsReal(destKind) ? destType : tExtended;
        s->N.i64 = 0;
        SetReal(s, o.Number);
        break;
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
  if (n == 2) {  // one operator
    if (!IntegerArithmetic(vals[0], vals[1], e.Ops[0]) && !Perform(vals[0], vals[1], e.Ops[0]))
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
        if (!IntegerArithmetic(vals[w], vals[k + 1], ops[k]) && !Perform(vals[w], vals[k + 1], ops[k]))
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
    value = Wrapped(kind, static_cast<std::int32_t>(o.Number));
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
  // Two integer operands and +, - or *: EvalCompiled's IntegerArithmetic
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

TScPasScript::TFastCalc TScPasScript::CalcCompiled(TVariableList* locals, TScVariant* dest, std::uint8_t stopToken) {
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
  if (e.Operands.size() == 2 && KindIsInteger(dk) && IntegerPair(e, locals, dest->VType, dest)) return TFastCalc::Done;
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
  // `name := expression` where the name was resolved to a plain slot
  // before (slotCache_) and the expression compiles.
  const int index = Parser.CurrentIndex();
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  if (!CompileExpressions || index < 0 || static_cast<std::size_t>(index) + 2 >= tokens.size() ||
      static_cast<std::size_t>(index) >= slotCache_.size() ||
      tokens[static_cast<std::size_t>(index) + 1].Id != CSTI_Assignment)
    return TFastCalc::NotHandled;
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

}  // namespace qz::script
