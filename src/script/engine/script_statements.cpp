// Statements, executed or skipped straight from the token list.
#include "script/engine/script_engine.h"
#include "script/engine/script_pinned_values.h"
#include "script/engine/script_syntax.h"

namespace qz::script {

namespace {

enum class Block { Repeat, Protected, Compound, Single };

// The values of a `with`: references, each of the statement's own records
// holding a pin on it (its Ref2).
struct WithListOwner {
  TScValueList list;
  ~WithListOwner() {
    bool pinned = false;
    for (TScVariant* v : list) {
      if (KindOf(v) == vkVarRef && v->Ref2) {
        UnpinValueKeeping(static_cast<TScVariant*>(v->Ref2));
        v->Ref2 = nullptr;
        pinned = true;
      }
      DestroyCajVariant(v);
    }
    if (pinned) SettleSetAsideValues();
  }
};

}  // namespace

bool TScPasScript::RunBegin(TScValueList& withList, TVariableList* locals, bool skip, bool body) {
  const TNesting nesting(*this);
  if (!nesting.Entered) return false;
  if (StackExhausted()) return false;
  if (!skip && withList.empty() && Parser.CurrTokenID() == CSTII_begin)
    if (const TCompiledStmt* s = CompiledStatement(locals)) return RunNode(*s, withList, locals);
  return RunBeginBody(withList, locals, skip, body);
}

bool TScPasScript::SkipBlock() {
  int depth = 1;
  Parser.Next();
  for (;;) {
    const std::uint8_t t = Parser.CurrTokenID();
    if (t == CSTI_EOF) {
      RunError(this, 8);
      return false;
    }
    if (OpensBlock(t)) ++depth;
    else if (t == CSTII_end || t == CSTII_until) --depth;
    Parser.Next();
    if (depth == 0) return true;
  }
}

bool TScPasScript::SkipStatement() {
  int ifs = 1;
  for (;;) {
    const std::uint8_t t = Parser.CurrTokenID();
    switch (t) {
      case CSTI_EOF:
        RunError(this, 8);
        return false;
      case CSTI_SemiColon:
      case CSTII_end:
      case CSTII_until:
        return true;
      case CSTII_if:
        ++ifs;
        Parser.Next();
        break;
      case CSTII_else:
        if (--ifs == 0) return true;
        Parser.Next();
        break;
      default:
        if (OpensBlock(t)) {
          if (ExecRunLine()) return true;  // stays recorded; the run ends at the next statement
          if (!SkipBlock()) return false;
        } else {
          Parser.Next();
        }
        break;
    }
  }
}

bool TScPasScript::RunBeginBody(TScValueList& withList, TVariableList* locals, bool skip, bool body) {
  // A statement skipped runs nothing (a hook its run lines call says
  // itself what it may have changed): the bound loops' slots stay as they
  // are. One that runs goes the token way (RunStatements).
  const std::uint8_t start = Parser.CurrTokenID();
  Block state = Block::Single;
  if (body && (start == CSTII_repeat || start == CSTII_Try)) {
    // A whole repeat or try statement standing as the body: it runs (or is
    // skipped) with its until condition or its except or finally part.
    if (skip) return SkipStatement();
  } else if (start == CSTII_repeat) state = Block::Repeat;
  else if (start == CSTII_Try) state = Block::Protected;
  else if (start == CSTII_begin || start == CSTII_Except || start == CSTII_Finally) state = Block::Compound;

  if (skip) {
    if (OpensBlock(start) || start == CSTII_Except || start == CSTII_Finally) return SkipBlock();
    return SkipStatement();
  }
  if (state != Block::Single) Parser.Next();
  return RunStatements(withList, locals, static_cast<int>(state));
}

bool TScPasScript::RunStatements(TScValueList& withList, TVariableList* locals, int blockState) {
  Touched();
  static_assert(static_cast<int>(Block::Repeat) == kRepeatBlock && static_cast<int>(Block::Compound) == kCompoundBlock &&
                static_cast<int>(Block::Single) == kSingleStatement);
  const Block state = static_cast<Block>(blockState);
  for (;;) {
    if (Error.ErrorCode != 0) return false;  // a code left by a hook while skipping
    const std::uint8_t t = Parser.CurrTokenID();
    switch (t) {
      case CSTI_EOF:
        RunError(this, 8);
        return false;
      case CSTI_SemiColon:
        if (state == Block::Single) return true;
        Parser.Next();
        break;
      case CSTI_Identifier:
      case CSTI_OpenRound:
      case CSTII_inherited:
        if (ExecRunLine()) return false;
        if (!RunAssignOrCall(withList, locals)) return false;
        if (!StatementEnds(Parser.CurrTokenID())) {
          RunError(this, 5);  // the next statement follows without a semicolon
          return false;
        }
        break;
      case CSTII_begin:
        if (!RunBegin(withList, locals, false)) return false;
        break;
      case CSTII_if:
        if (!RunIf(withList, locals)) return false;
        break;
      case CSTII_case:
        if (!RunCase(withList, locals)) return false;
        break;
      case CSTII_for:
        if (!RunFor(withList, locals)) return false;
        break;
      case CSTII_while:
        if (!RunWhile(withList, locals)) return false;
        break;
      case CSTII_repeat:
        if (!RunRepeat(withList, locals)) return false;
        break;
      case CSTII_with:
        if (!RunWith(withList, locals)) return false;
        break;
      case CSTII_Try:
        if (!RunTry(withList, locals)) return false;
        break;
      case CSTII_exit:
        if (Parser.PeekTokenID() == CSTI_OpenRound) {
          // Exit(value): the function's result is set, then it is left. A
          // procedure or the main program has no result to set.
          if (ExecRunLine()) return false;
          const int ri = locals ? VM_Find(*locals, "RESULT") : -1;
          Parser.Next();
          if (ri < 0) {
            RunError(this, 22);
            return false;
          }
          if (!calc(withList, locals, VM_Get(*locals, ri), CSTI_SemiColon)) return false;
        }
        RunError(this, kErrExit);
        return false;
      case CSTII_break:
      case CSTII_Continue:
        return true;
      case CSTII_else:
        if (state == Block::Single) return true;
        RunError(this, 12);
        return false;
      case CSTII_end:
        switch (state) {
          case Block::Compound:
            Parser.Next();
            return true;
          case Block::Single:
            return true;
          case Block::Protected:
            RunError(this, 44);
            return false;
          case Block::Repeat:
            RunError(this, 33);
            return false;
        }
        return false;
      case CSTII_until:
        if (state == Block::Repeat || state == Block::Single) return true;
        RunError(this, state == Block::Protected ? 44 : 26);
        return false;
      case CSTII_Except:
      case CSTII_Finally:
        if (state == Block::Protected) return true;
        RunError(this, state == Block::Repeat ? 33 : 26);
        return false;
      default:
        RunError(this, 12);
        return false;
    }
  }
}

// True when the expression from the parser's token to the end of the
// statement is a chain of additions at its top level (operators that bind
// tighter may stand inside its terms), so that `x + rest` equals appending
// `rest` evaluated by itself.
static bool AdditionsOnly(const TScPascalParser& p) {
  const std::vector<TSCToken>& tokens = p.Tokens();
  int depth = 0;
  for (std::size_t i = static_cast<std::size_t>(p.CurrentIndex()); i < tokens.size(); ++i) {
    switch (tokens[i].Id) {
      case CSTI_OpenRound:
      case CSTI_OpenBlock: ++depth; break;
      case CSTI_CloseRound:
      case CSTI_CloseBlock:
        if (--depth < 0) return false;
        break;
      case CSTI_SemiColon:
      case CSTII_end:
      case CSTII_else:
      case CSTII_until:
      case CSTII_Except:
      case CSTII_Finally:
      case CSTI_EOF: return depth == 0;
      case CSTI_Minus:
      case CSTII_or:
      case CSTII_xor:
      case CSTI_Equal:
      case CSTI_NotEqual:
      case CSTI_Less:
      case CSTI_Greater:
      case CSTI_LessEqual:
      case CSTI_GreaterEqual:
      case CSTII_Is:
      case CSTII_As:
      case CSTII_in:
        if (depth == 0) return false;
        break;
      default: break;
    }
  }
  return depth == 0;
}

// The end of `a + b + ...` from the parser's token when each term is one
// operand: a name with its selectors, calls and indexes, a run of text
// literals, a number or a bracket; -1 for anything else (an operator other
// than '+' outside brackets, a prefix, an empty term).
static int OneOperandTerms(const TScPascalParser& p) {
  const std::vector<TSCToken>& tokens = p.Tokens();
  const std::size_t size = tokens.size();
  std::size_t i = static_cast<std::size_t>(p.CurrentIndex());
  auto skipBracket = [&](std::uint8_t open, std::uint8_t close) {
    int depth = 0;
    for (; i < size; ++i) {
      const std::uint8_t t = tokens[i].Id;
      if (t == CSTI_EOF) return false;
      if (t == CSTI_OpenRound || t == CSTI_OpenBlock) ++depth;
      else if (t == CSTI_CloseRound || t == CSTI_CloseBlock) {
        if (--depth == 0) {
          if (t != close) return false;
          ++i;
          return true;
        }
      }
    }
    (void)open;
    return false;
  };
  for (;;) {
    if (i >= size) return -1;
    const std::uint8_t t = tokens[i].Id;
    if (t == CSTI_Identifier) {
      ++i;
      bool afterBracket = false;
      for (;;) {
        const std::uint8_t s = i < size ? tokens[i].Id : std::uint8_t(CSTI_EOF);
        if (s == CSTI_Period) {
          if (i + 1 >= size || tokens[i + 1].Id != CSTI_Identifier) return -1;
          i += 2;
          afterBracket = false;
        } else if (s == CSTI_OpenRound) {
          // A bracket after a call's or an index's bracket (`Chr(97)(97)`)
          // ends calc's operand there; left to calc, which tells it.
          if (afterBracket || !skipBracket(CSTI_OpenRound, CSTI_CloseRound)) return -1;
          afterBracket = true;
        } else if (s == CSTI_OpenBlock) {
          if (!skipBracket(CSTI_OpenBlock, CSTI_CloseBlock)) return -1;
          afterBracket = true;
        } else {
          break;
        }
      }
    } else if (t == CSTI_String || t == CSTI_Char) {
      while (i < size && (tokens[i].Id == CSTI_String || tokens[i].Id == CSTI_Char)) ++i;
    } else if (t == CSTI_Integer || t == CSTI_HexInt || t == CSTI_Real) {
      ++i;
    } else if (t == CSTI_OpenRound) {
      if (!skipBracket(CSTI_OpenRound, CSTI_CloseRound)) return -1;
    } else {
      return -1;
    }
    const std::uint8_t after = i < size ? tokens[i].Id : std::uint8_t(CSTI_EOF);
    if (after == CSTI_Plus) {
      ++i;
      continue;
    }
    if (StatementEnds(after) && after != CSTI_EOF) return static_cast<int>(i);
    return -1;
  }
}

bool TScPasScript::AppendTerms(TScValueList& withList, TVariableList* locals, TScVariant* target, int end) {
  // calc would read every term and then add them left to right; texts and
  // characters join, anything else is a type mismatch where the expression
  // ends. Here each term's text joins appendText_ as it is read: a plain
  // string or character variable and a text literal without a value made
  // for them, any other term through calc.
  const std::vector<TSCToken>& tokens = Parser.Tokens();
  // A term read through calc may call a function whose own statements
  // gather their terms here too: the text gathered so far is taken out of
  // the engine's buffer while the terms are read (its storage given back
  // after).
  struct TakenBuffer {
    std::string& Kept;
    std::string Text;
    explicit TakenBuffer(std::string& kept) : Kept(kept), Text(std::move(kept)) { Text.clear(); }
    ~TakenBuffer() {
      if (Text.capacity() > Kept.capacity()) Kept = std::move(Text);
    }
  } taken(appendText_);
  std::string& text = taken.Text;
  // The first fault of the additions, as calc would meet it adding left to
  // right after reading every term: a term that is no text, or a text past
  // the limit. Both are recorded where the expression ends.
  enum class Fault { None, Mismatch, Limit } fault = Fault::None;
  auto add = [&](std::string_view more) {
    if (fault != Fault::None) return;
    if (text.size() + more.size() > kMaxStringBytes) fault = Fault::Limit;
    else text.append(more);
  };
  for (;;) {
    const int at = Parser.CurrentIndex();
    const TSCToken& first = tokens[static_cast<std::size_t>(at)];
    const std::uint8_t next = tokens[static_cast<std::size_t>(at) + 1].Id;
    bool done = false;
    if (first.Id == CSTI_String && first.Text.size() >= 2 && (next == CSTI_Plus || at + 1 == end)) {
      add(std::string_view(first.Text).substr(1, first.Text.size() - 2));
      Parser.SetCurrentIndex(at + 1);
      done = true;
    } else if (first.Id == CSTI_Identifier && withList.empty() && (next == CSTI_Plus || at + 1 == end)) {
      const TScVariant* v = PlainSlotValue(locals, at);
      if (v && v->VType && (v->VType->Kind == vkString || v->VType->Kind == vkChar)) {
        const char c = static_cast<char>(v->N.u8);
        add(v->VType->Kind == vkString ? std::string_view(v->Str) : std::string_view(&c, 1));
        Parser.SetCurrentIndex(at + 1);
        done = true;
      }
    }
    if (!done) {
      TScVariant* term = NewValue(tVar);
      const bool ok = calc(withList, locals, term, CSTI_Plus);
      const TScVariant* t = ok ? GetVarLink(term) : nullptr;
      const int k = t ? KindOf(t) : 0;
      if (ok && k == vkString) {
        add(t->Str);
      } else if (ok && k == vkChar) {
        const char c = static_cast<char>(t->N.u8);
        add(std::string_view(&c, 1));
      } else if (ok && fault == Fault::None) {
        fault = Fault::Mismatch;
      }
      DestroyCajVariant(term);
      if (!ok) return false;
    }
    if (Parser.CurrentIndex() == end) break;
    if (Parser.CurrTokenID() != CSTI_Plus) {  // the terms were measured: not met
      RunError(this, 15);
      return false;
    }
    Parser.Next();
  }
  if (fault == Fault::Mismatch) {
    RunError(this, 14);
    return false;
  }
  if (fault == Fault::Limit) {
    LimitReached(false);
    return false;
  }
  return AppendText(target, text);
}

bool TScPasScript::RunAssignOrCall(TScValueList& withList, TVariableList* locals) {
  Touched();
  if (withList.empty()) {
    const TFastCalc fast = AssignCompiled(locals);
    if (fast != TFastCalc::NotHandled) return fast == TFastCalc::Done;
  }
  TScVariant* v = nullptr;
  const int nameIndex = Parser.CurrentIndex();
  const TIdResult r = GetIdentifier(withList, locals, TIdMode::Read, v);
  if (r == TIdResult::Failed) return false;
  if (r == TIdResult::New) {
    DestroyCajVariant(v);
    return true;
  }
  TScVariant* target = GetVarLink(v);
  if ((v->Flags & 1) || (target->Flags & 1)) {
    RunError(this, 18);
    return false;
  }
  if (Parser.CurrTokenID() != CSTI_Assignment) {
    RunError(this, 13);
    return false;
  }
  Parser.Next();
  // The target is found before the right side runs: pinned, so that a
  // call there removing it (an element) leaves it to be written.
  const TValuePin pinTarget(target);
  if (KindOf(target) == vkPropertyRef) {
    TScVariant* tmp = NewValue(tVar);
    bool ok = calc(withList, locals, tmp, CSTI_SemiColon) && SetProperty(target, tmp);
    DestroyCajVariant(tmp);
    return ok;
  }
  // `s := s + ...` with a plain string variable: the rest is appended to s
  // where it is, instead of building a copy of s and copying it back (which
  // made a loop of appends quadratic).
  if (KindOf(target) == vkString && Parser.CurrentIndex() == nameIndex + 2 &&
      Parser.CurrTokenID() == CSTI_Identifier && Parser.PeekTokenID() == CSTI_Plus) {
    const std::vector<TSCToken>& tokens = Parser.Tokens();
    const TSCToken& name = tokens[static_cast<std::size_t>(nameIndex)];
    const TSCToken& again = tokens[static_cast<std::size_t>(Parser.CurrentIndex())];
    if (name.Hash == again.Hash && name.Text == again.Text) {  // identifiers are upper case
      const int start = Parser.CurrentIndex();
      // `s := s + 'text'`: the literal's text is appended as it stands,
      // without a value made for it.
      const std::size_t literal = static_cast<std::size_t>(start) + 2;
      if (literal + 1 < tokens.size() && tokens[literal].Id == CSTI_String && tokens[literal].Text.size() >= 2 &&
          StatementEnds(tokens[literal + 1].Id)) {
        const std::string& t = tokens[literal].Text;
        Parser.SetCurrentIndex(static_cast<int>(literal) + 1);
        return AppendText(target, std::string_view(t).substr(1, t.size() - 2));
      }
      Parser.Next();
      Parser.Next();
      const int end = CompileExpressions ? OneOperandTerms(Parser) : -1;
      if (end > 0) return AppendTerms(withList, locals, target, end);
      TScVariant* rest = NewValue(tString);
      struct Release {
        TScVariant* v;
        ~Release() { DestroyCajVariant(v); }
      } releaseRest{rest};
      if (AdditionsOnly(Parser) && calc(withList, locals, rest, CSTI_SemiColon)) {
        return Perform(target, rest, PtPlus);
      }
      if (Error.ErrorCode != 0) return false;
      // Something else than a chain of additions: evaluate it as written.
      Parser.SetCurrentIndex(start);
    }
  }
  return calc(withList, locals, target, CSTI_SemiColon);
}

bool TScPasScript::RunIf(TScValueList& withList, TVariableList* locals) {
  if (withList.empty())
    if (const TCompiledStmt* s = CompiledStatement(locals)) return RunNode(*s, withList, locals);
  if (ExecRunLine()) return false;
  Parser.Next();
  TScVariant* cond = NewValue(tBoolean);
  if (!calc(withList, locals, cond, CSTII_then)) {
    DestroyCajVariant(cond);
    return false;
  }
  const bool value = GetBoolean(cond);
  DestroyCajVariant(cond);
  if (Parser.CurrTokenID() != CSTII_then) {
    RunError(this, 20);
    return false;
  }
  Parser.Next();
  if (value) {
    if (!RunBody(withList, locals, false)) return false;
    if (Parser.CurrTokenID() == CSTII_else) {
      if (ExecRunLine()) return false;
      Parser.Next();
      if (!RunBody(withList, locals, true)) return false;
    }
    return true;
  }
  if (!RunBody(withList, locals, true)) return false;
  if (Parser.CurrTokenID() == CSTII_else) {
    Parser.Next();
    if (ExecRunLine()) return false;
    if (!RunBody(withList, locals, false)) return false;
  }
  return true;
}

bool TScPasScript::RunCase(TScValueList& withList, TVariableList* locals) {
  if (withList.empty())
    if (const TCompiledStmt* s = CompiledStatement(locals)) return RunNode(*s, withList, locals);
  return RunCaseTokens(withList, locals);
}

bool TScPasScript::RunCaseTokens(TScValueList& withList, TVariableList* locals) {
  Parser.Next();
  TScVariant* sel = NewValue(tVar);
  struct Release {
    TScVariant* v;
    ~Release() { DestroyCajVariant(v); }
  } releaseSel{sel};
  if (!calc(withList, locals, sel, CSTII_of)) return false;
  if (Parser.CurrTokenID() != CSTII_of) {
    RunError(this, 25);
    return false;
  }
  Parser.Next();
  return RunCaseArms(withList, locals, sel, false);
}

bool TScPasScript::RunCaseArms(TScValueList& withList, TVariableList* locals, TScVariant* sel, bool matched) {
  for (;;) {
    const std::uint8_t t = Parser.CurrTokenID();
    if (t == CSTII_end) {
      Parser.Next();
      return true;
    }
    if (t == CSTI_EOF) {
      RunError(this, 8);
      return false;
    }
    if (t == CSTII_else) {
      Parser.Next();
      if (!RunBody(withList, locals, matched)) return false;
      if (Parser.CurrTokenID() == CSTI_SemiColon) Parser.Next();
      if (Parser.CurrTokenID() != CSTII_end) {
        RunError(this, 26);
        return false;
      }
      Parser.Next();
      return true;
    }
    if (ExecRunLine()) return false;
    bool branch = false;
    for (bool first = true;; first = false) {
      if (!first) Parser.Next();
      TScVariant* label = NewValue(GetVarLink(sel)->VType);
      if (!calc(withList, locals, label, CSTI_Colon) || !Perform(label, sel, PtEqual)) {
        DestroyCajVariant(label);
        return false;
      }
      branch = branch || GetBoolean(label);
      DestroyCajVariant(label);
      if (Parser.CurrTokenID() != CSTI_Comma) break;
    }
    if (Parser.CurrTokenID() != CSTI_Colon) {
      RunError(this, 9);
      return false;
    }
    Parser.Next();
    const bool run = branch && !matched;
    if (!RunBody(withList, locals, !run)) return false;
    if (branch) matched = true;
    if (run && (Parser.CurrTokenID() == CSTII_break || Parser.CurrTokenID() == CSTII_Continue)) return true;
    if (Parser.CurrTokenID() == CSTI_SemiColon) Parser.Next();
  }
}

bool TScPasScript::RunFor(TScValueList& withList, TVariableList* locals) {
  Parser.Next();
  if (Parser.CurrTokenID() != CSTI_Identifier) {
    RunError(this, 4);
    return false;
  }
  const std::string name = Parser.GetToken();
  TScVariant* var = nullptr;
  if (locals) var = VM_Get(*locals, VM_FindHashed(*locals, name, Parser.GetTokenHash()));
  if (!var) var = VM_Get(Variables, VM_FindHashed(Variables, name, Parser.GetTokenHash()));
  if (!var) {
    RunError2(this, 3, name);
    return false;
  }
  var = GetVarLink(var);
  if (var->Flags & 1) {
    RunError(this, 18);
    return false;
  }
  if (!KindIsInteger(KindOf(var))) {
    RunError(this, 31);
    return false;
  }
  Parser.Next();
  if (Parser.CurrTokenID() != CSTI_Assignment) {
    RunError(this, 13);
    return false;
  }
  Parser.Next();
  if (!calc(withList, locals, var, CSTII_to)) return false;
  const std::int64_t from = GetInteger(var);
  const std::uint8_t dir = Parser.CurrTokenID();
  if (dir != CSTII_to && dir != CSTII_downto) {
    RunError(this, 23);
    return false;
  }
  Parser.Next();
  if (!calc(withList, locals, var, CSTII_do)) return false;
  const std::int64_t to = GetInteger(var);
  if (Parser.CurrTokenID() != CSTII_do) {
    RunError(this, 24);
    return false;
  }
  Parser.Next();
  const int body = Parser.CurrentIndex();
  var->Flags |= 1;
  bool ok = true;
  const std::int64_t step = dir == CSTII_to ? 1 : -1;
  // A body that is one assignment runs without the block around it: what
  // RunBegin would do for it is done here (its run line, the statement,
  // and the tokens that may end a single statement).
  const bool oneAssignment = Parser.CurrTokenID() == CSTI_Identifier && Parser.PeekTokenID() == CSTI_Assignment;
  TIntegerStep plan;
  int stepState = 0;  // 1: `plan` runs the body
  TBoundScope scope{bound_, boundDepth_, bound_};  // the body bound after its first pass
  const TCompiledStmt* simple = nullptr;  // the body's compiled form, found once
  bool simpleFound = false;
  // The body's bound Integer assignment run in place (looked at once, when
  // first bound).
  bool inPlaceTried = false, inPlace = false, stackSeen = false;
  const TCompiledStmt* block = nullptr;  // a begin block body's compiled form, found once
  bool blockFound = false, blockStackSeen = false;
  std::shared_ptr<const TFlatProgram> flat;  // the bound body as one list of steps
  bool flatTried = false;
  bool siteLoopTried = false;  // the main program's assignment with calls as a loop of its own
  if ((step > 0 && to >= from) || (step < 0 && from >= to)) {
    for (std::int64_t i = from;; i += step) {
      // The pass and the one statement of its body count as two steps; the
      // checks and the host's hook run once for both.
      const bool single = oneAssignment && BeginNesting < MaxBeginNesting && Error.ErrorCode == 0;
      if (single) ++steps_;
      if (ExecRunLine()) {
        ok = false;
        break;
      }
      SetIntegerInPlace(var, static_cast<std::int32_t>(i));  // var is linked above
      if (single) {
        if (stepState == 1) {
          const TFastCalc r = RunIntegerStep(plan);
          if (r == TFastCalc::Failed) {
            ok = false;
            break;
          }
          if (r == TFastCalc::Done) {
            Parser.SetCurrentIndex(body);
            if (i == to) break;
            continue;
          }
          stepState = 0;  // made afresh after this pass
        }
        // The first pass goes the token way (it finds the slots the
        // integer step is made from), the others from the compiled form;
        // a body compiled by an earlier run of the loop (an inner loop's)
        // runs from it from the first pass.
        const bool compiledBefore = stepState == 0 && !simpleFound && withList.empty() &&
                                    stmtCache_.size() == Parser.Tokens().size() &&
                                    stmtCache_[static_cast<std::size_t>(body)] > 0;
        if (!simpleFound && withList.empty() && (stepState != 0 || compiledBefore)) {
          simple = CompiledSimple(locals);
          simpleFound = true;
        }
        const TCompiledStmt* node =
            (stepState != 0 || compiledBefore) && simple && simple->Target >= 0 ? simple : nullptr;
        if (node && !compiledBefore) EnterBound(scope, *node, locals);  // bound from the second pass, as before
        if (node && stepState == -1 && withList.empty()) {
          // No integer step for it: bound, this pass and the rest as one
          // list runs them (the stack asked by none of them).
          if (!flatTried) {
            flatTried = true;
            flat = FlatFor(*node, locals, true);
          }
          if (flat) {
            bool asked = true;
            TFlatPasses passes{var, i, to, step, body, true, true};
            ok = RunFlat(*flat, withList, locals, asked, &passes);
            if (ok && passes.Resume) {
              flat = nullptr;  // the rest RunFor's other way
              i = passes.I - step;
              continue;
            }
            break;
          }
          if (!locals && !siteLoopTried) {
            // The main program's assignment holding calls: this pass and
            // the rest as a loop of their own.
            siteLoopTried = true;
            TFlatPasses passes{var, i, to, step, body, true, true};
            const TFastCalc r = RunSiteLoop(*node, passes);
            if (r == TFastCalc::Failed) {
              ok = false;
              break;
            }
            if (r == TFastCalc::Done) {
              if (!passes.Resume) break;
              i = passes.I - step;  // that pass from its start
              continue;
            }
            i = passes.I;  // begun, its assignment the way below
          }
        }
        const TFastCalc r = node ? AssignNode(*node, locals) : TFastCalc::NotHandled;
        if (r == TFastCalc::NotHandled) Parser.SetCurrentIndex(body);
        if (r == TFastCalc::Failed || (r == TFastCalc::NotHandled && !RunAssignOrCall(withList, locals))) {
          ok = false;
          break;
        }
        const std::uint8_t end = Parser.CurrTokenID();
        if (end != CSTI_SemiColon && end != CSTII_end && end != CSTII_else && end != CSTII_until) {
          RunError(this, end == CSTII_Except || end == CSTII_Finally ? 26 : 12);
          ok = false;
          break;
        }
        if (stepState == 0) stepState = withList.empty() && MakeIntegerStep(body, locals, plan) ? 1 : -1;
        Parser.SetCurrentIndex(body);
        if (i == to) break;
        continue;
      }
      // An assignment to a record field or an array element runs from its
      // compiled form as a block runs it (RunEntered does what RunBody does
      // for one statement), bound from the second pass.
      const TCompiledStmt* node = nullptr;
      if (withList.empty() && Parser.CurrTokenID() == CSTI_Identifier) {
        if (!simpleFound) {
          simple = CompiledSimple(locals);
          simpleFound = true;
        }
        if (simple && (simple->Target >= 0 || simple->ProcCall) && simple->Start == body) node = simple;
      }
      // A body that is a begin block, an if, a while, a repeat or a case runs as a
      // while body does: its compiled form found once, the stack asked
      // once per loop, bound from the second pass (its statements then run
      // from their steps while the binding holds).
      if (!blockFound && !node && withList.empty()) {
        blockFound = true;
        const std::uint8_t t = Parser.CurrTokenID();
        if (t == CSTII_begin || t == CSTII_if || t == CSTII_while || t == CSTII_repeat || t == CSTII_case) {
          const TCompiledStmt* b = CompiledStatement(locals);
          if (b && b->Start == body &&
              (b->K == (t == CSTII_begin ? TCompiledStmt::Block : TCompiledStmt::If) ||
               (t != CSTII_begin && b->K != TCompiledStmt::Block)))
            block = b;
        }
      }
      if (block) {
        if (i != from) {
          EnterBound(scope, *block, locals);
          // Bound: the body as one list of steps, if it makes one.
          if (!flatTried) {
            flatTried = true;
            flat = FlatFor(*block, locals, false);
          }
        }
        if (flat) {
          // This pass and the rest as the list runs them.
          TFlatPasses passes{var, i, to, step, body, block->K != TCompiledStmt::Block};
          ok = RunFlat(*flat, withList, locals, blockStackSeen, &passes);
          break;
        }
        if (block->K == TCompiledStmt::Block) {
          if (!RunLoopBlock(*block, withList, locals, kCompoundBlock, blockStackSeen)) {
            ok = false;
            break;
          }
        } else {
          // As RunBegin and the walk's single statement: the nesting, the
          // stack, the statement, then what follows it read as the walk
          // reads it.
          const TNesting nesting(*this);
          if (!blockStackSeen) block->LayerRun = NewLayerRun();  // this loop run's, for its layers
          if (!nesting.Entered || (!blockStackSeen && StackExhausted()) ||
              !RunLayerNode(*block, withList, locals, block->LayerRun)) {
            ok = false;
            break;
          }
          blockStackSeen = true;
          if (Error.ErrorCode != 0) {  // a code left by a hook while skipping
            ok = false;
            break;
          }
          const std::uint8_t end = Parser.CurrTokenID();
          if (end != CSTI_SemiColon && end != CSTII_end && end != CSTII_else && end != CSTII_until &&
              !RunStatements(withList, locals, kSingleStatement)) {
            ok = false;
            break;
          }
        }
        const bool brk = Parser.CurrTokenID() == CSTII_break;
        Parser.SetCurrentIndex(body);
        if (brk || i == to) break;
        continue;
      }
      if (node && i != from) {
        EnterBound(scope, *node, locals);
        if (!inPlaceTried) {
          inPlaceTried = true;
          inPlace = node->K == TCompiledStmt::Simple && node->BoundTarget && !node->BoundSource && !node->BoundCalls;
          if (inPlace) flat = FlatFor(*node, locals, false);
        }
        if (flat) {
          // This pass and the rest as the list runs them.
          TFlatPasses passes{var, i, to, step, body, true};
          ok = RunFlat(*flat, withList, locals, stackSeen, &passes);
          break;
        }
      }
      if (inPlace) {
        // A bound Integer assignment without calls: what RunEntered and
        // AssignNode's bound way do, in place (the stack asked once per
        // loop: from the same frame it answers the same).
        const TNesting nesting(*this);
        if (!nesting.Entered || (!stackSeen && StackExhausted())) {
          ok = false;
          break;
        }
        stackSeen = true;
        if (ExecRunLine()) {
          ok = false;
          break;
        }
        bool done = false;
        if (const TBoundFrame* f = BoundFor(*node, locals)) {
          std::int64_t v = 0;
          TScVariant* target = nullptr;
          if (EvalSteps<false>(f->Steps.data() + node->BoundExpr, f->Steps.data() + node->BoundExprEnd, v) &&
              (target = node->BoundIndex < 0 ? node->BoundTarget : BoundStore(*node, *f)) != nullptr) {
            Parser.SetCurrentIndex(compiled_[static_cast<std::size_t>(node->Expr)].EndIndex);
            target->N.i32 = static_cast<std::int32_t>(v);
            done = true;
          }
        }
        if (!done && !RunSimpleAfterRunLine(*node, withList, locals)) {
          ok = false;
          break;
        }
      } else if (node && !locals && i != from && node->K == TCompiledStmt::Simple && node->ProcCall) {
        // A procedure statement of the main program: RunEntered's checks
        // (the stack asked once per loop), then the call from its site's
        // code.
        const TNesting nesting(*this);
        if (!nesting.Entered || (!stackSeen && StackExhausted()) || !RunSiteStatement(*node, withList)) {
          ok = false;
          break;
        }
        stackSeen = true;
      } else if (!(node ? RunEntered(*node, withList, locals, false) : RunBody(withList, locals, false))) {
        ok = false;
        break;
      }
      const bool brk = Parser.CurrTokenID() == CSTII_break;
      Parser.SetCurrentIndex(body);
      if (brk || i == to) break;
    }
  }
  var->Flags &= static_cast<std::uint8_t>(~1u);
  if (!ok) return false;
  Parser.SetCurrentIndex(body);
  if (simple && simple->K == TCompiledStmt::Simple && simple->Start == body && simple->PlainSkip) {
    // As RunBody skipping it: the nesting and the stack, then past the
    // assignment, whose skip meets no block.
    const TNesting nesting(*this);
    if (!nesting.Entered || StackExhausted()) return false;
    Parser.SetCurrentIndex(simple->End);
    return true;
  }
  return RunBody(withList, locals, true);
}

bool TScPasScript::RunWhile(TScValueList& withList, TVariableList* locals) {
  if (withList.empty())
    if (const TCompiledStmt* s = CompiledStatement(locals)) return RunNode(*s, withList, locals);
  Parser.Next();
  const int condIndex = Parser.CurrentIndex();
  TScVariant* cond = NewValue(tBoolean);
  struct Release {
    TScVariant* v;
    ~Release() { DestroyCajVariant(v); }
  } releaseCond{cond};
  if (!calc(withList, locals, cond, CSTII_do)) return false;
  if (Parser.CurrTokenID() != CSTII_do) {
    RunError(this, 24);
    return false;
  }
  Parser.Next();
  const int body = Parser.CurrentIndex();
  bool brk = false;
  while (GetBoolean(cond) && !brk) {
    if (ExecRunLine()) return false;
    if (!RunBody(withList, locals, false)) return false;
    brk = Parser.CurrTokenID() == CSTII_break;
    Parser.SetCurrentIndex(condIndex);
    if (!calc(withList, locals, cond, CSTII_do)) return false;
    Parser.SetCurrentIndex(body);
  }
  Parser.SetCurrentIndex(body);
  return RunBody(withList, locals, true);
}

bool TScPasScript::RunRepeat(TScValueList& withList, TVariableList* locals) {
  if (withList.empty())
    if (const TCompiledStmt* s = CompiledStatement(locals)) return RunNode(*s, withList, locals);
  const int start = Parser.CurrentIndex();
  TScVariant* cond = NewValue(tBoolean);
  struct Release {
    TScVariant* v;
    ~Release() { DestroyCajVariant(v); }
  } releaseCond{cond};
  for (;;) {
    Parser.SetCurrentIndex(start);
    if (ExecRunLine()) return false;
    if (!RunBegin(withList, locals, false)) return false;
    if (Parser.CurrTokenID() == CSTII_break) {
      Parser.SetCurrentIndex(start);
      if (!SkipBlock()) return false;
      while (Parser.CurrTokenID() != CSTI_SemiColon && Parser.CurrTokenID() != CSTII_end &&
             Parser.CurrTokenID() != CSTII_else && Parser.CurrTokenID() != CSTII_until) {
        if (Parser.CurrTokenID() == CSTI_EOF) {
          RunError(this, 8);
          return false;
        }
        Parser.Next();
      }
      return true;
    }
    if (Parser.CurrTokenID() == CSTII_Continue) {
      int depth = 0;
      for (;;) {
        const std::uint8_t t = Parser.CurrTokenID();
        if (t == CSTI_EOF) {
          RunError(this, 8);
          return false;
        }
        if (t == CSTII_until && depth == 0) break;
        if (OpensBlock(t)) ++depth;
        else if (t == CSTII_end || t == CSTII_until) --depth;
        Parser.Next();
      }
    }
    if (Parser.CurrTokenID() != CSTII_until) {
      RunError(this, 33);
      return false;
    }
    Parser.Next();
    if (!calc(withList, locals, cond, CSTI_SemiColon)) return false;
    if (GetBoolean(cond)) return true;
  }
}

bool TScPasScript::RunWith(TScValueList& withList, TVariableList* locals) {
  Parser.Next();
  WithListOwner own;
  for (;;) {
    TScVariant* v = nullptr;
    const TIdResult r = GetIdentifier(withList, locals, TIdMode::Read, v);
    if (r == TIdResult::Failed) return false;
    TScVariant* item = v;
    if (r == TIdResult::Stored) {
      item = NewValue(tVar);
      item->Ref1 = GetVarLink(v);
      PinValue(static_cast<TScVariant*>(item->Ref1));
      item->Ref2 = item->Ref1;
    }
    if (!item) {
      RunError(this, 35);
      return false;
    }
    own.list.push_back(item);
    TScVariant* e = GetVarLink(item);
    if (KindOf(e) == vkClass) {
      auto* obj = static_cast<TCreatedClass*>(e->Ref1);
      if (!obj) {
        RunError(this, kErrNotCreated);
        return false;
      }
      if (obj->Freed) {
        RunError(this, kErrFreed);
        return false;
      }
    } else if (KindOf(e) != vkRecord) {
      RunError(this, 35);
      return false;
    }
    if (Parser.CurrTokenID() == CSTI_Comma) {
      Parser.Next();
      continue;
    }
    if (Parser.CurrTokenID() == CSTII_do) break;
    RunError(this, 19);
    return false;
  }
  for (TScVariant* outer : withList) {
    TScVariant* ref = NewValue(tVar);
    ref->Ref1 = GetVarLink(outer);
    own.list.push_back(ref);
  }
  Parser.Next();
  return RunBody(own.list, locals, false);
}

bool TScPasScript::RunTry(TScValueList& withList, TVariableList* locals) {
  const int tryIndex = Parser.CurrentIndex();
  if (RunBegin(withList, locals, false)) {
    const std::uint8_t t = Parser.CurrTokenID();
    if (t == CSTII_Finally) return RunBegin(withList, locals, false);
    if (t == CSTII_Except) return RunBegin(withList, locals, true);
    return true;  // break or continue: neither part runs
  }
  const std::uint16_t code = static_cast<std::uint16_t>(Error.ErrorCode);
  if (code < 32768) return false;
  LastException = Error;
  ClearError();
  // Find the except or finally of this try.
  Parser.SetCurrentIndex(tryIndex);
  Parser.Next();
  int depth = 0;
  for (;;) {
    const std::uint8_t t = Parser.CurrTokenID();
    if (t == CSTI_EOF) {
      RunError(this, 8);
      return false;
    }
    if (depth == 0 && (t == CSTII_Except || t == CSTII_Finally)) break;
    if (OpensBlock(t)) ++depth;
    else if (t == CSTII_end || t == CSTII_until) --depth;
    Parser.Next();
  }
  if (Parser.CurrTokenID() == CSTII_Finally) {
    if (!RunBegin(withList, locals, false)) return false;
    Error = LastException;
    return false;
  }
  if (LastException.ErrorCode == kErrExit) {  // exit leaves the procedure; the except part is passed over
    if (!RunBegin(withList, locals, true)) return false;
    Error = LastException;
    return false;
  }
  if (!RunBegin(withList, locals, false)) return false;
  LastException = Error;
  return true;
}

}  // namespace qz::script
