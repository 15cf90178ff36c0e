// Compiled statements: a block, if, while or repeat made into a tree of its
// statements' token positions the first time it runs, so that a pass goes
// from statement to statement instead of reading every token between them.
// Each node does what the token walk of script_statements.cpp does at that
// place: the same run lines at the same tokens, the same nesting and stack
// checks, errors recorded where the walk records them. Statements the tree
// does not take apart (for, case, try, with, exit, and any statement whose
// end the walk might see elsewhere) run from their tokens as leaves; a leaf
// that leaves the parser somewhere unexpected hands the rest of its block
// back to the token walk.
#include <charconv>

#include "script/engine/script_engine.h"
#include "script/engine/script_pinned_values.h"
#include "script/engine/script_step_rows.h"
#include "script/engine/script_syntax.h"

namespace qz::script {

namespace {

// Words of the language that may stand inside an expression or a simple
// statement; any other word ends the scan of one.
bool ExpressionWord(std::uint8_t t) {
  switch (t) {
    case CSTII_and:
    case CSTII_div:
    case CSTII_in:
    case CSTII_mod:
    case CSTII_not:
    case CSTII_or:
    case CSTII_shl:
    case CSTII_shr:
    case CSTII_xor:
    case CSTII_As:
    case CSTII_Is:
    case CSTII_inherited:
      return true;
    default:
      return t < CSTII_and;
  }
}

struct ReleaseValue {
  TScVariant* v = nullptr;
  ~ReleaseValue() {
    if (v) DestroyCajVariant(v);
  }
};

constexpr int kMaxStatementDepth = 64;

// The steps of a bound expression (TBoundFrame), as EvalIntegers evaluates
// it with the top of its stack kept apart: an operand loaded (the value
// before it spilled to the stack first), an operator taking its right side
// straight from a value or a literal, or from the loaded value with its
// left side off the stack. script_compiled_flat.cpp reads the codes kLoad
// to kElement and the element shapes below by these values: new codes go
// after kElement.
enum BoundCode : std::uint8_t {
  kLoad,
  kSpill,
  kNegate,
  kAdd,
  kSubtract,
  kMultiply,
  kBitAnd,
  kBitOr,
  kBitXor,
  kIntDiv,
  kIntMod,
  kBoolAnd,
  kBoolOr,
  kBoolXor,
  kGreater,
  kLess,
  kEqual,
  kNotEqual,
  kGreaterEqual,
  kLessEqual,
  // The Integer (Src kElementBoolean: Boolean) element of array V at the
  // index loaded (Src kElementTwo: of its element at the index spilled
  // last, at the index loaded), or its record's field Imm (-1 none).
  kElement,
  // A bound call (BindCall): its frame (callFrames_[Imm]) taken, unless in
  // use; the loaded argument stored into parameter V (Src: an Integer or a
  // Boolean); the value spilled last loaded again; Result V zeroed; the
  // run line of the body's statement at token Imm; the loaded value stored
  // into the callee's Integer or Boolean V (Src as for kArgument); the
  // frame given back.
  kCallBegin,
  kArgument,
  kUnspill,
  kZero,
  kLine,
  kStore,
  kCallEnd,
  // A function of the standard library (LibraryStep, Imm saying which);
  // Src 1: the code of string V's character at the loaded index, Src 2:
  // the length of string V, both here.
  kLibrary,
  // One of two Integer arguments (LibraryPair): the first off the stack.
  kLibraryPair,
  kEnd,  // the end of an expression's steps
};
enum BoundSource : std::uint8_t { kFromStack, kFromInteger, kFromBoolean, kFromLiteral };
enum ElementShape : std::uint8_t { kElementTwo = 1, kElementBoolean = 2 };
constexpr std::size_t kMaxBoundStack = 32;

// The code that gives the same result with its two sides swapped, or
// kLoad when the sides may not be swapped.
BoundCode Swapped(std::uint8_t code) {
  switch (code) {
    case kAdd:
    case kMultiply:
    case kBitAnd:
    case kBitOr:
    case kBitXor:
    case kBoolAnd:
    case kBoolOr:
    case kBoolXor:
    case kEqual:
    case kNotEqual:
      return static_cast<BoundCode>(code);
    case kGreater: return kLess;
    case kLess: return kGreater;
    case kGreaterEqual: return kLessEqual;
    case kLessEqual: return kGreaterEqual;
    default: return kLoad;
  }
}

// Bound steps read values and literals only, so the sides of a symmetric
// operator may be taken in either order: a left side that is one value
// loaded and spilled while the right side is computed becomes the
// operator's own operand (`n + i mod 7`: load i, mod 7, add n — three
// steps instead of five).
// The bound calls in steps[begin..], or -1 when a step after a call's
// start may fail (a division, an element, another call's frame found in
// use): the expression would then be evaluated again the other way,
// running the call twice.
template <typename Step>
int CallsAfterWhichNothingFails(const std::vector<Step>& steps, std::size_t begin) {
  int calls = 0;
  for (std::size_t k = begin; k < steps.size(); ++k) {
    const Step& p = steps[k];
    if (p.Code == kCallBegin && calls++ > 0) return -1;
    const bool mayFail = p.Code == kElement || p.Code == kLibrary || p.Code == kLibraryPair ||
                         ((p.Code == kIntDiv || p.Code == kIntMod) && (p.Src != kFromLiteral || p.Imm == 0));
    if (calls > 0 && mayFail) return -1;
  }
  return calls;
}

template <typename Step>
void FoldLoadedLeftSides(std::vector<Step>& steps, std::size_t begin) {
  std::vector<std::size_t> spills;
  for (std::size_t j = begin; j < steps.size(); ++j) {
    const std::uint8_t code = steps[j].Code;
    if (code == kSpill) {
      spills.push_back(j);
      continue;
    }
    if (code == kUnspill || code == kLibraryPair || (code == kElement && (steps[j].Src & kElementTwo))) {
      if (spills.empty()) return;
      spills.pop_back();
      continue;
    }
    if (code == kLoad || code == kNegate || code == kElement || code >= kCallBegin || steps[j].Src != kFromStack)
      continue;
    if (spills.empty()) return;  // not the shape BindExpr makes
    const std::size_t i = spills.back();
    spills.pop_back();
    const BoundCode swapped = Swapped(code);
    if (swapped == kLoad || i < begin + 1 || steps[i - 1].Code != kLoad) continue;
    // Not past a call: it may write what the left side read.
    bool writes = false;
    for (std::size_t k = i + 1; k < j && !writes; ++k)
      writes = steps[k].Code >= kCallBegin && steps[k].Code <= kCallEnd;
    if (writes) continue;
    Step& op = steps[j];
    op.Code = swapped;
    op.Src = steps[i - 1].Src;
    op.Imm = steps[i - 1].Imm;
    op.V = steps[i - 1].V;
    steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(i - 1), steps.begin() + static_cast<std::ptrdiff_t>(i + 1));
    j -= 2;
  }
}



}  // namespace

// The token where an expression or a simple statement starting at `i` stops
// at the top level of its brackets: the first of `stop` or the tokens that
// end an expression; -1 when a statement word, the end of the text or an
// unbalanced bracket comes first.
static int ScanExpression(const std::vector<TSCToken>& tokens, int i, std::uint8_t stop) {
  const int size = static_cast<int>(tokens.size());
  int depth = 0;
  for (; i < size; ++i) {
    const std::uint8_t t = tokens[static_cast<std::size_t>(i)].Id;
    if (t == CSTI_EOF) return -1;
    if (depth == 0 && (t == stop || IsGeneralEnd(t) || t == CSTII_Except || t == CSTII_Finally)) return i;
    if (t == CSTI_OpenRound || t == CSTI_OpenBlock) {
      ++depth;
    } else if (t == CSTI_CloseRound || t == CSTI_CloseBlock) {
      if (--depth < 0) return -1;
    } else if (!ExpressionWord(t)) {
      return -1;
    }
  }
  return -1;
}

int TScPasScript::StatementEnd(int index, int depth) const {
  // Where the token walk leaves the statement at `index` when it runs
  // well; -1 for anything out of the ordinary (the walk then runs it).
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  const int size = static_cast<int>(tokens.size());
  if (depth > kMaxStatementDepth || index < 0 || index >= size) return -1;
  const std::uint8_t t = tokens[static_cast<std::size_t>(index)].Id;
  auto id = [&](int k) { return k >= 0 && k < size ? tokens[static_cast<std::size_t>(k)].Id : std::uint8_t(CSTI_EOF); };
  switch (t) {
    case CSTII_begin:
    case CSTII_case:
    case CSTII_Try:
    case CSTII_repeat: {
      int nesting = 0;
      for (int k = index; k < size; ++k) {
        const std::uint8_t u = id(k);
        if (u == CSTI_EOF) return -1;
        if (OpensBlock(u)) ++nesting;
        else if (u == CSTII_end || u == CSTII_until) --nesting;
        if (nesting == 0) {
          // A block followed by anything but a statement's end (or the
          // program's closing period) has the walk run on into what follows
          // as the same statement: that is left to the walk.
          if (u == CSTII_end)
            return t == CSTII_repeat || !(StatementEnds(id(k + 1)) || id(k + 1) == CSTI_Period) ? -1 : k + 1;
          if (t != CSTII_repeat) return -1;
          const int end = ScanExpression(tokens, k + 1, CSTI_SemiColon);
          return end > k + 1 && StatementEnds(id(end)) ? end : -1;
        }
      }
      return -1;
    }
    case CSTII_if: {
      const int then = ScanExpression(tokens, index + 1, CSTII_then);
      if (then <= index + 1 || id(then) != CSTII_then) return -1;
      const int end = StatementEnd(then + 1, depth + 1);
      if (end < 0 || id(end) != CSTII_else) return end;
      return StatementEnd(end + 1, depth + 1);
    }
    case CSTII_while:
    case CSTII_with: {
      const int d = ScanExpression(tokens, index + 1, CSTII_do);
      if (d <= index + 1 || id(d) != CSTII_do) return -1;
      return StatementEnd(d + 1, depth + 1);
    }
    case CSTII_for: {
      // for name := a to|downto b do statement
      if (id(index + 1) != CSTI_Identifier || id(index + 2) != CSTI_Assignment) return -1;
      const int to = ScanExpression(tokens, index + 3, CSTII_to);
      if (to <= index + 3 || (id(to) != CSTII_to && id(to) != CSTII_downto)) return -1;
      const int d = ScanExpression(tokens, to + 1, CSTII_do);
      if (d <= to + 1 || id(d) != CSTII_do) return -1;
      return StatementEnd(d + 1, depth + 1);
    }
    case CSTI_Identifier:
    case CSTI_OpenRound:
    case CSTII_inherited: {
      const int end = ScanExpression(tokens, index, CSTI_SemiColon);
      return end > index && StatementEnds(id(end)) && id(end) != CSTI_EOF ? end : -1;
    }
    case CSTII_exit: {
      const int end = ScanExpression(tokens, index + 1, CSTI_SemiColon);
      return end > index && StatementEnds(id(end)) && id(end) != CSTI_EOF ? end : -1;
    }
    case CSTI_SemiColon:
    case CSTII_end:
    case CSTII_else:
    case CSTII_until:
      return index;  // an empty statement
    default:
      return -1;
  }
}

