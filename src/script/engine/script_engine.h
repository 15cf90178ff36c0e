#pragma once
// The script engine: loads a text (tokens and declarations), runs its main
// block straight from the token list, calls script procedures and registered
// host handlers, and records the first error of a load or run.
#include <atomic>
#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/engine/script_tokens.h"
#include "script/engine/script_values.h"

namespace qz::script {

/// Error codes with a fixed meaning (16-bit words, written signed).
enum : int {
  kErrUnitNotFound = -32768,
  kErrNotCreated = -32767,
  kErrOutOfRange = -32766,
  kErrDivByZero = -32765,
  kErrNotSupported = -32764,
  kErrExit = -32763,
  kErrFreed = -32762,
  kErrAssignClass = -32761,
  kErrVariantNil = -32760,
  kErrCustom = -32759,
  kErrOutOfMemory = -32758,
  /// The stop request of a host (and of RequestStop); never caught by try.
  kStopCode = 255,
};

struct TSCSError {
  std::int16_t ErrorCode = 0;
  std::int32_t ErrorPos = -1;
  std::string ErrorParam;
  std::string ErrorModule;
};

using TResourceFree = void (*)(void* id, void* data);

enum TPerformType : std::uint8_t {
  PtSet = 0, ptMinus, PtPlus, PtMul, ptDiv, PtIntDiv, PtIntMod, PtAnd, ptOr, ptXor, PtShl, PtShr,
  PtGreater, PtLess, PtEqual, PtNotEqual, PtGreaterEqual, PtLessEqual, ptIs, ptAs,
};

enum class TIdMode : std::uint8_t { Read, Reference, Address };
enum class TIdResult : std::uint8_t { Failed, Stored, New };

struct TFlatProgram;  // script_compiled_flat.cpp

class TScPasScript {
 public:
  explicit TScPasScript(void* id = nullptr);
  ~TScPasScript();
  TScPasScript(const TScPasScript&) = delete;
  TScPasScript& operator=(const TScPasScript&) = delete;

  // ---- Loading and running ----
  void SetText(std::string_view text);
  bool GetPData(std::string& image) const { return Parser.GetData(image); }
  void SetPData(std::string_view image);
  void RunScript();
  void Cleanup();

  // ---- Errors ----
  int GetErrorCode() const { return Error.ErrorCode; }
  int GetErrorPos() const { return Error.ErrorPos; }
  const std::string& GetErrorString() const { return Error.ErrorParam; }
  const std::string& GetErrorModule() const { return Error.ErrorModule; }
  /// The message of a code as CP932 text.
  static std::string ErrorToString(int code, std::string_view param);
  void RunError(TScPasScript* source, int code) { RunError2(source, code, {}); }
  void RunError2(TScPasScript* source, int code, std::string_view param);

  // ---- Callbacks ----
  std::function<int(void* id, TScPasScript* engine, const std::string& unitName)> OnUses;
  std::function<int(void* id, TScPasScript* engine, int position)> OnRunLine;
  /// Set by a host whose OnRunLine changes no script value or variable by
  /// itself, and calls ValuesMayHaveChanged() when it runs anything that
  /// might (window messages that may run script code): the engine then
  /// keeps what it resolved across statements (otherwise every OnRunLine
  /// counts as a change).
  bool RunLineKeepsValues = false;
  /// Set by a host that looks at statements only when it has a reason (its
  /// timer's period ended, a stop was asked, a function of its own ran):
  /// each statement then reads this flag, and OnRunLine runs only while it
  /// is raised (the host lowers it). Null: OnRunLine runs at every statement.
  const std::atomic<bool>* RunLineWanted = nullptr;
  void ValuesMayHaveChanged() { Touched(); }
  std::function<bool(void* id, TScPasScript* engine, const std::string& library, const std::string& entry,
                     TProcedure* proc, const std::string& convention)>
      OnExternal;

  // ---- Keeping a run in bounds ----
  /// Makes the running script stop at the next statement with kStopCode.
  /// Safe to call from another thread.
  void RequestStop() { stopRequested_.store(true); }
  /// Most statements (run-line points) a run may execute; 0 means no limit.
  /// Past the limit the run ends with kErrOutOfMemory.
  void SetStepLimit(std::uint64_t steps) {
    stepLimit_ = steps;
    Pace();
  }
  /// Most bytes a run may add to the process heap (strings, lists, arrays
  /// and whatever the host's functions keep for it); 0: no bound. Past it
  /// the run ends with kErrOutOfMemory.
  std::size_t MemoryLimit = 0;
  /// Compile plain-variable expressions when first met (see calc); off,
  /// every expression walks its tokens (for comparing the two).
  bool CompileExpressions = true;
  /// True (after recording kErrOutOfMemory) when the heap has grown past
  /// MemoryLimit since the run began, or would with `more` bytes. Callers
  /// that are about to make a large value ask first.
  bool MemoryExhausted(std::size_t more = 0);
  /// Appends `add` to the text value `s` (no alias of its text) within the
  /// text limit and MemoryLimit, as `+` does; false after recording why not.
  bool AppendText(TScVariant* s, std::string_view add);
  /// Bytes the process heap holds now (0 where that cannot be told).
  static std::size_t HeapInUse();

  // ---- Registration ----
  TProcedure* AddFunction(TRegisteredProc handler, std::string_view declaration, void* payload);
  TProcedure* AddClassFunction(TRegisteredProc method, void* object, std::string_view declaration, void* payload);
  bool RemoveFunction(TProcedure* proc);
  TProcedure* GetFunction(std::string_view name);
  TScVariant* AddVariable(std::string_view name, std::string_view typeText, bool readOnly);
  TScVariant* GetVariable(std::string_view name);
  TTypeRec* AddType(std::string_view name, std::string_view text);
  TTypeRec* AddTypeEx(std::string_view name);
  TTypeRec* AddClass(std::string_view name, std::string_view text, TRegisteredProc handler);
  TTypeRec* GetType(std::string_view name);
  void AddStandard();

  // ---- Values for hosts (caller owns) ----
  TScVariant* CreateInteger(std::int32_t n);
  TScVariant* CreateReal(long double x);
  TScVariant* CreateString(std::string_view s);
  TScVariant* CreateBool(bool b);
  TScVariant* CreateVarType(TScVariant* v);
  TScVariant* CopyVariant(TScVariant* v);
  TScVariant* NewValue(TTypeRec* t) { return CreateCajVariant(t, Types); }

  // ---- Resources ----
  void AddResource(TResourceFree freeProc, void* data);
  void* FindResource(TResourceFree freeProc) const;
  bool IsValidResource(TResourceFree freeProc, void* data) const;
  void RemoveResource(void* data);

  // ---- Units and introspection ----
  bool Attach(TScPasScript* unit) { return Attach2(unit, true); }
  bool Attach2(TScPasScript* unit, bool own);
  TProcedure* GetCurrProc() const { return ProcStack.empty() ? nullptr : ProcStack.back(); }
  TProcedure* PopProcStack();
  TProcedure* GetInheritedProc(TProcedure* proc) const;
  /// Call after renaming records of Procedures in place.
  void ProceduresRenamed() { procBloomSize_ = static_cast<std::size_t>(-1); }
  bool ExecRunLine() {
    // Only counted while nothing is due: the step limit and the next look
    // at the heap not reached (quietUntil_), no stop asked, and a host hook
    // that runs only on its flag with the flag lowered.
    if (++steps_ < quietUntil_ && !stopRequested_.load(std::memory_order_relaxed) &&
        !lookWanted_->load(std::memory_order_relaxed))
      return false;
    return ExecRunLineCounted();
  }
  // The statement counted: the limits, the stop and the host's hook
  // looked at, then what the next statements may pass over worked out
  // again (Pace).
  bool ExecRunLineCounted();
  bool SetArrayLength(TScVariant* arr, int n);

  // ---- Operations shared with the libraries ----
  bool Perform(TScVariant* left, TScVariant* right, TPerformType op);
  bool MakeCompat(TScVariant* v, TTypeRec* type);
  TScVariant* RunScriptProc(TProcedure* proc, TVariableList& params);
  TScVariant* RunScriptConstructor(TTypeRec* cls, TProcedure* method, TVariableList& params);
  bool GetClassProcedure(TCreatedClass* obj, TSCSClassType* cls, std::string_view name, bool allowPrivate,
                         TProcedure*& out);
  bool GetClassVariable2(TCreatedClass* obj, TSCSClassType* cls, std::string_view name, bool allowPrivate,
                         TScVariant*& out);
  TProcedure* FindClassMethod(TSCSClassType* cls, std::string_view internalName);
  static bool IsRelatedClass(TSCSClassType* a, TSCSClassType* b, bool eitherWay);
  /// True (after recording -32758) when the host stack used since the run
  /// or load began is past its budget.
  bool StackExhausted();
  int ParamCount(const TProcedure* p) const { return IntProcDefParam(p->Decl, -1); }

