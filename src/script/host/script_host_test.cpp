// The SYSTEM unit's functions through whole scripts run by the host against a
// drawing with recording hooks; results come back through Writeln into an
// editor control, or are read from the drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <sys/stat.h>

#include "appstate/main_window_state.h"
#include "cam/cam_job.h"
#include "commands/command_protocol.h"
#include "commands/contour/contour_search.h"
#include "document/document_test_fixture.h"
#include "platform/containers.h"
#include "platform/graphic_controls.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "platform/text_editor.h"
#include "script/host/script_highlighter.h"
#include "script/host/script_host.h"
#include "script/host/script_user_dialog.h"
#include "support/scratch_folder.h"

namespace qz {
namespace {

using platform::Jp;

class ScriptHostTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    editor_ = std::make_unique<platform::TextEditor>(nullptr);
    host_ = std::make_unique<ScriptHost>();
    host_->Hooks.ActiveWindow = [this] { return &doc(); };
    host_->Hooks.Editor = [this] { return editor_.get(); };
    host_->Hooks.EditorCaption = [this] { return caption_; };
    host_->Hooks.SetEditorCaption = [this](const std::string& s) { caption_ = s; };
    host_->Hooks.ShowEditorTab = [this] { ++tab_shown_; };
    host_->Hooks.ProcessMessages = [this] {
      if (on_pump_) on_pump_();
    };
    responder().Reset();
  }
  void TearDown() override {
    host_.reset();
    editor_.reset();
    CamJob() = CamJobState{};
    DocumentTest::TearDown();
  }
  // Runs a program body (declarations `vars`); returns the error code.
  int Run(const std::string& body, const std::string& vars = "") {
    editor_->ClearAll();
    const std::string text = "program T;\r\n" + (vars.empty() ? "" : "var " + vars + ";\r\n") + "begin\r\n" + body +
                             "\r\nend.";
    return host_->Run(text);
  }
  std::vector<std::string> Out() { return editor_->Lines(); }
  std::string Out1() {
    auto l = Out();
    return l.empty() ? std::string("<none>") : l[0];
  }

  std::unique_ptr<platform::TextEditor> editor_;
  std::unique_ptr<ScriptHost> host_;
  std::string caption_;
  int tab_shown_ = 0;
  std::function<void()> on_pump_;
};

// Every declaration of the SYSTEM unit has a handler of its own, and a
// script reaches each of them by its name.
TEST_F(ScriptHostTest, EveryDeclarationHasItsOwnHandler) {
  const auto& table = ScriptHost::Declarations();
  ASSERT_EQ(table.size(), 133u);
  std::set<ScriptHandler> handlers;
  for (const ScriptHost::Declaration& d : table) handlers.insert(d.Handler);
  EXPECT_EQ(handlers.size(), table.size());
  // A few through a run: their results show they came to their own code.
  ASSERT_EQ(Run("Writeln(IntToStr(GetMax)); Writeln(FloatToStr(DegToRad(180) - RadToDeg(0)));"
                "Writeln(HanToZen('1') + ZenToHan(HanToZen('2')));"),
            0)
      << host_->ErrorText;
  EXPECT_EQ(Out(), (std::vector<std::string>{std::to_string(doc().ElementCount), "3.14159265358979",
                                             Jp("１") + "2"}));
}

TEST_F(ScriptHostTest, TextAndMathFunctionsAnswerTheirEdgeCases) {
  struct Case {
    const char* Expr;  // a string expression
    const char* Want;
  };
  const Case cases[] = {
      {"NcTag('X', 100)", "X100.0"},
      {"NcTag('X', 12.5)", "X12.5"},
      {"NcTag('X', 0.0004)", "X0.0"},
      {"NcTag('X', -0.25)", "X-0.25"},
      {"NcTag('X', 1.23456)", "X1.235"},
      {"IntToStrF('%5d', 42)", "   42"},
      {"FloatToStrF('%.2f', 3.14159)", "3.14"},
      {"StringReplace('a-b-c', '-', '+')", "a+b+c"},
      {"StringReplace('a-b-c', '', '+')", "a-b-c"},
      {"ZenToHan(HanToZen('AB12'))", "AB12"},
      {"'[' + HanToZen('') + ']'", "[]"},
      {"FloatToStr(sin(30))", "0.5"},
      {"FloatToStr(ArcTan2(1, -1))", "135"},
      {"FloatToStr(ArcTan2(0, -1))", "180"},
      {"FloatToStr(PosToAngl(0, 0, 0, -5))", "270"},
      {"FloatToStr(PosToAngl(1, 1, 1, 1))", "90"},
      {"FloatToStr(Abs(-2))", "2"},
      {"IntToStr(Random(0)) + IntToStr(Random(1))", "00"},
      {"BoolToStr(IsNumeric('5'))", "False"},
      {"BoolToStr(LineInner(0, 0, 10, 0, 0, 3))", "False"},
      {"BoolToStr(LineInner(0, 0, 10, 0, 5, 100))", "True"},
      {"BoolToStr(ArcInner(0, 0, 0, 90, 1, 1))", "True"},
      {"BoolToStr(ArcInner(0, 0, 0, 90, 1, 0))", "False"},
      {"FloatToStr(Distance(0, 0, 3, 4))", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expr);
    const std::string body = "Writeln(" + std::string(c.Expr) + ");";
    // BoolToStr is the script's own: the engine has no such function.
    const std::string program = "program T;\r\nfunction BoolToStr(b: boolean): string;\r\nbegin\r\n if b then "
                                "Result := 'True' else Result := 'False';\r\nend;\r\nbegin\r\n" +
                                body + "\r\nend.";
    editor_->ClearAll();
    ASSERT_EQ(host_->Run(program), 0) << host_->ErrorText;
    EXPECT_EQ(Out1(), c.Want);
  }
  EXPECT_EQ(HanToZen("AB12"), Jp("ＡＢ１２"));
  EXPECT_EQ(ZenToHan(Jp("ガ")), Jp("ｶﾞ"));
  EXPECT_EQ(HanToZen(Jp("ｶﾞ")), Jp("ガ"));
}

TEST_F(ScriptHostTest, VarParametersOfTheGeometryFunctionsGetTheirPoints) {
  ASSERT_EQ(Run("n := LineArcCross(-10, 0, 10, 0, 0, 0, 5, a, b, c, d);"
                "Writeln(IntToStr(n) + ' ' + FloatToStr(a) + ' ' + FloatToStr(b) + ' ' + FloatToStr(c) + ' ' + FloatToStr(d));"
                "n := LineArcCross(10, 0, -10, 0, 0, 0, 5, a, b, c, d); Writeln(FloatToStr(a));"
                "n := ArcArcCross(0, 0, 5, 10, 0, 5, a, b, c, d); Writeln(IntToStr(n) + ' ' + FloatToStr(a) + ' ' + FloatToStr(b));"
                "a := 350; b := 10; AnglCheck(a, b); Writeln(FloatToStr(Round(a)) + ' ' + FloatToStr(Round(b)));"
                "a := 0; b := 720; AnglCheck(a, b); Writeln(FloatToStr(Round(a)) + ' ' + FloatToStr(Round(b)));"
                "a := 7; if not LineLineCross(0, 0, 10, 0, 0, 1, 10, 1, a, b) then Writeln('parallel ' + FloatToStr(a));"
                "e := Vector(1, 1, 1, 1, a, b); Writeln(FloatToStr(e) + ' ' + FloatToStr(a) + ' ' + FloatToStr(b));"
                "n := 5; Inc(n); Inc(n); Dec(n); Writeln(IntToStr(n));",
                "n: integer; a, b, c, d, e: double"),
            0)
      << host_->ErrorText;
  const std::vector<std::string> want = {"2 -5 0 5 0", "5", "1 5 0", "-10 10", "0 360", "parallel 7", "0.00001 0 0", "6"};
  EXPECT_EQ(Out(), want);
}

TEST_F(ScriptHostTest, EditorFunctionsRefuseLinesOutOfRange) {
  ASSERT_EQ(Run("InitEditor('OUT.TXT'); Writeln('a'); Writeln('b'); Writeln('c');"
                "Writeln(Readln(0)); Writeln(Readln(3)); Writeln(Readln(EditorLength + 1));"
                "EditorInsert(EditorLength, 'x'); EditorDelete(EditorLength); EditorWrite(EditorLength + 1, 'y');"
                "EditorInsert(1, 'first'); EditorWrite(2, 'A'); EditorDelete(3);"
                "Writeln(EditorGetCaption);"),
            0)
      << host_->ErrorText;
  const std::vector<std::string> want = {"first", "A",  "c", "Error : Out Of Range", "c", "Error : Out Of Range",
                                         "OUT.TXT"};
  EXPECT_EQ(Out(), want);
  EXPECT_EQ(responder().beeps, 2);
  EXPECT_GE(tab_shown_, 2);
  // One line: deleting it beeps.
  responder().Reset();
  ASSERT_EQ(Run("Writeln('only'); EditorDelete(1);"), 0);
  EXPECT_EQ(responder().beeps, 1);
}

