// Expression evaluation straight from the token list (calc), identifier
// resolution with member selectors, class member lookups and properties.
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "script/engine/script_engine.h"
#include "script/engine/script_pinned_values.h"
#include "script/engine/script_syntax.h"

namespace qz::script {

namespace {

// The character code of a #nn or #$hh token, modulo 256; 0 when it does not convert.
std::uint8_t CharLiteral(const std::string& text) {
  if (text.size() < 2) return 0;
  const bool hex = text[1] == '$';
  const std::string digits = text.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  for (char c : digits) {
    const bool ok = hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
    if (!ok) return 0;
  }
  if (digits.size() > (hex ? 8u : 10u)) return 0;
  const unsigned long long v = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  if (v > 0xFFFFFFFFull) return 0;
  return static_cast<std::uint8_t>(v % 256);
}

}  // namespace

bool TScPasScript::StackExhausted() {
  // The frame, not a local: under a sanitizer's fake stacks a local's
  // address says nothing about how deep the host stack is.
  const char* probe = static_cast<const char*>(__builtin_frame_address(0));
  if (stackBase_ && (stackBase_ - probe > kStackBudget || probe - stackBase_ > kStackBudget)) {
    RunError(this, kErrOutOfMemory);
    return true;
  }
  return false;
}

// ---- calc ----------------------------------------------------------------------

bool TScPasScript::calc(TScValueList& withList, TVariableList* locals, TScVariant* dest, std::uint8_t stopToken) {
  Touched();
  if (StackExhausted()) return false;
  dest = GetVarLink(dest);
  if (withList.empty()) {
    const TFastCalc fast = CalcCompiled(locals, dest, stopToken);
    if (fast != TFastCalc::NotHandled) return fast == TFastCalc::Done;
  }
  // The operand list lives on a stack shared by nested calls: this call's
  // entries are those from `base` on.
  std::vector<TCalcEntry>& stack = calcStack_;
  const std::size_t base = stack.size();
  struct Truncate {
    std::vector<TCalcEntry>& s;
    std::size_t b;
    ~Truncate() {
      for (std::size_t i = b; i < s.size(); ++i)
        if (!s[i].IsOp) DestroyCajVariant(s[i].V);
      s.resize(b);
    }
  } truncate{stack, base};
  auto release = [&]() {
    for (std::size_t i = base; i < stack.size(); ++i)
      if (!stack[i].IsOp) DestroyCajVariant(stack[i].V);
    stack.resize(base);
  };
  auto count = [&]() { return stack.size() - base; };
  std::uint8_t prefixes[16];
  std::size_t prefixCount = 0;
  for (;;) {
    const std::uint8_t tok = Parser.CurrTokenID();
    if (tok == stopToken || IsGeneralEnd(tok)) break;
    if (tok == CSTI_EOF) {
      RunError(this, 8);
      release();
      return false;
    }
    if (count() % 2 == 1) {
      TPerformType op = PtSet;
      const int level = OperatorOf(tok, op);
      if (level == 0) {
        // An operand where an operator should stand: the word that ends
        // this expression is missing.
        int code = 15;
        switch (stopToken) {
          case CSTII_then: code = 20; break;
          case CSTII_do: code = 24; break;
          case CSTII_of: code = 25; break;
          case CSTII_to: code = 23; break;
          case CSTI_Colon: code = 9; break;
          case CSTI_SemiColon: code = 5; break;
          case CSTI_CloseRound: code = 32; break;
          default: break;
        }
        RunError(this, code);
        release();
        return false;
      }
      if (tok == CSTI_Divide && KindOf(dest) == vkVarRef) ChangeType(dest, tExtended, Types);
      stack.push_back({true, op, level, nullptr});
      Parser.Next();
      continue;
    }
    prefixCount = 0;
    std::size_t extraPrefixes = 0;
    std::vector<std::uint8_t> morePrefixes;  // a run longer than 16, kept in order
    while (Parser.CurrTokenID() == CSTI_Minus || Parser.CurrTokenID() == CSTII_not ||
           Parser.CurrTokenID() == CSTI_Plus) {
      if (prefixCount < 16) prefixes[prefixCount++] = Parser.CurrTokenID();
      else morePrefixes.push_back(Parser.CurrTokenID()), ++extraPrefixes;
      Parser.Next();
    }
    TScVariant* operand = nullptr;
    bool applyPrefixes = true;
    switch (Parser.CurrTokenID()) {
      case CSTI_Identifier:
      case CSTII_inherited: {
        TScVariant* v = nullptr;
        const TIdResult r = GetIdentifier(withList, locals, TIdMode::Read, v);
        if (r == TIdResult::Failed) {
          release();
          return false;
        }
        if (r == TIdResult::Stored) {
          operand = CopyVariant(v);
          if (!operand) {
            if (Error.ErrorCode == 0) RunError(this, 14);
            release();
            return false;
          }
        } else {
          if (!v) {
            RunError(this, 14);
            release();
            return false;
          }
          operand = ReadPropertyValue(v);
          if (!operand) {
            release();
            return false;
          }
        }
        break;
      }
      case CSTI_OpenRound: {
        Parser.Next();
        operand = NewValue(tVar);
        if (!calc(withList, locals, operand, CSTI_CloseRound)) {
          DestroyCajVariant(operand);
          release();
          return false;
        }
        if (Parser.CurrTokenID() != CSTI_CloseRound) {
          DestroyCajVariant(operand);
          RunError(this, 32);
          release();
          return false;
        }
        Parser.Next();
        break;
      }
      case CSTI_OpenBlock: {
        if (KindOf(dest) != vkArray) {
          RunError(this, 14);
          release();
          return false;
        }
        operand = NewValue(dest->VType);
        TTypeRec* et = dest->VType->ExtType ? dest->VType->ExtType : tVar;
        Parser.Next();
        bool ok = true;
        if (Parser.CurrTokenID() == CSTI_CloseBlock) {
          Parser.Next();
        } else {
          for (;;) {
            if (static_cast<int>(operand->List()->size()) >= kMaxArrayElements) {
              LimitReached(true);
              ok = false;
              break;
            }
            TScVariant* e = NewValue(et);
            operand->List()->push_back(e);
            if (!calc(withList, locals, e, CSTI_CloseBlock)) {
              ok = false;
              break;
            }
            if (Parser.CurrTokenID() == CSTI_CloseBlock) {
              Parser.Next();
              break;
            }
            if (Parser.CurrTokenID() != CSTI_Comma) {
              RunError(this, 28);
              ok = false;
              break;
            }
            Parser.Next();
          }
        }
        if (!ok) {
          DestroyCajVariant(operand);
          release();
          return false;
        }
        applyPrefixes = false;
        break;
      }
      case CSTI_Integer:
      case CSTI_HexInt: {
        const int dk = KindOf(dest);
        TTypeRec* lt = (dk == vkShortInt || dk == vkWord || dk == vkSmallInt || dk == vkCardinal || dk == vkLongInt)
                           ? dest->VType
                           : tLongInt;
        operand = NewValue(lt);
        SetInteger(operand, Parser.GetTokenInt());
        Parser.Next();
        break;
      }
      case CSTI_Real: {
        const int dk = KindOf(dest);
        if (extraPrefixes == 0 && prefixCount > 0 && prefixes[prefixCount - 1] == CSTI_Minus &&
            IsLowestIntegerMagnitude(Parser.Tokens()[static_cast<std::size_t>(Parser.CurrentIndex())])) {
          // -2147483648: an integer literal with the minus taken into it.
          --prefixCount;
          operand = NewValue(dk == vkLongInt || dk == vkCardinal ? dest->VType : tLongInt);
          SetInteger(operand, std::numeric_limits<std::int32_t>::min());
          Parser.Next();
          break;
        }
        TTypeRec* lt = KindIsReal(dk) ? dest->VType : tExtended;
        operand = NewValue(lt);
        SetReal(operand, Parser.GetTokenNumber());
        Parser.Next();
        break;
      }
      case CSTI_String:
      case CSTI_Char: {
        operand = NewValue(tString);
        bool lastWasString = false;
        while (Parser.CurrTokenID() == CSTI_String || Parser.CurrTokenID() == CSTI_Char) {
          const std::string& t = Parser.GetToken();
          if (Parser.CurrTokenID() == CSTI_String) {
            if (lastWasString) operand->Str.push_back('\'');
            if (t.size() >= 2) operand->Str.append(t, 1, t.size() - 2);
            lastWasString = true;
          } else {
            operand->Str.push_back(static_cast<char>(CharLiteral(t)));
            lastWasString = false;
          }
          Parser.Next();
        }
        break;
      }
      case CSTI_AddressOf: {
        Parser.Next();
        TScVariant* v = nullptr;
        const TIdResult r = GetIdentifier(withList, locals, TIdMode::Address, v);
        if (r == TIdResult::Failed) {
          release();
          return false;
        }
        if (r == TIdResult::Stored || KindOf(v) != vkProcPointer) {
          if (r == TIdResult::New) DestroyCajVariant(v);
          RunError(this, 14);
          release();
          return false;
        }
        operand = v;
        applyPrefixes = false;
        break;
      }
      default:
        RunError(this, 15);
        release();
        return false;
    }
    if (applyPrefixes) {
      for (std::size_t pi = 0; pi < prefixCount + extraPrefixes; ++pi) {
        const std::uint8_t p = pi < prefixCount ? prefixes[pi] : morePrefixes[pi - prefixCount];
        bool ok = true;
        if (p == CSTI_Minus) ok = DoMinus(operand);
        else if (p == CSTII_not) ok = DoNot(operand);
        if (!ok) {
          DestroyCajVariant(operand);
          RunError(this, 14);
          release();
          return false;
        }
      }
    }
    stack.push_back({false, PtSet, 0, operand});
  }

  // Operators, tightest level first, left to right within a level.
  for (int level = 1; level <= 3 && Error.ErrorCode == 0 && count() > 1; ++level) {
    std::size_t i = base + 1;
    while (i + 1 < stack.size()) {
      if (stack[i].Level != level) {
        i += 2;
        continue;
      }
      if (!Perform(stack[i - 1].V, stack[i + 1].V, stack[i].Op)) break;
      DestroyCajVariant(stack[i + 1].V);
      stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i), stack.begin() + static_cast<std::ptrdiff_t>(i + 2));
      if (Error.ErrorCode != 0) break;
    }
  }
  bool ok = false;
  if (Error.ErrorCode == 0) {
    TScVariant* only = count() == 1 ? stack[base].V : nullptr;
    if (only && KindOf(dest) == vkString && KindOf(only) == vkString && dest != only) {
      dest->Str.swap(only->Str);  // the operand is a temporary of this call
      ok = true;
    } else if (only) {
      ok = Perform(dest, stack[base].V, PtSet);
    }
    else RunError(this, 15);
  }
  release();
  return ok;
}

