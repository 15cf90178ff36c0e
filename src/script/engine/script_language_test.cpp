// The script language as a user sees it: whole scripts run through the
// engine, with the output they write or the error code they stop with.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "script/engine/script_test_host.h"

namespace qz::script {
namespace {

struct Case {
  const char* Name;
  const char* Text;
  int Code;            // expected error code of load or run
  const char* Output;  // expected WriteLn lines (checked when Code is 0)
};

void RunCases(const Case* cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.Name);
    TestHost host;
    const int code = host.Run(c.Text);
    EXPECT_EQ(code, c.Code) << "at " << host.Engine.GetErrorPos() << " param '" << host.Engine.GetErrorString()
                            << "' output:\n"
                            << host.Output;
    if (c.Code == 0) {
      EXPECT_EQ(host.Output, c.Output);
    }
  }
}

// ---- Expressions ---------------------------------------------------------------

TEST(ScriptExpressions, PrecedencePrefixesAndLiterals) {
  static const Case kCases[] = {
      {"precedence", "var i: Integer; begin i := 2 + 3 * 4; WriteLn(IntToStr(i)); i := (2 + 3) * 4;"
                     " WriteLn(IntToStr(i)); i := 10 - 4 - 3; WriteLn(IntToStr(i)); end.",
       0, "14\n20\n3\n"},
      {"comparison binds loosest", "var b: Boolean; begin b := 2 * 3 = 6; if b then WriteLn('t'); end.", 0, "t\n"},
      {"prefix order", "var i: Integer; begin i := - not 5; WriteLn(IntToStr(i)); i := not - 5;"
                       " WriteLn(IntToStr(i)); i := -(-5); WriteLn(IntToStr(i)); end.",
       0, "4\n6\n5\n"},
      {"literal typed by WORD destination", "var w: Word; begin w := 70000 div 2; WriteLn(IntToStr(w)); end.", 0,
       "2232\n"},
      {"literal LONGINT for BYTE destination", "var b: Byte; begin b := 300 div 2; WriteLn(IntToStr(b)); end.", 0,
       "150\n"},
      {"literal beyond 32 bits is no integer", "var i: Integer; begin i := 4294967296; WriteLn(IntToStr(i)); end.",
       14, ""},
      {"hex literal", "var i: Integer; begin i := $FF; WriteLn(IntToStr(i)); end.", 0, "255\n"},
      {"real division into integer", "var i: Integer; begin i := 7 / 2; end.", 14, ""},
      {"doubled quote", "var s: string; begin s := 'it''s'; WriteLn(s); end.", 0, "it's\n"},
      {"character codes", "var s: string; begin s := 'a'#13#10'b'; WriteLn(IntToStr(Length(s))); end.", 0,
       "4\n"},
      {"one-character string to CHAR", "var c: Char; begin c := 'x'; WriteLn(c); end.", 0, "x\n"},
      {"empty expression", "var x: Integer; begin x := ; end.", 15, ""},
      {"expression ends in operator", "var x: Integer; begin x := 1 + ; end.", 15, ""},
      {"no short circuit",
       "var n: Integer; b: Boolean;\n"
       "function F(i: Integer): Boolean; begin n := n * 10 + i; Result := True; end;\n"
       "function G(i: Integer): Boolean; begin n := n * 10 + i; Result := False; end;\n"
       "begin n := 0; b := F(1) or G(2); WriteLn(IntToStr(n)); end.",
       0, "12\n"},
      {"bracketed division is EXTENDED", "var a, b: Integer; begin a := 1; b := 2; if (a = b / 2) then WriteLn('x'); end.",
       14, ""},
      {"unbracketed division compares", "var a, b: Integer; begin a := 1; b := 2; if a = b / 2 then WriteLn('eq'); end.",
       0, "eq\n"},
      {"array constructor", "var x: array of Integer; begin x := [1, 2, 3]; WriteLn(IntToStr(GetArrayLength(x))); end.",
       0, "3\n"},
      {"array constructor into non-array", "var x: Integer; begin x := [1, 2, 3]; end.", 14, ""},
      {"array constructor not closed", "var x: array of Integer; begin x := [1, 2; end.", 28, ""},
      {"procedure without result as value", "var s: string; begin s := 'ab'; s := StrSet('c', 1, s); end.", 14, ""},
  };
  RunCases(kCases, std::size(kCases));
}

