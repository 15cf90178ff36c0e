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

}  // namespace
}  // namespace qz::script