int TScPasScript::CompileStmt(int index, TVariableList* locals, int depth, bool entered) {
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  const int size = static_cast<int>(tokens.size());
  if (depth > kMaxStatementDepth || index < 0 || index >= size) return -1;
  auto id = [&](int k) { return k >= 0 && k < size ? tokens[static_cast<std::size_t>(k)].Id : std::uint8_t(CSTI_EOF); };
  TCompiledStmt s;
  s.Start = index;
  s.Entered = entered;
  const std::uint8_t t = id(index);
  // The pieces of a block or of a repeat: statements, each followed by a
  // semicolon or the closing word.
  auto items = [&](int k, std::uint8_t close) {
    for (;;) {
      while (id(k) == CSTI_SemiColon) ++k;
      if (id(k) == close) return k;
      const int c = CompileStmt(k, locals, depth + 1, id(k) == CSTII_begin);
      if (c < 0) return -1;
      s.Items.push_back(c);
      k = stmts_[static_cast<std::size_t>(c)]->End;
      if (id(k) != CSTI_SemiColon && id(k) != close) return -1;
    }
  };
  auto condition = [&](std::uint8_t stop) {
    s.Cond = index + 1;
    const int end = ScanExpression(tokens, s.Cond, stop);
    if (end <= s.Cond) return -1;
    const int c = CompileExpr(s.Cond, stop, locals, 0);
    if (c >= 0 && compiled_[static_cast<std::size_t>(c)].EndIndex == end) s.CondExpr = c;
    return end;
  };
  switch (t) {
    case CSTII_begin: {
      s.K = TCompiledStmt::Block;
      const int end = items(index + 1, CSTII_end);
      if (end < 0 || !(StatementEnds(id(end + 1)) || id(end + 1) == CSTI_Period)) return -1;
      s.End = end + 1;
      break;
    }
    case CSTII_repeat: {
      s.K = TCompiledStmt::Repeat;
      const int until = items(index + 1, CSTII_until);
      if (until < 0) return -1;
      s.Until = until;
      s.Cond = until + 1;
      const int end = ScanExpression(tokens, s.Cond, CSTI_SemiColon);
      if (end <= s.Cond || !StatementEnds(id(end)) || id(end) == CSTI_EOF) return -1;
      const int c = CompileExpr(s.Cond, CSTI_SemiColon, locals, 0);
      if (c >= 0 && compiled_[static_cast<std::size_t>(c)].EndIndex == end) s.CondExpr = c;
      s.End = end;
      break;
    }
    case CSTII_while:
    case CSTII_if: {
      // The condition, then the body (while) or the then part (if).
      const bool isIf = t == CSTII_if;
      s.K = isIf ? TCompiledStmt::If : TCompiledStmt::While;
      const std::uint8_t word = isIf ? CSTII_then : CSTII_do;
      const int at = condition(word);
      if (at < 0 || id(at) != word) return -1;
      s.Then = CompileStmt(at + 1, locals, depth + 1, true);
      if (s.Then < 0) return -1;
      s.End = stmts_[static_cast<std::size_t>(s.Then)]->End;
      if (isIf && id(s.End) == CSTII_else) {
        s.ElseBody = s.End + 1;
        s.Else = CompileStmt(s.ElseBody, locals, depth + 1, true);
        if (s.Else < 0) return -1;
        s.End = stmts_[static_cast<std::size_t>(s.Else)]->End;
      }
      break;
    }
    case CSTII_case: {
      // case selector of labels: statement; ... [else statement [;]] end,
      // each label an Integer literal; any other case (or one holding
      // break or continue) runs from its tokens.
      s.K = TCompiledStmt::Case;
      const int walkEnd = StatementEnd(index, depth);
      if (walkEnd < 0) return -1;
      const int of = condition(CSTII_of);
      bool fits = of > 0 && id(of) == CSTII_of && s.CondExpr >= 0;
      for (int k = of + 1; fits;) {
        const std::uint8_t u = id(k);
        if (u == CSTII_end) {
          s.End = k + 1;
          break;
        }
        if (u == CSTII_else) {
          s.ElseBody = k + 1;
          s.Else = CompileStmt(s.ElseBody, locals, depth + 1, true);
          if (s.Else < 0) {
            fits = false;
            break;
          }
          k = stmts_[static_cast<std::size_t>(s.Else)]->End;
          if (id(k) == CSTI_SemiColon) ++k;
          fits = id(k) == CSTII_end;
          s.End = k + 1;
          break;
        }
        TCompiledStmt::TCaseArm arm;
        arm.LabelAt = k;
        for (;;) {
          const TSCToken& label = tokens[static_cast<std::size_t>(k)];
          if (label.Id != CSTI_Integer || label.Number != static_cast<long double>(label.Int)) {
            fits = false;
            break;
          }
          arm.Values.push_back(label.Int);
          if (id(++k) != CSTI_Comma) break;
          ++k;
        }
        if (!fits || id(k) != CSTI_Colon) {
          fits = false;
          break;
        }
        arm.Body = CompileStmt(k + 1, locals, depth + 1, true);
        if (arm.Body < 0) {
          fits = false;
          break;
        }
        k = stmts_[static_cast<std::size_t>(arm.Body)]->End;
        s.Arms.push_back(std::move(arm));
        if (id(k) == CSTI_SemiColon) ++k;
      }
      for (int k = index; fits && k < walkEnd; ++k)
        if (id(k) == CSTII_break || id(k) == CSTII_Continue) fits = false;
      if (!fits || s.End != walkEnd) {
        s.K = TCompiledStmt::Walk;
        s.Arms.clear();
        s.Cond = s.CondExpr = s.Else = s.ElseBody = -1;
        s.End = walkEnd;
      }
      break;
    }
    case CSTI_Identifier:
    case CSTI_OpenRound:
    case CSTII_inherited: {
      s.K = TCompiledStmt::Simple;
      s.End = StatementEnd(index, depth);
      if (s.End < 0) return -1;
      if (t == CSTI_Identifier) {
        // target := expression, the target a plain variable, a record field
        // or an array element.
        const int c = CompileExpr(index, CSTI_Assignment, locals, 0);
        if (c >= 0) {
          const TCompiledExpr& target = compiled_[static_cast<std::size_t>(c)];
          const TCompiledOperand& o = target.Operands[0];
          if (target.Operands.size() == 1 && o.PrefixCount == 0 && id(target.EndIndex) == CSTI_Assignment &&
              (o.From == TCompiledOperand::Slot || o.From == TCompiledOperand::Field || IsElementPath(o))) {
            // Numbers and appends are told apart by the target's kind when run.
            const int x = CompileExpr(target.EndIndex + 1, CSTI_SemiColon, locals, 0);
            if (x >= 0 && compiled_[static_cast<std::size_t>(x)].EndIndex == s.End) s.Expr = x;
            const bool append = o.From == TCompiledOperand::Slot &&
                                (CompileAppend(s, target.EndIndex + 1, locals) ||
                                 CompileAppend(s, target.EndIndex + 1, locals, true));
            if (s.Expr >= 0 || append) s.Target = c;
          }
        }
        // P(a, ...) of a script procedure with value parameters, standing
        // alone as the statement.
        if (s.Target < 0 && id(index + 1) == CSTI_OpenRound && CompileCall(index, locals, s.CallOp, true) == s.End)
          s.ProcCall = true;
      }
      break;
    }
    default:
      s.K = TCompiledStmt::Walk;
      s.End = StatementEnd(index, depth);
      if (s.End < 0) return -1;
      break;
  }
  // Skipping it (a part of if or while not taken) only moves the parser
  // past it when it is a block, or when the walk's skip of a single
  // statement (SkipStatement, its ifs and elses counted) meets no block
  // (whose skip is announced as a run line) and stops at its end.
  s.PlainSkip = t == CSTII_begin;
  if (!s.PlainSkip) {
    const int count = static_cast<int>(Parser.Tokens().size());
    int ifs = 1;
    for (int k = s.Start; k < count; ++k) {
      const std::uint8_t u = id(k);
      if (u == CSTI_EOF || OpensBlock(u)) break;
      if (u == CSTI_SemiColon || u == CSTII_end || u == CSTII_until || (u == CSTII_else && --ifs == 0)) {
        s.PlainSkip = k == s.End;
        break;
      }
      if (u == CSTII_if) ++ifs;
    }
  }
  stmts_.push_back(std::make_unique<TCompiledStmt>(std::move(s)));
  return static_cast<int>(stmts_.size()) - 1;
}

std::int32_t* TScPasScript::StatementCacheEntry() {
  const int index = Parser.CurrentIndex();
  if (!CompileExpressions || index < 0) return nullptr;
  const std::size_t tokenCount = Parser.Tokens().size();
  if (stmtCache_.size() != tokenCount) stmtCache_.assign(tokenCount, 0);
  return &stmtCache_[static_cast<std::size_t>(index)];
}

const TScPasScript::TCompiledStmt* TScPasScript::CompiledStatement(TVariableList* locals) {
  std::int32_t* cached = StatementCacheEntry();
  if (!cached) return nullptr;
  std::int32_t& entry = *cached;
  const int index = Parser.CurrentIndex();
  if (entry == 0) {
    entry = -1;
    // break and continue leave a loop the walk runs: a statement holding
    // one is not compiled (the loops inside it are, when they run).
    const int end = StatementEnd(index, 0);
    bool plain = end > index;
    for (int k = index; plain && k < end; ++k) {
      const std::uint8_t t = Parser.Tokens()[static_cast<std::size_t>(k)].Id;
      if (t == CSTII_break || t == CSTII_Continue) plain = false;
    }
    if (plain) {
      const int c = CompileStmt(index, locals, 0, false);
      if (c >= 0 && stmts_[static_cast<std::size_t>(c)]->End == end &&
          stmts_[static_cast<std::size_t>(c)]->K != TCompiledStmt::Walk &&
          stmts_[static_cast<std::size_t>(c)]->K != TCompiledStmt::Simple)
        entry = c + 1;
    }
  }
  return entry > 0 ? stmts_[static_cast<std::size_t>(entry - 1)].get() : nullptr;
}

const TScPasScript::TCompiledStmt* TScPasScript::CompiledSimple(TVariableList* locals) {
  std::int32_t* cached = StatementCacheEntry();
  if (!cached) return nullptr;
  std::int32_t& entry = *cached;
  const int index = Parser.CurrentIndex();
  if (entry == 0) {
    entry = -1;
    if (Parser.CurrTokenID() == CSTI_Identifier) {
      const int c = CompileStmt(index, locals, 0, false);
      if (c >= 0 && stmts_[static_cast<std::size_t>(c)]->K == TCompiledStmt::Simple) entry = c + 1;
    }
  }
  return entry > 0 ? stmts_[static_cast<std::size_t>(entry - 1)].get() : nullptr;
}

