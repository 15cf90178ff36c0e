// A compiled call's body compiled whole, once per frame family: its
// statements become typed nodes over the frame's slots (parameters, var
// parameters, Result, locals) and the globals, each expression one list of
// steps whose kinds are fixed when compiled (the slots' types are declared
// and a family's frames hold the same names at the same places), calls of
// script functions and procedures steps that put their arguments into the
// callee's frame straight. Each node does what the statement tree does at
// its place (run lines, nesting, the stack asked, the parser left where
// the walk leaves it); what the steps cannot take (a division by zero, a
// target that is read-only, a frame not ready) goes the tree's way from
// the same place, before anything was written.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "script/engine/script_engine.h"
#include "script/engine/script_step_rows.h"

namespace qz::script {

namespace {

// Kinds a frame's steps hold: Integer, the reals, Boolean (0 or 1).
bool FrameKindFits(int k) { return k == vkLongInt || (k >= vkReal && k <= vkExtended); }
bool FrameKindIsReal(int k) { return k >= vkReal && k <= vkExtended; }

[[gnu::always_inline]] inline long double FrameRealOf(const TScVariant* v, int kind) {
  switch (kind) {
    case vkReal:
    case vkDouble: return v->N.f64;
    case vkSingle: return v->N.f32;
    case vkExtended: return v->N.f80;
    default: return static_cast<long double>(v->N.i32);
  }
}

bool FrameComparison(TPerformType op) {
  return op == PtGreater || op == PtLess || op == PtEqual || op == PtNotEqual || op == PtGreaterEqual ||
         op == PtLessEqual;
}

template <typename T>
bool FrameCompared(TPerformType op, T a, T b) {
  switch (op) {
    case PtGreater: return a > b;
    case PtLess: return a < b;
    case PtEqual: return a == b;
    case PtNotEqual: return a != b;
    case PtGreaterEqual: return a >= b;
    default: return a <= b;
  }
}

}  // namespace

struct TFrameCode {
  // One step of an expression: a value pushed, or an operator applied to
  // the two topmost.
  enum Code : std::uint8_t {
    LocalInt,    // frame slot A, an Integer
    LocalReal,   // frame slot A, a real of kind Kind
    RefInt,      // var parameter slot A, an Integer variable
    RefReal,     // var parameter slot A, a real variable
    GlobalInt,   // global Value (checked at entry)
    GlobalReal,
    LitInt,      // A
    LitReal,     // R
    Std,         // library function Op (StdNumber), of kind Kind
    Call,        // script function call A, its Result of kind Kind
    NegInt,
    NegReal,
    IntOp,       // Integer op Integer (Op), Integer or Boolean
    RealOp,      // numbers (left kind LeftKind, right RightKind) to kind Kind
    RealCompare,
    BoolOp,      // and, or, xor of booleans
    // IntOp whose right side is a value of its own: a literal (A), a frame
    // slot (A), a global (Value)
    IntOpLit,
    IntOpLocal,
    IntOpGlobal,
  };
  struct Step {
    Code C;
    std::uint8_t Kind = 0;
    std::uint8_t LeftKind = 0;
    std::uint8_t RightKind = 0;
    TPerformType Op = PtPlus;
    std::int32_t A = 0;
    long double R = 0;
    const TScVariant* Value = nullptr;
    const TScPasScript::TCompiledOperand* Operand = nullptr;
  };
  struct Expr {
    std::vector<Step> Steps;
    int Kind = 0;           // the kind of its value
    bool HasCall = false;
    bool MayFail = false;   // a step that can refuse (a division, a library function)
    bool Integers = false;  // only Integer and Boolean steps, no library function
    // A form read without the steps' loop: two calls under an operator
    // that cannot refuse (Fib(n - 1) + Fib(n - 2)), or a value under an
    // operator with a value under an operator with a literal (x + k mod 5).
    // Or a frame slot under an operator with a literal, none of which can
    // refuse (n - 1, n < 2).
    enum QuickForm : std::uint8_t { QNone, QCallCall, QValueOpLit, QLocalLit };
    QuickForm Quick = QNone;
    std::uint8_t Form = 0;  // a real expression's form Eval takes straight (RealForm)
    std::int32_t EndIndex = 0;
  };
  // The forms of real expressions read without the steps' stack, their
  // operands plain values (a frame slot, a literal, a global): one
  // operand; two under + - or *; two such pairs under + - or * (`dx * dx +
  // dy * dy`); Abs or Sqrt of an argument with steps of its own.
  enum RealForm : std::uint8_t { RealSteps, RealOne, RealPair, RealTwoPairs, RealStd };
  // A call of a script function or procedure with a frame: each argument's
  // expression (or, for a var parameter, the caller's slot), stored in the
  // callee's slot of that kind.
  struct CallSite {
    const TScPasScript::TCompiledOperand* O = nullptr;
    std::vector<std::int32_t> Args;      // expression, -1 a var parameter
    std::vector<std::int32_t> VarSlots;  // a var parameter's caller slot (> 0 frame, < 0 global)
    std::vector<std::uint8_t> Kinds;     // the parameters' kinds (value parameters)
    std::vector<const TTypeRec*> VarTypes;
    std::vector<const TScVariant*> VarGlobals;
    bool Function = false;
    bool HasVar = false;  // a var parameter among them
    std::int32_t ArgsEnd = 0;  // where the arguments leave the parser: the last one's end
  };
  enum NodeKind : std::uint8_t { Tree, Block, Assign, ProcCall, If, While };
  struct Node {
    NodeKind K = Tree;
    bool Entered = false;  // the statement's own, copied
    std::int32_t Start = 0, End = 0;
    const TScPasScript::TCompiledStmt* S = nullptr;
    std::int32_t Target = 0;  // Assign: > 0 frame slot + 1, < 0 global
    bool TargetRef = false;   // a var parameter's variable
    const TScVariant* TargetGlobal = nullptr;
    int TargetKind = 0;
    std::int32_t Expr = -1;   // Assign, If, While: the expression
    std::int32_t Call = -1;   // ProcCall
    std::int32_t Then = -1, Else = -1;
    std::vector<std::int32_t> Items;
    std::int32_t Loop = -1;  // While: its body as a loop of Integer assignments (Loops)
  };
  // An Integer expression of at most one operator over frame slots and
  // literals, read in place: Form 0 when it is not of that form (its
  // steps take it), else kQuick with the places of its sides.
  enum : std::uint8_t { kQuick = 1, kLeftSlot = 2, kRightSlot = 4, kQuickOp = 8 };
  struct IntQuick {
    std::uint8_t Form = 0;
    TPerformType Op = PtPlus;
    std::int32_t L = 0, R = 0;  // a slot's index or the literal
  };
  // A while whose body is a block of assignments to Integer frame slots
  // from Integer expressions without calls: each item's place, target and
  // expression, and the condition's quick form.
  struct IntItem {
    std::int32_t Start = 0, End = 0;
    std::int32_t Target = 0;  // the frame slot
    std::int32_t Expr = -1;
    IntQuick Q;
    const TScPasScript::TCompiledStmt* S = nullptr;
  };
  struct IntLoop {
    std::vector<IntItem> Items;
    IntQuick Cond;
  };
  std::vector<Node> Nodes;
  std::vector<Expr> Exprs;
  std::vector<CallSite> Calls;
  std::vector<IntLoop> Loops;
  std::int32_t Root = -1;
  // The globals the steps read and write, as found when compiled.
  std::size_t GlobalCount = 0;
  std::vector<std::pair<std::size_t, const TScVariant*>> Globals;
};

// The compiler and runner of frame codes, a friend of the engine.
struct TFrameRunner {
  using Engine = TScPasScript;
  using Stmt = Engine::TCompiledStmt;
  using Operand = Engine::TCompiledOperand;
  using CExpr = Engine::TCompiledExpr;

  // ---- compiling ----
  struct Compiler {
    Engine& E;
    TScPasScript::TCallFrame* F;  // nullptr: a call of the main program (globals only)
    TFrameCode& Code;

    // The slot a plain operand names: > 0 frame slot + 1, < 0 -(global + 1);
    // 0 none of these. Its kind (a var parameter's variable's), and
    // whether it is a var parameter.
    std::int32_t SlotOf(const Operand& o, int& kind, bool& ref, const TScVariant*& global) {
      const TSCToken& name = E.Parser.Tokens()[static_cast<std::size_t>(o.NameToken)];
      global = nullptr;
      ref = false;
      if (o.SlotIndex > 0) {
        const std::size_t at = static_cast<std::size_t>(o.SlotIndex - 1);
        if (!F || at >= F->Params.size() || F->Params[at].Hash != name.Hash || F->Params[at].Name != name.Text)
          return 0;
        const TScVariant* v = F->Params[at].Value;
        if (!v || !v->VType) return 0;
        kind = v->VType->Kind;
        if (kind == vkVarRef) {
          // The declared type of the var parameter.
          const TDeclInfo& info = F->Proc->Info();
          if (at >= info.Params.size() || info.Params[at].Mode != 1) return 0;
          const TTypeRec* t = GetTypeLink(E.Types->ByHandle(info.Params[at].Type));
          if (!t) return 0;
          kind = t->Kind;
          ref = true;
        }
        return FrameKindFits(kind) ? o.SlotIndex : 0;
      }
      const std::size_t at = static_cast<std::size_t>(-o.SlotIndex - 1);
      if (o.SlotIndex == 0 || at >= E.Variables.size()) return 0;
      const TSCNamedVariable& slot = E.Variables[at];
      if (slot.Hash != name.Hash || slot.Name != name.Text || !slot.Value || !slot.Value->VType) return 0;
      // The name must not be one of the frame's (a local hides a global).
      if (F)
        for (const TSCNamedVariable& p : F->Params)
          if (p.Hash == name.Hash && p.Name == name.Text) return 0;
      kind = slot.Value->VType->Kind;
      if (!FrameKindFits(kind)) return 0;
      global = slot.Value;
      Code.Globals.emplace_back(at, slot.Value);
      return o.SlotIndex;
    }