TEST_F(ScriptHostTest, AFormatThatDoesNotFitItsValueEndsTheRunAbnormally) {
  EXPECT_NE(Run("Writeln(IntToStrF('%.2f', 1));"), 0);
  EXPECT_TRUE(host_->AbnormalEnd);
  EXPECT_EQ(Run("Writeln('ok');"), 0);
  EXPECT_FALSE(host_->AbnormalEnd);
}

TEST_F(ScriptHostTest, EditorSaveWritesThePathAsGivenAndAnUnwritableOneEndsTheRun) {
  const qz::testing::ScratchFolder scratch("script-save");
  const std::filesystem::path& dir = scratch.path();
  ConfigDlg->NcFolder = dir.string();
  const std::string file = (dir / "out $(echo x).txt").string();
  ASSERT_EQ(Run("Writeln('G00'); EditorSave('" + file + "');"), 0) << host_->ErrorText;
  std::ifstream in(file, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(data, "G00\r\n");
  EXPECT_EQ(Run("EditorSave('" + (dir / "missing" / "x.txt").string() + "');"), script::kErrCustom);
  EXPECT_NE(host_->ErrorText.find((dir / "missing" / "x.txt").string()), std::string::npos) << host_->ErrorText;
}

TEST_F(ScriptHostTest, DrawingFunctionsAddRotateAndRefuse) {
  ASSERT_EQ(Run("Writeln(IntToStr(Line(0, 0, 0.0004, 0))); Writeln(IntToStr(Circle(0, 0, 0)));"
                "Writeln(IntToStr(Arc(0, 0, 0.00001, 0, 90))); Writeln(IntToStr(Text(0, 0, 0, 0.005, 'a')));"
                "Writeln(IntToStr(Text(0, 0, 0, 100.5, 'a'))); Writeln(IntToStr(Text(0, 0, 0, 5, '')));"
                "Writeln(IntToStr(ArrowText(0, 0, 0.005, 0, 'a'))); Writeln(IntToStr(ArrowText(0, 0, 10, 10, '')));"
                "Writeln(IntToStr(DimHorizon(0, 0, 0.0005, 10, 0, 20, 'x')));"),
            0)
      << host_->ErrorText;
  for (const std::string& l : Out()) EXPECT_EQ(l, "-1");
  EXPECT_EQ(doc().ElementCount, 0);
  EXPECT_EQ(doc().UndoStepNo, 0) << "a run that adds nothing opens no undo step";

  ASSERT_EQ(Run("Rotation(0, 0, 90); a := Line(0, 0, 10, 0); b := Arc(0, 0, 5, 0, 90);"
                "c := DimHorizon(0, 0, 50, 0, 25, 10, 'T');",
                "a, b, c: integer"),
            0)
      << host_->ErrorText;
  ASSERT_EQ(doc().ElementCount, 3);
  EXPECT_NEAR(el(0).Line.X2, 0, 1e-9);
  EXPECT_NEAR(el(0).Line.Y2, 10, 1e-9);
  EXPECT_NEAR(el(1).Arc.StartAngle, M_PI / 2, 1e-9);
  EXPECT_NEAR(el(1).Arc.EndAngle, M_PI, 1e-9);
  const double dim[7] = {25, 10, 0, 0, 50, 0, M_PI / 2};
  for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(el(2).D[i], dim[i]) << i;
  EXPECT_EQ(doc().ElementString(el(2).Str1), "T");
  // Everything the run added is one undo step.
  doc().UndoStep();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(doc().IsDeleted(i));
}

// Without a drawing window the functions that read or change the drawing
// answer with their result untouched and the adders and searches with -1;
// the run goes on and the functions that need no drawing still work.
TEST_F(ScriptHostTest, WithoutADrawingReadersGiveZeroAndAddersRefuse) {
  host_->Hooks.ActiveWindow = [] { return static_cast<TMDIChild*>(nullptr); };
  struct Case {
    const char* expr;
    const char* answer;
  };
  const Case cases[] = {
      {"IntToStr(GetPageMax)", "0"},       {"IntToStr(GetActiveLayer)", "0"}, {"IntToStr(EntityCount)", "0"},
      {"FloatToStr(GetScale)", "0"},       {"FloatToStr(GetLocalX)", "0"},    {"IntToStr(GetLineType(0))", "0"},
      {"IntToStr(GetMax)", "0"},           {"'[' + GetText(0) + ']'", "[]"},  {"IntToStr(ScanHole(0))", "0"},
      {"IntToStr(Point(1, 2))", "-1"},     {"IntToStr(Line(0, 0, 10, 0))", "-1"},
      {"IntToStr(Circle(0, 0, 5))", "-1"}, {"IntToStr(Text(0, 0, 0, 5, 'a'))", "-1"},
      {"IntToStr(DimHorizon(0, 0, 50, 0, 25, 10, 'T'))", "-1"},
      {"IntToStr(FindFirst)", "-1"},       {"IntToStr(FindTrapNext)", "-1"},
      {"FloatToStr(Abs(-2.5))", "2.5"},
  };
  std::string body = "ActivePage(2); HotLayer(1); SetPenNo(0, 3); Hot(0);";
  for (const Case& c : cases) body += std::string("Writeln(") + c.expr + ");";
  ASSERT_EQ(Run(body), 0) << host_->ErrorText;
  const std::vector<std::string> out = Out();
  ASSERT_EQ(out.size(), std::size(cases));
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], cases[i].answer) << cases[i].expr;
  EXPECT_EQ(doc().ElementCount, 0);
  EXPECT_EQ(doc().PageCount(), 1);
}

TEST_F(ScriptHostTest, PagesLayersAndAttributeSelectors) {
  doc().AddLine(1, 0, 1, 0, 0, 10, 0, 1);
  doc().PushUndo(UO_ADDED, 0);
  doc().EndUndoStep();
  ASSERT_EQ(Run("ActivePage(3); Writeln(IntToStr(GetActivePage) + ' ' + IntToStr(GetPageMax) + ' ' + IntToStr(GetActiveLayer));"
                "ActiveLayer(-1); LineWidth(0); PenNo(17); Color(1); LineType(9);"
                "Writeln(IntToStr(GetSysLineWidth) + ' ' + IntToStr(GetSysPenNo) + ' ' + IntToStr(GetSysLineType));"
                "HotLayer(GetLayerMax);"),
            0)
      << host_->ErrorText;
  EXPECT_EQ(Out(), (std::vector<std::string>{"3 4 0", "1 1 0"}));
  EXPECT_EQ(doc().Pages[1].Name, "Page1");
  EXPECT_EQ(doc().Pages[3].Name, "Page3");
  EXPECT_EQ(doc().UndoStepNo, 0);
  EXPECT_EQ(MainState().ChosenColor, 0);
}

