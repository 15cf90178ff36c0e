// A bound loop run as one list of steps with jumps: a `while` whose body
// holds, at any depth, begin blocks, ifs, inner whiles, cases of bound
// assignments and bound Integer and Boolean assignments without calls (to
// variables, fields and element paths), or the body of such a `for`, is
// made once per binding into a flat list, the expressions' steps in it.
// Each step does at its place what the statement tree's ways do there
// (RunLayer, RunLayerIf and RunLayerItems in a loop's body; RunNode,
// RunIfNode, RunItems, RunEntered and RunIfPart below RunNode; RunNode's
// while; RunCaseNode; RunFor's passes): the run lines at the same tokens,
// the parser left where they leave it, the parts not taken skipped,
// without their calls and frames. The nesting each step is at is known
// when the list is made (checked once against MaxBeginNesting when the
// list runs, and set on BeginNesting before anything that may run other
// code), the stack is asked once per run of the list (from the same frame
// it answers the same), and an if's and a while's jumps are the list's
// own. A step whose binding no longer holds, or whose steps fail, goes
// the way the tree would take for that statement (Condition,
// RunSimpleAfterRunLine, RunStatements, RunLayer, RunIfPart, RunCaseNode)
// and the list goes on after it.
#include "script/engine/script_engine.h"
#include "script/engine/script_step_rows.h"

namespace qz::script {

namespace {

// The codes of the frame's steps (TBoundStep::Code) the list takes as its
// own: BoundCode's first rows, in its order (script_compiled_statements.cpp
// keeps them first, with these values).
constexpr std::uint8_t kFlatLoad = 0, kFlatSpill = 1, kFlatNegate = 2, kFlatAdd = 3, kFlatLessEqual = 19,
                       kFlatElement = 20;
constexpr std::size_t kFlatStack = 32;

// The list's own codes: a load from a place (1 Integer, 2 Boolean, 3 the
// literal), the spill, the negation, an Integer array's element at the
// loaded index, an element path (Src: kElementTwo 1, kElementBoolean 2;
// Imm the record field, -1 none), each operator from kFlatAdd to kFlatLessEqual with its
// right side's place (0 the stack, 1 Integer, 2 Boolean, 3 the literal),
// the end.
enum : std::uint8_t {
  fLoadInteger = 1,
  fLoadBoolean = 2,
  fLoadLiteral = 3,
  fSpill = 4,
  fNegate = 5,
  fElement = 6,
  fElementPath = 7,
  fBinary = 8,
  fEnd = fBinary + (kFlatLessEqual - kFlatAdd + 1) * 4,
};

}  // namespace

struct TFlatStep {
  std::uint8_t Code = 0;
  std::uint8_t Src = 0;
  std::int32_t Imm = 0;
  const TScVariant* V = nullptr;
};

// An expression of one operand, or an element of one array at it, with at
// most one operator whose right side has a place of its own (`n`, `True`,
// `j + 1`, `a[j]`, `p[i]`, `a[j] > t`), kept beside its first step: the
// list reads it in place instead of going through its steps, and gives
// what they give (an element out of range or of another kind, a division
// by zero: the steps' failure).
struct TFlatQuick {
  std::uint8_t Left = 0;   // 0: not of this form; 1 Integer, 2 Boolean, 3 the literal
  std::uint8_t Elem = 0;   // 0 none, 1 an Integer array's element, 2 a Boolean element
  std::uint8_t Op = 0;     // 0 none, otherwise the operator's code from kFlatAdd, plus one
  std::uint8_t Right = 0;  // the right side's place: 1 Integer, 2 Boolean, 3 the literal
  // The left side with its element as one of the forms most met (an
  // Integer, a literal, an Integer array's element at an Integer), or 0.
  std::uint8_t Form = 0;
  std::int32_t LeftImm = 0, RightImm = 0;
  const TScVariant* L = nullptr;
  const TScVariant* Array = nullptr;
  const TScVariant* R = nullptr;
};

struct TFlatBuilder {
  using TStmt = TScPasScript::TCompiledStmt;
  struct TOp {
    enum Kind : std::uint8_t {
      Pass,        // a while's pass: its run line at the body
      ItemStart,   // a block's item (not a bound assignment): the error looked at, the parser at its start
      AssignItem,  // a bound assignment as a block's item
      AssignPart,  // a bound assignment as a part (then, else, a loop's body)
      Enter,       // a part entered: the parser where the part starts, or the layer's way for it
      IfCond,      // an if's run line and condition; Jump when false
      ThenDone,    // after the then part: the else part skipped; Jump to the if's end
      ElseStart,   // the then part skipped, the else part's run line; Jump to the if's end when none
      ItemEnd,     // a block's item ended where expected, or the walk goes on (Jump: after the block)
      BlockEnd,    // the block's end
      WhileFirst,  // an inner while's first condition; Jump when false
      WhileCond,   // a while's condition after a pass; Jump (to its pass) when true
      WhileExit,   // a while's body skipped once its condition is false
      CaseSelect,  // a case's selector; the whole case RunCaseNode's way when it does not run bound (Jump: its end)
      CaseArm,     // an arm's run line and labels; Jump past its assignment when it is not run
      CaseArmEnd,  // after an arm (Jump: the case's end when the walk's arms went on)
      CaseElse,    // the else part's start; Jump past its assignment when it is skipped or went the layer's way
      CaseEnd,     // the case's end
      End,
      AssignJoined,  // a bound assignment whose run line is its for's pass's (RunFor's single statement)
      AssignQuick,   // an AssignItem or AssignPart to a variable whose value has a quick form
      AssignQuickElement,  // the same to an element of one index, the index of a quick form too
    };
    std::int32_t Arm = -1;  // CaseArm, CaseArmEnd: the arm
    Kind K = End;
    std::int32_t Depth = 0;  // the nesting the walk is at here, counted from the list's start
    std::int32_t Jump = -1;
    std::int32_t To = -1;    // where a bound assignment leaves the parser
    const TStmt* S = nullptr;
    const TStmt* P = nullptr;  // the part (Enter, skips) or the loop's body
    // The statement's expression (or condition) and an element target's
    // index as the list's own steps (offsets into TFlatProgram::Steps, -1
    // where they go EvalSteps' way), and the target's shape.
    std::int32_t Expr = -1, Index = -1, Index2 = -1;
    enum Target : std::uint8_t { Plain, OneElement, Path, Steps } To2 = Plain;
    // Path: the record type and field of a path ending in a field.
    const TTypeRec* Record = nullptr;
    std::int32_t Field = -1;
    // Enter: the part is RunIfPart's (a statement below RunNode), not
    // RunLayer's.
    bool NodeWay = false;
    // The parser's places the step sets, worked out once from the token
    // list the statements were found in (as SetCurrentIndex leaves them):
    // the statement's start, where it leaves the parser (an assignment's
    // end, after a block's end), a condition's end, a skipped part's end.
    std::int32_t At = -1, Leave = -1, CondEnd = -1, Skip = -1;
    bool Item = false;  // an assignment as a block's item (AssignItem, or an AssignQuick of one)
    // IfCond: past the then token its condition ends at, and the steps to
    // the then part's first (2 when its Enter finds the parser there).
    std::int32_t AfterThen = -1, ThenStep = 1;
  };