    // An expression's steps, its literals typed by destKind; -1 when it
    // does not fit. Calls may stand only where nothing that can refuse
    // follows them.
    std::int32_t CompileExpr(std::int32_t form, int destKind, bool callsAllowed) {
      const CExpr& e = E.compiled_[static_cast<std::size_t>(form)];
      TFrameCode::Expr out;
      out.EndIndex = e.EndIndex;
      std::vector<int> kinds;
      const int n = static_cast<int>(e.Operands.size());
      for (const std::int8_t item : e.Postfix) {
        if (item >= 0) {
          if (item >= n || kinds.size() >= 16) return -1;
          const Operand& o = e.Operands[static_cast<std::size_t>(item)];
          TFrameCode::Step st{};
          int kind = 0;
          switch (o.From) {
            case Operand::Slot: {
              bool ref = false;
              const TScVariant* global = nullptr;
              const std::int32_t slot = SlotOf(o, kind, ref, global);
              if (slot == 0) return -1;
              const bool real = FrameKindIsReal(kind);
              if (global) {
                st.C = real ? TFrameCode::GlobalReal : TFrameCode::GlobalInt;
                st.Value = global;
              } else {
                st.C = ref ? (real ? TFrameCode::RefReal : TFrameCode::RefInt)
                           : (real ? TFrameCode::LocalReal : TFrameCode::LocalInt);
                st.A = slot - 1;
              }
              break;
            }
            case Operand::IntLiteral:
              kind = vkLongInt;
              st.C = TFrameCode::LitInt;
              st.A = o.Int;
              break;
            case Operand::RealLiteral:
              kind = FrameKindIsReal(destKind) ? destKind : static_cast<int>(vkExtended);
              st.C = TFrameCode::LitReal;
              st.R = RealStoredAs(kind, o.Number);
              break;
            case Operand::Std:
              if (o.StdFn == Operand::StdStrGet) return -1;
              kind = o.StdFn == Operand::StdAbs || o.StdFn == Operand::StdSqrt ? static_cast<int>(vkExtended)
                                                                                : static_cast<int>(vkLongInt);
              st.C = TFrameCode::Std;
              st.Operand = &o;
              st.A = -1;
              out.MayFail = true;
              if ((o.StdFn == Operand::StdAbs || o.StdFn == Operand::StdSqrt) && o.ArgForms.size() == 1) {
                // Its argument as StdNumber takes it (into an Extended).
                const std::int32_t arg = CompileExpr(o.ArgForms[0], vkExtended, false);
                if (arg >= 0 && (Code.Exprs[static_cast<std::size_t>(arg)].Kind == vkLongInt ||
                                 FrameKindIsReal(Code.Exprs[static_cast<std::size_t>(arg)].Kind)))
                  st.A = arg;
              }
              break;
            case Operand::Call: {
              if (!callsAllowed || out.MayFail) return -1;
              const std::int32_t call = CompileCall(o, true, kind);
              if (call < 0) return -1;
              st.C = TFrameCode::Call;
              st.A = call;
              out.HasCall = true;
              break;
            }
            default: return -1;
          }
          st.Kind = static_cast<std::uint8_t>(kind);
          out.Steps.push_back(st);
          for (int p = 0; p < o.PrefixCount; ++p) {
            if (o.Prefixes[p] == CSTII_not) return -1;
            if (o.Prefixes[p] != CSTI_Minus) continue;
            TFrameCode::Step neg{};
            neg.C = FrameKindIsReal(kind) ? TFrameCode::NegReal : TFrameCode::NegInt;
            neg.Kind = static_cast<std::uint8_t>(kind);
            out.Steps.push_back(neg);
          }
          kinds.push_back(kind);
          continue;
        }
        if (kinds.size() < 2) return -1;
        const TPerformType op = e.Ops[static_cast<std::size_t>(-item - 1)];
        const int b = kinds.back();
        kinds.pop_back();
        const int a = kinds.back();
        TFrameCode::Step st{};
        st.Op = op;
        st.LeftKind = static_cast<std::uint8_t>(a);
        st.RightKind = static_cast<std::uint8_t>(b);
        int result = 0;
        const bool cmp = FrameComparison(op);
        if (a == vkBoolean || b == vkBoolean) {
          if (a != vkBoolean || b != vkBoolean || !(op == PtAnd || op == ptOr || op == ptXor)) return -1;
          st.C = TFrameCode::BoolOp;
          result = vkBoolean;
        } else if (a == vkLongInt && b == vkLongInt && op != ptDiv) {
          if (!(cmp || op == PtPlus || op == ptMinus || op == PtMul || op == PtIntDiv || op == PtIntMod ||
                op == PtAnd || op == ptOr || op == ptXor))
            return -1;
          // A division by zero refuses: nothing may have run before. By an
          // Integer literal other than zero it cannot.
          const bool byLiteral = out.Steps.back().C == TFrameCode::LitInt && out.Steps.back().A != 0;
          if ((op == PtIntDiv || op == PtIntMod) && !byLiteral) {
            if (out.HasCall) return -1;
            out.MayFail = true;
          }
          st.C = TFrameCode::IntOp;
          result = cmp ? static_cast<int>(vkBoolean) : static_cast<int>(vkLongInt);
        } else {
          if (!(cmp || op == PtPlus || op == ptMinus || op == PtMul || op == ptDiv)) return -1;
          if (op == ptDiv) {
            if (out.HasCall) return -1;
            out.MayFail = true;
          }
          st.C = cmp ? TFrameCode::RealCompare : TFrameCode::RealOp;
          result = cmp ? static_cast<int>(vkBoolean) : a == vkLongInt ? static_cast<int>(vkExtended) : a;
        }
        st.Kind = static_cast<std::uint8_t>(result);
        out.Steps.push_back(st);
        kinds.back() = result;
      }
      if (kinds.size() != 1) return -1;
      out.Kind = kinds[0];
      out.Integers = true;
      for (const TFrameCode::Step& st : out.Steps)
        if (FrameKindIsReal(st.Kind) || st.C == TFrameCode::Std || st.C == TFrameCode::RealOp ||
            st.C == TFrameCode::RealCompare)
          out.Integers = false;
      if (!out.Integers) out.Form = RealFormOf(out);
      if (out.Integers) {
        // An operator whose right side is one value pushed just before it
        // takes that value itself.
        std::vector<TFrameCode::Step> fused;
        for (const TFrameCode::Step& st : out.Steps) {
          if (st.C == TFrameCode::IntOp && !fused.empty() && fused.size() >= 2) {
            TFrameCode::Step& right = fused.back();
            const TFrameCode::Code c = right.C == TFrameCode::LitInt     ? TFrameCode::IntOpLit
                                       : right.C == TFrameCode::LocalInt ? TFrameCode::IntOpLocal
                                       : right.C == TFrameCode::GlobalInt ? TFrameCode::IntOpGlobal
                                                                          : TFrameCode::IntOp;
            if (c != TFrameCode::IntOp) {
              TFrameCode::Step f = st;
              f.C = c;
              f.A = right.A;
              f.Value = right.Value;
              right = f;
              continue;
            }
          }
          fused.push_back(st);
        }
        out.Steps = std::move(fused);
        const std::vector<TFrameCode::Step>& q = out.Steps;
        auto plain = [](const TFrameCode::Step& st) {
          return st.C == TFrameCode::LocalInt || st.C == TFrameCode::GlobalInt || st.C == TFrameCode::RefInt ||
                 st.C == TFrameCode::LitInt;
        };
        auto cannotRefuse = [](TPerformType op) { return op != PtIntDiv && op != PtIntMod; };
        if (q.size() == 3 && q[0].C == TFrameCode::Call && q[1].C == TFrameCode::Call && q[2].C == TFrameCode::IntOp &&
            cannotRefuse(q[2].Op) && q[0].Kind == vkLongInt && q[1].Kind == vkLongInt)
          out.Quick = TFrameCode::Expr::QCallCall;
        else if (q.size() == 4 && plain(q[0]) && plain(q[1]) && q[2].C == TFrameCode::IntOpLit &&
                 q[3].C == TFrameCode::IntOp)
          out.Quick = TFrameCode::Expr::QValueOpLit;
        else if (q.size() == 2 && q[0].C == TFrameCode::LocalInt && q[1].C == TFrameCode::IntOpLit &&
                 cannotRefuse(q[1].Op))
          out.Quick = TFrameCode::Expr::QLocalLit;
      }
      Code.Exprs.push_back(std::move(out));
      return static_cast<std::int32_t>(Code.Exprs.size()) - 1;
    }