  // ---- State ----
  std::vector<std::string> UsedUnits;
  bool OwnedByAttacher = false;
  std::vector<TCreatedClass*> CreatedObjects;
  bool IsUnit = false;
  std::string ModuleName = "MAIN";
  int MainOffset = -1;
  void* Id = nullptr;
  TSCSError Error;
  int BeginNesting = 0;
  int MaxBeginNesting = 2147483647;
  // One level deeper in begin blocks while it lives; not `Entered` (the
  // error recorded) past MaxBeginNesting.
  struct TNesting {
    TScPasScript& Engine;
    bool Entered;
    explicit TNesting(TScPasScript& engine)
        : Engine(engine), Entered(++engine.BeginNesting <= engine.MaxBeginNesting) {
      if (!Entered) engine.RunError(&engine, kErrOutOfMemory);
    }
    ~TNesting() { --Engine.BeginNesting; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;
  };
  int MaxArrayLength = 2147483647;
  struct TResourceEntry {
    void* Data;
    TResourceFree FreeProc;
  };
  std::vector<TResourceEntry> Resources;
  TVariableList Variables;
  TTypeManager* Types = nullptr;
  TProcedureList Procedures;
  TScPascalParser Parser;
  std::vector<TProcedure*> ProcStack;
  TVariableList* CurrLocals = nullptr;
  std::vector<TScPasScript*> Attached;
  TSCSError LastException;

  // Standard types, set by AddStandard.
  TTypeRec* tByte = nullptr;
  TTypeRec* tChar = nullptr;
  TTypeRec* tLongInt = nullptr;
  TTypeRec* tString = nullptr;
  TTypeRec* tExtended = nullptr;
  TTypeRec* tBoolean = nullptr;
  TTypeRec* tVar = nullptr;
  TTypeRec* tArray = nullptr;
  TTypeRec* tObject = nullptr;
  TTypeRec* tResource = nullptr;

  /// Largest text a script may build, in bytes, and the most array
  /// elements, whatever MaxArrayLength says; beyond them kErrOutOfMemory.
  static constexpr std::size_t kMaxStringBytes = std::size_t(1) << 24;
  static constexpr int kMaxArrayElements = 1 << 20;
  /// The error parameters of kErrOutOfMemory that name the limit reached.
  static constexpr std::string_view kStringLimitParam = "\x01TEXT-LIMIT";
  static constexpr std::string_view kListLimitParam = "\x01LIST-LIMIT";
  /// The error parameters of error 22 that name what is wrong with a call's
  /// arguments: something other than a variable given to a var or a const
  /// parameter, more arguments than the parameters, fewer.
  static constexpr std::string_view kVarArgumentParam = "\x01VAR-ARGUMENT";
  static constexpr std::string_view kConstArgumentParam = "\x01" "CONST-ARGUMENT";
  static constexpr std::string_view kTooManyArgumentsParam = "\x01TOO-MANY-ARGUMENTS";
  static constexpr std::string_view kTooFewArgumentsParam = "\x01TOO-FEW-ARGUMENTS";
  /// Records kErrOutOfMemory naming the text limit (`list` false) or the
  /// array and list limit, and returns the code (for handlers).
  int LimitReached(bool list) {
    RunError2(this, kErrOutOfMemory, list ? kListLimitParam : kStringLimitParam);
    return kErrOutOfMemory;
  }
  /// Values at least this large ask MemoryExhausted before they are made.
  static constexpr std::size_t kLargeValueBytes = std::size_t(1) << 16;
  /// Deepest nesting of arrays and records in a value.
  static constexpr int kMaxValueDepth = 256;

 private:
  friend struct ScriptLoader;
  // Loading
  void LoadData();
  TTypeRec* ReadType(TScPascalParser& p, bool allowClass, const std::string& name);
  bool ProcessConsts(TVariableList& list);
  bool ProcessVars(TVariableList& list, bool globals);
  bool ReadProcDecl();
  bool ReadParamNames(TScPascalParser& p, const std::function<bool(const std::string&)>& taken,
                      std::vector<std::string>& all, int& mode, std::vector<std::string>& group);
  bool ReadExternal(TProcedure* proc);
  bool ForwardCheck();
  TTypeRec* ReadClass(TScPascalParser& p, const std::string& name);
  bool ReadClassMethod(TScPascalParser& p, TSCSClassType* cls, int visibility);
  bool ReadProperty(TScPascalParser& p, TSCSClassType* cls, int visibility);
  bool ReadProcType(TScPascalParser& p, TTypeRec*& out, const std::string& name);
  bool ReadParamGroupType(TScPascalParser& p, std::string& params, int mode,
                          const std::vector<std::string>& group, bool& closed);
  bool ReadResultType(TScPascalParser& p, TTypeRec*& result);
  bool IdentifierExists(bool globals, const TVariableList* locals, std::string_view name);
  bool ClassMemberExists(TSCSClassType* cls, std::string_view name);
  void RecordErrorAt(TScPascalParser& p, int code, std::string_view param = {});

  // Evaluation
  bool calc(TScValueList& withList, TVariableList* locals, TScVariant* dest, std::uint8_t stopToken);
  TIdResult GetIdentifier(TScValueList& withList, TVariableList* locals, TIdMode mode, TScVariant*& out);
  TIdResult ResolveStart(TScValueList& withList, TVariableList* locals, TIdMode mode, TScVariant*& out);
  TScVariant* GetProperty(TScVariant* ref);
  bool SetProperty(TScVariant* ref, TScVariant* value);
  TScVariant* ReadPropertyValue(TScVariant* v);

  // Statements
  // A block (begin, repeat or try part, except or finally part) or one
  // statement. `body`: the statement of if, case, for, while or with, where a
  // repeat or try is one whole statement, not the part of a block.
  bool RunBegin(TScValueList& withList, TVariableList* locals, bool skip, bool body = false);
  bool RunBeginBody(TScValueList& withList, TVariableList* locals, bool skip, bool body);
  bool RunBody(TScValueList& withList, TVariableList* locals, bool skip) { return RunBegin(withList, locals, skip, true); }
  bool SkipBlock();
  bool SkipStatement();
  bool RunAssignOrCall(TScValueList& withList, TVariableList* locals);
  bool RunIf(TScValueList& withList, TVariableList* locals);
  bool RunCase(TScValueList& withList, TVariableList* locals);
  // RunCase from its tokens, and its arms from the parser's token with the
  // selector's value and whether an arm matched before.
  bool RunCaseTokens(TScValueList& withList, TVariableList* locals);
  bool RunCaseArms(TScValueList& withList, TVariableList* locals, TScVariant* sel, bool matched);
  bool RunFor(TScValueList& withList, TVariableList* locals);
  bool RunWhile(TScValueList& withList, TVariableList* locals);
  bool RunRepeat(TScValueList& withList, TVariableList* locals);
  bool RunWith(TScValueList& withList, TVariableList* locals);
  bool RunTry(TScValueList& withList, TVariableList* locals);
  bool RunOne(TScValueList& withList, TVariableList* locals, bool skip);
  // The statements of a block from the parser's token on, the block's
  // opening word passed (kRepeatBlock: up to its until; kCompoundBlock:
  // past its end).
  static constexpr int kRepeatBlock = 0;
  static constexpr int kCompoundBlock = 2;
  static constexpr int kSingleStatement = 3;  // one statement, up to what ends it
  bool RunStatements(TScValueList& withList, TVariableList* locals, int blockState);

  // Calls
  bool ReadParams(TScValueList& withList, const TDeclInfo& decl, TVariableList& params, TVariableList* locals);
  TScVariant* DoProc(TScValueList& withList, TCreatedClass* obj, TProcedure* proc, TVariableList* locals);
  bool CallBody(TProcedure* proc, TVariableList& params, TScVariant* result, bool resultOwnedByList);
  TScVariant* DoClassConstructor(TScValueList& withList, TTypeRec* cls, TVariableList* locals, TProcedure* method);
  int RunInherited(TProcedure* method, TVariableList* locals, TScVariant* result);
  TCreatedClass* NewObject(TTypeRec* cls);
  TScVariant* ObjectValue(TTypeRec* cls, TCreatedClass* obj, bool readOnly);
  void ReleaseParams(TVariableList& params);

  void ClearError() { Error = TSCSError{}; }
  void FreeTypes();

  struct TCalcEntry {
    bool IsOp;
    TPerformType Op;
    int Level;
    TScVariant* V;
  };
  std::vector<TCalcEntry> calcStack_;