// A new value from a resolution result: property references are read.
TScVariant* TScPasScript::ReadPropertyValue(TScVariant* v) {
  if (KindOf(v) == vkPropertyRef) {
    TScVariant* r = GetProperty(v);
    DestroyCajVariant(v);
    return r;
  }
  if (KindOf(v) == vkExtPropertyRef) {
    DestroyCajVariant(v);
    RunError(this, 14);
    return nullptr;
  }
  return v;
}

// ---- Identifiers ----------------------------------------------------------------

TScVariant* TScPasScript::ObjectValue(TTypeRec* cls, TCreatedClass* obj, bool readOnly) {
  TScVariant* v = NewValue(cls);
  v->Ref1 = obj;
  if (readOnly) v->Flags |= 1;
  return v;
}

TIdResult TScPasScript::GetIdentifier(TScValueList& withList, TVariableList* locals, TIdMode mode,
                                      TScVariant*& out) {
  out = nullptr;
  if (StackExhausted()) return TIdResult::Failed;
  TScVariant* cur = nullptr;
  TIdResult res = ResolveStart(withList, locals, mode, cur);
  if (res == TIdResult::Failed) return res;
  bool isNew = res == TIdResult::New;
  auto failChain = [&](int code) {
    if (code) RunError(this, code);
    if (isNew) DestroyCajVariant(cur);
    return TIdResult::Failed;
  };
  auto replace = [&](TScVariant* next, bool nextNew) {
    if (isNew && cur != next) DestroyCajVariant(cur);
    cur = next;
    isNew = nextNew;
  };
  for (;;) {
    const std::uint8_t tok = Parser.CurrTokenID();
    if (tok == CSTI_Dereference) {
      TScVariant* pv = GetVarLink(cur);
      if (KindOf(pv) != vkProcPointer) break;
      if (mode != TIdMode::Read) return failChain(18);
      auto* proc = static_cast<TProcedure*>(pv->Ref1);
      auto* obj = static_cast<TCreatedClass*>(pv->Ref2);
      if (!proc) return failChain(kErrVariantNil);
      Parser.Next();
      TScVariant* r = DoProc(withList, obj, proc, locals);
      if (Error.ErrorCode != 0) {
        DestroyCajVariant(r);
        return failChain(0);
      }
      replace(r, true);
      continue;
    }
    if (tok != CSTI_OpenBlock && tok != CSTI_Period) break;
    if (!isNew) cur = GetVarLink(cur);
    if (KindOf(cur) == vkPropertyRef) {
      if (mode == TIdMode::Reference) return failChain(18);
      TScVariant* r = GetProperty(cur);
      if (!r) return failChain(0);
      replace(r, true);
    }
    if (tok == CSTI_OpenBlock) {
      if (isNew) return failChain(14);
      for (;;) {
        TScVariant* arr = GetVarLink(cur);
        if (KindOf(arr) != vkArray) return failChain(14);
        Parser.Next();
        TScVariant* idx = NewValue(tLongInt);
        // The array is held while the index runs (it may be an element a
        // call there removes); the element found in it is the caller's to
        // use at once, so nothing set aside is destroyed yet.
        PinValue(arr);
        const bool indexed = calc(withList, locals, idx, CSTI_CloseBlock);
        UnpinValueKeeping(arr);
        if (!indexed) {
          DestroyCajVariant(idx);
          return failChain(0);
        }
        const std::int32_t i = GetInteger(idx);
        DestroyCajVariant(idx);
        if (i < 0 || static_cast<std::size_t>(i) >= arr->List()->size()) return failChain(kErrOutOfRange);
        cur = GetVarLink((*arr->List())[static_cast<std::size_t>(i)]);
        if (Parser.CurrTokenID() == CSTI_CloseBlock) {
          Parser.Next();
          break;
        }
        if (Parser.CurrTokenID() != CSTI_Comma) return failChain(28);
      }
      continue;
    }
    // CSTI_Period
    TScVariant* base = isNew ? cur : GetVarLink(cur);
    switch (KindOf(base)) {
      case vkRecord: {
        Parser.Next();
        if (Parser.CurrTokenID() != CSTI_Identifier) return failChain(4);
        const std::string name = Parser.GetToken();
        TScVariant* field = GetRecordField(base, name, Types);
        if (!field) {
          RunError2(this, 3, name);
          return failChain(0);
        }
        Parser.Next();
        if (isNew) {
          for (TScVariant*& e : *base->List())
            if (e == field) e = nullptr;
          DestroyCajVariant(base);
          cur = field;
        } else {
          cur = field;
        }
        break;
      }
      case vkClass: {
        if (mode == TIdMode::Reference) return failChain(18);
        auto* obj = static_cast<TCreatedClass*>(base->Ref1);
        if (!obj) return failChain(kErrNotCreated);
        if (obj->Freed) return failChain(kErrFreed);
        Parser.Next();
        if (Parser.CurrTokenID() != CSTI_Identifier) return failChain(4);
        const std::string name = Parser.GetToken();
        TSCSClassType* cls = base->VType->Class;
        TScVariant* slot = nullptr;
        if (GetClassVariable2(obj, cls, name, false, slot)) {
          Parser.Next();
          replace(slot, false);
          break;
        }
        TProcedure* m = nullptr;
        if (!GetClassProcedure(obj, cls, name, false, m)) {
          RunError2(this, 3, name);
          return failChain(0);
        }
        if (mode == TIdMode::Address) {
          Parser.Next();
          TScVariant* pp = NewValue(Types->Add("", vkProcPointer));
          pp->Ref1 = m;
          pp->Ref2 = obj;
          replace(pp, true);
          break;
        }
        Parser.Next();
        TScVariant* r = DoProc(withList, obj, m, locals);
        if (Error.ErrorCode != 0) {
          DestroyCajVariant(r);
          return failChain(0);
        }
        replace(r, true);
        break;
      }
      case vkClassRef: {
        auto* ref = static_cast<TTypeRec*>(base->Ref1);
        if (!ref) return failChain(kErrAssignClass);
        Parser.Next();
        if (Parser.CurrTokenID() != CSTI_Identifier) return failChain(4);
        const std::string name = Parser.GetToken();
        TProcedure* m = nullptr;
        if (!GetClassProcedure(nullptr, ref->Class, name, false, m)) {
          RunError2(this, 3, name);
          return failChain(0);
        }
        if (!(m->Flags & 0x40)) return failChain(38);
        TScVariant* r = DoClassConstructor(withList, ref, locals, m);
        if (!r) return failChain(0);
        replace(r, true);
        break;
      }
      default:
        return failChain(14);
    }
  }
  out = cur;
  return isNew ? TIdResult::New : TIdResult::Stored;
}