    // A call of a script function (function: its Result's kind) or
    // procedure whose frame the compiled way makes; -1 otherwise.
    std::int32_t CompileCall(const Operand& o, bool function, int& resultKind) {
      TProcedure* proc = o.Proc;
      if (!proc || proc->Mode != 0 || proc->Owner != &E || proc->ClassType || proc->Entry < 0) return -1;
      const TDeclInfo& info = proc->Info();
      if (info.Params.size() != o.ArgStarts.size() || o.ArgForms.size() != o.ArgStarts.size()) return -1;
      TTypeRec* rt = E.Types->ByHandle(info.Result);
      if (function != (rt != nullptr)) return -1;
      if (rt) {
        resultKind = rt->Kind;
        if (!FrameKindFits(resultKind)) return -1;
      }
      TFrameCode::CallSite site;
      site.O = &o;
      site.Function = function;
      for (std::size_t p = 0; p < info.Params.size(); ++p) {
        const TTypeRec* t = E.Types->ByHandle(info.Params[p].Type);
        if (!t) return -1;
        if (info.Params[p].Mode == 1) {
          if (function) return -1;
          const CExpr& arg = E.compiled_[static_cast<std::size_t>(o.ArgForms[p])];
          if (arg.Operands.size() != 1 || arg.Operands[0].From != Operand::Slot || arg.Operands[0].PrefixCount != 0)
            return -1;
          int kind = 0;
          bool ref = false;
          const TScVariant* global = nullptr;
          const std::int32_t slot = SlotOf(arg.Operands[0], kind, ref, global);
          const TTypeRec* declared = GetTypeLink(const_cast<TTypeRec*>(t));
          if (slot == 0 || !declared || declared->Kind != kind) return -1;
          site.Args.push_back(-1);
          site.HasVar = true;
          site.VarSlots.push_back(slot);
          site.Kinds.push_back(static_cast<std::uint8_t>(kind));
          site.VarTypes.push_back(declared);
          site.VarGlobals.push_back(global);
          continue;
        }
        if (info.Params[p].Mode != 0 || !FrameKindFits(t->Kind)) return -1;
        const std::int32_t arg = CompileExpr(o.ArgForms[p], t->Kind, false);
        if (arg < 0 || Code.Exprs[static_cast<std::size_t>(arg)].MayFail) return -1;
        const int ak = Code.Exprs[static_cast<std::size_t>(arg)].Kind;
        // Stored as StoreNumber stores it: an Integer into an Integer, a
        // number into a real.
        if (!(ak == vkLongInt || (FrameKindIsReal(t->Kind) && FrameKindIsReal(ak)))) return -1;
        site.Args.push_back(arg);
        site.VarSlots.push_back(0);
        site.Kinds.push_back(static_cast<std::uint8_t>(t->Kind));
        site.VarTypes.push_back(nullptr);
        site.VarGlobals.push_back(nullptr);
      }
      if (!o.ArgForms.empty()) site.ArgsEnd = E.compiled_[static_cast<std::size_t>(o.ArgForms.back())].EndIndex;
      Code.Calls.push_back(std::move(site));
      return static_cast<std::int32_t>(Code.Calls.size()) - 1;
    }

    // The form of a real expression Eval reads straight (TFrameCode::RealForm).
    static std::uint8_t RealFormOf(const TFrameCode::Expr& x) {
      const std::vector<TFrameCode::Step>& st = x.Steps;
      auto plain = [&](std::size_t k) {
        switch (st[k].C) {
          case TFrameCode::LocalReal:
          case TFrameCode::LitReal:
          case TFrameCode::GlobalReal:
          case TFrameCode::LocalInt:
          case TFrameCode::LitInt:
          case TFrameCode::GlobalInt: return true;
          default: return false;
        }
      };
      auto op = [&](std::size_t k) { return st[k].C == TFrameCode::RealOp && st[k].Op != ptDiv; };
      if (st.size() == 1 && FrameKindIsReal(x.Kind) && plain(0)) return TFrameCode::RealOne;
      if (st.size() == 1 && st[0].C == TFrameCode::Std && st[0].A >= 0) return TFrameCode::RealStd;
      if (st.size() == 3 && plain(0) && plain(1) && op(2)) return TFrameCode::RealPair;
      if (st.size() == 7 && plain(0) && plain(1) && op(2) && plain(3) && plain(4) && op(5) && op(6))
        return TFrameCode::RealTwoPairs;
      return TFrameCode::RealSteps;
    }

    // The quick form of an Integer or Boolean expression without calls.
    static TFrameCode::IntQuick QuickOf(const TFrameCode::Expr& x) {
      TFrameCode::IntQuick q;
      if (!x.Integers || x.HasCall || x.Steps.empty() || x.Steps.size() > 2) return q;
      const TFrameCode::Step& l = x.Steps[0];
      if (l.C != TFrameCode::LocalInt && l.C != TFrameCode::LitInt) return q;
      std::uint8_t form = TFrameCode::kQuick | (l.C == TFrameCode::LocalInt ? TFrameCode::kLeftSlot : 0);
      q.L = l.A;
      if (x.Steps.size() == 2) {
        const TFrameCode::Step& r = x.Steps[1];
        if (r.C != TFrameCode::IntOpLocal && r.C != TFrameCode::IntOpLit) return q;
        form |= TFrameCode::kQuickOp | (r.C == TFrameCode::IntOpLocal ? TFrameCode::kRightSlot : 0);
        q.Op = r.Op;
        q.R = r.A;
      }
      q.Form = form;
      return q;
    }

    // A while's body as a loop of Integer assignments (WhileInts): a block
    // whose items are all assignments to Integer frame slots (no var
    // parameter, no global) from Integer expressions without calls, the
    // condition of Integers too; -1 otherwise.
    std::int32_t CompileIntLoop(std::int32_t cond, std::int32_t bodyNode) {
      if (!F) return -1;
      const TFrameCode::Expr& c = Code.Exprs[static_cast<std::size_t>(cond)];
      const TFrameCode::Node& body = Code.Nodes[static_cast<std::size_t>(bodyNode)];
      if (!c.Integers || c.HasCall || body.K != TFrameCode::Block || body.S->K != Stmt::Block || body.Items.empty())
        return -1;
      TFrameCode::IntLoop loop;
      loop.Cond = QuickOf(c);
      for (const std::int32_t k : body.Items) {
        const TFrameCode::Node& item = Code.Nodes[static_cast<std::size_t>(k)];
        if (item.K != TFrameCode::Assign || item.Entered || item.TargetRef || item.TargetGlobal || item.Target <= 0 ||
            item.TargetKind != vkLongInt)
          return -1;
        const TFrameCode::Expr& x = Code.Exprs[static_cast<std::size_t>(item.Expr)];
        if (!x.Integers || x.HasCall || x.Kind != vkLongInt || x.EndIndex != item.End) return -1;
        TFrameCode::IntItem it;
        it.Start = item.Start;
        it.End = item.End;
        it.Target = item.Target - 1;
        it.Expr = item.Expr;
        it.Q = QuickOf(x);
        it.S = item.S;
        loop.Items.push_back(it);
      }
      Code.Loops.push_back(std::move(loop));
      return static_cast<std::int32_t>(Code.Loops.size()) - 1;
    }

    std::int32_t AddNode(TFrameCode::Node&& node) {
      node.Entered = node.S->Entered;
      node.Start = node.S->Start;
      node.End = node.S->End;
      Code.Nodes.push_back(std::move(node));
      return static_cast<std::int32_t>(Code.Nodes.size()) - 1;
    }

    std::int32_t CompileNode(const Stmt& s, int depth) {
      TFrameCode::Node node;
      node.S = &s;
      if (depth > 64) return AddNode(std::move(node));
      switch (s.K) {
        case Stmt::Block:
          node.K = TFrameCode::Block;
          for (const std::int32_t k : s.Items)
            node.Items.push_back(CompileNode(*E.stmts_[static_cast<std::size_t>(k)], depth + 1));
          break;
        case Stmt::If: {
          if (s.CondExpr < 0) break;
          const CExpr& ce = E.compiled_[static_cast<std::size_t>(s.CondExpr)];
          const Stmt& then = *E.stmts_[static_cast<std::size_t>(s.Then)];
          if (ce.EndIndex + 1 != then.Start || E.Parser.Tokens()[static_cast<std::size_t>(ce.EndIndex)].Id != CSTII_then)
            break;
          const std::int32_t cond = CompileExpr(s.CondExpr, vkBoolean, false);
          if (cond < 0 || Code.Exprs[static_cast<std::size_t>(cond)].Kind != vkBoolean) break;
          node.K = TFrameCode::If;
          node.Expr = cond;
          node.Then = CompileNode(then, depth + 1);
          if (s.Else >= 0) node.Else = CompileNode(*E.stmts_[static_cast<std::size_t>(s.Else)], depth + 1);
          break;
        }
        case Stmt::While: {
          // The condition without calls, then the body.
          if (s.CondExpr < 0) break;
          const CExpr& ce = E.compiled_[static_cast<std::size_t>(s.CondExpr)];
          const Stmt& body = *E.stmts_[static_cast<std::size_t>(s.Then)];
          if (ce.EndIndex + 1 != body.Start || E.Parser.Tokens()[static_cast<std::size_t>(ce.EndIndex)].Id != CSTII_do)
            break;
          const std::int32_t cond = CompileExpr(s.CondExpr, vkBoolean, false);
          if (cond < 0 || Code.Exprs[static_cast<std::size_t>(cond)].Kind != vkBoolean) break;
          node.K = TFrameCode::While;
          node.Expr = cond;
          node.Then = CompileNode(body, depth + 1);
          node.Loop = CompileIntLoop(cond, node.Then);
          break;
        }
        case Stmt::Simple: {
          if (s.ProcCall) {
            int unused = 0;
            const std::int32_t call = CompileCall(s.CallOp, false, unused);
            if (call < 0) break;
            node.K = TFrameCode::ProcCall;
            node.Call = call;
            break;
          }
          if (s.Target < 0 || s.Expr < 0) break;  // a numeric target takes no text terms
          const CExpr& te = E.compiled_[static_cast<std::size_t>(s.Target)];
          const Operand& o = te.Operands[0];
          if (te.Operands.size() != 1 || o.From != Operand::Slot || o.PrefixCount != 0) break;
          int kind = 0;
          bool ref = false;
          const TScVariant* global = nullptr;
          const std::int32_t slot = SlotOf(o, kind, ref, global);
          if (slot == 0) break;
          const CExpr& e = E.compiled_[static_cast<std::size_t>(s.Expr)];
          if (e.EndIndex != s.End) break;
          const std::int32_t x = CompileExpr(s.Expr, kind, true);
          if (x < 0) break;
          const int xk = Code.Exprs[static_cast<std::size_t>(x)].Kind;
          if (!(xk == vkLongInt || (FrameKindIsReal(kind) && FrameKindIsReal(xk)))) break;
          node.K = TFrameCode::Assign;
          node.Target = slot;
          node.TargetRef = ref;
          node.TargetGlobal = global;
          node.TargetKind = kind;
          node.Expr = x;
          break;
        }
        default: break;
      }
      return AddNode(std::move(node));
    }
  };