bool TScPasScript::Condition(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals,
                             TScVariant*& cond, std::uint8_t stop, bool& value, bool* stackSeen) {
  if (s.CondExpr >= 0) {
    const TCompiledExpr& e = compiled_[static_cast<std::size_t>(s.CondExpr)];
    if (s.BoundCond >= 0) {
      const TBoundFrame* f = BoundFor(s, locals);
      if (f && BoundCallsMayRun(s)) {
        if (!stackSeen || !*stackSeen) {
          if (StackExhausted()) return false;
          if (stackSeen) *stackSeen = true;
        }
        std::int64_t v = 0;
        if (EvalBound(s, f->Steps.data() + s.BoundCond, f->Steps.data() + s.BoundCondEnd, v)) {
          Parser.SetCurrentIndex(e.EndIndex);
          value = v != 0;
          return true;
        }
        if (Error.ErrorCode != 0) return false;  // a bound call's body ended the run
      }
    }
    if (s.BoundReal >= 0) {
      if (const TBoundFrame* f = BoundFor(s, locals)) {
        if (!stackSeen || !*stackSeen) {
          if (StackExhausted()) return false;
          if (stackSeen) *stackSeen = true;
        }
        std::int64_t v = 0;
        if (RunRealSteps(*f, s, v)) {
          Parser.SetCurrentIndex(e.EndIndex);
          value = v != 0;
          return true;
        }
      }
    }
    if (e.IntOnly) {
      if (StackExhausted()) return false;
      std::int64_t v = 0;
      bool isBoolean = false;
      if (EvalIntegers(e, locals, v, isBoolean) && isBoolean) {
        Parser.SetCurrentIndex(e.EndIndex);
        value = v != 0;
        return true;
      }
    }
  }
  Parser.SetCurrentIndex(s.Cond);
  if (!cond) cond = NewValue(tBoolean);
  if (!calc(withList, locals, cond, stop)) return false;
  value = GetBoolean(cond);
  return true;
}

namespace {

// The rows of the jump table below follow the codes' order.
static_assert(kLoad == 0 && kSpill == 1 && kNegate == 2 && kAdd == 3 && kSubtract == 4 && kMultiply == 5 &&
              kBitAnd == 6 && kBitOr == 7 && kBitXor == 8 && kIntDiv == 9 && kIntMod == 10 && kBoolAnd == 11 &&
              kBoolOr == 12 && kBoolXor == 13 && kGreater == 14 && kLess == 15 && kEqual == 16 &&
              kNotEqual == 17 && kGreaterEqual == 18 && kLessEqual == 19 && kElement == 20 && kCallBegin == 21 &&
              kArgument == 22 && kUnspill == 23 && kZero == 24 && kLine == 25 && kStore == 26 && kCallEnd == 27 &&
              kLibrary == 28 && kLibraryPair == 29 && kEnd == 30);
static_assert(kFromStack == 0 && kFromInteger == 1 && kFromBoolean == 2 && kFromLiteral == 3);

}  // namespace

// Each step jumps straight to the next step's code (Op: its place in a
// table of the codes' places), one jump per step's end rather than one
// shared by all steps, so the processor foresees each jump from the step
// before it; the end step ends the evaluation.
#define QZ_BOUND_NEXT() goto* kJump[(++p)->Op]
// The operators' steps: script_step_rows.h.

template <bool Calls>
bool TScPasScript::EvalSteps(const TBoundStep* p, const TBoundStep* end, std::int64_t& out) {
  // Per code (the rows, in BoundCode's order), per place of its operand.
  static const void* const kJump[] = {
      &&refused,   &&load_integer, &&load_boolean, &&load_literal,  // kLoad
      &&spill,     &&refused,      &&refused,      &&refused,       // kSpill
      &&negate,    &&refused,      &&refused,      &&refused,       // kNegate
      QZ_STEP_OPERATOR_ROWS,
      &&element,     &&element_path,     &&element_path,     &&element_path,  // kElement
      &&call_begin,  &&refused,          &&refused,          &&refused,  // kCallBegin
      &&refused,     &&argument_integer, &&argument_boolean, &&refused,  // kArgument
      &&unspill,     &&refused,          &&refused,          &&refused,  // kUnspill
      &&zero,        &&refused,          &&refused,          &&refused,  // kZero
      &&line,        &&refused,          &&refused,          &&refused,  // kLine
      &&refused,     &&store_integer,    &&store_boolean,    &&refused,  // kStore
      &&call_end,    &&refused,          &&refused,          &&refused,  // kCallEnd
      &&library,     &&char_at,          &&length,           &&refused,  // kLibrary
      &&library_pair, &&refused,         &&refused,          &&refused,  // kLibraryPair
      &&done,        &&refused,          &&refused,          &&refused,  // kEnd
  };
  static_assert(sizeof kJump / sizeof kJump[0] == (kEnd + 1) * 4);
  (void)end;  // the steps end in their end step
  std::int64_t stack[kMaxBoundStack];
  int top = 0;
  std::int64_t acc = 0;
  [[maybe_unused]] TCallFrame* open = nullptr;  // the bound call running
  std::string_view text;  // the library's first text argument
  goto* kJump[p->Op];
load_integer:
  acc = p->V->N.i32;
  QZ_BOUND_NEXT();
load_boolean:
  acc = p->V->N.u8 ? 1 : 0;
  QZ_BOUND_NEXT();
load_literal:
  acc = p->Imm;
  QZ_BOUND_NEXT();
spill:
  stack[top++] = acc;
  QZ_BOUND_NEXT();
negate:
  acc = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(acc));
  QZ_BOUND_NEXT();
element: {
  // One index into an Integer array (the shape most met), the others below.
  // Out of range or of another kind: the way that reports it.
  if (p->Imm < 0) {
    const TScValueList* items = p->V->List();
    if (!items || acc < 0 || static_cast<std::uint64_t>(acc) >= items->size()) return false;
    const TScVariant* item = (*items)[static_cast<std::size_t>(acc)];
    if (!item || !item->VType || item->VType->Kind != vkLongInt) return false;
    acc = item->N.i32;
    QZ_BOUND_NEXT();
  }
  goto element_path;
}
element_path: {
  const TScVariant* from = p->V;
  if (p->Src & kElementTwo) {
    const std::int64_t row = stack[--top];
    const TScValueList* rows = from->List();
    if (!rows || row < 0 || static_cast<std::uint64_t>(row) >= rows->size()) return false;
    from = (*rows)[static_cast<std::size_t>(row)];
    if (!from || !from->VType || from->VType->Kind != vkArray) return false;
  }
  const TScValueList* items = from->List();
  if (!items || acc < 0 || static_cast<std::uint64_t>(acc) >= items->size()) return false;
  const TScVariant* item = (*items)[static_cast<std::size_t>(acc)];
  if (p->Imm >= 0) {
    // A field of the element, a record of the array's element type.
    if (!item || !item->VType || item->VType != from->VType->ExtType || item->VType->Kind != vkRecord) return false;
    const TScValueList* fields = item->List();
    if (!fields || static_cast<std::size_t>(p->Imm) >= fields->size()) return false;
    item = (*fields)[static_cast<std::size_t>(p->Imm)];
  }
  if (!item || !item->VType) return false;
  if (p->Src & kElementBoolean) {
    if (item->VType->Kind != vkBoolean) return false;
    acc = item->N.u8 ? 1 : 0;
  } else {
    if (item->VType->Kind != vkLongInt) return false;
    acc = item->N.i32;
  }
  QZ_BOUND_NEXT();
}
  QZ_STEP_OPERATORS(p, QZ_BOUND_NEXT, return false)
  // The steps of a bound call: only where the statement has some.
call_begin: {
  if constexpr (!Calls) return false;
  TCallFrame* frame = callFrames_[static_cast<std::size_t>(p->Imm)].get();
  if (frame->InUse) return false;  // nothing of it ran: the compiled way makes its own
  frame->InUse = true;
  open = frame;
  QZ_BOUND_NEXT();
}
call_end:
  if constexpr (!Calls) return false;
  open->InUse = false;
  open = nullptr;
  QZ_BOUND_NEXT();
line:
  if constexpr (!Calls) return false;
  Parser.SetCurrentIndex(p->Imm);
  if (ExecRunLine()) {
    open->InUse = false;
    return false;
  }
  QZ_BOUND_NEXT();
argument_integer:
  if constexpr (!Calls) return false;
  const_cast<TScVariant*>(p->V)->N.i32 = static_cast<std::int32_t>(acc);
  QZ_BOUND_NEXT();
argument_boolean:
  if constexpr (!Calls) return false;
  const_cast<TScVariant*>(p->V)->N.u8 = acc ? 1 : 0;
  QZ_BOUND_NEXT();
unspill:
  if constexpr (!Calls) return false;
  acc = stack[--top];
  QZ_BOUND_NEXT();
zero:
  if constexpr (!Calls) return false;
  const_cast<TScVariant*>(p->V)->N.f80 = 0.0L;
  QZ_BOUND_NEXT();
store_integer:
  if constexpr (!Calls) return false;
  const_cast<TScVariant*>(p->V)->N.i32 = static_cast<std::int32_t>(acc);
  QZ_BOUND_NEXT();
store_boolean:
  if constexpr (!Calls) return false;
  const_cast<TScVariant*>(p->V)->N.u8 = acc ? 1 : 0;
  QZ_BOUND_NEXT();
library:
  if (!LibraryStep(*p, acc, text)) return false;
  QZ_BOUND_NEXT();
char_at: {
  // Outside the text: the library's out of range, which the compiled way reports.
  const std::string& t = p->V->Str;
  if (acc < 1 || static_cast<std::uint64_t>(acc) > t.size()) return false;
  acc = static_cast<unsigned char>(t[static_cast<std::size_t>(acc) - 1]);
  QZ_BOUND_NEXT();
}
length:
  acc = static_cast<std::int32_t>(p->V->Str.size());
  QZ_BOUND_NEXT();
library_pair:
  if (!LibraryPair(*p, stack[--top], acc)) return false;
  QZ_BOUND_NEXT();
refused:
  return false;
done:
  out = acc;
  return true;
}

#undef QZ_BOUND_NEXT

// The for loop runs its bound body's steps too.
template bool TScPasScript::EvalSteps<false>(const TBoundStep* p, const TBoundStep* end, std::int64_t& out);

