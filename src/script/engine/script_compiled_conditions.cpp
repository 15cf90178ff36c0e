// Conditions and their parts run as chains: an `if` of a loop's layers
// (or an if node, an item of a block) whose else part is another `if`
// (`else if`), and so on, runs from one place: the tokens between a
// condition, its parts and the else token read once (ChainShape), each
// bound condition without calls evaluated from its steps (every operand
// of `and` and `or` evaluated, as the walk does; a text compared with
// another read where they stand), the part taken run in place when it is
// a bound Integer assignment, the part not taken skipped (a part holding
// blocks as the walk's skip announces them, from its tokens read once),
// and each else part that is an if entered as RunLayer or RunIfPart
// enters it (its nesting, its run line) without the calls between. The
// run lines, the step count, the nesting and the parser's places are the
// walk's; a part whose stack was not yet asked in this run of the loop, a
// condition or assignment the steps do not take, or any other kind goes
// RunLayer's, RunIfPart's, RunLayerIf's and RunIfNode's ways from where
// the chain stands.
// Also here: `s := Copy(t, index, count)` bound in a loop, the piece put
// in s's place.
//
// For the other compiled forms: RunIfChain<true> is what a loop's layer
// runs for an if after its run line (RunLayerIf), RunIfChain<false> what
// an if node runs (RunIfNode); ChainShape says whether an if may run so.
#include <algorithm>
#include <string>
#include <string_view>

#include "script/engine/script_engine.h"
#include "script/engine/script_syntax.h"

