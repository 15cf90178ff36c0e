// Perform: assignment and every infix operator on two values, the result
// left in the left value; MakeCompat; the class relation test.
#include <cmath>

#include "script/engine/script_engine.h"
#include "script/engine/script_pinned_values.h"

namespace qz::script {

namespace {

bool IsNumeric(int k) { return KindIsInteger(k) || KindIsReal(k); }

// The raw bits of an integer value widened to 64 bits with its own signedness.
std::int64_t IntValue(const TScVariant* v) {
  switch (KindOf(v)) {
    case vkByte: return v->N.u8;
    case vkShortInt: return v->N.i8;
    case vkWord: return v->N.u16;
    case vkSmallInt: return v->N.i16;
    case vkCardinal: return v->N.u32;
    case vkLongInt: return v->N.i32;
    default: return 0;
  }
}

// n cut to the width and signedness of integer kind k.
std::int64_t CutTo(int k, std::int64_t n) {
  switch (k) {
    case vkByte: return static_cast<std::uint8_t>(n);
    case vkShortInt: return static_cast<std::int8_t>(static_cast<std::uint8_t>(n));
    case vkWord: return static_cast<std::uint16_t>(n);
    case vkSmallInt: return static_cast<std::int16_t>(static_cast<std::uint16_t>(n));
    case vkCardinal: return static_cast<std::uint32_t>(n);
    case vkLongInt: return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
    default: return n;
  }
}

void StoreInt(TScVariant* v, std::int64_t n) { SetInteger(v, static_cast<std::int32_t>(static_cast<std::uint32_t>(n))); }

int CharCode(TScVariant* v) {
  if (KindOf(v) == vkChar) return v->N.u8;
  if (KindOf(v) == vkString) return v->Str.size() == 1 ? static_cast<unsigned char>(v->Str[0]) : -1;
  return -1;
}

}  // namespace

bool TScPasScript::IsRelatedClass(TSCSClassType* a, TSCSClassType* b, bool eitherWay) {
  if (!a || !b) return false;
  if (eitherWay && a->VarBase > b->VarBase) std::swap(a, b);
  for (TSCSClassType* c = b; c; c = c->Inherits)
    if (c == a) return true;
  return false;
}

bool TScPasScript::MakeCompat(TScVariant* v, TTypeRec* type) {
  type = GetTypeLink(type);
  if (!v || !type) return false;
  if (v->VType == type || (v->VType->Kind == vkArray && type->Kind == vkArray && !type->ExtType)) return true;
  TScVariant* tmp = NewValue(v->VType);
  if (!Perform(tmp, v, PtSet)) {
    DestroyCajVariant(tmp);
    return false;
  }
  ChangeType(v, type, Types);
  bool ok = Perform(v, tmp, PtSet);
  DestroyCajVariant(tmp);
  return ok;
}

bool TScPasScript::AppendText(TScVariant* s, std::string_view add) {
  const std::size_t size = s->Str.size() + add.size();
  if (size > kMaxStringBytes) return LimitReached(false), false;
  // A large text asks before its buffer grows (about doubling).
  if (size >= kLargeValueBytes && size > s->Str.capacity() && MemoryExhausted(2 * size)) return false;
  s->Str.append(add);
  return true;
}

bool TScPasScript::Perform(TScVariant* left, TScVariant* right, TPerformType op) {
  left = GetVarLink(left);
  right = GetVarLink(right);
  auto fail = [&](int code) {
    RunError(this, code);
    return false;
  };
  if (!left || !right || !left->VType || !right->VType) return fail(14);
  const int lk = left->VType->Kind;
  const int rk = right->VType->Kind;
  // Copies of nested arrays and records recurse, once per level of nesting:
  // values nested deeper than kMaxValueDepth are refused.
  struct Depth {
    int& d;
    ~Depth() { --d; }
  } depth{++copyDepth_};
  if (copyDepth_ > kMaxValueDepth) return fail(kErrOutOfMemory);

  // Step 1: kinds that may meet.
  bool ok;
  if (lk == vkRecord) {
    ok = left->VType == right->VType;
  } else {
    ok = lk == rk || (IsNumeric(lk) && IsNumeric(rk)) || (KindIsString(lk) && KindIsString(rk)) || lk == vkVarRef ||
         (lk == vkClass && rk == vkClassRef && (op == ptIs || op == ptAs)) ||
         ((op == PtSet || op == PtEqual || op == PtNotEqual) && rk == vkNil &&
          (lk == vkVarRef || lk == vkClass || lk == vkExtObject || lk == vkClassRef || lk == vkProcPointer));
  }
  if (!ok) return fail(14);

  switch (op) {
    case PtSet: {
      if (KindIsInteger(lk)) {
        if (!KindIsInteger(rk)) return fail(14);
        StoreInt(left, IntValue(right));
        return true;
      }
      switch (lk) {
        case vkChar: {
          if (rk == vkChar) {
            left->N.u8 = right->N.u8;
            return true;
          }
          if (right->Str.size() != 1) return fail(14);
          left->N.u8 = static_cast<std::uint8_t>(right->Str[0]);
          return true;
        }
        case vkString:
          if (rk == vkString) {
            if (left != right) left->Str = right->Str;
          } else {
            left->Str.assign(1, static_cast<char>(right->N.u8));
          }
          return true;
        case vkReal:
        case vkDouble:
        case vkSingle:
        case vkExtended:
        case vkComp:
          SetReal(left, GetReal(right));
          return true;
        case vkBoolean:
          left->N.u8 = right->N.u8 ? 1 : 0;
          return true;
        case vkVarRef: {  // unbound: takes the right's type and a copy of its value
          if (rk == vkVarRef) return true;
          ChangeType(left, right->VType, Types);
          if (rk == vkNil) {
            left->Ref1 = nullptr;
            return true;
          }
          left->Flags &= static_cast<std::uint8_t>(~1u);
          return Perform(left, right, PtSet);
        }
        case vkArray: {
          if (left == right) return true;
          // The copy is made before the old elements go: the right side
          // may be one of them or inside one (`m := m[1]`), or pinned.
          TScValueList* l = left->List();
          TScValueList old;
          old.swap(*l);
          struct DropOld {
            TScValueList& values;
            ~DropOld() {
              for (TScVariant* e : values) DropValue(e);
            }
          } dropOld{old};
          for (TScVariant* e : *right->List()) {
            TScVariant* src = GetVarLink(e);
            TScVariant* n = NewValue(src ? src->VType : tVar);
            if (!n) return fail(14);
            l->push_back(n);
            if (src && !Perform(n, src, PtSet)) return fail(14);
          }
          return true;
        }
        case vkRecord: {
          if (left == right) return true;
          TScValueList* l = left->List();
          TScValueList* r = right->List();
          bool all = true;
          for (std::size_t i = 0; i < l->size() && i < r->size(); ++i)
            if (!Perform((*l)[i], (*r)[i], PtSet)) all = false;
          if (!all) return fail(14);
          return true;
        }
        case vkClass: {
          if (rk == vkNil || !right->Ref1) {
            left->Ref1 = nullptr;
            return true;
          }
          auto* obj = static_cast<TCreatedClass*>(right->Ref1);
          if (!IsRelatedClass(left->VType->Class, obj->ClassType, false)) return fail(14);
          left->Ref1 = right->Ref1;
          return true;
        }
        case vkResourcePointer:
          left->Ref1 = right->Ref1;
          left->Ref2 = right->Ref2;
          return true;
        case vkClassRef: {
          if (rk == vkNil || !right->Ref1) {
            left->Ref1 = nullptr;
            return true;
          }
          auto* lc = left->VType->ExtType ? left->VType->ExtType->Class : nullptr;
          auto* rc = static_cast<TTypeRec*>(right->Ref1)->Class;
          if (lc && !IsRelatedClass(lc, rc, true)) return fail(14);
          left->Ref1 = right->Ref1;
          return true;
        }
        case vkProcPointer: {
          if (rk == vkNil) {
            left->Ref1 = left->Ref2 = nullptr;
            return true;
          }
          if (left->VType == right->VType) {
            left->Ref1 = right->Ref1;
            left->Ref2 = right->Ref2;
            return true;
          }
          if (!right->VType->Ident.empty()) return fail(14);
          auto* proc = static_cast<TProcedure*>(right->Ref1);
          TScsProcType* pt = left->VType->Proc;
          if (!proc || !pt || (proc->ClassType != nullptr) != (pt->OfObject != 0) || proc->Decl != pt->Decl)
            return fail(14);
          left->Ref1 = right->Ref1;
          left->Ref2 = right->Ref2;
          return true;
        }
        case vkNil:
          left->Ref1 = nullptr;
          return true;
        case vkExtObject:
          if (rk == vkNil) {
            left->Ref1 = nullptr;
            return true;
          }
          return fail(14);  // no external class accepts another type
        case vkEnum:
          if (left->VType != right->VType) return fail(14);
          left->N.i32 = right->N.i32;
          return true;
        default:
          return fail(14);
      }
    }

    case ptMinus:
    case PtPlus:
    case PtMul: {
      if (KindIsInteger(lk) && KindIsInteger(rk)) {
        const std::uint32_t a = static_cast<std::uint32_t>(IntValue(left));
        const std::uint32_t b = static_cast<std::uint32_t>(IntValue(right));
        const std::uint32_t r = op == ptMinus ? a - b : op == PtPlus ? a + b : a * b;
        StoreInt(left, static_cast<std::int64_t>(r));
        return true;
      }
      if (IsNumeric(lk) && IsNumeric(rk)) {
        const long double a = GetReal(left), b = GetReal(right);
        const long double r = op == ptMinus ? a - b : op == PtPlus ? a + b : a * b;
        if (KindIsInteger(lk)) ChangeType(left, tExtended, Types);
        SetReal(left, r);
        return true;
      }
      if (op == PtPlus && KindIsString(lk) && KindIsString(rk)) {
        std::string_view add = rk == vkString ? std::string_view(right->Str)
                                              : std::string_view(reinterpret_cast<const char*>(&right->N.u8), 1);
        std::size_t lsize = lk == vkString ? left->Str.size() : 1;
        if (lsize + add.size() > kMaxStringBytes) return LimitReached(false), false;
        // A large text asks before its buffer grows (about doubling).
        if (lsize + add.size() >= kLargeValueBytes && lsize + add.size() > left->Str.capacity() &&
            MemoryExhausted(2 * (lsize + add.size())))
          return false;
        if (lk == vkChar) {
          const char c = static_cast<char>(left->N.u8);
          std::string s(1, c);
          s.append(add);
          ChangeType(left, tString, Types);
          left->Str = std::move(s);
        } else if (left == right) {
          std::string copy(add);
          left->Str += copy;
        } else {
          left->Str.append(add);
        }
        return true;
      }
      return fail(14);
    }

    case ptDiv: {
      const long double d = GetReal(right);
      if (d == 0) return fail(kErrDivByZero);
      if (KindIsInteger(lk)) {
        const long double q = GetReal(left) / d;
        ChangeType(left, tExtended, Types);
        SetReal(left, q);
        return true;
      }
      if (KindIsReal(lk)) {
        SetReal(left, GetReal(left) / d);
        return true;
      }
      return fail(14);
    }

    case PtIntDiv:
    case PtIntMod: {
      if (!KindIsInteger(rk) || !KindIsInteger(lk)) return fail(14);
      const std::int64_t d = CutTo(lk, IntValue(right));
      if (d == 0) return fail(kErrDivByZero);
      const std::int64_t a = IntValue(left);
      StoreInt(left, op == PtIntDiv ? a / d : a % d);
      return true;
    }

    case PtAnd:
    case ptOr:
    case ptXor: {
      if (!KindIsInteger(rk) && rk != vkBoolean) return fail(14);
      if (KindIsInteger(lk)) {
        const std::uint32_t a = static_cast<std::uint32_t>(IntValue(left));
        const std::uint32_t b = static_cast<std::uint32_t>(IntValue(right));
        StoreInt(left, op == PtAnd ? (a & b) : op == ptOr ? (a | b) : (a ^ b));
        return true;
      }
      if (lk == vkBoolean) {
        const bool a = left->N.u8 != 0, b = GetBoolean(right);
        left->N.u8 = (op == PtAnd ? (a && b) : op == ptOr ? (a || b) : (a != b)) ? 1 : 0;
        return true;
      }
      return fail(14);
    }

    case PtShl:
    case PtShr: {
      if (!KindIsInteger(rk) || !KindIsInteger(lk)) return fail(14);
      const unsigned count = static_cast<std::uint32_t>(IntValue(right)) % 32u;
      if (op == PtShl) {
        const std::uint32_t a = static_cast<std::uint32_t>(IntValue(left));
        StoreInt(left, static_cast<std::int64_t>(a << count));
      } else {
        const std::uint32_t a = static_cast<std::uint32_t>(static_cast<std::int32_t>(IntValue(left)));
        StoreInt(left, static_cast<std::int64_t>(a >> count));
      }
      return true;
    }

    case PtGreater:
    case PtLess:
    case PtEqual:
    case PtNotEqual:
    case PtGreaterEqual:
    case PtLessEqual: {
      int c = 0;  // -1, 0, 1
      bool equalityOnly = false;
      bool eq = false;
      if (KindIsInteger(lk) && KindIsInteger(rk)) {
        const std::int64_t a = IntValue(left), b = CutTo(lk, IntValue(right));
        c = a < b ? -1 : a > b ? 1 : 0;
      } else if (IsNumeric(lk) && IsNumeric(rk)) {
        const long double a = GetReal(left), b = GetReal(right);
        c = a < b ? -1 : a > b ? 1 : 0;
      } else if (lk == vkChar && (rk == vkChar || rk == vkString)) {
        const int b = CharCode(right);
        if (b < 0) return fail(14);
        c = left->N.u8 < b ? -1 : left->N.u8 > b ? 1 : 0;
      } else if (lk == vkString && KindIsString(rk)) {
        std::string_view a = left->Str;
        std::string_view b = rk == vkString ? std::string_view(right->Str)
                                            : std::string_view(reinterpret_cast<const char*>(&right->N.u8), 1);
        const int r = a.compare(b);
        c = r < 0 ? -1 : r > 0 ? 1 : 0;
      } else if (lk == vkBoolean && rk == vkBoolean) {
        const int a = left->N.u8 ? 1 : 0, b = right->N.u8 ? 1 : 0;
        c = a - b;
      } else if (lk == vkEnum && rk == vkEnum) {
        if (left->VType != right->VType) return fail(14);
        c = left->N.i32 < right->N.i32 ? -1 : left->N.i32 > right->N.i32 ? 1 : 0;
      } else if ((lk == vkClass || lk == vkClassRef || lk == vkExtObject) && (rk == lk || rk == vkNil)) {
        equalityOnly = true;
        eq = rk == vkNil ? left->Ref1 == nullptr : left->Ref1 == right->Ref1;
      } else if (lk == vkProcPointer && (rk == vkProcPointer || rk == vkNil)) {
        equalityOnly = true;
        eq = rk == vkNil ? left->Ref1 == nullptr : (left->Ref1 == right->Ref1 && left->Ref2 == right->Ref2);
      } else if (lk == vkNil && rk == vkNil) {
        equalityOnly = true;
        eq = true;
      } else {
        return fail(14);
      }
      bool result;
      if (equalityOnly) {
        if (op != PtEqual && op != PtNotEqual) return fail(14);
        result = op == PtEqual ? eq : !eq;
      } else {
        switch (op) {
          case PtGreater: result = c > 0; break;
          case PtLess: result = c < 0; break;
          case PtEqual: result = c == 0; break;
          case PtNotEqual: result = c != 0; break;
          case PtGreaterEqual: result = c >= 0; break;
          default: result = c <= 0; break;
        }
      }
      ChangeType(left, tBoolean, Types);
      left->N.u8 = result ? 1 : 0;
      return true;
    }

    case ptIs:
    case ptAs: {
      if (lk != vkClass || rk != vkClassRef) return fail(14);
      auto* ref = static_cast<TTypeRec*>(right->Ref1);
      auto* obj = static_cast<TCreatedClass*>(left->Ref1);
      if (op == ptIs) {
        const bool r = ref && obj && IsRelatedClass(ref->Class, obj->ClassType, true);
        ChangeType(left, tBoolean, Types);
        left->N.u8 = r ? 1 : 0;
        return true;
      }
      if (!ref) return fail(14);
      if (!obj) return fail(kErrNotCreated);
      if (!IsRelatedClass(ref->Class, obj->ClassType, true)) return fail(14);
      left->VType = ref;
      return true;
    }
  }
  return fail(14);
}

}  // namespace qz::script