TEST_F(ScriptHostTest, ElementAccessAndSearch) {
  const int line = doc().AddLine(1, 2, 1, 0, 0, 10, 0, 1);
  const int point = doc().AddPoint(1, 5, 5, 1);
  const int arc = doc().AddArc(3, 0, 1, 0, 0, 5, 0, M_PI / 2, 1);
  const int text = doc().AddText(1, 0, 0, 0, 5, "abc", "", 0, 1);
  const int gone = doc().AddLine(1, 0, 1, 0, 5, 10, 5, 1);
  doc().SetDeleted(gone, true);
  el(arc).Trapped = 1;
  ASSERT_EQ(Run("Writeln(IntToStr(GetLineType(" + std::to_string(point) + ")) + IntToStr(GetLineType(-1)) + IntToStr(GetLineType(GetMax)) + IntToStr(GetLineType(" + std::to_string(line) + ")));"
                "SetLineWidth(" + std::to_string(line) + ", 3); SetPenNo(" + std::to_string(line) + ", 0); SetLineWidth(" + std::to_string(line) + ", 0);"
                "Writeln(IntToStr(GetLineWidth(" + std::to_string(line) + ")) + IntToStr(GetPenNo(" + std::to_string(line) + ")));"
                "if GetEntitie(" + std::to_string(arc) + ", t, lt, lc, lw, a, b, c, d, e) then Writeln(FloatToStr(d) + ' ' + FloatToStr(e) + ' ' + IntToStr(lc));"
                "if not GetEntitie(" + std::to_string(gone) + ", t, lt, lc, lw, a, b, c, d, e) then Writeln('deleted');"
                "if not SetEntitie(" + std::to_string(text) + ", 0, 1, 1, 0, 0, 0, 0, 0) then Writeln('text refused');"
                "if not SetEntitie(" + std::to_string(line) + ", 6, 1, 1, 0, 0, 1, 1, 0) then Writeln('type 6 refused');"
                "if SetEntitie(" + std::to_string(line) + ", 0, -3, 1, 0, 0, 20, 0, 0) then Writeln(IntToStr(GetPenNo(" + std::to_string(line) + ")));"
                "i := FindFirst; while i >= 0 do begin Writeln('found ' + IntToStr(i)); i := FindNext; end;"
                "Writeln(IntToStr(FindNext)); Writeln(IntToStr(FindTrapFirst)); Writeln(IntToStr(FindTrapNext));"
                "Writeln(GetText(" + std::to_string(text) + ") + '|' + GetText(" + std::to_string(line) + ") + '|');"
                "if PutText(" + std::to_string(text) + ", 'xyz') then Writeln(GetText(" + std::to_string(text) + "));"
                "if not PutTextSize(" + std::to_string(text) + ", 0.005) then Writeln('size refused');",
                "t, lt, lc, lw, i: integer; a, b, c, d, e: double"),
            0)
      << host_->ErrorText;
  const std::vector<std::string> want = {"0002", "32", "0 90 4", "deleted", "text refused", "type 6 refused", "3",
                                         "found 0", "found 1", "found 2", "found 3", "-1", "2", "-1", "abc||", "xyz",
                                         "size refused"};
  EXPECT_EQ(Out(), want);
  EXPECT_DOUBLE_EQ(el(line).Line.X2, 20);
  // The changes are one undo step, which gives the old line and text back.
  doc().UndoStep();
  EXPECT_EQ(el(line).Width, 1);
  EXPECT_DOUBLE_EQ(el(line).Line.X2, 10);
  EXPECT_EQ(doc().ElementString(el(text).Str1), "abc");
}

TEST_F(ScriptHostTest, ScanHoleOrdersByRadiusThenTheShortestWay) {
  doc().AddCircle(1, 0, 1, 10, 0, 3, 1);
  doc().AddCircle(1, 0, 1, 0, 0, 3, 1);
  doc().AddCircle(1, 0, 1, 50, 50, 2, 1);
  doc().AddCircle(1, 0, 1, 0, 0, 3, 1);  // the same hole twice
  const int other = doc().AddCircle(1, 0, 1, 70, 70, 1, 1);
  el(other).Layer = 1;
  const int gone = doc().AddCircle(1, 0, 1, 80, 80, 1, 1);
  doc().SetDeleted(gone, true);
  ASSERT_EQ(Run("n := ScanHole(0); Writeln(IntToStr(n));"
                "for i := 0 to n do begin x := -1; y := -1; r := -1; HoleInfo(i, x, y, r);"
                "Writeln(FloatToStr(x) + ',' + FloatToStr(y) + ',' + FloatToStr(r)); end;",
                "n, i: integer; x, y, r: double"),
            0)
      << host_->ErrorText;
  EXPECT_EQ(Out(), (std::vector<std::string>{"3", "50,50,2", "0,0,3", "10,0,3", "-1,-1,-1"}));
}

// The nearest-neighbour walk starts at (0.005, 0.005): a hole centred there
// is still a hole to drill, and its twin is still a duplicate.
TEST_F(ScriptHostTest, ScanHoleKeepsAHoleOnTheWalksStartingPoint) {
  doc().AddCircle(1, 0, 1, 0.005, 0.005, 2, 1);
  doc().AddCircle(1, 0, 1, 0.005, 0.005, 2, 1);
  doc().AddCircle(1, 0, 1, 0.005, 0.005, 4, 1);
  ASSERT_EQ(Run("n := ScanHole(0); Writeln(IntToStr(n));"
                "for i := 0 to n - 1 do begin HoleInfo(i, x, y, r); Writeln(FloatToStr(r)); end;",
                "n, i: integer; x, y, r: double"),
            0)
      << host_->ErrorText;
  EXPECT_EQ(Out(), (std::vector<std::string>{"2", "2", "4"}));
}

TEST_F(ScriptHostTest, ContSeekFollowsACircleAndAClosedRectangle) {
  InstallContourSearch();
  const int circle = doc().AddCircle(1, 0, 1, 10, 20, 5, 1);
  // The user picks: the pump answers the wait with a pick of `pick`.
  int pick = circle;
  on_pump_ = [&] {
    if (doc().InputState == -1) {
      doc().PickState = pick;
      doc().InputPoint = {15, 20};
      doc().InputState = 4;
    }
  };
  ASSERT_EQ(Run("k := ContSeek(n); Writeln(IntToStr(k) + ' ' + IntToStr(n));"
                "i := ContInfo(0, t, a, b, c, d, e);"
                "Writeln(IntToStr(i) + ' ' + IntToStr(t) + ' ' + FloatToStr(a) + ' ' + FloatToStr(b) + ' ' + FloatToStr(c) + ' ' + FloatToStr(d) + ' ' + FloatToStr(e));"
                "Writeln(IntToStr(ContInfo(n, t, a, b, c, d, e)) + ' ' + IntToStr(ContInfo(-1, t, a, b, c, d, e)));",
                "k, n, i, t: integer; a, b, c, d, e: double"),
            0)
      << host_->ErrorText;
  EXPECT_EQ(Out(), (std::vector<std::string>{"3 1", std::to_string(circle) + " 4 10 20 5 0 360", "-1 -1"}));

  const int first = doc().AddLine(1, 0, 1, 100, 0, 200, 0, 1);
  doc().AddLine(1, 0, 1, 200, 0, 200, 100, 1);
  doc().AddLine(1, 0, 1, 200, 100, 100, 100, 1);
  doc().AddLine(1, 0, 1, 100, 100, 100, 0, 1);
  pick = first;
  on_pump_ = [&] {
    if (doc().InputState == -1) {
      doc().PickState = pick;
      doc().InputPoint = {180, 0};
      doc().InputState = 4;
    }
  };
  ASSERT_EQ(Run("k := ContSeek(n); Writeln(IntToStr(k) + ' ' + IntToStr(n));"
                "for i := 0 to n - 1 do begin ContInfo(i, t, a, b, c, d, e);"
                "Writeln(IntToStr(t) + ' ' + FloatToStr(a) + ',' + FloatToStr(b) + ' ' + FloatToStr(c) + ',' + FloatToStr(d)); end;",
                "k, n, i, t: integer; a, b, c, d, e: double"),
            0)
      << host_->ErrorText;
  const std::vector<std::string> out = Out();
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0], "2 4");
  // Each line runs in the direction of travel: one ends where the next starts.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)].substr(0, 2), "1 ");
  auto ends = [&](const std::string& l) { return l.substr(l.rfind(' ') + 1); };
  auto starts = [&](const std::string& l) { return l.substr(2, l.rfind(' ') - 2); };
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(ends(out[static_cast<std::size_t>(i)]), starts(out[static_cast<std::size_t>(i % 4 + 1)]));
}

TEST_F(ScriptHostTest, AStopRequestEndsAnEndlessLoopAndAWaitingFunction) {
  int pumps = 0;
  on_pump_ = [&] {
    if (++pumps == 3) host_->Stop();
  };
  EXPECT_EQ(Run("while true do begin end;"), script::kStopCode);
  EXPECT_FALSE(host_->Running());
  // Stopped while the wait for a point goes on.
  on_pump_ = [&] {
    if (doc().ElementCount == 2 && doc().InputState == -1) host_->Stop();
  };
  doc().AddLine(1, 0, 1, 0, 0, 10, 0, 1);
  ASSERT_EQ(Run("Line(0, 0, 5, 5); if not GetPos(x, y) then Writeln('no point'); Line(0, 0, 9, 9);", "x, y: double"),
            script::kStopCode);
  EXPECT_TRUE(Out().empty()) << "not even the branch after the wait runs";
  EXPECT_EQ(doc().ElementCount, 2) << "the run ends before the statement after the wait";
  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(1)) << "what the stopped run drew is one undo step";
  EXPECT_FALSE(doc().IsDeleted(0));
}

TEST_F(ScriptHostTest, ErrorsReportTheirPosition) {
  EXPECT_NE(host_->Run("program T;\r\nbegin\r\n  x := 1;\r\nend."), 0);
  EXPECT_EQ(host_->ErrorPos, static_cast<int>(std::string("program T;\r\nbegin\r\n  ").size()));
  EXPECT_FALSE(host_->ErrorText.empty());
  // A uses clause names a unit the host does not have.
  EXPECT_NE(host_->Run("program T; uses Foo; begin end."), 0);
}