bool TScPasScript::BindExpr(TBoundFrame& f, const TCompiledExpr& e, TVariableList* locals,
                            std::vector<std::uint8_t>& kinds, int depth) {
  // kinds: per stack place, 1 for a boolean. What EvalIntegers refuses
  // for these kinds is not bound.
  // One call at most: nothing that may fail follows a call's start.
  if (IsTextComparison(e)) return depth <= 8 && BindTextComparison(f, e, locals, kinds, kSpill, kLibrary);
  if (depth > 8 || (!e.IntOnly && !e.HasCall && !LibraryMayBind(e)) || e.Calls > 1) return false;
  const int n = static_cast<int>(e.Operands.size());
  for (const std::int8_t item : e.Postfix) {
    if (item >= 0) {
      if (item >= n) return false;
      const TCompiledOperand& o = e.Operands[static_cast<std::size_t>(item)];
      switch (o.From) {
        case TCompiledOperand::Slot:
        case TCompiledOperand::Field: {
          const TScVariant* v = BindRead(f, o, locals);
          if (!v) return false;
          const std::uint16_t kind = v->VType->Kind;
          if (kind != vkLongInt && kind != vkBoolean) return false;
          if (!kinds.empty()) f.Steps.push_back({kSpill, kFromStack, 0, nullptr});
          f.Steps.push_back({kLoad, kind == vkLongInt ? kFromInteger : kFromBoolean, 0, v});
          kinds.push_back(kind == vkBoolean ? 1 : 0);
          break;
        }
        case TCompiledOperand::Element:
        case TCompiledOperand::Element2: {
          // An element path to an Integer or a Boolean: its indexes bound,
          // the element looked up (its kind checked) each pass.
          TScVariant* v = BoundOperand(o, locals, false);
          const int kind = v ? PathKind(o, v) : 0;
          if (kind != vkLongInt && kind != vkBoolean) return false;
          // Each index's first operand spills what stands before it.
          const std::size_t before = kinds.size();
          if (!BindExpr(f, compiled_[static_cast<std::size_t>(o.GroupIndex)], locals, kinds, depth + 1) ||
              kinds.size() != before + 1 || kinds.back() != 0)
            return false;
          std::uint8_t shape = kind == vkBoolean ? kElementBoolean : 0;
          if (o.From == TCompiledOperand::Element2) {
            if (!BindExpr(f, compiled_[static_cast<std::size_t>(o.Index2)], locals, kinds, depth + 1) ||
                kinds.size() != before + 2 || kinds.back() != 0)
              return false;
            kinds.pop_back();
            shape |= kElementTwo;
          }
          kinds.back() = kind == vkBoolean ? 1 : 0;
          f.Steps.push_back({kElement, shape, o.FieldIndex, v});
          f.Bindings.push_back({&o, v, o.SeenValue, vkArray, false});
          break;
        }
        case TCompiledOperand::IntLiteral:
        case TCompiledOperand::CharLiteral:  // its code, compared with a character's
          if (!kinds.empty()) f.Steps.push_back({kSpill, kFromStack, 0, nullptr});
          f.Steps.push_back({kLoad, kFromLiteral, o.Int, nullptr});
          kinds.push_back(0);
          break;
        case TCompiledOperand::Group: {
          const std::size_t before = kinds.size();
          if (!BindExpr(f, compiled_[static_cast<std::size_t>(o.GroupIndex)], locals, kinds, depth + 1) ||
              kinds.size() != before + 1)
            return false;
          break;
        }
        case TCompiledOperand::Call:
          if (!BindCall(f, o, locals, kinds, depth)) return false;
          break;
        case TCompiledOperand::Std:
          if (!BindLibrary(f, o, locals, kinds, depth, kSpill, kLibrary, kLibraryPair)) return false;
          break;
        default: return false;
      }
      if (kinds.size() > kMaxBoundStack) return false;
      for (int p = 0; p < o.PrefixCount; ++p) {
        if (o.Prefixes[p] == CSTII_not) {
          // As DoNot: a Boolean's flag turned (a comparison just made
          // turned into the other one), an Integer's bits.
          if (kinds.back()) {
            const std::uint8_t code = f.Steps.empty() ? std::uint8_t{kLoad} : f.Steps.back().Code;
            if (code >= kGreater && code <= kLessEqual) {
              static constexpr std::uint8_t kTurned[] = {kLessEqual, kGreaterEqual, kNotEqual,
                                                         kEqual,     kLess,         kGreater};
              f.Steps.back().Code = kTurned[code - kGreater];
            } else {
              f.Steps.push_back({kBoolXor, kFromLiteral, 1, nullptr});
            }
          } else {
            f.Steps.push_back({kBitXor, kFromLiteral, -1, nullptr});
          }
          continue;
        }
        if (o.Prefixes[p] != CSTI_Minus) continue;
        if (kinds.back()) return false;
        f.Steps.push_back({kNegate, kFromStack, 0, nullptr});
      }
      continue;
    }
    if (kinds.size() < 2) return false;
    const TPerformType op = e.Ops[static_cast<std::size_t>(-item - 1)];
    const std::uint8_t b = kinds.back();
    kinds.pop_back();
    std::uint8_t& a = kinds.back();
    BoundCode code;
    if (a || b) {
      if (!a || !b) return false;
      if (op == PtAnd) code = kBoolAnd;
      else if (op == ptOr) code = kBoolOr;
      else if (op == ptXor) code = kBoolXor;
      else return false;
    } else {
      a = 1;
      switch (op) {
        case PtGreater: code = kGreater; break;
        case PtLess: code = kLess; break;
        case PtEqual: code = kEqual; break;
        case PtNotEqual: code = kNotEqual; break;
        case PtGreaterEqual: code = kGreaterEqual; break;
        case PtLessEqual: code = kLessEqual; break;
        default:
          a = 0;
          switch (op) {
            case PtPlus: code = kAdd; break;
            case ptMinus: code = kSubtract; break;
            case PtMul: code = kMultiply; break;
            case PtAnd: code = kBitAnd; break;
            case ptOr: code = kBitOr; break;
            case ptXor: code = kBitXor; break;
            case PtIntDiv: code = kIntDiv; break;
            case PtIntMod: code = kIntMod; break;
            default: return false;
          }
      }
    }
    // The right side just loaded after the left side spilled: taken
    // straight from where it stands.
    TBoundStep step{code, kFromStack, 0, nullptr};
    const std::size_t n2 = f.Steps.size();
    if (n2 >= 2 && f.Steps[n2 - 1].Code == kLoad && f.Steps[n2 - 2].Code == kSpill) {
      step.Src = f.Steps[n2 - 1].Src;
      step.Imm = f.Steps[n2 - 1].Imm;
      step.V = f.Steps[n2 - 1].V;
      f.Steps.resize(n2 - 2);
    }
    f.Steps.push_back(step);
  }
  return true;
}

bool TScPasScript::BindCall(TBoundFrame& f, const TCompiledOperand& o, TVariableList* locals,
                            std::vector<std::uint8_t>& kinds, int depth) {
  if (!CallTargetSeen(o, locals) && !CallTargetHolds(o, locals)) return false;
  TCallFrame* frame = ReadyFrame(o);
  if (!frame || frame->Body <= 0 || frame->Params.size() != o.ArgForms.size() + 1 || !frame->Result ||
      !frame->Result->VType)
    return false;
  const std::uint16_t resultKind = frame->Result->VType->Kind;
  if (resultKind != vkLongInt && resultKind != vkBoolean) return false;
  const TCompiledStmt& body = *stmts_[static_cast<std::size_t>(frame->Body - 1)];
  if (body.K != TCompiledStmt::Block) return false;
  std::size_t frameIndex = 0;
  while (frameIndex < callFrames_.size() && callFrames_[frameIndex].get() != frame) ++frameIndex;
  if (frameIndex == callFrames_.size()) return false;
  TVariableList* params = &frame->Params;
  f.Bindings.push_back({&o, frame->Result, nullptr, TBoundFrame::kCallBinding, false});
  // The arguments, left to right, onto the stack as operands are (a value
  // loaded before the call spilled by the first one's first operand); then
  // the frame is taken and they go into its parameters, the last first.
  const std::size_t live = kinds.size();
  const std::size_t args = o.ArgForms.size();
  for (std::size_t p = 0; p < args; ++p) {
    const std::uint16_t kind = (*params)[p].Value->VType->Kind;
    if (kind != vkLongInt && kind != vkBoolean) return false;
    if (!BindExpr(f, compiled_[static_cast<std::size_t>(o.ArgForms[p])], locals, kinds, depth + 1) ||
        kinds.size() != live + p + 1 || kinds.back() != (kind == vkBoolean ? 1 : 0))
      return false;
  }
  if (args == 0 && live > 0) f.Steps.push_back({kSpill, kFromStack, 0, nullptr});
  f.Steps.push_back({kCallBegin, kFromStack, static_cast<std::int32_t>(frameIndex), nullptr});
  for (std::size_t p = args; p-- > 0;) {
    const TScVariant* param = (*params)[p].Value;
    if (p + 1 < args) f.Steps.push_back({kUnspill, kFromStack, 0, nullptr});
    f.Steps.push_back({kArgument, param->VType->Kind == vkBoolean ? kFromBoolean : kFromInteger, 0, param});
  }
  kinds.resize(live);
  const std::size_t bodyBindings = f.Bindings.size();
  // The body: Result zeroed, then each statement (its run line first) an
  // Integer or Boolean assignment of the frame's values (or globals) whose
  // steps cannot fail, on the stack above what the caller spilled.
  f.Steps.push_back({kZero, kFromStack, 0, frame->Result});
  for (const std::int32_t k : body.Items) {
    const TCompiledStmt& c = *stmts_[static_cast<std::size_t>(k)];
    if (c.K != TCompiledStmt::Simple || c.Target < 0 || c.Expr < 0 || !c.Terms.empty()) return false;
    const TCompiledOperand& t = compiled_[static_cast<std::size_t>(c.Target)].Operands[0];
    if (IsElementPath(t)) return false;
    TScVariant* target = BoundOperand(t, params, true);
    if (!target) return false;
    const std::uint16_t targetKind = target->VType->Kind;
    if (targetKind != vkLongInt && targetKind != vkBoolean) return false;
    f.Bindings.push_back({&t, target, t.SeenValue, targetKind, true});
    f.Steps.push_back({kLine, kFromStack, c.Start, nullptr});
    const std::size_t start = f.Steps.size();
    std::vector<std::uint8_t> inner;
    if (!BindExpr(f, compiled_[static_cast<std::size_t>(c.Expr)], params, inner, depth + 1) || inner.size() != 1 ||
        inner[0] != (targetKind == vkBoolean ? 1 : 0))
      return false;
    // The deepest the statement's own stack goes, above the caller's.
    int top = 0, deepest = 0;
    for (std::size_t q = start; q < f.Steps.size(); ++q) {
      const TBoundStep& st = f.Steps[q];
      if (st.Code == kSpill) deepest = std::max(deepest, ++top);
      else if (st.Code == kUnspill || (st.Src == kFromStack && st.Code > kNegate && st.Code < kElement)) --top;
    }
    if (live + static_cast<std::size_t>(deepest) + 1 > kMaxBoundStack) return false;
    f.Steps.push_back({kStore, targetKind == vkBoolean ? kFromBoolean : kFromInteger, 0, target});
  }
  // The body's names are the frame's: checked again there.
  for (std::size_t b = bodyBindings; b < f.Bindings.size(); ++b) f.Bindings[b].Locals = params;
  f.Steps.push_back({kLoad, resultKind == vkBoolean ? kFromBoolean : kFromInteger, 0, frame->Result});
  f.Steps.push_back({kCallEnd, kFromStack, 0, nullptr});
  kinds.push_back(resultKind == vkBoolean ? 1 : 0);
  return true;
}

const TScVariant* TScPasScript::BindRead(TBoundFrame& f, const TCompiledOperand& o, TVariableList* locals) {
  TScVariant* v = BoundOperand(o, locals, false);
  if (v) f.Bindings.push_back({&o, v, o.SeenValue, v->VType->Kind, false});
  return v;
}

