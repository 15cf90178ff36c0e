// The engine's parts seen by hosts: tokens, values, loading and declarations,
// the registration interface and error texts, built-in functions and classes.
#include <gtest/gtest.h>

#include <atomic>

#include <string>
#include <vector>

#include "platform/text_cp932.h"
#include "script/engine/script_test_host.h"

namespace qz::script {
namespace {

// ---- Tokens and lists ------------------------------------------------------------

struct TokenCase {
  const char* Text;
  std::vector<std::pair<int, std::string>> Tokens;  // id and text, EOF included
};

TEST(ScriptTokens, LexicalRules) {
  const std::vector<TokenCase> cases = {
      {"", {{CSTI_EOF, ""}}},
      {"a:=b", {{CSTI_Identifier, "A"}, {CSTI_Assignment, ""}, {CSTI_Identifier, "B"}, {CSTI_EOF, ""}}},
      {"begin BEGIN Begin1", {{CSTII_begin, ""}, {CSTII_begin, ""}, {CSTI_Identifier, "BEGIN1"}, {CSTI_EOF, ""}}},
      {"'It''s'", {{CSTI_String, "'It'"}, {CSTI_String, "'s'"}, {CSTI_EOF, ""}}},
      {"#65 #$41", {{CSTI_Char, "#65"}, {CSTI_Char, "#$41"}, {CSTI_EOF, ""}}},
      {"x.y 3.14", {{CSTI_Identifier, "X"}, {CSTI_Period, ""}, {CSTI_Identifier, "Y"}, {CSTI_Real, "3.14"}, {CSTI_EOF, ""}}},
      {"1.5E3 1.E5", {{CSTI_Real, "1.5E3"}, {CSTI_Real, "1.E5"}, {CSTI_EOF, ""}}},
      // Signed exponents belong to the number; an E without digits does not.
      {"1E-5", {{CSTI_Real, "1E-5"}, {CSTI_EOF, ""}}},
      {"2e+3", {{CSTI_Real, "2e+3"}, {CSTI_EOF, ""}}},
      {"1e-x", {{CSTI_Integer, "1"}, {CSTI_Identifier, "E"}, {CSTI_Minus, ""}, {CSTI_Identifier, "X"}, {CSTI_EOF, ""}}},
      // A whole number past the 32-bit integers is a real number.
      {"2147483647 2147483648 0000000000042",
       {{CSTI_Integer, "2147483647"}, {CSTI_Real, "2147483648"}, {CSTI_Integer, "0000000000042"}, {CSTI_EOF, ""}}},
      {"1..2", {{CSTI_Real, "1."}, {CSTI_Period, ""}, {CSTI_Integer, "2"}, {CSTI_EOF, ""}}},
      {"{c} (* d *) // e\n$1F <> <= >= @ ^",
       {{CSTI_HexInt, "$1F"}, {CSTI_NotEqual, ""}, {CSTI_LessEqual, ""}, {CSTI_GreaterEqual, ""},
        {CSTI_AddressOf, ""}, {CSTI_Dereference, ""}, {CSTI_EOF, ""}}},
      {"'\x93\xfa\x96\x7b'", {{CSTI_String, "'\x93\xfa\x96\x7b'"}, {CSTI_EOF, ""}}},
      // マ (83 7D) in a comment: its second byte is not the comment's end.
      {"{\x83\x7d\x81\x5b\x83\x4e} x", {{CSTI_Identifier, "X"}, {CSTI_EOF, ""}}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TScPascalParser p;
    TSCParserError err;
    ASSERT_TRUE(p.SetText(c.Text, err));
    std::vector<std::pair<int, std::string>> got;
    for (const TSCToken& t : p.Tokens()) got.emplace_back(t.Id, t.Text);
    EXPECT_EQ(got, c.Tokens);
  }
}

TEST(ScriptTokens, ErrorsAndPositions) {
  struct Bad {
    const char* Text;
    TSCParserErrorKind Kind;
    int Position;
  };
  const Bad cases[] = {
      {"x := 'abc\ny';", iStringError, 5},
      {"x { open", iCommentError, 2},
      {"x // last line", iCommentError, 2},
      {"x := #65x;", iCharError, 5},
      {"a \x93\xfa", iSyntaxError, 2},
      {"a ! b", iSyntaxError, 2},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.Text);
    TScPascalParser p;
    TSCParserError err;
    EXPECT_FALSE(p.SetText(c.Text, err));
    EXPECT_EQ(err.Kind, c.Kind);
    EXPECT_EQ(err.Position, c.Position);
    EXPECT_TRUE(p.Tokens().empty());
  }
}

TEST(ScriptTokens, NavigationAndImage) {
  TScPascalParser p;
  TSCParserError err;
  ASSERT_TRUE(p.SetText("ab  cd ef", err));
  p.SetCurrTokenPos(5);  // between CD (4) and EF (7)
  EXPECT_EQ(p.GetToken(), "CD");
  p.Next();
  p.Next();
  EXPECT_EQ(p.CurrTokenID(), CSTI_EOF);
  EXPECT_EQ(p.GetCurrTokenPos(), 9);
  p.Next();
  EXPECT_EQ(p.CurrTokenID(), CSTI_EOF);
  EXPECT_EQ(p.GetCurrTokenPos(), 9);

  std::string image;
  ASSERT_TRUE(p.GetData(image));
  EXPECT_EQ(image.substr(0, 4), std::string("\x00SFI", 4));
  TScPascalParser q;
  ASSERT_TRUE(q.SetData(image));
  ASSERT_EQ(q.Tokens().size(), p.Tokens().size());
  for (std::size_t i = 0; i < q.Tokens().size(); ++i) {
    EXPECT_EQ(q.Tokens()[i].Id, p.Tokens()[i].Id);
    EXPECT_EQ(q.Tokens()[i].Pos, p.Tokens()[i].Pos);
    EXPECT_EQ(q.Tokens()[i].Text, p.Tokens()[i].Text);
  }
  EXPECT_EQ(q.GetToken(), "AB");
  EXPECT_FALSE(q.SetData(image.substr(0, 4 + 5 + 4 + 1)));  // cut inside the first token's text

  // Released tokens leave no current token behind: the readers answer as
  // for an empty list instead of reading a token that is gone.
  p.SetCurrTokenPos(4);
  ASSERT_EQ(p.GetToken(), "CD");
  p.Clear();
  EXPECT_TRUE(p.Tokens().empty());
  EXPECT_EQ(p.CurrTokenID(), CSTI_EOF);
  EXPECT_EQ(p.GetToken(), "");
  EXPECT_EQ(p.GetCurrTokenPos(), 0);
  p.Next();
  EXPECT_EQ(p.CurrTokenID(), CSTI_EOF);
}

TEST(ScriptTokens, ListGrowthAndHash) {
  TScList list;
  int item = 0;
  std::vector<int> seen;
  for (int i = 1; i <= 200; ++i) {
    list.Add(&item);
    if (i == 128 || i == 129 || i == 200) seen.push_back(list.Capacity());
  }
  EXPECT_EQ(seen, (std::vector<int>{144, 160, 224}));
  EXPECT_EQ(MKHash("ABC"), 1073475u);
  EXPECT_EQ(MKHash(""), 0u);
  EXPECT_EQ(FastUpperCase("ab\x82\x61z"), "AB\x82\x41Z");  // a trail byte in a..z changes too
}

// ---- Values ------------------------------------------------------------------------

TEST(ScriptValues, WidthsConversionsAndKinds) {
  TTypeManager types;
  TTypeRec* tByte = types.Add("BYTE", vkByte);
  TTypeRec* tShort = types.Add("SHORTINT", vkShortInt);
  TTypeRec* tLong = types.Add("LONGINT", vkLongInt);
  TTypeRec* tInteger = types.Add("INTEGER", vkAlias, tLong);
  TTypeRec* tString = types.Add("STRING", vkString);
  TTypeRec* tComp = types.Add("COMP", vkComp);
  TTypeRec* tChar = types.Add("CHAR", vkChar);
  TTypeRec* tBool = types.Add("BOOLEAN", vkBoolean);
  EXPECT_EQ(types.Add("", vkString), tString);
  EXPECT_EQ(types.Add("BYTE", vkByte), nullptr);

  TScVariant* i = CreateCajVariant(tInteger, &types);
  EXPECT_EQ(i->VType, tLong);
  TScVariant* b = CreateCajVariant(tByte, &types);
  SetInteger(b, 300);
  EXPECT_EQ(GetInteger(b), 44);
  EXPECT_TRUE(DoMinus(b));
  EXPECT_EQ(GetInteger(b), 212);
  TScVariant* s = CreateCajVariant(tShort, &types);
  s->N.u8 = 0xFF;
  EXPECT_EQ(GetInteger(s), -1);
  TScVariant* c = CreateCajVariant(tComp, &types);
  SetReal(c, 2.5);
  EXPECT_EQ(c->N.i64, 2);
  SetReal(c, 3.5);
  EXPECT_EQ(c->N.i64, 4);
  TScVariant* ch = CreateCajVariant(tChar, &types);
  ch->N.u8 = 'A';
  EXPECT_EQ(GetString(ch), "A");
  SetString(ch, "B");
  EXPECT_EQ(GetString(ch), "A");
  TScVariant* bo = CreateCajVariant(tBool, &types);
  EXPECT_FALSE(DoMinus(bo));
  bo->N.u8 = 1;
  EXPECT_TRUE(DoNot(bo));
  EXPECT_EQ(bo->N.u8, 0);

  TVariableList list;
  VM_Add(list, i, "X");
  ASSERT_EQ(VM_Find(list, "X"), 0);
  VM_Delete(list, 0);
  EXPECT_EQ(VM_Find(list, "X"), -1);
  SetInteger(i, 7);  // still alive for whoever refers to it
  EXPECT_EQ(GetInteger(i), 7);

  TTypeRec* arr = types.Add("", vkArray, tLong);
  TScVariant* a = CreateCajVariant(arr, &types);
  a->List()->push_back(CreateCajVariant(tLong, &types));
  ChangeType(a, tLong, &types);
  EXPECT_EQ(a->VType, tLong);
  EXPECT_EQ(a->Ref1, nullptr);

  TTypeRec* rec = types.AddNew("", vkRecord);
  rec->Record = new TSCSRecordType{""};
  TScVariant* r = CreateCajVariant(rec, &types);
  EXPECT_TRUE(r->List()->empty());
  for (TScVariant* v : {i, b, s, c, ch, bo, a, r}) DestroyCajVariant(v);
}

// ---- Loading and declarations -----------------------------------------------------------

struct LoadCase {
  const char* Name;
  const char* Text;
  int Code;
  const char* Param;
};

TEST(ScriptValues, ArrayElementsMadeTogetherKeepTheirValuesAndAreGivenBack) {
  // Long arrays of records with texts, of arrays and of Booleans: each
  // element its own value (written, kept through a shrink, new ones empty),
  // destroyed on its own when the array shrinks or the run ends.
  const char* values =
      "type TR = record S: string; X: Integer; end; var a: array of TR; m: array of array of Integer;"
      " b: array of Boolean; i, n: Integer; s: string; begin SetArrayLength(a, 300);"
      " for i := 0 to 299 do begin a[i].S := IntToStr(i); a[i].X := i * 2; end; SetArrayLength(a, 5);"
      " SetArrayLength(a, 400); s := a[4].S + '/' + a[5].S + '/' + IntToStr(a[399].X + a[3].X + a[4].X);"
      " SetArrayLength(m, 300); SetArrayLength(m[299], 260); m[299][259] := 7; m[0] := m[299];"
      " SetArrayLength(m, 299); SetArrayLength(m, 300); n := GetArrayLength(m[299]) * 1000 + m[0][259];"
      " SetArrayLength(b, 1000); b[998] := True; if b[999] then n := n + 100; if b[998] then n := n + 10;"
      " WriteLn(s + ' ' + IntToStr(n)); end.";
  TestHost host;
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(host.Run(values), 0) << host.Engine.GetErrorString();
    EXPECT_EQ(host.Output, "4//14 17\n");
  }
  // Arrays grown and shrunk again and again within a memory bound: what a
  // shrunk array no longer holds is given back (emptied, made anew; then
  // each pass leaving one more element alive; 30 passes of 100000
  // elements kept whole would pass the bound several times).
  TestHost bounded;
  bounded.Engine.MemoryLimit = std::size_t{96} << 20;
  EXPECT_EQ(bounded.Run("var a: array of Integer; k: Integer; begin for k := 1 to 30 do begin"
                        " SetArrayLength(a, 100000); a[k] := k; SetArrayLength(a, 0); end;"
                        " for k := 1 to 30 do begin"
                        " SetArrayLength(a, k + 100000); a[k] := k; SetArrayLength(a, k + 1); end;"
                        " WriteLn(IntToStr(GetArrayLength(a) + a[30] + a[1])); end."),
            0)
      << bounded.Engine.GetErrorString();
  EXPECT_EQ(bounded.Output, "62\n");
}

TEST(ScriptLoading, DeclarationsAndTheirErrors) {
  const LoadCase cases[] = {
      {"program then unit", "program P; unit U; begin end.", 6, ""},
      {"forward completed", "procedure P(a: Integer); forward;\nprocedure P(a: Integer); begin end;\nbegin end.", 0, ""},
      {"forward with another parameter name", "procedure P(a: Integer); forward;\nprocedure P(b: Integer); begin end;\nbegin end.",
       22, ""},
      {"forward never implemented", "procedure Later; forward;\nbegin end.", 37, "LATER"},
      {"method never implemented", "type TFoo = class public procedure Bar; end;\nbegin end.", 37, "TFOO.BAR"},
      {"variable then procedure of that name", "var X: Integer;\nprocedure X; begin end;\nbegin end.", 7, ""},
      {"parameter repeated in a later group", "procedure P(a: Integer; a: string); begin end;\nbegin end.", 7, ""},
      {"parameter named like its procedure", "procedure P(p: Integer); begin end;\nbegin end.", 7, ""},
      {"Result as a function's parameter", "function F(result: Integer): Integer; begin end;\nbegin end.", 7, ""},
      {"parameter group without its colon", "procedure P(a; b: Integer); begin end;\nbegin end.", 19, ""},
      {"const parameters of a procedure", "procedure P(const a, b: Integer); begin end;\nbegin P(1, 2); end.", 0, ""},
      {"method parameter repeated", "type T = class public procedure M(a: Integer; a: string); end;\nbegin end.", 7, ""},
      {"method parameter named like a field", "type T = class public x: Integer; procedure M(x: Integer); end;\nbegin end.", 7,
       ""},
      {"method parameter group without its colon", "type T = class public procedure M(a, b Integer); end;\nbegin end.", 19,
       ""},
      {"method parameter of an unknown type", "type T = class public procedure M(a: TNone); end;\nbegin end.", 3, "TNONE"},
      {"method parameter groups without a semicolon",
       "type T = class public procedure M(a: Integer b: Integer); end;\nbegin end.", 5, ""},
      {"method result without its colon", "type T = class public function M Integer; end;\nbegin end.", 9, ""},
      {"method result of an unknown type", "type T = class public function M: TNone; end;\nbegin end.", 3, "TNONE"},
      {"procedure type's parameter of an unknown type", "type TP = procedure(a: TNone);\nbegin end.", 3, "TNONE"},
      {"procedure type's groups without a semicolon", "type TP = procedure(a: Integer b: Integer);\nbegin end.", 5, ""},
      {"function type's result without its colon", "type TF = function(a: Integer) Integer;\nbegin end.", 9, ""},
      {"function type's result of an unknown type", "type TF = function: TNone;\nbegin end.", 3, "TNONE"},
      {"method and function type read their parameters",
       "type TF = function(a, b: Integer; var c: string): Integer; T = class public function M(a: Integer; s: string): string; end;\n"
       "function T.M(a: Integer; s: string): string; begin Result := s; end;\nbegin end.",
       0, ""},
      {"enumeration value taken again", "type TE = (e1, e2, e3); var e2: Integer; begin end.", 7, ""},
      {"field after a method", "type T = class public procedure M; x: Integer; end;\nprocedure T.M; begin end;\nbegin end.", 26,
       ""},
      {"field after a new section", "type T = class public procedure M; public x: Integer; end;\nprocedure T.M; begin end;\nbegin end.",
       0, ""},
      {"override with other parameters",
       "type A = class public procedure M(i: Integer); virtual; end; B = class(A) public procedure M(s: string); override; end;\n"
       "procedure A.M(i: Integer); begin end;\nprocedure B.M(s: string); begin end;\nbegin end.",
       36, ""},
      {"override of Destroy", "type T = class public destructor Destroy; override; end;\ndestructor T.Destroy; begin end;\nbegin end.", 0,
       ""},
      {"property of another type than its field", "type T = class private FS: string; public property P: Integer read FS; end;\nbegin end.",
       14, ""},
      {"property without access", "type T = class public property P: Integer; end;\nbegin end.", 40, ""},
      {"class reference type", "type T = class end; TC = class of T;\nbegin end.", 0, ""},
      {"class outside a type section", "var x: class end; begin end.", 34, ""},
      {"array without of", "var a: array Integer; begin end.", 25, ""},
      {"missing equals in const", "const C 3; begin end.", 30, ""},
      {"undeclared type", "var x: TNothing; begin end.", 3, "TNOTHING"},
      {"unterminated string", "var s: string; begin s := 'abc\n; end.", 11, ""},
      {"unterminated comment", "begin { end.", 42, ""},
      {"character error", "begin s := #12a; end.", 43, ""},
      {"syntax error", "begin ! end.", 10, ""},
      {"external without a host hook", "procedure P; external 'lib.dll';\nbegin end.", 3, ""},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TestHost host;
    host.Engine.SetText(c.Text);
    EXPECT_EQ(host.Engine.GetErrorCode(), c.Code) << host.Engine.GetErrorPos();
    if (c.Code != 0) {
      EXPECT_EQ(host.Engine.GetErrorString(), c.Param);
    }
  }
}

TEST(ScriptLoading, StructureConstantsEnumerationsAndUses) {
  TestHost host;
  host.Engine.SetText("  begin end.");
  EXPECT_EQ(host.Engine.GetErrorCode(), 0);
  EXPECT_EQ(host.Engine.MainOffset, 2);
  EXPECT_EQ(host.Engine.ModuleName, "MAIN");

  host.Engine.SetText("var x: Integer;");
  EXPECT_EQ(host.Engine.GetErrorCode(), 0);
  EXPECT_EQ(host.Engine.MainOffset, -1);

  host.Engine.SetText("const A = 21; B = A * 2; type TE = (one, two, three); begin end.");
  ASSERT_EQ(host.Engine.GetErrorCode(), 0);
  TScVariant* b = host.Engine.GetVariable("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetInteger(b), 42);
  EXPECT_EQ(b->Flags & 1, 1);
  EXPECT_EQ(host.Engine.GetVariable("THREE")->N.i32, 2);
  EXPECT_EQ(host.Engine.GetType("te")->EnumHigh, 2);

  std::vector<std::string> units;
  TScPasScript e;
  e.OnUses = [&](void*, TScPasScript*, const std::string& u) {
    units.push_back(u);
    return 0;
  };
  e.SetText("uses A, B; begin end.");
  EXPECT_EQ(e.GetErrorCode(), 0);
  EXPECT_EQ(units, (std::vector<std::string>{"SYSTEM", "A", "B"}));
  e.SetText("uses Integer; begin end.");
  EXPECT_EQ(e.GetErrorCode(), 7);
}

// ---- Engine interface ------------------------------------------------------------------

TEST(ScriptInterface, ErrorTexts) {
  using platform::Jp;
  EXPECT_EQ(TScPasScript::ErrorToString(3, "FOO"), Jp("未定義の識別子: FOO"));
  EXPECT_EQ(TScPasScript::ErrorToString(3, ""), Jp("未定義の識別子"));
  EXPECT_EQ(TScPasScript::ErrorToString(37, "TFOO.BAR"), Jp("フォワード宣言が不正です") + "TFOO.BAR");
  EXPECT_EQ(TScPasScript::ErrorToString(-32759, "free text"), "free text");
  EXPECT_EQ(TScPasScript::ErrorToString(255, "x"), "");
  EXPECT_EQ(TScPasScript::ErrorToString(14, ""), Jp("タイプが違います"));
  EXPECT_EQ(TScPasScript::ErrorToString(-32766, ""), Jp("範囲外です"));
  EXPECT_EQ(TScPasScript::ErrorToString(-32765, ""), Jp("零での除算が発生します"));
  EXPECT_EQ(TScPasScript::ErrorToString(0, ""), Jp("正常終了"));
  EXPECT_EQ(TScPasScript::ErrorToString(-32758, ""), Jp("メモリー不足"));
}

TEST(ScriptInterface, RegistrationAndHandlers) {
  TScPasScript fresh;
  EXPECT_EQ(fresh.GetErrorCode(), 0);
  EXPECT_EQ(fresh.GetErrorPos(), -1);
  EXPECT_EQ(fresh.GetType("integer"), nullptr);

  TestHost host;
  std::vector<TProcedure*> registered;
  int firstCalls = 0, secondCalls = 0;
  host.Engine.OnUses = [&](void*, TScPasScript* e, const std::string&) {
    RegisterStdLib(e, false);
    e->AddFunction([&](TScPasScript*, void*, TProcedure*, TVariableList*, TScVariant* r) { ++firstCalls; SetInteger(r, 1); return 0; },
                   "function Twice: Integer", nullptr);
    e->AddFunction([&](TScPasScript*, void*, TProcedure*, TVariableList*, TScVariant*) { ++secondCalls; return 0; },
                   "function Twice: Integer", nullptr);
    registered.push_back(e->AddFunction(nullptr, "procedure P(a, b: Integer; var c: string)", nullptr));
    registered.push_back(e->AddFunction(nullptr, "procedure Q(a, b: Integer, var c: string)", nullptr));
    registered.push_back(e->AddFunction(nullptr, "procedure R()", nullptr));
    registered.push_back(e->AddFunction(nullptr, "procedure S", nullptr));
    e->AddFunction([](TScPasScript*, void*, TProcedure*, TVariableList*, TScVariant*) { return 14; }, "procedure Fails", nullptr);
    e->AddVariable("Shared", "Integer", false);
    e->AddVariable("Shared", "string", false);
    return 0;
  };
  host.Engine.SetText("var i: Integer; begin i := Twice; Shared := 5; end.");
  ASSERT_EQ(host.Engine.GetErrorCode(), 0);
  EXPECT_EQ(host.Engine.GetType("integer"), host.Engine.tLongInt);
  ASSERT_NE(registered[0], nullptr);
  ASSERT_NE(registered[1], nullptr);
  EXPECT_EQ(registered[0]->Decl, registered[1]->Decl.substr(0, 0) + registered[0]->Decl);
  EXPECT_EQ(registered[0]->Info().Params.size(), 3u);
  EXPECT_EQ(registered[0]->Info().Params[2].Mode, 1);
  EXPECT_EQ(registered[1]->Info().Params.size(), 3u);
  EXPECT_EQ(registered[1]->Info().Params[2].Mode, 1);
  EXPECT_EQ(registered[2], nullptr);
  ASSERT_NE(registered[3], nullptr);
  EXPECT_TRUE(registered[3]->Info().Params.empty());
  host.Engine.RunScript();
  EXPECT_EQ(host.Engine.GetErrorCode(), 0);
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(host.Engine.GetVariable("shared")->VType, host.Engine.tLongInt);
  EXPECT_EQ(GetInteger(host.Engine.GetVariable("shared")), 5);

  host.Engine.SetText("begin\n  Fails;\nend.");
  host.Engine.RunScript();
  EXPECT_EQ(host.Engine.GetErrorCode(), 14);
  EXPECT_EQ(host.Engine.GetErrorPos(), 13);  // the token after the call
  EXPECT_EQ(TScPasScript::ErrorToString(host.Engine.GetErrorCode(), ""), platform::Jp("タイプが違います"));

  EXPECT_EQ(host.Engine.GetFunction("nothing.create"), nullptr);
  EXPECT_EQ(host.Engine.GetFunction("integer.create"), nullptr);
  ASSERT_NE(host.Engine.GetFunction("tobject.classname"), nullptr);
  EXPECT_EQ(host.Engine.GetInheritedProc(host.Engine.GetFunction("tobject.classname")), nullptr);
}

// A removed procedure leaves the engine's list but is not released: it is
// the caller's, who may still read it and releases it (it was freed, and
// the caller's release freed it twice).
TEST(ScriptInterface, ARemovedFunctionIsTheCallersToRelease) {
  TestHost host;
  TProcedure* removed = nullptr;
  host.Engine.OnUses = [&](void*, TScPasScript* e, const std::string&) {
    RegisterStdLib(e, false);
    TProcedure* p = e->AddFunction(nullptr, "procedure Gone(a, b: Integer)", nullptr);
    EXPECT_TRUE(e->RemoveFunction(p));
    EXPECT_FALSE(e->RemoveFunction(p)) << "only what the list holds is removed";
    removed = p;
    return 0;
  };
  EXPECT_NE(host.Run("begin Gone(1, 2); end."), 0) << "a removed procedure is no longer known";
  EXPECT_EQ(host.Engine.GetFunction("gone"), nullptr);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->Info().Params.size(), 2u);
  delete removed;
}

TEST(ScriptInterface, TypesResourcesAndUnits) {
  TestHost host;
  host.Engine.SetText("begin end.");
  EXPECT_EQ(host.Engine.AddType("Broken", "array Integer"), nullptr);
  EXPECT_EQ(host.Engine.GetErrorCode(), 0);
  ASSERT_NE(host.Engine.AddType("TList", "array of Integer"), nullptr);

  static std::vector<int> released;
  released.clear();
  static int one = 1, two = 2;
  auto freeProc = [](void*, void* data) { released.push_back(*static_cast<int*>(data)); };
  host.Engine.AddResource(freeProc, &one);
  host.Engine.AddResource(freeProc, &two);
  EXPECT_EQ(host.Engine.FindResource(freeProc), &two);
  EXPECT_TRUE(host.Engine.IsValidResource(freeProc, &one));
  host.Engine.Cleanup();
  EXPECT_EQ(released, (std::vector<int>{2, 1}));

  TestHost program;
  program.Engine.SetText("program P; begin end.");
  auto* unit = new TScPasScript;
  unit->SetText("unit U; var Counter: Integer; procedure Bump; begin Counter := Counter + 1; end; end.");
  ASSERT_EQ(unit->GetErrorCode(), 0);
  TestHost user;
  user.Engine.SetText("var x: Integer; begin end.");
  EXPECT_FALSE(user.Engine.Attach(&program.Engine));
  ASSERT_TRUE(user.Engine.Attach(unit));
  EXPECT_FALSE(user.Engine.Attach(unit));
}

// ---- Built-in functions ------------------------------------------------------------------

struct RunCase {
  const char* Name;
  const char* Text;
  int Code;
  const char* Output;
};

void RunAll(const std::vector<RunCase>& cases) {
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TestHost host;
    EXPECT_EQ(host.Run(c.Text), c.Code) << host.Engine.GetErrorPos() << " " << host.Engine.GetErrorString();
    if (c.Code == 0) {
      EXPECT_EQ(host.Output, c.Output);
    }
  }
}