// ---- Operators -------------------------------------------------------------------

TEST(ScriptOperators, WrapAroundPerTypeAndDivision) {
  static const Case kCases[] = {
      {"BYTE wraps", "var b: Byte; begin b := 250; b := b + 10; WriteLn(IntToStr(b)); end.", 0, "4\n"},
      {"SMALLINT wraps", "var s: SmallInt; begin s := 32767; s := s + 1; WriteLn(IntToStr(s)); end.", 0, "-32768\n"},
      {"SHORTINT wraps down", "var s: ShortInt; begin s := -128; s := s - 1; WriteLn(IntToStr(s)); end.", 0, "127\n"},
      {"LONGINT wraps", "var i: Integer; begin i := 2147483647; i := i + 1; WriteLn(IntToStr(i)); end.", 0,
       "-2147483648\n"},
      {"WORD multiply wraps", "var w: Word; begin w := 300; w := w * 300; WriteLn(IntToStr(w)); end.", 0, "24464\n"},
      {"integer times real is EXTENDED", "var i: Integer; x: Double; begin i := 7; x := i * 0.5; WriteLn(FloatToStr(x)); end.",
       0, "3.5\n"},
      {"div and mod truncate", "var i: Integer; begin i := 7 div 2; WriteLn(IntToStr(i)); i := -7 div 2;"
                               " WriteLn(IntToStr(i)); i := -7 mod 2; WriteLn(IntToStr(i)); end.",
       0, "3\n-3\n-1\n"},
      {"mod by zero", "var i: Integer; begin i := 7; i := i mod 0; end.", -32765, ""},
      {"div by zero", "var i: Integer; begin i := 7; i := i div 0; end.", -32765, ""},
      {"real division by zero", "var x: Double; begin x := 7; x := x / 0; end.", -32765, ""},
      {"BYTE divisor cut to zero", "var b: Byte; i: Integer; begin b := 200; i := 256; b := b div i; end.", -32765, ""},
      {"SHORTINT shr", "var s: ShortInt; begin s := -128; s := s shr 1; WriteLn(IntToStr(s)); end.", 0, "-64\n"},
      {"BYTE shl out", "var b: Byte; begin b := 1; b := b shl 8; WriteLn(IntToStr(b)); end.", 0, "0\n"},
      {"shift count modulo 32", "var i: Integer; begin i := 1; i := i shl 33; WriteLn(IntToStr(i)); end.", 0, "2\n"},
      {"SHORTINT -128 div -1 wraps", "var s: ShortInt; t: ShortInt; begin s := -128; t := -1; s := s div t;"
                                     " WriteLn(IntToStr(s)); end.",
       0, "-128\n"},
      {"LONGINT min div -1 does not stop the host", "var i, j: Integer; begin i := -2147483647 - 1; j := -1;"
                                                   " i := i div j; WriteLn(IntToStr(i)); end.",
       0, "-2147483648\n"},
      {"CHAR plus CHAR", "var c, d: Char; s: string; begin c := 'a'; d := 'b'; s := c + d; WriteLn(s); end.", 0,
       "ab\n"},
      {"STRING plus CHAR", "var c: Char; s: string; begin c := 'c'; s := 'ab'; s := s + c; WriteLn(s); end.", 0,
       "abc\n"},
      {"STRING minus STRING", "var s: string; begin s := 'ab'; s := s - 'a'; end.", 14, ""},
      {"string ordering", "begin if 'abc' < 'abd' then WriteLn('1'); if 'ABC' < 'abc' then WriteLn('2');"
                          " if 'ab' < 'abc' then WriteLn('3'); end.",
       0, "1\n2\n3\n"},
      {"CHAR with two-character STRING", "var c: Char; begin c := 'a'; if c = 'ab' then WriteLn('x'); end.", 14, ""},
      {"CHAR with one-character STRING", "var c: Char; begin c := 'a'; if c < 'b' then WriteLn('lt'); end.", 0,
       "lt\n"},
      {"BYTE compares with the cut right", "var b: Byte; begin b := 44; if b = 300 then WriteLn('eq'); end.", 0,
       "eq\n"},
      {"CARDINAL compares unsigned", "var c: Cardinal; begin c := 5; if c > -1 then WriteLn('gt') else WriteLn('le'); end.",
       0, "le\n"},
      {"real to LONGINT", "var i: Integer; begin i := 2.5; end.", 14, ""},
      {"integer to REAL", "var r: Real; begin r := 2; WriteLn(FloatToStr(r)); end.", 0, "2\n"},
      {"COMP rounds to even", "var c: Comp; begin c := 2.5; WriteLn(FloatToStr(c)); c := 3.5; WriteLn(FloatToStr(c)); end.",
       0, "2\n4\n"},
      {"two-character STRING to CHAR", "var c: Char; begin c := 'ab'; end.", 14, ""},
      {"enumerations of other types", "type TA = (a1, a2); TB = (b1, b2); var x: TA; begin x := b2; end.", 14, ""},
      {"enumeration compare", "type TA = (a1, a2, a3); var x: TA; begin x := a3; if x > a1 then WriteLn('gt'); end.",
       0, "gt\n"},
      {"boolean and, or, xor", "var a, b: Boolean; begin a := True; b := False; if (a and not b) xor b then WriteLn('y'); end.",
       0, "y\n"},
      {"bitwise on integers", "var i: Integer; begin i := 12 and 10; WriteLn(IntToStr(i)); i := 12 or 3;"
                              " WriteLn(IntToStr(i)); i := 12 xor 10; WriteLn(IntToStr(i)); end.",
       0, "8\n15\n6\n"},
  };
  RunCases(kCases, std::size(kCases));
}