TScVariant* TScPasScript::BoundOperand(const TCompiledOperand& o, TVariableList* locals, bool target) {
  // A plain variable or a record field; a target as AssignNode asks it
  // (not read-only, nor its slot or field).
  // An array element's operand gives its array, elements found as it runs.
  if (IsElementPath(o)) {
    TScVariant* v = SlotOperand(o, locals);
    if (!v || !v->VType || !o.SeenValue || v->VType->Kind != vkArray || !v->List()) return nullptr;
    if (target && ((v->Flags & 1) || (o.SeenValue->Flags & 1))) return nullptr;
    return v;
  }
  if (o.From != TCompiledOperand::Slot && o.From != TCompiledOperand::Field) return nullptr;
  TScVariant* v = o.From == TCompiledOperand::Slot ? SlotOperand(o, locals) : OperandValue(o, locals);
  if (!v || !v->VType || !o.SeenValue) return nullptr;
  if (target) {
    if ((v->Flags & 1) || (o.SeenValue->Flags & 1)) return nullptr;
    if (o.From == TCompiledOperand::Field) {
      const TScVariant* rec = GetVarLink(const_cast<TScVariant*>(o.SeenValue));
      if ((*rec->List())[static_cast<std::size_t>(o.FieldIndex)]->Flags & 1) return nullptr;
    }
  }
  return v;
}

void TScPasScript::BindStmt(TBoundFrame& f, const TCompiledStmt& s, TVariableList* locals, int depth) {
  s.BoundGen = f.Gen;
  s.BoundCond = s.BoundCondEnd = s.BoundExpr = s.BoundExprEnd = -1;
  s.BoundTarget = nullptr;
  s.BoundSource = nullptr;
  s.BoundIndex = s.BoundIndexEnd = -1;
  s.BoundReal = s.BoundRealEnd = -1;
  s.BoundCalls = false;
  s.BoundIndex2 = s.BoundIndex2End = s.BoundField = -1;
  s.BoundFetch = s.BoundFetchEnd = -1;
  s.BoundCopy = false;
  if (depth > kMaxStatementDepth) return;
  // One expression's steps, giving a boolean or not; nothing kept when it
  // does not bind.
  // A call only where calls may stand: nothing evaluated after the
  // expression may fail.
  auto expr = [&](std::int32_t form, bool boolean, std::int32_t& begin, std::int32_t& end, bool calls = true) {
    if (form < 0) return false;
    const std::size_t steps = f.Steps.size(), bindings = f.Bindings.size();
    std::vector<std::uint8_t> kinds;
    if (BindExpr(f, compiled_[static_cast<std::size_t>(form)], locals, kinds, 0) && kinds.size() == 1 &&
        (kinds[0] != 0) == boolean) {
      const int called = CallsAfterWhichNothingFails(f.Steps, steps);
      if (called == 0 || (called > 0 && calls)) {
        FoldLoadedLeftSides(f.Steps, steps);
        begin = static_cast<std::int32_t>(steps);
        end = static_cast<std::int32_t>(f.Steps.size());
        f.Steps.push_back({kEnd, kFromStack, 0, nullptr});
        if (called > 0) s.BoundCalls = true;
        return true;
      }
    }
    f.Steps.resize(steps);
    f.Bindings.resize(bindings);
    return false;
  };
  switch (s.K) {
    case TCompiledStmt::Walk: return;
    case TCompiledStmt::Simple: {
      if (s.Target < 0) return;
      const TCompiledOperand& o = compiled_[static_cast<std::size_t>(s.Target)].Operands[0];
      TScVariant* target = BoundOperand(o, locals, true);
      if (!target) return;
      if (target->VType->Kind == vkString && s.Replace && BindCopyReplace(f, s, locals, target)) return;
      if (target->VType->Kind == vkString && o.From == TCompiledOperand::Slot && s.Terms.size() == 1 && !s.Replace &&
          s.Terms[0].K == TCompiledStmt::TAppendTerm::Variable) {
        // One variable appended (RunAppend's straight way).
        const TCompiledOperand& a = compiled_[static_cast<std::size_t>(s.Terms[0].A)].Operands[0];
        TScVariant* v = BoundOperand(a, locals, false);
        if (!v || v == target || (v->VType->Kind != vkString && v->VType->Kind != vkChar)) return;
        f.Bindings.push_back({&o, target, o.SeenValue, vkString, true});
        f.Bindings.push_back({&a, v, a.SeenValue, v->VType->Kind, false});
        s.BoundTarget = target;
        s.BoundSource = v;
        return;
      }
      if (IsElementPath(o)) {
        // An element path assigned: an Integer or a Boolean with its
        // indexes bound too, a real one as real steps.
        const int kind = PathKind(o, target);
        if (kind >= vkReal && kind <= vkExtended) {
          BindRealStmt(f, s, locals);
          return;
        }
        if (s.Expr < 0 || (kind != vkLongInt && kind != vkBoolean)) return;
        const std::size_t bindings = f.Bindings.size();
        f.Bindings.push_back({&o, target, o.SeenValue, vkArray, true});
        // No call: the element is found after the expression, and may not be.
        if (expr(o.GroupIndex, false, s.BoundIndex, s.BoundIndexEnd, false) &&
            (o.From != TCompiledOperand::Element2 || expr(o.Index2, false, s.BoundIndex2, s.BoundIndex2End, false)) &&
            expr(s.Expr, kind == vkBoolean, s.BoundExpr, s.BoundExprEnd, false)) {
          s.BoundTarget = target;
          s.BoundKind = static_cast<std::uint16_t>(kind);
          s.BoundField = o.FieldIndex;
        } else {
          s.BoundIndex = s.BoundIndexEnd = s.BoundIndex2 = s.BoundIndex2End = s.BoundExpr = s.BoundExprEnd = -1;
          f.Bindings.resize(bindings);
        }
        return;
      }
      if (o.From == TCompiledOperand::Slot && target->VType->Kind >= vkReal && target->VType->Kind <= vkExtended) {
        BindRealStmt(f, s, locals);
        return;
      }
      const int kind = target->VType->Kind;
      if (s.Expr < 0 || (kind != vkLongInt && kind != vkBoolean)) return;
      const std::size_t bindings = f.Bindings.size();
      f.Bindings.push_back({&o, target, o.SeenValue, static_cast<std::uint16_t>(kind), true});
      if (expr(s.Expr, kind == vkBoolean, s.BoundExpr, s.BoundExprEnd)) s.BoundTarget = target;
      else f.Bindings.resize(bindings);
      return;
    }
    case TCompiledStmt::If:
    case TCompiledStmt::While:
    case TCompiledStmt::Repeat:
      if (!expr(s.CondExpr, true, s.BoundCond, s.BoundCondEnd)) BindRealStmt(f, s, locals);
      break;
    case TCompiledStmt::Case:
      // The selector's Integer steps, without calls: the arms' run lines
      // follow it.
      expr(s.CondExpr, false, s.BoundCond, s.BoundCondEnd, false);
      for (const TCompiledStmt::TCaseArm& arm : s.Arms)
        BindStmt(f, *stmts_[static_cast<std::size_t>(arm.Body)], locals, depth + 1);
      break;
    case TCompiledStmt::Block: break;
  }
  if (s.Then >= 0) BindStmt(f, *stmts_[static_cast<std::size_t>(s.Then)], locals, depth + 1);
  if (s.Else >= 0) BindStmt(f, *stmts_[static_cast<std::size_t>(s.Else)], locals, depth + 1);
  for (const std::int32_t k : s.Items) BindStmt(f, *stmts_[static_cast<std::size_t>(k)], locals, depth + 1);
}

TScPasScript::TBoundFrame* TScPasScript::BindLoop(const TCompiledStmt& s, TVariableList* locals) {
  if (bound_ && !bound_->Broken && s.BoundGen == bound_->Gen && bound_->Locals == locals) return nullptr;
  if (boundFrames_.size() <= boundDepth_) boundFrames_.push_back(std::make_unique<TBoundFrame>());
  TBoundFrame& f = *boundFrames_[boundDepth_];
  if (f.Root == &s && f.Locals == locals && !f.Broken && f.Gen != 0 && s.BoundGen == f.Gen) {
    // The same loop bound last at this depth over the same locals (a loop
    // in a function whose call site keeps its frame): its steps stand, and
    // every slot is checked again before the first bound statement runs.
    f.SeenTouch = touch_ - 1;
    return &f;
  }
  f.Root = &s;
  f.Gen = ++boundGen_;
  if (f.Gen == 0) f.Gen = ++boundGen_;
  f.Broken = false;
  f.Locals = locals;
  f.SeenTouch = touch_;
  f.Steps.clear();
  f.RealSteps.clear();
  f.Bindings.clear();
  f.Fetches.clear();
  BindStmt(f, s, locals, 0);
  PlaceRealSteps(f);
  for (TBoundStep& step : f.Steps) step.Op = static_cast<std::uint8_t>(step.Code << 2 | step.Src);
  return &f;
}

void TScPasScript::EnterBound(TBoundScope& scope, const TCompiledStmt& s, TVariableList* locals) {
  if (scope.tried) return;
  scope.tried = true;
  if (TBoundFrame* f = BindLoop(s, locals)) {
    scope.made = true;
    bound_ = f;
    ++boundDepth_;
  }
}

const TScPasScript::TBoundFrame* TScPasScript::BoundForChecked(const TCompiledStmt& s, TVariableList* locals) {
  TBoundFrame* f = bound_;
  if (!f || s.BoundGen != f->Gen || f->Broken || f->Locals != locals) return nullptr;
  if (f->SeenTouch != touch_) {
    for (const TBoundFrame::TBinding& b : f->Bindings) {
      if (b.Kind == TBoundFrame::kStdBinding) {
        if (!StdBindingHolds(*b.Op, b.Locals ? b.Locals : locals)) {
          f->Broken = true;
          return nullptr;
        }
        continue;
      }
      if (b.Kind == TBoundFrame::kCallBinding) {
        // The name still the function's, its call site's frame the same.
        const TCallFrame* frame = b.Op->Frame;
        if ((!CallTargetSeen(*b.Op, locals) && !CallTargetHolds(*b.Op, locals)) || !frame ||
            frame->Proc != b.Op->Proc || frame->Result != b.V || frame->InUse) {
          f->Broken = true;
          return nullptr;
        }
        continue;
      }
      const TScVariant* v = BoundOperand(*b.Op, b.Locals ? b.Locals : locals, b.Target);
      if (v != b.V || b.Op->SeenValue != b.Raw || v->VType->Kind != b.Kind) {
        f->Broken = true;
        return nullptr;
      }
    }
    f->SeenTouch = touch_;
  }
  return f;
}

