// Differential test against an independent compiler: every program in
// oracle/ is compiled and run with Free Pascal and run by the engine; the
// two outputs must be equal. The programs keep to the ground both languages
// share (no short-circuit tricks, no overflow, no aliasing of dynamic arrays).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "script/engine/script_test_host.h"
#include "support/scratch_folder.h"

namespace qz::script {
namespace {

namespace fs = std::filesystem;

std::string Capture(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  status = ::pclose(pipe);
  return out;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(ScriptOracle, ProgramsGiveTheSameOutputAsFreePascal) {
  int status = 0;
  const std::string fpc = Capture("command -v fpc 2>/dev/null", status);
  if (status != 0 || fpc.empty()) {
    GTEST_SKIP() << "Free Pascal (fpc) is not installed: the differential test of the script engine did not run. "
                    "Install the Debian package fp-compiler (scripts/install-deps does).";
  }
  const fs::path dir = fs::path(QZ_SOURCE_DIR) / "src/script/engine/oracle";
  std::vector<fs::path> programs;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".pas") programs.push_back(entry.path());
  std::sort(programs.begin(), programs.end());
  ASSERT_FALSE(programs.empty());

  const qz::testing::ScratchFolder scratch("script-oracle");
  const fs::path& work = scratch.path();
  // Compile four at a time; each compile leaves its log and exit status.
  {
    std::ofstream list(work / "programs.txt");
    for (const fs::path& program : programs) list << program.string() << "\n";
  }
  const std::string w = work.string();
  const std::string compileOne = "b=$(basename \"$0\" .pas); mkdir -p \"" + w + "/$b.d\"; fpc -v0 -Fi\"" +
                                 dir.string() + "\" -FE\"" + w + "/$b.d\" -o\"" + w + "/$b\" \"$0\" >\"" + w +
                                 "/$b.log\" 2>&1; echo $? >\"" + w + "/$b.rc\"";
  Capture("xargs -P 4 -n 1 sh -c '" + compileOne + "' < '" + w + "/programs.txt' 2>&1", status);
  for (const fs::path& program : programs) {
    SCOPED_TRACE(program.filename().string());
    const std::string exe = (work / program.stem()).string();
    ASSERT_EQ(ReadFile(exe + ".rc"), "0\n") << "fpc failed:\n" << ReadFile(exe + ".log");
    const std::string expected = Capture("'" + exe + "'", status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(expected.empty());

    TestHost host;
    const int code = host.Run(ReadFile(program));
    EXPECT_EQ(code, 0) << "at " << host.Engine.GetErrorPos() << " '" << host.Engine.GetErrorString() << "'";
    EXPECT_EQ(host.Output, expected);
  }
}

// Programs with one syntax error each (oracle/errors): the engine stops at
// the line and column Free Pascal reports, naming the word it expected.
TEST(ScriptOracle, SyntaxErrorsStopWhereFreePascalReportsThem) {
  int status = 0;
  const std::string fpc = Capture("command -v fpc 2>/dev/null", status);
  if (status != 0 || fpc.empty()) {
    GTEST_SKIP() << "Free Pascal (fpc) is not installed: the syntax errors were not compared with it. "
                    "Install the Debian package fp-compiler (scripts/install-deps does).";
  }
  const fs::path dir = fs::path(QZ_SOURCE_DIR) / "src/script/engine/oracle/errors";
  std::vector<fs::path> programs;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".pas") programs.push_back(entry.path());
  std::sort(programs.begin(), programs.end());
  ASSERT_FALSE(programs.empty());
  const qz::testing::ScratchFolder scratch("script-oracle-errors");
  const fs::path& work = scratch.path();
  // "name.pas(6,12) Fatal: Syntax error, "THEN" expected but ..."
  const std::regex where(R"re(\((\d+),(\d+)\) Fatal: Syntax error, "([^"]+)" expected)re");
  for (const fs::path& program : programs) {
    SCOPED_TRACE(program.filename().string());
    const std::string log = Capture("cd '" + work.string() + "' && fpc -v0 -FE'" + work.string() + "' -o'" +
                                        (work / "p").string() + "' '" + program.string() + "' 2>&1",
                                    status);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, where)) << "fpc did not refuse the program:\n" << log;
    const int line = std::stoi(m[1]);
    const int column = std::stoi(m[2]);
    std::string expected = m[3];
    std::transform(expected.begin(), expected.end(), expected.begin(), [](unsigned char c) { return std::tolower(c); });

    TestHost host;
    const std::string text = ReadFile(program);
    ASSERT_NE(host.Run(text), 0) << host.Output;
    const int pos = host.Engine.GetErrorPos();
    ASSERT_GE(pos, 0);
    const std::string before = text.substr(0, static_cast<std::size_t>(pos));
    const int ourLine = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    const int ourColumn = static_cast<int>(pos - (lineStart == std::string::npos ? 0 : lineStart + 1)) + 1;
    EXPECT_EQ(ourLine, line);
    EXPECT_EQ(ourColumn, column);
    const std::string message = TScPasScript::ErrorToString(host.Engine.GetErrorCode(), host.Engine.GetErrorString());
    EXPECT_EQ(message.rfind(expected + " ", 0), 0u) << "message names \"" << expected << "\"";
  }
}


// Programs with one fault each in a call's arguments, a number or a type:
// the engine stops with the message that names that fault, at its line and
// column (or runs, where the program is sound). Free Pascal, where it is
// installed, compiles the same programs: it must refuse those marked so,
// and accepts the two kinds this language keeps narrower on purpose (only
// variables for const parameters; no set types).
TEST(ScriptOracle, ArgumentNumberAndTypeFaultsAreNamedWhereTheyStand) {
  struct FaultCase {
    const char* Name;
    const char* Text;
    int Code;
    std::string_view Param;  // the error's parameter text
    int Line, Column;        // of the error (Code != 0)
    const char* Output;      // WriteLn lines (Code == 0)
    bool PascalRefuses;
  };
  const std::string_view none;
  const FaultCase kCases[] = {
      {"a literal for a const parameter",
       "program A;\n{$mode delphi}\nprocedure P(const a: Integer); begin end;\nbegin\n  P(1);\nend.\n", 22,
       TScPasScript::kConstArgumentParam, 5, 5, "", false},
      {"an expression for a const parameter",
       "program A;\n{$mode delphi}\nvar x: Integer;\nprocedure P(const a: Integer); begin end;\nbegin\n  x := 1;\n"
       "  P(x + 1);\nend.\n",
       22, TScPasScript::kConstArgumentParam, 7, 5, "", false},
      {"a bracketed expression for a const parameter",
       "program A;\n{$mode delphi}\nvar x: Integer;\nprocedure P(a: Integer; const b: Integer); begin end;\nbegin\n"
       "  x := 1;\n  P(x, (x));\nend.\n",
       22, TScPasScript::kConstArgumentParam, 7, 8, "", false},
      {"a literal for a var parameter",
       "program A;\n{$mode delphi}\nprocedure P(var a: Integer); begin end;\nbegin\n  P(1);\nend.\n", 22,
       TScPasScript::kVarArgumentParam, 5, 5, "", true},
      {"an expression for a var parameter",
       "program A;\n{$mode delphi}\nvar x: Integer;\nprocedure P(var a: Integer); begin end;\nbegin\n  x := 1;\n"
       "  P(x * 2);\nend.\n",
       22, TScPasScript::kVarArgumentParam, 7, 5, "", true},
      {"a variable for a const parameter runs",
       "program A;\n{$mode delphi}{$H+}\nuses SysUtils;\nvar x: Integer;\n"
       "procedure P(const a: Integer); begin WriteLn(IntToStr(a)); end;\n"
       "begin\n  x := 4;\n  P(x);\nend.\n",
       0, none, 0, 0, "4\n", false},
      {"a missing closing bracket at the end of a call",
       "program A;\n{$mode delphi}\nvar x: Integer;\nfunction F(a: Integer): Integer; begin Result := a; end;\n"
       "begin\n  x := F(1;\nend.\n",
       32, none, 6, 11, "", true},
      {"a missing closing bracket of a procedure call",
       "program A;\n{$mode delphi}\nvar x: Integer;\nprocedure P(a, b: Integer); begin end;\nbegin\n"
       "  x := 2;\n  P(x, 3\nend.\n",
       32, none, 8, 1, "", true},
      {"one argument too many",
       "program A;\n{$mode delphi}\nvar x: Integer;\nfunction F(a: Integer): Integer; begin Result := a; end;\n"
       "begin\n  x := F(1, 2);\nend.\n",
       22, TScPasScript::kTooManyArgumentsParam, 6, 11, "", true},
      {"one argument too few",
       "program A;\n{$mode delphi}\nvar x: Integer;\nfunction F(a, b: Integer): Integer; begin Result := a; end;\n"
       "begin\n  x := F(1);\nend.\n",
       22, TScPasScript::kTooFewArgumentsParam, 6, 11, "", true},
      {"empty brackets for a parameter",
       "program A;\n{$mode delphi}\nvar x: Integer;\nfunction F(a: Integer): Integer; begin Result := a; end;\n"
       "begin\n  x := F();\nend.\n",
       22, TScPasScript::kTooFewArgumentsParam, 6, 10, "", true},
      {"the lowest Integer",
       "program A;\n{$mode delphi}{$H+}\nuses SysUtils;\nvar i, j: Integer;\nbegin\n  i := -2147483648;\n"
       "  WriteLn(IntToStr(i));\n  j := -2147483648 div 2;\n  WriteLn(IntToStr(j));\n  i := i + 1;\n"
       "  WriteLn(IntToStr(i));\nend.\n",
       0, none, 0, 0, "-2147483648\n-1073741824\n-2147483647\n", false},
      {"a set type",
       "program A;\n{$mode delphi}\ntype\n  TSmall = set of Byte;\nbegin\nend.\n", 3, "SET", 4, 12, "", false},
      {"a variable of a set type",
       "program A;\n{$mode delphi}\nvar s: set of Char;\nbegin\nend.\n", 3, "SET", 3, 8, "", false},
  };

  int status = 0;
  const std::string fpc = Capture("command -v fpc 2>/dev/null", status);
  const bool havePascal = status == 0 && !fpc.empty();
  std::optional<qz::testing::ScratchFolder> scratch;
  if (havePascal) scratch.emplace("script-oracle-faults");
  int n = 0;
  for (const FaultCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TestHost host;
    const int code = host.Run(c.Text);
    EXPECT_EQ(code, c.Code) << TScPasScript::ErrorToString(code, host.Engine.GetErrorString());
    if (c.Code != 0) {
      EXPECT_EQ(host.Engine.GetErrorString(), c.Param);
      const std::string text = c.Text;
      const int pos = host.Engine.GetErrorPos();
      ASSERT_GE(pos, 0);
      const std::string before = text.substr(0, static_cast<std::size_t>(pos));
      const std::size_t lineStart = before.rfind('\n');
      EXPECT_EQ(1 + static_cast<int>(std::count(before.begin(), before.end(), '\n')), c.Line);
      EXPECT_EQ(static_cast<int>(pos - (lineStart == std::string::npos ? 0 : lineStart + 1)) + 1, c.Column);
    } else {
      EXPECT_EQ(host.Output, c.Output);
    }
    if (!havePascal) continue;
    const fs::path& work = scratch->path();
    const fs::path src = work / ("f" + std::to_string(n++) + ".pas");
    std::ofstream(src, std::ios::binary) << c.Text;
    const std::string log = Capture("cd '" + work.string() + "' && fpc -v0 -FE'" + work.string() + "' -o'" +
                                        (work / "p").string() + "' '" + src.string() + "' 2>&1",
                                    status);
    EXPECT_EQ(status != 0, c.PascalRefuses) << log;
    if (status == 0 && c.Code == 0) {
      const std::string out = Capture("'" + (work / "p").string() + "'", status);
      EXPECT_EQ(out, c.Output);
    }
  }
  if (!havePascal)
    std::printf("Free Pascal (fpc) is not installed: the faults were checked against our own expectations only.\n");
}

// The messages of the argument faults name them after the text of error 22.
TEST(ScriptOracle, ArgumentFaultMessagesFollowTheTextOfErrorTwentyTwo) {
  const std::string base = TScPasScript::ErrorToString(22, "");
  for (const std::string_view param : {TScPasScript::kVarArgumentParam, TScPasScript::kConstArgumentParam,
                                       TScPasScript::kTooManyArgumentsParam, TScPasScript::kTooFewArgumentsParam}) {
    // Each mark is the byte 1 followed by its readable name.
    ASSERT_GT(param.size(), 1u);
    EXPECT_EQ(param[0], '\x01');
    for (const char c : param.substr(1)) EXPECT_TRUE((c >= 'A' && c <= 'Z') || c == '-') << param.substr(1);
    const std::string message = TScPasScript::ErrorToString(22, param);
    EXPECT_EQ(message.rfind(base + ": ", 0), 0u);
    EXPECT_GT(message.size(), base.size() + 2);
  }
  EXPECT_NE(TScPasScript::ErrorToString(22, TScPasScript::kVarArgumentParam),
            TScPasScript::ErrorToString(22, TScPasScript::kConstArgumentParam));
  EXPECT_NE(TScPasScript::ErrorToString(22, TScPasScript::kTooManyArgumentsParam),
            TScPasScript::ErrorToString(22, TScPasScript::kTooFewArgumentsParam));
}

}  // namespace
}  // namespace qz::script
