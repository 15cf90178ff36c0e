// Conditions and their parts run as chains: an `if` of a loop's layers
// whose else part is another `if` (`else if`), and so on, runs from one
// place: the tokens between a condition, its parts and the else token
// read once (ChainShape), each bound condition without calls evaluated
// from its steps (every operand of `and` and `or` evaluated, as the walk
// does), the part taken run in place when it is a bound Integer
// assignment, the part not taken skipped by moving the parser past it, and
// each else part that is an if entered as RunLayer enters it (its nesting,
// its run line) without the calls between. The run lines, the step count,
// the nesting and the parser's places are the walk's; a part whose stack
// was not yet asked in this run of the loop, a condition or assignment
// the steps do not take, or any other kind goes RunLayer's and
// RunLayerIf's ways from where the chain stands.
#include <string>
#include <string_view>

#include "script/engine/script_engine.h"

namespace qz::script {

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

// Inlined where the chain runs a part: whether it is skipped is known there.
template <bool Skip>
[[gnu::always_inline]] inline bool TScPasScript::ChainPart(const TCompiledStmt& c, TScValueList& withList,
                                                           TVariableList* locals, std::uint64_t run) {
  // As RunLayer: a part skipped by moving the parser past it, a bound
  // Integer assignment from its steps after its run line (as RunLayerNode
  // runs it); anything else, or a part whose stack was not asked in this
  // run of the loop, RunLayer's own way.
  if (c.LayerRun != run || Parser.CurrentIndex() != c.Start) return RunLayer(c, withList, locals, Skip, run);
  if constexpr (Skip) {
    if (!c.PlainSkip) return RunLayer(c, withList, locals, true, run);
    // TNesting's check, nothing run inside it.
    if (BeginNesting >= MaxBeginNesting) return RunLayer(c, withList, locals, true, run);
    Parser.MoveTo(c.End);
    return true;
  } else {
    if (c.K != TCompiledStmt::Simple || !c.BoundTarget || c.BoundSource || c.BoundCalls || !withList.empty() ||
        BeginNesting >= MaxBeginNesting)
      return RunLayer(c, withList, locals, false, run);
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
        Parser.SetCurrentIndex(compiled_[static_cast<std::size_t>(c.Expr)].EndIndex);
        return true;
      }
    }
    const bool ok = RunSimpleAfterRunLine(c, withList, locals);
    --BeginNesting;
    return ok;
  }
}

bool TScPasScript::RunIfChain(const TCompiledStmt& first, TScValueList& withList, TVariableList* locals,
                              std::uint64_t run) {
  // The nesting of the else parts entered on the way, given back at the end.
  struct ChainNestingKept {
    int& nesting;
    int added = 0;
    ~ChainNestingKept() { nesting -= added; }
  } kept{BeginNesting};
  const TCompiledStmt* node = &first;
  for (;;) {
    const TCompiledStmt& s = *node;
    // Its run line ran. The condition bound without calls, or RunLayerIf's
    // way for this if (the steps changed nothing: they may run again).
    const TBoundFrame* f = s.BoundCond >= 0 && !s.BoundCalls ? BoundFor(s, locals) : nullptr;
    std::int64_t v = 0;
    if (!f || !EvalSteps<false>(f->Steps.data() + s.BoundCond, f->Steps.data() + s.BoundCondEnd, v))
      return RunLayerIfAfterLine(s, withList, locals, run);
    // After the then token.
    Parser.MoveTo(s.ChainThen);
    const TCompiledStmt& then = *stmts_[static_cast<std::size_t>(s.Then)];
    if (v != 0) {
      if (!ChainPart<false>(then, withList, locals, run)) return false;
      if (Parser.CurrTokenID() == CSTII_else) {
        if (ExecRunLine()) return false;
        Parser.Next();
        if (s.Else >= 0) return ChainPart<true>(*stmts_[static_cast<std::size_t>(s.Else)], withList, locals, run);
        return RunBody(withList, locals, true);
      }
      return true;
    }
    if (!ChainPart<true>(then, withList, locals, run)) return false;
    if (Parser.CurrentIndex() != then.End || !s.ChainElse) {
      if (Parser.CurrTokenID() != CSTII_else) return true;
      Parser.Next();
      if (ExecRunLine()) return false;
      if (s.Else >= 0) return RunLayer(*stmts_[static_cast<std::size_t>(s.Else)], withList, locals, false, run);
      return RunBody(withList, locals, false);
    }
    // The else part right after the else token.
    Parser.MoveTo(then.End + 1);
    if (ExecRunLine()) return false;
    const TCompiledStmt& next = *stmts_[static_cast<std::size_t>(s.Else)];
    // An else part that is an if of the chain: entered as RunLayer enters
    // it, its run line, then its condition on the next turn.
    if (next.K != TCompiledStmt::If || next.LayerRun != run || BeginNesting >= MaxBeginNesting ||
        !(next.Chain > 0 || (next.Chain == 0 && ChainShape(next))))
      return ChainPart<false>(next, withList, locals, run);
    ++BeginNesting;
    ++kept.added;
    Parser.MoveTo(next.Start);
    if (ExecRunLine()) return false;
    node = &next;
  }
}

}  // namespace qz::script