// ---- Statements ----------------------------------------------------------------

TEST(ScriptStatements, LoopsCaseAndIf) {
  static const Case kCases[] = {
      {"for leaves the end value", "var i, s: Integer; begin s := 0; for i := 1 to 3 do s := s + 1;"
                                   " WriteLn(IntToStr(s) + ' ' + IntToStr(i)); end.",
       0, "3 3\n"},
      {"for without a pass", "var i, s: Integer; begin s := 0; for i := 5 to 1 do s := s + 1;"
                             " WriteLn(IntToStr(s) + ' ' + IntToStr(i)); end.",
       0, "0 1\n"},
      {"downto", "var i: Integer; s: string; begin for i := 3 downto 1 do s := s + IntToStr(i);"
                 " WriteLn(s + ' ' + IntToStr(i)); end.",
       0, "321 1\n"},
      {"loop variable is read-only", "var i: Integer; begin for i := 1 to 3 do i := 10; end.", 18, ""},
      {"loop variable must be an integer", "var r: Real; begin for r := 1 to 3 do WriteLn('x'); end.", 31, ""},
      {"break in for keeps the pass value", "var i: Integer; begin for i := 1 to 10 do if i = 4 then break;"
                                            " WriteLn(IntToStr(i)); end.",
       0, "4\n"},
      {"repeat break skips the condition",
       "var x, n: Integer;\nfunction Cond: Boolean; begin n := n + 1; Result := x > 5; end;\n"
       "begin x := 0; n := 0; repeat x := x + 1; if x = 3 then break; until Cond; WriteLn(IntToStr(x) + ' ' + IntToStr(n)); end.",
       0, "3 2\n"},
      {"repeat continue evaluates the condition",
       "var x, n: Integer;\nfunction Cond: Boolean; begin n := n + 1; Result := x > 5; end;\n"
       "begin x := 0; n := 0; repeat x := x + 1; if x < 10 then continue; x := 100; until Cond;"
       " WriteLn(IntToStr(x) + ' ' + IntToStr(n)); end.",
       0, "6 6\n"},
      {"while calls its condition once more after break",
       "var n: Integer;\nfunction F: Boolean; begin n := n + 1; Result := True; end;\n"
       "begin n := 0; while F() do begin break; end; WriteLn(IntToStr(n)); end.",
       0, "2\n"},
      {"case branches and else",
       "var i: Integer; s: string; begin for i := 1 to 4 do case i of 1, 2: s := s + 'a'; 3: s := s + 'b'; else s := s + 'c'; end;"
       " WriteLn(s); end.",
       0, "aabc\n"},
      {"case labels evaluated after a match",
       "var n: Integer;\nfunction L(i: Integer): Integer; begin n := n + 1; Result := i; end;\n"
       "begin n := 0; case 1 of L(1): WriteLn('one'); L(2): WriteLn('two'); end; WriteLn(IntToStr(n)); end.",
       0, "one\n2\n"},
      {"dangling else goes to the inner if", "var x: Integer; a, b: Boolean; begin x := 0; a := True; b := False;"
                                             " if a then if b then x := 1 else x := 2; WriteLn(IntToStr(x)); end.",
       0, "2\n"},
      {"no semicolon before until", "var x: Integer; c, d: Boolean; begin c := True; d := True; repeat if c then x := 1 until d;"
                                    " WriteLn(IntToStr(x)); end.",
       0, "1\n"},
      {"if false skips try and while with try",
       "var x: Integer; begin x := 0; if False then try x := 1 div 0; except x := 2; end;"
       " if False then while True do begin try x := 3; finally x := 4; end; end; WriteLn(IntToStr(x)); end.",
       0, "0\n"},
      {"non-boolean condition", "var i: Integer; begin i := 1; if i then WriteLn('x'); end.", 14, ""},
      {"missing then", "begin if True; end.", 20, ""},
      {"assignment without :=", "var i: Integer; begin i; end.", 13, ""},
      {"assignment to a constant", "const C = 3; begin C := 4; end.", 18, ""},
      {"with records takes the first", "type R = record x: Integer; end; var a, b: R; begin with a, b do x := 1;"
                                       " WriteLn(IntToStr(a.x) + IntToStr(b.x)); end.",
       0, "10\n"},
      {"with an integer", "var i: Integer; begin with i do i := 1; end.", 35, ""},
  };
  RunCases(kCases, std::size(kCases));
}