TScVariant* TScPasScript::BoundStore(const TCompiledStmt& s, const TBoundFrame& f) {
  // The Integer or Boolean a bound assignment writes: its variable or
  // field, or the element its path finds when in range, of the kind bound
  // and not read-only (otherwise the way that reports it).
  if (s.BoundIndex < 0) return s.BoundTarget;
  if (s.BoundIndex2 < 0 && s.BoundField < 0) {
    // One index (the shape most met).
    std::int64_t i = 0;
    if (!EvalSteps<false>(f.Steps.data() + s.BoundIndex, f.Steps.data() + s.BoundIndexEnd, i)) return nullptr;
    TScValueList* items = s.BoundTarget->List();
    if (!items || i < 0 || static_cast<std::uint64_t>(i) >= items->size()) return nullptr;
    TScVariant* item = (*items)[static_cast<std::size_t>(i)];
    if (!item || !item->VType || item->VType->Kind != s.BoundKind || (item->Flags & 1)) return nullptr;
    return item;
  }
  const TCompiledOperand& o = compiled_[static_cast<std::size_t>(s.Target)].Operands[0];
  TScVariant* item =
      BoundElement(f, o, s.BoundTarget, s.BoundIndex, s.BoundIndex2, true, LoneIndexVariable(f, s.BoundIndex),
                   s.BoundIndex2 >= 0 ? LoneIndexVariable(f, s.BoundIndex2) : nullptr);
  if (!item) return nullptr;
  return item->VType->Kind == s.BoundKind ? item : nullptr;
}

const TScVariant* TScPasScript::LoneIndexVariable(const TBoundFrame& f, std::int32_t begin) {
  const TBoundStep* p = f.Steps.data() + begin;
  return p->Code == kLoad && p->Src == kFromInteger && p[1].Code == kEnd ? p->V : nullptr;
}

bool TScPasScript::BindIndexSteps(TBoundFrame& f, std::int32_t form, TVariableList* locals, std::int32_t& begin) {
  // As BindStmt binds an expression without calls.
  const std::size_t steps = f.Steps.size();
  std::vector<std::uint8_t> kinds;
  if (form >= 0 && BindExpr(f, compiled_[static_cast<std::size_t>(form)], locals, kinds, 0) && kinds.size() == 1 &&
      kinds[0] == 0 && CallsAfterWhichNothingFails(f.Steps, steps) == 0) {
    FoldLoadedLeftSides(f.Steps, steps);
    begin = static_cast<std::int32_t>(steps);
    f.Steps.push_back({kEnd, kFromStack, 0, nullptr});
    return true;
  }
  f.Steps.resize(steps);
  return false;
}

TScPasScript::TFastCalc TScPasScript::AssignNode(const TCompiledStmt& s, TVariableList* locals) {
  // As RunAssignOrCall's compiled way (AssignCompiled, AssignSelected):
  // a target that is no number, read-only or not found goes the token way.
  if (s.BoundTarget) {
    if (const TBoundFrame* f = BoundFor(s, locals)) {
      if (s.BoundCopy) {
        if (RunBoundCopy(s, *f)) return TFastCalc::Done;
      } else if (const TScVariant* from = s.BoundSource) {
        const char c = static_cast<char>(from->N.u8);
        const std::string_view add =
            from->VType->Kind == vkString ? std::string_view(from->Str) : std::string_view(&c, 1);
        if (add.size() <= kMaxStringBytes) {
          Parser.SetCurrentIndex(s.End);
          return AppendText(s.BoundTarget, add) ? TFastCalc::Done : TFastCalc::Failed;
        }
      } else if (BoundCallsMayRun(s)) {
        if (StackExhausted()) return TFastCalc::Failed;
        std::int64_t v = 0;
        TScVariant* target = nullptr;
        if (EvalBound(s, f->Steps.data() + s.BoundExpr, f->Steps.data() + s.BoundExprEnd, v) &&
            (target = BoundStore(s, *f)) != nullptr) {
          Parser.SetCurrentIndex(compiled_[static_cast<std::size_t>(s.Expr)].EndIndex);
          target->N.i32 = static_cast<std::int32_t>(v);
          return TFastCalc::Done;
        }
        if (Error.ErrorCode != 0) return TFastCalc::Failed;  // a bound call's body ended the run
      }
    }
  } else if (s.BoundReal >= 0) {
    // Real arithmetic bound: the steps end in the store.
    if (const TBoundFrame* f = BoundFor(s, locals)) {
      if (StackExhausted()) return TFastCalc::Failed;
      std::int64_t flag = 0;
      if (RunRealSteps(*f, s, flag)) {
        Parser.SetCurrentIndex(compiled_[static_cast<std::size_t>(s.Expr)].EndIndex);
        return TFastCalc::Done;
      }
    }
  }
  const TCompiledExpr& te = compiled_[static_cast<std::size_t>(s.Target)];
  const TCompiledOperand& o = te.Operands[0];
  TScVariant* target = o.From == TCompiledOperand::Slot ? SlotOperand(o, locals)
                       : IsElementPath(o)                ? PathTarget(o, locals)
                                                         : OperandValue(o, locals);
  if (!target || !target->VType || (target->Flags & 1)) return TFastCalc::NotHandled;
  if (o.From == TCompiledOperand::Slot && (o.SeenValue->Flags & 1)) return TFastCalc::NotHandled;
  if (o.From == TCompiledOperand::Field) {
    const TScVariant* rec = GetVarLink(const_cast<TScVariant*>(o.SeenValue));
    const TScVariant* field = (*rec->List())[static_cast<std::size_t>(o.FieldIndex)];
    if (field->Flags & 1) return TFastCalc::NotHandled;
  }
  const int kind = target->VType->Kind;
  if (kind == vkString && !s.Terms.empty())
    return s.Replace ? RunReplace(s, locals, target) : RunAppend(s, locals, target);
  if (s.Expr < 0) return TFastCalc::NotHandled;
  const TCompiledExpr& e = compiled_[static_cast<std::size_t>(s.Expr)];
  if (e.IntOnly && kind == vkLongInt) {
    if (StackExhausted()) return TFastCalc::Failed;
    std::int64_t v = 0;
    bool isBoolean = false;
    if (EvalIntegers(e, locals, v, isBoolean) && !isBoolean) {
      Parser.SetCurrentIndex(e.EndIndex);
      target->N.i32 = static_cast<std::int32_t>(v);
      return TFastCalc::Done;
    }
  }
  // An element path's target was found before the expression runs: only
  // an expression without calls (which might change the array) is written
  // there from unboxed numbers; calc takes the others, as the walk does.
  if ((o.From != TCompiledOperand::Slot && !(IsElementPath(o) && !e.HasCall)) ||
      !(KindIsInteger(kind) || (kind >= vkReal && kind <= vkExtended) || kind == vkBoolean))
    return TFastCalc::NotHandled;
  if (StackExhausted()) return TFastCalc::Failed;
  if (!e.HasCall) {
    // The numbers unboxed and stored as CalcCompiled stores them; anything
    // EvalNumbers leaves goes CalcCompiled's way of values.
    TNumber number{};
    if (EvalNumbers(e, locals, kind, number)) {
      const bool isInteger = KindIsInteger(number.Kind), isReal = KindIsReal(number.Kind);
      if (KindIsInteger(kind) && isInteger) {
        Parser.SetCurrentIndex(e.EndIndex);
        SetInteger(target, static_cast<std::int32_t>(number.I));
        return TFastCalc::Done;
      }
      if (KindIsReal(kind) && (isInteger || isReal)) {
        Parser.SetCurrentIndex(e.EndIndex);
        SetRealOfKind(target, kind, isInteger ? static_cast<long double>(number.I) : number.R);
        return TFastCalc::Done;
      }
      if (kind == vkBoolean && number.Kind == vkBoolean) {
        Parser.SetCurrentIndex(e.EndIndex);
        target->N.u8 = number.I ? 1 : 0;
        return TFastCalc::Done;
      }
    }
  }
  auto evaluate = [&]() {
    if (e.HasCall) {
      // As CalcCompiled evaluates it, the expression at hand.
      Parser.SetCurrentIndex(e.EndIndex);
      const TFastCalc r = CalcWithCall(e, locals, target);
      if (r != TFastCalc::NotHandled) return r;
    }
    Parser.SetCurrentIndex(te.EndIndex + 1);
    return CalcCompiled(locals, target, CSTI_SemiColon);
  };
  if (o.From == TCompiledOperand::Slot) return evaluate();
  // What is left may run calls while the target waits: an element's is
  // pinned, as the walk pins it.
  const TValuePin pinTarget(target);
  return evaluate();
}

bool TScPasScript::CompileAppend(TCompiledStmt& s, int exprStart, TVariableList* locals, bool replace) {
  // `s := s + term + ...`: each term a text literal, a plain variable,
  // IntToStr(integer expression) or Copy(variable, integer expression,
  // integer expression) of the standard library.
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  const int size = static_cast<int>(tokens.size());
  auto id = [&](int k) { return k >= 0 && k < size ? tokens[static_cast<std::size_t>(k)].Id : std::uint8_t(CSTI_EOF); };
  const TSCToken& name = tokens[static_cast<std::size_t>(s.Start)];
  const TSCToken& again = tokens[static_cast<std::size_t>(exprStart)];
  // replace: `s := term + ...`, the terms' text put in s's place.
  if (!replace && (id(exprStart) != CSTI_Identifier || again.Hash != name.Hash || again.Text != name.Text ||
                   id(exprStart + 1) != CSTI_Plus))
    return false;
  std::vector<TCompiledStmt::TAppendTerm> terms;
  auto intArgument = [&](int k, std::uint8_t close, std::int32_t& form) {
    form = CompileExpr(k, close, locals, 1);
    if (form < 0) return -1;
    const TCompiledExpr& e = compiled_[static_cast<std::size_t>(form)];
    return e.IntOnly && id(e.EndIndex) == close ? e.EndIndex : -1;
  };
  int j = replace ? exprStart : exprStart + 2;
  for (;;) {
    if (terms.size() >= 16) return false;
    TCompiledStmt::TAppendTerm term;
    const std::uint8_t t = id(j);
    if (t == CSTI_String && tokens[static_cast<std::size_t>(j)].Text.size() >= 2) {
      const std::string& text = tokens[static_cast<std::size_t>(j)].Text;
      term.K = TCompiledStmt::TAppendTerm::Text;
      term.Literal = std::string_view(text).substr(1, text.size() - 2);
      ++j;
    } else if (t == CSTI_Identifier && id(j + 1) != CSTI_OpenRound) {
      term.K = TCompiledStmt::TAppendTerm::Variable;
      term.A = CompileExpr(j, CSTI_Plus, locals, 1);
      if (term.A < 0) return false;
      const TCompiledExpr& e = compiled_[static_cast<std::size_t>(term.A)];
      if (e.Operands.size() != 1 || e.Operands[0].From != TCompiledOperand::Slot || e.Operands[0].PrefixCount != 0 ||
          e.EndIndex != j + 1)
        return false;
      ++j;
    } else if (t == CSTI_Identifier) {
      // The first procedure of the name, no variable or type taking it.
      const TSCToken& callee = tokens[static_cast<std::size_t>(j)];
      if ((locals && VM_FindHashed(*locals, callee.Text, callee.Hash) >= 0) ||
          VM_FindHashed(Variables, callee.Text, callee.Hash) >= 0 || !MayBeProcedure(callee.Hash))
        return false;
      if (Types->MayHave(callee.Hash))
        for (const TTypeRec* type : Types->Types())
          if (type->Hash == callee.Hash && type->Ident == callee.Text) return false;
      std::size_t at = 0;
      while (at < Procedures.size() && !(Procedures[at]->Hash == callee.Hash && Procedures[at]->Name == callee.Text))
        ++at;
      if (at == Procedures.size()) return false;
      TProcedure* proc = Procedures[at];
      if (proc->Mode == 0 || proc->Owner != this) return false;
      if (proc->Payload == &kStdIntToStrTag) {
        term.K = TCompiledStmt::TAppendTerm::IntToStr;
        const int close = intArgument(j + 2, CSTI_CloseRound, term.A);
        if (close < 0) return false;
        j = close + 1;
      } else if (proc->Payload == &kStdCopyTag) {
        term.K = TCompiledStmt::TAppendTerm::Copy;
        term.A = CompileExpr(j + 2, CSTI_Comma, locals, 1);
        if (term.A < 0) return false;
        const TCompiledExpr& e = compiled_[static_cast<std::size_t>(term.A)];
        if (e.Operands.size() != 1 || e.Operands[0].From != TCompiledOperand::Slot || e.Operands[0].PrefixCount != 0 ||
            id(e.EndIndex) != CSTI_Comma)
          return false;
        const int second = intArgument(e.EndIndex + 1, CSTI_Comma, term.B);
        if (second < 0) return false;
        const int close = intArgument(second + 1, CSTI_CloseRound, term.C);
        if (close < 0) return false;
        j = close + 1;
      } else {
        return false;
      }
      term.Call.From = TCompiledOperand::Call;
      term.Call.NameToken = static_cast<std::int32_t>(&callee - tokens.data());
      term.Call.Proc = proc;
      term.Call.ProcIndex = at;
      term.Call.ProcEpoch = procEpoch_;
      term.Call.SeenList = nullptr;
      term.Call.SeenLocals = term.Call.SeenGlobals = static_cast<std::size_t>(-1);
    } else {
      return false;
    }
    terms.push_back(std::move(term));
    if (j == s.End) break;
    if (id(j) != CSTI_Plus) return false;
    ++j;
  }
  s.Terms = std::move(terms);
  s.Replace = replace;
  return true;
}