  TScPasScript& E;
  std::uint32_t Gen;
  std::vector<TOp>& Ops;
  std::vector<TFlatStep>& Steps;
  std::vector<TFlatQuick>& Quicks;  // beside Steps: an expression's quick form at its first step
  const std::vector<TScPasScript::TBoundStep>& Bound;  // the frame's steps
  std::vector<const TStmt*>& Stmts;                    // the statements whose bindings the list relies on
  int MaxDepth = 0;

  // The frame's steps from `begin` to their end step as the list's own;
  // -1 when one of them is of another code than those FlatEval runs.
  std::int32_t Translate(std::int32_t begin, std::int32_t end) {
    if (begin < 0 || end < begin || static_cast<std::size_t>(end) >= Bound.size()) return -1;
    const std::size_t at = Steps.size();
    int depth = 0;
    for (std::int32_t k = begin; k < end; ++k) {
      const TScPasScript::TBoundStep& b = Bound[static_cast<std::size_t>(k)];
      TFlatStep f;
      f.Imm = b.Imm;
      f.V = b.V;
      bool ok = true;
      if (b.Code == kFlatLoad && b.Src != 0) {
        f.Code = static_cast<std::uint8_t>(b.Src);  // fLoadInteger, fLoadBoolean, fLoadLiteral
      } else if (b.Code == kFlatSpill && b.Src == 0) {
        f.Code = fSpill;
        if (++depth >= static_cast<int>(kFlatStack)) ok = false;
      } else if (b.Code == kFlatNegate && b.Src == 0) {
        f.Code = fNegate;
      } else if (b.Code >= kFlatAdd && b.Code <= kFlatLessEqual) {
        f.Code = static_cast<std::uint8_t>(fBinary + (b.Code - kFlatAdd) * 4 + b.Src);
        if (b.Src == 0) --depth;
      } else if (b.Code == kFlatElement && b.Src == 0 && b.Imm < 0) {
        f.Code = fElement;
      } else if (b.Code == kFlatElement && b.Src <= 3) {
        f.Code = fElementPath;
        f.Src = b.Src;
        if (b.Src & 1) --depth;  // the row's index off the stack
      } else {
        ok = false;
      }
      if (!ok || depth < 0) {
        Steps.resize(at);
        return -1;
      }
      Steps.push_back(f);
    }
    TFlatStep last;
    last.Code = fEnd;
    Steps.push_back(last);
    Quicks.resize(Steps.size());
    Quicks[at] = Quick(at);
    return static_cast<std::int32_t>(at);
  }

  // Each step's parser places (TOp::At, Leave, CondEnd, Skip) from the
  // token list: what SetCurrentIndex (and Next after a block's end) give.
  void Places() {
    const std::int32_t size = static_cast<std::int32_t>(E.Parser.Tokens().size());
    const auto token = [size](std::int32_t k) { return k >= 0 && k < size ? k : -1; };
    for (TOp& o : Ops) {
      if (o.S) o.At = token(o.S->Start);
      o.Item = o.K == TOp::AssignItem;
      switch (o.K) {
        case TOp::AssignItem: o.Leave = token(o.S->End); break;
        case TOp::AssignPart:
        case TOp::AssignJoined: o.Leave = token(o.To); break;
        case TOp::BlockEnd: {
          const std::int32_t last = token(o.S->End - 1);
          o.Leave = last >= 0 && last + 1 < size ? last + 1 : -1;
          break;
        }
        case TOp::IfCond: {
          // Its condition ends at its then token (If binds no other).
          o.CondEnd = E.compiled_[static_cast<std::size_t>(o.S->CondExpr)].EndIndex;
          o.AfterThen = o.CondEnd >= 0 && o.CondEnd + 1 < size ? o.CondEnd + 1 : -1;
          const TOp& enter = (&o)[1];
          if (enter.K == TOp::Enter && enter.P && o.AfterThen == enter.P->Start) o.ThenStep = 2;
          break;
        }
        case TOp::WhileFirst:
        case TOp::WhileCond: o.CondEnd = E.compiled_[static_cast<std::size_t>(o.S->CondExpr)].EndIndex; break;
        case TOp::ThenDone:
        case TOp::ElseStart:
          if (o.P) o.Skip = token(o.P->End);
          break;
        default: break;
      }
    }
  }

  // The quick form of the steps from `at` (to their end step), or none.
  TFlatQuick Quick(std::size_t at) const {
    TFlatQuick q;
    std::size_t k = at;
    const TFlatStep& first = Steps[k++];
    if (first.Code != fLoadInteger && first.Code != fLoadBoolean && first.Code != fLoadLiteral) return {};
    q.Left = first.Code;  // fLoadInteger 1, fLoadBoolean 2, fLoadLiteral 3
    q.L = first.V;
    q.LeftImm = first.Imm;
    if (Steps[k].Code == fElement) {
      q.Elem = 1;
      q.Array = Steps[k++].V;
    } else if (Steps[k].Code == fElementPath && Steps[k].Src == 2 && Steps[k].Imm < 0) {
      q.Elem = 2;  // kElementBoolean, one index, no field
      q.Array = Steps[k++].V;
    }
    const std::uint8_t c = Steps[k].Code;
    if (c >= fBinary && c < fEnd && (c - fBinary) % 4 != 0) {
      q.Op = static_cast<std::uint8_t>((c - fBinary) / 4 + 1);
      q.Right = static_cast<std::uint8_t>((c - fBinary) % 4);
      q.R = Steps[k].V;
      q.RightImm = Steps[k].Imm;
      ++k;
    }
    if (Steps[k].Code != fEnd) return {};
    if (!q.Elem && q.Left != fLoadBoolean) q.Form = q.Left;  // 1 Integer, 3 the literal
    else if (q.Elem == 1 && q.Left == fLoadInteger) q.Form = 2;
    return q;
  }

  static constexpr std::size_t kMaxOps = 4096;
  static constexpr int kMaxLevels = 64;

  const TStmt& At(std::int32_t k) const { return *E.stmts_[static_cast<std::size_t>(k)]; }
  std::size_t Add(TOp::Kind k, int depth, const TStmt* s, const TStmt* p = nullptr) {
    if (depth > MaxDepth) MaxDepth = depth;
    TOp o;
    o.K = k;
    o.Depth = depth;
    o.S = s;
    o.P = p;
    Ops.push_back(o);
    return Ops.size() - 1;
  }
  void PatchHere(std::size_t at) { Ops[at].Jump = static_cast<std::int32_t>(Ops.size()); }

