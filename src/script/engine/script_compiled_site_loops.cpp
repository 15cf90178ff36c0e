// A `for` of the main program whose body is one assignment of an Integer
// or real variable from an expression holding calls of script functions
// (`n := n + Gcd(i, 360)`, `s := s + Dist(i mod 10, 0, 3, i mod 13)`),
// run as a loop of its own: per pass RunFor's two steps and one run line
// and its variable, then the assignment as AssignNode and CalcWithCall do
// it, from operands found once per loop (the variables' slots, the
// literals typed by the target), each call entered as CallNumber enters
// it (from its site's code when it has one, RunSiteCall). Whatever the
// numbers do not take is reduced from values with Perform, as
// CalcWithCall does; anything out of the ordinary before a call ran hands
// the pass back to RunFor, which runs it its way.
//
// A call with one other operand finds its site's code
// (script_compiled_frames.cpp) once per loop; per pass only the globals
// the code was made on are checked before its call step runs.
#include "script/engine/script_engine.h"

namespace qz::script {

namespace {

// The kinds whose values CalcWithCall copies from a variable.
bool SiteLoopCopied(int k) { return KindIsInteger(k) || (k >= vkReal && k <= vkExtended) || k == vkBoolean; }

// A real kind the loop's numbers take straight (Comp goes the values' way).
bool SiteLoopReal(int k) { return k >= vkReal && k <= vkExtended; }

std::int64_t SiteLoopWidened(const TScVariant* v, int kind) {
  switch (kind) {
    case vkByte: return v->N.u8;
    case vkShortInt: return v->N.i8;
    case vkWord: return v->N.u16;
    case vkSmallInt: return v->N.i16;
    case vkCardinal: return v->N.u32;
    default: return v->N.i32;
  }
}

// A variable's value as calc copies it (NumberOf); TNumber is the engine's.
template <typename TNumber>
void SiteLoopRead(const TScVariant* v, TNumber& x) {
  x.Kind = v->VType->Kind;
  if (KindIsInteger(x.Kind)) {
    x.I = SiteLoopWidened(v, x.Kind);
  } else if (x.Kind == vkBoolean) {
    x.I = v->N.u8 ? 1 : 0;
  } else {
    switch (x.Kind) {
      case vkReal:
      case vkDouble: x.R = v->N.f64; break;
      case vkSingle: x.R = v->N.f32; break;
      default: x.R = v->N.f80; break;
    }
  }
}

// The operators the loop's numbers take: + - * of two Integers (wrapped
// to 32 bits), + - * / of Integers and reals in long double, as
// ApplyNumbers does them; false for anything else (the way of values). A
// real result is left unrounded in a.R with its kind (the left side's, an
// Extended for an Integer left side): rounded is true when it still is to
// be rounded to that kind.
template <typename TNumber>
[[gnu::always_inline]] inline bool SiteLoopApplyRaw(TPerformType op, TNumber& a, const TNumber& b, bool& rounded) {
  rounded = false;
  const bool ai = a.Kind == vkLongInt, bi = b.Kind == vkLongInt;
  if (ai && bi && op != ptDiv) {
    const std::uint32_t ua = static_cast<std::uint32_t>(a.I), ub = static_cast<std::uint32_t>(b.I);
    switch (op) {
      case PtPlus: a.I = static_cast<std::int32_t>(ua + ub); return true;
      case ptMinus: a.I = static_cast<std::int32_t>(ua - ub); return true;
      case PtMul: a.I = static_cast<std::int32_t>(ua * ub); return true;
      default: return false;
    }
  }
  if (!(ai || SiteLoopReal(a.Kind)) || !(bi || SiteLoopReal(b.Kind))) return false;
  const long double x = ai ? static_cast<long double>(a.I) : a.R;
  const long double y = bi ? static_cast<long double>(b.I) : b.R;
  long double r = 0;
  switch (op) {
    case PtPlus: r = x + y; break;
    case ptMinus: r = x - y; break;
    case PtMul: r = x * y; break;
    case ptDiv:
      if (y == 0) return false;
      r = x / y;
      break;
    default: return false;
  }
  if (ai) a.Kind = vkExtended;
  a.R = r;
  rounded = a.Kind != vkExtended;
  return true;
}
template <typename TNumber>
[[gnu::always_inline]] inline bool SiteLoopApply(TPerformType op, TNumber& a, const TNumber& b) {
  bool rounded = false;
  if (!SiteLoopApplyRaw(op, a, b, rounded)) return false;
  if (rounded) a.R = RealStoredAs(a.Kind, a.R);
  return true;
}

// A real of kind `from` rounded to it and then stored into `to`: once
// rounding to `to` gives the same bits (the same format, or no rounding
// to `from` at all).
bool SiteLoopRoundsOnce(int from, int to) {
  const bool from64 = from == vkReal || from == vkDouble, to64 = to == vkReal || to == vkDouble;
  return from == vkExtended || from == to || (from64 && to64);
}

// GetInteger and SetInteger of a value that is no reference.
std::int32_t SiteLoopIntegerOf(const TScVariant* v, int kind) {
  switch (kind) {
    case vkByte: return v->N.u8;
    case vkShortInt: return v->N.i8;
    case vkWord: return v->N.u16;
    case vkSmallInt: return v->N.i16;
    default: return v->N.i32;
  }
}
void SiteLoopStoreInteger(TScVariant* v, int kind, std::int32_t n) {
  switch (kind) {
    case vkByte:
    case vkShortInt: v->N.u8 = static_cast<std::uint8_t>(n); break;
    case vkWord:
    case vkSmallInt: v->N.u16 = static_cast<std::uint16_t>(n); break;
    default: v->N.i32 = n; break;
  }
}

// SetRealOfKind of a real kind the loop's numbers take, in place.
[[gnu::always_inline]] inline void SiteLoopStoreReal(TScVariant* v, int kind, long double x) {
  switch (kind) {
    case vkReal:
    case vkDouble: v->N.f64 = static_cast<double>(x); break;
    case vkSingle: v->N.f32 = static_cast<float>(x); break;
    default: v->N.f80 = x; break;
  }
}

}  // namespace

TScPasScript::TFastCalc TScPasScript::RunSiteLoop(const TCompiledStmt& s, TFlatPasses& passes) {
  // ---- the operands, found once ----
  // A target bound with the loop (its calls bound too: `n := n + F(i)`
  // with a small F) keeps AssignNode's bound way, which costs less.
  if (s.K != TCompiledStmt::Simple || s.ProcCall || s.Target < 0 || s.Expr < 0 || s.BoundTarget ||
      s.BoundReal >= 0)
    return TFastCalc::NotHandled;
  const TCompiledExpr& te = compiled_[static_cast<std::size_t>(s.Target)];
  if (te.Operands.size() != 1) return TFastCalc::NotHandled;
  const TCompiledOperand& to = te.Operands[0];
  if (to.From != TCompiledOperand::Slot || to.SlotIndex >= 0) return TFastCalc::NotHandled;
  const std::size_t globals = Variables.size();
  const std::size_t targetAt = static_cast<std::size_t>(-to.SlotIndex - 1);
  TScVariant* const target = SlotOperand(to, nullptr);
  if (!target || targetAt >= globals || Variables[targetAt].Value != target || !target->VType ||
      (target->Flags & 1))
    return TFastCalc::NotHandled;
  TTypeRec* const destType = target->VType;
  const int dk = destType->Kind;
  if (dk != vkLongInt && !SiteLoopReal(dk)) return TFastCalc::NotHandled;
  const TCompiledExpr& e = compiled_[static_cast<std::size_t>(s.Expr)];
  const int n = static_cast<int>(e.Operands.size());
  if (!e.HasCall || e.IntOnly || n > 17 || static_cast<int>(e.Postfix.size()) > 2 * n) return TFastCalc::NotHandled;
  // Each operand: a global variable (its value and type as found), a
  // literal typed by the target, or a call.
  struct TOperand {
    const TCompiledOperand* O;
    TScVariant* V;  // a variable's value, nullptr for the others
    TTypeRec* Type;
    std::size_t At;
    TNumber Literal;
  };
  TOperand ops[17];
  for (int k = 0; k < n; ++k) {
    const TCompiledOperand& o = e.Operands[static_cast<std::size_t>(k)];
    if (o.PrefixCount != 0) return TFastCalc::NotHandled;
    TOperand& x = ops[k];
    x.O = &o;
    x.V = nullptr;
    x.Type = nullptr;
    x.At = 0;
    x.Literal = TNumber{0, 0, 0};
    switch (o.From) {
      case TCompiledOperand::Slot: {
        if (o.SlotIndex >= 0) return TFastCalc::NotHandled;
        x.At = static_cast<std::size_t>(-o.SlotIndex - 1);
        x.V = SlotOperand(o, nullptr);
        if (!x.V || x.At >= globals || Variables[x.At].Value != x.V || !x.V->VType ||
            !SiteLoopCopied(x.V->VType->Kind))
          return TFastCalc::NotHandled;
        x.Type = x.V->VType;
        break;
      }
      case TCompiledOperand::IntLiteral:
        // An Integer target gives it its type, a real one an Integer's.
        x.Type = dk == vkLongInt ? destType : tLongInt;
        x.Literal.Kind = vkLongInt;
        x.Literal.I = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.Int));
        break;
      case TCompiledOperand::RealLiteral:
        x.Type = SiteLoopReal(dk) ? destType : tExtended;
        x.Literal.Kind = x.Type->Kind;
        x.Literal.R = RealStoredAs(x.Literal.Kind, o.Number);
        break;
      case TCompiledOperand::Call: break;
      default: return TFastCalc::NotHandled;
    }
  }
  // ---- the passes ----
  TScVariant* const var = passes.Var;
  const bool varInteger = var->VType && var->VType->Kind == vkLongInt;
  const std::int32_t endIndex = e.EndIndex;
  // One call and one other operand under one operator (`n + Gcd(i, 360)`,
  // `Dist(...) * 2`): read and applied without the lists.
  const bool firstCall = ops[0].O->From == TCompiledOperand::Call;
  const int callAt = n == 2 && e.Postfix.size() == 3 && e.Postfix[0] == 0 && e.Postfix[1] == 1 &&
                             e.Postfix[2] == -1 && firstCall != (ops[1].O->From == TCompiledOperand::Call)
                         ? (firstCall ? 0 : 1)
                         : -1;
  const TPerformType pairOp = callAt >= 0 ? e.Ops[0] : PtPlus;
  bool stackSeen = false;  // asked once: from the same frame it answers the same
  TNumber read[17];
  TTypeRec* types[17];
  // A variable's value read after a call: one whose kind the call made
  // one calc does not copy ends the run, as CalcWithCall ends it.
  auto readAfterCall = [&](int k) {
    const TScVariant* v = ops[k].V;
    if (!v->VType || !SiteLoopCopied(v->VType->Kind)) {
      RunError(this, kErrNotSupported);
      return false;
    }
    SiteLoopRead(v, read[k]);
    types[k] = v->VType;
    return true;
  };
  // The value stored as StoreNumber stores it; false when the
  // destination refuses its kind.
  auto store = [&](const TNumber& v) {
    if (dk == vkLongInt && v.Kind == vkLongInt) {
      target->N.i32 = static_cast<std::int32_t>(v.I);
      return true;
    }
    if (dk != vkLongInt && SiteLoopReal(v.Kind)) {
      SiteLoopStoreReal(target, dk, v.R);
      return true;
    }
    return StoreNumber(target, dk, v);
  };
  // The way of values, from the operands as read (Perform gives the
  // results and errors calc gives).
  // CallNumber of a call of the main program: its site's code first.
  // The pair's call finds its site's code once per loop, or once its
  // site has a frame (RunSiteCall's two halves): per pass only the globals
  // it was made on are checked.
  const TCompiledOperand* const pairCall = callAt >= 0 ? ops[callAt].O : nullptr;
  TCallFrame* pairSite = nullptr;
  const TFrameCode* pairCode = nullptr;
  auto call = [&](const TCompiledOperand& o, TNumber& out, TTypeRec*& type) {
    TFastCalc r = TFastCalc::NotHandled;
    if (!siteFallback_) {
      if (&o == pairCall) {
        if (o.Frame != pairSite) {
          pairSite = o.Frame;
          pairCode = pairSite ? SiteCodeOf(o) : nullptr;
        }
        if (pairCode && SiteCodeHolds(*pairCode)) return RunSiteCode(*pairCode, out, type);
      }
      if (RunSiteCall(o, out, type, r)) return r;
    }
    return CallNumber(o, nullptr, out, type);
  };
  auto byValues = [&]() {
    if (scratch_.size() < static_cast<std::size_t>(kMaxCompiledOperands)) scratch_.resize(kMaxCompiledOperands);
    TScVariant* vals[17];
    for (int k = 0; k < n; ++k) {
      TScVariant* v = &scratch_[static_cast<std::size_t>(k)];
      const TNumber& x = read[k];
      v->VType = types[k];
      v->N.f80 = 0.0L;
      if (KindIsInteger(x.Kind)) SiteLoopStoreInteger(v, x.Kind, static_cast<std::int32_t>(x.I));
      else if (KindIsReal(x.Kind)) SetReal(v, x.R);
      else v->N.u8 = x.I ? 1 : 0;
      vals[k] = v;
    }
    if (ReduceValues(e, vals, n) != TFastCalc::Done) return false;
    TScVariant* value = vals[0];
    const int vk = value->VType->Kind;
    if (KindIsInteger(vk) && dk == vkLongInt) {
      target->N.i32 = SiteLoopIntegerOf(value, vk);
      return true;
    }
    return Perform(target, value, PtSet);
  };
  for (;;) {
    // This pass was begun (its steps, its run line, the variable set).
    // AssignNode's checks and the operands' slots, before anything runs;
    // what does not hold goes RunFor's way for this pass.
    bool holds = Variables.size() == globals && Variables[targetAt].Value == target && target->VType == destType &&
                 !(target->Flags & 1);
    for (int k = 0; holds && k < n; ++k)
      if (ops[k].V && (Variables[ops[k].At].Value != ops[k].V || ops[k].V->VType != ops[k].Type)) holds = false;
    if (!holds) return TFastCalc::NotHandled;
    if (!stackSeen) {
      if (StackExhausted()) return TFastCalc::Failed;
      stackSeen = true;
    }
    Parser.SetCurrentIndex(endIndex);
    if (callAt >= 0) {
      // Two operands: the other one read before the call when it stands
      // first, after it when second.
      if (callAt == 1) {
        if (ops[0].V) {
          SiteLoopRead(ops[0].V, read[0]);
          types[0] = ops[0].V->VType;
        } else {
          read[0] = ops[0].Literal;
          types[0] = ops[0].Type;
        }
      }
      const TFastCalc r = call(*ops[callAt].O, read[callAt], types[callAt]);
      if (r == TFastCalc::Failed) return r;
      if (r == TFastCalc::NotHandled) {
        Parser.SetCurrentIndex(passes.Body);
        return r;
      }
      Parser.SetCurrentIndex(endIndex);
      if (callAt == 0) {
        if (ops[1].V) {
          if (!readAfterCall(1)) return TFastCalc::Failed;
        } else {
          read[1] = ops[1].Literal;
          types[1] = ops[1].Type;
        }
      }
      TNumber value = read[0];
      bool rounded = false;
      if (SiteLoopApplyRaw(pairOp, value, read[1], rounded)) {
        if (value.Kind != vkLongInt && dk != vkLongInt && (!rounded || SiteLoopRoundsOnce(value.Kind, dk))) {
          // Rounded once, into the target.
          SiteLoopStoreReal(target, dk, value.R);
        } else {
          if (rounded) value.R = RealStoredAs(value.Kind, value.R);
          if (!store(value) && !byValues()) return TFastCalc::Failed;
        }
      } else if (!byValues()) {
        return TFastCalc::Failed;
      }
    } else {
      // CalcWithCall: the operands read left to right, those after a call
      // after it; a later call the compiled way leaves runs from its
      // tokens.
      bool called = false;
      for (int k = 0; k < n; ++k) {
        TOperand& x = ops[k];
        if (x.V) {
          if (called) {
            if (!readAfterCall(k)) return TFastCalc::Failed;
            continue;
          }
          SiteLoopRead(x.V, read[k]);
          types[k] = x.V->VType;
          continue;
        }
        if (x.O->From != TCompiledOperand::Call) {
          read[k] = x.Literal;
          types[k] = x.Type;
          continue;
        }
        if (called) {
          TFastCalc r = call(*x.O, read[k], types[k]);
          if (r == TFastCalc::NotHandled) r = CallFromTokens(*x.O, nullptr, read[k], types[k]);
          if (r != TFastCalc::Done) return TFastCalc::Failed;
          Parser.SetCurrentIndex(endIndex);
          continue;
        }
        for (int j = k + 1; j < n; ++j)
          if (ops[j].O->From == TCompiledOperand::Call && !CallTargetSeen(*ops[j].O, nullptr) &&
              !CallTargetHolds(*ops[j].O, nullptr))
            return TFastCalc::NotHandled;
        const TFastCalc r = call(*x.O, read[k], types[k]);
        if (r == TFastCalc::Failed) return r;
        if (r == TFastCalc::NotHandled) {
          Parser.SetCurrentIndex(passes.Body);
          return r;
        }
        called = true;
        Parser.SetCurrentIndex(endIndex);
      }
      // Reduced on the numbers, stored as StoreNumber stores them.
      TNumber stack[17];
      int top = 0;
      bool unboxed = true;
      for (const std::int8_t item : e.Postfix) {
        if (item >= 0) {
          stack[top++] = read[item];
          continue;
        }
        --top;
        if (top < 1 || !SiteLoopApply(e.Ops[static_cast<std::size_t>(-item - 1)], stack[top - 1], stack[top])) {
          unboxed = false;
          break;
        }
      }
      if (!(unboxed && top == 1 && store(stack[0])) && !byValues()) return TFastCalc::Failed;
    }
    // RunFor's end of the single statement, then the next pass: its two
    // steps and one run line, the variable set; a code left over (or a
    // nesting at its bound) sends the pass back to RunFor.
    const std::uint8_t end = Parser.CurrTokenID();
    if (end != CSTI_SemiColon && end != CSTII_end && end != CSTII_else && end != CSTII_until) {
      RunError(this, end == CSTII_Except || end == CSTII_Finally ? 26 : 12);
      return TFastCalc::Failed;
    }
    Parser.SetCurrentIndex(passes.Body);
    if (passes.I == passes.To) return TFastCalc::Done;
    passes.I += passes.Step;
    if (BeginNesting >= MaxBeginNesting || Error.ErrorCode != 0) {
      passes.Resume = true;
      return TFastCalc::Done;
    }
    ++steps_;
    if (ExecRunLine()) return TFastCalc::Failed;
    if (varInteger) var->N.i32 = static_cast<std::int32_t>(passes.I);
    else SetInteger(var, static_cast<std::int32_t>(passes.I));
  }
}

}  // namespace qz::script