TEST(ScriptStatements, TryExceptFinally) {
  static const Case kCases[] = {
      {"except catches a run-time error", "var x, y: Integer; begin y := 0; try x := 1 div 0; except y := 1; end;"
                                          " WriteLn(IntToStr(y)); end.",
       0, "1\n"},
      {"finally runs and the error stands", "var x, y: Integer; begin try x := 1 div 0; finally WriteLn('fin'); end;"
                                            " WriteLn('after'); end.",
       -32765, ""},
      {"type errors are not caught", "var x: Integer; begin try x := 'a'; except WriteLn('caught'); end; end.", 14, ""},
      {"break leaves try-finally without the finally part",
       "var i: Integer; begin for i := 1 to 3 do try break; finally WriteLn('fin'); end; WriteLn(IntToStr(i)); end.",
       0, "1\n"},
      {"the error code inside except", "var x: Integer; begin try x := 0; x := 5 div x; except WriteLn(IntToStr(GetLastErrorCode)); end; end.",
       0, "32771\n"},
      {"RaiseError with a plain code becomes -32759", "begin RaiseError(5, 'x'); end.", -32759, ""},
      {"RaiseError with a run-time code", "begin RaiseError(-32766, ''); end.", -32766, ""},
      {"RaiseError caught", "begin try RaiseError(5, 'bad'); except WriteLn(GetLastErrorParam); end; end.", 0,
       "bad\n"},
      {"exit inside try-except leaves the procedure",
       "procedure P; begin try exit; except WriteLn('no'); end; WriteLn('no either'); end;\nbegin P; WriteLn('back'); end.",
       0, "back\n"},
  };
  RunCases(kCases, std::size(kCases));
}