  [[gnu::always_inline]] static inline const TFrameCode* CodeOf(Engine& e, TScPasScript::TCallFrame& f) {
    if (f.Code && f.Code->GlobalCount == e.Variables.size()) {
      // The globals it found (each once) still the same values.
      for (const auto& [at, value] : f.Code->Globals)
        if (e.Variables[at].Value != value) return nullptr;
      return f.Code;
    }
    return CodeLookedFor(e, f);
  }
  // Each global a code found, once.
  static void GlobalsOnce(TFrameCode& code) {
    std::sort(code.Globals.begin(), code.Globals.end());
    code.Globals.erase(std::unique(code.Globals.begin(), code.Globals.end()), code.Globals.end());
  }
  static const TFrameCode* CodeLookedFor(Engine& e, TScPasScript::TCallFrame& f) {
    if (!f.CodeTried) {
      f.CodeTried = true;
      if (f.Body <= 0) return nullptr;
      const auto known = e.frameCodes_.find(f.Family);
      if (known != e.frameCodes_.end()) {
        f.Code = known->second.get();
      } else {
        auto code = std::make_shared<TFrameCode>();
        code->GlobalCount = e.Variables.size();
        Compiler c{e, &f, *code};
        const Stmt& body = *e.stmts_[static_cast<std::size_t>(f.Body - 1)];
        if (body.K == Stmt::Block) code->Root = c.CompileNode(body, 0);
        if (code->Root < 0) code.reset();
        else GlobalsOnce(*code);
        e.frameCodes_.emplace(f.Family, code);
        f.Code = code.get();
      }
    }
    const TFrameCode* code = f.Code;
    if (!code || code->GlobalCount != e.Variables.size()) return nullptr;
    for (const auto& [at, value] : code->Globals)
      if (e.Variables[at].Value != value) return nullptr;
    return code;
  }

  // ---- running ----
  union Cell {
    std::int64_t I;
    long double R;
  };

  Engine& E;
  const TFrameCode& C;
  TScPasScript::TCallFrame* F;  // nullptr: a call site of the main program
  TScValueList& With;

  TVariableList* Locals() const { return F ? &F->Params : nullptr; }

  [[gnu::always_inline]] inline TScVariant* SlotValue(std::int32_t a) const { return F->Params[static_cast<std::size_t>(a)].Value; }

  // The expression's value (Integers and booleans in I, reals in R);
  // NotHandled when a step refuses before any call ran, Failed when a call
  // ended the run.
  // A plain value as a real operand takes it (a frame slot, a literal, a
  // global; an Integer as a number); false for other steps.
  [[gnu::always_inline]] inline bool RealOperand(const TFrameCode::Step& st, long double& v) const {
    switch (st.C) {
      case TFrameCode::LocalReal: v = FrameRealOf(SlotValue(st.A), st.Kind); return true;
      case TFrameCode::LitReal: v = st.R; return true;
      case TFrameCode::GlobalReal: v = FrameRealOf(st.Value, st.Kind); return true;
      case TFrameCode::LocalInt: v = static_cast<long double>(SlotValue(st.A)->N.i32); return true;
      case TFrameCode::LitInt: v = static_cast<long double>(st.A); return true;
      case TFrameCode::GlobalInt: v = static_cast<long double>(st.Value->N.i32); return true;
      default: return false;
    }
  }
  // Eval of an expression: the real forms read straight (each operator's
  // result rounded to its kind as its step rounds it), others from their
  // steps.
  [[gnu::always_inline]] static inline long double RealApply(const TFrameCode::Step& st, long double a,
                                                             long double b) {
    return RealStoredAs(st.Kind, st.Op == PtPlus ? a + b : st.Op == ptMinus ? a - b : a * b);
  }
  // One operand or a pair in the node that asks (the forms most met);
  // the others from EvalSteps.
  [[gnu::always_inline]] inline Engine::TFastCalc Eval(const TFrameCode::Expr& x, Cell& out) {
    const TFrameCode::Step* st = x.Steps.data();
    out.I = 0;
    if (x.Form == TFrameCode::RealOne) {
      RealOperand(st[0], out.R);
      return Engine::TFastCalc::Done;
    }
    if (x.Form == TFrameCode::RealPair) {
      long double a = 0, b = 0;
      RealOperand(st[0], a);
      RealOperand(st[1], b);
      out.R = RealApply(st[2], a, b);
      return Engine::TFastCalc::Done;
    }
    return EvalSteps(x, out);
  }
  // Abs or Sqrt of an argument with steps: the library's when its target
  // holds (the argument's value taken as an Extended), the steps' way
  // otherwise.
  Engine::TFastCalc EvalStd(const TFrameCode::Expr& x, Cell& out) {
    const TFrameCode::Step& st = x.Steps[0];
    if (!E.CallTargetSeen(*st.Operand, Locals())) return EvalStack(x, out);
    const TFrameCode::Expr& arg = C.Exprs[static_cast<std::size_t>(st.A)];
    // The two pairs' value kept out of memory (an Extended read back from
    // where it was just stored waits for the store).
    long double v = 0;
    if (arg.Form == TFrameCode::RealTwoPairs) {
      v = TwoPairs(arg);
    } else {
      Cell a;
      a.I = 0;
      if ((arg.Integers ? EvalInt(arg, a.I) : Eval(arg, a)) != Engine::TFastCalc::Done)
        return Engine::TFastCalc::NotHandled;
      v = arg.Kind == vkLongInt ? static_cast<long double>(a.I) : a.R;
    }
    out.R = st.Operand->StdFn == Engine::TCompiledOperand::StdAbs ? std::fabs(v) : std::sqrt(v);
    return Engine::TFastCalc::Done;
  }
  [[gnu::always_inline]] inline long double TwoPairs(const TFrameCode::Expr& x) const {
    const TFrameCode::Step* st = x.Steps.data();
    long double a = 0, b = 0, c = 0, d = 0;
    RealOperand(st[0], a);
    RealOperand(st[1], b);
    RealOperand(st[3], c);
    RealOperand(st[4], d);
    return RealApply(st[6], RealApply(st[2], a, b), RealApply(st[5], c, d));
  }
  // The longer forms, then the steps on a stack.
  Engine::TFastCalc EvalSteps(const TFrameCode::Expr& x, Cell& out) {
    if (x.Form == TFrameCode::RealTwoPairs) {
      out.R = TwoPairs(x);
      return Engine::TFastCalc::Done;
    }
    if (x.Form == TFrameCode::RealStd) return EvalStd(x, out);
    return EvalStack(x, out);
  }
  Engine::TFastCalc EvalStack(const TFrameCode::Expr& x, Cell& out) {
    Cell stack[17];
    int top = 0;
    bool called = false;
    for (const TFrameCode::Step& st : x.Steps) {
      switch (st.C) {
        case TFrameCode::LocalInt: stack[top++].I = SlotValue(st.A)->N.i32; break;
        case TFrameCode::LocalReal: stack[top++].R = FrameRealOf(SlotValue(st.A), st.Kind); break;
        case TFrameCode::RefInt: {
          const TScVariant* v = static_cast<const TScVariant*>(SlotValue(st.A)->Ref1);
          if (!v) return called ? Engine::TFastCalc::Failed : Engine::TFastCalc::NotHandled;
          stack[top++].I = v->N.i32;
          break;
        }
        case TFrameCode::RefReal: {
          const TScVariant* v = static_cast<const TScVariant*>(SlotValue(st.A)->Ref1);
          if (!v) return called ? Engine::TFastCalc::Failed : Engine::TFastCalc::NotHandled;
          stack[top++].R = FrameRealOf(v, st.Kind);
          break;
        }
        case TFrameCode::GlobalInt: stack[top++].I = st.Value->N.i32; break;
        case TFrameCode::GlobalReal: stack[top++].R = FrameRealOf(st.Value, st.Kind); break;
        case TFrameCode::LitInt: stack[top++].I = st.A; break;
        case TFrameCode::LitReal: stack[top++].R = st.R; break;
        case TFrameCode::Std: {
          if (st.A >= 0 && E.CallTargetSeen(*st.Operand, Locals())) {
            // The library's Abs or Sqrt of the argument's steps.
            const TFrameCode::Expr& arg = C.Exprs[static_cast<std::size_t>(st.A)];
            Cell a;
            if ((arg.Integers ? EvalInt(arg, a.I) : Eval(arg, a)) != Engine::TFastCalc::Done)
              return Engine::TFastCalc::NotHandled;
            const long double r = arg.Kind == vkLongInt ? static_cast<long double>(a.I) : a.R;
            stack[top++].R = st.Operand->StdFn == Engine::TCompiledOperand::StdAbs ? std::fabs(r) : std::sqrt(r);
            break;
          }
          Engine::TNumber n{};
          if (!E.StdNumber(*st.Operand, Locals(), n) || n.Kind != st.Kind) return Engine::TFastCalc::NotHandled;
          if (st.Kind == vkLongInt) stack[top++].I = n.I;
          else stack[top++].R = n.R;
          break;
        }
        case TFrameCode::Call: {
          Engine::TNumber n{};
          const Engine::TFastCalc r = CallStep(st, x, called, n);
          if (r != Engine::TFastCalc::Done) return r;
          if (st.Kind == vkLongInt) stack[top++].I = n.I;
          else stack[top++].R = n.R;
          break;
        }
        case TFrameCode::NegInt: stack[top - 1].I = static_cast<std::int32_t>(static_cast<std::uint32_t>(-stack[top - 1].I)); break;
        case TFrameCode::NegReal: stack[top - 1].R = -stack[top - 1].R; break;
        case TFrameCode::IntOp: {
          --top;
          const std::int64_t a = stack[top - 1].I, b = stack[top].I;
          const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
          std::int64_t r = 0;
          switch (st.Op) {
            case PtPlus: r = static_cast<std::int32_t>(ua + ub); break;
            case ptMinus: r = static_cast<std::int32_t>(ua - ub); break;
            case PtMul: r = static_cast<std::int32_t>(ua * ub); break;
            case PtAnd: r = static_cast<std::int32_t>(ua & ub); break;
            case ptOr: r = static_cast<std::int32_t>(ua | ub); break;
            case ptXor: r = static_cast<std::int32_t>(ua ^ ub); break;
            case PtIntDiv:
            case PtIntMod:
              if (b == 0) return Engine::TFastCalc::NotHandled;
              r = static_cast<std::int32_t>(static_cast<std::uint32_t>(st.Op == PtIntDiv ? a / b : a % b));
              break;
            default: r = FrameCompared(st.Op, a, b) ? 1 : 0; break;
          }
          stack[top - 1].I = r;
          break;
        }
        case TFrameCode::RealOp:
        case TFrameCode::RealCompare: {
          --top;
          const long double a = st.LeftKind == vkLongInt ? static_cast<long double>(stack[top - 1].I) : stack[top - 1].R;
          const long double b = st.RightKind == vkLongInt ? static_cast<long double>(stack[top].I) : stack[top].R;
          if (st.C == TFrameCode::RealCompare) {
            stack[top - 1].I = FrameCompared(st.Op, a, b) ? 1 : 0;
            break;
          }
          long double r = 0;
          switch (st.Op) {
            case PtPlus: r = a + b; break;
            case ptMinus: r = a - b; break;
            case PtMul: r = a * b; break;
            default:
              if (b == 0) return Engine::TFastCalc::NotHandled;
              r = a / b;
              break;
          }
          stack[top - 1].R = RealStoredAs(st.Kind, r);
          break;
        }
        case TFrameCode::IntOpLit:
        case TFrameCode::IntOpLocal:
        case TFrameCode::IntOpGlobal: {
          const std::int64_t b = st.C == TFrameCode::IntOpLit     ? st.A
                                 : st.C == TFrameCode::IntOpLocal ? SlotValue(st.A)->N.i32
                                                                  : st.Value->N.i32;
          std::int64_t a = stack[top - 1].I;
          if (!IntApply(st.Op, a, b)) return Engine::TFastCalc::NotHandled;
          stack[top - 1].I = a;
          break;
        }
        case TFrameCode::BoolOp: {
          --top;
          const bool a = stack[top - 1].I != 0, b = stack[top].I != 0;
          stack[top - 1].I = (st.Op == PtAnd ? (a && b) : st.Op == ptOr ? (a || b) : (a != b)) ? 1 : 0;
          break;
        }
      }
    }
    if (x.Kind == vkLongInt || x.Kind == vkBoolean) out.I = stack[0].I;
    else out.R = stack[0].R;
    return Engine::TFastCalc::Done;
  }