  // Expressions made only of plain variables (integer, real and boolean),
  // number literals, brackets, prefixes and operators are compiled when calc
  // first meets them (per token of their start) into the operand and
  // operator list calc would build, with the variables resolved to their
  // slots; later evaluations skip the token walk and the name lookups and
  // work on scratch values instead of new ones (script_compiled.cpp).
  struct TCallFrame;
  struct TCompiledOperand {
    // Field: the slot's record value, field FieldIndex of RecordType.
    // Element: the slot's array value, at the index that compiled
    // expression GroupIndex gives.
    // Call: script function Proc (found at ProcIndex of the procedure list
    // while ProcEpoch holds) with value parameters, its arguments starting
    // at ArgStarts.
    // Std: a function of the standard library that changes nothing
    // (StdFn), its arguments' compiled forms in ArgForms (a text argument:
    // a plain variable's form, or -1 for the literal at ArgStarts).
    // CharLiteral: a text literal of one character (its code in Int),
    // compared with StrGet(...) or another one.
    // Element2: name[i][j], an element of the element, the second index
    // compiled expression Index2.
    // Element and Element2 are an element path: with FieldIndex >= 0 the
    // path ends in field FieldIndex of the element, a record of type
    // RecordType (name[i].f, name[i][j].f). A path is read, assigned and
    // bound as one operand (script_compiled_elements.cpp).
    // TextLiteral: a text literal of another length than one (NameToken its
    // token), compared with a string variable or another one.
    enum Source : std::uint8_t {
      Slot,
      IntLiteral,
      RealLiteral,
      Group,
      Field,
      Element,
      Call,
      Std,
      CharLiteral,
      Element2,
      TextLiteral
    } From = Slot;
    std::int32_t Index2 = -1;
    enum StdFunction : std::uint8_t {
      StdLength,
      StdOrdStrGet,
      StdStrGet,
      StdPos,
      StdTrunc,
      StdRound,
      StdAbs,
      StdSqrt,
      StdCopyLength  // Length(Copy(s, index, count)): InnerToken Copy's name
    } StdFn = StdLength;
    std::uint8_t PrefixCount = 0;
    std::uint8_t Prefixes[4] = {};
    std::int32_t SlotIndex = 0;  // as slotCache_: i + 1 locals[i], -(i + 1) Variables[i]
    std::int32_t NameToken = 0;  // the variable's token, to check the slot's name
    std::int32_t GroupIndex = -1;
    long double Number = 0;
    std::int32_t Int = 0;  // an integer literal's Number, converted once
    std::int32_t FieldIndex = -1;
    const TTypeRec* RecordType = nullptr;
    TProcedure* Proc = nullptr;
    std::size_t ProcIndex = 0;
    mutable std::uint64_t ProcEpoch = 0;
    std::vector<std::int32_t> ArgStarts;
    std::vector<std::int32_t> ArgForms;  // the arguments' compiled forms
    // For a call: the sizes of the locals (SeenList) and globals when the
    // name was last found in neither.
    mutable std::size_t SeenLocals = 0, SeenGlobals = 0;
    // The list and value the slot held when its name was last checked.
    mutable const TVariableList* SeenList = nullptr;
    mutable const TScVariant* SeenValue = nullptr;
    // For a call: the frame kept between its calls (TCallFrame), or none
    // to be tried.
    mutable TCallFrame* Frame = nullptr;
    mutable bool NoFrame = false;
    // The family of call frames (TCallFrame::Family) whose list the name
    // was last checked against, 0 none: every frame of it holds the same
    // names at the same places, so the check holds for each of them.
    mutable std::uint64_t SeenFamily = 0;
    // For Std's Ord(StrGet(...)): the inner name's token and procedure.
    std::int32_t InnerToken = -1;
    TProcedure* InnerProc = nullptr;
  };
  // The parameters of a compiled call's script function (numbers and
  // booleans, no var section), its RESULT reference and Result, kept from
  // call to call so that a call only sets their values; a call made while
  // it is in use (recursion) takes the next depth's frame.
  struct TCallFrame {
    TProcedure* Proc = nullptr;
    TVariableList Params;
    TScVariant* Result = nullptr;
    int Entry = -1;  // the body's first token
    std::int32_t Body = 0;  // the body's compiled statement: index + 1, -1 none, 0 not looked for
    bool InUse = false;
    // The locals of its var section (numbers and booleans of named types)
    // after RESULT, from LocalsFrom on, made afresh (zero) at each call;
    // kept while the procedure list and the globals they were checked
    // against stay as they were.
    std::size_t LocalsFrom = 0;
    std::uint64_t LocalsEpoch = 0;
    std::size_t LocalsGlobals = 0;
    // The frame of the next depth, for a call made while this one is in
    // use (recursion through the same call site); made the first time.
    TCallFrame* Deeper = nullptr;
    TCallFrame* Shallower = nullptr;
    // Of the call site's own frame: the frame the last call took, where the
    // next one starts looking for a frame not in use.
    TCallFrame* Hint = nullptr;
    // Frames of one procedure whose lists hold the same names at the same
    // places (every depth of every call site) share a family number, never
    // given twice (script_compiled_calls.cpp).
    std::uint64_t Family = 0;
    // The body compiled whole for its family (script_compiled_frames.cpp),
    // looked for once per frame; nullptr none.
    const struct TFrameCode* Code = nullptr;
    bool CodeTried = false;
    // Of a call site's own frame: the call compiled for a caller of the
    // main program (its arguments on the globals).
    std::shared_ptr<const TFrameCode> SiteCode;
    bool SiteTried = false;
    // The `with` records of a call's body run from its code (empty between
    // calls): a frame runs one call at a time, so the list is kept with it
    // instead of made per call.
    TScValueList With;
  };
  std::vector<std::unique_ptr<TCallFrame>> callFrames_;
  // The body of `frame` run from its family's code (RunNode's way for
  // what the code leaves to the tree); false when it has none
  // (script_compiled_frames.cpp).
  bool RunFrameCode(TCallFrame& frame, TScValueList& withList, bool& ok);
  // The frame whose list the running compiled call's body has as its
  // locals (nullptr outside one), and the family a list belongs to: 0 for
  // any list but that frame's.
  TCallFrame* runFrame_ = nullptr;
  std::uint64_t FamilyOf(const TVariableList* list) const {
    return runFrame_ && list == &runFrame_->Params ? runFrame_->Family : 0;
  }
  // Puts a new frame into its procedure's family (one whose names are the
  // frame's, at the same places), or into a new one.
  void JoinFrameFamily(TCallFrame& f);
  std::unordered_map<const TProcedure*, const TCallFrame*> frameFamilies_;
  std::uint64_t lastFamily_ = 0;
  // A frame like `f` for the next depth (its values new, zero).
  TCallFrame* DeeperFrame(TCallFrame& f);
  void ClearCallFrames();
  TCallFrame* CallFrameFor(const TCompiledOperand& o, TProcedure* proc, TTypeRec* resultType);
  // The call site's frame (made the first time) with its body's compiled
  // statement looked for; nullptr when the call has none or it is in use.
  TCallFrame* ReadyFrame(const TCompiledOperand& o) { return ReadyFrame(o, o.Proc->Info()); }
  TCallFrame* ReadyFrame(const TCompiledOperand& o, const TDeclInfo& info);
  struct TCompiledExpr {
    std::vector<TCompiledOperand> Operands;
    std::vector<TPerformType> Ops;  // Ops[k] stands between operands k and k + 1
    std::vector<std::uint8_t> Levels;
    std::uint8_t StopToken = 0;
    bool HasDivide = false;  // a '/' at the top level
    bool HasCall = false;    // an operand is a call
    std::uint8_t Calls = 0;  // how many
    bool IntOnly = false;  // operands and operators EvalIntegers may take (kinds checked when run)
    std::int32_t EndIndex = -1;  // token where the expression ends
    int ScratchNeed = 0;         // scratch values used, groups included
    // The operands and operators in the order of their evaluation (postfix):
    // k >= 0 operand k, k < 0 the operator Ops[-k - 1].
    std::vector<std::int8_t> Postfix;
    // For `name := expression`: the target as SeenList/SeenValue above.
    mutable const TVariableList* TargetList = nullptr;
    mutable const TScVariant* TargetValue = nullptr;
  };
  enum class TFastCalc : std::uint8_t { Done, Failed, NotHandled };
  // A number or boolean of a compiled expression held unboxed: the kind of
  // the value calc would make, its integer (widened with its signedness,
  // booleans 0 or 1) or its real (already rounded to the kind).
  struct TNumber {  // no initializers: a stack of them is made per evaluation
    int Kind;
    std::int64_t I;
    long double R;
  };
  bool EvalNumbers(const TCompiledExpr& e, TVariableList* locals, int destKind, TNumber& out);
  // EvalNumbers of an IntOnly expression whose variables are all Integer or
  // Boolean (literals Integer): false for anything else, which EvalNumbers
  // then takes.
  bool EvalIntegers(const TCompiledExpr& e, TVariableList* locals, std::int64_t& out, bool& isBoolean);
  // An expression with a call of a script function, on unboxed numbers:
  // its operands read left to right as calc reads them (the call run where
  // it stands, once), then reduced as EvalNumbers reduces; what the numbers
  // do not take is reduced from values with Perform, from the operands as
  // read. NotHandled only before the call ran.
  TFastCalc CalcWithCall(const TCompiledExpr& e, TVariableList* locals, TScVariant* dest);
  // The call's result as a number and the type of its value; NotHandled
  // before anything ran.
  // A call of a compiled expression run from its tokens as calc runs it
  // (DoProc), its result read into `out`.
  TFastCalc CallFromTokens(const TCompiledOperand& o, TVariableList* locals, TNumber& out, TTypeRec*& type);
  TFastCalc CallNumber(const TCompiledOperand& o, TVariableList* locals, TNumber& out, TTypeRec*& type);
  // A call of the main program run from its site's code (result in
  // `result`); false when it has none and CallNumber's way takes it.
  bool RunSiteCall(const TCompiledOperand& o, TNumber& out, TTypeRec*& type, TFastCalc& result);
  // RunSiteCall in two: the site's code (made on its first call; nullptr
  // when it has none) and, while the globals it was made on hold, its call
  // run (a loop of such calls finds the code once).
  const struct TFrameCode* SiteCodeOf(const TCompiledOperand& o);
  bool SiteCodeHolds(const TFrameCode& code) const;
  TFastCalc RunSiteCode(const TFrameCode& code, TNumber& out, TTypeRec*& type);
  // A call of a script procedure standing as a statement, run from its
  // call site's frame; NotHandled before anything ran.
  TFastCalc CallStatement(const TCompiledOperand& o, TVariableList* locals);
  // The variable operand's value (references followed), nullptr when it
  // has no type or calc is to read it.
  TScVariant* ValueOfOperand(const TCompiledOperand& o, TVariableList* locals) {
    TScVariant* v = o.From == TCompiledOperand::Slot ? SlotOperand(o, locals) : OperandValue(o, locals);
    return v && v->VType ? v : nullptr;
  }
  // CallTargetHolds' first look: nothing changed since the name was last
  // checked (the same locals and globals, the procedure list of the same
  // epoch: the filter in front of it is rebuilt, and the epoch moves on,
  // whenever the list changed).
  bool CallTargetSeen(const TCompiledOperand& o, const TVariableList* locals) const {
    // Another frame of the family the locals were searched in has their
    // names and size.
    return (locals == o.SeenList || (o.SeenFamily != 0 && FamilyOf(locals) == o.SeenFamily)) &&
           o.ProcEpoch == procEpoch_ && (locals ? locals->size() : 0) == o.SeenLocals &&
           Variables.size() == o.SeenGlobals && procBloomSize_ == Procedures.size() &&
           procBloomBack_ == (Procedures.empty() ? nullptr : Procedures.back());
  }
  // v stored into dest (of kind dk) as Perform stores it; false for a kind
  // dest refuses.
  static bool StoreNumber(TScVariant* dest, int dk, const TNumber& v);
  // A number or boolean value unboxed; false for other kinds.
  static bool NumberOf(const TScVariant* v, TNumber& x);
  // An operator of EvalNumbers on a and b into a; false where Perform is
  // to apply it.
  static bool ApplyNumbers(TPerformType op, TNumber& a, const TNumber& b);
  // Operands evaluated into values, reduced with FastOperator and Perform
  // in calc's order into vals[0].
  TFastCalc ReduceValues(const TCompiledExpr& e, TScVariant** vals, int n);
  // Perform of one of e's operators; an error it records is placed at e's
  // end (its closing bracket), where calc meets it.
  bool PerformAt(const TCompiledExpr& e, TScVariant* left, TScVariant* right, TPerformType op);

