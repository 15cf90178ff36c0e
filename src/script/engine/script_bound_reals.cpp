// Real arithmetic bound in a loop. A loop's real assignments and the
// conditions that compare reals are made, when the loop binds, into steps
// whose operands' kinds are fixed (the bindings are checked again after
// anything that may run other code, as for the Integer steps). Each step
// computes one operator: it reads its two sides where they stand (a
// variable, a literal of its own, an earlier step's result) in the format
// they are kept in, and writes the result in the format of its kind, which
// rounds it; a step is made for its formats, so a pass runs one call per
// operator. The numbers are those EvalNumbers gives: long double
// arithmetic, each result rounded to its kind, literals typed by the
// destination, an integer left side made Extended by '/' or a real right
// side, Integer operators wrapped to 32 bits. A division by zero answers
// false and the statement goes the way that reports it.
#include <cmath>

#include "script/engine/script_engine.h"
#include "script/engine/script_syntax.h"

namespace qz::script {

namespace {

enum RealCode : std::uint8_t {
  // reals: L op R, rounded to the result's kind by its format
  kBrRealAdd,
  kBrRealSubtract,
  kBrRealMultiply,
  kBrRealDivide,
  // reals compared: a boolean
  kBrRealGreater,
  kBrRealLess,
  kBrRealEqual,
  kBrRealNotEqual,
  kBrRealGreaterEqual,
  kBrRealLessEqual,
  // Integers (32 bits, wrapped), their comparisons, booleans
  kBrIntAdd,
  kBrIntSubtract,
  kBrIntMultiply,
  kBrIntAnd,
  kBrIntOr,
  kBrIntXor,
  kBrIntDiv,
  kBrIntMod,
  kBrIntGreater,
  kBrIntLess,
  kBrIntEqual,
  kBrIntNotEqual,
  kBrIntGreaterEqual,
  kBrIntLessEqual,
  kBrBoolAnd,
  kBrBoolOr,
  kBrBoolXor,
  // one operand: a real negated (a Comp rounded again), an Integer
  // negated (wrapped), a value stored in another format
  kBrRealNegate,
  kBrIntNegate,
  kBrConvert,
  // a function of the standard library (LibraryRealStep)
  kBrLibrary,
};

// How a value is kept: the formats of TScVariant's numbers.
enum RealFormat : std::uint8_t { kBrF32, kBrF64, kBrF80, kBrI32, kBrU8, kBrComp };

// Where a step's side is: an address of its own (a variable), another
// step's result, the step's literal, an element found before the steps run
// (its fetch); its result: its own slot or an address.
enum RealWhere : std::uint8_t { kBrPlace, kBrResult, kBrLiteral, kBrFetch };

template <class Step>
using RealRun = bool (*)(const Step&);

inline bool RealKind(int k) { return k >= vkReal && k <= vkComp; }

int FormatOf(int kind) {
  switch (kind) {
    case vkSingle: return kBrF32;
    case vkReal:
    case vkDouble: return kBrF64;
    case vkExtended: return kBrF80;
    case vkComp: return kBrComp;
    case vkLongInt: return kBrI32;
    default: return kBrU8;
  }
}

template <int F>
inline long double LoadAs(const void* p) {
  if constexpr (F == kBrF32) return *static_cast<const float*>(p);
  else if constexpr (F == kBrF64) return *static_cast<const double*>(p);
  else if constexpr (F == kBrF80) return *static_cast<const long double*>(p);
  else if constexpr (F == kBrI32) return *static_cast<const std::int32_t*>(p);
  else return static_cast<long double>(*static_cast<const std::int64_t*>(p));
}

// x stored as SetReal stores it into a value of that format (a Comp
// rounded to even).
template <int F>
inline void StoreAs(void* p, long double x) {
  if constexpr (F == kBrF32) *static_cast<float*>(p) = static_cast<float>(x);
  else if constexpr (F == kBrF64) *static_cast<double*>(p) = static_cast<double>(x);
  else if constexpr (F == kBrF80) *static_cast<long double*>(p) = x;
  else *static_cast<std::int64_t*>(p) = RoundEven(x);
}

long double LoadAny(int f, const void* p) {
  switch (f) {
    case kBrF32: return LoadAs<kBrF32>(p);
    case kBrF64: return LoadAs<kBrF64>(p);
    case kBrF80: return LoadAs<kBrF80>(p);
    case kBrI32: return LoadAs<kBrI32>(p);
    default: return LoadAs<kBrComp>(p);
  }
}

void StoreAny(int f, void* p, long double x) {
  switch (f) {
    case kBrF32: StoreAs<kBrF32>(p, x); break;
    case kBrF64: StoreAs<kBrF64>(p, x); break;
    case kBrF80: StoreAs<kBrF80>(p, x); break;
    default: StoreAs<kBrComp>(p, x); break;
  }
}

// One real operator; comparisons as Compared (unordered values compare equal).
template <int Op>
inline bool RealCompute(long double a, long double b, long double& x, std::uint8_t& flag) {
  if constexpr (Op == kBrRealAdd) x = a + b;
  else if constexpr (Op == kBrRealSubtract) x = a - b;
  else if constexpr (Op == kBrRealMultiply) x = a * b;
  else if constexpr (Op == kBrRealDivide) {
    if (b == 0) return false;
    x = a / b;
  } else {
    const int c = a < b ? -1 : a > b ? 1 : 0;
    if constexpr (Op == kBrRealGreater) flag = c > 0;
    else if constexpr (Op == kBrRealLess) flag = c < 0;
    else if constexpr (Op == kBrRealEqual) flag = c == 0;
    else if constexpr (Op == kBrRealNotEqual) flag = c != 0;
    else if constexpr (Op == kBrRealGreaterEqual) flag = c >= 0;
    else flag = c <= 0;
  }
  return true;
}

template <class Step, int Op, int LF, int RF, int DF>
bool RealStep(const Step& s) {
  long double x = 0;
  std::uint8_t flag = 0;
  if (!RealCompute<Op>(LoadAs<LF>(s.L), LoadAs<RF>(s.R), x, flag)) return false;
  if constexpr (Op >= kBrRealGreater) *static_cast<std::uint8_t*>(s.D) = flag;
  else StoreAs<DF>(s.D, x);
  return true;
}

// The same for formats the made steps do not cover (Comp).
template <class Step>
bool RealStepAny(const Step& s) {
  const long double a = LoadAny(s.LF, s.L), b = LoadAny(s.RF, s.R);
  long double x = 0;
  std::uint8_t flag = 0;
  bool ok = true;
  switch (s.Code) {
    case kBrRealAdd: ok = RealCompute<kBrRealAdd>(a, b, x, flag); break;
    case kBrRealSubtract: ok = RealCompute<kBrRealSubtract>(a, b, x, flag); break;
    case kBrRealMultiply: ok = RealCompute<kBrRealMultiply>(a, b, x, flag); break;
    case kBrRealDivide: ok = RealCompute<kBrRealDivide>(a, b, x, flag); break;
    case kBrRealGreater: ok = RealCompute<kBrRealGreater>(a, b, x, flag); break;
    case kBrRealLess: ok = RealCompute<kBrRealLess>(a, b, x, flag); break;
    case kBrRealEqual: ok = RealCompute<kBrRealEqual>(a, b, x, flag); break;
    case kBrRealNotEqual: ok = RealCompute<kBrRealNotEqual>(a, b, x, flag); break;
    case kBrRealGreaterEqual: ok = RealCompute<kBrRealGreaterEqual>(a, b, x, flag); break;
    default: ok = RealCompute<kBrRealLessEqual>(a, b, x, flag); break;
  }
  if (!ok) return false;
  if (s.Code >= kBrRealGreater) *static_cast<std::uint8_t*>(s.D) = flag;
  else StoreAny(s.DF, s.D, x);
  return true;
}

template <class Step, int Op, int LF, int RF>
RealRun<Step> PickRealDest(int df) {
  if constexpr (Op >= kBrRealGreater) {
    return df == kBrU8 ? &RealStep<Step, Op, LF, RF, kBrU8> : nullptr;
  } else {
    switch (df) {
      case kBrF32: return &RealStep<Step, Op, LF, RF, kBrF32>;
      case kBrF64: return &RealStep<Step, Op, LF, RF, kBrF64>;
      case kBrF80: return &RealStep<Step, Op, LF, RF, kBrF80>;
      default: return nullptr;
    }
  }
}

template <class Step, int Op, int LF>
RealRun<Step> PickRealRight(int rf, int df) {
  switch (rf) {
    case kBrF32: return PickRealDest<Step, Op, LF, kBrF32>(df);
    case kBrF64: return PickRealDest<Step, Op, LF, kBrF64>(df);
    case kBrF80: return PickRealDest<Step, Op, LF, kBrF80>(df);
    case kBrI32: return PickRealDest<Step, Op, LF, kBrI32>(df);
    default: return nullptr;
  }
}

template <class Step, int Op>
RealRun<Step> PickRealLeft(int lf, int rf, int df) {
  switch (lf) {
    case kBrF32: return PickRealRight<Step, Op, kBrF32>(rf, df);
    case kBrF64: return PickRealRight<Step, Op, kBrF64>(rf, df);
    case kBrF80: return PickRealRight<Step, Op, kBrF80>(rf, df);
    case kBrI32: return PickRealRight<Step, Op, kBrI32>(rf, df);
    default: return nullptr;
  }
}

template <class Step>
RealRun<Step> PickReal(int op, int lf, int rf, int df) {
  RealRun<Step> run = nullptr;
  switch (op) {
    case kBrRealAdd: run = PickRealLeft<Step, kBrRealAdd>(lf, rf, df); break;
    case kBrRealSubtract: run = PickRealLeft<Step, kBrRealSubtract>(lf, rf, df); break;
    case kBrRealMultiply: run = PickRealLeft<Step, kBrRealMultiply>(lf, rf, df); break;
    case kBrRealDivide: run = PickRealLeft<Step, kBrRealDivide>(lf, rf, df); break;
    case kBrRealGreater: run = PickRealLeft<Step, kBrRealGreater>(lf, rf, df); break;
    case kBrRealLess: run = PickRealLeft<Step, kBrRealLess>(lf, rf, df); break;
    case kBrRealEqual: run = PickRealLeft<Step, kBrRealEqual>(lf, rf, df); break;
    case kBrRealNotEqual: run = PickRealLeft<Step, kBrRealNotEqual>(lf, rf, df); break;
    case kBrRealGreaterEqual: run = PickRealLeft<Step, kBrRealGreaterEqual>(lf, rf, df); break;
    default: run = PickRealLeft<Step, kBrRealLessEqual>(lf, rf, df); break;
  }
  return run ? run : &RealStepAny<Step>;
}

// Integers (both Integer) and booleans (both Boolean), as EvalNumbers
// computes them.
template <class Step, int Op>
bool IntStep(const Step& s) {
  if constexpr (Op >= kBrBoolAnd) {
    const bool a = *static_cast<const std::uint8_t*>(s.L) != 0, b = *static_cast<const std::uint8_t*>(s.R) != 0;
    *static_cast<std::uint8_t*>(s.D) = (Op == kBrBoolAnd ? (a && b) : Op == kBrBoolOr ? (a || b) : (a != b)) ? 1 : 0;
    return true;
  } else {
    const std::int64_t a = *static_cast<const std::int32_t*>(s.L), b = *static_cast<const std::int32_t*>(s.R);
    const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
    std::int64_t r = 0;
    if constexpr (Op >= kBrIntGreater) {
      bool c;
      if constexpr (Op == kBrIntGreater) c = a > b;
      else if constexpr (Op == kBrIntLess) c = a < b;
      else if constexpr (Op == kBrIntEqual) c = a == b;
      else if constexpr (Op == kBrIntNotEqual) c = a != b;
      else if constexpr (Op == kBrIntGreaterEqual) c = a >= b;
      else c = a <= b;
      *static_cast<std::uint8_t*>(s.D) = c ? 1 : 0;
      return true;
    } else {
      if constexpr (Op == kBrIntAdd) r = ua + ub;
      else if constexpr (Op == kBrIntSubtract) r = ua - ub;
      else if constexpr (Op == kBrIntMultiply) r = ua * ub;
      else if constexpr (Op == kBrIntAnd) r = ua & ub;
      else if constexpr (Op == kBrIntOr) r = ua | ub;
      else if constexpr (Op == kBrIntXor) r = ua ^ ub;
      else {
        if (b == 0) return false;
        r = Op == kBrIntDiv ? a / b : a % b;  // the lowest Integer by -1 wraps to itself
      }
      *static_cast<std::int32_t*>(s.D) = static_cast<std::int32_t>(static_cast<std::uint32_t>(r));
      return true;
    }
  }
}

template <class Step>
RealRun<Step> PickInt(int op) {
  switch (op) {
    case kBrIntAdd: return &IntStep<Step, kBrIntAdd>;
    case kBrIntSubtract: return &IntStep<Step, kBrIntSubtract>;
    case kBrIntMultiply: return &IntStep<Step, kBrIntMultiply>;
    case kBrIntAnd: return &IntStep<Step, kBrIntAnd>;
    case kBrIntOr: return &IntStep<Step, kBrIntOr>;
    case kBrIntXor: return &IntStep<Step, kBrIntXor>;
    case kBrIntDiv: return &IntStep<Step, kBrIntDiv>;
    case kBrIntMod: return &IntStep<Step, kBrIntMod>;
    case kBrIntGreater: return &IntStep<Step, kBrIntGreater>;
    case kBrIntLess: return &IntStep<Step, kBrIntLess>;
    case kBrIntEqual: return &IntStep<Step, kBrIntEqual>;
    case kBrIntNotEqual: return &IntStep<Step, kBrIntNotEqual>;
    case kBrIntGreaterEqual: return &IntStep<Step, kBrIntGreaterEqual>;
    case kBrIntLessEqual: return &IntStep<Step, kBrIntLessEqual>;
    case kBrBoolAnd: return &IntStep<Step, kBrBoolAnd>;
    case kBrBoolOr: return &IntStep<Step, kBrBoolOr>;
    default: return &IntStep<Step, kBrBoolXor>;
  }
}

template <class Step>
bool UnaryStep(const Step& s) {
  switch (s.Code) {
    case kBrIntNegate:
      *static_cast<std::int32_t*>(s.D) =
          static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(*static_cast<const std::int32_t*>(s.L)));
      break;
    case kBrRealNegate: StoreAny(s.DF, s.D, -LoadAny(s.LF, s.L)); break;
    default: StoreAny(s.DF, s.D, LoadAny(s.LF, s.L)); break;
  }
  return true;
}

}  // namespace