  // Eval of an expression of Integers and booleans only: a value, an
  // Integer operand under an operator with a literal, straight; others on
  // a stack of integers.
  [[gnu::always_inline]] inline std::int64_t IntOperand(const TFrameCode::Step& st, bool& ok) const {
    switch (st.C) {
      case TFrameCode::LocalInt: return SlotValue(st.A)->N.i32;
      case TFrameCode::LitInt: return st.A;
      case TFrameCode::GlobalInt: return st.Value->N.i32;
      case TFrameCode::RefInt: {
        const TScVariant* v = static_cast<const TScVariant*>(SlotValue(st.A)->Ref1);
        if (!v) {
          ok = false;
          return 0;
        }
        return v->N.i32;
      }
      default: ok = false; return 0;
    }
  }
  [[gnu::always_inline]] static inline bool IntApply(TPerformType op, std::int64_t& a, std::int64_t b) {
    const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
    switch (op) {
      case PtPlus: a = static_cast<std::int32_t>(ua + ub); return true;
      case ptMinus: a = static_cast<std::int32_t>(ua - ub); return true;
      case PtMul: a = static_cast<std::int32_t>(ua * ub); return true;
      case PtAnd: a = static_cast<std::int32_t>(ua & ub); return true;
      case ptOr: a = static_cast<std::int32_t>(ua | ub); return true;
      case ptXor: a = static_cast<std::int32_t>(ua ^ ub); return true;
      case PtIntDiv:
      case PtIntMod:
        if (b == 0) return false;
        a = static_cast<std::int32_t>(static_cast<std::uint32_t>(op == PtIntDiv ? a / b : a % b));
        return true;
      default: a = FrameCompared(op, a, b) ? 1 : 0; return true;
    }
  }
  [[gnu::always_inline]] inline Engine::TFastCalc EvalInt(const TFrameCode::Expr& x, std::int64_t& out) {
    const std::size_t n = x.Steps.size();
    const TFrameCode::Step* st = x.Steps.data();
    if (n == 1 || (n == 2 && st[0].C != TFrameCode::Call && st[0].C != TFrameCode::NegInt &&
                   (st[1].C == TFrameCode::IntOpLit || st[1].C == TFrameCode::IntOpLocal))) {
      bool ok = true;
      std::int64_t a = IntOperand(st[0], ok);
      if (n == 2 && ok &&
          !IntApply(st[1].Op, a, st[1].C == TFrameCode::IntOpLit ? st[1].A : SlotValue(st[1].A)->N.i32))
        return Engine::TFastCalc::NotHandled;
      if (ok) {
        out = a;
        return Engine::TFastCalc::Done;
      }
    }
    return EvalIntSteps(x, out);
  }
  Engine::TFastCalc EvalIntSteps(const TFrameCode::Expr& x, std::int64_t& out) {
    const std::size_t n = x.Steps.size();
    const TFrameCode::Step* st = x.Steps.data();
    std::int64_t stack[17];
    int top = 0;
    bool called = false;
    for (std::size_t k = 0; k < n; ++k, ++st) {
      switch (st->C) {
        case TFrameCode::Call: {
          Engine::TNumber v{};
          const Engine::TFastCalc r = CallStep(*st, x, called, v);
          if (r != Engine::TFastCalc::Done) return r;
          stack[top++] = v.I;
          break;
        }
        case TFrameCode::NegInt:
          stack[top - 1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(-stack[top - 1]));
          break;
        case TFrameCode::IntOp:
          --top;
          if (!IntApply(st->Op, stack[top - 1], stack[top])) return Engine::TFastCalc::NotHandled;
          break;
        case TFrameCode::IntOpLit:
          if (!IntApply(st->Op, stack[top - 1], st->A)) return Engine::TFastCalc::NotHandled;
          break;
        case TFrameCode::IntOpLocal:
          if (!IntApply(st->Op, stack[top - 1], SlotValue(st->A)->N.i32)) return Engine::TFastCalc::NotHandled;
          break;
        case TFrameCode::IntOpGlobal:
          if (!IntApply(st->Op, stack[top - 1], st->Value->N.i32)) return Engine::TFastCalc::NotHandled;
          break;
        case TFrameCode::BoolOp: {
          --top;
          const bool a = stack[top - 1] != 0, b = stack[top] != 0;
          stack[top - 1] = (st->Op == PtAnd ? (a && b) : st->Op == ptOr ? (a || b) : (a != b)) ? 1 : 0;
          break;
        }
        default: {
          bool ok = true;
          stack[top++] = IntOperand(*st, ok);
          if (!ok) return called ? Engine::TFastCalc::Failed : Engine::TFastCalc::NotHandled;
          break;
        }
      }
    }
    out = stack[0];
    return Engine::TFastCalc::Done;
  }

  // The value of a frame slot under an operator with a literal that
  // cannot refuse (QLocalLit), one switch on the operator.
  [[gnu::always_inline]] inline std::int64_t LocalLit(const TFrameCode::Expr& x) const {
    const TFrameCode::Step* st = x.Steps.data();
    const std::uint32_t ua = static_cast<std::uint32_t>(SlotValue(st[0].A)->N.i32);
    const std::int64_t a = static_cast<std::int32_t>(ua), b = st[1].A;
    const std::uint32_t ub = static_cast<std::uint32_t>(b);
    switch (st[1].Op) {
      case PtPlus: return static_cast<std::int32_t>(ua + ub);
      case ptMinus: return static_cast<std::int32_t>(ua - ub);
      case PtMul: return static_cast<std::int32_t>(ua * ub);
      case PtAnd: return static_cast<std::int32_t>(ua & ub);
      case ptOr: return static_cast<std::int32_t>(ua | ub);
      case ptXor: return static_cast<std::int32_t>(ua ^ ub);
      case PtGreater: return a > b;
      case PtLess: return a < b;
      case PtEqual: return a == b;
      case PtNotEqual: return a != b;
      case PtGreaterEqual: return a >= b;
      default: return a <= b;
    }
  }