  // Statements compiled the first time they run (outside with): a block, an
  // if, a while or a repeat becomes a tree over the token positions of its
  // statements, so that a pass goes from statement to statement without
  // reading the tokens between them; an assignment keeps its target and
  // expression compiled, anything else (for, case, try, with, calls) runs
  // from its tokens as a leaf of the tree. Each node does what the token
  // walk does (run lines, nesting, errors where they are recorded); a
  // statement that leaves the parser elsewhere than expected hands the rest
  // of its block to the token walk (script_compiled_statements.cpp).
  struct TCompiledStmt {
    enum Kind : std::uint8_t { Walk, Simple, Block, If, While, Repeat, Case } K = Walk;
    bool Entered = false;    // reached through RunBegin (nesting and stack checks)
    bool PlainSkip = false;  // skipping it only moves the parser to End
    std::int32_t Start = 0;
    std::int32_t End = 0;        // the token the token walk leaves the statement at
    std::int32_t Cond = -1;      // if, while, repeat: the condition's first token
    std::int32_t CondExpr = -1;  // its compiled form, -1 none
    std::int32_t Then = -1;      // if: the then part; while: the body (node indices)
    std::int32_t Else = -1;      // if: the else part
    std::int32_t ElseBody = -1;  // if: the else part's first token
    std::int32_t Until = -1;     // repeat: the until token
    std::int32_t Target = -1;    // simple `target := expression`: the target's compiled form
    std::int32_t Expr = -1;      // and the expression's
    // `P(a, ...)` of a script procedure with value parameters: its call.
    bool ProcCall = false;
    TCompiledOperand CallOp;
    // A procedure statement of the main program as its site's code runs it
    // (a for's body run pass after pass), compiled when first asked.
    mutable std::shared_ptr<const struct TFrameCode> SiteCode;
    mutable bool SiteTried = false;
    std::vector<std::int32_t> Items;  // block, repeat: the statements
    // case: its arms, each its labels (Integer literals) and its statement;
    // the selector is Cond/CondExpr, an else part Else/ElseBody.
    struct TCaseArm {
      std::int32_t LabelAt = 0;  // the first label's token
      std::int32_t Body = -1;    // the statement after the colon (node index)
      std::vector<std::int32_t> Values;
    };
    std::vector<TCaseArm> Arms;
    // `s := s + term + ...` with a string variable s: the terms' texts
    // gathered and appended once (AppendTerms without reading tokens).
    struct TAppendTerm {
      enum Kind : std::uint8_t { Text, Variable, IntToStr, Copy } K = Text;
      std::string_view Literal;            // Text
      std::int32_t A = -1, B = -1, C = -1;  // compiled forms: the variable, or the call's arguments
      TCompiledOperand Call;               // IntToStr, Copy: the name's procedure
    };
    std::vector<TAppendTerm> Terms;
    bool Replace = false;  // `s := term + ...`: the terms' text replaces s's
    // In a loop bound by frame BoundGen (TBoundFrame): the condition's and
    // the expression's steps (offsets into the frame's Steps, -1 none) and
    // the Integer (or the string appended to) the assignment writes.
    mutable std::uint32_t BoundGen = 0;
    mutable std::int32_t BoundCond = -1, BoundCondEnd = -1;
    mutable std::int32_t BoundExpr = -1, BoundExprEnd = -1;
    mutable TScVariant* BoundTarget = nullptr;
    // An array element assigned: BoundTarget is the array, these the
    // index's steps.
    mutable std::int32_t BoundIndex = -1, BoundIndexEnd = -1;
    // `s := s + v` bound: the string or character variable v appended.
    mutable const TScVariant* BoundSource = nullptr;
    // A real assignment's or a condition's real steps (the frame's RealSteps).
    mutable std::int32_t BoundReal = -1, BoundRealEnd = -1;
    // Its expressions run bound calls (BindCall).
    mutable bool BoundCalls = false;
    // An element path assigned (BoundTarget its array): the second index's
    // steps, -1 none.
    mutable std::int32_t BoundIndex2 = -1, BoundIndex2End = -1;
    mutable std::uint16_t BoundKind = 0;  // and the element's kind
    mutable std::int32_t BoundField = -1;  // and its field, -1 none
    // The elements its real steps read or write (the frame's Fetches).
    mutable std::int32_t BoundFetch = -1, BoundFetchEnd = -1;
    // The loop run (layerRuns_) in which its stack was last asked as a
    // layer of a loop's body.
    mutable std::uint64_t LayerRun = 0;
    // An if whose tokens let it run as a chain (RunIfChain): 1, -1 not, 0
    // not yet looked at.
    mutable std::int8_t Chain = 0;
    // And then its then part's first token, and whether the token after
    // that part is its else.
    mutable bool ChainElse = false;
    mutable std::int32_t ChainThen = -1;
    // `s := Copy(t, index, count)` bound (BindCopyReplace): BoundTarget s,
    // BoundSource t, the index's steps BoundExpr, the count's BoundIndex2.
    mutable bool BoundCopy = false;
    // Skipping it when that is more than moving the parser (ChainSkip):
    // the block openers the walk's skip announces as run lines, then where
    // it leaves the parser; SkipEnd 0 not yet worked out, -1 not to be.
    mutable std::vector<std::int32_t> SkipLines;
    mutable std::int32_t SkipEnd = 0;
    // A loop's remaining passes [1] (a for's single statement joined to its
    // passes, for an assignment) and a for's body [0] run as one list
    // of steps with jumps, made for the binding it was made under
    // (script_compiled_flat.cpp).
    mutable std::shared_ptr<const TFlatProgram> Flat[2];
  };
  // A while or repeat loop from its second pass on: the Integer and Boolean
  // variables its compiled conditions and Integer assignments read and
  // write resolved once to their values, each such expression made into
  // steps on them. The values hold while nothing but those statements
  // runs; anything that may run other code (calc, a call, the token walk,
  // the host's OnRunLine) counts in touch_, and the next bound statement
  // checks every slot again (a slot that changed ends the binding; the
  // statements then go the compiled way).
  // An expression's steps end in a step of their own (kEnd); Op, the
  // place of the step's code in EvalSteps' table, is set once the loop is
  // bound.
  struct TBoundStep {
    TBoundStep() = default;
    TBoundStep(std::uint8_t code, std::uint8_t src, std::int32_t imm, const TScVariant* v)
        : Code(code), Src(src), Imm(imm), V(v) {}
    std::uint8_t Code = 0;
    std::uint8_t Src = 0;  // where its operand comes from: a value, Imm, or the stack
    std::uint8_t Op = 0;
    std::int32_t Imm = 0;
    const TScVariant* V = nullptr;
  };
  // Real arithmetic bound in a loop: an expression of Integer, Boolean and
  // real variables (or record fields) and literals whose kinds are fixed
  // when bound, made into steps that each compute one operator as
  // EvalNumbers computes it (long double, each result rounded to its kind,
  // an integer left side made Extended by '/' or a real right side): a
  // step reads its two sides where they stand (a variable, a literal of
  // its own, an earlier step's result) in the format they are kept in, and
  // writes its result in its kind's format, which rounds it. An
  // assignment's last step writes the real variable itself
  // (script_bound_reals.cpp).
  struct TBoundFrame;
  union TRealSlot {
    long double E;
    double D;
    float F;
    std::int64_t I64;
    std::int32_t I32;
    std::uint8_t U8;
  };
  struct TRealStep {
    // The step made for its sides' and result's formats; false for a
    // division by zero (the way of values reports it).
    bool (*Run)(const TRealStep&) = nullptr;
    const void* L = nullptr;  // the left side (or the one operand)
    const void* R = nullptr;  // the right side
    void* D = nullptr;        // where the result goes
    std::uint8_t Code = 0;
    std::uint8_t LF = 0, RF = 0, DF = 0;  // the formats of L, R and D
    std::uint8_t LWhere = 0, RWhere = 0, DWhere = 0;  // a place of its own, another step's result, a literal
    std::int32_t LIndex = -1, RIndex = -1;  // the steps whose results L and R are
    mutable TRealSlot Res{};
    TRealSlot LeftLiteral{}, RightLiteral{};
  };
  // Runs the steps; false for a division by zero. `flag` is a condition's
  // value (the last step's boolean).
  static bool EvalRealSteps(const TRealStep* p, const TRealStep* end, std::int64_t& flag);
  // The steps of real expression e with its literals typed by destKind,
  // its value's place pushed on `refs`; false (nothing to keep) when it
  // does not bind.
  struct TRealRef;
  bool BindRealExpr(TBoundFrame& f, const TCompiledExpr& e, TVariableList* locals, int destKind,
                    std::vector<TRealRef>& refs, int depth);
  // Binds s's real assignment or real condition; false when it does not bind.
  bool BindRealStmt(TBoundFrame& f, const TCompiledStmt& s, TVariableList* locals);
  // The steps' places in the frame's list made into addresses, once the
  // loop is bound.
  static void PlaceRealSteps(TBoundFrame& f);
  struct TBoundFrame {
    std::vector<TRealStep> RealSteps;
    const TCompiledStmt* Root = nullptr;  // the loop statement it was bound for
    std::uint32_t Gen = 0;
    bool Broken = false;
    TVariableList* Locals = nullptr;
    std::uint64_t SeenTouch = 0;
    std::vector<TBoundStep> Steps;
    struct TBinding {
      const TCompiledOperand* Op;
      const TScVariant* V;    // the value (references followed)
      const TScVariant* Raw;  // the slot's own value
      std::uint16_t Kind;  // kCallBinding: a bound call, V its frame's Result
      bool Target;  // written: it must stay writable
      TVariableList* Locals = nullptr;  // a callee's frame, or the loop's locals
    };
    static constexpr std::uint16_t kCallBinding = 0xFFFF;
    static constexpr std::uint16_t kStdBinding = 0xFFFE;  // a library function's name (Op)
    std::vector<TBinding> Bindings;
    // An element path of a bound real statement: its indexes' Integer
    // steps (Index2 -1 for one index), its array (a binding of the frame),
    // the element's kind when bound; found before the real steps run and
    // read into real step Step's result, or, for the target, written from
    // it after they ran.
    struct TFetch {
      const TCompiledOperand* Op = nullptr;
      const TScVariant* Array = nullptr;
      std::int32_t Index = -1, Index2 = -1;
      // An index that is one Integer variable: read straight.
      const TScVariant* Var = nullptr;
      const TScVariant* Var2 = nullptr;
      // A read: the side of the step that reads it (set once the loop is
      // bound), pointed at the element found. The target: the step whose
      // result is written to it.
      mutable const void** Place = nullptr;
      std::int32_t Step = -1;
      // An earlier fetch of the statement with the same path (the same
      // variable, the same index texts): its element taken, -1 none.
      std::int32_t Same = -1;
      std::uint16_t Kind = 0;
      bool Target = false;
      mutable TScVariant* Found = nullptr;
    };
    std::vector<TFetch> Fetches;
    std::size_t FetchFrom = 0;  // the first fetch of the statement being bound
  };
  // A frame made for the time a loop runs, the one before it restored.
  struct TBoundScope {
    TBoundFrame*& current;
    std::size_t& depth;
    TBoundFrame* previous;
    bool tried = false;
    bool made = false;
    ~TBoundScope() {
      if (made) {
        current = previous;
        --depth;
      }
    }
  };
  // EvalIntegers on bound steps from p to their end step `end` (their
  // kinds were checked when bound);
  // false for a division by zero or an element out of range, which the
  // compiled way reports, or, with the error recorded, for a run line of a
  // bound call's body that ended the run (the statement then fails).
  // The steps of a statement's bound calls only where it has some.
  template <bool Calls>
  bool EvalSteps(const TBoundStep* p, const TBoundStep* end, std::int64_t& out);
  bool EvalBound(const TCompiledStmt& s, const TBoundStep* p, const TBoundStep* end, std::int64_t& out) {
    return s.BoundCalls ? EvalSteps<true>(p, end, out) : EvalSteps<false>(p, end, out);
  }
  std::vector<std::unique_ptr<TBoundFrame>> boundFrames_;
  std::size_t boundDepth_ = 0;
  TBoundFrame* bound_ = nullptr;
  std::uint32_t boundGen_ = 0;
  std::uint64_t touch_ = 0;
  void Touched() { ++touch_; }
  // Binds loop statement s and the statements inside it, unless a frame
  // for these locals covers it already; the frame made, or nullptr.
  TBoundFrame* BindLoop(const TCompiledStmt& s, TVariableList* locals);
  // Binds s for the rest of the loop scope stands for (once per scope).
  void EnterBound(TBoundScope& scope, const TCompiledStmt& s, TVariableList* locals);
  // Loop s was bound last at this depth over these locals and its steps
  // stand (a loop of a function whose call site keeps its frame): it is
  // bound from its first pass, its slots checked before the first bound
  // statement runs.
  bool KeptLoop(const TCompiledStmt& s, const TVariableList* locals) const;
  void BindStmt(TBoundFrame& f, const TCompiledStmt& s, TVariableList* locals, int depth);
  TScVariant* BoundOperand(const TCompiledOperand& o, TVariableList* locals, bool target);
  // A variable or field read in a loop: resolved and its binding kept;
  // nullptr when it does not bind.
  const TScVariant* BindRead(TBoundFrame& f, const TCompiledOperand& o, TVariableList* locals);
  // A loop's block with RunEntered's checks, the stack asked once per loop.
  bool RunLoopBlock(const TCompiledStmt& block, TScValueList& withList, TVariableList* locals, int blockState,
                    bool& stackSeen);
  // A bound loop whose condition binds without calls and whose block holds
  // only bound Integer assignments without calls runs the block in place:
  // its statements listed once (at most kMaxInPlace), each run from its
  // steps while its binding holds (otherwise the way RunItems takes), the
  // condition evaluated from its steps the same way.
  static constexpr std::size_t kMaxInPlace = 16;
  // The block's statements into `items` when loop s and they run in place;
  // 0 when not.
  std::size_t InPlaceItems(const TCompiledStmt& s, const TCompiledStmt& block, TVariableList* locals,
                           const TCompiledStmt** items);
  bool RunBlockInPlace(const TCompiledStmt& block, const TCompiledStmt* const* items, std::size_t n,
                       TScValueList& withList, TVariableList* locals, int blockState, bool& stackSeen);
  bool ConditionInPlace(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals, TScVariant*& cond,
                        std::uint8_t stop, bool& value, bool& stackSeen);
  bool BindExpr(TBoundFrame& f, const TCompiledExpr& e, TVariableList* locals, std::vector<std::uint8_t>& kinds,
                int depth);
  // A call of a script function bound as its call site's frame's values:
  // the frame taken (unless in use), the arguments stored into its
  // parameters, Result zeroed, its body's Integer and Boolean assignments
  // (each with its run line; steps that cannot fail) run as steps on the
  // frame, Result loaded, the frame given back. Only where its name still
  // stands for it.
  bool BindCall(TBoundFrame& f, const TCompiledOperand& o, TVariableList* locals, std::vector<std::uint8_t>& kinds,
                int depth);
  // Functions of the standard library in a loop's Integer steps
  // (script_compiled_texts.cpp): Length, Pos, Ord(StrGet()), StrGet
  // compared, Trunc and Round (of an Integer expression, or of Abs or Sqrt
  // of one) as steps of code `library` on the bound string variables; their
  // names bound (kStdBinding) and checked again with the loop's slots.
  bool BindLibrary(TBoundFrame& f, const TCompiledOperand& o, TVariableList* locals, std::vector<std::uint8_t>& kinds,
                   int depth, std::uint8_t spill, std::uint8_t library, std::uint8_t pair);
  // One library step on the loaded value; false where the library refuses
  // (the compiled way then reports it).
  bool LibraryStep(const TBoundStep& p, std::int64_t& acc, std::string_view& text) const;
  // A library step of two Integer arguments, a and the loaded value.
  static bool LibraryPair(const TBoundStep& p, std::int64_t a, std::int64_t& acc);
  // The name of a library operand (and of its inner function) still the
  // procedure it was compiled for.
  bool StdBindingHolds(const TCompiledOperand& o, TVariableList* locals);
  // Length(Copy(s, index, count)) at token j (Length's name) into o; the
  // token after its bracket, or -1.
  int CompileCopyLength(int j, TVariableList* locals, TCompiledOperand& o, int depth);
  // Copy's length for text s as CopyText cuts it.
  static std::int32_t CopyLength(std::size_t size, std::int32_t index, std::int32_t count);
  // A comparison of two texts: string variables or text literals.
  static bool IsTextComparison(const TCompiledExpr& e);
  // Its steps: the texts compared where they stand, a boolean loaded.
  bool BindTextComparison(TBoundFrame& f, const TCompiledExpr& e, TVariableList* locals,
                          std::vector<std::uint8_t>& kinds, std::uint8_t spill, std::uint8_t library);
  // An expression that is IntOnly but for library operands, character
  // literals and `not`.
  static bool LibraryMayBind(const TCompiledExpr& e);
  // A library function in a real expression (script_bound_reals.cpp): Abs
  // and Sqrt of a bound expression, Trunc and Round, Length of a string.
  bool BindRealLibrary(TBoundFrame& f, const TCompiledOperand& o, TVariableList* locals, std::vector<TRealRef>& refs,
                       int depth);
  // A bound statement with calls runs bound only when the callee's block
  // may nest; otherwise it goes the compiled way, which reports it.
  bool BoundCallsMayRun(const TCompiledStmt& s) const { return !s.BoundCalls || BeginNesting < MaxBeginNesting; }
  // The frame binding s for these locals, its slots checked again when
  // something else ran since; nullptr when s is not bound.
  const TBoundFrame* BoundFor(const TCompiledStmt& s, TVariableList* locals) {
    TBoundFrame* f = bound_;
    if (f && s.BoundGen == f->Gen && !f->Broken && f->Locals == locals && f->SeenTouch == touch_) return f;
    return BoundForChecked(s, locals);
  }
  const TBoundFrame* BoundForChecked(const TCompiledStmt& s, TVariableList* locals);
  std::vector<std::unique_ptr<TCompiledStmt>> stmts_;
  std::vector<std::int32_t> stmtCache_;  // per token: 0 not tried, -1 not compiled, else index + 1
  // The compiled statement at the parser's token (begin, if, while or
  // repeat), compiling it the first time; nullptr when it does not compile.
  const TCompiledStmt* CompiledStatement(TVariableList* locals);
  // stmtCache_'s entry for the parser's token; nullptr when statements are
  // not compiled.
  std::int32_t* StatementCacheEntry();
  // The assignment at the parser's token compiled (the body of a for).
  const TCompiledStmt* CompiledSimple(TVariableList* locals);
  int CompileStmt(int index, TVariableList* locals, int depth, bool entered);
  int StatementEnd(int index, int depth) const;
  bool RunSimpleAfterRunLine(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals);
  bool RunNode(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals);
  // As RunIf (script_compiled_texts.cpp): a bound condition and the bound
  // Integer assignments of its parts run from their steps where they stand.
  bool RunIfNode(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals);
  // RunIfNode after the if's run line.
  bool RunIfNodeAfterLine(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals);
  // As RunEntered, for a part of an if or a case's else part.
  bool RunIfPart(const TCompiledStmt& c, TScValueList& withList, TVariableList* locals, bool skip);
  // A loop's body run as layers (script_compiled_loops.cpp): an if, a
  // block and a bound assignment inside it run as RunEntered, RunNode and
  // RunItems run them, the stack asked once per node and loop run (from
  // the same frame it answers the same), a bound assignment from its
  // steps in place; other kinds as RunNode runs them.
  std::uint64_t layerRuns_ = 0;
  std::uint64_t NewLayerRun() { return ++layerRuns_; }
  bool RunLayer(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals, bool skip,
                std::uint64_t run);
  bool RunLayerNode(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals, std::uint64_t run);
  bool RunLayerItems(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals, int blockState,
                     std::uint64_t run);
  bool RunLayerIf(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals, std::uint64_t run);
  // RunLayerIf after the if's run line.
  bool RunLayerIfAfterLine(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals, std::uint64_t run);
  // An if of a loop's layers after its run line, and the ifs of its else
  // parts (`else if`), run as one chain (script_compiled_conditions.cpp):
  // the tokens between its parts checked once (Chain), each bound
  // condition evaluated (fused or from its steps) and each part that is a
  // bound Integer assignment run from its steps in place, a part not
  // taken skipped, as RunLayerIf and RunLayer run them; at anything else
  // the chain hands the node it stands at to them.
  // Layer: an if of a loop's layers (RunLayerIf), otherwise an if node
  // (RunIfNode; run unused).
  template <bool Layer>
  bool RunIfChain(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals, std::uint64_t run);
  // `s := Copy(t, index, count)` in a loop (script_compiled_conditions.cpp):
  // s and t string variables bound, the name bound as the library's, the
  // index and the count Integer steps without calls. Run, the piece is put
  // in s's place (its buffer kept); false where the steps fail or the
  // piece is one the token way is to ask the memory for (the compiled way
  // then reports or makes it), nothing changed.
  bool BindCopyReplace(TBoundFrame& f, const TCompiledStmt& s, TVariableList* locals, TScVariant* target);
  bool RunBoundCopy(const TCompiledStmt& s, const TBoundFrame& f);
  // A chain's bound condition without calls: a text compared with
  // another read where they stand, anything else from its steps.
  bool ChainCondition(const TBoundFrame& f, const TCompiledStmt& s, std::int64_t& v);
  // RunBeginBody's skip of part c (not PlainSkip) from its tokens read
  // once: each block opener the walk announces, then the parser left where
  // the walk leaves it. false when that skip would fail (the walk reports
  // it).
  bool ChainSkip(const TCompiledStmt& c);
  // Whether s's tokens make it a chain's if (s.Chain 1, or -1); once.
  bool ChainShape(const TCompiledStmt& s);
  // A chain's part that is a block of bound Integer assignments (a loop's
  // layer), run as RunLayer and RunLayerItems run it.
  bool ChainBlock(const TCompiledStmt& c, TScValueList& withList, TVariableList* locals, std::uint64_t run);
  // A part of a chain's if run or skipped as RunLayer does.
  template <bool Layer, bool Skip>
  bool ChainPart(const TCompiledStmt& c, TScValueList& withList, TVariableList* locals, std::uint64_t run);
  // A bound Integer assignment after its run line, from its steps; false
  // with `done` unset when it goes RunSimpleAfterRunLine's way.
  bool RunLayerAssign(const TCompiledStmt& s, TVariableList* locals, bool& done);
  // As RunCase, the selector an Integer expression (bound in a loop), the
  // labels Integer literals compared without values made for them.
  bool RunCaseNode(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals);
  // A bound loop, or the body of a bound for, as one list of steps with
  // jumps (script_compiled_flat.cpp): nullptr when it does not flatten.
  // RunFlat runs a while's remaining passes and its end, or a for's body
  // for one pass or (passes) for the rest of its passes (stackSeen as
  // RunLoopBlock's). loop: a while's own loop, or for an assignment the
  // list of RunFor's single statement (TFlatPasses::Joined).
  friend struct TFlatBuilder;
  std::shared_ptr<const TFlatProgram> FlatFor(const TCompiledStmt& s, TVariableList* locals, bool loop);
  // A for's passes from the one whose run line ran and whose variable was
  // set (I) to its last (To): RunFlat runs the body's list for each, as
  // RunFor runs its body (Single: a body other than a begin block;
  // Joined: a body of one assignment whose pass and statement count as two
  // steps with one run line, RunFor's single statement; Resume, set by
  // RunFlat: the pass I is left to RunFor, nothing of it run).
  struct TFlatPasses {
    TScVariant* Var;
    std::int64_t I, To, Step;
    int Body;
    bool Single;
    bool Joined = false;
    bool Resume = false;
  };
  bool RunFlat(const TFlatProgram& p, TScValueList& withList, TVariableList* locals, bool& stackSeen,
               TFlatPasses* passes = nullptr);
  // A procedure statement of the main program (a for's body) run as
  // RunNode runs it, from its site's code when it has one.
  bool RunSiteStatement(const TCompiledStmt& s, TScValueList& withList);
  // A for of the main program whose one assignment holds calls, its
  // passes from the one begun on as a loop of their own
  // (script_compiled_site_loops.cpp): Done with the passes run (Resume: the
  // pass passes.I to begin RunFor's way), NotHandled with pass passes.I
  // begun and its assignment to run RunFor's way.
  TFastCalc RunSiteLoop(const TCompiledStmt& s, TFlatPasses& passes);
  bool RunEntered(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals, bool skip);
  bool RunItems(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals, int blockState);
  // stackSeen: the stack was already found not exhausted from the frame
  // this call makes (the same caller asking again), set when it is.
  bool Condition(const TCompiledStmt& s, TScValueList& withList, TVariableList* locals, TScVariant*& cond,
                 std::uint8_t stop, bool& value, bool* stackSeen = nullptr);
  TFastCalc AssignNode(const TCompiledStmt& s, TVariableList* locals);
  TScVariant* BoundStore(const TCompiledStmt& s, const TBoundFrame& f);
  // Element paths (script_compiled_elements.cpp).
  static bool IsElementPath(const TCompiledOperand& o) {
    return o.From == TCompiledOperand::Element || o.From == TCompiledOperand::Element2;
  }
  // name[...] at token j (its bracket) into o (its slot already set): one
  // or two indexes, a field after them; the token after it, or -1.
  int CompileElementPath(int j, TVariableList* locals, TCompiledOperand& o, int depth);
  // The path's value from its array `a` (references followed), nullptr when
  // an index is out of range or no integer, or a value is not of the kind
  // the path goes through (calc reports that).
  TScVariant* PathValue(const TCompiledOperand& o, TVariableList* locals, TScVariant* a);
  // The path's value as an assignment's target: nullptr as above, or when
  // the value or what holds it is read-only.
  TScVariant* PathTarget(const TCompiledOperand& o, TVariableList* locals);
  // The kind the path's end is declared of, from its array `a`'s type (0
  // when not known: an alias, a type that is no array or record).
  int PathKind(const TCompiledOperand& o, const TScVariant* a) const;
  // An Integer expression without calls bound into steps ending in their end
  // step (its first step's place in `begin`); false when it does not bind.
  bool BindIndexSteps(TBoundFrame& f, std::int32_t form, TVariableList* locals, std::int32_t& begin);
  // The element at the path's indexes' steps from `array`, nullptr when
  // out of range or not of the path's kinds.
  // A target's values on the path must be writable. var, var2: an index
  // whose steps load one Integer variable, read straight (or nullptr).
  TScVariant* BoundElement(const TBoundFrame& f, const TCompiledOperand& o, const TScVariant* array,
                           std::int32_t index, std::int32_t index2, bool target, const TScVariant* var,
                           const TScVariant* var2);
  // The Integer variable that index steps at `begin` only load, or nullptr.
  static const TScVariant* LoneIndexVariable(const TBoundFrame& f, std::int32_t begin);
  // A bound real statement's element read (into real step `step`'s result)
  // or target: its fetch added to the frame; the element's kind, or -1.
  int BindFetch(TBoundFrame& f, const TCompiledOperand& o, TVariableList* locals, bool target);
  // a and b are element paths of the same tokens (the same variable, the
  // same indexes' texts, the same field).
  bool SamePath(const TCompiledOperand& a, const TCompiledOperand& b) const;
  // A bound real statement run: its elements fetched, its steps run, its
  // element target written; false as EvalRealSteps, or when an element is
  // not found.
  bool RunBoundReal(const TBoundFrame& f, const TCompiledStmt& s, std::int64_t& flag);
  // A bound real statement's steps: straight when it has no elements.
  bool RunRealSteps(const TBoundFrame& f, const TCompiledStmt& s, std::int64_t& flag) {
    return s.BoundFetch < 0 ? EvalRealSteps(f.RealSteps.data() + s.BoundReal, f.RealSteps.data() + s.BoundRealEnd, flag)
                            : RunBoundReal(f, s, flag);
  }
  bool CompileAppend(TCompiledStmt& s, int exprStart, TVariableList* locals, bool replace = false);
  TFastCalc RunAppend(const TCompiledStmt& s, TVariableList* locals, TScVariant* target);
  // `s := term + ...`: the terms gathered as RunAppend gathers them, the
  // text put in s's place (script_compiled_texts.cpp).
  TFastCalc RunReplace(const TCompiledStmt& s, TVariableList* locals, TScVariant* target);
  std::string appendNodeText_;
  // The name of a compiled call still stands for procedure o.Proc (no
  // variable took the name, the procedure list holds it where it was).
  bool CallTargetHolds(const TCompiledOperand& o, TVariableList* locals);
  TFastCalc CalcCompiled(TVariableList* locals, TScVariant* dest, std::uint8_t stopToken);
  TFastCalc AssignCompiled(TVariableList* locals);
  // The value (references followed) a variable operand of a compiled
  // expression stands for now: a slot, a record field or an array element;
  // nullptr when the slot no longer holds the name, the value is of
  // another type, or the index is out of range (calc reports that).
  TScVariant* OperandValue(const TCompiledOperand& o, TVariableList* locals);
  // A plain slot's: the slot seen last time read inline, else its name
  // checked (SlotOperandChecked).
  TScVariant* SlotOperand(const TCompiledOperand& o, TVariableList* locals) const {
    const TVariableList* list = o.SlotIndex > 0 ? locals : &Variables;
    const std::size_t at = static_cast<std::size_t>(o.SlotIndex > 0 ? o.SlotIndex - 1 : -o.SlotIndex - 1);
    if (list && at < list->size()) {
      TScVariant* v = (*list)[at].Value;
      // The slot seen last, or the same place in another frame of the
      // family its name was checked in (SeenValue follows the slot).
      if (v && list == o.SeenList && v == o.SeenValue)
        return v->VType && v->VType->Kind == vkVarRef ? GetVarLink(v) : v;
      if (v && o.SeenFamily != 0 && list != o.SeenList && FamilyOf(list) == o.SeenFamily) {
        o.SeenList = list;
        o.SeenValue = v;
        return v->VType && v->VType->Kind == vkVarRef ? GetVarLink(v) : v;
      }
    }
    return SlotOperandChecked(o, locals);
  }
  TScVariant* SlotOperandChecked(const TCompiledOperand& o, TVariableList* locals) const;
  // `name.field := expression` and `name[index] := expression`: the
  // target compiled once (per token: 0 not tried, -1 not compiled, else
  // index + 1 in compiled_).
  TFastCalc AssignSelected(TVariableList* locals, int index);
  std::vector<std::int32_t> targetCache_;
  // `s := s + a + b ...` where each term is one operand: the terms' texts
  // gathered in appendText_ and appended to s once.
  bool AppendTerms(TScValueList& withList, TVariableList* locals, TScVariant* target, int end);
  std::string appendText_;
  std::vector<TVariableList> paramLists_;  // emptied argument lists kept for the next calls
  // The token index of each script procedure's entry position, found once
  // per load.
  std::unordered_map<int, int> entryIndex_;
  // The value (references followed) of the plain name at token `index`
  // when it was resolved to a local or global slot before and the slot
  // still holds that name; nullptr otherwise. Outside `with` only.
  const TScVariant* PlainSlotValue(TVariableList* locals, int index) const;
  // `name := a op b` with integers a, b (variables or literals) and +, -
  // or *, or `name := name + 'text'` with a string variable, the one
  // statement of a `for` body: found once after the
  // statement ran the compiled way, then run with the slots it was made
  // from as long as each still holds the same value.
  struct TIntegerStep {
    struct Operand {
      const TVariableList* List = nullptr;
      std::size_t At = 0;
      const TScVariant* Seen = nullptr;
      bool Literal = false;
      int Kind = 0;  // of a literal
      std::int32_t Number = 0;
    };
    Operand Target, A, B;
    const TTypeRec* TargetType = nullptr;
    TPerformType Op = PtPlus;
    // Or `name := name + 'text'` with a string variable: the text appended.
    bool Append = false;
    std::string_view Text;
  };
  bool MakeIntegerStep(int index, TVariableList* locals, TIntegerStep& step);
  /// Runs the step: NotHandled (nothing done) when a slot or kind changed,
  /// Failed after recording an error.
  TFastCalc RunIntegerStep(const TIntegerStep& step);
  bool IntegerOperand(const TCompiledOperand& o, TVariableList* locals, TTypeRec* destType, int& kind,
                      std::int32_t& value) const;
  bool IntegerPair(const TCompiledExpr& e, TVariableList* locals, TTypeRec* destType, TScVariant* dest);
  int CompileExpr(int index, std::uint8_t stopToken, TVariableList* locals, int depth);
  // F(...) at token j where F is a function of the standard library that
  // changes nothing (Length, Ord(StrGet(...)), StrGet, Pos, Trunc, Round,
  // Abs, Sqrt) and its arguments compile: the token after the closing bracket,
  // or -1.
  int CompileStd(int j, TVariableList* locals, TCompiledOperand& o, int depth);
  // The standard-library procedure that name token j stands for now (the
  // first of its name, no variable taking it), or nullptr.
  TProcedure* StdProcedureAt(int j, TVariableList* locals, std::size_t* at);
  // Such an operand's value as the library gives it; false for anything
  // the library would refuse or convert otherwise (calc evaluates it
  // again, which it may: nothing was changed).
  bool StdNumber(const TCompiledOperand& o, TVariableList* locals, TNumber& x);
  // The call at token j into `o`; the token after its bracket, -1 when it
  // does not compile.
  // statement: P(a, ...) standing as a statement, P a script procedure.
  int CompileCall(int j, TVariableList* locals, TCompiledOperand& o, bool statement = false);
  // Evaluates compiled expression `e` into scratch_[base] (literals typed by
  // `destType`); NotHandled when a variable has a kind it leaves to calc.
  bool FastOperator(TScVariant* left, TScVariant* right, TPerformType op);
  TFastCalc EvalCompiled(const TCompiledExpr& e, TVariableList* locals, TTypeRec* destType, int base);
  std::vector<std::int32_t> exprCache_;  // per token: 0 not tried, -1 not compiled, else index + 1
  // Each form where it was made: a call inside an expression compiles the
  // callee's expressions while the caller's are in use.
  class TCompiledStore {
   public:
    TCompiledExpr& operator[](std::size_t i) { return *items_[i]; }
    const TCompiledExpr& operator[](std::size_t i) const { return *items_[i]; }
    void push_back(TCompiledExpr&& e) { items_.push_back(std::make_unique<TCompiledExpr>(std::move(e))); }
    std::size_t size() const { return items_.size(); }
    void clear() { items_.clear(); }