TEST_F(ScriptHostTest, UserDialogPlacesItsControls) {
  int shown = 0;
  responder().QueueModal([&](platform::Form& f) {
    ++shown;
    auto& d = dynamic_cast<ScriptUserDialog&>(f);
    EXPECT_EQ(d.OkBtn->Left(), 100);
    EXPECT_EQ(d.OkBtn->Top(), 148);
    EXPECT_EQ(d.CanBtn->Left(), 200);
    EXPECT_EQ(d.Bevel1->Width(), 284);
    EXPECT_EQ(d.Bevel1->Height(), 130);
    // At least the laid-out widths; wider where the caption needs it.
    EXPECT_GE(d.CheckBoxes[0]->Width(), 31);
    EXPECT_GE(d.CheckBoxes[1]->Width(), 45);
    EXPECT_TRUE(d.Edits[0]->Visible());
    d.Edits[0]->SetText("12.5");
    return platform::mrOk;
  });
  ASSERT_EQ(Run("InitDlg; for i := 1 to 21 do AddLabel(10, 10 * i, 40, 12, 'L');"
                "AddEdit(1, 10, 10, 50, 21, ''); AddEdit(0, 0, 0, 1, 1, 'x');"
                "AddCheckBox(1, 10, 10, true, 'AB'); AddCheckBox(2, 10, 40, false, '" + Jp("長穴") + "');"
                "if ShowDlg(300, 180, 'T') then Writeln(GetDlgText(1) + '|' + GetDlgText(0) + '|' + GetDlgText(21));"
                "if CheckBoxChecked(1) and not CheckBoxChecked(11) then Writeln('checked');"
                "AddImage(0, 0, 'no-such-picture.bmp');",
                "i: integer"),
            0)
      << host_->ErrorText;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Out(), (std::vector<std::string>{"12.5||", "checked"}));
  EXPECT_EQ(responder().beeps, 2) << "the 21st label and edit 0 beep";
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find("no-such-picture.bmp Not Found"), std::string::npos);
  EXPECT_EQ(host_->DlgImageCount, 0);
  EXPECT_TRUE(host_->UserDialog().Labels[0]->Visible());
  ASSERT_EQ(Run(""), 0);
  EXPECT_FALSE(host_->UserDialog().Labels[0]->Visible()) << "a new run hides the controls";
  EXPECT_FALSE(host_->UserDialog().Edits[0]->Visible());
}

// Tab walks the user dialog's fields in the order the form places them:
// Edit1 to Edit10, the ten check boxes, then Edit11 to Edit20.
TEST_F(ScriptHostTest, TabGoesThroughTenEditsTheCheckBoxesThenTheOtherEdits) {
  ScriptUserDialog& d = host_->UserDialog();
  std::vector<std::string> order;
  for (int i = 0; i < d.ControlCount(); ++i) {
    platform::Control* c = d.Controls(i);
    if (dynamic_cast<platform::Edit*>(c) || dynamic_cast<platform::CheckBox*>(c)) order.push_back(c->Name());
  }
  std::vector<std::string> want;
  for (int i = 1; i <= 10; ++i) want.push_back("Edit" + std::to_string(i));
  for (int i = 1; i <= 10; ++i) want.push_back("CheckBox" + std::to_string(i));
  for (int i = 11; i <= 20; ++i) want.push_back("Edit" + std::to_string(i));
  EXPECT_EQ(order, want);
}

// The program's stop button covers nothing at any width the script gives
// (the shipped dialogs use 250 to 260): not OK, not Cancel, not the
// script's own controls; OK and Cancel stay where the script expects them.
TEST_F(ScriptHostTest, TheStopButtonOfTheUserDialogCoversNothingAtAnyWidth) {
  auto meets = [](const platform::TRect& a, const platform::TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
  };
  for (int width : {150, 250, 260, 291, 292, 307, 308, 300, 497, 800}) {
    SCOPED_TRACE(width);
    int shown = 0;
    responder().QueueModal([&](platform::Form& f) {
      ++shown;
      auto& d = dynamic_cast<ScriptUserDialog&>(f);
      EXPECT_EQ(d.OkBtn->Left(), width - 200);
      EXPECT_EQ(d.OkBtn->Top(), 180 - 32);
      EXPECT_EQ(d.CanBtn->Left(), width - 100);
      const platform::TRect stop = d.StopBtn->BoundsRect();
      EXPECT_TRUE(d.StopBtn->Visible());
      EXPECT_GE(stop.Left, 0);
      EXPECT_LE(stop.Right, d.ClientWidth());
      EXPECT_LE(stop.Bottom, d.ClientHeight());
      for (int i = 0; i < d.ControlCount(); ++i) {
        platform::Control* c = d.Controls(i);
        if (c == d.StopBtn || c == d.Bevel1 || !c->Visible()) continue;
        EXPECT_FALSE(meets(stop, c->BoundsRect())) << c->Name();
      }
      return platform::mrOk;
    });
    ASSERT_EQ(Run("InitDlg; AddLabel(8, " + std::to_string(180 - 60) + ", 60, 12, 'L');"
                  " AddEdit(1, 70, " + std::to_string(180 - 64) + ", " + std::to_string(width - 86) + ", 21, '1');"
                  " if ShowDlg(" + std::to_string(width) + ", 180, 'T') then Writeln('ok');"),
              0)
        << host_->ErrorText;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Out1(), "ok");
  }
}

TEST_F(ScriptHostTest, MessageAndInputBoxesAnswerAsTheUserClosesThem) {
  struct Case {
    const char* Body;
    std::vector<platform::DialogAnswer> Inputs;  // answers of the input boxes, in order
    std::vector<int> Boxes;                       // answers of the message boxes, in order
    const char* Out;
  };
  auto text = [](const char* t) {
    platform::DialogAnswer a;
    a.text = t;
    return a;
  };
  platform::DialogAnswer cancel;
  cancel.ok = false;
  const Case cases[] = {
      {"i := 7; b := InputInt('n', i);", {text("")}, {}, "TRUE 0"},  // an empty entry is 0
      {"i := 7; b := InputInt('n', i);", {text("1.5")}, {}, "FALSE 7"},
      {"i := 7; b := InputInt('n', i);", {text("-12")}, {}, "TRUE -12"},
      {"i := 7; b := InputInt('n', i);", {cancel}, {}, "FALSE 7"},
      {"v := 7; b := InputFloat('v', v); i := Round(v * 10);", {text("")}, {}, "FALSE 70"},
      {"v := 7; b := InputFloat('v', v); i := Round(v * 10);", {text("2.5")}, {}, "TRUE 25"},
      {"s := 'x'; b := InputStr('s', s); i := Length(s);", {text("abc")}, {}, "TRUE 3"},
      {"s := 'x'; b := InputStr('s', s); i := Length(s);", {cancel}, {}, "FALSE 1"},
      {"b := MsgBox('q'); i := 0;", {}, {platform::IDOK}, "TRUE 0"},
      {"b := MsgBox('q'); i := 0;", {}, {platform::IDCANCEL}, "FALSE 0"},
      {"b := OkMsgBox('q'); i := 0;", {}, {platform::IDCANCEL}, "TRUE 0"},  // closed with Esc
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Body);
    responder().Reset();
    for (const platform::DialogAnswer& a : c.Inputs) responder().QueueDialog(a);
    for (int a : c.Boxes) responder().QueueAnswer(a);
    ASSERT_EQ(Run(std::string(c.Body) + " if b then Writeln('TRUE ' + IntToStr(i)) else Writeln('FALSE ' + IntToStr(i));",
                  "i: integer; v: double; s: string; b: boolean"),
              0)
        << host_->ErrorText;
    EXPECT_EQ(Out1(), c.Out);
    for (const auto& q : responder().input_queries) EXPECT_TRUE(q.value.empty()) << "the entry starts empty";
  }
  // The watch boxes and the box captions.
  responder().Reset();
  ASSERT_EQ(Run("DebFloat(0.1); DebInt(-3); DebStr('abc'); MsgBox('q');"), 0);
  ASSERT_EQ(responder().shown.size(), 4u);
  const std::pair<const char*, const char*> watches[] = {
      {"0.1", "Float Variable Watch"}, {"-3", "Int Variable Watch"}, {"abc", "String Variable Watch"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(responder().shown[i].text, watches[i].first);
    EXPECT_EQ(responder().shown[i].caption, watches[i].second);
    EXPECT_EQ(responder().shown[i].flags & platform::MB_BUTTONMASK, static_cast<unsigned>(platform::MB_OK));
  }
  EXPECT_EQ(responder().shown[3].flags & platform::MB_BUTTONMASK, static_cast<unsigned>(platform::MB_OKCANCEL));
}