  // Two calls under an operator (QCallCall), a function of its own: the
  // nodes that read an expression stay small.
  [[gnu::noinline]] Engine::TFastCalc CallCall(const TFrameCode::Expr& x, Cell& out) {
    const TFrameCode::Step* st = x.Steps.data();
    bool called = false;
    Engine::TNumber a, b;  // each set by its call
    Engine::TFastCalc r = CallStep(st[0], x, called, a);
    if (r != Engine::TFastCalc::Done) return r;
    r = CallStep(st[1], x, called, b);
    if (r != Engine::TFastCalc::Done) return r;
    std::int64_t v = a.I;
    IntApply(st[2].Op, v, b.I);
    out.I = v;
    return Engine::TFastCalc::Done;
  }

  // A call's argument's value (its expression holds no call).
  [[gnu::always_inline]] inline Engine::TFastCalc ArgValue(const TFrameCode::Expr& x, Cell& out) {
    if (x.Quick == TFrameCode::Expr::QLocalLit) {
      out.I = LocalLit(x);
      return Engine::TFastCalc::Done;
    }
    return x.Integers ? EvalInt(x, out.I) : Eval(x, out);
  }

  // An expression's value by its quick form (read without the steps'
  // loop, as EvalIntSteps reads it: the operands left to right, a later
  // call that the compiled way leaves run from its tokens), or by its
  // steps.
  [[gnu::always_inline]] inline Engine::TFastCalc Value(const TFrameCode::Expr& x, Cell& out) {
    if (x.Quick == TFrameCode::Expr::QNone) return x.Integers ? EvalInt(x, out.I) : Eval(x, out);
    if (x.Quick == TFrameCode::Expr::QLocalLit) {
      out.I = LocalLit(x);
      return Engine::TFastCalc::Done;
    }
    if (x.Quick == TFrameCode::Expr::QValueOpLit) {
      const TFrameCode::Step* st = x.Steps.data();
      bool ok = true;
      std::int64_t a = IntOperand(st[0], ok);
      std::int64_t b = IntOperand(st[1], ok);
      if (!ok || !IntApply(st[2].Op, b, st[2].A) || !IntApply(st[3].Op, a, b)) return Engine::TFastCalc::NotHandled;
      out.I = a;
      return Engine::TFastCalc::Done;
    }
    return CallCall(x, out);
  }


  // A call step of an expression: the call run (a later call the compiled
  // way leaves runs from its tokens, as CalcWithCall runs it), its result
  // of the declared kind.
  [[gnu::always_inline]] inline Engine::TFastCalc CallStep(const TFrameCode::Step& st, const TFrameCode::Expr& x,
                                                            bool& called, Engine::TNumber& n) {
    TTypeRec* type = nullptr;
    const TFrameCode::CallSite& site = C.Calls[static_cast<std::size_t>(st.A)];
    Engine::TFastCalc r = Call(site, n, type);
    if (r == Engine::TFastCalc::NotHandled && called) r = E.CallFromTokens(*site.O, Locals(), n, type);
    if (r != Engine::TFastCalc::Done) return called ? Engine::TFastCalc::Failed : r;
    called = true;
    E.Parser.MoveTo(x.EndIndex);
    if (!type || type->Kind != st.Kind) {
      // A result of another kind than its declaration's: nothing follows
      // it that could take it.
      E.RunError(&E, kErrNotSupported);
      return Engine::TFastCalc::Failed;
    }
    return Engine::TFastCalc::Done;
  }

  // The value stored into a slot of its kind: an Integer in place, a
  // real by StoreReal (kept out of the callers' code).
  [[gnu::always_inline]] static inline void Store(TScVariant* v, int kind, int fromKind, const Cell& c) {
    if (kind == vkLongInt) v->N.i32 = static_cast<std::int32_t>(c.I);
    else if (kind == vkDouble && fromKind != vkLongInt) v->N.f64 = static_cast<double>(c.R);
    else StoreReal(v, kind, fromKind, c);
  }
  // SetRealOfKind's way, an Integer converted straight to the slot's kind
  // (exact in each but a Single, which rounds it once either way).
  [[gnu::noinline]] static void StoreReal(TScVariant* v, int kind, int fromKind, const Cell& c) {
    if (fromKind == vkLongInt && kind != vkComp) {
      const std::int32_t i = static_cast<std::int32_t>(c.I);
      switch (kind) {
        case vkReal:
        case vkDouble: v->N.f64 = static_cast<double>(i); return;
        case vkSingle: v->N.f32 = static_cast<float>(i); return;
        case vkExtended: v->N.f80 = static_cast<long double>(i); return;
        default: break;
      }
    }
    const long double x = fromKind == vkLongInt ? static_cast<long double>(c.I) : c.R;
    switch (kind) {
      case vkReal:
      case vkDouble: v->N.f64 = static_cast<double>(x); break;
      case vkSingle: v->N.f32 = static_cast<float>(x); break;
      case vkExtended: v->N.f80 = x; break;
      default: SetRealOfKind(v, kind, x); break;
    }
  }

  // As CallNumber's frame way: the frame of the call site not in use (one
  // of the next depth made when all are), the arguments stored into its
  // slots, Result and the locals zeroed, the body run from its code (or
  // its tree). NotHandled before anything ran: CallNumber then takes it.
  Engine::TFastCalc Call(const TFrameCode::CallSite& site, Engine::TNumber& out, TTypeRec*& type) {
    const Operand& o = *site.O;
    TVariableList* const locals = Locals();
    E.Touched();
    if ((!E.CallTargetSeen(o, locals) && !E.CallTargetHolds(o, locals)) || E.StackNearlyExhausted())
      return Fallback(o, locals, out, type);
    TScPasScript::TCallFrame* frame = o.Frame && o.Frame->Proc == o.Proc ? (o.Frame->Hint ? o.Frame->Hint : o.Frame)
                                                                          : nullptr;
    if (frame && !frame->InUse) {
      while (frame->Shallower && !frame->Shallower->InUse) frame = frame->Shallower;
    } else {
      while (frame && frame->InUse) frame = frame->Deeper ? frame->Deeper : E.DeeperFrame(*frame);
    }
    if (!frame || frame->Body <= 0 ||
        (frame->LocalsFrom < frame->Params.size() &&
         (frame->LocalsEpoch != E.procEpoch_ || frame->LocalsGlobals != E.Variables.size())))
      return Fallback(o, locals, out, type);
    const TFrameCode* code = CodeOf(E, *frame);
    if (!code || (frame->Result != nullptr) != site.Function) return Fallback(o, locals, out, type);
    o.Frame->Hint = frame;
    // The arguments: computed before the frame is taken (they read the
    // caller's slots only and cannot refuse).
    const std::size_t args = site.Args.size();
    for (std::size_t p = 0; p < args; ++p) {
      TScVariant* v = frame->Params[p].Value;
      if (site.Args[p] < 0) {
        const std::int32_t slot = site.VarSlots[p];
        TScVariant* target = slot > 0 ? SlotValue(slot - 1) : const_cast<TScVariant*>(site.VarGlobals[p]);
        if (slot > 0 && target->VType && target->VType->Kind == vkVarRef) target = static_cast<TScVariant*>(target->Ref1);
        if (!target || (target->Flags & 1) || target->VType != site.VarTypes[p] ||
            (slot > 0 && (SlotValue(slot - 1)->Flags & 1))) {
          for (std::size_t q = 0; q < p; ++q)
            if (site.Args[q] < 0) frame->Params[q].Value->Ref1 = nullptr;
          return Fallback(o, locals, out, type);
        }
        v->Ref1 = target;
        continue;
      }
      // The slot of the parameter's kind (looked at before the value: the
      // arguments read the caller's slots only, nothing of them runs).
      const int kind = site.Kinds[p];
      const TFrameCode::Expr& x = C.Exprs[static_cast<std::size_t>(site.Args[p])];
      Cell c;
      if (!v->VType || v->VType->Kind != kind ||
          ArgValue(x, c) != Engine::TFastCalc::Done) {
        for (std::size_t q = 0; q < p; ++q)
          if (site.Args[q] < 0) frame->Params[q].Value->Ref1 = nullptr;
        return Fallback(o, locals, out, type);
      }
      // An Integer parameter takes an Integer argument only.
      if (kind == vkLongInt) v->N.i32 = static_cast<std::int32_t>(c.I);
      else Store(v, kind, x.Kind, c);
    }
    if (args != 0) E.Parser.MoveTo(site.ArgsEnd);
    bool ok = false;
    {
      struct Free {
        TScPasScript::TCallFrame& f;
        const TFrameCode::CallSite& site;
        ~Free() {
          f.InUse = false;
          // The var parameters point nowhere between calls.
          if (site.HasVar)
            for (std::size_t p = 0; p < site.Args.size(); ++p)
              if (site.Args[p] < 0) f.Params[p].Value->Ref1 = nullptr;
        }
      } free{*frame, site};
      frame->InUse = true;
      if (frame->Result) std::memset(static_cast<void*>(&frame->Result->N), 0, sizeof frame->Result->N);
      for (std::size_t k = frame->LocalsFrom; k < frame->Params.size(); ++k) {
        TScVariant* v = frame->Params[k].Value;
        std::memset(static_cast<void*>(&v->N), 0, sizeof v->N);
        v->Flags = 0;
      }
      E.ProcStack.push_back(o.Proc);
      TVariableList* savedLocals = E.CurrLocals;
      E.CurrLocals = &frame->Params;
      TScPasScript::TCallFrame* const savedFrame = E.runFrame_;
      E.runFrame_ = frame;
      const int saved = E.Parser.CurrentIndex();
      E.Parser.MoveTo(frame->Entry);
      {
        const Engine::TNesting nesting(E);
        if (nesting.Entered) {
          TFrameRunner inner{E, *code, frame, frame->With};
          ok = inner.RunBody();
        }
      }
      if (!frame->With.empty()) {
        for (TScVariant* w : frame->With) DestroyCajVariant(w);
        frame->With.clear();
      }
      if (!ok && E.Error.ErrorCode == kErrExit) {
        E.ClearError();
        ok = true;
      }
      E.Parser.MoveTo(saved);
      E.ProcStack.pop_back();
      E.CurrLocals = savedLocals;
      E.runFrame_ = savedFrame;
    }
    if (!ok || E.Error.ErrorCode != 0) return Engine::TFastCalc::Failed;
    if (frame->Result) {
      type = frame->Result->VType;
      out.Kind = type->Kind;
      if (out.Kind == vkLongInt) out.I = frame->Result->N.i32;
      else out.R = FrameRealOf(frame->Result, out.Kind);
    }
    return Engine::TFastCalc::Done;
  }