// A value of the expression being bound: its kind as EvalNumbers would
// find it, the format it is kept in, and where it is.
struct TScPasScript::TRealRef {
  std::uint8_t Kind = 0;
  std::uint8_t Format = 0;
  std::uint8_t Where = kBrPlace;
  std::int32_t Index = -1;  // kBrResult: the step
  const void* At = nullptr;
  TRealSlot Literal{};
};

bool TScPasScript::EvalRealSteps(const TRealStep* p, const TRealStep* end, std::int64_t& flag) {
  const TRealStep* const first = p;
  for (; p != end; ++p)
    if (!p->Run(*p)) return false;
  flag = end != first ? end[-1].Res.U8 : 0;
  return true;
}

bool TScPasScript::BindRealExpr(TBoundFrame& f, const TCompiledExpr& e, TVariableList* locals, int destKind,
                                std::vector<TRealRef>& refs, int depth) {
  if (depth > 8 || e.HasCall) return false;
  std::vector<TRealStep>& steps = f.RealSteps;
  const int n = static_cast<int>(e.Operands.size());
  // A side of step s taken from ref r.
  auto side = [](TRealStep& s, const TRealRef& r, bool left) {
    (left ? s.LF : s.RF) = r.Format;
    (left ? s.LWhere : s.RWhere) = r.Where;
    (left ? s.LIndex : s.RIndex) = r.Index;
    (left ? s.L : s.R) = r.At;
    (left ? s.LeftLiteral : s.RightLiteral) = r.Literal;
  };
  // Step s pushed, its result (of `kind`, in format s.DF) standing in for
  // the operands it took.
  auto push = [&](TRealStep& s, int kind) {
    s.DWhere = kBrResult;
    TRealRef r;
    r.Kind = static_cast<std::uint8_t>(kind);
    r.Format = s.DF;
    r.Where = kBrResult;
    r.Index = static_cast<std::int32_t>(steps.size());
    steps.push_back(s);
    refs.push_back(r);
  };
  for (const std::int8_t item : e.Postfix) {
    if (item >= 0) {
      if (item >= n) return false;
      const TCompiledOperand& o = e.Operands[static_cast<std::size_t>(item)];
      TRealRef r;
      switch (o.From) {
        case TCompiledOperand::Slot:
        case TCompiledOperand::Field: {
          const TScVariant* v = BindRead(f, o, locals);
          if (!v) return false;
          const std::uint16_t kind = v->VType->Kind;
          if (kind != vkLongInt && kind != vkBoolean && !RealKind(kind)) return false;
          r.Kind = static_cast<std::uint8_t>(kind);
          r.Format = static_cast<std::uint8_t>(FormatOf(kind));
          r.At = &v->N;
          refs.push_back(r);
          break;
        }
        case TCompiledOperand::Element:
        case TCompiledOperand::Element2: {
          // An element path: the element found each pass, the step that
          // reads it pointed at its number (kept in its kind's format).
          const int kind = BindFetch(f, o, locals, false);
          if (kind != vkLongInt && kind != vkBoolean && !RealKind(kind)) return false;
          r.Kind = static_cast<std::uint8_t>(kind);
          r.Format = static_cast<std::uint8_t>(FormatOf(kind));
          r.Where = kBrFetch;
          r.Index = static_cast<std::int32_t>(f.Fetches.size() - 1);
          refs.push_back(r);
          break;
        }
        case TCompiledOperand::IntLiteral:
          // An Integer unless the destination is an integer kind (not bound).
          if (KindIsInteger(destKind)) return false;
          r.Kind = vkLongInt;
          r.Format = kBrI32;
          r.Where = kBrLiteral;
          r.Literal.I32 = o.Int;
          refs.push_back(r);
          break;
        case TCompiledOperand::RealLiteral: {
          const int kind = KindIsReal(destKind) ? destKind : static_cast<int>(vkExtended);
          if (kind == vkComp) return false;
          r.Kind = static_cast<std::uint8_t>(kind);
          r.Format = static_cast<std::uint8_t>(FormatOf(kind));
          r.Where = kBrLiteral;
          StoreAny(r.Format, &r.Literal, o.Number);
          refs.push_back(r);
          break;
        }
        case TCompiledOperand::Std:
          if (!BindRealLibrary(f, o, locals, refs, depth)) return false;
          break;
        case TCompiledOperand::Group: {
          const TCompiledExpr& g = compiled_[static_cast<std::size_t>(o.GroupIndex)];
          const std::size_t before = refs.size();
          if (!BindRealExpr(f, g, locals, vkVarRef, refs, depth + 1) || refs.size() != before + 1) return false;
          if (g.HasDivide) {
            // calc turned the bracket's own destination into an extended
            // real: an integer read as one, a real kept as it is.
            if (refs.back().Kind == vkBoolean) return false;
            refs.back().Kind = vkExtended;
          }
          break;
        }
        default: return false;
      }
      if (refs.size() > 16 || steps.size() > 4096) return false;
      for (int p = 0; p < o.PrefixCount; ++p) {
        if (o.Prefixes[p] == CSTII_not) return false;
        if (o.Prefixes[p] != CSTI_Minus) continue;
        TRealRef& top = refs.back();
        if (top.Kind == vkBoolean) return false;
        if (top.Where == kBrLiteral) {
          // A literal's own value negated (exact in its format).
          if (top.Format == kBrI32) top.Literal.I32 = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(top.Literal.I32));
          else StoreAny(top.Format, &top.Literal, -LoadAny(top.Format, &top.Literal));
          continue;
        }
        TRealStep s;
        s.Run = &UnaryStep<TRealStep>;
        side(s, top, true);
        const int kind = top.Kind;
        refs.pop_back();
        if (kind == vkLongInt) {
          s.Code = kBrIntNegate;
          s.DF = kBrI32;
        } else {
          s.Code = kBrRealNegate;
          s.DF = static_cast<std::uint8_t>(FormatOf(kind));
        }
        push(s, kind);
      }
      continue;
    }
    if (refs.size() < 2) return false;
    const TPerformType op = e.Ops[static_cast<std::size_t>(-item - 1)];
    const TRealRef b = refs.back();
    refs.pop_back();
    const TRealRef a = refs.back();
    refs.pop_back();
    const bool ai = a.Kind == vkLongInt, bi = b.Kind == vkLongInt, ar = RealKind(a.Kind), br = RealKind(b.Kind);
    TRealStep s;
    side(s, a, true);
    side(s, b, false);
    int result;
    if (ai && bi && op != ptDiv) {
      switch (op) {
        case PtPlus: s.Code = kBrIntAdd; break;
        case ptMinus: s.Code = kBrIntSubtract; break;
        case PtMul: s.Code = kBrIntMultiply; break;
        case PtAnd: s.Code = kBrIntAnd; break;
        case ptOr: s.Code = kBrIntOr; break;
        case ptXor: s.Code = kBrIntXor; break;
        case PtIntDiv: s.Code = kBrIntDiv; break;
        case PtIntMod: s.Code = kBrIntMod; break;
        case PtGreater: s.Code = kBrIntGreater; break;
        case PtLess: s.Code = kBrIntLess; break;
        case PtEqual: s.Code = kBrIntEqual; break;
        case PtNotEqual: s.Code = kBrIntNotEqual; break;
        case PtGreaterEqual: s.Code = kBrIntGreaterEqual; break;
        case PtLessEqual: s.Code = kBrIntLessEqual; break;
        default: return false;  // shifts: the way of values
      }
      // Integers are kept as Integers here (a bracket made Extended is real).
      if (a.Format != kBrI32 || b.Format != kBrI32) return false;
      result = s.Code >= kBrIntGreater ? static_cast<int>(vkBoolean) : static_cast<int>(vkLongInt);
      s.DF = static_cast<std::uint8_t>(FormatOf(result));
      s.Run = PickInt<TRealStep>(s.Code);
    } else if ((ai || ar) && (bi || br)) {
      switch (op) {
        case PtPlus: s.Code = kBrRealAdd; break;
        case ptMinus: s.Code = kBrRealSubtract; break;
        case PtMul: s.Code = kBrRealMultiply; break;
        case ptDiv: s.Code = kBrRealDivide; break;
        case PtGreater: s.Code = kBrRealGreater; break;
        case PtLess: s.Code = kBrRealLess; break;
        case PtEqual: s.Code = kBrRealEqual; break;
        case PtNotEqual: s.Code = kBrRealNotEqual; break;
        case PtGreaterEqual: s.Code = kBrRealGreaterEqual; break;
        case PtLessEqual: s.Code = kBrRealLessEqual; break;
        default: return false;
      }
      result = s.Code >= kBrRealGreater ? static_cast<int>(vkBoolean) : ai ? static_cast<int>(vkExtended) : a.Kind;
      s.DF = static_cast<std::uint8_t>(FormatOf(result));
      s.Run = PickReal<TRealStep>(s.Code, s.LF, s.RF, s.DF);
    } else if (a.Kind == vkBoolean && b.Kind == vkBoolean && (op == PtAnd || op == ptOr || op == ptXor)) {
      s.Code = op == PtAnd ? kBrBoolAnd : op == ptOr ? kBrBoolOr : kBrBoolXor;
      result = vkBoolean;
      s.DF = kBrU8;
      s.Run = PickInt<TRealStep>(s.Code);
    } else {
      return false;
    }
    push(s, result);
  }
  return true;
}