TEST_F(ScriptHostTest, PicksAnswerHitAndGetArcInfoWithTheElementsValues) {
  const int point = doc().AddPoint(1, 3, 4, 1);
  const int text = doc().AddText(1, 10, 20, M_PI / 6, 2.5, Jp("文字"), "", 0, 1);
  const int arc = doc().AddArc(1, 0, 1, 5, 6, 7, 0, M_PI / 2, 1);
  const int circle = doc().AddCircle(1, 0, 1, 1, 2, 3, 1);
  ASSERT_GE(text, 0);
  std::vector<int> picks = {point, text, arc, circle};
  on_pump_ = [&] {
    if (doc().InputState == -1 && !picks.empty()) {
      doc().PickState = picks.front();
      picks.erase(picks.begin());
      doc().InputState = 4;
    }
  };
  ASSERT_EQ(Run("d3 := -1; d4 := -1; d5 := -1;"
                "for n := 1 to 3 do begin"
                "  k := Hit(t, d1, d2, d3, d4, d5);"
                "  Writeln(IntToStr(k) + ' ' + IntToStr(t) + ' ' + FloatToStr(d1) + ' ' + FloatToStr(d2) + ' ' +"
                "          FloatToStr(Round(d3 * 1000) / 1000) + ' ' + FloatToStr(d4) + ' ' + FloatToStr(d5));"
                "end;"
                "k := GetArcInfo(d1, d2, d3, d4, d5);"
                "Writeln(IntToStr(k) + ' ' + FloatToStr(d4) + ' ' + FloatToStr(d5));",
                "n, k, t: integer; d1, d2, d3, d4, d5: double"),
            0)
      << host_->ErrorText;
  EXPECT_EQ(Out(), (std::vector<std::string>{
                       std::to_string(point) + " 0 3 4 -1 -1 -1",  // a point leaves d3..d5
                       std::to_string(text) + " 32 10 20 0.524 2.5 -1",  // the angle in radians
                       std::to_string(arc) + " 3 5 6 7 0 90",  // an arc's angles in degrees
                       std::to_string(circle) + " 0 360"}));
  EXPECT_EQ(doc().PickMask, PM_CIRCLE | PM_ARC) << "GetArcInfo picks circles and arcs";
}

// A click that reached the program before a wait began (here: made while
// the script's box was up, delivered by the next pump, as the drawing
// window stores a click during a run) is no answer to that wait; only the
// click made while the wait asks is.
TEST_F(ScriptHostTest, AClickQueuedBeforeAWaitIsNoAnswerToIt) {
  const int early = doc().AddLine(1, 0, 1, 0, 0, 100, 0, 1);
  const int asked = doc().AddLine(1, 0, 1, 0, 50, 100, 50, 1);
  bool queued = false;
  int waitsAnswered = 0;
  responder().on_message_box = [&](const platform::MessageBoxRequest&) {
    queued = true;
    return platform::IDOK;
  };
  on_pump_ = [&] {
    if (queued) {
      queued = false;
      doc().PickState = early;
      doc().InputState = 4;
    } else if (doc().InputState == -1) {
      ++waitsAnswered;
      doc().PickState = asked;
      doc().InputState = 4;
    }
  };
  // One expression (both operands are evaluated): no statement, and so no
  // pump of the run, lies between the box and the wait.
  ASSERT_EQ(Run("if OkMsgBox('busy') and (GetLineInfo(x1, y1, x2, y2) = " + std::to_string(asked) +
                    ") then Writeln(FloatToStr(y1)) else Writeln('another line: ' + FloatToStr(y1));",
                "x1, y1, x2, y2: double"),
            0)
      << host_->ErrorText;
  responder().on_message_box = nullptr;
  EXPECT_EQ(Out1(), "50");
  EXPECT_EQ(waitsAnswered, 1);
}

TEST_F(ScriptHostTest, UserDialogPicturesComeFromTheScriptFolderInEveryReadableFormat) {
  // A program folder whose Script folder holds pictures written by another
  // program, and one that is no picture.
  const qz::testing::ScratchFolder scratch("script-pictures");
  const std::filesystem::path& folder = scratch.path();
  std::filesystem::create_directories(folder / "Script");
  const std::string pictures = std::string(QZ_SOURCE_DIR) + "/src/platform/testdata/pictures/";
  std::filesystem::copy_file(pictures + "rgb24.png", folder / "Script" / "Pic.PNG");
  std::filesystem::copy_file(pictures + "pal8.gif", folder / "Script" / "pal8.gif");
  std::filesystem::copy_file(pictures + "twosizes.ico", folder / "Script" / "two.ico");
  std::ofstream(folder / "Script" / "bad.png", std::ios::binary) << "\x89PNG not really";
  const std::string kept = MainState().ProgramFolder;
  MainState().ProgramFolder = folder.string() + "/";

  ASSERT_EQ(Run("InitDlg; AddImage(5, 6, 'pic.png'); AddImage(0, 70, 'pal8.gif'); AddImage(0, 0, 'two.ico');"), 0)
      << host_->ErrorText;
  EXPECT_FALSE(host_->AbnormalEnd);
  EXPECT_EQ(host_->DlgImageCount, 3);
  struct Placed {
    int Left, Top, Width, Height;
  };
  const Placed want[] = {{5, 6, 127, 64}, {0, 70, 127, 64}, {0, 0, 48, 48}};
  for (std::size_t i = 0; i < 3; ++i) {
    const platform::Image& im = *host_->UserDialog().Images[i];
    SCOPED_TRACE(i);
    EXPECT_TRUE(im.Visible());
    EXPECT_EQ(im.Left(), want[i].Left);
    EXPECT_EQ(im.Top(), want[i].Top);
    EXPECT_EQ(im.Width(), want[i].Width);
    EXPECT_EQ(im.Height(), want[i].Height);
    ASSERT_NE(im.Picture(), nullptr);
    EXPECT_EQ(im.Picture()->Width(), want[i].Width);
  }
  // A file that is there but is no picture ends the run abnormally; what
  // comes after it does not run.
  EXPECT_NE(Run("AddImage(0, 0, 'bad.png'); Writeln('after');"), 0);
  EXPECT_TRUE(host_->AbnormalEnd);
  EXPECT_TRUE(Out().empty());
  MainState().ProgramFolder = kept;
}

// Scripts that loop on a modal box: every box offers the stop button, and
// choosing it ends the run with the stop code at once (no further box).
TEST_F(ScriptHostTest, EveryModalBoxOfALoopingScriptOffersToStopIt) {
  struct Case {
    const char* Body;
    enum { Message, Input, Dialog } Kind;
  };
  const Case cases[] = {
      {"while true do MsgBox('again');", Case::Message},
      {"repeat OkMsgBox('again') until false;", Case::Message},
      {"while true do DebStr('watch');", Case::Message},
      {"while true do DebInt(1);", Case::Message},
      {"while true do AddImage(0, 0, 'missing.bmp');", Case::Message},
      {"while true do InputInt('n', i);", Case::Input},
      {"while true do InputStr('s', s);", Case::Input},
      {"while true do ShowDlg(300, 180, 'T');", Case::Dialog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Body);
    responder().Reset();
    int boxes = 0;
    // The user answers three boxes as usual and stops the script in the fourth.
    responder().on_message_box = [&](const platform::MessageBoxRequest& r) {
      EXPECT_FALSE(r.abort_caption.empty()) << "the box offers to stop the script";
      return ++boxes == 4 ? platform::IDABORT : platform::DefaultAnswer(r.flags);
    };
    for (int i = 1; i <= 4; ++i) {
      platform::DialogAnswer a;
      a.text = "5";
      a.abort = i == 4;
      responder().QueueDialog(a);
      responder().QueueModal([&, i](platform::Form& f) {
        ++boxes;
        auto& d = dynamic_cast<ScriptUserDialog&>(f);
        EXPECT_TRUE(d.StopBtn->Visible());
        EXPECT_GT(d.StopBtn->Width(), 0);
        return i == 4 ? platform::mrAbort : platform::mrCancel;
      });
    }
    EXPECT_EQ(Run(c.Body, "i: integer; s: string"), script::kStopCode) << host_->ErrorText;
    EXPECT_FALSE(host_->Running());
    if (c.Kind == Case::Input) {
      ASSERT_EQ(responder().input_queries.size(), 4u) << "no box after the stop";
      for (const auto& q : responder().input_queries) EXPECT_FALSE(q.abort_caption.empty());
    } else {
      EXPECT_EQ(boxes, 4) << "no box after the stop";
    }
  }
}