  bool BoundAssign(const TStmt& c) const {
    return c.K == TStmt::Simple && c.BoundGen == Gen && c.BoundTarget && !c.BoundSource && !c.BoundCalls &&
           c.BoundExpr >= 0 && c.BoundReal < 0 && c.Expr >= 0;
  }
  bool BoundCondition(const TStmt& c, std::uint8_t stop) const {
    if (c.BoundGen != Gen || c.BoundCond < 0 || c.BoundCalls || c.CondExpr < 0) return false;
    const int end = E.compiled_[static_cast<std::size_t>(c.CondExpr)].EndIndex;
    const auto& tokens = E.Parser.Tokens();
    return end >= 0 && static_cast<std::size_t>(end) < tokens.size() && tokens[static_cast<std::size_t>(end)].Id == stop;
  }

  void Assign(std::size_t k) {
    TOp& o = Ops[k];
    const TStmt& c = *o.S;
    Stmts.push_back(&c);
    o.Expr = Translate(c.BoundExpr, c.BoundExprEnd);
    if (c.BoundIndex < 0) {
      o.To2 = TOp::Plain;
    } else if (c.BoundIndex2 < 0 && c.BoundField < 0) {
      o.Index = Translate(c.BoundIndex, c.BoundIndexEnd);
      o.To2 = o.Index >= 0 ? TOp::OneElement : TOp::Steps;
    } else {
      // As BoundStore finds an element path: each index, each value on
      // the way writable, the field of the element's record.
      const auto& path = E.compiled_[static_cast<std::size_t>(c.Target)].Operands;
      o.Index = Translate(c.BoundIndex, c.BoundIndexEnd);
      o.Index2 = c.BoundIndex2 >= 0 ? Translate(c.BoundIndex2, c.BoundIndex2End) : -1;
      o.To2 = TOp::Steps;
      if (!path.empty() && o.Index >= 0 && (c.BoundIndex2 < 0 || o.Index2 >= 0)) {
        o.Record = path[0].RecordType;
        o.Field = path[0].FieldIndex;
        o.To2 = TOp::Path;
      }
    }
  }
  void Cond(std::size_t k) {
    TOp& o = Ops[k];
    Stmts.push_back(o.S);
    o.Expr = Translate(o.S->BoundCond, o.S->BoundCondEnd);
  }

  // As RunLayer(p, skip = false), or RunIfPart(p, false) when `node`,
  // called at `depth`.
  bool Part(const TStmt& p, int depth, int level, bool node) {
    const std::size_t enter = Add(TOp::Enter, depth + 1, nullptr, &p);
    Ops[enter].NodeWay = node;
    if (!Node(p, depth + 1, level + 1, node)) return false;
    PatchHere(enter);
    return true;
  }

  // As RunLayerNode(c) at `depth`, or RunNode(c) when `node` (the ways
  // below RunNode: RunIfNode, RunItems, RunEntered, RunIfPart).
  bool Node(const TStmt& c, int depth, int level, bool node) {
    if (level > kMaxLevels || Ops.size() > kMaxOps) return false;
    switch (c.K) {
      case TStmt::Simple: {
        if (!BoundAssign(c)) return false;
        const std::size_t k = Add(TOp::AssignPart, depth, &c);
        Ops[k].To = node ? c.End : E.compiled_[static_cast<std::size_t>(c.Expr)].EndIndex;
        Assign(k);
        return true;
      }
      case TStmt::Block: return Items(c, depth, level, node);
      case TStmt::If: return If(c, depth, level, node);
      case TStmt::While: return While(c, depth, level, false);
      case TStmt::Case: return Case(c, depth);
      default: return false;
    }
  }

  // As RunLayerItems(b), or RunItems(b) when `node`, at `depth` (a
  // compound block).
  bool Items(const TStmt& b, int depth, int level, bool node) {
    if (b.Items.empty()) return false;
    std::vector<std::size_t> toEnd;
    for (const std::int32_t k : b.Items) {
      const TStmt& c = At(k);
      if (BoundAssign(c)) {
        toEnd.push_back(Add(TOp::AssignItem, depth, &c));
        Assign(toEnd.back());
        continue;
      }
      // Entered: RunLayer's or RunEntered's level; otherwise RunNode's
      // ways at the block's.
      Add(TOp::ItemStart, depth, &c);
      if (!Node(c, c.Entered ? depth + 1 : depth, level + 1, node || !c.Entered)) return false;
      toEnd.push_back(Add(TOp::ItemEnd, depth, &c));
    }
    Add(TOp::BlockEnd, depth, &b);
    for (const std::size_t k : toEnd) PatchHere(k);
    return true;
  }

  // As RunCaseNode(c) at `depth`: arms and an else part of bound
  // assignments (each skipped by moving the parser past it).
  bool Case(const TStmt& c, int depth) {
    if (c.BoundGen != Gen || c.BoundCond < 0 || c.BoundCalls || c.CondExpr < 0 || c.Arms.empty()) return false;
    for (const TStmt::TCaseArm& arm : c.Arms) {
      const TStmt& body = At(arm.Body);
      if (arm.Body < 0 || !BoundAssign(body) || !body.PlainSkip) return false;
    }
    if (c.Else >= 0 && (!BoundAssign(At(c.Else)) || !At(c.Else).PlainSkip)) return false;
    const std::size_t select = Add(TOp::CaseSelect, depth, &c);
    Cond(select);
    if (Ops[select].Expr < 0) return false;
    std::vector<std::size_t> toEnd{select};
    for (std::size_t k = 0; k < c.Arms.size(); ++k) {
      const TStmt& body = At(c.Arms[k].Body);
      const std::size_t arm = Add(TOp::CaseArm, depth + 1, &c, &body);
      Ops[arm].Arm = static_cast<std::int32_t>(k);
      const std::size_t assign = Add(TOp::AssignPart, depth + 1, &body);
      Ops[assign].To = body.End;
      Assign(assign);
      PatchHere(arm);
      const std::size_t end = Add(TOp::CaseArmEnd, depth, &c, &body);
      Ops[end].Arm = static_cast<std::int32_t>(k);
      toEnd.push_back(end);
    }
    if (c.Else >= 0) {
      const TStmt& body = At(c.Else);
      const std::size_t start = Add(TOp::CaseElse, depth + 1, &c, &body);
      const std::size_t assign = Add(TOp::AssignPart, depth + 1, &body);
      Ops[assign].To = body.End;
      Assign(assign);
      PatchHere(start);
    }
    Add(TOp::CaseEnd, depth, &c);
    for (const std::size_t k : toEnd) PatchHere(k);
    return true;
  }