bool TScPasScript::BindRealStmt(TBoundFrame& f, const TCompiledStmt& s, TVariableList* locals) {
  const std::size_t steps = f.RealSteps.size(), bindings = f.Bindings.size(), fetches = f.Fetches.size();
  f.FetchFrom = fetches;
  std::vector<TRealRef> refs;
  bool bound = false;
  if (s.K == TCompiledStmt::Simple) {
    // `name := expression` into a real variable, stored as AssignNode's
    // way of unboxed numbers stores it.
    if (s.Target >= 0 && s.Expr >= 0) {
      const TCompiledOperand& o = compiled_[static_cast<std::size_t>(s.Target)].Operands[0];
      // An element path's target is found each pass (its fetch first), the
      // result written there from the last step's own place.
      const bool element = IsElementPath(o);
      TScVariant* target = o.From == TCompiledOperand::Slot ? BoundOperand(o, locals, true) : nullptr;
      const int kind = element ? BindFetch(f, o, locals, true) : target ? static_cast<int>(target->VType->Kind) : 0;
      if (kind >= vkReal && kind <= vkExtended) {
        if (!element) f.Bindings.push_back({&o, target, o.SeenValue, static_cast<std::uint16_t>(kind), true});
        if (BindRealExpr(f, compiled_[static_cast<std::size_t>(s.Expr)], locals, kind, refs, 0) && refs.size() == 1 &&
            refs[0].Kind != vkBoolean) {
          const TRealRef& top = refs[0];
          const int format = FormatOf(kind);
          TRealStep* last = f.RealSteps.size() > steps ? &f.RealSteps.back() : nullptr;
          if (last && top.Where == kBrResult && top.Index == static_cast<std::int32_t>(f.RealSteps.size() - 1) &&
              last->Code <= kBrRealDivide && (last->DF == kBrF80 || last->DF == format)) {
            // The last operator writes the variable: storing its result
            // there rounds it as its own kind would.
            last->DWhere = element ? kBrResult : kBrPlace;
            last->D = element ? nullptr : &target->N;
            last->DF = static_cast<std::uint8_t>(format);
            last->Run = PickReal<TRealStep>(last->Code, last->LF, last->RF, last->DF);
          } else {
            TRealStep store;
            store.Code = kBrConvert;
            store.Run = &UnaryStep<TRealStep>;
            store.LF = top.Format;
            store.LWhere = top.Where;
            store.LIndex = top.Index;
            store.L = top.At;
            store.LeftLiteral = top.Literal;
            store.DWhere = element ? kBrResult : kBrPlace;
            store.D = element ? nullptr : &target->N;
            store.DF = static_cast<std::uint8_t>(format);
            f.RealSteps.push_back(store);
          }
          if (element) f.Fetches[fetches].Step = static_cast<std::int32_t>(f.RealSteps.size() - 1);
          bound = true;
        }
      }
    }
  } else if (s.CondExpr >= 0) {
    // A condition, its literals typed as calc types them for a boolean; its
    // value the last step's.
    bound = BindRealExpr(f, compiled_[static_cast<std::size_t>(s.CondExpr)], locals, vkBoolean, refs, 0) &&
            refs.size() == 1 && refs[0].Kind == vkBoolean && refs[0].Where == kBrResult &&
            refs[0].Index == static_cast<std::int32_t>(f.RealSteps.size()) - 1;
  }
  if (!bound) {
    f.RealSteps.resize(steps);
    f.Bindings.resize(bindings);
    f.Fetches.resize(fetches);
    return false;
  }
  s.BoundReal = static_cast<std::int32_t>(steps);
  s.BoundRealEnd = static_cast<std::int32_t>(f.RealSteps.size());
  if (f.Fetches.size() > fetches) {
    s.BoundFetch = static_cast<std::int32_t>(fetches);
    s.BoundFetchEnd = static_cast<std::int32_t>(f.Fetches.size());
  }
  return true;
}