TEST(ScriptBuiltins, StringOrdinalAndArithmeticFunctions) {
  RunAll({
      {"StrGet 0", "var s: string; c: Char; begin s := 'ab'; c := StrGet(s, 0); end.", -32766, ""},
      {"StrGet and StrSet", "var s: string; begin s := 'abc'; StrSet('X', 2, s); WriteLn(s + StrGet(s, 3)); end.", 0, "aXcc\n"},
      // The CHAR parameter already refuses a longer text before StrSet runs.
      {"StrSet with two characters", "var s: string; begin s := 'abc'; StrSet('XY', 2, s); end.", 14, ""},
      {"StrSet past the end", "var s: string; begin s := 'abc'; StrSet('X', 4, s); end.", -32766, ""},
      {"High of an empty array", "var a: array of Integer; begin WriteLn(IntToStr(High(a))); end.", 0, "-1\n"},
      {"Succ of the last value", "type TE = (a1, a2); var e: TE; begin e := a2; e := Succ(e); end.", -32766, ""},
      {"Pred of the first value", "type TE = (a1, a2); var e: TE; begin e := a1; e := Pred(e); end.", -32766, ""},
      {"Succ and Ord", "type TE = (a1, a2, a3); var e: TE; begin e := Succ(a1); WriteLn(IntToStr(Ord(e))); end.", 0, "1\n"},
      {"Ord of two characters", "var i: Integer; begin i := Ord('AB'); end.", -32766, ""},
      {"Ord of one character", "begin WriteLn(IntToStr(Ord('A'))); end.", 0, "65\n"},
      {"Ord of an integer", "var i: Integer; begin i := Ord(5); end.", 14, ""},
      // Values beyond Longint stop the run instead of wrapping to 32 bits.
      {"Trunc past Longint", "var i: Integer; begin i := Trunc(3486784401.0); end.", -32766, ""},
      {"Round past Longint", "var i: Integer; begin i := Round(-2147483648.6); end.", -32766, ""},
      {"Int past Longint", "var i: Integer; begin i := Int(2147483647.5); end.", -32766, ""},
      {"Trunc of infinity", "var x: Double; i: Integer; begin x := 1e308; x := x * 10; i := Trunc(x); end.", -32766, ""},
      {"Longint's ends kept",
       "begin WriteLn(IntToStr(Trunc(2147483647.9)) + ' ' + IntToStr(Round(-2147483648.4)) + ' ' + IntToStr(Trunc(-2147483648.9)));"
       " end.",
       0, "2147483647 -2147483648 -2147483648\n"},
      {"Int, Round, Trunc",
       "begin WriteLn(IntToStr(Int(-2.7)) + ' ' + IntToStr(Int(2.5)) + ' ' + IntToStr(Int(-2.5)) + ' ' + IntToStr(Round(2.5)) + ' ' +"
       " IntToStr(Round(3.5)) + ' ' + IntToStr(Trunc(-2.7))); end.",
       0, "-2 3 -2 2 4 -2\n"},
      {"Trim keeps tabs", "var s: string; begin s := Trim(#9' a '); WriteLn(IntToStr(Length(s))); end.", 0, "3\n"},
      {"Copy, Delete, Insert, Pos, Left",
       "var s: string; begin s := 'abcdef'; WriteLn(Copy(s, 2, 3) + '|' + Copy(s, 5, 10) + '|' + Left(s, 2)); Delete(s, 2, 2);"
       " WriteLn(s); Insert('XY', s, 2); WriteLn(s); Insert('!', s, 100); WriteLn(s); WriteLn(IntToStr(Pos('ef', s))); end.",
       0, "bcd|ef|ab\nadef\naXYdef\naXYdef!\n5\n"},
      {"case changes byte by byte", "begin WriteLn(Uppercase('abc') + LowerCase('DEF')); end.", 0, "ABCdef\n"},
      {"replicate and StringOfChar", "begin WriteLn(replicate('xy', 3) + StringOfChar('-', 2) + replicate('', 4)); end.", 0, "xxx--\n"},
      {"SetLength", "var s: string; begin s := 'abcdef'; SetLength(s, 2); WriteLn(s); SetLength(s, -1); WriteLn(IntToStr(Length(s))); end.",
       0, "ab\n0\n"},
      {"Chr and Version", "begin WriteLn(Chr(65 + 256) + Version); end.", 0, "A2.82\n"},
      {"StrToFloat", "var x: Extended; begin x := StrToFloat('2.25'); WriteLn(FloatToStr(x)); x := StrToFloat('zz'); WriteLn(FloatToStr(x)); end.",
       0, "2.25\n0\n"},
      {"Sqrt, Pi, Abs", "begin WriteLn(FloatToStr(Sqrt(16)) + ' ' + FloatToStr(Abs(-1.5)) + ' ' + FloatToStr(Pi)); end.", 0,
       "4 1.5 3.14159265358979\n"},
      {"GetType", "type TE = (a1); var e: TE; i: Integer; begin WriteLn(GetType(e) + ' ' + GetType(i)); end.", 0, "TE LONGINT\n"},
      {"array length", "var a: array of string; begin SetArrayLength(a, 3); a[2] := 'z'; SetArrayLength(a, 4);"
                       " WriteLn(IntToStr(GetArrayLength(a)) + a[2]); SetArrayLength(a, -5); WriteLn(IntToStr(GetArrayLength(a))); end.",
       0, "4z\n0\n"},
      {"Assigned on an integer", "var i: Integer; b: Boolean; begin b := Assigned(i); end.", 14, ""},
  });
}

TEST(ScriptBuiltins, MathFunctionsOnlyWhenRegistered) {
  TestHost host;
  host.NoMath = true;
  EXPECT_EQ(host.Run("var x: Extended; begin x := Sqrt(4); end."), 3);
  EXPECT_EQ(host.Engine.GetErrorString(), "SQRT");
  TestHost plain;
  plain.ExceptionLib = false;
  EXPECT_EQ(plain.Run("var i: Integer; begin i := GetLastErrorCode; end."), 3);
}

// ---- Classes ---------------------------------------------------------------------------

const char* kClasses =
    "type\n"
    "  TBase = class\n"
    "  private\n"
    "    FSecret: Integer;\n"
    "  public\n"
    "    Name: string;\n"
    "    constructor Create;\n"
    "    function Kind: string; virtual;\n"
    "    function Describe: string;\n"
    "    function Secret: Integer;\n"
    "    destructor Destroy; override;\n"
    "  end;\n"
    "  TMine = class(TBase)\n"
    "  private\n"
    "    FSize: Integer;\n"
    "    procedure SetSize(v: Integer);\n"
    "  public\n"
    "    function Kind: string; override;\n"
    "    property Size: Integer read FSize write SetSize;\n"
    "    property Fixed: Integer read FSize;\n"
    "  end;\n"
    "  TBaseClass = class of TBase;\n"
    "var Log: string;\n"
    "constructor TBase.Create; begin FSecret := 7; Name := 'base'; end;\n"
    "function TBase.Kind: string; begin Result := 'base'; end;\n"
    "function TBase.Describe: string; begin Result := Kind + '/' + Self.Kind; end;\n"
    "function TBase.Secret: Integer; begin Result := FSecret; end;\n"
    "destructor TBase.Destroy; begin Log := Log + 'destroyed;'; inherited; end;\n"
    "function TMine.Kind: string; begin Result := 'mine'; end;\n"
    "procedure TMine.SetSize(v: Integer); begin FSize := v * 2; end;\n";

TEST(ScriptClasses, DispatchVisibilityPropertiesAndLifetime) {
  const std::string head = kClasses;
  RunAll({
      {"unqualified virtual call stays in the class, Self dispatches",
       (head + "var m: TMine; begin m := TMine.Create; WriteLn(m.Describe + ' ' + m.Kind + ' ' + IntToStr(m.Secret)); end.").c_str(), 0,
       "base/mine mine 7\n"},
      {"private field after a period", (head + "var b: TBase; i: Integer; begin b := TBase.Create; i := b.FSecret; end.").c_str(), 3,
       ""},
      {"property write through a method, read from the field",
       (head + "var m: TMine; begin m := TMine.Create; m.Size := 5; WriteLn(IntToStr(m.Size)); end.").c_str(), 0, "10\n"},
      {"property without a write side", (head + "var m: TMine; begin m := TMine.Create; m.Fixed := 5; end.").c_str(), 2, ""},
      {"class names and ancestors",
       (head + "var m: TMine; begin m := TMine.Create; WriteLn(m.ClassName + ' ' + m.GetAncestors);"
               " if m.ClassNameIs('tbase') then WriteLn('is base'); end.")
           .c_str(),
       0, "TMINE TOBJECT.TBASE.TMINE\nis base\n"},
      {"Free runs the script destructor, twice is an error",
       (head + "var m: TMine; begin m := TMine.Create; m.Free; WriteLn(Log); m.Free; end.").c_str(), -32762, ""},
      {"Free then Assigned", (head + "var m: TMine; begin m := TMine.Create; m.Free; if not Assigned(m) then WriteLn(Log); end.").c_str(), 0,
       "destroyed;\n"},
      {"class reference constructor and is/as",
       (head + "var c: TBaseClass; b: TBase; begin c := TMine; b := c.Create; if b is TMine then WriteLn(TMine(b).Kind); b := b as TMine; end.").c_str(),
       0, "mine\n"},
      {"constructor name that is no constructor", (head + "var b: TBase; begin b := TBase.Kind; end.").c_str(), 38, ""},
      {"member of a nil object", (head + "var b: TBase; begin WriteLn(b.Name); end.").c_str(), -32767, ""},
      {"type cast to an unrelated class",
       (head + "type TOther = class end; var o: TOther; b: TBase; begin o := TOther.Create; b := TBase(o); end.").c_str(), 14, ""},
      {"with an object", (head + "var b: TBase; begin b := TBase.Create; with b do Name := 'x'; WriteLn(b.Name); end.").c_str(), 0, "x\n"},
      {"object field to a var parameter",
       (head + "var b: TBase;\nprocedure P(var s: string); begin end;\nbegin b := TBase.Create; P(b.Name); end.").c_str(), 18, ""},
      {"record field to a var parameter",
       "type TR = record s: string; end; var r: TR;\nprocedure P(var s: string); begin s := 'set'; end;\nbegin P(r.s); WriteLn(r.s); end.",
       0, "set\n"},
      {"nil comparison", (head + "var b: TBase; begin if b = nil then WriteLn('nil'); b := TBase.Create; if b <> nil then WriteLn('obj'); end.").c_str(),
       0, "nil\nobj\n"},
      {"object ordering", (head + "var b, c: TBase; begin b := TBase.Create; c := b; if b < c then WriteLn('x'); end.").c_str(), 14,
       ""},
  });
}

}  // namespace
}  // namespace qz::script

namespace qz::script {
namespace {

// ---- Date-time and string-list libraries ------------------------------------------------

TEST(ScriptLibraries, DatesTimesAndStringLists) {
  RunAll({
      {"impossible date", "var d: TDateTime; begin d := EncodeDate(2024, 2, 30); end.", -32759, ""},
      {"date round trip",
       "var d: TDateTime; y, m, dd: Word; begin d := EncodeDate(2001, 12, 31); DecodeDate(d, y, m, dd);"
       " WriteLn(IntToStr(y) + ' ' + IntToStr(m) + ' ' + IntToStr(dd) + ' ' + FloatToStr(d)); end.",
       0, "2001 12 31 37256\n"},
      {"leap day and the epoch", "begin WriteLn(FloatToStr(EncodeDate(2000, 2, 29)) + ' ' + FloatToStr(EncodeDate(1899, 12, 30))); end.",
       0, "36585 0\n"},
      {"time round trip",
       "var t: TDateTime; h, n, s, ms: Word; begin t := EncodeTime(13, 45, 30, 250); DecodeTime(t, h, n, s, ms);"
       " WriteLn(IntToStr(h) + ':' + IntToStr(n) + ':' + IntToStr(s) + '.' + IntToStr(ms)); end.",
       0, "13:45:30.250\n"},
      {"impossible time", "var t: TDateTime; begin t := EncodeTime(24, 0, 0, 0); end.", -32759, ""},
      {"texts", "var d: TDateTime; begin d := EncodeDate(2026, 3, 4) + EncodeTime(9, 5, 7, 0);"
                " WriteLn(DateToStr(d) + '|' + TimeToStr(d) + '|' + DateTimeToStr(d) + '|' + DateTimeToStr(EncodeDate(2026, 3, 4))); end.",
       0, "2026/03/04|9:05:07|2026/03/04 9:05:07|2026/03/04\n"},
      {"reading texts", "begin WriteLn(FloatToStr(StrToDate('2001/12/31')) + ' ' + FloatToStr(StrToDateTime('1899/12/31 12:00'))); end.", 0,
       "37256 1.5\n"},
      {"unreadable date with a default", "begin WriteLn(FloatToStr(StrToDateDef('no date', 7)) + FloatToStr(StrToTimeDef('25:00', 8))); end.",
       0, "78\n"},
      {"unreadable date", "var d: TDateTime; begin d := StrToDate('2001/13/01'); end.", -32759, ""},
      {"string list",
       "var l: StringList; begin l := StringList.Create; WriteLn(IntToStr(l.Count)); WriteLn(IntToStr(l.Add('a')) + IntToStr(l.Add('b')));"
       " WriteLn('[' + l.GetItem(5) + ']' + l.GetItem(1)); l.Delete(5); l.SetItem(0, 'z'); WriteLn(IntToStr(l.Count) + l.GetItem(0));"
       " l.Clear; WriteLn(IntToStr(l.Count)); end.",
       0, "0\n01\n[]b\n2z\n0\n"},
      {"string list after Destroy", "var l: StringList; i: Integer; begin l := StringList.Create; l.Destroy; i := l.Count; end.",
       -32767, ""},
      {"string list never created", "var l: StringList; i: Integer; begin i := l.Count; end.", -32767, ""},
  });
}

TEST(ScriptLibraries, StringListsLeftOverAreReleasedAtCleanup) {
  TestHost host;
  ASSERT_EQ(host.Run("var a, b: StringList; begin a := StringList.Create; b := StringList.Create; b.Add('x'); end."), 0);
  EXPECT_EQ(host.Engine.Resources.size(), 2u);
  host.Engine.Cleanup();
  EXPECT_TRUE(host.Engine.Resources.empty());
}

}  // namespace
}  // namespace qz::script

