// Real arithmetic bound in a loop. A loop's real assignments and the
// conditions that compare reals are made, when the loop binds, into steps
// whose operands' kinds are fixed (the bindings are checked again after
// anything that may run other code, as for the Integer steps): each step
// knows where its operands stand, what kind they are and the kind its
// result is rounded to. The numbers are those EvalNumbers gives: long
// double arithmetic, each result rounded to its kind, literals typed by
// the destination, an integer left side made Extended by '/' or a real
// right side, Integer operators wrapped to 32 bits. A division by zero
// answers false and the statement goes the way that reports it.
#include "script/engine/script_engine.h"
#include "script/engine/script_syntax.h"

namespace qz::script {

namespace {

enum RealCode : std::uint8_t {
  kRealLoad,   // the real accumulator takes the operand (Right)
  kIntLoad,    // the integer accumulator takes the operand (Right)
  kRealSpill,  // the real accumulator pushed, before another operand loads
  kIntSpill,
  kIntToReal,  // the integer accumulator made a real one
  kRealNegate,
  kCompNegate,
  kIntNegate,
  // reals: a (Left) op b (Right), rounded to Kind, into the real accumulator
  kRealAdd,
  kRealSubtract,
  kRealMultiply,
  kRealDivide,
  // reals compared: a boolean into the integer accumulator
  kRealGreater,
  kRealLess,
  kRealEqual,
  kRealNotEqual,
  kRealGreaterEqual,
  kRealLessEqual,
  // Integers (32 bits, wrapped) and booleans into the integer accumulator
  kIntAdd,
  kIntSubtract,
  kIntMultiply,
  kIntAnd,
  kIntOr,
  kIntXor,
  kIntDiv,
  kIntMod,
  kIntGreater,
  kIntLess,
  kIntEqual,
  kIntNotEqual,
  kIntGreaterEqual,
  kIntLessEqual,
  kBoolAndOp,
  kBoolOrOp,
  kBoolXorOp,
  // the result stored into the real variable V of kind Kind: from the
  // real accumulator, or the integer one
  kStoreReal,
  kStoreInt,
};

// Where an operand comes from (Right), and where a left side (Left).
enum RealSource : std::uint8_t {
  kSrcRealAcc,
  kSrcIntAcc,
  kSrcSingle,
  kSrcDouble,
  kSrcExtended,
  kSrcComp,
  kSrcInteger,
  kSrcBoolean,
  kSrcLiteral,
};
enum RealLeft : std::uint8_t { kLeftRealStack, kLeftIntStack, kLeftRealAcc, kLeftIntAcc };

constexpr int kMaxRealStack = 16;

inline bool RealKindBound(int k) { return k >= vkReal && k <= vkComp; }
inline bool IntKindBound(int k) { return k == vkLongInt || k == vkBoolean; }

// x stored into a value of `kind` and read back, as SetReal and GetReal do.
inline long double RoundedToBound(int kind, long double x) {
  switch (kind) {
    case vkReal:
    case vkDouble: return static_cast<double>(x);
    case vkSingle: return static_cast<float>(x);
    case vkComp: return static_cast<long double>(RoundEven(x));
    default: return x;
  }
}

template <class Step>
inline long double RealRight(const Step& s, long double r, std::int64_t n) {
  switch (s.Right) {
    case kSrcRealAcc: return r;
    case kSrcIntAcc: return static_cast<long double>(n);
    case kSrcSingle: return s.V->N.f32;
    case kSrcDouble: return s.V->N.f64;
    case kSrcExtended: return s.V->N.f80;
    case kSrcComp: return static_cast<long double>(s.V->N.i64);
    case kSrcInteger: return static_cast<long double>(s.V->N.i32);
    default: return s.Real;
  }
}

template <class Step>
inline std::int64_t IntRight(const Step& s, std::int64_t n) {
  switch (s.Right) {
    case kSrcInteger: return s.V->N.i32;
    case kSrcBoolean: return s.V->N.u8 ? 1 : 0;
    case kSrcLiteral: return s.Int;
    default: return n;
  }
}

}  // namespace

bool TScPasScript::EvalRealSteps(const TRealStep* p, const TRealStep* end, std::int64_t& flag) {
  long double reals[kMaxRealStack];
  std::int64_t ints[kMaxRealStack];
  int realTop = 0, intTop = 0;
  long double r = 0;
  std::int64_t n = 0;
  for (; p != end; ++p) {
    const TRealStep& s = *p;
    switch (s.Code) {
      case kRealLoad: r = RealRight(s, r, n); continue;
      case kIntLoad: n = IntRight(s, n); continue;
      case kRealSpill: reals[realTop++] = r; continue;
      case kIntSpill: ints[intTop++] = n; continue;
      case kIntToReal: r = static_cast<long double>(n); continue;
      case kRealNegate: r = -r; continue;
      case kCompNegate: r = RoundedToBound(vkComp, -r); continue;
      case kIntNegate: n = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(n)); continue;
      case kStoreReal:
      case kStoreInt: {
        const long double x = s.Code == kStoreReal ? r : static_cast<long double>(n);
        switch (s.Kind) {
          case vkSingle: s.V->N.f32 = static_cast<float>(x); break;
          case vkExtended: s.V->N.f80 = x; break;
          default: s.V->N.f64 = static_cast<double>(x); break;  // Real, Double
        }
        continue;
      }
      default: break;
    }
    if (s.Code < kIntAdd) {
      // Reals: the right side first (it may be the accumulator the left
      // side's pop does not touch).
      const long double b = RealRight(s, r, n);
      long double a;
      switch (s.Left) {
        case kLeftRealStack: a = reals[--realTop]; break;
        case kLeftIntStack: a = static_cast<long double>(ints[--intTop]); break;
        case kLeftRealAcc: a = r; break;
        default: a = static_cast<long double>(n); break;
      }
      long double x;
      switch (s.Code) {
        case kRealAdd: x = a + b; break;
        case kRealSubtract: x = a - b; break;
        case kRealMultiply: x = a * b; break;
        case kRealDivide:
          if (b == 0) return false;
          x = a / b;
          break;
        default: {
          // As Compared: unordered values compare equal.
          const int c = a < b ? -1 : a > b ? 1 : 0;
          switch (s.Code) {
            case kRealGreater: n = c > 0; break;
            case kRealLess: n = c < 0; break;
            case kRealEqual: n = c == 0; break;
            case kRealNotEqual: n = c != 0; break;
            case kRealGreaterEqual: n = c >= 0; break;
            default: n = c <= 0; break;
          }
          continue;
        }
      }
      r = RoundedToBound(s.Kind, x);
      continue;
    }
    const std::int64_t b = IntRight(s, n);
    const std::int64_t a = s.Left == kLeftIntStack ? ints[--intTop] : n;
    const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
    switch (s.Code) {
      case kIntAdd: n = static_cast<std::int32_t>(ua + ub); break;
      case kIntSubtract: n = static_cast<std::int32_t>(ua - ub); break;
      case kIntMultiply: n = static_cast<std::int32_t>(ua * ub); break;
      case kIntAnd: n = static_cast<std::int32_t>(ua & ub); break;
      case kIntOr: n = static_cast<std::int32_t>(ua | ub); break;
      case kIntXor: n = static_cast<std::int32_t>(ua ^ ub); break;
      case kIntDiv:
      case kIntMod:
        if (b == 0) return false;
        n = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.Code == kIntDiv ? a / b : a % b));
        break;
      case kIntGreater: n = a > b; break;
      case kIntLess: n = a < b; break;
      case kIntEqual: n = a == b; break;
      case kIntNotEqual: n = a != b; break;
      case kIntGreaterEqual: n = a >= b; break;
      case kIntLessEqual: n = a <= b; break;
      case kBoolAndOp: n = (a && b) ? 1 : 0; break;
      case kBoolOrOp: n = (a || b) ? 1 : 0; break;
      default: n = (a != b) ? 1 : 0; break;
    }
  }
  flag = n;
  return true;
}