TIdResult TScPasScript::ResolveStart(TScValueList& withList, TVariableList* locals, TIdMode mode,
                                     TScVariant*& out) {
  const std::uint8_t tok = Parser.CurrTokenID();
  if (tok == CSTII_inherited) {
    if (mode != TIdMode::Read) {
      RunError(this, 18);
      return TIdResult::Failed;
    }
    TProcedure* running = GetCurrProc();
    if (!running || !running->ClassType) {
      RunError(this, 39);
      return TIdResult::Failed;
    }
    Parser.Next();
    if (Parser.CurrTokenID() == CSTI_SemiColon) {
      if (RunInherited(running, locals, nullptr) != 0) return TIdResult::Failed;
      return TIdResult::New;
    }
    if (Parser.CurrTokenID() != CSTI_Identifier) {
      RunError(this, 4);
      return TIdResult::Failed;
    }
    const std::string name = Parser.GetToken();
    TProcedure* m = nullptr;
    TProcedure* inh = nullptr;
    if (GetClassProcedure(nullptr, running->ClassType, name, true, m)) inh = GetInheritedProc(m);
    if (!inh) {
      RunError2(this, 3, name);
      return TIdResult::Failed;
    }
    TScVariant* self = locals ? GetVarLink(VM_Get(*locals, VM_Find(*locals, "SELF"))) : nullptr;
    auto* obj = self ? static_cast<TCreatedClass*>(self->Ref1) : nullptr;
    Parser.Next();
    out = DoProc(withList, obj, inh, locals);
    if (Error.ErrorCode != 0) {
      DestroyCajVariant(out);
      out = nullptr;
      return TIdResult::Failed;
    }
    return TIdResult::New;
  }
  if (tok == CSTI_OpenRound) {
    if (mode == TIdMode::Reference) {
      RunError(this, 18);
      return TIdResult::Failed;
    }
    Parser.Next();
    TScVariant* v = NewValue(tVar);
    if (!calc(withList, locals, v, CSTI_CloseRound)) {
      DestroyCajVariant(v);
      return TIdResult::Failed;
    }
    if (Parser.CurrTokenID() != CSTI_CloseRound) {
      DestroyCajVariant(v);
      RunError(this, 32);
      return TIdResult::Failed;
    }
    Parser.Next();
    out = v;
    return TIdResult::New;
  }
  if (tok != CSTI_Identifier) {
    RunError(this, 4);
    return TIdResult::Failed;
  }
  const std::string& name = Parser.GetToken();
  const std::uint32_t hash = Parser.GetTokenHash();

  auto callOrResult = [&](TProcedure* proc, TCreatedClass* obj) -> TIdResult {
    if (mode == TIdMode::Reference) {
      RunError(this, 18);
      return TIdResult::Failed;
    }
    if (mode == TIdMode::Address) {
      Parser.Next();
      TScVariant* pp = NewValue(Types->Add("", vkProcPointer));
      pp->Ref1 = proc;
      pp->Ref2 = obj;
      out = pp;
      return TIdResult::New;
    }
    if (proc == GetCurrProc() && IntProcDefParam(proc->Decl, 0) != 0 && locals &&
        Parser.PeekTokenID() != CSTI_OpenRound) {
      const int ri = VM_Find(*locals, "RESULT");
      if (ri >= 0) {
        Parser.Next();
        out = VM_Get(*locals, ri);
        return TIdResult::Stored;
      }
    }
    Parser.Next();
    out = DoProc(withList, obj, proc, locals);
    if (Error.ErrorCode != 0) {
      DestroyCajVariant(out);
      out = nullptr;
      return TIdResult::Failed;
    }
    return TIdResult::New;
  };

  // A plain name met before outside any with: the local or global slot it
  // named then (the locals of one body have the same names on every call).
  const int tokenIndex = Parser.CurrentIndex();
  if (withList.empty() && tokenIndex >= 0 && static_cast<std::size_t>(tokenIndex) < slotCache_.size()) {
    const std::int32_t slot = slotCache_[static_cast<std::size_t>(tokenIndex)];
    const TVariableList* list = slot > 0 ? locals : slot < 0 ? &Variables : nullptr;
    const std::size_t at = static_cast<std::size_t>(slot > 0 ? slot - 1 : -slot - 1);
    if (list && at < list->size() && (*list)[at].Hash == hash && (*list)[at].Name == name) {
      Parser.Next();
      out = (*list)[at].Value;
      return TIdResult::Stored;
    }
  }
  auto remember = [&](std::int32_t slot) {
    if (!withList.empty() || tokenIndex < 0) return;
    if (slotCache_.size() != Parser.Tokens().size()) slotCache_.assign(Parser.Tokens().size(), 0);
    slotCache_[static_cast<std::size_t>(tokenIndex)] = slot;
  };

  // 1. The with-list.
  for (TScVariant* entry : withList) {
    TScVariant* e = GetVarLink(entry);
    if (KindOf(e) == vkClass) {
      auto* obj = static_cast<TCreatedClass*>(e->Ref1);
      if (!obj) continue;
      if (obj->Freed) {
        RunError(this, kErrFreed);
        return TIdResult::Failed;
      }
      TScVariant* slot = nullptr;
      if (GetClassVariable2(obj, e->VType->Class, name, true, slot)) {
        Parser.Next();
        out = slot;
        return TIdResult::Stored;
      }
      TProcedure* m = nullptr;
      if (GetClassProcedure(nullptr, e->VType->Class, name, true, m)) return callOrResult(m, obj);
    } else if (KindOf(e) == vkRecord) {
      if (TScVariant* f = GetRecordField(e, name, Types)) {
        Parser.Next();
        out = f;
        return TIdResult::Stored;
      }
    }
  }

  // 2. A type name that is no procedure name.
  TTypeRec* type = nullptr;
  if (Types->MayHave(hash))
    for (TTypeRec* t : Types->Types())
      if (t->Hash == hash && t->Ident == name) {
        type = t;
        break;
      }
  if (type && PM_Find(Procedures, name) < 0) {
    if (mode == TIdMode::Reference) {
      RunError(this, 18);
      return TIdResult::Failed;
    }
    type = GetTypeLink(type);
    if (type->Kind != vkClass) {
      RunError(this, 35);
      return TIdResult::Failed;
    }
    Parser.Next();
    if (Parser.CurrTokenID() == CSTI_Period) {
      if (mode == TIdMode::Address) {
        RunError(this, 18);
        return TIdResult::Failed;
      }
      Parser.Next();
      if (Parser.CurrTokenID() != CSTI_Identifier) {
        RunError(this, 4);
        return TIdResult::Failed;
      }
      TProcedure* m = FindClassMethod(type->Class, "!" + Parser.GetToken());
      if (!m) {
        RunError2(this, 3, Parser.GetToken());
        return TIdResult::Failed;
      }
      if (!(m->Flags & 0x40)) {
        RunError(this, 38);
        return TIdResult::Failed;
      }
      out = DoClassConstructor(withList, type, locals, m);
      return out ? TIdResult::New : TIdResult::Failed;
    }
    if (Parser.CurrTokenID() == CSTI_OpenRound) {
      Parser.Next();
      TScVariant* v = NewValue(type);
      if (!calc(withList, locals, v, CSTI_CloseRound)) {
        DestroyCajVariant(v);
        return TIdResult::Failed;
      }
      if (Parser.CurrTokenID() != CSTI_CloseRound) {
        DestroyCajVariant(v);
        RunError(this, 32);
        return TIdResult::Failed;
      }
      Parser.Next();
      out = v;
      return TIdResult::New;
    }
    TScVariant* ref = NewValue(Types->Add("", vkClassRef, type));
    ref->Ref1 = type;
    out = ref;
    return TIdResult::New;
  }

  // 3. Locals, 4. globals.
  if (locals) {
    const int i = VM_FindHashed(*locals, name, hash);
    if (i >= 0) {
      remember(i + 1);
      Parser.Next();
      out = (*locals)[i].Value;
      return TIdResult::Stored;
    }
  }
  {
    const int i = VM_FindHashed(Variables, name, hash);
    if (i >= 0) {
      remember(-(i + 1));
      Parser.Next();
      out = Variables[i].Value;
      return TIdResult::Stored;
    }
  }
  // 5. Procedures: the first of that name. Where this token found it
  // before in the same list, it is looked at there first.
  if (MayBeProcedure(hash)) {
    if (tokenIndex >= 0 && static_cast<std::size_t>(tokenIndex) < procCache_.size()) {
      const TProcCacheEntry& c = procCache_[static_cast<std::size_t>(tokenIndex)];
      if (c.Epoch == procEpoch_ && c.Index < Procedures.size()) {
        TProcedure* p = Procedures[c.Index];
        if (p->Hash == hash && p->Name == name) return callOrResult(p, nullptr);
      }
    }
    for (std::size_t k = 0; k < Procedures.size(); ++k) {
      TProcedure* p = Procedures[k];
      if (p->Hash == hash && p->Name == name) {
        if (tokenIndex >= 0) {
          if (procCache_.size() != Parser.Tokens().size()) procCache_.assign(Parser.Tokens().size(), {});
          procCache_[static_cast<std::size_t>(tokenIndex)] = {procEpoch_, k};
        }
        return callOrResult(p, nullptr);
      }
    }
  }
  RunError2(this, 3, name);
  return TIdResult::Failed;
}