// What a script file may touch: the drawing, DXF, NC and Script folders
// freely; anywhere else only when the user agrees; never a pipe. Memory
// floods end with メモリー不足 at the bound of the settings; recursion,
// endless loops and boxes end with a message or Stop. After each the host
// runs the next script as usual and nothing lies outside the allowed folders.
class HostileScripts : public ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    std::filesystem::create_directories(root() / "prog" / "Script");
    std::filesystem::create_directories(root() / "drawings");
    std::filesystem::create_directories(root() / "outside");
    keptProgram_ = MainState().ProgramFolder;
    MainState().ProgramFolder = (root() / "prog").string() + "/";
    // The program's texts, for the messages the refusals give.
    std::filesystem::create_directories(root() / "prog" / "Lang");
    std::filesystem::copy_file(std::filesystem::path(QZ_PROGRAM_DIR) / "Lang" / "Japanese.txt",
                               root() / "prog" / "Lang" / "Japanese.txt");
    MainState().LoadLanguageFile();
    ConfigDlg->Ro7Folder = (root() / "drawings").string();
    ConfigDlg->ScriptMemoryLimit = 64;  // MB
    const std::string pictures = std::string(QZ_SOURCE_DIR) + "/src/platform/testdata/pictures/";
    std::filesystem::copy_file(pictures + "rgb24.png", root() / "outside" / "secret.png");
    std::filesystem::copy_file(pictures + "rgb24.png", root() / "prog" / "Script" / "ok.png");
  }
  void TearDown() override {
    MainState().ProgramFolder = keptProgram_;
    ScriptHostTest::TearDown();
  }
  const std::filesystem::path& root() const { return scratch_.path(); }
  std::string P(const std::filesystem::path& p) const { return p.string(); }

  qz::testing::ScratchFolder scratch_{"hostile-scripts"};
  std::string keptProgram_;
};