namespace {

// Abs, Sqrt (an Extended), Trunc or Round (an Integer; false past the
// Integers, as the library refuses) of L, or the length of string L.
enum RealLibrary { kBrLength, kBrAbs, kBrSqrt, kBrTrunc, kBrRound };

template <class Step, int Fn, int F>
bool LibraryRealStep(const Step& s) {
  if constexpr (Fn == kBrLength) {
    s.Res.I32 = static_cast<std::int32_t>(static_cast<const TScVariant*>(s.L)->Str.size());
    return true;
  } else {
    const long double r = LoadAs<F>(s.L);
    if constexpr (Fn == kBrAbs) s.Res.E = std::fabs(r);
    else if constexpr (Fn == kBrSqrt) s.Res.E = std::sqrt(r);
    else {
      const long double whole = Fn == kBrRound ? std::nearbyintl(r) : std::truncl(r);
      if (!(whole >= -2147483648.0L && whole <= 2147483647.0L)) return false;
      s.Res.I32 = static_cast<std::int32_t>(whole);
    }
    return true;
  }
}

template <class Step, int Fn>
RealRun<Step> PickLibrary(int format) {
  switch (format) {
    case kBrF32: return &LibraryRealStep<Step, Fn, kBrF32>;
    case kBrF64: return &LibraryRealStep<Step, Fn, kBrF64>;
    case kBrF80: return &LibraryRealStep<Step, Fn, kBrF80>;
    case kBrI32: return &LibraryRealStep<Step, Fn, kBrI32>;
    default: return &LibraryRealStep<Step, Fn, kBrComp>;
  }
}

}  // namespace

