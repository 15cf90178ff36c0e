// The operator steps of the engine's Integer step loops (EvalSteps over a
// frame's bound steps, RunFlat over a loop's list of steps): one body per
// operator and per place its right side comes from, written once here and
// expanded into each loop with that loop's step pointer and its way to the
// next step (a jump through its own table of the codes' places).
#pragma once

#include <cstdint>

namespace qz::script {

// div and mod on 32 bits; the lowest Integer by -1 wraps to itself.
// false for a division by zero.
inline bool StepRowsDivide(bool quotient, std::int64_t a, std::int64_t b, std::int64_t& acc) {
  if (b == 0) return false;
  if (b == -1) {
    acc = quotient ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a)) : 0;
    return true;
  }
  const std::int32_t x = static_cast<std::int32_t>(a), y = static_cast<std::int32_t>(b);
  acc = quotient ? x / y : x % y;
  return true;
}

}  // namespace qz::script

// A binary step for each place its right side may come from (its left
// side is then the loaded value, or off the stack when the right side is
// the loaded value): `name`_stack, _integer, _boolean, _literal. `P` is
// the loop's step pointer (its V and Imm read), `NEXT` goes on to the next
// step; `rule` sets acc from a and b (ua, ub unsigned) or leaves the steps.
// The loop has `stack`, `top` and `acc`.
#define QZ_STEP_BINARY(name, P, NEXT, rule)                                                      \
  name##_stack : {                                                                               \
    const std::int64_t a = stack[--top], b = acc;                                                \
    const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b); \
    (void)ua, (void)ub;                                                                          \
    rule;                                                                                        \
    NEXT();                                                                                      \
  }                                                                                              \
  name##_integer : {                                                                             \
    const std::int64_t a = acc, b = (P)->V->N.i32;                                               \
    const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b); \
    (void)ua, (void)ub;                                                                          \
    rule;                                                                                        \
    NEXT();                                                                                      \
  }                                                                                              \
  name##_boolean : {                                                                             \
    const std::int64_t a = acc, b = (P)->V->N.u8 ? 1 : 0;                                        \
    const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b); \
    (void)ua, (void)ub;                                                                          \
    rule;                                                                                        \
    NEXT();                                                                                      \
  }                                                                                              \
  name##_literal : {                                                                             \
    const std::int64_t a = acc, b = (P)->Imm;                                                    \
    const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b); \
    (void)ua, (void)ub;                                                                          \
    rule;                                                                                        \
    NEXT();                                                                                      \
  }

// The table row of a binary step's four places.
#define QZ_STEP_ROW(name) &&name##_stack, &&name##_integer, &&name##_boolean, &&name##_literal

// The operators' table rows in the codes' order (from add to less_equal).
#define QZ_STEP_OPERATOR_ROWS                                                                                 \
  QZ_STEP_ROW(add), QZ_STEP_ROW(subtract), QZ_STEP_ROW(multiply), QZ_STEP_ROW(bit_and), QZ_STEP_ROW(bit_or), \
      QZ_STEP_ROW(bit_xor), QZ_STEP_ROW(int_div), QZ_STEP_ROW(int_mod), QZ_STEP_ROW(bool_and),               \
      QZ_STEP_ROW(bool_or), QZ_STEP_ROW(bool_xor), QZ_STEP_ROW(greater), QZ_STEP_ROW(less),                 \
      QZ_STEP_ROW(equal), QZ_STEP_ROW(not_equal), QZ_STEP_ROW(greater_equal), QZ_STEP_ROW(less_equal)

// The operators' steps, in the same order; FAIL (a statement) leaves the
// steps for a division by zero.
#define QZ_STEP_OPERATORS(P, NEXT, FAIL)                                                 \
  QZ_STEP_BINARY(add, P, NEXT, acc = static_cast<std::int32_t>(ua + ub))                 \
  QZ_STEP_BINARY(subtract, P, NEXT, acc = static_cast<std::int32_t>(ua - ub))            \
  QZ_STEP_BINARY(multiply, P, NEXT, acc = static_cast<std::int32_t>(ua * ub))            \
  QZ_STEP_BINARY(bit_and, P, NEXT, acc = static_cast<std::int32_t>(ua & ub))             \
  QZ_STEP_BINARY(bit_or, P, NEXT, acc = static_cast<std::int32_t>(ua | ub))              \
  QZ_STEP_BINARY(bit_xor, P, NEXT, acc = static_cast<std::int32_t>(ua ^ ub))             \
  QZ_STEP_BINARY(int_div, P, NEXT, if (!::qz::script::StepRowsDivide(true, a, b, acc)) FAIL)  \
  QZ_STEP_BINARY(int_mod, P, NEXT, if (!::qz::script::StepRowsDivide(false, a, b, acc)) FAIL) \
  QZ_STEP_BINARY(bool_and, P, NEXT, acc = (a && b) ? 1 : 0)                              \
  QZ_STEP_BINARY(bool_or, P, NEXT, acc = (a || b) ? 1 : 0)                               \
  QZ_STEP_BINARY(bool_xor, P, NEXT, acc = (a != b) ? 1 : 0)                              \
  QZ_STEP_BINARY(greater, P, NEXT, acc = a > b ? 1 : 0)                                  \
  QZ_STEP_BINARY(less, P, NEXT, acc = a < b ? 1 : 0)                                     \
  QZ_STEP_BINARY(equal, P, NEXT, acc = a == b ? 1 : 0)                                   \
  QZ_STEP_BINARY(not_equal, P, NEXT, acc = a != b ? 1 : 0)                               \
  QZ_STEP_BINARY(greater_equal, P, NEXT, acc = a >= b ? 1 : 0)                           \
  QZ_STEP_BINARY(less_equal, P, NEXT, acc = a <= b ? 1 : 0)