  // CallNumber's way for a call the steps leave (before anything ran); a
  // call of the main program's site goes it without looking for the
  // site's code again.
  Engine::TFastCalc Fallback(const Operand& o, TVariableList* locals, Engine::TNumber& out, TTypeRec*& type) {
    E.siteFallback_ = F == nullptr;
    return E.CallNumber(o, locals, out, type);
  }

  // RunEntered's checks, then the node (RunItems' way for an item reached
  // through RunBegin).
  bool Entered(const TFrameCode::Node& n) {
    const Engine::TNesting nesting(E);
    if (!nesting.Entered) return false;
    if (E.Parser.CurrentIndex() != n.S->Start) return E.RunBeginBody(With, Locals(), false, true);
    return Run(n);
  }

  // RunIfPart.
  [[gnu::always_inline]] inline bool Part(const TFrameCode::Node& n, bool skip) {
    const Stmt& c = *n.S;
    if (n.K == TFrameCode::Tree) return E.RunIfPart(c, With, Locals(), skip);
    const Engine::TNesting nesting(E);
    if (!nesting.Entered) return false;
    if (E.Parser.CurrentIndex() != c.Start) return E.RunBeginBody(With, Locals(), skip, true);
    if (skip) {
      if (!c.PlainSkip) return E.RunBeginBody(With, Locals(), true, true);
      E.Parser.MoveTo(c.End);
      return true;
    }
    return n.K == TFrameCode::Assign ? Assign(n) : n.K == TFrameCode::Block ? Items<false, true>(n) : Run(n);
  }

  // RunNode's simple statement, AssignNode's way: the run line, the
  // target's checks, the value; anything out of the ordinary goes their
  // way from the run line on.
  [[gnu::always_inline]] inline bool Assign(const TFrameCode::Node& n) {
    const Stmt& s = *n.S;
    E.Parser.MoveTo(n.Start);
    if (E.ExecRunLine()) return false;
    // AssignNode's target checks; anything out of the ordinary goes its
    // way from here.
    TScVariant* target = n.TargetGlobal ? const_cast<TScVariant*>(n.TargetGlobal) : SlotValue(n.Target - 1);
    if (n.TargetRef) {
      if (target->Flags & 1) return E.RunSimpleAfterRunLine(s, With, Locals());
      target = static_cast<TScVariant*>(target->Ref1);
    }
    if (!target || (target->Flags & 1) || !target->VType || target->VType->Kind != n.TargetKind)
      return E.RunSimpleAfterRunLine(s, With, Locals());
    const TFrameCode::Expr& x = C.Exprs[static_cast<std::size_t>(n.Expr)];
    if (x.HasCall) E.Parser.MoveTo(x.EndIndex);
    Cell c;
    const Engine::TFastCalc r = Value(x, c);
    if (r == Engine::TFastCalc::NotHandled) return E.RunSimpleAfterRunLine(s, With, Locals());
    if (r == Engine::TFastCalc::Failed) return false;
    E.Parser.MoveTo(x.EndIndex);
    if (n.TargetKind == vkLongInt) target->N.i32 = static_cast<std::int32_t>(c.I);
    else Store(target, n.TargetKind, x.Kind, c);
    return true;
  }

  [[gnu::always_inline]] inline bool RunRoot() {
    const TFrameCode::Node& root = C.Nodes[static_cast<std::size_t>(C.Root)];
    return root.K == TFrameCode::Block ? Items(root) : Run(root);
  }
  // RunRoot for a call step, which puts the parser back where the call
  // stood once the body ran: the root block's items without the move
  // past its end.
  [[gnu::always_inline]] inline bool RunBody() {
    const TFrameCode::Node& root = C.Nodes[static_cast<std::size_t>(C.Root)];
    return root.K == TFrameCode::Block ? Items<true>(root) : Run(root);
  }

  // RunItems (a call's root: no move past the end; an if's part: a
  // procedure statement run in place, kept out of a loop's body, whose
  // function stays smaller so).
  template <bool kRoot = false, bool kCalls = false>
  [[gnu::always_inline]] inline bool Items(const TFrameCode::Node& n) {
    for (const std::int32_t k : n.Items) {
      if (E.Error.ErrorCode != 0) return false;
      const TFrameCode::Node& item = C.Nodes[static_cast<std::size_t>(k)];
      E.Parser.MoveTo(item.Start);
      if (!(item.Entered                                 ? Entered(item)
            : item.K == TFrameCode::Assign             ? Assign(item)
            : item.K == TFrameCode::If                 ? If(item)
            : item.K == TFrameCode::While              ? While(item)
            : kCalls && item.K == TFrameCode::ProcCall ? ProcCall(item)
                                                       : Run(item)))
        return false;
      if (E.Parser.CurrentIndex() != item.End) return E.RunStatements(With, Locals(), Engine::kCompoundBlock);
    }
    if (E.Error.ErrorCode != 0) return false;
    if (!kRoot) {
      E.Parser.MoveTo(n.End - 1);
      E.Parser.Next();
    }
    return true;
  }

  // RunNode's procedure statement: the run line, the call step, the
  // parser left at its end; what the step leaves goes
  // RunSimpleAfterRunLine's way from the run line.
  [[gnu::always_inline]] inline bool ProcCall(const TFrameCode::Node& n) {
    E.Parser.MoveTo(n.Start);
    if (E.ExecRunLine()) return false;
    Engine::TNumber unused{};
    TTypeRec* type = nullptr;
    const Engine::TFastCalc r = Call(C.Calls[static_cast<std::size_t>(n.Call)], unused, type);
    if (r == Engine::TFastCalc::Done) {
      E.Parser.MoveTo(n.End);
      return true;
    }
    if (r == Engine::TFastCalc::Failed) return false;
    E.Parser.MoveTo(n.Start);
    return E.RunSimpleAfterRunLine(*n.S, With, Locals());
  }

  // A quick form's value from the frame's slots; false for a division by
  // zero.
  [[gnu::always_inline]] static inline bool Quick(const TFrameCode::IntQuick& q, const TSCNamedVariable* p,
                                                  std::int64_t& out) {
    out = (q.Form & TFrameCode::kLeftSlot) ? p[q.L].Value->N.i32 : q.L;
    if (!(q.Form & TFrameCode::kQuickOp)) return true;
    const std::int64_t b = (q.Form & TFrameCode::kRightSlot) ? p[q.R].Value->N.i32 : q.R;
    // div and mod on 32 bits (the values are Integers): a division of 64
    // takes longer.
    if (q.Op == PtIntDiv || q.Op == PtIntMod) return StepRowsDivide(q.Op == PtIntDiv, out, b, out);
    return IntApply(q.Op, out, b);
  }

  // While of a body of Integer assignments (IntLoop) as one loop: per pass
  // the run line at the body, the nesting, each item as Items and Assign
  // run it (the error looked at, its run line, the target's checks, the
  // value), the block's end, the condition; the parser placed only where
  // something may look at it (a run line that is counted, a statement
  // that goes the tree's way, the block's end, the condition's end). An
  // item the quick way does not take (a target out of the ordinary, a
  // division by zero) goes Assign's way from its run line on, a condition
  // the steps do not take Condition's way.
  bool WhileInts(const TFrameCode::Node& n, const TFrameCode::IntLoop& loop) {
    const Stmt& s = *n.S;
    const TFrameCode::Expr& x = C.Exprs[static_cast<std::size_t>(n.Expr)];
    const Stmt& bs = *C.Nodes[static_cast<std::size_t>(n.Then)].S;
    const TFrameCode::IntItem* const first = loop.Items.data();
    const TFrameCode::IntItem* const last = first + loop.Items.size();
    bool condStackSeen = false;
    auto slowCondition = [&](bool& value) {
      Cell v;
      if (EvalInt(x, v.I) == Engine::TFastCalc::Done) {
        E.Parser.MoveTo(x.EndIndex);
        value = v.I != 0;
        return true;
      }
      TScVariant* cond = nullptr;
      const bool ok = E.Condition(s, With, Locals(), cond, CSTII_do, value, &condStackSeen);
      if (cond) DestroyCajVariant(cond);
      return ok;
    };
    const TSCNamedVariable* p = F->Params.data();
    bool value = false;
    std::int64_t c = 0;
    if (loop.Cond.Form && Quick(loop.Cond, p, c)) {
      E.Parser.MoveTo(x.EndIndex);
      value = c != 0;
    } else if (!slowCondition(value)) {
      return false;
    }
    if (E.Parser.CurrTokenID() != CSTII_do) {
      E.RunError(&E, 24);
      return false;
    }
    // The targets as checked on a pass that ran quietly (no run line
    // counted, no item gone the tree's way): nothing but the items' own
    // Integer stores ran since, so they hold on the next pass unchecked.
    bool steady = false;
    while (value) {
      E.Parser.MoveTo(bs.Start);
      if (!(++E.steps_ < E.quietUntil_ && !E.stopRequested_.load(std::memory_order_relaxed) &&
            !E.lookWanted_->load(std::memory_order_relaxed))) {
        if (E.ExecRunLineCounted()) return false;
        steady = false;
      }
      {
        const Engine::TNesting nesting(E);
        if (!nesting.Entered) return false;
        p = F->Params.data();
        bool quiet = true;
        for (const TFrameCode::IntItem* it = first; it != last; ++it) {
          if (E.Error.ErrorCode != 0) return false;
          if (!(++E.steps_ < E.quietUntil_ && !E.stopRequested_.load(std::memory_order_relaxed) &&
                !E.lookWanted_->load(std::memory_order_relaxed))) {
            E.Parser.MoveTo(it->Start);
            if (E.ExecRunLineCounted()) return false;
            p = F->Params.data();  // the host may have changed values
            steady = quiet = false;
          }
          TScVariant* target = p[it->Target].Value;
          if (steady || (target && !(target->Flags & 1) && target->VType && target->VType->Kind == vkLongInt)) {
            std::int64_t v = 0;
            if (it->Q.Form ? Quick(it->Q, p, v)
                           : EvalInt(C.Exprs[static_cast<std::size_t>(it->Expr)], v) == Engine::TFastCalc::Done) {
              target->N.i32 = static_cast<std::int32_t>(v);
              continue;
            }
          }
          steady = quiet = false;
          E.Parser.MoveTo(it->Start);
          if (!E.RunSimpleAfterRunLine(*it->S, With, Locals())) return false;
          if (E.Parser.CurrentIndex() != it->End) {
            if (!E.RunStatements(With, Locals(), Engine::kCompoundBlock)) return false;
            goto passed;
          }
          p = F->Params.data();
        }
        if (E.Error.ErrorCode != 0) return false;
        E.Parser.MoveTo(bs.End - 1);
        E.Parser.Next();
        steady = quiet;
      }
    passed:
      p = F->Params.data();
      if (loop.Cond.Form && Quick(loop.Cond, p, c)) {
        E.Parser.MoveTo(x.EndIndex);
        value = c != 0;
      } else {
        steady = false;
        if (!slowCondition(value)) return false;
      }
    }
    return SkipBody(bs);
  }