bool TScPasScript::MayBeProcedure(std::uint32_t hash) {
  const TProcedure* back = Procedures.empty() ? nullptr : Procedures.back();
  if (procBloomSize_ != Procedures.size() || procBloomBack_ != back) {
    for (std::uint64_t& w : procBloom_) w = 0;
    for (const TProcedure* p : Procedures) procBloom_[(p->Hash >> 6) & 15] |= std::uint64_t(1) << (p->Hash & 63);
    procBloomSize_ = Procedures.size();
    procBloomBack_ = back;
    ++procEpoch_;  // the list changed: the places found per token are stale
  }
  return (procBloom_[(hash >> 6) & 15] >> (hash & 63)) & 1u;
}

// ---- Class members ------------------------------------------------------------------

TProcedure* TScPasScript::FindClassMethod(TSCSClassType* cls, std::string_view internalName) {
  for (TSCSClassType* c = cls; c; c = c->Inherits)
    for (TProcedure* m : c->Methods)
      if (m->Name == internalName) return m;
  return nullptr;
}

bool TScPasScript::GetClassProcedure(TCreatedClass* obj, TSCSClassType* cls, std::string_view name,
                                     bool allowPrivate, TProcedure*& out) {
  out = nullptr;
  TSCSClassType* declaring = nullptr;
  for (TSCSClassType* c = cls; c && !out; c = c->Inherits)
    for (TProcedure* m : c->Methods) {
      if (m->Name.size() < 2 || std::string_view(m->Name).substr(1) != name) continue;
      const int vis = m->Flags & 3;
      if (vis == 2 || (allowPrivate && (c == cls || vis == 1 || vis == 3))) {
        out = m;
        declaring = c;
        break;
      }
    }
  if (!out) return false;
  if (out->Flags & 0x30) {
    TSCSClassType* start = obj ? obj->ClassType : cls;
    std::vector<TSCSClassType*> chain;
    TSCSClassType* c = start;
    for (; c && c != declaring; c = c->Inherits) chain.push_back(c);
    if (c == declaring) {
      for (std::size_t i = chain.size(); i-- > 0;)
        for (TProcedure* m : chain[i]->Methods) {
          if (m->Name != out->Name) continue;
          if (m->Flags & 0x20) out = m;
          break;
        }
    }
  }
  return true;
}