// ---- Calls -----------------------------------------------------------------------

// Structured statements standing directly as the statement of for, while,
// if and case (no begin ... end around them), numbers with signed exponents
// or past 32 bits, Exit with a value, and the word a syntax error names.
// Outputs as Free Pascal gives them for the same programs (the oracle
// programs 36 and 37 and oracle/errors compare with it where installed).
TEST(ScriptStatements, StructuredBodiesNumbersExitAndSyntaxErrorsAsPascal) {
  static const Case kCases[] = {
      {"for do try finally",
       "var i: Integer; begin for i := 1 to 2 do try WriteLn('t' + IntToStr(i)); finally WriteLn('f' + IntToStr(i));"
       " end; WriteLn('after'); end.",
       0, "t1\nf1\nt2\nf2\nafter\n"},
      {"for do try except catches",
       "var i, n, k: Integer; begin n := 0; for i := 1 to 2 do try k := 1 div n; WriteLn('no'); except"
       " WriteLn('caught'); end; WriteLn('after'); end.",
       0, "caught\ncaught\nafter\n"},
      {"if then try except else",
       "begin if True then try WriteLn('a'); except WriteLn('x'); end else WriteLn('b'); WriteLn('after'); end.", 0,
       "a\nafter\n"},
      {"if then else try finally",
       "begin if False then WriteLn('x') else try WriteLn('a'); finally WriteLn('f'); end; WriteLn('after'); end.", 0,
       "a\nf\nafter\n"},
      {"for do repeat",
       "var i, n: Integer; begin n := 0; for i := 1 to 3 do repeat n := n + 1; until n mod 2 = 0;"
       " WriteLn(IntToStr(n)); end.",
       0, "6\n"},
      {"if True then repeat",
       "var n: Integer; begin n := 5; if True then repeat n := n - 1; until n < 3; WriteLn(IntToStr(n)); end.", 0,
       "2\n"},
      {"if False then repeat: the condition is not run",
       "var n: Integer; function C: Boolean; begin WriteLn('ran'); Result := True; end;"
       " begin n := 1; if False then repeat n := 2; until C; WriteLn(IntToStr(n)); end.",
       0, "1\n"},
      {"case branches starting with try and repeat",
       "var n: Integer; begin n := 0; case 2 of 1: WriteLn('x'); 2: try n := 1; finally WriteLn('f'); end;"
       " 3: repeat n := 9; until True; end; case 3 of 1: WriteLn('x'); 3: repeat n := n + 1; until n > 4; end;"
       " WriteLn(IntToStr(n)); end.",
       0, "f\n5\n"},
      {"case else repeat",
       "var n: Integer; begin n := 0; case 7 of 1: n := 1; else repeat n := n + 2; until n > 3; end;"
       " WriteLn(IntToStr(n)); end.",
       0, "4\n"},
      {"while do try finally",
       "var n: Integer; begin n := 0; while n < 2 do try n := n + 1; finally WriteLn('w' + IntToStr(n)); end;"
       " WriteLn('after'); end.",
       0, "w1\nw2\nafter\n"},
      {"signed exponents", "var d: Double; begin d := 1.5e-7; WriteLn(FloatToStr(d)); d := 2.5E+3;"
                           " WriteLn(FloatToStr(d)); d := 1e2 + 1E-2; WriteLn(FloatToStr(d)); end.",
       0, "1.5E-7\n2500\n100.01\n"},
      {"whole numbers past 32 bits are real", "var d: Double; begin d := 4294967296; WriteLn(FloatToStr(d));"
                                             " d := 10000000000 / 4; WriteLn(FloatToStr(d)); end.",
       0, "4294967296\n2500000000\n"},
      {"Exit with a value sets the result",
       "function H(x: Integer): Integer; begin Result := -1; if x mod 2 = 0 then Exit(x div 2); Result := 0; end;"
       " function N(x: Integer): string; begin Exit('n' + IntToStr(x)); Result := 'no'; end;"
       " begin WriteLn(IntToStr(H(8)) + ' ' + IntToStr(H(7)) + ' ' + N(3)); end.",
       0, "4 0 n3\n"},
      {"Exit with a value in a procedure", "procedure P; begin Exit(1); end; begin P; end.", 22, ""},
      {"Exit with a value in the program", "begin Exit(1); WriteLn('no'); end.", 22, ""},
      {"missing then", "var n: Integer; begin n := 1; if n > 0 WriteLn('x'); end.", 20, ""},
      {"missing semicolon between calls", "begin WriteLn('a') WriteLn('b'); end.", 5, ""},
      {"missing semicolon after an assignment", "var n, m: Integer; begin n := 1 + 2 m := n; end.", 5, ""},
      {"missing do", "var n: Integer; begin for n := 1 to 2 WriteLn('x'); end.", 24, ""},
      {"missing of", "var n: Integer; begin n := 2; case n 1: WriteLn('one'); end; end.", 25, ""},
  };
  RunCases(kCases, std::size(kCases));
}