TScPasScript::TFastCalc TScPasScript::RunAppend(const TCompiledStmt& s, TVariableList* locals, TScVariant* target) {
  // What AppendTerms gathers, each term read where it stands; anything out
  // of the ordinary (a term of another kind, a call whose name changed, an
  // argument the integers do not take, the text limit) goes the token way,
  // which reports it. Nothing is changed before the append.
  if (s.Terms.size() == 1 && s.Terms[0].K == TCompiledStmt::TAppendTerm::Text) {
    Parser.SetCurrentIndex(s.End);
    return AppendText(target, s.Terms[0].Literal) ? TFastCalc::Done : TFastCalc::Failed;
  }
  if (s.Terms.size() == 1 && s.Terms[0].K == TCompiledStmt::TAppendTerm::Variable) {
    // One variable, not the target itself: appended straight from it.
    const TScVariant* v = SlotOperand(compiled_[static_cast<std::size_t>(s.Terms[0].A)].Operands[0], locals);
    if (v && v != target && v->VType && (v->VType->Kind == vkString || v->VType->Kind == vkChar)) {
      const char c = static_cast<char>(v->N.u8);
      const std::string_view add = v->VType->Kind == vkString ? std::string_view(v->Str) : std::string_view(&c, 1);
      if (add.size() > kMaxStringBytes) return TFastCalc::NotHandled;
      Parser.SetCurrentIndex(s.End);
      return AppendText(target, add) ? TFastCalc::Done : TFastCalc::Failed;
    }
  }
  // A buffer of its own: the terms run no script code, but this may run
  // inside a function called from a term AppendTerms is gathering.
  std::string& text = appendNodeText_;
  text.clear();
  auto add = [&](std::string_view more) {
    if (text.size() + more.size() > kMaxStringBytes) return false;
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
        if (v->VType->Kind == vkString) {
          if (!add(v->Str)) return TFastCalc::NotHandled;
        } else if (v->VType->Kind == vkChar) {
          const char c = static_cast<char>(v->N.u8);
          if (!add(std::string_view(&c, 1))) return TFastCalc::NotHandled;
        } else {
          return TFastCalc::NotHandled;
        }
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
        // CopyText's rule: from a 1-based index (below 1 taken as 1), at
        // most count bytes, nothing past the end.
        if (index < 1) index = 1;
        std::string_view part;
        if (count > 0 && static_cast<std::size_t>(index) <= v->Str.size())
          part = std::string_view(v->Str).substr(static_cast<std::size_t>(index) - 1, static_cast<std::size_t>(count));
        if (!add(part)) return TFastCalc::NotHandled;
        break;
      }
    }
  }
  Parser.SetCurrentIndex(s.End);
  return AppendText(target, text) ? TFastCalc::Done : TFastCalc::Failed;
}

bool TScPasScript::RunEntered(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals, bool skip) {
  // What RunBegin does before running or skipping the statement.
  const TNesting nesting(*this);
  if (!nesting.Entered) return false;
  if (StackExhausted()) return false;
  if (Parser.CurrentIndex() != s.Start) return RunBeginBody(withList, locals, skip, true);
  if (skip) {
    if (!s.PlainSkip) return RunBeginBody(withList, locals, true, true);
    Parser.SetCurrentIndex(s.End);
    return true;
  }
  return RunNode(s, withList, locals);
}

bool TScPasScript::RunItems(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals, int blockState) {
  // The stack looked at from this frame answers the same for each
  // statement: asked once.
  bool stackSeen = false;
  for (const std::int32_t k : s.Items) {
    if (Error.ErrorCode != 0) return false;
    const TCompiledStmt& c = *stmts_[static_cast<std::size_t>(k)];
    Parser.SetCurrentIndex(c.Start);
    if (c.BoundTarget && !c.BoundSource && c.K == TCompiledStmt::Simple && withList.empty()) {
      // A bound integer assignment run in place: RunNode's and AssignNode's
      // steps in their order (run line, binding held, stack, value), the
      // parser left at its end; anything else goes their way from the run
      // line on.
      if (ExecRunLine()) return false;
      const TBoundFrame* f = BoundFor(c, locals);
      if (f && BoundCallsMayRun(c)) {
        if (!stackSeen) {
          if (StackExhausted()) return false;
          stackSeen = true;
        }
        std::int64_t v = 0;
        TScVariant* target = nullptr;
        if (EvalBound(c, f->Steps.data() + c.BoundExpr, f->Steps.data() + c.BoundExprEnd, v) &&
            (target = c.BoundIndex < 0 ? c.BoundTarget : BoundStore(c, *f)) != nullptr) {
          Parser.SetCurrentIndex(c.End);
          target->N.i32 = static_cast<std::int32_t>(v);
          continue;
        }
        if (Error.ErrorCode != 0) return false;  // a bound call's body ended the run
      }
      if (!RunSimpleAfterRunLine(c, withList, locals)) return false;
      if (Parser.CurrentIndex() != c.End) return RunStatements(withList, locals, blockState);
      continue;
    }
    if (!(c.Entered ? RunEntered(c, withList, locals, false) : RunNode(c, withList, locals))) return false;
    // Somewhere else than expected: the token walk goes on from there.
    if (Parser.CurrentIndex() != c.End) return RunStatements(withList, locals, blockState);
  }
  if (Error.ErrorCode != 0) return false;
  Parser.SetCurrentIndex(blockState == kRepeatBlock ? s.Until : s.End - 1);
  if (blockState != kRepeatBlock) Parser.Next();
  return true;
}

bool TScPasScript::RunLoopBlock(const TCompiledStmt& block, TScValueList& withList, TVariableList* locals,
                                int blockState, bool& stackSeen) {
  // RunEntered's checks, the block's statements run straight; the stack is
  // asked once per loop (from the same frame it answers the same).
  const TNesting nesting(*this);
  if (!nesting.Entered) return false;
  if (!stackSeen) {
    if (StackExhausted()) return false;
    stackSeen = true;
    block.LayerRun = NewLayerRun();  // this loop run's, for the layers inside
  }
  return RunLayerItems(block, withList, locals, blockState, block.LayerRun);
}

std::size_t TScPasScript::InPlaceItems(const TCompiledStmt& s, const TCompiledStmt& block, TVariableList* locals,
                                       const TCompiledStmt** items) {
  const TBoundFrame* f = BoundFor(s, locals);
  if (!f || s.BoundCond < 0 || s.BoundCalls || s.CondExpr < 0 || block.Items.empty() ||
      block.Items.size() > kMaxInPlace)
    return 0;
  std::size_t n = 0;
  for (const std::int32_t k : block.Items) {
    const TCompiledStmt& c = *stmts_[static_cast<std::size_t>(k)];
    if (c.K != TCompiledStmt::Simple || c.BoundGen != f->Gen || !c.BoundTarget || c.BoundSource || c.BoundCalls)
      return 0;
    items[n++] = &c;
  }
  return n;
}

// Inlined into the loops that run it: one call less per pass.
[[gnu::always_inline]] inline bool TScPasScript::RunBlockInPlace(const TCompiledStmt& block,
                                                                 const TCompiledStmt* const* items, std::size_t n,
                                                                 TScValueList& withList, TVariableList* locals,
                                                                 int blockState, bool& stackSeen) {
  // As RunLoopBlock and RunItems: the nesting, the stack asked once per
  // loop, each statement after its run line from its steps while its
  // binding holds, otherwise as RunItems runs it.
  const TNesting nesting(*this);
  if (!nesting.Entered) return false;
  if (!stackSeen) {
    if (StackExhausted()) return false;
    stackSeen = true;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const TCompiledStmt& c = *items[k];
    Parser.MoveTo(c.Start);
    if (ExecRunLine()) return false;
    if (const TBoundFrame* f = BoundFor(c, locals)) {
      std::int64_t v = 0;
      TScVariant* target = nullptr;
      if (EvalSteps<false>(f->Steps.data() + c.BoundExpr, f->Steps.data() + c.BoundExprEnd, v) &&
          (target = c.BoundIndex < 0 ? c.BoundTarget : BoundStore(c, *f)) != nullptr) {
        Parser.MoveTo(c.End);
        target->N.i32 = static_cast<std::int32_t>(v);
        continue;
      }
    }
    if (!RunSimpleAfterRunLine(c, withList, locals)) return false;
    if (Parser.CurrentIndex() != c.End) return RunStatements(withList, locals, blockState);
    if (Error.ErrorCode != 0) return false;
  }
  Parser.MoveTo(blockState == kRepeatBlock ? block.Until : block.End - 1);
  if (blockState != kRepeatBlock) Parser.Next();
  return true;
}