TEST_F(HostileScripts, FilesOutsideTheAllowedFoldersAreAskedForOrRefused) {
  const std::string outside = P(root() / "outside" / "bashrc");
  const std::string drawing = P(root() / "drawings" / "out.nc");
  struct Case {
    std::string Body;
    std::vector<int> Boxes;  // answers of the message boxes
    int Code;
    std::string Written;  // the file that is there afterwards (empty: none)
    const char* Message;  // part of the error text
  };
  const Case cases[] = {
      // Inside the drawing folder: written without a question.
      {"Writeln('G00'); EditorSave('" + drawing + "');", {}, 0, drawing, ""},
      // Outside: the user is asked; No (the default) writes nothing.
      {"Writeln('rm -rf'); EditorSave('" + outside + "');", {}, script::kErrCustom, "", "書き込みは許可されませんでした"},
      {"Writeln('G01'); EditorSave('" + P(root() / "drawings") + "/../outside/bashrc');", {platform::IDNO},
       script::kErrCustom, "", "書き込みは許可されませんでした"},
      // ... the stop button of the question stops the run.
      {"Writeln('x'); EditorSave('" + outside + "'); Writeln('after');", {platform::IDABORT}, script::kStopCode, "", ""},
      // ... Yes writes where the user agreed.
      {"Writeln('agreed'); EditorSave('" + outside + "');", {platform::IDYES}, 0, outside, ""},
      // Pictures only from the Script folder: a way out by "..", an
      // absolute name and a pipe are refused; a picture there is read.
      {"AddImage(0, 0, '..\\..\\outside\\secret.png');", {}, script::kErrCustom, "", "許可されたフォルダーの外"},
      // An absolute name is the file it names: outside, refused as such.
      {"AddImage(0, 0, '" + P(root() / "outside" / "secret.png") + "');", {}, script::kErrCustom, "",
       "許可されたフォルダーの外"},
      {"AddImage(0, 0, 'fifo.png'); Writeln('after');", {}, script::kErrCustom, "", "ファイルではない"},
      {"Writeln('x'); EditorSave('" + P(root() / "drawings" / "fifo.nc") + "');", {}, script::kErrCustom, "",
       "ファイルではない"},
      {"AddImage(0, 0, 'ok.png');", {}, 0, "", ""},
  };
  ASSERT_EQ(mkfifo((root() / "prog" / "Script" / "fifo.png").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((root() / "drawings" / "fifo.nc").c_str(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Body);
    responder().Reset();
    for (int a : c.Boxes) responder().QueueAnswer(a);
    std::filesystem::remove(outside);
    EXPECT_EQ(Run(c.Body), c.Code) << host_->ErrorText;
    EXPECT_FALSE(host_->AbnormalEnd);
    if (!c.Boxes.empty() || c.Code == script::kErrCustom) {
      if (c.Body.find("EditorSave") != std::string::npos && c.Body.find("fifo") == std::string::npos) {
        ASSERT_FALSE(responder().shown.empty()) << "the user was asked";
        EXPECT_NE(responder().shown[0].text.find(c.Body.find(outside) != std::string::npos ? outside : "bashrc"),
                  std::string::npos)
            << "the question names the file";
        EXPECT_EQ(responder().shown[0].flags & platform::MB_BUTTONMASK, static_cast<unsigned>(platform::MB_YESNO));
      }
    }
    if (*c.Message) {
      EXPECT_NE(host_->ErrorText.find(Jp(c.Message)), std::string::npos) << host_->ErrorText;
    }
    EXPECT_EQ(Out1().find("after"), std::string::npos);
    if (!c.Written.empty()) {
      EXPECT_TRUE(std::filesystem::is_regular_file(c.Written)) << c.Written;
    }
    EXPECT_EQ(std::filesystem::exists(outside), c.Written == outside) << "nothing written outside unless agreed";
    if (c.Body.find("AddImage") != std::string::npos) {
      EXPECT_EQ(host_->DlgImageCount, c.Body.find("ok.png") != std::string::npos ? 1 : 0);
    }
    EXPECT_EQ(Run("Writeln('ok');"), 0) << "the next script runs as usual";
  }
}

// What a script's file functions say and where they write: a bare name of
// EditorSave is a file of the Script folder (it went to the program's start
// folder, after a question naming the bare name); a file that cannot be
// written is told in Japanese with its path and why (only "Abnormal End"
// was shown); a missing picture is named as the system writes the path, and
// StrToInt of no number stops with a Japanese text.
TEST_F(HostileScripts, FileFunctionsNameThePathAndTheReasonInJapanese) {
  namespace fs = std::filesystem;
  const fs::path script = root() / "prog" / "Script";
  responder().Reset();
  ASSERT_EQ(Run("Writeln('G00'); EditorSave('bare.nc');"), 0) << host_->ErrorText;
  EXPECT_TRUE(responder().shown.empty()) << "the Script folder is an allowed one";
  EXPECT_TRUE(fs::is_regular_file(script / "bare.nc"));
  ASSERT_EQ(Run("Writeln('G01'); EditorSave('sub/../rel.nc');"), 0) << host_->ErrorText;
  EXPECT_TRUE(fs::is_regular_file(script / "rel.nc"));
  // A name starting with "~" is a name, not a home folder to expand.
  ASSERT_EQ(Run("Writeln('G02'); EditorSave('~tmp.nc');"), 0) << host_->ErrorText;
  EXPECT_TRUE(fs::is_regular_file(script / "~tmp.nc"));
  EXPECT_TRUE(responder().shown.empty()) << "asked about a file of the Script folder";

  const std::string missing = P(root() / "drawings" / "no-folder" / "x.nc");
  EXPECT_EQ(Run("Writeln('x'); EditorSave('" + missing + "');"), script::kErrCustom);
  EXPECT_FALSE(host_->AbnormalEnd) << "a told failure, not the bare Abnormal End";
  EXPECT_NE(host_->ErrorText.find(Jp("ファイルに書き込めません")), std::string::npos) << host_->ErrorText;
  EXPECT_NE(host_->ErrorText.find(missing), std::string::npos) << host_->ErrorText;
  if (::geteuid() != 0) {
    fs::create_directories(root() / "drawings" / "locked");
    fs::permissions(root() / "drawings" / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(Run("Writeln('x'); EditorSave('" + P(root() / "drawings" / "locked" / "x.nc") + "');"),
              script::kErrCustom);
    EXPECT_NE(host_->ErrorText.find(Jp("書き込みの権限がありません。")), std::string::npos) << host_->ErrorText;
    fs::permissions(root() / "drawings" / "locked", fs::perms::owner_all);
  }

  responder().Reset();
  ASSERT_EQ(Run("InitDlg; AddImage(0, 0, 'gone.png');"), 0) << host_->ErrorText;
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, P(script / "gone.png") + " Not Found");

  EXPECT_EQ(Run("i := StrToInt('abc');", "i: Integer"), script::kErrCustom);
  EXPECT_EQ(host_->ErrorText.find("is not a valid"), std::string::npos) << host_->ErrorText;
  EXPECT_NE(host_->ErrorText.find("'abc'"), std::string::npos) << host_->ErrorText;
}

// Links are followed one component at a time, also a link whose target does
// not exist yet (writing through it would create the target): a path that
// only looks as if it lay inside an allowed folder is treated as outside.
TEST_F(HostileScripts, LinksLeadingOutOfTheAllowedFoldersAreSeenThrough) {
  namespace fs = std::filesystem;
  const fs::path out = root() / "outside";
  const fs::path drawings = root() / "drawings";
  const fs::path script = root() / "prog" / "Script";
  fs::create_symlink(out / "created.nc", script / "dangling.nc");        // absolute, target missing
  fs::create_symlink("../outside/created.nc", drawings / "rel.nc");      // relative, target missing
  fs::create_directory_symlink("../outside", drawings / "outdir");      // a folder leading out
  fs::create_symlink("b.nc", drawings / "a.nc");                         // a chain ...
  fs::create_symlink("outdir/created.nc", drawings / "b.nc");            // ... ending outside
  fs::create_symlink("l2.nc", drawings / "l1.nc");                       // a loop
  fs::create_symlink("l1.nc", drawings / "l2.nc");
  fs::create_symlink("real.nc", drawings / "alias.nc");                  // inside, target missing
  fs::create_symlink("../../outside/secret.png", script / "away.png");   // a picture outside
  fs::create_symlink(out / "missing.png", script / "gone.png");
  struct Case {
    std::string Body;
    bool Asked;           // the user is asked before the write
    int Code;
    const char* Message;  // part of the error text
    fs::path Written;     // the file there afterwards (empty: none)
  };
  const Case cases[] = {
      {"Writeln('x'); EditorSave('" + P(script / "dangling.nc") + "');", true, script::kErrCustom,
       "書き込みは許可されませんでした", {}},
      {"Writeln('x'); EditorSave('" + P(drawings / "rel.nc") + "');", true, script::kErrCustom,
       "書き込みは許可されませんでした", {}},
      {"Writeln('x'); EditorSave('" + P(drawings / "outdir" / "created.nc") + "');", true, script::kErrCustom,
       "書き込みは許可されませんでした", {}},
      {"Writeln('x'); EditorSave('" + P(drawings / "a.nc") + "');", true, script::kErrCustom,
       "書き込みは許可されませんでした", {}},
      {"Writeln('x'); EditorSave('" + P(drawings / "l1.nc") + "');", true, script::kErrCustom,
       "書き込みは許可されませんでした", {}},
      // A link that stays inside is written through without a question.
      {"Writeln('x'); EditorSave('" + P(drawings / "alias.nc") + "');", false, 0, "", drawings / "real.nc"},
      // ".." after a link is taken from where the link leads.
      {"Writeln('x'); EditorSave('" + P(drawings / "outdir" / ".." / "drawings" / "up.nc") + "');", false, 0, "",
       drawings / "up.nc"},
      {"AddImage(0, 0, 'away.png');", false, script::kErrCustom, "許可されたフォルダーの外", {}},
      {"AddImage(0, 0, 'gone.png');", false, script::kErrCustom, "許可されたフォルダーの外", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Body);
    responder().Reset();
    EXPECT_EQ(Run(c.Body), c.Code) << host_->ErrorText;
    EXPECT_EQ(!responder().shown.empty(), c.Asked);
    if (*c.Message) {
      EXPECT_NE(host_->ErrorText.find(Jp(c.Message)), std::string::npos) << host_->ErrorText;
    }
    if (!c.Written.empty()) {
      EXPECT_TRUE(fs::is_regular_file(c.Written)) << c.Written;
    }
    EXPECT_FALSE(fs::exists(out / "created.nc")) << "nothing created outside";
    EXPECT_FALSE(fs::exists(out / "missing.png"));
    EXPECT_EQ(host_->DlgImageCount, 0);
  }
  // The dangling link's target is written only where the user agreed.
  responder().Reset();
  responder().QueueAnswer(platform::IDYES);
  EXPECT_EQ(Run("Writeln('agreed'); EditorSave('" + P(script / "dangling.nc") + "');"), 0) << host_->ErrorText;
  EXPECT_EQ(responder().shown.size(), 1u);
  EXPECT_TRUE(fs::is_regular_file(out / "created.nc"));
}

TEST_F(HostileScripts, FloodsRecursionAndEndlessLoopsEndWithAMessageOrStop) {
  const std::string recursion = "program R;\r\nprocedure P(n: integer);\r\nbegin\r\n  P(n + 1);\r\nend;\r\nbegin\r\n  P(0);\r\nend.";
  struct Case {
    const char* Body;
    int Code;
    const char* Message;  // the start of the error text: which limit was reached
  };
  const Case cases[] = {
      // A string that doubles: refused at the largest text.
      {"s := 'x'; while true do s := s + s;", script::kErrOutOfMemory, "文字列が上限の 16 MiB を超えます"},
      // An array past the most elements.
      {"SetArrayLength(a, 1048577);", script::kErrOutOfMemory, "配列・リストが上限の 1,048,576 項目を超えます"},
      // A string list, the editor and an array filled with 1 MB texts.
      {"l := StringList.Create; s := StringOfChar('x', 1000000); while true do l.Add(s);", script::kErrOutOfMemory, "メモリー不足"},
      {"s := StringOfChar('x', 1000000); while true do Writeln(s);", script::kErrOutOfMemory, "メモリー不足"},
      {"s := StringOfChar('x', 1000000); SetArrayLength(a, 100000); for i := 0 to 99999 do a[i] := s;",
       script::kErrOutOfMemory, "メモリー不足"},
      {"s := StringOfChar('x', 1000000); while true do begin t := t + s; if Length(t) > 8000000 then t := ''; "
       "l := StringList.Create; l.Add(s); end;",
       script::kErrOutOfMemory, "メモリー不足"},
      // A replacement whose result would be 10^10 bytes is refused before it is built.
      {"s := StringOfChar('x', 100000); s := StringReplace(s, 'x', s);", script::kErrOutOfMemory,
       "文字列が上限の 16 MiB を超えます"},
  };
  const std::size_t before = script::TScPasScript::HeapInUse();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Body);
    EXPECT_EQ(Run(c.Body, "s, t: string; l: StringList; a: array of string; i: integer"), c.Code) << host_->ErrorText;
    if (c.Code == script::kErrOutOfMemory) {
      EXPECT_EQ(host_->ErrorText.rfind(Jp(c.Message), 0), 0u) << host_->ErrorText;
    }
    editor_->ClearAll();
    EXPECT_LT(script::TScPasScript::HeapInUse(), before + (std::size_t(64) << 20))
        << "the run's memory is given back";
    EXPECT_EQ(Run("Writeln('ok');"), 0);
  }
  // Deep recursion ends with the stack budget's error.
  EXPECT_EQ(host_->Run(recursion), script::kErrOutOfMemory);
  // An endless loop ends with Stop.
  int pumps = 0;
  on_pump_ = [&] {
    if (++pumps == 5) host_->Stop();
  };
  EXPECT_EQ(Run("while true do i := i + 1;", "i: integer"), script::kStopCode);
  on_pump_ = nullptr;
  EXPECT_EQ(Run("Writeln('ok');"), 0);
  EXPECT_EQ(Out1(), "ok");
}

TEST_F(HostileScripts, UsesClauseSaysUnitsAreNotSupportedAndNamesTheLine) {
  EXPECT_NE(host_->Run("program T;\r\n\r\nuses SysUtils;\r\nbegin\r\nend."), 0);
  EXPECT_NE(host_->ErrorText.find(Jp("ユニットは使えません")), std::string::npos) << host_->ErrorText;
  EXPECT_NE(host_->ErrorText.find("SysUtils"), std::string::npos);
  EXPECT_NE(host_->ErrorText.find(Jp("3行目")), std::string::npos) << host_->ErrorText;
  EXPECT_EQ(host_->ErrorPos, static_cast<int>(std::string("program T;\r\n\r\nuses ").size()));
}