TEST(ScriptCalls, ArgumentsResultsAndRecursion) {
  static const Case kCases[] = {
      {"too many arguments", "function F(a: Integer): Integer; begin Result := a; end;\nvar x: Integer; begin x := F(1, 2); end.",
       22, ""},
      {"too few arguments", "function F(a, b: Integer): Integer; begin Result := a; end;\nvar x: Integer; begin x := F(1); end.",
       22, ""},
      {"missing brackets", "function F(a: Integer): Integer; begin Result := a; end;\nvar x: Integer; begin x := F; end.", 16,
       ""},
      {"empty brackets for no parameters", "function G: Integer; begin Result := 7; end;\nvar x: Integer; begin x := G(); WriteLn(IntToStr(x)); end.",
       0, "7\n"},
      {"var parameter given a literal", "procedure P(var a: Integer); begin end;\nbegin P(1); end.", 22, ""},
      {"var parameter given a constant", "const C = 1;\nprocedure P(var a: Integer); begin end;\nbegin P(C); end.", 18, ""},
      {"var parameter of another type", "var s: string;\nprocedure P(var a: Integer); begin end;\nbegin P(s); end.", 14,
       ""},
      {"open array parameter takes any array", "var a: array of string; begin SetArrayLength(a, 2); WriteLn(IntToStr(GetArrayLength(a))); end.",
       0, "2\n"},
      {"BYTE value parameter wraps", "procedure P(b: Byte); begin WriteLn(IntToStr(b)); end;\nbegin P(300); end.", 0,
       "44\n"},
      {"exit keeps the result", "function F: Integer; begin Result := 5; exit; Result := 6; end;\nbegin WriteLn(IntToStr(F())); end.",
       0, "5\n"},
      {"function name is its result inside",
       "function F(n: Integer): Integer; begin if n = 0 then F := 1 else F := n * F(n - 1); end;\nbegin WriteLn(IntToStr(F(5))); end.",
       0, "120\n"},
      {"var parameter writes back", "var x: Integer;\nprocedure Inc2(var a: Integer); begin a := a + 2; end;\n"
                                    "begin x := 1; Inc2(x); Inc2(x); WriteLn(IntToStr(x)); end.",
       0, "5\n"},
      {"main block without the final period", "begin WriteLn('a'); end", 21, ""},
      {"local variables", "procedure P; var i, s: Integer; begin s := 0; for i := 1 to 4 do s := s + i; WriteLn(IntToStr(s)); end;\n"
                          "begin P; P; end.",
       0, "10\n10\n"},
  };
  RunCases(kCases, std::size(kCases));
}

