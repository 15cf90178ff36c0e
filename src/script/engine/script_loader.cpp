// Loading a script text: the program structure, declarations and the type
// reader. Nothing is executed here except constant expressions.
#include <cstdlib>

#include "script/engine/script_engine.h"

namespace qz::script {

namespace {

// Walks a class's own field text: calls f(visibility, name, handle, index).
template <typename F>
void ForEachField(const std::string& fields, F&& f) {
  std::string text = fields;
  int index = 0;
  while (!text.empty()) {
    std::string entry = Fw(text);
    RFw(text);
    std::int32_t handle = std::atoi(Fw(text).c_str());
    RFw(text);
    if (entry.size() < 2) break;
    if (!f(entry[0] - '0', entry.substr(1), handle, index++)) break;
  }
}

}  // namespace

void TScPasScript::SetText(std::string_view text) {
  TSCParserError perr;
  if (!Parser.SetText(text, perr)) {
    Cleanup();
    MainOffset = -1;
    ClearError();
    int code = 10;
    switch (perr.Kind) {
      case iCommentError: code = 42; break;
      case iStringError: code = 11; break;
      case iCharError: code = 43; break;
      default: code = 10; break;
    }
    Error.ErrorCode = static_cast<std::int16_t>(code);
    Error.ErrorPos = perr.Position;
    Error.ErrorModule = ModuleName;
    return;
  }
  LoadData();
}

bool TScPasScript::IdentifierExists(bool globals, const TVariableList* locals, std::string_view name) {
  if (name == "SELF") return true;
  for (const std::string& u : UsedUnits)
    if (u == name) return true;
  // The procedure list walked only when the name's hash may be in it.
  if (MayBeProcedure(MKHash(name)) && PM_Find(Procedures, name) >= 0) return true;
  if (globals && VM_Find(Variables, name) >= 0) return true;
  if (Types->Get(name)) return true;
  if (locals && VM_Find(*locals, name) >= 0) return true;
  return false;
}

bool TScPasScript::ClassMemberExists(TSCSClassType* cls, std::string_view name) {
  bool found = false;
  ForEachField(cls->Fields, [&](int, const std::string& n, std::int32_t, int) {
    if (n == name) found = true;
    return !found;
  });
  if (found) return true;
  for (TPropertyDef* p : cls->Properties)
    if (p->Name == name) return true;
  for (TProcedure* m : cls->Methods)
    if (m->Name.size() > 1 && std::string_view(m->Name).substr(1) == name) return true;
  return false;
}

void TScPasScript::LoadData() {
  // The frame, not a local: under a sanitizer's fake stacks a local's
  // address says nothing about how deep the host stack is.
  const char* probe = static_cast<const char*>(__builtin_frame_address(0));
  stackBase_ = probe;
  Cleanup();
  IsUnit = false;
  ModuleName = "MAIN";
  UsedUnits.clear();
  VM_Clear(Variables);
  FreeTypes();
  PM_Clear(Procedures);
  ProcStack.clear();
  CurrLocals = nullptr;
  AddStandard();
  auto addConst = [&](const char* name, TTypeRec* t) {
    TScVariant* v = NewValue(t);
    v->Flags |= 1;
    return VM_Add(Variables, v, name);
  };
  SetBoolean(addConst("TRUE", tBoolean), true);
  SetBoolean(addConst("FALSE", tBoolean), false);
  addConst("NIL", Types->Add("", vkNil));
  UsedUnits.push_back("SYSTEM");
  if (OnUses) OnUses(Id, this, "SYSTEM");
  ClearError();
  MainOffset = -1;
  stopRequested_.store(false);
  steps_ = 0;
  Pace();
  slotCache_.clear();
  procCache_.clear();
  exprCache_.clear();
  targetCache_.clear();
  stmtCache_.clear();
  entryIndex_.clear();
  ClearCallFrames();
  compiled_.clear();
  stmts_.clear();
  for (const std::unique_ptr<TBoundFrame>& f : boundFrames_) f->Root = nullptr;

  bool headerAllowed = true;
  bool usesSeen = false;
  while (Error.ErrorCode == 0 && Parser.CurrTokenID() != CSTI_EOF) {
    switch (Parser.CurrTokenID()) {
      case CSTII_program:
      case CSTII_Unit: {
        if (!headerAllowed) return RunError(this, 6);
        const bool unit = Parser.CurrTokenID() == CSTII_Unit;
        Parser.Next();
        if (Parser.CurrTokenID() != CSTI_Identifier) return RunError(this, 4);
        ModuleName = Parser.GetToken();
        Parser.Next();
        if (Parser.CurrTokenID() != CSTI_SemiColon) return RunError(this, 5);
        Parser.Next();
        if (unit) IsUnit = true;
        headerAllowed = false;
        break;
      }
      case CSTII_uses: {
        if (usesSeen) return RunError(this, 6);
        usesSeen = true;
        headerAllowed = false;
        Parser.Next();
        for (;;) {
          if (Parser.CurrTokenID() == CSTI_EOF) return RunError(this, 8);
          if (Parser.CurrTokenID() != CSTI_Identifier) return RunError(this, 4);
          std::string name = Parser.GetToken();
          if (IdentifierExists(true, nullptr, name)) return RunError(this, 7);
          UsedUnits.push_back(name);
          if (!OnUses) return RunError2(this, 3, name);
          int rc = OnUses(Id, this, name);
          if (rc != 0) return RunError(this, rc);
          Parser.Next();
          if (Parser.CurrTokenID() == CSTI_Comma) {
            Parser.Next();
            continue;
          }
          if (Parser.CurrTokenID() == CSTI_SemiColon) {
            Parser.Next();
            break;
          }
          if (Parser.CurrTokenID() == CSTI_EOF) return RunError(this, 8);
          return RunError(this, 5);
        }
        break;
      }
      case CSTII_type: {
        headerAllowed = false;
        Parser.Next();
        for (;;) {
          if (Parser.CurrTokenID() != CSTI_Identifier) return RunError(this, 4);
          std::string name = Parser.GetToken();
          if (IdentifierExists(true, nullptr, name)) return RunError(this, 7);
          Parser.Next();
          if (Parser.CurrTokenID() != CSTI_Equal) return RunError(this, 30);
          Parser.Next();
          if (!ReadType(Parser, true, name)) return;
          if (Parser.CurrTokenID() != CSTI_SemiColon) return RunError(this, 5);
          Parser.Next();
          if (Parser.CurrTokenID() != CSTI_Identifier) break;
        }
        break;
      }
      case CSTII_var:
        headerAllowed = false;
        if (!ProcessVars(Variables, true)) return;
        break;
      case CSTII_const:
        headerAllowed = false;
        if (!ProcessConsts(Variables)) return;
        break;
      case CSTII_procedure:
      case CSTII_function:
      case CSTII_constructor:
      case CSTII_destructor:
        headerAllowed = false;
        if (!ReadProcDecl()) return;
        break;
      case CSTII_begin:
        if (ForwardCheck()) MainOffset = Parser.GetCurrTokenPos();
        return;
      case CSTII_end:
        if (!IsUnit) return RunError(this, 6);
        if (ForwardCheck()) MainOffset = Parser.GetCurrTokenPos();
        return;
      default:
        return RunError(this, 6);
    }
  }
}

bool TScPasScript::ForwardCheck() {
  for (TProcedure* p : Procedures) {
    if (p->Mode != 0 || p->Entry != -1) continue;
    if (p->ClassType && p->ClassType->Type)
      RunError2(this, 37, p->ClassType->Type->Ident + "." + p->Name.substr(1));
    else
      RunError2(this, 37, p->Name);
    return false;
  }
  return true;
}

bool TScPasScript::ProcessConsts(TVariableList& list) {
  Parser.Next();
  for (;;) {
    if (Parser.CurrTokenID() != CSTI_Identifier) {
      RunError(this, 4);
      return false;
    }
    std::string name = Parser.GetToken();
    if (IdentifierExists(true, &list, name)) {
      RunError(this, 7);
      return false;
    }
    Parser.Next();
    if (Parser.CurrTokenID() != CSTI_Equal) {
      RunError(this, 30);
      return false;
    }
    Parser.Next();
    TScVariant* v = NewValue(tVar);
    TScValueList with;
    if (!calc(with, nullptr, v, CSTI_SemiColon)) {
      DestroyCajVariant(v);
      return false;
    }
    if (KindOf(v) == vkVarRef) {  // an empty expression never binds
      DestroyCajVariant(v);
      RunError(this, 15);
      return false;
    }
    v->Flags |= 1;
    VM_Add(list, v, name);
    Parser.Next();
    if (Parser.CurrTokenID() != CSTI_Identifier) return true;
  }
}

bool TScPasScript::ProcessVars(TVariableList& list, bool globals) {
  Parser.Next();
  for (;;) {
    if (Parser.CurrTokenID() == CSTI_EOF) {
      RunError(this, 8);
      return false;
    }
    if (Parser.CurrTokenID() != CSTI_Identifier) {
      RunError(this, 4);
      return false;
    }
    std::vector<std::string> names;
    for (;;) {
      if (Parser.CurrTokenID() == CSTI_EOF) {
        RunError(this, 8);
        return false;
      }
      if (Parser.CurrTokenID() != CSTI_Identifier) {
        RunError(this, 4);
        return false;
      }
      std::string name = Parser.GetToken();
      bool repeated = false;
      for (const std::string& n : names) repeated = repeated || n == name;
      if (repeated || IdentifierExists(globals, &list, name)) {
        RunError(this, 7);
        return false;
      }
      names.push_back(name);
      Parser.Next();
      if (Parser.CurrTokenID() != CSTI_Comma) break;
      Parser.Next();
    }
    if (Parser.CurrTokenID() == CSTI_EOF) {
      RunError(this, 8);
      return false;
    }
    if (Parser.CurrTokenID() != CSTI_Colon) {
      RunError(this, 9);
      return false;
    }
    Parser.Next();
    TTypeRec* t = ReadType(Parser, false, "");
    if (!t) return false;
    for (const std::string& n : names) VM_Add(list, NewValue(t), n);
    if (Parser.CurrTokenID() == CSTI_EOF) {
      RunError(this, 8);
      return false;
    }
    if (Parser.CurrTokenID() != CSTI_SemiColon) {
      RunError(this, 5);
      return false;
    }
    Parser.Next();
    if (Parser.CurrTokenID() != CSTI_Identifier) return true;
  }
}

// Reads one group of a parameter list up to its type: an optional `var`
// (mode 1) or `const` (mode 2), then names separated by commas and the
// colon. A name `taken` refuses, or one already in `all` (the list's
// names so far), is a duplicate. The names go to `group` and `all`.
bool TScPasScript::ReadParamNames(TScPascalParser& p, const std::function<bool(const std::string&)>& taken,
                                  std::vector<std::string>& all, int& mode, std::vector<std::string>& group) {
  mode = 0;
  if (p.CurrTokenID() == CSTII_var) {
    mode = 1;
    p.Next();
  } else if (p.CurrTokenID() == CSTII_const) {
    mode = 2;
    p.Next();
  }
  for (;;) {
    if (p.CurrTokenID() != CSTI_Identifier) {
      RecordErrorAt(p, 4);
      return false;
    }
    std::string pn = p.GetToken();
    bool dup = taken(pn);
    for (const std::string& a : all) dup = dup || a == pn;
    if (dup) {
      RecordErrorAt(p, 7);
      return false;
    }
    all.push_back(pn);
    group.push_back(pn);
    p.Next();
    if (p.CurrTokenID() == CSTI_Comma) {
      p.Next();
      continue;
    }
    if (p.CurrTokenID() != CSTI_Colon) {
      RecordErrorAt(p, 19);
      return false;
    }
    p.Next();
    return true;
  }
}

bool TScPasScript::ReadProcDecl() {
  const std::uint8_t kw = Parser.CurrTokenID();
  const bool isFunction = kw == CSTII_function;
  Parser.Next();
  if (Parser.CurrTokenID() != CSTI_Identifier) {
    RunError(this, 4);
    return false;
  }
  std::string name = Parser.GetToken();
  TProcedure* existing = nullptr;
  bool isMethod = false;
  if (IdentifierExists(true, nullptr, name)) {
    TTypeRec* t = GetTypeLink(Types->Get(name));
    if (t && t->Kind == vkClass && PM_Find(Procedures, name) < 0) {
      Parser.Next();
      if (Parser.CurrTokenID() != CSTI_Period) {
        RunError(this, 21);
        return false;
      }
      Parser.Next();
      if (Parser.CurrTokenID() != CSTI_Identifier) {
        RunError(this, 4);
        return false;
      }
      std::string mname = Parser.GetToken();
      for (TProcedure* m : t->Class->Methods)
        if (m->Name == "!" + mname) {
          existing = m;
          break;
        }
      if (!existing) {
        RunError2(this, 3, mname);
        return false;
      }
      if (existing->Mode != 0 || existing->Entry != -1) {
        RunError(this, 7);
        return false;
      }
      const bool hasResult = IntProcDefParam(existing->Decl, 0) != 0;
      std::uint8_t want = (existing->Flags & 0x40)   ? CSTII_constructor
                          : (existing->Flags & 0x80) ? CSTII_destructor
                          : hasResult                ? CSTII_function
                                                     : CSTII_procedure;
      if (want != kw) {
        RunError(this, 22);
        return false;
      }
      isMethod = true;
      name = mname;
    } else {
      int i = PM_Find(Procedures, name);
      if (i >= 0 && Procedures[i]->Mode == 0 && Procedures[i]->Entry == -1 && !Procedures[i]->ClassType) {
        existing = Procedures[i];
      } else {
        RunError(this, 7);
        return false;
      }
    }
  } else if (kw == CSTII_constructor || kw == CSTII_destructor) {
    RunError(this, 4);
    return false;
  }
  Parser.Next();
  std::string params;
  std::vector<std::string> paramNames;
  if (Parser.CurrTokenID() == CSTI_OpenRound) {
    Parser.Next();
    if (Parser.CurrTokenID() == CSTI_CloseRound) {
      Parser.Next();
    } else {
      for (;;) {
        int mode = 0;
        std::vector<std::string> group;
        const auto taken = [&](const std::string& pn) {
          return IdentifierExists(true, nullptr, pn) || pn == name || (isFunction && pn == "RESULT");
        };
        if (!ReadParamNames(Parser, taken, paramNames, mode, group)) return false;
        TTypeRec* t = ReadType(Parser, false, "");
        if (!t) return false;
        for (const std::string& n : group) AppendDeclParam(params, mode, n, t->Handle);
        if (Parser.CurrTokenID() == CSTI_CloseRound) {
          Parser.Next();
          break;
        }
        if (Parser.CurrTokenID() != CSTI_SemiColon) {
          RunError(this, 5);
          return false;
        }
        Parser.Next();
      }
    }
  }
  TTypeRec* result = nullptr;
  if (isFunction) {
    if (Parser.CurrTokenID() != CSTI_Colon) {
      RunError(this, 9);
      return false;
    }
    Parser.Next();
    result = ReadType(Parser, false, "");
    if (!result) return false;
  }
  std::string decl = mi2s(static_cast<std::uint32_t>(result ? result->Handle : 0)) + params;
  if (Parser.CurrTokenID() != CSTI_SemiColon) {
    RunError(this, 5);
    return false;
  }
  Parser.Next();
  TProcedure* proc = existing;
  if (existing) {
    if (existing->Decl != decl) {
      RunError(this, 22);
      return false;
    }
    if (isMethod && (Parser.CurrTokenID() == CSTII_Forward || Parser.CurrTokenID() == CSTII_External)) {
      RunError(this, 6);
      return false;
    }
    if (Parser.CurrTokenID() == CSTII_Forward) {  // a second forward of the same procedure
      RunError(this, 7);
      return false;
    }
    existing->Entry = Parser.GetCurrTokenPos();
  } else {
    proc = PM_AddInt(Procedures, this, name, decl, nullptr, nullptr, Parser.GetCurrTokenPos());
    if (Parser.CurrTokenID() == CSTII_Forward) {
      Parser.Next();
      if (Parser.CurrTokenID() != CSTI_SemiColon) {
        RunError(this, 5);
        return false;
      }
      Parser.Next();
      proc->Entry = -1;
      return true;
    }
    if (Parser.CurrTokenID() == CSTII_External) return ReadExternal(proc);
  }
  // Body check: the local var section is read when the procedure runs.
  if (Parser.CurrTokenID() == CSTII_var) {
    while (Parser.CurrTokenID() != CSTII_begin) {
      if (Parser.CurrTokenID() == CSTI_EOF) {
        RunError(this, 8);
        return false;
      }
      Parser.Next();
    }
  }
  if (Parser.CurrTokenID() != CSTII_begin) {
    RunError(this, 6);
    return false;
  }
  TScValueList with;
  if (!RunBegin(with, nullptr, true)) return false;
  if (Parser.CurrTokenID() != CSTI_SemiColon) {
    RunError(this, 5);
    return false;
  }
  Parser.Next();
  return true;
}

bool TScPasScript::ReadExternal(TProcedure* proc) {
  Parser.Next();
  auto readName = [&](std::string& out) -> bool {
    if (Parser.CurrTokenID() == CSTI_String) {
      const std::string& t = Parser.GetToken();
      out = t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string();
      Parser.Next();
      return true;
    }
    if (Parser.CurrTokenID() == CSTI_Identifier) {
      TScVariant* v = GetVarLink(GetVariable(Parser.GetToken()));
      if (!v) {
        RunError2(this, 3, Parser.GetToken());
        return false;
      }
      if (KindOf(v) != vkString) {
        RunError(this, 45);
        return false;
      }
      out = v->Str;
      Parser.Next();
      return true;
    }
    RunError(this, 45);
    return false;
  };
  std::string library, entry = proc->Name, convention;
  if (!readName(library)) return false;
  if (Parser.CurrTokenID() == CSTI_Identifier) {
    if (Parser.GetToken() != "NAME") {
      RunError(this, 5);
      return false;
    }
    Parser.Next();
    if (!readName(entry)) return false;
  }
  if (Parser.CurrTokenID() != CSTI_SemiColon) {
    RunError(this, 5);
    return false;
  }
  Parser.Next();
  if (Parser.CurrTokenID() == CSTI_Identifier && Parser.PeekTokenID() == CSTI_SemiColon) {
    convention = Parser.GetToken();
    Parser.Next();
    Parser.Next();
  }
  if (!OnExternal || !OnExternal(Id, this, library, entry, proc, convention)) {
    RunError2(this, 3, Parser.GetToken());
    return false;
  }
  return true;
}

// ---- Types ----------------------------------------------------------------

TTypeRec* TScPasScript::ReadType(TScPascalParser& p, bool allowClass, const std::string& name) {
  // Types nest (array of array of ..., records in records); a few hundred
  // levels is more than any script needs and keeps the reader off the end of
  // the stack.
  struct Depth {
    int& d;
    ~Depth() { --d; }
  } depth{++typeDepth_};
  if (typeDepth_ > 256) {
    RecordErrorAt(p, kErrOutOfMemory);
    return nullptr;
  }
  switch (p.CurrTokenID()) {
    case CSTII_procedure:
    case CSTII_function: {
      TTypeRec* t = nullptr;
      return ReadProcType(p, t, name) ? t : nullptr;
    }
    case CSTI_OpenRound: {
      TTypeRec* t = Types->AddNew(name, vkEnum);
      if (!t) {
        RecordErrorAt(p, 7);
        return nullptr;
      }
      p.Next();
      std::int32_t ordinal = 0;
      for (;;) {
        if (p.CurrTokenID() != CSTI_Identifier) {
          RecordErrorAt(p, 4);
          return nullptr;
        }
        std::string vn = p.GetToken();
        if (IdentifierExists(true, nullptr, vn)) {
          RecordErrorAt(p, 7);
          return nullptr;
        }
        TScVariant* v = NewValue(t);
        v->N.i32 = ordinal++;
        v->Flags |= 1;
        VM_Add(Variables, v, vn);
        p.Next();
        if (p.CurrTokenID() == CSTI_CloseRound) {
          p.Next();
          t->EnumHigh = ordinal - 1;
          return t;
        }
        if (p.CurrTokenID() != CSTI_Comma) {
          RecordErrorAt(p, 32);
          return nullptr;
        }
        p.Next();
      }
    }
    case CSTII_class:
      if (!allowClass) {
        RecordErrorAt(p, 34);
        return nullptr;
      }
      return ReadClass(p, name);
    case CSTII_array: {
      p.Next();
      if (p.CurrTokenID() != CSTII_of) {
        RecordErrorAt(p, 25);
        return nullptr;
      }
      p.Next();
      TTypeRec* elem = nullptr;
      if (p.CurrTokenID() == CSTII_const) {
        elem = tVar;
        p.Next();
      } else {
        elem = ReadType(p, false, "");
        if (!elem) return nullptr;
      }
      TTypeRec* t = Types->Add(name, vkArray, GetTypeLink(elem));
      if (!t) RecordErrorAt(p, 7);
      return t;
    }
    case CSTII_record: {
      p.Next();
      std::string fields;
      std::vector<std::string> seen;
      while (p.CurrTokenID() != CSTII_end) {
        std::vector<std::string> group;
        for (;;) {
          if (p.CurrTokenID() != CSTI_Identifier) {
            RecordErrorAt(p, 4);
            return nullptr;
          }
          std::string fn = p.GetToken();
          for (const std::string& s : seen)
            if (s == fn) {
              RecordErrorAt(p, 7);
              return nullptr;
            }
          seen.push_back(fn);
          group.push_back(fn);
          p.Next();
          if (p.CurrTokenID() != CSTI_Comma) break;
          p.Next();
        }
        if (p.CurrTokenID() != CSTI_Colon) {
          RecordErrorAt(p, 9);
          return nullptr;
        }
        p.Next();
        TTypeRec* ft = ReadType(p, false, "");
        if (!ft) return nullptr;
        for (const std::string& fn : group) fields += fn + " " + std::to_string(ft->Handle) + " ";
        if (p.CurrTokenID() == CSTI_SemiColon) p.Next();
        else if (p.CurrTokenID() != CSTII_end) {
          RecordErrorAt(p, 5);
          return nullptr;
        }
      }
      p.Next();
      TTypeRec* t = Types->AddNew(name, vkRecord);
      if (!t) {
        RecordErrorAt(p, 7);
        return nullptr;
      }
      t->Record = new TSCSRecordType{fields};
      return t;
    }
    default: {
      std::string tn = p.GetToken();
      TTypeRec* found = tn.empty() ? nullptr : Types->Get(tn);
      if (!found) {
        // A word of the language where a type should stand (`set of`,
        // which this language has not) is named as well.
        RecordErrorAt(p, 3, tn.empty() ? std::string(KeywordName(p.CurrTokenID())) : tn);
        return nullptr;
      }
      p.Next();
      TTypeRec* resolved = GetTypeLink(found);
      if (name.empty()) return resolved;
      if (resolved->Ident.empty()) {
        if (Types->Get(name)) {
          RecordErrorAt(p, 7);
          return nullptr;
        }
        Types->Rename(resolved, name);
        return resolved;
      }
      TTypeRec* alias = Types->AddNew(name, vkAlias);
      if (!alias) {
        RecordErrorAt(p, 7);
        return nullptr;
      }
      alias->ExtType = resolved;
      return alias;
    }
  }
}

// The type of a parameter group (a declared name) and the separator after
// it; `closed` when it was the list's closing bracket.
bool TScPasScript::ReadParamGroupType(TScPascalParser& p, std::string& params, int mode,
                                      const std::vector<std::string>& group, bool& closed) {
  TTypeRec* t = GetTypeLink(Types->Get(p.GetToken()));
  if (!t) {
    RecordErrorAt(p, 3, p.GetToken());
    return false;
  }
  p.Next();
  for (const std::string& g : group) AppendDeclParam(params, mode, g, t->Handle);
  closed = p.CurrTokenID() == CSTI_CloseRound;
  if (closed) return true;
  if (p.CurrTokenID() != CSTI_SemiColon) {
    RecordErrorAt(p, 5);
    return false;
  }
  p.Next();
  return true;
}

// A function's ": type" (a declared name).
bool TScPasScript::ReadResultType(TScPascalParser& p, TTypeRec*& result) {
  if (p.CurrTokenID() != CSTI_Colon) {
    RecordErrorAt(p, 9);
    return false;
  }
  p.Next();
  result = GetTypeLink(Types->Get(p.GetToken()));
  if (!result) {
    RecordErrorAt(p, 3, p.GetToken());
    return false;
  }
  p.Next();
  return true;
}

bool TScPasScript::ReadProcType(TScPascalParser& p, TTypeRec*& out, const std::string& name) {
  const bool isFunction = p.CurrTokenID() == CSTII_function;
  p.Next();
  std::string params;
  if (p.CurrTokenID() == CSTI_OpenRound) {
    p.Next();
    while (p.CurrTokenID() != CSTI_CloseRound) {
      int mode = 0;
      if (p.CurrTokenID() == CSTII_var) {
        mode = 1;
        p.Next();
      }
      std::vector<std::string> group;
      for (;;) {
        if (p.CurrTokenID() != CSTI_Identifier) {
          RecordErrorAt(p, 4);
          return false;
        }
        for (const std::string& g : group)
          if (g == p.GetToken()) {
            RecordErrorAt(p, 7);
            return false;
          }
        group.push_back(p.GetToken());
        p.Next();
        if (p.CurrTokenID() != CSTI_Comma) break;
        p.Next();
      }
      if (p.CurrTokenID() != CSTI_Colon) {
        RecordErrorAt(p, 9);
        return false;
      }
      p.Next();
      bool closed = false;
      if (!ReadParamGroupType(p, params, mode, group, closed)) return false;
      if (closed) break;
    }
    p.Next();
  }
  TTypeRec* result = nullptr;
  if (isFunction && !ReadResultType(p, result)) return false;
  std::uint8_t ofObject = 0;
  if (p.CurrTokenID() == CSTII_of) {
    p.Next();
    if (p.CurrTokenID() != CSTI_Identifier || p.GetToken() != "OBJECT") {
      RecordErrorAt(p, 41);
      return false;
    }
    p.Next();
    ofObject = 1;
  }
  out = Types->AddNew(name, vkProcPointer);
  if (!out) {
    RecordErrorAt(p, 7);
    return false;
  }
  out->Proc = new TScsProcType{mi2s(static_cast<std::uint32_t>(result ? result->Handle : 0)) + params, ofObject};
  return true;
}

TTypeRec* TScPasScript::ReadClass(TScPascalParser& p, const std::string& name) {
  p.Next();
  if (p.CurrTokenID() == CSTII_of) {
    p.Next();
    if (p.CurrTokenID() != CSTI_Identifier) {
      RecordErrorAt(p, 4);
      return nullptr;
    }
    TTypeRec* c = GetTypeLink(Types->Get(p.GetToken()));
    if (!c) {
      RecordErrorAt(p, 3, p.GetToken());
      return nullptr;
    }
    if (c->Kind != vkClass) {
      RecordErrorAt(p, 35);
      return nullptr;
    }
    TTypeRec* ref = Types->AddNew(name, vkClassRef);
    if (!ref) {
      RecordErrorAt(p, 7);
      return nullptr;
    }
    ref->ExtType = c;
    p.Next();
    return ref;
  }
  TSCSClassType* ancestor = tObject->Class;
  if (p.CurrTokenID() == CSTI_OpenRound) {
    p.Next();
    TTypeRec* a = Types->Get(p.GetToken());
    if (!a) {
      RecordErrorAt(p, 3, p.GetToken());
      return nullptr;
    }
    a = GetTypeLink(a);
    if (a->Kind != vkClass) {
      RecordErrorAt(p, 35);
      return nullptr;
    }
    ancestor = a->Class;
    p.Next();
    if (p.CurrTokenID() != CSTI_CloseRound) {
      RecordErrorAt(p, 32);
      return nullptr;
    }
    p.Next();
  }
  TTypeRec* t = Types->AddNew(name, vkClass);
  if (!t) {
    RecordErrorAt(p, 7);
    return nullptr;
  }
  auto* cls = new TSCSClassType;
  t->Class = cls;
  cls->Type = t;
  cls->Inherits = ancestor;
  cls->VarBase = ancestor->VarBase + ancestor->VarCount;
  cls->PropBase = ancestor->PropBase + static_cast<int>(ancestor->Properties.size());
  int visibility = 2;
  bool fieldsAllowed = true;
  for (;;) {
    switch (p.CurrTokenID()) {
      case CSTII_private:
      case CSTII_public:
      case CSTII_published:
      case CSTII_protected:
        visibility = p.CurrTokenID() == CSTII_private ? 1 : p.CurrTokenID() == CSTII_protected ? 3 : 2;
        fieldsAllowed = true;
        p.Next();
        break;
      case CSTI_Identifier: {
        if (!fieldsAllowed) {
          RecordErrorAt(p, 26);
          return nullptr;
        }
        std::vector<std::string> group;
        for (;;) {
          if (p.CurrTokenID() != CSTI_Identifier) {
            RecordErrorAt(p, 4);
            return nullptr;
          }
          std::string fn = p.GetToken();
          bool taken = fn == "SELF" || ClassMemberExists(cls, fn);
          for (const std::string& g : group) taken = taken || g == fn;
          if (taken) {
            RecordErrorAt(p, 7);
            return nullptr;
          }
          group.push_back(fn);
          p.Next();
          if (p.CurrTokenID() != CSTI_Comma) break;
          p.Next();
        }
        if (p.CurrTokenID() != CSTI_Colon) {
          RecordErrorAt(p, 9);
          return nullptr;
        }
        p.Next();
        TTypeRec* ft = ReadType(p, false, "");
        if (!ft) return nullptr;
        if (p.CurrTokenID() != CSTI_SemiColon) {
          RecordErrorAt(p, 5);
          return nullptr;
        }
        p.Next();
        for (const std::string& fn : group) {
          cls->Fields += std::to_string(visibility) + fn + " " + std::to_string(ft->Handle) + " ";
          ++cls->VarCount;
        }
        break;
      }
      case CSTII_procedure:
      case CSTII_function:
      case CSTII_constructor:
      case CSTII_destructor:
        if (!ReadClassMethod(p, cls, visibility)) return nullptr;
        fieldsAllowed = false;
        break;
      case CSTII_property:
        if (!ReadProperty(p, cls, visibility)) return nullptr;
        break;
      case CSTII_end:
        p.Next();
        return t;
      default:
        RecordErrorAt(p, 26);
        return nullptr;
    }
  }
}

bool TScPasScript::ReadClassMethod(TScPascalParser& p, TSCSClassType* cls, int visibility) {
  const std::uint8_t kw = p.CurrTokenID();
  std::uint16_t flags = static_cast<std::uint16_t>(visibility);
  if (kw == CSTII_constructor) flags |= 0x40;
  if (kw == CSTII_destructor) flags |= 0x80;
  p.Next();
  if (p.CurrTokenID() != CSTI_Identifier) {
    RecordErrorAt(p, 4);
    return false;
  }
  std::string name = p.GetToken();
  if (name == "SELF" || ClassMemberExists(cls, name)) {
    RecordErrorAt(p, 7);
    return false;
  }
  p.Next();
  std::string params;
  std::vector<std::string> all;
  if (p.CurrTokenID() == CSTI_OpenRound) {
    p.Next();
    while (p.CurrTokenID() != CSTI_CloseRound) {
      int mode = 0;
      std::vector<std::string> group;
      const auto taken = [&](const std::string& pn) { return ClassMemberExists(cls, pn); };
      if (!ReadParamNames(p, taken, all, mode, group)) return false;
      bool closed = false;
      if (!ReadParamGroupType(p, params, mode, group, closed)) return false;
      if (closed) break;
    }
    p.Next();
  }
  TTypeRec* result = nullptr;
  if (kw == CSTII_function && !ReadResultType(p, result)) return false;
  std::string decl = mi2s(static_cast<std::uint32_t>(result ? result->Handle : 0)) + params;
  if (p.CurrTokenID() != CSTI_SemiColon) {
    RecordErrorAt(p, 5);
    return false;
  }
  p.Next();
  const std::string internal = "!" + name;
  if (p.CurrTokenID() == CSTII_virtual) {
    p.Next();
    if (p.CurrTokenID() != CSTI_SemiColon) {
      RecordErrorAt(p, 5);
      return false;
    }
    p.Next();
    flags |= 0x10;
  } else if (p.CurrTokenID() == CSTII_override) {
    TProcedure* base = nullptr;
    for (TSCSClassType* c = cls->Inherits; c && !base; c = c->Inherits)
      for (TProcedure* m : c->Methods)
        if (m->Name == internal) {
          base = m;
          break;
        }
    if (!base || base->Decl != decl || (base->Flags & ~0x30) != (flags & ~0x30)) {
      RecordErrorAt(p, 36);
      return false;
    }
    p.Next();
    if (p.CurrTokenID() != CSTI_SemiColon) {
      RecordErrorAt(p, 5);
      return false;
    }
    p.Next();
    flags |= 0x20;
  }
  TProcedure* proc = PM_AddInt(Procedures, this, internal, decl, cls, nullptr, -1);
  proc->Flags = flags;
  cls->Methods.push_back(proc);
  return true;
}

bool TScPasScript::ReadProperty(TScPascalParser& p, TSCSClassType* cls, int visibility) {
  p.Next();
  if (p.CurrTokenID() != CSTI_Identifier) {
    RecordErrorAt(p, 4);
    return false;
  }
  std::string name = p.GetToken();
  if (ClassMemberExists(cls, name)) {
    RecordErrorAt(p, 7);
    return false;
  }
  p.Next();
  if (p.CurrTokenID() != CSTI_Colon) {
    RecordErrorAt(p, 9);
    return false;
  }
  p.Next();
  TTypeRec* pt = GetTypeLink(Types->Get(p.GetToken()));
  if (!pt) {
    RecordErrorAt(p, 3, p.GetToken());
    return false;
  }
  p.Next();
  auto* def = new TPropertyDef;
  def->Name = name;
  def->PropType = pt;
  auto sameType = [&](std::int32_t handle) { return GetTypeLink(Types->ByHandle(handle)) == pt; };
  // Finds target `tn` as a method or field of this class.
  auto readTarget = [&](bool write) -> bool {
    std::string tn = p.GetToken();
    for (TProcedure* m : cls->Methods)
      if (m->Name == "!" + tn) {
        const int count = IntProcDefParam(m->Decl, -1);
        bool ok = write ? (IntProcDefParam(m->Decl, 0) == 0 && count == 1 && sameType(IntProcDefParam(m->Decl, 1)))
                        : (count == 0 && sameType(IntProcDefParam(m->Decl, 0)));
        if (!ok) {
          RecordErrorAt(p, 14);
          return false;
        }
        if (write) {
          def->WriteMethod = m;
          def->Flags |= 2 | 8;
        } else {
          def->ReadMethod = m;
          def->Flags |= 1 | 4;
        }
        p.Next();
        return true;
      }
    bool found = false, ok = false;
    ForEachField(cls->Fields, [&](int, const std::string& fn, std::int32_t handle, int index) {
      if (fn != tn) return true;
      found = true;
      ok = sameType(handle);
      if (write) def->WriteField = cls->VarBase + index;
      else def->ReadField = cls->VarBase + index;
      return false;
    });
    if (!found) {
      RecordErrorAt(p, 3, tn);
      return false;
    }
    if (!ok) {
      RecordErrorAt(p, 14);
      return false;
    }
    def->Flags |= write ? 2 : 1;
    p.Next();
    return true;
  };
  bool ok = true;
  if (p.CurrTokenID() == CSTI_Identifier && p.GetToken() == "READ") {
    p.Next();
    ok = readTarget(false);
  }
  if (ok && p.CurrTokenID() == CSTI_Identifier && p.GetToken() == "WRITE") {
    p.Next();
    ok = readTarget(true);
  }
  if (ok && p.CurrTokenID() != CSTI_SemiColon) {
    RecordErrorAt(p, 5);
    ok = false;
  }
  if (ok && (def->Flags & 3) == 0) {
    RecordErrorAt(p, 40);
    ok = false;
  }
  if (!ok) {
    delete def;
    return false;
  }
  p.Next();
  def->Flags |= static_cast<std::uint16_t>(visibility << 4);
  cls->Properties.push_back(def);
  return true;
}

}  // namespace qz::script
