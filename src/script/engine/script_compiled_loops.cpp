// A loop's body run as layers: the if, the begin blocks and the bound
// assignments a `while`, `repeat` or `for` body holds run from the loop as
// RunEntered, RunNode and RunItems run them (the run lines, the nesting,
// the parts not taken skipped, errors where the walk records them), with
// two things less per pass: the stack is asked once per node and loop run
// (each node is reached from the same frames on every pass, and from the
// same frame the stack answers the same), and a bound Integer assignment
// runs from its steps in place at any depth of the body instead of only
// as an item of the body's own block. Anything else (another kind, a
// binding that no longer holds) goes the way RunNode takes.
#include "script/engine/script_engine.h"

namespace qz::script {

namespace {

struct ReleaseCondition {
  TScVariant* v = nullptr;
  ~ReleaseCondition() {
    if (v) DestroyCajVariant(v);
  }
};

}  // namespace

// Inlined into the layers that run it: one call less per statement.
[[gnu::always_inline]] inline bool TScPasScript::RunLayerAssign(const TCompiledStmt& c, TVariableList* locals,
                                                                bool& done) {
  // AssignNode's bound way (the stack was asked for the layer): the
  // steps, the element found, the value written.
  done = false;
  const TBoundFrame* f = BoundFor(c, locals);
  if (!f || !BoundCallsMayRun(c)) return true;
  std::int64_t v = 0;
  TScVariant* target = nullptr;
  if (EvalBound(c, f->Steps.data() + c.BoundExpr, f->Steps.data() + c.BoundExprEnd, v) &&
      (target = c.BoundIndex < 0 ? c.BoundTarget : BoundStore(c, *f)) != nullptr) {
    target->N.i32 = static_cast<std::int32_t>(v);
    done = true;
    return true;
  }
  return Error.ErrorCode == 0;  // otherwise a bound call's body ended the run
}

bool TScPasScript::RunLayer(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals, bool skip,
                            std::uint64_t run) {
  // As RunEntered: the nesting, the stack (once per loop run), the
  // statement run or skipped.
  const TNesting nesting(*this);
  if (!nesting.Entered) return false;
  if (s.LayerRun != run) {
    if (StackExhausted()) return false;
    s.LayerRun = run;
  }
  if (Parser.CurrentIndex() != s.Start) return RunBeginBody(withList, locals, skip, true);
  if (skip) {
    if (!s.PlainSkip) return RunBeginBody(withList, locals, true, true);
    Parser.SetCurrentIndex(s.End);
    return true;
  }
  if (s.K == TCompiledStmt::Block) return RunLayerItems(s, withList, locals, kCompoundBlock, run);
  return RunLayerNode(s, withList, locals, run);
}

bool TScPasScript::RunLayerNode(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals,
                                std::uint64_t run) {
  switch (s.K) {
    case TCompiledStmt::If:
      return RunLayerIf(s, withList, locals, run);
    case TCompiledStmt::Block:
      return RunLayerItems(s, withList, locals, kCompoundBlock, run);
    case TCompiledStmt::Case:
      return RunCaseNode(s, withList, locals);
    case TCompiledStmt::Simple:
      if (s.BoundTarget && !s.BoundSource && withList.empty()) {
        // As RunNode and AssignNode: the run line, then the bound steps
        // (the parser left where AssignNode leaves it).
        Parser.SetCurrentIndex(s.Start);
        if (ExecRunLine()) return false;
        bool done = false;
        if (!RunLayerAssign(s, locals, done)) return false;
        if (done) {
          Parser.SetCurrentIndex(compiled_[static_cast<std::size_t>(s.Expr)].EndIndex);
          return true;
        }
        return RunSimpleAfterRunLine(s, withList, locals);
      }
      return RunNode(s, withList, locals);
    default:
      return RunNode(s, withList, locals);
  }
}

bool TScPasScript::RunLayerIf(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals,
                              std::uint64_t run) {
  // As RunNode's if; the condition's stack was asked with the node's.
  Parser.SetCurrentIndex(s.Start);
  if (ExecRunLine()) return false;
  if (s.BoundCond >= 0 && (s.Chain > 0 || (s.Chain == 0 && ChainShape(s))))
    return RunIfChain<true>(s, withList, locals, run);
  return RunLayerIfAfterLine(s, withList, locals, run);
}

bool TScPasScript::RunLayerIfAfterLine(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals,
                                       std::uint64_t run) {
  ReleaseCondition cond;
  bool value = false;
  bool have = false;
  if (s.BoundCond >= 0 && !s.BoundCalls) {
    // Condition's bound way without calls; anything else goes Condition's
    // way (the steps changed nothing, so they may run again there).
    if (const TBoundFrame* f = BoundFor(s, locals)) {
      std::int64_t v = 0;
      if (EvalSteps<false>(f->Steps.data() + s.BoundCond, f->Steps.data() + s.BoundCondEnd, v)) {
        Parser.SetCurrentIndex(compiled_[static_cast<std::size_t>(s.CondExpr)].EndIndex);
        value = v != 0;
        have = true;
      }
    }
  }
  bool stackSeen = true;
  if (!have && !Condition(s, withList, locals, cond.v, CSTII_then, value, &stackSeen)) return false;
  if (Parser.CurrTokenID() != CSTII_then) {
    RunError(this, 20);
    return false;
  }
  Parser.Next();
  const TCompiledStmt& then = *stmts_[static_cast<std::size_t>(s.Then)];
  if (value) {
    if (!RunLayer(then, withList, locals, false, run)) return false;
    if (Parser.CurrTokenID() == CSTII_else) {
      if (ExecRunLine()) return false;
      Parser.Next();
      if (s.Else >= 0) return RunLayer(*stmts_[static_cast<std::size_t>(s.Else)], withList, locals, true, run);
      return RunBody(withList, locals, true);
    }
    return true;
  }
  if (!RunLayer(then, withList, locals, true, run)) return false;
  if (Parser.CurrTokenID() == CSTII_else) {
    Parser.Next();
    if (ExecRunLine()) return false;
    if (s.Else >= 0) return RunLayer(*stmts_[static_cast<std::size_t>(s.Else)], withList, locals, false, run);
    return RunBody(withList, locals, false);
  }
  return true;
}

bool TScPasScript::RunLayerItems(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals,
                                 int blockState, std::uint64_t run) {
  // As RunItems (the block's stack asked with its node's).
  for (const std::int32_t k : s.Items) {
    if (Error.ErrorCode != 0) return false;
    const TCompiledStmt& c = *stmts_[static_cast<std::size_t>(k)];
    Parser.SetCurrentIndex(c.Start);
    if (c.BoundTarget && !c.BoundSource && c.K == TCompiledStmt::Simple && withList.empty()) {
      if (ExecRunLine()) return false;
      bool done = false;
      if (!RunLayerAssign(c, locals, done)) return false;
      if (done) {
        Parser.SetCurrentIndex(c.End);
        continue;
      }
      if (!RunSimpleAfterRunLine(c, withList, locals)) return false;
      if (Parser.CurrentIndex() != c.End) return RunStatements(withList, locals, blockState);
      continue;
    }
    if (!(c.Entered ? RunLayer(c, withList, locals, false, run) : RunNode(c, withList, locals))) return false;
    // Somewhere else than expected: the token walk goes on from there.
    if (Parser.CurrentIndex() != c.End) return RunStatements(withList, locals, blockState);
  }
  if (Error.ErrorCode != 0) return false;
  Parser.SetCurrentIndex(blockState == kRepeatBlock ? s.Until : s.End - 1);
  if (blockState != kRepeatBlock) Parser.Next();
  return true;
}

}  // namespace qz::script