TEST(ScriptCalls, RunawayRecursionStopsWithTheNestingLimit) {
  TestHost host;
  host.Engine.MaxBeginNesting = 1000;
  EXPECT_EQ(host.Run("procedure R; begin R; end;\nbegin R; end."), -32758);
}

// ---- Keeping the host safe -------------------------------------------------------------

TEST(ScriptSafety, RecursionDeepNestingAndGrowthEndTheRunNotTheHost) {
  static const Case kCases[] = {
      // No MaxBeginNesting set: the stack budget stops it.
      {"endless recursion", "procedure R; begin R; end;\nbegin R; end.", -32758, ""},
      {"endless recursion through a function argument",
       "function F(n: Integer): Integer; begin Result := F(n + 1); end;\nbegin WriteLn(IntToStr(F(1))); end.", -32758,
       ""},
      {"doubling a text", "var s: string; begin s := 'x'; while True do s := s + s; end.", -32758, ""},
      {"huge array length", "var a: array of Integer; begin SetArrayLength(a, 2000000000); end.", -32758, ""},
      {"huge replicate", "var s: string; begin s := replicate('x', 2000000000); end.", -32758, ""},
      {"array index past the end", "var a: array of Integer; begin SetArrayLength(a, 5); a[5] := 1; end.", -32766, ""},
      {"negative array index", "var a: array of Integer; begin SetArrayLength(a, 5); a[-1] := 1; end.", -32766, ""},
      {"indexing a function result", "function F: string; begin Result := 'ab'; end;\nvar c: Char; begin c := F()[1]; end.",
       14, ""},
      {"StrGet past the end", "var s: string; c: Char; begin s := 'ab'; c := StrGet(s, 3); end.", -32766, ""},
      {"StrToInt of no number", "var i: Integer; begin i := StrToInt('12x'); end.", -32759, ""},
  };
  RunCases(kCases, std::size(kCases));

  std::string deep = "var i: Integer; begin i := ";
  for (int k = 0; k < 200000; ++k) deep += "(";
  deep += "1;\nend.";
  TestHost host;
  EXPECT_EQ(host.Run(deep), -32758);

  std::string types = "var a: ";
  for (int k = 0; k < 100000; ++k) types += "array of ";
  types += "Integer; begin end.";
  EXPECT_EQ(host.Run(types), -32758);

  // Each pass nests the array one level deeper; copying it must stop in time.
  host.Engine.SetStepLimit(200000);
  EXPECT_EQ(host.Run("var x: array of const; i: Integer; begin for i := 1 to 100000 do x := [x, 1]; end."), -32758);
}

TEST(ScriptSafety, EndlessLoopsStopOnRequestAndAtTheStepLimit) {
  TestHost host;
  host.Engine.SetStepLimit(10000);
  EXPECT_EQ(host.Run("var i: Integer; begin while True do i := i + 1; end."), -32758);
  EXPECT_EQ(host.Run("begin repeat until False; end."), -32758);
  EXPECT_EQ(host.Run("var i: Integer; begin try while True do i := i + 1; except WriteLn('caught'); end; end."),
            -32758);

  TestHost stopped;
  int calls = 0;
  stopped.Engine.OnRunLine = [&](void*, TScPasScript* e, int) {
    if (++calls == 50) e->RequestStop();
    return 0;
  };
  EXPECT_EQ(stopped.Run("begin try while True do ; except WriteLn('caught'); end; end."), kStopCode);
  EXPECT_EQ(stopped.Output, "");

  TestHost hooked;  // the host's own stop code from the run-line hook
  int lines = 0;
  hooked.Engine.OnRunLine = [&](void*, TScPasScript*, int) { return ++lines >= 20 ? 255 : 0; };
  EXPECT_EQ(hooked.Run("var i: Integer; begin try while True do i := i + 1; except WriteLn('caught'); end; end."), 255);
  EXPECT_EQ(hooked.Output, "");
}

}  // namespace
}  // namespace qz::script