   private:
    std::vector<std::unique_ptr<TCompiledExpr>> items_;
  };
  TCompiledStore compiled_;
  // The host stack a run may use (StackExhausted), and whether a compiled
  // way is within its last half megabyte (left to the token way, which
  // reports running out where it always did). Inline: a compiled call asks
  // it at every call.
  static constexpr std::ptrdiff_t kStackBudget = 3 * 1024 * 1024;
  [[gnu::always_inline]] bool StackNearlyExhausted() const {
    const char* probe = static_cast<const char*>(__builtin_frame_address(0));
    constexpr std::ptrdiff_t kLeft = kStackBudget - 512 * 1024;
    return stackBase_ && (stackBase_ - probe > kLeft || probe - stackBase_ > kLeft);
  }
  std::vector<TScVariant> scratch_;
  static constexpr int kMaxCompiledOperands = 64;
  // Per token of the text: the slot a plain name resolved to (i + 1 for
  // locals[i], -(i + 1) for Variables[i], 0 not known). Emptied by each
  // load and run.
  std::vector<std::int32_t> slotCache_;
  std::atomic<bool> stopRequested_{false};
  std::uint64_t stepLimit_ = 0;
  std::uint64_t steps_ = 0;
  // The heap when the run began, and the step count of the next look at it.
  std::size_t heapBase_ = 0;
  std::uint64_t nextHeapCheck_ = 0;
  void StartMemoryWatch();
  // What ExecRunLine may pass over, from the step limit, MemoryLimit,
  // OnRunLine and RunLineWanted as they are when a run or a call from the
  // host starts and at each statement that is looked at: the step count up
  // to which nothing is due, and the flag that asks for a look (the host's
  // RunLineWanted, or one never raised when there is no hook; a hook
  // without the flag is due at every statement).
  void Pace();
  // Paces the run from the host's fields as they are when it starts; when
  // the outermost run ends, every statement is looked at until the next
  // Pace (a host lets go of its flag once the run is over).
  struct PaceOuterRun {
    TScPasScript& Engine;
    explicit PaceOuterRun(TScPasScript& engine) : Engine(engine) { engine.Pace(); }
    ~PaceOuterRun() {
      if (Engine.runDepth_ == 1) {
        Engine.quietUntil_ = 0;
        Engine.lookWanted_ = &Engine.neverWanted_;
      }
    }
    PaceOuterRun(const PaceOuterRun&) = delete;
    PaceOuterRun& operator=(const PaceOuterRun&) = delete;
  };
  std::uint64_t quietUntil_ = 0;
  const std::atomic<bool>* lookWanted_ = &neverWanted_;
  std::atomic<bool> neverWanted_{false};
  const char* stackBase_ = nullptr;
  int runDepth_ = 0;
  int typeDepth_ = 0;
  int copyDepth_ = 0;
  // A filter of procedure-name hashes in front of the walk of Procedures,
  // rebuilt when the list changed (its size or last record).
  bool MayBeProcedure(std::uint32_t hash);
  std::uint64_t procBloom_[16] = {};
  std::size_t procBloomSize_ = static_cast<std::size_t>(-1);
  const TProcedure* procBloomBack_ = nullptr;
  // Per token, where in Procedures its name was found, while the list is
  // the one of that epoch (a new epoch each time the filter is rebuilt).
  struct TProcCacheEntry {
    std::uint64_t Epoch = 0;
    std::size_t Index = 0;
  };
  std::vector<TProcCacheEntry> procCache_;
  std::uint64_t procEpoch_ = 1;
  // A compiled call's body as one list of typed nodes over its frame's
  // slots, per frame family (script_compiled_frames.cpp); set while a
  // call of the main program goes CallNumber's way after its site's code
  // left it.
  friend struct TFrameRunner;
  friend struct TFrameCode;
  std::unordered_map<std::uint64_t, std::shared_ptr<const TFrameCode>> frameCodes_;
  bool siteFallback_ = false;
};

/// The payloads that mark the standard library's IntToStr and Copy, which
/// compiled appends compute themselves.
inline constexpr char kStdIntToStrTag = 1;
inline constexpr char kStdCopyTag = 2;
// Functions of the standard library a compiled expression reads as operands.
inline constexpr char kStdLengthTag = 3;
inline constexpr char kStdStrGetTag = 4;
inline constexpr char kStdOrdTag = 5;
inline constexpr char kStdPosTag = 6;
inline constexpr char kStdTruncTag = 7;
inline constexpr char kStdRoundTag = 8;
inline constexpr char kStdAbsTag = 9;
inline constexpr char kStdSqrtTag = 10;

/// Registers the standard library (and, unless noMath, SQRT, ROUND, TRUNC, PI).
void RegisterStdLib(TScPasScript* engine, bool noMath);
/// Registers the exception functions (GetLastErrorCode, RaiseError, ...).
void RegisterExceptionLib(TScPasScript* engine);
/// The TObject method handler (used by AddStandard).
int StdObjectProc(TScPasScript* engine, void* id, TProcedure* proc, TVariableList* params, TScVariant* res);

}  // namespace qz::script
