#pragma once
// Where an expression ends and which infix operators it has, shared by calc
// and the expression compiler.
#include <cstdint>

#include "script/engine/script_engine.h"

namespace qz::script {

// The words that open a block closed by end (or until).
inline bool OpensBlock(std::uint8_t t) {
  return t == CSTII_begin || t == CSTII_case || t == CSTII_repeat || t == CSTII_Try;
}

// The tokens that may follow a statement.
inline bool StatementEnds(std::uint8_t t) {
  return t == CSTI_SemiColon || t == CSTII_end || t == CSTII_else || t == CSTII_until || t == CSTII_Except ||
         t == CSTII_Finally || t == CSTI_EOF;
}

inline bool IsGeneralEnd(std::uint8_t t) {
  switch (t) {
    case CSTI_SemiColon:
    case CSTI_Comma:
    case CSTI_CloseRound:
    case CSTII_do:
    case CSTII_downto:
    case CSTII_else:
    case CSTII_end:
    case CSTII_to:
    case CSTII_until:
      return true;
    default:
      return false;
  }
}

// Infix operator of a token and its level (0 when none).
inline int OperatorOf(std::uint8_t t, TPerformType& op) {
  switch (t) {
    case CSTI_Multiply: op = PtMul; return 1;
    case CSTI_Divide: op = ptDiv; return 1;
    case CSTII_div: op = PtIntDiv; return 1;
    case CSTII_mod: op = PtIntMod; return 1;
    case CSTII_and: op = PtAnd; return 1;
    case CSTII_shl: op = PtShl; return 1;
    case CSTII_shr: op = PtShr; return 1;
    case CSTII_As: op = ptAs; return 1;
    case CSTI_Plus: op = PtPlus; return 2;
    case CSTI_Minus: op = ptMinus; return 2;
    case CSTII_or: op = ptOr; return 2;
    case CSTII_xor: op = ptXor; return 2;
    case CSTI_Equal: op = PtEqual; return 3;
    case CSTI_NotEqual: op = PtNotEqual; return 3;
    case CSTI_Greater: op = PtGreater; return 3;
    case CSTI_GreaterEqual: op = PtGreaterEqual; return 3;
    case CSTI_Less: op = PtLess; return 3;
    case CSTI_LessEqual: op = PtLessEqual; return 3;
    case CSTII_Is: op = ptIs; return 3;
    default: return 0;
  }
}

// The whole number 2147483648 written in digits: with a minus in front it
// is the lowest Integer, -2147483648 (without one it stays a real number).
inline bool IsLowestIntegerMagnitude(const TSCToken& t) {
  if (t.Id != CSTI_Real || t.Number != 2147483648.0L) return false;
  for (const char c : t.Text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace qz::script