namespace qz::script {
namespace {

// ---- Names, members and calls in their corners -------------------------------------------

TEST(ScriptNames, FunctionNamesWithListsSelfAndInherited) {
  const std::string head = kClasses;
  RunAll({
      {"a parameterless function's name is its result inside it",
       "var n: Integer;\nfunction F: Integer; var x: Integer; begin n := n + 1; F := 3; x := F; if n < 2 then x := x + F();"
       " Result := x; end;\nbegin n := 0; WriteLn(IntToStr(F()) + ' ' + IntToStr(n)); end.",
       0, "6 2\n"},
      {"private field unqualified inside a method, not after Self and a period",
       (head + "type TPeek = class(TBase) public function Peek: Integer; end;\n"
               "function TPeek.Peek: Integer; begin Result := Self.FSecret; end;\n"
               "var p: TPeek; begin p := TPeek.Create; WriteLn(IntToStr(p.Peek)); end.")
           .c_str(),
       3, ""},
      {"with a record and an object: the record has the field",
       (head + "type TR = record Name: string; end; var r: TR; o: TMine;"
               " begin o := TMine.Create; with r, o do Size := 4; with r, o do Name := 'rec';"
               " WriteLn(r.Name + ' ' + o.Name + ' ' + IntToStr(o.Size)); end.")
           .c_str(),
       0, "rec base 8\n"},
      {"reading a property without a read side",
       "type T = class private F: Integer; public property W: Integer write F; end; var obj: T; i: Integer;"
       " begin obj := T.Create; obj.W := 1; i := obj.W; end.",
       1, ""},
      {"inherited with a var parameter",
       "type A = class public procedure M(var x: Integer); virtual; end; B = class(A) public procedure M(var x: Integer); override; end;\n"
       "procedure A.M(var x: Integer); begin x := 1; end;\nprocedure B.M(var x: Integer); begin inherited; end;\n"
       "var obj: B; i: Integer; begin obj := B.Create; obj.M(i); end.",
       22, ""},
      {"inherited by name",
       "type A = class public function M: string; virtual; end; B = class(A) public function M: string; override; end;\n"
       "function A.M: string; begin Result := 'a'; end;\nfunction B.M: string; begin Result := inherited M + 'b'; end;\n"
       "var obj: B; begin obj := B.Create; WriteLn(obj.M); end.",
       0, "ab\n"},
      {"a failing constructor returns nothing and the error stands",
       "type T = class public constructor Make; end;\nconstructor T.Make; var i: Integer; begin i := 0; i := 1 div i; end;\n"
       "var obj: T; begin obj := T.Make; end.",
       -32765, ""},
      {"procedure pointers",
       "type TF = function(x: Integer): Integer; var f: TF;\nfunction Twice(x: Integer): Integer; begin Result := 2 * x; end;\n"
       "begin f := @Twice; WriteLn(IntToStr(f^(21))); end.",
       0, "42\n"},
  });
}

TEST(ScriptNames, HandlerSuccessClearsAnEarlierErrorAndUnitsRunInTheirEngine) {
  TestHost host;
  host.Engine.OnUses = [](void*, TScPasScript* e, const std::string&) {
    RegisterStdLib(e, false);
    e->AddFunction([](TScPasScript*, void*, TProcedure*, TVariableList*, TScVariant*) { return 0; }, "procedure Ok", nullptr);
    return 0;
  };
  host.Engine.SetText("begin Ok; end.");
  host.Engine.RunError(&host.Engine, 14);
  ASSERT_EQ(host.Engine.GetErrorCode(), 14);
  host.Engine.RunScript();  // a run starts clean; the handler's 0 would clear it as well
  EXPECT_EQ(host.Engine.GetErrorCode(), 0);

  auto* unit = new TScPasScript;
  unit->SetText("unit U; var Counter: Integer; procedure Bump(by: Integer); begin Counter := Counter + by; end; end.");
  ASSERT_EQ(unit->GetErrorCode(), 0);
  TestHost user;
  user.Engine.SetText("begin Bump(2); Bump(3); WriteLn(IntToStr(Counter)); end.");
  ASSERT_EQ(user.Engine.GetErrorCode(), 0);
  ASSERT_TRUE(user.Engine.Attach(unit));
  user.Engine.RunScript();
  EXPECT_EQ(user.Engine.GetErrorCode(), 0) << user.Engine.GetErrorString();
  EXPECT_EQ(user.Output, "5\n");
  EXPECT_EQ(GetInteger(unit->GetVariable("counter")), 5);
}


// The globals of numbers, bit for bit (a real's printed digits may hide a
// last bit): name, kind and the bytes its kind keeps.
std::string NumberBitsOfGlobals(const TScPasScript& engine) {
  std::string out;
  for (const TSCNamedVariable& slot : engine.Variables) {
    const TScVariant* v = slot.Value;
    if (!v || !v->VType) continue;
    const int kind = v->VType->Kind;
    const std::size_t size = kind == vkSingle || kind == vkLongInt ? 4
                             : kind == vkReal || kind == vkDouble || kind == vkComp ? 8
                             : kind == vkExtended ? 10
                             : 0;
    if (size == 0) continue;
    out += slot.Name + ":" + std::to_string(kind) + "=";
    const auto* bytes = reinterpret_cast<const unsigned char*>(&v->N);
    for (std::size_t i = 0; i < size; ++i) {
      out += "0123456789abcdef"[bytes[i] >> 4];
      out += "0123456789abcdef"[bytes[i] & 15];
    }
    out += ' ';
  }
  return out;
}

// Expressions of plain variables are compiled when first met; the compiled
// evaluation must give what walking the tokens gives, errors and their
// positions included. Each program runs both ways.
TEST(ScriptCompiledExpressions, GiveWhatTheTokenWalkGives) {
  const char* programs[] = {
      // a block followed by a name without a semicolon: the walk runs on into the name as part of the
      // same statement (a while's and a for's body, in a function, a for's block)
      "var j, n: Integer; go: Boolean; begin n := 0; j := 3; go := True; while go do if j > 0 then begin"
      " j := j - 1; go := j >= 0; end v 7; else n := n + 3; WriteLn(IntToStr(n)); end.",
      "var n: Integer; function G(k: Integer): Integer; var j: Integer; go: Boolean; begin j := k; go := True;"
      " Result := 0; while go do if j > 0 then begin j := j - 1; Result := Result + j; end v 7;"
      " Result := Result + 1; end; begin n := G(3) + G(4); WriteLn(IntToStr(n)); end.",
      "var i, n: Integer; begin n := 0; for i := 1 to 3 do begin n := n + i; end v; WriteLn(IntToStr(n)); end.",
      // a for whose body is one bound element assignment, run as a list of steps: Integer and Boolean
      // elements, downto, then a division by zero, an index out of range, a name after the assignment
      "var i, n: Integer; a: array of Integer; q: array of Boolean; begin SetArrayLength(a, 5); SetArrayLength(q, 5);"
      " for i := 0 to 4 do a[i] := i * 3 mod 4; for i := 4 downto 0 do q[i] := a[i] > 1; n := 0;"
      " for i := 0 to 4 do if q[i] then n := n + a[i]; WriteLn(IntToStr(n));"
      " for i := 0 to 6 do a[i mod 5] := a[i mod 5] + 10 div (4 - i); WriteLn(IntToStr(a[0])); end.",
      "var i: Integer; a: array of Integer; begin SetArrayLength(a, 5); for i := 0 to 7 do a[i] := i * 2;"
      " WriteLn(IntToStr(a[4])); end.",
      "var i: Integer; a: array of Integer; begin SetArrayLength(a, 5); for i := 0 to 3 do a[i] := i v;"
      " WriteLn(IntToStr(a[2])); end.",
      // an append's term that is a call followed by another bracket: calc ends the operand at the bracket
      "var i: Integer; s: string; begin s := 'x'; for i := 2 to 4 do s := s + Chr(97 + i mod 7)(97 + i mod 7);"
      " WriteLn(s); end.",
      // widths wrap at the left operand, literals take the destination's type
      "var b: Byte; w: Word; s: SmallInt; t: ShortInt; c: Cardinal; i: Integer;"
      "begin b := 250; w := 65530; s := 32760; t := 120; c := 5; i := 0;"
      " for i := 1 to 12 do b := b + 1; for i := 1 to 12 do w := w + i; for i := 1 to 12 do s := s + i;"
      " for i := 1 to 12 do t := t + 2; for i := 1 to 3 do c := c - 7;"
      " WriteLn(IntToStr(b) + ' ' + IntToStr(w) + ' ' + IntToStr(s) + ' ' + IntToStr(t) + ' ' + IntToStr(c)); end.",
      // reals of every width, integers turned real by '/', brackets
      "var x: Double; f: Single; e: Extended; i, n: Integer;"
      "begin x := 0; f := 0; e := 0; n := 3;"
      " for i := 1 to 9 do x := x + i / 7 + (n - i) * 0.1; for i := 1 to 9 do f := f + 1 / 3;"
      " for i := 1 to 9 do e := (e + i) / (n / 2) - -1.25; x := x + (n / 4) * 2;"
      " WriteLn(FloatToStr(x) + ' ' + FloatToStr(f) + ' ' + FloatToStr(e)); end.",
      // booleans, comparisons and bit operators
      "var p, q: Boolean; i, n: Integer;"
      "begin p := False; q := True; n := 0;"
      " for i := 1 to 9 do p := not p and q or (i > 5); for i := 1 to 9 do q := (i mod 2 = 0) = q;"
      " for i := 1 to 9 do n := n + (i shl 3) - (i shr 1) + (i and 6) - (i or 1) + (i xor 3) + -i div 2;"
      " if p then n := n + 1000; if q then n := n + 2000; WriteLn(IntToStr(n)); end.",
      // var parameters (references), locals of recursive calls, globals
      "var g: Integer;"
      "procedure Add(var t: Integer; k: Integer); var j: Integer; begin for j := 1 to k do t := t + j * g; end;"
      "function Deep(k: Integer): Integer; var h: Integer; begin h := k * 3 + g;"
      " if k > 0 then h := h + Deep(k - 1); Result := h; end;"
      "var n: Integer; begin g := 2; n := 0; Add(n, 5); Add(n, 3); WriteLn(IntToStr(n) + ' ' + IntToStr(Deep(5))); end.",
      // literals on the left take their own width; a product; the loop's own variable
      "var b: Byte; i, n, m: Integer;"
      "begin b := 100; n := 1; m := 1; for i := 1 to 5 do b := 200 + b; for i := 1 to 7 do n := 3 - n;"
      " for i := 1 to 6 do m := i * m; for i := 2 to 4 do n := n * i;"
      " WriteLn(IntToStr(b) + ' ' + IntToStr(n) + ' ' + IntToStr(m)); end.",
      // appends in one-statement loops: globals, locals, var parameters, empty and quoted texts
      "var s: string; i: Integer;"
      "procedure App(var t: string; k: Integer); var j: Integer; u: string;"
      " begin u := '<'; for j := 1 to k do u := u + 'ab'; for j := 1 to k do t := t + u; end;"
      "begin s := ''; for i := 1 to 5 do s := s + 'x'; for i := 1 to 3 do s := s + '';"
      " for i := 1 to 2 do s := s + 'it''s'; for i := 1 to 2 do s := s + 'p' + 'q'; App(s, 2); App(s, 1);"
      " WriteLn(s); end.",
      // an append past the text limit, the loop's variable assigned in the body
      "var s, k: string; i: Integer; begin k := '';"
      " for i := 1 to 1000 do k := k + '0123456789abcdef';"
      " for i := 1 to 2000 do s := s + '0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef';"
      " for i := 1 to 100 do s := s + s; end.",
      "var s: string; i: Integer; begin for i := 1 to 20000 do s := s + '"
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"
      "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef';"
      " WriteLn('not reached'); end.",
      "var i, n: Integer; begin n := 0; for i := 1 to 3 do i := i + 1; end.",
      // integers of every width in long expressions, while conditions
      "var c: Cardinal; w: Word; s: SmallInt; k: ShortInt; b: Byte; i, n: Integer;"
      "begin c := 2000000000; c := c + c; w := 65000; s := -300; k := 100; b := 7; n := 0; i := 0;"
      " while (i < 20) and (n <> -1) do begin if c > 3000000000 then n := n + 1; c := c + 100000000 * 3 - 7;"
      " w := w + 400 * 2 - 1; s := s * 3 - 1 mod 5; k := k + 50 - 3 * 2; b := b * 37 + 11 xor 5;"
      " n := n + c div 7 mod 1000 + w mod 13 - s mod 7 + k - b div 3 + -k shl 2; i := i + 1; end;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(c) + ' ' + IntToStr(w) + ' ' + IntToStr(s) + ' ' + IntToStr(k) + ' '"
      " + IntToStr(b)); end.",
      // reals of every width and Comp in repeat loops, mixed comparisons
      "var f: Single; d: Double; e: Extended; m: Comp; i: Integer; p: Boolean;"
      "begin f := 0.1; d := 0.1; e := 0.1; m := 3; i := 0;"
      " repeat f := f * 1.1 + d / 3 - i; d := d * 1.1 + f / 3; e := e * 1.1 + i / 7 - -0.5; m := m * 3 + i / 2;"
      " p := (f < d) xor (e >= m) or (i = 3) and not (d > 2); if p then i := i + 1; i := i + 1;"
      " until (i > 30) or (e > 1000000);"
      " WriteLn(FloatToStr(f) + ' ' + FloatToStr(d) + ' ' + FloatToStr(e) + ' ' + FloatToStr(m)); end.",
      // the lowest Integer
      "var i, j: Integer; begin i := -2147483648; j := i div -1; WriteLn(IntToStr(i) + ' ' + IntToStr(j) + ' '"
      " + IntToStr(-i - 1) + ' ' + IntToStr(i - 1)); end.",
      // appends of variables, characters, calls, selectors and literals, term by term
      "type TR = record S: string; C: Char; end;"
      "var s, t: string; c: Char; a: array of string; r: TR; i: Integer; g: string;"
      "function F(k: Integer): string; begin g := g + '.'; Result := IntToStr(k) + g; end;"
      "procedure P(var u: string; const v: string; w: Char); begin u := u + v + w + u + 'z'; end;"
      "begin s := ''; t := 'ab'; c := 'q'; SetArrayLength(a, 3); a[1] := 'A1'; r.S := 'rs'; r.C := '!';"
      " for i := 1 to 3 do s := s + t + c + 'x' + #65 + 'y'#13'z' + F(i) + a[i mod 3] + r.S + r.C + s + (t + t);"
      " P(s, t, c); s := s + Copy(t, 2, 1) + c + c; s := s + s; WriteLn(s); WriteLn(g); end.",
      // terms that are no text, and errors inside a term, after calls with effects
      "var s, g: string; i: Integer; function F: string; begin g := g + 'f'; WriteLn(g); Result := 'r'; end;"
      "begin s := 'a'; s := s + F + i + F; end.",
      "var s: string; i: Integer; begin s := 'a'; s := s + 5; end.",
      "var s: string; i: Integer; begin s := 'a'; i := 3; s := s + (i); end.",
      "var s: string; x: Double; begin s := 'a'; s := s + 'b' + x + 'c'; end.",
      "var s: string; begin s := 'a'; s := s + 'b' + Undefined + 'c'; end.",
      "var s: string; begin s := 'a'; s := s + 'b' + Copy('xyz', 1) + 'c'; end.",
      "var s: string; a: array of string; begin SetArrayLength(a, 2); s := s + a[5] + 'c'; end.",
      "var s, t: string; i: Integer; begin t := 'x'; for i := 1 to 30 do t := t + t; s := s + t + t; end.",
      // run-time errors: division by zero and kinds that do not meet
      "var i, n: Integer; begin n := 0; for i := 3 downto 0 do n := n + 12 div i; end.",
      "var i, n: Integer; x: Double; begin x := 1; for i := 1 to 3 do n := n + x; end.",
      "var i: Integer; p: Boolean; begin for i := 1 to 3 do p := i + p; end.",
      "var i: Integer; x: Double; begin for i := 0 to 2 do x := 1 / i; end.",
      "var i, n: Integer; begin n := 5; i := 3; while i >= 0 do begin n := n + 7 mod i * 2; i := i - 1; end; end.",
      "var i: Integer; x: Double; begin i := 3; repeat x := x + 2 / i; i := i - 1; until i < -1; end.",
      // record fields and array elements read and assigned in loops: kinds, groups in the index,
      // an element as index, var parameters, locals, arrays of records, nested selectors, with
      "type TP = record X: Integer; Y: Double; B: Byte; F: Boolean; end; TQ = record P: TP; N: Integer; end;"
      "var r: TP; o: TQ; a: array of Integer; d: array of Double; q: array of TP; i, n: Integer;"
      "procedure Bump(var p: TP; var v: array of Integer; k: Integer); var j: Integer; t: TP;"
      " begin for j := 1 to k do begin p.X := p.X + j * 2; v[j mod 3] := v[j mod 3] - p.X; t.X := t.X + p.X;"
      " end; p.B := p.B + t.X; end;"
      "begin SetArrayLength(a, 5); SetArrayLength(d, 4); SetArrayLength(q, 3); r.Y := 0.5; n := 0;"
      " for i := 1 to 40 do begin r.X := r.X + i mod 7; r.Y := r.Y * 1.5 - r.X / 4; r.B := r.B * 3 + i;"
      " r.F := (r.X > 20) xor r.F; a[(i + 1) mod 5] := a[i mod 5] * 2 - (a[(i * 3) mod 5] + i) mod 11;"
      " d[i mod 4] := d[(i + 2) mod 4] / 2 + r.Y; a[a[0] mod 5 * 0 + 1] := a[1] + 1; o.N := o.N + r.B;"
      " o.P.X := o.P.X + i; q[i mod 3].X := q[i mod 3].X + i; with r do X := X + 1; end;"
      " i := 0; while i < 10 do begin Bump(r, a, i); n := n + r.X mod 1000 + a[i mod 5] mod 100; i := i + 1; end;"
      " repeat r.X := r.X - 1; a[4] := a[4] + 1; until r.X < 0; if r.F then n := n + 1000;"
      " WriteLn(IntToStr(r.X) + ' ' + FloatToStr(r.Y) + ' ' + IntToStr(r.B) + ' '"
      " + IntToStr(a[0]) + ' ' + IntToStr(a[1]) + ' ' + IntToStr(a[2]) + ' ' + IntToStr(a[3]) + ' ' + IntToStr(a[4])"
      " + ' ' + FloatToStr(d[1]) + ' ' + FloatToStr(d[2]) + ' ' + IntToStr(o.N) + ' ' + IntToStr(o.P.X) + ' '"
      " + IntToStr(q[2].X) + ' ' + IntToStr(n)); end.",
      // run-time errors in selectors: indexes out of range, of the wrong kind, dividing by zero;
      // a field of a const parameter; a field that is no number
      "var a: array of Integer; i: Integer; begin SetArrayLength(a, 3); for i := 0 to 5 do a[i] := a[i] + 1; end.",
      "var a: array of Integer; i: Integer; begin SetArrayLength(a, 3); for i := 0 to 5 do a[0] := a[i - 2]; end.",
      "var a: array of Integer; i: Integer; begin SetArrayLength(a, 3); for i := 0 to 5 do a[-1 + i * 0] := 1; end.",
      "var a: array of Integer; x: Double; begin SetArrayLength(a, 3); x := 1; a[x] := 2; end.",
      "var a: array of Integer; i: Integer; begin SetArrayLength(a, 3); for i := 0 to 2 do a[1] := a[3 div (2 - i)]; end.",
      "var a: array of Integer; i: Integer; begin SetArrayLength(a, 3); for i := 0 to 2 do a[3 div (2 - i)] := 1; end.",
      "var a: array of Integer; p: Boolean; begin SetArrayLength(a, 3); a[p] := 1; end.",
      "type TP = record X: Integer; end; procedure P(const r: TP); var i: Integer;"
      " begin for i := 1 to 3 do r.X := r.X + 1; end; var r: TP; begin P(r); end.",
      "type TP = record X: Integer; S: string; end; var r: TP; i: Integer;"
      " begin for i := 1 to 3 do r.X := r.X + r.S; end.",
      "type TP = record X: Integer; end; var r: TP; i: Integer; begin for i := 1 to 3 do r.Z := r.X + 1; end.",
      // script functions called in expressions: effects on variables read before and after the call,
      // results of every kind, several arguments, recursion, Exit
      "var n, g, i: Integer; x: Double; b: Byte; p: Boolean;"
      "function F(k: Integer): Integer; begin g := g + 1; n := n * 2; Result := k mod 7 + g; end;"
      "function H(a: Integer; y: Double; c: Byte): Double; begin if a > 3 then Exit; Result := a * y + c; end;"
      "function Fib(k: Integer): Integer; begin Result := k; if k >= 2 then Result := Fib(k - 1) + Fib(k - 2); end;"
      "function ByteOf(k: Byte): Byte; begin Result := k * 100; end;"
      "function Odd2(k: Integer): Boolean; begin Result := k mod 2 = 1; end;"
      "begin n := 1; g := 0; x := 0; for i := 1 to 6 do n := n + F(i); for i := 1 to 6 do n := F(i) - n mod 1000;"
      " for i := 1 to 6 do x := x / 2 + H(i, i / 3, i * 50); for i := 1 to 5 do b := ByteOf(i + b) + 7;"
      " i := 0; while Odd2(i + 1) xor (i > 9) do i := i + 2; n := n + Fib(15);"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(g) + ' ' + FloatToStr(x) + ' ' + IntToStr(b) + ' ' + IntToStr(i)); end.",
      // errors in an argument, in the body, after the call, and recursion without end
      "var n, i: Integer; function F(k: Integer): Integer; begin Result := k; end;"
      "begin for i := 2 downto 0 do n := n + F(6 div i); end.",
      "var n, i: Integer; function F(k: Integer): Integer; begin Result := 6 div k; end;"
      "begin for i := 2 downto 0 do n := n + F(i); end.",
      "var n, i: Integer; function F(k: Integer): Integer; begin Result := k; end;"
      "begin for i := 2 downto 0 do n := n + F(i) div i; WriteLn(IntToStr(n)); end.",
      "var n: Integer; s: string; function F(k: Integer): Integer; begin Result := k; end;"
      "begin n := F(2) + s; end.",
      // statements: if chains, dangling else, empty statements, skipped parts holding blocks and ifs,
      // while and repeat nested in each other
      "var i, n, m: Integer; p: Boolean; begin i := 0; n := 0; m := 0; p := True;"
      " while i < 30 do begin if i mod 3 = 0 then n := n + 1 else if i mod 3 = 1 then begin m := m + i; ; end"
      " else begin if p then n := n - 1; p := not p end; ; i := i + 1 end;"
      " repeat if n > 0 then if m > 100 then m := m - 7 else n := n - 1; i := i - 1 until i <= 0;"
      " if n < 0 then else n := n + 1; if p then begin while m > 0 do begin m := m - 50; if m < 10 then begin"
      " n := n + 1; end; end end else repeat m := m + 1 until m > 5;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(m) + ' ' + IntToStr(i)); end.",
      // loops holding break and continue, for, case, try, with and calls
      "type TR = record X: Integer; end; var r: TR; i, j, n: Integer; s: string;"
      "begin n := 0; i := 0; s := '';"
      " while i < 10 do begin for j := 1 to 5 do begin if j = 3 then continue; if j = i then break; n := n + j; end;"
      " case i mod 3 of 0: n := n + 100; 1: n := n - 1; else n := n * 2; end;"
      " try n := n div (i - 4); except n := n + 5; end; with r do X := X + i; s := s + IntToStr(n) + ',';"
      " i := i + 1; end; repeat i := i - 1; if i = 5 then break; until i < 0;"
      " while True do begin i := i + 1; if i > 8 then break; end;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(r.X) + ' ' + IntToStr(i) + ' ' + s); end.",
      // loops in functions: Exit, recursion, locals and var parameters, a function in a condition
      "var g: Integer; function G2(k: Integer): Integer; var j: Integer; begin Result := 0; j := k;"
      " while j > 0 do begin if j = 7 then Exit; Result := Result + j; j := j - 1; end; end;"
      "procedure Down(var t: Integer); begin repeat t := t - 3; if t < 0 then t := 0 until t < 10; end;"
      "function Odd3(k: Integer): Boolean; begin Result := k mod 3 = 1; end;"
      "var i, n: Integer; begin n := 0; i := 0; repeat n := n + G2(i); i := i + 1 until i > 12;"
      " Down(n); while not Odd3(n) do n := n + 1; if Odd3(n) and (n > 0) then g := n * 2 else g := -1;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(g)); end.",
      // statements that go wrong: no semicolon, errors in conditions, a condition of another kind,
      // an undefined name, the loop variable of a for assigned in a while, a missing do
      "var i: Integer; begin i := 0; while i < 3 do begin i := i + 1 i := i + 2; end; end.",
      "var i: Integer; begin i := 1; if i > 0 then i := 2 i := 3; WriteLn(IntToStr(i)); end.",
      "var i: Integer; s: string; begin while i < s do i := i + 1; end.",
      "var i: Integer; begin i := 3; repeat i := i - 1 until 6 div i = 0; end.",
      "var i: Integer; begin i := 5; while 12 div (i - 2) > 1 do i := i - 1; end.",
      "var i: Integer; begin i := 1; if i + 1 then i := 2; end.",
      "var i: Integer; begin i := 1; while i do i := 2; end.",
      "var i: Integer; begin i := 1; if i > 0 then j := 2; end.",
      "var i: Integer; x: Double; begin while i < 3 do begin i := i + 1; i := i + x; end; end.",
      "var i, j: Integer; begin for i := 1 to 3 do begin j := 0; while j < 2 do begin j := j + 1; i := 5; end; end; end.",
      "var i: Integer; begin while i < 3 i := i + 1; end.",
      "var i: Integer; begin i := 0; repeat i := i + 1; if i > 2 then i := 9 else until i > 5; end.",
      "var i: Integer; begin i := 0; begin i := i + 1; end else i := 2; end.",
      // appends of IntToStr and Copy: indexes and counts out of the text, in blocks and one-statement loops;
      // arguments the integers do not take, errors inside them, a variable named like the function
      "var s, t: string; c: Char; i, k: Integer; begin t := 'abcdef'; c := 'z'; s := '';"
      " for i := -2 to 9 do s := s + Copy(t, i, 3) + '|' + Copy(t, 2, i - 3) + IntToStr(i * 1000 - 7) + c;"
      " k := 0; while k < 3 do begin s := s + IntToStr(-k) + t + Copy(s, k, 1); k := k + 1; end; WriteLn(s); end.",
      "var s: string; i: Integer; begin for i := 2 downto 0 do s := s + IntToStr(6 div i); end.",
      "var s: string; i: Integer; b: Byte; begin b := 250; for i := 1 to 3 do s := s + IntToStr(b + i) + Copy(s, b, 2);"
      " WriteLn(s); end.",
      "var s: string; i: Integer; x: Double; begin for i := 1 to 3 do s := s + Copy(s, 1, 2) + IntToStr(x); end.",
      "var s: string; i: Integer; p: Boolean; begin for i := 1 to 3 do s := s + IntToStr(i > 1); end.",
      "var s, Copy: string; i: Integer; begin Copy := 'c'; for i := 1 to 3 do s := s + Copy; WriteLn(s); end.",
      // calls in Integer and Boolean expressions: the function changing the variables read before and
      // after it, results of both kinds, a result of the other kind than the destination
      "var n, g, i: Integer; p: Boolean; function F(k: Integer): Integer; begin g := g + 1; n := n * 2; Result := k * 3 - g; end;"
      "function B(k: Integer): Boolean; begin n := n + 1; Result := k mod 3 = 0; end;"
      "begin n := 1; g := 0; for i := 1 to 6 do n := n + F(i) - g; i := 0; while B(i) or (i < 5) do i := i + 1;"
      " for i := 1 to 4 do p := B(i) xor p; for i := 1 to 3 do n := F(i + n) * 2 + n - i;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(g) + ' ' + IntToStr(i)); if p then n := B(2); end.",
      "var n, i: Integer; p: Boolean; function F(k: Integer): Integer; begin n := n + 1; Result := k; end;"
      "begin for i := 1 to 3 do p := F(i) and p; end.",
      // calls of every kind in expressions: globals changed by the call and read before and after it,
      // several arguments of several kinds, real, boolean and Byte results, exit and Exit(value), a
      // function with a var section, one calling itself, narrow destinations, a literal typed by them
      "var g, n, i: Integer; x: Double; p: Boolean; b: Byte; w: Word;"
      "function F(k: Integer): Integer; begin g := g * 2 + k; Result := g mod 97 - k; end;"
      "function R(k: Integer; y: Double; q: Boolean; c: Byte): Double; begin if q then Result := y / k + c else"
      " Result := -y; x := x + 1; end;"
      "function Over(k: Integer; lim: Integer): Boolean; begin g := g + 1; Result := k * 2 > lim; end;"
      "function E(k: Integer): Integer; begin Result := 7; if k mod 3 = 0 then exit; Result := k; if k > 4 then"
      " Exit(k * 10); Result := Result + 1; end;"
      "function V(k: Integer): Integer; var j: Integer; begin j := k; while j > 1 do j := j div 2; Result := j + k; end;"
      "function S(k: Integer): Integer; begin if k <= 0 then Result := 0 else Result := k + S(k - 1); end;"
      "function Wide(k: Integer): Byte; begin Result := k * 100; end;"
      "begin g := 1; n := 0; x := 0.5; p := False; b := 200; w := 65000;"
      " for i := 1 to 9 do n := g + F(i) * 3 - g + n;"
      " for i := 1 to 6 do x := x * 0.5 + R(i, x + i, i mod 2 = 0, b) - x;"
      " for i := 1 to 6 do p := Over(i, g mod 9) xor p or (g > 40);"
      " for i := 1 to 8 do n := n + E(i) - V(i) + S(i mod 5) * 2;"
      " for i := 1 to 5 do b := b + Wide(i) + 7; for i := 1 to 5 do w := 600 + w + Wide(i);"
      " for i := 1 to 3 do n := S(n mod 20 + i);"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(g) + ' ' + FloatToStr(x) + ' ' + IntToStr(b) + ' ' + IntToStr(w));"
      " if p then WriteLn('p'); end.",
      // errors inside the called function and after it: a division by zero in the function, in
      // its argument, and in the expression after the call ran (the call's output shows it ran
      // once); a result of another kind than the destination; a later operand that is a string
      "var n, i: Integer; function F(k: Integer): Integer; begin WriteLn(IntToStr(k)); Result := 12 div (k - 3); end;"
      "begin n := 0; for i := 1 to 5 do n := n + F(i); end.",
      "var n, i: Integer; function F(k: Integer): Integer; begin WriteLn(IntToStr(k)); Result := k; end;"
      "begin n := 0; for i := 3 downto 0 do n := n + F(12 div i); end.",
      "var n, i: Integer; function F(k: Integer): Integer; begin WriteLn(IntToStr(k)); Result := k - 2; end;"
      "begin n := 0; for i := 1 to 5 do n := n + 6 div F(i); end.",
      "var n, i: Integer; function F(k: Integer): Integer; begin WriteLn(IntToStr(k)); Result := k - 2; end;"
      "begin n := 0; for i := 1 to 5 do n := n + i div F(i) mod 4; end.",
      "var n, i: Integer; function F(k: Integer): Double; begin WriteLn(IntToStr(k)); Result := k / 2; end;"
      "begin n := 0; for i := 1 to 5 do n := n + F(i); end.",
      "var n, i: Integer; s: string; function F(k: Integer): Integer; begin WriteLn(IntToStr(k)); Result := k; end;"
      "begin n := 0; s := 'a'; for i := 1 to 3 do n := F(i) + s; end.",
      "var n, i: Integer; function F(k: Integer): Integer; begin WriteLn(IntToStr(k)); Result := k;"
      " if k = 3 then Result := Undefined; end; begin for i := 1 to 5 do n := F(i) * 2 + n; end.",
      "var i: Integer; x: Double; function F(k: Integer; y: Double): Double; begin Result := y / (k - 2); end;"
      "begin for i := 1 to 4 do x := x + F(i, 1.5) * 2; end.",
      // the result set through the function's name and through Exit(value), then read as Result
      "var i, n: Integer; function F(k: Integer): Integer; begin F := k * 2; if k > 3 then Result := Result + 1;"
      " if k = 5 then Exit(Result * 10); end; begin n := 0; for i := 1 to 6 do n := n + F(i); WriteLn(IntToStr(n)); end.",
      "var s: string; i: Integer; function IntToStr(k: Integer): string; begin Result := '<' + Chr(48 + k) + '>'; end;"
      "begin for i := 1 to 3 do s := s + IntToStr(i); WriteLn(s); end.",
      // while and repeat loops from their second pass on: every operator and comparison, prefixes,
      // deep brackets, booleans, the lowest Integer, loops nested in loops and ifs
      "var i, j, n, m, k: Integer; p, q: Boolean; begin i := 0; n := 7; m := -2147483648; p := True; q := False;"
      " while (i < 40) and not False or q and (i <> 77) do begin j := 0;"
      "  repeat n := n + (i * 37 - j) div 3 mod 11 - -j + (i and 12) - (j or 5) + (i xor j) + (j - 1) div -1;"
      "   m := m - 1 + (((((i + 1) * 2 - 3) * 4 + 5) * 6 - 7) mod 13); j := j + 1;"
      "   if (j >= 3) xor p then k := k + 1 else if (j <= 1) or (i = 5) then k := k - 2;"
      "   p := (n > m) = (j < 2); q := p and (n <> 0) xor (i > 20);"
      "  until (j > i mod 5) or (j = 4); i := i + 1; end;"
      " WriteLn(IntToStr(i) + ' ' + IntToStr(n) + ' ' + IntToStr(m) + ' ' + IntToStr(k)); end.",
      // a call in the loop changing what the loop reads (a global, a var parameter), a recursive
      // function whose loop calls itself, a loop on a var parameter, with inside and around a loop
      "type TR = record X: Integer; end; var g, i, n: Integer; r: TR;"
      "procedure Bump(var t: Integer); begin t := t + 2; g := g + 1; end;"
      "function Rec(k: Integer): Integer; var j: Integer; begin Result := 0; j := 0;"
      " while j < k do begin Result := Result + j; if j = 2 then Result := Result + Rec(k - 1); j := j + 1; end; end;"
      "procedure Up(var t: Integer); begin while t < 50 do t := t + 3; repeat t := t - 7 until t < 20; end;"
      "begin i := 0; n := 0; g := 0; while i < 20 do begin n := n + i + g; if i mod 4 = 0 then Bump(i); i := i + 1; end;"
      " Up(n); Up(g); i := 0; while i < 5 do begin with r do X := X + i; n := n + r.X; i := i + 1; end;"
      " with r do begin i := 0; while i < 4 do begin X := X * 2; i := i + 1; end; end;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(g) + ' ' + IntToStr(Rec(5)) + ' ' + IntToStr(r.X)); end.",
      // errors from a bound loop: a division by zero in an assignment and in a condition, the text
      // limit, a const parameter assigned, a kind that does not meet after the first pass
      "var i, n: Integer; begin i := 5; n := 0; while i > -3 do begin n := n + 100 div i; i := i - 1; end; end.",
      "var i, n: Integer; begin i := 5; n := 0; repeat i := i - 1; n := n + 1; until 10 mod i = 3; end.",
      "procedure P(const k: Integer); var i: Integer; begin i := 0; while i < 3 do begin i := i + 1; k := k + i; end; end;"
      "var v: Integer; begin v := 2; P(v); end.",
      "var i: Integer; b: Byte; x: Double; begin i := 0; while i < 600 do begin b := b + i; i := i + 1; x := x + b;"
      " end; WriteLn(IntToStr(b) + ' ' + FloatToStr(x)); end.",
      // a for whose body is one assignment to a record field or an array element: nested fields,
      // fields of array elements, var parameters, a boolean field, a call in the expression, with
      "type TP = record X: Integer; B: Boolean; end; TQ = record P: TP; end;"
      "var r: TP; q: TQ; a: array of Integer; ra: array of TP; i: Integer;"
      "procedure Inc2(var t: TP; k: Integer); var j: Integer; begin for j := 1 to k do t.X := t.X + j * 2; end;"
      "begin SetArrayLength(a, 4); SetArrayLength(ra, 2); for i := 1 to 30 do r.X := r.X + i mod 3;"
      " for i := 1 to 9 do r.B := (r.X > 20 + i) xor r.B; for i := 1 to 20 do a[i mod 4] := a[(i + 1) mod 4] + i;"
      " for i := 1 to 5 do q.P.X := q.P.X + i; for i := 1 to 6 do ra[i mod 2].X := ra[i mod 2].X + i;"
      " Inc2(r, 4); Inc2(ra[1], 3); with r do for i := 1 to 3 do X := X + 1;"
      " for i := 8 to 12 do r.X := r.X + Length(IntToStr(i));"
      " WriteLn(IntToStr(r.X) + ' ' + IntToStr(a[0]) + ' ' + IntToStr(a[3]) + ' ' + IntToStr(q.P.X) + ' '"
      " + IntToStr(ra[0].X) + ' ' + IntToStr(ra[1].X)); if r.B then WriteLn('b'); end.",
      // appends of one string or character variable in loops: the source changed between passes,
      // the text appended to itself, a var parameter, and the text limit reached by a bound append
      "var s, t: string; c: Char; i: Integer; procedure Add(var u: string; k: Integer); var j: Integer;"
      " begin j := 0; while j < k do begin u := u + c; j := j + 1; end; end;"
      "begin t := 'ab'; c := 'x'; i := 0; while i < 8 do begin s := s + c; s := s + t; if i = 3 then t := t + t;"
      " c := Chr(97 + i); i := i + 1; end; for i := 1 to 3 do s := s + s; for i := 1 to 4 do s := s + c;"
      " Add(s, 3); Add(t, 2); WriteLn(s + ' ' + t); end.",
      "var s, t: string; i: Integer; begin t := 'x'; for i := 1 to 22 do t := t + t; i := 0;"
      " repeat s := s + t; i := i + 1; until i > 9; end.",
      // passes of bound assignments run in place: one failing in the middle of a pass, one that
      // is no integer between them, a call changing what the next one reads
      "var i, n, m: Integer; begin i := 4; n := 0; m := 0;"
      " repeat n := n + i; m := m + 60 div i; i := i - 1; n := n - m; until i < -2; end.",
      "var i, n: Integer; x: Double; procedure P; begin n := n * 2; end; begin i := 0; n := 1;"
      " while i < 6 do begin n := n + i * 3; x := x + n / 2; i := i + 1; if i = 3 then P; n := n - 1; end;"
      " WriteLn(IntToStr(n) + ' ' + FloatToStr(x)); end.",
      // Integer array elements in bound loops: read and assigned, an element as index, the array
      // resized by a call, a var parameter, other element kinds, and the errors: an index out of
      // range read and written after a few passes, a division by zero in an index, a const array
      "var a, b: array of Integer; w: array of Byte; i, n: Integer; procedure Grow(k: Integer); begin SetArrayLength(a, k); end;"
      "procedure Sum(var v: array of Integer; k: Integer); var j: Integer; begin j := 0;"
      " while j < k do begin v[j mod 3] := v[(j + 1) mod 3] + j * 2; n := n + v[v[0] mod 3 * 0 + 1]; j := j + 1; end; end;"
      "begin SetArrayLength(a, 4); SetArrayLength(b, 3); SetArrayLength(w, 2); i := 0; n := 0;"
      " while i < 30 do begin a[i mod 4] := a[(i + 3) mod 4] + i mod 7; w[i mod 2] := w[i mod 2] + 90;"
      " n := n + a[a[i mod 4] mod 4] - a[-i mod 4 + 3]; if i = 12 then Grow(9); if i > 12 then a[i mod 9] := a[i mod 9] + 1; i := i + 1; end;"
      " repeat a[i mod 9] := a[i mod 9] - n mod 5; i := i - 1 until (i < 3) or (a[i mod 9] < 0); Sum(b, 7);"
      " for i := 0 to 8 do n := n + a[i] * (i + 1); for i := 1 to 5 do b[i mod 3] := b[i mod 3] + a[i];"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(b[0]) + ' ' + IntToStr(b[2]) + ' ' + IntToStr(w[1]) + ' ' + IntToStr(i)); end.",
      "var a: array of Integer; i, n: Integer; begin SetArrayLength(a, 4); i := 0;"
      " while i < 9 do begin n := n + a[i]; a[i mod 4] := n + i; i := i + 1; end; end.",
      "var a: array of Integer; i: Integer; begin SetArrayLength(a, 4); i := 0;"
      " repeat a[i] := a[i mod 4] + i; i := i + 1 until i > 9; end.",
      "var a: array of Integer; i: Integer; begin SetArrayLength(a, 4); i := 4;"
      " repeat a[12 div i] := a[i mod 4] + i; i := i - 1 until i < -1; end.",
      // calls bound in loops: globals the callee changes read before and after the call, several
      // arguments of both kinds, Boolean results, calls in conditions, a parameter and a global
      // assigned in the callee, a callee that leaves Result alone, one call site's frame used by
      // another call of the same function in between
      "var gl, h, i, n, m: Integer; p: Boolean;"
      "function G(k: Integer): Integer; begin gl := gl + k; Result := gl * 2 - h; end;"
      "function Mix(a, b: Integer; q: Boolean): Integer; begin a := a * 3; Result := a - b; if q then Result := 0; end;"
      "function Odd3(k: Integer; q: Boolean): Boolean; begin Result := (k mod 3 = 1) xor q; h := h + 1; end;"
      "function Nothing(k: Integer): Integer; begin h := h + k; end;"
      "function Sum2(a, b: Integer): Integer; begin Result := a + b; end;"
      "function Z(): Integer; begin gl := gl + 5; Result := gl; end;"
      "begin gl := 1; h := 0; n := 0; m := 0; p := False; i := 0;"
      " while i < 5 do begin n := gl + Z(); m := m + n; i := i + 1; end; i := 0;"
      " while i < 12 do begin n := gl + G(i) - gl; m := m + Sum2(i, Sum2(i, 1)) + Nothing(i); i := i + 1; end;"
      " i := 0; repeat p := Odd3(i, p) and (i > 2); if Odd3(i + 1, not p) then m := m - 1; i := i + 1;"
      " until not (Sum2(i, 0) < 9); i := 0; while Sum2(i, h) < 40 do begin n := n - Mix(i, n, i > 20) + Sum2(n, 1); i := i + 1; end;"
      " for i := 1 to 7 do n := n + G(i) * 3 - Sum2(gl, h); for i := 1 to 5 do h := h + Sum2(i, i);"
      " WriteLn(IntToStr(gl) + ' ' + IntToStr(h) + ' ' + IntToStr(n) + ' ' + IntToStr(m) + ' ' + IntToStr(i)); end.",
      // bound calls and errors: a division by zero in an argument, in the callee, and after the call in
      // the caller's expression, all after a few passes
      "var i, n: Integer; function F(k: Integer): Integer; begin Result := k mod 5; end;"
      "begin i := 4; n := 0; while i > -3 do begin n := n + F(12 div i); i := i - 1; end; end.",
      "var i, n: Integer; function F(k: Integer): Integer; begin Result := 12 div k; end;"
      "begin i := 4; n := 0; repeat n := n + F(i); i := i - 1; until i < -3; end.",
      "var i, n: Integer; function F(k: Integer): Integer; begin n := n + 1; Result := k + 2; end;"
      "begin i := 4; n := 0; while i > -5 do begin n := n + 60 div F(i); i := i - 1; end; end.",
      "var a: array of Integer; i, n: Integer; function F(k: Integer): Integer; begin n := n + 1; Result := k; end;"
      "begin SetArrayLength(a, 3); i := 0; n := 0; while i < 6 do begin a[i] := F(i) + n; i := i + 1; end; end.",
      // long sums of elements and of operands on both sides of symmetric operators in bound loops
      "var a: array of Integer; i, n, m: Integer; p: Boolean; begin SetArrayLength(a, 7); i := 0; n := 1; m := 0;"
      " while i < 9 do begin a[i mod 7] := i * 3 - 4; n := (a[0] + a[1] + a[2] + a[3] + a[4] + a[5] + a[6] + a[0] + a[1] + a[2] + a[3] + a[4] + a[5] + a[6]) + (a[0] + a[1] + a[2] + a[3] + a[4] + a[5] + a[6] + a[0] + a[1] + a[2] + a[3] + a[4] + a[5] + a[6]) + (a[0] + a[1] + a[2] + a[3] + a[4] + a[5] + a[6] + a[0] + a[1] + a[2] + a[3] + a[4] + a[5] + a[6]) - n; i := i + 1; end;"
      " repeat m := m + n * (i mod 5) - (n and i) + (n xor (i or 6)) + n div 7 * 2; p := (n > i) and (3 < i) or (m = i);"
      " if 2 >= i then m := m - 1; if p <> (i <= 4) then m := m + 100; i := i - 1 until (n <> i) and (0 > i);"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(m)); end.",
      "procedure P(const v: array of Integer); var i: Integer; begin i := 0; while i < 3 do begin i := i + 1;"
      " v[i] := v[i] + 1; end; end; var a: array of Integer; begin SetArrayLength(a, 5); P(a); end.",
      // real arithmetic in bound loops: Single, Double, Real and Extended mixed, literals taking the
      // destination's kind (a Single's 0.1 is not a Double's), integers made Extended by '/' and by a
      // real right side, brackets with and without '/', negations, Integer operators inside, Comp
      // read, reals compared in while, repeat and if conditions (with and, or, xor)
      "var x, x2, x3, h: Double; f, f2, f3, g: Single; e, e2, e3, k: Extended; r, r2: Real; c: Comp; i, n: Integer;"
      " p: Boolean;"
      "begin x := 0.1; f := 0.3; e := 1.7; r := 2.5; c := 7; i := 0; n := 5; p := True;"
      " while (x < 1000.5) and (i <> 77) do begin x := x * 1.37 + f / 3 - i * 0.1; f := f * 1.1 + 0.1;"
      " e := e / 3 + x * f - -e; r := r + e / 7 - c / 3; i := i + 1; if (f >= e) xor p then n := n + 1; end;"
      " x2 := x; f2 := f; e2 := e;"
      " repeat f2 := f2 - 0.25 * i; e2 := (e2 - f2) / (1.3 + i); x2 := -(x2 / 7) + (i / 2) * 3 - (n div 2) / (i + 1) + 0.7;"
      " i := i - 1 until (f2 < -3.3) or (i < -40) or (e2 = x2);"
      " for i := 1 to 50 do e3 := e3 * 1.01 + i / 3; for i := 1 to 50 do f3 := f3 / 1.3 + (i - 7) / 9 + e3 * 0.1;"
      " for i := 1 to 60 do x3 := -x3 * 0.9 + (i + 0.3) * (f3 - e3); for i := 1 to 30 do r2 := (i * 3 - 1) mod 7 * 0.1 + r2 / i;"
      " for i := 1 to 30 do g := i; for i := 1 to 30 do h := f; for i := 1 to 30 do k := 0.1; for i := 1 to 9 do h := h - i / 3;"
      " for i := 1 to 20 do x2 := x2 + c * 2.1 - (c - i) / 3; for i := 1 to 9 do f2 := 2 * (f2 + x3) / (e3 - i) - i;"
      " for i := 1 to 9 do g := g * 0.7 + x2 * 0.1; for i := 1 to 30 do k := k + (h / 3) * 1.1;"
      " WriteLn(FloatToStr(x) + ' ' + FloatToStr(f) + ' ' + FloatToStr(e) + ' ' + FloatToStr(r) + ' ' + IntToStr(i)"
      " + ' ' + IntToStr(n) + ' ' + FloatToStr(x2 + x3 + h) + ' ' + FloatToStr(f2 + f3 + g) + ' ' + FloatToStr(e2 + e3 + k)); end.",
      // real record fields read, overflow to infinity and NaN compared (unordered values compare
      // equal), a loop whose real condition's variables are changed by a call, a var parameter and a
      // recursive function each pass
      "type TP = record X: Double; S: Single; end; var p: TP; x, y, z, w: Double; e: Extended; i, n: Integer;"
      "procedure Third(var t: Double); begin t := t / 3; e := e + 0.1; end;"
      "function Walk(k: Integer; a: Double): Double; var j: Integer; b: Double; begin b := a; j := 0;"
      " while (b < 50.5) and (j < 9) do begin b := b * 1.3 + k / 4; if k > 0 then b := b + Walk(k - 1, b / 8); j := j + 1; end;"
      " Result := b; end;"
      "begin p.X := 1.1; p.S := 0.1; x := 3; y := 0; e := 0; i := 0; n := 0;"
      " while i < 40 do begin x := x * 1e30 + p.X; y := x - x; if x = y then n := n + 1; if y <> y then n := n + 10;"
      " if x > 1e300 then n := n + 100; i := i + 1; end;"
      " z := 1; i := 0; while z < 1000 do begin z := z * 3.7 + p.S; if i mod 3 = 0 then Third(z); i := i + 1; end;"
      " i := 0; repeat e := e + z / 900; if i = 2 then p.X := e; w := w + p.X * 0.3; i := i + 1 until e > 100;"
      " WriteLn(FloatToStr(x) + ' ' + FloatToStr(z) + ' ' + FloatToStr(e) + ' ' + FloatToStr(w) + ' '"
      " + FloatToStr(Walk(3, 0.7)) + ' ' + IntToStr(n)); end.",
      // a Double result stored into a Single is rounded twice: 1 + 2^-24 + 2^-60 becomes the
      // Double 1 + 2^-24, a tie the Single rounds to even (1, where the Extended would give 1 + 2^-23)
      "var d: Double; e: Extended; f, g: Single; i: Integer;"
      " begin d := 1; e := 1 / 16777216; e := e + e / 68719476736; for i := 1 to 3 do f := d + e;"
      " for i := 1 to 3 do g := e + d; WriteLn(FloatToStr(f - 1) + ' ' + FloatToStr(g - 1)); end.",
      // division by zero inside bound real loops: a real '/', a div inside a real expression, a
      // condition's '/'
      "var x: Double; i: Integer; begin x := 0; i := 4; while i > -3 do begin x := x + 10 / i; i := i - 1; end; end.",
      "var x: Extended; i: Integer; begin x := 0; i := 3; repeat x := x * 0.5 + 7 div i * 0.5; i := i - 1; until i < -2; end.",
      "var x: Single; i: Integer; begin x := 1; i := 5; while 2.5 / i > x - 9 do begin x := x + 0.5; i := i - 1; end; end.",
      "var x, y: Double; i: Integer; begin x := 1; y := 3; for i := 1 to 9 do x := x + i / (y - i); end.",
      // a division by zero inside brackets fails at the bracket's own closing token: in an assignment,
      // nested brackets, an element target, a call's argument, if and while conditions, a real
      // expression, a loop's bound and a repeat's condition
      "var i, z: Integer; begin i := 7; z := 0; i := (i div z) and 3; end.",
      "var i, z: Integer; begin i := 7; z := 0; i := 1 + ((i mod z) * 2) - 5; end.",
      "var a: array[0..3] of Integer; i, z: Integer; begin i := 7; z := 0; a[(i div z)] := 1; end.",
      "var a: array[0..3] of Integer; i, z: Integer; begin i := 7; z := 0; a[1] := a[(i div z) + 1] + 2; end.",
      "var i, z, n: Integer; function F(k: Integer): Integer; begin Result := k; end;"
      " begin i := 7; z := 0; n := F((i div z) and 3) + 1; end.",
      "var i, z: Integer; begin i := 7; z := 0; if (i div z) > 2 then i := 1; end.",
      "var i, z: Integer; begin i := 7; z := 0; while (i mod z) < 9 do i := i + 1; end.",
      "var x: Double; i, z: Integer; begin i := 7; z := 0; x := 2.5 * (i / z) + 1; end.",
      "var i, z, n: Integer; begin i := 3; z := 0; n := 0; while i > -2 do begin n := n + (12 div i) * 2; i := i - 1; end; end.",
      "var i, z, n: Integer; begin i := 3; z := 0; n := 0; repeat i := i - 1; n := n + 1 until (n div i) > 5; end.",
      "var i, z, n: Integer; begin i := 7; z := 0; n := 0; for i := 1 to (i div z) do n := n + 1; end.",
      // a for whose body is a field or element assignment failing at a later pass: an element past
      // the array's end, a division by zero
      "var a: array of Integer; i: Integer; begin SetArrayLength(a, 4); for i := 0 to 6 do a[i] := a[i mod 4] + i; end.",
      "type TR = record X, Y: Integer; end; var r: TR; i: Integer; begin r.X := 1;"
      " for i := 3 downto -1 do r.X := r.X + 12 div i; end.",
      // a repeat whose block assigns record fields and elements in place, then fails in its condition
      "type TR = record X, Y: Integer; end; var r: TR; a: array of Integer; i: Integer;"
      " begin SetArrayLength(a, 4); i := 3; repeat r.X := r.X + i; a[i mod 4] := r.X - a[(i + 1) mod 4]; r.Y := r.Y + a[i mod 4];"
      " i := i - 1; until r.Y div i > 40; end.",
      // a for whose body is a begin block: integers, reals, elements and fields bound from the second
      // pass, nested loops and blocks, a call changing a global the block reads, a division by zero
      // at a later pass, an element past the end, the loop variable assigned in the block
      "type TR = record X, Y: Integer; end; var r: TR; a: array of Integer; i, j, n: Integer; x: Double;"
      " function G(k: Integer): Integer; begin n := n + 1; Result := k * 2; end;"
      " begin SetArrayLength(a, 5); n := 0; x := 0; for i := 1 to 9 do begin n := n + i mod 4; x := x * 0.5 + i / 3;"
      " a[i mod 5] := a[i mod 5] + n; r.X := r.X + a[(i + 2) mod 5]; end;"
      " for i := 3 downto 0 do begin for j := 0 to i do begin r.Y := r.Y + G(j) - n; if j = 2 then begin n := n - 1; end; end;"
      " n := n + r.Y mod 7; end; WriteLn(IntToStr(n) + ' ' + IntToStr(r.X) + ' ' + IntToStr(r.Y) + ' ' + FloatToStr(x)); end.",
      "var i, n: Integer; begin n := 0; for i := 3 downto -1 do begin n := n + 1; n := n + 12 div i; end; end.",
      "var a: array of Integer; i, n: Integer; begin SetArrayLength(a, 4); n := 0;"
      " for i := 0 to 6 do begin n := n + i; a[i] := n; end; end.",
      "var i, n: Integer; begin n := 0; for i := 1 to 5 do begin n := n + 1; if n = 3 then i := 9; end; end.",
      // a for whose body is an if, a while or a repeat: bound from the second pass, else parts, a
      // division by zero at a later pass, a statement after the body without a semicolon
      "var i, j, n: Integer; x: Double; begin n := 0; x := 1; for i := 1 to 12 do if (i mod 3 = 0) and (i mod 5 <> 0)"
      " then n := n + 1 else if i mod 4 = 0 then begin n := n + 2; x := x / 2; end else x := x + i;"
      " for i := 1 to 4 do while n > i do n := n - 3; for i := 0 to 3 do repeat n := n + i; j := j + 1; until j mod 3 = 0;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(j) + ' ' + FloatToStr(x)); end.",
      "var i, n: Integer; begin n := 0; for i := 3 downto -1 do if i < 5 then n := n + 12 div i; end.",
      "var i, n: Integer; begin n := 0; for i := 1 to 3 do if i > 1 then n := n + 1 n := n + 5; WriteLn(IntToStr(n)); end.",
      "var i, n: Integer; begin n := 0; for i := 1 to 3 do while n < i do n := n + 1 WriteLn(IntToStr(n)); end.",
      // parts of if not taken that hold ifs of their own (a dangling else, else-if chains, a block)
      "var i, n: Integer; begin n := 0; for i := 1 to 8 do if i mod 2 = 0 then if i mod 4 = 0 then n := n + 1"
      " else n := n + 10 else if i > 5 then n := n + 100 else if i > 2 then n := n + 1000;"
      " while n > 0 do if n mod 3 = 0 then n := n - 7 else if n mod 3 = 1 then begin n := n - 1; end else n := n - 2;"
      " i := 0; repeat if i < 3 then if i = 1 then n := n + 5 else n := n - 1; i := i + 1; until i > 6;"
      " WriteLn(IntToStr(n)); end.",
      // functions with a var section called from compiled expressions: their locals start at zero on
      // every call, recursion, a real local, exit from a for over a local, a local named as a routine
      "var i, n: Integer; x: Double;"
      " function Acc(k: Integer): Integer; var t, u: Integer; b: Boolean; begin t := t + k; b := not b;"
      " if b then u := 1; Result := t * 10 + u; for u := 1 to k do if u = 3 then exit; end;"
      " function R(k: Integer): Integer; var h: Integer; begin h := h + k; if k > 0 then h := h + R(k - 1); Result := h; end;"
      " function D(a, b: Double): Double; var dx: Double; begin dx := dx + a - b; Result := dx * dx; end;"
      " begin n := 0; x := 0; for i := 1 to 6 do begin n := n + Acc(i) + R(i mod 4); x := x + D(i, 2); end;"
      " WriteLn(IntToStr(n) + ' ' + FloatToStr(x)); end.",
      // a function's loop bound once and kept from call to call, a global it reads changed between
      // calls, the function called inside its own argument
      "var i, n, g: Integer; function W(a: Integer): Integer; var t: Integer; begin while a > 0 do begin"
      " t := t + a mod 3 + g; a := a - 1; end; Result := t; end;"
      " begin n := 0; g := 0; for i := 1 to 8 do begin g := i mod 3; n := n + W(i); end; n := n + W(W(2) + 1);"
      " WriteLn(IntToStr(n)); end.",
      "var n: Integer; function G(k: Integer): Integer; var H: Integer; begin Result := k + H; end;"
      " procedure H; begin end; begin n := 0; n := n + G(1) + G(2); end.",
      // loops of a function bound from their first pass when kept from the call before: a while over
      // the frame's locals at each depth of a recursion and through two call sites, a repeat, a global
      // they read changed between calls, a loop without a pass, a division by zero in a later call's loop
      "var i, n, g: Integer; function W(a, d: Integer): Integer; var t: Integer; begin while a > 0 do begin"
      " t := t + a mod 3 + g; a := a - 1; end; if d > 0 then t := t + W(t mod 5 + d, d - 1); Result := t; end;"
      " function V(u: Integer): Integer; begin Result := g; repeat u := u - 1; Result := Result * 2 + u; until u <= 0;"
      " end;"
      " begin n := 0; g := 0; for i := 1 to 9 do begin g := i mod 4; n := n + W(i mod 6, i mod 4) - W(0, 1); end;"
      " for i := 1 to 6 do begin g := i mod 3; n := n + W(i, 0) + V(i mod 4); end; g := 5; n := n + W(3, 2);"
      " for i := 1 to 5 do n := n - V(i); WriteLn(IntToStr(n)); end.",
      "var i, n, g: Integer; function W(a: Integer): Integer; var t: Integer; begin while a > 0 do begin"
      " t := t + 12 div g; a := a - 1; end; Result := t; end;"
      " begin n := 0; for i := 3 downto -1 do begin g := i; n := n + W(2); end; end.",
      // library functions in a recursive function's body, read at every depth; a local taking a
      // library function's name in another function
      "var n: Integer; t: string; function R(k: Integer): Integer; begin if k > 0 then begin"
      " Result := Trunc(Sqrt(k * 9)) - Length(t) + k; Result := Result + R(k - 1); end else Result := Pos('c', t); end;"
      " function S(k: Integer): Integer; var Length: Integer; begin Length := k; Result := Length * 2; end;"
      " begin t := 'abcd'; n := R(12) + R(3) + S(4); WriteLn(IntToStr(n)); end.",
      // a procedure's loop over its var parameter, kept from the call before through the same call
      // site, the parameter standing for another depth's local at each call
      "var n: Integer; procedure P(var x: Integer; k: Integer); begin while k > 0 do begin x := x + k; k := k - 1;"
      " end; end;"
      " procedure Q(d: Integer); var t: Integer; begin P(t, d + 2); if d > 0 then Q(d - 1); n := n * 3 + t; end;"
      " begin n := 0; Q(4); Q(2); WriteLn(IntToStr(n)); end.",
      // procedures called as statements: value parameters of several kinds, locals, exit, recursion
      // (a call while its frame is in use), a division by zero at a later pass, in for bodies and blocks
      "var i, n: Integer; x: Double;"
      " procedure Add(k: Integer; y: Double); var t: Integer; begin t := t + k; n := n + t mod 3; x := x + y / 2;"
      " if k = 4 then exit; n := n + 1; end;"
      " procedure Down(k: Integer); begin n := n + k; if k > 0 then Down(k - 1); end;"
      " procedure Cut(k: Integer); begin n := n + 12 div k; end;"
      " begin n := 0; x := 0; for i := 1 to 6 do Add(i, i * 0.5); for i := 1 to 3 do begin Down(i); Add(i + 1, 1); end;"
      " WriteLn(IntToStr(n) + ' ' + FloatToStr(x)); for i := 3 downto -1 do Cut(i); end.",
      // a for whose body is a procedure statement of the main program, run from its site's code from
      // the second pass on: a var parameter and a global, a real parameter from an Integer, a local
      // loop in the procedure, a recursion at a later pass
      "var i, n: Integer; x: Double; procedure Bump(var v: Integer; k: Integer); begin v := v + k mod 5; end;"
      " procedure Mix(k: Integer; y: Double); var j: Integer; begin j := k; while j > 0 do begin n := n + j mod 3;"
      " j := j - 2; end; x := x + y; end;"
      " procedure R(k: Integer); begin n := n + 1; if k > 0 then R(k - 1); end;"
      " begin n := 0; x := 0; for i := 1 to 9 do Bump(n, i); for i := 6 downto -2 do Mix(i, i * 2);"
      " for i := 1 to 4 do R(i div 3 * 100); WriteLn(IntToStr(n) + ' ' + FloatToStr(x)); end.",
      "var i, n: Integer; x: Double; procedure Bump(var v: Integer; k: Integer); begin v := v + k mod 5; end;"
      " begin n := 0; x := 0; for i := 1 to 5 do Bump(n, i); for i := 1 to 5 do Bump(x, i); end.",
      // the same with an argument that divides by zero at a later pass, a name after the statement, and
      // a var parameter given the for's own variable
      "var i, n: Integer; procedure Add(k: Integer); begin n := n + k; end;"
      " procedure Bump(var v: Integer; k: Integer); begin v := v + k; end;"
      " begin n := 0; for i := 2 to 5 do Add(n mod 7); for i := 3 downto -1 do Add(12 div i); end.",
      "var i, n: Integer; procedure Add(k: Integer); begin n := n + k; end;"
      " begin n := 0; for i := 1 to 4 do Add(i) v; WriteLn(IntToStr(n)); end.",
      "var i, n: Integer; procedure Bump(var v: Integer; k: Integer); begin v := v + k; end;"
      " begin n := 0; for i := 1 to 4 do Bump(n, i); for i := 1 to 4 do Bump(i, 1); WriteLn(IntToStr(n)); end.",
      // var parameters: Integer and Double variables, a global and a local passed on, an element and a
      // field (the token way), recursion passing its own var parameter on
      "type TR = record X: Integer; end; var i, n: Integer; x: Double; a: array of Integer; r: TR;"
      " procedure Bump(var v: Integer; k: Integer); begin v := v + k mod 5; end;"
      " procedure Half(var y: Double; var c: Integer); begin y := y / 2 + c; c := c + 1; end;"
      " procedure Twice(var v: Integer); var t: Integer; begin t := v; Bump(v, t); Bump(t, 1); n := n + t; end;"
      " procedure Hanoi(k: Integer; var c: Integer); begin if k > 0 then begin Hanoi(k - 1, c); c := c + 1;"
      " Hanoi(k - 1, c); end; end;"
      " begin n := 0; x := 1; SetArrayLength(a, 2); for i := 1 to 7 do Bump(n, i); for i := 1 to 3 do begin Half(x, n);"
      " Twice(n); Bump(a[1], i); Bump(r.X, n); end; Hanoi(5, n);"
      " WriteLn(IntToStr(n) + ' ' + FloatToStr(x) + ' ' + IntToStr(a[1]) + ' ' + IntToStr(r.X)); end.",
      // arguments of real and other number parameters stored from their unboxed values: literals
      // typed by the parameter (0.1 + 0.2 differs as Double and as Extended), '/', library functions,
      // Single, Byte and Boolean parameters, a prefix left to calc, a recursion passing a real on
      "var i: Integer; x, y, z: Double; f: Single; b: Byte; p: Boolean;"
      " function Id(a: Double): Double; begin Result := a; end;"
      " function H(a: Double; s: Single; w: Byte; q: Boolean): Double; begin Result := a + s + w; if q then"
      " Result := -Result; end;"
      " function R(k: Integer; a: Double): Double; begin if k > 0 then Result := R(k - 1, a / 3 + 0.1) + a"
      " else Result := a; end;"
      " begin x := 0; f := 0.5; b := 250; p := True;"
      " for i := 1 to 9 do x := x + H(0.1 + 0.2, 0.1 + i / 7, b + i, i mod 3 = 0);"
      " y := R(6, 0.1 + 0.2) + H(Sqrt(i) * f, Trunc(i / 4), 200 + 100, not p); z := Id(0.1 + 0.2);"
      " WriteLn(FloatToStr(x) + ' ' + FloatToStr(y) + ' ' + FloatToStr(z)); end.",
      // a division by zero in a real argument at a later pass, a text given to a real parameter
      "var i: Integer; x: Double; function H(a: Double): Double; begin Result := a * 2; end;"
      " begin x := 0; for i := 3 downto -1 do x := x + H(12 div i + 0.5); end.",
      "var x: Double; s: string; function H(a: Double): Double; begin Result := a * 2; end;"
      " begin s := 'a'; x := H(1.5); x := x + H(s); end.",
      // a var parameter given the loop's variable, a variable of another type, an expression
      "var i, n: Integer; b: Byte; procedure Bump(var v: Integer; k: Integer); begin v := v + k; end;"
      " begin n := 0; Bump(n, 2); for i := 1 to 3 do Bump(i, 1); end.",
      "var n: Integer; b: Byte; procedure Bump(var v: Integer; k: Integer); begin v := v + k; end;"
      " begin n := 0; Bump(n, 2); Bump(b, 1); end.",
      "var n: Integer; procedure Bump(var v: Integer; k: Integer); begin v := v + k; end;"
      " begin n := 0; Bump(n, 2); Bump(n + 1, 1); end.",
      // an argument of another kind, a procedure name taken by a local, a call without a semicolon after it
      "var n: Integer; s: string; procedure P(k: Integer); begin n := n + k; end;"
      " begin n := 0; P(2); P(n + 1); s := 'a'; P(s); end.",
      "var n: Integer; procedure P(k: Integer); begin n := n + k; end;"
      " procedure Q; var P: Integer; begin P := 3; n := n + P; end; begin n := 0; P(1); Q; WriteLn(IntToStr(n)); end.",
      "var i, n: Integer; procedure P(k: Integer); begin n := n + k; end; begin for i := 1 to 3 do P(i) n := 0; end.",
      // case statements: label lists, else parts, arms that are blocks, ifs holding a block and nested
      // cases (their skip announced as a run line), empty statements; in for, while and repeat loops and
      // in a function
      "var i, j, n: Integer; x: Double;"
      " function K(m: Integer): Integer; begin Result := 0; while m > 0 do begin case m mod 3 of 0: Result := Result + 1;"
      " 1, 2: begin Result := Result - m; m := m - 1; end; end; m := m - 1; end; end;"
      " begin n := 0; x := 0; for i := 1 to 12 do case i mod 5 of 0, 3: n := n + 1; 1: begin n := n - i; x := x + i / 4; end;"
      " 2: if n > 3 then begin n := n * 2; end else n := n + 7; 4: case n mod 2 of 0: ; 1: n := n + 100 end; end;"
      " j := 0; while j < 6 do begin case j of 4: n := n + K(j); 5: x := x * 2 else n := n - 1; end; j := j + 1; end;"
      " repeat case n mod 4 of 0: n := n + 3; 1: n := n - 5; end; j := j - 1; until j < 0;"
      " WriteLn(IntToStr(n) + ' ' + FloatToStr(x)); end.",
      // a selector of another kind (Byte, Char, a call, a real bracket), labels that are no literal
      "var b: Byte; c: Char; i, n: Integer; function F(k: Integer): Integer; begin n := n + 1; Result := k mod 3; end;"
      " begin n := 0; b := 250; c := 'b'; for i := 1 to 9 do begin b := b + 1; case b of 251: n := n + 1; 0, 1: n := n + 10; end;"
      " case c of 'a': n := n - 1; 'b': n := n + 2; end; case F(i) of 0: n := n * 2; 1: n := n - 3; end;"
      " case i - 5 of -1: n := n + 7; 0: n := n + 9; end; end; WriteLn(IntToStr(n) + ' ' + IntToStr(b)); end.",
      // a division by zero in an arm at a later pass, and in the selector
      "var i, n: Integer; begin n := 0; for i := 3 downto -1 do case i mod 2 of 1: n := n + 1; 0: n := n + 12 div i; end; end.",
      "var i, n: Integer; begin n := 0; for i := 3 downto -1 do case 12 div i of 4: n := n + 1; 6: n := n - 1; end; end.",
      // an else part not followed by end, a statement after a case arm without a semicolon
      "var i, n: Integer; begin n := 0; for i := 1 to 3 do case i of 1: n := n + 1 else n := n + 2 n := 0 end; end.",
      "var i, n: Integer; begin n := 0; for i := 1 to 3 do case i of 1: n := n + 1 n := 5; 2: n := 0; end; end.",
      // functions of the standard library inside expressions: Length, Pos, Ord(StrGet()), Trunc, Round, Abs, Sqrt
      "var s, t: string; c: Char; b: Byte; i, n, k: Integer; x: Double; e: Extended;"
      " begin s := 'abcdefg'; t := 'de'; c := 'q'; n := 0; x := 0; e := 0; b := 0;"
      " for i := 1 to 20 do n := n + Length(s) * 3 - Pos(t, s) + Pos('g', s) + Pos('', s) + Pos('zz', s);"
      " for i := 1 to 7 do n := n + Ord(StrGet(s, i)) - (Ord(StrGet(s, 8 - i)) mod 5);"
      " while Length(t) < 9 do t := t + 'xy'; k := Pos('yx', t) + Length(t);"
      " for i := -9 to 9 do begin x := x + Sqrt(Abs(i) + 0.5) * 0.25 + Trunc(i / 4) - Round(i / 4 + 0.5);"
      " e := e + Abs(i - 2.5) / 3 + Sqrt(i * i) + Sqrt(i * i + 2); b := b + Length(s) * 40; end;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(k) + ' ' + IntToStr(b) + ' ' + FloatToStr(x) + ' ' + FloatToStr(e)); end.",
      // the square root of a negative number, an index of another width, texts of one character
      "var s: string; w: Word; c: Cardinal; i, n: Integer; x: Double; begin s := 'xyz'; w := 2; c := 3; n := 0;"
      " x := Sqrt(-4.0) + 1; for i := 1 to 3 do n := n + Ord(StrGet(s, w)) * 100 + Ord(StrGet(s, c)) + Length('q');"
      " WriteLn(IntToStr(n) + ' ' + FloatToStr(x)); end.",
      // an index past the text at a later pass, in a bracket, and below it
      "var s: string; i, n: Integer; begin s := 'abcd'; n := 0; for i := 1 to 9 do n := n + (Ord(StrGet(s, i)) - 96) * 2; end.",
      "var s: string; i, n: Integer; begin s := 'abcd'; n := 0; for i := 3 downto -1 do n := n + Ord(StrGet(s, i + 1)); end.",
      // a real index, a Char where a text stands, a constant given to StrGet's var parameter
      "var s: string; n: Integer; x: Double; begin s := 'abcd'; x := 2; n := Ord(StrGet(s, x)); end.",
      "var c: Char; n: Integer; begin c := 'a'; n := Length(c) + 1; n := n + Pos(c, 'bca'); WriteLn(IntToStr(n)); end.",
      "const K = 'abc'; var n: Integer; begin n := Length(K) + 1; n := n + Ord(StrGet(K, 2)); WriteLn(IntToStr(n)); end.",
      // Trunc and Round past the Integers at a later pass, of a boolean, and of no number
      "var i, n: Integer; x: Double; begin x := 1; n := 0; for i := 1 to 40 do begin x := x * 3; n := n + Trunc(x) mod 7; end; end.",
      "var i, n: Integer; x: Double; begin x := -1; n := 0; for i := 1 to 40 do begin x := x * 3; n := Round(x / 2) + n mod 9; end; end.",
      "var n: Integer; p: Boolean; begin p := True; n := Trunc(p) + 1; end.",
      "var n: Integer; s: string; begin s := '2'; n := 1 + Trunc(s); end.",
      "var n: Integer; x: Double; begin x := 0; x := Sqrt(x - 1) * 0; n := Trunc(x); end.",
      // characters of StrGet compared with one-character literals and with each other, codes past 127
      "var s: string; i, n: Integer; p: Boolean; begin s := 'abcab' + Chr(200) + Chr(65); n := 0; p := False;"
      " for i := 1 to 7 do begin if StrGet(s, i) = 'b' then n := n + 1; if 'b' < StrGet(s, i) then n := n + 10;"
      " if StrGet(s, i) >= 'z' then n := n + 100; if StrGet(s, i) <> StrGet(s, 8 - i) then n := n + 1000;"
      " p := p xor (StrGet(s, i) <= 'A') or ('a' = 'a'); end; if (StrGet(s, 2) > 'a') and ('x' > 'y') then n := -n;"
      " WriteLn(IntToStr(n)); end.",
      // an index past the text in a comparison, a literal of two characters, a character joined to another
      "var s: string; i, n: Integer; begin s := 'abc'; n := 0; for i := 1 to 5 do if StrGet(s, i) = 'c' then n := n + 1; end.",
      "var s: string; n: Integer; begin s := 'abc'; n := 0; if StrGet(s, 1) = 'ab' then n := 1; end.",
      "var s: string; t: string; begin s := 'abc'; t := ''; if StrGet(s, 1) + 'b' = 'ab' then t := 'y'; WriteLn(t); end.",
      // the library's functions as steps of bound loops: while, repeat and a for with an if body, texts that
      // grow in the loop, Pos of variables and literals, Trunc and Round of Integers, of Abs and of Sqrt
      "var s, t: string; i, n, k: Integer; p: Boolean; begin s := 'abcdefgh'; t := 'ef'; n := 0; k := 0; i := 0;"
      " while i < 8 do begin i := i + 1; if Ord(StrGet(s, i)) mod 2 = 0 then n := n + Length(s) - Pos(t, s)"
      " else n := n + Pos('h', s) * Trunc(Abs(i - 5)) + Round(Sqrt(i * 7)) - Pos(s, t) + Pos('', s) + Pos(t, 'xxefyy');"
      " if StrGet(s, i) = 'c' then k := k + Trunc(Sqrt(i)) else k := k - Round(-i * 3);"
      " if StrGet(s, i) < StrGet(s, 9 - i) then k := k + 100; s := s + t; end;"
      " repeat k := k + Length(t) * 2 + Ord(StrGet(t, Length(t))); t := t + s; until Length(t) > 200;"
      " for i := 1 to Length(t) do if Ord(StrGet(t, i)) = 101 then n := n + 1 else n := n + Ord(StrGet(t, i)) mod 3;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(k) + ' ' + s); end.",
      // at a later pass of a bound loop: an index past the text, Abs of the lowest Integer, Sqrt of a
      // negative number, Round past the Integers
      "var s: string; i, n: Integer; begin s := 'abc'; n := 0; i := 0; while i < 5 do begin i := i + 1;"
      " n := n + Ord(StrGet(s, i)); end; end.",
      "var s: string; i, n: Integer; begin s := 'abc'; n := 0; i := 4; repeat i := i - 1;"
      " if StrGet(s, i) = 'a' then n := n + 1; until i < -3; end.",
      "var i, n: Integer; begin n := 0; i := 2147483645; while i <> 5 do begin n := n + Trunc(Abs(i)) mod 7;"
      " i := i + 1; end; end.",
      "var i, n: Integer; begin n := 0; i := 3; while i > -3 do begin n := n + Trunc(Sqrt(i)); i := i - 1; end; end.",
      "var i, n: Integer; begin n := 0; i := 0; while i < 5 do begin n := n + Round(Abs(i * 1000000000)) mod 5;"
      " i := i + 1; end; end.",
      // what does not bind: a Char where a text stands, a constant given to StrGet's var parameter
      "var c: Char; i, n: Integer; begin c := 'a'; n := 0; i := 0; while i < 3 do begin i := i + 1;"
      " n := n + Length(c) + Pos(c, 'bca'); end; WriteLn(IntToStr(n)); end.",
      "const K = 'abc'; var i, n: Integer; begin n := 0; i := 0; while i < 3 do begin i := i + 1;"
      " if i > 1 then n := n + Ord(StrGet(K, i)); end; end.",
      // in bound real assignments and conditions: Sqrt, Abs, Trunc, Round and Length, each real kind
      "var i: Integer; d: Double; f: Single; e: Extended; m: Comp; s: string; begin d := 0; f := 0; e := 0; m := 7;"
      " s := 'abc'; for i := -3 to 9 do d := d + Sqrt(Abs(i)) * 0.5; for i := 1 to 9 do f := f + Sqrt(i) / 3;"
      " i := 0; while i < 9 do begin i := i + 1; e := e + Abs(i - 4.5) * Sqrt(e + i) - Trunc(e / 3) + Round(d / i)"
      " + Length(s); d := d - Sqrt(Abs(m)) + Round(Abs(m) * 0.25); if Sqrt(e) > Length(s) * 2 then f := f + 1; end;"
      " for i := 3 downto -3 do d := d + Sqrt(i); WriteLn(FloatToStr(d) + ' ' + FloatToStr(f) + ' ' + FloatToStr(e)); end.",
      "var i: Integer; x, y: Double; begin x := 1; y := 0; for i := 1 to 40 do begin x := x * 3; y := y + Trunc(x) * 0.5; end; end.",
      // a real sum of the library's functions bound steps do not take: Pos of literals, characters, Copy's length
      "var i: Integer; x: Double; t: string; begin t := 'abcd'; x := 0; for i := 1 to 5 do"
      " x := x + Pos('d', t) * 0.5 + Pos(t, 'xxabcd') + Ord(StrGet(t, 2)) / 4 + Length(Copy(t, i, 2)) - Length(t);"
      " WriteLn(FloatToStr(x)); end.",
      // a text put in a string's place from literals, variables (the target among them), IntToStr and Copy;
      // the length of Copy's text past either end, with a count below one, in bound loops and not
      "var s, t: string; c: Char; i, n: Integer; begin t := 'abcdef'; c := 'z'; n := 0; s := 'q';"
      " for i := 1 to 12 do begin s := 'k' + IntToStr(i - 5) + '=v' + c + s + Copy(t, i - 2, 3);"
      " n := n + Pos('=', s) + Length(Copy(s, i - 3, i mod 4 - 1)) + Length(Copy(t, i, 2)) * 10; s := s;"
      " t := Copy(t, 2, 5) + t; s := Copy(s, 1, 9); s := ''; s := c; s := IntToStr(n); end;"
      " i := 0; while i < 9 do begin i := i + 1; n := n + Length(Copy(t, i * 3 - 9, 7 - i)); end;"
      " WriteLn(IntToStr(n) + ' ' + s + ' ' + t); end.",
      // what the text's way leaves to the token walk: a term of another kind, IntToStr of a real, a large
      // text, the text limit; Copy of a Char, a division by zero in Copy's count at a later pass
      "var s: string; i: Integer; begin i := 3; s := 'a' + i; end.",
      "var s: string; x: Double; begin x := 2; s := 'x' + IntToStr(x); end.",
      "var s, t: string; i: Integer; begin t := 'x'; for i := 1 to 17 do t := t + t; s := t + '.' + t;"
      " WriteLn(IntToStr(Length(s))); end.",
      "var s, k: string; i: Integer; begin k := '0123456789abcdef'; for i := 1 to 40 do begin s := k + k; k := s; end; end.",
      "var c: Char; n: Integer; begin c := 'q'; n := Length(Copy(c, 1, 1)) + 1; WriteLn(IntToStr(n)); end.",
      // texts compared: a variable with a literal either side, with another variable, with the empty text,
      // codes past 127, in brackets joined by or; a Char compared with a text of two characters
      "var s, t: string; i, n: Integer; p: Boolean; begin t := 'abcdef' + Chr(200) + 'a'; n := 0; p := False; i := 0;"
      " while i < 9 do begin i := i + 1; s := Copy(t, i, 2); if s = 'cd' then n := n + 1 else if 'ab' < s then n := n + 2;"
      " if s <> '' then n := n + 4; if s >= 'e' then n := n + 8; if 'f' > s then n := n + 16; if s <= t then n := n + 32;"
      " if (s = 'a') or (s > Chr(199) + 'z') then n := n + 64; p := p xor (s = 'ef'); t := t + s; end;"
      " repeat n := n + 1; t := Copy(t, 2, 100); until (t = '') or (t < 'b');"
      " if p then n := -n; WriteLn(IntToStr(n) + ' ' + t); end.",
      "var c: Char; i, n: Integer; begin c := 'a'; n := 0; i := 0; while i < 3 do begin i := i + 1;"
      " if i > 1 then if c = 'ab' then n := n + 1; end; end.",
      // a text comparison given to a script function's Boolean parameter, and in a function's own loop
      "var s: string; i, n: Integer; function F(b: Boolean): Integer; begin if b then Result := 3 else Result := 1; end;"
      " function G(const t: string): Integer; var k: Integer; begin Result := 0; k := 0;"
      " while k < 4 do begin k := k + 1; if t <> 'xy' then Result := Result + k; end; end;"
      " begin s := 'ab'; n := 0; for i := 1 to 4 do begin n := n + F(s = 'ab') + G(s); s := s + 'b'; end;"
      " n := n + G('xy'); WriteLn(IntToStr(n)); end.",
      "var t: string; i, n: Integer; begin t := 'abcdef'; n := 0; i := 0; while i < 5 do begin i := i + 1;"
      " n := n + Length(Copy(t, 1, 6 div (3 - i))); end; end.",
      // elements of elements read in expressions: Double and Integer grids, an index past either length, a row
      // that is no array, a record's field after them left to the token walk
      "var i, j, n: Integer; s: Double; a: array of array of Double; m: array of array of Integer;"
      " begin SetArrayLength(a, 4); SetArrayLength(m, 4); for i := 0 to 3 do begin SetArrayLength(a[i], 3);"
      " SetArrayLength(m[i], 3 + i); end; n := 0; s := 0;"
      " for i := 0 to 3 do for j := 0 to 2 do begin a[i][j] := a[i][j] + i * 0.5 + j / 3; m[i][j] := i * 7 + j; end;"
      " for i := 1 to 3 do for j := 1 to 2 do m[i][j] := m[i - 1][j] + m[i][j - 1] * 3 - m[i][j] mod 5;"
      " for i := 0 to 3 do for j := 0 to 2 do begin s := s + a[i][j] * 2 + m[i][j]; n := n + m[3][j] - m[i][i mod 3]; end;"
      " WriteLn(IntToStr(n) + ' ' + FloatToStr(s)); end.",
      "var i, n: Integer; m: array of array of Integer; begin SetArrayLength(m, 2); SetArrayLength(m[0], 2);"
      " SetArrayLength(m[1], 1); n := 0; for i := 0 to 1 do n := n + m[i][1] + 1; end.",
      "var i, n: Integer; m: array of array of Integer; begin SetArrayLength(m, 2); SetArrayLength(m[0], 2);"
      " SetArrayLength(m[1], 2); n := 0; for i := 0 to 2 do n := n + m[i][0] + 1; end.",
      "var n: Integer; a: array of Integer; begin SetArrayLength(a, 2); n := a[1][0] + 1; end.",
      "type TP = record X: Integer; end; var i, n: Integer; p: array of TP; begin SetArrayLength(p, 3); n := 0;"
      " for i := 0 to 2 do p[i].X := i * 3; for i := 0 to 2 do n := n + p[i].X * 2; WriteLn(IntToStr(n)); end.",
      // element paths read, assigned and bound in loops: Integer and Double grids, fields of records in an
      // array and in a grid (Integer, Double, Boolean), Boolean arrays, an Integer element in a real sum, an
      // element read in a condition, a Single grid and an Extended field rounded as their own kinds
      "type TP = record X: Integer; Y: Double; B: Boolean; Z: Integer; end;"
      " var i, j, k, n: Integer; s: Double; f: Single; e: Extended; go: Boolean; a: array of array of Double;"
      " m: array of array of Integer; p: array of TP; g: array of array of TP; q: array of Boolean;"
      " h: array of array of Single; begin SetArrayLength(a, 4); SetArrayLength(m, 4); SetArrayLength(p, 5);"
      " SetArrayLength(g, 3); SetArrayLength(q, 30); SetArrayLength(h, 2); SetArrayLength(h[0], 3); SetArrayLength(h[1], 3);"
      " for i := 0 to 3 do begin SetArrayLength(a[i], 3); SetArrayLength(m[i], 3); end;"
      " for i := 0 to 2 do SetArrayLength(g[i], 2); n := 0; s := 0; f := 0; e := 0;"
      " for k := 1 to 3 do for i := 0 to 3 do for j := 0 to 2 do a[i][j] := a[i][j] + i * 0.5 + j / 3 - k;"
      " for i := 0 to 5 do a[3][i mod 3] := a[2][i mod 3] * 2 + a[3][i mod 3] - a[i mod 4][2 - i mod 3];"
      " for k := 1 to 3 do for i := 1 to 3 do for j := 1 to 2 do m[i][j] := (m[i - 1][j] + m[i][j - 1] + k * 7) mod 1000;"
      " for i := 1 to 40 do begin p[i mod 5].X := p[i mod 5].X + i mod 7; p[i mod 5].Y := p[i mod 5].Y * 0.5 + i / 4;"
      " p[i mod 5].B := p[(i + 1) mod 5].X > p[i mod 5].X; p[i mod 5].Z := p[i mod 5].Z * 2 + i; end;"
      " for i := 1 to 12 do begin g[i mod 3][i mod 2].X := g[i mod 3][i mod 2].X * 3 + i;"
      " g[i mod 3][i mod 2].Y := g[i mod 3][i mod 2].Y - g[i mod 3][i mod 2].X / 7; end;"
      " for i := 2 to 29 do q[i] := True; i := 2; while i * i <= 29 do begin if q[i] then begin j := i * i;"
      " while j <= 29 do begin q[j] := False; j := j + i; end; end; i := i + 1; end;"
      " for i := 2 to 29 do if q[i] then n := n + i; go := True; j := 0;"
      " while go do begin s := s + m[j mod 4][j mod 3] * 0.25 + a[j mod 4][2]; j := j + 1; go := (j < 9) and q[j]; end;"
      " for i := 0 to 5 do begin h[i mod 2][i mod 3] := h[i mod 2][i mod 3] + 1 / 3; f := f + h[i mod 2][i mod 3]; end;"
      " for i := 0 to 4 do begin e := e + p[i].Y + p[i].X; if p[i].B then n := n + 1000; n := n + p[i].Z mod 9999; end;"
      " for i := 0 to 3 do for j := 0 to 2 do begin s := s + a[i][j]; n := n + m[i][j];"
      " if a[i][j] * 2 > m[i][j] / 7 then n := n + 3; end;"
      " WriteLn(IntToStr(n) + ' ' + FloatToStr(s) + ' ' + FloatToStr(f) + ' ' + FloatToStr(e) + ' '"
      " + IntToStr(g[2][1].X) + ' ' + FloatToStr(g[1][0].Y)); end.",
      // a target's index past its row at a later pass (Integer, Double, a field), a read past it in a bound
      // real sum, a division by zero in a real element's expression and in an index, a row that is no array
      "var i: Integer; m: array of array of Integer; begin SetArrayLength(m, 2); SetArrayLength(m[0], 3);"
      " SetArrayLength(m[1], 2); for i := 0 to 5 do m[i mod 2][i mod 3] := m[i mod 2][i mod 3] + i; end.",
      "var i: Integer; a: array of array of Double; begin SetArrayLength(a, 2); SetArrayLength(a[0], 3);"
      " SetArrayLength(a[1], 2); for i := 0 to 5 do a[i mod 2][i mod 3] := a[i mod 2][i mod 3] + i * 0.5; end.",
      "type TP = record X: Integer; Y: Double; end; var i: Integer; p: array of TP; begin SetArrayLength(p, 3);"
      " for i := 0 to 5 do p[i].Y := p[i].Y + i / 2; end.",
      "var i: Integer; s: Double; a: array of array of Double; begin SetArrayLength(a, 2); SetArrayLength(a[0], 3);"
      " SetArrayLength(a[1], 1); s := 0; for i := 0 to 5 do s := s + a[i mod 2][i mod 3] * 2; end.",
      "var i: Integer; s: Double; a: array of array of Double; begin SetArrayLength(a, 2); SetArrayLength(a[0], 3);"
      " SetArrayLength(a[1], 3); s := 0; for i := 0 to 5 do a[1][i mod 3] := a[0][i mod 3] + 1 / (i - 3); end.",
      "var i: Integer; a: array of array of Double; begin SetArrayLength(a, 2); SetArrayLength(a[0], 3);"
      " SetArrayLength(a[1], 3); for i := 0 to 5 do a[1][6 div (i - 3)] := a[0][1] + i; end.",
      "var i, n: Integer; m: array of Integer; begin SetArrayLength(m, 3); n := 0;"
      " for i := 0 to 5 do n := n + m[i mod 3][1]; end.",
      "var i: Integer; a: array of array of Double; begin SetArrayLength(a, 2); SetArrayLength(a[1], 4); i := 0;"
      " while a[1][i] < 10.5 do begin a[1][i] := i * 0.5; i := i + 1; end; end.",
      // an Integer element given a real, a Boolean element given an Integer, a Double element given a text
      "var i: Integer; m: array of array of Integer; begin SetArrayLength(m, 2); SetArrayLength(m[1], 2);"
      " for i := 0 to 3 do m[1][i mod 2] := m[1][i mod 2] + i div 2; m[1][0] := m[1][1] / 2; end.",
      "var i: Integer; q: array of array of Boolean; begin SetArrayLength(q, 2); SetArrayLength(q[1], 2);"
      " for i := 0 to 3 do q[1][i mod 2] := i > 1; q[1][0] := i; end.",
      "var i: Integer; a: array of array of Double; begin SetArrayLength(a, 2); SetArrayLength(a[1], 2);"
      " for i := 0 to 3 do a[1][i mod 2] := a[1][i mod 2] + i; a[1][0] := 'x'; end.",
      // elements inside indexes (a grid's, a record field's), a grid and an array of records local to a
      // recursive function (a frame per depth), a grid reached through a var parameter
      "type TP = record X: Integer; Y: Double; end; var i, n: Integer; s: Double; m: array of array of Integer;"
      " p: array of TP; begin SetArrayLength(m, 2); SetArrayLength(m[0], 2); SetArrayLength(m[1], 2); SetArrayLength(p, 3);"
      " n := 0; s := 0; for i := 0 to 9 do begin m[m[i mod 2][0] mod 2][m[0][i mod 2] mod 2] := m[i mod 2][1] + i;"
      " p[m[1][i mod 2] mod 3].X := p[p[i mod 3].X mod 3].X + 1; p[i mod 3].Y := p[p[i mod 3].X mod 3].Y + m[1][1] / 4;"
      " s := s + p[m[0][0] mod 3].Y * 2; end; for i := 0 to 2 do n := n + p[i].X * 10 + m[i mod 2][1];"
      " WriteLn(IntToStr(n) + ' ' + FloatToStr(s)); end.",
      "type TQ = record A: Integer; end; var n: Integer; function R(k: Integer): Integer; var i: Integer;"
      " g: array of array of Double; q: array of TQ; begin SetArrayLength(g, 2); SetArrayLength(g[1], 3); SetArrayLength(q, 2);"
      " for i := 0 to 5 do begin g[1][i mod 3] := g[1][i mod 3] + k * 0.5; q[i mod 2].A := q[i mod 2].A + i; end;"
      " if k > 0 then Result := R(k - 1) + Trunc(g[1][2]) + q[1].A else Result := q[0].A; end;"
      " begin n := R(4); WriteLn(IntToStr(n)); end.",
      "type TG = array of array of Integer; var g: TG; n: Integer; procedure Fill(var t: TG; k: Integer);"
      " var i: Integer; begin for i := 0 to 5 do t[i mod 2][i mod 3] := t[i mod 2][i mod 3] + k + i; end;"
      " begin SetArrayLength(g, 2); SetArrayLength(g[0], 3); SetArrayLength(g[1], 3); Fill(g, 2); Fill(g, 5);"
      " n := g[0][0] + g[1][2] * 100; WriteLn(IntToStr(n)); end.",
      // an array resized and a row shrunk inside the loop (a procedure between the bound statements), the
      // target's row then too short
      "var i, n: Integer; m: array of array of Integer; procedure Grow(k: Integer); begin SetArrayLength(m[k mod 2], k + 2);"
      " SetArrayLength(m, k + 2); SetArrayLength(m[k + 1], 1); end;"
      " begin SetArrayLength(m, 2); SetArrayLength(m[0], 2); SetArrayLength(m[1], 2); n := 0; i := 0;"
      " while i < 6 do begin m[i mod 2][1] := m[i mod 2][1] + i; Grow(i); n := n + m[i mod 2][i mod 2] + m[i + 1][0];"
      " i := i + 1; end; WriteLn(IntToStr(n) + ' ' + IntToStr(m[1][1])); end.",
      // a division by zero inside an argument; beside a script function's call and inside its argument
      "var i, n: Integer; x: Double; begin n := 0; for i := 2 downto 0 do x := Sqrt(Abs(8 div i)) + 1; end.",
      "var s: string; n, i: Integer; function F(k: Integer): Integer; begin s := s + 'b'; Result := k * 2; end;"
      " begin s := 'abc'; n := 0; for i := 1 to 4 do n := n + F(Length(s) + Pos('b', s)) + Length(s);"
      " for i := 1 to 3 do n := F(i) + Ord(StrGet(s, i)); WriteLn(IntToStr(n) + ' ' + s); end.",
      // recursion through one call site, a frame per depth: locals zeroed at each depth and read after the
      // deeper call returned, var parameters passed down through recursion, a deep chain, two calls in
      // one expression, a recursive procedure statement
      "var i, n, c: Integer; function D(k: Integer): Integer; var h, t: Integer; begin t := t + k; h := t * 2;"
      " if k > 0 then h := h + D(k - 1) * 3 - t; Result := h + t; end;"
      " procedure H(k: Integer; var c: Integer); var m: Integer; begin m := m + 1; if k > 0 then begin"
      " H(k - 1, c); c := c + m * k; H(k - 1, c); end; end;"
      " function Fib(k: Integer): Integer; begin Result := k; if k >= 2 then Result := Fib(k - 1) + Fib(k - 2); end;"
      " function Down(k: Integer): Integer; begin if k = 0 then Result := 0 else Result := Down(k - 1) + 1; end;"
      " procedure V(k: Integer; var c: Integer); begin c := c + k; if k > 0 then V(k - 1, c); end;"
      " begin n := 0; c := 0; for i := 1 to 5 do begin n := n + D(i) mod 1000; H(i, c); end; V(6, n);"
      " n := n + Fib(12) + Down(3000); WriteLn(IntToStr(n) + ' ' + IntToStr(c)); end.",
      // an error deep in the recursion (a division by zero at the bottom), a var argument that is a constant
      "var n: Integer; function D(k: Integer): Integer; begin if k > 0 then Result := D(k - 1) + 1"
      " else Result := 6 div k; end; begin n := D(40); end.",
      "const K = 3; var n: Integer; procedure V(k: Integer; var c: Integer); begin if k > 0 then V(k - 1, c)"
      " else V(k, K); end; begin n := 2; V(4, n); end.",
      // several calls in one expression: a global the first call changes read between them, three calls of
      // real and integer results, an error in the second call's argument and in its body after the first ran
      "var i, n, g: Integer; x: Double; function Inc(k: Integer): Integer; begin g := g + k; Result := g * 2; end;"
      " function Half(k: Integer): Double; begin Result := k / 2 + g; end;"
      " begin n := 0; g := 1; x := 0; for i := 1 to 6 do begin n := n + Inc(i) - g * 3 + Inc(2) mod 7 - g;"
      " x := Half(i) * Inc(1) - Half(g) + i; end; WriteLn(IntToStr(n) + ' ' + IntToStr(g) + ' ' + FloatToStr(x)); end.",
      "var i, n, g: Integer; function Inc(k: Integer): Integer; begin g := g + k; Result := g; end;"
      " begin n := 0; g := 0; for i := 2 downto 0 do n := n + Inc(1) + Inc(6 div i); end.",
      "var i, n, g: Integer; function Inc(k: Integer): Integer; begin g := g + 1; Result := 12 div k; end;"
      " begin n := 0; g := 0; for i := 2 downto 0 do n := Inc(1) + Inc(i) + n; end.",
      // a later call's argument the compiled way refuses (Length of a Char, Trunc past the Integers): that
      // call runs from its tokens, the first one not again
      "var n: Integer; c: Char; x: Double; function F(k: Integer): Integer; begin WriteLn('F' + IntToStr(k));"
      " Result := k; end; begin c := 'a'; x := 3; n := F(1) + F(Length(c)) * 2 + F(Trunc(x));"
      " WriteLn(IntToStr(n)); x := 1e12; n := F(2) + F(Trunc(x)); end.",
      // layers of a loop's body: a while whose body is an if with a block (an if with a block inside it,
      // a nested while), an else part that is one assignment, a for whose body is an if-else chain, a
      // repeat whose block holds an if with a block and an empty else
      "var i, j, t, n, x: Integer; go: Boolean; a: array of Integer; begin SetArrayLength(a, 40); x := 7;"
      " for i := 0 to 39 do begin x := (x * 113 + 29) mod 257; a[i] := x; end; n := 0;"
      " for i := 1 to 39 do begin t := a[i]; j := i - 1; go := True; while go do if a[j] > t then begin"
      " a[j + 1] := a[j]; j := j - 1; if j < 0 then begin go := False; n := n + 1; end else n := n + 2;"
      " while x > 3 do x := x div 2; end else go := False; a[j + 1] := t; end;"
      " for i := 0 to 39 do if a[i] mod 3 = 0 then n := n + a[i] else if a[i] mod 3 = 1 then begin n := n - 1;"
      " if n < 0 then n := -n; end else n := n * 2 mod 1000; i := 0;"
      " repeat if a[i] > a[39 - i] then begin n := n + i; x := x + 1; end else ; i := i + 1; until i > 20;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(x) + ' ' + IntToStr(a[0]) + ' ' + IntToStr(a[39])); end.",
      // an index out of range in a nested if's condition (j below 0) and in a nested block's target, a
      // division by zero in a nested else part, a real given to an Integer in a nested then part
      "var i, j, t: Integer; go: Boolean; a: array of Integer; begin SetArrayLength(a, 5); for i := 0 to 4 do"
      " a[i] := 9 - i; for i := 1 to 4 do begin t := a[i]; j := i - 1; go := True; while go do if a[j] > t"
      " then begin a[j + 1] := a[j]; j := j - 1; end else go := False; a[j + 1] := t; end; end.",
      "var i, j: Integer; a: array of Integer; begin SetArrayLength(a, 5); i := 0; j := 0; while i < 9 do"
      " begin if i > 1 then begin if j >= 0 then begin a[i] := i; j := j + 1; end; end; i := i + 1; end; end.",
      "var i, n: Integer; begin n := 0; i := 5; while i > -3 do begin if i > 2 then n := n + i else"
      " begin n := n + 10 div i; end; i := i - 1; end; end.",
      "var i, n: Integer; x: Double; begin n := 0; x := 1.5; for i := 1 to 6 do if i < 4 then n := n + i"
      " else if i = 5 then begin n := x; end; end.",
      // a loop's layers entered again by recursion from inside them (a frame per depth), a Boolean layer
      "var n: Integer; function R(k: Integer): Integer; var j, h: Integer; begin j := 0; h := 0; while j < 3 do"
      " begin if j = 1 then begin if k > 0 then h := h + R(k - 1) * 2 else h := h + 1; end else h := h + j; j := j + 1;"
      " end; Result := h + k; end; begin n := R(5); WriteLn(IntToStr(n)); end.",
      // bodies compiled whole per frame family: if/else both ways with the else's run line, a while of a
      // block and of one statement (never entered too), Exit inside a while, prefixes and boolean
      // conditions, a real function of locals with Sqrt and Abs, Integer '/' made Extended, Single locals,
      // a recursive procedure passing its var parameter on, procedures on globals and var parameters
      "var i, n, c: Integer; s: Double; function Fib(k: Integer): Integer; begin if k < 2 then Result := k"
      " else Result := Fib(k - 1) + Fib(k - 2); end;"
      " function Gcd(a, b: Integer): Integer; var t: Integer; begin while b <> 0 do begin t := a mod b; a := b; b := t;"
      " end; Result := a; end;"
      " function Down(k: Integer): Integer; var m: Integer; begin m := 0; while k > 0 do k := k - 1; while m > 0 do"
      " m := m + 1; Result := -k + 5 * m; end;"
      " function Find(k: Integer): Integer; var j: Integer; begin j := 0; while j < 100 do begin if (j * j > k) and"
      " (j > 1) or (j = 50) then Exit(j); j := j + 1; end; Result := -1; end;"
      " function Dist(x1, y1, x2, y2: Double): Double; var dx, dy: Double; begin dx := x2 - x1; dy := y2 - y1;"
      " Result := Sqrt(dx * dx + dy * dy) + Abs(dx) - -dy; end;"
      " function Mix(k: Integer; y: Single): Double; var f: Single; e: Extended; begin f := y / 3 + k; e := k / 7;"
      " if f > e then Result := f * 0.1 + e else Result := e - k / 2; end;"
      " procedure Hanoi(k: Integer; var cnt: Integer); begin if k > 0 then begin Hanoi(k - 1, cnt); cnt := cnt + 1;"
      " Hanoi(k - 1, cnt); end; end;"
      " procedure Bump(var x: Integer; k: Integer); begin x := x + k mod 5; end;"
      " procedure Add(k: Integer); begin n := n + k mod 3; end;"
      " begin n := 0; c := 0; s := 0; for i := 1 to 12 do begin n := n + Fib(i mod 9) + Gcd(i * 7, 360) + Down(i) + Find(i * 9);"
      " s := s + Dist(i mod 10, 0, 3, i mod 13) + Mix(i - 6, i * 0.7); Bump(n, i); Add(i); Bump(c, n); end;"
      " Hanoi(6, c); WriteLn(IntToStr(n) + ' ' + IntToStr(c) + ' ' + FloatToStr(s)); end.",
      // errors inside bodies compiled whole: a division by zero in an assignment, in a while condition, a
      // real division by zero, a real given to an Integer, a var parameter given a constant
      "var i, n: Integer; function Q(a, b: Integer): Integer; var t: Integer; begin t := a + 1; t := t div b;"
      " Result := t; end; begin n := 0; for i := 3 downto 0 do n := n + Q(i, i - 1); end.",
      "var i, n: Integer; function W(k: Integer): Integer; begin Result := 0; while 12 div k > 1 do"
      " begin k := k - 1; Result := Result + 1; end; end; begin n := 0; for i := 3 to 5 do n := n + W(i); end.",
      "var i: Integer; x: Double; function R(k: Integer; y: Double): Double; begin Result := y / k + 1; end;"
      " begin x := 0; for i := 2 downto 0 do x := x + R(i, 1.5) + R(i - 1, 0.5); end.",
      "var i, n: Integer; x: Double; function T(k: Integer): Integer; begin Result := k; if k > 2 then Result := x;"
      " end; begin x := 1.5; n := 0; for i := 1 to 4 do n := n + T(i); end.",
      "const K = 3; var n: Integer; procedure P(var c: Integer); begin c := c + 1; end;"
      " procedure V(m: Integer); begin if m > 0 then V(m - 1) else P(K); end; begin n := 2; V(4); end.",
      // a call's quick forms failing: the second of two calls failing inside its body after the first
      // ran, a second call whose argument divides by zero after the first ran (the tree's way), a value
      // under an operator with a literal divided by zero, through a var parameter and on a global
      "var n: Integer; function G(k: Integer): Integer; begin Result := 10 div (k - 1); end;"
      " function F(k: Integer): Integer; begin if k < 2 then Result := k else Result := F(k - 1) + G(k - 1); end;"
      " begin n := F(4); WriteLn(IntToStr(n)); end.",
      "var n, z: Integer; function F(k: Integer): Integer; begin if k < 2 then Result := k else"
      " Result := F(k - 1) + F(k div z); end; begin z := 0; n := F(5); WriteLn(IntToStr(n)); end.",
      "var i, n: Integer; procedure Bump(var x: Integer; k: Integer); begin x := x + k mod (3 - k); end;"
      " begin n := 0; for i := 1 to 4 do Bump(n, i); WriteLn(IntToStr(n)); end.",
      "var i, n: Integer; procedure Add(k: Integer); begin n := n + k div 0; end;"
      " begin n := 1; for i := 1 to 3 do Add(i); WriteLn(IntToStr(n)); end.",
      // calls of the main program from their site's code: a var parameter given the for's counter (read-only)
      // and a global, a real function's arguments of Integer expressions, a division by zero in an argument
      "var i, n: Integer; x: Double; procedure Bump(var c: Integer; k: Integer); begin c := c + k mod 5; end;"
      " function H(a, b: Double): Double; begin Result := a * 0.5 - b; end;"
      " begin n := 0; x := 0; for i := 1 to 6 do begin Bump(n, i); x := x + H(i mod 4, n div 3); end;"
      " WriteLn(IntToStr(n) + ' ' + FloatToStr(x)); for i := 1 to 3 do Bump(i, 2); end.",
      "var i, n: Integer; function G(k: Integer): Integer; begin Result := k * 2; end;"
      " begin n := 0; for i := 2 downto 0 do n := n + G(12 div i); end.",
      // a main program's for whose one assignment holds calls (a loop of its own): Integer, Double, Single
      // and Extended targets, the call first, last and alone, two calls, literals typed by the target (a
      // Single's rounded to it), a Single's sum rounded to it before it is stored into a Double, a function
      // changing the target and an operand read after it, downto, an inner for run again per pass
      "var i, j, n, m: Integer; x: Double; y: Single; z: Extended;"
      " function Gcd(a, b: Integer): Integer; var t: Integer; begin while b <> 0 do begin t := a mod b; a := b;"
      " b := t; end; Result := a; end;"
      " function D(x1, y1: Double): Double; var dx: Double; begin dx := x1 - y1; Result := Sqrt(dx * dx + 0.1); end;"
      " function B(k: Integer): Integer; begin n := n + 1; m := m * 3 mod 101 + k; Result := k mod 4; end;"
      " begin n := 0; m := 1; x := 0; y := 0; z := 0; for i := 1 to 40 do n := n + Gcd(i, 360);"
      " for i := 30 downto 1 do x := x + D(i mod 10, 3); for i := 1 to 20 do y := 0.1 * y + D(i, 0.3) / 3;"
      " z := y; for i := 1 to 20 do z := D(i, 2) * 1.5 - z; for i := 1 to 9 do n := Gcd(i * 6, 84) - n;"
      " for i := 1 to 9 do x := D(i, 1); for i := 1 to 12 do n := n + B(i) * m - B(i + 1);"
      " for j := 1 to 3 do for i := 1 to 4 do m := m + Gcd(i * j, 12) + 2 - j;"
      " for i := 1 to 5 do y := 16777217.0 - D(i, 0.1); for i := 1 to 5 do x := y + D(i, 0.1);"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(m) + ' ' + FloatToStr(x) + ' ' + FloatToStr(y) + ' ' + FloatToStr(z));"
      " end.",
      // the same loops failing at a later pass: an index out of range inside the function, a real division
      // by zero after the call, an Integer one by a variable the function changes (read after the call);
      // Integer overflow wrapped
      "var i, n: Integer; a: array of Integer; function E(k: Integer): Integer; begin Result := a[k] + k; end;"
      " begin SetArrayLength(a, 5); n := 0; for i := 0 to 8 do n := n + E(i); end.",
      "var i: Integer; x: Double; function D(k: Integer): Double; begin Result := k * 0.5; end;"
      " begin x := 1; for i := 3 downto 1 do x := x + D(i) / i; WriteLn(FloatToStr(x));"
      " for i := 2 downto -1 do x := x + D(i) / i; end.",
      "var i, n, m: Integer; function H(k: Integer): Integer; var t: Integer; begin t := 0; while t < 2 do"
      " t := t + 1; m := m - 1; Result := k * 7 + t; end;"
      " begin n := 5; m := 9; for i := 1 to 3 do n := n + H(i) mod m; m := 3; for i := 1 to 4 do n := n + H(i) div m;"
      " end.",
      "var i, n: Integer; function G(k: Integer): Integer; var t: Integer; begin t := 0; while t < 2 do t := t + 1;"
      " Result := k * 7 + t; end; begin n := 2147483000; for i := 1 to 6 do n := n * 1009 + G(i) * 1000000;"
      " WriteLn(IntToStr(n)); end.",
      // a div or mod by an Integer literal other than zero after a call and in arguments (cannot refuse),
      // by a zero literal after a call (refuses after the call ran), a MinInt div -1 wrapped
      "var i, n: Integer; function G(a, b: Integer): Integer; begin Result := a * 3 - b; end;"
      " function F(k: Integer): Integer; begin if k < 2 then Result := k else Result := F(k - 1) mod 7 +"
      " F(k - 2) div 3 + G(k div 2, k mod -3) * 2 div 5; end;"
      " begin n := 0; for i := 1 to 9 do n := n + F(i) + G(i div 4, i mod 5) mod 4 - G(-2147483647 - i, 0) div -1;"
      " WriteLn(IntToStr(n)); end.",
      "var i, n: Integer; function F(k: Integer): Integer; begin Result := k + 1; if k > 2 then"
      " Result := F(k - 1) div 0; end; begin n := 0; for i := 1 to 4 do n := n + F(i); end.",
      // a read-only variable (the for's counter) given to a var parameter inside a body compiled whole
      "var i, n: Integer; procedure P(var c: Integer); begin c := c + 1; end; procedure W(k: Integer); begin P(i); end;"
      " begin i := 5; W(1); W(2); WriteLn(IntToStr(i)); n := 0; for i := 1 to 3 do begin n := n + i; W(i); end; end.",
      "var i, n: Integer; procedure P(var c: Integer); begin c := c + 1; end; procedure V(k: Integer);"
      " begin n := n + k; if k > 1 then P(n) else P(i); end; begin n := 0; for i := 1 to 3 do V(3 - i); end.",
      // a term of a gathered append calls a function whose own append is gathered (the outer text kept)
      "var s0, s1: string; i1: Integer; function F(k: Integer): Integer;"
      " begin s0 := s0 + IntToStr(StrToInt(IntToStr(i1))); Result := 0; end;"
      " begin s0 := 'ab1c'; s1 := 'x'; i1 := 3; s1 := s1 + StrGet(s0, F(10) + 1) + 'q'; WriteLn(s1 + ' ' + s0); end.",
      // else-if chains of and/or conditions in loops' layers: parts taken and skipped at every link, a
      // chain ending without an else, parts that are blocks, an inner loop and a case, a Boolean in the
      // conditions, an else part that is no if, nested chains
      "var i, n, m: Integer; go: Boolean; t: string; begin n := 0; m := 0; go := False; t := 'abcde';"
      " for i := 1 to 40 do if (i mod 3 = 0) and (i mod 5 <> 0) then n := n + 1 else if (i mod 7 = 0) or"
      " (i mod 11 = 0) then n := n + 2 else if go xor (i > 30) then m := m + i else if StrGet(t, i mod 5 + 1) = 'c'"
      " then begin m := m - 1; go := not go; end; i := 0;"
      " while i < 30 do begin i := i + 1; if (i > 3) and (i < 9) then n := n * 2 mod 1000 else if i = 12 then"
      " while m > 5 do m := m - 5 else if i mod 4 = 1 then case i mod 3 of 0: n := n + 1; 1: n := n - 1; end"
      " else if (i mod 2 = 0) and ((n > m) or (m > 100)) then if n > 50 then n := n - 50 else n := n + 3 else m := m + 1; end;"
      " repeat if i < 10 then i := i - 1 else if i < 20 then begin i := i - 2; end else i := i - 3; until i < 0;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(m) + ' ' + IntToStr(i)); end.",
      // not in bound conditions and assignments: of comparisons, Booleans, brackets, Integers (their
      // bits), elements, library functions, texts compared, with a minus before or after it
      "var i, n, m: Integer; go, b: Boolean; s: string; a: array of Integer; q: array of Boolean;"
      " begin n := 0; m := 0; go := True; s := 'abc'; SetArrayLength(a, 4); SetArrayLength(q, 4);"
      " for i := 1 to 30 do if not (i mod 3 = 0) and not go then n := n + 1 else if not ((i > 9) or go) xor (i < 5)"
      " then n := n + 2 else if not q[i mod 4] then begin q[i mod 4] := not q[(i + 1) mod 4]; go := not go; end;"
      " i := 0; while not (i >= 12) do begin i := i + 1; m := m + not i; a[i mod 4] := not a[i mod 4] + -not -i;"
      " b := not b and not (s = 'abc'); if not (Length(s) > i) then m := m + (not Length(s) and 7);"
      " if not (i mod 5 <= 2) then m := m + 11; if not (i mod 5 < 2) then m := m + 13; if not (i mod 5 >= 2) then"
      " m := m + 17; if not (i mod 5 > 2) then m := m + 19; if not (i mod 5 <> 2) then m := m + 23;"
      " if not (i mod 5 = 2) then m := m * 3 mod 10007; end;"
      " repeat i := i - 1; go := not (StrGet(s, i mod 3 + 1) <> 'b'); if go then m := m - 1; until not (i > 0);"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(m) + ' ' + IntToStr(a[1] + a[2])); end.",
      // a division by zero in a chain's right operand (no short-circuit: the left side false), an index
      // outside the text in the second link's condition, a real given to an Integer in a chain's part
      "var i, n: Integer; begin n := 0; for i := 1 to 9 do if i > 5 then n := n + 1 else if (i > 9) and"
      " (10 div (i - 4) > 1) then n := n + 2; WriteLn(IntToStr(n)); end.",
      "var i, n: Integer; t: string; begin n := 0; t := 'abc'; for i := 1 to 9 do if i mod 2 = 0 then n := n + 1"
      " else if (i < 0) or (StrGet(t, i) = 'c') then n := n + 2; WriteLn(IntToStr(n)); end.",
      "var i, n: Integer; x: Double; begin n := 0; x := 2.5; for i := 1 to 9 do if i < 3 then n := n + 1"
      " else if i = 4 then n := x else n := n - 1; WriteLn(IntToStr(n)); end.",
      // s := Copy(t, ...) in loops, compared with literals and texts in the chains of the loops' blocks: an
      // index and a count past the text or below one, the text copied from itself, a var parameter's text,
      // a piece of 64 KiB and more (the memory asked), a division by zero in the count
      "var i, n: Integer; s, t, u: string; function G(k: Integer): Integer; begin Result := k * 2 - 3; end;"
      " procedure P(var w: string; k: Integer); var j: Integer; begin"
      " for j := 1 to k do begin w := Copy(t, j mod 4, j - 2); if w = 'ab' then n := n + 1 else if w = u then"
      " n := n + 5 else if (w > 'b') and (w <> 'cd') then n := n + 7; end; end;"
      " begin n := 0; t := 'abcdef'; u := 'cde'; s := '';"
      " for i := 1 to 12 do begin s := Copy(t, i mod 5 + 1, 2); if s = 'cd' then n := n + 1 else if s = 'ab'"
      " then n := n + 2 else if s = '' then n := n + 100; end; P(s, 9); i := 0;"
      " while i < 8 do begin s := Copy(s + t, i - 1, 5); u := Copy(u, 2, 9); i := i + 1; end;"
      " repeat t := Copy(t, 2, Length(t)); n := n + Length(t); until t = ''; t := 'abcdef';"
      " for i := 1 to 6 do begin s := Copy(t, G(i), 2); n := n + Length(s); end;"
      " WriteLn(IntToStr(n) + ' ' + s + '|' + u + '|' + t); end.",
      // every comparison of texts standing alone as a chain's condition, literals long and empty
      "var i, n: Integer; s, t, u: string; begin n := 0; t := 'abcdefghijklmnopqrstuvwxyz'; u := 'cd';"
      " for i := 1 to 30 do begin s := Copy(t, i mod 27, i mod 4); if s < 'c' then n := n + 1 else if s >= 'w'"
      " then n := n + 2 else if s <> 'ef' then begin if s <= u then n := n + 3 else if s > 'mnopqrstuvwxyzabc' then"
      " n := n + 4 else if s = u then n := n + 5 else if s <> '' then n := n * 2 mod 1000; end else n := n - 1; end;"
      " WriteLn(IntToStr(n)); end.",
      "var i, n: Integer; s, t: string; begin n := 0; t := 'ccbcefefddxcc'; for i := 1 to 13 do begin"
      " s := Copy(t, i, 2); n := n * 3 mod 1000003; if s < 'cc' then n := n + 1; if s >= 'fe' then n := n + 2;"
      " if s <= 'ce' then n := n + 4; if s > 'dd' then n := n + 8; if s = 'bc' then n := n + 16;"
      " if s <> 'fd' then n := n + 32; if s = 'x' then n := n + 64 else if s <> 'dc' then n := n + 128; end;"
      " WriteLn(IntToStr(n)); end.",
      "var i, n: Integer; s, t: string; begin t := 'x'; for i := 1 to 17 do t := t + t; n := 0;"
      " for i := 1 to 3 do begin s := Copy(t, i, 70000 - i * 10000); n := n + Length(s); end;"
      " WriteLn(IntToStr(n)); for i := 3 downto 0 do s := Copy(t, 1, 6 div i); end.",
      // loops run as one list of steps: a sieve (a while in an if in a while, Boolean elements), an
      // insertion sort (a while whose body is an if, in a for's block) with a case after it, an if-else
      // chain in a while, a for whose body is a case with a list of labels and an else part
      "var i, j, n, m: Integer; p: array of Boolean; begin m := 60; SetArrayLength(p, m + 1); for i := 2 to m do"
      " p[i] := True; i := 2; while i * i <= m do begin if p[i] then begin j := i * i; while j <= m do begin"
      " p[j] := False; j := j + i; end; end; i := i + 1; end; n := 0; for i := 2 to m do if p[i] then n := n + 1"
      " else n := n - 1; WriteLn(IntToStr(n)); end.",
      "var i, j, t, n, x: Integer; go: Boolean; a: array of Integer; begin SetArrayLength(a, 30); x := 11; n := 0;"
      " for i := 0 to 29 do begin x := (x * 1103 + 12345) mod 4093; a[i] := x; end; for i := 1 to 29 do begin"
      " t := a[i]; j := i - 1; go := True; while go do if a[j] > t then begin a[j + 1] := a[j]; j := j - 1;"
      " go := j >= 0; end else go := False; a[j + 1] := t; case a[i] mod 4 of 0: n := n + 1; 1, 2: n := n - a[i] div 7;"
      " else n := n + 3; end; end; i := 0; while i < 12 do begin if i mod 4 = 0 then n := n + 1 else if i mod 4 = 1"
      " then begin n := n * 2; end else if i mod 4 = 2 then n := n - 3; i := i + 1; end;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(a[0]) + ' ' + IntToStr(a[29])); end.",
      // ... with an index out of range in a nested if's condition (the guard left out), a division by zero in
      // a case arm and in a case's selector, an element target out of range in a nested while, a division by
      // zero in an inner while's condition
      "var i, j, t: Integer; go: Boolean; a: array of Integer; begin SetArrayLength(a, 6); for i := 0 to 5 do"
      " a[i] := 9 - i; i := 1; while i < 6 do begin t := a[i]; j := i - 1; go := True; while go do if a[j] > t"
      " then begin a[j + 1] := a[j]; j := j - 1; end else go := False; a[j + 1] := t; i := i + 1; end; end.",
      "var i, n: Integer; begin n := 0; for i := 5 downto 0 do case i mod 3 of 0: n := n + 10 div i; 1: n := n - 1;"
      " else n := n + 2; end; end.",
      "var i, n: Integer; begin n := 0; for i := 5 downto 0 do case 12 div (i - 2) of 3, 4: n := n + 1; else n := n - i;"
      " end; end.",
      // element paths in a loop's list: fields of records in an array, a grid of Integers, a grid of
      // Booleans, read and assigned; then a row out of range as a target and as an operand
      "type TR = record X, Y: Integer; end; var i, n: Integer; m: array of array of Integer; p: array of TR;"
      " q: array of array of Boolean; begin SetArrayLength(m, 3); SetArrayLength(p, 4); SetArrayLength(q, 2);"
      " for i := 0 to 2 do SetArrayLength(m[i], 3); SetArrayLength(q[0], 2); SetArrayLength(q[1], 2); n := 0;"
      " for i := 1 to 20 do begin p[i mod 4].X := p[i mod 4].X + i mod 7; p[(i + 1) mod 4].Y := p[i mod 4].X -"
      " m[i mod 3][(i + 1) mod 3]; m[i mod 3][i mod 2] := m[i mod 3][i mod 2] + p[i mod 4].Y;"
      " q[i mod 2][(i div 2) mod 2] := m[i mod 3][0] > 3; if q[1][i mod 2] then n := n + p[(i + 3) mod 4].Y else n := n - 1; end;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(m[2][1]) + ' ' + IntToStr(p[1].X)); end.",
      "var i, n: Integer; m: array of array of Integer; begin SetArrayLength(m, 3); for i := 0 to 2 do"
      " SetArrayLength(m[i], 2); n := 0; for i := 0 to 5 do begin m[i][1] := n; n := n + 1; end; end.",
      "var i, n: Integer; m: array of array of Integer; begin SetArrayLength(m, 3); for i := 0 to 2 do"
      " SetArrayLength(m[i], 2); n := 0; i := 0; while i < 6 do begin n := n + m[i][i mod 2]; i := i + 1; end; end.",
      // an inner for of one assignment, run from its compiled form from the first pass of its later runs:
      // a division by zero on such a first pass, the outer loop's variable assigned there (read-only)
      "var i, j, n: Integer; begin n := 0; for i := 1 to 5 do for j := 1 to 3 do n := n + j mod 2 + i;"
      " for i := 1 to 4 do for j := 1 to 3 do n := n + 12 div (i - 3) + j; end.",
      "var i, j, n: Integer; begin n := 0; for i := 1 to 3 do for j := 1 to 3 do if i < 2 then n := n + j else i := j; end.",
      "var i, j, n: Integer; begin n := 0; for i := 1 to 3 do begin for j := 1 to 3 do n := n + j; if i = 2 then"
      " for j := 1 to 2 do i := n; end; end.",
      // a label met again in a later arm (the first arm of it runs), a case whose arms all pass over
      "var i, n: Integer; begin n := 0; for i := 1 to 9 do case i mod 3 of 0: n := n + 1; 0, 1: n := n + 10; 2, 1: n := n * 2;"
      " end; for i := 1 to 4 do case i of 7: n := n - 1; end; WriteLn(IntToStr(n)); end.",
      "var i, j: Integer; a: array of Integer; begin SetArrayLength(a, 8); i := 0; while i < 4 do begin if i > 1 then"
      " begin j := 0; while j < 3 do begin a[i * 3 + j] := a[i] + j; j := j + 1; end; end; i := i + 1; end; end.",
      "var i, j, n: Integer; begin n := 0; i := 3; while i > -2 do begin j := 0; while j < 12 div i do begin"
      " n := n + j; j := j + 1; end; i := i - 1; end; end.",
      // a loop's list in a recursive function (a frame per depth, the list run again at each), the
      // recursion's last call dividing by zero inside the list
      "var n: Integer; function D(k: Integer): Integer; var j, h: Integer; begin j := 0; h := 0; while j < 3 do"
      " begin if j = 1 then h := h + k else h := h - 1; j := j + 1; end; if k > 0 then Result := D(k - 1) + h"
      " else Result := h; end; begin n := D(200); WriteLn(IntToStr(n)); end.",
      "var n: Integer; function D(k: Integer): Integer; var j, h: Integer; begin j := 0; h := 0; while j < 3 do"
      " begin if j = 1 then h := h + 100 div k else h := h - 1; j := j + 1; end; if k > 0 then Result := D(k - 1) + h"
      " else Result := h; end; begin n := D(50); WriteLn(IntToStr(n)); end.",
      // a for whose body is one plain assignment of more than two operands, its later passes as one list:
      // Integer and Boolean targets, downto, an inner for run again on each outer pass, a function's
      // locals; then a division by zero and an element out of range on a later pass, the outer loop's
      // variable assigned in an inner for (read-only), a wider target wrapping
      "var i, j, n: Integer; b: Boolean; function F(k: Integer): Integer; var j, r: Integer; begin r := 1;"
      " for j := 1 to k do r := r * 3 mod 1000 + j; Result := r; end; begin n := 0;"
      " for i := 1 to 9 do n := n + i mod 3 * 2; for i := 9 downto 1 do b := n > i * 4 + 1;"
      " for i := 1 to 6 do for j := 1 to 4 do n := n + j mod 3 - i; n := n + F(7) + F(1); if b then n := n + 1000;"
      " WriteLn(IntToStr(n)); end.",
      "var i, n: Integer; begin n := 0; for i := 1 to 9 do n := n + 12 div (i - 5); end.",
      "var i, n: Integer; a: array of Integer; begin SetArrayLength(a, 4); n := 0; for i := 0 to 6 do"
      " n := n - a[i] + i div 2; end.",
      "var i, j, n: Integer; begin n := 0; for i := 1 to 3 do for j := 1 to 4 do i := j + n * 2; end.",
      "var i: Integer; w: Byte; begin w := 250; for i := 1 to 9 do w := w + i mod 4 + 1; WriteLn(IntToStr(w)); end.",
      // a loop's list reading an expression of one operand, or an element at it, and one operator in
      // place: every operator, a literal on the left, Boolean operands; then the sieve and the sort
      // whose last loop reads an element out of range, a division by zero, a store out of range, an
      // element at a literal index as an if's condition and a case's selector
      "var i, n, k: Integer; b, c: Boolean; begin i := 0; n := 7; k := 3; b := True; c := False; while i < 6 do"
      " begin n := n + k; n := n - 2; n := n * k; n := n and 1023; n := n or i; n := n xor 5; n := n div 3;"
      " n := n mod 1000; n := 2000 - n; b := b and c; c := c or b; b := b xor True; c := i > k; if c then n := n + 1;"
      " c := i < k; if c then n := n + 2; c := i = 2; if c then n := n + 4; c := i <> k; if c then n := n + 8;"
      " c := i >= 3; if c then n := n + 16; c := n <= 100; b := c; k := i; i := i + 1; end;"
      " if b then n := -n; WriteLn(IntToStr(n) + ' ' + IntToStr(k)); end.",
      "var i, j, m, n: Integer; p: array of Boolean; begin m := 30; SetArrayLength(p, m + 1); i := 2; while i <= m do"
      " begin p[i] := True; i := i + 1; end; i := 2; while i * i <= m do begin if p[i] then begin j := i * i;"
      " while j <= m do begin p[j] := False; j := j + i; end; end; i := i + 1; end; n := 0; i := 0;"
      " while i <= m do begin if p[i] then n := n + 1; i := i + 1; end; WriteLn(IntToStr(n)); i := 0;"
      " while i <= m + 3 do begin if p[i] then n := n + 1; i := i + 1; end; end.",
      "var i, j, t: Integer; go: Boolean; a: array of Integer; begin SetArrayLength(a, 8); i := 0; while i < 8 do"
      " begin a[i] := (i * 5 + 3) mod 8; i := i + 1; end; i := 1; while i < 8 do begin t := a[i]; j := i - 1;"
      " go := True; while go do if a[j] > t then begin a[j + 1] := a[j]; j := j - 1; go := j >= 0; end"
      " else go := False; a[j + 1] := t; i := i + 1; end; WriteLn(IntToStr(a[0] + a[3] * 3 + a[7] * 7)); j := 0;"
      " while j < 10 do begin t := a[j] + 1; j := j + 1; end; end.",
      "var i, n, k: Integer; begin n := 100; k := 7; i := 0; while i < 9 do begin if k > -5 then n := n div k; k := k - 1;"
      " i := i + 1; end; WriteLn(IntToStr(n)); end.",
      "var i, n, k: Integer; begin n := 100; k := 7; i := 0; while i < 9 do begin if k > -5 then n := n mod k; k := k - 1;"
      " i := i + 1; end; WriteLn(IntToStr(n)); end.",
      "var i, n: Integer; a: array of Integer; q: array of Boolean; begin SetArrayLength(a, 4); SetArrayLength(q, 4);"
      " n := 0; i := 0; while i < 6 do begin a[i] := i; q[i] := True; case a[2] of 2: n := n + 1; end;"
      " if q[1] then n := n + a[1]; i := i + 1; end; end.",
      // an element target whose index is read in place and fails there: a division by zero, an
      // element out of range as the index
      "var i, k, n: Integer; a, b: array of Integer; begin SetArrayLength(a, 9); SetArrayLength(b, 3); k := 3; i := 0;"
      " n := 0; while i < 6 do begin if i > 0 then n := n + 1; a[12 div k] := i; k := k - 1; i := i + 1; end; end.",
      "var i, n: Integer; a, b: array of Integer; begin SetArrayLength(a, 9); SetArrayLength(b, 3); i := 0; n := 0;"
      " while i < 6 do begin if i > 0 then n := n + 1; a[b[i]] := i; b[i mod 3] := i; i := i + 1; end; end.",
      // a function's while whose body is Integer assignments to its locals (one loop of its own): quick forms
      // and longer expressions wrapping on overflow, then a division by zero on a later pass in a quick form
      // (k div t), in a longer one and in the condition
      "var i, n: Integer; function G(a, b: Integer): Integer; var t, u: Integer; begin u := 7; while b <> 0 do"
      " begin t := a mod b; u := u * 65537 + t * 40503 - a; a := b; b := t; end; Result := a + u; end;"
      " function Z(k, t: Integer): Integer; var m: Integer; begin m := 0; while t < 3 do begin m := m + k div t;"
      " t := t + 1; end; Result := m; end;"
      " begin n := 0; for i := 1 to 30 do n := n + G(i * 7, 360); WriteLn(IntToStr(n)); n := Z(12, -3) + n; end.",
      "var n: Integer; function Z(k, t: Integer): Integer; var m: Integer; begin m := 0; while t < 3 do"
      " begin m := m + k; k := k * 3 + 12 div t; t := t + 1; end; Result := m; end;"
      " begin n := Z(5, 1); WriteLn(IntToStr(n)); n := Z(5, -4) + n; end.",
      "var n: Integer; function Z(t: Integer): Integer; begin Result := 0; while 60 div t <> 7 do begin"
      " t := t + 1; Result := Result + t; end; end; begin n := Z(3); WriteLn(IntToStr(n)); n := Z(-3); end.",
      // real functions whose steps mix Integer, Single, Double and Extended: pairs and two pairs of
      // operands under + - *, Sqrt and Abs of them and of Integers, literals typed by the target, Integer
      // arguments stored into real parameters (a Single's rounded)
      "var i: Integer; x: Double; y: Single; z: Extended; function R(a: Integer; p: Single; q: Double; w: Extended):"
      " Double; var s: Single; d: Double; e: Extended; begin s := p * a + q * p; d := a * q - w * w; e := w * a;"
      " d := 0.1 * d + 3 * e; s := s * s - d * p; e := Sqrt(s * s + d * q); Result := Abs(e * a - p * w) +"
      " Sqrt(a * a + a * 3) + Abs(p - q) + Sqrt(a); end;"
      " function Hyp(p: Single; q: Double): Single; begin Result := Sqrt(p * p + q * q); end;"
      " begin x := 0; y := 0; z := 0; for i := 1 to 25 do x := x + R(i, i * 0.3, i / 7, i * 1.1);"
      " for i := 1 to 25 do y := y + Hyp(i / 3, i * 0.7); for i := 1 to 9 do z := z + R(i + 3, -0.1, i / 3, i / 9);"
      " for i := 1 to 6 do z := z + Hyp(16777213 + i, i * 2) + R(3 + i, 16777219 - i, i, i / 4);"
      " WriteLn(FloatToStr(x) + ' ' + FloatToStr(y) + ' ' + FloatToStr(z)); end.",
  };
  for (const char* text : programs) {
    SCOPED_TRACE(text);
    TestHost walked;
    walked.Engine.CompileExpressions = false;
    TestHost compiled;
    // Every statement is announced to the host at the same token both ways.
    std::vector<int> walkedLines, compiledLines;
    walked.Engine.OnRunLine = [&](void*, TScPasScript*, int pos) {
      walkedLines.push_back(pos);
      return 0;
    };
    compiled.Engine.OnRunLine = [&](void*, TScPasScript*, int pos) {
      compiledLines.push_back(pos);
      return 0;
    };
    const int code = walked.Run(text);
    EXPECT_EQ(compiled.Run(text), code);
    EXPECT_EQ(compiled.Output, walked.Output);
    EXPECT_EQ(compiled.Engine.GetErrorPos(), walked.Engine.GetErrorPos());
    EXPECT_EQ(compiled.Engine.GetErrorString(), walked.Engine.GetErrorString());
    EXPECT_TRUE(compiledLines == walkedLines) << compiledLines.size() << " run lines, walked " << walkedLines.size();
    EXPECT_EQ(NumberBitsOfGlobals(compiled.Engine), NumberBitsOfGlobals(walked.Engine));
    // Without a host hook between statements (loops keep their variables bound).
    TestHost quiet;
    EXPECT_EQ(quiet.Run(text), code);
    EXPECT_EQ(quiet.Output, walked.Output);
    EXPECT_EQ(quiet.Engine.GetErrorPos(), walked.Engine.GetErrorPos());
    EXPECT_EQ(quiet.Engine.GetErrorString(), walked.Engine.GetErrorString());
    // As the program's host runs scripts: a hook between statements that
    // changes nothing (every third one saying values may have changed) and
    // a memory bound.
    TestHost hosted;
    int lines = 0;
    hosted.Engine.OnRunLine = [&](void*, TScPasScript* e, int) {
      if (++lines % 3 == 0) e->ValuesMayHaveChanged();
      return 0;
    };
    hosted.Engine.RunLineKeepsValues = true;
    hosted.Engine.MemoryLimit = std::size_t{1} << 30;
    EXPECT_EQ(hosted.Run(text), code);
    EXPECT_EQ(hosted.Output, walked.Output);
    EXPECT_EQ(hosted.Engine.GetErrorPos(), walked.Engine.GetErrorPos());
    EXPECT_EQ(hosted.Engine.GetErrorString(), walked.Engine.GetErrorString());
    EXPECT_EQ(lines, static_cast<int>(walkedLines.size()));
    EXPECT_EQ(NumberBitsOfGlobals(quiet.Engine), NumberBitsOfGlobals(walked.Engine));
    EXPECT_EQ(NumberBitsOfGlobals(hosted.Engine), NumberBitsOfGlobals(walked.Engine));
  }
}