// Every error message names the line and column where the run stopped (the
// caret goes there too); a double-byte character counts as one column.
TEST_F(HostileScripts, ErrorMessagesNameTheLineAndColumn) {
  struct Case {
    std::string Text;
    const char* Message;
    const char* Place;
  };
  const Case cases[] = {
      {"program T;\r\nvar n: integer;\r\nbegin\r\n  n := 1;\r\n  if n > 0 Writeln('x');\r\nend.", "then が必要です",
       "5行 12列"},
      {"begin\r\n  Writeln('a')\r\n  Writeln('b');\r\nend.", "; が必要です", "3行 3列"},
      {"begin\r\n  Writeln('" + Jp("漢字") + "'); Undefined1;\r\nend.", "未定義の識別子", "2行 18列"},
      {"procedure P(const a: integer); begin end;\r\nbegin\r\n  P(1 + 2);\r\nend.",
       "const パラメータには変数しか渡せません", "3行 5列"},
      {"procedure P(a: integer); begin end;\r\nbegin\r\n  P(1, 2);\r\nend.", "引数が多すぎます", "3行 6列"},
      {"procedure P(a: integer); begin end;\r\nbegin\r\n  P(1;\r\nend.", ") が必要です", "3行 6列"},
      {"var s: set of Byte;\r\nbegin\r\nend.", "未定義の識別子: SET", "1行 8列"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_NE(host_->Run(c.Text), 0);
    EXPECT_NE(host_->ErrorText.find(Jp(c.Message)), std::string::npos) << host_->ErrorText;
    EXPECT_NE(host_->ErrorText.find(Jp(c.Place)), std::string::npos) << platform::Cp932ToUtf8(host_->ErrorText);
  }
  EXPECT_EQ(Run("Writeln('ok');"), 0);
  EXPECT_EQ(host_->ErrorText.find(Jp("行")), std::string::npos) << "no place after a normal end";
}

TEST(ScriptHighlighter, ScansCommentsStringsAndWords) {
  ScriptHighlighter h;
  auto kinds = [&](const std::string& line, int& range) {
    std::vector<std::pair<std::string, ScriptTokenKind>> out;
    h.SetRange(range);
    h.SetLine(line, 0);
    while (!h.GetEol()) {
      out.push_back({h.GetToken(), h.GetTokenKind()});
      h.Next();
    }
    range = h.GetRange();
    return out;
  };
  using K = ScriptTokenKind;
  int range = rsUnKnown;
  auto t = kinds("x := 1; // note", range);
  EXPECT_EQ(t.back().first, "// note");
  EXPECT_EQ(t.back().second, K::tkComment);
  EXPECT_EQ(range, rsUnKnown);
  t = kinds("a { open", range);
  EXPECT_EQ(t.back().second, K::tkComment);
  EXPECT_EQ(range, rsBraceComment);
  t = kinds("still } begin", range);
  EXPECT_EQ(t[0].first, "still }");
  EXPECT_EQ(t[0].second, K::tkComment);
  EXPECT_EQ(t.back().second, K::tkKey);
  t = kinds("'open string", range);
  EXPECT_EQ(t[0].second, K::tkString);
  EXPECT_EQ(range, rsUnKnown);
  t = kinds("BEGIN bEeP Beeper ( / Edit1", range);
  const std::vector<std::pair<std::string, K>> want = {
      {"BEGIN", K::tkKey}, {" ", K::tkSpace}, {"bEeP", K::tkFunctionKeys}, {" ", K::tkSpace},
      {"Beeper", K::tkIdentifier}, {" ", K::tkSpace}, {"(", K::tkIdentifier}, {" ", K::tkSpace},
      {"/", K::tkIdentifier}, {" ", K::tkSpace}, {"Edit", K::tkIdentifier}, {"1", K::tkUnknown}};
  EXPECT_EQ(t, want);
  t = kinds(Jp("長"), range);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].first.size(), 2u);
  EXPECT_EQ(t[0].second, K::tkUnknown);
  const std::string words = ScriptHighlighter::GetKeyWords();
  EXPECT_NE(words.find("ArcTan,ArcTan2"), std::string::npos);
  EXPECT_EQ(words.find("Random,"), std::string::npos);
}


TEST(ScriptHighlighter, AnswersTheEditorOptions) {
  ScriptHighlighter h;
  struct Case {
    int index;
    const char* name;
  } cases[] = {{SYN_ATTR_COMMENT, "Comment"},  {SYN_ATTR_IDENTIFIER, "Identifier"}, {SYN_ATTR_KEYWORD, "Reserved Word"},
               {SYN_ATTR_STRING, "String"},    {SYN_ATTR_WHITESPACE, "Space"}};
  for (const Case& c : cases) {
    const ScriptAttribute* a = ScriptHighlighter::GetDefaultAttribute(c.index);
    ASSERT_NE(a, nullptr) << c.index;
    EXPECT_STREQ(a->Name, c.name);
  }
  EXPECT_EQ(ScriptHighlighter::GetDefaultAttribute(5), nullptr);
  EXPECT_EQ(ScriptHighlighter::GetDefaultAttribute(-1), nullptr);
  EXPECT_EQ(ScriptHighlighter::GetDefaultAttribute(SYN_ATTR_KEYWORD)->Color, 0x008000u);
  EXPECT_EQ(ScriptHighlighter::GetIdentChars(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(ScriptHighlighter::GetLanguageName(), "");
  EXPECT_FALSE(h.IsFilterStored());
  h.DefaultFilter = "Scripts (*.pas)|*.pas";
  EXPECT_TRUE(h.IsFilterStored());
  // Token attributes by kind: a digit takes the identifier's, the end of
  // the line none.
  h.SetLine("begin 7", 0);
  EXPECT_EQ(h.GetTokenID(), ScriptTokenKind::tkKey);
  EXPECT_STREQ(h.GetTokenAttribute()->Name, "Reserved Word");
  h.Next();
  h.Next();
  EXPECT_EQ(h.GetTokenID(), ScriptTokenKind::tkUnknown);
  EXPECT_STREQ(h.GetTokenAttribute()->Name, "Identifier");
  h.Next();
  EXPECT_TRUE(h.GetEol());
  EXPECT_EQ(h.GetTokenAttribute(), nullptr);
}

// The dialog shown again starts at its first field, whichever field the
// user left it in (values typed in order went into the wrong fields), and
// OK and Cancel stay out of the Tab order.
TEST_F(ScriptHostTest, TheUserDialogStartsAtItsFirstFieldEachTime) {
  std::vector<std::string> focused;
  for (int run = 0; run < 2; ++run)
    responder().QueueModal([&](platform::Form& f) {
      auto& dlg = dynamic_cast<ScriptUserDialog&>(f);
      focused.push_back(dlg.ActiveControl() ? dlg.ActiveControl()->Name() : "");
      EXPECT_FALSE(dlg.OkBtn->TabStop());
      EXPECT_FALSE(dlg.CanBtn->TabStop());
      dlg.SetActiveControl(dlg.Edits[1]);  // the user typed into the second field last
      return platform::mrOk;
    });
  const std::string body = "InitDlg; AddEdit(1, 10, 10, 50, 21, '20'); AddEdit(2, 10, 40, 50, 21, '12');"
                           "ShowDlg(300, 180, 'Flange'); ShowDlg(300, 180, 'Flange');";
  ASSERT_EQ(Run(body), 0) << host_->ErrorText;
  EXPECT_EQ(focused, (std::vector<std::string>{"Edit1", "Edit1"}));
}

TEST_F(ScriptHostTest, TheHighlightersSampleIsAScriptThatRuns) {
  // The sample's dialog cancelled: it ends at once, without error.
  // The dialog shows the sample's three edits and its check box, numbered
  // as the dialog counts them (from 1), with their sizes.
  int shown = 0;
  std::vector<std::string> edits;
  int boxes = 0;
  responder().QueueModal([&](platform::Form& f) {
    ++shown;
    for (int i = 0; i < f.ComponentCount(); ++i) {
      auto* c = dynamic_cast<platform::Control*>(f.Components(i));
      if (!c || !c->Visible() || c->Width() <= 0) continue;
      if (auto* e = dynamic_cast<platform::Edit*>(c)) edits.push_back(e->Text());
      if (dynamic_cast<platform::CheckBox*>(c)) ++boxes;
    }
    return platform::mrCancel;
  });
  const std::string sample = ScriptHighlighter::GetSampleSource();
  ASSERT_EQ(host_->Run(sample), 0) << host_->ErrorText;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(edits, (std::vector<std::string>{"10", "30", "0"}));
  EXPECT_EQ(boxes, 1);
  // Its calls are coloured as the functions they are.
  ScriptHighlighter h;
  int functionKeys = 0, range = rsUnKnown;
  std::size_t from = 0;
  while (from < sample.size()) {
    std::size_t end = sample.find("\r\n", from);
    if (end == std::string::npos) end = sample.size();
    for (const platform::HighlightToken& t : h.ScanLine(sample.substr(from, end - from), range))
      functionKeys += t.Color == 0xFF0000;
    from = end + 2;
  }
  EXPECT_GE(functionKeys, 15);
}

}  // namespace
}  // namespace qz