bool TScPasScript::BindRealExpr(TBoundFrame& f, const TCompiledExpr& e, TVariableList* locals, int destKind,
                                std::vector<std::uint8_t>& kinds, int depth) {
  // kinds: the kind of each value on the stack (the last one in an
  // accumulator), as EvalNumbers would find them.
  if (depth > 8 || e.HasCall) return false;
  std::vector<TRealStep>& steps = f.RealSteps;
  const int n = static_cast<int>(e.Operands.size());
  auto spill = [&]() {
    if (!kinds.empty()) steps.push_back({RealKindBound(kinds.back()) ? kRealSpill : kIntSpill, 0, 0, 0, 0, 0, nullptr});
  };
  for (const std::int8_t item : e.Postfix) {
    if (item >= 0) {
      if (item >= n) return false;
      const TCompiledOperand& o = e.Operands[static_cast<std::size_t>(item)];
      switch (o.From) {
        case TCompiledOperand::Slot:
        case TCompiledOperand::Field: {
          TScVariant* v = BoundOperand(o, locals, false);
          if (!v) return false;
          const std::uint16_t kind = v->VType->Kind;
          std::uint8_t src;
          switch (kind) {
            case vkLongInt: src = kSrcInteger; break;
            case vkBoolean: src = kSrcBoolean; break;
            case vkSingle: src = kSrcSingle; break;
            case vkReal:
            case vkDouble: src = kSrcDouble; break;
            case vkExtended: src = kSrcExtended; break;
            case vkComp: src = kSrcComp; break;
            default: return false;
          }
          spill();
          steps.push_back({RealKindBound(kind) ? kRealLoad : kIntLoad, 0, src, 0, 0, 0, v});
          f.Bindings.push_back({&o, v, o.SeenValue, kind, false});
          kinds.push_back(static_cast<std::uint8_t>(kind));
          break;
        }
        case TCompiledOperand::IntLiteral: {
          // An Integer unless the destination is an integer kind (not bound).
          if (KindIsInteger(destKind)) return false;
          spill();
          steps.push_back({kIntLoad, 0, kSrcLiteral, 0, o.Int, static_cast<long double>(o.Int), nullptr});
          kinds.push_back(vkLongInt);
          break;
        }
        case TCompiledOperand::RealLiteral: {
          const int kind = KindIsReal(destKind) ? destKind : static_cast<int>(vkExtended);
          spill();
          steps.push_back({kRealLoad, 0, kSrcLiteral, 0, 0, RoundedToBound(kind, o.Number), nullptr});
          kinds.push_back(static_cast<std::uint8_t>(kind));
          break;
        }
        case TCompiledOperand::Group: {
          const TCompiledExpr& g = compiled_[static_cast<std::size_t>(o.GroupIndex)];
          const std::size_t before = kinds.size();
          spill();
          // The bracket's steps start on an empty accumulator: its own
          // first operand does not spill again.
          std::vector<std::uint8_t> inner;
          if (!BindRealExpr(f, g, locals, vkVarRef, inner, depth + 1) || inner.size() != 1) return false;
          int kind = inner[0];
          if (g.HasDivide) {
            // calc turned the bracket's own destination into an extended real.
            if (kind == vkBoolean) return false;
            if (kind == vkLongInt) steps.push_back({kIntToReal, 0, 0, 0, 0, 0, nullptr});
            kind = vkExtended;
          }
          kinds.resize(before);
          kinds.push_back(static_cast<std::uint8_t>(kind));
          break;
        }
        default: return false;
      }
      if (kinds.size() > kMaxRealStack) return false;
      for (int p = 0; p < o.PrefixCount; ++p) {
        if (o.Prefixes[p] == CSTII_not) return false;
        if (o.Prefixes[p] != CSTI_Minus) continue;
        const int kind = kinds.back();
        if (kind == vkBoolean) return false;
        steps.push_back({kind == vkLongInt ? kIntNegate : kind == vkComp ? kCompNegate : kRealNegate, 0, 0, 0, 0, 0,
                         nullptr});
      }
      continue;
    }
    if (kinds.size() < 2) return false;
    const TPerformType op = e.Ops[static_cast<std::size_t>(-item - 1)];
    const int b = kinds.back();
    kinds.pop_back();
    const int a = kinds.back();
    const bool ai = a == vkLongInt, bi = b == vkLongInt, ar = RealKindBound(a), br = RealKindBound(b);
    TRealStep step{};
    int result;
    if (ai && bi && op != ptDiv) {
      switch (op) {
        case PtPlus: step.Code = kIntAdd; break;
        case ptMinus: step.Code = kIntSubtract; break;
        case PtMul: step.Code = kIntMultiply; break;
        case PtAnd: step.Code = kIntAnd; break;
        case ptOr: step.Code = kIntOr; break;
        case ptXor: step.Code = kIntXor; break;
        case PtIntDiv: step.Code = kIntDiv; break;
        case PtIntMod: step.Code = kIntMod; break;
        case PtGreater: step.Code = kIntGreater; break;
        case PtLess: step.Code = kIntLess; break;
        case PtEqual: step.Code = kIntEqual; break;
        case PtNotEqual: step.Code = kIntNotEqual; break;
        case PtGreaterEqual: step.Code = kIntGreaterEqual; break;
        case PtLessEqual: step.Code = kIntLessEqual; break;
        default: return false;  // shifts: the way of values
      }
      result = step.Code >= kIntGreater ? static_cast<int>(vkBoolean) : static_cast<int>(vkLongInt);
    } else if ((ai || ar) && (bi || br)) {
      switch (op) {
        case PtPlus: step.Code = kRealAdd; break;
        case ptMinus: step.Code = kRealSubtract; break;
        case PtMul: step.Code = kRealMultiply; break;
        case ptDiv: step.Code = kRealDivide; break;
        case PtGreater: step.Code = kRealGreater; break;
        case PtLess: step.Code = kRealLess; break;
        case PtEqual: step.Code = kRealEqual; break;
        case PtNotEqual: step.Code = kRealNotEqual; break;
        case PtGreaterEqual: step.Code = kRealGreaterEqual; break;
        case PtLessEqual: step.Code = kRealLessEqual; break;
        default: return false;
      }
      const bool comparison = step.Code >= kRealGreater;
      step.Kind = static_cast<std::uint8_t>(ai ? static_cast<int>(vkExtended) : a);
      result = comparison ? static_cast<int>(vkBoolean) : static_cast<int>(step.Kind);
    } else if (a == vkBoolean && b == vkBoolean && (op == PtAnd || op == ptOr || op == ptXor)) {
      step.Code = op == PtAnd ? kBoolAndOp : op == ptOr ? kBoolOrOp : kBoolXorOp;
      result = vkBoolean;
    } else {
      return false;
    }
    // The sides: the right one just loaded after the left one spilled is
    // taken from where it stands, the left one from its accumulator;
    // otherwise the right one is in its accumulator and the left one on
    // its stack.
    const std::size_t count = steps.size();
    if (count >= 2 && (steps[count - 1].Code == kRealLoad || steps[count - 1].Code == kIntLoad) &&
        (steps[count - 2].Code == kRealSpill || steps[count - 2].Code == kIntSpill)) {
      step.Right = steps[count - 1].Right;
      step.Int = steps[count - 1].Int;
      step.Real = steps[count - 1].Real;
      step.V = steps[count - 1].V;
      step.Left = RealKindBound(a) ? kLeftRealAcc : kLeftIntAcc;
      steps.resize(count - 2);
    } else {
      step.Right = RealKindBound(b) ? kSrcRealAcc : kSrcIntAcc;
      step.Left = RealKindBound(a) ? kLeftRealStack : kLeftIntStack;
    }
    steps.push_back(step);
    kinds.back() = static_cast<std::uint8_t>(result);
  }
  return true;
}