bool TScPasScript::BindRealLibrary(TBoundFrame& f, const TCompiledOperand& o, TVariableList* locals,
                                   std::vector<TRealRef>& refs, int depth) {
  if (!StdBindingHolds(o, locals)) return false;
  f.Bindings.push_back({&o, nullptr, nullptr, TBoundFrame::kStdBinding, false});
  TRealStep s;
  s.Code = kBrLibrary;
  s.DWhere = kBrResult;
  TRealRef r;
  r.Where = kBrResult;
  if (o.StdFn == TCompiledOperand::StdLength) {
    const TCompiledOperand& slot = compiled_[static_cast<std::size_t>(o.ArgForms[0])].Operands[0];
    const TScVariant* v = BoundOperand(slot, locals, false);
    if (!v || v->VType->Kind != vkString) return false;
    f.Bindings.push_back({&slot, v, slot.SeenValue, vkString, false});
    s.L = v;
    s.Run = &LibraryRealStep<TRealStep, kBrLength, kBrI32>;
    s.DF = kBrI32;
    r.Kind = vkLongInt;
  } else if (o.StdFn == TCompiledOperand::StdAbs || o.StdFn == TCompiledOperand::StdSqrt ||
             o.StdFn == TCompiledOperand::StdTrunc || o.StdFn == TCompiledOperand::StdRound) {
    // The argument into the library's Extended: an integer or a real.
    const std::size_t before = refs.size();
    if (!BindRealExpr(f, compiled_[static_cast<std::size_t>(o.ArgForms[0])], locals, vkExtended, refs, depth + 1) ||
        refs.size() != before + 1 || refs.back().Kind == vkBoolean)
      return false;
    const TRealRef a = refs.back();
    refs.pop_back();
    s.LF = a.Format;
    s.LWhere = a.Where;
    s.LIndex = a.Index;
    s.L = a.At;
    s.LeftLiteral = a.Literal;
    switch (o.StdFn) {
      case TCompiledOperand::StdAbs: s.Run = PickLibrary<TRealStep, kBrAbs>(s.LF); break;
      case TCompiledOperand::StdSqrt: s.Run = PickLibrary<TRealStep, kBrSqrt>(s.LF); break;
      case TCompiledOperand::StdTrunc: s.Run = PickLibrary<TRealStep, kBrTrunc>(s.LF); break;
      case TCompiledOperand::StdRound: s.Run = PickLibrary<TRealStep, kBrRound>(s.LF); break;
      default: return false;
    }
    const bool whole = o.StdFn == TCompiledOperand::StdTrunc || o.StdFn == TCompiledOperand::StdRound;
    s.DF = whole ? kBrI32 : kBrF80;
    r.Kind = whole ? static_cast<std::uint8_t>(vkLongInt) : static_cast<std::uint8_t>(vkExtended);
  } else {
    return false;  // Pos and the characters of a text: the compiled way's
  }
  r.Format = s.DF;
  r.Index = static_cast<std::int32_t>(f.RealSteps.size());
  f.RealSteps.push_back(s);
  refs.push_back(r);
  return true;
}

void TScPasScript::PlaceRealSteps(TBoundFrame& f) {
  for (TRealStep& s : f.RealSteps) {
    if (s.LWhere == kBrFetch) f.Fetches[static_cast<std::size_t>(s.LIndex)].Place = &s.L;
    if (s.RWhere == kBrFetch) f.Fetches[static_cast<std::size_t>(s.RIndex)].Place = &s.R;
    if (s.LWhere == kBrResult) s.L = &f.RealSteps[static_cast<std::size_t>(s.LIndex)].Res;
    else if (s.LWhere == kBrLiteral) s.L = &s.LeftLiteral;
    if (s.RWhere == kBrResult) s.R = &f.RealSteps[static_cast<std::size_t>(s.RIndex)].Res;
    else if (s.RWhere == kBrLiteral) s.R = &s.RightLiteral;
    if (s.DWhere == kBrResult) s.D = &s.Res;
  }
}

}  // namespace qz::script