TEST(ScriptCompiledExpressions, AHookThatChangesAVariableInALoopIsSeenAsTheTokenWalkSeesIt) {
  // The hook sets a global at its k-th call (as a window message that runs
  // script code may): loops whose statements run from bound values read the
  // new value from the next statement on, whether the host says values may
  // have changed or every hook counts as a change.
  const char* texts[] = {
      "var i, n: Integer; begin n := 0; i := 0; while i < 30 do begin n := n + i mod 7; i := i + 1; end;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(i)); end.",
      "var i, n: Integer; begin n := 0; i := 0; repeat n := n + i mod 7; i := i + 1; until i > 30;"
      " WriteLn(IntToStr(n) + ' ' + IntToStr(i)); end.",
      "type TR = record X: Integer; end; var r: TR; i, n: Integer; a: array of Integer;"
      " begin SetArrayLength(a, 4); n := 3; r.X := 0; for i := 1 to 20 do r.X := r.X + n; for i := 1 to 20 do a[n mod 4] := a[n mod 4] + i;"
      " WriteLn(IntToStr(r.X) + ' ' + IntToStr(a[3]) + ' ' + IntToStr(n)); end.",
      // element paths whose index and value read the variable: a grid, a record's field, a Double grid
      "type TR = record X: Integer; end; var i, n: Integer; m: array of array of Integer; p: array of TR;"
      " d: array of array of Double; begin n := 5; SetArrayLength(m, 3); SetArrayLength(p, 3); SetArrayLength(d, 3);"
      " for i := 0 to 2 do begin SetArrayLength(m[i], 3); SetArrayLength(d[i], 2); end;"
      " for i := 1 to 20 do m[n mod 3][i mod 3] := m[n mod 3][i mod 3] + n; for i := 1 to 20 do p[n mod 3].X := p[n mod 3].X + n;"
      " for i := 1 to 20 do d[n mod 3][i mod 2] := d[n mod 3][i mod 2] + n * 0.5;"
      " WriteLn(IntToStr(m[1][1] + m[1][2] * 3) + ' ' + IntToStr(p[1].X) + ' ' + FloatToStr(d[1][0] + d[1][1] * 3)); end.",
      // loops run as one list of steps: an inner while in an if, a case in a for, each reading the variable
      "var i, j, n, t: Integer; a: array of Integer; begin SetArrayLength(a, 8); n := 2; t := 0; i := 0; while i < 8 do"
      " begin if i mod 2 = 0 then begin j := 0; while j < 3 do begin a[i] := a[i] + n; t := t + n mod 5; j := j + 1;"
      " end; end else t := t - n; i := i + 1; end; for i := 1 to 12 do case (n + i) mod 3 of 0: t := t + n; 1: t := t - 1;"
      " else a[i mod 8] := a[i mod 8] + n; end; WriteLn(IntToStr(t) + ' ' + IntToStr(a[0] + a[7] * 3) + ' ' + IntToStr(n)); end.",
      // a main program's for of one assignment holding a call (a loop of its own): the variable an
      // argument, the target
      "var i, n, s: Integer; function G(a, b: Integer): Integer; var t: Integer; begin t := a mod b; Result := t + b;"
      " end; begin n := 3; s := 0; for i := 1 to 20 do s := s + G(i, n); for i := 1 to 20 do n := n + G(i, 4);"
      " WriteLn(IntToStr(s) + ' ' + IntToStr(n)); end.",
      // a function's while of Integer assignments to its locals (one loop of its own) reading the variable
      "var i, n, s: Integer; function W(k: Integer): Integer; var t, u: Integer; begin t := 0; u := 0; while t < k do"
      " begin u := u + n mod 7; t := t + 1; end; Result := u; end;"
      " begin n := 3; s := 0; for i := 1 to 4 do s := s + W(6); WriteLn(IntToStr(s) + ' ' + IntToStr(n)); end.",
  };
  for (const char* text : texts) {
    for (const bool keeps : {false, true}) {
      for (int k = 4; k <= 61; k += 3) {
        SCOPED_TRACE(testing::Message() << text << " call " << k << (keeps ? " keeping values" : ""));
        auto hook = [k, keeps](int& calls) {
          return [&calls, k, keeps](void*, TScPasScript* e, int) {
            if (++calls == k) {
              e->GetVariable("N")->N.i32 = 100;
              if (keeps) e->ValuesMayHaveChanged();
            }
            return 0;
          };
        };
        int walkedCalls = 0, compiledCalls = 0;
        TestHost walked;
        walked.Engine.CompileExpressions = false;
        walked.Engine.OnRunLine = hook(walkedCalls);
        TestHost compiled;
        compiled.Engine.OnRunLine = hook(compiledCalls);
        compiled.Engine.RunLineKeepsValues = keeps;
        ASSERT_EQ(walked.Run(text), 0);
        ASSERT_EQ(compiled.Run(text), 0);
        EXPECT_EQ(compiled.Output, walked.Output);
        EXPECT_EQ(compiledCalls, walkedCalls);
        // The change reached the result.
        TestHost plain;
        plain.Engine.CompileExpressions = false;
        ASSERT_EQ(plain.Run(text), 0);
        ASSERT_LE(k, walkedCalls);
        EXPECT_NE(walked.Output, plain.Output);
      }
    }
  }
}