bool TScPasScript::GetClassVariable2(TCreatedClass* obj, TSCSClassType* cls, std::string_view name,
                                     bool allowPrivate, TScVariant*& out) {
  out = nullptr;
  if (!obj || !cls || !IsRelatedClass(cls, obj->ClassType, true)) return false;
  const std::size_t total =
      static_cast<std::size_t>(obj->ClassType->VarBase) + static_cast<std::size_t>(obj->ClassType->VarCount);
  for (TSCSClassType* c = cls; c; c = c->Inherits) {
    std::string text = c->Fields;
    std::size_t index = 0;
    while (!text.empty()) {
      std::string entry = Fw(text);
      RFw(text);
      RFw(text);
      if (entry.size() >= 2 && std::string_view(entry).substr(1) == name) {
        const int vis = entry[0] - '0';
        const std::size_t slot = static_cast<std::size_t>(c->VarBase) + index;
        if ((vis == 2 || (allowPrivate && (vis == 3 || c == cls))) && slot < obj->Vars.size()) {
          out = obj->Vars[slot].Value;
          return true;
        }
      }
      ++index;
    }
    for (std::size_t i = 0; i < c->Properties.size(); ++i) {
      TPropertyDef* p = c->Properties[i];
      if (p->Name != name) continue;
      const int vis = (p->Flags >> 4) & 3;
      const std::size_t slot = total + static_cast<std::size_t>(c->PropBase) + i;
      if ((vis == 2 || (allowPrivate && (vis == 3 || c == cls))) && slot < obj->Vars.size()) {
        out = obj->Vars[slot].Value;
        return true;
      }
    }
  }
  return false;
}