bool TScPasScript::BindRealStmt(TBoundFrame& f, const TCompiledStmt& s, TVariableList* locals) {
  const std::size_t steps = f.RealSteps.size(), bindings = f.Bindings.size();
  std::vector<std::uint8_t> kinds;
  bool bound = false;
  if (s.K == TCompiledStmt::Simple) {
    // `name := expression` into a real variable, as AssignNode's way of
    // unboxed numbers stores it.
    if (s.Target >= 0 && s.Expr >= 0) {
      const TCompiledOperand& o = compiled_[static_cast<std::size_t>(s.Target)].Operands[0];
      TScVariant* target = o.From == TCompiledOperand::Slot ? BoundOperand(o, locals, true) : nullptr;
      const int kind = target ? static_cast<int>(target->VType->Kind) : 0;
      if (kind >= vkReal && kind <= vkExtended) {
        f.Bindings.push_back({&o, target, o.SeenValue, static_cast<std::uint16_t>(kind), true});
        if (BindRealExpr(f, compiled_[static_cast<std::size_t>(s.Expr)], locals, kind, kinds, 0) && kinds.size() == 1 &&
            kinds[0] != vkBoolean) {
          f.RealSteps.push_back(
              {RealKindBound(kinds[0]) ? kStoreReal : kStoreInt, 0, 0, static_cast<std::uint8_t>(kind), 0, 0, target});
          bound = true;
        }
      }
    }
  } else if (s.CondExpr >= 0) {
    // A condition, its literals typed as calc types them for a boolean.
    bound = BindRealExpr(f, compiled_[static_cast<std::size_t>(s.CondExpr)], locals, vkBoolean, kinds, 0) &&
            kinds.size() == 1 && kinds[0] == vkBoolean;
  }
  if (bound) {
    // The stacks the steps use, brackets included, within their room.
    int reals = 0, ints = 0;
    for (std::size_t k = steps; k < f.RealSteps.size() && bound; ++k) {
      const TRealStep& x = f.RealSteps[k];
      if (x.Code == kRealSpill) ++reals;
      else if (x.Code == kIntSpill) ++ints;
      else if (x.Code >= kRealAdd && x.Code < kStoreReal && x.Left == kLeftRealStack) --reals;
      else if (x.Code >= kRealAdd && x.Code < kStoreReal && x.Left == kLeftIntStack) --ints;
      bound = reals >= 0 && ints >= 0 && reals < kMaxRealStack && ints < kMaxRealStack;
    }
    bound = bound && reals == 0 && ints == 0;
  }
  if (!bound) {
    f.RealSteps.resize(steps);
    f.Bindings.resize(bindings);
    return false;
  }
  s.BoundReal = static_cast<std::int32_t>(steps);
  s.BoundRealEnd = static_cast<std::int32_t>(f.RealSteps.size());
  return true;
}

}  // namespace qz::script