  // As RunLayerIf(c), or RunIfNode(c) when `node`, at `depth`.
  bool If(const TStmt& c, int depth, int level, bool node) {
    if (!BoundCondition(c, CSTII_then) || c.Then < 0) return false;
    const std::size_t cond = Add(TOp::IfCond, depth, &c);
    Cond(cond);
    if (!Part(At(c.Then), depth, level, node)) return false;
    const std::size_t thenDone = Add(TOp::ThenDone, depth, &c, c.Else >= 0 ? &At(c.Else) : nullptr);
    PatchHere(cond);
    const std::size_t elseStart = Add(TOp::ElseStart, depth, &c, &At(c.Then));
    if (c.Else >= 0 && !Part(At(c.Else), depth, level, node)) return false;
    PatchHere(thenDone);
    PatchHere(elseStart);
    // The skips of the parts are one level deeper.
    if (depth + 1 > MaxDepth) MaxDepth = depth + 1;
    return true;
  }

  // As RunNode's while at `depth`; `root`: the loop the list is made for,
  // entered for its next pass (its first condition was true).
  bool While(const TStmt& c, int depth, int level, bool root) {
    if (!BoundCondition(c, CSTII_do) || c.Then < 0) return false;
    const TStmt& body = At(c.Then);
    const std::size_t first = root ? 0 : Add(TOp::WhileFirst, depth, &c);
    if (!root) Cond(first);
    const std::size_t top = Add(TOp::Pass, depth, &c, &body);
    // RunLoopBlock, RunBlockInPlace and RunLayer each enter one level.
    if (body.K == TStmt::Block) {
      if (!Items(body, depth + 1, level + 1, false)) return false;
    } else if (!Node(body, depth + 1, level + 1, false)) {
      return false;
    }
    const std::size_t again = Add(TOp::WhileCond, depth, &c);
    Cond(again);
    Ops[again].Jump = static_cast<std::int32_t>(top);
    if (!root) PatchHere(first);
    Add(TOp::WhileExit, depth + 1, &c, &body);
    return true;
  }
};

// An element target's last index and the step from the one before (a hint
// for the memory only, FlatStride).
struct TFlatStride {
  std::int64_t LastIndex = 0, LastStride = 0;
};

struct TFlatProgram {
  std::uint32_t Gen = 0;
  bool Ok = false;
  int MaxDepth = 0;
  std::vector<TFlatBuilder::TOp> Ops;
  std::vector<TFlatStep> Steps;
  std::vector<TFlatQuick> Quicks;
  mutable std::vector<TFlatStride> Strides;  // beside Ops
  std::vector<const TFlatBuilder::TStmt*> Stmts;
  // Where the bindings were last found to hold: nothing may have changed
  // a slot or bound anything again while touch_ and boundGen_ stay, from
  // this frame over these locals (a for runs the list once per pass).
  mutable std::uint64_t HeldTouch = 0;
  mutable std::uint32_t HeldGen = 0;
  mutable const void* HeldFrame = nullptr;
  mutable const void* HeldLocals = nullptr;
};

std::shared_ptr<const TFlatProgram> TScPasScript::FlatFor(const TCompiledStmt& s, TVariableList* locals, bool loop) {
  const TBoundFrame* f = BoundFor(s, locals);
  if (!f) return nullptr;
  std::shared_ptr<const TFlatProgram>& kept = s.Flat[loop ? 1 : 0];
  if (!kept || kept->Gen != f->Gen) {
    // Made afresh, never changed once made: a list running (further up,
    // through a host's hook) keeps its own.
    auto p = std::make_shared<TFlatProgram>();
    p->Gen = f->Gen;
    TFlatBuilder b{*this, f->Gen, p->Ops, p->Steps, p->Quicks, f->Steps, p->Stmts};
    bool ok = false;
    if (loop && s.K != TCompiledStmt::Simple) {
      ok = s.K == TCompiledStmt::While && b.While(s, 0, 0, true);
    } else if (s.K == TCompiledStmt::Block) {
      ok = b.Items(s, 1, 0, false);  // as RunLoopBlock
    } else if (s.K == TCompiledStmt::If || s.K == TCompiledStmt::While || s.K == TCompiledStmt::Case) {
      ok = b.Node(s, 1, 0, false);  // as the for's nesting and RunLayerNode
    } else if (s.K == TCompiledStmt::Simple) {
      ok = b.Node(s, 1, 0, false);  // as the for's bound assignment in place
      if (ok && loop) p->Ops[0].K = TFlatBuilder::TOp::AssignJoined;  // as the for's single statement
    }
    if (ok) b.Add(TFlatBuilder::TOp::End, 0, nullptr);
    if (ok) b.Places();
    for (TFlatBuilder::TOp& o : p->Ops) {
      // An assignment of a value read in place to a variable, or to an
      // element at an index read in place: one step.
      if ((o.K == TFlatBuilder::TOp::AssignItem || o.K == TFlatBuilder::TOp::AssignPart) && o.Expr >= 0 &&
          p->Quicks[static_cast<std::size_t>(o.Expr)].Left) {
        if (o.To2 == TFlatBuilder::TOp::Plain) o.K = TFlatBuilder::TOp::AssignQuick;
        else if (o.To2 == TFlatBuilder::TOp::OneElement && o.Index >= 0 &&
                 p->Quicks[static_cast<std::size_t>(o.Index)].Left)
          o.K = TFlatBuilder::TOp::AssignQuickElement;
      }
    }
    p->Ok = ok;
    p->MaxDepth = b.MaxDepth;
    p->Strides.resize(p->Ops.size());
    if (!ok) p->Ops.clear();
    kept = std::move(p);
  }
  if (!kept->Ok || BeginNesting > MaxBeginNesting - kept->MaxDepth) return nullptr;
  return kept;
}

namespace {

// An expression's quick form read as its steps compute it; false where
// they fail.
[[gnu::always_inline]] inline bool FlatQuickValue(const TFlatQuick& q, std::int64_t& acc) {
  std::int64_t a;
  switch (q.Form) {
    case 1:
      a = q.L->N.i32;
      break;
    case 2: {
      const std::int64_t at = q.L->N.i32;
      const TScValueList* items = q.Array->List();
      if (!items || at < 0 || static_cast<std::uint64_t>(at) >= items->size()) return false;
      const TScVariant* item = (*items)[static_cast<std::size_t>(at)];
      if (!item || !item->VType || item->VType->Kind != vkLongInt) return false;
      a = item->N.i32;
      break;
    }
    case 3:
      a = q.LeftImm;
      break;
    default:
      goto other;
  }
  goto right;
other:
  a = q.Left == 1 ? q.L->N.i32 : q.Left == 2 ? (q.L->N.u8 ? 1 : 0) : q.LeftImm;
  if (q.Elem) {
    const TScValueList* items = q.Array->List();
    if (!items || a < 0 || static_cast<std::uint64_t>(a) >= items->size()) return false;
    const TScVariant* item = (*items)[static_cast<std::size_t>(a)];
    if (!item || !item->VType) return false;
    if (q.Elem == 1) {
      if (item->VType->Kind != vkLongInt) return false;
      a = item->N.i32;
    } else {
      if (item->VType->Kind != vkBoolean) return false;
      a = item->N.u8 ? 1 : 0;
    }
  }
right:
  if (!q.Op) {
    acc = a;
    return true;
  }
  const std::int64_t b = q.Right == 1 ? q.R->N.i32 : q.Right == 2 ? (q.R->N.u8 ? 1 : 0) : q.RightImm;
  const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
  switch (q.Op - 1 + kFlatAdd) {
    case kFlatAdd: acc = static_cast<std::int32_t>(ua + ub); return true;
    case kFlatAdd + 1: acc = static_cast<std::int32_t>(ua - ub); return true;
    case kFlatAdd + 2: acc = static_cast<std::int32_t>(ua * ub); return true;
    case kFlatAdd + 3: acc = static_cast<std::int32_t>(ua & ub); return true;
    case kFlatAdd + 4: acc = static_cast<std::int32_t>(ua | ub); return true;
    case kFlatAdd + 5: acc = static_cast<std::int32_t>(ua ^ ub); return true;
    case kFlatAdd + 6: return StepRowsDivide(true, a, b, acc);
    case kFlatAdd + 7: return StepRowsDivide(false, a, b, acc);
    case kFlatAdd + 8: acc = (a && b) ? 1 : 0; return true;
    case kFlatAdd + 9: acc = (a || b) ? 1 : 0; return true;
    case kFlatAdd + 10: acc = (a != b) ? 1 : 0; return true;
    case kFlatAdd + 11: acc = a > b ? 1 : 0; return true;
    case kFlatAdd + 12: acc = a < b ? 1 : 0; return true;
    case kFlatAdd + 13: acc = a == b ? 1 : 0; return true;
    case kFlatAdd + 14: acc = a != b ? 1 : 0; return true;
    case kFlatAdd + 15: acc = a >= b ? 1 : 0; return true;
    case kFlatLessEqual: acc = a <= b ? 1 : 0; return true;
    default: return false;
  }
}
static_assert(kFlatLessEqual == kFlatAdd + 16, "the operators' rows as QZ_STEP_OPERATOR_ROWS has them");

}  // namespace

// A for's variable set as SetInteger sets it, an Integer's in place.
[[gnu::always_inline]] inline void FlatSetCounter(TScVariant* v, std::int32_t n) {
  if (KindOf(v) == vkLongInt) v->N.i32 = n;
  else SetInteger(v, n);
}

// An element target stored at the same step from its last index twice
// in a row (a loop walking an array, `p[j] := False; j := j + i`): the
// elements a few steps ahead asked of the memory now, the list of their
// places a few more ahead, so that the stores after find them at hand
// (a hint to the processor: no value is read or changed by it).
[[gnu::always_inline]] inline void FlatStride(TFlatStride& o, const TScValueList& items, std::int64_t at) {
  const std::int64_t stride = at - o.LastIndex;
  if (stride == o.LastStride && stride != 0) {
    const std::int64_t size = static_cast<std::int64_t>(items.size());
    const std::int64_t element = at + 4 * stride, place = at + 8 * stride;
    if (element >= 0 && element < size) __builtin_prefetch(items[static_cast<std::size_t>(element)], 1);
    if (place >= 0 && place < size) __builtin_prefetch(&items[static_cast<std::size_t>(place)]);
  }
  o.LastStride = stride;
  o.LastIndex = at;
}

#define QZ_FLAT_NEXT() goto* kStep[(++sp)->Code]
// The list's own steps of an expression from `start`, as EvalSteps runs
// the frame's steps they were taken from, then to `ok` with the value in
// acc, or to `failed` for a division by zero or an element out of range
// or of another kind (the way of the statement then reports it).
#define QZ_FLAT_EVAL(start, ok, failed)                  \
  do {                                                   \
    if (const TFlatQuick& q = quicks[(start)]; q.Left) { \
      if (FlatQuickValue(q, acc)) goto ok;               \
      goto failed;                                       \
    }                                                    \
    sp = steps + (start);                                \
    top = 0;                                             \
    acc = 0;                                             \
    evalOk = &&ok;                                       \
    evalFailed = &&failed;                               \
    goto* kStep[sp->Code];                               \
  } while (0)
#define QZ_FLAT_GO() goto* kOps[o->K]

bool TScPasScript::RunFlat(const TFlatProgram& p, TScValueList& withList, TVariableList* locals, bool& stackSeen,
                           TFlatPasses* passes) {
  using TOp = TFlatBuilder::TOp;
  using TStmt = TCompiledStmt;
  if (!stackSeen) {
    if (StackExhausted()) return false;
    stackSeen = true;
  }
  const int base = BeginNesting;
  // Sets the nesting the walk is at for whatever runs other code, and
  // takes it back after.
  struct TDepth {
    int& nesting;
    int base;
    ~TDepth() { nesting = base; }
  } restore{BeginNesting, base};
  std::uint64_t run = 0;  // a layer run of its own for the layers' ways
  TScVariant* cond = nullptr;
  struct TReleaseFlatCondition {
    TScVariant*& v;
    ~TReleaseFlatCondition() {
      if (v) DestroyCajVariant(v);
    }
  } releaseCond{cond};
  // The list's own steps run while the bindings hold as they were last
  // found to hold: nothing ran since that may have changed a slot
  // (touch_) or bound anything again (boundGen_). Otherwise each
  // statement asks BoundFor as the layers do.
  const TFlatStep* const steps = p.Steps.data();
  const TFlatQuick* const quicks = p.Quicks.data();
  const auto holds = [&]() -> bool {
    if (touch_ == p.HeldTouch && boundGen_ == p.HeldGen && bound_ == p.HeldFrame && locals == p.HeldLocals)
      return true;
    const TBoundFrame* f = bound_;
    if (!f || f->Gen != p.Gen || p.Stmts.empty() || !BoundFor(*p.Stmts.front(), locals)) return false;
    for (const TStmt* c : p.Stmts)
      if (c->BoundGen != p.Gen) return false;
    p.HeldTouch = touch_;
    p.HeldGen = boundGen_;
    p.HeldFrame = f;
    p.HeldLocals = locals;
    return true;
  };
  static const void* const kOps[] = {
      &&pass,      &&item_start, &&assign, &&assign,      &&enter,      &&if_cond,    &&else_skip,
      &&else_skip, &&item_end,   &&block_end, &&while_cond, &&while_cond, &&while_exit, &&case_select,
      &&case_arm,  &&case_arm_end, &&case_else, &&case_end, &&end, &&assign_joined, &&assign_quick,
      &&assign_quick_element,
  };
  static_assert(TOp::Pass == 0 && TOp::ItemStart == 1 && TOp::AssignItem == 2 && TOp::AssignPart == 3 &&
                TOp::Enter == 4 && TOp::IfCond == 5 && TOp::ThenDone == 6 && TOp::ElseStart == 7 &&
                TOp::ItemEnd == 8 && TOp::BlockEnd == 9 && TOp::WhileFirst == 10 && TOp::WhileCond == 11 &&
                TOp::WhileExit == 12 && TOp::CaseSelect == 13 && TOp::CaseArm == 14 && TOp::CaseArmEnd == 15 &&
                TOp::CaseElse == 16 && TOp::CaseEnd == 17 && TOp::End == 18 &&
                TOp::AssignJoined == 19 && TOp::AssignQuick == 20 && TOp::AssignQuickElement == 21);
  static const void* const kStep[] = {
      &&refused,        &&load_integer, &&load_boolean, &&load_literal, &&spill, &&negate, &&element, &&element_path,
      QZ_STEP_OPERATOR_ROWS, &&step_done,
  };
  static_assert(sizeof kStep / sizeof kStep[0] == fEnd + 1);
  // The expression steps' state, and where they go on.
  const TFlatStep* sp = nullptr;
  std::int64_t stack[kFlatStack];
  int top = 0;
  std::int64_t acc = 0;
  const void* evalOk = nullptr;
  const void* evalFailed = nullptr;
  // A statement's state between its steps.
  std::int64_t value = 0;
  TScVariant* target = nullptr;
  bool flag = false;
  // The case running: its selector, an arm taken, the arm's labels met.
  std::int64_t selector = 0;
  bool matched = false, branch = false;
  const TOp* const ops = p.Ops.data();
  const TOp* o = ops;
  QZ_FLAT_GO();

pass:
  Parser.MoveTo(o->P->Start);
  BeginNesting = base + o->Depth;
  if (ExecRunLine()) return false;
  ++o;
  QZ_FLAT_GO();
item_start:
  if (Error.ErrorCode != 0) return false;
  Parser.MoveTo(o->At);
  ++o;
  QZ_FLAT_GO();

  // A bound assignment: its run line, then its value and target from the
  // list's steps while the bindings hold, otherwise from the frame's
  // steps, otherwise the compiled way.
assign:
  if (o->Item && Error.ErrorCode != 0) return false;
  Parser.MoveTo(o->At);
  BeginNesting = base + o->Depth;
  if (ExecRunLine()) return false;
assign_run:
  if (o->Expr >= 0 && o->To2 != TOp::Steps && holds()) QZ_FLAT_EVAL(o->Expr, assign_value, assign_slow);
assign_frame:
  if (const TBoundFrame* f = BoundFor(*o->S, locals)) {
    const TStmt& c = *o->S;
    std::int64_t v = 0;
    if (EvalSteps<false>(f->Steps.data() + c.BoundExpr, f->Steps.data() + c.BoundExprEnd, v) &&
        (target = c.BoundIndex < 0 ? c.BoundTarget : BoundStore(c, *f)) != nullptr) {
      value = v;
      goto assign_store;
    }
  }
  goto assign_slow;
  // The same for a variable whose value is read in place.
assign_quick:
  if (o->Item && Error.ErrorCode != 0) return false;
  Parser.MoveTo(o->At);
  BeginNesting = base + o->Depth;
  if (ExecRunLine()) return false;
  if (!holds()) goto assign_frame;
  if (!FlatQuickValue(quicks[o->Expr], acc)) goto assign_slow;
  Parser.MoveTo(o->Leave);
  o->S->BoundTarget->N.i32 = static_cast<std::int32_t>(acc);
  ++o;
  QZ_FLAT_GO();
  // The same to an element at an index read in place.
assign_quick_element:
  if (o->Item && Error.ErrorCode != 0) return false;
  Parser.MoveTo(o->At);
  BeginNesting = base + o->Depth;
  if (ExecRunLine()) return false;
  if (!holds()) goto assign_frame;
  if (!FlatQuickValue(quicks[o->Expr], acc)) goto assign_slow;
  value = acc;
  if (!FlatQuickValue(quicks[o->Index], acc)) goto assign_slow;
  goto assign_element;
  // RunFor's single statement: no run line of its own (the pass's is
  // its), no block entered for it.
assign_joined:
  Parser.MoveTo(o->At);
  BeginNesting = base;
  goto assign_run;
assign_value:
  value = acc;
  if (o->To2 == TOp::Plain) {
    target = o->S->BoundTarget;
    goto assign_store;
  }
  if (o->To2 == TOp::Path) QZ_FLAT_EVAL(o->Index, path_first, assign_slow);
  QZ_FLAT_EVAL(o->Index, assign_element, assign_slow);
path_first: {
  // As BoundElement for a target: the element, the element of that
  // element, the record's field, each writable; then the kind bound.
  const TScValueList* items = o->S->BoundTarget->List();
  if (!items || acc < 0 || static_cast<std::uint64_t>(acc) >= items->size()) goto assign_slow;
  target = (*items)[static_cast<std::size_t>(acc)];
  if (!target || !target->VType || (target->Flags & 1)) goto assign_slow;
  if (o->Index2 < 0) goto path_field;
  if (target->VType->Kind != vkArray) goto assign_slow;
  QZ_FLAT_EVAL(o->Index2, path_second, assign_slow);
}
path_second: {
  const TScValueList* items = target->List();
  if (!items || acc < 0 || static_cast<std::uint64_t>(acc) >= items->size()) goto assign_slow;
  target = (*items)[static_cast<std::size_t>(acc)];
  if (!target || !target->VType || (target->Flags & 1)) goto assign_slow;
}
path_field:
  if (o->Field >= 0) {
    const TScValueList* fields = target->List();
    if (target->VType != o->Record || !fields || static_cast<std::size_t>(o->Field) >= fields->size())
      goto assign_slow;
    target = (*fields)[static_cast<std::size_t>(o->Field)];
    if (!target || !target->VType || (target->Flags & 1)) goto assign_slow;
  }
  if (target->VType->Kind != o->S->BoundKind) goto assign_slow;
  goto assign_store;
assign_element: {
  // As BoundStore's one index.
  const TStmt& c = *o->S;
  const TScValueList* items = c.BoundTarget->List();
  if (!items || acc < 0 || static_cast<std::uint64_t>(acc) >= items->size()) goto assign_slow;
  FlatStride(p.Strides[static_cast<std::size_t>(o - ops)], *items, acc);
  TScVariant* e = (*items)[static_cast<std::size_t>(acc)];
  if (!e || !e->VType || e->VType->Kind != c.BoundKind || (e->Flags & 1)) goto assign_slow;
  target = e;
}
assign_store:
  Parser.MoveTo(o->Leave);
  target->N.i32 = static_cast<std::int32_t>(value);
  ++o;
  QZ_FLAT_GO();
assign_slow:
  if (!RunSimpleAfterRunLine(*o->S, withList, locals)) return false;
  if (o->Item && Parser.CurrentIndex() != o->S->End) {
    // Somewhere else than expected: the token walk goes on from there.
    if (!RunStatements(withList, locals, kCompoundBlock)) return false;
    o = ops + o->Jump;
    QZ_FLAT_GO();
  }
  ++o;
  QZ_FLAT_GO();

enter:
  if (Parser.CurrentIndex() != o->P->Start) {
    // The layer's way for the whole part.
    BeginNesting = base + o->Depth - 1;
    if (o->NodeWay) {
      if (!RunIfPart(*o->P, withList, locals, false)) return false;
    } else {
      if (!run) run = NewLayerRun();
      if (!RunLayer(*o->P, withList, locals, false, run)) return false;
    }
    o = ops + o->Jump;
    QZ_FLAT_GO();
  }
  ++o;
  QZ_FLAT_GO();

  // A bound condition (an if's after its run line, a while's): from the
  // list's steps or the frame's as Condition's bound way, the parser left
  // at its end; otherwise Condition's way (the steps changed nothing).
if_cond:
  Parser.MoveTo(o->At);
  BeginNesting = base + o->Depth;
  if (ExecRunLine()) return false;
  goto while_cond;
while_cond:
  if (o->Expr >= 0 && holds()) QZ_FLAT_EVAL(o->Expr, cond_value, cond_slow);
  if (const TBoundFrame* f = BoundFor(*o->S, locals)) {
    const TStmt& c = *o->S;
    std::int64_t v = 0;
    if (EvalSteps<false>(f->Steps.data() + c.BoundCond, f->Steps.data() + c.BoundCondEnd, v)) {
      acc = v;
      goto cond_value;
    }
  }
  goto cond_slow;
cond_value:
  flag = acc != 0;
  if (o->K == TOp::IfCond) {
    // Its then token passed; the then part entered where it starts.
    Parser.MoveTo(o->AfterThen);
    if (flag) {
      o += o->ThenStep;
      QZ_FLAT_GO();
    }
    o = ops + o->Jump;
    goto else_skip;  // ElseStart
  }
  Parser.MoveTo(o->CondEnd);
  goto cond_have;
cond_slow: {
  BeginNesting = base + o->Depth;
  bool seen = true;
  if (!Condition(*o->S, withList, locals, cond, o->K == TOp::IfCond ? CSTII_then : CSTII_do, flag, &seen))
    return false;
}
cond_have:
  if (o->K == TOp::WhileCond) {
    // The next pass (its first step a pass's run line), or on after the loop.
    if (flag) {
      o = ops + o->Jump;
      goto pass;
    }
    ++o;
    goto while_exit;
  }
  if (o->K == TOp::IfCond) {
    if (Parser.CurrTokenID() != CSTII_then) {
      RunError(this, 20);
      return false;
    }
    Parser.Next();
    if (flag) {
      ++o;
      QZ_FLAT_GO();
    }
    o = ops + o->Jump;
    goto else_skip;  // ElseStart
  }
  if (Parser.CurrTokenID() != CSTII_do) {
    RunError(this, 24);
    return false;
  }
  if (flag) {
    ++o;
    goto pass;
  }
  o = ops + o->Jump;
  goto while_exit;

else_skip: {
  // The part not taken skipped as RunLayer skips it, one level deeper.
  const bool taken = o->K == TOp::ThenDone;
  if (taken && Parser.CurrTokenID() != CSTII_else) {
    o = ops + o->Jump;
    QZ_FLAT_GO();
  }
  BeginNesting = base + o->Depth;
  if (taken) {
    if (ExecRunLine()) return false;
    Parser.Next();
    if (!o->P) {
      if (!RunBody(withList, locals, true)) return false;
      o = ops + o->Jump;
      QZ_FLAT_GO();
    }
  }
  const TStmt& skipped = *o->P;  // the else part taken past, or the then part
  BeginNesting = base + o->Depth + 1;
  if (Parser.CurrentIndex() != skipped.Start) {
    if (!RunBeginBody(withList, locals, true, true)) return false;
  } else if (!skipped.PlainSkip) {
    goto else_skip_blocks;
  } else {
    Parser.MoveTo(o->Skip);
  }
}
else_skipped: {
  const TStmt& c = *o->S;
  const bool taken = o->K == TOp::ThenDone;
  BeginNesting = base + o->Depth;
  if (taken || Parser.CurrTokenID() != CSTII_else) {
    o = ops + o->Jump;
    QZ_FLAT_GO();
  }
  Parser.Next();
  if (ExecRunLine()) return false;
  if (c.Else < 0) {
    if (!RunBody(withList, locals, false)) return false;
    o = ops + o->Jump;
    QZ_FLAT_GO();
  }
  ++o;
  QZ_FLAT_GO();
}
item_end:
  if (Parser.CurrentIndex() != o->S->End) {
    BeginNesting = base + o->Depth;
    if (!RunStatements(withList, locals, kCompoundBlock)) return false;
    o = ops + o->Jump;
    QZ_FLAT_GO();
  }
  ++o;
  QZ_FLAT_GO();
block_end:
  if (Error.ErrorCode != 0) return false;
  Parser.MoveTo(o->Leave);
  ++o;
  QZ_FLAT_GO();
while_exit: {
  // As RunEntered(body, skip): the nesting, the stack, the body skipped.
  const TStmt& body = *o->P;
  Parser.SetCurrentIndex(body.Start);
  BeginNesting = base + o->Depth;
  if (StackExhausted()) return false;
  if (!body.PlainSkip) goto while_skip_blocks;
  Parser.SetCurrentIndex(body.End);
  ++o;
  QZ_FLAT_GO();
}
  // A case (RunCaseNode): the selector from the list's steps, then each
  // arm's run line at its first label, its labels compared, its
  // assignment run or passed over.
case_select:
  if (holds()) QZ_FLAT_EVAL(o->Expr, case_selected, case_node);
case_node:
  // Nothing ran yet: the whole case as RunCaseNode runs it.
  BeginNesting = base + o->Depth;
  if (!RunCaseNode(*o->S, withList, locals)) return false;
  o = ops + o->Jump;
  QZ_FLAT_GO();
case_selected:
  selector = acc;
  matched = false;
  ++o;
  QZ_FLAT_GO();
case_arm: {
  const TStmt::TCaseArm& arm = o->S->Arms[static_cast<std::size_t>(o->Arm)];
  Parser.MoveTo(arm.LabelAt);
  BeginNesting = base + o->Depth - 1;
  if (ExecRunLine()) return false;
  branch = false;
  for (const std::int32_t label : arm.Values) branch = branch || label == selector;
  Parser.SetCurrentIndex(o->P->Start);
  if (branch && !matched) {
    ++o;  // its assignment
    QZ_FLAT_GO();
  }
  Parser.MoveTo(o->P->End);  // passed over
  o = ops + o->Jump;
  QZ_FLAT_GO();
}
case_arm_end:
  if (branch) matched = true;
  if (Parser.CurrentIndex() != o->P->End) {
    // Somewhere else than expected: the walk's arms go on from there.
    BeginNesting = base + o->Depth;
    if (Parser.CurrTokenID() == CSTI_SemiColon) Parser.Next();
    TScVariant* sel = NewValue(tLongInt);
    SetInteger(sel, static_cast<std::int32_t>(selector));
    const bool ok = RunCaseArms(withList, locals, sel, matched);
    DestroyCajVariant(sel);
    if (!ok) return false;
    o = ops + o->Jump;
    QZ_FLAT_GO();
  }
  if (Parser.CurrTokenID() == CSTI_SemiColon) Parser.Next();
  ++o;
  QZ_FLAT_GO();
case_else:
  // As RunIfPart: the else part skipped when an arm ran, otherwise run.
  Parser.SetCurrentIndex(o->S->ElseBody);
  if (Parser.CurrentIndex() != o->P->Start) {
    BeginNesting = base + o->Depth - 1;
    if (!RunIfPart(*o->P, withList, locals, matched)) return false;
    o = ops + o->Jump;
    QZ_FLAT_GO();
  }
  if (matched) {
    Parser.SetCurrentIndex(o->P->End);
    o = ops + o->Jump;
    QZ_FLAT_GO();
  }
  ++o;  // its assignment
  QZ_FLAT_GO();
case_end:
  if (o->S->Else >= 0) {
    if (Parser.CurrTokenID() == CSTI_SemiColon) Parser.Next();
    if (Parser.CurrTokenID() != CSTII_end) {
      RunError(this, 26);
      return false;
    }
  }
  Parser.SetCurrentIndex(o->S->End);
  ++o;
  QZ_FLAT_GO();

end:
  if (!passes) return true;
  {
    // The rest of a for's pass as RunFor runs it, then its next pass: the
    // run line, the variable set.
    TFlatPasses& f = *passes;
    BeginNesting = base;
    if (f.Joined) {
      // As RunFor's single statement: what may end it, then the next
      // pass's two steps and one run line, unless an error code left
      // sends the pass RunFor's other way.
      const std::uint8_t t = Parser.CurrTokenID();
      if (t != CSTI_SemiColon && t != CSTII_end && t != CSTII_else && t != CSTII_until) {
        RunError(this, t == CSTII_Except || t == CSTII_Finally ? 26 : 12);
        return false;
      }
      Parser.SetCurrentIndex(f.Body);
      if (f.I == f.To) return true;
      f.I += f.Step;
      if (Error.ErrorCode != 0) {
        f.Resume = true;
        return true;
      }
      ++steps_;
      if (ExecRunLine()) return false;
      FlatSetCounter(f.Var, static_cast<std::int32_t>(f.I));
      o = ops;
      QZ_FLAT_GO();
    }
    if (f.Single) {
      if (Error.ErrorCode != 0) return false;  // a code left by a hook while skipping
      const std::uint8_t t = Parser.CurrTokenID();
      if (t != CSTI_SemiColon && t != CSTII_end && t != CSTII_else && t != CSTII_until &&
          !RunStatements(withList, locals, kSingleStatement))
        return false;
    }
    const bool brk = Parser.CurrTokenID() == CSTII_break;
    Parser.SetCurrentIndex(f.Body);
    if (brk || f.I == f.To) return true;
    f.I += f.Step;
    if (ExecRunLine()) return false;
    FlatSetCounter(f.Var, static_cast<std::int32_t>(f.I));
  }
  o = ops;
  QZ_FLAT_GO();

  // The expression steps.
load_integer:
  acc = sp->V->N.i32;
  QZ_FLAT_NEXT();
load_boolean:
  acc = sp->V->N.u8 ? 1 : 0;
  QZ_FLAT_NEXT();
load_literal:
  acc = sp->Imm;
  QZ_FLAT_NEXT();
spill:
  stack[top++] = acc;
  QZ_FLAT_NEXT();
negate:
  acc = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(acc));
  QZ_FLAT_NEXT();
element: {
  const TScValueList* items = sp->V->List();
  if (!items || acc < 0 || static_cast<std::uint64_t>(acc) >= items->size()) goto* evalFailed;
  const TScVariant* item = (*items)[static_cast<std::size_t>(acc)];
  if (!item || !item->VType || item->VType->Kind != vkLongInt) goto* evalFailed;
  acc = item->N.i32;
  QZ_FLAT_NEXT();
}
element_path: {
  // As EvalSteps' element path.
  const TScVariant* from = sp->V;
  if (sp->Src & 1) {
    const std::int64_t row = stack[--top];
    const TScValueList* rows = from->List();
    if (!rows || row < 0 || static_cast<std::uint64_t>(row) >= rows->size()) goto* evalFailed;
    from = (*rows)[static_cast<std::size_t>(row)];
    if (!from || !from->VType || from->VType->Kind != vkArray) goto* evalFailed;
  }
  const TScValueList* items = from->List();
  if (!items || acc < 0 || static_cast<std::uint64_t>(acc) >= items->size()) goto* evalFailed;
  const TScVariant* item = (*items)[static_cast<std::size_t>(acc)];
  if (sp->Imm >= 0) {
    if (!item || !item->VType || item->VType != from->VType->ExtType || item->VType->Kind != vkRecord)
      goto* evalFailed;
    const TScValueList* fields = item->List();
    if (!fields || static_cast<std::size_t>(sp->Imm) >= fields->size()) goto* evalFailed;
    item = (*fields)[static_cast<std::size_t>(sp->Imm)];
  }
  if (!item || !item->VType) goto* evalFailed;
  if (sp->Src & 2) {
    if (item->VType->Kind != vkBoolean) goto* evalFailed;
    acc = item->N.u8 ? 1 : 0;
  } else {
    if (item->VType->Kind != vkLongInt) goto* evalFailed;
    acc = item->N.i32;
  }
  QZ_FLAT_NEXT();
}
  QZ_STEP_OPERATORS(sp, QZ_FLAT_NEXT, goto* evalFailed)
refused:
  goto* evalFailed;
step_done:
  goto* evalOk;

  // A skipped part holding blocks (a while's body, an if's part): its
  // block openers announced from its tokens read once, as the walk's skip
  // announces them.
else_skip_blocks:
  if (!ChainSkip(*o->P) && !RunBeginBody(withList, locals, true, true)) return false;
  goto else_skipped;
while_skip_blocks:
  if (!ChainSkip(*o->P) && !RunBeginBody(withList, locals, true, true)) return false;
  ++o;
  QZ_FLAT_GO();
}

#undef QZ_FLAT_GO
#undef QZ_FLAT_EVAL
#undef QZ_FLAT_NEXT

}  // namespace qz::script