TScVariant* TScPasScript::GetProperty(TScVariant* ref) {
  ref = GetVarLink(ref);
  if (!(ref->PropFlags & 1)) {
    RunError(this, 1);
    return nullptr;
  }
  if (!(ref->PropFlags & 4)) return CopyVariant(static_cast<TScVariant*>(ref->Ref2));
  auto* obj = static_cast<TCreatedClass*>(ref->Ref1);
  auto* method = static_cast<TProcedure*>(ref->Ref2);
  if (!obj || obj->Freed) {
    RunError(this, obj ? kErrFreed : kErrNotCreated);
    return nullptr;
  }
  TVariableList params;
  VM_Add(params, ObjectValue(obj->ClassType->Type, obj, true), "SELF");
  const std::int16_t before = Error.ErrorCode;
  TScVariant* r = before == 0 ? RunScriptProc(method, params) : nullptr;
  ReleaseParams(params);
  if (Error.ErrorCode == 22) Error.ErrorCode = 14;
  if (Error.ErrorCode != 0) {
    DestroyCajVariant(r);
    return nullptr;
  }
  return r;
}

bool TScPasScript::SetProperty(TScVariant* ref, TScVariant* value) {
  ref = GetVarLink(ref);
  if (!(ref->PropFlags & 2)) {
    RunError(this, 2);
    return false;
  }
  if (!(ref->PropFlags & 8)) return Perform(static_cast<TScVariant*>(ref->Ref3), value, PtSet);
  auto* obj = static_cast<TCreatedClass*>(ref->Ref1);
  auto* method = static_cast<TProcedure*>(ref->Ref3);
  if (!obj || obj->Freed) {
    RunError(this, obj ? kErrFreed : kErrNotCreated);
    return false;
  }
  TVariableList params;
  VM_Add(params, ObjectValue(obj->ClassType->Type, obj, true), "SELF");
  TScVariant* data = CopyVariant(value);
  if (!data) {
    ReleaseParams(params);
    return false;
  }
  VM_Add(params, data, "DATA");
  if (Error.ErrorCode != 0) {
    ReleaseParams(params);
    return false;
  }
  TScVariant* r = RunScriptProc(method, params);
  DestroyCajVariant(r);
  ReleaseParams(params);
  if (Error.ErrorCode == 22) Error.ErrorCode = 14;
  return Error.ErrorCode == 0;
}

}  // namespace qz::script