// What the script's Mark procedure raises (the tests of one program run one
// after another).
std::atomic<bool>* gMarked = nullptr;

// A host whose scripts may call Mark.
void AddMark(TestHost& h) {
  auto base = h.Engine.OnUses;
  h.Engine.OnUses = [base](void* id, TScPasScript* e, const std::string& unit) -> int {
    const int r = base(id, e, unit);
    if (unit == "SYSTEM")
      e->AddFunction(
          [](TScPasScript*, void*, TProcedure*, TVariableList*, TScVariant*) -> int {
            if (gMarked) *gMarked = true;
            return 0;
          },
          "procedure Mark", nullptr);
    return r;
  };
}

TEST(ScriptRunLine, AHookBehindAFlagRunsOnlyWhileTheFlagIsRaisedAndStopsWhereAnEveryStatementHookStops) {
  const std::string text =
      "var i, n: Integer; x: Double; begin n := 0; x := 0; for i := 1 to 500 do begin n := n + i mod 7;"
      " if i = MARKAT then Mark; x := x + n / 3; if n > 1000 then n := n - 1000; end; i := 0;"
      " while i < 300 do begin i := i + 1; n := n + i; end; WriteLn(IntToStr(n) + ' ' + FloatToStr(x)); end.";
  auto at = [&](int pass) {
    std::string t = text;
    t.replace(t.find("MARKAT"), 6, std::to_string(pass));
    return t;
  };
  // A flag raised once at the start: the hook runs at the first statement
  // only (it lowers the flag), and the run gives what a hook of every
  // statement gives.
  std::atomic<bool> marked{false};
  gMarked = &marked;
  TestHost every;
  AddMark(every);
  int everyCalls = 0;
  every.Engine.OnRunLine = [&](void*, TScPasScript*, int) {
    ++everyCalls;
    return 0;
  };
  every.Engine.RunLineKeepsValues = true;
  ASSERT_EQ(every.Run(at(0)), 0);
  TestHost flagged;
  AddMark(flagged);
  std::atomic<bool> wanted{true};
  int calls = 0;
  flagged.Engine.OnRunLine = [&](void*, TScPasScript*, int) {
    wanted = false;
    ++calls;
    return 0;
  };
  flagged.Engine.RunLineKeepsValues = true;
  flagged.Engine.RunLineWanted = &wanted;
  ASSERT_EQ(flagged.Run(at(0)), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_GT(everyCalls, 1000);
  EXPECT_EQ(flagged.Output, every.Output);
  // Mark raises the flag (as a host function of the program's host does):
  // the hook runs at the next statement and stops the run at its token,
  // where a hook of every statement that stops after Mark stops it.
  for (const int pass : {1, 250, 500}) {
    SCOPED_TRACE(pass);
    marked = false;
    TestHost reference;
    AddMark(reference);
    reference.Engine.OnRunLine = [&](void*, TScPasScript*, int) { return marked ? kStopCode : 0; };
    reference.Engine.RunLineKeepsValues = true;
    ASSERT_EQ(reference.Run(at(pass)), kStopCode);
    marked = false;
    TestHost stopped;
    AddMark(stopped);
    stopped.Engine.RunLineKeepsValues = true;
    stopped.Engine.RunLineWanted = &marked;
    stopped.Engine.OnRunLine = [&](void*, TScPasScript*, int) { return kStopCode; };
    ASSERT_EQ(stopped.Run(at(pass)), kStopCode);
    EXPECT_EQ(stopped.Engine.GetErrorPos(), reference.Engine.GetErrorPos());
  }
  gMarked = nullptr;
}

namespace {

// Programs of the compiled forms (loops of bound steps, lists with jumps,
// else-if chains, case, element paths, calls run from their frames, bodies
// compiled whole) that the limit and hook tests run walked and compiled.
struct TCompiledFormProgram {
  const char* Name;
  const char* Text;
};
const TCompiledFormProgram kCompiledFormPrograms[] = {
    {"calls",
        "var i, n: Integer; function F(k: Integer): Integer; begin Result := k; if k > 2 then begin"
        " while k > 0 do k := k - 1; end; end;"
        "begin n := 0; i := 0; while i < 6 do begin if i mod 2 = 0 then begin n := n + F(i); end else"
        " repeat n := n - 1; until n < 3; i := i + 1; end; WriteLn(IntToStr(n)); end."},
    // Passes of bound assignments only, the limit falling on each of them.
    {"flat",
        "var i, n, m: Integer; begin i := 0; n := 0; m := 0; while i < 5 do begin n := n + i; m := m - n;"
        " i := i + 1; end; repeat m := m + 2; n := n - 1 until n < 0; WriteLn(IntToStr(n + m)); end."},
    // Calls run from their frames inside expressions: statements of several
    // kinds in the function, exit, a real result.
    {"frames",
        "var i, n: Integer; x: Double; function G(k: Integer; y: Double): Double; begin Result := y; if k = 2 then exit;"
        " Result := Result * k; n := n + 1; end; function H(k: Integer): Integer; begin n := n - k; Result := k * 2; end;"
        "begin n := 0; x := 1; for i := 1 to 4 do x := x + G(i, x) / 2; i := 0;"
        " while i < 4 do begin n := H(i) + n; i := i + 1; end; WriteLn(FloatToStr(x) + ' ' + IntToStr(n)); end."},
    // Procedures called as statements, from their frames and (recursion) not.
    {"procedures",
        "var i, n: Integer; procedure P(k: Integer); begin if k > 1 then begin n := n + k; P(k - 1); end; n := n - 1; end;"
        " begin n := 0; for i := 1 to 4 do P(i); i := 0; while i < 3 do begin P(2); i := i + 1; end;"
        " WriteLn(IntToStr(n)); end."},
    // For loops whose body is a record field or an array element.
    {"selected",
        "type TR = record X, Y: Integer; end; var r: TR; a: array of Integer; i: Integer;"
        " begin SetArrayLength(a, 4); r.X := 0; for i := 1 to 6 do r.X := r.X + i mod 3; for i := 0 to 7 do a[i mod 4] := a[i mod 4] + r.X;"
        " WriteLn(IntToStr(r.X + a[1])); end."},
    // For loops whose body is a block.
    {"blocks",
        "var i, j, n, m: Integer; begin n := 0; m := 0; for i := 1 to 4 do begin n := n + i; for j := 1 to 2 do"
        " begin m := m - n; n := n + j; end; m := m + 1; end; WriteLn(IntToStr(n + m)); end."},
    // Case statements in loops: arms run and skipped, blocks among them.
    {"cases",
        "var i, n: Integer; begin n := 0; for i := 1 to 5 do case i mod 3 of 0: n := n + 1; 1: begin n := n - 2; end;"
        " 2: if n > 0 then begin n := n * 2; end; end; i := 0; while i < 4 do begin case i of 1, 3: n := n + i; 2: begin n := n - 1; end; end;"
        " i := i + 1; end; WriteLn(IntToStr(n)); end."},
    // Element paths assigned and read in bound loops: a grid of Integers, a
    // Double grid, fields of records in an array, Booleans.
    {"paths",
        "type TR = record X: Integer; Y: Double; end; var i, j: Integer; go: Boolean; m: array of array of Integer;"
        " d: array of array of Double; p: array of TR; q: array of Boolean; begin SetArrayLength(m, 2); SetArrayLength(d, 2);"
        " SetArrayLength(p, 3); SetArrayLength(q, 4); for i := 0 to 1 do begin SetArrayLength(m[i], 2); SetArrayLength(d[i], 2); end;"
        " for i := 0 to 5 do m[i mod 2][1] := m[i mod 2][1] + m[1 - i mod 2][0] + i; i := 0; go := True;"
        " while go do begin d[i mod 2][i mod 2] := d[i mod 2][i mod 2] + m[0][1] * 0.5; p[i mod 3].X := p[i mod 3].X + i;"
        " q[i mod 4] := p[i mod 3].X > 2; i := i + 1; go := i < 6; end;"
        " for j := 0 to 2 do p[j].Y := p[j].Y + d[j mod 2][1] + p[j].X;"
        " WriteLn(IntToStr(m[1][1] + p[2].X) + ' ' + FloatToStr(d[0][0] + p[1].Y)); end."},
    // Layers of loops' bodies: ifs with blocks inside a while, a for and a
    // repeat.
    {"layers",
        "var i, j, n: Integer; go: Boolean; begin n := 0; i := 0; go := True; while go do if i < 4 then begin"
        " if i mod 2 = 0 then begin n := n + i; i := i + 1; end else i := i + 1; end else go := False;"
        " for j := 1 to 3 do if j > 1 then begin n := n - j; if n < 0 then n := 0; end else n := n + 5;"
        " repeat if n > 2 then begin n := n - 2; end; i := i - 1; until i < 2; WriteLn(IntToStr(n)); end."},
    // Else-if chains: the limit falling on each link's run line, on a part
    // run and on an else skipped.
    {"chains",
        "var i, n: Integer; begin n := 0; for i := 1 to 12 do if (i mod 3 = 0) and (i > 1) then n := n + 1 else if"
        " i mod 4 = 1 then n := n + 2 else if i = 7 then begin n := n - 1; end else n := n + 3; i := 0;"
        " while i < 4 do if i < 2 then i := i + 1 else if i = 2 then i := i + 2; WriteLn(IntToStr(n)); end."},
    // Bodies compiled whole: a while in a function, if and else, a recursive
    // procedure with a var parameter, a real function.
    {"wholeBodies",
        "var i, n, c: Integer; x: Double; function Gcd(a, b: Integer): Integer; var t: Integer; begin while b <> 0 do"
        " begin t := a mod b; a := b; b := t; end; if a > 3 then Result := a else Result := -a; end;"
        " procedure Hanoi(k: Integer; var cnt: Integer); begin if k > 0 then begin Hanoi(k - 1, cnt); cnt := cnt + 1;"
        " Hanoi(k - 1, cnt); end; end; function Twice(y: Double): Double; var w: Double; begin w := y * 2; Result := Sqrt(w); end;"
        " begin n := 0; c := 0; x := 0; for i := 1 to 3 do begin n := n + Gcd(i * 6, 36); Hanoi(2, c); x := x + Twice(i); end;"
        " WriteLn(IntToStr(n + c) + ' ' + FloatToStr(x)); end."},
    // Loops run as one list of steps: a while in an if in a while, a for's
    // block holding a while whose body is an if, a case of assignments.
    {"lists",
        "var i, j, t, n: Integer; go: Boolean; a: array of Integer; begin SetArrayLength(a, 6); n := 0; for i := 0 to 5 do"
        " a[i] := (i * 7) mod 5; i := 2; while i < 5 do begin if a[i] > 0 then begin j := 0; while j < i do begin"
        " n := n + j; j := j + 1; end; end else n := n - 1; i := i + 1; end; for i := 1 to 5 do begin t := a[i];"
        " j := i - 1; go := True; while go do if a[j] > t then begin a[j + 1] := a[j]; j := j - 1; go := j >= 0; end"
        " else go := False; a[j + 1] := t; end; for i := 0 to 5 do case a[i] of 0: n := n + 1; 1, 2: n := n - 1;"
        " else n := n * 2; end; WriteLn(IntToStr(n)); end."},
    // A list whose deepest block first runs on a later pass.
    {"deepLater",
        "var i, j, n: Integer; begin n := 0; i := 0; while i < 6 do begin if i > 3 then begin j := 0; while j < 2 do"
        " begin if j = 1 then begin n := n + j; end; j := j + 1; end; end; i := i + 1; end; WriteLn(IntToStr(n)); end."},
    // A for of one plain assignment of more than two operands (its later
    // passes one list), alone and as an inner for.
    {"singles",
        "var i, j, n: Integer; begin n := 0; for i := 1 to 7 do n := n + i mod 3 * 2; for i := 1 to 3 do"
        " for j := 1 to 4 do n := n - j mod 3 + i; WriteLn(IntToStr(n)); end."},
    // A while in an if in a while, a for's block holding a while whose body is an
    // if, a case in a for, over eight elements.
    {"listsOfEight",
        "var i, j, t, n: Integer; go: Boolean; a: array of Integer; begin SetArrayLength(a, 8); n := 0; for i := 0 to 7 do"
        " a[i] := (i * 5) mod 7; i := 2; while i < 6 do begin if a[i] > 1 then begin j := 0; while j < i do begin"
        " n := n + j; j := j + 1; end; end else n := n - 1; i := i + 1; end; for i := 1 to 7 do begin t := a[i];"
        " j := i - 1; go := True; while go do if a[j] > t then begin a[j + 1] := a[j]; j := j - 1; go := j >= 0; end"
        " else go := False; a[j + 1] := t; end; for i := 0 to 7 do case a[i] of 0: n := n + 1; 1, 2: n := n - 1;"
        " else n := n * 2; end; WriteLn(IntToStr(n)); end."},
    // Fib's if and else, Gcd's while, a var parameter, a real function, and
    // the main program's fors of one assignment holding calls.
    {"recursionAndReals",
        "var i, n, c: Integer; x: Double; function Fib(k: Integer): Integer; begin if k < 2 then Result := k"
        " else Result := Fib(k - 1) + Fib(k - 2); end; function Gcd(a, b: Integer): Integer; var t: Integer;"
        " begin while b <> 0 do begin t := a mod b; a := b; b := t; end; Result := a; end;"
        " procedure Bump(var v: Integer; k: Integer); begin v := v + k mod 5; end;"
        " function Half(y: Double): Double; var w: Double; begin w := y * 2; Result := Sqrt(w) - y; end;"
        " begin n := 0; c := 0; x := 0; for i := 1 to 3 do begin n := n + Fib(i + 2) + Gcd(i * 6, 36); Bump(c, n);"
        " x := x + Half(i); WriteLn(IntToStr(n)); end; for i := 1 to 4 do n := n + Gcd(i * 4, 12);"
        " for i := 1 to 3 do x := x + Half(i) * 2; end."},
    // A main program's for of one assignment holding calls (a loop of its
    // own), Integer and real.
    {"siteLoops",
        "var i, n: Integer; x: Double; function G(a, b: Integer): Integer; var t: Integer; begin t := a mod b;"
        " Result := t + b; end; function D(k: Integer): Double; begin Result := k * 0.25; end;"
        " begin n := 0; x := 0; for i := 1 to 6 do n := n + G(i, 4); for i := 1 to 5 do x := x + D(i) * 2;"
        " WriteLn(IntToStr(n) + ' ' + FloatToStr(x)); end."},
    // Calls' quick forms: two calls under an operator (Exit inside the
    // callee), a recursive procedure passing a var parameter on and a local
    // as one, procedure statements with value and var parameters on globals
    // and locals (Exit inside one), from a for of the main program too.
    {"quickCalls",
        "var i, n, c: Integer; function Two(k: Integer): Integer; begin Result := 1; if k <= 0 then exit;"
        " Result := Two(k - 1) * Two(k - 2) + 1; end; procedure Bump(var v: Integer; k: Integer); begin v := v + k mod 5;"
        " if v > 9 then exit; v := v * 2; end; procedure Add(k: Integer); begin n := n + k mod 3; end;"
        " procedure Walk(k: Integer; var cnt: Integer); var t: Integer; begin t := cnt + k mod 3; if k > 0 then begin"
        " Walk(k - 1, cnt); Bump(t, k); Add(t); cnt := t + cnt mod 7; Walk(k - 2, t); Bump(cnt, t); end; end;"
        " begin n := 0; c := 1; for i := 1 to 3 do Add(i); for i := 1 to 3 do Bump(c, i); Walk(4, c); Bump(n, c);"
        " n := n + Two(4); WriteLn(IntToStr(n) + ' ' + IntToStr(c)); end."},
    // A function's while of Integer assignments to its locals (one loop of its
    // own), an inner one in a while that is not, and a real function mixing
    // Integer, Single, Double and Extended steps.
    {"frameLoops",
        "var i, n: Integer; x: Double; function G(a, b: Integer): Integer; var t, u: Integer; begin u := 1;"
        " while b <> 0 do begin t := a mod b; u := u * 3 + t; a := b; b := t; end; Result := a + u mod 7; end;"
        " function W(k: Integer; y: Double): Double; var j, m: Integer; begin m := 0; Result := y; while k > 0 do"
        " begin j := k; while j > 0 do begin m := m + j; j := j - 2; end; Result := Result * 0.5 + m; k := k - 1;"
        " end; end; function R(a: Integer; p: Single; q: Double): Extended; var d: Double; begin d := p * a - q * q;"
        " Result := Sqrt(d * d + a * p) + Abs(p - a); end;"
        " begin n := 0; x := 0; for i := 1 to 3 do begin n := n + G(i * 4, 18); x := x + W(i, 0.5) + R(i, 0.25, i / 3);"
        " end; WriteLn(IntToStr(n) + ' ' + FloatToStr(x)); end."},
    // A sieve over Booleans in lists: elements stored at a stride, read as
    // conditions, a variable assigned a value read in place.
    {"sieve",
        "var i, j, m, n: Integer; p: array of Boolean; begin m := 40; SetArrayLength(p, m + 1); i := 2; while i <= m do"
        " begin p[i] := True; i := i + 1; end; i := 2; while i * i <= m do begin if p[i] then begin j := i * i;"
        " while j <= m do begin p[j] := False; j := j + i; end; end; i := i + 1; end; n := 0;"
        " for i := 2 to m do if p[i] then n := n + 1; WriteLn(IntToStr(n)); end."},
};

// The host's hook answers the stop code at its k-th call, for every k (every
// stride-th): the compiled way ends the run at the walk's token, after as many
// hook calls, with the walk's output and globals.
void ExpectAHookStopEndsTheRunWhereTheWalkEndsIt(const char* text, int stride, bool keepsValues) {
  int total = 0;
  {
    TestHost counting;
    counting.Engine.CompileExpressions = false;
    counting.Engine.OnRunLine = [&](void*, TScPasScript*, int) {
      ++total;
      return 0;
    };
    ASSERT_EQ(counting.Run(text), 0);
  }
  ASSERT_GT(total, 10);
  for (int k = 1; k <= total; k += stride) {
    SCOPED_TRACE(testing::Message() << "stop at hook call " << k << (keepsValues ? " keeping values" : ""));
    auto stopAt = [k](int& calls) {
      return [&calls, k](void*, TScPasScript*, int) { return ++calls == k ? kStopCode : 0; };
    };
    int walkedCalls = 0, compiledCalls = 0;
    TestHost walked;
    walked.Engine.CompileExpressions = false;
    walked.Engine.OnRunLine = stopAt(walkedCalls);
    TestHost compiled;
    compiled.Engine.OnRunLine = stopAt(compiledCalls);
    compiled.Engine.RunLineKeepsValues = keepsValues;
    ASSERT_EQ(walked.Run(text), kStopCode);
    EXPECT_EQ(compiled.Run(text), kStopCode);
    EXPECT_EQ(compiled.Engine.GetErrorPos(), walked.Engine.GetErrorPos());
    EXPECT_EQ(compiledCalls, walkedCalls);
    EXPECT_EQ(compiled.Output, walked.Output);
    EXPECT_EQ(NumberBitsOfGlobals(compiled.Engine), NumberBitsOfGlobals(walked.Engine));
  }
}

}  // namespace

TEST(ScriptCompiledExpressions, AHookStoppingTheRunEndsEveryCompiledFormWhereTheWalkEndsIt) {
  for (const TCompiledFormProgram& program : kCompiledFormPrograms) {
    SCOPED_TRACE(program.Name);
    for (const bool keeps : {false, true}) ExpectAHookStopEndsTheRunWhereTheWalkEndsIt(program.Text, 1, keeps);
  }
}

TEST(ScriptCompiledExpressions, StatementLimitsStopAtTheSameTokenEitherWay) {
  // The step limit and the nesting limit end a run where the token walk
  // ends it, whatever statement the limit falls on.
  for (const TCompiledFormProgram& program : kCompiledFormPrograms) {
    const char* text = program.Text;
    for (int limit = 1; limit <= 60; ++limit) {
      for (const bool nesting : {false, true}) {
        SCOPED_TRACE(testing::Message() << (nesting ? "nesting " : "steps ") << limit << " " << text);
        if (nesting && limit > 6) continue;
        TestHost walked;
        walked.Engine.CompileExpressions = false;
        TestHost compiled;
        for (TestHost* h : {&walked, &compiled}) {
          if (nesting) h->Engine.MaxBeginNesting = limit;
          else h->Engine.SetStepLimit(static_cast<std::uint64_t>(limit));
        }
        const int code = walked.Run(text);
        EXPECT_EQ(compiled.Run(text), code);
        EXPECT_EQ(compiled.Engine.GetErrorPos(), walked.Engine.GetErrorPos());
        EXPECT_EQ(compiled.Output, walked.Output);
      }
    }
  }
}

TEST(ScriptCompiledExpressions, CallsKeepTheirFrameAcrossRunsTextsAndRecursion) {
  // A compiled call keeps its function's parameters between calls: one
  // engine runs the text again, then another text with other types, and a
  // function that calls itself through the same call while its frame is in use.
  const std::string first =
      "var i, n: Integer; x: Double; function F(k: Integer; y: Double; b: Boolean): Integer;"
      " begin if b then Result := k mod 7 else Result := Trunc(y) + Result; end;"
      " function G(k: Integer): Integer; begin Result := 1; if k > 0 then Result := k + G(k - 1); end;"
      "begin n := 0; x := 2.5; for i := 1 to 50 do n := n + F(i, x * i, i mod 3 = 0);"
      " for i := 1 to 5 do n := n + G(i); WriteLn(IntToStr(n)); end.";
  const std::string second =
      "type TR = record A: Integer; end; var i: Integer; r: TR; s: string;"
      "function H(k: Integer): Integer; begin Result := k * 2; end;"
      "begin s := ''; for i := 1 to 4 do r.A := r.A + H(i); WriteLn(IntToStr(r.A)); end.";
  // F again with other parameters and a real result, then F a variable.
  const std::string redefined =
      "var i: Integer; x: Double; function F(y: Double; k: Integer; b: Boolean): Double; begin Result := y * k;"
      " if b then Result := -Result; end;"
      "begin x := 0; for i := 1 to 50 do x := x + F(0.5, i, i mod 3 = 0); WriteLn(FloatToStr(x)); end.";
  const std::string shadowed =
      "var i, n, F: Integer; function G(k: Integer): Integer; begin Result := k + F; end;"
      "begin n := 0; F := 3; for i := 1 to 50 do n := n + G(i) + F; WriteLn(IntToStr(n)); end.";
  TestHost walked;
  walked.Engine.CompileExpressions = false;
  TestHost host;
  for (const std::string* text : {&first, &first, &second, &first, &redefined, &shadowed, &first}) {
    SCOPED_TRACE(*text);
    ASSERT_EQ(walked.Run(*text), 0);
    EXPECT_EQ(host.Run(*text), 0) << host.Engine.GetErrorString();
    EXPECT_EQ(host.Output, walked.Output);
  }
  EXPECT_EQ(host.Output, "2250\n");  // computed apart: the sum over F plus 40 from G
}

TEST(ScriptCompiledExpressions, ALoopsListSkipsPartsHoldingBlocksAsTheWalkSkipsThem) {
  // Loops run as one list of steps whose skipped parts hold blocks (an
  // else-if chain's else parts, an inner while's body once its condition
  // is false): each block opener the walk's skip announces is a run line
  // at the same token, and a hook stopping the run at any of them ends it
  // where the walk ends it.
  const char* texts[] = {
      "var i, n: Integer; go: Boolean; begin n := 0; go := False; for i := 1 to 9 do if not (i mod 4 = 0) and not go"
      " then n := n + 1 else if (i mod 6 = 0) xor go then begin n := n + 2; go := not go; end else begin"
      " go := not go; end; WriteLn(IntToStr(n)); end.",
      // a for's one element assignment
      "var i: Integer; a: array of Integer; begin SetArrayLength(a, 3); for i := 0 to 20 do a[i mod 3] := a[i mod 3] + i;"
      " WriteLn(IntToStr(a[0] + a[2])); end.",
      "var i, j, n: Integer; begin n := 0; i := 0; while i < 5 do begin j := 0; while j < i do if j > 7 then begin"
      " n := n - 1; end else j := j + 1; if i mod 2 = 0 then n := n + j else if n > 2 then begin n := n - 1; end;"
      " i := i + 1; end; WriteLn(IntToStr(n)); end.",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::vector<int> walkedLines, compiledLines;
    auto record = [](std::vector<int>& lines) {
      return [&lines](void*, TScPasScript*, int position) {
        lines.push_back(position);
        return 0;
      };
    };
    {
      TestHost walked;
      walked.Engine.CompileExpressions = false;
      walked.Engine.OnRunLine = record(walkedLines);
      TestHost compiled;
      compiled.Engine.OnRunLine = record(compiledLines);
      compiled.Engine.RunLineKeepsValues = true;
      ASSERT_EQ(walked.Run(text), 0);
      EXPECT_EQ(compiled.Run(text), 0);
      EXPECT_EQ(compiled.Output, walked.Output);
      EXPECT_EQ(compiledLines, walkedLines);
    }
    ASSERT_GT(walkedLines.size(), 40u);
    ExpectAHookStopEndsTheRunWhereTheWalkEndsIt(text, 1, true);
  }
}

TEST(ScriptCompiledExpressions, EndlessRecursionStopsInsideTheFunctionEitherWay) {
  // Where the stack budget runs out depends on the frames of each way (and
  // of the build), so the error may stand at another token of the body:
  // its begin (the block's own check) or the recursive statement.
  // A function, a procedure statement with a var parameter and a local, a
  // function assigning elements in a loop.
  const std::string texts[] = {
      "var n: Integer; function F(k: Integer): Integer; begin Result := F(k + 1) + 1; end; begin n := F(1); end.",
      "var n: Integer; procedure P(k: Integer; var c: Integer); var m: Integer; begin m := k; c := c + m;"
      " P(k + 1, c); end; begin n := 0; P(1, n); end.",
      "var n: Integer; function F(k: Integer): Integer; begin Result := F(k + 1) + F(k + 2) + 1; end; begin n := F(1); end.",
      // two calls under an operator (the quick form of a body's assignment), a var parameter's value
      // under an operator with a literal
      "var n: Integer; function F(k: Integer): Integer; begin if k < 0 then Result := 0 else Result := F(k + 1) - F(k + 2);"
      " end; begin n := F(1); end.",
      "var n: Integer; procedure P(k: Integer; var c: Integer); begin c := c + k mod 3; P(k + 1, c); end;"
      " begin n := 0; P(1, n); end.",
      // element paths of a Double grid assigned in a bound loop at every depth
      "var n: Integer; a: array of array of Double; function D(k: Integer): Integer; var j: Integer; begin"
      " for j := 0 to 1 do a[k mod 2][j] := a[k mod 2][j] + k * 0.5; Result := D(k + 1); end;"
      " begin SetArrayLength(a, 2); SetArrayLength(a[0], 2); SetArrayLength(a[1], 2); n := D(0); end.",
      // the recursion inside a nested block of a loop's if
      "var n: Integer; function D(k: Integer): Integer; var j: Integer; begin j := 0; while j < 2 do"
      " if j = 1 then begin Result := D(k + 1); j := 2; end else j := j + 1; end; begin n := D(0); end.",
      // bodies compiled whole: the recursion in an if's else part, a procedure statement passing its var
      // parameter on
      "var n: Integer; function R(k: Integer): Integer; begin if k < 0 then Result := 0 else Result := R(k + 1) + 1;"
      " end; begin n := R(1); end.",
      "var n: Integer; procedure P(k: Integer; var c: Integer); begin c := c + k; P(k + 1, c); end;"
      " begin n := 0; P(1, n); end.",
      // a loop run as one list of steps at every depth before the recursive call
      "var n: Integer; function D(k: Integer): Integer; var j, h: Integer; begin j := 0; h := 0; while j < 3 do"
      " begin if j = 1 then h := h + k else h := h - 1; j := j + 1; end; Result := D(k + 1) + h; end;"
      " begin n := D(0); end.",
      // a for's procedure statement run from its site's code, the recursion without end from its third pass
      "var i, n: Integer; procedure P(k: Integer); begin n := n + 1; if k > 2 then P(k + 1); end;"
      " begin n := 0; for i := 1 to 4 do P(i); end.",
      // a for's assignment holding a call (a loop of its own), the recursion without end from its third pass
      "var i, n: Integer; function F(k: Integer): Integer; begin Result := k; if k > 2 then Result := F(k + 1) + 1;"
      " end; begin n := 0; for i := 1 to 4 do n := n + F(i); end."};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const int from = static_cast<int>(text.find(" begin")) + 1, to = static_cast<int>(text.find("end; begin"));
    TestHost walked;
    walked.Engine.CompileExpressions = false;
    TestHost compiled;
    const int code = walked.Run(text.c_str());
    EXPECT_NE(code, 0);
    EXPECT_EQ(compiled.Run(text.c_str()), code);
    EXPECT_EQ(compiled.Engine.GetErrorString(), walked.Engine.GetErrorString());
    for (const TestHost* h : {&walked, &compiled}) {
      EXPECT_GE(h->Engine.GetErrorPos(), from);
      EXPECT_LT(h->Engine.GetErrorPos(), to);
    }
  }
}

}  // namespace
}  // namespace qz::script