inline bool TScPasScript::ConditionInPlace(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals,
                                           TScVariant*& cond, std::uint8_t stop, bool& value, bool& stackSeen) {
  // Condition's bound way, without calls; anything else goes Condition's
  // way (the steps change nothing, so they may be run again there).
  if (const TBoundFrame* f = BoundFor(s, locals)) {
    if (!stackSeen) {
      if (StackExhausted()) return false;
      stackSeen = true;
    }
    std::int64_t v = 0;
    if (EvalSteps<false>(f->Steps.data() + s.BoundCond, f->Steps.data() + s.BoundCondEnd, v)) {
      Parser.MoveTo(compiled_[static_cast<std::size_t>(s.CondExpr)].EndIndex);
      value = v != 0;
      return true;
    }
  }
  return Condition(s, withList, locals, cond, stop, value, &stackSeen);
}

bool TScPasScript::RunSimpleAfterRunLine(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals) {
  if (s.Target >= 0 && withList.empty()) {
    const TFastCalc r = AssignNode(s, locals);
    if (r != TFastCalc::NotHandled) return r == TFastCalc::Done;
    Parser.SetCurrentIndex(s.Start);
  }
  if (s.ProcCall && withList.empty()) {
    // As RunAssignOrCall's call and DoProc: the parser left after the
    // closing bracket.
    const TFastCalc r = CallStatement(s.CallOp, locals);
    if (r == TFastCalc::Done) {
      Parser.SetCurrentIndex(s.End);
      return true;
    }
    if (r == TFastCalc::Failed) return false;
    Parser.SetCurrentIndex(s.Start);
  }
  if (!RunAssignOrCall(withList, locals)) return false;
  if (!StatementEnds(Parser.CurrTokenID())) {
    RunError(this, 5);  // the next statement follows without a semicolon
    return false;
  }
  return true;
}

bool TScPasScript::RunCaseNode(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals) {
  // As RunCase: the selector an Integer (bound in a loop, otherwise
  // EvalIntegers; it changes nothing, so anything else evaluates it again
  // from the tokens), each arm's run line at its first label, the labels
  // compared, each arm's statement run or skipped as RunBody does.
  const TCompiledExpr& e = compiled_[static_cast<std::size_t>(s.CondExpr)];
  std::int64_t v = 0;
  bool have = false;
  if (s.BoundCond >= 0)
    if (const TBoundFrame* f = BoundFor(s, locals)) {
      if (StackExhausted()) return false;
      have = EvalSteps<false>(f->Steps.data() + s.BoundCond, f->Steps.data() + s.BoundCondEnd, v);
    }
  if (!have && e.IntOnly) {
    if (StackExhausted()) return false;
    bool isBoolean = false;
    have = EvalIntegers(e, locals, v, isBoolean) && !isBoolean;
  }
  if (!have) {
    Parser.SetCurrentIndex(s.Start);
    return RunCaseTokens(withList, locals);
  }
  bool matched = false;
  // RunEntered's nesting and stack checks found to pass for one arm pass
  // for the others (the same depth, the same frame).
  bool entered = false;
  for (const TCompiledStmt::TCaseArm& arm : s.Arms) {
    Parser.MoveTo(arm.LabelAt);
    if (ExecRunLine()) return false;
    bool branch = false;
    for (const std::int32_t label : arm.Values) branch = branch || label == v;
    const bool run = branch && !matched;
    const TCompiledStmt& body = *stmts_[static_cast<std::size_t>(arm.Body)];
    Parser.SetCurrentIndex(body.Start);
    if (!run && body.PlainSkip) {
      // RunEntered's skip: its checks (once), the parser moved past it.
      if (!entered) {
        const TNesting nesting(*this);
        if (!nesting.Entered || StackExhausted()) return false;
        entered = true;
      }
      Parser.MoveTo(body.End);
    } else if (run && body.K == TCompiledStmt::Simple && body.BoundTarget && !body.BoundSource && withList.empty()) {
      // A bound assignment as RunItems runs it in place.
      const TNesting nesting(*this);
      if (!nesting.Entered || (!entered && StackExhausted())) return false;
      entered = true;
      if (ExecRunLine()) return false;
      bool done = false;
      const TBoundFrame* f = BoundFor(body, locals);
      if (f && BoundCallsMayRun(body)) {
        std::int64_t x = 0;
        TScVariant* target = nullptr;
        if (EvalBound(body, f->Steps.data() + body.BoundExpr, f->Steps.data() + body.BoundExprEnd, x) &&
            (target = body.BoundIndex < 0 ? body.BoundTarget : BoundStore(body, *f)) != nullptr) {
          Parser.SetCurrentIndex(body.End);
          target->N.i32 = static_cast<std::int32_t>(x);
          done = true;
        } else if (Error.ErrorCode != 0) {
          return false;  // a bound call's body ended the run
        }
      }
      if (!done && !RunSimpleAfterRunLine(body, withList, locals)) return false;
    } else {
      if (!RunEntered(body, withList, locals, !run)) return false;
      entered = true;
    }
    if (branch) matched = true;
    if (Parser.CurrentIndex() != body.End) {
      // Somewhere else than expected: the walk's arms go on from there.
      if (run && (Parser.CurrTokenID() == CSTII_break || Parser.CurrTokenID() == CSTII_Continue)) return true;
      if (Parser.CurrTokenID() == CSTI_SemiColon) Parser.Next();
      ReleaseValue sel;
      sel.v = NewValue(tLongInt);
      SetInteger(sel.v, static_cast<std::int32_t>(v));
      return RunCaseArms(withList, locals, sel.v, matched);
    }
    if (Parser.CurrTokenID() == CSTI_SemiColon) Parser.Next();
  }
  if (s.Else >= 0) {
    Parser.SetCurrentIndex(s.ElseBody);
    if (!RunIfPart(*stmts_[static_cast<std::size_t>(s.Else)], withList, locals, matched)) return false;
    if (Parser.CurrTokenID() == CSTI_SemiColon) Parser.Next();
    if (Parser.CurrTokenID() != CSTII_end) {
      RunError(this, 26);
      return false;
    }
  }
  Parser.SetCurrentIndex(s.End);
  return true;
}

bool TScPasScript::RunNode(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals) {
  switch (s.K) {
    case TCompiledStmt::Case: return RunCaseNode(s, withList, locals);
    case TCompiledStmt::Walk:
      Parser.SetCurrentIndex(s.Start);
      return RunBeginBody(withList, locals, false, true);
    case TCompiledStmt::Simple:
      Parser.SetCurrentIndex(s.Start);
      if (ExecRunLine()) return false;
      return RunSimpleAfterRunLine(s, withList, locals);
    case TCompiledStmt::Block:
      return RunItems(s, withList, locals, kCompoundBlock);
    case TCompiledStmt::If: return RunIfNode(s, withList, locals);
    case TCompiledStmt::While: {
      // As RunWhile.
      ReleaseValue cond;
      bool value = false;
      // Each pass asks the stack from the same frames: once is enough.
      bool blockStackSeen = false, condStackSeen = false;
      if (!Condition(s, withList, locals, cond.v, CSTII_do, value, &condStackSeen)) return false;
      if (Parser.CurrTokenID() != CSTII_do) {
        RunError(this, 24);
        return false;
      }
      const TCompiledStmt& body = *stmts_[static_cast<std::size_t>(s.Then)];
      TBoundScope scope{bound_, boundDepth_, bound_};
      const TCompiledStmt* inPlace[kMaxInPlace];
      std::size_t inPlaceCount = 0;  // bound: the block's statements run in place
      std::uint64_t layerRun = 0;    // a body of another kind: its layers' loop run
      if (value && withList.empty() && KeptLoop(s, locals)) {
        EnterBound(scope, s, locals);
        if (body.K == TCompiledStmt::Block) inPlaceCount = InPlaceItems(s, body, locals, inPlace);
      }
      bool flatTried = false;
      while (value) {
        if (scope.tried && !flatTried && !inPlaceCount && withList.empty()) {
          // Bound, its block not run in place: the rest of the loop as one
          // list of steps, if it makes one.
          flatTried = true;
          if (const std::shared_ptr<const TFlatProgram> flat = FlatFor(s, locals, true)) {
            bool stackSeen = false;
            return RunFlat(*flat, withList, locals, stackSeen);
          }
        }
        Parser.MoveTo(body.Start);
        if (ExecRunLine()) return false;
        if (inPlaceCount) {
          if (!RunBlockInPlace(body, inPlace, inPlaceCount, withList, locals, kCompoundBlock, blockStackSeen))
            return false;
          if (!ConditionInPlace(s, withList, locals, cond.v, CSTII_do, value, condStackSeen)) return false;
          continue;
        }
        if (body.K == TCompiledStmt::Block) {
          if (!RunLoopBlock(body, withList, locals, kCompoundBlock, blockStackSeen)) return false;
        } else {
          if (!layerRun) layerRun = NewLayerRun();
          if (!RunLayer(body, withList, locals, false, layerRun)) return false;
        }
        if (!scope.tried && withList.empty()) {
          EnterBound(scope, s, locals);
          if (body.K == TCompiledStmt::Block) inPlaceCount = InPlaceItems(s, body, locals, inPlace);
        }
        if (!(s.BoundCond >= 0 && !s.BoundCalls && s.CondExpr >= 0
                  ? ConditionInPlace(s, withList, locals, cond.v, CSTII_do, value, condStackSeen)
                  : Condition(s, withList, locals, cond.v, CSTII_do, value, &condStackSeen)))
          return false;
      }
      Parser.SetCurrentIndex(body.Start);
      return RunEntered(body, withList, locals, true);
    }
    case TCompiledStmt::Repeat: {
      // As RunRepeat, its block as RunBegin runs it.
      ReleaseValue cond;
      TBoundScope scope{bound_, boundDepth_, bound_};
      // Each pass asks the stack from the same frames: once is enough.
      bool blockStackSeen = false, condStackSeen = false;
      const TCompiledStmt* inPlace[kMaxInPlace];
      std::size_t inPlaceCount = 0;  // bound: the block's statements run in place
      for (bool first = true;; first = false) {
        if ((!first || KeptLoop(s, locals)) && !scope.tried && withList.empty()) {
          EnterBound(scope, s, locals);
          inPlaceCount = InPlaceItems(s, s, locals, inPlace);
        }
        Parser.MoveTo(s.Start);
        if (ExecRunLine()) return false;
        if (!(inPlaceCount ? RunBlockInPlace(s, inPlace, inPlaceCount, withList, locals, kRepeatBlock, blockStackSeen)
                           : RunLoopBlock(s, withList, locals, kRepeatBlock, blockStackSeen)))
          return false;
        if (Parser.CurrTokenID() != CSTII_until) {
          RunError(this, 33);
          return false;
        }
        bool value = false;
        if (Parser.CurrentIndex() != s.Until) {  // the walk found another until
          Parser.Next();
          if (!cond.v) cond.v = NewValue(tBoolean);
          if (!calc(withList, locals, cond.v, CSTI_SemiColon)) return false;
          if (GetBoolean(cond.v)) return true;
          continue;
        }
        if (!(inPlaceCount ? ConditionInPlace(s, withList, locals, cond.v, CSTI_SemiColon, value, condStackSeen)
                           : Condition(s, withList, locals, cond.v, CSTI_SemiColon, value, &condStackSeen)))
          return false;
        if (value) return true;
      }
    }
  }
  return false;
}

}  // namespace qz::script