  // A while's body skipped once its condition fails (RunEntered's skip).
  bool SkipBody(const Stmt& bs) {
    E.Parser.SetCurrentIndex(bs.Start);
    const Engine::TNesting nesting(E);
    if (!nesting.Entered) return false;
    if (!bs.PlainSkip) return E.RunBeginBody(With, Locals(), true, true);
    E.Parser.MoveTo(bs.End);
    return true;
  }

  bool While(const TFrameCode::Node& n) {
    const Stmt& s = *n.S;
    // RunNode's while: the condition (its stack asked once per loop),
    // each pass's run line at the body, the body as RunLoopBlock or
    // RunLayer runs it, the body skipped once the condition fails.
    const TFrameCode::Expr& x = C.Exprs[static_cast<std::size_t>(n.Expr)];
    const TFrameCode::Node& body = C.Nodes[static_cast<std::size_t>(n.Then)];
    const Stmt& bs = *body.S;
    if (n.Loop >= 0) return WhileInts(n, C.Loops[static_cast<std::size_t>(n.Loop)]);
    bool condStackSeen = false;
    auto condition = [&](bool& value) {
      Cell v;
      if ((x.Integers ? EvalInt(x, v.I) : Eval(x, v)) == Engine::TFastCalc::Done) {
        E.Parser.MoveTo(x.EndIndex);
        value = v.I != 0;
        return true;
      }
      TScVariant* cond = nullptr;
      const bool ok = E.Condition(s, With, Locals(), cond, CSTII_do, value, &condStackSeen);
      if (cond) DestroyCajVariant(cond);
      return ok;
    };
    bool value = false;
    if (!condition(value)) return false;
    if (E.Parser.CurrTokenID() != CSTII_do) {
      E.RunError(&E, 24);
      return false;
    }
    while (value) {
      E.Parser.MoveTo(bs.Start);
      if (E.ExecRunLine()) return false;
      if (bs.K == Stmt::Block) {
        const Engine::TNesting nesting(E);
        if (!nesting.Entered || !(body.K == TFrameCode::Block ? Items(body) : Run(body))) return false;
      } else if (!Entered(body)) {
        return false;
      }
      if (!condition(value)) return false;
    }
    return SkipBody(bs);
  }

  // RunIfNode.
  bool If(const TFrameCode::Node& n) {
    const Stmt& s = *n.S;
    E.Parser.MoveTo(s.Start);
    if (E.ExecRunLine()) return false;
    bool value = false;
    const TFrameCode::Expr& x = C.Exprs[static_cast<std::size_t>(n.Expr)];
    Cell c;
    if (Value(x, c) == Engine::TFastCalc::Done) {
      // The condition's end is its then (found when compiled): the
      // parser moves past it.
      E.Parser.MoveTo(x.EndIndex + 1);
      value = c.I != 0;
    } else {
      TScVariant* cond = nullptr;
      const bool ok = E.Condition(s, With, Locals(), cond, CSTII_then, value);
      if (cond) DestroyCajVariant(cond);
      if (!ok) return false;
      if (E.Parser.CurrTokenID() != CSTII_then) {
        E.RunError(&E, 20);
        return false;
      }
      E.Parser.Next();
    }
    const TFrameCode::Node& then = C.Nodes[static_cast<std::size_t>(n.Then)];
    const TFrameCode::Node* other = n.Else >= 0 ? &C.Nodes[static_cast<std::size_t>(n.Else)] : nullptr;
    if (value) {
      if (!Part(then, false)) return false;
      if (E.Parser.CurrTokenID() == CSTII_else) {
        if (E.ExecRunLine()) return false;
        E.Parser.Next();
        if (other) return Part(*other, true);
        return E.RunBody(With, Locals(), true);
      }
      return true;
    }
    if (!Part(then, true)) return false;
    if (E.Parser.CurrTokenID() == CSTII_else) {
      E.Parser.Next();
      if (E.ExecRunLine()) return false;
      if (other) return Part(*other, false);
      return E.RunBody(With, Locals(), false);
    }
    return true;
  }

  bool Run(const TFrameCode::Node& n) {
    const Stmt& s = *n.S;
    switch (n.K) {
      case TFrameCode::Tree: return E.RunNode(s, With, Locals());
      case TFrameCode::Block: return Items(n);
      case TFrameCode::Assign: return Assign(n);
      case TFrameCode::ProcCall: return ProcCall(n);
      case TFrameCode::While: return While(n);
      case TFrameCode::If: return If(n);
    }
    return false;
  }
};

const TFrameCode* TScPasScript::SiteCodeOf(const TCompiledOperand& o) {
  // A call of the main program (its operands globals) whose site's frame
  // the compiled way made: its arguments compiled once as steps on the
  // globals, the call run as a call step of a body runs it.
  TCallFrame* site = o.Frame;
  if (!site || site->Proc != o.Proc) return nullptr;
  if (!site->SiteTried) {
    site->SiteTried = true;
    auto code = std::make_shared<TFrameCode>();
    code->GlobalCount = Variables.size();
    TFrameRunner::Compiler c{*this, nullptr, *code};
    int kind = 0;
    if (c.CompileCall(o, site->Result != nullptr, kind) < 0) code.reset();
    else TFrameRunner::GlobalsOnce(*code);
    site->SiteCode = std::move(code);
  }
  return site->SiteCode.get();
}

bool TScPasScript::SiteCodeHolds(const TFrameCode& code) const {
  if (code.GlobalCount != Variables.size()) return false;
  for (const auto& [at, value] : code.Globals)
    if (Variables[at].Value != value) return false;
  return true;
}

TScPasScript::TFastCalc TScPasScript::RunSiteCode(const TFrameCode& code, TNumber& out, TTypeRec*& type) {
  TScValueList unused;
  TFrameRunner runner{*this, code, nullptr, unused};
  return runner.Call(code.Calls[0], out, type);
}

bool TScPasScript::RunSiteCall(const TCompiledOperand& o, TNumber& out, TTypeRec*& type, TFastCalc& result) {
  const TFrameCode* code = SiteCodeOf(o);
  if (!code || !SiteCodeHolds(*code)) return false;
  result = RunSiteCode(*code, out, type);
  return true;
}

bool TScPasScript::RunSiteStatement(const TCompiledStmt& s, TScValueList& withList) {
  // The statement's call compiled once as a procedure statement of a body
  // on the globals; its node runs RunNode's way (the run line, the call,
  // what it leaves to the statement's tree).
  if (!s.SiteTried) {
    s.SiteTried = true;
    auto code = std::make_shared<TFrameCode>();
    code->GlobalCount = Variables.size();
    TFrameRunner::Compiler c{*this, nullptr, *code};
    code->Root = c.CompileNode(s, 0);
    if (code->Nodes[static_cast<std::size_t>(code->Root)].K != TFrameCode::ProcCall) code.reset();
    else TFrameRunner::GlobalsOnce(*code);
    s.SiteCode = std::move(code);
  }
  const TFrameCode* code = s.SiteCode.get();
  bool holds = code && code->GlobalCount == Variables.size();
  if (holds)
    for (const auto& [at, value] : code->Globals)
      if (Variables[at].Value != value) holds = false;
  if (!holds) return RunNode(s, withList, nullptr);
  TFrameRunner runner{*this, *code, nullptr, withList};
  return runner.ProcCall(code->Nodes[static_cast<std::size_t>(code->Root)]);
}

bool TScPasScript::RunFrameCode(TCallFrame& frame, TScValueList& withList, bool& ok) {
  const TFrameCode* code = TFrameRunner::CodeOf(*this, frame);
  if (!code) return false;
  TFrameRunner runner{*this, *code, &frame, withList};
  ok = runner.RunRoot();
  return true;
}

}  // namespace qz::script
