// Running the main block, procedure and handler calls, argument passing,
// constructors and inherited calls.
#include <cstdlib>

#include "script/engine/script_engine.h"
#include "script/engine/script_pinned_values.h"
#include "script/engine/script_syntax.h"

namespace qz::script {

namespace {

// The run-wide guard of the host's stack: set by the outermost entry.
struct RunScope {
  TScPasScript& e;
  int& depth;
  RunScope(TScPasScript& engine, int& d, const char*& base, const char* probe) : e(engine), depth(d) {
    if (depth++ == 0) base = probe;
  }
  ~RunScope() { --depth; }
};

}  // namespace

void TScPasScript::ReleaseParams(TVariableList& params) {
  // References ReadParams made to elements hold pins on them.
  bool pinned = false;
  if (AnyValuePinned())
    for (TSCNamedVariable& p : params)
      if (TScVariant* ref = p.Value; KindOf(ref) == vkVarRef && ref->Ref2) {
        UnpinValueKeeping(static_cast<TScVariant*>(ref->Ref2));
        ref->Ref2 = nullptr;
        pinned = true;
      }
  VM_Clear(params);
  if (pinned) SettleSetAsideValues();
}

void TScPasScript::RunScript() {
  ProcStack.clear();
  CurrLocals = nullptr;
  if (MainOffset == -1) return;
  // The frame, not a local: under a sanitizer's fake stacks a local's
  // address says nothing about how deep the host stack is.
  const char* probe = static_cast<const char*>(__builtin_frame_address(0));
  RunScope scope(*this, runDepth_, stackBase_, probe);
  const PaceOuterRun pace(*this);
  stopRequested_.store(false);
  steps_ = 0;
  StartMemoryWatch();
  slotCache_.clear();
  procCache_.clear();
  exprCache_.clear();
  targetCache_.clear();
  stmtCache_.clear();
  // A run inside a run (a handler starting one) leaves the compiled forms
  // the outer run's expressions are evaluating.
  if (runDepth_ == 1) {
    ClearCallFrames();
    compiled_.clear();
    stmts_.clear();
    for (const std::unique_ptr<TBoundFrame>& f : boundFrames_) f->Root = nullptr;
  }
  ClearError();
  Parser.SetCurrTokenPos(MainOffset);
  TScValueList with;
  if (RunBegin(with, nullptr, false) && Parser.CurrTokenID() != CSTI_Period) RunError(this, 21);
  if (Error.ErrorCode == kErrExit) ClearError();
  BeginNesting = 0;
}

// The parameter's declared type from its handle.
static bool TypeAccepts(TTypeRec* declared, TScVariant* var) {
  declared = GetTypeLink(declared);
  if (!declared || !var) return false;
  if (declared->Kind == vkVarRef) return true;
  if (declared->Kind == vkArray && !declared->ExtType) return KindOf(var) == vkArray;
  return var->VType == declared;
}

bool TScPasScript::ReadParams(TScValueList& withList, const TDeclInfo& decl, TVariableList& params,
                              TVariableList* locals) {
  const int count = static_cast<int>(decl.Params.size());
  if (count > 0 && Parser.CurrTokenID() != CSTI_OpenRound) {
    RunError(this, 16);
    return false;
  }
  if (count == 0) {
    if (Parser.CurrTokenID() == CSTI_OpenRound) {
      Parser.Next();
      if (Parser.CurrTokenID() != CSTI_CloseRound) {
        RunError(this, 32);
        return false;
      }
      Parser.Next();
    }
    return true;
  }
  for (int i = 1; i <= count; ++i) {
    Parser.Next();
    const TParamInfo& info = decl.Params[static_cast<std::size_t>(i) - 1];
    const int mode = info.Mode;
    const std::string& name = info.Name;
    TTypeRec* type = Types->ByHandle(info.Type);
    if (!type) {
      RunError(this, 14);
      return false;
    }
    const int argument = Parser.CurrentIndex();
    if (i == 1 && Parser.CurrTokenID() == CSTI_CloseRound) {
      RunError2(this, 22, kTooFewArgumentsParam);
      return false;
    }
    if (mode == 1 || mode == 2) {
      // Only a variable (a field, an element) can stand here: a literal, a
      // bracket or an expression is named as such, at the argument.
      auto variableOnly = [&]() {
        Parser.SetCurrentIndex(argument);
        RunError2(this, 22, mode == 1 ? kVarArgumentParam : kConstArgumentParam);
        return false;
      };
      if (Parser.CurrTokenID() != CSTI_Identifier) return variableOnly();
      TScVariant* v = nullptr;
      const TIdResult r = GetIdentifier(withList, locals, TIdMode::Reference, v);
      if (r == TIdResult::Failed) return false;
      TPerformType op = PtSet;
      if (OperatorOf(Parser.CurrTokenID(), op) != 0) {
        if (r == TIdResult::New) DestroyCajVariant(v);
        return variableOnly();
      }
      TScVariant* target = r == TIdResult::Stored ? GetVarLink(v) : v;
      if (mode == 1 && (r == TIdResult::New || (v->Flags & 1) || (target->Flags & 1))) {
        if (r == TIdResult::New) DestroyCajVariant(v);
        RunError(this, 18);
        return false;
      }
      if (!TypeAccepts(type, target)) {
        if (r == TIdResult::New) DestroyCajVariant(v);
        RunError(this, 14);
        return false;
      }
      if (r == TIdResult::New) {
        v->Flags |= 1;
        VM_Add(params, v, name);
      } else {
        TScVariant* ref = NewValue(tVar);
        ref->Ref1 = target;
        // Pinned for the call (its Ref2), so that the callee, or an
        // argument after it, removing the element leaves it to be written.
        PinValue(target);
        ref->Ref2 = target;
        if (mode == 2) ref->Flags |= 1;
        VM_Add(params, ref, name);
      }
    } else {
      TScVariant* v = NewValue(type);
      VM_Add(params, v, name);
      if (!calc(withList, locals, v, CSTI_CloseRound)) return false;
    }
    // After the last argument the bracket closes; after any other a comma
    // leads to the next. A comma after the last is one argument too many, a
    // bracket before the last is too few, anything else leaves the bracket
    // open.
    const std::uint8_t after = Parser.CurrTokenID();
    if (i == count) {
      if (after == CSTI_Comma) {
        RunError2(this, 22, kTooManyArgumentsParam);
        return false;
      }
      if (after != CSTI_CloseRound) {
        RunError(this, 32);
        return false;
      }
    } else if (after != CSTI_Comma) {
      if (after == CSTI_CloseRound) RunError2(this, 22, kTooFewArgumentsParam);
      else RunError(this, 19);
      return false;
    }
  }
  Parser.Next();
  return true;
}

// Runs a procedure whose parameter list is ready; pushes it, calls the
// handler or runs the body, pops. `prepared` calls keep RESULT as the value
// itself and take it out of the list before returning.
bool TScPasScript::CallBody(TProcedure* proc, TVariableList& params, TScVariant* result, bool prepared) {
  Touched();
  if (proc->Mode != 0) {
    if (!proc->Handler) {
      RunError2(this, 3, proc->Name);
      return false;
    }
    const int code = proc->Handler(proc->Owner, Id, proc, &params, result);
    RunError(this, code);
    if (Error.ErrorCode == kErrExit) ClearError();
    return Error.ErrorCode == 0;
  }
  if (proc->Owner != this) {
    TScPasScript* other = proc->Owner;
    TScVariant* r = other->RunScriptProc(proc, params);
    if (other->Error.ErrorCode != 0) {
      if (Error.ErrorCode == 0) {
        Error.ErrorCode = other->Error.ErrorCode;
        Error.ErrorParam = other->Error.ErrorParam;
        Error.ErrorPos = other->Error.ErrorPos;
        Error.ErrorModule = other->Error.ErrorModule;
      }
      DestroyCajVariant(r);
      return false;
    }
    if (result && r) Perform(result, r, PtSet);
    DestroyCajVariant(r);
    return Error.ErrorCode == 0;
  }
  if (proc->Entry < 0) {
    RunError2(this, 3, proc->Name);
    return false;
  }
  if (result) {
    if (prepared) {
      VM_Add(params, result, "RESULT");
    } else {
      TScVariant* ref = NewValue(tVar);
      ref->Ref1 = result;
      VM_Add(params, ref, "RESULT");
    }
  }
  const int saved = Parser.CurrentIndex();
  const auto entry = entryIndex_.find(proc->Entry);
  if (entry != entryIndex_.end()) {
    Parser.SetCurrentIndex(entry->second);
  } else {
    Parser.SetCurrTokenPos(proc->Entry);
    entryIndex_.emplace(proc->Entry, Parser.CurrentIndex());
  }
  bool ok = true;
  if (Parser.CurrTokenID() == CSTII_var) ok = ProcessVars(params, false);
  if (ok) {
    TScValueList with;
    const int selfIndex = proc->ClassType ? VM_Find(params, "SELF") : -1;
    if (selfIndex >= 0) {
      TScVariant* ref = NewValue(tVar);
      ref->Ref1 = GetVarLink(params[static_cast<std::size_t>(selfIndex)].Value);
      with.push_back(ref);
    }
    ok = RunBegin(with, &params, false);
    for (TScVariant* w : with) DestroyCajVariant(w);
    if (!ok && Error.ErrorCode == kErrExit) {
      ClearError();
      ok = true;
    }
  }
  Parser.SetCurrentIndex(saved);
  if (result && prepared) {
    const int ri = VM_Find(params, "RESULT");
    if (ri >= 0) VM_Delete(params, ri);
  }
  return ok;
}

TScVariant* TScPasScript::DoProc(TScValueList& withList, TCreatedClass* obj, TProcedure* proc, TVariableList* locals) {
  // The list's storage comes from the lists of earlier calls (a call per
  // pass of a loop makes no new one) and goes back to them, emptied.
  TVariableList params;
  if (!paramLists_.empty()) {
    params.swap(paramLists_.back());
    paramLists_.pop_back();
  }
  struct GiveBack {
    std::vector<TVariableList>& pool;
    TVariableList& list;
    ~GiveBack() {
      if (list.capacity() != 0 && list.empty() && pool.size() < 64) {
        pool.emplace_back();
        pool.back().swap(list);
      }
    }
  } giveBack{paramLists_, params};
  if (obj && proc->ClassType) VM_Add(params, ObjectValue(proc->ClassType->Type, obj, true), "SELF");
  const TDeclInfo& info = proc->Info();
  if (!ReadParams(withList, info, params, locals)) {
    ReleaseParams(params);
    return nullptr;
  }
  TTypeRec* rt = Types->ByHandle(info.Result);
  TScVariant* result = rt ? NewValue(rt) : nullptr;
  ProcStack.push_back(proc);
  TVariableList* savedLocals = CurrLocals;
  CurrLocals = &params;
  const bool ok = CallBody(proc, params, result, false);
  ProcStack.pop_back();
  CurrLocals = savedLocals;
  ReleaseParams(params);
  if (!ok) {
    DestroyCajVariant(result);
    return nullptr;
  }
  return result;
}

TScVariant* TScPasScript::RunScriptProc(TProcedure* proc, TVariableList& params) {
  // The frame, not a local: under a sanitizer's fake stacks a local's
  // address says nothing about how deep the host stack is.
  const char* probe = static_cast<const char*>(__builtin_frame_address(0));
  RunScope scope(*this, runDepth_, stackBase_, probe);
  const PaceOuterRun pace(*this);
  ClearError();
  auto fail22 = [&](int pos) -> TScVariant* {
    ClearError();
    Error.ErrorCode = 22;
    Error.ErrorPos = pos;
    Error.ErrorModule = ModuleName;
    return nullptr;
  };
  if (!proc) {
    Error.ErrorCode = 3;
    Error.ErrorPos = -1;
    return nullptr;
  }
  if (proc->Owner && proc->Owner != this) return proc->Owner->RunScriptProc(proc, params);
  const int count = IntProcDefParam(proc->Decl, -1);
  int offset = 0;
  TScVariant* callerSelf = nullptr;
  TScVariant* tempSelf = nullptr;
  if (proc->ClassType) {
    if (params.empty() || params[0].Name != "SELF") return fail22(-1);
    offset = 1;
    TScVariant* self = GetVarLink(params[0].Value);
    if (!self || KindOf(self) != vkClass) return fail22(-1);
    if (self->VType != proc->ClassType->Type) {
      callerSelf = params[0].Value;
      tempSelf = ObjectValue(proc->ClassType->Type, static_cast<TCreatedClass*>(self->Ref1), true);
      params[0].Value = tempSelf;
    }
  }
  auto restoreSelf = [&]() {
    if (tempSelf) {
      params[0].Value = callerSelf;
      DestroyCajVariant(tempSelf);
    }
  };
  if (static_cast<int>(params.size()) != count + offset) {
    restoreSelf();
    return fail22(-1);
  }
  for (int i = 1; i <= count; ++i) {
    TSCNamedVariable& entry = params[static_cast<std::size_t>(offset + i - 1)];
    const int mode = IntProcDefMode(proc->Decl, i);
    std::string name = IntProcDefName(proc->Decl, i);
    if (!name.empty() && (name[0] == '!' || name[0] == '^')) name.erase(0, 1);
    TTypeRec* type = Types->ByHandle(IntProcDefParam(proc->Decl, i));
    if (mode == 1 || mode == 2) {
      if (KindOf(entry.Value) != vkVarRef || !entry.Value->Ref1 || !TypeAccepts(type, GetVarLink(entry.Value))) {
        restoreSelf();
        return fail22(i - 1);
      }
      if (mode == 2) entry.Value->Flags |= 1;
    } else if (!type || !MakeCompat(entry.Value, type)) {
      restoreSelf();
      return fail22(i - 1);
    }
    entry.Name = name;
    entry.Hash = MKHash(name);
  }
  TTypeRec* rt = Types->ByHandle(IntProcDefParam(proc->Decl, 0));
  TScVariant* result = rt ? NewValue(rt) : nullptr;
  ProcStack.push_back(proc);
  TVariableList* savedLocals = CurrLocals;
  CurrLocals = &params;
  const bool ok = CallBody(proc, params, result, true);
  ProcStack.pop_back();
  CurrLocals = savedLocals;
  restoreSelf();
  if (!ok) {
    DestroyCajVariant(result);
    return nullptr;
  }
  if (proc->Mode == 0) ClearError();
  return result;
}

TCreatedClass* TScPasScript::NewObject(TTypeRec* cls) {
  auto* obj = new TCreatedClass;
  obj->ClassType = cls->Class;
  CreatedObjects.push_back(obj);
  TSCSClassType* c0 = cls->Class;
  const std::size_t total = static_cast<std::size_t>(c0->VarBase) + static_cast<std::size_t>(c0->VarCount);
  obj->Vars.resize(total);
  for (TSCSClassType* c = c0; c; c = c->Inherits) {
    std::string text = c->Fields;
    std::size_t index = 0;
    while (!text.empty()) {
      std::string entry = Fw(text);
      RFw(text);
      TTypeRec* ft = Types->ByHandle(std::atoi(Fw(text).c_str()));
      RFw(text);
      const std::size_t slot = static_cast<std::size_t>(c->VarBase) + index++;
      if (entry.size() < 2 || slot >= total) continue;
      TScVariant* v = NewValue(ft ? ft : tVar);
      v->Flags = static_cast<std::uint8_t>((entry[0] - '0') << 1);
      obj->Vars[slot] = {entry.substr(1), MKHash(entry.substr(1)), v};
    }
  }
  const std::size_t props = static_cast<std::size_t>(c0->PropBase) + c0->Properties.size();
  obj->Vars.resize(total + props);
  for (TSCSClassType* c = c0; c; c = c->Inherits)
    for (std::size_t i = 0; i < c->Properties.size(); ++i) {
      TPropertyDef* def = c->Properties[i];
      const std::size_t slot = total + static_cast<std::size_t>(c->PropBase) + i;
      if (slot >= obj->Vars.size()) continue;
      TScVariant* ref = NewValue(Types->Add("", vkPropertyRef, def->PropType));
      ref->Ref1 = obj;
      ref->PropFlags = def->Flags;
      auto fieldAt = [&](int index) -> TScVariant* {
        return index >= 0 && static_cast<std::size_t>(index) < total ? obj->Vars[static_cast<std::size_t>(index)].Value
                                                                      : nullptr;
      };
      if (def->Flags & 1) {
        if (def->Flags & 4) ref->Ref2 = def->ReadMethod;
        else ref->Ref2 = fieldAt(def->ReadField);
        if (!ref->Ref2) ref->PropFlags &= static_cast<std::uint16_t>(~1u);
      }
      if (def->Flags & 2) {
        if (def->Flags & 8) ref->Ref3 = def->WriteMethod;
        else ref->Ref3 = fieldAt(def->WriteField);
        if (!ref->Ref3) ref->PropFlags &= static_cast<std::uint16_t>(~2u);
      }
      ref->Flags = static_cast<std::uint8_t>(((def->Flags >> 4) & 3) << 1);
      obj->Vars[slot].Value = ref;
    }
  return obj;
}

TScVariant* TScPasScript::DoClassConstructor(TScValueList& withList, TTypeRec* cls, TVariableList* locals,
                                             TProcedure* method) {
  if (!(method->Flags & 0x40)) {
    RunError(this, 38);
    return nullptr;
  }
  TCreatedClass* obj = NewObject(cls);
  TScVariant* value = ObjectValue(cls, obj, false);
  TVariableList params;
  VM_Add(params, ObjectValue(method->ClassType ? method->ClassType->Type : cls, obj, true), "SELF");
  Parser.Next();
  if (!ReadParams(withList, method->Info(), params, locals)) {
    ReleaseParams(params);
    DestroyCajVariant(value);
    return nullptr;
  }
  ProcStack.push_back(method);
  TVariableList* savedLocals = CurrLocals;
  CurrLocals = &params;
  const bool ok = CallBody(method, params, nullptr, false);
  ProcStack.pop_back();
  CurrLocals = savedLocals;
  ReleaseParams(params);
  if (!ok) {
    DestroyCajVariant(value);
    return nullptr;
  }
  return value;
}

TScVariant* TScPasScript::RunScriptConstructor(TTypeRec* cls, TProcedure* method, TVariableList& params) {
  ClearError();
  if (!method) {
    Error.ErrorCode = 3;
    Error.ErrorPos = -1;
    return nullptr;
  }
  if (method->Owner && method->Owner != this) return method->Owner->RunScriptConstructor(cls, method, params);
  if (!(method->Flags & 0x40)) {
    Error.ErrorCode = 38;
    Error.ErrorPos = 0;
    return nullptr;
  }
  cls = GetTypeLink(cls);
  if (!cls || cls->Kind != vkClass) {
    Error.ErrorCode = 35;
    Error.ErrorPos = -1;
    return nullptr;
  }
  TCreatedClass* obj = NewObject(cls);
  if (params.empty()) VM_Add(params, nullptr, "SELF");
  DestroyCajVariant(params[0].Value);
  params[0].Value = ObjectValue(method->ClassType ? method->ClassType->Type : cls, obj, true);
  VM_SetName(params, 0, "SELF");
  TScVariant* r = RunScriptProc(method, params);
  DestroyCajVariant(r);
  if (Error.ErrorCode != 0) return nullptr;
  return ObjectValue(cls, obj, false);
}

int TScPasScript::RunInherited(TProcedure* method, TVariableList* locals, TScVariant* result) {
  TProcedure* inh = GetInheritedProc(method);
  if (!inh) {
    RunError(this, 3);
    return Error.ErrorCode;
  }
  if (!locals) {
    RunError(this, 39);
    return Error.ErrorCode;
  }
  const int n = ParamCount(inh);
  TVariableList list;
  for (int i = 0; i <= n && i < static_cast<int>(locals->size()); ++i) {
    TScVariant* copy = CopyVariant((*locals)[static_cast<std::size_t>(i)].Value);
    if (!copy) copy = NewValue(tVar);
    VM_Add(list, copy, i == 0 ? std::string("SELF") : (*locals)[static_cast<std::size_t>(i)].Name);
  }
  const int savedIndex = Parser.CurrentIndex();
  TScVariant* r = RunScriptProc(inh, list);
  Parser.SetCurrentIndex(savedIndex);
  ReleaseParams(list);
  if (Error.ErrorCode != 0) {
    DestroyCajVariant(r);
    return Error.ErrorCode;
  }
  if (r && result) Perform(result, r, PtSet);
  DestroyCajVariant(r);
  return 0;
}

}  // namespace qz::script
