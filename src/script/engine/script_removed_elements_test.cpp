// An element an assignment, a var parameter or a `with` still points at,
// removed by what runs meanwhile (SetArrayLength shrinking its array, the
// array or a record holding it assigned anew, its object destroyed): the
// element is kept until nothing points at it any more, and a write into it
// goes into the removed element and is lost. Each program runs walking the
// tokens, compiled, and compiled with a hook between statements; the
// address sanitizer's build sees any write into freed memory.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "script/engine/script_test_host.h"

namespace qz::script {
namespace {

struct RemovedCase {
  const char* name;
  const char* text;
  int code;
  const char* output;
};

// 300 elements and more are made in one allocation outside the sanitizer's
// build, so the programs shrink arrays that long. A few rows hold what was
// sound before and must stay so: an element does not move when its array
// grows, an element read after the call is found anew, and an error
// leaving the assignment lets its pin go.
const std::vector<RemovedCase>& RemovedCases() {
  static const std::vector<RemovedCase> cases = {
      {"an element target whose right side shrinks its array",
       "var a: array of Integer; k: Integer;\n"
       "function F(n: Integer): Integer; begin SetArrayLength(a, 3); Result := n; end;\n"
       "begin SetArrayLength(a, 300); k := 250; a[k] := F(7); a[1] := F(8);\n"
       " WriteLn(IntToStr(GetArrayLength(a)) + ' ' + IntToStr(a[1])); end.",
       0, "3 8\n"},
      {"a record field of an element whose right side shrinks the array",
       "type TP = record X, Y: Double; end; var rp: array of TP; k: Integer;\n"
       "function F(n: Integer): Double; begin SetArrayLength(rp, 3); Result := n; end;\n"
       "begin SetArrayLength(rp, 300); k := 250; rp[k].Y := F(7); rp[2].X := F(5);\n"
       " WriteLn(IntToStr(GetArrayLength(rp)) + ' ' + FloatToStr(rp[2].X)); end.",
       0, "3 5\n"},
      {"a text field of an element, the array emptied by the function",
       "type TR = record S: string; N: Integer; end; var r: array of TR; k: Integer;\n"
       "function F: string; begin SetArrayLength(r, 0); Result := 'abc'; end;\n"
       "begin SetArrayLength(r, 400); k := 399; r[k].S := F + 'x';\n"
       " WriteLn(IntToStr(GetArrayLength(r))); end.",
       0, "0\n"},
      {"an element of an element, the outer array shrunk",
       "var m: array of array of Integer; i: Integer;\n"
       "function F: Integer; begin SetArrayLength(m, 1); Result := 4; end;\n"
       "begin SetArrayLength(m, 300); for i := 0 to 299 do SetArrayLength(m[i], 300);\n"
       " m[200][100] := F; m[0][299] := F; WriteLn(IntToStr(GetArrayLength(m)) + ' ' + IntToStr(m[0][299])); end.",
       0, "1 4\n"},
      {"an element of an element, the inner array shrunk",
       "var m: array of array of Integer; i: Integer;\n"
       "function F: Integer; begin SetArrayLength(m[i], 2); Result := 4; end;\n"
       "begin SetArrayLength(m, 3); for i := 0 to 2 do SetArrayLength(m[i], 300); i := 1;\n"
       " m[i][280] := F; WriteLn(IntToStr(GetArrayLength(m[1]))); end.",
       0, "2\n"},
      {"an index whose function shrinks the array holding the indexed one",
       "var m: array of array of Integer; i: Integer;\n"
       "function F: Integer; begin SetArrayLength(m, 0); Result := 5; end;\n"
       "begin SetArrayLength(m, 300); for i := 0 to 299 do SetArrayLength(m[i], 10);\n"
       " m[250][F] := 9; WriteLn(IntToStr(GetArrayLength(m))); end.",
       0, "0\n"},
      {"the whole array assigned anew by the right side",
       "var a, b: array of Integer; k: Integer;\n"
       "function F: Integer; begin a := b; Result := 6; end;\n"
       "begin SetArrayLength(a, 300); SetArrayLength(b, 2); b[1] := 11; k := 299; a[k] := F;\n"
       " WriteLn(IntToStr(GetArrayLength(a)) + ' ' + IntToStr(a[1])); end.",
       0, "2 11\n"},
      {"a record holding the array assigned anew by the right side",
       "type TH = record A: array of Integer; end; var h, g: TH; k: Integer;\n"
       "function F: Integer; begin h := g; Result := 6; end;\n"
       "begin SetArrayLength(h.A, 300); k := 290; h.A[k] := F; WriteLn(IntToStr(GetArrayLength(h.A))); end.",
       0, "0\n"},
      {"an array grown by the right side keeps the element",
       "var a: array of Integer; k: Integer;\n"
       "function F: Integer; begin SetArrayLength(a, 5000); Result := 8; end;\n"
       "begin SetArrayLength(a, 3); k := 2; a[k] := F; WriteLn(IntToStr(GetArrayLength(a)) + ' ' + IntToStr(a[2])); end.",
       0, "5000 8\n"},
      {"a var parameter bound to an element its procedure removes",
       "var a: array of Integer;\n"
       "procedure P(var x: Integer); begin SetArrayLength(a, 0); x := 5; WriteLn(IntToStr(x)); x := x + 1; end;\n"
       "begin SetArrayLength(a, 300); P(a[260]); WriteLn(IntToStr(GetArrayLength(a))); end.",
       0, "5\n0\n"},
      {"a var parameter passed on to a procedure that removes the element",
       "var a: array of Double;\n"
       "procedure Q(var y: Double); begin SetArrayLength(a, 1); y := 2.5; end;\n"
       "procedure P(var x: Double); begin Q(x); x := x * 2; WriteLn(FloatToStr(x)); end;\n"
       "begin SetArrayLength(a, 300); P(a[100]); WriteLn(IntToStr(GetArrayLength(a))); end.",
       0, "5\n1\n"},
      {"a var parameter of a function bound to a record field of an element",
       "type TP = record X, Y: Integer; end; var rp: array of TP; n: Integer;\n"
       "function G(var v: Integer): Integer; begin SetArrayLength(rp, 0); v := 3; Result := v + 1; end;\n"
       "begin SetArrayLength(rp, 300); n := G(rp[299].Y); WriteLn(IntToStr(n)); end.",
       0, "4\n"},
      {"with over an element whose body shrinks the array",
       "type TP = record X, Y: Integer; end; var rp: array of TP; k: Integer;\n"
       "begin SetArrayLength(rp, 300); k := 280; with rp[k] do begin SetArrayLength(rp, 0); X := 3; Y := X + 1;\n"
       " WriteLn(IntToStr(Y)); end; WriteLn(IntToStr(GetArrayLength(rp))); end.",
       0, "4\n0\n"},
      {"a loop's element targets whose function shrinks the array on a later pass",
       "var a: array of Integer; i, k: Integer;\n"
       "function F(n: Integer): Integer;\n"
       "begin if n = 3 then begin SetArrayLength(a, 2); SetArrayLength(a, 300); end; Result := n; end;\n"
       "begin SetArrayLength(a, 300); k := 290; for i := 1 to 6 do a[k] := F(i);\n"
       " i := 0; while i < 5 do begin a[k - 100] := F(i + 1); i := i + 1; end;\n"
       " WriteLn(IntToStr(GetArrayLength(a)) + ' ' + IntToStr(a[k]) + ' ' + IntToStr(a[k - 100])); end.",
       0, "300 0 5\n"},
      {"an element read after a call that removed it is out of range",
       "var a: array of Integer; x: Integer;\n"
       "function F(n: Integer): Integer; begin SetArrayLength(a, 1); Result := n; end;\n"
       "begin SetArrayLength(a, 300); a[250] := 1; x := F(2) + a[250]; WriteLn(IntToStr(x)); end.",
       -32766, ""},
      {"an element read after calls that made the array anew is the new one",
       "var a: array of Integer; x, k: Integer;\n"
       "function F(n: Integer): Integer; begin SetArrayLength(a, 0); SetArrayLength(a, 300); a[5] := n * 10;\n"
       " Result := n; end;\n"
       "begin SetArrayLength(a, 300); k := 5; a[k] := 1; x := F(2) + a[k]; x := x + F(3) + F(4) + a[5];\n"
       " WriteLn(IntToStr(x)); end.",
       0, "69\n"},
      {"an element read in the target's own expression before the call",
       "var a: array of Integer; k: Integer;\n"
       "function F(n: Integer): Integer; begin SetArrayLength(a, 1); Result := n; end;\n"
       "begin SetArrayLength(a, 300); k := 250; a[k] := 4; a[k] := a[k] + F(2); WriteLn(IntToStr(GetArrayLength(a))); end.",
       0, "1\n"},
      {"a var argument followed by an argument whose function removes the element",
       "var a: array of Integer;\n"
       "function F: Integer; begin SetArrayLength(a, 0); Result := 2; end;\n"
       "procedure P(var x: Integer; n: Integer); begin x := n; WriteLn(IntToStr(x)); end;\n"
       "begin SetArrayLength(a, 300); P(a[10], F); WriteLn(IntToStr(GetArrayLength(a))); end.",
       0, "2\n0\n"},
      {"an assignment inside the function to an element its own call removes, the outer one waiting",
       "var a: array of Integer; k: Integer;\n"
       "function G: Integer; begin SetArrayLength(a, 0); SetArrayLength(a, 300); Result := 1; end;\n"
       "function F: Integer; begin a[k + 1] := G; a[k + 2] := 5; Result := 3; end;\n"
       "begin SetArrayLength(a, 300); k := 100; a[k] := F;\n"
       " WriteLn(IntToStr(a[k]) + ' ' + IntToStr(a[k + 1]) + ' ' + IntToStr(a[k + 2])); end.",
       0, "0 0 5\n"},
      {"real element targets and reads beside calls in loops",
       "var a: array of Double; x: Double; i, k: Integer;\n"
       "function F(n: Integer): Double; begin if n = 2 then begin SetArrayLength(a, 0); SetArrayLength(a, 300); end;\n"
       " Result := n; end;\n"
       "begin SetArrayLength(a, 300); k := 299; x := 0; i := 0;\n"
       " while i < 4 do begin a[k] := F(i) * 1.5; x := x + a[k] * 2 + F(i + 1); i := i + 1; end;\n"
       " WriteLn(FloatToStr(a[k]) + ' ' + FloatToStr(x)); end.",
       0, "4.5 22\n"},
      {"an exception raised after the element was removed",
       "var a: array of Integer; k: Integer;\n"
       "function F: Integer; begin SetArrayLength(a, 0); RaiseError(5, 'boom'); Result := 1; end;\n"
       "begin SetArrayLength(a, 300); k := 5; try a[k] := F; except WriteLn('caught'); end;\n"
       " SetArrayLength(a, 300); a[k] := 4; WriteLn(IntToStr(a[k])); end.",
       0, "caught\n4\n"},
      {"with over a record field of an object the body destroys",
       "type TP = record X, Y: Integer; end; T = class public R: TP; end; var o: T;\n"
       "begin o := T.Create; with o.R do begin o.Free; X := 2; WriteLn(IntToStr(X)); end; end.",
       0, "2\n"},
      {"an element of an object destroyed by the right side",
       "type T = class public N: Integer; S: string; end; var o: T;\n"
       "function F: Integer; begin o.Free; Result := 1; end;\n"
       "function G: string; begin o.Free; Result := 'x'; end;\n"
       "begin o := T.Create; o.N := F; o := T.Create; o.S := G + 'y'; WriteLn('after'); end.",
       0, "after\n"},
  };
  return cases;
}

void RunRemovedCase(const RemovedCase& c) {
  SCOPED_TRACE(c.name);
  TestHost walked;
  walked.Engine.CompileExpressions = false;
  EXPECT_EQ(walked.Run(c.text), c.code) << walked.Engine.GetErrorString();
  EXPECT_EQ(walked.Output, c.output);
  TestHost compiled;
  EXPECT_EQ(compiled.Run(c.text), c.code) << compiled.Engine.GetErrorString();
  EXPECT_EQ(compiled.Output, c.output);
  EXPECT_EQ(compiled.Engine.GetErrorPos(), walked.Engine.GetErrorPos());
  // With a hook between statements, as the program's host runs scripts.
  TestHost hooked;
  hooked.Engine.OnRunLine = [](void*, TScPasScript*, int) { return 0; };
  EXPECT_EQ(hooked.Run(c.text), c.code) << hooked.Engine.GetErrorString();
  EXPECT_EQ(hooked.Output, c.output);
  EXPECT_EQ(hooked.Engine.GetErrorPos(), walked.Engine.GetErrorPos());
}

// One test per program, so that the sanitizer's report names it.
class ScriptRemovedElements : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ScriptRemovedElements, AWriteIntoARemovedElementIsLostBothWays) { RunRemovedCase(RemovedCases()[GetParam()]); }

INSTANTIATE_TEST_SUITE_P(Programs, ScriptRemovedElements, ::testing::Range<std::size_t>(0, RemovedCases().size()));

// Rows removed again and again while an index or an assignment waits on
// them: each is kept only while something points at it (40 rows of 30000
// elements kept would pass the bound several times).
TEST(ScriptRemovedElementsMemory, RemovedValuesAreGivenBackOnceNothingPointsAtThem) {
  const char* text =
      "var m: array of array of Integer; a: array of Integer; i, x: Integer;\n"
      "function F(n: Integer): Integer; begin SetArrayLength(m, 0); SetArrayLength(m, 2);\n"
      " SetArrayLength(m[0], 30000); m[0][6] := n; Result := n mod 7; end;\n"
      "function G: Integer; var j: Integer; begin for j := 1 to 40 do m[0][5] := F(j); Result := 1; end;\n"
      "begin SetArrayLength(a, 10); SetArrayLength(m, 2); SetArrayLength(m[0], 30000); x := 0;\n"
      " for i := 1 to 40 do x := x + m[0][F(i)]; a[3] := G;\n"
      " WriteLn(IntToStr(x) + ' ' + IntToStr(a[3]) + ' ' + IntToStr(m[0][6])); end.";
  for (const bool compiled : {false, true}) {
    SCOPED_TRACE(compiled ? "compiled" : "walked");
    TestHost host;
    host.Engine.CompileExpressions = compiled;
    host.Engine.MemoryLimit = std::size_t{48} << 20;
    ASSERT_EQ(host.Run(text), 0) << host.Engine.GetErrorString();
    EXPECT_EQ(host.Output, "95 1 40\n");
  }
}

}  // namespace
}  // namespace qz::script
