// Texts and the standard library in the compiled and bound forms.
// In a bound loop, Length, Pos, Ord(StrGet()), StrGet compared with a
// character, Length(Copy()), Trunc and Round, and texts compared, read
// their string variables where they stand and compute their results where
// the loop's other Integer steps run, without a value made per pass. The
// names are checked once when bound and again with the loop's slots; what
// the library would refuse (an index outside the text, a whole number past
// the Integers) makes the step fail, and the statement goes the compiled
// way, which evaluates it again and reports it where calc does.
// `s := term + ...` gathers its terms' text once and puts it in s's place;
// an if node runs its bound condition and bound parts from their steps.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "script/engine/script_engine.h"
#include "script/engine/script_syntax.h"

namespace qz::script {

namespace {

// What a library step does (the low four bits of its Imm); a text literal's
// token index stands above them.
enum LibraryKind : std::int32_t {
  kLibTextVar,      // the first text: string V
  kLibTextLiteral,  // the first text: the literal at token Imm >> 4
  kLibPosVar,       // acc = Pos(first text, string V)
  kLibPosLiteral,   // acc = Pos(first text, the literal at token Imm >> 4)
  kLibWhole,        // acc = Trunc or Round of acc (of Abs or Sqrt of it)
  kLibCompareVar,   // acc = the first text compared with string V (bits 4-7 the comparison)
  kLibCompareLiteral,  // the same with the literal at token Imm >> 8
};
// The comparisons of kLibCompare*, in bits 4-7.
enum TextComparison : std::int32_t {
  kTextEqual,
  kTextNotEqual,
  kTextLess,
  kTextGreater,
  kTextLessEqual,
  kTextGreaterEqual
};
// A literal's token index above the kind (and the comparison) fits Imm.
constexpr std::int32_t kMaxLiteralToken = 1 << 22;
// kLibWhole's flags above the kind.
constexpr std::int32_t kWholeRound = 1 << 4;
constexpr std::int32_t kWholeAbs = 1 << 5;
constexpr std::int32_t kWholeSqrt = 1 << 6;

std::string_view LiteralText(const std::string& t) { return std::string_view(t).substr(1, t.size() - 2); }

std::int64_t PosOf(std::string_view a, std::string_view b) {
  const std::size_t p = a.empty() ? std::string_view::npos : b.find(a);
  return p == std::string_view::npos ? 0 : static_cast<std::int32_t>(p + 1);
}

}  // namespace

bool TScPasScript::IsTextComparison(const TCompiledExpr& e) {
  if (e.Operands.size() != 2 || e.Ops.size() != 1) return false;
  switch (e.Ops[0]) {
    case PtEqual:
    case PtNotEqual:
    case PtLess:
    case PtGreater:
    case PtLessEqual:
    case PtGreaterEqual: break;
    default: return false;
  }
  bool text = false;
  for (const TCompiledOperand& x : e.Operands) {
    if (x.PrefixCount != 0 || (x.From != TCompiledOperand::Slot && x.From != TCompiledOperand::TextLiteral))
      return false;
    text = text || x.From == TCompiledOperand::TextLiteral;
  }
  return text;
}

bool TScPasScript::BindTextComparison(TBoundFrame& f, const TCompiledExpr& e, TVariableList* locals,
                                      std::vector<std::uint8_t>& kinds, std::uint8_t spill, std::uint8_t library) {
  // Each side a string variable (bound) or a text literal, compared as
  // Perform compares two strings: byte by byte, the shorter first.
  const TScVariant* v[2] = {nullptr, nullptr};
  for (std::size_t k = 0; k < 2; ++k) {
    const TCompiledOperand& x = e.Operands[k];
    if (x.From != TCompiledOperand::Slot) continue;
    TScVariant* value = BoundOperand(x, locals, false);
    if (!value || value->VType->Kind != vkString) return false;
    f.Bindings.push_back({&x, value, x.SeenValue, vkString, false});
    v[k] = value;
  }
  for (const TCompiledOperand& x : e.Operands)
    if (x.From == TCompiledOperand::TextLiteral && x.NameToken >= kMaxLiteralToken) return false;
  std::int32_t op = kTextEqual;
  switch (e.Ops[0]) {
    case PtEqual: op = kTextEqual; break;
    case PtNotEqual: op = kTextNotEqual; break;
    case PtLess: op = kTextLess; break;
    case PtGreater: op = kTextGreater; break;
    case PtLessEqual: op = kTextLessEqual; break;
    default: op = kTextGreaterEqual; break;
  }
  if (!kinds.empty()) f.Steps.push_back({spill, 0, 0, nullptr});
  kinds.push_back(1);
  if (v[0]) f.Steps.push_back({library, 0, kLibTextVar, v[0]});
  else f.Steps.push_back({library, 0, kLibTextLiteral | e.Operands[0].NameToken << 4, nullptr});
  if (v[1]) f.Steps.push_back({library, 0, kLibCompareVar | op << 4, v[1]});
  else f.Steps.push_back({library, 0, kLibCompareLiteral | op << 4 | e.Operands[1].NameToken << 8, nullptr});
  return true;
}

bool TScPasScript::LibraryMayBind(const TCompiledExpr& e) {
  if (e.HasDivide || e.HasCall) return false;
  for (const TPerformType op : e.Ops)
    if (op == PtShl || op == PtShr || op == ptDiv) return false;
  // `not` binds (a Boolean's flag turned, an Integer's bits).
  for (const TCompiledOperand& x : e.Operands)
    if (x.From == TCompiledOperand::RealLiteral || x.From == TCompiledOperand::Call) return false;
  return true;
}

bool TScPasScript::StdBindingHolds(const TCompiledOperand& o, TVariableList* locals) {
  if (CallTargetSeen(o, locals)) return true;
  std::size_t at = 0;
  if (StdProcedureAt(o.NameToken, locals, &at) != o.Proc || at != o.ProcIndex ||
      (o.InnerToken >= 0 && StdProcedureAt(o.InnerToken, locals, nullptr) != o.InnerProc))
    return false;
  o.SeenList = locals;
  o.SeenLocals = locals ? locals->size() : 0;
  o.SeenGlobals = Variables.size();
  o.ProcEpoch = procEpoch_;
  return true;
}

std::int32_t TScPasScript::CopyLength(std::size_t size, std::int32_t index, std::int32_t count) {
  if (index < 1) index = 1;
  if (count <= 0 || static_cast<std::size_t>(index) > size) return 0;
  const std::size_t rest = size - static_cast<std::size_t>(index) + 1;
  return static_cast<std::int32_t>(std::min(rest, static_cast<std::size_t>(count)));
}

int TScPasScript::CompileCopyLength(int j, TVariableList* locals, TCompiledOperand& o, int depth) {
  // Length(Copy(s, index, count)) with s a plain variable and the two
  // numbers expressions that compile: Copy's text is never made.
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  const int size = static_cast<int>(tokens.size());
  auto id = [&](int k) { return k >= 0 && k < size ? tokens[static_cast<std::size_t>(k)].Id : std::uint8_t(CSTI_EOF); };
  const int inner = j + 2;
  TProcedure* copy = StdProcedureAt(inner, locals, nullptr);
  if (!copy || copy->Payload != &kStdCopyTag) return -1;
  const TSCToken& name = tokens[static_cast<std::size_t>(inner)];
  if (Types->MayHave(name.Hash))
    for (const TTypeRec* type : Types->Types())
      if (type->Hash == name.Hash && type->Ident == name.Text) return -1;
  o.StdFn = TCompiledOperand::StdCopyLength;
  o.InnerToken = inner;
  o.InnerProc = copy;
  int k = inner + 2;
  // The text: one plain variable.
  if (id(k) != CSTI_Identifier || id(k + 1) != CSTI_Comma) return -1;
  const int g = CompileExpr(k, CSTI_Comma, locals, depth + 1);
  if (g < 0) return -1;
  const TCompiledExpr& e = compiled_[static_cast<std::size_t>(g)];
  if (e.Operands.size() != 1 || e.Operands[0].From != TCompiledOperand::Slot || e.Operands[0].PrefixCount != 0 ||
      e.EndIndex != k + 1)
    return -1;
  o.ArgStarts.push_back(k);
  o.ArgForms.push_back(g);
  k += 2;
  for (const std::uint8_t stop : {std::uint8_t(CSTI_Comma), std::uint8_t(CSTI_CloseRound)}) {
    const int n = CompileExpr(k, stop, locals, depth + 1);
    if (n < 0) return -1;
    const int end = compiled_[static_cast<std::size_t>(n)].EndIndex;
    if (id(end) != stop) return -1;
    o.ArgStarts.push_back(k);
    o.ArgForms.push_back(n);
    k = end + 1;
  }
  // Copy's bracket closed, then Length's.
  if (id(k) != CSTI_CloseRound) return -1;
  return k;
}

bool TScPasScript::LibraryPair(const TBoundStep& p, std::int64_t a, std::int64_t& acc) {
  acc = CopyLength(p.V->Str.size(), static_cast<std::int32_t>(a), static_cast<std::int32_t>(acc));
  return true;
}

bool TScPasScript::BindLibrary(TBoundFrame& f, const TCompiledOperand& o, TVariableList* locals,
                               std::vector<std::uint8_t>& kinds, int depth, std::uint8_t spill, std::uint8_t library,
                               std::uint8_t pair) {
  if (o.From != TCompiledOperand::Std || depth > 8 || !StdBindingHolds(o, locals)) return false;
  f.Bindings.push_back({&o, nullptr, nullptr, TBoundFrame::kStdBinding, false});
  auto step = [&](std::int32_t imm, const TScVariant* v) { f.Steps.push_back({library, 0, imm, v}); };
  // Steps EvalSteps runs itself (the library code's other sources).
  constexpr std::uint8_t kCharAt = 1, kLength = 2;
  // A value loaded: what stands before it spilled first.
  auto load = [&] {
    if (!kinds.empty()) f.Steps.push_back({spill, 0, 0, nullptr});
    kinds.push_back(0);
  };
  // Argument a, a string variable (bound; a var parameter's stays writable).
  auto text = [&](std::size_t a, bool byReference) -> const TScVariant* {
    const std::int32_t g = o.ArgForms[a];
    if (g < 0) return nullptr;
    const TCompiledOperand& slot = compiled_[static_cast<std::size_t>(g)].Operands[0];
    TScVariant* v = BoundOperand(slot, locals, byReference);
    if (!v || v->VType->Kind != vkString) return nullptr;
    f.Bindings.push_back({&slot, v, slot.SeenValue, vkString, byReference});
    return v;
  };
  // Expression g as Integer steps giving an Integer on top.
  auto integer = [&](std::int32_t g) {
    const std::size_t before = kinds.size();
    return BindExpr(f, compiled_[static_cast<std::size_t>(g)], locals, kinds, depth + 1) &&
           kinds.size() == before + 1 && kinds.back() == 0;
  };
  switch (o.StdFn) {
    case TCompiledOperand::StdLength: {
      const TScVariant* v = text(0, false);
      if (!v) return false;
      load();
      f.Steps.push_back({library, kLength, 0, v});
      return true;
    }
    case TCompiledOperand::StdPos: {
      const TScVariant* a = o.ArgForms[0] < 0 ? nullptr : text(0, false);
      const TScVariant* b = o.ArgForms[1] < 0 ? nullptr : text(1, false);
      if ((o.ArgForms[0] >= 0 && !a) || (o.ArgForms[1] >= 0 && !b) || o.ArgStarts[0] >= kMaxLiteralToken ||
          o.ArgStarts[1] >= kMaxLiteralToken)
        return false;
      load();
      if (a) step(kLibTextVar, a);
      else step(kLibTextLiteral | o.ArgStarts[0] << 4, nullptr);
      if (b) step(kLibPosVar, b);
      else step(kLibPosLiteral | o.ArgStarts[1] << 4, nullptr);
      return true;
    }
    case TCompiledOperand::StdOrdStrGet:
    case TCompiledOperand::StdStrGet: {
      // StrGet's text is a var parameter: a writable string variable.
      const TScVariant* v = text(0, true);
      if (!v || !integer(o.ArgForms[1])) return false;
      f.Steps.push_back({library, kCharAt, 0, v});
      return true;
    }
    case TCompiledOperand::StdCopyLength: {
      // The index and the count as two Integers, the first off the stack.
      const TScVariant* v = text(0, false);
      if (!v || !integer(o.ArgForms[1]) || !integer(o.ArgForms[2])) return false;
      f.Steps.push_back({pair, 0, 0, v});
      kinds.pop_back();
      return true;
    }
    case TCompiledOperand::StdTrunc:
    case TCompiledOperand::StdRound: {
      // The argument an Integer expression, or Abs or Sqrt of one standing
      // alone: the library's Extended computed from the Integer.
      std::int32_t flags = o.StdFn == TCompiledOperand::StdRound ? kWholeRound : 0;
      std::int32_t g = o.ArgForms[0];
      const TCompiledExpr& arg = compiled_[static_cast<std::size_t>(g)];
      if (arg.Operands.size() == 1 && arg.Operands[0].From == TCompiledOperand::Std &&
          arg.Operands[0].PrefixCount == 0 &&
          (arg.Operands[0].StdFn == TCompiledOperand::StdAbs || arg.Operands[0].StdFn == TCompiledOperand::StdSqrt)) {
        const TCompiledOperand& inner = arg.Operands[0];
        if (!StdBindingHolds(inner, locals)) return false;
        f.Bindings.push_back({&inner, nullptr, nullptr, TBoundFrame::kStdBinding, false});
        flags |= inner.StdFn == TCompiledOperand::StdAbs ? kWholeAbs : kWholeSqrt;
        g = inner.ArgForms[0];
      }
      if (!integer(g)) return false;
      step(kLibWhole | flags, nullptr);
      return true;
    }
    default: return false;
  }
}

bool TScPasScript::LibraryStep(const TBoundStep& p, std::int64_t& acc, std::string_view& text) const {
  switch (p.Imm & 15) {
    case kLibTextVar:
      text = p.V->Str;
      return true;
    case kLibTextLiteral:
      text = LiteralText(Parser.Tokens()[static_cast<std::size_t>(p.Imm >> 4)].Text);
      return true;
    case kLibPosVar:
      acc = PosOf(text, p.V->Str);
      return true;
    case kLibPosLiteral:
      acc = PosOf(text, LiteralText(Parser.Tokens()[static_cast<std::size_t>(p.Imm >> 4)].Text));
      return true;
    case kLibCompareVar:
    case kLibCompareLiteral: {
      const std::string_view b = (p.Imm & 15) == kLibCompareVar
                                     ? std::string_view(p.V->Str)
                                     : LiteralText(Parser.Tokens()[static_cast<std::size_t>(p.Imm >> 8)].Text);
      const int c = text.compare(b);
      bool r = false;
      switch ((p.Imm >> 4) & 15) {
        case kTextEqual: r = c == 0; break;
        case kTextNotEqual: r = c != 0; break;
        case kTextLess: r = c < 0; break;
        case kTextGreater: r = c > 0; break;
        case kTextLessEqual: r = c <= 0; break;
        default: r = c >= 0; break;
      }
      acc = r ? 1 : 0;
      return true;
    }
    case kLibWhole: {
      if (!(p.Imm & kWholeSqrt)) {
        // An Integer, or its Abs, is whole already: Trunc and Round keep it.
        const std::int64_t whole = (p.Imm & kWholeAbs) && acc < 0 ? -acc : acc;
        if (whole > 2147483647) return false;  // the library's out of range
        acc = whole;
        return true;
      }
      const long double r = std::sqrt(static_cast<long double>(acc));
      const long double whole = (p.Imm & kWholeRound) ? std::nearbyintl(r) : std::truncl(r);
      if (!(whole >= -2147483648.0L && whole <= 2147483647.0L)) return false;  // NaN too
      acc = static_cast<std::int32_t>(whole);
      return true;
    }
    default: return false;
  }
}

bool TScPasScript::RunIfNode(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals) {
  // As RunIf: the run line, the condition (from its steps when bound and
  // they give a value, otherwise Condition's ways), then the parts.
  Parser.SetCurrentIndex(s.Start);
  if (ExecRunLine()) return false;
  if (s.BoundCond >= 0 && (s.Chain > 0 || (s.Chain == 0 && ChainShape(s))))
    return RunIfChain<false>(s, withList, locals, 0);
  return RunIfNodeAfterLine(s, withList, locals);
}

bool TScPasScript::RunIfNodeAfterLine(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals) {
  bool value = false, done = false;
  if (s.BoundCond >= 0 && !s.BoundCalls) {
    if (const TBoundFrame* f = BoundFor(s, locals)) {
      if (StackExhausted()) return false;
      std::int64_t v = 0;
      if (EvalSteps<false>(f->Steps.data() + s.BoundCond, f->Steps.data() + s.BoundCondEnd, v)) {
        Parser.SetCurrentIndex(compiled_[static_cast<std::size_t>(s.CondExpr)].EndIndex);
        value = v != 0;
        done = true;
      }
    }
  }
  if (!done) {
    TScVariant* cond = nullptr;
    const bool ok = Condition(s, withList, locals, cond, CSTII_then, value);
    if (cond) DestroyCajVariant(cond);
    if (!ok) return false;
  }
  if (Parser.CurrTokenID() != CSTII_then) {
    RunError(this, 20);
    return false;
  }
  Parser.Next();
  const TCompiledStmt& then = *stmts_[static_cast<std::size_t>(s.Then)];
  if (value) {
    if (!RunIfPart(then, withList, locals, false)) return false;
    if (Parser.CurrTokenID() == CSTII_else) {
      if (ExecRunLine()) return false;
      Parser.Next();
      if (s.Else >= 0) return RunIfPart(*stmts_[static_cast<std::size_t>(s.Else)], withList, locals, true);
      return RunBody(withList, locals, true);
    }
    return true;
  }
  if (!RunIfPart(then, withList, locals, true)) return false;
  if (Parser.CurrTokenID() == CSTII_else) {
    Parser.Next();
    if (ExecRunLine()) return false;
    if (s.Else >= 0) return RunIfPart(*stmts_[static_cast<std::size_t>(s.Else)], withList, locals, false);
    return RunBody(withList, locals, false);
  }
  return true;
}

bool TScPasScript::RunIfPart(const TCompiledStmt& c, TScValueList& withList, TVariableList* locals, bool skip) {
  // RunEntered's checks; a bound Integer assignment without calls then
  // runs from its steps (its run line first, the stack asked here for it),
  // anything else as RunNode runs it.
  const TNesting nesting(*this);
  if (!nesting.Entered) return false;
  if (StackExhausted()) return false;
  if (Parser.CurrentIndex() != c.Start) return RunBeginBody(withList, locals, skip, true);
  if (skip) {
    if (!c.PlainSkip) return RunBeginBody(withList, locals, true, true);
    Parser.SetCurrentIndex(c.End);
    return true;
  }
  if (c.K != TCompiledStmt::Simple || !c.BoundTarget || c.BoundSource || c.BoundCalls || !withList.empty())
    return RunNode(c, withList, locals);
  if (ExecRunLine()) return false;
  if (const TBoundFrame* f = BoundFor(c, locals)) {
    std::int64_t v = 0;
    TScVariant* target = nullptr;
    if (EvalSteps<false>(f->Steps.data() + c.BoundExpr, f->Steps.data() + c.BoundExprEnd, v) &&
        (target = c.BoundIndex < 0 ? c.BoundTarget : BoundStore(c, *f)) != nullptr) {
      Parser.SetCurrentIndex(c.End);
      target->N.i32 = static_cast<std::int32_t>(v);
      return true;
    }
  }
  return RunSimpleAfterRunLine(c, withList, locals);
}

TScPasScript::TFastCalc TScPasScript::RunReplace(const TCompiledStmt& s, TVariableList* locals, TScVariant* target) {
  // The terms' text gathered in the engine's buffer (the target may be one
  // of them), then put in the target's place. Anything out of the ordinary
  // (a term of another kind, a call whose name changed, an argument the
  // integers do not take, the text limit, a text large enough for the
  // memory to be asked) goes the token way, which reports it; nothing is
  // changed before.
  std::string& text = appendNodeText_;
  text.clear();
  auto add = [&](std::string_view more) {
    if (text.size() + more.size() >= kLargeValueBytes) return false;
    text.append(more);
    return true;
  };
  auto integer = [&](std::int32_t form, std::int32_t& out) {
    std::int64_t v = 0;
    bool isBoolean = false;
    if (!EvalIntegers(compiled_[static_cast<std::size_t>(form)], locals, v, isBoolean) || isBoolean) return false;
    out = static_cast<std::int32_t>(v);
    return true;
  };
  for (const TCompiledStmt::TAppendTerm& term : s.Terms) {
    switch (term.K) {
      case TCompiledStmt::TAppendTerm::Text:
        if (!add(term.Literal)) return TFastCalc::NotHandled;
        break;
      case TCompiledStmt::TAppendTerm::Variable: {
        const TScVariant* v = SlotOperand(compiled_[static_cast<std::size_t>(term.A)].Operands[0], locals);
        if (!v || !v->VType) return TFastCalc::NotHandled;
        const char c = static_cast<char>(v->N.u8);
        if (v->VType->Kind == vkString ? !add(v->Str)
            : v->VType->Kind == vkChar ? !add(std::string_view(&c, 1))
                                         : true)
          return TFastCalc::NotHandled;
        break;
      }
      case TCompiledStmt::TAppendTerm::IntToStr: {
        std::int32_t n = 0;
        if (!CallTargetHolds(term.Call, locals) || !integer(term.A, n)) return TFastCalc::NotHandled;
        char digits[16];
        const auto r = std::to_chars(digits, digits + sizeof digits, n);
        if (!add(std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)))) return TFastCalc::NotHandled;
        break;
      }
      case TCompiledStmt::TAppendTerm::Copy: {
        std::int32_t index = 0, count = 0;
        if (!CallTargetHolds(term.Call, locals)) return TFastCalc::NotHandled;
        const TScVariant* v = SlotOperand(compiled_[static_cast<std::size_t>(term.A)].Operands[0], locals);
        if (!v || !v->VType || v->VType->Kind != vkString || !integer(term.B, index) || !integer(term.C, count))
          return TFastCalc::NotHandled;
        const std::int32_t size = CopyLength(v->Str.size(), index, count);
        if (size > 0 && !add(std::string_view(v->Str).substr(static_cast<std::size_t>(std::max(index, 1)) - 1,
                                                         static_cast<std::size_t>(size))))
          return TFastCalc::NotHandled;
        break;
      }
    }
  }
  Parser.SetCurrentIndex(s.End);
  target->Str.assign(text);
  return TFastCalc::Done;
}

}  // namespace qz::script