namespace qz::script {

namespace {

// The bound steps' codes and the library steps' kinds this file reads
// (BoundCode of the statements' file, whose jump table pins their order;
// LibraryKind and TextComparison of the texts' file).
constexpr std::uint8_t kChainStepCallBegin = 21, kChainStepLibrary = 28, kChainStepEnd = 30;
constexpr std::int32_t kChainTextVar = 0, kChainCompareVar = 5, kChainCompareLiteral = 6;
enum ChainTextComparison : std::int32_t {
  kChainTextEqual,
  kChainTextNotEqual,
  kChainTextLess,
  kChainTextGreater,
  kChainTextLessEqual
};

// Two texts compared as Perform compares strings (byte by byte, the
// shorter first); equality without a call for the short texts conditions
// mostly compare.
inline bool ChainTextsCompared(std::string_view a, std::string_view b, std::int32_t op) {
  if (op == kChainTextEqual || op == kChainTextNotEqual) {
    bool same = a.size() == b.size();
    if (same) {
      if (a.size() <= 16) {
        for (std::size_t k = 0; k < a.size() && same; ++k) same = a[k] == b[k];
      } else {
        same = a == b;
      }
    }
    return same == (op == kChainTextEqual);
  }
  const int c = a.compare(b);
  switch (op) {
    case kChainTextLess: return c < 0;
    case kChainTextGreater: return c > 0;
    case kChainTextLessEqual: return c <= 0;
    default: return c >= 0;
  }
}

}  // namespace

// Inlined into the chain that evaluates it.
[[gnu::always_inline]] inline bool TScPasScript::ChainCondition(const TBoundFrame& f, const TCompiledStmt& s,
                                                                std::int64_t& v) {
  // A string variable compared with a text literal or another string
  // variable, the whole condition: read and compared where they stand.
  const TBoundStep* p = f.Steps.data() + s.BoundCond;
  if (s.BoundCondEnd - s.BoundCond == 2 && p[0].Code == kChainStepLibrary && p[0].Src == 0 &&
      (p[0].Imm & 15) == kChainTextVar && p[1].Code == kChainStepLibrary && p[1].Src == 0) {
    const std::int32_t kind = p[1].Imm & 15;
    if (kind == kChainCompareLiteral || kind == kChainCompareVar) {
      std::string_view right;
      if (kind == kChainCompareVar) {
        right = p[1].V->Str;
      } else {
        const std::string& t = Parser.Tokens()[static_cast<std::size_t>(p[1].Imm >> 8)].Text;
        right = std::string_view(t).substr(1, t.size() - 2);
      }
      v = ChainTextsCompared(p[0].V->Str, right, (p[1].Imm >> 4) & 15) ? 1 : 0;
      return true;
    }
  }
  return EvalSteps<false>(p, f.Steps.data() + s.BoundCondEnd, v);
}

bool TScPasScript::ChainSkip(const TCompiledStmt& c) {
  if (c.SkipEnd == 0) {
    // As RunBeginBody skipping a body: a repeat or try, or anything but a
    // block, as SkipStatement skips it (each block it meets announced,
    // then passed over as SkipBlock passes it); another block as
    // SkipBlock. A skip that meets the end of the text is left to them.
    c.SkipEnd = -1;
    c.SkipLines.clear();
    const std::vector<TSCToken>& tokens = Parser.Tokens();
    const int size = static_cast<int>(tokens.size());
    auto id = [&](int k) { return k >= 0 && k < size ? tokens[static_cast<std::size_t>(k)].Id : std::uint8_t(CSTI_EOF); };
    // SkipBlock from opener k: the token after its end, or -1.
    auto block = [&](int k) {
      int depth = 1;
      for (++k;; ++k) {
        const std::uint8_t t = id(k);
        if (t == CSTI_EOF) return -1;
        if (OpensBlock(t)) ++depth;
        else if (t == CSTII_end || t == CSTII_until) --depth;
        if (depth == 0) return k + 1;
      }
    };
    int k = c.Start;
    const std::uint8_t start = id(k);
    std::int32_t end = -1;
    if (start != CSTII_repeat && start != CSTII_Try &&
        (OpensBlock(start) || start == CSTII_Except || start == CSTII_Finally)) {
      end = block(k);
    } else {
      for (int ifs = 1; end < 0;) {
        const std::uint8_t t = id(k);
        if (t == CSTI_EOF) break;
        if (t == CSTI_SemiColon || t == CSTII_end || t == CSTII_until || (t == CSTII_else && --ifs == 0)) {
          end = k;
        } else if (t == CSTII_if) {
          ++ifs;
          ++k;
        } else if (t == CSTII_else) {
          ++k;
        } else if (OpensBlock(t)) {
          c.SkipLines.push_back(k);
          k = block(k);
          if (k < 0) break;
        } else {
          ++k;
        }
      }
    }
    if (end < 0 || end >= size) c.SkipLines.clear();
    else c.SkipEnd = end;
  }
  if (c.SkipEnd < 0) return false;
  for (const std::int32_t at : c.SkipLines) {
    Parser.MoveTo(at);
    if (ExecRunLine()) return true;  // stays recorded, as SkipStatement leaves it
  }
  Parser.MoveTo(c.SkipEnd);
  return true;
}

bool TScPasScript::ChainShape(const TCompiledStmt& s) {
  // The then token right after the condition, the then part right after
  // it, and an else token after the then part followed by the else part:
  // what RunLayerIf reads from the tokens, read once.
  s.Chain = -1;
  if (s.K != TCompiledStmt::If || s.CondExpr < 0 || s.Then < 0) return false;
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  const int size = static_cast<int>(tokens.size());
  const int condEnd = compiled_[static_cast<std::size_t>(s.CondExpr)].EndIndex;
  if (condEnd < 0 || condEnd + 1 >= size || tokens[static_cast<std::size_t>(condEnd)].Id != CSTII_then) return false;
  const TCompiledStmt& then = *stmts_[static_cast<std::size_t>(s.Then)];
  if (then.Start != condEnd + 1 || then.End < 0 || then.End >= size) return false;
  const bool elseAfter = tokens[static_cast<std::size_t>(then.End)].Id == CSTII_else;
  if (elseAfter && (s.Else < 0 || stmts_[static_cast<std::size_t>(s.Else)]->Start != then.End + 1)) return false;
  s.ChainThen = condEnd + 1;
  s.ChainElse = elseAfter;
  s.Chain = 1;
  return true;
}

// Inlined where the chain runs a part: whether it is skipped is known
// there. Layer: a part of a loop's layers (as RunLayer, its stack asked
// once per run of the loop), otherwise of an if node (as RunIfPart).
template <bool Layer, bool Skip>
[[gnu::always_inline]] inline bool TScPasScript::ChainPart(const TCompiledStmt& c, TScValueList& withList,
                                                           TVariableList* locals, std::uint64_t run) {
  // A part skipped by moving the parser past it, a bound Integer
  // assignment from its steps after its run line; anything else, or (in a
  // loop's layers) a part whose stack was not asked in this run of the
  // loop, RunLayer's or RunIfPart's own way.
  auto general = [&] {
    if constexpr (Layer) return RunLayer(c, withList, locals, Skip, run);
    else return RunIfPart(c, withList, locals, Skip);
  };
  if ((Layer && c.LayerRun != run) || Parser.CurrentIndex() != c.Start || BeginNesting >= MaxBeginNesting)
    return general();
  if constexpr (Skip) {
    if (!c.PlainSkip && c.SkipEnd < 0) return general();
    if (!Layer && StackExhausted()) return false;
    if (!c.PlainSkip) {
      // The walk's skip, its block openers announced (TNesting's level
      // held while they are); one that would meet the end of the text is
      // the walk's to report.
      ++BeginNesting;
      const bool ok = ChainSkip(c) || RunBeginBody(withList, locals, true, true);
      --BeginNesting;
      return ok;
    }
    Parser.MoveTo(c.End);
    return true;
  } else {
    if (Layer && c.K == TCompiledStmt::Block) return ChainBlock(c, withList, locals, run);
    if (c.K != TCompiledStmt::Simple || !c.BoundTarget || c.BoundSource || c.BoundCalls || !withList.empty())
      return general();
    if (!Layer && StackExhausted()) return false;
    ++BeginNesting;  // TNesting's, given back below
    if (ExecRunLine()) {
      --BeginNesting;
      return false;
    }
    if (const TBoundFrame* f = BoundFor(c, locals)) {
      std::int64_t v = 0;
      TScVariant* target = nullptr;
      if (EvalSteps<false>(f->Steps.data() + c.BoundExpr, f->Steps.data() + c.BoundExprEnd, v) &&
          (target = c.BoundIndex < 0 ? c.BoundTarget : BoundStore(c, *f)) != nullptr) {
        --BeginNesting;
        target->N.i32 = static_cast<std::int32_t>(v);
        // Where RunLayerNode and RunIfPart leave the parser.
        Parser.SetCurrentIndex(Layer ? compiled_[static_cast<std::size_t>(c.Expr)].EndIndex : c.End);
        return true;
      }
    }
    const bool ok = RunSimpleAfterRunLine(c, withList, locals);
    --BeginNesting;
    return ok;
  }
}

bool TScPasScript::ChainBlock(const TCompiledStmt& c, TScValueList& withList, TVariableList* locals,
                              std::uint64_t run) {
  // As RunLayer and RunLayerItems for a block of bound Integer assignments
  // without calls: each after its run line from its steps in place;
  // anything else RunLayer's way (nothing of the block ran yet), a step
  // that fails RunLayerItems' way for that statement.
  if (!withList.empty() || c.Items.empty()) return RunLayer(c, withList, locals, false, run);
  for (const std::int32_t k : c.Items) {
    const TCompiledStmt& a = *stmts_[static_cast<std::size_t>(k)];
    if (a.K != TCompiledStmt::Simple || !a.BoundTarget || a.BoundSource || a.BoundCalls)
      return RunLayer(c, withList, locals, false, run);
  }
  const TNesting nesting(*this);
  if (!nesting.Entered) return false;
  for (const std::int32_t k : c.Items) {
    if (Error.ErrorCode != 0) return false;
    const TCompiledStmt& a = *stmts_[static_cast<std::size_t>(k)];
    Parser.SetCurrentIndex(a.Start);
    if (ExecRunLine()) return false;
    if (const TBoundFrame* f = BoundFor(a, locals)) {
      std::int64_t v = 0;
      TScVariant* target = nullptr;
      if (EvalSteps<false>(f->Steps.data() + a.BoundExpr, f->Steps.data() + a.BoundExprEnd, v) &&
          (target = a.BoundIndex < 0 ? a.BoundTarget : BoundStore(a, *f)) != nullptr) {
        target->N.i32 = static_cast<std::int32_t>(v);
        Parser.SetCurrentIndex(a.End);
        continue;
      }
    }
    if (!RunSimpleAfterRunLine(a, withList, locals)) return false;
    if (Parser.CurrentIndex() != a.End) return RunStatements(withList, locals, kCompoundBlock);
  }
  if (Error.ErrorCode != 0) return false;
  Parser.SetCurrentIndex(c.End - 1);
  Parser.Next();
  return true;
}

template <bool Layer>
bool TScPasScript::RunIfChain(const TCompiledStmt& first, TScValueList& withList, TVariableList* locals,
                              std::uint64_t run) {
  // The nesting of the else parts entered on the way, given back at the end.
  struct ChainNestingKept {
    int& nesting;
    int added = 0;
    ~ChainNestingKept() { nesting -= added; }
  } kept{BeginNesting};
  auto afterLine = [&](const TCompiledStmt& s) {
    if constexpr (Layer) return RunLayerIfAfterLine(s, withList, locals, run);
    else return RunIfNodeAfterLine(s, withList, locals);
  };
  const TCompiledStmt* node = &first;
  for (;;) {
    const TCompiledStmt& s = *node;
    // Its run line ran. The condition bound without calls, or the if's
    // own way (the steps changed nothing: they may run again).
    const TBoundFrame* f = s.BoundCond >= 0 && !s.BoundCalls ? BoundFor(s, locals) : nullptr;
    if (!f) return afterLine(s);
    // An if node asks the stack for its condition (a layer asked it with
    // the node's).
    if (!Layer && StackExhausted()) return false;
    std::int64_t v = 0;
    if (!ChainCondition(*f, s, v)) return afterLine(s);
    // After the then token.
    Parser.MoveTo(s.ChainThen);
    const TCompiledStmt& then = *stmts_[static_cast<std::size_t>(s.Then)];
    if (v != 0) {
      if (!ChainPart<Layer, false>(then, withList, locals, run)) return false;
      if (Parser.CurrTokenID() == CSTII_else) {
        if (ExecRunLine()) return false;
        Parser.Next();
        if (s.Else >= 0)
          return ChainPart<Layer, true>(*stmts_[static_cast<std::size_t>(s.Else)], withList, locals, run);
        return RunBody(withList, locals, true);
      }
      return true;
    }
    if (!ChainPart<Layer, true>(then, withList, locals, run)) return false;
    if (Parser.CurrentIndex() != then.End || !s.ChainElse) {
      if (Parser.CurrTokenID() != CSTII_else) return true;
      Parser.Next();
      if (ExecRunLine()) return false;
      if (s.Else < 0) return RunBody(withList, locals, false);
      const TCompiledStmt& e = *stmts_[static_cast<std::size_t>(s.Else)];
      if constexpr (Layer) return RunLayer(e, withList, locals, false, run);
      else return RunIfPart(e, withList, locals, false);
    }
    // The else part right after the else token.
    Parser.MoveTo(then.End + 1);
    if (ExecRunLine()) return false;
    const TCompiledStmt& next = *stmts_[static_cast<std::size_t>(s.Else)];
    // An else part that is an if of the chain: entered as RunLayer or
    // RunIfPart enters it, its run line, then its condition on the next
    // turn.
    if (next.K != TCompiledStmt::If || (Layer && next.LayerRun != run) || BeginNesting >= MaxBeginNesting ||
        !(next.Chain > 0 || (next.Chain == 0 && ChainShape(next))))
      return ChainPart<Layer, false>(next, withList, locals, run);
    ++BeginNesting;
    ++kept.added;
    if (!Layer && StackExhausted()) return false;
    Parser.MoveTo(next.Start);
    if (ExecRunLine()) return false;
    node = &next;
  }
}

template bool TScPasScript::RunIfChain<true>(const TCompiledStmt& first, TScValueList& withList,
                                             TVariableList* locals, std::uint64_t run);
template bool TScPasScript::RunIfChain<false>(const TCompiledStmt& first, TScValueList& withList,
                                              TVariableList* locals, std::uint64_t run);

bool TScPasScript::BindCopyReplace(TBoundFrame& f, const TCompiledStmt& s, TVariableList* locals, TScVariant* target) {
  if (s.Terms.size() != 1 || s.Terms[0].K != TCompiledStmt::TAppendTerm::Copy || s.Target < 0) return false;
  const TCompiledStmt::TAppendTerm& term = s.Terms[0];
  const TCompiledOperand& o = compiled_[static_cast<std::size_t>(s.Target)].Operands[0];
  if (o.From != TCompiledOperand::Slot || !StdBindingHolds(term.Call, locals)) return false;
  const TCompiledOperand& a = compiled_[static_cast<std::size_t>(term.A)].Operands[0];
  TScVariant* from = BoundOperand(a, locals, false);
  if (!from || from->VType->Kind != vkString) return false;
  const std::size_t steps = f.Steps.size(), bindings = f.Bindings.size();
  f.Bindings.push_back({&o, target, o.SeenValue, vkString, true});
  f.Bindings.push_back({&a, from, a.SeenValue, vkString, false});
  f.Bindings.push_back({&term.Call, nullptr, nullptr, TBoundFrame::kStdBinding, false});
  // The index and the count: Integer steps each, without calls.
  auto integer = [&](std::int32_t form, std::int32_t& begin) {
    const std::size_t first = f.Steps.size();
    std::vector<std::uint8_t> kinds;
    if (!BindExpr(f, compiled_[static_cast<std::size_t>(form)], locals, kinds, 0) || kinds.size() != 1 ||
        kinds[0] != 0)
      return false;
    for (std::size_t k = first; k < f.Steps.size(); ++k)
      if (f.Steps[k].Code == kChainStepCallBegin) return false;
    f.Steps.push_back({kChainStepEnd, 0, 0, nullptr});
    begin = static_cast<std::int32_t>(first);
    return true;
  };
  std::int32_t index = -1, count = -1;
  if (!integer(term.B, index) || !integer(term.C, count)) {
    f.Steps.resize(steps);
    f.Bindings.resize(bindings);
    return false;
  }
  s.BoundTarget = target;
  s.BoundSource = from;
  s.BoundExpr = index;
  s.BoundIndex2 = count;
  s.BoundCopy = true;
  return true;
}

bool TScPasScript::RunBoundCopy(const TCompiledStmt& s, const TBoundFrame& f) {
  // As RunReplace of its one Copy term.
  std::int64_t index = 0, count = 0;
  if (!EvalSteps<false>(f.Steps.data() + s.BoundExpr, nullptr, index) ||
      !EvalSteps<false>(f.Steps.data() + s.BoundIndex2, nullptr, count))
    return false;
  const std::string& text = s.BoundSource->Str;
  const std::int32_t size =
      CopyLength(text.size(), static_cast<std::int32_t>(index), static_cast<std::int32_t>(count));
  if (static_cast<std::size_t>(size) >= kLargeValueBytes) return false;
  Parser.SetCurrentIndex(s.End);
  // The target may be the text itself: assign takes a piece of its own.
  const std::size_t at = size > 0 ? static_cast<std::size_t>(std::max<std::int64_t>(index, 1)) - 1 : 0;
  s.BoundTarget->Str.assign(text.data() + at, static_cast<std::size_t>(size));
  return true;
}

}  // namespace qz::script
